#pragma once
// What the editor's tests share: the author's data stored as a user who has
// started the editor before, so that no start asks for them.

#include "apps/editor/EditorData.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Registry.h"

#include <string>

namespace nocteva::test {

inline void SaveKnownAuthor(const std::string& firstName = {})
{
    TPersonalInfo me;
    me.LastName = "Sommer";
    me.FirstName = firstName;
    me.SaveToRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
}

} // namespace nocteva::test
