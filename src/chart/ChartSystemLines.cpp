/*
 * Draws the optional lines laid over a finished stock chart: valuation levels, peak and trough
 * marks, trailing stops, order targets, trades and date marks. SystemLinesDraw is the driver; it
 * runs through the groups in a fixed order, picks them by flag bits of the settings and leaves the
 * newest stop prices in shared variables. Bars, view range and price scale must be in place before
 * it runs, because positions come from PriceToY and ChartBarToX. YamaTaniScan only reads bars and
 * returns its findings, so YamaTaniDraw can work out targets even without a canvas. The helpers
 * share one canvas and change its pen, font colour and size, so the order of calls decides what
 * colour a later text gets.
 */
#include "chart/ChartSystemLines.h"
#include "chart/ChartShown.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "chart/ChartBandMethod.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartStops.h"
#include "app/AppState.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/BaibaiIO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// ---- order targets ------------------------------------------------------------------------

bool OrderTargetsShown() { return (BaibaiBlock[11].Kubun & 1) != 0; }

// Records 11 to 14 of the trade block carry the targets in their ordinary fields, so Hizuke is
// read here as a price and not as a date. Kabuka is held in hundredths of a yen and is rounded
// (123460 gives 1235), while Kabuka2 and Hizuke are taken as whole yen. SystemLinesDraw draws no
// tick for a result of 0.
int32_t OrderTargetYen(OrderTargetKind kind) {
  auto hundredths = [](int32_t v) { return ChartRound(v * 0.01); };
  switch (kind) {
    case OrderTargetKind::BuyTargetPrice: return hundredths(BaibaiBlock[11].Kabuka);
    case OrderTargetKind::SellTargetPrice: return BaibaiBlock[11].Kabuka2;
    case OrderTargetKind::CurrentPrice: return BaibaiBlock[11].Hizuke;
    case OrderTargetKind::BuyStop: return hundredths(BaibaiBlock[12].Kabuka);
    case OrderTargetKind::SellStop: return BaibaiBlock[12].Kabuka2;
    case OrderTargetKind::AddOn: return hundredths(BaibaiBlock[13].Kabuka);
    case OrderTargetKind::Reversal: return hundredths(BaibaiBlock[14].Kabuka);
    case OrderTargetKind::BuyTarget: return BaibaiBlock[13].Kabuka2;
    case OrderTargetKind::StopLoss: return BaibaiBlock[14].Kabuka2;
    case OrderTargetKind::SellTarget: return BaibaiBlock[12].Hizuke;
  }
  return 0;
}

// The enum value is the index into the table, so the texts must keep the order of the enum's
// values. A new kind needs its text here too, or the read goes past the end.
const char* OrderTargetLabel(OrderTargetKind kind) {
  static const char* const labels[] = {"買目標株価", "売目標株価", "現在時価", "買ストップ株価", "売ストップ株価",
                                       "追加仕込",   "反転仕込",   "買目標",   "ＳｔｏｐＬｏｓｓ", "売目標"};
  return labels[static_cast<int>(kind)];
}

namespace {

// Middle of the bar's column less one pixel: a bar starting at x 400 with a width of 8 gives 403.
int32_t MarkX(int32_t bar) { return ChartBarToX(bar) + ChartRound(BarWidth * 0.5) - 1; }

// The search gets a copy of the date, so the caller's value cannot change. Its `found` result is
// not passed on: callers get a bar index without knowing whether the date matched.
int32_t BarOfDate(int32_t date) {
  int32_t d = date, found = 0;
  return KabukaBarFind("", d, found);
}

// The list entry of the stock drawn (ChartShown.h).
const MeigaraRecordType* Entry() { return ChartShownEntry(); }

// Dereferences the canvas without a test, so call it only where ChartCanvas is known to be set;
// SystemLinesDraw and YamaTaniDraw check that before they reach the helpers.
platform::Canvas& Cv() { return *ChartCanvas; }

// Leaves the font colour alone, unlike PenFont, so text written after it keeps the colour set
// earlier.
void Pen(platform::Color colour) { Cv().SetPenColor(colour); }
void PenFont(platform::Color colour) {
  Cv().SetPenColor(colour);
  Cv().SetFontColor(colour);
}

// A 100-pixel cross centred on (x, y).
void Cross(int32_t x, int32_t y) {
  ChartLineDraw(x - 50, y, x + 50, y);
  ChartLineDraw(x, y - 50, x, y + 50);
}

}  // namespace

// ---- peak/trough analysis ---------------------------------------------------------------

YamaTaniScanResult YamaTaniScan(int32_t first, int32_t last, int32_t p) {
  // One pass with two states: while rising it follows the highest high until a close falls below a
  // threshold under it, while falling it follows the lowest low until a close rises above a
  // threshold over it. A turn is therefore known only some bars after its extreme, and both bars
  // are recorded.
  YamaTaniScanResult r;
  // The two factors are reciprocals, so a rise and a fall of the same step cancel out. With p = 8
  // they are 208/192 and 192/208: a low of 1000 gives a threshold of 1083, a high of 1000 one of
  // 923. p must stay below 200, where the divisor reaches zero.
  const float up = float(200 + p) / float(200 - p), down = float(200 - p) / float(200 + p);
  // Stands for "no low yet" in L, as 0 does for the high in H, and is the starting value when
  // `stop` follows a minimum.
  constexpr int32_t kNone = 300000;
  // H, c and TH are the running high, its bar and its threshold; L, d and TL are the same for the
  // low. s is 1 while rising, -1 while falling and 0 before the first high.
  int32_t H = 0, c = 0, TH = 0, L = kNone, d = 0, TL = 0, s = 0;
  int32_t lastPeakConfirm = 0, lastTroughConfirm = 0;
  // The highest body top while rising or the lowest body bottom while falling, counted from the
  // bar that confirmed the last turn.
  int32_t stop = 0;
  auto bodyTop = [&](const KabukaBarRecordType& b) { stop = std::max(stop, std::max(b.Open, b.Close)); };
  auto bodyBottom = [&](const KabukaBarRecordType& b) { stop = std::min(stop, std::min(b.Open, b.Close)); };
  // Bar `first` itself is not read, so a range of a single bar scans nothing and yields no turns.
  for (int32_t i = first + 1; i <= last && i <= 1001; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    r.Scanned = true;
    // A positive factor is in thousandths and a negative one is a plain divisor: 2000 turns a high
    // of 3000 into 1500, and -10 turns it into 300. Without this the price jump of a split would
    // pass for a turn.
    if (b.SplitFactor != 0) {
      // prices met so far to the basis of this bar; the markers of "none yet" stay
      const double e = b.SplitFactor > 0 ? 1.0 / (b.SplitFactor * 0.001) : 1.0 / std::abs(b.SplitFactor);
      if (H != 0) {
        H = ChartTrunc(H * e);
        TH = ChartTrunc(TH * e);
      }
      if (L != 0 && L != kNone) {
        L = ChartTrunc(L * e);
        TL = ChartTrunc(TL * e);
      }
    }
    // The starting state 0 goes this way too: H is 0, so the first bar with a high opens a rise.
    if (s >= 0) {
      // A bar that makes a new high cannot confirm the peak as well, even if it closes far down;
      // the close is tested only on bars without a new high. With H = 1000 and TH = 923, a close
      // of 922 confirms and 923 does not. The test for a positive close keeps a bar without one
      // from counting as a fall.
      if (b.High > H) {
        H = b.High;
        TH = ChartTrunc(b.High * down);
        c = i;
        s = 1;
        bodyTop(b);
      } else if (b.Close > 0 && b.Close < TH) {
        s = -1;
        // The first peak of a scan has no trough before it: it is recorded as a turn but not
        // counted as a move. The test also keeps L from being a zero divisor.
        if (L != 0 && L != kNone) {
          ++r.Count;
          r.ProfitSum += float(H - L);
          // A rise is measured against the low it started from: 800 to 1000 adds 200/800 = 0.25.
          // The excess sums measure the same move between the two thresholds, and their days
          // between the two confirming bars.
          r.RateSum += float(H - L) / float(L);
          r.ExcessSum += float(TH - TL);
          r.ExcessRateSum += TL != 0 ? float(TH - TL) / float(TL) : 0.0f;
          r.DaysSum += float(c - d);
          r.ExcessDaysSum += float(std::abs(i - lastTroughConfirm));
        }
        r.Turns.push_back(YamaTaniTurn{true, c, H, i, TH});
        lastPeakConfirm = i;
        // The search for the trough starts at the confirming bar itself; lows between the peak and
        // this bar are not looked at.
        L = b.Low;
        d = i;
        TL = ChartTrunc(b.Low * up);
        // Reset before bodyBottom, which takes a minimum; the value left from the rise would
        // otherwise win.
        stop = kNone;
        bodyBottom(b);
      } else {
        bodyTop(b);
      }
    } else {
      // A bar without a low is kept out, since a 0 would become the trough.
      if (b.Low > 0 && b.Low < L) {
        L = b.Low;
        TL = ChartTrunc(b.Low * up);
        d = i;
        bodyBottom(b);
      } else if (b.Close > TL) {
        s = 1;
        if (H != 0) {
          ++r.Count;
          r.ProfitSum += float(H - L);
          // A fall is measured against the high it started from: 1000 to 800 adds 0.2, where the
          // same distance upwards gave 0.25.
          r.RateSum += float(H - L) / float(H);
          r.ExcessSum += float(TH - TL);
          r.ExcessRateSum += TH != 0 ? float(TH - TL) / float(TH) : 0.0f;
          r.DaysSum += float(d - c);
          r.ExcessDaysSum += float(std::abs(i - lastPeakConfirm));
        }
        r.Turns.push_back(YamaTaniTurn{false, d, L, i, TL});
        lastTroughConfirm = i;
        H = b.High;
        c = i;
        TH = ChartTrunc(b.High * down);
        stop = 0;
        bodyTop(b);
      } else {
        bodyBottom(b);
      }
    }
  }
  // These are the running extremes, so the latest one may not be confirmed yet: while rising,
  // PeakBar is the highest bar so far. 0 means none was met, and callers test for it.
  r.PeakBar = c;
  r.TroughBar = d;
  r.Direction = s;
  r.StopOrderPrice = stop;
  return r;
}

namespace {

// A level line drawn right from a bar ends at the price area's edge: right
// of it stands the right-hand panel, whose captions it would strike through.
void LevelLineDraw(int32_t x1, int32_t y, int32_t x2) { ChartLineDraw(x1, y, std::min(x2, ChartRight), y); }

// A mark's label right of its line, kept inside the price area too.
void MarkLabel(int32_t x, int32_t y, const std::string& text) {
  // With ChartRight at 800 and a text 60 wide the label starts at 738 at the latest.
  ChartTextOut(std::min(x, ChartRight - Cv().TextWidth(text) - 2), y, text);
}

// Bit 1 of the mode marks the extreme at its own bar, bit 2 the threshold at the bar whose close
// confirmed it; with both set a turn gets two marks. The x is the middle between the left edges of
// the bar and the next one.
void TurnMarkDraw(const YamaTaniTurn& t) {
  PenFont(t.Peak ? 0xFF0000 : 0x0000FF);
  if (YamaTaniMode & 1) {
    const int32_t x = ChartTrunc((ChartBarToX(t.Bar) + ChartBarToX(t.Bar + 1)) / 2.0);
    const int32_t y = PriceToY(t.Price);
    LevelLineDraw(x, y, x + 50);
    MarkLabel(x + 50, y - 6, std::to_string(t.Price) + (t.Peak ? ":山" : ":谷"));
  }
  if (YamaTaniMode & 2) {
    const int32_t x = ChartTrunc((ChartBarToX(t.ConfirmBar) + ChartBarToX(t.ConfirmBar + 1)) / 2.0);
    const int32_t y = PriceToY(t.Threshold);
    LevelLineDraw(x, y, x + 50);
    MarkLabel(x + 50, y - 6, std::to_string(t.Threshold) + (t.Peak ? ":山超" : ":谷超"));
  }
}

// A decision level's label, written on its own ground: the lines under it
// (its own, a neighbouring level's, the scale's) do not strike it through.
void LevelLabel(int32_t x, int32_t y, const std::string& text) { ChartTextOnGround(x, y, text); }

// Whether a box of the price area lies over a bar in view: over the span
// from its high to its low (the candle's body and wicks, or the bar's line).
bool BarsUnder(const platform::Rect& box) {
  // Kept within bars 1 to 1001 whatever the view says.
  for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, 1001); ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0 || b.High == 0) continue;
    // At least one pixel wide, so that bars packed closer than a pixel still count as being under
    // the box.
    const int32_t xl = ChartBarToX(i), xr = std::max(ChartBarToX(i + 1), xl + 1);
    if (xr <= box.left || xl >= box.right) continue;
    // A bar without a low is taken as a single point at its high.
    const int32_t top = PriceToY(b.High), bottom = PriceToY(b.Low != 0 ? b.Low : b.High);
    if (top < box.bottom && bottom >= box.top) return true;
  }
  return false;
}

// The two decision levels at the newest bar of the scan: both lines first,
// then their labels over them.
void DecisionLevelsDraw(const YamaTaniScanResult& r, int32_t last) {
  // Looks at the bars since the last peak when falling, or since the last trough when rising. D is
  // the extreme of the candle bodies and gives the stop order level, E is the extreme of the wicks
  // and gives the level that decides the turn.
  auto& cv = Cv();
  cv.SetFontSize(9);
  const bool falling = r.Direction < 0;
  const int32_t from = std::max(falling ? r.PeakBar : r.TroughBar, 1);
  int32_t D = falling ? 300000 : 0, E = falling ? 300000 : 0, dBar = from, eBar = from;
  for (int32_t i = from; i <= last; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    if (falling) {
      const int32_t body = std::min(b.Open, b.Close);
      // The strict test keeps the first of equal bodies, while the `<=` for the wick moves on to
      // the latest: lows of 480 at bars 11 and 13 leave eBar at 13. The two lines are placed at
      // these bars.
      if (body < D) D = body, dBar = i;
      if (b.Low <= E) E = b.Low, eBar = i;
    } else {
      const int32_t body = std::max(b.Open, b.Close);
      if (body > D) D = body, dBar = i;
      if (b.High >= E) E = b.High, eBar = i;
    }
  }
  const bool saya = IsSayaKind(ChartKind);
  const platform::Color colour = falling ? 0x0000FF : 0x800000;
  PenFont(colour);
  // 3 % beyond the body extreme, rounded to a whole price; the second factor is 1/1.03. D = 1000
  // gives 1030 when falling and 971 when rising.
  StopOrderPrice = falling ? ChartTrunc(D * 1.03 + 0.5) : ChartTrunc(D * 0.970873786 + 0.5);
  const int32_t y = PriceToY(StopOrderPrice);
  const std::string stopText = std::to_string(StopOrderPrice) + (falling ? "逆指値買" : "逆指値売");
  LevelLineDraw(ChartLeft - 5, y, ChartLeft + 200);
  const int32_t x = ChartBarToX(dBar);
  if (saya && falling) LevelLineDraw(x - 100, y, x + 15);
  else LevelLineDraw(x, y, x + 100);
  // Takes over the same shared variable, so `y` and `stopText` must be made from the first level
  // before this line. After the draw it holds this 5 % level (E = 1000 gives 1050 or 952) and no
  // longer the price from the scan.
  StopOrderPrice = falling ? ChartTrunc(E * 1.05 + 0.5) : ChartTrunc(E * 0.952380952 + 0.5);
  const int32_t ye = PriceToY(StopOrderPrice);
  LevelLineDraw(ChartLeft - 5, ye, ChartLeft + 200);
  const int32_t xe = ChartBarToX(eBar);
  LevelLineDraw(xe - 50, ye, xe + 50);
  // Each label stands on its own line. Two levels closer than a label's
  // height would have each label over the other's line: the upper label then
  // goes above its line and the lower one below its own.
  int32_t ly = y - 4, lye = ye - 4;
  const int32_t th = cv.TextHeight(stopText);
  // With a label height of 12 and lines at 100 and 106, the upper label goes to 87 and the lower
  // one to 108. At equal heights the stop order label counts as the upper one.
  if (std::abs(y - ye) <= th) {
    const int32_t upper = std::min(y, ye), lower = std::max(y, ye);
    (y <= ye ? ly : lye) = upper - th - 1;
    (y <= ye ? lye : ly) = lower + 2;
  }
  LevelLabel(ChartLeft + 35, ly, stopText);
  // At the newest bars the label ends at the price area's edge, not in the
  // panel beside it, and keeps off the bars there (it was written over the
  // candles): on its line, else just above or below it, else at the nearest
  // height inside the price area where it covers none of them (it names its
  // price); with no such place the label at the left names the level.
  if (!saya) {
    const int32_t w = cv.TextWidth(stopText);
    const int32_t lx = std::min(x + 50, ChartRight - w - 2);
    auto clear = [&](int32_t top) {
      return top >= ChartTop && top + th <= PriceAreaBottom && !BarsUnder({lx, top, lx + w, top + th});
    };
    std::optional<int32_t> at;
    // The test of `at` keeps the first place that fits, so the order of this list is the order of
    // preference.
    for (const int32_t top : {ly, y - th - 1, y + 2})
      if (!at && clear(top)) at = top;
    // Moves away two pixels at a time and tries above before below at each distance. It ends once
    // neither side has room left in the price area, and then `at` stays empty.
    for (int32_t d = 2; !at && (y - th - 1 - d >= ChartTop || y + 2 + d + th <= PriceAreaBottom); d += 2) {
      if (clear(y - th - 1 - d)) at = y - th - 1 - d;
      else if (clear(y + 2 + d)) at = y + 2 + d;
    }
    if (at) LevelLabel(lx, *at, stopText);
  }
  LevelLabel(ChartLeft + 115, lye, std::to_string(StopOrderPrice) + (falling ? "谷決定" : "山決定"));
}

// Divides by the number of moves, so it may be called only when Count is above 0, as YamaTaniDraw
// does. The block is placed by fractions of the client size and not by the price area.
void StatisticsDraw(const YamaTaniScanResult& r, int32_t first, int32_t last, int32_t fontSize) {
  auto& cv = Cv();
  cv.SetFontSize(fontSize);
  const int32_t n = r.Count;
  const int32_t Ad = ChartTrunc(r.DaysSum / n + 0.5), Ap = ChartTrunc(r.ProfitSum / n + 0.5);
  const int32_t Xp = ChartTrunc(r.ExcessSum / n + 0.5), Xd = ChartTrunc(r.ExcessDaysSum / n + 0.5);
  const double rate = r.RateSum / n, xr = r.ExcessRateSum / n;
  const int32_t A = ChartTrunc(ChartClientWidth() * 0.35), B = ChartTrunc(ChartClientHeight() * 0.6);
  auto row = [&](int32_t dy, const char* label, const std::string& value, bool wideLabel = false) {
    ChartTextOut(wideLabel ? A - 185 : A - 180, B + dy, label);
    if (!value.empty()) ChartTextOut(A - 100, B + dy, value);
  };
  auto pct = [&](int32_t dy, const std::string& value) { ChartTextOut(A - 80, B + dy, value); };
  row(-13, "山谷ベース", "");
  row(0, "平均日数　：", std::to_string(Ad) + "日");
  row(13, "発生回数　：", std::to_string(n) + "回");
  row(26, "平均利益　：", std::to_string(Ap) + "円");
  row(39, "平均利益率： ", "");
  pct(39, FormatFixed(rate * 100, 5, 1, true) + "％   ");
  row(52, "年換算利益率：", "", true);
  // The average gain per day scaled to 250 days: a rate of 0.1 in 20 days shows 125 %. An average
  // that rounds to 0 days would divide by zero, so the row then keeps its label alone.
  if (Ad > 0) pct(52, FormatFixed(rate / Ad * 250 * 100, 5, 1, true) + "％   ");
  row(78, "山谷超ベース", "");
  row(91, "平均日数　：", std::to_string(Xd) + "日");
  row(104, "平均利益　：", std::to_string(Xp) + "円");
  row(117, "平均利益率： ", "");
  pct(117, FormatFixed(xr * 100, 5, 1, true) + "％   ");
  row(130, "年換算利益率：", "", true);
  if (Xd > 0) pct(130, FormatFixed(xr / Xd * 250 * 100, 5, 1, true) + "％   ");
  row(156, "期間：", std::to_string(last - first + 1) + "日間", true);
  // Uses the rounded average, so it can differ from the true sum: 10 days over 3 moves average 3
  // and show 9.
  row(169, "平均日数*回数：", std::to_string(n * Ad) + "日間", true);
}

}  // namespace

// Scans, then draws whatever the mode bits ask for if there is a canvas; targets, rate and count
// are worked out either way. A multiplier of 0 is replaced by 8 in the shared variable itself, so
// the 8 stays for later calls.
void YamaTaniDraw(int32_t bar, int32_t span, float& rate, int32_t& count) {
  if (YamaTaniBairitu == 0) YamaTaniBairitu = 8;
  const int32_t p = YamaTaniBairitu;
  ChartCaptionAppend(" 山谷表示(Y Key)");
  count = 0;
  rate = 0;
  StopOrderPrice = 0;
  platform::Canvas* cv = ChartCanvas;
  // The marks change the font size; the size found here goes to the statistics block and is put
  // back at the end.
  const int32_t keptSize = cv ? cv->FontSize() : 0;
  if (cv) {
    cv->SetFontSize(8);
    ChartNoteOut(50, 30, "山谷設定＝ " + std::to_string(p) + "％");
  }
  int32_t first = bar, last = bar;
  if (bar == 0) {
    // Bar 0 means the whole view, but not from before bar 2 * span: the span of 130 passed by
    // SystemLinesDraw starts it at bar 260 at the earliest.
    first = std::max(ViewFirstBar, 2 * span);
    last = ViewLastBar;
  }
  const YamaTaniScanResult r = YamaTaniScan(first, last, p);
  // Must come before DecisionLevelsDraw, which replaces the value with its own level when mode bit
  // 4 is set.
  StopOrderPrice = r.StopOrderPrice;
  if (cv) {
    for (const YamaTaniTurn& t : r.Turns) TurnMarkDraw(t);
    if ((YamaTaniMode & 4) && r.Scanned) DecisionLevelsDraw(r, last);
  }
  // The targets use the percentage of the settings, not the `p` of the scan. With P = 10 a peak of
  // 1000 gives a buy target of 904 and a trough of 1000 a sell target of 1105. Prices are read
  // from the bars again, so they are on the basis of those bars. From 200 on the sell divisor
  // would be zero or negative, and both targets stay 0.
  const int32_t P = TeisuRec.YamataniPercent;
  YamaTaniBuyTarget = YamaTaniSellTarget = 0;
  if (P < 200) {
    if (r.PeakBar != 0) YamaTaniBuyTarget = ChartTrunc(BarArray[r.PeakBar].High * double(200 - P) / (200 + P));
    if (r.TroughBar != 0) YamaTaniSellTarget = ChartTrunc(BarArray[r.TroughBar].Low * double(200 + P) / (200 - P));
  }
  count = r.Count;
  if (r.Count > 0) {
    rate = r.RateSum / float(r.Count);
    if (cv && (YamaTaniMode & 8)) StatisticsDraw(r, first, last, keptSize);
  }
  if (cv) {
    cv->SetFontSize(keptSize);
    cv->SetPenColor(0);
  }
}

// ---- the driver ----------------------------------------------------------------------------

int32_t CalcDateMarkDue() {
  // Gives the date to mark, or 0 when no mark is due. Weekly and monthly charts compare by the
  // last trading day of the period, yet the date handed back is the entry's own. The mark is left
  // out when the current bar already has that date; an index outside the array compares as 0 and
  // so does not suppress it.
  const MeigaraRecordType* e = Entry();
  if (!(TeisuRec.BaiBaiLineFlags & 4) || !e || e->CalcDate == 0 || CurAshi == AshiType::Year) return 0;
  int32_t d = e->CalcDate;
  if (CurAshi == AshiType::Week) d = WeekLastTradingDay(d);
  else if (CurAshi == AshiType::Month) d = MonthLastTradingDay(d);
  const int32_t cur = CurBarIndex >= BarArrayFirst && CurBarIndex <= BarArrayLast ? BarArray[CurBarIndex].Date : 0;
  return d != cur ? e->CalcDate : 0;
}

namespace {

void PbrLinesDraw() {
  const int32_t bps = MeigaraData.Bps;
  // Without a positive value per share there is no level to draw. Otherwise each level is that
  // value times its factor: 1500 puts PBR0.25 at 375.
  if (bps <= 0) return;
  static const struct {
    double f;
    const char* label;
  } levels[] = {{1.0, "PBR1.0"}, {0.6, "PBR0.6"}, {0.5, "PBR0.5"}, {0.45, "PBR0.45"}, {0.25, "PBR0.25"}};
  for (const auto& l : levels) {
    const int32_t price = l.f == 1.0 ? bps : ChartTrunc(bps * l.f);
    const int32_t y = PriceToY(price);
    ChartLineDraw(ChartLeft, y, ChartRight, y);
    ChartTextOut(ChartLeft + 5, y - 5, l.label);
  }
}

void StopLossLinesDraw() {
  auto& t = TeisuRec;
  for (int side = 0; side < 2; ++side) {
    const bool buy = side == 0;
    int32_t entry = 0;
    // Records 1 to 5 are buys and 6 to 10 sells. Counting down without a break leaves the
    // lowest-numbered usable record of the side in `entry`.
    for (int32_t k = buy ? 5 : 10; k >= (buy ? 1 : 6); --k) {
      const auto& r = BaibaiBlock[k];
      if (r.Kasan == 1 && r.Kabuka > 0 && r.Kijitu != 0 && r.Kabusu != 0) entry = r.Kabuka;
    }
    if (entry == 0) continue;
    const double f = buy ? 1 - t.StopLossPercent * 0.01 : 1 + t.StopLossPercent * 0.01;
    // Still in hundredths of a yen, and stored that way; only the line and its label use whole
    // yen. An entry of 100000 with 25 % gives 75000, shown as 750, for a buy and 1250 for a sell.
    const int32_t price = ChartTrunc(entry * f);
    (buy ? StopLossBuyPrice : StopLossSellPrice) = price;
    PenFont(t.ClrBaiBaiLineSell);
    const int32_t yen = price / 100;
    const int32_t y = PriceToY(yen);
    ChartLineDraw(ChartRight - 50, y, ChartRight, y);
    ChartTextOut(ChartRight - 70, y - 6, "S/O" + std::to_string(yen));
  }
}

// The price of a trade record as the bars show it (split-adjusted for the drawing).
int32_t AdjustedPrice(const BaibaiRecordType& r) {
  // Applies the splits dated after the trade and stops at the first one that is not, so it relies
  // on the table running from the newest event to the oldest. A price of 300000 becomes 150000
  // with a factor of 2000, and 15000 after a further -10. The record itself is not changed.
  int32_t price = r.Kabuka;
  for (int32_t k = 1; k <= SplitEventCount && k <= SplitEventMax; ++k) {
    const auto& ev = SplitEventTable[k];
    if (!(r.Kijitu < ev.Date)) break;
    if (ev.Factor > 0) price = ChartTrunc(price / (ev.Factor * 0.001));
    else if (ev.Factor < 0) price = ChartTrunc(price / double(-ev.Factor));
  }
  return price;
}

void TradeRecordDraw(int32_t k, int32_t state) {
  auto& t = TeisuRec;
  const BaibaiRecordType& r = BaibaiBlock[k];
  const bool sell = k >= 6;
  const int32_t price = SplitEventCount != 0 ? AdjustedPrice(r) : r.Kabuka;
  const int32_t b = BarOfDate(r.Kijitu);
  const int32_t xm = MarkX(b);
  const int32_t yp = PriceToY(ChartRound(price * 0.01));
  // A record with Kabusu 0 gets a fixed pen colour and leaves the font colour as it was.
  if (r.Kabusu != 0) PenFont(sell ? t.ClrBaiBaiLineSell : t.ClrBaiBaiLineBuy);
  else Pen(sell ? 0x800000 : 0x0000FF);
  Cv().SetPenWidth(1);
  const std::string priceText = FormatNum2(price * 0.01, 5);
  // State 0x40 needs line flag 1, the other two need flag 2. A record that passed the filter of
  // TradeLinesDraw with just the other flag therefore draws nothing here.
  if (state == 0x40 && (r.LineFlags & 1)) {
    ChartLineDraw(ChartLeft, yp, ChartRight, yp);
    ChartLineDraw(xm, ChartBottom, xm, ChartTop);
    ChartTextOut(ChartLeft + 75, yp - 5, priceText);
    if (r.LineFlags & 2) {
      const int32_t close = BarArray[ViewLastBar].Close;
      int32_t K = 0;
      // The stop is shown only while the last close in view is not yet 3 % in favour of the trade.
      // For a buy at 1000 a close of 1020 is below 1030 and gives a stop at 971; at 1040 there is
      // none. A sell mirrors this with 971 and 1030.
      if (!sell && close < ChartRound(price * 1.03 * 0.01)) K = ChartRound(price * 0.970873786 * 0.01);
      if (sell && ChartRound(price * 0.970873786 * 0.01) < close) K = ChartRound(price * 1.03 * 0.01);
      if (K != 0) {
        const int32_t yk = PriceToY(K);
        ChartLineDraw(ChartLeft, yk, ChartLeft + 200, yk);
        ChartLineDraw(ChartRight - 200, yk, ChartRight + 100, yk);
        ChartTextOut(ChartLeft + 15, yk - 5, FormatNum2(K, 5) + "S/L");
        ChartTextOut(ChartRight + 5, yk - 5, FormatNum2(K, 5) + "S/L");
      }
    }
  } else if ((state == 0x80 || state == 0x100) && (r.LineFlags & 2)) {
    const platform::Color pen = Cv().PenColor();
    DashDotLineVDraw(xm, yp + 100, yp - 100, pen);
    DashDotLineVDraw(xm, ChartBottom, PriceAreaBottom + 30, pen);
    // A trade dated after the view has its mark beyond the last bar, so the line starts at that
    // bar to link the two.
    if (b > ViewLastBar) DashDotLineDraw(ChartBarToX(ViewLastBar) - 100, xm + 100, yp, pen);
    else DashDotLineDraw(xm - 100, xm + 100, yp, pen);
    Cross(xm, yp);
    ChartTextOut(ChartLeft + 5, yp - 5, priceText);
  }
}

void TradeLinesDraw(int32_t state) {
  // Counts down so that lower-numbered records, the buys, are drawn last and lie on top.
  for (int32_t k = 10; k >= 1; --k) {
    const auto& r = BaibaiBlock[k];
    if (r.Kabuka <= 0 || r.Kijitu == 0) continue;
    if (state == 0x100) {
      if (r.Kabusu != 0) continue;
    } else if (!(r.LineFlags & 3)) {
      continue;
    }
    TradeRecordDraw(k, state);
  }
}

// A trade of the results file at its date and price.
void WhatIfMarkDraw(int32_t date, int32_t price, int32_t direction) {
  const int32_t b = BarOfDate(date);
  const int32_t xm = MarkX(b), yp = PriceToY(ChartTrunc(price * 0.01 + 0.5));
  const platform::Color colour = direction < 0 ? 0x800000 : 0x0000FF;
  PenFont(colour);
  DashDotLineVDraw(xm, yp + 100, yp - 100, colour);
  DashDotLineVDraw(xm, ChartBottom, PriceAreaBottom + 30, colour);
  DashDotLineDraw(xm - 100, xm + 100, yp, colour);
  Cross(xm, yp);
}

// The what-if lines of the results file; false when the draw is to end here.
bool WhatIfLinesDraw() {
  ChartCaptionAppend(" レバタラ売買線表示(U Key)");
  Cv().SetPenWidth(1);
  // before the results book has named its folder, the folder of the base B
  const std::string folder = WorkFolder.empty() ? DataFolder + "ＳＩＭ成績Ｂ/" : WorkFolder;
  const std::string path = folder + std::to_string(ChartShownCode()) + "B.CSV";
  std::vector<std::string> lines;
  platform::Status failure;
  const SimFileRead read = SimSeisekiLines(path, lines, &failure);
  if (read == SimFileRead::Missing) return true;
  if (read == SimFileRead::Unreadable) {
    // said on the chart rather than in a box, so that a repaint never waits
    // on the user: the file and the cause, on one line
    SystemLinesState.WhatIfUnreadable = path;
    Cv().SetFontColor(0x0000FF);
    ChartTextOut(ChartLeft + 5, ChartTop + 2, failure.Message() + " " + failure.Detail());
    return false;
  }
  // An empty file ends the whole draw, while a missing file, one without the header mark or one of
  // another stock only skips these marks. The header is split only after this test, so a first
  // line is there to read.
  if (lines.empty() || lines[0].empty()) return false;
  const std::vector<std::string> head = SimCsvFields(lines[0]);
  if (!SimHeaderMark(head[0])) return true;
  // a file of another stock is left as it is (it is not this chart's to delete)
  if (head.size() < 2 || Trim(head[1]) != std::to_string(ChartShownCode())) return true;
  const int32_t from = BarArray[ViewFirstBar].Date, to = BarArray[ViewLastBar].Date;
  for (const SimTradeLine& t : SimSeisekiTrades(lines, TrendDirection)) {
    // Entry and exit are tested apart, so a trade opened before the view still shows its exit. An
    // exit without a date or price is a trade with nothing to mark there.
    if (t.EntryDate != 0 && t.EntryDate >= from && t.EntryDate <= to) WhatIfMarkDraw(t.EntryDate, t.EntryPrice, t.Direction);
    if (t.ExitDate != 0 && t.ExitPrice != 0 && t.ExitDate >= from && t.ExitDate <= to)
      WhatIfMarkDraw(t.ExitDate, t.ExitPrice, t.Direction);
  }
  return true;
}

void RatioLinesDraw() {
  auto& t = TeisuRec;
  static const char* const labels[] = {"前年比高値", "前年比安値", "当年比高値", "当年比安値", "過去最高比高値", "過去最低比安値"};
  for (int high = 1; high >= 0; --high) {
    PenFont(high ? t.ClrBaiBaiLineBuy : t.ClrBaiBaiLineSell);
    // Highs stand at the even places and lows at the odd ones, in the labels and the ratios alike;
    // the order of both must stay the same.
    for (int k = high ? 0 : 1; k < 6; k += 2) {
      const int32_t v = MeigaraData.HikakuRatio[k];
      if (v == 0) continue;
      const int32_t y = PriceToY(v);
      // Levels that would land at the very top of the chart are left out.
      if (y <= (high ? 20 : 15)) continue;
      ChartLineDraw(ChartLeft + 50, y, ChartLeft, y);
      ChartTextOut(ChartLeft + 50, y - 6, labels[k] + std::to_string(v));
    }
  }
}

// The computed date's mark on the chart, and its date in the right-hand
// column unless the plan panel has the column (`y` < 0).
void CalcDateMarkDraw(int32_t x, int32_t y) {
  // A date other than 0 also means that there is a list entry, since CalcDateMarkDue returns 0
  // without one; `e` is used below without a test because of that.
  const int32_t date = CalcDateMarkDue();
  if (date == 0) return;
  const MeigaraRecordType* e = Entry();
  const int32_t b = BarOfDate(date);
  const int32_t xm = MarkX(b);
  // Bit 8 goes before bit 4. With neither set the line takes the pen colour left by the drawing
  // before it.
  if (e->Kouho & 8) Pen(0x0000FF);
  else if (e->Kouho & 4) Pen(0x00FF00);
  ChartLineDraw(xm, ChartBottom, xm, ChartTop);
  ChartTextOut(ChartBarToX(b - 2), ChartTop, "Sym");
  if (y >= 0) ChartTextOut(x, y + 13, "(算出" + std::to_string(MonthOf(date)) + "/" + std::to_string(DayOf(date)) + ")");
}

}  // namespace

// Draws nothing and leaves `y` alone when there is no canvas. With `panelRows` the peak and trough
// figures take rows of the right-hand column and move `y` down, so the caller goes on below them.
void SystemLinesDraw(int32_t x, int32_t colWidth, int32_t lineHeight, int32_t& y, bool panelRows) {
  if (ChartCanvas == nullptr) return;
  auto& c = Cv();
  auto& t = TeisuRec;
  const MeigaraRecordType* e = Entry();
  SystemLinesState.WhatIfUnreadable.clear();
  // Cleared on every draw because StopLossLinesDraw sets only a side that has a usable entry; 0
  // then means no stop on that side.
  StopLossBuyPrice = StopLossSellPrice = 0;
  c.SetPenWidth(1);
  if (t.BaiBaiLineFlags & 8) PbrLinesDraw();
  if (YamaTaniMode & (1 | 2 | 4 | 8)) {
    float rate = 0;
    int32_t count = 0;
    YamaTaniDraw(0, 130, rate, count);
    if (panelRows && (t.ZenGamenFlags & 2) && VisibleBarCount != 12 && VisibleBarCount != 6) {
      c.SetFontColor(t.MojiColor);
      const int32_t vx = x + colWidth + 20;
      y += lineHeight;
      ChartTextOut(x, y, "変動倍率(" + std::to_string(t.YamataniPercent) + "%)");
      ChartTextOut(vx, y, FormatFixed(rate * 100, 5, 1, false) + "%");
      y += lineHeight;
      ChartTextOut(x, y, "山谷数");
      ChartTextOut(vx, y, "  " + std::to_string(count));
      // A gap of a quarter row before the next one: from 100 with rows of 16 it goes to 104, then
      // to 120.
      y = ChartTrunc(y + lineHeight * 0.25);
      y += lineHeight;
      ChartTextOut(x, y, "Cndtn");
      ChartTextOut(vx, y, "  " + std::to_string(e ? e->GyosekiKubun : 0));
    }
  }
  // Bit 1 goes before bits 2 and 4, but here the choice changes only the caption; both ways run
  // the same drawing.
  const int32_t q = t.Day5QvzFlags;
  if (q & 1) {
    ChartCaptionAppend("５ＤＡＹＱＶＺLINE表示(\\Key)");
    ShowBandMethodTrades();
  } else if (q & (2 | 4)) {
    ChartCaptionAppend("５ＤＡＹＱＶＺ売買表示(\\Key)");
    ShowBandMethodTrades();
  }
  PriceAreaClip clip;  // the price series below keep to the price area
  if (t.SystemLineFlags & 0x10) {
    ChartCaptionAppend(" パラボリック表示(＠Key)");
    ParabolicDraw(ParabolicPosition, ParabolicPositionPrev);
  }
  if (t.SystemLineFlags & 0x20) {
    ChartCaptionAppend(" セーフティゾーン表示([Key)");
    // The stock's own multiplier counts when it lies in 1 to 100, otherwise that of the settings.
    // It is in tenths, so 25 means 2.5 times the average penetration.
    SafeZoneMultiplier = (e && e->SafetyBairitu >= 1 && e->SafetyBairitu <= 100) ? e->SafetyBairitu : t.SafetyZoneBairitu;
    // The short stop comes first in the arguments. A view too long for the calculation leaves both
    // stops at their former values.
    SafeZoneLineDraw(SafeZoneMultiplier, SafeZoneShortStop, SafeZoneLongStop);
  }
  if (OverlayFlags & 0x40) {
    ChannelWidthPercent = int16_t((e && e->Val98 >= 1 && e->Val98 <= 100) ? e->Val98 : t.ChanelPercent);
    c.SetPenWidth((t.LineBoldFlags & 0x20) ? 2 : 1);
    ChartCaptionAppend(" チャネル表示([Key)");
    ChannelDraw(2, ChannelWidthPercent);
    c.SetPenWidth(1);
  }
  if (t.SystemLineFlags & 0x40) {
    ChartCaptionAppend(" シャンデリア表示(Shift+[Key)");
    ChandelierLongStop = ChandelierShortStop = 0;
    ChandelierDraw(ChandelierShortStop, ChandelierLongStop);
  }
  // The clip has to end before the trade lines, which run down to the chart's bottom and past its
  // right edge.
  clip.End();
  c.SetFontColor(t.MojiColor);
  if (OrderTargetsShown()) {
    c.SetPenWidth(1);
    const int32_t xr = MarkX(1000);
    for (OrderTargetKind k : OrderTargetRowOrder) {
      const int32_t yen = OrderTargetYen(k);
      if (yen == 0) continue;
      const int32_t ty = PriceToY(yen);
      ChartLineDraw(xr - 50, ty, xr, ty);
    }
    // The stop-loss lines depend on the order targets being shown as well as on their own flag.
    if (t.StopLossFlags & 1) StopLossLinesDraw();
  }
  if (CurrencyMode == 0) {
    const int32_t b = t.BaiBaiLineFlags;
    if (b & (0x40 | 0x80)) {
      ChartCaptionAppend(" 売買線表示(U Key)");
      LineWidthSaved = c.PenWidth();
      c.SetPenWidth(1);
      // 0x40 goes before 0x80, and these before 0x100 and 0x200, so one kind of trade lines is
      // drawn at a time.
      TradeLinesDraw((b & 0x40) ? 0x40 : 0x80);
      c.SetPenWidth(LineWidthSaved);
    } else if (b & 0x100) {
      ChartCaptionAppend(" 売買線表示(U Key)");
      c.SetPenWidth(1);
      TradeLinesDraw(0x100);
    } else if (b & 0x200) {
      // Leaving here also skips the ratio lines, the date mark and the colour reset below, so the
      // message written on the chart is the last thing drawn.
      if (!WhatIfLinesDraw()) return;
    }
  }
  if (t.RosokuFlags & 2) ChartCaptionAppend(" 平均足(ＲKey)");
  if (t.BaiBaiLineFlags & 1) RatioLinesDraw();
  CalcDateMarkDraw(x, panelRows ? y : -1);
  // Puts pen and font back to the text colour, since the groups above leave their own colours
  // behind.
  PenFont(t.MojiColor);
}
