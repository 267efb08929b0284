// Eligible-stock screening: the tests of one stock as a table, the swing
// count on fixed bars, and whole runs on a generated market: the parallel
// run equals a plain one-core run, refusals change nothing, the master
// list keeps its ratios, a stop leaves a complete file, appending keeps the
// file's stocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PairScreenStore.h"
#include "ScriptedDialogs.h"
#include "StockShown.h"
#include "ThreadRefusal.h"
#include "chart/ChartCalParallel.h"
#include "lists/MeigaraSakujyo.h"
#include "pairs/SayaTekikaku.h"
#include "platform/Journal.h"
#include "platform/Parallel.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

namespace {

using namespace saya;
using pairscreen_test::Bytes;
using pairscreen_test::PairScreenStore;

// A window of 260 bars alternating 1000 / 1300 yen (a swing every bar),
// dated from `first`, volume 20,000.
std::vector<KabukaBarRecordType> Window(int32_t first = 45000) {
  std::vector<KabukaBarRecordType> w(kTekikakuWindow);
  for (int32_t k = 0; k < kTekikakuWindow; ++k) {
    const int32_t c = k % 2 ? 1300 : 1000;
    w[size_t(k)] = KabukaBarRecordType{};
    w[size_t(k)].Date = uint16_t(first + k);
    w[size_t(k)].Open = w[size_t(k)].High = w[size_t(k)].Low = w[size_t(k)].Close = c;
    w[size_t(k)].Volume = 20000;
  }
  return w;
}

MeigaraRecordType TekikakuStock(uint16_t tani = 100) {
  MeigaraRecordType e{};
  e.Code = 7233;
  e.Tani = tani;
  e.Torihiki = 2;
  return e;
}

TEST(SayaTekikakuCases, OneStocksTestsAsATable) {
  TekikakuParams base;
  base.RatioMax = 3.0;
  base.SwingMin = 5;
  base.VolumeMin = 10000;
  base.MarketMinOku = 100;
  base.UnitLimit = 500000;
  struct Case {
    const char* name;
    std::function<void(std::vector<KabukaBarRecordType>&, MeigaraRecordType&, int32_t&, TekikakuParams&)> setup;
    bool pass;
  };
  const Case cases[] = {
      {"a swinging stock passes", [](auto&, auto&, auto&, auto&) {}, true},
      {"unit 10, lowest volume 5,000 counts as 50,000",
       [](auto& w, auto& e, auto&, auto&) {
         e.Tani = 10;
         w[3].Volume = 5000;
       },
       true},
      {"unit 100, lowest volume 5,000 is below 10,000", [](auto& w, auto&, auto&, auto&) { w[3].Volume = 5000; },
       false},
      {"a threshold of 0 lets any traded stock pass",
       [](auto& w, auto&, auto&, TekikakuParams& p) {
         w[3].Volume = 1;
         p.VolumeMin = TekikakuVolumeThreshold("0.5");
       },
       true},
      {"no trade on the exempted day",
       [](auto& w, auto&, auto&, auto&) {
         w[100].Date = uint16_t(TekikakuExemptDay());
         w[100].Volume = 0;
       },
       true},
      {"no trade on another day", [](auto& w, auto&, auto&, auto&) { w[100].Volume = 0; }, false},
      {"a flat price has a ratio of 1.00",
       [](auto& w, auto&, auto&, auto&) {
         for (auto& b : w) b.Open = b.High = b.Low = b.Close = 1000;
       },
       false},
      {"a ratio above the upper bound", [](auto&, auto&, auto&, TekikakuParams& p) { p.RatioMax = 1.2; }, false},
      {"too dear for the class", [](auto&, auto& e, auto&, auto&) { e.Tani = 1000; }, false},
      {"no issued shares passes any minimum",
       [](auto&, auto&, int32_t& h, TekikakuParams& p) {
         h = 0;
         p.MarketMinOku = 1000000;
       },
       true},
      // Issued shares in thousands x the close 1,300 / 1,000: millions of yen, then whole 億.
      {"99億 is below 100億", [](auto&, auto&, int32_t& h, auto&) { h = 7692; }, false},   // 9,999 百万
      {"100億 meets 100億", [](auto&, auto&, int32_t& h, auto&) { h = 7693; }, true},      // 10,000 百万
      {"too few swings", [](auto&, auto&, auto&, TekikakuParams& p) { p.SwingMin = 300; }, false},
      {"swings not tested", [](auto&, auto&, auto&, TekikakuParams& p) {
         p.SwingMin = 300;
         p.SwingTest = false;
       },
       true},
  };
  for (const Case& c : cases) {
    std::vector<KabukaBarRecordType> w = Window();
    MeigaraRecordType e = TekikakuStock();
    int32_t hakko = 100000;
    TekikakuParams p = base;
    c.setup(w, e, hakko, p);
    const TekikakuVerdict v = TekikakuTest(e, hakko, w.data(), true, p);
    EXPECT_EQ(v.pass, c.pass) << c.name;
  }
  // The unit-10 stock's lowest volume as the launcher shows it.
  std::vector<KabukaBarRecordType> w = Window();
  w[3].Volume = 5000;
  MeigaraRecordType e = TekikakuStock(10);
  const TekikakuVerdict v = TekikakuTest(e, 100000, w.data(), true, base);
  EXPECT_EQ(v.lowVolume, 50000);
  e.PBR = float(v.lowVolume);
  e.Jika = v.close;
  const std::vector<std::string> row = TekikakuGridRow(1, e, v.marketOku);
  EXPECT_EQ(Trim(row[9]), "5.0百株");
  EXPECT_EQ(Trim(row[10]), "1,300億円");  // 100,000 千株 x 1,300 円
  // A stock without a bar on the search date at the reference position.
  EXPECT_FALSE(TekikakuTest(TekikakuStock(), 100000, Window().data(), false, base).pass);
}

TEST(SayaTekikakuCases, VolumeThresholdAndClasses) {
  const struct {
    const char* text;
    int64_t shares;
  } vols[] = {{"1.0", 10000}, {"0.5", 0}, {"2.9", 20000}, {"１０", 100000}, {"", 0}, {"x", 0},
               {"1.5x", 0}, {"1,5", 0}, {"１，０００", 10000000}};  // no figure read out of a text that is no number
  for (const auto& c : vols) EXPECT_EQ(TekikakuVolumeThreshold(c.text), c.shares) << c.text;
  EXPECT_EQ(TekikakuUnitLimit(5), 500000);
  EXPECT_EQ(TekikakuUnitLimit(6), 750000);
  EXPECT_EQ(TekikakuUnitLimit(11), 2000000);
  EXPECT_EQ(TekikakuUnitLimit(0), 0);
}

TEST(SayaTekikakuCases, SwingCountOnFixedBars) {
  std::vector<KabukaBarRecordType> w = Window();
  float avg = 0;
  // Five bars 1000, 1300, 1000, 1300, 1000: four swings of 300/1300 and 300/1000.
  EXPECT_EQ(KabukaYamaTaniCount(w.data(), 5, 10, avg), 4);
  EXPECT_NEAR(avg, (300.0 / 1300 + 0.3) / 2, 1e-6);
  // A rise below the turn counts nothing.
  EXPECT_EQ(KabukaYamaTaniCount(w.data(), 5, 30, avg), 0);
  EXPECT_EQ(avg, 0);
  // A swing every bar: 259 over the window, kept as 255 in the byte.
  EXPECT_EQ(KabukaYamaTaniCount(w.data(), kTekikakuWindow, 10, avg), 259);
  TekikakuParams p;
  EXPECT_EQ(TekikakuTest(TekikakuStock(), 100000, w.data(), true, p).swings, 255);
}

// ---- whole runs ---------------------------------------------------------------------------------

class SayaTekikakuRunTest : public testing::Test {
 protected:
  std::string Master() { return Bytes(MeigaraListPath()); }
};

// One core, one stock at a time, as the screening reads: the expected file,
// list and master marks.
struct Plain {
  std::vector<MeigaraRecordType> file, list;
  std::set<uint16_t> marked;
  std::map<uint16_t, int32_t> oku;  // market values stored, 億円
};
Plain PlainRun(const TekikakuParams& p) {
  Plain out;
  KabukaSeriesLoader loader;
  auto bars = std::make_unique<BarArrayType>();
  int32_t loaded = 0;
  EXPECT_TRUE(loader.Load(1001, 1, *bars, loaded));
  int32_t ref = 1000;
  while (ref > 0 && (*bars)[ref].Date > LatestDataDate) --ref;
  const int32_t d = (*bars)[ref].Date;
  std::vector<MeigaraRecordType> all(&MeigaraList[1], &MeigaraList[1] + MeigaraCount);
  for (const MeigaraRecordType& e0 : all) {
    if (!TekikakuRecordOk(e0)) continue;
    platform::Result<bool> has = loader.Load(e0.Code, e0.Slot, *bars, loaded);
    EXPECT_TRUE(has);
    MeigaraData = {};
    EXPECT_TRUE(MeigaraDataLoad(e0.Code));
    std::vector<KabukaBarRecordType> w(kTekikakuWindow);
    for (int32_t k = 0; k < kTekikakuWindow; ++k) w[size_t(k)] = (*bars)[ref - kTekikakuWindow + 1 + k];
    const bool aligned = has.Value() && (*bars)[ref].Date == d && (*bars)[ref].Close != 0;
    const TekikakuVerdict v = TekikakuTest(e0, MeigaraData.HakkoKabusu, w.data(), aligned, p);
    // Every stock with a price within the class is valued: issued shares
    // (thousands) x close / 1,000 = millions; / 100 = 億円.
    if (aligned && int64_t((*bars)[ref].Close) * e0.Tani <= p.UnitLimit)
      out.oku[e0.Code] = int32_t(int64_t(MeigaraData.HakkoKabusu) * (*bars)[ref].Close / 1000 / 100);
    if (!v.pass) continue;
    MeigaraRecordType e = e0;
    e.SayaFlag |= 1;
    e.Jika = v.close;
    e.DekizuNissu = 0;
    e.HendoCount = uint8_t(v.swings);
    e.Val132 = uint16_t(std::trunc(double(v.swingAvg) * 10000));
    e.PnCR = v.ratio;
    e.PBR = float(v.lowVolume);
    out.file.push_back(e);
    out.list.push_back(e);
    out.marked.insert(e.Code);
  }
  return out;
}

TEST_F(SayaTekikakuRunTest, ThePlainRunAndTheParallelRunAgreeOnEverything) {
  PairScreenStore store(4000);
  TekikakuParams p;
  p.SwingMin = 3;
  p.SwingRate = 8;
  p.RatioMin = 1.1;
  p.MarketMinOku = 30;
  p.UnitLimit = TekikakuUnitLimit(6);
  const Plain expect = PlainRun(p);
  ASSERT_GT(expect.file.size(), 300u);
  ASSERT_LT(expect.file.size(), 3500u);
  int32_t calls = 0;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p, [&](const TekikakuOutcome&) {
    ++calls;
    return true;
  });
  ASSERT_TRUE(run) << run.status().Text();
  EXPECT_GT(calls, 10);
  EXPECT_FALSE(run.Value().stopped);
  // The file: record 0 empty, the stocks, the end record.
  const std::string file = Bytes(TekikakuFilePath());
  ASSERT_EQ(file.size(), (expect.file.size() + 2) * sizeof(MeigaraRecordType));
  EXPECT_EQ(file.substr(0, sizeof(MeigaraRecordType)), std::string(sizeof(MeigaraRecordType), '\0'));
  for (size_t k = 0; k < expect.file.size(); ++k)
    ASSERT_EQ(std::memcmp(file.data() + (k + 1) * sizeof(MeigaraRecordType), &expect.file[k], sizeof(MeigaraRecordType)), 0)
        << "record " << k + 1;
  MeigaraRecordType end;
  std::memcpy(&end, file.data() + (expect.file.size() + 1) * sizeof(MeigaraRecordType), sizeof end);
  EXPECT_EQ(end.Code, 9999);
  // The current list.
  ASSERT_EQ(MeigaraCount, int32_t(expect.list.size()));
  for (int32_t k = 0; k < MeigaraCount; ++k)
    ASSERT_EQ(std::memcmp(&MeigaraList[k + 1], &expect.list[size_t(k)], sizeof(MeigaraRecordType)), 0) << k + 1;
  EXPECT_EQ(MeigaraList[MeigaraCount + 1].Code, 9999);
  // The master list: marks on exactly the passing stocks; ratios untouched.
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, store.Count());
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& r = MeigaraList[i];
    ASSERT_EQ((r.SayaFlag & 1) != 0, expect.marked.count(r.Code) == 1) << r.Code;
    ASSERT_EQ(r.PBR, 1.25f) << r.Code;
    ASSERT_EQ(r.PnCR, 0.75f) << r.Code;
  }
  // The market values in 億円 in the stock data file.
  ASSERT_GT(expect.oku.size(), expect.file.size());
  for (const auto& [code, oku] : expect.oku) {
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(code));
    ASSERT_EQ(MeigaraData.JikaSogakuBase, oku) << code;
  }
}

// The system refuses every thread from the start (a process at its limit):
// the run goes on the calling thread and writes what the plain run expects,
// instead of ending the program. In a program of its own, so that no thread
// was started before.
TEST_F(SayaTekikakuRunTest, ThreadsRefusedByTheSystemRunOnTheCallingThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PairScreenStore store(600);
        TekikakuParams p;
        p.SwingMin = 3;
        p.SwingRate = 8;
        p.RatioMin = 1.1;
        p.MarketMinOku = 30;
        p.UnitLimit = TekikakuUnitLimit(6);
        const Plain expect = PlainRun(p);
        velmora_test::RefuseThreads(true);
        const platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p);
        velmora_test::RefuseThreads(false);
        bool same = run && !expect.file.empty();
        const std::string file = Bytes(TekikakuFilePath());
        same = same && file.size() == (expect.file.size() + 2) * sizeof(MeigaraRecordType);
        for (size_t k = 0; same && k < expect.file.size(); ++k)
          same = std::memcmp(file.data() + (k + 1) * sizeof(MeigaraRecordType), &expect.file[k],
                             sizeof(MeigaraRecordType)) == 0;
        std::fprintf(stderr, "run %d same %d refused %d serial %d\n", int(bool(run)), int(same),
                     velmora_test::RefusedThreads(), int(platform::ParallelSerial()));
        std::exit(same && velmora_test::RefusedThreads() > 0 && platform::ParallelSerial() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The system refuses one thread start, at any turn: among the first threads
// of the run or any later one (whoever starts it). The run goes on with the
// threads it has and writes what the plain run expects; the program never
// ends for it. Each turn in a program of its own, counted from the run.
TEST_F(SayaTekikakuRunTest, AThreadRefusedAtAnyTurnLeavesTheRunWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int n = 1; n <= 16; ++n) {
    EXPECT_EXIT(
        {
          PairScreenStore store(600);
          TekikakuParams p;
          p.SwingMin = 3;
          p.SwingRate = 8;
          p.RatioMin = 1.1;
          p.MarketMinOku = 30;
          p.UnitLimit = TekikakuUnitLimit(6);
          const Plain expect = PlainRun(p);
          velmora_test::RefuseThreadNumber(n);
          const platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p);
          velmora_test::RefuseThreadNumber(0);
          bool same = run && !expect.file.empty();
          const std::string file = Bytes(TekikakuFilePath());
          same = same && file.size() == (expect.file.size() + 2) * sizeof(MeigaraRecordType);
          for (size_t k = 0; same && k < expect.file.size(); ++k)
            same = std::memcmp(file.data() + (k + 1) * sizeof(MeigaraRecordType), &expect.file[k],
                               sizeof(MeigaraRecordType)) == 0;
          std::exit(same ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << "thread start " << n;
  }
}

TEST_F(SayaTekikakuRunTest, AFailedSaveChangesNoFileAndLeavesNoNewOne) {
  PairScreenStore store(700);
  MeigaraList[400].SayaFlag = 1;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  const std::string master = Master(), data = Bytes(MeigaraDataPath());
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.UnitLimit = TekikakuUnitLimit(11);
  ASSERT_FALSE(platform::FileExists(TekikakuFilePath()));
  platform::FailNextCommitApplyAfter(0);
  const platform::Result<TekikakuOutcome> r = SayaTekikakuRun(p);
  platform::FailNextCommitApplyAfter(-1);
  ASSERT_FALSE(r);
  EXPECT_EQ(Master(), master);
  EXPECT_EQ(Bytes(MeigaraDataPath()), data);
  EXPECT_FALSE(platform::FileExists(TekikakuFilePath()));
  EXPECT_EQ(MeigaraCount, 700);
  // Run again, it writes all three.
  ASSERT_TRUE(SayaTekikakuRun(p));
  EXPECT_TRUE(platform::FileExists(TekikakuFilePath()));
  EXPECT_NE(Bytes(MeigaraDataPath()), data);
}

TEST_F(SayaTekikakuRunTest, ARefusedRunChangesNothing) {
  PairScreenStore store(60);
  // An earlier mark that a refused run must keep.
  MeigaraList[20].SayaFlag = 1;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  const std::string before = Master();
  TekikakuParams noUniverse;
  noUniverse.Universe = 0;
  TekikakuParams rate0, rate200;
  rate0.SwingRate = 0;
  rate200.SwingRate = 200;
  for (const TekikakuParams& p : {noUniverse, rate0, rate200}) {
    const platform::Result<TekikakuOutcome> r = SayaTekikakuRun(p);
    EXPECT_FALSE(r);
    EXPECT_EQ(Master(), before);
  }
  EXPECT_EQ(SayaTekikakuRun(noUniverse).status().Message(), "上場市場の指定をして下さい");
  ASSERT_TRUE(platform::WriteWholeFile(DataFolder + MeigaraNewFileName, "x"));
  const platform::Result<TekikakuOutcome> r = SayaTekikakuRun(TekikakuParams{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.status().Message(), "インストール直後には実行できません。\r一旦プログラムを終了して再起動して下さい。");
  EXPECT_EQ(Master(), before);
  EXPECT_FALSE(platform::FileExists(TekikakuFilePath()));
  EXPECT_EQ(MeigaraCount, 60);
}

TEST_F(SayaTekikakuRunTest, AStoppedRunLeavesACompleteFile) {
  PairScreenStore store(700);
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.UnitLimit = TekikakuUnitLimit(11);
  p.VolumeMin = 0;
  // Stopped after the second batch (the first holds only codes below 1300).
  int32_t calls = 0;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p, [&](const TekikakuOutcome&) { return ++calls < 2; });
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Value().stopped);
  EXPECT_EQ(run.Value().done, 2 * kTekikakuBatch);
  std::vector<MeigaraRecordType> recs;
  ASSERT_TRUE(TekikakuFileRead(recs));
  ASSERT_GT(recs.size(), 0u);
  EXPECT_EQ(recs.size(), run.Value().passed.size());
  const std::string file = Bytes(TekikakuFilePath());
  EXPECT_EQ(file.size(), (recs.size() + 2) * sizeof(MeigaraRecordType));
  for (const MeigaraRecordType& r : recs) EXPECT_LE(int32_t(r.Code), pairscreen_test::CodeOf(2 * kTekikakuBatch - 1));
}

TEST_F(SayaTekikakuRunTest, AppendingKeepsTheFilesStocksAndMarksAndAddsTheNewOnes) {
  PairScreenStore store(700);  // codes from 1300 on begin at stock 299
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.VolumeMin = 0;
  p.UnitLimit = TekikakuUnitLimit(3);  // the cheap stocks first
  ASSERT_TRUE(SayaTekikakuRun(p));
  std::vector<MeigaraRecordType> first;
  ASSERT_TRUE(TekikakuFileRead(first));
  ASSERT_GT(first.size(), 5u);
  ASSERT_TRUE(MeigaraListLoad());
  p.UnitLimit = TekikakuUnitLimit(11);
  p.Append = true;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p);
  ASSERT_TRUE(run);
  std::vector<MeigaraRecordType> both;
  ASSERT_TRUE(TekikakuFileRead(both));
  ASSERT_GT(both.size(), first.size());
  std::set<uint16_t> codes;
  for (size_t k = 0; k < both.size(); ++k) {
    EXPECT_TRUE(codes.insert(both[k].Code).second) << "twice: " << both[k].Code;
    if (k < first.size()) {
      EXPECT_EQ(both[k].Code, first[k].Code);
    }
  }
  EXPECT_EQ(run.Value().kept, int32_t(first.size()));
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    EXPECT_EQ((MeigaraList[i].SayaFlag & 1) != 0, codes.count(MeigaraList[i].Code) == 1) << MeigaraList[i].Code;
}

// "既存に追加" after a stock of the file was deleted (the master records after
// it moved up): the deleted stock is neither in the file nor in the list the
// run leaves in hand, whose entries carry the master's new record numbers,
// so that saving that list writes every stock over its own record.
TEST_F(SayaTekikakuRunTest, AppendingAfterADeletionLeavesTheDeletedStockOutAndNumbersTheListAnew) {
  PairScreenStore store(700);
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.VolumeMin = 0;
  p.UnitLimit = TekikakuUnitLimit(3);
  ASSERT_TRUE(SayaTekikakuRun(p));
  std::vector<MeigaraRecordType> first;
  ASSERT_TRUE(TekikakuFileRead(first));
  ASSERT_GT(first.size(), 5u);
  // The deletion of a stock of the file, from the list the run left in hand.
  const uint16_t gone = first[first.size() / 2].Code;
  CurMeigaraIndex = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == gone) CurMeigaraIndex = i;
  ASSERT_GT(CurMeigaraIndex, 0);
  {
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Yes().Yes();
    platform::Result<bool> deleted = MeigaraSakujyo(velmora_test::TestAsker());
    ASSERT_TRUE(deleted);
    ASSERT_TRUE(deleted.Value());
  }
  ASSERT_TRUE(MeigaraListLoad());
  std::map<uint16_t, int32_t> recNo;
  for (int32_t i = 1; i <= MeigaraCount; ++i) recNo[MeigaraList[i].Code] = i;
  ASSERT_EQ(recNo.size(), 699u);
  ASSERT_EQ(recNo.count(gone), 0u);

  p.UnitLimit = TekikakuUnitLimit(11);
  p.Append = true;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().kept, int32_t(first.size()) - 1);
  std::vector<MeigaraRecordType> file;
  ASSERT_TRUE(TekikakuFileRead(file));
  for (const MeigaraRecordType& r : file) EXPECT_NE(r.Code, gone);
  ASSERT_EQ(int32_t(file.size()), MeigaraCount);
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    ASSERT_NE(e.Code, gone);
    ASSERT_EQ(recNo.count(e.Code), 1u) << e.Code;
    EXPECT_EQ(int32_t(e.RecNo), recNo[e.Code]) << e.Code;
    EXPECT_EQ(file[size_t(i - 1)].RecNo, e.RecNo) << e.Code;
  }

  // The list in hand saved whole: every record holds its own stock.
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  ASSERT_TRUE(MeigaraListLoad());
  ASSERT_EQ(MeigaraCount, 699);
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    EXPECT_EQ(recNo[MeigaraList[i].Code], i) << MeigaraList[i].Code;
    EXPECT_EQ(MeigaraList[i].Name.Get(), "銘柄" + std::to_string(MeigaraList[i].Code));
  }
}

TEST_F(SayaTekikakuRunTest, MarketValuesChangeOnlyTheirOwnFieldAndNeverEraseAKnownValue) {
  PairScreenStore store(700);
  using pairscreen_test::CodeOf;
  // Stocks without issued shares (every 13th from 4) carry a value an import set.
  std::vector<int32_t> noShares, others;
  for (int n = 299; n < 700; ++n) (n % 13 == 4 ? noShares : others).push_back(CodeOf(n));
  {
    platform::Transaction tx;
    for (int32_t code : noShares) {
      MeigaraData = {};
      ASSERT_TRUE(MeigaraDataLoad(code));
      ASSERT_EQ(MeigaraData.HakkoKabusu, 0);
      MeigaraData.JikaSogakuBase = 77;
      ASSERT_TRUE(MeigaraDataSave(velmora_test::StockShown(code)));
    }
    ASSERT_TRUE(tx.Commit());
  }
  TekikakuParams p;
  p.SwingMin = 1;
  p.RatioMin = 1.0;
  p.MarketMinOku = 0;
  p.VolumeMin = 0;
  p.UnitLimit = TekikakuUnitLimit(11);
  // Another window saves the stock data of some stocks while the run goes on.
  bool saved = false;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p, [&](const TekikakuOutcome&) {
    if (!saved) {
      for (int32_t code : others) {
        MeigaraData = {};
        EXPECT_TRUE(MeigaraDataLoad(code));
        MeigaraData.Gyosyu = 34;
        EXPECT_TRUE(MeigaraDataSave(velmora_test::StockShown(code)));
      }
      saved = true;
    }
    return true;
  });
  ASSERT_TRUE(run) << run.status().Text();
  ASSERT_TRUE(saved);
  std::set<uint16_t> passed;
  for (const MeigaraRecordType& e : run.Value().passed) passed.insert(e.Code);
  int32_t noSharesPassed = 0, valued = 0;
  for (int32_t code : noShares) {
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(code));
    EXPECT_EQ(MeigaraData.JikaSogakuBase, 77) << code;
    noSharesPassed += int32_t(passed.count(uint16_t(code)));
  }
  EXPECT_GT(noSharesPassed, 0);
  for (int32_t code : others) {
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(code));
    EXPECT_EQ(MeigaraData.Gyosyu, 34) << code;
    valued += MeigaraData.JikaSogakuBase > 0;
  }
  EXPECT_GT(valued, int32_t(others.size()) / 2);
}

}  // namespace
