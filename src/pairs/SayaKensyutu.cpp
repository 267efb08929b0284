/*
 * Scans the open pair list against loaded price series to find pairs to close, to rank or reverse
 * pairs by an indicator, to release their marks, and to fill a summary grid. The detections share
 * one path: a loader fills 1000 spread bars per pair, ForEachPair judges them in parallel into
 * separate slots, and the results go into SayaListTable afterwards on the calling thread. A build
 * that fails therefore leaves the pair records as they were. The shared state is the open list
 * with its path and current index, SayaTeisu for the settings, and RunFlag for stopping. The
 * ranking functions expect a loaded list and check it before they start.
 */
#include "pairs/SayaKensyutu.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Parallel.h"
#include "store/ListIO.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
// Rounds toward zero, so a gain and a loss of the same size give the same magnitude: 2.7 becomes 2
// and -2.7 becomes -2.
int64_t Trunc(double x) { return int64_t(std::trunc(x)); }

// Pairs 1..count: the series built one after another in list order (the
// build reads the price files), then judged on every core; `judge` writes
// only its own result slot. `want` says which pairs need a series. False
// when `stop` stopped it; the first failure of a build (a file that could
// not be read) ends it, and nothing is judged.
template <class R, class W, class F>
platform::Result<bool> ForEachPair(std::vector<R>& out, const SayaSeriesLoader& load,
                                   const std::function<bool()>& stop, W want, F judge) {
  const int32_t count = SayaListCount;
  // Slot n belongs to pair n and slot 0 stays unused. A pair that is skipped or has no series
  // keeps the default R, so R{} must mean "no result" to the caller.
  out.assign(size_t(count + 1), R{});
  std::vector<SayaKSeriesType> series(size_t(count + 1), SayaKSeriesType{std::vector<SayaKBarType>()});
  std::vector<char> have(size_t(count + 1), 0);
  for (int32_t n = 1; n <= count; ++n) {
    if (stop && stop()) return false;
    const SayaPairRecordType& p = SayaListTable[n];
    if (!want(p) || !load) continue;
    // Bars run from 1 to 1000. The loader writes by index and does not resize, so the 1001
    // elements must exist before it is called.
    series[size_t(n)].Bars.assign(1001, SayaKBarType{});
    const platform::Result<bool> built = load(p, series[size_t(n)]);
    if (!built) return built.status();
    have[size_t(n)] = built.Value() ? 1 : 0;
  }
  // All series stay in memory until the last pair is judged. The judges read SayaListTable at the
  // same time, so a judge must not write to the list or to other shared state.
  platform::ParallelRun([&] {
    tbb::parallel_for(int32_t(1), count + 1, [&](int32_t n) {
      if (have[size_t(n)]) out[size_t(n)] = judge(SayaListTable[n], series[size_t(n)]);
    });
  });
  return true;
}
}  // namespace

// Judges bar e of one open pair and returns the first rule that holds: target, the two low profit
// rules, stop loss, period, loss recovery. The order decides which rule is reported when several
// hold on the same bar. The target has no enabling flag; the others are tested only when their
// bits are set.
SayaKessaiRule SayaKessaiJudge(const SayaPairRecordType& p, const SayaKSeriesType& s, int32_t e,
                               const SayaTeisuRecordType& t) {
  if (e < 1 || e >= int32_t(s.Bars.size())) return SayaKessaiRule::None;
  const SayaKBarType& bar = s.Bars[size_t(e)];
  const int32_t entry = p.ShikakeDate;
  // The bar must be dated after the entry, so nothing is reported on the entry day itself.
  if (entry == 0 || bar.Date == 0 || entry >= bar.Date) return SayaKessaiRule::None;
  // Bit 1 of Flags means the recorded entry prices are in the opposite leg order from the series.
  // They are exchanged here so that PA goes with TaniA, UnitA and CloseA.
  const bool swapped = (p.Flags & 1) != 0;
  const int64_t PA = swapped ? p.ShikakeKabukaB : p.ShikakeKabukaA;
  const int64_t PB = swapped ? p.ShikakeKabukaA : p.ShikakeKabukaB;
  const double TA = s.TaniA, TB = s.TaniB, UA = s.UnitA, UB = s.UnitB;
  const int64_t vA = Trunc(double(PA) * TA * UA * 0.01), vB = Trunc(double(PB) * TB * UB * 0.01);
  // Each leg is cut to whole thousands before scaling. With vA 50000 and vB 40000 this gives 5000
  // - 4000 = 1000, the entry spread on the scale that is compared with SayaClose.
  const int64_t S0 = (vA / 1000) * 100 - (vB / 1000) * 100;
  // d is the direction of the position: 1 gains when the spread rises, -1 when it falls.
  // Multiplying by d lets one comparison serve both.
  const int64_t d = (p.Flags & 2) ? -1 : 1;
  // A tenth of the mean leg value, the same scale as S0, on which the percentage settings work.
  // Legs of 50000 and 40000 give 4500.
  const int64_t base = Trunc(double(vA + vB) * 0.1 * 0.5);
  const int64_t C = bar.SayaClose;
  // target
  const int64_t T = S0 + d * Trunc(double(t.MokuhyoRatio) * double(base) * 0.01);
  // The close must go past the target; touching it is not enough. With S0 1000, base 4500 and a
  // ratio of 5, the distance is 225: a rising position needs a close above 1225, a falling one a
  // close below 775.
  if ((T - C) * d < 0) return SayaKessaiRule::Target;
  const int64_t cA = Trunc(double(bar.CloseA) * TA * UA * 0.01), cB = Trunc(double(bar.CloseB) * TB * UB * 0.01);
  // Profit in leg value, not in spread units: the change of leg A less the change of leg B, signed
  // by the direction.
  const int64_t P = ((cA - vA) - (cB - vB)) * d;
  // low profit with the annual rate
  if ((t.KessaiFlags & 0x60) && P > 0) {
    const int64_t half = Trunc(double(vA + vB) * 0.5);
    // The day count is one less than the date difference, so it is 0 on the day after entry. The
    // rule below rejects that, which also avoids a division by zero.
    const int32_t days = bar.Date - entry - 1;
    auto rule = [&](int32_t teiri, int32_t nenri) {
      const int64_t T1 = S0 + d * Trunc(double(teiri) * double(base) * 0.01);
      if ((T1 - C) * d >= 0 || days <= 0 || half == 0) return false;
      // Annual return in whole percent on the mean leg value. A profit of 900 on 45000 over 73
      // days is 0.02 / 73 * 365.25 * 100, about 10.007, cut to 10, which meets a Nenri of 10 but
      // not 11.
      const int64_t R = Trunc(double(P) / double(half) / double(days) * 365.25 * 100);
      return R >= nenri;
    };
    if ((t.KessaiFlags & 0x20) && rule(t.Teiri1, t.Nenri1)) return SayaKessaiRule::LowProfit1;
    if ((t.KessaiFlags & 0x40) && rule(t.Teiri2, t.Nenri2)) return SayaKessaiRule::LowProfit2;
  }
  // withdrawal
  if (t.TettaiFlags & 0x01) {
    // The withdrawal rules need the master bit 0x01 as well as their own bit. The stop loss
    // mirrors the target on the losing side and also needs the close to go past the line.
    if (t.TettaiFlags & 0x04) {
      const int64_t L = S0 - d * Trunc(double(t.SongiriRatio) * double(base) * 0.01);
      if ((L - C) * d > 0) return SayaKessaiRule::StopLoss;
    }
    // Counted in calendar days from the entry: entry day 1000 with 30 days holds from the first
    // bar dated 1030 or later. As this comes before loss recovery, it is the rule reported when
    // both hold.
    if ((t.TettaiFlags & 0x02) && bar.Date >= entry + t.TorikumiDays) return SayaKessaiRule::Period;
    if ((t.TettaiFlags & 0x20) && bar.Date >= entry + t.LossRecoverDays && P >= 0) return SayaKessaiRule::LossRecover;
  }
  return SayaKessaiRule::None;
}

platform::Result<bool> SayaKessaiDetect(const SayaSeriesLoader& load, int32_t e, std::vector<SayaKessaiRule>* hits,
                                        const std::function<bool()>& stop) {
  // The bar is copied into the result because the series are released when ForEachPair returns,
  // before the list is updated.
  struct Out {
    SayaKessaiRule rule = SayaKessaiRule::None;
    SayaKBarType bar;
  };
  std::vector<Out> out;
  // One copy of the settings serves the whole run, so all pairs are judged by the same values.
  const SayaTeisuRecordType t = SayaTeisu;
  const platform::Result<bool> done = ForEachPair(out, load, stop, [](const SayaPairRecordType& p) { return p.ShikakeDate != 0; },
                                [&](const SayaPairRecordType& p, const SayaKSeriesType& s) {
    Out o;
    o.rule = SayaKessaiJudge(p, s, e, t);
    if (o.rule != SayaKessaiRule::None) o.bar = s.Bars[size_t(e)];
    return o;
  });
  if (!done || !done.Value()) return done;
  // Sized like the list with slot 0 unused, so the caller can index it by list position. It is
  // filled only after a completed run; a stop or an error leaves it as it was.
  if (hits) hits->assign(size_t(SayaListCount + 1), SayaKessaiRule::None);
  for (int32_t n = 1; n <= SayaListCount; ++n) {
    const Out& o = out[size_t(n)];
    if (hits) (*hits)[size_t(n)] = o.rule;
    // A pair without a hit keeps the provisional exit it already had. To start from none, the
    // marks have to be released beforehand.
    if (o.rule == SayaKessaiRule::None) continue;
    SayaPairRecordType& p = SayaListTable[n];
    const bool swapped = (p.Flags & 1) != 0;
    p.KariKessaiDate = o.bar.Date;
    // Bar prices are in series order, while the record keeps its own leg order; this undoes the
    // exchange made in SayaKessaiJudge.
    p.KariKessaiKabukaA = swapped ? o.bar.CloseB : o.bar.CloseA;
    p.KariKessaiKabukaB = swapped ? o.bar.CloseA : o.bar.CloseB;
  }
  return true;
}

// Makes the list at path the open list, detects exits on bar e and saves. An absent file or an
// empty list counts as success with nothing done.
platform::Status SayaKessaiKensyutu(const std::string& path, const SayaSeriesLoader& load, int32_t e) {
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  // the run writes the list it loads
  const store::WriteSubject list = store::WholeListSubject(path);
  SayaListPath = path;
  if (platform::Status st = SayaListLoad(); !st) return st;
  if (SayaListCount == 0) return {};
  // RunFlag must be set before the run, since 0 is the stop signal that is polled before each
  // pair's series is built.
  RunFlag = 1;
  const platform::Result<bool> done = SayaKessaiDetect(load, e, nullptr, [] { return RunFlag == 0; });
  if (!done) return done.status();
  // A stopped run has written no hits to the table, so there is nothing to save. RunFlag goes back
  // to 1 so that the stop does not carry over.
  if (!done.Value()) {
    RunFlag = 1;
    return {};
  }
  // 実行時鞘チャート表示: every pair's chart drawn in list order, its hit shown
  if (SayaTeisu.OutputFlags & 0x04) {
    // Stopping here ends only the drawing. The hits are already in the table and are still saved
    // below.
    for (int32_t n = 1; n <= SayaListCount && RunFlag != 0; ++n) {
      CurSayaIndex = n;
      nav::Call(nav::SayaChartReload);
    }
  }
  return SayaListSave(list);
}

std::string SayaTenpaiTextOf(const SayaPairRecordType& p) {
  if (p.KariKessaiDate == 0) return {};
  return "決裁 " + DateToYmdPad(p.KariKessaiDate);
}

namespace {
// Loads the list as the open list, releases every mark and saves it. ClearMarksInFile differs in
// that it leaves the open list and its path alone.
platform::Status ClearMarks(const std::string& path) {
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  const store::WriteSubject list = store::WholeListSubject(path);
  SayaListPath = path;
  if (platform::Status st = SayaListLoad(); !st) return st;
  for (int32_t n = 1; n <= SayaListCount; ++n) {
    SayaPairRecordType& p = SayaListTable[n];
    // Flags must go together with the entry prices: bit 1 says in which leg order they were
    // recorded, and bit 2 gives the direction of the position.
    p.Flags = 0;
    p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
    p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
    p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
  }
  return SayaListSave(list);
}

// The marks of a list file released in its bytes: the open list in memory is
// not touched. A missing file does nothing.
platform::Status ClearMarksInFile(const std::string& path, bool all) {
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  // The file is an array of equal records. Record 0 is the head, whose Number gives the pair
  // count, and pair i starts at i * rec.
  constexpr size_t rec = sizeof(SayaPairRecordType);
  if (bytes.size() < rec) return {};
  SayaPairRecordType head{};
  std::memcpy(&head, bytes.data(), rec);
  bool changed = false;
  // Bounded by both the head's count and the bytes present. With Number 3 but only three records
  // in the file, head included, pairs 1 and 2 are handled and the third is not read.
  for (int32_t i = 1; i <= head.Number && size_t(i + 1) * rec <= bytes.size(); ++i) {
    SayaPairRecordType p{};
    // Copied out and back with memcpy because a position in the string need not be aligned for the
    // record type.
    std::memcpy(&p, bytes.data() + size_t(i) * rec, rec);
    if (p.PairCode == SayaDeletedCode) continue;
    // Without `all` only the provisional exit is released; the flags, the entry and the real exit
    // stay.
    if (all) {
      p.Flags = 0;
      p.ShikakeDate = p.ShikakeKabukaA = p.ShikakeKabukaB = 0;
      p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
    }
    p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
    std::memcpy(bytes.data() + size_t(i) * rec, &p, rec);
    changed = true;
  }
  // Any pair that is not deleted causes a write, even if its marks were already 0. A list with
  // none is left as it is on disk.
  return changed ? platform::WriteFileAtomic(path, bytes) : platform::Status{};
}
}  // namespace

platform::Status SayaListChushutuClear(const std::string& path) { return ClearMarks(path); }
platform::Status SayaListKariKessaiClear(const std::string& path) { return ClearMarksInFile(path, false); }

platform::Status SayaAllChushutuClear() {
  // every list released in one save
  platform::Status st;
  {
    // The lists 鞘保有 and 鞘仕掛 lose only their provisional exits; the other six lose all marks. The
    // first failure skips the remaining lists, and Commit is reached only when all eight
    // succeeded.
    platform::Transaction tx;
    for (const char* n : {"鞘保有.TRY", "鞘仕掛.TRY"})
      if (st) st = SayaListKariKessaiClear(SayaFolder + n);
    for (const char* n : {"鞘注目.TRY", "鞘任意.TRY", "鞘買候補.TRY", "鞘同業種.TRY", "鞘相関.TRY", "鞘基本.TRY"})
      if (st) st = ClearMarksInFile(SayaFolder + n, true);
    if (st) st = tx.Commit();
  }
  if (!st) return st;
  // the basic list becomes the open list; without one the open list stays,
  // read again when it was one of the lists released
  const std::string kihon = SayaFolder + "鞘基本.TRY";
  // The files were changed without touching memory, so an open list among them still holds its old
  // marks. 鞘基本 is not in this loop because it is loaded below whenever its file exists.
  const std::string open = SayaListPath;
  bool released = false;
  for (const char* n : {"鞘保有.TRY", "鞘仕掛.TRY", "鞘注目.TRY", "鞘任意.TRY", "鞘買候補.TRY", "鞘同業種.TRY", "鞘相関.TRY"})
    released = released || open == SayaFolder + n;
  const platform::Result<platform::FileLook> basic = platform::LookAt(kihon);
  if (!basic) return basic.status();  // the open list stays
  if (basic.Value().IsFile()) {
    SayaListPath = kihon;
    return SayaListLoad();
  }
  if (released) return SayaListLoad();
  return {};
}

// Returns -1 when there is no readable file and 0 when the file is too short for a head, so a
// caller can tell a missing list from an empty one.
int32_t SayaListFileCount(const std::string& path) {
  // a count shown on a box: a list that cannot be looked at shows none, as a missing one
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there || !there.Value().IsFile()) return -1;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return -1;
  constexpr size_t rec = sizeof(SayaPairRecordType);
  if (bytes.size() < rec) return 0;
  SayaPairRecordType head{};
  std::memcpy(&head, bytes.data(), rec);
  int32_t count = 0;
  for (int32_t i = 1; i <= head.Number && size_t(i + 1) * rec <= bytes.size(); ++i) {
    int32_t code = 0;
    std::memcpy(&code, bytes.data() + size_t(i) * rec + offsetof(SayaPairRecordType, PairCode), sizeof code);
    // Deleted entries keep their place in the file, so the head's Number can be larger than the
    // count returned here.
    if (code != SayaDeletedCode && code > 0) ++count;
  }
  return count;
}

// --- detections of the pair list window ------------------------------------------

double SayaStcasAt(const SayaKSeriesType& s, int32_t first, int32_t i, int32_t n) {
  (void)first;
  // Sums the numerators and denominators of three windows ending at bars i, i-1 and i-2, and
  // divides once. With n = 2 and closes 10, 20, 30, 20 up to bar i, the windows give 0/10, 10/10
  // and 10/10, so the result is 20 / 30 * 100, about 66.67.
  double num = 0, den = 0;
  for (int32_t k = 0; k <= 2; ++k) {
    int64_t hi = -1000000, lo = 1000000;
    bool any = false;
    for (int32_t j = i - k - n + 1; j <= i - k; ++j) {
      // Bars outside the array or without a date are left out of the high and low, so a window may
      // cover fewer than n bars.
      if (j < 1 || j >= int32_t(s.Bars.size()) || s.Bars[size_t(j)].Date == 0) continue;
      hi = std::max(hi, s.Bars[size_t(j)].SayaClose);
      lo = std::min(lo, s.Bars[size_t(j)].SayaClose);
      any = true;
    }
    if (!any || i - k < 1) continue;
    num += double(s.Bars[size_t(i - k)].SayaClose - lo);
    den += double(hi - lo);
  }
  // A spread that did not move in any window has no range; it yields 0 instead of dividing by
  // zero.
  return den == 0 ? 0.0 : num / den * 100.0;
}

// Builds a sort key from two oscillator values in hundredths of a percent, 0 to 10000. The first
// matching branch wins: 3000 and 500 give 3500, while 500 and 3000 reach the third branch and give
// 8500. Values no branch takes are folded around 5000, so 6000 and 9500 give 4000 + 500 + 10000 =
// 14500. An existing exit adds another 10000.
int32_t SayaStcasScore(int32_t h, int32_t m, bool hasExit) {
  int32_t score;
  if (h < 5000 && m < 1000)
    score = h + m;
  else if (h > 5000 && m < 9000)
    score = (10000 - h) + (10000 - m);
  else if (h < 1000 && m < 5000)
    score = h + m + 5000;
  else if (h > 9000 && m > 5000)
    score = (10000 - h) + (10000 - m) + 5000;
  else {
    auto fold = [](int32_t x) { return x > 5000 ? 10000 - x : x; };
    score = fold(h) + fold(m) + 10000;
  }
  return hasExit ? score + 10000 : score;
}

// Computes the stop-and-reverse line from closes only. Each bar shows the value carried over from
// the dated bar before it, then prepares the next one. With step 20 (0.02) and closes 100, 110, 90
// the line is 100, 100, 110: the third close falls below the carried 100.4, so the trend turns and
// the line jumps to the old extreme 110.
void SayaParabolicSarCalc(const SayaKSeriesType& s, int32_t f, int32_t l, int32_t stepThousandths,
                       int32_t limitHundredths, std::vector<double>& sar) {
  sar.assign(s.Bars.size() + 1, 0.0);
  const double step = stepThousandths * 0.001, limit = limitHundredths * 0.01;
  double af = step, ep = 0, cur = 0;
  bool rising = true, started = false;
  for (int32_t i = f; i <= l && i < int32_t(s.Bars.size()); ++i) {
    const SayaKBarType& b = s.Bars[size_t(i)];
    // An undated bar keeps 0 in the result and does not change the trend, the extreme or the
    // factor.
    if (b.Date <= 0) continue;
    const double c = double(b.SayaClose);
    // The first dated bar only seeds the state: line and extreme are its close, and the trend is
    // taken as rising.
    if (!started) {
      started = true;
      cur = ep = c;
      sar[size_t(i)] = cur;
      cur = cur + (ep - cur) * af;
      continue;
    }
    sar[size_t(i)] = cur;
    if (rising) {
      if (c < cur) {
        rising = false;
        af = step;
        // On a turn the line moves to the extreme of the finished trend, and the extreme restarts
        // from this close. The carried value must be replaced before the last line of the loop
        // uses it.
        sar[size_t(i)] = ep;
        ep = c;
      } else if (c > ep) {
        ep = c;
        // The factor grows only on a new extreme and only while the sum stays within the limit;
        // otherwise it keeps its last value.
        if (af + step <= limit) af += step;
      }
    } else {
      if (c > cur) {
        rising = true;
        af = step;
        sar[size_t(i)] = ep;
        ep = c;
      } else if (c < ep) {
        ep = c;
        if (af + step <= limit) af += step;
      }
    }
    cur = sar[size_t(i)] + (ep - sar[size_t(i)]) * af;
  }
}

int64_t SayaCloseMinGet(const SayaKSeriesType& s, int32_t f, int32_t l) {
  // Returned unchanged when the range has no dated bar. A quarter of the maximum leaves room for a
  // caller to add or subtract without overflow.
  int64_t lo = INT64_MAX / 4;
  for (int32_t i = f; i <= l && i < int32_t(s.Bars.size()); ++i)
    if (s.Bars[size_t(i)].Date > 0) lo = std::min(lo, s.Bars[size_t(i)].SayaClose);
  return lo;
}

// Toggles the three bits, so a second call restores the record: 0 becomes 7 and 7 becomes 0.
// SayaKessaiJudge reads bit 1 as the leg order and bit 2 as the direction.
void SayaPairReverse(SayaPairRecordType& p) { p.Flags ^= uint8_t(1 | 2 | 4); }

platform::Status SayaStcasDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f, int32_t l) {
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  const SayaTeisuRecordType t = SayaTeisu;
  // Zero periods are replaced in the shared settings in memory, so later readers see 7 and 65 too;
  // they are not saved here.
  if (SayaTeisu.StcasShort == 0) SayaTeisu.StcasShort = 7;
  if (SayaTeisu.StcasLong == 0) SayaTeisu.StcasLong = 65;
  const int32_t ns = SayaTeisu.StcasShort, nl = SayaTeisu.StcasLong;
  (void)t;
  std::vector<int32_t> keys;
  const platform::Result<bool> built = ForEachPair(keys, load, {}, [](const SayaPairRecordType&) { return true; },
              [&](const SayaPairRecordType& p, const SayaKSeriesType& s) {
    if (l < 1 || l >= int32_t(s.Bars.size()) || s.Bars[size_t(l)].Date == 0) return int32_t(0);
    // Percent to hundredths, the scale SayaStcasScore expects: 66.67 becomes 6667.
    const int32_t h = int32_t(std::nearbyint(SayaStcasAt(s, f, l, ns) * 100.0));
    const int32_t m = int32_t(std::nearbyint(SayaStcasAt(s, f, l, nl) * 100.0));
    return SayaStcasScore(h, m, p.KessaiDate != 0);
  });
  if (!built) return built.status();
  for (int32_t n = 1; n <= SayaListCount; ++n) SayaListTable[n].SortKey = keys[size_t(n)];
  SayaListKeySort(1, SayaListCount, 1);
  // Sorting moves the pairs, so the old index would point at a different pair; the selection
  // returns to the first.
  CurSayaIndex = 1;
  return SayaListSave(list);
}

std::vector<std::pair<double, double>> SayaParabolicValuesAt(const SayaSeriesLoader& load, int32_t f, int32_t l) {
  const int32_t step = SayaTeisu.ParabolicStep, limit = SayaTeisu.ParabolicLimit;
  struct Out {  // NaN: no series, or no bar L
    double sar = std::nan(""), close = std::nan("");
  };
  std::vector<Out> out;
  // only shown: a pair whose series cannot be read shows no value
  (void)ForEachPair(out, load, {}, [](const SayaPairRecordType&) { return true; },
              [&](const SayaPairRecordType&, const SayaKSeriesType& s) {
    Out o;
    if (l < 1 || l >= int32_t(s.Bars.size()) || s.Bars[size_t(l)].Date <= 0) return o;
    std::vector<double> sar;
    SayaParabolicSarCalc(s, f, l, step, limit, sar);
    o.sar = sar[size_t(l)];
    o.close = double(s.Bars[size_t(l)].SayaClose);
    return o;
  });
  std::vector<std::pair<double, double>> values;
  // Slot 0 is passed on as well, so element n of the result belongs to pair n.
  for (const Out& o : out) values.emplace_back(o.sar, o.close);
  return values;
}

platform::Status SayaParabolicDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f,
                                     int32_t l) {
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  const int32_t step = SayaTeisu.ParabolicStep, limit = SayaTeisu.ParabolicLimit;
  struct Out {
    int32_t key = 0;
    bool reverse = false;
  };
  std::vector<Out> out;
  const platform::Result<bool> built = ForEachPair(out, load, {}, [](const SayaPairRecordType&) { return true; },
              [&](const SayaPairRecordType& p, const SayaKSeriesType& s) {
    Out o;
    if (l < 1 || l >= int32_t(s.Bars.size())) return o;
    const int64_t lmin = SayaCloseMinGet(s, f, l);
    std::vector<double> sar;
    SayaParabolicSarCalc(s, f, l, step, limit, sar);
    const double den = sar[size_t(l)] - double(lmin);
    if (den == 0) return o;
    double score = std::nearbyint((sar[size_t(l)] - double(s.Bars[size_t(l)].SayaClose)) / den * 10000.0);
    if (score < 0) {
      o.reverse = true;
      score = -score;
    }
    o.key = int32_t(score) + (p.KessaiDate != 0 ? 100000 : 0);
    return o;
  });
  // Reversals and keys are applied only after every pair was judged, so a read failure cannot
  // leave the list half reversed.
  if (!built) return built.status();
  for (int32_t n = 1; n <= SayaListCount; ++n) {
    SayaListTable[n].SortKey = out[size_t(n)].key;
    if (out[size_t(n)].reverse) SayaPairReverse(SayaListTable[n]);
  }
  SayaListKeySort(1, SayaListCount, 1);
  platform::Status st = SayaListSave(list);
  CurSayaIndex = 1;
  return st;
}

// Rounded mean of the dated closes among the last bars, at most 260 and ending no later than bar
// 1000. Undated bars reduce the divisor: a period of 5 with two undated bars divides by 3. `has`
// is needed because 0 is also a valid mean of a spread.
int64_t SayaBollingerLongMean(const SayaKSeriesType& s, int32_t period, bool& has) {
  has = false;
  if (period <= 0) return 0;
  period = std::min(period, int32_t(260));
  const int32_t last = std::min(int32_t(s.Bars.size()) - 1, int32_t(1000));
  double sum = 0;
  int32_t n = 0;
  for (int32_t i = last; i > last - period && i >= 1; --i)
    if (s.Bars[size_t(i)].Date > 0) {
      sum += double(s.Bars[size_t(i)].SayaClose);
      ++n;
    }
  if (n == 0) return 0;
  has = true;
  return int64_t(std::llround(sum / n));
}

platform::Status SayaBollingerDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f,
                                     int32_t l) {
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  (void)f;
  (void)l;
  const int32_t period = SayaTeisu.BollingerLong;
  // char and not bool: vector<bool> packs several slots into one byte, and the parallel judges
  // would overwrite each other's results.
  std::vector<char> reverse;
  const platform::Result<bool> built = ForEachPair(reverse, load, {}, [](const SayaPairRecordType&) { return true; },
              [&](const SayaPairRecordType&, const SayaKSeriesType& s) {
    // The comparison is fixed to bar 1000, the last one of the load window, whatever range the
    // caller passes.
    if (s.Bars.size() <= 1000 || s.Bars[1000].Date == 0) return char(0);
    bool has = false;
    const int64_t mean = SayaBollingerLongMean(s, period, has);
    return char(has && s.Bars[1000].SayaClose > mean ? 1 : 0);
  });
  if (!built) return built.status();
  for (int32_t n = 1; n <= SayaListCount; ++n) {
    SayaListTable[n].SortKey = 0;
    if (reverse[size_t(n)]) SayaPairReverse(SayaListTable[n]);
  }
  SayaListKeySort(1, SayaListCount, 1);
  platform::Status st = SayaListSave(list);
  CurSayaIndex = 1;
  return st;
}

// Resets the keys left by an earlier detection, so that its ranking has no part in this sort.
platform::Status SayaKessaiViewPrepare(const store::WriteSubject& list) {
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  for (int32_t n = 1; n <= SayaListCount; ++n) SayaListTable[n].SortKey = 0;
  SayaListKeySort(1, SayaListCount, 0);
  CurSayaIndex = 1;
  return SayaListSave(list);
}

SayaSeriesLoader SayaSeriesLoaderFromPrices() {
  // The legs of every pair of the list are read once, on every core, at the
  // first pair asked for (the list is loaded by then).
  struct Shared {
    // Set before the read is tried, so a failed read of all legs is not repeated for each pair.
    bool tried = false;
    std::unique_ptr<SayaLegBarSet> legs;
    SayaSeriesType series;
    BarArrayType work;
  };
  // Held by shared_ptr so that copies of the loader use the same legs and buffers. The series and
  // work buffers are reused for each pair, so calls must come one at a time, as ForEachPair makes
  // them. The legs are those of the list at the first call; a different list needs a new loader.
  auto shared = std::make_shared<Shared>();
  return [shared](const SayaPairRecordType& pair, SayaKSeriesType& out) -> platform::Result<bool> {
    Shared& sh = *shared;
    if (!sh.tried) {
      sh.tried = true;
      const int32_t count = std::clamp(SayaListCount, 0, SayaListMax);
      auto set = SayaLegBarSet::Read(std::vector<SayaPairRecordType>(&SayaListTable[1], &SayaListTable[1] + count),
                                     SayaLoadWindow, CurAshi);
      // A set that cannot be read leaves each pair to its own read (which tells what failed).
      if (set) sh.legs = std::move(set.Value());
    }
    SayaPairRecordType p = pair;
    const platform::Status made = sh.legs ? sh.legs->Make(p, SayaLoadWindow, sh.series, sh.work)
                                          : SayaSeriesMake(p, SayaLoadWindow, CurAshi, sh.series, sh.work);
    // a leg in no stock list: no series; a file that could not be read: the run stops
    if (!made) return SayaLegMissing(made) ? platform::Result<bool>(false) : platform::Result<bool>(made);
    SayaSeriesType* series = &sh.series;
    if (series->ValidBarCount <= 0) return false;
    out.TaniA = series->Legs.TaniKabusuA;
    out.TaniB = series->Legs.TaniKabusuB;
    out.UnitA = series->Legs.UnitA;
    out.UnitB = series->Legs.UnitB;
    for (int32_t i = 1; i <= 1000; ++i) {
      const SayaBarRecordType& r = series->Bars[i];
      out.Bars[size_t(i)] = SayaKBarType{r.Date, r.CloseA, r.CloseB, r.SayaClose};
    }
    return true;
  };
}

// --- the list-wide run's summary -------------------------------------------------

void SayaSimSummaryStart(bool collect) {
  SayaSimSyukeiOn = collect ? 1 : 0;
  SayaSimSyukeiCount = 0;
  // The grid has three more rows than the summary has entries: 3 at the start, 4 after the first
  // SayaSimSummaryRowAdd. This must run before the first row is added.
  SimRecordState.SummaryGrid.SetRowCount(3);
  SimRecordState.SummaryGrid.ClearBody();
}

bool SayaSimSummaryRowAdd(int32_t n) {
  if ((SayaTeisu.OutputFlags & 0x40) == 0 || SayaSimSyukeiOn == 0) return false;
  if (n < 1 || n > SayaListCount) return false;
  const SayaPairRecordType& p = SayaListTable[n];
  TextGrid& g = SimRecordState.SummaryGrid;
  // Counted up only after the checks above, so rejected pairs leave no gap in the row numbers.
  const int32_t row = ++SayaSimSyukeiCount;
  g.SetRowCount(row + 3);
  g.ClearRow(row);
  // PairCode holds both stock codes as first * 10000 + second: 12345678 splits into 1234 and 5678.
  const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
  auto leg = [&](int32_t code, int32_t units, int col) {
    // Codes outside 1001 to 9998 are not looked up. Like a code missing from the stock list, they
    // show an empty name and a quantity of 0.
    const int32_t i = (code > 1000 && code <= 9998) ? MeigaraIndexFind(code) : MeigaraNotFound;
    const int64_t tani = i == MeigaraNotFound ? 0 : MeigaraList[i].Tani;
    g.Set(col, row, std::to_string(code));
    g.Set(col + 1, row, i == MeigaraNotFound ? std::string() : MeigaraList[i].Name.Get());
    g.Set(col + 2, row, FormatNum2(double(tani * units), 5));
  };
  g.Set(0, row, std::to_string(row));
  leg(first, p.UnitA, 1);
  leg(second, p.UnitB, 4);
  // The pair's position in the list, which differs from the row number once a pair has been left
  // out.
  g.Set(13, row, FormatNum2(double(n), 8));
  if (p.TanriBairitsu == 0.0f) {
    g.Set(18, row, "－");
    SimRecordState.SimpleMultiple.clear();
  } else {
    g.Set(18, row, FormatNum1R(double(p.TanriBairitsu), 4));
    // Takes the text as the grid holds it, so the figure shown elsewhere matches the rounding of
    // this cell. A ratio of 0 clears it instead.
    SimRecordState.SimpleMultiple = g.Cell(18, row);
  }
  return true;
}
