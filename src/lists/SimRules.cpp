/*
 * Turns one stock's indicator tables or price bars into compact verdicts: bit flags, small codes
 * and the labels that go with them. The rules keep no state between calls and draw or save
 * nothing, so they can be run for several stocks at once as long as each call has its own tables.
 * The bar analysis goes from AshiSignsEval to AshiSignsCount for the totals and to AshiFieldsStore
 * for the record. The QVZ rule gives marks that QvzSihyoMerge fits into a byte shared by two bar
 * kinds. The chart and breakout rules read the bars directly.
 */
#include "lists/SimRules.h"

#include <algorithm>
#include <cmath>

#include "chart/ChartPointFigure.h"
#include "store/TeisuIO.h"

// ---- bar analysis --------------------------------------------------------------------------

void HeikinLineTurnCheck(float a, float p1, float p2, float p3, uint8_t& direction, uint8_t& turn) {
  // Direction and turn exclude each other. With a = 10 and p1 = 9, p2 = 8 gives direction 1 and p2
  // = 11 gives turn 1. When p1 equals p2 the step before decides, so 10, 9, 9, 11 is also a turn.
  // If all three earlier values are equal, both stay 0.
  direction = 0;
  turn = 0;
  if (a > p1) {
    if (p2 < p1) direction = 1;
    else if (p2 > p1) turn = 1;
    else if (p3 < p2) direction = 1;
    else if (p3 > p2) turn = 1;
  } else if (a < p1) {
    if (p2 > p1) direction = 255;
    else if (p2 < p1) turn = 255;
    else if (p3 > p2) direction = 255;
    else if (p3 < p2) turn = 255;
  } else if (a == p1) {
    if (p2 < p1) direction = 1;
    else if (p2 > p1) direction = 255;
  }
}

namespace {

float LineAt(const IndicatorTables& t, int32_t line, int32_t row) {
  // Rows outside the table read as 0, so near its start the bars before row 0 enter the comparison
  // as zeros.
  if (row < 0 || row > IndicatorLastRow) return 0.0f;
  const AverageRecordType& r = t.AverageTable[row];
  switch (line) {
    case 2: return r.Average2;
    case 3: return r.Average3;
    case 4: return r.Average4;
    case 5: return r.Average5;
    default: return 0.0f;
  }
}

}  // namespace

void HeikinLineTurnCheck(const IndicatorTables& t, int32_t line, int32_t b, uint8_t& direction, uint8_t& turn) {
  HeikinLineTurnCheck(LineAt(t, line, b), LineAt(t, line, b - 1), LineAt(t, line, b - 2), LineAt(t, line, b - 3),
                      direction, turn);
}

AshiSigns AshiSignsEval(const IndicatorTables& t, int32_t b, int32_t trend, int32_t previousTrend) {
  AshiSigns s;
  // Bar 0 has no bar before it to compare with, and later code indexes the tables with b directly,
  // so a bar outside the range returns empty signs.
  if (b < 1 || b > IndicatorLastRow) return s;
  if (trend == 1 && previousTrend == 0) s.Parabolic = 1;
  else if (trend == 0 && previousTrend == 1) s.Parabolic = 2;
  for (int32_t n = 2; n <= 5; ++n) {
    uint8_t dir = 0, turn = 0;
    HeikinLineTurnCheck(t, n, b, dir, turn);
    const uint8_t up = static_cast<uint8_t>(1u << (2 * (n - 2))), down = static_cast<uint8_t>(up << 1);
    if (dir == 1) s.Direction |= up;
    else if (dir == 255) s.Direction |= down;
    else if (turn == 1) s.Turn |= up;
    else if (turn == 255) s.Turn |= down;
  }
  // crosses on the lines rounded to whole yen (halves to even)
  auto whole = [&](int32_t line, int32_t row) { return std::nearbyint(static_cast<double>(LineAt(t, line, row))); };
  const double sh = whole(2, b), mi = whole(3, b), lo = whole(4, b);
  const double sh1 = whole(2, b - 1), mi1 = whole(3, b - 1), lo1 = whole(4, b - 1);
  // A cross needs strict order on both bars, so lines that were equal at the bar before do not
  // count. Rounding hides tiny crossings: 100.4 and 99.6 are both 100. A previous value of 0 on
  // the slower line blocks the cross. Bit 4 means the faster line came out on top, bit 8 that it
  // fell below.
  if (mi < sh && mi1 != 0 && mi1 > sh1) s.HighLow |= 4;
  else if (mi > sh && mi1 != 0 && mi1 < sh1) s.HighLow |= 8;
  if (lo < mi && lo1 != 0 && lo1 > mi1) s.PlusMinus |= 4;
  else if (lo > mi && lo1 != 0 && lo1 < mi1) s.PlusMinus |= 8;
  // deviation bands of the short and the middle line
  const float ds = t.AverageTable[b].Deviation2, dm = t.AverageTable[b].Deviation3;
  // The bands do not overlap, so each line sets at most one bit. The outer edge belongs to the
  // band: -20 sets 1, anything lower sets 2, and exactly -10 or 10 sets nothing.
  if (ds >= -20 && ds < -10) s.Kairi |= 1;
  else if (ds < -20) s.Kairi |= 2;
  if (ds > 10 && ds <= 20) s.Kairi |= 64;
  else if (ds > 20) s.Kairi |= 128;
  if (dm >= -20 && dm < -10) s.Kairi |= 4;
  else if (dm >= -25 && dm < -20) s.Kairi |= 8;
  else if (dm >= -30 && dm < -25) s.Kairi |= 16;
  else if (dm < -30) s.Kairi |= 32;
  if (dm > 10 && dm <= 20) s.Kairi |= 256;
  else if (dm > 20 && dm <= 25) s.Kairi |= 512;
  else if (dm > 25 && dm <= 30) s.Kairi |= 1024;
  else if (dm > 30) s.Kairi |= 2048;
  // stochastics
  const IndicatorRecordType& ind = t.IndicatorTable[b];
  const float k = ind.StcasShortFast, d = ind.StcasShortSlow;
  // Both stochastics must stand on the same side of 50. With one above and one below, neither the
  // plain sign nor the stronger 80 or 20 sign is set.
  if (k > 50 && d > 50) {
    s.PlusMinus |= 1;
    if (k > 80 && d > 80) s.HighLow |= 1;
  } else if (k < 50 && d < 50) {
    s.PlusMinus |= 2;
    if (k < 20 && d < 20) s.HighLow |= 2;
  }
  // RCI
  const float r = t.RciTable[b].RciLineShort;
  if (r > 0) {
    s.PlusMinus |= 16;
    if (r > 80) s.HighLow |= 16;
  } else if (r < 0) {
    s.PlusMinus |= 32;
    if (r < -80) s.HighLow |= 32;
  }
  // energy ratios
  if (ind.EnergyRatioShort >= 60) s.HighLow |= 64;
  else if (ind.EnergyRatioShort <= -60) s.HighLow |= 128;
  if (ind.EnergyRatioLong > 60) s.PlusMinus |= 64;
  else if (ind.EnergyRatioLong <= -60) s.PlusMinus |= 128;
  return s;
}

namespace {

// One summary row: the field it looks at and the bit masks that raise its left and right counter.
// A mask of 0 never counts.
struct CountRule {
  enum Field { Dir, Turn, HL, PM, Kairi, Para } field;
  uint32_t left, right;
};
// Row r (1..25) of the summary block: which field and values its two counts take.
constexpr CountRule kCountRules[kAshiRows] = {
    {CountRule::Dir, 1, 2},       {CountRule::Dir, 4, 8},       {CountRule::Dir, 16, 32},
    {CountRule::Dir, 64, 128},    {CountRule::Turn, 1, 2},      {CountRule::Turn, 4, 8},
    {CountRule::Turn, 16, 32},    {CountRule::Turn, 64, 128},   {CountRule::HL, 4, 8},
    {CountRule::PM, 4, 8},        {CountRule::PM, 1, 2},        {CountRule::HL, 1, 2},
    {CountRule::Kairi, 2, 128},   {CountRule::Kairi, 1, 64},    {CountRule::Kairi, 32, 2048},
    {CountRule::Kairi, 16, 1024}, {CountRule::Kairi, 8, 512},   {CountRule::Kairi, 4, 256},
    {CountRule::PM, 16, 32},      {CountRule::HL, 16, 32},      {CountRule::Para, 0, 0},
    {CountRule::HL, 64, 128},     {CountRule::Para, 0, 0},      {CountRule::PM, 64, 128},
    {CountRule::Para, 1, 2},
};

// Indexed by the same row as kCountRules, so both tables must keep the same order.
constexpr const char* kLabels[kAshiRows][2] = {
    {"短期線赤", "短期線青"},
    {"中期線赤", "中期線青"},
    {"長期線赤", "長期線青"},
    {"超長期線赤", "超長期線青"},
    {"短期線底打", "短期線頭打"},
    {"中期線底打", "中期線頭打"},
    {"長期線底打", "長期線頭打"},
    {"超期線底打", "超期線頭打"},
    {"短中期ゴールドクロス", "短中期デッドクロス"},
    {"中長期ゴールドクロス", "中長期デッドクロス"},
    {"ストキャス＋", "ストキャス－"},
    {"ストキャス８０", "ストキャス２０"},
    {"短期乖離－２０", "短期乖離＋２０"},
    {"短期乖離－１０", "短期乖離＋１０"},
    {"中期乖離－３０", "中期乖離＋３０"},
    {"中期乖離－２５", "中期乖離＋２５"},
    {"中期乖離－２０", "中期乖離＋２０"},
    {"中期乖離－１０", "中期乖離＋１０"},
    {"ＲＣＩ＋", "ＲＣＩ－"},
    {"ＲＣＩ＋８０", "ＲＣＩ－８０"},
    {"短期出来高加重", "短期出来高加重"},
    {"   平均レシオ＋６０", "   平均レシオ－６０"},
    {"長期出来高加重", "長期出来高加重"},
    {"   平均レシオ＋６０", "   平均レシオ－６０"},
    {"パラボリック買い", "パラボリック売り"},
};

}  // namespace

void AshiSignsCount(const AshiSigns& s, AshiCounts& counts) {
  for (int32_t r = 0; r < kAshiRows; ++r) {
    const CountRule& c = kCountRules[r];
    uint32_t v = 0;
    switch (c.field) {
      case CountRule::Dir: v = s.Direction; break;
      case CountRule::Turn: v = s.Turn; break;
      case CountRule::HL: v = s.HighLow; break;
      case CountRule::PM: v = s.PlusMinus; break;
      case CountRule::Kairi: v = s.Kairi; break;
      case CountRule::Para: v = s.Parabolic; break;
    }
    // Adds to counts without clearing them, so the caller passes zeroed counters before the first
    // stock. Direction 9 (1 + 8) raises counts[0] for row 1 left and counts[3] for row 2 right.
    if (c.left != 0 && (v & c.left)) ++counts[2 * r];
    if (c.right != 0 && (v & c.right)) ++counts[2 * r + 1];
  }
}

const char* AshiLabel(int32_t row, int32_t side) {
  if (row < 1 || row > kAshiRows || side < 0 || side > 1) return "";
  return kLabels[row - 1][side];
}

namespace {

// Where one bar kind keeps its results inside a list record. The pointers lead into that record,
// so they must not outlive it.
struct AshiFieldRefs {
  uint8_t* direction;
  uint8_t* turn;
  uint8_t* highLow;
  uint8_t* plusMinus;
  // The three kinds share the byte Parabolic, two bits each: day at shift 0, week at 2, month at
  // 4.
  uint8_t parabolicShift;
};

AshiFieldRefs RefsOf(MeigaraRecordType& r, AshiType kind) {
  switch (kind) {
    case AshiType::Week:
      return {&r.HeikinTrend[1], &r.HeikinTurnWeek, &r.SihyoWeek[0], &r.SihyoWeek[1], 2};
    case AshiType::Month:
      return {&r.HeikinTrend[2], &r.HeikinTurnMonth, &r.SihyoMonth[0], &r.SihyoMonth[1], 4};
    default:
      return {&r.HeikinTrend[0], &r.HeikinTurnDay, &r.SihyoDay[0], &r.SihyoDay[1], 0};
  }
}

void KairiPut(MeigaraRecordType& r, AshiType kind, uint32_t v) {
  if (kind == AshiType::Week) r.KairiWeek = v;
  else if (kind == AshiType::Month) r.KairiMonth = v;
  else r.KairiDay = static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

void AshiFieldsClear(MeigaraRecordType& r, AshiType kind) {
  const AshiFieldRefs f = RefsOf(r, kind);
  *f.direction = *f.turn = *f.highLow = *f.plusMinus = 0;
  // Clears this kind's two bits and leaves the rest of the shared byte alone. For the week the
  // mask is 3 << 2 = 12.
  r.Parabolic &= static_cast<uint8_t>(~(3u << f.parabolicShift));
  KairiPut(r, kind, 0);
}

void AshiFieldsStore(MeigaraRecordType& r, AshiType kind, const AshiSigns& s) {
  // The parabolic bits are merged with an OR below, so the old pair has to be cleared first or two
  // runs would mix.
  AshiFieldsClear(r, kind);
  const AshiFieldRefs f = RefsOf(r, kind);
  *f.direction = s.Direction;
  *f.turn = s.Turn;
  *f.highLow = s.HighLow;
  *f.plusMinus = s.PlusMinus;
  r.Parabolic |= static_cast<uint8_t>((s.Parabolic & 3u) << f.parabolicShift);
  KairiPut(r, kind, s.Kairi);
}

AshiStored AshiFieldsOf(const AshiSigns& s, AshiType kind) {
  // Must cut as KairiPut does, so that Any() agrees with what the record holds. A daily stock
  // whose one sign is Kairi 256 therefore counts as having none.
  const uint32_t kairi = (kind == AshiType::Week || kind == AshiType::Month) ? s.Kairi : (s.Kairi & 0xFFu);
  return {s.Direction, s.Turn, kairi, s.HighLow, s.PlusMinus};
}

// ---- three-point charge --------------------------------------------------------------------

uint8_t SantenChrgEval(float d, float rsi, float vr, const TeisuRecordType& t) {
  const double dd = d, r = rsi, v = vr;
  if (dd < t.SantenBuyKairi1) {
    // Passing the first deviation limit is enough for the semi verdict. The full buy verdict also
    // needs the second limit and both RSI and VR below theirs, while the sell side below is
    // content with either RSI or VR above its limit.
    if (dd < t.SantenBuyKairi2 && r < t.SantenBuyRsi && v < t.SantenBuyVr) return 1;
    return 2;
  }
  if (dd > t.SantenSellKairi1) {
    if (dd > t.SantenSellKairi2 && (r > t.SantenSellRsi || v > t.SantenSellVr)) return 4;
    return 8;
  }
  return 0;
}

const char* SantenLabel(uint8_t verdict) {
  switch (verdict) {
    case 1: return "買いチャージ";
    case 2: return "買いセミチャージ";
    case 4: return "売りフィーバー";
    case 8: return "売りセミフィーバー";
    default: return "";
  }
}

// ---- QVZ indicator method ------------------------------------------------------------------

uint8_t QVZSihyoEval(const IndicatorTables& t, int32_t first, int32_t last, int32_t loaded, bool weekly) {
  // Bars outside the table give a histogram of 0, which lets the l - 1 and l - 2 lookups run at
  // the first rows.
  auto hist = [&](int32_t l) { return (l < 0 || l > MacdLastRow) ? 0.0f : t.MacdTable[l].MacdHistogram; };
  const uint8_t shift = weekly ? 4 : 0;
  const uint8_t buyHist = static_cast<uint8_t>(1u << shift), buy = static_cast<uint8_t>(2u << shift),
                sellHist = static_cast<uint8_t>(4u << shift), sell = static_cast<uint8_t>(8u << shift);
  uint8_t marks = 0;
  // The extreme of the current histogram swing. It needs no reset when the sign changes: after a
  // peak of 5, the first negative value is below 5 and becomes the new extreme, and the other way
  // round.
  float e = 0.0f;
  // 1 while a histogram signal may still be given in this swing. A new extreme or leaving the
  // signal zone sets it again.
  uint8_t armed = 1;
  // If last lies beyond the loaded bars or the table, the loop never reaches it and the result is
  // 0.
  const int32_t to = std::min({last, loaded, IndicatorLastRow});
  for (int32_t l = std::max(first, 0); l <= to; ++l) {
    const float h = hist(l), d = t.AverageTable[l].Deviation3, r = t.RciTable[l].RciLineShort,
                k = t.IndicatorTable[l].StcasShortFast;
    const float h1 = hist(l - 1), h2 = hist(l - 2);
    auto mark = [&](uint8_t v) {
      // Earlier bars only move e and armed. Each bar calls this at most once, so the result holds
      // a single bit or none.
      if (l == last) marks |= v;
    };
    if (h > 0) {
      if (h > e) {
        e = h;
        armed = 1;
      }
      if (d > 0 && ((r > 80 && k > 50) || (r > 0 && r <= 80 && k > 80))) {
        // With the other conditions met, a histogram of 1, 3, 2, 1.5 gives the histogram sell at
        // 2, the first step off the peak, and the plain sell at 1.5, because armed is then 0.
        if (armed == 1 && e > h) {
          mark(sellHist);
          armed = 0;
        } else {
          mark(sell);
        }
      }
      if (d > 0 && ((r > 80 && k <= 50) || (r > 0 && r <= 80 && k <= 80))) armed = 1;
    } else if (h < 0) {
      if (h < e) {
        e = h;
        armed = 1;
      }
      if (d < 0 && ((r < -80 && k < 50) || (r >= -80 && r < 0 && k < 20))) {
        // After the update above e cannot exceed h, so this is true exactly when the bar stands at
        // the extreme of the swing.
        if (armed == 1 && e >= h) {
          mark(buy);
        } else if (armed == 1) {
          // Off the extreme, the histogram buy waits for a low one bar back, as in -2, -3, -1.
          // Without that shape nothing is marked and armed stays set.
          if (h2 > h1 && h1 < h) {
            mark(buyHist);
            armed = 0;
          }
        } else {
          mark(buy);
        }
      }
      if (d < 0 && ((r < -80 && k >= 50) || (r >= -80 && r < 0 && k >= 20))) armed = 1;
    }
  }
  return marks;
}

uint8_t QvzSihyoMerge(uint8_t before, uint8_t marks, bool weekly) {
  const uint8_t own = weekly ? 0xF0 : 0x0F;
  // Daily marks use the low four bits and weekly ones the high four. A daily run turning 0x21 with
  // marks 0x04 gives 0x24.
  return static_cast<uint8_t>((before & ~own) | (marks & own));
}

int32_t QvzVerdictOf(uint8_t marks, bool weekly) {
  switch (weekly ? (marks >> 4) & 0xF : marks & 0xF) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

const char* QvzLabel(int32_t verdict) {
  switch (verdict) {
    case 0: return "買ＱＶＺヒストグラム";
    case 1: return "買ＱＶＺ";
    case 2: return "売ＱＶＺヒストグラム";
    case 3: return "売ＱＶＺ";
    default: return "";
  }
}

// ---- point and figure ----------------------------------------------------------------------

int32_t PnFBox(int32_t price, bool percentBox) {
  if (percentBox) {
    if (price < 100) return 1;
    // One percent rounded to a whole number, so a price of 1234 has a box of 12.
    return static_cast<int32_t>(std::nearbyint(price * 0.01));
  }
  int32_t base = 0;
  return PriceTickStepFixed(price, base);
}

int32_t PnFUp(int32_t price, bool percentBox) {
  const int64_t b = PnFBox(price, percentBox);
  if (b <= 0 || price % b == 0) return price;
  // With price 1234 and box 12 this gives 12 * 103 = 1236. The sum is made in 64 bits because it
  // can pass the int32 range near the top; the clamp brings it back.
  const int64_t up = b * ((int64_t(price) + b) / b);
  return static_cast<int32_t>(std::clamp<int64_t>(up, INT32_MIN, INT32_MAX));
}

PnFResult PointFigureEval(const BarArrayType& bars, int32_t loaded, int32_t a, uint8_t wanted, bool percentBox) {
  PnFResult out;
  // At least 1, since the box is used as a divisor below.
  auto box = [&](int32_t p) { return std::max<int32_t>(1, PnFBox(p, percentBox)); };
  auto up = [&](int32_t p) { return PnFUp(p, percentBox); };
  // p is the current level, pos its height in boxes from the start, dir the column's direction. r0
  // and r1 are the heights of the last two reversals; in a rising column r1 is the previous top,
  // in a falling one the previous bottom. Both are 0 until reversals fill them.
  int32_t p = 0, pos = 0, dir = 0, r0 = 0, r1 = 0;
  bool top = false, bottom = false;
  const int32_t last = std::min(1000, loaded);
  // a column moves at most this many boxes on one bar (prices are int32)
  constexpr int32_t kMaxSteps = 1 << 22;
  // The loop runs on past bar a. Flags are settled at a, but Box goes on changing and ends as that
  // of the last dated bar handled.
  for (int32_t l = 800; l <= last; ++l) {
    if (l == a) out.Flags = 0;
    if (bars[l].Date == 0) continue;
    auto mark = [&](uint8_t v) {
      if (l == a && (wanted & v)) out.Flags |= v;
    };
    const int32_t c = up(bars[l].Close);
    int32_t steps = 0;
    if (dir == 0) {
      // The opening level comes from the bar before. While that close is 0 the chart has not
      // started, and the opening move itself gives no signal.
      p = up(bars[l - 1].Close);
      if (p == 0) continue;
      int32_t b = box(c);
      int32_t n = (c - p) / b;
      while (n != 0 && ++steps < kMaxSteps) {
        if (c > p) {
          ++pos;
          dir = 1;
          p += b;
        } else if (c < p) {
          --pos;
          dir = -1;
          p -= b;
        }
        b = box(p);
        p = up(p);
        n = (c - p) / b;
      }
      out.Box = b;
    } else if (dir == 1) {
      int32_t b = box(p);
      int32_t n = (c - p) / b;
      if (int64_t(p) + b <= c) {
        while (n != 0 && ++steps < kMaxSteps) {
          // Box 1, level 52 at height 2: a close of 49 reverses down to height -1, a close of 52
          // reverses up to 2 with r1 = 2, and a close of 53 then marks the double top. The latch
          // top allows this once per column.
          if (pos >= r1) {
            if (!top) mark(2);
            top = true;
          }
          ++pos;
          p += b;
          b = box(p);
          p = up(p);
          n = (c - p) / b;
        }
      } else if (int64_t(c) <= int64_t(p) - 3 * int64_t(b)) {
        bottom = false;
        mark(4);
        r1 = r0;
        r0 = pos;
        while (n != 0 && ++steps < kMaxSteps) {
          --pos;
          dir = -1;
          p -= b;
          b = box(p);
          p = up(p);
          n = (c - p) / b;
        }
      }
      out.Box = b;
    } else {
      int32_t b = box(p);
      int32_t n = (c - p) / b;
      if (int64_t(c) <= int64_t(p) - b) {
        while (n != 0 && ++steps < kMaxSteps) {
          if (pos <= r1) {
            if (!bottom) mark(8);
            bottom = true;
          }
          --pos;
          p -= b;
          b = box(p);
          p = up(p);
          n = (c - p) / b;
        }
      } else if (int64_t(c) >= int64_t(p) + 3 * int64_t(b)) {
        top = false;
        mark(1);
        r1 = r0;
        r0 = pos;
        while (n != 0 && ++steps < kMaxSteps) {
          ++pos;
          dir = 1;
          p += b;
          b = box(p);
          p = up(p);
          n = (c - p) / b;
        }
      }
      out.Box = b;
    }
  }
  return out;
}

const char* PnFLabel(uint8_t flags) {
  switch (flags) {
    case 1: return "買い反転上昇";
    case 2: return "買いダブルトップ";
    case 4: return "売り反転下降";
    case 8: return "売りダブルボトム";
    default: return "";
  }
}

// ---- TK method -----------------------------------------------------------------------------

TKhouResult TKhouEval(const BarArrayType& bars, int32_t loaded, int32_t b) {
  TKhouResult out;
  // From b = 10 on, the nine bars before b start at index 1 or later.
  if (b < 10 || b > loaded || b > 1000 || bars[b].Date == 0) return out;
  double volume = 0;
  for (int32_t i = b - 9; i <= b - 1; ++i) {
    // A gap among the nine bars ends the test with Tested false; High9 may then hold a partial
    // maximum and must not be used.
    if (bars[i].Date == 0) return out;
    out.High9 = std::max(out.High9, bars[i].High);
    volume += bars[i].Volume;
  }
  out.Tested = true;
  out.VolumeAvg = volume / 9.0;
  // Both comparisons are strict and bar b is not part of its own average: with an average of 1000,
  // a volume of 2000 is no hit.
  out.Hit = bars[b].Close > out.High9 && bars[b].Volume > out.VolumeAvg * 2.0;
  return out;
}
