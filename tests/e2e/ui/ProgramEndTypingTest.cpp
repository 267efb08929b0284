// The program's end with typing not saved yet. The title's Esc asks
// 「「Velmora」を終了しますか？」; when a window holds typing that the end would
// let go (the memo typed and not saved, a pair's price typed into the pair
// entry form, an amount typed into 記帳 over the book), the question names
// those windows first. いいえ goes back with every window and its typing as it
// was (nothing written); はい ends the program, and the windows it closes ask
// nothing more. Typing saved first leaves the question as it always was.
// Runs offscreen on the demo folder; the memo file is read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "settings/ui/TeisuSet.h"
#include "platform/CodePage.h"
#include "platform/FileLook.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

namespace {

using velmora_test::ReleaseOn;

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;

const char* const kQuestion = "「Velmora」を終了しますか？";

class ProgramEndTyping;

// One road to the end: what is opened and typed, whether it is saved first,
// the name the question must give (none: the plain question), and whether
// the typing is still held (after いいえ).
struct EndCase {
  const char* name;
  std::function<void(ProgramEndTyping&)> openAndType;
  const char* named;  // nullptr: the question names no window
  std::function<bool(ProgramEndTyping&)> stillHeld;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ProgramEndTyping : public ::testing::TestWithParam<EndCase>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
  void ChartOnFirst() {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(1);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    code_ = BarArray.Owner.Code;
  }
  // The memo of the first stock, typed into from no file.
  void MemoTyped() {
    ASSERT_NO_FATAL_FAILURE(ChartOnFirst());
    memoFile_ = MemoPathOf(code_);
    std::filesystem::remove(memoFile_);
    ChartItem("MemoShow");
    ASSERT_TRUE(MemoForm);
    MemoForm->MemoText->setPlainText(QString::fromUtf8("終了前に書いた行"));
    Flush();
    ChartKey(platform::VK_ESCAPE);  // back to the title; the memo stays
  }
  // Pair 1's price typed into the pair entry form over the spread chart.
  void PairPriceTyped() {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_TRUE(SayaChartForm);
    nav::Call(nav::SayaShikakeOpen);
    Flush();
    ASSERT_TRUE(SayaShikakeForm);
    dialogs_.Input("1234");
    ReleaseOn(SayaShikakeForm->A.Kabuka);
    ASSERT_TRUE(SayaPairsTypedUnsaved() || SayaShikakeForm->Unsaved()) << "the price typed is not held";
  }
  // 記帳 over the book with an amount typed and not stored, the title shown
  // again: F8, the spread chart's F3 鞘玉帳, the book's F9, 元金元入 and
  // 5,000,000 at its prompt, then the spread chart's Esc (the book and 記帳
  // stay).
  void BookEntryTyped() {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_NO_FATAL_FAILURE(velmora_test::KeyOnSpreadChart(platform::VK_F3));
    ASSERT_TRUE(TamaForm);
    ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
    Flush();
    ASSERT_TRUE(KityoForm);
    const int at = KityoForm->ConameEdit->findText(QString::fromUtf8("元金元入"));
    ASSERT_GE(at, 0);
    KityoForm->ConameEdit->setCurrentIndex(at);
    emit KityoForm->ConameEdit->textActivated(QString::fromUtf8("元金元入"));
    dialogs_.Input("5000000");
    QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(KityoForm->Holds()) << "the amount typed is not held";
    ASSERT_NO_FATAL_FAILURE(velmora_test::KeyOnSpreadChart(platform::VK_ESCAPE));
    ASSERT_FALSE(SayaChartForm);
    ASSERT_TRUE(VelmoraForm->isVisible());
    ASSERT_TRUE(TamaForm && KityoForm);
  }
  // The title's Esc answered `yes`: the question asked, and whether the program ends.
  std::string EscOnTitle(bool yes, bool* ended) {
    dialogs_.Clear();
    if (yes) dialogs_.Yes();
    else dialogs_.No();
    RunFlag = 1;
    VelmoraForm->FormKeyDown(27);
    Flush();
    *ended = RunFlag == 0;
    std::string asked;
    for (const auto& d : dialogs_.Shown())
      if (d.kind == "yesno") asked += d.text;
    return asked;
  }

  int32_t code_ = 0;
  std::string memoFile_;
};

const EndCase kEndCases[] = {
    {"MemoTyped", [](ProgramEndTyping& t) { t.MemoTyped(); }, "メモ",
     [](ProgramEndTyping&) {
       return MemoForm && MemoForm->Unsaved() && MemoForm->MemoText->toPlainText() == QString::fromUtf8("終了前に書いた行");
     }},
    {"MemoSavedFirst",
     [](ProgramEndTyping& t) {
       t.MemoTyped();
       ASSERT_TRUE(MemoForm);
       MemoForm->Save->trigger();
       Flush();
       EXPECT_NE(std::string::npos, platform::SjisToUtf8(DiskBytes(t.memoFile_)).find("終了前に書いた行"));
     },
     nullptr, [](ProgramEndTyping&) { return MemoForm && !MemoForm->Unsaved(); }},
    {"PairPriceTyped", [](ProgramEndTyping& t) { t.PairPriceTyped(); }, "鞘仕掛設定",
     [](ProgramEndTyping&) { return SayaShikakeForm && SayaShikakeForm->Unsaved(); }},
    {"BookEntryTyped", [](ProgramEndTyping& t) { t.BookEntryTyped(); }, "記帳",
     [](ProgramEndTyping&) { return KityoForm && KityoForm->Holds(); }},
    {"NothingTyped", [](ProgramEndTyping& t) { t.ChartOnFirst(); }, nullptr, [](ProgramEndTyping&) { return true; }},
};

TEST_P(ProgramEndTyping, TheEndNamesTheWindowsWhoseTypingItWouldLoseAndNoGoesBack) {
  const EndCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.openAndType(*this));
  const std::string memoBefore = memoFile_.empty() ? "" : DiskBytes(memoFile_);

  bool ended = false;
  const std::string asked = EscOnTitle(false, &ended);
  EXPECT_FALSE(ended) << "いいえ ended the program";
  ASSERT_NE(std::string::npos, asked.find(kQuestion)) << "not asked: " << asked;
  if (c.named) {
    EXPECT_NE(std::string::npos, asked.find(c.named)) << "the question does not name " << c.named << ": " << asked;
    EXPECT_NE(std::string::npos, asked.find("保存されていません")) << asked;
  } else {
    EXPECT_EQ(kQuestion, asked) << "a window is named though nothing typed is lost";
  }
  EXPECT_TRUE(c.stillHeld(*this)) << "いいえ did not go back to the typing as it was";
  if (!memoFile_.empty()) { EXPECT_EQ(memoBefore, DiskBytes(memoFile_)) << "the question wrote the memo"; }

  const std::string again = EscOnTitle(true, &ended);
  EXPECT_TRUE(ended) << "はい did not end the program: " << again;
}

// The end agreed with はい while 記帳 holds typing: every window is asked to
// close there and then, and those windows ask nothing more nor bring their
// openers back (the book asked again 「…「玉帳」を閉じますか？」, and its いいえ
// kept the program running with the book, 記帳 and the title; closing, it
// brought the spread chart back). The book file is not written.
class ProgramEndOnce : public ProgramEndTyping {};

TEST_F(ProgramEndOnce, TheWindowsTheEndClosesAskNothingMore) {
  ASSERT_NO_FATAL_FAILURE(BookEntryTyped());
  const std::string book = DiskBytes(TamaFilePath);
  bool ended = false;
  dialogs_.AllowUnexpected(true);  // a second question gets いいえ, as the walk answered it
  const std::string asked = EscOnTitle(true, &ended);
  ASSERT_NE(std::string::npos, asked.find("「記帳」")) << asked;
  ASSERT_TRUE(ended);
  std::vector<std::string> questions;
  for (const auto& d : dialogs_.Shown())
    if (d.kind == "yesno") questions.push_back(d.text);
  EXPECT_EQ(1u, questions.size()) << "the end was asked again: " << testing::PrintToString(questions);
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->isWindow()) << "still on the screen: " << w->windowTitle().toStdString();
  EXPECT_EQ(book, DiskBytes(TamaFilePath)) << "the end wrote the book";
}

// An end a window keeps from going (the settings window, whose save is
// refused, answered いいえ to closing without it) leaves the program running
// with that window; the end is over then: closing that window later brings the
// title back with the keyboard, as any window's close does.
TEST_F(ProgramEndOnce, AnEndAWindowKeptFromGoingLeavesTheChainWhole) {
  nav::Call(nav::TeisuSetForm);
  Flush();
  ASSERT_TRUE(TeisuSetForm);
  platform::FailLooksAt(TeisuFilePath, 1000);  // the settings cannot be saved
  dialogs_.Clear();
  dialogs_.Yes();  // the end
  dialogs_.No();   // the settings window: close without saving? no
  dialogs_.AllowUnexpected(true);
  RunFlag = 1;
  VelmoraForm->FormKeyDown(27);
  Flush();
  platform::FailLooksAt("", 0);
  ASSERT_TRUE(TeisuSetForm && TeisuSetForm->isVisible()) << "the settings window did not keep the end from going";
  EXPECT_FALSE(nav::Ask(nav::ProgramEnding).value_or(true)) << "the end is still taken for under way";

  dialogs_.Clear();
  dialogs_.AllowUnexpected(true);
  TeisuSetForm->EscClick();  // saved now
  Flush();
  EXPECT_FALSE(TeisuSetForm) << "the settings window did not close";
  ASSERT_TRUE(FormExists(VelmoraForm));
  EXPECT_TRUE(VelmoraForm->isVisible()) << "no window came back: the program runs on with none";
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramEndTyping, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

}  // namespace
