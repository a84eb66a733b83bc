#pragma once
// The arithmetic the visual sequence editors share, without a window: the
// mapping between control pixels and raster pixels at a zoom, dragging a
// figure within its bounds, centring, the drag grid and label boxes, the hit
// tests of figures and flight-path points, and the rules for inserting,
// selecting, placing and deleting path points. The widgets only feed mouse
// positions in and draw what comes out.

#include "core/graphics/DIBRaster.h"

#include <cstdint>
#include <span>

namespace nocteva {

class TBSpline;

// The control shows the raster stretched over its client area; zooming is
// only the control's size. Conversions use integer products, truncating.
struct TEditorMapping {
    std::int32_t RasterWidth = 0, RasterHeight = 0;
    std::int32_t ClientWidth = 0, ClientHeight = 0;
};

TPoint EditorClientToRaster(const TEditorMapping& M, TPoint P);
TPoint EditorRasterToClient(const TEditorMapping& M, TPoint P);
// Both corners converted.
TRect EditorRasterToClientRect(const TEditorMapping& M, const TRect& R);

// The index of the topmost rectangle (the last one) that strictly contains P
// (its border does not count), or -1.
int FigureIndexAt(std::span<const TRect> FigureBounds, TPoint P);

// A figure being dragged: the mouse position where the drag started (client
// coordinates) and the figure's position then (raster coordinates). Both are
// re-anchored whenever the bounds correct the position, so that the figure
// follows the mouse at once when it comes back.
struct TFigureDrag {
    TPoint Origin;
    TPoint Start;
};

// Where the dragged figure of Width x Height goes for the mouse at Mouse
// (client). With Constrain, a figure no larger than Bounds stays inside it and
// a larger one keeps covering it; Bounds.Right and Bounds.Bottom are the
// limits the figure's far edge may reach (the raster's width and height for
// the whole raster).
TPoint DragFigureTo(TFigureDrag& Drag, TPoint Mouse, std::int32_t Width, std::int32_t Height,
                    const TRect& Bounds, bool Constrain, const TEditorMapping& M);

// P for a figure of Width x Height kept within Bounds as a drag keeps it
// (inside when it fits, covering the bounds when larger).
TPoint ConstrainedFigurePosition(TPoint P, std::int32_t Width, std::int32_t Height, const TRect& Bounds);

// The start of a figure of Size centred in Extent (negative when larger).
inline std::int32_t CenteredCoordinate(std::int32_t Extent, std::int32_t Size) { return (Extent - Size) / 2; }

// The drag grid over a rectangle of inclusive Width x Height: Divisions + 1
// lines each way, at Left + i * Width / Divisions.
int DragGridDivisions(std::int32_t Width, std::int32_t Height);
inline std::int32_t DragGridLine(std::int32_t Start, std::int32_t Extent, int Divisions, int Index)
{
    return Start + Index * Extent / Divisions;
}

// A label at a figure whose top-left corner is at Corner (client): the text
// starts 14 pixels right and down of it, its box 2 pixels around the text.
struct TLabelBox {
    TPoint TextOrigin;
    TRect Box;
};
TLabelBox EditorLabelBox(TPoint Corner, std::int32_t TextWidth, std::int32_t TextHeight);

// ---- Flight paths
// Path points are the top-left corners of the figures (the first and last
// point) and free control points between them; they are drawn at point +
// offset, and a mouse position minus the offset is a path point.

// Logos run the path through the image centres; flying texts use no offset.
TPoint LogoPathOffset(std::int32_t FirstFigureWidth, std::int32_t FirstFigureHeight);

// A point between the first and the last (those follow the figures).
bool IsInnerPathPoint(const TBSpline& Path, int Index);

// The inner control point within 7 pixels of Mouse (raster), or -1; the
// first and last point follow the figures and are never hit.
int PathControlPointAt(const TBSpline& Path, TPoint Mouse, TPoint Offset);
// Mouse lies closer than 8 pixels to the control polygon (which needs at
// least two points).
bool NearPath(const TBSpline& Path, TPoint Mouse, TPoint Offset);

enum class TEditorButton { ebLeft, ebRight, ebMiddle };

// What a press did to the path.
enum class TPathPress {
    ppIgnored,       // not the left button: nothing changes
    ppFigure,        // no point hit nor path near: the figure handling follows
    ppPointSelected, // an inner point was hit; its drag starts
    ppPointInserted  // a point was inserted on the path; its drag starts
};

// The selected control point of a flight-path editor (-1: none); a point
// stays selected after it was placed, for deleting and centring.
struct TPathSelection {
    int SelectedPoint = -1;
};

// A mouse press at Mouse (raster).
TPathPress PathMouseDown(TPathSelection& Sel, TBSpline& Path, TEditorButton Button, TPoint Mouse, TPoint Offset);
// A release with any button while a point is selected places it at Mouse
// (raster) clamped into the raster, and answers true (the editor reports the
// change); without a selected point it answers false.
bool PathMouseUp(const TPathSelection& Sel, TBSpline& Path, TPoint Mouse, std::int32_t RasterWidth,
                 std::int32_t RasterHeight, TPoint Offset);

bool CanDeleteSelectedPathPoint(const TPathSelection& Sel, const TBSpline& Path);
// Deletes the selected point when allowed (the selection keeps its number).
bool DeleteSelectedPathPoint(const TPathSelection& Sel, TBSpline& Path);
// Puts the selected inner point's drawn position on the middle of the raster
// in x (Horizontally) or y; false without an inner point selected.
bool CenterSelectedPathPoint(const TPathSelection& Sel, TBSpline& Path, bool Horizontally,
                             std::int32_t RasterWidth, std::int32_t RasterHeight, TPoint Offset);

// A loaded path: every inner point is moved so that point + offset lies in
// the raster.
void ClampInnerPathPoints(TBSpline& Path, std::int32_t RasterWidth, std::int32_t RasterHeight, TPoint Offset);
// The first and last point follow the start and end figure.
void AnchorPathEnds(TBSpline& Path, TPoint StartFigure, TPoint EndFigure);

} // namespace nocteva
