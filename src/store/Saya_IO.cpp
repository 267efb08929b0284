#include "store/Saya_IO.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "platform/Journal.h"
#include "store/CombSort.h"
#include "store/SayaListCheck.h"
#include "store/RecordWrites.h"
#include "util/TextAdm.h"


namespace {
constexpr size_t kPair = sizeof(SayaPairRecordType);
constexpr size_t kOldPair = 408;

bool IsDeleted(int32_t c) { return c == 0 || c == SayaDeletedCode; }
bool IsValid(int32_t c) { return c >= SayaPairCodeMin && c <= SayaPairCodeMax; }

void SetHeader() {
  auto& h = SayaListTable[0];
  std::memset(static_cast<void*>(&h), 0, kPair);
  h.Number = SayaListCount;
  h.TamaNo = platform::Today();
  h.PairCode = SayaDeletedCode;
  h.Flags = 128;
}

int32_t I32At(const uint8_t* p, size_t off) {
  int32_t v;
  std::memcpy(&v, p + off, 4);
  return v;
}
float F32At(const uint8_t* p, size_t off) {
  float v;
  std::memcpy(&v, p + off, 4);
  return v;
}

std::string WithoutExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
}  // namespace

void SayaTeisuDefault() {
  auto& t = SayaTeisu;
  t.RecordNo = 1;
  t.DispFlags = 7;
  std::memset(t.Gap5, 0, sizeof(t.Gap5));
  t.HeikinSelect = 2;
  t.QvzUltraShort = 5;
  t.QvzShort = 12;
  t.QvzMedium = 52;
  t.QvzLong = 130;
  t.QvzUltraLong = 250;
  t.ChartKindFlags = 3;
  t.ParabolicFlags = 3;
  t.StcasFlags = 11;
  t.RciFlags = 0;
  t.StcasShort = 7;
  t.StcasLong = 65;
  t.BollingerFlags = 0;
  t.BollingerShort = 26;
  t.BollingerFactor = 1.0f;
  t.BollingerLong = 104;
  t.ListFlags = 0;
  t.MacdFlags = 11;
  t.MacdShort = 12;
  t.MacdLong = 26;
  t.MacdSignal = 9;
  t.Val84 = 0;
  t.OutputFlags = 0;
  t.ShikakeFlags = 0;
  t.RecordKind = 0;
  t.MasiDamaFlags = 0;
  t.KessaiFlags = 0;
  t.TettaiFlags = 0;
  t.SimStartDate = 0;
  t.SimEndDate = 0;
  t.TenpaiDate = 0;
  t.TorikumiDays = 65;
  t.KotenKikan = 260;
  t.LossRecoverDays = 30;
  t.MokuhyoRatio = 10;
  t.Teiri1 = 5;
  t.Teiri2 = 8;
  t.Nenri1 = 300;
  t.Nenri2 = 100;
  t.MasiDamaRatio = 10;
  t.SongiriRatio = 5;
  t.MasiDamaCount = 0;
  t.SayaRangeRatioMax = 15;
  t.ParabolicStep = 20;
  t.ParabolicLimit = 20;
  t.RecordOptions = 0;
  t.TenpaiOptions = 0;
  t.KensyutuLists = 0;
  t.KensyutuShikakeFlags = 0;
  t.KumiawaseHou = 1;
  t.TekikakuUniverse = 1;
  t.Val270[0] = t.Val270[1] = 0;
  t.Val272 = 93;
  t.TaniKingakuClass = 5;
  t.Val280 = 2.0f;
  t.TouhiBairitsu = 100;
  t.Val288 = 0;
  t.Val292[0] = 20;
  t.Val292[1] = 15;
  t.Val300[0] = 20;
  t.Val300[1] = 15;
  t.Val308[0] = 200;
  t.Val308[1] = 15;
  t.Val320 = 0;
  t.StopLossOrderRatio = 10;
  for (auto& v : t.Val328) v = 0;
  t.Val344 = 0;
  t.RciShort = 7;
  t.RciLong = 52;
  t.Val348 = 0;
  for (auto& v : t.Val352) v = 0;
  for (auto& s : t.Texts372) s.Clear();
}

platform::Status SayaTeisuLoad() {
  bool ok = false;
  // what the pair settings in memory are read from: a save writes only over
  // that (platform/KnownFiles.h); a look that cannot tell loads nothing
  if (platform::Status st = platform::KnownFileLoad(SayaTeisuPath); !st) return st;
  // A file that cannot be looked at is no missing file: the defaults are not
  // saved over it.
  const platform::Result<bool> there = store::AnythingAt(SayaTeisuPath);
  if (!there) return there.status();
  if (there.Value()) {
    platform::RecordFile f(sizeof(SayaTeisuRecordType));
    if (platform::Status st = f.OpenRead(SayaTeisuPath); !st) return st;
    // A short record must not leave part of itself in memory. A record that
    // cannot be read (an I/O error) is a failure: the settings in the file are
    // not replaced by the defaults.
    SayaTeisuRecordType rec;
    const auto read = f.ReadOrEnd(1, &rec);
    if (!read) return read.status();
    ok = read.Value();
    if (ok) SayaTeisu = rec;
  }
  if (!ok) {
    SayaTeisuDefault();
    return SayaTeisuSave();
  }
  return {};
}

platform::Status SayaTeisuSave() {
  store::FileImage img(SayaTeisuPath);
  if (platform::Status st = img.Load(); !st) return st;
  img.Put(1, sizeof(SayaTeisuRecordType), &SayaTeisu);
  return img.Commit();
}

void SayaListClear(int32_t a, int32_t b) {
  if (a < SayaListTable.Low) a = SayaListTable.Low;
  if (b > SayaListTable.High) b = SayaListTable.High;
  for (int32_t i = a; i <= b; ++i) {
    auto& s = SayaListTable[i];
    std::memset(static_cast<void*>(&s), 0, kPair);
    s.UnitA = 1;
    s.UnitB = 1;
  }
}

namespace {
// Reads the open list. A reader for display: with no current pair chosen
// (CurSayaIndex below 1) the first row becomes the current one, what the
// spread chart shows first.
platform::Status ListLoad() {
  platform::RecordFile f(kPair);
  // One look tells whether the list is there and how long it is; a file that
  // cannot be looked at is a failure, never an empty list.
  const platform::Result<platform::FileLook> look = platform::LookAt(SayaListPath);
  if (!look) return look.status();
  if (!look.Value().Absent())
    if (platform::Status st = f.OpenRead(SayaListPath); !st) return st;
  // The list is read aside and replaces the table only when read whole: a
  // read error (not the end of the file) is a failure that leaves the table
  // and the count as they were.
  SayaPairRecordType head;
  const auto headRead = f.ReadOrEnd(0, &head);
  if (!headRead) return headRead.status();
  if (!headRead.Value()) {
    SayaListCount = 0;
    return {};
  }
  auto oldLayout = [&] {
    SayaListTable[0] = head;
    SayaListCount = 0;
    f.Close();
    const platform::Status st = SayaListOldConv();
    if (CurSayaIndex <= 0) CurSayaIndex = 1;
    return st;
  };
  // A file of whole old records that is not one of whole current records is
  // in the old layout however few pairs it holds: the code check below meets
  // an old pair only from the fourth current-size record on, and before it
  // reads the old header's zeros as deleted pairs.
  const int64_t size = look.Value().size;
  if (size > 0 && size % static_cast<int64_t>(kPair) != 0 && size % static_cast<int64_t>(kOldPair) == 0)
    return oldLayout();
  if (head.Flags != 128) head.Flags = 128;
  int32_t n = head.Number;
  if (n < 1) n = 1;
  // A deleted pair anywhere in the file is skipped; the pairs after it move
  // up so that slots 1..count hold every live pair.
  std::vector<SayaPairRecordType> pairs;
  SayaPairRecordType rec;
  for (int32_t i = 1; i <= n; ++i) {
    const auto read = f.ReadOrEnd(i, &rec);
    if (!read) return read.status();
    if (!read.Value()) break;
    if (IsDeleted(rec.PairCode)) continue;
    if (!IsValid(rec.PairCode)) return oldLayout();
    // more pairs than a list holds: read in part, the list would be saved
    // short of them, so it is not read at all
    if (int32_t(pairs.size()) == SayaListMax)
      return platform::Status::Error(
          "鞘リストの件数が上限（" + std::to_string(SayaListMax) + "件）を超えるため、読み込みません。", SayaListPath);
    pairs.push_back(rec);
  }
  f.Close();
  SayaListTable[0] = head;
  for (size_t k = 0; k < pairs.size(); ++k) SayaListTable[int32_t(k) + 1] = pairs[k];
  SayaListCount = int32_t(pairs.size());
  auto& end = SayaListTable[SayaListCount + 1];
  std::memset(static_cast<void*>(&end), 0, kPair);
  end.Number = SayaListCount;
  end.PairCode = SayaDeletedCode;
  if (CurSayaIndex <= 0) CurSayaIndex = 1;
  return {};
}

// A list whose last load failed: what the table holds is not that file.
platform::Status UnreadCheck() {
  if (!SayaListsUnread.count(SayaListPath)) return {};
  return platform::Status::Error("鞘リストを読み込めなかったため、書き込みませんでした。", SayaListPath);
}
}  // namespace

namespace {
void TypedShowAgain();
}  // namespace

platform::Status SayaListLoad() {
  const std::string path = SayaListPath;
  SayaListsUnread.erase(path);  // an old layout read whole is written in the new one
  // what the list in hand is read from: a save writes only over that
  // (platform/KnownFiles.h); a look that cannot tell loads nothing
  platform::Status st = platform::KnownFileLoad(path);
  if (st) st = ListLoad();
  if (!st)
    SayaListsUnread.insert(path);
  else
    TypedShowAgain();
  return st;
}

// ---- typing left in the list in memory ----------------------------------------------------------

namespace {

// The fields typing changes in memory, each as bytes of the record. A field
// is typed while the value typed differs from the file's; it stays the
// typing as long as memory holds that value (a field another command changes
// since is that command's, and goes with its save).
struct TypedField {
  size_t At, Size;
};
constexpr TypedField kTypedFields[] = {
    {offsetof(SayaPairRecordType, TamaNo), 4},
    {offsetof(SayaPairRecordType, Flags), 1},
    {offsetof(SayaPairRecordType, ShikakeDate), 4},
    {offsetof(SayaPairRecordType, ShikakeKabukaA), 4},
    {offsetof(SayaPairRecordType, ShikakeKabukaB), 4},
    {offsetof(SayaPairRecordType, KessaiDate), 4},
    {offsetof(SayaPairRecordType, KessaiKabukaA), 4},
    {offsetof(SayaPairRecordType, KessaiKabukaB), 4},
    {offsetof(SayaPairRecordType, KariShikakeDate), 4},
    {offsetof(SayaPairRecordType, KariShikakeKabukaA), 4},
    {offsetof(SayaPairRecordType, KariShikakeKabukaB), 4},
    {offsetof(SayaPairRecordType, KariKessaiDate), 4},
    {offsetof(SayaPairRecordType, KariKessaiKabukaA), 4},
    {offsetof(SayaPairRecordType, KariKessaiKabukaB), 4},
    {offsetof(SayaPairRecordType, Soukan), 4},
};

const char* Bytes(const SayaPairRecordType& r, const TypedField& f) { return reinterpret_cast<const char*>(&r) + f.At; }
bool Same(const SayaPairRecordType& a, const SayaPairRecordType& b, const TypedField& f) {
  return std::memcmp(Bytes(a, f), Bytes(b, f), f.Size) == 0;
}
void Copy(const SayaPairRecordType& from, SayaPairRecordType& to, const TypedField& f) {
  std::memcpy(reinterpret_cast<char*>(&to) + f.At, Bytes(from, f), f.Size);
}

// Whether field f of the pair `now` is typing of `m`: typed unlike the file,
// and still as typed.
bool TypingIn(const SayaPairTypedType& m, const SayaPairRecordType& now, const TypedField& f) {
  return !Same(m.Typed, m.Disk, f) && Same(now, m.Typed, f);
}
bool AnyTyping(const SayaPairTypedType& m) {
  for (const TypedField& f : kTypedFields)
    if (!Same(m.Typed, m.Disk, f)) return true;
  return false;
}

const std::string& FileOf(const SayaPairTypedType& m) { return m.Shown.Subject().File(); }
int32_t CodeOf(const SayaPairTypedType& m) { return m.Shown.Subject().Code(); }

// The row of the list in hand holding the pair typed: its row of the last
// time when it still holds it, else the first row of its code and number; 0
// when another list is in hand or none holds it.
int32_t RowOf(const SayaPairTypedType& m) {
  if (!SayaListPathSame(FileOf(m), SayaListPath)) return 0;
  auto holds = [&](int32_t i) { return SayaListTable[i].PairCode == CodeOf(m) && SayaListTable[i].Number == m.Number; };
  if (m.Row >= 1 && m.Row <= SayaListCount && holds(m.Row)) return m.Row;
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (holds(i)) return i;
  return 0;
}

// The pair now: in the list in hand, else as it was typed.
const SayaPairRecordType& TypedNow(const SayaPairTypedType& m) {
  const int32_t r = RowOf(m);
  return r != 0 ? SayaListTable[r] : m.Typed;
}

// The live pairs of a list file's image in the loader's order, each with its
// record number; fails when the file holds no list of the current layout.
struct DiskPair {
  int64_t RecNo = 0;
  SayaPairRecordType Rec{};
};
platform::Result<std::vector<DiskPair>> DiskPairsOf(const store::FileImage& img, const std::string& path) {
  std::vector<DiskPair> pairs;
  SayaPairRecordType head{};
  if (img.Size() % static_cast<int64_t>(kPair) != 0 || !img.Get(0, kPair, &head))
    return platform::Status::Error("鞘リストを読み込めませんでした。", path);
  const int32_t n = std::max(head.Number, 1);
  for (int32_t i = 1; i <= n; ++i) {
    DiskPair p;
    p.RecNo = i;
    if (!img.Get(i, kPair, &p.Rec)) break;
    if (!IsDeleted(p.Rec.PairCode)) pairs.push_back(p);
  }
  return pairs;
}

// The pair of `code` and `number` among the file's pairs, the one at `row`
// first: its index, or -1.
int32_t DiskIndexOf(const std::vector<DiskPair>& pairs, int32_t code, int32_t number, int32_t row) {
  auto holds = [&](size_t k) { return pairs[k].Rec.PairCode == code && pairs[k].Rec.Number == number; };
  if (row >= 1 && size_t(row) <= pairs.size() && holds(size_t(row) - 1)) return row - 1;
  for (size_t k = 0; k < pairs.size(); ++k)
    if (holds(k)) return int32_t(k);
  return -1;
}

std::string TypedPairText(const SayaPairTypedType& m) {
  const int32_t c = CodeOf(m);
  return "鞘 " + std::to_string(c / 10000) + "-" + std::to_string(c % 10000) + "（鞘リスト " + BareFileName(FileOf(m)) +
         "）";
}

// The typing of the pairs of the list just read shown again. A field the
// file changed since is the file's; a pair the file no longer holds, or with
// nothing typed left, lets go.
void TypedShowAgain() {
  std::erase_if(SayaPairsTyped, [](SayaPairTypedType& m) {
    if (!SayaListPathSame(FileOf(m), SayaListPath)) return false;
    const int32_t r = RowOf(m);
    if (r == 0) return true;
    SayaPairRecordType& now = SayaListTable[r];
    m.Row = r;
    for (const TypedField& f : kTypedFields) {
      if (Same(m.Typed, m.Disk, f)) continue;
      if (Same(now, m.Disk, f)) {
        Copy(m.Typed, now, f);
      } else {
        Copy(now, m.Typed, f);
        Copy(now, m.Disk, f);
      }
    }
    return !AnyTyping(m);
  });
}

// Which typed pair is which: its file, code and number.
struct TypedKey {
  std::string File;
  int32_t Code = 0, Number = 0;
};
TypedKey KeyOf(const SayaPairTypedType& m) { return {FileOf(m), CodeOf(m), m.Number}; }
SayaPairTypedType* TypedFind(const TypedKey& k) {
  for (SayaPairTypedType& m : SayaPairsTyped)
    if (FileOf(m) == k.File && CodeOf(m) == k.Code && m.Number == k.Number) return &m;
  return nullptr;
}

// What a write of a list did to the typing: the pairs whose typing it ended
// (a pair gone from the list), the pairs it wrote as memory holds them with
// the record written (the own pair's, the typing saved), and for each pair
// held back the record written, whose fields other than the typing are in
// the file now.
struct TypedWritten {
  std::vector<TypedKey> Ends;
  std::vector<std::pair<TypedKey, SayaPairRecordType>> Saved;
  std::vector<std::pair<TypedKey, SayaPairRecordType>> Held;
};
void TypedAfterWrite(const TypedWritten& w) {
  for (const auto& [k, rec] : w.Held)
    if (SayaPairTypedType* m = TypedFind(k)) {
      // a field written as memory holds it is no typing (any more)
      for (const TypedField& f : kTypedFields)
        if (!Same(rec, m->Disk, f)) {
          Copy(rec, m->Disk, f);
          Copy(rec, m->Typed, f);
        }
    }
  // The typing saved is what the file holds now; typing made after the write
  // (which a longer save held until now) stays typing against it.
  for (const auto& [k, rec] : w.Saved)
    if (SayaPairTypedType* m = TypedFind(k)) {
      const SayaPairRecordType now = TypedNow(*m);
      for (const TypedField& f : kTypedFields) {
        Copy(rec, m->Disk, f);
        if (!Same(now, m->Typed, f)) Copy(rec, m->Typed, f);  // memory holds another value: no typing
      }
    }
  std::erase_if(SayaPairsTyped, [&](const SayaPairTypedType& m) {
    for (const TypedKey& k : w.Ends)
      if (FileOf(m) == k.File && CodeOf(m) == k.Code && m.Number == k.Number) return true;
    return !AnyTyping(m);
  });
}

// The typed pairs of the list in hand at their rows 1..n (null: none), each
// found once for a write; the typing of its pairs gone from it ends with it.
std::vector<SayaPairTypedType*> TypedAtRows(int32_t n, TypedWritten& w) {
  std::vector<SayaPairTypedType*> at(size_t(std::max(n, 0)) + 1, nullptr);
  for (SayaPairTypedType& m : SayaPairsTyped) {
    if (!SayaListPathSame(FileOf(m), SayaListPath)) continue;
    const int32_t r = RowOf(m);
    if (r >= 1 && r <= n) {
      m.Row = r;
      at[size_t(r)] = &m;
    } else {
      w.Ends.push_back(KeyOf(m));
    }
  }
  return at;
}

// Row i of the list in hand as a write puts it: the typing of a pair other
// than `own` as its file holds it. `w` gets what the write does to the typing.
SayaPairRecordType RowWritten(int32_t i, int32_t own, const std::vector<SayaPairTypedType*>& at, TypedWritten& w) {
  SayaPairRecordType rec = SayaListTable[i];
  const SayaPairTypedType* m = i >= 1 && size_t(i) < at.size() ? at[size_t(i)] : nullptr;
  if (!m) return rec;
  if (i == own) {
    w.Saved.emplace_back(KeyOf(*m), rec);
    return rec;
  }
  for (const TypedField& f : kTypedFields)
    if (TypingIn(*m, rec, f)) Copy(m->Disk, rec, f);
  w.Held.emplace_back(KeyOf(*m), rec);
  return rec;
}

// The image written, then what it did to the typing, once it is in place.
platform::Status TypedCommit(const store::FileImage& img, TypedWritten w) {
  if (!platform::Transaction::Holding()) {
    if (platform::Status st = img.Commit(); !st) return st;
    TypedAfterWrite(w);
    return {};
  }
  // inside a save of more files: when that save is in place
  platform::Transaction tx;
  if (platform::Status st = img.Commit(); !st) return st;
  tx.AfterCommit([w = std::move(w)] { TypedAfterWrite(w); });
  return tx.Commit();
}

// The list in hand written: row `own` as it is in memory (0: none), every
// other row without the typing it holds. Once the write is in place, the own
// pair holds no typing, nor a pair that has left the list.
platform::Status ListWrite(int32_t own) {
  if (platform::Status st = UnreadCheck(); !st) return st;
  if (SayaListCount < 0) SayaListCount = 0;
  if (SayaListCount > SayaListMax) SayaListCount = SayaListMax;
  store::FileImage img(SayaListPath);
  if (platform::Status st = img.Load(); !st) return st;
  TypedWritten w;
  const std::vector<SayaPairTypedType*> at = TypedAtRows(SayaListCount, w);
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    const SayaPairRecordType rec = RowWritten(i, own, at, w);
    img.Put(i, kPair, &rec);
  }
  SetHeader();
  img.Put(0, kPair, &SayaListTable[0]);
  img.Put(SayaListCount + 1, kPair, &SayaListTable[0]);
  return TypedCommit(img, std::move(w));
}

}  // namespace

platform::Status SayaListSave() { return ListWrite(0); }

void SayaPairSubjectFill(store::SubjectHolder& holder, int32_t row) {
  int32_t code = 0;
  if (row == -1 || (row >= 1 && row <= SayaListCount)) code = SayaListTable[row].PairCode;
  holder.FillPair(SayaListPath, row, code);
}

platform::Status SayaPairSubjectCheck(const store::WriteSubject& subject) {
  if (subject.Kind() != store::SubjectKind::Pair || subject.File().empty() || subject.Row() == 0)
    return platform::Status::Error("表示中の鞘がないため、書き込みませんでした。");
  if (platform::Status st = store::SubjectFolderCheck(subject); !st) return st;
  const std::string shown = store::SubjectText(subject);
  if (!SayaListPathSame(subject.File(), SayaListPath))
    return store::SubjectRefused("この画面", shown, "鞘リスト " + BareFileName(SayaListPath));
  const int32_t row = subject.Row();
  if (subject.Code() == 0) {
    // a new pair: made in the row after the last, which nothing has taken since
    if (row == SayaListCount + 1 && SayaListTable[row].PairCode == 0) return {};
    return store::SubjectRefused("この画面", shown, BareFileName(SayaListPath) + " の" + std::to_string(row) + "行目");
  }
  // a pair of the list, or the pair typed on the chart (slot -1)
  if ((row == -1 || (row >= 1 && row <= SayaListCount)) && SayaListTable[row].PairCode == subject.Code()) return {};
  std::string target = BareFileName(SayaListPath) + " の" + std::to_string(row) + "行目";
  if (row >= 1 && row <= SayaListCount) {
    const int32_t code = SayaListTable[row].PairCode;
    target = "鞘 " + std::to_string(code / 10000) + "-" + std::to_string(code % 10000) + "（" + target + "）";
  }
  return store::SubjectRefused("この画面", shown, target);
}

platform::Status SayaPairSave(const store::WriteSubject& subject) {
  if (platform::Status st = SayaPairSubjectCheck(subject); !st) return st;
  return ListWrite(subject.Row());
}

SayaPairRecordType& SayaPairOf(const store::WriteSubject& subject) {
  const int32_t row = subject.Kind() == store::SubjectKind::Pair ? subject.Row() : 0;
  if (row == 0 || row < SayaListTable.Low || row > SayaListTable.High) {
    static SayaPairRecordType scratch;
    scratch = SayaPairRecordType{};
    return scratch;
  }
  return SayaListTable[row];
}

void SayaPairTyped(const store::WriteSubject& subject) {
  if (subject.Kind() != store::SubjectKind::Pair || subject.Code() == 0) return;
  if (!SayaListPathSame(subject.File(), SayaListPath) || !store::SubjectFolderCheck(subject)) return;
  const int32_t row = subject.Row();
  if (row < 1 || row > SayaListCount || SayaListTable[row].PairCode != subject.Code()) return;
  const SayaPairRecordType& now = SayaListTable[row];
  auto it = std::find_if(SayaPairsTyped.begin(), SayaPairsTyped.end(), [&](const SayaPairTypedType& m) {
    return SayaListPathSame(FileOf(m), subject.File()) && CodeOf(m) == subject.Code() && m.Number == now.Number;
  });
  if (it == SayaPairsTyped.end()) {
    // the pair as its file holds it
    store::FileImage img(subject.File());
    if (!img.Load()) return;
    const auto pairs = DiskPairsOf(img, subject.File());
    if (!pairs) return;
    const int32_t k = DiskIndexOf(pairs.Value(), subject.Code(), now.Number, row);
    if (k < 0) return;
    SayaPairTypedType m;
    m.Shown.FillPair(subject.File(), row, subject.Code());
    m.Number = now.Number;
    m.Disk = pairs.Value()[size_t(k)].Rec;
    it = SayaPairsTyped.insert(SayaPairsTyped.end(), m);
  }
  it->Row = row;
  it->Typed = now;
  if (!AnyTyping(*it)) SayaPairsTyped.erase(it);
}

void SayaPairTypingUndo(const store::WriteSubject& subject) {
  if (subject.Kind() != store::SubjectKind::Pair || !SayaListPathSame(subject.File(), SayaListPath)) return;
  const int32_t row = subject.Row();
  if (row < 1 || row > SayaListCount || SayaListTable[row].PairCode != subject.Code()) return;
  SayaPairRecordType& now = SayaListTable[row];
  std::erase_if(SayaPairsTyped, [&](const SayaPairTypedType& m) {
    if (!SayaListPathSame(FileOf(m), subject.File()) || CodeOf(m) != subject.Code() || m.Number != now.Number)
      return false;
    for (const TypedField& f : kTypedFields)
      if (TypingIn(m, now, f)) Copy(m.Disk, now, f);
    return true;
  });
}

namespace {
// Each list file with typing, read: the typed pairs' records as the file
// holds them (index into `pairs`, -1 when the file no longer holds the pair).
struct TypedFile {
  std::string Path;
  store::FileImage Img{""};
  std::vector<DiskPair> Pairs;
  std::vector<std::pair<const SayaPairTypedType*, int32_t>> Typed;
};
platform::Result<std::vector<TypedFile>> TypedFilesRead() {
  std::vector<TypedFile> files;
  for (const SayaPairTypedType& m : SayaPairsTyped) {
    auto f = std::find_if(files.begin(), files.end(), [&](const TypedFile& t) { return t.Path == FileOf(m); });
    if (f == files.end()) {
      TypedFile t;
      t.Path = FileOf(m);
      t.Img = store::FileImage(t.Path);
      if (platform::Status st = t.Img.Load(); !st) return st;
      auto pairs = DiskPairsOf(t.Img, t.Path);
      if (!pairs) return pairs.status();
      t.Pairs = pairs.Value();
      f = files.insert(files.end(), std::move(t));
    }
    // a pair no longer in the list in hand has nothing left typed
    const bool inHand = SayaListPathSame(FileOf(m), SayaListPath);
    const int32_t k = inHand && RowOf(m) == 0 ? -1 : DiskIndexOf(f->Pairs, CodeOf(m), m.Number, m.Row);
    f->Typed.emplace_back(&m, k);
  }
  return files;
}
}  // namespace

bool SayaPairsTypedUnsaved() {
  if (SayaPairsTyped.empty()) return false;
  const auto files = TypedFilesRead();
  if (!files) return true;
  for (const TypedFile& f : files.Value())
    for (const auto& [m, k] : f.Typed) {
      if (k < 0) continue;  // a pair gone from its list has nothing left to save
      for (const TypedField& t : kTypedFields)
        if (TypingIn(*m, TypedNow(*m), t) && !Same(m->Typed, f.Pairs[size_t(k)].Rec, t)) return true;
    }
  return false;
}

platform::Status SayaPairsTypedSaveCheck() {
  for (const SayaPairTypedType& m : SayaPairsTyped) {
    if (platform::Status st = store::SubjectFolderCheck(m.Shown.Subject()); !st) return st;
    if (SayaListsUnread.count(FileOf(m)))
      return platform::Status::Error(TypedPairText(m) + "の入力は、鞘リストを読み込めなかったため保存できません。",
                                     FileOf(m));
  }
  const auto files = TypedFilesRead();
  if (!files)
    return platform::Status::Error("鞘リストの入力を保存できません。\n" + files.status().Message(),
                                   files.status().Detail());
  return {};
}

platform::Status SayaPairsTypedSave() {
  if (SayaPairsTyped.empty()) return {};
  if (platform::Status st = SayaPairsTypedSaveCheck(); !st) return st;
  auto files = TypedFilesRead();
  if (!files) return files.status();
  TypedWritten w;
  platform::Transaction tx;
  for (TypedFile& f : files.Value()) {
    for (const auto& [m, k] : f.Typed) {
      // a pair the file no longer holds: its typing has nowhere to go
      if (k < 0) {
        w.Ends.push_back(KeyOf(*m));
        continue;
      }
      SayaPairRecordType rec = f.Pairs[size_t(k)].Rec;
      for (const TypedField& t : kTypedFields)
        if (TypingIn(*m, TypedNow(*m), t)) Copy(m->Typed, rec, t);
      f.Img.Put(f.Pairs[size_t(k)].RecNo, kPair, &rec);
      w.Saved.emplace_back(KeyOf(*m), rec);
    }
    if (platform::Status st = f.Img.Commit(); !st) return st;
  }
  tx.AfterCommit([w = std::move(w)] { TypedAfterWrite(w); });
  return tx.Commit();
}

platform::Status SayaListWholeCheck(const store::WriteSubject& list) {
  if (platform::Status st = store::SubjectKindCheck(list, store::SubjectKind::List); !st) return st;
  if (platform::Status st = store::SubjectFolderCheck(list); !st) return st;
  if (!SayaListPathSame(list.File(), SayaListPath))
    return store::SubjectRefused("この画面", "鞘リスト " + BareFileName(list.File()),
                                 "鞘リスト " + BareFileName(SayaListPath));
  return {};
}

platform::Status SayaListSave(const store::WriteSubject& subject) {
  if (subject.Kind() == store::SubjectKind::Pair) return SayaPairSave(subject);
  if (platform::Status st = SayaListWholeCheck(subject); !st) return st;
  return SayaListSave();
}

platform::Status SayaListSaveToEnd(const store::WriteSubject& list) {
  if (platform::Status st = SayaListWholeCheck(list); !st) return st;
  return SayaListSaveToEnd();
}

platform::Status SayaTeisuSaveFor(const std::string& folder) {
  if (platform::Status st = store::HeldFolderCheck(folder); !st) return st;
  return SayaTeisuSave();
}

platform::Status SayaListSaveToEnd() {
  if (platform::Status st = UnreadCheck(); !st) return st;
  store::FileImage img(SayaListPath);
  if (platform::Status st = img.Load(); !st) return st;
  TypedWritten w;
  const std::vector<SayaPairTypedType*> at = TypedAtRows(SayaListCount, w);
  int32_t i = 1;
  for (; i <= SayaListMax; ++i) {
    const SayaPairRecordType rec = RowWritten(i, 0, at, w);
    img.Put(i, kPair, &rec);
    int32_t c = SayaListTable[i].PairCode;
    if (c == 0 || c > 99999998) break;
  }
  // Without an end slot the list ends at the table's capacity.
  SayaListCount = i > SayaListMax ? SayaListMax : i - 1;
  // the typing of a pair cut off with the deleted ones ends too
  for (size_t r = size_t(SayaListCount) + 1; r < at.size(); ++r)
    if (at[r]) w.Ends.push_back(KeyOf(*at[r]));
  SetHeader();
  img.Put(0, kPair, &SayaListTable[0]);
  img.Put(SayaListCount + 1, kPair, &SayaListTable[0]);
  return TypedCommit(img, std::move(w));
}

platform::Status SayaListOldConv() {
  const std::string listPath = SayaListPath;
  const std::string stem = WithoutExtension(listPath);
  // The old list is set aside under a name nothing has: a name that cannot
  // be looked at stops the conversion before anything moves.
  std::string target = stem + "-1.Try";
  for (int k = 2;; ++k) {
    const platform::Result<bool> taken = store::AnythingAt(target);
    if (!taken) return taken.status();
    if (!taken.Value()) break;
    target = stem + std::to_string(k) + ".Try";
  }
  if (platform::Status st = platform::RenameFile(listPath, target); !st) return st;

  platform::RecordFile f(kOldPair);
  if (platform::Status st = f.OpenRead(target); !st) return st;
  uint8_t old[kOldPair];
  // A read error stops the conversion: the old list stays whole under its new name.
  const auto headRead = f.ReadOrEnd(0, old);
  if (!headRead) return headRead.status();
  if (!headRead.Value()) return {};
  int32_t n = I32At(old, 0);
  if (n <= 0) return {};
  if (n > SayaListMax) n = SayaListMax;
  int32_t count = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const auto read = f.ReadOrEnd(i, old);
    if (!read) return read.status();
    if (!read.Value()) break;
    auto& s = SayaListTable[i];
    std::memset(static_cast<void*>(&s), 0, kPair);
    s.Number = I32At(old, 0);
    s.TamaNo = I32At(old, 4);
    s.PairCode = I32At(old, 8);
    s.Flags = old[16];
    s.UnitA = I32At(old, 132);
    s.UnitB = I32At(old, 136);
    s.ShikakeDate = I32At(old, 152);
    s.ShikakeKabukaA = I32At(old, 156);
    s.ShikakeKabukaB = I32At(old, 160);
    s.KessaiDate = I32At(old, 164);
    s.KessaiKabukaA = I32At(old, 168);
    s.KessaiKabukaB = I32At(old, 172);
    s.TanriBairitsu = F32At(old, 240);
    s.FukuriBairitsu = F32At(old, 244);
    s.SortKey = I32At(old, 248);
    s.GyoshuCode = old[228];
    s.Soukan = F32At(old, 116);
    s.KumiawaseScore = F32At(old, 252);
    count = i;
  }
  f.Close();
  SayaListCount = count;
  SayaListPath = listPath;
  return SayaListSave();
}

SayaNewListFile::SayaNewListFile(const std::string& path) : path_(path) {
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there)
    look_ = there.status();
  else
    made_ = there.Value().Absent();
}

platform::Status SayaNewListFile::Make() const {
  if (!look_) return look_;
  return made_ ? platform::WriteFileAtomic(path_, std::string()) : platform::Status{};
}

void SayaNewListFile::Drop() const {
  if (made_) (void)platform::DeleteFile(path_);
}

bool SayaListFileIsList(const std::string& path) {
  // A file that cannot be looked at (or read) is no list to open: nothing is
  // read from it as a list, nothing is written.
  const platform::Result<bool> there = store::FileAt(path);
  if (!there || !there.Value()) return false;
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes) || bytes.empty()) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  // The loader takes a file with a code out of range for an old-layout list.
  auto codesFit = [&](size_t recSize, size_t codeAt, int32_t n) {
    const int32_t records = int32_t(bytes.size() / recSize) - 1;
    for (int32_t i = 1; i <= std::min({n, records, SayaListMax}); ++i) {
      const int32_t c = I32At(b + size_t(i) * recSize, codeAt);
      if (!IsDeleted(c) && !IsValid(c)) return false;
    }
    return true;
  };
  if (bytes.size() % kPair == 0 && bytes.size() >= kPair) {
    SayaPairRecordType head;
    std::memcpy(static_cast<void*>(&head), b, kPair);
    if (head.Flags == 128 && head.Number >= 0 && head.Number <= SayaListMax &&
        codesFit(kPair, offsetof(SayaPairRecordType, PairCode), std::max(head.Number, 1)))
      return true;
  }
  if (bytes.size() % kOldPair == 0 && bytes.size() >= 2 * kOldPair) {
    const int32_t n = I32At(b, 0);
    if (n >= 1 && n <= SayaListMax && codesFit(kOldPair, 8, n)) return true;
  }
  return false;
}

bool SayaListPathSame(const std::string& a, const std::string& b) {
  auto norm = [](std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return platform::ResolvePath(s);
  };
  return norm(a) == norm(b);
}

void SayaListCodeSort() {
  store::CombSort(SayaListTable, 1, SayaListCount, SayaListTable[0],
                  [](const SayaPairRecordType& x, const SayaPairRecordType& y) { return x.PairCode > y.PairCode; });
}

void SayaListDateSort(int32_t a, int32_t b) {
  store::CombSort(SayaListTable, a, b, SayaListTable[0],
                  [](const SayaPairRecordType& x, const SayaPairRecordType& y) { return x.ShikakeDate > y.ShikakeDate; });
}

void SayaListKeySort(int32_t a, int32_t b, uint8_t flag) {
  if (flag == 1)
    store::CombSort(SayaListTable, a, b, SayaListTable[0], [](const auto& x, const auto& y) { return x.SortKey > y.SortKey; });
  else
    store::CombSort(SayaListTable, a, b, SayaListTable[0], [](const auto& x, const auto& y) { return x.SortKey < y.SortKey; });
}

void SayaListSoukanSort(uint8_t flag) {
  if (flag == 1)
    store::CombSort(SayaListTable, 1, SayaListCount, SayaListTable[0], [](const auto& x, const auto& y) { return x.Soukan < y.Soukan; });
  else
    store::CombSort(SayaListTable, 1, SayaListCount, SayaListTable[0], [](const auto& x, const auto& y) { return x.Soukan > y.Soukan; });
}

// A reader for display: the current pair, to show again after a sort or a
// thinning of the list (Follow finds its row).
SayaPairKeep SayaPairKeep::Take() {
  SayaPairKeep k;
  k.index = CurSayaIndex;
  k.inList = CurSayaIndex >= 1 && CurSayaIndex <= SayaListCount;
  if (k.inList) k.pair = SayaListTable[CurSayaIndex];
  if (SayaDrawnRow >= 1 && SayaDrawnRow <= SayaListCount && SayaListPathSame(SayaDrawnListPath, SayaListPath)) {
    k.drawnRow = SayaDrawnRow;
    k.drawnPair = SayaListTable[SayaDrawnRow];
  }
  return k;
}

namespace {

bool SameRecordButSortKey(const SayaPairRecordType& r, const SayaPairRecordType& was) {
  SayaPairRecordType a = r, b = was;
  a.SortKey = b.SortKey = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The pair and its position as one: position number, codes, flags, units,
// entry, exit and the provisional trade. What the screens, simulations and
// sorts work out beside them (results, sort key, correlation, scores) does
// not make another pair.
bool SamePairAndEntry(const SayaPairRecordType& a, const SayaPairRecordType& b) {
  constexpr size_t from = offsetof(SayaPairRecordType, TamaNo), to = offsetof(SayaPairRecordType, SimDate);
  return std::memcmp(reinterpret_cast<const char*>(&a) + from, reinterpret_cast<const char*>(&b) + from, to - from) ==
         0;
}

// The spread chart's pair subject at `row`, the row now holding the pair it
// was filled for (a subject of another folder or list is left as it is: it
// refuses every write anyway).
void DrawnSubjectAt(int32_t row) {
  // a copy: the fill below empties the holder before it reads the list and code
  const store::WriteSubject s = SayaChartSubject.Subject();
  if (s.Kind() != store::SubjectKind::Pair || s.Code() == 0 || row < 1 || !store::SubjectFolderCheck(s) ||
      !SayaListPathSame(s.File(), SayaListPath))
    return;
  SayaChartSubject.FillPair(s.File(), row, s.Code());
}

// The row of the pair drawn after the list was reordered or thinned: the row
// it had when it still holds the record, else the first row that does; the
// record as it was first, its results aside next (a command may have worked
// them out on the way).
void DrawnFollow(int32_t row, const SayaPairRecordType& was) {
  if (row == 0 || !SayaListPathSame(SayaDrawnListPath, SayaListPath)) return;
  const int32_t n = SayaListCount;
  for (auto same : {SameRecordButSortKey, SamePairAndEntry}) {
    if (row <= n && same(SayaListTable[row], was)) {
      SayaDrawnRow = row;
      DrawnSubjectAt(row);
      return;
    }
    for (int32_t i = 1; i <= n; ++i)
      if (same(SayaListTable[i], was)) {
        SayaDrawnRow = i;
        DrawnSubjectAt(i);
        return;
      }
  }
  SayaDrawnRow = 0;
}

}  // namespace

void SayaDrawnRowRemoved(int32_t n) {
  if (SayaDrawnRow < 1 || !SayaListPathSame(SayaDrawnListPath, SayaListPath)) return;
  if (n == SayaDrawnRow) {
    SayaDrawnRow = 0;
  } else if (n < SayaDrawnRow) {
    --SayaDrawnRow;
    DrawnSubjectAt(SayaDrawnRow);
  }
}

void SayaPairKeep::Restore() const { CurSayaIndex = index; }

void SayaPairKeep::Follow() const {
  DrawnFollow(drawnRow, drawnPair);
  if (!inList) {
    CurSayaIndex = index;
    return;
  }
  auto same = [this](const SayaPairRecordType& r) {
    SayaPairRecordType a = r, b = pair;
    a.SortKey = b.SortKey = 0;
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  const int32_t n = SayaListCount;
  // the row it had first, so that of two equal records the one drawn stays
  if (index <= n && same(SayaListTable[index])) {
    CurSayaIndex = index;
    return;
  }
  int32_t byCode = 0, byNumber = 0;
  for (int32_t i = 1; i <= n; ++i) {
    const SayaPairRecordType& r = SayaListTable[i];
    if (same(r)) {
      CurSayaIndex = i;
      return;
    }
    if (r.PairCode != pair.PairCode) continue;
    if (byCode == 0) byCode = i;
    if (byNumber == 0 && r.TamaNo == pair.TamaNo) byNumber = i;
  }
  if (byNumber != 0) CurSayaIndex = byNumber;
  else if (byCode != 0) CurSayaIndex = byCode;
  else CurSayaIndex = std::clamp(index, std::min(n, 1), n);
}
