#pragma once
// An experiment split into shards for a cluster: shard I of N writes its runs as runs.I.csv and,
// beside it, shard.I.ini (which shard of which experiment it is, the runs it was to do and the
// runs it did). Merging reads every shard of a folder, checks that together they hold every run
// of one experiment exactly once, and gives the runs' table one machine would have written.
// Messages are UTF-8.
#include <cstddef>
#include <string>

#include "simulation/ExperimentPlan.h"
#include "simulation/ExperimentTables.h"

namespace kaldo {

struct ShardManifest {
  std::size_t index = 1;      // I
  std::size_t count = 1;      // N
  std::size_t runs = 0;       // runs of the whole experiment
  RunRange range;             // the runs of this shard
  std::size_t done = 0;       // of them, the runs carried to their end (fewer after a cancel)
  std::string experiment;     // ExperimentSetup::Fingerprint
};

// "runs.I.csv", "shard.I.ini".
std::string ShardRunsName(std::size_t index);
std::string ShardManifestName(std::size_t index);

// The manifest as an INI file (section [Shard]), and read back. "" or the reason.
std::string ShardManifestBytes(const ShardManifest& manifest);
std::string ReadShardManifest(std::string_view bytes, ShardManifest& manifest);

// Writes runs.I.csv and shard.I.ini into `folder` (made when missing). "" or the message.
std::string WriteShardFiles(const std::string& folder, const ShardManifest& manifest, const RunsTable& table);

// The shards of `folder` merged into one runs' table, rows in run order. "" or the message naming
// what is wrong: no shard at all, a missing shard ("нет части 3 из 4"), a shard of another
// experiment or of another split, a shard that holds another shard's runs or a run twice
// (repeated), a shard cut short, an unreadable file.
std::string MergeShards(const std::string& folder, RunsTable& merged);

}  // namespace kaldo
