// The message routines' caption rule and the Qt message box, with a widget
// application whose display name is "NoctevaEditor".

#include "core/translation/MessageRoutines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace nocteva;

namespace {

// The last dialog a CapturingPresenter saw. An input query stores its prompt as text and 0 as
// flags.
struct Shown {
    std::string caption, text;
    unsigned flags = 0;
};

// Captures the dialogs while it lives.
class CapturingPresenter {
public:
    // Installs a presenter for its own lifetime and keeps the one it replaced. Message boxes
    // return the given result. An input query records the value it was offered, writes the typed
    // text, and reports acceptance only when that text is not empty.
    CapturingPresenter(int result, std::string typed)
    {
        FPrevious = SetDialogPresenter({
            [this, result](const std::string& c, const std::string& t, unsigned f) {
                Last = {c, t, f};
                return result;
            },
            [this, typed](const std::string& c, const std::string& p, std::string& value) {
                Last = {c, p, 0};
                Initial = value;
                value = typed;
                return !typed.empty();
            }});
    }
    // Puts the earlier presenter back, so each case and each test starts with the presenter it
    // found.
    ~CapturingPresenter() { SetDialogPresenter(FPrevious); }

    Shown Last;
    std::string Initial;

private:
    TDialogPresenter FPrevious;
};

} // namespace

TEST(MessageRoutinesTest, CaptionIsTheKeysTextOrTheApplicationTitle)
{
    // The title comes from the display name the test program gives the application.
    EXPECT_EQ(ApplicationTitle(), "NoctevaEditor");
    struct Case {
        const char* captionKey;
        const char* caption;
    };
    // An empty or blank caption key falls back to the application title. Any other key is
    // translated, so an unknown key shows its error text rather than the title.
    const Case cases[] = {
        {"", "NoctevaEditor"},
        {"  ", "NoctevaEditor"},
        {"msgTitleError", "Error"},
        {"msgNoSuchTitle", "Error no translation for item msgNoSuchTitle found"},
    };
    for (const Case& c : cases) {
        // One presenter per case, installed and removed within each pass of the loop.
        CapturingPresenter presenter(idCancel, "");
        EXPECT_EQ(MessageBoxText(c.captionKey, "msgAtLeastOneSequence", mbOKCancel | mbIconWarning), idCancel);
        EXPECT_EQ(presenter.Last.caption, c.caption);
        EXPECT_EQ(presenter.Last.text, "The screensaver must have at least one sequence.");
        EXPECT_EQ(presenter.Last.flags, 0x31u);
    }
}

TEST(MessageRoutinesTest, InputQueryText)
{
    {
        CapturingPresenter presenter(0, "Aurora");
        std::string name = "unnamed";
        EXPECT_TRUE(InputQueryText("msgTitleInstallSaver", "msgEnterScreensaverName", name));
        EXPECT_EQ(name, "Aurora");
        EXPECT_EQ(presenter.Initial, "unnamed");
        EXPECT_EQ(presenter.Last.caption, "Install Screensaver");
        EXPECT_EQ(presenter.Last.text, "Please enter a name for the screensaver (without extension .scr).");
    }
    {
        // An empty typed text makes the query return false. An empty caption key takes the
        // application title.
        CapturingPresenter presenter(0, "");
        std::string name = "unnamed";
        EXPECT_FALSE(InputQueryText("", "msgEnterScreensaverName", name));
        EXPECT_EQ(presenter.Last.caption, "NoctevaEditor");
    }
}

// No presenter is installed here, so a real QMessageBox opens. The zero-delay timer runs inside
// the box's modal loop, finds the box, records its default button and clicks it, which ends the
// call.
TEST(MessageRoutinesTest, RealMessageBoxHasTheDefaultButtonTheFlagsName)
{
    // The second button by the flags, the first when the flags name one the
    // box does not have.
    for (const auto& [flags, expected] : std::vector<std::pair<unsigned, QMessageBox::StandardButton>>{
             {mbYesNo | mbDefButton2, QMessageBox::No},
             {mbYesNoCancel | mbDefButton3, QMessageBox::Cancel},
             {mbOK | mbDefButton3, QMessageBox::Ok}}) {
        QMessageBox::StandardButton found = QMessageBox::NoButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            found = box->standardButton(box->defaultButton());
            box->defaultButton()->click();
        });
        MessageBoxText("msgTitleAttention", "msgDiscardChanges", flags | mbIconQuestion);
        EXPECT_EQ(found, expected) << flags;
    }
}

TEST(MessageRoutinesTest, RealMessageBoxReturnsThePressedButton)
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // activeModalWidget can be null while the box is opening, so visible top-level message boxes
    // are searched as a fallback.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); box == nullptr && b != nullptr && b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Yes));
        // Clicking No makes MessageBoxText return idNo. The checks below also show the text's CR
        // LF turned into LF and the question icon taken from the flags.
        box->button(QMessageBox::No)->click();
    });
    const int result = MessageBoxText("msgTitleAttention", "msgDiscardChanges", mbYesNo | mbIconQuestion);
    EXPECT_EQ(result, idNo);
    EXPECT_EQ(title, "Attention");
    EXPECT_EQ(text, "The current changes were not saved.\n\nDo you really want to loose all changes and continue?");
    EXPECT_EQ(icon, QMessageBox::Question);
}

// A short text under a long caption: the box is wide enough for its title bar
// to show the whole caption beside the window's buttons.
TEST(MessageRoutinesTest, TheBoxIsWideEnoughForItsCaption)
{
    int width = 0, needed = 0;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b != nullptr && b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(box->windowTitle());
        box->button(QMessageBox::Ok)->click();
    });
    // ApplicationMessageBox takes the text first and the caption second, as literal strings rather
    // than keys.
    ApplicationMessageBox("Not found.", "NoctevantEditor: the caption of a box with a short text", mbOK | mbIconError);
    // Room for the caption and, beside it, the title bar's icon and buttons.
    EXPECT_GE(width, needed + 150);
}
