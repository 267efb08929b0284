// Peak and trough annual rates: fixed series against a plain re-computation,
// the reversal thresholds, the bars rated for a view, the first counted leg
// and the rounding of the mean leg length.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MeigaraCmdFixture.h"
#include "chart/ChartCal.h"
#include "chart/ChartSystemLines.h"
#include "lists/MeigaraYamaTani.h"

namespace lists_test {
namespace {

struct Ohlc {
  int32_t o, h, l, c;
};

// Bars from bar `first` on (dated), the rest of the array cleared.
void SetBars(int32_t first, const std::vector<Ohlc>& bars) {
  for (int32_t k = BarArrayFirst; k <= BarArrayLast; ++k) BarArray[k] = KabukaBarRecordType{};
  for (size_t i = 0; i < bars.size(); ++i) {
    KabukaBarRecordType& b = BarArray[first + int32_t(i)];
    b.Date = static_cast<uint16_t>(40000 + first + int32_t(i));
    b.Open = bars[i].o;
    b.High = bars[i].h;
    b.Low = bars[i].l;
    b.Close = bars[i].c;
  }
}

// A bar that closes at c with a small range.
Ohlc At(int32_t c) { return {c, c + 2, c - 2, c}; }

// The rule written out plainly: the turns first, then the legs between them.
struct Plain {
  bool counted = false;
  int32_t year = 0, cho = 0, stop = 0;
};
Plain PlainRates(int32_t from, int32_t to, int32_t r) {
  const double down = float(200 - r) / float(200 + r), up = float(200 + r) / float(200 - r);
  auto rnd = [](double x) { return int32_t(std::nearbyint(x)); };
  struct Leg {
    double ratio, super;
    int32_t len, gap;
  };
  std::vector<Leg> legs;
  bool rising = true;  // rising or undecided
  int32_t P = 0, T = 300000, pAt = 0, tAt = 0, pStop = 0, tStop = 0, downAt = 0, upAt = 0, stop = 0;
  for (int32_t k = from; k <= to; ++k) {
    const KabukaBarRecordType& b = BarArray[k];
    if (!b.Date) continue;
    if (rising) {
      if (b.High > P) {
        P = b.High, pAt = k, pStop = rnd(float(P) * float(down));
        stop = std::max({stop, b.Open, b.Close});
      } else if (b.Close > 0 && b.Close < pStop) {
        rising = false, downAt = k;
        if (T != 300000 && T != 0)
          legs.push_back({double(float(P - T) / float(T)), double(float(pStop - tStop) / float(tStop)), pAt - tAt,
                          std::abs(downAt - upAt)});
        T = b.Low, tAt = k, tStop = rnd(float(T) * float(up));
        stop = std::min(b.Open, b.Close);
      } else {
        stop = std::max({stop, b.Open, b.Close});
      }
    }
    if (!rising) {
      if (b.Low > 0 && b.Low < T) {
        T = b.Low, tAt = k, tStop = rnd(float(T) * float(up));
        stop = std::min({stop, b.Open, b.Close});
      } else if (b.Close > tStop) {
        rising = true, upAt = k;
        if (P != 0)
          legs.push_back({double(float(P - T) / float(P)), double(float(pStop - tStop) / float(pStop)), tAt - pAt,
                          std::abs(upAt - downAt)});
        P = b.High, pAt = k, pStop = rnd(float(P) * float(down));
        stop = std::max(b.Open, b.Close);
      } else {
        stop = std::min({stop, b.Open, b.Close});
      }
    }
  }
  Plain out;
  out.stop = stop;
  if (legs.empty()) return out;
  double ratio = 0, super = 0, len = 0, gap = 0;
  for (const Leg& l : legs) ratio += l.ratio, super += l.super, len += l.len, gap += l.gap;
  const double n = double(legs.size());
  const int32_t L = rnd(len / n + 0.5), G = rnd(gap / n + 0.5);
  out.counted = true;
  out.year = L ? rnd(ratio / n / L * 250000 + 0.5) : 0;
  out.cho = G ? rnd(super / n / G * 250000 + 0.5) : 0;
  return out;
}

class YamaTaniTest : public MeigaraCmdTest {
 protected:
  void SetUp() override {
    MeigaraCmdTest::SetUp();
    YamaTaniBairitu = 8;
    StopOrderPrice = 0;
    ViewFirstBar = 0;
    ViewLastBar = 1000;
    code_ = MeigaraList[2].Code;
  }
  // Rates entry 2 with the rates preset to a mark.
  YamaTaniRate Rate() {
    YamaTaniRates[code_] = {-7, -7};
    YamaTaniCalc(0, 130, 2);
    return YamaTaniRateOf(code_);
  }
  int32_t code_ = 0;
};

TEST_F(YamaTaniTest, SwingingSeriesAgreeWithAPlainRecomputation) {
  struct View {
    int32_t first, last, from;
  } views[] = {{851, 1000, 852}, {100, 1000, 261}, {0, 1000, 261}, {700, 950, 701}};
  for (uint32_t seed : {1u, 7u, 42u}) {
    // A walk with swings of a few percent to a few tens of percent.
    std::vector<Ohlc> bars;
    uint32_t x = seed;
    double price = 2000;
    int dir = 1;
    for (int i = 0; i < 1000; ++i) {
      x = x * 1664525u + 1013904223u;
      if ((x >> 28) == 0) dir = -dir;
      price *= 1 + dir * 0.012 + (int((x >> 8) % 100) - 50) / 4000.0;
      const int32_t c = int32_t(price), o = int32_t(price * (1 + (int((x >> 4) % 20) - 10) / 1000.0));
      bars.push_back({o, std::max(o, c) + int32_t(x % 15), std::min(o, c) - int32_t((x >> 12) % 15), c});
    }
    SetBars(1, bars);
    for (int32_t r : {8, 15}) {
      for (const View& v : views) {
        ViewFirstBar = v.first;
        ViewLastBar = v.last;
        YamaTaniBairitu = r;
        StopOrderPrice = 0;
        const YamaTaniRate got = Rate();
        const Plain want = PlainRates(v.from, v.last, r);
        ASSERT_TRUE(want.counted) << seed;
        EXPECT_NEAR(got.YearRate, want.year, 1) << seed << " r " << r << " from " << v.first;
        EXPECT_NEAR(got.ChoYearRate, want.cho, 1) << seed << " r " << r << " from " << v.first;
        EXPECT_EQ(StopOrderPrice, want.stop) << seed;
      }
    }
  }
}

TEST_F(YamaTaniTest, EightPercentTurnsAtSevenPointSevenDownAndEightPointThreeUp) {
  // Peak 1000: its stop is 923, a close of 922 turns down (the tracked price
  // drops to the bar's lower body end), 923 does not.
  for (int32_t close : {923, 922}) {
    SetBars(261, {{1000, 1000, 1000, 1000}, {990, 995, 915, close}});
    StopOrderPrice = 0;
    Rate();
    EXPECT_EQ(StopOrderPrice, close == 922 ? 922 : 1000) << close;
  }
  // Trough 900: its stop is 975, a close of 976 turns up, 975 does not.
  for (int32_t close : {975, 976}) {
    SetBars(261, {{1000, 1000, 1000, 1000}, {950, 955, 900, 920}, {950, 980, 940, close}});
    StopOrderPrice = 0;
    const YamaTaniRate r = Rate();
    EXPECT_EQ(StopOrderPrice, close == 976 ? 976 : 920) << close;
    // The fall is counted at the turn: (1000 - 900) / 1000 over a leg of 1 bar (L = round(1.5) = 2).
    if (close == 976) {
      EXPECT_NEAR(r.YearRate, 12500, 1);
      EXPECT_EQ(r.YearRate, PlainRates(261, 1000, 8).year);
    } else {
      EXPECT_EQ(r.YearRate, -7);
    }
  }
}

TEST_F(YamaTaniTest, TheFirstRiseIsNotCountedAndTheFallIs) {
  // 1000 -> 1200 -> 1000 -> up again.
  std::vector<Ohlc> bars;
  for (int i = 0; i <= 20; ++i) bars.push_back(At(1000 + i * 10));   // peak high 1202 at bar 20
  for (int i = 1; i <= 20; ++i) bars.push_back(At(1200 - i * 10));   // trough low 998 at bar 40
  for (int i = 1; i <= 10; ++i) bars.push_back(At(1000 + i * 10));
  SetBars(261, bars);
  const YamaTaniRate r = Rate();
  const float ratio = float(1202 - 998) / float(1202);
  // One leg (the fall) of 20 bars: L = round(20.5) = 20.
  EXPECT_EQ(r.YearRate, int32_t(std::nearbyint(double(ratio) / 20 * 250000 + 0.5)));
  EXPECT_EQ(r.YearRate, PlainRates(261, 1000, 8).year);
}

TEST_F(YamaTaniTest, MeanLegOf19And20BothGiveTwenty) {
  auto run = [&](int fallBars) {
    std::vector<Ohlc> bars{At(1000), At(1100), At(1200)};  // peak high 1202 at bar 2
    for (int i = 1; i <= fallBars; ++i) bars.push_back(At(1200 - i * 200 / fallBars));  // trough at bar 2 + fallBars
    for (int i = 1; i <= 5; ++i) bars.push_back(At(1000 + i * 40));
    SetBars(261, bars);
    return Rate();
  };
  const YamaTaniRate r19 = run(19), r20 = run(20);
  const float ratio = float(1202 - 998) / float(1202);
  const int32_t want = int32_t(std::nearbyint(double(ratio) / 20 * 250000 + 0.5));
  EXPECT_EQ(r19.YearRate, want);
  EXPECT_EQ(r20.YearRate, want);
}

TEST_F(YamaTaniTest, NoTurnKeepsTheRatesAndRateZeroBecomesEight) {
  std::vector<Ohlc> bars;
  for (int i = 0; i < 300; ++i) bars.push_back(At(1000 + i * 5));
  SetBars(261, bars);
  YamaTaniBairitu = 0;
  const YamaTaniRate r = Rate();
  EXPECT_EQ(YamaTaniBairitu, 8);
  EXPECT_EQ(r.YearRate, -7);
  EXPECT_EQ(r.ChoYearRate, -7);
  // A first bar other than 0 rates nothing.
  YamaTaniRates[code_] = {-7, -7};
  YamaTaniCalc(5, 130, 2);
  EXPECT_EQ(YamaTaniRateOf(code_).YearRate, -7);
}

TEST_F(YamaTaniTest, CommandRatesEveryStockAndSetsTheOrderName) {
  TeisuRec.SimDispFlags = 1;
  ASSERT_TRUE(YamaTaniYearRatio());
  EXPECT_EQ(MeigaraSortName, "");
  TeisuRec.SimDispFlags = 0;
  ASSERT_TRUE(YamaTaniYearRatio());  // no price files: no bars, no rates
  EXPECT_EQ(MeigaraSortName, "年利益率順");
  EXPECT_EQ(CurMeigaraCode, MeigaraList[MeigaraCount].Code);
  // In a pair list the columns are titled and left empty.
  ChartKind = ChartKindType::Saya;
  SayaGridSetup(ListModeSaya, 3);
  MeigaraSortName.clear();
  ASSERT_TRUE(YamaTaniYearRatio());
  EXPECT_EQ(MeigaraGrid.Cell(19, 0), " 山谷年率");
  EXPECT_EQ(MeigaraGrid.Cell(20, 0), "山谷超年率");
  EXPECT_EQ(MeigaraGrid.Cell(21, 0), "");
  EXPECT_EQ(MeigaraGrid.ColWidth(21), 60);
  EXPECT_EQ(MeigaraSortName, "年利益率順");
}

}  // namespace
}  // namespace lists_test
