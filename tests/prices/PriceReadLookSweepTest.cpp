// The price read with each look at a file failing in turn: a look that cannot
// tell (a stat or fstat that fails with EIO) is never taken for "no such
// file" or "an empty file". Whatever look fails, the read either says so and
// a read again leaves the store exactly as one clean read does, or it says
// done and the store is already exactly that: every ring, every period bar,
// the list and the day files where a read keeps them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "ReadSweep.h"

using namespace prices_test;

namespace {

std::string SweepDayLine(int32_t date, int32_t code, int32_t base) {
  // Prices that differ from day to day and from stock to stock, so that a
  // bar missing or stored twice shows in the rings.
  const int32_t k = date % 17;
  const int32_t o = base + k * 3, h = o + 9 + k % 5, l = o - 7 - k % 3, c = l + (k * 7 + code) % (h - l + 1);
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",,銘柄" + std::to_string(code) + ",東証PRM," +
         std::to_string(o) + "," + std::to_string(h) + "," + std::to_string(l) + "," + std::to_string(c) + "," +
         std::to_string(1000 + k * 11 + code % 13);
}

std::vector<std::string> SweepDayLines(int32_t d) {
  return {SweepDayLine(d, 1001, 30000), SweepDayLine(d, 1301, 4000), SweepDayLine(d, 7203, 2500),
          SweepDayLine(d, 9997, 600)};
}

// What a read leaves in a data folder: every file below it with its bytes,
// but the logs of what a read could not do (a failed read writes them, a
// clean one does not).
bool SweepLogsLeftOut(const std::string& rel) { return rel.rfind("株価ＩＲＥＧ/", 0) == 0; }
velmora_test::FolderBytes SweepFolderBytes(const std::string& folder) {
  return velmora_test::FolderBytesOf(folder, SweepLogsLeftOut);
}

// The program started on a data folder, its clock at `day` after the close:
// nothing of an earlier read in memory.
void SweepStartOn(const std::string& folder, int32_t day) {
  platform::ResetLookFailures();
  KabukaFileSetClose();
  app::ResetAllState();
  SetDataFolder(folder);
  TeisuRec.KabukaSource = 1;
  TeisuRec.KabukaGetFlags = 8;
  // A day whose file is not there is collected: the collection here finds
  // nothing (no site is asked).
  KabukaCollectors.Latest = [](platform::Asker&, uint8_t&) { return platform::Status(); };
  KabukaCollectors.Past = [](int32_t, uint8_t&) { return platform::Status(); };
  platform::SetFixedClock(day, 18, 0);
}

// The window opened and F2. Done: the read says nothing failed (a day not
// read, a file not kept, a failure); `told` is what it said instead.
velmora_test::RoadOutcome SweepReadOnce() {
  velmora_test::RoadOutcome out;
  TeisuRec.KabukaGetFlags = 8;
  if (platform::Status prepared = KabukaShutokuPrepare(); !prepared) {
    out.told = prepared.Text();
    return out;
  }
  if (platform::Status read = HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0); !read) {
    out.told = read.Text();
    return out;
  }
  if (!KabukaReadReport.Days.empty()) {
    out.told = "a day not read: " + KabukaReadReport.Days.front().Reason;
    return out;
  }
  if (!KabukaReadReport.NotKept.empty()) {
    out.told = "a file not kept: " + KabukaReadReport.NotKept.front();
    return out;
  }
  out.done = true;
  return out;
}

// A data folder where one day is stored but its file was left in the prices
// folder (the keeping after its commit was cut short), with the files of
// four new days across a week's end: the read keeps the stored day's file
// and reads the four days.
class PriceReadLookSweep : public PriceStoreTest {
 protected:
  const int32_t stored = Day(2023, 12, 13);
  const std::vector<int32_t> newDays = {Day(2023, 12, 14), Day(2023, 12, 15), Day(2023, 12, 18), Day(2023, 12, 19)};
  velmora_test::TempDir made;  // the folder's files as SetUp made them

  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {7203, 1, "ミナト"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    platform::SetFixedClock(stored, 18, 0);
    WriteDayFile(stored, SweepDayLines(stored));
    // The day file's keeping folder cannot be made: the day is stored and
    // its file stays in the prices folder.
    ASSERT_TRUE(platform::ForceDirectories(df + "株価解凍"));
    ASSERT_TRUE(platform::WriteWholeFile(df + "株価解凍/Ｙ23", "in the way"));
    ASSERT_TRUE(KabukaShutokuPrepare().Ok());
    ASSERT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
    ASSERT_EQ(Header(1).LastDate, stored);
    ASSERT_TRUE(platform::DeleteFile(df + "株価解凍/Ｙ23"));
    ASSERT_FALSE(velmora_test::DiskBytes(DayFile(stored)) == "<missing>");
    for (int32_t d : newDays) WriteDayFile(d, SweepDayLines(d));
    KabukaFileSetClose();
    std::filesystem::copy(dir.path(), made.path(), std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    platform::ResetLookFailures();
    PriceStoreTest::TearDown();
  }

  // The data folder as SetUp made it, as the program starts on it: nothing
  // of an earlier read in memory. (The folder itself stays the one the
  // record of the files read names, its files put back.)
  void StartOn() {
    platform::ResetLookFailures();
    KabukaFileSetClose();
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(e.path());
    velmora_test::CopyFolder(made.path(), dir.path());
    SweepStartOn(dir.path(), newDays.back());
    df = DataFolder;
  }
  static velmora_test::RoadOutcome ReadOnce() { return SweepReadOnce(); }
};

// The sweep runs in four shards of its own (every fourth look), each a test
// of its own, so that the program's ctest shards (CMakeLists.txt) share it.
constexpr int kSweepShards = 4;
class PriceReadLookSweepShard : public PriceReadLookSweep, public ::testing::WithParamInterface<int> {};

TEST_P(PriceReadLookSweepShard, EveryLookThatFailsIsToldOrChangesNothing) {
  // The clean read: what every row must end with, and the looks it makes.
  velmora_test::FolderBytes clean;
  int64_t looks = 0;
  {
    StartOn();
    const int64_t before = platform::LooksMade();
    const velmora_test::RoadOutcome read = ReadOnce();
    looks = platform::LooksMade() - before;
    ASSERT_TRUE(read.done) << read.told;
    ASSERT_EQ(KabukaReadDone, 1);
    ASSERT_EQ(Header(1).LastDate, newDays.back());
    // Every stock's four new days in the daily ring (after the stored day at
    // 501), and the two weeks they fall in.
    const std::pair<int32_t, int32_t> stocks[] = {{1001, 1}, {1301, 2}, {7203, 1}, {9997, 1}};
    for (const auto& [code, slot] : stocks) {
      for (size_t k = 0; k < newDays.size(); ++k)
        ASSERT_EQ(Bar(1, code, slot, 502 + int32_t(k)).Date, newDays[k]) << code;
      ASSERT_EQ(Bar(2, code, slot, 300).Date, Day(2023, 12, 15)) << code;
      ASSERT_EQ(Bar(2, code, slot, 301).Date, Day(2023, 12, 22)) << code;
    }
    clean = SweepFolderBytes(dir.path());
    ASSERT_EQ(clean.count("株価/Y231213.csv"), 0u);
    ASSERT_EQ(clean.count("株価解凍/Ｙ23/Y231213.csv"), 1u);
  }
  ASSERT_GT(looks, 0);
  for (int64_t i = GetParam(); i < looks; i += kSweepShards) {
    SCOPED_TRACE("look " + std::to_string(i) + " of " + std::to_string(looks) + " fails");
    StartOn();
    platform::FailLookAfter(i, EIO);
    const int64_t failuresBefore = platform::LookFailuresMade();
    const velmora_test::RoadOutcome first = ReadOnce();
    const bool failed = platform::LookFailuresMade() != failuresBefore;
    platform::ResetLookFailures();
    if (!first.done) {
      const velmora_test::RoadOutcome again = ReadOnce();
      EXPECT_TRUE(again.done) << "told first: " << first.told << "; then: " << again.told;
    }
    const std::vector<std::string> diffs = velmora_test::FolderDifferences(clean, SweepFolderBytes(dir.path()));
    EXPECT_TRUE(diffs.empty()) << diffs.front() << (diffs.size() > 1 ? " (and more)" : "") << ": "
                               << (first.done ? "said done" : "told: " + first.told)
                               << (failed ? "" : " (the look did not fail)");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFourthLook, PriceReadLookSweepShard, ::testing::Range(0, kSweepShards));

}  // namespace

namespace {

// The read of one new day (a Monday after the stored Friday: a new week)
// with each read it makes failing in turn, as a bad place on the disk makes
// it fail: at each file and byte the read reads, every read of that file
// from there on fails. The read is told done only where the folder holds
// exactly what a clean read leaves; otherwise the failure is told and every
// file stays byte for byte as it was (the day's file stays to be read again).
// 7203 was not traded on the stored Friday: its last close is searched back
// in its ring; the dividends come from the stock data file.
class PriceReadReadSweep : public PriceStoreTest {
 protected:
  const int32_t stored = Day(2023, 12, 15), next = Day(2023, 12, 18);

  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {7203, 1, "ミナト"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 13), 500, 300, 200, 50);
    {
      platform::Transaction tx;
      platform::RecordFile f(sizeof(MeigaraDataRecordType));
      ASSERT_TRUE(f.OpenOrCreate(MeigaraDataPath()));
      for (int32_t code : {1001, 1301, 7203, 9997}) {
        MeigaraDataRecordType d{};
        d.Code = static_cast<uint16_t>(code);
        d.Haitou = float(code % 97);
        ASSERT_TRUE(f.Write(code - 1000, &d));
      }
      ASSERT_TRUE(tx.Commit());
    }
    for (const int32_t d : {Day(2023, 12, 14), stored}) {
      platform::SetFixedClock(d, 18, 0);
      std::vector<std::string> lines = SweepDayLines(d);
      if (d == stored) lines.erase(lines.begin() + 2);  // no 7203
      WriteDayFile(d, lines);
      ASSERT_TRUE(KabukaShutokuPrepare().Ok());
      ASSERT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
      ASSERT_EQ(Header(1).LastDate, d);
    }
    WriteDayFile(next, SweepDayLines(next));
    KabukaFileSetClose();
  }
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::RecordReads(false);
    PriceStoreTest::TearDown();
  }
};

TEST_F(PriceReadReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  velmora_test::SweepRoadReads(dir.path(), {"the read of a day",
                                            [&](const std::string& folder) {
                                              SweepStartOn(folder, next);
                                              df = DataFolder;
                                            },
                                            SweepReadOnce, SweepLogsLeftOut,
                                            // the day stored, its file left where it was read
                                            [](const velmora_test::RoadOutcome& o) {
                                              return o.told.rfind("a file not kept", 0) == 0;
                                            }});
}

}  // namespace
