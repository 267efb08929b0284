#pragma once
// A sweep of the reads of a road that reads and then writes: the road run
// once as it is, then again from the same start with the reads of one file
// failing from one place on (platform::FailReadsFrom), at each place the road
// reads. Every run ends told done with exactly the bytes of the run without
// a failure, or told (naming the file whose read failed) with every file of
// the data folder byte for byte as before.
//
//   velmora_test::SweepRoad road;
//   road.start = [&] { ...make a folder, its files and the state...; return folder; };
//   road.run = [&] { ...the road; what it told... };
//   road.points = [&](const std::string& folder) { return velmora_test::EveryRecord(folder, "銘柄.dat", 256); };
//   velmora_test::SweepReads(road);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Asker.h"

namespace velmora_test {

// An asker that says yes to every question, so that a road runs to its end,
// types what it is given (else the default), and keeps every message it is
// told, one per line.
struct YesAsker : platform::DecliningAsker {
  std::vector<std::string> typed;  // answers to typed questions, in turn
  std::string told;
  bool YesNo(const std::string&, const std::string& = "") override { return true; }
  platform::DialogResult YesNoCancel(const std::string&, const std::string& = "") override {
    return platform::DialogResult::Yes;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override {
    return Next().value_or(def);
  }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string& def) override {
    return Next().value_or(def);
  }
  void Inform(const std::string& text, const std::string& = "") override { told += text + "\n"; }
  void Warn(const std::string& text, const std::string& = "") override { told += text + "\n"; }

 private:
  std::optional<std::string> Next() {
    if (typed.empty()) return std::nullopt;
    std::string t = typed.front();
    typed.erase(typed.begin());
    return t;
  }
};

// Reads of the file `rel` (below the data folder) reaching byte `offset` or
// beyond fail, as a bad place on the disk makes them fail.
struct ReadPoint {
  std::string rel;
  int64_t offset = 0;
};
// The given records of a file of fixed-size records.
std::vector<ReadPoint> RecordPoints(const std::string& rel, int64_t recordSize, const std::vector<int64_t>& records);
// Every record of the file as it stands in the folder (its size over the record's).
std::vector<ReadPoint> EveryRecord(const std::string& folder, const std::string& rel, int64_t recordSize);
// The places of a price file a road reads a stock's ring at: the store's
// header (record 1) and, for each slot, its block's first record, its ring's
// first record, the record at ring position `ringPos` and the ring's last.
std::vector<ReadPoint> PriceFilePoints(const std::string& rel, const std::vector<int32_t>& slots, int32_t ringPos,
                                       int32_t capacity = 1000);

// What a road said: done (nothing failed), or what it told instead.
struct RoadOutcome {
  bool done = false;
  std::string told;
};

struct SweepRoad {
  // The road's start, made anew for each run: a data folder with its files
  // (kept until the next start) and the program's state; the folder.
  std::function<std::string()> start;
  // The road, from that start.
  std::function<RoadOutcome()> run;
  // Where its reads are failed, one run each (the folder as `start` left it).
  std::function<std::vector<ReadPoint>(const std::string& folder)> points;
  // Files the road writes from memory before it reads, apart from its save
  // (a backup copy of what it is about to change), by their path in the
  // folder: left out of the comparisons.
  std::vector<std::string> apart = {};
};

// The bytes of every file below a folder, by its path from the folder.
using FolderBytes = std::map<std::string, std::string>;
FolderBytes FolderBytesOf(const std::string& folder, const std::vector<std::string>& apart = {});

// The sweep: the points part, part + parts, ... of the road's points (a long
// sweep runs in parts, so that a test program's shards share it).
void SweepReads(const SweepRoad& road, int part = 0, int parts = 1);

}  // namespace velmora_test
