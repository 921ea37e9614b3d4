// kaldo-cli import IN.pnml OUT [--force] [--settings FILE]: makes a model (OUT and the ".ald"
// beside it) of a PNML file. When the import dropped something, nothing is written without
// --force; what was dropped is listed on standard error either way.
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "exchange/Pnml.h"
#include "model/FileErrors.h"
#include "model/ModelFile.h"
#include "model/ModelPair.h"
#include "model/TextEncoding.h"
#include "script/ScriptEditorRules.h"
#include "script/UnitText.h"

namespace kaldo::cli {

namespace {

// Turns a PNML file into a model file and its unit text. Import loads the settings, parses the
// PNML into a net, a scroll position, unit bytes and a report, prints the report, and only then
// decides whether to write. The parser callback fills ImportOptions, runs Import and passes its
// result on through the context's exit status. Library messages arrive in Windows-1251 and are
// converted to UTF-8 before they are printed.
struct ImportOptions {
  std::string input;
  std::string output;
  std::string settings;
  bool force = false;
};

void Report(const std::string& utf8) { std::cerr << "kaldo-cli import: " << utf8 << '\n'; }

// Dropped items go to standard error, while notes and mapping lines go to standard output, so
// redirecting one stream keeps the other apart.
void PrintReport(const PnmlReport& report) {
  for (const std::string& warning : report.warnings) Report("отброшено: " + Cp1251ToUtf8(warning));
  for (const std::string& note : report.notes) std::cout << Cp1251ToUtf8(note) << '\n';
  for (const std::string& line : report.MappingLines()) std::cout << Cp1251ToUtf8(line) << '\n';
}

// The unit text to write: the file's own, or the template named after the model as Save As
// names it.
std::string UnitBytesFor(const PnmlImportResult& imported, const std::string& output) {
  if (imported.unitFromFile) return imported.unitBytes;
  // The template is split into lines so that its Unit header alone can be replaced, then joined
  // again into bytes. When the model's name has no Windows-1251 form, the header keeps the
  // template's own name.
  UnitText lines = SplitUnitLines(imported.unitBytes);
  if (const std::optional<std::string> name = TryUtf8ToCp1251(ModelName(output))) SetHeaderLine(lines, "Unit", *name, 0);
  return JoinUnitLines(lines);
}

int Import(const ImportOptions& options) {
  // Settings are loaded before the PNML is read, because new arcs take their colours and thickness
  // from them.
  if (!LoadSettingsFile(options.settings)) return kExitBadArguments;
  const PnmlImportResult imported = ImportPnmlFile(options.input);
  if (!imported.Ok()) {
    Report(Cp1251ToUtf8(imported.error));
    return kExitBadArguments;
  }
  PrintReport(imported.report);
  // This check stands before the save, so a refused import leaves OUT and its .ald untouched. The
  // report is already printed by then, so the message can refer to the list above it.
  if (imported.report.DroppedAnything() && !options.force) {
    Report("модель не записана, потому что при импорте отброшено перечисленное выше; "
           "--force записывает её без этого");
    return kExitFailure;
  }
  NoProgress progress;
  const std::string unitPath = UnitPathOf(options.output).string();
  // An empty string means success here. The net may be dereferenced because a result that is not
  // Ok has already returned above.
  if (std::string error = SaveModelPair(*imported.net, imported.scroll, UnitBytesFor(imported, options.output),
                                        options.output, unitPath, progress);
      !error.empty()) {
    Report(Cp1251ToUtf8(error));
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddImportCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ImportOptions>();
  auto* command = app.add_subcommand(
      "import", "Сделать модель OUT (и текст процедур .ald рядом с ней) из файла PNML IN");
  command->add_option("IN", options->input, "Файл PNML: экспорт KALDO или сеть мест и переходов другой программы")
      ->required();
  command->add_option("OUT", options->output, "Файл модели (.ALF), который записывается (заменяется только целиком)")
      ->required();
  command->add_flag("--force", options->force,
                    "Записать модель и тогда, когда при импорте что-то отброшено (дуги, которые не допускают "
                    "правила видов, веса дуг)");
  command->add_option("--settings", options->settings,
                      "Файл настроек (цвета и толщина новых дуг); без него — встроенные значения")
      ->option_text("FILE");
  command->footer(ExitStatusFooter({{kExitOk, "модель и её .ald записаны"},
                                    {kExitFailure, "при импорте что-то отброшено, а --force не дан, или OUT "
                                                   "нельзя записать (старые файлы остались как были)"},
                                    {kExitBadArguments, "неверные аргументы; IN не прочитан или это не PNML; "
                                                        "файл настроек не прочитан"}}));
  // The lambda shares ownership of the options, which the parser fills after this function has
  // returned; the context is held by reference and must outlive parsing.
  command->callback([options, &context] { context.exitStatus = Import(*options); });
}

}  // namespace kaldo::cli
