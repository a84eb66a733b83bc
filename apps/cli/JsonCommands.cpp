// nocteva export-json FILE OUT.json: any file of the byte format (a project,
// a timeline, a wave configuration) as readable, diffable JSON, with media
// and other large data as files beside it. nocteva import-json IN.json FILE:
// the byte-format file that such JSON text (edited or generated) describes.

#include "apps/cli/CliSupport.h"

#include "core/playback/PlaybackClasses.h"
#include "core/persistence/JsonPropertyBag.h"
#include "core/persistence/ReadFailure.h"

namespace nocteva::cli {

namespace {

constexpr std::string_view ExportName = "export-json";
constexpr std::string_view ImportName = "import-json";

constexpr std::string_view ExportHelp =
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
    "OUT.json must be a regular file (or a link to one) or not exist yet, and\n"
    "FILE must not lie in OUT.files/.\n"
    "\n"
    "Exit status: 0 when the JSON was written, 1 when FILE cannot be read or is\n"
    "damaged (nothing is written then), 2 on bad arguments.\n";

constexpr std::string_view ImportHelp =
    "Usage: nocteva import-json IN.json FILE\n"
    "\n"
    "Writes the project (or other byte-format file) that IN.json describes to\n"
    "FILE. IN.json is text in the form \"nocteva export-json\" writes; files it\n"
    "names (media contents, font data) are read from the folder beside it:\n"
    "IN.files/ for IN.json. A name there is a plain file name, never a path.\n"
    "\n"
    "A property given by its name alone takes the kind its class declares; a\n"
    "property of another kind is given in full as {\"$block\": ...}, and an object\n"
    "of a class this program does not know in full as its blocks (\"ClassInfo\",\n"
    "\"Properties\", \"InnerProperties\"), as export-json writes it. Values are\n"
    "checked as the programs will read them: enumeration and set values must\n"
    "exist, and values stored in a fixed width (\"Count\" a whole number) must\n"
    "fit it.\n"
    "\n"
    "FILE is replaced only when the whole file has been written; on any error it\n"
    "is left as it was. FILE must be a regular file (or a link to one) or not\n"
    "exist yet, and must not be IN.json or lie in IN.files/.\n"
    "\n"
    "Exit status: 0 when FILE was written, 1 when IN.json cannot be read or is\n"
    "not valid (the message names the line and column), 2 on bad arguments.\n";

// Both directions read one file and write another; a damaged or invalid
// input leaves nothing written.
int RunConversion(std::string_view name, const std::vector<std::string>& args, std::string_view wrongCount,
                  bool exporting, void (*convert)(const std::string& input, const std::string& output),
                  const TCliContext& context)
{
    const auto files = TwoFileArguments(name, args, wrongCount, context);
    if (!files)
        return ExitUsage;
    const auto& [input, output] = *files;
    if (!CheckInputFile(name, input, context))
        return ExitFailure;
    const auto writeTo = CheckOutputFile(name, output, {input}, context);
    if (!writeTo)
        return ExitFailure;
    // The files beside the JSON text are inputs too (import), or are replaced
    // as a whole (export): neither may hold the other side.
    const std::string& json = exporting ? output : input;
    const std::string filesFolder = JsonFilesFolder(exporting ? *writeTo : json);
    if (exporting ? LiesInFolder(input, filesFolder) : LiesInFolder(*writeTo, filesFolder)) {
        return FileError(name, exporting ? input : output,
                         "lies in " + filesFolder + ", the folder of the JSON text's files; nothing was written",
                         context);
    }

    RegisterAllClasses();
    try {
        convert(input, *writeTo);
    } catch (const EWriteError& e) {
        return FileError(name, output, FailureText(e), context);
    } catch (const Exception& e) {
        // The JSON form's own messages name the line and column or the byte
        // offset and the block.
        return FileError(name, input, OneLineText(e.what()), context);
    }
    return ExitOk;
}

int RunExport(const std::vector<std::string>& args, const TCliContext& context)
{
    return RunConversion(ExportName, args, "give the file to export and the JSON file to write", true,
                         ExportJsonFile, context);
}

int RunImport(const std::vector<std::string>& args, const TCliContext& context)
{
    return RunConversion(ImportName, args, "give the JSON file and the file to write", false, ImportJsonFile,
                         context);
}

} // namespace

const TCliCommand ExportJsonCommand = {ExportName, "write a project or other byte-format file as JSON", ExportHelp,
                                       RunExport};
const TCliCommand ImportJsonCommand = {ImportName, "write the byte-format file that a JSON text describes",
                                       ImportHelp, RunImport};

} // namespace nocteva::cli
