// The kernels over one fixed 1,000-bar series against plain re-computations
// written straight from the definitions (double precision, brute force).
#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixture.h"

using namespace kernels_test;

namespace {

// Rows run from 1 to N, as in the kernels' tables, so the reference vectors hold N + 1 entries and
// index r means the same bar everywhere; entry 0 is unused.
constexpr int N = 1000;

class CrossCheck : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    s = MakeSeries();
    LoadSeries(s);
    // The kernels then fill all rows instead of only the view; tests that need a view set this
    // back to 0 themselves.
    CalcWholeRange = 1;
  }
  Series s;

  // Seeded exponential average of x[1..N] (0 for the first n-1 values).
  std::vector<double> Ema(const std::vector<double>& x, int n, int from = 1) const {
    std::vector<double> out(N + 1, 0.0);
    double prev = 0.0, sum = 0.0;
    // i counts the values taken since `from`, so the seed, a plain mean, falls on the n-th of
    // them. With n = 3 and values 3, 6, 9, 12 the third result is 6 and the fourth is 6 + 2/4 *
    // (12 - 6) = 9.
    for (int r = from, i = 1; r <= N; ++r, ++i) {
      if (i < n) {
        sum += x[r];
      } else if (i == n) {
        sum += x[r];
        prev = sum / n;
        out[r] = prev;
      } else {
        prev = prev + 2.0 / (n + 1) * (x[r] - prev);
        out[r] = prev;
      }
    }
    return out;
  }
  std::vector<double> Closes() const {
    std::vector<double> c(N + 1, 0.0);
    for (int r = 1; r <= N; ++r) c[r] = s.close[r];
    return c;
  }
};

TEST_F(CrossCheck, SimpleAndExponentialAverages) {
  const int n = 25;
  QvzLineCalc(2, n, 0, 0);  // simple, closes
  for (int r = 1; r <= N; ++r) {
    double v = 0.0;
    // The simple average is expected one row later than its window would allow: for n = 25 row 25
    // is still 0 and row 26 averages rows 2 to 26. The exponential line below already starts at
    // row n.
    if (r > n) {
      for (int q = r - n + 1; q <= r; ++q) v += s.close[q];
      v /= n;
    }
    ASSERT_NEAR(AverageTable[r].Average2, v, 1e-3) << "row " << r;
    const double dev = v != 0.0 ? (s.close[r] - v) / v * 100.0 : 0.0;
    ASSERT_NEAR(AverageTable[r].Deviation2, dev, 1e-3) << "row " << r;
  }

  const int e = 13;
  QvzLineCalc(3, e, 1, 1);  // exponential, highs
  std::vector<double> highs(N + 1, 0.0);
  for (int r = 1; r <= N; ++r) highs[r] = s.high[r];
  const std::vector<double> ema = Ema(highs, e);
  for (int r = 1; r <= N; ++r) {
    // The tolerance grows with the average, since single precision has a fixed number of digits:
    // an average of 2000 may be off by 0.02.
    ASSERT_NEAR(AverageTable[r].Average3, ema[r], 1e-5 * std::max(1.0, ema[r])) << "row " << r;
    if (ema[r] != 0.0) {
      ASSERT_NEAR(AverageTable[r].Deviation3, (s.high[r] - ema[r]) / ema[r] * 100.0, 1e-3);
    }
  }
  // Line 2 untouched by line 3.
  EXPECT_NE(AverageTable[500].Average2, 0.0f);
}

TEST_F(CrossCheck, Macd) {
  CalcWholeRange = 0;  // MACD always works on the view
  ViewFirstBar = 1;
  ViewLastBar = N;
  MacdCalc(12, 26);
  const std::vector<double> c = Closes();
  const std::vector<double> sh = Ema(c, 12), lo = Ema(c, 26);
  std::vector<double> value(N + 1, 0.0), signal(N + 1, 0.0), hist(N + 1, 0.0), havg(N + 1, 0.0);
  // The long average exists from row 26, but the MACD value is expected only from row 27. k
  // numbers these values, so the first nine-value signal stands in row 35 and averages rows 27 to
  // 35.
  for (int r = 27; r <= N; ++r) {
    value[r] = sh[r] - lo[r];
    const int k = r - 26;
    if (k >= 9) {
      for (int q = r - 8; q <= r; ++q) signal[r] += value[q];
      signal[r] /= 9;
      hist[r] = value[r] - signal[r];
      // m numbers the histogram values, the first being in row 35. Their own nine-value average
      // therefore starts at m = 9, which is row 43.
      const int m = k - 8;
      if (m >= 9) {
        for (int q = r - 8; q <= r; ++q) havg[r] += hist[q];
        havg[r] /= 9;
      }
    }
  }
  for (int r = 1; r <= N; ++r) {
    const MacdRecordType& t = MacdTable[r];
    ASSERT_NEAR(t.MacdShortAverage, sh[r], 1e-5 * std::max(1.0, sh[r])) << r;
    ASSERT_NEAR(t.MacdLongAverage, lo[r], 1e-5 * std::max(1.0, lo[r])) << r;
    ASSERT_NEAR(t.MacdValue, value[r], 0.02) << r;
    ASSERT_NEAR(t.MacdSignalLine, signal[r], 0.02) << r;
    ASSERT_NEAR(t.MacdHistogram, hist[r], 0.02) << r;
    ASSERT_NEAR(t.MacdHistogramAverage, havg[r], 0.02) << r;
  }
  float mx = 0, mn = 0;
  // MacdRangeGet is given no periods, so the globals are set to the 12 and 26 that filled the
  // reference.
  MacdShortPeriod = 12;
  MacdLongPeriod = 26;
  MacdRangeGet(mx, mn);
  double wantMax = 0, wantMin = 0;
  for (int r = 1; r <= N; ++r) {
    wantMax = std::max({wantMax, value[r], signal[r]});
    // A minimum of 0 counts as not yet set and is replaced by the next row's value, so the zeros
    // of the signal in rows 27 to 34 do not stick when the values there are positive. The maximum
    // starts at 0 and cannot go below it.
    if (wantMin == 0) wantMin = value[r];
    wantMin = std::min({wantMin, value[r], signal[r]});
  }
  EXPECT_NEAR(mx, wantMax, 0.02);
  EXPECT_NEAR(mn, wantMin, 0.02);
}

TEST_F(CrossCheck, Rsi) {
  const int n = 14;
  RsiCalc(n);
  for (int r = 1; r <= N; ++r) {
    double gains = 0, total = 0;
    // Row 1 has no earlier close, so changes start at row 2. Rows before n are not left at 0 but
    // use the changes there are: row 5 uses those of rows 2 to 5. Changes of +3 and -1 give 3 / 4,
    // an RSI of 75.
    for (int q = std::max(2, r - n + 1); q <= r; ++q) {
      const double c = s.close[q] - s.close[q - 1];
      if (c > 0) gains += c;
      total += std::fabs(c);
    }
    const double want = total != 0 ? gains / total * 100.0 : 0.0;
    ASSERT_NEAR(IndicatorTable[r].Rsi, want, 1e-3) << "row " << r;
  }
}

TEST_F(CrossCheck, Stochastics) {
  for (int n : {13, 50}) {
    StochasticsCalc(n == 13 ? 16 : 18, n);
    std::vector<float> fast(N + 1, 0.0f);
    // The fast line sums three windows ending at r, r - 1 and r - 2. The oldest begins at r - n -
    // 1, which is row 1 when r = n + 2, so n = 13 starts at row 15.
    for (int r = n + 2; r <= N; ++r) {
      double num = 0, den = 0;
      for (int w = 0; w <= 2; ++w) {
        double hi = -1e6, lo = 1e6;
        for (int q = r - w - n + 1; q <= r - w; ++q) {
          hi = std::max<double>(hi, s.high[q]);
          lo = std::min<double>(lo, s.low[q]);
        }
        // Numerators and denominators are summed apart and divided once, which is not the same as
        // averaging three ratios.
        num += s.close[r - w] - lo;
        den += hi - lo;
      }
      fast[r] = den != 0 ? static_cast<float>(num / den * 100.0) : 0.0f;
    }
    for (int r = 1; r <= N; ++r) {
      const IndicatorRecordType& t = IndicatorTable[r];
      const float gotFast = n == 13 ? t.StcasShortFast : t.StcasLongFast;
      const float gotSlow = n == 13 ? t.StcasShortSlow : t.StcasLongSlow;
      // The slow line needs three fast values, the first of which is in row n + 2, hence n + 4.
      // They are averaged from their rounded single-precision form.
      const double slow = r >= n + 4 ? (double(fast[r - 2]) + fast[r - 1] + fast[r]) / 3.0 : 0.0;
      ASSERT_NEAR(gotFast, fast[r], 1e-3) << "n " << n << " row " << r;
      ASSERT_NEAR(gotSlow, slow, 1e-3) << "n " << n << " row " << r;
    }
  }
}

TEST_F(CrossCheck, Rci) {
  const int periods[4] = {9, 35, 52, 150};
  // All four columns are computed before any is checked, so a column that overwrote another would
  // be noticed.
  for (int col = 1; col <= 4; ++col) RciCalc(col, periods[col - 1]);
  for (int col = 1; col <= 4; ++col) {
    const int n = periods[col - 1];
    for (int r = 1; r <= N; ++r) {
      double want = 0.0;
      if (r >= n) {
        double d = 0.0;
        for (int k = 1; k <= n; ++k) {
          const int ck = s.close[r - n + k];
          int below = 0, same = 0;
          for (int j = 1; j <= n; ++j) {
            const int cj = s.close[r - n + j];
            if (cj < ck) ++below;
            if (cj == ck) ++same;
          }
          // Equal closes share the mean of their ranks: in 100, 120, 120, 130 each 120 has one
          // close below and two equal, giving 1 + 1.5 = 2.5.
          const double rank = below + (same + 1) / 2.0;
          d += (k - rank) * (k - rank);
        }
        // A steadily rising window has d = 0 and gives 100. A steadily falling one of n = 9 has d
        // = 240, and 1 - 1440 / 720 gives -100.
        want = (1.0 - 6.0 * d / (double(n) * n * n - n)) * 100.0;
      }
      const RciRecordType& t = RciTable[r];
      const float got = col == 1 ? t.RciLineShort : col == 2 ? t.RciLineMiddle : col == 3 ? t.RciLineLong : t.RciLineSuper;
      ASSERT_NEAR(got, want, 1e-3) << "n " << n << " row " << r;
    }
  }
}

TEST_F(CrossCheck, Dmi) {
  const int n = 13;
  DmiCalc(n);
  std::vector<double> pr(N + 1, 0), mr(N + 1, 0), dip(N + 1, 0), dim(N + 1, 0), dx(N + 1, 0);
  for (int r = 2; r <= N; ++r) {
    double plus = s.high[r] - s.high[r - 1], minus = s.low[r - 1] - s.low[r];
    // Only the larger move counts. A high up by 5 with a low down by 3 leaves plus 5 and minus 0;
    // equal moves, or an inside bar with both negative, leave neither.
    if ((plus < 0 && minus < 0) || plus == minus) plus = minus = 0;
    else if (plus < minus) plus = 0;
    else minus = 0;
    const double tr = std::max({std::fabs(double(s.high[r] - s.low[r])),
                                std::fabs(double(s.high[r] - s.close[r - 1])),
                                std::fabs(double(s.close[r - 1] - s.low[r]))});
    if (tr != 0) {
      pr[r] = plus / tr;
      mr[r] = minus / tr;
    }
  }
  // The first window includes row 1, whose ratios are 0 because it has no previous bar, and still
  // divides by n.
  for (int r = n; r <= N; ++r) {
    for (int q = r - n + 1; q <= r; ++q) {
      dip[r] += pr[q];
      dim[r] += mr[q];
    }
    dip[r] /= n;
    dim[r] /= n;
    dx[r] = dip[r] + dim[r] != 0 ? std::fabs(dip[r] - dim[r]) / (dip[r] + dim[r]) * 100.0 : 0.0;
  }
  // Both averages count from row 1, so the zeros before row n enter the seed: adx[13] is dx[13] /
  // 13, and adxr[13] is adx[13] / 13.
  const std::vector<double> adx = Ema(dx, n), adxr = Ema(adx, n);
  for (int r = 1; r <= N; ++r) {
    const IndicatorRecordType& t = IndicatorTable[r];
    ASSERT_NEAR(t.DiPlus, dip[r], 5e-4) << r;
    ASSERT_NEAR(t.DiMinus, dim[r], 5e-4) << r;
    ASSERT_NEAR(t.Dx, dx[r], 0.1) << r;
    ASSERT_NEAR(t.Adx, adx[r], 0.05) << r;
    ASSERT_NEAR(t.Adxr, adxr[r], 0.05) << r;
  }
}

TEST_F(CrossCheck, Parabolic) {
  // Neither -1 is a valid result, so the final checks fail if the kernel leaves these unset.
  int32_t trend = -1, prevTrend = -1;
  ParabolicCalc(trend, prevTrend);
  // Each row also sets the stop for the next one, so the last bar writes row N + 1 and the vector
  // needs one more entry.
  std::vector<float> sar(N + 2, 0.0f);
  double af = 0.02, ep = s.low[1];
  bool up = true, prevUp = true;
  sar[1] = static_cast<float>(s.low[1]);
  sar[2] = static_cast<float>(sar[1] + af * (ep - sar[1]));
  for (int r = 2; r <= N; ++r) {
    double v = sar[r];
    prevUp = up;
    if (up) {
      // A low under the stop turns the trend: the stop jumps to the old extreme, and the extreme
      // and step start again from this bar. Otherwise a new high raises the step by 0.02 up to
      // 0.2; the 1e-12 keeps rounding in the repeated additions from blocking the last raise.
      if (s.low[r] < v) { up = false; af = 0.02; v = ep; ep = s.low[r]; }
      else if (s.high[r] > ep) { ep = s.high[r]; if (af + 0.02 <= 0.2 + 1e-12) af += 0.02; }
    } else {
      if (s.high[r] > v) { up = true; af = 0.02; v = ep; ep = s.high[r]; }
      else if (s.low[r] < ep) { ep = s.low[r]; if (af + 0.02 <= 0.2 + 1e-12) af += 0.02; }
    }
    sar[r] = static_cast<float>(v);
    // The next row reads this value back after rounding to float, so the rounding carries on from
    // row to row.
    sar[r + 1] = static_cast<float>(v + af * (ep - v));
  }
  for (int r = 1; r <= N + 1; ++r) ASSERT_NEAR(IndicatorTable[r].ParabolicSar, sar[r], 1e-2) << r;
  EXPECT_EQ(trend, up ? 1 : 0);
  EXPECT_EQ(prevTrend, prevUp ? 1 : 0);
}

TEST_F(CrossCheck, Ichimoku) {
  IchimokuCalc(9, 26, 52);
  auto mid = [&](int r, int m) {
    double hi = 0, lo = 1e6;
    for (int q = std::max(1, r - m + 1); q <= r; ++q) {
      hi = std::max<double>(hi, s.high[q]);
      if (s.low[q] != 0) lo = std::min<double>(lo, s.low[q]);
    }
    return (hi + lo) / 2.0;
  };
  for (int r = 1; r <= N; ++r) {
    const IchimokuRecordType& t = IchimokuTable[r];
    const double conv = r >= 9 ? mid(r, 9) : 0.0, base = r >= 26 ? mid(r, 26) : 0.0;
    // Midpoints of integer prices are exact in double, so no tolerance is needed. The spans are
    // checked in the row they are computed from, without a forward shift.
    ASSERT_DOUBLE_EQ(t.IchimokuConversion, conv) << r;
    ASSERT_DOUBLE_EQ(t.IchimokuBase, base) << r;
    ASSERT_DOUBLE_EQ(t.IchimokuSpanA, r >= 26 ? (conv + base) / 2.0 : 0.0) << r;
    ASSERT_DOUBLE_EQ(t.IchimokuSpanB, r >= 52 ? mid(r, 52) : 0.0) << r;
  }
}

TEST_F(CrossCheck, SingleBarKernels) {
  // From row 25 on, every window below, at most 20 bars, lies wholly inside the series.
  for (int a = 25; a <= N; ++a) {
    // Bollinger: two-pass sigma around the single-precision mean
    double sum = 0;
    for (int q = a - 19; q <= a; ++q) sum += s.close[q];
    // The mean is rounded to float before the deviations are taken, and the kernel must return
    // exactly this rounded mean.
    const float m = static_cast<float>(sum / 20);
    double sq = 0;
    for (int q = a - 19; q <= a; ++q) sq += (s.close[q] - double(m)) * (s.close[q] - double(m));
    float gotMean = 0;
    const double sigma = BollingerSigmaCalc(a, 20, gotMean);
    ASSERT_EQ(gotMean, m) << a;
    ASSERT_NEAR(sigma, std::sqrt(sq / 20), 1e-9 * std::max(1.0, sigma)) << a;
    // MFI over 20 bars
    double pos = 0, neg = 0;
    // Twenty bars give 19 comparisons; the oldest, a - 19, serves only as the previous bar. Flows
    // of 300 up and 100 down give 100 - 100 / 4 = 75, while no down flow at all is expected as 0.
    for (int q = a - 18; q <= a; ++q) {
      const double p = (double(s.high[q]) + s.low[q] + s.close[q]) / 3.0;
      const double pp = (double(s.high[q - 1]) + s.low[q - 1] + s.close[q - 1]) / 3.0;
      if (p > pp) pos += p * s.volume[q];
      if (p < pp) neg += p * s.volume[q];
    }
    ASSERT_NEAR(MfiCalc(a, 20), neg != 0 ? 100.0 - 100.0 / (1.0 + pos / neg) : 0.0, 1e-9) << a;
    // AD% over 10 bars; flat bars add nothing
    double t = 0, v = 0;
    for (int q = a - 9; q <= a; ++q) {
      if (s.high[q] == s.low[q]) continue;
      t += double(s.close[q] - s.open[q]) / (s.high[q] - s.low[q]) * s.volume[q];
      v += s.volume[q];
    }
    ASSERT_NEAR(AdPercentCalc(a, 10), v != 0 ? t / v : 0.0, 1e-12) << a;
  }
}

// A view computes the same values in its rows as the whole series, for every
// kernel whose look-back covers its period.
TEST_F(CrossCheck, ViewRowsMatchWholeSeries) {
  auto runAll = [] {
    QvzLineCalc(2, 25, 0, 0);
    RsiCalc(14);
    StochasticsCalc(16, 13);
    RciCalc(1, 9);
    RciCalc(2, 35);
    IchimokuCalc(9, 26, 52);
    HighLowCloseCalc(20);
    VrCalc(25);
    EnergyCalc(1, 20);
  };
  runAll();
  // Both runs write the same global tables, so the whole-series results must be copied before the
  // reset and the second run.
  std::vector<IndicatorRecordType> ind(IndicatorTable, IndicatorTable + 1002);
  std::vector<AverageRecordType> ave(AverageTable, AverageTable + 1002);
  std::vector<RciRecordType> rci(RciTable, RciTable + 1002);
  std::vector<IchimokuRecordType> ich(IchimokuTable, IchimokuTable + 1002);
  ChartCalReset();
  CalcWholeRange = 0;
  ViewFirstBar = 600;
  ViewLastBar = 1000;
  runAll();
  for (int r = 600; r <= 1000; ++r) {
    ASSERT_FLOAT_EQ(AverageTable[r].Average2, ave[r].Average2) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].Rsi, ind[r].Rsi) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].StcasShortFast, ind[r].StcasShortFast) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].StcasShortSlow, ind[r].StcasShortSlow) << r;
    ASSERT_FLOAT_EQ(RciTable[r].RciLineShort, rci[r].RciLineShort) << r;
    ASSERT_FLOAT_EQ(RciTable[r].RciLineMiddle, rci[r].RciLineMiddle) << r;
    ASSERT_FLOAT_EQ(IchimokuTable[r].IchimokuSpanB, ich[r].IchimokuSpanB) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].HighLine, ind[r].HighLine) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].LowLine, ind[r].LowLine) << r;
    ASSERT_FLOAT_EQ(IndicatorTable[r].Vr, ind[r].Vr) << r;
    ASSERT_NEAR(IndicatorTable[r].EnergyRatioShort, ind[r].EnergyRatioShort, 1e-3) << r;
  }
  // Rows left of the view's look-back are not touched.
  EXPECT_EQ(RciTable[100].RciLineShort, 0.0f);
  // The first run filled this row, so a 0 here needs both the reset to have cleared it and the
  // view run to have stayed away from it.
  EXPECT_EQ(AverageTable[100].Average2, 0.0f);
}

}  // namespace
