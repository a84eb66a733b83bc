#pragma once
// The control that plays a screensaver: a raster control that owns one show
// engine (TShowPlayer), paints the engine's frame raster stretched over its
// client area, and owns the real movie, sound and music players the engine's
// media actions are applied to. The movie's pictures go into a child panel.
//
// The host calls Tick as often as it likes; the raster is repainted only
// when the engine computed a frame whose sequence does not paint itself.
// The engine's operations are offered here as well, for the hosts.

#include "core/graphics/GraphicObjects.h"
#include "core/model/Sequences.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/ShowPlayer.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QVideoFrame;

namespace nocteva {

class TScreenSaverProject;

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

class TAnimationControl : public TCustomGraphics, private TMediaSink {
public:
    explicit TAnimationControl(QWidget* Owner = nullptr);
    ~TAnimationControl() override;

    // The engine this control shows.
    TShowPlayer& Player() const { return *FPlayer; }

    // ---- the timeline of clones
    TSequenceControler& Timeline() const { return FPlayer->Timeline(); }
    TSequenceList& Sequences() const { return FPlayer->Sequences(); }
    // Raster of the project's resolution, then every sequence in list order.
    void FillFromProject(const TScreenSaverProject& Project) { FPlayer->FillFromProject(Project); }
    void FillFromSequence(const TScreenSaverProject& Project, int Index) { FPlayer->FillFromSequence(Project, Index); }
    void AddSequenceSized(std::int32_t Width, std::int32_t Height, const TSequence& Sequence)
    {
        FPlayer->AddSequenceSized(Width, Height, Sequence);
    }
    // A clone of the sequence's transition (when it has one), then a clone of
    // the sequence; both play on this control's engine.
    void AddSequence(const TSequence& Sequence) { FPlayer->AddSequence(Sequence); }
    TSequence* Current() const { return FPlayer->Current(); }
    TSequence* PeekNext() const { return FPlayer->PeekNext(); }

    // ---- playing
    // Starts the first sequence; raises the list's index error when empty.
    void Start() { FPlayer->Start(); }
    // One frame when at least 21 ms passed since the last one.
    void Tick();
    // Stops the current sequence, the movie and both audio channels.
    void StopAll() { FPlayer->StopAll(); }
    // Starts the current sequence again (a movie is laid out anew).
    void RestartCurrent() { FPlayer->RestartCurrent(); }
    std::uint32_t LastFrameTime() const { return FPlayer->LastFrameTime(); }
    // How long a frame loop waits before its next Tick: until 21 ms have
    // passed since the last frame, at least 1 ms.
    int MillisecondsToNextFrame() const;
    // How often a computed frame asked for the raster to be repainted.
    int RepaintRequests() const { return FPlayer->RepaintRequests(); }

    // ---- the movie panel
    TMoviePanel& MoviePanel() const { return *FMoviePanel; }
    // The natural picture of the open movie (empty until it is known).
    const TMovieRect& MovieRect() const { return FMovieRect; }
    // Places the panel for the current movie sequence; nothing otherwise.
    void LayoutMovie();

    // ---- disabled flags: disabling stops what plays
    bool AudioDisabled() const { return FPlayer->AudioDisabled(); }
    void SetAudioDisabled(bool Value) { FPlayer->SetAudioDisabled(Value); }
    bool MoviesDisabled() const { return FPlayer->MoviesDisabled(); }
    void SetMoviesDisabled(bool Value) { FPlayer->SetMoviesDisabled(Value); }

    // ---- media operations of the sequences; player errors never escape
    // Channel 0 is the sound, 1 the music.
    void LoadAudio(const std::string& FileName, int Channel) { FPlayer->LoadAudio(FileName, Channel); }
    void PlayAudio(bool Loop, int Channel) { FPlayer->PlayAudio(Loop, Channel); }
    void StopAudio(int Channel) { FPlayer->StopAudio(Channel); }
    void PlayMovie(TMovieSequence& Sequence) { FPlayer->PlayMovie(Sequence); }
    void ShowMovie() { FPlayer->ShowMovie(); }
    void StopMovie() { FPlayer->StopMovie(); }
    bool IsMoviePlaying() const { return FPlayer->IsMoviePlaying(); }

    // What each channel holds and whether the last load kept it.
    const std::string& AudioFileName(int Channel) const { return FPlayer->AudioFileName(Channel); }
    bool AudioKept(int Channel) const { return FPlayer->AudioKept(Channel); }
    const std::string& MovieFileName() const { return FPlayer->MovieFileName(); }

    // The player actions decided lately (at least the last 512), oldest first.
    const std::vector<TMediaAction>& MediaActions() const { return FPlayer->MediaActions(); }
    static constexpr std::size_t MaxMediaActions = TShowPlayer::MaxMediaActions;
    void ClearMediaActions() { FPlayer->ClearMediaActions(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The engine's actions, applied to the real players.
    void ApplyMediaAction(const TMediaAction& Action) override;
    bool IsPlaying(int Channel) const override;
    TMediaPlayer* ChannelPlayer(int Channel) const;
    void MovieFrame(const QVideoFrame& Frame);

    std::unique_ptr<TShowPlayer> FPlayer;
    // Children: Qt's parent ownership frees them after the engine.
    TMoviePanel* FMoviePanel;
    TMediaPlayer* FMoviePlayer;
    TMediaPlayer* FSoundPlayer;
    TMediaPlayer* FMusicPlayer;
    TMovieRect FMovieRect;
};

} // namespace nocteva
