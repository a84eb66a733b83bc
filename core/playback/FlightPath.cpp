/*
 * Gives a flight path's start and end as the first and last control points of its B-spline,
 * through two helpers that read or write either end on one axis. An empty spline reads as (0, 0)
 * and gains a single point on the first write.
 */
#include "core/playback/FlightPath.h"

namespace nocteva {

namespace {

TPoint PathEnd(const TBSpline& path, bool last)
{
    if (path.Count() == 0)
        return TPoint{};
    return path.Points(last ? path.Count() - 1 : 0);
}

void SetPathEnd(TBSpline& path, bool last, bool y, std::int32_t v)
{
    // That lone point is both first and last, so on an empty path SetEndX(10) also makes StartX
    // read 10.
    if (path.Count() == 0)
        path.Add(TPoint{});
    const int index = last ? path.Count() - 1 : 0;
    TPoint p = path.Points(index);
    (y ? p.Y : p.X) = v;
    path.SetPoint(index, p);
}

} // namespace

TFlightPath::TFlightPath() : FSpline(std::make_unique<TBSpline>())
{
    FSpline->Add(TPoint{0, 0});
    FSpline->Add(TPoint{64, 64});
}

void TFlightPath::SetSpline(const TBSpline* path)
{
    // A null path or the path itself is ignored, so Assign never copies a spline onto itself.
    if (path && path != FSpline.get())
        FSpline->Assign(*path);
}

std::int32_t TFlightPath::StartX() const { return PathEnd(*FSpline, false).X; }
std::int32_t TFlightPath::StartY() const { return PathEnd(*FSpline, false).Y; }
std::int32_t TFlightPath::EndX() const { return PathEnd(*FSpline, true).X; }
std::int32_t TFlightPath::EndY() const { return PathEnd(*FSpline, true).Y; }
void TFlightPath::SetStartX(std::int32_t v) { SetPathEnd(*FSpline, false, false, v); }
void TFlightPath::SetStartY(std::int32_t v) { SetPathEnd(*FSpline, false, true, v); }
void TFlightPath::SetEndX(std::int32_t v) { SetPathEnd(*FSpline, true, false, v); }
void TFlightPath::SetEndY(std::int32_t v) { SetPathEnd(*FSpline, true, true, v); }

} // namespace nocteva
