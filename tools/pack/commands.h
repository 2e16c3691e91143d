#pragma once

namespace CLI {
class App;
}

// Each adds one sub-command. An error that its action lets out ends the tool with status 1.
namespace ostrel::pack {

void AddBuildCommand(CLI::App& tool);
void AddPatchCommand(CLI::App& tool);
void AddContentCommand(CLI::App& tool);

}  // namespace ostrel::pack
