// The program's main road on the demo data, end to end and headless: first
// start takes the distribution over, F1 opens the price window and its F2
// reads every day file into the price store, F7 draws the chart and its
// yearly bars, 1,000 random keys drive it, closing the chart brings the
// title screen back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "DemoStart.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ui/Dremalt.h"
#include "app/AppState.h"
#include "frame/StartUp.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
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

// The chart's state after a key: every value inside its range.
std::string ChartStateFault() {
  const int32_t upper = std::min(LoadedBarCount + 1, 1001);
  if (LoadedBarCount != 100 && LoadedBarCount != 1000) return "loaded bars " + std::to_string(LoadedBarCount);
  if (ViewFirstBar < 1 || ViewFirstBar > ViewLastBar || ViewLastBar > upper)
    return "view " + std::to_string(ViewFirstBar) + ".." + std::to_string(ViewLastBar);
  if (VisibleBarCount < 0 || VisibleBarCount > 1000) return "bars per screen " + std::to_string(VisibleBarCount);
  if (static_cast<int>(CurAshi) > 3) return "bar kind";
  if (KeyPrefixMode != "" && KeyPrefixMode != "L" && KeyPrefixMode != "F") return "prefix " + KeyPrefixMode;
  if (MeigaraCount < 1 || CurMeigaraIndex < 1 || CurMeigaraIndex > MeigaraCount)
    return "list position " + std::to_string(CurMeigaraIndex) + " of " + std::to_string(MeigaraCount);
  if ((ScreenSplitFlags & ~7) || (ScreenSplitFlags & 6) == 6) return "split flags " + std::to_string(ScreenSplitFlags);
  if (TeisuRec.GraphType != 1 && TeisuRec.GraphType != 2 && TeisuRec.GraphType != 4)
    return "scale " + std::to_string(TeisuRec.GraphType);
  if (MacdPaneMode > 2) return "MACD form";
  if (CurrencyMode > 2) return "currency";
  if (!std::isfinite(LogMultiplier) || !std::isfinite(AshiLogMultiplier)) return "log multiplier";
  if (ChartDrawing != 0 || ChartLongRun != 0) return "a draw or run left going";
  return "";
}

// Random keys with random modifiers to the chart window; Esc may close the
// chart, which F7 then opens again.
void ChartKeysReplay(int count) {
  std::vector<int> keys = {8,   16,  17,  18,  19,  27,  28,  29,  32,  33,  34,  35,  36,  37,  38,  39,  40,
                           45,  46,  93,  112, 145, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, 229};
  for (int k = '0'; k <= '9'; ++k) keys.push_back(k);
  for (int k = 'A'; k <= 'Z'; ++k) keys.push_back(k);
  for (int k = 96; k <= 105; ++k) keys.push_back(k);
  const uint8_t shifts[] = {0, 0, 0, platform::ssShift, platform::ssShift, platform::ssCtrl, platform::ssAlt,
                            platform::ssShift | platform::ssCtrl, platform::ssCtrl | platform::ssAlt};
  ChartKeyState.KeyWait = [](int) {};
  uint32_t seed = 20240617;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int reopened = 0;
  for (int n = 0; n < count; ++n) {
    if (!DremaltForm) {
      VelmoraForm->MenuChartDirectClick();
      QApplication::processEvents();
      ++reopened;
      ASSERT_TRUE(DremaltForm) << "key " << n;
      ChartKeyState.KeyWait = [](int) {};
    }
    const int vk = keys[next() % keys.size()];
    const uint8_t shift = shifts[next() % std::size(shifts)];
    QWidget* surface = DremaltForm->Surface();
    auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
    QApplication::sendEvent(surface, down.get());
    if (DremaltForm) {
      auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
      QApplication::sendEvent(DremaltForm->Surface(), up.get());
    }
    QApplication::processEvents();
    if (!DremaltForm) continue;
    const std::string fault = ChartStateFault();
    ASSERT_EQ(fault, "") << "after key " << n << ": " << vk << " with " << int(shift);
  }
  EXPECT_GT(reopened, 0);  // Esc came up and closed the chart at least once
}

TEST(DemoRoad, FirstStartPriceReadChartAndBack) {
  TempDir dir;
  const std::string df = dir.path() + "/";
  velmora_test::DemoClockSet();
  ASSERT_EQ(0, std::system(velmora_test::DemoToolCommand(df).c_str()));

  // the newest day file, read before the import moves it away
  std::vector<std::string> dayFiles = platform::FindFiles(df + "株価", "Y*.csv");
  ASSERT_GT(dayFiles.size(), 700u);
  const std::vector<DayLine> newest = ReadDayFile(df + "株価/" + dayFiles.back());
  ASSERT_FALSE(newest.empty());
  EXPECT_EQ(9997, newest.back().code);

  const QString oldDir = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.path()));
  // The demo's newest day file is the newest day a read asked for when it was
  // made: today after the close, else the trading day before. The read runs
  // on that day's evening.
  const std::string& newestName = dayFiles.back();
  const int32_t lastDay = EncodeDay(2000 + std::stoi(newestName.substr(1, 2)), std::stoi(newestName.substr(3, 2)),
                                    std::stoi(newestName.substr(5, 2)));
  platform::SetFixedClock(lastDay, 20, 0);

  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();  // the first-install confirmation
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterListsWindows();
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
  EXPECT_TRUE(MeigaraListLoad());
  int checked = 0;
  for (const DayLine& l : newest) {
    const int idx = MeigaraIndexSearch(static_cast<uint16_t>(l.code));
    ASSERT_NE(9999, idx) << l.code << " is in the master list (new listings registered)";
    CurMeigaraIndex = idx;
    CurMeigaraCode = l.code;
    CurMeigaraSlot = MeigaraList[idx].Slot;
    CurAshi = AshiType::Day;
    EXPECT_TRUE(KabukaLoad(l.code, MeigaraList[idx].Slot, 1000, 1000));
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
  for (const DayLine& l : newest) {
    if (l.code == code) {
      EXPECT_EQ(l.close, BarArray[100].Close);
    }
  }
  const int idx = MeigaraIndexSearch(1001);
  ASSERT_NE(9999, idx);
  EXPECT_TRUE(KabukaLoad(1001, MeigaraList[idx].Slot, 100, 100));
  years = 0;
  for (int i = 1; i <= 100; ++i) years += BarArray[i].Date != 0 && BarArray[i].Close != 0;
  EXPECT_GE(years, 2);
  // back to the stock's daily chart (the index's bars were read by hand)
  PrevMeigaraCode = 0;
  HiashiSelect();
  QApplication::processEvents();
  EXPECT_EQ(AshiType::Day, CurAshi);

  // the chart driven by random keys keeps its state inside its ranges
  ChartKeysReplay(1000);
  if (!DremaltForm) VelmoraForm->MenuChartDirectClick();
  ASSERT_TRUE(DremaltForm);
  DremaltForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/demo-chart-after-keys.png"));

  CloseChart();
  QApplication::processEvents();
  EXPECT_FALSE(DremaltForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  delete VelmoraForm.data();
  QApplication::processEvents();
  // the random keys may have left the chart's tables and windows of the index open
  velmora_test::WindowsRelease();
  QDir::setCurrent(oldDir);
}

}  // namespace
