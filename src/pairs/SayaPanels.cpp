/*
 * Draws the position text at the right of the spread chart and the marks that belong to it: date
 * lines, target and stop levels, goal curves and exit crosses. SayaPositionBlocks leads: it resets
 * the shared Panel cursor, copies the current pair's entry and exit into the SayaShikake and
 * SayaKessai globals, and then calls the blocks, which read those globals. The entry state must
 * therefore be set before a block runs. The blocks hand the height they reached to the next one
 * through SayaPanelBottom, so a mouse move can rewrite just the valuation below them. Prices are
 * held in hundredths and spreads in hundredths of a thousand of money.
 */
#include "pairs/SayaPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKeyCmds.h"
#include "chart/ChartLin.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaNearai.h"
#include "pairs/SayaSeries.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// The running panel: x, y and the kind of block being written.
struct PanelCursor {
  int32_t x = 0;
  int32_t y = 15;
  std::string block;  // kind of the block in hand ("仕掛", "決裁期日", "値洗", ...)
  bool rewrite = false;  // the blocks are written over the ones a mouse move left
};
// Shared by the helpers below: PanelLine moves y down as it writes, so the order of the calls is
// the order of the lines on screen.
PanelCursor Panel;

// Falls back to 15 pixels while no line height has been set, so the cursor always moves down.
int32_t LineHeight() { return SayaPanelLineHeight > 0 ? SayaPanelLineHeight : 15; }
int32_t FontSize() { return ChartCanvas && ChartCanvas->FontSize() > 0 ? ChartCanvas->FontSize() : 10; }

// Leaves the font in the standard text colour afterwards, whatever it was before, so a coloured
// line does not tint the text that follows.
void TextAt(int32_t x, int32_t y, const std::string& text, Color colour) {
  if (!ChartCanvas) return;
  ChartCanvas->SetFontColor(colour);
  ChartTextOut(x, y, text);
  ChartCanvas->SetFontColor(TeisuRec.MojiColor);
}

// Clears one panel line from the panel's x to the right edge.
void ClearLine(int32_t y) {
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  // The brush is shared with the rest of the chart drawing, so its style and colour are kept here
  // and put back after the fill.
  const auto style = c.GetBrushStyle();
  const Color brush = c.BrushColor();
  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(TeisuRec.GamenColor);
  // Starting 12 pixels left of the panel takes in the left star mark, which stands at x - 10.
  c.FillRect({Panel.x - 12, y, c.Width(), y + LineHeight()});
  c.SetBrushColor(brush);
  c.SetBrushStyle(style);
}

// Kinds that get no star marks. A kind not listed here, such as 決裁期日 or 仮決裁, is framed with red
// stars by PanelLine, so a new kind is starred unless it is added.
bool PlainBlock() {
  const std::string& k = Panel.block;
  return k == "仕掛" || k == "仮仕掛" || k == "仕掛 ■" || k == "値洗" || k.empty() ||
         k.find("増玉") != std::string::npos || k.find("銘柄") != std::string::npos ||
         k.find("鞘玉番号") != std::string::npos;
}

void StarMarks(int32_t y) {
  TextAt(Panel.x - 10, y, "*", platform::clRed);
  TextAt(Panel.x + 145, y, "*", platform::clRed);
}

// One panel line: label at the panel's x, value right of it.
void PanelLine(Color labelColour, Color specialColour, Color valueColour, const std::string& value,
               const std::string& label) {
  const bool special = label == "現買(逆売)" || label == "空売(逆買)";
  int32_t offset = 0;
  if (Panel.block == "仮仕掛") offset = 20;
  else if (Panel.block == "銘柄" && label == "銘柄") offset = 25;  // the name line only: the others would cover their label
  else if (Panel.block == "銘柄" && special) offset = 15;
  // Lines written again over themselves (the blocks that follow the mouse)
  // go on a cleared ground: text over its own text would thicken.
  if (Panel.rewrite) ClearLine(Panel.y);
  // The line below is cleared ahead of time, so that a shorter panel leaves no old text directly
  // under its last line.
  ClearLine(Panel.y + LineHeight());
  TextAt(Panel.x, Panel.y, label, special ? specialColour : labelColour);
  const bool rate = label == "買利益" || label == "売利益";
  std::string v = value;
  std::string rest;
  const size_t slash = v.find('/');
  // A long "a/b" value is cut after the slash and goes on two lines. "500.00/1000" has 11 bytes
  // and stays whole; "123456.00/10000" has 15 and becomes "123456.00/" with "10000" below it. The
  // cursor then moves two lines instead of one.
  if (slash != std::string::npos && v.size() >= 14) {
    rest = v.substr(slash + 1);
    v = v.substr(0, slash + 1);
  }
  const int32_t vx = Panel.x + 75 - offset - (rate && v.size() >= 11 && v.size() <= 13 ? 5 : 0);
  TextAt(vx, Panel.y, v, valueColour);
  const bool plain = PlainBlock();
  if (!plain) StarMarks(Panel.y);
  Panel.y += LineHeight();
  if (!rest.empty()) {
    ClearLine(Panel.y);
    if (!plain) StarMarks(Panel.y);
    // For a profit the second half is the percentage, so the continuation line gets its own label.
    if (rate) TextAt(Panel.x, Panel.y, "　　　　率", labelColour);
    TextAt(Panel.x + 75, Panel.y, rest, valueColour);
    Panel.y += LineHeight();
  }
  if (!plain && label == "仕掛日数") Panel.y += LineHeight() / 5;
}

void HalfLine() { Panel.y += LineHeight() / 2; }

// Cuts toward zero: 2.7 gives 2 and -2.7 gives -2. Callers that want a positive value rounded to
// the nearest add 0.5 first.
int64_t Trunc64(double v) { return static_cast<int64_t>(std::trunc(v)); }

std::string Num2(double v) { return FormatNum2(v, 0).substr(FormatNum2(v, 0).find_first_not_of(' ')); }
std::string Num0(double v) {
  const std::string s = FormatNum0(v, 0);
  // A text of blanks alone makes find_first_not_of return npos; the min holds it at the size, so
  // substr returns an empty string instead of throwing.
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}
std::string Num1(double v) {
  const std::string s = FormatNum1R(v, 0);
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// Precondition of the blocks: CurSayaIndex names a row of the list table, as the index is used
// without a check.
const SayaPairRecordType& Pair() { return SayaListTable[CurSayaIndex]; }
// Bit 1 marks a pair shown with its legs the other way round from the order in which the record
// stores them.
bool Swapped() { return (Pair().Flags & 1) != 0; }

// Prices of the pair's A and B fields in the legs' shown order.
void ShownOrder(int32_t first, int32_t second, int32_t& a, int32_t& b) {
  // With stored prices 30000 and 50000, a swapped pair gives a = 50000 and b = 30000. Record
  // prices must pass through here before they meet SayaUnitA, the names or the bar closes, which
  // are used as A and B directly.
  a = Swapped() ? second : first;
  b = Swapped() ? first : second;
}

int64_t LegShares(bool legA) {
  // The first factor is widened before the multiplication, so the product is formed in 64 bits.
  return int64_t(legA ? SayaTaniKabusuA : SayaTaniKabusuB) * (legA ? SayaUnitA : SayaUnitB);
}

// The factor 0.01 undoes the hundredths of the price: 50000 (500.00) with 1000 shares gives
// 500000. A negative price gives a negative amount, and ResultPanel relies on that sign.
int64_t Amount(int32_t price, bool legA) { return Trunc64(double(price) * double(LegShares(legA)) * 0.01); }

// The bounds are tested before the table is read. A date of 0 marks an empty bar.
bool RowValid(int32_t row) { return row >= SayaSeries.FirstRow && row <= SayaRowLast && SayaBarTable[row].Date != 0; }

// Leg lines of an entry block: bought leg in blue, sold leg in green.
void EntryLegLines(bool legA, bool bought) {
  const int32_t price = legA ? SayaShikakeKabukaA : SayaShikakeKabukaB;
  const int64_t amount = legA ? SayaShikakeGakuA : SayaShikakeGakuB;
  const Color colour = bought ? platform::clBlue : platform::clGreen;
  const std::string& name = legA ? SayaMeigaraNameA : SayaMeigaraNameB;
  const int64_t shares = LegShares(legA);
  // A zero or negative price takes the reverse-trade label, which PanelLine prints in the special
  // colour, red here.
  if (bought) PanelLine(colour, platform::clRed, colour, name, price < 1 ? "現買(逆売)" : "現買");
  else PanelLine(colour, platform::clRed, colour, name, price < 1 ? "空売(逆買)" : "空売");
  if (price != 0) {
    PanelLine(colour, colour, colour, Num2(std::abs(price) * 0.01) + "/" + Num0(double(shares)), "株価/株数");
    PanelLine(colour, colour, colour, Num0(double(amount)), bought ? "買資金" : "売資金");
    // Rounded to units of ten thousand: 1234567 is shown as 123万円.
    PanelLine(colour, colour, colour, Num0(std::nearbyint(amount * 0.0001)) + "万円", bought ? "購入資金" : "空売資金");
  } else {
    PanelLine(colour, colour, colour, "未仕掛/" + Num0(double(shares)), "株価/株数");
    PanelLine(colour, colour, colour, "未仕掛", bought ? "買資金" : "売資金");
  }
}

}  // namespace

// Numbers from 19000101 up are tried as date stamps and shown as a date; if no date comes out,
// they fall through to the plain form. Smaller numbers split at the thousands with the rest padded
// to three digits: 12007 gives "12-007" and 5 gives "0-005".
std::string SayaTamaNoText(int32_t tamaNo) {
  if (tamaNo >= 19000101) {
    const int32_t d = PairStampDate(tamaNo);
    if (d != 0) return DateToYmd(d);
  }
  std::string n = std::to_string(std::abs(tamaNo) % 1000);
  while (n.size() < 3) n = "0" + n;
  return std::to_string(tamaNo / 1000) + "-" + n;
}

// The upper four bits choose the colour, so 0x30 gives entry 3, yellow. The lower four bits of the
// same chart flags are the display switches, and the mask keeps them out of the index, which stays
// within 0 to 15.
Color SayaCurveColor(uint8_t flags) {
  static const Color table[16] = {platform::clRed,    platform::clNavy,   platform::clGreen, platform::clYellow,
                                  platform::clBlack,  platform::clPurple, platform::clTeal,  platform::clAqua,
                                  platform::clMaroon, platform::clOlive,  platform::clGray,  platform::clSilver,
                                  platform::clLime,   platform::clBlue,   platform::clFuchsia, platform::clSilver};
  return table[(flags & 0xF0) >> 4];
}

// Needs the entry prices in shown order and the share counts to be set already; run it again after
// either changes, as the blocks read the stored amounts.
void SayaShikakeGakuSet() {
  SayaShikakeGakuA = Amount(SayaShikakeKabukaA, true);
  SayaShikakeGakuB = Amount(SayaShikakeKabukaB, false);
}

// Example: amounts 500000 and 400000 give an entry spread of 10000 (shown as 100) and an average
// of 45000. With a target ratio of 10 and a stop ratio of 5 the steps are 4500 and 2250, so a
// rising aim has its target at 14500 and its stop at 7750; a falling aim mirrors them to 5500 and
// 12250. Absolute amounts are used, so a reverse trade does not turn the spread over.
SayaEntryFigures SayaEntryFiguresOf(int32_t direction) {
  SayaEntryFigures f;
  f.entrySpread = Trunc64((double(std::llabs(SayaShikakeGakuA)) - double(std::llabs(SayaShikakeGakuB))) * 100 * 0.001);
  f.average = Trunc64((double(std::llabs(SayaShikakeGakuA)) + double(std::llabs(SayaShikakeGakuB))) * 100 * 0.001 * 0.5);
  f.targetStep = Trunc64(SayaTeisu.MokuhyoRatio * double(f.average) * 0.01);
  f.targetSpread = Trunc64(double(f.targetStep) * direction + double(f.entrySpread) + 0.5);
  f.stopStep = Trunc64(SayaTeisu.SongiriRatio * double(f.average) * 0.01 + 0.5);
  f.stopSpread = Trunc64(double(f.entrySpread) - double(f.stopStep) * direction);
  return f;
}

void SayaCrossMark(int32_t x, int32_t y, Color colour) {
  if (!ChartCanvas) return;
  ChartCanvas->SetPenColor(colour);
  ChartCanvas->SetPenWidth((TeisuRec.SayaChartFlags & 2) ? 2 : 1);
  SayaLineDraw(x - 10, y, x + 10, y);
  SayaLineDraw(x, y - 10, x, y + 10);
  ChartCanvas->SetPenWidth(1);
}

// Draws nothing unless bit 1 of the chart flags is on. The direction picks the arrow, red up for 0
// or more and navy down below 0, which is repeated at four heights along the line.
void SayaDateMarkLine(int32_t x, int32_t direction, Color colour, const std::string& label) {
  if (!ChartCanvas || (TeisuRec.SayaChartFlags & 1) == 0) return;
  platform::Canvas& c = *ChartCanvas;
  c.SetPenWidth((TeisuRec.SayaChartFlags & 2) ? 2 : 1);
  c.SetPenColor(colour);
  SayaLineDraw(x, ChartBottom, x, ChartTop);
  c.SetPenWidth(1);
  // The label is left out close to the panel, where it would run into the text; the line and the
  // arrows are still drawn.
  if (x - 5 < Panel.x - 20) TextAt(x - 10, ChartBottom, label, TeisuRec.MojiColor);
  const std::string arrow = direction >= 0 ? "↑" : "↓";
  const Color ac = direction >= 0 ? platform::clRed : platform::clNavy;
  for (int32_t y : {ChartTop + 28, PanelBottom[MacdPanel] + 8, PanelBottom[MacdPanel] - PanelHeight[MacdPanel] - 28,
                    ChartBottom - 15})
    TextAt(x - 5, y, arrow, ac);
}

void SayaTargetLines(int32_t entryX, int32_t endX, int64_t entrySpread, int64_t stopStep, int64_t targetStep,
                     int32_t direction) {
  if (!ChartCanvas) return;
  platform::Canvas& c = *ChartCanvas;
  const int32_t width = (TeisuRec.SayaChartFlags & 2) ? 2 : 1;
  const int32_t entryRow = SayaDateToBar(SayaShikakeDate);
  // With a leg's price missing, the passed spread would rest on one leg alone, so the close spread
  // of the entry bar takes its place when that bar has data.
  if ((SayaShikakeKabukaA == 0 || SayaShikakeKabukaB == 0) && RowValid(entryRow))
    entrySpread = SayaBarTable[entryRow].SayaClose;
  auto level = [&](int64_t v, Color colour) {
    c.SetPenColor(colour);
    const int32_t y = SayaValueToY(v * 0.01);
    SayaLineDraw(entryX, y, endX, y);
  };
  c.SetPenWidth(width);
  level(entrySpread, platform::clAqua);
  const int32_t ey = SayaValueToY(entrySpread * 0.01);
  // Ticks on the entry level at 10, 20 and so on up to 60 days after the entry. A date without a
  // bar is skipped, and the first tick at or past the end of the lines stops the loop.
  for (int32_t days = 10; days <= 60; days += 10) {
    const int32_t row = SayaDateToBar(SayaShikakeDate + days);
    if (row == SayaNoRow) continue;
    const int32_t x = SayaBarToX(row);
    if (x >= endX) break;
    SayaLineDraw(x, ey - 10, x, ey + 10);
  }
  // One and two stop steps against the aim in blue, then one and two target steps with it in red.
  // For an entry of 10000, a stop step of 2250, a target step of 4500 and a rising aim these are
  // 7750, 5500, 14500 and 19000.
  level(Trunc64(double(entrySpread) - double(direction) * stopStep), platform::clBlue);
  level(Trunc64(double(entrySpread) - 2.0 * direction * stopStep), platform::clBlue);
  level(Trunc64(double(entrySpread) + double(direction) * targetStep + 0.5), platform::clRed);
  level(Trunc64(double(entrySpread) + 2.0 * direction * targetStep + 0.5), platform::clRed);
  // the legs' entry values in the leg pane
  if (LegPaneRatio != 0) {
    c.SetPenColor(platform::clAqua);
    for (bool legA : {true, false}) {
      const int32_t price = legA ? SayaShikakeKabukaA : SayaShikakeKabukaB;
      double v = 0;
      // Brings a leg to the scale of the spread, thousands of money: price 50000 with 1000 shares
      // gives 500. An unpriced leg takes the entry bar's close value instead.
      if (price != 0) v = Trunc64(std::abs(price) * double(LegShares(legA)) * 0.001) * 0.01;
      else if (RowValid(entryRow))
        v = (legA ? SayaBarTable[entryRow].CloseValueA : SayaBarTable[entryRow].CloseValueB) * 0.01;
      const int32_t y = SayaLegPanelY(legA ? 0 : 1, v);
      SayaLineDraw(entryX, y, endX, y);
    }
  }
  c.SetPenWidth(1);
  // profit-goal curves
  if (TeisuRec.SayaChartFlags & 8) {
    const int64_t w = SayaEntryFiguresOf(direction).average;
    c.SetPenWidth((TeisuRec.SayaChartFlags & 4) ? 2 : 1);
    c.SetPenColor(SayaCurveColor(TeisuRec.SayaChartFlags));
    const int32_t j = SayaDateToBarIndex(SayaShikakeDate);
    if (j >= 1 && j <= 1000) {  // a date the series cannot place draws no curve
      const int32_t last1000 = SayaBarTable[SayaRowNewest].Date;
      // One curve for each yearly rate; a rate left at 0 is replaced by 300 or 100.
      for (int32_t rate : {SayaTeisu.Nenri1 != 0 ? SayaTeisu.Nenri1 : 300, SayaTeisu.Nenri2 != 0 ? SayaTeisu.Nenri2 : 100}) {
        for (int32_t i = j; i <= j + 60; ++i) {
          int32_t days;
          if (i <= SayaRowNewest) days = SayaBarTable[i].Date - SayaShikakeDate;
          else days = ChartTrunc((i * 7 - 7000) * 0.2) + last1000 - SayaShikakeDate;
          // The yearly gain in proportion to the days held. An average of 45000 at rate 300 gives
          // 26981 after 73 days, added to the entry spread for a rising aim and taken off for a
          // falling one. The test for days also keeps the division away from zero.
          const int64_t gain = days <= 0 ? 0 : Trunc64(rate * double(w) * 0.01 / (365.25 / days) * direction);
          const int32_t x = SayaBarToX(i), y = SayaValueToY((entrySpread + gain) * 0.01);
          if (i == j) c.MoveTo(x, y);
          else c.LineTo(x, y);
        }
      }
    }
    c.SetPenWidth(1);
  }
}

// Expects the entry globals to be filled and TamaBlockDate to hold the exit date, or 0 for none.
// An entry date that no bar matches ends the block after the number line, and SayaPanelBottom then
// keeps its former value.
void SayaShikakeBlock(const std::string& kind, int32_t direction) {
  const SayaPairRecordType& p = Pair();
  Panel.block = kind;
  if (p.TamaNo != 0) {
    TextAt(SayaPanelLeft, Panel.y, "鞘玉番号　：" + SayaTamaNoText(p.TamaNo), TeisuRec.MojiColor);
    Panel.y += LineHeight();
  }
  const int32_t e = SayaDateToBar(SayaShikakeDate);
  if (e <= 0 || e == SayaNoRow) return;
  const int32_t entryX = SayaBarToX(e);
  if (kind == "仮仕掛") {
    SayaDateMarkLine(entryX, direction, platform::clAqua, "仮掛");
    PanelLine(TeisuRec.MojiColor, TeisuRec.MojiColor, TeisuRec.MojiColor, DateToYmd(SayaShikakeDate), "仮仕掛");
  } else {
    SayaDateMarkLine(entryX, direction, TeisuRec.MojiColor, "仕掛");
    // While a provisional entry exists, the real entry gets just its date line on the chart; the
    // text space belongs to the provisional block that SayaPositionBlocks draws next.
    if (p.KariShikakeDate != 0) return;
    PanelLine(TeisuRec.MojiColor, TeisuRec.MojiColor, TeisuRec.MojiColor, DateToYmd(SayaShikakeDate),
              (p.Flags & 0x40) ? "仕掛 ■" : "仕掛");
  }
  // With no exit date, or one that no bar matches, the level lines run 100 pixels to the right of
  // the entry.
  int32_t endX = entryX + 100;
  if (TamaBlockDate != 0) {
    const int32_t r = SayaDateToBar(TamaBlockDate);
    if (r != SayaNoRow) {
      endX = SayaBarToX(r);
      SayaDateMarkLine(endX, direction, platform::clAqua, "決裁");
    }
  }
  const SayaEntryFigures f = SayaEntryFiguresOf(direction);
  if (TeisuRec.SayaChartFlags & 1) SayaTargetLines(entryX, endX, f.entrySpread, f.stopStep, f.targetStep, direction);
  HalfLine();
  if (direction > 0) {
    PanelLine(TeisuRec.MojiColor, TeisuRec.MojiColor, platform::clRed, "上昇狙い", "仕掛条件");
    HalfLine();
    EntryLegLines(true, true);
    HalfLine();
    EntryLegLines(false, false);
  } else {
    PanelLine(platform::clRed, platform::clRed, TeisuRec.MojiColor, "下降狙い", "仕掛条件");
    HalfLine();
    EntryLegLines(true, false);
    HalfLine();
    EntryLegLines(false, true);
  }
  HalfLine();
  // Spread, target and stop need both legs, so a dash is shown as long as one price is missing.
  const bool priced = SayaShikakeKabukaA != 0 && SayaShikakeKabukaB != 0;
  const Color t = TeisuRec.MojiColor;
  PanelLine(t, t, t, priced ? Num1(f.entrySpread * 0.01) : "－", "仕掛鞘");
  PanelLine(t, t, t, priced ? Num2(f.targetSpread * 0.01) + "/" + Num2(f.targetStep * 0.01) : "－", "目標鞘/刻");
  const int64_t stopShown = direction > 0 ? f.entrySpread - f.stopStep : f.stopStep + f.entrySpread;
  PanelLine(t, t, t, priced ? Num2(stopShown * 0.01) + "/" + Num2(f.stopStep * 0.01) : "－", "損切鞘/刻");
  // ResultPanel starts at this height, also on a later mouse move that does not draw this block
  // again.
  SayaPanelBottom = Panel.y;
}

namespace {

// The result lines of an exit or a valuation.
void ResultPanel(const std::string& kind, int32_t direction, int32_t exitA, int32_t exitB) {
  int64_t entryA = SayaShikakeGakuA, entryB = SayaShikakeGakuB;
  int64_t amountA = Amount(exitA, true), amountB = Amount(exitB, false);
  // A negative entry amount is a reverse trade. The exit is turned negative as well, so the same
  // profit formulas hold: bought at -500000 with an exit of 520000 gives -520000 - (-500000) =
  // -20000, a loss because the price rose.
  if (entryA < 0) {
    exitA = -exitA;
    amountA = -amountA;
  }
  if (entryB < 0) {
    exitB = -exitB;
    amountB = -amountB;
  }
  Panel.y = SayaPanelBottom;
  Panel.block = kind;
  const bool bothEntries = SayaShikakeKabukaA != 0 && SayaShikakeKabukaB != 0;
  // Half the sum when both legs have a price. With one leg missing its amount is 0, so the sum is
  // already the capital of the other leg and is not halved.
  const int64_t average = bothEntries ? Trunc64((std::llabs(entryA) + std::llabs(entryB)) * 0.5)
                                      : std::llabs(entryA) + std::llabs(entryB);
  SayaKessaiSaya = Trunc64((double(amountA) - double(amountB)) * 100 * 0.001 + 0.5);
  const Color t = TeisuRec.MojiColor;
  if (kind != "値洗") {
    Panel.y += ChartTrunc(15 * 1.5);
    TextAt(Panel.x - 10, Panel.y, std::string(23, '*'), platform::clRed);
  } else {
    Panel.y += 7;
  }
  const std::string firstLabel = kind;
  const int32_t days = SayaKessaiDate != 0 && SayaShikakeDate != 0 ? SayaKessaiDate - SayaShikakeDate : 0;
  PanelLine(platform::clRed, platform::clRed, t, DateToYmd(SayaKessaiDate), firstLabel);
  // The bought leg earns exit less entry and the sold leg entry less exit. With a rising aim, A
  // going from 500000 to 520000 earns 20000 and B going from 400000 to 390000 earns 10000.
  const int64_t profitA = direction > 0 ? amountA - entryA : entryA - amountA;
  const int64_t profitB = direction > 0 ? entryB - amountB : amountB - entryB;
  auto rateText = [](int64_t profit, int64_t entry) {
    return Num0(double(profit)) + "/" + Num1(entry == 0 ? 0.0 : double(profit) / double(std::llabs(entry)) * 100) + "%";
  };
  auto legLines = [&](bool legA, bool soldBack) {
    const Color colour = soldBack ? platform::clBlue : platform::clGreen;
    const int32_t price = legA ? exitA : exitB;
    const int64_t amount = legA ? amountA : amountB;
    const int64_t profit = legA ? profitA : profitB;
    const int64_t entry = legA ? entryA : entryB;
    // PanelLine moves the cursor on, so the height is kept for the amount in ten thousands that is
    // added on the same line.
    const int32_t lineY = Panel.y;
    PanelLine(colour, colour, colour, price != 0 ? Num2(price * 0.01) : "未決裁", soldBack ? "売埋株価" : "買埋株価");
    TextAt(Panel.x + 110, lineY, "(" + Num0(std::trunc(std::llabs(amount) / 10000.0)) + "万)", colour);
    PanelLine(colour, colour, colour, Num0(double(amount)), soldBack ? "売埋資金" : "買埋資金");
    PanelLine(colour, colour, profit >= 1 ? platform::clRed : platform::clBlack,
              entry != 0 ? rateText(profit, entry) : "未仕掛    ", soldBack ? "買利益" : "売利益");
  };
  if (direction > 0) {
    legLines(true, true);
    legLines(false, false);
  } else {
    legLines(true, false);
    legLines(false, true);
  }
  if (exitA != 0 && exitB != 0) {
    const std::string label = kind == "決裁" || kind == "決裁期日" ? "決裁鞘" : kind == "目達" ? "目達鞘" : "値洗鞘";
    PanelLine(t, t, t, Num2(SayaKessaiSaya * 0.01), label);
  }
  if (kind == "決裁" || kind == "目達" || kind == "決裁期日") PanelLine(t, t, t, Num0(double(average)), "平均資金");
  HalfLine();
  SayaSoneki = profitA + profitB;
  // Shares the exit money plus the whole result would buy at the exit price: (520000 + 30000) /
  // 520 gives 1057. An exit price of 0 gives 0 and avoids the division.
  const int64_t nextA = exitA != 0 ? Trunc64((amountA + SayaSoneki) / (exitA * 0.01)) : 0;
  const int64_t nextB = exitB != 0 ? Trunc64((amountB + SayaSoneki) / (exitB * 0.01)) : 0;
  // Works out as the result of holding both legs bought: for either aim the terms reduce to the
  // change of A plus the change of B. In the example above it is 20000 - 10000 = 10000.
  SayaHeikouSoneki = direction > 0 ? profitA - profitB : profitB - profitA;
  PanelLine(platform::clRed, platform::clRed, t, DateToYmd(SayaKessaiDate), firstLabel);
  if (SayaSoneki >= 1) PanelLine(platform::clRed, platform::clRed, platform::clRed, Num0(double(SayaSoneki)), "利益");
  else PanelLine(t, t, t, Num0(double(SayaSoneki)), SayaSoneki == 0 ? "利益" : "損失");
  if (average != 0) {
    const double r = double(SayaSoneki) / double(average) * 100;
    // The result rate is scaled to 365 days: 30000 on an average of 450000 over 73 days is 6.67
    // percent, so 33 a year. A trade of 0 days has no yearly rate and shows a dash.
    const std::string perYear = days == 0 ? "/－" : "/" + Num0(std::trunc(r / std::abs(days) * 365));
    PanelLine(t, t, SayaSoneki >= 1 ? platform::clRed : t, Num1(r) + "%" + perYear, " 率%/年間");
    PanelLine(t, t, t, std::to_string(days) + "日", "仕掛日数");
  }
  PanelLine(t, t, t, Num0(double(nextA)) + "株", " 次株数A");
  PanelLine(t, t, t, Num0(double(nextB)) + "株", " 次株数B");
  if (kind != "値洗") {
    TextAt(Panel.x - 10, Panel.y, std::string(23, '*'), platform::clRed);
    Panel.y += LineHeight();
    // Moves the start down, so that the valuation of the bar under the mouse comes below the exit
    // block. A valuation leaves this height alone and can thus be rewritten in the same place.
    SayaPanelBottom = Panel.y;
    const SayaPairRecordType& p = Pair();
    if (p.KariShikakeDate != 0 && p.KariKessaiDate != 0) SayaKariClosed = 1;
  } else {
    HalfLine();
    const bool gain = SayaHeikouSoneki >= 1;
    PanelLine(gain ? platform::clRed : t, gain ? platform::clRed : t, gain ? platform::clRed : t,
              Num0(double(SayaHeikouSoneki)), gain ? "並行利益" : "並行損失");
    if (average != 0) {
      const double r = double(SayaHeikouSoneki) / double(average) * 100;
      const std::string perYear = days == 0 ? "/－" : "/" + Num0(std::trunc(r / std::abs(days) * 365));
      PanelLine(t, t, t, Num1(r) + "%" + perYear, " 率%/年間");
    }
  }
}

}  // namespace

// Needs SayaKessaiDate and the exit prices set, and the caller must clear the date only
// afterwards, since SayaNearaiRecord at the end still reads it. An exit date that no bar matches
// returns early, with neither panel nor record.
void SayaKessaiBlock(const std::string& kind, int32_t direction) {
  const int64_t amountA = Amount(SayaKessaiKabukaA, true), amountB = Amount(SayaKessaiKabukaB, false);
  SayaKessaiSaya = Trunc64((double(amountA) - double(amountB)) * 100 * 0.001 + 0.5);
  const int32_t row = SayaKessaiDate != 0 ? SayaDateToBar(SayaKessaiDate) : LoadedBarCount;
  if (row <= 0 || row == SayaNoRow) return;
  const int32_t x = SayaBarToX(row);
  // Taken before ResultPanel, which stores its own value in SayaKessaiSaya.
  const int32_t y = SayaValueToY(SayaKessaiSaya * 0.01);
  if (direction != 0) ResultPanel(kind, direction, SayaKessaiKabukaA, SayaKessaiKabukaB);
  if (SayaKessaiKabukaA != 0 && SayaKessaiKabukaB != 0 && (TeisuRec.SayaChartFlags & 1)) {
    // SayaSoneki is the result that ResultPanel has just worked out, so this test has to follow
    // it.
    if (SayaSoneki > 0) {
      const int32_t s = FontSize();
      TextAt(x + 10, y - s, "☆", platform::clRed);
      TextAt(x + 10 + s, y - s, "♪", platform::clRed);
      TextAt(x + 10 + 2 * s, y - 2 * s, "♪", platform::clRed);
    }
    // ResultPanel leaves a signed spread when a leg is a reverse trade; the cross belongs at the
    // spread of the absolute amounts, so it is worked out again.
    SayaKessaiSaya = Trunc64((std::llabs(amountA) - double(std::llabs(amountB))) * 100 * 0.001);
    SayaCrossMark(x, SayaValueToY(SayaKessaiSaya * 0.01), platform::clRed);
  }
  // a trade closed by a click goes into the results book that follows the chart
  SayaNearaiRecord();
}

// Writes the valuation text alone, with no marks on the chart, for whatever exit date and prices
// the caller has put in the globals.
void SayaNearaiBlock(int32_t direction) {
  const int32_t row = SayaDateToBar(SayaKessaiDate);
  if (row <= 0 || row == SayaNoRow) return;
  ResultPanel("値洗", direction, SayaKessaiKabukaA, SayaKessaiKabukaB);
}

namespace {

// A valuation at the bar under the mouse, when that bar has a date.
void MarkerValuation(int32_t direction) {
  if (!RowValid(MarkerBarIndex)) return;
  const SayaBarRecordType& r = SayaBarTable[MarkerBarIndex];
  // The bar's closes stand in for an exit. They are passed as absolute values because ResultPanel
  // puts the sign back from the entry. The date returns to 0 afterwards, as 0 means that there is
  // no exit.
  SayaKessaiDate = r.Date;
  SayaKessaiKabukaA = std::abs(r.CloseA);
  SayaKessaiKabukaB = std::abs(r.CloseB);
  SayaNearaiBlock(direction);
  SayaKessaiDate = 0;
}

// Takes prices in the record's stored order. The amounts are worked out last, from the reordered
// prices.
void EntryState(int32_t date, int32_t first, int32_t second) {
  SayaShikakeDate = date;
  ShownOrder(first, second, SayaShikakeKabukaA, SayaShikakeKabukaB);
  SayaShikakeGakuSet();
}

// For a pair with no entry at all: the last visible bar is treated as the entry, so the panel
// shows what the legs would cost there. This overwrites the entry globals and moves MarkerBarIndex
// to that bar; a bar without data leaves just the number line.
void PlanPanel() {
  const SayaPairRecordType& p = Pair();
  const Color t = TeisuRec.MojiColor;
  Panel.y += 15;
  Panel.block = "鞘玉番号";
  if (p.TamaNo != 0) PanelLine(t, t, t, SayaTamaNoText(p.TamaNo), "鞘玉番号");
  MarkerBarIndex = ViewLastBar;
  if (!RowValid(ViewLastBar)) return;
  const SayaBarRecordType& r = SayaBarTable[ViewLastBar];
  SayaShikakeDate = r.Date;
  SayaShikakeKabukaA = r.CloseA;
  SayaShikakeKabukaB = r.CloseB;
  SayaShikakeGakuSet();
  Panel.block = "仕掛";
  PanelLine(t, t, t, DateToYmd(r.Date), "仕掛");
  Panel.y += 7;
  Panel.block = "銘柄";
  for (bool legA : {true, false}) {
    const Color c = legA ? LegAColor : LegBColor;
    const int32_t price = legA ? SayaShikakeKabukaA : SayaShikakeKabukaB;
    PanelLine(c, c, c, legA ? SayaMeigaraNameA : SayaMeigaraNameB, "銘柄");
    if (price != 0) {
      PanelLine(c, c, c, Num2(price * 0.01) + "/" + Num0(double(LegShares(legA))), "株価/株数");
      PanelLine(c, c, platform::clRed,
                Num0(std::nearbyint((legA ? SayaShikakeGakuA : SayaShikakeGakuB) * 0.0001)) + "万円", "資金");
    }
    if (legA) Panel.y += 15;
  }
}

}  // namespace

// A nonzero full draws everything from the top. With 0 the entry and exit blocks are skipped and
// the valuation is written over its last place, which relies on the SayaPanelBottom left by an
// earlier full pass.
void SayaPositionBlocks(uint8_t full) {
  const SayaPairRecordType& p = Pair();
  Panel.x = (ChartCanvas ? ChartCanvas->Width() : 0) - 170;
  Panel.y = 15;
  Panel.block.clear();
  Panel.rewrite = !full;
  SayaPanelLeft = SayaChartRight + 20;
  if (p.ShikakeDate != 0) {
    const int32_t direction = (p.Flags & 2) ? -1 : 1;
    EntryState(p.ShikakeDate, p.ShikakeKabukaA, p.ShikakeKabukaB);
    if (SayaShikakeKabukaA == 0 || SayaShikakeKabukaB == 0) return;  // an entry without its prices draws nothing
    if (full) {
      // TamaBlockDate passes the exit date to the entry block, which ends its level lines there.
      // It is cleared straight after, so it does not leak into another block.
      TamaBlockDate = p.KessaiDate;
      SayaShikakeBlock("仕掛", direction);
      TamaBlockDate = 0;
    }
    // A provisional entry takes over the panel, so the real trade's exit and valuation are left
    // out while there is one.
    if (p.KariShikakeDate == 0) {
      if (full && p.KessaiDate != 0) {
        SayaKessaiDate = p.KessaiDate;
        int32_t a = 0, b = 0;
        ShownOrder(p.KessaiKabukaA, p.KessaiKabukaB, a, b);
        SayaKessaiKabukaA = std::abs(a);
        SayaKessaiKabukaB = std::abs(b);
        SayaKessaiBlock("決裁期日", direction);
        SayaKessaiDate = 0;
      }
      MarkerValuation(direction);
    }
  }
  if (p.KariShikakeDate != 0) {
    // The provisional trade has its own aim, in bit 4; bit 2 belongs to the real entry.
    const int32_t direction = (p.Flags & 4) ? -1 : 1;
    EntryState(p.KariShikakeDate, p.KariShikakeKabukaA, p.KariShikakeKabukaB);
    if (full) {
      // The real entry's block may have moved the cursor down by its number line, so the
      // provisional block goes back to the top and writes over the same place.
      Panel.y = 15;
      TamaBlockDate = p.KariKessaiDate;
      SayaShikakeBlock("仮仕掛", direction);
      if (TamaBlockDate != 0) {
        SayaKessaiDate = p.KariKessaiDate;
        int32_t a = 0, b = 0;
        ShownOrder(p.KariKessaiKabukaA, p.KariKessaiKabukaB, a, b);
        SayaKessaiKabukaA = std::abs(a);
        SayaKessaiKabukaB = std::abs(b);
        SayaKessaiBlock("仮決裁", direction);
        SayaKessaiDate = 0;
      }
      TamaBlockDate = 0;
    }
    // Runs on mouse moves too, and values the provisional trade, since EntryState has just
    // replaced the real entry in the globals.
    MarkerValuation(direction);
  } else if (p.ShikakeDate == 0) {
    PlanPanel();
  }
}
