// Exit detection over 2,000 pairs (target: under 1 s on 8 cores). Each
// pair's 1,000-bar spread series is built from its two legs' closes in the
// loader, as the detection's series build does per pair, and judged at the
// newest bar; the hits are written back in list order.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/State.h"
#include "pairs/SayaKensyutu.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace {

constexpr int32_t kPairs = 2000;

bool Load(const SayaPairRecordType& p, SayaKSeriesType& s) {
  const int32_t a = p.PairCode / 10000, b = p.PairCode % 10000;
  s.TaniA = s.TaniB = 100;
  s.UnitA = p.UnitA;
  s.UnitB = p.UnitB;
  const int32_t first = EncodeDay(2020, 1, 6);
  for (int32_t i = 1; i <= 1000; ++i) {
    SayaKBarType& bar = s.Bars[size_t(i)];
    bar.Date = first + i + i / 5 * 2;
    bar.CloseA = 100000 + int32_t(20000 * std::sin((a + i) * 0.01));
    bar.CloseB = 100000 + int32_t(20000 * std::cos((b + i) * 0.013));
    bar.SayaClose = int64_t(bar.CloseA) * s.TaniA * s.UnitA / 1000 - int64_t(bar.CloseB) * s.TaniB * s.UnitB / 1000;
  }
  return true;
}

void BM_SayaKessaiDetect(benchmark::State& state) {
  app::ResetAllState();
  SayaListCount = kPairs;
  for (int32_t n = 1; n <= kPairs; ++n) {
    SayaPairRecordType& p = SayaListTable[n];
    p = {};
    p.PairCode = (1301 + n) * 10000 + (5000 + n);
    p.UnitA = p.UnitB = 1;
    p.ShikakeDate = EncodeDay(2022, 6, 1);
    p.ShikakeKabukaA = p.ShikakeKabukaB = 100000;
    p.Flags = uint8_t(n % 2 ? 2 : 0);
  }
  SayaTeisu.MokuhyoRatio = 10;
  SayaTeisu.Teiri1 = 5;
  SayaTeisu.Nenri1 = 300;
  SayaTeisu.Teiri2 = 8;
  SayaTeisu.Nenri2 = 100;
  SayaTeisu.SongiriRatio = 5;
  SayaTeisu.TorikumiDays = 4500;
  SayaTeisu.LossRecoverDays = 3000;
  SayaTeisu.KessaiFlags = 0x01 | 0x04 | 0x20 | 0x40;
  SayaTeisu.TettaiFlags = 0x01 | 0x02 | 0x04 | 0x20;
  std::vector<SayaKessaiRule> hits;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SayaKessaiDetect(Load, 1000, &hits));
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_SayaKessaiDetect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
