// Ring arithmetic at its edges, split quotients, and what a load or save
// leaves behind when it cannot finish.
#include <cstring>
#include <memory>
#include <set>

#include "KabukaTestUtil.h"
#include "store/KabukaSnapshot.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test
#include "util/DateCalc.h"

using namespace kabuka_test;

TEST_F(KabukaStoreTest, LoadReachingBelowBarOneStaysInsideTheRing) {
  // A monthly store straight after creation: ring position 0. A save of another
  // stock leaves its block header in the save buffer first.
  CurAshi = AshiType::Month;
  PutHeader("株月_1.MON", 1000, 0);
  BarArrayClear(-4, 1004);
  KabukaDiskRecordType any{};
  PutRecord("株月_7.MON", RecNo(2, 1000), &any);
  EXPECT_TRUE(KabukaSave(7002, 2));
  // Slot 1 holds ten months at positions 1..10; the rest of its ring is empty.
  const int32_t base = Day(2023, 1, 31);
  for (int32_t q = 1; q <= 1000; ++q) {
    KabukaDiskRecordType r{};
    if (q <= 10) r = Rec(Bar(base + 31 * q, 100 + q, 100 + q, 100 + q, 100 + q, 1));
    PutRecord("株月_7.MON", RecNo(1, q), &r);
  }
  EXPECT_TRUE(KabukaLoad(7001, 1, 14, 10));  // bars -3..10
  EXPECT_EQ(ValidBarCount, 10);
  for (int i = -3; i <= 0; ++i) EXPECT_EQ(BarArray[i].Date, 0) << i;
  EXPECT_EQ(BarArray[1].Date, base + 31);
  EXPECT_EQ(BarArray[10].Close, 110);
}

TEST_F(KabukaStoreTest, SaveFarBehindTheReferenceWritesTheWholeRing) {
  // Reference 1001: newest day at ring position 1. The stock's bars end five
  // years earlier, more trading days back than the ring holds.
  PutHeader("株日_1.DAY", 1, 0);
  KabukaDiskRecordType ref = Rec(Bar(Day(2024, 6, 14), 10, 10, 10, 10));
  PutRecord("株日_1.DAY", RecNo(1, 1), &ref);
  KabukaDiskRecordType any{};
  PutRecord("株日_4.DAY", RecNo(2, 1000), &any);
  const std::vector<int32_t> days = TradingDays(Day(2019, 6, 14), 1000);
  BarArrayClear(-4, 1004);
  for (int i = 1; i <= 1000; ++i) BarArray[i] = Bar(days[i - 1], 50, 50, 50, 50, 1);
  EXPECT_TRUE(KabukaSave(4005, 2));

  std::set<int32_t> stored;
  int32_t newestPos = 0;
  for (int32_t q = 1; q <= 1000; ++q) {
    const int32_t d = GetRecord("株日_4.DAY", RecNo(2, q)).Date;
    stored.insert(d);
    if (d == days[999]) newestPos = q;
  }
  EXPECT_EQ(stored, std::set<int32_t>(days.begin(), days.end()));
  ASSERT_NE(newestPos, 0);
  // Oldest right after the newest, as in every ring.
  EXPECT_EQ(GetRecord("株日_4.DAY", RecNo(2, newestPos % 1000 + 1)).Date, days[0]);
  EXPECT_EQ(GetRecord("株日_4.DAY", RecNo(2, 0)).Date, 4005);
}

TEST_F(KabukaStoreTest, SplitQuotientsAreExactToTheYen) {
  PutHeader("株日_1.DAY", 1000, 0);
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  for (int32_t q = 1; q <= 1000; ++q) {
    // 1-for-1.1 on bar 600; bars before it at prices that divide exactly.
    KabukaDiskRecordType r = q == 600 ? Rec(Bar(days[q - 1], 1000, 1000, 1000, 1000, 10, 1100))
                                      : Rec(Bar(days[q - 1], 550, 1100, 33, 1001, 10));
    PutRecord("株日_7.DAY", RecNo(1, q), &r);
  }
  SplitAdjustOff = 0;
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  SplitAdjustOff = 1;
  EXPECT_EQ(BarArray[599].Open, 500);
  EXPECT_EQ(BarArray[599].High, 1000);
  EXPECT_EQ(BarArray[599].Low, 30);
  EXPECT_EQ(BarArray[599].Close, 910);
  EXPECT_EQ(BarArray[601].High, 1100);  // after the split: as stored
}

TEST_F(KabukaStoreTest, LoadOfAMissingFileReportsNoBarsAndNoSplits) {
  PutHeader("株日_1.DAY", 1000, 0);
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  for (int32_t q = 1; q <= 1000; ++q) {
    KabukaDiskRecordType r = Rec(Bar(days[q - 1], 100, 100, 100, 100, 1, q == 900 ? 2000 : 0));
    PutRecord("株日_7.DAY", RecNo(1, q), &r);
  }
  SplitAdjustOff = 0;
  EXPECT_TRUE(KabukaLoad(7001, 1, 1000, 1000));
  ASSERT_EQ(ValidBarCount, 1000);
  ASSERT_EQ(SplitEventCount, 1);
  EXPECT_TRUE(KabukaLoad(4001, 1, 1000, 1000));  // no "株日_4.DAY"
  SplitAdjustOff = 1;
  EXPECT_EQ(ValidBarCount, 0);
  EXPECT_EQ(SplitEventCount, 0);
  EXPECT_EQ(BarArray[1000].Date, 0);
}

TEST_F(KabukaStoreTest, SaveThatCannotLogACappedPriceClosesTheFileAndWritesNothing) {
  PutHeader("株日_1.DAY", 1000, 0);
  KabukaDiskRecordType any{};
  PutRecord("株日_4.DAY", RecNo(2, 1000), &any);
  const std::string before = Bytes("株日_4.DAY");
  // The anomaly log folder cannot be made: a file has its name.
  ASSERT_TRUE(platform::WriteWholeFile(Path("株価ＩＲＥＧ"), "x"));
  BarArrayClear(-4, 1004);
  BarArray[1000] = Bar(Day(2024, 6, 14), 100, 400000, 100, 100, 1);
  EXPECT_FALSE(KabukaSave(4005, 2));
  EXPECT_FALSE(KabukaFile.IsOpen());
  EXPECT_EQ(Bytes("株日_4.DAY"), before);
}

namespace {

class BarOwnerTest : public KabukaStoreTest {
 protected:
  std::vector<int32_t> days;
  // Two stocks of group 1 over the same trading days, ring position 1000
  // (ring position q holds bar q): 1301 (slot 1) whose oldest record is an
  // empty day (dated, no prices), and 1332 (slot 2) at 777 every day, its
  // oldest bar the trading day before 1301's oldest.
  void SetUp() override {
    KabukaStoreTest::SetUp();
    PutHeader("株日_1.DAY", 1000, 1000);
    days = TradingDays(Day(2024, 6, 14), 1001);
    platform::Transaction tx;
    for (int32_t q = 1; q <= 1000; ++q) {
      const KabukaDiskRecordType a =
          Rec(q == 1 ? Bar(days[1], 0, 0, 0, 0) : Bar(days[size_t(q)], 500, 510, 490, 505, 100));
      PutRecord("株日_1.DAY", RecNo(1, q), &a);
      const KabukaDiskRecordType b = Rec(Bar(days[size_t(q - 1)], 777, 777, 777, 777, 100));
      PutRecord("株日_1.DAY", RecNo(2, q), &b);
    }
    ASSERT_TRUE(tx.Commit());
  }
};

}  // namespace

// A full load fills rows 1..1000; the row before row 1 is the codec's scratch,
// left by whatever read one record last (here another stock's bar). It is no
// bar of the stock: the load gives what the snapshot reader gives.
TEST_F(BarOwnerTest, AFullLoadTakesTheScratchRowForNoBar) {
  EXPECT_EQ(KabukaRingCloseRead(1332, 2, 1).Value(), 777);
  ASSERT_EQ(BarArray[0].Date, days[0]);  // the scratch holds 1332's oldest bar
  ASSERT_TRUE(KabukaLoad(1301, 1, 1000, 1000));
  EXPECT_EQ(BarArray[1].Date, days[1]);
  EXPECT_EQ(BarArray[1].Close, 0) << "the empty day took another stock's close";
  EXPECT_EQ(BarArray[1].Open, 0);
  EXPECT_EQ(BarArray[2].Close, 505);

  auto snap = KabukaSnapshot::Open();
  ASSERT_TRUE(snap);
  ASSERT_TRUE(snap.Value()->Prepare(1301));
  auto bars = std::make_unique<BarArrayType>();
  int32_t valid = 0;
  const platform::Result<bool> read = snap.Value()->Read(1301, 1, *bars, valid);
  ASSERT_TRUE(read) << read.status().Text();
  ASSERT_TRUE(read.Value());
  EXPECT_EQ(valid, ValidBarCount);
  for (int32_t i = 1; i <= 1000; ++i)
    ASSERT_EQ(std::memcmp(&(*bars)[i], &BarArray[i], sizeof(KabukaBarRecordType)), 0) << "bar " << i;
  EXPECT_EQ(bars->Owner.Code, 1301);
  EXPECT_EQ(bars->Owner.Slot, 1);
}

// The bars name the stock, kind and generation they were read from, and keep
// naming it when a reader of another stock's bars gives them back.
TEST_F(BarOwnerTest, TheBarsNameTheStockTheyWereReadFrom) {
  ASSERT_TRUE(KabukaLoad(1301, 1, 1000, 1000));
  EXPECT_TRUE(BarArrayHolds(1301, 1));
  EXPECT_FALSE(BarArrayHolds(1332, 2));
  EXPECT_FALSE(BarArrayHolds(1301, 2));
  EXPECT_EQ(KabukaDateCloseRead(1332, 2, days[5]).Value(), 777);  // loads 1332 aside
  EXPECT_TRUE(BarArrayHolds(1301, 1));
  EXPECT_EQ(BarArray[2].Close, 505);
  CurAshi = AshiType::Week;
  EXPECT_FALSE(BarArrayHolds(1301, 1));
  CurAshi = AshiType::Day;
  HiashiGeneration = 23;
  EXPECT_FALSE(BarArrayHolds(1301, 1));
  HiashiGeneration = 0;  // the live files, as -1
  EXPECT_TRUE(BarArrayHolds(1301, 1));
  // A stock without a price file: its rows cleared, the bars its own.
  ASSERT_TRUE(KabukaLoad(2001, 1, 1000, 1000));
  EXPECT_TRUE(BarArrayHolds(2001, 1));
  EXPECT_EQ(BarArray[1000].Date, 0);
  // The stock's list entry gives the slot for slot 0.
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 1332;
  MeigaraList[1].Slot = 2;
  ASSERT_TRUE(KabukaLoad(1332, 0, 1000, 1000));
  EXPECT_TRUE(BarArrayHolds(1332, 2));
  EXPECT_EQ(BarArray[1000].Close, 777);
}
