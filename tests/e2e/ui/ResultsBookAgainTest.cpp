// The simulation results book (値洗い for a stock, the book of the spread
// chart's pair, the book of a pair leg's chart) holding a capital typed and
// not saved: its capital box answered 500000, which sets the book's typed
// mark. Each row then fills the book again or moves it on before the end
// (F2Dir設定 to the second folder, or Esc on the spread chart):
//   - nothing (the plain rows);
//   - its own opener again (the chart's Ｓiｍ集計表; the spread chart's
//     シミュレーション成績表表示; the leg chart's book);
//   - the chart moved on (↓), another pair's code typed on the spread chart,
//     or the leg chart switched to the other leg;
//   - for the pair book also a book saved before (400000, by Esc on the
//     spread chart), opened again, 500000 typed, its opener again: the book
//     opened again has not read that file (a pair's book starts empty for a
//     run), but the file is byte for byte what the book itself wrote, so it
//     holds it as what it wrote: its typing is saved into it at the step and
//     the end as into any file of its own;
//   - the same steps while the book's own file cannot be written (a folder
//     stands in its place): the step is refused with a word to the user, the
//     book keeps the capital typed and its mark, and once the file can be
//     written again the end saves it.
// The book's files are read back from disk: the capital typed must be in the
// file of the book it was typed for, a book saved before must not be written
// over by one nobody typed, and no other book's file may be written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/CodePage.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordSaya.h"
#include "trade/ui/SimRecordForm.h"

namespace {

using velmora_test::Told;
using velmora_test::ReleaseOn;

using velmora_test::ChartItem;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;

// The first line of a results file (its heading: code, name, shares, capital, ...), as text.
std::string Heading(const std::string& bytes) {
  if (bytes == "<missing>") return bytes;
  const std::string text = platform::SjisToUtf8(bytes);
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string Digits(std::string s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Stock: the chart's 値洗い book; Pair: the spread chart's book; Leg: the
// book of a pair leg's chart (F1 on the spread chart, then the leg chart's
// book as its F2銘柄区分 menu opens it).
enum class Book { Stock, Pair, Leg };
// The step between the typing and the end: none; the book's own opener
// again; ↓ on the chart that shows the book's stock or pair; the leg chart
// switched to the other leg (買売記録), then its book opened; another pair's
// eight digits typed on the spread chart (the chart draws the typed pair).
enum class Step { None, OpenerAgain, ChartDown, OtherLeg, CodeTyped };
struct BookRow {
  const char* name;
  Book book;
  Step step;
  // the end: F2Dir設定 to the second folder (else Esc on the spread chart,
  // which ends the book and saves its typing first)
  bool folderChange = true;
  // pair book: its file saved before (400000), the book opened again by the menu
  bool savedBefore = false;
  // the book's own file cannot be written during the step
  bool fileRefuses = false;
};

class ResultsBookAgain : public ::testing::TestWithParam<BookRow>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
  std::string InY(const std::string& xPath) const { return y_ + xPath.substr(x_.size()); }
  // The spread chart's menu item シミュレーション成績表表示 (F2ＳＩＭ › F2).
  void PairBookMenu() {
    ASSERT_TRUE(SayaChartForm);
    QAction* a = SayaChartForm->MenuItem("MenuSayaSimltn2");
    ASSERT_TRUE(a);
    a->trigger();
    Flush();
  }
  // A key typed on the spread chart (press and release).
  void SpreadKey(int vk) {
    ASSERT_TRUE(SayaChartForm);
    auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
    QApplication::sendEvent(SayaChartForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
    Flush();
  }
  // A folder put in place of the file at `path` (its bytes kept), so that no
  // write to it can succeed; Unblock puts the file back as it was.
  void Block(const std::string& path) {
    blocked_ = path;
    blockedBytes_ = DiskBytes(path);
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/in-the-way");
  }
  void Unblock() {
    if (blocked_.empty()) return;
    std::filesystem::remove_all(blocked_);
    if (blockedBytes_ != "<missing>") { ASSERT_NO_FATAL_FAILURE(velmora_test::Spit(blocked_, blockedBytes_)); }
    blocked_.clear();
  }
  std::string blocked_, blockedBytes_;
};

TEST_P(ResultsBookAgain, ACapitalTypedIntoTheBookIsSavedIntoItsOwnFileAndNoOther) {
  const BookRow row = GetParam();
  if (row.book == Book::Stock) {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(1);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    ChartItem("SymRsltGrid");
  } else if (row.book == Book::Leg) {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_NO_FATAL_FAILURE(SpreadKey(platform::VK_F1));  // leg A's chart
    ASSERT_TRUE(DremaltForm);
    nav::Call(nav::SayaLegSimRecordOpen);
    Flush();
  } else {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_TRUE(SayaChartForm);
    ASSERT_NO_FATAL_FAILURE(PairBookMenu());
    if (row.savedBefore) {
      // a book saved before: 400000 typed, Esc on the spread chart (which
      // ends the book, saving its typing), the menu item again
      dialogs_.Input("400000");
      ReleaseOn(SayaSimRecordForm->EditSayaShikin);
      SpreadKey(platform::VK_ESCAPE);
      ASSERT_FALSE(SayaSimRecordForm) << "Esc on the spread chart left the book open";
      ASSERT_NO_FATAL_FAILURE(PairBookMenu());
    }
  }
  ASSERT_TRUE(SayaSimRecordForm) << "no results book;" << Told(dialogs_);
  const std::string file = SimRecordState.FilePath;
  const std::string savedHeading = Heading(DiskBytes(file));
  ASSERT_EQ(0u, file.rfind(x_, 0)) << file;
  if (row.savedBefore) { ASSERT_NE(std::string::npos, savedHeading.find("400000")) << savedHeading; }
  const std::string yBefore = DiskBytes(InY(file));

  dialogs_.Input("500000");
  ReleaseOn(SayaSimRecordForm->EditSayaShikin);
  ASSERT_EQ("500000", Digits(SayaSimRecordForm->EditSayaShikin->text().toStdString())) << Told(dialogs_);
  ASSERT_TRUE(SimRecordState.Typed) << "the capital answered is no typing";

  std::string other, otherBefore;
  if (row.step != Step::None) {
    dialogs_.Clear();
    if (row.fileRefuses) Block(file);
    if (row.step == Step::CodeTyped) {
      // two stocks of the list that are not pair 1's legs
      const std::string digits =
          std::to_string(MeigaraList[StockAt(3)].Code) + std::to_string(MeigaraList[StockAt(4)].Code);
      for (char c : digits) ASSERT_NO_FATAL_FAILURE(SpreadKey(int(c)));
    } else if (row.step == Step::OtherLeg) {
      ChartItem("BaiBaiRecord");  // the leg chart shows the other leg
      nav::Call(nav::SayaLegSimRecordOpen);
      Flush();
    } else if (row.step == Step::OpenerAgain) {
      if (row.book == Book::Stock) {
        ChartItem("SymRsltGrid");
      } else if (row.book == Book::Leg) {
        nav::Call(nav::SayaLegSimRecordOpen);
        Flush();
      } else {
        ASSERT_NO_FATAL_FAILURE(PairBookMenu());
      }
    } else if (row.book == Book::Stock) {
      velmora_test::ChartKey(platform::VK_DOWN);
    } else {
      ASSERT_NO_FATAL_FAILURE(SpreadKey(platform::VK_DOWN));
    }
    if (SimRecordState.FilePath != file && !SimRecordState.FilePath.empty()) {
      other = SimRecordState.FilePath;
      otherBefore = DiskBytes(other);
    }
    if (row.savedBefore) {
      // the file the book wrote itself, as it wrote it: the typing goes into it
      EXPECT_FALSE(dialogs_.Saw("読み込んでいないファイル")) << Told(dialogs_);
      EXPECT_NE(std::string::npos, Heading(DiskBytes(file)).find("500000")) << Told(dialogs_);
    }
    if (row.fileRefuses) {
      // refused: the user told why, the book as it was, its typing and mark kept
      EXPECT_TRUE(dialogs_.Saw("保存できない")) << "the step went on without a word:" << Told(dialogs_);
      ASSERT_TRUE(SayaSimRecordForm) << "the book was closed with its typing";
      EXPECT_EQ(file, SimRecordState.FilePath) << "the book was pointed at another file";
      EXPECT_EQ("500000", Digits(SayaSimRecordForm->EditSayaShikin->text().toStdString()))
          << "the capital typed is no longer shown";
      EXPECT_TRUE(SimRecordState.Typed) << "the typed mark was cleared with nothing written";
      ASSERT_NO_FATAL_FAILURE(Unblock());
    }
  }
  const std::string fileMid = DiskBytes(file);
  const std::string toldAtStep = Told(dialogs_);

  bool changed = false;
  if (row.folderChange) {
    changed = SwitchTo(y_);
  } else {
    dialogs_.Clear();
    ASSERT_NO_FATAL_FAILURE(SpreadKey(platform::VK_ESCAPE));
  }
  const std::string fileAfter = DiskBytes(file);
  std::printf("  %s: own file heading: after the step '%s', at the end '%s'; told at the step:%s", row.name,
              Heading(fileMid).c_str(), Heading(fileAfter).c_str(), toldAtStep.c_str());
  if (!other.empty())
    std::printf("; other book's file %s: before '%s', after '%s'", other.substr(x_.size()).c_str(),
                Heading(otherBefore).c_str(), Heading(DiskBytes(other)).c_str());
  std::printf("\n");

  if (row.folderChange) {
    ASSERT_TRUE(changed) << Told(dialogs_);
  }
  EXPECT_NE(std::string::npos, Heading(fileAfter).find("500000"))
      << "the capital typed is not in the file of the book it was typed for (" << file.substr(x_.size()) << "): '"
      << Heading(fileAfter) << "'";
  if (!other.empty()) {
    EXPECT_TRUE(otherBefore == DiskBytes(other))
        << "another book's results file was written: " << other.substr(x_.size()) << " now '"
        << Heading(DiskBytes(other)) << "'";
  }
  EXPECT_EQ(yBefore, DiskBytes(InY(file))) << "the typing went into the new folder";
}

const BookRow kRows[] = {
    {"stock book as opened", Book::Stock, Step::None},
    {"stock book, 値洗い chosen again", Book::Stock, Step::OpenerAgain},
    {"stock book, chart ↓ (the chart closes the book, saving first)", Book::Stock, Step::ChartDown},
    {"stock book, 値洗い chosen again while its file cannot be written", Book::Stock, Step::OpenerAgain, true, false,
     true},
    {"pair book as opened", Book::Pair, Step::None},
    {"pair book, the menu's 成績表表示 again", Book::Pair, Step::OpenerAgain},
    {"pair book saved before (400000), opened again, 500000 typed, F2Dir設定 (its own file: saved)", Book::Pair,
     Step::None, true, true},
    {"pair book saved before (400000), opened again, 500000 typed, the menu's 成績表表示 again (its own file: saved)",
     Book::Pair, Step::OpenerAgain, true, true},
    {"pair book saved before (400000), opened again, 500000 typed, the menu's 成績表表示 again, Esc on the spread "
     "chart (its own file: saved)",
     Book::Pair, Step::OpenerAgain, false, true},
    {"pair book, spread chart ↓", Book::Pair, Step::ChartDown},
    {"pair book, spread chart ↓, then Esc on the spread chart", Book::Pair, Step::ChartDown, false},
    {"pair book, another pair's code typed on the spread chart, then Esc on the spread chart", Book::Pair,
     Step::CodeTyped, false},
    {"pair book, the menu's 成績表表示 again while its file cannot be written", Book::Pair, Step::OpenerAgain, true, false,
     true},
    {"pair book, spread chart ↓ while its file cannot be written", Book::Pair, Step::ChartDown, true, false, true},
    {"pair book, another pair's code typed while its file cannot be written, then Esc on the spread chart", Book::Pair,
     Step::CodeTyped, false, false, true},
    {"leg book as opened", Book::Leg, Step::None},
    {"leg book, its opener again", Book::Leg, Step::OpenerAgain},
    {"leg book, the leg chart switched to leg B, its book opened", Book::Leg, Step::OtherLeg},
    {"leg book, its opener again while its file cannot be written", Book::Leg, Step::OpenerAgain, true, false, true},
    {"leg book, the leg chart switched to leg B, its book opened while its file cannot be written", Book::Leg,
     Step::OtherLeg, true, false, true},
};

std::string BookRowName(const ::testing::TestParamInfo<BookRow>& i) {
  static const char* const names[] = {"StockAsOpened",
                                      "StockOpenedAgain",
                                      "StockChartDown",
                                      "StockOpenedAgain_FileRefuses",
                                      "PairAsOpened",
                                      "PairOpenedAgain",
                                      "PairSavedBefore_FolderChange",
                                      "PairSavedBefore_OpenedAgain",
                                      "PairSavedBefore_OpenedAgainThenChartEsc",
                                      "PairChartDown",
                                      "PairChartDownThenChartEsc",
                                      "PairCodeTypedThenChartEsc",
                                      "PairOpenedAgain_FileRefuses",
                                      "PairChartDown_FileRefuses",
                                      "PairCodeTyped_FileRefusesThenChartEsc",
                                      "LegAsOpened",
                                      "LegOpenedAgain",
                                      "LegOtherLegOpened",
                                      "LegOpenedAgain_FileRefuses",
                                      "LegOtherLegOpened_FileRefuses"};
  static_assert(sizeof(names) / sizeof(names[0]) == sizeof(kRows) / sizeof(kRows[0]));
  return names[i.index];
}

INSTANTIATE_TEST_SUITE_P(Roads, ResultsBookAgain, ::testing::ValuesIn(kRows), BookRowName);

}  // namespace
