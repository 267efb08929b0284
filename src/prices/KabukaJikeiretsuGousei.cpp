// Period bar synthesis: a stock's whole daily history gathered from the past
// generations and the live ring, turned in place into week or month bars, or
// year bars built from the stored months, and written into the rings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "chart/ChartDraw.h"
#include "util/NumCast.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/KabukaPage.h"
#include "store/IndexSlot.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Codes whose bars always merge, whatever their volume.
bool AlwaysMerges(int32_t code) {
  return code == 1001 || code == 1002 || code == 1003 || code == 1005 || code == 1008;
}

int16_t StoredRatio(float v) {
  // A product above 32 as a plain ratio (negative), else per mille.
  return TruncSaturateInt16(v > 32 ? -v : v * 1000);
}

int32_t Div(int32_t value, double r) { return TruncSaturateInt32(value / r); }

}  // namespace

void AshiBarMerge(JikeiretuSeries& series, int32_t k, int32_t j, int32_t code, AshiType ashi) {
  const KabukaBarRecordType S = series[j];
  KabukaBarRecordType& P = series[k];
  if (S.Date == 0) return;
  const int32_t f = S.SplitFactor;
  if (f != 0 && f != 1000) {
    const int32_t q = P.SplitFactor;
    if (f > 0) {
      const double r = f / 1000.0;
      P.Open = Div(P.Open, r);
      P.High = Div(P.High, r);
      P.Low = Div(P.Low, r);
      P.Close = Div(P.Close, r);
      P.Volume = static_cast<float>(r * P.Volume);
      if (q == 0) {
        P.SplitFactor = static_cast<int16_t>(f);
      } else if (q > 0) {
        const float v = static_cast<float>((q / 1000.0) * (f / 1000.0) * 1000.0);
        P.SplitFactor = TruncSaturateInt16(v <= 32000 ? v : -0.001 * v);
      } else {
        P.SplitFactor = StoredRatio(static_cast<float>(-q * f / 1000.0));
      }
    } else {
      const int32_t n = -f;
      P.Low = Div(P.Low, n);
      P.Open = Div(P.Open, n);
      P.High = Div(P.High, n);
      P.Close = Div(P.Close, n);
      P.Volume = static_cast<float>(double(n) * P.Volume);
      if (q == 0) P.SplitFactor = static_cast<int16_t>(f);
      else if (q > 0) P.SplitFactor = StoredRatio(static_cast<float>(q / 1000.0 * n));
      else P.SplitFactor = StoredRatio(static_cast<float>(double(-q) * n));
    }
  }
  if (P.Volume == 0.0f && !AlwaysMerges(code)) {
    // A period whose first days had no trading starts again at this day.
    P = S;
    if (ashi == AshiType::Week) P.Date = static_cast<uint16_t>(WeekLastTradingDay(S.Date));
    else if (ashi == AshiType::Month) P.Date = static_cast<uint16_t>(MonthLastTradingDay(S.Date));
    return;
  }
  if (P.Open == 0) P.Open = S.Open;
  if (P.High == 0 || S.High > P.High) P.High = S.High;
  if (P.Low == 0 || (S.Low > 0 && S.Low < P.Low)) P.Low = S.Low;
  if (S.Close != 0) P.Close = S.Close;
  P.Volume += S.Volume;
}

void AshiBarMerge(int32_t k, int32_t j) { AshiBarMerge(JikeiretuBarArray, k, j, CurMeigaraCode, CurAshi); }

// ---- synthesis kernels ------------------------------------------------------------------

namespace {

// A stop asked for between bars ends the stock's synthesis. RunFlag stays cleared so
// the run sees the stop and writes none of the stock's truncated bars.
bool StopAsked() {
  platform::ProcessMessages();
  return RunFlag == 0;
}

std::string TraceLine(int32_t k, const KabukaBarRecordType& b) {
  return std::to_string(k) + "," + DateToKanji(b.Date) + "," + std::to_string(b.Open) + "," +
         std::to_string(b.High) + "," + std::to_string(b.Low) + "," + std::to_string(b.Close) + "," +
         FloatToStrE(b.Volume) + "," + std::to_string(b.SplitFactor);
}

int32_t MonthIndex(int32_t d) { return YearOf(d) * 12 + MonthOf(d); }

}  // namespace

int32_t ShuashiGouseiSeries(JikeiretuSeries& s, int32_t n, int32_t startDate, int32_t code, GouseiTrace* trace) {
  s.Ensure(n);
  int32_t g = 0;
  int32_t week = 0;  // Friday of the open week; 0 = none
  for (int32_t i = 1; i <= n; ++i) {
    if (StopAsked()) break;
    KabukaBarRecordType& day = s[i];
    if (day.Date == 0) continue;
    if (day.Close == 0) {
      const int32_t c = s[i - 1].Close;
      day.Open = day.High = day.Low = day.Close = c;
      day.Volume = 0;
      day.SplitFactor = 0;
    }
    if (day.Date < startDate) continue;
    const int32_t fri = WeekFriday(day.Date);
    bool open = false;
    if (week == 0) {
      open = WeekFirstTradingDay(day.Date) == day.Date;
      if (!open) continue;
    } else if (fri == week) {
      AshiBarMerge(s, g, i, code, AshiType::Week);
      continue;
    } else if (fri > week) {
      if (trace) trace->lines.push_back(TraceLine(g, s[g]));
      open = true;
    }
    if (!open) continue;
    ++g;
    const uint16_t d = day.Date;
    s[g] = s[i];
    s[g].Date = static_cast<uint16_t>(WeekLastTradingDay(d));
    week = fri;
  }
  if (trace && g > 0) trace->lines.push_back(TraceLine(g, s[g]));
  return g;
}

int32_t TukiashiGouseiSeries(JikeiretuSeries& s, int32_t n, int32_t startDate, int32_t code) {
  s.Ensure(n);
  int32_t g = 0;
  int32_t month = 0;  // month index of the open month; 0 = none
  for (int32_t i = 1; i <= n; ++i) {
    if (StopAsked()) break;
    const KabukaBarRecordType& day = s[i];
    if (day.Date == 0 || day.Date < startDate) continue;
    const int32_t mi = MonthIndex(day.Date);
    if (month == 0) {
      if (MonthFirstTradingDay(day.Date) != day.Date) continue;
    } else if (mi == month) {
      AshiBarMerge(s, g, i, code, AshiType::Month);
      continue;
    } else if (mi != month + 1) {
      continue;
    }
    ++g;
    const uint16_t d = day.Date;
    s[g] = s[i];
    s[g].Date = static_cast<uint16_t>(MonthLastTradingDay(d));
    month = mi;
  }
  return g;
}

int32_t NenashiGouseiSeries(const KabukaBarRecordType* months, int32_t n, int32_t startDate, int32_t code,
                            JikeiretuSeries& out) {
  int32_t g = 0;
  int32_t year = 0;  // year of the open year bar; 0 = none
  // The month being merged sits one entry past the year bars built so far.
  for (int32_t i = 1; i <= n; ++i) {
    if (StopAsked()) break;
    const KabukaBarRecordType& mo = months[i];
    if (mo.Date == 0 || mo.Date < startDate) continue;
    const int32_t y = YearOf(mo.Date);
    if (year == 0) {
      if (MonthOf(mo.Date) != 1) continue;
    } else if (y == year) {
      out[g + 1] = mo;
      AshiBarMerge(out, g, g + 1, code, AshiType::Year);
      out[g].Date = mo.Date;
      continue;
    } else if (y < year) {
      continue;
    }
    // A later year opens a new bar, also after a year without months.
    ++g;
    out[g] = mo;
    year = y;
  }
  out[g + 1] = KabukaBarRecordType{};
  return g;
}

// ---- trace files --------------------------------------------------------------------------

std::string JikeiretuTraceFolder() { return DataFolder + "ＤＬＭ/"; }

namespace {
void TraceWrite(const char* file, const std::vector<std::string>& lines) {
  const std::string folder = JikeiretuTraceFolder();
  // Diagnostic output: a failed write does not stop the synthesis.
  if (!platform::ForceDirectories(folder)) return;
  (void)platform::WriteTextLines(folder + file, lines);
}
const char* const kColumns = "順番,期日,始値,高値,安値,終値,出来高,増資";
}  // namespace

void ShuashiGousei(int32_t n, int32_t startDate) {
  RunFlag = 1;
  GouseiTrace trace;
  trace.lines.push_back("週足作成, " + std::to_string(CurMeigaraCode) + ", " + CurMeigaraName +
                        ", データー数 = " + std::to_string(n) + ", 開始日＝" + DateToKanji(startDate));
  trace.lines.push_back(kColumns);
  GouseiBarCount = ShuashiGouseiSeries(JikeiretuBarArray, n, startDate, CurMeigaraCode, &trace);
  TraceWrite("週足作成.CSV", trace.lines);
}

void TukiashiGousei(int32_t n, int32_t startDate) {
  RunFlag = 1;
  TraceWrite("月足作成.CSV", {"月足作成," + std::to_string(CurMeigaraCode) + "," + CurMeigaraName +
                                  ",データー数,開始日＝" + DateToKanji(startDate),
                              kColumns});
  GouseiBarCount = TukiashiGouseiSeries(JikeiretuBarArray, n, startDate, CurMeigaraCode);
}

void NenashiGousei(int32_t n, int32_t startDate) {
  RunFlag = 1;
  TraceWrite("年足作成.CSV", {"年足作成," + std::to_string(CurMeigaraCode) + "," + CurMeigaraName +
                                  ",データー数,開始日＝" + DateToKanji(startDate),
                              kColumns});
  n = std::min(n, BarArrayLast - 4);
  GouseiBarCount = NenashiGouseiSeries(&BarArray[0], n, startDate, CurMeigaraCode, JikeiretuBarArray);
}

// ---- daily history --------------------------------------------------------------------------

namespace {

inline int64_t DayRecNo(int32_t slot, int32_t p) { return int64_t(slot - 1) * 1001 + p + 2; }

struct Collector {
  int32_t n = 0, last = 0, close = 0, first = 0;
  void Take(const KabukaDiskRecordType& r) {
    const int32_t D = r.Date;
    if (last != 0) {
      const int32_t next = NextTradingDay(last);
      if (next > D) return;  // already held
      for (int32_t t = next; t < D; t = NextTradingDay(t)) {
        KabukaBarRecordType& gap = JikeiretuBarArray[++n];
        gap = KabukaBarRecordType{};
        gap.Date = static_cast<uint16_t>(t);
        gap.Open = gap.High = gap.Low = gap.Close = close;
      }
    } else {
      first = D;
    }
    KabukaDiskRec[0] = r;
    JikeiretuRecUnpack(++n);
    last = D;
    close = JikeiretuBarArray[n].Close;
  }
};

}  // namespace

platform::Result<int32_t> HiashiSeriesCollect(int32_t code, int32_t group, int32_t slot, int32_t startYear,
                                              int32_t latestYear, int32_t dayRingPos, int32_t& firstDate) {
  (void)code;
  LoadedBarCount = 1000;
  CurAshi = AshiType::Day;
  Collector c;
  firstDate = 0;
  if (group < 1 || group > 9 || slot < 1) return 0;
  std::vector<KabukaDiskRecordType> ring(1001);
  // A generation's file that cannot be looked at or read is no year without
  // days: the history is not built without it.
  auto readRing = [&](platform::RecordFile& f) -> platform::Result<int64_t> {
    return f.ReadUpTo(DayRecNo(slot, 1), &ring[1], 1000);
  };
  int32_t Y = startYear;
  HiashiGeneration = Y % 100;
  while (HiashiGeneration != -1) {
    while (Y % 3 != 1) ++Y;
    if (Y < latestYear) {
      HiashiGeneration = Y % 100;
      const std::string folder = KabukaFolderGet();
      const std::string path = folder + KabukaFileName(AshiType::Day, group);
      const platform::Result<platform::FileLook> look = platform::LookAt(path);
      if (!look) return look.status();
      if (!look.Value().IsFile()) {
        ++Y;
        continue;
      }
      platform::RecordFile f(KabukaRecordSize);
      if (platform::Status opened = f.OpenRead(platform::ResolvePath(path)); !opened) return opened;
      const platform::Result<int64_t> read = readRing(f);
      if (!read) return read.status();
      const int64_t got = read.Value();
      f.Close();
      const int32_t E = YearLastTradingDay(EncodeDay(Y, 12, 31));
      for (int32_t p = 1; p <= got; ++p) {
        const KabukaDiskRecordType& r = ring[static_cast<size_t>(p)];
        if (r.Date == 0) continue;
        if (p == 1 && c.n == 0 && r.Date == E) continue;
        c.Take(r);
      }
      ++Y;
    } else {
      HiashiGeneration = -1;
      platform::RecordFile& live = KabukaFileSet[1][group];
      int64_t got = 0;
      if (live.IsOpen()) {
        const platform::Result<int64_t> read = readRing(live);
        if (!read) return read.status();
        got = read.Value();
      } else {
        // a live file that cannot be looked at or opened is no stock without days
        const std::string path = DataFolder + KabukaFileName(AshiType::Day, group);
        const platform::Result<bool> there = store::FileAt(path);
        if (!there) return there.status();
        if (there.Value()) {
          platform::RecordFile f(KabukaRecordSize);
          if (platform::Status opened = f.OpenRead(platform::ResolvePath(path)); !opened) return opened;
          const platform::Result<int64_t> read = readRing(f);
          if (!read) return read.status();
          got = read.Value();
        }
      }
      int32_t p = dayRingPos;
      for (int32_t k = 0; k < 1000; ++k) {
        p = p + 1 > 1000 ? 1 : p + 1;
        if (p < 1 || p > got) continue;
        const KabukaDiskRecordType& r = ring[static_cast<size_t>(p)];
        if (r.Date == 0) continue;
        c.Take(r);
      }
      ++Y;
    }
  }
  firstDate = c.first;
  return c.n;
}

// ---- the run ----------------------------------------------------------------------------------

namespace {

// Record 1 of the kind's group-1 file: zeros where the file is too short to
// hold it; a record that cannot be read is the failure (the run places
// nothing by a position it did not read, nor writes a header back from one).
platform::Result<KabukaHeaderRecordType> HeaderRead(int32_t kind) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  KabukaHeaderRecordType h{};
  const platform::Result<bool> read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  if (!read.Value()) std::memset(&h, 0, sizeof h);
  return h;
}

platform::Status HeaderWriteBack(int32_t kind, int32_t pos, int32_t date) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  platform::Result<KabukaHeaderRecordType> read = HeaderRead(kind);
  if (!read) return read.status();
  KabukaHeaderRecordType& h = read.Value();
  h.RingPos = static_cast<int16_t>(pos);
  h.PeriodDate = date;
  return f.Write(1, &h);
}

std::string Now() { return TimeText(TimeOfDayNow()); }

void ElapsedDraw(int32_t x, int32_t y) {
  double d = TimeOfDayNow() - JobStartTime;
  if (d <= 0) d += 1;
  JText(x, y, "所要時刻：" + TimeText(d) + " ");
}

// The ring of the kind as its header says, moved to the period of the newest
// stored day.
platform::Status RingPrepare(AshiType ashi) {
  const platform::Result<KabukaHeaderRecordType> day = HeaderRead(1);
  if (!day) return day.status();
  const KabukaHeaderRecordType& dh = day.Value();
  LatestDataDate = dh.LastDate;
  HiashiRingPos = dh.DayRingPos;
  if (ashi == AshiType::Week) {
    ShuashiRingPos = dh.RingPos;
    ShuashiLastDate = WeekLastTradingDay(dh.PeriodDate);
  } else if (ashi == AshiType::Month || ashi == AshiType::Year) {
    const bool month = ashi == AshiType::Month;
    const platform::Result<KabukaHeaderRecordType> h = HeaderRead(month ? 3 : 4);
    if (!h) return h.status();
    (month ? TukiashiRingPos : NenashiRingPos) = h.Value().RingPos;
    (month ? TukiashiLastDate : NenashiLastDate) = MonthLastTradingDay(h.Value().PeriodDate);
  }
  // The ring moves to the period of the newest stored day before the first
  // stock, so every stock is placed against that one newest period: a stock
  // written before a later one moved the ring would keep bars from beyond the
  // ring's window, and a second run would not give the same files.
  if (LatestDataDate != 0) {
    const int32_t m = ashi == AshiType::Year ? 100 : 1000;
    auto advance = [&](int32_t kind, int32_t newest, int32_t& date, int32_t& pos) -> platform::Status {
      if (pos < 1 || pos > m) pos = m;
      if (date == 0 || newest <= date) return {};
      const int32_t p = AshiRingPosCalc(newest, date, pos, m);
      if (p == NoRingPos) return {};
      date = newest;
      pos = p;
      return HeaderWriteBack(kind, pos, date);
    };
    platform::Status advanced;
    if (ashi == AshiType::Week)
      advanced = advance(1, WeekLastTradingDay(LatestDataDate), ShuashiLastDate, ShuashiRingPos);
    else if (ashi == AshiType::Month)
      advanced = advance(3, MonthLastTradingDay(LatestDataDate), TukiashiLastDate, TukiashiRingPos);
    else if (ashi == AshiType::Year)
      advanced = advance(4, MonthLastTradingDay(LatestDataDate), NenashiLastDate, NenashiRingPos);
    if (!advanced) return advanced;
  }
  return {};
}

// One stock's bars of the kind built and written; false when the run was stopped.
platform::Result<bool> StockGousei(AshiType ashi, int32_t code, int32_t group, int32_t slot, int32_t startYear,
                                   int32_t latestYear, const AshiGouseiParams& prm, int32_t& maxBars) {
  if (ashi == AshiType::Week || ashi == AshiType::Month) {
    int32_t F = 0;
    const platform::Result<int32_t> days =
        HiashiSeriesCollect(code, group, slot, startYear, latestYear, HiashiRingPos, F);
    if (!days) return days.status();
    const int32_t n = days.Value();
    CurAshi = ashi;
    maxBars = std::max(maxBars, n);
    if (n > 0) {
      if (ashi == AshiType::Week) {
        ShuashiGousei(n, F);
        if (RunFlag == 0) return false;
        if (ShuashiRingPos < 1 || ShuashiRingPos > 1000) ShuashiRingPos = 1000;
        if (platform::Status st = AshiKakoWrite(code, GouseiBarCount, prm.clearFlag, group, slot); !st) return st;
        if (platform::Status st =
                AshiRingWrite(GouseiBarCount, group, ShuashiLastDate, prm.clearFlag, ShuashiRingPos);
            !st)
          return st;
      } else {
        TukiashiGousei(n, F);
        if (RunFlag == 0) return false;
        if (TukiashiRingPos < 1 || TukiashiRingPos > 1000) TukiashiRingPos = 1000;
        if (platform::Status st =
                AshiRingWrite(GouseiBarCount, group, TukiashiLastDate, prm.clearFlag, TukiashiRingPos);
            !st)
          return st;
      }
    }
  } else {
    CurAshi = AshiType::Month;
    if (platform::Status st = KabukaLoad(code, slot, 1000, 1000); !st) return st;
    maxBars = std::max(maxBars, ValidBarCount);
    CurAshi = AshiType::Year;
    if (ValidBarCount > 0) {
      int32_t F = 0;
      for (int32_t k = 1; k <= 1000 && F == 0; ++k) F = BarArray[k].Date;
      NenashiGousei(1000, F);
      if (RunFlag == 0) return false;
      if (NenashiRingPos < 1 || NenashiRingPos > 100) NenashiRingPos = 100;
      if (platform::Status st =
              AshiRingWrite(GouseiBarCount, group, NenashiLastDate, prm.clearFlag, NenashiRingPos);
          !st)
        return st;
    }
  }
  return true;
}

}  // namespace

namespace {
// The progress and the run's figures stand inside the window's frame, a few
// pixels right of its left line (a sixteenth of the window's width in: at
// x 60 the line ran through their first letters in a window 960 pixels wide
// or wider); the block moves right as far as that needs.
int32_t ProgressShift() { return std::max(0, JikeiretuFrame.X0 + 6 - 60); }
}  // namespace

platform::Result<bool> AshiGouseiRun(int32_t startCode, int32_t endCode, const AshiGouseiParams& prm) {
  if (platform::Status placed = IndexSlotCheck(); !placed) return placed;
  RunFlag = 1;
  SplitAdjustOff = 1;
  const AshiType ashi = CurAshi;
  KabukaFileSetScope set;
  if (platform::Status opened = set.Open(); !opened) return opened;
  if (platform::Status prepared = RingPrepare(ashi); !prepared) return prepared;
  if (JikeiretuWindow.Canvas && JikeiretuWindow.Canvas()) JikeiretuWindow.Canvas()->SetFontSize(10);
  JText(800, 50, "開始時刻：" + Now());
  JobStartTime = static_cast<float>(TimeOfDayNow());
  JikeiretuMaxPrice = 0;

  int32_t startYear;
  if (const int32_t d = prm.startDate; d != 0) {
    if (ashi == AshiType::Week) startYear = YearOf(WeekFirstTradingDay(d));
    else if (ashi == AshiType::Month) startYear = YearOf(MonthFirstTradingDay(d));
    else startYear = YearOf(YearFirstTradingDay(d));
  } else {
    startYear = startCode == 1001 ? 1950 : 1983;
  }
  const int32_t latestYear = YearOf(LatestDataDate);
  int32_t maxBars = 0;

  const int32_t first = MeigaraIndexFind(startCode);
  int32_t last = MeigaraIndexFind(endCode);
  if (last == MeigaraNotFound || last > MeigaraCount) last = MeigaraCount;
  const bool listed = first != MeigaraNotFound && first <= MeigaraCount;
  // A stop (an exit from the window) ends the run without the header write-back.
  auto stopped = [&set]() -> platform::Result<bool> {
    RunFlag = 1;
    if (platform::Status closed = set.Close(); !closed) return closed;
    return false;
  };
  for (int32_t i = listed ? first : 1; listed && i <= last; ++i) {
    if (RunFlag == 0) return stopped();
    const MeigaraRecordType& rec = MeigaraList[i];
    CurMeigaraCode = rec.Code;
    CurMeigaraSlot = rec.Slot;
    CurMeigaraName = rec.Name.Get();
    CurMeigaraIndex = i;
    const int32_t code = rec.Code, group = code / 1000, slot = rec.Slot;
    const int32_t dx = ProgressShift();
    JText(60 + dx, 130, ashi == AshiType::Week ? "週足" : ashi == AshiType::Month ? "月足" : "年足");
    JText(60 + dx, 150, std::to_string(i));
    JText(100 + dx, 150, std::to_string(code));
    JText(150 + dx, 150, CurMeigaraName + std::string(40, ' '));
    PrevAshi = ashi;
    KabukaSeriesClear(0, JikeiretuBarArray.Used());
    JikeiretuBarArray.Forget();
    GouseiBarCount = 0;

    const platform::Result<bool> built = StockGousei(ashi, code, group, slot, startYear, latestYear, prm, maxBars);
    if (!built) return built.status();
    if (!built.Value()) return stopped();
    JText(800, 70, "現在時刻：" + Now());
    ElapsedDraw(800, 90);
    if (platform::Status ticked = set.Tick(); !ticked) return ticked;
    platform::ProcessMessages();
  }

  JText(800, 70, "終了時刻：" + Now());
  platform::Status written;
  if (ashi == AshiType::Week)
    written = HeaderWriteBack(1, ShuashiRingPos, ShuashiLastDate);
  else if (ashi == AshiType::Month)
    written = HeaderWriteBack(3, TukiashiRingPos, TukiashiLastDate);
  else if (ashi == AshiType::Year)
    written = HeaderWriteBack(4, NenashiRingPos, NenashiLastDate);
  if (!written) return written;
  if (platform::Status closed = set.Close(); !closed) return closed;
  JText(100 + ProgressShift(), 100, "最大株価：" + std::to_string(JikeiretuMaxPrice));
  JText(100 + ProgressShift(), 120, "最大株数：" + std::to_string(maxBars));
  JobStartTime = static_cast<float>(TimeOfDayNow());
  JikeiretuMaxPrice = 0;
  return true;
}
