/*
 * Runs code under test again and again while its file reads are made to fail, and judges each run
 * by comparing the folder's bytes before and after it. SweepReads takes its places from the
 * caller, while SweepRoadReads learns them by recording one clean run. Both first keep the bytes a
 * clean run leaves, then for each place set the folder up anew, snapshot it, arm the failure, run,
 * disarm and compare. The armed failure lives in the platform layer rather than in an argument, so
 * it must be set after the start and lifted before the result is looked at.
 */
#include "ReadSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/FileLook.h"

namespace velmora_test {

// Records count from 0 here: record 1 of 24 bytes begins at byte 24.
std::vector<ReadPoint> RecordPoints(const std::string& rel, int64_t recordSize, const std::vector<int64_t>& records) {
  std::vector<ReadPoint> out;
  for (int64_t r : records) out.push_back({rel, r * recordSize});
  return out;
}

std::vector<ReadPoint> EveryRecord(const std::string& folder, const std::string& rel, int64_t recordSize) {
  std::vector<ReadPoint> out;
  const int64_t size = platform::FileSize(folder + "/" + rel);
  EXPECT_GT(size, 0) << rel << " is not there to be read";
  // The step must be above zero. A short tail still gets a point: 600 bytes in records of 256 give
  // 0, 256 and 512. A size of zero or less gives none, and SweepReads stops on an empty list.
  for (int64_t at = 0; at < size; at += recordSize) out.push_back({rel, at});
  return out;
}

std::vector<ReadPoint> PriceFilePoints(const std::string& rel, const std::vector<int32_t>& slots, int32_t ringPos,
                                       int32_t capacity) {
  constexpr int64_t kRecord = 24;
  std::vector<int64_t> records = {1};
  // Wraps the position into 1..capacity, also from below: with 1000 places, 0 becomes 1000 and
  // 1001 becomes 1. The added capacity is needed because % keeps the sign of a negative left side.
  const int32_t newest = ((ringPos - 1) % capacity + capacity) % capacity + 1;
  for (int32_t slot : slots) {
    // Slots count from 1, and each block is one record followed by `capacity` ring records. With
    // 1000 places slot 1 covers records 2 to 1002 and slot 2 starts at 1003.
    const int64_t base = int64_t(slot - 1) * (capacity + 1) + 2;
    for (int64_t r : {base, base + 1, base + newest, base + capacity}) records.push_back(r);
  }
  // Ring position 1 yields base + 1 twice, and so would a slot listed twice. unique drops only
  // equal neighbours, so the sort has to come first.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return RecordPoints(rel, kRecord, records);
}

FolderBytes FolderBytesOf(const std::string& folder, const std::vector<std::string>& apart) {
  return FolderBytesOf(folder,
                       [&apart](const std::string& rel) { return std::find(apart.begin(), apart.end(), rel) != apart.end(); });
}

// An empty `skip` keeps every file, so a road may leave it unset.
FolderBytes FolderBytesOf(const std::string& folder, const std::function<bool(const std::string& rel)>& skip) {
  FolderBytes out;
  for (const std::string& rel : FilesUnder(folder))
    if (!skip || !skip(rel)) out[rel] = DiskBytes(folder + "/" + rel);
  return out;
}

std::vector<std::string> FolderDifferences(const FolderBytes& want, const FolderBytes& got) {
  std::vector<std::string> out;
  for (const auto& [rel, bytes] : want) {
    const auto at = got.find(rel);
    if (at == got.end()) {
      out.push_back(rel + " is missing");
    } else if (at->second != bytes) {
      // Where one file is the beginning of the other, k stops at the shorter length: "abc" against
      // "abcde" is told as byte 3 of 3/5.
      size_t k = 0;
      while (k < bytes.size() && k < at->second.size() && bytes[k] == at->second[k]) ++k;
      out.push_back(rel + " differs at byte " + std::to_string(k) + " of " + std::to_string(bytes.size()) + "/" +
                    std::to_string(at->second.size()));
    }
  }
  // Added files come last, so FirstDifference names a missing or changed file before an added one.
  for (const auto& [rel, bytes] : got)
    if (!want.count(rel)) out.push_back(rel + (bytes.empty() ? " is there too, empty" : " is there too"));
  return out;
}

namespace {

// The first difference of two folders' files ("" when none).
std::string FirstDifference(const FolderBytes& want, const FolderBytes& got) {
  const std::vector<std::string> diffs = FolderDifferences(want, got);
  return diffs.empty() ? std::string() : diffs.front();
}

std::string Leaf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

}  // namespace

void SweepReads(const SweepRoad& road, int shard, int shards) {
  // The road without a failure: what a run told done must leave.
  FolderBytes clean;
  std::vector<ReadPoint> points;
  {
    const std::string folder = road.start();
    // An ASSERT inside `start` leaves only that function, so the sweep has to look for the failure
    // itself before it uses the folder.
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.apart);
    // Asked for before the run, so that the places fit the files as `start` left them and not as
    // the road rewrites them.
    points = road.points(folder);
    const RoadOutcome out = road.run();
    ASSERT_TRUE(out.done) << "the road without a failure: " << out.told;
    clean = FolderBytesOf(folder, road.apart);
    ASSERT_FALSE(FirstDifference(before, clean).empty()) << "the road writes nothing: a sweep of it shows nothing";
  }
  ASSERT_FALSE(points.empty());
  int told = 0, runs = 0;
  // Shard 1 of 3 takes points 1, 4, 7 and so on, counted from 0; shards 0 to shards - 1 together
  // cover each point once.
  for (size_t i = size_t(shard); i < points.size(); i += size_t(shards)) {
    const ReadPoint& p = points[i];
    SCOPED_TRACE("reads of " + p.rel + " fail from byte " + std::to_string(p.offset));
    const std::string folder = road.start();
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.apart);
    // Armed after the first snapshot and lifted before the second, so that the failure is meant
    // for the road alone and not for the comparison.
    platform::FailReadsFrom(folder + "/" + p.rel, p.offset);
    const RoadOutcome out = road.run();
    platform::FailReadsFrom("", -1);
    const FolderBytes after = FolderBytesOf(folder, road.apart);
    ++runs;
    if (std::getenv("SWEEP_DEBUG")) std::printf("%s@%lld: %s %s\n", p.rel.c_str(), (long long)p.offset, out.done ? "done" : "told", out.told.c_str());
    // A place the road never reads, or can do without, ends here too: done is accepted as long as
    // the bytes are those of the clean run.
    if (out.done) {
      const std::string diff = FirstDifference(clean, after);
      EXPECT_TRUE(diff.empty()) << "told done, but " << diff;
      continue;
    }
    ++told;
    const std::string diff = FirstDifference(before, after);
    EXPECT_TRUE(diff.empty()) << "told \"" << out.told << "\", but " << diff;
    EXPECT_NE(out.told.find(Leaf(p.rel)), std::string::npos) << "the file that could not be read is not named: "
                                                               << out.told;
  }
  // a sweep whose failures reach no read of the road shows nothing
  if (runs > 0 && shards == 1) {
    // One shard of several may hold only places the road passes by, so this is asked just when a
    // single shard holds them all.
    EXPECT_GT(told, 0) << "no failed read was told";
  }
}

std::string ReadPlace::Text() const {
  // A lasting failure reads "from byte 512 on", one at turn 7 "from byte 512, read 7 alone".
  return file + " from byte " + std::to_string(offset) +
         (turn < 0 ? std::string(" on") : ", read " + std::to_string(turn) + " alone");
}

std::vector<ReadPlace> ReadPlaces(const std::vector<platform::ReadMade>& reads, const std::string& folder) {
  // the reads name their files as the system does: links resolved
  std::error_code err;
  const std::string real = std::filesystem::canonical(folder, err).string();
  // The closing slash keeps /data/ab out of the folder /data/a. Where the path cannot be resolved,
  // the folder is matched as given.
  const std::string root = (err ? folder : real) + "/";
  auto place = [&](const platform::ReadMade& r, int64_t turn) {
    const bool in = r.path.rfind(root, 0) == 0;
    return ReadPlace{in ? r.path.substr(root.size()) : r.path, r.offset, in, turn};
  };
  std::vector<ReadPlace> out;
  // Reads of A at 0, B at 0 and A at 0 again give five points: A and B failing for good, then
  // turns 0, 1 and 2 alone.
  std::set<std::pair<std::string, int64_t>> seen;
  for (const platform::ReadMade& r : reads)
    if (!r.path.empty() && seen.insert({r.path, r.offset}).second) out.push_back(place(r, -1));
  // The turn is the index in the whole recording: a read without a path gives no point but is
  // still counted.
  for (size_t i = 0; i < reads.size(); ++i)
    if (!reads[i].path.empty()) out.push_back(place(reads[i], int64_t(i)));
  return out;
}

bool FailReadsAt(const ReadPlace& p, const std::string& folder) {
  const std::string path = p.inFolder ? folder + "/" + p.file : p.file;
  if (!platform::FileExists(path)) return false;
  if (p.turn < 0) platform::FailReadsFrom(path, p.offset);
  else platform::FailReadOnce(path, p.offset, p.turn);
  return true;
}

std::vector<ReadPlace> RecordedReadPlaces(const std::string& folder, const std::function<void()>& run) {
  platform::RecordReads(true);
  run();
  const std::vector<platform::ReadMade> reads = platform::ReadsRecorded();
  platform::RecordReads(false);
  return ReadPlaces(reads, folder);
}

void CopyFolder(const std::string& from, const std::string& to) {
  // Files that only `to` has stay there, which is why PutBack empties the folder first. A failed
  // copy throws, as no error_code is passed.
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

namespace {

// The folder's files as `made` holds them, in the folder itself (the folder
// stays what it is).
void PutBack(const std::string& folder, const std::string& made) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
  CopyFolder(made, folder);
}

}  // namespace

void SweepRoadReads(const std::string& folder, const ReadSweepRoad& road) {
  TempDir made;
  // Copied before `start` first runs, so each PutBack returns the caller's files and not what
  // `start` or a run made of them.
  CopyFolder(folder, made.path());
  FolderBytes clean;
  std::vector<ReadPlace> points;
  {
    PutBack(folder, made.path());
    road.start(folder);
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.skip);
    RoadOutcome run;
    // Only the road runs inside the recording, so the reads of `start` and of the snapshots become
    // no points and shift no turn.
    points = RecordedReadPlaces(folder, [&] { run = road.run(); });
    if (!run.done) {
      ADD_FAILURE() << road.name << ": the clean run was not told done: " << run.told;
      return;
    }
    clean = FolderBytesOf(folder, road.skip);
    if (FolderDifferences(before, clean).empty()) {
      ADD_FAILURE() << road.name << ": the clean run wrote nothing";
      return;
    }
  }
  std::printf("  %s: %zu points\n", road.name.c_str(), points.size());
  int armed = 0;
  for (const ReadPlace& at : points) {
    SCOPED_TRACE("reads of " + at.Text() + " fail");
    PutBack(folder, made.path());
    road.start(folder);
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.skip);
    if (!FailReadsAt(at, folder)) continue;  // a file the road makes
    ++armed;
    RoadOutcome run = road.run();
    platform::FailReadsFrom("", -1);
    if (!run.done && run.told.empty()) ADD_FAILURE() << road.name << ": neither told done nor told why not";
    // A stored outcome is held to the clean bytes. If they are there already it counts as done;
    // otherwise the road runs once more on the files as they stand, without a PutBack, since the
    // rerun has to finish what the first run left.
    if (!run.done && road.stored && road.stored(run)) {
      // what came after the writes is left to a run again where it is not done
      if (FolderDifferences(clean, FolderBytesOf(folder, road.skip)).empty()) {
        run.done = true;
      } else {
        const RoadOutcome again = road.run();
        if (!again.done) ADD_FAILURE() << road.name << ": told " << run.told << "; then " << again.told;
        run = again;
      }
    }
    const FolderBytes after = FolderBytesOf(folder, road.skip);
    // `run` may have been replaced by the rerun, whose outcome then picks the side to compare
    // with: the clean bytes when done, the starting bytes when told.
    const std::vector<std::string> diffs = FolderDifferences(run.done ? clean : before, after);
    if (!diffs.empty())
      ADD_FAILURE() << road.name << ": " << (run.done ? std::string("told done") : "told " + run.told) << ", and "
                    << diffs.front() << (diffs.size() > 1 ? " (and more)" : "");
  }
  PutBack(folder, made.path());
  // With no point armed, the loop would pass without having tried a single failure.
  EXPECT_GT(armed, 0) << road.name;
}

}  // namespace velmora_test
