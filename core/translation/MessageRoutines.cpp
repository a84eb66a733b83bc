/*
 * Looks up message keys in the translator reached through datTranslations().gtDictionary and turns
 * them into texts, formatted strings, message boxes and input queries. Every public routine
 * resolves its keys through FindText, so a missing key and a blank text both give the error text
 * built by MissingText. Captions fall back to the application title when the caption key is blank.
 */
#include "core/translation/MessageRoutines.h"

#include "core/platform/TextCodec.h"
#include "core/translation/Dictionary.h"

namespace nocteva {

namespace {

bool FindText(std::string_view key, std::string& text)
{
    // TranslateItem gives an empty text for a missing key, so a missing key and a blank text both
    // fail the check below; on success text keeps its untrimmed form.
    text = datTranslations().gtDictionary->TranslateItem(key);
    return !TrimText(text).empty();
}

std::string MissingText(std::string_view key)
{
    return "Error no translation for item " + std::string(key) + " found";
}

std::string CaptionText(std::string_view captionKey)
{
    // A non-blank caption key goes through TranslateText, so an unknown caption key shows the
    // error text as the caption.
    return TrimText(captionKey).empty() ? ApplicationTitle() : TranslateText(captionKey);
}

} // namespace

std::string TranslateText(std::string_view key)
{
    std::string text;
    return FindText(key, text) ? text : MissingText(key);
}

std::vector<std::string> TranslateTexts(std::initializer_list<std::string_view> keys)
{
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    for (const std::string_view key : keys)
        texts.push_back(TranslateText(key));
    return texts;
}

std::vector<std::string> TranslateTexts(const std::vector<std::string>& keys)
{
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    for (const std::string& key : keys)
        texts.push_back(TranslateText(key));
    return texts;
}

std::string FormatText(std::string_view key, const std::vector<TFormatArg>& args)
{
    std::string text;
    // The error text is shown as it is: a "%" in a wrong key is no placeholder.
    if (!FindText(key, text))
        return MissingText(key);
    return Format(text, args);
}

int MessageBoxText(std::string_view captionKey, std::string_view textKey, unsigned flags)
{
    return ApplicationMessageBox(TranslateText(textKey), CaptionText(captionKey), flags);
}

bool InputQueryText(std::string_view captionKey, std::string_view promptKey, std::string& value)
{
    return InputQuery(CaptionText(captionKey), TranslateText(promptKey), value);
}

} // namespace nocteva
