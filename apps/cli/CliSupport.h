#pragma once
// What the subcommands share: reading their file arguments, checking the file
// they read, and reporting a failure in the one form every command uses.

#include "apps/cli/CliCommand.h"
#include "core/platform/Progress.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva {
class TPropertyBag;
}

namespace nocteva::cli {

// Reports MESSAGE with a pointer to the command's help; returns ExitUsage.
int UsageError(std::string_view command, std::string_view message, const TCliContext& context);

// Reports "FILE: MESSAGE"; returns ExitFailure.
int FileError(std::string_view command, const std::string& file, std::string_view message,
              const TCliContext& context);

// The arguments that are not options; "--" ends the options. No command
// takes an option of its own (the dispatcher answers --help), so any other
// option is a usage error, reported here, and gives nothing.
std::optional<std::vector<std::string>> FileArguments(std::string_view command, const std::vector<std::string>& args,
                                                      const TCliContext& context);

// The single FILE of a command that reads one file, or nothing after a
// reported usage error.
std::optional<std::string> OneFileArgument(std::string_view command, const std::vector<std::string>& args,
                                           const TCliContext& context);

// The two files of a command that reads one file and writes another, or
// nothing after a reported usage error; WRONGCOUNT says which two it needs.
std::optional<std::array<std::string, 2>> TwoFileArguments(std::string_view command,
                                                           const std::vector<std::string>& args,
                                                           std::string_view wrongCount, const TCliContext& context);

// Whether FILE is there to be read as a regular file; otherwise reports why not.
bool CheckInputFile(std::string_view command, const std::string& file, const TCliContext& context);

// Checks the file a command is about to write, before anything is written:
// it must be a regular file or not exist yet (a symbolic link to a regular
// file counts as that file), and it must not be the same file as any of
// INPUTS (same device and inode, so links and other spellings count).
// Gives the path to write to (a link's target for a link), or nothing after
// a reported error.
std::optional<std::string> CheckOutputFile(std::string_view command, const std::string& output,
                                           std::initializer_list<std::string_view> inputs,
                                           const TCliContext& context);

// Whether PATH names FOLDER or lies somewhere inside it (both as they are on
// disk, links resolved); false when FOLDER does not exist.
bool LiesInFolder(const std::string& path, const std::string& folder);

// One line for a read or write that failed, in words: "cannot be read at
// byte N, in PLACE: REASON" (see ReadFailureText). DATASTART is added to
// offsets, for data that starts inside a file (a project carried by a
// screensaver file).
std::string FailureText(const std::exception& e, std::int64_t dataStart = 0);

// A warning of a forgiving read (a part of another version skipped): where,
// and what, in words.
std::string WarningText(const TPropertyBag& bag, std::uint8_t code, const std::string& text);

// Takes "--quiet" (or "-q") out of ARGS, where options may stand (before
// "--"); true when it was there.
bool TakeQuietOption(std::vector<std::string>& args);

// The progress of a long command as one line on a terminal, rewritten in
// place at most ten times a second and cleared when the command is done:
// "nocteva COMMAND: 42%" or, with a label, "nocteva COMMAND: frame 12 of
// 300 (4%)". Silent when Err is no terminal or QUIET is set. As a progress
// sink it follows the bytes written towards TOTAL.
class TTerminalProgress : public TProgressSink {
public:
    TTerminalProgress(std::string_view command, std::int64_t total, bool quiet, const TCliContext& context);
    ~TTerminalProgress() override;
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    bool Advance(std::int64_t read, std::int64_t written) override;
    // DONE of the total, described by LABEL ("frame 12 of 300") when given.
    void Show(std::int64_t done, const std::string& label = {});
    // Clears the line (the command's result follows).
    void Finish();

private:
    std::string FCommand;
    std::int64_t FTotal;
    const TCliContext& FContext;
    bool FActive;
    bool FShown = false;
    std::size_t FWidth = 0; // of the line last written
    std::chrono::steady_clock::time_point FLast;
};

// "1 byte", "2 bytes".
std::string Plural(std::int64_t n, const char* word);

} // namespace nocteva::cli
