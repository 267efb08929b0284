// The entry window offscreen, driven as a user drives it: clicks on its
// boxes answered through scripted prompts, keys, buttons; the book read back
// from its file; the layout per kind read from the widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QWheelEvent>

#include <cstring>
#include <functional>

#include "BookFixture.h"
#include "LayoutProbe.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/TamaBookCmd.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/WindowPlace.h"
#include "store/ListIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

class KityoWindow : public ::testing::Test {
 protected:
  DataFolderFixture folder;
  int gridDraws = 0;

  void SetUp() override {
    CurAccountNo = 1;
    TeisuRec.Kouza[0].KouzaFile.Set("");
    ASSERT_TRUE(TamaLoad());
    MeigaraCount = 1;
    MeigaraList[1] = MeigaraRecordType{};
    MeigaraList[1].Code = 7233;
    MeigaraList[1].Name.Set("ミナト自動車");
    MeigaraList[1].Tani = 100;
    MeigaraList[1].Torihiki = 1 | 2;
    // the book window's grid: one row per entry, its id in column 29
    nav::Register(nav::TamaGridDisp, [this] {
      ++gridDraws;
      TamaGrid.SetSize(tamacol::Count, TamaRecCount + 1);
      for (int32_t k = 1; k <= TamaRecCount; ++k) {
        TamaGrid.Set(tamacol::Code, k, std::to_string(TamaRec(k).Code));
        TamaGrid.Set(tamacol::Pstn, k, std::to_string(TamaRec(k).Pstn));
      }
    });
    RegisterKityoWindows();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
  }
  void BookOf(std::initializer_list<E> entries) {
    Book(entries);
    ASSERT_TRUE(BookSave());
    nav::Call(nav::TamaGridDisp);
  }
  // The book window's F9: a cleared working copy on the line after the book.
  void F9() {
    TamaCurLine = TamaRecCount + 1;
    TamaRecClear(TamaRecCount + 1);
    TamaRecClear(TamaRecCount + 2);
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
    ASSERT_TRUE(KityoForm);
  }
  // The book window's F7 or click on an entry.
  void F7(int32_t id) {
    TamaCurLine = Slot(id);
    KityoWork() = TamaRec(TamaCurLine);
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
  }
  TKityoForm* F() { return KityoForm; }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  void Key(int key) { QTest::keyClick(F()->KabukaEdit, Qt::Key(key)); }
  static std::string T(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
  void SetTradeDate(int y, int m, int d) {
    F()->DateTimePicker1->setDate(QDate(y, m, d));
    emit F()->DateTimePicker1->editingFinished();
  }
  void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(KityoWindow, F9CodePriceSharesFeeAndEnterStoreTheEntry) {
  BookOf({{.pstn = 1, .code = 6771, .date = EncodeDay(2015, 5, 1), .kabusu = 100}});
  F9();
  {
    ScriptedDialogs dialogs;
    dialogs.Input("７２３３").Input("2,500.5").Input("300").Input("360");
    Click(F()->CodeEdit);
    EXPECT_EQ("ミナト自動車", F()->ConameEdit->currentText().toStdString());
    EXPECT_EQ("100", T(F()->VolEdit));  // the trading unit
    SetTradeDate(2015, 6, 1);
    Click(F()->KabukaEdit);
    Click(F()->VolEdit);
    Click(F()->FeeEdit);
    EXPECT_EQ("28", T(F()->SyohiTaxEdit));  // the tax of the trade date
  }
  Key(Qt::Key_Return);
  EXPECT_EQ(1, gridDraws - 1);
  // the book as the store reads it back
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(2, TamaRecCount);
  const TamaRecordType& r = TamaRec(2);
  EXPECT_EQ(7233, r.Code);
  EXPECT_EQ(2, r.Pstn);
  EXPECT_EQ(250050, r.Kabuka);
  EXPECT_EQ(300, r.Kabusu);
  EXPECT_EQ(360, r.Tesuryo);
  EXPECT_EQ(28, r.Shohizei);
  EXPECT_EQ(EncodeDay(2015, 6, 1), r.YakujoDate);
  EXPECT_EQ(AddTradingDays(EncodeDay(2015, 6, 1), 3), r.UkewatashiDate);
  // the book window shows it
  EXPECT_EQ("2", TamaGrid.Cell(tamacol::Pstn, 2));
  // the window stays, now on the stored entry
  ASSERT_TRUE(F());
  EXPECT_EQ("2", T(F()->EditLineNbr));
  EXPECT_EQ("2", T(F()->EditTamaNbr));
}

// Letters and numbers too large for the price or share box are refused with
// the box's range; the entry keeps what it had.
TEST_F(KityoWindow, PriceAndSharesOutsideTheirRangeAreRefusedAndChangeNothing) {
  BookOf({{.pstn = 1}});
  F9();
  ScriptedDialogs dialogs;
  dialogs.Input("7233").Input("500").Input("1000");
  Click(F()->CodeEdit);
  Click(F()->KabukaEdit);
  Click(F()->VolEdit);
  ASSERT_EQ(50000, KityoWork().Kabuka);
  ASSERT_EQ(1000, KityoWork().Kabusu);
  const struct {
    QLineEdit* box;
    const char* typed;
    const char* range;
  } cases[] = {
      {F()->KabukaEdit, "abc", "株価は 0～9,999,999 の範囲"},
      {F()->KabukaEdit, "99999999999", "株価は 0～9,999,999 の範囲"},
      {F()->KabukaEdit, "30000000", "株価は 0～9,999,999 の範囲"},
      {F()->VolEdit, "9999999999", "株数は 0～999,999,999 の範囲"},
      {F()->VolEdit, "1O0", "株数は 0～999,999,999 の範囲"},
  };
  for (const auto& c : cases) {
    dialogs.Input(c.typed);
    Click(c.box);
    EXPECT_TRUE(dialogs.Saw(c.range)) << c.typed;
    EXPECT_TRUE(dialogs.Saw(std::string("「") + c.typed + "」")) << c.typed;
    EXPECT_EQ(50000, KityoWork().Kabuka) << c.typed;
    EXPECT_EQ(1000, KityoWork().Kabusu) << c.typed;
  }
  EXPECT_EQ("500", T(F()->KabukaEdit));
}

// Every figure the window asks for is read by the one reader: typed in full
// width with its separators it is that figure; a separator where none belongs
// ("1,5", which a reading without separators took for 15) is refused, naming
// the box and the answer, and the entry keeps what it had.
TEST_F(KityoWindow, FigurePromptsTakeFullWidthAndRefuseAMisplacedSeparator) {
  BookOf({{.pstn = 1, .code = 7233, .date = EncodeDay(2020, 3, 2), .kabusu = 100}});
  F7(1);
  using Get = int64_t (*)(const TamaRecordType&);
  const struct {
    QLineEdit* box;
    uint16_t code;
    uint8_t kind;
    const char* wide;
    int64_t value;
    const char* name;
    Get get;
  } cases[] = {
      {F()->KabukaEdit, 400, 0, "１，２００", 1200, "金額",
       [](const TamaRecordType& r) -> int64_t { return r.Kabuka; }},
      {F()->FeeEdit, 7233, 0, "１，２００", 1200, "仕掛手数料",
       [](const TamaRecordType& r) -> int64_t { return r.Tesuryo; }},
      {F()->SyohiTaxEdit, 7233, 0, "１２０", 120, "仕掛消費税",
       [](const TamaRecordType& r) -> int64_t { return r.Shohizei; }},
      {F()->SettleFeeEdit, 7233, 9, "２，５００", 2500, "決裁手数料",
       [](const TamaRecordType& r) -> int64_t { return r.Tesuryo; }},
      {F()->AdmEdit, 7233, 9, "１，３００", 1300, "管理費",
       [](const TamaRecordType& r) -> int64_t { return r.Kanrihi; }},
      {F()->KinriEdit, 7233, 9, "１，４００", 1400, "金利逆日歩配当",
       [](const TamaRecordType& r) -> int64_t { return r.Kinri; }},
      {F()->JotoTaxEdit, 7233, 9, "１，５００", 1500, "譲渡税",
       [](const TamaRecordType& r) -> int64_t { return r.JotoTax; }},
      {F()->TorihikiTaxEdit, 7233, 9, "１，６００", 1600, "取引税",
       [](const TamaRecordType& r) -> int64_t { return r.TorihikiTax; }},
      {F()->EditSayaUnit, 7233, 0, "１，０００", 1000, "UNIT",
       [](const TamaRecordType& r) -> int64_t { return r.SayaUnit; }},
      {F()->EditRironKabuka, 7233, 0, "１，２３４．５", 123450, "理論株価",
       [](const TamaRecordType& r) -> int64_t { return r.RironKabuka; }},
      {F()->EditSayaNo, 7233, 0, "１２", 20012, "鞘番号", [](const TamaRecordType& r) -> int64_t { return r.SayaNo; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KityoWork().Code = c.code;
    KityoWork().Kubun = c.kind;
    ScriptedDialogs dialogs;
    dialogs.AllowUnexpected(true);  // a changed pair number asks whether the others follow: No
    dialogs.Input(c.wide);
    Click(c.box);
    EXPECT_EQ(c.value, c.get(KityoWork()));
    dialogs.Clear();
    dialogs.Input("1,5");
    Click(c.box);
    EXPECT_EQ(c.value, c.get(KityoWork()));
    EXPECT_TRUE(dialogs.Saw("「1,5」")) << testing::PrintToString(dialogs.Texts());
    EXPECT_TRUE(dialogs.Saw(std::string(c.name) + "は")) << testing::PrintToString(dialogs.Texts());
  }
  // the code prompt: a full-width code is that code, a misplaced separator no code at all
  KityoWork().Kubun = 0;
  ScriptedDialogs dialogs;
  dialogs.Input("７，２３３").Input("72,03");
  Click(F()->CodeEdit);
  EXPECT_EQ(7233, KityoWork().Code);
  EXPECT_EQ(7233, CurMeigaraCode);
  CurMeigaraCode = 0;
  Click(F()->CodeEdit);
  EXPECT_EQ(0, CurMeigaraCode);
  EXPECT_TRUE(dialogs.Saw("「72,03」")) << testing::PrintToString(dialogs.Texts());
  EXPECT_TRUE(dialogs.Saw("銘柄Ｃｏｄｅは")) << testing::PrintToString(dialogs.Texts());
}

TEST_F(KityoWindow, EscOnANewEntryDropsItsRowAndClosesTheWindow) {
  BookOf({{.pstn = 1}});
  F9();
  TamaGrid.SetRowCount(TamaRecCount + 3);  // the book window's blank row for it
  SetTradeDate(2024, 2, 2);
  Key(Qt::Key_Escape);
  Gone();
  EXPECT_FALSE(KityoForm);
  EXPECT_EQ(2, TamaGrid.RowCount());
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_EQ(0, TamaCurLine);
  EXPECT_EQ(EncodeDay(2024, 2, 2), KityoLastDate);
}

// A stray Enter on a new entry before its code once stored an empty entry.
// The book's display drops entries without a code, so the window was left
// editing an entry that was gone: 記帳可 then answered 「訂正する記帳が玉帳に
// 見つかりません」 and Esc no longer kept the date shown for the next F9.
// Enter without a code stores nothing and says why; the entry stays new.
TEST_F(KityoWindow, EnterBeforeTheCodeStoresNothingAndTheEntryStaysNew) {
  BookOf({{.pstn = 1, .code = 6771, .date = EncodeDay(2026, 12, 1), .kabuka = 100000, .kabusu = 100}});
  KityoLastDate = 0;
  ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  // the book window itself: its display (which drops entries without a code
  // before it draws) and its F9
  RegisterBookWindows();
  TamaChoOpen();
  ASSERT_TRUE(TamaForm);
  const auto f9 = [this] {
    ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
    ASSERT_TRUE(F());
  };
  f9();
  EXPECT_EQ(QDate(2026, 12, 1), F()->DateTimePicker1->date());  // the last stored entry's
  dialogs.Clear();
  Key(Qt::Key_Return);
  EXPECT_TRUE(dialogs.Saw("銘柄ＣＯＤＥが有りません。記帳しませんでした。"));
  EXPECT_EQ(1, TamaRecCount);
  EXPECT_TRUE(KityoIsNew());
  // Esc keeps the date shown for the next new entry
  SetTradeDate(2026, 12, 2);
  Key(Qt::Key_Escape);
  Gone();
  ASSERT_FALSE(F());
  f9();
  EXPECT_EQ(QDate(2026, 12, 2), F()->DateTimePicker1->date());
  // the same stray Enter, then a buy typed in full and fixed with 記帳可
  dialogs.Clear();
  Key(Qt::Key_Return);
  dialogs.Input("7233").Input("4880").Input("200");
  Click(F()->CodeEdit);
  Click(F()->KabukaEdit);
  Click(F()->VolEdit);
  Click(F()->KichoKotei);
  EXPECT_FALSE(dialogs.Saw("訂正する記帳が玉帳に見つかりません"));
  Gone();
  EXPECT_FALSE(F());  // fixed: the window is left
  // the book window shows it
  bool shown = false;
  for (int r = 1; r < TamaGrid.RowCount(); ++r) shown = shown || Trim(TamaGrid.Cell(tamacol::Code, r)) == "7233";
  EXPECT_TRUE(shown);
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(2, TamaRecCount);
  const TamaRecordType& r = TamaRec(TamaCodeFind(7233));
  EXPECT_EQ(7233, r.Code);
  EXPECT_EQ(488000, r.Kabuka);
  EXPECT_EQ(200, r.Kabusu);
  EXPECT_EQ(EncodeDay(2026, 12, 2), r.YakujoDate);
  EXPECT_EQ(1, r.Kotei);
}

// The window opens where it was left, opening after opening. Its place was
// kept by the frame's corner and put back as the client area's, so it
// climbed by the frame's height at each opening until it met the screen's top.
TEST_F(KityoWindow, TheWindowOpensWhereItWasLeft) {
  BookOf({{.pstn = 1}});
  F9();
  QApplication::processEvents();
  platform::PlaceKept(F(), QRect(300, 200, F()->width(), F()->height()));
  QApplication::processEvents();
  const QPoint left = F()->pos();
  const QRect client = F()->geometry();
  for (int opening = 1; opening <= 3; ++opening) {
    Key(Qt::Key_Escape);
    Gone();
    ASSERT_FALSE(F());
    F9();
    QApplication::processEvents();
    EXPECT_EQ(left, F()->pos()) << "opening " << opening;
    EXPECT_EQ(client.topLeft(), F()->geometry().topLeft()) << "opening " << opening;
  }
}

TEST_F(KityoWindow, APickerLeftWithItsDateUnchangedKeepsTheSettlementDate) {
  const int32_t trade = EncodeDay(2024, 5, 1), settle = EncodeDay(2024, 5, 10);
  BookOf({{.pstn = 1, .code = 7233, .date = trade, .kabusu = 100}});
  TamaRec(1).UkewatashiDate = settle;  // a settlement date of its own
  ASSERT_TRUE(BookSave());
  F7(1);
  // the trade date picker gets and loses the focus without a change
  emit F()->DateTimePicker1->editingFinished();
  EXPECT_EQ(settle, KityoWork().UkewatashiDate);
  Key(Qt::Key_Return);
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(settle, TamaRec(Slot(1)).UkewatashiDate);
}

// The settlement date follows each change of the trade date, however the
// user makes it, and Enter stores what the two boxes show.
TEST_F(KityoWindow, TheSettlementDateFollowsEveryChangeOfTheTradeDate) {
  const int32_t opened = EncodeDay(2024, 5, 1);
  struct Case {
    const char* how;
    uint16_t code;
    int32_t trade;  // the trade date the change gives
    std::function<void(QDateEdit*)> change;
  };
  auto wheel = [](QDateEdit* d, int steps) {
    QWheelEvent e(QPointF(5, 5), d->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(d, &e);
  };
  const Case cases[] = {
      {"Up key on the day", 7233, EncodeDay(2024, 5, 2),
       [](QDateEdit* d) {
         d->setCurrentSection(QDateTimeEdit::DaySection);
         QTest::keyClick(d, Qt::Key_Up);
       }},
      {"Up key on the month", 7233, EncodeDay(2024, 6, 1),
       [](QDateEdit* d) {
         d->setCurrentSection(QDateTimeEdit::MonthSection);
         QTest::keyClick(d, Qt::Key_Up);
       }},
      {"wheel on the day", 7233, EncodeDay(2024, 5, 3),
       [&](QDateEdit* d) {
         d->setCurrentSection(QDateTimeEdit::DaySection);
         wheel(d, 2);
       }},
      {"typed", 7233, EncodeDay(2024, 11, 20),
       [](QDateEdit* d) {
         d->setFocus();
         d->selectAll();
         QTest::keyClicks(d, "2024/11/20");
       }},
      {"calendar", 7233, EncodeDay(2024, 7, 10), [](QDateEdit* d) { d->setDate(QDate(2024, 7, 10)); }},
      {"money entry: the same day", 400, EncodeDay(2024, 4, 1),
       [](QDateEdit* d) {
         d->setCurrentSection(QDateTimeEdit::MonthSection);
         QTest::keyClick(d, Qt::Key_Down);
       }},
  };
  for (const Case& c : cases) {
    BookOf({{.pstn = 1, .code = c.code, .date = opened, .kabuka = 100000, .kabusu = c.code > 999 ? 100 : 0}});
    TamaRec(1).UkewatashiDate = AddTradingDays(opened, 3);
    ASSERT_TRUE(BookSave());
    F7(1);
    QDateEdit* d = F()->DateTimePicker1;
    c.change(d);
    const int32_t settle = c.code > 999 ? AddTradingDays(c.trade, 2) : c.trade;
    EXPECT_EQ(QDate(1899, 12, 30).addDays(settle), F()->DateTimePicker2->date()) << c.how;
    QTest::keyClick(d, Qt::Key_Return);  // Enter, still in the date box
    ASSERT_TRUE(TamaLoad());
    EXPECT_EQ(c.trade, TamaRec(1).YakujoDate) << c.how;
    EXPECT_EQ(settle, TamaRec(1).UkewatashiDate) << c.how;
    delete KityoForm.data();
  }
}

// However an entry becomes a stock entry (a code typed on the date offered,
// on a money entry's date or over a money name, a kind changed, a date
// changed), the stored entry settles by the rule of its trade date: two
// trading days on from 2019-07-16, three before; a dividend the same day.
TEST_F(KityoWindow, ANewStockEntrySettlesByTheRuleHoweverItBecameOne) {
  struct Road {
    const char* how;
    E last;  // the book's last entry, whose date is offered
    std::function<void(ScriptedDialogs&)> make;
    int32_t trade, settle;
  };
  auto code = [this](ScriptedDialogs& d) {
    d.Input("7233").Input("500");
    Click(F()->CodeEdit);
    Click(F()->KabukaEdit);
  };
  auto group = [this](const char* g, const char* word) {
    F()->KubunEditComb->setCurrentText(QString::fromUtf8(g));
    emit F()->KubunEditComb->activated(F()->KubunEditComb->currentIndex());
    if (!word) return;
    F()->BaiBaiEdit->setCurrentText(QString::fromUtf8(word));
    emit F()->BaiBaiEdit->activated(F()->BaiBaiEdit->currentIndex());
  };
  const E stock{.pstn = 1, .code = 7233, .date = EncodeDay(2026, 12, 8), .kabuka = 50000, .kabusu = 100};
  const E money{.pstn = 1, .code = 100, .date = EncodeDay(2026, 10, 1), .kabuka = 20000000, .name = "元金元入"};
  const Road roads[] = {
      {"code typed, the offered date kept", stock, code, EncodeDay(2026, 12, 8), EncodeDay(2026, 12, 10)},
      {"code typed on a money entry's date", money, code, EncodeDay(2026, 10, 1), EncodeDay(2026, 10, 5)},
      {"code typed over a money name", stock,
       [&](ScriptedDialogs& d) {
         F()->ConameEdit->setEditText(QString::fromUtf8("元金元入"));
         emit F()->ConameEdit->lineEdit()->textEdited(F()->ConameEdit->currentText());
         ASSERT_EQ(100, KityoWork().Code);
         code(d);
       },
       EncodeDay(2026, 12, 8), EncodeDay(2026, 12, 10)},
      {"kind changed from a dividend to a purchase", stock,
       [&](ScriptedDialogs& d) {
         code(d);
         group("信用", "配当");
         ASSERT_EQ(129, KityoWork().Kubun);
         group("現物", nullptr);
         ASSERT_EQ(0, KityoWork().Kubun);
       },
       EncodeDay(2026, 12, 8), EncodeDay(2026, 12, 10)},
      {"kind changed to a dividend", stock,
       [&](ScriptedDialogs& d) {
         code(d);
         group("信用", "配当");
       },
       EncodeDay(2026, 12, 8), EncodeDay(2026, 12, 8)},
      {"date changed, over the year end", stock,
       [&](ScriptedDialogs& d) {
         code(d);
         SetTradeDate(2026, 12, 29);
       },
       EncodeDay(2026, 12, 29), EncodeDay(2027, 1, 4)},
      {"date changed to the three-day rule", stock,
       [&](ScriptedDialogs& d) {
         code(d);
         SetTradeDate(2019, 7, 12);
       },
       EncodeDay(2019, 7, 12), EncodeDay(2019, 7, 18)},
      {"date changed before the code is typed", money,
       [&](ScriptedDialogs& d) {
         SetTradeDate(2026, 11, 20);
         code(d);
       },
       EncodeDay(2026, 11, 20), EncodeDay(2026, 11, 25)},
  };
  for (const Road& r : roads) {
    KityoLastDate = 0;
    BookOf({r.last});
    F9();
    {
      ScriptedDialogs dialogs;
      r.make(dialogs);
      Key(Qt::Key_Return);
      EXPECT_FALSE(dialogs.Saw("記帳しませんでした")) << r.how;
    }
    // the stored entry, as the book file gives it back
    ASSERT_TRUE(TamaLoad());
    ASSERT_EQ(2, TamaRecCount) << r.how;
    const TamaRecordType& e = TamaRec(TamaRec(1).Pstn == 1 ? 2 : 1);
    EXPECT_EQ(DateToIso(r.trade), DateToIso(e.YakujoDate)) << r.how;
    EXPECT_EQ(DateToIso(r.settle), DateToIso(e.UkewatashiDate)) << r.how;
    delete KityoForm.data();
  }
}

// The next new entry is offered the date just stored and settles by its rule;
// a settlement date the user set stays when the code comes afterwards, and a
// stored entry keeps the one it was stored with.
TEST_F(KityoWindow, TheNextEntrySettlesByTheRuleAndDatesOfTheirOwnStay) {
  KityoLastDate = 0;
  BookOf({{.pstn = 1, .code = 7233, .date = EncodeDay(2026, 12, 8), .kabuka = 50000, .kabusu = 100}});
  F9();
  {
    ScriptedDialogs dialogs;
    dialogs.Input("7233").Input("510").Input("7233").Input("520");
    Click(F()->CodeEdit);
    Click(F()->KabukaEdit);
    SetTradeDate(2026, 12, 28);
    Key(Qt::Key_Return);
    // the book window's F9 again: the date just stored is offered
    F9();
    EXPECT_EQ(QDate(2026, 12, 28), F()->DateTimePicker1->date());
    Click(F()->CodeEdit);
    Click(F()->KabukaEdit);
    EXPECT_EQ(QDate(2026, 12, 30), F()->DateTimePicker2->date());
    Key(Qt::Key_Return);
  }
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(3, TamaRecCount);
  for (int32_t k = 1; k <= 3; ++k) {
    if (TamaRec(k).Pstn == 1) continue;
    EXPECT_EQ(EncodeDay(2026, 12, 28), TamaRec(k).YakujoDate) << k;
    EXPECT_EQ(EncodeDay(2026, 12, 30), TamaRec(k).UkewatashiDate) << k;
  }

  // a settlement date of the user's own, set before the code
  F9();
  {
    ScriptedDialogs dialogs;
    F()->DateTimePicker2->setDate(QDate(2027, 1, 6));
    dialogs.Input("7233").Input("530");
    Click(F()->CodeEdit);
    Click(F()->KabukaEdit);
    EXPECT_EQ(QDate(2027, 1, 6), F()->DateTimePicker2->date());
    Key(Qt::Key_Return);
  }
  ASSERT_TRUE(TamaLoad());
  ASSERT_EQ(4, TamaRecCount);
  ASSERT_NE(0, Slot(4));
  EXPECT_EQ(EncodeDay(2027, 1, 6), TamaRec(Slot(4)).UkewatashiDate);

  // a stored entry of the three-day days keeps its date when corrected
  delete KityoForm.data();
  const int32_t trade = EncodeDay(2024, 5, 10);
  BookOf({{.pstn = 1, .code = 7233, .date = trade, .kabuka = 50000, .kabusu = 100}});
  TamaRec(1).UkewatashiDate = AddTradingDays(trade, 3);
  ASSERT_TRUE(BookSave());
  F7(1);
  {
    ScriptedDialogs dialogs;
    dialogs.Input("7233").Input("600");
    Click(F()->CodeEdit);
    Click(F()->KabukaEdit);
    F()->BaiBaiEdit->setCurrentText(QString::fromUtf8("売決裁"));
    emit F()->BaiBaiEdit->activated(F()->BaiBaiEdit->currentIndex());
    Key(Qt::Key_Return);
  }
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(60000, TamaRec(1).Kabuka);
  EXPECT_EQ(2, TamaRec(1).Kubun);
  EXPECT_EQ(AddTradingDays(trade, 3), TamaRec(1).UkewatashiDate);
}

// A trade whose price box was emptied is refused with a word of why; the book
// file stays as it was and the window keeps the entry to be completed.
TEST_F(KityoWindow, ATradeAtPriceZeroIsRefusedAndTheBookStaysAsItWas) {
  BookOf({{.pstn = 1, .code = 7233, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 100}});
  const std::string before = ReadAll(TamaFilePath);
  const struct {
    const char* how;
    std::function<void()> kind;
  } cases[] = {
      {"現買", [] {}},
      {"現売", [this] { Click(F()->ButtonGenUri); }},
      {"信買", [this] { Click(F()->ButtonSinKai); }},
      {"信売", [this] { Click(F()->ButtonSinUri); }},
  };
  for (const auto& c : cases) {
    F9();
    ScriptedDialogs dialogs;
    dialogs.Input("7233").Input("");
    Click(F()->CodeEdit);
    c.kind();
    Click(F()->KabukaEdit);  // the price box emptied
    Key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.Saw("株価が 0 です")) << c.how;
    EXPECT_TRUE(dialogs.Saw("記帳しませんでした")) << c.how;
    EXPECT_EQ(before, ReadAll(TamaFilePath)) << c.how;
    EXPECT_EQ(1, TamaRecCount) << c.how;
    ASSERT_TRUE(F()) << c.how;
    EXPECT_TRUE(KityoIsNew()) << c.how;
    delete KityoForm.data();
  }
  // a stored trade emptied of its price
  F7(1);
  {
    ScriptedDialogs dialogs;
    dialogs.Input("");
    Click(F()->KabukaEdit);
    Key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.Saw("株価が 0 です"));
  }
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(50000, TamaRec(1).Kabuka);
}

// A trade of 0 shares with a fee would book the fee against no shares: it is
// refused like a trade without its price, whatever its kind.
TEST_F(KityoWindow, ATradeOfZeroSharesIsRefusedAndTheBookStaysAsItWas) {
  BookOf({{.pstn = 1, .code = 7233, .kind = 0, .date = EncodeDay(2024, 5, 1), .kabuka = 50000, .kabusu = 100}});
  const std::string before = ReadAll(TamaFilePath);
  const struct {
    const char* how;
    std::function<void()> kind;
    QLineEdit* TKityoForm::*fee;
  } cases[] = {
      {"現買", [] {}, &TKityoForm::FeeEdit},
      {"現売", [this] { Click(F()->ButtonGenUri); }, &TKityoForm::SettleFeeEdit},
      {"信買", [this] { Click(F()->ButtonSinKai); }, &TKityoForm::FeeEdit},
      {"信売", [this] { Click(F()->ButtonSinUri); }, &TKityoForm::FeeEdit},
  };
  for (const auto& c : cases) {
    F9();
    ScriptedDialogs dialogs;
    dialogs.Input("7233").Input("2,500").Input("0").Input("360");
    Click(F()->CodeEdit);
    c.kind();
    Click(F()->KabukaEdit);
    Click(F()->VolEdit);  // the unit proposed by the code replaced by 0
    Click(F()->*c.fee);
    EXPECT_TRUE(dialogs.Saw("手数料を記入")) << c.how;  // the fee was asked
    Key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.Saw("株数が 0 です")) << c.how;
    EXPECT_TRUE(dialogs.Saw("記帳しませんでした")) << c.how;
    EXPECT_EQ(before, ReadAll(TamaFilePath)) << c.how;
    EXPECT_EQ(1, TamaRecCount) << c.how;
    ASSERT_TRUE(F()) << c.how;
    EXPECT_TRUE(KityoIsNew()) << c.how;
    delete KityoForm.data();
  }
  // a stored trade given 0 shares
  F7(1);
  {
    ScriptedDialogs dialogs;
    dialogs.Input("0");
    Click(F()->VolEdit);
    Key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.Saw("株数が 0 です"));
  }
  EXPECT_EQ(before, ReadAll(TamaFilePath));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(100, TamaRec(1).Kabusu);
}

TEST_F(KityoWindow, ASettlementDateBeforeTheTradeDateIsRefused) {
  const int32_t trade = EncodeDay(2024, 11, 20);
  BookOf({{.pstn = 1, .code = 7233, .kind = 2, .date = trade, .kabuka = 55000, .kabusu = 100}});
  F7(1);
  F()->DateTimePicker2->setDate(QDate(2024, 11, 6));
  ScriptedDialogs dialogs;
  QTest::keyClick(F()->DateTimePicker2, Qt::Key_Return);
  EXPECT_TRUE(dialogs.Saw("受渡期日が約定期日より前です。"));
  ASSERT_TRUE(TamaLoad());
  EXPECT_EQ(trade + 3, TamaRec(1).UkewatashiDate);  // the stored entry as it was
}

TEST_F(KityoWindow, F5AndF6StepThroughTheBook) {
  BookOf({{.pstn = 4, .code = 1301, .date = 45001}, {.pstn = 8, .code = 1332, .date = 45002},
          {.pstn = 9, .code = 1333, .date = 45003}});
  F7(4);
  Key(Qt::Key_F5);
  EXPECT_EQ("1332", T(F()->CodeEdit));
  Key(Qt::Key_F5);
  EXPECT_EQ("1333", T(F()->CodeEdit));
  Key(Qt::Key_F5);
  EXPECT_EQ("1333", T(F()->CodeEdit));
  Key(Qt::Key_F6);
  Key(Qt::Key_F6);
  EXPECT_EQ("1301", T(F()->CodeEdit));
  EXPECT_EQ("1", T(F()->EditLineNbr));
}

TEST_F(KityoWindow, ButtonsAndBoxesByKind) {
  const struct {
    uint8_t kind;
    int genKai, genUri, sinKai, sinUri, kesai, genbiki, kaijo, hyoji;
    bool fees;
  } cases[] = {
      {0, 0, 28, 28, 28, 40, 0, 0, 55, true},  {1, 28, 28, 0, 28, 40, 40, 0, 55, true},
      {2, 28, 0, 28, 28, 0, 0, 0, 55, true},   {3, 28, 28, 28, 0, 40, 40, 0, 55, true},
      {5, 28, 28, 28, 28, 0, 0, 0, 55, true},  {33, 28, 28, 28, 28, 40, 0, 0, 55, true},
      {128, -1, -1, -1, -1, 40, 0, 0, 55, true}, {129, -1, -1, -1, -1, 0, 0, 0, 0, false},
  };
  BookOf({{.pstn = 1, .code = 7233, .date = EncodeDay(2020, 3, 2), .kabuka = 100000, .kabusu = 100}});
  for (const auto& c : cases) {
    TamaRec(1).Kubun = c.kind;
    F7(1);
    TKityoForm* f = F();
    const std::string k = std::to_string(c.kind);
    if (c.genKai >= 0) {
      EXPECT_TRUE(f->PanelBaibaiSitei->isVisibleTo(f)) << k;
      EXPECT_EQ(c.genKai, f->ButtonGenKai->width()) << k;
      EXPECT_EQ(c.genUri, f->ButtonGenUri->width()) << k;
      EXPECT_EQ(c.sinKai, f->ButtonSinKai->width()) << k;
      EXPECT_EQ(c.sinUri, f->ButtonSinUri->width()) << k;
      // packed from the left, the panel as wide as its buttons
      EXPECT_EQ(c.genKai + c.genUri + c.sinKai + c.sinUri, f->PanelBaibaiSitei->width()) << k;
      EXPECT_EQ(c.genKai + c.genUri, f->ButtonSinKai->x()) << k;
    } else {
      EXPECT_FALSE(f->PanelBaibaiSitei->isVisibleTo(f)) << k;
    }
    EXPECT_EQ(c.kesai, f->ButtonKesai->width()) << k;
    EXPECT_EQ(c.genbiki, f->ButtonGenbikiWatasi->width()) << k;
    EXPECT_EQ(c.kaijo, f->ButtonAitaiKaijo->width()) << k;
    EXPECT_EQ(c.hyoji, f->ButtonAitaiHyoji->width()) << k;
    EXPECT_EQ(c.kesai + c.genbiki + c.kaijo + c.hyoji, f->KichoKotei->x()) << k;
    EXPECT_EQ(c.fees, f->PanelKesaiItem->isVisibleTo(f)) << k;
    velmora_test::ShowAndShoot(f, "kityo_kind_" + k + ".png");
    EXPECT_EQ(std::vector<std::string>{}, velmora_test::LayoutFaults(f)) << k;
  }
  // a dividend: the amount labelled as such, no shares
  EXPECT_EQ("配当額", F()->LabelKabuka->text().toStdString());
  EXPECT_FALSE(F()->VolEdit->isVisibleTo(F()));
  // a money entry: the fund buttons, no kind boxes
  TamaRec(1).Code = 400;
  TamaRec(1).Kubun = 0;
  F7(1);
  EXPECT_TRUE(F()->PanelFundInOut->isVisibleTo(F()));
  EXPECT_FALSE(F()->KubunEditComb->isVisibleTo(F()));
  EXPECT_EQ("金額", F()->LabelKabuka->text().toStdString());
  EXPECT_EQ(0, F()->ButtonKesai->width());
  velmora_test::ShowAndShoot(F(), "kityo_money.png");
  EXPECT_EQ(std::vector<std::string>{}, velmora_test::LayoutFaults(F()));
}

TEST_F(KityoWindow, TheTransactionTaxBoxEndsOn19990401) {
  BookOf({{.pstn = 1, .code = 7233, .kind = 2, .date = EncodeDay(1999, 3, 31), .kabusu = 100}});
  F7(1);
  EXPECT_TRUE(F()->TorihikiTaxEdit->isVisibleTo(F()));
  SetTradeDate(1999, 4, 1);
  EXPECT_FALSE(F()->TorihikiTaxEdit->isVisibleTo(F()));
  SetTradeDate(1999, 3, 31);
  EXPECT_TRUE(F()->TorihikiTaxEdit->isVisibleTo(F()));
}

TEST_F(KityoWindow, ChoicesAndButtons) {
  BookOf({{.pstn = 1, .code = 7233, .date = EncodeDay(2020, 3, 2), .kabusu = 100}});
  F7(1);
  // the margin group, then 現引: kind 33 shown as 信用品受
  F()->KubunEditComb->setCurrentText("信用");
  emit F()->KubunEditComb->activated(F()->KubunEditComb->currentIndex());
  EXPECT_EQ(3, KityoWork().Kubun);
  F()->BaiBaiEdit->setCurrentText("現引");
  emit F()->BaiBaiEdit->activated(F()->BaiBaiEdit->currentIndex());
  EXPECT_EQ(33, KityoWork().Kubun);
  EXPECT_EQ("信用品受", F()->BaiBaiEdit->currentText().toStdString());
  // a quick-kind button
  Click(F()->ButtonGenUri);
  EXPECT_EQ(2, KityoWork().Kubun);
  EXPECT_EQ("売決裁", F()->BaiBaiEdit->currentText().toStdString());
  // 相対表示 opens the matching panel
  {
    ScriptedDialogs dialogs;
    Click(F()->ButtonAitaiHyoji);
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(F()->PanelAitaiGrid->isVisibleTo(F()));
  }
  // a money name typed: the money layout at once
  F()->ConameEdit->setEditText("ＭＭＦ預入");
  emit F()->ConameEdit->lineEdit()->textEdited(F()->ConameEdit->currentText());
  EXPECT_EQ(420, KityoWork().Code);
  EXPECT_TRUE(F()->PanelFundInOut->isVisibleTo(F()));
  // a program fill runs no change handler: showing the entry again leaves W
  const TamaRecordType before = KityoWork();
  F()->Disp();
  EXPECT_EQ(0, std::memcmp(&before, &KityoWork(), sizeof before));
}

TEST_F(KityoWindow, HelpAndStockSearchOpenOnlyWebPages) {
  BookOf({{.pstn = 1, .code = 7233}});
  F7(1);
  velmora_test::RecordingShell shell;
  // hosts that are no web address count as not configured: nothing opens
  WebHostsParse({"Help = file:///etc/passwd", "QuotePortal = javascript:alert(1)"});
  {
    ScriptedDialogs dialogs;
    Key(Qt::Key_F12);
    Click(F()->MeigaraKensaku);
    EXPECT_EQ(2u, dialogs.Shown().size());
  }
  EXPECT_TRUE(shell.opened.empty());
  WebHostsParse({"Help = https://help.example.jp", "QuotePortal = https://quote.example.jp"});
  Key(Qt::Key_F12);
  Click(F()->MeigaraKensaku);
  ASSERT_EQ(2u, shell.opened.size());
  EXPECT_EQ(0u, shell.opened[0].rfind("https://help.example.jp/", 0));
  EXPECT_EQ(0u, shell.opened[1].rfind("https://quote.example.jp/", 0));
  EXPECT_NE(std::string::npos, shell.opened[1].find("7233"));
}

}  // namespace
