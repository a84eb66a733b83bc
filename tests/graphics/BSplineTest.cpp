/*
 * Checks the spline class against hand-worked values: evaluation at a fraction given as a
 * numerator over a total, truncation of each weighted term, the clamped uniform knot vector and
 * when it goes stale, nearest-segment search and insertion, capacity growth and shrinking, refusal
 * of bad indices and degrees, and the stream round trip and cloning. Each test builds its spline
 * through Path and reads results only through public members, so every expectation pins a
 * behaviour callers rely on.
 */
#include "core/graphics/BSpline.h"
#include "core/graphics/GraphicObjects.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace nocteva {
namespace {

// Sets the degree before adding the points in order; the default degree is 3.
std::unique_ptr<TBSpline> Path(std::initializer_list<TPoint> points, int degree = 3)
{
    auto s = std::make_unique<TBSpline>();
    s->SetDegree(degree);
    for (TPoint p : points)
        s->Add(p);
    return s;
}

TEST(BSplineTest, WorkedPoints)
{
    auto line = Path({{0, 0}, {64, 64}});
    // Evaluate takes the parameter as a fraction, here 500 of 1000, so halfway along a two-point
    // line lands on its midpoint.
    EXPECT_EQ(line->Evaluate(500, 1000), (TPoint{32, 32}));
    EXPECT_EQ(line->Evaluate(1000, 1000), (TPoint{64, 64}));

    auto curve = Path({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(curve->Evaluate(500, 1000), (TPoint{75, 25})); // weights 1/4, 1/2, 1/4, terms truncated
    EXPECT_EQ(curve->Evaluate(0, 1000), (TPoint{0, 0}));
    EXPECT_EQ(curve->Evaluate(1000, 1000), (TPoint{100, 100}));

    // An empty spline evaluates to the origin and a one-point spline to that point, whatever the
    // fraction.
    EXPECT_EQ(Path({})->Evaluate(3, 10), (TPoint{0, 0}));
    EXPECT_EQ(Path({{7, -3}})->Evaluate(3, 10), (TPoint{7, -3}));
}

TEST(BSplineTest, EachTermIsTruncatedBeforeTheSum)
{
    // Three points of 3 at a quarter: weights 9/16, 6/16, 1/16 give
    // 1.6875 + 1.125 + 0.1875 = 3 in sum, but 1 + 1 + 0 term by term.
    auto s = Path({{3, -3}, {3, -3}, {3, -3}});
    EXPECT_EQ(s->Evaluate(250, 1000), (TPoint{2, -2}));
}

TEST(BSplineTest, DegreeTwoRunsAlongThePolygon)
{
    auto s = Path({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(s->Evaluate(500, 1000), (TPoint{75, 25}));
    s->SetDegree(2);
    // Changing the degree marks the knots stale; the Knots check below shows they are rebuilt by
    // the following evaluations.
    EXPECT_FALSE(s->KnotsValid());
    // m = 2: u = 0.5 halfway along the first segment, u = 1.5 along the second.
    EXPECT_EQ(s->Evaluate(250, 1000), (TPoint{50, 0}));
    EXPECT_EQ(s->Evaluate(500, 1000), (TPoint{100, 0}));
    EXPECT_EQ(s->Evaluate(750, 1000), (TPoint{100, 50}));
    EXPECT_EQ(s->Knots(), (std::vector<std::int32_t>{0, 0, 1, 2, 2}));
}

TEST(BSplineTest, KnotVectorIsClampedUniform)
{
    auto s = Path({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    s->Evaluate(1, 2);
    // Six points at degree 3 give nine knots, points plus degree: each end value repeated three
    // times, the inner ones stepping by one.
    EXPECT_EQ(s->Knots(), (std::vector<std::int32_t>{0, 0, 0, 1, 2, 3, 4, 4, 4}));
    EXPECT_TRUE(s->KnotsValid());
    // Even moving a single point marks the knots stale.
    s->SetPoint(2, {9, 9});
    EXPECT_FALSE(s->KnotsValid());
}

TEST(BSplineTest, NearestSegmentAndInsertNear)
{
    auto s = Path({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    std::int32_t distance;
    int index;
    // The point lies 4 above segment 2, which runs from (100, 100) to (200, 100); the index names
    // the segment's first point.
    s->NearestSegment({150, 104}, distance, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(distance, 4);
    EXPECT_EQ(s->DistanceToPath({50, -7}), 7);
    // Returns the index of the nearest control point, here (200, 100).
    EXPECT_EQ(s->NearestPoint({190, 90}), 3);

    // The new point goes after the nearest segment's first point, so it takes index 3 and the old
    // end moves to 4.
    EXPECT_EQ(s->InsertNear({150, 104}), 3);
    EXPECT_EQ(s->Count(), 5);
    EXPECT_EQ(s->Points(3), (TPoint{150, 104}));
    EXPECT_EQ(s->Points(4), (TPoint{200, 100}));

    TBSpline empty;
    EXPECT_EQ(empty.InsertNear({5, 5}), 0);
    EXPECT_EQ(empty.InsertNear({9, 9}), 1); // one point: segment 0 by definition
    TBSpline single;
    single.Add({40, 40});
    single.NearestSegment({1, 1}, distance, index); // fewer than two points: 0 and 0
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(index, 0);
}

TEST(BSplineTest, CapacityDoublesAndHalves)
{
    auto s = std::make_unique<TBSpline>();
    // A fresh spline has room for 16 points.
    EXPECT_EQ(s->Capacity(), 16);
    EXPECT_EQ(s->Degree(), 3);
    for (int i = 0; i < 17; ++i)
        s->Add({i, i});
    // The seventeenth point doubles the capacity to 32.
    EXPECT_EQ(s->Capacity(), 32);
    s->Insert(0, {-1, -1});
    EXPECT_EQ(s->Points(0), (TPoint{-1, -1}));
    EXPECT_EQ(s->Points(17), (TPoint{16, 16}));
    while (s->Count() > 15)
        s->Delete(0);
    EXPECT_EQ(s->Capacity(), 16); // 15 < 32 div 2
    EXPECT_EQ(s->Points(0), (TPoint{2, 2}));
    while (s->Count() > 0)
        s->Delete(s->Count() - 1);
    // Halving goes on as the count falls, down to 1 at zero points, and Clear keeps that capacity.
    EXPECT_EQ(s->Capacity(), 1);
    s->Add({1, 1});
    s->Clear();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->Capacity(), 1);
}

TEST(BSplineTest, BadIndicesAndDegreesAreRefused)
{
    auto s = Path({{0, 0}, {1, 1}});
    // Deleting at Count or inserting beyond it throws EListError.
    EXPECT_THROW(s->Delete(2), EListError);
    EXPECT_THROW(s->Insert(3, {0, 0}), EListError);
    EXPECT_THROW(s->Points(-1), EListError);
    s->Insert(2, {2, 2}); // at the end is allowed
    EXPECT_EQ(s->Count(), 3);
    s->SetDegree(0);
    // The degree is clamped to at least 1 and at most MaxDegree.
    EXPECT_EQ(s->Degree(), 1);
    s->SetDegree(1 << 30);
    EXPECT_EQ(s->Degree(), TBSpline::MaxDegree);
    s->SetDegree(3);
    // No total: the end of the path rather than a division by zero.
    EXPECT_EQ(s->Evaluate(0, 0), (TPoint{2, 2}));
    EXPECT_EQ(Path({{0, 0}, {4, 4}})->Evaluate(0, 0), (TPoint{4, 4}));
}

TEST(BSplineTest, PointsTravelAsCurvePointsAndCopy)
{
    // Registers the reflection and graphics classes before the stream round trip.
    RegisterReflectionObjectsClasses();
    RegisterGraphicsClasses();
    auto s = Path({{1, -2}, {300, 400}, {-70000, 5}}, 2);
    TMemoryStream stream;
    s->SaveToStream(stream);
    // Points are stored x, y as little-endian 32-bit integers.
    const std::uint8_t expected[] = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0};
    const auto& bytes = stream.Bytes();
    // The bytes are searched for anywhere in the stream, so whatever surrounds the points is not
    // pinned.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(expected), std::end(expected)), bytes.end());

    stream.SetPosition(0);
    TBSpline back;
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.Count(), 3);
    // The loaded spline's capacity equals its count rather than the default 16, and its knots stay
    // stale until evaluated, yet evaluation matches the original.
    EXPECT_EQ(back.Capacity(), 3);
    EXPECT_EQ(back.Degree(), 2);
    EXPECT_EQ(back.Points(2), (TPoint{-70000, 5}));
    EXPECT_FALSE(back.KnotsValid());
    EXPECT_EQ(back.Evaluate(1, 4), s->Evaluate(1, 4));

    // The clone keeps the points and the degree.
    auto copy = s->CloneAs<TBSpline>();
    EXPECT_EQ(copy->Count(), 3);
    EXPECT_EQ(copy->Degree(), 2);
    EXPECT_EQ(copy->Points(1), (TPoint{300, 400}));
}

} // namespace
} // namespace nocteva
