// Loading and saving a stock's ring, date look-ups among the loaded bars,
// the bar index <-> date mapping and the start-up ring upkeep.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/WriteRefusal.h"
#include "store/KabukaIO.h"
#include "store/KabukaSnapshot.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "store/RecordWrites.h"
#include "util/DateCalc.h"

namespace {

using namespace std::chrono;

year_month_day CivilOf(int32_t day) {
  return year_month_day{sys_days{year{1899} / December / 30} + days{day}};
}

int32_t DayOfCivil(int y, unsigned m, unsigned d) {
  const sys_days base{year{1899} / December / 30};
  return static_cast<int32_t>((sys_days{year{y} / month{m} / day{d}} - base).count());
}

// First calendar day of the month `months` away from day's month.
int32_t MonthStartShifted(int32_t day, int months) {
  auto ymd = CivilOf(day);
  int total = int(ymd.year()) * 12 + int(unsigned(ymd.month())) - 1 + months;
  int y = total / 12;
  int m = total % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  return DayOfCivil(y, unsigned(m + 1), 1);
}

int32_t YearStartShifted(int32_t day, int years) {
  auto ymd = CivilOf(day);
  return DayOfCivil(int(ymd.year()) + years, unsigned(ymd.month()), 1);
}

inline int64_t BlockBase(int32_t slot, int32_t m) { return int64_t(slot - 1) * (m + 1) + 2; }

// A ring position at or below 0 brought back into 1..m.
inline int32_t WrapLow(int32_t p, int32_t m) {
  if (p > 0) return p;
  p = p % m + m;
  return p;
}

// Ring block of the stock being loaded or saved (header + up to 1000 records).
KabukaDiskRecordType RingBuf[1001];

}  // namespace

// ---- ring decode ----------------------------------------------------------------------

int32_t KabukaRingDecode(const KabukaRingIn& in, int32_t first, int32_t end, BarArrayType& bars,
                         KabukaRingDecodeOut& out) {
  const int32_t m = in.Capacity;
  const int64_t got = in.Got;
  const KabukaDiskRecordType* const ring = in.Ring;
  int32_t p = in.Pos;
  int32_t lastRecord = 0;
  out.Valid = 0;
  out.EventCount = 0;
  for (int32_t i = first; i <= end; ++i) {
    p = p + 1 > m ? 1 : p + 1;
    if (p <= got) {
      KabukaRecDecode(ring[p], bars[i]);
      lastRecord = p;
    } else if (out.Unread) {
      out.Unread->push_back(p);
    }
    KabukaBarRecordType& bar = bars[i];
    if (bar.Date == 0) continue;
    ++out.Valid;
    // Rows below 1 are scratch (a decode buffer, look-back room): unless this
    // run filled it, the row before row 1 is no bar of the stock.
    static const KabukaBarRecordType kNoBar{};
    const KabukaBarRecordType& prev = i - 1 >= 1 || i > first ? bars[i - 1] : kNoBar;

    if (bar.Volume == 0 && bar.Open == 0 && bar.High == 0 && bar.Low == 0 && bar.Close == 0 &&
        bar.Date == in.NextTradingDay(prev.Date)) {
      // Empty day: carry the previous close.
      bar.Open = bar.High = bar.Low = bar.Close = prev.Close;
      bar.SplitFactor = 0;
    } else if (bar.Date < prev.Date) {
      // Stale record: look at the next ring record without keeping it in the bars.
      const int32_t q = p + 1 > m ? 1 : p + 1;
      int32_t nextDate = bars[i + 1].Date;
      if (q <= got) {
        KabukaBarRecordType next{};
        KabukaRecDecode(ring[q], next);
        nextDate = next.Date;
        lastRecord = q;
      }
      const int32_t after = in.NextTradingDay(prev.Date);
      if (in.NextTradingDay(after) == nextDate) {
        bar.Date = static_cast<uint16_t>(after);
        bar.Open = bar.High = bar.Low = bar.Close = prev.Close;
        bar.Volume = 0;
      }
    }

    if (out.Valid > end - 100 && bar.Date < prev.Date) {
      // Ring end: the rest of the ring is left from the previous cycle.
      bar.Date = 0;
      bar.Open = bar.High = bar.Low = bar.Close = 0;
      bar.Volume = 0;
      break;
    }
    if (out.Valid >= 2 && out.Valid <= 9 && bar.Date < prev.Date) {
      // Ring start: the few bars before were stale.
      for (int32_t j = first; j <= i - 1; ++j) {
        KabukaBarRecordType& b = bars[j];
        b.Date = 0;
        b.Open = b.High = b.Low = b.Close = 0;
        b.Volume = 0;
      }
    }
    if (in.Adjust && bar.SplitFactor != 0) {
      const int32_t f = bar.SplitFactor;
      for (int32_t j = first; j <= i - 1; ++j) {
        KabukaBarRecordType& b = bars[j];
        if (f > 0) {
          // price / (f / 1000) in whole numbers, so exact quotients stay exact
          b.Open = static_cast<int32_t>(int64_t(b.Open) * 1000 / f);
          b.High = static_cast<int32_t>(int64_t(b.High) * 1000 / f);
          b.Low = static_cast<int32_t>(int64_t(b.Low) * 1000 / f);
          b.Close = static_cast<int32_t>(int64_t(b.Close) * 1000 / f);
          b.Volume = b.Volume * f / 1000;
        } else {
          b.Open /= -f;
          b.High /= -f;
          b.Low /= -f;
          b.Close /= -f;
          b.Volume = b.Volume * -f;
        }
      }
      if (out.EventCount < SplitEventMax) {
        ++out.EventCount;
        if (out.Events) {
          out.Events[out.EventCount].Date = bar.Date;
          out.Events[out.EventCount].Factor = static_cast<int16_t>(f);
        }
      }
      bar.SplitFactor = 1000;
    }
  }
  return lastRecord;
}

// ---- load ------------------------------------------------------------------------------

namespace {
// The slot of the code's entry in the list in hand (in whatever order the
// list stands); 0 when the list holds no entry of it.
int32_t ListSlotOf(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Slot;
  return 0;
}
}  // namespace

platform::Status KabukaLoad(int32_t code, int32_t slot, int32_t n, int32_t end) {
  if (code == 9999) return {};
  if (slot == 0) slot = ListSlotOf(code);
  const int32_t m = KabukaRingCapacity();
  LoadedBarCount = m;
  if (end > m) end = m;
  if (n > m) n = m;
  if (n > end + 4) n = end + 4;  // never below bar -4
  if (n <= 0) return {};
  // The ring position first: a header that cannot be read leaves the bars as they were.
  const auto pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  int32_t p = pos.Value();
  const int32_t first = end - n + 1;
  BarArrayClear(first, end);
  BarArray.Owner = BarArrayOwnerOf(code, slot, CurAshi, KabukaGenerationNow());
  BarArrayAdjusted = SplitAdjustOff == 0 ? 1 : 0;
  BarArrayMoved = 0;

  ValidBarCount = 0;
  SplitEventCount = 0;
  {
    const auto opened = KabukaFileOpen(code, false);
    if (!opened) {
      BarArray.Owner = BarArrayOwnerType{};  // the rows were cleared: no stock's bars
      return opened.status();
    }
    if (!opened.Value()) return {};
  }
  if (p > m) p -= m;
  p = WrapLow(p - (m - end) - n, m);

  // The whole ring in one read; records past the end of the file count as
  // unread. A read error is a failure, and nothing is written over the
  // records it could not read.
  const int64_t base = BlockBase(slot, m);
  const platform::Result<int64_t> read = slot >= 1 ? KabukaFile.ReadUpTo(base + 1, &RingBuf[1], m) : int64_t{0};
  if (!read) {
    KabukaFile.Close();
    BarArray.Owner = BarArrayOwnerType{};  // the rows were cleared: no stock's bars
    return read.status();
  }
  const int64_t got = std::max<int64_t>(0, read.Value());
  const KabukaDiskRecordType zero{};
  std::vector<int64_t> unread;  // records past the end of the file
  KabukaRingDecodeOut out;
  out.Events = SplitEventTable;
  out.Unread = slot >= 1 ? &unread : nullptr;
  const int32_t last = KabukaRingDecode(KabukaRingIn{RingBuf, got, m, p, SplitAdjustOff == 0, NextTradingDay}, first,
                                        end, BarArray, out);
  if (last >= 1) KabukaDiskRec[0] = RingBuf[last];  // the codec's buffer holds the last record read, as before
  ValidBarCount = out.Valid;
  SplitEventCount = out.EventCount;
  for (int64_t& rec : unread) rec += base;
  const std::string path = KabukaFile.Path();
  KabukaFile.Close();
  if (unread.empty()) return {};
  // The records past the end written as empty go to the file in one step, where the
  // folder can be written (a read-only one just reads them as empty).
  platform::RecordFile w(KabukaRecordSize);
  if (platform::Status open = w.Open(path); !open)
    return platform::IsFolderWriteRefusal(open) ? platform::Status() : open;
  platform::Transaction repair;
  for (int64_t rec : unread)
    if (platform::Status st = w.Write(rec, &zero); !st) return st;
  return repair.Commit();
}

// ---- save ------------------------------------------------------------------------------

platform::Status KabukaSave(const store::WriteSubject& subject) {
  const int32_t held = BarArrayHolds(subject.Code(), subject.Slot()) ? subject.Code() : BarArray.Owner.Code;
  if (platform::Status st = store::StockRecordCheck(subject, held); !st) return st;
  if (subject.Slot() < 1) return platform::Status::Error(store::SubjectText(subject) + " の株価の場所が分からないため、書き込みませんでした。");
  // The stock's bars of another slot, kind or year folder are not the ones
  // this save writes: they would go over the bars of the kind in use.
  if (!BarArrayHolds(subject.Code(), subject.Slot()))
    return platform::Status::Error("読み込んである株価は" + store::SubjectText(subject) +
                                   " の今の足の株価ではないため、書き込みませんでした。");
  return KabukaSave(subject.Code(), subject.Slot());
}

platform::Status KabukaSave(int32_t code, int32_t slot) {
  if (SplitAdjustOff == 0) return platform::Status::Error("Ｓａｖｅできません。株式分割割戻し中です。");
  const int32_t m = KabukaRingCapacity();
  LoadedBarCount = m;
  // The ring is placed by the header's position and the reference's newest
  // date: either unreadable (an I/O error), nothing is written.
  const auto pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  int32_t p = pos.Value();
  CurBarIndex = 1000;
  const auto ref = KabukaRingDateRead(1001, 1, 1000);
  if (!ref) return ref.status();
  const int32_t d = ref.Value();
  const int32_t e = BarArray[m].Date;
  if (e != 0 && e != d) {
    int32_t c = 0;
    for (int32_t t = e; t <= d; ++t)
      if (IsTradingDay(t)) ++c;
    p = p - c + 1;
  }
  p = WrapLow(p, m);  // far behind the reference, or an unset position
  if (slot < 1) return {};
  {
    const auto opened = KabukaFileOpen(code);
    if (!opened) return opened.status();
    if (!opened.Value()) return {};
  }
  if (p > m) p -= m;
  for (int32_t i = 1; i <= m; ++i) {
    p = p + 1 > m ? 1 : p + 1;
    std::memset(&KabukaDiskRec[0], 0, sizeof(KabukaDiskRecordType));
    // Fails when the anomaly log cannot be written: nothing is saved then.
    if (platform::Status st = KabukaRecPack(i, code); !st) {
      KabukaFile.Close();
      return st;
    }
    RingBuf[p] = KabukaDiskRec[0];
  }
  std::memset(&RingBuf[0], 0, sizeof(KabukaDiskRecordType));
  RingBuf[0].Date = static_cast<uint16_t>(code);
  RingBuf[0].OpenDelta = static_cast<int16_t>(slot);
  // One write of the whole block: a transaction of its own.
  const platform::Status st = KabukaFile.WriteMany(BlockBase(slot, m), RingBuf, m + 1);
  KabukaFile.Close();
  return st;
}

// ---- date look-ups ------------------------------------------------------------------------

namespace {
int32_t NextPeriodDate(int32_t t) {
  if (CurAshi == AshiType::Week) return t + 7;
  if (CurAshi == AshiType::Month) return TradingDayOnOrAfter(MonthStartShifted(t, 1));
  if (CurAshi == AshiType::Year) return TradingDayOnOrAfter(YearStartShifted(t, 1));
  return NextTradingDay(t);
}
int32_t PrevPeriodDate(int32_t t) {
  if (CurAshi == AshiType::Week) return t - 7;
  if (CurAshi == AshiType::Month) return TradingDayOnOrAfter(MonthStartShifted(t, -1));
  if (CurAshi == AshiType::Year) return TradingDayOnOrAfter(YearStartShifted(t, -1));
  return PrevTradingDay(t);
}
constexpr int32_t StepLimit = 200000;  // a guard against dates far outside the calendar
}  // namespace

int32_t KabukaBarFind(const std::string& dateText, int32_t& date, int32_t& found) {
  if (!dateText.empty()) date = StrToDay(dateText);
  found = 0;
  int32_t lo = 0, hi = 0;
  for (int32_t i = 1; i <= LoadedBarCount && i <= BarArrayLast; ++i) {
    if (BarArray[i].Date == 0) continue;
    if (lo == 0) lo = i;
    hi = i;
  }
  if (lo == 0) return 0;
  const int32_t newest = BarArray[hi].Date;
  const int32_t oldest = BarArray[lo].Date;
  if (date > newest) {
    int32_t r = hi, t = newest;
    for (int32_t s = 0; t < date && s < StepLimit; ++s) {
      ++r;
      t = NextPeriodDate(t);
    }
    return r;
  }
  if (date >= oldest) {
    for (int32_t i = lo; i <= hi; ++i)
      if (BarArray[i].Date != 0 && BarArray[i].Date >= date) {
        found = 1;
        return i;
      }
    return hi;
  }
  int32_t r = lo, t = oldest;
  for (int32_t s = 0; t > date && s < StepLimit; ++s) {
    --r;
    t = PrevPeriodDate(t);
  }
  return r;
}

platform::Result<std::optional<int32_t>> KabukaDateCloseRead(int32_t code, int32_t slot, int32_t date) {
  // Works on a private load: the caller's bars and generation are put back.
  static BarArrayType savedBars;
  static SplitEventRecordType savedSplits[SplitEventMax + 1];
  savedBars = BarArray;
  std::memcpy(savedSplits, SplitEventTable, sizeof savedSplits);
  const int32_t savedLoaded = LoadedBarCount, savedValid = ValidBarCount,
                savedSplitCount = SplitEventCount, savedGen = HiashiGeneration;
  const uint8_t savedAdjusted = BarArrayAdjusted, savedMoved = BarArrayMoved;
  struct PutBack {
    std::function<void()> f;
    ~PutBack() { f(); }
  } putBack{[&] {
    BarArray = savedBars;
    std::memcpy(SplitEventTable, savedSplits, sizeof savedSplits);
    LoadedBarCount = savedLoaded;
    ValidBarCount = savedValid;
    SplitEventCount = savedSplitCount;
    HiashiGeneration = savedGen;
    BarArrayAdjusted = savedAdjusted;
    BarArrayMoved = savedMoved;
  }};

  // The day's close in one generation: nothing where that generation holds
  // no bar of the day; a file that cannot be read is the failure (a day it
  // may hold is not taken for a day it does not).
  auto inGeneration = [&](int32_t gen) -> platform::Result<std::optional<int32_t>> {
    HiashiGeneration = gen;
    if (platform::Status loaded = KabukaLoad(code, slot, 1000, 1000); !loaded) return loaded;
    if (ValidBarCount == 0) return std::optional<int32_t>();
    int32_t d = date, found = 0;
    const int32_t idx = KabukaBarFind("", d, found);
    if (found != 1) return std::optional<int32_t>();
    return std::optional<int32_t>(BarArray[idx].Close);
  };

  const auto live = inGeneration(-1);
  if (!live || live.Value()) return live;
  const int32_t y = int(CivilOf(date).year());
  const int32_t d = y % 3 == 0 ? 1 : (y % 3 == 1 ? 0 : 2);
  int32_t g1 = y % 100 + 3 + d;
  if (g1 > 99) g1 -= 100;
  int32_t g2 = y % 100 + d;
  if (g2 > 99) g2 -= 100;
  const auto first = inGeneration(g1);
  if (!first || first.Value()) return first;
  return inGeneration(g2);
}

store::Shown<int32_t> KabukaDateCloseForShow(int32_t code, int32_t slot, int32_t date) {
  return store::ShownOf(KabukaDateCloseRead(code, slot, date));
}

// ---- bar index and date ---------------------------------------------------------------------

int32_t BarIndexToDate(int32_t i) {
  const int32_t m = KabukaRingCapacity();
  if (i <= m) return i >= BarArrayFirst ? BarArray[i].Date : 0;
  int32_t t = BarArray[m].Date;
  for (int32_t s = 0; s < i - m && s < StepLimit; ++s) {
    if (CurAshi == AshiType::Week) t += 7;
    else if (CurAshi == AshiType::Month) t = MonthStartShifted(t, 1);
    else if (CurAshi == AshiType::Year) t = YearStartShifted(t, 1);
    else t = NextTradingDay(t);
  }
  return t;
}

namespace {
// Date-to-index over dates dateAt(lo..hi); anchorDate is the date at index 1000.
// With fromNewestRow, dates past the newest are counted from the newest dated
// row instead (a table whose newest rows may be empty).
template <typename DateAt>
int32_t DateToIndexScan(DateAt dateAt, int32_t lo, int32_t hi, int32_t anchorDate, int32_t d,
                        bool fromNewestRow = false) {
  const bool day = CurAshi == AshiType::Day, week = CurAshi == AshiType::Week;
  const bool monthly = CurAshi == AshiType::Month || CurAshi == AshiType::Year;
  const bool yearly = CurAshi == AshiType::Year;
  if (day) d = TradingDayOnOrAfter(d);
  else if (week) d = WeekLastTradingDay(d);
  else if (monthly) d = MonthLastTradingDay(d);

  int32_t oldest = 0, o = 0, latest = 0, latestRow = 0;
  int32_t before = dateAt(lo - 1);
  for (int32_t i = lo; i <= hi; ++i) {
    const int32_t di = dateAt(i);
    const bool part = di > 0 && di > before;
    before = di;
    if (!part) continue;
    if (oldest == 0 || di < oldest) {
      oldest = di;
      o = i;
    }
    if (di > latest) latest = di, latestRow = i;
    int32_t key = di;
    if (week) key = WeekLastTradingDay(di);
    else if (monthly) key = MonthLastTradingDay(di);
    if (key == d) return i;
  }
  if (latest == 0) return 9999;  // nothing loaded
  if (d > latest) {
    if (yearly) return 9999;
    const int32_t anchorRow = fromNewestRow ? latestRow : 1000;
    if (fromNewestRow) anchorDate = latest;
    if (week) return anchorRow + (WeekFriday(d) - WeekFriday(anchorDate)) / 7;
    if (monthly) {
      auto a = CivilOf(d), b = CivilOf(anchorDate);
      return anchorRow + 12 * (int(a.year()) - int(b.year())) + (int(unsigned(a.month())) - int(unsigned(b.month())));
    }
    int32_t r = anchorRow, t = latest;
    for (int32_t s = 0; t < d && s < StepLimit; ++s) {
      t = NextTradingDay(t);
      ++r;
    }
    return r;
  }
  if (d < oldest) {
    if (yearly) return 9999;
    if (week) return o - (WeekFriday(oldest) - WeekFriday(d)) / 7;
    if (monthly) {
      auto a = CivilOf(d), b = CivilOf(oldest);
      return o + int(unsigned(a.month())) - 12 * (int(b.year()) - int(a.year())) - int(unsigned(b.month()));
    }
    int32_t r = o, t = oldest;
    for (int32_t s = 0; t > d && s < StepLimit; ++s) {
      t = PrevTradingDay(t);
      --r;
    }
    return r;
  }
  return 9999;
}
}  // namespace

int32_t DateToBarIndex(int32_t d) {
  return DateToIndexScan([](int32_t i) -> int32_t { return BarArray[i].Date; }, 2, 1001,
                         BarArray[1000].Date, d);
}

int32_t DateToBarIndex(const BarArrayType& bars, int32_t d) {
  return DateToIndexScan([&bars](int32_t i) -> int32_t { return bars[i].Date; }, 2, 1001, bars[1000].Date, d);
}

int32_t SayaDateToBarIndex(int32_t d) {
  if (!SayaBarDateLink) return 9999;
  return DateToIndexScan([](int32_t i) -> int32_t { return SayaBarDateLink(i); }, 2, 1000,
                         SayaBarDateLink(1000), d, true);
}

// ---- start-up ring upkeep ---------------------------------------------------------------------

namespace {
// Record 1 of an open file (zeros when it is not open or too short); a read
// error is a failure: a header taken as zeros would be written back reset.
platform::Result<KabukaHeaderRecordType> HeaderRead(platform::RecordFile& f) {
  KabukaHeaderRecordType h{};
  if (!f.IsOpen()) return h;
  const auto read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  if (!read.Value()) std::memset(&h, 0, sizeof h);
  return h;
}
platform::Status HeaderWrite(platform::RecordFile& f, const KabukaHeaderRecordType& h) { return f.Write(1, &h); }
// Position of the first record of slot 1's ring that holds `date`; 0 when none.
platform::Result<int32_t> RingSearch(platform::RecordFile& f, int32_t m, int32_t date) {
  const auto got = f.ReadUpTo(2 + 1, &RingBuf[1], m);
  if (!got) return got.status();
  for (int32_t p = 1; p <= got.Value(); ++p)
    if (RingBuf[p].Date == date) return p;
  return 0;
}
}  // namespace

int32_t KabukaStoreStartDate(int32_t today) {
  const int y = int(CivilOf(today).year());
  if (y >= 2017 && y <= 2019) return DayOfCivil(2016, 12, 30);
  if (y >= 2020 && y <= 2023) return DayOfCivil(2019, 12, 30);
  if (y >= 2024 && y <= 2027) return DayOfCivil(2023, 12, 30);
  return 0;
}

platform::Status KabukaRingPosRebuild() {
  platform::RecordFile& dayFile = KabukaFileSet[1][1];
  platform::RecordFile& weekFile = KabukaFileSet[2][1];
  platform::RecordFile& monthFile = KabukaFileSet[3][1];
  platform::RecordFile& yearFile = KabukaFileSet[4][1];

  auto read = HeaderRead(dayFile);
  if (!read) return read.status();
  KabukaHeaderRecordType h = read.Value();
  HiashiLastDate = h.LastDate;
  HiashiRingPos = h.DayRingPos;
  ShuashiRingPos = h.RingPos;
  ShuashiLastDate = h.PeriodDate;
  LatestDataDate = HiashiLastDate;

  // A file whose size cannot be told is not taken for an empty one.
  const auto holds = [](const platform::RecordFile& file) -> platform::Result<bool> {
    if (!file.IsOpen()) return false;
    const platform::Result<int64_t> n = file.RecordCount();
    if (!n) return n.status();
    return n.Value() > 0;
  };
  const platform::Result<bool> weekHeld = holds(weekFile);
  if (!weekHeld) return weekHeld.status();
  const int32_t f = WeekFriday(HiashiLastDate);
  if (f != ShuashiLastDate && weekHeld.Value()) {
    ShuashiLastDate = f;
    CurMeigaraSlot = 1;
    const auto p = RingSearch(weekFile, 1000, f);
    if (!p) return p.status();
    if (p.Value()) ShuashiRingPos = p.Value();
  }
  if (HiashiLastDate < 30000) {
    if (const int32_t start = KabukaStoreStartDate(platform::Today())) HiashiLastDate = start;
    HiashiRingPos = 1000;
    if (!(read = HeaderRead(dayFile))) return read.status();
    h = read.Value();
    h.LastDate = static_cast<uint16_t>(HiashiLastDate);
    h.DayRingPos = static_cast<int16_t>(HiashiRingPos);
    if (platform::Status st = HeaderWrite(dayFile, h); !st) return st;
    LatestDataDate = HiashiLastDate;
  }
  if (ShuashiLastDate < 30000) {
    ShuashiRingPos = 1000;
    ShuashiLastDate = WeekLastTradingDay(HiashiLastDate);
    if (!(read = HeaderRead(dayFile))) return read.status();
    h = read.Value();
    h.RingPos = static_cast<int16_t>(ShuashiRingPos);
    h.PeriodDate = ShuashiLastDate;
    if (platform::Status st = HeaderWrite(dayFile, h); !st) return st;
  }

  auto period = [&](platform::RecordFile& file, int32_t m, int32_t& pos, int32_t& last) -> platform::Status {
    const platform::Result<bool> held = holds(file);
    if (!held) return held.status();
    if (held.Value()) {
      const auto ph = HeaderRead(file);
      if (!ph) return ph.status();
      pos = ph.Value().RingPos;
      last = ph.Value().PeriodDate;
      const int32_t e = MonthLastDay(HiashiLastDate);
      if (e != last) {
        last = e;
        const auto p = RingSearch(file, m, e);
        if (!p) return p.status();
        if (p.Value()) pos = p.Value();
      }
    }
    if (last < 30000) {
      pos = m;
      last = MonthLastTradingDay(HiashiLastDate);
      const auto read = HeaderRead(file);
      if (!read) return read.status();
      KabukaHeaderRecordType ph = read.Value();
      ph.RingPos = static_cast<int16_t>(pos);
      ph.PeriodDate = last;
      return HeaderWrite(file, ph);
    }
    return {};
  };
  if (platform::Status st = period(monthFile, 1000, TukiashiRingPos, TukiashiLastDate); !st) return st;
  return period(yearFile, 100, NenashiRingPos, NenashiLastDate);
}
