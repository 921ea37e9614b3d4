/*
 * Builds the exit status list of a subcommand's help, one indented line per entry in the given
 * order.
 */
#include "cli/CliCommands.h"

namespace kaldo::cli {

std::string ExitStatusFooter(std::initializer_list<ExitStatusMeaning> statuses) {
  std::string text = "Коды завершения:";
  for (const ExitStatusMeaning& entry : statuses)
    text += "\n  " + std::to_string(entry.status) + "  " + entry.meaning;
  return text;
}

}  // namespace kaldo::cli
