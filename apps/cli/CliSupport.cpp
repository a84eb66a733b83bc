/*
 * Shared helpers of the subcommands: splitting arguments into file names, checking the file to
 * read and the file to write, error lines that return ExitUsage or ExitFailure, and a progress
 * line on the terminal. A command typically strips --quiet with TakeQuietOption, takes its files
 * through FileArguments or the one- and two-file forms built on it, checks them, and passes the
 * return value of UsageError or FileError straight back. Every message goes through
 * TCliContext::Error, so each starts with "nocteva COMMAND".
 */
#include "apps/cli/CliSupport.h"

#include "core/persistence/PropertyBag.h"
#include "core/persistence/ReadFailure.h"
#include "core/platform/Exceptions.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace nocteva::cli {

// With command "dump" and message "no file given" the line reads: nocteva dump: no file given;
// "nocteva dump --help" shows the usage.
int UsageError(std::string_view command, std::string_view message, const TCliContext& context)
{
    context.Error(command,
                  std::string(message) + "; \"nocteva " + std::string(command) + " --help\" shows the usage");
    return ExitUsage;
}

int FileError(std::string_view command, const std::string& file, std::string_view message,
              const TCliContext& context)
{
    context.Error(command, file + ": " + std::string(message));
    return ExitFailure;
}

std::optional<std::vector<std::string>> FileArguments(std::string_view command, const std::vector<std::string>& args,
                                                      const TCliContext& context)
{
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        // After the first "--" every argument is a file name, even one that starts with "-" or a
        // second "--".
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') { // a lone "-" is a file name
            UsageError(command, "unknown option \"" + arg + "\"", context);
            return std::nullopt;
        } else {
            files.push_back(arg);
        }
    }
    return files;
}

std::optional<std::string> OneFileArgument(std::string_view command, const std::vector<std::string>& args,
                                           const TCliContext& context)
{
    auto files = FileArguments(command, args, context);
    if (!files)
        return std::nullopt;
    if (files->size() != 1) {
        // Zero names and more than one name get different messages; both end in exit status 2 at
        // the caller.
        UsageError(command, files->empty() ? "no file given" : "one file at a time", context);
        return std::nullopt;
    }
    return std::move(files->front());
}

std::optional<std::array<std::string, 2>> TwoFileArguments(std::string_view command,
                                                           const std::vector<std::string>& args,
                                                           std::string_view wrongCount, const TCliContext& context)
{
    auto files = FileArguments(command, args, context);
    if (!files)
        return std::nullopt;
    if (files->size() != 2) {
        UsageError(command, wrongCount, context);
        return std::nullopt;
    }
    return std::array<std::string, 2>{std::move((*files)[0]), std::move((*files)[1])};
}

bool CheckInputFile(std::string_view command, const std::string& file, const TCliContext& context)
{
    std::error_code ec; // a file that cannot even be looked at counts as missing
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        FileError(command, file, "no such file", context);
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        FileError(command, file, "not a regular file", context);
        return false;
    }
    return true;
}

std::optional<std::string> CheckOutputFile(std::string_view command, const std::string& output,
                                           std::initializer_list<std::string_view> inputs,
                                           const TCliContext& context)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string target = output;
    // symlink_status looks at the link itself, so a dangling link counts as present and then fails
    // the regular-file test below with the link message.
    const fs::file_status own = fs::symlink_status(output, ec);
    // When nothing is there, OUTPUT is returned as given: a file not yet made cannot be one of the
    // inputs.
    if (fs::exists(own) || fs::is_symlink(own)) {
        const fs::file_status followed = fs::status(output, ec);
        if (!fs::is_regular_file(followed)) {
            FileError(command, output,
                      fs::is_symlink(own) ? "is a link to something that is not a regular file; nothing was written"
                                          : "is not a regular file; nothing was written",
                      context);
            return std::nullopt;
        }
        if (fs::is_symlink(own)) {
            // Writing replaces the file through a rename beside it: beside the
            // link's target, so the link stays and its file changes.
            target = fs::canonical(output, ec).string();
            if (ec) {
                FileError(command, output, "the link cannot be followed: " + ec.message(), context);
                return std::nullopt;
            }
        }
        for (std::string_view input : inputs) {
            // Compared with OUTPUT as typed; an error in the comparison counts as a different
            // file.
            if (fs::equivalent(fs::path(input), fs::path(output), ec) && !ec) {
                FileError(command, output,
                          "is the same file as the input " + std::string(input) + "; nothing was written", context);
                return std::nullopt;
            }
        }
    }
    return target;
}

// Compares whole path components, so with FOLDER /srv/a the path /srv/a/b/x lies inside but
// /srv/ab does not; PATH need not exist, as weakly_canonical resolves only the part that does.
bool LiesInFolder(const std::string& path, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::canonical(folder, ec);
    if (ec)
        return false;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto b = base.begin();
    auto r = resolved.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == resolved.end() || *r != *b)
            return false;
    return true;
}

std::string WarningText(const TPropertyBag& bag, std::uint8_t code, const std::string& text)
{
    return BagWarningText(bag, code, text);
}

std::string FailureText(const std::exception& e, std::int64_t dataStart)
{
    return ReadFailureText(e, dataStart);
}

std::string Plural(std::int64_t n, const char* word)
{
    // Only exactly 1 takes the singular: 0 gives "0 bytes".
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

bool TakeQuietOption(std::vector<std::string>& args)
{
    bool quiet = false;
    // Stops at "--", so in "-- -q" the -q stays as a file name; erase hands back the next element,
    // so every -q or --quiet before "--" is removed.
    for (auto it = args.begin(); it != args.end() && *it != "--";) {
        if (*it == "--quiet" || *it == "-q") {
            it = args.erase(it);
            quiet = true;
        } else {
            ++it;
        }
    }
    return quiet;
}

TTerminalProgress::TTerminalProgress(std::string_view command, std::int64_t total, bool quiet,
                                     const TCliContext& context)
    : FCommand(command), FTotal(total), FContext(context), FActive(context.ErrIsTerminal && !quiet)
{
}

TTerminalProgress::~TTerminalProgress() { Finish(); }

// Only the count written is shown; the read count is ignored and the answer is always true.
bool TTerminalProgress::Advance(std::int64_t, std::int64_t written)
{
    Show(written);
    return true;
}

void TTerminalProgress::Show(std::int64_t done, const std::string& label)
{
    if (!FActive)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The first line is always drawn; later ones within 100 ms of the last drawn line are dropped,
    // which keeps redraws to about ten a second.
    if (FShown && now - FLast < std::chrono::milliseconds(100))
        return;
    FLast = now;
    // A guess of the total never reads as finished before the end.
    const std::int64_t percent = FTotal > 0 ? std::min<std::int64_t>(done * 100 / FTotal, 99) : 0;
    std::string line = "nocteva " + FCommand + ": ";
    line += label.empty() ? std::to_string(percent) + "%" : label + " (" + std::to_string(percent) + "%)";
    const std::size_t width = line.size();
    // Spaces cover the rest of a longer previous line: after 30 characters, a 25-character line
    // gets 5 spaces, and FWidth then keeps 25.
    if (width < FWidth)
        line.append(FWidth - width, ' ');
    FContext.Err << '\r' << line << std::flush;
    FWidth = width;
    FShown = true;
}

void TTerminalProgress::Finish()
{
    if (!FShown)
        return;
    // Blanks the line and returns to its start; FShown false makes the destructor's later call do
    // nothing.
    FContext.Err << '\r' << std::string(FWidth, ' ') << '\r' << std::flush;
    FShown = false;
}

} // namespace nocteva::cli
