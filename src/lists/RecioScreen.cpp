/*
 * Measures how far a stock's price has outrun or trailed the benchmark's, and lists the results.
 * RecioRun takes entry 1 of the master list as the benchmark, RecioBaseFind fixes the base and the
 * window once on its bars, and RecioStock applies those bar numbers to the other arrays, so bar k
 * must mean the same day in all of them. The results are stored in one transaction, and RecioList
 * reads the averages back. Both work on the global list, entries 1 to MeigaraCount.
 */
#include "lists/RecioScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "app/AppState.h"
#include "app/ListState.h"
#include "chart/ChartCalParallel.h"
#include "lists/ListMake.h"
#include "lists/ListMaker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"

int32_t YearStep(int32_t day, int32_t step) { return MonthStep(day, 12 * step); }

// The float is copied with memcpy because byte 348 need not be aligned for it. SetRecioLatest must
// keep the same offset.
float RecioLatestOf(const MeigaraDataRecordType& d) {
  float v;
  std::memcpy(&v, reinterpret_cast<const char*>(&d) + 348, sizeof v);
  return v;
}
void SetRecioLatest(MeigaraDataRecordType& d, float v) {
  std::memcpy(reinterpret_cast<char*>(&d) + 348, &v, sizeof v);
}

// Bars run from 1 to 1000, the newest last, and a Date of 0 marks an empty one. A date without a
// base bar gives outOfRange; data too short for a first year leave both ok and outOfRange false.
RecioBase RecioBaseFind(const BarArrayType& bench, const RecioOptions& o) {
  RecioBase r;
  const int32_t p = o.date;
  int32_t b = 0;
  for (int32_t i = 1000; i >= 1 && b == 0; --i)
    if (bench[i].Date != 0 && bench[i].Date <= p) b = i;
  // The bar of the date is kept apart because b moves on: with found = 900 the yearly base ends at
  // bar 899, yet the window can start at 900. With found = 1 no bar is left for the yearly base.
  const int32_t found = b;
  if (o.baseOnDay) r.benchBase = bench[b].Close;
  else --b;
  if (b <= 0) {
    r.outOfRange = true;
    return r;
  }
  if (!o.baseOnDay) {
    int32_t d = YearStep(p, -1);
    double sum = 0;
    int32_t count = 0, c = 0;
    for (int32_t k = b; k >= 1; --k) {
      if (bench[k].Date == 0) continue;
      if (bench[k].Date < d) {
        c = k + 1;
        d = bench[c].Date;
        r.pickerDate = bench[k].Date;
        break;
      }
      sum += bench[k].Close;
      ++count;
    }
    if (c == 0) {
      // The data begin less than a year before P: the first year of the data.
      c = 1;
      r.pickerDate = bench[1].Date;
      d = bench[1].Date;
      const int32_t end = YearStep(d, 1);
      sum = 0;
      count = 0;
      // From here b is the end of the data's first year. It stays 0 when no bar lies a full year
      // after bar 1.
      b = 0;
      for (int32_t k = 1; k <= 1000; ++k) {
        if (bench[k].Date == 0) continue;
        if (bench[k].Date >= end) {
          b = k - 1;
          break;
        }
        sum += bench[k].Close;
        ++count;
      }
      if (b <= 0) return r;  // not a year of data: nothing to do
    }
    r.c = c;
    r.baseStartDate = d;
    r.benchBase = count > 0 ? sum / count : 0;
  }
  r.b = b;
  // The window.
  if (!o.toNewest) {
    // The window follows the requested date even when the base fell back to the first year of the
    // data.
    r.s = found;
    const int32_t end = YearStep(bench[found].Date, 1);
    r.e = 1000;
    for (int32_t k = found; k <= 1000; ++k) {
      if (bench[k].Date != 0 && bench[k].Date >= end) {
        r.e = k - 1;
        break;
      }
    }
  } else {
    r.e = 1000;
    const int32_t from = YearStep(bench[1000].Date, -1);
    int32_t k = 0;
    for (int32_t i = 1000; i >= 1 && k == 0; --i)
      if (bench[i].Date != 0 && bench[i].Date <= from) k = i;
    // When no bar is that old, k is 0 and the window starts at bar 1.
    r.s = k + 1;
  }
  r.ok = true;
  return r;
}

RecioStockValue RecioStock(const BarArrayType& bars, const BarArrayType& bench, const RecioBase& base,
                           const RecioOptions& o) {
  RecioStockValue v;
  double own = 0;
  if (!o.baseOnDay) {
    // Without a bar on the base's first date the stock's average would cover another period, so it
    // returns unaligned with zeros. A base on the day skips this test and counts each stock as
    // aligned.
    if (bars[base.c].Date != base.baseStartDate) return v;
    double sum = 0;
    int32_t count = 0;
    for (int32_t k = base.c; k <= base.b; ++k) {
      if (bars[k].Date == 0) continue;
      sum += bars[k].Close;
      ++count;
    }
    own = count > 0 ? sum / count : 0;
  } else {
    own = bars[base.b].Close;
  }
  v.aligned = true;
  if (own == 0 || base.benchBase == 0) return v;
  double sum = 0;
  int32_t count = 0;
  for (int32_t k = base.s; k <= base.e; ++k) {
    if (bars[k].Date == 0) continue;
    const double benchRel = bench[k].Close / base.benchBase;
    // A stock up from 100 to 120 while the benchmark went from 10000 to 11000 gives 1.2 / 1.1,
    // about 1.09; above 1 it beat the benchmark.
    const double q = benchRel == 0 ? 0 : (bars[k].Close / own) / benchRel;
    sum += q;
    ++count;
    // A stock without a date on the last bar keeps latest at 0; an earlier quotient does not stand
    // in for it.
    if (k == base.e) v.latest = float(q);
  }
  v.average = count > 0 ? float(sum / count) : 0.0f;
  return v;
}

platform::Result<RecioOutcome> RecioRun(const RecioOptions& o, const std::function<void(int32_t)>& progress) {
  RecioOutcome out;
  ListMakeMode = "レシオケーター";
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  if (MeigaraCount < 1) return out;
  CurAshi = AshiType::Day;
  KabukaSeriesLoader loader;
  auto bench = std::make_unique<BarArrayType>();
  int32_t benchLoaded = 0;
  if (auto got = loader.Load(MeigaraList[1].Code, MeigaraList[1].Slot, *bench, benchLoaded); !got)
    return got.status();
  if (progress) progress(0);
  RunFlag = 1;
  const RecioBase base = RecioBaseFind(*bench, o);
  if (base.outOfRange) {
    out.outOfRange = true;
    return out;
  }
  out.pickerDate = base.pickerDate;
  if (!base.ok) {
    out.noBase = true;
    return out;
  }

  std::vector<int32_t> entries;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    // Every entry loses its old average, but entries with bit 8 or 16 in Jyotai are not computed,
    // and their data records keep the earlier latest value.
    MeigaraList[i].RecioValue = 0;
    if (!(MeigaraList[i].Jyotai & (8 | 16))) entries.push_back(i);
  }
  std::vector<RecioStockValue> values(entries.size());
  auto run = ForEachStockParallel(
      int32_t(entries.size()),
      [&](int32_t k, KabukaStockRef& stock) -> platform::Result<bool> {
        if (progress) progress(int32_t(int64_t(entries[size_t(k)]) * 100 / MeigaraCount));
        const auto& r = MeigaraList[entries[size_t(k)]];
        stock = {r.Code, r.Slot};
        return true;
      },
      KernelParamsFromSettings(TeisuRec, KernelBarKind::Day),
      [&](int32_t k, IndicatorKernels& kernels) {
        // Each step writes only its own slot of a vector sized beforehand and merely reads base
        // and bench, so no lock is needed.
        values[size_t(k)] = RecioStock(*kernels.Series().Bars, *bench, base, o);
      });
  if (!run) return run.status();

  // Writing starts only after all stocks are computed, so a failed calculation stores nothing. A
  // failure below returns before Commit.
  platform::Transaction tx;
  for (size_t k = 0; k < entries.size(); ++k) {
    auto& r = MeigaraList[entries[k]];
    const RecioStockValue& v = values[k];
    r.RecioValue = v.average;
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    SetRecioLatest(MeigaraData, v.latest);
    // the stock of this step, whose record was read above
    const store::WriteSubject walked = store::RunStockSubject(r.Code, r.Slot);
    if (platform::Status st = MeigaraDataSave(walked); !st) return st;
    if (v.aligned) ++out.computed;
  }
  if (platform::Status st = MeigaraListSave(list); !st) return st;
  if (platform::Status st = tx.Commit(); !st) return st;
  if (progress) progress(100);
  return out;
}

bool RecioGroupTakes(int32_t group, const MeigaraRecordType& r) {
  const uint8_t t = r.Torihiki, s = r.Shijo;
  switch (group) {
    case 0: return true;
    case 1: return !(r.Jyotai & 64);
    case 2: return r.SayaFlag & 1;
    case 3: return t & 128;
    case 4: return (t & 8) && !(t & 32) && (s & 1);
    case 5: return (t & 8) && !(t & 32) && (s & 2);
    // With bit 8 in t the market bits 8, 32 and 64 alone decide; otherwise t needs 16 or 32
    // together with market bit 16.
    case 6:
      if (t & 8) return s & (8 | 32 | 64);
      return (t & (16 | 32)) && (s & 16);
    default: return true;
  }
}

void RecioGridSetup(TextGrid& grid) {
  static const int widths[] = {30, 32, 150, 50, 50, 50, 100, 130, 130};
  static const char* titles[] = {"No.", "Code", "      銘柄", "市場", "上場", "信用", "区分", "最新期日レシオケーター",
                                 "平均レシオケーター"};
  grid = TextGrid(9, 7);
  grid.FixedRows = 1;
  grid.FixedCols = 3;
  for (int c = 0; c < 9; ++c) {
    grid.SetColWidth(c, widths[c]);
    grid.Set(c, 0, titles[c]);
  }
}

platform::Result<int32_t> RecioList(int32_t group, int32_t sort, TextGrid& grid) {
  ListMakeMode = "レシオケーター";
  RecioGridSetup(grid);
  // Group 7 joins two lists by code: the averages come from the master list, the stocks and their
  // order from the saved file. With no such file the current list is shown as it is.
  if (group == 7) {
    const platform::Result<platform::FileLook> saved = TempDatPath.empty()
                                                           ? platform::Result<platform::FileLook>(platform::FileLook{})
                                                           : platform::LookAt(TempDatPath);
    if (!saved) return saved.status();
    if (saved.Value().IsFile()) {
      // The list saved before, with the values of the last run.
      if (platform::Status st = MeigaraListLoad(); !st) return st;
      std::map<int32_t, float> latest;
      for (int32_t i = 1; i <= MeigaraCount; ++i) latest[MeigaraList[i].Code] = MeigaraList[i].RecioValue;
      if (platform::Status st = MeigaraListKeptLoad(TempDatPath); !st) return st;
      for (int32_t i = 1; i <= MeigaraCount; ++i) {
        auto it = latest.find(MeigaraList[i].Code);
        MeigaraList[i].RecioValue = it == latest.end() ? 0.0f : it->second;
      }
    }
  } else {
    if (platform::Status st = MeigaraListLoad(); !st) return st;
    std::vector<int32_t> kept;
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      const auto& r = MeigaraList[i];
      if (r.Jyotai & (8 | 16)) continue;
      if (RecioGroupTakes(group, r)) kept.push_back(i);
    }
    if (kept.empty()) {
      grid.SetRowCount(3);
      grid.Set(2, 1, "有効株数：0");
      NoStockMessage();
      return 0;
    }
    ListKeepFound(kept);
  }
  const int32_t n = MeigaraCount;
  if (n > 1) {
    if (sort == 0) MeigaraSortByRecio(1, n, 1);
    else if (sort == 1) MeigaraSortByRecio(1, n, 0);
    else MeigaraSortByCode(1, n);
  }
  for (int32_t i = 1; i <= n; ++i) {
    int32_t row = i;
    ScreenGridRowSet(grid, row, i);
  }
  // Row 0 holds the titles and rows 1 to n the stocks, so 5 stocks need 7 rows and the count goes
  // into row 6.
  grid.SetRowCount(n + 2);
  grid.ClearRow(n + 1);
  grid.Set(2, n + 1, "有効株数：" + std::to_string(n));
  return n;
}
