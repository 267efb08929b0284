/*
 * Runs the list maker's long screens over the whole master list: basic calculation, results
 * grades, monthly candles and the ten-year price method. Each run loads the list, walks it from
 * index 1, has an evaluating function judge the stock and saves the stock's record through a
 * transaction committed along the way. The evaluators of results read the shared GyosekiBuf, so
 * load, evaluate and save must stay in that order for one stock. Bar screens collect list
 * positions first, and BarsOfEntries fills a vector in the same order. A stop leaves the list file
 * unsaved.
 */
#include "lists/ListMakerScreens.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/ListState.h"
#include "chart/ChartCalParallel.h"
#include "chart/ChartLin.h"
#include "lists/ListMake.h"
#include "lists/ListMakerReport.h"
#include "results/GyosekiCalc.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "store/StoreCommon.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Runs the bars of the given list entries through `compute` on every core;
// false when Esc or Pause stopped it (RunFlag is set again then).
template <class Compute>
platform::Result<bool> BarsOfEntries(const std::vector<int32_t>& entries, AshiType ashi, Compute compute) {
  CurAshi = ashi;
  bool stopped = false;
  // compute may run on several threads at once, so callers size a vector beforehand and let each k
  // write only its own element.
  auto run = ForEachStockBarsParallel(
      int32_t(entries.size()),
      [&](int32_t k, KabukaStockRef& stock) -> platform::Result<bool> {
        platform::ProcessMessages();
        if (RunFlag == 0) {
          // A stop and a real failure both come back as a failed run; this flag tells them apart,
          // so a stop is returned as false and not as an error.
          stopped = true;
          return platform::Status::Error("中断しました。");
        }
        const auto& r = MeigaraList[entries[size_t(k)]];
        stock = {r.Code, r.Slot};
        return true;  // a stock without bars is evaluated on empty bars
      },
      [&](int32_t k, const BarArrayType& bars, int32_t loaded) { compute(k, bars, loaded); });
  if (stopped) {
    RunFlag = 1;
    return false;
  }
  if (!run) return run.status();
  return true;
}

// Record 1 of a group-1 price file (the store's header) into `h`; left
// zero when there is no such file or it is too short. A file that cannot be
// looked at, opened or read is a failure naming it.
platform::Status HeaderRead(const std::string& path, KabukaHeaderRecordType& h) {
  h = KabukaHeaderRecordType{};
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) return there.status();
  if (!there.Value()) return {};
  platform::RecordFile f(sizeof(KabukaHeaderRecordType));
  if (platform::Status st = f.OpenRead(path); !st) return st;
  const platform::Result<bool> read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  // Cleared again so the result does not depend on what a short read left in h.
  if (!read.Value()) h = KabukaHeaderRecordType{};
  return {};
}

// Pumps messages so that a key press can reach RunFlag during the walk. Setting the flag back
// consumes the stop: a second call would return false, so the caller must record the answer at
// once.
bool Stopped() {
  platform::ProcessMessages();
  if (RunFlag != 0) return false;
  RunFlag = 1;
  return true;
}

}  // namespace

// ---- basic calculation ---------------------------------------------------------------------------

double KeijoGrowth(int32_t j, int32_t f) {
  // Percent change rounded to a tenth before it is compared: 100 to 130 gives 300 tenths, then
  // 30.0, which just meets the limit of 30 in KisoEvaluate. j must not be 0, since both formulas
  // divide by it.
  if (j > 0) return std::nearbyint((double(f) / j - 1) * 1000) * 0.1;
  // For a negative j this comes down to f as a percentage of the size of j: -100 to 50 gives 50,
  // and -100 to -50 gives -50.
  return std::nearbyint(((double(f) - j) / j + 1) * 1000) * (-0.1);
}

// Judges one stock in stages; each early return keeps the marks set so far, so the order of the
// tests matters. GyosekiBuf must already hold this stock's rows, because nothing is loaded here.
KisoVerdict KisoEvaluate(const MeigaraRecordType& r, const MeigaraDataRecordType& data, int32_t lowLimit) {
  KisoVerdict v;
  if (r.Jyotai & (8 | 16)) return v;
  if (r.Jika <= 0) return v;
  const uint8_t t = r.Torihiki;
  // KisoCalcRun reads the results rows under a wider test than this one. If this test is loosened,
  // that one must follow, or the rows of an earlier stock would be judged.
  const bool market = (((t & 2) && (t & 8)) || ((t & 4) && (t & 8))) && (r.Shijo & 1) && r.Code > 1300 &&
                      r.Code != 1319;
  // Set before the market test, so a priced stock outside the market is still saved though not
  // evaluated.
  v.saveData = true;
  if (!market) return v;
  v.evaluated = true;
  int32_t base = 100, j = 0;
  // The buffer has two halves, 101..200 and 1..100, and the upper one wins when it has any row of
  // Kubun 4. With the last such row at 198, j is 198, base 100 and f 200.
  for (int32_t k = 200; k >= 101 && j == 0; --k)
    if (GyosekiBuf[k].Kubun == 4) j = k;
  if (j == 0) {
    base = 0;
    for (int32_t k = 100; k >= 1 && j == 0; --k)
      if (GyosekiBuf[k].Kubun == 4) j = k;
  }
  // No settled period in either half: the settled figures read as an empty
  // row (row 0 is the sorts' swap slot and holds whatever was swapped last).
  static const GyosekiRecordType kEmptyRow{};
  auto row = [](int32_t k) -> const GyosekiRecordType& { return k == 0 ? kEmptyRow : GyosekiBuf[k]; };
  const int32_t f = base + 100;
  const auto& F = GyosekiBuf[f];
  // Keeps the row of Kubun 4 for the Bps comparison below, since j may move on the next lines.
  const int32_t found = j;
  if (0 < row(j).Bps && row(j).Bps < F.Bps) v.faiBits |= 1;
  // With a gap of two years or more, the row directly before f is compared instead, whatever its
  // Kubun: f 200 gives j 199.
  if (YearOf(F.Kessanki) - YearOf(row(j).Kessanki) >= 2) j = base + 99;
  for (int32_t k = j; k >= base + 1; --k) {
    if (GyosekiBuf[k].Kubun != 2) continue;
    if (0 < GyosekiBuf[k].Bps && GyosekiBuf[k].Bps < row(found).Bps) v.faiBits |= 2;
    // Only the nearest row of Kubun 2 is compared; older ones are not looked at.
    break;
  }
  const auto& J = row(j);
  v.j = j;
  v.f = f;
  const bool profitF = F.Keijo > 0 && F.Rieki > 0;
  if ((J.Keijo < 0 || J.Rieki < 0) && profitF) v.screenMark |= 1;
  if (F.Bps > r.Jika && profitF) v.screenMark |= 2;
  if (J.Keijo != 0) {
    v.growthTested = true;
    v.growth = KeijoGrowth(J.Keijo, F.Keijo);
    if (v.growth >= 30) v.screenMark |= 0x80;
  }
  // A price above the limit ends here with only bits 1, 2 and 0x80 possible. A limit of 0 ends it
  // for every stock, as prices of 0 or less have already returned.
  if (r.Jika > lowLimit) return v;
  v.belowAverage = true;
  v.screenMark |= 4;
  if (r.GyosekiKubun & 1) return v;
  // A negative Shihonkin counts in hundreds: -50 becomes 5000, comparable with the positive
  // values.
  const int32_t s = data.Shihonkin < 0 ? -100 * data.Shihonkin : data.Shihonkin;
  v.capital = s;
  if (s >= 50000) return v;
  const double epsGain = double(F.Eps) - double(J.Eps);
  if (s < 5000 && data.HakkoKabusu < 200000 && F.Eps > 0 && F.Haitou > 0 && profitF) v.screenMark |= 0x20;
  // Only a candidate: bit 0x10 also needs the half-year range, which KisoCalcRun works out from
  // the daily bars after its walk.
  if (profitF && F.Eps > 0 && epsGain >= 5.0) v.dovraneCandidate = true;
  // Needs one of the bits 0x80, 1 or 2 set further up, so this test must stay after them.
  if (profitF && data.HakkoKabusu < 200000 && F.Eps > 0 && F.Haitou > 0 && (v.screenMark & (0x80 | 1 | 2)))
    v.screenMark |= 8;
  if (data.Eps > 0 && epsGain >= 5.0 && s >= 3000 && s <= 7000 && profitF) v.screenMark |= 0x40;
  return v;
}

float HalfYearRange(const BarArrayType& bars, int32_t loaded) {
  // A count outside 1..1000 is read as a full set of bars.
  if (loaded < 1 || loaded > 1000) loaded = 1000;
  // 182.625 days is half of 365.25. The search starts at bar 860, so at most the last 141 bars are
  // looked at, even if half a year holds more.
  const double from = double(bars[loaded].Date) - 182.625;
  int32_t i = 860;
  while (i <= loaded && double(bars[i].Date) < from) ++i;
  int32_t highest = 0, lowest = 214783647;
  for (; i <= loaded; ++i) {
    const int32_t c = bars[i].Close;
    if (c > highest) highest = c;
    // Zero closes are left out of the low, which also keeps the divisor from being 0. With no
    // usable close the result is 0 over the large start value, thus 0, and fails the 1.3 test.
    if (c != 0 && c < lowest) lowest = c;
  }
  return float(highest) / float(lowest);
}

platform::Result<ScreenRunOutcome> KisoCalcRun(platform::Canvas* canvas) {
  ScreenRunOutcome out;
  ListMakeMode = "基礎計算";
  RunFlag = 1;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  // The path is taken before the walk pumps messages, so the save at the end names the list that
  // was loaded.
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  // Sorting comes before any index is stored: verdicts and dovrane hold list positions, which a
  // later sort would make wrong.
  if (MeigaraCount > 1) MeigaraSortByCode(1, MeigaraCount);
  CurAshi = AshiType::Day;
  CurBarIndex = 1000;
  int32_t slot1002 = 2;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == 1002) slot1002 = MeigaraList[i].Slot;
  // half the newest TOPIX close: one that cannot be read stops the run before anything is written
  const platform::Result<std::optional<int32_t>> topix = KabukaRingCloseRead(1002, slot1002, 0);
  if (!topix) return topix.status();
  // Integer half, so 1501 gives 750. Without a close the limit is 0 and no stock gets past the
  // price test.
  const int32_t lowLimit = topix.Value().value_or(0) / 2;
  KisoReport report(canvas);

  // One element more than the count, because list positions start at 1.
  std::vector<KisoVerdict> verdicts(size_t(MeigaraCount) + 1);
  std::vector<int32_t> dovrane;
  platform::Transaction tx;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (Stopped()) {
      out.stopped = true;
      break;
    }
    MeigaraRecordType& r = MeigaraList[i];
    CurMeigaraIndex = i;
    CurMeigaraCode = r.Code;
    CurMeigaraSlot = r.Slot;
    // Cleared before the exclusion test, so an excluded stock does not keep marks of an earlier
    // run.
    r.ScreenMark = 0;
    if (r.Jyotai & (8 | 16)) continue;
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    // KisoEvaluate's bits are only OR-ed in below, so the old ones must go first.
    r.FaiFlags1 &= uint8_t(~3);
    r.Flags75 &= uint8_t(~4);
    if (r.Jika > 0 && (r.Torihiki & 8) && (r.Shijo & 1)) {
      uint8_t flags = 0;
      if (platform::Status st = GyosekiRead(r.Code, r.Slot, flags); !st) return st;
    }
    KisoVerdict v = KisoEvaluate(r, MeigaraData, lowLimit);
    r.ScreenMark = v.screenMark;
    r.FaiFlags1 |= v.faiBits;
    if (v.belowAverage) r.Flags75 |= 4;
    if (v.evaluated) ++out.counted;
    report.Stock(r, MeigaraData, v);
    if (v.dovraneCandidate) dovrane.push_back(i);
    verdicts[size_t(i)] = v;
    if (v.saveData) {
      // the stock of this step, not the shared current one
      const store::WriteSubject walked = store::RunStockSubject(r.Code, r.Slot);
      if (platform::Status st = MeigaraDataSave(walked); !st) return st;
    }
    if (platform::Status st = tx.CommitIfDue(); !st) return st;
  }
  if (!out.stopped) {
    // The Dovrane screen's half-year range over the daily bars.
    std::vector<float> range(dovrane.size());
    auto run = BarsOfEntries(dovrane, AshiType::Day, [&](int32_t k, const BarArrayType& bars, int32_t loaded) {
      range[size_t(k)] = HalfYearRange(bars, loaded);
    });
    if (!run) return run.status();
    if (!run.Value()) {
      out.stopped = true;
    } else {
      for (size_t k = 0; k < dovrane.size(); ++k) {
        // A high of 650 over a low of 500 gives 1.3 and is kept; anything lower is dropped.
        if (range[k] < 1.3f) continue;
        MeigaraRecordType& r = MeigaraList[dovrane[k]];
        r.ScreenMark |= 0x10;
        report.Dovrane(r, verdicts[size_t(dovrane[k])], range[k]);
      }
    }
  }
  if (!out.stopped) {
    report.Done();
    if (platform::Status st = MeigaraListSave(list); !st) return st;
  }
  // Also reached after a stop: stock records written up to then are committed, while the list file
  // with its marks is not saved.
  if (platform::Status st = tx.Commit(); !st) return st;
  return out;
}

// ---- results grades ------------------------------------------------------------------------------

uint8_t SeisekiGrade(int32_t& forecastRow) {
  // Stays 0 when the stock cannot be graded; SeisekiRun takes that as the sign to write nothing.
  forecastRow = 0;
  // Row 0 is the sorts' swap slot: a stock without a settled period compares with an empty row.
  GyosekiBuf[0] = GyosekiRecordType{};
  int32_t base = 100, j = 0;
  for (int32_t k = 200; k >= 101 && j == 0; --k)
    if (GyosekiBuf[k].Kubun == 4) j = k;
  if (j == 0) {
    base = 0;
    for (int32_t k = 100; k >= 1 && j == 0; --k)
      if (GyosekiBuf[k].Kubun == 4) j = k;
  }
  const int32_t f = base + 100;
  // The newest row of Kubun 4 is f itself, so there is no earlier row to compare it with.
  if (j == f) return 0;
  const uint16_t fDate = GyosekiBuf[f].Kessanki;
  // With a gap of exactly two years, the nearest row dated before f takes the place of j, whatever
  // its Kubun.
  if (YearOf(fDate) - YearOf(GyosekiBuf[j].Kessanki) == 2) {
    for (int32_t k = f; k >= j; --k)
      if (GyosekiBuf[k].Kessanki < fDate) {
        j = k;
        break;
      }
  }
  GyosekiZouekirituCalc(f, j);
  const int32_t grade = GyosekiSeisekiCalc(f, j);
  GyosekiBuf[f].Seiseki = uint8_t(grade);
  // Set before the price estimate, so a failure there still leaves a graded stock.
  forecastRow = f;
  try {
    YosouKabukaCalc();
  } catch (...) {
    MeigaraData.YosoKabuka = 0;  // unusable figures: no expected price
  }
  uint8_t kubun = uint8_t(grade);
  // The count starts at 1 for row f itself. Four more rows of Kubun 4 or 2 without a dividend make
  // five and turn the grade into 1; a paid dividend ends the search. The Seiseki stored in row f
  // keeps the grade from before this change.
  if (GyosekiBuf[f].Haitou == 0) {
    int32_t counter = 1;
    for (int32_t k = base + 99; k >= base + 1; --k) {
      const auto& row = GyosekiBuf[k];
      if (row.Kubun != 4 && row.Kubun != 2) continue;
      if (row.Haitou > 0) break;
      if (++counter >= 5) {
        kubun = 1;
        break;
      }
    }
  }
  return kubun;
}

platform::Result<ScreenRunOutcome> SeisekiRun(platform::Canvas* canvas) {
  ScreenRunOutcome out;
  ListMakeMode = "成績計算";
  RunFlag = 1;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  SeisekiReport report(canvas);
  platform::Transaction tx;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    if (Stopped()) {
      out.stopped = true;
      break;
    }
    MeigaraRecordType& r = MeigaraList[i];
    r.GyosekiKubun = 0;
    // The test takes the list position, not the code. The grade is already cleared above, so
    // entries skipped here end up with 0.
    if (!IsStockCode(i)) continue;
    CurMeigaraIndex = i;
    CurMeigaraCode = r.Code;
    CurMeigaraSlot = r.Slot;
    // Only bit 8 excludes a stock here; the other screens leave out bit 16 as well.
    if (r.Jyotai & 8) continue;
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    CurAshi = AshiType::Day;
    uint8_t flags = 0;
    if (platform::Status st = GyosekiRead(r.Code, r.Slot, flags); !st) return st;
    // One call for each half of the buffer, with the same 0 and 100 that SeisekiGrade uses as
    // base.
    GyosekiTidy(0);
    GyosekiTidy(100);
    int32_t f = 0;
    const uint8_t kubun = SeisekiGrade(f);
    if (f != 0) {
      r.GyosekiKubun = kubun;
      ++out.counted;
      // the stock of this step, whose rows were read above
      const store::WriteSubject walked = store::RunStockSubject(r.Code, r.Slot);
      if (platform::Status st = GyosekiWrite(walked); !st) return st;
      if (platform::Status st = MeigaraDataSave(walked); !st) return st;
    }
    // Called for ungraded stocks too; they are counted as grade 0.
    report.Stock(r, r.GyosekiKubun);
    if (platform::Status st = tx.CommitIfDue(); !st) return st;
  }
  if (!out.stopped) {
    report.Done();
    if (platform::Status st = MeigaraListSave(list); !st) return st;
  }
  if (platform::Status st = tx.Commit(); !st) return st;
  return out;
}

// ---- monthly candles ---------------------------------------------------------------------------------

uint8_t TukiashiMarks(const BarArrayType& bars, int32_t last) {
  // The k >= 1 test keeps the look back over earlier bars from running before the first one.
  auto up = [&](int32_t k) { return k >= 1 && bars[k].Open < bars[k].Close; };
  auto down = [&](int32_t k) { return k >= 1 && bars[k].Open > bars[k].Close; };
  uint8_t m = 0;
  const auto& b = bars[last];
  // The difference is taken in 64 bits so that it cannot overflow. A bar from 100 to 101 gets this
  // mark and still counts as rising below.
  if (b.Open != 0 && b.Close != 0 && std::abs(int64_t(b.Open) - b.Close) <= 1) m |= 1;
  // The rising marks build on each other: three bars give 2, five give 2 + 4 = 6 and six give 14.
  if (up(last) && up(last - 1) && up(last - 2)) {
    m |= 2;
    if (up(last - 3) && up(last - 4)) {
      m |= 4;
      if (up(last - 5)) m |= 8;
    }
  }
  if (down(last) && down(last - 1)) m |= 16;
  return m;
}

// Bar 1000 is judged only when the newest day closes its month; otherwise the month is still
// running and the bar before it is the last complete one.
int32_t TukiashiLastBar(int32_t newestDay) { return newestDay == MonthLastTradingDay(newestDay) ? 1000 : 999; }

platform::Result<ScreenRunOutcome> TukiashiHyokaRun(platform::Canvas* canvas) {
  ScreenRunOutcome out;
  ListMakeMode = "月足評価";
  RunFlag = 1;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  // The newest read day (daily header) and the monthly ring position (monthly header).
  KabukaHeaderRecordType day{}, month{};
  if (platform::Status st = HeaderRead(DataFolder + "株日_1.DAY", day); !st) return st;
  if (platform::Status st = HeaderRead(DataFolder + "株月_1.MON", month); !st) return st;
  const int32_t newest = day.LastDate;
  const int32_t last = TukiashiLastBar(newest);
  TukiashiReport report(canvas, newest, MonthLastTradingDay(newest), month.RingPos);

  std::vector<int32_t> tested;
  // The walk below must leave out exactly the same entries, because it takes the marks one by one
  // in this order.
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (!(MeigaraList[i].Jyotai & (8 | 16))) tested.push_back(i);
  std::vector<uint8_t> marks(tested.size());
  auto run = BarsOfEntries(tested, AshiType::Month, [&](int32_t k, const BarArrayType& bars, int32_t) {
    marks[size_t(k)] = TukiashiMarks(bars, last);
  });
  if (!run) return run.status();
  if (!run.Value()) {
    // All bars are judged before the first write, so a stop here leaves the files as they were.
    out.stopped = true;
    return out;
  }
  platform::Transaction tx;
  size_t next = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    MeigaraRecordType& r = MeigaraList[i];
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    if (r.Jyotai & (8 | 16)) {
      r.FaiFlags3 = 0;
      continue;
    }
    const uint8_t m = marks[next++];
    // Replaces only the five candle bits: 0xA3 with new marks 6 becomes 0xA6. An excluded stock
    // has the whole byte cleared instead.
    r.FaiFlags3 = uint8_t((r.FaiFlags3 & ~0x1F) | m);
    ++out.counted;
    // the stock of this step, whose record was read above
    const store::WriteSubject walked = store::RunStockSubject(r.Code, r.Slot);
    if (platform::Status st = MeigaraDataSave(walked); !st) return st;
    report.Stock(i, r, m);
    if (platform::Status st = tx.CommitIfDue(); !st) return st;
  }
  report.Done();
  if (platform::Status st = MeigaraListSave(list); !st) return st;
  if (platform::Status st = tx.Commit(); !st) return st;
  return out;
}

// ---- yearly 10-year method ------------------------------------------------------------------------------

void Nenashi10Year(const BarArrayType& bars, int32_t out[6]) {
  // Zeros first, so a stock with too few usable years returns six zeros.
  for (int k = 0; k < 6; ++k) out[k] = 0;
  int32_t n = 0;
  double sumHL = 0, sumLH = 0, m = 0, s = 30000;
  // Bars 90..99 are the ten years before bar 100, which stays out of the averages because the
  // prices are projected onto it.
  for (int32_t i = 90; i <= 99; ++i) {
    const auto& b = bars[i];
    if (b.Date == 0 || b.Low <= 0 || b.High <= 0) continue;
    ++n;
    const double hl = double(b.High) / b.Low, lh = double(b.Low) / b.High;
    sumHL += hl;
    sumLH += lh;
    if (hl > m) m = hl;
    if (lh < s) s = lh;
  }
  // All ten years must be usable; one empty bar or a low of 0 ends the calculation.
  if (n <= 9) return;
  const double a = sumHL / n, b = sumLH / n;
  // A low times the average high/low ratio gives a projected high, and a high times the average
  // low/high ratio a projected low. If each year's high was twice its low, a is 2 and b 0.5: bar
  // 100 with low 300 and high 500 gives 600 and 250. The last two values use the widest ratios of
  // the ten years instead of the averages.
  out[0] = ChartTrunc(bars[99].Low * a);
  out[1] = ChartTrunc(bars[99].High * b);
  out[2] = ChartTrunc(bars[100].Low * a);
  out[3] = ChartTrunc(bars[100].High * b);
  out[4] = ChartTrunc(bars[100].Low * m);
  out[5] = ChartTrunc(bars[100].High * s);
}

platform::Result<ScreenRunOutcome> Nenashi10YearRun(platform::Canvas* canvas) {
  ScreenRunOutcome out;
  ListMakeMode = "年足法";
  RunFlag = 1;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  CurBarIndex = 100;
  NenashiReport report(canvas);
  std::vector<int32_t> tested;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const auto& r = MeigaraList[i];
    if (r.Code != 6648 && !(r.Jyotai & (8 | 16))) tested.push_back(i);
  }
  std::vector<std::array<int32_t, 6>> prices(tested.size());
  auto run = BarsOfEntries(tested, AshiType::Year, [&](int32_t k, const BarArrayType& bars, int32_t) {
    Nenashi10Year(bars, prices[size_t(k)].data());
  });
  if (!run) return run.status();
  if (!run.Value()) {
    out.stopped = true;
    return out;
  }
  platform::Transaction tx;
  size_t next = 0;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& r = MeigaraList[i];
    // Left out before anything is loaded, so its stored values stay as they are, whereas stocks
    // excluded by Jyotai get theirs set to 0 and saved.
    if (r.Code == 6648) continue;
    if (platform::Status st = MeigaraDataLoad(r.Code); !st) return st;
    if (r.Jyotai & (8 | 16)) {
      for (int k = 0; k < 6; ++k) MeigaraData.HikakuRatio[k] = 0;
    } else {
      report.Stock(i, r);
      for (int k = 0; k < 6; ++k) MeigaraData.HikakuRatio[k] = prices[next][size_t(k)];
      // Moves on only for tested stocks, which keeps prices in step with the list.
      ++next;
      ++out.counted;
    }
    // the stock of this step, whose record was read above
    const store::WriteSubject walked = store::RunStockSubject(r.Code, r.Slot);
    if (platform::Status st = MeigaraDataSave(walked); !st) return st;
    if (platform::Status st = tx.CommitIfDue(); !st) return st;
  }
  report.Done();
  // The list itself is not saved here, because the results go only into the stock records.
  if (platform::Status st = tx.Commit(); !st) return st;
  return out;
}
