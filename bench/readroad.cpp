// The demo road's price read as a user runs it: a folder made by the demo
// tool, the first start taking the distribution over, F1株価読込 opening the
// price window and its F2 reading every day file through the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QtMain.h"
#include "YesDialogs.h"
#include "app/Navigator.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"

namespace {

using bench_dialogs::YesDialogs;

void BM_DemoRoadRead(benchmark::State& state) {
  YesDialogs dialogs;
  platform::SetDialogService(&dialogs);
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterPricesWindows();
  const QString oldDir = QDir::currentPath();
  for (auto _ : state) {
    state.PauseTiming();
    char tmpl[] = "/tmp/velmora-demoroad-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string tool = std::string(VELMORA_BUILD_DIR) + "/velmora_demo";
    if (std::system((tool + " '" + dir + "' > /dev/null").c_str()) != 0) {
      state.SkipWithError("the demo tool failed");
      break;
    }
    const size_t files = platform::FindFiles(dir + "/株価", "Y*.csv").size();
    QDir::setCurrent(QString::fromStdString(dir));
    auto* main = new TVelmoraForm;
    main->KabukaShutokuClick();
    if (!KabuGetForm) {
      state.SkipWithError("no price window");
      break;
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
    KabuGetForm->HiasiKabukaLoadClick();
    state.PauseTiming();
    const size_t left = platform::FindFiles(dir + "/株価", "Y*.csv").size();
    state.counters["files"] = double(files);
    state.counters["left"] = double(left);
    if (HiashiLastDate != PrevTradingDay(platform::Today())) state.SkipWithError("the read did not reach the last day");
    KabuGetForm->EscKabukaGetClick();
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(oldDir);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  platform::SetDialogService(nullptr);
}
BENCHMARK(BM_DemoRoadRead)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

VELMORA_QT_BENCHMARK_MAIN()
