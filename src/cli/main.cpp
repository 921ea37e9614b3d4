#include "cli/CliCommands.h"

#include <iostream>

int main(int argc, char** argv) {
  using namespace kaldo::cli;
  CLI::App app{"kaldo-cli: прогоны моделей KALDO без окон, проходы языка процедур и пересохранение моделей"};
  app.require_subcommand(1);
  // Subcommands share this formatter and copy the help flag, so both are set before they exist.
  const auto formatter = app.get_formatter();
  formatter->label("Usage", "Использование");
  formatter->label("Options", "Параметры");
  formatter->label("Positionals", "Аргументы");
  formatter->label("Subcommands", "Подкоманды");
  formatter->label("SUBCOMMAND", "ПОДКОМАНДА");
  formatter->label("OPTIONS", "ПАРАМЕТРЫ");
  formatter->label("REQUIRED", "обязательно");
  app.option_defaults()->group("Параметры");
  app.set_help_flag("-h,--help", "Показать эту справку и выйти");
  CliContext context;
  // The option's own callback runs once the value is converted, before any subcommand's.
  app.add_option_function<long long>(
         "--clock", [&context](const long long& ms) { context.clockMs = ms; },
         "Часы датчика случайных чисел: k-е чтение даёт MS + k (k от 0)")
      ->option_text("MS");
  AddResaveCommand(app, context);
  AddPassCommand(app, context);
  AddRunCommand(app, context);
  AddPrepareCommand(app, context);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    command->get_help_ptr()->group("Параметры");
  }
  app.get_help_ptr()->group("Параметры");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // The parser's own reason stays as it is (it names the option); the frame is ours.
    std::cerr << "kaldo-cli: неверные аргументы: " << e.what() << "\n"
              << "Справка: kaldo-cli --help, kaldo-cli ПОДКОМАНДА --help\n";
    return kExitBadArguments;
  }
  return context.exitStatus;
}
