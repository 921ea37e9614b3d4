/*
 * Renders the results of a run as text: a JSON document, a CSV table of the elements, a CSV with
 * one row for the run, and a series built row by row. ElementColumns and RunColumns fix the names
 * and their order; ElementValueText and RunValueText give the text for a column's index. The JSON
 * and the CSV tables loop over the same lists, which keeps their names and figures alike. No file
 * is written here: callers get the text back or appended to their buffer.
 */
#include "simulation/MeasuresFiles.h"

#include <charconv>
#include <cmath>

#include "model/JsonText.h"
#include "model/ModelQueries.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";
constexpr int kMeasuresFormat = 1;

// Positions in ElementColumns, whose list must keep this order: a column put into one alone would
// shift later values under wrong names. A new figure also needs its case in ElementValue, or it
// reads 0.
enum ElementColumnIndex : std::size_t {
  kName, kKind, kArrivals, kDepartures, kRemovals, kPresentEnd, kPresentMean, kPresentMax,
  kStayMean, kStayMax, kQueueEnd, kQueueMean, kQueueMax, kPassages, kThroughput,
};

std::string Integer(long long value) {
  std::string text;
  AppendJsonInteger(text, value);
  return text;
}

bool IsPosition(char kind) { return kind == kKindCircle || kind == kKindKvad || kind == kKindOval; }

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += kCsvLineEnd;
}

}  // namespace

// Rounds to six places and writes the shortest text that reads back as the same double: 2.0 / 3
// becomes 666667 / 1e6 and then "0.666667". The shortest form may have an exponent, as 100000
// gives "1e+05". Infinities and NaN give "0", so the result can stand in JSON without quotes.
std::string FormatMeasure(double value) {
  if (!std::isfinite(value)) return "0";
  // Beyond 1e15 a double holds no sixth decimal place to round to.
  double rounded = std::fabs(value) < 1e15 ? std::round(value * 1e6) / 1e6 : value;
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[32];
  // The shortest form of a double takes at most 24 characters, so 32 are enough and ec is not
  // looked at.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, rounded);
  return std::string(text, end);
}

std::string_view KindWord(char kindLetter) {
  switch (kindLetter) {
    case kKindCircle: return kCircle;
    case kKindKvad: return kKvad;
    case kKindOval: return kOval;
    case kKindMark: return kMark;
    case kKindPerexod: return kPerexod;
    default: return "";
  }
}

const std::vector<MeasureColumn>& ElementColumns() {
  static const std::vector<MeasureColumn> columns = {
      {"element", MeasureGroup::Always},      {"kind", MeasureGroup::Always},
      {"arrivals", MeasureGroup::Tokens},     {"departures", MeasureGroup::Tokens},
      {"removals", MeasureGroup::Tokens},     {"present_end", MeasureGroup::Tokens},
      {"present_mean", MeasureGroup::Tokens}, {"present_max", MeasureGroup::Tokens},
      {"stay_mean", MeasureGroup::Tokens},    {"stay_max", MeasureGroup::Tokens},
      {"queue_end", MeasureGroup::Queue},     {"queue_mean", MeasureGroup::Queue},
      {"queue_max", MeasureGroup::Queue},     {"passages", MeasureGroup::Transition},
      {"throughput", MeasureGroup::Transition},
  };
  return columns;
}

bool ColumnApplies(const ElementMeasures& e, const MeasureColumn& column) {
  switch (column.group) {
    case MeasureGroup::Always: return true;
    case MeasureGroup::Tokens: return e.holdsTokens;
    case MeasureGroup::Queue: return e.isQueue;
    case MeasureGroup::Transition: return e.isTransition;
  }
  return false;
}

double ElementValue(const ElementMeasures& e, std::size_t column) {
  // The size test must come first, as it guards the index after it. A column that does not apply
  // gives 0, as do the name and the kind, so 0 alone does not tell a missing value;
  // ElementValueText does, with an empty text.
  if (column >= ElementColumns().size() || !ColumnApplies(e, ElementColumns()[column])) return 0;
  switch (column) {
    case kArrivals: return static_cast<double>(e.arrivals);
    case kDepartures: return static_cast<double>(e.departures);
    case kRemovals: return static_cast<double>(e.removals);
    case kPresentEnd: return e.presentAtEnd;
    case kPresentMean: return e.meanPresent;
    case kPresentMax: return e.maxPresent;
    case kStayMean: return e.meanStay;
    case kStayMax: return e.maxStay;
    case kQueueEnd: return e.queueAtEnd;
    case kQueueMean: return e.meanQueue;
    case kQueueMax: return e.maxQueue;
    case kPassages: return static_cast<double>(e.passages);
    case kThroughput: return e.throughput;
    default: return 0;
  }
}

std::string ElementValueText(const ElementMeasures& e, std::size_t column) {
  if (column >= ElementColumns().size() || !ColumnApplies(e, ElementColumns()[column])) return "";
  switch (column) {
    case kName: return Cp1251ToUtf8(e.name);
    case kKind: return std::string(KindWord(e.kind));
    // Means and the throughput keep their decimals; the other figures become whole numbers. They
    // pass through double, which holds whole numbers exactly up to 2^53.
    case kPresentMean:
    case kStayMean:
    case kQueueMean:
    case kThroughput: return FormatMeasure(ElementValue(e, column));
    default: return Integer(static_cast<long long>(ElementValue(e, column)));
  }
}

const std::vector<std::string_view>& RunColumns() {
  // The positions carry meaning elsewhere: RunValueText picks by number, and MeasuresJson puts 0
  // to 2 at the top and the rest under "run", quoting number 2 alone. Moving a name means changing
  // those places with it.
  static const std::vector<std::string_view> columns = {
      "takts",         "run_length",   "end",           "created",        "removed",
      "alive",         "in_net_mean",  "in_net_max",    "sojourn_count",  "sojourn_mean",
      "sojourn_stddev", "sojourn_min", "sojourn_max",
  };
  return columns;
}

std::string RunValueText(const RunResults& r, std::size_t column) {
  switch (column) {
    case 0: return Integer(r.takts);
    case 1: return Integer(r.runLength);
    case 2: return RunEndWord(r.end, r.failure);
    case 3: return Integer(r.created);
    case 4: return Integer(r.removed);
    case 5: return Integer(r.alive);
    case 6: return FormatMeasure(r.meanInNet);
    case 7: return Integer(r.maxInNet);
    case 8: return Integer(r.sojourn.count);
    case 9: return FormatMeasure(r.sojourn.mean);
    case 10: return FormatMeasure(r.sojourn.stddev);
    case 11: return Integer(r.sojourn.min);
    case 12: return Integer(r.sojourn.max);
    default: return "";
  }
}

std::string MeasuresJson(const RunResults& r) {
  // A number, or a string for the end word.
  const auto member = [](std::string& out, std::string_view key, const std::string& text, bool quoted) {
    // Unquoted text goes in as it is, so it must already be a JSON number.
    AppendJsonKey(out, key);
    if (quoted)
      AppendJsonString(out, text);
    else
      out += text;
  };
  std::string out = "{\n  ";
  AppendJsonKey(out, "format");
  AppendJsonInteger(out, kMeasuresFormat);
  const std::vector<std::string_view>& runColumns = RunColumns();
  for (std::size_t c = 0; c < 3; ++c) {
    out += ",\n  ";
    member(out, runColumns[c], RunValueText(r, c), c == 2);
  }
  out += ",\n  \"run\": {";
  for (std::size_t c = 3; c < runColumns.size(); ++c) {
    if (c > 3) out += ", ";
    member(out, runColumns[c], RunValueText(r, c), false);
  }
  out += ",\n    \"sojourn_histogram\": [";
  const std::vector<HistogramBin> bins = SojournHistogram(r.sojourn);
  for (std::size_t i = 0; i < bins.size(); ++i) {
    out += i > 0 ? ", {" : "{";
    AppendJsonKey(out, "from");
    AppendJsonInteger(out, bins[i].from);
    out += ", ";
    AppendJsonKey(out, "to");
    AppendJsonInteger(out, bins[i].to);
    out += ", ";
    AppendJsonKey(out, "count");
    AppendJsonInteger(out, bins[i].count);
    out += "}";
  }
  out += "]},\n  \"elements\": {";
  const std::vector<MeasureColumn>& columns = ElementColumns();
  for (std::size_t i = 0; i < r.elements.size(); ++i) {
    const ElementMeasures& e = r.elements[i];
    out += i > 0 ? ",\n    " : "\n    ";
    AppendJsonCp1251String(out, e.name);
    out += ": {";
    bool first = true;
    // Starts at the kind, since the name is already the key. Columns that do not apply are left
    // out, where the CSV has an empty cell; the index therefore cannot tell when a comma is due,
    // and first does.
    for (std::size_t c = kKind; c < columns.size(); ++c) {
      if (!ColumnApplies(e, columns[c])) continue;
      if (!first) out += ", ";
      first = false;
      member(out, columns[c].key, ElementValueText(e, c), c == kKind);
    }
    out += "}";
  }
  out += r.elements.empty() ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

std::string ElementMeasuresCsv(const RunResults& r) {
  const std::vector<MeasureColumn>& columns = ElementColumns();
  std::vector<std::string> fields;
  for (const MeasureColumn& column : columns) fields.emplace_back(column.key);
  std::string out;
  AppendRow(out, fields);
  for (const ElementMeasures& e : r.elements) {
    fields.clear();
    // No column is skipped here, so each row is as wide as the header.
    for (std::size_t c = 0; c < columns.size(); ++c) fields.push_back(ElementValueText(e, c));
    AppendRow(out, fields);
  }
  return out;
}

std::string RunMeasuresCsv(const RunResults& r) {
  std::vector<std::string> header;
  std::vector<std::string> values;
  for (std::size_t c = 0; c < RunColumns().size(); ++c) {
    header.emplace_back(RunColumns()[c]);
    values.push_back(RunValueText(r, c));
  }
  std::string out;
  AppendRow(out, header);
  AppendRow(out, values);
  return out;
}

// "out/a.csv" gives "out/a.run.csv", and "out/a.txt" gives "out/a.txt.run.csv". The ending is
// matched in lower case only.
std::string RunCsvPathBeside(const std::string& elementsCsvPath) {
  constexpr std::string_view kCsv = ".csv";
  const std::size_t slash = elementsCsvPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // At least one character must stand before the ending: in "out/.csv" the name starts at 4, and 4
  // + 4 + 1 = 9 exceeds the length 8, so the path is kept whole and gives "out/.csv.run.csv".
  if (elementsCsvPath.size() >= nameStart + kCsv.size() + 1 &&
      elementsCsvPath.compare(elementsCsvPath.size() - kCsv.size(), kCsv.size(), kCsv) == 0)
    return elementsCsvPath.substr(0, elementsCsvPath.size() - kCsv.size()) + ".run.csv";
  return elementsCsvPath + ".run.csv";
}

// Two passes put the queue columns before the token columns, and an oval appears in both. A circle
// A followed by an oval B gives takt, in_net, queue:B, tokens:A, tokens:B.
std::string SeriesCsvHeader(const RunMeasures& m) {
  std::vector<std::string> fields = {"takt", "in_net"};
  for (std::size_t i = 0; i < m.ElementCount(); ++i)
    if (m.KindAt(i) == kKindOval) fields.push_back("queue:" + Cp1251ToUtf8(m.ElementAt(i).Name));
  for (std::size_t i = 0; i < m.ElementCount(); ++i)
    if (IsPosition(m.KindAt(i))) fields.push_back("tokens:" + Cp1251ToUtf8(m.ElementAt(i).Name));
  std::string out;
  AppendRow(out, fields);
  return out;
}

// Adds to out without clearing it. The passes and their tests must mirror SeriesCsvHeader, over
// the same elements, or figures land under the wrong names. Plain integers need no CSV quoting, so
// they are appended directly.
void AppendSeriesCsvRow(std::string& out, const RunMeasures& m) {
  AppendJsonInteger(out, m.CompletedTakts());
  out += ',';
  AppendJsonInteger(out, m.InNet());
  for (std::size_t i = 0; i < m.ElementCount(); ++i) {
    if (m.KindAt(i) != kKindOval) continue;
    out += ',';
    AppendJsonInteger(out, m.QueueAt(i));
  }
  for (std::size_t i = 0; i < m.ElementCount(); ++i) {
    if (!IsPosition(m.KindAt(i))) continue;
    out += ',';
    AppendJsonInteger(out, m.PresentAt(i));
  }
  out += kCsvLineEnd;
}

}  // namespace kaldo
