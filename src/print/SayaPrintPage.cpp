// The spread chart page: layout, header, date axis, value ruling, the spread
// and leg lines with their averages, the moving average, the bands and the
// parabolic. Panels and positions are in their own files.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "print/ChrtPrnt.h"
#include "print/SayaPrint.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;
constexpr Color kGrey = 0x808080, kGreen = 0x008000, kLime = 0x00FF00;

bool InRows(int32_t i) { return i >= SayaSeries.FirstRow && i <= SayaRowLast; }
bool Dated(int32_t i) { return InRows(i) && SayaBarTable[i].Date != 0; }
bool InTable(int32_t i) { return i >= 0 && i < SayaTableRows; }
int32_t DateOf(int32_t i) { return InRows(i) ? SayaBarTable[i].Date : 0; }
// The date of the first (or last) dated bar in view: the view may reach
// before the first row, and the live-quote bar has no date until a quote is
// fetched.
int32_t DatedEndOfView(bool last) {
  for (int32_t k = 0; k <= ViewLastBar - ViewFirstBar; ++k)
    if (const int32_t i = last ? ViewLastBar - k : ViewFirstBar + k; Dated(i)) return DateOf(i);
  return 0;
}

// Last bar drawn: the view's, or the bar before the blind bar.
int32_t LastDrawn() {
  int32_t last = std::min(ViewLastBar, SayaRowLast);
  if (SayaBlindMode == 1 && SayaBlindBar > 0) last = std::min(last, SayaBlindBar - 1);
  return last;
}

platform::Canvas* Cv() { return PrintCanvas; }
int32_t FontSize() { return Cv() && Cv()->FontSize() > 0 ? Cv()->FontSize() : 8; }
int32_t Ppi15() { return Cv() ? ChartTrunc(Cv()->PixelsPerInch() / 15.0) : 0; }
// Dots of a line of text of `points` on the page (with its leading).
double LineHeight(int32_t points) { return Cv() ? points * Cv()->PixelsPerInch() / 72.0 * 1.3 : 0; }
int32_t HalfFontHeight() { return Cv() ? ChartTrunc(Cv()->FontHeight() * 0.5) : 0; }

void Pen(Color c) {
  if (Cv()) Cv()->SetPenColor(c);
}
void Font(Color c) {
  if (Cv()) Cv()->SetFontColor(c);
}
void Text(int32_t x, int32_t y, const std::string& s) { SpreadPrintText(x, y, s); }

std::string Num0(double v) {
  std::string s = FormatNum2(v, 0);
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}

std::string TamaNoText(int32_t tamaNo) {
  if (const int32_t d = PairStampDate(tamaNo); d != 0 && tamaNo >= 10000000) return DateToYmd(d) + " ";
  return std::to_string(tamaNo / 1000) + "-" + ZeroPad3(tamaNo % 1000) + " ";
}

const SayaPairRecordType& Pair() { return SayaListTable[CurSayaIndex]; }

// The texts written on the page so far, as boxes.
struct TextBox {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool Overlaps(const TextBox& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
std::vector<TextBox>& PageTexts() {
  static std::vector<TextBox> texts;
  return texts;
}

// The series' mean labels, written after every line of the chart's band
// (SpreadPrintMeanLabels).
struct MeanLabel {
  int32_t x = 0, y = 0;
  std::string text;
  Color colour = 0;
};
std::vector<MeanLabel>& MeanLabels() {
  static std::vector<MeanLabel> labels;
  return labels;
}

// The month labels of the date axis, placed with the axis and written after
// the panes' lines (SpreadPrintMonthLabels): the lines of the pane under
// them ran through their letters.
std::vector<PrintHungLabel>& MonthLabels() {
  static std::vector<PrintHungLabel> labels;
  return labels;
}

// Each leg's strip: its rows on the page and the values (hundredths) it spans.
struct LegStrip {
  int32_t top = 0, bottom = 0;
  int64_t lo = 0, hi = 0;
};
LegStrip legStrips[2];

// The x where the next heading text may start after text s at x: the page's
// estimate of the text's width in font sizes, or its measured width and a
// blank when that is wider (on a fine printer the estimate falls short).
int32_t NextX(int32_t x, const std::string& s, double pad) {
  const int32_t estimate = ChartTrunc(FontSize() * (SpreadTextLength(s) * 0.5 + pad));
  const int32_t measured = Cv()->TextWidth(s + "　");
  // the estimate's room after a text, as far as it keeps the heading on the
  // page: a blank at least, three at most
  return x + std::max(measured, std::min(estimate, measured + Cv()->TextWidth("　　")));
}

}  // namespace

// ---- texts --------------------------------------------------------------------------------------

void SpreadPrintTextsClear() {
  PageTexts().clear();
  MeanLabels().clear();
  MonthLabels().clear();
}

namespace {

// The page's left edge of the spread chart's margin: the sheet's, or its
// middle on a sheet shared with the legs' charts.
int32_t LeftMarginEdge() { return SayaChartOrigin == 1 ? ChartTrunc(PageWidth * 0.5) : 0; }

// The room the labels written left of the axis need (the names of the
// panels and bands shown, at the page's font size, and a blank either side).
int32_t LeftLabelRoom() {
  if (!Cv()) return 0;
  platform::Canvas& c = *Cv();
  const int keep = c.FontSize();
  c.SetFontSize(8);
  int32_t w = 0;
  auto fit = [&](const std::string& t) { w = std::max(w, c.TextWidth(t)); };
  if (SayaTeisu.StcasFlags & 1) {
    const int32_t m = TeisuRec.StcasMrgn;
    fit("ストキャス" + std::to_string(m) + "%");
    fit("ストキャス" + std::to_string(100 - m) + "%");
    fit("ストキャス50%");
  }
  if (SayaTeisu.MacdFlags & 1) fit("MACD 0");
  if (SayaTeisu.MacdFlags & 2) fit("ﾋｽﾄｸﾞﾗﾑ 0");
  const uint8_t bf = SayaTeisu.BollingerFlags;
  if ((bf & (16 | 32)) && (bf & (4 | 8))) fit(std::string("-2σBlngr") + ((bf & 4) ? "短期" : "長期"));
  const int32_t room = w + 2 * c.TextWidth(" ");
  c.SetFontSize(keep);
  return room;
}

}  // namespace

int32_t SpreadPrintLineStep(int32_t least) {
  if (!Cv()) return least;
  return std::max({least, Cv()->TextHeight("Ａ") + 1, ChartTrunc(FontSize() * Cv()->PixelsPerInch() / 72.0 * 1.25)});
}

namespace {

// Where a text goes on the page (see SpreadPrintText): its place, its box
// kept among the page's texts. `margin` dots round it are kept free too.
platform::Point TextPlace(int32_t x, int32_t y, const std::string& s, int32_t margin) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {x, y};  // blanks print nothing
  const size_t b = s.find_last_not_of(' ');
  TextBox box{x + Cv()->TextWidth(s.substr(0, a)), y, Cv()->TextWidth(s.substr(a, b - a + 1)), Cv()->TextHeight(s)};
  // A label that starts left of the chart, beside its axis, ends a blank
  // before it: the axis would run through its last letters.
  if (box.x < PrintChartLeft && y + box.h > ChartTop && y < ChartBottom) {
    const int32_t end = PrintChartLeft - Cv()->TextWidth(" ");
    if (box.x + box.w > end) {
      const int32_t shift = std::max(end - box.w, LeftMarginEdge()) - box.x;
      x += shift;
      box.x += shift;
    }
  }
  box = {box.x - margin, box.y - margin, box.w + 2 * margin, box.h + 2 * margin};
  auto free = [](const TextBox& t) {
    return std::none_of(PageTexts().begin(), PageTexts().end(), [&t](const TextBox& o) { return t.Overlaps(o); });
  };
  int32_t dy = 0;
  if (!free(box)) {
    const int32_t step = std::max(1, box.h / 2);
    for (int32_t k = 1; k <= 60; ++k) {
      const int32_t d = (k % 2 ? 1 : -1) * ((k + 1) / 2) * step;
      TextBox t = box;
      t.y += d;
      if (t.y < 0 || t.y + t.h > PageHeight) continue;
      if (free(t)) {
        dy = d;
        break;
      }
    }
  }
  box.y += dy;
  PageTexts().push_back(box);
  return {x, y + dy};
}

}  // namespace

void SpreadPrintText(int32_t x, int32_t y, const std::string& s, bool onGround) {
  if (!Cv()) return;
  // a label on its own ground keeps the lines printed before it a margin off
  // its letters: the ground takes that room of the page too
  const int32_t margin = onGround ? PrintGroundMargin() : 0;
  const platform::Point at = TextPlace(x, y, s, margin);
  if (onGround) PrintTextOnGround(at.x, at.y, s, margin);
  else PrintTextOut(at.x, at.y, s);
}

// ---- helpers ------------------------------------------------------------------------------------

int32_t SpreadTextLength(const std::string& utf8) { return int32_t(platform::SjisLength(utf8)); }

int32_t SayaPrintBarX(int32_t i) { return ChartRound((i - ViewFirstBar) * double(SayaBarWidth)) + PrintChartLeft; }

int32_t SayaPrintBarCentre(int32_t i) { return ChartTrunc((SayaPrintBarX(i) + SayaPrintBarX(i + 1)) * 0.5); }

void SayaPrintDotVLine(int32_t x, int32_t bottom, int32_t top, int32_t step, Color colour) {
  if (!Cv() || step <= 0) return;
  const int32_t n = ChartTrunc(double(bottom - top) / step);
  for (int32_t k = 1; k <= n; ++k) Cv()->SetPixel(x, bottom - 5 * k, colour);
}

int32_t SpreadPrintStep(int32_t r) {
  static constexpr int32_t kLimits[][2] = {{1500, 50},      {3000, 100},     {7500, 250},     {15000, 500},
                                           {30000, 1000},   {75000, 2500},   {150000, 5000},  {300000, 10000},
                                           {750000, 25000}, {1500000, 50000}};
  for (const auto& l : kLimits)
    if (r < l[0]) return l[1];
  return 100000;
}

// ---- layout -------------------------------------------------------------------------------------

void SpreadPrintLayout() {
  // a new page: no texts on it yet, and the legs' strips are laid out with the scale
  SpreadPrintTextsClear();
  legStrips[0] = legStrips[1] = LegStrip{};
  const int32_t W = PageWidth, H = PageHeight;
  PrintChartLeft = SayaChartOrigin == 1 ? ChartTrunc(W * 0.5 + W * 0.05) : ChartTrunc(W * 0.05);
  // a margin narrower than the labels written in it is widened to them
  PrintChartLeft = std::max(PrintChartLeft, LeftMarginEdge() + LeftLabelRoom());
  ClientBottom = ChartTrunc(H * 0.99);
  // the heading's line above the chart, the date labels and the footer below
  // it, whatever the printer's resolution
  ChartBottom = H - std::max(100, ChartTrunc(LineHeight(8) * 2.5));
  ChartTop = std::max(20, ChartTrunc(LineHeight(9) * 1.2));
  SayaChartRight = (TeisuRec.ZenGamenFlags & 2) ? ChartTrunc(W * 0.85) : ChartTrunc(W * 0.945);
  if (SayaPrintNarrow == 1) SayaChartRight = ChartTrunc(SayaChartRight * 0.95);
  PriceAreaBottom = (TeisuRec.ZenGamenFlags & 1) ? ChartTrunc((ChartBottom - 20) * PriceAreaPercent * 0.01 + 20)
                                                  : ChartBottom;
  if (VisibleBarCount != 0) SayaBarWidth = float(double(SayaChartRight - PrintChartLeft) / VisibleBarCount);
  int32_t e = 40;
  const uint8_t disp = SayaTeisu.DispFlags;
  if ((disp & 2) == 0) {
    SayaPaneRatio = 1.0f, LegPaneRatio = 0.0f, e = 40;
  } else if (disp & 4) {
    SayaPaneRatio = 1.5f, LegPaneRatio = 0.3f, e = 40;
  } else {
    SayaPaneRatio = 1.0f, LegPaneRatio = 1.1f, e = 80;
  }
  PanelAreaHeight = ChartBottom - ChartTop - 8;
  PanelPercent[MacdPanel] = 15;
  PanelPercent[MacdHistPanel] = 15;
  const uint8_t bf = SayaTeisu.BollingerFlags;
  if ((bf & (4 | 8)) && (bf & (16 | 32)) && (bf & 64)) SayaTeisu.BollingerFlags &= uint8_t(~64);
  const bool stoch = SayaTeisu.StcasFlags & 1, macd = SayaTeisu.MacdFlags & 1, hist = SayaTeisu.MacdFlags & 2;
  const int32_t l = e + (stoch ? 15 : 0) + (macd ? PanelPercent[MacdPanel] : 0) + (hist ? PanelPercent[MacdHistPanel] : 0);
  SayaPaneBottom = ChartTrunc(double(e) * PanelAreaHeight / l) + ChartTop;
  PanelHeight[StcasPanel] = ChartTrunc(double(PanelAreaHeight) * 15 / l);
  PanelHeight[MacdPanel] = ChartTrunc(double(PanelAreaHeight) * PanelPercent[MacdPanel] / l);
  PanelHeight[MacdHistPanel] = ChartTrunc(double(PanelAreaHeight) * PanelPercent[MacdHistPanel] / l);
  SayaSubPaneFlag = 0;
  PanelBottom[MacdPanel] = SayaPaneBottom + (macd ? PanelHeight[MacdPanel] : 0);
  PanelBottom[MacdHistPanel] = PanelBottom[MacdPanel] + (hist ? PanelHeight[MacdHistPanel] : 0);
  if (stoch) PanelBottom[StcasPanel] = PanelBottom[MacdHistPanel] + PanelHeight[StcasPanel];
  if (stoch || macd || hist) SayaSubPaneFlag = 1;
}

// ---- header -------------------------------------------------------------------------------------

void SpreadPrintHeader() {
  if (!Cv()) return;
  platform::Canvas& c = *Cv();
  const int32_t H = PageHeight;
  const SayaPairRecordType& p = Pair();
  c.SetFontSize(8);
  Font(platform::clBlack);
  if (SayaChartOrigin == 0) {
    // the footer right of the chart, pulled in so that it ends on the page
    const std::string printed = "印刷：" + DateToYmd(platform::Today());
    const int32_t gap = c.TextWidth("　");
    const int32_t x = std::min(SayaChartRight + 100, PageWidth - c.TextWidth(printed) - gap - c.TextWidth(SayaListName));
    const int32_t y = H - std::max(75, ChartTrunc(LineHeight(8)));
    Text(x, y, printed);
    Text(std::max(x + c.TextWidth(printed) + gap, std::min(SayaChartRight + 600, PageWidth - c.TextWidth(SayaListName))), y,
         SayaListName);
  }
  const int32_t n = CurSayaIndex > SayaListCount ? SavedSayaIndex : CurSayaIndex;
  std::string counter = std::to_string(n) + "/" + std::to_string(SayaListCount) + " ";
  if (p.TamaNo != 0) counter += TamaNoText(p.TamaNo);
  Text(10, 0, counter);
  int32_t x = std::max(std::min(ChartTrunc(FontSize() * (SpreadTextLength(counter) * 0.5 + 50)),
                                10 + c.TextWidth(counter + "　　　")),
                       10 + c.TextWidth(counter + "　"));
  c.SetFontSize(9);
  Font((p.Flags & 1) ? kGreen : platform::clBlue);
  const int32_t bar = std::clamp(CurBarIndex, SayaRowFirst, SayaRowLast);
  const SayaBarRecordType& r = SayaBarTable[bar];
  const std::string a = "Ａ：" + std::to_string(SayaCodeA) + " " + platform::CutToSjisBytes(SayaMeigaraNameA, 18) +
                        Num0(r.CloseA * 0.01) + "*" + std::to_string(SayaUnitA);
  Text(x, 0, a);
  x = NextX(x, a, 110);
  const std::string b = "Ｂ：" + std::to_string(SayaCodeB) + " " + platform::CutToSjisBytes(SayaMeigaraNameB, 18) +
                        Num0(r.CloseB * 0.01) + "*" + std::to_string(SayaUnitB);
  Text(x, 0, b);
  x = NextX(x, b, 110);
  Font(platform::clBlack);
  c.SetFontSize(8);
  const std::string period = DateToYmd(DatedEndOfView(false)) + "-" + DateToYmd(DatedEndOfView(true)) + " ：" +
                             std::to_string(VisibleBarCount) + "足  ";
  Text(x, 0, period);
  if (SayaChartOrigin == 0) {
    x = NextX(x, period, 80);  // where the next text may start
    if (p.Soukan != 0) {
      const std::string soukan = "相関係数：" + Num0(p.Soukan * 100.0);
      Text(x, 0, soukan);
      x = NextX(x, soukan, 80);
    }
    const std::string tenpai = SayaPrintOps().TenpaiText ? SayaPrintOps().TenpaiText(CurSayaIndex) : std::string();
    if ((SayaTeisu.OutputFlags & 2) && !tenpai.empty()) {
      Text(x, 0, "聴牌:" + tenpai);
      x = NextX(x, "聴牌:" + tenpai, 80);
    }
    std::string yield;
    if (p.TanriBairitsu != 0) {
      yield = "年益率:" + FormatNum2(p.TanriBairitsu, 4);
      if (p.SimDate != 0) yield += "(" + DateToYmd(p.SimDate) + ")";
    }
    // right of the chart, or after the heading when that reaches further
    Text(std::min(std::max(SayaChartRight + 100, x), PageWidth - c.TextWidth(yield)), 0, yield);
  }
  Font(TeisuRec.MojiColor);
}

// ---- date axis ------------------------------------------------------------------------------------

void SpreadPrintDateAxis() {
  if (!Cv()) return;
  const int32_t n = VisibleBarCount;
  const AshiType ashi = CurAshi;
  const bool longLabel = ashi == AshiType::Day || (ashi == AshiType::Week && n <= 200) ||
                         (ashi == AshiType::Month && n <= 100);
  bool first = true;
  for (int32_t i = ViewFirstBar; i <= std::min(ViewLastBar, SayaRowLast); ++i) {
    if (!Dated(i)) continue;
    const int32_t d = DateOf(i), dp = DateOf(i - 1);
    if (dp == 0) continue;
    const int32_t m = MonthOf(d), mp = MonthOf(dp);
    if (!(m == mp + 1 || m == mp - 11)) continue;
    const int32_t x = SayaPrintBarX(i);
    Color colour = platform::clBlack;
    std::string label;
    if (first || m == 1) {
      colour = m == 1 ? platform::clRed : platform::clBlack;
      label = longLabel ? DateToYm(d) : DateToYy(d);
    } else if (m == 4 || m == 7 || m == 10) {
      if (ashi == AshiType::Day) {
        colour = n <= 400 ? platform::clRed : platform::clBlack;
        label = DateToM(d);
      } else if ((ashi == AshiType::Week && n <= 200) || (ashi == AshiType::Month && n <= 100)) {
        label = DateToM(d);
      }
    } else if ((ashi == AshiType::Day && n <= 500) || (ashi == AshiType::Week && n <= 100)) {
      label = DateToM(d);
    }
    first = false;
    if (label.empty()) continue;
    SayaPrintDotVLine(x, ChartBottom, ChartTop, 5, colour);
    const int32_t lx = x + ChartRound((SayaBarWidth - double(FontSize()) * SpreadTextLength(label)) * 0.5);
    auto keep = [&](int32_t y) {
      const platform::Point at = TextPlace(lx, y, label, 0);
      MonthLabels().push_back({at.x, at.y, label, Cv()->FontColor()});
    };
    if (SayaSubPaneFlag == 1) keep(ChartBottom);
    keep(SayaPaneBottom);
  }
}

void SpreadPrintMonthLabels() {
  if (!Cv()) return;
  // hung from the pane's line: the ground leaves the line's lower half
  PrintHungLabels(MonthLabels(), PrintChartLeft + 2, SayaChartRight - 2, PrintGroundMargin() / 2);
  MonthLabels().clear();
}

// ---- value ruling ---------------------------------------------------------------------------------

void SpreadPrintFit() {
  legStrips[0] = legStrips[1] = LegStrip{};
  if ((SayaTeisu.DispFlags & 2) == 0 || SayaPaneRatio + LegPaneRatio <= 0) return;
  const int32_t pane = SayaPaneBottom - ChartTop;
  const int32_t line = SpreadPrintLineStep(1);
  const int32_t gap = std::max({10, pane / 60, line / 3});
  // the legs take their share of the pane, and room for a few ruling labels each
  int32_t legs = ChartTrunc(pane * double(LegPaneRatio) / (double(SayaPaneRatio) + LegPaneRatio));
  legs = std::clamp(legs, std::min(pane / 2, 2 * (3 * line + 2 * gap)), pane / 2);
  const int32_t each = legs / 2;
  for (int32_t leg = 0; leg < 2; ++leg) {
    LegStrip& s = legStrips[leg];
    s.top = ChartTop + leg * each + gap;
    s.bottom = ChartTop + (leg + 1) * each - gap;
    bool any = false;
    for (int32_t i = ViewFirstBar; i <= LastDrawn(); ++i) {
      if (!Dated(i)) continue;
      const int64_t v = leg == 0 ? SayaBarTable[i].CloseValueA : SayaBarTable[i].CloseValueB;
      if (v <= 0) continue;
      s.lo = any ? std::min(s.lo, v) : v;
      s.hi = any ? std::max(s.hi, v) : v;
      any = true;
    }
    if (s.hi == s.lo) s.lo -= 100, s.hi += 100;  // a flat leg in the strip's middle
  }
  // the spread in the rest of the pane, from its lowest value at the bottom
  // to its highest at the top
  const int32_t spreadTop = ChartTop + 2 * each + gap, spreadBottom = SayaPaneBottom - gap;
  const double spreadRange = (int64_t(SayaMax) - SayaMin) * 0.01;
  if (spreadBottom <= spreadTop || spreadRange <= 0 || SayaPaneRatio <= 0) return;
  SayaYOffset = 0;
  SayaShiftY = 0;
  SayaCenterShift = gap;
  SayaYScale = float((spreadBottom - spreadTop) / (spreadRange * SayaPaneRatio));
}

int32_t SpreadLegY(int32_t leg, double v) {
  const LegStrip& s = legStrips[std::clamp(leg, 0, 1)];
  if (s.bottom <= s.top) {
    const SayaPrintLinkType& ops = SayaPrintOps();
    return ops.LegValueToY ? ops.LegValueToY(v) : 0;
  }
  return ChartTrunc(s.bottom - (v - s.lo * 0.01) * (s.bottom - s.top) / ((s.hi - s.lo) * 0.01));
}

void SpreadPrintScale() {
  if (!Cv()) return;
  platform::Canvas& c = *Cv();
  const SayaPrintLinkType& ops = SayaPrintOps();
  if (ops.ScaleSet) ops.ScaleSet();
  SpreadPrintFit();
  Pen(TeisuRec.MojiColor);
  PrintLine(PrintChartLeft, ChartTop, PrintChartLeft, ChartBottom);
  PrintLine(PrintChartLeft, ChartBottom, SayaChartRight, ChartBottom);
  PrintLine(PrintChartLeft, SayaPaneBottom, SayaChartRight, SayaPaneBottom);
  SetPrintPenWidth(0);
  int64_t L = int64_t(SpreadPrintStep(SayaValueRange)) * 100;
  ChartLeft = ChartTrunc(PageWidth * 0.05);
  const int32_t lx = PrintChartLeft - ChartLeft;
  const int32_t from = ChartTrunc(PrintChartLeft - ChartLeft * 0.1);
  const bool legs = (SayaTeisu.DispFlags & 2) && legStrips[0].bottom > legStrips[0].top;
  auto toY = [&](double v) { return ops.ValueToY ? ops.ValueToY(v) : 0; };
  // labels a text line apart at least: a wider step where the values crowd
  const int32_t line = SpreadPrintLineStep(1);
  for (int guard = 0; guard < 20 && std::abs(toY(0) - toY(L * 0.01)) < line + line / 4; ++guard) L *= 2;
  const int64_t top = int64_t(SayaMax) - SayaMax % L + L;
  int64_t v = int64_t(SayaMin) - SayaMin % L - L;
  const int32_t spreadBandTop = legs ? legStrips[1].bottom + line / 2 : ChartTop;
  for (int guard = 0; guard < 10000; ++guard) {
    v += L;
    if (legs && v > top) break;
    const int32_t y = toY(v * 0.01);
    if (y > SayaPaneBottom) continue;
    if (legs && y < spreadBandTop) break;  // the legs' strips above are theirs
    int32_t stopY = y;
    if (y > 8) {
      const Color colour = v == 0 ? platform::clRed : kGrey;
      Pen(colour);
      Font(v == 0 ? platform::clRed : Color(TeisuRec.MojiColor));
      PrintLine(from, y, SayaChartRight, y);
      const int32_t ly = y <= 18 ? 10 : y - FontSize();
      Text(lx, ly, FormatNum2(v * 0.01, 7));
      stopY = ly;
    }
    if (stopY < 20) break;
  }
  if (legs) {
    // each leg's strip: a line under it, and a ruling of 1, 2 or 5 times a
    // power of ten whose labels stand a text line and a half apart
    for (const LegStrip& s : legStrips) {
      Pen(0xC0C0C0);
      PrintLine(from, s.bottom + 2, SayaChartRight, s.bottom + 2);
      if ((SayaTeisu.DispFlags & 1) == 0) continue;  // the legs' ruling is chosen apart
      if (s.bottom - s.top < 2 * line) continue;
      const double perDot = double(s.hi - s.lo) / double(s.bottom - s.top);
      int64_t step = 0;
      for (int64_t p = 1; step == 0 && p <= 1000000000000LL; p *= 10)
        for (const int64_t m : {1, 2, 5})
          if (step == 0 && double(m * p * 100) / perDot >= line * 1.5) step = m * p * 100;
      if (step == 0) continue;
      Pen(kGrey);
      Font(TeisuRec.MojiColor);
      for (int64_t w = (s.lo / step + 1) * step; w < s.hi; w += step) {
        const int32_t y = SpreadLegY(int32_t(&s - legStrips), w * 0.01);
        if (y - line / 2 < s.top || y + line / 2 > s.bottom) continue;
        PrintLine(from, y, SayaChartRight, y);
        Text(lx, y - line / 2, FormatNum2(w * 0.01, 7));
      }
    }
  }
  Pen(TeisuRec.MojiColor);
  Font(TeisuRec.MojiColor);
  c.SetPenColor(TeisuRec.MojiColor);
}

// ---- series -------------------------------------------------------------------------------------

void SpreadPrintSeries(int32_t kind, Color colour) {
  if (!Cv()) return;
  const SayaPrintLinkType& ops = SayaPrintOps();
  if (!ops.ValueToY || !ops.LegValueToY) return;
  SetPrintPenWidth(1);
  Pen(colour);
  LegMin = std::min(LegAMin, LegBMin);
  LegMin -= ((LegMin % 50) + 50) % 50;
  bool started = false, have = false;
  int32_t px = 0, py = 0;
  int64_t sum = 0;
  int32_t count = 0;
  for (int32_t i = ViewFirstBar; i <= LastDrawn(); ++i) {
    if (!Dated(i)) continue;
    const SayaBarRecordType& r = SayaBarTable[i];
    if (!started && r.SayaClose == 0) continue;
    started = true;
    int32_t y = 0;
    if (kind == 1) {
      y = ops.ValueToY(r.SayaClose * 0.01);
      sum += r.SayaClose;
      ++count;
    } else {
      const int64_t v = kind == 2 ? r.CloseValueA : r.CloseValueB;
      y = SpreadLegY(kind - 2, v * 0.01);
      if (v > 0) sum += v, ++count;
    }
    const int32_t x = SayaPrintBarCentre(i);
    PrintLine(have ? px : x, have ? py : y, x, y);
    if (SplitAdjustOff == 0 && r.Split != 0) {
      Font(colour);
      Text(x, ChartTop + 15, "▽");
      Font(TeisuRec.MojiColor);
    }
    if (kind == 1 && i == SayaRowLast) {
      Pen(platform::clRed);
      if (TeisuRec.SayaChartFlags & 2) {
        SetPrintPenWidth(1);
        PrintLine(x - 10, y, x + 10, y);
        PrintLine(x, y - 10, x, y + 10);
      } else {
        SetPrintPenWidth(0);
        PrintLine(x + 5, y, x + 15, y);
        PrintLine(x + 5, y, x + 10, y + 5);
        PrintLine(x + 5, y, x + 10, y - 5);
      }
      Pen(colour);
    }
    have = true;
    px = x;
    py = y;
  }
  if (count == 0) return;
  SetPrintPenWidth(0);
  const int64_t a = sum / count;
  const int32_t x1 = SayaPrintBarX(ViewFirstBar), x2 = SayaPrintBarX(ViewLastBar);
  std::vector<MeanLabel>& labels = MeanLabels();
  if (kind == 1) {
    const int32_t y = ops.ValueToY(a * 0.01);
    LegAAverage = int32_t(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
    Pen(colour);
    PrintLine(x1, y, x2, y);
    labels.push_back({x1, y - Ppi15(), "鞘平均:" + Num0(a * 0.01), colour});
  } else if (kind == 2) {
    const int32_t y = SpreadLegY(0, a * 0.01);
    PrintLine(x1, y, x2, y);
    labels.push_back({x1, y - HalfFontHeight(), "銘柄Ａ平均株価:" + Num0(a * 0.01), colour});
    LegAAverage = int32_t(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
  } else {
    const int32_t y = SpreadLegY(1, a * 0.01);
    Pen(colour);
    PrintLine(x1, y, x2, y);
    const std::string own = "銘柄Ｂ平均株価:" + Num0(a * 0.01);
    labels.push_back({x1, y - Ppi15(), own, colour});
    const int64_t A = LegAAverage, D = std::llabs(A - a);
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%5.2f", A + a == 0 ? 0.0 : double(D) / double(A + a) * 100);
    // beside the leg B text: each leg has its own strip, so the averages'
    // lines do not tell which leg lies above
    const std::string text = "鞘平均:" + Num0(D * 0.01) + ", 鞘合計比：" + ratio + "%";
    labels.push_back({x1 + Cv()->TextWidth(own + "　　"), y - Ppi15(), text, colour});
  }
}

void SpreadPrintMeanLabels() {
  if (!Cv()) return;
  for (const MeanLabel& l : MeanLabels()) {
    Font(l.colour);
    SpreadPrintText(l.x, l.y, l.text, true);
  }
  MeanLabels().clear();
  Font(TeisuRec.MojiColor);
}

void SpreadPrintAverage(Color rising, Color falling) {
  const SayaPrintLinkType& ops = SayaPrintOps();
  if (!Cv() || !ops.ValueToY) return;
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t i = std::max(ViewFirstBar - SayaHeikinKikan, 0); i <= LastDrawn(); ++i) {
    if (!InTable(i) || SayaIndicatorArray[i].Heikin == 0) continue;
    const int32_t x = SayaPrintBarCentre(i);
    const int32_t y = ops.ValueToY(std::trunc(SayaIndicatorArray[i].Heikin * 0.01));
    if (have) {
      if (y < py) Pen(rising);
      else if (y > py) Pen(falling);
      PrintLine(px, py, x, y);
    }
    have = true;
    px = x;
    py = y;
  }
}

void SpreadPrintBollinger(int32_t kind) {
  const SayaPrintLinkType& ops = SayaPrintOps();
  if (!Cv() || !ops.ValueToY || (kind != 1 && kind != 2)) return;
  const std::string suffix = kind == 1 ? "短期" : "長期";
  if (ops.BollingerCalc) ops.BollingerCalc(kind);
  SetPrintPenWidth(0);
  const uint8_t f = SayaTeisu.BollingerFlags;
  const Color t = TeisuRec.MojiColor;
  const int32_t lx = SayaPrintNarrow == 1 ? ChartTrunc(PrintChartLeft * 0.4) : ChartTrunc(PrintChartLeft * 0.1);
  bool first = true;
  int32_t px = 0, pm = 0, pu1 = 0, pl1 = 0, pu2 = 0, pl2 = 0;
  float prevMean = 0;
  auto grew = [](int32_t from, int32_t to, Color grow, Color shrink, Color same) {
    return to > from ? grow : to < from ? shrink : same;
  };
  auto seg = [](Color c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (c != platform::clInvalid) Pen(c);
    PrintLine(x1, y1, x2, y2);
  };
  for (int32_t i = ViewFirstBar; i <= LastDrawn(); ++i) {
    if (!Dated(i) || !InTable(i)) continue;
    const int32_t x = SayaPrintBarCentre(i);
    if (x < PrintChartLeft) continue;
    const double a = SayaIndicatorArray[i].BollingerMean, s = SayaIndicatorArray[i].BollingerSigma;
    if (s == 0) continue;
    const int32_t ym = ops.ValueToY(a * 0.01), yu1 = ops.ValueToY((a + s) * 0.01), yl1 = ops.ValueToY((a - s) * 0.01),
                  yu2 = ops.ValueToY((a + 2 * s) * 0.01), yl2 = ops.ValueToY((a - 2 * s) * 0.01);
    if (first) {
      Font(t);
      if (f & 16) {
        if (yu1 > 50) Text(lx, yu1, "1σBlngr" + suffix);
        Text(lx, yl1, "-1σBlngr" + suffix);
      }
      if (f & 32) {
        if (yu2 > 50) Text(lx, yu2, "2σBlngr" + suffix);
        Text(lx, yl2, "-2σBlngr" + suffix);
      }
      px = x, pm = ym, pu1 = yu1, pl1 = yl1, pu2 = yu2, pl2 = yl2;
      prevMean = float(a);
      first = false;
    }
    const Color mean = a < prevMean ? platform::clBlue : a > prevMean ? platform::clRed : t;
    for (uint8_t set : {uint8_t(16), uint8_t(32)}) {
      if ((f & set) == 0) continue;
      seg(mean, px, pm, x, ym);
      if (set == 16) {
        seg(grew(pu1, yu1, platform::clBlue, platform::clRed, platform::clBlack), px, pu1, x, yu1);
        seg(grew(pl1, yl1, platform::clBlue, platform::clRed, platform::clBlack), px, pl1, x, yl1);
      } else {
        seg(grew(pu2, yu2, kGreen, platform::clRed, platform::clInvalid), px, pu2, x, yu2);
        seg(grew(pl2, yl2, platform::clBlue, platform::clRed, platform::clBlack), px, pl2, x, yl2);
      }
    }
    px = x, pm = ym, pu1 = yu1, pl1 = yl1, pu2 = yu2, pl2 = yl2;
    prevMean = float(a);
  }
  Font(t);
}

void SpreadPrintParabolic() {
  const SayaPrintLinkType& ops = SayaPrintOps();
  if (!Cv() || !ops.ValueToY) return;
  if (ops.ParabolicCalc) ops.ParabolicCalc();
  Pen(platform::clRed);
  SetPrintPenWidth((SayaTeisu.ParabolicFlags & 2) ? 1 : 0);
  bool have = false;
  int32_t px = 0, py = 0;
  for (int32_t r = std::max(ViewFirstBar, 1); r <= LastDrawn(); ++r) {
    if (!Dated(r) || !InTable(r)) continue;
    const int32_t x = SayaPrintBarX(r), y = ops.ValueToY(SayaOscTable[r].Parabolic * 0.01);
    if (!have) Cv()->SetPixel(x, y, platform::clRed);
    else if (px >= PrintChartLeft && py >= 2) PrintLine(px, py, x, y);
    have = true;
    px = x;
    py = y;
  }
  SetPrintPenWidth(0);
}

// ---- the page -------------------------------------------------------------------------------------

void PrintSpreadChartPage() {
  if (!Cv()) return;
  const SayaPrintLinkType& ops = SayaPrintOps();
  SayaChartReady = 0;
  SpreadPrintTextsClear();
  if (ops.ScaleCalc) ops.ScaleCalc();
  SpreadPrintLayout();
  SayaCenterShift = 0;
  SayaShiftY = 0;
  Pen(platform::clBlack);
  Cv()->SetFontSize(8);
  SpreadPrintDateAxis();
  SpreadPrintScale();
  SpreadPrintHeader();
  if (SayaTeisu.ParabolicFlags & 1) SpreadPrintParabolic();
  SpreadPrintSeries(1, TeisuRec.MojiColor);
  if (SayaTeisu.DispFlags & 2) {
    const bool down = (Pair().Flags & 2) != 0;
    SpreadPrintSeries(2, down ? kLime : platform::clBlue);
    SpreadPrintSeries(3, down ? platform::clBlue : kLime);
  }
  if (SayaTeisu.HeikinSelect & 0x1F) {
    if (ops.HeikinCalc) ops.HeikinCalc();
    SpreadPrintAverage(platform::clRed, platform::clBlue);
  }
  const uint8_t bf = SayaTeisu.BollingerFlags;
  if (bf & (16 | 32)) {
    if (bf & 4) SpreadPrintBollinger(1);
    if (bf & 8) SpreadPrintBollinger(2);
  }
  SpreadPrintMeanLabels();
  if (SayaTeisu.StcasFlags & 1) SpreadPrintStcasPanel(PanelHeight[StcasPanel], PanelBottom[StcasPanel]);
  if (SayaTeisu.MacdFlags & 3) {
    if (ops.MacdCalc) ops.MacdCalc();
    if (SayaTeisu.MacdFlags & 1) SpreadPrintMacdPanel(PanelHeight[MacdPanel], PanelBottom[MacdPanel]);
    if (SayaTeisu.MacdFlags & 2)
      SpreadPrintHistPanel(PanelHeight[MacdHistPanel], PanelBottom[MacdHistPanel], VisibleBarCount);
  }
  if ((SayaTeisu.StcasFlags & 4) == 0) SpreadPrintPositions();
  SpreadPrintMonthLabels();
  SayaChartReady = 1;
}
