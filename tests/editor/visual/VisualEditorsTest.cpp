// The visual sequence editors and their frames on real widgets (offscreen)
// over the real data module: frame sizes at a zoom, dragging figures within
// their bounds, flight-path points, the scroll band, the movie box, kept
// scroll positions and one undo step per drag.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorUndo.h"
#include "apps/editor/visual/SequenceEditorFrames.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Registry.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "core/translation/GUITranslator.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace nocteva;

namespace {

const test::TTestProgram kProgram(test::TApplicationKind::Widgets, [] {
    RegisterAllClasses();
    InitializeTranslation();
});

class TVisualViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override
    {
        if (Container && Data)
            Container->Rebuild(*Data);
    }
    void RefreshSequenceList() override {}
    void RefreshPropertyGrid() override { ++GridRefreshes; }
    void RefreshStatus() override {}
    void ReleaseSequenceEditor() override
    {
        if (Container)
            Container->Release();
    }
    bool CanCenterHorizontal() const override { return Frame() && Frame()->CanCenterHorizontally(); }
    bool CanCenterVertical() const override { return Frame() && Frame()->CanCenterVertically(); }
    bool CanDeleteFlightPathPoint() const override { return Frame() && Frame()->CanDeleteFlightPathPoint(); }
    void CenterHorizontal() override { Frame()->CenterHorizontally(); }
    void CenterVertical() override { Frame()->CenterVertically(); }
    void DeleteFlightPathPoint() override { Frame()->DeleteFlightPathPoint(); }

    TfraSequenceEditor* Frame() const { return Container ? Container->Frame() : nullptr; }

    TfraSequenceEditorContainer* Container = nullptr;
    TdatEditor* Data = nullptr;
    int GridRefreshes = 0;
};

std::string Fixture(const char* name) { return std::string(NOCTEVA_FIXTURES_DIR) + "/media/" + name; }

class VisualEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SaveKnownAuthor();
        Data = std::make_unique<TdatEditor>(Views, TEditorDialogs{});
        Data->Start({});
        Container = std::make_unique<TfraSequenceEditorContainer>();
        Container->resize(900, 700);
        Views.Container = Container.get();
        Views.Data = Data.get();
        Data->Execute(TEditorAction::acNew);
        Data->Project()->ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
    }

    void TearDown() override
    {
        Container.reset();
        Data.reset();
    }

    // A slide or logo of a picture of WIDTH x HEIGHT pixels, selected.
    int InsertPicture(int width, int height, bool logo)
    {
        const int index = test::InsertPictureFile(*Data->Project(), Data->CurrentSequenceIndex(), QDir(Folder.path()),
                                                  width, height, logo);
        Data->SetCurrentSequenceIndex(index);
        Data->RefreshViews();
        return index;
    }

    // A logo of 100 x 50 flying from START to END (canvas coordinates), selected.
    TLogoSequence& InsertLogo(TPoint start, TPoint end)
    {
        InsertPicture(100, 50, true);
        auto& logo = Current<TLogoSequence>();
        logo.Path.SetStartX(start.X);
        logo.Path.SetStartY(start.Y);
        logo.Path.SetEndX(end.X);
        logo.Path.SetEndY(end.Y);
        Data->RefreshViews();
        return logo;
    }

    template <class S>
    S& Insert()
    {
        auto sequence = std::make_unique<S>();
        S& s = *sequence;
        const int index = Data->Project()->InsertSequence(Data->CurrentSequenceIndex(), std::move(sequence));
        Data->SetCurrentSequenceIndex(index);
        Data->RefreshViews();
        return s;
    }

    void Zoom(double zoom)
    {
        while (Data->ZoomFactor() < zoom - 1e-9)
            Data->Execute(TEditorAction::acZoomOut);
        while (Data->ZoomFactor() > zoom + 1e-9)
            Data->Execute(TEditorAction::acZoomIn);
        ASSERT_DOUBLE_EQ(Data->ZoomFactor(), zoom);
    }

    TfraSequenceEditor& Frame() const { return *Container->Frame(); }
    TBaseEditor& Editor() const { return *Frame().VisualEditor(); }
    template <class S>
    S& Current() const
    {
        return dynamic_cast<S&>(*Data->CurrentSequence());
    }

    // A left-button drag in client coordinates.
    void Drag(TBaseEditor& editor, TPoint from, TPoint to)
    {
        editor.MouseDown(TEditorButton::ebLeft, from);
        editor.MouseMove(true, to);
        editor.MouseUp(TEditorButton::ebLeft, to);
    }

    QTemporaryDir Folder;
    TVisualViews Views;
    std::unique_ptr<TdatEditor> Data;
    std::unique_ptr<TfraSequenceEditorContainer> Container;
};

TEST_F(VisualEditors, FramesAreTheCanvasTimesTheZoom)
{
    InsertPicture(200, 100, false);
    EXPECT_EQ(Frame().size(), QSize(800, 600));
    EXPECT_EQ(Editor().size(), QSize(800, 600));
    Zoom(0.25);
    EXPECT_EQ(Frame().size(), QSize(200, 150));
    Zoom(1.0);
    // The logo's canvas is the screen enlarged by the picture on every side.
    InsertPicture(100, 50, true);
    EXPECT_EQ(Frame().size(), QSize(1000, 700));
    EXPECT_EQ(Editor().Raster().Width(), 1000);
    // A pause and particle waves have no visual editor and offer nothing.
    for (int kind = 0; kind < 2; ++kind) {
        if (kind == 0)
            Insert<TPauseSequence>();
        else
            Insert<TPSSSWaveSequence>();
        ASSERT_NE(Container->Frame(), nullptr);
        EXPECT_EQ(Frame().VisualEditor(), nullptr);
        EXPECT_EQ(Frame().size(), QSize(800, 600));
        for (TEditorAction a : {TEditorAction::acCenter, TEditorAction::acCenterHorizontal,
                                TEditorAction::acCenterVertical, TEditorAction::acDeleteFlightPathPoint})
            EXPECT_FALSE(Data->Action(a)->isEnabled());
    }
}

TEST_F(VisualEditors, DraggingAtZoomTwoMovesByHalfTheMouseDistanceAsOneUndoStep)
{
    InsertPicture(200, 100, false);
    Zoom(2.0);
    ASSERT_EQ(Editor().size(), QSize(1600, 1200));
    auto& slide = Current<TSlideSequence>();
    const TPoint before{slide.Left, slide.Top};
    const int steps = Data->UndoStack().UndoCount();
    Data->Project()->SetModified(false);
    // A press beside the picture selects it but does not drag it.
    Drag(Editor(), {1000, 1000}, {1100, 1060});
    EXPECT_EQ(slide.Left, before.X);
    // Grabbed inside, it moves by half the mouse's way.
    const TPoint inside{2 * before.X + 20, 2 * before.Y + 20};
    Drag(Editor(), inside, PointAdd(inside, {100, 60}));
    EXPECT_EQ(slide.Left, before.X + 50);
    EXPECT_EQ(slide.Top, before.Y + 30);
    EXPECT_TRUE(Data->Project()->Modified());
    EXPECT_GT(Views.GridRefreshes, 0);
    EXPECT_EQ(Data->UndoStack().UndoCount(), steps + 1);
    Data->Execute(TEditorAction::acUndo);
    EXPECT_EQ(Current<TSlideSequence>().Left, before.X);
    EXPECT_EQ(Current<TSlideSequence>().Top, before.Y);
    // The frame is built anew from the sequence.
    EXPECT_EQ(Editor().FirstFigure()->Left, before.X);
}

TEST_F(VisualEditors, FiguresStayInsideOrKeepCoveringTheScreen)
{
    const struct {
        int Width, Height;
        TPoint Mouse; // the drag's end from (100, 100)
        TPoint Expected;
    } cases[] = {
        {200, 100, {-500, -500}, {0, 0}},       // a small picture stops at the top-left edges
        {200, 100, {2000, 2000}, {600, 500}},   // and at the bottom-right ones
        {1000, 800, {2000, 2000}, {0, 0}},      // a large one keeps covering the screen
        {1000, 800, {-2000, -2000}, {-200, -200}},
    };
    for (const auto& c : cases) {
        InsertPicture(c.Width, c.Height, false);
        const auto& slide = Current<TSlideSequence>();
        Drag(Editor(), {slide.Left + 10, slide.Top + 10}, c.Mouse);
        EXPECT_EQ(Current<TSlideSequence>().Left, c.Expected.X) << c.Width << " to " << c.Mouse.X;
        EXPECT_EQ(Current<TSlideSequence>().Top, c.Expected.Y) << c.Width << " to " << c.Mouse.Y;
    }
    // Beyond the right edge and back: the picture follows at once.
    InsertPicture(200, 100, false);
    TBaseEditor& editor = Editor();
    const int y = editor.FirstFigure()->Top + 10;
    editor.MouseDown(TEditorButton::ebLeft, {editor.FirstFigure()->Left + 10, y});
    editor.MouseMove(true, {1500, y});
    EXPECT_EQ(editor.FirstFigure()->Left, 600);
    editor.MouseMove(true, {1490, y});
    EXPECT_EQ(editor.FirstFigure()->Left, 590);
    editor.MouseUp(TEditorButton::ebLeft, {1490, y});
    EXPECT_EQ(Current<TSlideSequence>().Left, 590);
}

TEST_F(VisualEditors, FlightPathPointsAreInsertedSelectedPlacedAndDeleted)
{
    // A logo of 100 x 50 on a canvas of 1000 x 700; path points are the
    // figures' top-left corners, drawn through the image centres.
    auto& logo = InsertLogo({100, 100}, {700, 100});
    auto& editor = dynamic_cast<TLogoEditor&>(Editor());
    const TPoint offset{50, 25};
    ASSERT_EQ(editor.PathOffset(), offset);

    // A click on the path between start and end inserts a point there and
    // drags it at once.
    editor.MouseDown(TEditorButton::ebLeft, {400 + 50, 100 + 25});
    EXPECT_EQ(editor.Path().Count(), 3);
    EXPECT_EQ(editor.SelectedPoint(), 1);
    EXPECT_EQ(editor.SelectedFigure(), nullptr);
    editor.MouseMove(true, {450, 425});
    ASSERT_NE(editor.WorkPath(), nullptr);
    EXPECT_EQ(editor.WorkPath()->Points(1), (TPoint{400, 400}));
    editor.MouseUp(TEditorButton::ebLeft, {450, 425});
    EXPECT_EQ(logo.Path.Spline().Count(), 3);
    EXPECT_EQ(logo.Path.Spline().Points(1), (TPoint{400, 400}));
    EXPECT_EQ(Frame().CanDeleteFlightPathPoint(), true);

    // Within 7 pixels of the inner point selects it; no new point.
    auto& again = dynamic_cast<TLogoEditor&>(Editor());
    again.MouseDown(TEditorButton::ebLeft, {450 + 5, 425 + 4});
    EXPECT_EQ(again.SelectedPoint(), 1);
    EXPECT_EQ(again.Path().Count(), 3);
    again.MouseUp(TEditorButton::ebLeft, {450, 425});

    // A press on the start picture away from the path picks the picture.
    again.MouseDown(TEditorButton::ebLeft, {105, 140});
    EXPECT_EQ(again.SelectedPoint(), -1);
    EXPECT_EQ(again.SelectedFigure(), again.Figures().Items(0));
    again.MouseUp(TEditorButton::ebLeft, {105, 140});

    // A selected point goes where the right button is released; the press
    // is ignored. Released outside the canvas, it lands on its edge.
    again.MouseDown(TEditorButton::ebLeft, {450, 425});
    again.MouseUp(TEditorButton::ebLeft, {450, 425});
    again.MouseDown(TEditorButton::ebRight, {600, 200});
    EXPECT_EQ(again.SelectedPoint(), 1);
    again.MouseUp(TEditorButton::ebRight, {600, 200});
    EXPECT_EQ(logo.Path.Spline().Points(1), (TPoint{550, 175}));
    again.MouseUp(TEditorButton::ebRight, {5000, -30});
    EXPECT_EQ(logo.Path.Spline().Points(1), (TPoint{999 - 50, 0 - 25}));

    // Centring the selected point puts the logo's centre on the canvas middle.
    Frame().CenterHorizontally();
    EXPECT_EQ(logo.Path.Spline().Points(1).X + 50, 500);

    // The only inner point may go; the two ends may not.
    Data->UpdateActions();
    EXPECT_TRUE(Data->Action(TEditorAction::acDeleteFlightPathPoint)->isEnabled());
    Data->Execute(TEditorAction::acDeleteFlightPathPoint);
    EXPECT_EQ(logo.Path.Spline().Count(), 2);
    EXPECT_FALSE(Frame().CanDeleteFlightPathPoint());
}

TEST_F(VisualEditors, DraggingTheStartFigureMovesThePathsEnd)
{
    auto& logo = InsertLogo({100, 100}, {700, 400});
    Drag(Editor(), {120, 110}, {220, 160});
    EXPECT_EQ(logo.Path.StartX(), 200);
    EXPECT_EQ(logo.Path.StartY(), 150);
    EXPECT_EQ(logo.Path.Spline().Points(0), (TPoint{200, 150}));
    EXPECT_EQ(logo.Path.EndX(), 700);
}

TEST_F(VisualEditors, TheScrollBandMovesByHalfTheMouseAtZoomTwoAndCentresAcrossItsStyle)
{
    auto& text = Insert<TScrollTextSequence>();
    text.Text = "Ticker";
    text.Position = 100;
    Data->RefreshViews();
    Zoom(2.0);
    auto& editor = dynamic_cast<TScrollTextEditor&>(Editor());
    const TRect band = editor.Band(100);
    ASSERT_EQ(band.Top, 100);
    const int y = (band.Top + band.Bottom); // the band's middle at zoom 2
    Drag(editor, {400, y}, {400, y + 100});
    EXPECT_EQ(text.Position, 150);
    // A press outside the band moves nothing.
    auto& again = dynamic_cast<TScrollTextEditor&>(Editor());
    Drag(again, {400, 10}, {400, 300});
    EXPECT_EQ(text.Position, 150);
    // The horizontal style centres vertically only.
    EXPECT_FALSE(Frame().CanCenterHorizontally());
    ASSERT_TRUE(Frame().CanCenterVertically());
    Frame().CenterVertically();
    EXPECT_EQ(text.Position, (600 - RectHeight(band)) / 2);
}

TEST_F(VisualEditors, AMovieGetsItsLengthOnceAndFullScreenMovesItHome)
{
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Fixture("clip.avi")))) << "the committed fixture is missing";
    if (qgetenv("QT_MEDIA_BACKEND") == "ffmpeg")
        GTEST_SKIP() << "the FFmpeg media back end needs a sound device";
    TScreenSaverProject& project = *Data->Project();
    const int index = project.AddMovieSequence(-1, Fixture("clip.avi"));
    auto& movie = dynamic_cast<TMovieSequence&>(*project.Sequences().Items(index));
    movie.Left = 30;
    movie.Top = 40;
    ASSERT_LT(movie.Duration(), 0);
    Data->SetCurrentSequenceIndex(index);
    Data->RefreshViews();
    EXPECT_NEAR(movie.Duration(), 1000, 100);
    auto& editor = dynamic_cast<TMovieEditor&>(Editor());
    ASSERT_NE(editor.MovieFigure(), nullptr);
    EXPECT_EQ(editor.MovieFigure()->BoundsRect(), (TRect{30, 40, 30 + 160, 40 + 120}));
    // A later selection keeps the stored duration.
    movie.SetDuration(5000);
    Data->RefreshViews();
    EXPECT_EQ(movie.Duration(), 5000);
    movie.MovieDisplaySize = TMovieDisplaySize::mdsFullScreen;
    Data->RefreshViews();
    EXPECT_EQ(movie.Left, 0);
    EXPECT_EQ(movie.Top, 0);
    EXPECT_EQ(dynamic_cast<TMovieEditor&>(Editor()).MovieFigure()->BoundsRect(), (TRect{0, 0, 799, 599}));
}

TEST_F(VisualEditors, AMovieThatCannotBeOpenedSaysSo)
{
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(Fixture("broken.avi")))) << "the committed fixture is missing";
    test::TDialogAnswers answers;
    TScreenSaverProject& project = *Data->Project();
    const int index = project.AddMovieSequence(-1, Fixture("broken.avi"));
    Data->SetCurrentSequenceIndex(index);
    ASSERT_EQ(answers.Messages.size(), 1u);
    EXPECT_NE(answers.Messages[0].find("media file"), std::string::npos);
    EXPECT_EQ(dynamic_cast<TMovieEditor&>(Editor()).MovieFigure(), nullptr);
}

TEST_F(VisualEditors, ArrowKeysMoveTheSelectionAndDeleteTakesASelectedPathPoint)
{
    InsertPicture(200, 100, false);
    auto& slide = Current<TSlideSequence>();
    Container->show();
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        TPoint Expected; // the picture's position after the key, from (0, 0)
    } keys[] = {
        {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {1, 10}},
        {Qt::Key_Left, Qt::ShiftModifier, {0, 10}}, // held at the screen's edge
        {Qt::Key_Up, Qt::NoModifier, {0, 9}},
    };
    for (const auto& k : keys) {
        QTest::keyClick(&Editor(), k.Key, k.Modifiers);
        EXPECT_EQ((TPoint{slide.Left, slide.Top}), k.Expected) << k.Key;
    }

    // A logo's selected path point moves with the keys, and Delete takes
    // the point, not the sequence (whose command has the same key).
    auto& logo = InsertLogo({100, 100}, {700, 100});
    Container->addAction(Data->Action(TEditorAction::acDeleteSequence));
    QApplication::setActiveWindow(Container.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Container.get()));
    Data->UpdateActions();
    ASSERT_TRUE(Data->Action(TEditorAction::acDeleteSequence)->isEnabled());
    test::TDialogAnswers answers; // a question would be answered OK
    auto& editor = dynamic_cast<TLogoEditor&>(Editor());
    editor.MouseDown(TEditorButton::ebLeft, {450, 125});
    editor.MouseUp(TEditorButton::ebLeft, {450, 125});
    ASSERT_EQ(logo.Path.Spline().Count(), 3);
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(logo.Path.Spline().Points(1), (TPoint{400, 99}));
    const int sequences = Data->Project()->Sequences().Count();
    QTest::keyClick(&editor, Qt::Key_Delete);
    EXPECT_EQ(logo.Path.Spline().Count(), 2);
    EXPECT_EQ(Data->Project()->Sequences().Count(), sequences);
    EXPECT_TRUE(answers.Messages.empty());
}

TEST_F(VisualEditors, CtrlAndTheWheelZoom)
{
    InsertPicture(200, 100, false);
    const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Container->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Data->ZoomFactor(), 1.25);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Data->ZoomFactor(), 0.75);
    wheel(-120, Qt::NoModifier); // scrolls
    EXPECT_DOUBLE_EQ(Data->ZoomFactor(), 0.75);
}

TEST_F(VisualEditors, ZoomingKeepsTheScrollPositions)
{
    InsertPicture(200, 100, false);
    Container->show();
    Zoom(2.0);
    Container->horizontalScrollBar()->setValue(300);
    Container->verticalScrollBar()->setValue(200);
    Zoom(2.0); // a rebuild at the same zoom
    Data->RefreshSequenceEditor();
    EXPECT_EQ(Container->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(Container->verticalScrollBar()->value(), 200);
}

} // namespace
