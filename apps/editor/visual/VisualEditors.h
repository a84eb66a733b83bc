#pragma once
// The visual sequence editors: controls in which the user places a slide's
// picture, a logo's or a flying text's start and end and its flight path, a
// scroll text's band and a movie's rectangle with the mouse. Each owns a
// raster in screensaver pixels, draws its figures into it and shows it
// stretched over its client area; zooming is only the control's size, and
// every mouse position is scaled back into raster coordinates.
//
// The raster is drawn anew only when a change is reported (OnChange, then
// DrawFigures); while the mouse drags, only the overlays painted over the
// raster move: the selection frame, the drag grid and the working path.

#include "apps/editor/EditorGeometry.h"
#include "core/graphics/BSpline.h"
#include "core/graphics/GraphicObjects.h"
#include "core/playback/ScreenSaverSequences.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace nocteva {

struct TPicture;

class TBaseEditor : public TFigureContainer {
public:
    explicit TBaseEditor(QWidget* Owner = nullptr);
    ~TBaseEditor() override;

    // Figures must stay inside the move bounds while dragged.
    bool ConstrainToBounds = true;
    // Raised by Changed; the frame stores the editor's state in its sequence.
    std::function<void(TBaseEditor& Sender)> OnChange;
    // Called after each press and release of a mouse button: what the
    // editor can do (centre, delete a point) may have changed.
    std::function<void()> OnStateChange;

    TFigure* SelectedFigure() const { return FSelectedFigure; }
    void SetSelectedFigure(TFigure* Figure);
    // Figure 0, or none.
    TFigure* FirstFigure() const;
    // Clears the figures and adds one showing the picture at (0, 0),
    // selected.
    void SetPicture(const TPicture& Graphic);

    // The area dragged figures are kept in: the whole raster, whose width
    // and height are the limits of a figure's far edge.
    virtual TRect MoveBounds() const;
    // Reports a change, draws the raster anew and repaints.
    virtual void Changed();
    virtual void DeleteSelectedPoint() {}
    virtual bool CanDeleteSelectedPoint() const { return false; }
    virtual void CenterHorizontally();
    virtual void CenterVertically();
    virtual bool CanCenterHorizontally() const { return FSelectedFigure != nullptr; }
    virtual bool CanCenterVertically() const { return FSelectedFigure != nullptr; }

    // Moves what is selected by DELTA raster pixels (the arrow keys); false
    // when nothing is selected that could move.
    virtual bool NudgeSelection(TPoint Delta);

    TEditorMapping Mapping() const;
    // The mouse in client coordinates; the widget's mouse events call these.
    virtual void MouseDown(TEditorButton Button, TPoint Client);
    virtual void MouseMove(bool LeftHeld, TPoint Client);
    virtual void MouseUp(TEditorButton Button, TPoint Client);

    // A figure follows the mouse (the left button went down on it).
    bool DraggingFigure() const { return FDraggingFigure; }
    // Where the drag grid stands (raster coordinates), if shown.
    const std::optional<TRect>& DragGrid() const { return FDragGrid; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The arrow keys move the selection by a pixel, by ten with Shift.
    void keyPressEvent(QKeyEvent* event) override;

    // Draws over the stretched raster: the selection frame and the drag grid.
    virtual void PaintOverlays(QPainter& Painter);
    // A label with TEXT at the top-left corner of RASTERRECT.
    void DrawLabel(QPainter& Painter, const TRect& RasterRect, const QString& Text) const;
    // Shows the drag grid over RECT (raster coordinates) or hides it.
    void MoveDragGrid(const std::optional<TRect>& Rect);
    // Repaints the client area covering RECT (raster coordinates) and a margin
    // for the outlines drawn around it.
    void InvalidateRasterRect(const TRect& Rect);
    // The figure under the mouse (raster coordinates), or none.
    TFigure* FigureAt(TPoint RasterPoint) const;
    TRect ClientRectOf(const TRect& RasterRect) const;

private:
    TFigure* FSelectedFigure = nullptr;
    // A press on a figure starts its drag; a figure selected otherwise (the
    // slide's picture, clicked beside it) does not follow the mouse.
    bool FDraggingFigure = false;
    TFigureDrag FDrag;
    std::optional<TRect> FDragGrid;
};

// A slide's picture on its background colour; without figures, an empty
// page's colour. The picture is always selected, so the centring commands
// apply to it.
class TSlideEditor : public TBaseEditor {
public:
    using TBaseEditor::TBaseEditor;
    TColor BackgroundColor = clBlack;
    void DrawFigures() override;
    void MouseDown(TEditorButton Button, TPoint Client) override;
};

// A start and an end figure and the B-spline between them, whose inner
// control points are inserted, selected, dragged and deleted with the mouse.
// Path points are the figures' top-left corners and are drawn at point +
// PathOffset.
class TFlightPathEditor : public TBaseEditor {
public:
    explicit TFlightPathEditor(QWidget* Owner = nullptr);
    ~TFlightPathEditor() override;

    // Where the screen lies in the enlarged canvas (raster coordinates).
    TRect ScreenRect{0, 0, -1, -1};

    TBSpline& Path() const { return *FPath; }
    int SelectedPoint() const { return FSelection.SelectedPoint; }
    // The copy of the path whose point follows the mouse, while dragged.
    const TBSpline* WorkPath() const { return FWorkPath.get(); }

    // Figure 0 and 1: the picture at the start and the end.
    void SetLogoPicture(const TPicture& Graphic);
    // Figure 0: the text at the start; figure 1: the text at the end, scaled
    // by ScaleFXPercent in the normal scale mode.
    void SetFlyingText(const std::string& Text, const TFont& Font, TColor Color, THorizontalAlignment Alignment,
                       TTextScaleFXMode ScaleFXMode, std::int32_t ScaleFXPercent);
    // A copy of SPLINE whose inner points are brought onto the raster.
    void SetPath(const TBSpline& Spline);
    virtual TPoint PathOffset() const;

    void DrawFigures() override;
    void Changed() override;
    void DeleteSelectedPoint() override;
    bool CanDeleteSelectedPoint() const override;
    void CenterHorizontally() override;
    void CenterVertically() override;
    bool CanCenterHorizontally() const override;
    bool CanCenterVertically() const override;
    bool NudgeSelection(TPoint Delta) override;

    void MouseDown(TEditorButton Button, TPoint Client) override;
    void MouseMove(bool LeftHeld, TPoint Client) override;
    void MouseUp(TEditorButton Button, TPoint Client) override;

protected:
    void PaintOverlays(QPainter& Painter) override;
    // Delete removes the selected point here, before the main window's
    // command would delete the whole sequence.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PaintPath(QPainter& Painter, TBSpline& Path, bool Working) const;
    void InvalidatePath(TBSpline& Path);

    std::unique_ptr<TBSpline> FPath;
    std::unique_ptr<TBSpline> FWorkPath;
    TPathSelection FSelection;
};

class TLogoEditor : public TFlightPathEditor {
public:
    using TFlightPathEditor::TFlightPathEditor;
};

// The path of a text runs through the texts' top-left corners.
class TFlyingTextEditor : public TFlightPathEditor {
public:
    using TFlightPathEditor::TFlightPathEditor;
    TPoint PathOffset() const override { return TPoint{}; }
};

// The band a scroll text runs in, dragged across the screen: up and down for
// a ticker, left and right for credits.
class TScrollTextEditor : public TBaseEditor {
public:
    using TBaseEditor::TBaseEditor;

    std::int32_t Position() const { return FPosition; }
    TScrollTextStyle Style() const { return FStyle; }
    void SetScrollText(const std::string& Text, TScrollTextStyle Style, TColor Color, const TFont& Font,
                       std::int32_t Position);
    // The band at POSITION (raster coordinates): as high as the text across
    // the raster for the horizontal style, as wide as the text from top to
    // bottom for the vertical.
    TRect Band(std::int32_t Position) const;
    bool Dragging() const { return FDragging; }

    void DrawFigures() override;
    void CenterHorizontally() override;
    void CenterVertically() override;
    bool CanCenterHorizontally() const override { return FStyle == TScrollTextStyle::stsLineByLineVertical; }
    bool CanCenterVertically() const override { return FStyle == TScrollTextStyle::stsCharByCharHorizontal; }
    bool NudgeSelection(TPoint Delta) override;

    void MouseDown(TEditorButton Button, TPoint Client) override;
    void MouseMove(bool LeftHeld, TPoint Client) override;
    void MouseUp(TEditorButton Button, TPoint Client) override;

private:
    std::int32_t Delta(TPoint Client) const;

    std::string FText;
    TScrollTextStyle FStyle = TScrollTextStyle::stsCharByCharHorizontal;
    TFont FFont;
    std::int32_t FPosition = 0;
    TPoint FExtent{0, 0}; // of the text as it scrolls
    bool FDragging = false;
    TPoint FDragOrigin;
};

// A box where the movie is shown.
class TMovieEditor : public TBaseEditor {
public:
    using TBaseEditor::TBaseEditor;
    // A box over the inclusive rectangle.
    void SetMovieRect(const TRect& Rect);
    TFigure* MovieFigure() const { return FirstFigure(); }
    void DrawFigures() override;

protected:
    void PaintOverlays(QPainter& Painter) override;
};

} // namespace nocteva
