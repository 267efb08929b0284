// The demo road's price read as a user runs it: a folder made by the demo
// tool, the first start taking the distribution over, F1株価読込 opening the
// price window and its F2 reading every day file through the window.
// Arg 0: no event pump (the read's own work); arg 1: the program's Qt
// platform (its event pump turned by the read, its windows drawn), as the
// program runs it; on a display (bench/readroad-display.sh) that is the
// user's wait.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>

#include "QtMain.h"
#include "YesDialogs.h"
#include "app/Navigator.h"
#include "app/State.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/QtPump.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"

namespace {

using bench_dialogs::YesDialogs;

// The program's event pump, its turns counted and timed.
struct CountingQtPump : platform::EventPump {
  platform::QtPump qt;
  int64_t turns = 0;
  double seconds = 0;
  void ProcessMessages() override {
    const auto start = std::chrono::steady_clock::now();
    qt.ProcessMessages();
    ++turns;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bool EscapePressed() override { return qt.EscapePressed(); }
};

// CPU seconds of all the process's threads so far.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_DemoRoadRead(benchmark::State& state) {
  app::ResetAllState();  // as a fresh start of the program, whatever ran before
  YesDialogs dialogs;
  const bool program = state.range(0) == 1;
  CountingQtPump pump;
  if (program) {
    platform::InstallQtPlatform();
    pump.qt.InstallFilter();
    platform::SetEventPump(&pump);
  }
  platform::SetDialogService(&dialogs);
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterPricesWindows();
  const QString oldDir = QDir::currentPath();
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/velmora-demoroad-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::string tool = VELMORA_BUILD_DIR;
    tool += "/velmora_demo";
    if (std::system((tool + " '" + dir + "' > /dev/null").c_str()) != 0) {
      state.SkipWithError("the demo tool failed");
      break;
    }
    const size_t files = platform::FindFiles(dir + "/株価", "Y*.csv").size();
    QDir::setCurrent(QString::fromStdString(dir));
    auto* main = new TVelmoraForm;
    QCoreApplication::processEvents();
    main->KabukaShutokuClick();
    if (!KabuGetForm) {
      state.SkipWithError("no price window");
      break;
    }
    QCoreApplication::processEvents();
    pump.turns = 0;
    pump.seconds = 0;
    const double cpuBefore = ProcessCpuSeconds();
    state.ResumeTiming();
    KabuGetForm->HiasiKabukaLoadClick();
    state.PauseTiming();
    // The CPU of every thread over the read (the journal flushes the price
    // files on threads of its own): what a user's program spends on it too.
    state.counters["cpu_all"] = ProcessCpuSeconds() - cpuBefore;
    if (program) {
      state.counters["turns"] = double(pump.turns);
      state.counters["pump_ms"] = pump.seconds * 1000;
    }
    const size_t left = platform::FindFiles(dir + "/株価", "Y*.csv").size();
    state.counters["files"] = double(files);
    state.counters["left"] = double(left);
    if (left != 0 || !KabukaReadReport.Days.empty()) state.SkipWithError("the read did not take in every day file");
    KabuGetForm->EscKabukaGetClick();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(oldDir);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  if (program) platform::UninstallQtPlatform();
  platform::SetDialogService(nullptr);
}
BENCHMARK(BM_DemoRoadRead)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
