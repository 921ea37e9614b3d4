// kaldo-cli prepare: the statement list an element's procedure becomes for a new token there.
#include <iostream>
#include <memory>
#include <new>

#include "cli/CliCommands.h"
#include "cli/ModelInput.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"
#include "script/Clock.h"
#include "simulation/RunEngine.h"
#include "simulation/RunHeard.h"

namespace kaldo::cli {

namespace {

// Values as typed on the command line; `settings` stays empty when --settings is not given, and
// the defaults then apply.
struct PrepareOptions {
  std::string model;
  std::string element;
  std::string settings;
};

// Builds the net, the unit source and a run as RunModel does, but does not start the run: its
// engine is asked only for the statement list at one element. Settings are loaded before the
// model, and each failed step ends the command with its own exit status.
int Prepare(const PrepareOptions& options, const CliContext& context) {
  if (!LoadSettingsFile(options.settings)) return kExitBadArguments;
  Net net;
  std::optional<UnitText> unit = LoadModelAndUnit(options.model, net);
  if (!unit) return kExitBadArguments;
  // The net is searched by the CP1251 form of the name. A name with characters outside CP1251 is
  // looked up by its UTF-8 bytes, and a failed search is reported with the name as it was typed.
  const std::string name = TryUtf8ToCp1251(options.element).value_or(options.element);
  TimageS* element = FindElement(net, name);
  if (element == nullptr) {
    std::cerr << "Элемент не найден: " << options.element << "\n";
    return kExitBadArguments;
  }
  // Set before the run is built, so that with --clock the preparation takes place under the fixed
  // time.
  if (context.clockMs) SetClock(std::make_shared<FixedClock>(*context.clockMs));
  FixedUnitSource source(*unit);
  NullRunView view;
  TRunHeard run(net, source, view, RunRequest{});
  try {
    // The statements come in CP1251 and are converted line by line for the terminal.
    for (const std::string& line : run.Engine().PrepareForNewTokenAt(*element))
      std::cout << Cp1251ToUtf8(line) << "\n";
  } catch (const RunLimitReached& failure) {
    std::cerr << Cp1251ToUtf8(failure.what()) << "\n";
    return kExitLimit;
  } catch (const RunFailure& failure) {
    std::cerr << Cp1251ToUtf8(failure.what()) << "\n";
    return kExitExpressionError;
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stay above the general
    // one, or this message would not be reached.
    std::cerr << "Недостаточно памяти: процедура не подготовлена\n";
    return kExitFailure;
  } catch (const std::exception& failure) {
    // Not expected (memory exhausted, say): a message instead of ending without one.
    std::cerr << "Не удалось подготовить процедуру: " << failure.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddPrepareCommand(CLI::App& app, CliContext& context) {
  // The options are shared with the callback, which runs during parsing, after this function has
  // returned. `context` is captured by reference and must outlive the parsing.
  auto options = std::make_shared<PrepareOptions>();
  auto* command = app.add_subcommand(
      "prepare", "Показать список операторов, который процедура элемента даёт для новой фишки на нём");
  command->add_option("MODEL", options->model, "Файл модели (.ALF)")->required();
  command->add_option("ELEMENT", options->element, "Имя элемента")->required();
  command->add_option("--settings", options->settings,
                      "Файл настроек (в формате tevan.ini); без него — значения по умолчанию")
      ->option_text("FILE");
  command->footer(ExitStatusFooter(
      {{kExitOk, "список операторов напечатан"},
       {kExitFailure, "непредвиденный сбой при подготовке процедуры или недостаточно памяти"},
       {kExitBadArguments, "неверные аргументы; модель или файл настроек не прочитаны; нет такого элемента"},
       {kExitExpressionError, "ошибка в выражении процедуры"},
       {kExitLimit, "достигнут предел: число атрибутов фишки вне 0…100"}}));
  command->callback([options, &context] { context.exitStatus = Prepare(*options, context); });
}

}  // namespace kaldo::cli
