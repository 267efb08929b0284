// Printer coordinates and the line primitives every printed panel draws with.
#include <algorithm>
#include <cmath>

#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/TeisuIO.h"

namespace {

// Pages wider than 4000 dots count as fine printing. The dot shapes and pen widths below grow on
// them, since single dots would come out too faint.
bool HighRes() { return PageWidth > 4000; }

void Px(int32_t x, int32_t y, platform::Color c) {
  if (PrintCanvas) PrintCanvas->SetPixel(x, y, c);
}
void Plus(int32_t x, int32_t y, platform::Color c) {
  Px(x, y, c);
  Px(x - 1, y, c);
  Px(x + 1, y, c);
  Px(x, y - 1, c);
  Px(x, y + 1, c);
}
// The plus of radius 2 with the four diagonal neighbours.
void Thirteen(int32_t x, int32_t y, platform::Color c) {
  // Plus covers the centre and its four neighbours, and the eight calls below bring the shape to
  // thirteen pixels.
  Plus(x, y, c);
  Px(x - 2, y, c);
  Px(x + 2, y, c);
  Px(x, y - 2, c);
  Px(x, y + 2, c);
  Px(x - 1, y - 1, c);
  Px(x + 1, y - 1, c);
  Px(x - 1, y + 1, c);
  Px(x + 1, y + 1, c);
}
void ChainDot(int32_t x, int32_t y, platform::Color c) {
  if (HighRes())
    Thirteen(x, y, c);
  else
    Plus(x, y, c);
}

// Ruled millimetres of the actual-size pages: 9 standard ruling (1 yen per mm up to 1000
// yen, 10 yen above), 10 ten yen, 16 five yen, 5 one yen per mm.
double KeisenScale(double v) {
  // The tests run in order, so 8 with 1 wins over 8 with 2, and 16 counts only when neither pair
  // is set. Under standard ruling 1500 yen gives 500 * 0.1 + 1000 = 1050. The cut to whole
  // millimetres puts 1509 at the same height.
  const uint8_t k = TeisuRec.PrintKeisenHaba;
  if ((k & 8) && (k & 1)) return v > 1000 ? std::trunc((v - 1000) * 0.1 + 1000) : v;
  if ((k & 8) && (k & 2)) return std::trunc(v * 0.1);
  if (k & 16) return std::trunc(v * 0.2);
  return v;
}

}  // namespace

bool PrintKindActualSize() { return PrintKind == "月足原寸" || PrintKind == "日足原寸" || PrintKind == "日足終値原寸"; }

double PaperCutScale(platform::PaperSize p) {
  switch (p) {
    case platform::PaperSize::A3:
      return 1.3515981;
    case platform::PaperSize::B4:
      return 1.2366667;
    default:
      return 1.0;
  }
}

double PrintDotsPerMm() {
  // A scale of zero or less counts as 1, because both results below divide by it.
  const double scale = PrintScale > 0 ? PrintScale : 1.0;
  const int ppi = PrintCanvas ? PrintCanvas->PixelsPerInch() : 0;
  // Without a canvas or a resolution the millimetre is taken from the height of the price area,
  // and the paper factor is left out. Otherwise 600 dots per inch at scale 1 give 600 / 25.4 =
  // 23.6 dots, or about 31.9 on A3.
  if (ppi <= 0) return PriceAreaBottom / scale / 291.5;
  return ppi / 25.4 * PaperCutScale(platform::Printer().Setup().paper) / scale;
}

// Returns the left edge of bar i; callers add half of PrintBarWidth to reach its centre.
int32_t PrintBarX(int32_t i) {
  if (PrintKindActualSize()) {
    // PrintXAdjust shifts the bars in thirds of a bar width, so 3 moves them by one whole bar.
    double x = (i - PrintFirstBar) * double(PrintBarWidth) + PrintChartLeft +
               double(PrintBarWidth) * TeisuRec.PrintXAdjust / 3;
    // This stretches the whole coordinate, left margin included: with a width adjustment of 175, x
    // = 1000 becomes 1029. Zero means no adjustment and must not reach the division.
    if (TeisuRec.PrintWidthAdjust != 0 && PrintBorderlessAdjust) x = x * 180 / TeisuRec.PrintWidthAdjust;
    return ChartRound(x);
  }
  if (TeisuRec.DekidakaChart != 0) {
    // Up to bar 1000 the position comes from the table, and negative indexes take entry 0. Later
    // bars run on from entry 1001 at an even PrintBarWidth, so bar 1003 stands two widths to its
    // right.
    if (i <= 1000) return i >= 0 ? BarXTable[i] : BarXTable[0];
    return ChartRound((i - 1001) * double(PrintBarWidth) + BarXTable[1001]);
  }
  return ChartRound((i - PrintFirstBar) * double(PrintBarWidth) + PrintChartLeft);
}

// Works as PrintBarX does, but counts evenly spaced bars from PrintChartStartBar and has no branch
// for the actual-size pages.
int32_t PrintBarXFromStart(int32_t i) {
  if (TeisuRec.DekidakaChart != 0) {
    if (i <= 1000) return i >= 0 ? BarXTable[i] : BarXTable[0];
    return ChartRound((i - 1001) * double(PrintBarWidth) + BarXTable[1001]);
  }
  return ChartRound((i - PrintChartStartBar) * double(PrintBarWidth) + PrintChartLeft);
}

double PrintLogScale(double p) {
  if (TeisuRec.GraphType & 1) return p;
  if (p <= 0) return 0;
  // The result is cut to a whole number before PrintYScale is applied, so near prices can share a
  // height. If LogMultiplier were 1, both 1000 and 1001 would give 790.
  return std::trunc(std::log(p) * 100 * LogMultiplier + 100);
}

// Unlike PrintPriceY, this applies neither the actual-size ruling nor PrintYOffset.
int32_t PrintPriceYRaw(double p) {
  if (PrintScaleMode & 1) return ChartTrunc(PriceAreaBottom - (p - PriceAxisBase) * double(PrintYScale));
  const double lp = p > 0 ? PrintLogScale(p) : p;
  // A base of zero or less has no logarithm, so the height of 50 yen stands in for it.
  const double lb = PriceAxisBase > 0 ? PrintLogScale(PriceAxisBase) : PrintLogScale(50);
  return ChartTrunc(PriceAreaBottom - (lp - lb) * double(PrintYScale));
}

int32_t PrintPriceY(double p) {
  if (PrintKindActualSize()) {
    // Price and bottom price go through the same ruling, so that the bottom price falls on
    // PriceAreaBottom before any adjustment. Subtracting first would go wrong where the ruling
    // changes at 1000 yen.
    const double pp = KeisenScale(p);
    const double b = KeisenScale(PrintBottomPrice);
    const double m = PrintDotsPerMm();
    const double d = m * (pp - b);
    // No adjustment of its own for a landscape sheet: the millimetre comes from
    // the printer's resolution and is the same across either sheet. Lifting a
    // landscape page's prices by a further 300 mm and stretching them by the
    // page's width over its height only makes up for a millimetre measured on
    // the height of a portrait page; with a true millimetre it would put every
    // price above the top of the sheet.
    const double c = m * TeisuRec.PrintYAdjust;
    int32_t y;
    // PrintHeightAdjust works as a percentage divisor: 100 changes nothing, and 98 stretches 980
    // dots to 1000.
    if (TeisuRec.PrintHeightAdjust != 0 && PrintBorderlessAdjust)
      y = PriceAreaBottom - ChartTrunc((d + c) * 100 / TeisuRec.PrintHeightAdjust);
    else
      y = PriceAreaBottom - ChartTrunc(d + c);
    return y - PrintYOffset;
  }
  // Here PrintYOffset is added in price units and then scaled, while the logarithmic and
  // actual-size branches subtract it as dots. With PrintYScale at 2, an offset of 10 moves the
  // point 20 dots here and 10 there.
  if (PrintScaleMode & 1)
    return ChartTrunc(PriceAreaBottom - ((p - PriceAxisBase) + PrintYOffset) * double(PrintYScale));
  const double lp = p > 0 ? PrintLogScale(p) : p;
  const double lb = PriceAxisBase > 0 ? PrintLogScale(PriceAxisBase) : PrintLogScale(50);
  return ChartTrunc(PriceAreaBottom - (lp - lb) * double(PrintYScale)) - PrintYOffset;
}

// This has no actual-size branch, takes its logarithm from LogScaleFloat, and replaces a base of
// zero or less by 10 instead of 50.
int32_t PrintPriceYFloat(float p) {
  if (PrintScaleMode & 1)
    return ChartTrunc(PriceAreaBottom - ((double(p) - PriceAxisBase) + PrintYOffset) * double(PrintYScale));
  const double lp = p > 0 ? double(LogScaleFloat(p)) : double(p);
  const double lb = PriceAxisBase > 0 ? PrintLogScale(PriceAxisBase) : PrintLogScale(10);
  return ChartTrunc(PriceAreaBottom - (lp - lb) * double(PrintYScale)) - PrintYOffset;
}

int32_t PrintVolumeY(float v) {
  // VolumeBar picks its foot by the same flag and draws nothing when the top equals it, so the two
  // choices must stay alike.
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  return ChartTrunc(base - double(PrintVolumeScale) * v);
}

void PrintFirstDateFind() {
  // Stays 0 when no loaded bar has a date.
  PrintFirstDate = 0;
  for (int32_t i = 1; i <= LoadedBarCount && i <= BarArrayLast; ++i)
    if (BarArray[i].Date != 0) {
      PrintFirstDate = BarArray[i].Date;
      return;
    }
}

// ---- primitives ----------------------------------------------------------------------------------

void PrintLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!PrintCanvas) return;
  PrintCanvas->MoveTo(x1, y1);
  PrintCanvas->LineTo(x2, y2);
}

void PrintDotHLineBold(int32_t x1, int32_t x2, int32_t y, int32_t step, platform::Color c) {
  if (step <= 0) return;
  // Dots are counted leftwards from x2, which gets none itself. The extra 2 carries the row past
  // x1: from 0 to 100 at step 10, twelve dots run from 90 down to -20.
  const int32_t n = ChartTrunc(double(x2 - x1) / step) + 2;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t x = x2 - k * step;
    if (HighRes()) {
      Plus(x, y, c);
    } else {
      Px(x, y, c);
      Px(x + 1, y, c);
    }
  }
}

void PrintDotHLine(int32_t x1, int32_t x2, int32_t y, int32_t step, platform::Color c) {
  if (step <= 0) return;
  const int32_t n = ChartTrunc(double(x2 - x1) / step) + 2;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t x = x2 - k * step;
    Px(x, y, c);
    if (HighRes()) Px(x + 1, y, c);
  }
}

void PrintDotVLineBold(int32_t x, int32_t yb, int32_t yt, int32_t step, platform::Color c) {
  if (step <= 0) return;
  // Nothing is added to the count here, so the column ends at or below yt: from 100 up to 0 at
  // step 10, the dots run from 90 to 0.
  const int32_t n = ChartTrunc(double(yb - yt) / step);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t y = yb - k * step;
    if (HighRes()) {
      Plus(x, y, c);
    } else {
      Px(x, y, c);
      Px(x + 1, y, c);
    }
  }
}

void PrintDotVLine(int32_t x, int32_t yb, int32_t yt, int32_t step, platform::Color c) {
  if (step <= 0) return;
  // Dots below the page are left out (the date lines start below the foot).
  const int32_t n = ChartTrunc(double(yb - yt) / step);
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t y = yb - k * step;
    // Skipping a dot, rather than starting higher, keeps the spacing counted from yb.
    if (PrintCanvas && y > PrintCanvas->Height() + 1) continue;
    Px(x, y, c);
    if (HighRes()) Px(x, y + 1, c);
  }
}

void PrintChainHLine(int32_t x1, int32_t x2, int32_t y, platform::Color c) {
  const int32_t n = ChartTrunc((x2 - x1) / 8.0);
  if (n < 0 || !PrintCanvas) return;
  PrintCanvas->SetPenColor(c);
  for (int32_t k = 0; k <= n; ++k) {
    // Each link takes 8 dots: a round dot at h + 4 and a dash leftwards from h + 2. The first dot
    // therefore lies 4 to the right of x2.
    const int32_t h = x2 - 8 * k;
    PrintLine(h + 2, y, h - 3, y);
    ChainDot(h + 4, y, c);
  }
}

void PrintChainVLine(int32_t x, int32_t yb, int32_t yt, platform::Color c) {
  const int32_t n = ChartTrunc((yb - yt) / 7.0);
  if (n < 0 || !PrintCanvas) return;
  PrintCanvas->SetPenColor(c);
  for (int32_t k = 0; k <= n; ++k) {
    const int32_t h = yb - 7 * k;
    ChainDot(x, h, c);
    PrintLine(x, h - 2, x, h - 6);
  }
}

void PrintDotDotDashHLine(int32_t x1, int32_t x2, int32_t y, platform::Color c) {
  // Only whole patterns of 10 dots are drawn, so a width of 95 gives nine and leaves the rest at
  // the left blank.
  const int32_t n = ChartTrunc((x2 - x1) * 0.1);
  if (!PrintCanvas) return;
  PrintCanvas->SetPenColor(c);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t f = x2 - 10 * k;
    ChainDot(f, y, c);
    ChainDot(f - 3, y, c);
    PrintLine(f - 4, y, f - 8, y);
  }
}

void PrintRuleLabelLine(int32_t price, bool label) {
  if (price < PrintBottomPrice || price < 0 || !PrintCanvas) return;
  const int32_t y = PrintPriceY(price);
  if (y <= 0) return;
  PrintDotHLineBold(PrintChartLeft, ChartRight, y, 10, platform::clBlack);
  if (label) PrintRuleLabel(price, false);
}

void PrintRuleLabel(int32_t price, bool onGround) {
  if (price < PrintBottomPrice || price < 0 || !PrintCanvas) return;
  const int32_t y = PrintPriceY(price);
  if (y <= 0) return;
  const std::string t = std::to_string(price);
  // Lines up the last digits, allowing a tenth of the left margin for each digit. With a margin of
  // 200, "1000" starts at 60 and a seven-digit price at 0.
  const int32_t x = ChartTrunc((7 - int32_t(t.size())) * PrintChartLeft * 0.1),
                top = y + ChartTrunc(PrintCanvas->FontHeight() * 0.4);
  if (onGround) PrintTextOnGround(x, top, t);
  else PrintTextOut(x, top, t);
}

void PrintRuleLine(int32_t price) {
  if (price < PrintBottomPrice || price < 0) return;
  const int32_t y = PrintPriceY(price);
  if (y < 2) return;
  // The extra 1 counts the dot on the left edge: a width of 1000 takes 101 dots, the last on
  // ChartRight.
  const int32_t n = ChartTrunc((ChartRight - PrintChartLeft) / 10.0) + 1;
  for (int32_t k = 0; k < n; ++k) Px(PrintChartLeft + 10 * k, y, platform::clBlack);
}

void PrintTextOut(int32_t x, int32_t y, const std::string& text) {
  if (!PrintCanvas) return;
  const platform::BrushStyle s = PrintCanvas->GetBrushStyle();
  // A clear brush leaves the chart visible behind the letters; the caller's style is put back
  // afterwards.
  PrintCanvas->SetBrushStyle(platform::BrushStyle::Clear);
  PrintCanvas->TextOut(x, y, text);
  PrintCanvas->SetBrushStyle(s);
}

int32_t PrintGroundMargin() {
  if (!PrintCanvas) return 0;
  // the boldest pen's width, and a tenth of a millimetre besides
  return (HighRes() ? 10 : 4) + PrintCanvas->PixelsPerInch() / 254 + 1;
}

void PrintTextOnGround(int32_t x, int32_t y, const std::string& text, int32_t margin) {
  if (!PrintCanvas) return;
  platform::Canvas& c = *PrintCanvas;
  const platform::Color brush = c.BrushColor();
  const platform::BrushStyle style = c.GetBrushStyle();
  c.SetBrushColor(platform::clWhite);
  c.SetBrushStyle(platform::BrushStyle::Solid);
  // The fill widens the white ground beyond the text, and must come before TextOut or it would
  // cover the letters.
  if (margin > 0)
    c.FillRect({x - margin, y - margin, x + c.TextWidth(text) + margin, y + c.TextHeight(text) + margin});
  c.TextOut(x, y, text);
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}

void PrintHungLabels(const std::vector<PrintHungLabel>& labels, int32_t left, int32_t right, int32_t topInset) {
  if (!PrintCanvas) return;
  HungLabelsOnGround(*PrintCanvas, labels, left, right, topInset, platform::clWhite);
}

PrintPriceAreaClip::PrintPriceAreaClip() {
  if (PrintCanvas) PrintCanvas->SetClip({PrintChartLeft, ChartTop, ChartRight + 1, PriceAreaBottom + 1});
}
// Removes the clip without bringing back an earlier one, so these objects should not be nested.
PrintPriceAreaClip::~PrintPriceAreaClip() {
  if (PrintCanvas) PrintCanvas->ClearClip();
}

void SetPrintPenWidth(uint8_t bold) {
  if (!PrintCanvas) return;
  // Only exactly 1 selects the bold pen; callers passing a masked flag must turn it into 0 or 1
  // first.
  if (bold == 1)
    PrintCanvas->SetPenWidth(HighRes() ? 10 : 4);
  else
    PrintCanvas->SetPenWidth(HighRes() ? 5 : 2);
}
