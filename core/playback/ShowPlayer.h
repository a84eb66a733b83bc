#pragma once
// The show engine: plays a screensaver frame by frame, without a window.
//
// It owns the looping timeline of sequence clones, the frame raster (and the
// back raster the particle waves draw through), the 21 ms frame gate and the
// decisions about the sound, the music and the movie. Its host calls Tick as
// often as it likes; a frame is computed at most once per 21 ms of the
// process clock. A decision about a player is handed to the host's players
// as an action (TMediaSink) and kept in a record (MediaActions), so the
// sequences' audio and movie life cycle can be followed without players.
//
// The animation control is one host: it paints the frame raster and owns the
// real players. The command-line renderer drives an engine alone, with no
// players at all: nothing plays, and a movie ends after its first frame.

#include "core/graphics/RasterPair.h"
#include "core/model/Sequences.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TDIBRaster;
class TMovieSequence;
class TScreenSaverProject;

// One action the engine hands to a player.
struct TMediaAction {
    enum TKind {
        maOpenAudio,  // the channel closes its file and opens FileName
        maKeepAudio,  // the channel already holds FileName and keeps it
        maPlayAudio,  // the channel plays from the start (Loop: repeat without end)
        maStopAudio,  // the channel closes its file
        maOpenMovie,  // the movie player opens FileName
        maShowMovie,  // the movie plays and its panel shows
        maStopMovie,  // the movie closes and its panel hides
    };
    TKind Kind = maOpenAudio;
    std::string FileName;
    int Channel = -1; // 0 sound, 1 music; -1 for the movie
    bool Loop = false;
    bool operator==(const TMediaAction&) const = default;
};

// The players of a host. Their errors never reach the engine: a file that
// cannot play simply does not play.
class TMediaSink {
public:
    virtual ~TMediaSink() = default;
    virtual void ApplyMediaAction(const TMediaAction& Action) = 0;
    // Whether the player of the channel (0 sound, 1 music, -1 the movie)
    // plays at this moment.
    virtual bool IsPlaying(int Channel) const = 0;
};

// What a playing sequence reaches of the show that plays it: the frame and
// back rasters, their size in pixels, the sequence that follows and the
// media channels (0 sound, 1 music).
class TAnimator {
public:
    virtual ~TAnimator() = default;
    virtual TDIBRaster& Raster() const = 0;
    // Present when double-buffered (the engine always is).
    virtual TDIBRaster* BackRaster() const = 0;
    virtual void SwapRasters() = 0;
    virtual std::int32_t Width() const = 0;
    virtual std::int32_t Height() const = 0;
    // The size the frame is seen at, in window pixels: the animation
    // control's; the raster's for an engine without a window.
    virtual std::int32_t ControlWidth() const { return Width(); }
    virtual std::int32_t ControlHeight() const { return Height(); }
    // The sequence the timeline starts next, without changing anything.
    virtual TSequence* PeekNext() const = 0;

    virtual void LoadAudio(const std::string& FileName, int Channel) = 0;
    virtual void PlayAudio(bool Loop, int Channel) = 0;
    virtual void PlayMovie(TMovieSequence& Sequence) = 0;
    virtual void ShowMovie() = 0;
    virtual void StopMovie() = 0;
    virtual bool IsMoviePlaying() const = 0;
};

class TShowPlayer final : public TAnimator {
public:
    TShowPlayer();
    // Stops every sequence it plays (their movie closes) before freeing them.
    ~TShowPlayer() override;
    TShowPlayer(const TShowPlayer&) = delete;
    TShowPlayer& operator=(const TShowPlayer&) = delete;

    // ---- the timeline of clones
    TSequenceControler& Timeline() const { return *FTimeline; }
    TSequenceList& Sequences() const { return FTimeline->Sequences(); }
    // Rasters of the project's resolution, then every sequence in list order.
    void FillFromProject(const TScreenSaverProject& Project);
    void FillFromSequence(const TScreenSaverProject& Project, int Index);
    void AddSequenceSized(std::int32_t AWidth, std::int32_t AHeight, const TSequence& Sequence);
    // A clone of the sequence's transition (when it has one), then a clone of
    // the sequence; both play on this engine.
    void AddSequence(const TSequence& Sequence);
    TSequence* Current() const { return FTimeline->Current(); }
    TSequence* PeekNext() const override { return FTimeline->PeekNext(); }

    // ---- the rasters; their size is set before sequences start
    TRasterPair& Rasters() { return FRasters; }
    TDIBRaster& Raster() const override { return FRasters.Raster(); }
    TDIBRaster* BackRaster() const override { return FRasters.BackRaster(); }
    void SwapRasters() override
    {
        FRasters.SwapRasters();
        FStillSequence = nullptr;
    }
    std::int32_t Width() const override { return FRasters.Width(); }
    std::int32_t Height() const override { return FRasters.Height(); }
    void SetRasterSize(std::int32_t AWidth, std::int32_t AHeight)
    {
        FRasters.SetRasterSize(AWidth, AHeight);
        FStillSequence = nullptr;
    }
    // The window the host shows the frame in; a size below 1 x 1 (as
    // before it is shown) stands for the raster's.
    void SetControlSize(std::int32_t AWidth, std::int32_t AHeight)
    {
        FControlWidth = AWidth;
        FControlHeight = AHeight;
    }
    std::int32_t ControlWidth() const override { return HasControlSize() ? FControlWidth : Width(); }
    std::int32_t ControlHeight() const override { return HasControlSize() ? FControlHeight : Height(); }

    // ---- playing
    // Starts the first sequence; raises the list's index error when empty.
    void Start();
    // One frame when at least 21 ms passed since the last one. True when the
    // frame raster is to be shown: a frame was computed, it differs from the
    // one before (a still sequence drawing its picture again changes
    // nothing) and the current sequence does not paint itself (a movie
    // paints its own panel).
    bool Tick();
    // Stops the current sequence, the movie and both audio channels.
    void StopAll();
    // Starts the current sequence again (a movie is laid out anew).
    void RestartCurrent();
    std::uint32_t LastFrameTime() const { return FLastFrameTime; }
    // How many frames were computed, and how often one of them asked for
    // the raster to be shown.
    int Frames() const { return FFrames; }
    int RepaintRequests() const { return FRepaintRequests; }

    // ---- media: the host's players (none: nothing plays)
    void SetMediaSink(TMediaSink* Sink) { FSink = Sink; }

    // Disabling stops what plays.
    bool AudioDisabled() const { return FAudioDisabled; }
    void SetAudioDisabled(bool Value);
    bool MoviesDisabled() const { return FMoviesDisabled; }
    void SetMoviesDisabled(bool Value);

    void LoadAudio(const std::string& FileName, int Channel) override;
    void PlayAudio(bool Loop, int Channel) override;
    void StopAudio(int Channel);
    void PlayMovie(TMovieSequence& Sequence) override;
    void ShowMovie() override;
    void StopMovie() override;
    bool IsMoviePlaying() const override;

    // What each channel holds and whether the last load kept it.
    const std::string& AudioFileName(int Channel) const;
    bool AudioKept(int Channel) const;
    const std::string& MovieFileName() const { return FMovieFile; }

    // The actions decided lately (at least the last 512), oldest first.
    const std::vector<TMediaAction>& MediaActions() const { return FMediaActions; }
    static constexpr std::size_t MaxMediaActions = 1024;
    void ClearMediaActions() { FMediaActions.clear(); }

private:
    struct TAudioChannel {
        std::string FileName;
        bool Kept = false;
        bool Open = false;
    };
    TAudioChannel* Channel(int Index);
    bool IsPlaying(int Channel) const { return FSink && FSink->IsPlaying(Channel); }
    // Records the action and hands it to the players.
    void Emit(TMediaAction Action);

    bool HasControlSize() const { return FControlWidth > 0 && FControlHeight > 0; }

    TRasterPair FRasters;
    std::int32_t FControlWidth = 0, FControlHeight = 0;
    std::unique_ptr<TSequenceControler> FTimeline;
    TMediaSink* FSink = nullptr;
    std::uint32_t FLastFrameTime = 0;
    int FFrames = 0;
    int FRepaintRequests = 0;
    // The still sequence that drew the last frame: its next frame is the same.
    const TSequence* FStillSequence = nullptr;
    TAudioChannel FSound, FMusic;
    std::string FMovieFile;
    bool FMovieOpen = false;
    bool FAudioDisabled = false;
    bool FMoviesDisabled = false;
    std::vector<TMediaAction> FMediaActions;
};

} // namespace nocteva
