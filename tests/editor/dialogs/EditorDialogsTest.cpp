// The personal data, screensaver settings, text, web link and about dialogs:
// what OK and Cancel do to the object shown, their texts in both languages,
// and the rule of the web link's test button.

#include "apps/editor/dialogs/AboutForm.h"
#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/editor/dialogs/EditTextForm.h"
#include "apps/editor/dialogs/EditWebLinkForm.h"
#include "apps/editor/dialogs/PersonalInfoForm.h"
#include "apps/editor/dialogs/ScreenSaverOptionsForm.h"
#include "apps/shared/ObjectPropertiesFrame.h"
#include "apps/shared/ScreenSaverInfoFrame.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/model/ScreenSaverModel.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/GUITranslator.h"
#include "tests/editor/dialogs/DialogTestSupport.h"

using namespace nocteva;
using nocteva::test::TMessageRecorder;
using nocteva::test::WhenModal;

namespace {

// Stands in for the desktop's browser: records the links it is asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registers this object for both http and https, so QDesktopServices::openUrl calls Open here
    // instead of a browser. The slot is looked up by name, which is why Open sits under public
    // slots.
    TUrlRecorder()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // Unsetting both schemes restores default handling, so no later openUrl reaches a destroyed
    // recorder.
    ~TUrlRecorder() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    std::vector<std::string> Opened;

public slots:
    // Records each URL as QUrl::toString renders it, so the tests compare normalized links.
    void Open(const QUrl& url) { Opened.push_back(url.toString().toStdString()); }
};

// The button that closes the dialog: OK, or Cancel (which the close box and
// Escape do as well).
void Close(QWidget& window, bool ok)
{
    // Every dialog driven through Close is cast to TfrmScreenSaverBaseModal, so cmdOk must come
    // from that base. Reject closes without accepting, making Execute return false.
    auto& dialog = static_cast<TfrmScreenSaverBaseModal&>(window);
    if (ok)
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    else
        dialog.reject();
}

// Finds a line edit by object name anywhere under parent; the expectation puts the missing name in
// the failure output.
QLineEdit& Edit(QWidget& parent, const char* name)
{
    auto* edit = parent.findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_NE(edit, nullptr) << name;
    return *edit;
}

} // namespace

// Each pass builds fresh info and a fresh dialog. The edits add surrounding spaces, a non-numeric
// ZIP and an emptied field, and OK must store all three exactly as typed, without trimming or
// checking.
TEST(PersonalInfoForm, OkStoresTheFieldsAsTypedAndCancelLeavesThem)
{
    for (const bool ok : {true, false}) {
        TPersonalInfo info;
        info.LastName = "Lindqvist";
        info.City = "Eastbrook";
        TfrmPersonalInfo dialog;
        WhenModal([ok](QWidget& window) {
            EXPECT_EQ(Edit(window, "txtLastName").text(), QStringLiteral("Lindqvist"));
            EXPECT_EQ(Edit(window, "txtCity").text(), QStringLiteral("Eastbrook"));
            Edit(window, "txtLastName").setText(QStringLiteral("  Berg "));
            Edit(window, "txtZIP").setText(QStringLiteral("ab-12"));
            Edit(window, "txtCity").clear();
            Close(window, ok);
        });
        // Only OK writes the fields back; reject leaves info as it was.
        EXPECT_EQ(dialog.Execute(info), ok);
        EXPECT_EQ(info.LastName, ok ? "  Berg " : "Lindqvist");
        EXPECT_EQ(info.ZIP, ok ? "ab-12" : "");
        EXPECT_EQ(info.City, ok ? "" : "Eastbrook");
    }
}

// The frame shows more fields than it stores: product name and the creation field are edited in
// the dialog, yet OK must leave them unchanged.
TEST(ScreenSaverOptionsForm, OkStoresNameLicenceAndResolutionOnly)
{
    TScreenSaverProject project;
    TScreenSaverInfo& info = project.ScreenSaverInfo();
    info.ScreenSaverName = "Northern Lights";
    info.CreatorLicense = "Free.";
    info.ProductName = "Nocteva";
    info.ProductVersion = "1.0";
    info.CreationDate = 45366.0;
    TfrmScreenSaverOptions dialog;
    WhenModal([](QWidget& window) {
        auto& form = static_cast<TfrmScreenSaverOptions&>(window);
        EXPECT_TRUE(form.cmdCancel->isVisible());
        TfraScreenSaverInfo& frame = *form.fraScreenSaverInfo;
        // The stored number appears formatted in a read-only field.
        EXPECT_EQ(frame.txtCreationDate->text(), QStringLiteral("15 03 2024"));
        EXPECT_TRUE(frame.txtCreationDate->isReadOnly());
        frame.txtScreenSaverName->setText(QStringLiteral("Aurora"));
        // Index 3 of the resolution list corresponds to sr1280x960, as the expectation below
        // checks.
        frame.cboResolution->setCurrentIndex(3);
        frame.txtCreatorLicense->setPlainText(QStringLiteral("Line one\nLine two"));
        frame.txtProductName->setText(QStringLiteral("Other"));
        frame.txtCreationDate->setText(QStringLiteral("01 01 2000"));
        Close(window, true);
    });
    // The second argument true shows Cancel; the next test passes false for a new project.
    EXPECT_TRUE(dialog.Execute(project, true));
    EXPECT_EQ(info.ScreenSaverName, "Aurora");
    EXPECT_EQ(info.Resolution, TScreenResolution::sr1280x960);
    // The memo's plain line breaks are stored as CR LF pairs.
    EXPECT_EQ(info.CreatorLicense, "Line one\r\nLine two");
    EXPECT_EQ(info.ProductName, "Nocteva");
    EXPECT_EQ(info.CreationDate, 45366.0);
}

// With false, Cancel is hidden, and closing with the window's close box still returns false and
// drops what was typed.
TEST(ScreenSaverOptionsForm, ANewProjectsSettingsHaveNoCancelAndClosingKeepsTheDefaults)
{
    TScreenSaverProject project;
    const std::string name = project.ScreenSaverInfo().ScreenSaverName;
    TfrmScreenSaverOptions dialog;
    WhenModal([](QWidget& window) {
        auto& form = static_cast<TfrmScreenSaverOptions&>(window);
        EXPECT_FALSE(form.cmdCancel->isVisible());
        EXPECT_TRUE(form.cmdOk->isVisible());
        form.fraScreenSaverInfo->txtScreenSaverName->setText(QStringLiteral("Typed, then closed"));
        form.fraScreenSaverInfo->cboResolution->setCurrentIndex(4);
        form.close(); // the window's close box
    });
    EXPECT_FALSE(dialog.Execute(project, false));
    EXPECT_EQ(project.ScreenSaverInfo().ScreenSaverName, name);
    // sr640x480 is the new project's default resolution, left untouched by the close.
    EXPECT_EQ(project.ScreenSaverInfo().Resolution, TScreenResolution::sr640x480);
}

// The stored text uses CR LF. The memo shows it with plain line feeds and no wrapping, and OK
// converts back while keeping the appended line's trailing spaces.
TEST(EditTextForm, OkTakesTheMemosLinesAndCancelLeavesTheText)
{
    for (const bool ok : {true, false}) {
        std::string text = "First line\r\nSecond line";
        TfrmEditText dialog;
        WhenModal([ok](QWidget& window) {
            auto& form = static_cast<TfrmEditText&>(window);
            EXPECT_EQ(form.txtText->toPlainText(), QStringLiteral("First line\nSecond line"));
            EXPECT_EQ(form.txtText->lineWrapMode(), QPlainTextEdit::NoWrap);
            // Moves to the end so the Return key and the typed text append a third line instead of
            // splitting an existing one.
            form.txtText->moveCursor(QTextCursor::End);
            QTest::keyClick(form.txtText, Qt::Key_Return);
            QTest::keyClicks(form.txtText, QStringLiteral("Third  "));
            Close(window, ok);
        });
        EXPECT_EQ(dialog.Execute(text), ok);
        EXPECT_EQ(text, ok ? "First line\r\nSecond line\r\nThird  " : "First line\r\nSecond line");
    }
}

// OK stores title and address exactly as typed, including an empty title and a padded address with
// a non-web scheme. Only the test button applies the web-page rule.
TEST(EditWebLinkForm, OkStoresTitleAndAddressUncheckedAndCancelLeavesThem)
{
    for (const bool ok : {true, false}) {
        TPauseSequence sequence;
        sequence.WebLinkTitle = "Gallery";
        sequence.WebLinkAddress = "www.nocteva.example";
        TfrmEditWebLink dialog;
        WhenModal([ok](QWidget& window) {
            auto& form = static_cast<TfrmEditWebLink&>(window);
            EXPECT_EQ(form.txtWebTitle->text(), QStringLiteral("Gallery"));
            EXPECT_EQ(form.txtWebAddress->text(), QStringLiteral("www.nocteva.example"));
            form.txtWebTitle->clear();
            form.txtWebAddress->setText(QStringLiteral(" mailto:someone "));
            Close(window, ok);
        });
        EXPECT_EQ(dialog.Execute(sequence), ok);
        EXPECT_EQ(sequence.WebLinkTitle, ok ? "" : "Gallery");
        EXPECT_EQ(sequence.WebLinkAddress, ok ? " mailto:someone " : "www.nocteva.example");
    }
}

TEST(EditWebLinkForm, TheTestButtonOpensOnlyWebPages)
{
    // Each case holds the typed address, plus either the URL the browser must receive or a
    // fragment of the message shown when nothing opens.
    struct Case {
        const char* Address;
        const char* Opened;  // the link the browser gets; empty when none
        const char* Message; // part of the message shown instead
    };
    const Case cases[] = {
        {"www.nocteva.example/gallery", "http://www.nocteva.example/gallery", nullptr},
        {"  https://nocteva.example/a?b=c ", "https://nocteva.example/a?b=c", nullptr},
        {"HTTP://nocteva.example", "http://nocteva.example", nullptr},
        {"localhost:8080/x", "http://localhost:8080/x", nullptr},
        {"mailto:someone@nocteva.example", nullptr, "\"mailto:\" is none"},
        {"file:///etc/passwd", nullptr, "\"file:\" is none"},
        {"javascript:alert(1)", nullptr, "\"javascript:\" is none"},
        {"smb://server/share", nullptr, "\"smb:\" is none"},
        {"http://", nullptr, "not valid"},
        {"", nullptr, "not valid"},
    };
    for (const Case& c : cases) {
        // Fresh recorders per case, so Opened and Messages hold only this click's results.
        // Destroying them at the end of each pass restores the URL handlers and the dialog
        // presenter.
        TUrlRecorder browser;
        TMessageRecorder messages;
        TfrmEditWebLink dialog;
        // The dialog is never shown; setting the address and clicking the test button is enough.
        dialog.txtWebAddress->setText(QString::fromUtf8(c.Address));
        QTest::mouseClick(dialog.cmdTestLink, Qt::LeftButton);
        if (c.Opened != nullptr) {
            EXPECT_EQ(browser.Opened, std::vector<std::string>{c.Opened}) << c.Address;
            EXPECT_TRUE(messages.Messages.empty()) << c.Address;
        } else {
            EXPECT_TRUE(browser.Opened.empty()) << c.Address;
            ASSERT_EQ(messages.Messages.size(), 1u) << c.Address;
            // Only a fragment is compared, so the rest of the message may vary; the caption is the
            // dialog's English title.
            EXPECT_NE(messages.Messages[0].Text.find(c.Message), std::string::npos) << messages.Messages[0].Text;
            EXPECT_EQ(messages.Messages[0].Caption, "Link To Web-Page");
        }
    }
}

TEST(AboutForm, ShowsTheEditorsTextAndAnimatesWhileOpen)
{
    TfrmAbout dialog;
    // isVisibleTo is used because the dialog has not been shown yet, so plain isVisible would be
    // false for every child.
    EXPECT_FALSE(dialog.cmdCancel->isVisibleTo(&dialog));
    // The info text must begin with the program name, list components including Qt 6, have every
    // %s placeholder filled and contain no carriage returns.
    const QString info = dialog.fraAboutNoctevant->txtInfo->toPlainText();
    EXPECT_TRUE(info.startsWith(QStringLiteral("Nocteva"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Qt 6"))) << "the list of components is missing";
    EXPECT_FALSE(info.contains(QStringLiteral("%s")));
    EXPECT_FALSE(info.contains(QLatin1Char('\r')));
    EXPECT_FALSE(dialog.fraAboutNoctevant->Logo().Empty());
    // No animation before the dialog is shown. During exec it runs, even with the information tab
    // in front, and it stops once exec returns.
    EXPECT_FALSE(dialog.fraAboutNoctevant->Animating());

    WhenModal([](QWidget& window) {
        auto& form = static_cast<TfrmAbout&>(window);
        EXPECT_TRUE(form.fraAboutNoctevant->Animating());
        EXPECT_EQ(form.fraAboutNoctevant->pnlProgramAndVersion->text().toStdString(),
                  "Nocteva - Version " + ProgramVersion());
        // The information page in front: the logo goes on rippling.
        form.fraAboutNoctevant->pgAbout->setCurrentWidget(form.fraAboutNoctevant->tshInfo);
        EXPECT_TRUE(form.fraAboutNoctevant->Animating());
        Close(window, true);
    });
    // exec is called directly; Close clicks OK, so the result is Accepted.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog.fraAboutNoctevant->Animating());
}

// Each window is built after the language is set, so the texts checked are those applied when it
// is constructed in that language.
TEST(EditorDialogs, TextsInBothLanguages)
{
    struct Case {
        // Make builds a fresh window per case; the unique_ptr<QWidget> holding it deletes it at
        // the end of each pass.
        std::function<std::unique_ptr<QWidget>()> Make;
        const char* Component; // nullptr: the window's caption
        const char* German;
        const char* English;
    };
    const auto personal = [] { return std::make_unique<TfrmPersonalInfo>(); };
    const auto options = [] { return std::make_unique<TfrmScreenSaverOptions>(); };
    const auto music = [] { return std::make_unique<TfrmEditMusicSound>(); };
    const auto link = [] { return std::make_unique<TfrmEditWebLink>(); };
    const auto text = [] { return std::make_unique<TfrmEditText>(); };
    const auto about = [] { return std::make_unique<TfrmAbout>(); };
    const Case cases[] = {
        {personal, nullptr, "Persönliche Angaben", "Personal Data"},
        {personal, "lblLastName", "Nachname", "Lastname"},
        {personal, "cmdCancel", "Abbrechen", "Cancel"},
        {options, nullptr, "Bildschirmschoner-Einstellungen", "Screensaver Settings"},
        {options, "Label2", "Lizenzvereinbahrung des Schonerherstellers", "Authors License Agreement"},
        {music, nullptr, "Klang / Musik", "Sound / Music"},
        {music, "Label1", "Musik / Klang", "Sound / Music"},
        {music, "RadioGroup1", "Abspielart", "Play Method"},
        {music, "optPlayOnce", "einmal", "Once"},
        {music, "optPlayLoop", "wiederholt (Loop)", "Loop"},
        {music, "cmdOpen", "Klang / Musik-Datei öffnen", "Open sound / music file"},
        {music, "cmdPlay", "Klang / Musik abspielen", "Play sound / music"},
        {music, "cmdStop", "Klang / Musik stoppen", "Stop sound / music play"},
        {link, nullptr, "Verweis auf Web-Seite", "Link To Web-Page"},
        {link, "lblWebTitle", "Titel", "Title"},
        {link, "lblWebAddress", "WWW-Adresse (ohne http://)", "WWW-Address (without http://)"},
        {text, nullptr, "Text", "Text"},
        {about, nullptr, "Info über Noctevant", "About Nocteva"},
        {about, "cmdOk", "OK", "OK"},
        {about, "tshLogo", "Noctevant", "Nocteva"},
    };
    for (const char* language : {"Deutsch", "English"}) {
        SetGlobalLanguage(language);
        const bool german = std::string(language) == "Deutsch";
        for (const Case& c : cases) {
            const std::unique_ptr<QWidget> window = c.Make();
            QString shown;
            if (c.Component == nullptr) {
                shown = window->windowTitle();
            } else {
                QWidget* control = window->findChild<QWidget*>(QLatin1String(c.Component));
                ASSERT_NE(control, nullptr) << c.Component;
                // Order matters because QToolButton is itself a QAbstractButton: tool buttons are
                // compared by tooltip, other buttons by text. A QTabWidget page sits in the tab
                // widget's internal stacked widget, so its grandparent is the QTabWidget whose tab
                // text is compared.
                if (auto* label = qobject_cast<QLabel*>(control))
                    shown = label->text();
                else if (auto* box = qobject_cast<QGroupBox*>(control))
                    shown = box->title();
                else if (qobject_cast<QToolButton*>(control) != nullptr)
                    shown = control->toolTip();
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    shown = button->text();
                else if (auto* pages = qobject_cast<QTabWidget*>(control->parentWidget()->parentWidget()))
                    shown = pages->tabText(pages->indexOf(control));
            }
            EXPECT_EQ(shown.toStdString(), german ? c.German : c.English)
                << language << " " << (c.Component ? c.Component : "caption");
        }
    }
    // Restores English so later tests in the same process see the English texts.
    SetGlobalLanguage("English");
}

#include "EditorDialogsTest.moc"
