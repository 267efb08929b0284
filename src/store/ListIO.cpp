#include "store/ListIO.h"
#include "store/ListValueSorts.h"

#include <cstring>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "platform/PacedPump.h"
#include "platform/Pump.h"
#include "store/CombSort.h"
#include "store/RecordWrites.h"
#include "util/TextAdm.h"


const char* const MeigaraListFileName = "銘柄List070615.dat";
const char* const MeigaraNewFileName = "銘柄New.dat";
const char* const MeigaraOldFileName = "銘柄ListOld.dat";
const char* const TempListFileName = "Temp.Dat";

namespace {
constexpr size_t kRec = sizeof(MeigaraRecordType);

// Opens a list file to be read; false in `exists` (and success) when there is
// none. A missing file is created empty where the folder can be written. A
// file that cannot be looked at is a failure naming it: it is no missing
// file, and nothing is made in its place.
platform::Status OpenToRead(platform::RecordFile& f, const std::string& path, bool& exists) {
  f.SetRecordSize(kRec);
  exists = false;
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  exists = there.Value();
  if (!exists) {
    platform::RecordFile empty(kRec);
    (void)empty.OpenOrCreate(path);  // an empty list either way
    return {};
  }
  return f.OpenRead(path);
}

platform::Status OpenToWrite(platform::RecordFile& f, const std::string& path) {
  f.SetRecordSize(kRec);
  return f.OpenOrCreate(path);
}

bool IsEnd(const MeigaraRecordType& r) { return r.Code == 0 || r.Code > 9998; }

// Reads a list file as a list, a block of records at a time: record i into
// recs[i] from record 1 on, up to the first record whose code is not a
// stock's, or the end of the file, or the list's capacity. Gives the number
// of stocks; recs[count+1] is the record that ended them (where the file
// ends, an end record with code 9999, so that the list in memory ends there
// and not at whatever a longer list left behind). A read error met before
// the list ends is a failure naming the file: never taken for its end.
platform::Result<int32_t> ReadList(platform::RecordFile& f, std::vector<MeigaraRecordType>& recs) {
  constexpr int64_t kBlock = 512;
  constexpr int64_t kLast = MeigaraListMax + 1;
  recs.assign(1, MeigaraRecordType{});
  int64_t have = 1;     // records 1..have-1 are in recs
  bool single = false;  // a block met a read error: one record at a time from there
  int32_t i = 1;
  for (;; ++i) {
    if (i >= have) {
      const int64_t want = single ? 1 : std::min(kBlock, kLast + 1 - have);
      recs.resize(size_t(have + want));
      const platform::Result<int64_t> read = f.ReadUpTo(have, &recs[size_t(have)], want);
      if (!read) {
        if (single) return read.status();
        // the bad place may lie past the list's end: one record at a time from here
        single = true;
        recs.resize(size_t(have));
        --i;  // the same record again, alone
        continue;
      }
      const int64_t got = read.Value();
      recs.resize(size_t(have + got));
      if (got == 0) {
        MeigaraRecordType end{};
        end.Code = 9999;
        recs.push_back(end);
        break;
      }
      have += got;
    }
    const MeigaraRecordType& r = recs[size_t(i)];
    if (r.Code >= 9999 || r.Code < 1000) break;
    if (i == kLast) break;  // the list is full
  }
  return std::min<int32_t>(i - 1, MeigaraListMax);
}

// The list read into the list in hand: entries 1..count and the record after them.
void Install(const std::vector<MeigaraRecordType>& recs, int32_t count) {
  for (int32_t k = 1; k <= count + 1 && size_t(k) < recs.size(); ++k) MeigaraList[k] = recs[size_t(k)];
  MeigaraCount = count;
}

template <class Less>
void SortList(int32_t a, int32_t b, Less outOfOrder) {
  if (a < 1) a = 1;
  if (b > MeigaraListMax) b = MeigaraListMax;
  store::CombSort(MeigaraList, a, b, MeigaraList[0], outOfOrder);
}

// Shift-JIS bytes of the name without surrounding blanks (ASCII and full-width).
std::string TrimmedName(const MeigaraRecordType& r) {
  std::string s(r.Name.Raw());
  size_t b = 0, e = s.size();
  for (;;) {
    if (b < e && s[b] == ' ') { ++b; continue; }
    if (b + 1 < e && static_cast<unsigned char>(s[b]) == 0x81 && static_cast<unsigned char>(s[b + 1]) == 0x40) { b += 2; continue; }
    break;
  }
  // Trailing blanks: walk the characters so that a trail byte is never taken
  // for the start of a full-width blank.
  size_t end = b;
  for (size_t i = b; i < e;) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t step = platform::IsSjisLead(c) && i + 1 < e ? 2 : 1;
    bool blank = c == ' ' || (step == 2 && c == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40);
    i += step;
    if (!blank) end = i;
  }
  return s.substr(b, end - b);
}
}  // namespace

std::string MeigaraListPath() { return DataFolder + MeigaraListFileName; }
std::string TempListPath() { return DataFolder + TempListFileName; }

namespace {
// Whether `path` names the master list of the data folder in use.
bool IsMasterPath(const std::string& path) {
  return path == MeigaraListPath() || platform::LexicalPath(path) == platform::LexicalPath(MeigaraListPath());
}

// What a load of the master list leaves known of the list in hand: read
// whole, or not what the file holds (the failure kept, for the saves to refuse by).
void MasterLoaded(const platform::Status& st) {
  ListState.MasterRead = st.Ok();
  ListState.MasterUnread = st;
}

// Every save of the master list asks first: a list in hand that a failed
// load left is no list of the file's, and is not written over it.
platform::Status MasterWritable() {
  if (ListState.MasterUnread) return {};
  const platform::Status& why = ListState.MasterUnread;
  return platform::Status::Error("銘柄リストを読み込めなかったため、書き込みませんでした。",
                                 why.Detail().empty() ? MeigaraListPath() : why.Detail());
}

platform::Status MasterLoad() {
  platform::RecordFile f;
  bool exists = false;
  if (platform::Status st = OpenToRead(f, MeigaraListPath(), exists); !st) return st;
  std::vector<MeigaraRecordType> recs;
  const auto count = ReadList(f, recs);
  if (!count) return count.status();
  // Record i of the master list is entry i, whatever record number it carries:
  // a wrong number would make a save write one stock over another.
  for (int32_t k = 1; k <= count.Value(); ++k) recs[size_t(k)].RecNo = static_cast<uint16_t>(k);
  // The end record, when present, lands in entry count+1.
  Install(recs, count.Value());
  return {};
}
}  // namespace

platform::Status MeigaraListLoad() {
  // what the list in hand is read from: a save writes only over that
  // (platform/KnownFiles.h); a look that cannot tell loads nothing
  platform::Status st = platform::KnownFileLoad(MeigaraListPath());
  if (st) st = MasterLoad();
  MasterLoaded(st);
  return st;
}

platform::Status MeigaraListReadCheck() {
  if (!ListState.MasterUnread) return MasterWritable();
  if (!ListState.MasterRead)
    return platform::Status::Error("銘柄リストが読み込まれていません。", MeigaraListPath());
  return {};
}

namespace {
bool IsStock(uint16_t code) { return code >= 1000 && code <= 9998; }

// Where the stocks stand in the master list file: the first record of each
// code among the stock records from record 1 up to the first record that is
// no stock (the end record).
struct MasterPlaces {
  std::unordered_map<uint16_t, int64_t> at;
  int64_t stocks = 0;  // stock records 1..stocks

  template <class GetRecord>
  void Read(const GetRecord& get) {
    MeigaraRecordType r;
    for (int64_t k = 1; get(k, r) && IsStock(r.Code); ++k) {
      at.emplace(r.Code, k);
      stocks = k;
    }
  }
  // The record an entry of the code is saved at: its record number when that
  // record holds the code, else the code's own record; -1 when the file has
  // no record of the code (a stock the master list no longer holds is not
  // written, and never over another stock). A file without stocks takes each
  // entry at its record number: there is nothing to overwrite.
  template <class GetRecord>
  int64_t Target(const MeigaraRecordType& e, const GetRecord& get) const {
    if (stocks == 0) return e.RecNo;
    MeigaraRecordType r;
    if (e.RecNo >= 1 && e.RecNo <= stocks && get(int64_t(e.RecNo), r) && r.Code == e.Code) return e.RecNo;
    const auto found = at.find(e.Code);
    return found == at.end() ? -1 : found->second;
  }
};
}  // namespace

platform::Status MeigaraListSave() {
  if (platform::Status st = MasterWritable(); !st) return st;
  store::FileImage img(MeigaraListPath());
  if (platform::Status st = img.Load(); !st) return st;
  auto get = [&img](int64_t k, MeigaraRecordType& r) { return img.Get(k, kRec, &r); };
  MasterPlaces places;
  places.Read(get);
  int32_t last = MeigaraCount;
  if (last > MeigaraListMax + 1) last = MeigaraListMax + 1;
  // Entry 0 is only the sorts' swap slot, a copy of some entry as it was
  // then: it is not saved.
  for (int32_t i = 1; i <= last; ++i) {
    MeigaraRecordType& e = MeigaraList[i];
    if (e.Code >= 9999) {
      // An end entry goes where it says: it shortens the list.
      img.Put(e.RecNo, kRec, &e);
      MeigaraCount = i - 1;
      break;
    }
    if (!IsStock(e.Code)) continue;  // a cleared entry would cut the list
    const int64_t at = places.Target(e, get);
    if (at < 0) continue;
    e.RecNo = static_cast<uint16_t>(at);
    img.Put(at, kRec, &e);
  }
  return img.Commit();
}

platform::Status MeigaraListSaveWhole() {
  if (platform::Status st = MasterWritable(); !st) return st;
  store::FileImage img(MeigaraListPath());
  if (platform::Status st = img.Load(); !st) return st;
  int32_t n = MeigaraCount;
  if (n > MeigaraListMax) n = MeigaraListMax;
  // The list must hold every stock of the file: a list made before the file
  // changed would otherwise lose the stocks added since.
  std::unordered_set<uint16_t> held;
  for (int32_t i = 1; i <= n && MeigaraList[i].Code < 9999; ++i) held.insert(MeigaraList[i].Code);
  MeigaraRecordType r;
  for (int64_t k = 1; img.Get(k, kRec, &r) && IsStock(r.Code); ++k)
    if (!held.count(r.Code))
      return platform::Status::Error("銘柄リストを保存できませんでした。銘柄 " + std::to_string(r.Code) +
                                     " が保存する銘柄リストにありません。");
  int32_t i = 1;
  for (; i <= n && MeigaraList[i].Code < 9999; ++i) {
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    img.Put(i, kRec, &MeigaraList[i]);
  }
  // The file ends after the last stock, or at an end record; a stock record
  // left behind the new end (the list got shorter) is closed off by one.
  MeigaraRecordType there;
  if (img.Get(i, kRec, &there) && IsStock(there.Code)) {
    MeigaraRecordType end = i <= MeigaraListMax + 1 && MeigaraList[i].Code >= 9999 ? MeigaraList[i] : MeigaraRecordType{};
    end.Code = 9999;
    end.RecNo = static_cast<uint16_t>(i);
    img.Put(i, kRec, &end);
  }
  MeigaraCount = i - 1;
  return img.Commit();
}

namespace {
platform::Status RecSaveHeld(int32_t i) {
  MeigaraRecordType& e = MeigaraList[i];
  if (!IsStock(e.Code)) return {};  // no stock: nothing of the master list is its record
  if (platform::Status st = MasterWritable(); !st) return st;
  platform::RecordFile f;
  if (platform::Status st = OpenToWrite(f, MeigaraListPath()); !st) return st;
  // A read error is no end of the list: the entry is then not placed at all.
  platform::Status readError;
  auto get = [&f, &readError](int64_t k, MeigaraRecordType& r) {
    const auto got = f.ReadOrEnd(k, &r);
    if (!got) readError.Keep(got.status());
    return got && got.Value();
  };
  MasterPlaces places;
  MeigaraRecordType r;
  // The usual case reads one record: the entry's own number holds the code.
  if (e.RecNo >= 1 && get(int64_t(e.RecNo), r) && r.Code == e.Code) return f.Write(e.RecNo, &e);
  if (!readError) return readError;
  places.Read(get);
  const int64_t at = readError ? places.Target(e, get) : -1;
  if (!readError) return readError;
  if (at < 0) return {};
  e.RecNo = static_cast<uint16_t>(at);
  return f.Write(at, &e);
}
}  // namespace

// The file made with the entry, or neither (a save refused leaves no file made for it).
platform::Status MeigaraRecSave(int32_t i) {
  platform::Transaction tx;
  const platform::Status st = RecSaveHeld(i);
  return st ? tx.Commit() : st;
}

platform::Status MeigaraListSubjectCheck(const store::WriteSubject& list) {
  if (platform::Status st = store::SubjectKindCheck(list, store::SubjectKind::List); !st) return st;
  if (platform::Status st = store::SubjectFolderCheck(list); !st) return st;
  if (list.File() != MeigaraListPath())
    return store::SubjectRefused("この処理", store::SubjectText(list), platform::PathLeaf(MeigaraListPath()));
  return {};
}

platform::Status MeigaraListSave(const store::WriteSubject& list) {
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  return MeigaraListSave();
}

platform::Status MeigaraListSaveWhole(const store::WriteSubject& list) {
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  return MeigaraListSaveWhole();
}

platform::Status MeigaraRecSave(const store::WriteSubject& list, int32_t i) {
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  if (i < 1 || i > MeigaraCount) return {};
  return MeigaraRecSave(i);
}

namespace {
// The entry of a code in the list in hand, whatever order the list stands in
// (a list sorted by another key than the code too); 0 when none.
int32_t EntryIndexOf(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return i;
  return 0;
}
}  // namespace

MeigaraRecordType* MeigaraEntryOf(const store::WriteSubject& stock) {
  if (stock.Kind() != store::SubjectKind::Stock || !IsStock(stock.Code())) return nullptr;
  const int32_t i = EntryIndexOf(stock.Code());
  if (i == 0) return nullptr;
  MeigaraRecordType& e = MeigaraList[i];
  if (stock.Slot() != 0 && e.Slot != stock.Slot()) return nullptr;
  return &e;
}

platform::Status MeigaraRecSave(const store::WriteSubject& stock) {
  if (platform::Status st = store::StockRecordCheck(stock, stock.Code()); !st) return st;
  if (MeigaraEntryOf(stock) == nullptr)
    return platform::Status::Error(store::SubjectText(stock) + " は今の銘柄リストにありません。書き込みませんでした。");
  const int32_t i = EntryIndexOf(stock.Code());
  return MeigaraRecSave(i);
}

platform::Status MeigaraListFromMaster(std::vector<MeigaraRecordType>& entries) {
  const std::string path = MeigaraListPath();
  const platform::Result<bool> there = store::AnythingAt(path);
  if (!there) return there.status();
  if (!there.Value()) return {};
  store::FileImage img(path);
  if (platform::Status st = img.Load(); !st) return st;
  MasterPlaces places;
  places.Read([&img](int64_t k, MeigaraRecordType& r) { return img.Get(k, kRec, &r); });
  std::vector<MeigaraRecordType> kept;
  kept.reserve(entries.size());
  for (const MeigaraRecordType& e : entries) {
    const auto at = places.at.find(e.Code);
    if (!IsStock(e.Code) || at == places.at.end()) continue;
    MeigaraRecordType now;
    if (!img.Get(at->second, kRec, &now) || now.Code != e.Code) continue;
    now.RecNo = static_cast<uint16_t>(at->second);
    kept.push_back(now);
  }
  entries.swap(kept);
  return {};
}

platform::Status MeigaraListKeptLoad(const std::string& path) {
  platform::RecordFile f;
  bool exists = false;
  if (platform::Status st = OpenToRead(f, path, exists); !st) return st;
  std::vector<MeigaraRecordType> recs;
  const auto count = ReadList(f, recs);
  if (!count) return count.status();
  std::vector<MeigaraRecordType> kept(recs.begin() + 1, recs.begin() + 1 + count.Value());
  if (platform::Status st = MeigaraListFromMaster(kept); !st) return st;
  for (size_t k = 0; k < kept.size(); ++k) MeigaraList[int32_t(k) + 1] = kept[k];
  MeigaraCount = int32_t(kept.size());
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
  return {};
}

platform::Status MeigaraRecLoad(int32_t i) {
  platform::RecordFile f;
  bool exists = false;
  if (platform::Status st = OpenToRead(f, MeigaraListPath(), exists); !st || !exists) return st;
  MeigaraRecordType r;
  const uint16_t code = MeigaraList[i].Code;
  const auto read = f.ReadOrEnd(MeigaraList[i].RecNo, &r);
  if (!read) return read.status();
  if (!read.Value()) return {};
  if (r.Code == code) {
    MeigaraList[i] = r;
    return {};
  }
  // A number from before the records moved: the code's own record, if any;
  // another stock's record never replaces the entry.
  for (int64_t k = 1;; ++k) {
    const auto got = f.ReadOrEnd(k, &r);
    if (!got) return got.status();
    if (!got.Value() || !IsStock(r.Code)) break;
    if (r.Code == code) {
      r.RecNo = static_cast<uint16_t>(k);
      MeigaraList[i] = r;
      break;
    }
  }
  return {};
}

platform::Status MeigaraListFileLoad(const std::string& path) {
  const bool master = IsMasterPath(path);
  platform::RecordFile f;
  bool exists = false;
  auto loaded = [&](const platform::Status& st) {
    if (master) MasterLoaded(st);
    return st;
  };
  // what the list in hand is read from (platform/KnownFiles.h); a look that cannot tell loads nothing
  if (platform::Status st = platform::KnownFileLoad(path); !st) return loaded(st);
  if (platform::Status st = OpenToRead(f, path, exists); !st) return loaded(st);
  std::vector<MeigaraRecordType> recs;
  const auto count = ReadList(f, recs);
  if (!count) return loaded(count.status());
  Install(recs, count.Value());
  return loaded({});
}

platform::Status MeigaraListFileSave(const std::string& path) {
  if (IsMasterPath(path))
    if (platform::Status st = MasterWritable(); !st) return st;
  PrevListTitle = ListTitle;
  store::FileImage img(path);
  if (platform::Status st = img.Load(); !st) return st;
  int32_t i = 1;
  for (; i <= MeigaraListMax + 1; ++i) {
    if (i == MeigaraListMax + 1 && !IsEnd(MeigaraList[i])) {
      // A full list without an end record: end it rather than run on.
      MeigaraRecordType end{};
      end.Code = 9999;
      img.Put(i, kRec, &end);
      break;
    }
    img.Put(i, kRec, &MeigaraList[i]);
    if (IsEnd(MeigaraList[i])) break;
  }
  MeigaraCount = i - 1;
  return img.Commit();
}

int32_t MeigaraIndexSearch(int32_t code) {
  int32_t low = 1, high = MeigaraCount;
  if (high < 1) return MeigaraNotFound;
  for (;;) {
    if (high == low + 1) {
      if (MeigaraList[low].Code == code) return low;
      if (MeigaraList[high].Code == code) return high;
      return MeigaraNotFound;
    }
    if (low >= high) return MeigaraList[low].Code == code ? low : MeigaraNotFound;
    int32_t mid = (low + high) / 2;
    int32_t c = MeigaraList[mid].Code;
    if (c == code) return mid;
    if (c > code) high = mid;
    else low = mid;
  }
}

int32_t MeigaraIndexFind(int32_t code) {
  if (code < 1001 || code > 9998) return MeigaraNotFound;
  int32_t idx = MeigaraIndexSearch(code);
  if (idx != MeigaraNotFound) return idx;
  // Look in the master list, keeping the current list in "Temp.Dat". Should
  // a file step fail, the current list is put back as it was in memory.
  if (MeigaraCount < 0) MeigaraCount = 0;
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
  if (!MeigaraListFileSave(TempListPath())) return MeigaraNotFound;
  const int32_t keptCount = MeigaraCount;
  std::vector<MeigaraRecordType> kept(&MeigaraList[0], &MeigaraList[0] + MeigaraListMax + 2);
  bool back = false;
  if (MeigaraListLoad()) {
    MeigaraIndexSearch(code);
    back = bool(MeigaraListFileLoad(TempListPath()));
  }
  if (!back) {
    std::copy(kept.begin(), kept.end(), &MeigaraList[0]);
    MeigaraCount = keptCount;
  }
  // The callers index the current list, which does not hold the code.
  return MeigaraNotFound;
}

int32_t MeigaraNameFind(const std::string& name) {
  std::string key = store::Utf8ToSjisField(name, 255);
  MeigaraSortByName(1, MeigaraCount);
  int32_t result = MeigaraNotFound;
  int32_t low = 1, high = MeigaraCount;
  auto match = [&](int32_t i) { return TrimmedName(MeigaraList[i]) == key; };
  if (high >= 1) {
    for (;;) {
      if (high == low + 1) {
        if (match(low)) result = MeigaraList[low].Code;
        else if (match(high)) result = MeigaraList[high].Code;
        break;
      }
      if (low >= high) {
        if (match(low)) result = MeigaraList[low].Code;
        break;
      }
      int32_t mid = (low + high) / 2;
      std::string m = TrimmedName(MeigaraList[mid]);
      if (m == key) { result = MeigaraList[mid].Code; break; }
      if (m > key) high = mid;
      else low = mid;
    }
  }
  MeigaraSortByCode(1, MeigaraCount);
  return result;
}

void MeigaraSortByName(int32_t a, int32_t b) {
  SortList(a, b, [](const MeigaraRecordType& x, const MeigaraRecordType& y) { return x.Name.Raw() > y.Name.Raw(); });
}

void MeigaraSortByCode(int32_t a, int32_t b) {
  SortList(a, b, [](const MeigaraRecordType& x, const MeigaraRecordType& y) { return x.Code > y.Code; });
}

void MeigaraSortBySayaNo(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1) SortList(a, b, [](const auto& x, const auto& y) { return x.SayaNo < y.SayaNo; });
  else SortList(a, b, [](const auto& x, const auto& y) { return x.SayaNo > y.SayaNo; });
}

void MeigaraSortByRimawari(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1) SortList(a, b, [](const auto& x, const auto& y) { return x.HaitouRimawari < y.HaitouRimawari; });
  else SortList(a, b, [](const auto& x, const auto& y) { return x.HaitouRimawari > y.HaitouRimawari; });
}

void MeigaraSortBySoutai(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1) SortList(a, b, [](const auto& x, const auto& y) { return x.SoutaiValue < y.SoutaiValue; });
  else SortList(a, b, [](const auto& x, const auto& y) { return x.SoutaiValue > y.SoutaiValue; });
}

void MeigaraSortByRecio(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1) {
    SortList(a, b, [](const auto& x, const auto& y) { return x.RecioValue < y.RecioValue; });
    return;
  }
  if (a < 1) a = 1;
  if (b > MeigaraListMax) b = MeigaraListMax;
  // Entries without a value go to the back first.
  int32_t back = b;
  for (int32_t i = a; i < back; ++i) {
    if (MeigaraList[i].RecioValue == 0) {
      MeigaraList[0] = MeigaraList[i];
      MeigaraList[i] = MeigaraList[back];
      MeigaraList[back] = MeigaraList[0];
      --back;
    }
  }
  SortList(a, b, [](const auto& x, const auto& y) { return y.RecioValue != 0 && y.RecioValue < x.RecioValue; });
}

void MeigaraSortByKey(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1) SortList(a, b, [](const auto& x, const auto& y) { return x.SortKey > y.SortKey; });
  else SortList(a, b, [](const auto& x, const auto& y) { return x.SortKey < y.SortKey; });
}

void MeigaraSortByPBR(int32_t a, int32_t b, uint8_t descending) {
  if (descending == 1) SortList(a, b, [](const auto& x, const auto& y) { return y.PBR > x.PBR; });
  else SortList(a, b, [](const auto& x, const auto& y) { return y.PBR < x.PBR; });
}

void MeigaraSortByPnCR(int32_t a, int32_t b, uint8_t descending) {
  if (descending == 1) SortList(a, b, [](const auto& x, const auto& y) { return y.PnCR > x.PnCR; });
  else SortList(a, b, [](const auto& x, const auto& y) { return y.PnCR < x.PnCR; });
}

void MeigaraRecClear(int32_t i) {
  auto* p = reinterpret_cast<uint8_t*>(&MeigaraList[i]);
  std::memset(p + 0, 0, 2);      // code
  std::memset(p + 2, 0, 47);     // name
  std::memset(p + 50, 0, 41);    // slot .. offset 90
  for (int off : {91, 92, 93, 95, 96, 100, 105, 121, 141}) p[off] = 0;
  for (int off : {98, 102, 132}) std::memset(p + off, 0, 2);
  for (int off : {108, 112, 116, 128}) std::memset(p + off, 0, 4);
  std::memset(p + 152, 0, 24);
}

std::string GyosyuName(int32_t number) {
  switch (number) {
    case 10: return "国内指数";
    case 11: return "外国為替";
    case 12: return "ETF";
    case 13: return "REIT";
    case 21: return "水産農林業";
    case 22: return "鉱業";
    case 23: return "建設業";
    case 24: return "食料品";
    case 25: return "繊維製品";
    case 26: return "パルプ紙";
    case 27: return "化学";
    case 28: return "医薬品";
    case 29: return "石油石炭製品";
    case 30: return "ゴム製品";
    case 31: return "ガラス土石製品";
    case 32: return "鉄鋼";
    case 33: return "非鉄金属";
    case 34: return "金属製品";
    case 35: return "機械";
    case 36: return "電気機器";
    case 37: return "輸送用機器";
    case 38: return "精密機器";
    case 39: return "その他製品";
    case 40: return "電気ガス業";
    case 51: return "陸運業";
    case 52: return "海運業";
    case 53: return "空運業";
    case 54: return "倉庫運輸関連業";
    case 55: return "情報通信";
    case 56: return "通信業";
    case 61: return "卸売業";
    case 62: return "小売業";
    case 71: return "銀行業";
    case 72: return "証券業";
    case 73: return "保険業";
    case 74: return "その他金融業";
    case 81: return "不動産";
    case 91: return "サービス業";
    default: return "";
  }
}

platform::Status MeigaraListMigrate() {
  const std::string oldPath = DataFolder + MeigaraOldFileName;
  const std::string newPath = DataFolder + MeigaraNewFileName;
  const std::string masterPath = MeigaraListPath();
  // Each of the three files looked at before anything changes: one that
  // cannot be looked at stops the migration, as it is neither there nor
  // missing (a master list taken for missing would be replaced by the new
  // list without its marks).
  const platform::Result<bool> newThere = store::FileAt(newPath);
  if (!newThere) return newThere.status();
  const platform::Result<bool> oldThere = store::FileAt(oldPath);
  if (!oldThere) return oldThere.status();
  const platform::Result<bool> masterThere = store::AnythingAt(masterPath);
  if (!masterThere) return masterThere.status();
  if (oldThere.Value())
    if (platform::Status st = platform::DeleteFile(oldPath); !st) return st;
  if (!newThere.Value()) return {};

  if (platform::Status st = MeigaraListFileLoad(newPath); !st) return st;
  MeigaraSortByCode(1, MeigaraCount);
  const int32_t n = MeigaraCount;

  if (masterThere.Value()) {
    platform::RecordFile f;
    bool exists = false;
    if (platform::Status st = OpenToRead(f, masterPath, exists); !st) return st;
    MeigaraRecordType old;
    for (int32_t k = 1; k <= 9999; ++k) {
      // The marks are moved only from a master list read whole: a read error
      // stops the migration before anything is moved.
      const auto read = f.ReadOrEnd(k, &old);
      if (!read) return read.status();
      if (!read.Value() || old.Code > 9998 || old.Code < 1000) break;
      int32_t idx = MeigaraIndexSearch(old.Code);
      if (idx != MeigaraNotFound) {
        auto& e = MeigaraList[idx];
        e.Jyotai = static_cast<uint8_t>((e.Jyotai & ~(1 | 16)) | (old.Jyotai & (1 | 16)));
        e.Hoyu = old.Hoyu;
        e.Kouho = old.Kouho;
        e.SayaFlag = old.SayaFlag & (1 | 2);
        e.Val98 = old.Val98;
        e.UserList = old.UserList;
        e.Flags59 = old.Flags59;
        e.CalcDate = old.CalcDate;
        e.YutaiMonths = old.YutaiMonths;
        e.Val128 = old.Val128;
        e.Val132 = old.Val132;
      }
      platform::ProcessMessagesPaced();
    }
    f.Close();
    // The merged list becomes the master list in this order.
    for (int32_t i = 1; i <= n; ++i) MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    // The merged list is written first and the old master is kept as a copy
    // before the new one replaces it, so a failure at any step leaves the
    // master list (and the marks a later start migrates) in place.
    MeigaraList[n + 1] = MeigaraRecordType{};
    MeigaraList[n + 1].Code = 9999;
    if (platform::Status st = MeigaraListFileSave(newPath); !st) return st;
    if (platform::Status st = platform::CopyFile(masterPath, oldPath); !st) return st;
    if (platform::Status st = platform::RenameFile(newPath, platform::ResolvePath(masterPath)); !st) return st;
    MasterLoaded({});  // the list in hand is the master list as written
    return {};
  } else {
    for (int32_t i = 1; i <= n; ++i) {
      auto& e = MeigaraList[i];
      e.RecNo = static_cast<uint16_t>(i);
      e.Jyotai &= static_cast<uint8_t>(~(1 | 16));
      e.Hoyu = 0;
      e.Kouho = 0;
      e.SayaFlag = 0;
      e.Val98 = 0;
      e.UserList = 0;
      e.Flags59 = 0;
      e.CalcDate = 0;
      e.Val128 = 0;
      e.Val132 = 0;
    }
    // The list written whole into the new file first, which then becomes the
    // master list: a failure at either step leaves no master list half made.
    MeigaraList[n + 1] = MeigaraRecordType{};
    MeigaraList[n + 1].Code = 9999;
    if (platform::Status st = MeigaraListFileSave(newPath); !st) return st;
    if (platform::Status st = platform::RenameFile(newPath, masterPath); !st) return st;
    MasterLoaded({});
    return {};
  }
}
