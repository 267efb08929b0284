// The pair book (鞘玉帳) opened first after a start, on the demo data: the
// posted pair's open legs are valued at the newest closes of the price
// store, as they are after any other window was opened first.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <optional>
#include <string>

#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "book/TamaPair.h"
#include "book/TamaStore.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;

namespace {

class PairBookValuation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    Register();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    app::ResetAllState();
  }
  // The windows as the program registers them at its start.
  static void Register() {
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    RegisterBookWindows();
  }
  // The newest stored close (yen) and its day of a stock, read from the price store.
  static void Newest(int32_t code, int32_t& close, int32_t& date) {
    ASSERT_TRUE(MeigaraListLoad());
    const int32_t i = MeigaraIndexFind(code);
    ASSERT_TRUE(i >= 1 && i <= MeigaraCount) << code;
    const platform::Result<std::optional<int32_t>> c = KabukaRingCloseRead(code, MeigaraList[i].Slot, 1000);
    const platform::Result<int32_t> d = KabukaRingDateRead(code, MeigaraList[i].Slot, 1000);
    ASSERT_TRUE(c && d) << code;
    close = c.Value().value_or(0);
    date = d.Value();
    ASSERT_GT(close, 0) << code;
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

// Pair 26-001: 1301 bought (現物買) 100 at 6,347 and 1338 sold short (信用売)
// 100 at 2,692. The program is ended and started again; the pair title's F3
// shows the pair book with both legs valued and the open section's profit.
TEST_F(PairBookValuation, TheFirstWindowAfterAStartValuesTheOpenPair) {
  const int32_t day = PrevTradingDay(PrevTradingDay(LatestDataDate));
  TamaRecordType buy = Make({.pstn = 1, .code = 1301, .kind = 0, .date = day, .kabuka = 634700, .kabusu = 100,
                             .name = "潮見"});
  TamaRecordType sell = Make({.pstn = 2, .code = 1338, .kind = 3, .date = day, .kabuka = 269200, .kabusu = 100,
                              .name = "マルセニチロ"});
  for (TamaRecordType* r : {&buy, &sell}) {
    r->SayaNo = 26001;
    r->Tani = 100;
    r->SayaUnit = 1;
  }
  CurAccountNo = 1;
  WriteBook(TamaKozaFileGet(1), Header(2, TamaBookFormatDate, day, "玉帳List"), {buy, sell});
  int32_t close1301 = 0, date1301 = 0, close1338 = 0, date1338 = 0;
  Newest(1301, close1301, date1301);
  Newest(1338, close1338, date1338);

  // the end, and a start: nothing of the session before is left
  delete VelmoraForm.data();
  QApplication::processEvents();
  app::ResetAllState();
  dialogs_.Clear();
  Register();
  new TVelmoraForm;
  ASSERT_TRUE(VelmoraForm);
  ASSERT_EQ(1, AppMode);  // the program starts in pair mode
  VelmoraForm->SayaTamaDisp->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(TamaForm);
  ASSERT_EQ(1, SayaTamaMode);

  int valued = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(tamacol::Margin, r)).find("値") != std::string::npos &&
        Trim(TamaGrid.Cell(tamacol::Margin, r)).find("洗") != std::string::npos)
      ++valued;
  EXPECT_EQ(2, valued);
  // bought at 6,347 and sold at 2,692, 100 shares each, valued at the newest closes
  const int64_t profit = (int64_t(close1301) - 6347) * 100 + (2692 - int64_t(close1338)) * 100;
  EXPECT_NE(0, profit);
  EXPECT_EQ(profit, SayaPairBookResult.Open.Profit);
}

}  // namespace
