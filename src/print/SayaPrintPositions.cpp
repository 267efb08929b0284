// The current pair's position on the spread page: entry and exit marks with
// the aim arrows, the plan levels (target, add-on, stop) with day ticks, the
// interest curves and the table right of the chart.
#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/SayaPrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "print/ChrtPrnt.h"
#include "print/SayaPrint.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;
constexpr Color kAqua = 0xFFFF00, kGreen = 0x008000;

// Row 0 does not count as a bar here, and the upper limit is SayaRowLast, which may differ from
// the newest dated row.
bool Readable(int32_t i) { return i >= 1 && i <= SayaRowLast; }
void Pen(Color c) {
  if (PrintCanvas) PrintCanvas->SetPenColor(c);
}
std::string Num0(double v) {
  std::string s = FormatNum2(v, 0);
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a);
}
// Without the hook the date resolves to SayaNoRow, so callers have to cope with a row that is not
// a bar.
int32_t DateToBar(int32_t d) {
  const SayaPrintLinkType& ops = SayaPrintOps();
  return ops.DateToBar ? ops.DateToBar(d) : SayaNoRow;
}
// Without the hook every level falls on y 0; drawing goes on regardless.
int32_t ValueY(double v) {
  const SayaPrintLinkType& ops = SayaPrintOps();
  return ops.ValueToY ? ops.ValueToY(v) : 0;
}

// The entry as the page prints it.
struct Entry {
  // Shared by the entry and exit steps. SpreadPrintPositions sets dir, EntryBlock fills the rest,
  // and ExitBlock then reads it, so that order must be kept. dir is 1 when leg A is bought and B
  // sold short, and -1 for the reverse.
  int32_t dir = 1, x = 0, bar = 0;
  SpreadPositionFigures f;
} entry;

// Works from the SayaShikake date and prices and from entry.dir, all of which the caller must set
// first. The mark is attempted in any case, while the table rows depend on the panel state and the
// ZenGamenFlags bit.
void EntryBlock(const SayaPairRecordType& p) {
  entry.f = SpreadPositionFiguresOf(SayaShikakeKabukaA, SayaShikakeKabukaB, entry.dir);
  entry.bar = DateToBar(SayaShikakeDate);
  entry.x = SayaPrintBarX(entry.bar);
  SetPrintPenWidth(1);
  SpreadPrintPositionMark(entry.x, entry.dir, kAqua, "掛");
  if (PlanPanelState < 1 && (TeisuRec.ZenGamenFlags & 1)) {
    const Color t = TeisuRec.MojiColor;
    const std::string section = (p.Flags & 64) ? "仕掛 ■" : "仕掛";
    std::string label = section;
    // The prefix appears when the provisional date equals the entry date in use, which is the case
    // whenever the provisional entry was chosen.
    if (p.KariShikakeDate == SayaShikakeDate) label = "仮" + section;
    SpreadPrintTableRow(t, t, DateToYmd(SayaShikakeDate), label);
    SpreadPrintTableY += ChartTrunc(SpreadPrintRowHeight * 0.25);
    // Prices are held times 100 and share counts in trading units: a price of 123400 with 3 units
    // of 100 prints as "1234/300".
    const std::string sharesA = Num0(SayaShikakeKabukaA * 0.01) + "/" + Num0(double(SayaTaniKabusuA) * SayaUnitA);
    const std::string sharesB = Num0(SayaShikakeKabukaB * 0.01) + "/" + Num0(double(SayaTaniKabusuB) * SayaUnitB);
    const Color red = platform::clRed, blue = platform::clBlue;
    // Blue rows are the bought leg and green rows the leg sold short, so the two branches swap the
    // colours along with the captions.
    if (entry.dir == 1) {
      SpreadPrintTableRow(red, red, "上昇狙い", "仕掛条件");
      SpreadPrintTableRow(blue, blue, SayaMeigaraNameA, "現買");
      SpreadPrintTableRow(blue, blue, sharesA, "株価/株数");
      SpreadPrintTableRow(blue, blue, Num0(double(entry.f.capitalA)), "買資金");
      SpreadPrintTableRow(kGreen, kGreen, SayaMeigaraNameB, "空売");
      SpreadPrintTableRow(kGreen, kGreen, sharesB, "株価/株数");
      SpreadPrintTableRow(kGreen, kGreen, Num0(double(entry.f.capitalB)), "売資金");
    } else {
      SpreadPrintTableRow(red, red, "下降狙い", "仕掛条件");
      SpreadPrintTableRow(kGreen, kGreen, SayaMeigaraNameA, "空売");
      SpreadPrintTableRow(kGreen, kGreen, sharesA, "株価/株数");
      SpreadPrintTableRow(kGreen, kGreen, Num0(double(entry.f.capitalA)), "売資金");
      SpreadPrintTableY += ChartTrunc(SpreadPrintRowHeight * 0.25);
      SpreadPrintTableRow(blue, blue, SayaMeigaraNameB, "現買");
      SpreadPrintTableRow(blue, blue, sharesB, "株価/株数");
      SpreadPrintTableRow(blue, blue, Num0(double(entry.f.capitalB)), "買資金");
    }
  }
  // An open position: the plan runs from the entry to the bar the plan length
  // later (the newest bar at most), whatever the aim.
  if (p.KessaiDate == 0) {
    const int32_t days = SayaTeisu.TorikumiDays > 0 ? SayaTeisu.TorikumiDays : 45;
    // The length is added to a row index and so counts bars: an entry at row 980 with length 45
    // would reach 1025 and is cut to SayaRowNewest.
    const int32_t end = std::min(entry.bar + days, SayaRowNewest);
    SpreadPrintPlanLines(entry.x, SayaPrintBarCentre(end), entry.f.spread, entry.f.target, entry.f.addOn, entry.f.stop);
  }
}

// The exit mark and the plan lines up to it; the exit's x and spread.
void ExitBlock(const std::string& label, int32_t& exitX, int64_t& exitSpread) {
  const SpreadPositionFigures f = SpreadPositionFiguresOf(SayaKessaiKabukaA, SayaKessaiKabukaB, entry.dir);
  exitSpread = f.spread;
  const int32_t bar = SayaKessaiDate != 0 ? DateToBar(SayaKessaiDate) : LoadedBarCount;
  exitX = SayaPrintBarCentre(bar);
  SpreadPrintPositionMark(exitX, entry.dir, kGreen, label);
  // The levels passed are those of the entry, not of the exit figures computed above, because the
  // plan stays fixed once the position is opened.
  SpreadPrintPlanLines(entry.x, exitX, entry.f.spread, entry.f.target, entry.f.addOn, entry.f.stop);
}

// The legs' closes (x 100) at a date: its bar, or the newest dated bar before it.
bool ClosesAt(int32_t date, int32_t& a, int32_t& b) {
  // Starts at the date's row, capped at the newest, and walks back over rows that are undated or
  // later than the date. If row 1 is passed without a match, a and b keep their values and the
  // caller draws no exit.
  int32_t bar = std::min(DateToBar(date), SayaRowNewest);
  for (; bar >= 1; --bar) {
    const SayaBarRecordType& r = SayaBarTable[bar];
    if (r.Date != 0 && r.Date <= date) {
      a = r.CloseA;
      b = r.CloseB;
      return true;
    }
  }
  return false;
}

}  // namespace

// Turns two leg prices (x 100) into capital, spread and levels. At 100000 with 2 units of 100,
// capitalA is 200000; at 50000 with 3 units of 100, capitalB is 150000. The spread is then 5000
// and half, the scaled mean of the two capitals, is 17500.
SpreadPositionFigures SpreadPositionFiguresOf(int32_t a, int32_t b, int32_t dir) {
  SpreadPositionFigures f;
  f.capitalA = int64_t(std::trunc(double(a) * SayaTaniKabusuA * SayaUnitA * 0.01));
  f.capitalB = int64_t(std::trunc(double(b) * SayaTaniKabusuB * SayaUnitB * 0.01));
  f.spread = int64_t(std::trunc(double(f.capitalA - f.capitalB) * 100 * 0.001));
  f.half = int64_t(std::trunc(double(f.capitalA + f.capitalB) * 100 * 0.001 * 0.5));
  // The target lies in the direction of the aim. With spread 5000, half 17500 and ratio 10 the
  // step is 1750, giving 6750 for dir 1 and 3250 for dir -1.
  f.target = int64_t(std::trunc(std::trunc(SayaTeisu.MokuhyoRatio * double(f.half) * 0.01) * dir + double(f.spread)));
  // Add-on and stop lie on the opposite side of the spread from the target: a ratio of 5 puts the
  // level at 4125 for dir 1. With its flag off, a level keeps the struct's initial value, so
  // readers test the same flag before using it.
  if (SayaTeisu.MasiDamaFlags & 1)
    f.addOn = int64_t(std::trunc(double(f.spread) - std::trunc(SayaTeisu.MasiDamaRatio * double(f.half) * 0.01) * dir));
  if (SayaTeisu.TettaiFlags & 4)
    f.stop = int64_t(std::trunc(double(f.spread) - std::trunc(SayaTeisu.SongiriRatio * double(f.half) * 0.01) * dir));
  return f;
}

Color SpreadCurveColour(uint8_t flags) {
  static constexpr Color kColours[16] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x000000, 0x800080,
                                         0x808000, 0xFFFF00, 0x000080, 0x008080, 0x808080, 0xC0C0C0,
                                         0x00FF00, 0xFF0000, 0xFF00FF, 0xC0C0C0};
  // The upper four bits select the colour. Shifting an 8-bit value by four leaves 0 to 15, so the
  // index always fits the table; flags 0x29 pick entry 2.
  return kColours[flags >> 4];
}

void SpreadPrintTableRow(Color labelColour, Color valueColour, const std::string& value, const std::string& label) {
  if (!PrintCanvas || (TeisuRec.ZenGamenFlags & 1) == 0) return;
  // The position moves down before printing, so SpreadPrintTableY names the last row used and
  // callers can add a gap by increasing it. When the table is switched off, it does not move.
  SpreadPrintTableY += SpreadPrintRowHeight;
  const int32_t x = SayaChartRight + 100;
  // the value column 350 dots right of the labels, or further when the
  // widest label needs it (on a fine printer)
  int32_t valueX = x + std::max(350, PrintCanvas->TextWidth("株価/株数 "));
  PrintCanvas->SetFontColor(labelColour);
  SpreadPrintText(x, SpreadPrintTableY, label + "      ");
  PrintCanvas->SetFontColor(valueColour);
  const int32_t w = PrintCanvas->TextWidth(value);
  if (valueX + w > PageWidth) {
    // a value too wide for the rest of the line takes the next line, ending
    // at the page's edge
    SpreadPrintTableY += SpreadPrintRowHeight;
    // A value wider than the whole space starts at the label column and runs over the page edge,
    // so that it does not reach back into the chart.
    valueX = std::max(x, PageWidth - w);
  }
  SpreadPrintText(valueX, SpreadPrintTableY, value);
  PrintCanvas->SetFontColor(TeisuRec.MojiColor);
}

// Bit 1 of SayaChartFlags shows the marks and bit 2 thickens them; SpreadPrintPositionMark follows
// the same two bits.
void SpreadPrintCross(int32_t x, int32_t y, Color colour) {
  const uint8_t f = TeisuRec.SayaChartFlags;
  if ((f & 1) == 0 || !PrintCanvas) return;
  Pen(colour);
  SetPrintPenWidth((f & 2) ? 1 : 0);
  PrintLine(x - 100, y, x + 100, y);
  PrintLine(x, y - 100, x, y + 100);
}

void SpreadPrintPositionMark(int32_t x, int32_t dir, Color colour, const std::string& label) {
  const uint8_t f = TeisuRec.SayaChartFlags;
  if ((f & 1) == 0 || !PrintCanvas) return;
  Pen(colour);
  SetPrintPenWidth((f & 2) ? 1 : 0);
  PrintLine(x, ChartBottom, x, ChartTop);
  PrintCanvas->SetFontColor(colour);
  SpreadPrintText(x - 30, ChartTop, label);
  // The label text itself decides whether arrows are drawn, so rewording an entry label would drop
  // them. The exit labels do not match and get just the vertical line.
  if (label == "掛" || label == "増") {
    // the arrow under the label a text line down at least
    const int32_t line = SpreadPrintLineStep();
    // One arrow goes 200 dots below the MACD panel and one 200 above its top: bottom 6000 and
    // height 800 give 6200 and 5000.
    const int32_t low1 = PanelBottom[MacdPanel] + 200, low2 = PanelBottom[MacdPanel] - PanelHeight[MacdPanel] - 200;
    const std::string arrow = dir > 0 ? "↑" : "↓";
    PrintCanvas->SetFontColor(dir > 0 ? platform::clRed : platform::clBlue);
    SpreadPrintText(x - 30, ChartTop + std::max(dir > 0 ? 70 : 200, line), arrow);
    SpreadPrintText(x - 30, low1, arrow);
    SpreadPrintText(x - 30, low2, arrow);
  }
  PrintCanvas->SetFontColor(TeisuRec.MojiColor);
}

// Draws the levels from x a to x b; the amounts are x 100 and are scaled down before ValueY. It
// also reads the current pair and the entry date from shared state, so CurSayaIndex must already
// be a valid list index.
void SpreadPrintPlanLines(int32_t a, int32_t b, int64_t s, int64_t target, int64_t addOn, int64_t stop) {
  if (!PrintCanvas) return;
  const uint8_t f = TeisuRec.SayaChartFlags;
  const uint8_t bold = (f & 2) ? 1 : 0;
  SetPrintPenWidth(bold);
  Pen(kAqua);
  const int32_t y = ValueY(s * 0.01);
  PrintLine(a, y, b, y);
  // Ticks on the spread line mark each tenth day after the entry, up to 60. Later ticks lie
  // further right, so the loop ends at the first one that reaches b.
  for (int32_t k = 10; k <= 60; k += 10) {
    const int32_t tx = SayaPrintBarX(DateToBar(SayaShikakeDate + k));
    if (tx >= b) break;
    PrintLine(tx, y + 10, tx, y - 10);
  }
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  // For a real entry that is still open, the spread line runs on to the chart's right edge. A
  // provisional entry normally fails the date comparison.
  if (p.ShikakeDate == SayaShikakeDate && p.KessaiDate == 0) {
    PrintCanvas->SetPenWidth(1);
    PrintLine(b, y, SayaChartRight, y);
    SetPrintPenWidth(bold);
  }
  Pen(platform::clRed);
  const int32_t ty = ValueY(target * 0.01);
  // A short plan still gets a target line of 500 dots: from 1000 to 1200 it is drawn as far as
  // 1500.
  PrintLine(a, ty, b - a < 500 ? a + 500 : b, ty);
  if (SayaTeisu.MasiDamaFlags & 1) {
    Pen(kGreen);
    const int32_t yy = ValueY(addOn * 0.01);
    PrintLine(a, yy, b, yy);
  }
  if (SayaTeisu.TettaiFlags & 4) {
    Pen(platform::clBlue);
    const int32_t yy = ValueY(stop * 0.01);
    PrintLine(a, yy, b, yy);
  }
  SpreadPrintCross(a + ChartRound(SayaBarWidth * 0.5), y, kGreen);
  if (f & 8) {
    PrintCanvas->SetPenWidth((f & 4) ? 2 : 1);
    Pen(SpreadCurveColour(f));
    const int32_t e = DateToBar(SayaShikakeDate);
    const int32_t date1000 = SayaBarTable[SayaRowNewest].Date;
    const int32_t dir = (p.Flags & 2) ? -1 : 1;
    // The half figure does not depend on dir, which is needed below for the side on which the
    // interest is added.
    const int64_t t = SpreadPositionFiguresOf(SayaShikakeKabukaA, SayaShikakeKabukaB, dir).half;
    for (int32_t rate : {SayaTeisu.Nenri1, SayaTeisu.Nenri2}) {
      bool have = false;
      int32_t px = 0, py = 0;
      for (int32_t i = e; i <= e + 60; ++i) {
        int32_t days = 0;
        if (i <= SayaRowNewest) {
          // An unreadable row is left out and the curve joins its neighbours directly.
          if (!Readable(i)) continue;
          days = SayaBarTable[i].Date - SayaShikakeDate;
        } else {
          // Rows past the newest have no date, so each counts as 1.4 calendar days, seven days to
          // five bars. The count starts from row 1000: row 1005 is date1000 plus 7, and the curve
          // continues smoothly when the newest row is 1000.
          days = ChartTrunc((7.0 * i - 7000) * 0.2) + date1000 - SayaShikakeDate;
        }
        // Simple yearly interest in percent on half: rate 3, half 17500 and 70 days give 525 /
        // 5.218, cut to 100, and -100 when dir is -1. Days of 0 or less cost nothing, which also
        // avoids dividing by zero.
        const int64_t cost = days <= 0 ? 0 : int64_t(std::trunc(rate * double(t) * 0.01 / (365.25 / days) * dir));
        const int32_t x = SayaPrintBarX(i), yy = ValueY((s + cost) * 0.01);
        if (have) PrintLine(px, py, x, yy);
        have = true;
        px = x;
        py = yy;
      }
    }
  }
  SetPrintPenWidth(0);
}

void SpreadPrintPositions() {
  // rows a text line apart at least, the first under the heading's line
  SpreadPrintRowHeight = SpreadPrintLineStep(70);
  SpreadPrintTableY = std::max(50, ChartTop - SpreadPrintRowHeight);
  if (CurSayaIndex < 1 || CurSayaIndex > SayaListCount) return;
  // A reference, not a copy: clearing the provisional date further down changes the list table
  // itself.
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  if (p.ShikakeDate == 0 && p.KariShikakeDate == 0) return;
  // A real entry takes precedence over a provisional one. Either way the values go into the
  // SayaShikake fields, from which EntryBlock and the plan lines work.
  if (p.ShikakeDate != 0) {
    SetPrintPenWidth(1);
    SayaShikakeDate = p.ShikakeDate;
    SayaShikakeKabukaA = p.ShikakeKabukaA;
    SayaShikakeKabukaB = p.ShikakeKabukaB;
  } else {
    SetPrintPenWidth(0);
    SayaShikakeDate = p.KariShikakeDate;
    // A negative provisional date is reset to 0 in both the record and the shared field, and
    // nothing is drawn for the pair.
    if (SayaShikakeDate < 0) {
      p.KariShikakeDate = 0;
      SayaShikakeDate = 0;
      return;
    }
    SayaShikakeKabukaA = p.KariShikakeKabukaA;
    SayaShikakeKabukaB = p.KariShikakeKabukaB;
  }
  // Must be set before EntryBlock, whose figures, arrows and table all depend on the direction.
  entry.dir = (p.Flags & 2) ? -1 : 1;
  EntryBlock(p);
  int32_t exitX = 0;
  int64_t exitSpread = 0;
  bool exited = false;
  if (p.KessaiDate != 0) {
    SayaKessaiDate = p.KessaiDate;
    SayaKessaiKabukaA = p.KessaiKabukaA;
    SayaKessaiKabukaB = p.KessaiKabukaB;
    ExitBlock("決裁", exitX, exitSpread);
    exited = true;
  } else if (SayaKessaiDate != 0) {
    // the provisional exit values the position at the legs' closes of its date
    int32_t a = 0, b = 0;
    if (ClosesAt(SayaKessaiDate, a, b)) {
      SayaKessaiKabukaA = a;
      SayaKessaiKabukaB = b;
      ExitBlock("仮決裁", exitX, exitSpread);
      exited = true;
    }
  }
  // exitX and exitSpread are filled by ExitBlock alone, so the cross is skipped when no exit was
  // drawn. It sits at the exit's own spread, not at a plan level.
  if (exited) SpreadPrintCross(exitX + ChartRound(SayaBarWidth), ValueY(exitSpread * 0.01), platform::clRed);
  // Runs after the exit has been drawn, so the marker bar does not affect this pass. Its date and
  // closes replace the shared exit values, and a later call for a pair without an exit date takes
  // that date as its provisional exit.
  if (Readable(MarkerBarIndex) && SayaBarTable[MarkerBarIndex].Date != 0) {
    SayaKessaiDate = SayaBarTable[MarkerBarIndex].Date;
    SayaKessaiKabukaA = SayaBarTable[MarkerBarIndex].CloseA;
    SayaKessaiKabukaB = SayaBarTable[MarkerBarIndex].CloseB;
  }
  SetPrintPenWidth(0);
}
