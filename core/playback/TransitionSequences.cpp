/*
 * Registers the transition kinds with the reflective class system, supplies their translated texts
 * and plays their frames. At start, TTransitionSequence copies the frame on screen and takes the
 * picture of the following sequence when that sequence is a TBlendableSequence. The alpha-blend
 * kinds then add a weight channel the size of the frame. On each frame, a kind turns elapsed time
 * into weights with the arithmetic of TransitionEffects.h and blends the saved frame into that
 * picture; the scroll kind instead pastes the picture at a moving position. Stop releases the copy
 * and the weights and drops the borrowed picture pointer.
 */
#include "core/playback/TransitionSequences.h"

#include "core/graphics/AlphaChannel.h"
#include "core/graphics/DIBRaster.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/TransitionEffects.h"
#include "core/translation/MessageRoutines.h"

#include <map>

namespace nocteva {

using namespace published;

// ---------------------------------------------------------------- enumerations and texts

const std::vector<std::string>& EffectDirectionNames()
{
    // Each name sits at the index of its enumerator's value in TransitionSequences.h. The list is
    // built once, on the first call, and the Enumeration properties below receive it by reference.
    static const std::vector<std::string> names{"edLeftToRight", "edRightToLeft", "edTopToBottom", "edBottomToTop"};
    return names;
}

// Same rule as above: the index of each name equals the value of its TTilingMode enumerator.
const std::vector<std::string>& TilingModeNames()
{
    static const std::vector<std::string> names{"tmLineByLine", "tmSpiralToInner"};
    return names;
}

const std::vector<std::string>& TilingDirectionNames()
{
    static const std::vector<std::string> names{"tdLowerToUpper", "tdUpperToLower", "tdPingPong"};
    return names;
}

const std::vector<std::string>& SpiralStartNames()
{
    static const std::vector<std::string> names{"ssLeftTop", "ssRightTop", "ssLeftBottom", "ssRightBottom"};
    return names;
}

namespace {

// The key of an enumeration value; values from damaged data name no text.
template <std::size_t N>
std::string KeyText(const char* const (&keys)[N], std::int32_t value)
{
    // N is deduced from the table passed in, so each table's own length is the bound. For example,
    // -1, or 7 against a four-entry table, gives an empty string instead of reading past the keys.
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return {};
    return TranslateText(keys[value]);
}

} // namespace

std::string EffectDirectionText(TEffectDirection d)
{
    // Keys in enumerator order, so edTopToBottom (2) looks up dicDownwards.
    static const char* const keys[] = {"dicToTheRight", "dicToTheLeft", "dicDownwards", "dicUpwards"};
    return KeyText(keys, static_cast<std::int32_t>(d));
}

std::string TilingModeText(TTilingMode m)
{
    static const char* const keys[] = {"dicLineByLine", "dicSpiralInward"};
    return KeyText(keys, static_cast<std::int32_t>(m));
}

std::string LineDirectionText(TEffectDirection mainDirection, TTilingDirection d)
{
    static const char* const columns[] = {"dicDownwards", "dicUpwards", "dicPingPong"};
    static const char* const rows[] = {"dicToTheRight", "dicToTheLeft", "dicPingPong"};
    const bool horizontal =
        mainDirection == TEffectDirection::edLeftToRight || mainDirection == TEffectDirection::edRightToLeft;
    // A horizontal main direction advances column by column, so the tiling direction runs along a
    // column and uses the vertical words. For example, edLeftToRight with tdUpperToLower (1) picks
    // columns[1], dicUpwards.
    return KeyText(horizontal ? columns : rows, static_cast<std::int32_t>(d));
}

std::string SpiralStartText(TSpiralStart s)
{
    static const char* const keys[] = {"dicTopLeft", "dicTopRight", "dicBottomLeft", "dicBottomRight"};
    return KeyText(keys, static_cast<std::int32_t>(s));
}

namespace {

struct TClassTexts {
    const char* Caption;
    const char* Description;
};

const TClassTexts* ClassTexts(const TReflectiveClass& cls)
{
    // Keyed by the exact class name and built once. The two smooth classes and the tiled base
    // share the smooth texts, while any class not listed, such as TTransitionSequence itself, gets
    // no entry.
    static const std::map<std::string, TClassTexts> texts{
        {"TBaseAlphaBlendSequence", {"capSmooth", "txtAlphaBlendTransitionDesc"}},
        {"TAlphaBlendSequence", {"capSmooth", "txtAlphaBlendTransitionDesc"}},
        {"TBaseTileBlendSequence", {"capSmooth", "txtAlphaBlendTransitionDesc"}},
        {"TShutterBlendSequence", {"capShutter", "txtShutterBlendTransitionDesc"}},
        {"TTileBlendSequence", {"capTiling", "txtTileBlendTransitionDesc"}},
        {"TScrollTransitionSequence", {"capScrolling", "txtScrollTransitionDesc"}},
    };
    auto it = texts.find(cls.ClassName());
    // The pointer refers into the static map, so it stays valid after the call returns.
    return it == texts.end() ? nullptr : &it->second;
}

} // namespace

std::string TransitionCaption(const TReflectiveClass& cls)
{
    const TClassTexts* t = ClassTexts(cls);
    // A class without an entry yields "", as the header promises for classes that are no concrete
    // kind.
    return t ? TranslateText(t->Caption) : std::string();
}

std::string TransitionDescription(const TReflectiveClass& cls)
{
    const TClassTexts* t = ClassTexts(cls);
    return t ? TranslateText(t->Description) : std::string();
}

// ---------------------------------------------------------------- TTransitionSequence

const TReflectiveClass& TTransitionSequence::StaticClass()
{
    // The empty list means the base transition publishes no settings of its own; its kinds add
    // theirs in their own StaticClass.
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TTransitionSequence, TScreenSaverSequence>("TTransitionSequence", {});
    return cls;
}

TTransitionSequence::TTransitionSequence() = default;

std::string TTransitionSequence::DisplayString() const
{
    // Channel 1 is the music, channel 2 the sound.
    return FormatText("txtTransitionDisplayString",
                      {Caption(), DurationTenths(), MusicDescription(), SoundDescription()});
}

TDIBRaster& TTransitionSequence::FrameRaster() const
{
    // The frame belongs to the animator. Every kind reads the starting frame from it and writes
    // each blended frame back into it.
    return Animator()->Raster();
}

void TTransitionSequence::DoStart()
{
    TScreenSaverSequence::DoStart();
    // Cleared before the early return, so a start with no page after it never blends into the
    // picture of an earlier run.
    FToRaster = nullptr;
    // No animator, or a following sequence that is not blendable, leaves FToRaster null. The alpha
    // kinds then create no weights and Blending() stays false.
    auto* next = Animator() ? dynamic_cast<TBlendableSequence*>(Animator()->PeekNext()) : nullptr;
    if (!next)
        return;
    const TDIBRaster& frame = FrameRaster();
    // A private copy at frame size is needed because every later frame overwrites the frame
    // raster, while the blend must keep starting from what was on screen at the start.
    FFromRaster = std::make_unique<TDIBRaster>(frame.Width(), frame.Height());
    frame.CopyTo(*FFromRaster);
    // Starts the page now; when it becomes current only its clock restarts.
    FToRaster = next->PictureRaster();
}

void TTransitionSequence::DoStop()
{
    // Teardown runs in reverse order of DoStart: the owned copy is released and the borrowed
    // pointer dropped before the inherited stop runs.
    FFromRaster.reset();
    FToRaster = nullptr; // the page's own
    TScreenSaverSequence::DoStop();
}

// ---------------------------------------------------------------- the kinds

const TReflectiveClass& TBaseAlphaBlendSequence::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TBaseAlphaBlendSequence, TTransitionSequence>("TBaseAlphaBlendSequence", {});
    return cls;
}

TBaseAlphaBlendSequence::TBaseAlphaBlendSequence() = default;

TBaseAlphaBlendSequence::~TBaseAlphaBlendSequence() = default;

void TBaseAlphaBlendSequence::DoStart()
{
    // The inherited start runs first because it decides whether FToRaster exists. Without it,
    // FWeights stays null, which is exactly what Blending() tests.
    TTransitionSequence::DoStart();
    if (!FToRaster)
        return;
    const TDIBRaster& frame = FrameRaster();
    // The channel has the frame's size, so Blend covers every pixel, and the rectangles later
    // computed by TileBlockRect use these same dimensions.
    FWeights = std::make_unique<TAlphaChannel>(frame.Width(), frame.Height());
    FWeights->Fill(255); // all old picture
}

void TBaseAlphaBlendSequence::DoStop()
{
    FWeights.reset();
    TTransitionSequence::DoStop();
}

void TBaseAlphaBlendSequence::BlendFrame()
{
    // Each DoFrame calls this only after checking Blending(). The three rasters are the saved
    // start frame, the page's picture and the engine frame that receives the result.
    FWeights->Blend(*FFromRaster, *FToRaster, FrameRaster());
}

void TAlphaBlendSequence::DoFrame()
{
    TBaseAlphaBlendSequence::DoFrame();
    if (!Blending())
        return;
    // One weight for the whole channel, recomputed every frame from the clock: 255 at the start
    // and 0 once the duration has passed.
    FWeights->Fill(SmoothWeight(Elapsed(), Duration()));
    BlendFrame();
}

const TReflectiveClass& TAlphaBlendSequence::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TAlphaBlendSequence, TBaseAlphaBlendSequence>("TAlphaBlendSequence", {});
    return cls;
}

// The tile counts are settings of the tiling only; the shutter derives them
// from its own settings when it starts.
const TReflectiveClass& TBaseTileBlendSequence::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TBaseTileBlendSequence, TBaseAlphaBlendSequence>("TBaseTileBlendSequence", {});
    return cls;
}

void TBaseTileBlendSequence::DoStart()
{
    TBaseAlphaBlendSequence::DoStart();
    // The counts are read once, here: a change to TileCountX during playback does not reach the
    // running grid, and a damaged 0 plays as 1.
    FCountX = PlayedTileCount(TileCountX);
    FCountY = PlayedTileCount(TileCountY);
}

void TBaseTileBlendSequence::SetTiles(const TTilingBlocks& Blocks, std::uint8_t Weight)
{
    const std::int32_t w = FWeights->Width(), h = FWeights->Height();
    // All eight Finished slots are filled every frame. Unused slots keep the default empty block
    // (Col1 = -1), whose rectangle is empty. Pixels never set keep the 255 from DoStart, so the
    // tiles not yet reached still show the old picture.
    for (const TTileBlock& finished : Blocks.Finished)
        FWeights->FillRect(TileBlockRect(finished, FCountX, FCountY, w, h), 0);
    // The current block is written after the finished ones, each frame anew, with the weight from
    // TileProgress (255 .. 1).
    FWeights->FillRect(TileBlockRect(Blocks.Current, FCountX, FCountY, w, h), Weight);
}

const TReflectiveClass& TShutterBlendSequence::StaticClass()
{
    using C = TShutterBlendSequence;
    // Only direction and strip count are published; the tile counts the shutter plays are derived
    // from them in DoStart.
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TBaseTileBlendSequence>(
        "TShutterBlendSequence", {
                                     Enumeration("ShutterDirection", &C::ShutterDirection, EffectDirectionNames()),
                                     Integer("ShutterCount", &C::ShutterCount),
                                 });
    return cls;
}

std::string TShutterBlendSequence::DisplayString() const
{
    // The shutter's own settings are appended to the common line of caption, duration and audio.
    return TTransitionSequence::DisplayString() +
           FormatText("txtShutterBlendDisplayString", {EffectDirectionText(ShutterDirection), ShutterCount});
}

void TShutterBlendSequence::DoStart()
{
    // The grid must be written into TileCountX and TileCountY before the inherited start reads
    // them through PlayedTileCount; reversing the order would play the previous grid. For a
    // horizontal direction, the strips lie side by side.
    const TTileGrid grid = ShutterGrid(ShutterDirection, ShutterCount);
    TileCountX = grid.CountX;
    TileCountY = grid.CountY;
    TBaseTileBlendSequence::DoStart();
}

void TShutterBlendSequence::DoFrame()
{
    TBaseTileBlendSequence::DoFrame();
    if (!Blending())
        return;
    // The time is divided over the larger of the two played counts, the number of strips the
    // shutter grid spreads along.
    const std::int32_t count = std::max(PlayedCountX(), PlayedCountY());
    const TTileProgress p = TileProgress(Elapsed(), Duration(), count);
    // p.Weight lies in 255 .. 1, so the narrowing cast keeps its value.
    SetTiles(ShutterBlocks(ShutterDirection, count, p.Done), static_cast<std::uint8_t>(p.Weight));
    BlendFrame();
}

const TReflectiveClass& TTileBlendSequence::StaticClass()
{
    using C = TTileBlendSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TBaseTileBlendSequence>(
        "TTileBlendSequence", {
                                  Integer("TileCountX", &C::TileCountX),
                                  Integer("TileCountY", &C::TileCountY),
                                  Enumeration("TilingMode", &C::TilingMode, TilingModeNames()),
                                  Enumeration("MainDirection", &C::MainDirection, EffectDirectionNames()),
                                  Enumeration("TilingDirection", &C::TilingDirection, TilingDirectionNames()),
                                  Enumeration("SpiralStart", &C::SpiralStart, SpiralStartNames()),
                              });
    return cls;
}

TTileBlendSequence::TTileBlendSequence()
{
    // Only the tiling starts with an 8 x 8 grid; the shutter keeps 0 until its DoStart overwrites
    // the counts.
    TileCountX = 8;
    TileCountY = 8;
}

std::string TTileBlendSequence::DisplayString() const
{
    std::string text = TTransitionSequence::DisplayString() +
                       FormatText("txtTileBlendDisplayString", {TilingModeText(TilingMode), TileCountX, TileCountY});
    // Only the settings of the chosen mode are described. A damaged TilingMode value appends
    // nothing beyond the mode text, which is empty for such a value.
    if (TilingMode == TTilingMode::tmLineByLine)
        text += FormatText("txtTileBlendDisplayStringLineByLine",
                           {EffectDirectionText(MainDirection), LineDirectionText(MainDirection, TilingDirection)});
    else if (TilingMode == TTilingMode::tmSpiralToInner)
        text += FormatText("txtTileBlendDisplayStringSpiral", {SpiralStartText(SpiralStart)});
    return text;
}

void TTileBlendSequence::DoFrame()
{
    TBaseTileBlendSequence::DoFrame();
    if (!Blending())
        return;
    // The product is formed in 64 bits: 100000 x 100000 tiles is 10^10, which does not fit 32
    // bits. Any mode other than tmSpiralToInner, a damaged value included, plays line by line.
    const TTileProgress p =
        TileProgress(Elapsed(), Duration(), std::int64_t{PlayedCountX()} * PlayedCountY());
    // The visit up to tile Done is set again each frame; tiles after it keep 255.
    SetTiles(TilingMode == TTilingMode::tmSpiralToInner
                 ? SpiralBlocks(PlayedCountX(), PlayedCountY(), SpiralStart, p.Done)
                 : LineByLineBlocks(PlayedCountX(), PlayedCountY(), MainDirection, TilingDirection, p.Done),
             static_cast<std::uint8_t>(p.Weight));
    BlendFrame();
}

const TReflectiveClass& TScrollTransitionSequence::StaticClass()
{
    using C = TScrollTransitionSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TTransitionSequence>(
        "TScrollTransitionSequence",
        {Enumeration("Direction", &C::Direction, EffectDirectionNames())});
    return cls;
}

std::string TScrollTransitionSequence::DisplayString() const
{
    // The key's spelling is left as it stands, since it must match the dictionary.
    return TTransitionSequence::DisplayString() +
           FormatText("txtScrollTrasitionDisplayString", {EffectDirectionText(Direction)});
}

void TScrollTransitionSequence::DoFrame()
{
    TTransitionSequence::DoFrame();
    // With no page to scroll in, the frame is left exactly as the inherited step made it.
    if (!FToRaster)
        return;
    TDIBRaster& frame = FrameRaster();
    // Each frame first restores the whole saved old picture, so the incoming picture pasted on the
    // previous frame leaves no trail. The paste then goes to the top-left corner ScrollPosition
    // computes for this moment.
    FFromRaster->CopyTo(frame);
    const TPoint at = ScrollPosition(Direction, Elapsed(), Duration(), FToRaster->Width(), FToRaster->Height());
    FToRaster->PasteTo(frame, at.X, at.Y);
}

} // namespace nocteva
