#pragma once
// Sweeps of the reads of a road. The road runs once clean with its reads
// recorded (platform::RecordReads); then once for each place it read (a file
// and the byte a read began at) with every read of that file from that byte
// on failing, as a bad place on the disk makes them fail
// (platform::FailReadsFrom), and once for each of its reads failing alone
// (platform::FailReadOnce). Each run starts from a fresh copy of the same
// folder, so a place is named relative to the folder it lies in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FileLook.h"

namespace velmora_test {

// Every file below a folder with its bytes, by its path relative to the
// folder, read past the program (DiskBytes); `skip` leaves files out (logs a
// failed run writes and a clean one does not).
using FolderBytes = std::map<std::string, std::string>;
inline FolderBytes FolderBytesOf(const std::string& folder,
                                 const std::function<bool(const std::string& rel)>& skip = {}) {
  FolderBytes out;
  for (const std::string& rel : FilesUnder(folder)) {
    if (skip && skip(rel)) continue;
    out[rel] = DiskBytes(folder + "/" + rel);
  }
  return out;
}

// How two folders' files differ: each file missing, differing (with the first
// byte that does) or there too; empty when they hold the same bytes.
inline std::vector<std::string> FolderDifferences(const FolderBytes& want, const FolderBytes& got) {
  std::vector<std::string> out;
  for (const auto& [rel, bytes] : want) {
    const auto at = got.find(rel);
    if (at == got.end()) {
      out.push_back(rel + " is missing");
    } else if (at->second != bytes) {
      size_t k = 0;
      while (k < bytes.size() && k < at->second.size() && bytes[k] == at->second[k]) ++k;
      out.push_back(rel + " differs at byte " + std::to_string(k) + " of " + std::to_string(bytes.size()) + "/" +
                    std::to_string(at->second.size()));
    }
  }
  for (const auto& [rel, bytes] : got)
    if (!want.count(rel)) out.push_back(rel + (bytes.empty() ? " is there too, empty" : " is there too"));
  return out;
}

// One point of a sweep: a place a road read (the file, relative to the folder
// the road ran on when it lies there, and the byte a read began at), failing
// from the start for every read that reaches it (turn -1: a place gone bad),
// or only at the read of that turn (a disk that fails once).
struct ReadPlace {
  std::string file;
  int64_t offset = 0;
  bool inFolder = true;
  int64_t turn = -1;
  std::string Text() const {
    return file + " from byte " + std::to_string(offset) +
           (turn < 0 ? std::string(" on") : ", read " + std::to_string(turn) + " alone");
  }
};

// The points of the reads recorded: each place once (in the order first
// read), with every read of it failing; then each read alone, in turn.
inline std::vector<ReadPlace> ReadPlaces(const std::vector<platform::ReadMade>& reads, const std::string& folder) {
  // the reads name their files as the system does: links resolved
  std::error_code err;
  const std::string real = std::filesystem::canonical(folder, err).string();
  const std::string root = (err ? folder : real) + "/";
  auto place = [&](const platform::ReadMade& r, int64_t turn) {
    const bool in = r.path.rfind(root, 0) == 0;
    return ReadPlace{in ? r.path.substr(root.size()) : r.path, r.offset, in, turn};
  };
  std::vector<ReadPlace> out;
  std::set<std::pair<std::string, int64_t>> seen;
  for (const platform::ReadMade& r : reads)
    if (!r.path.empty() && seen.insert({r.path, r.offset}).second) out.push_back(place(r, -1));
  for (size_t i = 0; i < reads.size(); ++i)
    if (!reads[i].path.empty()) out.push_back(place(reads[i], int64_t(i)));
  return out;
}

// Arms the point, the road running on `folder` now. False when the file is
// not there (yet): a file the road makes, which the failure cannot be armed
// on before it runs.
inline bool FailReadsAt(const ReadPlace& p, const std::string& folder) {
  const std::string path = p.inFolder ? folder + "/" + p.file : p.file;
  if (!platform::FileExists(path)) return false;
  if (p.turn < 0) platform::FailReadsFrom(path, p.offset);
  else platform::FailReadOnce(path, p.offset, p.turn);
  return true;
}

// The reads of `run` recorded, as places in `folder`.
inline std::vector<ReadPlace> RecordedReadPlaces(const std::string& folder, const std::function<void()>& run) {
  platform::RecordReads(true);
  run();
  const std::vector<platform::ReadMade> reads = platform::ReadsRecorded();
  platform::RecordReads(false);
  return ReadPlaces(reads, folder);
}

// A fresh copy of the folder `from` at `to`, byte for byte.
inline void CopyFolder(const std::string& from, const std::string& to) {
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// How a road ended: told done, or what it told instead.
struct RoadOutcome {
  bool done = false;
  std::string told;
};

// A road to sweep: `start` starts the program on a fresh copy of the folder
// (its path given), `run` runs the road; `skip` leaves files out of the
// comparisons (logs that a failed run writes and a clean one does not).
// `stored` tells an outcome that says the road's writes went whole and only
// what came after them failed (reading the bars back, keeping a file read).
struct ReadSweepRoad {
  std::string name;
  std::function<void(const std::string& folder)> start;
  std::function<RoadOutcome()> run;
  std::function<bool(const std::string& rel)> skip;
  std::function<bool(const RoadOutcome&)> stored;
};

// The road run clean on a copy of `folder` with its reads recorded (it must
// be told done and write something), then once for each point of its reads,
// on a fresh copy each time, with that point failing: told done only where
// every file holds what the clean run left, otherwise told and every file
// byte for byte as it was; or told that its writes went whole: then every
// file holds what the clean run left, or does after the road run again with
// nothing failing, told done.
inline void SweepRoadReads(const std::string& folder, const ReadSweepRoad& road) {
  FolderBytes clean;
  std::vector<ReadPlace> points;
  {
    TempDir copy;
    CopyFolder(folder, copy.path());
    road.start(copy.path());
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(copy.path(), road.skip);
    RoadOutcome run;
    points = RecordedReadPlaces(copy.path(), [&] { run = road.run(); });
    if (!run.done) {
      ADD_FAILURE() << road.name << ": the clean run was not told done: " << run.told;
      return;
    }
    clean = FolderBytesOf(copy.path(), road.skip);
    if (FolderDifferences(before, clean).empty()) {
      ADD_FAILURE() << road.name << ": the clean run wrote nothing";
      return;
    }
  }
  std::printf("  %s: %zu points\n", road.name.c_str(), points.size());
  int armed = 0;
  for (const ReadPlace& at : points) {
    SCOPED_TRACE("reads of " + at.Text() + " fail");
    TempDir copy;
    CopyFolder(folder, copy.path());
    road.start(copy.path());
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(copy.path(), road.skip);
    if (!FailReadsAt(at, copy.path())) continue;  // a file the road makes
    ++armed;
    RoadOutcome run = road.run();
    platform::FailReadsFrom("", -1);
    if (!run.done && run.told.empty()) ADD_FAILURE() << road.name << ": neither told done nor told why not";
    if (!run.done && road.stored && road.stored(run)) {
      // what came after the writes is left to a run again where it is not done
      if (FolderDifferences(clean, FolderBytesOf(copy.path(), road.skip)).empty()) {
        run.done = true;
      } else {
        const RoadOutcome again = road.run();
        if (!again.done) ADD_FAILURE() << road.name << ": told " << run.told << "; then " << again.told;
        run = again;
      }
    }
    const FolderBytes after = FolderBytesOf(copy.path(), road.skip);
    const std::vector<std::string> diffs = FolderDifferences(run.done ? clean : before, after);
    if (!diffs.empty())
      ADD_FAILURE() << road.name << ": " << (run.done ? std::string("told done") : "told " + run.told) << ", and "
                    << diffs.front() << (diffs.size() > 1 ? " (and more)" : "");
  }
  EXPECT_GT(armed, 0) << road.name;
}

}  // namespace velmora_test
