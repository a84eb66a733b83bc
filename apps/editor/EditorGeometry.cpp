/*
 * Geometry for the visual sequence editor: mapping client pixels to raster coordinates and back,
 * hit tests of figures and flight-path points, constrained dragging and editing a path's control
 * points. The functions keep no state of their own; callers pass the mapping, the drag record or
 * selection, and the path to change. Path points are stored relative to an offset, so mouse
 * positions are shifted by OFFSET before being compared with or stored in the path. The first and
 * last points belong to the start and end figures: only inner points are hit, deleted, centred or
 * clamped, while AnchorPathEnds sets the two ends.
 */
#include "apps/editor/EditorGeometry.h"

#include "core/graphics/BSpline.h"
#include "core/graphics/GraphicObjects.h"

#include <algorithm>
#include <cmath>

namespace nocteva {

namespace {

constexpr std::int32_t PointHitDistance = 7; // at most: a control point is hit
constexpr std::int32_t PathHitDistance = 8;  // less than: the mouse is near the path

// One axis of a constrained drag: a figure that fits stays inside
// [Low, High - Size], a larger one keeps covering the bounds.
std::int32_t ConstrainAxis(std::int32_t V, std::int32_t Size, std::int32_t Low, std::int32_t High)
{
    // Example: with Low 0, High 639 and Size 100, a position of -20 becomes 0 and 600 becomes 539.
    // With Size 800 the figure is larger than the bounds, so V is held between 639 - 800 = -161
    // and 0, leaving no gap at either edge.
    if (Size <= High - Low + 1) {
        if (V < Low)
            V = Low;
        if (V > High - Size)
            V = High - Size;
    } else {
        if (V < High - Size)
            V = High - Size;
        if (V > Low)
            V = Low;
    }
    return V;
}

} // namespace

// The two mappings pass the sizes in opposite order: client to raster gives the raster size first,
// and raster to client gives the client size first.
TPoint EditorClientToRaster(const TEditorMapping& M, TPoint P)
{
    return TPoint{ScaleCoordinate(P.X, M.RasterWidth, M.ClientWidth), ScaleCoordinate(P.Y, M.RasterHeight, M.ClientHeight)};
}

TPoint EditorRasterToClient(const TEditorMapping& M, TPoint P)
{
    return TPoint{ScaleCoordinate(P.X, M.ClientWidth, M.RasterWidth), ScaleCoordinate(P.Y, M.ClientHeight, M.RasterHeight)};
}

// Each corner is mapped on its own, so the rectangle keeps its orientation.
TRect EditorRasterToClientRect(const TEditorMapping& M, const TRect& R)
{
    const TPoint a = EditorRasterToClient(M, TPoint{R.Left, R.Top});
    const TPoint b = EditorRasterToClient(M, TPoint{R.Right, R.Bottom});
    return TRect{a.X, a.Y, b.X, b.Y};
}

int FigureIndexAt(std::span<const TRect> FigureBounds, TPoint P)
{
    // The search runs from the last bounds backward, so where figures overlap, the one latest in
    // the list is found. The result is -1 when no figure contains P.
    for (int i = static_cast<int>(FigureBounds.size()) - 1; i >= 0; --i)
        if (PointInsideRect(P, FigureBounds[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

TPoint DragFigureTo(TFigureDrag& Drag, TPoint Mouse, std::int32_t Width, std::int32_t Height,
                    const TRect& Bounds, bool Constrain, const TEditorMapping& M)
{
    // The position is the drag's start plus the mouse's travel since Origin, mapped to raster
    // units. Only the travel is scaled, not the mouse's absolute position.
    TPoint p = PointAdd(Drag.Start, EditorClientToRaster(M, PointSub(Mouse, Drag.Origin)));
    if (Constrain) {
        const TPoint wanted = p;
        p = ConstrainedFigurePosition(p, Width, Height, Bounds);
        // Resetting Origin and Start means that moving back inward moves the figure at once,
        // instead of first working off the overshoot.
        if (!(p == wanted)) {
            // Whatever the mouse went past the edge no longer counts.
            Drag.Origin = Mouse;
            Drag.Start = p;
        }
    }
    return p;
}

TPoint ConstrainedFigurePosition(TPoint P, std::int32_t Width, std::int32_t Height, const TRect& Bounds)
{
    return TPoint{ConstrainAxis(P.X, Width, Bounds.Left, Bounds.Right), ConstrainAxis(P.Y, Height, Bounds.Top, Bounds.Bottom)};
}

// Example: a 640 by 480 raster gives 480 / 32 = 15 divisions, and any side shorter than 128 gives
// the minimum of 3.
int DragGridDivisions(std::int32_t Width, std::int32_t Height) { return std::max(3, std::min(Width, Height) / 32); }

TLabelBox EditorLabelBox(TPoint Corner, std::int32_t TextWidth, std::int32_t TextHeight)
{
    // The label sits 14 units to the right of and below the corner, and the box adds a 2-unit
    // margin around the text.
    const TPoint o{Corner.X + 14, Corner.Y + 14};
    return TLabelBox{o, TRect{o.X - 2, o.Y - 2, o.X + TextWidth + 2, o.Y + TextHeight + 2}};
}

bool IsInnerPathPoint(const TBSpline& Path, int Index) { return Index > 0 && Index < Path.Count() - 1; }

TPoint LogoPathOffset(std::int32_t FirstFigureWidth, std::int32_t FirstFigureHeight)
{
    return TPoint{FirstFigureWidth / 2, FirstFigureHeight / 2};
}

// A path with fewer than three points has no inner point. The nearest point must be inner and
// within reach, so an end point nearest the mouse blocks an inner one behind it. The distance is
// truncated before the comparison, so 7.9 counts as 7 and is a hit.
int PathControlPointAt(const TBSpline& Path, TPoint Mouse, TPoint Offset)
{
    if (Path.Count() < 3)
        return -1;
    const TPoint p = PointSub(Mouse, Offset);
    const int i = Path.NearestPoint(p);
    if (!IsInnerPathPoint(Path, i))
        return -1;
    const auto distance = static_cast<std::int32_t>(std::sqrt(static_cast<double>(PointDistanceSquared(p, Path.Points(i)))));
    return distance <= PointHitDistance ? i : -1;
}

bool NearPath(const TBSpline& Path, TPoint Mouse, TPoint Offset)
{
    // A single point has no polygon; its distance would read as 0.
    return Path.Count() >= 2 && Path.DistanceToPath(PointSub(Mouse, Offset)) < PathHitDistance;
}

TPathPress PathMouseDown(TPathSelection& Sel, TBSpline& Path, TEditorButton Button, TPoint Mouse, TPoint Offset)
{
    if (Button != TEditorButton::ebLeft)
        return TPathPress::ppIgnored;
    Sel.SelectedPoint = PathControlPointAt(Path, Mouse, Offset);
    if (Sel.SelectedPoint >= 0)
        return TPathPress::ppPointSelected;
    // The press is on no point and not near the path, so it belongs to the figure itself.
    if (!NearPath(Path, Mouse, Offset))
        return TPathPress::ppFigure;
    // A press near the path but on no inner point inserts a new point there and selects it.
    Sel.SelectedPoint = Path.InsertNear(PointSub(Mouse, Offset));
    return TPathPress::ppPointInserted;
}

bool PathMouseUp(const TPathSelection& Sel, TBSpline& Path, TPoint Mouse, std::int32_t RasterWidth,
                 std::int32_t RasterHeight, TPoint Offset)
{
    // An index out of range, including -1 for no selection, changes nothing.
    if (Sel.SelectedPoint < 0 || Sel.SelectedPoint >= Path.Count())
        return false;
    // The mouse is clamped to the raster before the offset is removed, so the point shows inside
    // the raster.
    const TPoint p = ClampPoint(Mouse, TRect{0, 0, RasterWidth - 1, RasterHeight - 1});
    Path.SetPoint(Sel.SelectedPoint, PointSub(p, Offset));
    return true;
}

bool CanDeleteSelectedPathPoint(const TPathSelection& Sel, const TBSpline& Path)
{
    return IsInnerPathPoint(Path, Sel.SelectedPoint) && Path.Count() > 2;
}

bool DeleteSelectedPathPoint(const TPathSelection& Sel, TBSpline& Path)
{
    if (!CanDeleteSelectedPathPoint(Sel, Path))
        return false;
    Path.Delete(Sel.SelectedPoint);
    return true;
}

bool CenterSelectedPathPoint(const TPathSelection& Sel, TBSpline& Path, bool Horizontally,
                             std::int32_t RasterWidth, std::int32_t RasterHeight, TPoint Offset)
{
    // End points are not centred here, because they belong to the figures.
    if (!IsInnerPathPoint(Path, Sel.SelectedPoint))
        return false;
    TPoint p = Path.Points(Sel.SelectedPoint);
    // Only one coordinate changes, and the offset is subtracted so the point shows at the raster's
    // middle. Example: a width of 640 with offset X 50 stores X 270.
    if (Horizontally)
        p.X = RasterWidth / 2 - Offset.X;
    else
        p.Y = RasterHeight / 2 - Offset.Y;
    Path.SetPoint(Sel.SelectedPoint, p);
    return true;
}

void ClampInnerPathPoints(TBSpline& Path, std::int32_t RasterWidth, std::int32_t RasterHeight, TPoint Offset)
{
    const TRect r{0, 0, RasterWidth - 1, RasterHeight - 1};
    // Each inner point is shifted by the offset into raster space, clamped to the raster, then
    // shifted back. The two ends are left to AnchorPathEnds.
    for (int i = 1; i < Path.Count() - 1; ++i)
        Path.SetPoint(i, PointSub(ClampPoint(PointAdd(Path.Points(i), Offset), r), Offset));
}

void AnchorPathEnds(TBSpline& Path, TPoint StartFigure, TPoint EndFigure)
{
    // With fewer than two points there are no separate start and end to set.
    if (Path.Count() < 2)
        return;
    Path.SetPoint(0, StartFigure);
    Path.SetPoint(Path.Count() - 1, EndFigure);
}

} // namespace nocteva
