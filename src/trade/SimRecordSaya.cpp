// The spread engine of the results book: each row is a pair trade of a bought
// and a sold leg, recomputed from the grid's texts. Leg prices carry the sign
// of their trade (bought positive, sold negative; at exit the closing trade's).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "chart/ChartDraw.h"
#include "platform/Clock.h"
#include "store/ListIO.h"
#include "store/SayaListCheck.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordSaya.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using namespace sayacol;

int64_t PriceOf(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return 0;
  const platform::Result<int32_t> v = PriceTextToInt100(t);
  return v ? v.Value() : 0;
}

int64_t IntOf(const std::string& text) {
  const std::string t = Trim(DelComma(DelSubStr(text, "株")));
  int32_t v = 0;
  return TryStrToInt(t, v) ? v : 0;
}

int64_t Trunc(double x) { return int64_t(std::trunc(x)); }
int64_t Round(double x) { return int64_t(std::nearbyint(x)); }

// Orders trade rows 1..n by entry date; rows without a date go last. Only the
// columns that the engine does not recompute travel with their row.
void SayaSimRowSort(TextGrid& g, int32_t n) {
  static const int keyCols[] = {ShikakeDate, KabukaA, KabusuA, KabukaB, KabusuB, Kubun,
                                KessaiDate, KessaiKabukaA, KessaiKabukaB};
  struct Key {
    int32_t day;
    std::string cells[9];
  };
  std::vector<Key> keys(size_t(std::max(n, 0)));
  for (int32_t r = 1; r <= n; ++r) {
    Key& k = keys[size_t(r - 1)];
    const std::string date = Trim(g.Cell(ShikakeDate, r));
    k.day = date.empty() ? std::numeric_limits<int32_t>::max() : StrToDay(date);
    if (k.day == 0) k.day = std::numeric_limits<int32_t>::max();
    for (int c = 0; c < 9; ++c) k.cells[c] = g.Cell(keyCols[c], r);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.day < b.day; });
  for (int32_t r = 1; r <= n; ++r)
    for (int c = 0; c < 9; ++c) g.Set(keyCols[c], r, keys[size_t(r - 1)].cells[c]);
}

}  // namespace

namespace {

// The row of a pair book's pair in the list in hand: the row of the pair it
// was opened for (the current row first), wherever another window has moved
// it since; 0 when the list in hand does not hold it. A book not opened for
// a pair is the current pair's.
int32_t BookPairRow() {
  const bool current = CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount;
  const int32_t book = SayaSimLinkState.SayaSimPairCode;
  if (book <= 0) return current ? CurSayaIndex : 0;
  if (current && SayaListTable[CurSayaIndex].PairCode == book) return CurSayaIndex;
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].PairCode == book) return i;
  return 0;
}

// One trade row as the engine works it: prices, direction, amounts, spreads,
// profit and days.
struct SayaSimRow {
  int32_t r = 0, entryDay = 0, D = 0;
  int64_t PA = 0, PB = 0, d = 0, pA = 0, pB = 0;
  int64_t valA = 0, valB = 0, E = 0, XA = 0, XB = 0, exitA = 0, exitB = 0, pl = 0;
};

// One run of the spread engine: the totals, the capital and the leg sizes
// carried from row to row, in the steps of the rule.
struct SayaSimRun {
  SimRecordStateType& st = SimRecordState;
  SimSeisekiStateType& bk = SimSeisekiState;
  TextGrid& g = st.Grid;
  int64_t S = 0, K = 0, WT = 0, LT = 0, R = 0;
  int32_t W = 0, L = 0, WD = 0, LD = 0, F = 0, M = 0;
  float rateTotal = 0;
  int32_t n = 0;
  bool cumulative = false, swapped = false;
  int64_t UA = 0, UB = 0;
  std::string nameA, nameB;
  int64_t C = 0, SA = 0, SB = 0, uA = 1, uB = 1, V = 0;
  int32_t exitDay = 0;

  bool Preparation();
  void Legs();
  void RowPrices(SayaSimRow& w);
  void FirstRowShares(const SayaSimRow& w);
  void CumulativeShares(const SayaSimRow& w);
  void Amounts(SayaSimRow& w);
  void EntrySpread(SayaSimRow& w);
  void Exit(SayaSimRow& w);
  void LegProfit(SayaSimRow& w);
  void DaysAndRates(SayaSimRow& w);
  void Totals(const SayaSimRow& w);
  void Position(const SayaSimRow& w);
  void SummaryHeadings();
  void SummaryValues();
  void PairFigures();
  void BookFigures();
  void WindowSize();
};

// Undated rows leave the book: they sort last and the count ends before them.
bool SayaSimRun::Preparation() {
  n = SimRecordCount;
  if (n <= 0) return false;
  if (g.ColCount() != Count) g.SetColCount(Count);
  if (g.RowCount() < n + 1) g.SetRowCount(n + 1);
  SayaSimRowSort(g, n);
  int32_t dated = n;
  for (int32_t r = 1; r <= n; ++r)
    if (Trim(g.Cell(ShikakeDate, r)).empty() || StrToDay(Trim(g.Cell(ShikakeDate, r))) == 0) {
      dated = r - 1;
      break;
    }
  for (int32_t r = 1; r <= dated; ++r) {
    g.Set(Kubun, r, "  " + Trim(g.Cell(Kubun, r)));
    g.Set(DrawDown, r, "");
  }
  n = SimRecordCount = dated;
  return true;
}

// The legs' units and names, the mode and the capital the run starts from.
void SayaSimRun::Legs() {
  cumulative = TeisuRec.SimDispFlags & 8;
  const int32_t row = BookPairRow();
  swapped = row != 0 && (SayaListTable[row].Flags & 1);
  // The columns hold the first code in A: its trading unit, whatever order the chart shows.
  const auto& ln = SayaSimLinkState;
  const bool primedHere = ln.SayaSimPairCode > 0 && row != 0;
  UA = primedHere && ln.SayaSimTaniA > 0 ? ln.SayaSimTaniA : (swapped ? SayaTaniKabusuB : SayaTaniKabusuA);
  UB = primedHere && ln.SayaSimTaniB > 0 ? ln.SayaSimTaniB : (swapped ? SayaTaniKabusuA : SayaTaniKabusuB);
  nameA = swapped ? st.SayaMeigaraNameB : st.SayaMeigaraNameA;
  nameB = swapped ? st.SayaMeigaraNameA : st.SayaMeigaraNameB;
  C = SimShikin;
  exitDay = st.SayaKessaiDate;
}

// Step 1: the row number, the entry day, the entry prices and the direction.
void SayaSimRun::RowPrices(SayaSimRow& w) {
  const int32_t r = w.r;
  g.Set(Gyo, r, FormatNum2(r, 2));
  w.entryDay = StrToDay(Trim(g.Cell(ShikakeDate, r)));
  w.PA = PriceOf(g.Cell(KabukaA, r)), w.PB = PriceOf(g.Cell(KabukaB, r));
  g.Set(KabukaA, r, FormatNum2(double(w.PA) * 0.01, 6));
  g.Set(KabukaB, r, FormatNum2(double(w.PB) * 0.01, 6));
  const std::string kubun = g.Cell(Kubun, r);
  if (kubun.find("↑") != std::string::npos) w.d = 1;
  else if (kubun.find("↓") != std::string::npos) w.d = -1;
  else {
    w.d = w.PA > 0 ? 1 : -1;
    g.Set(Kubun, r, w.d == 1 ? "  ↑" : "  ↓");
  }
  w.pA = std::llabs(w.PA) / 100, w.pB = std::llabs(w.PB) / 100;
}

// Step 2, row 1: the capital, the shares and the units of both legs.
void SayaSimRun::FirstRowShares(const SayaSimRow& w) {
  const int32_t r = w.r;
  if (C == 0) {
    auto& text = bk.SimBookCapitalText;
    text = Trim(text);
    if (text.empty()) text = "300,000";
    C = SimBookCapital();
  }
  SA = IntOf(g.Cell(KabusuA, r));
  SB = IntOf(g.Cell(KabusuB, r));
  if (cumulative) {
    C = std::max({C, w.pA * SA, w.pB * SB});
    // A leg under one yen or without a unit cannot be sized: its shares stand.
    if (w.pA > 0 && UA > 0) {
      uA = std::max<int64_t>(1, (C / w.pA) / UA);
      SA = UA * uA;
    }
    if (w.pB > 0 && UB > 0) {
      uB = std::max<int64_t>(1, (C / w.pB) / UB);
      SB = UB * uB;
    }
  } else {
    if (UA > 0) uA = std::max<int64_t>(1, SA / UA);
    if (UB > 0) uB = std::max<int64_t>(1, SB / UB);
  }
  R = w.d == 1 ? Trunc(double(w.PA) * 0.01 * SA) : Trunc(double(w.PB) * 0.01 * SB);
  F = int32_t(std::clamp<int64_t>(R, INT32_MIN, INT32_MAX));
  bk.SimBookSharesText = FormatNum2(double(SA), 0) + "株";
  st.SharesB = FormatNum2(double(SB), 0) + "株";
}

// Step 3, rows 2..n in cumulative mode: the legs sized to the capital reached.
void SayaSimRun::CumulativeShares(const SayaSimRow& w) {
  const int32_t r = w.r;
  const int64_t d = w.d, pA = w.pA, pB = w.pB;
  auto shortage = [&](const std::string& name) {
    st.Notices.push_back(g.Cell(Gyo, r) + ", " + g.Cell(ShikakeDate, r) + ": " + name +
                         "の資金が足りません。株価：" + g.Cell(KabukaB, r));
    g.Set(DrawDown, r, name + "資金不足");
  };
  if (pA * UA * uA > R) {
    if (d == 1 && uA > 1) --uA;
    else if (d == 1) shortage(nameA);
  } else if (pA > 0 && UA > 0) {
    uA = std::max<int64_t>(1, (R / pA) / UA);
    if (pB > 0 && UB > 0) uB = std::max<int64_t>(1, ((pA * UA * uA) / pB) / UB);
  }
  SA = UA * uA;
  if (pB * UB * uB > R) {
    if (d == -1 && uB > 1) --uB;
    else if (d == -1) shortage(nameB);
  } else if (pB > 0 && UB > 0) {
    uB = std::max<int64_t>(1, (R / pB) / UB);
    if (pA > 0 && UA > 0) uA = std::max<int64_t>(1, ((pB * UB * uB) / pA) / UA);
  }
  SB = UB * uB;
}

// Step 4: the shares and amounts of both legs (row 1 also sets the capital shown).
void SayaSimRun::Amounts(SayaSimRow& w) {
  const int32_t r = w.r;
  g.Set(KabusuA, r, FormatNum2(double(SA), 6));
  w.valA = Trunc(double(w.PA) * 0.01 * SA * w.d);
  g.Set(ShikinA, r, FormatNum2(double(std::llabs(w.valA)), 8));
  g.Set(KabusuB, r, FormatNum2(double(SB), 6));
  w.valB = Trunc(double(w.PB) * 0.01 * SB * w.d * -1);
  g.Set(ShikinB, r, FormatNum2(double(std::llabs(w.valB)), 8));
  if (r == 1) {
    V = Trunc((std::llabs(w.valA) + std::llabs(w.valB)) * 0.5);
    bk.SimBookCapitalText = FormatNum2(double(V), 8);
  }
}

// Step 5: the entry spread.
void SayaSimRun::EntrySpread(SayaSimRow& w) {
  w.E = Round(double(w.valA - w.valB) * 0.001 * 100 * w.d);
  g.Set(ShikakeSaya, w.r, FormatNum2(double(w.E) * 0.01, 5));
}

// Step 6: the exit day, the exit prices and the exit spread.
void SayaSimRun::Exit(SayaSimRow& w) {
  const int32_t r = w.r;
  const std::string exitDate = g.Cell(KessaiDate, r);
  if (exitDate.find('-') == std::string::npos) exitDay = StrToDay(Trim(exitDate));
  w.XA = PriceOf(g.Cell(KessaiKabukaA, r)), w.XB = PriceOf(g.Cell(KessaiKabukaB, r));
  g.Set(KessaiKabukaA, r, FormatNum2(double(w.XA) * 0.01, 6));
  g.Set(KessaiKabukaB, r, FormatNum2(double(w.XB) * 0.01, 6));
  w.exitA = Trunc(double(w.XA) * 0.01 * SA * w.d * -1);
  w.exitB = Trunc(double(w.XB) * 0.01 * SB * w.d);
  const int64_t X = Round(double(w.exitA - w.exitB) * 0.001 * 100 * w.d);
  g.Set(KessaiSaya, r, FormatNum2(double(X) * 0.01, 5));
  g.Set(SayaSa, r, FormatNum2(double(w.E - X) * 0.01, 7));
}

// Step 7: the profit of each leg and of the pair.
void SayaSimRun::LegProfit(SayaSimRow& w) {
  const bool longA = (w.d == 1) != swapped;
  const int64_t plA = longA ? w.exitA - w.valA : w.valA - w.exitA;
  const int64_t plB = longA ? w.valB - w.exitB : w.exitB - w.valB;
  g.Set(SonekiA, w.r, FormatNum0(double(plA), 8));
  g.Set(SonekiB, w.r, FormatNum0(double(plB), 8));
  w.pl = plA + plB;
  g.Set(SonekiKei, w.r, FormatNum0(double(w.pl), 8));
}

// Steps 8 and 9: the days held and the rates.
void SayaSimRun::DaysAndRates(SayaSimRow& w) {
  const int32_t r = w.r;
  w.D = exitDay - w.entryDay;
  g.Set(Kikan, r, FormatNum2(w.D, 5) + "日");
  if (V != 0) {
    const float q = float(w.pl) / float(V);
    g.Set(SonekiRitsu, r, FormatNum1R(q * 100.0f, 4) + "%");
    rateTotal += q;
    g.Set(RuikeiRitsu, r, FormatNum1R(rateTotal * 100.0f, 5) + "%");
    g.Set(Nenritsu, r, w.D != 0 ? FormatNum1R(double(w.pl) / double(V) / w.D * 365.25 * 100, 6) + "%" : "－");
  }
}

// Step 10: the running totals, the capital reached and the drawdown.
void SayaSimRun::Totals(const SayaSimRow& w) {
  const int32_t r = w.r;
  const int64_t pl = w.pl;
  S += pl;
  K += w.D;
  if (pl > 0) {
    WT += pl;
    ++W;
    WD += w.D;
  } else if (pl < 0) {
    LT += pl;
    ++L;
    LD += w.D;
    if (S < M) M = int32_t(S);
  }
  g.Set(SonekiRuikei, r, FormatNum2(double(S), 8));
  R += pl;
  g.Set(KaiShikin, r, FormatNum2(double(R), 8));
  if (Trim(g.Cell(DrawDown, r)).empty() && F != 0) g.Set(DrawDown, r, FormatNum1R(double(R) / F, 4) + "倍");
}

// The spread chart's position keeps the row's figures (the last row's after the run).
void SayaSimRun::Position(const SayaSimRow& w) {
  st.SayaShikakeDate = w.entryDay;
  st.SayaKessaiDate = exitDay;
}

// Summary rows: emptied, then their headings and labels.
void SayaSimRun::SummaryHeadings() {
  if (g.RowCount() < n + 7) g.SetRowCount(n + 7);
  for (int r = n + 1; r <= n + 6 && r < g.RowCount(); ++r) g.ClearRow(r);
  const int h = n + 1, p = n + 2, l = n + 3;
  g.Set(7, p, "　　 利益");
  g.Set(7, l, "　　 損失");
  g.Set(8, h, " 回数");
  g.Set(9, h, " 平均");
  g.Set(10, h, "合計損益");
  g.Set(11, h, "平均損益");
  g.Set(12, h, " 損益率");
  g.Set(13, h, " 勝敗率");
  g.Set(15, p, "  合計");
  g.Set(15, l, "  平均");
  g.Set(16, h, " 日数");
  g.Set(17, h, "損益率");
  g.Set(18, h, "損益累計");
  g.Set(19, h, "累計損");
  g.Set(19, p, "益年率");
  g.Set(20, h, " 資金比");
  g.Set(20, p, "損益年率");
  g.Set(21, h, "  年換算");
  g.Set(21, p, "   損益");
  g.Set(22, h, "  年換算");
  g.Set(22, p, "  損益率");
  g.Set(24, h, "MaxDrwDwn");
}

// Summary rows: the profit and loss sides, the totals and the averages.
void SayaSimRun::SummaryValues() {
  const int p = n + 2, l = n + 3;
  auto side = [&](int row, int64_t total, int32_t count, int32_t days, int countWidth) {
    if (total == 0) return;
    g.Set(8, row, FormatNum2(count, countWidth));
    g.Set(10, row, FormatNum2(double(total), 8));
    if (count == 0) return;
    g.Set(9, row, FormatNum1R(double(days) / count, 2) + "日");
    g.Set(11, row, FormatNum2(std::nearbyint(double(total) / count), 8));
    if (F != 0) g.Set(12, row, FormatNum1R(double(total) / count / F * 100, 6) + "%");
  };
  side(p, WT, W, WD, 4);
  side(l, LT, L, LD, 3);
  if (W + L != 0) {
    g.Set(13, p, FormatNum1R(double(W) / (W + L) * 100, 6) + "%");
    g.Set(13, l, FormatNum1R(double(L) / (W + L) * 100, 6) + "%");
  }
  g.Set(16, p, FormatNum2(double(K), 4) + "日");
  g.Set(18, p, FormatNum2(double(S), 8));
  g.Set(24, p, FormatNum2(M, 8));
  if (n != 0) {
    g.Set(16, l, FormatNum1R(double(K) / n, 4) + "日");
    g.Set(18, l, FormatNum2(std::nearbyint(double(S) / n), 8));
  }
  if (F != 0) {
    g.Set(17, p, FormatNum1R(double(S) / F * 100, 5) + "%");
    if (n != 0) g.Set(17, l, FormatNum1R(double(S) / F / n * 100, 5) + "%");
  }
}

// Pair figures: the annual figures, kept in the pair's record, and the book's multiple.
void SayaSimRun::PairFigures() {
  const int l = n + 3;
  const int32_t row = BookPairRow();
  const bool pair = row != 0;
  if (K != 0) {
    const double v19 = double(rateTotal) / double(K) * 365.25 * 100;
    g.Set(19, l, FormatNum1R(v19, 4) + "%");
    if (pair) SayaListTable[row].FukuriBairitsu = float(v19);
    g.Set(21, l, FormatNum2(double(Trunc(double(S) / double(K) * 365.25 + 0.5)), 7));
    if (F != 0) {
      const double v20 = double(S) / double(K) / F * 365.25 * 100;
      g.Set(20, l, FormatNum1R(v20, 5) + "%");
      if (pair) SayaListTable[row].TanriBairitsu = float(v20);
      g.Set(22, l, FormatNum1R((double(S) / double(K) * 365.25 + F) / F, 6) + "倍");
    }
  }
  const std::string multiple = Trim(g.Cell(22, l));
  if (cumulative) st.CompoundMultiple = multiple;
  else st.SimpleMultiple = multiple;
}

// The book's totals as the window and the files keep them.
void SayaSimRun::BookFigures() {
  st.SimFirstShikin = F;
  st.SimRuisekiShikin = int32_t(std::clamp<int64_t>(R, INT32_MIN, INT32_MAX));
}

// Window size.
void SayaSimRun::WindowSize() {
  const int rows = g.RowCount();
  st.WindowHeight = SimGridRowHeight * std::min(rows, 45) + 150;
  st.GridTopRow = rows < 45 ? 1 : rows - 45;
}

}  // namespace

void SayaSimCalc() {
  SayaSimRun run;
  if (!run.Preparation()) return;
  run.Legs();
  for (int32_t r = 1; r <= run.n; ++r) {
    SayaSimRow w;
    w.r = r;
    run.RowPrices(w);
    if (r == 1) run.FirstRowShares(w);
    else if (run.cumulative) run.CumulativeShares(w);
    run.Amounts(w);
    run.EntrySpread(w);
    run.Exit(w);
    run.LegProfit(w);
    run.DaysAndRates(w);
    run.Totals(w);
    run.Position(w);
  }
  SimShikin = int32_t(std::clamp<int64_t>(run.C, 0, INT32_MAX));
  run.SummaryHeadings();
  run.SummaryValues();
  run.PairFigures();
  run.BookFigures();
  run.WindowSize();
}

// ---- the book following the spread chart ---------------------------------------------------------

namespace {

const MeigaraRecordType* StockOf(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return &MeigaraList[i];
  return nullptr;
}

bool PairSlot(int32_t index) { return index >= -2 && index <= SayaListCount + 2 && index != 0; }

std::string PairPath(int32_t pairCode) { return SimSeisekiPathOf(true, SimPairFileNumber(pairCode)); }

// Shares a capital buys of a stock at `price` yen in trading units of `tani`;
// a capital below one unit's cost still buys one unit.
int32_t SharesFor(int64_t capital, int64_t price, int64_t tani) {
  if (price <= 0 || tani <= 0) return 0;
  const int64_t lot = price * tani;
  const int64_t amount = capital < lot ? lot : capital;
  return int32_t(std::min<int64_t>((amount / lot) * tani, INT32_MAX));
}

std::string Price2(int64_t price100, int sign, int width) {
  return FormatNum2(double(std::llabs(price100)) * 0.01 * sign, width);
}

}  // namespace

namespace {
// The row of the list in hand that holds the book's pair now (its own row
// first); fails, naming the pair, when there is none to write.
platform::Result<int32_t> BookPairRowNow() {
  const store::WriteSubject& pair = SimRecordState.Subject.Subject();
  if (pair.Kind() != store::SubjectKind::Pair || pair.Code() == 0)
    return platform::Status::Error("この集計表の鞘が分からないため、鞘リストに書き込みませんでした。");
  if (platform::Status st = store::SubjectFolderCheck(pair); !st) return st;
  const std::string shown = store::SubjectText(pair);
  const std::string list = "鞘リスト " + BareFileName(SayaListPath);
  if (!SayaListPathSame(pair.File(), SayaListPath)) return store::SubjectRefused("この集計表", shown, list);
  const int32_t own = pair.Row();
  if ((own == -1 || (own >= 1 && own <= SayaListCount)) && SayaListTable[own].PairCode == pair.Code()) return own;
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].PairCode == pair.Code()) return i;
  return store::SubjectRefused("この集計表", shown, list);
}
}  // namespace

platform::Status SimBookPairListCheck() { return BookPairRowNow().status(); }

platform::Status SimBookPairListSave() {
  const platform::Result<int32_t> row = BookPairRowNow();
  if (!row) return row.status();
  // the window's pair followed to the row it holds now (a sort may have moved it)
  SayaPairSubjectFill(SimRecordState.Subject, row.Value());
  return SayaPairSave(SimRecordState.Subject.Subject());
}

namespace {
void SayaSimRecordFill(int32_t index) {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  auto& ln = SayaSimLinkState;
  if (st.Mode != SimBookMode::Saya) SimRecordLayout(SimBookMode::Saya);
  TeisuRec.SimDispFlags &= uint8_t(~4);
  SimRecordPending = 0;
  // a fresh run: no row of an earlier run or another pair stays in the grid
  TextGrid& g = st.Grid;
  for (int r = 1; r < g.RowCount(); ++r) g.ClearRow(r);
  g.SetRowCount(5);
  st.SayaSimNo = std::to_string(index) + "/" + std::to_string(SayaListCount);
  st.Caption = "鞘取りシミュレーション";
  st.CodeA = st.NameA = st.CodeB = st.NameB = st.SharesB = "";
  ln.SayaSimLegNameA = ln.SayaSimLegNameB = "";
  ln.SayaSimModeText.clear();
  st.FilePath.clear();
  ln.SayaSimPairCode = 0;
  st.Subject.Clear();
  if (PairSlot(index) && SayaListTable[index].PairCode > 0) {
    SayaPairSubjectFill(st.Subject, index);
    const SayaPairRecordType& p = SayaListTable[index];
    const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
    const MeigaraRecordType* a = StockOf(first);
    const MeigaraRecordType* b = StockOf(second);
    st.CodeA = std::to_string(first);
    st.CodeB = std::to_string(second);
    st.NameA = ln.SayaSimLegNameA = a ? a->Name.Get() : "";
    st.NameB = ln.SayaSimLegNameB = b ? b->Name.Get() : "";
    ln.SayaSimUnitA = std::max(1, p.UnitA);
    ln.SayaSimUnitB = std::max(1, p.UnitB);
    ln.SayaSimTaniA = a ? a->Tani : 0;
    ln.SayaSimTaniB = b ? b->Tani : 0;
    const bool swapped = p.Flags & 1;
    // The drawn series of this pair knows its legs also when one is only in
    // the master list: its trading units (and names) in first-code order.
    const SayaLegsType& legs = SayaSeries.Legs;
    if (legs.CodeA == (swapped ? second : first) && legs.CodeB == (swapped ? first : second)) {
      const int32_t taniFirst = swapped ? legs.TaniKabusuB : legs.TaniKabusuA;
      const int32_t taniSecond = swapped ? legs.TaniKabusuA : legs.TaniKabusuB;
      if (taniFirst > 0) ln.SayaSimTaniA = taniFirst;
      if (taniSecond > 0) ln.SayaSimTaniB = taniSecond;
      if (!a) st.NameA = ln.SayaSimLegNameA = swapped ? legs.MeigaraNameB : legs.MeigaraNameA;
      if (!b) st.NameB = ln.SayaSimLegNameB = swapped ? legs.MeigaraNameA : legs.MeigaraNameB;
    }
    // the spread engine names its legs in shown order
    st.SayaMeigaraNameA = swapped ? ln.SayaSimLegNameB : ln.SayaSimLegNameA;
    st.SayaMeigaraNameB = swapped ? ln.SayaSimLegNameA : ln.SayaSimLegNameB;
    st.FilePath = PairPath(p.PairCode);
    st.Folder = DataFolder;
    ln.SayaSimPairCode = p.PairCode;
    SimHoldWritten();
  }
  ln.SayaSimSharesA = ln.SayaSimSharesB = 0;
  st.FileName = st.FilePath;
  st.BaseButton = SimBaseButtonText();
  st.YearRatio.clear();
  bk.SimBookDateText.clear();
  bk.SimBookSharesText.clear();
  bk.SimBookCapitalText = st.SimFirstShikin != 0 ? PadLeft(std::to_string(st.SimFirstShikin), 6) : "";
  SimRecordCount = 0;
  st.SimRecordFormReady = 1;
  SimRecordLinked = 1;
}
}  // namespace

platform::Status SayaSimRecordPrime(int32_t index) {
  return SimBookFill([index] { SayaSimRecordFill(index); });
}

platform::Status SayaSimPathFollow(int32_t index) {
  auto& st = SimRecordState;
  if (st.Mode != SimBookMode::Saya || !PairSlot(index) || SayaListTable[index].PairCode <= 0) return {};
  if (SayaSimLinkState.SayaSimPairCode != SayaListTable[index].PairCode) {
    // the rows are another pair's: a fresh book for this pair, never their path moved under them
    const auto linked = SimRecordLinked;
    return SimBookFill([index, linked] {
      SayaSimRecordFill(index);
      SimRecordLinked = linked;
    });
  }
  const std::string path = PairPath(SayaListTable[index].PairCode);
  if (path == st.FilePath && st.Folder == DataFolder) {
    st.FileName = path;
    st.BaseButton = SimBaseButtonText();
    return {};
  }
  // the same pair in another file (another record kind): what was typed goes into the file it was typed for
  return SimBookFill([path] {
    st.FilePath = st.FileName = path;
    st.Folder = DataFolder;
    st.BaseButton = SimBaseButtonText();
    SimHoldWritten();
  });
}

void SayaNearaiKiroku(SayaPairRecordType& pair, int32_t exitDate) {
  auto& st = SimRecordState;
  auto& bk = SimSeisekiState;
  auto& ln = SayaSimLinkState;
  if (exitDate == 0 || st.Mode != SimBookMode::Saya) return;
  // the trade: the provisional one when there is one, else the entry
  int32_t entryDate, exit, pa, pb, xa, xb, dir;
  if (pair.KariShikakeDate != 0) {
    entryDate = pair.KariShikakeDate, exit = pair.KariKessaiDate;
    pa = pair.KariShikakeKabukaA, pb = pair.KariShikakeKabukaB;
    xa = pair.KariKessaiKabukaA, xb = pair.KariKessaiKabukaB;
    dir = (pair.Flags & 4) ? -1 : 1;
  } else if (pair.ShikakeDate != 0) {
    entryDate = pair.ShikakeDate, exit = pair.KessaiDate;
    pa = pair.ShikakeKabukaA, pb = pair.ShikakeKabukaB;
    xa = pair.KessaiKabukaA, xb = pair.KessaiKabukaB;
    dir = (pair.Flags & 2) ? -1 : 1;
  } else {
    return;
  }
  if (exit == 0) exit = exitDate;
  st.SayaShikakeDate = entryDate;
  st.SayaKessaiDate = exit;
  if (SimRecordCount >= SimRecordRowMax) {
    st.Notices.push_back("売買記録は" + std::to_string(SimRecordRowMax) + "行までです。記録しませんでした。");
    SimRecordPending = 0;
    return;
  }
  const int32_t r = SimRecordCount + 1;
  const bool rising = dir > 0;
  const int64_t unitPriceA = std::llabs(int64_t(pa)) / 100, unitPriceB = std::llabs(int64_t(pb)) / 100;
  int32_t sharesA = ln.SayaSimSharesA, sharesB = ln.SayaSimSharesB;
  if (r == 1) {
    const std::string capital = Trim(DelComma(bk.SimBookCapitalText));
    int32_t c = 0;
    if (capital.empty() || !TryStrToInt(capital, c) || c <= 0) {
      c = SimDefaultCapital;
      st.SimFirstShikin = SimDefaultCapital;
      bk.SimBookCapitalText = std::to_string(SimDefaultCapital);
    }
    SimShikin = c;
    sharesA = SharesFor(SimShikin, unitPriceA, ln.SayaSimTaniA);
    sharesB = SharesFor(SimShikin, unitPriceB, ln.SayaSimTaniB);
    const int64_t first = rising ? int64_t(std::trunc(std::llabs(int64_t(pa)) * double(sharesA) * 0.01))
                                 : int64_t(std::trunc(std::llabs(int64_t(pb)) * double(sharesB) * 0.01));
    st.SimFirstShikin = int32_t(std::clamp<int64_t>(first, 0, INT32_MAX));
    bk.SimBookCapitalText = PadLeft(std::to_string(st.SimFirstShikin), 6);
    ln.SayaSimModeText = "資金量指定";
    bk.SimBookDateText = DateToYmd(platform::Today());
    pair.SimDate = 0;
  } else if (TeisuRec.SimDispFlags & (8 | 0x40)) {
    // the bought leg decides: its units go down while the running capital falls short
    const bool legA = rising;
    const int64_t price = legA ? unitPriceA : unitPriceB;
    const int64_t tani = legA ? ln.SayaSimTaniA : ln.SayaSimTaniB;
    int32_t& units = legA ? ln.SayaSimUnitA : ln.SayaSimUnitB;
    if (st.SimRuisekiShikin < price * tani * units) {
      if (units >= 2) {
        --units;
      } else if (SimShikin < price * tani * units) {
        st.Notices.push_back(std::to_string(r) + ": " + (legA ? ln.SayaSimLegNameA : ln.SayaSimLegNameB) +
                             "の資金が足りません");
        SimRecordPending = 0;
        return;
      }
    }
    (legA ? sharesA : sharesB) = price > 0 && tani > 0 ? int32_t(std::min<int64_t>((SimShikin / (price * tani)) * tani, INT32_MAX)) : 0;
    if (TeisuRec.SimDispFlags & 8) ln.SayaSimModeText = "積算複利/株数可変";
  } else {
    int32_t v = 0;
    const std::string a = Trim(DelComma(st.Grid.Cell(sayacol::KabusuA, 1)));
    const std::string b = Trim(DelComma(st.Grid.Cell(sayacol::KabusuB, 1)));
    if (!a.empty() && TryStrToInt(a, v)) sharesA = v;
    if (!b.empty() && TryStrToInt(b, v)) sharesB = v;
  }
  if (r > 1) {
    bk.SimBookSharesText = std::to_string(sharesA) + "株";
    st.SharesB = std::to_string(sharesB) + "株";
  }
  ln.SayaSimSharesA = sharesA;
  ln.SayaSimSharesB = sharesB;
  SimRecordCount = r;

  TextGrid& g = st.Grid;
  if (g.ColCount() != sayacol::Count) g.SetColCount(sayacol::Count);
  if (g.RowCount() < r + 6) g.SetRowCount(r + 6);
  for (int row = r; row <= r + 5; ++row) g.ClearRow(row);
  using namespace sayacol;
  g.Set(Gyo, r, PadLeft(std::to_string(r), 2));
  g.Set(ShikakeDate, r, DateToYmdPad(entryDate));
  g.Set(KabukaA, r, Price2(pa, rising ? 1 : -1, 5));
  g.Set(KabusuA, r, FormatNum2(sharesA, 5));
  g.Set(KabukaB, r, Price2(pb, rising ? -1 : 1, 5));
  g.Set(KabusuB, r, FormatNum2(sharesB, 5));
  g.Set(Kubun, r, rising ? "  ↑" : "  ↓");
  g.Set(KessaiDate, r, DateToYmdPad(exit));
  g.Set(KessaiKabukaA, r, Price2(xa, rising ? -1 : 1, 6));
  g.Set(KessaiKabukaB, r, Price2(xb, rising ? 1 : -1, 6));
  SimRecordRows[r].ShikakeDate = entryDate;
  SayaSimCalc();
  const int rows = SimRecordCount + 5;
  st.WindowHeight = std::max(st.WindowHeight, SimGridRowHeight * rows + 20 + 120);
  SimRecordPending = 0;
}
