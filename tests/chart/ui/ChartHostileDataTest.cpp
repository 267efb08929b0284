// The chart over hostile data: one bar, a flat stock, no volume, prices near
// the top of the price codec, an empty stock and an empty list, drawn with
// every pane, both scales, the brick chart, Ichimoku, the volume-proportional
// spacing and the signal marks. Nothing may crash, and a draw leaves the bars
// and the settings as it found them.
#include "ChartFixture.h"
#include "FileHelpers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "chart/ChartPane.h"
#include "platform/Files.h"

namespace chart_test {
namespace {

// Empties the ring that SetUp() has filled. A case that then places one bar with Bar() needs this,
// or the generated days would remain around it.
void ClearBars() {
  for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i) BarArray[i] = KabukaBarRecordType{};
}

// Resets the record first, so fields without an argument, such as SplitFactor, return to their
// defaults. A caller may pass BarArray[i].Date of the same slot, because the value is copied into
// the parameter before the reset.
void Bar(int32_t i, int32_t date, int32_t o, int32_t h, int32_t l, int32_t c, float v) {
  auto& b = BarArray[i];
  b = KabukaBarRecordType{};
  b.Date = static_cast<uint16_t>(date);
  b.Open = o;
  b.High = h;
  b.Low = l;
  b.Close = c;
  b.Volume = v;
}

struct Stock {
  const char* name;
  std::function<void()> make;
};

// Each make rewrites the global BarArray and runs again for each combination, so it starts from
// MakeStock() or ClearBars() and must not count on what an earlier case left behind.
const std::vector<Stock>& Stocks() {
  static const std::vector<Stock> s = {
      {"one bar",
       [] {
         ClearBars();
         Bar(1000, EncodeDay(2024, 3, 1), 500, 520, 490, 510, 1000);
       }},
      {"one bar at the start of the ring",
       [] {
         ClearBars();
         Bar(1, EncodeDay(2024, 3, 1), 500, 520, 490, 510, 1000);
       }},
      {"flat",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) Bar(i, BarArray[i].Date, 1000, 1000, 1000, 1000, 5000);
       }},
      {"flat without volume",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) Bar(i, BarArray[i].Date, 700, 700, 700, 700, 0);
       }},
      {"no volume",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) BarArray[i].Volume = 0;
       }},
      {"near the codec maximum",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) {
           auto& b = BarArray[i];
           b.Open = 300000000 + b.Open * 900;
           b.High = 300000000 + b.High * 900;
           b.Low = 300000000 + b.Low * 900;
           b.Close = 300000000 + b.Close * 900;
           b.Volume = 3.0e9f;
         }
       }},
      {"near the 32-bit limit",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) {
           auto& b = BarArray[i];
           // The remainder keeps the open at or below 2,147,399,999, under the fixed high, which
           // is 2 short of the int32_t maximum. On each 50th bar the close comes within 45 of that
           // high.
           b.Open = 2147000000 + (b.Open % 400000);
           b.High = 2147483645;
           b.Low = 2146000000;
           b.Close = i % 50 == 0 ? 2147483600 : 2147000000 + (b.Close % 400000);
         }
       }},
      {"dates without prices",
       [] {
         MakeStock();
         for (int32_t i = 1; i <= 1000; ++i) Bar(i, BarArray[i].Date, 0, 0, 0, 0, 0);
       }},
      {"damaged records: negative prices, odd volumes",
       [] {
         MakeStock();
         // Step 7 shares no factor with 2 or 3, so the damage mixes: bar 1 gets close -3 and
         // volume -1e30, bar 8 keeps its close and gets infinity, bar 15 gets close -3 and NaN.
         for (int32_t i = 1; i <= 1000; i += 7) {
           auto& b = BarArray[i];
           b.Low = -b.Low;
           b.Close = i % 2 ? -3 : b.Close;
           b.Volume = i % 3 == 0 ? std::nanf("") : i % 3 == 1 ? -1.0e30f : std::numeric_limits<float>::infinity();
         }
       }},
      {"empty stock", [] { ClearBars(); }},
  };
  return s;
}

struct Look {
  const char* name;
  std::function<void()> set;
};

// A look sets only what it needs and relies on the test to restore TeisuRec first. MacdPaneMode
// and RenkouTimeMode are globals outside that record, so the restore does not reach them.
const std::vector<Look>& Looks() {
  static const std::vector<Look> l = {
      {"default", [] {}},
      {"linear, every pane, Ichimoku, signals",
       [] {
         TeisuRec.GraphType = 1;
         TeisuRec.HitomeKinko = 1;
         TeisuRec.Day5QvzFlags = 8 | 16;
         TeisuRec.ZenGamenFlags |= 1 | 2;
         TeisuRec.DmiFlags = 15;
         TeisuRec.ActivePreset[TeisuDay] = 1;
         TeisuRec.PanelFlagsA[0] = 0xFF;
         TeisuRec.PanelFlagsB[0] = 0xFF;
         TeisuRec.KabukaAreaPct[0] = 40;
         // Sixteen panes at 6 make 96. A pane's height is its percentage of the panel area, so the
         // whole stack still fits.
         for (auto* p : {TeisuRec.MomentumPct, TeisuRec.RocPct, TeisuRec.SrocPct, TeisuRec.MacdPct,
                         TeisuRec.MacdHistPct, TeisuRec.DmiPct, TeisuRec.ElderPct, TeisuRec.VrPct, TeisuRec.RsiPct,
                         TeisuRec.EnergyPct, TeisuRec.KairiPct, TeisuRec.StcasPct, TeisuRec.RciPct,
                         TeisuRec.SeiryokuPct, TeisuRec.RsiBollingerPct, TeisuRec.BollingerAuxPct})
           p[0] = 6;
         for (auto& a : TeisuRec.Ashi) a.KairiFlags |= 16 | 32 | 0x1E;
         TeisuRec.MvaFlagsDay = 0x3F;
         TeisuRec.StcasFlags[0] = 63;
         TeisuRec.RciFlagsDay = 15;
         for (auto& a : TeisuRec.Ashi) a.OscFlags |= 1 | 4 | 8;
         MacdPaneMode = 2;
         TeisuRec.MacdHistBold = 1;
       }},
      {"fixed log, brick chart in time",
       [] {
         TeisuRec.GraphType = 4;
         TeisuRec.RosokuFlags = 1 | 64;
         RenkouTimeMode = 1;
       }},
      {"automatic log, average candles, bricks, split marks",
       [] {
         TeisuRec.GraphType = 2;
         TeisuRec.RosokuFlags = 2 | 64 | 32;
         RenkouTimeMode = 0;
         // This goes into the bars, not the settings, so the look has to run after the stock is
         // made: Bar() and ClearBars() would reset the factor.
         BarArray[990].SplitFactor = 2000;
       }},
      {"close line",
       [] { TeisuRec.RosokuFlags = 8; }},
      {"volume-proportional close steps and boxes",
       [] {
         TeisuRec.DekidakaChart = 1;
         TeisuRec.VolDispFlags |= 8 | 4;
         TeisuRec.NakanukiFlags = 1;
       }},
      {"volume-proportional close steps",
       [] {
         TeisuRec.DekidakaChart = 1;
         TeisuRec.OwarineChart = 1;
       }},
  };
  return l;
}

class HostileDataTest : public ChartTest {
 protected:
  // The finite checks catch a floating-point division by a zero range or count, which gives
  // infinity or NaN instead of a crash. Slot 1001, the one after the 1,000 daily bars, is allowed
  // as the last bar because the live quote sits there.
  void Check(const std::string& what) {
    EXPECT_EQ(ChartDrawDone, 1) << what;
    EXPECT_TRUE(std::isfinite(BarWidth)) << what;
    EXPECT_TRUE(std::isfinite(YScale)) << what;
    EXPECT_TRUE(std::isfinite(LogMultiplier)) << what;
    EXPECT_GE(ViewFirstBar, 1) << what;
    EXPECT_LE(ViewLastBar, 1001) << what;
  }
};

TEST_F(HostileDataTest, EveryStockDrawsInEveryLookAndEveryBarKind) {
  TeisuRecordType base = TeisuRec;
  for (const auto& look : Looks()) {
    for (const auto& stock : Stocks()) {
      for (AshiType ashi : {AshiType::Day, AshiType::Week, AshiType::Month, AshiType::Year}) {
        const std::string what = std::string(look.name) + " / " + stock.name + " / " + AshiText(ashi);
        TeisuRec = base;
        stock.make();
        look.set();
        CurAshi = ashi;
        // With both kinds equal the draw does not read the bars again, which would replace the
        // ones just made.
        PrevAshi = ashi;
        // Yearly bars use slots 1 to 100 only, with a view that starts near slot 41; the other
        // kinds start near 759. The single bar in slot 1000 is therefore beyond the loaded yearly
        // bars, and the one in slot 1 is outside all these views.
        LoadedBarCount = ashi == AshiType::Year ? 100 : 1000;
        VisibleBarCount = ashi == AshiType::Year ? 60 : 242;
        ViewLastBar = LoadedBarCount;
        DisplayPreset = 0;
        DisplayPresetApply();
        // Both copies are taken after the look and DisplayPresetApply(), so only what the draw
        // itself changes counts as a difference.
        const TeisuRecordType settings = TeisuRec;
        std::vector<KabukaBarRecordType> bars(&BarArray[BarArrayFirst], &BarArray[BarArrayLast] + 1);
        ChartOpen();
        Check(what);
        EXPECT_EQ(std::memcmp(&settings, &TeisuRec, sizeof settings), 0) << what;
        // Bytes are compared because a NaN volume in the damaged stock would be unequal to itself
        // under ==.
        EXPECT_EQ(std::memcmp(bars.data(), &BarArray[BarArrayFirst], bars.size() * sizeof bars[0]), 0) << what;
        // a repaint draws the same state again
        ChartPaint();
        Check(what);
      }
    }
  }
}

TEST_F(HostileDataTest, TinyViewsAndTheLiveQuoteBar) {
  const struct {
    int32_t visible, last;
  } views[] = {{1, 1000}, {2, 1001}, {6, 1001}, {12, 1000}, {1000, 1001}, {1000, 1000}};
  for (bool volumeSpacing : {false, true}) {
    for (const auto& v : views) {
      MakeStock();
      // The quote bar copies the newest bar, so it has valid prices, and then gets the next
      // trading day as its date to keep the dates rising.
      BarArray[1001] = BarArray[1000];
      BarArray[1001].Date = static_cast<uint16_t>(NextTradingDay(BarArray[1000].Date));
      TeisuRec.DekidakaChart = volumeSpacing ? 1 : 0;
      TeisuRec.HitomeKinko = 1;
      VisibleBarCount = v.visible;
      ViewLastBar = v.last;
      DisplayPresetApply();
      ChartOpen();
      const std::string what = std::to_string(v.visible) + " bars to " + std::to_string(v.last) +
                               (volumeSpacing ? " by volume" : "");
      Check(what);
    }
  }
}

// Bar counts from a damaged settings record: nothing is read outside the tables.
TEST_F(HostileDataTest, OddBarCountsFromTheSettings) {
  // One count below zero, the smallest usable one, one more than the 1,000 generated days, and one
  // far beyond them.
  for (int32_t count : {-5, 1, 1001, 5000}) {
    MakeStock();
    TeisuRec.DayAsiCount = count;
    TeisuRec.WeekAsiCount = count;
    TeisuRec.HitomeKinko = 1;
    TeisuRec.Day5QvzFlags = 8 | 16;
    HiashiSelect();
    EXPECT_EQ(ChartDrawDone, 1) << count;
    ShuashiSelect();
    EXPECT_EQ(ChartDrawDone, 1) << count;
  }
}

// Crossing mode after a bar-kind switch, with more bars in view than loaded.
TEST_F(HostileDataTest, CrossingModeAfterABarKindSwitch) {
  for (int32_t marker : {0, EncodeDay(2021, 6, 1), EncodeDay(1990, 8, 1)}) {
    for (AshiType ashi : {AshiType::Day, AshiType::Week, AshiType::Year}) {
      MakeStock();
      WatariMode = 1;
      MarkerDate = marker;
      MarkerPrice = 2500;
      TeisuRec.HitomeKinko = 1;
      CurAshi = ashi;
      PrevAshi = AshiType::Month;  // the bars are read again (no files here: an empty ring)
      VisibleBarCount = 150;
      ViewLastBar = 1000;
      // No bar is loaded while the view still asks for 150 bars up to slot 1000, so the draw has
      // to pull ViewLastBar back; the last check of the loop tests that.
      LoadedBarCount = 0;
      DisplayPresetApply();
      ChartOpen();
      EXPECT_EQ(ChartDrawDone, 1) << AshiText(ashi) << " " << marker;
      EXPECT_LE(ViewLastBar, LoadedBarCount) << AshiText(ashi) << " " << marker;
    }
  }
}

TEST_F(HostileDataTest, TinyWindowsDraw) {
  // The smallest sizes are less than the chart's own margins. Taking 30 from a height of 45 leaves
  // a bottom of 15, above the top margin of 20, so width and height of the plot can come out
  // negative.
  for (int w : {1, 60, 160}) {
    for (int h : {1, 45, 120}) {
      for (uint8_t graph : {uint8_t(1), uint8_t(2), uint8_t(4)}) {
        Canvas(w, h);
        MakeStock();
        TeisuRec.GraphType = graph;
        // Each scale gets a different extra: Ichimoku with the fixed log scale, bricks with the
        // automatic one, and neither with the linear scale.
        TeisuRec.HitomeKinko = graph == 4;
        TeisuRec.RosokuFlags = graph == 2 ? 1 | 64 : 1;
        DisplayPresetApply();
        VisibleBarCount = 150;
        ViewLastBar = 1000;
        ChartOpen();
        Check(std::to_string(w) + "x" + std::to_string(h) + " scale " + std::to_string(graph));
      }
    }
  }
}

TEST_F(HostileDataTest, EmptyListDrawsAnEmptyChart) {
  MeigaraCount = 0;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = 9999;
  // Before the list, on its blank entry, and far past its end. Stepping to the next or previous
  // stock has to cope with a count of 0 from each of them.
  for (int32_t index : {0, 1, 9999}) {
    CurMeigaraIndex = index;
    DrawDaily();
    Check("index " + std::to_string(index));
    MeigaraNextDisp();
    Check("next from " + std::to_string(index));
    MeigaraPrevDisp();
    Check("previous from " + std::to_string(index));
  }
  // no stock at all: nothing to read for code 0
  EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  CurMeigaraCode = 0;
  CurMeigaraSlot = 0;
  // A previous code other than 0 makes the draw see a change of stock, so the old stock's data has
  // to be cleared.
  PrevMeigaraCode = 7203;
  CurMeigaraIndex = 9999;
  MeigaraData.Shikake1Date = 45000;  // the last stock's plan is not drawn on the empty chart
  DrawDaily();
  Check("no stock");
  EXPECT_EQ(CurMeigaraCode, 0);
  EXPECT_EQ(ViewHigh, 0);
  EXPECT_EQ(MeigaraData.Shikake1Date, 0);
  // The folder was created above, so a missing file means that drawing code 0 wrote none, not that
  // it had nowhere to write.
  EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + "売買070920.dat"));
}

}  // namespace
}  // namespace chart_test
