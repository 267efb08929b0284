#include "app/Navigator.h"
#include "prices/Kabudisp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "app/PairsState.h"
#include "platform/Asker.h"
#include "store/Saya_IO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

KabukaGridType::KabukaGridType() : Cells(size_t(KabukaGridRowMax) * KabukaGridColMax) {
  for (int32_t& w : ColWidths) w = 64;
}

namespace {

std::string PriceText(int64_t v) { return PadLeft(AddComma(std::to_string(v)), 8); }

std::string KindMark() {
  if (CurAshi == AshiType::Day)
    return HiashiGeneration == -1 ? " [日足]" : " [" + std::to_string(HiashiGeneration) + "年:日足]";
  if (CurAshi == AshiType::Week)
    return ShuashiGeneration == -1 ? " [週足]" : " [" + std::to_string(ShuashiGeneration) + "年:週足]";
  if (CurAshi == AshiType::Month) return " [月足]";
  return " [年足]";
}

// "YYYY/MM/DD", the short date form of the margin dates.
std::string ShortDate(int32_t d) {
  if (d == 0) return "";
  int y, m, dd;
  DecodeDay(d, y, m, dd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, dd);
  return buf;
}

void Shape(KabukaGridType& g) {
  const int32_t base[13] = {40, 60, 50, 50, 50, 50, 50, 60, 40, 40, 40, 40, 40};
  for (int32_t c = 0; c < 13; ++c) g.ColWidths[c] = base[c];
  for (int32_t r = 1; r <= 1001; ++r)
    for (int32_t c = 0; c <= 12; ++c) g.Cell(c, r).clear();
  static const char* const heads[] = {"", "", "初値", "高値", "安値", "終値", "前日比", "出来高", "増資"};
  for (int32_t c = 2; c <= 8; ++c) g.Cell(c, 0) = heads[c];
  g.Cell(1, 0) = AshiText(CurAshi);
  if (TeisuRec.SantenSignDisp != 0) {
    g.Cell(9, 0) = "乖離率";
    g.Cell(10, 0) = "ＶＲ";
    g.Cell(11, 0) = "ＲＳＩ";
    g.Cell(12, 0) = "サイン";
  }
  if (CurAshi == AshiType::Day) {
    g.GridWidth = 645;
    g.ColCount = 13;
  } else if (CurAshi == AshiType::Week) {
    g.GridWidth = 863;
    g.ColCount = 17;
    g.ColWidths[12] = 40;
    for (int32_t c = 13; c <= 15; ++c) g.ColWidths[c] = 50;
    g.Cell(13, 0) = "信用買残";
    g.Cell(14, 0) = "信用売残";
    g.Cell(15, 0) = "信用倍率";
    g.Cell(16, 0) = "信用月日";
  } else if (CurAshi == AshiType::Month) {
    g.GridWidth = 730;
    g.ColCount = 16;
    g.ColWidths[7] = 60;
    g.ColWidths[8] = 28;
    g.ColWidths[9] = 45;
    for (int32_t c = 10; c <= 15; ++c) g.ColWidths[c] = 35;
    static const char* const mh[] = {"５月高値平均", "1月前", "2月前", "3月前", "4月前", "5月前", "6月前"};
    for (int32_t c = 9; c <= 15; ++c) g.Cell(c, 0) = mh[c - 9];
  } else {
    g.GridWidth = 480;
    g.ColCount = 9;
  }
}

void Row(KabukaGridType& g, int32_t i, int32_t r) {
  const KabukaBarRecordType& b = BarArray[i];
  g.Cell(1, r) = DateToYmdPad(b.Date);
  g.Cell(2, r) = PriceText(b.Open);
  g.Cell(3, r) = PriceText(b.High);
  g.Cell(4, r) = PriceText(b.Low);
  g.Cell(5, r) = PriceText(b.Close);
  if (i >= 2) g.Cell(6, r) = PriceText(int64_t(b.Close) - BarArray[i - 1].Close);
  g.Cell(7, r) = PadLeft(FormatFixed(b.Volume, 7, 0, true), 9);
  if (b.SplitFactor != 0) g.Cell(8, r) = PadLeft(FormatFixed(b.SplitFactor / 1000.0, 5, 3, true), 5);
  if (TeisuRec.SantenSignDisp != 0 && i <= IndicatorLastRow) {
    const float d = AverageTable[i].Deviation3, v = IndicatorTable[i].Vr, rsi = IndicatorTable[i].Rsi;
    g.Cell(9, r) = PadLeft(FormatFixed(d, 5, 1), 6);
    g.Cell(10, r) = PadLeft(FormatFixed(v, 5, 1), 6);
    g.Cell(11, r) = PadLeft(FormatFixed(rsi, 5, 1), 6);
    g.Cell(12, r) = KabukaSantenSign(d, v, rsi);
  }
  if (CurAshi == AshiType::Week && i <= 1000) {
    const SinyouZanRecordType& z = SinyouZanTable[i];
    g.Cell(13, r) = PadLeft(AddComma(FormatFixed(z.KaiZan, 5, 0)), 8);
    g.Cell(14, r) = PadLeft(AddComma(FormatFixed(z.UriZan, 5, 0)), 8);
    if (z.UriZan != 0) g.Cell(15, r) = PadLeft(FormatFixed(double(z.KaiZan) / z.UriZan, 3, 2), 8);
    g.Cell(16, r) = ShortDate(z.Date);
  }
  if (CurAshi == AshiType::Month) {
    // The average needs five months; the first four bars have no such figure.
    if (i >= 5) {
      int64_t sum = 0;
      for (int32_t k = i - 4; k <= i; ++k) sum += BarArray[k].High;
      g.Cell(9, r) = IntToStrRight(sum / 5, 6);
    } else {
      g.Cell(9, r).clear();
    }
    for (int32_t k = 1; k <= 6; ++k)
      if (i - k >= 1 && BarArray[i - k].Close > 0) g.Cell(9 + k, r) = b.Close - BarArray[i - k].Close > 0 ? " ○" : " ●";
  }
}

}  // namespace

namespace {

// Name of a stock of the current list (the current entry first); a stock the
// enlarged view took from the master list goes by the name it kept.
std::string StockName(int32_t code) {
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount && MeigaraList[CurMeigaraIndex].Code == code)
    return MeigaraList[CurMeigaraIndex].Name.Get();
  for (int32_t i = 1; i <= MeigaraCount && i <= MeigaraListMax; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return code == CurMeigaraCode ? KakudaiMeigaraName : "";
}

}  // namespace

std::string KabukaGridCaption(int32_t code) {
  return "株価表示： " + ListTitle + KindMark() + "   " + (code != 0 ? std::to_string(code) : "") + "  " +
         (code != 0 ? StockName(code) : "");
}

std::string KabukaSantenSign(float d, float v, float r) {
  if (d < -12) return d < -15 && v < 70 && r < 25 ? " ▲" : " △";
  if (d > 12) return d > 15 && (v > 250 || r > 70) ? " ▼" : " ▽";
  return "";
}

void KabukaGridBarShow(KabukaGridType& g, int32_t b) {
  const int32_t n = ViewLastBar == 1001 ? 1001 : LoadedBarCount;
  if (g.SayaMode || b < 1 || b > n || b > 1001 || BarArray[b].Date == 0) return;
  const int32_t row = KabukaGridBarRow(b);
  if (row >= 1 && row < KabukaGridRowMax) Row(g, b, row);
}

int32_t KabukaGridStockCode() {
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) return MeigaraList[CurMeigaraIndex].Code;
  return CurMeigaraCode;
}

platform::Status KabukaGridStockCheck(const KabukaGridType& g) {
  if (g.SayaMode || !g.Shown.Filled())
    return platform::Status::Error("表示中の銘柄と読み込んだ銘柄が違います。株価表を開き直して下さい。");
  const store::WriteSubject& shown = g.Shown.Subject();
  // Bars of a folder the program has left are not written into the one in
  // use, nor those of a stock deleted since the grid was filled.
  if (platform::Status st = store::StockRecordCheck(shown, shown.Code()); !st) return st;
  // The bars in hand are the ones the grid shows: the same stock, slot and kind.
  if (!BarArrayHolds(shown.Code(), shown.Slot())) {
    const int32_t held = BarArray.Owner.Code;
    return platform::Status::Error("株価表は" + store::SubjectText(shown) + " の株価です。読み込んである株価" +
                                   (held != 0 && held != shown.Code() ? "（銘柄コード " + std::to_string(held) + "）" : "") +
                                   "と違うため、修正できません。株価表を開き直して下さい。");
  }
  return {};
}

bool KabukaGridStockSame(const KabukaGridType& g, platform::Asker& ask) {
  const platform::Status st = KabukaGridStockCheck(g);
  if (!st) ask.Inform(st.Text());
  return st.Ok();
}

void KabukaGridFill(KabukaGridType& g) {
  // The rows are the bars in the array: the stock they were read from is the
  // one shown (bars no load filled count as the current stock's, and take no edits).
  const int32_t code = BarArray.Owner.Code != 0 ? BarArray.Owner.Code : KabukaGridStockCode();
  const int32_t slot = BarArray.Owner.Code != 0 ? BarArray.Owner.Slot : 0;
  // The folder the bars were read from: the one in use when the grid first
  // shows these bars. A refill of the same stock's bars keeps the subject
  // (the data folder may have been changed while these bars stayed in memory).
  if (!g.Shown.Filled() || g.SayaMode || code != g.MeigaraCode() || slot != g.MeigaraSlot()) g.Shown.FillStock(code, slot);
  g.SayaMode = false;
  g.Caption = KabukaGridCaption(code);
  // The live quote shown by the chart is the newest row for this fill only.
  const int32_t loaded = LoadedBarCount;
  if (ViewLastBar == 1001) LoadedBarCount = 1001;
  const int32_t n = LoadedBarCount;
  const bool newestFirst = TeisuRec.KabukaHyojiJun == 1;
  Shape(g);
  for (int32_t r = 1; r <= n && r <= 1001; ++r) g.Cell(0, r) = PadLeft(std::to_string(newestFirst ? n - r + 1 : r), 5);
  g.RowCount = 2;
  for (int32_t i = n; i >= 1; --i) {
    ++g.RowCount;
    if (BarArray[i].Date == 0) continue;
    Row(g, i, KabukaGridBarRow(i));
  }
  if (g.RowCount > KabukaGridRowMax) g.RowCount = KabukaGridRowMax;
  LoadedBarCount = loaded;
}

int32_t KabukaGridRowBar(const KabukaGridType& g, int32_t row) {
  if (row < 1 || row >= KabukaGridRowMax) return 0;
  const std::string t = Trim(g.Cell(0, row));
  int32_t b = 0;
  if (t.empty() || !TryStrToInt(t, b)) return 0;
  if (b == 0) b = LoadedBarCount;
  return b >= 1 && b <= 1001 ? b : 0;
}

int32_t KabukaGridBarRow(int32_t b) {
  const int32_t n = ViewLastBar == 1001 ? 1001 : LoadedBarCount;
  return TeisuRec.KabukaHyojiJun == 1 ? n - b + 1 : b;
}

std::string KabukaCrrctnCaption() { return KabukaCrrctnAllowed == 1 ? "F1修正可能" : "F1修正不可"; }

std::string KabukaCrrctnToggle() {
  KabukaCrrctnAllowed = KabukaCrrctnAllowed == 1 ? 0 : 1;
  return KabukaCrrctnCaption();
}

void KabukaGridReverse(KabukaGridType& g) {
  const int32_t last = CurAshi == AshiType::Year ? 100 : 1000;
  std::vector<uint16_t> dates;
  for (int32_t i = 1; i <= last; ++i) dates.push_back(BarArray[i].Date);
  BarArraySort(1, last, 1);
  // Empty bars between dated ones go to the front: the bars no longer stand
  // at the records they came from.
  for (int32_t i = 1; i <= last; ++i)
    if (BarArray[i].Date != dates[size_t(i - 1)]) {
      BarArrayMoved = 1;
      PrevMeigaraCode = 0;  // the chart loads the bars afresh
    }
  TeisuRec.KabukaHyojiJun = static_cast<uint8_t>(1 - TeisuRec.KabukaHyojiJun);
  KabukaGridFill(g);
}

void KabukaGridSplitSwitch(KabukaGridType& g) {
  std::string caption = ChartCaptionBase;
  if (SplitAdjustOff == 0) {
    SplitAdjustOff = 1;
  } else {
    SplitAdjustOff = 0;
    caption += "分割割戻チャート";
    if (CurrentQuoteMode == 1) caption += " 時価 ";
  }
  nav::Call(nav::ChartCaptionSet, caption);
  PrevMeigaraCode = 0;
  KabukaGridFill(g);
}

platform::Status KabukaGridDelete(KabukaGridType& g, platform::Asker& ask) {
  if (KabukaCrrctnAllowed != 1) return {};
  const char* const preset = "ここには何も記入しないでＥｎｔｅｒを押す。";
  if (!KabukaGridStockSame(g, ask)) return {};
  if (!ask.InputQuery("株価データー削除", "この銘柄のこの期間の株価を削除します。", preset)) return {};
  BarArrayClear(1, 1001);
  g.BarsChanged = true;
  KabukaGridFill(g);
  if (!ask.InputQuery("削除株価データー保存", "削除結果を記録します。", preset)) return {};
  // The stock shown (checked above), not the list position.
  const int32_t code = g.MeigaraCode(), slot = g.MeigaraSlot();
  if (platform::Status st = MeigaraDataLoad(code); !st) return st;
  CurMeigaraCode = code;
  CurMeigaraSlot = slot;
  SplitAdjustOff = 1;
  return KabukaSave(g.Shown.Subject());
}

void KabukaGridSpaceKey(KabukaGridType& g) {
  if (CurAshi == AshiType::Week)
    g.Row -= 1;
  else if (CurAshi == AshiType::Month)
    g.Row -= 2;
  if (g.Row < 0) g.Row = 0;
}

void KabukaGridKakudaiSet(const KabukaGridType& g) {
  int32_t b = KabukaGridRowBar(g, g.Row);
  if (b == 0) b = LoadedBarCount;
  KakudaiRow = LoadedBarCount - b + 1;
  KakudaiStartBar = 1;
}

void KabukaGridPeriod(int32_t& start, int32_t& end) {
  end = LoadedBarCount >= 1 && LoadedBarCount <= BarArrayLast ? BarArray[LoadedBarCount].Date : 0;
  start = 0;
  for (int32_t i = 1; i <= LoadedBarCount && i <= BarArrayLast; ++i)
    if (BarArray[i].Date != 0) {
      start = BarArray[i].Date;
      break;
    }
}

// ---- the pair mode -------------------------------------------------------------------

void SayaKabukaGridFill(KabukaGridType& g) {
  static const int32_t widths[11] = {35, 55, 40, 40, 65, 40, 40, 65, 45, 45, 50};
  static const char* const heads[11] = {"",       " 年月日", "Ａ初値", "Ａ終値", "Ａ理論株価", "Ｂ初値",
                                        "Ｂ終値", "Ｂ理論株価", "初値鞘", "終値鞘", "ＭＡ２６"};
  g.SayaMode = true;
  g.Shown.Clear();  // a pair's rows: no stock's bars to write
  g.Caption = " 鞘株価表示：" + SayaListName + "銘柄" + KindMark() + " Ａ：" + SayaMeigaraNameA + " " +
              std::to_string(SayaUnitA) + "ユニット，Ｂ：" + SayaMeigaraNameB + " " + std::to_string(SayaUnitB) +
              "ユニット";
  // The live-quote row is listed when it is in view; the chart's bar count is
  // left as it was.
  const int32_t n = std::min(ViewLastBar == 1001 ? 1001 : LoadedBarCount, KabukaGridRowMax - 1);
  g.ColCount = 11;
  g.RowCount = n + 1;
  int32_t sum = 0;
  for (int32_t c = 0; c < 11; ++c) sum += g.ColWidths[c] = widths[c];
  g.GridWidth = 130 + sum;
  for (std::string& cell : g.Cells) cell.clear();
  g.Cell(0, 0) = std::to_string(n);
  for (int32_t c = 1; c < 11; ++c) g.Cell(c, 0) = heads[c];
  auto num = [](double v, int width) { return FormatNum2(v * 0.01, width); };
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t row = n - i + 1;
    g.Cell(0, i) = std::to_string(row);
    if (row < 1 || row > SayaRowLast) continue;
    const SayaBarRecordType& b = SayaBarTable[row];
    if (b.Date == 0) continue;
    g.Cell(1, i) = DateToYmd(b.Date);
    g.Cell(2, i) = num(b.OpenA, 6);
    g.Cell(3, i) = num(b.CloseA, 6);
    g.Cell(4, i) = num(double(b.CloseValueA), 10);
    g.Cell(5, i) = num(b.OpenB, 6);
    g.Cell(6, i) = num(b.CloseB, 6);
    g.Cell(7, i) = num(double(b.CloseValueB), 10);
    g.Cell(8, i) = num(double(b.SayaOpen), 6);
    g.Cell(9, i) = num(double(b.SayaClose), 6);
    g.Cell(10, i) = num(row < SayaTableRows ? SayaIndicatorArray[row].Heikin : 0.0, 6);
  }
  g.Row = 1;
}
