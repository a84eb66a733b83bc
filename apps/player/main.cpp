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
#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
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
#include <sys/stat.h>
#include <unistd.h>

namespace nocteva {
namespace {

const char* const kApplicationTitle = "Roduda Vodor Odurazo";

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

// Where the instance's socket lives: the user's runtime folder when there is
// one (only the user can reach it), else the temporary folder.
QString InstanceSocketName()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (folder.isEmpty() || ::stat(folder.toLocal8Bit().constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid())
        folder = QString::fromStdString(TempFolder());
    QString display = qEnvironmentVariable("DISPLAY", QStringLiteral("default"));
    for (QChar& c : display)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return folder + QLatin1Char('/') + QLatin1String(kApplicationTitle) + QLatin1Char('.') +
           QString::number(::getuid()) + QLatin1Char('.') + display;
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
        FServer.setSocketOptions(QLocalServer::UserAccessOption);
        if (!FServer.listen(name)) {
            // Left behind by a player that did not end normally, or just taken.
            if (AskRunningToRaise(name))
                return false;
            QLocalServer::removeServer(name);
            FServer.listen(name); // without it the player still plays
        }
        QObject::connect(&FServer, &QLocalServer::newConnection, [this, onRaise] {
            while (QLocalSocket* socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                onRaise();
            }
        });
        return true;
    }

private:
    static bool AskRunningToRaise(const QString& name)
    {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(1000))
            return false;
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ScreenSaver"));
    QApplication::setApplicationDisplayName(QLatin1String(kApplicationTitle));
    const QString platform = QGuiApplication::platformName();
    const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    if (headless)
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

    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    const TSaverCommandLine commandLine = ParseSaverCommandLine(args);

    if (commandLine.SaverMode == smChangePassword) {
        // The password of the old systems' screensavers has no counterpart here.
        ShowError("Error accessing mpr.dll");
        return 1;
    }

    QWidget* mainWindow = nullptr;
    TSingleInstance instance;
    if (!headless && !instance.Acquire([&mainWindow] {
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

    if (commandLine.Host == TSaverHost::Root) {
        TXScreenHost host(*project, DaemonWindow());
        std::string error;
        if (!host.Start(error)) {
            ShowError("ScreenSaver -root: " + error);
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

    TfrmPreview form(*info, project.get(), commandLine.ParentWindow);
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
