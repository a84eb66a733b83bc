#pragma once
// Registration of the persisted classes: the playback engine's sequence
// classes, and the one call every program makes at start for all of them.

#include "core/persistence/ReflectionObjects.h"

#include <vector>

namespace nocteva {

// Every persisted class of the playback engine, in registration order.
const std::vector<const TReflectiveClass*>& PlaybackClasses();
void RegisterPlaybackClasses();
// Everything a program reads or writes: reflection, model, graphics and
// playback classes.
void RegisterAllClasses();

} // namespace nocteva
