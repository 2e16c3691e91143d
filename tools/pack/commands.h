#pragma once

#include <cstdint>

namespace CLI {
class App;
}

// Each adds one sub-command. An error that its action lets out ends the tool with status 1.
namespace ostrel::pack {

void AddBuildCommand(CLI::App& tool);
void AddPatchCommand(CLI::App& tool);
void AddContentCommand(CLI::App& tool);

/// The --offset of the commands that read or write bundles.
void AddOffsetOption(CLI::App& command, uint64_t& offset, const char* description);

}  // namespace ostrel::pack
