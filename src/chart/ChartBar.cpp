// Price bars of the chart: candles, average candles, close line, close steps,
// volume bars, the volume-proportional boxes, the brick chart, Ichimoku and
// the date axis. Drawing never writes the bar array; of the settings record
// the bar pass stores back only the chart type it drew (KabukaBarDraw).
#include <algorithm>
#include <climits>
#include <cmath>

#include "chart/ChartCal.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartLegColour.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ChartShown.h"
#include "app/AppState.h"
#include "platform/Pump.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

using platform::Color;

namespace {

int32_t AvgOpen[1003];
int32_t AvgClose[1003];

int32_t Ohlc4(int32_t i) {
  const auto& b = BarArray[i];
  return ChartTrunc((double(b.Open) + b.High + b.Low + b.Close) * 0.25);
}

bool Coloured() { return TeisuRec.NakanukiFlags & 1; }

// Background brush: the screen colour.
Color Background() { return platform::SystemColorToRgb(TeisuRec.GamenColor); }

// Close shown for a bar: bars without close and volume carry the last close.
// The carried close is drawn, not written into the bar array: the price grid
// writes its bars back to the price files and exports them, and a close made
// up for the drawing would reach them. Walking back over such bars gives
// what writing each one in turn would, the first bar in view included.
int32_t CarriedClose(int32_t i) {
  for (int32_t k = i - 1; k >= 1; --k)
    if (BarArray[k].Close != 0) return BarArray[k].Close;
  return 0;
}

void VolumeBarDraw(int32_t centre, int32_t i, bool marksShares) {
  auto& c = *ChartCanvas;
  const float vol = BarArray[i].Volume;
  c.SetPenWidth((TeisuRec.LineBoldFlags & 4) ? 2 : 1);
  c.SetPenColor(TeisuRec.MojiColor);
  const int32_t base = (TeisuRec.ZenGamenFlags & 1) ? PriceAreaBottom : ChartBottom;
  const int32_t v = VolumeToY(vol);
  ChartLineDraw(centre, base, centre, v);
  if (VolumeMarkAverage != 0 && vol > VolumeMarkAverage * 1000.0) {
    c.SetPenColor(platform::clAqua);
    ChartLineDraw(centre, VolumeToY(float(VolumeMarkAverage * 1000.0)), centre, v);
  }
  if (marksShares && VolumeMarkShares != 0 && vol > VolumeMarkShares * 1000.0) {
    c.SetPenColor(platform::clLime);
    ChartLineDraw(centre, VolumeToY(float(VolumeMarkShares * 1000.0)), centre, v);
  }
  c.SetPenColor(TeisuRec.MojiColor);
}

void CandleDrawVolumeMode(int32_t i) {
  auto& c = *ChartCanvas;
  const int32_t x = BarXTable[i];
  if (x < ChartLeft) return;
  const int32_t w = BarXTable[i + 1] - x - 1;
  const int32_t centre = x + ChartTrunc(w * 0.5);
  const Color penStart = c.PenColor(), brushStart = c.BrushColor();
  if ((TeisuRec.VolDispFlags & 8) && BarArray[i].Volume != 0) {
    VolumeBarDraw(centre, i, true);
    c.SetPenWidth(1);
  }
  c.SetPenWidth((TeisuRec.LineBoldFlags & 1) ? 2 : 1);
  if (TeisuRec.OwarineChart == 1) {
    c.SetPenColor(penStart);
    CloseStepDraw(x, w, i);
    return;
  }
  if (!(ChartTypeFlags() & 1)) return;
  const auto& b = BarArray[i];
  if (b.Close == 0) return;
  const bool falling = b.Open > b.Close;
  if (b.Open < b.Close) {
    if (Coloured()) {
      c.SetPenColor(TeisuRec.RosokuColor);
      if (!(TeisuRec.NakanukiFlags & 2)) c.SetBrushColor(TeisuRec.RosokuColor);
    } else {
      c.SetPenColor(TeisuRec.MojiColor);
      if (!(TeisuRec.NakanukiFlags & 4)) c.SetBrushColor(TeisuRec.MojiColor);
    }
  } else if (falling) {
    c.SetPenColor(TeisuRec.MojiColor);
    if (!(TeisuRec.NakanukiFlags & 4)) {
      c.SetBrushColor(TeisuRec.MojiColor);
      c.SetPenWidth(1);
    }
  } else {
    c.SetPenColor(penStart);
    c.SetBrushColor(brushStart);
  }
  const int32_t xr = BarXTable[i + 1] - 1;
  c.Rectangle(x, PriceToY(b.High), xr, PriceToY(b.Low));
  if (falling) c.SetPenMode(platform::PenMode::Not);
  ChartLineDraw(x, PriceToY(b.Close), xr, PriceToY(b.Close));
  c.SetPenMode(platform::PenMode::Copy);
  c.SetBrushColor(brushStart);
}

// ---- date axis ---------------------------------------------------------------------------

struct DateAxisState {
  bool yearShown = false;
  int32_t lastWeekStart = 0;
  int32_t lastWeekMonth = 0;
  int32_t prevDate = 0;
  // right edge of the last label of rows 1 and 2 (row 0 for the others)
  int32_t labelRight[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  int32_t labelLeft[3] = {INT32_MIN, INT32_MIN, INT32_MIN};  // left edge of the same labels
};
DateAxisState Axis;

void AxisLabel(int32_t x, int32_t row, const std::string& s, double c, bool wide = false) {
  const int32_t h = ChartFontHeight();
  const double len = double(s.size());
  const int32_t off = wide ? ChartRound(h * (len * 0.5 + 1)) : ChartRound(h * (len * 0.5 - c));
  const int32_t y = row == 1 ? PriceAreaBottom + 2 : row == 2 ? PriceAreaBottom + 11 : row;
  auto& canvas = *ChartCanvas;
  // centred on its line, but a label of the first bars starts right of the
  // price axis: left of it stand the panes' labels
  const int32_t left = std::max(x + off, ChartLeft + 2);
  // A label that would run into the one before it is left out (the first
  // bar's full date and the 16th's day a few bars on). The two rows under
  // the price area lie closer than a text's height, so a label of one runs
  // into a label of the other standing over the same place.
  const bool under = row == 1 || row == 2;
  int32_t& before = Axis.labelRight[under ? row : 0];
  const int32_t other = under ? Axis.labelRight[row == 1 ? 2 : 1] : INT32_MIN;
  const int32_t right = left + canvas.TextWidth(s);
  if (left < before + 2) return;
  if (other != INT32_MIN && left < other + 2 && right + 2 > Axis.labelLeft[row == 1 ? 2 : 1]) return;
  before = right;
  if (under) Axis.labelLeft[row] = left;
  auto out = [&](int32_t top) {
    ChartTextOut(left, top, s);
    PaneLabelReserve({left, top, left + canvas.TextWidth(s), top + canvas.TextHeight(s)});
  };
  out(y);
  if ((TeisuRec.ZenGamenFlags & 1) && (row == 1 || row == 2)) out(row == 1 ? ChartBottom : ChartBottom + 9);
}

void AxisLine(int32_t x, Color colour, int32_t step) {
  DateAxisLineDraw(x, ChartTrunc(ChartBottom * 1.1), ChartTop, colour, step);
}

void DateAxisApply(int32_t i) {
  // The chart of both legs labels its date axis once, from leg A's bars:
  // leg B's pass, drawn over it, wrote its own labels over them.
  if (ChartKind == ChartKindType::SayaChartAB && ChartClearOnDraw == 0) return;
  const int32_t d = BarArray[i].Date;
  const int32_t x = ChartBarToX(i);
  const int32_t n = VisibleBarCount;
  const Color text = TeisuRec.MojiColor, red = platform::clRed, black = platform::clBlack;
  const int32_t prev = Axis.prevDate;
  Axis.prevDate = d;
  const int32_t mon = MonthOf(d);

  if (CurAshi == AshiType::Day && n <= 60) {
    if (d == WeekFirstTradingDay(d) && d != Axis.lastWeekStart) {
      AxisLine(x, black, 5);
      if (Axis.lastWeekStart != 0 && mon == Axis.lastWeekMonth) AxisLabel(x, 1, DateToD(d), 0.5);
      else if (Axis.yearShown) AxisLabel(x, 1, DateToMd(d), 0, true);
      else {
        AxisLabel(x, 1, DateToYmd(d), 0, true);
        Axis.yearShown = true;
      }
      Axis.lastWeekStart = d;
      Axis.lastWeekMonth = mon;
    }
    return;
  }
  if (CurAshi == AshiType::Year) {
    if (prev != 0 && YearOf(d) == YearOf(prev) + 1) {
      if (n > 29) {
        if (YearOf(d) % 5 == 0) {
          AxisLine(x, text, 5);
          AxisLabel(x, ChartBottom, DateToYy(d), 1);
        }
      } else {
        AxisLabel(x, ChartBottom + 9, DateToYy(d), 1);
      }
    }
    return;
  }
  if (CurAshi == AshiType::Day && n <= 150) {
    if (!Axis.yearShown) {
      AxisLabel(x, 1, DateToYmd(d), 1);
      Axis.yearShown = true;
    }
    int32_t sixteenth = EncodeDay(YearOf(d), mon, 16);
    if (sixteenth != 0 && d == TradingDayOnOrAfter(sixteenth)) {
      AxisLine(x, black, 5);
      AxisLabel(x, 1, DateToD(d), 0.5);
    }
  }
  if (prev == 0) return;
  const int32_t pm = MonthOf(prev);
  const bool change = mon == pm + 1 || pm == mon + 11;
  if (!change) return;
  const bool day = CurAshi == AshiType::Day, week = CurAshi == AshiType::Week, month = CurAshi == AshiType::Month;
  if (Axis.yearShown) {
    if (mon == 1) {
      if (month && n >= 400) {
        AxisLine(x, red, 3);
        if (YearOf(d) % 2 == 0) AxisLabel(x, 2, DateToYy(d), 0.5);
      } else {
        AxisLine(x, red, 3);
        if ((week && n > 300) || (month && n >= 150)) AxisLabel(x, 2, DateToYy(d), 0.5);
        else AxisLabel(x, 2, DateToYm(d), 1);
      }
    } else if (mon == 4 || mon == 7 || mon == 10) {
      if (day) {
        AxisLine(x, n > 400 ? text : red, 5);
        AxisLabel(x, 2, DateToM(d), 0.5);
      } else if ((week && n <= 500) || (month && n <= 100)) {
        AxisLine(x, text, 5);
        if (n <= 299) AxisLabel(x, 2, DateToM(d), 0.5);
      }
    } else if ((day && n <= 400) || (week && n <= 100)) {
      AxisLine(x, text, 5);
      AxisLabel(x, 2, DateToM(d), 0.5);
    }
  } else {
    AxisLine(x, mon == 1 ? red : text, 5);
    if ((week && n > 200) || (month && n > 100)) AxisLabel(x, 2, DateToYy(d), 1);
    else AxisLabel(x, 2, DateToYm(d), 1);
    Axis.yearShown = true;
  }
}

}  // namespace

uint8_t ChartTypeFlags() {
  uint8_t f = TeisuRec.RosokuFlags;
  if (f == 0) f = 1;
  if (TeisuRec.DekidakaChart != 0 && (f & 2)) f = uint8_t((f & ~2) | 1);
  return f;
}

void CloseStepDraw(int32_t x, int32_t w, int32_t i) {
  auto& c = *ChartCanvas;
  if (i < 2) return;
  const int32_t cl = BarArray[i].Close, pc = BarArray[i - 1].Close;
  if (cl == 0 || pc == 0) return;
  int dir = 0;
  if (pc < cl) dir = 1;
  else if (pc > cl) dir = -1;
  else {
    const int32_t p2 = BarArray[i - 2].Close;
    if (p2 < cl) dir = 1;
    else if (p2 > cl) dir = -1;
  }
  if (dir == 0) return;
  const Color brushStart = c.BrushColor();
  const Color pen = dir > 0 ? (Coloured() ? TeisuRec.RosokuColor : TeisuRec.MojiColor) : TeisuRec.MojiColor;
  c.SetPenColor(pen);
  const bool hollow = dir > 0 ? (TeisuRec.NakanukiFlags & 2) : (TeisuRec.NakanukiFlags & 4);
  if (!hollow) c.SetBrushColor(pen);
  const int32_t yc = PriceToY(cl), yp = PriceToY(pc);
  c.Rectangle(x, yc, x + w, yp);
  if (!hollow) c.SetPenWidth(1);
  ChartLineDraw(x, yp, ChartBarToX(i - 1) + w, yp);
  c.SetBrushColor(brushStart);
}

void CandleDraw(int32_t i) {
  if (TeisuRec.DekidakaChart != 0) {
    CandleDrawVolumeMode(i);
    return;
  }
  auto& c = *ChartCanvas;
  const auto& b = BarArray[i];
  const int32_t x = ChartBarToX(i);
  const int32_t bw = ChartRound(BarWidth);
  const int32_t right = x + bw - 1;
  const int32_t centre = x + ChartRound(BarWidth * 0.5);
  const Color penStart = c.PenColor(), brushStart = c.BrushColor();
  if ((TeisuRec.VolDispFlags & 1) && b.Volume != 0) VolumeBarDraw(centre, i, false);
  c.SetPenColor(penStart);
  c.SetPenWidth((TeisuRec.LineBoldFlags & 1) ? 2 : 1);
  if (TeisuRec.OwarineChart == 1) {
    CloseStepDraw(x, right - x, i);
    c.SetBrushColor(brushStart);
    c.SetPenWidth(1);
    return;
  }
  if (b.Close == 0 && b.Volume == 0) {
    // A bar without trading: a short tick at the last close.
    const int32_t code = ChartShownCode();
    const int32_t pc = (code != 1003 && code != 1008 && i > 1) ? CarriedClose(i) : 0;
    if (pc != 0) {
      const int32_t y = PriceToY(pc);
      const int32_t d = ChartTrunc((PriceAreaBottom - ChartTop) * 0.01);
      ChartLineDraw(centre, y + d, centre, y - d);
    }
    c.SetPenWidth(1);
    return;
  }
  if (b.Close == 0) return;
  const uint8_t type = ChartTypeFlags();
  int32_t o = b.Open, cl = b.Close;
  if ((type & 2) && !(type & 1)) {
    cl = Ohlc4(i);
    if (i == ViewFirstBar) {
      if (i - 2 >= BarArrayFirst && BarArray[i - 2].Close != 0) {
        const int32_t so = Ohlc4(i - 2), sc = Ohlc4(i - 1);
        if (i - 1 >= 0) {
          AvgOpen[i - 1] = so;
          AvgClose[i - 1] = sc;
        }
        o = ChartTrunc((double(so) + sc) * 0.5);
      } else if (i - 1 >= BarArrayFirst && BarArray[i - 1].Close != 0) {
        o = Ohlc4(i - 1);
      } else {
        o = Ohlc4(i);
      }
    } else if (BarArray[i - 1].Close != 0) {
      if (BarArray[i - 2].Close != 0) o = ChartTrunc((double(AvgOpen[i - 1]) + AvgClose[i - 1]) * 0.5);
      else o = Ohlc4(i - 1);
    } else {
      o = Ohlc4(i);
    }
    if (i >= 0 && i <= 1002) {
      AvgOpen[i] = o;
      AvgClose[i] = cl;
    }
  }
  const int32_t yo = PriceToY(o), yc = PriceToY(cl), yh = PriceToY(b.High), yl = PriceToY(b.Low);
  const Color bg = Background();
  if (yc < yo) {
    if (Coloured()) {
      c.SetPenColor(TeisuRec.RosokuColor);
      c.SetBrushColor((TeisuRec.NakanukiFlags & 2) ? bg : TeisuRec.RosokuColor);
    } else {
      c.SetPenColor(TeisuRec.MojiColor);
      c.SetBrushColor(bg);
    }
    c.Rectangle(x, yo, right, yc);
    ChartLineDraw(centre, yh, centre, yc);
    ChartLineDraw(centre, yo, centre, yl);
  } else if (yo < yc) {
    c.SetPenColor(TeisuRec.MojiColor);
    if (Coloured()) c.SetBrushColor((TeisuRec.NakanukiFlags & 4) ? bg : TeisuRec.MojiColor);
    else if (ChartKind == ChartKindType::SayaChartAB) {
      c.SetBrushColor(TeisuRec.RosokuColor);
      c.SetPenColor(TeisuRec.RosokuColor);
    } else c.SetBrushColor(TeisuRec.MojiColor);
    c.Rectangle(x, yo, right, yc);
    ChartLineDraw(centre, yh, centre, yo);
    ChartLineDraw(centre, yc, centre, yl);
  } else {
    c.SetPenColor(penStart);
    ChartLineDraw(centre, yh, centre, yl);
    ChartLineDraw(x - 1, yo, x + bw, yo);
  }
  c.SetBrushColor(brushStart);
  c.SetPenWidth(1);
  c.SetPenColor(penStart);
  if (SplitAdjustOff == 0 && b.SplitFactor != 0) ChartTextOut(centre, ChartTop, "▽");
}

void KabukaBarDraw() {
  auto& c = *ChartCanvas;
  if (TeisuRec.DekidakaChart != 0) ChartCaptionAppend(" 出来高チャート(DKey)");
  if (TeisuRec.OwarineChart == 1) ChartCaptionAppend(" 終値チャート(EKey)");
  // The chart type drawn is the setting from now on: none set is candles,
  // and average candles become candles with the volume-proportional spacing
  // (which has none) and stay candles when the spacing is switched off.
  TeisuRec.RosokuFlags = ChartTypeFlags();
  const uint8_t type = TeisuRec.RosokuFlags;
  // A leg chart draws its bars in the leg's colour: the text and rising
  // colours of the settings are the leg's for this pass only.
  struct LegPass {
    const uint32_t moji = TeisuRec.MojiColor, rosoku = TeisuRec.RosokuColor;
    ~LegPass() {
      TeisuRec.MojiColor = moji;
      TeisuRec.RosokuColor = rosoku;
    }
  } const keep;
  platform::Color leg = 0;
  if (SayaLegBarColour(leg)) {
    TeisuRec.MojiColor = TeisuRec.RosokuColor = leg;
    c.SetPenColor(leg);
  } else if (!SayaChartOrigin) {
    c.SetPenColor(TeisuRec.MojiColor);
  }
  Axis = DateAxisState{};
  Axis.yearShown = !(CurAshi == AshiType::Day || (CurAshi == AshiType::Week && VisibleBarCount <= 200));
  // the first bar in view compares with the bar before it
  const int32_t before = std::max(ViewFirstBar, 1) - 1;
  Axis.prevDate = before <= 1001 ? BarArray[before].Date : 0;
  bool havePoint = false;
  int32_t px = 0, py = 0;
  for (int32_t i = std::max(ViewFirstBar, 1); i <= ViewLastBar && i <= 1001; ++i) {
    const auto& b = BarArray[i];
    if (b.Date == 0) continue;
    PriceAreaClip clip;
    if (type & 3) {
      CandleDraw(i);
    } else if ((type & 8) && b.Close != 0) {
      c.SetPenWidth((TeisuRec.LineBoldFlags & 1) ? 2 : 1);
      c.SetPenColor(TeisuRec.MojiColor);
      const int32_t x = ChartBarToX(i) + ChartTrunc(BarWidth * 0.5), y = PriceToY(b.Close);
      if (havePoint) ChartLineDraw(px, py, x, y);
      havePoint = true;
      px = x;
      py = y;
      c.SetPenWidth(1);
    }
    clip.End();
    DateAxisApply(i);
  }
  if (type & 64) {
    PriceAreaClip clip;
    RenkouAshiDraw(RenkouTimeMode);
  }
}

// ---- brick chart ----------------------------------------------------------------------------

int32_t RenkouBrickSize() {
  int32_t d = ChartTrunc((ViewHigh - ViewLow) * 0.02 + 0.5);
  return d == 0 ? 1 : d;
}

void RenkouAshiDraw(int32_t mode) {
  auto& c = *ChartCanvas;
  const int32_t d = RenkouBrickSize();
  int32_t start = 0;
  for (int32_t i = std::max(ViewFirstBar - 1, 1); i <= ViewLastBar && i <= 1001; ++i)
    if (BarArray[i].Close > 0) {
      start = i;
      break;
    }
  if (start == 0) return;
  int64_t L = BarArray[start].Close;  // L + 2d may pass the 32-bit range near the top prices
  TrendDirection = (BarArray[start + 1].Close < L && BarArray[start + 1].Close != 0) ? -1 : 1;
  c.SetPenColor(TrendDirection < 0 ? TeisuRec.MojiColor : TeisuRec.RosokuColor);
  int32_t left = ChartBarToX(start + 1), right = left;
  int32_t prevY = PriceToY(int32_t(L)) + 100;
  int32_t k = start;
  auto brick = [&]() {
    right = mode == 1 ? ChartBarToX(k + 1) : left + ChartTrunc(BarWidth * 0.5);
    int32_t y = PriceToY(int32_t(L)) + 100;
    if (y == prevY) y += 1;
    c.Rectangle(right, y, left, prevY);
    prevY = PriceToY(int32_t(L)) + 100;
    if (mode == 0) left = right;
  };
  for (k = std::max(ViewFirstBar, start + 1); k <= ViewLastBar && k <= 1001; ++k) {
    const int32_t C = BarArray[k].Close;
    if (C <= 0) continue;
    // Bricks with the trend while the close runs on, the last one to the close.
    auto run = [&](int64_t s) {
      while (s * (C - L) >= d) {
        L += s * d;
        brick();
      }
      if (s * (C - L) > 0) {
        L = C;
        brick();
      }
    };
    const int64_t s = TrendDirection > 0 ? 1 : -1;
    if (s * (C - L) >= d) {
      run(s);
    } else if (-s * (C - L) >= 2 * d) {  // a turn takes two bricks against the trend
      c.SetPenColor(s > 0 ? TeisuRec.MojiColor : TeisuRec.RosokuColor);
      L -= s * 2 * d;
      TrendDirection = static_cast<int32_t>(-s);
      brick();
      run(-s);
    } else if (mode == 1) {
      brick();
    }
    if (mode == 1) left = right;
  }
}

// ---- Ichimoku ----------------------------------------------------------------------------------

void IchimokuDraw(int32_t, int32_t, int32_t) {
  auto& c = *ChartCanvas;
  int32_t first = std::max(ViewFirstBar - 50 - 52 + 1, 1), last = ViewLastBar;
  if (CalcWholeRange) {
    first = 1;
    last = LoadedBarCount;
  }
  bool convPrev = false, basePrev = false, spanAPrev = false, spanBPrev = false, lagPrev = false;
  int32_t cx = 0, cy = 0, bx = 0, by = 0, ax = 0, ay = 0, sx = 0, sy = 0, gx0 = 0, gy0 = 0;
  auto seg = [&](bool& have, int32_t& px, int32_t& py, int32_t x, int32_t y, Color col) {
    c.SetPenColor(col);
    if (have) ChartLineDraw(px, py, x, y);
    else c.SetPixel(x, y, col);
    have = true;
    px = x;
    py = y;
  };
  for (int32_t i = first; i <= last && i <= 1001; ++i) {
    const auto& r = IchimokuTable[i];
    const int32_t x = ChartTrunc((ChartBarToX(i) + ChartBarToX(i + 1)) * 0.5);
    c.SetPenWidth(2);
    if (r.IchimokuConversion != 0 && x >= ChartLeft)
      seg(convPrev, cx, cy, x, PriceToYFloat(r.IchimokuConversion), platform::clLime);
    if (r.IchimokuBase != 0) {
      const int32_t fx = ChartBarToX(i + 26 - 1);
      if (fx >= ChartLeft) {
        const int32_t gx = ChartBarToX(i - 26 + 1);
        c.SetPenWidth(2);
        seg(basePrev, bx, by, x, PriceToYFloat(r.IchimokuBase), platform::clYellow);
        c.SetPenWidth(1);
        const int32_t yA = PriceToYFloat(r.IchimokuSpanA);
        seg(spanAPrev, ax, ay, fx, yA, platform::clLime);
        if (BarArray[i].Close != 0) {
          // the lagging line: a segment only from a point inside the chart area
          const int32_t gy = PriceToY(BarArray[i].Close);
          c.SetPenColor(platform::clGreen);
          if (lagPrev && gx0 >= ChartLeft) ChartLineDraw(gx0, gy0, gx, gy);
          else if (!lagPrev && gx >= ChartLeft) c.SetPixel(gx, gy, platform::clGreen);
          lagPrev = true;
          gx0 = gx;
          gy0 = gy;
        }
        if (r.IchimokuSpanB != 0) {
          const int32_t yB = PriceToYFloat(r.IchimokuSpanB);
          seg(spanBPrev, sx, sy, fx, yB, platform::clBlue);
          DotColumnDraw(fx, yA, yB, yA > yB ? platform::clLime : platform::clAqua);
        }
      }
    }
    platform::ProcessMessages();
    if (ChartCanvas != &c) return;  // the window went away meanwhile
    if (RunFlag == 0) {
      RunFlag = 1;
      break;
    }
  }
  c.SetPenWidth(1);
}
