// Actual-size chart paper: the current stock's chart at a fixed number of
// yen per millimetre and millimetres per bar, one sheet per command, so that
// the sheets of a run lie edge to edge. Each sheet either repeats the period
// one sheet higher in price or steps back in time by a sheet's width. Before
// every sheet the chart window says in red what comes next and the user
// prints, skips or stops. The candle style, colour and paper image a run
// uses hold for its sheets only: the settings keep the user's own.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyTable.h"
#include "chart/ChartLin.h"
#include "platform/Asker.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

const char* const kDocTitle = "チャート原寸印刷";

bool Dated(int32_t i) { return i >= 1 && i <= 1001 && BarArray[i].Date != 0; }
bool Touhi() { return PrintKind == "等比原寸"; }
bool Divided() { return (TeisuRec.PrintFlags & 4) != 0; }
bool SameSize() { return (TeisuRec.PrintFlags & 1) != 0; }
bool A2() { return (TeisuRec.PrintFlags & 2) != 0; }

// The run's own settings bytes over the user's for the time of a sheet.
class RunSettings {
 public:
  RunSettings() : rosoku_(TeisuRec.RosokuFlags), naka_(TeisuRec.NakanukiFlags), flags_(TeisuRec.PrintFlags),
                  zen_(TeisuRec.ZenGamenFlags) {
    if (GensunForced) {
      TeisuRec.RosokuFlags = GensunRosoku;
      TeisuRec.NakanukiFlags = GensunNakanuki;
      TeisuRec.PrintFlags = GensunPrintFlags;
    }
    TeisuRec.ZenGamenFlags &= ~1;  // the sheet has no indicator panels
  }
  ~RunSettings() {
    TeisuRec.RosokuFlags = rosoku_;
    TeisuRec.NakanukiFlags = naka_;
    TeisuRec.PrintFlags = flags_;
    TeisuRec.ZenGamenFlags = zen_;
  }

 private:
  uint8_t rosoku_, naka_;
  int32_t flags_;
  uint8_t zen_;
};

// The chart's bar count while a command of the run draws: the run's own
// (233, 333, ...), and the chart's again afterwards.
struct RunBars {
  int32_t chart = VisibleBarCount;
  RunBars() {
    if (GensunBarCount > 0) VisibleBarCount = GensunBarCount;
  }
  ~RunBars() { VisibleBarCount = chart; }
  RunBars(const RunBars&) = delete;
  RunBars& operator=(const RunBars&) = delete;
};

// A page that only measures: the sheet is laid out and the question asked on
// it before any job opens.
class PlanCanvas : public platform::Canvas {
 public:
  explicit PlanCanvas(const platform::PageMetrics& m) : m_(m) {}
  void SetPenColor(platform::Color) override {}
  void SetPenWidth(int) override {}
  void SetPenStyle(platform::PenStyle) override {}
  void SetPenMode(platform::PenMode) override {}
  platform::Color PenColor() const override { return platform::clBlack; }
  int PenWidth() const override { return 1; }
  platform::PenStyle GetPenStyle() const override { return platform::PenStyle::Solid; }
  platform::PenMode GetPenMode() const override { return platform::PenMode::Copy; }
  void SetBrushColor(platform::Color) override {}
  void SetBrushStyle(platform::BrushStyle) override {}
  platform::Color BrushColor() const override { return platform::clWhite; }
  platform::BrushStyle GetBrushStyle() const override { return platform::BrushStyle::Clear; }
  void SetFontName(const std::string&) override {}
  void SetFontSize(int) override {}
  void SetFontHeight(int) override {}
  void SetFontColor(platform::Color) override {}
  void SetFontBold(bool) override {}
  platform::Color FontColor() const override { return platform::clBlack; }
  std::string FontName() const override { return {}; }
  int FontSize() const override { return 7; }
  int FontHeight() const override { return -7 * m_.ppi / 72; }
  bool FontBold() const override { return false; }
  int PixelsPerInch() const override { return m_.ppi; }
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  platform::Point PenPos() const override { return {}; }
  void SetPixel(int, int, platform::Color) override {}
  platform::Color GetPixel(int, int) const override { return platform::clInvalid; }
  void Rectangle(int, int, int, int) override {}
  void FillRect(const platform::Rect&) override {}
  void FrameRect(const platform::Rect&) override {}
  void Ellipse(int, int, int, int) override {}
  void Polygon(const std::vector<platform::Point>&) override {}
  void Polyline(const std::vector<platform::Point>&) override {}
  void TextOut(int, int, const std::string&) override {}
  int TextWidth(const std::string& t) override { return int(t.size()) * m_.ppi / 20; }
  int TextHeight(const std::string&) override { return m_.ppi / 10; }
  int Width() const override { return m_.width; }
  int Height() const override { return m_.height; }

 private:
  platform::PageMetrics m_;
};

// Full-width form of a key's name ("Ctrl+F12" -> "Ｃｔｒｌ＋Ｆ１２").
std::string FullWidth(const std::string& ascii) {
  std::string out;
  for (unsigned char c : ascii) {
    if (c < 0x21 || c > 0x7E) {
      out += char(c);
      continue;
    }
    const unsigned u = 0xFF01 + (c - 0x21);
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
  return out;
}

std::string KindWord() {
  if (PrintKind == "月足原寸") return "月足";
  if (PrintKind == "日足原寸") return "日足";
  if (PrintKind == "日足終値原寸") return "日足終値";
  return "等比";
}

void StatusText(int32_t x, int32_t y, const std::string& t) {
  if (!ChartCanvas) return;
  const platform::BrushStyle s = ChartCanvas->GetBrushStyle();
  ChartCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  ChartCanvas->SetFontColor(platform::clRed);
  ChartCanvas->TextOut(x, y, t);
  ChartCanvas->SetFontColor(platform::clBlack);
  ChartCanvas->SetBrushStyle(s);
}
int32_t X1() { return ChartTrunc(ChartClientWidth() * 480 * 0.00125); }
int32_t X2() { return ChartTrunc(ChartClientWidth() * 550 * 0.00125); }

void SheetLine() {
  const std::string n = std::to_string(PrintPageNo) + "ページ";
  if (SameSize())
    StatusText(X1(), 15, KindWord() + "等寸印刷　: " + n);
  else if (A2())
    StatusText(X1(), 15, KindWord() + "Ａ２印刷　: " + n);
  else if (Touhi())
    StatusText(X1(), 15, "等比現寸印刷　: " + n);
}

void SheetStatus() {
  const std::string word = Touhi() ? "等比現寸" : KindWord() + "原寸";
  StatusText(X1(), 15, word + "印刷 : " + std::to_string(PrintPageNo) + "ページ");
  auto date = [](int32_t i) { return Dated(i) ? DateToYmd(BarArray[i].Date) : std::string(); };
  StatusText(X1(), 150, "印刷開始: " + IntToStrRight(PrintFirstBar, 4));
  StatusText(X2(), 150, date(PrintFirstBar) + Spaces(8));
  StatusText(X1(), 165, "印刷終了: " + IntToStrRight(PrintLastBar, 4));
  StatusText(X2(), 165, date(PrintLastBar) + Spaces(8));
  StatusText(X1(), 180, "期間最高値: ");
  StatusText(X2(), 180, std::to_string(PeriodHigh) + Spaces(11));
  StatusText(X1(), 195, "期間最安値: ");
  StatusText(X2(), 195, std::to_string(PeriodLow) + Spaces(11));
  StatusText(X1(), 210, "底線      : ");
  StatusText(X2(), 210, std::to_string(PrintBottomPrice) + Spaces(11));
  StatusText(X1(), 225, "次底線    : ");
  StatusText(X2(), 225, std::to_string(PrintBaseKabuka) + Spaces(11));
}

void PeriodHighLow() {
  PeriodHigh = 0;
  PeriodLow = 300000;
  for (int32_t i = std::max(PrintFirstBar, 1); i <= std::min(PrintLastBar, 1001); ++i) {
    if (!Dated(i)) continue;
    PeriodHigh = std::max(PeriodHigh, BarArray[i].High);
    if (BarArray[i].Low != 0) PeriodLow = std::min(PeriodLow, BarArray[i].Low);
  }
}

int32_t RoundDown(int32_t v, int32_t step) { return v >= 0 ? v / step * step : -((-v + step - 1) / step) * step; }

// The end text of the run that ended last (shown once the chart is redrawn).
std::string& EndText() {
  static std::string text;
  return text;
}

// The run ends: its state back to no run.
void RunEnd() {
  const std::string word = Touhi() ? "等比現寸印刷終了" : KindWord() + "原寸印刷終了";
  EndText() = (word == "月足原寸印刷終了" ? word + " " : word) + Spaces(50);
  PrintPageNo = PrintBaseKabuka = PrintFirstBar = PrintLastBar = PrintBottomPrice = 0;
  PrintKind.clear();
  GensunForced = false;
}

// The chart redrawn with the user's settings, then the end text in red.
void RunEndShow() {
  if (ChartCanvas) ChartDispAny();
  StatusText(ChartTrunc(0.6 * ChartClientWidth()), 15, EndText());
}

// Geometry of the sheet on the page in hand, its bar width and bars per sheet.
void SheetGeometry() {
  const int32_t W = PageWidth, H = PageHeight;
  if (SameSize()) {
    ChartRight = ChartTrunc(0.98 * W);
    PrintChartLeft = ChartTrunc(0.035 * W);
    ChartTop = ChartTrunc(H * 20 * 0.001);
    ChartBottom = ChartTrunc(0.985 * H);
  } else if (A2()) {
    ChartRight = ChartTrunc(0.975 * W);
    PrintChartLeft = ChartTrunc(0.035 * W);
    ChartTop = ChartTrunc(H * 20 * 0.001);
    ChartBottom = ChartTrunc(0.985 * H);
  } else {
    ChartRight = W;
    PrintChartLeft = 0;
    ChartTop = 0;
    ChartBottom = H;
  }
  PriceAreaBottom = ChartBottom;
  PrintChartRightFull = ChartRight;
  const bool log = !(PrintScaleMode & 1);
  auto Y = [](int32_t p) { return double(PrintPriceY(p)); };
  if (Divided()) {
    if (Touhi() && log) {
      PriceAxisBase = 0;
      ChartTop = ChartTrunc(H * 20 * 0.001);
      ChartBottom = ChartTrunc(0.985 * H);
      PriceAreaBottom = ChartBottom;
      PrintYScale = float((H - ChartTop) * 0.75 / 2400);
    }
    const uint8_t k = TeisuRec.PrintKeisenHaba;
    double w = 0;
    if (PrintKind == "月足原寸" || PrintKind == "日足原寸") {
      if (k & 2)
        w = (Y(2000) - Y(2900)) / 60;
      else if (k & 1)
        w = (Y(200) - Y(380)) / 60;
      else
        w = (Y(1000) - Y(1900)) / 60;  // five yen per mm: 3 mm as on the one-yen ruling
    } else if (PrintKind == "日足終値原寸") {
      w = (k & 2) ? (Y(2000) - Y(2600)) / 60 : (Y(200) - Y(320)) / 60;
    } else if (Touhi() && log) {
      const uint8_t keep = TeisuRec.PrintKeisenHaba;
      TeisuRec.PrintKeisenHaba = 5;
      w = (Y(200) - Y(380)) / 60;
      TeisuRec.PrintKeisenHaba = keep;
    }
    if (w > 0) {
      PrintBarWidth = float(w);
      PrintBarCount = ChartTrunc((ChartRight - PrintChartLeft) / w);
    }
  } else if (SameSize()) {
    PrintBarWidth = float(double(ChartRight - PrintChartLeft) / std::max(VisibleBarCount, 1));
    PrintBarCount = VisibleBarCount;
    if (Touhi() && log) {
      PriceAxisBase = 0;
      PrintYScale = float((ChartBottom - ChartTop) * 0.75 / 2400);
    }
  } else {
    PrintBarWidth = float(2.0 * (ChartRight - PrintChartLeft) / std::max(VisibleBarCount, 1));
    PrintBarCount = ChartTrunc(VisibleBarCount * 0.5) + 2;
    if (Touhi() && log) {
      PriceAxisBase = 0;
      PrintYScale = float(2.0 * (H - ChartTop) * 0.75 / 2400);
    }
  }
}

}  // namespace

int32_t ActualSizeNextBottom() {
  const int32_t B = PrintBottomPrice;
  const int32_t T = ChartTrunc(280 * (PrintScale > 0 ? PrintScale : 1.0));
  const uint8_t k = TeisuRec.PrintKeisenHaba;
  int32_t v;
  if (Touhi() && !(PrintScaleMode & 1)) {
    v = B + T;
  } else if ((k & 8) && (k & 1)) {  // standard ruling: one yen per mm up to 1000, ten above
    if (B <= 1000) {
      v = B + T;
      if (v > 1000) v = (v - 1000) * 10 + 1000;
    } else {
      v = B + 10 * T;
    }
  } else if (k & 2) {
    v = B + 10 * T;
  } else if (k & 16) {
    v = B + 5 * T;
  } else {
    v = B + T;
  }
  return v > 1000 ? RoundDown(v, 200) : RoundDown(v, 20);
}

bool ActualSizePageSetup() {
  if (PrintScaleMode & 2) {
    PriceAxisBase = ChartTrunc(PrintBottomPrice * 0.9);
    PrintYScale = float((PageHeight - ChartTop) * 0.75 / 2400);
  }
  PeriodHighLow();
  const bool log = !(PrintScaleMode & 1);
  if (PrintBaseKabuka != 0) {
    PrintYOffset = 0;
    PrintBottomPrice = PrintBaseKabuka;
  } else {
    if (PrintKindActualSize() || !log) {
      if (TeisuRec.PrintFlags & 128)
        PrintBottomPrice = PeriodLow - ChartTrunc(10 * PrintScale);
      else
        PrintBottomPrice = 0;
    } else {
      if (PeriodHigh < 1000)
        PrintBottomPrice = -5;
      else if (PeriodHigh - PeriodLow < 1000)
        PrintBottomPrice = PeriodLow - ChartTrunc((1000 - (PeriodHigh - PeriodLow)) * 0.5);
      else
        PrintBottomPrice = PeriodLow - 5;
    }
    if (PrintBottomPrice > 1000) PrintBottomPrice = RoundDown(PrintBottomPrice, 200);
    if (PrintPageNo == 1 && A2()) PrintA2BottomPrice = PrintBottomPrice;
  }
  if (PrintPageNo >= 2 && PeriodHigh < PrintBaseKabuka) {
    if (A2()) ++PrintPageNo;
    PrintLastBar = PrintFirstBar + 1;
    if (PrintChartStartBar + 1 >= PrintLastBar) {
      RunEnd();
      return false;
    }
    PrintFirstBar = PrintLastBar - PrintBarCount + 1;
    if (PrintFirstBar < PrintChartStartBar - 1) PrintFirstBar = PrintChartStartBar;
    if (A2()) {
      PrintBottomPrice = PeriodLow = PrintA2BottomPrice;
    } else {
      PeriodHighLow();
      PrintBottomPrice = PeriodLow - ChartTrunc(10 * PrintScale);
      PrintBottomPrice = PrintBottomPrice > 1000 ? RoundDown(PrintBottomPrice, 200) : RoundDown(PrintBottomPrice, 50);
    }
  }
  PrintBaseKabuka = ActualSizeNextBottom();
  SheetStatus();
  return true;
}

void ActualSizeVolumeBand() {
  float most = 0;
  for (int32_t i = std::max(PrintFirstBar, 1); i <= std::min(PrintLastBar, 1001); ++i)
    if (Dated(i)) most = std::max(most, BarArray[i].Volume);
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  const int32_t lowest = PrintPriceY(PeriodLow);
  const int32_t room = std::min(base - lowest - ChartTrunc(PrintDotsPerMm()), ChartTrunc((base - ChartTop) * 0.15));
  PrintVolumeScale = (most > 0 && PeriodLow != 300000 && room > 0) ? float(room / double(most)) : 0.0f;
}

namespace {
// The prices of the sheet's labelled rulings.
std::vector<int32_t> LabelledRulings() {
  std::vector<int32_t> out;
  const int32_t lo = ChartTrunc(PeriodLow - TeisuRec.PrintYAdjust), hi = ChartTrunc(PeriodHigh - TeisuRec.PrintYAdjust);
  const uint8_t k = TeisuRec.PrintKeisenHaba;
  if (k & 16) {
    for (int32_t j = lo / 100; j <= hi / 100 + 3; ++j) out.push_back(100 * j);
  } else if (k & 5) {
    const bool fai = (k & 8) != 0;
    for (int32_t j = lo / 100; j <= hi / 100 + 3; ++j) {
      if (fai && j > 10) break;
      out.push_back(100 * j);
      out.push_back(100 * j - 50);
    }
  }
  if (k & 8) {
    for (int32_t j = 6; j <= hi / 200 + 3; ++j) out.push_back(200 * j);
  } else if (k & 2) {
    for (int32_t p : {200, 400, 600, 800, 1000}) out.push_back(p);
  }
  return out;
}

// A sheet whose chart starts at the paper's edge (divided paper) has its
// ruling labels where the first bars stand: they are written after the bars,
// on a white ground, so that no candle hides them.
bool RulingLabelsOverBars() { return PrintChartLeft == 0; }
}  // namespace

void ActualSizeRulingLabels() {
  if (!PrintCanvas || !RulingLabelsOverBars()) return;
  PrintCanvas->SetFontColor(platform::clBlack);
  PrintCanvas->SetFontSize(7);
  for (int32_t p : LabelledRulings()) PrintRuleLabel(p, true);
}

void ActualSizeRuling() {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  c.SetPenColor(platform::clBlack);
  const bool bottom = (SameSize() && PrintPageNo == 1) || (A2() && (PrintPageNo == 1 || PrintPageNo == 3));
  const bool left = (SameSize() && PrintPageNo == 1) || (A2() && (PrintPageNo == 3 || PrintPageNo == 4));
  if (bottom) PrintLine(PrintChartLeft, ChartBottom, ChartRight, ChartBottom);
  if (left) PrintLine(PrintChartLeft, ChartTop, PrintChartLeft, ChartBottom);
  const int32_t lo = ChartTrunc(PeriodLow - TeisuRec.PrintYAdjust), hi = ChartTrunc(PeriodHigh - TeisuRec.PrintYAdjust);
  const uint8_t k = TeisuRec.PrintKeisenHaba;
  // a sheet without a left margin has its labels written after the bars
  const bool labels = !RulingLabelsOverBars();
  for (int32_t p : LabelledRulings()) PrintRuleLabelLine(p, labels);
  if (!(k & 16) && (k & 5)) {
    const bool fai = (k & 8) != 0;
    for (int32_t j = lo / 10; j <= hi / 10 + 10; ++j) {
      if (fai && j >= 100) break;
      PrintRuleLine(10 * j);
    }
  }
  c.SetPenColor(platform::clRed);
  for (int32_t p : {PrintBottomPrice, PrintBaseKabuka}) {
    const int32_t y = PrintPriceY(p);
    PrintLine(PrintChartLeft, y, ChartRight, y);
  }
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
}

platform::Status ContinueActualSizePrint(platform::Asker& ask) {
  const RunBars bars;
  if (CurMeigaraCode != PrintMeigaraPrev || PrintAshi != PrintAshiPrev) {
    PrintFirstDateFind();
    PrintPageNo = 0;
    PrintAshiPrev = PrintAshi;
    PrintMeigaraPrev = CurMeigaraCode;
    PrintBaseKabuka = 0;
    PrintLastBar = 0;
  }
  // A sheet counts once its job is written: until then the run can be put
  // back where it stood, so that the next command prints the same sheet again.
  struct RunPosition {
    int32_t pageNo = PrintPageNo, baseKabuka = PrintBaseKabuka, bottom = PrintBottomPrice,
            a2Bottom = PrintA2BottomPrice, firstBar = PrintFirstBar, lastBar = PrintLastBar;
    void Restore() const {
      PrintPageNo = pageNo;
      PrintBaseKabuka = baseKabuka;
      PrintBottomPrice = bottom;
      PrintA2BottomPrice = a2Bottom;
      PrintFirstBar = firstBar;
      PrintLastBar = lastBar;
    }
  } const before;
  const ChartLinStateType layout = ChartLinState;
  struct LayoutBack {
    const ChartLinStateType& saved;
    ~LayoutBack() {
      ChartLinState = saved;
      PrintCanvas = nullptr;
      MouseDragMode = 0;
    }
  } back{layout};
  // The sheet is laid out on the page the printer is set to and the question
  // comes first: no job is opened for a sheet that is skipped, cancelled or
  // past the end of the data (a dropped job still costs a blank sheet).
  const platform::PageMetrics planned = platform::Printer().PlannedPage();
  PlanCanvas plan(planned);
  PrintCanvas = &plan;
  PageWidth = planned.width;
  PageHeight = planned.height;
  ++PrintPageNo;
  std::optional<RunSettings> run;
  run.emplace();
  if (PrintPageNo == 1) {
    SetPrintPenWidth(0);
    if (PrintEndBar < 1) PrintEndBar = ViewLastBar;
    if (PrintChartStartBar < 1) PrintChartStartBar = 1;
    if (PrintBarCount <= 0) PrintBarCount = VisibleBarCount;
    while (PrintChartStartBar < PrintEndBar && !Dated(PrintChartStartBar)) ++PrintChartStartBar;
  }
  PrintYOffset = 0;
  SheetGeometry();
  SheetLine();
  StatusText(X1(), 35, "［印刷終了］表示迄、銘柄・足を変えずに印刷を継続");
  StatusText(X1(), 55, "（銘柄又は足を変更すると連続印刷を中断します。）");
  StatusText(X1(), 80, GensunContinueHint());
  if (PrintLastBar == 0) PrintLastBar = PrintEndBar;
  PrintFirstBar = PrintLastBar - PrintBarCount + 1;
  if (ViewLastBar <= PrintFirstBar) {
    PrintLastBar = ViewLastBar;
    PrintFirstBar = PrintLastBar - PrintBarCount;
  }
  if (A2()) {
    if (PrintFirstBar < PrintChartStartBar) PrintFirstBar = PrintChartStartBar;
  } else if (PrintFirstBar < PrintChartStartBar - 1) {
    PrintFirstBar = PrintChartStartBar;
  }
  if (!ActualSizePageSetup()) {
    run.reset();
    RunEndShow();
    return {};
  }
  for (;;) {
    const platform::DialogResult r =
        ask.YesNoCancel(std::to_string(PrintPageNo) + "ページを印刷" + "\r" +
                            "「ＹＥＳ」：実行、「ＮＯ」：次ページへＳＫＩＰ、「キャンセル」：印刷中止",
                        "原寸印刷");
    if (r == platform::DialogResult::Yes) break;
    if (r == platform::DialogResult::No) {
      ++PrintPageNo;
      if (!ActualSizePageSetup()) {
        run.reset();
        RunEndShow();
        return {};
      }
      continue;
    }
    // キャンセル（印刷中止）: the run ends here, and the next command starts
    // a new one at sheet 1
    run.reset();
    RunEnd();
    if (ChartCanvas) ChartDispAny();
    return {};
  }
  PrintCanvas = nullptr;
  auto doc = std::make_unique<platform::PrintDocument>(kDocTitle, platform::Orientation::Portrait, true);
  if (!doc->Begun() || !platform::Printer().PageCanvas()) {
    // a print dialog the user cancelled stops like Cancel above: told, no failure
    run.reset();
    before.Restore();
    return platform::DocumentNotBegun(ask, "印刷を始められませんでした。");
  }
  // the page in hand: the sheet's range and prices stay as asked, its dots
  // follow the page
  PrintCanvas = platform::Printer().PageCanvas();
  PageWidth = platform::Printer().PageWidth();
  PageHeight = platform::Printer().PageHeight();
  if (PageWidth != planned.width || PageHeight != planned.height || PrintCanvas->PixelsPerInch() != planned.ppi) {
    const int32_t barCount = PrintBarCount, axisBase = PriceAxisBase;
    SheetGeometry();
    PrintBarCount = barCount;
    PriceAxisBase = axisBase;
    if (PrintScaleMode & 2) PrintYScale = float((PageHeight - ChartTop) * 0.75 / 2400);
  }
  MouseDragMode = 1;
  PrintAshi = CurAshi;
  PrintCanvas->SetFontColor(platform::clBlack);
  PrintCanvas->SetFontSize(7);
  ActualSizeRuling();
  PrintPageHeader();
  PrintPriceBarsDraw();
  PrintDateLabelsDraw(false);
  ActualSizeRulingLabels();
  PrintCanvas = nullptr;
  if (!doc->Finish()) {
    before.Restore();
    return platform::Status::Error("印刷データを書き出せませんでした。", platform::Printer().LastError());
  }
  // a same-size run has one sheet, an A2 run four
  if (SameSize() || (A2() && PrintPageNo >= 4)) {
    PrintKind.clear();
    GensunForced = false;
  }
  return {};
}

std::string GensunContinueHint() {
  // shown on the chart: the chart's own key for the print settings, which
  // goes on with a run in progress (F11 there marks a stock)
  const std::string key = ChartMenuKeyOf("PrntSettei");
  return "「" + FullWidth(key.empty() ? "F11" : key) + "」Ｋｅｙで連続印刷出来ます。";
}

const char* GensunKindText(GensunKind k) {
  switch (k) {
    case GensunKind::Month: return "月足原寸";
    case GensunKind::Day: return "日足原寸";
    case GensunKind::DayClose: return "日足終値原寸";
    default: return "GensunTouhi";
  }
}

platform::Status GensunPrintStart(platform::Asker& ask, GensunKind kind, bool colour) {
  const std::string text = GensunKindText(kind);
  if (PrintKindLast == text && PrintPageNo >= 1 && !PrintKind.empty()) return ContinueActualSizePrint(ask);
  const RunBars chartBars;  // the chart gets its own bar count back at the end
  const platform::PageSetup& s = platform::Printer().Setup();
  const bool portrait = s.orientation == platform::Orientation::Portrait;
  uint8_t rosoku = TeisuRec.RosokuFlags, naka = TeisuRec.NakanukiFlags;
  int32_t flags = TeisuRec.PrintFlags;
  auto colourSet = [&] { naka = colour ? (naka | 1) : (naka & ~1); };
  // the chart on the run's bar kind
  const AshiType ashi = (kind == GensunKind::Day || kind == GensunKind::DayClose) ? AshiType::Day : AshiType::Month;
  if (ChartCanvas && CurAshi != ashi) {
    if (ashi == AshiType::Day)
      HiashiSelect();
    else
      TukiashiSelect();
  }
  switch (kind) {
    case GensunKind::Month:
      GensunBarCount = VisibleBarCount = PrintBarCount = portrait ? 233 : 333;
      PrintAshi = CurAshi = AshiType::Month;
      PrintKind = "月足原寸";
      flags = (flags | 4) & ~3;
      rosoku = (rosoku | 1) & ~(2 | 16 | 32 | 64);
      colourSet();
      break;
    case GensunKind::Day:
      PrintScaleMode = 1;
      GensunBarCount = VisibleBarCount = PrintBarCount = portrait ? 233 : 333;
      PrintAshi = CurAshi = AshiType::Day;
      PrintKind = "日足原寸";
      flags = (flags | 4) & ~3;
      colourSet();
      break;
    case GensunKind::DayClose:
      PrintScaleMode = 1;
      GensunBarCount = VisibleBarCount = PrintBarCount = portrait ? 350 : 500;
      PrintAshi = CurAshi = AshiType::Day;
      PrintKind = "日足終値原寸";
      rosoku = (rosoku | 8) & ~(1 | 2 | 16 | 32 | 64);
      naka &= ~1;
      break;
    case GensunKind::Touhi:
      PrintScaleMode = 2;
      GensunBarCount = VisibleBarCount = PrintBarCount = 233;
      PrintAshi = CurAshi = AshiType::Month;
      PrintKind = "等比原寸";
      rosoku = (rosoku | 1) & ~(2 | 16 | 32 | 64);
      colourSet();
      break;
  }
  PrintAshiSet = true;
  GensunForced = true;
  GensunRosoku = rosoku;
  GensunNakanuki = naka;
  GensunPrintFlags = flags;
  PriceAxisBase = 0;
  PrintPageNo = 0;
  if (ChartCanvas) ChartDispAny();
  if (PrintAshiPrev != PrintAshi) {
    PrintChartStartBar = ViewFirstBar;
    while (PrintChartStartBar < ViewLastBar && !Dated(PrintChartStartBar)) ++PrintChartStartBar;
    PrintFirstBar = PrintChartStartBar;
    PrintEndBar = ViewLastBar;
  }
  const platform::Status st = ContinueActualSizePrint(ask);
  PrintKindLast = text;
  return st;
}
