/*
 * Packs price bars into fixed-size disk records and moves them between in-memory tables and files
 * in which each stock owns a numbered slot holding a ring of bars. The current bar kind and its
 * generation select the folder, the file and the ring size, so CurAshi has to be set before nearly
 * any call here. Readers take the ring position from a header record and turn a bar's age into a
 * record number; the block writers lay out a whole stock for the file set that KabukaFileSetOpen
 * opens. BarArray, KabukaDiskRec and the file objects are shared globals, so one call overwrites
 * what the previous one left there.
 */
#include "store/KabukaIO.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Journal.h"
#include "platform/WriteRefusal.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/RecordWrites.h"
#include "store/StoreCommon.h"

// ---- record codec --------------------------------------------------------------

namespace {

// Scales for storing a price as a 16-bit difference from Low: steps of fine up to sw, steps of
// coarse above it, and nothing beyond cap. In each band sw / fine is 30000, so the fine form fits
// an int16_t.
struct Band {
  int64_t fine, coarse, sw, cap;
};

// The band depends on Low alone, which is stored in full, so the decoder finds the same scales
// without any extra field. A Low of 29999 is kept in steps of 1, a Low of 30000 in steps of 10.
inline Band BandOf(int32_t low) {
  if (low < 30000) return {1, 10, 30000, 327670};
  if (low < 300000) return {10, 100, 300000, 3276700};
  if (low < 3000000) return {100, 1000, 3000000, 32767000};
  if (low < 30000000) return {1000, 10000, 30000000, 327670000};
  return {10000, 100000, 300000000, 327670000};
}

// Shares the negative range with coarse values. In the first band a difference of exactly 327670
// also gives -32767, and both readings decode to Low + 327670.
constexpr int16_t CapMarker = -32767;  // 0x8001

// Returns true when the difference was capped.
inline bool EncodeDelta(int64_t d, const Band& b, int16_t& v) {
  // Low must be the lowest of the four prices: a negative value means the coarse scale, so a
  // difference of -5 would be read back as +50.
  if (d > b.cap) {
    v = CapMarker;
    return true;
  }
  // The sign tells the scale. With Low 500, a price of 20500 is stored as 20000; a price of 45678
  // differs by 45178, is stored as -4517 and comes back as 45670, the remainder being dropped.
  int64_t q = d > b.sw ? -(d / b.coarse) : d / b.fine;
  if (q < -32767) q = -32767;
  if (q > 32767) q = 32767;
  v = static_cast<int16_t>(q);
  return false;
}

// Inverse of EncodeDelta for the same Low; the marker has to be tested before the sign, since it
// is negative too.
inline int32_t DecodeDelta(int32_t low, int16_t v, const Band& b) {
  int64_t p;
  if (v == CapMarker) p = int64_t(low) + b.cap;
  else if (v >= 0) p = int64_t(low) + v * b.fine;
  else p = int64_t(low) + int64_t(-v) * b.coarse;
  // Computed in 64 bits because Low plus the cap can pass the 32-bit range: 2000000000 + 327670000
  // is held at INT32_MAX.
  if (p > INT32_MAX) p = INT32_MAX;
  if (p < INT32_MIN) p = INT32_MIN;
  return static_cast<int32_t>(p);
}

// Civil date of a day number (days since 1899-12-30).
std::chrono::year_month_day CivilOf(int32_t day) {
  using namespace std::chrono;
  // Day 0 is 1899-12-30, so day 25569 gives 1970-01-01.
  return year_month_day{sys_days{year{1899} / December / 30} + days{day}};
}

// Zero-padded, so the texts sort in date order: day 25569 gives 1970/01/01.
std::string ShortDateText(int32_t day) {
  auto ymd = CivilOf(day);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()));
  return buf;
}

// Six digits with a two-digit year, used in the log's file name: day 25569 gives 700101. Adding
// 100 before the second remainder keeps the year part from going negative.
std::string YymmddText(int32_t day) {
  auto ymd = CivilOf(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02u%02u", (int(ymd.year()) % 100 + 100) % 100,
                unsigned(ymd.month()), unsigned(ymd.day()));
  return buf;
}

}  // namespace

// Returns how many of Open, High and Close were capped, 0 to 3. Digits lost to a coarser step are
// not counted, and the record is filled in whatever the result.
int32_t KabukaRecEncode(const KabukaBarRecordType& bar, KabukaDiskRecordType& rec) {
  rec.Date = bar.Date;
  rec.Low = bar.Low;
  rec.Volume = bar.Volume;
  rec.SplitFactor = bar.SplitFactor;
  rec.Flag = 0;
  const Band b = BandOf(bar.Low);
  int32_t capped = 0;
  capped += EncodeDelta(int64_t(bar.Open) - bar.Low, b, rec.OpenDelta);
  capped += EncodeDelta(int64_t(bar.High) - bar.Low, b, rec.HighDelta);
  capped += EncodeDelta(int64_t(bar.Close) - bar.Low, b, rec.CloseDelta);
  return capped;
}

// The record's own Flag is not carried over; both bar flags start at 0. Prices come back at the
// precision of the band, not always exactly as they were encoded.
void KabukaRecDecode(const KabukaDiskRecordType& rec, KabukaBarRecordType& bar) {
  bar.Date = rec.Date;
  bar.Flag1 = 0;
  bar.Flag2 = 0;
  bar.Low = rec.Low;
  bar.Volume = rec.Volume;
  bar.SplitFactor = rec.SplitFactor;
  const Band b = BandOf(rec.Low);
  bar.Open = DecodeDelta(rec.Low, rec.OpenDelta, b);
  bar.High = DecodeDelta(rec.Low, rec.HighDelta, b);
  bar.Close = DecodeDelta(rec.Low, rec.CloseDelta, b);
}

// Trial encoding into a scratch record. True means no price hits the cap, not that each survives
// to the last digit: Low 500 with High 45678 passes, though High reads back as 45670.
bool KabukaRecHolds(const KabukaBarRecordType& bar) {
  KabukaDiskRecordType rec{};
  return KabukaRecEncode(bar, rec) == 0;
}

namespace {
// The name the list in hand gives the stock ("" when it does not list it),
// whatever the list's order.
std::string ListedName(int32_t code) {
  // A linear search, since a binary one would need the list sorted by code; entries count from 1.
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return std::string();
}
}  // namespace

// A capped bar is still encoded and usable; it only adds a log line. The returned status is that
// of the log write, so a log that cannot be written makes the caller stop although the record
// itself is ready.
platform::Status KabukaRecEncodeLogged(const KabukaBarRecordType& bar, KabukaDiskRecordType& rec, int32_t code,
                                       const std::string& ashi) {
  if (KabukaRecEncode(bar, rec) == 0) return {};
  return IjouKabukaLogWrite(code, ListedName(code), ashi, "上限超過", bar.Date,
                            std::to_string(bar.Open) + "," + std::to_string(bar.High) + "," +
                                std::to_string(bar.Low) + "," + std::to_string(bar.Close));
}

// Goes through the shared KabukaDiskRec[0], so the caller must copy the record out before packing
// the next bar.
platform::Status KabukaRecPack(int32_t i, int32_t code) {
  return KabukaRecEncodeLogged(BarArray[i], KabukaDiskRec[0], code, AshiText(CurAshi));
}

// Counterpart of KabukaRecPack; whatever BarArray[i] held is replaced.
void KabukaRecUnpack(int32_t i) { KabukaRecDecode(KabukaDiskRec[0], BarArray[i]); }

// The name carries today's date, so each day with a capped price gets its own file.
std::string IjouKabukaLogPath() {
  return DataFolder + "株価ＩＲＥＧ/異常株価" + YymmddText(platform::Today()) + ".csv";
}

platform::Status IjouKabukaLogWrite(int32_t code, const std::string& name, const std::string& ashi,
                                    const std::string& reason, int32_t date, const std::string& prices) {
  if (platform::Status st = platform::ForceDirectories(DataFolder + "株価ＩＲＥＧ/"); !st) return st;
  // Taken once, so the existence check, the heading and the line all concern the same file even if
  // midnight passes in between.
  const std::string path = IjouKabukaLogPath();
  // the heading starts a new log only: a log that cannot be looked at is not written to
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (!there.Value())
    if (platform::Status st = platform::AppendTextLine(path, "銘柄コード,銘柄,足,区分,期日,始値,高値,安値,終値"); !st)
      return st;
  // The prices argument is already four comma-separated values and fills the last four columns of
  // the heading. A date of 0 or less leaves its column empty.
  const std::string line = std::to_string(code) + "," + name + "," + ashi + "," + reason + "," +
                           (date > 0 ? ShortDateText(date) : std::string()) + "," + prices;
  return platform::AppendTextLine(path, line);
}

// ---- layout ---------------------------------------------------------------------

int32_t KabukaRingCapacity() { return CurAshi == AshiType::Year ? 100 : 1000; }
// Gives the same figures as KabukaRingCapacity; the two have to change together.
int32_t AshiCapacity() { return CurAshi == AshiType::Year ? 100 : 1000; }

// Only daily and weekly bars have generation folders: daily generation 3 gives 日足03/ under
// DataFolder, 12 gives 日足12/. Monthly and yearly files stay directly in DataFolder.
std::string KabukaFolderGet() {
  int32_t* gen = nullptr;
  const char* base = nullptr;
  if (CurAshi == AshiType::Day) {
    gen = &HiashiGeneration;
    base = "日足";
  } else if (CurAshi == AshiType::Week) {
    gen = &ShuashiGeneration;
    base = "週足";
  } else {
    return DataFolder;
  }
  // 0 and -1 both mean the live folder; the global itself is changed to -1 here, so this getter
  // has a side effect.
  if (*gen == 0) *gen = -1;
  if (*gen == -1) return DataFolder;
  char num[16];
  if (*gen >= 1 && *gen <= 9) std::snprintf(num, sizeof num, "%02d", *gen);
  else std::snprintf(num, sizeof num, "%d", *gen);
  return DataFolder + base + num + "/";
}

// Same reading of the generation as KabukaFolderGet, but without touching the globals; monthly and
// yearly give -1.
int32_t KabukaGenerationNow() {
  const int32_t gen = CurAshi == AshiType::Day ? HiashiGeneration : CurAshi == AshiType::Week ? ShuashiGeneration : -1;
  return gen == 0 ? -1 : gen;
}

// Lets a caller skip a reload. Slot, bar kind and generation must match as well as the code,
// because the same stock has different bars in each; code 0 matches nothing.
bool BarArrayHolds(int32_t code, int32_t slot) {
  const BarArrayOwnerType& o = BarArray.Owner;
  return code != 0 && o.Code == code && o.Slot == slot && o.Ashi == CurAshi && o.Generation == KabukaGenerationNow();
}

// The group is the thousands digit of the stock code, so weekly bars of group 7 are in 株週_7.WEK. A
// kind without its own case gets the daily name.
std::string KabukaFileName(AshiType ashi, int32_t group) {
  const std::string n = std::to_string(group);
  switch (ashi) {
    case AshiType::Week: return "株週_" + n + ".WEK";
    case AshiType::Month: return "株月_" + n + ".MON";
    case AshiType::Year: return "株年_" + n + ".NEN";
    case AshiType::Day: break;
  }
  return "株日_" + n + ".DAY";
}

// False means there is no such file, which callers treat as having no data; a file that exists but
// does not open is an error. On true the shared KabukaFile stays open and the caller closes it.
platform::Result<bool> KabukaFileOpen(int32_t code, bool forWriting) {
  KabukaFile.Close();
  KabukaFile.SetRecordSize(KabukaRecordSize);
  const std::string path = KabukaFolderGet() + KabukaFileName(CurAshi, code / 1000);
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) return there.status();
  if (!there.Value()) return false;
  if (!(forWriting ? KabukaFile.Open(path) : KabukaFile.OpenRead(path)))
    return platform::Status::FileError("株価ファイルを開けません。", path);
  return true;
}

namespace {
// Record 1 of a group-1 file; zeros when there is no file or it is too
// short. A file that cannot be looked at, opened or read is a failure naming it.
platform::Result<KabukaHeaderRecordType> ReadHeader(const std::string& path) {
  KabukaHeaderRecordType h{};
  // a file that cannot be looked at or opened is no missing file: its
  // position is not taken for 0
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (!there.Value()) return h;
  platform::RecordFile f(KabukaRecordSize);
  if (platform::Status st = f.OpenRead(path); !st) return st;
  const auto read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  // A file too short for its header counts as position 0, whatever the read may have left in the
  // buffer.
  if (!read.Value()) std::memset(&h, 0, sizeof h);
  return h;
}
}  // namespace

// Gives the ring slot of the newest bar. Generation folders have a fixed position of 1000 and no
// header is read for them; otherwise the header of the group-1 file speaks for all groups. When
// the folder is missing, only create == 1 makes it and returns the ring capacity; other values
// give 0.
platform::Result<int32_t> KabukaRingPosRead(int32_t create) {
  const std::string folder = KabukaFolderGet();
  const int32_t m = KabukaRingCapacity();
  if (folder.find("日足") != std::string::npos || folder.find("週足") != std::string::npos)
    return 1000;
  // a folder that cannot be looked at has no known position (and is not made)
  const platform::Result<bool> isFolder = store::FolderAt(folder);
  if (!isFolder) return isFolder.status();
  if (isFolder.Value()) {
    const char* file = nullptr;
    if (CurAshi == AshiType::Day || CurAshi == AshiType::Week) file = "株日_1.DAY";
    else if (CurAshi == AshiType::Month) file = "株月_1.MON";
    else if (CurAshi == AshiType::Year) file = "株年_1.NEN";
    if (!file) return 0;
    const auto h = ReadHeader(folder + file);
    if (!h) return h.status();
    // Daily and weekly share the header of 株日_1.DAY, each with its own field, so the weekly
    // position is not looked for in a weekly file.
    return int32_t(CurAshi == AshiType::Day ? h.Value().DayRingPos : h.Value().RingPos);
  }
  if (create != 1) return 0;
  if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
  return m;
}

namespace {
// Record 1 is the file header; each slot then takes m + 1 records, a block head and its ring. With
// m = 1000, slot 1 starts at record 2 and slot 2 at 1003; ring place q is at the base plus q.
inline int64_t BlockBase(int32_t slot, int32_t m) { return int64_t(slot - 1) * (m + 1) + 2; }
// Brings any number into 1..m. The remainder of a negative number is negative in C++, hence the
// correction: with m = 1000, 0 becomes 1000, 1001 becomes 1 and -699 becomes 301.
inline int32_t Wrap(int32_t p, int32_t m) {
  p = (p - 1) % m;
  if (p < 0) p += m;
  return p + 1;
}

// Reads the k-th bar (oldest first) of a ring into KabukaDiskRec[0]: true
// read, false when the file is missing or the record lies past its end; an
// error when it cannot be read.
platform::Result<bool> RingRecordRead(int32_t code, int32_t slot, int32_t k) {
  const auto pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  const int32_t p = pos.Value();
  auto opened = KabukaFileOpen(code, false);
  if (!opened) return opened.status();
  if (!opened.Value()) return false;
  const int32_t m = KabukaRingCapacity();
  // 0 is shorthand for the newest bar.
  if (k == 0) k = m;
  // With position 300 in a ring of 1000, the newest bar, k = 1000, is at place 300 and the oldest,
  // k = 1, at 301, just after it.
  const int32_t q = Wrap(k + p - m, m);
  const auto read = KabukaFile.ReadOrEnd(BlockBase(slot, m) + q, &KabukaDiskRec[0]);
  KabukaFile.Close();
  return read;
}
}  // namespace

// A missing file, a record past the end and an empty record all give 0; only a failed look or read
// is an error.
platform::Result<int32_t> KabukaRingDateRead(int32_t code, int32_t slot, int32_t k) {
  const auto read = RingRecordRead(code, slot, k);
  if (!read) return read.status();
  return read.Value() ? int32_t(KabukaDiskRec[0].Date) : 0;
}

platform::Result<std::optional<int32_t>> KabukaRingCloseRead(int32_t code, int32_t slot, int32_t k) {
  // 1001 lies outside the ring and is answered from the bar in memory, whatever code and slot are
  // passed.
  if (k == 1001) return BarArray[1001].Date == 0 ? std::nullopt : std::optional<int32_t>(BarArray[1001].Close);
  const auto read = RingRecordRead(code, slot, k);
  if (!read) return read.status();
  if (!read.Value() || KabukaDiskRec[0].Date == 0) return std::optional<int32_t>();
  // Decodes into BarArray[0], so that entry is scratch space and is lost on each call.
  KabukaRecUnpack(0);
  return std::optional<int32_t>(BarArray[0].Close);
}

// For display: a failure travels as text beside an absent value, while a date that is simply not
// there has an empty text, so the two can be told apart.
store::Shown<int32_t> KabukaRingDateForShow(int32_t code, int32_t slot, int32_t k) {
  const auto date = KabukaRingDateRead(code, slot, k);
  if (!date) return {std::nullopt, date.status().Text()};
  return {date.Value() == 0 ? std::nullopt : std::optional<int32_t>(date.Value()), {}};
}

store::Shown<int32_t> KabukaRingCloseForShow(int32_t code, int32_t slot, int32_t k) {
  return store::ShownOf(KabukaRingCloseRead(code, slot, k));
}

// ---- clears and sort ----------------------------------------------------------------

void BarArrayClear(int32_t start, int32_t end) {
  if (start < BarArrayFirst) start = BarArrayFirst;
  if (end > BarArrayLast) end = BarArrayLast;
  for (int32_t i = start; i <= end; ++i) {
    KabukaBarRecordType& b = BarArray[i];
    b.Date = 0;
    b.Flag1 = b.Flag2 = 0;
    b.Open = b.High = b.Low = b.Close = 0;
    b.Volume = 0;
    b.SplitFactor = 0;
  }
}

void KabukaRecClear(int32_t a, int32_t b) {
  if (a < 0) a = 0;
  if (b > 1) b = 1;
  for (int32_t i = a; i <= b; ++i) std::memset(&KabukaDiskRec[i], 0, sizeof(KabukaDiskRecordType));
}

// Comb sort by date over whole bars, both ends included; any value of ascending other than 1 puts
// the newest first. Cleared bars have date 0 and so gather at the front of an ascending range.
// Bars of equal date may change their relative order.
void BarArraySort(int32_t a, int32_t b, int32_t ascending) {
  if (a < BarArrayFirst) a = BarArrayFirst;
  if (b > BarArrayLast) b = BarArrayLast;
  if (b <= a) return;
  int32_t gap = b - a + 1;
  bool swapped = true;
  while (gap > 1 || swapped) {
    // The gap shrinks by a quarter on each pass: 1000 bars go 750, 562, 421 and on to 12, 11, 8,
    // 6, 4, 3, 2, 1. Passes at gap 1 repeat until one makes no swap.
    gap = gap * 3 / 4;
    if (gap == 9 || gap == 10) gap = 11;
    // At gap 0 each bar would be compared with itself, nothing would swap, and the loop would end
    // with the range possibly unsorted.
    if (gap == 0) gap = 1;
    swapped = false;
    for (int32_t j = a; j + gap <= b; ++j) {
      KabukaBarRecordType& x = BarArray[j];
      KabukaBarRecordType& y = BarArray[j + gap];
      const bool out = ascending == 1 ? x.Date > y.Date : x.Date < y.Date;
      if (out) {
        std::swap(x, y);
        swapped = true;
      }
    }
  }
}

namespace {
// Zeroes rows byte by byte, so the row type must be plain data. A start of 0 includes row 0, while
// a negative one begins at row 1.
template <typename T>
void ClearRows(T* table, int32_t start, int32_t end) {
  if (start < 0) start = 1;
  if (end > 1000) end = 1000;
  for (int32_t i = start; i <= end; ++i) std::memset(&table[i], 0, sizeof(T));
}
}  // namespace

void SinyouZanTableClear(int32_t start, int32_t end) { ClearRows(SinyouZanTable, start, end); }

// ---- block writers and side files ------------------------------------------------------

namespace {
// Index of the bar kind in KabukaFileSet: 1 Day, 2 Week, 3 Month, 4 Year.
int32_t AshiKind(AshiType ashi) { return static_cast<int32_t>(ashi) + 1; }

// Scratch block buffer: header + up to 1000 ring records.
KabukaDiskRecordType BlockBuf[1001];
}  // namespace

// Writes BarArray[1..m], oldest first, as the block of one stock. The file set must be open. It
// lies in DataFolder while the position comes from the current generation's folder; the two agree
// at generation -1, which KabukaStoreCreate sets. A code outside 1000..9999 or a slot below 1
// succeeds without writing.
platform::Status KabukaBlockWrite(int32_t code, int32_t slot) {
  const int32_t m = KabukaRingCapacity();
  const int32_t group = code / 1000;
  if (group < 1 || group > 9 || slot < 1) return {};
  platform::RecordFile& f = KabukaFileSet[AshiKind(CurAshi)][group];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  // a position that cannot be read is no place to write the ring at
  const platform::Result<int32_t> pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  const int32_t p = pos.Value();
  std::memset(&BlockBuf[0], 0, sizeof(KabukaDiskRecordType));
  // The block head reuses the bar record's fields for code, slot and group, so it must not be
  // decoded as a bar.
  BlockBuf[0].Date = static_cast<uint16_t>(code);
  BlockBuf[0].OpenDelta = static_cast<int16_t>(slot);
  BlockBuf[0].HighDelta = static_cast<int16_t>(group);
  for (int32_t i = 1; i <= m; ++i) {
    // Same placement as RingRecordRead expects: with position 300, bar 1 goes to place 301, bar
    // 700 to 1000, bar 701 to 1 and bar 1000 to 300.
    KabukaDiskRecordType& rec = BlockBuf[Wrap(p + i, m)];
    std::memset(&KabukaDiskRec[0], 0, sizeof(KabukaDiskRecordType));
    // A failure here returns before the file is touched, since the block goes out in a single
    // write at the end.
    if (platform::Status st = KabukaRecPack(i, code); !st) return st;
    rec = KabukaDiskRec[0];
  }
  return f.WriteMany(BlockBase(slot, m), BlockBuf, m + 1);
}

// Rows are written in table order without rotation, which is the layout SinyouZanLoad reads at
// position 1000 or 0. The + 1 steps over the block head, which is not written.
platform::Status SinyouZanBlockWrite(int32_t code, int32_t slot) {
  const int32_t group = code / 1000;
  if (group < 1 || group > 9 || slot < 1) return {};
  platform::RecordFile& f = SinyouZanFileSet[group];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  return f.WriteMany(BlockBase(slot, 1000) + 1, &SinyouZanTable[1], 1000);
}

platform::Status GyosekiBlockWrite(int32_t code, int32_t slot) {
  const int32_t group = code / 1000;
  if (group < 1 || group > 9 || slot < 1) return {};
  platform::RecordFile& f = GyosekiFiles[group];
  if (!f.IsOpen()) return store::SetNotOpen(f);
  // Blocks here are 201 records, a head and 200 rows: slot 1 fills records 3 to 202, slot 2 starts
  // at 204.
  return f.WriteMany(int64_t(slot - 1) * 201 + 3, &GyosekiBuf[1], 200);
}

platform::Result<bool> SinyouZanFileFind(int32_t code, bool forWriting) {
  SinyouZanFile.Close();
  SinyouZanFile.SetRecordSize(SinyouZanRecordSize);
  const std::string path = KabukaFolderGet() + "信週_" + std::to_string(code / 1000) + ".WEK";
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) return there.status();
  if (!there.Value()) return false;
  if (platform::Status st = forWriting ? SinyouZanFile.Open(path) : SinyouZanFile.OpenRead(path); !st) return st;
  return true;
}

// Loads the n newest rows so that they end at row end; the others stay zero. Table and owner are
// cleared first, so a position that cannot be read leaves no owner. A missing file is a success
// with an empty table.
platform::Status SinyouZanLoad(int32_t code, int32_t slot, int32_t n, int32_t end) {
  std::memset(SinyouZanTable, 0, sizeof(SinyouZanTable));
  SinyouZanOwner = BarArrayOwnerType{};
  const auto pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  SinyouZanOwner = BarArrayOwnerOf(code, slot, CurAshi, KabukaGenerationNow());
  int32_t p = pos.Value();
  const platform::Result<bool> opened = SinyouZanFileFind(code, false);
  if (!opened) return opened.status();
  if (!opened.Value()) return {};
  const int32_t m = KabukaRingCapacity();
  LoadedBarCount = m;
  if (end > 1000) end = 1000;
  if (n > end) n = end;
  if (p > m) p -= m;
  // Steps back to the place before the first row wanted. With position 300 and n = 3 it reads 298,
  // 299, 300; with position 2 and n = 5 it starts from 997 and reads 998, 999, 1000, 1, 2.
  p -= n;
  if (p < 1) p += m;
  std::vector<int64_t> unread;
  for (int32_t i = end - n + 1; i <= end; ++i) {
    p = p + 1 > m ? 1 : p + 1;
    const int64_t rec = BlockBase(slot, m) + p;
    // A row that cannot be read (an I/O error) fails the load; only rows past
    // the end of the file are written as empty.
    const auto read = SinyouZanFile.ReadOrEnd(rec, &SinyouZanTable[i]);
    if (!read) {
      SinyouZanFile.Close();
      return read.status();
    }
    if (!read.Value()) {
      std::memset(&SinyouZanTable[i], 0, sizeof(SinyouZanRecordType));
      unread.push_back(rec);
    }
  }
  const std::string path = SinyouZanFile.Path();
  SinyouZanFile.Close();
  if (unread.empty()) return {};
  // The rows past the end written as empty go to the file in one step, where the folder
  // can be written (a read-only one just reads them as empty).
  platform::RecordFile w(SinyouZanRecordSize);
  if (platform::Status open = w.Open(path); !open)
    return platform::IsFolderWriteRefusal(open) ? platform::Status() : open;
  platform::Transaction repair;
  const SinyouZanRecordType zero{};
  for (int64_t rec : unread)
    if (platform::Status st = w.Write(rec, &zero); !st) return st;
  return repair.Commit();
}

// ---- price-file set ----------------------------------------------------------------------

platform::Status AshiFileOpen(int32_t kind, int32_t group) {
  static const char* const names[5] = {"", "株日_", "株週_", "株月_", "株年_"};
  static const char* const exts[5] = {"", ".DAY", ".WEK", ".MON", ".NEN"};
  if (kind < 1 || kind > 4 || group < 1 || group > 9) return {};
  platform::RecordFile& f = KabukaFileSet[kind][group];
  f.Close();
  f.SetRecordSize(KabukaRecordSize);
  const std::string path = DataFolder + names[kind] + std::to_string(group) + exts[kind];
  return f.OpenOrCreate(path);
}

platform::Status SinyouZanFileForceOpen(int32_t group) {
  if (group < 1 || group > 9) return {};
  platform::RecordFile& f = SinyouZanFileSet[group];
  f.Close();
  f.SetRecordSize(SinyouZanRecordSize);
  const std::string path = DataFolder + "信週_" + std::to_string(group) + ".WEK";
  return f.OpenOrCreate(path);
}

// Opens 54 files, six for each of the nine groups. The first failure ends both loops through the
// status in their conditions.
platform::Status KabukaFileSetOpen() {
  platform::Status st;
  for (int32_t g = 1; g <= 9 && st; ++g) {
    for (int32_t k = 1; k <= 4 && st; ++k) st = AshiFileOpen(k, g);
    if (st) st = GyosekiFileOpenNo(g);
    if (st) st = SinyouZanFileForceOpen(g);
  }
  if (!st) KabukaFileSetClose();  // all of the set or none of it
  return st;
}

void KabukaFileSetClose() {
  // Every write was reported when it was made (or is held by a transaction).
  for (int32_t g = 1; g <= 9; ++g) {
    for (int32_t k = 1; k <= 4; ++k) KabukaFileSet[k][g].Close();
    SinyouZanFileSet[g].Close();
    GyosekiFiles[g].Close();
  }
}

// ---- statistics -------------------------------------------------------------------------

namespace {
// First bar from `start` dated on or after the newest bar's date less `span`;
// LoadedBarCount + 1 when none.
int32_t FirstWithin(int32_t start, double span) {
  const int32_t last = LoadedBarCount;
  // The result is one past the count, so the caller's loop does not run at all.
  if (last < BarArrayFirst || last > BarArrayLast) return last + 1;
  // Relies on dates ascending up to the newest bar. For a newest date of 40000 and a span of
  // 365.25, the first bar dated 39635 or later is found.
  const double from = double(BarArray[last].Date) - span;
  for (int32_t i = start; i <= last; ++i)
    if (double(BarArray[i].Date) >= from) return i;
  return last + 1;
}
}  // namespace

// Mean volume per bar over the year up to the newest bar. The start indexes only shorten the
// search and assume a full table with the newest bar last: daily looks at 700 to 1000, yearly at
// 80 to 100. With fewer bars loaded than the start index the result is 0.
float DekidakaYearAvg() {
  int32_t start;
  if (CurAshi == AshiType::Day) start = 700;
  else if (CurAshi == AshiType::Week) start = 940;
  else if (CurAshi == AshiType::Month) start = 988;
  else if (CurAshi == AshiType::Year) start = 80;
  else return 0;
  float sum = 0;
  int32_t count = 0;
  for (int32_t i = FirstWithin(start, 365.25); i <= LoadedBarCount; ++i) {
    // A damaged volume (not a number, infinite) is no volume.
    if (BarArray[i].Date == 0 || !std::isfinite(BarArray[i].Volume)) continue;
    sum += BarArray[i].Volume;
    ++count;
  }
  const float avg = count == 0 ? 0.0f : sum / count;
  // The whole part, as a float: no integer conversion that could overflow.
  return std::isfinite(avg) ? std::trunc(avg) : 0.0f;
}
