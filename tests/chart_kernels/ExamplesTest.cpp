// Worked examples and edge cases of the indicator kernels.
#include <cmath>
#include <cstring>
#include <vector>

#include "KernelFixture.h"

using namespace kernels_test;

namespace {

class Examples : public KernelTest {
 protected:
  // Closes c[0..] on bars first, first+1, ...
  void Closes(int32_t first, const std::vector<int32_t>& c, float volume = 1000.0f) {
    for (size_t k = 0; k < c.size(); ++k) SetClose(first + static_cast<int32_t>(k), c[k], volume);
  }
};

TEST_F(Examples, RciOfRisingFallingEqualAndTiedCloses) {
  struct Case {
    std::vector<int32_t> closes;
    double want;
  };
  const Case cases[] = {
      {{101, 102, 103, 104, 105, 106, 107, 108, 109}, 100.0},
      {{109, 108, 107, 106, 105, 104, 103, 102, 101}, -100.0},
      {{500, 500, 500, 500, 500, 500, 500, 500, 500}, 50.0},
      // price ranks 1, 2.5, 2.5, 4, 5: D = 0.5, 1 - 6 x 0.5 / 120
      {{10, 20, 20, 30, 40}, 97.5},
      // time ranks 1..5 against price ranks 2, 1, 3, 5, 4: D = 4, 1 - 24 / 120
      {{20, 10, 30, 50, 40}, 80.0},
  };
  for (const Case& c : cases) {
    app::Renew(KabukaState);
    ChartCalReset();
    CalcWholeRange = 1;
    const int32_t n = static_cast<int32_t>(c.closes.size());
    Closes(1000 - n + 1, c.closes);
    RciCalc(1, n);
    EXPECT_NEAR(RciTable[1000].RciLineShort, c.want, 1e-4) << "first close " << c.closes[0];
    EXPECT_EQ(RciTable[999].RciLineShort, 0.0f);  // window reaches a bar without a date
  }
}

TEST_F(Examples, RciColumnsKeepEachOthersValuesAndZeroPeriodDoesNothing) {
  CalcWholeRange = 1;
  LoadSeries(MakeSeries());
  RciCalc(1, 9);
  RciCalc(2, 26);
  EXPECT_NE(RciTable[700].RciLineShort, 0.0f);
  EXPECT_NE(RciTable[700].RciLineMiddle, 0.0f);
  const float before = RciTable[700].RciLineLong = 12.5f;
  RciCalc(3, 0);
  EXPECT_EQ(RciTable[700].RciLineLong, before);
  RciCalc(3, 151);  // beyond the work list: the column is only cleared
  EXPECT_EQ(RciTable[700].RciLineLong, 0.0f);
}

TEST_F(Examples, VolumeRatio) {
  CalcWholeRange = 1;
  // bar 997 sets the level; then a rise of 10, a fall of 20, an unchanged 30
  SetClose(997, 100, 5);
  SetClose(998, 101, 10);
  SetClose(999, 100, 20);
  SetClose(1000, 100, 30);
  VrCalc(3);
  // U = 10 + 15, D = 20 + 15
  EXPECT_NEAR(IndicatorTable[1000].Vr, 25.0 / 35.0 * 100.0, 1e-4);
  // bars 997..999: 997 has nothing before it, 998 rises, 999 falls
  EXPECT_NEAR(IndicatorTable[999].Vr, 10.0 / 20.0 * 100.0, 1e-4);
  // only rises: no falling volume, no value
  EXPECT_EQ(IndicatorTable[998].Vr, 0.0f);
}

TEST_F(Examples, RsiSimpleSums) {
  CalcWholeRange = 1;
  Closes(995, {100, 110, 105, 105, 120, 90});
  RsiCalc(5);
  // changes over bars 996..1000: +10, -5, 0, +15, -30
  EXPECT_NEAR(IndicatorTable[1000].Rsi, 25.0 / 60.0 * 100.0, 1e-4);
  // bar 995 has no earlier close: window 995..999 sees +10, -5, 0, +15
  EXPECT_NEAR(IndicatorTable[999].Rsi, 25.0 / 30.0 * 100.0, 1e-4);
}

TEST_F(Examples, HighLowLinesComeFromTheBarsBefore) {
  CalcWholeRange = 1;
  const int32_t n = 3;
  Closes(1, {50, 70, 60, 0, 40});
  BarArray[4].Close = 0;  // a dated bar without a close
  HighLowCloseCalc(n);
  for (int32_t r = 1; r <= n; ++r) {
    EXPECT_EQ(IndicatorTable[r].HighLine, 0.0f) << r;
    EXPECT_EQ(IndicatorTable[r].LowLine, 0.0f) << r;
  }
  EXPECT_EQ(IndicatorTable[4].HighLine, 70.0f);  // bars 1..3
  EXPECT_EQ(IndicatorTable[4].LowLine, 50.0f);
  EXPECT_EQ(IndicatorTable[5].HighLine, 70.0f);  // bars 2..4, the zero close is not a low
  EXPECT_EQ(IndicatorTable[5].LowLine, 60.0f);
  EXPECT_EQ(IndicatorTable[9].LowLine, 0.0f);  // bars 6..8 are empty: no line
}

TEST_F(Examples, MomentumAndRocCompareWithTheBarNMinusOneBack) {
  CalcWholeRange = 1;
  Closes(1, {100, 110, 120, 125, 150, 160});
  MomentumRocCalc(3, 2, 1);
  EXPECT_EQ(IndicatorTable[2].Momentum, 0.0f);
  EXPECT_EQ(IndicatorTable[3].Momentum, 20.0f);  // 120 - 100
  EXPECT_EQ(IndicatorTable[4].Momentum, 15.0f);
  EXPECT_EQ(IndicatorTable[5].Momentum, 30.0f);
  EXPECT_EQ(IndicatorTable[6].Momentum, 35.0f);
  // average: 0 before the (n+a)-th bar, seeded with the mean of the two values ending there
  EXPECT_EQ(IndicatorTable[4].MomentumAverage, 0.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[5].MomentumAverage, 22.5f);
  EXPECT_FLOAT_EQ(IndicatorTable[6].MomentumAverage, 22.5f + 2.0f / 3.0f * (35.0f - 22.5f));
  MomentumRocCalc(3, 2, 2);
  EXPECT_FLOAT_EQ(IndicatorTable[3].Roc, 20.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[5].Roc, 25.0f);  // 150 / 120
}

TEST_F(Examples, SRocComparesWithTheAverageKMinusOneRowsBack) {
  CalcWholeRange = 1;
  std::vector<int32_t> c;
  for (int32_t i = 0; i < 20; ++i) c.push_back(1000 + 10 * i * i);
  Closes(1, c);
  const int32_t n = 3, k = 4;
  SRocCalc(n, k);
  for (int32_t r = n + 1; r <= n + k; ++r) EXPECT_EQ(IndicatorTable[r].SRoc, 0.0f) << r;
  for (int32_t r = n + k + 1; r <= 20; ++r) {
    const double want =
        (double(IndicatorTable[r].WorkAverage) / IndicatorTable[r - k + 1].WorkAverage - 1.0) * 100.0;
    EXPECT_NEAR(IndicatorTable[r].SRoc, want, 1e-4) << r;
  }
  EXPECT_FLOAT_EQ(IndicatorTable[3].WorkAverage, (1000 + 1010 + 1040) / 3.0f);
}

TEST_F(Examples, MacdSeedOfVeryHighPricesRunsInHundreds) {
  ViewFirstBar = 1;
  ViewLastBar = 1000;
  TeisuRec.MacdSignal = 2;
  TeisuRec.MacdHistSignal = 2;
  for (int32_t i = 1; i <= 10; ++i) SetClose(i, 1000050 + 37 * i);
  MacdCalc(3, 5);
  const double seedShort = (10000 + 10001 + 10001) / 3.0 * 100.0;  // Trunc(close / 100)
  EXPECT_FLOAT_EQ(MacdTable[3].MacdShortAverage, static_cast<float>(seedShort));
  double seedLong = 0;
  for (int32_t i = 1; i <= 5; ++i) seedLong += (1000050 + 37 * i) / 100;
  EXPECT_FLOAT_EQ(MacdTable[5].MacdLongAverage, static_cast<float>(seedLong / 5 * 100.0));
  // MACD from the bar after the long seed; the signal once two values exist
  EXPECT_EQ(MacdTable[5].MacdValue, 0.0f);
  EXPECT_NE(MacdTable[6].MacdValue, 0.0f);
  EXPECT_EQ(MacdTable[6].MacdSignalLine, 0.0f);
  EXPECT_FLOAT_EQ(MacdTable[7].MacdSignalLine, (MacdTable[6].MacdValue + MacdTable[7].MacdValue) / 2);
  EXPECT_FLOAT_EQ(MacdTable[7].MacdHistogram, MacdTable[7].MacdValue - MacdTable[7].MacdSignalLine);
  EXPECT_FLOAT_EQ(MacdTable[8].MacdHistogramAverage,
                  (MacdTable[7].MacdHistogram + MacdTable[8].MacdHistogram) / 2);
}

TEST_F(Examples, StochasticsOfPricesAboveAMillion) {
  CalcWholeRange = 1;
  for (int32_t i = 1; i <= 10; ++i)
    SetBar(i, static_cast<uint16_t>(40000 + i), 1800000, 2000000, 1500000, 1800000, 100);
  StochasticsCalc(16, 2);
  // H 2,000,000 and L 1,500,000: 3 x 300,000 / 3 x 500,000
  EXPECT_FLOAT_EQ(IndicatorTable[6].StcasShortFast, 60.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[6].StcasShortSlow, 60.0f);
  EXPECT_EQ(IndicatorTable[5].StcasShortSlow, 0.0f);  // rows before n + 4 hold nothing
}

TEST_F(Examples, AdPercentSkipsABarWithoutRange) {
  SetBar(998, 40998, 100, 120, 100, 110, 10);    // +10 / 20 x 10 = 5
  SetBar(999, 40999, 105, 105, 105, 105, 1000);  // flat: adds nothing
  SetBar(1000, 41000, 110, 115, 95, 100, 20);    // -10 / 20 x 20 = -10
  EXPECT_NEAR(AdPercentCalc(1000, 3), -5.0 / 30.0, 1e-12);
  EXPECT_NEAR(AdPercentCalc(999, 1), 0.0, 1e-12);  // no volume counted
  BarArray[998].Close = 0;
  EXPECT_EQ(AdPercentCalc(1000, 3), 0.0);  // a bar without a close ends it
}

TEST_F(Examples, MoneyFlowAndBollingerSigma) {
  // typical prices 10, 12, 11, 11: up 12 x 100, down 11 x 200, equal nothing
  SetBar(997, 1, 10, 10, 10, 10, 50);
  SetBar(998, 1, 12, 12, 12, 12, 100);
  SetBar(999, 1, 11, 11, 11, 11, 200);
  SetBar(1000, 1, 11, 12, 10, 11, 300);
  EXPECT_NEAR(MfiCalc(1000, 4), 100.0 - 100.0 / (1.0 + 1200.0 / 2200.0), 1e-9);
  EXPECT_EQ(MfiCalc(998, 2), 0.0);  // no falling flow

  const int32_t c[8] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int32_t k = 0; k < 8; ++k) SetClose(993 + k, c[k]);
  float mean = -1;
  EXPECT_NEAR(BollingerSigmaCalc(1000, 8, mean), 2.0, 1e-12);
  EXPECT_FLOAT_EQ(mean, 5.0f);
  BarArray[995].Close = 0;
  EXPECT_EQ(BollingerSigmaCalc(1000, 8, mean), 0.0);
  EXPECT_EQ(mean, 0.0f);
}

TEST_F(Examples, EnergyRatio) {
  CalcWholeRange = 1;
  SetBar(1, 1, 100, 110, 90, 110, 10);  // +10 x 10
  SetBar(2, 2, 110, 115, 100, 100, 5);  // -10 x 5
  SetBar(3, 3, 100, 120, 100, 120, 1);  // +20 x 1
  EnergyCalc(1, 2);
  EXPECT_EQ(IndicatorTable[2].EnergyRatioShort, 0.0f);  // up to the n-th bar nothing
  // bars 2..3: (-50 + 20) / (50 + 20)
  EXPECT_NEAR(IndicatorTable[3].EnergyRatioShort, -30.0 / 70.0 * 100.0, 1e-4);
}

TEST_F(Examples, ParabolicStartsAtTheViewWithTrendUp) {
  LoadSeries(MakeSeries());
  ViewFirstBar = 500;
  ViewLastBar = 1000;
  IndicatorTable[499].ParabolicSar = 7.0f;
  int32_t trend = -1, prev = -1;
  ParabolicCalc(trend, prev);
  EXPECT_EQ(IndicatorTable[500].ParabolicSar, static_cast<float>(BarArray[500].Low));
  EXPECT_EQ(IndicatorTable[499].ParabolicSar, 7.0f);  // before the view: untouched
  EXPECT_NE(IndicatorTable[1001].ParabolicSar, 0.0f);  // the next bar's stop
  EXPECT_TRUE(trend == 0 || trend == 1);
}

TEST_F(Examples, ParabolicStepsAndReversal) {
  CalcWholeRange = 1;
  LoadedBarCount = 5;
  SetBar(1, 1, 100, 105, 95, 100, 1);
  SetBar(2, 2, 100, 110, 98, 108, 1);   // up: EP 110, af 0.04
  SetBar(3, 3, 108, 120, 104, 118, 1);  // up: EP 120, af 0.06
  SetBar(4, 4, 100, 101, 90, 92, 1);    // falls through the stop: down, SAR = EP 120
  int32_t trend = -1, prev = -1;
  ParabolicCalc(trend, prev);
  const IndicatorRecordType* t = IndicatorTable;
  EXPECT_FLOAT_EQ(t[1].ParabolicSar, 95.0f);
  EXPECT_FLOAT_EQ(t[2].ParabolicSar, 95.0f);
  EXPECT_FLOAT_EQ(t[3].ParabolicSar, 95.0f + 0.04f * (110.0f - 95.0f));
  const float s4 = t[3].ParabolicSar + 0.06f * (120.0f - t[3].ParabolicSar);
  EXPECT_GT(s4, 90.0f);
  EXPECT_FLOAT_EQ(t[4].ParabolicSar, 120.0f);
  EXPECT_FLOAT_EQ(t[5].ParabolicSar, 120.0f + 0.02f * (90.0f - 120.0f));
  EXPECT_EQ(trend, 0);  // bar 5 is empty: its zero prices do not cross a stop above
}

TEST_F(Examples, FewerBarsThanThePeriodLeaveNoValues) {
  CalcWholeRange = 1;
  Closes(996, {100, 104, 103, 107, 110});
  RciCalc(1, 9);
  StochasticsCalc(16, 13);
  DmiCalc(13);
  IchimokuCalc(9, 26, 52);
  QvzLineCalc(2, 25, 0, 0);
  QvzLineCalc(3, 25, 0, 1);
  for (int32_t r = 1; r <= 1000; ++r) {
    ASSERT_EQ(RciTable[r].RciLineShort, 0.0f) << r;
    ASSERT_EQ(IndicatorTable[r].DiPlus, 0.0f) << r;
    ASSERT_EQ(AverageTable[r].Average2, 0.0f) << r;
    ASSERT_EQ(AverageTable[r].Average3, 0.0f) << r;
  }
  // A stochastics window holding an empty bar is incomplete and gives no
  // value; Ichimoku windows take the bars that are there, and a window
  // without any bar holds nothing.
  for (int32_t r = 990; r <= 1000; ++r) {
    EXPECT_EQ(IndicatorTable[r].StcasShortFast, 0.0f) << r;
    EXPECT_EQ(IndicatorTable[r].StcasShortSlow, 0.0f) << r;
  }
  EXPECT_EQ(IchimokuTable[995].IchimokuConversion, 0.0f);
  EXPECT_FLOAT_EQ(IchimokuTable[1000].IchimokuConversion, (110.0f + 100.0f) / 2);
}

TEST_F(Examples, SimpleAverageAcrossAnUnadjustedSplit) {
  CalcWholeRange = 1;
  // one share became two at bar 11: earlier closes are on the old basis
  for (int32_t i = 1; i <= 10; ++i) SetClose(i, 2000);
  SetClose(11, 1000, 1000.0f, 2000);
  for (int32_t i = 12; i <= 15; ++i) SetClose(i, 1000);
  const BarArrayType before = BarArray;
  QvzLineCalc(2, 5, 0, 0);
  EXPECT_FLOAT_EQ(AverageTable[10].Average2, 2000.0f);
  for (int32_t r = 11; r <= 15; ++r) EXPECT_FLOAT_EQ(AverageTable[r].Average2, 1000.0f) << r;
  EXPECT_EQ(std::memcmp(&before, &BarArray, sizeof before), 0);
}

TEST_F(Examples, SplitMarkerOfAdjustedBarsChangesNothing) {
  CalcWholeRange = 1;
  LoadSeries(MakeSeries());
  QvzLineCalc(3, 13, 0, 1);
  SRocCalc(13, 21);
  RciCalc(2, 35);
  std::vector<AverageRecordType> ave(AverageTable, AverageTable + 1002);
  std::vector<IndicatorRecordType> ind(IndicatorTable, IndicatorTable + 1002);
  std::vector<RciRecordType> rci(RciTable, RciTable + 1002);
  BarArray[600].SplitFactor = 1000;
  QvzLineCalc(3, 13, 0, 1);
  SRocCalc(13, 21);
  RciCalc(2, 35);
  for (int32_t r = 1; r <= 1000; ++r) {
    ASSERT_EQ(AverageTable[r].Average3, ave[r].Average3) << r;
    ASSERT_EQ(IndicatorTable[r].SRoc, ind[r].SRoc) << r;
    ASSERT_EQ(RciTable[r].RciLineMiddle, rci[r].RciLineMiddle) << r;
  }
}

TEST_F(Examples, RciPutsClosesBeforeASplitOnTheNewBasis) {
  CalcWholeRange = 1;
  // 1:2 split at bar 996; on the new basis the closes rise steadily
  Closes(991, {2000, 2020, 2040, 2060, 2080}, 1000.0f);
  SetClose(996, 1050, 1000.0f, 2000);
  Closes(997, {1060, 1070, 1080, 1090});
  RciCalc(1, 10);
  EXPECT_NEAR(RciTable[1000].RciLineShort, 100.0, 1e-4);
}

TEST_F(Examples, KernelsLeaveBarsSettingsAndStockAlone) {
  LoadSeries(MakeSeries());
  BarArray[700].SplitFactor = 2000;
  BarArray[1001] = BarArray[1000];
  TeisuRec.OwarineChart = 1;
  TeisuRec.MvaEmaFlags = 4;
  QvzLineFlags = 63;
  DeviationLineFlags = 30;
  QvzLinePeriods[1] = 3;
  QvzLinePeriods[2] = 5;
  QvzLinePeriods[3] = 20;
  QvzLinePeriods[4] = 60;
  QvzLinePeriods[5] = 100;
  QvzLinePeriods[6] = 200;
  const BarArrayType bars = BarArray;
  const TeisuRecordType settings = TeisuRec;
  const int32_t loaded = LoadedBarCount;
  for (uint8_t whole : {uint8_t{0}, uint8_t{1}}) {
    CalcWholeRange = whole;
    ViewFirstBar = 850;
    ViewLastBar = 1001;
    int32_t t, p;
    float a, b;
    SeiryokuLineCalc(2, 13);
    SRocCalc(13, 21);
    QvzLinesCalc();
    QvzLineCalc(7, 26, 1, 0);
    MacdRangeGet(a, b);
    MomentumRocCalc(7, 7, 1);
    MomentumRocCalc(7, 7, 2);
    ParabolicCalc(t, p);
    DmiCalc(13);
    StochasticsCalc(16, 13);
    StochasticsCalc(18, 50);
    HighLowCloseCalc(20);
    IchimokuCalc(9, 26, 52);
    RatiocatorCalc(a);  // no price files here: the index load finds nothing
    EnergyCalc(1, 20);
    EnergyCalc(2, 130);
    VrCalc(25);
    RsiCalc(14);
    for (int32_t c = 1; c <= 4; ++c) RciCalc(c, 9 * c);
    for (int32_t i = 900; i <= 1000; ++i) {
      AdPercentCalc(i, 10);
      MfiCalc(i, 20);
      BollingerSigmaCalc(i, 20, a);
    }
  }
  EXPECT_EQ(std::memcmp(&bars, &BarArray, sizeof bars), 0);
  EXPECT_EQ(std::memcmp(&settings, &TeisuRec, sizeof settings), 0);
  EXPECT_EQ(LoadedBarCount, loaded);
}

TEST_F(Examples, LinesChosenByTheDisplayValues) {
  LoadSeries(MakeSeries());
  CalcWholeRange = 1;
  QvzLinePeriods[1] = 3;
  QvzLinePeriods[2] = 5;
  QvzLinePeriods[3] = 20;
  QvzLinePeriods[4] = 0;  // flagged but no period: skipped
  QvzLineFlags = 2 | 8 | 32;
  DeviationLineFlags = 4;  // line 3 by its deviation bit
  QvzLineKindFlags = 16;   // line 4 on highs (no period though)
  QvzLinesCalc();
  EXPECT_EQ(AverageTable[500].Average1, 0.0f);
  EXPECT_NE(AverageTable[500].Average2, 0.0f);
  EXPECT_NE(AverageTable[500].Average3, 0.0f);
  EXPECT_EQ(AverageTable[500].Average4, 0.0f);
  EXPECT_EQ(AverageTable[500].Average6, 0.0f);  // period 0
  // line 2 simple over 5 closes
  double want = 0;
  for (int32_t q = 496; q <= 500; ++q) want += BarArray[q].Close;
  EXPECT_FLOAT_EQ(AverageTable[500].Average2, static_cast<float>(want / 5));

  // close-line chart: lines 1..3 use 5, 13, 20; line 1 on lows by its kind bits
  ChartCalReset();
  CalcWholeRange = 1;
  TeisuRec.OwarineChart = 1;
  QvzLineFlags = 1;
  QvzLineUltraKindFlags = 2;
  QvzLinesCalc();
  want = 0;
  for (int32_t q = 496; q <= 500; ++q) want += BarArray[q].Low;
  EXPECT_FLOAT_EQ(AverageTable[500].Average1, static_cast<float>(want / 5));

  // yearly bars: only line 1, from the yearly period and the monthly switch
  ChartCalReset();
  CalcWholeRange = 1;
  CurAshi = AshiType::Year;
  TeisuRec.MvaYear = 5;
  QvzLineFlags = 63;
  QvzLinePeriods[2] = 7;
  QvzLinesCalc();
  EXPECT_EQ(AverageTable[500].Average1, 0.0f);  // monthly switch off
  TeisuRec.Ashi[2].OscFlags = 64;
  QvzLinesCalc();
  EXPECT_NE(AverageTable[500].Average1, 0.0f);
  EXPECT_EQ(AverageTable[500].Average2, 0.0f);
}

TEST_F(Examples, IndicatorTableClearKeepsTenColumns) {
  for (int32_t r = 0; r <= 1001; ++r) {
    float* f = reinterpret_cast<float*>(&IndicatorTable[r]);
    for (int32_t c = 0; c < 38; ++c) f[c] = 1.0f;
  }
  IndicatorTableClear(-3, 2000);
  const int32_t kept[] = {7, 9, 10, 14, 16, 19, 25, 27, 35, 37};
  for (int32_t r : {1, 500, 1000}) {
    const float* f = reinterpret_cast<const float*>(&IndicatorTable[r]);
    for (int32_t c = 1; c <= 38; ++c) {
      const bool keep = std::find(std::begin(kept), std::end(kept), c) != std::end(kept);
      EXPECT_EQ(f[c - 1], keep ? 1.0f : 0.0f) << "row " << r << " column " << c;
    }
  }
  EXPECT_EQ(IndicatorTable[0].Rsi, 1.0f);     // a start below 0 becomes 1
  EXPECT_EQ(IndicatorTable[1001].Rsi, 1.0f);  // the end stops at 1000
  IndicatorTableClear(0, 0);
  EXPECT_EQ(IndicatorTable[0].Rsi, 0.0f);
}

TEST_F(Examples, DmiOfAPlainUpMove) {
  CalcWholeRange = 1;
  // each bar 10 higher: +DM 10, -DM negative -> 0, TR 15 (high - previous close)
  for (int32_t i = 1; i <= 6; ++i) {
    const int32_t base = 1000 + 10 * i;
    SetBar(i, static_cast<uint16_t>(i), base, base + 5, base - 5, base, 1);
  }
  DmiCalc(3);
  EXPECT_EQ(IndicatorTable[1].DmPlusRatio, 0.0f);  // nothing before the first bar
  EXPECT_FLOAT_EQ(IndicatorTable[2].DmPlusRatio, 10.0f / 15.0f);
  EXPECT_EQ(IndicatorTable[2].DmMinusRatio, 0.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[4].DiPlus, 10.0f / 15.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[4].Dx, 100.0f);
  EXPECT_FLOAT_EQ(IndicatorTable[3].DiPlus, 2.0f / 3.0f * 2.0f / 3.0f);
  // ADX: counts every row, seeded with the mean of the first three DX values
  const double seed = (0.0 + 0.0 + IndicatorTable[3].Dx) / 3.0;
  EXPECT_NEAR(IndicatorTable[3].Adx, seed, 1e-4);
  DmiCalc(0);  // period 0 does nothing
  EXPECT_FLOAT_EQ(IndicatorTable[4].Dx, 100.0f);
}

// Through a trading halt (no trade, every price the close before) the DMI
// and energy windows empty out: DX goes to 0, never out of 0..100, and the
// energy ratio gets no value, whatever the moves before the halt.
TEST_F(Examples, DmiAndEnergyThroughATradingHalt) {
  CalcWholeRange = 1;
  LoadSeries(MakeSeries(99));
  const int32_t c = BarArray[499].Close;
  for (int32_t i = 500; i < 540; ++i) SetBar(i, static_cast<uint16_t>(40000 + i), c, c, c, c, 0.0f);
  DmiCalc(13);
  EnergyCalc(1, 20);
  for (int32_t r = 14; r <= 1000; ++r) {
    const IndicatorRecordType& t = IndicatorTable[r];
    ASSERT_GE(t.Dx, 0.0f) << r;
    ASSERT_LE(t.Dx, 100.0f) << r;
    ASSERT_GE(t.DiPlus, 0.0f) << r;
    ASSERT_GE(t.DiMinus, 0.0f) << r;
    ASSERT_GE(t.Adx, 0.0f) << r;
    ASSERT_LE(t.Adx, 100.0f) << r;
    ASSERT_GE(t.EnergyRatioShort, -100.0f) << r;
    ASSERT_LE(t.EnergyRatioShort, 100.0f) << r;
  }
  // 13 halted bars: no directional move left in the window
  for (int32_t r = 513; r < 540; ++r) {
    ASSERT_EQ(IndicatorTable[r].DiPlus, 0.0f) << r;
    ASSERT_EQ(IndicatorTable[r].DiMinus, 0.0f) << r;
    ASSERT_EQ(IndicatorTable[r].Dx, 0.0f) << r;
  }
  // 20 halted bars: no traded move in the window, so no energy value
  for (int32_t r = 520; r < 540; ++r) ASSERT_EQ(IndicatorTable[r].EnergyRatioShort, 0.0f) << r;
}

}  // namespace
