// nocteva import-json IN.json FILE: the byte-format file that JSON text (as
// export-json writes it, edited or generated) describes.

#include "apps/cli/CliCommand.h"

#include "core/model/ModelClasses.h"
#include "core/persistence/JsonPropertyBag.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace nocteva::cli {

namespace {

constexpr std::string_view Name = "import-json";

// Shown whole for --help, so it is the command's only usage text.
constexpr std::string_view Help =
    "Usage: nocteva import-json IN.json FILE\n"
    "\n"
    "Writes the project (or other byte-format file) that IN.json describes to\n"
    "FILE. IN.json is text in the form \"nocteva export-json\" writes; files it\n"
    "names (media contents, font data) are read from the folder beside it:\n"
    "IN.files/ for IN.json. A name there is a plain file name, never a path.\n"
    "\n"
    "A property given by its name alone takes the kind its class declares; a\n"
    "property of another kind or of a class this program does not know is given\n"
    "in full as {\"$block\": ...}.\n"
    "\n"
    "FILE is replaced only when the whole file has been written; on any error it\n"
    "is left as it was.\n"
    "\n"
    "Exit status: 0 when FILE was written, 1 when IN.json cannot be read or is\n"
    "not valid (the message names the line and column), 2 on bad arguments.\n";

// Argument handling mirrors export-json: options end at "--", a lone "-" is a file name, and the
// JSON text comes first of the two names.
int Run(const std::vector<std::string>& args, const TCliContext& context)
{
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            context.Error(Name, "unknown option \"" + arg + "\"; \"nocteva import-json --help\" shows the usage");
            return ExitUsage;
        } else {
            files.push_back(arg);
        }
    }
    // Too few or too many names are one usage error, exit status 2.
    if (files.size() != 2) {
        context.Error(Name, "give the JSON file and the file to write; \"nocteva import-json --help\" shows the "
                            "usage");
        return ExitUsage;
    }
    const std::string& input = files[0];
    const std::string& output = files[1];
    std::error_code ec;
    // A path whose status cannot be read counts as missing; only a regular file is taken as input.
    const auto status = std::filesystem::status(input, ec);
    if (!std::filesystem::exists(status)) {
        context.Error(Name, input + ": no such file");
        return ExitFailure;
    }
    if (!std::filesystem::is_regular_file(status)) {
        context.Error(Name, input + ": not a regular file");
        return ExitFailure;
    }

    // The model's classes are registered before ImportJsonFile runs.
    RegisterModelClasses();
    try {
        ImportJsonFile(input, output);
    } catch (const Exception& e) {
        // Failures of reading the JSON and of writing FILE alike are reported under the JSON
        // file's name, with exit status 1.
        context.Error(Name, input + ": " + e.what());
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

// Listed through CliCommands; the dispatcher prints Help for --help before Run is reached.
const TCliCommand ImportJsonCommand = {Name, "write the byte-format file that a JSON text describes", Help, Run};

} // namespace nocteva::cli
