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
#include "platform/FileLook.h"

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

// The sweep: the points shard, shard + shards, ... of the road's points (a
// long sweep is dealt out over several tests, so that a test program's
// ctest shards share it).
void SweepReads(const SweepRoad& road, int shard = 0, int shards = 1);

// ---- Sweeps of the reads a road makes, each place failing in turn ----------
// The road runs once clean with its reads recorded (platform::RecordReads);
// then once for each place it read (a file and the byte a read began at)
// with every read of that file from that byte on failing, as a bad place on
// the disk makes them fail (platform::FailReadsFrom), and once for each of
// its reads failing alone (platform::FailReadOnce). Each run starts from the
// folder's files as they were, put back into the same folder (a store that
// knows its data folder by what it is takes no copy of it for its own), so a
// place is named relative to the folder it lies in.

// The same, `skip` leaving files out by their path from the folder (logs a
// failed run writes and a clean one does not).
FolderBytes FolderBytesOf(const std::string& folder, const std::function<bool(const std::string& rel)>& skip);

// How two folders' files differ: each file missing, differing (with the first
// byte that does) or there too; empty when they hold the same bytes.
std::vector<std::string> FolderDifferences(const FolderBytes& want, const FolderBytes& got);

// One point of a sweep: a place a road read (the file, relative to the folder
// the road ran on when it lies there, and the byte a read began at), failing
// from the start for every read that reaches it (turn -1: a place gone bad),
// or only at the read of that turn (a disk that fails once).
struct ReadPlace {
  std::string file;
  int64_t offset = 0;
  bool inFolder = true;
  int64_t turn = -1;
  std::string Text() const;
};

// The points of the reads recorded: each place once (in the order first
// read), with every read of it failing; then each read alone, in turn.
std::vector<ReadPlace> ReadPlaces(const std::vector<platform::ReadMade>& reads, const std::string& folder);

// Arms the point, the road running on `folder` now. False when the file is
// not there (yet): a file the road makes, which the failure cannot be armed
// on before it runs.
bool FailReadsAt(const ReadPlace& p, const std::string& folder);

// The reads of `run` recorded, as places in `folder`.
std::vector<ReadPlace> RecordedReadPlaces(const std::string& folder, const std::function<void()>& run);

// The files of the folder `from` copied into `to`, byte for byte.
void CopyFolder(const std::string& from, const std::string& to);

// A road to sweep: `start` starts the program on the folder (its path given;
// its files put back as they were), `run` runs the road; `skip` leaves files
// out of the comparisons (logs that a failed run writes and a clean one does
// not). `stored` tells an outcome that says the road's writes went whole and
// only what came after them failed (reading the bars back, keeping a file read).
struct ReadSweepRoad {
  std::string name;
  std::function<void(const std::string& folder)> start;
  std::function<RoadOutcome()> run;
  std::function<bool(const std::string& rel)> skip;
  std::function<bool(const RoadOutcome&)> stored;
};

// The road run clean on `folder` with its reads recorded (it must be told
// done and write something), then once for each point of its reads, the
// folder's files put back each time, with that point failing: told done only
// where every file holds what the clean run left, otherwise told and every
// file byte for byte as it was; or told that its writes went whole: then
// every file holds what the clean run left, or does after the road run again
// with nothing failing, told done. The folder's files are put back at the end.
void SweepRoadReads(const std::string& folder, const ReadSweepRoad& road);

}  // namespace velmora_test
