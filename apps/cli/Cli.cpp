#include "apps/cli/CliCommand.h"

#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/persistence/ReadFailure.h"
#include "core/platform/Exceptions.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <exception>
#include <ostream>

namespace nocteva::cli {

namespace {

bool IsHelpOption(std::string_view arg)
{
    return arg == "--help" || arg == "-h";
}

const TCliCommand* FindCommand(std::string_view name)
{
    for (const TCliCommand* command : CliCommands())
        if (command->Name == name)
            return command;
    return nullptr;
}

void PrintOverview(std::ostream& out)
{
    out << "Usage: nocteva COMMAND [ARGUMENTS]\n"
           "\n"
           "Works on Nocteva projects, screensaver files and setup programs.\n"
           "\n"
           "Commands:\n";
    std::size_t width = 0;
    for (const TCliCommand* command : CliCommands())
        width = std::max(width, command->Name.size());
    for (const TCliCommand* command : CliCommands())
        out << "  " << command->Name << std::string(width - command->Name.size() + 2, ' ') << command->Summary
            << '\n';
    out << "\n"
           "Run \"nocteva COMMAND --help\" for the arguments of a command,\n"
           "\"nocteva --version\" for the version.\n";
}

} // namespace

void TCliContext::Error(std::string_view command, std::string_view message) const
{
    Out.flush(); // what was printed before the error comes first on a terminal
    Err << "nocteva";
    if (!command.empty())
        Err << ' ' << command;
    // Messages carry names and texts from files: escaped, they stay one line
    // and cannot drive the terminal.
    Err << ": " << PrintableText(message) << '\n';
}

int RunCli(const std::vector<std::string>& args, const TCliContext& context)
{
    if (args.empty()) {
        PrintOverview(context.Err);
        return ExitUsage;
    }
    const std::string& name = args.front();
    if (IsHelpOption(name) || name == "help") {
        if (args.size() > 1 && name == "help") {
            if (const TCliCommand* command = FindCommand(args[1])) {
                context.Out << command->Help;
                return ExitOk;
            }
            context.Error({}, "unknown command \"" + args[1] + "\"; \"nocteva --help\" lists the commands");
            return ExitUsage;
        }
        PrintOverview(context.Out);
        return ExitOk;
    }
    if (name == "--version") {
        context.Out << "nocteva " << ProgramVersion() << '\n';
        return ExitOk;
    }
    const TCliCommand* command = FindCommand(name);
    if (!command) {
        context.Error({}, "unknown command \"" + name + "\"; \"nocteva --help\" lists the commands");
        return ExitUsage;
    }

    std::vector<std::string> rest(args.begin() + 1, args.end());
    // "--help" anywhere before a "--" asks for the command's help.
    for (const std::string& arg : rest) {
        if (arg == "--")
            break;
        if (IsHelpOption(arg)) {
            context.Out << command->Help;
            return ExitOk;
        }
    }
    // A message box that the core raises on the way (a font that cannot be
    // installed while a project is read) is a warning line here, never a
    // window: the tool may run without a screen, from a script.
    struct TPresenterScope {
        TDialogPresenter Previous;
        ~TPresenterScope() { SetDialogPresenter(std::move(Previous)); }
    } presenter{SetDialogPresenter(
        {[&](const std::string& caption, const std::string& text, unsigned) {
             // Boxes may hold several lines; the tool's warning is one.
             std::string line = caption.empty() ? text : caption + ": " + text;
             std::replace(line.begin(), line.end(), '\r', ' ');
             std::replace(line.begin(), line.end(), '\n', ' ');
             context.Error(command->Name, "warning: " + OneLineText(line));
             return idOK;
         },
         [](const std::string&, const std::string&, std::string&) { return false; }})};
    try {
        return command->Run(rest, context);
    } catch (const Exception& e) {
        context.Error(command->Name, OneLineText(e.what()));
    } catch (const std::exception& e) {
        context.Error(command->Name, "internal error: " + OneLineText(e.what()));
    }
    return ExitFailure;
}

} // namespace nocteva::cli
