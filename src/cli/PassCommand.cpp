// kaldo-cli pass [--utf8] NAME [ARGS...]: one script pass applied to the lines of standard
// input, for procedure authors and for testing. Lines are the unit text's Windows-1251 bytes
// (with --utf8: UTF-8 text, converted both ways), split at CR LF, CR or LF; each result line is
// written followed by "\n". The arguments are typed in the terminal's UTF-8.
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/StandardInput.h"
#include "model/FileErrors.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/Clock.h"
#include "script/Expressions.h"
#include "script/Statements.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo::cli {

namespace {

// Runs one named script pass over standard input and prints the resulting lines. Passes() maps
// each name to its argument names, help text and function; RunPass looks the name up, checks the
// argument count, reads and splits the input, calls the function and writes what it returns. The
// help texts are built from the same table, so a new entry appears there without further work. The
// passes work on Windows-1251 lines, and --utf8 converts only at the two ends, on reading and on
// writing.
constexpr std::string_view kErrorLine = "!error";

using Arguments = std::vector<std::string>;

// RunPass prints the lines only when exitStatus is kExitOk; otherwise it prints the error and
// returns the status, so a failing pass leaves the lines empty.
struct PassOutcome {
  UnitText lines;
  int exitStatus = kExitOk;
  std::string error;  // UTF-8, for standard error
};

using Pass = std::function<PassOutcome(const UnitText& input, const Arguments& args)>;

// The number of argument names is also the number RunPass demands, which is why a pass may index
// its arguments without checking: two names, as in replace-word, guarantee a[0] and a[1]. Adding
// an index to a lambda means adding a name here.
struct PassEntry {
  std::vector<std::string_view> arguments;  // their names, as the help shows them
  std::string_view description;             // what the pass writes out, for the help
  Pass run;
  // The argument is a file path, used as the file system spells it rather than as unit text.
  bool argumentIsPath = false;
};

PassOutcome Lines(UnitText lines) { return {std::move(lines), kExitOk, {}}; }

// Gives exactly one output line per input line, in the same order, so results can be matched to
// the input by line number. Empty lines are passed to perLine too, and empty input gives empty
// output.
template <typename PerLine>
PassOutcome EachLine(const UnitText& input, PerLine perLine) {
  UnitText output;
  output.reserve(input.size());
  for (const auto& line : input) output.push_back(perLine(line));
  return Lines(std::move(output));
}

// The table is built on the first call and lives until the program ends, so references to its
// entries stay valid. The string views in it point at literals; a temporary string there would
// dangle. Being a map, it lists the passes in alphabetical order, whatever their order here.
const std::map<std::string, PassEntry, std::less<>>& Passes() {
  static const std::map<std::string, PassEntry, std::less<>> passes = {
      {"normalise",
       {{}, "строки без комментариев («//» до конца строки), пустые строки выброшены",
        [](const UnitText& in, const Arguments&) { return Lines(NormaliseLines(in)); }}},
      {"split",
       {{}, "по одному оператору на строку, фигурные скобки на строках отдельно",
        [](const UnitText& in, const Arguments&) { return Lines(SplitStatements(in)); }}},
      {"extract",
       {{"NAME"}, "процедура раздела implementation, в заголовке которой NAME стоит словом",
        [](const UnitText& in, const Arguments& a) { return Lines(ExtractProcedure(a[0], in)); }}},
      {"contains-word",
       {{"WORD"}, "для каждой строки 1, если первое вхождение WORD в ней — отдельное слово, иначе 0",
        [](const UnitText& in, const Arguments& a) {
          return EachLine(in, [&](const std::string& line) {
            return std::string(ContainsWord(a[0], line) ? "1" : "0");
          });
        }}},
      {"replace-word",
       {{"WORD", "VALUE"}, "в каждой строке, где WORD стоит словом, его первое вхождение заменено на VALUE",
        [](const UnitText& in, const Arguments& a) { return Lines(ReplaceWord(in, a[0], a[1])); }}},
      {"declarations",
       {{"WORD"}, "объявления раздела interface, содержащие WORD",
        [](const UnitText& in, const Arguments& a) { return Lines(FindDeclarations(a[0], in)); }}},
      {"procedure-table",
       {{}, "таблица процедур прогона: имя и параметры через табуляцию",
        [](const UnitText& in, const Arguments&) {
          UnitText rows;
          for (const auto& row : BuildProcedureTable(in)) rows.push_back(row.name + "\t" + row.parameters);
          return Lines(std::move(rows));
        }}},
      {"functions",
       {{}, "строки, в которых до двенадцати выражений заменены целыми числами (ошибка в выражении — код 3)",
        [](const UnitText& in, const Arguments&) {
          // One bad expression fails the whole pass: no lines are printed, and the exit status
          // tells the caller it was an expression error. Compare the expression pass below, which
          // goes on.
          try {
            return Lines(EvaluateFunctions(in));
          } catch (const ExpressionError& error) {
            return PassOutcome{{}, kExitExpressionError, Cp1251ToUtf8(error.Message())};
          }
        }}},
      {"expression",
       {{}, "каждая строка как выражение: текст его значения или «!error»",
        [](const UnitText& in, const Arguments&) {
          return EachLine(in, [](const std::string& line) {
            // The exception is caught inside the per-line function, so a bad line yields the error
            // mark in its own place and the lines after it are still evaluated.
            try {
              return EvaluateExpression(line);
            } catch (const ExpressionError&) {
              return std::string(kErrorLine);
            }
          });
        }}},
      {"condition",
       {{}, "каждая строка как условие: цифры истинности («0» — выполнено)",
        [](const UnitText& in, const Arguments&) {
          return EachLine(in, [](const std::string& line) { return EvaluateCondition(line); });
        }}},
      {"ifs",
       {{}, "невыполняемые ветви условных операторов заменены пробелом",
        [](const UnitText& in, const Arguments&) { return Lines(EvaluateIfs(in)); }}},
      {"inline",
       {{"FILE"}, "вызовы процедур модуля из файла FILE (.ald) заменены их телами",
        [](const UnitText& in, const Arguments& a) {
          std::string error;
          // The module is read when the pass runs, and its failure becomes the outcome's error
          // instead of an empty result.
          const auto unit = ReadUnitText(a[0], &error);
          if (!unit) return PassOutcome{{}, kExitFailure, Cp1251ToUtf8(error)};
          // The table is built from normalised lines, without comments and empty lines, while
          // InlineProcedures also receives the module's text as it was read.
          const TArrayProcedur table = BuildProcedureTable(NormaliseLines(*unit));
          return Lines(InlineProcedures(in, table, *unit));
        },
        true}},
      {"int-arg",
       {{"NAME"}, "целое значение встроенного имени NAME (-1, если его нет)",
        [](const UnitText& in, const Arguments& a) {
          // The whole input is searched for one name, so the output is a single line however many
          // lines came in.
          return Lines({std::to_string(IntArgumentOf(a[0], in))});
        }}},
      {"string-arg",
       {{"NAME"}, "значение встроенного имени NAME как текст («-», если его нет)",
        [](const UnitText& in, const Arguments& a) { return Lines({StringArgumentOf(a[0], in)}); }}},
      {"argument-text",
       {{}, "список аргументов каждой строки-вызова",
        [](const UnitText& in, const Arguments&) {
          return EachLine(in, [](const std::string& line) { return ArgumentText(line); });
        }}},
  };
  return passes;
}

// Arguments typed in a UTF-8 terminal are converted to the unit text's code page; bytes that are
// not UTF-8 are taken to be Windows-1251 already.
std::string ArgumentBytes(const std::string& argument) {
  if (auto converted = TryUtf8ToCp1251(argument)) return *converted;
  return argument;
}

std::string PassNames() {
  std::string names;
  for (const auto& [name, entry] : Passes()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// "NAME ARG1 ARG2" of one pass.
std::string PassWithArguments(const std::string& name, const PassEntry& entry) {
  std::string text = name;
  for (std::string_view argument : entry.arguments) (text += " ") += argument;
  return text;
}

// The list of passes at the end of "pass --help".
std::string PassList() {
  // The first loop finds the widest left column and the second pads to it plus two spaces. With
  // "replace-word WORD VALUE" the widest at 23 characters, "inline FILE" (11) gets 23 - 11 + 2 =
  // 14 spaces. Names and arguments must stay ASCII, since size() counts bytes, not columns.
  std::size_t width = 0;
  for (const auto& [name, entry] : Passes()) width = std::max(width, PassWithArguments(name, entry).size());
  std::string text = "Проходы (NAME и его аргументы):\n";
  for (const auto& [name, entry] : Passes()) {
    const std::string left = PassWithArguments(name, entry);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(entry.description) + "\n";
  }
  return text + "Справка по одному проходу: kaldo-cli pass NAME --help";
}

struct PassOptions {
  bool utf8 = false;
};

// With --utf8 standard input is UTF-8 text: each line becomes the unit text's bytes, and a line
// that is no UTF-8 or holds a character Windows-1251 has not is named.
std::optional<UnitText> LinesFromUtf8(const UnitText& lines) {
  // Conversion is all or nothing: the first line that fails ends it, and the lines converted so
  // far are discarded, so a pass never runs on part of the input. The reported number counts from
  // one.
  UnitText converted;
  converted.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto bytes = TryUtf8ToCp1251(lines[i]);
    if (!bytes) {
      std::cerr << "kaldo-cli pass: строка " << i + 1
                << " стандартного ввода — не текст UTF-8 или содержит знаки, которых нет в "
                   "кодировке Windows-1251\n";
      return std::nullopt;
    }
    converted.push_back(std::move(*bytes));
  }
  return converted;
}

// Help is recognised only as the sole word after the pass name. In "replace-word --help X" it is
// an ordinary argument, whereas "extract --help" shows the help and does not search for that text.
bool AsksForHelp(const std::vector<std::string>& words) {
  return words.size() == 2 && (words[1] == "--help" || words[1] == "-h");
}

int RunPass(const std::vector<std::string>& words, const PassOptions& options) {
  if (words.empty()) {
    std::cerr << "kaldo-cli pass: не указано имя прохода (" << PassNames() << ")\n";
    return kExitBadArguments;
  }
  const auto found = Passes().find(words.front());
  if (found == Passes().end()) {
    std::cerr << "kaldo-cli pass: неизвестный проход \"" << words.front() << "\" (" << PassNames()
              << ")\n";
    return kExitBadArguments;
  }
  const PassEntry& entry = found->second;
  if (AsksForHelp(words)) {
    std::cout << "Использование: kaldo-cli pass [--utf8] [--clock MS] "
              << PassWithArguments(words.front(), entry) << "\n"
              << "Вывод: " << entry.description << ".\n";
    return kExitOk;
  }
  // The subtraction cannot wrap, because an empty list has already returned. Checking the count
  // before standard input is read means a mistyped command fails at once and does not wait for
  // input.
  if (words.size() - 1 != entry.arguments.size()) {
    std::cerr << "kaldo-cli pass " << words.front() << ": ожидается аргументов: "
              << entry.arguments.size() << ", получено: " << words.size() - 1
              << " (kaldo-cli pass " << PassWithArguments(words.front(), entry) << ")\n";
    return kExitBadArguments;
  }
  Arguments args;
  // Starts at 1 because words[0] is the pass name.
  for (std::size_t i = 1; i < words.size(); ++i)
    args.push_back(entry.argumentIsPath ? words[i] : ArgumentBytes(words[i]));
  std::string input;
  if (const int error = ReadStandardInput(input); error != 0) {
    std::cerr << "kaldo-cli pass: стандартный ввод не прочитан: " << Cp1251ToUtf8(FileErrorText(error)) << "\n";
    return kExitFailure;
  }
  std::optional<UnitText> lines = SplitUnitLines(input);
  // A failed conversion leaves lines empty, so the test below must come before they are
  // dereferenced.
  if (options.utf8) lines = LinesFromUtf8(*lines);
  if (!lines) return kExitBadArguments;
  const PassOutcome outcome = entry.run(*lines, args);
  if (outcome.exitStatus != kExitOk) {
    std::cerr << "kaldo-cli pass " << words.front() << ": " << outcome.error << "\n";
    return outcome.exitStatus;
  }
  // The output is assembled in full, then converted and written in one call. Every line gets a
  // "\n", the last one too, and a result with no lines writes nothing.
  std::string bytes;
  for (const auto& line : outcome.lines) {
    bytes += line;
    bytes += '\n';
  }
  // Must stay behind the success check and after the join: the passes return Windows-1251 bytes,
  // and this is the only place where they become UTF-8.
  if (options.utf8) bytes = Cp1251ToUtf8(bytes);
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return kExitOk;
}

// The usage line names what follows the options, which the parser leaves to RunPass.
class PassFormatter final : public CLI::Formatter {
 public:
  explicit PassFormatter(const CLI::Formatter& base) : CLI::Formatter(base) {}
  std::string make_usage(const CLI::App* app, std::string name) const override {
    // The base usage ends in line breaks; they are stripped so that NAME and ARGS stand on the
    // same line as the options, and one is put back at the end.
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    while (!usage.empty() && usage.back() == '\n') usage.pop_back();
    return usage + " NAME [ARGS...]\n";
  }
};

}  // namespace

void AddPassCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<PassOptions>();
  auto* command = app.add_subcommand(
      "pass",
      "Применить один проход языка процедур к строкам стандартного ввода: NAME [ARGS...], где NAME — одно из: " +
          PassNames());
  // Copying the application's formatter keeps its settings for this command's help. If it is of
  // another kind, the cast gives null and the command keeps the formatter it has.
  if (const auto base = std::dynamic_pointer_cast<CLI::Formatter>(app.get_formatter()))
    command->formatter(std::make_shared<PassFormatter>(*base));
  command->add_flag("--utf8", options->utf8,
                    "Стандартный ввод и вывод в UTF-8, как в терминале (без него — байты "
                    "Windows-1251, как в файле .ald)");
  command->footer(PassList() + "\n\n" +
                  ExitStatusFooter({{kExitOk, "проход выполнен, строки напечатаны"},
                                    {kExitFailure, "файл модуля для inline не прочитан; стандартный ввод не прочитан или стандартный вывод не записан"},
                                    {kExitBadArguments, "неизвестный проход или неверное число его аргументов; "
                                                        "с --utf8 строка ввода, которой нет в Windows-1251"},
                                    {kExitExpressionError, "ошибка в выражении (проход functions)"}}));
  // Everything after NAME is taken as it stands, so that ARGS may begin with "-".
  command->prefix_command();
  // The callback runs once parsing has filled the options, and shares their ownership because this
  // function has returned by then. A fixed clock is installed before RunPass, so that a pass
  // reading the time sees the given value and gives repeatable output. The words left by the
  // parser begin with NAME, so --utf8 has to stand before it to be taken as an option.
  command->callback([command, options, &context] {
    if (context.clockMs) SetClock(std::make_shared<FixedClock>(*context.clockMs));
    context.exitStatus = RunPass(command->remaining(), *options);
  });
}

}  // namespace kaldo::cli
