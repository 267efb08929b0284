/*
 * Measures how straight each valid stock's lows have run over the last n bars and lists the stocks
 * with enough lows in the grid. LinerRun builds the universe in MeigaraList, finds one reference
 * bar in the series of code 1001 and uses that same bar index for each stock in a parallel pass
 * over LinerCorrelation. The results are held by position, so rows and marks are made afterwards
 * in list order. Coefficients and targets reach the master list last, inside one transaction, and
 * the list is then rebuilt from ListTitle through MeigaraListRerun.
 */
#include "lists/LinerScreen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/AppState.h"
#include "app/ListState.h"
#include "chart/ChartCalParallel.h"
#include "lists/ListMake.h"
#include "lists/PbrScreen.h"
#include "lists/ScreenWriteBack.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

LinerValue LinerCorrelation(const BarArrayType& bars, int32_t e, int32_t n) {
  LinerValue v;
  if (n < 1 || e < BarArrayFirst || e > BarArrayLast) return v;
  std::vector<float> ys;
  for (int32_t i = e - n + 1; i <= e; ++i) {
    if (i < BarArrayFirst) continue;
    if (bars[i].Low != 0) ys.push_back(float(bars[i].Low));
  }
  // A zero low is not replaced by an earlier bar: with n = 3 and one zero among the three bars
  // only two values remain, and the stock does not pass.
  if (int32_t(ys.size()) < n) return v;
  float sx = 0, sy = 0;
  for (size_t k = 0; k < ys.size(); ++k) {
    sx += float(k + 1);
    sy += ys[k];
  }
  const float mx = sx / float(n), my = sy / float(n);
  float sxy = 0, sxx = 0, syy = 0;
  for (size_t k = 0; k < ys.size(); ++k) {
    const float dx = float(k + 1) - mx, dy = ys[k] - my;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  const float d = std::sqrt(sxx) * std::sqrt(syy);
  // The spread is 0 when all lows are equal, and also for n = 1, so the division is skipped and
  // the coefficient is 0.
  v.r = d == 0 ? 0.0f : sxy / d;
  v.passed = true;
  const auto& b = bars[e];
  if (b.High > 0 && b.Low > 0) {
    const double h = 2.0 / (1.0 / b.High + 1.0 / b.Low);
    // High 101 and low 100 give h = 100.4975: a rising stock gets 100, one with r of 0 or less
    // gets trunc(99.9975) = 99.
    v.target = int32_t(std::trunc(v.r > 0 ? h : h - 0.5));
  }
  return v;
}

void LinerGridSetup(TextGrid& grid) {
  static const int widths[] = {30, 32, 150, 70, 70, 70, 70, 70, 60, 60, 60, 60};
  static const char* titles[] = {"No.",        "Code",     "             銘柄", "　相関係数", "　目標株価", " 　上昇数",
                                 "   下降数", "    市場", "  　上場",           " 信用区分",  "    成績",    "活動・保留"};
  grid = TextGrid(12, 7);
  grid.FixedRows = 1;
  grid.FixedCols = 3;
  for (int c = 0; c < 12; ++c) {
    grid.SetColWidth(c, widths[c]);
    grid.Set(c, 0, titles[c]);
  }
}

int32_t LinerReferenceDate(int32_t date, AshiType ashi) {
  int32_t d = TradingDayOnOrBefore(date);
  // The week or month is taken from the trading day found above, not from the raw picker date.
  if (ashi == AshiType::Week) d = WeekLastTradingDay(d);
  else if (ashi == AshiType::Month) d = MonthLastTradingDay(d);
  return d;
}

platform::Result<LinerOutcome> LinerRun(const LinerOptions& o, TextGrid& grid) {
  LinerOutcome out;
  const int32_t t = std::clamp(o.target, 0, 5);
  ListMakeMode = "相関法";
  TempDatPath = DataFolder + TempListFileName;
  // Must be 1 before the pass: the stock callback pumps messages and stops once it reads 0 here.
  RunFlag = 1;
  // The target is emptied in the save of the run's marks, or alone when the
  // run ends before it marks: a read that fails on the way leaves it as it was.
  auto targetEmpty = [&] {
    return MasterListEdit(store::WholeListSubject(MeigaraListPath()), [&](MeigaraRecordType& r) { ScreenTargetClear(r, t); });
  };
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // Looked up in the full list just loaded, before the universe step; stays 1 when 1001 is not
  // listed.
  int32_t slot1001 = 1;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == 1001) slot1001 = MeigaraList[i].Slot;
  if (!ScreenUniverseMake(o.universe, TempDatPath)) {
    out.emptyUniverse = true;
    if (platform::Status st = targetEmpty(); !st) return st;
    return out;
  }
  ListTitle = "リニア銘柄";
  const int32_t d = LinerReferenceDate(o.date, o.ashi);
  out.referenceDate = d;

  // The bar of the date in the market index series.
  CurAshi = o.ashi;
  KabukaSeriesLoader loader;
  int32_t e = 0;
  {
    auto index = std::make_unique<BarArrayType>();
    int32_t loaded = 0;
    auto got = loader.Load(1001, slot1001, *index, loaded);
    if (!got) return got.status();
    // Runs from the newest loaded bar backwards, so the first dated bar not after d wins and a
    // nonzero e ends the loop.
    for (int32_t i = std::min(std::max(loaded, 1), 1000); i >= 1 && e == 0; --i)
      if ((*index)[i].Date != 0 && (*index)[i].Date <= d) e = i;
  }
  const int32_t n = o.count;

  std::vector<int32_t> entries;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (!(MeigaraList[i].Jyotai & (8 | 16))) entries.push_back(i);
  // values[k] belongs to MeigaraList[entries[k]]; each callback writes its own element, so the
  // pass needs no lock.
  std::vector<LinerValue> values(entries.size());
  bool stopped = false;
  auto run = ForEachStockBarsParallel(
      int32_t(entries.size()),
      [&](int32_t k, KabukaStockRef& stock) -> platform::Result<bool> {
        platform::ProcessMessages();
        if (RunFlag == 0) {
          stopped = true;
          return platform::Status::Error("中断しました。");
        }
        const auto& r = MeigaraList[entries[size_t(k)]];
        stock = {r.Code, r.Slot};
        return true;  // a stock without bars is passed over by its empty lows
      },
      [&](int32_t k, const BarArrayType& bars, int32_t) { values[size_t(k)] = LinerCorrelation(bars, e, n); });
  // Tested before the run's status, because a stop also leaves the callback as an error and would
  // be reported as a failure.
  if (stopped) {
    RunFlag = 1;
    CurAshi = AshiType::Day;
    out.stopped = true;
    if (platform::Status st = targetEmpty(); !st) return st;
    return out;
  }
  if (!run) return run.status();

  // Rows and marks in list order.
  LinerGridSetup(grid);
  struct Written {
    float r;
    int32_t target;
  };
  std::map<int32_t, Written> written;
  int32_t row = 1;
  for (size_t k = 0; k < entries.size(); ++k) {
    const LinerValue& v = values[k];
    const int32_t i = entries[k];
    auto& r = MeigaraList[i];
    // Zeroed before the passed test, so a stock that was not evaluated shows no values from an
    // earlier run.
    r.Val108 = 0;
    r.SoutaiValue = 0;
    if (!v.passed) continue;
    r.Val108 = v.target;
    r.SoutaiValue = v.r;
    ++out.evaluated;
    if (v.r >= 0.98f) ++out.rising;
    if (v.r <= -0.98f) ++out.falling;
    grid.ClearRow(row);
    ScreenGridRowSet(grid, row, i);
    ++row;
    ScreenTargetMark(i, t, v.r);
    written[r.Code] = {v.r, v.target};
  }
  CurAshi = AshiType::Day;
  // row is already the first free row: five stocks fill rows 1 to 5, row is 6, and seven rows
  // leave row 6 for the totals.
  grid.SetRowCount(row + 1);
  grid.ClearRow(row);
  grid.Set(5, row, PadLeft(std::to_string(out.rising), 10));
  grid.Set(6, row, PadLeft(std::to_string(out.falling), 10));

  // Only what the run computed goes back to the master list, with the target
  // emptied first, in one save.
  platform::Transaction tx;
  // This edit and the next share the transaction, and a failure in either returns before Commit.
  if (platform::Status st = targetEmpty(); !st) return st;
  if (platform::Status st = MasterListEdit(store::WholeListSubject(MeigaraListPath()), [&](MeigaraRecordType& r) {
        auto it = written.find(r.Code);
        // A stock that was not evaluated keeps its stored coefficient and price; only its target
        // has been cleared.
        if (it == written.end()) return;
        r.SoutaiValue = it->second.r;
        r.Val108 = it->second.target;
        if (t != 5) ScreenTargetSet(r, t);
        else ScreenTargetSet(r, 5, it->second.r);
      });
      !st)
    return st;
  if (platform::Status st = tx.Commit(); !st) return st;
  ListTitle = ScreenTargetTitle(t);
  MeigaraListRerun();
  if (t == 5) {
    ListTitle = "下降銘柄";
    if (platform::Status st = MeigaraListLoad(); !st) return st;
    MeigaraListRerun();
  }
  return out;
}
