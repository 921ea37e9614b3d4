/*
 * Keeps one recoverable copy of the open model in a folder and checks that it is whole before
 * offering it. A write puts down the net and the unit text under a generation number, then an
 * index carrying their hashes, then clears away other generations. A read goes from the index to
 * the files and yields nothing if either hash differs. The state lives on disk, and the folder is
 * passed into each call. None of the writing functions checks AutosaveLock, so the caller has to
 * hold it beforehand.
 */
#include "model/Autosave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "model/DataFolder.h"
#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/ModelFile.h"
#include "model/TextHelpers.h"

namespace kaldo {

namespace {

constexpr std::string_view kIndexFirstLine = "KALDO autosave 1";
constexpr std::string_view kFileStart = "autosave-";
constexpr std::string_view kTemporaryStart = ".kaldo-";
// An index is a few lines; anything longer is not one.
constexpr std::size_t kLargestIndex = 64 * 1024;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Escaping "%" itself makes this reversible: a path with a literal "%0A" is stored as "%250A" and
// comes back unchanged.
std::string Escaped(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

// Undoes Escaped but accepts any two-digit hex code, not just the three it writes. A "%" with
// fewer than two characters after it, or with one that is no hex digit, rejects the whole text.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::optional<long long> Number(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check turns down "12x"; a
  // value too large for long long comes back as an error. A leading minus is accepted.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool IsHash(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (HexDigitValue(c) < 0) return false;
  return true;
}

// The generation of "autosave-<g>.ALF" or "autosave-<g>.ald"; none for any other name.
std::optional<long long> GenerationOfFile(std::string_view name) {
  if (!name.starts_with(kFileStart)) return std::nullopt;
  for (std::string_view extension : {kModelExtension, kUnitTextExtension}) {
    if (!name.ends_with(extension)) continue;
    const std::string_view digits =
        name.substr(kFileStart.size(), name.size() - kFileStart.size() - extension.size());
    // Number would take a minus sign, so "autosave--5.ALF" has to be turned away here.
    for (char c : digits)
      if (!IsDecimalDigit(c)) return std::nullopt;
    return Number(digits);
  }
  return std::nullopt;
}

// A temporary of a killed write: ".kaldo-<16 hex>-<pid>-..." of a process that no longer runs.
// The folder holds only this program's files, so the hash need not be matched to a name.
bool IsStaleTemporary(std::string_view name) {
  if (!name.starts_with(kTemporaryStart)) return false;
  // 7 characters of prefix and 16 of hash put the dash at index 23; the size is tested first so
  // that name[hashEnd] exists.
  const std::size_t hashEnd = kTemporaryStart.size() + 16;
  if (name.size() <= hashEnd || !IsHash(name.substr(kTemporaryStart.size(), 16)) || name[hashEnd] != '-') return false;
  const long owner = TemporaryOwner(name, name.substr(0, hashEnd + 1));
  if (owner <= 0 || owner == static_cast<long>(::getpid())) return false;
  // Signal 0 delivers nothing and just tests for the process. ESRCH alone counts as gone: EPERM
  // means it runs under another user, and its temporary may still be in use.
  return ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link bearing one of the autosave names is left in
  // place.
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Removes the generation files other than `kept` (0: all of them) and the stale temporaries.
void RemoveOtherFiles(const std::string& folder, long long kept) {
  for (const std::string& name : Entries(folder)) {
    const std::optional<long long> generation = GenerationOfFile(name);
    const bool old = generation && *generation != kept;
    if (!old && !IsStaleTemporary(name)) continue;
    const std::string path = folder + "/" + name;
    if (IsRegularFile(path)) ::unlink(path.c_str());
  }
}

// Returns 0 or an errno value. Parents get default permissions, the last folder 0700. An error
// from making the parents is not looked at, because mkdir then fails as well and supplies the
// errno.
int MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool FileHoldsHash(const std::string& path, const std::string& hash, std::size_t limit) {
  std::string bytes;
  return ReadFileBytes(path, bytes, limit) == 0 && TextHash(bytes) == hash;
}

}  // namespace

std::string AutosaveFolder() {
  const char* home = std::getenv("KALDO_HOME");
  if (home != nullptr && *home != '\0') return WithoutTrailingSlash(home) + "/autosave";
  return XdgBaseFolder("XDG_STATE_HOME", ".local/state") + "/kaldo/autosave";
}

std::string AutosaveModelFileName(long long generation) {
  return std::string(kFileStart) + std::to_string(generation) + std::string(kModelExtension);
}

std::string AutosaveUnitTextFileName(long long generation) {
  return std::string(kFileStart) + std::to_string(generation) + std::string(kUnitTextExtension);
}

std::string AutosaveIndexText(const AutosaveIndex& index) {
  std::string text(kIndexFirstLine);
  text += "\ngeneration=" + std::to_string(index.generation);
  text += "\nsaved=" + std::to_string(index.savedAt);
  text += "\nmodel=" + Escaped(index.modelPath);
  text += "\nmodelHash=" + index.modelHash;
  text += "\nunitTextHash=" + index.unitTextHash;
  text += "\n";
  return text;
}

// Keys may come in any order and a repeated key takes its last value, but an unknown key or a line
// without "=" rejects the index. A final newline adds no empty line.
std::optional<AutosaveIndex> ReadAutosaveIndex(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  if (lines.empty() || lines.front() != kIndexFirstLine) return std::nullopt;
  AutosaveIndex index;
  std::optional<long long> generation;
  std::optional<long long> saved;
  std::optional<std::string> model;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "generation") generation = Number(value);
    else if (key == "saved") saved = Number(value);
    else if (key == "model") model = Unescaped(value);
    else if (key == "modelHash") index.modelHash = std::string(value);
    else if (key == "unitTextHash") index.unitTextHash = std::string(value);
    else return std::nullopt;
  }
  // Hashes that were missing are still empty here and fail IsHash, so one test covers absent and
  // malformed fields.
  if (!generation || *generation <= 0 || !saved || !model || !IsHash(index.modelHash) ||
      !IsHash(index.unitTextHash))
    return std::nullopt;
  index.generation = *generation;
  index.savedAt = *saved;
  index.modelPath = std::move(*model);
  return index;
}

// The generation must be one the current index does not name. The files go in before the index, so
// reusing its number would overwrite the pair it vouches for, and a stop in between would leave
// hashes that no longer match.
std::string WriteAutosave(const std::string& folder, long long generation, const AutosaveContent& content) {
  if (const int error = MakeFolder(folder); error != 0) return FileFailure("создать папку", folder, error);
  const std::string modelFile = folder + "/" + AutosaveModelFileName(generation);
  const std::string unitTextFile = folder + "/" + AutosaveUnitTextFileName(generation);
  const std::string indexFile = folder + "/" + kAutosaveIndexName;
  if (const int error = WriteFileWhole(modelFile, content.modelBytes); error != 0)
    return FileFailure("записать", modelFile, error);
  if (const int error = WriteFileWhole(unitTextFile, content.unitTextBytes); error != 0)
    return FileFailure("записать", unitTextFile, error);
  // The two files stand whole: from the index's rename on, this generation is the one offered.
  const AutosaveIndex index{generation, content.modelPath, content.savedAt, TextHash(content.modelBytes),
                            TextHash(content.unitTextBytes)};
  if (const int error = WriteFileWhole(indexFile, AutosaveIndexText(index)); error != 0)
    return FileFailure("записать", indexFile, error);
  // Comes last because until the new index stands, the old one still refers to files removed here.
  // A failed unlink is not reported.
  RemoveOtherFiles(folder, generation);
  return "";
}

std::optional<Autosave> FindAutosave(const std::string& folder) {
  std::string text;
  if (ReadFileBytes(folder + "/" + kAutosaveIndexName, text, kLargestIndex) != 0) return std::nullopt;
  const std::optional<AutosaveIndex> index = ReadAutosaveIndex(text);
  if (!index) return std::nullopt;
  Autosave found{index->generation, index->modelPath, index->savedAt,
                 folder + "/" + AutosaveModelFileName(index->generation),
                 folder + "/" + AutosaveUnitTextFileName(index->generation)};
  if (!FileHoldsHash(found.modelFile, index->modelHash, kMaxModelFileBytes) ||
      !FileHoldsHash(found.unitTextFile, index->unitTextHash, kMaxUnitTextBytes))
    return std::nullopt;
  return found;
}

// Looks at the index alone, so a generation whose files are gone or damaged still counts: index 7
// gives 8 even when FindAutosave returns none.
long long NextAutosaveGeneration(const std::string& folder) {
  std::string text;
  if (ReadFileBytes(folder + "/" + kAutosaveIndexName, text, kLargestIndex) != 0) return 1;
  const std::optional<AutosaveIndex> index = ReadAutosaveIndex(text);
  return index ? index->generation + 1 : 1;
}

AutosaveLock::~AutosaveLock() { Release(); }

// Drops a lock held earlier, so one object can move to another folder. flock belongs to the open
// file, hence a second AutosaveLock in the same process also gets Taken.
AutosaveLock::State AutosaveLock::Acquire(const std::string& folder) {
  Release();
  if (MakeFolder(folder) != 0) return State::Failed;
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold the
  // lock after this process closes its own.
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return State::Failed;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return State::Held;
  // Saved before Release, whose close may change errno.
  const int error = errno;
  Release();
  return error == EWOULDBLOCK ? State::Taken : State::Failed;
}

// Closing the descriptor lets go of the lock. Resetting fd_ makes a repeated call do nothing,
// including the one from the destructor.
void AutosaveLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RemoveAutosave(const std::string& folder) {
  // The index first: a kill in the middle leaves files that no index names, which nothing offers.
  const std::string indexFile = folder + "/" + kAutosaveIndexName;
  if (IsRegularFile(indexFile)) ::unlink(indexFile.c_str());
  RemoveOtherFiles(folder, 0);
}

}  // namespace kaldo
