// ScreenSaver: the player. Its screensaver travels inside its own program
// file. The command line picks the mode: the full-screen show, the preview
// inside a foreign window, the screensaver daemon's window, the
// configuration, or the old password change.

#include "apps/player/ConfigurationForm.h"
#include "apps/player/SaveScreenForms.h"
#include "apps/player/ScreenSaverUtils.h"
#include "apps/player/XWindows.h"
#include "core/graphics/Processor.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/WorkingFiles.h"
#include "core/playback/MediaPlayers.h"
#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nocteva {
namespace {

// ---- terminating signals
//
// SIGTERM, SIGINT and SIGHUP end every mode the ordinary way: the handler
// only writes the signal into a pipe, and the event loop ends the show, so
// the display mode is restored and every working file goes with its owner.
// The working files' own handlers (installed later) remove the files first
// and then hand the signal on to this one.
int GSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t GSignal = 0;
constexpr int kTerminatingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnTerminatingSignal(int sig)
{
    const int savedErrno = errno;
    if (GSignal == 0)
        GSignal = sig;
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(GSignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void InstallSignalHandlers()
{
    if (::pipe2(GSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    for (int sig : kTerminatingSignals) {
        struct sigaction sa {};
        sa.sa_handler = OnTerminatingSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
}

// Ends the process by the signal that asked for it, now that everything is
// cleaned up, so that whoever sent it sees it.
[[noreturn]] void EndBySignal(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

// ---- one player per user and display

// The instance's socket: a name in the abstract namespace, so no folder and
// no length of TMPDIR or of the runtime folder can keep it from working (a
// socket path holds at most 107 bytes), and nothing is left behind. Such a
// name is open to every user, so each side checks that the other is run by
// this user before it believes it.
QString InstanceSocketName()
{
    const QByteArray display = qgetenv("DISPLAY").isEmpty() ? QByteArrayLiteral("default") : qgetenv("DISPLAY");
    // A display name may be long (a host name): its hash keeps the name short.
    const QByteArray hash = QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("nocteva-player.%1.%2").arg(::getuid()).arg(QLatin1String(hash));
}

// Whether the process at the other end of the connected socket is run by
// this user.
bool PeerIsThisUser(qintptr descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

class TSingleInstance {
public:
    // False when another player of this user runs on this display: it was
    // asked to come to the front.
    bool Acquire(std::function<void()> onRaise)
    {
        const QString name = InstanceSocketName();
        if (AskRunningToRaise(name))
            return false;
        FServer.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (!FServer.listen(name)) {
            // Just taken by a player that started at the same moment?
            if (AskRunningToRaise(name))
                return false;
            // Without it the player still plays, but a second one would too.
            std::fprintf(stderr, "ScreenSaver: cannot listen on the instance socket \"%s\": %s\n",
                         name.toLocal8Bit().constData(), FServer.errorString().toLocal8Bit().constData());
            return true;
        }
        QObject::connect(&FServer, &QLocalServer::newConnection, [this, onRaise] {
            while (QLocalSocket* socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                if (PeerIsThisUser(socket->socketDescriptor()))
                    onRaise();
                else
                    socket->abort();
            }
        });
        return true;
    }

private:
    static bool AskRunningToRaise(const QString& name)
    {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(name);
        if (!socket.waitForConnected(1000))
            return false;
        if (!PeerIsThisUser(socket.socketDescriptor())) {
            std::fprintf(stderr, "ScreenSaver: the instance socket \"%s\" belongs to another user; ignored\n",
                         name.toLocal8Bit().constData());
            return false;
        }
        socket.write("raise\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        return true;
    }

    QLocalServer FServer;
};

// On a platform without a screen nobody could answer a message box: the
// message goes to stderr and counts as the safe answer.
void ReportMessagesOnStderr()
{
    TDialogPresenter presenter;
    presenter.MessageBox = [](const std::string& caption, const std::string& text, unsigned flags) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return (flags & mbButtonsMask) == mbOK ? idOK : idCancel;
    };
    presenter.InputQuery = [](const std::string&, const std::string&, std::string&) { return false; };
    SetDialogPresenter(presenter);
}

void ShowError(const std::string& text)
{
    ApplicationMessageBox(text, TranslateText("msgTitleError"), mbOK | mbIconError);
}

int RunPlayer(int& argc, char** argv)
{
    RegisterAllClasses();
    // The design's floating-point set-up: single precision, truncation. The
    // control word is recorded for the numeric helpers, never loaded into
    // the processor, where it would reach the toolkit's code too.
    TFloatingPointUnit::ResetFPU();
    TFloatingPointUnit::SetPrecision(0);
    TFloatingPointUnit::SetRounding(3);

    PrepareMediaBackEnd();
    QApplication app(argc, argv);
    // Window titles are the windows' own: without a display name the toolkit
    // appends nothing to them.
    QApplication::setApplicationName(QStringLiteral("ScreenSaver"));

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const TSaverCommandLine commandLine = ParseSaverCommandLine(args);
    // The daemon's modes and the preview run where nobody may be there to
    // answer a box (or it would wait hidden under the daemon's window):
    // every message goes to stderr.
    const bool daemonMode = commandLine.Host != TSaverHost::Classic || commandLine.SaverMode == smPreview;
    const QString platform = QGuiApplication::platformName();
    const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    if (headless || daemonMode)
        ReportMessagesOnStderr();
    InitializeTranslation();

    // What ends the running mode on a signal; set by each mode.
    std::function<void()> terminate = [] { QCoreApplication::exit(0); };
    QSocketNotifier signalNotifier(GSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&] {
        char buffer[16];
        while (::read(GSignalPipe[0], buffer, sizeof buffer) > 0) {
        }
        RequestTermination();
        terminate();
        QCoreApplication::exit(0);
    });

    if (commandLine.SaverMode == smChangePassword) {
        // The password of the old systems' screensavers has no counterpart
        // here: the daemon locks the screen with the user's own password.
        ShowError(TranslateText("msgNoScreenSaverPassword"));
        return 1;
    }

    // One show or configuration dialog per user and display. The daemon's
    // modes and the preview never hand over: the daemon starts one player
    // per monitor, and a dialog or a show must not keep them from drawing.
    QWidget* mainWindow = nullptr;
    TSingleInstance instance;
    if (!headless && !daemonMode && !instance.Acquire([&mainWindow] {
            if (mainWindow) {
                mainWindow->raise();
                mainWindow->activateWindow();
            }
        }))
        return 0;

    const bool configure = commandLine.SaverMode != smShow && commandLine.SaverMode != smPreview;
    std::unique_ptr<TScreenSaverInfo> info;
    std::unique_ptr<TScreenSaverProject> project;
    try {
        // A failure to read is reported once by the read itself.
        const bool read = configure ? ReadScreenSaverInfo(info) : ReadScreenSaver(info, project);
        if (!read)
            return 1;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return 1;
    }
    if (TerminationRequested())
        return 0;
    try {
        info->LoadUserProperties();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ScreenSaver: %s\n", e.what()); // the defaults stay
    }

    if (configure) {
        // The dialog is the main window in this mode; a signal closes it as
        // the user would, so the options are saved.
        const int result = RunConfigurationDialog(*info, [&](TfrmConfiguration& dialog) {
            mainWindow = &dialog;
            terminate = [&dialog] { dialog.reject(); };
        });
        mainWindow = nullptr;
        terminate = [] { QCoreApplication::exit(0); };
        return result;
    }

    // Into a window of someone else's: the daemon's (-root), the one named
    // (-window-id ID) or the preview's parent (/p ID). The show ends when
    // that window goes.
    const std::uint32_t hostWindow = commandLine.Host == TSaverHost::Root ? DaemonWindow() : commandLine.ParentWindow;
    if (commandLine.Host != TSaverHost::Classic || hostWindow != 0) {
        const char* const mode = commandLine.Host == TSaverHost::Root       ? "-root"
                                 : commandLine.Host == TSaverHost::WindowId ? "-window-id"
                                                                            : "/p";
        std::string error;
        TXScreenHost host(*project, info->UserProperties(), hostWindow);
        if (!host.Start(error)) {
            ShowError(std::string("ScreenSaver ") + mode + ": " + error);
            return 1;
        }
        terminate = [&host] { host.Stop(); };
        return app.exec();
    }

    if (commandLine.SaverMode == smShow) {
        TfrmSaveScreen form(*info, project.get());
        mainWindow = &form;
        terminate = [&form] { form.Terminate(); };
        form.showFullScreen();
        return app.exec();
    }

    // The preview without a window to play in: a window of its own.
    TfrmPreview form(*info, project.get());
    mainWindow = &form;
    terminate = [&form] { form.Terminate(); };
    form.show();
    return app.exec();
}

} // namespace
} // namespace nocteva

int main(int argc, char** argv)
{
    nocteva::InstallSignalHandlers();
    // What killed programs left behind goes when any of them starts.
    nocteva::SweepWorkingFolders();
    int result;
    try {
        result = nocteva::RunPlayer(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ScreenSaver: %s\n", e.what());
        result = 1;
    }
    if (nocteva::GSignal != 0)
        nocteva::EndBySignal(nocteva::GSignal);
    return result;
}
