#pragma once
// The words the windows give the measures of a run (MeasuresFiles.h names them by their CSV
// keys): the results window's column headers and hints, the experiment window's measures.
#include <QString>
#include <cstddef>
#include <string_view>

namespace kaldo {

struct MeasureText {
  QString caption;  // may hold a line break, as a column header does
  QString hint;
};

// The text of ElementColumns()[column]; none past the last column.
MeasureText ElementColumnText(std::size_t column);

// A measure column of an experiment's runs' table in words: "created" gives "Фишек создано",
// "OVAL1.queue_mean" gives "OVAL1: очередь в среднем"; a key of no measure is given back as it is.
QString MeasureCaption(std::string_view column);

}  // namespace kaldo
