// Ostrelle: the setup program. A built setup program is a copy of it with a
// screensaver's description and the whole screensaver file appended; run, it
// leads the user through its steps and installs that file for the current
// user. "--uninstall" takes the installed screensaver out again.

#include "apps/installer/InstallerForms.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/SetupInstall.h"
#include "core/platform/Dialogs.h"
#include "core/platform/WorkingFiles.h"
#include "core/playback/PlaybackClasses.h"
#include "core/translation/Dictionary.h"
#include "core/translation/MessageRoutines.h"

#include <QApplication>
#include <QScreen>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace nocteva {
namespace {

std::string ProgramName(const char* argv0)
{
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

void PrintUsage(std::FILE* out, const std::string& program)
{
    std::fprintf(out,
                 "Usage: %s [--uninstall]\n"
                 "Without options it installs the screensaver it carries, step by step.\n"
                 "  --uninstall  removes that screensaver and its entry in the screensaver\n"
                 "               settings of the current user, and says what it removed\n",
                 program.c_str());
}

int Uninstall(const std::string& program)
{
    try {
        TScreenSaverInfo info;
        LoadInstallerFile(ProgramFileName(), info);
        std::fputs(UninstallFromSetup(info).Report().c_str(), stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), e.what());
        return 1;
    }
}

// The daemon's settings program is started detached, so it is nobody's
// child here; but where this program is the session's reaper (the first
// process of a container, or a process marked as the reaper of its
// descendants) such programs and what they start come back to it when they
// end. Those are reaped as they end: the wizard starts no child of its own
// that it waits for.
void ReapChild(int)
{
    const int saved = errno;
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    errno = saved;
}

void ReapEndedChildren()
{
    struct sigaction action {};
    action.sa_handler = ReapChild;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, nullptr);
}

int RunWizard(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrelle"));
    InitializeTranslation();
    try {
        TfrmInstaller window(ProgramFileName());
        if (!window.HasDescription())
            return 1; // the read error was shown
        // Maximised, and placed over the whole screen but its last pixel row
        // and column for window managers that do not maximise frameless
        // windows.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            window.setGeometry(area.x(), area.y(), area.width() - 1, area.height() - 1);
        }
        window.showMaximized();
        const int result = application.exec();
        return window.InstallationFailed() ? 1 : result;
    } catch (const std::exception& e) {
        // The program's own file could not be opened at all.
        ApplicationMessageBox(e.what(), TranslateText("msgTitleError"), mbOK | mbIconError);
        return 1;
    }
}

} // namespace
} // namespace nocteva

int main(int argc, char** argv)
{
    using namespace nocteva;
    // All classes: the carried screensaver is read in full before it is
    // installed, sequences and all.
    RegisterAllClasses();
    // What killed programs left behind goes when any of them starts.
    SweepWorkingFolders();
    const std::string program = ProgramName(argc > 0 ? argv[0] : "Ostrelle");
    if (argc > 1) {
        if (argc == 2 && std::strcmp(argv[1], "--uninstall") == 0)
            return Uninstall(program);
        if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            PrintUsage(stdout, program);
            return 0;
        }
        PrintUsage(stderr, program);
        return 2;
    }
    ReapEndedChildren();
    return RunWizard(argc, argv);
}
