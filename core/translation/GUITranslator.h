#pragma once
// The translator component of a window: a table of key paths and their texts
// in every language, written into the window's widgets and actions when the
// window is first shown and again whenever the language changes.
//
// A key is a path "ROOT.<component>. ... .<Property>": ROOT is the owner, the
// components between are found by their objectName (ignoring case; direct
// children before deeper descendants), the last part names the property that
// receives the text. Designed property names map onto Qt:
//   Caption  window title of a window, title of a group box or menu, tab text
//            of a tab page, text of buttons, labels and actions
//   Hint     tool tip (and status tip of actions)
//   Items    the item list of a combo box or list widget (one item per line)
//   Lines    the plain text of a text edit (one line per line)
//   Title    window title, title of a group box or menu, tab text of a page
//   Text     text, or the plain text of a text edit
//   Header.Columns.N.Text (also Columns.N.Text / .Caption)
//            header text of column N of an item view
// Any other name sets a writable Qt property of string or string-list type of
// that name (ignoring case). Keys that resolve to nothing are skipped.

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/translation/Translations.h"

namespace nocteva {

class TGUITranslator;

// The parts of a key path after its first part "ROOT" (any case); false when
// the path does not start at ROOT or names nothing after it.
bool SplitTranslationPath(std::string_view path, std::vector<std::string>& parts);

// The lines of a text given to a list: split at CR LF, LF or CR; a line
// break at the end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

// A collection identifier in a path: a whole decimal number, else -1.
int CollectionIdentifier(std::string_view part);

// Watches the owner window and lets the translator translate it the first
// time the window is polished or shown.
class TGUIHooker : public QObject {
public:
    explicit TGUIHooker(TGUITranslator* translator);

    TGUITranslator* Translator; // not owned; the hooker's Qt parent

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TGUITranslator : public QObject {
public:
    // The owner (window, frame or data module) becomes the Qt parent. The
    // translator is registered in the global list until it is destroyed.
    explicit TGUITranslator(QObject* owner);
    ~TGUITranslator() override;
    TGUITranslator(const TGUITranslator&) = delete;
    TGUITranslator& operator=(const TGUITranslator&) = delete;

    QObject* Owner() const { return parent(); }

    TTranslations& Translations() { return FTranslations; }
    const TTranslations& Translations() const { return FTranslations; }
    // Replaces the table with a table text (see Translations.h).
    void LoadTable(std::string_view text) { FTranslations.LoadFromText(text); }

    std::vector<std::string> Languages() const { return FTranslations.Languages(); }
    void SetLanguages(const std::vector<std::string>& names) { FTranslations.SetLanguages(names); }
    std::vector<std::string> Items() const { return FTranslations.Items(); }
    void SetItems(const std::vector<std::string>& keys) { FTranslations.SetItems(keys); }

    // Informative: the language the texts were designed in.
    const std::string& IDELanguage() const { return FIDELanguage; }
    void SetIDELanguage(std::string name) { FIDELanguage = std::move(name); }

    // Informative: the property names the table is meant to cover.
    const std::vector<std::string>& TranslatedProperties() const { return FTranslatedProperties; }
    void SetTranslatedProperties(std::vector<std::string> names) { FTranslatedProperties = std::move(names); }

    // The translator's own language; assigning it translates at once.
    const std::string& ActiveLanguage() const { return FActiveLanguage; }
    void SetActiveLanguage(std::string name);

    // When true the program-wide language is used instead of ActiveLanguage.
    bool GlobalActiveLanguage() const { return FGlobalActiveLanguage; }
    void SetGlobalActiveLanguage(bool value) { FGlobalActiveLanguage = value; }

    // Called after every Translate, also when the language was not found.
    std::function<void(TGUITranslator&)> OnTranslate;

    // Informative, not consulted when translating.
    const std::vector<std::string>& ExcludedClasses() const { return FExcludedClasses; }
    void SetExcludedClasses(std::vector<std::string> names) { FExcludedClasses = std::move(names); }
    const std::vector<std::string>& ExcludedComponents() const { return FExcludedComponents; }
    void SetExcludedComponents(std::vector<std::string> names) { FExcludedComponents = std::move(names); }

    // Whether the translator hooks its owner window (a QWidget) to translate
    // it when first shown. True by default.
    bool IsGUIConnected() const { return FIsGUIConnected; }
    void SetIsGUIConnected(bool value);

    std::string EffectiveLanguage() const;

    // Applies every key of the table in the effective language, empty texts
    // included; nothing is applied when the table lacks the language.
    void Translate();
    // The key's text in the effective language, or empty.
    std::string TranslateItem(std::string_view key) const;
    // Resolves the path on the owner and assigns the text; false when the
    // path resolves to nothing.
    bool ApplyText(std::string_view path, std::string_view text);

private:
    void Connect();
    void Disconnect();

    TTranslations FTranslations;
    std::string FIDELanguage;
    std::vector<std::string> FTranslatedProperties{"Caption", "Hint", "Items", "Title"};
    std::string FActiveLanguage;
    bool FGlobalActiveLanguage = false;
    std::vector<std::string> FExcludedClasses;
    std::vector<std::string> FExcludedComponents;
    bool FIsGUIConnected = true;
    TGUIHooker* FHooker = nullptr; // Qt child of this translator while connected
};

// The program-wide language. "English" until SetGlobalLanguage is called:
// every program shows the English column.
const std::string& GlobalLanguage();
// Stores the language and translates every translator that follows the
// program-wide language, in creation order.
void SetGlobalLanguage(std::string_view name);

// All existing translators in creation order.
const std::vector<TGUITranslator*>& GUITranslators();

} // namespace nocteva
