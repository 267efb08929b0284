// The position-plan panel: share sizing, the price steps, the loss-cut exit,
// the exit block, the mark-to-market and the recording of the marker in the
// results book; what the panel keeps in the stock data record.
#include "StockSubject.h"
#include "PanelFixture.h"

#include "ScriptedDialogs.h"
#include "chart/ChartPlan.h"
#include "chart/ChartSystemLines.h"
#include "platform/Clock.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "util/TextAdm.h"

namespace chart_test {
namespace {

class PlanTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    TeisuRec.ZenGamenFlags |= 2;
    TeisuRec.SimDispFlags |= 1;
    PlanPanelFlags = 1;
  }
  // A what-if marker bought at bar `bar` for `price` yen.
  void Marker(int32_t bar, int32_t price, int32_t shares = 100, int32_t direction = 1) {
    SikakeMark = SikakeMarkRecordType{};
    SikakeMark.ShikakeDay = BarArray[bar].Date;
    SikakeMark.ShikakePrice = price * 100;
    SikakeMark.Kabusu = shares;
    SikakeMark.Direction = direction;
  }
};

TEST_F(PlanTest, SharesForACapitalTakeWholeUnitsAndOneMoreWithinTenPercent) {
  const struct {
    int32_t capital, unit, yen, shares;
  } cases[] = {
      {300000, 100, 1234, 200},   // 2 units cost 246,800; 3 cost 370,200 (1.234 x the capital)
      {300000, 100, 1000, 300},   // 3 units cost the capital exactly
      {300000, 100, 1050, 300},   // 2 units 210,000; 3 cost 315,000, within 1.1 x
      {300000, 100, 1400, 200},   // 3 would cost 420,000
      {300000, 1000, 500, 1000},  // one unit at least, even above the capital
      {300000, 0, 1234, 0},       // no trading unit: no shares
  };
  for (const auto& c : cases) {
    MeigaraList[1].Tani = static_cast<uint16_t>(c.unit);
    PlanEntryPrice = c.yen * 100;
    EXPECT_EQ(PlanSharesCalc(c.capital), c.shares) << c.capital << " " << c.unit << " " << c.yen;
  }
}

TEST_F(PlanTest, PriceStepsAreFivePercentThreePercentAndTheStopPercent) {
  // SimSonGiri in tenths of a percent; below 50 the stop step is 5 %
  const struct {
    uint8_t sonGiri;
    int32_t direction;
    const char* target;
    const char* addOn;
    const char* stop;
  } cases[] = {
      {5, 1, "  1295/61", "  1196/37", "  1172/61"},
      {80, 1, "  1295/61", "  1196/37", "  1135/98"},
      {80, -1, "  1172/61", "  1271/37", "  1332/98"},
  };
  for (const auto& c : cases) {
    TeisuRec.SimSonGiri = c.sonGiri;
    Marker(950, 1234, 100, c.direction);
    Draw();
    EXPECT_EQ(ValueOf("目標株価/刻"), c.target) << int(c.sonGiri);
    EXPECT_EQ(ValueOf("増玉株価/刻"), c.addOn) << int(c.sonGiri);
    EXPECT_EQ(ValueOf("損切株価/刻"), c.stop) << int(c.sonGiri);
    EXPECT_EQ(ValueOf("仕掛株価"), FormatNum2(1234, 8));
    EXPECT_EQ(ValueOf("株数"), FormatNum2(100, 8));
    EXPECT_EQ(ValueOf(c.direction > 0 ? "買資金" : "売資金"), FormatNum2(123400, 8));
  }
}

TEST_F(PlanTest, MarkerWithoutSharesTakesTheSharesForTheDefaultCapital) {
  Marker(950, 1234, 0);
  Draw();
  EXPECT_EQ(SikakeMark.Kabusu, 200);
  EXPECT_EQ(SimShikin, 300000);
  EXPECT_EQ(ValueOf("株数"), FormatNum2(200, 8));
}

TEST_F(PlanTest, LossCutExitsAtTheOpenOfAGapOrAtTheLevel) {
  // level of a long entry at 1,000 yen with SimSonGiri 50: 1000 / 1.05 -> 952
  TeisuRec.SimSonGiri = 50;
  EXPECT_EQ(PlanLossCutLevel(100000, 1), 952);
  EXPECT_EQ(PlanLossCutLevel(100000, -1), 1050);
  const struct {
    int32_t direction, open, high, low;
    int32_t bar, price;
  } cases[] = {
      {1, 940, 960, 930, 901, 94000},     // opens below the level: at the open
      {1, 990, 995, 950, 901, 95200},     // trades below it: at the level
      {1, 990, 995, 953, 0, 0},           // never below it
      {-1, 1060, 1070, 1055, 901, 106000},
      {-1, 1000, 1051, 990, 901, 105000},
  };
  for (const auto& c : cases) {
    for (int32_t i = 901; i <= 905; ++i) {
      auto& b = BarArray[i];
      b.Open = 1000, b.High = 1010, b.Low = 990, b.Close = 1000;
    }
    auto& b = BarArray[901];
    b.Open = c.open, b.High = c.high, b.Low = c.low;
    int32_t price = 0;
    const int32_t level = PlanLossCutLevel(100000, c.direction);
    EXPECT_EQ(PlanLossCutScan(900, 905, level, c.direction, price), c.bar) << c.open;
    if (c.bar) {
      EXPECT_EQ(price, c.price) << c.open;
    }
  }
}

TEST_F(PlanTest, ExitOnTheLiveQuoteBarShowsTheNextTradingDay) {
  Marker(990, 1234);
  BarArray[1001] = BarArray[1000];
  BarArray[1001].Date = static_cast<uint16_t>(NextTradingDay(BarArray[1000].Date));
  SikakeMark.KessaiDay = BarArray[1001].Date;
  SikakeMark.KessaiPrice = 130000;
  Draw();
  EXPECT_EQ(PlanExitBar, 1001);
  EXPECT_EQ(ValueOf("決裁"), DateToYmd(NextTradingDay(BarArray[1000].Date)));
  EXPECT_EQ(ValueOf("利益"), FormatNum2((1300 - 1234) * 100, 8));
  EXPECT_TRUE(canvas_.Saw("☆"));
  EXPECT_FALSE(canvas_.Saw("★"));
}

TEST_F(PlanTest, MarkToMarketCountsOnlyTheAddOnsTakenByThatBar) {
  Marker(900, 1000);
  SikakeMark.Zougyoku[0] = {BarArray[950].Date, 97000};
  Draw();
  for (const int32_t bar : {920, 960}) {
    canvas_.texts.clear();
    const int32_t steps = bar < 950 ? 1 : 2;
    const int32_t invested = 100000 + (steps == 2 ? 97000 : 0);
    PlanPanelHoverDraw(bar);
    const int32_t v = BarArray[bar].Close * 100;
    EXPECT_EQ(PlanStepCount, steps) << bar;
    EXPECT_EQ(PlanInvested, invested) << bar;
    EXPECT_EQ(ValueOf("売決裁資金"), FormatNum0(double(v) * steps, 8)) << bar;
    EXPECT_EQ(PlanProfit, v * steps - invested) << bar;
  }
}

// The mark-to-market of the bar under the pointer: at that bar when it has
// prices, else at the newest bar before it that has (an entry dated after the
// newest bar, today's slot before the day's prices are read: it valued at 0
// and counted -46,391 days from a mark with no date); no days are counted
// for a mark on or before the entry day. The plan's lines end left of the
// panel (an entry at the chart's right edge ran them through its rows).
TEST_F(PlanTest, MarkToMarketAtTheNewestPricedBarAndNoDaysBeforeTheEntry) {
  const struct {
    const char* name;
    int32_t entryBar, pointerBar, markBar;
  } cases[] = {
      {"after the entry", 950, 980, 980},
      {"before the entry", 950, 920, 920},
      {"entry after the newest bar, pointer on its slot", 1001, 1001, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlanPanelFlags = 1 | 2;
    SikakeMark = SikakeMarkRecordType{};
    MeigaraData.Shikake1Date = c.entryBar <= 1000 ? BarArray[c.entryBar].Date : NextTradingDay(BarArray[1000].Date);
    MeigaraData.Shikake1Kabuka = 123400;
    MeigaraData.Shikake1Kabusu = 100;
    MeigaraData.Shikake1Baibai = 1;
    canvas_.lines.clear();
    Draw();
    for (const auto& l : canvas_.lines) {
      if (l.y1 != l.y2) continue;  // the levels
      EXPECT_LT(std::max(l.x1, l.x2), PlanPanelX - 5) << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2;
    }
    canvas_.texts.clear();
    ViewLastBar = std::max(ViewLastBar, c.pointerBar);  // today's slot in view
    PlanPanelHoverDraw(c.pointerBar);
    const auto& mark = BarArray[c.markBar];
    EXPECT_EQ(ValueOf("値洗"), DateToYmd(mark.Date));
    EXPECT_EQ(ValueOf("値洗株価"), FormatNum2(mark.Close, 8));
    const int32_t days = mark.Date - MeigaraData.Shikake1Date;
    if (days > 0) {
      EXPECT_EQ(ValueOf("仕掛日数"), "  " + FormatNum2(days, 6) + "日");
    } else {
      EXPECT_EQ(Find("仕掛日数"), nullptr) << ValueOf("仕掛日数");
      EXPECT_TRUE(Find("損失率") || Find("利益率"));
    }
  }
}

TEST_F(PlanTest, ReversalSharesByProfitAndSide) {
  PlanShares = 100;
  const struct {
    int32_t profit, direction, value, invested, steps;
    double mark;
    int32_t o, n;
  } cases[] = {
      {10000, 1, 110000, 100000, 1, 1100, 100, 109},  // (110000 + 10000) / 1100
      {10000, -1, 90000, 100000, 1, 900, 111, 122},   // (100000 + 10000) / 900
      {-5000, 1, 95000, 100000, 1, 950, 100, 100},
      {-5000, -1, 105000, 100000, 1, 1050, 100, 90},
  };
  for (const auto& c : cases) {
    int32_t o = 0, n = 0;
    PlanReversalShares(c.profit, c.direction, c.value, c.invested, c.steps, c.mark, o, n);
    EXPECT_EQ(o, c.o) << c.profit << " " << c.direction;
    EXPECT_EQ(n, c.n) << c.profit << " " << c.direction;
  }
}

TEST_F(PlanTest, PlanSharesAreKeptInTheRecordOfThisStockOnly) {
  PlanPanelFlags = 1 | 2;
  MeigaraData.Shikake1Date = BarArray[950].Date;
  MeigaraData.Shikake1Kabuka = 123400;
  MeigaraData.Shikake1Baibai = 1;
  Draw();
  EXPECT_TRUE(canvas_.Saw("固定仕掛"));
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 200);

  // the record in memory belongs to another stock: the chart draws with its
  // own record (as saved), and keeps nothing in the other one
  ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(7203)));
  MeigaraData.Shikake1Kabusu = 0;
  MeigaraData.Code = 6758;
  Draw();
  EXPECT_EQ(MeigaraData.Code, 7203);
  EXPECT_EQ(MeigaraData.Shikake1Kabuka, 123400);
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 200);
  MeigaraData = MeigaraDataRecordType{};
  ASSERT_TRUE(MeigaraDataLoad(6758));
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 0);
}

TEST_F(PlanTest, CapitalOfZeroIsSaidInThePanelNotInABox) {
  velmora_test::ScriptedDialogs dialogs;
  SimRecordLinked = 1;
  SimSeisekiState.SimBookCapitalText = "0";
  Marker(950, 1234, 0);
  Draw();
  EXPECT_TRUE(canvas_.Saw("原資が不定です"));
  EXPECT_FALSE(canvas_.Saw("仕掛株価"));
  EXPECT_TRUE(dialogs.Shown().empty());
  // the pointer's redraw of the panel says it again
  canvas_.texts.clear();
  PlanPanelHoverDraw(980);
  EXPECT_TRUE(canvas_.Saw("原資が不定です"));
  EXPECT_FALSE(canvas_.Saw("仕掛株価"));
}

TEST_F(PlanTest, MarkerIsRecordedInTheResultsBookEntryThenExit) {
  platform::SetFixedClock(EncodeDay(2024, 3, 1));
  SimRecordLinked = 1;
  Marker(950, 1234, 100);
  SikakeMarkState = 1;
  Draw();
  EXPECT_EQ(SikakeMarkState, 0);
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordRows[1].ShikakeKabuka, 123400);
  EXPECT_EQ(SimRecordRows[1].Kabusu, 100);
  EXPECT_EQ(SimRecordRows[1].KessaiDate, 0);
  EXPECT_EQ(SimSeisekiState.SimBookDateText, "24/3/1");
  EXPECT_EQ(SimSeisekiState.SimBookCapitalText, FormatNum2(123400, 8));

  // the exit goes to the open row of the same entry price
  SikakeMark.KessaiDay = BarArray[980].Date;
  SikakeMark.KessaiPrice = 130000;
  SikakeMarkState = 2;
  Draw();
  EXPECT_EQ(SimRecordCount, 1);
  EXPECT_EQ(SimRecordRows[1].KessaiDate, BarArray[980].Date);
  EXPECT_EQ(SimRecordRows[1].KessaiKabuka, 130000);

  // a new entry opens row 2
  Marker(985, 1300, 100);
  SikakeMarkState = 1;
  Draw();
  EXPECT_EQ(SimRecordCount, 2);
  EXPECT_EQ(SimRecordRows[2].ShikakeKabuka, 130000);
  platform::SetClock(nullptr);
}

}  // namespace
}  // namespace chart_test
