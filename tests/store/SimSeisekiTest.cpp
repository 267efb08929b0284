// The results files as the chart reads them: where a stock's file lies by the
// book's base, the first line and the trade lines of files written here from
// the file format (Shift-JIS, CR LF).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

class SimSeisekiTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 7203;
  }
  velmora_test::TempDir dir_;
};

TEST_F(SimSeisekiTest, FileOfTheEntryLiesInTheFolderOfTheBase) {
  const struct {
    uint8_t kind;
    const char* path;
  } cases[] = {{1, "ＳＩＭ成績Ｇ/7203G.CSV"}, {2, "ＳＩＭ成績Ｗ/7203W.CSV"}, {4, "ＳＩＭ成績Ｂ/7203B.CSV"},
               {8, "ＳＩＭ成績Ｄ/7203D.CSV"}, {16, "ＳＩＭ成績/7203.CSV"},    {0, "ＳＩＭ成績/7203.CSV"},
               {4 | 8, "ＳＩＭ成績Ｂ/7203B.CSV"}};
  for (const auto& c : cases) {
    SayaTeisu.RecordKind = c.kind;
    std::string path;
    SimSeisekiFileGet(1, path);
    EXPECT_EQ(path, DataFolder + c.path) << int(c.kind);
    EXPECT_EQ(WorkFolder + platform::PathLeaf(path), path);
  }
}

TEST_F(SimSeisekiTest, TradeLinesCarryTheirDirectionAndDropAnExitWithoutPrice) {
  const std::string path = dir_ / "7203B.CSV";
  const std::vector<std::string> lines = {
      "ＳＩＭ固定,7203,テスト自動車",
      "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,",
      "1, 23/4/3 ,1234.5,100株,123450,↑現買,23/4/20,(1300),,,,,,,,,,",
      "2,23/5/1,日付不揃,100株,0,信売,23/5/9,1250,,,,,,,,,,",
      "3,23/6/1,1200,100株,120000,↓信売,23/6/5,,,,,,,,,,,",
      "summary,no trade here"};
  ASSERT_TRUE(platform::WriteTextLines(path, lines));
  std::vector<std::string> read;
  ASSERT_EQ(SimSeisekiLines(path, read), SimFileRead::Ok);
  ASSERT_EQ(read.size(), lines.size());
  EXPECT_EQ(read[0], lines[0]);
  EXPECT_TRUE(SimHeaderMark(SimCsvFields(read[0])[0]));

  const std::vector<SimTradeLine> t = SimSeisekiTrades(read, -1);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].EntryDate, EncodeDay(2023, 4, 3));
  EXPECT_EQ(t[0].EntryPrice, 123450);
  EXPECT_EQ(t[0].Direction, 1);
  EXPECT_EQ(t[0].ExitDate, EncodeDay(2023, 4, 20));
  EXPECT_EQ(t[0].ExitPrice, 130000);
  // "日付不揃" is an empty price; no arrow keeps the direction of the line before
  EXPECT_EQ(t[1].EntryPrice, 0);
  EXPECT_EQ(t[1].Direction, 1);
  EXPECT_EQ(t[1].ExitPrice, 125000);
  // an empty exit price drops the exit date with it
  EXPECT_EQ(t[2].Direction, -1);
  EXPECT_EQ(t[2].ExitDate, 0);
  EXPECT_EQ(t[2].ExitPrice, 0);

  // the first trade line takes the direction given
  EXPECT_EQ(SimSeisekiTrades({"h", "1,23/4/3,100,1株,,信売,,"}, -1)[0].Direction, -1);
}

TEST_F(SimSeisekiTest, MissingAndUnreadableFilesAreTold) {
  std::vector<std::string> lines;
  EXPECT_EQ(SimSeisekiLines(dir_ / "none.CSV", lines), SimFileRead::Missing);
  // a folder where the file should be cannot be read as one
  ASSERT_TRUE(platform::ForceDirectories(dir_ / "dir.CSV"));
  EXPECT_EQ(SimSeisekiLines(dir_ / "dir.CSV", lines), SimFileRead::Missing);
}

TEST_F(SimSeisekiTest, CapitalOfTheBookFieldDefaultsTo300000) {
  const struct {
    const char* text;
    int32_t capital;
  } cases[] = {{"", 300000}, {"1,250,000", 1250000}, {" 800000 ", 800000}, {"abc", 300000}};
  for (const auto& c : cases) {
    SimSeisekiState.SimBookCapitalText = c.text;
    EXPECT_EQ(SimBookCapital(), c.capital) << c.text;
  }
}

}  // namespace
