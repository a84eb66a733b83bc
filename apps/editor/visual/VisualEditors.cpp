/*
 * Interactive canvases that draw figures into a raster and map mouse and key input from client
 * pixels to raster coordinates. TBaseEditor turns Qt mouse events into the virtual
 * MouseDown/MouseMove/MouseUp, which select the figure under the cursor, drag it with a grid
 * overlay and commit on release. Every committed edit goes through Changed: it first calls
 * OnChange so the owner can store, then redraws the raster and repaints. Overlays such as
 * selection frames, grids, labels and paths are painted over the raster in client coordinates
 * after the container has painted. Subclasses fill the raster with a slide background, a
 * checkerboard screen, a scroll band or a movie box. The flight-path editor adds a B-spline whose
 * inner points are dragged on a working copy and committed on release.
 */
#include "apps/editor/visual/VisualEditors.h"

#include "core/playback/LogoTextEffects.h"
#include "core/platform/Fonts.h"
#include "core/platform/Picture.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace nocteva {

namespace {

// Overlays are drawn twice, a wide dark line under a narrow light one, so
// they stay visible on any picture.
void DrawContrastLine(QPainter& p, QPoint a, QPoint b, int width, const QColor& light)
{
    // The dark pen is two pixels wider and drawn first, leaving a one-pixel dark rim on each side
    // of the light line.
    p.setPen(QPen(QColor(0, 0, 0, 200), width + 2, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
    p.setPen(QPen(light, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b);
}

void DrawContrastRect(QPainter& p, const QRect& r, int width)
{
    p.setBrush(Qt::NoBrush);
    // Same two-pass scheme as the lines, with square caps and mitred joins so the corners close.
    p.setPen(QPen(QColor(0, 0, 0, 220), width + 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r);
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(r);
}

// A checkerboard over R whose last cells are cut at R's edges (the raster's
// own checkerboard lets them reach beyond): the screen of a flight-path
// editor must not look larger than it is.
void FillCheckerInside(TDIBRaster& raster, const TRect& R, int cell, std::uint32_t even, std::uint32_t odd)
{
    // For R = {0,0,99,49} and cell 32, columns start at 0, 32, 64 and 96, and the last is cut to
    // 96..99. Rows start at 0 and 32, and the second is cut to 32..49. Parity of row+col
    // alternates the colours.
    for (std::int32_t top = R.Top, row = 0; top <= R.Bottom; top += cell, ++row)
        for (std::int32_t left = R.Left, col = 0; left <= R.Right; left += cell, ++col)
            raster.FillRect(TRect{left, top, std::min(left + cell - 1, R.Right), std::min(top + cell - 1, R.Bottom)},
                            ((row + col) & 1) ? odd : even);
}

// Built from corner points so the inclusive right and bottom of TRect carry over unchanged.
QRect ToQRect(const TRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

// Any button other than left and right, such as extra side buttons, counts as middle.
TEditorButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return TEditorButton::ebRight;
    case Qt::LeftButton: return TEditorButton::ebLeft;
    default: return TEditorButton::ebMiddle;
    }
}

TPoint PointOf(const QMouseEvent* e)
{
    // toPoint rounds fractional positions from high-resolution devices to whole client pixels.
    const QPoint p = e->position().toPoint();
    return TPoint{p.x(), p.y()};
}

// A raster pixel of a platform colour, opaque: the raster is shown as an
// image without alpha, which some screens take at its word.
constexpr std::uint32_t Opaque(std::uint32_t color) { return ColorToPixel(color) | 0xFF000000u; }

// Colours of the overlays.
const QColor kPolygon(128, 128, 128);
const QColor kCurve(192, 192, 192);
const QColor kWorkPolygon(0, 0, 255);
const QColor kWorkCurve(166, 202, 240);
const QColor kPointOutline(166, 202, 240);
const QColor kSelectedPoint(0, 128, 0);
const QColor kPoint(128, 0, 0);

// 200 pieces mean 201 evaluated points per curve.
constexpr int kSegments = 200;     // straight pieces of a drawn curve
// Widens each repaint so wide pens and point circles drawn around a rectangle's edge are refreshed
// too.
constexpr int kOverlayMargin = 12; // client pixels around a repainted rectangle

} // namespace

// ---- TBaseEditor

TBaseEditor::TBaseEditor(QWidget* Owner) : TFigureContainer(Owner)
{
    // Tracking delivers moves without a button held, which the cursor changes need.
    setMouseTracking(true);
    // A click gives it the keys: the arrows move what is selected.
    setFocusPolicy(Qt::ClickFocus);
}

bool TBaseEditor::NudgeSelection(TPoint Delta)
{
    // Returning false with nothing selected lets keyPressEvent ignore the key and pass it on.
    if (!FSelectedFigure)
        return false;
    TPoint p = PointAdd(TPoint{FSelectedFigure->Left, FSelectedFigure->Top}, Delta);
    if (ConstrainToBounds) {
        const TPoint size = FSelectedFigure->GetSize();
        // When constrained, the moved corner is limited using the figure's size so the whole
        // figure stays within MoveBounds.
        p = ConstrainedFigurePosition(p, size.X, size.Y, MoveBounds());
    }
    FSelectedFigure->SetPosition(p); // the caller reports the change and repaints
    return true;
}

void TBaseEditor::keyPressEvent(QKeyEvent* event)
{
    // Shift makes each arrow step 10 raster pixels instead of 1.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    TPoint delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = TPoint{-step, 0}; break;
    case Qt::Key_Right: delta = TPoint{step, 0}; break;
    case Qt::Key_Up: delta = TPoint{0, -step}; break;
    case Qt::Key_Down: delta = TPoint{0, step}; break;
    default: TFigureContainer::keyPressEvent(event); return;
    }
    if (!NudgeSelection(delta)) {
        // Ignored keys propagate to the parent, so the surrounding scroll area can use the arrows.
        event->ignore();
        return;
    }
    // Changed stores and redraws; the state callback then refreshes which actions are enabled.
    Changed();
    if (OnStateChange)
        OnStateChange();
}

TBaseEditor::~TBaseEditor() = default;

void TBaseEditor::SetSelectedFigure(TFigure* Figure)
{
    FSelectedFigure = Figure;
    update();
}

TFigure* TBaseEditor::FirstFigure() const
{
    return Figures().Count() > 0 ? Figures().Items(0) : nullptr;
}

void TBaseEditor::SetPicture(const TPicture& Graphic)
{
    // The selection is cleared before the figures are freed so it never points at a deleted
    // figure.
    FSelectedFigure = nullptr;
    Figures().Clear();
    auto shape = std::make_unique<TDIBShape>();
    shape->SetSize(TPoint{Graphic.Width, Graphic.Height});
    if (TCanvas* canvas = shape->Picture().Canvas())
        canvas->Draw(0, 0, Graphic);
    // The new picture starts selected; its position is set by the caller afterwards.
    FSelectedFigure = shape.get();
    Figures().Add(std::move(shape));
}

TRect TBaseEditor::MoveBounds() const
{
    return TRect{0, 0, Raster().Width(), Raster().Height()};
}

void TBaseEditor::Changed()
{
    // The owner is told first, so its store reads the new positions before the raster is redrawn
    // and repainted.
    if (OnChange)
        OnChange(*this);
    DrawFigures();
    update();
}

void TBaseEditor::CenterHorizontally()
{
    if (!FSelectedFigure)
        return;
    const TPoint size = FSelectedFigure->GetSize();
    // Only the left edge changes; the top stays where it was.
    FSelectedFigure->SetPosition(TPoint{CenteredCoordinate(Raster().Width(), size.X), FSelectedFigure->Top});
    Changed();
}

void TBaseEditor::CenterVertically()
{
    if (!FSelectedFigure)
        return;
    const TPoint size = FSelectedFigure->GetSize();
    FSelectedFigure->SetPosition(TPoint{FSelectedFigure->Left, CenteredCoordinate(Raster().Height(), size.Y)});
    Changed();
}

TEditorMapping TBaseEditor::Mapping() const
{
    // The frame is sized to raster times zoom and the editor fills it, so the client size equals
    // the raster size scaled by the zoom.
    return TEditorMapping{Raster().Width(), Raster().Height(), ClientWidth(), ClientHeight()};
}

TFigure* TBaseEditor::FigureAt(TPoint RasterPoint) const
{
    return Figures().FigureAt(RasterPoint);
}

TRect TBaseEditor::ClientRectOf(const TRect& RasterRect) const
{
    return EditorRasterToClientRect(Mapping(), RasterRect);
}

void TBaseEditor::InvalidateRasterRect(const TRect& Rect)
{
    const TRect c = ClientRectOf(Rect);
    // Normalized so a mapped rectangle with swapped corners still gives a valid update area.
    update(QRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom))
               .normalized()
               .adjusted(-kOverlayMargin, -kOverlayMargin, kOverlayMargin, kOverlayMargin));
}

void TBaseEditor::MoveDragGrid(const std::optional<TRect>& Rect)
{
    // Both the old and the new grid areas are repainted, so a moving grid leaves no trace.
    if (FDragGrid)
        InvalidateRasterRect(*FDragGrid);
    FDragGrid = Rect;
    if (FDragGrid)
        InvalidateRasterRect(*FDragGrid);
}

void TBaseEditor::MouseDown(TEditorButton Button, TPoint Client)
{
    if (Button == TEditorButton::ebLeft) {
        const TPoint p = ClientToRaster(Client);
        // A left click on empty raster clears the selection, because FigureAt returns null.
        FSelectedFigure = FigureAt(p);
        FDraggingFigure = FSelectedFigure != nullptr;
        if (FSelectedFigure) {
            // The press point and the figure's starting corner are kept for DragFigureTo on later
            // moves.
            FDrag.Origin = Client;
            FDrag.Start = TPoint{FSelectedFigure->Left, FSelectedFigure->Top};
            MoveDragGrid(FSelectedFigure->BoundsRect());
        }
    }
    update();
}

void TBaseEditor::MouseMove(bool LeftHeld, TPoint Client)
{
    // The cursor is updated on every move, even when no drag is under way.
    setCursor(FigureAt(ClientToRaster(Client)) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (!FSelectedFigure || !FDraggingFigure || !LeftHeld)
        return;
    const TPoint size = FSelectedFigure->GetSize();
    const TRect before = FSelectedFigure->BoundsRect();
    const TPoint p = DragFigureTo(FDrag, Client, size.X, size.Y, MoveBounds(), ConstrainToBounds, Mapping());
    FSelectedFigure->SetPosition(p);
    // The figure's old bounds are repainted, then the grid moves, which also repaints the new
    // bounds.
    InvalidateRasterRect(before);
    MoveDragGrid(FSelectedFigure->BoundsRect());
}

void TBaseEditor::MouseUp(TEditorButton, TPoint)
{
    // Any button's release ends the drag. Changed runs whenever a figure is selected, so even a
    // plain click stores.
    FDraggingFigure = false;
    MoveDragGrid(std::nullopt);
    if (FSelectedFigure)
        Changed();
}

void TBaseEditor::mousePressEvent(QMouseEvent* event)
{
    MouseDown(ButtonOf(event->button()), PointOf(event));
    // Pressing may change the selection, so the owner refreshes the enabled actions.
    if (OnStateChange)
        OnStateChange();
}

void TBaseEditor::mouseMoveEvent(QMouseEvent* event)
{
    MouseMove((event->buttons() & Qt::LeftButton) != 0, PointOf(event));
}

void TBaseEditor::mouseReleaseEvent(QMouseEvent* event)
{
    MouseUp(ButtonOf(event->button()), PointOf(event));
    if (OnStateChange)
        OnStateChange();
}

void TBaseEditor::paintEvent(QPaintEvent* event)
{
    // The container draws the raster first; overlays go on top in the same paint pass.
    TFigureContainer::paintEvent(event);
    QPainter painter(this);
    PaintOverlays(painter);
}

void TBaseEditor::PaintOverlays(QPainter& Painter)
{
    if (FSelectedFigure)
        DrawContrastRect(Painter, ToQRect(ClientRectOf(FSelectedFigure->BoundsRect())), 3);
    if (!FDragGrid)
        return;
    const TRect c = ClientRectOf(*FDragGrid);
    const std::int32_t w = RectWidth(c), h = RectHeight(c);
    // n divisions give n+1 grid lines in each direction, edges included.
    const int n = DragGridDivisions(w, h);
    for (int i = 0; i <= n; ++i) {
        const int x = DragGridLine(c.Left, w, n, i), y = DragGridLine(c.Top, h, n, i);
        DrawContrastLine(Painter, QPoint(x, c.Top), QPoint(x, c.Bottom), 1, Qt::white);
        DrawContrastLine(Painter, QPoint(c.Left, y), QPoint(c.Right, y), 1, Qt::white);
    }
}

void TBaseEditor::DrawLabel(QPainter& Painter, const TRect& RasterRect, const QString& Text) const
{
    // The label box is placed by EditorLabelBox from the client position of the rectangle's
    // top-left corner.
    const TPoint corner = RasterToClient(TPoint{RasterRect.Left, RasterRect.Top});
    const QFontMetrics metrics(font());
    const TLabelBox box = EditorLabelBox(corner, metrics.horizontalAdvance(Text), metrics.height());
    const QRect r = ToQRect(box.Box);
    Painter.fillRect(r, palette().color(QPalette::Button));
    // Dark top and left edges with light bottom and right edges give the box a bevelled look.
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(r.topLeft(), r.topRight());
    Painter.drawLine(r.topLeft(), r.bottomLeft());
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(r.bottomLeft(), r.bottomRight());
    Painter.drawLine(r.topRight(), r.bottomRight());
    Painter.setPen(Qt::black);
    Painter.setFont(font());
    // Adding the ascent turns the box's top text origin into the baseline that drawText expects.
    Painter.drawText(QPoint(box.TextOrigin.X, box.TextOrigin.Y + metrics.ascent()), Text);
}

// ---- TSlideEditor

void TSlideEditor::DrawFigures()
{
    // The background is cleared first so the figures are drawn onto a fresh raster.
    Raster().Clear(Opaque(BackgroundColor));
    TBaseEditor::DrawFigures();
}

void TSlideEditor::MouseDown(TEditorButton Button, TPoint Client)
{
    TBaseEditor::MouseDown(Button, Client);
    // Wherever the click was, the picture stays the one the commands move.
    SetSelectedFigure(FirstFigure());
}

// ---- TFlightPathEditor

TFlightPathEditor::TFlightPathEditor(QWidget* Owner) : TBaseEditor(Owner), FPath(std::make_unique<TBSpline>()) {}

TFlightPathEditor::~TFlightPathEditor() = default;

void TFlightPathEditor::SetLogoPicture(const TPicture& Graphic)
{
    SetPicture(Graphic);
    // Neither figure starts selected; the picture figure becomes the start and a copy of it is
    // added as the end.
    SetSelectedFigure(nullptr);
    auto end = std::make_unique<TDIBShape>();
    end->Assign(*FirstFigure());
    Figures().Add(std::move(end));
}

void TFlightPathEditor::SetFlyingText(const std::string& Text, const TFont& Font, TColor Color,
                                      THorizontalAlignment Alignment, TTextScaleFXMode ScaleFXMode,
                                      std::int32_t ScaleFXPercent)
{
    // Figure 0 is the start text and figure 1 the end text. With normal scale mode only the end is
    // resized: height 40 at 150 percent gives 60, computed in 64 bits to avoid overflow.
    for (int i = 0; i < 2; ++i) {
        auto figure = std::make_unique<TTextFigure>();
        figure->Text = Text;
        figure->Font = Font;
        figure->Font.Color = Color;
        figure->HorizontalAlignment = Alignment;
        if (i == 1 && ScaleFXMode == TTextScaleFXMode::ftsmNormal)
            figure->Font.Height = static_cast<std::int32_t>(std::int64_t{Font.Height} * ScaleFXPercent / 100);
        Figures().Add(std::move(figure));
    }
}

void TFlightPathEditor::SetPath(const TBSpline& Spline)
{
    FPath->Assign(Spline);
    // Inner points are limited to the raster using the offset from the first figure's size, so the
    // figures must already exist.
    ClampInnerPathPoints(*FPath, Raster().Width(), Raster().Height(), PathOffset());
}

TPoint TFlightPathEditor::PathOffset() const
{
    const TFigure* first = FirstFigure();
    // Without figures the offset is the default point.
    if (!first)
        return TPoint{};
    const TPoint size = first->GetSize();
    return LogoPathOffset(size.X, size.Y);
}

void TFlightPathEditor::DrawFigures()
{
    TDIBRaster& r = Raster();
    r.FillChecker(r.BoundsRect(), 24, 24, Opaque(0xC0C0C0), Opaque(0xA0A0A0));
    // The screen, darker, among the margin where the flight may start and end.
    TRect screen = ScreenRect;
    // ScreenRect is clamped on a copy, so a screen larger than the raster is drawn only where it
    // fits.
    ClampRect(screen, r.BoundsRect());
    if (!RectEmpty(screen))
        FillCheckerInside(r, screen, 32, Opaque(0xA0A0A0), Opaque(0x808080));
    TBaseEditor::DrawFigures();
}

void TFlightPathEditor::Changed()
{
    // The path ends are pinned to the figures' top-left corners before the base calls OnChange, so
    // the stored path has matching ends.
    if (Figures().Count() >= 2) {
        const TFigure* start = Figures().Items(0);
        const TFigure* end = Figures().Items(1);
        AnchorPathEnds(*FPath, TPoint{start->Left, start->Top}, TPoint{end->Left, end->Top});
    }
    TBaseEditor::Changed();
}

bool TFlightPathEditor::CanDeleteSelectedPoint() const
{
    return CanDeleteSelectedPathPoint(FSelection, *FPath);
}

void TFlightPathEditor::DeleteSelectedPoint()
{
    if (DeleteSelectedPathPoint(FSelection, *FPath))
        Changed();
}

bool TFlightPathEditor::CanCenterHorizontally() const
{
    // Centring is offered for an inner path point or a selected figure; the vertical rule is the
    // same.
    return IsInnerPathPoint(*FPath, FSelection.SelectedPoint) || SelectedFigure() != nullptr;
}

bool TFlightPathEditor::CanCenterVertically() const
{
    return CanCenterHorizontally();
}

void TFlightPathEditor::CenterHorizontally()
{
    // A negative selected point means no path point is chosen, so the selected figure is centred
    // instead.
    if (FSelection.SelectedPoint < 0)
        TBaseEditor::CenterHorizontally();
    else if (CenterSelectedPathPoint(FSelection, *FPath, true, Raster().Width(), Raster().Height(), PathOffset()))
        Changed();
}

void TFlightPathEditor::CenterVertically()
{
    if (FSelection.SelectedPoint < 0)
        TBaseEditor::CenterVertically();
    else if (CenterSelectedPathPoint(FSelection, *FPath, false, Raster().Width(), Raster().Height(), PathOffset()))
        Changed();
}

bool TFlightPathEditor::NudgeSelection(TPoint Delta)
{
    // For an inner point, the drawn position is the path point plus offset plus delta, clamped to
    // the raster and stored back minus the offset. With offset (50,25), point (10,10) and delta
    // (-100,0), the drawn (60,35) becomes (-40,35), is clamped to (0,35) and is stored as
    // (-50,10).
    if (!IsInnerPathPoint(*FPath, FSelection.SelectedPoint))
        return TBaseEditor::NudgeSelection(Delta);
    // The point stays where it can be drawn, as a placed point does.
    const TPoint offset = PathOffset();
    const TPoint drawn = ClampPoint(PointAdd(PointAdd(FPath->Points(FSelection.SelectedPoint), offset), Delta),
                                    TRect{0, 0, Raster().Width() - 1, Raster().Height() - 1});
    FPath->SetPoint(FSelection.SelectedPoint, PointSub(drawn, offset));
    return true;
}

bool TFlightPathEditor::event(QEvent* event)
{
    // Accepting the shortcut override makes Delete arrive as a key press here instead of
    // triggering a window shortcut, but only while a point can be deleted.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        CanDeleteSelectedPoint()) {
        event->accept();
        return true;
    }
    return TBaseEditor::event(event);
}

void TFlightPathEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && CanDeleteSelectedPoint()) {
        DeleteSelectedPoint();
        if (OnStateChange)
            OnStateChange();
        return;
    }
    TBaseEditor::keyPressEvent(event);
}

void TFlightPathEditor::InvalidatePath(TBSpline& Path)
{
    if (Path.Count() == 0)
        return;
    const TPoint offset = PathOffset();
    // The extremes start inverted so the first point sets all four edges.
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < Path.Count(); ++i) {
        const TPoint p = PointAdd(Path.Points(i), offset);
        r = TRect{std::min(r.Left, p.X), std::min(r.Top, p.Y), std::max(r.Right, p.X), std::max(r.Bottom, p.Y)};
    }
    // The curve stays within the hull of its control points.
    InvalidateRasterRect(r);
}

void TFlightPathEditor::MouseDown(TEditorButton Button, TPoint Client)
{
    // Non-left presses are dropped entirely, without reaching the base figure handling.
    if (Button != TEditorButton::ebLeft)
        return; // only the release of another button counts
    const TPoint p = ClientToRaster(Client);
    // PathMouseDown updates FSelection; a press that hits a figure is handed to the base, which
    // selects and drags it.
    const TPathPress press = PathMouseDown(FSelection, *FPath, Button, p, PathOffset());
    if (press == TPathPress::ppFigure) {
        TBaseEditor::MouseDown(Button, Client);
        return;
    }
    // A working copy is made only when the selected point's index is 1 or more. MouseMove drags
    // only when that copy exists.
    if (FSelection.SelectedPoint >= 1) {
        FWorkPath = std::make_unique<TBSpline>();
        FWorkPath->Assign(*FPath);
        SetSelectedFigure(nullptr);
    }
    update();
}

void TFlightPathEditor::MouseMove(bool LeftHeld, TPoint Client)
{
    const TPoint p = ClientToRaster(Client);
    // The working copy's old and new hulls are repainted around the point's move; the committed
    // path stays unchanged until release.
    if (FWorkPath && FSelection.SelectedPoint >= 0 && LeftHeld) {
        InvalidatePath(*FWorkPath);
        FWorkPath->SetPoint(FSelection.SelectedPoint, PointSub(p, PathOffset()));
        InvalidatePath(*FWorkPath);
        return;
    }
    // A figure being dragged keeps following the mouse across the path.
    if (DraggingFigure() && LeftHeld)
        TBaseEditor::MouseMove(LeftHeld, Client);
    else if (PathControlPointAt(*FPath, p, PathOffset()) >= 0)
        setCursor(Qt::SizeAllCursor);
    else if (NearPath(*FPath, p, PathOffset()))
        setCursor(Qt::CrossCursor);
    else
        TBaseEditor::MouseMove(LeftHeld, Client);
}

void TFlightPathEditor::MouseUp(TEditorButton Button, TPoint Client)
{
    // With no path point selected, the release ends a figure drag through the base.
    if (FSelection.SelectedPoint < 0) {
        TBaseEditor::MouseUp(Button, Client);
        return;
    }
    FWorkPath.reset();
    // The working copy is dropped, and PathMouseUp applies the release to the committed path.
    // Changed runs only when it reports a change.
    if (PathMouseUp(FSelection, *FPath, ClientToRaster(Client), Raster().Width(), Raster().Height(), PathOffset()))
        Changed();
}

void TFlightPathEditor::PaintOverlays(QPainter& Painter)
{
    TBaseEditor::PaintOverlays(Painter);
    if (Figures().Count() >= 2) {
        DrawLabel(Painter, Figures().Items(0)->BoundsRect(), QString::fromStdString(TranslateText("capStart")));
        DrawLabel(Painter, Figures().Items(1)->BoundsRect(), QString::fromStdString(TranslateText("capEnd")));
    }
    // The committed path is drawn first, then the working copy in its own colours on top.
    PaintPath(Painter, *FPath, false);
    if (FWorkPath)
        PaintPath(Painter, *FWorkPath, true);
}

void TFlightPathEditor::PaintPath(QPainter& Painter, TBSpline& Path, bool Working) const
{
    const TPoint offset = PathOffset();
    const auto client = [&](TPoint p) {
        const TPoint c = RasterToClient(PointAdd(p, offset));
        return QPoint(c.X, c.Y);
    };
    Painter.save();
    // Smooth lines while nothing moves; while a point is dragged the paths
    // are drawn on every mouse move, plainly.
    Painter.setRenderHint(QPainter::Antialiasing, !FWorkPath);
    // Control-polygon lines join consecutive control points.
    if (Path.Count() >= 2)
        for (int i = 0; i + 1 < Path.Count(); ++i)
            DrawContrastLine(Painter, client(Path.Points(i)), client(Path.Points(i + 1)), 1,
                             Working ? kWorkPolygon : kPolygon);
    if (Path.Count() >= 3) {
        // The curve's own offset: Evaluate gives path points.
        QPainterPath curve;
        // The curve is sampled at 0..kSegments; it needs at least three control points.
        curve.moveTo(client(Path.Evaluate(0, kSegments)));
        for (int i = 1; i <= kSegments; ++i)
            curve.lineTo(client(Path.Evaluate(static_cast<float>(i), kSegments)));
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(QColor(0, 0, 0, 160), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.drawPath(curve);
        Painter.setPen(QPen(Working ? kWorkCurve : kCurve, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        Painter.drawPath(curve);
    }
    // Control points are drawn only for the committed path. A selected inner point gets a larger
    // circle and its own fill.
    if (!Working)
        for (int i = 0; i < Path.Count(); ++i) {
            const bool selected = i == FSelection.SelectedPoint && IsInnerPathPoint(Path, i);
            const int radius = selected ? 7 : 5;
            Painter.setPen(QPen(kPointOutline, 2));
            Painter.setBrush(selected ? kSelectedPoint : kPoint);
            Painter.drawEllipse(client(Path.Points(i)), radius, radius);
        }
    Painter.restore();
}

// ---- TScrollTextEditor

void TScrollTextEditor::SetScrollText(const std::string& Text, TScrollTextStyle Style, TColor Color,
                                      const TFont& Font, std::int32_t Position)
{
    FText = Text;
    FStyle = Style;
    FFont = Font;
    FFont.Color = Color;
    FPosition = Position;
    // Measured as the playing text measures itself.
    FExtent = TPoint{-1, -1};
    if (ProcessFontsAvailable())
        FExtent = PointSub(MeasureText(FFont, ScrollTextLines(FText, FStyle), tfLeft, 0), TPoint{1, 1});
}

TRect TScrollTextEditor::Band(std::int32_t Position) const
{
    // The text's rectangle is widened to the full raster across the scroll axis: a full-height
    // column for vertical style, a full-width row otherwise.
    const TRect text = ScrollTextRect(FExtent, Position, FStyle, Raster().Width(), Raster().Height(), false);
    if (FStyle == TScrollTextStyle::stsLineByLineVertical)
        return TRect{text.Left, 0, text.Right, Raster().Height() - 1};
    return TRect{0, text.Top, Raster().Width() - 1, text.Bottom};
}

void TScrollTextEditor::DrawFigures()
{
    TBaseEditor::DrawFigures();
    TDIBRaster& r = Raster();
    r.FillChecker(r.BoundsRect(), 32, 32, Opaque(0xC0C0C0), Opaque(0x808080));
    const TRect band = Band(FPosition);
    const bool vertical = FStyle == TScrollTextStyle::stsLineByLineVertical;
    if (TCanvas* canvas = r.Canvas()) {
        canvas->Font = FFont;
        canvas->BrushStyle = TBrushStyle::bsClear;
        // The inclusive band becomes a box whose right and bottom lie one past it.
        TPlatformRect box{band.Left, band.Top, band.Right + 1, band.Bottom + 1};
        canvas->DrawText(ScrollTextLines(FText, FStyle), box,
                         (vertical ? tfCenter : tfLeft) | tfNoPrefix | tfNoClip);
    }
    // The band's edges: two pixels at its start, one at its end, drawn dark
    // and light so they show on any text colour.
    QPainter p(&r.Image());
    // Each edge line alternates white and black per pixel line, starting with white.
    const auto edge = [&](int from, int width) {
        for (int i = 0; i < width; ++i) {
            const int v = from + i;
            const QLine line = vertical ? QLine(v, 0, v, r.Height() - 1) : QLine(0, v, r.Width() - 1, v);
            p.setPen(QPen(i % 2 == 0 ? Qt::white : Qt::black, 1));
            p.drawLine(line);
        }
    };
    edge(vertical ? band.Left : band.Top, 2);
    edge(vertical ? band.Right : band.Bottom, 1);
}

bool TScrollTextEditor::NudgeSelection(TPoint Delta)
{
    // Only the component along the scroll axis moves the band. For example, Up in vertical style
    // gives 0, returns false and leaves the key unhandled.
    const std::int32_t step = FStyle == TScrollTextStyle::stsLineByLineVertical ? Delta.X : Delta.Y;
    if (step == 0)
        return false;
    FPosition += step;
    return true;
}

std::int32_t TScrollTextEditor::Delta(TPoint Client) const
{
    // The client offset from the press point is mapped to raster units, and the component along
    // the scroll axis is taken.
    const TPoint d = ClientToRaster(PointSub(Client, FDragOrigin));
    return FStyle == TScrollTextStyle::stsLineByLineVertical ? d.X : d.Y;
}

void TScrollTextEditor::MouseDown(TEditorButton Button, TPoint Client)
{
    FDragging = false;
    // A press inside the band starts a band drag and shows the grid on it; the base press still
    // runs afterwards.
    if (Button == TEditorButton::ebLeft && PointInsideRect(ClientToRaster(Client), Band(FPosition))) {
        FDragging = true;
        FDragOrigin = Client;
        MoveDragGrid(Band(FPosition));
    }
    TBaseEditor::MouseDown(Button, Client);
}

void TScrollTextEditor::MouseMove(bool LeftHeld, TPoint Client)
{
    setCursor(PointInsideRect(ClientToRaster(Client), Band(FPosition)) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // During the drag only the grid follows the mouse; FPosition changes only on release.
    if (LeftHeld && FDragging)
        MoveDragGrid(Band(FPosition + Delta(Client)));
}

void TScrollTextEditor::MouseUp(TEditorButton Button, TPoint Client)
{
    if (Button == TEditorButton::ebLeft && FDragging) {
        FDragging = false;
        // The release commits the full offset since the press, then redraws through Changed.
        FPosition += Delta(Client);
        MoveDragGrid(std::nullopt);
        Changed();
    }
    TBaseEditor::MouseUp(Button, Client);
}

void TScrollTextEditor::CenterHorizontally()
{
    // The position becomes the centred coordinate of the band's width in the raster width,
    // whatever the style.
    FPosition = CenteredCoordinate(Raster().Width(), RectWidth(Band(FPosition)));
    Changed();
}

void TScrollTextEditor::CenterVertically()
{
    // The same applies with the band's height in the raster height.
    FPosition = CenteredCoordinate(Raster().Height(), RectHeight(Band(FPosition)));
    Changed();
}

// ---- TMovieEditor

void TMovieEditor::SetMovieRect(const TRect& Rect)
{
    // The box is added to the existing figures rather than replacing them. Its colour comes from
    // the application's button palette.
    auto box = std::make_unique<TBevelBox>();
    box->Color = QColorToPlatformColor(QApplication::palette().color(QPalette::Button));
    box->SetPosition(TPoint{Rect.Left, Rect.Top});
    // Inclusive corners give the size, so {0,0,639,479} gives 640x480.
    box->SetSize(TPoint{Rect.Right - Rect.Left + 1, Rect.Bottom - Rect.Top + 1});
    Figures().Add(std::move(box));
}

void TMovieEditor::DrawFigures()
{
    TDIBRaster& r = Raster();
    r.FillChecker(r.BoundsRect(), 24, 24, Opaque(0xC0C0C0), Opaque(0xA0A0A0));
    TBaseEditor::DrawFigures();
}

void TMovieEditor::PaintOverlays(QPainter& Painter)
{
    TBaseEditor::PaintOverlays(Painter);
    // The box is labelled only when a movie figure exists.
    if (const TFigure* movie = MovieFigure())
        DrawLabel(Painter, movie->BoundsRect(), QString::fromStdString(TranslateText("capMovie")));
}

} // namespace nocteva
