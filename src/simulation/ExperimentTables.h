#pragma once
// The tables of an experiment: the runs' table (runs.csv, a row per run) and its summary
// (summary.csv and summary.json: per sweep point and measure, the mean, the standard deviation,
// the 95 % confidence interval of the mean by Student's t, the minimum and the maximum).
//
// The summary is computed from the runs' table as written, texts and all, so a table merged from
// shards gives the very bytes one machine gives. Its statistics are over the runs of a point
// that ran every takt (end "completed"); a run that ended early (an expression error, a limit,
// out of memory) keeps its row in runs.csv but is left out, and the point's "runs" and "n" say
// how many. Texts are UTF-8; CSV lines end with CR LF; numbers as FormatMeasure writes them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/ExperimentSetup.h"

namespace kaldo {

inline constexpr std::string_view kRunsFileName = "runs.csv";
inline constexpr std::string_view kSummaryCsvName = "summary.csv";
inline constexpr std::string_view kSummaryJsonName = "summary.json";
inline constexpr double kConfidenceLevel = 0.95;

struct RunsTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // in run order, each with a field per column
};

// The table of the setup's columns with the records' rows (given in run order).
RunsTable MakeRunsTable(const ExperimentSetup& setup, const std::vector<RunRecord>& records);

std::string RunsCsv(const RunsTable& table);
// Reads a runs' table back (RFC 4180 fields, the header first). "" or the reason.
std::string ReadRunsCsv(std::string_view text, RunsTable& table);

struct MeasureSummary {
  std::string measure;  // the runs' table's column
  std::size_t n = 0;    // the values the statistics are over
  double mean = 0;
  std::optional<double> stddev;  // the sample standard deviation (n - 1); none below 2 values
  std::optional<double> low;     // the confidence interval's ends; none below 2 values
  std::optional<double> high;
  double min = 0;
  double max = 0;
};

struct PointSummary {
  std::size_t point = 0;            // from 1
  std::vector<std::string> values;  // one per sweep key
  std::size_t runs = 0;             // rows of the point in the runs' table
  std::size_t n = 0;                // of them, the runs that ran every takt
  std::vector<MeasureSummary> measures;
};

struct ExperimentSummary {
  std::vector<std::string> sweep;     // the sweep keys
  std::vector<std::string> measures;  // the measure columns, in their order
  std::vector<PointSummary> points;   // the points with at least one row, in order
};

// The half width of the 95 % interval of the mean of n values with sample deviation s:
// t(0.975, n - 1) × s / sqrt(n).
double ConfidenceHalfWidth(std::size_t n, double stddev);

// The summary of a runs' table (its own columns tell the sweep keys and the measures). "" or
// the reason the table is not one of ours.
std::string Summarise(const RunsTable& table, ExperimentSummary& summary);

// summary.csv: point, the sweep keys, measure, runs, n, mean, stddev, ci95_low, ci95_high, min,
// max; a row per point and measure; cells without a value (a deviation of one run) are empty.
std::string SummaryCsv(const ExperimentSummary& summary);
// summary.json: {"format", "confidence", "sweep": [keys], "measures": [names], "points": [{"point",
// "values": {key: value}, "runs", "n", "measures": {name: {"n", "mean", "stddev", "ci95_low",
// "ci95_high", "min", "max"}}}]}; a missing value is null.
std::string SummaryJson(const ExperimentSummary& summary);

// Writes runs.csv, summary.csv and summary.json into `folder` (made when missing) through the
// safe writers. "" or the message naming the file (UTF-8).
std::string WriteExperimentFiles(const std::string& folder, const RunsTable& table);

}  // namespace kaldo
