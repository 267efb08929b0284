// The entry window holding typing not stored yet, and the commands that take
// another entry into the window: 複製 makes its copy from what is typed and
// writes nothing; F5 and F6 store the typing first only when Enter would
// store it (the same checks) and say so, and otherwise ask whether to drop
// it or stay. The book is read back from its file every time.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

#include "BookFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "book/Kityo.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"

using namespace book_test;
using velmora_test::ScriptedDialogs;

namespace {

const int32_t kDay = EncodeDay(2024, 5, 1);

class KityoTypingHeld : public ::testing::Test {
 public:
  DataFolderFixture folder;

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
    nav::Register(nav::TamaGridDisp, [] {
      TamaGrid.SetSize(tamacol::Count, TamaRecCount + 1);
      for (int32_t k = 1; k <= TamaRecCount; ++k) {
        TamaGrid.Set(tamacol::Code, k, std::to_string(TamaRec(k).Code));
        TamaGrid.Set(tamacol::Pstn, k, std::to_string(TamaRec(k).Pstn));
      }
    });
    RegisterKityoWindows();
  }
  void TearDown() override { velmora_test::WindowsRelease(); }

  // Two entries on the disk: a withdrawal of 5,000 (id 1) and a buy (id 2).
  void TwoEntries() {
    Book({{.pstn = 1, .code = 101, .date = kDay, .kabuka = 5000, .name = "元金引出"},
          {.pstn = 2, .code = 7233, .kind = 0, .date = kDay + 1, .kabuka = 50000, .kabusu = 100}});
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
  // The book window's click on an entry.
  void F7(int32_t id) {
    TamaCurLine = Slot(id);
    KityoWork() = TamaRec(TamaCurLine);
    ASSERT_TRUE(nav::Call(nav::KityoDisp));
    ASSERT_TRUE(KityoForm);
  }
  TKityoForm* F() { return KityoForm; }
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
  void Key(int key) { QTest::keyClick(F()->KabukaEdit, Qt::Key(key)); }
  static std::string T(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
  // A word chosen from the 名称 list.
  void Pick(const char* word) {
    const int at = F()->ConameEdit->findText(QString::fromUtf8(word));
    ASSERT_GE(at, 0) << word;
    F()->ConameEdit->setCurrentIndex(at);
    emit F()->ConameEdit->textActivated(QString::fromUtf8(word));
  }
  // 7233 typed into a new entry, with its price (empty: none typed) and the unit's shares.
  void NewBuy(ScriptedDialogs& d, const char* price) {
    F9();
    F()->DateTimePicker1->setDate(QDate(2024, 5, 7));
    emit F()->DateTimePicker1->editingFinished();
    d.Input("7233");
    Click(F()->CodeEdit);
    if (price) {
      d.Input(price);
      Click(F()->KabukaEdit);
    }
  }
};

// --- 複製 ------------------------------------------------------------------------------

enum class After { Esc, Enter, F5 };

struct CopyCase {
  const char* what;
  bool stored;  // the entry typed over is in the book (else a new entry)
  After after;
};

const CopyCase kCopies[] = {
    {"the stored withdrawal, 7,000 typed over 5,000; Esc on the copy", true, After::Esc},
    {"the stored withdrawal, 7,000 typed over 5,000; Enter on the copy", true, After::Enter},
    {"a new buy of 7233 at 6,000 typed; Esc on the copy", false, After::Esc},
    {"a new buy of 7233 at 6,000 typed; Enter on the copy", false, After::Enter},
    {"the stored withdrawal, 7,000 typed over 5,000; F5 on the copy", true, After::F5},
    {"a new buy of 7233 at 6,000 typed; F5 on the copy", false, After::F5},
};

class KityoCopyOfTyping : public KityoTypingHeld, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(KityoCopyOfTyping, TheCopyIsOfWhatIsTypedAndTheBookWaitsForEnter) {
  const CopyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(TwoEntries());
  const std::string file = TamaFilePath;
  const std::string before = ReadAll(file);
  const BookFile old = BookFileRead(file);
  ScriptedDialogs d;
  if (c.stored) {
    ASSERT_NO_FATAL_FAILURE(F7(1));
    d.Input("7000");
    Click(F()->KabukaEdit);
  } else {
    ASSERT_NO_FATAL_FAILURE(NewBuy(d, "6000"));
  }
  Click(F()->ButtonCopyKicho);
  ASSERT_TRUE(F());
  EXPECT_TRUE(before == ReadAll(file)) << "複製 wrote the book";
  EXPECT_TRUE(KityoIsNew()) << "the copy is a new entry";
  EXPECT_EQ(c.stored ? 7000 : 600000, KityoWork().Kabuka) << "the copy is not of what was typed";
  EXPECT_EQ(1, KityoWork().Origin) << "not marked as a copy";
  if (!c.stored) { EXPECT_EQ("銘柄（複製）", F()->LabelConame->text().toStdString()); }

  if (c.after == After::Esc) {
    F()->Esc1Click();
    EXPECT_TRUE(before == ReadAll(file)) << "Esc on the copy wrote the book";
    EXPECT_FALSE(d.Saw("記帳しました"));
    return;
  }
  // Enter stores the copy; F5 stores it first (it carries the typing), told
  d.Clear();
  Key(c.after == After::F5 ? Qt::Key_F5 : Qt::Key_Return);
  EXPECT_EQ(c.after == After::F5, d.Saw("記帳しました"));
  const BookFile now = BookFileRead(file);
  ASSERT_EQ(old.size() + 1, now.size()) << "Enter on the copy did not add exactly one entry";
  for (const auto& [id, r] : old) {
    ASSERT_TRUE(now.count(id)) << id;
    EXPECT_EQ(r.Kabuka, now.at(id).Kabuka) << "entry " << id << " changed";
    EXPECT_EQ(r.Code, now.at(id).Code) << "entry " << id << " changed";
  }
  int copies = 0;
  for (const auto& [id, r] : now)
    if (!old.count(id)) {
      ++copies;
      EXPECT_EQ(c.stored ? 101 : 7233, r.Code);
      EXPECT_EQ(c.stored ? 7000 : 600000, r.Kabuka);
    }
  EXPECT_EQ(1, copies);
}

// A copy of an entry with nothing typed is a copy of what the book holds:
// F5 leaves it without a store or a question.
TEST_F(KityoTypingHeld, ACopyWithNothingTypedIsLeftByF5) {
  ASSERT_NO_FATAL_FAILURE(TwoEntries());
  const std::string before = ReadAll(TamaFilePath);
  ASSERT_NO_FATAL_FAILURE(F7(1));
  ScriptedDialogs d;
  Click(F()->ButtonCopyKicho);
  EXPECT_TRUE(KityoIsNew());
  EXPECT_FALSE(F()->Holds());
  Key(Qt::Key_F5);
  EXPECT_TRUE(d.Shown().empty());
  EXPECT_TRUE(before == ReadAll(TamaFilePath));
  EXPECT_FALSE(KityoIsNew());
}

INSTANTIATE_TEST_SUITE_P(Typing, KityoCopyOfTyping, ::testing::ValuesIn(kCopies));

// --- F5 and F6 with typing held --------------------------------------------------------

enum class Move { F5, F6, Enter };
enum class Answer { None, Stay, Drop };

struct StepCase {
  const char* what;
  std::function<void(KityoTypingHeld&, ScriptedDialogs&)> type;
  Move move;
  Answer answer;   // to the question, when one is asked
  bool stores;     // the entry typed reaches the book
  const char* told;  // a fragment of what the user is told
};

class KityoStepWithTyping : public KityoTypingHeld, public ::testing::WithParamInterface<StepCase> {};

void PickedOnly(KityoTypingHeld& t, ScriptedDialogs&) {
  ASSERT_NO_FATAL_FAILURE(t.F9());
  ASSERT_NO_FATAL_FAILURE(t.Pick("元金引出"));
  ASSERT_EQ("101", KityoTypingHeld::T(t.F()->CodeEdit));
}
void WholeBuy(KityoTypingHeld& t, ScriptedDialogs& d) {
  ASSERT_NO_FATAL_FAILURE(t.NewBuy(d, "500"));
  ASSERT_EQ("7233", KityoTypingHeld::T(t.F()->CodeEdit));
}
void BuyWithoutPrice(KityoTypingHeld& t, ScriptedDialogs& d) {
  ASSERT_NO_FATAL_FAILURE(t.NewBuy(d, nullptr));
  ASSERT_EQ("7233", KityoTypingHeld::T(t.F()->CodeEdit));
}

const StepCase kSteps[] = {
    {"元金引出 picked, no amount; Enter", PickedOnly, Move::Enter, Answer::None, false, "金額が 0 です"},
    {"元金引出 picked, no amount; F5, stay", PickedOnly, Move::F5, Answer::Stay, false, "金額が 0 です"},
    {"元金引出 picked, no amount; F6, drop", PickedOnly, Move::F6, Answer::Drop, false, "金額が 0 です"},
    {"7233 without a price; F5, stay", BuyWithoutPrice, Move::F5, Answer::Stay, false, "株価が 0 です"},
    {"7233 without a price; F5, drop", BuyWithoutPrice, Move::F5, Answer::Drop, false, "株価が 0 です"},
    {"7233 at 500 x 100; F5 stores it first", WholeBuy, Move::F5, Answer::None, true, "記帳しました"},
    {"7233 at 500 x 100; F6 stores it first", WholeBuy, Move::F6, Answer::None, true, "記帳しました"},
};

TEST_P(KityoStepWithTyping, WhatEnterWouldRefuseIsAskedAndWhatItStoresIsToldStored) {
  const StepCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(TwoEntries());
  const std::string file = TamaFilePath;
  const BookFile before = BookFileRead(file);
  const std::string bytes = ReadAll(file);
  ScriptedDialogs d;
  ASSERT_NO_FATAL_FAILURE(c.type(*this, d));
  const std::string code = T(F()->CodeEdit);
  d.Clear();
  if (c.answer == Answer::Stay) d.No();
  if (c.answer == Answer::Drop) d.Yes();
  switch (c.move) {
    case Move::F5: Key(Qt::Key_F5); break;
    case Move::F6: Key(Qt::Key_F6); break;
    case Move::Enter: Key(Qt::Key_Return); break;
  }
  ASSERT_TRUE(F());
  EXPECT_TRUE(d.Saw(c.told)) << "told:" << [&] {
    std::string s;
    for (const std::string& t : d.Texts()) s += " [" + t + "]";
    return s;
  }();
  bool asked = false;
  for (const auto& s : d.Shown()) asked = asked || s.kind == "yesno";
  EXPECT_EQ(c.answer != Answer::None, asked) << "the question";

  const BookFile after = BookFileRead(file);
  if (!c.stores) {
    EXPECT_TRUE(bytes == ReadAll(file)) << "what Enter refuses was written";
  } else {
    ASSERT_EQ(before.size() + 1, after.size());
    for (const auto& [id, r] : after)
      if (!before.count(id)) {
        EXPECT_EQ(7233, r.Code);
        EXPECT_EQ(50000, r.Kabuka);
        EXPECT_EQ(100, r.Kabusu);
      }
  }
  switch (c.answer) {
    case Answer::Stay:
    case Answer::None:
      if (c.stores) break;
      // the typing is still there to be corrected and stored
      EXPECT_TRUE(KityoIsNew());
      EXPECT_EQ(code, T(F()->CodeEdit));
      break;
    case Answer::Drop:
      // the typing dropped and the window on another entry of the book
      EXPECT_FALSE(KityoIsNew());
      EXPECT_NE(code, T(F()->CodeEdit));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Typing, KityoStepWithTyping, ::testing::ValuesIn(kSteps));

// A withdrawal the book already holds with no amount (an older book) is
// stored again and fixed as it stands; one typed to 0 is refused.
TEST_F(KityoTypingHeld, AnAmountOfZeroIsRefusedOnlyWhenItIsTyped) {
  Book({{.pstn = 1, .code = 100, .date = kDay, .kabuka = 0, .name = "元金元入"},
        {.pstn = 2, .code = 101, .date = kDay, .kabuka = 5000, .name = "元金引出"}});
  ASSERT_TRUE(BookSave());
  nav::Call(nav::TamaGridDisp);
  const std::string file = TamaFilePath;
  ASSERT_NO_FATAL_FAILURE(F7(1));
  {
    ScriptedDialogs d;
    Key(Qt::Key_Return);
    EXPECT_FALSE(d.Saw("金額が 0 です"));
  }
  delete KityoForm.data();
  ASSERT_NO_FATAL_FAILURE(F7(2));
  const std::string before = ReadAll(file);
  {
    ScriptedDialogs d;
    d.Input("0");
    Click(F()->KabukaEdit);
    Key(Qt::Key_Return);
    EXPECT_TRUE(d.Saw("金額が 0 です"));
  }
  EXPECT_TRUE(before == ReadAll(file));
  EXPECT_EQ(5000, BookFileRead(file).at(2).Kabuka);
}

}  // namespace
