// The mouse on the spread chart, offscreen on the demo data: a move writes
// the bar's read-out at its places; the crosshair drawn and erased leaves the
// back buffer as it was; with the results book opened by F2, two clicks set a
// provisional trade and the book shows its row; Esc closes the book before
// the chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>

#include <cstdlib>
#include <string>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaMouse.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "trade/ui/SimRecordForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::NoButton) {
  ASSERT_TRUE(SayaChartForm);
  QWidget* w = SayaChartForm->Surface();
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons();
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
  QApplication::processEvents();
}

void Click(int x, int y) {
  Mouse(QEvent::MouseMove, x, y);
  Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
}

void MouseDemoKey(int vk) {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  if (SayaChartForm) {
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  }
  QApplication::processEvents();
}

// Pixels of a colour or close to it: the read-out is antialiased text, whose
// strokes reach the full colour on only a few pixels, fewer or more with the
// digits of the day's demo prices.
int CountNear(const QImage& img, int x1, int y1, int x2, int y2, uint32_t colour) {
  const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  int n = 0;
  for (int y = std::max(0, y1); y < std::min(y2, img.height()); ++y)
    for (int x = std::max(0, x1); x < std::min(x2, img.width()); ++x) {
      const QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - r) + std::abs(qGreen(p) - g) + std::abs(qBlue(p) - b) <= 96) ++n;
    }
  return n;
}

QImage ChartBuffer() { return SayaChartForm->Surface()->Canvas().Image().copy(); }

TEST(SayaMouseDemo, ReadOutCrosshairAndClickEntriesIntoTheBook) {
  TempDir dir;
  const std::string df = dir.path() + "/";
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(df, &oldDir));

  ScriptedDialogs dialogs;
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterListsWindows();
  RegisterPricesWindows();
  RegisterTradeWindows();
  RegisterPairsWindows();
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  ASSERT_GT(SayaValidBarCount, 200);
  SayaChartForm->resize(1400, 800);
  QApplication::processEvents();
  SayaChartDraw();

  // a move over a bar: its read-out in the text colour and leg A's colour
  const int32_t bar = ViewLastBar - 30;
  const int x = SayaBarToX(bar), y = (ChartTop + SayaPaneBottom) / 2;
  {
    const int32_t w = SayaWindowWidth();
    const QImage before = ChartBuffer();
    Mouse(QEvent::MouseMove, x, y);
    EXPECT_EQ(SayaMousePoint.X, x);
    const QImage after = ChartBuffer();
    auto more = [&](int x1, int y1, int x2, int y2, uint32_t colour) {
      return CountNear(after, x1, y1, x2, y2, colour) - CountNear(before, x1, y1, x2, y2, colour);
    };
    EXPECT_GT(more(w - 460, 0, w - 345, 13, TeisuRec.MojiColor), 5);
    EXPECT_GT(more(w - 460, 15, w - 345, 28, TeisuRec.MojiColor), 5);
    EXPECT_GT(more(w - 342, 0, w - 270, 13, LegAColor), 5);
    EXPECT_GT(more(w - 342, 15, w - 270, 28, LegBColor), 5);
    EXPECT_EQ(SayaCrossShown, 1);
  }

  // a move erases the crosshair shown before it draws the new one, and the
  // position panel's lines are written on a cleared ground: moved away and
  // back, the chart and the panel are byte-identical
  {
    auto chart = [] { return ChartBuffer().copy(0, 0, SayaPanelLeft, ChartBuffer().height()); };
    auto panel = [] {
      return ChartBuffer().copy(SayaPanelLeft, 0, ChartBuffer().width() - SayaPanelLeft, ChartBuffer().height());
    };
    ASSERT_GT(SayaPanelLeft, x + 7);
    const QImage here = chart(), herePanel = panel();
    Mouse(QEvent::MouseMove, x + 7, y - 11);
    EXPECT_NE(here, chart());
    Mouse(QEvent::MouseMove, x, y);
    EXPECT_EQ(here, chart());
    EXPECT_EQ(herePanel, panel());
  }

  // F2: the book follows the chart; two clicks make a provisional trade and its row
  ASSERT_TRUE(SayaChartCommandDo("SayaSimRecordOpen"));
  QApplication::processEvents();
  ASSERT_TRUE(SayaSimRecordForm);
  EXPECT_EQ(SimRecordLinked, 1);
  EXPECT_EQ(SimRecordState.Mode, SimBookMode::Saya);
  EXPECT_EQ(SayaSimRecordForm->LabelSayaSimNo->text().toStdString(), "1/5");
  EXPECT_EQ(TeisuRec.SimDispFlags & 2, 2);
  SayaListTable[CurSayaIndex].KariShikakeDate = 0;
  SayaListTable[CurSayaIndex].KariKessaiDate = 0;
  // bars whose next bar (the one a click trades at) has prices
  auto traded = [](int32_t b) {
    while (SayaBarTable[b + 1].Date == 0 || SayaBarTable[b + 1].OpenA == 0 || SayaBarTable[b + 1].OpenB == 0) --b;
    return b;
  };
  const int32_t entryBar = traded(ViewLastBar - 40), exitBar = traded(ViewLastBar - 20);
  Click(SayaBarToX(entryBar), y);
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  EXPECT_EQ(p.KariShikakeDate, SayaBarTable[entryBar + 1].Date);
  EXPECT_EQ(SimRecordCount, 0);
  Click(SayaBarToX(exitBar), y);
  EXPECT_EQ(p.KariKessaiDate, SayaBarTable[exitBar + 1].Date);
  EXPECT_EQ(SimRecordPending, 0);
  ASSERT_EQ(SimRecordCount, 1);
  EXPECT_EQ(Trim(SimRecordState.Grid.Cell(sayacol::ShikakeDate, 1)), DateToYmdPad(p.KariShikakeDate));
  EXPECT_EQ(Trim(SimRecordState.Grid.Cell(sayacol::KessaiDate, 1)), DateToYmdPad(p.KariKessaiDate));
  EXPECT_FALSE(Trim(SimRecordState.Grid.Cell(sayacol::SonekiKei, 1)).empty());

  // Esc: the book closes first, then the chart
  MouseDemoKey(27);
  EXPECT_FALSE(SayaSimRecordForm);
  EXPECT_EQ(SimRecordLinked, 0);
  ASSERT_TRUE(SayaChartForm);
  MouseDemoKey(27);
  EXPECT_FALSE(SayaChartForm);

  delete VelmoraForm.data();
  QApplication::processEvents();
  QDir::setCurrent(oldDir);
}

}  // namespace
