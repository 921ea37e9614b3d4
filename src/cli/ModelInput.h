#pragma once
// What the run and prepare subcommands share: the model file with its unit text found as the
// Open command finds it, the settings file, the takt count. Messages go to standard error.
#include <filesystem>
#include <optional>
#include <string>

#include "model/Net.h"
#include "script/UnitText.h"

namespace kaldo::cli {

// The model's base name: its file name without the extension.
std::string ModelName(const std::string& modelPath);

// Loads the model into `net` and gives its unit text: the ".ald" file beside it with the same
// base name, or the template (with a warning) when there is none. Nothing on failure.
std::optional<UnitText> LoadModelAndUnit(const std::string& modelPath, Net& net);

// Settings = the defaults, then the values of the file when a path is given. False on failure.
bool LoadSettingsFile(const std::string& path);

// The ".ald" file of a model: beside it, with the same base name.
std::filesystem::path UnitPathOf(const std::string& modelPath);

// The model's unit text as its ".ald" file holds it, byte for byte; the template (with a
// warning, as the Open command gives) when there is none. Nothing, with a message, when the file
// cannot be read.
std::optional<std::string> LoadUnitBytes(const std::string& modelPath);

// A whole positive decimal number of takts.
std::optional<int> ParseTaktCount(const std::string& text);

}  // namespace kaldo::cli
