/*
 * Keeps a growable array of integer control points and evaluates a B-spline over them. Every
 * change to the points or the order clears FKnotsValid, and Evaluate rebuilds the knots and the
 * basis scratch before use when that flag is clear. Points persist as one binary block of X, Y
 * pairs inside a "CurvePoints" block; the order is a published property.
 */
#include "core/graphics/BSpline.h"

#include "core/persistence/PropertyBag.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nocteva {

using namespace published;

const TReflectiveClass& TBSpline::StaticClass()
{
    // Degree is published with SetDegree as its setter, so a stored order passes through the same
    // clamping as one set in code.
    static const TReflectiveClass cls = TReflectiveClass::Make<TBSpline, TReflectivePersistent>(
        "TBSpline", {Integer("Degree", &TBSpline::Degree, &TBSpline::SetDegree)});
    return cls;
}

void RegisterBSplineClasses() { RegisterReflectiveClass(TBSpline::StaticClass()); }

TBSpline::TBSpline() : FPoints(16) {}

void TBSpline::SetDegree(int Value)
{
    FDegree = std::clamp(Value, 1, MaxDegree);
    FKnotsValid = false;
}

void TBSpline::CheckIndex(int Index, int Limit) const
{
    if (Index < 0 || Index > Limit)
        throw EListError::IndexOutOfBounds(Index);
}

TPoint TBSpline::Points(int Index) const
{
    CheckIndex(Index, FCount - 1);
    return FPoints[static_cast<std::size_t>(Index)];
}

void TBSpline::SetPoint(int Index, TPoint P)
{
    CheckIndex(Index, FCount - 1);
    FPoints[static_cast<std::size_t>(Index)] = P;
    FKnotsValid = false;
}

void TBSpline::SetCapacity(int Value)
{
    FCapacity = std::max(Value, 1);
    FPoints.resize(static_cast<std::size_t>(FCapacity));
}

void TBSpline::Grow()
{
    if (FCount + 1 > FCapacity)
        SetCapacity(FCapacity * 2);
}

void TBSpline::Shrink()
{
    // Halves only when under half full, e.g. capacity 16 shrinks to 8 once the count drops to 7,
    // which then still fits.
    if (FCount < FCapacity / 2)
        SetCapacity(FCapacity / 2);
}

int TBSpline::Add(TPoint P)
{
    Grow();
    FPoints[static_cast<std::size_t>(FCount)] = P;
    FKnotsValid = false;
    return FCount++;
}

void TBSpline::Insert(int Index, TPoint P)
{
    CheckIndex(Index, FCount);
    Grow();
    // Moves the tail one slot right, working from the back so nothing is overwritten before it is
    // moved.
    std::copy_backward(FPoints.begin() + Index, FPoints.begin() + FCount, FPoints.begin() + FCount + 1);
    FPoints[static_cast<std::size_t>(Index)] = P;
    ++FCount;
    FKnotsValid = false;
}

void TBSpline::Delete(int Index)
{
    CheckIndex(Index, FCount - 1);
    std::copy(FPoints.begin() + Index + 1, FPoints.begin() + FCount, FPoints.begin() + Index);
    --FCount;
    Shrink();
    FKnotsValid = false;
}

int TBSpline::InsertNear(TPoint P)
{
    if (FCount == 0)
        return Add(P);
    std::int32_t distance;
    int index;
    // With one point there is no segment and the index stays 0, so P goes in at index 1, after the
    // only point.
    NearestSegment(P, distance, index);
    Insert(index + 1, P);
    return index + 1;
}

void TBSpline::Clear()
{
    FCount = 0;
    FKnotsValid = false;
}

void TBSpline::NearestSegment(TPoint P, std::int32_t& Distance, int& Index) const
{
    Distance = 0;
    Index = 0;
    for (int i = 0; i + 1 < FCount; ++i) {
        const std::int32_t d = DistanceToSegment(FPoints[i], FPoints[i + 1], P);
        // The first segment always sets the values; later ones replace them only when strictly
        // nearer, so ties keep the lowest index.
        if (i == 0 || d < Distance) {
            Distance = d;
            Index = i;
        }
    }
}

std::int32_t TBSpline::DistanceToPath(TPoint P) const
{
    std::int32_t distance;
    int index;
    NearestSegment(P, distance, index);
    return distance;
}

int TBSpline::NearestPoint(TPoint P) const { return NearestPointIndex(P, FPoints.data(), FCount); }

void TBSpline::BuildKnots()
{
    const int n = FCount, k = FDegree;
    // Clamped uniform: the first k knots are 0, the last k are n - k + 1, and those between count
    // up by one. For n = 5, k = 3 this gives 0 0 0 1 2 3 3 3.
    FKnots.assign(static_cast<std::size_t>(n + k), 0);
    for (int i = 0; i < n + k; ++i) {
        if (i < k)
            FKnots[i] = 0;
        else if (i <= n - 1)
            FKnots[i] = i - k + 1;
        else
            FKnots[i] = n - k + 1;
    }
    FBasis.assign(static_cast<std::size_t>(n + k), 0.0f);
    FKnotsValid = true;
}

TPoint TBSpline::Evaluate(float Position, float Total)
{
    if (!FKnotsValid)
        BuildKnots();
    if (FCount == 0)
        return TPoint{};
    if (FCount == 1)
        return FPoints[0];
    const TPoint last = FPoints[static_cast<std::size_t>(FCount - 1)];
    // Without a positive total there is no way along the path: its end.
    if (!(Total > 0.0f))
        return last;
    // Two points form a straight line whatever the order and are interpolated directly; the
    // general path would scale u by n - k + 1, which is 0 here for order 3.
    if (FCount == 2) {
        const TPoint a = FPoints[0], b = FPoints[1];
        return TPoint{Trunc(Position * static_cast<float>(b.X - a.X) / Total + static_cast<float>(a.X)),
                      Trunc(Position * static_cast<float>(b.Y - a.Y) / Total + static_cast<float>(a.Y))};
    }
    // At the very end u reaches the last knot, which no half-open interval [t[i], t[i + 1])
    // contains, so every basis value would be 0 and the sum would land at (0, 0).
    if (std::fabs(Position - Total) < 0.000001f)
        return last;

    const int n = FCount, k = FDegree;
    const float m = static_cast<float>(n - k + 1);
    // Maps Position into the knot range 0 .. n - k + 1; with 5 points and order 3, half the total
    // gives u = 1.5.
    const float u = Position * m / Total;
    const std::int32_t* t = FKnots.data();
    // Cox-de Boor, order by order in place: after order j, FBasis[i] holds
    // N(i, j, u) for i in 0 .. n + k - 1 - j. Each value is formed exactly as
    // the recursion forms it, so the sums come out the same.
    float* N = FBasis.data();
    for (int i = 0; i + 1 < n + k; ++i)
        N[i] = (t[i] <= u && u < t[i + 1]) ? 1.0f : 0.0f;
    for (int j = 2; j <= k; ++j) {
        for (int i = 0; i + j < n + k + 1 && i < n + k - j; ++i) {
            const std::int32_t a = t[i + j - 1] - t[i];
            const std::int32_t b = t[i + j] - t[i + 1];
            float v = 0.0f;
            if (a != 0)
                v += (u - static_cast<float>(t[i])) / static_cast<float>(a) * N[i];
            if (b != 0)
                v += (static_cast<float>(t[i + j]) - u) / static_cast<float>(b) * N[i + 1];
            // Overwriting N[i] is possible because ascending i reads only N[i] and N[i + 1], and
            // N[i + 1] still holds the previous order.
            N[i] = v;
        }
    }
    TPoint sum;
    for (int i = 0; i < n; ++i) {
        // Each term is truncated before it is added, so the result can differ by a few units from
        // truncating the exact sum.
        sum.X += Trunc(static_cast<float>(FPoints[i].X) * N[i]);
        sum.Y += Trunc(static_cast<float>(FPoints[i].Y) * N[i]);
    }
    return sum;
}

void TBSpline::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    const auto& s = static_cast<const TBSpline&>(source);
    Clear();
    for (int i = 0; i < s.FCount; ++i)
        Add(s.FPoints[i]);
}

namespace {
void PutInt32(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = u & 0xFF; p[1] = (u >> 8) & 0xFF; p[2] = (u >> 16) & 0xFF; p[3] = (u >> 24) & 0xFF;
}
std::int32_t GetInt32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24));
}
} // namespace

void TBSpline::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    bag.BeginBlockRead("CurvePoints");
    TBlockReadGuard guard(bag);
    FKnotsValid = false;
    std::int32_t count = 0;
    if (!bag.ReadIntegerValue("Count", count))
        count = 0;
    // A count outside 0 .. MaxStoredPoints is reported and read as an empty curve rather than
    // allocated for.
    if (count < 0 || count > MaxStoredPoints) {
        bag.ReportError(pbeStreamError, "TBSpline.ReadInnerProperties : invalid point count",
                        "TBSpline.ReadInnerProperties");
        count = 0;
    }
    SetCapacity(count);
    FCount = 0;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * 8);
    // If the binary value cannot be read, the count stays 0, leaving an empty curve of the stored
    // capacity.
    if (count > 0 && bag.ReadBinaryValue("Points", bytes.data(), static_cast<std::int64_t>(bytes.size()))) {
        for (int i = 0; i < count; ++i)
            FPoints[i] = TPoint{GetInt32(&bytes[i * 8]), GetInt32(&bytes[i * 8 + 4])};
        FCount = count;
    }
    guard.Close();
}

void TBSpline::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.BeginBlockWrite("CurvePoints");
    bag.WriteIntegerValue("Count", FCount);
    // Eight bytes per point, X then Y, least significant byte first: the layout GetInt32 reads
    // back.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(FCount) * 8);
    for (int i = 0; i < FCount; ++i) {
        PutInt32(&bytes[i * 8], FPoints[i].X);
        PutInt32(&bytes[i * 8 + 4], FPoints[i].Y);
    }
    bag.WriteBinaryValue("Points", bytes.data(), static_cast<std::int64_t>(bytes.size()));
    bag.EndBlockWrite();
}

} // namespace nocteva
