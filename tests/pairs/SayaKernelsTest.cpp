// Spread kernels on a few synthetic rows, against figures worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/PairsState.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaSeries.h"

namespace {

constexpr int64_t kEmpty = INT64_MIN;

// Rows 1..n with these closing spreads (kEmpty: an empty row); open = close.
std::unique_ptr<SayaSeriesType> SeriesOf(const std::vector<int64_t>& closes) {
  auto s = std::make_unique<SayaSeriesType>();
  for (size_t k = 0; k < closes.size(); ++k) {
    const int32_t row = int32_t(k) + 1;
    SayaBarRecordType& r = s->Bars[row];
    s->LegDateB[row] = 45000 + row;
    if (closes[k] == kEmpty) continue;
    r.Date = 45000 + row;
    r.SayaClose = r.SayaOpen = closes[k];
  }
  return s;
}

struct Bound {
  std::unique_ptr<SayaSeriesType> series;
  std::unique_ptr<SayaTablesType> tables = std::make_unique<SayaTablesType>();
  SayaKernels k;
  Bound(const std::vector<int64_t>& closes, SayaKernelParams p) : series(SeriesOf(closes)) {
    p.ViewFirstBar = 1;
    if (p.ViewLastBar == 1000) p.ViewLastBar = int32_t(closes.size());
    k.Bind(*series, p, *tables);
  }
  const SayaIndicatorRecordType& In(int32_t i) const { return tables->Indicator[i]; }
  const SayaOscRecordType& Osc(int32_t i) const { return tables->Osc[i]; }
};

TEST(SayaKernels, MovingAverage) {
  SayaKernelParams p;
  p.HeikinKikan = 3;
  Bound b({10, 20, 30, 40}, p);
  b.k.HeikinCalc();
  EXPECT_EQ(b.In(1).Heikin, 0);
  EXPECT_EQ(b.In(2).Heikin, 0);
  EXPECT_FLOAT_EQ(b.In(3).Heikin, 20);
  EXPECT_FLOAT_EQ(b.In(4).Heikin, 30);
}

// Band period 2 over 10, 30, 20, 50, 40, 80: means over 2 rows, sigma from the
// squared deviations of the 3 rows from 2 back to the row, over 2.
//   row: 2     3     4      5      6
//   mean 20    25    35     45     60
//   sq   100   25    225    25     400
//   sigma            sqrt(350/2) sqrt(275/2) sqrt(650/2)
TEST(SayaKernels, BollingerSigmaIsTheBandsOwn) {
  SayaKernelParams p;
  p.BollingerShort = 2;
  Bound b({10, 30, 20, 50, 40, 80}, p);
  b.k.BollingerCalc(1);
  const float mean[] = {0, 0, 20, 25, 35, 45, 60};
  const float sq[] = {0, 0, 100, 25, 225, 25, 400};
  const float sigma[] = {0, 0, 0, 0, std::sqrt(175.0f), std::sqrt(137.5f), std::sqrt(325.0f)};
  for (int32_t i = 1; i <= 6; ++i) {
    EXPECT_FLOAT_EQ(b.In(i).BollingerMean, mean[i]) << i;
    EXPECT_FLOAT_EQ(b.In(i).BollingerSq, sq[i]) << i;
    EXPECT_FLOAT_EQ(b.In(i).BollingerSigma, sigma[i]) << i;
  }
  // k other than 1 and 2, or a period of 0: nothing.
  SayaKernelParams none;
  Bound c({10, 30, 20, 50}, none);
  c.k.BollingerCalc(1);
  c.k.BollingerCalc(3);
  EXPECT_EQ(c.In(2).BollingerMean, 0);
}

// Period 2 over 10, (empty), 30, 40, 50: the empty row adds nothing to the
// windows that span it. Squares 225, 25, 25; sigma at row 5 from rows 3..5.
TEST(SayaKernels, AverageAndBandsOverAnEmptyRow) {
  SayaKernelParams p;
  p.HeikinKikan = 2;
  p.BollingerShort = 2;
  Bound b({10, kEmpty, 30, 40, 50}, p);
  b.k.HeikinCalc();
  b.k.BollingerCalc(1);
  const float mean[] = {0, 0, 0, 15, 35, 45};
  const float sq[] = {0, 0, 0, 225, 25, 25};
  const float sigma[] = {0, 0, 0, 0, 0, std::sqrt(137.5f)};
  for (int32_t i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(b.In(i).Heikin, mean[i]) << i;
    EXPECT_FLOAT_EQ(b.In(i).BollingerMean, mean[i]) << i;
    EXPECT_FLOAT_EQ(b.In(i).BollingerSq, sq[i]) << i;
    EXPECT_FLOAT_EQ(b.In(i).BollingerSigma, sigma[i]) << i;
  }
}

TEST(SayaKernels, BandPeriodIsCappedAt260) {
  std::vector<int64_t> closes(600);
  for (size_t k = 0; k < closes.size(); ++k) closes[k] = int64_t(k % 7) * 10;
  SayaKernelParams p;
  p.BollingerLong = 300;
  Bound b(closes, p);
  b.k.BollingerCalc(2);
  double sum = 0;
  for (int k = 0; k < 260; ++k) sum += double(closes[size_t(k)]);
  EXPECT_EQ(b.In(259).BollingerMean, 0);
  EXPECT_FLOAT_EQ(b.In(260).BollingerMean, float(sum / 260));
  EXPECT_EQ(b.In(519).BollingerSigma, 0);
  EXPECT_GT(b.In(520).BollingerSigma, 0);
}

TEST(SayaKernels, RciRanksTiesByTheirMeanPlace) {
  SayaKernelParams p;
  Bound b({30, 10, 20, 20, 50, 5, 5, 9}, p);
  b.k.RciCalc(1, 5);
  // 30 10 20 20 50: price places 4, 1, 2.5, 2.5, 5; D = 9 + 1 + 0.25 + 2.25 + 0 = 12.5
  EXPECT_FLOAT_EQ(b.Osc(5).RciShort, (1 - 6 * 12.5f / 120) * 100);
  EXPECT_EQ(b.Osc(4).RciShort, 0);  // fewer rows than the period
  b.k.RciCalc(2, 3);
  // 5 5 9: the two equal lowest share 1.5; D = 0.25 + 0.25 = 0.5
  EXPECT_FLOAT_EQ(b.Osc(8).RciLong, (1 - 6 * 0.5f / 24) * 100);
  EXPECT_FLOAT_EQ(b.Osc(5).RciShort, (1 - 6 * 12.5f / 120) * 100);  // the other line stays
}

TEST(SayaKernels, RciPeriodsUpTo255) {
  std::vector<int64_t> closes(300);
  for (size_t k = 0; k < closes.size(); ++k) closes[k] = int64_t(k);
  SayaKernelParams p;
  Bound b(closes, p);
  b.k.RciCalc(1, 255);
  EXPECT_EQ(b.Osc(254).RciShort, 0);
  EXPECT_FLOAT_EQ(b.Osc(255).RciShort, 100);
  EXPECT_FLOAT_EQ(b.Osc(300).RciShort, 100);
  b.k.RciCalc(2, 256);  // beyond what the settings byte holds: refused
  EXPECT_EQ(b.Osc(300).RciLong, 0);
}

// Period 3 over 10 20 30 20 10 40 50 30, three windows per row:
//   row 6: (30/30, 0/20, 0/10) -> 30/60 = 50
//   row 7: (40/40, 30/30, 0/20) -> 70/90; row 8: (0/20, 40/40, 30/30) -> 70/90
TEST(SayaKernels, StochasticsOverThreeWindows) {
  SayaKernelParams p;
  p.CalcWholeRange = 1;
  Bound b({10, 20, 30, 20, 10, 40, 50, 30}, p);
  b.k.StcasCalc(16, 1, 8, 3);
  EXPECT_FLOAT_EQ(b.Osc(6).StcasShortFast, 50);
  EXPECT_FLOAT_EQ(b.Osc(7).StcasShortFast, 70.0f / 90 * 100);
  EXPECT_FLOAT_EQ(b.Osc(8).StcasShortFast, 70.0f / 90 * 100);
  EXPECT_FLOAT_EQ(b.Osc(8).StcasShortSlow, (50 + 2 * (70.0f / 90 * 100)) / 3);

  // Highest equal to lowest in all three windows: 0. The long kind fills its own columns.
  Bound flat({7, 7, 7, 7, 7, 7, 7, 7}, p);
  flat.k.StcasCalc(18, 1, 8, 3);
  EXPECT_EQ(flat.Osc(8).StcasLongFast, 0);
  EXPECT_EQ(flat.Osc(8).StcasLongSlow, 0);
  EXPECT_EQ(flat.Osc(8).StcasShortFast, 0);
}

// S 2, L 3, G 2 over 10 20 30 40 20 60:
//   short: 0, 15, 25, 35, 25, 48.33; long: 0, 0, 20, 30, 25, 42.5
//   MACD from row 4: 5, 0, 5.83; signal (plain mean of 2) from row 5: 2.5, 2.92
TEST(SayaKernels, MacdWithAPlainMeanSignal) {
  SayaKernelParams p;
  p.MacdShort = 2, p.MacdLong = 3, p.MacdSignal = 2;
  Bound b({10, 20, 30, 40, 20, 60}, p);
  b.k.MacdCalc();
  EXPECT_EQ(b.Osc(1).MacdShortAverage, 0);  // the first S - 1 values
  EXPECT_FLOAT_EQ(b.Osc(2).MacdShortAverage, 15);
  EXPECT_FLOAT_EQ(b.Osc(3).MacdShortAverage, 25);
  EXPECT_FLOAT_EQ(b.Osc(3).MacdLongAverage, 20);
  EXPECT_EQ(b.Osc(3).MacdValue, 0);
  EXPECT_FLOAT_EQ(b.Osc(4).MacdValue, 5);
  EXPECT_EQ(b.Osc(4).MacdSignalLine, 0);
  EXPECT_FLOAT_EQ(b.Osc(5).MacdValue, 0);
  EXPECT_FLOAT_EQ(b.Osc(5).MacdSignalLine, 2.5f);
  EXPECT_FLOAT_EQ(b.Osc(5).MacdHistogram, -2.5f);
  const float m6 = float(25 + 35 * 2.0 / 3 - 42.5);
  EXPECT_FLOAT_EQ(b.Osc(6).MacdValue, m6);
  EXPECT_FLOAT_EQ(b.Osc(6).MacdSignalLine, (0 + m6) / 2);
  EXPECT_FLOAT_EQ(b.Osc(6).MacdHistogram, m6 - (0 + m6) / 2);
}

// Step 0.02, limit 0.2 over 100 110 120 (empty) 130 90 95.
TEST(SayaKernels, ParabolicCarriesOverAnEmptyRow) {
  SayaKernelParams p;
  p.ParabolicStep = 20, p.ParabolicLimit = 20;
  Bound b({100, 110, 120, kEmpty, 130, 90, 95}, p);
  b.k.ParabolicCalc();
  EXPECT_FLOAT_EQ(b.Osc(1).Parabolic, 100);
  EXPECT_FLOAT_EQ(b.Osc(2).Parabolic, 100);
  EXPECT_FLOAT_EQ(b.Osc(3).Parabolic, 100);
  EXPECT_EQ(b.Osc(4).Parabolic, 0);                // the empty row
  EXPECT_FLOAT_EQ(b.Osc(5).Parabolic, 100.4f);     // 100 + (110 - 100) x 0.04, not 0
  EXPECT_FLOAT_EQ(b.Osc(6).Parabolic, 130);        // turned: the old extreme
  EXPECT_FLOAT_EQ(b.Osc(7).Parabolic, float(101.576 + (130 - 101.576) * 0.08));
}

// Legs' means 1000 and 1000, rate 10: M 1000, T 100. Scan from row 3 (n = 1).
TEST(SayaKernels, SwingsUseStrictComparisonsAndRescaleAtSplits) {
  SayaKernelParams p;
  Bound b({0, 0, 500, 600, 500, 499, 450, 550, 551, 400, 299}, p);
  auto& split = const_cast<SayaBarRecordType&>(b.series->Bars[10]);
  split.Split = 2000;  // halves the running levels: peak 551 -> 275, trough 450 -> 225
  SayaSwingResult r = b.k.YamaTaniScan(1, 1000, 1000, 10);
  EXPECT_EQ(r.MeanValue, 1000);
  EXPECT_EQ(r.Distance, 100);
  ASSERT_EQ(r.Events.size(), 3u);
  // Row 5 (500) equals the peak drop: no confirmation; row 6 confirms peak 600 of row 4.
  EXPECT_EQ(r.Events[0].Kind, 1);
  EXPECT_EQ(r.Events[0].Row, 6);
  EXPECT_EQ(r.Events[0].TurnRow, 4);
  EXPECT_EQ(r.Events[0].Level, 600);
  EXPECT_EQ(r.Events[0].CrossLevel, 500);
  EXPECT_FALSE(r.Events[0].Completes);  // no trough before it
  // Row 8 (550) equals the trough rise: no confirmation; row 9 confirms trough 450 of row 7.
  const SayaSwingEvent& t = r.Events[1];
  EXPECT_EQ(t.Kind, -1);
  EXPECT_EQ(t.Row, 9);
  EXPECT_EQ(t.Level, 450);
  ASSERT_TRUE(t.Completes);
  EXPECT_EQ(t.Gain, 150);
  EXPECT_EQ(t.ExceedGain, 500 - 550);
  EXPECT_FLOAT_EQ(t.Ratio, 0.15f);
  EXPECT_EQ(t.Days, 3);
  EXPECT_EQ(t.ConfirmDays, 3);
  // After the split: peak 400 at row 10, confirmed at row 11 against trough 225.
  const SayaSwingEvent& u = r.Events[2];
  EXPECT_EQ(u.Kind, 1);
  EXPECT_EQ(u.Level, 400);
  ASSERT_TRUE(u.Completes);
  EXPECT_EQ(u.Gain, 400 - 225);
  EXPECT_EQ(u.ExceedGain, 300 - 550);  // the trough rise keeps its value
  EXPECT_EQ(u.Days, 3);
  EXPECT_EQ(u.ConfirmDays, 2);
  EXPECT_EQ(r.Count, 2);
  EXPECT_EQ(r.AverageGain, 2);  // (150 + 175) x 0.01 / 2 + 0.5, truncated
  EXPECT_EQ(r.AverageDays, 3);
  EXPECT_EQ(r.AverageConfirmDays, 3);
  EXPECT_FLOAT_EQ(r.AverageRatio, (0.15f + 0.175f) / 2);

  // A split field of 1000 (already adjusted) leaves the levels alone.
  split.Split = 1000;
  SayaSwingResult same = b.k.YamaTaniScan(1, 1000, 1000, 10);
  // Without the rescale 400 falls below the drop 451: peak 551 of row 9 is confirmed at row 10.
  ASSERT_EQ(same.Events.size(), 3u);
  EXPECT_EQ(same.Events[2].Row, 10);
  EXPECT_EQ(same.Events[2].Level, 551);
  EXPECT_EQ(same.Events[2].Gain, 551 - 450);
}

// A level of 0 is a real peak or trough (M 1000, T 100; scan from row 3):
// the swing after it completes on either side.
TEST(SayaKernels, SwingLevelsOfZeroCompleteTheNextSwing) {
  struct Event {
    int32_t kind, row, level;
    bool completes;
    int64_t gain;
  };
  struct Case {
    std::vector<int64_t> closes;
    std::vector<Event> events;
  } cases[] = {
      // A peak of 0 at row 5 (after the first turn with no peak), confirmed at row 7;
      // the trough -300 confirmed at row 9 completes the swing from that peak.
      {{0, 0, -50, -200, 0, -50, -150, -300, -100},
       {{1, 3, 0, false, 0}, {-1, 5, -200, false, 0}, {1, 7, 0, true, 200}, {-1, 9, -300, true, 300}}},
      // A trough of 0 at row 5, confirmed at row 7; the peak 300 confirmed at row 9.
      {{0, 0, 50, 200, 0, 50, 150, 300, 100},
       {{1, 5, 200, false, 0}, {-1, 7, 0, true, 200}, {1, 9, 300, true, 300}}},
  };
  for (const Case& c : cases) {
    SayaKernelParams p;
    Bound b(c.closes, p);
    SayaSwingResult r = b.k.YamaTaniScan(1, 1000, 1000, 10);
    ASSERT_EQ(r.Events.size(), c.events.size());
    for (size_t k = 0; k < c.events.size(); ++k) {
      const SayaSwingEvent& e = r.Events[k];
      EXPECT_EQ(e.Kind, c.events[k].kind) << k;
      EXPECT_EQ(e.Row, c.events[k].row) << k;
      EXPECT_EQ(e.Level, c.events[k].level) << k;
      EXPECT_EQ(e.Completes, c.events[k].completes) << k;
      EXPECT_EQ(e.Gain, c.events[k].gain) << k;
    }
    EXPECT_EQ(r.Count, 2);
  }
}

TEST(SayaKernels, SwingRateOfZeroIsEight) {
  SayaKernelParams p;
  Bound b({1, 2, 3}, p);
  EXPECT_EQ(b.k.YamaTaniScan(130, 500, 700, 0).Rate, 8);
  EXPECT_EQ(b.k.YamaTaniScan(130, 500, 700, 0).Distance, 48);  // 600 x 0.08
  EXPECT_TRUE(b.k.YamaTaniScan(130, 500, 700, 0).Events.empty());
}

// x 1, 2, (empty); y 3, 1, (empty): with the empty row as 0, r = 1 / (sqrt 2 x sqrt(42/9)).
TEST(SayaKernels, CorrelationCountsEmptyRowsAsZero) {
  auto s = std::make_unique<SayaSeriesType>();
  s->Bars[1] = SayaBarRecordType{1, 0, 0, 0, 1, 0, 0, 0, 3};
  s->Bars[2] = SayaBarRecordType{2, 0, 0, 0, 2, 0, 0, 0, 1};
  EXPECT_NEAR(SayaSoukanCalc(*s, 1, 3), 1 / (std::sqrt(2.0) * std::sqrt(42.0 / 9)), 1e-6);
  EXPECT_NEAR(SayaSoukanCalc(*s, 1, 2), -1, 1e-6);
  // A constant leg or an empty range: 0, "not computed".
  s->Bars[2].CloseValueB = 3;
  EXPECT_EQ(SayaSoukanCalc(*s, 1, 2), 0);
  EXPECT_EQ(SayaSoukanCalc(*s, 5, 4), 0);
}

// Objects on several threads at once (as the pair ranking runs them) give
// each pair the values one object gives it alone.
TEST(SayaKernels, ParallelRunsGiveTheSameValuesAsOneObject) {
  std::vector<std::unique_ptr<SayaSeriesType>> pairs;
  for (int k = 0; k < 24; ++k) {
    std::vector<int64_t> closes(400);
    for (size_t i = 0; i < closes.size(); ++i) closes[i] = int64_t((i * (k + 3)) % 97) - 40;
    pairs.push_back(SeriesOf(closes));
  }
  SayaKernelParams p;
  p.ViewFirstBar = 100, p.ViewLastBar = 400, p.HeikinKikan = 25, p.BollingerLong = 40;
  auto all = [](SayaKernels& k) {
    k.HeikinCalc();
    k.BollingerCalc(2);
    k.RciCalc(1, 9);
    k.StcasCalc(16, k.Params().ViewFirstBar, k.Params().ViewLastBar, 9);
    k.MacdCalc();
    k.ParabolicCalc();
  };
  std::vector<float> got(pairs.size());
  {
    constexpr size_t kThreads = 4;
    std::vector<std::thread> threads;
    for (size_t th = 0; th < kThreads; ++th)
      threads.emplace_back([&, th] {
        SayaKernels k;
        auto tables = std::make_unique<SayaTablesType>();
        for (size_t i = th; i < pairs.size(); i += kThreads) {
          *tables = SayaTablesType{};
          k.Bind(*pairs[i], p, *tables);
          all(k);
          const auto& t = *tables;
          got[i] = t.Indicator[400].BollingerSigma + t.Osc[400].RciShort + t.Osc[400].MacdSignalLine +
                   t.Osc[400].Parabolic + t.Osc[400].StcasShortSlow + t.Indicator[400].Heikin;
        }
      });
    for (std::thread& t : threads) t.join();
  }
  for (size_t i = 0; i < pairs.size(); ++i) {
    SayaKernels k;
    auto tables = std::make_unique<SayaTablesType>();
    k.Bind(*pairs[i], p, *tables);
    all(k);
    const auto& t = *tables;
    EXPECT_EQ(got[i], t.Indicator[400].BollingerSigma + t.Osc[400].RciShort + t.Osc[400].MacdSignalLine +
                          t.Osc[400].Parabolic + t.Osc[400].StcasShortSlow + t.Indicator[400].Heikin)
        << i;
  }
}

}  // namespace
