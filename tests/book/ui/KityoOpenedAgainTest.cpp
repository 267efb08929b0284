// The entry window holding typing not stored when it is opened again. The
// book window (two accounts, on account 1) opens 記帳 on an entry or a new
// one, a price or a new entry is typed, then something opens 記帳 again:
// for the entry it shows (the book window's 鞘玉帳, the same row, F7, F9 on a
// new entry) the typing stays on the screen and stays not stored, and the
// change of data folder's save still stores it; for another entry (another
// row, F9, 記帳's own F5/F6, the book window's 口座, the book window opened
// again, the order window's 玉帳転記) it is stored into the entry it was typed
// for first, or, when it cannot be stored, the opening is refused, saying
// why, and nothing is written. The book files are read back from disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <array>
#include <functional>
#include <map>

#include "../BookFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/TamaPstn.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "platform/CodePage.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/TextGridView.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/ui/OrderForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace book_test;
using namespace tamacol;

namespace {

BookFile ReadBook(const std::string& path) { return BookFileRead(path); }

bool SameBook(const BookFile& a, const BookFile& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [id, r] : a)
    if (!b.count(id) || std::memcmp(&r, &b.at(id), sizeof r) != 0) return false;
  return true;
}

// The entries of `after` that `before` does not hold.
std::vector<TamaRecordType> Added(const BookFile& before, const BookFile& after) {
  std::vector<TamaRecordType> out;
  for (const auto& [id, r] : after)
    if (!before.count(id)) out.push_back(r);
  return out;
}

int32_t Day2024(int m, int d) { return EncodeDay(2024, m, d); }

class KityoOpenedAgain : public ::testing::Test {
 public:
  void SetUp() override {
    app::ResetAllState();
    dialogs_.AllowUnexpected(true);
    oldDir_ = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir_.path()));
    SetDataFolder(dir_.path());
    platform::SetFixedClock(Day2024(6, 20), 20, 0);
    RegisterFrameWindows();
    RegisterBookWindows();
    RegisterKityoWindows();
    RegisterTradeWindows();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    ASSERT_NO_FATAL_FAILURE(StockListWrite({{1301, "潮見水産"}, {1302, "東和水産"}, {7203, "東和自動車"}}, 100));
    WriteBook(
        Path(1), Header(4, TamaBookFormatDate, 45000, "玉帳List"),
        {Make({.pstn = 1, .code = 100, .date = Day2024(1, 5), .kabuka = 2000000, .name = "元金元入"}),
         Make({.pstn = 2, .code = 7203, .date = Day2024(2, 5), .kabuka = 200000, .kabusu = 100, .name = "東和自動車"}),
         Make({.pstn = 3, .code = 1301, .date = Day2024(3, 5), .kabuka = 50000, .kabusu = 100, .name = "潮見水産"}),
         Make({.pstn = 4, .code = 1302, .date = Day2024(4, 5), .kabuka = 40000, .kabusu = 100, .name = "東和水産"})});
    WriteBook(
        Path(2), Header(2, TamaBookFormatDate, 45000, "玉帳List_A"),
        {Make({.pstn = 1, .code = 100, .date = Day2024(1, 6), .kabuka = 900000, .name = "元金元入"}),
         Make({.pstn = 2, .code = 1301, .date = Day2024(2, 6), .kabuka = 51000, .kabusu = 200, .name = "潮見水産"})});
    CurAccountNo = 1;
    TamaChoOpen();
    ASSERT_TRUE(TamaForm);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }
  static std::string Path(int account) { return TamaKirokuFolder + TamaDefaultFileName(account); }
  static int RowOf(int32_t id) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(Pstn, r)) == std::to_string(id)) return r;
    return 0;
  }
  void Press(int col, int row) {
    ASSERT_TRUE(TamaForm);
    ASSERT_GT(row, 0);
    platform::TextGridView* g = TamaForm->TamaGridView;
    g->SetTopRow(row);
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  void Key(int vk) {
    ASSERT_TRUE(TamaForm);
    EXPECT_TRUE(TamaForm->FormKeyDown(vk, 0));
    QApplication::processEvents();
  }
  void Click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
  }
  // 記帳 on entry 2 (7203 at 2,000), its price typed as 2,100.
  void EntryTyped() {
    ASSERT_NO_FATAL_FAILURE(Press(Kind, RowOf(2)));
    ASSERT_TRUE(KityoForm);
    ASSERT_EQ("7203", Code());
    dialogs_.Input("2100");
    Click(KityoForm->KabukaEdit);
    ASSERT_EQ("2,100", Price());
  }
  // 新規 (F9) and a new entry typed: 1302 at 450 for 300 shares.
  void NewTyped() {
    ASSERT_NO_FATAL_FAILURE(Key(platform::VK_F9));
    ASSERT_TRUE(KityoForm);
    dialogs_.Input("1302").Input("450").Input("300");
    Click(KityoForm->CodeEdit);
    Click(KityoForm->KabukaEdit);
    Click(KityoForm->VolEdit);
    ASSERT_EQ("1302", Code());
    ASSERT_EQ("450", Price());
  }
  // 新規 with only the code typed: no price, which no store takes.
  void HalfTyped() {
    ASSERT_NO_FATAL_FAILURE(Key(platform::VK_F9));
    ASSERT_TRUE(KityoForm);
    dialogs_.Input("1302");
    Click(KityoForm->CodeEdit);
    ASSERT_EQ("1302", Code());
  }
  // The order window on account 2 with one order line (1301, 100 at 523),
  // posted to the book: 玉帳転記, はい.
  void OrderPosted() {
    std::array<std::string, ordercol::Fields> f;
    f[ordercol::Name - 1] = "潮見水産";
    f[ordercol::Code - 1] = "1301";
    f[ordercol::Kabusu - 1] = "   100";
    f[ordercol::Torihiki - 1] = "仕掛";
    f[ordercol::Kubun - 1] = "現物";
    f[ordercol::Baibai - 1] = "買";
    f[ordercol::Jika - 1] = "   523";
    f[ordercol::Tesuryo - 1] = "1100";
    f[ordercol::HattyuDate - 1] = "24/06/14";
    ASSERT_TRUE(platform::WriteWholeFile(OrderFilePath(), platform::Utf8ToSjis(OrderFileLine(f)) + "\r\n"));
    OrderDisp();
    QApplication::processEvents();
    ASSERT_TRUE(OrderForm);
    for (int k = 0; k < 7 && OrderAccountShown() != 2; ++k) OrderForm->Command("KouzaSyokenSentaku");
    ASSERT_EQ(2, OrderAccountShown());
    OrderForm->OrderGridView->SetCurrent(ordercol::Name, 1);
    dialogs_.Yes();
    OrderForm->findChild<QAction*>("OrderToTamaTenki")->trigger();
    QApplication::processEvents();
  }
  // The trade-record window's 記帳 as it hands a trade to the book: the book
  // window opened (which reads the book again), then a new entry of 1301 put
  // into the working copy and 記帳 opened on it, whatever the opening of the
  // book window said.
  static void TradeRecordPosted() {
    nav::Call(nav::TamaChoOpen, 1);
    const int32_t w = TamaRecCount + 2;
    TamaRecClear(w);
    TamaRec(w).Code = 1301;
    TamaRec(w).Name.Set("潮見水産");
    TamaRec(w).Pstn = TamaPstnNewGet();
    TamaRec(w).Kabuka = 52000;
    TamaRec(w).Kabusu = 100;
    TamaRec(w).YakujoDate = Day2024(6, 14);
    TamaCurLine = TamaRecCount + 1;
    TamaRec(w).LineNo = TamaCurLine;
    nav::Call(nav::KityoDisp);
    QApplication::processEvents();
  }
  static std::string Code() { return KityoForm->CodeEdit->text().trimmed().toStdString(); }
  static std::string Price() { return KityoForm->KabukaEdit->text().trimmed().toStdString(); }
  std::string Told() const { return testing::PrintToString(dialogs_.Texts()); }

  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  QString oldDir_;
};

// ---- opened again for the entry it shows ------------------------------------------------

struct Again {
  const char* what;
  bool newEntry;  // the typing is a new entry (else entry 2's price)
  std::function<void(KityoOpenedAgain&)> open;
};

const Again kAgain[] = {
    {"entry: the book window's 鞘玉帳", false, [](KityoOpenedAgain& t) { t.Click(TamaForm->ButtonSayaTama); }},
    {"entry: its row pressed again", false, [](KityoOpenedAgain& t) { t.Press(Kind, t.RowOf(2)); }},
    {"entry: F7 on its row", false, [](KityoOpenedAgain& t) { t.Key(platform::VK_F7); }},
    {"new: the book window's 鞘玉帳", true, [](KityoOpenedAgain& t) { t.Click(TamaForm->ButtonSayaTama); }},
    {"new: F9 again", true, [](KityoOpenedAgain& t) { t.Key(platform::VK_F9); }},
};

class KityoOpenedForItsEntry : public KityoOpenedAgain, public ::testing::WithParamInterface<int> {};

// The typing stays on the screen and in the working copy, nothing is written,
// and the window still holds it: the change of data folder stores it into the
// entry it was typed for.
TEST_P(KityoOpenedForItsEntry, TheTypingStaysNotStored) {
  const Again& c = kAgain[GetParam()];
  SCOPED_TRACE(c.what);
  if (c.newEntry)
    NewTyped();
  else
    EntryTyped();
  if (HasFatalFailure()) return;
  const BookFile before = ReadBook(Path(1));
  c.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ(c.newEntry ? "1302" : "7203", Code());
  EXPECT_EQ(c.newEntry ? "450" : "2,100", Price());
  EXPECT_TRUE(SameBook(before, ReadBook(Path(1)))) << "opened again, the typing was stored";
  EXPECT_TRUE(KityoForm->Holds()) << "opened again, the typing counts as stored";
  // the change of data folder's save
  const platform::Status st = KityoForm->FolderSave();
  ASSERT_TRUE(st) << st.Text();
  const BookFile after = ReadBook(Path(1));
  if (c.newEntry) {
    const std::vector<TamaRecordType> added = Added(before, after);
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(1302, added[0].Code);
    EXPECT_EQ(45000, added[0].Kabuka);
    EXPECT_EQ(300, added[0].Kabusu);
  } else {
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(210000, after.at(2).Kabuka);
  }
  EXPECT_FALSE(KityoForm->Holds());
}

INSTANTIATE_TEST_SUITE_P(Openers, KityoOpenedForItsEntry, ::testing::Range(0, int(std::size(kAgain))));

// ---- opened for another entry ----------------------------------------------------------------

struct Other {
  const char* what;
  bool newEntry;
  std::function<void(KityoOpenedAgain&)> open;
  // what 記帳 shows afterwards (its code box), "" for a new entry
  const char* shows;
  bool account2;  // the book window shows account 2 afterwards
};

const Other kOther[] = {
    {"entry: another row pressed", false, [](KityoOpenedAgain& t) { t.Press(Kind, t.RowOf(3)); }, "1301", false},
    {"entry: F7 on another row", false,
     [](KityoOpenedAgain& t) {
       TamaGridClickRow = t.RowOf(4);
       t.Key(platform::VK_F7);
     },
     "1302", false},
    {"entry: F9", false, [](KityoOpenedAgain& t) { t.Key(platform::VK_F9); }, "", false},
    {"entry: 記帳's F5", false, [](KityoOpenedAgain&) { KityoForm->FormKeyDown(Qt::Key_F5); }, "1301", false},
    {"entry: 記帳's F6", false, [](KityoOpenedAgain&) { KityoForm->FormKeyDown(Qt::Key_F6); }, "100", false},
    {"entry: the book window's 口座 (F2)", false, [](KityoOpenedAgain& t) { t.Key(platform::VK_F2); }, "7203", true},
    {"entry: the book window opened again", false, [](KityoOpenedAgain&) { nav::Call(nav::TamaChoOpen, 1); }, "7203",
     false},
    {"entry: the order window's 玉帳転記 on account 2", false, [](KityoOpenedAgain& t) { t.OrderPosted(); }, "1301",
     true},
    {"entry: the trade-record window's 記帳", false, [](KityoOpenedAgain&) { KityoOpenedAgain::TradeRecordPosted(); },
     "1301", false},
    {"entry: the book window's 玉帳重複排除", false, [](KityoOpenedAgain&) { nav::Call(nav::TamaDupRemove); }, "7203",
     false},
    {"new: a row pressed", true, [](KityoOpenedAgain& t) { t.Press(Kind, t.RowOf(3)); }, "1301", false},
    {"new: the book window's 口座 (F2)", true, [](KityoOpenedAgain& t) { t.Key(platform::VK_F2); }, "1302", true},
    {"new: the order window's 玉帳転記 on account 2", true, [](KityoOpenedAgain& t) { t.OrderPosted(); }, "1301", true},
};

class KityoOpenedForAnotherEntry : public KityoOpenedAgain, public ::testing::WithParamInterface<int> {};

TEST_P(KityoOpenedForAnotherEntry, TheTypingIsStoredIntoItsOwnEntryFirst) {
  const Other& c = kOther[GetParam()];
  SCOPED_TRACE(c.what);
  if (c.newEntry)
    NewTyped();
  else
    EntryTyped();
  if (HasFatalFailure()) return;
  const BookFile one = ReadBook(Path(1)), two = ReadBook(Path(2));
  dialogs_.Clear();
  c.open(*this);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(dialogs_.Saw("記帳できませんでした")) << Told();
  // account 1 holds what was typed, nothing else changed there
  const BookFile oneAfter = ReadBook(Path(1));
  if (c.newEntry) {
    const std::vector<TamaRecordType> added = Added(one, oneAfter);
    ASSERT_EQ(1u, added.size()) << Told();
    EXPECT_EQ(1302, added[0].Code);
    EXPECT_EQ(45000, added[0].Kabuka);
    EXPECT_EQ(300, added[0].Kabusu);
  } else {
    ASSERT_EQ(one.size(), oneAfter.size());
    EXPECT_EQ(210000, oneAfter.at(2).Kabuka) << Told();
    // the others as they were (the save numbers the lines)
    for (const int32_t id : {1, 3, 4})
      EXPECT_TRUE(TamaLineKeyOf(one.at(id)) == TamaLineKeyOf(oneAfter.at(id)) &&
                  one.at(id).Kabuka == oneAfter.at(id).Kabuka)
          << "entry " << id;
  }
  EXPECT_TRUE(SameBook(two, ReadBook(Path(2)))) << "account 2 was written";
  EXPECT_EQ(c.account2 ? 2 : 1, TamaState.TamaLoadedAccount);
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ(c.shows, Code());
}

INSTANTIATE_TEST_SUITE_P(Openers, KityoOpenedForAnotherEntry, ::testing::Range(0, int(std::size(kOther))));

// After its typing was stored for another account's book, the window holds
// nothing: the change of data folder lets it go without writing, and an edit
// is refused naming the book it shows.
TEST_F(KityoOpenedAgain, AfterTheBookWindowMovedToAnotherAccountTheWindowHoldsNothing) {
  EntryTyped();
  Key(platform::VK_F2);
  ASSERT_EQ(2, TamaState.TamaLoadedAccount);
  const BookFile one = ReadBook(Path(1)), two = ReadBook(Path(2));
  EXPECT_EQ(210000, one.at(2).Kabuka);
  ASSERT_TRUE(KityoForm);
  EXPECT_FALSE(KityoForm->Holds());
  EXPECT_TRUE(KityoForm->FolderSave());
  // the pair book drawn again leaves it as it is
  Click(TamaForm->ButtonSayaTama);
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ("7203", Code());
  dialogs_.Clear();
  Click(KityoForm->KabukaEdit);  // refused before it asks
  KityoForm->FormKeyDown(Qt::Key_Return);
  EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << Told();
  EXPECT_TRUE(SameBook(one, ReadBook(Path(1))));
  EXPECT_TRUE(SameBook(two, ReadBook(Path(2))));
  // back on account 1 it shows its entry again, as stored, and stores again
  Key(platform::VK_F2);
  ASSERT_EQ(1, TamaState.TamaLoadedAccount);
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ("2,100", Price());
  dialogs_.Input("2300");
  Click(KityoForm->KabukaEdit);
  KityoForm->FormKeyDown(Qt::Key_Return);
  EXPECT_EQ(230000, ReadBook(Path(1)).at(2).Kabuka) << Told();
}

// ---- a store that cannot be made ---------------------------------------------------------------

struct Refused {
  const char* what;
  std::function<void(KityoOpenedAgain&)> open;
  const char* caption;
};

const Refused kRefused[] = {
    {"a row pressed", [](KityoOpenedAgain& t) { t.Press(Kind, t.RowOf(3)); }, "玉帳"},
    {"the book window's 口座 (F2)", [](KityoOpenedAgain& t) { t.Key(platform::VK_F2); }, "玉帳"},
    {"the book window opened again", [](KityoOpenedAgain&) { nav::Call(nav::TamaChoOpen, 1); }, "玉帳"},
    {"the order window's 玉帳転記", [](KityoOpenedAgain& t) { t.OrderPosted(); }, "玉帳転記"},
    {"the trade-record window's 記帳", [](KityoOpenedAgain&) { KityoOpenedAgain::TradeRecordPosted(); }, "玉帳"},
};

// 記帳 holds a new entry with a code and no price: nothing can store it. The
// opening is refused, saying why, nothing is written, the book window stays
// on account 1 and 記帳 still shows what was typed.
class KityoOpenedRefused : public KityoOpenedAgain, public ::testing::WithParamInterface<int> {};

TEST_P(KityoOpenedRefused, ATypingThatCannotBeStoredRefusesTheOpening) {
  const Refused& c = kRefused[GetParam()];
  SCOPED_TRACE(c.what);
  HalfTyped();
  if (HasFatalFailure()) return;
  const BookFile one = ReadBook(Path(1)), two = ReadBook(Path(2));
  dialogs_.Clear();
  c.open(*this);
  if (HasFatalFailure()) return;
  // told once, under the caption of what was refused, with the store's reason
  int told = 0;
  for (const auto& d : dialogs_.Shown())
    if (d.text.find("記帳していない入力があります") != std::string::npos) {
      ++told;
      EXPECT_EQ(c.caption, d.caption);
      EXPECT_NE(std::string::npos, d.text.find("記帳できませんでした")) << d.text;
    }
  EXPECT_EQ(1, told) << Told();
  EXPECT_TRUE(SameBook(one, ReadBook(Path(1))));
  EXPECT_TRUE(SameBook(two, ReadBook(Path(2))));
  EXPECT_EQ(1, TamaState.TamaLoadedAccount);
  ASSERT_TRUE(KityoForm);
  EXPECT_EQ("1302", Code());
  EXPECT_TRUE(KityoForm->Holds());
  // what the change of data folder would refuse, checked without writing
  EXPECT_FALSE(KityoForm->FolderSaveCheck());
  // the price typed now, Enter stores it into account 1
  dialogs_.Input("450");
  Click(KityoForm->KabukaEdit);
  KityoForm->FormKeyDown(Qt::Key_Return);
  const std::vector<TamaRecordType> added = Added(one, ReadBook(Path(1)));
  ASSERT_EQ(1u, added.size()) << Told();
  EXPECT_EQ(1302, added[0].Code);
}

INSTANTIATE_TEST_SUITE_P(Openers, KityoOpenedRefused, ::testing::Range(0, int(std::size(kRefused))));

}  // namespace
