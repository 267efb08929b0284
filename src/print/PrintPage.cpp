// One printed chart page: its regions on the paper, its price scale and
// ruling, the bar x table of volume-proportional spacing, the free lines,
// and the page drawn step by step.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLegColour.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "platform/Pump.h"
#include "print/ChrtPrnt.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Zero counts as one digit and a minus sign is not counted: 1250 gives 4.
int32_t Digits(int64_t v) {
  int32_t n = 1;
  for (v = v < 0 ? -v : v; v >= 10; v /= 10) ++n;
  return n;
}

// Takes off leading blanks only, so that the width LabelX measures is that of the figure itself.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

}  // namespace

// Places the regions as fractions of the paper: first the margins, then the chart's band between
// topPercent and bottomPercent, then the half of a split page, and last the price area within the
// chart. The later steps use the values of the earlier ones.
void PrintPageGeometry(int32_t topPercent, int32_t bottomPercent, int32_t splitLeftPercent, int32_t widthPercent) {
  const int32_t W = PageWidth, H = PageHeight;
  if (PrintKindActualSize() || PrintKind == "等比原寸") {
    // These kinds set only the left and bottom edges here; the other regions keep the values they
    // had.
    PrintChartLeft = ChartTrunc(W * 0.025);
    ChartBottom = ChartTrunc(H * 0.975);
    return;
  }
  int32_t t;
  if (CalcWholeRange == 0) {
    PrintChartLeft = ChartTrunc(W * 0.05);
    t = ChartTrunc(H * 0.02);
    ClientBottom = ChartTrunc(H * 0.99);
    // The first setting that applies decides the right edge, so the order of the tests is their
    // priority.
    if (SayaChartOrigin)
      ChartRight = ChartTrunc(W * 0.5 * 0.945);
    else if (TeisuRec.HitomeKinko)
      ChartRight = ChartTrunc(W * 0.85);
    else if (TeisuRec.SimDispFlags & 5)
      ChartRight = H > W ? ChartTrunc(W * 0.8) : ChartTrunc(W * 0.85);
    else if (TeisuRec.ZenGamenFlags & 2)
      ChartRight = ChartTrunc(W * 0.85);
    else
      ChartRight = ChartTrunc(W * 0.945);
  } else {
    const double adj = TeisuRec.PrintRightAdjust;
    PrintChartLeft = ChartTrunc(W * 0.05 + adj * 0.01);
    t = ChartTrunc(H * 0.025);
    ClientBottom = ChartTrunc(H * 0.98);
    if (TeisuRec.HitomeKinko)
      ChartRight = ChartTrunc(W * 0.9);
    else if (TeisuRec.ZenGamenFlags & 2)
      ChartRight = ChartTrunc(W * (90 + adj) * 0.01);
    else
      ChartRight = ChartTrunc(W * (95 + adj) * 0.01);
  }
  // The percentages count within the strip from t to ClientBottom: with 20 and 1020, a chart from
  // 0 to 50 percent runs from 20 to 520.
  ChartTop = ChartTrunc(t + (ClientBottom - t) * topPercent * 0.01);
  ChartBottom = ChartTrunc(t + (ClientBottom - t) * bottomPercent * 0.01);
  // Both full edges are kept before the split narrows the chart; DrawChartPrintPage places the
  // columns at the right by PrintChartRightFull.
  ChartLeftSaved = PrintChartLeft;
  PrintChartRightFull = ChartRight;
  if (ScreenSplitFlags & 1) {
    const int32_t R = PrintChartRightFull, L = ChartLeftSaved;
    if (splitLeftPercent == 0) {
      PrintChartLeft = ChartLeftSaved;
      // The left half ends 3 percent short of its share as a gap. With L = 100, R = 1100 and a
      // width of 50, it ends at 1100 - 530 = 570, while the right half starts at 600.
      ChartRight = R - ChartTrunc((R - L) * (100 - widthPercent + 3) * 0.01);
    } else if (widthPercent == 100) {
      // For the right half widthPercent is its end, not its width, hence the test for 100. Other
      // combinations leave the chart unsplit.
      PrintChartLeft = ChartTrunc((R - L) * splitLeftPercent * 0.01) + L;
      SplitChartLeft = PrintChartLeft;
      ChartRight = R;
    }
  }
  if (TeisuRec.ZenGamenFlags & 1)
    PriceAreaBottom = ChartTrunc((ChartBottom - ChartTop) * PriceAreaPercent * 0.01 + ChartTop);
  else
    PriceAreaBottom = ChartBottom;
  PanelAreaHeight = ChartBottom - PriceAreaBottom;
  // PrintPriceScale scales the volume bars to this height.
  PriceAreaMargin = ChartTrunc((PriceAreaBottom - ChartTop) * 0.15);
}

// The step follows the leading digit of the range: 1200 has p = 1000 and lead 1, giving 250; 350
// gives 50 and 900 gives 100.
int32_t PrintLinearRuleStep(int32_t range) {
  const int32_t d = Digits(range) - 1;
  const double p = std::pow(10.0, d);
  const int32_t lead = ChartTrunc(range / p);
  int32_t step;
  if (lead == 0)
    step = ChartTrunc(p * 0.1);
  else if (lead <= 2)
    step = ChartTrunc(p * 0.25);
  else if (lead <= 7)
    step = ChartTrunc(p * 0.5);
  else
    step = ChartTrunc(p);
  // Small steps all become 5, so the result is never 0 for a range of 0 or more; LinearRuling
  // divides by it and counts up with it.
  return step < 10 ? 5 : step;
}

// r is the span of prices and b the lowest one. The first row whose limit lies above r gives the
// step: r = 800 gives 100.
int32_t PrintLogRuleStartStep(int32_t r, int32_t b) {
  static constexpr int32_t kRange[][2] = {{10, 1},     {50, 5},      {100, 10},    {250, 25},   {500, 50},
                                          {1000, 100}, {2500, 250},  {5000, 500},  {10000, 1000},
                                          {25000, 2500}, {50000, 5000}, {100000, 10000}};
  int32_t step = 20000;
  for (const auto& e : kRange)
    if (r < e[0]) {
      step = e[1];
      break;
    }
  // A step larger than the lowest price is too coarse for the foot of the scale, so b decides
  // instead. With r = 3000 and b = 120, 500 is replaced by 100.
  if (step > b) {
    static constexpr int32_t kBottom[][2] = {{10, 5},      {20, 10},     {50, 25},     {100, 50},   {200, 100},
                                             {250, 200},   {500, 250},   {1000, 500},  {2000, 1000},
                                             {2500, 2000}, {5000, 2500}, {10000, 5000}, {20000, 10000},
                                             {25000, 20000}, {50000, 25000}};
    step = 50000;
    for (const auto& e : kBottom)
      if (b < e[0]) {
        step = e[1];
        break;
      }
  }
  return step;
}

// Prices crowd together towards the top of a log scale, so the step widens after a number of
// rules. drawn counts the rules so far and mark holds that count at the last widening; the caller
// must keep mark from one call to the next.
int32_t PrintLogRuleStepGrow(int32_t step, int32_t price, int32_t drawn, int32_t& mark) {
  // The doubled step may start only on one of its own multiples, or the rules after it would miss
  // the round prices.
  const bool even = step != 0 && price % (2 * step) == 0;
  auto at = [&](int32_t n) { return drawn == mark + n; };
  switch (step) {
    case 1:
    case 2:
    case 10:
      if (at(5)) {
        mark += 5;
        return step == 1 ? 2 : step == 2 ? 5 : 25;
      }
      return step;
    case 5:
    case 25:
    case 50:
      // Two counts are tried because every second multiple of the step is even: at a step of 50,
      // 1150 has to wait and 1200 goes over to 100.
      for (int32_t n : {3, 4})
        if (at(n) && even) {
          mark += n;
          return step * 2;
        }
      return step;
    case 250:
    case 500: {
      // The first widening comes later, after 6 or 7 rules; once mark is past 6, 3 or 4 are
      // enough.
      const int32_t a = mark > 6 ? 3 : 6, b = mark > 6 ? 4 : 7;
      for (int32_t n : {a, b})
        if (at(n) && even) {
          mark += n;
          return step * 2;
        }
      return step;
    }
    case 100: {
      // A mark of 0 means that the step has not widened yet on this scale.
      const int32_t n = mark == 0 ? 10 : 6;
      if (at(n) && price % 200 == 0) {
        mark += n;
        return 200;
      }
      return step;
    }
    case 1000:
    case 10000: {
      const int32_t n = mark == 0 ? 10 : 6;
      if (at(n)) {
        mark += n;
        return step * 2;
      }
      return step;
    }
    case 2000:
    case 20000:
      for (int32_t n : {3, 4, 5, 6})
        if (at(n)) {
          // 2000 and 2500 first meet at 10000, and 20000 and 25000 at 100000, so the change waits
          // for a multiple of five steps.
          if (price % (5 * step) == 0) {
            mark += n;
            return step == 2000 ? 2500 : 25000;
          }
          break;
        }
      return step;
    case 2500:
    case 5000:
    case 25000:
      for (int32_t n : {4, 5})
        if (at(n) && even) {
          mark += n;
          return step * 2;
        }
      return step;
    default:
      return step;
  }
}

namespace {

// dx is always set and tells the caller how far to shift the label to the right. In CurrencyMode
// 0, prices from 100000 are shortened to thousands, 125000 to 125千; in the other modes the price
// is in hundredths, and 12345 prints as 123 without decimals.
std::string LogLabel(int32_t price, int32_t& dx) {
  dx = 0;
  const double v = price * 0.01;
  if (CurrencyMode == 0) {
    if (CurMeigaraCode == 1003 || CurMeigaraCode == 1005 || CurMeigaraCode == 1008) return FormatFixed(v, 5, 0, true);
    if (price >= 100000) {
      dx = 6;
      return AddComma(std::to_string(ChartTrunc(price * 0.001))) + "千";
    }
    return AddComma(std::to_string(price));
  }
  if (price >= 10000) return FormatFixed(v, 7, 0, true);
  if (price >= 100) return FormatFixed(v, 7, 2, true);
  return FormatFixed(v, 5, 2, true);
}

// A scale label at x, or further left where it would run into its tick and
// the axis (a tick of a tenth of the margin left of the axis), which would
// cross its last digits.
int32_t LabelX(int32_t x, const std::string& label) {
  platform::Canvas& c = *PrintCanvas;
  // The tick ends at 0.9 of the margin. With a margin of 200, a blank of 10 and a label of 60, the
  // label starts no further right than 110.
  const int32_t end = ChartTrunc(PrintChartLeft * 0.9) - c.TextWidth(" ") - c.TextWidth(label);
  return std::max(0, std::min(x, end));
}

// A price label of the scale, left out where it would stand on a label
// printed before it on the page (the other leg's scale of a pair page); the
// label of a ruling at the foot of the price area stands above its foot,
// clear of the first panel's labels under it, and that of a ruling at its
// top below the chart's top, clear of the page's heading above it (「10,000」
// was printed over the pair's 「1/5」).
void ScaleLabelOut(int32_t x, int32_t y, const std::string& label) {
  platform::Canvas& c = *PrintCanvas;
  // The top limit comes first, so in an area lower than one label the limit at the foot wins.
  y = std::max(y, ChartTop);
  if (TeisuRec.ZenGamenFlags & 1) y = std::min(y, PriceAreaBottom - c.TextHeight(label));
  const int32_t bottom = y + c.TextHeight(label);
  // Rows that only touch do not count as overlapping. The first label printed keeps its place; the
  // ruling itself is already drawn and stays.
  for (const auto& [t, b] : PrintScaleRows)
    if (y < b && t < bottom) return;
  // The row is noted at full font height, before any shrinking below.
  PrintScaleRows.emplace_back(y, bottom);
  // a margin too narrow for the figure (a wide price on a page of high
  // resolution): the figure is printed smaller, to end before its tick
  const int32_t end = ChartTrunc(PrintChartLeft * 0.9) - c.TextWidth(" "), kept = c.FontHeight();
  int32_t h = kept;
  // The height moves towards zero from either sign, down to a size of 6, and x is worked out again
  // each time so that the figure still ends at the tick.
  while (x + c.TextWidth(label) > end && std::abs(h) > 6) {
    h += h < 0 ? 1 : -1;
    c.SetFontHeight(h);
    x = std::max(0, end - c.TextWidth(label));
  }
  PrintTextOut(x, y, label);
  if (h != kept) c.SetFontHeight(kept);
}

// Rules multiples of the step from below the lowest price to a quarter above ViewHigh. Prices that
// fall outside the price area are passed over, not taken as the end.
void LinearRuling() {
  platform::Canvas& c = *PrintCanvas;
  if (ViewRange <= 0) return;
  const int32_t step = PrintLinearRuleStep(ViewRange);
  // Rounds down to a multiple of the step, 1130 with a step of 250 to 1000. With ViewLow at 1130
  // that rule is dropped, being under 0.9 * 1130 = 1017, and 1250 is the first.
  const int32_t start = (PrintBottomPrice / step) * step;
  for (int32_t k = 0;; ++k) {
    const int32_t price = start + k * step;
    if (price > ViewHigh * 1.25) break;
    if (price <= 0.9 * ViewLow) continue;
    const int32_t y = PrintPriceY(price);
    if (y < ChartTop || y > PriceAreaBottom) continue;
    c.SetPenColor(platform::clBlack);
    PrintLine(PrintChartLeft, y, ChartTrunc(PrintChartLeft * 0.9), y);
    PrintDotHLine(PrintChartLeft, ChartRight, y, 8, platform::clBlack);
    const std::string label = AddComma(std::to_string(price));
    ScaleLabelOut(LabelX(ChartTrunc((Digits(price) + 1) * c.FontHeight() * 0.5 + PrintChartLeft), label), y - 6, label);
  }
}

// Climbs from the foot by a step that PrintLogRuleStepGrow widens, until a rule would stand above
// ChartTop. The caller sees to it that both ends of the range are above 0.
void LogRuling() {
  platform::Canvas& c = *PrintCanvas;
  const int32_t b = PrintBottomPrice;
  int32_t step = PrintLogRuleStartStep(ViewHigh - b, b);
  // Starts on a multiple of the step: b = 1230 and step 100 give 1100, so the first rule is 1200.
  // For b = 3 and step 5 the remainder is -2 and the start 0, and since a step is added before
  // anything is placed, price 0 is never plotted.
  int32_t price = (b - step) - (b - step) % step;
  int32_t drawn = 0, mark = 0;
  for (int32_t guard = 0; guard < 100000; ++guard) {
    // RunFlag at 0 breaks the ruling off and is set back to 1 here. ProcessMessages at the end of
    // each round is what lets it change meanwhile.
    if (RunFlag == 0) {
      RunFlag = 1;
      return;
    }
    step = PrintLogRuleStepGrow(step, price, drawn, mark);
    price += step;
    const int32_t y = PrintPriceY(price);
    if (y < ChartTop) return;
    // Rules below the foot are neither drawn nor counted, so they do not bring the widening of the
    // step forward.
    if (y <= PriceAreaBottom) {
      c.SetPenColor(platform::clBlack);
      PrintLine(PrintChartLeft, y, ChartTrunc(PrintChartLeft * 90 * 0.01), y);
      PrintDotHLine(PrintChartLeft, ChartRight, y, 8, platform::clBlack);
      int32_t dx = 0;
      const std::string label = Trimmed(LogLabel(price, dx));
      ScaleLabelOut(LabelX(PrintChartLeft - ChartTrunc(Digits(price) * c.PixelsPerInch() * 5 / 12.0 * 0.2) + dx, label),
                    y + ChartTrunc(c.FontHeight() * 0.5), label);
      ++drawn;
    }
    platform::ProcessMessages();
  }
}

}  // namespace

// Finds the page's price range and sets the scale, offset and bar width that the rest of the page
// is drawn with, then draws axes and ruling. It therefore has to run before the price bars and
// overlays.
void PrintPriceScale() {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  // At least one bar is assumed, as an empty page would divide by zero.
  PrintBarWidth = float(double(ChartRight - PrintChartLeft) / std::max(PrintBarCount, 1));
  // Mode 2 has bit 1 clear, which sends these kinds to LogRuling below.
  if (ChartKind == ChartKindType::SayaChartA || ChartKind == ChartKindType::SayaChartB) PrintScaleMode = 2;
  c.SetPenColor(platform::clBlack);
  PrintLine(PrintChartLeft, ChartTop, PrintChartLeft, ChartBottom);
  PrintLine(PrintChartLeft, ChartBottom, ChartRight, ChartBottom);
  if (TeisuRec.ZenGamenFlags & 1) {
    PrintLine(PrintChartLeft, PriceAreaBottom, ChartRight, PriceAreaBottom);
    PrintDotVLine(PrintBarX(ViewLastBar + 1), ChartBottom, ChartTop, 10, platform::clRed);
  }
  // the range of the page's dated bars
  const int32_t first = CalcWholeRange != 0 ? 1 : PrintFirstBar;
  const int32_t last = CalcWholeRange != 0 ? 1000 : PrintLastBar;
  ViewHigh = 0;
  int32_t low = 0;
  float volMax = 0;
  for (int32_t i = std::max(first, BarArrayFirst); i <= std::min(last, BarArrayLast); ++i) {
    const auto& bar = BarArray[i];
    if (bar.Date == 0) continue;
    ViewHigh = std::max(ViewHigh, bar.High);
    // low at 0 means none found yet, and a bar with a low of 0 is passed over; otherwise 0 would
    // become the foot of the scale.
    if (bar.Low != 0 && (low == 0 || bar.Low < low)) low = bar.Low;
    volMax = std::max(volMax, bar.Volume);
  }
  PrintBottomPrice = low;
  if (ViewHigh - ViewLow > 100) {
    // Always goes up to the next ten, 1234 and 1230 both to 1240, while the foot goes down, 1237
    // to 1230, and not below 10.
    ViewHigh = (ViewHigh + 10) / 10 * 10;
    PrintBottomPrice = PrintBottomPrice < 20 ? 10 : PrintBottomPrice / 10 * 10;
  }
  PriceAxisBase = PrintBottomPrice;
  if (PrintScaleMode & 1) {
    ViewRange = ViewHigh - PrintBottomPrice;
    // A flat range would divide by zero, so a fixed scale stands in.
    PrintYScale = ViewRange != 0 ? float((PriceAreaBottom - ChartTop) * 0.9 / ViewRange) : 0.22f;
    PrintYOffset = ChartTrunc(ViewRange * 0.1);
  } else {
    PrintYScale = float((PriceAreaBottom - ChartTop) * 0.75 / 1900);
    const int32_t yh = PrintPriceYRaw(ViewHigh), yl = PrintPriceYRaw(PrintBottomPrice);
    // Half the difference between the free space above and below. With the area from 100 to 900
    // and raw positions 300 and 900, it is 100, the shift that leaves 100 free at both ends.
    PrintYOffset = ChartTrunc(((yh - ChartTop) + yl - PriceAreaBottom) * 0.5);
  }
  // A fixed figure of the stock replaces the largest volume of the page, so the scale does not
  // depend on which bars are shown.
  if ((TeisuRec.VolDispFlags & 4) && MeigaraData.HakkoKabusu != 0) {
    const double f = PrintAshi == AshiType::Day    ? 0.02
                     : PrintAshi == AshiType::Week ? 0.004
                     : PrintAshi == AshiType::Month ? 0.001
                                                    : 1.0 / 12000;
    PrintVolumeScale = float(double(PriceAreaMargin) / MeigaraData.HakkoKabusu * f);
  } else if (volMax != 0) {
    // The largest volume fills PriceAreaMargin exactly. With no volume at all the former scale
    // stays.
    PrintVolumeScale = float(double(PriceAreaMargin) / volMax);
  }
  // a pair page prints leg B over leg A: leg B's labels keep off leg A's,
  // and each leg's labels take its colour
  const bool overOtherLeg = ChartKind == ChartKindType::SayaChartAB && ChartClearOnDraw == 0;
  // Only the second leg of a pair page keeps the list; in every other case old rows would suppress
  // labels of the new page.
  if (!overOtherLeg) PrintScaleRows.clear();
  const platform::Color font = c.FontColor();
  platform::Color leg = font;
  if (ChartKind == ChartKindType::SayaChartAB && SayaLegPaneColour(leg)) c.SetFontColor(leg);
  if (PrintScaleMode & 1)
    LinearRuling();
  else if (ViewHigh > 0 && PrintBottomPrice > 0)
    LogRuling();
  c.SetFontColor(font);
}

// Returns the left edge of bar i from its right edge x. With PrintBarWidth 10, a volume of twice
// the average takes 10 * 2 * 1.5 = 30. Without an average it returns 0, which ends the caller's
// loop.
int32_t PrintVolumeBarX(int32_t x, int32_t i) {
  if (VolumeYearAverage == 0) return 0;
  return ChartTrunc(x - double(PrintBarWidth) * BarArray[i].Volume / VolumeYearAverage * 1.5);
}

namespace {

// A free line's date on the bars of the chart's kind; 0 when it cannot be placed.
int32_t FreeLineDate(int32_t d) {
  // Week and month bars are looked up by their last trading day, so any date within the period is
  // moved to it first.
  if (d <= 0) return 0;
  switch (CurAshi) {
    case AshiType::Day:
      return d;
    case AshiType::Week:
      return WeekLastTradingDay(d);
    default:
      return MonthLastTradingDay(d);
  }
}

void Circle(int32_t x, int32_t y) {
  PrintCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  PrintCanvas->Ellipse(x - 2, y - 2, x + 3, y + 3);
  PrintCanvas->SetBrushStyle(platform::BrushStyle::Solid);
}

}  // namespace

void PrintFreeLines(int32_t code) {
  (void)code;  // FreeLineTable holds the lines of the stock in hand
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  // Runs downwards, so the lines with lower numbers lie on top. A DrawDate of 0 marks an empty
  // entry.
  for (int32_t e = FreeLineMax; e >= 1; --e) {
    const FreeLineRecordType& f = FreeLineTable[e];
    if (f.DrawDate == 0) continue;
    int32_t d1 = FreeLineDate(f.StartDate), d2 = FreeLineDate(f.EndDate);
    int32_t p1 = f.StartPrice, p2 = f.EndPrice;
    // A line whose dates cannot be placed stays off the page and in its file.
    if (d1 == 0 || d2 == 0) continue;
    // From here on point 1 is the later, right-hand end. The prices change places with the dates,
    // or the line would slope the other way.
    if (d1 < d2) {
      std::swap(d1, d2);
      std::swap(p1, p2);
    }
    if (d1 > 50000 || d2 > 50000) continue;
    const int32_t b1 = DateToBarIndex(d1), b2 = DateToBarIndex(d2);
    // 9999 is the answer for a date without a bar.
    if (b1 == 9999 || b2 == 9999) continue;
    c.SetPenColor(f.Color);
    c.SetPenWidth(f.Width * (PageWidth > 4000 ? 5 : 2));
    const int32_t x1 = PrintBarXFromStart(b1), y1 = PrintPriceY(p1);
    const int32_t x2 = PrintBarXFromStart(b2), y2 = PrintPriceY(p2);
    PrintLine(x1, y1, x2, y2);
    Circle(x2, y2);
    // An end beyond bar 1000 gets a red circle; the line's own colour comes back for the one in
    // the middle.
    if (x1 > PrintBarX(1000)) c.SetPenColor(platform::clRed);
    Circle(x1, y1);
    c.SetPenColor(f.Color);
    Circle(ChartTrunc((x1 + x2) * 0.5), ChartTrunc((y1 + y2) * 0.5));
    c.SetPenColor(platform::clBlack);
    if ((TeisuRec.ChartToolFlags & 8) && b1 > LoadedBarCount) {
      const int32_t n = b1 - b2, r = 1000 - b2;
      // n is the line's length in bars and r the part up to bar 1000, so this asks whether the
      // line reaches beyond it. n is not 0 in the divisions below.
      if (n != 0 && n > r) {
        // The line's price one bar after bar 1000, and two bars after it in b. With b2 = 900 at
        // 1000 and b1 = 1100 at 1200, a is 200 * 101 / 200 + 1000 = 1101 and b is 1102.
        const int32_t a = ChartTrunc(double(p1 - p2) * (r + 1) / n) + p2;
        const int32_t b = ChartTrunc(double(p1 - p2) * (r + 2) / n) + p2;
        // Red when the line falls, blue when it rises or stays level.
        const platform::Color col = a > b ? platform::clRed : platform::clBlue;
        c.SetPenColor(col);
        c.SetFontColor(col);
        PrintLine(PrintBarX(1000), PrintPriceY(a), PrintBarX(1001), PrintPriceY(a));
        PrintTextOut(PrintBarX(1001), PrintPriceY(a), std::to_string(a));
        PrintLine(PrintBarX(1002), PrintPriceY(b), PrintBarX(1003), PrintPriceY(b));
        PrintTextOut(PrintBarX(1003), PrintPriceY(b), std::to_string(b));
        c.SetFontColor(platform::clBlack);
        c.SetPenColor(platform::clBlack);
      }
    }
  }
  c.SetPenWidth(1);
}

// Draws the page from back to front. What one page leaves for its later steps is cleared first,
// then come currency, bar positions and price scale, on which the drawing after them rests.
void DrawChartPrintPage() {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  c.SetFontSize(8);
  c.SetFontColor(platform::clBlack);
  c.SetPenColor(platform::clBlack);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  PrintSwingShown = false;
  PrintBandRows.clear();
  PrintFreeColumnY = 0;
  if (!SayaChartOrigin) PrintPageHeader();
  ChartCurrencyConv();
  if (TeisuRec.DekidakaChart != 0) {
    // Bars the loop below does not reach keep an x of 0.
    for (int32_t i = 1; i <= 1000; ++i) BarXTable[i] = 0;
    // Must precede the loop, since PrintVolumeBarX returns 0 without an average.
    VolumeYearAverage = DekidakaYearAvg();
    int32_t x = ChartRight;
    for (int32_t i = 1000; i >= 1; --i) {
      if (i < PrintChartStartBar - 20 || i > PrintEndBar + 1) continue;
      BarXTable[i] = PrintVolumeBarX(x, i);
      // The left edge of one bar is the right edge of the bar before it, which is why the table is
      // filled from right to left.
      x = BarXTable[i];
      if (x <= 0) break;
    }
    // Closes the last bar at the chart's edge. It has to follow the loop, which writes the same
    // entry when PrintEndBar is below 1000.
    if (PrintEndBar + 1 >= 0 && PrintEndBar + 1 <= 1002) BarXTable[PrintEndBar + 1] = ChartRight;
  }
  MouseDragMode = 1;
  PrintPriceScale();
  if (TeisuRec.HitomeKinko && !TeisuRec.OwarineChart) {
    if (PrintAshi != AshiType::Year) {
      const PrintPriceAreaClip clip;
      PrintIchimoku(9, 26, 52);
    }
    if (TeisuRec.SystemLineFlags & 16) PrintParabolic();
  }
  // Comes before PrintIndicatorPanels, which passes PanelBottom and PanelHeight on.
  PanelLayoutCalc();
  if (!TeisuRec.HitomeKinko && (SikakeMark.ShikakeDay == 0 || !SikakeMarkOfShownStock())) {
    PrintTradeSystemLines();
    if (!SayaChartOrigin) PrintDayCount(ChartTrunc(PrintChartRightFull * 1.01), 20);
    if (TeisuRec.ZenGamenFlags & 2) {
      // y goes in as the top of the column and comes back as its foot, from where the free space
      // starts.
      int32_t y = 20;
      PrintCompanyDataBox(ChartTrunc(PrintChartRightFull * 1.01), ChartTrunc(PrintChartRightFull * 0.1) - 10, y);
      PrintFreeColumnY = y;
    } else {
      int32_t y = 20;
      PrintSwingColumn(ChartTrunc(PrintChartRightFull * 1.01), std::abs(c.FontHeight()), y);
      // An unchanged y means that nothing was printed, and PrintFreeColumnY stays 0.
      if (y > 20) PrintFreeColumnY = y;
    }
    PrintOrderTargets();
  }
  PrintPriceBarsDraw();
  PrintIndicatorPanels();
  if ((CurAshi == AshiType::Day || CurAshi == AshiType::Week) && TeisuRec.SantenSignDisp) PrintSantenSigns();
  // The lines' prices are plotted as stored, without conversion, so they fit the scale only in
  // this currency mode.
  if (CurrencyMode == 0 && (TeisuRec.ChartToolFlags & 1)) PrintFreeLines(CurMeigaraCode);
  // A year chart gets no bit and so no volume average; the index 2 it receives below is then not
  // used.
  const uint8_t volBit = PrintAshi == AshiType::Day ? 1 : PrintAshi == AshiType::Week ? 2 : PrintAshi == AshiType::Month ? 4 : 0;
  const int32_t k = PrintAshi == AshiType::Day ? 0 : PrintAshi == AshiType::Week ? 1 : 2;
  if ((TeisuRec.VolAvFlags & volBit) && TeisuRec.VolAvPeriod[k] != 0) PrintVolumeAverage(TeisuRec.VolAvPeriod[k]);
  if (TeisuRec.Day5QvzFlags & 8) PrintQvzBuySigns();
  if (TeisuRec.Day5QvzFlags & 16) PrintQvzSellSigns();
  if (TeisuRec.Day5QvzFlags & 32) PrintTkSigns();
  if (TeisuRec.SimDispFlags & 1) PrintTradePlanPanel(platform::CommandAsker());
  // the month labels over the panels' lines
  PrintDateLabelsDraw(true);
}

