// Any bytes as the standard input of kaldo-cli pass, and as its arguments: lines are split at
// CR LF, CR or LF and never hold a line break; joining and splitting again gives the same lines;
// arguments are converted from UTF-8 when they are UTF-8 and kept as bytes otherwise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "model/TextEncoding.h"
#include "script/BuiltinLookup.h"
#include "script/UnitText.h"

namespace {

using namespace kaldo;

// Line breaks as the splitter counts them: CR LF is one.
std::size_t LineBreaks(std::string_view bytes) {
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      ++breaks;
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (bytes[i] == '\n') {
      ++breaks;
    }
  }
  return breaks;
}

bool EndsWithBreak(std::string_view bytes) {
  return !bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const UnitText lines = SplitUnitLines(bytes);
  for (const std::string& line : lines) {
    fuzz::Check(line.find_first_of("\r\n") == std::string::npos, "a line holds no line break");
  }
  const std::size_t expected = LineBreaks(bytes) + (bytes.empty() || EndsWithBreak(bytes) ? 0 : 1);
  fuzz::Check(lines.size() == expected, "one line per line break, and the last unended one");
  fuzz::Check(SplitUnitLines(JoinUnitLines(lines)) == lines, "join and split give the same lines");

  // The first line as a command-line argument.
  const std::string argument = lines.empty() ? std::string() : lines.front();
  if (auto converted = TryUtf8ToCp1251(argument)) {
    (void)Cp1251ToUtf8(*converted);
  }
  const std::string utf8 = Cp1251ToUtf8(argument);
  const auto back = TryUtf8ToCp1251(utf8);
  // 0x98 is the one byte without a character; its U+FFFD has no byte to go back to.
  if (argument.find('\x98') == std::string::npos) {
    fuzz::Check(back.has_value() && *back == argument, "every Windows-1251 text survives UTF-8");
  }
  for (const std::string& line : lines) (void)ArgumentText(line);
  return 0;
}
