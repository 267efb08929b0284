// Every display preset on the demo data, on screen and printed: the stock
// charts of three demo stocks, the chart of a pair's leg and the chart of
// both legs, each probed for overprints of the texts around the chart (the
// labels of the left margin and the header line). The level labels inside
// the plot are left to the curves that cross them: they mark their level
// where the indicator runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <string>

#include "../../print/ui/TextBoxPrinter.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/PrintState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtPrinter.h"
#include "prices/ui/KabukaGtForm.h"
#include "print/ui/SayaPrintForm.h"

namespace {

using velmora_test::TextProbe;

void KeyOn(QWidget* w, int vk, uint8_t shift = 0) {
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(w, down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  QApplication::sendEvent(w, up.get());
  QApplication::processEvents();
}

class DemoChartSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    RegisterPrintWindows();
    RegisterSayaPrintWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    platform::InstallQtPrinter();
  }
  void TearDown() override {
    platform::QtPrinter()->PrintToDesktop();
    nav::Call(nav::SayaChartFormRelease);
    if (DremaltForm) delete DremaltForm.data();
    delete VelmoraForm.data();
    QApplication::processEvents();
    QDir::setCurrent(oldDir_);
  }
  // The texts looked at: the labels of the left margin and the header line.
  static bool AroundTheChart(const TextProbe::Box& b, int32_t left) { return b.left < left || b.bottom <= ChartTop; }

  // The chart drawn again (as its window draws it) on a probe.
  void ScreenCheck(const std::string& what, const std::function<void()>& draw) {
    SCOPED_TRACE(what);
    platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
    TextProbe probe(canvas);
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    ChartCanvas = &probe;
    draw();
    ChartWindowLink.Show = show;
    ChartCanvas = &canvas;
    ASSERT_GT(probe.texts.size(), 20u);
    for (const std::string& f : probe.Overprints([](const TextProbe::Box& b) { return AroundTheChart(b, ChartLeft); }))
      ADD_FAILURE() << f;
  }
  // The chart's print (印刷 in its window) on a probe of each page.
  void PrintCheck(const std::string& what) {
    SCOPED_TRACE("printed " + what);
    const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-" + what + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, 300);
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_GE(drawn.probes.size(), 1u);
    for (const auto& page : drawn.probes)
      for (const std::string& f :
           page->Overprints([](const TextProbe::Box& b) { return AroundTheChart(b, PrintChartLeft); }))
        ADD_FAILURE() << f;
  }
  velmora_test::TempDir dir_;
  QString oldDir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(DemoChartSweepTest, StockChartsOfEveryPreset) {
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  for (int stock = 0; stock < 3; ++stock) {
    for (int k = 0; k < 8; ++k) {
      const std::string what = std::to_string(CurMeigaraCode) + "-preset" + std::to_string(k);
      DisplayPreset = uint8_t(1 << k);
      DisplayPresetApply();
      ScreenCheck(what, [] { ChartDraw(); });
      if (stock == 0) PrintCheck(what);
    }
    MeigaraNextDisp();
    QApplication::processEvents();
  }
}

TEST_F(DemoChartSweepTest, LegChartsOfEveryPreset) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartA);
  for (int k = 0; k < 8; ++k) {
    DisplayPreset = uint8_t(1 << k);
    DisplayPresetApply();
    ScreenCheck("leg A preset " + std::to_string(k), [] { SayaChartADisp(); });
  }
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];  // entered at prices: the legs in two colours
  p.ShikakeKabukaA = 630000;
  p.ShikakeKabukaB = 275600;
  KeyOn(DremaltForm->Surface(), platform::VK_F1, platform::ssShift);  // both legs
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  for (int k = 0; k < 8; ++k) {
    DisplayPreset = uint8_t(1 << k);
    ScreenCheck("both legs preset " + std::to_string(k), [] { nav::Call(nav::SayaChartABDisp); });
    if (k < 2) PrintCheck("both-legs-preset" + std::to_string(k));
  }
}

// The chart of both legs (F1 leg A's chart, Shift+F1), drawn twice as a
// repaint does: each leg's current price stands apart from the other's (the
// two were written over each other and read as one figure), the date axis is
// labelled without overprints, and the window caption names the list and
// the legs and carries each tag once (they were added again at every draw
// and for each leg).
TEST_F(DemoChartSweepTest, BothLegsWriteEachValueOnce) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
  ASSERT_TRUE(DremaltForm);
  KeyOn(DremaltForm->Surface(), platform::VK_F1, platform::ssShift);  // both legs
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
  TextProbe probe(canvas);
  const auto show = ChartWindowLink.Show;
  ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
  ChartCanvas = &probe;
  nav::Call(nav::SayaChartABDisp);
  ChartWindowLink.Show = show;
  ChartCanvas = &canvas;
  canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/both-legs-values.png"));
  const auto prices = probe.Find("現在株価");
  ASSERT_FALSE(prices.empty());
  auto concerned = [](const TextProbe::Box& b) {
    const bool axis = (b.top >= PriceAreaBottom && b.top < PriceAreaBottom + 25) || b.top >= ChartBottom - 2;
    return b.left >= ChartRight || (axis && b.left < ChartRight);
  };
  for (const std::string& f : probe.Overprints(concerned)) ADD_FAILURE() << f;
  auto count = [](const std::string& s, const std::string& part) {
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
    return n;
  };
  EXPECT_NE(ChartCaption.find(std::to_string(SayaCodeA)), std::string::npos) << ChartCaption;
  EXPECT_NE(ChartCaption.find(std::to_string(SayaCodeB)), std::string::npos) << ChartCaption;
  EXPECT_NE(ChartCaption.find(ListTitle), std::string::npos) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "現在値:"), 1) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "平均足"), 1) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "[日足"), 1) << ChartCaption;
}

}  // namespace
