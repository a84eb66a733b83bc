#pragma once
// The subcommands of the `nocteva` tool. Each lives in its own source file
// and is listed once in CliCommands.cpp; the dispatcher in Cli.cpp handles
// `--help` for every one of them, so a subcommand only parses its own
// arguments and does its work.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva::cli {

enum TExitCode : int {
    ExitOk = 0,
    ExitFailure = 1, // damaged data, a file that cannot be read or written
    ExitUsage = 2,   // bad arguments
};

struct TCliContext {
    std::ostream& Out; // results
    std::ostream& Err; // errors and warnings
    // Err is a terminal: long commands show their progress there.
    bool ErrIsTerminal = false;

    // Prints "nocteva COMMAND: MESSAGE" to Err.
    void Error(std::string_view command, std::string_view message) const;
};

struct TCliCommand {
    std::string_view Name;
    std::string_view Summary; // one line for `nocteva --help`
    std::string_view Help;    // the whole text of `nocteva NAME --help`, from "Usage:" on
    int (*Run)(const std::vector<std::string>& args, const TCliContext& context);
};

// Every subcommand, in the order `nocteva --help` lists them.
std::span<const TCliCommand* const> CliCommands();

// The tool's entry: args without the program name.
int RunCli(const std::vector<std::string>& args, const TCliContext& context);

// The subcommands, one per source file.
extern const TCliCommand DumpCommand;
extern const TCliCommand InfoCommand;
extern const TCliCommand BuildScrCommand;
extern const TCliCommand BuildSetupCommand;
extern const TCliCommand ExportJsonCommand;
extern const TCliCommand ImportJsonCommand;
extern const TCliCommand RenderCommand;

} // namespace nocteva::cli
