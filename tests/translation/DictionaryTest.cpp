// The dictionary and the pure message routines, in a program without an
// application object.

#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"

#include "core/platform/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace nocteva;

namespace {

const TTranslations& Table()
{
    return datTranslations().gtDictionary->Translations();
}

// Restores the program-wide language when a test changed it.
struct LanguageGuard {
    ~LanguageGuard() { SetGlobalLanguage("English"); }
};

} // namespace

// Runs before anything sets a language: the default must already be English.
TEST(DictionaryTest, EnglishWithoutInitialization)
{
    EXPECT_EQ(GlobalLanguage(), "English");
    EXPECT_EQ(TranslateText("msgTitleAttention"), "Attention");
}

TEST(DictionaryTest, HasAllKeysInBothLanguages)
{
    const TGUITranslator& d = *datTranslations().gtDictionary;
    EXPECT_EQ(d.IDELanguage(), "Deutsch");
    EXPECT_TRUE(d.GlobalActiveLanguage());
    EXPECT_FALSE(d.IsGUIConnected());
    EXPECT_EQ(d.TranslatedProperties(), (std::vector<std::string>{"Caption", "Hint", "Items", "Title"}));

    EXPECT_EQ(Table().Languages(), (std::vector<std::string>{"Deutsch", "English"}));
    // with the two web-link messages the editor shares with the player, the
    // progress captions, the cancel button, the recent projects, the
    // player's answer to a password change, the editor's undo steps, its
    // new-sequence name and its whole-number message
    EXPECT_EQ(Table().ItemCount(), 145);
    const std::vector<std::string> prefixes{"cap", "dic", "dlg", "msg", "prop", "txt", "unit"};
    for (int i = 0; i < Table().ItemCount(); ++i) {
        const std::string& key = Table().Items()[static_cast<std::size_t>(i)];
        bool grouped = false;
        for (const auto& p : prefixes)
            grouped = grouped || (key.rfind(p, 0) == 0 && key.size() > p.size() && std::isupper(static_cast<unsigned char>(key[p.size()])));
        EXPECT_TRUE(grouped) << key;
        EXPECT_NE(TrimText(Table().Text(0, i)), "") << key;
        EXPECT_NE(TrimText(Table().Text(1, i)), "") << key;
    }
}

TEST(DictionaryTest, ExactTexts)
{
    struct Case {
        const char* key;
        const char* german;
        const char* english;
    };
    const Case cases[] = {
        {"capEnd", "Ende", "End"},
        {"capInstallationStepTitleInstallationFinished", "Installation erfolgreich beendet",
            "Installation finished succesfully "},
        {"capOverallMediaSize", "Grösse aller Mediendateien", "Size Of All Media"},
        {"capZoomFactor", "Vergösserung", "Zoom Factor"},
        {"dicNoMusicSound", "Kein(e) Musik / Klang", "no music / sound"},
        {"dicNothingSelected", "nichts ausgwählt", "nothing selected"},
        {"dlgFileFilterSounds", "Klänge / Musik|*.wav;*.mid;*.mp3", "Sound / Music|*.wav;*.mid;*.mp3"},
        {"msgDiscardChanges",
            "Die aktuellen Änderungen wurden noch nicht gespeichert.\r\n\r\nWollen Sie alle Änderungen verlieren und weiter machen?",
            "The current changes were not saved.\r\n\r\nDo you really want to loose all changes and continue?"},
        {"msgSaveProjectBeforeCreatingSaverInstaller",
            "Speichern Sie bitte erst Ihr Projekt,\r\nbevor Sie ein Bildschirmschoner-Installationsprogramm erstellen",
            "Save your project please before creating a screensaver installer."},
        {"msgUnsupportedMediaError",
            "Beim Öffnen der Mediendatei (Ton, Musik, Film) ist ein Fehler aufgetreten. \r\nWahrscheinlich wird dieses Format auf Ihrem System nicht unterstützt.\r\n\r\nErkundigen Sie sich beim Hersteller der Mediendatei, welcher \r\nMultimedia-Treiber (Audio- / Video-Codec) zum Abspielen notwendig ist.",
            "There was an error during opening of a media file (sound, music, movie).\r\nProbably this file format is not supported by your system.\r\n\r\nPleasy ask the producer of the media file which driver (audio- / video\r\ncodec) is necessary to play it."},
        {"msgNoScreenSaverPassword",
            "Unter Linux sperrt der Bildschirmschoner-Dienst den Bildschirm; ein Bildschirmschoner hat kein eigenes Kennwort.",
            "On Linux the screensaver daemon locks the screen; a screensaver has no password of its own."},
        {"propDuration", "Dauer [1/10 Sek.]", "Duration  [1/10 sec]"},
        {"propScaleEffect", "Vergrösserungseffekt [%]", "Scale Effect [%]"},
        {"txtInstallationStepDescInstallation",
            "Installations-Hinweise\r\n\r\n- Es wird nur eine Datei in Ihren eigenen Bildschirmschoner-Ordner kopiert\r\nund in die Liste der Bildschirmschoner eingetragen.\r\n\r\n- Deaktivieren Sie die Option \"Zu aktuellem Bildschirmschoner machen\", wenn\r\nSie nicht möchten, dass der neue Bildschirmschoner zu Ihrem aktuellen \r\nBildschirmschoner wird.",
            "Installation Notice\r\n\r\n- only one file will be copied into your own screensaver folder\r\nand added to the list of screensavers\r\n\r\n- deactivate the option \"Install as the current screensaver\", if\r\nyou don't want to set this screensaver as your new current\r\nscreensaver."},
        {"txtInstallationStepDescWelcome",
            "Dieses Programm installiert nun einen Bildschirmschoner auf Ihrem System.\r\nFolgen Sie den Anweisungen am Bildschirm.\r\n\r\nFalls Sie später diese Software wieder entfernen möchten, starten Sie\r\n%s --uninstall\r\noder wählen Sie in den Einstellungen des Bildschirmschoners statt %s einen anderen.",
            "This program is about to install a screensaver on your system.\r\nFollow the instructions on the screen.\r\n\r\nIf you want to remove this software at some later time run\r\n%s --uninstall\r\nor choose another screensaver instead of \"%s\" in the screensaver settings."},
        {"txtScrollTransitionDesc", "Das neue Bild wird in den sichtbaren Bereich \"gerollt\"",
            "The new image will scroll into the screen."},
        {"txtTileBlendDisplayString", ", %s, Anzahl X %d, Anzahl Y %d", ", %s,  number x %d, number y %d"},
        {"txtTransitionDisplayString", "%s, Dauer %d [1/10 Sek.], Kanal 1 %s, Kanal 2 %s",
            "%s, duration %d [1/10 sec], channel 1 %s, channel 2 %s"},
        {"unitShortHours", "Std.", "hours"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Table().GetText("Deutsch", c.key), c.german) << c.key;
        EXPECT_EQ(Table().GetText("English", c.key), c.english) << c.key;
    }
}

// The about and licence texts take the component list for their one "%s".
TEST(DictionaryTest, ProductTextsTakeTheComponentList)
{
    for (const char* language : {"Deutsch", "English"}) {
        const std::string components = Table().GetText(language, "txtOpenSourceComponents");
        EXPECT_NE(components.find("Qt 6"), std::string::npos);
        EXPECT_EQ(components.find('%'), std::string::npos);
        for (const char* key : {"txtAboutScreenSaver", "txtAboutTextEditor", "txtEULA"}) {
            const std::string text = Table().GetText(language, key);
            EXPECT_EQ(std::count(text.begin(), text.end(), '%'), 1) << language << " " << key;
            EXPECT_NE(Format(text, {components}).find(components), std::string::npos) << language << " " << key;
        }
    }
}

TEST(DictionaryTest, TranslateText)
{
    struct Case {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"msgTitleAttention", "Attention"},
        {"MSGTITLEERROR", "Error"},
        {"capEnd ", "Error no translation for item capEnd  found"},
        {"noSuchKey", "Error no translation for item noSuchKey found"},
        {"", "Error no translation for item  found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateText(c.key), c.expected) << c.key;
    EXPECT_EQ(TranslateTexts({"dicYes", "dicNo", "dicX"}),
        (std::vector<std::string>{"yes", "no", "Error no translation for item dicX found"}));
}

TEST(DictionaryTest, BlankTextIsNoTranslation)
{
    TTranslations& table = datTranslations().gtDictionary->Translations();
    const int item = table.AddItem("zzBlank");
    table.SetText(0, item, "leer");
    table.SetText(1, item, " ");
    const std::string blank = TranslateText("zzBlank");
    table.SetText(1, item, "");
    const std::string empty = TranslateText("zzBlank");
    table.DeleteItem(item);
    EXPECT_EQ(blank, "Error no translation for item zzBlank found");
    EXPECT_EQ(empty, "Error no translation for item zzBlank found");
}

TEST(DictionaryTest, FormatText)
{
    EXPECT_EQ(FormatText("txtCreatedBy", {"Anna", "Berg", "2024-05-01"}), "Created by Anna Berg at 2024-05-01");
    EXPECT_EQ(FormatText("txtShutterBlendDisplayString", {"to the left", 12}), ", to the left, number 12");
    EXPECT_THROW(FormatText("txtCreatedBy", {"Anna"}), EConvertError);
    // A missing key's error text is not a format: its "%" stays.
    EXPECT_EQ(FormatText("no%sKey", {}), "Error no translation for item no%sKey found");
}

TEST(DictionaryTest, GlobalLanguageSwitchesTheDictionary)
{
    LanguageGuard guard;
    InitializeTranslation();
    EXPECT_EQ(TranslateText("msgTitleHint"), "Hint");
    SetGlobalLanguage("Deutsch");
    EXPECT_EQ(TranslateText("msgTitleHint"), "Hinweis");
    EXPECT_EQ(FormatText("txtCreatedBy", {"Anna", "Berg", "1.5.2024"}), "Erstellt von Anna Berg am 1.5.2024");
    SetGlobalLanguage("Klingon");
    EXPECT_EQ(TranslateText("msgTitleHint"), "Error no translation for item msgTitleHint found");
}

TEST(DictionaryTest, DialogsWithoutApplicationGoThroughThePresenter)
{
    std::string caption, text;
    unsigned flags = 0;
    TDialogPresenter previous = SetDialogPresenter({
        [&](const std::string& c, const std::string& t, unsigned f) {
            caption = c;
            text = t;
            flags = f;
            return idYes;
        },
        nullptr});
    const int result = MessageBoxText("", "msgReallyDeleteSequence", mbYesNo | mbIconQuestion);
    SetDialogPresenter(previous);
    EXPECT_EQ(result, idYes);
    EXPECT_EQ(caption, ""); // no application, no title
    EXPECT_EQ(text, "Do you really want to delete the sequence?");
    EXPECT_EQ(flags, 0x24u);

    // Without presenter and application nothing can be asked.
    std::string value = "kept";
    EXPECT_FALSE(InputQueryText("msgTitleInstallSaver", "msgEnterScreensaverName", value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(MessageBoxText("msgTitleError", "msgTitleError", mbOK), 0);
}
