// The arithmetic of the visual editors: mouse distances at a zoom, dragging
// within bounds and re-anchoring at the edges, centring, the grid and label
// boxes, and the rules for selecting, inserting, placing and deleting points
// of a flight path.

#include "apps/editor/EditorGeometry.h"
#include "core/graphics/BSpline.h"

#include <gtest/gtest.h>

#include <vector>

using namespace nocteva;

namespace {

constexpr std::int32_t W = 800, H = 600;
constexpr TRect kRasterBounds{0, 0, W, H}; // what a base editor drags within

TEditorMapping Zoomed(double Zoom)
{
    return TEditorMapping{W, H, static_cast<std::int32_t>(W * Zoom), static_cast<std::int32_t>(H * Zoom)};
}

void Fill(TBSpline& S, std::initializer_list<TPoint> Points)
{
    for (TPoint p : Points)
        S.Add(p);
}

std::vector<TPoint> PointsOf(const TBSpline& S)
{
    std::vector<TPoint> v;
    for (int i = 0; i < S.Count(); ++i)
        v.push_back(S.Points(i));
    return v;
}

TEST(EditorGeometry, MouseDistancesScaleWithTheZoom)
{
    const struct {
        double Zoom;
        TPoint Mouse, Expected; // a drag from client (100, 100) of a figure at (0, 0)
    } cases[] = {
        {2.0, {110, 110}, {5, 5}},    // 10 pixels at zoom 2 move by 5
        {2.0, {200, 100}, {50, 0}},   // 100 by 50
        {2.0, {103, 97}, {1, -1}},    // odd distances truncate towards zero, both ways
        {0.5, {110, 90}, {20, -20}},  // zoomed out: twice the distance
        {1.0, {137, 58}, {37, -42}},
    };
    for (const auto& c : cases) {
        TFigureDrag drag{{100, 100}, {0, 0}};
        EXPECT_EQ(DragFigureTo(drag, c.Mouse, 10, 10, kRasterBounds, false, Zoomed(c.Zoom)), c.Expected)
            << "zoom " << c.Zoom << " mouse " << c.Mouse.X << "," << c.Mouse.Y;
    }
    // Absolute positions both ways, and a control without area yet.
    EXPECT_EQ(EditorClientToRaster(Zoomed(2.0), TPoint{1599, 1199}), (TPoint{799, 599}));
    EXPECT_EQ(EditorRasterToClient(Zoomed(2.0), TPoint{799, 599}), (TPoint{1598, 1198}));
    EXPECT_EQ(EditorRasterToClientRect(Zoomed(0.5), TRect{10, 20, 101, 51}), (TRect{5, 10, 50, 25}));
    EXPECT_EQ(EditorClientToRaster(TEditorMapping{W, H, 0, 0}, TPoint{10, 10}), (TPoint{0, 0}));
}

TEST(EditorGeometry, DraggingKeepsSmallFiguresInsideAndLargeOnesCovering)
{
    const struct {
        const char* Name;
        std::int32_t Width, Height;
        TPoint Start, Move; // client delta at zoom 1
        bool Constrain;
        TPoint Expected;
    } cases[] = {
        {"small, inside", 100, 50, {10, 10}, {30, 40}, true, {40, 50}},
        {"small, past top-left", 100, 50, {10, 10}, {-500, -500}, true, {0, 0}},
        {"small, past bottom-right", 100, 50, {10, 10}, {5000, 5000}, true, {700, 550}},
        {"exactly the raster", W, H, {0, 0}, {50, -50}, true, {0, 0}},
        {"large, to the right", 1000, 700, {-100, -50}, {500, 500}, true, {0, 0}},
        {"large, to the left", 1000, 700, {-100, -50}, {-500, -500}, true, {-200, -100}},
        {"large, within its play", 1000, 700, {-100, -50}, {-50, 20}, true, {-150, -30}},
        {"unconstrained", 100, 50, {10, 10}, {-500, 5000}, false, {-490, 5010}},
    };
    for (const auto& c : cases) {
        TFigureDrag drag{{0, 0}, c.Start};
        EXPECT_EQ(DragFigureTo(drag, c.Move, c.Width, c.Height, kRasterBounds, c.Constrain, Zoomed(1.0)), c.Expected)
            << c.Name;
    }
}

TEST(EditorGeometry, AFigureDraggedPastAnEdgeFollowsAtOnceWhenTheMouseComesBack)
{
    for (double zoom : {1.0, 2.0}) {
        TFigureDrag drag{{0, 0}, {650, 100}};
        const TEditorMapping m = Zoomed(zoom);
        EXPECT_EQ(DragFigureTo(drag, TPoint{400, 0}, 100, 50, kRasterBounds, true, m).X, 700) << zoom;
        EXPECT_EQ(DragFigureTo(drag, TPoint{600, 0}, 100, 50, kRasterBounds, true, m).X, 700) << zoom;
        // Back by 20 client pixels: left at once, by the zoomed distance.
        const TPoint p = DragFigureTo(drag, TPoint{580, 0}, 100, 50, kRasterBounds, true, m);
        EXPECT_EQ(p, (TPoint{700 - static_cast<std::int32_t>(20 / zoom), 100})) << zoom;
    }
    // A move inside the bounds leaves the anchor alone.
    TFigureDrag drag{{5, 5}, {10, 10}};
    DragFigureTo(drag, TPoint{50, 50}, 100, 50, kRasterBounds, true, Zoomed(1.0));
    EXPECT_EQ(drag.Origin, (TPoint{5, 5}));
    EXPECT_EQ(drag.Start, (TPoint{10, 10}));
}

TEST(EditorGeometry, CentringGridAndLabels)
{
    EXPECT_EQ(CenteredCoordinate(800, 100), 350);
    EXPECT_EQ(CenteredCoordinate(801, 100), 350);
    EXPECT_EQ(CenteredCoordinate(800, 1000), -100); // larger: overhangs both sides alike
    EXPECT_EQ(CenteredCoordinate(800, 1001), -100); // truncating towards zero

    const struct {
        std::int32_t Width, Height;
        int Divisions;
    } grids[] = {{50, 50, 3}, {200, 95, 3}, {320, 200, 6}, {1000, 640, 20}};
    for (const auto& g : grids)
        EXPECT_EQ(DragGridDivisions(g.Width, g.Height), g.Divisions) << g.Width << "x" << g.Height;
    // The last line lies on the far edge.
    EXPECT_EQ(DragGridLine(10, 100, 3, 0), 10);
    EXPECT_EQ(DragGridLine(10, 100, 3, 1), 43);
    EXPECT_EQ(DragGridLine(10, 100, 3, 3), 110);

    const TLabelBox label = EditorLabelBox(TPoint{100, 50}, 40, 13);
    EXPECT_EQ(label.TextOrigin, (TPoint{114, 64}));
    EXPECT_EQ(label.Box, (TRect{112, 62, 156, 79}));
}

TEST(EditorGeometry, TheTopmostFigureStrictlyContainingThePointIsHit)
{
    const std::vector<TRect> figures{{0, 0, 100, 100}, {50, 50, 150, 150}};
    EXPECT_EQ(FigureIndexAt(figures, TPoint{60, 60}), 1);   // the later one lies on top
    EXPECT_EQ(FigureIndexAt(figures, TPoint{20, 20}), 0);
    EXPECT_EQ(FigureIndexAt(figures, TPoint{50, 60}), 0);   // on figure 1's border
    EXPECT_EQ(FigureIndexAt(figures, TPoint{0, 20}), -1);   // on figure 0's border
    EXPECT_EQ(FigureIndexAt(figures, TPoint{300, 300}), -1);
    EXPECT_EQ(FigureIndexAt({}, TPoint{1, 1}), -1);
}

// A logo 40 x 21: the path runs through the image centres (halves truncated).
const TPoint kOffset = LogoPathOffset(40, 21);

TEST(EditorGeometry, PressingSelectsInnerPointsOrInsertsOnThePath)
{
    ASSERT_EQ(kOffset, (TPoint{20, 10}));
    // Start (0, 0), one control point (200, 0), end (200, 200), drawn + offset.
    const struct {
        const char* Name;
        TPoint Mouse; // raster, drawn space
        TPathPress Result;
        int Selected;
        int Count;
    } cases[] = {
        {"on the inner point", {220, 10}, TPathPress::ppPointSelected, 1, 3},
        {"7 pixels off it", {220, 17}, TPathPress::ppPointSelected, 1, 3},
        {"off it diagonally, 7.07", {225, 15}, TPathPress::ppPointSelected, 1, 3},
        {"8 pixels off it, on the path", {212, 10}, TPathPress::ppPointInserted, 1, 4},
        {"on the second segment", {221, 110}, TPathPress::ppPointInserted, 2, 4},
        {"7 pixels beside the path", {120, 17}, TPathPress::ppPointInserted, 1, 4},
        {"8 pixels beside the path", {120, 18}, TPathPress::ppFigure, -1, 3},
        {"on the start point", {20, 10}, TPathPress::ppPointInserted, 1, 4},
        {"far away", {600, 500}, TPathPress::ppFigure, -1, 3},
    };
    for (const auto& c : cases) {
        TBSpline path;
        Fill(path, {{0, 0}, {200, 0}, {200, 200}});
        TPathSelection sel{2};
        EXPECT_EQ(PathMouseDown(sel, path, TEditorButton::ebLeft, c.Mouse, kOffset), c.Result) << c.Name;
        EXPECT_EQ(sel.SelectedPoint, c.Selected) << c.Name;
        ASSERT_EQ(path.Count(), c.Count) << c.Name;
        if (c.Result == TPathPress::ppPointInserted) {
            EXPECT_EQ(path.Points(c.Selected), PointSub(c.Mouse, kOffset)) << c.Name;
        }
    }
}

TEST(EditorGeometry, PathsWithoutInnerPointsOrWithoutSegments)
{
    // The end points follow the figures: never selected, even exactly hit.
    TBSpline two;
    Fill(two, {{0, 0}, {300, 0}});
    EXPECT_EQ(PathControlPointAt(two, TPoint{300, 0}, TPoint{}), -1);
    TPathSelection sel;
    EXPECT_EQ(PathMouseDown(sel, two, TEditorButton::ebLeft, TPoint{150, 3}, TPoint{}), TPathPress::ppPointInserted);
    EXPECT_EQ(PointsOf(two), (std::vector<TPoint>{{0, 0}, {150, 3}, {300, 0}}));

    // No polygon to be near: the press goes to the figures, nothing is added.
    for (int count : {0, 1}) {
        TBSpline path;
        if (count == 1)
            path.Add(TPoint{50, 50});
        TPathSelection none;
        EXPECT_EQ(PathMouseDown(none, path, TEditorButton::ebLeft, TPoint{50, 50}, TPoint{}), TPathPress::ppFigure);
        EXPECT_EQ(none.SelectedPoint, -1);
        EXPECT_EQ(path.Count(), count);
        EXPECT_FALSE(NearPath(path, TPoint{50, 50}, TPoint{}));
    }
}

TEST(EditorGeometry, ReleasingAnyButtonPlacesTheSelectedPointInsideTheRaster)
{
    TBSpline path;
    Fill(path, {{0, 0}, {200, 0}, {200, 200}});
    TPathSelection sel;
    ASSERT_EQ(PathMouseDown(sel, path, TEditorButton::ebLeft, TPoint{220, 10}, kOffset), TPathPress::ppPointSelected);
    ASSERT_TRUE(PathMouseUp(sel, path, TPoint{220, 10}, W, H, kOffset));

    // A right click elsewhere: the press is ignored, the release places the point.
    EXPECT_EQ(PathMouseDown(sel, path, TEditorButton::ebRight, TPoint{500, 400}, kOffset), TPathPress::ppIgnored);
    EXPECT_EQ(sel.SelectedPoint, 1);
    EXPECT_TRUE(PathMouseUp(sel, path, TPoint{500, 400}, W, H, kOffset));
    EXPECT_EQ(path.Points(1), (TPoint{480, 390}));

    const struct {
        TPoint Mouse, Expected;
    } outside[] = {
        {{-50, 5000}, {0 - 20, H - 1 - 10}},
        {{9000, -3}, {W - 1 - 20, 0 - 10}},
    };
    for (const auto& c : outside) {
        EXPECT_TRUE(PathMouseUp(sel, path, c.Mouse, W, H, kOffset));
        EXPECT_EQ(path.Points(1), c.Expected);
    }
    EXPECT_EQ(sel.SelectedPoint, 1); // stays selected for deleting and centring

    // Without a selected point a release is the figures' business.
    TPathSelection none;
    EXPECT_FALSE(PathMouseUp(none, path, TPoint{1, 1}, W, H, kOffset));
}

TEST(EditorGeometry, DeletingAndCentringTheSelectedPoint)
{
    const struct {
        std::initializer_list<TPoint> Points;
        int Selected;
        bool CanDelete;
    } cases[] = {
        {{{0, 0}, {300, 0}}, 1, false},                  // end point of a two-point path
        {{{0, 0}, {300, 0}}, -1, false},
        {{{0, 0}, {100, 50}, {300, 0}}, 1, true},        // the only inner point
        {{{0, 0}, {100, 50}, {300, 0}}, 0, false},
        {{{0, 0}, {100, 50}, {300, 0}}, 2, false},
        {{{0, 0}, {100, 50}, {300, 0}}, 7, false},
    };
    for (const auto& c : cases) {
        TBSpline path;
        Fill(path, c.Points);
        const TPathSelection sel{c.Selected};
        const int before = path.Count();
        EXPECT_EQ(CanDeleteSelectedPathPoint(sel, path), c.CanDelete) << c.Selected;
        EXPECT_EQ(DeleteSelectedPathPoint(sel, path), c.CanDelete) << c.Selected;
        EXPECT_EQ(path.Count(), before - (c.CanDelete ? 1 : 0));
    }

    // Centring puts the logo's centre on the middle of the canvas.
    TBSpline path;
    Fill(path, {{0, 0}, {100, 50}, {300, 0}});
    const TPathSelection sel{1};
    EXPECT_TRUE(CenterSelectedPathPoint(sel, path, true, W, H, kOffset));
    EXPECT_EQ(PointAdd(path.Points(1), kOffset), (TPoint{W / 2, 60}));
    EXPECT_TRUE(CenterSelectedPathPoint(sel, path, false, W, H, kOffset));
    EXPECT_EQ(PointAdd(path.Points(1), kOffset), (TPoint{W / 2, H / 2}));
    EXPECT_FALSE(CenterSelectedPathPoint(TPathSelection{0}, path, true, W, H, kOffset));
    EXPECT_EQ(path.Points(0), (TPoint{0, 0}));
}

TEST(EditorGeometry, LoadedPathsKeepInnerPointsOnTheCanvasAndEndsOnTheFigures)
{
    TBSpline path;
    Fill(path, {{-900, -900}, {-500, 900}, {100, 100}, {5000, 5000}});
    ClampInnerPathPoints(path, W, H, kOffset);
    EXPECT_EQ(PointsOf(path), (std::vector<TPoint>{{-900, -900}, {-20, H - 1 - 10}, {100, 100}, {5000, 5000}}));
    AnchorPathEnds(path, TPoint{-30, 40}, TPoint{700, 500});
    EXPECT_EQ(PointsOf(path), (std::vector<TPoint>{{-30, 40}, {-20, H - 1 - 10}, {100, 100}, {700, 500}}));
}

} // namespace
