// The spread chart on the demo data, as a new user meets it: the price read,
// then F8鞘チャート on the pair-mode title screen opens the basic pair list on
// its first pair; ↓ steps the pairs and wraps; the bar kinds are switched
// and each is kept as a picture in the build folder; Esc goes back to the
// title screen. N, ＠ and T open the pair entry form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdlib>
#include <string>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

void RoadKey(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(SayaChartForm);
  QWidget* surface = SayaChartForm->Surface();
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(surface, down.get());
  if (SayaChartForm) {
    auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
    QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  }
  QApplication::processEvents();
}

// Pixels of a colour in a rectangle of the window's canvas.
int Count(const QImage& img, int x1, int y1, int x2, int y2, QRgb rgb) {
  int n = 0;
  for (int y = std::max(0, y1); y < std::min(y2, img.height()); ++y)
    for (int x = std::max(0, x1); x < std::min(x2, img.width()); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) ++n;
  return n;
}

void Shot(const std::string& name) {
  ASSERT_TRUE(SayaChartForm);
  SayaChartForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
}

TEST(SayaDemoRoad, F8OpensTheBasicListAndSteps) {
  TempDir dir;
  const std::string df = dir.path() + "/";
  QString oldDir;
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(df, &oldDir));

  ScriptedDialogs dialogs;
  RegisterFrameWindows();
  RegisterChartWindows();
  RegisterListsWindows();
  RegisterPricesWindows();
  RegisterPairsWindows();
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs));

  // pair mode's title screen: F8鞘チャート
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  EXPECT_EQ("鞘基本", SayaListName);
  EXPECT_EQ(5, SayaListCount);
  EXPECT_EQ(1, CurSayaIndex);
  EXPECT_EQ(13011338, SayaListTable[1].PairCode);
  EXPECT_GT(SayaValidBarCount, 200);
  EXPECT_EQ(1, SayaChartReady);
  const std::string caption = SayaChartForm->windowTitle().toStdString();
  EXPECT_NE(std::string::npos, caption.find("鞘チャート  [日足]")) << caption;
  EXPECT_NE(std::string::npos, caption.find(":鞘基本銘柄 ")) << caption;
  EXPECT_EQ(std::string::npos, caption.find("株価データーがありません")) << caption;
  {
    const QImage img = SayaChartForm->Surface()->Canvas().Image();
    // the status line: the pair's place in black, leg A in blue, leg B in green
    EXPECT_GT(Count(img, 10, 0, 60, 16, qRgb(0, 0, 0)), 5);
    EXPECT_GT(Count(img, 40, 0, img.width() / 2, 16, qRgb(0, 0, 255)), 5);
    EXPECT_GT(Count(img, 40, 0, img.width(), 16, qRgb(0, 128, 0)), 5);
    // the spread line in the text colour inside the chart area
    const uint32_t t = TeisuRec.MojiColor;  // 0x00BBGGRR
    EXPECT_GT(Count(img, ChartLeft + 1, ChartTop, SayaChartRight, SayaPaneBottom, qRgb(t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF)), 50);
  }
  Shot("saya-demo-day.png");

  // ↓ five times: through pairs 2 to 5 and back to pair 1
  for (int k = 2; k <= 5; ++k) {
    RoadKey(platform::VK_DOWN);
    EXPECT_EQ(k, CurSayaIndex);
  }
  RoadKey(platform::VK_DOWN);
  EXPECT_EQ(1, CurSayaIndex);
  RoadKey(platform::VK_UP);
  EXPECT_EQ(5, CurSayaIndex);

  // the bar kinds: weekly and monthly, each drawn
  SayaChartCommandDo("SayaAshiRightSet");
  QApplication::processEvents();
  EXPECT_EQ(AshiType::Week, CurAshi);
  EXPECT_NE(std::string::npos, SayaChartForm->windowTitle().toStdString().find("[週足]"));
  EXPECT_GT(SayaValidBarCount, 50);
  Shot("saya-demo-week.png");
  SayaChartCommandDo("SayaAshiRightSet");
  QApplication::processEvents();
  EXPECT_EQ(AshiType::Month, CurAshi);
  EXPECT_NE(std::string::npos, SayaChartForm->windowTitle().toStdString().find("[月足]"));
  Shot("saya-demo-month.png");
  SayaChartCommandDo("SayaAshiRightSet");
  EXPECT_EQ(AshiType::Day, CurAshi);

  // N and ＠ open the pair entry form on the pair shown; T its constants face
  for (int vk : {78, 192, 84}) {
    RoadKey(vk);
    ASSERT_TRUE(SayaShikakeForm) << vk;
    EXPECT_TRUE(SayaShikakeForm->isVisible()) << vk;
    nav::Call(nav::SayaShikakeFormRelease);
    QApplication::processEvents();
    EXPECT_FALSE(SayaShikakeForm) << vk;
  }
  EXPECT_EQ(5, CurSayaIndex);

  // a key of later work says so and changes nothing
  RoadKey(platform::VK_F2);
  EXPECT_EQ(5, CurSayaIndex);

  // F1: leg A of the pair shown on the stock chart; Esc there comes back to
  // the spread chart on the same pair, and the key's release does not close it
  {
    const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
    const int32_t legA = (p.Flags & 1) ? p.PairCode % 10000 : p.PairCode / 10000;
    RoadKey(platform::VK_F1);
    ASSERT_TRUE(DremaltForm);
    EXPECT_EQ(ChartKindType::SayaChartA, ChartKind);
    EXPECT_EQ(legA, CurMeigaraCode);
    DremaltForm->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-leg-a.png"));
    auto down = platform::VkToQKeyEvent(27, 0, QEvent::KeyPress);
    QApplication::sendEvent(DremaltForm->Surface(), down.get());
    QApplication::processEvents();
    ASSERT_TRUE(SayaChartForm);
    auto up = platform::VkToQKeyEvent(27, 0, QEvent::KeyRelease);
    QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    QApplication::processEvents();
    ASSERT_TRUE(SayaChartForm);
    EXPECT_EQ(ChartKindType::Saya, ChartKind);
    EXPECT_EQ(5, CurSayaIndex);
    EXPECT_EQ(1, SayaChartReady);
    EXPECT_NE(std::string::npos, SayaChartForm->windowTitle().toStdString().find(":鞘基本銘柄 "));
  }

  // Esc: back to the title screen
  RoadKey(27);
  QApplication::processEvents();
  EXPECT_FALSE(SayaChartForm);
  EXPECT_TRUE(VelmoraForm->isVisible());

  delete VelmoraForm.data();
  QApplication::processEvents();
  QDir::setCurrent(oldDir);
}

}  // namespace
