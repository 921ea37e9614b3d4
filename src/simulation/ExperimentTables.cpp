/*
 * Turns run records into a table of texts, writes and reads that table as CSV, and reduces it to
 * statistics per sweep point, given as CSV and JSON. A RunsTable comes from MakeRunsTable or
 * ReadRunsCsv; Summarise finds its columns by name and parses the cells back into numbers, so it
 * works the same on both. WriteExperimentFiles runs the chain: the summary, then the three texts,
 * then the files. Functions that can fail return the reason, with an empty string for success.
 */
#include "simulation/ExperimentTables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "model/FileErrors.h"
#include "model/JsonText.h"
#include "model/TextEncoding.h"
#include "simulation/MeasuresFiles.h"
#include "simulation/StudentT.h"

namespace kaldo {

namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";
constexpr int kSummaryFormat = 1;
constexpr std::string_view kEndColumn = "end";
constexpr std::string_view kFirstMeasureColumn = "created";
constexpr std::string_view kCompleted = "completed";

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    AppendCsvField(out, fields[i]);
  }
  out += kCsvLineEnd;
}

std::optional<std::size_t> ColumnOf(const std::vector<std::string>& columns, std::string_view name) {
  const auto it = std::find(columns.begin(), columns.end(), name);
  if (it == columns.end()) return std::nullopt;
  return static_cast<std::size_t>(it - columns.begin());
}

// The whole text must be one number: "2.5" gives 2.5, while "2.5x", " 2.5" and an empty cell give
// none. from_chars ignores the locale, so a decimal comma setting changes nothing.
std::optional<double> NumberOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::size_t> CountOf(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Without values the mean, minimum and maximum stay 0, so the writers test n before they print
// them. For 2, 4, 6 the mean is 4, the squares sum to 8, the deviation is sqrt(8 / 2) = 2, and the
// interval is about 4 ± 4.97.
MeasureSummary SummaryOf(std::string measure, const std::vector<double>& values) {
  MeasureSummary s;
  s.measure = std::move(measure);
  s.n = values.size();
  if (values.empty()) return s;
  double sum = 0;
  for (const double v : values) sum += v;
  s.mean = sum / static_cast<double>(s.n);
  s.min = *std::min_element(values.begin(), values.end());
  s.max = *std::max_element(values.begin(), values.end());
  if (s.n >= 2) {
    double squares = 0;
    for (const double v : values) squares += (v - s.mean) * (v - s.mean);
    s.stddev = std::sqrt(squares / static_cast<double>(s.n - 1));
    const double half = ConfidenceHalfWidth(s.n, *s.stddev);
    s.low = s.mean - half;
    s.high = s.mean + half;
  }
  return s;
}

std::string Text(const std::optional<double>& value) { return value ? FormatMeasure(*value) : std::string(); }

// "key": with one blank after the colon, as every key of the summary stands.
void Key(std::string& out, std::string_view key) {
  AppendJsonString(out, key);
  out += ": ";
}

// FormatMeasure turns infinities and NaN into 0, so what goes in unquoted is a valid JSON number.
void AppendJsonNumber(std::string& out, const std::optional<double>& value) {
  out += value ? FormatMeasure(*value) : std::string("null");
}

}  // namespace

// Fields are taken as given; each record must have one per column, since Summarise indexes the
// rows by the header's positions.
RunsTable MakeRunsTable(const ExperimentSetup& setup, const std::vector<RunRecord>& records) {
  RunsTable table;
  table.columns = setup.Columns();
  for (const RunRecord& record : records) table.rows.push_back(record.fields);
  return table;
}

std::string RunsCsv(const RunsTable& table) {
  std::string out;
  AppendRow(out, table.columns);
  for (const auto& row : table.rows) AppendRow(out, row);
  return out;
}

// Walks the text once, gathering characters in field, fields in row and rows in the table. After
// an error the rows read before it remain in the table, so the returned text must be looked at
// first.
std::string ReadRunsCsv(std::string_view text, RunsTable& table) {
  table = RunsTable();
  std::vector<std::string> row;
  std::string field;
  std::size_t line = 1;
  bool any = false;  // the row under way has begun
  // Closes the last field and files the row: the first becomes the header, later ones must match
  // its width. A blank line counts as one empty field and so fails under a wider header.
  const auto endRow = [&]() -> std::string {
    row.push_back(std::move(field));
    field.clear();
    any = false;
    if (table.columns.empty()) {
      table.columns = std::move(row);
    } else if (row.size() != table.columns.size()) {
      return "строка " + std::to_string(line) + ": " + std::to_string(row.size()) + " полей, а в заголовке " +
             std::to_string(table.columns.size());
    } else {
      table.rows.push_back(std::move(row));
    }
    row.clear();
    return "";
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A quote opens a quoted field only at the field's start; in a"b it is kept as a plain
    // character.
    if (c == '"' && field.empty() && (i == 0 || text[i - 1] == ',' || text[i - 1] == '\n')) {
      // A quoted field: up to the lone closing quote, doubled quotes standing for one.
      for (++i;; ++i) {
        if (i >= text.size()) return "строка " + std::to_string(line) + ": поле в кавычках не закрыто";
        // For "a""b" the pair adds one quote and the field becomes a"b; i stops at the closing
        // quote, and the outer loop goes on with the character after it.
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          break;
        }
        if (text[i] == '\n') ++line;
        field += text[i];
      }
      // Needed for a quoted empty field: it leaves field empty, and as the last thing in a text
      // without a line end it would otherwise be lost.
      any = true;
      continue;
    }
    if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      // Takes CR LF as one line end; the LF left over would close a second, empty row.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (std::string error = endRow(); !error.empty()) return error;
      ++line;
    } else {
      field += c;
      any = true;
    }
  }
  // A last row without a line end still counts; after a line end all three tests fail and no row
  // is added.
  if (any || !field.empty() || !row.empty())
    if (std::string error = endRow(); !error.empty()) return error;
  if (table.columns.empty()) return "файл пуст: нет строки заголовка";
  return "";
}

double ConfidenceHalfWidth(std::size_t n, double stddev) {
  // One value leaves 0 degrees of freedom, and for none the unsigned n - 1 would wrap round.
  if (n < 2) return 0;
  // The interval leaves 2.5 % in each tail, hence the quantile at 0.5 + 0.95 / 2 = 0.975.
  const double t = StudentTQuantile(0.5 + kConfidenceLevel / 2, static_cast<double>(n - 1));
  return t * stddev / std::sqrt(static_cast<double>(n));
}

std::string Summarise(const RunsTable& table, ExperimentSummary& summary) {
  summary = ExperimentSummary();
  const auto point = ColumnOf(table.columns, kPointColumn);
  const auto replication = ColumnOf(table.columns, kReplicationColumn);
  const auto end = ColumnOf(table.columns, kEndColumn);
  const auto first = ColumnOf(table.columns, kFirstMeasureColumn);
  const auto error = ColumnOf(table.columns, kErrorColumn);
  // The order matters as much as the names: sweep keys are whatever stands between point and
  // replication, measures whatever runs from created up to error. Reversed bounds would give
  // invalid iterator ranges. With the columns point, a, b, replication the sweep is a, b.
  if (!point || !replication || !end || !first || !error || *replication < *point || *error < *first)
    return "это не таблица прогонов эксперимента: нет столбцов point, replication, end, created, error";
  summary.sweep.assign(table.columns.begin() + static_cast<std::ptrdiff_t>(*point) + 1,
                       table.columns.begin() + static_cast<std::ptrdiff_t>(*replication));
  summary.measures.assign(table.columns.begin() + static_cast<std::ptrdiff_t>(*first),
                          table.columns.begin() + static_cast<std::ptrdiff_t>(*error));
  // The rows of a point stand together, in run order.
  std::size_t r = 0;
  // Each turn takes one group of neighbouring rows with the same point text; the inner loop moves
  // r past at least the first of them, so the loop ends. Rows of one point that stood apart would
  // give two summaries.
  while (r < table.rows.size()) {
    const std::string& pointText = table.rows[r][*point];
    const std::optional<std::size_t> number = CountOf(pointText);
    if (!number) return "строка " + std::to_string(r + 2) + ": номер точки «" + pointText + "» не число";
    PointSummary p;
    p.point = *number;
    p.values.assign(table.rows[r].begin() + static_cast<std::ptrdiff_t>(*point) + 1,
                    table.rows[r].begin() + static_cast<std::ptrdiff_t>(*replication));
    std::vector<std::vector<double>> values(summary.measures.size());
    for (; r < table.rows.size() && table.rows[r][*point] == pointText; ++r) {
      ++p.runs;
      // Five rows with one ended early give runs 5 and n 4. A cell that is no number is skipped as
      // well, so a measure's own n may be below the point's.
      if (table.rows[r][*end] != kCompleted) continue;
      ++p.n;
      for (std::size_t m = 0; m < summary.measures.size(); ++m)
        if (const std::optional<double> v = NumberOf(table.rows[r][*first + m])) values[m].push_back(*v);
    }
    for (std::size_t m = 0; m < summary.measures.size(); ++m)
      p.measures.push_back(SummaryOf(summary.measures[m], values[m]));
    summary.points.push_back(std::move(p));
  }
  return "";
}

std::string SummaryCsv(const ExperimentSummary& summary) {
  std::string out;
  std::vector<std::string> header = {std::string(kPointColumn)};
  header.insert(header.end(), summary.sweep.begin(), summary.sweep.end());
  for (const char* c : {"measure", "runs", "n", "mean", "stddev", "ci95_low", "ci95_high", "min", "max"})
    header.emplace_back(c);
  AppendRow(out, header);
  for (const PointSummary& p : summary.points) {
    for (const MeasureSummary& m : p.measures) {
      std::vector<std::string> row = {std::to_string(p.point)};
      row.insert(row.end(), p.values.begin(), p.values.end());
      // The mean, minimum and maximum are plain doubles that read 0 when there are no values; an
      // empty cell keeps that from looking like a measured 0. The n written is the measure's own,
      // not the point's.
      const bool any = m.n > 0;
      row.insert(row.end(), {m.measure, std::to_string(p.runs), std::to_string(m.n),
                             any ? FormatMeasure(m.mean) : "", Text(m.stddev), Text(m.low), Text(m.high),
                             any ? FormatMeasure(m.min) : "", any ? FormatMeasure(m.max) : ""});
      AppendRow(out, row);
    }
  }
  return out;
}

std::string SummaryJson(const ExperimentSummary& summary) {
  std::string out = "{\n  ";
  Key(out, "format");
  AppendJsonInteger(out, kSummaryFormat);
  out += ",\n  ";
  Key(out, "confidence");
  out += FormatMeasure(kConfidenceLevel);
  const auto names = [&](std::string_view key, const std::vector<std::string>& list) {
    out += ",\n  ";
    Key(out, key);
    out += "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out += ", ";
      AppendJsonString(out, list[i]);
    }
    out += "]";
  };
  names("sweep", summary.sweep);
  names("measures", summary.measures);
  out += ",\n  \"points\": [";
  for (std::size_t i = 0; i < summary.points.size(); ++i) {
    const PointSummary& p = summary.points[i];
    out += i > 0 ? ",\n    {" : "\n    {";
    Key(out, "point");
    AppendJsonInteger(out, static_cast<long long>(p.point));
    out += ", \"values\": {";
    for (std::size_t k = 0; k < p.values.size(); ++k) {
      if (k > 0) out += ", ";
      // Needs one sweep key per value, as Summarise gives; values go in as strings even when they
      // look like numbers.
      AppendJsonString(out, summary.sweep[k]);
      out += ": ";
      AppendJsonString(out, p.values[k]);
    }
    out += "}, \"runs\": ";
    AppendJsonInteger(out, static_cast<long long>(p.runs));
    out += ", \"n\": ";
    AppendJsonInteger(out, static_cast<long long>(p.n));
    out += ", \"measures\": {";
    for (std::size_t m = 0; m < p.measures.size(); ++m) {
      const MeasureSummary& s = p.measures[m];
      const bool any = s.n > 0;
      out += m > 0 ? ",\n      " : "\n      ";
      AppendJsonString(out, s.measure);
      out += ": {\"n\": ";
      AppendJsonInteger(out, static_cast<long long>(s.n));
      out += ", \"mean\": ";
      AppendJsonNumber(out, any ? std::optional<double>(s.mean) : std::nullopt);
      out += ", \"stddev\": ";
      AppendJsonNumber(out, s.stddev);
      out += ", \"ci95_low\": ";
      AppendJsonNumber(out, s.low);
      out += ", \"ci95_high\": ";
      AppendJsonNumber(out, s.high);
      out += ", \"min\": ";
      AppendJsonNumber(out, any ? std::optional<double>(s.min) : std::nullopt);
      out += ", \"max\": ";
      AppendJsonNumber(out, any ? std::optional<double>(s.max) : std::nullopt);
      out += "}";
    }
    out += p.measures.empty() ? "}}" : "\n    }}";
  }
  out += summary.points.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

std::string WriteExperimentFiles(const std::string& folder, const RunsTable& table) {
  ExperimentSummary summary;
  // Summarising before anything touches the disk means a table of the wrong shape leaves no folder
  // and no file behind.
  if (std::string error = Summarise(table, summary); !error.empty()) return error;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Не удалось создать папку «" + folder + "»: " + Cp1251ToUtf8(FileErrorText(ec.value()));
  const std::pair<std::string_view, std::string> files[] = {
      {kRunsFileName, RunsCsv(table)},
      {kSummaryCsvName, SummaryCsv(summary)},
      {kSummaryJsonName, SummaryJson(summary)},
  };
  // Stops at the first failure; files written before it stay.
  for (const auto& [name, bytes] : files) {
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (const int failure = WriteFileWhole(path, bytes); failure != 0)
      return Cp1251ToUtf8(FileFailure("записать", path, failure));
  }
  return "";
}

}  // namespace kaldo
