// The book's windows write only what they show. Each window that writes the
// book (the entry window's Enter and 削除, the assistant's 口座残高固定 and
// 指定区間消去) is filled from account 1; then something moves what the
// shared state names underneath it: the book window's 口座 (F2) shows
// account 2, its F8 puts the book in stock order, or a row of the book is
// pressed again. The window's write follows its own entry or refuses with
// the reason; the two account books are read back from their files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "WindowsRelease.h"
#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "book/TamaAssist.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaAssistForm.h"
#include "book/ui/TamaForm.h"
#include "frame/ui/Velmora.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/TextGridView.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

// What one book file holds: entry id -> record.
using BookFile = std::map<int32_t, TamaRecordType>;

BookFile Read(const std::string& path) {
  const std::string bytes = ReadAll(path);
  BookFile out;
  if (bytes.size() < TamaRecordSize) return out;
  const auto* h = reinterpret_cast<const TamaHeaderRecordType*>(bytes.data());
  for (size_t k = 1; k <= h->Count && (k + 1) * TamaRecordSize <= bytes.size(); ++k) {
    TamaRecordType r;
    std::memcpy(&r, bytes.data() + k * TamaRecordSize, sizeof r);
    out[r.Pstn] = r;
  }
  return out;
}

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
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "極洋水産"}, {1302, "東和水産"}, {7203, "東和自動車"}}, 100));
    // account 1 in date order: money, 7203, 1301, 1302; in stock order line 2 is 1301
    WriteBook(BookPath(1), Header(4, TamaBookFormatDate, 45000, "玉帳List"),
              {Make({.pstn = 1, .code = 100, .date = D(1, 5), .kabuka = 2000000, .name = "元金元入"}),
               Make({.pstn = 2, .code = 7203, .date = D(2, 5), .kabuka = 200000, .kabusu = 100, .name = "東和自動車"}),
               Make({.pstn = 3, .code = 1301, .date = D(3, 5), .kabuka = 50000, .kabusu = 100, .name = "極洋水産"}),
               Make({.pstn = 4, .code = 1302, .date = D(4, 5), .kabuka = 40000, .kabusu = 100, .name = "東和水産"})});
    // account 2 holds entries of the same ids
    WriteBook(BookPath(2), Header(3, TamaBookFormatDate, 45000, "玉帳List_A"),
              {Make({.pstn = 1, .code = 100, .date = D(1, 6), .kabuka = 900000, .name = "元金元入"}),
               Make({.pstn = 2, .code = 1301, .date = D(2, 6), .kabuka = 51000, .kabusu = 200, .name = "極洋水産"}),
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
enum class Mover { None, Kouza, StockOrder, Row };

// One window's road: fill it from account 1, move (the window's own use of
// the book row, for Mover::Row), then write.
struct Road {
  const char* what;
  std::function<void(BookSubjectWindow&)> fill;
  std::function<void(BookSubjectWindow&)> row;  // a row of the book pressed again
  std::function<void(BookSubjectWindow&, bool refused)> write;
  // account 1's file after a write that went through
  std::function<void(BookSubjectWindow&, const BookFile& before, const BookFile& after)> wrote;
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
  };
  return roads;
}

struct MoverCase {
  Mover mover;
  const char* name;
  // the write refuses (naming what the window shows) instead of following
  bool refusedFor[4];  // per road
  const char* says;
};

const MoverCase kMovers[] = {
    {Mover::None, "nothing", {false, false, false, false}, ""},
    {Mover::Kouza, "口座 (F2)", {true, true, true, true}, "口座1「玉帳List」"},
    {Mover::StockOrder, "F8 銘柄順", {false, false, false, true}, "指定した行は"},
    {Mover::Row, "the book row pressed again", {false, false, false, false}, ""},
};

TEST_P(BookSubjectWindow, AWriteGoesToTheEntryTheWindowShowsOrIsRefused) {
  const Road& road = Roads()[size_t(std::get<0>(GetParam()))];
  const MoverCase& m = kMovers[std::get<1>(GetParam())];
  const bool refused = m.refusedFor[std::get<0>(GetParam())];
  SCOPED_TRACE(std::string(road.what) + " / " + m.name);
  road.fill(*this);
  if (HasFatalFailure()) return;
  switch (m.mover) {
    case Mover::None: break;
    case Mover::Kouza:
      Key(platform::VK_F2);
      ASSERT_EQ(2, CurAccountNo);
      break;
    case Mover::StockOrder:
      Key(platform::VK_F8);
      ASSERT_EQ(3, TamaRec(2).Pstn) << "line 2 is 1301 in stock order";
      break;
    case Mover::Row: road.row(*this); break;
  }
  if (HasFatalFailure()) return;
  const BookFile one = Read(BookPath(1)), two = Read(BookPath(2));
  dialogs_.Clear();
  road.write(*this, refused);
  if (HasFatalFailure()) return;
  const BookFile oneAfter = Read(BookPath(1)), twoAfter = Read(BookPath(2));
  // account 2 is never written
  ASSERT_EQ(two.size(), twoAfter.size());
  for (const auto& [id, r] : two) EXPECT_EQ(0, std::memcmp(&r, &twoAfter.at(id), sizeof r)) << "account 2 entry " << id;
  if (refused) {
    ASSERT_EQ(one.size(), oneAfter.size());
    for (const auto& [id, r] : one) EXPECT_EQ(0, std::memcmp(&r, &oneAfter.at(id), sizeof r)) << "account 1 entry " << id;
    EXPECT_TRUE(dialogs_.Saw(m.says)) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
  } else {
    road.wrote(*this, one, oneAfter);
  }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const roads[] = {"EntryEnter", "EntryDelete", "FixedBalance", "RangeDelete"};
  static const char* const movers[] = {"Nothing", "Kouza", "StockOrder", "BookRow"};
  return std::string(roads[std::get<0>(info.param)]) + "_" + movers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(BookWindows, BookSubjectWindow,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 4)), CaseName);

}  // namespace
