#pragma once
// The measures of a run (RunMeasures.h) as files: one JSON object with every measure, a CSV
// table with one row per element and a CSV row of the run measures, and the per-takt series as
// CSV rows. kaldo-cli (--summary, --series), the results window ("Экспорт CSV") and anything
// that collects the measures of many runs write them through these functions, so the columns,
// their order and the numbers' texts are the same everywhere. Texts are UTF-8; CSV lines end
// with CR LF; element names key the rows and objects.
#include <string>
#include <string_view>
#include <vector>

#include "simulation/RunMeasures.h"

namespace kaldo {

// A measure's text: rounded to 6 decimal places, in the shortest form that reads back as that
// value ("2.5", "3", "0.333333").
std::string FormatMeasure(double value);

// The kind word of an element kind letter: "CIRCLE", "KVAD", "OVAL", "MARK", "PEREXOD".
std::string_view KindWord(char kindLetter);

// Which elements a column applies to.
enum class MeasureGroup {
  Always,      // the name and the kind
  Tokens,      // elements tokens stand on (ElementMeasures::holdsTokens)
  Queue,       // queue positions
  Transition,  // transitions
};

struct MeasureColumn {
  std::string_view key;  // CSV header and JSON member name
  MeasureGroup group;
};

// The per-element columns, in their order: element, kind, arrivals, departures, removals,
// present_end, present_mean, present_max, stay_mean, stay_max, queue_end, queue_mean, queue_max,
// passages, throughput.
const std::vector<MeasureColumn>& ElementColumns();
bool ColumnApplies(const ElementMeasures& element, const MeasureColumn& column);
// The column's text for the element (UTF-8), "" when it does not apply.
std::string ElementValueText(const ElementMeasures& element, std::size_t column);
// The column's number (0 for the name and the kind, and where it does not apply), for sorting.
double ElementValue(const ElementMeasures& element, std::size_t column);

// The run columns, in their order: takts, run_length, end, created, removed, alive,
// in_net_mean, in_net_max, sojourn_count, sojourn_mean, sojourn_stddev, sojourn_min, sojourn_max.
const std::vector<std::string_view>& RunColumns();
std::string RunValueText(const RunResults& results, std::size_t column);

// Every measure as one JSON object: "format", "takts", "run_length", "end", "run" (the run
// measures and "sojourn_histogram"), "elements" (an object keyed by element name, each with the
// columns that apply to it).
std::string MeasuresJson(const RunResults& results);
// The per-element table: a header row and one row per element.
std::string ElementMeasuresCsv(const RunResults& results);
// The run measures: a header row and one row.
std::string RunMeasuresCsv(const RunResults& results);
// Where the run measures go beside a per-element CSV file: "x.csv" gives "x.run.csv", any other
// name gets ".run.csv" appended.
std::string RunCsvPathBeside(const std::string& elementsCsvPath);

// The series, one row per takt end: takt, in_net, then "queue:NAME" for each queue position's
// counter and "tokens:NAME" for the tokens standing on each position (simple, resolution and
// queue positions), in the net's order.
std::string SeriesCsvHeader(const RunMeasures& measures);
// The row of the last completed takt.
void AppendSeriesCsvRow(std::string& out, const RunMeasures& measures);

}  // namespace kaldo
