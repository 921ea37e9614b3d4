#pragma once
// A statistics file read back as a table: one record per row (the lines up to each line of 38
// hyphens), one column per kind of line the file holds, found by the text each kind of line
// starts with (StatisticsLog.h) and by the order a record keeps them in. A line that is none of
// them (a value broken over lines, a file edited by hand) goes to the column "other". The file's
// bytes are kept once; a record holds where it lies and what the filters ask of it, and its
// values are read out when they are shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulation/StatisticsLog.h"

namespace kaldo {

// The largest statistics file the table reads.
inline constexpr std::size_t kMaxStatLogBytes = std::size_t{1} << 30;  // 1 GiB

// A column: one of the line kinds, or kStatOtherColumn.
inline constexpr int kStatOtherColumn = kStatLineCount;

struct StatLogFilter {
  std::string element;             // Windows-1251; "" for every record
  std::optional<int> fromTakt;     // records of this takt and later
  std::optional<int> toTakt;       // records up to this takt
};

class StatLogTable {
 public:
  // Reads the file: "" or the message (Windows-1251) of why it could not be read; the table
  // is then empty.
  std::string Read(const std::string& path);
  // The table of these bytes (a statistics file's content).
  void Take(std::string bytes);

  std::size_t RecordCount() const { return records_.size(); }
  // The columns the file has, in the order of a record's lines ("other" last).
  const std::vector<int>& Columns() const { return columns_; }
  // The value of a record's line of that column (Windows-1251), "" when the record has none:
  // the takt's number, the token's name, the attributes, the size, the element names, index and
  // parameter, "name: count" for the passed count, the exit address; the other lines joined by
  // " | ".
  std::string Value(std::size_t record, int column) const;
  // The takt of a record; none when it has no takt line.
  std::optional<int> TaktOf(std::size_t record) const;

  // Every element a record names (as the element whose procedure wrote it, or where the token
  // came from), in byte order.
  const std::vector<std::string>& ElementNames() const { return elementNames_; }
  // The lowest and highest takt of the records; none when no record has a takt line.
  std::optional<std::pair<int, int>> TaktRange() const;

  // The records that name the element (either way) and lie in the takt range, in file order. A
  // takt bound leaves out the records without a takt.
  std::vector<std::size_t> Filter(const StatLogFilter& filter) const;

 private:
  struct Record {
    std::size_t offset = 0;
    std::size_t length = 0;
    int takt = 0;
    bool hasTakt = false;
    int element = -1;  // index into elementNames_
    int from = -1;
  };
  // The lines of a record, each with its column.
  std::vector<std::pair<int, std::string_view>> LinesOf(const Record& record) const;
  void Index();

  std::string bytes_;
  std::vector<Record> records_;
  std::vector<int> columns_;
  std::vector<std::string> elementNames_;
};

// Which column a line is, given the column of the record's line before it (-1 at the record's
// start): the first line kind after that one whose text it starts with, else "other".
int StatLineColumn(std::string_view line, int previous);

}  // namespace kaldo
