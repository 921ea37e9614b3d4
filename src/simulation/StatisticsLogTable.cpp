/*
 * Reads a statistics log back into a table whose rows are records and whose columns are the kinds
 * of line. Read loads the bytes and Take replaces the whole table, after which Index makes one
 * pass that finds the records, the columns in use and the element names. A record keeps offsets
 * into the stored bytes instead of copies of its lines, so LinesOf and Value split and classify
 * its text again on demand. Both passes must classify lines alike, which is why they share
 * StatLineColumn and carry the previous column along in the same way.
 */
#include "simulation/StatisticsLogTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>

#include "model/FileRead.h"
#include "model/TextEncoding.h"
#include "model/TextHelpers.h"

namespace kaldo {

namespace {

constexpr std::string_view kTokenNamePrefix = "Fishka";
constexpr std::string_view kOtherSeparator = " | ";

// The line texts in Windows-1251, converted once.
struct Texts {
  std::array<std::string, kStatLineCount> prefix;
  std::array<std::string, kStatLineCount> suffix;
  std::string passedMiddle;
  Texts() {
    for (int k = 0; k < kStatLineCount; ++k) {
      prefix[static_cast<std::size_t>(k)] = Utf8ToCp1251(kStatLineTexts[k].prefix);
      suffix[static_cast<std::size_t>(k)] = Utf8ToCp1251(kStatLineTexts[k].suffix);
    }
    passedMiddle = Utf8ToCp1251(kPassedCountMiddle);
  }
};
const Texts& LineTexts() {
  static const Texts texts;
  return texts;
}

bool IsTokenName(std::string_view line) {
  // The bare prefix is refused: "Fishka12" is a token name, "Fishka" and "Fishka1a" are not.
  if (!line.starts_with(kTokenNamePrefix) || line.size() == kTokenNamePrefix.size()) return false;
  return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(kTokenNamePrefix.size()), line.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view WithoutSuffix(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.ends_with(suffix) ? text.substr(0, text.size() - suffix.size()) : text;
}

std::optional<int> WholeNumber(std::string_view text) {
  text = TrimBlanks(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number that fits an int. Empty text, "12x", "+5" and an overflowing
  // number give no value.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The value a line of that kind holds (the line without its own text around it).
std::string LineValue(int column, std::string_view line) {
  const Texts& texts = LineTexts();
  const auto kind = static_cast<StatLine>(column);
  if (kind == StatLine::TokenName) return std::string(line);
  // The line must already have been matched to this column, since the prefix is cut off by length
  // without another check. For the takt line, "12; " remains and loses its suffix to become "12".
  std::string_view rest = line.substr(texts.prefix[static_cast<std::size_t>(column)].size());
  rest = WithoutSuffix(rest, texts.suffix[static_cast<std::size_t>(column)]);
  switch (kind) {
    case StatLine::Takt: return std::string(TrimBlanks(rest));
    case StatLine::Atrib:
      // Every value follows a blank of its own.
      return std::string(rest.starts_with(' ') ? rest.substr(1) : rest);
    case StatLine::PassedCount: {
      // The search runs from the end, so an element name that itself contains the middle text
      // stays whole. Name "A" with count 4 becomes "A: 4".
      const std::size_t middle = rest.rfind(texts.passedMiddle);
      if (middle == std::string_view::npos) return std::string(rest);
      return std::string(rest.substr(0, middle)) + ": " + std::string(rest.substr(middle + texts.passedMiddle.size()));
    }
    default: return std::string(rest);
  }
}

// Each line of `text`, ended by CR LF, LF or CR.
template <typename Visit>
void ForEachLine(std::string_view text, std::size_t base, Visit visit) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::size_t next = stop;
    // CR LF counts as one line end, so it yields no extra empty line. A line end at the very end
    // of the text starts no further line either.
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    visit(text.substr(start, stop - start), base + start, base + next);
    start = next;
  }
}

}  // namespace

int StatLineColumn(std::string_view line, int previous) {
  const Texts& texts = LineTexts();
  // Lines of a record follow the enum's order, so the search starts after the last recognised
  // column. A repeated or out-of-order line therefore lands in the other column, and each known
  // column occurs at most once in a record.
  for (int k = std::max(previous + 1, 0); k < kStatLineCount; ++k) {
    // The token name has an empty prefix, which every line starts with, so it needs a test of its
    // own.
    if (static_cast<StatLine>(k) == StatLine::TokenName) {
      if (IsTokenName(line)) return k;
    } else if (line.starts_with(texts.prefix[static_cast<std::size_t>(k)])) {
      return k;
    }
  }
  return kStatOtherColumn;
}

std::string StatLogTable::Read(const std::string& path) {
  std::string bytes;
  if (const int failure = ReadFileBytes(path, bytes, kMaxStatLogBytes); failure != 0) {
    // Empties the table, so that rows of a log read earlier do not remain after a failure.
    Take({});
    return ReadFailure(path, failure, kMaxStatLogBytes);
  }
  Take(std::move(bytes));
  return "";
}

void StatLogTable::Take(std::string bytes) {
  bytes_ = std::move(bytes);
  records_.clear();
  columns_.clear();
  elementNames_.clear();
  Index();
}

// The returned views point into bytes_ and are valid only until the next Take.
std::vector<std::pair<int, std::string_view>> StatLogTable::LinesOf(const Record& record) const {
  std::vector<std::pair<int, std::string_view>> lines;
  int previous = -1;
  ForEachLine(std::string_view(bytes_).substr(record.offset, record.length), 0,
              [&](std::string_view line, std::size_t, std::size_t) {
                const int column = StatLineColumn(line, previous);
                // An unrecognised line leaves the position alone, so the known lines after it are
                // still matched.
                if (column != kStatOtherColumn) previous = column;
                lines.emplace_back(column, line);
              });
  return lines;
}

void StatLogTable::Index() {
  std::map<std::string, int, std::less<>> names;  // name -> its place in first-seen order
  // Pointers to the keys stay valid while names grows, because map nodes do not move.
  std::vector<const std::string*> firstSeen;
  const auto nameIndex = [&](std::string name) {
    auto [it, added] = names.emplace(std::move(name), static_cast<int>(names.size()));
    if (added) firstSeen.push_back(&it->first);
    return it->second;
  };
  std::array<bool, kStatLineCount + 1> present{};
  Record current;
  bool open = false;
  int previous = -1;
  const auto close = [&](std::size_t end) {
    current.length = end - current.offset;
    records_.push_back(current);
    current = Record();
    open = false;
    previous = -1;
  };
  ForEachLine(bytes_, 0, [&](std::string_view line, std::size_t start, std::size_t) {
    if (line == kStatRecordEnd) {
      // A closing line with nothing before it still makes a record, of length 0, so no record is
      // lost from the row count.
      if (!open) current.offset = start;
      close(start);
      return;
    }
    if (!open) {
      open = true;
      current.offset = start;
    }
    const int column = StatLineColumn(line, previous);
    // kStatOtherColumn is used as an index here too, hence the one extra place in the array.
    present[static_cast<std::size_t>(column)] = true;
    if (column == kStatOtherColumn) return;
    previous = column;
    switch (static_cast<StatLine>(column)) {
      case StatLine::Takt:
        if (const std::optional<int> takt = WholeNumber(LineValue(column, line))) {
          current.takt = *takt;
          current.hasTakt = true;
        }
        break;
      case StatLine::ComponentName:
      case StatLine::Kuda:
        // Several lines can name the element; the first one found is kept.
        if (current.element < 0) current.element = nameIndex(LineValue(column, line));
        break;
      case StatLine::PassedCount:
        if (current.element < 0) {
          const std::string value = LineValue(column, line);
          // LineValue has joined name and count with ": ", so cutting at the last one gives back
          // the name even if it contains ": ". Without a count the whole value is taken.
          current.element = nameIndex(value.substr(0, value.rfind(": ")));
        }
        break;
      case StatLine::OtKuda: current.from = nameIndex(LineValue(column, line)); break;
      default: break;
    }
  });
  // Text after the last closing line, as in a log that was cut short, becomes a record as well.
  if (open) close(bytes_.size());

  for (int c = 0; c <= kStatOtherColumn; ++c)
    if (present[static_cast<std::size_t>(c)]) columns_.push_back(c);
  // Names in byte order; the records' indexes follow them there.
  std::vector<int> order(firstSeen.size());
  for (std::size_t i = 0; i < firstSeen.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return *firstSeen[a] < *firstSeen[b]; });
  std::vector<int> sortedPlace(firstSeen.size());
  for (std::size_t place = 0; place < order.size(); ++place) {
    // Maps a first-seen index to its sorted place. If "P2" was seen before "A1", order is {1, 0},
    // so index 0 becomes 1 and index 1 becomes 0.
    sortedPlace[static_cast<std::size_t>(order[place])] = static_cast<int>(place);
    elementNames_.push_back(*firstSeen[static_cast<std::size_t>(order[place])]);
  }
  for (Record& record : records_) {
    // A negative index means that the record names no element, and it stays negative.
    if (record.element >= 0) record.element = sortedPlace[static_cast<std::size_t>(record.element)];
    if (record.from >= 0) record.from = sortedPlace[static_cast<std::size_t>(record.from)];
  }
}

std::string StatLogTable::Value(std::size_t record, int column) const {
  if (record >= records_.size()) return "";
  std::string value;
  bool found = false;
  for (const auto& [lineColumn, line] : LinesOf(records_[record])) {
    if (lineColumn != column) continue;
    if (column != kStatOtherColumn) return LineValue(column, line);
    // Tests found, not whether value is empty, so an empty first line still gets its separator.
    if (found) value += kOtherSeparator;
    value += line;
    found = true;
  }
  return value;
}

std::optional<int> StatLogTable::TaktOf(std::size_t record) const {
  if (record >= records_.size() || !records_[record].hasTakt) return std::nullopt;
  return records_[record].takt;
}

std::optional<std::pair<int, int>> StatLogTable::TaktRange() const {
  std::optional<std::pair<int, int>> range;
  for (const Record& r : records_) {
    // Records without a takt are passed over; if none has one, the range stays empty.
    if (!r.hasTakt) continue;
    if (!range)
      range.emplace(r.takt, r.takt);
    else
      range = std::pair{std::min(range->first, r.takt), std::max(range->second, r.takt)};
  }
  return range;
}

std::vector<std::size_t> StatLogTable::Filter(const StatLogFilter& filter) const {
  int element = -1;
  if (!filter.element.empty()) {
    // Binary search relies on the byte order Index gave the names. An unknown name gives no rows,
    // whereas an empty filter name gives no restriction.
    const auto it = std::lower_bound(elementNames_.begin(), elementNames_.end(), filter.element);
    if (it == elementNames_.end() || *it != filter.element) return {};
    element = static_cast<int>(it - elementNames_.begin());
  }
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const Record& r = records_[i];
    // A record matches if the element acted on the token or is where the token came from.
    if (element >= 0 && r.element != element && r.from != element) continue;
    // Once either takt limit is set, records without a takt are left out; both limits are
    // inclusive.
    if ((filter.fromTakt || filter.toTakt) && !r.hasTakt) continue;
    if (filter.fromTakt && r.takt < *filter.fromTakt) continue;
    if (filter.toTakt && r.takt > *filter.toTakt) continue;
    rows.push_back(i);
  }
  return rows;
}

}  // namespace kaldo
