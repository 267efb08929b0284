// The entry window's links offscreen: the matching grid clicked, the share
// question answered through scripted prompts, Enter and Esc, the matched
// lines and the entry buttons; screenshots of the panels in the build folder.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>

#include "BookFixture.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/ui/KityoForm.h"
#include "platform/ui/TextGridView.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

// Each test saves a small book to disk, opens the entry window on one entry with F7, and drives it
// with real mouse and key events. Results are checked in three places: the working copy
// KityoWork(), the book in memory through TamaRec, and the file, which OnDisk loads again.
class KityoLinkWindow : public ::testing::Test {
 protected:
  DataFolderFixture folder;

  void SetUp() override {
    CurAccountNo = 1;
    TeisuRec.Kouza[0].KouzaFile.Set("");
    ASSERT_TRUE(TamaLoad());
    // These tests open no book window, so its redraw command gets a handler that does nothing.
    nav::Register(nav::TamaGridDisp, [] {});
    RegisterKityoWindows();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
  }
  void BookOf(std::initializer_list<E> entries) {
    Book(entries);
    ASSERT_TRUE(BookSave());
  }
  // The line is set and the record copied into KityoWork() before the window opens, because
  // KityoDisp is called without arguments and has only this shared state to go by.
  void F7(int32_t id) {
    TamaCurLine = Slot(id);
    KityoWork() = TamaRec(TamaCurLine);
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
  }
  TKityoForm* F() { return KityoForm; }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  // a click in the middle of a grid cell, found by the view's hit test
  void ClickCell(int col, int row) {
    const QRect r = F()->AitaiGrid->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty());
    int c = -1, w = -1;
    // The cell's centre must map back to the same row before the click is sent, so a layout error
    // stops here instead of linking another entry.
    ASSERT_TRUE(F()->AitaiGrid->CellAt(r.center(), &c, &w));
    ASSERT_EQ(row, w);
    QTest::mouseClick(F()->AitaiGrid->viewport(), Qt::LeftButton, {}, r.center());
  }
  // Loading replaces the book in memory, so links not yet stored are lost to later checks. Call it
  // last.
  static std::vector<TamaRecordType> OnDisk() {
    std::vector<TamaRecordType> v;
    const int32_t n = TamaRecCount;
    (void)n;
    EXPECT_TRUE(TamaLoad());
    for (int32_t k = 1; k <= TamaRecCount; ++k) v.push_back(TamaRec(k));
    return v;
  }
  // The pointer points into v and lasts only as long as that vector; an id not found gives
  // nullptr.
  static const TamaRecordType* ById(const std::vector<TamaRecordType>& v, int32_t id) {
    for (const auto& r : v)
      if (r.Pstn == id) return &r;
    return nullptr;
  }
  static std::string T(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
};

const int32_t kMon = EncodeDay(2020, 6, 1), kFri = EncodeDay(2020, 6, 5);

TEST_F(KityoLinkWindow, ClickingACandidateLinksBothSidesAndEnterStoresThem) {
  BookOf({{.pstn = 1, .code = 7203, .kind = 0, .date = kMon, .kabuka = 40000, .kabusu = 1000, .t = 800, .z = 80},
          {.pstn = 2, .code = 7203, .kind = 2, .date = kFri, .kabuka = 50000, .kabusu = 1000, .t = 1000, .z = 100}});
  F7(2);
  Click(F()->ButtonAitaiHyoji);
  // isVisibleTo asks whether the panel would show if the window did, which does not depend on the
  // window being on screen.
  ASSERT_TRUE(F()->PanelAitaiGrid->isVisibleTo(F()));
  ASSERT_EQ(2, F()->AitaiModel().Grid.RowCount());
  {
    ScriptedDialogs dialogs;
    // The answer is queued before the click, since the question opens and is answered while the
    // click is being handled.
    dialogs.Input("1000");
    ClickCell(5, 1);
    ASSERT_EQ(1u, dialogs.Shown().size());
  }
  // KesaiNo holds the id of the entry on the other side and KesaiVol the shares matched with it.
  EXPECT_EQ(1, KityoWork().KesaiNo[0]);
  EXPECT_EQ(1000, KityoWork().KesaiVol[0]);
  // the matched lines and the results
  EXPECT_TRUE(F()->PanelShikake.Panel->isVisibleTo(F()));
  // Prices are in hundredths: the sale brings 500 x 1,000 = 500,000, less 1,000 and 100, so
  // 498,900. Taking off the purchase's 400,000 leaves 98,900, and its 800 and 80 leave 98,020.
  EXPECT_EQ("498,900", T(F()->ShikinIdouEdit));
  EXPECT_EQ("98,900", T(F()->EditProfit));
  EXPECT_EQ("98,020", T(F()->EditPureProfit));
  EXPECT_EQ("800", T(F()->FeeEdit));
  EXPECT_EQ(" 仕掛合計", F()->PanelShikake.Ttl[0]->text().toStdString());
  // the grid now lists the linked entry
  EXPECT_EQ(2, KityoState.TamaAitaiMode);
  F()->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/KityoLinkPanels.png"));
  // Enter: both sides in the file
  QTest::keyClick(F()->KabukaEdit, Qt::Key_Return);
  const std::vector<TamaRecordType> disk = OnDisk();
  ASSERT_NE(nullptr, ById(disk, 1));
  EXPECT_EQ(2, ById(disk, 1)->KesaiNo[0]);
  EXPECT_EQ(1000, ById(disk, 1)->KesaiVol[0]);
  EXPECT_EQ(1, ById(disk, 2)->KesaiNo[0]);
}

TEST_F(KityoLinkWindow, EscDropsTheLinksAndARefusedAnswerWritesNothing) {
  BookOf({{.pstn = 1, .code = 7203, .kind = 0, .date = kMon, .kabuka = 40000, .kabusu = 500},
          {.pstn = 2, .code = 7203, .kind = 2, .date = kFri, .kabuka = 50000, .kabusu = 1000}});
  F7(2);
  Click(F()->ButtonAitaiHyoji);
  {
    ScriptedDialogs dialogs;
    // 501 is within the sale's 1,000 shares but one more than the purchase's 500, so the smaller
    // side sets the limit.
    dialogs.Input("501");
    ClickCell(5, 1);
    ASSERT_EQ(2u, dialogs.Shown().size());  // the question, then the refusal
  }
  EXPECT_EQ(0, KityoWork().KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);
  {
    ScriptedDialogs dialogs;
    dialogs.Input("500");
    ClickCell(5, 1);
  }
  // An accepted link is already on the other entry in memory before Enter, so Esc has more to drop
  // than the working copy.
  EXPECT_EQ(2, TamaRec(Slot(1)).KesaiNo[0]);
  QTest::keyClick(F()->KabukaEdit, Qt::Key_Escape);
  // No event loop runs in the test body, so deletions posted by the closing window are carried out
  // here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const std::vector<TamaRecordType> disk = OnDisk();
  EXPECT_EQ(0, ById(disk, 1)->KesaiNo[0]);
  EXPECT_EQ(0, ById(disk, 2)->KesaiNo[0]);
}

TEST_F(KityoLinkWindow, ReleaseCheckAndSettleFromTheWindow) {
  BookOf({{.pstn = 1, .code = 7203, .kind = 0, .date = kMon, .kabuka = 40000, .kabusu = 1000, .kesai = {2},
           .kesaiVol = {300}},
          {.pstn = 2, .code = 7203, .kind = 2, .date = kFri, .kabuka = 50000, .kabusu = 300, .kesai = {1},
           .kesaiVol = {300}}});
  F7(2);
  {
    ScriptedDialogs dialogs;
    Click(F()->ButtonCHQAitai);
    ASSERT_EQ(1u, dialogs.Shown().size());
    EXPECT_NE(std::string::npos, dialogs.Shown()[0].text.find("ShikakeVol =300"));
  }
  Click(F()->ButtonAitaiHyoji);
  ASSERT_FALSE(F()->ButtonAitaiKaijo->isHidden());
  {
    ScriptedDialogs dialogs;
    dialogs.Yes();
    Click(F()->ButtonAitaiKaijo);
  }
  // The release clears both sides in memory at once; the Esc below then leaves it without Enter.
  EXPECT_EQ(0, KityoWork().KesaiNo[0]);
  EXPECT_EQ(0, TamaRec(Slot(1)).KesaiNo[0]);
  EXPECT_TRUE(F()->PanelAitaiGrid->isVisibleTo(F()));
  F()->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/KityoLinkRelease.png"));
  QTest::keyClick(F()->KabukaEdit, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // 現売 of the purchase: 700 proposed, the prepared sale shown
  F7(1);
  ASSERT_FALSE(F()->ButtonKesai->isHidden());
  {
    ScriptedDialogs dialogs;
    // 700 is the purchase's 1,000 less the 300 matched with entry 2, so it counts that link as
    // back after Esc.
    dialogs.Input("700");
    Click(F()->ButtonKesai);
  }
  // Settling turns the working copy into a new sale already linked to entry 1; no Enter follows,
  // so the test checks only what was prepared.
  EXPECT_TRUE(KityoIsNew());
  EXPECT_EQ(2, KityoWork().Kubun);
  EXPECT_EQ(700, KityoWork().Kabusu);
  EXPECT_EQ(1, KityoWork().KesaiNo[0]);
  F()->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/KityoSettle.png"));
}

}  // namespace
