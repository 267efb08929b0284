// Exit detection rules, the hit kept on the pair, the release of marks, and
// the pair list window's detections.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "FileHelpers.h"
#include "ShikakeFixture.h"
#include "app/Navigator.h"
#include "chart/ChartCal.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKensyutu.h"
#include "trade/SimRecord.h"
#include "util/TextAdm.h"

using namespace shikake_test;

namespace {

// The detection bar of the exit tests. Loader fills this bar and leaves the rest of the series as
// it came, so a rule that read another bar would find no data there.
constexpr int32_t kE = 1000;
const int32_t kD = EncodeDay(2024, 5, 10);

// A pair bought at 1,000 yen a leg, 100 shares, one unit each.
SayaPairRecordType Held(int32_t first, int32_t second, int32_t entryDaysBefore, uint8_t flags = 0) {
  SayaPairRecordType p = Pair(first, second, flags, 24001);
  // A negative entryDaysBefore puts the entry after the detection day, which the "entry after it"
  // case relies on.
  p.ShikakeDate = kD - entryDaysBefore;
  // Prices are kept as yen x 100, so 100000 is the 1,000 yen a leg.
  p.ShikakeKabukaA = p.ShikakeKabukaB = 100000;
  return p;
}

// Series by pair code: the closes of bar E in shown order.
struct Closes {
  // In shown order, a is the leg shown first. For a swapped pair that is the second code's close,
  // not the first's.
  int32_t a, b;
  // False gives the bar a date of 0, which stands for a day without a bar, while the closes stay
  // filled in.
  bool dated = true;
};
// Takes the map by value and copies it into the returned function, so a loader built from a
// temporary map can be kept and called later. A pair that is not in the map makes the loader
// return false.
SayaSeriesLoader Loader(std::map<int32_t, Closes> closes) {
  return [closes](const SayaPairRecordType& p, SayaKSeriesType& s) {
    auto it = closes.find(p.PairCode);
    if (it == closes.end()) return false;
    s.TaniA = s.TaniB = 100;
    s.UnitA = s.UnitB = 1;
    SayaKBarType& b = s.Bars[kE];
    b.Date = it->second.dated ? kD : 0;
    b.CloseA = it->second.a;
    b.CloseB = it->second.b;
    // A leg's value is close x 100 shares / 1000: 110100 gives 11010 and 100000 gives 10000, a
    // spread of 1010. Widening to 64 bits before the multiplication keeps a high price from
    // overflowing.
    b.SayaClose = int64_t(b.CloseA) * 100 / 1000 - int64_t(b.CloseB) * 100 / 1000;
    return true;
  };
}

// The thresholds are the same in all tests that use these rules; the two flag bytes are what a
// case varies. Ratios are percentages of the base value, so 10 and 5 on a base of 10,000 give the
// +1,000 target and the -500 stop.
SayaTeisuRecordType Rules(uint8_t kessai, uint8_t tettai) {
  SayaTeisuRecordType t{};
  t.MokuhyoRatio = 10;
  t.Teiri1 = 5;
  t.Nenri1 = 300;
  t.Teiri2 = 8;
  t.Nenri2 = 100;
  t.SongiriRatio = 5;
  t.TorikumiDays = 45;
  t.LossRecoverDays = 30;
  t.KessaiFlags = kessai;
  t.TettaiFlags = tettai;
  return t;
}

}  // namespace

// The table sits close to each limit. 110100 gives a spread of 1010 and passes the target of
// 1,000, while 109900 gives 990 and does not. 109000 is a gain of 900, or 9 %, and the yearly
// rates in the captions are 9 x 365 / (days - 1): 365 for 10 days, 113 for 30, 84 for 40. One day
// after the entry that divisor is 0, and the expected answer is None.
TEST(SayaKessaiJudge, RulesOnFixturePairs) {
  using R = SayaKessaiRule;
  struct Case {
    const char* what;
    int32_t daysBefore;
    uint8_t flags;
    Closes c;
    // The withdrawal rules need bit 0x01 of tettai beside their own bit: 0x04 for the stop-loss,
    // 0x02 for the holding period, 0x20 for the recovered loss. The same loss of 600 is a hit with
    // 0x05 and none with 0x04.
    uint8_t kessai, tettai;
    R rule;
  };
  // entry spread 0, base 10,000 (100,000 yen): target +1,000, stop -500
  const Case cases[] = {
      {"target passed", 20, 0, {110100, 100000}, 0, 0, R::Target},
      {"target not reached", 20, 0, {109900, 100000}, 0, 0, R::None},
      {"target of a falling aim", 20, 2, {89900, 100000}, 0, 0, R::Target},
      {"low profit 1: 365 % a year", 10, 0, {109000, 100000}, 0x60, 0, R::LowProfit1},
      {"low profit 2: 113 % a year", 30, 0, {109000, 100000}, 0x60, 0, R::LowProfit2},
      {"low profit: 84 % a year", 40, 0, {109000, 100000}, 0x60, 0, R::None},
      {"low profit off", 10, 0, {109000, 100000}, 0, 0, R::None},
      {"the day after the entry", 1, 0, {109000, 100000}, 0x60, 0, R::None},
      {"stop-loss", 20, 0, {94000, 100000}, 0, 0x05, R::StopLoss},
      {"stop-loss without withdrawal", 20, 0, {94000, 100000}, 0, 0x04, R::None},
      {"holding period", 45, 0, {100000, 100000}, 0, 0x03, R::Period},
      {"holding period not yet", 44, 0, {100000, 100000}, 0, 0x03, R::None},
      {"loss recovered", 30, 0, {100000, 100000}, 0, 0x21, R::LossRecover},
      {"loss not recovered", 30, 0, {99000, 100000}, 0, 0x21, R::None},
      {"entry on the detection day", 0, 0, {120000, 100000}, 0, 0, R::None},
      {"entry after it", -3, 0, {120000, 100000}, 0, 0, R::None},
      {"no bar at E", 20, 0, {120000, 100000, false}, 0, 0, R::None},
  };
  for (const Case& c : cases) {
    // The flags go in with the pair: with 2 the aim is a falling spread, so 8990 - 10000 = -1010
    // counts as a gain.
    const SayaPairRecordType p = Held(7233, 9963, c.daysBefore, c.flags);
    SayaKSeriesType s;
    // The loader is called directly, without a list, so a wrong answer here can come from the
    // judge alone.
    ASSERT_TRUE(Loader({{p.PairCode, c.c}})(p, s));
    EXPECT_EQ(c.rule, SayaKessaiJudge(p, s, kE, Rules(c.kessai, c.tettai))) << c.what;
  }
}

TEST(SayaKessaiDetect, HitsAreKeptOnThePairsInListOrder) {
  // 64 pairs, every third one hit; a swapped one keeps its closes in code order
  std::vector<SayaPairRecordType> pairs;
  std::map<int32_t, Closes> closes;
  for (int32_t n = 0; n < 64; ++n) {
    // Pair n = 3 is swapped and also a multiple of 3, so the swapped case is among the hits.
    SayaPairRecordType p = Held(1301 + n, 9000 + n, 20, n == 3 ? sayaflag::Swapped : 0);
    pairs.push_back(p);
    // 100500 gives a spread of 50, far below the target of 1,000, so these pairs have a bar and an
    // open entry but no hit.
    closes[p.PairCode] = n % 3 == 0 ? Closes{110100, 100000} : Closes{100500, 100000};
  }
  // This pair is also missing from the map, so its loader call would return false. The run must
  // still end well and leave the pair unmarked.
  pairs.push_back(Pair(6771, 8317));  // no entry
  ShikakeFixture f(pairs);
  SayaTeisu = Rules(0, 0);
  std::vector<SayaKessaiRule> hits;
  const platform::Result<bool> done = SayaKessaiDetect(Loader(closes), kE, &hits);
  // Two things are checked: the call had no error, and its value true says it ran to the end
  // instead of being stopped.
  ASSERT_TRUE(done && done.Value()) << done.status().Text();
  for (int32_t n = 1; n <= 65; ++n) {
    const SayaPairRecordType& p = SayaListTable[n];
    // Rows count from 1, so row n holds pair n - 1 and the hits fall on rows 1, 4, 7 up to 64. The
    // vector of hits uses the same numbering.
    const bool hit = n <= 64 && (n - 1) % 3 == 0;
    EXPECT_EQ(hit ? SayaKessaiRule::Target : SayaKessaiRule::None, hits[size_t(n)]) << n;
    EXPECT_EQ(hit ? kD : 0, p.KariKessaiDate) << n;
    EXPECT_EQ(hit ? "決裁 24/05/10" : "", SayaTenpaiTextOf(p)) << n;
  }
  EXPECT_EQ(100000, SayaListTable[4].KariKessaiKabukaA);  // the first code's close (shown B)
  // Row 4 is the swapped pair n = 3. Its shown first leg closed at 110100, but that leg is the
  // second code, so the price is stored under B.
  EXPECT_EQ(110100, SayaListTable[4].KariKessaiKabukaB);
  EXPECT_EQ(110100, SayaListTable[1].KariKessaiKabukaA);
  // a stop asked for between pairs writes nothing
  SayaListTable[7].KariKessaiDate = 0;
  // Row 7 is pair n = 6, a hit in the run above. With its mark cleared first, a date there would
  // show that the stopped run had written something.
  const platform::Result<bool> stopped = SayaKessaiDetect(Loader(closes), kE, nullptr, [] { return true; });
  // A requested stop is no error: the result is good and its value is false.
  ASSERT_TRUE(stopped) << stopped.status().Text();
  EXPECT_FALSE(stopped.Value());
  EXPECT_EQ(0, SayaListTable[7].KariKessaiDate);
}

TEST(SayaKessaiDetect, OnAListFileSavesTheHits) {
  ShikakeFixture f;
  const std::string path = SayaFolder + "鞘保有.TRY";
  ShikakeFixture::WriteList(path, {Held(7233, 9963, 20), Held(6771, 8317, 20)});
  SayaTeisu = Rules(0, 0);
  // The first pair's spread is 1010 and passes the target, the second's is 0, so the saved file
  // must hold one marked and one unmarked record.
  ASSERT_TRUE(SayaKessaiKensyutu(path, Loader({{72339963, {110100, 100000}}, {67718317, {100000, 100000}}}), kE));
  const auto list = ShikakeFixture::ReadList(path);
  EXPECT_EQ(kD, list[0].KariKessaiDate);
  EXPECT_EQ(0, list[1].KariKessaiDate);
  // a missing file does nothing
  EXPECT_TRUE(SayaKessaiKensyutu(SayaFolder + "無い.TRY", Loader({}), kE));
}

TEST(SayaMarks, ReleaseClearsByList) {
  ShikakeFixture f;
  auto p = Held(7233, 9963, 20, sayaflag::Fall);
  p.KessaiDate = kD;
  p.KariKessaiDate = kD;
  p.KariShikakeDate = kD - 30;
  // The same record goes into both lists, so any difference after the release comes from the rule
  // for that list and not from the data.
  for (const char* n : {"鞘保有.TRY", "鞘注目.TRY"}) ShikakeFixture::WriteList(SayaFolder + n, {p});
  ASSERT_TRUE(SayaAllChushutuClear());
  const auto held = ShikakeFixture::ReadList(SayaFolder + "鞘保有.TRY");
  EXPECT_EQ(0, held[0].KariKessaiDate);
  EXPECT_EQ(p.ShikakeDate, held[0].ShikakeDate);  // the holding list keeps its entry
  EXPECT_EQ(p.Flags, held[0].Flags);
  const auto noted = ShikakeFixture::ReadList(SayaFolder + "鞘注目.TRY");
  EXPECT_EQ(0, noted[0].ShikakeDate);
  EXPECT_EQ(0, noted[0].KessaiDate);
  EXPECT_EQ(0, noted[0].Flags);
  // The provisional entry date outlives the release here, although the real entry, the exit and
  // the flags are cleared.
  EXPECT_EQ(p.KariShikakeDate, noted[0].KariShikakeDate);
  // without a basic list the open list stays open
  EXPECT_EQ(SayaFolder + "鞘任意.TRY", SayaListPath);
}

TEST(SayaMarks, TheOpenListAfterTheWholeRelease) {
  auto p = Held(7233, 9963, 20, sayaflag::Fall);
  p.KariKessaiDate = kD;
  {
    // no basic list, the open list released: read again with its marks gone
    ShikakeFixture f({p});
    // Guards the premise of this block: the open list must be one of those the release handles.
    ASSERT_EQ(SayaFolder + "鞘任意.TRY", SayaListPath);
    ASSERT_TRUE(SayaAllChushutuClear());
    EXPECT_EQ(SayaFolder + "鞘任意.TRY", SayaListPath);
    EXPECT_TRUE(platform::FileExists(SayaListPath));
    ASSERT_EQ(1, SayaListCount);
    EXPECT_EQ(72339963, SayaListTable[1].PairCode);
    EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
    EXPECT_EQ(0, SayaListTable[1].KariKessaiDate);
    EXPECT_FALSE(platform::FileExists(SayaFolder + "鞘基本.TRY"));
  }
  {
    // a list outside the released ones stays as it is in memory
    ShikakeFixture f({p});
    SayaListPath = SayaFolder + "自分.TRY";
    ShikakeFixture::WriteList(SayaListPath, {p});
    // The date differs from the kD in the file, so a reread from disk, released or not, would be
    // noticed below.
    SayaListTable[1].KariKessaiDate = kD + 1;  // not saved yet
    ASSERT_TRUE(SayaAllChushutuClear());
    EXPECT_EQ(SayaFolder + "自分.TRY", SayaListPath);
    EXPECT_EQ(kD + 1, SayaListTable[1].KariKessaiDate);
  }
  {
    // with a basic list it becomes the open list, released
    ShikakeFixture f({p});
    // Two pairs here against one in the open list, so the count shows which list was loaded.
    ShikakeFixture::WriteList(SayaFolder + "鞘基本.TRY", {p, Held(6771, 8317, 20)});
    ASSERT_TRUE(SayaAllChushutuClear());
    EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
    ASSERT_EQ(2, SayaListCount);
    EXPECT_EQ(0, SayaListTable[1].KariKessaiDate);
  }
}

TEST(SayaMarks, ListCountsAreReadWithoutTheOpenList) {
  ShikakeFixture f({Held(7233, 9963, 20)});
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Held(7233, 9963, 20), Held(6771, 8317, 20)});
  // If counting went through the open list's table, this edit would be lost and the count and path
  // checked below would change.
  SayaListTable[1].KariKessaiDate = kD;  // an edit not saved yet
  EXPECT_EQ(2, SayaListFileCount(SayaFolder + "鞘保有.TRY"));
  EXPECT_EQ(1, SayaListFileCount(SayaListPath));
  // A missing list gives -1, so a caller can tell it from a count.
  EXPECT_EQ(-1, SayaListFileCount(SayaFolder + "鞘基本.TRY"));
  EXPECT_EQ(SayaFolder + "鞘任意.TRY", SayaListPath);
  EXPECT_EQ(1, SayaListCount);
  EXPECT_EQ(kD, SayaListTable[1].KariKessaiDate);
}

TEST(SayaStcasScore, Table) {
  struct Case {
    int32_t h, m;
    bool exit;
    int32_t score;
  };
  // The first and last rows differ only in the exit argument: 4000 and 500 score 4500 without it
  // and 14500 with it, 10000 more.
  const Case cases[] = {
      {4000, 500, false, 4500},   {6000, 8000, false, 6000},  {500, 4000, false, 9500},
      {9500, 9500, false, 6000},  {3000, 6000, false, 17000}, {5000, 500, false, 15500},
      {4000, 500, true, 14500},
  };
  for (const Case& c : cases) EXPECT_EQ(c.score, SayaStcasScore(c.h, c.m, c.exit)) << c.h << " " << c.m;
}

TEST(SayaParabolic, ValuesScoreAndReversal) {
  SayaKSeriesType s;
  const int64_t closes[] = {100, 110, 105, 90, 95};
  for (int32_t i = 1; i <= 5; ++i) {
    s.Bars[size_t(i)].Date = kD - 5 + i;
    s.Bars[size_t(i)].SayaClose = closes[i - 1];
  }
  std::vector<double> sar;
  // The result is indexed by bar number. The value at bar 3 is 100 + 0.04 x (110 - 100) = 100.4.
  // The close of 90 at bar 4 lies below the line, so it turns and restarts from the extreme 110.
  // Bar 5 is then 110 - 0.02 x (110 - 90) = 109.6.
  SayaParabolicSarCalc(s, 1, 5, 20, 20, sar);
  EXPECT_DOUBLE_EQ(100.0, sar[1]);
  EXPECT_DOUBLE_EQ(100.0, sar[2]);
  EXPECT_DOUBLE_EQ(100.4, sar[3]);
  EXPECT_DOUBLE_EQ(110.0, sar[4]);  // turned falling: the extreme
  EXPECT_NEAR(109.6, sar[5], 1e-9);
  // The lowest close of the range is the 90 in the divisor of the score checked below.
  EXPECT_EQ(90, SayaCloseMinGet(s, 1, 5));

  // through the list: a falling spread scores (109.6 - 95) / (109.6 - 90); a rising one is reversed
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317)});
  SayaTeisu.ParabolicStep = 20;
  SayaTeisu.ParabolicLimit = 20;
  auto load = [&](const SayaPairRecordType& p, SayaKSeriesType& out) {
    // Starts from an empty series so that no bar of an earlier pair can remain in it.
    out = SayaKSeriesType{};
    for (int32_t i = 1; i <= 5; ++i) {
      out.Bars[size_t(i)].Date = kD - 5 + i;
      // The other pair climbs evenly from 110 to 150.
      out.Bars[size_t(i)].SayaClose = p.PairCode == 72339963 ? closes[i - 1] : 100 + i * 10;
    }
    return true;
  };
  ASSERT_TRUE(SayaParabolicDetect(store::WholeListSubject(SayaListPath), load, 1, 5));
  const auto list = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, list.size());
  // The detection sorts the list by its score, so the records are found by pair code and not by
  // position.
  const auto& falling = list[0].PairCode == 72339963 ? list[0] : list[1];
  const auto& rising = list[0].PairCode == 72339963 ? list[1] : list[0];
  // (109.6 - 95) / (109.6 - 90) = 14.6 / 19.6 = 0.74490, kept as a whole number in
  // ten-thousandths: 7448.98 rounds to 7449.
  EXPECT_EQ(7449, falling.SortKey);
  EXPECT_EQ(0, falling.Flags);
  EXPECT_EQ(1 | 2 | 4, rising.Flags);  // reversed
  EXPECT_GT(rising.SortKey, 0);
  // Keys must rise down the list, whichever pair comes first.
  EXPECT_LE(list[0].SortKey, list[1].SortKey);
}

TEST(SayaKessaiView, ResetsTheSortKeysOnly) {
  auto p = Held(7233, 9963, 20);
  p.KariShikakeKabukaA = 123;
  p.KariShikakeKabukaB = 456;
  p.TanriBairitsu = 1.5f;
  // A leftover key from some earlier sort. The other fields set here must come through unchanged.
  p.SortKey = 77;
  ShikakeFixture f({p});
  ASSERT_TRUE(SayaKessaiViewPrepare(store::WholeListSubject(SayaListPath)));
  const auto list = ShikakeFixture::ReadList(SayaListPath);
  EXPECT_EQ(0, list[0].SortKey);
  EXPECT_EQ(123, list[0].KariShikakeKabukaA);
  EXPECT_EQ(456, list[0].KariShikakeKabukaB);
  EXPECT_EQ(1.5f, list[0].TanriBairitsu);
}

namespace {
// 1000 dated bars of a constant closing spread `base`, bar 1000 at `last`.
SayaSeriesLoader Flat(std::map<int32_t, std::pair<int64_t, int64_t>> spreads) {
  return [spreads](const SayaPairRecordType& p, SayaKSeriesType& s) {
    auto it = spreads.find(p.PairCode);
    if (it == spreads.end()) return false;
    for (int32_t i = 1; i <= 1000; ++i) {
      s.Bars[size_t(i)].Date = kD - 1000 + i;
      // Bars 1 to 999 take the first number of the pair and bar 1000 takes the second, so the last
      // close can be set above, below or level with the average.
      s.Bars[size_t(i)].SayaClose = i == 1000 ? it->second.second : it->second.first;
    }
    return true;
  };
}
}  // namespace

TEST(SayaBollinger, APairAboveItsLongAverageIsReversed) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317, 1), Pair(6771, 9963)});
  SayaTeisu.BollingerLong = 104;
  // Leftover keys in the table in memory; the saved list must come out with 0 in their place.
  for (int32_t n = 1; n <= 3; ++n) SayaListTable[n].SortKey = 77;
  // above, below, equal to the average
  ASSERT_TRUE(SayaBollingerDetect(store::WholeListSubject(SayaListPath),
                                  Flat({{72339963, {1000, 5000}}, {67718317, {1000, -5000}}, {67719963, {1000, 1000}}}),
                                  851, 1000));
  const auto list = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(3u, list.size());
  for (const auto& p : list) {
    EXPECT_EQ(0, p.SortKey);
    // With the last bar counted, the 104-bar average of the first pair is (103 x 1000 + 5000) /
    // 104, about 1038, and 5000 lies above it, so the pair is reversed. The pair below its average
    // keeps the swap flag it came with, and the level one stays at 0.
    const uint8_t want = p.PairCode == 72339963 ? uint8_t(1 | 2 | 4) : p.PairCode == 67718317 ? 1 : 0;
    EXPECT_EQ(want, p.Flags) << p.PairCode;
  }
  EXPECT_EQ(1, CurSayaIndex);
  // no long period: nothing is reversed
  SayaTeisu.BollingerLong = 0;
  // The loader knows one of the three pairs here; the call must succeed although the others have
  // no series.
  ASSERT_TRUE(SayaBollingerDetect(store::WholeListSubject(SayaListPath), Flat({{72339963, {1000, 5000}}}), 851, 1000));
  // The 7 is left from the first run. Without a long period this run must not reverse the pair
  // again.
  EXPECT_EQ(uint8_t(1 | 2 | 4), ShikakeFixture::ReadList(SayaListPath)[0].Flags & 7);
}

TEST(SayaKessaiDetect, TheChartIsDrawnPerPairWhenAsked) {
  ShikakeFixture f;
  const std::string path = SayaFolder + "鞘保有.TRY";
  ShikakeFixture::WriteList(path, {Held(7233, 9963, 20), Held(6771, 8317, 20)});
  std::vector<int32_t> drawn;
  nav::Register(nav::SayaChartReload, [&drawn] { drawn.push_back(CurSayaIndex); });
  // The registered handler refers to the local vector, so it has to go before the vector does. A
  // destructor does this even when an ASSERT leaves the test early, and being declared later it
  // runs first.
  struct Unreg {
    ~Unreg() { nav::Unregister(nav::SayaChartReload); }
  } unreg;
  const auto load = Loader({{72339963, {110100, 100000}}, {67718317, {100000, 100000}}});
  SayaTeisu = Rules(0, 0);
  ASSERT_TRUE(SayaKessaiKensyutu(path, load, kE));
  // Rules leaves OutputFlags at 0, so the first run must not call the chart.
  EXPECT_TRUE(drawn.empty());
  SayaTeisu.OutputFlags |= 0x04;
  ASSERT_TRUE(SayaKessaiKensyutu(path, load, kE));
  // Both rows are drawn in list order, the pair without a hit included, and each is the current
  // pair at the time of its drawing.
  EXPECT_EQ((std::vector<int32_t>{1, 2}), drawn);
  EXPECT_EQ(kD, ShikakeFixture::ReadList(path)[0].KariKessaiDate);
}

TEST(SayaSimSummary, OneRowPerPairWhileCollecting) {
  auto p = Pair(7233, 9963);
  p.UnitA = 2;
  p.TanriBairitsu = 12.25f;
  ShikakeFixture f({p, Pair(6771, 8317)});
  SayaTeisu.OutputFlags = 0x40;
  // The collecting bit is already set above, so the refusal that follows comes from the argument
  // false alone.
  SayaSimSummaryStart(false);
  EXPECT_FALSE(SayaSimSummaryRowAdd(1));  // collection off
  SayaSimSummaryStart(true);
  ASSERT_TRUE(SayaSimSummaryRowAdd(1));
  ASSERT_TRUE(SayaSimSummaryRowAdd(2));
  const TextGrid& g = SimRecordState.SummaryGrid;
  // Two pairs give a grid of 5 rows, so the row count is not the number of pairs collected.
  EXPECT_EQ(5, g.RowCount());
  EXPECT_EQ("1", g.Cell(0, 1));
  EXPECT_EQ("7233", g.Cell(1, 1));
  EXPECT_EQ("東和自", g.Cell(2, 1));
  // 200 shares come from UnitA = 2 at 100 shares a unit. Both sides are trimmed because the
  // padding does not matter here.
  EXPECT_EQ(Trim(FormatNum2(200, 5)), Trim(g.Cell(3, 1)));
  EXPECT_EQ("9963", g.Cell(4, 1));
  EXPECT_EQ("ワカタB", g.Cell(5, 1));
  EXPECT_EQ(Trim(FormatNum1R(12.25, 4)), Trim(g.Cell(18, 1)));
  EXPECT_EQ("－", g.Cell(18, 2));
  EXPECT_EQ("", SimRecordState.SimpleMultiple);  // emptied by the pair without a rate
  // without リスト内鞘成績自動集計 nothing is added
  SayaTeisu.OutputFlags = 0;
  // The bit is read when a row is added, not just at the start: collecting is still on from the
  // call above, yet the row is refused.
  EXPECT_FALSE(SayaSimSummaryRowAdd(1));
}

// The pair list window's detection orders the list under the spread chart:
// the pair the chart draws stays current at its new row (reversed or not).
TEST(SayaDetectCommand, ThePairTheChartDrawsStaysCurrent) {
  // The rising pair stands first, so sorting by score has to move it behind the falling one.
  ShikakeFixture f({Pair(6771, 8317), Pair(7233, 9963)});
  RegisterSayaKensyutuCommands();
  ChartKind = ChartKindType::Saya;
  SayaTeisu.ParabolicStep = 20;
  SayaTeisu.ParabolicLimit = 20;
  const int64_t falling[] = {100, 110, 105, 90, 95};
  PairsShikakeState.SayaSeriesLoad = [&falling](const SayaPairRecordType& p, SayaKSeriesType& out) {
    out = SayaKSeriesType{};
    for (int32_t i = 1; i <= 5; ++i) {
      out.Bars[size_t(i)].Date = kD - 5 + i;
      out.Bars[size_t(i)].SayaClose = p.PairCode == 72339963 ? falling[i - 1] : 100 + i * 10;
    }
    return true;
  };
  // The series hold bars 1 to 5, so the view is set to the same range.
  ViewFirstBar = 1;
  ViewLastBar = 5;
  saya_test::ShowPair(1);  // 6771 / 8317, the rising pair
  SayaListViewSubject.FillList(SayaListPath);  // the pair list window shows the open list
  ASSERT_TRUE(SayaChartCommandDo("MenuShikakeKenshutuPara"));
  PairsShikakeState.SayaSeriesLoad = nullptr;
  // Without a move the next check would pass even if the current row were simply left at 1.
  EXPECT_NE(67718317, SayaListTable[1].PairCode) << "the detection did not move the pair";
  EXPECT_EQ(67718317, SayaListTable[CurSayaIndex].PairCode);
}

// A list a look cannot tell about is no missing list: the whole release and
// the exit detection on a list file report the failure, naming the list,
// instead of passing the list over and saying they are done; what the
// release wrote is undone with it.
TEST(SayaMarks, AListThatCannotBeLookedAtIsNotPassedOver) {
  // The failure switch belongs to the platform layer and outlives the test, so a destructor turns
  // it off on an early exit as well.
  struct LookFailuresOffAtEnd {
    ~LookFailuresOffAtEnd() { platform::ResetLookFailures(); }
  } off;
  auto p = Held(7233, 9963, 20, sayaflag::Fall);
  p.KariKessaiDate = kD;
  // Each entry names the list that cannot be looked at and the call that must report it. The
  // release finds its lists by itself and so ignores the path.
  const struct {
    const char* what;
    const char* list;
    std::function<platform::Status(const std::string&)> run;
  } roads[] = {
      {"the whole release", "鞘注目.TRY", [](const std::string&) { return SayaAllChushutuClear(); }},
      {"the exit detection", "鞘保有.TRY",
       [](const std::string& path) {
         SayaTeisu = Rules(0, 0);
         return SayaKessaiKensyutu(path, Loader({{72339963, {110100, 100000}}}), kE);
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    ShikakeFixture f;
    const std::string path = SayaFolder + road.list;
    for (const char* n : {"鞘保有.TRY", "鞘注目.TRY"}) ShikakeFixture::WriteList(SayaFolder + n, {p});
    // The bytes are taken before the failure is switched on, as the state both files must be back
    // in afterwards.
    const std::string held = velmora_test::DiskBytes(SayaFolder + "鞘保有.TRY");
    const std::string noted = velmora_test::DiskBytes(SayaFolder + "鞘注目.TRY");
    // EIO is an input/output error, which leaves open whether the file exists, unlike an answer
    // that it is missing.
    platform::FailLooksAt(path, 100, EIO);
    const platform::Status st = road.run(path);
    // Switched off before the files are read back, so the comparison itself does not meet the
    // failure.
    platform::ResetLookFailures();
    ASSERT_FALSE(st) << "done, with a list passed over";
    EXPECT_NE(st.Text().find(road.list), std::string::npos) << st.Text();
    // Both files are compared, not just the failing one: a list already released before the error
    // must have its old bytes again.
    EXPECT_EQ(held, velmora_test::DiskBytes(SayaFolder + "鞘保有.TRY"));
    EXPECT_EQ(noted, velmora_test::DiskBytes(SayaFolder + "鞘注目.TRY"));
  }
}
