#pragma once
// The transitions that lead into a page: smooth, shutter, tiling and
// scrolling. A transition plays in front of the page it belongs to and blends
// the frame it found into that page's picture. Each kind has a short name and
// a sentence for the chooser, and every configured transition describes
// itself in one line.
//
// At its start a transition keeps a copy of the frame on screen and starts the
// page that follows early, to blend into that page's picture. A transition
// with no page after it keeps no picture and leaves the frame as it is.

#include "core/playback/ScreenSaverSequences.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TAlphaChannel;
struct TTilingBlocks;

struct TTileGrid {
    std::int32_t CountX = 1;
    std::int32_t CountY = 1;
    bool operator==(const TTileGrid&) const = default;
};

enum class TEffectDirection : std::int32_t { edLeftToRight, edRightToLeft, edTopToBottom, edBottomToTop };
enum class TTilingMode : std::int32_t { tmLineByLine, tmSpiralToInner };
enum class TTilingDirection : std::int32_t { tdLowerToUpper, tdUpperToLower, tdPingPong };
enum class TSpiralStart : std::int32_t { ssLeftTop, ssRightTop, ssLeftBottom, ssRightBottom };

const std::vector<std::string>& EffectDirectionNames();
const std::vector<std::string>& TilingModeNames();
const std::vector<std::string>& TilingDirectionNames();
const std::vector<std::string>& SpiralStartNames();

// Display texts of the settings, in the program's language.
std::string EffectDirectionText(TEffectDirection d);
std::string TilingModeText(TTilingMode m);
// A line is a column when the main direction is horizontal, a row otherwise.
std::string LineDirectionText(TEffectDirection mainDirection, TTilingDirection d);
std::string SpiralStartText(TSpiralStart s);

// Short name and chooser sentence of a transition class, without an
// instance; "" for a class that is no concrete transition kind.
std::string TransitionCaption(const TReflectiveClass& cls);
std::string TransitionDescription(const TReflectiveClass& cls);

class TTransitionSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TTransitionSequence)
public:
    TTransitionSequence();

    // The class's texts (see TransitionCaption).
    std::string Caption() const { return TransitionCaption(ClassType()); }
    std::string Description() const { return TransitionDescription(ClassType()); }
    // Caption, duration and audio, then the kind's own settings.
    virtual std::string DisplayString() const;

    // The frame as it was when the transition started, and the picture of
    // the page that follows (not owned).
    TDIBRaster* FromRaster() const { return FFromRaster.get(); }
    TDIBRaster* ToRaster() const { return FToRaster; }

protected:
    void DoStart() override;
    void DoStop() override;
    // The engine's frame raster.
    TDIBRaster& FrameRaster() const;

    std::unique_ptr<TDIBRaster> FFromRaster;
    TDIBRaster* FToRaster = nullptr;
};

// Blends the old frame into the new page through a weight per pixel
// (255 = old picture).
class TBaseAlphaBlendSequence : public TTransitionSequence {
    NOCTEVA_REFLECTIVE_CLASS(TBaseAlphaBlendSequence)
public:
    TBaseAlphaBlendSequence();
    ~TBaseAlphaBlendSequence() override;

    TAlphaChannel* Weights() const { return FWeights.get(); }

protected:
    void DoStart() override;
    void DoStop() override;
    // Whether there is a page to blend into.
    bool Blending() const { return FWeights != nullptr; }
    void BlendFrame();

    std::unique_ptr<TAlphaChannel> FWeights;
};

class TAlphaBlendSequence : public TBaseAlphaBlendSequence {
    NOCTEVA_REFLECTIVE_CLASS(TAlphaBlendSequence)
protected:
    void DoFrame() override;
};

class TBaseTileBlendSequence : public TBaseAlphaBlendSequence {
    NOCTEVA_REFLECTIVE_CLASS(TBaseTileBlendSequence)
public:
    std::int32_t TileCountY = 0;
    std::int32_t TileCountX = 0;

protected:
    void DoStart() override;
    // The grid the frames use, set at start: the tile counts, at least one
    // tile each way.
    std::int32_t PlayedCountX() const { return FCountX; }
    std::int32_t PlayedCountY() const { return FCountY; }
    // The finished tiles to weight 0, the current one to Weight.
    void SetTiles(const TTilingBlocks& Blocks, std::uint8_t Weight);

private:
    std::int32_t FCountX = 1;
    std::int32_t FCountY = 1;
};

class TShutterBlendSequence : public TBaseTileBlendSequence {
    NOCTEVA_REFLECTIVE_CLASS(TShutterBlendSequence)
public:
    std::int32_t ShutterCount = 12;
    TEffectDirection ShutterDirection = TEffectDirection::edLeftToRight;

    std::string DisplayString() const override;

protected:
    void DoStart() override;
    void DoFrame() override;
};

class TTileBlendSequence : public TBaseTileBlendSequence {
    NOCTEVA_REFLECTIVE_CLASS(TTileBlendSequence)
public:
    TTileBlendSequence();

    TTilingMode TilingMode = TTilingMode::tmLineByLine;
    TEffectDirection MainDirection = TEffectDirection::edLeftToRight;
    TTilingDirection TilingDirection = TTilingDirection::tdLowerToUpper;
    TSpiralStart SpiralStart = TSpiralStart::ssLeftTop;

    std::string DisplayString() const override;

protected:
    void DoFrame() override;
};

class TScrollTransitionSequence : public TTransitionSequence {
    NOCTEVA_REFLECTIVE_CLASS(TScrollTransitionSequence)
public:
    TEffectDirection Direction = TEffectDirection::edLeftToRight;

    std::string DisplayString() const override;

protected:
    void DoFrame() override;
};

} // namespace nocteva
