#pragma once
// The control that plays a screensaver: a raster control whose frame raster
// has the project's resolution, owning the looping timeline of sequence
// clones and the movie, sound and music channels the sequences play through.
//
// This first form carries what the sequences ask of the control: the frame
// raster, the timeline with its clones, the disabled flags and the media
// operations with their channel bookkeeping (which file each audio channel
// holds, the kept-file rule). It plays no media yet: each operation records
// the player action it decides on, so the sequences' audio and movie life
// cycle can be followed. The players, the frame gate of Tick and the movie
// panel come with the control's playing machinery.

#include "core/graphics/GraphicObjects.h"
#include "core/model/Sequences.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TMovieSequence;
class TScreenSaverProject;
class TScreenSaverSequence;

// One action the control hands to a player.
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

class TAnimationControl : public TCustomGraphics {
public:
    explicit TAnimationControl(QWidget* Owner = nullptr);
    ~TAnimationControl() override;

    // ---- the timeline of clones
    TSequenceControler& Timeline() const { return *FTimeline; }
    TSequenceList& Sequences() const { return FTimeline->Sequences(); }
    // Raster of the project's resolution, then every sequence in list order.
    void FillFromProject(const TScreenSaverProject& Project);
    void FillFromSequence(const TScreenSaverProject& Project, int Index);
    void AddSequenceSized(std::int32_t Width, std::int32_t Height, const TSequence& Sequence);
    // A clone of the sequence's transition (when it has one), then a clone of
    // the sequence; both play on this control.
    void AddSequence(const TSequence& Sequence);
    TSequence* Current() const { return FTimeline->Current(); }
    TSequence* PeekNext() const { return FTimeline->PeekNext(); }

    // ---- disabled flags: disabling stops what plays
    bool AudioDisabled() const { return FAudioDisabled; }
    void SetAudioDisabled(bool Value);
    bool MoviesDisabled() const { return FMoviesDisabled; }
    void SetMoviesDisabled(bool Value);

    // ---- media operations of the sequences; player errors never escape
    // Channel 0 is the sound, 1 the music.
    void LoadAudio(const std::string& FileName, int Channel);
    void PlayAudio(bool Loop, int Channel);
    void StopAudio(int Channel);
    void PlayMovie(TMovieSequence& Sequence);
    void ShowMovie();
    void StopMovie();
    bool IsMoviePlaying() const { return FMoviePlaying; }

    // What each channel holds and whether the last load kept it.
    const std::string& AudioFileName(int Channel) const;
    bool AudioKept(int Channel) const;
    const std::string& MovieFileName() const { return FMovieFile; }

    // The player actions decided so far, oldest first.
    const std::vector<TMediaAction>& MediaActions() const { return FMediaActions; }
    void ClearMediaActions() { FMediaActions.clear(); }

private:
    struct TAudioChannel {
        std::string FileName;
        bool Kept = false;
        bool Open = false;
    };
    TAudioChannel* Channel(int Index);

    std::unique_ptr<TSequenceControler> FTimeline;
    TAudioChannel FSound, FMusic;
    std::string FMovieFile;
    bool FMovieOpen = false;
    // No player yet: nothing reports playing, so a movie sequence ends after
    // its first frame and a kept audio file is restarted.
    bool FMoviePlaying = false;
    bool FAudioDisabled = false;
    bool FMoviesDisabled = false;
    std::vector<TMediaAction> FMediaActions;
};

} // namespace nocteva
