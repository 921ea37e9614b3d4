#pragma once
// A model is two files, the net in N.ALF and the unit text in N.ald. Saving them must not
// half-happen: a failure or a kill leaves both old files or both new ones, and where a kill
// fell between the two renames the newer complete pair is found at the next open.
//
// The save, step by step, in the folder of each file:
//  1. the target rule of FileWrite.h for both files (nothing is written when either is refused);
//  2. N.ALF's new bytes into ".kaldo-<H>-<pid>-<n>.ALF.part", synced;
//  3. N.ald's new bytes into ".kaldo-<H>-<pid>-<n>.ald.part", synced;
//  4. the unit text part renamed to ".kaldo-<H>-<pid>-<n>-<C>.ald.ready": from here on the pair
//     is complete (C: a hash of the new N.ALF's bytes, which ties the two together);
//  5. the model part renamed over N.ALF, then the ready unit text over N.ald, the folders synced;
//  6. temporaries of N.ALF and N.ald left by processes that no longer run are removed.
// H is the hash of N.ALF's file name (FileWrite.h), so every temporary names its model.
#include <optional>
#include <string>
#include <string_view>

#include "model/ModelFile.h"
#include "model/Net.h"

namespace kaldo {

// Writes the net to modelPath and `unitTextBytes` to unitTextPath (N.ALF and N.ald) as above.
// Returns "" or the message (Windows-1251) naming the file that failed; after a failure both
// old files are as they were. The progress position is set back to 0 at the end.
std::string SaveModelPair(const Net& net, ScrollPosition scroll, std::string_view unitTextBytes,
                          const std::string& modelPath, const std::string& unitTextPath,
                          Progress& progress);

// A complete pair saved after what stands under the model's names, left by a save that was
// killed between its renames.
struct NewerPair {
  std::string modelSource;     // the new N.ALF: N.ALF itself when its rename had happened
  std::string unitTextSource;  // the ready unit text
  long long savedAt = 0;       // seconds since the epoch, of the ready unit text
};

// The newer complete pair of the model at modelPath (N.ALF, its unit text beside it as the open
// command finds it), when a killed save left one; the latest of several.
std::optional<NewerPair> FindNewerPair(const std::string& modelPath);

// Puts the newer pair in place (the renames the killed save did not do). "" or the message.
std::string InstallNewerPair(const NewerPair& pair, const std::string& modelPath);

}  // namespace kaldo
