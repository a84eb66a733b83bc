/*
 * Plays a show engine in a widget and carries out its media decisions on three real players. The
 * engine reports actions through the TMediaSink interface to ApplyMediaAction, which picks the
 * sound, music or movie player by channel. Movie frames come back through MovieFrame into the
 * TMoviePanel child, which LayoutMovie places from MoviePanelBounds, the current movie sequence
 * and FMovieRect. Opening a movie clears FMovieRect, so the first frame always triggers a layout.
 */
#include "core/playback/AnimationControl.h"

#include "core/platform/Clock.h"

#include <QPainter>
#include <QVideoFrame>

namespace nocteva {

TMovieRect MoviePanelBounds(TMovieDisplaySize DisplaySize, std::int32_t Left, std::int32_t Top,
                            const TMovieRect& Natural, std::int32_t RasterWidth, std::int32_t RasterHeight,
                            std::int32_t ClientWidth, std::int32_t ClientHeight)
{
    // Full screen ignores the sequence's position and the movie's natural size.
    if (DisplaySize == TMovieDisplaySize::mdsFullScreen)
        return {0, 0, ClientWidth, ClientHeight};
    // Horizontal values are scaled against the widths and vertical ones against the heights, so
    // position and size follow the raster's stretch.
    const auto x = [&](std::int32_t v) { return ScaleCoordinate(v, ClientWidth, RasterWidth); };
    const auto y = [&](std::int32_t v) { return ScaleCoordinate(v, ClientHeight, RasterHeight); };
    return {x(Left), y(Top), x(Natural.Width), y(Natural.Height)};
}

// ---------------------------------------------------------------- TMoviePanel

TMoviePanel::TMoviePanel(QWidget* Parent) : QWidget(Parent)
{
    // The picture covers the panel: nothing to erase, nothing to keep.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without static contents, a resize repaints the whole panel, since the picture is stretched
    // anew.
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
    // Before a movie's first frame arrives, the panel is black.
    if (FPicture.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), FPicture);
}

// ---------------------------------------------------------------- TAnimationControl

TAnimationControl::TAnimationControl(QWidget* Owner)
    : TCustomGraphics(Owner), FPlayer(std::make_unique<TShowPlayer>()), FMoviePanel(new TMoviePanel(this)),
      FMoviePlayer(new TMediaPlayer(TMediaPlayer::mpkMovie, this)),
      FSoundPlayer(new TMediaPlayer(TMediaPlayer::mpkAudio, this)),
      FMusicPlayer(new TMediaPlayer(TMediaPlayer::mpkAudio, this))
{
    ShowRasters(FPlayer->Rasters());
    // The engine's media actions now reach this control's ApplyMediaAction and IsPlaying.
    FPlayer->SetMediaSink(this);
    FMoviePlayer->OnFrame = [this](const QVideoFrame& frame) { MovieFrame(frame); };
    // A looping file plays again each time it ran to its end.
    for (TMediaPlayer* player : {FSoundPlayer, FMusicPlayer})
        player->OnCompleted = [player] {
            // Captures the player, not the control, so each loop restarts only its own channel.
            player->Notify = true;
            player->Play();
        };
}

TAnimationControl::~TAnimationControl()
{
    // The engine stops its clones while the players they talk to still
    // exist; the rasters it painted go with it.
    FPlayer.reset();
}

void TAnimationControl::Tick()
{
    // Repaints only when the engine reports a frame that needs the raster shown.
    if (FPlayer->Tick())
        update();
}

int TAnimationControl::MillisecondsToNextFrame() const
{
    const std::uint32_t since = CurrentTime() - LastFrameTime();
    // Example: with the last frame at 1000 and now 1005, since is 5 and the wait is 16 ms; at
    // 1030, since is 30 and the wait is 1 ms, never 0.
    return since >= 21 ? 1 : static_cast<int>(21 - since);
}

void TAnimationControl::LayoutMovie()
{
    const auto* movie = dynamic_cast<const TMovieSequence*>(FPlayer->Current());
    // Any other sequence, or none, leaves the panel where it is.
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
    FPlayer->SetControlSize(ClientWidth(), ClientHeight());
    LayoutMovie();
}

TMediaPlayer* TAnimationControl::ChannelPlayer(int Index) const
{
    // Any index other than 0 and 1, such as 2, selects the movie player.
    return Index == 0 ? FSoundPlayer : Index == 1 ? FMusicPlayer : FMoviePlayer;
}

bool TAnimationControl::IsPlaying(int Channel) const
{
    return ChannelPlayer(Channel)->IsPlaying();
}

void TAnimationControl::MovieFrame(const QVideoFrame& Frame)
{
    FMoviePanel->SetPicture(Frame.toImage());
    // The natural size is known with the first picture.
    const QSize size = Frame.size();
    // Example: after an open FMovieRect is 0 x 0, so a first 640 x 480 frame differs, is stored
    // and lays the panel out; later frames of the same size skip the layout.
    if (size.width() != FMovieRect.Width || size.height() != FMovieRect.Height) {
        FMovieRect = {0, 0, size.width(), size.height()};
        LayoutMovie();
    }
}

void TAnimationControl::ApplyMediaAction(const TMediaAction& Action)
{
    TMediaPlayer* player = ChannelPlayer(Action.Channel);
    switch (Action.Kind) {
    case TMediaAction::maOpenAudio:
        player->Open(Action.FileName);
        break;
    case TMediaAction::maKeepAudio:
        // The channel keeps the file it has open; nothing is touched.
        break;
    case TMediaAction::maPlayAudio:
        // Notify comes from the action's Loop flag, and the completion handler set in the
        // constructor raises it again on each replay.
        player->Notify = Action.Loop;
        player->Play();
        break;
    case TMediaAction::maStopAudio:
        player->Close();
        break;
    case TMediaAction::maOpenMovie:
        player->Open(Action.FileName);
        // Shown at its natural size, which the first picture tells.
        FMovieRect = {};
        FMoviePanel->SetPicture(QImage());
        LayoutMovie();
        break;
    case TMediaAction::maShowMovie:
        player->Play();
        FMoviePanel->show();
        // repaint paints at once rather than waiting for the event loop, so the panel is drawn as
        // soon as it is shown.
        FMoviePanel->repaint();
        break;
    case TMediaAction::maStopMovie:
        player->Close();
        FMoviePanel->hide();
        break;
    }
}

} // namespace nocteva
