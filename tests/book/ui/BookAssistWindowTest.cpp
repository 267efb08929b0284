// The pair book and the book assistant dialog offscreen: the switch to the
// pair book and back, each assistant panel from its command, the range picked
// on the grid, the range delete from the dialog, the print and report buttons
// through the navigator, and the zoom button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaAssist.h"
#include "book/TamaBookCmd.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartRegister.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/ui/TextGridView.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

class BookAssistWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    dialogs_.AllowUnexpected(true);
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "潮見水産"}, {1302, "東和水産"}}, 100));
    std::vector<TamaRecordType> recs = {
        Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 2000000, .name = "鞘取元金"}),
        Make({.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 2, 5), .kabuka = 50000, .kabusu = 1000,
              .t = 500, .kesai = {4}, .kesaiVol = {1000}, .name = "潮見水産"}),
        Make({.pstn = 3, .code = 1302, .kind = 3, .date = EncodeDay(2024, 2, 5), .kabuka = 40000, .kabusu = 1000,
              .t = 400, .kesai = {5}, .kesaiVol = {1000}, .name = "東和水産"}),
        Make({.pstn = 4, .code = 1301, .kind = 2, .date = EncodeDay(2024, 3, 5), .kabuka = 60000, .kabusu = 1000,
              .kesai = {2}, .kesaiVol = {1000}, .name = "潮見水産"}),
        Make({.pstn = 5, .code = 1302, .kind = 9, .date = EncodeDay(2024, 3, 5), .kabuka = 35000, .kabusu = 1000,
              .kesai = {3}, .kesaiVol = {1000}, .name = "東和水産"}),
    };
    for (int k = 1; k <= 4; ++k) recs[static_cast<size_t>(k)].SayaNo = 24001;
    for (int k = 0; k < 12; ++k)
      recs.push_back(Make({.pstn = 10 + k, .code = 1301, .kind = 0, .date = EncodeDay(2024, 4, 1) + k,
                           .kabuka = 50000, .kabusu = 100, .name = "潮見水産"}));
    WriteBook(BookPath(1), Header(static_cast<uint16_t>(recs.size()), TamaBookFormatDate, 45000, "玉帳List"), recs);
    CurAccountNo = 1;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  std::string BookPath(int account) const { return TamaKirokuFolder + TamaDefaultFileName(account); }
  void Shot(QWidget* w, const std::string& name) {
    const QImage img = w->grab().toImage();
    ASSERT_FALSE(img.isNull());
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/" + name + ".png"));
  }
  void Press(int col, int row) {
    platform::TextGridView* g = TamaForm->TamaGridView;
    if (row > 0) g->SetTopRow(row);
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  void Click(QWidget* parent, const char* name) {
    auto* b = parent->findChild<QPushButton*>(name);
    ASSERT_NE(nullptr, b) << name;
    b->click();
    QApplication::processEvents();
  }
  // The row showing line n in column 0.
  int RowOfLine(int n) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(Line, r)) == std::to_string(n)) return r;
    return 0;
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

TEST_F(BookAssistWindow, ToThePairBookAndBack) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ("玉 帳", TamaForm->LabelTamaTitle->text().toStdString());
  TamaForm->ButtonSayaTama->click();
  QApplication::processEvents();
  EXPECT_EQ(1, SayaTamaMode);
  EXPECT_EQ("鞘玉帳", TamaForm->LabelTamaTitle->text().toStdString());
  EXPECT_EQ("玉 帳", TamaForm->ButtonSayaTama->text().toStdString());
  EXPECT_FALSE(TamaForm->ButtonSayaHizukeJun->isHidden());
  EXPECT_TRUE(TamaForm->ButtonDateSortSeiGyaku->isHidden());
  EXPECT_EQ("鞘番号", TamaGrid.Cell(SayaNo, 0));
  int loss = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(Margin, r)) == "損益合計") loss = r;
  ASSERT_GT(loss, 0);
  EXPECT_EQ(150000, CommaTextToInt(DelComma(Trim(TamaGrid.Cell(Profit, loss)))));
  Shot(TamaForm, "book_pair");
  // 鞘日付順 keeps the numbers of a book already in order
  TamaForm->ButtonSayaHizukeJun->click();
  QApplication::processEvents();
  EXPECT_EQ(1, SayaTamaMode);
  TamaForm->ButtonSayaTama->click();
  QApplication::processEvents();
  EXPECT_EQ(0, SayaTamaMode);
  EXPECT_EQ("玉 帳", TamaForm->LabelTamaTitle->text().toStdString());
  EXPECT_TRUE(TamaForm->ButtonSayaHizukeJun->isHidden());
  EXPECT_EQ(-1, TamaGrid.ColWidth(SayaNo));
}

TEST_F(BookAssistWindow, ThePairModeOpeningShowsThePairBook) {
  SayaTamaMode = 1;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  EXPECT_EQ(1, SayaTamaMode);
  EXPECT_EQ("鞘玉帳", TamaForm->LabelTamaTitle->text().toStdString());
  EXPECT_EQ("鞘番号", TamaGrid.Cell(SayaNo, 0));
}

TEST_F(BookAssistWindow, EachPanelFromItsCommand) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  struct Case {
    const char* command;
    const char* panel;
    const char* caption;
  };
  const Case cases[] = {
      {"TamaLineDelete", "GroupBoxKukanDEL", "指定区間消去"},
      {"MenuTamaLinePrint", "PanelLinePrint", "特定行ページ印刷"},  // the menu item reads 特定行・頁印刷
      {"TaxHandling", "PanelTaxSinkoku", "玉帳税務申告作成"},
      {"YakujyoRead", "GroupBoxYakujyoMail", "約定ＭＡＩＬ収集"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TamaForm->Run(c.command)) << c.command;
    QApplication::processEvents();
    ASSERT_TRUE(TamaAssistForm) << c.command;
    EXPECT_TRUE(TamaAssistForm->isVisible());
    EXPECT_EQ(c.caption, TamaAssistForm->windowTitle().toStdString());
    for (const char* p : {"GroupBoxKukanDEL", "PanelLinePrint", "PanelTaxSinkoku", "GroupBoxYakujyoMail", "PanelTamaZandaka"}) {
      QWidget* w = TamaAssistForm->findChild<QWidget*>(p);
      ASSERT_NE(nullptr, w) << p;
      EXPECT_EQ(std::string(p) == c.panel, !w->isHidden()) << c.command << " " << p;
    }
    QWidget* shown = TamaAssistForm->findChild<QWidget*>(c.panel);
    EXPECT_EQ(QPoint(0, 0), shown->pos());
    Shot(TamaAssistForm, std::string("book_assist_") + c.panel);
  }
  EXPECT_EQ(15, TamaAssistState.TamaKesaiKubunFilter);
  // column 23 of a ledger row: the fixed balance
  const int row = RowOfLine(3);
  ASSERT_GT(row, 0);
  TamaForm->TamaGridMouseDown(FixedBalance, row);
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  EXPECT_FALSE(TamaAssistForm->PanelTamaZandaka->isHidden());
  EXPECT_EQ("口座残高固定表示", TamaAssistForm->windowTitle().toStdString());
  EXPECT_EQ(QSize(273, 119), TamaAssistForm->size());
  EXPECT_EQ(Trim(TamaGrid.Cell(CashBalance, row)), TamaAssistForm->KozaZandaka->text().toStdString());
  Shot(TamaAssistForm, "book_assist_PanelTamaZandaka");
  // the tax panel: a report that is not there says so and leaves the flags
  TamaForm->Run("TaxHandling");
  QApplication::processEvents();
  nav::Unregister(nav::TamaZeimuSinkokuDisp);
  dialogs_.Clear();
  Click(TamaAssistForm, "ButtonTaxSinkoku");
  EXPECT_TRUE(dialogs_.Saw(nav::NotAvailableText));
  EXPECT_EQ(0, TamaDispMode & 0x20);
  // with the report registered the period and the flags go with it
  int32_t got = -1;
  nav::Register(nav::TamaZeimuSinkokuDisp, [&](int32_t doc) { got = doc; });
  Click(TamaAssistForm, "ButtonStartNextYear");
  Click(TamaAssistForm, "ButtonTaxSinkokuDocumnt");
  EXPECT_EQ(1, got);
  EXPECT_EQ(EncodeDay(YearOf(platform::Today()) + 1, 1, 1), TamaAssistState.TamaZeimuFrom);  // opened on this year
  EXPECT_EQ(0x60, TamaDispMode & 0x60);
  nav::Unregister(nav::TamaZeimuSinkokuDisp);
}

// The tax panel's stock box reads a typed code by the one reader: full width
// with its separators is that code; a separator where none belongs ("13,01",
// which a reading without separators took for 1301) or letters are refused
// naming the box and the text, and the box keeps its stock.
TEST_F(BookAssistWindow, TheTaxPanelsCodeBoxTakesFullWidthAndRefusesAMisplacedSeparator) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->Run("TaxHandling"));
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  QLineEdit* code = TamaAssistForm->EditRebataraCode;
  dialogs_.Clear();
  dialogs_.Input("１，３０２");
  QTest::mouseClick(code, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ("1302", Trim(code->text().toStdString()));
  EXPECT_EQ("東和水産", TamaAssistForm->EditRebataraConame->text().toStdString());
  for (const char* typed : {"13,01", "13O1"}) {
    dialogs_.Clear();
    dialogs_.Input(typed);
    QTest::mouseClick(code, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ("1302", Trim(code->text().toStdString())) << typed;
    EXPECT_EQ("東和水産", TamaAssistForm->EditRebataraConame->text().toStdString()) << typed;
    EXPECT_TRUE(dialogs_.Saw(std::string("「") + typed + "」")) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(dialogs_.Saw("レバタラ採録銘柄は")) << testing::PrintToString(dialogs_.Texts());
  }
}

TEST_F(BookAssistWindow, ColumnZeroPicksTheRangeAndTheDialogDeletesIt) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->Run("TamaLineDelete");
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  const int r8 = RowOfLine(8), r10 = RowOfLine(10);
  ASSERT_GT(r8, 0);
  Press(Line, r8);
  EXPECT_EQ("開始", TamaGrid.Cell(Line, r8));
  EXPECT_EQ("8", TamaAssistForm->EditDELStrtLine->text().toStdString());
  Press(Line, r10);
  EXPECT_EQ("終了", TamaGrid.Cell(Line, r10));
  EXPECT_EQ("10", TamaAssistForm->EditDELEndLine->text().toStdString());
  Shot(TamaForm, "book_assist_range_marks");
  // 解除 puts the marks back and empties the fields
  Click(TamaAssistForm, "ButtonKaijyo");
  EXPECT_EQ(8, CommaTextToInt(Trim(TamaGrid.Cell(Line, r8))));
  EXPECT_TRUE(TamaAssistForm->EditDELStrtLine->text().isEmpty());
  // picked again and deleted: the book loses three lines, its backup is named
  Press(Line, r8);
  Press(Line, r10);
  const int32_t before = TamaRecCount;
  Click(TamaAssistForm, "ButtonExsec");
  EXPECT_EQ(before - 3, TamaRecCount);
  const std::string backup = TamaAssistForm->EditHozonFile->text().toStdString();
  EXPECT_NE(std::string::npos, backup.find(DateToYyyymmdd(EncodeDay(2024, 6, 20))));
  EXPECT_TRUE(platform::FileExists(backup));
  EXPECT_EQ("終了", TamaAssistForm->ButtonStop->text().toStdString());
  Click(TamaAssistForm, "ButtonStop");
  EXPECT_FALSE(TamaAssistForm);
}

TEST_F(BookAssistWindow, LinePrintGoesThroughTheNavigator) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->Run("MenuTamaLinePrint");
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  EXPECT_EQ("1", TamaAssistForm->EditPrintStrtLine->text().toStdString());
  dialogs_.Input("3");
  QTest::mouseClick(TamaAssistForm->EditPrintStrtLine, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ("3", TamaAssistForm->EditPrintStrtLine->text().toStdString());
  nav::Unregister(nav::TamaPrintRange);
  dialogs_.Clear();
  Click(TamaAssistForm, "ButtonPrintDo");
  EXPECT_TRUE(dialogs_.Saw(nav::NotAvailableText));
  int32_t from = 0, to = 0;
  nav::Register(nav::TamaPrintRange, [&] {
    from = TamaAssistState.TamaPrintStartLine;
    to = TamaAssistState.TamaPrintEndLine;
  });
  Click(TamaAssistForm, "ButtonPrintDo");
  EXPECT_EQ(3, from);
  EXPECT_EQ(TamaGrid.RowCount() - 1, to);
  nav::Unregister(nav::TamaPrintRange);
  // 両面印刷 follows into the book window's box
  TamaAssistForm->CheckBoxRyomen->click();
  EXPECT_EQ(0, TamaAssistState.TamaRyomen);
  EXPECT_EQ("片面印刷", TamaForm->CheckBoxRyomen->text().toStdString());
}

TEST_F(BookAssistWindow, TheZoomButtonNarrowsAndRestoresTheWindow) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  const int full = TamaForm->width();
  QPushButton* zoom = TamaForm->ButtonTamaCyoTakudaiSyuKusyo;
  ASSERT_LT(zoom->x() + 50, full);
  zoom->click();
  QApplication::processEvents();
  EXPECT_EQ(zoom->x() + 50, TamaForm->width());
  EXPECT_EQ("拡大", zoom->text().toStdString());
  zoom->click();
  QApplication::processEvents();
  EXPECT_EQ(full, TamaForm->width());
  EXPECT_EQ("縮小", zoom->text().toStdString());
}


// Column 1 of the pair book: a press on a pair's "y-n" opens the spread chart
// on that pair, from the holding list, else from the former-holding list;
// a pair no list holds opens nothing.
TEST_F(BookAssistWindow, APairNumberOpensTheSpreadChartOnThatPair) {
  RegisterSayaChartCommands();
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  auto write = [](const std::string& name, const std::vector<int32_t>& tamaNos) {
    const std::string path = SayaFolder + name;
    if (platform::FileExists(path)) {
      ASSERT_TRUE(platform::DeleteFile(path));
    }
    if (tamaNos.empty()) return;
    SayaListPath = path;
    SayaListClear(0, SayaListMax);
    int32_t i = 0;
    for (int32_t no : tamaNos) {
      SayaPairRecordType p{};
      p.PairCode = 13011302 + 1000000 * i;
      p.TamaNo = no;
      p.UnitA = p.UnitB = 1;
      SayaListTable[++i] = p;
    }
    SayaListCount = i;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  };
  const struct {
    const char* what;
    std::vector<int32_t> held, former;
    std::string list;  // the list opened, "" none
    int32_t index;
  } cases[] = {
      {"held", {23001, 24001, 24002}, {24001}, "鞘保有.TRY", 2},
      {"closed", {23001}, {22005, 24001, 23002}, "鞘元保有.TRY", 1},  // highest number first
      {"in no list", {23001}, {22005}, "", 0},
  };
  SayaTamaMode = 1;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  int row = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(SayaNo, r)) == "24-001") row = r;
  ASSERT_GT(row, 0);
  for (const auto& c : cases) {
    write("鞘保有.TRY", c.held);
    write("鞘元保有.TRY", c.former);
    SayaListPath = SayaFolder + "鞘基本.TRY";
    SayaListCount = 0;
    CurSayaIndex = 0;
    TamaCallerName = OpenerTag::Title;
    dialogs_.Clear();
    Press(SayaNo, row);
    EXPECT_FALSE(dialogs_.Saw(nav::NotAvailableText)) << c.what;
    if (c.list.empty()) {
      // told which pair, and where it would have to be
      EXPECT_TRUE(dialogs_.Saw("鞘番号 24-001 の鞘は")) << c.what;
      EXPECT_TRUE(dialogs_.Saw("鞘保有.TRY")) << c.what;
      EXPECT_TRUE(dialogs_.Saw("鞘保有へ登録")) << c.what;
      EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath) << c.what;
      EXPECT_EQ(0, CurSayaIndex) << c.what;
      EXPECT_EQ(OpenerTag::Title, TamaCallerName) << c.what;
      continue;
    }
    EXPECT_EQ(SayaFolder + c.list, SayaListPath) << c.what;
    ASSERT_EQ(c.index, CurSayaIndex) << c.what;
    EXPECT_EQ(24001, SayaListTable[CurSayaIndex].TamaNo) << c.what;
    EXPECT_EQ(OpenerTag::TamaCho, TamaCallerName) << c.what;  // the chart's Esc comes back here
  }
}

// The spread chart opened from the pair book's "y-n" goes back to the book
// when it closes, unless the user closed the book in between: then to the
// title screen, not to the book opened again.
TEST_F(BookAssistWindow, TheSpreadChartOfAPairNumberReturnsToTheBookOnlyWhileItIsOpen) {
  RegisterSayaChartCommands();
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  SayaListPath = SayaFolder + "鞘保有.TRY";
  SayaListClear(0, SayaListMax);
  SayaPairRecordType pair{};
  pair.PairCode = 13011302;
  pair.TamaNo = 24001;
  pair.UnitA = pair.UnitB = 1;
  SayaListTable[1] = pair;
  SayaListCount = 1;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  int titles = 0;
  nav::Register(nav::TitleDisp, [&] { ++titles; });
  SayaTamaMode = 1;
  TamaCallerName = OpenerTag::SayaTitle;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  int row = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(SayaNo, r)) == "24-001") row = r;
  ASSERT_GT(row, 0);
  for (bool bookClosed : {false, true}) {
    SCOPED_TRACE(bookClosed ? "the book closed first" : "the book open");
    if (!TamaForm) TamaChoOpen();
    ASSERT_TRUE(TamaForm);
    Press(SayaNo, row);
    ASSERT_EQ(1, CurSayaIndex);
    if (bookClosed) {
      ASSERT_TRUE(TamaForm->Run("TamaExit"));
      QApplication::processEvents();
      ASSERT_FALSE(TamaForm);
    }
    titles = 0;
    SayaChartClose();
    QApplication::processEvents();
    EXPECT_EQ(!bookClosed, bool(TamaForm));
    EXPECT_EQ(bookClosed ? 1 : 0, titles);
  }
  nav::Unregister(nav::TitleDisp);
}

// A pair whose two legs are both open: each leg says "未決裁" once, and the
// 検算 box gives the pair its running-total row in the open section too.
TEST_F(BookAssistWindow, AnOpenPairSaysUnsettledOnceAndGetsItsRunningTotal) {
  WriteBook(BookPath(1), Header(3, TamaBookFormatDate, 45000, "玉帳List"),
            {Make({.pstn = 1, .code = 100, .date = EncodeDay(2024, 1, 5), .kabuka = 2000000, .name = "鞘取元金"}),
             Make({.pstn = 2, .code = 1301, .kind = 0, .date = EncodeDay(2024, 6, 3), .kabuka = 50000,
                   .kabusu = 1000, .t = 500, .name = "潮見水産"}),
             Make({.pstn = 3, .code = 1302, .kind = 3, .date = EncodeDay(2024, 6, 3), .kabuka = 40000,
                   .kabusu = 1000, .t = 400, .name = "東和水産"})});
  {
    ASSERT_TRUE(TamaLoad());
    TamaRec(2).SayaNo = TamaRec(3).SayaNo = 24002;
    ASSERT_TRUE(BookSave());
  }
  SayaTamaMode = 1;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  auto rowOf = [](const char* id) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(Pstn, r)) == id && !Trim(TamaGrid.Cell(Kind, r)).empty()) return r;
    return 0;
  };
  for (const char* id : {"2", "3"}) {
    const int r = rowOf(id);
    ASSERT_GT(r, 0) << id;
    EXPECT_EQ("未決裁", Trim(TamaGrid.Cell(LinkStatus, r))) << id;
  }
  auto count = [](const char* label) {
    int n = 0;
    for (int r = 1; r < TamaGrid.RowCount(); ++r) n += Trim(TamaGrid.Cell(Margin, r)) == label;
    return n;
  };
  ASSERT_EQ(1, count("損益合計"));
  EXPECT_EQ(0, count("累計損益"));
  auto* box = TamaForm->findChild<QCheckBox*>("CheckBoxKenZanDisp");
  ASSERT_NE(nullptr, box);
  box->click();
  QApplication::processEvents();
  EXPECT_EQ(1, count("累計損益"));
  // and the window shows it where the pair is
  int shown = 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(TamaGrid.Cell(Margin, r)) == "累計損益") shown = r;
  EXPECT_FALSE(TamaForm->TamaGridView->CellRect(Margin, shown).isEmpty()) << shown;
  Shot(TamaForm, "book_pair_open_running_totals");
}

// The tax panel opens on the current year.
TEST_F(BookAssistWindow, TheTaxPanelOpensOnTheCurrentYear) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->Run("TaxHandling"));
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  EXPECT_EQ(QDate(2024, 1, 1), TamaAssistForm->DateTimePickerStartDate->date());
  EXPECT_EQ(QDate(2024, 12, 31), TamaAssistForm->DateTimePickerEndDate->date());
}

// The tax panel closes with its 中止 and with Esc, before a report and after
// one (a report shows the what-if controls, and 中止 once only hid them again).
TEST_F(BookAssistWindow, TheTaxPanelClosesWithItsCancelButtonAndWithEsc) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  struct Case {
    const char* what;
    bool report, esc;
  } cases[] = {{"中止", false, false}, {"中止 after 税務申告", true, false},
               {"Esc", false, true},    {"Esc after 税務申告", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(TamaForm->Run("TaxHandling"));
    QApplication::processEvents();
    QPointer<TTamaAssistForm> panel = TamaAssistForm.data();
    ASSERT_TRUE(panel);
    if (c.report) Click(panel, "ButtonTaxSinkoku");
    if (c.esc) QTest::keyClick(panel->findChild<QPushButton*>("ButtonTaxSinkoku"), Qt::Key_Escape);
    else Click(panel, "ButtonTamaTaxCnl");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!panel || panel->isHidden());
    EXPECT_FALSE(TamaAssistForm);
  }
  // a print panel shown below the tax panel goes first, the tax panel stays
  ASSERT_TRUE(TamaForm->Run("TaxHandling"));
  QApplication::processEvents();
  Click(TamaAssistForm, "ButtonZeimuPrint");
  ASSERT_FALSE(TamaAssistForm->PanelLinePrint->isHidden());
  Click(TamaAssistForm, "ButtonTamaTaxCnl");
  ASSERT_TRUE(TamaAssistForm);
  EXPECT_TRUE(TamaAssistForm->PanelLinePrint->isHidden());
  EXPECT_FALSE(TamaAssistForm->PanelTaxSinkoku->isHidden());
  Click(TamaAssistForm, "ButtonTamaTaxCnl");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(TamaAssistForm);
}

// 検算表示: a running-total row after each pair of the pair book, and away again.
TEST_F(BookAssistWindow, TheCheckBoxShowsThePairBooksRunningTotals) {
  SayaTamaMode = 1;
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  auto* box = TamaForm->findChild<QCheckBox*>("CheckBoxKenZanDisp");
  ASSERT_NE(nullptr, box);
  EXPECT_TRUE(box->isVisibleTo(TamaForm));
  auto totals = [] {
    int n = 0;
    for (int r = 1; r < TamaGrid.RowCount(); ++r) n += Trim(TamaGrid.Cell(Margin, r)) == "累計損益";
    return n;
  };
  EXPECT_EQ("検算非表示", box->text().toStdString());
  EXPECT_EQ(0, totals());
  box->click();
  QApplication::processEvents();
  EXPECT_EQ("検算表示", box->text().toStdString());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(1, totals());
  Shot(TamaForm, "book_pair_running_totals");
  box->click();
  QApplication::processEvents();
  EXPECT_EQ("検算非表示", box->text().toStdString());
  EXPECT_EQ(0, totals());
  // the stock book has no pairs to check
  TamaForm->ButtonSayaTama->click();
  QApplication::processEvents();
  EXPECT_FALSE(box->isVisibleTo(TamaForm));
}

// What the assistant keeps beyond its panel's fields goes to disk when it is
// chosen: the folder of the execution mails picked is in the settings file
// at once, so the assistant, which a change of data folder closes, holds
// nothing that is not on disk.
TEST_F(BookAssistWindow, TheMailFolderPickedIsInTheSettingsFileAtOnce) {
  TeisuFilePath = DataFolder + "定数List141129.Dat";
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->Run("YakujyoRead"));
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  const std::string folder = DataFolder + "約定メール";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  dialogs_.File(folder + "/0620.eml");
  Click(TamaAssistForm, "ButtonMailDirSitei");
  EXPECT_EQ(folder, TamaAssistForm->EditMailFolder->text().toStdString());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, bytes));
  ASSERT_GE(bytes.size(), 2 * TeisuRecordSize);
  TeisuRecordType saved;
  std::memcpy(static_cast<void*>(&saved), bytes.data() + TeisuRecordSize, sizeof saved);
  EXPECT_EQ(folder, saved.YakujoMailDir.Get());
}

}  // namespace

// Lines picked in settlement-date order name other entries once the book is
// put back in trade-date order: the delete stops there and nothing is removed.
TEST_F(BookAssistWindow, ARangePickedInSettlementOrderIsPickedAgain) {
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaForm->Run("TamaLineDelete");
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  const int r8 = RowOfLine(8), r10 = RowOfLine(10);
  ASSERT_GT(r8, 0);
  Press(Line, r8);
  Press(Line, r10);
  TamaForm->CheckBoxKurikosiiHyoji->setChecked(false);
  TamaUkewatashiMode = 1;
  const int32_t before = TamaRecCount;
  dialogs_.AllowUnexpected(true);
  Click(TamaAssistForm, "ButtonExsec");
  EXPECT_EQ(before, TamaRecCount);
  EXPECT_EQ(0, TamaUkewatashiMode);
}

// With the entry window open the range delete waits: the window's copy sits
// after the book's last line, which a delete would move.
TEST_F(BookAssistWindow, NoRangeDeleteWhileTheEntryWindowIsOpen) {
  RegisterKityoWindows();
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  TamaCurLine = TamaRecCount + 1;
  TamaRecClear(TamaRecCount + 1);
  TamaRecClear(TamaRecCount + 2);
  ASSERT_TRUE(nav::Call(nav::KityoDisp));
  ASSERT_TRUE(KityoForm);
  TamaForm->Run("TamaLineDelete");
  QApplication::processEvents();
  ASSERT_TRUE(TamaAssistForm);
  const int r8 = RowOfLine(8), r10 = RowOfLine(10);
  ASSERT_GT(r8, 0);
  Press(Line, r8);
  Press(Line, r10);
  const int32_t before = TamaRecCount;
  dialogs_.Clear();
  Click(TamaAssistForm, "ButtonExsec");
  EXPECT_EQ(before, TamaRecCount);
  EXPECT_TRUE(dialogs_.Saw("記帳画面を閉じてから、売買行を削除して下さい。"));
  delete KityoForm.data();
}
