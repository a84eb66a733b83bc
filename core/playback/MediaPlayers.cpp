/*
 * Wraps one QMediaPlayer per file, for the show's audio channels and its movie. Open closes any
 * previous file, creates the Qt objects on first use, and blocks up to three seconds while the
 * back end loads. Play restarts from the beginning. A play that reaches its end calls OnCompleted
 * once for each setting of Notify, and Close, Stop and the destructor clear that path.
 * MovieLengthMilliseconds and MeasureMovie open a short-lived movie player to read a file's length
 * and picture size.
 */
#include "core/playback/MediaPlayers.h"

#include "core/model/MultimediaTools.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QTimer>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdlib>

namespace nocteva {

TMediaPlayer::TMediaPlayer(TKind Kind, QObject* Parent) : QObject(Parent), FKind(Kind) {}

TMediaPlayer::~TMediaPlayer()
{
    // No notification may reach an owner that is going.
    OnCompleted = nullptr;
    // The Qt children live on until QObject's destructor deletes them; disconnecting stops their
    // signals from reaching lambdas of a half-destroyed object.
    OnFrame = nullptr;
    if (FPlayer)
        FPlayer->disconnect(this);
    if (FSink)
        FSink->disconnect(this);
}

void TMediaPlayer::Create()
{
    if (FPlayer)
        return;
    FPlayer = new QMediaPlayer(this);
    if (FKind == mpkAudio) {
        FAudio = new QAudioOutput(this);
        FPlayer->setAudioOutput(FAudio);
    } else {
        // A movie's sound is not played: the sequences' audio channels carry
        // the show's sound.
        FSink = new QVideoSink(this);
        FPlayer->setVideoSink(FSink);
        connect(FSink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // Frames arriving after Close, and invalid ones, are dropped. The size is stored
            // before OnFrame, so a handler already sees NaturalSize.
            if (!FOpen || !frame.isValid())
                return;
            FNaturalSize = frame.size();
            if (OnFrame)
                OnFrame(frame);
        });
    }
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // Only a play that ran to its end counts as completed; closing or an
        // error is no success and repeats nothing.
        if (status != QMediaPlayer::EndOfMedia || !FOpen || !Notify)
            return;
        // Cleared before the call, so one setting of Notify yields at most one OnCompleted.
        Notify = false;
        if (OnCompleted)
            OnCompleted();
    });
    // Errors leave the player stopped; nobody is told.
    connect(FPlayer, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString&) {
        FFailed = true;
    });
}

void TMediaPlayer::Open(const std::string& FileName)
{
    Close();
    Create();
    FFileName = FileName;
    FOpen = true;
    FFailed = false;
    FPlayer->setSource(QUrl::fromLocalFile(QString::fromStdString(FileName)));
    // Opening is done when the back end has loaded the file or given up, as
    // with a device that opens synchronously: a file that cannot be opened
    // then never reports playing. User input waits meanwhile.
    if (FPlayer->mediaStatus() == QMediaPlayer::LoadingMedia && FPlayer->error() == QMediaPlayer::NoError) {
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        connect(FPlayer, &QMediaPlayer::mediaStatusChanged, &loop, &QEventLoop::quit);
        connect(FPlayer, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const auto status = FPlayer->mediaStatus();
    // A file still loading after the wait counts as failed as well.
    if (FPlayer->error() != QMediaPlayer::NoError || status == QMediaPlayer::InvalidMedia ||
        status == QMediaPlayer::NoMedia || status == QMediaPlayer::LoadingMedia)
        FFailed = true;
}

std::int64_t TMediaPlayer::LengthMilliseconds() const
{
    if (!FOpen || FFailed || !FPlayer)
        return -1;
    const qint64 duration = FPlayer->duration();
    // A zero or unknown duration is reported as -1.
    return duration > 0 ? static_cast<std::int64_t>(duration) : -1;
}

std::int32_t MovieLengthMilliseconds(const std::string& fileName)
{
    TMediaPlayer player(TMediaPlayer::mpkMovie, nullptr);
    player.Open(fileName);
    const std::int64_t length = player.LengthMilliseconds();
    player.Close();
    if (length < 0)
        return -1;
    return static_cast<std::int32_t>(
        MCITimeToMilliseconds(static_cast<std::uint32_t>(length), tfMilliseconds, 30, 0, 0));
}

QSize TMediaPlayer::DescribedSize() const
{
    if (!FOpen || FFailed || !FPlayer)
        return QSize();
    // The container's resolution is tried first, then the first video track's; an invalid or empty
    // size comes back as an empty QSize.
    QSize size = FPlayer->metaData().value(QMediaMetaData::Resolution).toSize();
    const QList<QMediaMetaData> tracks = FPlayer->videoTracks();
    if (!size.isValid() && !tracks.isEmpty())
        size = tracks.front().value(QMediaMetaData::Resolution).toSize();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

bool MeasureMovie(const std::string& fileName, TMovieMeasure& measure)
{
    // Reset first, so any failure leaves Length at -1 and Size empty.
    measure = TMovieMeasure{};
    TMediaPlayer player(TMediaPlayer::mpkMovie, nullptr);
    player.Open(fileName);
    if (player.Failed() || !player.IsOpen())
        return false;
    const std::int64_t length = player.LengthMilliseconds();
    if (length >= 0)
        measure.Length = static_cast<std::int32_t>(
            MCITimeToMilliseconds(static_cast<std::uint32_t>(length), tfMilliseconds, 30, 0, 0));
    measure.Size = player.DescribedSize();
    if (measure.Size.isEmpty()) {
        // Not described: the first picture tells.
        QEventLoop loop;
        // The first decoded picture quits the loop and a three-second timer bounds the wait. No
        // wait happens if Play already brought a picture or failed.
        player.OnFrame = [&loop](const QVideoFrame&) { loop.quit(); };
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        player.Play();
        if (player.NaturalSize().isEmpty() && !player.Failed())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        measure.Size = player.NaturalSize();
        // Cleared before returning, because the lambda refers to the local loop.
        player.OnFrame = nullptr;
    }
    player.Close();
    return !measure.Size.isEmpty();
}

void TMediaPlayer::Close()
{
    if (!FOpen)
        return;
    FOpen = false;
    // FOpen and Notify drop before stop, so status changes caused by stopping and unloading notify
    // nothing.
    Notify = false;
    FFileName.clear();
    FNaturalSize = QSize();
    FPlayer->stop();
    FPlayer->setSource(QUrl());
}

void TMediaPlayer::Play()
{
    if (!FOpen || FFailed)
        return;
    // A player standing mid-way or at its end is stopped first, so setPosition(0) and play() start
    // afresh.
    if (FPlayer->playbackState() != QMediaPlayer::StoppedState || FPlayer->position() > 0)
        FPlayer->stop();
    FPlayer->setPosition(0);
    FPlayer->play();
}

void TMediaPlayer::Stop()
{
    Notify = false;
    if (FOpen)
        FPlayer->stop();
}

bool TMediaPlayer::IsPlaying() const
{
    return FOpen && !FFailed && FPlayer->playbackState() == QMediaPlayer::PlayingState;
}

void PrepareMediaBackEnd()
{
    ::setenv("QT_XCB_GL_INTEGRATION", "none", 0);
}

} // namespace nocteva
