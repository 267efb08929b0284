// The stock chart and the spread launcher on the demo data: the launcher
// lists the eligible stocks, the chart shows one of them, and the user sorts,
// clicks, re-shows and screens again in the launcher, then goes back to the
// chart and sets its trend mark (A). The mark goes to the stock the chart
// shows, in the master list on disk; every other stock keeps its record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "pairs/SayaTori.h"
#include "pairs/ui/SayaSentakuFace.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "prices/ui/KabukaGtForm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// The screening face on the entry form, while it shows (found as the form's
// own key hook finds it).
TSayaSentakuPanel* ShownFace() {
  auto* face = SayaShikakeForm ? SayaShikakeForm->findChild<TSayaSentakuPanel*>("PanelMeigaraSentaku") : nullptr;
  return face && face->isVisible() ? face : nullptr;
}

class SayaToriChartStock : public ::testing::Test {
 protected:
  void SetUp() override {
    nav::Call(nav::SayaShikakeFormRelease);
    nav::Call(nav::SayaToriFormRelease);
    Flush();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    Flush();
    // pair mode's title screen: F2鞘適格銘柄, then 適格実行
    AppMode = 1;
    VelmoraForm->SayaTekikakuMeigaraClick();
    Flush();
    ASSERT_TRUE(SayaToriForm);
    face_ = ShownFace();
    ASSERT_NE(face_, nullptr);
    Screen();
    ASSERT_GT(MeigaraCount, 4) << "too few demo stocks passed the screening";
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // 適格実行 on the screening face.
  void Screen() {
    face_->ButtonSayaMeigaraSelctDo->click();
    Flush();
  }
  // A click on a cell of the launcher's grid.
  static void ToriClick(int col, int row) {
    ASSERT_TRUE(SayaToriForm);
    platform::TextGridView* g = SayaToriForm->StringGridSayaMeigaraMake;
    const QRect cell = g->CellRect(col, row);
    ASSERT_FALSE(cell.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    Flush();
  }
  static void ChartKey(int vk) {
    ASSERT_TRUE(DremaltForm);
    auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
    QApplication::sendEvent(DremaltForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    if (DremaltForm) QApplication::sendEvent(DremaltForm->Surface(), up.get());
    Flush();
  }
  // The trend mark of every stock as the master list holds it.
  static std::map<int32_t, uint8_t> StoredTrends() {
    MasterListImage img;
    EXPECT_TRUE(img.Load());
    std::map<int32_t, uint8_t> out;
    img.ForEach([&out](MeigaraRecordType& r) { out[r.Code] = r.Trend; });
    return out;
  }

  TempDir dir_;
  ScriptedDialogs dialogs_;
  QString oldDir_;
  TSayaSentakuPanel* face_ = nullptr;
};

TEST_F(SayaToriChartStock, TheChartsMarkGoesToItsStockWhateverTheLauncherDid) {
  // the chart on the third stock of the list
  CurMeigaraIndex = 3;
  PrevMeigaraCode = 0;
  ChartDisp();
  Flush();
  ASSERT_TRUE(DremaltForm);
  const int32_t shown = MeigaraList[3].Code;
  ASSERT_EQ(shown, CurMeigaraCode);

  const struct {
    const char* what;
    std::function<void()> run;
  } roads[] = {
      {"the code sort", [] { ToriClick(1, 0); }},
      {"the code sort the other way", [] { ToriClick(1, 0); }},
      {"a click on another stock's row", [] { ToriClick(2, 1); }},
      {"F5 抽出再表示", [] { ASSERT_TRUE(SayaToriForm->Command("F5 抽出再表示")); Flush(); }},
      {"適格実行 again", [this] { Screen(); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.what);
    std::map<int32_t, uint8_t> before = StoredTrends();
    ASSERT_EQ(1u, before.count(shown));
    road.run();
    ChartKey('A');
    std::map<int32_t, uint8_t> after = StoredTrends();
    // the mark moved on one step on the chart's stock, and on it only
    EXPECT_NE(before[shown] & 3, after[shown] & 3);
    before.erase(shown);
    after.erase(shown);
    EXPECT_EQ(before, after);
    EXPECT_EQ(shown, CurMeigaraCode);
  }
}

}  // namespace
