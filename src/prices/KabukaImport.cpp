#include "prices/KabukaImport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaGtState.h"
#include "prices/NewMeigara.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/StoreCommon.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

constexpr int32_t kDay = 1, kWeek = 2, kMonth = 3, kYear = 4;

inline int64_t BlockBase(int32_t slot, int32_t m) { return int64_t(slot - 1) * (m + 1) + 2; }

// Into 1..m; more than one turn away still lands inside the stock's block.
inline int32_t WrapOnce(int32_t p, int32_t m) {
  if (p > m) p -= m;
  else if (p < 1) p += m;
  if (p < 1 || p > m) p = ((p - 1) % m + m) % m + 1;
  return p;
}

int32_t MonthIndex(int32_t d) { return YearOf(d) * 12 + MonthOf(d); }

const int32_t kDay19861227 = EncodeDay(1986, 12, 27);

// A file of the open price-file set. The import reads and writes it record by
// record; the day's transaction holds the writes (one journal for the day).
// nullptr, with the failure in `st`, when the file is not open.
platform::RecordFile* SetFile(int32_t kind, int32_t g, platform::Status& st) {
  platform::RecordFile& f = KabukaFileSet[kind][g];
  if (!f.IsOpen()) {
    st = store::SetNotOpen(f);
    return nullptr;
  }
  return &f;
}

// Writes empty records over a stock's daily block, positions 0..LoadedBarCount.
platform::Status DailyBlockBlank(platform::RecordFile& f, int32_t slot) {
  std::vector<KabukaDiskRecordType> empty(size_t(LoadedBarCount) + 1);
  std::memset(empty.data(), 0, empty.size() * sizeof(KabukaDiskRecordType));
  return f.WriteMany(BlockBase(slot, 1000), empty.data(), int64_t(empty.size()));
}

// Sum of the daily volumes of a stock dated from..to, read back from the ring
// before position pd. A record that cannot be read is a failure, not the end.
platform::Result<float> DailyVolumeSum(platform::RecordFile& f, int32_t slot, int32_t pd, int32_t from, int32_t to) {
  float sum = 0;
  int32_t q = pd;
  for (int32_t k = 0; k < 1000; ++k) {
    q = q - 1 < 1 ? 1000 : q - 1;
    KabukaDiskRecordType r;
    const auto read = f.ReadOrEnd(BlockBase(slot, 1000) + q, &r);
    if (!read) return read.status();
    if (!read.Value()) break;
    if (r.Date == 0) continue;
    if (r.Date < from) break;
    if (r.Date <= to) sum += r.Volume;
  }
  return sum;
}

struct LineContext {
  int32_t D;
  int32_t weekFirst, weekLast, monthFirst, monthLast, yearFirst;
  int32_t reReadStart;
  int32_t g;
  int32_t slot;
  int32_t pd;
  bool reImport;           // this day's record was already written by an earlier import
  int16_t reImportSplit;   // the split factor it carried
  float reImportVolume;    // the volume it carried
  bool again;              // an earlier line of this file was the same stock's
};

// Encodes a bar of the import. A difference beyond the record's cap is
// stored as the cap marker and logged once for the bar, under the bar's own
// kind.
// The encoded bar is KabukaDiskRec[0]; the stock is the line's (the run's
// current stock).
platform::Status PackLogged(const KabukaBarRecordType& bar, const char* ashi) {
  return KabukaRecEncodeLogged(bar, KabukaDiskRec[0], CurMeigaraCode, ashi);
}

// Encodes the bar and writes it at record n.
platform::Status WritePacked(platform::RecordFile& f, int64_t n, const KabukaBarRecordType& bar, const char* ashi) {
  if (platform::Status packed = PackLogged(bar, ashi); !packed) return packed;
  return f.Write(n, &KabukaDiskRec[0]);
}

// Merges the line (bar 0) into the stock's current weekly, monthly or yearly
// record. A year bar carries the date of its newest month, as the bars built
// from the stored months do.
platform::Status PeriodMerge(int32_t kind, int32_t pos, const LineContext& c) {
  platform::Status st;
  platform::RecordFile* file = SetFile(kind, c.g, st);
  if (!file) return st;
  platform::RecordFile& f = *file;
  const int64_t rec = BlockBase(c.slot, kind == kYear ? 100 : 1000) + pos;
  KabukaBarRecordType& line = BarArray[0];
  KabukaBarRecordType& per = BarArray[1002];
  const bool week = kind == kWeek;
  const char* const ashi = week ? "Week" : kind == kYear ? "Year" : "Month";
  const int32_t first = week ? c.weekFirst : kind == kYear ? c.yearFirst : c.monthFirst;
  const int32_t last = week ? c.weekLast : c.monthLast;
  // A second line of the stock in this file merges into what the first began.
  bool fresh = first == c.D && !c.again;
  if (!fresh) {
    KabukaDiskRecordType r{};
    const auto read = f.ReadOrEnd(rec, &r);
    if (!read) return read.status();  // never a period begun again over one unread
    if (!read.Value()) std::memset(&r, 0, sizeof r);
    KabukaRecDecode(r, per);
    // A record of an earlier period (its first days were never imported)
    // is not merged into: the period starts again from this day.
    if (per.Date != 0 && per.Date < first && !c.again) fresh = true;
  }
  if (fresh) {
    per = line;
    if (line.Date == c.D) per.Date = static_cast<uint16_t>(last);
    else per.Date = static_cast<uint16_t>(week ? WeekLastTradingDay(line.Date) : MonthLastTradingDay(line.Date));
  } else {
    if (per.Date != last) per.Date = static_cast<uint16_t>(last);
    const int32_t f1 = line.SplitFactor;
    if (c.reImport) {
      // The earlier import of this day is already in the record.
      per.Volume = std::max(0.0f, per.Volume - c.reImportVolume);
    }
    if (f1 != 0 && !(c.reImport && c.reImportSplit == f1)) {
      const double r = f1 * 0.001;
      int32_t open, high, low;
      if (TruncToInt32(per.Open / r, open) && TruncToInt32(per.High / r, high) && TruncToInt32(per.Low / r, low)) {
        per.Open = open;
        per.High = high;
        per.Low = low;
        per.Volume = static_cast<float>(std::trunc(r * per.Volume));
        const int32_t w = per.SplitFactor;
        // Two splits in one period: the product, held to the 16-bit field.
        const double both = w != 0 ? std::trunc(w * 0.001 * f1 * 0.001 * 1000) : f1;
        per.SplitFactor = static_cast<int16_t>(std::clamp(both, -32767.0, 32767.0));
      } else {
        // The period's prices on the new share basis do not fit a price
        // field (a tiny factor, or one met twice): they stay as they are, and
        // the anomaly log says so.
        const std::string name = CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount
                                     ? MeigaraList[CurMeigaraIndex].Name.Get()
                                     : std::string();
        if (platform::Status logged =
                IjouKabukaLogWrite(CurMeigaraCode, name, ashi, "分割調整範囲外", line.Date,
                                   std::to_string(per.Open) + "," + std::to_string(per.High) + "," +
                                       std::to_string(per.Low) + "," + std::to_string(per.Close));
            !logged)
          return logged;
      }
    } else if (f1 == 0 && !c.again && c.reReadStart != 0 && c.D == c.reReadStart) {
      platform::RecordFile* days = SetFile(kDay, c.g, st);
      if (!days) return st;
      const auto sum = DailyVolumeSum(*days, c.slot, c.pd, first, PrevTradingDay(c.D));
      if (!sum) return sum.status();
      per.Volume = sum.Value();
    }
    if (per.Open == 0) per.Open = line.Open;
    if (line.High > per.High) per.High = line.High;
    if (per.Low == 0 || (line.Low < per.Low && line.Low != 0)) per.Low = line.Low;
    per.Close = line.Close;
    per.Volume += line.Volume;
  }
  // Held by the day's transaction: a failure of the files shows at its commit.
  return WritePacked(f, rec, per, ashi);
}

platform::Status HeaderUpdate(int32_t kind, const std::function<void(KabukaHeaderRecordType&)>& change) {
  platform::RecordFile& f = KabukaFileSet[kind][1];
  KabukaHeaderRecordType h{};
  // A header that cannot be read is not written back from zeros.
  const auto read = f.ReadOrEnd(1, &h);
  if (!read) return read.status();
  if (!read.Value()) std::memset(&h, 0, sizeof h);
  change(h);
  return f.Write(1, &h);
}

// A read file that cannot be kept or removed stays where it is (the day is
// read all the same); the window says why, and the read's report lists it
// (the next read keeps it).
void KeepingFailed(const platform::Status& st) {
  if (st) return;
  const auto& o = KabukaStatus;
  KabukaText(o.Left + 50, o.TextTop + 250, "読込済みファイルを保管できません。" + st.Detail() + "    ",
             platform::clRed);
  KabukaReadReport.NotKept.push_back(st.Detail());
}

// What a file read was: its size and a hash of its bytes. A file is known by
// these, not by its name: a corrected or re-issued file put under the same
// name is another file.
struct FileIdentity {
  bool Present = false;
  int64_t Size = 0;
  uint64_t Hash = 0;
  bool operator==(const FileIdentity&) const = default;
};

uint64_t BytesHash(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

FileIdentity IdentityOfBytes(const std::string& bytes) {
  return FileIdentity{true, static_cast<int64_t>(bytes.size()), BytesHash(bytes)};
}

// The file at `path` now: absent, what it is, or nothing when it is longer
// than any day file (which matches no file read); a failure when it cannot
// be looked at or read: nothing is known of it.
platform::Result<std::optional<FileIdentity>> IdentityOf(const std::string& path) {
  const platform::Result<std::string> existing = ExistingFile(path);
  if (!existing) return existing.status();
  if (existing.Value().empty()) return std::optional<FileIdentity>(FileIdentity{});
  const platform::Result<platform::FileLook> look = platform::LookAt(existing.Value());
  if (!look) return look.status();
  if (look.Value().size > DayFileMaxBytes) return std::optional<FileIdentity>();
  std::string bytes;
  if (platform::Status read = platform::ReadWholeFile(existing.Value(), bytes); !read) return read;
  return std::optional<FileIdentity>(IdentityOfBytes(bytes));
}

// The files a day's import read: its day file, and the day's archive as it
// lay in the prices folder then (absent when there was none).
struct DayFilesRead {
  FileIdentity File, Archive;
};

// The record of the day files the reads took in, one per calendar day (its
// day number modulo kReadRecordDays, so a day is found again as long as the
// daily ring can hold it), written by each day's commit together with the
// day's bars: a file still in the prices folder is known as one a read took
// in only by it.
struct DayReadRecordType {
  int32_t Date;  // 0: no day
  int32_t HasArchive;
  int64_t FileSize;
  uint64_t FileHash;
  int64_t ArchiveSize;
  uint64_t ArchiveHash;
};
static_assert(sizeof(DayReadRecordType) == 40);
constexpr int32_t kReadRecordDays = 2048;  // more calendar days than 1000 trading days

// Record 0 says whose the record is: the data folder it was written in, by
// what the folder is (a record copied in from another data folder knows no
// file of this one). A record without it was written before it said so, in
// the folder it lies in.
struct DayReadRecordHeadType {
  char Mark[8];
  uint64_t Dev;
  uint64_t Ino;
  uint8_t Unused[16];
};
static_assert(sizeof(DayReadRecordHeadType) == sizeof(DayReadRecordType));
constexpr char kReadRecordMark[8] = {'V', 'L', 'M', 'R', 'E', 'A', 'D', '1'};

// Beside the price files it goes with (a keeping folder that cannot be made
// fails only the keeping, never the day).
std::string DayReadRecordPath() { return DataFolder + "株価読込記録.dat"; }
int64_t DayReadRecordNo(int32_t day) { return int64_t(day % kReadRecordDays) + 1; }

// The head of a record written in the data folder now; a failure when the
// folder cannot be looked at.
platform::Result<DayReadRecordHeadType> DayReadRecordOwnHead() {
  const platform::Result<platform::FileLook> look = platform::LookAt(DataFolder);
  if (!look) return look.status();
  if (!look.Value().IsFolder()) return platform::Status::Error("データフォルダーがありません。", DataFolder);
  DayReadRecordHeadType h{};
  std::memcpy(h.Mark, kReadRecordMark, sizeof h.Mark);
  h.Dev = look.Value().id.dev;
  h.Ino = look.Value().id.ino;
  return h;
}

enum class DayReadRecordOwner { ThisFolder, Unsaid, Another };

// Whose the record open in `f` is, against the head `own` of this folder's;
// a failure when its head cannot be read.
platform::Result<DayReadRecordOwner> DayReadRecordOwnerOf(platform::RecordFile& f, const DayReadRecordHeadType& own) {
  DayReadRecordHeadType h{};
  const platform::Result<bool> read = f.ReadOrEnd(0, &h);
  if (!read) return read.status();
  if (!read.Value() || std::memcmp(h.Mark, own.Mark, sizeof h.Mark) != 0) return DayReadRecordOwner::Unsaid;
  return h.Dev == own.Dev && h.Ino == own.Ino ? DayReadRecordOwner::ThisFolder : DayReadRecordOwner::Another;
}

// Writes the day's record; held by the open transaction (the day's). A
// record of another data folder is emptied first: none of its days is one
// of this folder's.
platform::Status DayReadRecordWrite(int32_t day, const DayFilesRead& read) {
  const platform::Result<DayReadRecordHeadType> own = DayReadRecordOwnHead();
  if (!own) return own.status();
  platform::RecordFile f(sizeof(DayReadRecordType));
  if (platform::Status opened = f.OpenOrCreate(DayReadRecordPath()); !opened) return opened;
  const platform::Result<DayReadRecordOwner> owner = DayReadRecordOwnerOf(f, own.Value());
  if (!owner) return owner.status();
  if (owner.Value() == DayReadRecordOwner::Another) {
    const std::vector<DayReadRecordType> none(kReadRecordDays, DayReadRecordType{});
    if (platform::Status st = f.WriteMany(1, none.data(), kReadRecordDays); !st) return st;
  }
  if (owner.Value() != DayReadRecordOwner::ThisFolder)
    if (platform::Status st = f.Write(0, &own.Value()); !st) return st;
  DayReadRecordType r{};
  r.Date = day;
  r.HasArchive = read.Archive.Present ? 1 : 0;
  r.FileSize = read.File.Size;
  r.FileHash = read.File.Hash;
  r.ArchiveSize = read.Archive.Size;
  r.ArchiveHash = read.Archive.Hash;
  return f.Write(DayReadRecordNo(day), &r);
}

// What the commit of the day recorded of the files it read; nothing when
// no commit recorded the day; a failure when the record cannot be read.
platform::Result<std::optional<DayFilesRead>> DayReadRecordGet(platform::RecordFile& f, int32_t day) {
  DayReadRecordType r{};
  const auto read = f.ReadOrEnd(DayReadRecordNo(day), &r);
  if (!read) return read.status();
  if (!read.Value() || r.Date != day || r.FileSize < 0) return std::optional<DayFilesRead>();
  DayFilesRead files;
  files.File = FileIdentity{true, r.FileSize, r.FileHash};
  if (r.HasArchive != 0) files.Archive = FileIdentity{true, r.ArchiveSize, r.ArchiveHash};
  return std::optional<DayFilesRead>(files);
}

// Moves a read file into its keeping folder, when it is the file that was
// read: any other file put under its name since (a corrected or re-issued
// one, not read) stays where it is, and the kept copy of the one read with it.
void MoveToFolder(const std::string& file, const std::string& folder, const FileIdentity& read) {
  const platform::Result<std::string> there = ExistingFile(file);
  if (!there) return KeepingFailed(there.status());
  const std::string& src = there.Value();
  if (src.empty() || !read.Present) return;
  const platform::Result<std::optional<FileIdentity>> now = IdentityOf(src);
  if (!now) return KeepingFailed(now.status());
  if (now.Value() != read) return;
  platform::Status st = platform::ForceDirectories(folder);
  // A kept copy of the same name is replaced in one step; to a keeping
  // folder on another disk the move is whole or not at all (the file stays,
  // the kept copy as it was, and the failure is told).
  const std::string dest = platform::ResolvePath(folder + platform::PathLeaf(src));
  if (st) st = platform::RenameFile(src, dest);
  KeepingFailed(st);
}

// The files of a stored day into their keeping folders: the day's archive
// into 株価待避/, then the day file into 株価解凍/, each only when it is the
// file the day's import read. The day file goes last: while it is in the
// prices folder the day's keeping is still to be done, and a process that
// ends between the two leaves it there for the next read
// (KabukaStoredDayFilesKeep).
void DayFilesKeep(uint8_t pass, int32_t day, const std::string& dayFile, const DayFilesRead& read) {
  const bool n = pass == 8;
  const std::string yy = DateToYy(day);
  MoveToFolder(DataFolder + DayArchiveName(n ? 'N' : 'Y', day),
               DataFolder + (n ? "株価待避/ＬＺＨＮ" : "株価待避/ＬＺＨＹ") + yy + "/", read.Archive);
  MoveToFolder(dayFile, DataFolder + (n ? "株価解凍/Ｎ" : "株価解凍/Ｙ") + yy + "/", read.File);
}

// The stock line and the time elapsed are drawn a few times a second, not
// for every line: nobody reads a thousand lines a second, and drawing them
// cost more than storing them.
bool LineStatusDue() {
  static std::chrono::steady_clock::time_point last{};
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(50)) return false;
  last = now;
  return true;
}

}  // namespace

void KabukaMarketFlags(const std::string& m, uint8_t& torihiki, uint8_t& shijo) {
  struct Row { const char* text; uint8_t t, s; };
  static const Row rows[] = {
      {"東証PRM", 8, 1},     {"東証STD", 8, 2},     {"東証GRT", 8, 4},      {"東証", 8, 0},
      {"マザーズ", 8, 0},    {"東証PRM外国", 8, 65}, {"東証STD外国", 8, 66}, {"東証GRT外国", 8, 68},
      {"国内指数", 8, 32},   {"指数銘柄", 8, 32},   {"外国為替", 8, 128},
  };
  for (const Row& r : rows)
    if (m == r.text) {
      torihiki |= r.t;
      shijo |= r.s;
      return;
    }
}

std::string KabukaImportReason(KabukaImportResult r, const KabukaImportNote& n, uint8_t pass) {
  switch (r) {
    case KabukaImportResult::Complete:
      return {};
    case KabukaImportResult::Interrupted:
      return "読込が中断されました";
    case KabukaImportResult::Ended:
      if (pass == 8) return "銘柄リストにないコード " + std::to_string(n.Unlisted) + " があります";
      return "新規銘柄 " + std::to_string(n.Unlisted) + " を登録できませんでした";
    case KabukaImportResult::Incomplete:
      if (n.Accepted == 0) return "読み込める株価の行がありません（形式の違うファイルです）";
      return "ファイルが途中で終わっています（最後のコード " + std::to_string(n.LastCode) + "）";
  }
  return {};
}

KabukaImportPositions KabukaImportPositionsGet(int32_t D) {
  KabukaImportPositions p;
  const int32_t n = TradingDayDiff(D, HiashiLastDate);
  p.Day = (n < -1000 || n >= 1000) ? 0 : WrapOnce(HiashiRingPos + n, 1000);
  int32_t w = (WeekFriday(D) - WeekFriday(ShuashiLastDate)) / 7 + ShuashiRingPos;
  if ((D > kDay19861227) != (HiashiLastDate > kDay19861227)) w += 1;
  p.Week = WrapOnce(w, 1000);
  p.Month = WrapOnce(MonthIndex(D) - MonthIndex(TukiashiLastDate) + TukiashiRingPos, 1000);
  p.Year = WrapOnce(YearOf(D) - YearOf(NenashiLastDate) + NenashiRingPos, 100);
  return p;
}

namespace {

// One day file's import: the run's state shared by its steps (preparation,
// the lines, the end of the file).
struct DayImport {
  DayImport(int32_t start, uint8_t p, int32_t& listings, KabukaImportNote& n)
      : reReadStart(start), pass(p), newListings(listings), note(n) {}
  int32_t reReadStart;
  uint8_t pass;
  int32_t& newListings;
  KabukaImportNote& note;
  const KabukaStatusOriginType& o = KabukaStatus;
  const int32_t D = KabukaYomikomiDate;
  KabukaImportPositions pos;
  std::string path;
  std::vector<std::string> lines;
  DayFilesRead filesRead;  // the day file as read, and the day's archive then
  // The day is one transaction: every record, the list and the header reach
  // the files together at its commit, or (an error, the end of the process)
  // none of them does.
  platform::Transaction day;
  // The master list of the folder the day is read into: the entries the
  // lines change are saved into it.
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  // The stock data file, for the dividend yields: its first stockDataCount
  // records as read.
  std::unique_ptr<MeigaraDataRecordType[]> stockData;
  size_t stockDataCount = 0;
  int32_t weekFirst = 0, weekLast = 0, monthFirst = 0, monthLast = 0;
  std::vector<uint8_t> seen = std::vector<uint8_t>(10000, 0);  // codes already stored from this file
  std::optional<KabukaImportResult> ended;  // set by a line that ends the import

  // ---- preparation
  platform::Status Prepare(const std::string& dayFile);
  platform::Status StockDataRead();
  // ---- the lines
  platform::Status Line(const std::string& raw);
  platform::Status NewListing(int32_t code, const std::string& name, const std::string& market, bool& skip);
  platform::Status DailyRecord(int32_t code, const std::string& name, MeigaraRecordType& rec, LineContext& c);
  platform::Status DailyCarry(platform::RecordFile& f, int64_t base, int32_t prev, KabukaDiskRecordType& r,
                              KabukaDiskRecordType& carry, int32_t& lastPos, int32_t slot);
  platform::Status NameAndYield(int32_t code, const std::string& name, MeigaraRecordType& rec);
  platform::Result<KabukaImportResult> End(KabukaImportResult r);
  // ---- the end of the file
  platform::Result<KabukaImportResult> EndOfFile();
  platform::Status Header();
  platform::Status PastYearCopies(const std::string& yy);
  void Keeping();
  void StatusBlank() {
    for (int32_t row : {70, 80, 90, 100, 150}) KabukaBlank(o.Left + 50, o.TextTop + row, 200);
  }
};

platform::Status DayImport::Prepare(const std::string& dayFile) {
  // Inside a read the clock runs from the read's start, not from each file's,
  // and the splits and new listings shown are the whole read's.
  if (!KabukaReadRunning()) {
    KabukaJobStart();
    KabukaNews = KabukaNewsType{};
  }
  KabukaBlank(o.Left + 50, o.TextTop + 190, 100);
  KabukaText(o.Left + 50, o.TextTop + 190, KabukaShownPath(dayFile) + "   ");

  pos = KabukaImportPositionsGet(D);
  TeisuRec.KabukaGetFlags &= static_cast<uint8_t>(~16);
  if (ValidBarCount < 1) ValidBarCount = 1;

  path = dayFile.empty() || dayFile[0] == '/' ? dayFile : DataFolder + dayFile;
  const platform::Result<std::string> found = ExistingFile(path);
  if (!found) return found.status();
  const std::string existing = found.Value().empty() ? path : found.Value();
  const platform::Result<platform::FileLook> look = platform::LookAt(existing);
  if (!look) return look.status();
  if (look.Value().size > DayFileMaxBytes)
    return platform::Status::Error("日足株価ファイルが大きすぎるため読み込みません。", path);
  // The lines as the text reader takes them, from the bytes whose identity
  // the day's commit records.
  std::string bytes;
  if (platform::Status got = platform::ReadWholeFile(existing, bytes); !got) return got;
  lines.clear();
  for (const std::string& l : platform::SplitLines(bytes)) {
    platform::Result<std::string> text = platform::SjisToUtf8Strict(l);
    if (!text) return platform::Status::Error(text.status().Message(), existing);
    lines.push_back(std::move(text).Value());
  }
  filesRead.File = IdentityOfBytes(bytes);
  // The archive the day file came from (or lay beside it): kept with it only
  // while it is that one.
  const platform::Result<std::optional<FileIdentity>> archive =
      IdentityOf(DataFolder + DayArchiveName(pass == 8 ? 'N' : 'Y', D));
  if (!archive) return archive.status();
  if (archive.Value()) filesRead.Archive = *archive.Value();
  KabukaChartHandOverCode = 0;
  // Completeness is judged by the last code of this file, not of an earlier one.
  CurMeigaraCode = 0;
  if (platform::Status data = StockDataRead(); !data) return data;
  weekFirst = WeekFirstTradingDay(D);
  weekLast = WeekLastTradingDay(D);
  monthFirst = MonthFirstTradingDay(D);
  monthLast = MonthLastTradingDay(D);
  return {};
}

// The stock data file, read once for the dividend yields. A file that
// cannot be looked at, opened or read, or whose size cannot be told, fails
// the day (it is not read as holding no record).
platform::Status DayImport::StockDataRead() {
  const std::string path = MeigaraDataPath();
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) return there.status();
  platform::RecordFile dataFile(sizeof(MeigaraDataRecordType));
  if (there.Value()) {
    if (platform::Status opened = dataFile.OpenRead(path); !opened) return opened;
    // Read over records left unset: setting ten thousand records to zero for
    // every day file cost more than reading them.
    const platform::Result<int64_t> count = dataFile.RecordCount();
    if (!count) return count.status();
    const int64_t n = std::max<int64_t>(0, count.Value());
    stockData = std::make_unique_for_overwrite<MeigaraDataRecordType[]>(static_cast<size_t>(n));
    // a record that cannot be read is no stock without data: the day fails
    const platform::Result<int64_t> got = dataFile.ReadUpTo(0, stockData.get(), n);
    if (!got) return got.status();
    stockDataCount = static_cast<size_t>(std::clamp<int64_t>(got.Value(), 0, n));
  }
  return {};
}

// The import ends before the end of the file: the lines done so far are kept,
// each stock whole.
platform::Result<KabukaImportResult> DayImport::End(KabukaImportResult r) {
  if (platform::Status committed = day.Commit(); !committed) return committed;
  return r;
}

platform::Status DayImport::Line(const std::string& raw) {
  BarArrayClear(0, 0);
  std::string name, dateText, market, reason, prices;
  int32_t status = 0;
  std::string line = raw;
  if (platform::Status parsed =
          KabukaDayLineParse(D, line, name, CurMeigaraCode, status, dateText, market, &reason, &prices);
      !parsed)
    return parsed;
  const int32_t code = CurMeigaraCode;
  if (status == DayLineRefused) {
    const int32_t lineDate = StrToDay(Trim(dateText));
    if (platform::Status logged = IjouKabukaLogWrite(code, name, "Day", reason, lineDate, prices); !logged)
      return logged;
    KabukaLineRefused(lineDate > 0 ? lineDate : D, code, reason, IjouKabukaLogPath());
    ++note.Refused;
    return {};
  }
  if (status == DayLineSkipped) {
    CurMeigaraIndex = MeigaraIndexFind(code);
    if (CurMeigaraIndex != MeigaraNotFound && market == "上場停止") MeigaraList[CurMeigaraIndex].Jyotai = 8;
    return {};
  }
  CurMeigaraIndex = MeigaraIndexFind(code);
  const bool show = LineStatusDue();
  if (show) {
    KabukaBlank(o.Left + 90, o.TextTop + 150, 50);
    KabukaText(o.Left + 90, o.TextTop + 150, std::to_string(code));
    KabukaText(o.Left + 135, o.TextTop + 150, name + std::string(20, ' '));
  }

  if (CurMeigaraIndex == MeigaraNotFound) {
    bool skip = false;
    if (platform::Status listed = NewListing(code, name, market, skip); !listed) return listed;
    if (skip || ended) return {};
  }
  MeigaraRecordType& rec = MeigaraList[CurMeigaraIndex];
  KabukaMarketFlags(market, rec.Torihiki, rec.Shijo);
  const int32_t g = code / 1000;
  CurMeigaraSlot = rec.Slot;
  SplitAdjustOff = 1;
  const bool again = code >= 0 && code < int32_t(seen.size()) && seen[size_t(code)] != 0;
  LineContext c{D,           weekFirst, weekLast, monthFirst, monthLast, YearFirstTradingDay(D), reReadStart, g,
                rec.Slot,    pos.Day,   false,    0,          0,         again};

  if (pos.Day != 0 && rec.Slot >= 1)
    if (platform::Status written = DailyRecord(code, name, rec, c); !written) return written;
  if (rec.Slot >= 1) {
    // The year too: without it the yearly chart stays empty until the bars
    // are rebuilt from the months by hand.
    const std::pair<int32_t, int32_t> periods[] = {{kWeek, pos.Week}, {kMonth, pos.Month}, {kYear, pos.Year}};
    for (const auto& [kind, at] : periods)
      if (platform::Status merged = PeriodMerge(kind, at, c); !merged) return merged;
  }
  ++note.Accepted;
  if (code >= 0 && code < int32_t(seen.size())) seen[size_t(code)] = 1;
  if (show) KabukaElapsedDisp("所要時刻：", 30);
  return {};
}

// A code not in the list: the N pass ends here; a Y line dated before 2017
// is of a delisted stock (skipped); any other is registered as a new listing.
platform::Status DayImport::NewListing(int32_t code, const std::string& name, const std::string& market, bool& skip) {
  if (pass == 8) {
    note.Unlisted = code;
    ended = KabukaImportResult::Ended;
    return {};
  }
  if (BarArray[0].Date < EncodeDay(2017, 1, 1)) {
    KabukaText(o.Left + 500, o.TextTop + 150,
               "上場廃止  = " + IntToStrRight(code, 4) + "  " + name + std::string(20, ' '));
    skip = true;
    return {};
  }
  ++newListings;
  KabukaListingShow(newListings, code, market, name);
  BarArray[1004] = BarArray[0];
  // The registration reloads the master list: what the lines before set
  // in it is saved first.
  if (platform::Status saved = MeigaraListSave(list); !saved) return saved;
  if (platform::Status registered = NewMeigaraRegister(code, name); !registered) return registered;
  BarArray[0] = BarArray[1004];
  const std::string folder = DataFolder + "ＮＥＷ/";
  if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
  if (platform::Status listed =
          platform::AppendTextLine(folder + "新規銘柄" + DateToYymmdd(D) + ".txt",
                                   std::to_string(newListings) + "," + std::to_string(code) + "," + name + "," +
                                       market + "," + DateToYymmdd(D));
      !listed)
    return listed;
  CurMeigaraIndex = MeigaraIndexFind(code);
  if (CurMeigaraIndex == MeigaraNotFound) {
    note.Unlisted = code;
    ended = KabukaImportResult::Ended;
    return {};
  }
  auto& r = MeigaraList[CurMeigaraIndex];
  r.RecNo = static_cast<uint16_t>(CurMeigaraIndex);
  r.Torihiki |= 1;
  r.Shijo = 0;
  return {};
}

// The daily record: the day before (or, for a stock absent the day before,
// its last stored day with the days between filled), then the day's bar at P_d.
platform::Status DayImport::DailyRecord(int32_t code, const std::string& name, MeigaraRecordType& rec,
                                        LineContext& c) {
  platform::Status st;
  platform::RecordFile* file = SetFile(kDay, c.g, st);
  if (!file) return st;
  platform::RecordFile& f = *file;
  const int64_t base = BlockBase(rec.Slot, 1000);
  KabukaDiskRecordType r{};
  int32_t prev = pos.Day - 1 == 0 ? 1000 : pos.Day - 1;
  int32_t lastPos = prev;
  // The previous record and the one this day goes to, in one read when adjacent.
  KabukaDiskRecordType pair[2];
  bool oldKnown = false;
  KabukaDiskRecordType old{};
  // Only a block past the end of the file is blanked: a record that cannot
  // be read (an I/O error) fails the day.
  platform::Result<int64_t> paired = int64_t{0};
  if (prev + 1 == pos.Day) paired = f.ReadUpTo(base + prev, pair, 2);
  if (!paired) return paired.status();
  if (paired.Value() == 2) {
    r = pair[0];
    old = pair[1];
    oldKnown = true;
  } else {
    const auto read = f.ReadOrEnd(base + prev, &r);
    if (!read) return read.status();
    if (!read.Value()) {
      std::memset(&r, 0, sizeof r);
      if (platform::Status blanked = DailyBlockBlank(f, rec.Slot); !blanked) return blanked;
    }
  }
  // The close a day without trading carries: the previous record's, or
  // for a stock absent the day before, its last stored close.
  KabukaDiskRecordType carry = r;
  if (r.Date == 0)
    if (platform::Status found = DailyCarry(f, base, prev, r, carry, lastPos, rec.Slot); !found) return found;
  KabukaRecDecode(carry, BarArray[1001]);
  KabukaBarRecordType& b = BarArray[0];
  if (pass == 1 && (code == 1001 || code == 1002 || code == 1005) && b.Volume == 0) {
    KabukaDiskRecordType again{};
    const auto read = f.ReadOrEnd(base + lastPos, &again);
    if (!read) return read.status();
    if (read.Value() && again.Date == b.Date && again.Volume != 0) b.Volume = again.Volume;
  }
  if (b.Open == 0 && b.Volume == 0) {
    b.Open = b.High = b.Low = b.Close = BarArray[1001].Close;
    b.SplitFactor = 0;
  }
  if (!oldKnown) {
    const auto read = f.ReadOrEnd(base + pos.Day, &old);
    if (!read) return read.status();
    if (!read.Value()) std::memset(&old, 0, sizeof old);
  }
  // A day stored by an earlier read of this day (after an incomplete
  // file) is already in the period records; a second line of this file is not.
  if (old.Date != 0 && old.Date == b.Date && !c.again) {
    c.reImport = true;
    c.reImportSplit = old.SplitFactor;
    c.reImportVolume = old.Volume;
  }
  if (platform::Status written = WritePacked(f, base + pos.Day, b, "Day"); !written) return written;
  return NameAndYield(code, name, rec);
}

// The search back for the last stored day of a stock absent the day before;
// the days between it and the ring position are written with its date moved on.
platform::Status DayImport::DailyCarry(platform::RecordFile& f, int64_t base, int32_t prev, KabukaDiskRecordType& r,
                                       KabukaDiskRecordType& carry, int32_t& lastPos, int32_t slot) {
  auto readAt = [&](int32_t q) -> platform::Status {
    const auto read = f.ReadOrEnd(base + q, &r);
    if (!read) return read.status();  // never blanked for an I/O error
    if (!read.Value()) {
      std::memset(&r, 0, sizeof r);
      return DailyBlockBlank(f, slot);
    }
    return {};
  };
  // The search back reads the block once; positions past the end of
  // the file read as failed, as one by one.
  static std::vector<KabukaDiskRecordType> ring(1001);
  const platform::Result<int64_t> read = f.ReadUpTo(base + 1, &ring[1], 1000);
  if (!read) return read.status();  // a ring with a bad place is not searched
  int64_t have = read.Value();
  int32_t q = prev;
  for (int32_t k = 0; k < 1000; ++k) {
    q = q - 1 < 1 ? 1000 : q - 1;
    if (q <= have) {
      r = ring[q];
    } else {
      if (platform::Status got = readAt(q); !got) return got;
      have = 1000;
      std::memset(&ring[1], 0, 1000 * sizeof(KabukaDiskRecordType));
    }
    lastPos = q;
    if (r.Date != 0) {
      carry = r;
      const uint16_t d = r.Date;
      std::memset(&r, 0, sizeof r);
      r.Date = d;
      int32_t w = q + 1 > 1000 ? 1 : q + 1;
      while (w < HiashiRingPos) {
        r.Date = static_cast<uint16_t>(NextTradingDay(r.Date));
        if (platform::Status written = f.Write(base + w, &r); !written) return written;
        lastPos = w;
        w = w + 1 > 1000 ? 1 : w + 1;
      }
      break;
    }
  }
  return {};
}

// A new name of the stock (Y pass), its latest close and dividend yield.
platform::Status DayImport::NameAndYield(int32_t code, const std::string& name, MeigaraRecordType& rec) {
  const KabukaBarRecordType& b = BarArray[0];
  // An empty name field is no new name.
  if (pass == 1 && !Trim(name).empty()) {
    const std::string cut = platform::CutSjisBytes(platform::Utf8ToSjis(name), 46);
    if (rec.Name.Raw() != cut) {
      if (platform::Status loaded = MeigaraDataLoad(code); !loaded) return loaded;
      rec.Name.SetRaw(cut);
      MeigaraData.Name.SetRaw(cut);
      // the stock of this line
      const store::WriteSubject line = store::RunStockSubject(code, rec.Slot);
      if (platform::Status saved = MeigaraDataSave(line); !saved) return saved;
    }
  }
  rec.Jika = b.Close;
  float haitou = 0;
  // A record of another code counts as empty; one beyond the end of the
  // file is made by the loader.
  const size_t dataRec = static_cast<size_t>(code - 1000);
  if (dataRec < stockDataCount) {
    if (stockData[dataRec].Code == code) haitou = stockData[dataRec].Haitou;
  } else {
    if (platform::Status loaded = MeigaraDataLoad(code); !loaded) return loaded;
    haitou = MeigaraData.Haitou;
  }
  rec.HaitouRimawari = rec.Jika == 0 ? 0.0f : static_cast<float>(haitou / rec.Jika * 100);
  return {};
}

platform::Result<KabukaImportResult> DayImport::EndOfFile() {
  note.LastCode = CurMeigaraCode;
  if (platform::Status saved = MeigaraListSave(list); !saved) return saved;
  // Complete: the last line carries the end code of a day file (a number
  // beyond the codes is a column of something else), and some line was stored.
  if (CurMeigaraCode < 9997 || CurMeigaraCode > 9998 || note.Accepted == 0) {
    if (platform::Status committed = day.Commit(); !committed) return committed;
    StatusBlank();
    return KabukaImportResult::Incomplete;
  }
  if (D >= HiashiLastDate)
    if (platform::Status written = Header(); !written) return written;
  const std::string yy = DateToYy(D);
  if (pass == 1 && MonthOf(D) == 12 && D == YearLastTradingDay(D))
    if (platform::Status copied = PastYearCopies(yy); !copied) return copied;
  // What the day read, in the day's commit: a read that ends before the
  // keeping leaves the file for the next read to know as read.
  if (pass == 1)
    if (platform::Status recorded = DayReadRecordWrite(D, filesRead); !recorded) return recorded;
  Keeping();
  if (platform::Status committed = day.Commit(); !committed) return committed;
  StatusBlank();
  return KabukaImportResult::Complete;
}

// The store header advanced to the day, in the files and in memory.
platform::Status DayImport::Header() {
  const int32_t wl = WeekLastTradingDay(D), ml = MonthLastTradingDay(D);
  platform::Status headers = HeaderUpdate(kDay, [&](KabukaHeaderRecordType& h) {
    h.LastDate = static_cast<uint16_t>(D);
    h.DayRingPos = static_cast<int16_t>(pos.Day);
    h.RingPos = static_cast<int16_t>(pos.Week);
    h.PeriodDate = wl;
  });
  if (headers) headers = HeaderUpdate(kWeek, [&](KabukaHeaderRecordType& h) {
    h.LastDate = static_cast<uint16_t>(wl);
    h.DayRingPos = static_cast<int16_t>(pos.Week);
  });
  if (headers) headers = HeaderUpdate(kMonth, [&](KabukaHeaderRecordType& h) {
    h.LastDate = static_cast<uint16_t>(ml);
    h.DayRingPos = static_cast<int16_t>(pos.Month);
    h.RingPos = static_cast<int16_t>(pos.Month);
    h.PeriodDate = ml;
  });
  if (headers) headers = HeaderUpdate(4, [&](KabukaHeaderRecordType& h) {
    h.RingPos = static_cast<int16_t>(pos.Year);
    h.PeriodDate = ml;
  });
  if (!headers) return headers;
  HiashiLastDate = D;
  if (D > LatestDataDate) LatestDataDate = D;
  HiashiRingPos = pos.Day;
  ShuashiRingPos = pos.Week;
  ShuashiLastDate = wl;
  TukiashiLastDate = ml;
  TukiashiRingPos = pos.Month;
  NenashiRingPos = pos.Year;
  NenashiLastDate = ml;
  return {};
}

// Past-year copies on the last trading day of certain years (Y pass).
platform::Status DayImport::PastYearCopies(const std::string& yy) {
  const int32_t y = YearOf(D);
  // One past generation of the bar kind: its folder filled with fromDate..toDate.
  auto pastCopy = [&](AshiType ashi, int32_t& generation, const std::string& age, const std::string& kind,
                      int32_t fromDate, int32_t toDate) -> platform::Status {
    CurAshi = ashi;
    generation = y % 100;
    const std::string folder = KabukaFolderGet();
    if (platform::Status made = platform::ForceDirectories(folder); !made) return made;
    KabukaText(o.Left + 50, o.TextTop + 545, age + "経ちました。  過去の" + yy + kind + "Dirを作成します。");
    KabukaText(o.Left + 50, o.TextTop + 560, "対象：" + folder);
    if (platform::Status copied = KabukaKakoArchive(HiashiRingPos, ShuashiRingPos, fromDate, folder, pass, toDate);
        !copied)
      return copied;
    KabukaText(o.Left + 50, o.TextTop + 575, kind + "Dir作成終了　　　　　　　　");
    generation = -1;
    return {};
  };
  platform::Status copied;
  if (y % 3 == 1) copied = pastCopy(AshiType::Day, HiashiGeneration, "３年", "日足", AddTradingDays(D, -1000), D);
  if (copied && y % 18 == 10) {
    const int32_t toDate = WeekLastTradingDay(D);
    int32_t fromDate = WeekLastTradingDay(toDate - 7000);
    if (fromDate < kDay19861227 && kDay19861227 <= toDate) fromDate = WeekLastTradingDay(fromDate - 7);
    copied = pastCopy(AshiType::Week, ShuashiGeneration, "１８年", "週足", fromDate, toDate);
  }
  // The live files again before anything reads bars.
  HiashiGeneration = -1;
  ShuashiGeneration = -1;
  CurAshi = AshiType::Day;
  return copied;
}

// Keeping folders: only once the day is in the files (after the commit of
// the read's transaction that holds it), so that a day that did not reach
// them is read again from its file.
void DayImport::Keeping() {
  const char letter = pass == 8 ? 'N' : 'Y';
  KabukaArchivePath = DataFolder + DayArchiveName(letter, D);
  day.AfterCommit([path = path, pass = pass, D = D, read = filesRead] {
    DayFilesKeep(pass, D, path, read);
    for (const char* leftover : {"株価/ZDayStock.txt", "ZDayStock.txt", "株価/株価日経1.txt"}) {
      const platform::Result<std::string> p = ExistingFile(DataFolder + leftover);
      if (!p) {
        KeepingFailed(p.status());
      } else if (!p.Value().empty()) {
        KeepingFailed(platform::DeleteFile(p.Value()));
      }
    }
  });
}

}  // namespace

platform::Result<KabukaImportResult> KabukaDayFileImport(int32_t reReadStart, uint8_t pass, const std::string& dayFile,
                                       int32_t& newListings, KabukaImportNote* noteOut) {
  KabukaImportNote localNote;
  KabukaImportNote& note = noteOut ? *noteOut : localNote;
  note = KabukaImportNote{};
  DayImport run(reReadStart, pass, newListings, note);
  if (platform::Status prepared = run.Prepare(dayFile); !prepared) return prepared;
  for (const std::string& raw : run.lines) {
    // An empty line only lets the message loop run.
    if (raw.empty()) {
      KabukaPump();
      continue;
    }
    if (RunFlag == 0) return run.End(KabukaImportResult::Interrupted);
    const int32_t stored = note.Accepted;
    if (platform::Status done = run.Line(raw); !done) return done;
    if (run.ended) return run.End(*run.ended);
    if (note.Accepted != stored) KabukaPump();  // after each stock line stored
  }
  return run.EndOfFile();
}

void KabukaStoredDayFilesKeep(int32_t firstRead) {
  if (HiashiLastDate <= 0) return;
  const std::string folder = DataFolder + "株価/";
  const platform::Result<platform::FileLook> there = platform::LookAt(folder);
  if (!there || !there.Value().IsFolder()) return KeepingFailed(there.status());
  platform::Result<std::vector<std::string>> names = platform::ListFiles(folder, "Y*.csv");
  if (!names) {
    KeepingFailed(names.status());
    return;
  }
  // The day files' names of the days the daily ring can hold, before the
  // first day this read reads (the letters in either case): only a file of
  // such a day may be one a read took in. With none here there is nothing
  // to keep, whatever the record knows.
  auto lower = [](std::string t) {
    for (char& c : t)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return t;
  };
  std::map<std::string, int32_t> dayOf;
  int32_t d = HiashiLastDate;
  for (int32_t k = 0; k < 1000 && d > 0; ++k, d = PrevTradingDay(d))
    if (d < firstRead) dayOf[lower(platform::PathLeaf(DayFileName('Y', d)))] = d;
  std::vector<std::pair<std::string, int32_t>> readDays;  // each file, and its day
  for (const std::string& name : names.Value())
    if (const auto at = dayOf.find(lower(name)); at != dayOf.end()) readDays.emplace_back(name, at->second);
  if (readDays.empty()) return;
  // No day recorded as read: nothing here is known as read, and all stays.
  const platform::Result<std::string> recorded = ExistingFile(DayReadRecordPath());
  if (!recorded || recorded.Value().empty()) return KeepingFailed(recorded.status());
  platform::RecordFile record(sizeof(DayReadRecordType));
  if (platform::Status opened = record.OpenRead(recorded.Value()); !opened) {
    KeepingFailed(opened);
    return;
  }
  // A record that cannot be read knows no file here: all stays (told; the
  // next read tries again).
  const platform::Result<DayReadRecordHeadType> own = DayReadRecordOwnHead();
  if (!own) return KeepingFailed(own.status());
  const platform::Result<DayReadRecordOwner> owner = DayReadRecordOwnerOf(record, own.Value());
  if (!owner) return KeepingFailed(owner.status());
  // One another data folder wrote knows no file of this one: the files of
  // days read stay where they are, and are never moved by a read (the next
  // day's commit takes the record for this folder, knowing none of them).
  if (owner.Value() == DayReadRecordOwner::Another) {
    for (const auto& [name, day] : readDays) KabukaReadReport.LeftByOtherRecord.push_back(name);
    return;
  }
  for (const auto& [name, day] : readDays) {
    // Only the file the day's commit read goes, with the archive it read.
    const platform::Result<std::optional<DayFilesRead>> read = DayReadRecordGet(record, day);
    if (!read) return KeepingFailed(read.status());
    if (read.Value()) DayFilesKeep(1, day, folder + name, *read.Value());
  }
}

platform::Status KabukaKakoArchive(int32_t dayRingPos, int32_t weekRingPos, int32_t fromDate, const std::string& folder,
                       uint8_t /*pass*/, int32_t toDate) {
  const int32_t D = KabukaYomikomiDate;
  const bool week = CurAshi == AshiType::Week;
  const int32_t kind = week ? kWeek : kDay;
  const int32_t newest = week ? weekRingPos : dayRingPos;
  auto& o = KabukaStatus;
  platform::RecordFile out(KabukaRecordSize);
  int32_t openGroup = 0;
  std::vector<KabukaDiskRecordType> live(1001), block(1001);
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& m = MeigaraList[i];
    CurMeigaraIndex = i;
    CurMeigaraCode = m.Code;
    CurMeigaraSlot = m.Slot;
    const int32_t g = m.Code / 1000;
    if (g < 1 || g > 9 || m.Slot < 1) continue;
    KabukaText(o.Left + 50, o.TextTop + 180, IntToStrRight(i, 4) + "   ");
    KabukaText(o.Left + 90, o.TextTop + 180, std::to_string(m.Code));
    KabukaText(o.Left + 130, o.TextTop + 180, m.Name.Get() + std::string(26, ' '));
    if (g != openGroup) {
      out.Close();
      const std::string path = folder + KabukaFileName(week ? AshiType::Week : AshiType::Day, g);
      KabukaDayFilePath = path;
      const platform::Result<platform::FileLook> look = platform::LookAt(path);
      if (!look) return look.status();  // never made anew over a file not looked at
      if (!look.Value().Absent()) {
        if (platform::Status opened = out.Open(platform::ResolvePath(path)); !opened) return opened;
      } else {
        if (platform::Status made = out.Create(path); !made) return made;
        KabukaHeaderRecordType h{};
        h.LastDate = static_cast<uint16_t>(D);
        h.DayRingPos = 1000;
        if (platform::Status written = out.Write(1, &h); !written) return written;
      }
      openGroup = g;
    }
    const int64_t base = BlockBase(m.Slot, 1000);
    std::memset(live.data(), 0, live.size() * sizeof(KabukaDiskRecordType));
    // A ring that cannot be read is not copied short into the past year.
    if (const auto read = KabukaFileSet[kind][g].ReadUpTo(base, live.data(), 1001); !read) return read.status();
    std::memset(block.data(), 0, block.size() * sizeof(KabukaDiskRecordType));
    KabukaHeaderRecordType& h = reinterpret_cast<KabukaHeaderRecordType&>(block[0]);
    h.LastDate = m.Code;
    h.DayRingPos = static_cast<int16_t>(m.Slot);
    h.RingPos = 1000;
    h.PeriodDate = D;
    for (int32_t k = 1; k <= 1000; ++k) {
      const int32_t p = (newest + k - 1) % 1000 + 1;
      const KabukaDiskRecordType& r = live[p];
      if (r.Date != 0 && r.Date >= fromDate && r.Date <= toDate) block[k] = r;
    }
    if (platform::Status written = out.WriteMany(base, block.data(), 1001); !written) return written;
    platform::ProcessMessages();
  }
  out.Close();
  return {};
}

int32_t AshiWindowStart(int32_t date, int32_t n) {
  int32_t y = YearOf(date), mo = MonthOf(date);
  const int32_t fri1986 = WeekFriday(kDay19861227);
  for (int32_t k = 1; k < n; ++k) {
    if (CurAshi == AshiType::Day) {
      date = PrevTradingDay(date);
    } else if (CurAshi == AshiType::Week) {
      date -= 7;
      if (WeekFriday(date) == fri1986) date -= 7;
    } else if (CurAshi == AshiType::Month) {
      if (--mo < 1) {
        mo += 12;
        --y;
      }
    } else {
      --y;
    }
  }
  if (CurAshi == AshiType::Day) return date;
  if (CurAshi == AshiType::Week) return WeekLastTradingDay(date);
  if (CurAshi == AshiType::Month) return MonthLastTradingDay(EncodeDay(y, mo, 1));
  return MonthLastTradingDay(EncodeDay(y, 12, 1));
}
