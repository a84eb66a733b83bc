#pragma once
// An Xvfb of a test's own, for tests that need a real X server: it picks a
// free display number itself, never the user's display, and dies with the
// test process, even when that crashes.

#include <QElapsedTimer>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nocteva::test {

// Xvfb on the PATH; empty when it is not installed.
inline std::string FindXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// An Xvfb on a display number the server picks itself among the free ones.
class TXvfb {
public:
    // SCREEN is Xvfb's screen as WIDTHxHEIGHTxDEPTH.
    explicit TXvfb(std::string screen = "1600x1200x24") : FScreen(std::move(screen)) {}
    ~TXvfb() { Stop(); }

    bool Start(const std::string& program, std::string& error)
    {
        // The server's messages, for a failure report, in the temporary
        // folder; the file has no name left to clean up after a crash.
        std::string logName = (std::filesystem::temp_directory_path() / "nocteva-xvfb-XXXXXX").string();
        FLog = mkstemp(logName.data());
        if (FLog < 0) {
            error = "cannot create the Xvfb log in " + logName;
            return false;
        }
        unlink(logName.c_str());
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            error = "pipe failed";
            return false;
        }
        const pid_t parent = getpid();
        FPid = fork();
        if (FPid == 0) {
            // The server must not outlive the test, whatever ends it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            close(pipeFds[0]);
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(FLog, 2);
            const std::string fd = std::to_string(pipeFds[1]);
            execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
                  FScreen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        if (FPid < 0) {
            close(pipeFds[0]);
            error = "fork failed";
            return false;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        QElapsedTimer timer;
        timer.start();
        while (number.find('\n') == std::string::npos && timer.elapsed() < 10000) {
            pollfd p{pipeFds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[32];
            const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
        if (number.find('\n') == std::string::npos) {
            error = "Xvfb did not start: " + Log();
            Stop();
            return false;
        }
        FName = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    void Stop()
    {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            int status;
            for (int i = 0; i < 200 && waitpid(FPid, &status, WNOHANG) == 0; ++i)
                usleep(10000);
            if (waitpid(FPid, &status, WNOHANG) == 0) {
                kill(FPid, SIGKILL);
                waitpid(FPid, &status, 0);
            }
            FPid = -1;
        }
        if (FLog >= 0) {
            close(FLog);
            FLog = -1;
        }
    }

    const std::string& Name() const { return FName; }

private:
    std::string Log() const
    {
        char buffer[4096];
        const ssize_t n = pread(FLog, buffer, sizeof buffer, 0);
        return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    }

    std::string FScreen;
    pid_t FPid = -1;
    std::string FName;
    int FLog = -1;
};

} // namespace nocteva::test
