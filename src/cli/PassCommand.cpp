// kaldo-cli pass NAME [ARGS...]: one script pass applied to the lines of standard input, for
// procedure authors and for testing. Lines are Windows-1251 bytes, split at CR LF, CR or LF;
// each result line is written followed by "\n".
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/Clock.h"
#include "script/Expressions.h"
#include "script/Statements.h"
#include "script/UnitLines.h"
#include "script/UnitText.h"

namespace kaldo::cli {

namespace {

constexpr std::string_view kErrorLine = "!error";

using Arguments = std::vector<std::string>;

struct PassOutcome {
  UnitText lines;
  int exitStatus = kExitOk;
  std::string error;  // UTF-8, for standard error
};

using Pass = std::function<PassOutcome(const UnitText& input, const Arguments& args)>;

struct PassEntry {
  std::size_t argumentCount;
  Pass run;
  // The argument is a file path, used as the file system spells it rather than as unit text.
  bool argumentIsPath = false;
};

PassOutcome Lines(UnitText lines) { return {std::move(lines), kExitOk, {}}; }

template <typename PerLine>
PassOutcome EachLine(const UnitText& input, PerLine perLine) {
  UnitText output;
  output.reserve(input.size());
  for (const auto& line : input) output.push_back(perLine(line));
  return Lines(std::move(output));
}

const std::map<std::string, PassEntry, std::less<>>& Passes() {
  static const std::map<std::string, PassEntry, std::less<>> passes = {
      {"normalise", {0, [](const UnitText& in, const Arguments&) { return Lines(NormaliseLines(in)); }}},
      {"split", {0, [](const UnitText& in, const Arguments&) { return Lines(SplitStatements(in)); }}},
      {"extract",
       {1, [](const UnitText& in, const Arguments& a) { return Lines(ExtractProcedure(a[0], in)); }}},
      {"contains-word",
       {1,
        [](const UnitText& in, const Arguments& a) {
          return EachLine(in, [&](const std::string& line) {
            return std::string(ContainsWord(a[0], line) ? "1" : "0");
          });
        }}},
      {"replace-word",
       {2, [](const UnitText& in, const Arguments& a) { return Lines(ReplaceWord(in, a[0], a[1])); }}},
      {"declarations",
       {1,
        [](const UnitText& in, const Arguments& a) { return Lines(FindDeclarations(a[0], in)); }}},
      {"procedure-table",
       {0,
        [](const UnitText& in, const Arguments&) {
          UnitText rows;
          for (const auto& row : BuildProcedureTable(in)) rows.push_back(row.name + "\t" + row.parameters);
          return Lines(std::move(rows));
        }}},
      {"functions",
       {0,
        [](const UnitText& in, const Arguments&) {
          try {
            return Lines(EvaluateFunctions(in));
          } catch (const ExpressionError& error) {
            return PassOutcome{{}, kExitExpressionError, Cp1251ToUtf8(error.Message())};
          }
        }}},
      {"expression",
       {0,
        [](const UnitText& in, const Arguments&) {
          return EachLine(in, [](const std::string& line) {
            try {
              return EvaluateExpression(line);
            } catch (const ExpressionError&) {
              return std::string(kErrorLine);
            }
          });
        }}},
      {"condition",
       {0,
        [](const UnitText& in, const Arguments&) {
          return EachLine(in, [](const std::string& line) { return EvaluateCondition(line); });
        }}},
      {"ifs", {0, [](const UnitText& in, const Arguments&) { return Lines(EvaluateIfs(in)); }}},
      {"inline",
       {1,
        [](const UnitText& in, const Arguments& a) {
          std::string error;
          const auto unit = ReadUnitText(a[0], &error);
          if (!unit) return PassOutcome{{}, kExitFailure, Cp1251ToUtf8(error)};
          const TArrayProcedur table = BuildProcedureTable(NormaliseLines(*unit));
          return Lines(InlineProcedures(in, table, *unit));
        },
        true}},
      {"int-arg",
       {1,
        [](const UnitText& in, const Arguments& a) {
          return Lines({std::to_string(IntArgumentOf(a[0], in))});
        }}},
      {"string-arg",
       {1,
        [](const UnitText& in, const Arguments& a) { return Lines({StringArgumentOf(a[0], in)}); }}},
      {"argument-text",
       {0,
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

int RunPass(const std::vector<std::string>& words) {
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
  if (words.size() - 1 != entry.argumentCount) {
    std::cerr << "kaldo-cli pass " << words.front() << ": ожидается аргументов: "
              << entry.argumentCount << ", получено: " << words.size() - 1 << "\n";
    return kExitBadArguments;
  }
  Arguments args;
  for (std::size_t i = 1; i < words.size(); ++i)
    args.push_back(entry.argumentIsPath ? words[i] : ArgumentBytes(words[i]));
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const PassOutcome outcome = entry.run(SplitUnitLines(input), args);
  if (outcome.exitStatus != kExitOk) {
    std::cerr << "kaldo-cli pass " << words.front() << ": " << outcome.error << "\n";
    return outcome.exitStatus;
  }
  std::string bytes;
  for (const auto& line : outcome.lines) {
    bytes += line;
    bytes += '\n';
  }
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return kExitOk;
}

}  // namespace

void AddPassCommand(CLI::App& app, CliContext& context) {
  auto* command = app.add_subcommand(
      "pass",
      "Применить один проход языка процедур к строкам стандартного ввода: NAME [ARGS...], где NAME — одно из: " +
          PassNames());
  // Everything after the subcommand is taken as it stands, so that ARGS may begin with "-".
  command->prefix_command();
  command->callback([command, &context] {
    if (context.clockMs) SetClock(std::make_shared<FixedClock>(*context.clockMs));
    context.exitStatus = RunPass(command->remaining());
  });
}

}  // namespace kaldo::cli
