#pragma once
// The dictionary: the translator that is bound to no window and holds the
// German and English texts of every message key. The message routines
// (MessageRoutines.h) take their texts from it.

#include <QObject>

#include "core/translation/GUITranslator.h"

namespace nocteva {

// The translation data module. One exists per program, made on first use.
class TdatTranslations : public QObject {
public:
    TdatTranslations();

    TGUITranslator* gtDictionary; // owned as a Qt child of the module
};

// The program's translation module, created on first use (no application
// object is needed for lookups).
TdatTranslations& datTranslations();

// Called by every program at start, before its windows: creates the
// dictionary and shows the English texts program-wide.
void InitializeTranslation();

} // namespace nocteva
