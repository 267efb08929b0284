// The program's main road on the demo data, end to end and headless: first
// start takes the distribution over, F1 opens the price window and its F2
// reads every day file into the price store, F7 draws the chart and its
// yearly bars, closing the chart brings the title screen back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ui/Dremalt.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

struct DayLine {
  int code = 0;
  int open = 0, high = 0, low = 0, close = 0;
};

// The lines of one demo day file.
std::vector<DayLine> ReadDayFile(const std::string& path) {
  std::vector<std::string> lines;
  std::vector<DayLine> out;
  if (!platform::ReadTextLines(path, lines)) return out;
  for (const std::string& l : lines) {
    std::vector<std::string> f;
    size_t pos = 0;
    while (true) {
      size_t c = l.find(',', pos);
      f.push_back(l.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
      if (c == std::string::npos) break;
      pos = c + 1;
    }
    if (f.size() < 10) continue;
    out.push_back({std::stoi(f[1]), std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8])});
  }
  return out;
}

TEST(DemoRoad, FirstStartPriceReadChartAndBack) {
  TempDir dir;
  const std::string df = dir.path() + "/";
  const std::string tool = std::string(VELMORA_BUILD_DIR) + "/velmora_demo";
  ASSERT_EQ(0, std::system((tool + " '" + df + "' > /dev/null").c_str()));

  // the newest day file, read before the import moves it away
  std::vector<std::string> dayFiles = platform::FindFiles(df + "株価", "Y*.csv");
  ASSERT_GT(dayFiles.size(), 700u);
  const std::vector<DayLine> newest = ReadDayFile(df + "株価/" + dayFiles.back());
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(9997, newest.back().code);

  const QString oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.path()));
  const int32_t lastDay = PrevTradingDay(platform::Today());

  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();  // the first-install confirmation
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterPricesWindows();
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(platform::FileExists(df + "銘柄List070615.dat"));

  // F1: the price window, then its F2 株価データー読込
  VelmoraForm->KabukaShutokuClick();
  ASSERT_TRUE(KabuGetForm);
  KabuGetForm->HiasiKabukaLoadClick();
  EXPECT_EQ(lastDay, HiashiLastDate);
  // every delivered day file is read and moved away: the first read starts
  // where the delivered files start
  EXPECT_TRUE(platform::FindFiles(df + "株価", "Y*.csv").empty());
  EXPECT_TRUE(KabukaReadReport.Days.empty());
  EXPECT_EQ(KabukaReadReport.RefusedCount, 0);
  EXPECT_EQ(KabukaReadReport.DaysRead, static_cast<int32_t>(dayFiles.size()));

  // every stock's newest daily bar is its line of the newest day file
  MeigaraListLoad();
  int checked = 0;
  for (const DayLine& l : newest) {
    const int idx = MeigaraIndexSearch(static_cast<uint16_t>(l.code));
    ASSERT_NE(9999, idx) << l.code << " is in the master list (new listings registered)";
    CurMeigaraIndex = idx;
    CurMeigaraCode = l.code;
    CurMeigaraSlot = MeigaraList[idx].Slot;
    CurAshi = AshiType::Day;
    KabukaLoad(l.code, MeigaraList[idx].Slot, 1000, 1000);
    const KabukaBarRecordType& b = BarArray[1000];
    EXPECT_EQ(lastDay, b.Date) << l.code;
    EXPECT_EQ(l.close, b.Close) << l.code;
    EXPECT_EQ(l.open, b.Open) << l.code;
    EXPECT_EQ(l.high, b.High) << l.code;
    EXPECT_EQ(l.low, b.Low) << l.code;
    ++checked;
  }
  EXPECT_EQ(static_cast<int>(newest.size()), checked);

  // the window's 終了 brings the title screen back
  KabuGetForm->EscKabukaGetClick();
  QApplication::processEvents();
  EXPECT_FALSE(KabuGetForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  // F7: the chart of the first stock of the held list or the master list
  VelmoraForm->MenuChartDirectClick();
  ASSERT_TRUE(DremaltForm);
  QApplication::processEvents();
  EXPECT_EQ(1, ChartDrawDone);
  EXPECT_FALSE(VelmoraForm->isVisible());
  DremaltForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/demo-chart.png"));

  // Shift+→: the yearly bars of the stock, built by the read, end with its
  // newest close; the index has its years as well
  const int32_t code = CurMeigaraCode;
  NenashiSelect();
  QApplication::processEvents();
  DremaltForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/demo-chart-year.png"));
  EXPECT_EQ(AshiType::Year, CurAshi);
  EXPECT_EQ(1, ChartDrawDone);
  EXPECT_GT(ViewLow, 0);
  EXPECT_GT(ViewHigh, ViewLow);
  int years = 0;
  for (int i = 1; i <= 100; ++i) years += BarArray[i].Date != 0;
  EXPECT_GE(years, 2);
  for (const DayLine& l : newest)
    if (l.code == code) EXPECT_EQ(l.close, BarArray[100].Close);
  const int idx = MeigaraIndexSearch(1001);
  ASSERT_NE(9999, idx);
  KabukaLoad(1001, MeigaraList[idx].Slot, 100, 100);
  years = 0;
  for (int i = 1; i <= 100; ++i) years += BarArray[i].Date != 0 && BarArray[i].Close != 0;
  EXPECT_GE(years, 2);
  CloseChart();
  QApplication::processEvents();
  EXPECT_FALSE(DremaltForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  delete VelmoraForm.data();
  QApplication::processEvents();
  QDir::setCurrent(oldDir);
}

}  // namespace
