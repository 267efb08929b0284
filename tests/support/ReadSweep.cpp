#include "ReadSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FileHelpers.h"
#include "platform/FileLook.h"

namespace velmora_test {

std::vector<ReadPoint> RecordPoints(const std::string& rel, int64_t recordSize, const std::vector<int64_t>& records) {
  std::vector<ReadPoint> out;
  for (int64_t r : records) out.push_back({rel, r * recordSize});
  return out;
}

std::vector<ReadPoint> EveryRecord(const std::string& folder, const std::string& rel, int64_t recordSize) {
  std::vector<ReadPoint> out;
  const int64_t size = platform::FileSize(folder + "/" + rel);
  EXPECT_GT(size, 0) << rel << " is not there to be read";
  for (int64_t at = 0; at < size; at += recordSize) out.push_back({rel, at});
  return out;
}

std::vector<ReadPoint> PriceFilePoints(const std::string& rel, const std::vector<int32_t>& slots, int32_t ringPos,
                                       int32_t capacity) {
  constexpr int64_t kRecord = 24;
  std::vector<int64_t> records = {1};
  const int32_t newest = ((ringPos - 1) % capacity + capacity) % capacity + 1;
  for (int32_t slot : slots) {
    const int64_t base = int64_t(slot - 1) * (capacity + 1) + 2;
    for (int64_t r : {base, base + 1, base + newest, base + capacity}) records.push_back(r);
  }
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  return RecordPoints(rel, kRecord, records);
}

FolderBytes FolderBytesOf(const std::string& folder, const std::vector<std::string>& apart) {
  FolderBytes out;
  for (const std::string& rel : FilesUnder(folder))
    if (std::find(apart.begin(), apart.end(), rel) == apart.end()) out[rel] = DiskBytes(folder + "/" + rel);
  return out;
}

namespace {

// The first difference of two folders' files ("" when none).
std::string FirstDifference(const FolderBytes& want, const FolderBytes& got) {
  for (const auto& [rel, bytes] : want) {
    const auto at = got.find(rel);
    if (at == got.end()) return rel + " is missing";
    if (at->second == bytes) continue;
    size_t k = 0;
    while (k < bytes.size() && k < at->second.size() && bytes[k] == at->second[k]) ++k;
    return rel + " differs at byte " + std::to_string(k) + " of " + std::to_string(bytes.size()) + "/" +
           std::to_string(at->second.size());
  }
  for (const auto& [rel, bytes] : got)
    if (!want.count(rel)) return rel + " is there too";
  return {};
}

std::string Leaf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

}  // namespace

void SweepReads(const SweepRoad& road, int part, int parts) {
  // The road without a failure: what a run told done must leave.
  FolderBytes clean;
  std::vector<ReadPoint> points;
  {
    const std::string folder = road.start();
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.apart);
    points = road.points(folder);
    const RoadOutcome out = road.run();
    ASSERT_TRUE(out.done) << "the road without a failure: " << out.told;
    clean = FolderBytesOf(folder, road.apart);
    ASSERT_FALSE(FirstDifference(before, clean).empty()) << "the road writes nothing: a sweep of it shows nothing";
  }
  ASSERT_FALSE(points.empty());
  int told = 0, runs = 0;
  for (size_t i = size_t(part); i < points.size(); i += size_t(parts)) {
    const ReadPoint& p = points[i];
    SCOPED_TRACE("reads of " + p.rel + " fail from byte " + std::to_string(p.offset));
    const std::string folder = road.start();
    if (testing::Test::HasFatalFailure()) return;
    const FolderBytes before = FolderBytesOf(folder, road.apart);
    platform::FailReadsFrom(folder + "/" + p.rel, p.offset);
    const RoadOutcome out = road.run();
    platform::FailReadsFrom("", -1);
    const FolderBytes after = FolderBytesOf(folder, road.apart);
    ++runs;
    if (std::getenv("SWEEP_DEBUG")) std::printf("%s@%lld: %s %s\n", p.rel.c_str(), (long long)p.offset, out.done ? "done" : "told", out.told.c_str());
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
  if (runs > 0 && parts == 1) {
    EXPECT_GT(told, 0) << "no failed read was told";
  }
}

}  // namespace velmora_test
