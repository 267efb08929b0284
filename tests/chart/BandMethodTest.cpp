// The 5-day QVZ band method: its levels against a plain re-computation from
// the true ranges, its fills, the rows of the trade table and the method step.
#include "PanelFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/ChartBandMethod.h"
#include "app/Navigator.h"
#include "util/TextAdm.h"

namespace chart_test {
namespace {

using BandMethodTest = PanelTest;

// True range of bar i: from the lower of its low and the previous close to
// the higher of its high and the previous close.
int32_t TrueRange(int32_t i) {
  const int32_t c = BarArray[i - 1].Close;
  return std::max(BarArray[i].High, c) - std::min(BarArray[i].Low, c);
}

struct PlainRun {
  std::vector<BandMethodLevel> levels;
  std::vector<BandMethodRow> trades;
};

// Levels from the mean true range of the last five bars times the method's
// factor, ratcheting while a position is held; a trade where a bar passes
// the previous bar's level.
PlainRun PlainBand(int32_t first, int32_t last, double factor) {
  PlainRun r;
  int32_t p = 0, prevBuy = 0, prevSell = 0;
  for (int32_t i = first - 5; i <= last; ++i) {
    double tr = 0;
    for (int32_t k = i - 4; k <= i; ++k) tr += TrueRange(k);
    const double w = tr / 5 * factor, close = BarArray[i].Close;
    int32_t buy = int32_t(std::trunc(close + w)), sell = int32_t(std::trunc(close - w));
    if (p == 1) sell = std::max(sell, prevSell);
    if (p == -1) buy = std::min(buy, prevBuy);
    r.levels.push_back({i, buy, sell, 0});
    const auto& b = BarArray[i];
    if (i >= first + 2) {
      if (b.Low < prevSell) {
        if (p >= 0) r.trades.push_back({BandMethodRow::Sell, i, std::min(b.Open, prevSell)});
        p = -1;
      } else if (b.High > prevBuy && prevBuy != 0) {
        if (p <= 0) r.trades.push_back({BandMethodRow::Buy, i, std::max(b.Open, prevBuy)});
        p = 1;
      }
    }
    prevBuy = buy;
    prevSell = sell;
  }
  return r;
}

// Levels differ only where close +- w lies within a hair of a whole yen
// (the method works in single precision).
bool SameLevel(int32_t got, int32_t want, double exact) {
  return got == want || std::fabs(exact - std::round(exact)) < 1e-3;
}

TEST_F(BandMethodTest, LevelsAndTradesMatchAPlainRecomputation) {
  const struct {
    BandMethodKind kind;
    double factor;
  } methods[] = {{BandMethodKind::Pct85, 0.85}, {BandMethodKind::Pct100, 1.0}, {BandMethodKind::Pct120, 1.2}};
  for (const auto& m : methods) {
    SCOPED_TRACE(BandMethodName(m.kind));
    const BandMethodRun run = BandMethodCompute(759, 1000, m.kind);
    const PlainRun plain = PlainBand(759, 1000, m.factor);
    ASSERT_EQ(run.Levels.size(), plain.levels.size());
    for (size_t k = 0; k < plain.levels.size(); ++k) {
      const int32_t i = plain.levels[k].Bar;
      double tr = 0;
      for (int32_t j = i - 4; j <= i; ++j) tr += TrueRange(j);
      const double w = tr / 5 * m.factor;
      EXPECT_EQ(run.Levels[k].Bar, i);
      EXPECT_TRUE(SameLevel(run.Levels[k].Buy, plain.levels[k].Buy, BarArray[i].Close + w)) << i;
      EXPECT_TRUE(SameLevel(run.Levels[k].Sell, plain.levels[k].Sell, BarArray[i].Close - w)) << i;
    }
    std::vector<BandMethodRow> trades;
    for (const auto& r : run.Rows)
      if (r.Type != BandMethodRow::Current) trades.push_back(r);
    ASSERT_EQ(trades.size(), plain.trades.size());
    ASSERT_GT(trades.size(), 4u);
    for (size_t k = 0; k < trades.size(); ++k) {
      EXPECT_EQ(trades[k].Type, plain.trades[k].Type) << k;
      EXPECT_EQ(trades[k].Bar, plain.trades[k].Bar) << k;
      EXPECT_EQ(trades[k].Price, plain.trades[k].Price) << k;
    }
    EXPECT_EQ(run.BuyTarget, run.Levels.back().Buy);
    EXPECT_EQ(run.SellTarget, run.Levels.back().Sell);
  }
}

class BandFillTest : public BandMethodTest {
 protected:
  void SetUp() override {
    BandMethodTest::SetUp();
    for (int32_t i = -4; i <= 1000; ++i) Bar(i, 1000, 1010, 990, 1000);
  }
  static void Bar(int32_t i, int32_t o, int32_t h, int32_t l, int32_t c) {
    auto& b = BarArray[i];
    b.Open = o, b.High = h, b.Low = l, b.Close = c;
    if (b.Date == 0) b.Date = 1;
  }
};

TEST_F(BandFillTest, TradesFillAtTheGapOpenOrAtTheLevel) {
  // flat bars: true range 20, levels close +- 20 at the 100 % method
  Bar(950, 970, 975, 960, 965);    // opens below the sell level 980: sold at the open
  Bar(951, 1000, 1010, 990, 1000);  // opens above the lowered buy level: bought at the open
  Bar(960, 1000, 1025, 995, 1000);  // rises through the buy level while long: no trade
  Bar(970, 1000, 1005, 960, 1000);  // falls through the sell level: sold at the level
  const BandMethodRun run = BandMethodCompute(901, 1000, BandMethodKind::Pct100);
  ASSERT_GE(run.Rows.size(), 3u);
  EXPECT_EQ(run.Rows[0].Type, BandMethodRow::Sell);
  EXPECT_EQ(run.Rows[0].Bar, 950);
  EXPECT_EQ(run.Rows[0].Price, 970);
  EXPECT_FALSE(run.Rows[0].HasProfit);  // nothing bought before
  EXPECT_EQ(run.Rows[1].Type, BandMethodRow::Buy);
  EXPECT_EQ(run.Rows[1].Bar, 951);
  EXPECT_EQ(run.Rows[1].Price, 1000);
  EXPECT_EQ(run.Rows[1].Profit, -30);
  // the capital: the buy level first, then raised to cover the loss
  EXPECT_TRUE(run.Rows[1].CapitalShown);
  EXPECT_EQ(run.Rows[1].Capital, 1030);
  EXPECT_EQ(run.Rows[1].Rate, -2);
  const BandMethodRow& s = run.Rows[2];
  EXPECT_EQ(s.Type, BandMethodRow::Sell);
  EXPECT_EQ(s.Bar, 970);
  const auto& levels = run.Levels;
  const auto prev = std::find_if(levels.begin(), levels.end(), [](const BandMethodLevel& l) { return l.Bar == 969; });
  ASSERT_NE(prev, levels.end());
  EXPECT_EQ(s.Price, prev->Sell);
  EXPECT_EQ(s.Profit, prev->Sell - 1000);
}

TEST_F(BandFillTest, TheFirstTwoBarsOfTheViewNeverTrade) {
  Bar(901, 900, 905, 880, 890);
  Bar(902, 1100, 1150, 1100, 1140);
  const BandMethodRun run = BandMethodCompute(901, 1000, BandMethodKind::Pct100);
  for (const auto& r : run.Rows) EXPECT_GT(r.Bar, 902);
}

TEST_F(BandFillTest, CurrentRowWithoutABuyShowsNoRate) {
  // no trade in the view: the last bar's row has no capital to give a rate against
  platform::Canvas* table = &canvas_;
  std::string caption;
  nav::Register(nav::ChartLineFormShow, [&](const std::string& c) {
    caption = c;
    return table;
  });
  TeisuRec.Day5QvzFlags = 2 | 64;
  Draw(100);
  nav::Unregister(nav::ChartLineFormShow);
  EXPECT_EQ(caption, "7203 テスト自動車");
  EXPECT_TRUE(canvas_.Saw("売買期日"));
  const auto* row = Find("現 ");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(TextAt(200, row->y), "");  // no rate column
  EXPECT_EQ(Day5QvzBuyTarget, 1020);
  EXPECT_EQ(Day5QvzSellTarget, 980);

  // a sell only, still no buy: no rate either
  Bar(980, 970, 975, 960, 965);
  for (int32_t i = 981; i <= 1000; ++i) Bar(i, 965, 975, 960, 965);
  const BandMethodRun run = BandMethodCompute(901, 1000, BandMethodKind::Pct100);
  ASSERT_EQ(run.Rows.size(), 2u);
  EXPECT_EQ(run.Rows[1].Type, BandMethodRow::Current);
  EXPECT_FALSE(run.Rows[1].HasRate);
}

TEST_F(BandMethodTest, MethodStepCyclesHundredHundredTwentyEightyFive) {
  const struct {
    int32_t from, to;
    const char* name;
  } cases[] = {{0, 64, "５日ＱＶＺ１００％法"},
               {64 | 1, 128 | 1, "５日ＱＶＺ１２０％法"},
               {128 | 2, 2, "５日ＱＶＺ８５％法"},
               {64 | 128, 128, "５日ＱＶＺ１２０％法"}};
  for (const auto& c : cases) {
    TeisuRec.Day5QvzFlags = c.from;
    EXPECT_EQ(Day5QvzMethodStep(), c.name) << c.from;
    EXPECT_EQ(TeisuRec.Day5QvzFlags, c.to) << c.from;
  }
}

}  // namespace
}  // namespace chart_test
