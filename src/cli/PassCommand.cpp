#include "cli/CliCommands.h"

#include <iostream>

namespace kaldo::cli {

void AddPassCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand("pass", "Not built yet");
  command->callback([&context] {
    std::cerr << "kaldo-cli pass: not built yet\n";
    context.exitStatus = kExitFailure;
  });
}

}  // namespace kaldo::cli
