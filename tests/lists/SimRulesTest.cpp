// The simulation rules over fixed indicator tables and bars.
#include <gtest/gtest.h>

#include <memory>

#include "lists/SimRules.h"
#include "store/TeisuIO.h"

namespace {

std::unique_ptr<IndicatorTables> Tables() {
  auto t = std::make_unique<IndicatorTables>();
  t->Clear();
  return t;
}

TEST(SimRulesTest, LineDirectionAndTurnFollowTheLastFourValues) {
  struct Case {
    float a, p1, p2, p3;
    uint8_t dir, turn;
  } cases[] = {
      {12, 11, 10, 9, 1, 0},     // rising
      {12, 11, 12, 9, 0, 1},     // turned up after a fall
      {12, 11, 11, 10, 1, 0},    // flat one bar, rising before
      {12, 11, 11, 13, 0, 1},    // p3 > p2 = p1 < a: turned up, not rising
      {10, 11, 12, 13, 255, 0},  // falling
      {10, 11, 10, 13, 0, 255},  // turned down
      {10, 11, 11, 12, 255, 0},  // flat one bar, falling before
      {10, 11, 11, 9, 0, 255},   // turned down after a flat bar
      {11, 11, 10, 0, 1, 0},     // flat for two bars, rising before: rising
      {11, 11, 12, 0, 255, 0},   // flat for two bars, falling before
      {11, 11, 11, 10, 0, 0},    // flat
      {12, 11, 11, 11, 0, 0},    // rising from a flat stretch: nothing
  };
  for (const Case& c : cases) {
    uint8_t dir = 9, turn = 9;
    HeikinLineTurnCheck(c.a, c.p1, c.p2, c.p3, dir, turn);
    EXPECT_EQ(dir, c.dir) << c.a << " " << c.p1 << " " << c.p2 << " " << c.p3;
    EXPECT_EQ(turn, c.turn) << c.a << " " << c.p1 << " " << c.p2 << " " << c.p3;
  }
}

// A row of the tables at bar b with its neighbours set.
struct BarValues {
  float ds = 0, dm = 0, k = 50, d = 50, rci = 0, es = 0, el = 0;
};
AshiSigns SignsOf(const BarValues& v) {
  auto t = Tables();
  constexpr int b = 500;
  t->AverageTable[b].Deviation2 = v.ds;
  t->AverageTable[b].Deviation3 = v.dm;
  t->IndicatorTable[b].StcasShortFast = v.k;
  t->IndicatorTable[b].StcasShortSlow = v.d;
  t->RciTable[b].RciLineShort = v.rci;
  t->IndicatorTable[b].EnergyRatioShort = v.es;
  t->IndicatorTable[b].EnergyRatioLong = v.el;
  return AshiSignsEval(*t, b, 1, 1);
}

TEST(SimRulesTest, BarAnalysisThresholds) {
  struct Case {
    BarValues v;
    uint8_t highLow, plusMinus;
    uint16_t kairi;
  } cases[] = {
      {{.k = 85, .d = 79}, 0, 1, 0},            // stochastics plus, not 80
      {{.k = 85, .d = 81}, 1, 1, 0},
      {{.k = 15, .d = 19}, 2, 2, 0},
      {{.k = 55, .d = 45}, 0, 0, 0},            // neither side
      {{.rci = 0}, 0, 0, 0},                    // RCI exactly 0
      {{.rci = 81}, 16, 16, 0},
      {{.rci = -80}, 0, 32, 0},
      {{.rci = -81}, 32, 32, 0},
      {{.es = 60}, 64, 0, 0},                   // short energy at 60
      {{.el = 60}, 0, 0, 0},                    // long energy at 60: nothing
      {{.es = -60, .el = -60}, 128, 128, 0},
      {{.el = 60.5f}, 0, 64, 0},
      {{.ds = -10}, 0, 0, 0},
      {{.ds = -10.5f}, 0, 0, 1},
      {{.ds = -20}, 0, 0, 1},
      {{.ds = -20.5f}, 0, 0, 2},
      {{.ds = 10}, 0, 0, 0},
      {{.ds = 20}, 0, 0, 64},
      {{.ds = 20.5f}, 0, 0, 128},
      {{.dm = -15}, 0, 0, 4},
      {{.dm = -25}, 0, 0, 8},
      {{.dm = -30}, 0, 0, 16},
      {{.dm = -31}, 0, 0, 32},
      {{.dm = 15}, 0, 0, 256},
      {{.dm = 25}, 0, 0, 512},
      {{.dm = 30}, 0, 0, 1024},
      {{.dm = 30.5f}, 0, 0, 2048},
      {{.ds = -12, .dm = 22}, 0, 0, 1 | 512},
  };
  for (const Case& c : cases) {
    const AshiSigns s = SignsOf(c.v);
    EXPECT_EQ(s.HighLow, c.highLow) << c.v.k << "/" << c.v.d << " rci " << c.v.rci << " e " << c.v.es << "/" << c.v.el;
    EXPECT_EQ(s.PlusMinus, c.plusMinus) << c.v.k << "/" << c.v.d << " rci " << c.v.rci;
    EXPECT_EQ(s.Kairi, c.kairi) << c.v.ds << "/" << c.v.dm;
  }
}

TEST(SimRulesTest, MiddleDeviationOfADailyStockIsCountedButNotStored) {
  const AshiSigns s = SignsOf({.dm = 15});
  AshiCounts counts{};
  AshiSignsCount(s, counts);
  EXPECT_EQ(counts[2 * (18 - 1) + 1], 1);  // "中期乖離＋１０"
  EXPECT_STREQ(AshiLabel(18, 1), "中期乖離＋１０");
  EXPECT_FALSE(AshiFieldsOf(s, AshiType::Day).Any());
  EXPECT_TRUE(AshiFieldsOf(s, AshiType::Week).Any());
  MeigaraRecordType r{};
  AshiFieldsStore(r, AshiType::Day, s);
  EXPECT_EQ(r.KairiDay, 0);
  AshiFieldsStore(r, AshiType::Month, s);
  EXPECT_EQ(r.KairiMonth, 256u);
}

TEST(SimRulesTest, CrossesOnRoundedLinesNeedAMiddleLineTheBarBefore) {
  auto t = Tables();
  constexpr int b = 300;
  // short crosses the middle line upward; the long line crosses the middle downward
  t->AverageTable[b - 1] = {0, 99.6f, 101, 99, 0, 0, 0, 0, 0, 0, 0, 0};
  t->AverageTable[b] = {0, 102, 101.4f, 102, 0, 0, 0, 0, 0, 0, 0, 0};
  AshiSigns s = AshiSignsEval(*t, b, 1, 1);
  EXPECT_EQ(s.HighLow & (4 | 8), 4);
  EXPECT_EQ(s.PlusMinus & (4 | 8), 8);
  // a middle line that starts at b (0.4 rounds to 0 at b - 1): no cross
  t->AverageTable[b - 1].Average3 = 0.4f;
  s = AshiSignsEval(*t, b, 1, 1);
  EXPECT_EQ(s.HighLow & (4 | 8), 0);
  // parabolic reversals
  EXPECT_EQ(AshiSignsEval(*t, b, 1, 0).Parabolic, 1);
  EXPECT_EQ(AshiSignsEval(*t, b, 0, 1).Parabolic, 2);
  EXPECT_EQ(AshiSignsEval(*t, b, 0, 0).Parabolic, 0);
}

TEST(SimRulesTest, LineBitsAndTheirCounts) {
  auto t = Tables();
  constexpr int b = 200;
  for (int i = 0; i < 4; ++i) {
    const float k = static_cast<float>(i);
    // short rising, middle falling, long turned up, super-long turned down
    t->AverageTable[b - i].Average2 = 100 - k;
    t->AverageTable[b - i].Average3 = 100 + k;
    t->AverageTable[b - i].Average4 = i == 1 ? 90 : 95;
    t->AverageTable[b - i].Average5 = i == 1 ? 110 : 105;
  }
  const AshiSigns s = AshiSignsEval(*t, b, 1, 1);
  EXPECT_EQ(s.Direction, 1 | 8);
  EXPECT_EQ(s.Turn, 16 | 128);
  AshiCounts counts{};
  AshiSignsCount(s, counts);
  EXPECT_EQ(counts[0], 1);            // 短期線赤
  EXPECT_EQ(counts[3], 1);            // 中期線青
  EXPECT_EQ(counts[2 * 6], 1);        // 長期線底打
  EXPECT_EQ(counts[2 * 7 + 1], 1);    // 超期線頭打
  int total = 0;
  for (int c : counts) total += c;
  EXPECT_EQ(total, 4 + 2);  // and stochastics of 0/0: "ストキャス－", "ストキャス２０"
}

TEST(SimRulesTest, AWeeklyStoreLeavesTheDailyAndMonthlyFieldsAlone) {
  MeigaraRecordType r{};
  AshiSigns day{1, 2, 3, 4, 5, 1};
  AshiSigns month{9, 10, 11, 12, 4000, 2};
  AshiFieldsStore(r, AshiType::Day, day);
  AshiFieldsStore(r, AshiType::Month, month);
  const MeigaraRecordType before = r;
  AshiFieldsStore(r, AshiType::Week, AshiSigns{0x40, 0x20, 7, 8, 300, 1});
  EXPECT_EQ(r.HeikinTrend[0], 1);
  EXPECT_EQ(r.HeikinTurnDay, 2);
  EXPECT_EQ(r.SihyoDay[0], 3);
  EXPECT_EQ(r.SihyoDay[1], 4);
  EXPECT_EQ(r.KairiDay, 5);
  EXPECT_EQ(r.HeikinTrend[2], 9);
  EXPECT_EQ(r.KairiMonth, 4000u);
  EXPECT_EQ(r.HeikinTrend[1], 0x40);
  EXPECT_EQ(r.HeikinTurnWeek, 0x20);
  EXPECT_EQ(r.SihyoWeek[0], 7);
  EXPECT_EQ(r.SihyoWeek[1], 8);
  EXPECT_EQ(r.KairiWeek, 300u);
  EXPECT_EQ(r.Parabolic, 1 | 4 | 32);
  AshiFieldsClear(r, AshiType::Week);
  EXPECT_EQ(r.Parabolic, 1 | 32);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST(SimRulesTest, ThreePointChargeVerdicts) {
  TeisuRecordType t{};
  t.SantenBuyKairi1 = -12, t.SantenBuyKairi2 = -15, t.SantenBuyRsi = 25, t.SantenBuyVr = 70;
  t.SantenSellKairi1 = 12, t.SantenSellKairi2 = 15, t.SantenSellRsi = 70, t.SantenSellVr = 250;
  struct Case {
    float d, r, v;
    uint8_t verdict;
  } cases[] = {
      {-13, 50, 100, 2}, {-16, 20, 60, 1}, {-16, 20, 70, 2}, {-16, 25, 60, 2}, {16, 75, 100, 4},
      {16, 60, 260, 4},  {16, 60, 200, 8}, {13, 90, 300, 8}, {-12, 0, 0, 0},   {12, 100, 900, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SantenChrgEval(c.d, c.r, c.v, t), c.verdict) << c.d << " " << c.r << " " << c.v;
  EXPECT_STREQ(SantenLabel(8), "売りセミフィーバー");
}

// Tables for the QVZ test over bars 900..1000: histogram h(l), and D, R, K
// the same at every bar.
std::unique_ptr<IndicatorTables> QvzTables(const std::function<float(int)>& h, float d, float r, float k) {
  auto t = Tables();
  for (int l = 890; l <= 1000; ++l) {
    t->MacdTable[l].MacdHistogram = h(l);
    t->AverageTable[l].Deviation3 = d;
    t->RciTable[l].RciLineShort = r;
    t->IndicatorTable[l].StcasShortFast = k;
  }
  return t;
}

TEST(SimRulesTest, QvzMethodVerdictsAtTheLastBar) {
  auto troughAtPrev = [](int l) { return l < 950 ? 0.0f : l <= 999 ? -float(l - 949) : -49.0f; };
  auto falling = [](int l) { return l < 950 ? 0.0f : -float(l - 949); };
  auto peakAtPrev = [](int l) { return l < 950 ? 0.0f : l <= 999 ? float(l - 949) : 49.0f; };
  auto rising = [](int l) { return l < 950 ? 0.0f : float(l - 949); };
  struct Case {
    std::function<float(int)> h;
    float d, r, k;
    bool weekly;
    uint8_t marks;
  } cases[] = {
      {troughAtPrev, -5, -85, 30, false, 1},   // buy on the histogram
      {falling, -5, -85, 30, false, 2},        // still falling: buy
      {troughAtPrev, -5, -85, 30, true, 16},   // the weekly values
      {peakAtPrev, 5, 85, 60, false, 4},       // sell on the histogram
      {rising, 5, 85, 60, false, 8},           // peaking at b: sell
      {troughAtPrev, 5, -85, 30, false, 0},    // deviation on the wrong side
      {troughAtPrev, -5, -85, 60, false, 0},   // stochastics not low enough
      {rising, 5, 85, 40, false, 0},
  };
  for (const Case& c : cases) {
    auto t = QvzTables(c.h, c.d, c.r, c.k);
    EXPECT_EQ(QVZSihyoEval(*t, 900, 1000, 1000, c.weekly), c.marks) << c.d << " " << c.r << " " << c.k;
  }
}

TEST(SimRulesTest, QvzSellOnTheHistogramFiresOnceUntilRearmed) {
  // peak at 990, then falling slowly with the conditions met all along
  auto h = [](int l) { return l < 950 ? 0.0f : l <= 990 ? float(l - 949) : float(41 - (l - 990) * 0.5); };
  auto t = QvzTables(h, 5, 85, 60);
  EXPECT_EQ(QVZSihyoEval(*t, 900, 991, 1000, false), 4);   // the first bar after the peak
  EXPECT_EQ(QVZSihyoEval(*t, 900, 1000, 1000, false), 8);  // later bars: plain sell
  // stochastics at or below 50 on one bar arm it again
  t->IndicatorTable[995].StcasShortFast = 40;
  EXPECT_EQ(QVZSihyoEval(*t, 900, 996, 1000, false), 4);
  // signs that hold only at earlier bars mark nothing
  auto calm = QvzTables(h, 5, 85, 60);
  for (int l = 999; l <= 1000; ++l) calm->IndicatorTable[l].StcasShortFast = 40;
  EXPECT_EQ(QVZSihyoEval(*calm, 900, 1000, 1000, false), 0);
}

TEST(SimRulesTest, QvzRunsKeepTheOtherKindAndCountOnlyTheirOwn) {
  struct Case {
    uint8_t before, marks;
    bool weekly;
    uint8_t after;
    int32_t verdict;
  } cases[] = {
      {1, 0, true, 1, -1},          // a weekly run keeps the daily 1 and does not count it
      {1 | 32, 64, true, 1 | 64, 2},  // its own weekly value replaced, the daily kept
      {1 | 32, 2, false, 2 | 32, 1},  // a daily run keeps the weekly 32
      {0xFF, 0, false, 0xF0, -1},
      {0, 0, false, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QvzSihyoMerge(c.before, c.marks, c.weekly), c.after) << int(c.before) << " " << int(c.marks);
    EXPECT_EQ(QvzVerdictOf(c.marks, c.weekly), c.verdict) << int(c.marks);
  }
  // a byte with a daily and a weekly verdict counts under the run's own one
  EXPECT_EQ(QvzVerdictOf(1 | 32, false), 0);
  EXPECT_EQ(QvzVerdictOf(1 | 32, true), 1);
  EXPECT_STREQ(QvzLabel(0), "買ＱＶＺヒストグラム");
}

TEST(SimRulesTest, PointFigureBoxes) {
  struct Case {
    int32_t p;
    bool percent;
    int32_t box, up;
  } cases[] = {
      {190, false, 5, 190},   {197, false, 5, 200},     {200, false, 5, 200},       {205, false, 10, 210},
      {1000, false, 10, 1000}, {1001, false, 20, 1020}, {5001, false, 100, 5100},   {10001, false, 200, 10200},
      {20001, false, 500, 20500}, {99, true, 1, 99},     {250, true, 2, 250},        {251, true, 3, 252},
      {1250, true, 12, 1260},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PnFBox(c.p, c.percent), c.box) << c.p;
    EXPECT_EQ(PnFUp(c.p, c.percent), c.up) << c.p;
  }
}

// Daily bars 799..1000 with closes from `close`.
std::unique_ptr<BarArrayType> RuleBars(const std::function<int32_t(int)>& close) {
  auto bars = std::make_unique<BarArrayType>();
  *bars = {};
  for (int l = 790; l <= 1000; ++l) {
    (*bars)[l].Date = static_cast<uint16_t>(40000 + l);
    (*bars)[l].Close = close(l);
  }
  return bars;
}

TEST(SimRulesTest, PointFigureSignalsAtTheLastBar) {
  struct Case {
    const char* what;
    std::function<int32_t(int)> close;
    uint8_t wanted, flags;
    int32_t box;
  } cases[] = {
      // 190 -> 230 in the first column (5- then 10-yen boxes), one more box at 1000: double top, r1 = 0
      {"double top", [](int l) { return l < 800 ? 190 : l < 1000 ? 230 : 240; }, 254, 2, 10},
      {"two boxes down", [](int l) { return l < 800 ? 190 : l < 1000 ? 230 : 211; }, 254, 0, 10},
      {"three boxes down", [](int l) { return l < 800 ? 190 : l < 1000 ? 230 : 200; }, 254, 4, 5},
      // down, then up three boxes at 1000: reversal up, off by default
      {"reversal up, 254", [](int l) { return l < 800 ? 300 : l < 1000 ? 250 : 280; }, 254, 0, 10},
      {"reversal up, 255", [](int l) { return l < 800 ? 300 : l < 1000 ? 250 : 280; }, 255, 1, 10},
      // the second box of a column past r1 marks nothing
      {"later box", [](int l) { return l < 800 ? 190 : l < 999 ? 230 : l < 1000 ? 240 : 250; }, 254, 0, 10},
      {"double bottom", [](int l) { return l < 800 ? 300 : l < 1000 ? 250 : 240; }, 254, 8, 10},
  };
  for (const Case& c : cases) {
    auto bars = RuleBars(c.close);
    const PnFResult r = PointFigureEval(*bars, 1000, 1000, c.wanted, false);
    EXPECT_EQ(r.Flags, c.flags) << c.what;
    EXPECT_EQ(r.Box, c.box) << c.what;
  }
  EXPECT_STREQ(PnFLabel(1), "買い反転上昇");
}

TEST(SimRulesTest, TKMethodBreaksAboveNineHighsOnTwiceTheirVolume) {
  // nine bars before b = 20: highs 100..108, volumes 1000 (average 1000)
  auto bars = std::make_unique<BarArrayType>();
  auto reset = [&] {
    *bars = BarArrayType{};
    for (int32_t i = 1; i <= 30; ++i) {
      (*bars)[i].Date = static_cast<uint16_t>(40000 + i);
      (*bars)[i].High = 100 + (i - 11);
      (*bars)[i].Close = 95;
      (*bars)[i].Volume = 1000;
    }
  };
  struct Case {
    const char* what;
    int32_t close;
    float volume;
    int32_t undatedBar;  // one of the bars made undated (0: none)
    int32_t b;
    bool tested, hit;
  } cases[] = {
      {"above both", 109, 2001, 0, 20, true, true},
      {"close on the high", 108, 5000, 0, 20, true, false},
      {"volume exactly twice", 120, 2000, 0, 20, true, false},
      {"a bar of the nine undated", 120, 5000, 15, 20, false, false},
      {"the bar itself undated", 120, 5000, 20, 20, false, false},
      {"fewer than nine bars before", 120, 5000, 0, 9, false, false},
      {"beyond the loaded bars", 120, 5000, 0, 31, false, false},
  };
  for (const Case& c : cases) {
    reset();
    (*bars)[c.b].Close = c.close;
    (*bars)[c.b].Volume = c.volume;
    if (c.undatedBar) (*bars)[c.undatedBar].Date = 0;
    const TKhouResult r = TKhouEval(*bars, 30, c.b);
    EXPECT_EQ(r.Tested, c.tested) << c.what;
    EXPECT_EQ(r.Hit, c.hit) << c.what;
    if (c.tested) {
      EXPECT_EQ(r.High9, 108) << c.what;
      EXPECT_DOUBLE_EQ(r.VolumeAvg, 1000.0) << c.what;
    }
  }
}

}  // namespace
