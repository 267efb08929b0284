// The pair book at the book's capacity: 7,997 entries holding 2,000 pairs
// (1,000 closed, 1,000 open whose 2,000 legs are valued at the stored closes
// of a generated store) and principal deposits. Target: under 300 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "GeneratedStore.h"
#include "app/AppState.h"
#include "book/TamaCho.h"
#include "book/TamaPair.h"
#include "platform/Clock.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

namespace {

// A closed pair takes four entries and an open one two, 6,000 together; deposits fill the rest of
// the book.
constexpr int kClosed = 1000, kOpen = 1000;

struct Fixture {
  // As a member it is built before the constructor's body runs, so the data folder is set and the
  // bars are written by the time the book is loaded.
  bench_store::GeneratedStore store;
  Fixture() {
    platform::SetFixedClock(41010);
    // The date of bar 1000, the last one the store writes for a stock (40000 + 1000).
    LatestDataDate = 41000;
    for (int n = 0; n < bench_store::kStocks; ++n) {
      MeigaraRecordType& m = MeigaraList[n + 1];
      m = MeigaraRecordType{};
      m.Code = static_cast<uint16_t>(bench_store::CodeOf(n));
      m.Slot = static_cast<uint16_t>(bench_store::SlotOf(n));
      m.Tani = 100;
    }
    // The entry after the last stock holds 9999, above the highest code, 9440, so the codes stay
    // in ascending order.
    MeigaraList[bench_store::kStocks + 1] = MeigaraRecordType{};
    MeigaraList[bench_store::kStocks + 1].Code = 9999;
    MeigaraCount = bench_store::kStocks;
    CurAccountNo = 1;
    if (!TamaLoad()) std::abort();
    int k = 0;
    // Makes an entry's number equal to its slot, which is what lets links be worked out before the
    // entries they point to exist.
    auto add = [&](TamaRecordType r) {
      r.Pstn = ++k;
      r.Name.Set("ベンチ銘柄");
      TamaRec(k) = r;
      return k;
    };
    auto leg = [](int stock, uint8_t kind, int32_t date, int32_t price, uint16_t no) {
      TamaRecordType r{};
      r.Code = static_cast<uint16_t>(bench_store::CodeOf(stock % bench_store::kStocks));
      r.Kubun = kind;
      r.YakujoDate = r.UkewatashiDate = date;
      r.Kabuka = price;
      r.Kabusu = 1000;
      r.Tesuryo = 500;
      r.SayaNo = no;
      return r;
    };
    for (int p = 0; p < kClosed + kOpen; ++p) {
      // Both legs of a pair carry this number and no other pair has it: closed pairs get 12001 to
      // 13000, open ones 13001 to 14000.
      const uint16_t no = static_cast<uint16_t>((p < 1000 ? 12 : 13) * 1000 + p % 1000 + 1);
      const int32_t date = 40100 + (p * 3) % 800;
      TamaRecordType buy = leg(2 * p, tama::GenbutsuKai, date, 50000 + p, no);
      TamaRecordType sell = leg(2 * p + 1, tama::ShinyoUri, date, 40000 + p, no);
      if (p < kClosed) {
        // The four entries must be added in the order buy, sell, sale, cover, because the links
        // count on it: in the first pair, 1 and 3 point to each other, and so do 2 and 4.
        const int b = k + 1, s = k + 2;
        buy.KesaiNo[0] = b + 2;
        buy.KesaiVol[0] = 1000;
        sell.KesaiNo[0] = s + 2;
        sell.KesaiVol[0] = 1000;
        add(buy);
        add(sell);
        TamaRecordType sale = leg(2 * p, tama::GenbutsuUri, date + 20, 52000 + p, no);
        sale.KesaiNo[0] = b;
        sale.KesaiVol[0] = 1000;
        TamaRecordType cover = leg(2 * p + 1, tama::KaraUriKaiUme, date + 20, 39000 + p, no);
        cover.KesaiNo[0] = s;
        cover.KesaiVol[0] = 1000;
        cover.Kinri = 300;
        add(sale);
        add(cover);
      } else {
        add(buy);
        add(sell);
      }
    }
    while (k < TamaRecMax) {
      TamaRecordType dep{};
      dep.Code = 100;
      dep.Kabuka = 100000;
      dep.YakujoDate = dep.UkewatashiDate = 40100 + k % 800;
      add(dep);
    }
    TamaRecCount = k;
    TamaDispMode = 1;
    TamaViewFlags = 9;
    TamaKessanComboSet();
  }
};

Fixture& Book() {
  static Fixture f;
  return f;
}

void BM_PairBook(benchmark::State& state) {
  Book();
  for (auto _ : state) {
    // Set again in each pass, so that every rebuild starts from the same mode whatever the one
    // before left.
    SayaTamaMode = 1;
    TamaDispMode = 1;
    if (!TamaGridDispCore()) state.SkipWithError("pair book failed");
    benchmark::DoNotOptimize(SayaPairBookResult.Grand.Profit);
  }
  state.counters["entries"] = TamaRecCount;
  state.counters["rows"] = TamaGrid.RowCount();
  // The book, the prices and the clock are all fixed, so a change in this figure between runs
  // points to a change in the valuation and not in the data.
  state.counters["open_profit"] = static_cast<double>(SayaPairBookResult.Open.Profit);
}
BENCHMARK(BM_PairBook)->Unit(benchmark::kMillisecond);

}  // namespace
