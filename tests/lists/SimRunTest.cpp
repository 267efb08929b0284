// The whole-list runs against a plain re-computation one stock after another:
// record fields, counts and CSV files byte for byte; and a run stopped by Esc.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "StoreSetUp.h"
#include "SimStore.h"
#include "chart/ChartCalKernels.h"
#include "lists/SimRun.h"
#include "platform/CodePage.h"
#include "platform/Pump.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace sim_test {
namespace {

// Starts from the stored settings of the kind and narrows the work to bars first..last. A start
// before the first bar is raised to 1: a test asking for b - 150 with b = 100 would give -50 and
// gets 1.
KernelParams Params(AshiType kind, int32_t first, int32_t last) {
  KernelParams p = KernelParamsFromSettings(TeisuRec, kind);
  p.CalcWholeRange = 0;
  p.ViewFirstBar = std::max(first, 1);
  p.ViewLastBar = last;
  return p;
}

// One stock's bars as a run sees them; false when it has none.
struct Loaded {
  std::unique_ptr<BarArrayType> bars = std::make_unique<BarArrayType>();
  int32_t count = 0;
};
// KabukaLoad fills the shared BarArray and LoadedBarCount, so the bars are copied out before the
// next load overwrites them. CurAshi has to be set to the wanted kind beforehand.
Loaded Load(const MeigaraRecordType& r) {
  Loaded l;
  // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
  // value; after a failed load the function still goes on to copy.
  EXPECT_TRUE(KabukaLoad(r.Code, r.Slot, 1000, 1000));
  *l.bars = BarArray;
  l.count = LoadedBarCount;
  // Slots outside 1..count are blanked, so that nothing left in the shared array can enter the
  // expected values. A caller reading past the last bar finds zeros.
  for (int32_t i = BarArrayFirst; i < 1; ++i) (*l.bars)[i] = {};
  for (int32_t i = std::min(l.count, 1000) + 1; i <= BarArrayLast; ++i) (*l.bars)[i] = {};
  return l;
}

// The first stock of the list supplies the reference date for bar b; the loops compare other
// stocks' bars with it. This also replaces the contents of BarArray.
int32_t DateOfFirst(int32_t b) {
  EXPECT_TRUE(KabukaLoad(MeigaraList[1].Code, MeigaraList[1].Slot, 1000, 1000));
  return BarArray[b].Date;
}

// Pads to five characters, so 3.14 becomes "  3.1" with two leading spaces. The CSV files are
// compared byte for byte, which makes the padding part of the expected text.
std::string F51(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%5.1f", x);
  return buf;
}

// Every line, the last one too, ends in CR LF, and the text is converted to Shift-JIS as in the
// files the runs write.
std::string Csv(const std::vector<std::string>& utf8Lines) {
  std::string out;
  for (const auto& l : utf8Lines) out += platform::Utf8ToSjis(l) + "\r\n";
  return out;
}

// Keeps a copy of the records taken before the run. Each test applies the expected changes to that
// copy through Rec, and ExpectSaved then compares it with both the master file and the list in
// memory.
class SimRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunFlag = 1;
    // Entry 0 is copied along, though records start at 1, so that an index means the same record
    // in before_ and in MeigaraList.
    before_.assign(&MeigaraList[0], &MeigaraList[MeigaraCount + 1]);
  }
  // The records before the run (index as in the list).
  MeigaraRecordType& Rec(int32_t i) { return before_[static_cast<size_t>(i)]; }
  // Compares whole records as bytes, so a run that touches a field it should leave alone fails as
  // well. The ASSERT on the size leaves only this method, not the calling test.
  void ExpectSaved(const std::string& what) {
    const auto saved = lists_test::ReadMaster();
    ASSERT_EQ(static_cast<int32_t>(saved.size()), MeigaraCount);
    // ReadMaster returns the records from index 0, the list holds them from 1, hence the i - 1 on
    // the saved side.
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      EXPECT_EQ(std::memcmp(&saved[static_cast<size_t>(i - 1)], &Rec(i), sizeof(MeigaraRecordType)), 0)
          << what << ": stock " << Rec(i).Code;
      EXPECT_EQ(std::memcmp(&MeigaraList[i], &Rec(i), sizeof(MeigaraRecordType)), 0) << what << ": list " << Rec(i).Code;
    }
  }

  SimStore store_;
  std::vector<MeigaraRecordType> before_;
};

// The six runs build on each other: before_ is not reset between them, so the daily results must
// survive the weekly and monthly runs that follow.
TEST_F(SimRunTest, BarAnalysisOfEachKindMatchesOneStockAfterAnother) {
  for (AshiType kind : {AshiType::Day, AshiType::Week, AshiType::Month}) {
    for (bool validOnly : {true, false}) {
      const int32_t b = 990;
      const auto got = AshiBunsekiRun(SimView{}, kind, b, validOnly);
      ASSERT_TRUE(got) << got.status().Text();
      // the same, plainly
      CurAshi = kind;
      SplitAdjustOff = 0;
      const int32_t refDate = DateOfFirst(b);
      const int k = kind == AshiType::Week ? 1 : kind == AshiType::Month ? 2 : 0;
      const AshiTeisuRecordType a = TeisuRec.Ashi[k];
      AshiCounts counts{};
      int32_t rows = 0, evaluated = 0;
      for (int32_t i = 1; i <= MeigaraCount; ++i) {
        MeigaraRecordType& r = Rec(i);
        // Clearing comes before the checks below, so a stock that is passed over still loses its
        // old values of this kind.
        AshiFieldsClear(r, kind);
        // Bits 8 and 16 exclude a stock in both modes; bit 64 does so only when validOnly is set.
        if ((r.Jyotai & (8 | 16)) || (validOnly && (r.Jyotai & 64))) continue;
        Loaded l = Load(r);
        // A stock with no bar at b, or with another date there than the first stock, is not
        // counted as evaluated.
        if ((*l.bars)[b].Date == 0 || (*l.bars)[b].Date != refDate) continue;
        ++evaluated;
        auto tables = std::make_unique<IndicatorTables>();
        tables->Clear();
        IndicatorKernels kn;
        // The calculation covers the 150 bars before b as well, here 840..990.
        KernelParams p = Params(kind, b - 150, b);
        p.QvzLineKindFlags = TeisuRec.MvaBasis[k];
        kn.Bind({l.bars.get(), l.count}, p, *tables);
        const int32_t periods[4] = {a.MvaShort, a.MvaMiddle, a.MvaLong, a.MvaSuper};
        for (int n = 2; n <= 5; ++n) {
          // A period of zero or less means the line is not drawn up; its column stays as Clear
          // left it.
          if (periods[n - 2] <= 0) continue;
          const int pair = (TeisuRec.MvaBasis[k] >> (2 * (n - 2))) & 3;
          kn.QvzLineCalc(n, periods[n - 2], (pair & 1) ? 1 : (pair & 2) ? 2 : 0,
                         (TeisuRec.MvaEmaFlags >> (n - 1)) & 1);
        }
        kn.StochasticsCalc(16, a.StcasShort);
        kn.RciCalc(1, a.RciShort);
        kn.EnergyCalc(1, a.EnergyShort);
        kn.EnergyCalc(2, a.EnergyLong);
        int32_t trend = 0, prev = 0;
        // Fills trend and prev by reference; AshiSignsEval needs both to tell a parabolic
        // reversal.
        kn.ParabolicCalc(trend, prev);
        const AshiSigns s = AshiSignsEval(*tables, b, trend, prev);
        // Counted before the Any check on purpose: a sign can count without being stored, as the
        // middle deviation of a daily stock does, so the counts and rows need not agree.
        AshiSignsCount(s, counts);
        AshiFieldsStore(r, kind, s);
        // Only a stock with something stored for this kind makes a row and gets a new CalcDate;
        // the others keep their old date.
        if (AshiFieldsOf(s, kind).Any()) {
          ++rows;
          r.CalcDate = static_cast<uint16_t>(refDate);
        }
      }
      const std::string what = std::string(kind == AshiType::Day ? "day" : kind == AshiType::Week ? "week" : "month") +
                               (validOnly ? " valid" : " all");
      EXPECT_EQ(got.Value().End, SimEnd::Done);
      EXPECT_EQ(got.Value().Counts, std::vector<int32_t>(counts.begin(), counts.end())) << what;
      EXPECT_EQ(got.Value().Rows, rows) << what;
      EXPECT_EQ(got.Value().Evaluated, evaluated) << what;
      // Without this the comparison could pass on a store that yields hardly any signs.
      EXPECT_GT(rows, 10) << what;
      ExpectSaved(what);
    }
  }
}

TEST_F(SimRunTest, ThreePointChargeMatchesOneStockAfterAnother) {
  // thresholds loose enough for every verdict in a small store
  TeisuRec.SantenBuyKairi1 = -3, TeisuRec.SantenBuyKairi2 = -6, TeisuRec.SantenBuyRsi = 40;
  TeisuRec.SantenBuyVr = 150, TeisuRec.SantenSellKairi1 = 3, TeisuRec.SantenSellKairi2 = 6;
  TeisuRec.SantenSellRsi = 60, TeisuRec.SantenSellVr = 200;
  // Starting at 3 leaves stocks 1 and 2 unchanged in the expected records, so ExpectSaved also
  // shows that the run does not touch stocks before its start.
  const int32_t b = 990, start = 3;
  const auto got = SantenChrgRun(SimView{}, b, start);
  ASSERT_TRUE(got) << got.status().Text();
  CurAshi = AshiType::Day;
  const int32_t refDate = DateOfFirst(b);
  std::vector<int32_t> counts(4, 0);
  std::vector<std::string> lines = {"Code,銘柄,日付,Flag,買値,売値,乖離率,ＶＲ,ＲＳＩ"};
  int32_t evaluated = 0;
  for (int32_t i = start; i <= MeigaraCount; ++i) {
    MeigaraRecordType& r = Rec(i);
    // The old verdict and sort key go before the exclusions are tested, so excluded stocks end
    // with 0 too.
    r.Flags93 = 0;
    r.SortKey = 0;
    if (r.Code <= 1299 || (r.Jyotai & (8 | 16)) || (r.FaiFlags3 & 128)) continue;
    Loaded l = Load(r);
    if ((*l.bars)[b].Date != refDate || (*l.bars)[b].Close == 0) continue;
    ++evaluated;
    auto tables = std::make_unique<IndicatorTables>();
    tables->Clear();
    IndicatorKernels kn;
    kn.Bind({l.bars.get(), l.count}, Params(AshiType::Day, b - 2, b), *tables);
    // Fills column 3 of the averages with the period of this method; Deviation3 read below is
    // measured from that line.
    kn.QvzLineCalc(3, TeisuRec.SantenMaPeriod, 1, 0);
    kn.RsiCalc(TeisuRec.SantenRsiPeriod);
    kn.VrCalc(TeisuRec.Ashi[0].VrPeriod);
    const float d = tables->AverageTable[b].Deviation3, rsi = tables->IndicatorTable[b].Rsi,
                vr = tables->IndicatorTable[b].Vr;
    r.Flags93 = SantenChrgEval(d, rsi, vr, TeisuRec);
    if (r.Flags93 == 0) continue;
    // The verdict values 1, 2, 4 and 8 go to counts 0, 1, 2 and 3.
    ++counts[r.Flags93 == 1 ? 0 : r.Flags93 == 2 ? 1 : r.Flags93 == 4 ? 2 : 3];
    // The price is the open of the bar after the signal, 991 here. Load has blanked the bars past
    // the count, so a missing next bar would give "0".
    const std::string price = std::to_string((*l.bars)[b + 1].Open);
    const bool sell = r.Flags93 >= 4;
    // The comma decides the column: a price of 500 becomes "500," for a buy and ",500" for a sell,
    // leaving the other column empty.
    lines.push_back(std::to_string(r.Code) + "," + r.Name.Get() + "," + DateToYmd(refDate) + "," +
                    SantenLabel(r.Flags93) + "," + (sell ? "," + price : price + ",") + "," + F51(d) + "," + F51(vr) +
                    "," + F51(rsi));
  }
  EXPECT_EQ(got.Value().Counts, counts);
  EXPECT_EQ(got.Value().Evaluated, evaluated);
  // Makes sure the loosened thresholds bring up all four verdicts, so that no branch is compared
  // only as zero against zero.
  for (int v = 0; v < 4; ++v) EXPECT_GT(counts[static_cast<size_t>(v)], 0) << v;
  ExpectSaved("three-point charge");
  EXPECT_EQ(FileBytes(SimultnFolder() + SantenCsvName), Csv(lines));
}

TEST_F(SimRunTest, QvzMethodDailyThenWeeklyMatchesOneStockAfterAnother) {
  TeisuRec.Ashi[1].RciShort = 9;  // the weekly short RCI (none by default)
  for (AshiType kind : {AshiType::Day, AshiType::Week}) {
    const bool weekly = kind == AshiType::Week;
    const int32_t b = 1000, start = 1;
    const auto got = QVZSihyoRun(SimView{}, kind, b, start);
    ASSERT_TRUE(got) << got.status().Text();
    CurAshi = kind;
    const int32_t refDate = DateOfFirst(b);
    const int k = weekly ? 1 : 0;
    const AshiTeisuRecordType a = TeisuRec.Ashi[k];
    std::vector<int32_t> counts(4, 0);
    std::vector<std::string> lines = {
        "Code,銘柄,日付,区分,買値,売値,中期乖離率,短期ＲＣＩ,短期ストキャス,ＭＡＣＤヒストグラム"};
    // Daily marks use the low four bits of QvzSignal, weekly marks the high four; a run may change
    // only its own half.
    const uint8_t own = weekly ? 0xF0 : 0x0F;
    int32_t rows = 0;
    for (int32_t i = start; i <= MeigaraCount; ++i) {
      MeigaraRecordType& r = Rec(i);
      r.SortKey = 0;
      if (r.Code < 1300 || r.Code == 1319 || ((r.Jyotai & 64) && !(TeisuRec.HiHyojiFlags & 1)) ||
          (r.Jyotai & (8 | 16)) || (r.FaiFlags3 & 128)) {
        // An excluded stock loses the marks of this kind. A stock passed over below for its date
        // or a zero close keeps them, so the two exits are not interchangeable.
        r.QvzSignal &= static_cast<uint8_t>(~own);
        continue;
      }
      Loaded l = Load(r);
      if ((*l.bars)[b].Date != refDate || (*l.bars)[b].Close == 0) continue;
      auto tables = std::make_unique<IndicatorTables>();
      tables->Clear();
      IndicatorKernels kn;
      kn.Bind({l.bars.get(), l.count}, Params(kind, b - 100, b), *tables);
      kn.MacdCalc(TeisuRec.MacdShort[k], TeisuRec.MacdLong[k]);
      kn.RciCalc(1, a.RciShort);
      kn.StochasticsCalc(16, a.StcasShort);
      kn.QvzLineCalc(3, a.MvaMiddle, 0, 1);
      const uint8_t marks = QVZSihyoEval(*tables, b - 100, b, l.count, weekly);
      // Replaces this run's half and keeps the other: a daily run with marks 2 turns 0x21 into
      // 0x22. Written out here so that the run is not checked against its own merge function.
      r.QvzSignal = static_cast<uint8_t>((r.QvzSignal & ~own) | marks);
      if (marks == 0) continue;
      ++rows;
      const int32_t verdict = QvzVerdictOf(marks, weekly);
      if (verdict >= 0) ++counts[static_cast<size_t>(verdict)];
      lines.push_back(std::to_string(r.Code) + "," + r.Name.Get() + "," + DateToYmd(refDate) + "," + QvzLabel(verdict) +
                      "," + std::to_string((*l.bars)[b].Close) + ",," + F51(tables->AverageTable[b].Deviation3) + "," +
                      F51(tables->RciTable[b].RciLineShort) + "," + F51(tables->IndicatorTable[b].StcasShortFast) +
                      "," + F51(tables->MacdTable[b].MacdHistogram));
    }
    EXPECT_EQ(got.Value().Counts, counts);
    EXPECT_EQ(got.Value().Rows, rows);
    EXPECT_GT(rows, 0);
    ExpectSaved(weekly ? "weekly QVZ" : "daily QVZ");
    EXPECT_EQ(FileBytes(SimultnFolder() + (weekly ? QvzWeekCsvName : QvzDayCsvName)), Csv(lines));
  }
  // the weekly run kept what the daily run had set
  int daily = 0;
  // Adds 1 for each stock with a daily mark left after the weekly run.
  for (int32_t i = 1; i <= MeigaraCount; ++i) daily += (MeigaraList[i].QvzSignal & 0x0F) != 0;
  EXPECT_GT(daily, 0);
}

TEST_F(SimRunTest, PointFigureMatchesOneStockAfterAnother) {
  // 255 also asks for the reversal up, which 254 leaves out.
  TeisuRec.PnFSimParam = 255;
  const int32_t a = 1000;
  const auto got = PointFigureRun(SimView{}, a);
  ASSERT_TRUE(got) << got.status().Text();
  std::vector<std::string> lines = {"Code,銘柄,日付,Flag,買値,売値,枠数"};
  int32_t valid = 0, rows = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    MeigaraRecordType& r = Rec(i);
    PnFFlagsOf(r) = 0;
    const bool stock = r.Code > 1299 && !(r.FaiFlags3 & 128) && !(r.Jyotai & (8 | 16));
    // Counts the stocks that qualify by their record alone, before any bars are loaded; the run
    // reports this number, not the number of signals.
    valid += stock;
    // A record with one of these Hoyu bits is evaluated even if it does not qualify as a stock, so
    // rows can include records that are not in valid.
    r.SortKey = (stock || (r.Hoyu & (1 | 2 | 4 | 32 | 64 | 128))) ? 1 : 0;
  }
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    MeigaraRecordType& r = Rec(i);
    if (r.SortKey != 1) continue;
    Loaded l = Load(r);
    // No reference date here: a stock needs only a close at bar a, and its line carries the date
    // of its own bar.
    if ((*l.bars)[a].Close == 0) continue;
    const PnFResult res = PointFigureEval(*l.bars, l.count, a, 255, false);
    PnFFlagsOf(r) = res.Flags;
    if (res.Flags == 0) continue;
    ++rows;
    const std::string price = std::to_string((*l.bars)[a].Close);
    // Flags of 4 and up, the downward signals, put the price in the sell column. The last column
    // stays empty.
    lines.push_back(std::to_string(r.Code) + "," + r.Name.Get() + "," + DateToYmd((*l.bars)[a].Date) + "," +
                    PnFLabel(res.Flags) + "," + (res.Flags >= 4 ? "," + price : price + ",") + ",");
  }
  EXPECT_EQ(got.Value().Counts, std::vector<int32_t>{valid});
  EXPECT_EQ(got.Value().Rows, rows);
  EXPECT_GT(rows, 0);
  ExpectSaved("point and figure");
  EXPECT_EQ(FileBytes(SimultnFolder() + PnFCsvName), Csv(lines));
}

// Rewrites daily bar b of a stock: its close set above the nine highs before
// it (`close`), its volume past twice their average (`volume`).
int32_t IndexOf(uint16_t code) {  // the store's list is not in code order
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return i;
  // Records start at 1, which leaves 0 free to mean that the code is not in the list.
  return 0;
}

// Edits the bar in the shared BarArray and writes the block back to the price files, where the run
// will read it. b must be at least 10 for nine bars to lie before it.
void TkBar(uint16_t code, int32_t b, bool close, bool volume) {
  const int32_t i = IndexOf(code);
  ASSERT_NE(i, 0) << code;
  const uint16_t slot = MeigaraList[i].Slot;
  CurAshi = AshiType::Day;
  ASSERT_TRUE(KabukaLoad(code, slot, 1000, 1000));
  int32_t h9 = 0;
  double v9 = 0;
  for (int32_t k = b - 9; k < b; ++k) {
    h9 = std::max(h9, BarArray[k].High);
    v9 += BarArray[k].Volume;
  }
  // One above the highest high is enough, since a close equal to it is no breakout; for the same
  // reason the other branch caps the close at h9. The bar's high is raised with the close to keep
  // the bar consistent.
  if (close) {
    BarArray[b].Close = h9 + 1;
    BarArray[b].High = std::max(BarArray[b].High, h9 + 1);
  } else {
    BarArray[b].Close = std::min(BarArray[b].Close, h9);
  }
  // With an average of 1000 this gives 2001 or 1000; exactly twice the average would not count as
  // a breakout.
  BarArray[b].Volume = static_cast<float>(volume ? v9 / 9 * 2 + 1 : v9 / 9);
  ASSERT_TRUE(KabukaFileSetOpen());
  ASSERT_TRUE(velmora_test::BarBlockPut(code, slot));
  KabukaFileSetClose();
}

TEST_F(SimRunTest, TKMethodMarksTheBreakoutsAndClearsTheOldMarks) {
  const int32_t b = 990;
  TkBar(1301, b, true, true);
  TkBar(1400, b, true, true);
  TkBar(1414, b, true, true);
  TkBar(1302, b, true, true);   // suspended: passed over
  TkBar(1407, b, true, false);  // the close alone
  TkBar(1421, b, false, true);  // the volume alone
  // old marks: the daily TK mark goes where there is no breakout, the other bits stay
  for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].Parabolic = MeigaraList[i].Code == 1428 ? 64 | 4 : 0;
  // Puts the old marks into the master file as well, so that the file and the list agree before
  // the run.
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  before_.assign(&MeigaraList[0], &MeigaraList[MeigaraCount + 1]);

  const auto got = TKhouRun(SimView{}, b);
  ASSERT_TRUE(got) << got.status().Text();
  std::vector<int> marked;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Parabolic & 64) marked.push_back(MeigaraList[i].Code);
  // The codes are gathered in list order, so this also relies on the three stocks standing in this
  // order in the store.
  EXPECT_EQ(marked, (std::vector<int>{1301, 1400, 1414}));
  // The mark 64 is taken off 64 | 4 and the unrelated bit 4 survives.
  EXPECT_EQ(MeigaraList[IndexOf(1428)].Parabolic, 4);
  EXPECT_EQ(got.Value().Counts, std::vector<int32_t>{3});
  EXPECT_EQ(got.Value().Rows, 3);
  for (const auto& r : lists_test::ReadMaster()) EXPECT_EQ(r.Parabolic, MeigaraList[IndexOf(r.Code)].Parabolic) << r.Code;
  std::string csv;
  ASSERT_TRUE(platform::ReadWholeFile(SimultnFolder() + TKhouCsvName, csv));
  const std::string date = DateToYmd(DateOfFirst(b));
  // rfind at position 0 tests the start of the file: the header must come first and the line of
  // 1301 directly after it.
  EXPECT_EQ(csv.rfind(platform::Utf8ToSjis("Code,銘柄,日付,終値,９本高値,出来高,平均出来高") + "\r\n1301,", 0), 0u);
  EXPECT_NE(csv.find("\r\n1400,"), std::string::npos);
  EXPECT_NE(csv.find("," + date + ","), std::string::npos);
  EXPECT_EQ(csv.find("\r\n1407,"), std::string::npos);
}

// A pump that clears the run flag on its n-th call (before stock n).
struct StopPump : platform::EventPump {
  int calls = 0, stopAt = 0;
  void ProcessMessages() override {
    // Clears the flag on exactly one call. With a start at stock 1 and one call per stock, call 20
    // comes before stock 20, so 19 stocks are finished.
    if (++calls == stopAt) RunFlag = 0;
  }
  bool EscapePressed() override { return false; }
};

TEST_F(SimRunTest, EscStopsBeforeTheNextStockAndSavesNothing) {
  std::string master;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), master));
  StopPump pump;
  pump.stopAt = 20;
  platform::SetEventPump(&pump);
  const auto got = SantenChrgRun(SimView{}, 990, 1);
  // The pump is a local object, so it is taken out before the first ASSERT that could leave the
  // test and leave a dangling pointer behind.
  platform::SetEventPump(nullptr);
  ASSERT_TRUE(got) << got.status().Text();
  EXPECT_EQ(got.Value().End, SimEnd::Stopped);
  EXPECT_EQ(got.Value().StoppedAt, 20);
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  // the stocks not reached keep their verdicts; the reached ones have new ones
  for (int32_t i = 20; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].Flags93, 0x80) << MeigaraList[i].Code;
  // the CSV file holds the lines of the stocks before
  const std::string csv = FileBytes(SimultnFolder() + SantenCsvName);
  size_t lines = 0;
  // Counts line ends, stepping over both characters of each; the total matches CsvLines only if
  // every line was written out with its ending.
  for (size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, got.Value().CsvLines.size());
  for (int32_t i = 1; i < 20; ++i) {
    if (MeigaraList[i].Flags93 == 0) continue;
    EXPECT_NE(csv.find(std::to_string(MeigaraList[i].Code) + ","), std::string::npos);
  }
}

TEST_F(SimRunTest, ADateOutsideTheFirstStocksBarsIsRefused) {
  std::string master;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), master));
  // Two bars below the first one and two beyond bar 1000, the nearest on each side included.
  for (int32_t b : {0, -3, 1001, 1500}) {
    const auto got = AshiBunsekiRun(SimView{}, AshiType::Day, b, true);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.status().Message(), SimDateOutsideText);
    EXPECT_FALSE(SantenChrgRun(SimView{}, b, 1));
    EXPECT_FALSE(QVZSihyoRun(SimView{}, AshiType::Week, b, 1));
  }
  EXPECT_FALSE(PointFigureRun(SimView{}, 1001));
  // None of the refused runs may have rewritten the master file.
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  // the bar of a date past the newest: none
  CurAshi = AshiType::Day;
  ASSERT_TRUE(SimFirstStockLoad());
  // A date 30 days past the newest bar gives 0, which is not a valid bar number; the next check
  // goes from a bar to its date and back.
  EXPECT_EQ(SimBarOfDate(BarArray[1000].Date + 30), 0);
  EXPECT_EQ(SimBarOfDate(BarArray[700].Date), 700);
}

TEST_F(SimRunTest, ContinuousSwitchTogglesOnlyItsOwnValue) {
  struct Case {
    const char* caption;
    uint8_t before, after;
    bool told;
  } cases[] = {
      {"日足分析シミュレーション", 1 | 16 | 32 | 64 | 128, 1 | 32 | 64 | 128, true},
      {"日足分析シミュレーション", 1 | 32, 1 | 16 | 32, true},
      {"週足分析シミュレーション", 0xFF, 0xFF & ~8, true},
      {"月足分析シミュレーション", 1, 1 | 4, true},
      {"３点チャージシミュレーション", 2 | 64, 64, true},
      {"日足ＱＶＺ指標法シミュレーション", 1 | 32 | 64 | 128, 1 | 32 | 64 | 128, false},
      {"Simultn", 0xFF, 0xFF, false},
  };
  // Each caption flips one bit: from 1 | 32 the daily caption sets 16, and from 0xFF the weekly
  // one clears 8. A caption without a switch leaves the byte alone and returns an empty text.
  for (const Case& c : cases) {
    uint8_t flags = c.before;
    const SimSwitchText t = SimRenzokuToggle(c.caption, flags);
    EXPECT_EQ(flags, c.after) << c.caption << " " << int(c.before);
    EXPECT_EQ(!t.First.empty(), c.told) << c.caption;
  }
  // Both calls start with the bit set and so switch it off. The monthly and weekly texts end
  // differently and are compared exactly.
  uint8_t flags = 4;
  EXPECT_EQ(SimRenzokuToggle("月足分析シミュレーション", flags).First,
            "株価読込に引き続きシミュレーションを連続実施する設定を解除しました。");
  flags = 8;
  EXPECT_EQ(SimRenzokuToggle("週足分析シミュレーション", flags).First,
            "株価読込に引き続きシミュレーションを連続実施する設定を解除します。");
}

}  // namespace
}  // namespace sim_test
