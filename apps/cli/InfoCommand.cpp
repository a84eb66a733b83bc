// nocteva info FILE: the description of a project, a screensaver file or a
// setup program.

#include "apps/cli/CliSupport.h"

#include "core/persistence/ByteFormatScanner.h"
#include "core/persistence/PropertyBag.h"
#include "core/persistence/ReadFailure.h"

#include "core/model/ApplicationData.h"
#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/playback/PlaybackClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/StreamBagDump.h"
#include "core/platform/DateTime.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"
#include "core/translation/Dictionary.h"

#include <ostream>
#include <string>
#include <utility>

namespace nocteva::cli {

namespace {

constexpr std::string_view Name = "info";

constexpr std::string_view Help =
    "Usage: nocteva info FILE\n"
    "\n"
    "Describes FILE, which may be a project (.psc), a screensaver file (.scr) or\n"
    "a setup program: the screensaver's name, its resolution, its creator, the\n"
    "date of the last save, the product and version that saved it, and whether\n"
    "the author's licence text is set. For a project and a screensaver file also\n"
    "the number of sequences, media and fonts and the total size of the media;\n"
    "for a setup program the size of the screensaver file it carries.\n"
    "\n"
    "Exit status: 0 when the file was read, 1 when it cannot be read or is\n"
    "damaged, 2 on bad arguments.\n";

// Joins the first and last name with a space only when both are set, then adds the e-mail in angle
// brackets: first "X", no last name, e-mail "e" gives "X <e>"; the e-mail alone gives "<e>";
// nothing set gives "(not set)".
std::string CreatorText(const TPersonalInfo& creator)
{
    std::string name = creator.FirstName;
    if (!name.empty() && !creator.LastName.empty())
        name += ' ';
    name += creator.LastName;
    if (!creator.EMail.empty())
        name += (name.empty() ? "<" : " <") + creator.EMail + ">";
    return name.empty() ? "(not set)" : name;
}

// An unknown resolution prints its raw enumeration value in parentheses rather than an empty
// field; the space before the version is written only when a version exists, so no trailing blank
// appears; the licence text itself is never printed, only whether it is set.
void PrintInfo(std::ostream& out, const TScreenSaverInfo& info)
{
    // Every text here comes from the file: escaped, it cannot drive the terminal.
    const std::string resolution = ResolutionText(info.Resolution);
    out << "Screensaver name: " << PrintableText(info.ScreenSaverName) << '\n'
        << "Resolution: "
        << (resolution.empty() ? "unknown (" + std::to_string(static_cast<int>(info.Resolution)) + ")" : resolution)
        << '\n'
        << "Creator: " << PrintableText(CreatorText(*info.CreatorInfo())) << '\n'
        << "Creation date: " << DateTimeText(info.CreationDate) << '\n'
        << "Product: " << PrintableText(info.ProductName) << (info.ProductVersion.empty() ? "" : " ")
        << PrintableText(info.ProductVersion) << '\n'
        << "Licence text: " << (info.CreatorLicense.empty() ? "not set" : "set") << '\n';
}

// What a sequence shows, in words.
std::string SequenceKind(const TSequence& sequence)
{
    // Class names the table lacks fall through to the class name itself, so a sequence of an
    // unlisted class still gets a readable kind.
    static const std::pair<const char*, const char*> kinds[] = {
        {"TSlideSequence", "picture"},         {"TLogoSequence", "logo"},
        {"TFlyingTextSequence", "flying text"}, {"TScrollTextSequence", "scroll text"},
        {"TMovieSequence", "movie"},           {"TPSSSWaveSequence", "particle waves"},
        {"TPauseSequence", "pause"},           {"TEmptyPageSequence", "empty page"},
    };
    const std::string name = sequence.ClassName();
    for (const auto& [className, kind] : kinds)
        if (name == className)
            return kind;
    return name;
}

// Totals come first, then one line per sequence; a transition is mentioned only when its duration
// is positive.
void PrintContents(std::ostream& out, const TScreenSaverProject& project)
{
    out << "Sequences: " << project.Sequences().Count() << '\n'
        << "Media: " << project.MediaManager().MediaCount() << '\n'
        << "Fonts: " << project.FontManager().FontCount() << '\n'
        << "Total media size: " << Plural(project.MediaManager().TotalFileSize(), "byte") << '\n';
    // One line per sequence, numbered as "render --sequence" counts them.
    for (int i = 0; i < project.Sequences().Count(); ++i) {
        const TSequence& sequence = *project.Sequences().Items(i);
        out << "  " << i << ": " << SequenceKind(sequence) << " \"" << PrintableText(sequence.Name()) << "\", "
            << sequence.Duration() << " ms";
        if (sequence.TransitionDuration() > 0)
            out << " after a transition of " << sequence.TransitionDuration() << " ms";
        out << '\n';
    }
}

// Parts of a project that this version does not know (another version's
// properties or classes) are skipped as the editor skips them; each is kept
// here as a warning.
class TWarnings {
public:
    // The lambda captures this, so this TWarnings must outlive every load that is given the
    // handler; each reported problem appends one text.
    TPropertyBagErrorEvent Handler()
    {
        return [this](TPropertyBag& bag, std::uint8_t code, const std::string& text) {
            FTexts.push_back(WarningText(bag, code, text));
        };
    }
    // On stderr (each once), then counted in the description.
    void Report(const std::string& file, const TCliContext& context)
    {
        // FReported marks how far earlier calls got, so a second Report prints only the texts
        // added since and never repeats one.
        for (; FReported < FTexts.size(); ++FReported)
            context.Error(Name, "warning: " + file + ": " + FTexts[FReported]);
    }
    void PrintCount(std::ostream& out) const
    {
        // With no warnings the description gets no warnings line at all.
        if (!FTexts.empty())
            out << "Warnings: " << FTexts.size() << " (parts this version does not know were skipped)\n";
    }

private:
    std::vector<std::string> FTexts;
    std::size_t FReported = 0;
};

// Returns ExitUsage for a wrong argument count and ExitFailure when the input check fails or the
// file is damaged; an EFOpenError leaves this function uncaught.
int Run(const std::vector<std::string>& args, const TCliContext& context)
{
    const auto argument = OneFileArgument(Name, args, context);
    if (!argument)
        return ExitUsage;
    const std::string& file = *argument;
    if (!CheckInputFile(Name, file, context))
        return ExitFailure;

    RegisterAllClasses();
    InitializeTranslation();

    TWarnings warnings;
    // Stays 0 for a project and for any failure inside LoadInstallerFile; after that it holds the
    // layout's DataStart, which FailureText is given along with the exception.
    std::int64_t dataStart = 0; // where the data being read starts in the file
    try {
        TFileLayout layout;
        try {
            // A file whose layout cannot even be detected is reported here with a one-line
            // message, before anything is loaded.
            layout = DetectFileLayout(file);
        } catch (const EStreamDumpError& e) {
            return FileError(Name, file, OneLineText(e.what()), context);
        }
        if (layout.Kind == TFileKind::Project) {
            {
                // The stream lives in its own block, so the file is closed again before
                // LoadFromFile opens it. A non-empty file that does not start with an object is
                // rejected as the wrong kind. An empty file passes this check and is reported
                // through LoadFromFile's false result.
                TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
                if (stream.Size() > 0 && !IsObjectStartAt(stream, 0))
                    throw EWrongFileKind(NotAProjectText());
            }
            TScreenSaverProject project;
            if (!project.LoadFromFile(file, warnings.Handler()))
                return FileError(Name, file, "the file is empty", context);
            // Warnings go to stderr before the description is written to the output.
            warnings.Report(file, context);
            context.Out << PrintableText(file) << ": project\n";
            PrintInfo(context.Out, project.ScreenSaverInfo());
            PrintContents(context.Out, project);
            warnings.PrintCount(context.Out);
            return ExitOk;
        }

        TScreenSaverInfo info;
        // Fills info for both a screensaver file and a setup program; only the setup branch below
        // moves the stream before reading on.
        std::unique_ptr<TApplicationDataStream> data = LoadInstallerFile(file, info);
        dataStart = layout.DataStart;
        if (layout.Kind == TFileKind::Setup) {
            // What the setup program would install must be readable: its
            // description and its project.
            data->SetPosition(layout.CarriedStart - layout.DataStart);
            TScreenSaverInfo carriedInfo;
            TScreenSaverProject carriedProject;
            // Short-circuits: the project is not read when the carried description already fails,
            // and either failure gives the same message.
            if (!carriedInfo.LoadFromStream(*data) || !carriedProject.LoadFromStream(*data, warnings.Handler()))
                return FileError(Name, file, "the carried screensaver file carries no project", context);
            warnings.Report(file, context);
            context.Out << PrintableText(file) << ": setup program\n";
            PrintInfo(context.Out, info);
            // Measured from the layout, not from what was read: DataEnd 9000 and CarriedFileStart
            // 1500 print "7500 bytes".
            context.Out << "Carried screensaver file: " << Plural(layout.DataEnd - layout.CarriedFileStart, "byte")
                        << '\n';
            warnings.PrintCount(context.Out);
            return ExitOk;
        }
        TScreenSaverProject project;
        // Reads on from wherever LoadInstallerFile left the stream.
        if (!project.LoadFromStream(*data, warnings.Handler()))
            return FileError(Name, file, "cannot be read: the screensaver file carries no project", context);
        warnings.Report(file, context);
        context.Out << PrintableText(file) << ": screensaver\n";
        PrintInfo(context.Out, info);
        PrintContents(context.Out, project);
        warnings.PrintCount(context.Out);
        return ExitOk;
    } catch (const EFOpenError&) {
        // Rethrown unchanged, so the general handler below never turns a file that cannot be
        // opened into a damaged-file message.
        throw;
    } catch (const Exception& e) {
        // What was skipped before the damage adds nothing to it.
        return FileError(Name, file, FailureText(e, dataStart), context);
    }
}

} // namespace

// The command's name, one-line summary, full help and entry point, in that order.
const TCliCommand InfoCommand = {Name, "describe a project, screensaver file or setup program", Help, Run};

} // namespace nocteva::cli
