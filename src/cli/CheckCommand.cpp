// kaldo-cli check: the warnings about procedures that will not run as written, one line each.
#include <iostream>
#include <memory>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"
#include "simulation/ProcedureCheck.h"

namespace kaldo::cli {

namespace {

constexpr int kExitWarnings = 1;

// "bank.ald:12: PEREXOD1OnChange: text" for a line of the unit text; the model file's name
// instead for what is about the net.
std::string WarningLine(const std::string& modelPath, const ProcedureWarning& warning) {
  std::string line = warning.line ? UnitTextPathForOpen(modelPath) + ":" + std::to_string(*warning.line + 1)
                                  : modelPath;
  line += ": ";
  if (!warning.procedure.empty()) line += Cp1251ToUtf8(warning.procedure) + ": ";
  return line + Cp1251ToUtf8(warning.text);
}

int Check(const std::string& modelPath) {
  Net net;
  const std::optional<UnitText> unit = LoadModelAndUnit(modelPath, net);
  if (!unit) return kExitBadArguments;
  const std::vector<ProcedureWarning> warnings = CheckProcedures(net, *unit);
  for (const ProcedureWarning& warning : warnings) std::cout << WarningLine(modelPath, warning) << "\n";
  return warnings.empty() ? kExitOk : kExitWarnings;
}

}  // namespace

void AddCheckCommand(CLI::App& app, CliContext& context) {
  auto model = std::make_shared<std::string>();
  auto* command = app.add_subcommand(
      "check", "Найти в процедурах модели то, что прогон не выполнит так, как написано; по строке на "
               "предупреждение: ФАЙЛ.ald:СТРОКА: ПРОЦЕДУРА: текст");
  command->add_option("MODEL", *model, "Файл модели (.ALF); текст процедур берётся из .ald рядом с ним")->required();
  command->footer(ExitStatusFooter({{kExitOk, "предупреждений нет"},
                                    {kExitWarnings, "есть предупреждения (по одному в строке)"},
                                    {kExitBadArguments, "неверные аргументы; модель или текст процедур не прочитаны"}}));
  command->callback([model, &context] { context.exitStatus = Check(*model); });
}

}  // namespace kaldo::cli
