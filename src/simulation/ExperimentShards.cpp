/*
 * Writes one shard's part of an experiment as a pair of files, a runs table and a manifest
 * describing it, and puts a folder of such pairs back together into one table. Merging goes from
 * cheap checks to costly ones: first the file names are paired, then the manifests are read and
 * compared with each other, and only then are the runs files read and their rows checked run by
 * run. The first mismatch ends the merge with a message. The naming functions and the name parser
 * share the same prefixes and suffixes, so a name that is written is also recognised.
 */
#include "simulation/ExperimentShards.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

#include "model/FileErrors.h"
#include "model/IniFile.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kShardSection = "Shard";
constexpr std::string_view kRunsPrefix = "runs.";
constexpr std::string_view kRunsSuffix = ".csv";
constexpr std::string_view kManifestPrefix = "shard.";
constexpr std::string_view kManifestSuffix = ".ini";

std::optional<std::size_t> ReadCount(std::string_view text) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The I of "PREFIX" + I + "SUFFIX", I written without leading zeros and at least 1.
std::optional<std::size_t> IndexIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The length test demands at least one character between prefix and suffix, which keeps them
  // from overlapping and makes front() below valid: "runs..csv" is refused.
  if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return std::nullopt;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // Refusing leading zeros gives each index a single file name, so the name rebuilt from the index
  // is the one found in the folder. "runs.01.csv" is passed over as a foreign file.
  if (digits.front() == '0') return std::nullopt;
  const std::optional<std::size_t> index = ReadCount(digits);
  if (!index || *index == 0) return std::nullopt;
  return index;
}

std::string Path(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

std::string ReadWhole(const std::string& path, std::string& bytes) {
  if (const int failure = ReadFileBytes(path, bytes); failure != 0)
    return Cp1251ToUtf8(FileFailure("прочитать", path, failure));
  return "";
}

// Which shard of `manifest`'s split holds run `number`.
std::size_t ShardOfRun(const ShardManifest& manifest, std::size_t number) {
  for (std::size_t i = 1; i <= manifest.count; ++i) {
    const RunRange range = ShardRange(manifest.runs, i, manifest.count);
    if (number >= range.first && number <= range.last) return i;
  }
  // No shard holds the number: it is 0 or above the manifest's count of runs.
  return 0;
}

}  // namespace

std::string ShardRunsName(std::size_t index) {
  return std::string(kRunsPrefix) + std::to_string(index) + std::string(kRunsSuffix);
}

std::string ShardManifestName(std::size_t index) {
  return std::string(kManifestPrefix) + std::to_string(index) + std::string(kManifestSuffix);
}

// The keys must match those ReadShardManifest asks for, which refuses a manifest lacking any of
// the six numbers.
std::string ShardManifestBytes(const ShardManifest& m) {
  IniFile file;
  const auto write = [&](std::string_view key, std::size_t value) {
    file.WriteString(kShardSection, key, std::to_string(value));
  };
  write("Shard", m.index);
  write("Shards", m.count);
  write("Runs", m.runs);
  write("FirstRun", m.range.first);
  write("LastRun", m.range.last);
  write("Done", m.done);
  file.WriteString(kShardSection, "Experiment", m.experiment);
  return file.SaveBytes();
}

std::string ReadShardManifest(std::string_view bytes, ShardManifest& m) {
  IniFile file;
  if (std::string error = file.LoadBytes(bytes); !error.empty()) return Cp1251ToUtf8(error);
  const auto read = [&](std::string_view key, std::size_t& out) -> bool {
    const std::optional<std::string> text = file.ReadRaw(kShardSection, key);
    const std::optional<std::size_t> value = text ? ReadCount(*text) : std::nullopt;
    if (value) out = *value;
    return value.has_value();
  };
  // Filled apart from `m`, so that the caller's manifest stays as it was when the text is refused.
  ShardManifest read_;
  // The two index tests also rule out a count of 0, by which ShardRange would divide.
  if (!read("Shard", read_.index) || !read("Shards", read_.count) || !read("Runs", read_.runs) ||
      !read("FirstRun", read_.range.first) || !read("LastRun", read_.range.last) || !read("Done", read_.done) ||
      read_.index < 1 || read_.index > read_.count)
    return "в разделе [Shard] нет ключей Shard, Shards, Runs, FirstRun, LastRun и Done с числами";
  read_.experiment = file.ReadString(kShardSection, "Experiment", "");
  m = read_;
  return "";
}

std::string WriteShardFiles(const std::string& folder, const ShardManifest& manifest, const RunsTable& table) {
  std::error_code ec;
  // A folder that is already there is not an error; missing parent folders are made too.
  std::filesystem::create_directories(folder, ec);
  if (ec) return "Не удалось создать папку «" + folder + "»: " + Cp1251ToUtf8(FileErrorText(ec.value()));
  // The runs first: a manifest never stands beside a runs file it does not describe.
  const std::pair<std::string, std::string> files[] = {
      {ShardRunsName(manifest.index), RunsCsv(table)},
      {ShardManifestName(manifest.index), ShardManifestBytes(manifest)},
  };
  for (const auto& [name, bytes] : files) {
    const std::string path = Path(folder, name);
    if (const int failure = WriteFileWhole(path, bytes); failure != 0)
      return Cp1251ToUtf8(FileFailure("записать", path, failure));
  }
  return "";
}

// `merged` is emptied at once and filled shard by shard, so after a message it may hold part of
// the rows; it is whole only when "" is returned.
std::string MergeShards(const std::string& folder, RunsTable& merged) {
  merged = RunsTable();
  // Ordered maps, so that the loops below go by rising shard index whatever order the folder lists
  // its files in.
  std::map<std::size_t, bool> runsFiles, manifests;  // by shard index
  std::error_code ec;
  // A failure to open the folder or to step on ends the loop through ec, which is tested after it.
  // Names that fit neither pattern are ignored.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (const auto i = IndexIn(name, kRunsPrefix, kRunsSuffix)) runsFiles[*i] = true;
    if (const auto i = IndexIn(name, kManifestPrefix, kManifestSuffix)) manifests[*i] = true;
  }
  if (ec) return "Не удалось прочитать папку «" + folder + "»: " + Cp1251ToUtf8(FileErrorText(ec.value()));
  if (runsFiles.empty() && manifests.empty())
    return "в папке «" + folder + "» нет частей эксперимента (runs.I.csv и shard.I.ini)";
  for (const auto& [i, present] : runsFiles)
    if (!manifests.count(i)) return "у части " + std::to_string(i) + " нет файла " + ShardManifestName(i);
  for (const auto& [i, present] : manifests)
    if (!runsFiles.count(i)) return "у части " + std::to_string(i) + " нет файла " + ShardRunsName(i);

  std::map<std::size_t, ShardManifest> shards;
  for (const auto& [i, present] : manifests) {
    std::string bytes;
    if (std::string error = ReadWhole(Path(folder, ShardManifestName(i)), bytes); !error.empty()) return error;
    ShardManifest m;
    if (std::string error = ReadShardManifest(bytes, m); !error.empty()) return ShardManifestName(i) + ": " + error;
    // Catches a manifest copied under another name: a shard.2.ini that says Shard=1 is reported as
    // shard 1 repeated.
    if (m.index != i)
      return ShardManifestName(i) + " описывает часть " + std::to_string(m.index) + ": часть " +
             std::to_string(m.index) + " повторена";
    shards[i] = m;
  }
  // The lowest shard present is what the others are measured against. There is one, since the
  // folder held at least one pair of files.
  const ShardManifest& reference = shards.begin()->second;
  for (const auto& [i, m] : shards) {
    if (m.experiment != reference.experiment || m.runs != reference.runs)
      return "часть " + std::to_string(i) + " из другого эксперимента, чем часть " + std::to_string(reference.index) +
             " (другие модель, настройки или файл эксперимента)";
    if (m.count != reference.count)
      return "часть " + std::to_string(i) + " из разбиения на " + std::to_string(m.count) + " частей, а часть " +
             std::to_string(reference.index) + " — на " + std::to_string(reference.count);
    // The range is worked out anew instead of being taken on the manifest's word. For 10 runs in 3
    // shards, shard 2 must say 4–6. With equal runs and counts throughout, the ranges then cover
    // every run once, provided no shard is missing.
    if (m.range != ShardRange(m.runs, m.index, m.count))
      return ShardManifestName(i) + ": прогоны " + std::to_string(m.range.first) + "–" + std::to_string(m.range.last) +
             " не те, что у части " + std::to_string(i) + " из " + std::to_string(m.count);
  }
  for (const auto& [i, m] : shards)
    if (i > reference.count)
      return "лишняя часть " + std::to_string(i) + ": эксперимент разбит на " + std::to_string(reference.count) +
             " частей";
  for (std::size_t i = 1; i <= reference.count; ++i)
    if (!shards.count(i))
      return "нет части " + std::to_string(i) + " из " + std::to_string(reference.count) + " (" + ShardRunsName(i) +
             " и " + ShardManifestName(i) + ")";

  // Shards cover consecutive stretches, so appending them by rising index leaves the merged rows
  // in run order without sorting.
  for (const auto& [i, m] : shards) {
    std::string bytes;
    const std::string name = ShardRunsName(i);
    if (std::string error = ReadWhole(Path(folder, name), bytes); !error.empty()) return error;
    RunsTable part;
    if (std::string error = ReadRunsCsv(bytes, part); !error.empty()) return name + ": " + error;
    // The first shard read sets the columns; by now shards 1 to N are known to be present, so that
    // is shard 1.
    if (merged.columns.empty()) merged.columns = part.columns;
    else if (part.columns != merged.columns)
      return name + ": столбцы не те, что у части 1 (другой эксперимент)";
    const std::size_t runColumn = 0;  // "run" stands first
    // The run number the next row must carry. In range 4–6, rows 4, 5, 5 fail at the second 5, as
    // 6 is expected (written twice), and rows 4, 6 fail at 6, as 5 is expected (missing).
    std::size_t expected = m.range.first;
    for (auto& row : part.rows) {
      const std::optional<std::size_t> number = ReadCount(row[runColumn]);
      if (!number) return name + ": номер прогона «" + row[runColumn] + "» не число";
      // Tested before the order, so that a row from elsewhere is reported with the shard it
      // belongs to and not as a gap or a repeat.
      if (*number < m.range.first || *number > m.range.last)
        return name + ": прогон " + std::to_string(*number) + " — из части " + std::to_string(ShardOfRun(m, *number)) +
               ": часть " + std::to_string(ShardOfRun(m, *number)) + " повторена";
      if (*number < expected) return name + ": прогон " + std::to_string(*number) + " записан дважды";
      if (*number > expected)
        return "часть " + std::to_string(i) + " не завершена: в " + name + " нет прогона " + std::to_string(expected) +
               " (её прервали?)";
      ++expected;
      merged.rows.push_back(std::move(row));
    }
    // Rows that stop early leave `expected` inside the range. For 4–6 with rows 4 and 5 it is 6,
    // and the message counts 3 - (6 + 1 - 6) = 2 of 3 runs. An empty shard, whose last run is
    // first - 1, passes without rows. Completeness is judged by the rows, not by the manifest's
    // Done.
    if (expected <= m.range.last)
      return "часть " + std::to_string(i) + " не завершена: в " + name + " " + std::to_string(m.range.Count() - (m.range.last + 1 - expected)) +
             " из " + std::to_string(m.range.Count()) + " прогонов (её прервали?)";
  }
  return "";
}

}  // namespace kaldo
