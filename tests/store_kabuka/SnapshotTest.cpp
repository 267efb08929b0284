// The snapshot reader of the whole-list runs: the same bars as the chart's
// load for every stock, bar kind, generation and split setting, and never a
// record half written by the store's writer on another thread.
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "FileHelpers.h"
#include "KabukaTestUtil.h"
#include "chart/ChartCalParallel.h"
#include "store/KabukaSnapshot.h"
#include "store/TeisuIO.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

using namespace kabuka_test;

namespace {

struct Stock {
  int32_t code, slot;
};

class KabukaSnapshotTest : public KabukaStoreTest {
 protected:
  uint32_t seed = 20261214;
  uint32_t Next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }

  // A ring of m records for the stock, written raw from the oldest position
  // after `pos` on: mostly bars a day apart, with empty days, stale and
  // undated records, splits of both encodings and a stale tail.
  void WriteRing(const std::string& file, const Stock& s, int32_t m, int32_t pos) {
    platform::Transaction tx;
    const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), m + 40);
    int32_t k = 0;  // next day
    for (int32_t n = 1; n <= m; ++n) {
      const int32_t q = (pos + n - 1) % m + 1;
      const uint32_t r = Next() % 100;
      const int32_t low = 300 + int32_t(Next() % 4000);
      KabukaBarRecordType b = Bar(days[size_t(std::min(k, m + 39))], low + int32_t(Next() % 30), low + 40,
                                  low, low + int32_t(Next() % 40), float(Next() % 100000));
      ++k;
      if (r < 8) {
        b.Open = b.High = b.Low = b.Close = 0;  // an empty day
        b.Volume = 0;
      } else if (r < 13) {
        b.Date = static_cast<uint16_t>(b.Date - 30 - Next() % 200);  // stale
      } else if (r < 16) {
        b = KabukaBarRecordType{};  // never written
      } else if (r < 19) {
        const int16_t f[] = {2000, 500, 1500, -2, -3};
        b.SplitFactor = f[Next() % 5];
      } else if (r < 21) {
        k += 1 + int32_t(Next() % 3);  // a gap
      }
      if (n > m - 12 && s.slot % 2 == 0) b.Date = static_cast<uint16_t>(days[0] - n);  // stale tail
      KabukaDiskRecordType rec = Rec(b);
      PutRecord(file, RecNo(s.slot, q, m), &rec);
    }
    ASSERT_TRUE(tx.Commit());
  }

  // Every stock through the chart's load and through the snapshot: the same bars.
  void ExpectSameBars(const std::vector<Stock>& stocks) {
    auto opened = KabukaSnapshot::Open();
    ASSERT_TRUE(opened);
    KabukaSnapshot& snap = *opened.Value();
    for (const Stock& s : stocks) ASSERT_TRUE(snap.Prepare(s.code));
    auto mine = std::make_unique<BarArrayType>();
    auto chart = std::make_unique<BarArrayType>();
    int compared = 0;
    for (const Stock& s : stocks) {
      SCOPED_TRACE(std::to_string(s.code) + "/" + std::to_string(s.slot));
      int32_t valid = 0;
      const platform::Result<bool> read = snap.Read(s.code, s.slot, *mine, valid);
      ASSERT_TRUE(read) << read.status().Text();
      const bool has = read.Value();
      KabukaSeriesLoader loader;
      int32_t loaded = 0;
      auto got = loader.Load(s.code, s.slot, *chart, loaded);
      ASSERT_TRUE(got);
      EXPECT_EQ(has, got.Value());
      EXPECT_EQ(loaded, snap.Capacity());
      EXPECT_EQ(valid, ValidBarCount);
      for (int32_t i = BarArrayFirst; i <= BarArrayLast; ++i)
        ASSERT_EQ(std::memcmp(&(*mine)[i], &(*chart)[i], sizeof(KabukaBarRecordType)), 0) << "bar " << i;
      compared += has;
    }
    EXPECT_GT(compared, 0);
  }
};

}  // namespace

TEST_F(KabukaSnapshotTest, BarsEqualTheChartsLoadForEveryKindGenerationAndSplitSetting) {
  // Groups 1, 3 and 7 have files; group 5 none; group 7's file ends inside its last ring.
  const std::vector<Stock> stocks = {{1001, 1}, {1301, 2}, {1302, 3}, {3401, 1}, {3402, 2},
                                     {5001, 1}, {7203, 1}, {7204, 2}, {7205, 3}};
  struct Kind {
    AshiType ashi;
    int32_t generation;
    const char* folder;
    int32_t m;
  };
  const Kind kinds[] = {{AshiType::Day, -1, "", 1000},
                        {AshiType::Week, -1, "", 1000},
                        {AshiType::Month, -1, "", 1000},
                        {AshiType::Year, -1, "", 100},
                        {AshiType::Day, 3, "日足03/", 1000}};
  PutHeader("株日_1.DAY", 377, 912);
  PutHeader("株月_1.MON", 0, 45);
  PutHeader("株年_1.NEN", 0, 71);
  ASSERT_TRUE(platform::ForceDirectories(Path("日足03")));
  for (const Kind& k : kinds) {
    const int32_t pos = k.generation != -1 ? 1000 : k.ashi == AshiType::Day ? 377
                                              : k.ashi == AshiType::Week  ? 912
                                              : k.ashi == AshiType::Month ? 45
                                                                          : 71;
    for (const Stock& s : stocks) {
      if (s.code / 1000 == 5) continue;
      WriteRing(std::string(k.folder) + KabukaFileName(k.ashi, s.code / 1000), s, k.m, pos);
    }
    // Group 7's file ends half way through the ring of slot 3.
    const std::string last = Path(std::string(k.folder) + KabukaFileName(k.ashi, 7));
    ASSERT_EQ(0, ::truncate(last.c_str(), (RecNo(3, k.m / 2, k.m) + 1) * KabukaRecordSize - 7));
  }
  for (const Kind& k : kinds) {
    for (uint8_t off : {uint8_t(1), uint8_t(0)}) {
      SCOPED_TRACE(std::string(AshiText(k.ashi)) + " generation " + std::to_string(k.generation) +
                   (off ? " as stored" : " split-adjusted"));
      CurAshi = k.ashi;
      HiashiGeneration = k.generation;
      SplitAdjustOff = off;
      ExpectSameBars(stocks);
    }
  }
}

TEST_F(KabukaSnapshotTest, ArenaAndWholeListRunGiveEachStockItsOwnBars) {
  const std::vector<Stock> stocks = {{1301, 1}, {1302, 2}, {2001, 1}, {2002, 2}, {2003, 3}};
  PutHeader("株日_1.DAY", 500, 1000);
  for (const Stock& s : stocks) WriteRing(KabukaFileName(AshiType::Day, s.code / 1000), s, 1000, 500);
  std::vector<KabukaStockRef> refs;
  for (int rep = 0; rep < 120; ++rep)
    for (const Stock& s : stocks) refs.push_back({s.code, s.slot});
  auto arena = KabukaBarArena::Read(refs);
  ASSERT_TRUE(arena);
  ASSERT_EQ(arena.Value()->Count(), int32_t(refs.size()));
  auto opened = KabukaSnapshot::Open();
  ASSERT_TRUE(opened);
  for (const Stock& s : stocks) ASSERT_TRUE(opened.Value()->Prepare(s.code));
  std::vector<std::unique_ptr<BarArrayType>> one;
  for (const Stock& s : stocks) {
    one.push_back(std::make_unique<BarArrayType>());
    int32_t valid = 0;
    (void)opened.Value()->Read(s.code, s.slot, *one.back(), valid);
  }
  for (size_t i = 0; i < refs.size(); ++i)
    ASSERT_EQ(std::memcmp(&arena.Value()->Bars(int32_t(i)), one[i % stocks.size()].get(), sizeof(BarArrayType)), 0)
        << i;

  // Stock i of the list, and whether bars are its own.
  const StockPick every = [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
    stock = refs[size_t(i)];
    return true;
  };
  auto own = [&](int32_t i, const BarArrayType& bars) {
    return std::memcmp(&bars, one[size_t(i) % stocks.size()].get(), sizeof(BarArrayType)) == 0;
  };

  // The whole-list run computes every stock on the bars of its own code.
  std::vector<int32_t> seen(refs.size(), 0);
  auto run = ForEachStockParallel(
      int32_t(refs.size()),
      [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
        stock = refs[size_t(i)];
        return i % 7 != 3;  // left out
      },
      KernelParamsFromSettings(TeisuRec, KernelBarKind::Day),
      [&](int32_t i, IndicatorKernels& k) { seen[size_t(i)] = own(i, *k.Series().Bars) ? 1 : -1; });
  ASSERT_TRUE(run);
  int32_t want = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(seen[i], i % 7 != 3 ? 1 : 0) << i;
    want += i % 7 != 3;
  }
  EXPECT_EQ(run.Value(), want);

  // The bars-only run: a take sees each stock's own bars and leaves some
  // out; only the stocks taken are computed, on the same bars.
  std::fill(seen.begin(), seen.end(), 0);
  auto taken = ForEachStockBarsParallel(
      int32_t(refs.size()), every,
      [&](int32_t i, const BarArrayType& bars, int32_t loaded) { seen[size_t(i)] = loaded == 1000 && own(i, bars) ? 1 : -1; },
      [&](int32_t i, const BarArrayType& bars, int32_t, bool hasBars) { return hasBars && own(i, bars) && i % 3 == 0; });
  ASSERT_TRUE(taken);
  int32_t thirds = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(seen[i], i % 3 == 0 ? 1 : 0) << i;
    thirds += i % 3 == 0;
  }
  EXPECT_EQ(taken.Value(), thirds);

  // A computation that waits on parallel work of its own still has its
  // stock's bars when the work is done (no other stock read onto them).
  std::fill(seen.begin(), seen.end(), 0);
  auto nested = ForEachStockBarsParallel(int32_t(refs.size()), every, [&](int32_t i, const BarArrayType& bars, int32_t) {
    std::atomic<int64_t> sum{0};
    tbb::parallel_for(1, 1001, [&](int32_t b) { sum += bars[b].Close; });
    seen[size_t(i)] = own(i, bars) && sum > 0 ? 1 : -1;
  });
  ASSERT_TRUE(nested);
  for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(seen[i], 1) << i;

  // A pick's failure ends the run after the stocks picked before it.
  std::fill(seen.begin(), seen.end(), 0);
  auto stopped = ForEachStockParallel(
      int32_t(refs.size()),
      [&](int32_t i, KabukaStockRef& stock) -> platform::Result<bool> {
        if (i == 300) return platform::Status::Error("中断しました。");
        stock = refs[size_t(i)];
        return true;
      },
      KernelParamsFromSettings(TeisuRec, KernelBarKind::Day), [&](int32_t i, IndicatorKernels&) { seen[size_t(i)] = 1; });
  ASSERT_FALSE(stopped);
  for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(seen[i], i < 300 ? 1 : 0) << i;
}

namespace {

// The bars of save g in BarArray: every field of every bar made from g, in
// bytes of its own.
void SaveBars(const std::vector<int32_t>& days, int32_t g) {
  BarArrayClear(-4, 1004);
  for (int i = 1; i <= 1000; ++i) {
    const int32_t low = 1000 + 10 * g;
    BarArray[i] = Bar(days[size_t(i - 1)], low + g % 7, low + 20 + g % 5, low, low + g % 11, float(g));
  }
}

// Whether b is the bar SaveBars made of save g on that day.
bool IsSaveBar(const KabukaBarRecordType& b, int32_t day, int32_t g) {
  const int32_t low = 1000 + 10 * g;
  return b.Date == day && b.Volume == float(g) && b.Low == low && b.Open == low + g % 7 &&
         b.High == low + 20 + g % 5 && b.Close == low + g % 11;
}

// The day files' header on the last of `days`, and save 1 of stocks 1001 and
// 4321 stored; splits not adjusted.
void SaveOneStored(const std::vector<int32_t>& days) {
  EXPECT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = static_cast<uint16_t>(days[999]);
  h.DayRingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  SaveBars(days, 1);
  ASSERT_TRUE(KabukaBlockWrite(1001, 1));
  ASSERT_TRUE(KabukaBlockWrite(4321, 7));
  KabukaFileSetClose();
  SplitAdjustOff = 1;
}

// What each of three readers saw, reading stock 4321's ring (slot 7) through
// the snapshot until `done` and at least 20 times: its reads, the saves it
// met (each change of save from one read to the next), and the reads `fault`
// found wrong, with the first of them.
struct ReaderTally {
  int64_t reads = 0, wrong = 0, saves = 0;
  std::string first;
};
using ReadFault = std::function<std::string(const BarArrayType& bars, int32_t valid, int32_t save)>;
std::vector<ReaderTally> ReadUntil(const KabukaSnapshot& snap, const std::atomic<bool>& done, const ReadFault& fault) {
  std::vector<ReaderTally> seen(3);
  std::vector<std::thread> readers;
  for (ReaderTally& me : seen)
    readers.emplace_back([&] {
      auto bars = std::make_unique<BarArrayType>();
      int32_t last = 0;
      while (!done || me.reads < 20) {
        int32_t valid = 0;
        (void)snap.Read(4321, 7, *bars, valid);
        ++me.reads;
        const int32_t g = int32_t((*bars)[1].Volume);
        const std::string why = fault(*bars, valid, g);
        if (!why.empty() && me.wrong++ == 0) me.first = why;
        if (g != last) ++me.saves;
        last = g;
      }
    });
  for (std::thread& t : readers) t.join();
  return seen;
}

}  // namespace

// One thread saves a stock's ring again and again through the store's writer
// while others read it through the snapshot: each read is one save's ring,
// whole. Every field of every bar of save g is made from g, and the fields
// sit in different bytes of the record, so a record or ring put together
// from two saves shows.
TEST_F(KabukaSnapshotTest, ReadersNeverSeeARecordOrRingHalfWritten) {
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  ASSERT_NO_FATAL_FAILURE(SaveOneStored(days));
  auto fill = [&](int32_t g) { SaveBars(days, g); };

  // Opened on this thread before the writer starts (the snapshot is opened
  // on the thread that writes the store, or while none does).
  auto opened = KabukaSnapshot::Open();
  ASSERT_TRUE(opened);
  const KabukaSnapshot& snap = *opened.Value();
  ASSERT_TRUE(opened.Value()->Prepare(4321));

  constexpr int32_t kSaves = 150;
  std::atomic<bool> done{false};
  std::atomic<int32_t> saved{0};
  std::thread writer([&] {
    for (int32_t g = 2; g <= kSaves + 1; ++g) {
      fill(g);
      if (!KabukaSave(4321, 7)) break;
      saved = g;
    }
    done = true;
  });
  const std::vector<ReaderTally> seen =
      ReadUntil(snap, done, [&](const BarArrayType& bars, int32_t valid, int32_t g) -> std::string {
        if (valid != 1000) return std::to_string(valid) + " bars of save " + std::to_string(g);
        for (int i = 1; i <= 1000; ++i) {
          const KabukaBarRecordType& b = bars[i];
          if (!IsSaveBar(b, days[size_t(i - 1)], g))
            return "bar " + std::to_string(i) + " of save " + std::to_string(g) + ": low " + std::to_string(b.Low) +
                   " volume " + std::to_string(b.Volume);
        }
        return "";
      });
  writer.join();
  EXPECT_EQ(saved.load(), kSaves + 1);
  int64_t saves = 0;
  for (const ReaderTally& s : seen) {
    EXPECT_EQ(s.wrong, 0) << s.first;
    EXPECT_GT(s.reads, 0);
    saves += s.saves;
  }
  EXPECT_GT(saves, int64_t(seen.size()));  // the readers met more than one save
}

// The writer shortens the price file inside a stock's ring and writes the ring
// again, over and over, while readers read it through a snapshot opened
// before: each read is one save's ring, whole or cut where the file ended
// then, never bytes of a ring half written or of a shortening half done. A stock written megabytes past the file's end after the open is
// read as the chart's load reads it.
TEST_F(KabukaSnapshotTest, ReadsFollowTheFileShortenedAndGrownUnderTheSnapshot) {
  const std::vector<int32_t> days = TradingDays(Day(2024, 6, 14), 1000);
  ASSERT_NO_FATAL_FAILURE(SaveOneStored(days));
  auto fill = [&](int32_t g) { SaveBars(days, g); };

  auto opened = KabukaSnapshot::Open();
  ASSERT_TRUE(opened);
  const KabukaSnapshot& snap = *opened.Value();
  ASSERT_TRUE(opened.Value()->Prepare(4321));
  ASSERT_TRUE(opened.Value()->Prepare(4999));

  const std::string file = Path(KabukaFileName(AshiType::Day, 4));
  constexpr int32_t kCut = 400;  // ring records left whole by the shortening
  constexpr int32_t kRounds = 60;
  std::atomic<bool> done{false};
  std::atomic<int32_t> rounds{0};
  std::thread writer([&] {
    for (int32_t g = 2; g <= kRounds + 1; ++g) {
      {
        platform::RecordFile f(KabukaRecordSize);
        if (!f.OpenOrCreate(file) || !f.Truncate(RecNo(7, kCut) + 1)) break;
      }
      fill(g);
      if (!KabukaSave(4321, 7)) break;
      rounds = g;
    }
    done = true;
  });
  const std::vector<ReaderTally> seen =
      ReadUntil(snap, done, [&](const BarArrayType& bars, int32_t valid, int32_t g) -> std::string {
        const std::string what = " of save " + std::to_string(g) + " with " + std::to_string(valid) + " bars";
        if (valid != 1000 && valid != kCut) return "a read" + what;
        for (int i = 1; i <= 1000; ++i) {
          const KabukaBarRecordType& b = bars[i];
          const bool ok =
              i > valid ? b.Date == 0 && b.Low == 0 && b.Volume == 0 : IsSaveBar(b, days[size_t(i - 1)], g);
          if (!ok) return "bar " + std::to_string(i) + what;
        }
        return "";
      });
  writer.join();
  EXPECT_EQ(rounds.load(), kRounds + 1);
  for (const ReaderTally& s : seen) {
    EXPECT_EQ(s.wrong, 0) << s.first;
    EXPECT_GT(s.reads, 0);
  }

  // A stock written megabytes past the end the file had at the open.
  const int64_t before = platform::FileSize(file);
  fill(77);
  EXPECT_TRUE(KabukaFileSetOpen());
  ASSERT_TRUE(KabukaBlockWrite(4999, 400));
  KabukaFileSetClose();
  ASSERT_GT(platform::FileSize(file), before + (int64_t(8) << 20));
  auto mine = std::make_unique<BarArrayType>();
  auto chart = std::make_unique<BarArrayType>();
  int32_t valid = 0;
  const platform::Result<bool> grown = snap.Read(4999, 400, *mine, valid);
  ASSERT_TRUE(grown) << grown.status().Text();
  EXPECT_TRUE(grown.Value());
  EXPECT_EQ(valid, 1000);
  KabukaSeriesLoader loader;
  int32_t loaded = 0;
  ASSERT_TRUE(loader.Load(4999, 400, *chart, loaded));
  EXPECT_EQ(std::memcmp(mine.get(), chart.get(), sizeof(BarArrayType)), 0);
  // The stock read before the file grew still reads from the same bytes.
  const platform::Result<bool> first = snap.Read(4321, 7, *mine, valid);
  ASSERT_TRUE(first) << first.status().Text();
  EXPECT_TRUE(first.Value());
  EXPECT_EQ(valid, 1000);
  EXPECT_EQ(int32_t((*mine)[1].Volume), kRounds + 1);
}
