// nocteva render PROJECT --out DIR ...: plays a show headless on a manual
// clock and writes the frames it computes, so authors can check a show or
// share it as a video, and reviewers can look at exact frames.

#include "apps/cli/CliSupport.h"

#include "core/model/ApplicationData.h"
#include "core/model/MultimediaTools.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/StreamBagDump.h"
#include "core/persistence/ReadFailure.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Streams.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ShowPlayer.h"
#include "core/translation/Dictionary.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>

#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nocteva::cli {

namespace {

constexpr std::string_view Name = "render";

constexpr std::string_view Help =
    "Usage: nocteva render PROJECT --out DIR [--step MS] [--from MS] [--to MS]\n"
    "                      [--size WxH] [--play-size WxH] [--sequence INDEX]\n"
    "                      [--video FILE] [--quiet]\n"
    "\n"
    "Plays PROJECT (a project .psc, a screensaver file .scr, or the screensaver\n"
    "file a setup program carries) without a screen, on a clock that starts at\n"
    "0 ms and moves STEP milliseconds per frame, and writes the frame after\n"
    "every step whose time lies in [FROM, TO] as\n"
    "DIR/frame-TTTTTTTT.png (T: the time in milliseconds, eight digits).\n"
    "The same project always gives the same bytes. Sound, music and movies are\n"
    "not played: a movie sequence ends after its first frame.\n"
    "\n"
    "  --out DIR       folder for the frames (made when missing)\n"
    "  --step MS       milliseconds per frame, at least 21 (default 40)\n"
    "  --from MS       first time to write (default 0)\n"
    "  --to MS         last time to write (default: the show's whole duration, or\n"
    "                  with --sequence that sequence's time with its transition)\n"
    "  --size WxH      scales each frame to exactly W x H pixels; the show plays\n"
    "                  at the project's resolution, as the player shows it\n"
    "  --play-size WxH plays the show on a raster of W x H pixels (even numbers)\n"
    "                  instead of the project's resolution: pictures keep their\n"
    "                  size and the show is laid out anew for that raster\n"
    "  --sequence N    plays only sequence N (counted from 0) with the transition\n"
    "                  in front of it, as the editor's preview does\n"
    "  --video FILE    also encodes the written frames into FILE with ffmpeg\n"
    "                  (--out may then be left out)\n"
    "  --quiet, -q     no progress line on the terminal\n"
    "\n"
    "Exit status: 0 when the frames were written, 1 when the project cannot be\n"
    "read or a frame or the video cannot be written, 2 on bad arguments. A frame\n"
    "file is written only where nothing or a regular file of that name is; one\n"
    "that cannot be written whole is removed.\n";

struct TRenderOptions {
    std::string Project;
    std::string Out;
    std::string Video;
    std::int64_t Step = 40;
    std::int64_t From = 0;
    std::optional<std::int64_t> To;
    std::int32_t Width = 0, Height = 0;         // of the frames; 0: the raster's
    std::int32_t PlayWidth = 0, PlayHeight = 0; // of the raster; 0: the project's resolution
    std::optional<std::int64_t> Sequence;
    bool Quiet = false;
};

std::optional<std::int64_t> ParseNumber(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The options, or nothing after a reported usage error.
std::optional<TRenderOptions> ParseOptions(const std::vector<std::string>& args, const TCliContext& context)
{
    TRenderOptions options;
    std::vector<std::string> files;
    const auto fail = [&](const std::string& message) {
        UsageError(Name, message, context);
        return std::nullopt;
    };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.Quiet = true;
            continue;
        }
        if (i + 1 >= args.size())
            return fail(arg + " needs a value");
        const std::string& value = args[++i];
        const auto number = [&](std::int64_t minimum) -> std::optional<std::int64_t> {
            const auto n = ParseNumber(value);
            if (!n || *n < minimum || *n > 0x7FFFFFFF)
                return std::nullopt;
            return n;
        };
        if (arg == "--out") {
            options.Out = value;
        } else if (arg == "--video") {
            options.Video = value;
        } else if (arg == "--step") {
            const auto n = number(21);
            if (!n)
                return fail("--step takes a whole number of milliseconds, at least 21, not \"" + value + "\"");
            options.Step = *n;
        } else if (arg == "--from" || arg == "--to") {
            const auto n = number(0);
            if (!n)
                return fail(arg + " takes a time in milliseconds (0 or more), not \"" + value + "\"");
            (arg == "--from" ? options.From : options.To.emplace()) = *n;
        } else if (arg == "--size" || arg == "--play-size") {
            const std::size_t x = value.find('x');
            const auto w = x == std::string::npos ? std::nullopt : ParseNumber(std::string_view(value).substr(0, x));
            const auto h = x == std::string::npos ? std::nullopt : ParseNumber(std::string_view(value).substr(x + 1));
            if (!w || !h || *w < 1 || *h < 1 || *w > 8192 || *h > 8192)
                return fail(arg + " takes WIDTHxHEIGHT, each 1 to 8192, not \"" + value + "\"");
            if (arg == "--size") {
                options.Width = static_cast<std::int32_t>(*w);
                options.Height = static_cast<std::int32_t>(*h);
            } else {
                // A raster is always of even size; an odd one would quietly grow.
                if (*w % 2 != 0 || *h % 2 != 0)
                    return fail("--play-size takes WIDTHxHEIGHT, each even, not \"" + value + "\"");
                options.PlayWidth = static_cast<std::int32_t>(*w);
                options.PlayHeight = static_cast<std::int32_t>(*h);
            }
        } else if (arg == "--sequence") {
            const auto n = number(0);
            if (!n)
                return fail("--sequence takes the index of a sequence (0 or more), not \"" + value + "\"");
            options.Sequence = *n;
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    if (files.size() != 1)
        return fail(files.empty() ? "no project given" : "one project at a time");
    options.Project = files.front();
    if (options.Out.empty() && options.Video.empty())
        return fail("--out DIR (or --video FILE) is needed");
    if (options.To && *options.To < options.From)
        return fail("--to lies before --from");
    return options;
}

// A project file, or the project a screensaver file carries.
std::unique_ptr<TScreenSaverProject> LoadShow(const std::string& file, std::int64_t& dataStart)
{
    const TFileLayout layout = DetectFileLayout(file);
    auto project = std::make_unique<TScreenSaverProject>();
    switch (layout.Kind) {
    case TFileKind::Project:
        if (!project->LoadFromFile(file))
            throw Exception("the file is empty");
        break;
    case TFileKind::ScreenSaver: {
        TScreenSaverInfo info;
        dataStart = layout.DataStart;
        LoadScreenSaverFile(file, info, project.get());
        break;
    }
    case TFileKind::Setup: {
        // The show of the screensaver file the setup program carries.
        TApplicationDataStream data(file, 0); // reading, others may read and write
        dataStart = layout.DataStart;
        data.SetPosition(layout.CarriedStart - layout.DataStart);
        TScreenSaverInfo info;
        if (!info.LoadFromStream(data) || !project->LoadFromStream(data))
            throw Exception("the carried screensaver file carries no project");
        break;
    }
    }
    return project;
}

// The engine needs no window, but fonts and pictures need a GUI
// application; a render needs no screen, and the offscreen platform draws the
// same pixels wherever it runs.
std::unique_ptr<QGuiApplication> MakeApplication()
{
    if (QGuiApplication::instance())
        return nullptr;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nocteva";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

std::string FrameFileName(const QDir& dir, std::int64_t time)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%08lld.png", static_cast<long long>(time));
    return dir.filePath(QString::fromLatin1(name)).toStdString();
}

// "no space left on device": the system's text, as part of a sentence.
std::string ErrorCause(int error)
{
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

std::string FileKind(mode_t mode)
{
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISDIR(mode))
        return "a folder";
    return "a special file";
}

// Writes BYTES as FILE, which must be a regular file or not be there: a
// frame is never written through a link or into a device. A file that
// cannot be written whole is removed. Gives the reason after the file's
// name when it fails, nothing when it worked.
std::optional<std::string> WriteFrameFile(const std::string& file, const QByteArray& bytes)
{
    struct stat status {};
    if (::lstat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return "is " + FileKind(status.st_mode) + ", not a regular file";
    // Without following a link, and without waiting for a reader should a
    // FIFO have taken the name since the look.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return "is a symbolic link, not a regular file";
        return "cannot be written: " + ErrorCause(error);
    }
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return "cannot be written: " + ErrorCause(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd); // not a file of ours: left as it is
        return "is " + FileKind(status.st_mode) + ", not a regular file";
    }
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0)
        return std::nullopt;
    ::unlink(file.c_str());
    return "cannot be written: " + ErrorCause(error);
}

// The frame as a PNG file. Encoded in memory, so a failing disk gives one
// message of ours and nothing from the PNG library.
std::optional<std::string> WritePng(const QImage& image, const std::string& file)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image))
        return "cannot be encoded: " + writer.errorString().toStdString();
    return WriteFrameFile(file, png);
}

// Frames go to ffmpeg as raw 32-bit pixels on its standard input.
class TVideoPipe {
public:
    bool Open(const std::string& file, std::int32_t width, std::int32_t height, std::int64_t step)
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            return false;
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(ffmpeg, {"-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-s",
                                QString("%1x%2").arg(width).arg(height), "-framerate", QString("1000/%1").arg(step),
                                "-i", "-", "-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-pix_fmt", "yuv420p",
                                QString::fromStdString(file)});
        return FProcess.waitForStarted();
    }
    // A 32-bit frame of the size given to Open, its lines without gaps.
    bool Write(const QImage& frame)
    {
        const auto* bytes = reinterpret_cast<const char*>(frame.constBits());
        const qint64 size = frame.sizeInBytes();
        if (FProcess.write(bytes, size) != size)
            return false;
        // Keep the pipe's buffer small: wait until ffmpeg took the frame.
        while (FProcess.bytesToWrite() > 0)
            if (!FProcess.waitForBytesWritten(30000))
                return false;
        return true;
    }
    bool Finish()
    {
        FProcess.closeWriteChannel();
        return FProcess.waitForFinished(-1) && FProcess.exitStatus() == QProcess::NormalExit &&
               FProcess.exitCode() == 0;
    }

private:
    QProcess FProcess;
};

int Run(const std::vector<std::string>& args, const TCliContext& context)
{
    const auto options = ParseOptions(args, context);
    if (!options)
        return ExitUsage;
    if (!CheckInputFile(Name, options->Project, context))
        return ExitFailure;
    if (!options->Video.empty() && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        context.Error(Name, "--video needs ffmpeg, which is not installed (or not on the PATH)");
        return ExitFailure;
    }
    std::string videoFile;
    if (!options->Video.empty()) {
        const auto checked = CheckOutputFile(Name, options->Video, {options->Project}, context);
        if (!checked)
            return ExitFailure;
        videoFile = *checked;
    }

    const auto application = MakeApplication();
    RegisterAllClasses();
    InitializeTranslation();

    std::unique_ptr<TScreenSaverProject> project;
    std::int64_t dataStart = 0;
    try {
        project = LoadShow(options->Project, dataStart);
    } catch (const EFOpenError&) {
        throw; // names the file itself
    } catch (const Exception& e) {
        return FileError(Name, options->Project, FailureText(e, dataStart), context);
    }
    const int count = project->Sequences().Count();
    if (count == 0)
        return FileError(Name, options->Project, "the show has no sequences", context);
    if (options->Sequence && *options->Sequence >= count)
        return UsageError(Name,
                          "--sequence " + std::to_string(*options->Sequence) + " names no sequence; the show has " +
                              Plural(count, "sequence") + ", counted from 0",
                          context);

    QDir out;
    if (!options->Out.empty()) {
        out.setPath(QString::fromStdString(options->Out));
        if (!out.mkpath(QStringLiteral(".")))
            return FileError(Name, options->Out, "the folder cannot be made", context);
    }

    // The clock is installed before the engine exists, so every time the
    // show reads comes from it.
    TManualClockScope clock(0);
    TShowPlayer control;
    // A render is silent, and a movie would run on the wall clock.
    control.SetAudioDisabled(true);
    control.SetMoviesDisabled(true);
    if (options->Sequence)
        control.FillFromSequence(*project, static_cast<int>(*options->Sequence));
    else
        control.FillFromProject(*project);
    if (options->PlayWidth > 0)
        control.SetRasterSize(options->PlayWidth, options->PlayHeight);
    // A sequence is on screen for its transition's time and then its own, as
    // the show's whole duration counts it.
    const auto sequenceDuration = [&](const TSequence& sequence) {
        return std::int64_t(sequence.Duration()) + sequence.TransitionDuration();
    };
    const std::int64_t to =
        options->To ? *options->To
                    : std::max<std::int64_t>(options->Sequence ? sequenceDuration(*project->Sequences().Items(
                                                                     int(*options->Sequence)))
                                                               : project->OverallDuration(),
                                             0);
    // Frames are the raster as it is, or scaled to the size asked.
    const QSize rasterSize(control.Raster().Width(), control.Raster().Height());
    const QSize frameSize = options->Width > 0 ? QSize(options->Width, options->Height) : rasterSize;

    TVideoPipe video;
    if (!options->Video.empty() && !video.Open(videoFile, frameSize.width(), frameSize.height(), options->Step)) {
        context.Error(Name, "ffmpeg could not be started");
        return ExitFailure;
    }

    int written = 0;
    // The frames to write: every step's time from the first at or after FROM up to TO.
    const std::int64_t first = std::max<std::int64_t>(1, (options->From + options->Step - 1) / options->Step) * options->Step;
    const std::int64_t frames = to >= first ? (to - first) / options->Step + 1 : 0;
    TTerminalProgress progress(Name, frames, options->Quiet, context);
    try {
        control.Start();
        for (std::int64_t time = options->Step; time <= to; time += options->Step) {
            clock.Clock().Set(static_cast<std::uint32_t>(time));
            control.Tick();
            if (time < options->From)
                continue;
            progress.Show(written, "frame " + std::to_string(written + 1) + " of " + std::to_string(frames));
            const TDIBRaster& raster = control.Raster();
            QImage frame(reinterpret_cast<const uchar*>(raster.Bits()), raster.Width(), raster.Height(),
                         raster.Width() * 4, QImage::Format_RGB32);
            if (frameSize != rasterSize)
                frame = frame.scaled(frameSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
            if (!options->Out.empty()) {
                const std::string file = FrameFileName(out, time);
                if (const auto failure = WritePng(frame, file)) {
                    progress.Finish();
                    return FileError(Name, file, *failure, context);
                }
            }
            if (!options->Video.empty() && !video.Write(frame)) {
                progress.Finish();
                context.Error(Name, "ffmpeg stopped taking frames");
                return ExitFailure;
            }
            ++written;
        }
        control.StopAll();
    } catch (const Exception& e) {
        progress.Finish();
        return FileError(Name, options->Project, "cannot be played: " + OneLineText(e.what()), context);
    }
    progress.Finish();
    if (!options->Video.empty() && !video.Finish())
        return FileError(Name, options->Video, "ffmpeg could not write the video", context);

    context.Out << Plural(written, "frame") << " rendered";
    if (!options->Out.empty())
        context.Out << " into " << options->Out;
    if (!options->Video.empty())
        context.Out << (options->Out.empty() ? " into " : " and ") << options->Video;
    context.Out << '\n';
    return ExitOk;
}

} // namespace

const TCliCommand RenderCommand = {Name, "play a show without a screen and write its frames", Help, Run};

} // namespace nocteva::cli
