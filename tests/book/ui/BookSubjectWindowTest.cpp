// The book's windows write only what they show. Each window that writes the
// book (the entry window's Enter and 削除, the assistant's 口座残高固定 and
// 指定区間消去, the order window's 玉帳転記 and its balance) is filled for an
// account; then something moves what the shared state names underneath it:
// the book window's 口座 (F2) shows another account, its F8 puts the book in
// stock order, a row of the book is pressed again, or the settings window's
// account page is looked at (Esc; another page and back; the account shown
// renamed), which sets the account in hand to 0. The window's write follows
// its own entry and account or refuses with the reason; the two account
// books are read back from their files (the one shown under its new name
// after a rename).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaAssist.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "platform/CodePage.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/TextGridView.h"
#include "settings/ui/TeisuSet.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/ui/OrderForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

BookFile Read(const std::string& path) { return BookFileRead(path); }

int32_t D(int m, int d) { return EncodeDay(2024, m, d); }

class BookSubjectWindow : public ::testing::TestWithParam<std::tuple<int, int>> {
 public:
  void SetUp() override {
    app::ResetAllState();
    dialogs_.AllowUnexpected(true);
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(D(6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    RegisterKityoWindows();
    RegisterSettingsWindows();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "潮見水産"}, {1302, "東和水産"}, {7203, "東和自動車"}}, 100));
    // account 1 in date order: money, 7203, 1301, 1302; in stock order line 2 is 1301
    WriteBook(BookPath(1), Header(4, TamaBookFormatDate, 45000, "玉帳List"),
              {Make({.pstn = 1, .code = 100, .date = D(1, 5), .kabuka = 2000000, .name = "元金元入"}),
               Make({.pstn = 2, .code = 7203, .date = D(2, 5), .kabuka = 200000, .kabusu = 100, .name = "東和自動車"}),
               Make({.pstn = 3, .code = 1301, .date = D(3, 5), .kabuka = 50000, .kabusu = 100, .name = "潮見水産"}),
               Make({.pstn = 4, .code = 1302, .date = D(4, 5), .kabuka = 40000, .kabusu = 100, .name = "東和水産"})});
    // account 2 holds entries of the same ids
    WriteBook(BookPath(2), Header(3, TamaBookFormatDate, 45000, "玉帳List_A"),
              {Make({.pstn = 1, .code = 100, .date = D(1, 6), .kabuka = 900000, .name = "元金元入"}),
               Make({.pstn = 2, .code = 1301, .date = D(2, 6), .kabuka = 51000, .kabusu = 200, .name = "潮見水産"}),
               Make({.pstn = 3, .code = 1302, .date = D(3, 6), .kabuka = 41000, .kabusu = 200, .name = "東和水産"})});
    CurAccountNo = 1;
    TamaChoOpen();
    ASSERT_TRUE(TamaForm);
    ASSERT_EQ(1, CurAccountNo);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  static std::string BookPath(int account) { return TamaKirokuFolder + TamaDefaultFileName(account); }
  // The settings window's account page, opened from the book window's
  // 管理 > 口座管理, looked at as `visit` says, then left with Esc: the page
  // alone, another page and back, or account `renamed`'s name box given a new
  // name (its book file takes that name).
  enum class Visit { Page, PageAndBack, Rename };
  void AccountPage(Visit visit, int renamed) {
    ASSERT_TRUE(TamaForm);
    TamaForm->KouzaKanriClick();
    QApplication::processEvents();
    ASSERT_TRUE(TeisuSetForm);
    if (visit == Visit::PageAndBack) {
      QTabWidget* pages = TeisuSetForm->PageControl1;
      const int kouza = pages->currentIndex();
      pages->setCurrentIndex(kouza == 0 ? 1 : 0);
      QApplication::processEvents();
      pages->setCurrentIndex(kouza);
      QApplication::processEvents();
    } else if (visit == Visit::Rename) {
      auto* name = TeisuSetForm->findChild<QLineEdit*>(renamed == 1 ? "HonKouza" : "AKouza");
      ASSERT_TRUE(name);
      dialogs_.Input("新口座");
      QTest::mouseClick(name, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(TamaKirokuFolder + "新口座.TAM", TamaKozaFileGet(renamed));
    }
    TeisuSetForm->EscClick();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(TeisuSetForm);
    ASSERT_TRUE(TamaForm);
    // the page sets the account in hand to 0, a name box to its account
    ASSERT_EQ(visit == Visit::Rename ? renamed : 0, CurAccountNo);
  }
  // The order window opened on a list of two order lines, its head stepped
  // by its own 口座選択 (F1) to `account`.
  void OrderWindowOn(int account) {
    std::string bytes;
    for (const char* code : {"1301", "1302"}) {
      std::array<std::string, ordercol::Fields> f;
      f[ordercol::Name - 1] = code == std::string("1301") ? "潮見水産" : "東和水産";
      f[ordercol::Code - 1] = code;
      f[ordercol::Kabusu - 1] = "   100";
      f[ordercol::Torihiki - 1] = "仕掛";
      f[ordercol::Kubun - 1] = "現物";
      f[ordercol::Baibai - 1] = "買";
      f[ordercol::Jika - 1] = "   523";
      f[ordercol::Tesuryo - 1] = "1100";
      f[ordercol::HattyuDate - 1] = "24/06/14";
      bytes += platform::Utf8ToSjis(OrderFileLine(f)) + "\r\n";
    }
    ASSERT_TRUE(platform::WriteWholeFile(OrderFilePath(), bytes));
    OrderDisp();
    QApplication::processEvents();
    ASSERT_TRUE(OrderForm);
    for (int k = 0; k < 7 && OrderAccountShown() != account; ++k) OrderForm->Command("KouzaSyokenSentaku");
    ASSERT_EQ(account, OrderAccountShown());
    ASSERT_EQ(QString::fromStdString(TamaKozaNameGet(account)), OrderForm->Kouzamei->text());
  }
  void Key(int vk) {
    ASSERT_TRUE(TamaForm);
    EXPECT_TRUE(TamaForm->FormKeyDown(vk, 0));
    QApplication::processEvents();
  }
  // The book grid's row showing entry `id` (column 29), else 0.
  static int RowOf(int32_t id) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(Pstn, r)) == std::to_string(id)) return r;
    return 0;
  }
  static int RowOfLine(int n) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(Line, r)) == std::to_string(n)) return r;
    return 0;
  }
  void Press(int col, int row) {
    ASSERT_GE(row, 0);
    platform::TextGridView* g = TamaForm->TamaGridView;
    if (row > 0) g->SetTopRow(row);
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  // The fixed-balance column, hidden at first, shown by a press on the
  // cash-balance header as the user shows it.
  void FixedBalancePress(int row) {
    if (TamaGrid.ColWidth(FixedBalance) == 0) Press(CashBalance, 0);
    ASSERT_GT(TamaGrid.ColWidth(FixedBalance), 0);
    Press(FixedBalance, row);
  }
  void Click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
  }

  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
  // the entry a write acts on once the mover is done, for the expectation
  int32_t target_ = 0;
  int32_t balance_ = 0;  // the cash balance the fixed-balance panel's row showed
};

// What moves the shared state under a filled window.
enum class Mover { None, Kouza, StockOrder, Row, AccountPage, AccountPageAndBack, AccountRename };

// One window's road: fill it for `account` (the book window shows account
// 1), move (the window's own use of the book row, for Mover::Row), then write.
struct Road {
  const char* what;
  std::function<void(BookSubjectWindow&)> fill;
  std::function<void(BookSubjectWindow&)> row;  // a row of the book pressed again
  std::function<void(BookSubjectWindow&, bool refused)> write;
  // the account's file after a write that went through
  std::function<void(BookSubjectWindow&, const BookFile& before, const BookFile& after)> wrote;
  int account = 1;
};

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = {
      {"記帳: the price typed and Enter",
       [](BookSubjectWindow& t) {
         t.Press(Kind, t.RowOf(2));
         ASSERT_TRUE(KityoForm);
         t.target_ = 2;
       },
       [](BookSubjectWindow& t) {
         t.Press(Kind, t.RowOf(3));  // the window shows entry 3 now
         t.target_ = 3;
       },
       [](BookSubjectWindow& t, bool refused) {
         ASSERT_TRUE(KityoForm);
         if (!refused) t.dialogs_.Input("2100");
         t.Click(KityoForm->KabukaEdit);
         KityoForm->FormKeyDown(Qt::Key_Return);
         QApplication::processEvents();
       },
       [](BookSubjectWindow& t, const BookFile& before, const BookFile& after) {
         ASSERT_EQ(before.size(), after.size());
         for (const auto& [id, r] : after)
           EXPECT_EQ(id == t.target_ ? 210000 : before.at(id).Kabuka, r.Kabuka) << "entry " << id;
       }},
      {"記帳: 削除",
       [](BookSubjectWindow& t) {
         t.Press(Kind, t.RowOf(2));
         ASSERT_TRUE(KityoForm);
         t.target_ = 2;
       },
       [](BookSubjectWindow& t) {
         t.Press(Kind, t.RowOf(3));
         t.target_ = 3;
       },
       [](BookSubjectWindow& t, bool refused) {
         ASSERT_TRUE(KityoForm);
         if (!refused) t.dialogs_.Yes().Yes();
         t.Click(KityoForm->ButtonDeleteKicho);
       },
       [](BookSubjectWindow& t, const BookFile& before, const BookFile& after) {
         std::set<int32_t> ids, want;
         for (const auto& e : after) ids.insert(e.first);
         for (const auto& e : before)
           if (e.first != t.target_) want.insert(e.first);
         EXPECT_EQ(want, ids);
       }},
      {"口座残高固定",
       [](BookSubjectWindow& t) {
         t.FixedBalancePress(t.RowOf(2));
         ASSERT_TRUE(TamaAssistForm);
         t.target_ = 2;
       },
       [](BookSubjectWindow& t) {
         t.FixedBalancePress(t.RowOf(3));
         t.target_ = 3;
       },
       [](BookSubjectWindow& t, bool) {
         ASSERT_TRUE(TamaAssistForm);
         const int row = t.RowOf(t.target_);
         t.balance_ = row > 0 ? static_cast<int32_t>(CommaTextToInt(DelComma(Trim(TamaGrid.Cell(CashBalance, row))))) : 0;
         t.Click(TamaAssistForm->ButtonZandakaKotei);
       },
       [](BookSubjectWindow& t, const BookFile& before, const BookFile& after) {
         ASSERT_EQ(before.size(), after.size());
         EXPECT_NE(0, t.balance_);
         for (const auto& [id, r] : after)
           EXPECT_EQ(id == t.target_ ? t.balance_ : 0, r.KozaZandakaKotei) << "entry " << id;
       }},
      {"指定区間消去: lines 2 to 3 picked, 実行",
       [](BookSubjectWindow& t) {
         ASSERT_TRUE(TamaForm->Run("TamaLineDelete"));
         QApplication::processEvents();
         ASSERT_TRUE(TamaAssistForm);
         t.Press(Line, t.RowOfLine(2));
         t.Press(Line, t.RowOfLine(3));
         ASSERT_EQ("2", TamaAssistForm->EditDELStrtLine->text().toStdString());
         ASSERT_EQ("3", TamaAssistForm->EditDELEndLine->text().toStdString());
         t.target_ = 0;
       },
       [](BookSubjectWindow& t) {
         t.Press(Line, t.RowOfLine(4));  // the range now ends on line 4
         ASSERT_EQ("4", TamaAssistForm->EditDELEndLine->text().toStdString());
         t.target_ = 4;
       },
       [](BookSubjectWindow& t, bool) {
         ASSERT_TRUE(TamaAssistForm);
         t.Click(TamaAssistForm->ButtonExsec);
       },
       [](BookSubjectWindow& t, const BookFile&, const BookFile& after) {
         std::set<int32_t> ids;
         for (const auto& e : after) ids.insert(e.first);
         // lines 2.. of the date order the range was picked in: entries 2, 3 (and 4)
         const std::set<int32_t> want = t.target_ == 4 ? std::set<int32_t>{1} : std::set<int32_t>{1, 4};
         EXPECT_EQ(want, ids);
       }},
      {"発注 on account 2: 玉帳転記 of line 1, はい, Enter", [](BookSubjectWindow& t) { t.OrderWindowOn(2); },
       [](BookSubjectWindow&) {},
       [](BookSubjectWindow& t, bool) {
         ASSERT_TRUE(OrderForm);
         OrderForm->OrderGridView->SetCurrent(ordercol::Name, 1);
         t.dialogs_.Yes();
         OrderForm->findChild<QAction*>("OrderToTamaTenki")->trigger();
         QApplication::processEvents();
         ASSERT_TRUE(KityoForm) << "玉帳転記 opened no entry window";
         KityoForm->FormKeyDown(Qt::Key_Return);
         QApplication::processEvents();
       },
       [](BookSubjectWindow&, const BookFile& before, const BookFile& after) {
         ASSERT_EQ(before.size() + 1, after.size());
         int added = 0;
         for (const auto& [id, r] : after) {
           if (before.count(id)) {
             // the entries there stay (the save numbers the lines and orders them)
             const TamaRecordType& was = before.at(id);
             EXPECT_TRUE(TamaLineKeyOf(r) == TamaLineKeyOf(was) && r.Kabuka == was.Kabuka) << "entry " << id;
             continue;
           }
           ++added;
           EXPECT_EQ(1301, r.Code);
           EXPECT_EQ(52300, r.Kabuka);
           EXPECT_EQ(100, r.Kabusu);
         }
         EXPECT_EQ(1, added);
       },
       2},
      {"発注 on account 2: its cash balance typed",
       [](BookSubjectWindow& t) {
         t.OrderWindowOn(2);
         t.balance_ = TeisuRec.Kouza[0].KouzaGenkin;
       },
       [](BookSubjectWindow&) {},
       [](BookSubjectWindow& t, bool) {
         ASSERT_TRUE(OrderForm);
         t.balance_ = TeisuRec.Kouza[0].KouzaGenkin;  // account 1's, as the book window left it
         t.dialogs_.Input("777,000");
         QTest::mouseClick(OrderForm->Koza_Genkin, Qt::LeftButton);
         QApplication::processEvents();
       },
       [](BookSubjectWindow& t, const BookFile& before, const BookFile& after) {
         ASSERT_EQ(before.size(), after.size());
         EXPECT_EQ(777000, TeisuRec.Kouza[1].KouzaGenkin);
         EXPECT_EQ(t.balance_, TeisuRec.Kouza[0].KouzaGenkin) << "account 1's balance was written";
         // saved at once: record 1 of the settings file holds the record
         const std::string file = ReadAll(TeisuFilePath);
         ASSERT_GE(file.size(), 2 * TeisuRecordSize);
         TeisuRecordType saved;
         std::memcpy(static_cast<void*>(&saved), file.data() + TeisuRecordSize, sizeof saved);
         EXPECT_EQ(777000, saved.Kouza[1].KouzaGenkin);
       },
       2},
  };
  return roads;
}

struct MoverCase {
  Mover mover;
  const char* name;
  // the write refuses (naming what the window shows) instead of following
  bool refusedFor[6];  // per road
  const char* says;
};

const MoverCase kMovers[] = {
    {Mover::None, "nothing", {false, false, false, false, false, false}, ""},
    {Mover::Kouza, "口座 (F2)", {true, true, true, true, false, false}, "口座1「玉帳List」"},
    {Mover::StockOrder, "F8 銘柄順", {false, false, false, true, false, false}, "指定した行は"},
    {Mover::Row, "the book row pressed again", {false, false, false, false, false, false}, ""},
    {Mover::AccountPage, "口座管理, Esc", {false, false, false, false, false, false}, ""},
    {Mover::AccountPageAndBack, "口座管理, another page and back, Esc", {false, false, false, false, false, false}, ""},
    {Mover::AccountRename, "口座管理, the account shown renamed, Esc", {false, false, false, false, false, false}, ""},
};

TEST_P(BookSubjectWindow, AWriteGoesToTheEntryTheWindowShowsOrIsRefused) {
  const Road& road = Roads()[size_t(std::get<0>(GetParam()))];
  const MoverCase& m = kMovers[std::get<1>(GetParam())];
  const bool refused = m.refusedFor[std::get<0>(GetParam())];
  const int shown = road.account, other = 3 - road.account;
  SCOPED_TRACE(std::string(road.what) + " / " + m.name);
  road.fill(*this);
  if (HasFatalFailure()) return;
  // the files before the mover
  const BookFile mine = Read(BookPath(shown)), theirs = Read(BookPath(other));
  switch (m.mover) {
    case Mover::None: break;
    case Mover::Kouza:
      // the book window on to the next account with entries after the one in
      // hand: account 2 from account 1; account 1 when the order window's
      // 口座選択 has put account 2 in hand
      Key(platform::VK_F2);
      ASSERT_EQ(shown == 1 ? 2 : 1, CurAccountNo);
      break;
    case Mover::StockOrder:
      Key(platform::VK_F8);
      ASSERT_EQ(3, TamaRec(2).Pstn) << "line 2 is 1301 in stock order";
      break;
    case Mover::Row: road.row(*this); break;
    case Mover::AccountPage:
      AccountPage(Visit::Page, shown);
      break;
    case Mover::AccountPageAndBack:
      AccountPage(Visit::PageAndBack, shown);
      break;
    case Mover::AccountRename:
      AccountPage(Visit::Rename, shown);
      break;
  }
  if (HasFatalFailure()) return;
  dialogs_.Clear();
  road.write(*this, refused);
  if (HasFatalFailure()) return;
  // the account shown read where the settings name its book now (renamed by
  // the last mover); the other one where it always was
  const BookFile mineAfter = Read(TamaKozaFileGet(shown)), theirsAfter = Read(BookPath(other));
  ASSERT_EQ(theirs.size(), theirsAfter.size()) << "account " << other << " was written";
  for (const auto& [id, r] : theirs)
    EXPECT_EQ(0, std::memcmp(&r, &theirsAfter.at(id), sizeof r)) << "account " << other << " entry " << id;
  if (refused) {
    ASSERT_EQ(mine.size(), mineAfter.size());
    for (const auto& [id, r] : mine)
      EXPECT_EQ(0, std::memcmp(&r, &mineAfter.at(id), sizeof r)) << "account " << shown << " entry " << id;
    EXPECT_TRUE(dialogs_.Saw(m.says)) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
  } else {
    road.wrote(*this, mine, mineAfter);
  }
  // looking at the account page makes no book
  if (m.mover == Mover::AccountPage || m.mover == Mover::AccountPageAndBack) {
    for (const char* file : {"玉帳List_B.TAM", "玉帳List_F.TAM"})
      EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + file)) << file << " was made";
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const roads[] = {"EntryEnter",  "EntryDelete", "FixedBalance",
                                      "RangeDelete", "OrderPost",   "OrderBalance"};
  static const char* const movers[] = {"Nothing",     "Kouza",       "StockOrder",   "BookRow",
                                       "AccountPage", "PageAndBack", "AccountRename"};
  return std::string(roads[std::get<0>(info.param)]) + "_" + movers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(BookWindows, BookSubjectWindow,
                         ::testing::Combine(::testing::Range(0, 6), ::testing::Range(0, 7)), CaseName);

// ---- the book window's own writes after the account page --------------------------------

// The book window shows account 2 (F2 from account 1); the settings window's
// account page is looked at and left as in the table above (the account
// shown, account 2, renamed in the last case). The window still shows
// account 2, so its writes made afterwards (a new entry, a price changed, an
// entry deleted, each through the entry window it opens) go into account 2's
// book; account 1's is never written, and looking makes no book.
using BookWindowAfterAccountPage = BookSubjectWindow;

struct Write {
  const char* what;
  std::function<void(BookSubjectWindow&)> run;
};

const Write kWrites[] = {
    {"F9 new entry of 7203, Enter",
     [](BookSubjectWindow& t) {
       t.Key(platform::VK_F9);
       ASSERT_TRUE(KityoForm) << "F9 opened no entry window";
       TKityoForm* k = KityoForm;
       t.dialogs_.Input("7203").Input("2500").Input("100").Input("360");
       QTest::mouseClick(k->CodeEdit, Qt::LeftButton);
       k->DateTimePicker1->setDate(QDate(2024, 6, 3));
       emit k->DateTimePicker1->editingFinished();
       QTest::mouseClick(k->KabukaEdit, Qt::LeftButton);
       QTest::mouseClick(k->VolEdit, Qt::LeftButton);
       QTest::mouseClick(k->FeeEdit, Qt::LeftButton);
       QTest::keyClick(k->KabukaEdit, Qt::Key_Return);
       QApplication::processEvents();
     }},
    {"entry 2's row pressed, price 2100, Enter",
     [](BookSubjectWindow& t) {
       t.Press(Kind, t.RowOf(2));
       ASSERT_TRUE(KityoForm);
       t.dialogs_.Input("2100");
       t.Click(KityoForm->KabukaEdit);
       KityoForm->FormKeyDown(Qt::Key_Return);
       QApplication::processEvents();
     }},
    {"entry 3's row pressed, 削除",
     [](BookSubjectWindow& t) {
       t.Press(Kind, t.RowOf(3));
       ASSERT_TRUE(KityoForm);
       t.dialogs_.Yes().Yes();
       t.Click(KityoForm->ButtonDeleteKicho);
     }},
};

TEST_P(BookWindowAfterAccountPage, TheBookWindowsWritesGoIntoTheAccountItShows) {
  const Write& w = kWrites[std::get<0>(GetParam())];
  const auto visit = static_cast<Visit>(std::get<1>(GetParam()));
  Key(platform::VK_F2);
  ASSERT_EQ(2, CurAccountNo);
  const BookFile one = Read(BookPath(1)), two = Read(BookPath(2));
  ASSERT_NO_FATAL_FAILURE(AccountPage(visit, 2));
  dialogs_.Clear();
  w.run(*this);
  if (HasFatalFailure()) return;
  const BookFile oneAfter = Read(BookPath(1)), twoAfter = Read(TamaKozaFileGet(2));
  ASSERT_EQ(one.size(), oneAfter.size()) << "account 1's book was written" << testing::PrintToString(dialogs_.Texts());
  for (const auto& [id, r] : one) EXPECT_EQ(0, std::memcmp(&r, &oneAfter.at(id), sizeof r)) << "account 1 entry " << id;
  bool changed = two.size() != twoAfter.size();
  for (const auto& [id, r] : two)
    changed = changed || !twoAfter.count(id) || std::memcmp(&r, &twoAfter.at(id), sizeof r) != 0;
  EXPECT_TRUE(changed) << "account 2's book, which the window shows, was not written: "
                       << testing::PrintToString(dialogs_.Texts());
  EXPECT_FALSE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
  for (const char* file : {"玉帳List_B.TAM", "玉帳List_F.TAM"})
    EXPECT_FALSE(platform::FileExists(TamaKirokuFolder + file)) << file << " was made";
  // closed, the window leaves the account it shows as the one to open on
  ASSERT_TRUE(TamaForm);
  SayaTeisu.RecordNo = 0;
  TamaForm->TamaChoClose();
  QApplication::processEvents();
  ASSERT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(2, SayaTeisu.RecordNo);
}

std::string AfterPageName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const writes[] = {"NewEntry", "PriceChange", "Delete"};
  static const char* const visits[] = {"Esc", "PageAndBackEsc", "RenameEsc"};
  return std::string(writes[std::get<0>(info.param)]) + "_" + visits[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AccountPage, BookWindowAfterAccountPage,
                         ::testing::Combine(::testing::Range(0, 3), ::testing::Range(0, 3)), AfterPageName);

}  // namespace
