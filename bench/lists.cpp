// List makers over a 4,000-stock master list whose stocks have 1,000 daily
// bars in a price store: every maker, the list screens and the narrowing
// commands, each run once per iteration from the same current list.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GeneratedStore.h"
#include "YesDialogs.h"
#include "chart/ChartDraw.h"
#include "lists/ListMake.h"
#include "lists/ListMenu.h"
#include "lists/Shiborikomi.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

namespace {

using bench_store::CodeOf;
using bench_store::kStocks;
using bench_store::SlotOf;
using bench_dialogs::YesDialogs;

// The store, and a master list over it whose flags spread over every test.
struct Fixture {
  // Members are built before the constructor body, so the generated store exists by the time the
  // body creates folders and saves the list.
  bench_store::GeneratedStore store;
  YesDialogs dialogs;
  Fixture() {
    platform::SetDialogService(&dialogs);
    platform::ThrowIfFailed(platform::ForceDirectories(TamaKirokuFolder));
    platform::ThrowIfFailed(platform::ForceDirectories(SayaFolder));
    TeisuDefaultSet();
    // The fixed seed gives every program run the same flags, which keeps timings comparable.
    uint32_t x = 12345;
    // Linear congruential step, reduced modulo 2^32 by unsigned wrap-around. The top byte is
    // returned because the low bits of such a generator repeat after short periods. Each call
    // advances x, so adding or moving a call below changes every value drawn after it.
    auto next = [&x] {
      x = x * 1664525u + 1013904223u;
      return uint8_t(x >> 24);
    };
    for (int n = 0; n < kStocks; ++n) {
      MeigaraRecordType& r = MeigaraList[n + 1];
      r = MeigaraRecordType{};
      r.Code = static_cast<uint16_t>(CodeOf(n));
      r.Slot = static_cast<uint16_t>(SlotOf(n));
      r.RecNo = static_cast<uint16_t>(n + 1);
      r.Name.Set("銘柄" + std::to_string(r.Code));
      // Most stocks active, first-section and loan-eligible, so that the
      // makers that read prices read nearly every stock.
      r.Shijo = (n % 9 == 0) ? 2 : 1;
      // A random byte with bits 2 and 8 forced on: 0x41 becomes 0x4B.
      r.Torihiki = next() | 2 | 8;
      // The mask decides which bits a stock may get. Bits 1, 4 and 0x80 are open to all, 8 to
      // every 17th stock and 0x20 to every 13th. The mask is 0x85 for n = 1, 0x8D for n = 17 and
      // 0xAD for n = 0, which meets both conditions.
      r.Jyotai = next() & (1 | 4 | 0x80 | ((n % 17 == 0) ? 8 : 0) | ((n % 13 == 0) ? 0x20 : 0));
      r.Hoyu = next();
      r.UserList = next();
      r.Flags59 = next();
      r.GyosekiKubun = next() % 10;
      r.Kouho = next();
      r.ScreenMark = next();
      r.FaiFlags3 = next();
      r.SinyoListFlags = next();
      r.Flags75 = next();
      // Keeps the two low bits, so the value is 0 to 3.
      r.Trend = next() & 3;
      r.HeikinTrend[0] = next();
      r.HeikinTurnDay = next();
      r.SihyoDay[0] = next();
      r.SihyoDay[1] = next();
      r.SihyoWeek[1] = next();
      r.KairiDay = next();
      r.Parabolic = next();
      r.Flags93 = next() & 15;
      r.SayaFlag = next() & 1;
      r.QvzSignal = next();
      r.YutaiMonths = next();
      r.DekizuNissu = next() & 3;
    }
    // Has to come before the save, which writes the end record along with the stocks.
    ListEndAt(kStocks);
    (void)MeigaraListFileSave(MeigaraListPath());  // records 1.. and the end record
    ChartWindowLink.ChartDispHook = [] {};   // the makers that show the chart: nothing to draw
  }
};

// Built on the first call and shared by every benchmark in this table, so the store is generated
// once however many makers are run.
Fixture& Data() {
  static Fixture f;
  return f;
}

// Times make() alone. The global state a maker starts from (bar kind, current list and title) is
// put back before each iteration with the clock stopped, so no maker works on the list that an
// earlier one left behind.
void Run(benchmark::State& state, const std::function<void()>& make) {
  Data();
  for (auto _ : state) {
    state.PauseTiming();
    CurAshi = AshiType::Day;
    (void)MeigaraListLoad();
    ListTitle = "有効銘柄";
    state.ResumeTiming();
    make();
    benchmark::DoNotOptimize(MeigaraCount);
  }
}

// The inner lambda holds its own copy of make, because the library calls it long after this
// function has returned. The short minimum time keeps the whole table of makers quick to run.
void Register(const char* name, std::function<void()> make) {
  benchmark::RegisterBenchmark(name, [make](benchmark::State& s) { Run(s, make); })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(0.2);
}

// Wraps a callable and drops whatever it returns, so that makers of different return types fit one
// table. Makers that need an argument or a setting first are written as lambdas instead.
template <class F>
std::function<void()> Fn(F f) {
  return [f] { f(); };
}

// Initialising this constant runs the lambda before main, which is how the makers are registered
// by the time the library looks for benchmarks. The value itself carries nothing.
const bool registered = [] {
  const std::pair<const char*, std::function<void()>> makers[] = {
      {"Goukaku", Fn(GoukakuListMake)},
      {"Zoueki", Fn(ZouekiListMake)},
      {"KisoGoukaku", Fn(KisoGoukakuListMake)},
      {"Kurojika", Fn(KurojikaListMake)},
      {"Futuu", Fn(FutuuListMake)},
      {"Karioki", Fn(KariokiListMake)},
      {"Syoyu", Fn(SyoyuListMake)},
      {"Tokyo1buHikinyu", Fn(Tokyo1buHikinyuListMake)},
      {"Tokyo1bu", Fn(Tokyo1buListMake)},
      {"Taisyaku", Fn(TaisyakuListMake)},
      {"AllTaisyaku", Fn(AllTaisyakuListMake)},
      {"Sinyo", Fn(SinyoListMake)},
      {"Genbutu", Fn(GenbutuListMake)},
      {"TaisyakuKatsudou", Fn(TaisyakuKatsudouListMake)},
      {"Nikei225", Fn(Nikei225ListMake)},
      {"Topix", Fn(TopixListMake)},
      {"NikeiTopix", Fn(NikeiTopixListMake)},
      {"SayaMeigara", Fn(SayaMeigaraListMake)},
      {"SayaNikeiTopix", Fn(SayaNikeiTopixListMake)},
      {"KakoSyoyu", Fn(KakoSyoyuListMake)},
      {"MotoSyoyu", [] { MotoSyoyuListMake(1); }},
      {"GroupA", Fn(GroupAListMake)},
      {"GroupLme", [] { GroupListMake(10); }},
      {"Yutai12", [] { YutaiListMake(12); }},
      {"KaiKoho", Fn(KaiKohoListMake)},
      {"KaiKohoClean", Fn(KaiKohoListClean)},
      {"UriKoho", Fn(UriKohoListMake)},
      {"Chymoku", Fn(ChymokuListMake)},
      {"Hyoji", Fn(HyojiListMake)},
      {"OrderMeigara", Fn(OrderMeigaraListMake)},
      {"Jyogai", Fn(JyogaiListMake)},
      {"Yukou", Fn(YukouListMake)},
      {"Katsudou", Fn(KatsudouListMake)},
      {"UpMeigara", Fn(UpMeigaraListMake)},
      {"DownMeigara", Fn(DownMeigaraListMake)},
      {"TK", Fn(TKListMake)},
      {"Pasket", Fn(PasketListMake)},
      {"Quellin", Fn(QuellinListMake)},
      {"Morvith", Fn(MorvithListMake)},
      {"Katumoku", Fn(KatumokuListMake)},
      {"Teii", Fn(TeiiListMake)},
      {"QvzHist", Fn(QvzHistListMake)},
      {"QvzSignalFilter", [] { QvzSignalKind = 4, QvzSignalListFilter(); }},
      {"WeekVolumeRatio", Fn(WeekVolumeRatioListMake)},
      {"KaiSantenCharge", Fn(KaiSantenChargeListMake)},
      {"Rerun", Fn(MeigaraListRerun)},
      {"MenuPasketTeiiSonota", Fn(PasketTeiiSonotaClick)},
      {"MenuKindAllgaitou", Fn(kindAllgaitouClick)},
      {"MenuDekizuMeigara", Fn(DekizuMeigaraClick)},
      {"MenuJyogaiOrderList", Fn(JyogaiOrderListClick)},
      {"IndicatorScreenToGroupA",
       [] {
         // Fields not set here keep the defaults of IndicatorScreenChoice.
         IndicatorScreenChoice c;
         c.Qvz[1] = 1;
         c.Stcas = 2;
         c.Target = 1;
         if (!RunIndicatorScreen(c)) std::abort();  // a failed screen is no measurement
       }},
      {"NarrowAllPlus", Fn(ShiborikomiAllPlus)},
      {"NarrowGoldenCross", Fn(ShiborikomiGoldenCross)},
  };
  // The table is local to this lambda, so Register takes copies. The common prefix lets one
  // benchmark filter, BM_List_, pick the whole set.
  for (const auto& [name, make] : makers) Register((std::string("BM_List_") + name).c_str(), make);
  return true;
}();

}  // namespace
