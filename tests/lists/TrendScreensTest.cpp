// The linear correlation, the ratiocator, the result sorts and the group names.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ThreadRefusal.h"
#include "ValueScreensFixture.h"
#include "lists/LinerScreen.h"
#include "lists/ListMake.h"
#include "lists/ListMakerSort.h"
#include "lists/PbrScreen.h"
#include "store/ListValueSorts.h"
#include "util/TextAdm.h"
#include "lists/RecioScreen.h"

namespace lists_test {
namespace {

std::unique_ptr<BarArrayType> EmptyBars() {
  auto b = std::make_unique<BarArrayType>();
  std::memset(static_cast<void*>(b.get()), 0, sizeof(BarArrayType));
  return b;
}

// ---- linear correlation ----------------------------------------------------------------------------

TEST(LinerCorrelation, CoefficientAndTargetPrice) {
  struct Bar {
    int32_t high, low;
  };
  const struct {
    const char* what;
    std::vector<Bar> bars;  // ending at bar 1000
    int32_t n;
    bool passed;
    float r;
    int32_t target;
  } cases[] = {
      {"rising lows", {{100, 100}, {110, 110}, {120, 120}}, 3, true, 1.0f, 120},
      {"falling lows", {{120, 120}, {110, 110}, {100, 100}}, 3, true, -1.0f, 99},
      {"equal lows: r 0, trunc(h - 0.5)", {{100, 100}, {100, 100}, {100, 100}}, 3, true, 0.0f, 99},
      {"harmonic mean of high and low", {{90, 80}, {95, 90}, {150, 100}}, 3, true, 1.0f, 120},
      {"a zero low among the bars", {{100, 100}, {0, 0}, {120, 120}}, 3, false, 0, 0},
      {"N beyond the bars", {{100, 100}, {110, 110}}, 3, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto bars = EmptyBars();
    const int32_t first = 1001 - int32_t(c.bars.size());
    for (size_t k = 0; k < c.bars.size(); ++k) {
      auto& b = (*bars)[first + int32_t(k)];
      b.Date = uint16_t(44990 + k);
      b.High = c.bars[k].high;
      b.Low = b.Close = c.bars[k].low;
    }
    const LinerValue v = LinerCorrelation(*bars, 1000, c.n);
    EXPECT_EQ(v.passed, c.passed) << c.what;
    if (!c.passed) continue;
    EXPECT_NEAR(v.r, c.r, 1e-6) << c.what;
    EXPECT_EQ(v.target, c.target) << c.what;
  }
}

class LinerRunTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    stocks_ = {Rec(1001), Tyo1(1301), Tyo1(1302), Tyo1(1303), Tyo1(1304, [](auto& r) { r.Jyotai = 16; })};
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {{1001, Flat}, {1301, Rising}, {1302, Falling}, {1303, Flat}, {1304, Rising}});
    o_.universe.genList = false;
    o_.universe.all = true;
    o_.ashi = AshiType::Day;
    o_.count = 3;
    o_.date = 45000;
  }
  std::vector<MeigaraRecordType> stocks_;
  LinerOptions o_;
  TextGrid grid_;
};

TEST_F(LinerRunTest, RisingAndFallingListsAndTheTotalsRow) {
  o_.target = 5;
  auto run = LinerRun(o_, grid_);
  ASSERT_TRUE(run) << run.status().Text();
  const LinerOutcome& out = run.Value();
  EXPECT_EQ(out.evaluated, 3);
  EXPECT_EQ(out.rising, 1);
  EXPECT_EQ(out.falling, 1);
  EXPECT_EQ(grid_.Cell(1, 1), "1301");
  EXPECT_EQ(grid_.Cell(5, 1), "上昇銘柄");
  EXPECT_EQ(grid_.Cell(6, 2), "下降銘柄");
  EXPECT_EQ(grid_.Cell(1, 3), "1303");  // listed, in neither list
  EXPECT_EQ(Trim(grid_.Cell(5, 4)), "1");
  EXPECT_EQ(Trim(grid_.Cell(6, 4)), "1");
  const auto r1 = MasterRec(1301), r2 = MasterRec(1302), r3 = MasterRec(1303);
  EXPECT_EQ(r1.Trend & 3, 1);
  EXPECT_EQ(r2.Trend & 3, 2);
  EXPECT_EQ(r3.Trend & 3, 0);
  EXPECT_NEAR(r1.SoutaiValue, 1.0, 1e-6);
  EXPECT_EQ(r1.Val108, 100 + 1000);
  EXPECT_EQ(r3.Val108, 499);
  EXPECT_EQ(MasterRec(1304).SoutaiValue, 0.0f);  // excluded: passed over
  // The falling list is current at the end.
  EXPECT_EQ(ListTitle, "下降銘柄");
  EXPECT_EQ(Codes(), std::vector<int>{1302});
}

// Stocks evaluated, rising and falling.
std::string Counts(const LinerOutcome& o) {
  return std::to_string(o.evaluated) + " " + std::to_string(o.rising) + " " + std::to_string(o.falling);
}

// 1001 and 60 stocks, rising and falling by turns.
void SixtyStocks() {
  std::vector<MeigaraRecordType> stocks = {Rec(1001)};
  std::map<int, std::function<void(int32_t, KabukaBarRecordType&)>> fill = {{1001, Flat}};
  for (uint16_t code = 1301; code < 1361; ++code) {
    stocks.push_back(Tyo1(code));
    fill[code] = code % 2 ? Rising : Falling;
  }
  WriteMaster(stocks);
  WriteDailyStore(stocks, fill);
}

// The system refuses every thread from the start: a screen over a list long
// enough to share out runs on the calling thread with the same lists, instead
// of ending the program. In a program of its own, so that no thread was
// started before.
TEST_F(LinerRunTest, ThreadsRefusedByTheSystemRunOnTheCallingThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SixtyStocks();
        o_.target = 5;
        velmora_test::RefuseThreads(true);
        auto run = LinerRun(o_, grid_);
        velmora_test::RefuseThreads(false);
        const bool same = run && Counts(run.Value()) == "59 29 30" && MasterRec(1301).Val108 == 1100 &&
                          (MasterRec(1302).Trend & 3) == 2;
        std::fprintf(stderr, "run %d same %d refused %d\n", int(bool(run)), int(same), velmora_test::RefusedThreads());
        std::exit(same && velmora_test::RefusedThreads() > 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // the same lists with the threads given (here, after the program above)
  SixtyStocks();
  o_.target = 5;
  auto run = LinerRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_EQ(Counts(run.Value()), "59 29 30");
  EXPECT_EQ(MasterRec(1301).Val108, 1100);
  EXPECT_EQ(MasterRec(1302).Trend & 3, 2);
}

TEST_F(LinerRunTest, EveryEvaluatedStockEntersGroupA) {
  o_.target = 0;
  ASSERT_TRUE(LinerRun(o_, grid_));
  for (int code : {1301, 1302, 1303}) EXPECT_TRUE(MasterRec(uint16_t(code)).Hoyu & 0x20) << code;
  EXPECT_EQ(ListTitle, TeisuRec.MeigaraGroupName[0].Get());
  // N beyond the bars: nothing evaluated, only the totals row.
  o_.count = 1200;
  auto run = LinerRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().evaluated, 0);
  EXPECT_EQ(grid_.RowCount(), 2);
  EXPECT_EQ(Trim(grid_.Cell(5, 1)), "0");
}

TEST_F(LinerRunTest, OnlyTheComputedFieldsReachTheMasterList) {
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    MeigaraList[i].Torihiki = 0x38 | 4;
    MeigaraList[i].Jika = 1;
  }
  ASSERT_TRUE(MeigaraListFileSave(TempListPath()));
  const auto before = ReadMaster();
  o_.universe.genList = true;
  o_.target = 3;
  ASSERT_TRUE(LinerRun(o_, grid_));
  const auto after = ReadMaster();
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].Torihiki, before[k].Torihiki) << after[k].Code;
    EXPECT_EQ(after[k].Jika, before[k].Jika) << after[k].Code;
  }
  EXPECT_NEAR(MasterRec(1302).SoutaiValue, -1.0, 1e-6);
  EXPECT_TRUE(MasterRec(1302).Kouho & 0x40);
}

// ---- ratiocator --------------------------------------------------------------------------------------

class RecioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bars(*bench_, [](int32_t, KabukaBarRecordType& b) { b.Close = 100; });
    Bars(*stock_, [](int32_t, KabukaBarRecordType& b) { b.Close = 100; });
  }
  std::unique_ptr<BarArrayType> bench_ = EmptyBars(), stock_ = EmptyBars();
};

TEST_F(RecioTest, LatestValueAndTheWindow) {
  // Twice the base at the window's last bar, the benchmark unchanged: 2.0.
  (*stock_)[1000].Close = 200;
  RecioOptions o;
  o.baseOnDay = true;
  o.date = 44000 + 900;
  RecioBase base = RecioBaseFind(*bench_, o);
  ASSERT_TRUE(base.ok);
  EXPECT_EQ(base.s, 900);
  EXPECT_EQ(base.e, 1000);
  RecioStockValue v = RecioStock(*stock_, *bench_, base, o);
  EXPECT_FLOAT_EQ(v.latest, 2.0f);
  EXPECT_FLOAT_EQ(v.average, float((100 * 1.0 + 2.0) / 101));
  // P at the newest bar, the year from P: the single bar 1000.
  o.date = 45000;
  base = RecioBaseFind(*bench_, o);
  EXPECT_EQ(base.s, 1000);
  EXPECT_EQ(base.e, 1000);
  v = RecioStock(*stock_, *bench_, base, o);
  EXPECT_FLOAT_EQ(v.average, 1.0f);
  // P on a day without a bar takes the bar before it.
  (*bench_)[950].Date = 0;
  o.date = 44950;
  EXPECT_EQ(RecioBaseFind(*bench_, o).b, 949);
  // Before the first bar: out of range.
  o.date = 44000;
  EXPECT_TRUE(RecioBaseFind(*bench_, o).outOfRange);
}

TEST_F(RecioTest, UndatedBarsAndZeroPrices) {
  RecioOptions o;
  o.baseOnDay = true;
  o.date = 44900;
  const RecioBase base = RecioBaseFind(*bench_, o);
  // Bars without a date are left out of the average instead of counting as 0.
  for (int32_t k = 901; k <= 950; ++k) (*stock_)[k] = KabukaBarRecordType{};
  EXPECT_FLOAT_EQ(RecioStock(*stock_, *bench_, base, o).average, 1.0f);
  // A zero base price gives 0.
  Bars(*stock_, [](int32_t i, KabukaBarRecordType& b) { b.Close = i == 900 ? 0 : 100; });
  RecioStockValue v = RecioStock(*stock_, *bench_, base, o);
  EXPECT_EQ(v.average, 0.0f);
  EXPECT_EQ(v.latest, 0.0f);
  // A zero benchmark close gives 0 for its day, not infinity.
  Bars(*stock_, [](int32_t, KabukaBarRecordType& b) { b.Close = 100; });
  (*bench_)[1000].Close = 0;
  v = RecioStock(*stock_, *bench_, base, o);
  EXPECT_EQ(v.latest, 0.0f);
  EXPECT_TRUE(std::isfinite(v.average));
  EXPECT_FLOAT_EQ(v.average, float(100.0 / 101));
}

TEST_F(RecioTest, YearlyBaseAndAlignment) {
  RecioOptions o;
  o.date = 45000;
  const RecioBase base = RecioBaseFind(*bench_, o);
  ASSERT_TRUE(base.ok);
  // The year before P: bars dated from P less a year up to the bar before P.
  EXPECT_EQ(base.b, 999);
  EXPECT_EQ(int32_t((*bench_)[base.c].Date), base.baseStartDate);
  EXPECT_EQ(base.baseStartDate, YearStep(45000, -1));
  EXPECT_DOUBLE_EQ(base.benchBase, 100);
  EXPECT_TRUE(RecioStock(*stock_, *bench_, base, o).aligned);
  (*stock_)[base.c].Date = 0;
  EXPECT_FALSE(RecioStock(*stock_, *bench_, base, o).aligned);
  // P at the first bar: nothing before it.
  o.date = 44001;
  EXPECT_TRUE(RecioBaseFind(*bench_, o).outOfRange);
}

TEST(RecioGroups, TheGroupTests) {
  const struct {
    int32_t group;
    uint8_t torihiki, shijo, jyotai, saya;
    bool takes;
  } cases[] = {
      {0, 0, 0, 64, 0, true},      {1, 0, 0, 64, 0, false},  {1, 0, 0, 0, 0, true},
      {2, 0, 0, 0, 1, true},       {2, 0, 0, 0, 2, false},   {3, 128, 0, 0, 0, true},
      {4, 8, 1, 0, 0, true},       {4, 8 | 32, 1, 0, 0, false}, {5, 8, 2, 0, 0, true},
      {5, 8 | 32, 2, 0, 0, false}, {6, 8, 32, 0, 0, true},   {6, 8, 16, 0, 0, false},
      {6, 16, 16, 0, 0, true},     {6, 16, 8, 0, 0, false},
  };
  for (const auto& c : cases) {
    MeigaraRecordType r{};
    r.Torihiki = c.torihiki;
    r.Shijo = c.shijo;
    r.Jyotai = c.jyotai;
    r.SayaFlag = c.saya;
    EXPECT_EQ(RecioGroupTakes(c.group, r), c.takes) << c.group << " " << int(c.torihiki) << "/" << int(c.shijo);
  }
}

class RecioRunTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    stocks_ = {Rec(1001), Tyo1(1301), Tyo1(1302), Tyo1(1303, [](auto& r) { r.Torihiki = 8 | 32; r.Shijo = 2; })};
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {{1001, Flat}, {1301, Rising}, {1302, Falling}, {1303, Flat}});
  }
  std::vector<MeigaraRecordType> stocks_;
  TextGrid grid_;
};

TEST_F(RecioRunTest, ValuesAreSavedAndListedByGroup) {
  RecioOptions o;
  o.baseOnDay = true;
  o.date = 44900;
  std::vector<int32_t> progress;
  auto run = RecioRun(o, [&](int32_t p) { progress.push_back(p); });
  ASSERT_TRUE(run) << run.status().Text();
  EXPECT_EQ(progress.back(), 100);
  const float rising = MasterRec(1301).RecioValue, falling = MasterRec(1302).RecioValue;
  EXPECT_GT(rising, 1.0f);
  EXPECT_LT(falling, 1.0f);
  EXPECT_FLOAT_EQ(MasterRec(1303).RecioValue, 1.0f);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_FLOAT_EQ(RecioLatestOf(MeigaraData), float((100.0 + 1000) / (100 + 900)));
  // Listing: the largest first, the smallest first, code order.
  auto n = RecioList(0, 0, grid_);
  ASSERT_TRUE(n);
  EXPECT_EQ(n.Value(), 4);
  EXPECT_EQ(Codes().front(), 1301);
  EXPECT_EQ(Codes().back(), 1302);
  EXPECT_EQ(grid_.Cell(1, 1), "1301");
  EXPECT_EQ(grid_.Cell(2, 5), "有効株数：4");
  ASSERT_TRUE(RecioList(0, 1, grid_));
  EXPECT_EQ(Codes().front(), 1302);
  EXPECT_EQ(Codes().back(), 1301);
  ASSERT_TRUE(RecioList(0, 2, grid_));
  EXPECT_EQ(Codes(), (std::vector<int>{1001, 1301, 1302, 1303}));
  // The second section without the 8 + 32 stock: none passes, nothing listed.
  n = RecioList(5, 2, grid_);
  ASSERT_TRUE(n);
  EXPECT_EQ(n.Value(), 0);
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
  EXPECT_EQ(grid_.Cell(1, 1), "");
  EXPECT_EQ(grid_.Cell(2, 1), "有効株数：0");
}

// The list saved before (group 7) comes back with each stock as the master
// list now has it, the latest values and the marks set since it was saved,
// so that a later save of the list puts nothing older back.
TEST_F(RecioRunTest, TheSavedListComesBackAsTheMasterListNowHasIt) {
  ASSERT_TRUE(MeigaraListLoad());
  std::vector<int32_t> two;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == 1301 || MeigaraList[i].Code == 1302) two.push_back(i);
  ListKeepFound(two);
  TempDatPath = TempListPath();
  ASSERT_TRUE(MeigaraListFileSave(TempDatPath));
  // since then: 1302 marked held, and the values computed
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == 1302) MeigaraList[i].Hoyu = 1;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  RecioOptions o;
  o.baseOnDay = true;
  o.date = 44900;
  ASSERT_TRUE(RecioRun(o, [](int32_t) {}));
  auto n = RecioList(7, 2, grid_);
  ASSERT_TRUE(n) << n.status().Text();
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1302}));
  EXPECT_EQ(MeigaraList[2].Hoyu, 1);
  EXPECT_FLOAT_EQ(MeigaraList[1].RecioValue, MasterRec(1301).RecioValue);
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(MasterRec(1302).Hoyu, 1);
}

// ---- sorts -------------------------------------------------------------------------------------------

class SortTest : public ListTest {
 protected:
  void Load(const std::vector<MeigaraRecordType>& recs) {
    for (size_t k = 0; k < recs.size(); ++k) MeigaraList[int32_t(k) + 1] = recs[k];
    ListEndAt(int32_t(recs.size()));
  }
  TextGrid grid_;
};

TEST_F(SortTest, CombSortsByPbrAndPnCR) {
  std::vector<MeigaraRecordType> recs;
  const float pbr[] = {0.8f, 0, 0.3f, 1.2f, 0.3f, 0.5f, 0, 2.0f, 0.1f, 0.9f, 0.7f, 0.6f, 0.4f};
  for (int k = 0; k < 13; ++k) recs.push_back(Rec(uint16_t(2000 + k), [&](auto& r) { r.PBR = r.PnCR = pbr[k]; }));
  Load(recs);
  MeigaraSortByPBR(1, MeigaraCount, 0);
  for (int32_t i = 2; i <= MeigaraCount; ++i) EXPECT_LE(MeigaraList[i - 1].PBR, MeigaraList[i].PBR) << i;
  EXPECT_EQ(MeigaraList[1].PBR, 0.0f);  // no PBR first
  MeigaraSortByPnCR(1, MeigaraCount, 1);
  for (int32_t i = 2; i <= MeigaraCount; ++i) EXPECT_GE(MeigaraList[i - 1].PnCR, MeigaraList[i].PnCR) << i;
  // A part of the list only.
  Load(recs);
  MeigaraSortByPBR(3, 5, 0);
  EXPECT_EQ(Codes()[0], 2000);
  EXPECT_EQ(Codes()[1], 2001);
  EXPECT_EQ(MeigaraList[3].PBR, 0.3f);
  EXPECT_EQ(MeigaraList[5].PBR, 1.2f);
}

TEST_F(SortTest, EveryPbrSortChoice) {
  const struct {
    uint16_t code;
    float jiko;
    int32_t bps;
    uint16_t tani;
    float pbr, pncr, haitou;
    int32_t jika;
    uint8_t kubun;
  } stocks[] = {
      {3001, 60, 300000, 1, 0.4f, 1.5f, 30, 1000, 9},
      {3002, 90, 2000, 100, 0, 0, 10, 1000, 2},
      {3003, 75, 100, 10, 0.2f, 0.5f, 50, 0, 5},
  };
  std::vector<MeigaraRecordType> recs;
  for (const auto& s : stocks) {
    WriteData(s.code, [&](MeigaraDataRecordType& d) {
      d.JikoShihonHi = s.jiko;
      d.Bps = s.bps;
      d.Haitou = s.haitou;
    });
    recs.push_back(Rec(s.code, [&](auto& r) {
      r.Tani = s.tani;
      r.PBR = s.pbr;
      r.PnCR = s.pncr;
      r.Jika = s.jika;
      r.GyosekiKubun = s.kubun;
    }));
  }
  const struct {
    int32_t item;
    std::vector<int> order;
  } cases[] = {
      {1, {3001, 3003, 3002}},  // equity ratio, lowest first
      {2, {3003, 3002, 3001}},  // 10, 2000, 3000 after the unit
      {3, {3002, 3003, 3001}},  // PBR: none first
      {4, {3002, 3003, 3001}},  // PnCR: none first
      {5, {3001, 3002, 3003}},  // yield 3%, 1%, no close 0
      {6, {3002, 3003, 3001}},  // results class 2, 5, 9
      {0, {3001, 3002, 3003}},
  };
  PbrGridSetup(grid_);
  for (const auto& c : cases) {
    Load({recs[2], recs[0], recs[1]});
    ASSERT_TRUE(PbrResultSort(c.item, grid_));
    EXPECT_EQ(Codes(), c.order) << c.item;
    EXPECT_EQ(grid_.Cell(1, 1), std::to_string(c.order[0])) << c.item;
    EXPECT_EQ(grid_.Cell(2, 4), "有効株数：3") << c.item;
  }
  // The yield column shows what the yield sort ordered by.
  Load({recs[1], recs[0]});
  ASSERT_TRUE(PbrResultSort(5, grid_));
  EXPECT_EQ(Trim(grid_.Cell(8, 1)), "3.00");
  EXPECT_EQ(Trim(grid_.Cell(8, 2)), "1.00");
  // An empty list shows the count row only.
  ListEndAt(0);
  ASSERT_TRUE(PbrResultSort(3, grid_));
  EXPECT_EQ(grid_.Cell(2, 1), "有効株数：0");
}

TEST_F(SortTest, LinerAndEffectiveStockSorts) {
  auto stocks = FixtureStocks();
  for (auto& r : stocks) r.Trend = 0;
  stocks[1].Trend = 1;  // 1301
  stocks[1].SoutaiValue = 0.99f;
  stocks[2].Trend = 3;  // 2001, marked both ways
  stocks[2].SoutaiValue = -0.99f;
  stocks[5].Trend = 2;  // 5001
  stocks[5].SoutaiValue = 0.5f;
  WriteMaster(stocks);
  auto got = LinerResultSort(5, 1, grid_);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got.Value());
  EXPECT_EQ(ListTitle, "上昇下降銘柄");
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 5001, 2001}));
  EXPECT_EQ(grid_.Cell(2, 4), "有効株数：3");
  ASSERT_TRUE(LinerResultSort(5, 2, grid_));
  EXPECT_EQ(Codes(), (std::vector<int>{5001, 1301, 2001}));  // results class 6, 8, 9
  // Nobody rising or falling: told, nothing sorted.
  for (auto& r : stocks) r.Trend = 0;
  WriteMaster(stocks);
  got = LinerResultSort(5, 0, grid_);
  ASSERT_TRUE(got);
  EXPECT_FALSE(got.Value());
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));

  std::vector<MeigaraRecordType> recs = {Rec(4001, [](auto& r) { r.Val128 = 0; r.HendoCount = 9; }),
                                         Rec(4002, [](auto& r) { r.Val128 = 30; r.HendoCount = 2; }),
                                         Rec(4003, [](auto& r) { r.Val128 = 12; r.HendoCount = 5; })};
  Load(recs);
  ASSERT_TRUE(YukouResultSort(1, grid_));
  EXPECT_EQ(Codes(), (std::vector<int>{4002, 4003, 4001}));  // largest ratio first, never measured last
  ASSERT_TRUE(YukouResultSort(2, grid_));
  EXPECT_EQ(Codes(), (std::vector<int>{4002, 4003, 4001}));
  ASSERT_TRUE(YukouResultSort(0, grid_));
  EXPECT_EQ(Codes(), (std::vector<int>{4001, 4002, 4003}));
}

TEST_F(SortTest, RenamedGroupIsCutAndSaved) {
  auto name = GroupRename(1, "とても長いグループの名前です");
  ASSERT_TRUE(name);
  EXPECT_EQ(name.Value(), "とても長いグループの");  // 20 bytes
  TeisuRec.MeigaraGroupName[1].Set("x");
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(TeisuRec.MeigaraGroupName[1].Get(), "とても長いグループの");
  EXPECT_EQ(ScreenTargetTitle(1), "とても長いグループの");
  EXPECT_FALSE(GroupRename(3, "x"));
}

}  // namespace
}  // namespace lists_test
