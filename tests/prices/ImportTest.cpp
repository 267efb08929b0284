// Day-file import: ring positions, period records, new listings, headers,
// past-year copies and the lines that cannot be stored.
#include <gtest/gtest.h>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "platform/CodePage.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaImport.h"

using namespace prices_test;

namespace {

std::string L(int32_t date, int32_t code, const std::string& prices, const std::string& market = "東証PRM",
              const std::string& name = "銘柄") {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",," + name + "," + market + "," + prices;
}

class ImportTest : public PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
  }
  KabukaImportResult Import(int32_t date, const std::vector<std::string>& lines, uint8_t pass = 1,
                            int32_t reReadStart = 0) {
    const std::string path = df + (pass == 8 ? "株価/N" : "株価/Y") + DateToYymmdd(date) + ".csv";
    EXPECT_TRUE(platform::WriteTextLines(path, lines));
    EXPECT_TRUE(MeigaraListLoad());
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaYomikomiDate = date;
    RunFlag = 1;
    int32_t n = 0;
    const platform::Result<KabukaImportResult> r = KabukaDayFileImport(reReadStart, pass, path, n);
    KabukaFileSetClose();
    EXPECT_TRUE(r.Ok()) << r.status().Text();
    return r.Ok() ? r.Value() : KabukaImportResult::Incomplete;
  }
  // A record written straight into a ring.
  void Put(int32_t kind, int32_t code, int32_t slot, int32_t pos, const KabukaBarRecordType& b) {
    static const char* names[] = {"", "株日_", "株週_", "株月_", "株年_"};
    static const char* exts[] = {"", ".DAY", ".WEK", ".MON", ".NEN"};
    platform::RecordFile f(24);
    ASSERT_TRUE(f.OpenOrCreate(df + names[kind] + std::to_string(code / 1000) + exts[kind]));
    KabukaDiskRecordType r{};
    KabukaRecEncode(b, r);
    const int64_t m = kind == 4 ? 100 : 1000;
    ASSERT_TRUE(f.Write(int64_t(slot - 1) * (m + 1) + 2 + pos, &r));
  }
  static KabukaBarRecordType B(int32_t date, int32_t o, int32_t h, int32_t l, int32_t c, float v, int16_t f = 0) {
    KabukaBarRecordType b{};
    b.Date = static_cast<uint16_t>(date);
    b.Open = o, b.High = h, b.Low = l, b.Close = c, b.Volume = v, b.SplitFactor = f;
    return b;
  }
};

TEST_F(ImportTest, RingPositions) {
  // Daily: 1000 wraps to 1; 999 trading days away still has a position, 1000 has none.
  HiashiLastDate = Day(2023, 12, 15);
  HiashiRingPos = 1000;
  ShuashiLastDate = Day(2023, 12, 15);
  ShuashiRingPos = 7;
  TukiashiLastDate = Day(2023, 12, 29);
  TukiashiRingPos = 1000;
  NenashiLastDate = Day(2023, 12, 29);
  NenashiRingPos = 100;
  const int32_t next = NextTradingDay(HiashiLastDate);
  EXPECT_EQ(KabukaImportPositionsGet(next).Day, 1);
  EXPECT_EQ(KabukaImportPositionsGet(AddTradingDays(HiashiLastDate, 999)).Day, 999);
  EXPECT_EQ(KabukaImportPositionsGet(AddTradingDays(HiashiLastDate, 1000)).Day, 0);
  const auto p = KabukaImportPositionsGet(Day(2024, 1, 4));
  EXPECT_EQ(p.Week, 10);  // three Fridays on
  EXPECT_EQ(p.Month, 1);
  EXPECT_EQ(p.Year, 1);

  // Across 1986-12-27 the weekly position is one higher than the Fridays say.
  HiashiLastDate = ShuashiLastDate = Day(1986, 12, 26);
  ShuashiRingPos = 10;
  EXPECT_EQ(KabukaImportPositionsGet(Day(1987, 1, 6)).Week, 13);
  HiashiLastDate = ShuashiLastDate = Day(1986, 12, 19);
  EXPECT_EQ(KabukaImportPositionsGet(Day(1986, 12, 26)).Week, 11);

  // More than a whole ring away the position still lies in the ring.
  HiashiLastDate = ShuashiLastDate = Day(2003, 12, 12);
  ShuashiRingPos = 10;
  EXPECT_EQ(KabukaImportPositionsGet(Day(2023, 12, 15)).Week, (10 + 1044 - 1) % 1000 + 1);
  EXPECT_EQ(KabukaImportPositionsGet(Day(1983, 12, 9)).Week, 967);  // 10 - 1044, + 1 across 1986-12-27
}

TEST_F(ImportTest, WeekStartsAndSplits) {
  struct Case {
    const char* what;
    int32_t stored, day;     // newest stored day, the day imported
    KabukaBarRecordType week;  // stored weekly record at the day's position
    std::string line;          // open,high,low,close,volume[,split]
    KabukaBarRecordType want;
  };
  const int32_t tue = Day(2023, 9, 19);  // Monday 9-18 a holiday
  const int32_t mon = Day(2023, 5, 8);   // after the Golden Week holidays
  const int32_t wed = Day(2023, 12, 13);
  const Case cases[] = {
      {"Tuesday after a Monday holiday starts a week", Day(2023, 9, 15), tue,
       B(Day(2023, 9, 15), 900, 990, 880, 950, 777), "1000,1010,990,1005,50",
       B(Day(2023, 9, 22), 1000, 1010, 990, 1005, 50)},
      {"Monday after a holiday week starts a week", Day(2023, 5, 2), mon, B(Day(2023, 5, 2), 900, 990, 880, 950, 777),
       "1000,1010,990,1005,50", B(Day(2023, 5, 12), 1000, 1010, 990, 1005, 50)},
      {"split 2000 halves the week before merging", Day(2023, 12, 12), wed,
       B(Day(2023, 12, 15), 2000, 2100, 1900, 2050, 300), "1010,1030,1000,1020,40,2000",
       B(Day(2023, 12, 15), 1000, 1050, 950, 1020, 640, 2000)},
      {"2000 on a week holding 2000 gives 4000", Day(2023, 12, 13), Day(2023, 12, 14),
       B(Day(2023, 12, 15), 2000, 2100, 1900, 2050, 300, 2000), "1010,1030,1000,1020,40,2000",
       B(Day(2023, 12, 15), 1000, 1050, 950, 1020, 640, 4000)},
      {"a product beyond the 16-bit field is held at its top", Day(2023, 12, 14), Day(2023, 12, 15),
       B(Day(2023, 12, 15), 20000, 21000, 19000, 20500, 300, 20000), "1010,1030,1000,1020,40,2000",
       B(Day(2023, 12, 15), 10000, 10500, 1000, 1020, 640, 32767)},
      {"an earlier week is not merged into", Day(2023, 12, 12), wed, B(Day(2003, 1, 10), 5, 99999, 1, 7, 123),
       "1010,1030,1000,1020,40", B(Day(2023, 12, 15), 1010, 1030, 1000, 1020, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHeader(c.stored, 500, 300, 200, 50);
    const int32_t wpos = KabukaImportPositionsGet(c.day).Week;
    Put(2, 1301, 2, wpos, c.week);
    Import(c.day, {L(c.day, 1301, c.line), L(c.day, 9997, "1,1,1,1,1")});
    const KabukaBarRecordType got = Bar(2, 1301, 2, wpos);
    EXPECT_EQ(got.Date, c.want.Date);
    EXPECT_EQ(got.Open, c.want.Open);
    EXPECT_EQ(got.High, c.want.High);
    EXPECT_EQ(got.Low, c.want.Low);
    EXPECT_EQ(got.Close, c.want.Close);
    EXPECT_EQ(got.Volume, c.want.Volume);
    EXPECT_EQ(got.SplitFactor, c.want.SplitFactor);
  }
}

// The read keeps the current year bar as it keeps the week and the month:
// the first trading day of a year opens the next ring position, later days
// merge into it, and the bar carries the date of its newest month.
TEST_F(ImportTest, YearBarsFollowTheDays) {
  const int32_t d1 = Day(2023, 12, 28), d2 = Day(2023, 12, 29), d3 = Day(2024, 1, 4), d4 = Day(2024, 2, 1);
  WriteHeader(Day(2023, 12, 27), 500, 300, 200, 50);
  Put(4, 1301, 2, 50, B(Day(2022, 12, 30), 1, 5, 1, 2, 7));  // an old year at the stored position
  Import(d1, {L(d1, 1301, "1000,1010,990,1005,50"), L(d1, 9997, "1,1,1,1,1")});
  Import(d2, {L(d2, 1301, "1005,1100,1001,1090,60"), L(d2, 9997, "1,1,1,1,1")});
  KabukaBarRecordType y = Bar(4, 1301, 2, 50);
  EXPECT_EQ(y.Date, Day(2023, 12, 29));
  EXPECT_EQ(y.Open, 1000);  // the old year is not merged into
  EXPECT_EQ(y.High, 1100);
  EXPECT_EQ(y.Low, 990);
  EXPECT_EQ(y.Close, 1090);
  EXPECT_EQ(y.Volume, 110);
  Import(d3, {L(d3, 1301, "1100,1200,1050,1150,10"), L(d3, 9997, "1,1,1,1,1")});
  Import(d4, {L(d4, 1301, "1150,1160,1000,1020,20"), L(d4, 9997, "1,1,1,1,1")});
  EXPECT_EQ(Bar(4, 1301, 2, 50).Close, 1090);
  y = Bar(4, 1301, 2, 51);
  EXPECT_EQ(y.Date, MonthLastTradingDay(d4));
  EXPECT_EQ(y.Open, 1100);
  EXPECT_EQ(y.High, 1200);
  EXPECT_EQ(y.Low, 1000);
  EXPECT_EQ(y.Close, 1020);
  EXPECT_EQ(y.Volume, 30);
  EXPECT_EQ(Header(4).RingPos, 51);
}

// A split factor whose adjusted prices leave the price range (a field "1.5"
// gives factor 1, x1000, and a second line of the stock applies it again)
// keeps the period's prices and logs the line; nothing wraps to INT_MIN.
TEST_F(ImportTest, SplitBeyondThePriceRangeKeepsThePeriodAndIsLogged) {
  const int32_t wed = Day(2023, 12, 13);
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  const int32_t wpos = KabukaImportPositionsGet(wed).Week;
  Put(2, 1301, 2, wpos, B(Day(2023, 12, 15), 5000000, 5100000, 4900000, 5050000, 300));
  Import(wed, {L(wed, 1301, "1010,1030,1000,1020,40,1.5"), L(wed, 1301, "1010,1030,1000,1020,40,1.5"),
               L(wed, 9997, "1,1,1,1,1")});
  const KabukaBarRecordType w = Bar(2, 1301, 2, wpos);
  EXPECT_GT(w.Low, 0);
  EXPECT_GT(w.Open, 0);
  EXPECT_GE(w.High, w.Low);
  std::vector<std::string> log;
  ASSERT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/異常株価" + DateToYymmdd(platform::Today()) + ".csv", log));
  bool logged = false;
  for (const std::string& l : log) logged |= l.find("分割調整範囲外") != std::string::npos && l.rfind("1301,", 0) == 0;
  EXPECT_TRUE(logged);
}

// A daily record the import cannot read (an I/O error, not a ring past the
// end of the file) fails the day: the stock's ring is never blanked as a
// missing block would be, and nothing of the day is written.
TEST_F(ImportTest, AnUnreadableRingRecordFailsTheDayAndBlanksNothing) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  Put(1, 1301, 2, 1000, B(Day(2020, 1, 6), 1, 1, 1, 1, 1));
  Put(1, 1301, 2, 499, B(Day(2023, 12, 11), 700, 720, 690, 710, 9));
  Put(1, 1301, 2, 500, B(d0, 710, 730, 700, 720, 8));
  const std::string day = df + "株日_1.DAY";
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(day, before));
  const std::string path = df + "株価/Y" + DateToYymmdd(d) + ".csv";
  ASSERT_TRUE(platform::WriteTextLines(path, {L(d, 1301, "720,740,715,735,20"), L(d, 9997, "1,1,1,1,1")}));
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_TRUE(KabukaFileSetOpen());
  KabukaYomikomiDate = d;
  RunFlag = 1;
  int32_t n = 0;
  platform::FailReadsFrom(day, (int64_t(2 - 1) * 1001 + 2 + 500) * 24);
  const platform::Result<KabukaImportResult> r = KabukaDayFileImport(0, 1, path, n);
  platform::FailReadsFrom("", -1);
  KabukaFileSetClose();
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.status().Text().find("株日_1.DAY"), std::string::npos) << r.status().Text();
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(day, after));
  EXPECT_TRUE(after == before);
}

TEST_F(ImportTest, DayWithoutTradingAndGapFill) {
  const int32_t d0 = Day(2023, 12, 12);
  WriteHeader(d0, 500, 300, 200, 50);
  // 1301 has its last prices two positions back; positions 499 and 500 are empty.
  Put(1, 1301, 2, 1000, B(0, 0, 0, 0, 0, 0));  // the whole block exists
  Put(1, 1301, 2, 498, B(Day(2023, 12, 8), 700, 720, 690, 710, 9));
  const int32_t d = Day(2023, 12, 13);
  Import(d, {L(d, 1001, "0,0,0,0,0"), L(d, 1301, "0,0,0,0,0"), L(d, 9997, "1,1,1,1,1")});
  // The record two back keeps its prices, the gap before the stored day gets a date only.
  EXPECT_EQ(Bar(1, 1301, 2, 498).Close, 710);
  const KabukaBarRecordType gap = Bar(1, 1301, 2, 499);
  EXPECT_EQ(gap.Date, Day(2023, 12, 11));
  EXPECT_EQ(gap.Close, 0);
  EXPECT_EQ(Rec(1, 1301, 2, 500).Date, 0);
  // A stock absent the day before carries its last stored close, as any day without trading.
  const KabukaBarRecordType carried = Bar(1, 1301, 2, 501);
  EXPECT_EQ(carried.Date, d);
  for (int32_t p : {carried.Open, carried.High, carried.Low, carried.Close}) EXPECT_EQ(p, 710);
  EXPECT_EQ(carried.Volume, 0.0f);

  // With a previous close: open, high, low and close all become it.
  Put(1, 1001, 1, 501, B(d, 28000, 28100, 27900, 28050, 5));
  const int32_t d2 = Day(2023, 12, 14);
  Import(d2, {L(d2, 1001, "0,0,0,0,0", "国内指数"), L(d2, 9997, "1,1,1,1,1")});
  const KabukaBarRecordType b = Bar(1, 1001, 1, 502);
  EXPECT_EQ(b.Date, d2);
  EXPECT_EQ(b.Open, 28050);
  EXPECT_EQ(b.High, 28050);
  EXPECT_EQ(b.Low, 28050);
  EXPECT_EQ(b.Close, 28050);
}

TEST_F(ImportTest, MissingCodeBeforeAndAfter2017) {
  WriteHeader(Day(2016, 12, 29), 500, 300, 200, 50);
  const int32_t old = Day(2016, 12, 30);
  Import(old, {L(old, 1400, "1,1,1,1,1"), L(old, 9997, "1,1,1,1,1")});
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraIndexSearch(1400), MeigaraNotFound);
  EXPECT_FALSE(platform::FileExists(df + "ＮＥＷ/新規銘柄161230.txt"));

  const int32_t d = Day(2017, 1, 4);
  Import(d, {L(d, 1400, "300,310,290,305,1000", "東証GRT", "新顔"), L(d, 9997, "1,1,1,1,1")});
  EXPECT_TRUE(MeigaraListLoad());
  const int32_t i = MeigaraIndexSearch(1400);
  ASSERT_NE(i, MeigaraNotFound);
  EXPECT_EQ(MeigaraList[i].Slot, 3);
  EXPECT_EQ(MeigaraList[i].Jika, 305);
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(df + "ＮＥＷ/新規銘柄170104.txt", lines));
  EXPECT_EQ(lines, std::vector<std::string>{"1,1400,新顔,東証GRT,170104"});
  EXPECT_EQ(Bar(1, 1400, 3, 502).Close, 305);
  EXPECT_EQ(Rec(1, 1400, 3, 0).Volume, 3.0f);

  // In the N pass an unknown code ends the import without a header move.
  const int32_t n = Day(2017, 1, 5);
  EXPECT_EQ(Import(n, {L(n, 1301, "1,1,1,1,1"), L(n, 1500, "1,1,1,1,1"), L(n, 9997, "1,1,1,1,1")}, 8),
            KabukaImportResult::Ended);
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraIndexSearch(1500), MeigaraNotFound);
}

TEST_F(ImportTest, IncompleteFileLeavesHeaderAndFiles) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  EXPECT_EQ(Import(d, {L(d, 1301, "1,1,1,1,1"), L(d, 9996, "1,1,1,1,1")}), KabukaImportResult::Incomplete);
  EXPECT_EQ(Header(1).LastDate, d0);
  EXPECT_EQ(HiashiLastDate, d0);
  EXPECT_TRUE(platform::FileExists(DayFile(d)));
  EXPECT_EQ(Bar(1, 1301, 2, 501).Close, 1);  // the lines were written
}

// An import of the same day after an incomplete file counts the day once.
TEST_F(ImportTest, ReimportDoesNotCountTwice) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  const int32_t wpos = KabukaImportPositionsGet(d).Week, mpos = KabukaImportPositionsGet(d).Month;
  Put(2, 1301, 2, wpos, B(Day(2023, 12, 15), 1000, 1100, 900, 1050, 300));
  Put(3, 1301, 2, mpos, B(Day(2023, 12, 29), 800, 1100, 700, 1050, 5000));
  const std::string line = L(d, 1301, "1010,1030,1000,1020,40,2000");
  Import(d, {line});  // cut short
  Import(d, {line, L(d, 9997, "1,1,1,1,1")});
  const KabukaBarRecordType w = Bar(2, 1301, 2, wpos);
  EXPECT_EQ(w.Volume, 640.0f);
  EXPECT_EQ(w.Open, 500);
  EXPECT_EQ(w.SplitFactor, 2000);
  const KabukaBarRecordType m = Bar(3, 1301, 2, mpos);
  EXPECT_EQ(m.Volume, 10040.0f);
  EXPECT_EQ(m.Open, 400);
}

TEST_F(ImportTest, BadLinesAreLoggedAndTheRestImported) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const auto r = Import(d, {L(d, 1001, "28000,28100,27900,28050,5", "国内指数"),
                            L(d, 1301, "10x0,1030,1000,1020,40"), L(d, 5, "1,1,1,1,1"),
                            L(d, 1301, "1000,1030,-1000,1020,40"), L(d, 1301, "1,1,1,99999999999,5"),
                            L(d, 9997, "640,650,630,645,90")});
  EXPECT_EQ(r, KabukaImportResult::Complete);
  EXPECT_EQ(Bar(1, 1001, 1, 501).Close, 28050);
  EXPECT_EQ(Bar(1, 9997, 1, 501).Close, 645);
  EXPECT_EQ(Rec(1, 1301, 2, 501).Date, 0);
  EXPECT_EQ(Header(1).LastDate, d);
  std::vector<std::string> log;
  ASSERT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/異常株価231213.csv", log));
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "銘柄コード,銘柄,足,区分,期日,始値,高値,安値,終値");
  EXPECT_EQ(log[1], "1301,銘柄,Day,数値不正,2023/12/13,10x0,1030,1000,1020");
  EXPECT_EQ(log[2], "5,銘柄,Day,コード範囲外,2023/12/13,1,1,1,1");
  EXPECT_EQ(log[3], "1301,銘柄,Day,負の株価,2023/12/13,1000,1030,-1000,1020");
  EXPECT_EQ(log[4], "1301,銘柄,Day,上限超過,2023/12/13,1,1,1,99999999999");
  // Each refused line is also kept for the report at the end of the read.
  ASSERT_EQ(KabukaReadReport.RefusedCount, 4);
  EXPECT_EQ(KabukaReadReport.Refused[0].Code, 1301);
  EXPECT_EQ(KabukaReadReport.Refused[0].Date, d);
  EXPECT_EQ(KabukaReadReport.Refused[0].Reason, "数値不正");
  EXPECT_EQ(KabukaReadReport.RefusedLog, df + "株価ＩＲＥＧ/異常株価231213.csv");
}

// The two writers of the anomaly file, the day import (a line it refuses)
// and the price store (a bar whose prices its record cannot hold), write one
// file in one form: the heading once, then code, name, bar kind, reason, date
// (empty for a bar without one) and the four prices, Shift-JIS with CR LF.
TEST_F(ImportTest, TheDayImportAndThePriceStoreWriteOneAnomalyFile) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  Import(d, {L(d, 1301, "400000,500000,-10,20,5", "東証PRM", "潮見"), L(d, 9997, "640,650,630,645,90")});
  ASSERT_EQ(MeigaraList[2].Code, 1301);
  KabukaDiskRecordType rec{};
  EXPECT_TRUE(KabukaRecEncodeLogged(B(d, 400000, 500000, 10, 20, 5), rec, 1301, "Week"));
  EXPECT_TRUE(KabukaRecEncodeLogged(B(0, 400000, 500000, 10, 20, 5), rec, 1301, "Month"));

  EXPECT_EQ(IjouKabukaLogPath(), df + "株価ＩＲＥＧ/異常株価231213.csv");
  EXPECT_EQ(velmora_test::DiskBytes(IjouKabukaLogPath()),
            platform::Utf8ToSjis("銘柄コード,銘柄,足,区分,期日,始値,高値,安値,終値\r\n"
                                 "1301,潮見,Day,負の株価,2023/12/13,400000,500000,-10,20\r\n"
                                 "1301,潮見,Week,上限超過,2023/12/13,400000,500000,10,20\r\n"
                                 "1301,潮見,Month,上限超過,,400000,500000,10,20\r\n"));
}

TEST_F(ImportTest, HeaderAndKeepingAfterACompleteFile) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価/Y231213.LZH", "archive"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価/ZDayStock.txt", "x"));
  Import(d, {L(d, 1301, "1,1,1,1,1"), L(d, 9997, "1,1,1,1,1")});
  const auto h = Header(1);
  EXPECT_EQ(h.LastDate, d);
  EXPECT_EQ(h.DayRingPos, 501);
  EXPECT_EQ(h.RingPos, 300);
  EXPECT_EQ(h.PeriodDate, Day(2023, 12, 15));
  EXPECT_EQ(Header(3).RingPos, 200);
  EXPECT_EQ(Header(3).DayRingPos, 200);
  EXPECT_EQ(Header(4).PeriodDate, Day(2023, 12, 29));
  EXPECT_TRUE(platform::FileExists(df + "株価解凍/Ｙ23/Y231213.csv"));
  EXPECT_TRUE(platform::FileExists(df + "株価待避/ＬＺＨＹ23/Y231213.LZH"));
  EXPECT_FALSE(platform::FileExists(df + "株価/Y231213.LZH"));
  EXPECT_FALSE(platform::FileExists(df + "株価/ZDayStock.txt"));
}

TEST_F(ImportTest, PastYearCopyAtTheEndOf2023) {
  const int32_t d0 = Day(2023, 12, 28), d = Day(2023, 12, 29);
  WriteHeader(d0, 500, 300, 200, 50);
  Put(1, 1301, 2, 500, B(d0, 10, 12, 9, 11, 3));
  Import(d, {L(d, 1301, "20,22,19,21,4"), L(d, 9997, "1,1,1,1,1")});
  EXPECT_EQ(HiashiGeneration, -1);
  EXPECT_EQ(ShuashiGeneration, -1);
  EXPECT_EQ(CurAshi, AshiType::Day);
  platform::RecordFile f(24);
  ASSERT_TRUE(f.OpenRead(df + "日足23/株日_1.DAY"));
  KabukaDiskRecordType r{};
  ASSERT_TRUE(velmora_test::ReadRecord(f, 1001 + 2 + 1000, &r));
  EXPECT_EQ(r.Date, d);
  ASSERT_TRUE(velmora_test::ReadRecord(f, 1001 + 2 + 999, &r));
  EXPECT_EQ(r.Date, d0);
  ASSERT_TRUE(velmora_test::ReadRecord(f, 1001 + 2, &r));  // block header: code, slot
  EXPECT_EQ(r.Date, 1301);
  EXPECT_EQ(r.OpenDelta, 2);

  // The N pass makes none.
  EXPECT_TRUE(platform::ForceDirectories(df + "N"));
  WriteHeader(d0, 500, 300, 200, 50);
  EXPECT_TRUE(platform::DeleteFile(df + "日足23/株日_1.DAY"));
  Import(d, {L(d, 1301, "20,22,19,21,4"), L(d, 9997, "1,1,1,1,1")}, 8);
  EXPECT_FALSE(platform::FileExists(df + "日足23/株日_1.DAY"));
}

TEST_F(ImportTest, AshiWindowStartTable) {
  const int32_t wed = Day(2023, 12, 13);
  CurAshi = AshiType::Day;
  EXPECT_EQ(AshiWindowStart(wed, 1), wed);
  EXPECT_EQ(AshiWindowStart(wed, 3), Day(2023, 12, 11));
  CurAshi = AshiType::Week;
  EXPECT_EQ(AshiWindowStart(wed, 1), Day(2023, 12, 15));
  EXPECT_EQ(AshiWindowStart(wed, 2), Day(2023, 12, 8));
  EXPECT_EQ(AshiWindowStart(Day(1987, 1, 2), 2), Day(1986, 12, 19));  // the week of 1986-12-26 is stepped over
  CurAshi = AshiType::Month;
  EXPECT_EQ(AshiWindowStart(wed, 1), Day(2023, 12, 29));
  EXPECT_EQ(AshiWindowStart(Day(2023, 2, 10), 3), Day(2022, 12, 30));
  CurAshi = AshiType::Year;
  EXPECT_EQ(AshiWindowStart(wed, 2), Day(2022, 12, 30));
}

}  // namespace

namespace {

// Completeness is judged by the lines of this file only: an empty file, or one
// without a stock line, after a complete day neither moves the header nor is kept.
TEST_F(ImportTest, FileWithoutStockLinesIsNotComplete) {
  const int32_t d0 = Day(2023, 12, 12), d1 = Day(2023, 12, 13), d2 = Day(2023, 12, 14);
  WriteHeader(d0, 500, 300, 200, 50);
  ASSERT_EQ(Import(d1, {L(d1, 1301, "1,1,1,1,1"), L(d1, 9997, "1,1,1,1,1")}), KabukaImportResult::Complete);
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, std::vector<std::string>{"", "\t,1301,,x,東証PRM,1,1,1,1,1"}}) {
    SCOPED_TRACE(lines.size());
    EXPECT_EQ(Import(d2, lines), KabukaImportResult::Incomplete);
    EXPECT_EQ(Header(1).LastDate, d1);
    EXPECT_EQ(HiashiLastDate, d1);
    EXPECT_TRUE(platform::FileExists(DayFile(d2)));
  }
}

}  // namespace

namespace {

// The low is the base of the stored deltas: a price under it cannot be stored
// and the line is refused and logged. A line with open and volume 0 is a day
// without trading and still takes the previous close.
TEST_F(ImportTest, PriceUnderTheLowIsRefused) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  Put(1, 1001, 1, 500, B(d0, 28000, 28100, 27900, 28050, 5));
  platform::SetFixedClock(d, 18, 0);
  const auto r = Import(d, {L(d, 1001, "0,28100,27900,28000,0", "国内指数"), L(d, 1301, "-,210,190,205,6"),
                            L(d, 1301, "200,210,190,150,6"), L(d, 9997, "640,650,630,645,90")});
  EXPECT_EQ(r, KabukaImportResult::Complete);
  EXPECT_EQ(Rec(1, 1301, 2, 501).Date, 0);
  const KabukaBarRecordType idx = Bar(1, 1001, 1, 501);
  EXPECT_EQ(idx.Open, 28050);
  EXPECT_EQ(idx.Close, 28050);
  std::vector<std::string> log;
  ASSERT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/異常株価231213.csv", log));
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "1301,銘柄,Day,安値不整合,2023/12/13,-,210,190,205");
  EXPECT_EQ(log[2], "1301,銘柄,Day,安値不整合,2023/12/13,200,210,190,150");
}

}  // namespace

namespace {

// A full master list takes no new listing: nothing is written for it and the
// import ends as for a code that cannot be registered.
TEST_F(ImportTest, NoNewListingIntoAFullList) {
  std::vector<StockDef> stocks;
  for (int32_t c = 1001; stocks.size() + 1 < size_t(MeigaraListMax); ++c) stocks.push_back({c, c % 1000 + 1, "株"});
  stocks.push_back({9997, 1, "ワカバヤ"});
  WriteList(stocks);
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  EXPECT_EQ(Import(d, {L(d, 9000, "300,310,290,305,1000", "東証GRT", "新顔"), L(d, 9997, "1,1,1,1,1")}),
            KabukaImportResult::Ended);
  EXPECT_EQ(Rec(1, 9000, 2, 0).Volume, 0.0f);
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraCount, MeigaraListMax);
  EXPECT_EQ(MeigaraIndexSearch(9000), MeigaraNotFound);
  EXPECT_EQ(Header(1).LastDate, d0);
}

}  // namespace

namespace {

// A day file or archive that cannot be copied into its keeping folder stays
// where it is.
TEST_F(ImportTest, KeepingNeverDeletesWhatItCouldNotCopy) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価/Y231213.lzh", "archive"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価解凍", "not a folder"));
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価待避", "not a folder"));
  EXPECT_EQ(Import(d, {L(d, 1301, "1,1,1,1,1"), L(d, 9997, "1,1,1,1,1")}), KabukaImportResult::Complete);
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_TRUE(platform::FileExists(DayFile(d)));
  EXPECT_TRUE(platform::FileExists(df + "株価/Y231213.lzh"));
}

}  // namespace

namespace {

// A Y line renames the stock in the list and its data record; a line whose
// name field is empty leaves the name as it is.
TEST_F(ImportTest, NameChangeAndEmptyName) {
  const int32_t d0 = Day(2023, 12, 12), d1 = Day(2023, 12, 13), d2 = Day(2023, 12, 14);
  WriteHeader(d0, 500, 300, 200, 50);
  Import(d1, {L(d1, 1301, "1,1,1,1,1", "東証PRM", "マルセ潮見"), L(d1, 9997, "1,1,1,1,1", "東証STD", "ワカバヤ")});
  Import(d2, {L(d2, 1301, "2,2,2,2,2", "東証PRM", ""), L(d2, 9997, "1,1,1,1,1", "東証STD", "ワカバヤ")});
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1301)].Name.Get(), "マルセ潮見");
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1301)].Jika, 2);
  EXPECT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.Name.Get(), "マルセ潮見");
}

}  // namespace

namespace {

// A new listing in the middle of a file keeps what the lines before it set in
// the list (latest close, market flags).
TEST_F(ImportTest, NewListingKeepsTheEarlierLinesOfTheFile) {
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  const int32_t d = Day(2023, 12, 13);
  Import(d, {L(d, 1001, "100,110,90,105,5", "国内指数", "日経平均"), L(d, 1301, "200,210,190,205,6", "東証PRM", "潮見"),
             L(d, 1400, "300,310,290,305,7", "東証GRT", "新顔"), L(d, 9997, "640,650,630,645,8", "東証STD", "ワカバヤ")});
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 4);
  const auto& r1301 = MeigaraList[MeigaraIndexSearch(1301)];
  EXPECT_EQ(r1301.Jika, 205);
  EXPECT_EQ(r1301.Shijo, 1);
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1001)].Jika, 105);
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(1400)].Jika, 305);
  EXPECT_EQ(MeigaraList[MeigaraIndexSearch(9997)].Jika, 645);
}

}  // namespace

namespace {

// A move beyond the codec's cap (a high typed a thousand times too large):
// the bar is stored with the cap marker and logged, the rest of the line kept,
// and the week, month and year take its volume.
TEST_F(ImportTest, MoveBeyondTheCapIsStoredWithTheMarker) {
  const int32_t d0 = Day(2023, 12, 12), d = Day(2023, 12, 13);
  WriteHeader(d0, 500, 300, 200, 50);
  platform::SetFixedClock(d, 18, 0);
  const auto pos = KabukaImportPositionsGet(d);
  Put(2, 1301, 2, pos.Week, B(Day(2023, 12, 15), 1000, 1010, 980, 1000, 300));
  Put(3, 1301, 2, pos.Month, B(Day(2023, 12, 29), 900, 1010, 880, 1000, 7000));
  EXPECT_EQ(Import(d, {L(d, 1301, "1000,1010000,990,1005000,500", "東証PRM", "潮見"), L(d, 9997, "1,1,1,1,1")}),
            KabukaImportResult::Complete);

  const KabukaDiskRecordType rec = Rec(1, 1301, 2, pos.Day);
  EXPECT_EQ(rec.HighDelta, -32767);  // the cap marker 0x8001
  const KabukaBarRecordType day = Bar(1, 1301, 2, pos.Day);
  EXPECT_EQ(day.Date, d);
  EXPECT_EQ(day.Open, 1000);
  EXPECT_EQ(day.High, 990 + 327670);  // low + cap
  EXPECT_EQ(day.Low, 990);
  EXPECT_EQ(day.Close, 990 + 327670);
  EXPECT_EQ(day.Volume, 500.0f);
  const KabukaBarRecordType week = Bar(2, 1301, 2, pos.Week);
  EXPECT_EQ(week.Volume, 800.0f);
  EXPECT_EQ(week.Close, 980 + 327670);
  EXPECT_EQ(Rec(2, 1301, 2, pos.Week).HighDelta, -32767);
  EXPECT_EQ(Bar(3, 1301, 2, pos.Month).Volume, 7500.0f);

  std::vector<std::string> log;
  ASSERT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/異常株価231213.csv", log));
  // One line per capped bar, the day's included, though high and close were both capped.
  EXPECT_EQ(log, (std::vector<std::string>{"銘柄コード,銘柄,足,区分,期日,始値,高値,安値,終値",
                                           "1301,潮見,Day,上限超過,2023/12/13,1000,1010000,990,1005000",
                                           "1301,潮見,Week,上限超過,2023/12/15,1000,1010000,980,1005000",
                                           "1301,潮見,Month,上限超過,2023/12/29,900,1010000,880,1005000",
                                           "1301,潮見,Year,上限超過,2023/12/29,1000,1010000,990,1005000"}));
  EXPECT_EQ(KabukaReadReport.RefusedCount, 0);
}

// Two lines of one code in one file: the day holds the later line, and the
// week and month merge both, whether the day starts the week or not. (The
// rule for a day stored by an earlier read is not for a line of this file.)
TEST_F(ImportTest, TwoLinesOfOneCodeInOneFile) {
  const struct {
    const char* what;
    int32_t stored, day;
    float weekBefore;  // volume stored for the week before this day
    bool reRead;       // the first day of a re-read: the period volumes are summed again from the days
    float weekWant, monthWant;
  } cases[] = {
      {"in the middle of a week", Day(2023, 12, 12), Day(2023, 12, 13), 300, false, 400, 7100},
      {"on the first day of a week", Day(2023, 12, 8), Day(2023, 12, 11), 0, false, 100, 7100},
      {"on the first day of a re-read", Day(2023, 12, 12), Day(2023, 12, 13), 999, true, 250, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHeader(c.stored, 500, 300, 200, 50);
    const auto pos = KabukaImportPositionsGet(c.day);
    Put(1, 1301, 2, 499, B(Day(2023, 12, 11), 990, 1000, 980, 995, 70));
    Put(1, 1301, 2, 500, B(Day(2023, 12, 12), 995, 1000, 980, 1000, 80));
    Put(2, 1301, 2, pos.Week, B(WeekLastTradingDay(c.day), 1000, 1010, 980, 1000, c.weekBefore));
    Put(3, 1301, 2, pos.Month, B(Day(2023, 12, 29), 900, 1010, 880, 1000, 7000));
    Import(c.day,
           {L(c.day, 1301, "1000,1030,990,1005,40"), L(c.day, 1301, "1006,1040,1001,1020,60"),
            L(c.day, 9997, "1,1,1,1,1")},
           1, c.reRead ? c.day : 0);
    const KabukaBarRecordType day = Bar(1, 1301, 2, pos.Day);
    EXPECT_EQ(day.Open, 1006);
    EXPECT_EQ(day.Close, 1020);
    EXPECT_EQ(day.Volume, 60.0f);
    const KabukaBarRecordType week = Bar(2, 1301, 2, pos.Week);
    EXPECT_EQ(week.Volume, c.weekWant);
    EXPECT_EQ(week.High, 1040);
    EXPECT_EQ(week.Close, 1020);
    EXPECT_EQ(Bar(3, 1301, 2, pos.Month).Volume, c.monthWant);
  }
}

}  // namespace
