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

#include "core/graphics/BSpline.h"
#include "core/playback/FlightPath.h"
#include "core/graphics/GraphicObjects.h"
#include "core/model/Sequences.h"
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

// A picture flying along a path. Its flight is drawn by the logo effect,
// which joins later; until then the sequence plays its audio only.
class TLogoSequence : public TMediaSequence {
    NOCTEVA_REFLECTIVE_CLASS(TLogoSequence)
public:
    TLogoSequence() = default;

    TFlightPath Path;
    std::int32_t Transparency = 0; // percent
    bool FadeIn = false;
};

// A text drawn in an embedded or system font. The font travels as the inner
// values "FontName", "FontSize" (points) and "FontStyles" (one byte of style
// bits); the drawing comes with the text effects, until then a text sequence
// plays its audio only.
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
};

// Scrolling text; the scroll effect joins later.
class TScrollTextSequence : public TTextSequence {
    NOCTEVA_REFLECTIVE_CLASS(TScrollTextSequence)
public:
    std::int32_t Position = 0;
    TScrollTextStyle Style = TScrollTextStyle::stsCharByCharHorizontal;
};

// Text flying along a path; the flight effect joins later.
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

// Particle waves. The configuration travels as the inner object "WaveCfg";
// the particle effect that draws it joins later. Until the wave configuration
// class is part of the program, the configuration is kept as whatever object
// the data holds (of the class registered as "TWaveConfig" when new).
class TPSSSWaveSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TPSSSWaveSequence)
public:
    TPSSSWaveSequence();

    bool ContinueFX = false;
    bool ConfigPending() const { return FConfigPending; }
    TReflectivePersistent* WaveCfg() const { return FWaveCfg.get(); }

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

private:
    std::unique_ptr<TReflectivePersistent> FWaveCfg;
    bool FConfigPending = false;
};

// Keeps the last frame on screen while its audio may play.
class TPauseSequence : public TScreenSaverSequence {
    NOCTEVA_REFLECTIVE_CLASS(TPauseSequence)
public:
    TPauseSequence();
};

} // namespace nocteva
