#pragma once
// Autosave of the open model: while it holds changes not yet saved, its two files are written now
// and then into a folder of their own, so that a session that ends without saving (a crash, a
// kill, the power going) loses little. The folder holds one autosave at a time:
//   autosave-<g>.ALF, autosave-<g>.ald  the net and the unit text of generation g;
//   autosave.index                      which generation is complete, and the model's own path.
// Every file is written whole under the rule of FileWrite.h (a temporary beside it, synced,
// renamed over it), the two files of a generation before its index, and the files of older
// generations are removed only once the new index stands. So a kill at any moment leaves every
// file old and whole or new and whole, and the index names the last generation whose two files
// were complete.
#include <optional>
#include <string>
#include <string_view>

namespace kaldo {

inline constexpr const char* kAutosaveIndexName = "autosave.index";

// $KALDO_HOME/autosave when KALDO_HOME is set (tests and runs with a data folder of their own are
// kept apart), otherwise $XDG_STATE_HOME/kaldo/autosave ($HOME/.local/state when unset or not an
// absolute path). Without a trailing slash; not created here.
std::string AutosaveFolder();

// What one generation holds.
struct AutosaveContent {
  std::string_view modelBytes;     // the model file's bytes
  std::string_view unitTextBytes;  // the unit text's bytes
  std::string modelPath;           // the model's own N.ALF; "" for a model never saved
  long long savedAt = 0;           // seconds since the epoch
};

// The last complete autosave of a folder.
struct Autosave {
  long long generation = 0;
  std::string modelPath;     // the model's own N.ALF; "" for a model never saved
  long long savedAt = 0;
  std::string modelFile;     // the autosave's net (in the folder)
  std::string unitTextFile;  // the autosave's unit text
  bool operator==(const Autosave&) const = default;
};

// Writes generation `generation` into `folder` (created when missing, for this user only) and
// then removes the files of every other generation and the temporaries a killed write left.
// Returns "" or the message (Windows-1251); after a failure the last complete autosave is still
// the one before.
std::string WriteAutosave(const std::string& folder, long long generation, const AutosaveContent& content);

// The generation the index names, when the index reads and both its files are there with the
// bytes it names; none otherwise.
std::optional<Autosave> FindAutosave(const std::string& folder);

// The generation the next write takes: one above the index's, 1 without an index.
long long NextAutosaveGeneration(const std::string& folder);

// Removes the index, the files of every generation and the temporaries of killed writes; the
// folder itself and anything else in it stay.
void RemoveAutosave(const std::string& folder);

// One session at a time uses an autosave folder: it holds a lock on the folder for as long as it
// runs (the system lets go of it when the process ends, however it ends). A second session, of
// another data folder, finds the folder taken and neither writes there nor offers what it holds,
// which belongs to a session that is still running.
class AutosaveLock {
 public:
  enum class State { Held, Taken, Failed };
  AutosaveLock() = default;
  ~AutosaveLock();
  AutosaveLock(const AutosaveLock&) = delete;
  AutosaveLock& operator=(const AutosaveLock&) = delete;
  // Makes the folder when missing and locks it. Taken: another session holds it; Failed: the
  // folder cannot be made or locked (writes will say why).
  State Acquire(const std::string& folder);
  void Release();

 private:
  int fd_ = -1;
};

// The index as written, and read back (none for text that is not such an index). The path is
// written with "%", CR and LF as "%25", "%0D", "%0A", so that any path fits one line.
struct AutosaveIndex {
  long long generation = 0;
  std::string modelPath;
  long long savedAt = 0;
  std::string modelHash;     // TextHash of the model file's bytes
  std::string unitTextHash;  // TextHash of the unit text's bytes
  bool operator==(const AutosaveIndex&) const = default;
};
std::string AutosaveIndexText(const AutosaveIndex& index);
std::optional<AutosaveIndex> ReadAutosaveIndex(std::string_view text);

// The names of a generation's two files.
std::string AutosaveModelFileName(long long generation);
std::string AutosaveUnitTextFileName(long long generation);

}  // namespace kaldo
