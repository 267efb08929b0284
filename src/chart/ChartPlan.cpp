/*
 * Draws the trade plan panel of a chart with its bar marks, price levels and profit figures, and
 * books marker trades. PlanPanelDraw resets the shared plan state, loads either the marker or the
 * plans switched on into it, then draws entry, add-on and exit blocks in that order, because each
 * builds on the totals and text position left by the one before. PlanPanelHoverDraw repaints the
 * panel for one bar and adds a valuation at that bar. Plan prices are in hundredths of a yen,
 * while bar prices and money amounts are in yen.
 */
#include "chart/ChartPlan.h"

#include <cmath>
#include <cstdlib>

#include "chart/ChartCal.h"
#include "chart/ChartStatusText.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartLin.h"
#include "chart/ChartShown.h"
#include "chart/ChartSystemLines.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "platform/Clock.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

constexpr int32_t kLine = 13;    // line height of the panel
constexpr int32_t kValueX = 75;  // value column from the panel's x

platform::Canvas& Cv() { return *ChartCanvas; }

// The list entry of the stock drawn (ChartShown.h).
const MeigaraRecordType* Entry() { return ChartShownEntry(); }

// A stored direction: above 0 buys, below 0 sells, 0 has none.
int32_t DirectionOf(int32_t stored) { return stored > 0 ? 1 : stored < 0 ? -1 : 0; }

std::string F1(double v) { return FormatFixed(v, 5, 1, false); }

int32_t HalfBar() { return ChartRound(BarWidth * 0.5); }

// The block whose rows are being written ("決裁" rows get a frame of asterisks).
std::string CurrentBlock;

// Writes one panel row and moves PlanTextY down before the text, so PlanTextY is afterwards the y
// of the row just written. Outside the "決裁" block an empty label does not advance, so such a value
// lands on the current line.
void RowWrite(platform::Color pen, platform::Color labelColour, platform::Color valueColour, const std::string& value,
              const std::string& label) {
  auto& c = Cv();
  c.SetPenColor(pen);
  // In this block the row advances even without a label, and asterisks at the half line and the
  // full line on both sides join up into a continuous frame.
  if (CurrentBlock == "決裁") {
    c.SetFontColor(pen);
    ChartTextOut(PlanPanelX - 10, PlanTextY + ChartRound(kLine * 0.5), "*");
    ChartTextOut(PlanPanelX + 135, PlanTextY + ChartRound(kLine * 0.5), "*");
    PlanTextY += kLine;
    ChartTextOut(PlanPanelX - 10, PlanTextY, "*");
    ChartTextOut(PlanPanelX + 135, PlanTextY, "*");
  } else if (!label.empty()) {
    PlanTextY += kLine;
  }
  if (!label.empty()) {
    c.SetFontColor(labelColour);
    ChartTextOut(PlanPanelX, PlanTextY, label);
  }
  if (!value.empty()) {
    c.SetFontColor(valueColour);
    ChartTextOut(PlanPanelX + kValueX, PlanTextY, value + (label == "決裁株価" ? Spaces(5) : ""));
  }
}
void RowWrite(platform::Color colour, const std::string& value, const std::string& label) {
  RowWrite(colour, colour, colour, value, label);
}

// Turns hundredths into whole yen for display: price 105000 with step 5000 gives "1050/50" after
// two leading blanks.
std::string StepText(int32_t price, int32_t step) {
  return "  " + std::to_string(ChartTrunc(price / 100.0)) + "/" + std::to_string(ChartTrunc(step / 100.0));
}

// Zeroing SimShikin makes the next draw fetch the capital again, since callers reuse it while it
// is not 0. The missing-capital flag is dropped here too, so a full redraw is what ends the
// message.
void StateClear() {
  PlanInvested = PlanStepCount = PlanAvgPrice = 0;
  PlanEntryYen = 0;
  PlanTargetPrice = PlanZougyokuPrice = PlanStopPrice = 0;
  SimShikin = 0;
  ChartPlanState.PlanCapitalMissing = false;
}

// The three percentages are in tenths of a percent, so 50 means 5% and 30 means 3%. They must be
// set before PlanStepsSet, which turns them into price steps.
void LayoutSet() {
  PlanPanelX = ChartClientWidth() - 170;
  PlanBlockTop = 0;
  PlanTargetPct = 50;
  PlanZougyokuPct = 30;
  // The stop distance follows the setting but is never below 5%.
  PlanStopPct = std::max<int32_t>(TeisuRec.SimSonGiri, 50);
}

// The panel's background: a rectangle in the menu colour's outline.
void PanelClear() {
  auto& c = Cv();
  c.SetPenColor(platform::clMenu);
  c.Rectangle(PlanPanelX - 5, 43, ChartClientWidth(), ChartClientHeight());
}

// Shares of plan 1 or 2 when they are not stored: from the capital, kept in
// the stock data record in memory (only while it is this stock's).
bool PlanSharesFill(int32_t& shares) {
  // Stored shares win; the capital is looked at only when there are none.
  if (shares != 0) return true;
  const int32_t capital = SimShikin != 0 ? SimShikin : PlanCapitalGet();
  if (capital == 0) return false;
  const int32_t s = PlanSharesCalc(capital);
  // The reference points into the stock data record. While another stock's record is loaded it
  // must not be written, but PlanShares below is still set so that the plan can be drawn.
  if (MeigaraData.Code == ChartShownCode()) shares = s;
  PlanShares = s;
  return true;
}

// Said in the panel instead of a message box: a repaint must not wait on the user.
void CapitalMissingSay() {
  // The flag outlives this draw: PlanPanelHoverDraw reads it and repeats the message instead of
  // drawing figures without shares.
  ChartPlanState.PlanCapitalMissing = true;
  Cv().SetFontColor(0x0000FF);
  // The lower bound of 46 keeps the message below the panel's top edge at 43 when no row has been
  // written yet.
  ChartTextOut(PlanPanelX, std::max(PlanTextY, 46) + kLine, "原資が不定です");
}

// One plan in a common form for the drawing loops. The shares pointer leads into MeigaraData, so a
// calculated number can be written back; a plan with a null pointer is drawn with its stored
// shares and never asks for capital.
struct PlanSource {
  const char* label;
  int32_t date, price, direction;
  int32_t* shares;  // nullptr: the shares of the plan as stored
  int32_t storedShares;
};

// The plans switched on, in the order 固定, 固定2, 指南.
int PlansOn(PlanSource out[3]) {
  // A plan needs its flag bit, a date and a price. The bits are not in drawing order: 2, then 8,
  // then 4. The caller's array must have room for three entries.
  auto& d = MeigaraData;
  int n = 0;
  if ((PlanPanelFlags & 2) && d.Shikake1Date != 0 && d.Shikake1Kabuka != 0)
    out[n++] = {"固定", d.Shikake1Date, d.Shikake1Kabuka, d.Shikake1Baibai, &d.Shikake1Kabusu, d.Shikake1Kabusu};
  if ((PlanPanelFlags & 8) && d.Shikake2Date != 0 && d.Shikake2Kabuka != 0)
    out[n++] = {"固定2", d.Shikake2Date, d.Shikake2Kabuka, d.Shikake2Baibai, &d.Shikake2Kabusu, d.Shikake2Kabusu};
  if ((PlanPanelFlags & 4) && d.ShinanDate != 0 && d.ShinanKabuka != 0)
    out[n++] = {"指南", d.ShinanDate, d.ShinanKabuka, d.ShinanBaibai, nullptr, d.ShinanKabusu};
  return n;
}

// Flag bit 1 switches the panel on and tool flag 4 overrides it. A marker on the shown stock is
// then enough; without one, a plan that is switched on must have a date.
bool PanelOn() {
  if (!(PlanPanelFlags & 1) || (TeisuRec.ChartToolFlags & 4)) return false;
  if (SikakeMarkShown()) return true;
  const auto& d = MeigaraData;
  return ((PlanPanelFlags & 2) && d.Shikake1Date != 0) || ((PlanPanelFlags & 4) && d.ShinanDate != 0) ||
         ((PlanPanelFlags & 8) && d.Shikake2Date != 0);
}

// PlanExitDay is the test for an exit, so it must be set or cleared before lines are drawn:
// MarkerStateSet and PlanStateSet both do that ahead of EntryBlockDraw.
bool HasExit() { return PlanExitDay != 0; }

// ---- marks and lines ------------------------------------------------------------------------

void BarMarkDraw(int32_t x, platform::Color colour, const std::string& label) {
  auto& c = Cv();
  c.SetPenColor(colour);
  c.SetPenWidth((TeisuRec.SayaChartFlags & 2) ? 2 : 1);
  // BarArray is read only for indexes 1 to 1001. An entry date without a bar, for which
  // DateToBarIndex gives 9999, leaves here with the pen set but nothing drawn.
  if (PlanEntryBar < 1 || PlanEntryBar > 1001) return;
  const auto& b = BarArray[PlanEntryBar];
  // an entry dated after the newest bar has no prices to mark from
  if (b.High != 0) {
    ChartLineDraw(x, PriceToY(b.High), x, ChartTop);
    ChartLineDraw(x, ChartBottom, x, PriceToY(b.Low));
  }
  // Close to the newest bars, from index 996, the label moves from under the top edge to below the
  // chart.
  ChartTextOut(x - 5, PlanEntryBar < 996 ? ChartTop + 13 : ChartBottom + 13, label);
  // The arrow at the top and the two strokes below the chart show the direction: the strokes meet
  // at the top for a rise and at the bottom for a fall. Direction 0 gets neither.
  if (TrendDirection > 0) {
    ChartTextOut(x - 5, ChartTop, "↑");
    ChartLineDraw(x, ChartBottom, x + 10, ChartBottom + 10);
    ChartLineDraw(x - 10, ChartBottom + 10, x, ChartBottom);
  } else if (TrendDirection < 0) {
    ChartTextOut(x - 5, ChartTop, "↓");
    ChartLineDraw(x, ChartBottom + 10, x + 10, ChartBottom);
    ChartLineDraw(x - 10, ChartBottom, x, ChartBottom + 10);
  }
}

platform::Color RateCurveColour() {
  static const platform::Color colours[16] = {0x0000FF, 0x800000, 0x008000, 0x00FFFF, 0x000000, 0x800080,
                                              0x808000, 0xFFFF00, 0x000080, 0x008080, 0x808080, 0xC0C0C0,
                                              0x00FF00, 0xFF0000, 0xFF00FF, 0xC0C0C0};
  // Bits 4 to 7 of the flags select the colour, and the mask keeps the index inside the 16
  // entries: flags 0x30 give index 3, which is 0x00FFFF.
  return colours[(TeisuRec.SayaChartFlags >> 4) & 15];
}

// The plan's levels and rate curves end left of the panel, clear of its rows:
// an entry at the newest bar ran its lines through 「値洗株価」 and 「損失」.
int32_t LinesEdge() { return PlanPanelX - 10; }

// Draws the horizontal levels between x1 and x2, then the optional rate curves. The direction is a
// factor of 1 or -1, so for a falling plan the targets lie below the price and the curves run
// down. The steps and PlanEntryYen come from the shared state and must be set before the call.
void LinesDraw(int32_t x1, int32_t x2, int32_t price, int32_t direction, int32_t entryDay, int32_t stop, int32_t addOn) {
  auto& c = Cv();
  auto& t = TeisuRec;
  c.SetPenWidth((t.SayaChartFlags & 2) ? 2 : 1);
  x2 = std::min(x2, LinesEdge());
  auto level = [&](int32_t value, platform::Color colour) {
    // After x2 is cut at the panel edge, a plan starting at or beyond it would get lines running
    // backwards.
    if (x1 >= x2) return;
    const int32_t y = PriceToY(ChartTrunc(value / 100.0));
    c.SetPenColor(colour);
    ChartLineDraw(x1, y, x2, y);
  };
  level(price, 0xFFFF00);
  if (HasExit()) level(PlanExitPrice, 0x00FFFF);
  level(price + PlanTargetStep * direction, 0x0000FF);
  level(price + 2 * PlanTargetStep * direction, 0x0000FF);
  level(addOn, 0x008000);
  // A stop equal to the price would paint over the entry level.
  if (stop != price) level(stop, 0xFF0000);
  if (!(t.SayaChartFlags & 8)) return;
  c.SetPenWidth((t.SayaChartFlags & 4) ? 2 : 1);
  c.SetPenColor(RateCurveColour());
  const int32_t b0 = DateToBarIndex(entryDay);
  // 9999 means the entry day has no bar, so the curves have no starting point.
  if (b0 == 9999) return;
  const int32_t n = CurAshi == AshiType::Week ? 15 : 20;
  for (const int32_t rate : {SayaTeisu.Nenri1, SayaTeisu.Nenri2}) {
    int32_t px = 0, py = 0;
    for (int32_t k = b0; k <= b0 + n; ++k) {
      // Past bar 1000 the date is worked out instead of read, which lets a curve run on to the
      // right of the data. A bar before BarArrayFirst gets date 0 and so no gain.
      const int32_t date = k > 1000 ? BarIndexToDate(k) : (k >= BarArrayFirst ? int32_t(BarArray[k].Date) : 0);
      const int32_t g = date - entryDay;
      // Simple interest for g calendar days, in hundredths of a yen. With rate 10, 1000 yen and 73
      // days it is 10 * 1000 / (365.25 / 73), about 1998, or 20 yen: 2% in a fifth of a year. The
      // test for g <= 0 also keeps the division from meeting 0.
      const int32_t gain = g <= 0 ? 0 : ChartTrunc(rate * PlanEntryYen / (365.25 / g) * direction);
      const int32_t x = ChartBarToX(k) + HalfBar() - 1, y = PriceToY(ChartTrunc((price + gain) / 100.0));
      if (x > LinesEdge()) break;
      // The first point is only remembered, as a segment needs two.
      if (k > b0) ChartLineDraw(px, py, x, y);
      px = x;
      py = y;
    }
  }
}

// ---- blocks -----------------------------------------------------------------------------------

std::string RateText(double profit, double invested, int32_t days) {
  // Rate over the holding time, then scaled to 365 days: 5000 earned on 100000 in 73 days gives
  // "5.0/25.0". Both invested and days are divisors, and ProfitRowsWrite calls this only when
  // neither is 0.
  return F1(profit / invested * 100) + "/" + F1(profit / invested / std::abs(days) * 365 * 100);
}

// The profit (or loss) row and its rates: with days held the rate and the
// yearly rate and the days, else the rate alone. `days` rows in (pen, pen, dv).
void ProfitRowsWrite(platform::Color pen, platform::Color dv, const char* yearLabel, int32_t invested, int32_t days) {
  // A result of exactly 0 is shown as a loss.
  const bool loss = PlanProfit <= 0;
  RowWrite(pen, loss ? 0x800000 : 0x0000FF, loss ? 0x800000 : 0x0000FF, FormatNum2(PlanProfit, 8), loss ? "損失" : "利益");
  // Without invested money no rate can be formed, so the amount stands alone.
  if (invested == 0) return;
  const platform::Color lc = loss ? 0xFF0000 : 0x0000FF, vc = loss ? 0x800000 : 0x0000FF;
  if (days != 0) {
    RowWrite(pen, lc, vc, RateText(PlanProfit, invested, days), yearLabel);
    RowWrite(pen, pen, dv, "  " + FormatNum2(days, 6) + "日", "仕掛日数　");
  } else {
    RowWrite(pen, lc, vc, "  " + F1(double(PlanProfit) / invested * 100) + "%", loss ? "損失率" : "利益率");
  }
}

void ResultRowsDraw(int32_t exitBar, int32_t steps, int32_t exitValue, int32_t days, int32_t invested) {
  const int32_t dir = TrendDirection;
  // exitValue is the value of one step's shares, while invested is the total of all steps. For a
  // rising plan of 100 shares bought at 1000 and 960 yen and closed at 1020, this is 102000 * 2 -
  // 196000 = 8000. The sign flips for a falling plan, and a value of 0 counts as no result.
  PlanProfit = exitValue > 0 ? (exitValue * steps - invested) * dir : 0;
  const bool loss = PlanProfit <= 0;
  const platform::Color q = loss ? 0x800000 : 0x0000FF, r = loss ? 0 : 0x0000FF;
  // In panel state 1 the result starts at the top of the panel and marks the pair as begun; in
  // state 2 with that mark set no rows are written. PlanProfit is already set by then, so
  // ExitBlockDraw can still choose its symbol.
  if (PlanPanelState == 1 && (SayaPairChangeMark == 0 || SayaPairChangeMark == 1)) {
    PlanTextY = 15 - kLine;
    SayaPairChangeMark = 1;
  } else if (PlanPanelState == 2 && SayaPairChangeMark == 1) {
    return;
  } else {
    PlanTextY += ChartTrunc(kLine * 1.25);
  }
  Cv().SetFontColor(q);
  if (CurrentBlock != "値洗") ChartTextOut(PlanPanelX - 10, PlanTextY, std::string(25, '*'));
  int32_t exitDate = 0;
  if (exitBar < 1001) {
    exitDate = exitBar >= BarArrayFirst ? BarArray[exitBar].Date : 0;
  } else {
    // Beyond bar 1000 the date is counted on by trading days from that bar: exit bar 1003 is three
    // trading days later.
    exitDate = BarArray[1000].Date;
    for (int32_t k = 0; k < exitBar - 1000; ++k) exitDate = NextTradingDay(exitDate);
  }
  RowWrite(q, q, r, DateToYmd(exitDate), "決裁");
  const platform::Color side = dir > 0 ? 0xFF0000 : 0x008000;
  RowWrite(q, q, side, FormatNum2(PlanExitPrice / 100.0, 8), "決裁株価");
  RowWrite(q, q, side, FormatNum2(double(exitValue) * steps, 8), dir > 0 ? "売資金" : "買資金");
  // With a single step the total would repeat the entry money, so these two rows appear only after
  // add-ons.
  if (steps > 1) RowWrite(q, q, side, FormatNum2(invested, 8), dir > 0 ? "買資金総計" : "売資金総計");
  if (steps > 1) RowWrite(q, q, r, FormatNum2(steps, 7), "回数");
  ProfitRowsWrite(q, r, " 率%/年間", invested, days);
  auto& c = Cv();
  c.SetPenColor(q);
  c.SetFontColor(q);
  // Closes the asterisk frame by hand, because RowWrite draws only the sides.
  ChartTextOut(PlanPanelX - 10, PlanTextY + ChartRound(kLine * 0.5), "*");
  ChartTextOut(PlanPanelX + 135, PlanTextY + ChartRound(kLine * 0.5), "*");
  PlanTextY += kLine;
  ChartTextOut(PlanPanelX - 10, PlanTextY, std::string(25, '*'));
  PlanBlockBottom = PlanTextY + kLine;
}

// Starts a plan: sets the totals for one step, the price steps and the entry mark, and writes the
// entry rows. The add-on and exit blocks read what is set here, so this must run first for each
// plan.
void EntryBlockDraw(const std::string& label) {
  const int32_t dir = TrendDirection;
  PlanStepCount = 1;
  // On the two saya charts the shares come from the pair's units and replace the plan's own
  // number.
  if (ChartKind == ChartKindType::SayaChartA) PlanShares = SayaTaniKabusuA * SayaUnitA;
  else if (ChartKind == ChartKindType::SayaChartB) PlanShares = SayaTaniKabusuB * SayaUnitB;
  // Hundredths times shares times 0.01 gives yen: 100000 * 100 * 0.01 = 100000 yen for 100 shares
  // at 1000 yen.
  PlanInvested = ChartTrunc(double(PlanEntryPrice) * PlanShares * 0.01);
  PlanAvgPrice = PlanEntryPrice;
  PlanEntryBar = DateToBarIndex(PlanEntryDay);
  PlanEntryMarkX = PlanLineX = ChartBarToX(PlanEntryBar) + HalfBar();
  PlanStepsSet(PlanAvgPrice, dir);
  BarMarkDraw(PlanEntryMarkX, 0xFFFF00, label);
  // Only the rows depend on the panel state; the calculations, the mark and the lines are done in
  // all states.
  if (PlanPanelState <= 0) {
    CurrentBlock = label == "仕掛" ? label : label + "仕掛";
    // The first block starts at 13 + 30 + 3 = 46, and a later plan starts where PlanBlockTop says
    // the previous one ended.
    PlanTextY = PlanBlockTop != 0 ? PlanBlockTop : kLine + 30 + ChartTrunc(kLine * 0.25);
    RowWrite(0, DateToYmd(PlanEntryDay), CurrentBlock);
    PlanTextY += ChartTrunc(kLine * 0.5);
    const MeigaraRecordType* m = Entry();
    const std::string code = std::to_string(ChartShownCode()), name = m ? m->Name.Get() : "";
    if (dir > 0) {
      RowWrite(0x0000FF, "上昇狙い", "仕掛条件.");
      RowWrite(0xFF0000, name, "現買  (" + code + ")");
      RowWrite(0xFF0000, FormatNum2(PlanEntryPrice / 100.0, 8), "仕掛株価");
      RowWrite(0xFF0000, FormatNum2(PlanShares, 8), "株数");
      RowWrite(0xFF0000, FormatNum2(PlanInvested, 8), "買資金");
    } else if (dir < 0) {
      RowWrite(0x0000FF, "下降狙い", "仕掛条件");
      RowWrite(0x008000, name, "空売  (" + code + ")");
      RowWrite(0x008000, FormatNum2(PlanEntryPrice / 100.0, 8), "仕掛株価");
      RowWrite(0x008000, FormatNum2(PlanShares, 8), "株数");
      RowWrite(0x008000, FormatNum2(PlanInvested, 8), "売資金");
    } else {
      RowWrite(0, "", "仕掛方向が未設定です。");
    }
    RowWrite(0x0000FF, StepText(PlanTargetPrice, PlanTargetStep), "目標株価/刻");
    RowWrite(0x008000, StepText(PlanZougyokuPrice, PlanZougyokuStep), "増玉株価/刻");
    if (dir > 0) RowWrite(0xFF0000, StepText(PlanEntryPrice - PlanStopStep, PlanStopStep), "損切株価/刻");
    else if (dir < 0) RowWrite(0xFF0000, StepText(PlanEntryPrice + PlanStopStep, PlanStopStep), "損切株価/刻");
  }
  PlanBlockBottom = PlanBlockTop = PlanTextY + kLine;
  // With a stored first add-on click the lines stop there, and AddOnBlockDraw continues from its
  // own x. Without one they run 100 pixels, unless there is an exit, in which case ExitBlockDraw
  // draws them as far as the exit.
  if (PlanAddOnX1 != 0) {
    LinesDraw(PlanLineX, PlanAddOnX1, PlanAvgPrice, dir, PlanEntryDay, PlanStopPrice, PlanZougyokuPrice);
  } else if (PlanEntryDay != 0 && !HasExit()) {
    LinesDraw(PlanLineX, PlanLineX + 100, PlanAvgPrice, dir, PlanEntryDay, PlanStopPrice, PlanZougyokuPrice);
    // State 1 is a newly set entry. PlanSimRecordAdd puts the state back to 0, which keeps the
    // next repaint from booking the same entry again.
    if (SimRecordLinked == 1 && SikakeMarkState == 1) PlanSimRecordAdd("仕掛");
  }
}

// The x of a step's click, or of its bar when no click was kept.
int32_t StepX(int32_t clickX, int32_t date) { return clickX != 0 ? clickX : ChartBarToX(DateToBarIndex(date)) + HalfBar(); }

// Adds one step to the running count and total, so the steps must be drawn in order and once each
// after EntryBlockDraw. The new average then becomes the base of the target, add-on and stop
// levels.
void AddOnBlockDraw(int step, const std::string& label) {
  const int32_t dir = TrendDirection;
  const auto& z = SikakeMark.Zougyoku[step];
  const int32_t d = z.Day, p = z.Price;
  ++PlanStepCount;
  const int32_t money = ChartTrunc(double(p) * PlanShares * 0.01);
  PlanInvested += money;
  // The factor is one over the step count, which reaches 4 with three add-ons. For 100 shares at
  // 1000 and then 960 yen, 196000 / 100 * 0.5 * 100 gives 98000, an average of 980 yen. Without
  // shares the add-on price itself is taken, which avoids dividing by 0.
  const double f = PlanStepCount == 2 ? 0.5 : PlanStepCount == 3 ? 1.0 / 3 : 0.25;
  PlanAvgPrice = PlanShares != 0 ? ChartTrunc(double(PlanInvested) / PlanShares * f * 100) : p;
  const int32_t x = StepX(PlanAddOnXCur, d);
  BarMarkDraw(x, 0x008000, "増");
  PlanEntryYen = float(ChartTrunc(PlanAvgPrice * 0.01));
  // The levels move with the average, but the step sizes stay those that PlanStepsSet took from
  // the entry price.
  PlanTargetPrice = ChartTrunc(double(PlanTargetStep) * dir + PlanAvgPrice);
  PlanZougyokuPrice = ChartTrunc(PlanAvgPrice - double(PlanZougyokuStep) * dir);
  PlanStopPrice = ChartTrunc(PlanAvgPrice - double(PlanStopStep) * dir);
  PlanLineX = x;
  int32_t to = PlanLineX + 100;
  // The lines end at the next add-on, else at the exit, else after 100 pixels. The test step < 2
  // keeps step + 1 inside the three add-ons.
  if (step < 2 && SikakeMark.Zougyoku[step + 1].Day != 0)
    to = StepX(step == 0 ? PlanAddOnX2 : PlanAddOnX3, SikakeMark.Zougyoku[step + 1].Day);
  else if (HasExit())
    to = StepX(PlanExitX, int32_t(PlanExitDay));
  LinesDraw(PlanLineX, to, PlanAvgPrice, dir, d, PlanStopPrice, PlanZougyokuPrice);
  CurrentBlock = label;
  PlanTextY += ChartTrunc(kLine * 0.5);
  RowWrite(0, DateToYmd(d), label);
  const platform::Color side = dir > 0 ? 0xFF0000 : 0x008000;
  RowWrite(side, FormatNum2(p / 100.0, 8), "増玉株価");
  RowWrite(side, FormatNum2(money, 8), "増玉資金");
  RowWrite(side, FormatNum2(PlanInvested, 8), "資金合計");
  RowWrite(side, "  " + std::to_string(ChartTrunc(PlanAvgPrice / 100.0)), "仕掛平均株価");
  RowWrite(0x0000FF, StepText(PlanTargetPrice, PlanTargetStep), "目標/刻");
  if (SayaTeisu.MasiDamaFlags & 1) RowWrite(0x008000, StepText(PlanZougyokuPrice, PlanZougyokuStep), "増玉/刻");
  if (SayaTeisu.TettaiFlags & 4) RowWrite(0xFF0000, StepText(PlanAvgPrice - PlanStopStep, PlanStopStep), "損切/刻");
  PlanBlockBottom = PlanTextY + kLine;
}

// Settles the plan at its exit, using the step count and total left by the earlier blocks, then
// draws the result rows, the symbol and the exit mark.
void ExitBlockDraw(const std::string& label) {
  const int32_t dir = TrendDirection;
  PlanExitBar = PlanExitDay != 0 ? DateToBarIndex(int32_t(PlanExitDay)) : LoadedBarCount;
  // With this flag a loss cut hit after the entry replaces the exit price and moves the exit bar
  // forward to the hit. Without a hit the exit price stays as set.
  if (TeisuRec.SimDispFlags & 16) {
    const int32_t level = PlanLossCutLevel(PlanEntryPrice, dir);
    if (PlanEntryBar < PlanExitBar) {
      int32_t price = 0;
      const int32_t hit = PlanLossCutScan(PlanEntryBar, PlanExitBar, level, dir, price);
      if (hit != 0) {
        PlanExitPrice = price;
        if (hit > PlanEntryBar && hit <= PlanExitBar) PlanExitBar = hit;
      }
    }
    // The day is read back from the bar, as the loss cut may have moved it; the held days below
    // depend on it.
    PlanExitDay = float(BarIndexToDate(PlanExitBar));
    SikakeMark.KessaiDay2 = int32_t(PlanExitDay);
  }
  PlanExitValue = ChartTrunc(double(PlanExitPrice) * PlanShares * 0.01);
  PlanExitMarkX = ChartBarToX(PlanExitBar) + HalfBar();
  PlanExitMarkY = PriceToY(ChartTrunc(PlanExitPrice / 100.0));
  // Without a direction the profit has no sign, so only the mark and lines are drawn.
  if (dir != 0) {
    CurrentBlock = label;
    ResultRowsDraw(PlanExitBar, PlanStepCount, PlanExitValue, PlanHeldDays(PlanEntryDay, int32_t(PlanExitDay)),
                   PlanInvested);
    auto& c = Cv();
    const int32_t x = PlanExitMarkX, y = PlanExitMarkY, s = c.FontSize();
    if (PlanProfit < 1) {
      c.SetFontColor(0x800000);
      ChartTextOut(x + 10, y, "★");
    } else {
      c.SetFontColor(0x0000FF);
      ChartTextOut(x + 10, y - s, "☆");
      const int steps[5][2] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}};
      for (const auto& st : steps) ChartTextOut(x + 10 + st[0] * s, y - st[1] * s, "♪");
    }
  }
  Cv().SetPenWidth(1);
  BarMarkDraw(PlanExitMarkX, 0x008000, label);
  // After add-ons, the last AddOnBlockDraw has already drawn its lines up to the exit.
  if (PlanStepCount == 1) LinesDraw(PlanLineX, PlanExitMarkX, PlanAvgPrice, dir, PlanEntryDay, PlanStopPrice, PlanZougyokuPrice);
  if (SimRecordLinked == 1 && SikakeMarkState == 2) PlanSimRecordAdd("決裁");
}

// Writes the valuation below the last block. v is the value of one step, and invested is the total
// of the steps, as in ResultRowsDraw.
void MarkToMarketRowsDraw(const std::string& label, int32_t steps, int32_t v, int32_t invested, int32_t days) {
  const int32_t dir = TrendDirection;
  PlanTextY = PlanBlockBottom;
  PlanProfit = v > 0 ? (v * steps - invested) * dir : 0;
  const bool loss = PlanProfit <= 0;
  const platform::Color c = loss ? 0x800000 : 0x0000FF;
  CurrentBlock = label;
  const int32_t mark = SikakeMark.NearaiPrice;
  // The mask leaves 0x0000FF for a profit and turns the loss colour 0x800000 into 0, so the date
  // of a loss is black.
  RowWrite(c, c, c & 0xFF, DateToYmd(SikakeMark.KessaiDay2), label);
  const platform::Color side = dir > 0 ? 0xFF0000 : 0x008000;
  RowWrite(c, side, side, FormatNum2(mark / 100.0, 8), "値洗株価");
  RowWrite(c, side, side, FormatNum0(double(v) * steps, 8), dir > 0 ? "売決裁資金" : "買決裁資金");
  ProfitRowsWrite(c, c, "率%/年間", invested, days);
  if (invested != 0) {
    const double m = mark / 100.0;
    // The reversal shares are shown for the marker and the first fixed plan, which use this label,
    // and need a price other than 0 to divide by.
    if (label == "値洗" && m != 0) {
      int32_t o = 0, n = 0;
      PlanReversalShares(PlanProfit, dir, v, invested, steps, m, o, n);
      RowWrite(c, c, c, FormatNum2(o, 0) + "/" + FormatNum2(n, 0) + "株", "途転株数　");
    }
  }
  // The next plan's entry block starts from here, so several plans with their valuations stack
  // without overlapping.
  PlanBlockTop = PlanTextY + kLine;
}

// Said in place of the mark-to-market rows when no bar has prices to value at.
void NoPricesRowDraw(const std::string& label) {
  PlanTextY = PlanBlockBottom;
  CurrentBlock = label;
  RowWrite(0x800000, "株価がありません", label);
  PlanBlockTop = PlanTextY + kLine;
}

void MarkToMarketCalc(const std::string& label, int32_t bar) {
  if (!(PlanPanelFlags & 1) || bar < ViewFirstBar) return;
  auto& m = SikakeMark;
  // The bar valued at: the one asked for (beyond the loaded bars, the live
  // quote's or the newest), or when it has no prices (today's slot before
  // the day's prices are read) the newest bar before it that has.
  const bool shown = bar <= LoadedBarCount + 1;
  const int32_t wanted = shown ? bar : CurrentQuoteMode == 1 ? LoadedBarCount + 1 : LoadedBarCount;
  const int32_t mb = PlanPricedBar(wanted);
  if (mb == 0) {
    if (TrendDirection != 0) NoPricesRowDraw(label);
    return;
  }
  m.KessaiDay2 = BarArray[mb].Date;
  // Bar prices are in yen and plan prices in hundredths, hence the factor 100.
  m.NearaiPrice = BarArray[mb].Close * 100;
  if (shown) {
    // Counts again from the entry, so that add-ons later than the valued bar stay out: hovering
    // between the first and second add-on gives two steps. The break relies on the add-ons being
    // in date order with day 0 ending the list.
    int32_t steps = 1, invested = ChartTrunc(double(PlanEntryPrice) * PlanShares * 0.01);
    for (const auto& z : m.Zougyoku) {
      if (z.Day == 0 || z.Day > m.KessaiDay2) break;
      ++steps;
      invested += ChartTrunc(double(z.Price) * PlanShares * 0.01);
    }
    PlanInvested = invested;
    PlanStepCount = steps;
  }
  const int32_t v = ChartTrunc(double(m.NearaiPrice) * PlanShares * 0.01);
  // The valuation day and price stay in the marker even when no rows can be written.
  if (TrendDirection == 0) return;
  MarkToMarketRowsDraw(label, PlanStepCount, v, PlanInvested, PlanHeldDays(PlanEntryDay, m.KessaiDay2));
}

void MarkerStateSet(bool normalise) {
  PlanEntryDay = SikakeMark.ShikakeDay;
  PlanEntryPrice = SikakeMark.ShikakePrice;
  PlanShares = SikakeMark.Kabusu;
  TrendDirection = normalise ? DirectionOf(SikakeMark.Direction) : SikakeMark.Direction;
  PlanExitDay = float(SikakeMark.KessaiDay);
  // The exit price counts only together with an exit day.
  PlanExitPrice = SikakeMark.KessaiDay != 0 ? SikakeMark.KessaiPrice : 0;
}

void PlanStateSet(const PlanSource& p, bool normalise) {
  PlanEntryDay = p.date;
  PlanEntryPrice = p.price;
  // Reads through the pointer at draw time, so shares that PlanSharesFill stored in an earlier
  // draw are picked up.
  PlanShares = p.shares ? *p.shares : p.storedShares;
  TrendDirection = normalise ? DirectionOf(p.direction) : p.direction;
  // These plans have no exit; clearing it keeps a marker's earlier exit from ending their lines.
  PlanExitDay = 0;
  PlanExitPrice = 0;
}

// Puts back the font colour, pen width and x offset for whatever is drawn next, so a return after
// the panel has been started must pass through here.
void Finish() {
  auto& c = Cv();
  c.SetFontColor(TeisuRec.MojiColor);
  c.SetPenWidth(LineWidthSaved);
  ChartXOffset = 0;
}

}  // namespace

// ---- computations ------------------------------------------------------------------------------

int32_t PlanPricedBar(int32_t bar) {
  // Walks back from the bar to the newest one with both a date and a close, limited to the indexes
  // in use. Bars count from 1, so 0 can stand for none found.
  for (int32_t i = std::min(bar, 1001); i >= std::max(BarArrayFirst, 1); --i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) return i;
  return 0;
}

// Calendar days, and 0 for the same or an earlier day. ProfitRowsWrite then leaves out the yearly
// rate, which would divide by it.
int32_t PlanHeldDays(int32_t entryDay, int32_t day) { return day > entryDay ? day - entryDay : 0; }

// Fits whole trading units to the capital, with at least one unit even if that costs more. Gives 0
// when the stock has no list entry or no unit, and one unit when there is no price.
int32_t PlanSharesCalc(int32_t capital) {
  const MeigaraRecordType* e = Entry();
  const int32_t u = e ? e->Tani : 0;
  if (u == 0) return 0;
  const double p = PlanEntryPrice;
  if (p <= 0) return u;
  const int32_t lots = std::max(1, ChartTrunc(capital / (u * p * 0.01)));
  const int32_t s = lots * u;
  const int32_t cost = ChartTrunc(s * p * 0.01);
  if (cost >= capital) return s;
  const int32_t more = ChartTrunc((s + u) * p * 0.01);
  // One more unit is taken if it overshoots the capital by less than 10%. With 1000000 yen and a
  // unit of 100, a price of 2700 gives 3 units, and a fourth costs 1080000, so 400 shares; at 3000
  // a fourth costs 1200000, so it stays at 300.
  if (more <= capital || double(more) / capital < 1.1) return s + u;
  return s;
}

int32_t PlanCapitalGet() {
  // A linked record takes the capital from its book unless flag 8 asks for the default. The result
  // is kept in SimShikin, where 0 means that no capital is known.
  SimShikin = (SimRecordLinked != 1 || (TeisuRec.SimDispFlags & 8)) ? SimDefaultCapital : SimBookCapital();
  return SimShikin;
}

// The percentages are tenths of a percent and the steps hundredths of a yen, hence the factor 0.1:
// for price 100000, 50 * 1000 * 0.1 = 5000, which is 50 yen or 5%. Targets lie in the plan's
// direction, while add-on and stop lie against it.
void PlanStepsSet(int32_t price, int32_t direction) {
  PlanEntryYen = float(ChartTrunc(price * 0.01));
  PlanTargetStep = ChartTrunc(PlanTargetPct * PlanEntryYen * 0.1);
  PlanTargetPrice = ChartTrunc(double(PlanTargetStep) * direction + price);
  PlanZougyokuStep = ChartTrunc(PlanZougyokuPct * PlanEntryYen * 0.1);
  PlanZougyokuPrice = ChartTrunc(price - double(PlanZougyokuStep) * direction);
  PlanStopStep = ChartTrunc(PlanStopPct * PlanEntryYen * 0.1);
  PlanStopPrice = ChartTrunc(price - double(PlanStopStep) * direction);
}

int32_t PlanLossCutLevel(int32_t entryPrice, int32_t direction) {
  // The setting is in tenths of a percent and the level in whole yen. For 50 and an entry at 1000
  // yen, a rising plan is cut at 1000 / 1.05, rounded to 952, and a falling one at 1050.
  const double s = TeisuRec.SimSonGiri * 0.001 + 1;
  return direction >= 0 ? ChartTrunc(entryPrice / s * 0.01 + 0.5) : ChartTrunc(s * entryPrice * 0.01 + 0.5);
}

int32_t PlanLossCutScan(int32_t entryBar, int32_t last, int32_t level, int32_t direction, int32_t& price) {
  // Starts on the bar after the entry and returns the first bar that passes the level, leaving
  // price untouched when it returns 0. Merely touching the level is no hit.
  for (int32_t i = entryBar + 1; i <= last && i <= 1001; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    if (direction >= 0) {
      // A bar that opens beyond the level is settled at its open, since the level was not traded
      // on the way; otherwise the level itself is the price. Rising and falling plans mirror each
      // other.
      if (b.Open < level) return price = b.Open * 100, i;
      if (b.Low < level) return price = level * 100, i;
    } else {
      if (b.Open > level) return price = b.Open * 100, i;
      if (b.High > level) return price = level * 100, i;
    }
  }
  return 0;
}

void PlanReversalShares(int32_t profit, int32_t direction, int32_t value, int32_t invested, int32_t steps,
                        double markYen, int32_t& o, int32_t& n) {
  const double m = markYen;
  // n is the number of shares with the result worked in and o the number without it, both rounded.
  // For 100 shares bought at 1000 and valued at 1100 yen, value is 110000 and profit 10000, so n =
  // 120000 / 1100, rounded to 109, and o = 100. markYen and steps must not be 0.
  if (profit > 0 && direction > 0) {
    n = ChartTrunc((double(value) * steps + profit) / m / steps + 0.5);
    o = ChartTrunc(value / m + 0.5);
  } else if (profit > 0) {
    n = ChartTrunc((double(invested) * steps + profit) / m / steps + 0.5);
    o = ChartTrunc(invested / m + 0.5);
  } else if (direction > 0) {
    n = o = PlanShares;
  } else {
    n = ChartTrunc((double(invested) * steps + profit) / m / steps + 0.5);
    o = ChartTrunc(value / m + 0.5);
  }
}

void PlanSimRecordAdd(const std::string& kind) {
  // The book is the shown stock's: only the marker the chart shows, set on
  // that stock, goes into it. A marker set on another stock stays that
  // stock's (a plan drawn here in its place records nothing).
  if (!SikakeMarkShown()) return;
  // A row is open while it has an entry price but neither exit date nor exit price; once either is
  // present it is filled.
  auto open = [](const SimRecordRowType& r) { return r.ShikakeKabuka != 0 && r.KessaiDate == 0 && r.KessaiKabuka == 0; };
  auto filled = [](const SimRecordRowType& r) { return r.ShikakeKabuka != 0 && (r.KessaiDate != 0 || r.KessaiKabuka != 0); };
  const auto& m = SikakeMark;
  if (SimRecordCount == 0) SimRecordCount = 1;
  int32_t n = SimRecordCount;
  // With one row in the book, that row is used again unless it is already closed, in which case
  // the trade goes to row 2.
  if (n == 1) {
    if (filled(SimRecordRows[1])) n = SimRecordCount = 2;
  } else {
    int32_t found = 0;
    // An exit finds its entry by the equal entry price in the first open row. Without a match a
    // new row is added.
    for (int32_t i = 1; i <= n && i <= SimRecordRowMax; ++i)
      if (open(SimRecordRows[i]) && SimRecordRows[i].ShikakeKabuka == m.ShikakePrice) {
        found = i;
        break;
      }
    if (found != 0) n = found;
    else n = ++SimRecordCount;
  }
  if (n > SimRecordRowMax) {  // the book is full: the trade is not recorded, and the user is told
    // Undoes the increment, so the count stays within the rows, and clears the state below so that
    // the message does not return with each repaint.
    SimRecordCount = SimRecordRowMax;
    SikakeMarkState = 0;
    ChartTell("売買記録は" + std::to_string(SimRecordRowMax) + "行までです。これ以上は記録できません。");
    return;
  }
  auto& book = SimSeisekiState;
  // Row 1 begins a book, so its date, shares and capital texts are set from this trade.
  if (n == 1) {
    PrevMeigaraCode = ChartShownCode();
    book.SimBookDateText = DateToYmd(platform::Today());
    if (m.Kabusu != 0) {
      book.SimBookSharesText = FormatNum2(m.Kabusu, 5);
      book.SimBookCapitalText = FormatNum2(ChartTrunc(double(m.ShikakePrice) * m.Kabusu * 0.01), 8);
    }
  }
  SimRecordRowType& r = SimRecordRows[n];
  r.ShikakeDate = m.ShikakeDay;
  r.ShikakeKabuka = m.ShikakePrice;
  // With this flag the shares of the row above carry on; row 1 has no row above it.
  r.Kabusu = ((SimRecordFlags & 1) && n > 1) ? SimRecordRows[n - 1].Kabusu : m.Kabusu;
  r.Baibai = m.Direction;
  // An entry leaves both exit fields at 0, which keeps the row open for the exit to find.
  r.KessaiDate = kind == "決裁" ? m.KessaiDay : 0;
  r.KessaiKabuka = kind == "決裁" ? m.KessaiPrice : 0;
  nav::Call(nav::KabukaSimCalc);
  nav::Call(nav::SimRecordFormShow);
  // Marks the trade as booked, which stops later repaints from adding it again.
  SikakeMarkState = 0;
}

// ---- the panel -----------------------------------------------------------------------------------

bool SikakeMarkOfShownStock() { return SikakeMarkCode == 0 || SikakeMarkCode == ChartShownCode(); }

// A marker without a stock code counts as belonging to the shown stock; a price above 0 is what
// makes it exist.
bool SikakeMarkShown() { return SikakeMark.ShikakePrice > 0 && SikakeMarkOfShownStock(); }

void PlanPanelDraw() {
  if (ChartCanvas == nullptr || !PanelOn()) return;
  // The layout comes first, because PanelClear needs PlanPanelX, and the state is cleared before
  // any block adds to it.
  LayoutSet();
  StateClear();
  PanelClear();
  PlanTextY = 0;
  if (!SikakeMarkShown()) {
    PlanSource plans[3];
    const int n = PlansOn(plans);
    for (int k = 0; k < n; ++k) {
      // The plan's price must be loaded before the shares are filled in, as PlanSharesCalc divides
      // the capital by it.
      PlanStateSet(plans[k], true);
      if (plans[k].shares && !PlanSharesFill(*plans[k].shares)) {
        CapitalMissingSay();
        // The plans share one capital, so the later ones are not tried either.
        break;
      }
      EntryBlockDraw(plans[k].label);
    }
  } else {
    PlanBlockTop = 0;
    MarkerStateSet(true);
    auto& m = SikakeMark;
    // A marker without shares takes those of the first fixed plan, unless a record is linked, and
    // otherwise has them worked out from the capital. They are kept in the marker, so a later
    // repaint finds them there.
    if (m.Kabusu == 0) {
      int32_t shares = 0;
      if (SimRecordLinked != 1 && MeigaraData.Shikake1Kabusu != 0) {
        shares = MeigaraData.Shikake1Kabusu;
      } else {
        const int32_t capital = SimShikin != 0 ? SimShikin : PlanCapitalGet();
        if (capital == 0) {
          CapitalMissingSay();
          Finish();
          return;
        }
        shares = PlanSharesCalc(capital);
      }
      m.Kabusu = PlanShares = shares;
    }
    EntryBlockDraw("仕掛");
    static const char* const labels[] = {"増玉１", "増玉２", "増玉３"};
    const int32_t xs[] = {PlanAddOnX1, PlanAddOnX2, PlanAddOnX3};
    // The first add-on without a day ends the list.
    for (int k = 0; k < 3 && m.Zougyoku[k].Day != 0; ++k) {
      PlanAddOnXCur = xs[k];
      AddOnBlockDraw(k, labels[k]);
    }
    if (m.KessaiDay != 0) {
      PlanExitDay = float(m.KessaiDay);
      PlanExitPrice = m.KessaiPrice;
      ExitBlockDraw("決裁");
    }
  }
  Finish();
}

// Redraws the panel for the bar under the pointer. It does not call StateClear, so the capital and
// the missing-capital flag of the last full draw still hold.
void PlanPanelHoverDraw(int32_t bar) {
  if (ChartCanvas == nullptr || bar < 0 || bar > ViewLastBar || !PanelOn()) return;
  LayoutSet();
  PanelClear();
  if (ChartPlanState.PlanCapitalMissing) {
    PlanTextY = 0;
    CapitalMissingSay();
    Finish();
    return;
  }
  if (PlanBlockBottom == 0) PlanBlockBottom = 161;
  Cv().SetPenWidth(1);
  if (!SikakeMarkShown()) {
    PlanSource plans[3];
    static const char* const labels[] = {"値洗", "値洗2", "値洗指南"};
    const int n = PlansOn(plans);
    for (int k = 0; k < n; ++k) {
      PlanStateSet(plans[k], false);
      // The entry block moves PlanBlockBottom, and the valuation starts there, so the two must
      // stay in this order.
      EntryBlockDraw(plans[k].label);
      PlanStepCount = 1;
      PlanInvested = ChartTrunc(double(PlanEntryPrice) * PlanShares * 0.01);
      const std::string which = plans[k].label == std::string("固定") ? labels[0]
                                : plans[k].label == std::string("固定2") ? labels[1]
                                                                         : labels[2];
      MarkToMarketCalc(which, bar);
    }
  } else {
    PlanBlockTop = 0;
    MarkerStateSet(false);
    EntryBlockDraw("仕掛");
    if (SikakeMark.KessaiDay != 0) ExitBlockDraw("決裁");
    // Add-on blocks are not drawn here; MarkToMarketCalc adds up the steps up to the valued bar
    // itself.
    MarkToMarketCalc("値洗", bar);
  }
  Finish();
}
