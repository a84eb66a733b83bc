#pragma once
// Registers every persisted class of the core in the class registry. Every
// program calls it at start, before anything is read.

namespace nocteva {

void RegisterModelClasses();

} // namespace nocteva
