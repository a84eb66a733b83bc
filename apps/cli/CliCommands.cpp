#include "apps/cli/CliCommand.h"

#include <array>

namespace nocteva::cli {

std::span<const TCliCommand* const> CliCommands()
{
    static constexpr std::array<const TCliCommand*, 6> commands = {
        &DumpCommand,
        &InfoCommand,
        &BuildScrCommand,
        &BuildSetupCommand,
        &ExportJsonCommand,
        &ImportJsonCommand,
    };
    return commands;
}

} // namespace nocteva::cli
