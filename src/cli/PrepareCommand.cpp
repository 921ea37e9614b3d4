#include "cli/CliCommands.h"

#include <iostream>

namespace kaldo::cli {

void AddPrepareCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("prepare", "Not built yet");
  command->callback([&context] {
    std::cerr << "kaldo-cli prepare: not built yet\n";
    context.exitStatus = kExitFailure;
  });
}

}  // namespace kaldo::cli
