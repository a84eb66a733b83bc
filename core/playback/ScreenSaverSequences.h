#pragma once
// The kinds of sequence a project is made of. Every screensaver sequence
// knows its project (for its media) and the show engine that plays it,
// and may carry a sound, a music and a web link; the audio is loaded when the
// sequence starts and plays from its first frame, and it is never stopped
// when the sequence ends, so consecutive sequences with the same music play
// it as one piece.
//
// The project's own sequences only hold settings; the engine plays clones of
// them. A clone copies the project reference, never the engine.

#include "core/graphics/AlphaChannel.h"
#include "core/graphics/BSpline.h"
#include "core/playback/FlightPath.h"
#include "core/graphics/GraphicObjects.h"
#include "core/model/Sequences.h"
#include "core/particles/ParticleWaves.h"
#include "core/particles/WaveConfig.h"
#include "core/platform/DrawingSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TAnimator;
class TDIBRaster;
class TTransitionSequence;

enum class TSoundPlayMode : std::int32_t { spmOnce, spmLoop };
enum class TScrollTextStyle : std::int32_t { stsCharByCharHorizontal, stsLineByLineVertical };
enum class TTextScaleFXMode : std::int32_t { ftsmNormal, ftsmPingPong };
enum class TMovieDisplaySize : std::int32_t { mdsNormal, mdsFullScreen };

// The enumerations' value names, as stored.
const std::vector<std::string>& SoundPlayModeNames();
const std::vector<std::string>& ScrollTextStyleNames();
const std::vector<std::string>& TextScaleFXModeNames();
const std::vector<std::string>& MovieDisplaySizeNames();
const std::vector<std::string>& HorizontalAlignmentNames();

// Colours are platform colour values 0x00BBGGRR.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clWhite = 0x00FFFFFF;

class TScreenSaverSequence : public TSequence {
    NOCTEVA_REFLECTIVE_CLASS(TScreenSaverSequence)
public:
    TScreenSaverSequence();

    std::int32_t SoundMediaID = 0;
    TSoundPlayMode SoundPlayMode = TSoundPlayMode::spmOnce;
    std::int32_t MusicMediaID = 0;
    TSoundPlayMode MusicPlayMode = TSoundPlayMode::spmOnce;
    std::string WebLinkAddress;
    std::string WebLinkTitle;

    TAnimator* Animator() const { return FAnimator; }
    void SetAnimator(TAnimator* animator) { FAnimator = animator; }
    // Set by DoStart, cleared by the first frame, which starts the audio.
    bool MediaPending() const { return FMediaPending; }

    // The engine's frame raster is shown after each frame unless the
    // sequence paints itself.
    virtual bool NeedsRepaint() const { return true; }
    // True when every frame after the first draws the very picture the one
    // before drew: the engine then leaves what is on screen alone.
    virtual bool IsStill() const { return false; }

    // The working file of the project's media, "" when the project has none.
    std::string MediaFileName(std::int32_t mediaId) const;
    // The file the media was imported from.
    std::string MediaSourceName(std::int32_t mediaId) const;
    std::string MusicDescription() const;
    std::string SoundDescription() const;
    std::string WebLinkDescription() const;

    int MediaUseCount(std::int32_t mediaId) const override;
    void AssignInnerProperties(const TReflectivePersistent& source) override;

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    std::string AudioDescription(std::int32_t mediaId, TSoundPlayMode mode) const;

    TAnimator* FAnimator = nullptr;
    bool FMediaPending = false;
};

// A sequence that shows one media of the project: a picture or a movie.
class TMediaSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TMediaSequence)
public:
    std::int32_t MediaID = 0;

    // The decoded picture, owned by the media manager's cache; EInvalidGraphic
    // when undecodable, an empty picture when the project has no such media.
    const TPicture& Picture() const;
    std::string MovieFileName() const { return MediaFileName(MediaID); }

    int MediaUseCount(std::int32_t mediaId) const override;
};

// A sequence that a transition can lead into.
class TBlendableSequence : public TMediaSequence {
    NOCTEVA_REFLECTIVE_CLASS(TBlendableSequence)
public:
    TBlendableSequence();
    ~TBlendableSequence() override;

    TTransitionSequence* Transition() const { return FTransition.get(); }
    // Keeps a copy of the given transition (or none); the copy belongs to
    // this sequence's project.
    void SetTransition(const TTransitionSequence* transition);

    // The finished picture the transition blends to; pages start themselves
    // when not active yet. A kind without a picture has none.
    virtual TDIBRaster* PictureRaster() { return nullptr; }

    void SetProject(TScreenSaverProject* project) override;
    int MediaUseCount(std::int32_t mediaId) const override;
    std::int32_t TransitionDuration() const override;

private:
    std::unique_ptr<TTransitionSequence> FTransition;
};

// A page: a plain background, and on a slide a picture on it.
// The page is composed once at start (possibly early, when a transition in
// front of it asks for its picture) and copied onto every frame.
class TBaseSlideSequence : public TBlendableSequence {
    NOCTEVA_REFLECTIVE_CLASS(TBaseSlideSequence)
public:
    TBaseSlideSequence();

    TColor Color = clBlack;

    TDIBRaster* SlideRaster() const { return FSlideRaster.get(); }
    TDIBRaster* PictureRaster() override;
    // The composed page is copied unchanged onto every frame.
    bool IsStill() const override { return true; }

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;
    // Draws the page's content onto its raster.
    virtual void ComposeSlide(TDIBRaster& Page);

    std::unique_ptr<TDIBRaster> FSlideRaster;
};

class TSlideSequence : public TBaseSlideSequence {
    NOCTEVA_REFLECTIVE_CLASS(TSlideSequence)
public:
    std::int32_t Left = 0;
    std::int32_t Top = 0;

protected:
    void ComposeSlide(TDIBRaster& Page) override;
};

class TEmptyPageSequence : public TBaseSlideSequence {
    NOCTEVA_REFLECTIVE_CLASS(TEmptyPageSequence)
public:
    TEmptyPageSequence();
};

// A picture flying along a path over the frame that was on screen when it
// started, which it keeps and restores under the picture. The path's points
// lie one picture size (rounded up to even) above and left of the frame's:
// the picture's top-left is the path's point minus its size. The whole
// picture rectangle is drawn, pasted or, when transparent or fading in,
// blended.
class TLogoSequence : public TMediaSequence {
    NOCTEVA_REFLECTIVE_CLASS(TLogoSequence)
public:
    TLogoSequence() = default;

    TFlightPath Path;
    std::int32_t Transparency = 0; // percent
    bool FadeIn = false;

    // The picture's top-left in the frame, as last drawn.
    TPoint Position() const { return FPosition; }
    // The picture as played (absent while not playing).
    const TDIBRaster* LogoRaster() const { return FLogoRaster.get(); }

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    std::unique_ptr<TDIBRaster> FLogoRaster;
    std::unique_ptr<TDIBRaster> FBackgroundRaster;
    std::unique_ptr<TDIBRaster> FBlendRaster;
    std::unique_ptr<TAlphaChannel> FLogoAlpha;
    TPoint FPosition;
};

// A text drawn in an embedded or system font. The font travels as the inner
// values "FontName", "FontSize" (points) and "FontStyles" (one byte of style
// bits). A playing text keeps the frame that was on screen when it started
// and restores it under the moving text; the text itself is drawn once into
// coverage masks at the start and stamped in Color every frame. A
// transparent text is stamped with its weight, which blends it exactly as a
// copy of the frame with the text drawn on it would blend with the frame.
class TTextSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TTextSequence)
public:
    TTextSequence();

    std::string Text;
    TColor Color = clWhite;
    std::int32_t Transparency = 0; // percent
    // The font's colour is not used: Color is.
    TFont Font;

    // Size in points (the font keeps its character height in pixels).
    std::int32_t FontSize() const;
    void SetFontSize(std::int32_t points);

    bool IsTextSequence() const override { return true; }
    std::string FontName() const override { return Font.Name; }

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

    // The font the text is drawn in: Font, under the family name its
    // embedded font file was installed with when the project carries one
    // for this name, so a font that came with the project is never
    // replaced by a system font of another name. Set when playing starts.
    const TFont& DrawingFont() const { return FDrawingFont; }
    // That font, worked out now (the editor draws texts without playing).
    TFont ResolveDrawingFont() const;

protected:
    void DoStart() override;
    void DoStop() override;
    // Whether text can be measured and drawn (a show engine plays the
    // sequence and a GUI application runs).
    bool CanDrawText() const;
    TDIBRaster* SavedBackground() const { return FSavedBackground.get(); }

private:
    std::unique_ptr<TDIBRaster> FSavedBackground;
    TFont FDrawingFont;
};

// A text scrolling once across the frame at constant speed, in a band at
// Position: as one line from right to left (a ticker, Position its top) or as
// a block of centred lines from bottom to top (credits, Position its left).
class TScrollTextSequence : public TTextSequence {
    NOCTEVA_REFLECTIVE_CLASS(TScrollTextSequence)
public:
    std::int32_t Position = 0;
    TScrollTextStyle Style = TScrollTextStyle::stsCharByCharHorizontal;

    // The band in frame coordinates and the way the text travels, as
    // measured at the start.
    TRect TextRect() const { return FTextRect; }
    std::int32_t ScrollDistance() const { return FScrollDistance; }

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    std::int32_t FScrollDistance = 0;
    TRect FTextRect;
    TRect FDrawBand; // the band the frames draw in and restore
    std::unique_ptr<TAlphaChannel> FTextMask;
    TPoint FInkOrigin; // the measured text's top-left in the mask
};

// Text flying along a path and, with the scale effect, growing and
// shrinking. The path lives in a flight area that holds the frame at
// ScreenOffset with a margin of the text's size around it (at most half
// the frame); the text box's top-left is the path's point minus that
// offset.
class TFlyingTextSequence : public TTextSequence {
    NOCTEVA_REFLECTIVE_CLASS(TFlyingTextSequence)
public:
    TFlyingTextSequence() = default;

    TFlightPath Path;
    bool FadeIn = false;
    THorizontalAlignment Alignment = THorizontalAlignment::haLeft;
    std::int32_t ScaleFXPercent = 100;
    std::int32_t ScaleFXRepeat = 0;
    TTextScaleFXMode ScaleFXMode = TTextScaleFXMode::ftsmNormal;

    // The box that holds the text at its largest when drawn in FONT on a
    // W x H frame (each side at most twice the frame's).
    TPoint LargestTextSize(const TFont& font, std::int32_t W, std::int32_t H) const;

    // The box that holds the text at its largest, the frame's place in the
    // flight area and the box's top-left as last drawn.
    TPoint TextSize() const { return FTextSize; }
    TPoint ScreenOffset() const { return FScreenOffset; }
    TPoint Position() const { return FPosition; }

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    // The text drawn at one size; sizes in between are stamped from the
    // next larger one, never shrunk to less than half.
    struct TTextLevel {
        std::int32_t Percent = 100;
        TPoint Size; // as measured
        std::unique_ptr<TAlphaChannel> Mask;
        TPoint Origin; // the box's top-left in the mask
    };
    const TTextLevel* LevelFor(std::int32_t Percent) const;

    TPoint FPosition;
    TPoint FTextSize;
    TPoint FScreenOffset;
    std::vector<TTextLevel> FLevels; // the largest first
    TRect FDrawn{0, 0, -1, -1}; // what the last frame drew on, to restore
};

// A movie, played by the host's movie player in its own panel. It lasts as
// long as the movie plays; its Duration only serves the editor.
class TMovieSequence : public TMediaSequence {
    NOCTEVA_REFLECTIVE_CLASS(TMovieSequence)
public:
    TMovieSequence();

    std::int32_t Left = 0;
    std::int32_t Top = 0;
    TMovieDisplaySize MovieDisplaySize = TMovieDisplaySize::mdsNormal;

    bool NeedsRepaint() const override { return false; }
    bool IsRunning() const override;
    // A new movie sequence's Duration is -1 until the movie's length is
    // known; this sets it from the movie file (for display and the show's
    // total time). False when the movie cannot be opened.
    bool ResolveDuration();

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    bool FMovieShown = false;
};

// Particle waves. The configuration travels as the inner object "WaveCfg".
// The effect is set up on the first frame after each start (it needs the
// control's final size); the frames never clear the raster, so the first
// one starts from what the previous sequence left.
class TPSSSWaveSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TPSSSWaveSequence)
public:
    TPSSSWaveSequence();
    ~TPSSSWaveSequence() override;

    // Whether a start continues the motion where the last run stopped
    // instead of at the configuration's Pos.
    bool ContinueFX = false;
    bool ConfigPending() const { return FConfigPending; }
    TWaveConfig& WaveCfg() const { return *FWaveCfg; }
    TParticleWaves& Waves() { return FWaves; }
    // The particle waves' Pos at the end of the last frame.
    float SavedWavePhase() const { return FSavedWavePhase; }
    // The running effect; null outside start and stop.
    const TParticleWaveEffect* Effect() const { return FEffect.get(); }

    // Loads the wave file into the configuration; the sequence takes its name.
    void LoadWaveFile(const std::string& FileName);
    // The next frame applies the configuration again, from Pos 0.
    void RestartEffect();

    // Also loads the copied configuration into the particle waves, so every
    // played clone holds its particles.
    void AssignInnerProperties(const TReflectivePersistent& source) override;
    // Reading does not load the particle waves; cloning does.
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

protected:
    void DoStart() override;
    void DoFrame() override;
    void DoStop() override;

private:
    std::unique_ptr<TWaveConfig> FWaveCfg;
    TParticleWaves FWaves;
    std::unique_ptr<TParticleWaveEffect> FEffect;
    float FSavedWavePhase = 0.0f;
    bool FPhaseSaved = false; // a frame was drawn: there is a phase to continue
    bool FConfigPending = false;
};

// Keeps the last frame on screen while its audio may play.
class TPauseSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TPauseSequence)
public:
    TPauseSequence();
    // It draws nothing: the frame before it stays.
    bool IsStill() const override { return true; }
};

} // namespace nocteva
