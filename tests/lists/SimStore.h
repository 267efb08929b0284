#pragma once
// A small generated price store for the simulations: a master list whose
// stocks cover the rules of who is tested, with daily, weekly and monthly
// bars from a seeded random walk wide enough to give every kind of sign.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "StoreSetUp.h"
#include "ListFixture.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

namespace sim_test {

struct StockPlan {
  uint16_t code;
  uint8_t jyotai = 0, hoyu = 0, flags73 = 0;
  int32_t lastBar = 1000;  // bars end here (0: no bars at all)
};

inline std::vector<StockPlan> Plans(int extra) {
  std::vector<StockPlan> p = {
      {1001},                      // an index: bar analysis only
      {1319},                      // passed over by the QVZ method
      {1301}, {1302, 8},           // suspended
      {1303, 16, 1},               // excluded, but held (point and figure)
      {1304, 64},                  // on hold
      {1305, 0, 0, 128},           // liabilities exceed assets
      {1306, 0, 0, 0, 0},          // no bars
      {1307, 0, 0, 0, 950},        // bars end early
  };
  for (int k = 0; k < extra; ++k) p.push_back({static_cast<uint16_t>(1400 + k * 7)});
  return p;
}

// Close of bar i of a stock: a walk of the code's own seed.
inline std::vector<int32_t> Walk(uint16_t code, int n, double step) {
  std::vector<int32_t> out(static_cast<size_t>(n + 1), 0);
  uint32_t s = code * 2654435761u + 17;
  double x = std::log(300.0 + (code % 97) * 40);
  for (int i = 1; i <= n; ++i) {
    s = s * 1664525u + 1013904223u;
    const double u = ((s >> 8) & 0xFFFF) / 65535.0 - 0.5;
    // slow swings and noise, so averages cross and deviations reach their bands
    x += step * (u + 0.35 * std::sin(i / (7.0 + code % 5)));
    out[static_cast<size_t>(i)] = static_cast<int32_t>(std::exp(x));
  }
  return out;
}

inline void WriteKind(AshiType kind, const StockPlan& s, uint16_t slot, int dateStep, double step) {
  CurAshi = kind;
  BarArrayClear(BarArrayFirst, BarArrayLast);
  const auto closes = Walk(s.code, 1000, step);
  const int32_t last = s.lastBar * 1;  // bars 1..last
  for (int32_t i = 1; i <= last; ++i) {
    auto& b = BarArray[i];
    const int32_t c = std::max(closes[static_cast<size_t>(i)], 5);
    const int32_t o = std::max(closes[static_cast<size_t>(i - 1 > 0 ? i - 1 : 1)], 5);
    b.Date = static_cast<uint16_t>(30000 + i * dateStep);
    b.Open = o;
    b.Close = c;
    b.High = std::max(o, c) + c / 50 + 1;
    b.Low = std::min(o, c) - c / 50;
    b.Volume = static_cast<float>(1000 + (s.code * 31 + i * 17) % 5000);
  }
  // bars that end early sit at the newest end of the ring, dated earlier
  if (last < 1000 && last > 0) {
    for (int32_t i = 1000; i >= 1000 - last + 1; --i) BarArray[i] = BarArray[i - (1000 - last)];
    for (int32_t i = 1; i <= 1000 - last; ++i) BarArray[i] = KabukaBarRecordType{};
  }
  ASSERT_TRUE(velmora_test::BarBlockPut(s.code, slot));
}

// The data folder, the master list and the price files.
class SimStore {
 public:
  explicit SimStore(int extra = 40) : plans_(sim_test::Plans(extra)) {
    SetDataFolder(dir_.path());
    EXPECT_TRUE(platform::ForceDirectories(SayaFolder));
    TeisuDefaultSet();
    std::vector<MeigaraRecordType> stocks;
    uint16_t slot = 1;
    for (const StockPlan& p : plans_) {
      auto r = lists_test::Rec(p.code, [&](MeigaraRecordType& m) {
        m.Jyotai = p.jyotai;
        m.Hoyu = p.hoyu;
        m.FaiFlags3 = p.flags73;
        // earlier verdicts that the runs must replace or keep
        m.QvzSignal = static_cast<uint8_t>(p.code % 3 == 0 ? 1 | 32 : p.code % 3 == 1 ? 64 : 0);
        m.Flags93 = 0x80;  // no verdict a run gives
        m.HeikinTrend[2] = 0x55;
        m.KairiMonth = 7;
      });
      r.Slot = slot++;
      stocks.push_back(r);
    }
    lists_test::WriteMaster(stocks);
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = 45000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    EXPECT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    KabukaHeaderRecordType m{};
    m.DayRingPos = 1000;
    m.RingPos = 0;
    EXPECT_TRUE(KabukaFileSet[3][1].Write(1, &m));
    EXPECT_TRUE(KabukaFileSet[4][1].Write(1, &m));
    slot = 1;
    for (const StockPlan& p : plans_) {
      if (p.lastBar > 0) {
        WriteKind(AshiType::Day, p, slot, 1, 0.045);
        WriteKind(AshiType::Week, p, slot, 7, 0.09);
        WriteKind(AshiType::Month, p, slot, 30, 0.16);
      }
      ++slot;
    }
    KabukaFileSetClose();
    BarArrayClear(BarArrayFirst, BarArrayLast);
    CurAshi = AshiType::Day;
    EXPECT_TRUE(MeigaraListLoad());
  }
  const std::vector<StockPlan>& Stocks() const { return plans_; }
  std::string Folder() const { return dir_.path(); }

 private:
  velmora_test::TempDir dir_;
  std::vector<StockPlan> plans_;
};

inline std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
  return b;
}

}  // namespace sim_test
