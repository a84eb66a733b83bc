/*
 * Registers every persisted class of the model, together with the byte-format rules, in the
 * reflection registry, so that stored data can be read by class name.
 */
#include "core/model/ModelClasses.h"

#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ModelFormatRules.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/Sequences.h"

namespace nocteva {

void RegisterModelClasses()
{
    RegisterReflectionObjectsClasses();
    RegisterSequenceClasses();
    // The format rules give the readers that walk the byte format without classes the lengths of
    // this layer's binary values.
    RegisterModelFormatRules();
    RegisterReflectiveClass(TPersonalInfo::StaticClass());
    RegisterReflectiveClass(TScreenSaverInfo::StaticClass());
    RegisterReflectiveClass(TScreenSaverUserProperties::StaticClass());
    RegisterReflectiveClass(TScreenSaverProject::StaticClass());
    RegisterReflectiveClass(TMedia::StaticClass());
    RegisterReflectiveClass(TMediaManager::StaticClass());
    RegisterReflectiveClass(TEmbeddedFont::StaticClass());
    RegisterReflectiveClass(TEmbeddedFontManager::StaticClass());
}

} // namespace nocteva
