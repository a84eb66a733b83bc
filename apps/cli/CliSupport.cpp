#include "apps/cli/CliSupport.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace nocteva::cli {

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

std::string Plural(std::int64_t n, const char* word)
{
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

} // namespace nocteva::cli
