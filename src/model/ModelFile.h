#pragma once
// The model file (".ALF"): the six counters, the working area's scroll position and one section
// per net object, visible or hidden. Written in two passes (arcs, then elements) and read in two
// (elements, then arcs). Error texts are Windows-1251.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/FileWrite.h"
#include "model/IniFile.h"
#include "model/Net.h"

namespace kaldo {

// The progress indicator of the main window.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetPosition(int position) = 0;
  virtual void Step() = 0;
};

class NoProgress : public Progress {
 public:
  void SetMaximum(int) override {}
  void SetPosition(int) override {}
  void Step() override {}
};

// Scroll position of the working area as the model file holds it.
struct ScrollPosition {
  int vertical = 0;    // PosScrolVer
  int horizontal = 0;  // PosScrolHorz
  bool operator==(const ScrollPosition&) const = default;
};

inline constexpr const char* kSectionSystem = "SYSTEM";

// Largest model file the reader takes; the writer refuses to write a larger one, so that every
// saved model opens again.
inline constexpr std::size_t kMaxModelFileBytes = std::size_t{1} << 30;  // 1 GiB

// Something a file holds that the net read from it does not keep, so that saving the net over the
// file would lose it: a section or key nothing reads, elements a kind's reading stopped before,
// a value that is no number, an arc end that names no element. Texts are Windows-1251.
struct ReadWarning {
  std::string object;  // the section, object or line concerned
  std::string reason;
  bool operator==(const ReadWarning&) const = default;
};
// Warnings kept per reading; more are only counted.
inline constexpr std::size_t kMaxReadWarnings = 1000;

// First writer pass, on an empty file.
void WriteArcs(IniFile& file, const Net& net, ScrollPosition scroll, Progress& progress);
// Second writer pass, right after WriteArcs on the same file.
void WriteElements(IniFile& file, const Net& net, Progress& progress);

// "" when every count of the file is within 0 .. kMaxObjectsPerKind, otherwise a message naming
// the key and its value. The readers check it before they create anything.
std::string CheckCounts(const IniFile& file);

// First reader pass, into a new net. Sets `scroll` only when the file holds elements
// (KOL_COMPON >= 1). Returns "" or the error that stopped the reading; what was created before
// the error stays in the net.
std::string ReadElements(const IniFile& file, Net& net, ScrollPosition& scroll,
                         Progress& progress);
// Step of ReadElements: sections word1 .. word<count>, until one has no Name.
std::string ReadKind(const IniFile& file, Net& net, std::string_view kindWord, int count,
                     Progress& progress);
// Second reader pass, right after ReadElements. New arcs first get Settings.SizeArrow_Default.
std::string ReadArcs(const IniFile& file, Net& net, Progress& progress);

// Writes the whole file to a temporary file in the target's folder and renames it over the
// target only when everything was written; a failure leaves the old file as it was. The
// progress position is set back to 0 at the end. Returns "" or a message naming the file.
// A file larger than kMaxModelFileBytes is not written. `devices`: the target rule of FileWrite.h.
std::string SaveModelFile(const Net& net, const std::string& path, ScrollPosition scroll,
                          Progress& progress, Devices devices = Devices::Refused);
// Both passes in memory (the bytes SaveModelFile writes); `error` gets a value too long to read
// back, if any.
std::string ModelFileBytes(const Net& net, ScrollPosition scroll, Progress& progress,
                           std::string* error = nullptr);
// Why those bytes may not be saved ("" when they may): the value too long to read back that
// ModelFileBytes reported, or a size above kMaxModelFileBytes.
std::string ModelBytesError(std::string_view bytes, const std::string& valueError);

struct LoadResult {
  std::string error;  // "" on success
  ScrollPosition scroll;
  std::vector<ReadWarning> warnings;  // of a successful reading, in file order
  std::size_t warningsLeftOut = 0;    // beyond kMaxReadWarnings, counted only
  bool Ok() const { return error.empty(); }
  // The net does not hold all the file held: saving over the file would lose something.
  bool Lossy() const { return !warnings.empty() || warningsLeftOut > 0; }
};

// Reads the file into `net` (which should be new): elements, then arcs. A missing, unreadable,
// binary or oversized file, one that is not a regular file, a count above the limit, a duplicate
// or malformed name give an error naming the file; callers then drop `net` (it may hold the
// objects created before the error). What a successful reading skipped is in `warnings`. The
// progress position is set back to 0 at the end.
LoadResult LoadModelFile(const std::string& path, Net& net, Progress& progress);
// The same from bytes already in memory; `fileName` names the source in messages.
LoadResult LoadModelBytes(std::string_view bytes, const std::string& fileName, Net& net,
                          Progress& progress);

}  // namespace kaldo
