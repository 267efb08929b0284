// The trade plan on a printed chart: the what-if marker (entry, add-ons,
// exit) or the plans kept with the stock ("固定", "固定2", "指南"), as rows in
// the page's free column right of the chart and as markers and level lines on
// the price area. Prices are hundredths of a yen unless yen is said. The row
// step, columns and offsets follow the printer font (13 screen pixels = one
// printer line).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "print/ChrtPrnt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// Helpers reach the page through this without a null test; PrintTradePlanPanel returns early when
// PrintCanvas is null, so nothing here may run before that check.
platform::Canvas& C() { return *PrintCanvas; }

// State handed from step to step. P is the entry price, N the shares bought at each step, d the
// direction (1, -1 or 0 for unset), A the money put in so far in yen, V the average price and n
// the number of entries. Tt, Ta and Ts are the distances from V to the target level T, the add-on
// level Q and the loss-cut level S. Qc is the current add-on's price and X the exit price.
struct Plan {
  // layout
  double k = 1;  // printer dots per screen pixel of the panel
  // y is the row last written, since Row steps down before it prints. nextY is where the next
  // plan's rows begin; 0 means no start has been set.
  int32_t x0 = 0, y = 0, R = 13, nextY = 0;
  // plan
  int32_t P = 0, N = 0, d = 0, A = 0, V = 0, Tt = 0, Ta = 0, Ts = 0, T = 0, Q = 0, S = 0, Qc = 0, X = 0, n = 0;
  // The average price V in whole yen, the base for the distances and the interest curves.
  double m = 0;
  int32_t C = -1;  // capital, looked up once
  int32_t entryDay = 0, exitDay = 0, entryBar = 0, stepX = 0;
  std::string G;
  bool ended = false;
};

int32_t Dots(const Plan& p, double v) { return ChartTrunc(v * p.k); }
// Hundredths of a yen to whole yen: 150000 gives 1500.
int32_t Yen(double v) { return ChartTrunc(v * 0.01); }
int32_t BarMidX(int32_t bar) { return PrintBarX(bar) + ChartRound(double(PrintBarWidth) * 0.5); }
// Values other than 0 and -1 count as the buying side, so later code can rely on -1, 0 or 1.
int32_t Direction(int32_t stored) { return stored == 0 ? 0 : stored == -1 ? -1 : 1; }
bool Bold() { return (TeisuRec.SayaChartFlags & 2) != 0; }

// Writes one panel row: c1 colours the frame stars and pen, c2 the label, c3 the value. Outside
// the settlement group an empty label leaves p.y alone, so the value lands on the row already
// written.
void Row(Plan& p, Color c1, Color c2, Color c3, const std::string& value, const std::string& label,
         const std::string& group) {
  C().SetPenColor(c1);
  const int32_t left = p.x0 - Dots(p, 10), right = p.x0 + Dots(p, 135);
  if (group == "決裁") {
    // The settlement block has stars down both sides. They are set at the half row and again at
    // the full row, so the frame looks closed although the text moves a whole row at a time.
    C().SetFontColor(c1);
    const int32_t ym = p.y + ChartRound(p.R * 0.5);
    PrintTextOut(left, ym, "*");
    PrintTextOut(right, ym, "*");
    p.y += p.R;
    PrintTextOut(left, p.y, "*");
    PrintTextOut(right, p.y, "*");
  } else if (!label.empty()) {
    p.y += p.R;
  }
  if (!label.empty()) {
    C().SetFontColor(c2);
    PrintTextOut(p.x0, p.y, label);
  }
  if (!value.empty()) {
    C().SetFontColor(c3);
    PrintTextOut(p.x0 + Dots(p, 75), p.y, label == "決裁株価" ? value + "     " : value);
  }
}

// The marker of a step at bar `bar`: lines from its own high and low to the
// chart's top and bottom, the text, and the direction arrow.
void StepMarker(const Plan& p, int32_t bar, int32_t x, Color colour, const std::string& text) {
  C().SetPenColor(colour);
  SetPrintPenWidth(Bold() ? 1 : 0);
  // Guards the BarArray index below; a bar outside this range gets no marker, but pen colour and
  // width have already been changed.
  if (bar < 1 || bar > 1001) return;
  // an entry dated after the newest bar has no prices to mark from
  if (BarArray[bar].High != 0) {
    const int32_t yH = PrintPriceY(BarArray[bar].High), yL = PrintPriceY(BarArray[bar].Low);
    PrintLine(x, yH, x, ChartTop);
    PrintLine(x, ChartBottom, x, yL);
  }
  C().SetFontColor(colour);
  const int32_t off = Dots(p, 13), dx = Dots(p, 5), a = Dots(p, 10);
  // Bars above 995 carry their text below the chart instead of at its top.
  PrintTextOut(x - dx, (bar > 995 ? ChartBottom : ChartTop) + off, text);
  // Besides the arrow character, two short strokes under the chart form a head: the tip is at
  // ChartBottom for a buy and a dots lower for a short sale.
  if (p.d > 0) {
    PrintTextOut(x - dx, ChartTop, "↑");
    PrintLine(x, ChartBottom, x + a, ChartBottom + a);
    PrintLine(x - a, ChartBottom + a, x, ChartBottom);
  } else if (p.d < 0) {
    PrintTextOut(x - dx, ChartTop, "↓");
    PrintLine(x, ChartBottom + a, x + a, ChartBottom);
    PrintLine(x - a, ChartBottom, x, ChartBottom + a);
  }
}

// The colour number is the high four bits of the flags, so the index stays within 0 to 15: flags
// of 0x2C pick entry 2.
Color InterestColour(uint8_t f) {
  static constexpr Color kColours[16] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x000000, 0x800080,
                                         0x808000, 0xFFFF00, 0x000080, 0x008080, 0x808080, 0xC0C0C0,
                                         0x00FF00, 0xFF0000, 0xFF00FF, 0xC0C0C0};
  return kColours[(f & 0xF0) >> 4];
}

// Draws the price levels from x1 to x2 around the base price c, then the interest curves from day
// D. The add-on, loss-cut and exit levels come from the plan, so Ticks or Recompute must have run
// for the same average price first.
void TargetLines(const Plan& p, int32_t x1, int32_t x2, int32_t c, const std::string& L, int32_t D, bool exitOn) {
  SetPrintPenWidth(Bold() ? 1 : 0);
  // the levels and curves end left of the panel's column, clear of its text
  const int32_t edge = p.x0 - Dots(p, 12);
  x2 = std::min(x2, edge);
  auto level = [&](int32_t price, Color col) {
    // A step that begins at or beyond the panel's edge draws no level, rather than a line running
    // backwards.
    if (x1 >= x2) return;
    const int32_t y = PrintPriceY(Yen(price));
    C().SetPenColor(col);
    PrintLine(x1, y, x2, y);
  };
  level(c, platform::clAqua);
  if (p.Qc != 0) level(p.Qc, platform::clAqua);
  if (exitOn) level(p.X, platform::clYellow);
  // Two targets, one and two distances from the base: with c 100000, Tt 5000 and a buy they lie at
  // 105000 and 110000, or 1050 and 1100 yen.
  level(ChartTrunc(c + double(p.Tt) * p.d), platform::clRed);
  level(ChartTrunc(c + 2.0 * p.Tt * p.d), platform::clRed);
  level(p.Q, platform::clGreen);
  // With no direction set S falls on the entry price, and the blue line would cover the one
  // already there.
  if (p.S != c) level(p.S, platform::clBlue);
  const uint8_t f = TeisuRec.SayaChartFlags;
  if (!(f & 8)) return;
  SetPrintPenWidth((f & 4) ? 1 : 0);
  C().SetPenColor(InterestColour(f));
  // Curves of the marker's entry and of the guide plan run on for up to 1000 bars, those of other
  // labels for 40.
  const int32_t len = (L == "指南" || L == "仕掛") ? 1000 : 40;
  const int32_t b0 = DateToBarIndex(D);
  for (int rate : {1, 2}) {
    if (rate == 2 && !(f & 16)) break;
    const int32_t nenri = rate == 1 ? SayaTeisu.Nenri1 : SayaTeisu.Nenri2;
    bool have = false;
    int32_t px = 0, py = 0;
    for (int32_t i = b0; i <= b0 + len && i <= 1010; ++i) {
      // Bars after 1000 have no entry read from the array here; their dates are worked out so the
      // curve can reach into the future.
      const int32_t date = i <= 1000 && i >= 1 ? BarArray[i].Date : BarIndexToDate(i);
      const int32_t t = date - D;
      // Simple interest since day D. Percent times yen gives hundredths of a yen, so no further
      // scaling is needed: 6 percent on 1000 yen after 365 days is about 5996, just under 60 yen.
      // On day D or earlier the value is 0 and the curve starts on the base price.
      const int32_t v = t > 0 ? ChartTrunc(nenri * p.m / (365.25 / t) * p.d) : 0;
      const int32_t x = BarMidX(i) - 1, y = PrintPriceY(Yen(c + v));
      // Stops before the panel's column; the first point is merely remembered, as a segment needs
      // two.
      if (x > edge) break;
      if (have) PrintLine(px, py, x, y);
      px = x;
      py = y;
      have = true;
    }
  }
}

// Capital for sizing (asked once per panel).
int32_t Capital(Plan& p) {
  // -1 means not looked up yet. An answer of 0 is kept as well, and the caller then gives up.
  if (p.C < 0) p.C = PlanCapitalGet();
  return p.C;
}

// Shares for the capital at the entry price P, by the chart's own rule.
int32_t ShareCount(Plan& p, int32_t capital) {
  // PlanSharesCalc is handed the capital but no price, so the global entry price is swapped for
  // this plan's and put back afterwards to leave the chart's own plan unchanged.
  const int32_t keep = PlanEntryPrice;
  PlanEntryPrice = p.P;
  const int32_t s = PlanSharesCalc(capital);
  PlanEntryPrice = keep;
  return s;
}

// Sets the distances from the entry price. The factors are tenths of a percent, and yen times
// percent gives hundredths of a yen. For a buy at 1000 yen m is 1000: Tt is 5000 and T 105000, Ta
// is 3000 and Q 97000. The loss cut uses the user's setting but at least 50, which gives Ts 5000
// and S 95000.
void Ticks(Plan& p) {
  const int32_t stop = TeisuRec.SimSonGiri <= 50 ? 50 : TeisuRec.SimSonGiri;
  p.m = Yen(p.V);
  p.Tt = ChartTrunc(50 * p.m * 0.1);
  p.T = ChartTrunc(double(p.Tt) * p.d + p.V);
  p.Ta = ChartTrunc(30 * p.m * 0.1);
  p.Q = ChartTrunc(p.V - double(p.Ta) * p.d);
  p.Ts = ChartTrunc(stop * p.m * 0.1);
  p.S = ChartTrunc(p.V - double(p.Ts) * p.d);
}

// After an add-on the levels move to the new average price while the distances stay those of the
// entry, unlike in Ticks.
void Recompute(Plan& p) {
  p.m = Yen(p.V);
  p.T = ChartTrunc(double(p.Tt) * p.d + p.V);
  p.Q = ChartTrunc(p.V - double(p.Ta) * p.d);
  p.S = ChartTrunc(p.V - double(p.Ts) * p.d);
}

// Level and distance as whole yen, such as 1050/50.
std::string Pair(int32_t a, int32_t b) { return "  " + std::to_string(Yen(a)) + "/" + std::to_string(Yen(b)); }

// Starts a plan: resets the count, money and average, marks the entry bar and writes the entry
// rows. The caller must have set the entry day, price, shares, direction and exit day. AddOnStep
// and ExitStep build on what is left here.
void EntryStep(Plan& p, const std::string& L, int32_t firstAddOnDay) {
  p.n = 1;
  // On the two spread charts the share count comes from that side's units and replaces the one the
  // caller set.
  if (ChartKind == ChartKindType::SayaChartA) p.N = SayaTaniKabusuA * SayaUnitA;
  if (ChartKind == ChartKindType::SayaChartB) p.N = SayaTaniKabusuB * SayaUnitB;
  // Money in yen: 150000 hundredths times 100 shares times 0.01 is 150000 yen.
  p.A = ChartTrunc(double(p.P) * p.N * 0.01);
  p.V = p.P;
  // No add-on has been made yet; a price left here would draw an extra level in TargetLines.
  p.Qc = 0;
  p.entryBar = DateToBarIndex(p.entryDay);
  p.stepX = BarMidX(p.entryBar);
  // Needs V, which is set just above.
  Ticks(p);
  StepMarker(p, p.entryBar, p.stepX, platform::clAqua, L);
  p.G = L == "仕掛" ? L : L + "仕掛";
  p.y = p.nextY != 0 ? p.nextY : Dots(p, 30) + ChartTrunc(p.R * 0.25);
  // The list is numbered from 1; an index outside it leaves the name blank.
  const MeigaraRecordType* m =
      (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) ? &MeigaraList[CurMeigaraIndex] : nullptr;
  const std::string code = std::to_string(CurMeigaraCode), name = m ? m->Name.Get() : std::string();
  Row(p, platform::clBlack, platform::clBlack, platform::clBlack, DateToYmd(p.entryDay), p.G, p.G);
  p.y += ChartTrunc(p.R * 0.25);
  if (p.d >= 1) {
    Row(p, platform::clRed, platform::clRed, platform::clRed, "上昇狙い", "仕掛条件.", p.G);
    const Color b = platform::clBlue;
    Row(p, b, b, b, name, "現買  (" + code + ")", p.G);
    Row(p, b, b, b, FormatNum2(p.P * 0.01, 8), "仕掛株価", p.G);
    Row(p, b, b, b, FormatNum2(p.N, 8), "株数", p.G);
    Row(p, b, b, b, FormatNum2(p.A, 8), "買資金", p.G);
  } else if (p.d <= -1) {
    Row(p, platform::clRed, platform::clRed, platform::clRed, "下降狙い", "仕掛条件", p.G);
    const Color g = platform::clGreen;
    Row(p, g, g, g, name, "空売  (" + code + ")", p.G);
    Row(p, g, g, g, FormatNum2(p.P * 0.01, 8), "仕掛株価", p.G);
    Row(p, g, g, g, FormatNum2(p.N, 8), "株数", p.G);
    Row(p, g, g, g, FormatNum2(p.A, 8), "売資金", p.G);
  } else {
    Row(p, platform::clBlack, platform::clBlack, platform::clBlack, "", "仕掛方向が未設定です。", p.G);
  }
  Row(p, platform::clRed, platform::clRed, platform::clRed, Pair(p.T, p.Tt), "目標株価/刻", p.G);
  Row(p, platform::clGreen, platform::clGreen, platform::clGreen, Pair(p.Q, p.Ta), "増玉株価/刻", p.G);
  if (p.d >= 1)
    Row(p, platform::clBlue, platform::clBlue, platform::clBlue, Pair(p.P - p.Ts, p.Ts), "損切株価/刻", p.G);
  else if (p.d <= -1)
    Row(p, platform::clBlue, platform::clBlue, platform::clBlue, Pair(p.P + p.Ts, p.Ts), "損切株価/刻", p.G);
  // Leaves one row blank before a following plan, because its first Row steps down again. Add-on
  // and exit rows go on from p.y instead.
  p.nextY = p.y + p.R;
  // The levels end at the first add-on, which draws its own from there. With neither add-on nor
  // exit they get a stub of 100 screen pixels. With an exit alone ExitStep draws them, since a
  // loss cut may still move the exit bar.
  if (firstAddOnDay != 0)
    TargetLines(p, p.stepX, BarMidX(DateToBarIndex(firstAddOnDay)), p.P, L, p.entryDay, p.exitDay != 0);
  else if (p.entryDay != 0 && p.exitDay == 0)
    TargetLines(p, p.stepX, p.stepX + Dots(p, 100), p.P, L, p.entryDay, false);
}

// Adds one further purchase or sale of N shares. The caller sets p.Qc to its price beforehand and
// calls the steps in date order, because money and count build up.
void AddOnStep(Plan& p, const std::string& L, int32_t day, int32_t nextDay) {
  ++p.n;
  const int32_t a = ChartTrunc(double(p.Qc) * p.N * 0.01);
  p.A += a;
  // Each step has N shares, so the average is the total money over N times the number of entries;
  // f is that last division, for two to four entries. With 100 shares at 1000 and then 900 yen, A
  // is 190000 and V becomes 190000 / 100 * 0.5 * 100 = 95000, or 950 yen.
  const double f = p.n == 2 ? 0.5 : p.n == 3 ? 1.0 / 3 : 0.25;
  p.V = p.N != 0 ? ChartTrunc(double(p.A) / p.N * f * 100) : 0;
  const int32_t bar = DateToBarIndex(day), x = BarMidX(bar);
  StepMarker(p, bar, x, platform::clGreen, "増");
  p.stepX = x;
  // Must follow the new V and come before TargetLines, which reads the moved levels.
  Recompute(p);
  const int32_t x2 = nextDay != 0 ? BarMidX(DateToBarIndex(nextDay))
                                  : p.exitDay != 0 ? BarMidX(DateToBarIndex(p.exitDay)) : x + Dots(p, 100);
  TargetLines(p, x, x2, p.V, L, day, p.exitDay != 0);
  p.y += ChartTrunc(p.R * 0.5);
  const Color k = platform::clBlack;
  Row(p, k, k, k, DateToYmd(day), L, L);
  const Color c = p.d >= 1 ? platform::clBlue : p.d <= -1 ? platform::clGreen : platform::clBlack;
  Row(p, c, c, c, FormatNum2(p.Qc * 0.01, 8), "増玉株価", L);
  Row(p, c, c, c, FormatNum2(a, 8), "増玉資金", L);
  Row(p, c, c, c, FormatNum2(p.A, 8), "資金合計", L);
  Row(p, c, c, c, "  " + std::to_string(Yen(p.V)), "仕掛平均株価", L);
  Row(p, platform::clRed, platform::clRed, platform::clRed, Pair(p.T, p.Tt), "目標/刻", L);
  if (SayaTeisu.MasiDamaFlags & 1)
    Row(p, platform::clGreen, platform::clGreen, platform::clGreen, Pair(p.Q, p.Ta), "増玉/刻", L);
  if (SayaTeisu.TettaiFlags & 4)
    Row(p, platform::clBlue, platform::clBlue, platform::clBlue, Pair(p.V - p.Ts, p.Ts), "損切/刻", L);
}

// Settles the position: finds the exit bar, writes the framed result block and marks the bar. It
// runs after the add-ons because the result uses their total money and count.
void ExitStep(Plan& p) {
  int32_t exitBar = p.exitDay != 0 ? DateToBarIndex(p.exitDay) : LoadedBarCount;
  if (TeisuRec.SimDispFlags & 16) {
    const int32_t level = PlanLossCutLevel(p.P, p.d);
    // With the loss-cut display on, a hit between entry and exit replaces both the exit bar and
    // the exit price, so the result below is that of the loss cut.
    if (p.entryBar < exitBar) {
      int32_t price = 0;
      if (const int32_t hit = PlanLossCutScan(p.entryBar, exitBar, level, p.d, price); hit != 0) {
        exitBar = hit;
        p.X = price;
      }
    }
    const int32_t date = exitBar >= 1 && exitBar <= 1001 ? BarArray[exitBar].Date : BarIndexToDate(exitBar);
    // The held days are counted from this date, so it has to follow a moved exit bar.
    p.exitDay = date;
  }
  const int32_t a = ChartTrunc(double(p.X) * p.N * 0.01);
  const int32_t ex = BarMidX(exitBar), ey = PrintPriceY(Yen(p.X));
  if (p.d != 0) {
    const int32_t D = PlanHeldDays(p.entryDay, p.exitDay);
    // Proceeds of all entries less the money put in, with the sign turned for a short sale. Two
    // entries of 100 shares costing 190000 and closed at 1000 yen give (100000 * 2 - 190000) * 1 =
    // 10000. Without exit proceeds it is 0, and 0 is shown in the loss colours.
    const int32_t W = a > 0 ? (a * p.n - p.A) * p.d : 0;
    const Color c1 = W > 0 ? platform::clRed : platform::clNavy, c2 = W > 0 ? platform::clRed : platform::clBlack;
    C().SetFontColor(c1);
    p.y += ChartTrunc(p.R * 1.25);
    const std::string stars(25, '*');
    PrintTextOut(p.x0 - Dots(p, 10), p.y, stars);
    int32_t exitDate = exitBar >= 1 && exitBar <= 1000 ? BarArray[exitBar].Date : 0;
    // Past bar 1000 the date is reached by counting trading days on from that bar: exit bar 1002
    // is two days later.
    if (exitBar > 1000) {
      exitDate = BarArray[1000].Date;
      for (int32_t i = 1000; i < exitBar; ++i) exitDate = NextTradingDay(exitDate);
    }
    Row(p, c1, c1, c2, DateToYmd(exitDate), "決裁", "決裁");
    const Color side = p.d >= 1 ? platform::clBlue : platform::clGreen;
    Row(p, c1, side, side, FormatNum2(p.X * 0.01, 8), "決裁株価", "決裁");
    Row(p, c1, side, side, FormatNum2(double(a) * p.n, 8), p.d >= 1 ? "売資金" : "買資金", "決裁");
    if (p.n > 1) Row(p, c1, side, side, FormatNum2(p.A, 8), p.d >= 1 ? "買資金総計" : "売資金総計", "決裁");
    if (p.n > 1) Row(p, c1, platform::clBlack, platform::clBlack, FormatNum2(p.n, 7), "回数", "決裁");
    if (W > 0)
      Row(p, c1, platform::clRed, platform::clRed, FormatNum2(W, 8), "利益", "決裁");
    else
      Row(p, c1, platform::clNavy, platform::clNavy, FormatNum2(W, 8), "損失", "決裁");
    // The yearly rate divides by the held days, so a same-day exit shows the plain rate alone. A
    // gain of 5 percent in 73 days reads 5.0 and 25.0 a year.
    if (p.A != 0 && D != 0) {
      const double r = double(W) / p.A;
      const Color lc = W > 0 ? platform::clRed : platform::clBlue, vc = W > 0 ? platform::clRed : platform::clNavy;
      Row(p, c1, lc, vc, FormatFixed(r * 100, 5, 1) + "/" + FormatFixed(r / std::abs(D) * 365 * 100, 5, 1), " 率%/年間",
          "決裁");
      Row(p, c1, platform::clBlack, platform::clBlack, "  " + FormatNum2(D, 6) + "日", "仕掛日数　", "決裁");
    } else if (p.A != 0) {
      const Color lc = W > 0 ? platform::clRed : platform::clBlue, vc = W > 0 ? platform::clRed : platform::clNavy;
      Row(p, c1, lc, vc, "  " + FormatFixed(double(W) / p.A * 100, 5, 1) + "%", W > 0 ? "利益率" : "損失率", "決裁");
    }
    // Closes the frame: side stars for the last half row, then the bottom line of stars.
    C().SetFontColor(c1);
    const int32_t ym = p.y + ChartRound(p.R * 0.5);
    PrintTextOut(p.x0 - Dots(p, 10), ym, "*");
    PrintTextOut(p.x0 + Dots(p, 135), ym, "*");
    p.y += p.R;
    PrintTextOut(p.x0 - Dots(p, 10), p.y, stars);
    // Font height in printer dots, from points at 72 to the inch: 10 points at 600 dots per inch
    // is 83. It spaces the symbols beside the exit price.
    const int32_t s = C().FontSize() * std::max(1, PrintCanvas->PixelsPerInch()) / 72;
    if (W > 0) {
      C().SetFontColor(platform::clRed);
      PrintTextOut(ex + 10, ey - s, "☆");
      // Heights of the notes in font heights, climbing to the right; j starts at 1, so the first
      // entry goes unread.
      static constexpr int r[6] = {0, 1, 2, 2, 3, 3};
      for (int j = 1; j <= 5; ++j) PrintTextOut(ex + 10 + j * s, ey - r[j] * s, "♪");
    } else {
      C().SetFontColor(platform::clNavy);
      PrintTextOut(ex + 10, ey, "★");
    }
  }
  StepMarker(p, exitBar, ex, platform::clGreen, "決裁");
  // Without add-ons no levels have been drawn yet, because EntryStep leaves them to this point
  // when an exit is set.
  if (p.n == 1) TargetLines(p, p.stepX, ex, p.V, p.G, p.entryDay, true);
}

}  // namespace

// A shown what-if marker takes the place of the stored plans. All rows share one Plan, so the
// plans stack down the column and the capital is looked up at most once.
void PrintTradePlanPanel(platform::Asker& ask) {
  if (!PrintCanvas) return;
  // The print sizes and dates a copy of the plans: the stock's record and
  // the what-if marker stay as they are.
  const MeigaraDataRecordType& md = MeigaraData;
  SikakeMarkRecordType mark = SikakeMark;
  const bool marker = SikakeMarkShown();
  if (!(PlanPanelFlags & 1) || (TeisuRec.ChartToolFlags & 4)) return;
  if (!(marker || ((PlanPanelFlags & 2) && md.Shikake1Date != 0) || ((PlanPanelFlags & 4) && md.ShinanDate != 0) ||
        ((PlanPanelFlags & 8) && md.Shikake2Date != 0)))
    return;
  Plan p;
  const int32_t h = std::max(1, std::abs(C().FontHeight()));
  // A font 65 dots high gives a scale of 5, so an offset of 10 screen pixels becomes 50 dots.
  p.k = h / 13.0;
  // a row steps a whole line of the font: its rows were printed over each other
  p.R = std::max(h, C().TextHeight("変"));
  p.x0 = ChartTrunc(PrintChartRightFull * 1.01) + Dots(p, 10);
  // the column is cleared below the last row the company box or the swing
  // figures wrote (PrintFreeColumnY is that row's top): none of it is cut
  const int32_t lastRowBottom = PrintFreeColumnY > 0 ? PrintFreeColumnY + std::max(h, C().TextHeight("変")) : 0;
  const int32_t top = std::max(lastRowBottom, Dots(p, 26));
  p.nextY = PrintFreeColumnY > 0
                ? std::max(PrintFreeColumnY, lastRowBottom - p.R) + ChartTrunc(p.R * 0.25)  // rows step down before they print
                : 0;
  // clear the column
  C().SetPenColor(platform::clWhite);
  C().SetBrushColor(platform::clWhite);
  // Has to come before the rows and lines, which it would otherwise paint over.
  C().Rectangle(p.x0 - Dots(p, 5), top, PageWidth, PageHeight);
  // Puts font colour, pen width and chart offset back on every way out from here, the early
  // returns for missing capital included. The width is read before SetPrintPenWidth changes it.
  struct CanvasBack {
    int width;
    ~CanvasBack() {
      C().SetFontColor(TeisuRec.MojiColor);
      C().SetPenWidth(width);
      ChartXOffset = 0;
    }
  } back{C().PenWidth()};
  SetPrintPenWidth(0);
  auto noCapital = [&ask] { ask.Inform("原資が不定です", "チャート印刷"); };
  if (marker) {
    p.entryDay = mark.ShikakeDay;
    p.P = mark.ShikakePrice;
    // The share count comes from the marker, else from the first stored plan, else from the
    // capital.
    if (mark.Kabusu == 0) {
      if (md.Shikake1Kabusu != 0) {
        mark.Kabusu = md.Shikake1Kabusu;
      } else {
        const int32_t cap = Capital(p);
        if (cap == 0) return noCapital();
        mark.Kabusu = ShareCount(p, cap);
      }
    }
    p.N = mark.Kabusu;
    p.d = Direction(mark.Direction);
    p.exitDay = mark.KessaiDay;
    if (p.exitDay != 0) p.X = mark.KessaiPrice;
    EntryStep(p, "仕掛", mark.Zougyoku[0].Day);
    static const char* const labels[3] = {"増玉１", "増玉２", "増玉３"};
    // The first add-on without a day ends the list, so a later one after a gap is not printed.
    for (int k = 0; k < 3 && mark.Zougyoku[k].Day != 0; ++k) {
      p.Qc = mark.Zougyoku[k].Price;
      const int32_t next = k < 2 ? mark.Zougyoku[k + 1].Day : 0;
      AddOnStep(p, labels[k], mark.Zougyoku[k].Day, next);
    }
    if (p.exitDay != 0) ExitStep(p);
  } else {
    // One stored plan as the loop sees it: flag is its bit in PlanPanelFlags, and sized tells
    // whether an empty share count is filled from the capital. The guide plan is not sized and
    // prints the count it has.
    struct Stored {
      int flag;
      int32_t date, price;
      int32_t* shares;
      int32_t dir;
      const char* label;
      bool sized;
    };
    // Local counts take the computed sizes, so the stock's record is not written.
    int32_t shares1 = md.Shikake1Kabusu, shares2 = md.Shikake2Kabusu, sharesShinan = md.ShinanKabusu;
    const Stored plans[3] = {{2, md.Shikake1Date, md.Shikake1Kabuka, &shares1, md.Shikake1Baibai, "固定", true},
                             {8, md.Shikake2Date, md.Shikake2Kabuka, &shares2, md.Shikake2Baibai, "固定2", true},
                             {4, md.ShinanDate, md.ShinanKabuka, &sharesShinan, md.ShinanBaibai, "指南", false}};
    for (const Stored& s : plans) {
      if (!(PlanPanelFlags & s.flag) || s.date == 0 || s.price == 0) continue;
      p.entryDay = s.date;
      p.P = s.price;
      if (s.sized && *s.shares == 0) {
        const int32_t cap = Capital(p);
        if (cap == 0) return noCapital();
        *s.shares = ShareCount(p, cap);
      }
      p.N = *s.shares;
      p.d = Direction(s.dir);
      // The Plan is reused from one round to the next, so exit and totals are cleared, while nextY
      // is kept to place this plan below the previous one.
      p.exitDay = 0;
      p.X = 0;
      p.A = p.V = 0;
      EntryStep(p, s.label, 0);
      if (MarkerBarIndex < 0) return;
    }
  }
}
