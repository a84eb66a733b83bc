// nocteva export-json FILE OUT.json: any file of the byte format (a project,
// a timeline, a wave configuration) as readable, diffable JSON, with media
// and other large data as files beside it.

#include "apps/cli/CliCommand.h"

#include "core/model/ModelClasses.h"
#include "core/persistence/JsonPropertyBag.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace nocteva::cli {

namespace {

constexpr std::string_view Name = "export-json";

constexpr std::string_view Help =
    "Usage: nocteva export-json FILE OUT.json\n"
    "\n"
    "Writes FILE, a project (.psc) or any other file in the byte format, as JSON\n"
    "text that can be read, edited, diffed and kept in version control. Each\n"
    "object shows its class (\"$class\"), its published properties by name and its\n"
    "inner data (\"$inner\"); numbers are JSON numbers, texts JSON strings. Media\n"
    "contents and other large values go into files in the folder beside the text:\n"
    "OUT.json keeps them in OUT.files/, which the export replaces.\n"
    "\n"
    "\"nocteva import-json OUT.json FILE2\" turns the text back into a file that is\n"
    "byte for byte the same as FILE.\n"
    "\n"
    "Exit status: 0 when the JSON was written, 1 when FILE cannot be read or is\n"
    "damaged (nothing is written then), 2 on bad arguments.\n";

// Splits the arguments by the same rules as FileArguments: "--" ends options, a lone "-" is a file
// name, any other argument starting with a dash is an unknown option.
int Run(const std::vector<std::string>& args, const TCliContext& context)
{
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& arg : args) {
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            context.Error(Name, "unknown option \"" + arg + "\"; \"nocteva export-json --help\" shows the usage");
            return ExitUsage;
        } else {
            files.push_back(arg);
        }
    }
    // Exactly two names are needed, the file to read first and the JSON file to write second.
    if (files.size() != 2) {
        context.Error(Name, "give the file to export and the JSON file to write; \"nocteva export-json --help\" "
                            "shows the usage");
        return ExitUsage;
    }
    const std::string& input = files[0];
    const std::string& output = files[1];
    std::error_code ec;
    // A failed lookup leaves a status that does not exist, so a path that cannot be looked at is
    // reported as missing.
    const auto status = std::filesystem::status(input, ec);
    if (!std::filesystem::exists(status)) {
        context.Error(Name, input + ": no such file");
        return ExitFailure;
    }
    // Directories and other non-regular entries are refused before the export starts.
    if (!std::filesystem::is_regular_file(status)) {
        context.Error(Name, input + ": not a regular file");
        return ExitFailure;
    }

    // The model's classes are registered before the file is read, on every run.
    RegisterModelClasses();
    try {
        ExportJsonFile(input, output);
    } catch (const Exception& e) {
        // Any failure in the export is reported under the input's name, with the exception text as
        // it stands, and gives exit status 1.
        context.Error(Name, input + ": " + e.what());
        return ExitFailure;
    }
    return ExitOk;
}

} // namespace

// Listed through CliCommands; the dispatcher prints Help for --help before Run is reached.
const TCliCommand ExportJsonCommand = {Name, "write a project or other byte-format file as JSON", Help, Run};

} // namespace nocteva::cli
