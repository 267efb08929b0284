// A window's save while the chart's 他 › 株価変動率検出 runs over the stock
// list (the run keeps its batch open and lets the windows work between
// stocks). Each save is the window's own: on disk when its command returns,
// whatever the run does after; the window's mark is cleared only for what
// was written. The steps (demo folder X in use, Y a copy; chart on the first
// stock; the run with 20 and はい):
//   - 記帳 (玉帳 F9, 元金引出 5000): Enter during the run, then 7000 typed
//     over the entry stored, or the book's F9 and a new entry of 7000;
//     after the run F2Dir設定 to Y: X's book holds what 記帳 showed;
//   - the same Enter, and the run's next commit cannot be written: the
//     entry is in X's book all the same (or the user is told it is not);
//   - the results book (Ｓiｍ集計表, 資金 500000): its F2 during the run, then
//     600000 typed when it stays open: the book's mark holds the 600000 and
//     the chart's ↓ writes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "../../book/BookFixture.h"
#include "ChartDrive.h"
#include "FileHelpers.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "book/TamaState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "store/ListIO.h"
#include "trade/SimRecord.h"
#include "trade/ui/SimRecordForm.h"

namespace {

using velmora_test::ChartItem;
using velmora_test::Flush;
using velmora_test::StockAt;

// The program's pump: the windows work between the run's stocks.
struct LongRunPump : platform::EventPump {
  void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
  bool EscapePressed() override { return false; }
};

class LongRunWindowSaves : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FoldersEnter());
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(1);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
  }
  void TearDown() override {
    platform::SetEventPump(nullptr);
    platform::FailNextJournalWriteAfter(-1);
    FoldersLeave();
  }

  // The run, each step taken at a turn of its pump while it holds its batch.
  void RunWith(std::vector<std::function<void()>>& steps) {
    size_t next = 0;
    bool done = false;
    std::function<void()> tick = [&] {
      if (done || next >= steps.size()) return;
      if (platform::Transaction::Active()) steps[next++]();
      QTimer::singleShot(0, tick);
    };
    QTimer::singleShot(0, tick);
    LongRunPump pump;
    platform::SetEventPump(&pump);
    dialogs_.Input("20");  // 基準変動率
    dialogs_.Yes();        // 現在の銘柄表示保留に追記して新規記録
    ChartItem("KabukaHendouRitu");
    done = true;
    platform::SetEventPump(nullptr);
    platform::FailNextJournalWriteAfter(-1);
    Flush();
    ASSERT_EQ(steps.size(), next) << "the run ended before the steps; told:" << velmora_test::Told(dialogs_);
  }

  // 記帳 from the book's F9, 元金引出 picked and 5000 typed.
  void EntryTyped() {
    ChartItem("TamaCho");
    ASSERT_TRUE(TamaForm);
    TamaForm->AddLineClick();
    Flush();
    ASSERT_TRUE(KityoForm);
    ASSERT_NO_FATAL_FAILURE(Withdrawal("5000"));
  }
  void Withdrawal(const char* amount) {
    const int at = KityoForm->ConameEdit->findText(QString::fromUtf8("元金引出"));
    ASSERT_GE(at, 0);
    KityoForm->ConameEdit->setCurrentIndex(at);
    emit KityoForm->ConameEdit->textActivated(QString::fromUtf8("元金引出"));
    Flush();
    dialogs_.Input(amount);
    velmora_test::ReleaseOn(KityoForm->KabukaEdit);
  }
  static int Amounts(const book_test::BookFile& b, int32_t kabuka) {
    int n = 0;
    for (const auto& [id, r] : b) n += r.Kabuka == kabuka;
    return n;
  }
};

struct LongRunEntryCase {
  const char* what;
  bool f9;           // the book's F9 and a new entry after Enter (else 7000 typed over the entry stored)
  bool commitFails;  // the run's next commit cannot be written
  int with5000, with7000;
};

class LongRunEntry : public LongRunWindowSaves, public ::testing::WithParamInterface<LongRunEntryCase> {};

TEST_P(LongRunEntry, TheEntryWindowsStoreIsOnDiskAndItsTypingAfterItIsHeld) {
  const LongRunEntryCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(EntryTyped());
  const std::string book = TamaFilePath;
  dialogs_.Clear();
  std::vector<std::function<void()>> steps = {
      [] { KityoForm->FormKeyDown(Qt::Key_Return); },
      [&] {
        if (c.commitFails) platform::FailNextJournalWriteAfter(0);  // the run's next commit
        if (c.f9) {
          TamaForm->AddLineClick();
          if (!c.commitFails) {
            ASSERT_NO_FATAL_FAILURE(Withdrawal("7000"));
          }
        } else {
          dialogs_.Input("7000");
          velmora_test::ReleaseOn(KityoForm->KabukaEdit);
        }
      },
  };
  ASSERT_NO_FATAL_FAILURE(RunWith(steps));
  ASSERT_TRUE(KityoForm);
  const std::string shown = KityoForm->KabukaEdit->text().trimmed().toStdString();
  const book_test::BookFile mid = book_test::BookFileRead(book);
  if (Amounts(mid, 5000) == 0) {
    EXPECT_TRUE(dialogs_.Saw("書き込まれていません") && dialogs_.Saw("元金引出"))
        << "the entry stored is in no file, and nothing said so:" << velmora_test::Told(dialogs_);
  }
  if (shown == "7,000") {
    EXPECT_TRUE(KityoForm->Holds()) << "記帳 shows 7000, in no file, without its mark";
  }

  ASSERT_TRUE(SwitchTo(y_)) << velmora_test::Told(dialogs_);
  const book_test::BookFile after = book_test::BookFileRead(book);
  EXPECT_EQ(c.with5000, Amounts(after, 5000)) << "記帳 showed " << shown;
  EXPECT_EQ(c.with7000, Amounts(after, 7000)) << "記帳 showed " << shown;
}

const LongRunEntryCase kLongRunEntries[] = {
    {"Enter, then 7000 typed over the entry stored", false, false, 0, 1},
    {"Enter, F9, 7000 typed into the new entry", true, false, 1, 1},
    {"Enter, F9; the run's commit fails", true, true, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Steps, LongRunEntry, ::testing::ValuesIn(kLongRunEntries),
                         [](const ::testing::TestParamInfo<LongRunEntryCase>& i) {
                           return std::string(i.param.commitFails ? "CommitFails" : "Commits") +
                                  (i.param.f9 ? "_F9NewEntry" : "_CorrectionAfterEnter");
                         });

TEST_F(LongRunWindowSaves, TheResultsBooksSaveIsOnDiskAndACapitalTypedAfterItIsHeld) {
  ChartItem("SymRsltGrid");
  ASSERT_TRUE(SayaSimRecordForm) << velmora_test::Told(dialogs_);
  QPointer<TSayaSimRecordForm> book = SayaSimRecordForm.data();
  const std::string file = SimRecordState.FilePath;
  dialogs_.Input("500000");
  velmora_test::ReleaseOn(book->EditSayaShikin);
  ASSERT_TRUE(SimRecordState.Typed);
  dialogs_.Clear();
  auto head = [&file] {
    const std::string bytes = velmora_test::DiskBytes(file);
    return bytes.substr(0, bytes.find('\n'));
  };
  std::string afterF2;
  std::vector<std::function<void()>> steps = {
      [&] {
        book->Command("MenuSaveQuit");
        afterF2 = head();
      },
      [&] {
        if (!book || !book->isVisible()) return;
        dialogs_.Input("600000");
        velmora_test::ReleaseOn(book->EditSayaShikin);
      },
  };
  ASSERT_NO_FATAL_FAILURE(RunWith(steps));
  // F2's save is on disk when it returns, as with no run
  EXPECT_NE(std::string::npos, afterF2.find("500000")) << "after F2: '" << afterF2 << "'; told:" << velmora_test::Told(dialogs_);
  if (book && book->isVisible() && book->EditSayaShikin->text().toStdString() == "600,000") {
    EXPECT_TRUE(SimRecordState.Typed) << "the book shows 600000, in no file, without its mark";
    velmora_test::ChartKey(platform::VK_DOWN);  // the chart's ↓ closes the book, saving its typing first
    EXPECT_TRUE(head().find("600000") != std::string::npos || head().find("600,000") != std::string::npos) << head();
  }
}

}  // namespace
