/*
 * Saves a net and its unit text as two files that must match, and finishes a save that was cut
 * short. Both texts are first written in full under temporary names beside their targets, then put
 * in place by two renames, the model first. The ready unit text carries a hash of the model bytes
 * in its name, and that name is the only link a later search has between the two halves. The
 * search accepts a pair only when the hash matches a model file on disk, and the install step does
 * the renames still due.
 */
#include "model/ModelPair.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>
#include <vector>

#include "model/FileErrors.h"
#include "model/FileNames.h"
#include "model/TextEncoding.h"

namespace kaldo {

namespace {

constexpr std::string_view kModelPart = ".ALF.part";
constexpr std::string_view kUnitTextPart = ".ald.part";
constexpr std::string_view kUnitTextReady = ".ald.ready";

std::string Failure(const std::string& path, int error) { return FileFailure("записать", path, error); }

// The temporaries of one save.
struct PairTemporaries {
  std::string modelPart;
  std::string unitTextPart;
  std::string unitTextReady;

  // Callable at any stage: unlink results are ignored, so names not yet created or already renamed
  // away do no harm.
  void RemoveAll() const {
    for (const std::string* path : {&modelPart, &unitTextPart, &unitTextReady}) ::unlink(path->c_str());
  }
};

PairTemporaries TemporariesFor(const std::string& modelPath, const WriteTarget& model, const WriteTarget& unitText,
                               std::string_view modelBytes) {
  // One stem serves both files and comes from the model name as the caller gave it, because
  // FindNewerPair builds its search prefix from that same name. Each temporary lies in its
  // target's own folder, since rename cannot cross file systems.
  const std::string stem = NewTemporaryName(FileNamePart(modelPath));
  const std::string modelFolder = FolderOf(model.path) + "/";
  const std::string unitFolder = FolderOf(unitText.path) + "/";
  return {modelFolder + stem + std::string(kModelPart), unitFolder + stem + std::string(kUnitTextPart),
          unitFolder + stem + "-" + TextHash(modelBytes) + std::string(kUnitTextReady)};
}

// The same file still stands under the name and may still be replaced.
int CheckAgain(const std::string& path, const WriteTarget& before) {
  const WriteTarget now = CheckWriteTarget(path, Devices::Refused);
  if (now.problem != 0) return now.problem;
  // A name that now leads to another path is reported as EBUSY, so the rename does not land on a
  // file that was never checked.
  return now.path == before.path ? 0 : EBUSY;
}

int Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Temporaries of either file, whichever name they were made for, left by processes that no
// longer run.
void RemoveStale(const std::string& modelPath, const WriteTarget& model, const WriteTarget& unitText) {
  // The set drops repeats: for /m/N.ALF and /m/N.ald, neither leading elsewhere, the four entries
  // shrink to two, and each folder and name is cleaned once.
  std::set<std::pair<std::string, std::string>> owners = {
      {FolderOf(model.path), FileNamePart(modelPath)},
      {FolderOf(unitText.path), FileNamePart(modelPath)},
      {FolderOf(model.path), FileNamePart(model.path)},
      {FolderOf(unitText.path), FileNamePart(unitText.path)},
  };
  for (const auto& [folder, name] : owners) RemoveStaleTemporaries(folder, name);
}

// Another process that still runs (this one saves nothing while it opens).
bool Running(long pid) {
  // Signal 0 sends nothing and only tests for the process. Any failure except ESRCH, such as EPERM
  // for another user's process, still counts as running.
  return pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// The target's problem is ignored here: the path only serves to find the folder to search, and
// InstallNewerPair checks the target again before it renames.
std::string ResolvedOrAsIs(const std::string& path) {
  const WriteTarget target = CheckWriteTarget(path, Devices::Refused);
  return target.path;
}

bool HashOfFileIs(const std::string& path, const std::string& hash) {
  std::string bytes;
  // A file that is missing, unreadable or above the limit counts as a mismatch, not as an error.
  return ReadFileBytes(path, bytes, kMaxModelFileBytes) == 0 && TextHash(bytes) == hash;
}

}  // namespace

std::string SaveModelPair(const Net& net, ScrollPosition scroll, std::string_view unitTextBytes,
                          const std::string& modelPath, const std::string& unitTextPath,
                          Progress& progress) {
  std::string valueError;
  const std::string modelBytes = ModelFileBytes(net, scroll, progress, &valueError);
  progress.SetPosition(0);
  // Checked before any file is touched, so a refused model leaves no temporaries behind.
  if (const std::string error = ModelBytesError(modelBytes, valueError); !error.empty()) {
    return Utf8ToCp1251("Модель не сохранена в файл «") + PathForMessage(modelPath) + Utf8ToCp1251("»: ") + error;
  }
  if (unitTextBytes.size() > kMaxUnitTextBytes) {
    return Utf8ToCp1251("Модель не сохранена: текст модели больше ") + std::to_string(kMaxUnitTextBytes) +
           Utf8ToCp1251(" байт и не открылся бы снова");
  }
  const WriteTarget model = CheckWriteTarget(modelPath, Devices::Refused);
  if (model.problem != 0) return Failure(modelPath, model.problem);
  const WriteTarget unitText = CheckWriteTarget(unitTextPath, Devices::Refused);
  if (unitText.problem != 0) return Failure(unitTextPath, unitText.problem);

  const PairTemporaries temporaries = TemporariesFor(modelPath, model, unitText, modelBytes);
  // For failures before the model rename only. It also deletes the ready unit text, so a save
  // reported as failed is not offered at the next open. The message names the user's file, not the
  // temporary.
  auto failed = [&](const std::string& path, int error) {
    temporaries.RemoveAll();
    return Failure(path, error);
  };
  if (const int error = WriteNewFileSynced(temporaries.modelPart, modelBytes, model.path); error != 0) {
    return failed(modelPath, error);
  }
  if (const int error = WriteNewFileSynced(temporaries.unitTextPart, unitTextBytes, unitText.path); error != 0) {
    return failed(unitTextPath, error);
  }
  // From this rename on, the new pair is complete on disk.
  if (const int error = Rename(temporaries.unitTextPart, temporaries.unitTextReady); error != 0) {
    return failed(unitTextPath, error);
  }
  // The ready name has to reach the disk before the model is replaced; otherwise a crash could
  // leave the new model without its matching unit text.
  SyncFolder(FolderOf(unitText.path));
  // Writing and syncing take time, so both targets are checked once more just before the first
  // rename.
  if (const int error = CheckAgain(modelPath, model); error != 0) return failed(modelPath, error);
  if (const int error = CheckAgain(unitTextPath, unitText); error != 0) return failed(unitTextPath, error);
  // The model goes first because the ready file's name holds the hash. Were the unit text renamed
  // first, that name would be gone and nothing would tie the waiting model part to it.
  if (const int error = Rename(temporaries.modelPart, model.path); error != 0) return failed(modelPath, error);
  SyncFolder(FolderOf(model.path));
  if (const int error = Rename(temporaries.unitTextReady, unitText.path); error != 0) {
    // The new N.ALF is in place: its unit text stays ready, and the next open offers the pair.
    return Failure(unitTextPath, error) + Utf8ToCp1251("; новый текст модели остался в файле «") +
           PathForMessage(temporaries.unitTextReady) + Utf8ToCp1251("»");
  }
  SyncFolder(FolderOf(unitText.path));
  RemoveStale(modelPath, model, unitText);
  return "";
}

std::optional<NewerPair> FindNewerPair(const std::string& modelPath) {
  const std::string prefix = TemporaryPrefix(FileNamePart(modelPath));
  const std::string modelFolder = FolderOf(ResolvedOrAsIs(modelPath));
  const std::string unitFolder = FolderOf(ResolvedOrAsIs(UnitTextPathForOpen(modelPath)));
  DIR* dir = ::opendir(unitFolder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> ready;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // The names are copied because readdir may reuse the entry's memory on the next call.
    if (name.ends_with(kUnitTextReady) && TemporaryOwner(name, prefix) > 0) ready.emplace_back(name);
  }
  ::closedir(dir);

  std::optional<NewerPair> newest;
  for (const std::string& name : ready) {
    if (Running(TemporaryOwner(name, prefix))) continue;  // a save going on now
    // <stem>-<hash of the new N.ALF>.ald.ready
    const std::string_view withoutSuffix = std::string_view(name).substr(0, name.size() - kUnitTextReady.size());
    // The stem has dashes of its own, so the last one is the separator: ".kaldo-H-412-1-C" splits
    // into the stem ".kaldo-H-412-1" and the hash "C".
    const std::size_t dash = withoutSuffix.rfind('-');
    const std::string stem(withoutSuffix.substr(0, dash));
    const std::string hash(withoutSuffix.substr(dash + 1));
    NewerPair pair;
    pair.unitTextSource = unitFolder + "/" + name;
    struct stat info {};
    // lstat does not follow links, so a symbolic link under a ready name is skipped.
    if (::lstat(pair.unitTextSource.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    pair.savedAt = static_cast<long long>(info.st_mtime);
    const std::string modelPart = modelFolder + "/" + stem + std::string(kModelPart);
    if (HashOfFileIs(modelPart, hash)) {
      pair.modelSource = modelPart;  // killed before its first rename
    } else if (HashOfFileIs(modelPath, hash)) {
      pair.modelSource = modelPath;  // killed between the two renames
    } else {
      continue;  // its model file was replaced since: nothing to offer
    }
    // Times are whole seconds; with equal times the entry listed later by the folder wins.
    if (!newest || pair.savedAt >= newest->savedAt) newest = pair;
  }
  return newest;
}

std::string InstallNewerPair(const NewerPair& pair, const std::string& modelPath) {
  const std::string unitTextPath = UnitTextPathForOpen(modelPath);
  const WriteTarget model = CheckWriteTarget(modelPath, Devices::Refused);
  if (model.problem != 0) return Failure(modelPath, model.problem);
  const WriteTarget unitText = CheckWriteTarget(unitTextPath, Devices::Refused);
  if (unitText.problem != 0) return Failure(unitTextPath, unitText.problem);
  // When the model already stands under its own name, only the unit text is left to move.
  if (pair.modelSource != modelPath) {
    if (const int error = Rename(pair.modelSource, model.path); error != 0) return Failure(modelPath, error);
    SyncFolder(FolderOf(model.path));
  }
  // If this rename fails, the ready file stays and the installed model matches its hash, so
  // FindNewerPair can offer the pair again.
  if (const int error = Rename(pair.unitTextSource, unitText.path); error != 0) return Failure(unitTextPath, error);
  SyncFolder(FolderOf(unitText.path));
  RemoveStale(modelPath, model, unitText);
  return "";
}

}  // namespace kaldo
