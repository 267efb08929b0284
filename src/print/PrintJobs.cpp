// Print documents of the stock chart: the page the screen shows, the newest
// 1000 bars cut over one to four sheets, and both legs of a pair on one page;
// the paper of the next documents and the arming of the multi-sheet print.
#include <memory>
#include <string>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "platform/Clock.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

const char* const kDocTitle = "チャート印刷";

using Document = std::unique_ptr<platform::PrintDocument>;

// Begins a job's own document. The print dialog comes before the job changes
// anything of the user's (the stock in hand, the bars shown, the armed
// sheets), so a dialog the user cancelled, told on the job's asker and no
// failure, or a printer that cannot begin leaves all of it as it was.
// Null when the document did not begin (`status` says why).
Document DocumentBegin(platform::Asker& ask, platform::Status& status) {
  auto doc = std::make_unique<platform::PrintDocument>(kDocTitle, platform::Orientation::Portrait, true);
  if (doc->Begun()) return doc;
  status = platform::DocumentNotBegun(ask, "印刷を始められませんでした。");
  return nullptr;
}

// The page canvas a print document lends the print state, from the page's
// drawing to the document's end: the job's own document (which it ends), or
// with none the document under way. A document not finished is dropped; the
// chart's layout, which the page fills with printer dots, is put back as it
// was. What the page tells while it is drawn goes to the job's asker.
class PrintSession {
 public:
  PrintSession(platform::Asker& ask, Document own)
      : inPlace_(ask), doc_(std::move(own)), savedLayout_(ChartLinState), savedRun_(RunFlag) {
    RunFlag = 1;
    PrintCaptionDone = false;
    platform::PrinterService& p = platform::Printer();
    PrintCanvas = p.PageCanvas();
    PageWidth = p.PageWidth();
    PageHeight = p.PageHeight();
    if (!PrintCanvas) {
      status_ = platform::Status::Error("印刷を始められませんでした。", p.LastError());
      return;
    }
    printing_ = true;
  }
  ~PrintSession() {
    PrintCanvas = nullptr;
    MouseDragMode = 0;
    ChartLinState = savedLayout_;
    RunFlag = savedRun_;
  }
  // The page can be drawn.
  bool Ok() const { return printing_; }
  platform::Status Status() const { return status_; }
  void NewPage() {
    platform::Printer().NewPage();
    PrintCanvas = platform::Printer().PageCanvas();
  }
  platform::Status Finish() {
    PrintCanvas = nullptr;
    if (!doc_ || !printing_) return status_;
    if (!doc_->Finish()) return platform::Status::Error("印刷データを書き出せませんでした。", platform::Printer().LastError());
    return {};
  }

 private:
  platform::AskerInPlace inPlace_;
  Document doc_;
  platform::Status status_;
  bool printing_ = false;
  ChartLinStateType savedLayout_;
  uint8_t savedRun_;
};

// The chart shows "等差グラフ画面印刷中" while a job runs.
bool& ScreenPrintNoteShown() {
  static bool shown = false;
  return shown;
}

// When a print command ends, however it ends: the chart drawn anew, which
// takes the note away and draws the chart's free lines again (the page used
// their table).
struct ChartAfterPrint {
  ChartAfterPrint() = default;
  ChartAfterPrint(const ChartAfterPrint&) = delete;
  ChartAfterPrint& operator=(const ChartAfterPrint&) = delete;
  ~ChartAfterPrint() {
    if (!ScreenPrintNoteShown()) return;
    ScreenPrintNoteShown() = false;
    if (ChartCanvas) ChartDispAny();
  }
};

void ScreenPrintNote() {
  if (!ChartCanvas) return;
  ScreenPrintNoteShown() = true;
  ChartCanvas->SetFontColor(platform::clRed);
  const platform::BrushStyle s = ChartCanvas->GetBrushStyle();
  ChartCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  ChartCanvas->TextOut(ChartTrunc(ChartClientWidth() * 300 * 0.00125), 0,
                       (PrintScaleMode & 1) ? "等差グラフ画面印刷中" : "等比グラフ画面印刷中");
  ChartCanvas->SetBrushStyle(s);
  ChartCanvas->SetFontColor(platform::clBlack);
}

void JobStart() {
  PrintYOffset = 0;
  ChartShiftY = 0;
  if (PrintBarCount <= 0) PrintBarCount = VisibleBarCount;
  if (CalcWholeRange == 0) PrintPageNo = 0;
  if (PrintKind == "月足原寸") PrintKind.clear();
  ScreenPrintNote();
}

// The bar range of the page: what the chart shows, or the sheet's own range.
// With the live quote's bar in view the chart starts one bar further back
// (the live bar stands at its right edge), and so does the page: it shows
// and averages the bars the screen does.
void PageRange() {
  if (ScreenSplitFlags & 1)
    PrintBarCount = ChartTrunc(VisibleBarCount * 0.8);
  else if (CalcWholeRange == 0)
    PrintBarCount = VisibleBarCount;
  if (CalcWholeRange == 0) {
    PrintFirstBar = ViewFirstBarOf(ViewLastBar, PrintBarCount);
    PrintChartStartBar = PrintFirstBar;
    PrintLastBar = ViewLastBar;
  } else {
    PrintFirstBar = PrintChartStartBar;
    PrintLastBar = PrintEndBar;
  }
  PrintAshi = CurAshi;
  PrintAshiSet = true;
}

void DrawPage() {
  SetPrintPenWidth(0);
  MouseDragMode = 1;
  PrintPageGeometry(0, 100, 0, SplitScreenPercent);
  PageRange();
  DrawChartPrintPage();
}

}  // namespace

PrintSheetRange MultiSheetRange(int32_t sheets, int32_t sheet) {
  static constexpr PrintSheetRange kSheets[4][4] = {
      {{1, 1000}},
      {{498, 1000}, {1, 502}},
      {{665, 1000}, {333, 668}, {1, 336}},
      {{748, 1000}, {499, 751}, {252, 504}, {1, 253}},
  };
  if (sheets < 1 || sheets > 4 || sheet < 1 || sheet > sheets) return {};
  return kSheets[sheets - 1][sheet - 1];
}

namespace {

platform::Status PageJob(platform::Asker& ask, Document doc) {
  JobStart();
  PrintSession session(ask, std::move(doc));
  if (!session.Ok()) return session.Status();
  DrawPage();
  return session.Finish();
}

bool PairInHand() { return CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount; }

// Leg A, then leg B over it; leg B stays in hand. `doc` is begun already
// (or null inside another document), so the master list and the legs are
// loaded only for a page that prints.
platform::Status PairJob(platform::Asker& ask, Document doc) {
  const int32_t pair = SayaListTable[CurSayaIndex].PairCode;
  PrintMeigaraPrev = 0;
  AshiLogMultiplier = 50.0f;
  PrintScaleMode = 4;
  // Panels on and the info panel off for this page only.
  struct ZenGamenKeep {
    uint8_t saved = TeisuRec.ZenGamenFlags;
    ~ZenGamenKeep() { TeisuRec.ZenGamenFlags = saved; }
  } keep;
  TeisuRec.ZenGamenFlags = 1;

  JobStart();
  PrintPageNo = 0;
  const int32_t codes[2] = {pair / 10000, pair % 10000};
  CurMeigaraCode = SayaLegCode = codes[0];
  if (platform::Status st = PrintLegLoad(codes[0], true); !st) return st;
  PrintSession session(ask, std::move(doc));
  if (!session.Ok()) return session.Status();
  // leg A
  ChartClearOnDraw = 1;
  SetPrintPenWidth(0);
  MouseDragMode = 1;
  PrintPageGeometry(0, 100, 0, SplitScreenPercent);
  PageRange();
  PrintCanvas->SetFontColor(platform::clBlack);
  PrintCanvas->SetFontSize(8);
  PrintDateOut();
  DrawChartPrintPage();
  // leg B in the same chart area; a leg that cannot be read drops the document
  CurMeigaraCode = SayaLegCode = codes[1];
  if (platform::Status st = PrintLegLoad(codes[1], false); !st) return st;
  ChartClearOnDraw = 0;
  PrintCanvas->SetFontColor(platform::clBlack);
  DrawChartPrintPage();
  return session.Finish();
}

}  // namespace

platform::Status PrintChartPageJob(platform::Asker& ask, bool ownDocument) {
  const ChartAfterPrint after;
  Document doc;
  if (ownDocument) {
    platform::Status st;
    if (doc = DocumentBegin(ask, st); !doc) return st;
  }
  return PageJob(ask, std::move(doc));
}

platform::Status PrintLegLoad(int32_t code, bool reloadList) {
  if (reloadList)
    if (platform::Status st = MeigaraListLoad(); !st) return st;
  CurMeigaraIndex = MeigaraIndexFind(code);
  if (CurMeigaraIndex == 9999) return platform::Status::Error("銘柄コード " + std::to_string(code) + " が銘柄リストにありません。");
  CurMeigaraSlot = MeigaraList[CurMeigaraIndex].Slot;
  if (platform::Status st = MeigaraDataLoad(code); !st) return st;
  return KabukaLoad(code, CurMeigaraSlot, 1000, 1000);
}

platform::Status PrintPairStockCharts(platform::Asker& ask, bool ownDocument) {
  if (!PairInHand()) return platform::Status::Error("印刷する鞘ペアがありません。");
  const ChartAfterPrint after;
  Document doc;
  if (ownDocument) {
    platform::Status st;
    if (doc = DocumentBegin(ask, st); !doc) return st;
  }
  return PairJob(ask, std::move(doc));
}

platform::Status GamenInsatuRun(platform::Asker& ask) {
  const ChartAfterPrint after;
  const bool pair = CalcWholeRange == 0 && ChartKind == ChartKindType::SayaChartAB;
  if (pair && !PairInHand()) return platform::Status::Error("印刷する鞘ペアがありません。");
  platform::Status begun;
  Document doc = DocumentBegin(ask, begun);
  if (!doc) return begun;  // nothing changed: the sheets stay armed
  PrintKind.clear();
  TeisuRec.PrintFlags &= ~8;
  if (CalcWholeRange == 0) return pair ? PairJob(ask, std::move(doc)) : PageJob(ask, std::move(doc));
  const int32_t sheets = CalcWholeRange;
  VisibleBarCount = 1000;
  if (ChartCanvas) ChartDispAny();
  platform::Status result;
  {
    JobStart();
    PrintSession session(ask, std::move(doc));
    if (!session.Ok()) {
      result = session.Status();
    } else {
      const int32_t count = PrintTopOnly == 1 ? 1 : sheets;
      for (int32_t sheet = 1; sheet <= count; ++sheet) {
        if (sheet > 1) session.NewPage();
        const PrintSheetRange r = MultiSheetRange(sheets, sheet);
        PrintChartStartBar = r.first;
        PrintEndBar = r.last;
        PrintBarCount = r.last - r.first + 1;
        PrintPageNo = sheet;
        PrintYOffset = 0;
        DrawPage();
      }
      result = session.Finish();
    }
  }
  CalcWholeRange = 0;
  return result;
}

// ---- paper -------------------------------------------------------------------------------------

void PrintPaperSet(PrintPaperButton b) {
  platform::PageSetup& s = platform::Printer().Setup();
  const bool a3 = b == PrintPaperButton::A3Land || b == PrintPaperButton::A3Port;
  s.paper = a3 ? platform::PaperSize::A3 : platform::PaperSize::A4;
  s.orientation = (b == PrintPaperButton::A3Land || b == PrintPaperButton::A4Land) ? platform::Orientation::Landscape
                                                                                   : platform::Orientation::Portrait;
  s.duplex = platform::Duplex::OneSided;
  PrintScale = a3 ? 1.3515981f : 1.0f;
  TeisuRec.PrintPaper = a3 ? 2 : 0;
}

PrintPaperButton PrintPaperMarked() {
  const platform::PageSetup& s = platform::Printer().Setup();
  const bool land = s.orientation == platform::Orientation::Landscape;
  if (s.paper == platform::PaperSize::A3) return land ? PrintPaperButton::A3Land : PrintPaperButton::A3Port;
  if (s.paper == platform::PaperSize::A4) return land ? PrintPaperButton::A4Land : PrintPaperButton::A4Port;
  return PrintPaperButton::None;
}

void MultiSheetArm(int32_t sheets) {
  CalcWholeRange = uint8_t(std::clamp(sheets, 1, 4));
  PrintScaleMode = 4;
}
void MultiSheetTopOnly() { PrintTopOnly = 1; }
void MultiSheetRelease() {
  CalcWholeRange = 0;
  PrintTopOnly = 0;
}
