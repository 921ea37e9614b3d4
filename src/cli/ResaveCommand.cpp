// kaldo-cli resave IN OUT [--settings FILE] [--force]: reads a model file (elements, then arcs)
// into a new net with the settings values of "tevan.ini" and writes it again. A file written by
// the program comes out byte for byte the same. What the reading skipped is printed, and the
// model is written without it only with --force.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "model/DataFolder.h"
#include "model/IniFile.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/Settings.h"
#include "model/TextEncoding.h"

namespace kaldo::cli {

namespace {

struct ResaveOptions {
  std::string input;
  std::string output;
  std::string settings;  // "" for the data folder's "tevan.ini"
  bool force = false;    // write even when the reading skipped something
};

void Report(const std::string& cp1251Message) {
  std::cerr << "kaldo-cli resave: " << Cp1251ToUtf8(cp1251Message) << '\n';
}

void ReportWarnings(const LoadResult& loaded) {
  for (const ReadWarning& warning : loaded.warnings) {
    std::cerr << "kaldo-cli resave: пропущено: " << Cp1251ToUtf8(warning.object) << ": "
              << Cp1251ToUtf8(warning.reason) << '\n';
  }
  if (loaded.warningsLeftOut > 0) {
    std::cerr << "kaldo-cli resave: и ещё пропущено: " << loaded.warningsLeftOut << '\n';
  }
}

// Reads the settings values into the process-wide record; a missing "tevan.ini" of the data
// folder gives the defaults, a missing --settings file is an error.
bool LoadSettingsValues(const ResaveOptions& options) {
  const bool named = !options.settings.empty();
  const std::string path = named ? options.settings : DataFilePath(kSettingsFileName);
  IniFile file;
  std::error_code ignored;
  if (named || std::filesystem::exists(path, ignored)) {
    if (std::string error = file.LoadFile(path); !error.empty()) {
      Report(error);
      return false;
    }
  }
  PlainEditorValues editor;
  ReadValues(file, editor);
  return true;
}

int Resave(const ResaveOptions& options) {
  if (!LoadSettingsValues(options)) return kExitBadArguments;
  auto net = std::make_unique<Net>();
  NoProgress progress;
  const LoadResult loaded = LoadModelFile(options.input, *net, progress);
  if (!loaded.Ok()) {
    Report(loaded.error);
    return kExitBadArguments;
  }
  if (loaded.Lossy()) {
    ReportWarnings(loaded);
    if (!options.force) {
      std::cerr << "kaldo-cli resave: модель не записана: в ней не было бы пропущенного выше; "
                   "--force записывает её без него\n";
      return kExitFailure;
    }
  }
  // An output named on the command line may be a device (/dev/null) or standard output.
  if (std::string error = SaveModelFile(*net, options.output, loaded.scroll, progress, Devices::WrittenInto);
      !error.empty()) {
    Report(error);
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddResaveCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ResaveOptions>();
  auto* command = app.add_subcommand(
      "resave",
      "Прочитать файл модели IN (элементы, затем дуги) и записать его заново в OUT");
  command->add_option("IN", options->input, "Файл модели (.ALF), который нужно прочитать")
      ->required();
  command->add_option("OUT", options->output,
                      "Файл, в который записывается модель (заменяется только целиком)")
      ->required();
  command->add_option("--settings", options->settings,
                      "Файл настроек вместо \"tevan.ini\" из папки данных")
      ->option_text("FILE");
  command->add_flag("--force", options->force,
                    "Записать модель, даже если при чтении что-то пропущено (пропущенное будет потеряно)");
  command->footer(
      "Что чтение пропустило (раздел или ключ, который ничто не читает, обрыв файла, конец дуги без "
      "элемента, значение не число), выводится в стандартный поток ошибок; тогда модель "
      "записывается только с --force. OUT может быть устройством (/dev/null) или /dev/stdout; канал, "
      "сокет, папка, блочное устройство, ссылка в никуда и петля ссылок не заменяются.\n\n" +
      ExitStatusFooter({{kExitOk, "модель записана"},
                        {kExitFailure, "OUT не записан: при чтении что-то пропущено, а --force не дан, или "
                                       "OUT нельзя записать (старый файл остался как был)"},
                        {kExitBadArguments, "неверные аргументы; IN или файл настроек не прочитаны"}}));
  command->callback([options, &context] { context.exitStatus = Resave(*options); });
}

}  // namespace kaldo::cli
