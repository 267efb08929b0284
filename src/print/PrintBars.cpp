// Printed price bars, the close polyline and the date axis.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "platform/CodePage.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

constexpr platform::Color kAqua = 0xFFFF00, kGreen = 0x00FF00;

bool Coloured() { return (TeisuRec.NakanukiFlags & 1) != 0; }
bool RisingHollow() { return (TeisuRec.NakanukiFlags & 2) != 0; }
bool FallingHollow() { return (TeisuRec.NakanukiFlags & 4) != 0; }

// The inverting pen draws what lies under it inverted; on
// a filled body that is the fill colour inverted.
platform::Color Inverted(platform::Color fill) { return (~fill) & 0xFFFFFF; }

void Box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  PrintCanvas->Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// The close of bar i as drawn: a bar without price and volume (a holiday
// gap) is drawn at the previous bar's close; the bar array keeps its zero.
int32_t ShownClose(int32_t i) {
  const auto& b = BarArray[i];
  if (b.Close == 0 && b.Volume == 0 && CurMeigaraCode != 1003 && CurMeigaraCode != 1008 && i > 1)
    return BarArray[i - 1].Close;
  return b.Close;
}

void VolumeBar(int32_t x, int32_t i, bool limitShares) {
  platform::Canvas& c = *PrintCanvas;
  const float v = BarArray[i].Volume;
  SetPrintPenWidth((TeisuRec.LineBoldFlags & 4) ? 1 : 0);
  c.SetPenColor(TeisuRec.MojiColor);
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  const int32_t top = PrintVolumeY(v);
  if (top == base) return;  // no room for volumes on the page
  PrintLine(x, base, x, top);
  if (VolumeMarkAverage != 0 && v > VolumeMarkAverage * 1000.0f) {
    c.SetPenColor(kAqua);
    PrintLine(x, PrintVolumeY(VolumeMarkAverage * 1000.0f), x, top);
  }
  if (VolumeMarkShares != 0 && (!limitShares || VolumeMarkShares < 1000000) && v > VolumeMarkShares * 1000.0f) {
    c.SetPenColor(kGreen);
    PrintLine(x, PrintVolumeY(VolumeMarkShares * 1000.0f), x, top);
  }
}

int32_t Ohlc4(const KabukaBarRecordType& b) { return ChartTrunc((double(b.Open) + b.High + b.Low + b.Close) * 0.25); }

// The running average bar (平均足) one bar on: its open halfway between the
// open and close of the bar before, its close the bar's four-price mean. At
// the view's first three bars, or where `seed` asks, it starts again from
// the two bars before; false when that finds no close two bars back (the
// bar is not drawn).
bool HeikinStep(int32_t i, bool seed) {
  if (seed || (i >= ViewFirstBar && i <= ViewFirstBar + 2)) {
    if (BarArray[i - 2].Close == 0) return false;
    PrintHeikinOpen = Ohlc4(BarArray[i - 2]);
    PrintHeikinClose = Ohlc4(BarArray[i - 1]);
  }
  PrintHeikinOpen = ChartTrunc((double(PrintHeikinOpen) + PrintHeikinClose) * 0.5);
  PrintHeikinClose = Ohlc4(BarArray[i]);
  return true;
}

bool AverageBars() {
  return TeisuRec.DekidakaChart == 0 && TeisuRec.OwarineChart != 1 && (TeisuRec.RosokuFlags & 3) == 2;
}

// Whether the page's first bar with a close seeds the average bars itself:
// no bar before it could.
bool heikinSeedFirst = false;

// The average bars of a page run on from those of the bars before it, as the
// chart shows them: a page past the view's first bars goes through the bars
// before its first (the values left in hand belong to whatever was printed
// last, another page or another stock).
void HeikinCarry() {
  heikinSeedFirst = false;
  if (!AverageBars()) return;
  if (PrintFirstBar <= ViewFirstBar) {
    heikinSeedFirst = PrintFirstBar < ViewFirstBar;
    return;
  }
  bool seeded = false;  // until a seed finds its two bars, each bar tries one
  for (int32_t i = std::max(ViewFirstBar, BarArrayFirst + 2); i < PrintFirstBar && i <= BarArrayLast; ++i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) seeded = HeikinStep(i, !seeded) || seeded;
  heikinSeedFirst = !seeded;
}

void SplitMark(int32_t x, int32_t i) {
  if (SplitAdjustOff == 0 && BarArray[i].SplitFactor != 0) PrintTextOut(x, ChartTop, "▽");
}

}  // namespace

void PrintOwarineBoxDraw(int32_t x, int32_t w, int32_t i) {
  platform::Canvas& c = *PrintCanvas;
  const int32_t pc = BarArray[i - 1].Close, cl = BarArray[i].Close, pp = BarArray[i - 2].Close;
  bool up;
  if (pc < cl)
    up = true;
  else if (pc > cl)
    up = false;
  else if (pp < pc)
    up = true;
  else if (pp > pc)
    up = false;
  else
    return;
  const platform::Color saved = c.BrushColor();
  platform::Color fill;
  if (up) {
    c.SetPenColor(Coloured() ? TeisuRec.RosokuColor : platform::clBlack);
    fill = Coloured() ? TeisuRec.RosokuColor : platform::clBlack;
    if (RisingHollow()) fill = saved;
  } else {
    c.SetPenColor(platform::clBlack);
    fill = FallingHollow() ? saved : platform::clBlack;
  }
  const bool filled = fill != saved;
  c.SetBrushColor(fill);
  const int32_t y1 = PrintPriceY(pc), y2 = PrintPriceY(cl);
  if (TeisuRec.RosokuFlags & 1) {
    Box(x, y1, x + w, y2);
  } else {
    PrintRect(x, y1, x + w, y2);
  }
  if (filled) {
    const int32_t width = c.PenWidth();
    const platform::Color pen = c.PenColor();
    SetPrintPenWidth(0);
    c.SetPenColor(Inverted(fill));
    PrintLine(x - 1, y1, x + w, y1);
    c.SetPenColor(pen);
    c.SetPenWidth(width);
  } else {
    PrintLine(x - 1, y1, x + w, y1);
  }
  c.SetBrushColor(saved);
}

void PrintBarDraw(int32_t i) {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  const platform::Color savedPen = c.PenColor(), savedBrush = c.BrushColor();
  const auto& b = BarArray[i];
  if (TeisuRec.DekidakaChart == 0) {
    const int32_t x = PrintBarX(i);
    const int32_t right = x + ChartRound(PrintBarWidth) - 1;
    const int32_t centre = x + ChartRound(PrintBarWidth * 0.5);
    if ((TeisuRec.VolDispFlags & 1) && b.Volume != 0) VolumeBar(centre, i, true);
    SetPrintPenWidth((TeisuRec.LineBoldFlags & 1) ? 1 : 0);
    if (TeisuRec.OwarineChart == 1) {
      PrintOwarineBoxDraw(x, right - x, i);
      SetPrintPenWidth(0);
      return;
    }
    if (b.Close != 0) {
      int32_t y1, y2;
      if (TeisuRec.RosokuFlags & 1) {
        y1 = PrintPriceY(b.Open);
        y2 = PrintPriceY(b.Close);
      } else {
        const bool seed = heikinSeedFirst, stepped = HeikinStep(i, seed);
        heikinSeedFirst = seed && !stepped;
        if (!stepped) {
          c.SetBrushColor(savedBrush);
          SetPrintPenWidth(0);
          return;
        }
        y1 = PrintPriceY(PrintHeikinOpen);
        y2 = PrintPriceY(PrintHeikinClose);
      }
      if (y1 == y2) y2 = y1 + 1;
      if (y1 > y2) {
        if (Coloured()) {
          c.SetPenColor(TeisuRec.RosokuColor);
          c.SetBrushColor(RisingHollow() ? savedBrush : TeisuRec.RosokuColor);
        } else {
          c.SetPenColor(TeisuRec.MojiColor);
          c.SetBrushColor(savedBrush);
        }
        Box(x, y1, right, y2);
        PrintLine(centre, PrintPriceY(b.High), centre, y2);
        PrintLine(centre, y1, centre, PrintPriceY(b.Low));
      } else {
        platform::Color col = ChartKind == ChartKindType::SayaChartAB ? TeisuRec.RosokuColor : TeisuRec.MojiColor;
        c.SetPenColor(col);
        c.SetBrushColor(Coloured() && FallingHollow() ? savedBrush : col);
        Box(x, y1, right, y2);
        PrintLine(centre, PrintPriceY(b.High), centre, y1);
        PrintLine(centre, y2, centre, PrintPriceY(b.Low));
      }
      c.SetBrushColor(savedBrush);
    } else if (b.Volume == 0 && CurMeigaraCode != 1003 && CurMeigaraCode != 1008) {
      const double y = PrintPriceY(ShownClose(i));
      const double s = (PriceAreaBottom - ChartTop) * 0.01;
      c.SetPenColor(TeisuRec.MojiColor);
      PrintLine(centre, ChartTrunc(y + s), centre, ChartTrunc(y - s));
    }
    SplitMark(centre, i);
  } else {
    const int32_t x0 = BarXTable[std::clamp(i, 0, 1002)], x1 = BarXTable[std::clamp(i + 1, 0, 1002)];
    const int32_t w = x1 - x0 - 1, half = ChartTrunc(w * 0.5);
    if (x0 < PrintChartLeft) return;
    if ((TeisuRec.VolDispFlags & 8) && b.Volume != 0) VolumeBar(x0 + half, i, false);
    SetPrintPenWidth((TeisuRec.LineBoldFlags & 1) ? 1 : 0);
    if (TeisuRec.OwarineChart == 1) {
      PrintOwarineBoxDraw(x0, w, i);
    } else if (TeisuRec.RosokuFlags & 1) {
      platform::Color fill = savedBrush;
      bool invert = false;
      if (b.Open < b.Close) {
        if (Coloured()) {
          c.SetPenColor(TeisuRec.RosokuColor);
          fill = RisingHollow() ? savedBrush : TeisuRec.RosokuColor;
        } else {
          c.SetPenColor(TeisuRec.MojiColor);
          fill = FallingHollow() ? savedBrush : TeisuRec.MojiColor;
        }
      } else if (b.Open > b.Close) {
        c.SetPenColor(TeisuRec.MojiColor);
        fill = FallingHollow() ? savedBrush : TeisuRec.MojiColor;
        invert = true;
      } else {
        c.SetPenColor(savedPen);
      }
      c.SetBrushColor(fill);
      Box(x0, PrintPriceY(b.High), x1 - 1, PrintPriceY(b.Low));
      if (invert) c.SetPenColor(Inverted(fill));
      PrintLine(x0, PrintPriceY(b.Close), x1 - 1, PrintPriceY(b.Close));
      c.SetBrushColor(savedBrush);
    }
    SplitMark(x0 + half, i);
  }
  c.SetBrushColor(savedBrush);
  SetPrintPenWidth(0);
}

namespace {
// The month labels of the date axis, written after the panels
// (PrintDateLabelsDraw): the first panel's lines rose through the labels
// in its top strip.
std::vector<PrintHungLabel>& DateLabels() {
  static std::vector<PrintHungLabel> labels;
  return labels;
}
constexpr int kDateLabelSize = 7;
}  // namespace

void PrintDateLabelsDraw(bool onGround) {
  if (PrintCanvas && !DateLabels().empty()) {
    platform::Canvas& c = *PrintCanvas;
    const int size = c.FontSize();
    const platform::Color colour = c.FontColor();
    c.SetFontSize(kDateLabelSize);
    c.SetFontColor(platform::clBlack);
    if (onGround) {
      // hung 3 dots under the frame line: the ground starts at the label's top
      PrintHungLabels(DateLabels(), PrintChartLeft + 2, ChartRight - 2, 0);
    } else {
      for (const PrintHungLabel& l : DateLabels()) PrintTextOut(l.x, l.y, l.text);
    }
    c.SetFontSize(size);
    c.SetFontColor(colour);
  }
  DateLabels().clear();
}

void PrintPriceBarsDraw() {
  if (!PrintCanvas) return;
  DateLabels().clear();
  platform::Canvas& c = *PrintCanvas;
  SetPrintPenWidth(0);
  c.SetFontSize(kDateLabelSize);
  c.SetFontColor(platform::clBlack);
  const int32_t yearBase = ChartBottom;
  if (PrintKind == "月足原寸") {
    // The adjustment moves the working bottom; the setting keeps its millimetres.
    ChartBottom -= ChartTrunc(PrintDotsPerMm() * TeisuRec.PrintYAdjust);
  }
  const int32_t h = c.FontHeight();
  const int32_t limit = PageHeight + ChartTrunc(1.2 * h);
  if (limit < ChartBottom) ChartBottom = limit;
  if (PrintKindActualSize() || PrintKind == "等比原寸") ActualSizeVolumeBand();
  HeikinCarry();

  const bool day = CurAshi == AshiType::Day, week = CurAshi == AshiType::Week, month = CurAshi == AshiType::Month;
  const int32_t n = VisibleBarCount;
  bool labelled = false;
  bool havePoint = false;
  int32_t px = 0, py = 0;
  // A label starts right of the price axis (left of it stand the panes'
  // labels); one that would then run into the label before it is left out.
  int32_t labelRight = INT32_MIN;
  auto label = [&](int32_t x, const std::string& t) {
    const int32_t len = int32_t(platform::Utf8ToSjis(t).size());
    const int32_t lx = std::max(x + ChartRound(h * (len / 2.0 - 1)), PrintChartLeft + 2);
    if (lx < labelRight + 2) return;
    labelRight = lx + c.TextWidth(t);
    if (TeisuRec.ZenGamenFlags & 1) DateLabels().push_back({lx, ChartTrunc(ChartBottom + 3), t, platform::clBlack});
    if (!(TeisuRec.ZenGamenFlags & 1) || PriceAreaBottom != ChartBottom)
      DateLabels().push_back({lx, ChartTrunc(PriceAreaBottom + 3), t, platform::clBlack});
  };
  auto dateLine = [&](int32_t x, platform::Color col, int32_t step) {
    PrintDotVLine(x, ChartTrunc(ChartBottom * 1.1), ChartTop, step, col);
  };

  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i) {
    if (i < BarArrayFirst + 2 || i > BarArrayLast) continue;
    const auto& bar = BarArray[i];
    if (bar.Date == 0) continue;
    if (TeisuRec.RosokuFlags & 3) PrintBarDraw(i);
    if (TeisuRec.RosokuFlags & 8) {
      c.SetPenColor(TeisuRec.MojiColor);
      const int32_t x = PrintBarX(i) + ChartRound(PrintBarWidth * 0.5), y = PrintPriceY(ShownClose(i));
      if (havePoint) PrintLine(px, py, x, y);
      px = x;
      py = y;
      havePoint = true;
    }
    // date axis
    const int32_t x = PrintBarX(i);
    const int32_t d = bar.Date, p = BarArray[i - 1].Date;
    if (CurAshi == AshiType::Year) {
      if (YearOf(d) != YearOf(p) + 1) continue;
      if (n < 30) {
        PrintTextOut(x + ChartRound(h * (2 / 2.0 - 1)), ChartTrunc(ChartBottom + 1) + 9, DateToYy(d));
      } else if (YearOf2(d) % 5 == 0 || YearOf(d) == 2000) {
        PrintDotVLineBold(x, ChartTrunc(yearBase * 1.1), ChartTop, 5, platform::clBlack);
        PrintTextOut(x + ChartRound(h * (2 / 2.0 - 1)), ChartTrunc(ChartBottom + 1), DateToYy(d));
      }
      continue;
    }
    if (day && n <= 60 && !labelled) {
      label(x, DateToYmd(d));
      labelled = true;
    }
    const int md = MonthOf(d), mp = MonthOf(p);
    if (!(md == mp + 1 || md == mp - 11)) continue;
    if (!labelled) {
      dateLine(x, md == 1 ? platform::clRed : platform::clBlack, 5);
      label(x, (day || (week && n <= 200) || (month && n <= 100)) ? DateToYm(d) : DateToYy(d));
      labelled = true;
    } else if (md == 1) {
      dateLine(x, platform::clRed, 3);
      if (month && n >= 400) {
        if (YearOf2(d) % 5 == 0) {
          const int32_t L = int32_t(platform::Utf8ToSjis(DateToYm(d)).size());
          label(x + ChartRound((PrintBarWidth - c.FontSize() * L) * 0.5), DateToYy(d));
        }
      } else if (day || (week && n <= 300) || (month && n < 100)) {
        label(x, DateToYm(d));
      } else {
        label(x, DateToYy(d));
      }
      labelled = true;
    } else if (md % 3 == 1) {
      if (day) {
        dateLine(x, n <= 400 ? platform::clRed : platform::clBlack, 5);
        label(x, DateToM(d));
      } else if ((week && n <= 200) || (month && n <= 100)) {
        dateLine(x, platform::clBlack, 5);
        label(x, DateToM(d));
      }
    } else if ((day && n <= 400) || (week && n <= 100)) {
      dateLine(x, platform::clBlack, 5);
      label(x, DateToM(d));
    }
  }
}
