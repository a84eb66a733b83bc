#include "core/playback/TransitionEffects.h"

#include <limits>

namespace nocteva {

std::int64_t ProgressOf(std::int32_t Elapsed, std::int32_t Duration, std::int64_t Range)
{
    if (Duration <= 0 || Elapsed >= Duration)
        return Range - 1;
    // A clock that went backwards counts as the start.
    return std::int64_t{std::max(Elapsed, 0)} * Range / Duration;
}

TTileProgress TileProgress(std::int32_t Elapsed, std::int32_t Duration, std::int32_t N)
{
    const std::int64_t done = ProgressOf(Elapsed, Duration, N);
    const std::int64_t steps = ProgressOf(Elapsed, Duration, std::int64_t{N} * 255);
    return TTileProgress{static_cast<std::int32_t>(done), static_cast<std::int32_t>(255 - steps % 255)};
}

std::uint8_t SmoothWeight(std::int32_t Elapsed, std::int32_t Duration)
{
    if (Duration <= 0)
        return 0;
    // 64 bits: a transition longer than 2.3 hours would overflow 32.
    const std::int64_t e = std::clamp(Elapsed, 0, Duration);
    return static_cast<std::uint8_t>(255 - e * 255 / Duration);
}

TRect TileRect(std::int32_t Col, std::int32_t Row, std::int32_t CountX, std::int32_t CountY, std::int32_t W,
               std::int32_t H)
{
    const auto at = [](std::int64_t i, std::int64_t size, std::int64_t count) {
        return static_cast<std::int32_t>(i * size / count);
    };
    return TRect{at(Col, W, CountX), at(Row, H, CountY), at(Col + 1, W, CountX) - 1, at(Row + 1, H, CountY) - 1};
}

std::int32_t PlayedTileCount(std::int32_t Count, std::int32_t Pixels)
{
    return std::clamp(Count, 1, std::max(Pixels, 1));
}

TTileGrid ShutterGrid(TEffectDirection Direction, std::int32_t Count)
{
    if (Direction == TEffectDirection::edTopToBottom || Direction == TEffectDirection::edBottomToTop)
        return TTileGrid{1, Count};
    return TTileGrid{Count, 1};
}

TPoint ShutterStrip(TEffectDirection Direction, std::int32_t Count, std::int32_t I)
{
    switch (Direction) {
    case TEffectDirection::edRightToLeft: return TPoint{Count - I - 1, 0};
    case TEffectDirection::edTopToBottom: return TPoint{0, I};
    case TEffectDirection::edBottomToTop: return TPoint{0, Count - I - 1};
    case TEffectDirection::edLeftToRight:
    default: return TPoint{I, 0};
    }
}

TPoint ScrollPosition(TEffectDirection Direction, std::int32_t Elapsed, std::int32_t Duration, std::int32_t W,
                      std::int32_t H)
{
    const auto a = [&](std::int32_t size) { return static_cast<std::int32_t>(ProgressOf(Elapsed, Duration, size)); };
    switch (Direction) {
    case TEffectDirection::edRightToLeft: return TPoint{W - a(W), 0};
    case TEffectDirection::edTopToBottom: return TPoint{0, a(H) - H};
    case TEffectDirection::edBottomToTop: return TPoint{0, H - a(H)};
    case TEffectDirection::edLeftToRight:
    default: return TPoint{a(W) - W, 0};
    }
}

TTileStepper::TMode StepperMode(TTilingDirection Direction)
{
    switch (Direction) {
    case TTilingDirection::tdUpperToLower: return TTileStepper::smBackward;
    case TTilingDirection::tdPingPong: return TTileStepper::smPingPong;
    case TTilingDirection::tdLowerToUpper:
    default: return TTileStepper::smForward;
    }
}

} // namespace nocteva
