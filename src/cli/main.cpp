#include "cli/CliCommands.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <iostream>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "cli/StandardOutput.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"

namespace {

using kaldo::cli::CliContext;

// --clock MS: a whole decimal number (an optional sign, digits) that fits in 64 bits; an empty
// value or one beyond the range is refused, never read as 0 or clamped.
std::optional<long long> ParseClockMs(std::string_view text) {
  const bool hasSign = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view digits = hasSign ? text.substr(1) : text;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  // from_chars takes a "-" but not a "+".
  const std::string_view number = text.front() == '-' ? text : digits;
  long long value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

// The option on the program and again on every subcommand, so that it may stand before or
// after the subcommand's name; given in both places it is refused.
void AddClockOption(CLI::App& app, CliContext& context) {
  app.add_option_function<std::string>(
         "--clock",
         [&context](const std::string& text) {
           if (context.clockMs) throw CLI::ValidationError("параметр --clock задан и до подкоманды, и после неё");
           context.clockMs = ParseClockMs(text);
           if (!context.clockMs)
             throw CLI::ValidationError("значение «" + text + "» не подходит для --clock: нужно целое число "
                                        "миллисекунд от -9223372036854775808 до 9223372036854775807");
         },
         "Часы датчика случайных чисел: k-е чтение даёт MS + k (k от 0); MS — целое число "
         "от -9223372036854775808 до 9223372036854775807, до или после подкоманды")
      ->option_text("MS");
}

// Standard output is checked once the subcommand is done: a closed pipe or a full disk is said
// on standard error and turns success into status 1 (a status that already says what failed is
// kept).
int FinishStandardOutput(kaldo::cli::StandardOutput& out, int status) {
  const int reason = out.Finish();
  if (reason == 0) return status;
  std::cerr << "kaldo-cli: не удалось записать стандартный вывод: "
            << (reason == EPIPE ? std::string("читающая сторона канала закрыта")
                                : kaldo::Cp1251ToUtf8(kaldo::FileErrorText(reason)))
            << "\n";
  return status == kaldo::cli::kExitOk ? kaldo::cli::kExitFailure : status;
}

// The parser reports in English; its messages for the mistakes people make are said in Russian
// here, and anything else keeps the parser's own words.
std::string InRussian(const std::string& reason, const std::vector<std::string>& unparsed) {
  if (reason == "A subcommand is required") {
    if (!unparsed.empty() && !unparsed.front().empty() && unparsed.front()[0] != '-')
      return "неизвестная подкоманда «" + unparsed.front() + "» (run, prepare, pass, resave, export, import, check) или эксперимента (experiment, experiment-merge)";
    if (!unparsed.empty())
      return "неизвестный параметр «" + unparsed.front() + "»; не указана подкоманда (run, prepare, pass, resave, export, import, check) или эксперимента (experiment, experiment-merge)";
    return "не указана подкоманда (run, prepare, pass, resave, export, import, check) или эксперимента (experiment, experiment-merge)";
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
  // A reader that goes away must not end the program without a word: the failed write is
  // noticed and reported instead.
  std::signal(SIGPIPE, SIG_IGN);
  StandardOutput out;
  CLI::App app{"kaldo-cli: прогоны моделей KALDO без окон, эксперименты, проходы языка процедур, пересохранение, экспорт и импорт моделей"};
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
  // An option's own callback runs once the value is converted, before any subcommand's.
  AddClockOption(app, context);
  AddResaveCommand(app, context);
  AddPassCommand(app, context);
  AddRunCommand(app, context);
  AddPrepareCommand(app, context);
  AddExportCommand(app, context);
  AddImportCommand(app, context);
  AddCheckCommand(app, context);
  AddExperimentCommands(app, context);
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    AddClockOption(*command, context);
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
    return FinishStandardOutput(out, app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return FinishStandardOutput(out, app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return FinishStandardOutput(out, app.exit(e));
  } catch (const CLI::ParseError& e) {
    std::cerr << "kaldo-cli: неверные аргументы: " << InRussian(e.what(), app.remaining()) << "\n"
              << "Справка: kaldo-cli --help, kaldo-cli ПОДКОМАНДА --help\n";
    return kExitBadArguments;
  }
  return FinishStandardOutput(out, context.exitStatus);
}
