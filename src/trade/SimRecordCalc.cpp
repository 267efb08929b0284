// The stock engine of the results book: orders the trades by entry date,
// sizes each trade from the capital (unless the book is fixed) and fills the
// 17 columns, the three summary rows and the book's annual multiple.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

constexpr const char* TooLargeText = "演算結果が巨大になりました。中断します。";

bool Fits32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

int32_t UnitOfCurrentStock() {
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount) return MeigaraList[CurMeigaraIndex].Tani;
  return 0;
}

// The capital field as a number; an empty field becomes "300,000".
int32_t CapitalFromField() {
  auto& text = SimSeisekiState.SimBookCapitalText;
  if (Trim(text).empty()) text = "300,000";
  return SimBookCapital();
}

// Orders rows a..b by entry date; rows of equal dates keep their order.
void SimRecordRowSort(int32_t a, int32_t b) {
  if (b <= a) return;
  std::stable_sort(&SimRecordRows[a], &SimRecordRows[b] + 1,
                   [](const SimRecordRowType& x, const SimRecordRowType& y) { return x.ShikakeDate < y.ShikakeDate; });
}

void WindowSize() {
  auto& st = SimRecordState;
  const int rows = st.Grid.RowCount();
  if (rows < 45) {
    st.WindowHeight = SimGridRowHeight * rows + 150;
    st.GridTopRow = 1;
  } else {
    st.WindowHeight = SimGridRowHeight * 45 + 150;
    st.GridTopRow = rows - 45;
  }
}

}  // namespace

namespace {

// One run of the stock engine: the totals and the capital carried from row
// to row, in the steps of the rule.
struct KabukaSimRun {
  SimRecordStateType& st = SimRecordState;
  SimSeisekiStateType& bk = SimSeisekiState;
  TextGrid& g = st.Grid;
  int64_t S = 0, K = 0, WT = 0, LT = 0;
  int32_t W = 0, L = 0, WD = 0, LD = 0, F = 0, M = 0;
  int64_t R = 0;
  float A = 0;
  int32_t n = 0, U = 0;
  bool fixed = false, cumulative = false, variable = false;
  int64_t C = 0;

  void Publish();
  void Preparation();
  void Over(int r);
  bool Row(int32_t r, platform::Status& failed);
  int64_t Shares(int32_t r, int64_t P, int64_t shares);
  bool ClosedTrade(int32_t r, const SimRecordRowType& row, int64_t shares, int64_t V, platform::Status& failed);
  void Rates(int32_t r, int64_t V, int64_t pl, int32_t D);
  void Totals(int32_t r, int64_t V, int64_t pl, int32_t D);
  void SummaryHeadings();
  void SummaryValues();
  void Multiple();
};

// The book's totals as the window and the files keep them.
void KabukaSimRun::Publish() {
  st.SimFirstShikin = F;
  st.SimRuisekiShikin = int32_t(std::clamp<int64_t>(R, INT32_MIN, INT32_MAX));
}

// The grid emptied, the rows ordered by entry date, the unit and the modes.
void KabukaSimRun::Preparation() {
  if (g.ColCount() != simcol::Count) SimRecordLayout(SimBookMode::Kabuka);
  g.SetRowCount(n + 5);
  for (int r = 1; r < g.RowCount(); ++r) g.ClearRow(r);
  SimRecordRowSort(1, n);
  U = UnitOfCurrentStock();
  fixed = SimRecordFlags & 1;
  cumulative = TeisuRec.SimDispFlags & 8;
  variable = TeisuRec.SimDispFlags & 64;
}

// A figure past 32 bits stops the run.
bool TooLarge(platform::Status& failed) {
  failed = platform::Status::Error(TooLargeText);
  return false;
}

void KabukaSimRun::Over(int r) {
  g.Set(simcol::DrawDown, r, "株価超過");
  SimRecordPending = 0;
}

// One trade row; false when the run stops (`failed` says why).
bool KabukaSimRun::Row(int32_t r, platform::Status& failed) {
  SimRecordRowType& row = SimRecordRows[r];
  // Step 1: the entry date and price.
  g.Set(simcol::Gyo, r, FormatNum2(r, 2));
  if (row.ShikakeDate == 0) return true;
  g.Set(simcol::ShikakeDate, r, DateToYmdPad(row.ShikakeDate));
  const int64_t P = row.ShikakeKabuka;
  if (P == 0) return true;
  g.Set(simcol::ShikakeKabuka, r, FormatNum2(double(P) * 0.01, 6));
  // Step 2: the shares, unless the book is fixed.
  int64_t shares = row.Kabusu;
  if (!fixed) {
    shares = Shares(r, P, shares);
    if (!Fits32(shares)) return TooLarge(failed);
    row.Kabusu = int32_t(shares);
  }
  // Step 3: the amount and the direction.
  if (shares == 0) return true;
  const int64_t V = P * shares / 100;
  if (!Fits32(V)) return TooLarge(failed);
  g.Set(simcol::Kabusu, r, FormatNum2(double(shares), 5));
  g.Set(simcol::Shikin, r, FormatNum2(double(V), 8));
  if (row.Baibai == 1) g.Set(simcol::Kubun, r, "↑買");
  else if (row.Baibai == -1) g.Set(simcol::Kubun, r, "↓信売");
  // Steps 4 and 5: an open trade, or an exit price without its date, ends the row.
  if (row.KessaiKabuka == 0) {
    if (!fixed) g.Set(simcol::Soneki, r, "0");
    return true;
  }
  if (row.KessaiDate == 0) return true;
  return ClosedTrade(r, row, shares, V, failed);
}

// Step 2: the shares of row r at entry price P, from the capital by the mode.
int64_t KabukaSimRun::Shares(int32_t r, int64_t P, int64_t shares) {
  const int64_t c1 = (P / 100) * U, ca = (std::llabs(P) / 100) * U;
  if (r == 1) {
    if (C == 0) C = CapitalFromField();
    if (cumulative) {
      if (c1 > C) {
        Over(r);
        if (U > 1) shares = U;
      } else if (c1 > 0) {
        shares = (C / c1) * U;
      }
    } else if (variable) {
      if (c1 > C) {
        Over(r);
        shares = U;
      } else if (c1 > 0) {
        shares = (C / c1) * U;
      }
    } else if (shares == 0 && c1 > 0) {
      shares = (C / c1) * U;
    }
    bk.SimBookSharesText = FormatNum2(double(shares), 5);
  } else if (cumulative) {
    if (ca > R) {
      if (c1 > C) {
        Over(r);
        shares = 0;
      } else if (c1 > 0) {
        shares = (C / c1) * U;
      }
    } else if (c1 > 0) {
      shares = (R / c1) * U;
    }
    bk.SimBookSharesText = FormatNum2(double(shares), 5);
  } else if (variable) {
    if (ca > C) {
      Over(r);
      shares = U;
    } else if (c1 > 0) {
      shares = (C / c1) * U;
    }
    bk.SimBookSharesText = FormatNum2(double(shares), 5);
  } else {
    shares = SimRecordRows[1].Kabusu;
  }
  return shares;
}

// Step 6: a closed trade's exit, profit and days; then its rates and totals.
bool KabukaSimRun::ClosedTrade(int32_t r, const SimRecordRowType& row, int64_t shares, int64_t V,
                               platform::Status& failed) {
  const int64_t X = row.KessaiKabuka;
  g.Set(simcol::KessaiDate, r, DateToYmdPad(row.KessaiDate));
  g.Set(simcol::KessaiKabuka, r, FormatNum2(double(X) * 0.01, 6));
  const int64_t E = X * shares / 100;
  if (!Fits32(E)) return TooLarge(failed);
  const int64_t d = row.Baibai == -1 ? -1 : 1;
  const int64_t pl = (E - V) * d;
  if (!Fits32(pl)) return TooLarge(failed);
  g.Set(simcol::Soneki, r, FormatNum0(double(pl), 8));
  const int32_t D = row.KessaiDate - row.ShikakeDate;
  g.Set(simcol::Kikan, r, FormatNum2(D, 3) + "日");
  Rates(r, V, pl, D);
  Totals(r, V, pl, D);
  return true;
}

// Step 7: the trade's rate and annual rate.
void KabukaSimRun::Rates(int32_t r, int64_t V, int64_t pl, int32_t D) {
  if (V == 0) return;
  const float q = float(pl) / float(V);
  g.Set(simcol::SonekiRitsu, r, FormatNum1R(q * 100.0f, 5) + "%");
  if (D != 0) {
    const float a = q / float(D) * 365.25f;
    A += a;
    g.Set(simcol::Nenritsu, r, FormatNum1R(a * 100.0f, 6) + "%");
  } else {
    g.Set(simcol::Nenritsu, r, "－");
  }
}

// Steps 8 to 10: the first capital, the running totals and the cumulative columns.
void KabukaSimRun::Totals(int32_t r, int64_t V, int64_t pl, int32_t D) {
  if (r == 1) {
    F = int32_t(V);
    R = V + pl;
    bk.SimBookCapitalText = FormatNum2(std::abs(double(F)), 8);
  } else {
    R += pl;
  }
  S += pl;
  K += D;
  if (pl > 0) {
    WT += pl;
    ++W;
    WD += D;
  } else if (pl < 0) {
    LT += pl;
    ++L;
    LD += D;
    if (S < M) {
      M = int32_t(S);
      g.Set(simcol::DrawDown, r, FormatNum2(M, 8));
    }
  }
  g.Set(simcol::RuikeiNenritsu, r, FormatNum1R(A * 100.0f, 6) + "%");
  g.Set(simcol::SonekiRuikei, r, FormatNum2(double(S), 8));
  g.Set(simcol::TasseiShikin, r, FormatNum2(double(S + F), 8));
  if (F != 0) g.Set(simcol::TasseiRitsu, r, FormatNum1R(double(S + F) / F * 100, 6) + "%");
}

// Summary rows: their headings and labels.
void KabukaSimRun::SummaryHeadings() {
  if (g.RowCount() < n + 5) g.SetRowCount(n + 5);
  const int h = n + 1, p = n + 2, l = n + 3;
  g.Set(1, p, "　　 利益");
  g.Set(1, l, "　　 損失");
  g.Set(2, h, " 回数");
  g.Set(3, h, " 平均");
  g.Set(4, h, "合計損益");
  g.Set(5, h, "平均率");
  g.Set(6, h, "平均損益");
  g.Set(7, h, "勝敗率");
  g.Set(8, h, "平均年率");
  g.Set(9, p, "  合計");
  g.Set(9, l, "  平均");
  g.Set(10, h, " 日数");
  g.Set(11, h, "損益累計");
  g.Set(12, h, "損益率");
  g.Set(13, h, "累計損益");
  g.Set(13, p, "  年率");
  g.Set(14, h, " 資金比");
  g.Set(14, p, "損益年率");
  g.Set(15, h, " 年換算");
  g.Set(15, p, "  損益");
}

// Summary rows: the profit and loss sides, the totals and the averages.
void KabukaSimRun::SummaryValues() {
  const int p = n + 2, l = n + 3;
  auto side = [&](int row, int64_t total, int32_t count, int32_t days) {
    if (total == 0) return;
    g.Set(2, row, FormatNum2(count, 3));
    if (count != 0) g.Set(3, row, FormatNum1R(double(days) / count, 3) + "日");
    g.Set(4, row, FormatNum2(double(total), 9));
    if (count != 0 && F != 0) g.Set(5, row, FormatNum1R(double(total) / count / F * 100, 5) + "%");
    if (count != 0) g.Set(6, row, FormatNum2(std::nearbyint(double(total) / count), 8));
    if (W + L != 0) g.Set(7, row, FormatNum1R(double(count) / (W + L) * 100, 4) + "%");
    if (count != 0 && F != 0 && days != 0)
      g.Set(8, row, FormatNum1R((double(total) / count / F) / (double(days) / count) * 365.25 * 100, 6) + "%");
  };
  side(p, WT, W, WD);
  side(l, LT, L, LD);
  if (K != 0) {
    g.Set(10, p, FormatNum2(double(K), 3) + "日");
    g.Set(10, l, FormatNum2(double(K) / n, 3) + "日");
  }
  if (S != 0) {
    g.Set(11, p, FormatNum2(double(S), 8));
    g.Set(11, l, FormatNum2(std::nearbyint(double(S) / n), 8));
    if (F != 0) {
      g.Set(12, p, FormatNum1R(double(S) / F * 100, 5) + "%");
      g.Set(12, l, FormatNum1R(double(S) / F / n * 100, 5) + "%");
    }
  }
  if (A != 0) g.Set(13, l, FormatNum1R(double(A) / n * 100, 6) + "%");
  if (K != 0 && F != 0) {
    const double v = double(S) / double(K) / F * 365.25 * 100;
    if (v != 0) g.Set(14, l, FormatNum1R(v, 6) + "%");
  }
}

// The annual figures and the book's multiple.
void KabukaSimRun::Multiple() {
  const int l = n + 3;
  if (K != 0) {
    g.Set(15, l, FormatNum0(double(S) / double(K) * 365.25, 8));
    if (F != 0) g.Set(16, l, FormatNum2R((double(S) / double(K) * 365.25 + F) / F, 6) + "倍");
  }
  const std::string multiple = Trim(g.Cell(16, l));
  if (cumulative) SimRecordState.CompoundMultiple = multiple;
  else SimRecordState.SimpleMultiple = multiple;
}

}  // namespace

platform::Status KabukaSimCalc() {
  KabukaSimRun run;
  SimShikin = 0;
  run.st.SayaShikakeDate = run.st.SayaKessaiDate = 0;
  run.n = std::min(SimRecordCount, SimRecordRowMax);
  if (run.n <= 0) {
    run.Publish();
    return platform::Status();
  }
  run.Preparation();
  for (int32_t r = 1; r <= run.n; ++r) {
    platform::Status failed;
    if (!run.Row(r, failed)) return failed;
  }
  SimShikin = int32_t(std::clamp<int64_t>(run.C, 0, INT32_MAX));
  if (run.F != 0) run.g.Set(simcol::DrawDown, run.n, FormatNum2R(double(run.S + run.F) / run.F, 6) + "倍");
  run.SummaryHeadings();
  run.SummaryValues();
  run.Multiple();
  run.Publish();
  WindowSize();
  run.st.MoveToTop = run.n > 30;
  return platform::Status();
}

void SimRecordCalc() {
  if (SimRecordState.Mode == SimBookMode::Saya) {
    SayaSimCalc();
  } else if (SimRecordState.Mode == SimBookMode::Kabuka) {
    const platform::Status s = KabukaSimCalc();
    if (!s) SimRecordState.Notices.push_back(s.Message());
  }
}
