/*
 * Creates the program's single dictionary translator, loads its table from text embedded by the
 * build, and switches every translator following the global language to English.
 */
#include "core/translation/Dictionary.h"

#include <cstddef>
#include <string_view>

// The table text Dictionary.translations, embedded by the build.
extern const char kDictionaryTable[];
// The size is passed separately, so the table is read as pointer plus length, independent of any
// terminating zero.
extern const std::size_t kDictionaryTable_size;

namespace nocteva {

TdatTranslations::TdatTranslations()
    : gtDictionary(new TGUITranslator(this))
{
    setObjectName(QStringLiteral("datTranslations"));
    gtDictionary->setObjectName(QStringLiteral("gtDictionary"));
    // The dictionary serves lookups only; with no GUI connection, it installs no event filter on
    // any window.
    gtDictionary->SetIsGUIConnected(false);
    gtDictionary->SetIDELanguage("Deutsch");
    gtDictionary->SetGlobalActiveLanguage(true);
    gtDictionary->LoadTable(std::string_view(kDictionaryTable, kDictionaryTable_size));
}

TdatTranslations& datTranslations()
{
    // A function-local static: it is created on the first call, and C++ makes that creation
    // thread-safe.
    static TdatTranslations module;
    return module;
}

void InitializeTranslation()
{
    datTranslations();
    // Calling datTranslations() first guarantees that the dictionary is registered before the
    // language change walks the registered translators.
    SetGlobalLanguage("English");
}

} // namespace nocteva
