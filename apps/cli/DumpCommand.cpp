// nocteva dump FILE: the tree of blocks and values of a file in the byte
// format, or of the application data of a program file.

#include "apps/cli/CliSupport.h"

#include "core/persistence/ReadFailure.h"

#include "core/persistence/StreamBagDump.h"
#include "core/playback/PlaybackClasses.h"
#include "core/platform/Streams.h"

#include <ostream>

namespace nocteva::cli {

namespace {

constexpr std::string_view Name = "dump";

constexpr std::string_view Help =
    "Usage: nocteva dump FILE\n"
    "\n"
    "Prints the tree of blocks and values stored in FILE: a project (.psc), a\n"
    "wave configuration, or any file in the byte format. For a program file that\n"
    "carries application data (a screensaver or a setup program), prints the tree\n"
    "of that data; the first line says which kind of file it is.\n"
    "\n"
    "Each line starts with the byte offset of its item in FILE. Binary values\n"
    "show their length, their value as a number when they hold 4 or 8 bytes, and\n"
    "otherwise their first bytes in hexadecimal. Data behind the last object is\n"
    "shown as trailing data; a whole screensaver file inside a setup program is\n"
    "dumped too.\n"
    "\n"
    "Exit status: 0 when the whole file was read, 1 when it is damaged or cannot\n"
    "be read (the tree up to the damage is printed first), 2 on bad arguments.\n";

// Reads the chosen region start to end, printing as it goes, so a damaged file still gets its tree
// up to the damage before the error line.
int Run(const std::vector<std::string>& args, const TCliContext& context)
{
    const auto argument = OneFileArgument(Name, args, context);
    if (!argument)
        return ExitUsage;
    const std::string& file = *argument;
    if (!CheckInputFile(Name, file, context))
        return ExitFailure;

    // Opened outside the try below, so a failure to open is not handled in this function.
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    const std::int64_t size = stream.Size();
    // An empty file gets its own message instead of a dump of nothing.
    if (size == 0)
        return FileError(Name, file, "the file is empty", context);

    // The layers' rules for the lengths of the values they write.
    RegisterAllClasses();
    TStreamBagDumper dumper(stream, context.Out);
    try {
        // By default the whole file is dumped; a program file narrows it to its application data,
        // and the program part before region.Start is only counted.
        TDataRegion region{0, size};
        if (const auto data = FindApplicationData(stream)) {
            region = *data;
            context.Out << file << ": program file with application data: program part "
                        << Plural(region.Start, "byte") << ", data at offsets " << region.Start << " to "
                        << region.End << " (" << Plural(region.Length(), "byte") << ")\n";
        } else {
            context.Out << file << ": byte-format data, " << Plural(size, "byte") << '\n';
        }
        dumper.Dump(region.Start, region.End);
        // Printed only when the whole region was read.
        context.Out << Plural(dumper.ObjectCount(), "object") << '\n';
    } catch (const EStreamDumpError& e) {
        return FileError(Name, file, OneLineText(e.what()), context);
    }
    return ExitOk;
}

} // namespace

// Listed through CliCommands; the command takes no option, and --help is answered by the
// dispatcher.
const TCliCommand DumpCommand = {Name, "print the tree of blocks and values of a file", Help, Run};

} // namespace nocteva::cli
