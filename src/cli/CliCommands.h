#pragma once
// Every subcommand of kaldo-cli registers itself on the application through one of these.
// A subcommand's callback stores its exit status in CliContext::exitStatus.
#include <CLI/CLI.hpp>

#include <initializer_list>
#include <optional>
#include <string>

namespace kaldo::cli {

// Exit statuses shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitExpressionError = 3;
inline constexpr int kExitLimit = 4;  // a run reached the token or the attribute limit

struct CliContext {
  std::optional<long long> clockMs;  // --clock MS: the clock gives MS + k at its k-th reading
  int exitStatus = kExitOk;
};

// One exit status and what it means for a subcommand.
struct ExitStatusMeaning {
  int status;
  const char* meaning;
};
// The "Коды завершения" list ending a subcommand's --help.
std::string ExitStatusFooter(std::initializer_list<ExitStatusMeaning> statuses);

void AddResaveCommand(CLI::App& app, CliContext& context);
void AddPassCommand(CLI::App& app, CliContext& context);
void AddRunCommand(CLI::App& app, CliContext& context);
void AddPrepareCommand(CLI::App& app, CliContext& context);
void AddExportCommand(CLI::App& app, CliContext& context);
void AddImportCommand(CLI::App& app, CliContext& context);
void AddCheckCommand(CLI::App& app, CliContext& context);
// experiment and experiment-merge.
void AddExperimentCommands(CLI::App& app, CliContext& context);

}  // namespace kaldo::cli
