// The stock list window's commands through its widgets: cell clicks with the
// edit lock closed and open, F4 exclusion with Yes and No, F3 under a margin
// list, a row click opening the chart, and the list printed into page images
// and a PDF.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <regex>

#include "FileHelpers.h"
#include "LayoutProbe.h"
#include "MeigaraListFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "lists/MeigaraListOut.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/Files.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"

namespace lists_test {
namespace {

class MeigaraListCmdFormTest : public MeigaraListTest {
 protected:
  void SetUp() override {
    MeigaraListTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    ScreenWidth = 1920;
    ScreenHeight = 1080;
    RegisterMeigaraListWindows();
    nav::Register(nav::ChartDisp, [this] { charts_.push_back(CurMeigaraIndex); });
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    CurMeigaraIndex = 2;
  }
  void TearDown() override {
    nav::Unregister(nav::ChartDisp);
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    MeigaraListTest::TearDown();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A left click on a body cell of the shown grid, with keys held.
  static void ClickCell(int col, int row, Qt::KeyboardModifiers keys = {}) {
    platform::TextGridView* g = MeigaraListForm->Grid();
    g->SetCurrent(col, row);  // scrolled into view
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, keys, r.center());
    Flush();
  }
  static void Run(const char* item) {
    ASSERT_TRUE(MeigaraListForm);
    QAction* a = MeigaraListForm->Item(item);
    ASSERT_TRUE(a) << item;
    a->trigger();
    Flush();
  }
  std::vector<int32_t> charts_;
};

TEST_F(MeigaraListCmdFormTest, CorrectionsOnlyWithTheLockOpen) {
  MeigaraListDisp();
  QPointer<TMeigaraListForm> f = MeigaraListForm;
  // Lock closed: the name cell opens the stock in the chart and releases the window.
  ClickCell(3, 3);
  EXPECT_EQ(charts_, (std::vector<int32_t>{3}));
  EXPECT_FALSE(f);
  EXPECT_TRUE(dialogs_.Shown().empty());

  MeigaraListDisp();
  f = MeigaraListForm;
  EXPECT_EQ(f->Item("CrrctnAuth")->text().toStdString(), "F2登録修正不可");
  EXPECT_FALSE(f->Item("MeigaraJyogai")->isVisible());
  Run("CrrctnAuth");
  EXPECT_EQ(MeigaraEditEnabled, 1);
  EXPECT_EQ(f->Item("CrrctnAuth")->text().toStdString(), "F2登録修正可能");
  EXPECT_TRUE(f->Item("MeigaraJyogai")->isVisible());
  dialogs_.Input("訂正後の名前");
  ClickCell(3, 3);
  ASSERT_TRUE(f);
  EXPECT_EQ(charts_.size(), 1u);
  EXPECT_EQ(MasterRec(2001).Name.Get(), "訂正後の名前");
  EXPECT_EQ(MeigaraGrid.Cell(3, 3), "訂正後の名前");
  // A refused code tells why and keeps the cell.
  dialogs_.Input("9999");
  ClickCell(1, 3);
  EXPECT_TRUE(dialogs_.Saw("1,001～9,998"));
  EXPECT_EQ(MeigaraGrid.Cell(1, 3), "2001");
  EXPECT_EQ(MasterRec(2001).Code, 2001);
  // Closing the lock again hides the exclusion; a new window starts closed.
  Run("CrrctnAuth");
  EXPECT_EQ(MeigaraEditEnabled, 0);
  EXPECT_FALSE(f->Item("MeigaraJyogai")->isVisible());
  Run("CrrctnAuth");
  Run("ExitMeigara");
  MeigaraListDisp();
  EXPECT_EQ(MeigaraEditEnabled, 0);
}

TEST_F(MeigaraListCmdFormTest, FaiRowClickClosesAndOpensTheChartOnTheEntryAbove) {
  FaiListDisp();
  QPointer<TMeigaraListForm> f = MeigaraListForm;
  ClickCell(1, 5);
  EXPECT_EQ(charts_, (std::vector<int32_t>{4}));
  ASSERT_TRUE(f);  // closed: hidden, kept
  EXPECT_FALSE(f->isVisible());
}

TEST_F(MeigaraListCmdFormTest, ExclusionWithYesAndWithNo) {
  ShosaiMeigaraListDisp();
  Run("CrrctnAuth");
  dialogs_.Input("2001").No();
  Run("MeigaraJyogai");
  EXPECT_FALSE(MasterRec(2001).Jyotai & 16);
  dialogs_.Input("2001").Yes();
  Run("MeigaraJyogai");
  EXPECT_TRUE(MasterRec(2001).Jyotai & 16);
  EXPECT_TRUE(dialogs_.Saw("2001:銘柄2001銘柄除外します。"));
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraListMode, ListModeShosai);
  EXPECT_TRUE(MeigaraListForm->isVisible());
  EXPECT_EQ(ListTitle, "総銘柄");
}

TEST_F(MeigaraListCmdFormTest, ListBitClearingUnderTheMarginBuyList) {
  for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].SinyoListFlags |= 0x80;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MeigaraList[1] = MeigaraList[3];  // 2001
  MeigaraList[2] = MeigaraList[7];  // 8306
  ListEndAt(2);
  ListTitle = "信用買銘柄";
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm->Item("RegistAllKaijyo")->isVisible());
  Run("RegistAllKaijyo");  // lock closed: nothing
  EXPECT_TRUE(dialogs_.Shown().empty());
  Run("CrrctnAuth");
  dialogs_.Yes();
  Run("RegistAllKaijyo");
  EXPECT_EQ(MasterRec(2001).SinyoListFlags, 16);
  EXPECT_EQ(MasterRec(8306).SinyoListFlags, 0);
  EXPECT_EQ(MasterRec(1301).SinyoListFlags, 0x80);  // not in the list
  EXPECT_EQ(charts_.size(), 1u);
}

int PdfPages(const std::string& path) {
  const std::string bytes = velmora_test::Slurp(path);
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

int Ink(const QImage& img, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < y1 && y < img.height(); ++y)
    for (int x = std::max(0, x0); x < x1 && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

TEST_F(MeigaraListCmdFormTest, PrintedIntoPageImagesAndAPdf) {
  platform::QtPrinterService printer;
  platform::SetPrinterService(&printer);
  printer.PrintToImages(100);
  SetList(PlainStocks(541));
  MeigaraListDisp();
  // F11 reaches the print command though its own item is hidden.
  MeigaraListForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(MeigaraListForm));
  QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_F11);
  Flush();
  EXPECT_EQ(printer.DocumentsEnded(), 2);
  ASSERT_EQ(printer.PageImages().size(), 1u);  // the last job: entry 541 alone
  printer.PageImages()[0].save(QString::fromStdString(velmora_test::OutputDir() + "/meigara_list_print_p2.png"));

  SetList(PlainStocks(540));
  Run("ListPrint2");
  ASSERT_EQ(printer.PageImages().size(), 1u);
  const QImage& p = printer.PageImages()[0];
  p.save(QString::fromStdString(velmora_test::OutputDir() + "/meigara_list_print.png"));
  const double r = 2.95 * p.width() / 2878.0;
  auto U = [r](double u) { return int(std::lround(u * r)); };
  // Entry 90 on the last line of column 0, entry 91 at the top of column 1, nothing below line 90.
  EXPECT_GT(Ink(p, U(30), U(180), U(1355), U(1368)), 0);
  EXPECT_GT(Ink(p, U(190), U(340), U(20), U(33)), 0);
  EXPECT_EQ(Ink(p, 0, p.width(), U(1372), p.height()), 0);
  // Line numbers left of column 0.
  EXPECT_GT(Ink(p, 0, U(28), U(20), U(1368)), 0);

  SetList(PlainStocks(50));
  Run("ListPrint2");
  const QImage& s = printer.PageImages()[0];
  EXPECT_GT(Ink(s, 0, U(28), U(20), U(1368)), 0);  // a one-column list is numbered too
  EXPECT_GT(Ink(s, U(30), U(180), U(20), U(33)), 0);

  const std::string pdf = velmora_test::OutputDir() + "/meigara_list_print.pdf";
  if (platform::FileExists(pdf)) {
    ASSERT_TRUE(platform::DeleteFile(pdf));
  }
  printer.PrintToPdf(pdf);
  SetList(PlainStocks(540));
  Run("ListPrint2");
  EXPECT_EQ(PdfPages(pdf), 1);
  SetList(PlainStocks(541));
  Run("ListPrint2");  // two jobs: the PDF holds the last one
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(printer.DocumentsEnded(), 2 + 1 + 1 + 1 + 2);
  platform::SetPrinterService(nullptr);
}

TEST_F(MeigaraListCmdFormTest, CsvItemWritesTheDetailedListIntoTheCsvFolder) {
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm->Item("CSVMeigaraMake")->isEnabled());
  BarArray[1000].Date = 45000;
  CurBarIndex = 1000;
  dialogs_.InputCancel().Yes();
  Run("CSVMeigaraMake");
  const std::string path = DataFolder + "ＣＳＶ/総銘柄230315.csv";
  ASSERT_TRUE(platform::FileExists(path));
  EXPECT_EQ(velmora_test::Slurp(path), MeigaraCsvText());
  EXPECT_EQ(MeigaraListMode, ListModeShosai);
}

}  // namespace
}  // namespace lists_test
