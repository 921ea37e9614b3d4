// kaldo-cli export MODEL OUT [--settings FILE]: writes the model (its net and its unit text)
// in the format the extension of OUT names. Each format is one entry of the table below.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "exchange/Pnml.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/TextEncoding.h"

namespace kaldo::cli {

namespace {

struct ExportOptions {
  std::string input;
  std::string output;
  std::string settings;
};

// What every format is written from: the model as the program would hold it after Open.
struct ExportSource {
  const Net& net;
  ScrollPosition scroll;
  std::string unitBytes;
  std::string title;  // the model's base name
};

void Report(const std::string& utf8) { std::cerr << "kaldo-cli export: " << utf8 << '\n'; }

int WritePnml(const ExportSource& model, const std::string& output) {
  const std::string error = ExportPnmlFile(output, model.net, model.scroll, model.unitBytes, model.title);
  if (error.empty()) return kExitOk;
  Report(Cp1251ToUtf8(error));
  return kExitFailure;
}

struct ExportFormat {
  const char* extension;  // lower case, with its dot
  int (*write)(const ExportSource& model, const std::string& output);
};

constexpr ExportFormat kFormats[] = {
    {".pnml", WritePnml},
};

// The extension of a path's file name in lower case, with its dot; "" when it has none.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

const ExportFormat* FormatOf(const std::string& output) {
  const std::string extension = LowerExtension(output);
  for (const ExportFormat& format : kFormats)
    if (extension == format.extension) return &format;
  return nullptr;
}

std::string KnownExtensions() {
  std::string list;
  for (const ExportFormat& format : kFormats) list += (list.empty() ? "" : ", ") + std::string(format.extension);
  return list;
}

int Export(const ExportOptions& options) {
  const ExportFormat* format = FormatOf(options.output);
  if (format == nullptr) {
    Report("по имени файла «" + options.output + "» не понять формат: известны " + KnownExtensions());
    return kExitBadArguments;
  }
  if (!LoadSettingsFile(options.settings)) return kExitBadArguments;
  auto net = std::make_unique<Net>();
  NoProgress progress;
  const LoadResult loaded = LoadModelFile(options.input, *net, progress);
  if (!loaded.Ok()) {
    Report(Cp1251ToUtf8(loaded.error));
    return kExitBadArguments;
  }
  std::optional<std::string> unit = LoadUnitBytes(options.input);
  if (!unit) return kExitBadArguments;
  return format->write({*net, loaded.scroll, std::move(*unit), ModelName(options.input)}, options.output);
}

}  // namespace

void AddExportCommand(CLI::App& app, CliContext& context) {
  auto options = std::make_shared<ExportOptions>();
  auto* command = app.add_subcommand(
      "export", "Записать модель IN (сеть и текст процедур) в OUT в формате по его расширению: " + KnownExtensions());
  command->add_option("IN", options->input, "Файл модели (.ALF); текст процедур берётся из .ald рядом с ним")
      ->required();
  command->add_option("OUT", options->output, "Файл, в который записывается модель (заменяется только целиком)")
      ->required();
  command->add_option("--settings", options->settings, "Файл настроек; без него — встроенные значения")
      ->option_text("FILE");
  command->footer(ExitStatusFooter({{kExitOk, "модель записана"},
                                    {kExitFailure, "OUT не записан (старый файл остался как был)"},
                                    {kExitBadArguments, "неверные аргументы; IN, его .ald или файл настроек не "
                                                        "прочитаны; расширение OUT не известно"}}));
  command->callback([options, &context] { context.exitStatus = Export(*options); });
}

}  // namespace kaldo::cli
