#pragma once
// One player of the animation control over Qt Multimedia: a file opened with
// the back end chosen from the file, played from the start, closed; it tells
// whether it plays and, when asked to notify, that it reached the end of the
// media. Closing aborts a play without a notification. Errors of the back
// end are swallowed: the file then simply does not play.
//
// The back end is created with the first file, so a control that never plays
// media (a preview with audio and movies disabled) starts no media machinery.

#include <QObject>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

namespace nocteva {

class TMediaPlayer : public QObject {
public:
    enum TKind { mpkAudio, mpkMovie };
    TMediaPlayer(TKind Kind, QObject* Parent);
    ~TMediaPlayer() override;

    void Open(const std::string& FileName);
    void Close();
    bool IsOpen() const { return FOpen; }
    const std::string& FileName() const { return FFileName; }
    // Plays from the start, rewinding a player that stands at its end.
    void Play();
    // Stops playing and keeps the file open, without a notification.
    void Stop();
    bool IsPlaying() const;
    // The open file cannot play (the back end refused it or gave up).
    bool Failed() const { return FOpen && FFailed; }
    // The natural size of a movie's picture; empty until a picture came.
    QSize NaturalSize() const { return FNaturalSize; }
    // The length of the open file in milliseconds; -1 when none can play.
    std::int64_t LengthMilliseconds() const;
    // A movie's picture size as its file describes it; empty when unknown.
    QSize DescribedSize() const;

    // Set: the next successful end of the media calls OnCompleted.
    bool Notify = false;
    std::function<void()> OnCompleted;
    // A movie's pictures as they are decoded.
    std::function<void(const QVideoFrame&)> OnFrame;

private:
    void Create();

    TKind FKind;
    QMediaPlayer* FPlayer = nullptr; // children of this object
    QAudioOutput* FAudio = nullptr;
    QVideoSink* FSink = nullptr;
    std::string FFileName;
    QSize FNaturalSize;
    bool FOpen = false;
    bool FFailed = false; // the open file cannot play
};

// The length of a movie file as a sequence's duration in milliseconds, or -1
// when it cannot be opened. The players report lengths in milliseconds.
std::int32_t MovieLengthMilliseconds(const std::string& fileName);

// What the editor needs of a movie: its length (milliseconds, -1 when the
// back end cannot tell) and the natural size of its picture.
struct TMovieMeasure {
    std::int32_t Length = -1;
    QSize Size;
};
// False when the file cannot be opened or shows no picture. The size comes
// from the file's description, or else from its first decoded picture.
bool MeasureMovie(const std::string& fileName, TMovieMeasure& measure);

// Called before the application object exists. A movie's pictures are taken
// as plain pixels; where the X platform offers OpenGL, the GStreamer back end
// asks the decoder for pictures in GL memory instead, the pipeline fails
// after its first pictures ("Internal data stream error") and every later
// open fails at once. So the platform offers no OpenGL (nothing here draws
// with it), unless the user's environment chose otherwise.
void PrepareMediaBackEnd();

} // namespace nocteva
