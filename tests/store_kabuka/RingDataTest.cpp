// Loads that meet stale and empty records, private close look-ups, and a whole
// generated store written, read back and written again.
#include <cstring>
#include <optional>

#include "KabukaTestUtil.h"
#include "util/DateCalc.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

using namespace kabuka_test;

namespace {

class KabukaRingDataTest : public KabukaStoreTest {
 protected:
  // Writes ring position p = k (ring position 1000 in the header) with bar k.
  void PutBar(const std::string& file, int32_t slot, int32_t pos, const KabukaBarRecordType& b) {
    KabukaDiskRecordType r = Rec(b);
    PutRecord(file, RecNo(slot, pos), &r);
  }
  void WriteFreshRing(const std::string& file, int32_t slot, const std::vector<int32_t>& days) {
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(Path(file)));
    platform::Transaction tx;
    for (int k = 1; k <= 1000; ++k) {
      KabukaDiskRecordType r = Rec(Bar(days[k - 1], 1000 + k, 1010 + k, 990 + k, 1005 + k, float(k)));
      ASSERT_TRUE(f.Write(RecNo(slot, k), &r));
    }
    ASSERT_TRUE(tx.Commit());
  }
};

}  // namespace

TEST_F(KabukaRingDataTest, SaveLinesTheNewestBarUpWithTheReference) {
  // Reference code 1001 slot 1: newest bar at position 1000 dated Friday 2024-06-14.
  const int32_t fri = Day(2024, 6, 14);
  struct { int32_t newest; int32_t pos; } cases[] = {
      {fri, 1000}, {Day(2024, 6, 13), 999}, {Day(2024, 6, 17), 1}, {Day(2024, 6, 12), 998}};
  for (auto c : cases) {
    SCOPED_TRACE(c.newest);
    PutHeader("株日_1.DAY", 1000, 0);
    KabukaDiskRecordType ref = Rec(Bar(fri, 10, 10, 10, 10));
    PutRecord("株日_1.DAY", RecNo(1, 1000), &ref);
    PutRecord("株日_4.DAY", RecNo(2, 1000), &ref);  // the file must exist
    BarArrayClear(1, 1000);
    BarArray[1000] = Bar(c.newest, 500, 500, 500, 500, 7);
    EXPECT_TRUE(KabukaSave(4005, 2));
    EXPECT_EQ(CurBarIndex, 1000);
    EXPECT_EQ(GetRecord("株日_4.DAY", RecNo(2, c.pos)).Date, c.newest);
    KabukaDiskRecordType head = GetRecord("株日_4.DAY", RecNo(2, 0));
    EXPECT_EQ(head.Date, 4005);
    EXPECT_EQ(head.OpenDelta, 2);
    EXPECT_EQ(head.HighDelta, 0);
  }
}

TEST_F(KabukaRingDataTest, StaleTailEndsTheLoadAndLeavesTheLiveQuoteAlone) {
  PutHeader("株日_1.DAY", 1000, 0);
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  WriteFreshRing("株日_7.DAY", 1, days);
  // Positions 951..1000 still hold the previous cycle (a thousand trading days older).
  const std::vector<int32_t> old = TradingDays(PrevTradingDay(days[0]), 1000);
  for (int k = 951; k <= 1000; ++k) PutBar("株日_7.DAY", 1, k, Bar(old[k - 1], 1, 1, 1, 1, 1));
  const KabukaBarRecordType quote = Bar(Day(2024, 6, 17), 7, 8, 6, 7, 70);
  BarArray[1001] = quote;
  EXPECT_TRUE(KabukaLoad(7011, 1, 1000, 1000));
  EXPECT_EQ(BarArray[950].Date, days[949]);
  for (int i = 951; i <= 1000; ++i) {
    ASSERT_EQ(BarArray[i].Date, 0) << i;
    ASSERT_EQ(BarArray[i].Close, 0) << i;
  }
  EXPECT_EQ(std::memcmp(&BarArray[1001], &quote, sizeof quote), 0);
  EXPECT_EQ(ValidBarCount, 951);

  // Only the newest record stale: its look-ahead is the oldest record, which must not land in bar 1001.
  WriteFreshRing("株日_7.DAY", 1, days);
  PutBar("株日_7.DAY", 1, 1000, Bar(old[999], 1, 1, 1, 1, 1));
  EXPECT_TRUE(KabukaLoad(7011, 1, 1000, 1000));
  EXPECT_EQ(BarArray[999].Date, days[998]);
  EXPECT_EQ(BarArray[1000].Date, 0);
  EXPECT_EQ(std::memcmp(&BarArray[1001], &quote, sizeof quote), 0);
}

TEST_F(KabukaRingDataTest, EmptyDaysAndSingleStaleRecordsBecomeFillers) {
  PutHeader("株日_1.DAY", 1000, 0);
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  WriteFreshRing("株日_7.DAY", 1, days);
  // Position 500: the right date but no trade at all.
  PutBar("株日_7.DAY", 1, 500, Bar(days[499], 0, 0, 0, 0, 0, 2000));
  // Position 700: a stale record between two fresh ones.
  PutBar("株日_7.DAY", 1, 700, Bar(days[10], 3, 3, 3, 3, 3));
  EXPECT_TRUE(KabukaLoad(7011, 1, 1000, 1000));
  EXPECT_EQ(BarArray[500].Date, days[499]);
  EXPECT_EQ(BarArray[500].Open, 1005 + 499);
  EXPECT_EQ(BarArray[500].Close, 1005 + 499);
  EXPECT_EQ(BarArray[500].SplitFactor, 0);
  EXPECT_EQ(BarArray[700].Date, days[699]);
  EXPECT_EQ(BarArray[700].High, 1005 + 699);
  EXPECT_EQ(BarArray[700].Volume, 0.0f);
  EXPECT_EQ(BarArray[701].Date, days[700]);
  EXPECT_EQ(ValidBarCount, 1000);
}

TEST_F(KabukaRingDataTest, StaleHeadOfTheRingIsCleared) {
  PutHeader("株日_1.DAY", 1000, 0);
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  WriteFreshRing("株日_7.DAY", 1, days);
  // Positions 1..3 carry dates later than position 4 (left over, out of order).
  for (int k = 1; k <= 3; ++k) PutBar("株日_7.DAY", 1, k, Bar(days[900 + k], 9, 9, 9, 9, 9));
  EXPECT_TRUE(KabukaLoad(7011, 1, 1000, 1000));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(BarArray[i].Date, 0) << i;
  EXPECT_EQ(BarArray[4].Date, days[3]);
  EXPECT_EQ(BarArray[1000].Date, days[999]);
}

TEST_F(KabukaRingDataTest, CloseAtDateLeavesTheCallersBarsAndGeneration) {
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  PutHeader("株日_1.DAY", 1000, 0);
  WriteFreshRing("株日_7.DAY", 1, days);
  // Year 2019 (mod 3 = 0): generation 23 is absent, generation 20 holds the date.
  const std::vector<int32_t> gen20 = TradingDays(Day(2019, 12, 30), 1000);
  ASSERT_TRUE(platform::ForceDirectories(Path("日足20")));
  WriteFreshRing("日足20/株日_7.DAY", 1, gen20);

  for (int i = -4; i <= 1004; ++i) BarArray[i] = Bar(40000 + i, i, i, i, i, float(i));
  const BarArrayType before = BarArray;
  LoadedBarCount = 1001;
  ValidBarCount = 17;
  HiashiGeneration = 5;
  SplitEventCount = 1;
  SplitEventTable[1] = {123, 2000};

  const int32_t target = Day(2019, 6, 14);
  int k = 0;
  while (gen20[k] != target) ++k;
  // the live ring, a past generation, no generation holding the day; then
  // a file that cannot be read (the live one, the generation): the failure,
  // never a day without a close
  struct Row {
    int32_t date;
    std::optional<int32_t> close;
    const char* unreadable;
  };
  const Row rows[] = {{days[899], 1005 + 900, nullptr},
                      {target, 1005 + k + 1, nullptr},
                      {Day(2010, 6, 14), std::nullopt, nullptr},
                      {days[899], std::nullopt, "株日_7.DAY"},
                      {target, std::nullopt, "日足20/株日_7.DAY"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.date) + (r.unreadable ? std::string(" ") + r.unreadable : ""));
    if (r.unreadable) platform::FailReadsFrom(Path(r.unreadable), 0);
    const auto close = KabukaDateCloseRead(7011, 1, r.date);
    const store::Shown<int32_t> shown = KabukaDateCloseForShow(7011, 1, r.date);
    platform::FailReadsFrom("", -1);
    if (r.unreadable) {
      ASSERT_FALSE(close);
      EXPECT_NE(close.status().Text().find("株日_7.DAY"), std::string::npos) << close.status().Text();
      EXPECT_FALSE(shown.value);
      EXPECT_TRUE(shown.Failed());
    } else {
      ASSERT_TRUE(close) << close.status().Text();
      EXPECT_EQ(close.Value(), r.close);
      EXPECT_EQ(shown.value, r.close);
    }
  }

  EXPECT_EQ(std::memcmp(&BarArray, &before, sizeof before), 0);
  EXPECT_EQ(LoadedBarCount, 1001);
  EXPECT_EQ(ValidBarCount, 17);
  EXPECT_EQ(HiashiGeneration, 5);
  EXPECT_EQ(SplitEventCount, 1);
  EXPECT_EQ(int{SplitEventTable[1].Factor}, 2000);
}

TEST_F(KabukaRingDataTest, GeneratedStoreReadsBackAndRewritesByteForByte) {
  struct Stock { int32_t code, slot; };
  const Stock stocks[] = {{1001, 1}, {1301, 2}, {3401, 1}, {3402, 2}, {7203, 5}, {9984, 3}};
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  auto fill = [&](const Stock& s) {
    BarArrayClear(-4, 1004);
    for (int i = 1; i <= 1000; ++i) {
      const int32_t low = s.code + i * 7 % 500;
      // Exact on the fine path of band 1, with a split on bar 400.
      BarArray[i] = Bar(days[i - 1], low + i % 13, low + 40 + s.slot, low, low + i % 29,
                        float(s.code * 10 + i), i == 400 ? 2000 : 0);
    }
  };
  // The reference stock first, through the block writer, then everyone through the save.
  EXPECT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = static_cast<uint16_t>(days[999]);
  h.DayRingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  fill(stocks[0]);
  EXPECT_TRUE(KabukaBlockWrite(1001, 1));
  KabukaFileSetClose();
  SplitAdjustOff = 1;
  for (const Stock& s : stocks) {
    fill(s);
    EXPECT_TRUE(KabukaSave(s.code, s.slot));
  }
  std::vector<std::string> first;
  for (int g = 1; g <= 9; ++g) first.push_back(Bytes("株日_" + std::to_string(g) + ".DAY"));

  for (const Stock& s : stocks) {
    SCOPED_TRACE(s.code);
    EXPECT_TRUE(KabukaLoad(s.code, s.slot, 1000, 1000));
    EXPECT_EQ(ValidBarCount, 1000);
    const BarArrayType loaded = BarArray;
    fill(s);
    for (int i = 1; i <= 1000; ++i) {
      ASSERT_EQ(std::memcmp(&loaded[i], &BarArray[i], sizeof(KabukaBarRecordType)), 0) << i;
    }
    BarArray = loaded;
    EXPECT_TRUE(KabukaSave(s.code, s.slot));
  }
  for (int g = 1; g <= 9; ++g) EXPECT_EQ(Bytes("株日_" + std::to_string(g) + ".DAY"), first[g - 1]) << g;

  // With split adjustment on, the same store loads on the newest share basis.
  SplitAdjustOff = 0;
  EXPECT_TRUE(KabukaLoad(7203, 5, 1000, 1000));
  EXPECT_EQ(SplitEventCount, 1);
  EXPECT_EQ(BarArray[400].SplitFactor, 1000);
  fill({7203, 5});
  const int32_t halfLow = static_cast<int32_t>(BarArray[399].Low / 2.0);
  EXPECT_TRUE(KabukaLoad(7203, 5, 1000, 1000));
  EXPECT_EQ(BarArray[399].Low, halfLow);
}
