/*
 * Looks up the embedded translation table of a window or frame class by name and merges its keys
 * into a translator. CreateFormTranslator builds a translator that follows the global language and
 * fills it from its class's table.
 */
#include "core/translation/FormTables.h"

#include <cstddef>
#include <string>

#include "core/platform/TextCodec.h"

namespace {

struct TFormTableEntry {
    const char* ClassName;
    const char* Text;
    std::size_t Size;
};

} // namespace

// Declarations and the sorted list of the embedded tables, made by the build
// from forms/*.translations.
#include "FormTableList.inc"

namespace nocteva {

std::string_view FormTranslationTable(std::string_view className)
{
    // A linear scan, ignoring ASCII case. Entries with an empty class name match nothing, and the
    // first match wins.
    for (const TFormTableEntry& entry : kFormTables)
        if (entry.ClassName[0] != '\0' && SameTextAscii(entry.ClassName, className))
            return std::string_view(entry.Text, entry.Size);
    return {};
}

void MergeFormTranslationTable(TGUITranslator& translator, std::string_view className)
{
    const std::string_view text = FormTranslationTable(className);
    // A class without a table, or with an empty one, leaves the translator unchanged.
    if (text.empty())
        return;
    TTranslations added;
    added.LoadFromText(text);
    TTranslations& table = translator.Translations();
    // For each language in the class table, the language is found in the translator or appended to
    // it, and then every key is found or appended. A key present in both tables is overwritten, so
    // a derived window's text replaces its base window's text for that language.
    for (int l = 0; l < added.LanguageCount(); ++l) {
        const std::string& language = added.Languages()[static_cast<std::size_t>(l)];
        int target = 0;
        if (!table.FindLanguage(language, target))
            target = table.AddLanguage(language);
        for (int i = 0; i < added.ItemCount(); ++i) {
            const std::string& key = added.Items()[static_cast<std::size_t>(i)];
            int item = 0;
            if (!table.FindItem(key, item))
                item = table.AddItem(key);
            table.SetText(target, item, added.Text(l, i));
        }
    }
}

TGUITranslator* CreateFormTranslator(QObject* owner, std::string_view className, const char* name)
{
    auto* translator = new TGUITranslator(owner);
    translator->setObjectName(QString::fromLatin1(name));
    translator->SetIDELanguage("Deutsch");
    translator->SetGlobalActiveLanguage(true);
    // The merge runs after the language settings are made, on a translator created moments before;
    // the caller receives ownership through OWNER.
    MergeFormTranslationTable(*translator, className);
    return translator;
}

} // namespace nocteva
