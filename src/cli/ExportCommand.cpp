// kaldo-cli export MODEL OUT [--scale S] [--settings FILE]: writes the model in the format the
// extension of OUT names: PNML (its net and its unit text), or a picture of the net (SVG, PNG,
// PDF). Each format is one entry of the table below.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#if KALDO_CLI_PICTURES
#include "cli/PictureExport.h"
#endif
#include "exchange/Pnml.h"
#include "model/ModelFile.h"
#include "model/Net.h"
#include "model/TextEncoding.h"

namespace kaldo::cli {

namespace {

// Pixels of a PNG per pixel of the net (kMinPictureScale ... kMaxPictureScale of the editor's
// picture export, which says so when it is outside).
constexpr double kDefaultScale = 1;

struct ExportOptions {
  std::string input;
  std::string output;
  std::string settings;
  std::string scale;  // as given
  bool scaleGiven = false;
};

// What every format is written from: the model as the program would hold it after Open.
struct ExportSource {
  Net& net;  // a picture stores the arcs' centres as it draws them
  ScrollPosition scroll;
  std::string unitBytes;
  std::string title;  // the model's base name
};

void Report(const std::string& utf8) { std::cerr << "kaldo-cli export: " << utf8 << '\n'; }

int WritePnml(const ExportSource& model, const std::string& output, double) {
  const std::string error = ExportPnmlFile(output, model.net, model.scroll, model.unitBytes, model.title);
  if (error.empty()) return kExitOk;
  Report(Cp1251ToUtf8(error));
  return kExitFailure;
}

#if KALDO_CLI_PICTURES
int WritePictureFile(const ExportSource& model, const std::string& output, double scale) {
  return WritePicture(model.net, output, scale, model.title);
}
#endif

struct ExportFormat {
  const char* extension;  // lower case, with its dot
  int (*write)(const ExportSource& model, const std::string& output, double scale);
  bool scaled;            // takes --scale
};

constexpr ExportFormat kFormats[] = {
    {".pnml", WritePnml, false},
#if KALDO_CLI_PICTURES
    {".svg", WritePictureFile, false},
    {".png", WritePictureFile, true},
    {".pdf", WritePictureFile, false},
#endif
};

// --scale S: a decimal number with a point ("2", "1.5"); anything else is refused.
std::optional<double> ParseScale(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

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

std::string KnownExtensions(bool scaledOnly = false) {
  std::string list;
  for (const ExportFormat& format : kFormats)
    if (format.scaled || !scaledOnly) list += (list.empty() ? "" : ", ") + std::string(format.extension);
  return list;
}

int Export(const ExportOptions& options) {
  const ExportFormat* format = FormatOf(options.output);
  if (format == nullptr) {
    Report("по имени файла «" + options.output + "» не понять формат: известны " + KnownExtensions());
    return kExitBadArguments;
  }
  double scale = kDefaultScale;
  if (options.scaleGiven) {
    if (!format->scaled) {
      Report("--scale задаёт масштаб только рисунка в формате " + KnownExtensions(true) + ", а не " +
             format->extension);
      return kExitBadArguments;
    }
    const std::optional<double> parsed = ParseScale(options.scale);
    if (!parsed) {
      Report("значение «" + options.scale + "» не подходит для --scale: нужно число с точкой, например 2 или 1.5");
      return kExitBadArguments;
    }
    scale = *parsed;
#if KALDO_CLI_PICTURES
    if (const std::optional<std::string> refusal = ScaleRefusal(scale)) {
      Report("--scale " + options.scale + ": " + *refusal);
      return kExitBadArguments;
    }
#endif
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
  return format->write({*net, loaded.scroll, std::move(*unit), ModelName(options.input)}, options.output, scale);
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
  command->add_option("--settings", options->settings,
                      "Файл настроек; без него — встроенные значения (рисунок показывает имена элементов, "
                      "если в настройках они показываются: [Extensions] ShowNames)")
      ->option_text("FILE");
  CLI::Option* scaleOption = nullptr;
#if KALDO_CLI_PICTURES
  scaleOption = command->add_option("--scale", options->scale,
                      "Точек рисунка PNG на точку сети, число с точкой от 0.1 до 10; без него — 1 (сеть в "
                      "натуральную величину)")
      ->option_text("S");
#endif
  command->footer(ExitStatusFooter({{kExitOk, "модель записана"},
                                    {kExitFailure, "OUT не записан (старый файл остался как был); в модели нет "
                                                   "элементов для рисунка, или рисунок PNG слишком велик"},
                                    {kExitBadArguments, "неверные аргументы; IN, его .ald или файл настроек не "
                                                        "прочитаны; расширение OUT не известно"}}));
  command->callback([options, scaleOption, &context] {
    options->scaleGiven = scaleOption != nullptr && scaleOption->count() > 0;
    context.exitStatus = Export(*options);
  });
}

}  // namespace kaldo::cli
