// The price-acquisition window: opening, the read from its menu and the exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>

#include "PriceFixture.h"
#include "prices/KabukaGtForm.h"

using namespace prices_test;

namespace {

class KabuGetFormTest : public PriceStoreTest {
 protected:
  // A test can end with the window still open, for instance when an ASSERT stops it early. No
  // event loop runs here, so deferred deletions are delivered by hand, before the base fixture is
  // torn down.
  void TearDown() override {
    if (KabuGetForm) delete KabuGetForm;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PriceStoreTest::TearDown();
  }
};

TEST_F(KabuGetFormTest, OpensReadsAndReturnsToTheTitle) {
  WriteList({{1001, 1, "日経平均"}, {1301, 2, "極洋"}, {9997, 1, "ベルーナ"}});
  // The last stored day is the 12th and the clock says the 13th at 18:00, so exactly one day is
  // left to read.
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const int32_t d = Day(2023, 12, 13);
  // The day file has rows for 1301 and 9997 but none for 1001, and the read must still advance the
  // header date.
  WriteDayFile(d, {DateToYyyymmdd(d) + ",1301,,極洋,東証PRM,200,210,190,205,6",
                   DateToYyyymmdd(d) + ",9997,,ベルーナ,東証PRM,1,1,1,1,1"});
  int hidden = 0, titles = 0;
  KabukaHideMainLink = [&] { ++hidden; };
  KabukaTitleDispLink = [&] { ++titles; };

  KabukaShutokuStart();
  ASSERT_NE(KabuGetForm, nullptr);
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(KabuGetForm->isVisible());
  EXPECT_TRUE(KabuGetForm->EscKabukaGet->isEnabled());
  // Opening the window alone reads nothing: the header still holds the 12th.
  EXPECT_EQ(Header(1).LastDate, d - 1);

  KabuGetForm->HiasiKabukaLoad->trigger();
  EXPECT_EQ(Header(1).LastDate, d);
  ASSERT_NE(KabuGetForm, nullptr);  // a read leaves the window open with its status
  EXPECT_TRUE(KabuGetForm->EscKabukaGet->isVisible());
  EXPECT_FALSE(KabuGetForm->ESCKabukaGetActn->isVisible());
  // The picture is only saved for viewing; no check compares it.
  const QImage shot = KabuGetForm->Canvas()->Canvas().Image();
  shot.save(QString::fromStdString(velmora_test::OutputDir() + "/kabuget_after_read.png"));

  // The exit action must clear the global pointer, call the title hook once and leave RunFlag at
  // 0.
  KabuGetForm->EscKabukaGet->trigger();
  EXPECT_EQ(KabuGetForm, nullptr);
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(RunFlag, 0);
}

TEST_F(KabuGetFormTest, StartsTheReadAtOnceWhenTheSettingsSaySo) {
  WriteList({{1301, 1, "極洋"}, {9997, 1, "ベルーナ"}});
  WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
  platform::SetFixedClock(Day(2023, 12, 13), 18, 0);
  const int32_t d = Day(2023, 12, 13);
  WriteDayFile(d, {DateToYyyymmdd(d) + ",9997,,ベルーナ,東証PRM,1,1,1,1,1"});
  // Bit 8 asks for the read at once and is used up by it: 40 goes in and 32 remains, so the other
  // bit survives.
  TeisuRec.KabukaGetFlags = 32 | 8;
  KabukaShutokuStart();
  // No menu action is triggered here, so the start call itself must have finished the read before
  // returning.
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_EQ(TeisuRec.KabukaGetFlags, 32);
}

}  // namespace
