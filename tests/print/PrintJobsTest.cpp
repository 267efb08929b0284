// Print jobs: the sheets of the multi-sheet print, documents that cannot
// begin, the pair's legs on one page, the paper of the next documents and
// the kernels over all bars while sheets are armed.
#include <cstring>

#include "StoreSetUp.h"
#include "DialogsAsker.h"
#include "PrintFixture.h"
#include "RecordingPrinter.h"
#include "ScriptAsker.h"
#include "chart/ChartHandoff.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"

namespace print_test {
namespace {

TEST(PrintSheets, RangesOfOneToFourSheets) {
  struct Case {
    int32_t sheets, sheet, first, last;
  };
  const Case cases[] = {{1, 1, 1, 1000},   {2, 1, 498, 1000}, {2, 2, 1, 502},   {3, 1, 665, 1000}, {3, 2, 333, 668},
                        {3, 3, 1, 336},    {4, 1, 748, 1000}, {4, 2, 499, 751}, {4, 3, 252, 504},  {4, 4, 1, 253}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sheets << "/" << c.sheet);
    const PrintSheetRange r = MultiSheetRange(c.sheets, c.sheet);
    EXPECT_EQ(r.first, c.first);
    EXPECT_EQ(r.last, c.last);
  }
  EXPECT_EQ(MultiSheetRange(5, 1).last, 0);
}

class PrintJobTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    VisibleBarCount = 250;
    ViewLastBar = 1000;
    ViewFirstBar = 751;
  }
  velmora_test::RecordingPrinter printer_{4000, 5600};
};

TEST_F(PrintJobTest, ScreenPrintIsOneDocumentOfOnePage) {
  TeisuRec.PrintFlags = 8 | 16;
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.documents[0].pages.size(), 1u);
  EXPECT_EQ(TeisuRec.PrintFlags, 16);  // the standard ruling is cleared by the screen print
  EXPECT_EQ(PrintFirstBar, 751);
  EXPECT_EQ(PrintLastBar, 1000);
  EXPECT_EQ(MouseDragMode, 0);
  EXPECT_EQ(PrintCanvas, nullptr);
}

TEST_F(PrintJobTest, MultiSheetPrintIsOnePagePerSheetAndDisarms) {
  MultiSheetArm(3);
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.documents[0].pages.size(), 3u);
  EXPECT_EQ(PrintChartStartBar, 1);  // the last sheet printed: the oldest bars
  EXPECT_EQ(PrintEndBar, 336);
  EXPECT_EQ(CalcWholeRange, 0);
  // Top単: only the newest sheet
  MultiSheetArm(3);
  MultiSheetTopOnly();
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  ASSERT_EQ(printer_.documents.size(), 2u);
  EXPECT_EQ(printer_.documents[1].pages.size(), 1u);
  EXPECT_EQ(PrintChartStartBar, 665);
  EXPECT_EQ(PrintEndBar, 1000);
  EXPECT_EQ(PrintTopOnly, 1);  // kept until 解除
  MultiSheetRelease();
  EXPECT_EQ(PrintTopOnly, 0);
}

TEST_F(PrintJobTest, ADocumentThatCannotBeginEndsTheJobWithTheReason) {
  printer_.refuse = true;
  for (int sheets : {0, 2}) {
    SCOPED_TRACE(sheets);
    if (sheets) MultiSheetArm(sheets);
    const platform::Status st = GamenInsatuRun(velmora_test::TestAsker());
    ASSERT_FALSE(st);
    EXPECT_NE(st.Text().find("印刷を始められませんでした。"), std::string::npos);
    EXPECT_NE(st.Text().find("プリンターが使えません。"), std::string::npos);
    EXPECT_EQ(MouseDragMode, 0);  // the chart's mouse is not left idle
    EXPECT_EQ(PrintCanvas, nullptr);
    EXPECT_EQ(CalcWholeRange, sheets);  // nothing printed: the sheets stay armed
  }
  EXPECT_TRUE(printer_.documents.empty());
  MultiSheetRelease();
}

// The print dialog comes before the screen print changes anything: a dialog
// the user cancelled (told on the job's asker) or a printer that cannot
// begin leaves the armed sheets armed, the bars shown, the screen, the print
// kind and the ruling as they were; the next try prints the sheets.
TEST_F(PrintJobTest, ADocumentThatDoesNotBeginLeavesTheArmedSheetsAndTheChartAsTheyWere) {
  velmora_test::RecordingCanvas screen(1200, 800);
  ChartCanvas = &screen;
  int redraws = 0;
  ChartWindowLink.ChartDispHook = [&redraws] { ++redraws; };
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "no printer");
    printer_.cancel = cancel;
    printer_.refuse = !cancel;
    MultiSheetArm(2);
    TeisuRec.PrintFlags = 8 | 16;
    PrintKind = "日足原寸";
    ChartShiftY = 40;
    ScriptAsker asker;
    const platform::Status st = GamenInsatuRun(asker);
    EXPECT_EQ(bool(st), cancel) << st.Text();
    EXPECT_EQ(asker.told, cancel ? std::vector<std::string>{"印刷を取り消しました。"} : std::vector<std::string>{});
    EXPECT_EQ(CalcWholeRange, 2);
    EXPECT_EQ(VisibleBarCount, 250);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(screen.texts.empty());  // no "printing" note on the screen
    EXPECT_EQ(TeisuRec.PrintFlags, 8 | 16);
    EXPECT_EQ(PrintKind, "日足原寸");
    EXPECT_EQ(ChartShiftY, 40);
    EXPECT_EQ(printer_.begun, 0);
  }
  printer_.cancel = printer_.refuse = false;
  ScriptAsker asker;
  ASSERT_TRUE(GamenInsatuRun(asker));
  ASSERT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(printer_.documents[0].pages.size(), 2u);
  EXPECT_EQ(CalcWholeRange, 0);
  EXPECT_EQ(redraws, 2);  // the whole range shown before it printed, the chart again after
  EXPECT_TRUE(asker.told.empty());
  ChartCanvas = nullptr;
}

// The chart's "printing" note goes when the print ends: the chart is drawn
// anew (with its free lines) once the document is written.
TEST_F(PrintJobTest, TheChartIsDrawnAnewOverItsNoteWhenThePrintEnds) {
  velmora_test::RecordingCanvas screen(1200, 800);
  ChartCanvas = &screen;
  std::vector<std::string> beforeRedraw;
  ChartWindowLink.ChartDispHook = [&] {
    beforeRedraw.clear();
    for (const auto& t : screen.texts) beforeRedraw.push_back(t.text);
    screen.texts.clear();
  };
  const struct {
    const char* name;
    uint8_t scale;
    const char* note;
  } cases[] = {{"linear", 1, "等差グラフ画面印刷中"}, {"log", 4, "等比グラフ画面印刷中"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintScaleMode = c.scale;
    beforeRedraw.clear();
    ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
    EXPECT_EQ(beforeRedraw, std::vector<std::string>{c.note});
    EXPECT_TRUE(screen.texts.empty());
  }
  ChartCanvas = nullptr;
}

TEST_F(PrintJobTest, ChartLayoutIsPutBackAfterThePage) {
  ChartRight = 1300;
  ChartTop = 20;
  PriceAreaBottom = 700;
  ASSERT_TRUE(PrintChartPageJob(velmora_test::TestAsker()));
  EXPECT_EQ(ChartRight, 1300);
  EXPECT_EQ(ChartTop, 20);
  EXPECT_EQ(PriceAreaBottom, 700);
}

TEST_F(PrintJobTest, PaperButtonsSetTheNextDocumentsOnly) {
  struct Case {
    PrintPaperButton b;
    platform::PaperSize paper;
    platform::Orientation o;
    float scale;
    uint8_t cut;
  };
  const Case cases[] = {
      {PrintPaperButton::A3Land, platform::PaperSize::A3, platform::Orientation::Landscape, 1.3515981f, 2},
      {PrintPaperButton::A4Land, platform::PaperSize::A4, platform::Orientation::Landscape, 1.0f, 0},
      {PrintPaperButton::A4Port, platform::PaperSize::A4, platform::Orientation::Portrait, 1.0f, 0},
      {PrintPaperButton::A3Port, platform::PaperSize::A3, platform::Orientation::Portrait, 1.3515981f, 2}};
  for (const Case& c : cases) {
    PrintPaperSet(c.b);
    const platform::PageSetup& s = platform::Printer().Setup();
    EXPECT_EQ(s.paper, c.paper);
    EXPECT_EQ(s.orientation, c.o);
    EXPECT_EQ(s.duplex, platform::Duplex::OneSided);
    EXPECT_FLOAT_EQ(PrintScale, c.scale);
    EXPECT_EQ(TeisuRec.PrintPaper, c.cut);
    EXPECT_EQ(PrintPaperMarked(), c.b);
  }
  platform::Printer().Setup().paper = platform::PaperSize::Letter;
  EXPECT_EQ(PrintPaperMarked(), PrintPaperButton::None);
  // a landscape page comes out landscape
  PrintPaperSet(PrintPaperButton::A4Land);
  ASSERT_TRUE(PrintChartPageJob(velmora_test::TestAsker()));
  EXPECT_GT(PageWidth, PageHeight);
}

TEST_F(PrintJobTest, KernelsComputeOverAllBarsForEverySheetCount) {
  ViewFirstBar = 900;
  ViewLastBar = 1000;
  for (uint8_t sheets : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(int(sheets));
    ChartTables.Clear();
    CalcWholeRange = sheets;
    RsiCalc(14);
    EXPECT_EQ(IndicatorTable[100].Rsi != 0, sheets != 0);
    EXPECT_NE(IndicatorTable[950].Rsi, 0);
  }
  CalcWholeRange = 0;
}

// ---- the pair's legs --------------------------------------------------------------------

class PairPrintTest : public PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    // master list with both legs, their bars in the price store
    MeigaraRecordType a{}, b{}, end{};
    a.Code = 1301, a.Slot = 1, a.RecNo = 1;
    b.Code = 9984, b.Slot = 1, b.RecNo = 2;
    end.Code = 9999;
    std::string bytes(4 * sizeof(MeigaraRecordType), '\0');
    std::memcpy(bytes.data() + sizeof a, &a, sizeof a);
    std::memcpy(bytes.data() + 2 * sizeof a, &b, sizeof b);
    std::memcpy(bytes.data() + 3 * sizeof a, &end, sizeof end);
    ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = 45000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    MakeBars(1000, [](int32_t i) { return 500 + i % 50; });
    ASSERT_TRUE(velmora_test::BarBlockPut(1301, 1));
    MakeBars(1000, [](int32_t i) { return 7000 + i % 300; });
    ASSERT_TRUE(velmora_test::BarBlockPut(9984, 1));
    KabukaFileSetClose();
    SayaListCount = 1;
    SayaListTable[1].PairCode = 1301 * 10000 + 9984;
    CurSayaIndex = 1;
    ChartKind = ChartKindType::SayaChartAB;
    TeisuRec.ZenGamenFlags = 2;  // info panel on, indicator panels off
  }
};

TEST_F(PairPrintTest, BothLegsOnOnePageFirstCodeFirst) {
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  ASSERT_EQ(printer_.documents.size(), 1u);
  ASSERT_EQ(printer_.documents[0].pages.size(), 1u);
  // leg A was printed first, leg B stays in hand
  EXPECT_EQ(CurMeigaraCode, 9984);
  EXPECT_EQ(SayaLegCode, 9984);
  EXPECT_EQ(BarArray[1000].Close, 7000 + 1000 % 300);
  bool dated = false;
  for (const auto& t : printer_.documents[0].pages[0]) dated |= t.text.rfind("印刷：", 0) == 0;
  EXPECT_TRUE(dated);
  // the panels-on, info-off display lasted for the page only
  EXPECT_EQ(TeisuRec.ZenGamenFlags, 2);
}

// The pair's print loads the master list and the legs for a page that
// prints: a cancelled print dialog, or a printer that cannot begin, leaves the
// list in hand, the current stock and its bars as they were.
TEST_F(PairPrintTest, ADocumentThatDoesNotBeginLeavesTheListAndTheStockInHand) {
  const struct {
    const char* name;
    platform::Status (*run)(platform::Asker&);
  } jobs[] = {{"screen print", [](platform::Asker& a) { return GamenInsatuRun(a); }},
              {"pair's legs", [](platform::Asker& a) { return PrintPairStockCharts(a); }}};
  for (const auto& job : jobs) {
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(job.name) + (cancel ? ", cancelled" : ", no printer"));
      printer_.cancel = cancel;
      printer_.refuse = !cancel;
      BarArray[1000].Close = 1234;
      AshiLogMultiplier = 30.0f;
      ScriptAsker asker;
      const platform::Status st = job.run(asker);
      EXPECT_EQ(bool(st), cancel) << st.Text();
      EXPECT_EQ(asker.told, cancel ? std::vector<std::string>{"印刷を取り消しました。"} : std::vector<std::string>{});
      EXPECT_EQ(MeigaraCount, 1);
      EXPECT_EQ(MeigaraList[1].Code, 7203);
      EXPECT_EQ(CurMeigaraIndex, 1);
      EXPECT_EQ(CurMeigaraCode, 7203);
      EXPECT_EQ(SayaLegCode, 0);
      EXPECT_EQ(BarArray[1000].Close, 1234);
      EXPECT_FLOAT_EQ(AshiLogMultiplier, 30.0f);
      EXPECT_EQ(TeisuRec.ZenGamenFlags, 2);
    }
  }
  EXPECT_TRUE(printer_.documents.empty());
}

TEST_F(PairPrintTest, ALegThatCannotBeReadPrintsNothing) {
  SayaListTable[1].PairCode = 1301 * 10000 + 9983;  // not in the list
  const platform::Status st = GamenInsatuRun(velmora_test::TestAsker());
  ASSERT_FALSE(st);
  EXPECT_NE(st.Text().find("9983"), std::string::npos);
  EXPECT_TRUE(printer_.documents.empty());
  EXPECT_EQ(TeisuRec.ZenGamenFlags, 2);
}

}  // namespace
}  // namespace print_test
