// The makers that read prices: the low-priced stock screen and the active
// loan-eligible list, over a small price store.
#include "StoreSetUp.h"
#include "ListFixture.h"
#include "lists/ListMenu.h"

namespace lists_test {
namespace {

// Daily bars of one stock: closes at `close`, one bar a day ending at bar 1000;
// the bars from `quietFrom` on had no trades.
void WriteBars(uint16_t code, uint16_t slot, int32_t close, int32_t quietFrom = 0) {
  BarArrayClear(BarArrayFirst, BarArrayLast);
  for (int32_t i = 1; i <= 1000 && close > 0; ++i) {
    auto& b = BarArray[i];
    b.Date = static_cast<uint16_t>(44000 + i);
    b.Open = b.High = b.Low = b.Close = close;
    b.High += 10;
    b.Volume = quietFrom != 0 && i >= quietFrom ? 0.0f : 1000.0f;
  }
  EXPECT_TRUE(velmora_test::BarBlockPut(code, slot));
}

class PriceListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    auto rec = [](uint16_t code, uint16_t slot, auto set) {
      auto r = Rec(code, set);
      r.Slot = slot;
      return r;
    };
    const std::vector<MeigaraRecordType> stocks = {
        rec(1002, 1, [](auto&) {}),
        rec(1301, 2, [](auto& r) { r.Shijo = 1, r.Torihiki = 2 | 8; }),
        rec(1302, 3, [](auto& r) { r.Shijo = 1, r.Torihiki = 2 | 8, r.Jyotai = 4, r.ScreenMark = 4; }),
        rec(1303, 4, [](auto& r) { r.Shijo = 1, r.Torihiki = 2 | 8; }),
        rec(1304, 5, [](auto& r) { r.Shijo = 1, r.Torihiki = 2 | 8, r.Jyotai = 8; }),
    };
    WriteMaster(stocks);
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = 45000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    WriteBars(1002, 1, 2001);  // TOPIX: the threshold is 1000
    WriteBars(1301, 2, 500);
    WriteBars(1302, 3, 3000, 995);  // six quiet days
    WriteBars(1303, 4, 0);          // no price at all
    WriteBars(1304, 5, 100);
    KabukaFileSetClose();
    BarArrayClear(BarArrayFirst, BarArrayLast);
    EXPECT_TRUE(MeigaraListLoad());
    std::copy(&MeigaraList[2], &MeigaraList[6], &MeigaraList[1]);
    ListEndAt(4);
    ListTitle = "ユーザー";
    CurMeigaraIndex = 3;
    CurMeigaraCode = 1303;
  }
};

TEST_F(PriceListTest, LowPriceScreenAsksBeforeItClearsAnyMark) {
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), before));
  dialogs_.No();
  EXPECT_FALSE(TeiiListMake());
  EXPECT_TRUE(dialogs_.Saw("ユーザーから低位株（Ｔｏｐｉｘの１／２以下1000）を抽出します。"));
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1302, 1303, 1304}));
  EXPECT_EQ(ListTitle, "ユーザー");
  EXPECT_EQ(CurMeigaraIndex, 3);
  EXPECT_EQ(CurMeigaraCode, 1303);
}

TEST_F(PriceListTest, LowPriceScreenMarksAndListsTheStocksAtHalfTheTopixOrBelow) {
  dialogs_.Yes();
  ASSERT_TRUE(TeiiListMake());
  // 1303 has no close (0): low-priced. 1304 is suspended: not looked at.
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1303}));
  EXPECT_EQ(ListTitle, "ユーザー");
  EXPECT_EQ(MasterRec(1301).Jyotai & 4, 4);
  EXPECT_EQ(MasterRec(1301).ScreenMark & 4, 4);
  EXPECT_EQ(MasterRec(1302).Jyotai & 4, 0);       // the old mark went
  EXPECT_EQ(MasterRec(1302).ScreenMark & 4, 4);  // the screen mark is not the screen's to clear
  EXPECT_EQ(MasterRec(1304).Jyotai & 4, 0);
  EXPECT_TRUE(canvas_.Saw("低位銘柄を抽出しています。"));
}

TEST_F(PriceListTest, LowPriceMenuShowsTheFirstStockOnlyWhenOneIsFound) {
  dialogs_.Yes();
  ASSERT_TRUE(KindTeiiClick());
  EXPECT_EQ(shown_, (std::vector<int32_t>{1}));
}

TEST_F(PriceListTest, ActiveLoanListWritesQuietDaysAndLeavesOutTheQuietStocks) {
  const int32_t keptClose = BarArray[1000].Close = 777;  // the chart's bars come back
  ASSERT_TRUE(TaisyakuKatsudouListMake());
  EXPECT_EQ(Codes(), (std::vector<int>{1301}));
  EXPECT_EQ(ListTitle, "貸借活動銘柄");
  EXPECT_EQ(MasterRec(1302).DekizuNissu, 6);
  EXPECT_EQ(MasterRec(1303).DekizuNissu, 365);  // no bar at all: a year without trades
  EXPECT_EQ(MasterRec(1301).DekizuNissu, 0);
  EXPECT_EQ(BarArray[1000].Close, keptClose);
}

}  // namespace
}  // namespace lists_test
