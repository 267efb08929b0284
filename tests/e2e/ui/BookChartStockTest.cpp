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

#include "../../print/ui/TextBoxPrinter.h"
#include "ChartDrive.h"
#include "TextProbe.h"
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
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartPlan.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/TextGridView.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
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

// A stock bought today before today's prices are read (the demo's moment is
// before the close: the newest bar is the day before), its chart opened from
// the book. The position-plan panel counts and values the position from the
// newest bar there is: it read 「仕掛日数 -46,391日」, 値洗株価 0 and a 値洗
// with no date, and the plan's price lines ran through 「値洗株価」 and
// 「損失」. The printed chart's panel shows the plan with no line through it.
TEST_F(BookChartStock, APositionBoughtBeforeTodaysPricesIsValuedAtTheNewestBar) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  const int32_t code = MeigaraList[StockAt(1)].Code;
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  // bought at the last close: the plan's levels lie on the chart's scale
  int32_t close = 0;
  for (int32_t i = 1; i <= 1001; ++i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) close = BarArray[i].Close;
  ASSERT_GT(close, 0);
  const int row = BookBuy(code, std::to_string(close));
  ASSERT_GT(row, 0) << "the entry was not stored";
  BookPress(tamacol::Code, row);
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(code, CurMeigaraCode);
  ASSERT_EQ(MeigaraData.Shikake1Date, TodayDate) << "the buy is the plan 「固定」";
  int32_t newest = 0;
  for (int32_t i = 1; i <= 1001; ++i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) newest = i;
  ASSERT_GT(newest, 0);
  ASSERT_LT(int32_t(BarArray[newest].Date), TodayDate) << "the demo's moment has today's prices";

  platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
  velmora_test::TextProbe probe(canvas);
  const auto show = ChartWindowLink.Show;
  ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
  ChartCanvas = &probe;
  ChartDraw();
  ChartWindowLink.Show = show;
  ChartCanvas = &canvas;
  canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/plan-panel-bought-today.png"));
  // the text right of a label of the panel, on its line
  auto valueOf = [&probe](const std::string& label) -> std::string {
    const auto found = probe.Find(label);
    if (found.empty()) return "<no " + label + ">";
    const auto& l = found.front();
    std::string v;
    int at = INT32_MAX;
    for (const auto& t : probe.texts)
      if (t.top == l.top && t.left >= l.right && t.left < at) at = t.left, v = t.text;
    return v;
  };
  EXPECT_FALSE(probe.Find("固定仕掛").empty()) << "no plan panel";
  EXPECT_EQ(valueOf("値洗株価"), Trim(FormatNum2(BarArray[newest].Close, 8)));
  const auto mark = probe.Find("値洗");
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(SikakeMark.KessaiDay2, int32_t(BarArray[newest].Date));
  EXPECT_FALSE(probe.Find(DateToYmd(BarArray[newest].Date)).empty()) << "the 値洗 row's date";
  // held since today: no days yet, the rate alone
  EXPECT_TRUE(probe.Find("仕掛日数").empty()) << valueOf("仕掛日数");
  EXPECT_FALSE(probe.Find("損失率").empty() && probe.Find("利益率").empty());
  const int32_t shares = MeigaraData.Shikake1Kabusu;
  ASSERT_GT(shares, 0);
  const int32_t profit = (BarArray[newest].Close - close) * shares;
  EXPECT_EQ(valueOf(profit > 0 ? "利益" : "損失"), Trim(FormatNum2(profit, 8)));
  auto panel = [](const velmora_test::TextProbe::Box& b) { return b.left >= PlanPanelX - 10 && b.top >= 43; };
  for (const std::string& f : probe.Overprints(panel)) ADD_FAILURE() << f;

  // printed: the plan's rows in the page's column, no line through them
  platform::InstallQtPrinter();
  const std::string pdf = velmora_test::OutputDir() + "/plan-panel-bought-today.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  {
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_EQ(drawn.probes.size(), 1u);
    const velmora_test::TextProbe& page = *drawn.probes[0];
    const auto entry = page.Find("固定仕掛");
    ASSERT_FALSE(entry.empty()) << "no plan on the page";
    const int column = entry.front().left - 20, top = entry.front().top;
    auto rows = [column, top](const velmora_test::TextProbe::Box& b) { return b.left >= column && b.top >= top; };
    for (const std::string& f : page.Overprints(rows)) ADD_FAILURE() << "printed: " << f;
    EXPECT_TRUE(page.Find("仕掛日数").empty());
  }
  platform::QtPrinter()->PrintToDesktop();
}

}  // namespace
