#include "store/Saya_IO.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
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
  if (platform::FileExists(SayaTeisuPath)) {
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
  if (platform::FileExists(SayaListPath))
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
  const int64_t size = platform::FileSize(platform::ResolvePath(SayaListPath));
  if (size > 0 && size % static_cast<int64_t>(kPair) != 0 && size % static_cast<int64_t>(kOldPair) == 0)
    return oldLayout();
  if (head.Flags != 128) head.Flags = 128;
  int32_t n = head.Number;
  if (n < 1) n = 1;
  // A deleted pair anywhere in the file is skipped; the pairs after it move
  // up so that slots 1..count hold every live pair.
  std::vector<SayaPairRecordType> pairs;
  SayaPairRecordType rec;
  for (int32_t i = 1; i <= n && int32_t(pairs.size()) < SayaListMax; ++i) {
    const auto read = f.ReadOrEnd(i, &rec);
    if (!read) return read.status();
    if (!read.Value()) break;
    if (IsDeleted(rec.PairCode)) continue;
    if (!IsValid(rec.PairCode)) return oldLayout();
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

platform::Status SayaListLoad() {
  const std::string path = SayaListPath;
  SayaListsUnread.erase(path);  // an old layout read whole is written in the new one
  platform::Status st = ListLoad();
  if (!st) SayaListsUnread.insert(path);
  return st;
}

platform::Status SayaListSave() {
  if (platform::Status st = UnreadCheck(); !st) return st;
  if (SayaListCount < 0) SayaListCount = 0;
  if (SayaListCount > SayaListMax) SayaListCount = SayaListMax;
  store::FileImage img(SayaListPath);
  if (platform::Status st = img.Load(); !st) return st;
  for (int32_t i = 1; i <= SayaListCount; ++i) img.Put(i, kPair, &SayaListTable[i]);
  SetHeader();
  img.Put(0, kPair, &SayaListTable[0]);
  img.Put(SayaListCount + 1, kPair, &SayaListTable[0]);
  return img.Commit();
}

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
  return SayaListSave();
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
  int32_t i = 1;
  for (; i <= SayaListMax; ++i) {
    img.Put(i, kPair, &SayaListTable[i]);
    int32_t c = SayaListTable[i].PairCode;
    if (c == 0 || c > 99999998) break;
  }
  // Without an end slot the list ends at the table's capacity.
  SayaListCount = i > SayaListMax ? SayaListMax : i - 1;
  SetHeader();
  img.Put(0, kPair, &SayaListTable[0]);
  img.Put(SayaListCount + 1, kPair, &SayaListTable[0]);
  return img.Commit();
}

platform::Status SayaListOldConv() {
  const std::string listPath = SayaListPath;
  const std::string stem = WithoutExtension(listPath);
  std::string target = stem + "-1.Try";
  for (int k = 2; platform::FileExists(target); ++k) target = stem + std::to_string(k) + ".Try";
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

bool SayaListFileIsList(const std::string& path) {
  if (!platform::FileExists(path)) return false;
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
  if (s.Kind() != store::SubjectKind::Pair || s.Code() == 0 || row < 1 || s.Folder() != DataFolder ||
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
