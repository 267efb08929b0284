// Day-file lines, the day-file check and the archive test.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "prices/KabukaDayFile.h"

using namespace prices_test;

namespace {

class DayFileTest : public PriceStoreTest {
 protected:
  struct Parsed {
    int32_t status = -1, code = 0;
    std::string name, dateText, market, reason;
    KabukaBarRecordType bar{};
  };
  Parsed Parse(const std::string& text, int32_t readDate = Day(2023, 12, 15)) {
    Parsed p;
    std::string line = text;
    BarArrayClear(0, 0);
    EXPECT_TRUE(KabukaDayLineParse(readDate, line, p.name, p.code, p.status, p.dateText, p.market, &p.reason));
    EXPECT_TRUE(line.empty());
    p.bar = BarArray[0];
    return p;
  }
};

TEST_F(DayFileTest, AcceptedLines) {
  struct Case {
    const char* line;
    int32_t readDate;
    int32_t open, high, low, close;
    float volume;
    int16_t split;
  };
  const int32_t d = Day(2023, 12, 15);
  const Case cases[] = {
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400", d, 4105, 4140, 4080, 4125, 23400, 0},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400,", d, 4105, 4140, 4080, 4125, 23400, 0},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400,2000", d, 4105, 4140, 4080, 4125, 23400, 2000},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400,1", d, 4105, 4140, 4080, 4125, 23400, 0},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400,-500", d, 4105, 4140, 4080, 4125, 23400, 500},
      {"20040924,1003,,米ドル,外国為替,100,100,100,100,12", Day(2004, 9, 24), 100, 100, 100, 100, 12000, 0},
      {"20040924,1002,,指数,国内指数,100,100,100,100,12", Day(2004, 9, 24), 100, 100, 100, 100, 12, 0},
      {"20040927,1003,,米ドル,外国為替,100,100,100,100,12", Day(2004, 9, 27), 100, 100, 100, 100, 12, 0},
      {"20231215,9432,,ＢＭＴ,東証PRM,172.3,173.9,121.5,123.9,0", d, 172, 173, 121, 123, 0, 0},
      {"20231215,9432,,ＢＭＴ,東証PRM,-,---,,173,5", d, 0, 0, 0, 173, 5, 0},
      {"20231215,9432,,ＢＭＴ,東証PRM", d, 0, 0, 0, 0, 0, 0},
      // beyond what a record holds: taken in, the import stores the cap marker
      {"20231215,1301,,潮見,東証PRM,100,400000,100,200,5", d, 100, 400000, 100, 200, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = Parse(c.line, c.readDate);
    EXPECT_EQ(p.status, DayLineAccepted);
    EXPECT_EQ(p.bar.Open, c.open);
    EXPECT_EQ(p.bar.High, c.high);
    EXPECT_EQ(p.bar.Low, c.low);
    EXPECT_EQ(p.bar.Close, c.close);
    EXPECT_EQ(p.bar.Volume, c.volume);
    EXPECT_EQ(p.bar.SplitFactor, c.split);
  }
  const Parsed p = Parse("2023/12/14,7203,,ミナト,東証PRM,1,2,1,2,3");
  EXPECT_EQ(p.bar.Date, Day(2023, 12, 14));  // the line's own date
  EXPECT_EQ(p.name, "ミナト");
  EXPECT_EQ(p.market, "東証PRM");
}

TEST_F(DayFileTest, SplitLogLine) {
  Parse("20231215,8035,,青嶺エレ,東証PRM,25900,26640,25750,26460,3201100,2000");
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(df + "株式分割/株式分割231215.txt", lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "8035,青嶺エレ,2023/12/15,2.000");
}

TEST_F(DayFileTest, SkippedLines) {
  for (const char* line : {",1301,,潮見,東証PRM,1,1,1,1,1", "\t,1301,,潮見,東証PRM,1,1,1,1,1",
                           "20231215,ABCD,,潮見,東証PRM,1,1,1,1,1", "20231215,1301,n,潮見,東証PRM,1,1,1,1,1",
                           "20231215,1301,f,潮見,東証PRM,1,1,1,1,1", "20231215,1301"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Parse(line).status, DayLineSkipped);
  }
  const Parsed p = Parse("20231215,1301,,潮見,上場停止,1,1,1,1,1");
  EXPECT_EQ(p.status, DayLineSkipped);
  EXPECT_EQ(p.code, 1301);
  EXPECT_EQ(p.name, "潮見");
  EXPECT_EQ(p.market, "上場停止");
}

// Lines that cannot be stored as they are: refused with a reason, never a crash.
TEST_F(DayFileTest, RefusedLines) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"20231215,1301,,潮見,東証PRM,41x5,4140,4080,4125,23400", "数値不正"},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,2.3.4", "数値不正"},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4125,23400,2k", "数値不正"},
      {"20231215,999,,謎,東証PRM,4105,4140,4080,4125,23400", "コード範囲外"},
      {"20231215,9999,,謎,東証PRM,4105,4140,4080,4125,23400", "コード範囲外"},
      {"20231215,1301,,潮見,東証PRM,4105,4140,-4080,4125,23400", "負の株価"},
      {"20231215,1301,,潮見,東証PRM,1,1,1,99999999999,5", "上限超過"},
      {"20231215,1301,,潮見,東証PRM,1,1,1,1,5,40000", "分割比率超過"},
      {"20231215,1301,,潮見,東証PRM,4105,4140,4080,4070,23400", "安値不整合"},
      {"20231215,1301,,潮見,東証PRM,---,4140,4080,4125,23400", "安値不整合"},
      {"2023-13-45,1301,,潮見,東証PRM,1,1,1,1,5", "期日不正"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = Parse(c.line);
    EXPECT_EQ(p.status, DayLineRefused);
    EXPECT_EQ(p.reason, c.reason);
  }
}

TEST_F(DayFileTest, DayFileCheckTable) {
  auto line = [](int code) { return "20231215," + std::to_string(code) + ",,x,東証PRM,1,1,1,1,1"; };
  const struct {
    std::vector<std::string> lines;
    bool accepted;
  } cases[] = {
      {{line(1001), line(1301), line(9997)}, true},
      {{line(1001), line(1301)}, false},                    // cut before the last code
      {{line(1301), line(1001), line(9997)}, false},        // first stock line is not 1001
      {{line(1000), line(10), line(1001), line(9997)}, true},  // out-of-range codes before the first
      {{line(1001), line(9997), line(10000)}, false},       // the last code read counts
      {{line(1001), "20231215,ABCD,,x", line(9997)}, true},
  };
  for (const auto& c : cases) {
    const std::string path = DayFile(Day(2023, 12, 15));
    ASSERT_TRUE(platform::WriteTextLines(path, c.lines));
    RunFlag = 1;
    EXPECT_EQ(DayFileCheck(1001, path).Value(), c.accepted);
    EXPECT_EQ(platform::FileExists(path), c.accepted);  // a rejected file is deleted
  }
  // A stop during the check keeps the file.
  const std::string path = DayFile(Day(2023, 12, 15));
  ASSERT_TRUE(platform::WriteTextLines(path, {line(1001), line(9997)}));
  RunFlag = 0;
  EXPECT_FALSE(DayFileCheck(1001, path).Value());
  EXPECT_TRUE(platform::FileExists(path));
}

// A file far longer than any day file is refused without being read into
// memory: the check rejects (and deletes) it, the import ends the read with
// the reason and leaves the header and the file as they were.
TEST_F(DayFileTest, OverlongDayFileIsNotRead) {
  const std::string path = DayFile(Day(2023, 12, 15));
  auto writeOverlong = [&] {
    ASSERT_TRUE(platform::WriteTextLines(path, {"20231215,1001,,x,東証PRM,1,1,1,1,1"}));
    std::filesystem::resize_file(path, DayFileMaxBytes + 1);  // sparse: no disk used
  };
  writeOverlong();
  RunFlag = 1;
  EXPECT_FALSE(DayFileCheck(1001, path).Value());
  EXPECT_FALSE(platform::FileExists(path));

  WriteList({{1001, 1, "日経平均"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 14), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  writeOverlong();
  const platform::Status read = HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0);
  EXPECT_FALSE(read.Ok()) << "the read went on";
  EXPECT_NE(read.Text().find("大きすぎる"), std::string::npos) << read.Text();
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 14));
  EXPECT_EQ(platform::FileSize(path), DayFileMaxBytes + 1);
}

TEST_F(DayFileTest, ArchiveTestTable) {
  const struct {
    uint8_t source;
    std::string bytes;
    bool deleted;
  } cases[] = {
      {1, "<html>", true},          {1, "", true},        {1, "$\r\nxx", true},
      {1, "x Not Found y", true},   {8, "$\r\nxx", false}, {8, "x 404 Not Found", true},
      {8, "x Not Found", false},    {1, "-lh5-\x01\x02", false},
      {1, "$\n-lh5-\x01", false},  // a level-1 header whose checksum byte is a line feed
      {1, "$\r-lh5-\x01", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = df + "株価/Y231215.lzh";
    ASSERT_TRUE(platform::WriteWholeFile(path, c.bytes));
    EXPECT_EQ(KabukaArchiveReject(c.source, path).Value(), c.deleted);
    EXPECT_EQ(platform::FileExists(path), !c.deleted);
    if (!c.deleted) {
      EXPECT_TRUE(platform::DeleteFile(path));
    }
  }
}

// An archive whose first bytes cannot be read is neither taken for a good
// one nor deleted as a bad one: the test fails, naming it, and it stays.
TEST_F(DayFileTest, AnArchiveThatCannotBeReadIsAFailureAndStays) {
  const std::string path = df + "株価/Y231215.lzh";
  for (const uint8_t source : {uint8_t(1), uint8_t(8)}) {
    ASSERT_TRUE(platform::WriteWholeFile(path, "<html>"));  // one the test deletes when it reads it
    platform::FailReadsFrom(path, 0);
    const platform::Result<bool> rejected = KabukaArchiveReject(source, path);
    platform::FailReadsFrom("", -1);
    ASSERT_FALSE(rejected);
    EXPECT_NE(rejected.status().Text().find("Y231215.lzh"), std::string::npos) << rejected.status().Text();
    EXPECT_EQ(velmora_test::DiskBytes(path), "<html>");
  }
}

}  // namespace
