// nocteva: the command-line tool over the core, for authors, support and
// scripting. "nocteva --help" lists its commands.

#include "apps/cli/CliCommand.h"
#include "core/platform/WorkingFiles.h"

#include <iostream>
#include <unistd.h>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // What killed programs left behind goes when any of them starts.
    nocteva::SweepWorkingFolders();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const nocteva::cli::TCliContext context{std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0};
    const int code = nocteva::cli::RunCli(args, context);
    std::cout.flush();
    return code;
}
