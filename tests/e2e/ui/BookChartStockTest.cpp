// The chart draws a stock only with that stock's records when it is opened
// from the book. On the demo data, the chart shows one held stock; over it
// the book takes a new entry of another held stock in the entry window
// (F9, code, price, Enter), and a press on that entry's stock in the book
// opens the chart on it: its bars, its stock data and its trade records
// (before, the store told the chart that the new stock was the one in
// memory, and it drew the new stock's bars with the old stock's records).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <set>

#include "ChartDrive.h"
#include "WindowsRelease.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/TextGridView.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::Flush;
using velmora_test::StockAt;

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

class BookChartStock : public velmora_test::DemoChartTest<::testing::Test> {
 public:
  // One trade record of `code` posted as its buy, at `price`.
  static void TradeRecord(int32_t code, int32_t price) {
    ASSERT_TRUE(BaibaiRead(code));
    BaibaiClear(0, BaibaiBlockSize);
    BaibaiBlock[1].Hizuke = static_cast<uint16_t>(TodayDate - 30);
    BaibaiBlock[1].Kabuka = price;
    BaibaiBlock[1].Kabusu = 100;
    BaibaiBlock[1].Syukei = 1;
    store::SubjectHolder stock;
    stock.FillStock(code);
    ASSERT_TRUE(BaibaiWrite(stock.Subject()));
  }
  void BookPress(int col, int row) {
    ASSERT_TRUE(TamaForm);
    ASSERT_GT(row, 0);
    platform::TextGridView* g = TamaForm->TamaGridView;
    g->SetTopRow(row);
    Flush();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    Flush();
  }
};

TEST_F(BookChartStock, AChartOpenedFromTheRowOfTheEntryJustStoredShowsThatStocksBarsAndRecords) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  const int32_t v = MeigaraList[StockAt(1)].Code, w = MeigaraList[StockAt(3)].Code;
  Hold({v, w});
  TradeRecord(v, 11111);
  TradeRecord(w, 22222);
  // the chart on V: V's bars, stock data and trade records in memory
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  ASSERT_EQ(v, BarArray.Owner.Code);
  ASSERT_EQ(v, MeigaraData.Code);
  ASSERT_EQ(11111, BaibaiBlock[1].Kabuka);

  // the book over the chart; F9, W's code and a price, Enter
  QAction* book = DremaltForm->MenuItem("TamaCho");
  ASSERT_TRUE(book);
  book->trigger();
  Flush();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
  Flush();
  ASSERT_TRUE(KityoForm);
  dialogs_.Input(std::to_string(w)).Input("1500");
  QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
  QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
  KityoForm->FormKeyDown(Qt::Key_Return);
  Flush();
  int row = 0;
  for (int r = 1; r < TamaGrid.RowCount() && row == 0; ++r)
    if (Trim(TamaGrid.Cell(tamacol::Code, r)) == std::to_string(w)) row = r;
  ASSERT_GT(row, 0) << "the entry was not stored";

  // its stock pressed in the book: the chart on W, with W's own records
  BookPress(tamacol::Code, row);
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(w, CurMeigaraCode);
  EXPECT_EQ(w, BarArray.Owner.Code);
  EXPECT_EQ(w, MeigaraData.Code) << "the chart kept the stock data of " << MeigaraData.Code;
  EXPECT_EQ(22222, BaibaiBlock[1].Kabuka) << "the chart kept another stock's trade records";
}

}  // namespace
