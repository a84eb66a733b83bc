/*
 * The dispatcher's only list of subcommands, in overview order; a new command needs an entry here
 * and a larger array size.
 */
#include "apps/cli/CliCommand.h"

#include <array>

namespace nocteva::cli {

std::span<const TCliCommand* const> CliCommands()
{
    static constexpr std::array<const TCliCommand*, 7> commands = {
        &DumpCommand,
        &InfoCommand,
        &BuildScrCommand,
        &BuildSetupCommand,
        &ExportJsonCommand,
        &ImportJsonCommand,
        &RenderCommand,
    };
    return commands;
}

} // namespace nocteva::cli
