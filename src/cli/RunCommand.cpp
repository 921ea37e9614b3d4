#include "cli/CliCommands.h"

#include <iostream>

namespace kaldo::cli {

void AddRunCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("run", "Not built yet");
  command->callback([&context] {
    std::cerr << "kaldo-cli run: not built yet\n";
    context.exitStatus = kExitFailure;
  });
}

}  // namespace kaldo::cli
