#pragma once
// The path a logo or a flying text follows: a B-spline whose first and last
// control points are the start and end the author sets, and whether the
// flight follows the curve or the straight line between them. Both kinds of
// sequence hold one and publish it with the same properties.

#include "core/graphics/BSpline.h"
#include "core/persistence/ReflectionObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace nocteva {

class TFlightPath {
public:
    // Two points, (0, 0) and (64, 64).
    TFlightPath();
    TFlightPath(const TFlightPath&) = delete;
    TFlightPath& operator=(const TFlightPath&) = delete;

    bool UseCurve = true;

    TBSpline& Spline() const { return *FSpline; }
    // Copies the given path's points (none: nothing changes).
    void SetSpline(const TBSpline* path);

    // The first and the last control point. A path without points (damaged
    // or foreign data) reads as (0, 0) and gets its point when one is set.
    std::int32_t StartX() const;
    void SetStartX(std::int32_t v);
    std::int32_t StartY() const;
    void SetStartY(std::int32_t v);
    std::int32_t EndX() const;
    void SetEndX(std::int32_t v);
    std::int32_t EndY() const;
    void SetEndY(std::int32_t v);

private:
    std::unique_ptr<TBSpline> FSpline;
};

// The published properties of a flight path held as C::Path, in their
// declared order: StartX, StartY, EndX, EndY, UseCurve, FlightPath.
template <class C>
std::vector<TPropertyInfo> FlightPathProperties()
{
    using published::detail::As;
    using TGetter = std::int32_t (TFlightPath::*)() const;
    using TSetter = void (TFlightPath::*)(std::int32_t);
    const auto coordinate = [](std::string name, TGetter getter, TSetter setter) {
        TPropertyInfo p{std::move(name), TPropertyKind::tkInteger, {}, {}, {}, {}, {}, {}};
        p.Get = [getter](const TReflectivePersistent& o) {
            return TVariant(static_cast<std::int64_t>((As<C>(o).Path.*getter)()));
        };
        p.Set = [setter](TReflectivePersistent& o, const TVariant& v) {
            (As<C>(o).Path.*setter)(published::detail::CheckedInt32(v));
        };
        return p;
    };
    TPropertyInfo useCurve{"UseCurve", TPropertyKind::tkEnumeration, {"False", "True"}, {}, {}, {}, {}, {}};
    useCurve.Get = [](const TReflectivePersistent& o) {
        return TVariant(static_cast<std::int64_t>(As<C>(o).Path.UseCurve ? 1 : 0));
    };
    useCurve.Set = [](TReflectivePersistent& o, const TVariant& v) { As<C>(o).Path.UseCurve = v.AsInt64() != 0; };
    TPropertyInfo spline{"FlightPath", TPropertyKind::tkClass, {}, {}, {}, {}, {}, {}};
    spline.GetObject = [](const TReflectivePersistent& o) -> TReflectivePersistent* {
        return &As<C>(o).Path.Spline();
    };
    spline.SetObject = [](TReflectivePersistent& o, const TReflectivePersistent* v) {
        if (v == nullptr || v->InheritsFrom(TBSpline::StaticClass()))
            As<C>(o).Path.SetSpline(static_cast<const TBSpline*>(v));
    };
    return {coordinate("StartX", &TFlightPath::StartX, &TFlightPath::SetStartX),
            coordinate("StartY", &TFlightPath::StartY, &TFlightPath::SetStartY),
            coordinate("EndX", &TFlightPath::EndX, &TFlightPath::SetEndX),
            coordinate("EndY", &TFlightPath::EndY, &TFlightPath::SetEndY),
            std::move(useCurve),
            std::move(spline)};
}

} // namespace nocteva
