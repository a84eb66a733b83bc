#pragma once
// The processes of the machine as /proc lists them, for tests that start
// programs and check what runs afterwards.

#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace nocteva::test {

// The processes running PROGRAM (an absolute, resolved path).
inline std::vector<pid_t> ProcessesOf(const std::string& program)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path() / "exe", ignored) == program)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// The children of PARENT that have ended and were not reaped (zombies).
inline std::vector<pid_t> ZombieChildren(pid_t parent)
{
    std::vector<pid_t> zombies;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ...": the name may hold anything.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos || close + 4 > line.size())
            continue;
        const char state = line[close + 2];
        const long ppid = std::strtol(line.c_str() + close + 4, nullptr, 10);
        if (state == 'Z' && ppid == parent)
            zombies.push_back(static_cast<pid_t>(std::strtol(line.c_str(), nullptr, 10)));
    }
    return zombies;
}

} // namespace nocteva::test
