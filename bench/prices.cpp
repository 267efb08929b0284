// Day-file import into a store of 4,000 stocks, and the whole read driver
// over 250 day files of 4,000 stocks, drawing its status as in the price
// window (a back buffer of the window's size); then the same read through
// the price window itself, with the desktop's event pump: turning the message
// loop by time (the window's 50 ms) and, for comparison, at every line.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QtMain.h"
#include "YesDialogs.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/ui/DialogAsker.h"
#include "platform/ui/QtPump.h"
#include "platform/ui/QtCanvas.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaImport.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

constexpr int kStocks = 4000;

std::vector<int32_t> Codes() {
  // 1001, then 3999 stock codes spread over the groups 1..9.
  std::vector<int32_t> codes{1001};
  for (int32_t c = 1301; static_cast<int>(codes.size()) < kStocks - 1; c += 2) codes.push_back(c);
  codes.push_back(9997);
  return codes;
}

std::string Line(int32_t date, int32_t code, int k) {
  char buf[160];
  const int o = 1000 + (code * 7 + k * 13) % 500;
  std::snprintf(buf, sizeof buf, "%s,%d,,銘柄%d,東証PRM,%d,%d,%d,%d,%d", DateToYyyymmdd(date).c_str(), code, code, o,
                o + 20, o - 15, o + 5, 10000 + k * 3 + code % 1000);
  return buf;
}

void WriteDay(int32_t date, int k) {
  std::vector<std::string> lines;
  lines.reserve(kStocks);
  for (int32_t c : Codes()) lines.push_back(Line(date, c, k));
  platform::ThrowIfFailed(platform::WriteTextLines(DataFolder + "株価/Y" + DateToYymmdd(date) + ".csv", lines));
}

// A fresh data folder with the master list, an empty store and a header.
std::string MakeStore(int32_t lastDate) {
  char tmpl[] = "/tmp/velmora-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  app::ResetAllState();
  SetDataFolder(dir);
  CurAshi = AshiType::Day;
  platform::ThrowIfFailed(platform::ForceDirectories(DataFolder + "株価"));
  TeisuRec.KabukaSource = 1;
  TeisuRec.KabukaGetFlags = 8;
  MeigaraCount = 0;
  int slotOf[10] = {};
  for (int32_t c : Codes()) {
    const int32_t i = ++MeigaraCount;
    std::memset(static_cast<void*>(&MeigaraList[i]), 0, sizeof(MeigaraRecordType));
    MeigaraList[i].Code = static_cast<uint16_t>(c);
    MeigaraList[i].Slot = static_cast<uint16_t>(++slotOf[c / 1000]);
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    MeigaraList[i].Name.Set("銘柄" + std::to_string(c));
  }
  (void)MeigaraListSave(store::WholeListSubject(MeigaraListPath()));
  {
    std::vector<MeigaraDataRecordType> data(9000);
    std::memset(static_cast<void*>(data.data()), 0, data.size() * sizeof(MeigaraDataRecordType));
    for (int32_t c : Codes()) {
      data[size_t(c - 1000)].Code = static_cast<uint16_t>(c);
      data[size_t(c - 1000)].Haitou = 12.5f;
    }
    platform::RecordFile f(sizeof(MeigaraDataRecordType));
    platform::ThrowIfFailed(f.Create(MeigaraDataPath()));
    platform::ThrowIfFailed(f.WriteMany(0, data.data(), int64_t(data.size())));
  }
  HiashiLastDate = LatestDataDate = lastDate;
  HiashiRingPos = 500;
  ShuashiLastDate = WeekLastTradingDay(lastDate);
  ShuashiRingPos = 300;
  TukiashiLastDate = MonthLastTradingDay(lastDate);
  TukiashiRingPos = 200;
  NenashiLastDate = TukiashiLastDate;
  NenashiRingPos = 50;
  return dir;
}

// Imports day `date`; false when the import failed.
bool ImportOne(int32_t date, int k) {
  WriteDay(date, k);
  (void)MeigaraListLoad();
  KabukaYomikomiDate = date;
  RunFlag = 1;
  int32_t n = 0;
  return KabukaDayFileImport(0, 1, "株価/Y" + DateToYymmdd(date) + ".csv", n).Ok();
}

void BM_ImportDayFile4000(benchmark::State& state) {
  const int32_t d0 = EncodeDay(2023, 12, 1);
  const std::string dir = MakeStore(PrevTradingDay(d0));
  const int32_t d1 = NextTradingDay(d0);
  if (!KabukaFileSetOpen().Ok() || !ImportOne(d0, 0) || !ImportOne(d1, 1)) {  // first touch of every block, warm cache
    state.SkipWithError("the store could not be filled");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    WriteDay(d1, 2);
    (void)MeigaraListLoad();
    KabukaYomikomiDate = d1;
    RunFlag = 1;
    int32_t n = 0;
    state.ResumeTiming();
    if (!KabukaDayFileImport(0, 1, "株価/Y" + DateToYymmdd(d1) + ".csv", n).Ok()) {
      state.SkipWithError("the day import failed");
      break;
    }
  }
  KabukaFileSetClose();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ImportDayFile4000)->Unit(benchmark::kMillisecond);

// A store filled up to the day before 2022-12-01 and the day files of the 250
// trading days from then waiting to be read; d gets the last of them. Empty
// (nothing left behind) when the store could not be filled.
std::string StoreWith250DayFiles(int32_t& d) {
  const int32_t d0 = EncodeDay(2022, 12, 1);
  const std::string dir = MakeStore(PrevTradingDay(d0));
  const bool filled = KabukaFileSetOpen().Ok() && ImportOne(d0, 0);  // every block touched once
  KabukaFileSetClose();
  if (!filled) {
    std::filesystem::remove_all(dir);
    return {};
  }
  d = d0;
  for (int k = 1; k <= 250; ++k) {
    d = NextTradingDay(d);
    WriteDay(d, k);
  }
  return dir;
}

void BM_Read250Days4000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    int32_t d = 0;
    const std::string dir = StoreWith250DayFiles(d);
    if (dir.empty()) {
      state.SkipWithError("the store could not be filled");
      break;
    }
    platform::SetFixedClock(d, 18, 0);
    platform::QtCanvas window(1111, 760, platform::clBtnFace);
    KabukaStatusOriginSet(1111, 784, 760);
    KabuGetWindow.Exists = [] { return true; };
    KabuGetWindow.Canvas = [&window]() -> platform::Canvas* { return &window; };
    state.ResumeTiming();
    platform::DialogAsker ask;
    const platform::Status read = HiashiKabukaRead(ask, 0, 0, 0);
    state.PauseTiming();
    if (!read.Ok() || HiashiLastDate != d || KabukaReadReport.DaysRead != 250 || !KabukaReadReport.Days.empty())
      state.SkipWithError("the read did not take in every day");
    KabuGetWindow = KabuGetWindowLink{};
    platform::SetClock(nullptr);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Read250Days4000)->Unit(benchmark::kSecond)->Iterations(1);

// The desktop's pump, counting its turns.
struct CountingPump : platform::QtPump {
  int64_t turns = 0;
  void ProcessMessages() override {
    ++turns;
    platform::QtPump::ProcessMessages();
  }
};

// The read of BM_Read250Days4000 started from the price window's F2: the
// window drawn by Qt and the desktop's pump turned by the read. Arg: the
// pump interval in ms (50, the window's; 0, a turn at every stock line).
void BM_Read250Days4000Window(benchmark::State& state) {
  bench_dialogs::YesDialogs dialogs;
  platform::SetDialogService(&dialogs);
  CountingPump pump;
  pump.InstallFilter();
  for (auto _ : state) {
    state.PauseTiming();
    int32_t d = 0;
    const std::string dir = StoreWith250DayFiles(d);
    if (dir.empty()) {
      state.SkipWithError("the store could not be filled");
      break;
    }
    platform::SetFixedClock(d, 18, 0);
    (void)MeigaraListSave(store::WholeListSubject(MeigaraListPath()));
    KabukaShutokuStart();
    if (!KabuGetForm) {
      state.SkipWithError("no price window");
      std::filesystem::remove_all(dir);
      break;
    }
    KabuGetWindow.PumpInterval = std::chrono::milliseconds(state.range(0));
    QCoreApplication::processEvents();
    platform::SetEventPump(&pump);
    pump.turns = 0;
    state.ResumeTiming();
    KabuGetForm->HiasiKabukaLoad->trigger();
    state.PauseTiming();
    platform::SetEventPump(nullptr);
    state.counters["turns"] = double(pump.turns);
    state.counters["lines"] = 250.0 * kStocks;
    if (HiashiLastDate != d || KabukaReadReport.DaysRead != 250 || !KabukaReadReport.Days.empty())
      state.SkipWithError("the read did not take in every day");
    delete KabuGetForm;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    KabuGetWindow = KabuGetWindowLink{};
    platform::SetClock(nullptr);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  platform::SetDialogService(nullptr);
}
BENCHMARK(BM_Read250Days4000Window)->Arg(50)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
