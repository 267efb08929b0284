// The work series, its clear, sort and codec, and the writers of the live
// price rings and of the past-year generations.
#include "prices/KabukaJikeiretsu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaImport.h"
#include "store/CombSort.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "util/DateCalc.h"


// ---- work series ------------------------------------------------------------------

KabukaBarRecordType& JikeiretuSeries::operator[](int32_t i) {
  // The spare entry is blanked on each such call, so a value written through one bad index is not
  // read back through the next. All bad indexes share this one entry.
  if (i < 0 || i > kMaxBars) {
    spare_ = KabukaBarRecordType{};
    return spare_;
  }
  // Even a plain read through this overload grows the series and raises used_. Growth can move the
  // storage, so a reference taken to an earlier entry must not be kept across access to an entry
  // beyond Last().
  if (i > Last()) Ensure(i);
  if (i > used_) used_ = i;
  return bars_[static_cast<size_t>(i)];
}

const KabukaBarRecordType& JikeiretuSeries::operator[](int32_t i) const {
  static const KabukaBarRecordType empty{};
  // The const overload never grows the series: an index past the end gives the shared empty bar,
  // with Date 0.
  if (i < 0 || i > Last()) return empty;
  return bars_[static_cast<size_t>(i)];
}

void JikeiretuSeries::Ensure(int32_t last) {
  if (last < 0) return;
  if (last > kMaxBars) last = kMaxBars;
  if (last > Last()) {
    // Grows in steps so a series read bar by bar is not copied at every bar.
    size_t want = static_cast<size_t>(last) + 1;
    // Capacity at least doubles when it runs out, so filling a long series entry by entry costs
    // only a few copies.
    if (want > bars_.capacity()) bars_.reserve(std::max(want, bars_.capacity() * 2));
    bars_.resize(want, KabukaBarRecordType{});
  }
}

void KabukaSeriesClear(int32_t a, int32_t b) {
  if (a < 0) a = 0;
  // Without this bound, operator[] would grow the series merely to clear entries that do not exist
  // yet.
  b = std::min(b, JikeiretuBarArray.Last());
  for (int32_t i = a; i <= b; ++i) JikeiretuBarArray[i] = KabukaBarRecordType{};
}

void KabukaSortByDate(int32_t a, int32_t& n, int32_t ascending) {
  if (a < 1) a = 1;
  // Entry 0 is passed to the sort by reference as the swap slot. The series has to reach n
  // beforehand, because growing during the sort would move the storage under that reference.
  JikeiretuBarArray.Ensure(n);
  const bool up = ascending == 1;
  store::CombSort(JikeiretuBarArray, a, n, JikeiretuBarArray[0],
                  [up](const KabukaBarRecordType& x, const KabukaBarRecordType& y) {
                    // True when x belongs after y in the wanted order. Equal dates give false in
                    // both directions.
                    return up ? y.Date < x.Date : y.Date > x.Date;
                  });
}

// The encoded bar lands in the single shared record KabukaDiskRec[0], so a caller has to write or
// copy it before packing the next entry.
platform::Status JikeiretuRecPack(int32_t i, int32_t code) {
  return KabukaRecEncodeLogged(JikeiretuBarArray[i], KabukaDiskRec[0], code, AshiText(CurAshi));
}

void JikeiretuRecUnpack(int32_t i) { KabukaRecDecode(KabukaDiskRec[0], JikeiretuBarArray[i]); }

platform::Result<std::vector<int32_t>> JikeiretuFileCodes(const std::string& folder, const std::string& suffix) {
  const platform::Result<std::vector<std::string>> names = platform::ListFiles(folder, "*" + suffix);
  if (!names) return names.status();
  std::vector<int32_t> codes;
  for (const std::string& name : names.Value()) {
    // The pattern also matches longer or shorter names ending in the suffix. Only exactly four
    // characters before it can be a code.
    if (name.size() != 4 + suffix.size()) continue;
    int32_t code = 0;
    bool digits = true;
    for (size_t i = 0; i < 4; ++i) {
      // The sum goes on after a non-digit and is then meaningless, which is why digits is tested
      // before code is used.
      digits &= name[i] >= '0' && name[i] <= '9';
      code = code * 10 + (name[i] - '0');
    }
    if (digits && code >= 1001 && code <= 9997) codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// ---- window link ---------------------------------------------------------------------

void JikeiretuFrameSet(int32_t W, int32_t H) {
  auto& f = JikeiretuFrame;
  // The frame takes seven eighths of the window and is centred, then raised by 5. A window of 1000
  // by 800 gives W 875, H 700, X0 62 (from 62.5) and Y0 45.
  f.W = static_cast<int32_t>(std::trunc(W * 7 * 0.125));
  f.H = static_cast<int32_t>(std::trunc(H * 7 * 0.125));
  f.X0 = static_cast<int32_t>(std::trunc((W - f.W) * 0.5));
  f.Y0 = static_cast<int32_t>(std::trunc((H - f.H) * 0.5 - 5));
}

namespace {
platform::Canvas* Cv() { return JikeiretuWindow.Canvas ? JikeiretuWindow.Canvas() : nullptr; }
}  // namespace

void JText(int32_t x, int32_t y, const std::string& text) {
  platform::Canvas* c = Cv();
  if (!c) return;
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->SetBrushColor(platform::clBtnFace);
  c->TextOut(x, y, text);
}

void JikeiretuFrameClear() {
  platform::Canvas* c = Cv();
  if (!c) return;
  const auto& f = JikeiretuFrame;
  c->SetBrushStyle(platform::BrushStyle::Solid);
  c->SetBrushColor(platform::clBtnFace);
  c->SetPenColor(platform::clBlack);
  c->Rectangle(f.X0, f.Y0 - 10, f.X0 + f.W, f.Y0 + f.H - 15);
}

platform::Status KabukaFileSetScope::Open() {
  if (platform::Status opened = KabukaFileSetOpen(); !opened) return opened;
  open = true;
  // The transaction starts only once the set is open. A failed Open leaves both members unset, so
  // Tick, Close and the destructor then have nothing to do.
  tx.emplace();
  return {};
}
platform::Status KabukaFileSetScope::Tick() { return tx ? tx->CommitIfDue() : platform::Status(); }
platform::Status KabukaFileSetScope::Close() {
  if (!open) return {};
  // Cleared before the commit so that the destructor does not close the set a second time. The
  // files are closed even when the commit fails, and the commit's status is what the caller gets.
  open = false;
  const platform::Status st = tx ? tx->Commit() : platform::Status();
  tx.reset();
  KabukaFileSetClose();
  return st;
}
KabukaFileSetScope::~KabukaFileSetScope() {
  // The uncommitted batch is dropped while its files are still open; the set is closed only after
  // that.
  tx.reset();
  if (open) KabukaFileSetClose();
}

void JikeiretuClockStart() {
  const auto& fr = JikeiretuFrame;
  JikeiretuFrameClear();
  JobStartTime = static_cast<float>(TimeOfDayNow());
  JText(fr.X0 + 700, fr.Y0 + 20, "開始時刻：");
  JText(fr.X0 + 780, fr.Y0 + 20, TimeText(JobStartTime));
  JText(fr.X0 + 700, fr.Y0 + 35, "現在時刻：");
  JText(fr.X0 + 700, fr.Y0 + 50, "経過時間：");
}

void JikeiretuTimesDraw(int32_t x, int32_t yNow, int32_t yElapsed, const char* nowLabel, const char* elapsedLabel) {
  const auto& f = JikeiretuFrame;
  double d = TimeOfDayNow() - JobStartTime;
  // Times are fractions of a day. A start at 23:00 (0.9583) seen at 01:00 (0.0417) gives -0.9167,
  // and adding 1 gives 0.0833, two hours. A run longer than a day shows only the part beyond whole
  // days.
  if (d <= 0) d += 1;
  JText(f.X0 + x, f.Y0 + yNow, (nowLabel ? nowLabel : "") + TimeText(TimeOfDayNow()));
  JText(f.X0 + x, f.Y0 + yElapsed, (elapsedLabel ? elapsedLabel : "") + TimeText(d) + " ");
  platform::ProcessMessages();
}

// ---- ring positions -------------------------------------------------------------------

namespace {

const int32_t kDay19861227 = EncodeDay(1986, 12, 27);

// A week date that comes out as 1986-12-27 is replaced by the last trading day found seven days
// on. StepBack, StepForward and SamePeriod all apply this, so they agree on how that week is
// dated.
int32_t WeekFix(int32_t d) { return d == kDay19861227 ? WeekLastTradingDay(d + 7) : d; }

int32_t StepBack(AshiType ashi, int32_t d) {
  if (ashi == AshiType::Week) return WeekFix(WeekLastTradingDay(d - 7));
  // The day before the first of the month lies in the previous month: 15 March goes to 1 March,
  // then to the last day of February, then to 1 February, whose month's last trading day is the
  // result.
  if (ashi == AshiType::Month) return MonthLastTradingDay(MonthFirstDay(MonthFirstDay(d) - 1));
  if (ashi == AshiType::Year) return YearLastTradingDay(YearFirstDay(d) - 1);
  return PrevTradingDay(d);
}

int32_t StepForward(AshiType ashi, int32_t d) {
  if (ashi == AshiType::Week) return WeekFix(WeekLastTradingDay(d + 7));
  if (ashi == AshiType::Month) return MonthLastTradingDay(MonthLastDay(d) + 1);
  if (ashi == AshiType::Year) return YearLastTradingDay(YearLastDay(d) + 1);
  return NextTradingDay(d);
}

// Positions run from 1 to m, and 1 follows m.
inline int32_t Up(int32_t p, int32_t m) { return p + 1 > m ? 1 : p + 1; }

// Whether two dates fall in one week, month or year. A period bar is dated by
// a day of its period, not always its last (a year bar carries its newest
// month's date), so its place is that of its period.
bool SamePeriod(AshiType ashi, int32_t a, int32_t b) {
  if (ashi == AshiType::Week) return WeekFix(WeekLastTradingDay(a)) == WeekFix(WeekLastTradingDay(b));
  if (ashi == AshiType::Month) return YearOf(a) == YearOf(b) && MonthOf(a) == MonthOf(b);
  if (ashi == AshiType::Year) return YearOf(a) == YearOf(b);
  return a == b;
}

int32_t Forward(AshiType ashi, int32_t T, int32_t R, int32_t P, int32_t m) {
  int32_t d = R, pos = P;
  for (int32_t k = 1;; ++k) {
    d = StepForward(ashi, d);
    pos = Up(pos, m);
    // The period test matters when T falls after the last trading day of its own period: d is then
    // still below T, and one more step would overshoot. The bound on k ends the walk after one
    // full turn of the ring, back at P.
    if (k >= m || d >= T || (ashi != AshiType::Day && SamePeriod(ashi, d, T))) return pos;
  }
}

// The dates met stepping back from a reference, kept while the reference
// stays: a series is placed against one newest date bar after bar.
struct BackTable {
  AshiType ashi = AshiType::Day;
  int32_t R = -1, m = 0;
  std::vector<int32_t> dates;  // dates[k]: after k steps back (k = 1..m + 1)
  bool descending = true;      // the week rule of 1986 can break the order
  void Build(AshiType a, int32_t r, int32_t cap) {
    // Building takes m + 1 calendar steps, so the table is redone only when the bar kind, the
    // reference date or the capacity changes. The initial m of 0 makes the first call build it.
    if (a == ashi && r == R && cap == m) return;
    ashi = a;
    R = r;
    m = cap;
    // dates[0] stays unused so that the index equals the number of steps back.
    dates.assign(static_cast<size_t>(m) + 2, 0);
    int32_t d = r;
    descending = true;
    for (int32_t k = 1; k <= m + 1; ++k) {
      dates[static_cast<size_t>(k)] = d = StepBack(a, d);
      if (k > 1 && d >= dates[static_cast<size_t>(k - 1)]) descending = false;
    }
  }
  // Steps k of the first date at or before T; m + 2 when none.
  int32_t FirstAtOrBefore(int32_t T) const {
    // Halving is valid only on descending dates. When the order is broken, the steps are scanned
    // from the newest.
    if (!descending) {
      for (int32_t k = 1; k <= m + 1; ++k)
        if (dates[static_cast<size_t>(k)] <= T) return k;
      return m + 2;
    }
    // dates[1..m+1] descending: the first k with dates[k] <= T.
    int32_t lo = 1, hi = m + 2;
    // hi starts one past the last step, so m + 2 comes out when every date is later than T.
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      if (dates[static_cast<size_t>(mid)] <= T) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }
};
BackTable Back;

int32_t Backward(AshiType ashi, int32_t T, int32_t R, int32_t P, int32_t m) {
  Back.Build(ashi, R, m);
  // m periods back is the newest bar's own position: a ring holds m - 1 older bars.
  int32_t k = Back.FirstAtOrBefore(T);
  // A date after the period date found lies in the period after it.
  if (ashi != AshiType::Day && k <= m + 1 && !SamePeriod(ashi, Back.dates[static_cast<size_t>(k)], T)) --k;
  // The correction above can bring k from 1 to 0: T lies after the previous period's date and
  // outside that period, so it belongs with the reference.
  if (k == 0) return P;
  if (k >= m) return NoRingPos;
  // Zero-based arithmetic with wrap. With P 3, k 5 and m 1000, (3 - 1 - 5) % 1000 is -3, since the
  // remainder keeps its sign; adding 1000 gives 997, and the position returned is 998.
  int32_t pos = (P - 1 - k) % m;
  if (pos < 0) pos += m;
  return pos + 1;
}

}  // namespace

int32_t AshiRingPosCalc(int32_t T, int32_t R, int32_t P, int32_t m) {
  if (m < 1) return NoRingPos;
  // The reference's own period is settled here, so Backward and Forward handle only other periods.
  // Daily bars need the exact date.
  if (T == R || (CurAshi != AshiType::Day && SamePeriod(CurAshi, T, R))) return P;
  if (T < R) return Backward(CurAshi, T, R, P, m);
  return Forward(CurAshi, T, R, P, m);
}

// ---- writers -------------------------------------------------------------------------------

namespace {

int32_t AshiKind(AshiType ashi) {
  if (ashi == AshiType::Week) return 2;
  if (ashi == AshiType::Month) return 3;
  if (ashi == AshiType::Year) return 4;
  return 1;
}

// Record 1 is the header and each slot spans m + 1 records. With m 1000, slot 1 holds positions
// 1..1000 in records 3..1002 and slot 2 in records 1004..2003. The product is taken in 64 bits.
inline int64_t RecNo(int32_t slot, int32_t m, int32_t p) { return int64_t(slot - 1) * (m + 1) + p + 2; }

// The header fields of the bar kind: newest date and ring position. The
// header's other fields stay: a header that cannot be read is not written
// back (a file too short to hold one gets one).
platform::Status HeaderMove(AshiType ashi, int32_t date, int32_t pos) {
  // Weekly bars have their own files (kind 2), but their newest date and position are kept in the
  // daily header beside the daily fields. That is why the header is read first and only one pair
  // is changed.
  const int32_t kind = ashi == AshiType::Month ? 3 : ashi == AshiType::Year ? 4 : 1;
  // The header is kept in the file of group 1, whichever group the bar itself was written to.
  platform::RecordFile& f = KabukaFileSet[kind][1];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  KabukaHeaderRecordType h{};
  const platform::Result<bool> read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  if (!read.Value()) std::memset(&h, 0, sizeof h);
  if (ashi == AshiType::Day) {
    h.LastDate = static_cast<uint16_t>(date);
    h.DayRingPos = static_cast<int16_t>(pos);
  } else {
    h.RingPos = static_cast<int16_t>(pos);
    h.PeriodDate = date;
  }
  return f.WriteMany(1, &h, 1);
}

bool ExchangeRate(int32_t code) { return code == 1003 || code == 1008; }

}  // namespace

platform::Status AshiRingWrite(int32_t n, int32_t group, int32_t& newestDate, int32_t clearFlag, int32_t& ringPos) {
  const AshiType ashi = CurAshi;
  // The capacity is also the block size in RecNo, so it has to match the layout of the files
  // already on disk.
  const int32_t m = ashi == AshiType::Year ? 100 : 1000;
  LoadedBarCount = m;
  // A group or slot out of range counts as nothing to write and returns success.
  if (group < 1 || group > 9) return {};
  const int32_t slot = CurMeigaraSlot;
  if (slot < 1) return {};
  platform::RecordFile& f = KabukaFileSet[AshiKind(ashi)][group];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  // Taken from the newest date at entry and not moved when newer bars advance that date during the
  // loop.
  const int32_t S = AshiWindowStart(newestDate, m);
  if (clearFlag == 1) {
    std::vector<KabukaDiskRecordType> zero(static_cast<size_t>(m));
    if (platform::Status cleared = f.WriteMany(RecNo(slot, m, 1), zero.data(), m); !cleared) return cleared;
  }
  bool inWindow = false;
  for (int32_t i = 1; i <= n; ++i) {
    const KabukaBarRecordType& b = JikeiretuBarArray[i];
    if (!inWindow) {
      // Bars are skipped only until the first one inside the window; later ones are not compared
      // with S again. This relies on the series being oldest first.
      if (b.Date == 0 || b.Date < S) continue;
      inWindow = true;
    }
    if (b.Date == 0) continue;
    // The ring has places for trading days only. A daily bar of another day before the newest date
    // would get the position of the trading day before it and overwrite that bar.
    if (ExchangeRate(CurMeigaraCode) && !IsTradingDay(b.Date)) continue;
    // The reference moves along with the loop: after a newer bar is stored, the next one is placed
    // against that bar. With the newest bar at position 1000, the following trading day goes to
    // position 1.
    const int32_t p = AshiRingPosCalc(b.Date, newestDate, ringPos, m);
    if (p == NoRingPos) continue;
    JikeiretuMaxPrice = std::max(JikeiretuMaxPrice, b.High);
    if (platform::Status packed = JikeiretuRecPack(i, CurMeigaraCode); !packed) return packed;
    if (platform::Status written = f.WriteMany(RecNo(slot, m, p), &KabukaDiskRec[0], 1); !written) return written;
    // The header follows the stored bar, so it is not moved to a position before that record has
    // been written.
    if (b.Date > newestDate) {
      newestDate = b.Date;
      ringPos = p;
      if (platform::Status moved = HeaderMove(ashi, newestDate, ringPos); !moved) return moved;
    }
  }
  return {};
}

platform::Status AshiKakoWrite(int32_t code, int32_t n, int32_t clearFlag, int32_t group, int32_t slot) {
  (void)code;  // the slot and group name the block
  const AshiType ashi = CurAshi;
  const bool day = ashi == AshiType::Day;
  if (n <= 0 || (!day && ashi != AshiType::Week) || group < 1 || group > 9 || slot < 1) return {};
  constexpr int32_t m = 1000;
  int32_t first = 1;
  while (first <= n && JikeiretuBarArray[first].Date == 0) ++first;
  if (first > n) return {};
  const int32_t latestYear = YearOf(LatestDataDate);
  // Daily generations end in years with Y % 3 == 1 and weekly ones with Y % 18 == 10. For a first
  // bar in 2005, the daily search starts at 2002 and the weekly one at 1987, which moves up to
  // 1990. Generations that ended before the first bar are passed over below.
  int32_t Y = YearOf(JikeiretuBarArray[first].Date) - (day ? 3 : 18);
  int32_t& generation = day ? HiashiGeneration : ShuashiGeneration;
  // One entry more than the ring, so that a position 1..m indexes it directly; entry 0 is never
  // written to the file.
  std::vector<KabukaDiskRecordType> block(static_cast<size_t>(m) + 1);
  const auto& fr = JikeiretuFrame;
  for (;; ++Y) {
    while (day ? (Y % 3 != 1) : (Y % 18 != 10)) ++Y;
    // Only generations that ended before the year of the latest data are written.
    if (Y >= latestYear) break;
    const int32_t E = YearLastTradingDay(EncodeDay(Y, 12, 31));
    if (JikeiretuBarArray[first].Date > E) continue;
    const int32_t S = AshiWindowStart(E, m);
    int32_t k = 0;
    for (int32_t i = first; i <= n; ++i)
      if (JikeiretuBarArray[i].Date >= S) {
        k = i;
        break;
      }
    // The last two digits of the closing year, so 2005 becomes 5. The variable is global and keeps
    // the last generation handled after the return.
    generation = Y % 100;
    const std::string folder = KabukaFolderGet();
    if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
    const platform::Result<platform::FileLook> there = platform::LookAt(folder);
    if (!there) return there.status();
    if (!there.Value().IsFolder()) continue;
    const std::string path = folder + KabukaFileName(ashi, group);
    JText(fr.X0 + 200, fr.Y0 + 300, path + std::string(16, ' '));
    platform::RecordFile f(KabukaRecordSize);
    // A file that cannot be looked at is not made anew over.
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) return look.status();
    const bool existed = !look.Value().Absent();
    if (platform::Status opened = existed ? f.Open(platform::ResolvePath(path)) : f.Create(path); !opened)
      return opened;
    // The block in memory: read once, written back once. A block that cannot
    // be read is not written back from zeros.
    std::fill(block.begin(), block.end(), KabukaDiskRecordType{});
    bool readable = false;
    if (existed && clearFlag != 1) {
      const platform::Result<int64_t> got = f.ReadUpTo(RecNo(slot, m, 1), &block[1], m);
      if (!got) return got.status();
      // A file that ends inside the block gives fewer than m records. The part that was read is
      // then discarded and the block starts from zeros.
      readable = got.Value() == m;
    }
    if (!readable) std::fill(block.begin(), block.end(), KabukaDiskRecordType{});
    bool ended = false;
    if (k != 0) {
      for (int32_t i = k; i <= n && JikeiretuBarArray[i].Date <= E; ++i) {
        // The generation's last trading day E sits at position m, so the trading day before it in
        // a daily block goes to 999. No bar in this loop is later than E, so positions are only
        // counted backwards.
        const int32_t p = AshiRingPosCalc(JikeiretuBarArray[i].Date, E, m, m);
        if (p == NoRingPos) {
          ended = true;
          break;
        }
        if (platform::Status packed = JikeiretuRecPack(i, code); !packed) return packed;
        block[static_cast<size_t>(p)] = KabukaDiskRec[0];
      }
    }
    // A block that is neither new, cleared nor written to is left as it was.
    const bool untouched = k == 0 && existed && clearFlag != 1;
    const platform::Status st = untouched ? platform::Status() : f.WriteMany(RecNo(slot, m, 1), &block[1], m);
    f.Close();
    if (!st) return st;
    if (ended) break;
  }
  return {};
}
