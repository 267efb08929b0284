// Spread series: load window, leg loads, rows, dates, correlation, memo file.
#include "pairs/SayaSeries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCalParallel.h"
#include "platform/Files.h"
#include "store/KabukaSnapshot.h"
#include "store/SayaListCheck.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// The bar kind and its generation in force for one read, put back after it.
class GenerationScope {
 public:
  GenerationScope(AshiType kind, int32_t generation)
      : ashi_(CurAshi), hiashi_(HiashiGeneration), shuashi_(ShuashiGeneration) {
    CurAshi = kind;
    // Generation 0 changes just the bar kind, so the read runs on the generation already in force.
    // A month or year kind ignores the generation even when one is given.
    if (generation != 0) {
      if (kind == AshiType::Day) HiashiGeneration = generation;
      else if (kind == AshiType::Week) ShuashiGeneration = generation;
    }
  }
  // Runs on every way out of a read, early error returns included, which is why the readers below
  // can return at any point.
  ~GenerationScope() {
    CurAshi = ashi_;
    HiashiGeneration = hiashi_;
    ShuashiGeneration = shuashi_;
  }
  // A copy would put the old values back a second time from its own destructor, possibly over a
  // newer setting.
  GenerationScope(const GenerationScope&) = delete;
  GenerationScope& operator=(const GenerationScope&) = delete;

 private:
  AshiType ashi_;
  int32_t hiashi_, shuashi_;
};

// Ring positions from..to of a stock's ring (ring[1..m], got of them read
// whole; ringPos the header's position) unpacked into the bars after `count`.
void RingPartDecode(const KabukaDiskRecordType* ring, int64_t got, int32_t m, int32_t ringPos, int32_t from,
                    int32_t to, BarArrayType& bars, int32_t& count) {
  // The position starts one before the first wanted, because the loop steps before it reads. With
  // m 1000, ringPos 250 and from 1 it stays 250, and the first record decoded is 251, the one
  // after the header's position. Adding m before the second % keeps the result in 1..m when
  // position - 1 is negative.
  int32_t position = ringPos + from - 1;
  position = ((position - 1) % m + m) % m + 1;
  // The caller carries count, so a second part goes on where the first ended. The limit of 1000
  // keeps the writes out of bar 1001.
  for (int32_t i = from; i <= to && count < 1000; ++i) {
    position = position >= m ? 1 : position + 1;
    ++count;
    KabukaBarRecordType& bar = bars[count];
    // A record that could not be read leaves its bar empty.
    if (position <= got) KabukaRecDecode(ring[position], bar);
    else bar = KabukaBarRecordType{};
    if (bar.Date != 0 && bar.Volume == 0 && bar.Open == 0 && bar.High == 0 && bar.Low == 0 && bar.Close == 0) {
      // A day without trades: the previous close, scaled by the day's split.
      int64_t c = bars[count - 1].Close;
      // A positive factor is in thousandths, a negative one a whole divisor: a previous close of
      // 3000 becomes 1500 with 2000 and with -2 alike. 64 bits hold the product with 1000.
      if (bar.SplitFactor > 0) c = c * 1000 / bar.SplitFactor;
      else if (bar.SplitFactor < 0) c = c / -int64_t(bar.SplitFactor);
      // For bar 1 the previous close is that of bars[0], which both callers clear beforehand, so
      // its prices stay 0.
      bar.Open = bar.High = bar.Low = bar.Close = static_cast<int32_t>(c);
    }
  }
}

// Ring positions from..to of the stock's block in the price file of the bar
// kind and generation, unpacked into the bars after `count`.
platform::Status ReadRingPart(int32_t code, int32_t slot, AshiType kind, int32_t generation, int32_t from,
                              int32_t to, BarArrayType& bars, int32_t& count) {
  // An impossible range is no failure but a part without bars. A window whose start was not found
  // (from 0) ends here.
  if (from < 1 || to > 1000 || from > to || slot < 1) return {};
  // The folder, capacity and ring position calls below take no generation, so the scope must stand
  // before them and last until the position has been read.
  GenerationScope scope(kind, generation);
  const int32_t m = KabukaRingCapacity();
  const std::string path = KabukaFolderGet() + KabukaFileName(kind, code / 1000);
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return {};
  platform::RecordFile file(KabukaRecordSize);
  if (platform::Status st = file.OpenRead(path); !st)
    return platform::Status::FileError("株価ファイルを開けません。", path);
  std::vector<KabukaDiskRecordType> ring(size_t(m) + 1);
  // Each stock has a block of m + 1 records, and its ring starts at base + 1. With m 1000, slot 1
  // reads from record 3 and slot 2 from record 1004.
  const int64_t base = int64_t(slot - 1) * (m + 1) + 2;
  // a ring or a ring position that cannot be read is no bars: the pair is not made from it
  const platform::Result<int64_t> got = file.ReadUpTo(base + 1, &ring[1], m);
  file.Close();
  if (!got) return got.status();
  const platform::Result<int32_t> pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  RingPartDecode(ring.data(), got.Value(), m, pos.Value(), from, to, bars, count);
  return {};
}

// Brings the bars before each split to the price level after it, going forward so that an old bar
// takes each later split in turn. A factor of 2000 turns an earlier price of 3000 into 1500 and
// doubles the volume; -2 does the same with whole numbers.
void SplitAdjust(BarArrayType& bars, int32_t last) {
  for (int32_t j = 1; j <= last; ++j) {
    KabukaBarRecordType& bar = bars[j];
    const int32_t s = bar.SplitFactor;
    if (bar.Date == 0 || s == 0) continue;
    for (int32_t k = 1; k < j; ++k) {
      KabukaBarRecordType& b = bars[k];
      if (s > 0) {
        b.Open = static_cast<int32_t>(int64_t(b.Open) * 1000 / s);
        b.High = static_cast<int32_t>(int64_t(b.High) * 1000 / s);
        b.Low = static_cast<int32_t>(int64_t(b.Low) * 1000 / s);
        b.Close = static_cast<int32_t>(int64_t(b.Close) * 1000 / s);
        b.Volume = b.Volume * s / 1000;
      } else {
        b.Open /= -s;
        b.High /= -s;
        b.Low /= -s;
        b.Close /= -s;
        b.Volume = b.Volume * -s;
      }
    }
    // 1000 is the neutral factor: a second pass would change nothing, while the value, not being
    // 0, still tells the series build that there was a split.
    bar.SplitFactor = 1000;
  }
}

// Counts dated bars rather than giving the last index, as undated bars may lie in between. Callers
// take 0 to mean that the stock has no bars.
int32_t DatedBars(const BarArrayType& bars, int32_t last) {
  int32_t n = 0;
  for (int32_t i = 1; i <= last; ++i)
    if (bars[i].Date != 0) ++n;
  return n;
}

// First of bars 1..1000 dated on or after d; 0 when none.
int32_t FirstOnOrAfter(const BarArrayType& bars, int32_t d) {
  // Bars run from the oldest up, so the first hit is the earliest matching day. Undated bars are
  // passed over.
  for (int32_t i = 1; i <= 1000; ++i)
    if (bars[i].Date != 0 && bars[i].Date >= d) return i;
  return 0;
}

// Goes from SayaRowFirst and not from 1, because SayaDataKakoTuika may have written older rows in
// front of those the build fills.
void ClearRows(SayaSeriesType& s) {
  for (int32_t i = SayaRowFirst; i <= SayaRowLast; ++i) s.Bars[i] = SayaBarRecordType{};
  std::fill(std::begin(s.LegDateB), std::end(s.LegDateB), 0);
}

// Gives the row its date, against which leg B is matched later. Prices are kept in hundredths, so
// a bar price of 2500 is stored as 250000.
void FillLegA(SayaBarRecordType& row, const KabukaBarRecordType& bar, const SayaLegsType& legs) {
  row.Date = bar.Date;
  row.OpenA = bar.Open * 100;
  row.CloseA = bar.Close * 100;
  row.OpenValueA = SayaLegValue(legs.TaniKabusuA, row.OpenA, legs.UnitA);
  row.CloseValueA = SayaLegValue(legs.TaniKabusuA, row.CloseA, legs.UnitA);
  row.Split = bar.SplitFactor;
}

// Needs FillLegA on the same row first, since the spread is leg A's value minus leg B's. Leg B's
// split factor replaces leg A's when it is not 0; otherwise leg A's stays.
void FillLegB(SayaBarRecordType& row, const KabukaBarRecordType& bar, const SayaLegsType& legs) {
  row.OpenB = bar.Open * 100;
  row.CloseB = bar.Close * 100;
  row.OpenValueB = SayaLegValue(legs.TaniKabusuB, row.OpenB, legs.UnitB);
  row.CloseValueB = SayaLegValue(legs.TaniKabusuB, row.CloseB, legs.UnitB);
  row.SayaOpen = row.OpenValueA - row.OpenValueB;
  row.SayaClose = row.CloseValueA - row.CloseValueB;
  if (bar.SplitFactor != 0) row.Split = bar.SplitFactor;
}

// SayaLegMissing recognises this failure by these two endings, so the text and the test must go on
// sharing the constants.
constexpr const char* kMissingLegA = ": は銘柄に有りません。";
constexpr const char* kMissingLegB = " は銘柄に有りません。";
std::string MissingLegText(int32_t code, bool legA) { return std::to_string(code) + (legA ? kMissingLegA : kMissingLegB); }

}  // namespace

// Tells a leg in no stock list from a file failure by the message alone: no detail, one of the two
// endings, and nothing but digits before it. An ending without a code in front does not count, nor
// does a success status.
bool SayaLegMissing(const platform::Status& made) {
  if (made || !made.Detail().empty()) return false;
  const std::string& m = made.Message();
  for (const std::string end : {kMissingLegA, kMissingLegB}) {
    if (m.size() <= end.size() || m.compare(m.size() - end.size(), end.size(), end) != 0) continue;
    const std::string code = m.substr(0, m.size() - end.size());
    if (code.find_first_not_of("0123456789") == std::string::npos) return true;
  }
  return false;
}

// ---- values -------------------------------------------------------------------------------------

int64_t SayaLegValue(int32_t taniKabusu, int32_t price100, int32_t units) {
  // Price 2500 is 250000 in hundredths; with 100 shares a unit and 1 unit that gives 100 x 250000
  // x 1 / 1000 = 25000, a tenth of the full amount. The product is made in 64 bits, and the
  // division drops the remainder.
  return int64_t(taniKabusu) * int64_t(price100) * int64_t(units) / 1000;
}

bool SayaPairLegs(const SayaPairRecordType& pair, int32_t& codeA, int32_t& unitA, int32_t& codeB, int32_t& unitB) {
  // A deleted or empty pair leaves the four outputs untouched, so callers must test the result
  // before using them.
  if (pair.PairCode <= 0 || pair.PairCode >= SayaDeletedCode) return false;
  // The pair code holds two four-digit codes: 12345678 is 1234 and 5678. With bit 0 of Flags set,
  // 5678 becomes leg A and takes its own units along.
  const int32_t first = pair.PairCode / 10000, second = pair.PairCode % 10000;
  const int32_t u1 = pair.UnitA == 0 ? 1 : pair.UnitA, u2 = pair.UnitB == 0 ? 1 : pair.UnitB;
  if (pair.Flags & 1) {
    codeA = second, unitA = u2, codeB = first, unitB = u1;
  } else {
    codeA = first, unitA = u1, codeB = second, unitB = u2;
  }
  return true;
}

// Looks in the loaded list first, then in the master file. For a code found just in the file the
// result is true while index stays MeigaraNotFound, so index must not be used without a test. An
// absent file means not found; one that cannot be looked at or read is an error.
platform::Result<bool> SayaLegRecordGet(int32_t code, MeigaraRecordType& rec, int32_t& index) {
  index = MeigaraNotFound;
  if (code < 1001 || code > 9998) return false;
  const int32_t i = MeigaraIndexSearch(code);
  if (i != MeigaraNotFound) {
    rec = MeigaraList[i];
    index = i;
    return true;
  }
  // Only in the master list: the code's own record there.
  const std::string path = MeigaraListPath();
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return there.status();
  if (there.Value().Absent()) return false;
  platform::RecordFile file(sizeof(MeigaraRecordType));
  if (platform::Status st = file.OpenRead(path); !st)
    return platform::Status::FileError("銘柄リストを開けません。", path);
  std::vector<MeigaraRecordType> all(MeigaraListMax + 1);
  // a list that cannot be read is no list without the code
  const platform::Result<int64_t> got = file.ReadUpTo(1, all.data(), int64_t(all.size()));
  if (!got) return got.status();
  for (int64_t k = 0; k < got.Value(); ++k) {
    if (all[k].Code == code) {
      rec = all[k];
      return true;
    }
  }
  return false;
}

// ---- load window and leg loads --------------------------------------------------------------------

platform::Result<int32_t> SayaKabukaLoad(int32_t code, int32_t slot, const SayaLoadWindowType& window, AshiType kind,
                                         BarArrayType& bars) {
  // Everything from 0 to 1001 is cleared, as the ring parts may fill fewer than 1000 bars and bars
  // of the stock loaded before would otherwise remain. The cleared bars[0] also serves as the
  // previous close for bar 1.
  for (int32_t i = 1; i <= 1001; ++i) bars[i] = KabukaBarRecordType{};
  bars[0] = KabukaBarRecordType{};
  const bool ringKind = kind == AshiType::Day || kind == AshiType::Week;
  if (!ringKind || window.DataGeneration == 0) {
    // The newest bars of the live files (the generation in force for days and weeks).
    GenerationScope scope(kind, 0);
    KabukaSeriesLoader loader;
    int32_t loaded = 0;
    auto got = loader.Load(code, slot, bars, loaded);
    if (!got) return got.status();
    bars[1001] = KabukaBarRecordType{};
    return DatedBars(bars, 1000);
  }
  int32_t count = 0;
  if (platform::Status st = ReadRingPart(code, slot, kind, window.DataGeneration, window.SayaLoadFrom1,
                                         window.SayaLoadTo1, bars, count);
      !st)
    return st;
  // Follows directly on the first part through the shared count, so the order of the two reads is
  // the order of the bars in time.
  if (window.SayaLoadFile2 != 0) {
    if (platform::Status st = ReadRingPart(code, slot, kind, window.SayaLoadFile2, window.SayaLoadFrom2,
                                           window.SayaLoadTo2, bars, count);
        !st)
      return st;
  }
  bars[0] = KabukaBarRecordType{};
  // Done after both parts are joined, so that a split in the second part also scales the bars of
  // the first.
  if (SplitAdjustOff == 0) SplitAdjust(bars, 1000);
  return DatedBars(bars, 1000);
}

// Finds the files that reach back 427 days before endDate, using the bars of code 1001 as the
// calendar. The live generation is taken if it goes back far enough; otherwise days and weeks try
// two dated generations, the later one first, each with a second part from the generation after
// it.
platform::Result<SayaLoadWindowType> SayaKabukaKikanCalc(int32_t endDate, int32_t latestYear, AshiType kind,
                                                         const SayaLoadWindowType& previous) {
  SayaLoadWindowType w = previous;
  const int32_t start = endDate - 427;
  auto reference = std::make_unique<BarArrayType>();
  auto load = [&](int32_t generation) -> platform::Result<int32_t> {
    SayaLoadWindowType whole;
    whole.DataGeneration = generation;
    return SayaKabukaLoad(1001, 1, whole, kind, *reference);
  };
  {
    auto live = load(-1);
    if (!live) return live.status();
    // Bar 1 is the oldest place. If it is undated its date is 0, which passes this test too, so
    // the live files are then taken as well.
    if ((*reference)[1].Date <= start) {
      w.DataGeneration = -1, w.SayaLoadFrom1 = 1, w.SayaLoadTo1 = 1000;
      w.SayaLoadFile2 = 0, w.SayaLoadFrom2 = 0, w.SayaLoadTo2 = 0;
      return w;
    }
  }
  // Other bar kinds are loaded without generations, so the previous window is handed back as it
  // came.
  if (kind != AshiType::Day && kind != AshiType::Week) return w;
  const int32_t y = YearOf(start);
  // Raises y to the next year that leaves 1 when divided by 3: 2003 + 2, 2004 + 1 and 2005 + 0 all
  // give 2005.
  const int32_t k = y % 3 == 0 ? 1 : (y % 3 == 1 ? 0 : 2);
  // The generation tried and the year of the one after it.
  auto attempt = [&](int32_t generation, int32_t laterYear) -> platform::Result<bool> {
    auto got = load(generation);
    if (!got) return got.status();
    const int32_t p = FirstOnOrAfter(*reference, start);
    // Set before the start is checked: a generation with no bar on or after it leaves
    // SayaLoadFrom1 at 0, from which ReadRingPart reads nothing.
    w.DataGeneration = generation;
    w.SayaLoadFrom1 = p;
    if (p < 1) return false;
    w.SayaLoadTo1 = 1000;
    // Must be kept now, because the next load overwrites the reference bars.
    w.SayaLoadLastDate = (*reference)[1000].Date;
    // A following generation that would reach the latest year or pass it is the live one, -1;
    // otherwise its year goes by two digits, 2011 as 11.
    const int32_t second = laterYear >= latestYear ? -1 : laterYear % 100;
    auto next = load(second);
    if (!next) return next.status();
    const int32_t q = FirstOnOrAfter(*reference, w.SayaLoadLastDate);
    // q is the day both generations share, so the second part starts one after it and no day comes
    // twice. With SayaLoadFrom1 301 and q 650 it runs 651..950: 700 bars and 300 more make 1000.
    const int32_t from2 = q + 1;
    if (q >= 1 && from2 <= 1000) {
      w.SayaLoadFile2 = second;
      w.SayaLoadFrom2 = from2;
      w.SayaLoadTo2 = w.SayaLoadFrom1 + from2 - 2;
    } else {
      // The first part's last day is not in the later generation: the first part alone.
      w.SayaLoadFile2 = 0, w.SayaLoadFrom2 = 0, w.SayaLoadTo2 = 0;
    }
    return true;
  };
  // For a start in 2005, k is 0 and generation 8 is tried with 2011 as the year after. For 1998, k
  // is 1 and 98 + 1 + 3 = 102 wraps to 2.
  int32_t g = y % 100 + k + 3;
  if (g >= 100) g -= 100;
  auto first = attempt(g, y + k + 6);
  if (!first) return first.status();
  if (first.Value()) return w;
  // The generation three years earlier, tried when the later one had no bar from the start on. For
  // 2005 this is 5, followed by 8.
  int32_t g3 = y % 100 + k;
  if (g3 >= 100) g3 -= 100;
  auto earlier = attempt(g3, y + k + 3);
  if (!earlier) return earlier.status();
  return w;
}

// Works on the bar kind and window in force. The window is replaced on success alone, so a failed
// read leaves the earlier one usable.
platform::Status SayaKabukaKikanCalc(int32_t endDate, int32_t latestYear) {
  auto w = SayaKabukaKikanCalc(endDate, latestYear, CurAshi, SayaLoadWindow);
  if (!w) return w.status();
  SayaLoadWindow = w.Value();
  return {};
}

// ---- the build ------------------------------------------------------------------------------------

namespace {
// Where a build finds its legs: the stock record of a code and its bars (as SayaKabukaLoad).
template <class Record, class Bars>
platform::Status SeriesMakeFrom(SayaPairRecordType& pair, AshiType kind, SayaSeriesType& series, BarArrayType& work,
                                Record record, Bars legBars) {
  // A pair without two legs returns before anything is reset, so the series still holds what it
  // held.
  int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
  if (!SayaPairLegs(pair, codeA, unitA, codeB, unitB)) return {};
  series.ValidBarCount = 0;
  series.SplitPresent = 0;
  series.JoinDate = 0;
  series.FirstRow = 1;
  series.LoadedRows = kind == AshiType::Year ? 100 : 1000;
  ClearRows(series);
  // Written into the caller's own record, which is why the pair is not const: units of 0 become 1
  // in the list itself.
  if (pair.UnitA == 0) pair.UnitA = 1;
  if (pair.UnitB == 0) pair.UnitB = 1;

  SayaLegsType& legs = series.Legs;
  legs = SayaLegsType{};
  legs.CodeA = codeA, legs.UnitA = unitA, legs.CodeB = codeB, legs.UnitB = unitB;

  MeigaraRecordType rec{};
  auto foundA = record(codeA, rec, legs.MeigaraIndexA);
  if (!foundA) return foundA.status();
  // The rows were cleared above, so this error leaves an empty series and not the previous pair's.
  if (!foundA.Value()) return platform::Status::Error(MissingLegText(codeA, true));
  legs.TaniKabusuA = rec.Tani;
  legs.MeigaraNameA = rec.Name.Get();
  legs.SlotA = rec.Slot;
  // Leg B's record is taken before any bars, so that its trading unit and
  // name are known even when leg A has no bars to draw.
  MeigaraRecordType recB{};
  auto foundB = record(codeB, recB, legs.MeigaraIndexB);
  if (!foundB) return foundB.status();
  if (foundB.Value()) {
    legs.TaniKabusuB = recB.Tani;
    legs.MeigaraNameB = recB.Name.Get();
    legs.SlotB = recB.Slot;
  }
  auto loadedA = legBars(codeA, legs.SlotA, work);
  if (!loadedA) return loadedA.status();
  // No bars for leg A is an empty series and no error. A missing leg B goes unreported in this
  // case, as its test comes later.
  if (loadedA.Value() == 0) return {};
  uint8_t split = 0;
  // Bar i goes to row i. Leg A has to be copied out here, because leg B is loaded into the same
  // work buffer.
  for (int32_t i = 1; i <= 1000; ++i) {
    const KabukaBarRecordType& bar = work[i];
    if (bar.Date == 0) continue;
    FillLegA(series.Bars[i], bar, legs);
    if (bar.SplitFactor != 0) split = 1;
  }

  if (!foundB.Value()) {
    ClearRows(series);
    return platform::Status::Error(MissingLegText(codeB, false));
  }
  auto loadedB = legBars(codeB, legs.SlotB, work);
  if (!loadedB || loadedB.Value() == 0) {
    // Leg A alone is no spread.
    ClearRows(series);
    return loadedB ? platform::Status() : loadedB.status();
  }
  for (int32_t i = 1; i <= 1000; ++i) {
    const KabukaBarRecordType& bar = work[i];
    SayaBarRecordType& row = series.Bars[i];
    // Kept for each row, also where the dates differ and the row itself is cleared below.
    series.LegDateB[i] = bar.Date;
    // The legs are compared place by place, not searched for: a date held by both at different
    // indexes does not match.
    if (bar.Date != 0 && bar.Date == row.Date) {
      // Rows go up in time, so the first match is the oldest. The trading day before it is where
      // SayaDataKakoTuika joins older bars.
      if (series.JoinDate == 0) series.JoinDate = PrevTradingDay(row.Date);
      FillLegB(row, bar, legs);
      if (bar.SplitFactor != 0) split = 1;
      ++series.ValidBarCount;
    } else {
      // Removes leg A's values filled in above, so each row left with a date holds both legs.
      row = SayaBarRecordType{};
    }
  }
  // Leg A's splits count from every dated bar, even if its row was dropped; leg B's count from
  // matched rows.
  series.SplitPresent = split;
  return {};
}
}  // namespace

platform::Status SayaSeriesMake(SayaPairRecordType& pair, const SayaLoadWindowType& window, AshiType kind,
                                SayaSeriesType& series, BarArrayType& work) {
  // Looks up records and bars afresh for this one pair; SayaLegBarSet::Make runs the same build on
  // data read beforehand, so both follow the same rules.
  return SeriesMakeFrom(pair, kind, series, work, SayaLegRecordGet,
                        [&](int32_t code, int32_t slot, BarArrayType& bars) {
                          return SayaKabukaLoad(code, slot, window, kind, bars);
                        });
}

// ---- many pairs at once ---------------------------------------------------------------------------

struct SayaLegBarSet::Leg {
  platform::Status problem;  // the leg's record could not be read
  bool found = false;
  MeigaraRecordType rec{};
  int32_t index = 0;
  int32_t at = -1;  // read with the set (a leg with a record)
};

// Defaulted here and not in the class, because Leg is complete only from its definition above, and
// destroying the stored legs needs the complete type.
SayaLegBarSet::SayaLegBarSet() = default;
SayaLegBarSet::~SayaLegBarSet() = default;

// Gathers the distinct legs of the pairs, then opens the price files for all of them. A stock
// record that cannot be read is kept with its leg and fails just the pairs using it, whereas a
// price file failure ends the whole read.
platform::Result<std::unique_ptr<SayaLegBarSet>> SayaLegBarSet::Read(const std::vector<SayaPairRecordType>& pairs,
                                                                    const SayaLoadWindowType& window, AshiType kind,
                                                                    const std::function<void(int32_t)>& progress) {
  std::unique_ptr<SayaLegBarSet> set(new SayaLegBarSet);
  set->kind_ = kind;
  std::vector<KabukaStockRef> refs;
  auto add = [&](int32_t code) {
    if (set->legs_.count(code)) return;
    // The entry is made before the lookup, so a code in several pairs is looked up once, even if
    // the lookup fails.
    Leg& leg = set->legs_[code];
    auto found = SayaLegRecordGet(code, leg.rec, leg.index);
    if (!found) {
      leg.problem = found.status();
      return;
    }
    leg.found = found.Value();
    if (!leg.found) return;
    // Stays -1 for a leg without a record, which Make's bar lookup takes as no bars.
    leg.at = int32_t(refs.size());
    refs.push_back({code, leg.rec.Slot});
  };
  for (size_t k = 0; k < pairs.size(); ++k) {
    int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
    if (!SayaPairLegs(pairs[k], codeA, unitA, codeB, unitB)) continue;
    add(codeA);
    add(codeB);
    if (progress) progress(int32_t(k) + 1);
  }
  // The price files as SayaKabukaLoad reads them: the newest bars of the live
  // files, or the window's ring parts of one or two generations.
  set->whole_ = !(kind == AshiType::Day || kind == AshiType::Week) || window.DataGeneration == 0;
  // Copied once for the set, so all its pairs are adjusted alike even if the global setting
  // changes before they are made.
  set->adjust_ = SplitAdjustOff == 0;
  auto open = [&](int32_t part, int32_t generation, int32_t from, int32_t to) -> platform::Status {
    // In force while this part is opened and prepared. LegBars sets no scope later and reads
    // through the snapshots, which lets it leave the global bar kind and generation alone.
    GenerationScope scope(kind, generation);
    auto opened = KabukaSnapshot::Open();
    if (!opened) return opened.status();
    set->parts_[part] = std::move(opened.Value());
    set->from_[part] = from, set->to_[part] = to;
    // Preparing each stock now makes a failure come out of Read, before the first series is built.
    for (const KabukaStockRef& r : refs)
      if (platform::Status st = set->parts_[part]->Prepare(r.Code); !st) return st;
    return {};
  };
  if (platform::Status st = open(0, set->whole_ ? 0 : window.DataGeneration, window.SayaLoadFrom1, window.SayaLoadTo1);
      !st)
    return st;
  // The second part exists just for a window over two generations. Otherwise parts_[1] stays null
  // and LegBars passes over it.
  if (!set->whole_ && window.SayaLoadFile2 != 0)
    if (platform::Status st = open(1, window.SayaLoadFile2, window.SayaLoadFrom2, window.SayaLoadTo2); !st) return st;
  // Reached after all parts are ready; while it is false, Make reads each pair alone.
  set->parallel_ = true;
  return set;
}

// Gives the same bars as SayaKabukaLoad, taken from the snapshots. It is const and keeps its ring
// buffer local, so each call works in the caller's bars alone.
platform::Result<int32_t> SayaLegBarSet::LegBars(int32_t code, int32_t slot, BarArrayType& bars) const {
  if (whole_) {
    int32_t valid = 0;
    if (const platform::Result<bool> read = parts_[0]->Read(code, slot, bars, valid); !read) return read.status();
    return DatedBars(bars, 1000);
  }
  std::memset(&bars, 0, sizeof bars);
  int32_t count = 0;
  // Ring positions count from 1, so 1001 entries hold positions 1..1000 and entry 0 is spare.
  std::vector<KabukaDiskRecordType> ring(1001);
  for (int32_t k = 0; k < 2; ++k) {
    const KabukaSnapshot* part = parts_[k].get();
    if (!part || from_[k] < 1 || to_[k] > 1000 || from_[k] > to_[k] || slot < 1) continue;
    // A missing price file adds no bars.
    if (!part->HasFile(code)) continue;
    const platform::Result<int64_t> got = part->ReadRing(code, slot, ring.data());
    if (!got) return got.status();
    // count runs on through both parts, which puts the later generation's bars right after the
    // earlier ones.
    RingPartDecode(ring.data(), got.Value(), part->Capacity(), part->RingPos(), from_[k], to_[k], bars, count);
  }
  bars[0] = KabukaBarRecordType{};
  if (adjust_) SplitAdjust(bars, 1000);
  return DatedBars(bars, 1000);
}

platform::Status SayaLegBarSet::Make(SayaPairRecordType& pair, const SayaLoadWindowType& window,
                                     SayaSeriesType& series, BarArrayType& work) const {
  int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
  // A pair whose legs were not read with the set (the list changed since) is read alone.
  if (!parallel_ || (SayaPairLegs(pair, codeA, unitA, codeB, unitB) && (!legs_.count(codeA) || !legs_.count(codeB))))
    return SayaSeriesMake(pair, window, kind_, series, work);
  // Same build as for a single pair, with both lookups answered from the set. The caller needs its
  // own series and work buffer for each pair made at the same time.
  return SeriesMakeFrom(
      pair, kind_, series, work,
      [&](int32_t code, MeigaraRecordType& rec, int32_t& index) -> platform::Result<bool> {
        index = MeigaraNotFound;
        const auto it = legs_.find(code);
        if (it == legs_.end() || !it->second.found) {
          // A record that could not be read gives its own error, so it is not mistaken for a leg
          // in no stock list.
          if (it != legs_.end() && !it->second.problem) return it->second.problem;
          return false;
        }
        rec = it->second.rec;
        index = it->second.index;
        return true;
      },
      [&](int32_t code, int32_t slot, BarArrayType& bars) -> platform::Result<int32_t> {
        const auto it = legs_.find(code);
        if (it == legs_.end() || it->second.at < 0) {
          bars = BarArrayType{};
          return 0;
        }
        return LegBars(code, slot, bars);
      });
}

void SayaBuildClearedFieldsClear(SayaTablesType& tables) {
  // Just the Heikin column is reset in these rows; the other indicator columns keep their values.
  for (SayaIndicatorRecordType& r : tables.Indicator) r.Heikin = 0;
  // The oscillators of the previous pair go whole: a column the chart does
  // not recompute for this pair must not show another pair's values.
  for (SayaOscRecordType& r : tables.Osc) r = SayaOscRecordType{};
}

// Builds the shared series for list row n and makes it the drawn pair. An index outside the table
// or a pair without two legs returns before anything changes, so the chart drawn before stays
// whole.
platform::Status SayaDataMake(int32_t n) {
  if (n < SayaListTable.Low || n > SayaListTable.High) return {};
  SayaPairRecordType& pair = SayaListTable[n];
  int32_t a = 0, ua = 0, b = 0, ub = 0;
  if (!SayaPairLegs(pair, a, ua, b, ub)) return {};
  // The build sets the split flag back to 0, so the earlier value is kept and added again
  // afterwards. A split once seen stays in force over later pairs until SayaSplitPresentClear.
  const uint8_t splitBefore = SayaSplitPresent;
  SayaBuildClearedFieldsClear(PairsState.SayaTables);
  auto work = std::make_unique<BarArrayType>();
  platform::Status st = SayaSeriesMake(pair, SayaLoadWindow, CurAshi, SayaSeries, *work);
  SayaSplitPresent = SayaSplitPresent | splitBefore;
  // Taken even if the build failed: the series was already reset for this pair, so checks and
  // saves must no longer point at the one before.
  SayaDrawnPairTake(n);
  const SayaLegsType& legs = SayaSeries.Legs;
  SayaCodeA = legs.CodeA, SayaCodeB = legs.CodeB;
  SayaUnitA = legs.UnitA, SayaUnitB = legs.UnitB;
  SayaTaniKabusuA = legs.TaniKabusuA, SayaTaniKabusuB = legs.TaniKabusuB;
  SayaBarDateLinkInstall();
  return st;
}

// SayaDataKakoExtend does nothing while this flag is set, so without this call one pair's split
// would keep later pairs from being extended.
void SayaSplitPresentClear() { SayaSplitPresent = 0; }

// Records list path, row and save subject together, since the checks below compare all of them.
// Updating one without the others would make SayaChartPairCheck refuse the drawn pair.
void SayaDrawnPairTake(int32_t n) {
  SayaDrawnListPath = SayaListPath;
  SayaDrawnRow = n;
  SayaPairSubjectFill(SayaChartSubject, n);
  SayaChartListFill();
}

// Points list saves at the list now open, without touching the drawn row or the pair's subject.
void SayaChartListFill() { SayaChartListSubject.FillList(SayaListPath); }

// The test to pass before the drawn pair is changed. The subject is checked first, then that it
// still stands for the row and list drawn, and last that the selected row is that same pair.
platform::Status SayaChartPairCheck() {
  const store::WriteSubject& s = SayaChartSubject.Subject();
  if (platform::Status st = SayaPairSubjectCheck(s); !st) return st;
  // a row that took the place of the pair drawn is another pair, whatever its codes
  if (s.Row() != SayaDrawnRow || !SayaListPathSame(s.File(), SayaDrawnListPath))
    return store::SubjectRefused("この画面", store::SubjectText(s), "鞘リスト " + BareFileName(SayaListPath));
  return SayaDrawnPairCheck();
}

// Goes by the subject taken at drawing time and not by CurSayaIndex, so a moved selection does not
// redirect an edit. The same holds for SayaChartPairSave.
SayaPairRecordType& SayaChartPair() { return SayaPairOf(SayaChartSubject.Subject()); }

platform::Status SayaChartPairSave() { return SayaPairSave(SayaChartSubject.Subject()); }

platform::Status SayaChartListSave() { return SayaListSave(SayaChartListSubject.Subject()); }

platform::Status SayaChartListSaveToEnd() { return SayaListSaveToEnd(SayaChartListSubject.Subject()); }

platform::Status SayaDrawnPairCheck() {
  int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
  const SayaLegsType& drawn = SayaSeries.Legs;
  // The order of the tests below matters: the row number is checked before it indexes the list,
  // where -1 is allowed beside 1..SayaListCount.
  const int32_t n = CurSayaIndex;
  // the row drawn, followed through the list's sorts and deletions: a row
  // that took the place of a deleted pair drawn, even with the same codes, is
  // another pair; edits to the pair drawn at its row are edits to it
  const bool same = n != 0 && n == SayaDrawnRow && (n == -1 || (n >= 1 && n <= SayaListCount)) &&
                    SayaListPathSame(SayaDrawnListPath, SayaListPath) &&
                    SayaPairLegs(SayaListTable[n], codeA, unitA, codeB, unitB) && drawn.CodeA == codeA &&
                    drawn.CodeB == codeB;
  if (same) return {};
  return platform::Status::Error(SayaDrawnPairOtherText);
}

// ---- older-data extension -----------------------------------------------------------------------------

platform::Result<bool> SayaDataKakoTuika(SayaPairRecordType& pair, int32_t viewLastBar, SayaSeriesType& series,
                                         BarArrayType& work) {
  // One pass back in time: leg A's bars are written in front of the oldest full row, then leg B's
  // are matched to them by date. The daily generation in force decides which files are read, so
  // the caller sets it for each pass. False means that nothing more can be added.
  int32_t codeA = 0, unitA = 0, codeB = 0, unitB = 0;
  if (!SayaPairLegs(pair, codeA, unitA, codeB, unitB)) return false;
  const int32_t n = std::clamp(viewLastBar, 1, 1000);
  // Oldest row holding both legs: the rows are written before it.
  int32_t oldest = 0;
  // A CloseB of 0 marks a row without leg B, so the first row passing both tests is the oldest
  // full one.
  for (int32_t i = SayaRowFirst; i <= SayaRowNewest; ++i) {
    if (series.Bars[i].Date != 0 && series.Bars[i].CloseB != 0) {
      oldest = i;
      break;
    }
  }
  if (oldest == 0 || series.JoinDate == 0) return false;
  SayaLegsType& legs = series.Legs;

  auto loadLeg = [&](int32_t code, int32_t& slot) -> platform::Result<int32_t> {
    MeigaraRecordType rec{};
    int32_t index = 0;
    auto found = SayaLegRecordGet(code, rec, index);
    if (!found) return found.status();
    if (!found.Value()) return 0;
    slot = rec.Slot;
    GenerationScope scope(AshiType::Day, 0);
    KabukaSeriesLoader loader;
    int32_t loaded = 0;
    auto got = loader.Load(code, slot, work, loaded);
    if (!got) return got.status();
    // The newest n bars into 1..n.
    for (int32_t i = 1; i <= n; ++i) work[i] = work[1000 - n + i];
    for (int32_t i = n + 1; i <= 1001; ++i) work[i] = KabukaBarRecordType{};
    return DatedBars(work, n);
  };

  int32_t slot = 0;
  auto gotA = loadLeg(codeA, slot);
  if (!gotA) return gotA.status();
  if (gotA.Value() == 0) return false;
  // Leg A from the join date backwards, into the rows before the oldest matched row.
  std::vector<int32_t> written;
  // Rows are filled downward from the one before the oldest full row, while the bars are walked
  // from the newest back, so time stays in order. The pass ends at SayaRowFirst.
  int32_t row = oldest - 1;
  bool started = false;
  for (int32_t i = n; i >= 1 && row >= SayaRowFirst; --i) {
    const KabukaBarRecordType& bar = work[i];
    if (bar.Date == 0) continue;
    // Newer bars are skipped until the join date itself turns up. If leg A has no bar on that day
    // nothing is written, and the pass returns false.
    if (!started && bar.Date != series.JoinDate) continue;
    started = true;
    SayaBarRecordType& r = series.Bars[row];
    r = SayaBarRecordType{};
    FillLegA(r, bar, legs);
    if (bar.SplitFactor != 0) series.SplitPresent = 1;
    written.push_back(row);
    --row;
  }
  if (written.empty()) return false;
  // Loads into the same buffer, which is possible because leg A's bars are already in the rows.
  auto gotB = loadLeg(codeB, slot);
  if (!gotB) return gotB.status();
  if (gotB.Value() == 0) return false;
  // Leg B against those rows, newest first. A row leg B has no bar for is
  // cleared (leg A alone is no spread), as in the build.
  std::vector<int32_t> dates;
  // Copied out because rows are cleared during the matching. Like written, the dates run from
  // newest to oldest, so one index walks both lists beside the bars.
  for (int32_t w : written) dates.push_back(series.Bars[w].Date);
  size_t w = 0;
  for (int32_t i = n; i >= 1 && w < written.size(); --i) {
    const KabukaBarRecordType& bar = work[i];
    if (bar.Date == 0) continue;
    while (w < written.size() && dates[w] > bar.Date) series.Bars[written[w++]] = SayaBarRecordType{};
    // Here dates[w] is not newer than the bar. If it is older, the bar is a day leg A lacks, and
    // the next older bar is tried against the same row.
    if (w == written.size() || dates[w] != bar.Date) continue;
    SayaBarRecordType& r = series.Bars[written[w]];
    FillLegB(r, bar, legs);
    if (bar.SplitFactor != 0) series.SplitPresent = 1;
    ++series.ValidBarCount;
    // Matches come newest first, so the last one leaves FirstRow at the oldest matched row.
    series.FirstRow = written[w];
    ++w;
  }
  // Rows leg B did not reach are cleared; the next pass writes again from
  // the trading day before the oldest row that holds both legs.
  for (size_t k = w; k < written.size(); ++k) series.Bars[written[k]] = SayaBarRecordType{};
  // If no row matched, the same oldest row is found again and the join date does not move; the
  // true result still lets the caller try an earlier generation.
  for (int32_t i = SayaRowFirst; i <= SayaRowNewest; ++i) {
    if (series.Bars[i].Date != 0 && series.Bars[i].CloseB != 0) {
      series.JoinDate = PrevTradingDay(series.Bars[i].Date);
      break;
    }
  }
  return true;
}

platform::Status SayaDataKakoExtend(int32_t n, int32_t viewLastBar, int32_t needBars) {
  // Older bars are added for daily charts alone, when the view has fewer bars than needed and no
  // split has been seen.
  if (CurAshi != AshiType::Day || viewLastBar >= needBars || SayaSplitPresent != 0) return {};
  if (n < SayaListTable.Low || n > SayaListTable.High) return {};
  // Each round changes the global generation, which SayaDataKakoTuika reads; it is put back after
  // the loop, which all ways out pass.
  const int32_t saved = HiashiGeneration;
  auto work = std::make_unique<BarArrayType>();
  const int32_t latestYear = YearOf(LatestDataDate);
  platform::Status result;
  // Each round goes three years further back; the folders run out long before this.
  for (int32_t round = 0; round < 40 && SayaValidBarCount < needBars; ++round) {
    // Starts a year before the generation in force and goes down to a year leaving 1 when divided
    // by 3. With 2024 as the latest year, -1 leads to 2023 and generation 23, and the next round
    // to 2020. Two-digit years from 50 up belong to the 1900s.
    int32_t y = HiashiGeneration == -1 ? latestYear - 1
                                       : (HiashiGeneration >= 50 ? 1900 : 2000) + HiashiGeneration - 1;
    while (((y % 3) + 3) % 3 != 1) --y;
    HiashiGeneration = y >= latestYear ? -1 : y % 100;
    auto pass = SayaDataKakoTuika(SayaListTable[n], viewLastBar, SayaSeries, *work);
    if (!pass) {
      result = pass.status();
      break;
    }
    // A pass that could not add anything ends the search without an error; rows added by earlier
    // rounds stay.
    if (!pass.Value()) break;
  }
  HiashiGeneration = saved;
  return result;
}

// The visible bars, twice the longer Bollinger period and one more: 200 visible with periods 25
// and 75 need 200 + 150 + 1 = 351. The period is capped at 260, so at most 521 are added.
int32_t SayaNeedBarsCalc(int32_t visibleBarCount, const SayaTeisuRecordType& teisu) {
  return visibleBarCount + 2 * std::min(std::max(teisu.BollingerLong, teisu.BollingerShort), 260) + 1;
}

// ---- dates and rows ------------------------------------------------------------------------------------

int32_t SayaDateToBar(const SayaSeriesType& series, int32_t d, int32_t viewLastBar, AshiType kind) {
  // Looks for the row of a date, and for a date outside the dated rows estimates where its row
  // would be. The date is first moved to the trading day that stands for its day, week or month,
  // as rows are compared by that day.
  const bool day = kind == AshiType::Day, week = kind == AshiType::Week;
  if (day) d = TradingDayOnOrAfter(d);
  else if (week) d = WeekLastTradingDay(d);
  else d = MonthLastTradingDay(d);
  const int32_t last = std::min(viewLastBar, SayaRowLast);
  int32_t smallest = 70000, smallestRow = 0, largest = 0, largestRow = 0;
  for (int32_t i = 1; i <= last; ++i) {
    const int32_t di = series.Bars[i].Date;
    if (di == 0) continue;
    if (di < smallest) smallest = di, smallestRow = i;
    if (di > largest) largest = di, largestRow = i;
    // A weekly or monthly row may carry another day of its period, so its date is moved to the
    // same closing day before it is compared.
    int32_t key = di;
    if (week) key = WeekLastTradingDay(di);
    else if (!day) key = MonthLastTradingDay(di);
    if (key == d) return i;
  }
  // Without a dated row there is nothing to count from, and for yearly bars no estimate is made.
  if (largest == 0 || kind == AshiType::Year) return SayaNoRow;
  if (d > largest) {
    // Counted from the newest dated row: the newest rows may be empty.
    const int32_t anchor = largest;
    if (day) {
      // A full week counts as five rows and the remaining days one each: 10 days past the newest
      // row give 5 + 3 = 8 rows.
      const int32_t delta = d - anchor;
      return largestRow + (delta / 7) * 5 + delta % 7;
    }
    if (week) return largestRow + (WeekFriday(d) - WeekFriday(anchor)) / 7;
    // Counts calendar months: from November 2023 to February 2024 is 12 + 2 - 11 = 3 rows.
    return largestRow + 12 * (YearOf(d) - YearOf(anchor)) + MonthOf(d) - MonthOf(anchor);
  }
  // The same counting backwards from the oldest dated row; the result can fall below row 1, so
  // callers must not index with it unchecked.
  if (d < smallest) {
    if (day) {
      const int32_t delta = smallest - d;
      return smallestRow - (delta / 7) * 5 - delta % 7;
    }
    if (week) return smallestRow - (WeekFriday(smallest) - WeekFriday(d)) / 7;
    return smallestRow - (12 * (YearOf(smallest) - YearOf(d)) + MonthOf(smallest) - MonthOf(d));
  }
  // The date lies within the dated rows but none stands for it, such as a day cleared because one
  // leg had no bar.
  return SayaNoRow;
}

int32_t SayaDateToBar(int32_t d) { return SayaDateToBar(SayaSeries, d, ViewLastBar, CurAshi); }

// The link reads the shared table on each call, so it follows later builds. A row outside the
// table gives 0, the same as an undated row.
void SayaBarDateLinkInstall() {
  SayaBarDateLink = [](int32_t row) -> int32_t {
    return (row >= SayaRowFirst && row <= SayaRowLast) ? SayaBarTable[row].Date : 0;
  };
}

// ---- correlation and memo ------------------------------------------------------------------------------

float SayaSoukanCalc(const SayaSeriesType& series, int32_t from, int32_t to) {
  // Correlation of the two legs' closing values over the rows from..to, both ends included. The
  // range is cut to the table first, and an empty range gives 0.
  from = std::max(from, SayaRowFirst);
  to = std::min(to, SayaRowLast);
  if (to < from) return 0;
  const int32_t n = to - from + 1;
  int64_t sumX = 0, sumY = 0;
  for (int32_t i = from; i <= to; ++i) {
    sumX += series.Bars[i].CloseValueA;
    sumY += series.Bars[i].CloseValueB;
  }
  const float meanX = float(sumX) / float(n), meanY = float(sumY) / float(n);
  float sxy = 0, sxx = 0, syy = 0;
  for (int32_t i = from; i <= to; ++i) {
    const float dx = float(series.Bars[i].CloseValueA) - meanX;
    const float dy = float(series.Bars[i].CloseValueB) - meanY;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  }
  // Taking the two roots separately avoids the product of both sums, which would leave the range
  // of a float much sooner.
  const float denominator = std::sqrt(sxx) * std::sqrt(syy);
  // Written as a negated test so that a NaN is caught along with 0, which arises when one leg's
  // value does not change over the range.
  if (!(denominator > 0)) return 0;
  // Rounding can push the quotient slightly past 1 or -1, so it is cut back.
  return std::clamp(sxy / denominator, -1.0f, 1.0f);
}

float SayaSoukanCalc(int32_t from, int32_t to) { return SayaSoukanCalc(SayaSeries, from, to); }

// Puts the smaller code first, so a pair and its reverse share one number: 56781234 and 12345678
// both give 12345678.
int32_t SayaMemoNumber(int32_t pairCode) {
  const int32_t a = pairCode / 10000, b = pairCode % 10000;
  return a < b ? pairCode : b * 10000 + a;
}

// Named by the ordered number, so the memo is found again whichever way round the pair is entered.
std::string SayaMemoFilePath(int32_t pairCode) {
  return DataFolder + "メモ/" + std::to_string(SayaMemoNumber(pairCode)) + ".mem";
}
