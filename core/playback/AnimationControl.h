#pragma once
// The control that plays a screensaver: a raster control whose frame raster
// has the project's resolution, owning the looping timeline of sequence
// clones and the movie, sound and music channels the sequences play through.
//
// The host calls Tick as often as it likes; a frame is computed at most once
// per 21 ms of the process clock, and the raster is repainted only when the
// current sequence does not paint itself (a movie paints its own panel).
//
// Every media operation also records the player action it decides on
// (MediaActions), so the sequences' audio and movie life cycle can be
// followed without listening to the players.

#include "core/graphics/GraphicObjects.h"
#include "core/model/Sequences.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/ScreenSaverSequences.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVideoFrame;

namespace nocteva {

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

// Left, top, width and height of a movie picture or of its panel.
struct TMovieRect {
    std::int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TMovieRect&) const = default;
};

// Where the movie panel goes in a control of ClientWidth x ClientHeight that
// shows a raster of RasterWidth x RasterHeight: a normal-size movie keeps its
// natural size relative to the raster, at the sequence's Left, Top (both
// scaled to the client); a full-screen movie covers the whole control.
TMovieRect MoviePanelBounds(TMovieDisplaySize DisplaySize, std::int32_t Left, std::int32_t Top,
                            const TMovieRect& Natural, std::int32_t RasterWidth, std::int32_t RasterHeight,
                            std::int32_t ClientWidth, std::int32_t ClientHeight);

// The child window a movie's pictures are painted into, stretched to it.
class TMoviePanel : public QWidget {
public:
    explicit TMoviePanel(QWidget* Parent);
    void SetPicture(const QImage& Picture);
    const QImage& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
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

    // ---- playing
    // Starts the first sequence; raises the list's index error when empty.
    void Start();
    // One frame when at least 21 ms passed since the last one.
    void Tick();
    // Stops the current sequence, the movie and both audio channels.
    void StopAll();
    // Starts the current sequence again (a movie is laid out anew).
    void RestartCurrent();
    std::uint32_t LastFrameTime() const { return FLastFrameTime; }
    // How often a computed frame asked for the raster to be repainted.
    int RepaintRequests() const { return FRepaintRequests; }

    // ---- the movie panel
    TMoviePanel& MoviePanel() const { return *FMoviePanel; }
    // The natural picture of the open movie (empty until it is known).
    const TMovieRect& MovieRect() const { return FMovieRect; }
    // Places the panel for the current movie sequence; nothing otherwise.
    void LayoutMovie();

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
    bool IsMoviePlaying() const;

    // What each channel holds and whether the last load kept it.
    const std::string& AudioFileName(int Channel) const;
    bool AudioKept(int Channel) const;
    const std::string& MovieFileName() const { return FMovieFile; }

    // The player actions decided lately (at least the last 512), oldest first.
    const std::vector<TMediaAction>& MediaActions() const { return FMediaActions; }
    static constexpr std::size_t MaxMediaActions = 1024;
    void ClearMediaActions() { FMediaActions.clear(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordMediaAction(TMediaAction action);
    struct TAudioChannel {
        std::string FileName;
        bool Kept = false;
        bool Open = false;
    };
    TAudioChannel* Channel(int Index);
    TMediaPlayer* Player(int Index) const;
    void MovieFrame(const QVideoFrame& Frame);

    std::unique_ptr<TSequenceControler> FTimeline;
    // Children: Qt's parent ownership frees them after the timeline.
    TMoviePanel* FMoviePanel;
    TMediaPlayer* FMoviePlayer;
    TMediaPlayer* FSoundPlayer;
    TMediaPlayer* FMusicPlayer;
    TMovieRect FMovieRect;
    std::uint32_t FLastFrameTime = 0;
    int FRepaintRequests = 0;
    TAudioChannel FSound, FMusic;
    std::string FMovieFile;
    bool FMovieOpen = false;
    bool FAudioDisabled = false;
    bool FMoviesDisabled = false;
    std::vector<TMediaAction> FMediaActions;
};

} // namespace nocteva
