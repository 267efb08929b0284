// The info panel at the right-hand side of the chart and the labels of the
// order targets at the newest bar.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "chart/ChartBandMethod.h"
#include "chart/ChartCal.h"
#include "chart/ChartCaption.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "chart/ChartShown.h"
#include "chart/ChartSystemLines.h"
#include "app/AppState.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TaniText.h"
#include "store/TeisuIO.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// GyosekiBuf is used as two halves, each with its newest row last: row 200 for one, row 100 for
// the other. Equal periods choose the upper half. From there the search walks back to the nearest
// row whose Kubun is 4, passing over newer rows of other kinds.
float LatestSettledEps() {
  // the consolidated half when its newest period is not older than the other's
  const int32_t base = GyosekiBuf[200].Kessanki >= GyosekiBuf[100].Kessanki ? 100 : 0;
  int32_t i = base + 100;
  while (i > base && GyosekiBuf[i].Kubun != 4) --i;
  return GyosekiBuf[i].Eps;
}

// Picks the half by the same rule as LatestSettledEps but takes its last row whatever the Kubun,
// so the two differ when the newest row is not of kind 4.
float NewestRowEps() {
  const int32_t base = GyosekiBuf[200].Kessanki >= GyosekiBuf[100].Kessanki ? 100 : 0;
  return GyosekiBuf[base + 100].Eps;
}

namespace {

// The list entry of the stock drawn (ChartShown.h).
const MeigaraRecordType* Entry() { return ChartShownEntry(); }

std::string F(double v, int width, int decimals) { return FormatFixed(v, width, decimals, false); }
std::string N(double v, int width, int decimals) { return FormatFixed(v, width, decimals, true); }

// Rows of the panel: label at x, value at a column; `Next` moves down one line first.
struct Rows {
  int32_t x, lineHeight;
  // A reference to the caller's y: rows move the caller's position, and a direct change of that y
  // moves the rows too.
  int32_t& y;
  bool show;  // the rows are written (not on the small charts)
  // Moves down even when `show` is off, so y advances equally whether or not the text is written.
  void Next() { y += lineHeight; }
  void Text(int32_t at, const std::string& s, platform::Color colour) const {
    if (!show) return;
    ChartCanvas->SetFontColor(colour);
    ChartTextOut(at, y, s);
  }
  void Text(int32_t at, const std::string& s) const {
    if (show) ChartTextOut(at, y, s);
  }
};

// The periods of one row: each at its place, but never closer than a blank
// to the one before it, so that a long period does not run into the next
// ("5 20 99999", not "5 2099999").
class PeriodPlaces {
 public:
  int32_t At(int32_t x, const std::string& period) {
    auto& c = *ChartCanvas;
    // If a period placed at 100 is 30 wide and a blank is 6, the next one may not start before
    // 136, even when 116 is asked for.
    x = std::max(x, next_);
    next_ = x + c.TextWidth(period) + c.TextWidth(" ");
    return x;
  }

 private:
  // The lowest possible value lets the first period of a row stand exactly where it is asked to.
  int32_t next_ = INT32_MIN;
};

// The targets of the view as this draw sees them (the lines are drawn later
// in the draw; the panel must not show the last stock's).
void FreshTargets() {
  const int32_t P = TeisuRec.YamataniPercent;
  // The limit of 200 keeps the divisor 200 - P of the sell target above zero.
  if ((TeisuRec.StopLossFlags & 8) && P < 200) {
    const int32_t p = YamaTaniBairitu != 0 ? YamaTaniBairitu : 8;
    // The scan starts at bar 260 at the earliest, even when the view begins further left.
    const YamaTaniScanResult r = YamaTaniScan(std::max(ViewFirstBar, 260), ViewLastBar, p);
    // A bar of 0 means no peak was found and gives target 0. With P = 20 a peak high of 1100 gives
    // 1100 * 180 / 220 = 900, and a trough low of 900 gives 900 * 220 / 180 = 1100.
    YamaTaniBuyTarget = r.PeakBar ? ChartTrunc(BarArray[r.PeakBar].High * double(200 - P) / (200 + P)) : 0;
    YamaTaniSellTarget = r.TroughBar ? ChartTrunc(BarArray[r.TroughBar].Low * double(200 + P) / (200 - P)) : 0;
  }
  if (TeisuRec.Day5QvzFlags & 4) {
    const BandMethodRun run = BandMethodCompute(ViewFirstBar, ViewLastBar, BandMethodOf(TeisuRec.Day5QvzFlags));
    Day5QvzBuyTarget = run.BuyTarget;
    Day5QvzSellTarget = run.SellTarget;
  }
}

void OpenTradeRows(Rows& rows, int32_t colWidth) {
  auto& t = TeisuRec;
  const int32_t x = rows.x;
  const auto& newest = BarArray[LoadedBarCount];
  // Slots 6 to 10 hold sales and 1 to 5 purchases, so sales are listed first. Slots lacking a
  // price, date or quantity, or whose Kasan is not 1, are passed over.
  for (int32_t k = 10; k >= 1; --k) {
    const BaibaiRecordType& r = BaibaiBlock[k];
    if (r.Kabuka <= 0 || r.Kijitu == 0 || r.Kabusu == 0 || r.Kasan != 1) continue;
    const bool sell = k >= 6;
    const platform::Color colour = sell ? t.ClrBaiBaiLineSell : t.ClrBaiBaiLineBuy;
    ChartCanvas->SetPenColor(colour);
    TradeSign = sell ? -1 : 1;
    // The stop lies against the trade: above the price for a sale, below it for a purchase. At 5
    // percent a price of 100000 gives about 105000 or 95000, in hundredths of a yen like Kabuka.
    const int32_t loss = sell ? ChartTrunc((t.StopLossPercent * 0.01 + 1) * r.Kabuka)
                              : ChartTrunc((1 - t.StopLossPercent * 0.01) * r.Kabuka);
    rows.Next();
    rows.Text(x, (sell ? "信売(" : "現買(") + DateToYmd(r.Kijitu) + ")", colour);
    rows.Text(x + colWidth + 20, FormatNum2(r.Kabuka / 100.0, 5));
    rows.Next();
    const double P = r.Kabuka / 100.0, c = newest.Close;
    // The sign turns a falling price into a gain for a sale. From 1000 to 1100 is +10% bought and
    // -10% sold. On the long row the yearly rate is scaled linearly, not compounded: +10% over 73
    // days shows as 50%.
    const double gain = (c / P - 1) * TradeSign * 100;
    const int32_t days = int32_t(newest.Date) - int32_t(r.Kijitu);
    // A gain that is not finite is written as 0. A trade dated the same day as the newest bar has
    // no yearly rate, since that would divide by zero days.
    if (!std::isfinite(gain)) rows.Text(x + 50, FormatNum1R(0, 5) + "%");
    else if (days == 0) rows.Text(x + 50, FormatNum1R(gain, 5) + "%");
    else
      rows.Text(x + 10, FormatNum1R(gain, 5) + "%,    " + std::to_string(days) + "日   " +
                            FormatNum0((c / P - 1) / days * 365 * 100 * TradeSign, 5) + "%/年");
    rows.Next();
    rows.Text(x + 20, "ｽﾄｯﾌﾟﾛｽ");
    rows.Text(x + colWidth + 21, FormatNum0(loss / 100.0, 5));
  }
}

}  // namespace

void InfoTargetRowsDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y) {
  if (ChartCanvas == nullptr) return;
  auto& c = *ChartCanvas;
  auto& t = TeisuRec;
  const MeigaraRecordType* e = Entry();
  // On charts of 12 or 6 visible bars the rows are left out, but the target lines and labels drawn
  // straight on the canvas still appear.
  Rows rows{x, lineHeight, y, VisibleBarCount != 12 && VisibleBarCount != 6};
  const int32_t vx = x + colWidth + 20;
  c.SetPenWidth(1);
  // Must run before the rows, which read the shared target values it refreshes.
  FreshTargets();
  // 1. peak/trough target
  if (t.StopLossFlags & 8) {
    const int32_t close = BarArray[LoadedBarCount].Close;
    // At most one of the two is shown: the buy target while the close is still below it, otherwise
    // the sell target once the close has passed it. The sell side needs its own test for 0,
    // because 0 lies below any positive close.
    if (close < YamaTaniBuyTarget) {
      rows.Next();
      rows.Text(x, "山谷買目標", t.ClrYamatani[0]);
      rows.Text(vx, FormatNum0(YamaTaniBuyTarget, 5));
    } else if (YamaTaniSellTarget != 0 && YamaTaniSellTarget < close) {
      rows.Next();
      rows.Text(x, "山谷売目標", t.ClrYamatani[1]);
      rows.Text(vx, FormatNum0(YamaTaniSellTarget, 5));
    }
  }
  // 2. band-method targets
  if (t.Day5QvzFlags & 4) {
    rows.Next();
    rows.Text(x, "5DayQVZ買目標:", t.ClrFiveDayQvz[0]);
    rows.Text(vx, FormatNum0(Day5QvzBuyTarget, 5));
    rows.Next();
    rows.Text(x, "5DayQVZ売目標:", t.ClrFiveDayQvz[1]);
    rows.Text(vx, FormatNum0(Day5QvzSellTarget, 5));
    c.SetPenColor(t.MojiColor);
    c.SetFontColor(t.MojiColor);
  }
  // 3. linear target
  if ((t.BaiBaiLineFlags & 16) && e && e->Val108 != 0) {
    c.SetPenColor(0x0000FF);
    const int32_t xb = ChartBarToX(1000), ly = PriceToY(e->Val108);
    ChartLineDraw(xb - 50, ly, xb, ly);
    // A correlation of 0.98 or more turns the label red.
    const platform::Color colour = e->SoutaiValue < 0.98f ? t.MojiColor : 0x0000FF;
    rows.Next();
    rows.Text(x, "リニア目標株価", colour);
    rows.Text(vx, FormatNum0(e->Val108, 5));
    rows.Next();
    rows.Text(x, "　　　相関係数");
    rows.Text(vx, N(e->SoutaiValue, 1, 2));
    c.SetFontColor(t.MojiColor);
    const int32_t n = CurBarIndex;
    // Needs a bar six months back with a non-zero average, as that average is the divisor.
    if (CurAshi == AshiType::Month && (QvzLineFlags & 0x10) && n - 6 >= 0 && AverageTable[n - 6].Average5 != 0) {
      const double a0 = AverageTable[n - 6].Average5;
      // Six months of growth are doubled into a yearly rate: from 1000 to 1150 is 0.15 * 2 = 0.3,
      // written as 30.0 %. Beyond 0.2 in either direction the label is red.
      const double g = (AverageTable[n].Average5 - a0) / a0 * 2;
      rows.Next();
      rows.Text(x, "  月足超長期伸率", (g > 0.2 || g < -0.2) ? 0x0000FF : t.MojiColor);
      rows.Text(vx, N(g * 100, 2, 1) + " %");
    }
    c.SetPenColor(t.MojiColor);
    c.SetFontColor(t.MojiColor);
  }
  // 4. order targets: their labels at the newest bar and their rows
  if (OrderTargetsShown()) {
    const int32_t xb = ChartBarToX(1000);
    int k = 0;
    for (OrderTargetKind kind : OrderTargetRowOrder) {
      // The first five kinds of the row order get decimals in their chart label. The count
      // advances before the zero check, so a missing target does not shift the format of those
      // after it. The panel rows use the format without decimals for all kinds.
      const bool cents = k++ < 5;
      const int32_t yen = OrderTargetYen(kind);
      if (yen == 0) continue;
      const int32_t ty = PriceToY(yen);
      ChartLineDraw(xb - 50, ty, xb, ty);
      ChartTextOut(xb - 175, ty - 6, OrderTargetLabel(kind) + (cents ? FormatNum2(yen, 5) : FormatNum0(yen, 5)));
      rows.Next();
      rows.Text(x, OrderTargetLabel(kind));
      rows.Text(vx, FormatNum0(yen, 5));
    }
  }
  // 5. open trades
  if (t.BaiBaiLineFlags & (0x40 | 0x80)) OpenTradeRows(rows, colWidth);
  // 6.
  c.SetPenColor(t.MojiColor);
  c.SetFontColor(t.MojiColor);
  y += lineHeight;
}

namespace {

// The stock data record takes the list's name (saved only when it changes,
// and only when the entry and the record are the chart's stock's).
void StockNameFollowList(const MeigaraRecordType& e) {
  const std::string name = e.Name.Get();
  if (e.Code != ChartStockCode() || MeigaraData.Code != e.Code || MeigaraData.Name.Get() == name) return;
  MeigaraData.Name.Set(name);
  if (platform::Status st = MeigaraDataSave(ChartStock()); !st) {
    ChartCanvas->SetFontColor(0x0000FF);
    ChartTextOut(ChartLeft + 5, ChartTop + 16, st.Text());
  }
}

std::string VolumeText(float v, bool large) {
  // Large volumes are scaled to the unit the caller's label names: 25000 becomes 2.5. Code 1001 is
  // divided by 1000 instead and would give 25.
  if (!large) return FormatNum1R(v, 5);
  return FormatNum1R(v * (ChartShownCode() == 1001 ? 0.001 : 0.0001), 5);
}

// Periods of the indicators shown: legends and period rows under the figures.
void PeriodRows(Rows& rows, int32_t colWidth) {
  auto& c = *ChartCanvas;
  auto& t = TeisuRec;
  const int32_t x = rows.x;
  const std::string blanks = Spaces(30);
  if (t.SantenSignDisp != 0) {
    rows.Text(x, "■:ﾁｬｰｼﾞ", 0x0000FF);
    rows.Text(x + colWidth - 10, "■:ｾﾐﾁｬｰｼﾞ", 0x800080);
    rows.Next();
    rows.Text(x, "■:ﾌｨｰﾊﾞｰ", 0xFF0000);
    rows.Text(x + colWidth - 10, "■:ｾﾐﾌｨｰﾊﾞｰ", 0x008000);
    c.SetFontColor(t.MojiColor);
  }
  if (OverlayFlags & 0x20) {
    rows.Next();
    rows.Text(x, "移動");
    rows.Text(x + colWidth, blanks);
    // Two lines belong to this block: the rising colour of each period goes on the first, the
    // falling colour on the second. Each step down is undone so that the next period starts on the
    // first line again.
    rows.y += rows.lineHeight;
    rows.Text(x, "  平均=");
    rows.Text(x + colWidth, blanks);
    rows.y -= rows.lineHeight;
    static const int offsets[] = {-40, -25, -10, 5, 25, 50};
    PeriodPlaces places;
    for (int k = 1; k <= 6; ++k) {
      // Bit k - 1 switches on period k. Periods 1 and 6 have colours of their own, while 2 to 5
      // take entries 0 to 3 of the colour arrays.
      if (!(QvzLineFlags & (1 << (k - 1)))) continue;
      const platform::Color upC = k == 1 ? t.ClrMvaUltraShortUp : k == 6 ? t.ClrMvaUltraLongUp : t.ClrMvaUp[k - 2];
      const platform::Color downC = k == 1 ? t.ClrMvaUltraShortDown : k == 6 ? t.ClrMvaUltraLongDown : t.ClrMvaDown[k - 2];
      const std::string period = std::to_string(QvzLinePeriods[k]);
      const int32_t at = places.At(x + colWidth + offsets[k - 1], period);
      rows.Text(at, period, upC);
      rows.y += rows.lineHeight;
      rows.Text(at, period, downC);
      rows.y -= rows.lineHeight;
    }
    rows.Next();
  }
  auto periodRow = [&](const char* label) {
    rows.Next();
    rows.Text(x, label, t.MojiColor);
    rows.Text(x + colWidth, blanks);
  };
  if (PanelFlagsB & 0x20) {
    periodRow("ﾎﾞﾘｳﾑﾚｼｵ=");
    rows.Text(x + colWidth + 16, std::to_string(VrPeriod), t.ClrVr);
  }
  if (PanelFlagsB & 0x10) {
    periodRow("RSI=");
    rows.Text(x + colWidth + 16, std::to_string(RsiPeriod), t.ClrRsi);
  }
  // one period of a row at its place (kept apart from the one before it)
  PeriodPlaces places;
  auto period = [&](int32_t at, int32_t value, platform::Color colour) {
    const std::string text = std::to_string(value);
    rows.Text(places.At(at, text), text, colour);
  };
  if (PanelFlagsB & (4 | 8)) {
    periodRow("ｴﾈﾙｷﾞｰﾚｼｵ=");
    places = {};
    if (PanelFlagsB & 4) period(x + colWidth + 16, EnergyPeriods[1], t.ClrEnergy[0]);
    if (PanelFlagsB & 8) period(x + colWidth + 32, EnergyPeriods[2], t.ClrEnergy[1]);
  }
  if (PanelFlagsB & 4) {
    periodRow("乖離率=");
    places = {};
    static const int offsets[] = {-16, 0, 16, 32};
    // Uses the same period numbers and colour offset as the moving averages, but covers only 2 to
    // 5 and has its own line flags.
    for (int k = 2; k <= 5; ++k)
      if (DeviationLineFlags & (1 << (k - 1))) period(x + colWidth + offsets[k - 2], QvzLinePeriods[k], t.ClrKairi[k - 2]);
  }
  if (PanelFlagsB & 2) {
    periodRow("STCS期間=");
    places = {};
    if (StochLineFlags & 1) period(x + colWidth + 16, StochShortPeriod, t.ClrStcas[0]);
    if (StochLineFlags & 8) period(x + colWidth + 32, StochLongPeriod, t.ClrStcas[2]);
  }
  if (PanelFlagsB & 1) {
    periodRow("RCI期間=");
    places = {};
    for (int k = 1; k <= 4; ++k)
      if (RciLineFlags & (1 << (k - 1))) period(x + colWidth + 16 * (k - 1), RciPeriods[k], t.ClrRci[k - 1]);
  }
  c.SetFontColor(t.MojiColor);
  if (OverlayFlags & 0x40) {
    const MeigaraRecordType* e = Entry();
    periodRow("チャネル幅=   ");
    // A width of 1 to 100 in the stock's list entry overrides the common setting; any other value,
    // or no entry, falls back to the common one.
    if (e && e->Val98 >= 1 && e->Val98 <= 100) rows.Text(x + colWidth, "(個別) " + std::to_string(e->Val98) + "%");
    else rows.Text(x + colWidth, "(共通) " + std::to_string(t.ChanelPercent) + "%");
  }
}

}  // namespace

// Takes y as the starting line and moves it on as the panel grows. The order of the blocks is
// therefore the layout: the target rows come first and the indicator periods last.
void InfoPanelDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y) {
  if (ChartCanvas == nullptr) return;
  auto& c = *ChartCanvas;
  auto& t = TeisuRec;
  auto& d = MeigaraData;
  const MeigaraRecordType* e = Entry();
  c.SetFontSize(9);
  y += lineHeight;
  if (e) StockNameFollowList(*e);
  InfoTargetRowsDraw(x, colWidth, lineHeight, y);
  int32_t volMax = 0, volMin = 0, days = 0;
  // Fills the shared high and low bar indexes, which the rows below use to look up dates, prices
  // and volumes.
  YearHighLowCalc(YearHighBar, YearLowBar, volMax, volMin, days);
  // the days go to the entry of the stock drawn, never to the one at a position moved since
  if (const int32_t i = ChartShownIndex(); i != 0 && MeigaraList[i].DekizuNissu != days)
    MeigaraList[i].DekizuNissu = int16_t(days);

  Rows rows{x, lineHeight, y, VisibleBarCount != 12 && VisibleBarCount != 6};
  const int32_t v4 = x + colWidth + 25, v = x + colWidth;
  const platform::Color text = t.MojiColor;
  auto row = [&](const std::string& label, int32_t at, const std::string& value) {
    rows.Next();
    rows.Text(x, label);
    // An empty value writes the label alone, which is how unknown figures appear.
    if (!value.empty()) rows.Text(at, value);
  };
  c.SetFontColor(text);
  const auto& hb = BarArray[YearHighBar];
  const auto& lb = BarArray[YearLowBar];
  row("最高値(" + DateToYmd(hb.Date) + ")", v4, FormatNum2(hb.High, 5));
  row("最安値(" + DateToYmd(lb.Date) + ")", v4, FormatNum2(lb.Low, 5));
  const float vMax = BarArray[volMax].Volume, vMin = BarArray[volMin].Volume;
  row(vMax > 10000 ? "最大出来高(万株)" : "最大出来高(株)", v4, VolumeText(vMax, vMax > 10000));
  row(vMin > 10000 ? "最小出来高(万株)" : "最小出来高(株)", v4, VolumeText(vMin, vMin > 10000));
  row("出来ず日数", 0, "");
  rows.Text(x + colWidth + 20, IntToStrRight(days, 5) + "日", 0x0000FF);
  c.SetFontColor(text);

  // Since the rows hold y by reference, this leaves a gap of a quarter line before the next block.
  y = ChartTrunc(y + lineHeight * 1.25);
  // A negative amount is in a unit a hundred times larger: 500 and -5 both end up as 5.0億円.
  const double capital = d.Shihonkin < 0 ? d.Shihonkin * -100.0 : double(d.Shihonkin);
  rows.Text(x, "資本金 =");
  rows.Text(v, N(capital * 0.01, 4, 1) + "億円");
  c.SetFontColor(text);
  std::string cap;
  // When the stored market value is below 1, it is worked out from shares in thousands times
  // price: 50000 * 0.00001 * 800 = 400億円. Without shares or a list entry the field stays blank.
  if (const int64_t oku = JikaSogakuOku(d); oku >= 1) cap = PadLeft(AddComma(std::to_string(oku)), 4) + "億円";
  else if (d.HakkoKabusu != 0 && e) cap = PadLeft(F(d.HakkoKabusu * 0.00001 * e->Jika, 7, 2), 4) + "億円";
  row("時価総額 =", v, cap);
  rows.Next();
  rows.Text(x, "一株資産 =", 0x0000FF);
  rows.Text(v, AddComma(std::to_string(d.Bps)) + " 円", text);
  // net cash per share, when the shares and the equity ratio are known
  bool haveN = false;
  double cashN = 0;
  if (d.HakkoKabusu != 0 && d.JikoShihonHi != 0) {
    const double eq = d.JikoShihonHi * 0.01;
    // Cash per share less debt per share, the debt being derived from book value and equity ratio.
    // Cash 20000 over 50000 thousand shares is 400; a book value of 500 at 80% equity means 500 /
    // 0.8 * 0.2 = 125 of debt, leaving 275.
    cashN = double(d.GenkinCur) * 1000 / d.HakkoKabusu - d.Bps / eq * (1 - eq);
    haveN = true;
  }
  rows.Next();
  // The optional row ends with its own step down, so the trading unit starts on a fresh line
  // whether or not this row is written.
  if (haveN && cashN > 0) {
    rows.Text(x, "一株純現金=");
    rows.Text(v, N(cashN, 5, 0) + " 円");
    rows.Next();
  }
  rows.Text(x, "取引単位 =", 0x0000FF);
  rows.Text(v, e && e->Tani != 0 ? AddComma(std::to_string(e->Tani)) + "株" : TaniUnknownText, text);
  c.SetFontColor(text);
  // Up to 100000 thousand shares are written in 万株, larger counts in 億株: 100000 gives 10000万株 and
  // 250000 gives 2.5億株.
  row("発行株数=", v, d.HakkoKabusu < 100001 ? N(d.HakkoKabusu * 0.1, 5, 0) + "万株" : N(d.HakkoKabusu * 0.00001, 5, 1) + "億株");
  row("基準株数=", v, N(VolumeMarkAverage * 0.1, 5, 1) + "万株");
  row("資本株数=", v, N(VolumeMarkShares * 0.1, 5, 1) + "万株");
  row("特定株比=", v, F(d.TokuteiKabuHi, 5, 1) + " %");
  row("浮動株比=", v, F(d.FudoKabuHi, 5, 1) + " %");
  rows.Next();
  rows.Text(x, "自己資本比=", 0x0000FF);
  rows.Text(v, F(d.JikoShihonHi, 5, 1) + " %", text);
  // The three growth figures are stored as fractions, so 0.123 is written as 12.3 %.
  row("売上比  =", v, F(d.UriageZou[0] * 100.0, 5, 1) + " %");
  row("経常比  =", v, F(d.UriageZou[1] * 100.0, 5, 1) + " %");
  row("当期益比=", v, F(d.UriageZou[2] * 100.0, 5, 1) + " %");
  row("前期一株益", v, N(LatestSettledEps(), 5, 1));
  row("当期一株益", v, N(NewestRowEps(), 5, 1));
  row("配当　  =", v, N(d.Haitou, 5, 1));
  rows.Next();
  rows.Text(x, "配当利回=", 0x0000FF);
  // The price is the divisor, so a missing entry or a price of 0 leaves only the label. A dividend
  // of 30 at a price of 1200 gives 2.50%.
  if (e && e->Jika != 0) rows.Text(v, PadLeft(F(d.Haitou / e->Jika * 100, 5, 2) + "%", 8), text);
  c.SetFontColor(text);
  row("業績入力=", v, DateToYmd(d.GyosekiNyuryokubi));
  y += ChartTrunc(lineHeight * 0.5);
  if (d.KohoNyuryokubi != 0) {
    row("注目入力=", v, DateToYmd(d.KohoNyuryokubi));
    row("売買候補入力=", v, DateToYmd(d.KohoNyuryokubi));
  }
  // Fills a missing Eps in the shared stock record, not just on screen. Row 200 is preferred to
  // row 100, and only a positive figure is taken; the PER below may depend on it.
  if (d.Eps == 0) {
    if (GyosekiBuf[200].Eps > 0) d.Eps = GyosekiBuf[200].Eps;
    else if (GyosekiBuf[100].Eps > 0) d.Eps = GyosekiBuf[100].Eps;
  }
  std::string per;
  if (e && e->PER != 0) per = F(e->PER, 5, 1) + " 倍";
  else if (e && d.Eps != 0) per = F(e->Jika / d.Eps, 5, 1) + " 倍";
  row("ＰＥＲ=", v, per);
  // A ratio of 0, or of 100 and more, is left blank.
  row("ＰＢＲ=", v, (e && e->PBR != 0 && e->PBR < 100) ? F(e->PBR, 5, 2) + " 倍" : "");
  rows.Next();
  // The same test as for the net cash row, which also keeps the divisor positive. A price of 1100
  // over net cash of 275 gives 4.00.
  if (haveN && cashN > 0) {
    rows.Text(x, "ＰｎＣＲ=");
    rows.Text(v, F((e ? e->Jika : 0) / cashN, 5, 2));
    rows.Next();
  }
  rows.Text(x, "ＲＯＥ=");
  rows.Text(v, F(d.RoeCur, 5, 1) + "  %");
  row("", v, F(e ? e->Val172 : 0, 5, 1) + "  %");
  row("ＲＯＥ（予）=", v, F(d.RoeNext, 5, 1) + "  %");
  // The margin balances appear only for entries with bit 2 or 4 set in Torihiki.
  if (e && (e->Torihiki & (2 | 4))) {
    row("信用売残=", v, N(d.SinyouUriZan * 0.001, 5, 1) + "千株");
    row("信用買残=", v, N(d.SinyouKaiZan * 0.001, 5, 1) + "千株");
    // Bought over sold, so 3000 against 1500 reads 2.0; with nothing sold the row is left out.
    if (d.SinyouUriZan != 0) row("信用倍率=", v, F(d.SinyouKaiZan / d.SinyouUriZan, 5, 1) + " 倍");
  }
  y = ChartTrunc(y + lineHeight * 1.25);
  PeriodRows(rows, colWidth);
}

// Draws the order target lines and labels on the chart without any panel rows. Unlike
// InfoTargetRowsDraw, it formats every price with decimals and uses its own fixed order.
void TargetPanelDraw() {
  if (ChartCanvas == nullptr || !OrderTargetsShown()) return;
  ChartCanvas->SetPenWidth(1);
  static constexpr OrderTargetKind order[] = {
      OrderTargetKind::BuyTargetPrice, OrderTargetKind::SellTargetPrice, OrderTargetKind::CurrentPrice,
      OrderTargetKind::BuyStop,        OrderTargetKind::SellStop,        OrderTargetKind::SellTarget,
      OrderTargetKind::AddOn,          OrderTargetKind::BuyTarget,       OrderTargetKind::Reversal,
      OrderTargetKind::StopLoss};
  const int32_t xb = ChartBarToX(1000);
  for (OrderTargetKind k : order) {
    const int32_t yen = OrderTargetYen(k);
    // A price of 0 means the target is not set, so neither line nor label is drawn.
    if (yen == 0) continue;
    const int32_t y = PriceToY(yen);
    ChartLineDraw(xb - 50, y, xb, y);
    ChartTextOut(xb - 175, y - 6, OrderTargetLabel(k) + FormatNum2(yen, 5));
  }
}
