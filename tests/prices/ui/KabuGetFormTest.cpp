// The price-acquisition window: opening, the read from its menu and the exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>

#include "FileHelpers.h"
#include "PriceFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "prices/KabukaGt.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/QtPump.h"

using namespace prices_test;

namespace {

class KabuGetFormTest : public PriceStoreTest {
 protected:
  void TearDown() override {
    velmora_test::WindowsRelease();
    PriceStoreTest::TearDown();
  }
};

TEST_F(KabuGetFormTest, OpensReadsAndReturnsToTheTitle) {
  WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const int32_t d = Day(2023, 12, 13);
  WriteDayFile(d, {DateToYyyymmdd(d) + ",1301,,潮見,東証PRM,200,210,190,205,6",
                   DateToYyyymmdd(d) + ",9997,,ワカバヤ,東証PRM,1,1,1,1,1"});
  int hidden = 0, titles = 0;
  nav::Register(nav::HideMainForm, [&] { ++hidden; });
  nav::Register(nav::TitleDisp, [&] { ++titles; });

  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(KabuGetForm->isVisible());
  EXPECT_TRUE(KabuGetForm->EscKabukaGet->isEnabled());
  EXPECT_EQ(Header(1).LastDate, d - 1);

  KabuGetForm->HiasiKabukaLoad->trigger();
  EXPECT_EQ(Header(1).LastDate, d);
  ASSERT_NE(KabuGetForm, nullptr);  // a read leaves the window open with its status
  EXPECT_TRUE(KabuGetForm->EscKabukaGet->isVisible());
  EXPECT_FALSE(KabuGetForm->ESCKabukaGetActn->isVisible());
  const QImage shot = KabuGetForm->Canvas()->Canvas().Image();
  shot.save(QString::fromStdString(velmora_test::OutputDir() + "/kabuget_after_read.png"));

  KabuGetForm->EscKabukaGet->trigger();
  EXPECT_EQ(KabuGetForm, nullptr);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(RunFlag, 0);
}

TEST_F(KabuGetFormTest, StartsTheReadAtOnceWhenTheSettingsSaySo) {
  WriteList({{1301, 1, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const int32_t d = Day(2023, 12, 13);
  WriteDayFile(d, {DateToYyyymmdd(d) + ",9997,,ワカバヤ,東証PRM,1,1,1,1,1"});
  TeisuRec.KabukaGetFlags = 32 | 8;
  KabukaShutokuStart();
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_EQ(TeisuRec.KabukaGetFlags, 32);
}

}  // namespace

namespace {

// An error inside the read (here: the anomaly folder cannot be made) is
// reported; it never escapes the window's command, and the files are closed.
TEST_F(KabuGetFormTest, ErrorInsideTheReadIsReportedAndTheWindowStays) {
  WriteList({{1301, 1, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const int32_t d = Day(2023, 12, 13);
  WriteDayFile(d, {DateToYyyymmdd(d) + ",1301,,潮見,東証PRM,2x0,210,190,205,6",
                   DateToYyyymmdd(d) + ",9997,,ワカバヤ,東証PRM,1,1,1,1,1"});
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価ＩＲＥＧ", "not a folder"));
  velmora_test::ScriptedDialogs dialogs;
  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);
  EXPECT_NO_THROW(KabuGetForm->HiasiKabukaLoad->trigger());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "warning");
  ASSERT_NE(KabuGetForm, nullptr);
  EXPECT_TRUE(KabuGetForm->EscKabukaGet->isVisible());
  for (int k = 1; k <= 4; ++k)
    for (int g = 1; g <= 9; ++g) EXPECT_FALSE(KabukaFileSet[k][g].IsOpen());
  EXPECT_EQ(Header(1).LastDate, d - 1);

  // The same when the read starts as the window opens.
  delete KabuGetForm;
  dialogs.Clear();
  TeisuRec.KabukaGetFlags = 32 | 8;
  EXPECT_NO_THROW(KabukaShutokuStart());
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_FALSE(KabukaFileSet[1][1].IsOpen());
}

}  // namespace

namespace {

// The read through the window turns the message loop by time, not at every
// line of the day file, and Esc pressed on the window still stops it inside
// the file: the day is not advanced and the window closes.
TEST_F(KabuGetFormTest, EscStopsAReadThatTurnsTheLoopByTime) {
  std::vector<StockDef> list{{1001, 1, "日経平均"}};
  int slotOf[10] = {0, 1};
  for (int32_t c = 1301; list.size() < 2999; c += 2) list.push_back({c, ++slotOf[c / 1000], "銘柄"});
  list.push_back({9997, ++slotOf[9], "ワカバヤ"});
  WriteList(list);
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  const int32_t d = Day(2023, 12, 13);
  platform::SetFixedClock(d, 18, 0);
  std::vector<std::string> lines;
  for (const StockDef& s : list)
    lines.push_back(DateToYyyymmdd(d) + "," + std::to_string(s.code) + ",,銘柄,東証PRM,100,110,90,105,5");
  WriteDayFile(d, lines);
  nav::Register(nav::TitleDisp, [] {});

  // The desktop's pump, counting the turns it is asked for.
  struct Counting : platform::QtPump {
    int turns = 0;
    void ProcessMessages() override {
      ++turns;
      platform::QtPump::ProcessMessages();
    }
  } pump;
  pump.InstallFilter();
  platform::SetEventPump(&pump);
  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);

  // Without a key the whole file is read in a few turns.
  KabuGetForm->HiasiKabukaLoad->trigger();
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_GE(pump.turns, 1);
  EXPECT_LT(pump.turns * 20, int(lines.size()));

  // Again from the day before, with Esc waiting in the window's queue: the
  // first turn inside the file takes it.
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  WriteDayFile(d, lines);
  ASSERT_NE(KabuGetForm, nullptr);
  QCoreApplication::postEvent(KabuGetForm->Canvas(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  KabuGetForm->HiasiKabukaLoad->trigger();
  platform::SetEventPump(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 12));
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_TRUE(platform::FileExists(DayFile(d)));
  EXPECT_EQ(KabuGetForm, nullptr);
}

// A re-read started from the settings window (opened with F11 or F4) that the
// collector stops leaves the stop flag set; the window still closes by
// "F1ESC:終了", by the Esc key and by its close box.
TEST_F(KabuGetFormTest, ClosesAfterAnAbortedReRead) {
  WriteList({{1301, 1, "潮見"}, {9997, 1, "ワカバヤ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  TeisuRec.KabukaGetFlags = 8;  // nothing from the price-sharing service
  RegisterPricesWindows();
  int titles = 0;
  nav::Register(nav::TitleDisp, [&] { ++titles; });
  struct Way {
    const char* what;
    QAction* TKabuGetForm::*opener;
    std::function<void(TKabuGetForm*)> close;
  } ways[] = {
      {"F11, F1ESC:終了", &TKabuGetForm::KabukaGetAdm, [](TKabuGetForm* f) { f->EscKabukaGet->trigger(); }},
      {"F11, Esc key", &TKabuGetForm::KabukaGetAdm,
       [](TKabuGetForm* f) {
         int vk = platform::VK_ESCAPE;
         f->Canvas()->onKeyDown(vk, 0);
       }},
      {"F11, close box", &TKabuGetForm::KabukaGetAdm, [](TKabuGetForm* f) { f->close(); }},
      {"F4, F1ESC:終了", &TKabuGetForm::HiasiKabukaLoadAgain, [](TKabuGetForm* f) { f->EscKabukaGet->trigger(); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.what);
    int collected = 0;
    KabukaCollectors.Past = [&](int32_t, uint8_t& stop) {
      ++collected;
      stop = 1;  // as a collector stopped by the user or by a page of another day
      return platform::Status{};
    };
    titles = 0;
    KabukaShutokuStart();
    ASSERT_NE(KabuGetForm, nullptr);
    (KabuGetForm->*w.opener)->trigger();
    ASSERT_NE(KabukaSyutokuSetteiForm, nullptr);
    KabukaSyutokuSetteiForm->RadioGroupKabukSource.SetItemIndex(0);
    KabukaSyutokuSetteiForm->SetStartDate(Day(2023, 12, 13));
    KabukaSyutokuSetteiForm->SetEndDate(Day(2023, 12, 13));
    KabukaSyutokuSetteiForm->ButtonKabukaSaiYomikomi->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(KabukaStopFlag, 1);
    ASSERT_NE(KabuGetForm, nullptr);

    w.close(KabuGetForm);
    EXPECT_EQ(KabuGetForm, nullptr);
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(KabukaStopFlag, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete KabukaSyutokuSetteiForm;
  }
}

}  // namespace

namespace {

class FirstReadTest : public KabuGetFormTest {
 protected:
  void SetUp() override {
    KabuGetFormTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 8), 500, 300, 200, 50);  // a Friday
    for (int32_t d = Day(2023, 12, 11); d <= Day(2023, 12, 15); ++d) WriteDay(d);
    nav::Register(nav::TitleDisp, [] {});
  }
  void WriteDay(int32_t d) {
    WriteDayFile(d, {DateToYyyymmdd(d) + ",1001,,日経平均,国内指数,100,110,90,105,5",
                     DateToYyyymmdd(d) + ",1301,,潮見,東証PRM,200,210,190,205,6",
                     DateToYyyymmdd(d) + ",9997,,ワカバヤ,東証PRM,1,1,1,1,1"});
  }
  std::string Kept(int32_t d) const { return df + "株価解凍/Ｙ23/Y" + DateToYymmdd(d) + ".csv"; }
  // Where each day of the week read is: moved to the keeping folder, or still waiting.
  std::string DaysOnDisk() const {
    std::string where;
    for (int32_t d = Day(2023, 12, 11); d <= Day(2023, 12, 15); ++d)
      where += platform::FileExists(Kept(d)) ? 'k' : platform::FileExists(DayFile(d)) ? 'w' : '-';
    return where;
  }
};

// Monday morning, the week before read from its day files: today has not
// closed yet. The read tells so in a message that names no site; while it
// waits, the five days are on the disk (header and keeping), so a kill then
// loses none; today is no day that could not be read: no report file, no
// red text, and the read ends with the success line.
TEST_F(FirstReadTest, TodayBeforeTheCloseIsNoFailedDay) {
  const int32_t monday = Day(2023, 12, 18);
  platform::SetFixedClock(monday, 9, 41);
  LookingDialogs dialogs;
  int32_t diskAtMessage = 0;
  std::string daysAtMessage;
  dialogs.look = [&] {
    diskAtMessage = DiskLastDate(df);
    daysAtMessage = DaysOnDisk();
  };
  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);
  KabuGetForm->HiasiKabukaLoad->trigger();

  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "info");
  EXPECT_EQ(dialogs.Shown()[0].text,
            "本日(231218)の\r終値ベース株価は未だ作成されていません。\r１５時３０分以降に株価収集が可能となります。\r\r"
            "後程、もう一度株価読込をやり直して下さい。\r\r昨日以前の株価の場合は、「F3特定日株価読込」で\r期日を指定して下さい。");
  EXPECT_EQ(diskAtMessage, Day(2023, 12, 15));
  EXPECT_EQ(daysAtMessage, "kkkkk");

  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 15));
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_TRUE(KabukaReadReport.Days.empty());
  EXPECT_FALSE(platform::FileExists(df + "株価ＩＲＥＧ/読込失敗" + DateToYymmdd(monday) + ".csv"));
  ASSERT_NE(KabuGetForm, nullptr);
  const QImage shot = KabuGetForm->Canvas()->Canvas().Image();
  shot.save(QString::fromStdString(velmora_test::OutputDir() + "/kabuget_first_read_monday.png"));
  int red = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 160 && c.green() < 90 && c.blue() < 90) ++red;
    }
  EXPECT_EQ(red, 0);
}

// A failure met after some days were read (here the report of a day cut
// short cannot be written): the days before it are on the disk when the
// failure is told.
TEST_F(FirstReadTest, DaysReadBeforeAFailureAreOnTheDiskWhenItIsTold) {
  platform::SetFixedClock(Day(2023, 12, 15), 18, 0);
  WriteDayFile(Day(2023, 12, 14), {DateToYyyymmdd(Day(2023, 12, 14)) + ",1001,,日経平均,国内指数,100,110,90,105,5"});
  ASSERT_TRUE(platform::WriteWholeFile(df + "株価ＩＲＥＧ", "not a folder"));
  LookingDialogs dialogs;
  int32_t diskAtMessage = 0;
  std::string daysAtMessage;
  dialogs.look = [&] {
    diskAtMessage = DiskLastDate(df);
    daysAtMessage = DaysOnDisk();
  };
  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);
  KabuGetForm->HiasiKabukaLoad->trigger();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, "warning");
  EXPECT_EQ(diskAtMessage, Day(2023, 12, 13));
  EXPECT_EQ(daysAtMessage, "kkkww");
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 13));
}

}  // namespace
