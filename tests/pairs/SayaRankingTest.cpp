// The stochastics ranking (む): keys, reversals and order as a one-pair-at-a-
// time run on the chart's own kernels gives them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SayaFixture.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "pairs/SayaKernels.h"
#include "pairs/SayaRanking.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "platform/Parallel.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"

namespace {

using namespace saya_test;

// Stocks 1301.. (count of them) with 300 days of waves, close 1000 + 300
// sin(step k (s + 1) + s) + lift s on day k of stock s, the last `shortDays`
// days missing for stock `shortStock`; written as the store and the current
// list, with the pair list's file named.
class SayaWaveStoreTest : public SayaStoreTest {
 protected:
  static void WaveStore(int count, double step, int lift, int shortStock = -1, size_t shortDays = 0);
};

void SayaWaveStoreTest::WaveStore(int count, double step, int lift, int shortStock, size_t shortDays) {
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 17), 300);
  std::vector<Ring> rings;
  std::vector<MeigaraRecordType> stocks;
  for (int s = 0; s < count; ++s) {
    Ring r{1301 + s, s + 1, {}};
    const size_t end = s == shortStock ? days.size() - shortDays : days.size();
    for (size_t k = 0; k < end; ++k)
      r.bars.push_back(Bar(days[k], int32_t(1000 + 300 * std::sin(step * double(k) * (s + 1) + s) + lift * s)));
    rings.push_back(r);
    stocks.push_back(Stock(1301 + s, "S" + std::to_string(s), s + 1, 100));
  }
  WriteStore({{"", 1000, rings}}, stocks);
  CurrentList(stocks);
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘基本.TRY";
}

class SayaRankingTest : public SayaWaveStoreTest {
 protected:
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(WaveStore(6, 0.05, 7));
    int32_t n = 0;
    for (int a = 0; a < 6; ++a)
      for (int b = a + 1; b < 6; ++b) SayaListTable[++n] = Pair(1301 + a, 1301 + b, 1, 2);
    SayaListCount = n;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 1;
    ViewLastBar = 1000;
    VisibleBarCount = 120;
    ViewFirstBar = 881;
  }
};

TEST_F(SayaRankingTest, KeyFromTheTwoValues) {
  EXPECT_EQ(9000, SayaRankOf(40, 50).SortKey);
  EXPECT_FALSE(SayaRankOf(40, 50).Reverse);
  EXPECT_EQ(5000, SayaRankOf(80, 70).SortKey);  // 150 -> (200 - 150) x 100
  EXPECT_TRUE(SayaRankOf(80, 70).Reverse);
  EXPECT_EQ(10000, SayaRankOf(60, 40).SortKey);
}

TEST_F(SayaRankingTest, EveryCoreGivesWhatOnePairAtATimeGives) {
  std::vector<SayaRankResult> one;
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    ASSERT_TRUE(SayaDataMake(i));
    SayaStcasCalc(16, ViewFirstBar, ViewLastBar, 7);
    SayaStcasCalc(18, ViewFirstBar, ViewLastBar, 65);
    one.push_back(SayaRankOf(SayaOscTable[ViewLastBar].StcasShortFast, SayaOscTable[ViewLastBar].StcasLongFast));
  }
  platform::Status problem;
  const std::vector<SayaRankResult> all = SayaStcasRanks(problem);
  ASSERT_TRUE(problem);
  ASSERT_EQ(one.size(), all.size());
  int reversed = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].SortKey, all[i].SortKey) << i;
    EXPECT_EQ(one[i].Reverse, all[i].Reverse) << i;
    reversed += all[i].Reverse;
  }
  EXPECT_GT(reversed, 0);  // the case is in the data
  EXPECT_LT(reversed, int(all.size()));
}

TEST_F(SayaRankingTest, SortsReversesAndDoesNotSave) {
  std::vector<SayaPairRecordType> before;
  for (int32_t i = 1; i <= SayaListCount; ++i) before.push_back(SayaListTable[i]);
  platform::Status problem;
  const std::vector<SayaRankResult> r = SayaStcasRanks(problem);
  SayaStcasJoretsuSort();
  EXPECT_EQ(1, CurSayaIndex);
  for (int32_t i = 2; i <= SayaListCount; ++i) EXPECT_LE(SayaListTable[i - 1].SortKey, SayaListTable[i].SortKey);
  // each pair carries its key and, when its long value was above 50, the reversal
  for (size_t k = 0; k < before.size(); ++k) {
    bool found = false;
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      if (SayaListTable[i].PairCode != before[k].PairCode) continue;
      found = true;
      EXPECT_EQ(r[k].SortKey, SayaListTable[i].SortKey);
      EXPECT_EQ(r[k].Reverse ? 7 : 0, SayaListTable[i].Flags);
    }
    EXPECT_TRUE(found);
  }
  SayaListClear(0, SayaListMax);
  ASSERT_TRUE(SayaListLoad());
  for (int32_t i = 1; i <= SayaListCount; ++i) EXPECT_EQ(before[size_t(i - 1)].PairCode, SayaListTable[i].PairCode);
}

// More pairs than one block of series: each pair is ranked on its own series.
class SayaRankingLongListTest : public SayaRankingTest {
 protected:
  void SetUp() override {
    SayaRankingTest::SetUp();
    std::vector<SayaPairRecordType> fifteen;
    for (int32_t i = 1; i <= SayaListCount; ++i) fifteen.push_back(SayaListTable[i]);
    for (int32_t i = 1; i <= 300; ++i) {
      SayaPairRecordType p = fifteen[size_t((i - 1) % 15)];
      p.UnitB = 1 + (i - 1) / 15 % 4;
      SayaListTable[i] = p;
    }
    SayaListCount = 300;
  }
};

TEST_F(SayaRankingLongListTest, EveryCoreGivesWhatOnePairAtATimeGives) {
  std::vector<SayaRankResult> one;
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    ASSERT_TRUE(SayaDataMake(i));
    SayaStcasCalc(16, ViewFirstBar, ViewLastBar, 7);
    SayaStcasCalc(18, ViewFirstBar, ViewLastBar, 65);
    one.push_back(SayaRankOf(SayaOscTable[ViewLastBar].StcasShortFast, SayaOscTable[ViewLastBar].StcasLongFast));
  }
  platform::Status problem;
  const std::vector<SayaRankResult> all = SayaStcasRanks(problem);
  ASSERT_TRUE(problem);
  ASSERT_EQ(one.size(), all.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].SortKey, all[i].SortKey) << i;
    EXPECT_EQ(one[i].Reverse, all[i].Reverse) << i;
  }
}

TEST_F(SayaRankingLongListTest, PairWithoutLegsInTheSecondBlockGetsNoOthersRank) {
  platform::Status problem;
  const std::vector<SayaRankResult> whole = SayaStcasRanks(problem);
  ASSERT_TRUE(problem);
  // a pair k of the first block that ranks with a key and a reversal: pair 256 + k shares its buffer
  int32_t k = 2;
  while (k <= 44 && !(whole[size_t(k - 1)].Reverse && whole[size_t(k - 1)].SortKey != 0)) ++k;
  ASSERT_LE(k, 44);
  std::vector<SayaPairRecordType> list;
  for (int32_t i = 1; i <= SayaListCount; ++i) list.push_back(SayaListTable[i]);
  for (int32_t dead : {SayaDeletedCode, -5}) {
    for (int32_t i = 1; i <= 300; ++i) SayaListTable[i] = list[size_t(i - 1)];
    SayaListCount = 300;
    SayaListTable[256 + k].PairCode = dead;
    const std::vector<SayaRankResult> r = SayaStcasRanks(problem);
    EXPECT_EQ(0, r[size_t(255 + k)].SortKey) << dead;
    EXPECT_FALSE(r[size_t(255 + k)].Reverse) << dead;
    EXPECT_EQ(whole[size_t(256 + k)].SortKey, r[size_t(256 + k)].SortKey) << dead;
    if (dead != SayaDeletedCode) continue;
    // the sort leaves the deleted pair unreversed
    SayaStcasJoretsuSort();
    int found = 0;
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      if (SayaListTable[i].PairCode != dead) continue;
      ++found;
      EXPECT_EQ(0, SayaListTable[i].SortKey) << dead;
      EXPECT_EQ(0, SayaListTable[i].Flags) << dead;
    }
    EXPECT_EQ(1, found) << dead;
  }
}

// A stock whose bars end three days early leaves its pairs without a spread
// on the view's last row: they rank on zero whatever pair a thread ranked
// before them, and every view gives what one pair at a time gives.
class SayaRankingGapTest : public SayaWaveStoreTest {
 protected:
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(WaveStore(5, 0.07, 9, 3, 3));
    int32_t n = 0;
    for (int round = 0; round < 3; ++round)
      for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
          if (a != b) SayaListTable[++n] = Pair(1301 + a, 1301 + b, 1 + round, 1);
    SayaListCount = n;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 1;
  }
};

TEST_F(SayaRankingGapTest, EveryViewAndThreadCountGivesWhatOnePairAtATimeGives) {
  const struct {
    int32_t first, last;
  } views[] = {{881, 1000}, {1, 1000}, {1000, 1000}, {990, 998}, {701, 760}, {1, 60}};  // bars on rows 701..1000
  for (const auto& v : views) {
    ViewFirstBar = v.first;
    ViewLastBar = v.last;
    std::vector<SayaRankResult> one;
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      (void)SayaDataMake(i);
      SayaStcasCalc(16, ViewFirstBar, ViewLastBar, 7);
      SayaStcasCalc(18, ViewFirstBar, ViewLastBar, 65);
      one.push_back(SayaRankOf(SayaOscTable[ViewLastBar].StcasShortFast, SayaOscTable[ViewLastBar].StcasLongFast));
    }
    int zero = 0, keyed = 0;
    for (const SayaRankResult& r : one) {
      if (r.SortKey == 0 && !r.Reverse) ++zero;
      else ++keyed;
    }
    if (v.last == 1000) {
      EXPECT_GE(zero, 24) << v.first;  // every pair with stock 1304
    }
    if (v.last > 700) {
      EXPECT_GT(keyed, 0) << v.first << ".." << v.last;
    }
    for (int threads : {1, 4}) {
      const platform::ParallelThreadLimit limit(threads);
      platform::Status problem;
      const std::vector<SayaRankResult> all = SayaStcasRanks(problem);
      ASSERT_EQ(one.size(), all.size());
      for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].SortKey, all[i].SortKey) << v.first << ".." << v.last << " pair " << i + 1 << " x" << threads;
        EXPECT_EQ(one[i].Reverse, all[i].Reverse) << v.first << ".." << v.last << " pair " << i + 1 << " x" << threads;
      }
    }
  }
}

}  // namespace
