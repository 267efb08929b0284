/*
 * Simulates trades on breaks of a price band over the bars in view and shows them as lines, marks
 * and a table. BandMethodCompute walks the bars once, takes the band's distance from BandHalfWidth
 * and tests each bar against the levels left by the dated bar before it; it draws nothing.
 * ShowBandMethodTrades stores the last levels as targets, draws from that run and passes it to
 * BandMethodTableWrite.
 */
#include "chart/ChartBandMethod.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

BandMethodKind BandMethodOf(int32_t flags) {
  // Bit 64 wins when both bits are set; with neither, the 85 % method applies.
  if (flags & 64) return BandMethodKind::Pct100;
  if (flags & 128) return BandMethodKind::Pct120;
  return BandMethodKind::Pct85;
}

const char* BandMethodName(BandMethodKind kind) {
  switch (kind) {
    case BandMethodKind::Pct100: return "５日ＱＶＺ１００％法";
    case BandMethodKind::Pct120: return "５日ＱＶＺ１２０％法";
    default: return "５日ＱＶＺ８５％法";
  }
}

// Adds up the ranges of bars i - 4 to i, each widened to the previous close, and takes a fifth of
// the sum times the method's factor. Ranges adding up to 100 give about 17, 20 or 24 for 85, 100
// and 120 %.
float BandHalfWidth(int32_t i, BandMethodKind kind, int32_t& lo) {
  int32_t r = 0;
  for (int32_t k = i; k >= i - 4; --k) {
    const auto& b = BarArray[k];
    const int32_t c = BarArray[k - 1].Close;
    const int32_t hi = b.High >= c ? b.High : c;
    // When the smaller of low and previous close is 0, lo keeps its value. As the loop runs
    // backwards, that value comes from a later bar or, for bar i itself, from the previous call.
    if (b.Low <= c && b.Low != 0) lo = b.Low;
    else if (b.Low > c && c != 0) lo = c;
    r += std::abs(hi - lo);
  }
  const float f = kind == BandMethodKind::Pct100 ? 0.2f : kind == BandMethodKind::Pct120 ? 0.2f * 1.2f : 0.2f * 0.85f;
  return float(r) * f;
}

BandMethodRun BandMethodCompute(int32_t viewFirst, int32_t viewLast, BandMethodKind kind) {
  BandMethodRun run;
  // p is the position: 1 long, -1 short, 0 before the first trade. entry is the price of the last
  // trade, and capital stays 0 until the first buy.
  int32_t p = 0, entry = 0, prevBuy = 0, prevSell = 0, cumulative = 0, capital = 0, lo = 0, counted = 0;
  // Starts up to five bars early so that levels exist before the first bar that may trade.
  const int32_t start = std::max(viewFirst - 5, 1);
  for (int32_t i = start; i <= viewLast && i <= BarArrayLast - 1; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    ++counted;
    const float w = BandHalfWidth(i, kind, lo);
    int32_t buy = ChartTrunc(b.Close + w), sell = ChartTrunc(b.Close - w);
    // Both limits use the position held before this bar, so the levels of a bar that reverses
    // still follow the old side.
    if (p == 1 && sell <= prevSell) sell = prevSell;  // while long the sell level only rises
    if (p == -1 && buy >= prevBuy) buy = prevBuy;     // while short the buy level only falls
    run.BuyTarget = buy;
    run.SellTarget = sell;
    if (i >= viewFirst + 2) {
      // The sell level is tested first: a bar that breaks both levels counts as a break downwards,
      // and while already short it changes nothing.
      if (b.Low < prevSell) {
        if (p >= 0) {
          BandMethodRow r;
          r.Type = BandMethodRow::Sell;
          r.Bar = i;
          // A bar opening beyond the level fills at its open: with the level at 980, an open of
          // 970 sells at 970, an open of 990 at 980.
          r.Price = b.Open < prevSell ? b.Open : prevSell;
          if (p > 0) {
            r.HasProfit = true;
            r.Profit = r.Price - entry;
            cumulative += r.Profit;
            r.Cumulative = cumulative;
            if (capital != 0) {
              r.HasRate = true;
              r.Rate = ChartTrunc(double(cumulative) / capital * 100);
            }
          }
          entry = r.Price;
          run.Rows.push_back(r);
          p = -1;
        }
      } else if (b.High > prevBuy && prevBuy != 0) {
        if (p <= 0) {
          BandMethodRow r;
          r.Type = BandMethodRow::Buy;
          r.Bar = i;
          r.Price = b.Open > prevBuy ? b.Open : prevBuy;
          if (capital == 0) {
            // The first buy sets the capital from the level, not from the fill price, which is
            // higher after a gap up.
            capital = prevBuy;
            r.CapitalShown = true;
          }
          if (p < 0) {
            r.HasProfit = true;
            r.Profit = entry - r.Price;
            cumulative += r.Profit;
            r.Cumulative = cumulative;
            // Capital grows when it no longer covers the purchase. With capital 1000, a running
            // result of -50 and a price of 1100, 950 is too little, so capital becomes 1150 and
            // the rate -4 %.
            if (capital + cumulative < r.Price) {
              capital = r.Price - cumulative;
              r.CapitalShown = true;
            }
            r.HasRate = true;
            r.Rate = ChartTrunc(double(cumulative) / capital * 100);
          }
          r.Capital = capital;
          entry = r.Price;
          run.Rows.push_back(r);
          p = 1;
        }
      } else if (i == viewLast) {
        BandMethodRow r;
        r.Type = BandMethodRow::Current;
        r.Bar = i;
        r.Price = b.Close;
        r.HasProfit = true;
        // Without a position entry is still 0, so the profit is 0.
        r.Profit = p > 0 ? b.Close - entry : p < 0 ? entry - b.Close : entry;
        cumulative += r.Profit;
        r.Cumulative = cumulative;
        // no buy in the view: no capital to give a rate against
        if (capital != 0) {
          r.HasRate = true;
          r.Rate = ChartTrunc(double(cumulative) / capital * 100);
        }
        run.Rows.push_back(r);
      }
    }
    // The early bars are recorded too; the drawing decides which of them to show.
    run.Levels.push_back(BandMethodLevel{i, buy, sell, counted});
    prevBuy = buy;
    prevSell = sell;
  }
  return run;
}

namespace {
int32_t CentreX(int32_t i) { return ChartTrunc((ChartBarToX(i) + ChartBarToX(i + 1)) * 0.5); }

}  // namespace

void BandMethodTableWrite(platform::Canvas& w, const BandMethodRun& run) {
  // Row height is about a fifty-fifth of the canvas height: 600 pixels give 10.
  const int32_t lh = ChartTrunc(w.Height() * 0.01818181818);
  w.SetPenColor(platform::clMenu);
  w.Rectangle(0, 0, w.Width(), w.Height());
  w.TextOut(10, 0, "売買期日");
  w.TextOut(75, 0, "株価");
  w.TextOut(125, 0, "損益");
  w.TextOut(170, 0, "累計");
  w.TextOut(220, 0, "率");
  w.TextOut(250, 0, "原資");
  int32_t y = 0;
  for (const BandMethodRow& r : run.Rows) {
    y += lh;
    const char* mark = r.Type == BandMethodRow::Sell ? "売 " : r.Type == BandMethodRow::Buy ? "買 " : "現 ";
    w.TextOut(2, y, mark + DateToYymmdd(BarArray[r.Bar].Date));
    w.TextOut(70, y, FormatNum2(r.Price, 5));
    if (r.HasProfit) {
      w.TextOut(120, y, FormatNum2(r.Profit, 5));
      w.TextOut(165, y, FormatNum2(r.Cumulative, 5));
    }
    if (r.HasRate) w.TextOut(210, y, FormatNum2(r.Rate, 3) + "%");
    if (r.CapitalShown) w.TextOut(240, y, FormatNum2(r.Capital, 5));
  }
}

void ShowBandMethodTrades() {
  Day5QvzBuyTarget = 0;
  Day5QvzSellTarget = 0;
  const int32_t flags = TeisuRec.Day5QvzFlags;
  const BandMethodKind kind = BandMethodOf(flags);
  const BandMethodRun run = BandMethodCompute(ViewFirstBar, ViewLastBar, kind);
  Day5QvzBuyTarget = run.BuyTarget;
  Day5QvzSellTarget = run.SellTarget;

  // The targets are already stored, so they are set even without a canvas to draw on.
  if (ChartCanvas != nullptr) {
    auto& c = *ChartCanvas;
    const platform::Color buyColour = TeisuRec.ClrFiveDayQvz[0], sellColour = TeisuRec.ClrFiveDayQvz[1];
    if (flags & 1) {
      const int32_t start = run.Levels.empty() ? 0 : run.Levels.front().Bar;
      int32_t px = 0, pys = 0, pyb = 0;
      for (const BandMethodLevel& l : run.Levels) {
        const int32_t ys = PriceToYFloat(float(l.Sell)), yb = PriceToYFloat(float(l.Buy)), x = CentreX(l.Bar);
        if (l.Counted >= 4 && l.Bar >= start + 5) {
          // The first segment reaches back only halfway to the previous bar: with centres at 90
          // and 100 it starts at 95. Later segments join centre to centre.
          const bool half = l.Bar == start + 5;
          const int32_t tx = half ? (x + px) / 2 : px;
          c.SetPenColor(sellColour);
          ChartLineDraw(x, ys, tx, half ? (ys + pys) / 2 : pys);
          c.SetPenColor(buyColour);
          ChartLineDraw(x, yb, tx, half ? (yb + pyb) / 2 : pyb);
        }
        // Kept for skipped bars as well, since the first segment needs the point before it.
        px = x;
        pys = ys;
        pyb = yb;
      }
    }
    if (flags & 2) {
      for (const BandMethodRow& r : run.Rows) {
        if (r.Type == BandMethodRow::Current) continue;
        c.SetPenColor(r.Type == BandMethodRow::Sell ? sellColour : buyColour);
        const int32_t x = CentreX(r.Bar);
        ChartLineDraw(x, ChartTop, x, ChartBottom);
      }
    }
  }
  if (!(flags & 2)) return;
  std::string name;
  // With an index outside the list the name stays empty and the title carries just the code.
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) name = MeigaraList[CurMeigaraIndex].Name.Get();
  const auto window = nav::Ask(nav::ChartLineFormShow, std::to_string(CurMeigaraCode) + " " + name);
  // Both the answer and the canvas pointer in it must be present before the table is written.
  if (window && *window) BandMethodTableWrite(**window, run);
}

std::string Day5QvzMethodStep() {
  int32_t& f = TeisuRec.Day5QvzFlags;
  // Bit 64 is tested first, as in BandMethodOf, so with both bits set the step goes from 100 to
  // 120 %. The drawing bits are left untouched.
  if (f & 64) f = (f & ~64) | 128;
  else if (f & 128) f &= ~(64 | 128);
  else f = (f | 64) & ~128;
  return BandMethodName(BandMethodOf(f));
}
