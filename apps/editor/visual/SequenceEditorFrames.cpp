/*
 * Shows one screensaver sequence in a visual editor and writes the user's edits back into the
 * sequence. SetSequence stores the sequence first. It then asks the virtual CreateVisualEditor for
 * a kind-specific editor, makes that editor a child of the frame, and lets LoadEditor fill it.
 * Loads that call StoreOnChange route each change the editor reports to StoreEditor. StoreEditor
 * copies positions back into the sequence, then marks the project modified and refreshes the
 * property grid. CreateSequenceEditorFrame picks the frame class by the sequence's exact type. The
 * scroll-area container rebuilds that frame, sizes it to the editor's canvas times the zoom, and
 * turns Ctrl+wheel into the zoom commands.
 */
#include "apps/editor/visual/SequenceEditorFrames.h"

#include "apps/editor/EditorData.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/LogoTextEffects.h"
#include "core/playback/MediaPlayers.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Fonts.h"
#include "core/translation/MessageRoutines.h"

#include <QAction>
#include <QWheelEvent>
#include <QScrollBar>

#include <cmath>
#include <typeinfo>

namespace nocteva {

namespace {

std::int32_t Truncated(double v) { return static_cast<std::int32_t>(std::trunc(v)); }

// A flight path into its editor: the path, then the start and end figure at
// its first and last point; the raster drawn.
void LoadFlightPath(TFlightPathEditor& editor, const TFlightPath& path)
{
    // Expects at least two figures in the editor, index 0 as start and 1 as end. SetLogoPicture or
    // SetFlyingText must have added them before this call, and SetPath also sizes its path offset
    // from the first figure.
    editor.SetPath(path.Spline());
    editor.Figures().Items(0)->SetPosition(TPoint{path.StartX(), path.StartY()});
    editor.Figures().Items(1)->SetPosition(TPoint{path.EndX(), path.EndY()});
    editor.DrawFigures();
}

// And back: the path, its start and end where the figures are.
void StoreFlightPath(const TFlightPathEditor& editor, TFlightPath& path)
{
    // The figures' top-left corners become the start and end coordinates, so they must match what
    // LoadFlightPath placed.
    path.SetSpline(&editor.Path());
    path.SetStartX(editor.Figures().Items(0)->Left);
    path.SetStartY(editor.Figures().Items(0)->Top);
    path.SetEndX(editor.Figures().Items(1)->Left);
    path.SetEndY(editor.Figures().Items(1)->Top);
}

} // namespace

// ---- TfraSequenceEditor

TfraSequenceEditor::TfraSequenceEditor(TdatEditor* Data, QWidget* Parent) : QWidget(Parent), FData(Data)
{
    setObjectName(QStringLiteral("fraSequenceEditor"));
}

TfraSequenceEditor::~TfraSequenceEditor() = default;

void TfraSequenceEditor::SetSequence(TScreenSaverSequence* Sequence)
{
    // Stored before the editor is created, because CreateVisualEditor and LoadEditor read the
    // screen size through the sequence's project.
    FSequence = Sequence;
    FEditor = CreateVisualEditor();
    if (FEditor) {
        // Without data no state callback is wired, so action states are not refreshed on presses,
        // releases or keys.
        if (FData)
            FEditor->OnStateChange = [this] { FData->UpdateActions(); };
        // Parenting makes the frame own and free the editor; LoadEditor runs even when no editor
        // was created, which is harmless for the bare frame's empty LoadEditor.
        FEditor->setParent(this);
        FEditor->show();
    }
    LoadEditor();
}

TPoint TfraSequenceEditor::ScreenSize() const
{
    // Falls back to the sr640x480 resolution when there is no sequence or the sequence has no
    // project.
    if (FSequence && FSequence->Project())
        return TPoint{FSequence->Project()->ScreenSaverInfo().ScreenWidth(),
                      FSequence->Project()->ScreenSaverInfo().ScreenHeight()};
    return TPoint{ResolutionWidth(TScreenResolution::sr640x480), ResolutionHeight(TScreenResolution::sr640x480)};
}

// The container multiplies these by the zoom to size the frame; flight-path frames override them
// with their enlarged raster.
std::int32_t TfraSequenceEditor::EditorWidth() const { return ScreenSize().X; }
std::int32_t TfraSequenceEditor::EditorHeight() const { return ScreenSize().Y; }

void TfraSequenceEditor::StoreEditor()
{
    // Subclasses have already written their values by now; without data only the marking and grid
    // refresh are skipped.
    if (!FData)
        return;
    FData->MarkModified();
    FData->RefreshPropertyGrid();
}

void TfraSequenceEditor::StoreOnChange()
{
    // Called at the end of the loads, so the drawing done while loading reports nothing and stores
    // nothing.
    if (FEditor)
        FEditor->OnChange = [this](TBaseEditor&) { StoreEditor(); };
}

void TfraSequenceEditor::SetCanvasSize(QSize Size)
{
    // The editor is stretched over the whole frame at its origin, so the client size of the editor
    // equals the zoomed canvas.
    resize(Size);
    if (FEditor)
        FEditor->setGeometry(rect());
}

void TfraSequenceEditor::CenterHorizontally()
{
    if (FEditor)
        FEditor->CenterHorizontally();
}

void TfraSequenceEditor::CenterVertically()
{
    if (FEditor)
        FEditor->CenterVertically();
}

void TfraSequenceEditor::DeleteFlightPathPoint()
{
    if (FEditor)
        FEditor->DeleteSelectedPoint();
}

// Each query is false when no editor exists, as for the bare frame of an unhandled kind.
bool TfraSequenceEditor::CanCenterHorizontally() const { return FEditor && FEditor->CanCenterHorizontally(); }
bool TfraSequenceEditor::CanCenterVertically() const { return FEditor && FEditor->CanCenterVertically(); }
bool TfraSequenceEditor::CanDeleteFlightPathPoint() const { return FEditor && FEditor->CanDeleteSelectedPoint(); }

// ---- slide and empty page

TBaseEditor* TfraSlideSequenceEditor::CreateVisualEditor()
{
    // The slide canvas is exactly the project's screen.
    auto* editor = new TSlideEditor;
    editor->SetRasterSize(ScreenSize().X, ScreenSize().Y);
    return editor;
}

void TfraSlideSequenceEditor::LoadEditor()
{
    auto& slide = static_cast<TSlideSequence&>(*Sequence());
    auto& editor = static_cast<TSlideEditor&>(*VisualEditor());
    editor.BackgroundColor = slide.Color;
    editor.SetPicture(slide.Picture()); // an undecodable picture raises its error
    // SetPicture has just added the picture as the only figure, so FirstFigure is not null here.
    editor.FirstFigure()->SetPosition(TPoint{slide.Left, slide.Top});
    editor.DrawFigures();
    StoreOnChange();
}

void TfraSlideSequenceEditor::StoreEditor()
{
    auto& slide = static_cast<TSlideSequence&>(*Sequence());
    // Guarded because the frame may be asked to store before a picture figure exists.
    if (const TFigure* picture = VisualEditor()->FirstFigure()) {
        slide.Left = picture->Left;
        slide.Top = picture->Top;
    }
    TfraSequenceEditor::StoreEditor();
}

TBaseEditor* TfraEmptyPageSequenceEditor::CreateVisualEditor()
{
    auto* editor = new TSlideEditor;
    editor->SetRasterSize(ScreenSize().X, ScreenSize().Y);
    return editor;
}

void TfraEmptyPageSequenceEditor::LoadEditor()
{
    // The empty page only shows its colour; with no StoreOnChange, nothing is ever written back.
    auto& editor = static_cast<TSlideEditor&>(*VisualEditor());
    editor.BackgroundColor = static_cast<TEmptyPageSequence&>(*Sequence()).Color;
    editor.DrawFigures();
}

// ---- logo

TBaseEditor* TfraLogoSequenceEditor::CreateVisualEditor() { return new TLogoEditor; }

// The raster is sized in LoadEditor, and the container queries this after SetSequence, so the
// margins are included.
std::int32_t TfraLogoSequenceEditor::EditorWidth() const { return VisualEditor()->Raster().Width(); }
std::int32_t TfraLogoSequenceEditor::EditorHeight() const { return VisualEditor()->Raster().Height(); }

void TfraLogoSequenceEditor::LoadEditor()
{
    auto& logo = static_cast<TLogoSequence&>(*Sequence());
    auto& editor = static_cast<TLogoEditor&>(*VisualEditor());
    const TPicture& picture = logo.Picture();
    // The screen lies one picture size (as played: the size of its raster)
    // in from every edge of the canvas.
    const TPoint size{EvenSize(picture.Width), EvenSize(picture.Height)};
    const TPoint screen = ScreenSize();
    // With a 640x480 screen and a size of (100,50), the raster is 840x580 and ScreenRect is
    // {100,50,739,529}, whose inclusive edges span exactly 640x480.
    editor.SetRasterSize(screen.X + 2 * size.X, screen.Y + 2 * size.Y);
    editor.ScreenRect = TRect{size.X, size.Y, editor.Raster().Width() - size.X - 1,
                              editor.Raster().Height() - size.Y - 1};
    editor.SetLogoPicture(picture);
    LoadFlightPath(editor, logo.Path);
    StoreOnChange();
}

void TfraLogoSequenceEditor::StoreEditor()
{
    StoreFlightPath(static_cast<TLogoEditor&>(*VisualEditor()), static_cast<TLogoSequence&>(*Sequence()).Path);
    TfraSequenceEditor::StoreEditor();
}

// ---- flying text

TBaseEditor* TfraFlyingTextSequenceEditor::CreateVisualEditor() { return new TFlyingTextEditor; }

std::int32_t TfraFlyingTextSequenceEditor::EditorWidth() const { return VisualEditor()->Raster().Width(); }
std::int32_t TfraFlyingTextSequenceEditor::EditorHeight() const { return VisualEditor()->Raster().Height(); }

void TfraFlyingTextSequenceEditor::LoadEditor()
{
    auto& text = static_cast<TFlyingTextSequence&>(*Sequence());
    auto& editor = static_cast<TFlyingTextEditor&>(*VisualEditor());
    const TPoint screen = ScreenSize();
    // The text's box at its largest and the flight area the player lays out.
    TPoint textSize;
    // Without process fonts the text size is not measured and keeps its default value.
    if (ProcessFontsAvailable())
        textSize = text.LargestTextSize(text.ResolveDrawingFont(), screen.X, screen.Y);
    const TFlightArea area = FlightArea(textSize, screen.X, screen.Y);
    // At least 1x1 so an empty flight area still gives a valid raster.
    editor.SetRasterSize(std::max(area.Width, 1), std::max(area.Height, 1));
    editor.ScreenRect = TRect{area.ScreenOffset.X, area.ScreenOffset.Y, area.ScreenOffset.X + screen.X - 1,
                              area.ScreenOffset.Y + screen.Y - 1};
    // Figures are kept inside the raster only when the text fits strictly within the screen both
    // ways. Text 700 wide on a 640-wide screen may be dragged past the edges.
    editor.ConstrainToBounds = textSize.X < screen.X && textSize.Y < screen.Y;
    editor.SetFlyingText(text.Text, text.ResolveDrawingFont(), text.Color, text.Alignment, text.ScaleFXMode,
                         text.ScaleFXPercent);
    LoadFlightPath(editor, text.Path);
    StoreOnChange();
}

void TfraFlyingTextSequenceEditor::StoreEditor()
{
    StoreFlightPath(static_cast<TFlyingTextEditor&>(*VisualEditor()),
                    static_cast<TFlyingTextSequence&>(*Sequence()).Path);
    TfraSequenceEditor::StoreEditor();
}

// ---- scroll text

TBaseEditor* TfraScrollTextSequenceEditor::CreateVisualEditor()
{
    auto* editor = new TScrollTextEditor;
    editor->SetRasterSize(ScreenSize().X, ScreenSize().Y);
    return editor;
}

void TfraScrollTextSequenceEditor::LoadEditor()
{
    auto& text = static_cast<TScrollTextSequence&>(*Sequence());
    auto& editor = static_cast<TScrollTextEditor&>(*VisualEditor());
    editor.SetScrollText(text.Text, text.Style, text.Color, text.ResolveDrawingFont(), text.Position);
    editor.DrawFigures();
    StoreOnChange();
}

void TfraScrollTextSequenceEditor::StoreEditor()
{
    static_cast<TScrollTextSequence&>(*Sequence()).Position =
        static_cast<TScrollTextEditor&>(*VisualEditor()).Position();
    TfraSequenceEditor::StoreEditor();
}

// ---- movie

TBaseEditor* TfraMovieSequenceEditor::CreateVisualEditor()
{
    auto* editor = new TMovieEditor;
    editor->SetRasterSize(ScreenSize().X, ScreenSize().Y);
    return editor;
}

void TfraMovieSequenceEditor::LoadEditor()
{
    auto& movie = static_cast<TMovieSequence&>(*Sequence());
    auto& editor = static_cast<TMovieEditor&>(*VisualEditor());
    // Connected before the measurement, so the editor still stores changes when the movie cannot
    // be measured.
    StoreOnChange();
    TMovieMeasure measure;
    const std::string file = movie.MovieFileName();
    // On an empty name or a failed measurement, the raster is drawn without a movie box and the
    // error shown. StoreEditor then finds no movie figure.
    if (file.empty() || !MeasureMovie(file, measure)) {
        editor.DrawFigures();
        MessageBoxText("msgTitleError", "msgUnsupportedMediaError", mbOK | mbIconError);
        return;
    }
    // A new movie sequence learns its length the first time it is shown.
    if (movie.Duration() < 0 && measure.Length >= 0)
        movie.SetDuration(measure.Length);
    // Full-screen movies sit at the origin and cover the raster, for example {0,0,639,479} on a
    // 640x480 screen.
    if (movie.MovieDisplaySize == TMovieDisplaySize::mdsFullScreen) {
        movie.Left = 0;
        movie.Top = 0;
        editor.SetMovieRect(TRect{0, 0, editor.Raster().Width() - 1, editor.Raster().Height() - 1});
    } else {
        // A windowed movie keeps its stored corner, and the box takes its extent from the measured
        // movie size.
        editor.SetMovieRect(TRect{movie.Left, movie.Top, movie.Left + measure.Size.width(),
                                  movie.Top + measure.Size.height()});
    }
    editor.DrawFigures();
}

void TfraMovieSequenceEditor::StoreEditor()
{
    auto& movie = static_cast<TMovieSequence&>(*Sequence());
    // MovieFigure is null when the load stopped on a failed measurement.
    if (const TFigure* box = static_cast<TMovieEditor&>(*VisualEditor()).MovieFigure()) {
        movie.Left = box->Left;
        movie.Top = box->Top;
    }
    TfraSequenceEditor::StoreEditor();
}

// ---- the frame of each kind

std::unique_ptr<TfraSequenceEditor> CreateSequenceEditorFrame(const TScreenSaverSequence& Sequence, TdatEditor* Data)
{
    // By exact class: a kind derived from another gets the bare frame.
    const std::type_info& kind = typeid(Sequence);
    // Kinds not listed here get the bare frame, whose null editor leaves the area blank.
    if (kind == typeid(TSlideSequence))
        return std::make_unique<TfraSlideSequenceEditor>(Data);
    if (kind == typeid(TLogoSequence))
        return std::make_unique<TfraLogoSequenceEditor>(Data);
    if (kind == typeid(TScrollTextSequence))
        return std::make_unique<TfraScrollTextSequenceEditor>(Data);
    if (kind == typeid(TFlyingTextSequence))
        return std::make_unique<TfraFlyingTextSequenceEditor>(Data);
    if (kind == typeid(TMovieSequence))
        return std::make_unique<TfraMovieSequenceEditor>(Data);
    if (kind == typeid(TEmptyPageSequence))
        return std::make_unique<TfraEmptyPageSequenceEditor>(Data);
    return std::make_unique<TfraSequenceEditor>(Data);
}

// ---- TfraSequenceEditorContainer

TfraSequenceEditorContainer::TfraSequenceEditorContainer(QWidget* Parent) : QScrollArea(Parent)
{
    setObjectName(QStringLiteral("fraSequenceEditorContainer"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
}

void TfraSequenceEditorContainer::Release()
{
    if (FFrame) {
        // takeWidget hands ownership back, so deleting frees the frame and its editor child.
        // Clearing FFrame makes a second Release do nothing.
        delete takeWidget();
        FFrame = nullptr;
    }
}

void TfraSequenceEditorContainer::Rebuild(TdatEditor& Data)
{
    // Read before the old frame is removed, because the bars' ranges follow the content they
    // scroll.
    const int h = horizontalScrollBar()->value(), v = verticalScrollBar()->value();
    FData = &Data;
    Release();
    // With no current sequence, or one of another class, the area stays empty while FData still
    // points to the data.
    auto* sequence = dynamic_cast<TScreenSaverSequence*>(Data.CurrentSequence());
    if (!sequence)
        return;
    std::unique_ptr<TfraSequenceEditor> frame = CreateSequenceEditorFrame(*sequence, &Data);
    // If loading throws, the unique_ptr frees the half-built frame on return.
    try {
        frame->SetSequence(sequence);
    } catch (const std::exception& e) {
        // A picture that cannot be decoded: the area stays empty.
        ApplicationMessageBox(e.what(), ApplicationTitle(), mbOK | mbIconError);
        return;
    }
    // An editor 840 wide at zoom 0.5 gives a 420-pixel frame. A zoom small enough to truncate to 0
    // still gives 1.
    const double zoom = Data.ZoomFactor();
    frame->SetCanvasSize(QSize(std::max(1, Truncated(frame->EditorWidth() * zoom)),
                               std::max(1, Truncated(frame->EditorHeight() * zoom))));
    // Ownership passes to the scroll area through setWidget; FFrame only observes it.
    FFrame = frame.release();
    setWidget(FFrame);
    // Restored after setWidget so the old offsets apply to the new content, limited to the new
    // ranges.
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void TfraSequenceEditorContainer::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl, without data from a rebuild, or with a purely horizontal wheel, the area
    // scrolls normally.
    if (!(event->modifiers() & Qt::ControlModifier) || !FData || event->angleDelta().y() == 0) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Away from the user enlarges (the command the texts call "Zoom Out").
    const TEditorAction zoom = event->angleDelta().y() > 0 ? TEditorAction::acZoomOut : TEditorAction::acZoomIn;
    // A zoom command at its limit is disabled and does nothing, but the event is still accepted so
    // the view does not scroll.
    if (FData->Action(zoom)->isEnabled())
        FData->Execute(zoom);
    event->accept();
}

} // namespace nocteva
