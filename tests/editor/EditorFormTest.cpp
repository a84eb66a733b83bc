// The editor's main window and preview on real widgets (offscreen): menus,
// tool bars, caption and status bar; the preview's layout, full screen and
// its one way out.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorForm.h"
#include "apps/editor/PreviewForm.h"
#include "core/graphics/DIBRaster.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/playback/AnimationControl.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nocteva;
using ::testing::ElementsAre;

namespace {

// The editor prepares the media back end before its application exists; so
// does this program, whose movie test also runs on an X server.
[[maybe_unused]] const bool kMediaBackEndPrepared = (PrepareMediaBackEnd(), true);

// The program (a widget application with every class registered) is
// declared in EditorDataTest.cpp.

TEST(EditorForm, MenusToolBarsCaptionAndStatus)
{
    test::TDialogAnswers presenter;
    test::SaveKnownAuthor();
    TfrmEditor window;
    TEditorDialogs dialogs;
    dialogs.EditScreenSaverOptions = [](TScreenSaverProject& project, bool) {
        project.SetName("Aurora");
        return true;
    };
    TdatEditor data(window, dialogs);
    window.SetDataModule(&data);
    EXPECT_EQ(window.windowTitle(), "Nocteva");
    EXPECT_TRUE(window.StatusPanelTexts().empty());

    QStringList menus;
    for (QAction* a : window.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Settings", "&Help"}));
    // The tool bars carry their actions, separators between the groups.
    int buttons = 0;
    for (QAction* a : window.tbEditor->actions())
        buttons += a->isSeparator() ? 0 : 1;
    EXPECT_EQ(buttons, 19); // with undo and redo
    EXPECT_EQ(window.tbTools->actions().size(), 8);
    EXPECT_EQ(data.Action(TEditorAction::acNew)->toolTip(), "Creates a new screensaver project");

    data.Execute(TEditorAction::acNew);
    data.Execute(TEditorAction::acInsertPauseSequence);
    EXPECT_EQ(window.windowTitle(), "Nocteva - Aurora");
    const std::vector<QString> panels = window.StatusPanelTexts();
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[0], "Number Of Sequences : 1");
    EXPECT_EQ(panels[1], "Overall Duration : 8 [sec] -> 8 [sec]");
    EXPECT_EQ(panels[2], "Size Of All Media : 0 Byte");

    // Closing with changes asks; No keeps the window open.
    window.show();
    presenter.Answers = {idNo};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(presenter.Messages.size(), 1u);
    presenter.Answers = {idYes};
    EXPECT_TRUE(window.close());
}

TEST(EditorPreview, TheAnimationFillsThePanelWithTheProjectsAspectCentred)
{
    TScreenSaverProject project;
    project.ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
    editor::TfrmPreview preview;
    preview.Animation->FillFromProject(project);
    const struct {
        int PanelWidth, PanelHeight;
        int Left, Top, Width, Height;
    } cases[] = {
        {1000, 600, 100, 0, 800, 600}, // wider: as high as the panel, centred horizontally
        {800, 900, 0, 150, 800, 600},  // narrower: as wide as the panel, centred vertically
        {400, 300, 0, 0, 400, 300},
    };
    for (const auto& c : cases) {
        preview.pnlPreview->setFixedSize(c.PanelWidth, c.PanelHeight);
        preview.LayoutAnimation();
        EXPECT_EQ(preview.Animation->geometry(), QRect(c.Left, c.Top, c.Width, c.Height))
            << c.PanelWidth << "x" << c.PanelHeight;
    }
}

TEST(EditorPreview, FullScreenHidesTheButtonsAndAKeyReturnsOkEnds)
{
    TScreenSaverProject project;
    auto pause = std::make_unique<TPauseSequence>();
    project.InsertSequence(-1, std::move(pause));
    editor::TfrmPreview preview;
    bool fullChecked = false;
    QTimer::singleShot(300, &preview, [&] {
        EXPECT_TRUE(preview.Running);
        preview.cmdFullscreen->click();
        EXPECT_TRUE(preview.FullScreen());
        EXPECT_FALSE(preview.pnlButtons->isVisible());
        // A key leaves full screen first ...
        QTest::keyClick(preview.Animation, Qt::Key_Space);
        EXPECT_FALSE(preview.FullScreen());
        EXPECT_TRUE(preview.pnlButtons->isVisible());
        EXPECT_TRUE(preview.isVisible());
        fullChecked = true;
        // ... then Return presses OK, the end of the preview.
        QTest::keyClick(&preview, Qt::Key_Return);
    });
    preview.PlayProject(project);
    EXPECT_TRUE(fullChecked);
    EXPECT_FALSE(preview.Running);
    EXPECT_FALSE(preview.isVisible());
}

TEST(EditorPreview, AMovieAlonePlaysToItsEndBeforeItStartsAgain)
{
    TScreenSaverProject project;
    project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
    const int index = project.AddMovieSequence(-1, NOCTEVA_FIXTURES_DIR "/media/clip.avi");
    editor::TfrmPreview preview;
    // Watched from inside the preview's own loop: how long the one-second
    // movie played before it was opened again, and whether it showed.
    QElapsedTimer played, guard;
    guard.start();
    qint64 playedFor = -1;
    bool pictureShown = false, couldPlay = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int opens = 0;
        for (const TMediaAction& a : preview.Animation->MediaActions())
            opens += a.Kind == TMediaAction::maOpenMovie;
        if (opens == 1 && preview.Animation->IsMoviePlaying() && !played.isValid()) {
            couldPlay = true;
            played.start();
        }
        pictureShown = pictureShown || !preview.Animation->MoviePanel().Picture().isNull();
        if (opens >= 2 && played.isValid())
            playedFor = played.elapsed();
        // The end, or the guard against a hang.
        if (playedFor >= 0 || guard.elapsed() > 60000 || (!couldPlay && guard.elapsed() > 10000))
            preview.cmdOk->click();
    });
    watch.start(10);
    preview.PlaySequence(project, index);
    if (!couldPlay)
        GTEST_SKIP() << "the media back end cannot play the MPEG-4 AVI fixture here";
    EXPECT_TRUE(pictureShown);
    EXPECT_GE(playedFor, 700) << "the movie was opened again before its end";
}

TEST(EditorForm, EveryShortcutTriggersItsActionAndShowsInTheMenu)
{
    test::TDialogAnswers presenter;
    test::SaveKnownAuthor();
    TfrmEditor window;
    // Every command the keys start stops at once: no file is chosen, no
    // project made, nothing previewed or closed.
    TEditorDialogs dialogs;
    dialogs.ChooseFile = [](TEditorFileDialog, const std::string&) { return std::string(); };
    dialogs.EditScreenSaverOptions = [](TScreenSaverProject&, bool) { return false; };
    dialogs.Preview = [](TScreenSaverProject&, int) {};
    dialogs.CloseMainWindow = [] {};
    TdatEditor data(window, dialogs);
    window.SetDataModule(&data);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    using A = TEditorAction;
    // The keys as the desktop's standard ones are on this platform.
    const struct {
        A Action;
        const char* Key;
    } cases[] = {
        {A::acNew, "Ctrl+N"},           {A::acOpenProject, "Ctrl+O"}, {A::acSaveProject, "Ctrl+S"},
        {A::acSaveProjectAs, "Ctrl+Shift+S"}, {A::acQuit, "Ctrl+Q"}, {A::acDeleteSequence, "Del"},
        {A::acUndo, "Ctrl+Z"},          {A::acRedo, "Ctrl+Shift+Z"},   {A::acRedo, "Ctrl+Y"},
        {A::acZoomOut, "Ctrl++"},       {A::acZoomOut, "Ctrl+="},      {A::acZoomIn, "Ctrl+-"},
        {A::acPreview, "F5"},           {A::acPreviewSequence, "Shift+F5"},
    };
    for (const auto& c : cases) {
        QAction* action = data.Action(c.Action);
        const std::string name = EditorActionInfo(c.Action).Name;
        const QKeySequence key(QString::fromLatin1(c.Key), QKeySequence::PortableText);
        EXPECT_TRUE(action->shortcuts().contains(key)) << name << " " << c.Key;
        action->setEnabled(true);
        int triggered = 0;
        const QMetaObject::Connection counting =
            QObject::connect(action, &QAction::triggered, [&triggered] { ++triggered; });
        QTest::keySequence(&window, key);
        QObject::disconnect(counting);
        EXPECT_EQ(triggered, 1) << name << " " << c.Key;
    }
    // No two actions share a key.
    QList<QKeySequence> all;
    for (const TEditorActionInfo& info : EditorActions())
        for (const QKeySequence& key : data.Action(info.Action)->shortcuts()) {
            EXPECT_FALSE(all.contains(key)) << key.toString().toStdString();
            all << key;
        }
}

} // namespace
