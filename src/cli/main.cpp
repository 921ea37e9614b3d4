#include "cli/CliCommands.h"
#include "model/TextEncoding.h"

#include <csignal>
#include <iostream>
#include <new>
#include <regex>
#include <string>
#include <vector>

namespace {

// The parser reports in English; its messages for the mistakes people make are said in Russian
// here, and anything else keeps the parser's own words.
std::string InRussian(const std::string& reason, const std::vector<std::string>& unparsed) {
  if (reason == "A subcommand is required") {
    if (!unparsed.empty() && !unparsed.front().empty() && unparsed.front()[0] != '-')
      return "неизвестная подкоманда «" + unparsed.front() + "» (run, prepare, pass, resave, export, import)";
    if (!unparsed.empty())
      return "неизвестный параметр «" + unparsed.front() + "»; не указана подкоманда (run, prepare, pass, resave, export, import)";
    return "не указана подкоманда (run, prepare, pass, resave, export, import)";
  }
  struct Rule {
    std::regex pattern;
    const char* russian;  // $1, $2: the parts the pattern caught
  };
  static const std::vector<Rule> rules = {
      {std::regex("^(\\S+) is required$"), "не задан обязательный аргумент $1"},
      {std::regex("^(\\S+): \\d+ required \\S+ missing$"), "у параметра $1 не задано значение"},
      {std::regex("^Could not convert: (\\S+) = (.*)$"), "значение «$2» не подходит для $1"},
      {std::regex("^The following arguments? (?:was|were) not expected: (.*)$"), "лишние аргументы: $1"},
      {std::regex("^(\\S+): At Most (\\d+) required but received (\\d+)$"),
       "параметр $1 задан $3 раз, допускается не больше $2"},
  };
  std::smatch match;
  for (const Rule& rule : rules)
    if (std::regex_match(reason, match, rule.pattern)) return match.format(rule.russian);
  return reason;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kaldo::cli;
  CLI::App app{"kaldo-cli: прогоны моделей KALDO без окон, проходы языка процедур, пересохранение, экспорт и импорт моделей"};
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
  app.set_version_flag("--version",
                       "kaldo-cli " KALDO_VERSION "\nЛицензия GPL-3.0-or-later: GNU GPL версии 3 или любой более поздней.",
                       "Показать версию и выйти");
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
  AddExportCommand(app, context);
  AddImportCommand(app, context);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    command->group("Подкоманды");
    command->get_help_ptr()->group("Параметры");
  }
  app.get_help_ptr()->group("Параметры");
  app.footer(ExitStatusFooter({{kExitOk, "успех"},
                               {kExitFailure, "подкоманда не сделала своей работы"},
                               {kExitBadArguments, "неверные аргументы или нечитаемые входные файлы"},
                               {kExitExpressionError, "ошибка в выражении процедуры"},
                               {kExitLimit, "прогон достиг предела (число фишек или атрибутов фишки)"}}) +
             "\nЧто они значат для каждой подкоманды: kaldo-cli ПОДКОМАНДА --help");
  // A file size limit (ulimit -f) then fails the write with a message instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  kaldo::OpenTextConverters();  // messages can still be worded once memory has run out
  try {
    app.parse(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "kaldo-cli: недостаточно памяти\n";
    return kExitFailure;
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "kaldo-cli: неверные аргументы: " << InRussian(e.what(), app.remaining()) << "\n"
              << "Справка: kaldo-cli --help, kaldo-cli ПОДКОМАНДА --help\n";
    return kExitBadArguments;
  }
  return context.exitStatus;
}
