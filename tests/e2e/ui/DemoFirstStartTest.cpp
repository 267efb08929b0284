// The first hour on the demo data as the README walks it, with the real
// message boxes and the real event pump: the demo folder made at a given
// hour, the first start answered はい, F1 typed on the title screen, F2 typed
// in the window that has the keyboard. The price window must have the
// keyboard however early F1 comes, and the first read must end without a
// failed day before and after the close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include "TempDir.h"
#include "WindowsRelease.h"
#include "TextProbe.h"
#include "app/AppState.h"
#include "frame/ui/Velmora.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/QtPump.h"
#include "platform/ui/WindowShow.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaGtState.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "util/DateCalc.h"

// the demo generator of `make run`, built in so that it runs on the test's clock
#define main DemoToolMain
#include "../../../tools/velmora_demo.cpp"
#undef main

namespace {

using velmora_test::TempDir;

void Settle() {
  for (int k = 0; k < 3; ++k) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QApplication::processEvents();
}

// The window that has the keyboard, at its focus; null when no shown window has it.
QWidget* KeyboardTarget() {
  QWidget* w = QApplication::activeWindow();
  if (!platform::IsShownWindow(w)) return nullptr;
  QWidget* f = QApplication::focusWidget();
  return f && f->window() == w ? f : w;
}

// A key as the user types it: into the window that has the keyboard.
void Type(int vk) {
  QWidget* down = KeyboardTarget();
  ASSERT_TRUE(down) << "no window has the keyboard";
  auto press = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(down, press.get());
  QApplication::processEvents();
  if (QWidget* up = KeyboardTarget()) {
    auto release = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    QApplication::sendEvent(up, release.get());
  }
  Settle();
}

// Answers the message boxes as they come up: はい where there is one, else
// the box's own default; their texts are kept.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts.push_back(box->text().toStdString());
      QAbstractButton* pick = box->defaultButton();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == QStringLiteral("はい")) pick = b;
      if (!pick && !box->buttons().isEmpty()) pick = box->buttons().first();
      if (pick) pick->click();
    });
    timer_.start();
  }
  bool Saw(const std::string& part) const {
    for (const std::string& t : texts)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

class DemoFirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    oldDir_ = QDir::currentPath();
    df_ = dir_.path() + "/";
    pump_.InstallFilter();
    platform::SetDialogService(&dialogs_);
    platform::SetEventPump(&pump_);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    Settle();
    platform::SetDialogService(nullptr);
    platform::SetEventPump(nullptr);
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }

  // The demo folder made at `hour`:`minute` of `day`, the program's clock left there.
  void MakeDemo(int32_t day, int hour, int minute) {
    platform::SetFixedClock(day, hour, minute);
    std::string arg0 = "velmora_demo", arg1 = df_;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    ASSERT_EQ(0, DemoToolMain(2, argv));
    app::ResetAllState();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
  }

  // Days with a day file in the prices folder, oldest first.
  std::vector<int32_t> DayFiles() const {
    std::vector<int32_t> days;
    for (const std::string& f : platform::FindFiles(df_ + "株価", "Y*.csv"))
      days.push_back(EncodeDay(2000 + std::stoi(f.substr(1, 2)), std::stoi(f.substr(3, 2)), std::stoi(f.substr(5, 2))));
    std::sort(days.begin(), days.end());
    return days;
  }

  // F2 in the window with the keyboard, its texts noted on the way: the read
  // ends clean, every day file taken in, up to `last`.
  void ReadEndsClean(int32_t last, size_t files) {
    ASSERT_TRUE(KabuGetForm);
    velmora_test::TextProbe probe(KabuGetForm->Canvas()->Canvas());
    const auto canvas = KabuGetWindow.Canvas;
    KabuGetWindow.Canvas = [&]() -> platform::Canvas* { return KabuGetForm ? &probe : nullptr; };
    Type(platform::VK_F2);
    KabuGetWindow.Canvas = canvas;
    EXPECT_EQ(KabukaReadDone, 1);
    EXPECT_EQ(HiashiLastDate, last);
    EXPECT_EQ(KabukaReadReport.DaysRead, static_cast<int32_t>(files));
    EXPECT_TRUE(KabukaReadReport.Days.empty());
    EXPECT_EQ(KabukaReadReport.RefusedCount, 0);
    EXPECT_TRUE(platform::FindFiles(df_ + "株価", "Y*.csv").empty());
    EXPECT_TRUE(platform::FindFiles(df_ + "株価ＩＲＥＧ", "読込失敗*.csv").empty());
    EXPECT_FALSE(probe.Find("株価データは取得・読込済みです。").empty());
    EXPECT_TRUE(probe.Find("読み込めなかった日").empty());
  }

  TempDir dir_;
  std::string df_;
  QString oldDir_;
  platform::QtDialogs dialogs_;
  platform::QtPump pump_;
};

// 2026-12-14, a Monday.
const int32_t kMonday = EncodeDay(2026, 12, 14);

// In the evening the demo holds today's file as well; F1 typed the moment
// the title screen is there: the price window has the keyboard, F2 reads
// every file, today's included, and names no failed day.
TEST_F(DemoFirstStart, EveningF1AtOnceGivesThePriceWindowAndTheReadEndsClean) {
  MakeDemo(kMonday, 16, 0);
  const std::vector<int32_t> days = DayFiles();
  ASSERT_GT(days.size(), 700u);
  EXPECT_EQ(days.back(), kMonday);

  BoxAnswerer boxes;
  // F1 as soon as the title screen is there with the keyboard, whatever the program is doing
  bool typed = false, titleBeforeStartupEnded = false;
  QTimer early;
  early.setInterval(1);
  QObject::connect(&early, &QTimer::timeout, [&] {
    if (typed || !VelmoraForm || !VelmoraForm->isVisible()) return;
    if (!KeyboardTarget() || KeyboardTarget()->window() != VelmoraForm.data()) return;
    typed = true;
    titleBeforeStartupEnded = StartupDone != 1;
    Type(platform::VK_F1);
  });
  early.start();
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  EXPECT_TRUE(boxes.Saw("株式データーの格納領域を作成します")) << testing::PrintToString(boxes.texts);
  for (int k = 0; k < 200 && !typed; ++k) Settle();
  early.stop();
  ASSERT_TRUE(typed);
  EXPECT_FALSE(titleBeforeStartupEnded) << "the title screen took keys while the start-up still ran";
  Settle();

  ASSERT_TRUE(KabuGetForm);
  EXPECT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(KabuGetForm));
  EXPECT_FALSE(VelmoraForm->isVisible());
  ASSERT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(KabuGetForm)) << "F2 would not reach the price window";
  ReadEndsClean(kMonday, days.size());
}

// In the morning the demo stops at the trading day before; the read passes
// today over (its close is not out) and ends clean as well.
TEST_F(DemoFirstStart, MorningReadEndsCleanOnTheDayBefore) {
  MakeDemo(kMonday, 10, 0);
  const std::vector<int32_t> days = DayFiles();
  ASSERT_FALSE(days.empty());
  EXPECT_EQ(days.back(), PrevTradingDay(kMonday));

  BoxAnswerer boxes;
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  Settle();
  ASSERT_TRUE(VelmoraForm->isVisible());
  Type(platform::VK_F1);
  ASSERT_TRUE(KabuGetForm);
  ASSERT_EQ(QApplication::activeWindow(), static_cast<QWidget*>(KabuGetForm));
  ReadEndsClean(PrevTradingDay(kMonday), days.size());
  EXPECT_TRUE(boxes.Saw("終値ベース株価は未だ作成されていません"));
}

}  // namespace
