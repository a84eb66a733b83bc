#pragma once
// What the subcommands share: reading their file arguments, checking the file
// they read, and reporting a failure in the one form every command uses.

#include "apps/cli/CliCommand.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// "1 byte", "2 bytes".
std::string Plural(std::int64_t n, const char* word);

} // namespace nocteva::cli
