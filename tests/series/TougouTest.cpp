// Downloaded-folder merge and purification.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileHelpers.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "SeriesFixture.h"

using namespace series_test;

namespace {

// Makes one bar line in the order date, open, high, low, close, volume, factor. Open and close are
// both `close`, high and low lie 5 either side, volume is 100 and factor 0, so L(Day(2023, 12, 4),
// 10) gives "2023/12/04,10,15,5,10,100,0". The zero padding keeps the date at exactly ten
// characters, which the overlap test cuts off to read it back.
std::string L(int32_t d, int32_t close) {
  int y, m, dd;
  DecodeDay(d, y, m, dd);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d,%d,%d,%d,%d,100,0", y, m, dd, close, close + 5, close - 5, close);
  return buf;
}

// Lines of every trading day from..to, closes counting up from c.
std::vector<std::string> Days(int32_t from, int32_t to, int32_t c) {
  std::vector<std::string> out;
  // `from` may fall on a holiday, as the first trading day on or after it is used. The close rises
  // by one per line, so 2023-12-04 to 2023-12-13 from 10 gives eight lines with closes 10 to 17.
  // The close a line carries thus shows which file and which day it came from.
  for (int32_t d = TradingDayOnOrAfter(from); d <= to; d = NextTradingDay(d)) out.push_back(L(d, c++));
  return out;
}

// Each test writes its source files with Write, starts a run through Merge or Purize, and then
// checks the folders on disk and the messages shown. A ScriptedDialogs object has to be alive
// before the run starts, since the asker's questions end up there.
class TougouTest : public prices_test::PriceStoreTest {
 protected:
  velmora_test::DialogsAsker asker;  // the runs' questions go to the scripted dialogs
  std::string mainDir, subDir, saveDir;
  void SetUp() override {
    PriceStoreTest::SetUp();
    mainDir = df + "時系列株価101230/";
    subDir = df + "時系列株価231229/";
    saveDir = df + "株価合成銘柄/";
    // Only 1301 is listed, yet tests also place 1332K and 1333K in the folders and expect them to
    // be handled, so the runs do not depend on this list for the files they take.
    WriteList({{1301, 1, "潮見"}});
  }
  void TearDown() override {
    // Clears a planned look failure that a test left behind, so that it cannot hit the base
    // class's cleanup or the next test.
    platform::ResetLookFailures();
    PriceStoreTest::TearDown();
  }
  void Write(const std::string& path, const std::string& heading, const std::vector<std::string>& lines) {
    std::vector<std::string> all{heading};
    all.insert(all.end(), lines.begin(), lines.end());
    velmora_test::Spit(path, "");
    ASSERT_TRUE(platform::WriteTextLines(path, all));
  }
  std::vector<std::string> Read(const std::string& path) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(path, lines)) << path;
    return lines;
  }
  JikeiretuRunResult Merge() { return Outcome(KabukaTougou(asker, {mainDir, subDir, saveDir})); }
  JikeiretuRunResult Purize(const std::string& dir) { return Outcome(KabukaPurize(asker, dir)); }
  // The end of a run that must not fail on a file; Failed when it did.
  static JikeiretuRunResult Outcome(const platform::Result<JikeiretuRunResult>& r) {
    // A run can fail in two ways. One that reports the trouble in a dialog still returns an Ok
    // result holding Failed, which tests may expect; a result that is not Ok is a file error and
    // fails the test here.
    EXPECT_TRUE(r.Ok()) << r.status().Text();
    return r.Ok() ? r.Value() : JikeiretuRunResult::Failed;
  }
};

TEST_F(TougouTest, OverlappingDownloadsGiveEveryDateOnce) {
  // The files share 2008 to 2010. Closes start at 1000 in one and 50000 in the other, so the
  // comparison also proves that the main file's line wins on every shared date.
  const auto m = Days(Day(2000, 1, 4), Day(2010, 12, 30), 1000);
  const auto s = Days(Day(2008, 1, 4), Day(2023, 12, 29), 50000);
  Write(mainDir + "1301K.txt", "潮見 :1301.T, 東証PRM 自）", m);
  Write(subDir + "1301K.txt", "潮見 :1301.T, 東証PRM 自）", s);
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Merge(), JikeiretuRunResult::Done);
  EXPECT_TRUE(dialogs.Saw("終わったよ！！"));
  const auto r = Read(saveDir + "1301K.txt");
  std::vector<std::string> want{"潮見 :1301.T, 東証PRM 自）"};
  want.insert(want.end(), m.begin(), m.end());
  // Only sub lines strictly after the main file's last day are expected; taking that day as well
  // would give it twice.
  for (const auto& line : s)
    if (StrToDay(line.substr(0, 10)) > Day(2010, 12, 30)) want.push_back(line);
  EXPECT_EQ(r, want);
  EXPECT_TRUE(platform::FileExists(mainDir + "株価合成済み主銘柄/1301K.txt"));
  EXPECT_TRUE(platform::FileExists(subDir + "株価合成済み従銘柄/1301K.txt"));
  EXPECT_FALSE(platform::FileExists(mainDir + "1301K.txt"));
}

TEST_F(TougouTest, AnotherListingBehindTheSubFileStopsAtTheFirstCommonDate) {
  const auto m = Days(Day(2000, 1, 4), Day(2010, 12, 30), 1000);
  const auto s = Days(Day(2008, 1, 4), Day(2023, 12, 29), 50000);
  // The headings differ only in their closing year, 2000年 against 2008年, and that alone changes
  // the outcome from the test above: the sub file's days after 2010 are not appended.
  Write(mainDir + "1301K.txt", "潮見 :1301.T, 東証PRM 自）2000年", m);
  Write(subDir + "1301K.txt", "潮見 :1301.T, 東証PRM 自）2008年", s);
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Merge(), JikeiretuRunResult::Done);
  const auto r = Read(saveDir + "1301K.txt");
  ASSERT_EQ(r.size(), m.size() + 1);
  EXPECT_EQ(r.back(), m.back());
}

TEST_F(TougouTest, OneMissingDayBetweenTheFilesGetsAZeroLineAndSingleFilesAreCopied) {
  Write(mainDir + "1301K.txt", "h.x", Days(Day(2023, 12, 4), Day(2023, 12, 13), 10));  // ends on a Wednesday
  Write(subDir + "1301K.txt", "h.x", Days(Day(2023, 12, 15), Day(2023, 12, 20), 20));  // resumes on the Friday
  Write(subDir + "1332K.txt", "only sub", {L(Day(2023, 12, 1), 5)});
  Write(mainDir + "1333K.txt", "only main", {L(Day(2023, 12, 1), 6)});
  // Heading and remarks only: nothing is written and both stay.
  Write(mainDir + "1334K.txt", "h", {"日付,始値", "分割 1株→2株"});
  Write(subDir + "1334K.txt", "h", {"?"});
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Merge(), JikeiretuRunResult::Done);
  const auto r = Read(saveDir + "1301K.txt");
  // Heading, eight days from the main file, one filled day and four from the sub file make 14
  // lines, which puts the filled Thursday at index 9.
  ASSERT_EQ(r.size(), 1u + 8 + 1 + 4);
  // The filled line has seven zeros after the date, one field more than the lines L makes.
  EXPECT_EQ(r[9], "2023/12/14,0,0,0,0,0,0,0");
  EXPECT_EQ(Read(saveDir + "1332K.txt")[0], "only sub");
  EXPECT_EQ(Read(saveDir + "1333K.txt")[0], "only main");
  EXPECT_FALSE(platform::FileExists(saveDir + "1334K.txt"));
  EXPECT_TRUE(platform::FileExists(mainDir + "1334K.txt"));
  EXPECT_TRUE(platform::FileExists(subDir + "1334K.txt"));
}

// A file of either folder that cannot be looked at is not taken for one the
// folder lacks: the merge stops, naming it, before it writes or moves
// anything; looked at again, it merges both.
TEST_F(TougouTest, AFileThatCannotBeLookedAtStopsTheMergeBeforeItWrites) {
  const auto m = Days(Day(2023, 12, 4), Day(2023, 12, 13), 10);
  const auto s = Days(Day(2023, 12, 14), Day(2023, 12, 20), 20);
  // Each round writes both sources again and makes just one of them fail, so neither folder's
  // check can be dropped unnoticed.
  for (const std::string* failing : {&mainDir, &subDir}) {
    SCOPED_TRACE(*failing);
    Write(mainDir + "1301K.txt", "h.x", m);
    Write(subDir + "1301K.txt", "h.x", s);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);
    platform::FailLooksAt(*failing + "1301K.txt", 1, EIO);
    // Called directly because Merge goes through Outcome, which would fail the test on the very
    // error wanted here.
    const platform::Result<JikeiretuRunResult> r = KabukaTougou(asker, {mainDir, subDir, saveDir});
    platform::ResetLookFailures();
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.status().Text().find("1301K.txt"), std::string::npos) << r.status().Text();
    EXPECT_FALSE(platform::FileExists(saveDir + "1301K.txt"));
    EXPECT_TRUE(platform::FileExists(mainDir + "1301K.txt"));
    EXPECT_TRUE(platform::FileExists(subDir + "1301K.txt"));
  }
  // Uses the sources the last round left in place. 12/13 and 12/14 are neighbouring trading days,
  // so no zero line is added: 1 + 8 + 5 lines.
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Merge(), JikeiretuRunResult::Done);
  EXPECT_EQ(Read(saveDir + "1301K.txt").size(), 1u + m.size() + s.size());
}

TEST_F(TougouTest, MergeReadsTabLinesAndSkipsRepeats) {
  // The output has commas whatever the source used, the repeated 12/04 appears once, and the tab
  // ending the 12/05 line adds no empty field.
  Write(mainDir + "1301K.txt", "h", {"2023/12/04\t10\t11\t9\t10\t100\t0", "2023/12/04\t10\t11\t9\t10\t100\t0",
                                     "2023/12/05\t11\t12\t10\t11\t100\t0\t"});
  Write(subDir + "1301K.txt", "h", {"2023/12/06,12,13,11,12,100,0"});
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Merge(), JikeiretuRunResult::Done);
  EXPECT_EQ(Read(saveDir + "1301K.txt"),
            (std::vector<std::string>{"h", "2023/12/04,10,11,9,10,100,0", "2023/12/05,11,12,10,11,100,0",
                                      "2023/12/06,12,13,11,12,100,0"}));
}

TEST_F(TougouTest, PurificationKeepsEveryDateAndEveryBarBeforeAGap) {
  // Out of order, one date twice (the later line wins), a gap of a week,
  // a remark line that makes the file invalid, a blank line.
  Write(mainDir + "1301K.txt", "潮見",
        {L(Day(2023, 12, 12), 30), L(Day(2023, 12, 4), 10), L(Day(2023, 12, 5), 11), L(Day(2023, 12, 4), 12),
         "", L(Day(2023, 12, 13), 31), "2023/12/13 分割 1株→2株"});
  // 1500000000 is 5859375 times 256 and so fits a float exactly; it must come back in plain
  // digits, and the negative factor unchanged.
  Write(mainDir + "1332K.txt", "白浜水産", {L(Day(2023, 12, 4), 7), "2023/12/05\t8\t9\t7\t8\t1500000000\t-100"});
  Write(mainDir + "1333K.txt", "heading only", {});
  velmora_test::ScriptedDialogs dialogs;
  ASSERT_EQ(Purize(mainDir), JikeiretuRunResult::Done);
  const std::string pure = mainDir + "株価純正銘柄/";
  // 12/04 has close 12 from its later line, and the days between 12/05 and 12/12 get no zero
  // lines, unlike a single missing day in the merge.
  EXPECT_EQ(Read(pure + "1301K.txt"), (std::vector<std::string>{"潮見", L(Day(2023, 12, 4), 12), L(Day(2023, 12, 5), 11),
                                                                L(Day(2023, 12, 12), 30), L(Day(2023, 12, 13), 31)}));
  EXPECT_EQ(Read(pure + "1332K.txt"),
            (std::vector<std::string>{"白浜水産", L(Day(2023, 12, 4), 7), "2023/12/05,8,9,7,8,1500000000,-100"}));
  // Invalid files are set aside; every source keeps a copy before it leaves.
  EXPECT_TRUE(platform::FileExists(mainDir + "株価不正銘柄/1301K.txt"));
  // 1333K is set aside for having no bars. 1301K is set aside too, although its readable bars were
  // also written as a purified file.
  EXPECT_TRUE(platform::FileExists(mainDir + "株価不正銘柄/1333K.txt"));
  EXPECT_FALSE(platform::FileExists(mainDir + "株価不正銘柄/1332K.txt"));
  for (const char* f : {"1301K.txt", "1332K.txt", "1333K.txt"}) {
    EXPECT_TRUE(platform::FileExists(mainDir + "株価純正済正銘柄/" + f)) << f;
    EXPECT_FALSE(platform::FileExists(mainDir + f)) << f;
  }
}

// Success is said only when every file was written: failed writes and
// copies are counted, their sources stay, and nothing cut short is left.
TEST_F(TougouTest, PurificationCountsWhatItCouldNotWrite) {
  const std::string pure = mainDir + "株価純正銘柄/", done = mainDir + "株価純正済正銘柄/";
  auto files = [&] {
    Write(mainDir + "1301K.txt", "潮見", {L(Day(2023, 12, 4), 10), L(Day(2023, 12, 5), 11)});
    Write(mainDir + "1332K.txt", "白浜水産", {L(Day(2023, 12, 4), 7)});
    Write(mainDir + "1333K.txt", "heading only", {});
  };
  {
    SCOPED_TRACE("no target can be written");
    files();
    // A folder standing under the target's name makes the real write fail. 1333K has no bars and
    // gets no purified file, so it is blocked at its copy in `done` instead.
    for (const char* f : {"1301K.txt", "1332K.txt"}) ASSERT_TRUE(platform::ForceDirectories(pure + f));
    ASSERT_TRUE(platform::ForceDirectories(done + "1333K.txt"));
    velmora_test::ScriptedDialogs dialogs;
    EXPECT_EQ(Purize(mainDir), JikeiretuRunResult::Failed);
    EXPECT_FALSE(dialogs.Saw("終わったよ"));
    EXPECT_TRUE(dialogs.Saw("3ファイル中3ファイルを書き込めませんでした。"));
    for (const char* f : {"1301K.txt", "1332K.txt", "1333K.txt"})
      EXPECT_TRUE(platform::FileExists(mainDir + f)) << f;
    // Removes the blocking folders, or the next part would fail for this reason and not for the
    // full disk.
    for (const char* f : {"1301K.txt", "1332K.txt", "1333K.txt"})
      std::filesystem::remove_all(pure + f), std::filesystem::remove_all(done + f);
  }
  {
    SCOPED_TRACE("the disk fills in the middle of a file");
    files();
    velmora_test::ScriptedDialogs dialogs;
    platform::FailNextAtomicWriteAfter(12);  // the first purified file is cut after 12 bytes
    EXPECT_EQ(Purize(mainDir), JikeiretuRunResult::Failed);
    // Disarms the planned failure so that later writes go through.
    platform::FailNextAtomicWriteAfter(-1);
    EXPECT_TRUE(dialogs.Saw("3ファイル中1ファイルを書き込めませんでした。"));
    EXPECT_FALSE(dialogs.Saw("終わったよ"));
    EXPECT_TRUE(platform::FileExists(mainDir + "1301K.txt"));
    EXPECT_FALSE(platform::FileExists(pure + "1301K.txt"));
    EXPECT_FALSE(platform::FileExists(done + "1301K.txt"));
    // Comparing the whole folder listing also catches leftovers under names the test does not
    // know.
    EXPECT_EQ(velmora_test::FilesUnder(pure), std::vector<std::string>{"1332K.txt"});  // no cut file, no temporary
    EXPECT_FALSE(platform::FileExists(mainDir + "1332K.txt"));
    EXPECT_FALSE(platform::FileExists(mainDir + "1333K.txt"));
  }
  {
    // files() is not called here: only 1301K, kept after its failed write, is still in the folder,
    // and a second run must finish it.
    SCOPED_TRACE("run again with room");
    velmora_test::ScriptedDialogs dialogs;
    EXPECT_EQ(Purize(mainDir), JikeiretuRunResult::Done);
    EXPECT_TRUE(dialogs.Saw("終わったよ！！"));
    EXPECT_EQ(Read(pure + "1301K.txt"), (std::vector<std::string>{"潮見", L(Day(2023, 12, 4), 10), L(Day(2023, 12, 5), 11)}));
    EXPECT_FALSE(platform::FileExists(mainDir + "1301K.txt"));
  }
}

// A volume beyond what the record holds stops the purification with the
// line, rather than writing a volume no import reads back.
TEST_F(TougouTest, PurificationRefusesAVolumeTheRecordCannotHold) {
  // 1e300 is far above the largest float, about 3.4e38, and Volume is a float.
  Write(mainDir + "1301K.txt", "潮見", {L(Day(2023, 12, 4), 10), "2023/12/05,11,12,10,11,1e300,0"});
  velmora_test::ScriptedDialogs dialogs;
  EXPECT_EQ(Purize(mainDir), JikeiretuRunResult::Failed);
  EXPECT_TRUE(dialogs.Saw("1301K.txt 3行目：出来高「1e300」は記録できる範囲を超えています。\n2023/12/05,11,12,10,11,1e300,0"));
  EXPECT_TRUE(platform::FileExists(mainDir + "1301K.txt"));
  // Only the heading is there; even the valid 12/04 bar read before the refused line is not
  // written.
  EXPECT_EQ(Read(mainDir + "株価純正銘柄/1301K.txt"), std::vector<std::string>{"潮見"});
}

// A date that names no day (2023/12/32) is no line without a date: the merge
// and the purification stop naming the file and the line, and the files
// stay where they were.
TEST_F(TougouTest, ADateThatNamesNoDayStopsTheMergeAndThePurification) {
  Write(mainDir + "1301K.txt", "h", {L(Day(2023, 12, 4), 10), "2023/12/32,11,12,10,11,100,0"});
  Write(subDir + "1301K.txt", "h", {L(Day(2023, 12, 6), 12)});
  {
    velmora_test::ScriptedDialogs dialogs;
    EXPECT_EQ(Merge(), JikeiretuRunResult::Failed);
    EXPECT_TRUE(dialogs.Saw("1301K.txt 3行目：日付「2023/12/32」は正しくありません。\n2023/12/32,11,12,10,11,100,0"));
  }
  EXPECT_TRUE(platform::FileExists(mainDir + "1301K.txt"));
  EXPECT_TRUE(platform::FileExists(subDir + "1301K.txt"));
  EXPECT_FALSE(platform::FileExists(saveDir + "1301K.txt"));
  {
    // The merge moved nothing, so the purification meets the same main file and must refuse the
    // same line.
    velmora_test::ScriptedDialogs dialogs;
    EXPECT_EQ(Purize(mainDir), JikeiretuRunResult::Failed);
    EXPECT_TRUE(dialogs.Saw("1301K.txt 3行目：日付「2023/12/32」は正しくありません。"));
  }
  EXPECT_TRUE(platform::FileExists(mainDir + "1301K.txt"));
}

TEST_F(TougouTest, PurificationWithoutAFolderAsksForOne) {
  velmora_test::ScriptedDialogs dialogs;
  // The data folder itself counts as no choice of folder: the run asks for one and ends as
  // Cancelled, not Failed, before it creates any output folder.
  EXPECT_EQ(Purize(DataFolder), JikeiretuRunResult::Cancelled);
  EXPECT_TRUE(dialogs.Saw("対象フォルダーを指定して下さい。"));
  EXPECT_FALSE(platform::DirectoryExists(DataFolder + "株価純正銘柄"));
}

}  // namespace
