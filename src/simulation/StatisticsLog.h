#pragma once
// The statistics log of a run: one record of lines per FileWrite, chosen by the "Statistika"
// settings, written as Windows-1251 lines ended by CR LF when the run's view closes.
#include <filesystem>
#include <string>
#include <vector>

#include "model/Net.h"
#include "model/Settings.h"
#include "simulation/TokenLayer.h"

namespace kaldo {

// The line that ends every record: 38 hyphen-minus characters.
inline constexpr std::string_view kStatRecordEnd = "--------------------------------------";
inline constexpr std::string_view kStatFileSuffix = "stat.txt";

// The lines of one record for `token` acted on by the procedure of `element`, in `takt`.
std::vector<std::string> StatRecord(const TSettings& settings, const TFishkaImage& token,
                                    const TimageS& element, int takt);

// The statistics file of a model: the data folder + model name (Windows-1251, the working
// area's caption) + "stat.txt", the name converted to UTF-8 for the file system.
std::filesystem::path DefaultStatisticsPath(const std::string& modelName);

// Writes the lines, replacing any earlier file. Returns "" or a Russian message (Windows-1251)
// naming the file.
std::string WriteStatLog(const std::filesystem::path& path, const std::vector<std::string>& lines);

}  // namespace kaldo
