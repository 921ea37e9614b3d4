#include "cli/CliCommands.h"

#include <iostream>

int main(int argc, char** argv) {
  using namespace kaldo::cli;
  CLI::App app{"kaldo-cli: headless runs, script passes and model re-saving for KALDO models"};
  app.require_subcommand(1);
  CliContext context;
  // The option's own callback runs once the value is converted, before any subcommand's.
  app.add_option_function<long long>(
         "--clock", [&context](const long long& ms) { context.clockMs = ms; },
         "Fixed clock for the random generator: its k-th reading gives MS + k (k from 0)")
      ->option_text("MS");
  AddResaveCommand(app, context);
  AddPassCommand(app, context);
  AddRunCommand(app, context);
  AddPrepareCommand(app, context);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitBadArguments;
  }
  return context.exitStatus;
}
