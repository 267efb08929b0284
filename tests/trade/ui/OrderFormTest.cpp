// The order window offscreen, as a user meets it: the chart's order command
// adds a line, clicks on cells cycle and prompt, lines past the 29th scroll
// into view, Ins hands a line to the entry window, the broker's page opens
// only as a web address, and the copy sheet is printed to images and a PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <regex>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../OrderFixture.h"
#include "LayoutProbe.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaCho.h"
#include "chart/ChartHandoff.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtPrinter.h"
#include "platform/ui/TextGridView.h"
#include "trade/ui/OrderForm.h"

namespace order_test {
namespace {

using namespace ordercol;

class OrderFormTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    RegisterTradeWindows();
    ChartShows(1301, 301);  // the chart on the stock at the list position
    nav::Register(nav::KityoDisp, [this] { ++kityo_; });
    nav::Register(nav::TamaChoOpen, [this](int32_t) { ++tamaCho_; });
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    nav::Unregister(nav::KityoDisp);
    nav::Unregister(nav::TamaChoOpen);
    OrderTest::TearDown();
  }
  TOrderForm& Form() {
    EXPECT_TRUE(OrderForm);
    return *OrderForm;
  }
  void Key(int vk, uint8_t shift = 0) {
    auto e = platform::VkToQKeyEvent(vk, shift);
    QApplication::sendEvent(Form().OrderGridView->viewport(), e.get());
  }
  void Click(int col, int row) {
    platform::TextGridView* v = Form().OrderGridView;
    v->SetCurrent(col, row);
    const QRect r = v->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
  }
  int kityo_ = 0, tamaCho_ = 0;
};

TEST_F(OrderFormTest, ChartsCashBuyAddsALineForTheCurrentStock) {
  EXPECT_TRUE(nav::Ask(nav::OrderFormExists).has_value());
  EXPECT_FALSE(*nav::Ask(nav::OrderFormExists));
  ListTitle = "有効銘柄参考表示";  // the list the chart shows, its caption too
  GenbutuBuyClick();  // the chart's 現物買
  ASSERT_TRUE(OrderForm);
  EXPECT_TRUE(Form().isVisible());
  // the window's own caption, not the chart's, also when shown again
  EXPECT_EQ(Form().windowTitle().toStdString(), "発注");
  OrderDisp();
  EXPECT_EQ(Form().windowTitle().toStdString(), "発注");
  EXPECT_TRUE(*nav::Ask(nav::OrderFormExists));
  ASSERT_EQ(OrderLineCount, 1);
  EXPECT_EQ(Cell(Code, 1), "1301");
  EXPECT_EQ(Cell(Baibai, 1), "買");
  EXPECT_EQ(OrderFileLines().size(), 1u);
  // The head shows the account and the broker.
  EXPECT_EQ(Form().SyokenkaisyaMei->text(), QString::fromUtf8("証券A"));
  EXPECT_EQ(Form().SyokenURL->text(), QString("https://brokera.example/"));

  // F4 on a stock held in cash adds a cash sell; F6 is refused for it.
  velmora_test::ScriptedDialogs dlg;
  Key(platform::VK_F4);
  Key(platform::VK_F6);
  EXPECT_EQ(OrderLineCount, 2);
  EXPECT_EQ(Cell(Baibai, 2), "売");
  EXPECT_TRUE(dlg.Saw("貸借銘柄ではありません"));

  // Esc closes the window; the list stays in the file.
  Key(platform::VK_ESCAPE);
  QApplication::processEvents();
  EXPECT_FALSE(OrderForm);
  EXPECT_EQ(OrderFileLines().size(), 2u);
}

// The order window opened again while its file cannot be read holds nothing
// of the file: the list read before is not saved over it, an order the chart
// hands on is refused saying why, and the file stays byte for byte.
TEST_F(OrderFormTest, AnOrderFileThatCannotBeReadIsNotWrittenOver) {
  GenbutuBuyClick();
  ASSERT_TRUE(OrderForm);
  ASSERT_EQ(OrderFileLines().size(), 1u);
  Key(platform::VK_ESCAPE);
  QApplication::processEvents();
  ASSERT_FALSE(OrderForm);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(OrderFilePath(), before));

  velmora_test::ScriptedDialogs dlg;
  platform::FailReadsFrom(OrderFilePath(), 0);
  GenbutuBuyClick();  // opened again, and the chart's 現物買 handed on
  platform::FailReadsFrom("", -1);
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(OrderFilePath(), after));
  EXPECT_EQ(before, after) << "the order file was written over";
  EXPECT_TRUE(dlg.Saw("発注ファイルが読み込めていない")) << testing::PrintToString(dlg.Texts());
  EXPECT_EQ(OrderLineCount, 0) << "the window shows lines of a file it could not read";
  ASSERT_TRUE(OrderForm);
  Key(platform::VK_ESCAPE);  // its close writes nothing either
  QApplication::processEvents();
  ASSERT_TRUE(platform::ReadWholeFile(OrderFilePath(), after));
  EXPECT_EQ(before, after);
}

TEST_F(OrderFormTest, CellClicksCycleAndPrompt) {
  GenbutuBuyClick();
  velmora_test::ScriptedDialogs dlg;
  Click(Kubun, 1);
  EXPECT_EQ(Cell(Kubun, 1), "信用");
  Click(Baibai, 1);
  EXPECT_EQ(Cell(Baibai, 1), "売");
  Click(ordercol::Status, 1);
  EXPECT_EQ(Cell(ordercol::Status, 1), " ○");
  dlg.Input("1250");
  Click(Jika, 1);
  EXPECT_EQ(Trim(Cell(JikaSogaku, 1)), "125,000");
  ASSERT_EQ(dlg.Shown().size(), 1u);
  EXPECT_EQ(dlg.Shown()[0].caption, "時価訂正");
  // The grid shows what the list holds.
  const QImage img = Form().OrderGridView->RenderImage();
  EXPECT_FALSE(img.isNull());
  const auto fields = OrderFileFields(OrderFileLines().at(0));
  EXPECT_EQ(fields[Kubun - 1], "信用");
  EXPECT_EQ(Trim(fields[JikaSogaku - 1]), "125000");
}

TEST_F(OrderFormTest, ThirtyFiveLinesShowTwentyNineAndScrollToTheRest) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 35; ++i)
    lines.push_back(Line({{Name, "銘柄" + std::to_string(i)}, {Code, std::to_string(1300 + i)}}));
  WriteOrderFile(lines);
  OrderDisp();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
  EXPECT_EQ(OrderLineCount, 35);
  platform::TextGridView* v = Form().OrderGridView;
  EXPECT_EQ(v->VisibleRowCount(), 29);
  EXPECT_FALSE(v->CellRect(Name, 29).isEmpty());
  EXPECT_TRUE(v->CellRect(Name, 30).isEmpty());
  // Line 35 is reached and deleted.
  v->SetCurrent(Name, 35);
  EXPECT_FALSE(v->CellRect(Name, 35).isEmpty());
  velmora_test::ScriptedDialogs dlg;
  dlg.Yes();
  Key(platform::VK_DELETE);
  EXPECT_TRUE(dlg.Saw("35行： 銘柄35の売買記録を削除しますか？"));
  EXPECT_EQ(OrderLineCount, 34);
  EXPECT_EQ(OrderFileLines().size(), 34u);
  for (const auto& f : velmora_test::LayoutFaults(&Form())) ADD_FAILURE() << f;
  velmora_test::ShowAndShoot(&Form(), "order_window.png");
}

TEST_F(OrderFormTest, InsHandsTheLineToTheEntryWindow) {
  WriteOrderFile({Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, "  1000"}, {Torihiki, "仕掛"},
                        {Kubun, "信用"}, {Baibai, "売"}, {Jika, "   523"}, {Tesuryo, "1080"},
                        {HattyuDate, "19/09/30"}})});
  OrderDisp();
  Form().OrderGridView->SetCurrent(Name, 1);
  velmora_test::ScriptedDialogs dlg;
  dlg.No();
  Key(platform::VK_INSERT);
  EXPECT_EQ(kityo_, 0);
  dlg.Yes();
  Key(platform::VK_INSERT);
  EXPECT_TRUE(dlg.Saw("1行： 「2001 銘柄2001」 の売買記録を記帳しますか？"));
  EXPECT_EQ(kityo_, 1);
  const TamaRecordType& e = TamaRec(TamaRecCount + 2);
  EXPECT_EQ(e.Kubun, 3);
  EXPECT_EQ(e.Kabuka, 52300);
  EXPECT_EQ(e.Tesuryo, 1000);
  EXPECT_EQ(e.Shohizei, 80);
  EXPECT_NE(e.Pstn, 0);
  EXPECT_EQ(TamaCurLine, TamaRecCount + 1);

  // 玉帳 opens the book, which returns to the order window.
  QTest::mouseClick(Form().TamaChoCall, Qt::LeftButton);
  EXPECT_EQ(tamaCho_, 1);
  EXPECT_EQ(TamaCallerName, OpenerTag::OrderForm);
  EXPECT_TRUE(OrderForm);
}

// Ins on a line whose order date is empty or does not exist is refused by its
// line before the question, and no entry is filled; a line with a real date
// is posted on that date with its fee split at that date's tax rate (the
// refused lines used to go in undated, their fee split at 0 %, and the entry
// window then dated them on the book's last entry).
TEST_F(OrderFormTest, InsRefusesALineWithoutARealOrderDate) {
  auto line = [](const char* name, const char* code, const char* date) {
    return Line({{Name, name}, {Code, code}, {Kabusu, "   100"}, {Torihiki, "仕掛"}, {Kubun, "現物"},
                 {Baibai, "買"}, {Jika, "   523"}, {Tesuryo, "1100"}, {HattyuDate, date}});
  };
  WriteOrderFile({line("銘柄1301", "1301", ""), line("銘柄2001", "2001", "25/02/30"),
                  line("銘柄2001", "2001", "25/13/01"), line("銘柄2001", "2001", "2503"),
                  line("銘柄2001", "2001", "19/10/01"), line("銘柄2001", "2001", "19/09/30")});
  OrderDisp();
  struct Case {
    int row;
    const char* refusal;  // "" when posted
    int32_t date, fee, tax;
  };
  const Case cases[] = {
      {1, "1行：発注日がありません。", 0, 0, 0},
      {2, "2行：日付「25/02/30」は正しくありません。", 0, 0, 0},
      {3, "3行：日付「25/13/01」は正しくありません。", 0, 0, 0},
      {4, "4行：日付「2503」は正しくありません。", 0, 0, 0},
      {5, "", EncodeDay(2019, 10, 1), 1000, 100},  // 10 % from 2019-10-01
      {6, "", EncodeDay(2019, 9, 30), 1019, 81},   // 8 % the day before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int kityoBefore = kityo_;
    TamaRecClear(TamaRecCount + 2);
    Form().OrderGridView->SetCurrent(Name, c.row);
    velmora_test::ScriptedDialogs dlg;
    if (*c.refusal == '\0') dlg.Yes();
    Key(platform::VK_INSERT);
    if (*c.refusal != '\0') {
      ASSERT_EQ(dlg.Shown().size(), 1u);  // no question, only the refusal
      EXPECT_EQ(dlg.Shown()[0].kind, "warning");
      EXPECT_TRUE(dlg.Saw(c.refusal));
      EXPECT_EQ(kityo_, kityoBefore);
      EXPECT_EQ(TamaRec(TamaRecCount + 2).Code, 0);
      continue;
    }
    EXPECT_EQ(kityo_, kityoBefore + 1);
    const TamaRecordType& e = TamaRec(TamaRecCount + 2);
    EXPECT_EQ(e.YakujoDate, c.date);
    EXPECT_EQ(e.Tesuryo, c.fee);
    EXPECT_EQ(e.Shohizei, c.tax);
    EXPECT_EQ(e.Tesuryo + e.Shohizei, 1100);
  }
}

// Ins on a line without shares, or whose fee was never typed, is refused by
// its line before the question: no entry of 0 shares, and no fee of 0 the
// user did not type. A fee typed as 0 is posted as 0.
TEST_F(OrderFormTest, InsRefusesALineWithoutSharesOrWithoutItsFee) {
  auto line = [](const char* kabusu, const char* fee) {
    return Line({{Name, "銘柄2001"}, {Code, "2001"}, {Kabusu, kabusu}, {Torihiki, "仕掛"}, {Kubun, "現物"},
                 {Baibai, "買"}, {Jika, "   523"}, {Tesuryo, fee}, {HattyuDate, "19/10/01"}});
  };
  WriteOrderFile({line("", "1100"), line("     0", "1100"), line("   100", ""), line("   100", "  "),
                  line("   100", "0"), line("   100", "1100")});
  OrderDisp();
  struct Case {
    int row;
    const char* refusal;  // "" when posted
    int32_t shares, fee;
  };
  const Case cases[] = {
      {1, "1行：株数がありません。", 0, 0},
      {2, "2行：株数がありません。", 0, 0},
      {3, "3行：手数料がありません。", 0, 0},
      {4, "4行：手数料がありません。", 0, 0},
      {5, "", 100, 0},
      {6, "", 100, 1100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int kityoBefore = kityo_;
    TamaRecClear(TamaRecCount + 2);
    Form().OrderGridView->SetCurrent(Name, c.row);
    velmora_test::ScriptedDialogs dlg;
    if (*c.refusal == '\0') dlg.Yes();
    Key(platform::VK_INSERT);
    if (*c.refusal != '\0') {
      ASSERT_EQ(dlg.Shown().size(), 1u);  // no question, only the refusal
      EXPECT_EQ(dlg.Shown()[0].kind, "warning");
      EXPECT_TRUE(dlg.Saw(c.refusal)) << dlg.Shown()[0].text;
      EXPECT_EQ(kityo_, kityoBefore);
      EXPECT_EQ(TamaRec(TamaRecCount + 2).Code, 0);
      continue;
    }
    EXPECT_EQ(kityo_, kityoBefore + 1);
    const TamaRecordType& e = TamaRec(TamaRecCount + 2);
    EXPECT_EQ(e.Kabusu, c.shares);
    EXPECT_EQ(e.Tesuryo + e.Shohizei, c.fee);
  }
}

TEST_F(OrderFormTest, BrokersPageOpensOnlyAsAWebAddress) {
  OrderDisp();
  velmora_test::RecordingShell shell;
  velmora_test::ScriptedDialogs dlg;
  Key(platform::VK_F2);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], "https://brokera.example/");
  for (const char* bad : {"file:///etc/passwd", "calc.exe", "javascript:alert(1)", "https://a b"}) {
    Form().SyokenURL->setText(bad);
    Key(platform::VK_F2);
  }
  EXPECT_EQ(shell.opened.size(), 1u);
  // Shift+F1 steps to the next named broker and shows its address.
  Key(platform::VK_F1, platform::ssShift);
  EXPECT_EQ(Form().SyokenURL->text(), QString("https://brokerb.example/"));
}

TEST_F(OrderFormTest, BalanceTypedInShowsWithSeparatorsAndTheSum) {
  OrderDisp();
  velmora_test::ScriptedDialogs dlg;
  dlg.Input("1234567");
  QTest::mouseClick(Form().Koza_Genkin, Qt::LeftButton);
  EXPECT_EQ(Form().Koza_Genkin->text().trimmed(), QString("1,234,567"));
  EXPECT_EQ(Form().Koza_Shikin->text().trimmed(), QString("1,234,567"));
  EXPECT_EQ(TeisuRec.Kouza[0].KouzaGenkin, 1234567);
  ASSERT_EQ(dlg.Shown().size(), 1u);
  EXPECT_EQ(dlg.Shown()[0].caption, "資金残高訂正");
}

int Ink(const QImage& img, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < y1 && y < img.height(); ++y)
    for (int x = std::max(0, x0); x < x1 && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

TEST_F(OrderFormTest, CopySheetPrintedToImagesAndAPdf) {
  WriteOrderFile({Line({{Name, "銘柄1301"}, {Code, "1301"}, {Kabusu, "   100"}, {Torihiki, "仕掛"},
                        {Kubun, "現物"}, {Baibai, "買"}, {Jika, "  1250"}})});
  OrderDisp();
  platform::QtPrinterService printer;
  platform::SetPrinterService(&printer);
  printer.PrintToImages(100);
  velmora_test::ScriptedDialogs dlg;
  dlg.Input("19/09/30");
  Key(platform::VK_F11);
  ASSERT_EQ(printer.PageImages().size(), 1u);
  const QImage& p = printer.PageImages()[0];
  EXPECT_GT(p.width(), p.height());  // landscape
  p.save(QString::fromStdString(velmora_test::OutputDir() + "/order_sheet.png"));
  const float s = p.width() / 2878.0f;
  auto X = [s](int u) { return int(std::trunc(u * s)); };
  const int y0 = X(100), step = X(60), line = X(60);
  // 注文控え at x 1100 on the title line; nothing left of it there.
  EXPECT_GT(Ink(p, X(1100), X(1100) + 3 * line, y0, y0 + line), 0);
  EXPECT_EQ(Ink(p, X(700), X(1090), y0, y0 + line), 0);
  // Line 1: the code at x 600, the name at x 250, the class at x 940; the
  // gap between the code and the shares stays empty.
  const int y1 = y0 + 3 * step;
  EXPECT_GT(Ink(p, X(600), X(700), y1, y1 + line), 0);
  EXPECT_GT(Ink(p, X(250), X(580), y1, y1 + line), 0);
  EXPECT_GT(Ink(p, X(940), X(1030), y1, y1 + line), 0);
  EXPECT_EQ(Ink(p, X(600) + X(90), X(720), y1, y1 + line), 0);
  // Below the last line the page is empty.
  EXPECT_EQ(Ink(p, 0, p.width(), y1 + step + line, p.height()), 0);

  const std::string pdf = velmora_test::OutputDir() + "/order_sheet.pdf";
  if (platform::FileExists(pdf)) { ASSERT_TRUE(platform::DeleteFile(pdf)); }
  printer.PrintToPdf(pdf);
  dlg.InputCancel();
  Key(platform::VK_F11);  // cancelled: nothing printed
  EXPECT_FALSE(platform::FileExists(pdf));
  dlg.Input("19/09/30");
  Key(platform::VK_F11);
  platform::SetPrinterService(nullptr);
  const std::string bytes = velmora_test::Slurp(pdf);
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 1);
}

}  // namespace
}  // namespace order_test
