// Pair combination screening: leg sizing and one pair's tests as tables, the
// spread swing count on fixed rows, and whole runs on a generated market:
// the parallel run equals a plain one-core run, pairs are stored with the
// smaller code first, one industry per pair for 同業種組合, the 2,000 cap,
// duplicates in 既存に追加; every method against a plain one-thread run
// (pairs, numbering, the cap, the calls between blocks).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include "FileHelpers.h"
#include "PairScreenStore.h"
#include "StockShown.h"
#include "chart/ChartCalParallel.h"
#include "pairs/SayaKumiawase.h"
#include "pairs/SayaTekikaku.h"

namespace {

using namespace saya;
using pairscreen_test::Bytes;
using pairscreen_test::PairScreenStore;

struct Rows {
  std::vector<int32_t> date = std::vector<int32_t>(kKumiawaseWindow, 45000);
  std::vector<int32_t> a = std::vector<int32_t>(kKumiawaseWindow, 0);
  std::vector<int32_t> b = std::vector<int32_t>(kKumiawaseWindow, 0);
  KumiawaseRows View() const { return {date.data(), a.data(), b.data()}; }
};

KumiawaseParams Off() {
  KumiawaseParams p;
  p.SwingTest = p.ValueRatioTest = p.RangeTest = p.SoukanTest = false;
  return p;
}

TEST(SayaKumiawaseCases, LegSizing) {
  const struct {
    int64_t close;
    int32_t tani;
    int64_t limit;
    int32_t units;
  } cases[] = {{600, 1000, KumiawaseUnitLimit(5), 1},
               {300, 100, KumiawaseUnitLimit(5), 25},
               {800, 1000, KumiawaseUnitLimit(5), 0},
               {750, 1000, KumiawaseUnitLimit(5), 1},
               {0, 100, KumiawaseUnitLimit(5), 0}};
  for (const auto& c : cases) EXPECT_EQ(KumiawaseUnits(c.close, c.tani, c.limit), c.units) << c.close << "x" << c.tani;
  EXPECT_EQ(KumiawaseUnitLimit(5), 750000);
  // 300 yen x 100 x 25 units = 750,000 yen: a theoretical value of 750.
  EXPECT_EQ(int64_t(300) * 100 * 25 / 1000, 750);
}

TEST(SayaKumiawaseCases, OnePairsTestsAsATable) {
  // Value ratio: averages 1000 and 1250 are 1.25 apart.
  Rows r;
  std::fill(r.a.begin(), r.a.end(), 1000);
  std::fill(r.b.begin(), r.b.end(), 1250);
  KumiawaseParams p = Off();
  p.ValueRatioTest = true;
  EXPECT_FALSE(KumiawaseTest(r.View(), p).pass);
  std::fill(r.b.begin(), r.b.end(), 1100);
  EXPECT_TRUE(KumiawaseTest(r.View(), p).pass);
  // Range: the spread from -40 to +60 against 300 + 330 on the search date.
  Rows s;
  for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
    s.b[size_t(k)] = 330;
    s.a[size_t(k)] = 330 + (k == 10 ? -40 : k == 20 ? 60 : 0);
  }
  s.a.back() = 300;
  p = Off();
  p.RangeTest = true;
  const KumiawaseVerdict v = KumiawaseTest(s.View(), p);
  EXPECT_TRUE(v.pass);
  EXPECT_NEAR(v.rangeRatio, 100.0 / 630, 1e-9);
  EXPECT_EQ(v.high, 60);
  EXPECT_EQ(v.low, -40);
  p.RangeMinPercent = 16;
  EXPECT_FALSE(KumiawaseTest(s.View(), p).pass);
  // Nothing to divide by on the search date: the pair is skipped.
  s.a.back() = s.b.back() = 0;
  p.RangeMinPercent = 0;
  EXPECT_FALSE(KumiawaseTest(s.View(), p).pass);
  // Correlation bounds, both included.
  const struct {
    float c;
    bool in;
  } bounds[] = {{0.75f, true}, {0.65f, false}, {0.95f, false}, {0.70f, true}, {0.90f, true}, {0.6999f, false}};
  for (const auto& b : bounds) EXPECT_EQ(SoukanWithin(b.c, 70, 90), b.in) << b.c;
}

TEST(SayaKumiawaseCases, SpreadSwingsAndCorrelationOnFixedRows) {
  // Leg B at 500, leg A at 500 plus the spread; rows past the fifth carry no date.
  auto rows = [](std::vector<int32_t> spreads) {
    Rows r;
    for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
      const bool on = k < int32_t(spreads.size());
      r.date[size_t(k)] = on ? 45000 + k : 0;
      r.b[size_t(k)] = 500;
      r.a[size_t(k)] = 500 + (on ? spreads[size_t(k)] : 0);
    }
    return r;
  };
  // A turn of 10 % of about 1,000: every step of 140 turns.
  EXPECT_EQ(SayaYamaTaniCount(rows({10, 150, 10, 150, 10}).View(), 10), 4);
  // A trough at 0 is not counted when left.
  EXPECT_EQ(SayaYamaTaniCount(rows({0, 150, 0, 150, 0}).View(), 10), 2);
  EXPECT_EQ(SayaYamaTaniCount(rows({10, 60, 10, 60, 10}).View(), 10), 0);
  // Correlation: legs moving together, apart, and a constant leg.
  Rows c;
  for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
    c.a[size_t(k)] = 500 + (k % 5) * 10;
    c.b[size_t(k)] = 800 + (k % 5) * 20;
  }
  EXPECT_NEAR(SayaSoukanCalc(c.View(), 195, 259), 1.0f, 1e-5);
  for (int32_t k = 0; k < kKumiawaseWindow; ++k) c.b[size_t(k)] = 800 - (k % 5) * 20;
  EXPECT_NEAR(SayaSoukanCalc(c.View(), 195, 259), -1.0f, 1e-5);
  std::fill(c.b.begin(), c.b.end(), 800);
  EXPECT_EQ(SayaSoukanCalc(c.View(), 195, 259), 0.0f);
}

// ---- whole runs ---------------------------------------------------------------------------------

// The eligible stocks of the store, marked by a screening run.
std::vector<MeigaraRecordType> Eligible() {
  TekikakuParams t;
  t.SwingMin = 1;
  t.RatioMin = 1.0;
  t.MarketMinOku = 0;
  t.VolumeMin = 0;
  t.UnitLimit = TekikakuUnitLimit(11);
  EXPECT_TRUE(SayaTekikakuRun(t));
  return std::vector<MeigaraRecordType>(&MeigaraList[1], &MeigaraList[1] + MeigaraCount);
}

// One core: every candidate's bars read again, the pairs in order.
std::vector<SayaPairRecordType> PlainPairs(const KumiawaseParams& p, const std::vector<MeigaraRecordType>& list) {
  KabukaSeriesLoader loader;
  auto bars = std::make_unique<BarArrayType>();
  int32_t loaded = 0;
  const int32_t ref = 1000;
  struct Leg {
    bool ok = false;
    int32_t units = 0, industry = 0;
    std::vector<int32_t> date, value;
  };
  auto leg = [&](const MeigaraRecordType& e) {
    Leg l;
    EXPECT_TRUE(loader.Load(e.Code, e.Slot, *bars, loaded));
    MeigaraData = {};
    EXPECT_TRUE(MeigaraDataLoad(e.Code));
    l.industry = MeigaraData.Gyosyu;
    l.units = KumiawaseUnits((*bars)[ref].Close, e.Tani, p.UnitLimit);
    l.ok = l.units > 0;
    for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
      const KabukaBarRecordType& b = (*bars)[ref - kKumiawaseWindow + 1 + k];
      l.ok = l.ok && b.Date != 0;
      l.date.push_back(b.Date);
      l.value.push_back(int32_t(int64_t(e.Tani) * b.Close * l.units / 1000));
    }
    return l;
  };
  std::vector<SayaPairRecordType> out;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const Leg a = leg(list[i]);
    if (!a.ok) continue;
    for (size_t j = i + 1; j < list.size(); ++j) {
      const Leg b = leg(list[j]);
      if (!b.ok || a.industry == 0 || b.industry != a.industry) continue;
      const KumiawaseVerdict v = KumiawaseTest(KumiawaseRows{a.date.data(), a.value.data(), b.value.data()}, p);
      if (!v.pass) continue;
      SayaPairRecordType r{};
      const bool swap = list[j].Code < list[i].Code;
      r.PairCode = swap ? list[j].Code * 10000 + list[i].Code : list[i].Code * 10000 + list[j].Code;
      r.Flags = swap ? 1 : 0;
      r.UnitA = swap ? b.units : a.units;
      r.UnitB = swap ? a.units : b.units;
      r.Soukan = v.soukan;
      r.GyoshuCode = uint8_t(a.industry);
      if (out.size() == size_t(kKumiawaseMaxPairs)) return out;
      out.push_back(r);
      out.back().Number = int32_t(out.size());
    }
  }
  return out;
}

TEST(SayaKumiawaseRun, SameIndustryRunEqualsThePlainRun) {
  PairScreenStore store(1200);
  std::vector<MeigaraRecordType> list = Eligible();
  ASSERT_GT(list.size(), 200u);
  KumiawaseParams p;
  p.Method = 2;
  p.SwingMin = 2;
  p.ValueRatioMax = 1.5;
  p.RangeMinPercent = 5;
  const std::vector<SayaPairRecordType> expect = PlainPairs(p, list);
  ASSERT_GT(expect.size(), 20u);
  KumiawaseLists lists;
  lists.first = list;
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run) << run.status().Text();
  const std::string file = Bytes(KumiawaseFilePath());
  for (size_t k = 0; k < expect.size() && k < run.Value().pairs.size(); ++k)
    ASSERT_EQ(run.Value().pairs[k].rec.PairCode, expect[k].PairCode) << k;
  ASSERT_EQ(file.size(), (expect.size() + 2) * sizeof(SayaPairRecordType));
  for (size_t k = 0; k < expect.size(); ++k)
    ASSERT_EQ(std::memcmp(file.data() + (k + 1) * 100, &expect[k], 100), 0) << "pair " << k + 1;
  SayaListHeaderRecordType h, end;
  std::memcpy(&h, file.data(), 100);
  std::memcpy(&end, file.data() + (expect.size() + 1) * 100, 100);
  EXPECT_EQ(h.Count, int32_t(expect.size()));
  EXPECT_EQ(h.Mark, 128);
  EXPECT_EQ(h.EndCode, 99999999);
  EXPECT_EQ(std::memcmp(&h, &end, 100), 0);
  ASSERT_EQ(SayaListCount, int32_t(expect.size()));
  EXPECT_EQ(SayaListPath, KumiawaseFilePath());
  // Each pair: one industry, smaller code first, the swap bit with the legs' units.
  std::map<uint16_t, MeigaraRecordType> byCode;
  for (const MeigaraRecordType& e : list) byCode[e.Code] = e;
  for (const KumiawasePair& pair : run.Value().pairs) {
    const int32_t a = pair.rec.PairCode / 10000, b = pair.rec.PairCode % 10000;
    EXPECT_LT(a, b);
    MeigaraData = {};
    ASSERT_TRUE(MeigaraDataLoad(a));
    const int32_t ia = MeigaraData.Gyosyu;
    ASSERT_TRUE(MeigaraDataLoad(b));
    EXPECT_EQ(MeigaraData.Gyosyu, ia);
    EXPECT_EQ(pair.rec.GyoshuCode, ia);
    EXPECT_EQ(pair.cells.size(), 23u);
  }
  EXPECT_EQ(SayaTeisu.TenpaiDate, pairscreen_test::LastDay());
}

TEST(SayaKumiawaseRun, AtMostTwoThousandPairsAndNoDuplicateWhenAppending) {
  PairScreenStore store(520);  // codes from 1300 on begin at stock 299
  std::vector<MeigaraRecordType> list = Eligible();
  ASSERT_GT(list.size() * (list.size() - 1) / 2, 2100u);
  KumiawaseParams p = Off();
  p.Method = 0;
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = list;
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Value().capped);
  EXPECT_EQ(SayaListCount, kKumiawaseMaxPairs);
  // An existing file of exactly 2,000 pairs is taken, but nothing can be added.
  p.Append = true;
  run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().pairs.size(), 0u);
  EXPECT_EQ(SayaListCount, kKumiawaseMaxPairs);
  // A smaller file: the pairs already there are dropped, the new ones added once.
  lists.first.resize(30);
  p.Append = false;
  ASSERT_TRUE(SayaKumiawaseRun(p, lists));
  const int32_t first = SayaListCount;
  lists.first = std::vector<MeigaraRecordType>(list.begin(), list.begin() + 40);
  p.Append = true;
  run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().kept, first);
  std::set<int32_t> codes;
  for (int32_t k = 1; k <= SayaListCount; ++k) EXPECT_TRUE(codes.insert(SayaListTable[k].PairCode).second);
  EXPECT_EQ(SayaListCount, 40 * 39 / 2);
  EXPECT_EQ(int32_t(run.Value().pairs.size()), SayaListCount - first);
}

TEST(SayaKumiawaseRun, ASecondListPairsWithTheSmallerCodeFirst) {
  PairScreenStore store(360);
  std::vector<MeigaraRecordType> list = Eligible();
  ASSERT_GT(list.size(), 20u);
  KumiawaseParams p = Off();
  p.Method = 4;  // buy list x sell list: the second leg may have the smaller code
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = std::vector<MeigaraRecordType>(list.end() - 4, list.end());
  lists.second = std::vector<MeigaraRecordType>(list.begin(), list.begin() + 5);
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run);
  ASSERT_EQ(SayaListCount, 3 * 5);  // the last first-list entry is never a first leg
  for (int32_t k = 1; k <= SayaListCount; ++k) {
    const SayaPairRecordType& r = SayaListTable[k];
    ASSERT_NE(r.PairCode, 0);
    EXPECT_LT(r.PairCode / 10000, r.PairCode % 10000);
    EXPECT_EQ(r.Flags, 1);  // leg A (the first list's stock) is the second code
    EXPECT_GE(r.UnitA, 1);
    EXPECT_GE(r.UnitB, 1);
  }
}

TEST(SayaKumiawaseRun, SameIndustryNeverPairsStocksWithoutAnIndustry) {
  PairScreenStore store(400);
  std::vector<MeigaraRecordType> list = Eligible();
  ASSERT_GT(list.size(), 30u);
  // Twelve stocks lose their industry (0: none known).
  std::set<uint16_t> none;
  {
    platform::Transaction tx;
    for (size_t k = 0; k < 12; ++k) {
      const uint16_t code = list[k * 2].Code;
      MeigaraData = {};
      ASSERT_TRUE(MeigaraDataLoad(code));
      MeigaraData.Gyosyu = 0;
      ASSERT_TRUE(MeigaraDataSave(velmora_test::StockShown(code)));
      none.insert(code);
    }
    ASSERT_TRUE(tx.Commit());
  }
  KumiawaseParams p = Off();
  p.Method = 2;
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = list;
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists);
  ASSERT_TRUE(run) << run.status().Text();
  ASSERT_GT(SayaListCount, 0);
  for (int32_t k = 1; k <= SayaListCount; ++k) {
    const SayaPairRecordType& r = SayaListTable[k];
    EXPECT_EQ(none.count(uint16_t(r.PairCode / 10000)) + none.count(uint16_t(r.PairCode % 10000)), 0u) << r.PairCode;
    EXPECT_NE(r.GyoshuCode, 0);
  }
}

// ---- the run against a plain one-thread run of every method ------------------------------------

// What a plain run gives: the pairs in order, and at each call between blocks
// the candidates tested, the first legs gone through and the pairs so far.
struct PlainOutcome {
  std::vector<SayaPairRecordType> pairs;
  std::vector<std::array<int64_t, 3>> calls;
  int64_t candidates = 0;
  int32_t firstDone = 0;
  bool capped = false, stopped = false;
};

// The rules written out plainly: each stock's leg from its first entry in the
// lists (the first list, then the second); each first leg in list order
// against the later entries of the first list (or every entry of the second);
// blocks of first legs closed once they hold 16,384 candidates, `between`
// asked after each; at most 2,000 pairs, each pair code once.
PlainOutcome PlainBlockRun(const KumiawaseParams& p, const KumiawaseLists& lists, int32_t stopAtCall) {
  struct Leg {
    bool ok = false;
    int32_t units = 0, industry = 0;
    MeigaraRecordType entry{};
    std::vector<int32_t> date, value;
  };
  KabukaSeriesLoader loader;
  auto bars = std::make_unique<BarArrayType>();
  std::map<uint16_t, Leg> legs;
  for (const auto* list : {&lists.first, &lists.second})
    for (const MeigaraRecordType& e : *list) {
      if (legs.count(e.Code)) continue;
      Leg& l = legs[e.Code];
      l.entry = e;
      int32_t loaded = 0;
      EXPECT_TRUE(loader.Load(e.Code, e.Slot, *bars, loaded));
      MeigaraData = {};
      EXPECT_TRUE(MeigaraDataLoad(e.Code));
      l.industry = MeigaraData.Gyosyu;
      l.units = KumiawaseUnits((*bars)[1000].Close, e.Tani, p.UnitLimit);
      l.ok = l.units > 0;
      for (int32_t k = 0; k < kKumiawaseWindow; ++k) {
        const KabukaBarRecordType& b = (*bars)[1000 - kKumiawaseWindow + 1 + k];
        l.ok = l.ok && b.Date != 0;
        l.date.push_back(b.Date);
        l.value.push_back(int32_t(int64_t(e.Tani) * b.Close * l.units / 1000));
      }
    }
  const bool fromSecond = p.Method == 1 || p.Method == 4;
  auto eligible = [](const MeigaraRecordType& e) { return (e.SayaFlag & 1) != 0; };
  auto recio = [](const MeigaraRecordType& e) { return e.RecioValue > 0 && e.RecioValue <= 1; };
  auto firstOk = [&](const MeigaraRecordType& e) {
    return p.Method == 0 || p.Method == 4 || (eligible(e) && (p.Method != 3 || recio(e)));
  };
  auto secondOk = [&](const MeigaraRecordType& e) {
    if (p.Method == 4) return true;
    if (!eligible(e)) return false;
    if (p.Method == 1) return (e.Torihiki & (128 | 64)) != 0;
    return p.Method != 3 || recio(e);
  };
  PlainOutcome out;
  std::set<int32_t> codes;
  const std::vector<MeigaraRecordType>& cands = fromSecond ? lists.second : lists.first;
  const size_t n = lists.first.size();
  for (size_t i = 0; i + 1 < n && !out.capped && !out.stopped;) {
    int64_t block = 0;
    for (; i + 1 < n && block < 16384; ++i) {
      const MeigaraRecordType& ea = lists.first[i];
      const Leg& a = legs[ea.Code];
      if (!firstOk(ea) || !a.ok) continue;
      for (size_t j = fromSecond ? 0 : i + 1; j < cands.size(); ++j) {
        const MeigaraRecordType& eb = cands[j];
        const Leg& b = legs[eb.Code];
        if (eb.Code == ea.Code || !secondOk(eb) || !b.ok) continue;
        if (p.Method == 2 && (a.industry == 0 || b.industry != a.industry)) continue;
        ++block;
        if (out.capped) continue;
        const KumiawaseVerdict v = KumiawaseTest(KumiawaseRows{a.date.data(), a.value.data(), b.value.data()}, p);
        if (!v.pass) continue;
        SayaPairRecordType r{};
        const bool swap = eb.Code < ea.Code;
        r.PairCode = swap ? eb.Code * 10000 + ea.Code : ea.Code * 10000 + eb.Code;
        r.Flags = swap ? 1 : 0;
        r.UnitA = swap ? b.units : a.units;
        r.UnitB = swap ? a.units : b.units;
        r.Soukan = v.soukan;
        if (p.Method == 2) r.GyoshuCode = uint8_t(a.industry);
        if (p.Method == 3) r.KumiawaseScore = 2 - b.entry.RecioValue;
        if (codes.count(r.PairCode)) continue;
        if (out.pairs.size() == size_t(kKumiawaseMaxPairs)) {
          out.capped = true;
          continue;
        }
        codes.insert(r.PairCode);
        out.pairs.push_back(r);
        out.pairs.back().Number = int32_t(out.pairs.size());
      }
    }
    out.candidates += block;
    out.firstDone = int32_t(i);
    if (out.capped) break;
    out.calls.push_back({out.candidates, out.firstDone, int64_t(out.pairs.size())});
    if (int32_t(out.calls.size()) == stopAtCall) out.stopped = true;
  }
  return out;
}

TEST(SayaKumiawaseRun, EveryMethodEqualsThePlainBlockRun) {
  PairScreenStore store(1200);
  const std::vector<MeigaraRecordType> list = Eligible();
  ASSERT_GT(list.size(), 300u);
  // Seven stocks without an industry.
  {
    platform::Transaction tx;
    for (size_t k = 3; k < 70; k += 10) {
      MeigaraData = {};
      ASSERT_TRUE(MeigaraDataLoad(list[k].Code));
      MeigaraData.Gyosyu = 0;
      ASSERT_TRUE(MeigaraDataSave(velmora_test::StockShown(list[k].Code)));
    }
    ASSERT_TRUE(tx.Commit());
  }
  // The list with a code twice over, and once more unmarked.
  std::vector<MeigaraRecordType> dup = list;
  dup.insert(dup.begin() + 40, list[5]);
  dup.insert(dup.begin() + 90, list[8]);
  dup[90].SayaFlag = 0;
  dup.insert(dup.begin() + 120, list[8]);
  KumiawaseParams loose;
  loose.ValueRatioMax = 1.02;
  loose.RangeMinPercent = 30;
  auto method = [](KumiawaseParams p, int32_t m) {
    p.Method = m;
    p.UnitLimit = KumiawaseUnitLimit(11);
    return p;
  };
  KumiawaseParams soukan = method(loose, 0);
  soukan.SoukanTest = true;
  soukan.SoukanLower = 60;
  soukan.SoukanUpper = 90;
  const auto part = [&](size_t from, size_t to) {
    return std::vector<MeigaraRecordType>(dup.begin() + long(from), dup.begin() + long(to));
  };
  const struct {
    const char* name;
    KumiawaseParams p;
    KumiawaseLists lists;
    int32_t stopAtCall;  // 0: never stopped
    size_t calls;        // calls between blocks at least
    bool capped;
  } cases[] = {
      {"same industry", method(loose, 2), {dup, {}}, 0, 1, false},
      {"every pair passes: the cap within the first block", method(Off(), 0), {dup, {}}, 0, 0, true},
      {"the cap in a later block", method(loose, 0), {dup, {}}, 0, 3, true},
      {"correlation", soukan, {dup, {}}, 0, 10, false},
      {"stopped after the second block", method(loose, 0), {dup, {}}, 2, 2, false},
      {"second list of index stocks", method(loose, 1), {part(0, 150), dup}, 0, 2, false},
      {"ratio stocks", method(loose, 3), {dup, {}}, 0, 2, true},
      {"buy list x sell list", method(Off(), 4), {part(0, 3), part(30, 60)}, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlainOutcome expect = PlainBlockRun(c.p, c.lists, c.stopAtCall);
    EXPECT_GE(expect.calls.size(), c.calls);
    EXPECT_EQ(expect.capped, c.capped);
    std::vector<std::array<int64_t, 3>> calls;
    platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(c.p, c.lists, [&](const KumiawaseOutcome& soFar) {
      calls.push_back({soFar.candidates, soFar.firstDone, int64_t(soFar.pairs.size())});
      return int32_t(calls.size()) != c.stopAtCall;
    });
    ASSERT_TRUE(run) << run.status().Text();
    const KumiawaseOutcome& got = run.Value();
    EXPECT_EQ(calls, expect.calls);
    EXPECT_EQ(got.candidates, expect.candidates);
    EXPECT_EQ(got.firstDone, expect.firstDone);
    EXPECT_EQ(got.capped, expect.capped);
    EXPECT_EQ(got.stopped, expect.stopped);
    ASSERT_EQ(got.pairs.size(), expect.pairs.size());
    for (size_t k = 0; k < expect.pairs.size(); ++k) {
      ASSERT_EQ(std::memcmp(&got.pairs[k].rec, &expect.pairs[k], sizeof(SayaPairRecordType)), 0) << "pair " << k + 1;
      ASSERT_EQ(got.pairs[k].cells.size(), 23u);
      EXPECT_EQ(std::stoi(got.pairs[k].cells[0]), int32_t(k) + 1);
      EXPECT_EQ(std::stoi(got.pairs[k].cells[1]), expect.pairs[k].PairCode);
    }
    const std::string file = Bytes(KumiawaseFilePath());
    ASSERT_EQ(file.size(), (expect.pairs.size() + 2) * sizeof(SayaPairRecordType));
    for (size_t k = 0; k < expect.pairs.size(); ++k)
      ASSERT_EQ(std::memcmp(file.data() + (k + 1) * sizeof(SayaPairRecordType), &expect.pairs[k],
                            sizeof(SayaPairRecordType)),
                0)
          << "pair " << k + 1;
  }
}

TEST(SayaKumiawaseRun, AFailedSaveLeavesNoNewListFileAndTheSettingsAsTheyWere) {
  PairScreenStore store(360);
  std::vector<MeigaraRecordType> list = Eligible();
  KumiawaseParams p = Off();
  p.UnitLimit = KumiawaseUnitLimit(11);
  KumiawaseLists lists;
  lists.first = std::vector<MeigaraRecordType>(list.begin(), list.begin() + 20);
  ASSERT_FALSE(platform::FileExists(KumiawaseFilePath()));
  SayaTeisu.TenpaiDate = 12345;
  platform::FailNextCommitApplyAfter(0);
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists);
  platform::FailNextCommitApplyAfter(-1);
  ASSERT_FALSE(run);
  EXPECT_FALSE(platform::FileExists(KumiawaseFilePath()));
  EXPECT_EQ(SayaTeisu.TenpaiDate, 12345);
  // The same run then writes the list.
  ASSERT_TRUE(SayaKumiawaseRun(p, lists));
  EXPECT_TRUE(platform::FileExists(KumiawaseFilePath()));
  EXPECT_EQ(SayaListCount, 19 * 20 / 2);
}

}  // namespace
