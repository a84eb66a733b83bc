#pragma once
// The translation tables of the windows and frames. Each lives beside the
// dictionary as forms/<class name>.translations (the format of
// Translations.h) and is embedded by the build; a window or frame gives its
// translator the table of its class, and a derived window adds its own
// table's keys to those of the window it derives from.

#include <QObject>

#include <string_view>

#include "core/translation/GUITranslator.h"

namespace nocteva {

// The table text of a window or frame class (name ignoring case); empty when
// the class has none.
std::string_view FormTranslationTable(std::string_view className);

// Adds the keys of the class's table to the translator's table; a key
// present in both takes the class's texts. Languages missing from the
// translator are added (with empty texts for its other keys).
void MergeFormTranslationTable(TGUITranslator& translator, std::string_view className);

// A translator for a window or frame: named NAME, owned by OWNER, following
// the program-wide language, designed in German, with the table of the class.
TGUITranslator* CreateFormTranslator(QObject* owner, std::string_view className,
                                     const char* name = "gtFormTranslator");

} // namespace nocteva
