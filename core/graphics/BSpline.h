#pragma once
// The flight path of logos and flying texts: integer control points and a
// B-spline of order Degree through them on a clamped uniform knot vector,
// evaluated once per frame. Degree 2 runs along the control polygon.

#include "core/graphics/DIBRaster.h"
#include "core/persistence/ReflectionObjects.h"

#include <cstdint>
#include <vector>

namespace nocteva {

class TBSpline : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TBSpline)
public:
    TBSpline();

    // Orders outside 1..MaxDegree are brought into it: an order below 1 has
    // no basis, and a huge one read from damaged data would only exhaust
    // memory.
    static constexpr int MaxDegree = 64;
    // More points than this in stored data count as damaged.
    static constexpr std::int32_t MaxStoredPoints = 1 << 20;

    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    int Degree() const { return FDegree; }
    void SetDegree(int Value);
    TPoint Points(int Index) const;
    void SetPoint(int Index, TPoint P);

    // Index arguments are checked: a bad index raises EListError.
    int Add(TPoint P);
    void Insert(int Index, TPoint P);
    void Delete(int Index);
    // Inserts P after the first point of the nearest polygon segment and
    // gives its index; on an empty curve adds it (index 0).
    int InsertNear(TPoint P);
    void Clear();

    void NearestSegment(TPoint P, std::int32_t& Distance, int& Index) const;
    std::int32_t DistanceToPath(TPoint P) const;
    int NearestPoint(TPoint P) const;

    // The point at Position of Total (0 <= Position <= Total). A Total that is
    // not positive counts as the end of the path.
    TPoint Evaluate(float Position, float Total);

    virtual void BuildKnots();
    const std::vector<std::int32_t>& Knots() const { return FKnots; }
    bool KnotsValid() const { return FKnotsValid; }

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    void SetCapacity(int Value);
    void Grow();
    void Shrink();
    void CheckIndex(int Index, int Limit) const;

    std::vector<TPoint> FPoints; // Capacity entries, the first Count valid
    std::vector<std::int32_t> FKnots;
    std::vector<float> FBasis; // scratch of the evaluation, sized with the knots
    int FCapacity = 16;
    int FCount = 0;
    int FDegree = 3;
    bool FKnotsValid = false;
};

void RegisterBSplineClasses();

} // namespace nocteva
