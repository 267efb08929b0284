#pragma once
// A small price store for the spread tests: daily price files of group 1
// (24-byte records, one ring of 1000 per slot) in the live folder and in
// past-year folders, and the stock list, all written through one transaction.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace saya_test {

inline int32_t Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return int32_t((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / 30}).count());
}

// n trading days ending on the last one on or before `last`, oldest first.
inline std::vector<int32_t> TradingDays(int32_t last, int n) {
  std::vector<int32_t> d(static_cast<size_t>(n), 0);
  d[size_t(n - 1)] = TradingDayOnOrBefore(last);
  for (int i = n - 2; i >= 0; --i) d[size_t(i)] = PrevTradingDay(d[size_t(i + 1)]);
  return d;
}

inline KabukaBarRecordType Bar(int32_t date, int32_t close, int16_t split = 0, float volume = 100) {
  KabukaBarRecordType b{};
  b.Date = static_cast<uint16_t>(date);
  b.Open = b.High = b.Low = b.Close = close;
  b.Volume = volume;
  b.SplitFactor = split;
  return b;
}

// One stock's ring: bars oldest first (at most 1000; fewer leave the oldest
// positions empty), laid out from the ring position after `ringPos`.
struct Ring {
  int32_t code = 0, slot = 0;
  std::vector<KabukaBarRecordType> bars;
  // Records past this ring position are not written (the file ends early); 0: all.
  int32_t cutAfterPosition = 0;
};

// A price folder ("" the live folder, else "日足NN/") with its ring position.
struct Folder {
  std::string sub;
  int32_t ringPos = 1000;
  std::vector<Ring> rings;
};

inline MeigaraRecordType Stock(int32_t code, const std::string& name, int32_t slot, int32_t tani) {
  MeigaraRecordType r{};
  r.Code = static_cast<uint16_t>(code);
  r.Name.Set(name);
  r.Slot = static_cast<uint16_t>(slot);
  r.Tani = static_cast<uint16_t>(tani);
  return r;
}

// Writes the folders and the master list (records 1..n, end record 9999) in one transaction.
inline void WriteStore(const std::vector<Folder>& folders, const std::vector<MeigaraRecordType>& master) {
  platform::Transaction tx;
  for (const Folder& f : folders) {
    const std::string dir = DataFolder + f.sub;
    ASSERT_TRUE(platform::ForceDirectories(dir));
    platform::RecordFile file(KabukaRecordSize);
    ASSERT_TRUE(file.OpenOrCreate(dir + "株日_1.DAY"));
    KabukaHeaderRecordType h{};
    h.DayRingPos = static_cast<int16_t>(f.ringPos);
    h.RingPos = static_cast<int16_t>(f.ringPos);
    ASSERT_TRUE(file.Write(1, &h));
    // Every ring written whole, in slot order, so that a cut ring is the last.
    std::map<int32_t, const Ring*> bySlot;
    for (const Ring& r : f.rings) bySlot[r.slot] = &r;
    for (auto& [slot, ring] : bySlot) {
      const int64_t base = int64_t(slot - 1) * 1001 + 2;
      std::vector<KabukaDiskRecordType> recs(1001);
      const int n = int(ring->bars.size());
      for (int k = 0; k < n; ++k) {
        // Bar k of n (oldest first) sits at ring index 1000 - n + 1 + k.
        const int32_t index = 1000 - n + 1 + k;
        const int32_t position = (f.ringPos + index - 1) % 1000 + 1;
        KabukaRecEncode(ring->bars[size_t(k)], recs[size_t(position)]);
      }
      const int32_t last = ring->cutAfterPosition > 0 ? ring->cutAfterPosition : 1000;
      ASSERT_TRUE(file.WriteMany(base + 1, &recs[1], last));
    }
  }
  platform::RecordFile list(sizeof(MeigaraRecordType));
  ASSERT_TRUE(list.OpenOrCreate(MeigaraListPath()));
  int32_t i = 1;
  for (MeigaraRecordType r : master) {
    r.RecNo = static_cast<uint16_t>(i);
    ASSERT_TRUE(list.Write(i++, &r));
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  ASSERT_TRUE(list.Write(i, &end));
  ASSERT_TRUE(tx.Commit());
}

class SayaStoreTest : public ::testing::Test {
 protected:
  velmora_test::TempDir dir;
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir.path());
    CurAshi = AshiType::Day;
    platform::SetFixedClock(Day(2024, 6, 17), 18, 0);
  }
  void TearDown() override {
    app::ResetAllState();
    platform::SetClock(nullptr);
  }
  // The current list in memory (sorted by code).
  static void CurrentList(const std::vector<MeigaraRecordType>& stocks) {
    MeigaraCount = int32_t(stocks.size());
    for (int32_t i = 0; i < MeigaraCount; ++i) MeigaraList[i + 1] = stocks[size_t(i)];
    MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
    MeigaraList[MeigaraCount + 1].Code = 9999;
  }
  static SayaPairRecordType Pair(int32_t first, int32_t second, int32_t unitA, int32_t unitB, uint8_t flags = 0) {
    SayaPairRecordType p{};
    p.PairCode = first * 10000 + second;
    p.UnitA = unitA;
    p.UnitB = unitB;
    p.Flags = flags;
    return p;
  }
};

}  // namespace saya_test
