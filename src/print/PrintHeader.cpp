// Text beside and above a printed chart: the header line, the period line,
// and right of the chart the company data box with the targets of the trading
// aids, the open positions, the one-year figures, the company's key figures
// and the legends of the lines on the page; under it the page's swing
// statistics and the band method's trade list.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/AppState.h"
#include "chart/ChartBandMethod.h"
#include "chart/ChartCal.h"
#include "chart/ChartCaption.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPane.h"
#include "chart/ChartStops.h"
#include "chart/ChartSystemLines.h"
#include "platform/Clock.h"
#include "print/ChrtPrnt.h"
#include "store/BaibaiIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Color;

// Writes a printed page's text onto the canvas that PrintCanvas points to, reading the global
// stock, bar, settings and indicator state. The drawing functions return at once while that
// pointer is null, because C() dereferences it unchecked. PrintCompanyDataBox sets the font size
// and row height, then runs PrintTargetList, the figures, the line legends and PrintSwingColumn
// from top to bottom. They share one y, passed by reference: a row first moves y down by the row
// height and then writes, so y stands on the last row written and each part continues where the
// one before stopped.
platform::Canvas& C() { return *PrintCanvas; }
// Null when the index lies outside 1..MeigaraCount, so callers must test the result before reading
// a field of the stock.
const MeigaraRecordType* Stock() {
  return (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) ? &MeigaraList[CurMeigaraIndex] : nullptr;
}
// A column k row heights right of x, which lets columns grow with the printer's font: k 7.5 at a
// height of 12 dots gives x + 90.
int32_t Col(int32_t x, int32_t h, double k) { return x + ChartTrunc(k * h); }

}  // namespace

// ---- header -----------------------------------------------------------------------------------

std::string PrintHeaderText() {
  // Builds two texts side by side: S with code and name alone, and L with market, bar type, scale
  // and page added. The print flags at the end choose which one is returned.
  const MeigaraRecordType* m = Stock();
  const std::string S = std::to_string(CurMeigaraCode) + " " + (m ? m->Name.Get() : std::string());
  std::string L = S;
  if (m) {
    if ((m->Torihiki & 0x38) == 8) L += "東京";
    // The top bit is masked off, and the rest must equal one case exactly; a value with two of
    // these bits set adds no text.
    switch (m->Shijo & 0x7F) {
      case 1: L += "プライム"; break;
      case 2: L += "スタンダード"; break;
      case 4: L += "グロース"; break;
      case 8: L += "ＥＴＦ"; break;
      case 16: L += "REIT"; break;
      case 64: L += "外国"; break;
      default: break;
    }
    switch (m->Torihiki & 7) {
      case 1: L += "現物 "; break;
      case 2: L += "貸借 "; break;
      case 4: L += "信用 "; break;
      default: break;
    }
  }
  // PrintAshi is set by PageRange in the print job, so the range has to be fixed before the header
  // is written. A generation of -1 means no year is put before the bar type.
  switch (PrintAshi) {
    case AshiType::Day:
      L += HiashiGeneration == -1 ? std::string("日足") : std::to_string(HiashiGeneration) + "年:日足";
      break;
    case AshiType::Week:
      L += ShuashiGeneration == -1 ? std::string(" [週足] ") : " [" + std::to_string(ShuashiGeneration) + "年:週足] ";
      break;
    case AshiType::Month: L += "月足"; break;
    default: L += "年足"; break;
  }
  // The bits are tested in the order 1, 2, 4 and the first one set wins. The multiplier belongs to
  // the two logarithmic scales and is left out for the linear one.
  if (PrintScaleMode & 1)
    L += "等差 ";
  else if (PrintScaleMode & 2)
    L += "等比自動:倍数" + FormatFixed(AshiLogMultiplier, 5, 1);
  else if (PrintScaleMode & 4)
    L += "等比固定:倍数" + FormatFixed(AshiLogMultiplier, 5, 1);
  if (PrintPageNo > 1) L += " 頁" + std::to_string(PrintPageNo);
  // This test comes before the actual-size one, so with bit 2 set the short text without a page
  // number wins on pages other than 3. Page 3 falls through to the choices below.
  if ((TeisuRec.PrintFlags & 2) && PrintPageNo != 3) return S;
  if (PrintKindActualSize() && !(TeisuRec.PrintFlags & 1)) return S + " 頁" + std::to_string(PrintPageNo);
  return L;
}

void PrintDateOut() {
  if (!PrintCanvas) return;
  // 700 dots left of the page's right edge, or further right, ending a blank
  // before the edge: on a page of few dots per inch 700 dots reached back
  // over the period and bar count written in the middle of the line
  const std::string text = "印刷：" + DateToYmd(platform::Today());
  // The width is measured in the font now set on the canvas, so the caller must choose the font
  // size first. With a page 2400 dots wide and w at 260, the text starts at 2140 rather than 1700.
  const int32_t w = C().TextWidth(text) + C().TextWidth(" ");
  PrintTextOut(std::max(PageWidth - 700, PageWidth - w), 5, text);
}

void PrintPageHeader() {
  if (!PrintCanvas) return;
  C().SetFontColor(platform::clBlack);
  C().SetFontSize(8);
  PrintDateOut();
  // The actual-size monthly print starts its header at 11 percent of the chart's width instead of
  // 2 percent.
  const int32_t x = PrintKind == "月足原寸" ? ChartTrunc(ChartRight * 0.11) : ChartTrunc(ChartRight * 0.02);
  PrintTextOut(x, 5, PrintHeaderText());
}

void PrintDayCount(int32_t, int32_t) {
  if (!PrintCanvas) return;
  int32_t f = PrintLastBar + 1;
  // Looks for the first bar of the page that has a date, since a stock with a short history leaves
  // the front bars of the range undated. The index test comes first and keeps the read inside
  // 1..1001.
  for (int32_t i = PrintFirstBar; i <= PrintLastBar; ++i)
    if (i >= 1 && i <= 1001 && BarArray[i].Date != 0) {
      f = i;
      break;
    }
  C().SetFontColor(platform::clBlack);
  const int32_t x0 = ChartTrunc(PrintChartRightFull * 0.7);
  if (TeisuRec.ChartToolFlags & 16) {
    PrintTextOut(x0 - 155, 0, "(日柄)" + Spaces(77));
    return;
  }
  const int32_t fd = (f >= 1 && f <= 1001) ? BarArray[f].Date : 0;
  // the live quote's bar without a date stands for the trading day after the newest bar
  int32_t ld = (PrintLastBar >= 1 && PrintLastBar <= 1001) ? BarArray[PrintLastBar].Date : 0;
  // Only an index above 1000 gets a calculated date; an undated last bar at 1000 or below keeps
  // date 0.
  if (ld == 0 && PrintLastBar > 1000) ld = BarIndexToDate(PrintLastBar);
  PrintTextOut(x0 + 5, 0,
               DateToYmd(fd) + "-" + DateToYmd(ld) + " " + std::to_string(PrintLastBar - ViewFirstBar + 1) + Spaces(7));
}

// ---- target list ------------------------------------------------------------------------------

namespace {

// Says where an order target is kept: rec is the index in BaibaiBlock, word takes the price from
// Hizuke, second takes it from Kabuka2, and with neither set it comes from Kabuka, which is in
// hundredths.
struct TargetField {
  int rec;
  bool second, word;
  const char* label;
};
// The order here is the order of the rows on the page. Records 11 to 14 hold targets, apart from
// the positions in records 1 to 10.
constexpr TargetField kBoxTargets[] = {
    {11, false, false, "買目標株価"}, {11, true, false, "売目標株価"}, {12, false, false, "買ストップ株価"},
    {12, true, false, "売ストップ株価"}, {13, false, false, "追加仕込"}, {14, false, false, "反転仕込"},
    {13, true, false, "買目標"},      {14, true, false, "ＳｔｏｐＬｏｓｓ"}, {12, false, true, "売目標"},
    {11, false, true, "現在時価"},
};

// All four conditions are needed before a record counts as a position; the loss-cut average and
// the position rows both use this test, so they agree on what is open.
bool OpenRecord(const BaibaiRecordType& r) { return r.Syukei == 1 && r.Kabuka > 0 && r.Hizuke != 0 && r.Kabusu != 0; }

}  // namespace

// Weighted entry of the open records first..last (hundredths) moved by the
// loss-cut percentage up (sign +1) or down (-1); 0 when none is open. The
// sum of price x shares is kept in 64 bits.
int32_t PrintStopLossPrice(int32_t first, int32_t last, int32_t sign) {
  // Example: 100 shares at 100000 and 300 at 120000 give S 46000000 and N 400, an average of
  // 115000. With sign -1 and 10 percent the result is 103500, that is 1035.00.
  int64_t S = 0, N = 0;
  for (int32_t k = last; k >= first; --k) {
    const BaibaiRecordType& r = BaibaiBlock[k];
    if (!OpenRecord(r)) continue;
    S += int64_t(r.Kabuka) * r.Kabusu;
    N += r.Kabusu;
  }
  // Keeps the division below from running with no shares, and gives callers the 0 they test for.
  if (S == 0 || N == 0) return 0;
  return ChartTrunc(double(S) / double(N) * (1 + sign * TeisuRec.StopLossPercent * 0.01));
}

// Writes the target rows and also draws short marks at the chart's right edge. y comes back one
// row height below the last row written.
void PrintTargetList(int32_t x, int32_t v, int32_t h, int32_t& y) {
  if (!PrintCanvas) return;
  platform::Canvas& c = C();
  c.SetPenWidth(1);
  // With 12 or 6 bars visible the text rows are dropped, but the marks of the linear and order
  // targets are still drawn on the chart.
  const bool small = VisibleBarCount == 12 || VisibleBarCount == 6;
  // The clamp keeps the index valid with nothing loaded: a count of 0 reads bar 1.
  const int32_t last = std::clamp(LoadedBarCount, 1, 1001);
  const int32_t close = BarArray[last].Close;
  // Moves down before writing, so y must come in one row above the first row wanted. A negative vx
  // puts the value at the usual column, x + v + 20.
  auto row = [&](const std::string& label, const std::string& value, int32_t vx = -1) {
    y += h;
    PrintTextOut(x, y, label);
    PrintTextOut(vx < 0 ? x + v + 20 : vx, y, value);
  };
  auto target = [&](Color col, const std::string& label, const char* second, int32_t value) {
    c.SetFontColor(col);
    row(label, FormatNum2(value, 5));
    if (second) PrintTextOut(x + 43, y, second);
  };
  const TeisuRecordType& t = TeisuRec;
  if (!small) {
    // Takes the row after the last bar in view, held inside the filled part of the table.
    // ParabolicPosition then decides whether this one price is shown as the buy target (0) or the
    // sell target (1).
    const int32_t sar = ChartTrunc(IndicatorTable[std::clamp(ViewLastBar + 1, 1, IndicatorLastRow)].ParabolicSar);
    // A buy target appears only while it is above the last close, and a sell target further down
    // only while it is below. The 5DayQVZ pair is the exception: its flag alone decides.
    if ((t.StopLossFlags & 8) && close < YamaTaniBuyTarget) target(t.ClrYamatani[0], "山谷買目標", nullptr, YamaTaniBuyTarget);
    if (t.Day5QvzFlags & 4) target(t.ClrFiveDayQvz[0], "5DayQVZ買目標:", nullptr, Day5QvzBuyTarget);
    if ((t.StopLossFlags & 0x10) && ParabolicPosition == 0) target(t.ClrParabolic, "Parablc", "買目標", sar);
    if ((t.StopLossFlags & 0x20) && close < SafeZoneShortStop) target(t.ClrSafetyZone[1], "ｾｰﾌﾃｨ", "買目標", SafeZoneShortStop);
    if ((t.StopLossFlags & 0x40) && close < ChandelierShortStop)
      target(t.ClrChandelier[1], "ｼｬﾝﾃﾞﾘｱ", "買目標", ChandelierShortStop);
    // The extra test for 0 is needed because an unset target of 0 would lie below any positive
    // close and be printed.
    if ((t.StopLossFlags & 8) && YamaTaniSellTarget != 0 && close > YamaTaniSellTarget)
      target(t.ClrYamatani[1], "山谷売目標", nullptr, YamaTaniSellTarget);
    if (t.Day5QvzFlags & 4) target(t.ClrFiveDayQvz[1], "5DayQVZ売目標:", nullptr, Day5QvzSellTarget);
    if ((t.StopLossFlags & 0x10) && ParabolicPosition == 1) target(t.ClrParabolic, "Parablc", "売目標", sar);
    if ((t.StopLossFlags & 0x20) && close > SafeZoneLongStop) target(t.ClrSafetyZone[0], "ｾｰﾌﾃｨ", "売目標", SafeZoneLongStop);
    if ((t.StopLossFlags & 0x40) && close > ChandelierLongStop)
      target(t.ClrChandelier[0], "ｼｬﾝﾃﾞﾘｱ", "売目標", ChandelierLongStop);
    c.SetPenColor(platform::clBlack);
    c.SetFontColor(platform::clBlack);
    // 2. loss-cut rows
    if (t.StopLossFlags & 1) {
      // Records 1 to 5 are purchases, so their loss cut lies below the average entry; records 6 to
      // 10 are short sales and theirs lies above. The price is in hundredths and is rounded to
      // whole yen for the row: 103500 prints as 1,035.
      if (const int32_t p = PrintStopLossPrice(1, 5, -1); p != 0) {
        StopLossBuyPrice = p;
        c.SetPenColor(t.ClrBaiBaiLineSell);
        c.SetFontColor(t.ClrBaiBaiLineSell);
        row("ｽﾄｯﾌﾟﾛｽ買", AddComma(std::to_string(ChartRound(p * 0.01))), x + v + 21);
      }
      if (const int32_t p = PrintStopLossPrice(6, 10, 1); p != 0) {
        StopLossSellPrice = p;
        c.SetFontColor(t.ClrBaiBaiLineSell);
        row("ｽﾄｯﾌﾟﾛｽ売", AddComma(std::to_string(ChartRound(p * 0.01))), x + v + 21);
      }
    }
  }
  // 3. linear target
  const MeigaraRecordType* m = Stock();
  if ((t.BaiBaiLineFlags & 0x10) && m && m->Val108 != 0) {
    c.SetPenColor(platform::clRed);
    // The mark is a line of 50 dots that ends at the position of bar 1000.
    const int32_t X = PrintBarX(1000), Y = PrintPriceY(m->Val108);
    PrintLine(X - 50, Y, X, Y);
    if (!small) {
      // Red marks a correlation of 0.98 or more; a weaker fit prints in black.
      c.SetFontColor(m->SoutaiValue >= 0.98f ? platform::clRed : platform::clBlack);
      row("リニア目標株価", FormatNum2(m->Val108, 5));
      row("　　　相関係数", FormatN(m->SoutaiValue, 1, 2));
      c.SetFontColor(platform::clBlack);
    }
  }
  // 4. order targets
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
  if (OrderTargetsShown()) {
    const int32_t X = PrintBarX(1000);
    for (const TargetField& f : kBoxTargets) {
      const BaibaiRecordType& r = BaibaiBlock[f.rec];
      // The three sources differ in unit: a Kabuka of 123450 means 1234.5, while Kabuka2 and
      // Hizuke hold the price itself. hund carries this on to PrintTargetY, which gets the raw
      // number, so the two must stay in step.
      const int32_t raw = f.word ? r.Hizuke : f.second ? r.Kabuka2 : r.Kabuka;
      if (raw == 0) continue;
      const bool hund = !f.word && !f.second;
      const double value = hund ? raw * 0.01 : raw;
      const int32_t Y = PrintTargetY(raw, hund);
      PrintLine(X - 50, Y, X, Y);
      PrintTextOut(X - 175, Y - 6, std::string(f.label) + FormatNum2(value, 5));
      if (!small) row(f.label, FormatNum2(value, 5));
    }
  }
  // 5. open positions
  if (!small) {
    const int32_t lastDate = BarArray[last].Date;
    // Counting down puts the short sales (10 to 6) above the purchases (5 to 1).
    for (int32_t k = 10; k >= 1; --k) {
      const BaibaiRecordType& r = BaibaiBlock[k];
      if (r.Kabuka <= 0) continue;
      const Color col = k <= 5 ? t.ClrBaiBaiLineBuy : t.ClrBaiBaiLineSell;
      c.SetPenColor(col);
      c.SetFontColor(col);
      if (!OpenRecord(r)) continue;
      // One factor does two jobs: it turns the ratio into percent and flips the sign for a short
      // sale, so a falling price shows as a gain.
      const int32_t s = k <= 5 ? 100 : -100;
      row((k <= 5 ? "現買(" : "信売(") + DateToYmd(r.Hizuke) + ")", FormatNum2(r.Kabuka * 0.01, 5));
      // Each open row overwrites this, so with both sides open the value left behind is 100, from
      // the purchases printed last.
      TradeSign = s;
      y += h;
      // Kabuka is scaled from hundredths to the unit of close. A short sale at 100000 with a close
      // of 950 gives (0.95 - 1) x -100, a gain of 5 percent.
      const double p = (close / (r.Kabuka * 0.01) - 1) * s;
      std::string text;
      if (!std::isfinite(p)) {
        // Keeps an infinite or undefined ratio out of the printed text.
        text = "0.0%";
      } else if (lastDate == r.Hizuke) {
        text = FormatFixed(p, 3, 1) + "%";
      } else {
        // The simple yearly rate divides by the days held and multiplies by 365: 5 percent after
        // 73 days becomes 25 percent a year. A position opened on the last bar's date was handled
        // above and shows no yearly rate.
        const int32_t d = lastDate - r.Hizuke;
        const double yr = d != 0 ? p / d * 365 : 0;
        text = FormatFixed(p, 3, 1) + "%,    " + FormatFixed(yr, 3, 1) + (s > 0 ? "%/年" : "%年");
      }
      PrintTextOut(x + 50, y, text);
    }
  }
  c.SetPenColor(platform::clBlack);
  c.SetFontColor(platform::clBlack);
  y += h;
}

// ---- company data box -------------------------------------------------------------------------

namespace {

// Above 10000 the volume is scaled down and man tells the caller to use the label in units of
// 10000 shares; exactly 10000 stays unscaled. Code 1001 is divided by 1000 instead of 10000.
std::string VolumeText(double v, bool& man) {
  man = v > 10000;
  if (!man) return FormatNum2(v, 5);
  return FormatNum2(CurMeigaraCode == 1001 ? v * 0.001 : v * 0.0001, 5);
}

}  // namespace

// EPS of the latest settled term (rows 100..1 of the results, kind 4); none
// when no row has that kind.
bool PrintLatestSettledEps(float& eps) {
  for (int32_t r = 100; r >= 1; --r)
    if (GyosekiBuf[r].Kubun == 4) {
      eps = GyosekiBuf[r].Eps;
      return true;
    }
  // eps is left untouched here, so the caller must look at the result before using it.
  return false;
}

// w serves only the dividend yield row; the other columns are multiples of the row height. On
// return y stands on the last row written by the swing column.
void PrintCompanyDataBox(int32_t x, int32_t w, int32_t& y) {
  if (!PrintCanvas) return;
  platform::Canvas& c = C();
  c.SetFontSize(8);
  // The font height may be reported as a negative number, so its size alone is taken as the row
  // height.
  const int32_t h = std::abs(c.FontHeight());
  PrintTargetList(x, ChartTrunc(7.0 * h), h, y);
  const MeigaraRecordType* m = Stock();
  // An empty value prints the label alone, which is how rows without a usable figure are shown.
  auto row = [&](const std::string& label, const std::string& value, int32_t col) {
    y += h;
    PrintTextOut(x, y, label);
    if (!value.empty()) PrintTextOut(col, y, value);
  };
  // PageRange in the print job tests the same bit and cuts the page to 80 percent of the visible
  // bars when it is set.
  if (ScreenSplitFlags & 1) {
    // one-year statistics over the whole ring; the loaded count stays
    const int32_t keep = LoadedBarCount;
    // YearHighLowCalc takes no count as an argument, so the global is raised for this one call. It
    // has to be put back right after, since other code, such as the close in PrintTargetList,
    // reads it as the newest bar.
    LoadedBarCount = KabukaRingCapacity();
    int32_t hb = 0, lb = 0, vmax = 0, vmin = 0, none = 0;
    YearHighLowCalc(hb, lb, vmax, vmin, none);
    LoadedBarCount = keep;
    auto bar = [](int32_t i) -> const KabukaBarRecordType& { return BarArray[std::clamp(i, 0, 1001)]; };
    const int32_t vc = Col(x, h, 7.5);
    row("最高値(" + DateToYmd(bar(hb).Date) + ")", FormatNum2(bar(hb).High, 5), vc);
    row("最安値(" + DateToYmd(bar(lb).Date) + ")", FormatNum2(bar(lb).Low, 5), vc);
    bool man = false;
    // VolumeText gets its own statement because it sets man, which picks the label on the next
    // line. Inside the row call the order in which the arguments are evaluated would not be fixed.
    std::string t = VolumeText(bar(vmax).Volume, man);
    row(man ? "最大出来高(万株)" : "最大出来高(株)", t, vc);
    t = VolumeText(bar(vmin).Volume, man);
    row(man ? "最小出来高(万株)" : "最小出来高(株)", t, vc);
    row("出来ず日数", IntToStrRight(none, 5) + "日", vc);
    // company figures
    const MeigaraDataRecordType& d = MeigaraData;
    // Leaves a gap of a quarter row. The height is taken off again because row adds it: with y 100
    // and h 12, y becomes 115, then 103, and the next row lands on 115.
    y = ChartTrunc(y + 1.25 * h);
    y -= h;
    // A negative Shihonkin holds the capital in units a hundred times larger: -500 becomes 50000
    // and prints as 500.0, while 12340 prints as 123.4.
    const double cap = d.Shihonkin < 0 ? -double(d.Shihonkin) * 100 : double(d.Shihonkin);
    row("資本金 =", FormatFixed(cap * 0.01, 4, 1, true) + "億円", Col(x, h, 6));
    row("一株資産 =", AddComma(std::to_string(d.Bps)) + " 円", Col(x, h, 6));
    c.SetFontColor(platform::clRed);
    row("取引単位 =", AddComma(std::to_string(m ? m->Tani : 0)) + "株", Col(x, h, 7));
    c.SetFontColor(platform::clBlack);
    row("発行株数=", FormatFixed(d.HakkoKabusu * 0.001, 5, 1, true) + "百万株", Col(x, h, 5));
    row("基準株数=", AddComma(std::to_string(VolumeMarkAverage)) + "千株", Col(x, h, 5.5));
    row("資本株数=", AddComma(std::to_string(VolumeMarkShares)) + "千株", Col(x, h, 5.5));
    row("特定株比=", FormatFixed(d.TokuteiKabuHi, 5, 1) + " %", Col(x, h, 7));
    row("浮動株比=", FormatFixed(d.FudoKabuHi, 5, 1) + " %", Col(x, h, 7));
    row("自己資本比=", FormatFixed(d.JikoShihonHi, 5, 1) + " %", Col(x, h, 7));
    // These three are stored as fractions and need the factor 100; the share ratios above are
    // already in percent.
    row("売上比  =", FormatFixed(d.UriageZou[0] * 100.0, 5, 1) + " %", Col(x, h, 7));
    row("経常比  =", FormatFixed(d.UriageZou[1] * 100.0, 5, 1) + " %", Col(x, h, 7));
    row("当期益比=", FormatFixed(d.UriageZou[2] * 100.0, 5, 1) + " %", Col(x, h, 7));
    float eps = 0;
    row("前期一株益", PrintLatestSettledEps(eps) ? FormatFixed(eps, 5, 1, true) : std::string(), Col(x, h, 7));
    row("当期一株益", FormatFixed(GyosekiBuf[100].Eps, 5, 1, true), Col(x, h, 7));
    row("配当　  =", FormatFixed(d.Haitou, 5, 1, true), Col(x, h, 7));
    const int32_t jika = m ? m->Jika : 0;
    // The test avoids dividing by a price of 0, which also stands in when no stock is in hand; the
    // row then shows its label only.
    row("配当利回=", jika != 0 ? PadLeft(FormatFixed(d.Haitou / jika * 100, 5, 2) + "%", 8) : std::string(), x + w);
    row("業績入力=", DateToYmd(d.GyosekiNyuryokubi), Col(x, h, 6));
    if (d.KohoNyuryokubi != 0) row("注目入力=", DateToYmd(d.KohoNyuryokubi), Col(x, h, 6));
    if (d.Eps != 0) row("ＰＥＲ=", FormatFixed(jika / d.Eps, 5, 1), Col(x, h, 7));
    if (m && m->PBR != 0) row("ＰＢＲ=", FormatFixed(m->PBR, 5, 2), Col(x, h, 7));
    // Margin balances apply only to stocks with bit 2 or 4 set, the ones the header marks 貸借 or
    // 信用.
    if (m && (m->Torihiki & 6)) {
      row("信用売残=", FormatFixed(d.SinyouUriZan, 5, 1, true) + "千株", Col(x, h, 6));
      row("信用買残=", FormatFixed(d.SinyouKaiZan, 5, 1, true) + "千株", Col(x, h, 6));
      // The ratio is left out when the short balance is 0, as it would be the divisor.
      if (d.SinyouUriZan != 0) row("信用倍率=", FormatFixed(d.SinyouKaiZan / d.SinyouUriZan, 5, 1) + " 倍", Col(x, h, 6));
    }
    // From here the text is written straight at y and not through row, so the height is not taken
    // off again.
    y = ChartTrunc(y + 1.25 * h);
    if (TeisuRec.SantenSignDisp != 0) {
      c.SetFontColor(platform::clRed);
      PrintTextOut(x, y, "■:ﾁｬｰｼﾞ");
      c.SetFontColor(platform::clPurple);
      PrintTextOut(Col(x, h, 5), y, "■:ｾﾐﾁｬｰｼﾞ");
      y += h;
      c.SetFontColor(platform::clBlack);
      PrintTextOut(x, y, "■:ﾌｨｰﾊﾞｰ");
      c.SetFontColor(platform::clLime);
      PrintTextOut(Col(x, h, 5), y, "■:ｾﾐﾌｨｰﾊﾞｰ");
      c.SetFontColor(platform::clBlack);
    }
  }
  // legends of the lines on the page
  auto head = [&](const std::string& label, double blanksAt) {
    c.SetFontColor(platform::clBlack);
    y += h;
    PrintTextOut(x, y, label);
    if (blanksAt >= 0) PrintTextOut(Col(x, h, blanksAt), y, Spaces(30));
  };
  auto period = [&](int32_t v, Color col, double at) {
    c.SetFontColor(col);
    PrintTextOut(Col(x, h, at), y, std::to_string(v));
  };
  const TeisuRecordType& t = TeisuRec;
  if (OverlayFlags & 0x20) {
    head("移動平均", 7);
    y += h;
    static constexpr double cols[7] = {0, 0.5, 2.5, 4, 5.5, 7, 8.5};
    for (int32_t k = 1; k <= 6; ++k) {
      if (!(QvzLineFlags & (1 << (k - 1)))) continue;
      const Color up = k == 1 ? t.ClrMvaUltraShortUp : k == 6 ? t.ClrMvaUltraLongUp : t.ClrMvaUp[k - 2];
      const Color down = k == 1 ? t.ClrMvaUltraShortDown : k == 6 ? t.ClrMvaUltraLongDown : t.ClrMvaDown[k - 2];
      period(QvzLinePeriods[k], up, cols[k]);
      // The period is written twice, in the rising colour and one row below in the falling colour.
      // y steps back for the next line and moves on for good after the loop.
      y += h;
      period(QvzLinePeriods[k], down, cols[k]);
      y -= h;
    }
    y += h;
  }
  if (PanelFlagsB & 0x20) {
    head("ﾎﾞﾘｳﾑﾚｼｵ=", 6);
    period(ChartLinState.VrPeriod, t.ClrVr, 7);
  }
  if (PanelFlagsB & 0x10) {
    head("RSI=", 6);
    period(RsiPeriod, t.ClrRsi, 7);
  }
  if (PanelFlagsB & 0xC) {
    head("ｴﾈﾙｷﾞｰﾚｼｵ=", 6);
    if (PanelFlagsB & 4) period(EnergyPeriods[1], t.ClrEnergy[0], 7);
    if (PanelFlagsB & 8) period(EnergyPeriods[2], t.ClrEnergy[1], 8.5);
  }
  if (PanelFlagsB & 4) {
    head("乖離率=", 7);
    // the super-long period has its own column right of the long one
    static constexpr double cols[4] = {6, 7.5, 9, 10.5};
    for (int32_t k = 2; k <= 5; ++k)
      if (DeviationLineFlags & (1 << (k - 1))) period(QvzLinePeriods[k], t.ClrKairi[k - 2], cols[k - 2]);
  }
  if (PanelFlagsB & 2) {
    head("STCS期間=", 7.5);
    if (StochLineFlags & 1) period(StochShortPeriod, t.ClrStcas[0], 6);
    if (StochLineFlags & 8) period(StochLongPeriod, t.ClrStcas[2], 9);
  }
  if (PanelFlagsB & 1) {
    head("RCI期間=", -1);
    static constexpr double cols[4] = {5, 6, 7.5, 9};
    for (int32_t k = 1; k <= 4; ++k)
      if (RciLineFlags & (1 << (k - 1))) period(RciPeriods[k], t.ClrRci[k - 1], cols[k - 1]);
  }
  c.SetFontColor(platform::clBlack);
  if (!(PrintScaleMode & 1)) {
    head("等比倍数=   ", 6);
    PrintTextOut(Col(x, h, 6), y, FormatFixed(AshiLogMultiplier, 5, 1));
  }
  if (OverlayFlags & 0x40) {
    head("チャネル幅=   ", 6);
    // A width of 1 to 100 set on the stock is marked as its own, anything else as the common one.
    // The number printed is PrintChannelPercent in both cases.
    const int32_t own = m ? m->Val98 : 0;
    PrintTextOut(Col(x, h, 5), y,
                 std::string(own >= 1 && own <= 100 ? "(個別)" : "(共通)") + std::to_string(PrintChannelPercent) + "％");
  }
  c.SetFontColor(platform::clBlack);
  PrintSwingColumn(x, h, y);
}

// The page's swing statistics and the band method's trades, under the box.
void PrintSwingColumn(int32_t x, int32_t h, int32_t& y) {
  if (!PrintCanvas) return;
  platform::Canvas& c = C();
  const bool small = VisibleBarCount == 12 || VisibleBarCount == 6;
  // PairJob sets ZenGamenFlags to 1 for its page, which turns this bit off, so a pair print has no
  // swing statistics.
  if (PrintSwingShown && (TeisuRec.ZenGamenFlags & 2) && !small) {
    c.SetFontColor(TeisuRec.MojiColor);
    y += h;
    PrintTextOut(x, y, "変動倍率(" + std::to_string(TeisuRec.YamataniPercent) + "%)");
    PrintTextOut(Col(x, h, 7), y, FormatFixed(PrintSwingRate * 100.0, 5, 1) + "%");
    y += h;
    PrintTextOut(x, y, "山谷数");
    PrintTextOut(Col(x, h, 7), y, "  " + std::to_string(PrintSwingCount));
  }
  if ((TeisuRec.Day5QvzFlags & 2) && !PrintBandRows.empty()) {
    c.SetFontColor(platform::clBlack);
    y += h;
    PrintTextOut(x, y, "売買期日");
    PrintTextOut(Col(x, h, 4.5), y, "株価");
    PrintTextOut(Col(x, h, 7), y, "損益");
    PrintTextOut(Col(x, h, 9.5), y, "累計");
    for (const PrintBandRowType& r : PrintBandRows) {
      y += h;
      int yy = 0, mm = 0, dd = 0;
      DecodeDay(r.Date, yy, mm, dd);
      // A Kind other than S or B is labelled 現. The date is cut to month and day, so the year does
      // not appear.
      PrintTextOut(x, y, std::string(r.Kind == 'S' ? "売" : r.Kind == 'B' ? "買" : "現") + ZeroPad2(mm) + "/" +
                             ZeroPad2(dd) + ",");
      PrintTextOut(Col(x, h, 4), y, FormatNum2(r.Price, 5));
      // A row without a result leaves both columns blank, so it cannot be mistaken for a trade
      // that ended at 0.
      if (r.HasProfit) {
        PrintTextOut(Col(x, h, 6.5), y, FormatNum2(r.Profit, 5));
        PrintTextOut(Col(x, h, 9), y, FormatNum2(r.Cumulative, 5));
      }
    }
  }
  // Puts the font back to black, so text drawn next does not take on MojiColor.
  c.SetFontColor(platform::clBlack);
}
