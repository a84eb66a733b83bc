#include "core/playback/AnimationControl.h"

#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/TransitionSequences.h"

#include <QPainter>
#include <QVideoFrame>

namespace nocteva {

void TAnimationControl::RecordMediaAction(TMediaAction action)
{
    // Only the recent past is kept: a show plays for hours.
    if (FMediaActions.size() >= MaxMediaActions)
        FMediaActions.erase(FMediaActions.begin(), FMediaActions.begin() + MaxMediaActions / 2);
    FMediaActions.push_back(std::move(action));
}

TMovieRect MoviePanelBounds(TMovieDisplaySize DisplaySize, std::int32_t Left, std::int32_t Top,
                            const TMovieRect& Natural, std::int32_t RasterWidth, std::int32_t RasterHeight,
                            std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    if (DisplaySize == TMovieDisplaySize::mdsFullScreen)
        return {0, 0, ClientWidth, ClientHeight};
    const auto x = [&](std::int32_t v) { return ScaleCoordinate(v, ClientWidth, RasterWidth); };
    const auto y = [&](std::int32_t v) { return ScaleCoordinate(v, ClientHeight, RasterHeight); };
    return {x(Left), y(Top), x(Natural.Width), y(Natural.Height)};
}

// ---------------------------------------------------------------- TMoviePanel

TMoviePanel::TMoviePanel(QWidget* Parent) : QWidget(Parent)
{
    // The picture covers the panel: nothing to erase, nothing to keep.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents, false);
    hide();
}

void TMoviePanel::SetPicture(const QImage& Picture)
{
    FPicture = Picture;
    update();
}

void TMoviePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FPicture.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), FPicture);
}

// ---------------------------------------------------------------- TAnimationControl

TAnimationControl::TAnimationControl(QWidget* Owner)
    : TCustomGraphics(Owner), FTimeline(std::make_unique<TSequenceControler>()), FMoviePanel(new TMoviePanel(this)),
      FMoviePlayer(new TMediaPlayer(TMediaPlayer::mpkMovie, this)),
      FSoundPlayer(new TMediaPlayer(TMediaPlayer::mpkAudio, this)),
      FMusicPlayer(new TMediaPlayer(TMediaPlayer::mpkAudio, this))
{
    // The particle waves draw through the back raster.
    SetDoubleBuffered(true);
    FTimeline->SetLoop(true);
    FMoviePlayer->OnFrame = [this](const QVideoFrame& frame) { MovieFrame(frame); };
    // A looping file plays again each time it ran to its end.
    for (TMediaPlayer* player : {FSoundPlayer, FMusicPlayer})
        player->OnCompleted = [player] {
            player->Notify = true;
            player->Play();
        };
}

TAnimationControl::~TAnimationControl()
{
    // The clones stop while the channels they talk to still exist.
    FTimeline.reset();
}

void TAnimationControl::FillFromProject(const TScreenSaverProject& Project)
{
    SetRasterSize(Project.ScreenSaverInfo().ScreenWidth(), Project.ScreenSaverInfo().ScreenHeight());
    for (int i = 0; i < Project.Sequences().Count(); ++i)
        AddSequence(*Project.Sequences().Items(i));
}

void TAnimationControl::FillFromSequence(const TScreenSaverProject& Project, int Index)
{
    SetRasterSize(Project.ScreenSaverInfo().ScreenWidth(), Project.ScreenSaverInfo().ScreenHeight());
    AddSequence(*Project.Sequences().Items(Index));
}

void TAnimationControl::AddSequenceSized(std::int32_t Width, std::int32_t Height, const TSequence& Sequence)
{
    SetRasterSize(Width, Height);
    AddSequence(Sequence);
}

void TAnimationControl::AddSequence(const TSequence& Sequence)
{
    const auto adopt = [this](std::unique_ptr<TSequence> clone) {
        if (auto* s = dynamic_cast<TScreenSaverSequence*>(clone.get()))
            s->SetAnimator(this);
        FTimeline->Sequences().Add(std::move(clone));
    };
    // The transition plays right before the page it leads into.
    if (const auto* blendable = dynamic_cast<const TBlendableSequence*>(&Sequence))
        if (blendable->Transition())
            adopt(blendable->Transition()->CloneAs<TSequence>());
    adopt(Sequence.CloneAs<TSequence>());
}

void TAnimationControl::Start()
{
    FTimeline->Start();
    FLastFrameTime = CurrentTime();
}

void TAnimationControl::Tick()
{
    if (!FTimeline->Current())
        return;
    const std::uint32_t now = CurrentTime();
    // Unsigned, so a clock that wrapped still counts forward.
    if (now - FLastFrameTime <= 20)
        return;
    FLastFrameTime = now;
    FTimeline->Frame();
    const auto* current = dynamic_cast<const TScreenSaverSequence*>(FTimeline->Current());
    // A plain timed sequence has no picture of its own but still lives in
    // the raster; only a sequence that paints itself is left alone.
    if (FTimeline->Current() && (!current || current->NeedsRepaint())) {
        ++FRepaintRequests;
        update();
    }
}

void TAnimationControl::StopAll()
{
    FTimeline->Stop();
    StopMovie();
    StopAudio(0);
    StopAudio(1);
}

void TAnimationControl::RestartCurrent()
{
    FTimeline->RestartCurrent();
}

void TAnimationControl::LayoutMovie()
{
    const auto* movie = dynamic_cast<const TMovieSequence*>(FTimeline->Current());
    if (!movie)
        return;
    const TMovieRect r = MoviePanelBounds(movie->MovieDisplaySize, movie->Left, movie->Top, FMovieRect,
                                          Raster().Width(), Raster().Height(), ClientWidth(), ClientHeight());
    // The movie is stretched to the panel, which paints its pictures so.
    FMoviePanel->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

void TAnimationControl::resizeEvent(QResizeEvent* event)
{
    TCustomGraphics::resizeEvent(event);
    LayoutMovie();
}

void TAnimationControl::SetAudioDisabled(bool Value)
{
    FAudioDisabled = Value;
    if (Value) {
        StopAudio(0);
        StopAudio(1);
    }
}

void TAnimationControl::SetMoviesDisabled(bool Value)
{
    FMoviesDisabled = Value;
    if (Value)
        StopMovie();
}

TMediaPlayer* TAnimationControl::Player(int Index) const
{
    return Index == 0 ? FSoundPlayer : FMusicPlayer;
}

bool TAnimationControl::IsMoviePlaying() const
{
    return FMoviePlayer->IsPlaying();
}

void TAnimationControl::MovieFrame(const QVideoFrame& Frame)
{
    FMoviePanel->SetPicture(Frame.toImage());
    // The natural size is known with the first picture.
    const QSize size = Frame.size();
    if (size.width() != FMovieRect.Width || size.height() != FMovieRect.Height) {
        FMovieRect = {0, 0, size.width(), size.height()};
        LayoutMovie();
    }
}

TAnimationControl::TAudioChannel* TAnimationControl::Channel(int Index)
{
    return Index == 0 ? &FSound : Index == 1 ? &FMusic : nullptr;
}

const std::string& TAnimationControl::AudioFileName(int Index) const
{
    static const std::string none;
    return Index == 0 ? FSound.FileName : Index == 1 ? FMusic.FileName : none;
}

bool TAnimationControl::AudioKept(int Index) const
{
    return Index == 0 ? FSound.Kept : Index == 1 && FMusic.Kept;
}

void TAnimationControl::LoadAudio(const std::string& FileName, int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (FAudioDisabled || !channel)
        return;
    if (channel->Open && FileName == channel->FileName) {
        // The same file stays open and is not restarted while it plays.
        channel->Kept = true;
        RecordMediaAction({TMediaAction::maKeepAudio, FileName, Index, false});
        return;
    }
    // Opening another file closes the one the channel had, which stops it.
    channel->FileName = FileName;
    channel->Open = true;
    RecordMediaAction({TMediaAction::maOpenAudio, FileName, Index, false});
    Player(Index)->Open(FileName);
}

void TAnimationControl::PlayAudio(bool Loop, int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (FAudioDisabled || !channel)
        return;
    // A kept file that still plays goes on without a break.
    if (channel->Kept && Player(Index)->IsPlaying())
        return;
    channel->Kept = false;
    RecordMediaAction({TMediaAction::maPlayAudio, channel->FileName, Index, Loop});
    Player(Index)->Notify = Loop;
    Player(Index)->Play();
}

void TAnimationControl::StopAudio(int Index)
{
    TAudioChannel* channel = Channel(Index);
    if (!channel || !channel->Open)
        return;
    // A closed channel holds no file: loading the same file again opens it
    // again instead of keeping a file that can no longer play.
    RecordMediaAction({TMediaAction::maStopAudio, channel->FileName, Index, false});
    Player(Index)->Close();
    channel->FileName.clear();
    channel->Open = false;
    channel->Kept = false;
}

void TAnimationControl::PlayMovie(TMovieSequence& Sequence)
{
    if (FMoviesDisabled)
        return;
    FMovieFile = Sequence.MovieFileName();
    FMovieOpen = true;
    RecordMediaAction({TMediaAction::maOpenMovie, FMovieFile, -1, false});
    FMoviePlayer->Open(FMovieFile);
    // Shown at its natural size, which the first picture tells.
    FMovieRect = {};
    FMoviePanel->SetPicture(QImage());
    LayoutMovie();
}

void TAnimationControl::ShowMovie()
{
    if (FMoviesDisabled || !FMovieOpen)
        return;
    RecordMediaAction({TMediaAction::maShowMovie, FMovieFile, -1, false});
    FMoviePlayer->Play();
    FMoviePanel->show();
    FMoviePanel->repaint();
}

void TAnimationControl::StopMovie()
{
    if (!FMovieOpen)
        return;
    RecordMediaAction({TMediaAction::maStopMovie, FMovieFile, -1, false});
    FMovieOpen = false;
    FMoviePlayer->Close();
    FMoviePanel->hide();
    FMovieFile.clear();
}

} // namespace nocteva
