#include "cli/CliCommands.h"

#include <iostream>

namespace kaldo::cli {

void AddResaveCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("resave", "Not built yet");
  command->callback([&context] {
    std::cerr << "kaldo-cli resave: not built yet\n";
    context.exitStatus = kExitFailure;
  });
}

}  // namespace kaldo::cli
