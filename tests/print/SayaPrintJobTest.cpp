// The spread print job and the spread print window's core: the question,
// the paper held for one document, a document that cannot begin, the sheet
// shared with the leg chart; the output names, the list file and the
// registration of the current pair.
#include <algorithm>
#include <cstdio>

#include "FileHelpers.h"
#include "RecordingPrinter.h"
#include "SayaPrintFixture.h"
#include "app/Navigator.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace print_test {
namespace {

// Runs SayaChartPrint against a recording printer and a scripted asker, so that a test can check
// the questions and messages, the documents that came out and the globals left behind. SetUp gives
// the printer settings that differ from the job's own. The pair and its bars come from the base
// fixture, with bar 1000 as the newest.
class SpreadJobTest : public SayaPrintTest {
 protected:
  void SetUp() override {
    SayaPrintTest::SetUp();
    PrintCanvas = nullptr;
    printer_.Setup() = platform::PageSetup{};
    // B5 and two-sided differ from the A3 and one-sided that the first test expects in the
    // document, so a setting that leaked from the document into the printer service would show up.
    printer_.Setup().paper = platform::PaperSize::B5;
    printer_.Setup().duplex = platform::Duplex::TwoSided;
  }
  velmora_test::RecordingPrinter printer_{4960, 7016};
  // Takes its answers in order and answers No once there are none left; tests that script nothing
  // rely on that.
  ScriptAsker asker_;
};

TEST_F(SpreadJobTest, NoChangesNothingAndYesPrintsOnePageOnTheChosenPaperForThisDocumentOnly) {
  // No answer is scripted, so this is the No case: the question is put, the job ends as a success
  // and no document is begun.
  ASSERT_TRUE(SayaChartPrint(asker_, {0, 1}));
  ASSERT_EQ(asker_.asked.size(), 1u);
  EXPECT_EQ(asker_.asked[0], "鞘チャートを印刷します。");
  EXPECT_EQ(printer_.begun, 0);
  EXPECT_EQ(printer_.Setup().paper, platform::PaperSize::B5);

  asker_.answers = {true};
  ASSERT_TRUE(SayaChartPrint(asker_, {0, 1}));
  ASSERT_EQ(printer_.documents.size(), 1u);
  const velmora_test::PrintedDocument& doc = printer_.documents[0];
  EXPECT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.setup.paper, platform::PaperSize::A3);
  EXPECT_EQ(doc.setup.orientation, platform::Orientation::Landscape);
  EXPECT_EQ(doc.setup.duplex, platform::Duplex::OneSided);
  // the printer service keeps its own settings
  EXPECT_EQ(printer_.Setup().paper, platform::PaperSize::B5);
  EXPECT_EQ(printer_.Setup().duplex, platform::Duplex::TwoSided);
  EXPECT_EQ(PrintCanvas, nullptr);
  EXPECT_EQ(SayaChartReady, 1);
  EXPECT_EQ(ChartDrawDone, 1);
}

TEST_F(SpreadJobTest, DocumentThatCannotBeginEndsWithTheReason) {
  printer_.refuse = true;
  asker_.answers = {true};
  const platform::Status st = SayaChartPrint(asker_);
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find("プリンターが使えません。"), std::string::npos);
  EXPECT_EQ(PrintCanvas, nullptr);
  EXPECT_EQ(printer_.Setup().paper, platform::PaperSize::B5);
}

// The user cancelling the print dialog is told and is no failure; the
// printer's settings and the chart's layout are as they were.
TEST_F(SpreadJobTest, ACancelledPrintDialogIsToldAndIsNoFailure) {
  printer_.cancel = true;
  asker_.answers = {true};
  // Set to 0 first, because a print that goes through leaves 1; the 0 checked at the end then
  // shows that nothing was marked as drawn.
  ChartDrawDone = 0;
  const platform::Status st = SayaChartPrint(asker_);
  EXPECT_TRUE(st) << st.Text();
  EXPECT_EQ(asker_.told, std::vector<std::string>{"印刷を取り消しました。"});
  EXPECT_TRUE(printer_.documents.empty());
  EXPECT_EQ(PrintCanvas, nullptr);
  EXPECT_EQ(printer_.Setup().paper, platform::PaperSize::B5);
  EXPECT_EQ(ChartDrawDone, 0);
}

// The provisional exit at the newest bar is the printed page's: a print
// dialog the user cancelled, or a printer that cannot begin, leaves the exit
// date as it was, for an open position and for a marked entry alike.
TEST_F(SpreadJobTest, ADocumentThatDoesNotBeginLeavesTheProvisionalExitDateAlone) {
  // Four cases: two ways of not beginning, each with an open position and with a marked entry.
  for (const bool cancel : {true, false}) {
    for (const bool open : {true, false}) {
      SCOPED_TRACE(std::string(cancel ? "cancelled" : "no printer") + (open ? ", open position" : ", marked entry"));
      printer_.cancel = cancel;
      printer_.refuse = !cancel;
      // An open position has its entry at bar 900 and both leg prices in the record. For a marked
      // entry the record holds zeros and MarkerDate points to bar 920 instead. Setting all four
      // values on each pass keeps the passes independent.
      SayaListTable[1].ShikakeDate = open ? SayaBarTable[900].Date : 0;
      SayaListTable[1].ShikakeKabukaA = open ? 100000 : 0;
      SayaListTable[1].ShikakeKabukaB = open ? 80000 : 0;
      MarkerDate = open ? 0 : SayaBarTable[920].Date;
      SayaKessaiDate = 0;
      asker_.told.clear();
      asker_.answers = {true};
      const platform::Status st = SayaChartPrint(asker_);
      // Cancelling counts as success and a refusing printer as failure, so the status must equal
      // the cancel flag.
      EXPECT_EQ(bool(st), cancel) << st.Text();
      EXPECT_EQ(SayaKessaiDate, 0);
      EXPECT_EQ(asker_.told, cancel ? std::vector<std::string>{"印刷を取り消しました。"} : std::vector<std::string>{});
      EXPECT_TRUE(printer_.documents.empty());
    }
  }
  // the same pair printed: the exit date is the newest bar's
  printer_.cancel = printer_.refuse = false;
  asker_.answers = {true};
  // The last pass left the marked entry in place, and that is what is printed here;
  // OpenPositionExitsAtTheNewestBar covers the other kind.
  ASSERT_TRUE(SayaChartPrint(asker_));
  EXPECT_EQ(SayaKessaiDate, SayaBarTable[1000].Date);
  MarkerDate = 0;
}

TEST_F(SpreadJobTest, LegsOpenedFromTheSpreadChartShareOneLandscapeSheet) {
  // With 1 here and a leg chart as the current kind, the job puts the leg chart and the spread
  // chart on one page.
  SayaChartOrigin = 1;
  ChartKind = ChartKindType::SayaChartA;
  asker_.answers = {true};
  ASSERT_TRUE(SayaChartPrint(asker_, {1, 0}));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.documents[0].pages.size(), 1u);
  EXPECT_EQ(printer_.documents[0].setup.orientation, platform::Orientation::Landscape);
  SayaChartOrigin = 0;
  // the leg chart keeps to the left half, the spread chart (its ruling starts a
  // little left of its chart at 55 %) to the right half
  const int w = 7016, half = w / 2, spreadLeft = half;
  int left = 0, right = 0, across = 0;
  // Sorts the first page's strokes by their horizontal extent around 3508, half of 7016. A stroke
  // from 3000 to 3400 counts as left, one from 3858 to 5000 as right, and one from 3400 to 3600 as
  // across.
  for (const auto& l : printer_.documents[0].lines[0]) {
    const int lo = std::min(l.x1, l.x2), hi = std::max(l.x1, l.x2);
    if (hi <= half) ++left;
    else if (lo >= spreadLeft) ++right;
    else ++across;
  }
  // More than ten strokes on each side show that both charts were drawn; without this an empty
  // page would pass the check for crossing strokes.
  EXPECT_GT(left, 10);
  EXPECT_GT(right, 10);
  EXPECT_EQ(across, 0);
}

TEST_F(SpreadJobTest, OpenPositionExitsAtTheNewestBar) {
  SayaListTable[1].ShikakeDate = SayaBarTable[900].Date;
  SayaListTable[1].ShikakeKabukaA = 100000;
  SayaListTable[1].ShikakeKabukaB = 80000;
  SayaKessaiDate = 0;
  asker_.answers = {true};
  ASSERT_TRUE(SayaChartPrint(asker_));
  EXPECT_EQ(SayaKessaiDate, SayaBarTable[1000].Date);
  EXPECT_EQ(SayaKessaiKabukaA, SayaBarTable[1000].CloseA);
}

TEST_F(SpreadJobTest, NoLeavesTheProvisionalExitDateAlone) {
  SayaListTable[1].ShikakeDate = SayaBarTable[900].Date;
  SayaListTable[1].ShikakeKabukaA = 100000;
  SayaListTable[1].ShikakeKabukaB = 80000;
  // Starts once without an exit date and once with bar 950's: No must neither fill in the first
  // nor move the second to the newest bar.
  for (const int32_t before : {int32_t(0), SayaBarTable[950].Date}) {
    SayaKessaiDate = before;
    asker_.answers = {false};
    ASSERT_TRUE(SayaChartPrint(asker_));
    EXPECT_EQ(SayaKessaiDate, before);
    EXPECT_EQ(printer_.begun, 0);
  }
}

// ---- the window's core ---------------------------------------------------------------------------

class SpreadListTest : public SayaPrintTest {
 protected:
  // The output name, its date text and the previous list name are globals that carry over from one
  // name to the next; cleared, they let each test build its name from scratch. Of the three pairs
  // the first has no provisional entry and the other two have one, which decides the row counts
  // and the date in the name.
  void SetUp() override {
    SayaPrintTest::SetUp();
    SpreadOutputName.clear();
    SpreadOutputDateText.clear();
    SpreadOutputListPrev.clear();
    SayaListCount = 3;
    for (int32_t i = 1; i <= 3; ++i) {
      SayaListTable[i] = SayaPairRecordType{};
      SayaListTable[i].Number = i;
      // Codes 72037268 to 72037270: distinct, with the common start 720372 that the print test
      // looks for.
      SayaListTable[i].PairCode = 72037267 + i;
      SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
    }
    SayaListTable[2].KariShikakeDate = EncodeDay(2026, 11, 20);
    SayaListTable[3].KariShikakeDate = EncodeDay(2026, 11, 24);
  }
  SpreadListChoice Csv() {
    SpreadListChoice c;
    c.mode = SpreadListChoice::Mode::Csv;
    return c;
  }
  void TearDown() override {
    platform::ResetLookFailures();
    SayaPrintTest::TearDown();
  }
  std::string Folder() const { return SpreadCsvFolder(); }
  ScriptAsker asker_;
};

TEST_F(SpreadListTest, NamesFromListDateExtensionAndAnotherList) {
  SpreadListChoice c = Csv();
  EXPECT_EQ(BuildSpreadCsvName(c), Folder() + "鞘保有20261120.CSV");
  // an existing file gets -1
  ASSERT_TRUE(platform::WriteWholeFile(Folder() + "鞘保有20261120.CSV", "x"));
  // Emptied so that the name is built anew and meets the file just written.
  SpreadOutputName.clear();
  EXPECT_EQ(BuildSpreadCsvName(c), Folder() + "鞘保有20261120-1.CSV");
  ASSERT_TRUE(platform::DeleteFile(Folder() + "鞘保有20261120.CSV"));
  SpreadOutputName.clear();
  BuildSpreadCsvName(c);
  // 出力日 replaces the date by today's
  c.dateKind = 1;
  EXPECT_EQ(SpreadHyojiDateChange(c), Folder() + "鞘保有" + DateToYyyymmdd(platform::Today()) + ".CSV");
  // back to 仕掛達成日 without any provisional entry: the date text goes
  SayaListTable[2].KariShikakeDate = SayaListTable[3].KariShikakeDate = 0;
  c.dateKind = 0;
  EXPECT_EQ(SpreadHyojiDateChange(c), Folder() + "鞘保有.CSV");
  // ．ＴＸＴ keeps the date
  SayaListTable[2].KariShikakeDate = EncodeDay(2026, 11, 20);
  SpreadHyojiDateChange(c);
  c.fileType = 1;
  EXPECT_EQ(SpreadFileTypeChange(c), Folder() + "鞘保有20261120.TXT");
  // another list replaces the list name and keeps the date
  SayaListName = "鞘注目";
  // The held name is not cleared here: the build swaps the list name inside it, from 鞘保有 to 鞘注目,
  // and leaves 20261120.TXT as it stands.
  EXPECT_EQ(BuildSpreadCsvName(c), Folder() + "鞘注目20261120.TXT");
  // print mode: the bare title
  c.mode = SpreadListChoice::Mode::Print;
  EXPECT_EQ(BuildSpreadCsvName(c), "鞘注目20261120");
}

TEST_F(SpreadListTest, RowCountsByRange) {
  // Pairs 2 and 3 of three have a provisional entry. Counting up to the last one gives 3, pair 1
  // included; counting the unbroken run from the top stops at pair 1 and gives 0.
  EXPECT_EQ(SpreadListRowCount(0, true), 3);   // up to the last provisional entry
  EXPECT_EQ(SpreadListRowCount(0, false), 0);  // the leading pairs with one
  SayaListCount = 120;
  // Range 1 stops at 90 rows, the first printed page; range 2 takes the 120 of the whole list.
  EXPECT_EQ(SpreadListRowCount(1, true), 90);
  EXPECT_EQ(SpreadListRowCount(2, false), 120);
}

TEST_F(SpreadListTest, FileHoldsOneRowPerPairAndTellsTheCount) {
  SpreadListChoice c = Csv();
  c.range = 2;
  BuildSpreadCsvName(c);
  // Copied, because the second output below picks another name and the global may change with it.
  const std::string name = SpreadOutputName;
  asker_.answers = {true};
  ASSERT_TRUE(SpreadListOutput(asker_, c));
  ASSERT_EQ(asker_.asked.size(), 1u);
  EXPECT_EQ(asker_.asked[0], "銘柄ファイル" + name + "を作成します。");
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(name, bytes));
  const std::string text = platform::SjisToUtf8(bytes);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // header and three pairs
  EXPECT_NE(text.find("72037268"), std::string::npos);
  ASSERT_EQ(asker_.told.size(), 1u);
  EXPECT_NE(asker_.told[0].find("3銘柄"), std::string::npos);
  // the same name again: a free name, the first file kept
  asker_.answers = {true};
  ASSERT_TRUE(SpreadListOutput(asker_, c));
  EXPECT_TRUE(platform::FileExists(name.substr(0, name.size() - 4) + "-1.CSV"));
}

TEST_F(SpreadListTest, EmptySelectionWritesNothingAndSaysSo) {
  SpreadListChoice c = Csv();
  c.range = 0;  // no leading pair with a provisional entry
  BuildSpreadCsvName(c);
  asker_.answers = {true};
  // Nothing to write is a success with a message, and not even a file with the header alone is
  // left.
  ASSERT_TRUE(SpreadListOutput(asker_, c));
  EXPECT_FALSE(platform::FileExists(SpreadOutputName));
  ASSERT_EQ(asker_.told.size(), 1u);
  EXPECT_NE(asker_.told[0].find("作成しませんでした"), std::string::npos);
}

TEST_F(SpreadListTest, PrintedListLaysRowsOutInTheU2Unit) {
  velmora_test::RecordingPrinter printer(2878, 4000);
  ChartKind = ChartKindType::Saya;
  SpreadListChoice c;
  c.mode = SpreadListChoice::Mode::Print;
  c.range = 2;
  BuildSpreadCsvName(c);
  // Printing needs no yes: nothing is scripted and the document still comes out, whereas the file
  // output asks first.
  ASSERT_TRUE(SpreadListOutput(asker_, c));
  ASSERT_EQ(printer.documents.size(), 1u);
  const auto& page = printer.documents[0].pages[0];
  int codes = 0;
  // Picks out the pair codes by their common start; rfind from position 0 matches only at the
  // beginning of a text. Their x is 105 * 2.95 = 309.75, cut to 309.
  for (const auto& t : page)
    if (t.text.rfind("720372", 0) == 0) {
      ++codes;
      EXPECT_EQ(t.x, int(105 * 2.95));
    }
  EXPECT_EQ(codes, 3);
  EXPECT_NE(asker_.told.back().find("3銘柄"), std::string::npos);
}

// A cancelled print dialog prints no list and tells no count.
TEST_F(SpreadListTest, ACancelledPrintDialogTellsNoCount) {
  velmora_test::RecordingPrinter printer(2878, 4000);
  printer.cancel = true;
  ChartKind = ChartKindType::Saya;
  SpreadListChoice c;
  c.mode = SpreadListChoice::Mode::Print;
  c.range = 2;
  BuildSpreadCsvName(c);
  const platform::Status st = SpreadListOutput(asker_, c);
  EXPECT_TRUE(st) << st.Text();
  EXPECT_EQ(asker_.told, std::vector<std::string>{"印刷を取り消しました。"});
  EXPECT_TRUE(printer.documents.empty());
}

TEST_F(SpreadListTest, FirstPageOnlyPrintsNinetyRowsOnOnePageInEitherOrientation) {
  velmora_test::RecordingPrinter printer(4960, 7016);
  printer.ppi = 600;
  ChartKind = ChartKindType::Saya;
  // Thirty pairs more than the 90 that range 1 allows, so a missing limit would show as extra
  // codes or a second page.
  SayaListCount = 120;
  for (int32_t i = 1; i <= 120; ++i) {
    SayaListTable[i] = SayaPairRecordType{};
    SayaListTable[i].Number = i;
    // Gives each pair a code of its own, 10011001 for pair 1 up to 11201120 for pair 120, so that
    // a printed code tells which row it came from.
    SayaListTable[i].PairCode = 10001000 + i * 10001;
    SayaListTable[i].UnitA = SayaListTable[i].UnitB = 1;
  }
  for (const platform::Orientation o : {platform::Orientation::Portrait, platform::Orientation::Landscape}) {
    printer.documents.clear();
    printer.Setup().orientation = o;
    SpreadListChoice c;
    c.mode = SpreadListChoice::Mode::Print;
    c.range = 1;
    BuildSpreadCsvName(c);
    ASSERT_TRUE(SpreadListOutput(asker_, c));
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto& pages = printer.documents[0].pages;
    ASSERT_EQ(pages.size(), 1u) << int(o);
    int codes = 0, lastY = 0;
    for (const auto& t : pages[0])
      for (int32_t i = 1; i <= 120; ++i)
        if (t.text == std::to_string(SayaListTable[i].PairCode)) {
          ++codes;
          EXPECT_LE(i, 90);
          lastY = std::max(lastY, t.y);
        }
    EXPECT_EQ(codes, 90) << int(o);
    EXPECT_LT(lastY, o == platform::Orientation::Portrait ? 7016 : 4960);
    EXPECT_NE(asker_.told.back().find("90銘柄"), std::string::npos);
  }
}

TEST_F(SpreadListTest, RegistrationIntoTheOpenListIsRefusedBeforeAsking) {
  bool called = false;
  SayaPrintLink.ListAdd = [&called](const std::string&) {
    called = true;
    return platform::Status{};
  };
  // Starts as true, so false afterwards shows that the call sets it and does not just leave it.
  bool done = true;
  const platform::Status st = SpreadRegistDo(asker_, SayaListPath, done);
  EXPECT_FALSE(st);
  EXPECT_TRUE(asker_.asked.empty());
  EXPECT_FALSE(done);
  EXPECT_FALSE(called);
  // Registers the commands again, so that the link lets go of the stub above, which refers to a
  // local variable of this test.
  RegisterSayaPrintCommands();
}

TEST_F(SpreadListTest, RegistrationIntoAFileThatIsNoPairListLeavesItAlone) {
  bool called = false;
  SayaPrintLink.ListAdd = [&called](const std::string&) {
    called = true;
    return platform::Status{};
  };
  const std::string path = SayaFolder + "memo.dat";
  const std::string bytes(50, 'x');
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  bool done = true;
  // A yes lies ready, so that a registration that did ask would go on; the empty question list
  // below shows that the refusal comes first.
  asker_.answers = {true};
  const platform::Status st = SpreadRegistDo(asker_, path, done);
  EXPECT_FALSE(st);
  EXPECT_FALSE(done);
  EXPECT_FALSE(called);
  EXPECT_TRUE(asker_.asked.empty());
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(path, after));
  EXPECT_EQ(after, bytes);
  RegisterSayaPrintCommands();
}

// A file that cannot be looked at is not taken for a name that is free: the
// registration refuses before it asks, naming the file, and writes nothing.
TEST_F(SpreadListTest, RegistrationIntoAFileThatCannotBeLookedAtLeavesItAlone) {
  bool called = false;
  SayaPrintLink.ListAdd = [&called](const std::string&) {
    called = true;
    return platform::Status{};
  };
  const std::string path = SayaFolder + "memo.dat";
  const std::string bytes(50, 'x');
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
  bool done = true;
  asker_.answers = {true};
  // Every look at it fails: the name's comparison with the open list's, then
  // the look at what stands there.
  platform::FailLooksAt(path, 2, EIO);
  const platform::Status st = SpreadRegistDo(asker_, path, done);
  // Lifted before the checks, because the file has to be readable again to compare its bytes.
  platform::ResetLookFailures();
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("memo.dat"), std::string::npos) << st.Text();
  EXPECT_FALSE(done);
  EXPECT_FALSE(called);
  EXPECT_TRUE(asker_.asked.empty());
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(path, after));
  EXPECT_EQ(after, bytes);
  RegisterSayaPrintCommands();
}

TEST_F(SpreadListTest, RegistrationThatDidNotSaveIsNotDone) {
  // Stands for a save that fails; its text has to reach the caller in the returned status.
  SayaPrintLink.ListAdd = [](const std::string&) { return platform::Status::Error("保存できませんでした。"); };
  const std::string path = SayaFolder + "注目2026-12-13.TRY";
  bool done = true;
  RunFlag = 1;
  asker_.answers = {true};
  const platform::Status st = SpreadRegistDo(asker_, path, done);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("保存できませんでした。"), std::string::npos);
  EXPECT_FALSE(done);
  EXPECT_EQ(RunFlag, 1);
  RegisterSayaPrintCommands();
}

TEST_F(SpreadListTest, RegistrationAsksToAppendToAnExistingList) {
  std::string added;
  SayaPrintLink.ListAdd = [&added](const std::string& p) {
    added = p;
    return platform::Status{};
  };
  EXPECT_EQ(SpreadRegistPath("Trial", EncodeDay(2026, 12, 13)), SayaFolder + "Trial2026-12-13.TRY");
  EXPECT_EQ(SpreadRegistPath("", EncodeDay(2026, 12, 13)), SayaFolder + "2026-12-13.TRY");
  // The registration has to provide the subfolder itself: the stub only notes the path, and the
  // folder is looked for afterwards.
  const std::string path = SayaFolder + "新規/注目2026-12-13.TRY";
  bool done = true;
  // Nothing is scripted, so this question gets No: the call succeeds, but done is false and
  // nothing was added.
  ASSERT_TRUE(SpreadRegistDo(asker_, path, done));
  EXPECT_FALSE(done);
  EXPECT_EQ(asker_.asked.back(), "銘柄ファイル" + path + "を作成します。");
  EXPECT_TRUE(added.empty());
  asker_.answers = {true};
  ASSERT_TRUE(SpreadRegistDo(asker_, path, done));
  EXPECT_TRUE(done);
  EXPECT_EQ(added, path);
  EXPECT_TRUE(platform::DirectoryExists(SayaFolder + "新規/"));
  // An empty file is accepted as a list to append to, unlike the 50 bytes of memo.dat, and the
  // question changes from creating to appending.
  ASSERT_TRUE(platform::WriteWholeFile(path, ""));
  // The one scripted yes was used up by the call before, so this question gets No and done goes
  // back to false.
  EXPECT_TRUE(SpreadRegistDo(asker_, path, done));
  EXPECT_EQ(asker_.asked.back(), "銘柄ファイル" + path + "が既に存在します。上書追記しますか？");
  EXPECT_FALSE(done);
  RegisterSayaPrintCommands();
}

}  // namespace
}  // namespace print_test
