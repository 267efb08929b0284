#include "book/TamaMerge.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLink.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "util/TextAdm.h"

namespace {

bool NameLeavesFolder(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
  if (name.find("..") != std::string::npos || name.find(':') != std::string::npos) return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool SamePath(const std::string& a, const std::string& b) {
  return !a.empty() && !b.empty() && platform::ResolvePath(a) == platform::ResolvePath(b);
}

}  // namespace

platform::Result<std::string> TamaMergePath(const store::WriteSubject& book, const std::string& chosen) {
  const std::string file = platform::PathLeaf(chosen);
  if (file.empty() || NameLeavesFolder(file))
    return platform::Status::Error("この名前では統合した玉帳を作れません。（\\ / : .. や制御文字は使えません）", file);
  const std::string shown = TamaSubjectBook(book);
  std::string path = platform::FolderPrefixOf(shown) + file + "重複.TAM";
  if (SamePath(path, TamaKozaFileGet(book.Account())) || SamePath(path, chosen) || SamePath(path, shown))
    return platform::Status::Error("統合した玉帳を口座の玉帳や読み込む玉帳と同じファイルには書けません。", path);
  return path;
}

platform::Status TamaMerge(const store::WriteSubject& book, const std::string& chosen, const std::string& mergedPath,
                           int32_t& added) {
  added = 0;
  // the entries in memory are the book the window shows
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;
  const std::string shown = TamaSubjectBook(book);
  if (TamaSaveBlocked) return platform::Status::Error("この玉帳は読み込みが不完全なため統合できません。", shown);
  if (SamePath(mergedPath, TamaKozaFileGet(book.Account())) || SamePath(mergedPath, chosen) ||
      SamePath(mergedPath, shown))
    return platform::Status::Error("統合した玉帳を口座の玉帳や読み込む玉帳と同じファイルには書けません。", mergedPath);
  const int32_t n = TamaCount();
  // the other book's entries land in the slots after the book's own
  int32_t m = 0;
  if (platform::Status st = TamaAdtnlLoad(chosen, m); !st) return st;
  // the other book's entries are checked as every road into the book checks
  // them: one the book cannot hold refuses the merge, each named by its record
  {
    std::vector<std::string> faults;
    for (int32_t j = 1; j <= m; ++j) {
      const TamaRecordType& r = TamaRec(n + j);
      if (const std::string fault = TamaEntryFault(r); !fault.empty())
        faults.push_back(std::to_string(j) + "件目（" + std::to_string(r.Code) + " " + r.Name.Get() + "）：" + fault);
    }
    if (!faults.empty()) {
      for (int32_t j = 1; j <= m; ++j) TamaRecClear(n + j);
      return TamaEntriesRefused("統合する玉帳に記帳できない記録が " + std::to_string(faults.size()) +
                                    " 件あります。統合しません。\n" + chosen,
                                faults);
    }
  }

  // ids: the appended entries keep theirs unless the book holds them already
  std::unordered_set<int32_t> used;
  for (int32_t k = 1; k <= n; ++k) used.insert(TamaRec(k).Pstn);
  std::vector<bool> clash(size_t(m), false);
  for (int32_t j = 0; j < m; ++j) {
    const int32_t id = TamaRec(n + 1 + j).Pstn;
    if (id <= 0 || used.count(id)) clash[size_t(j)] = true;
    else used.insert(id);
  }
  std::unordered_map<int32_t, int32_t> renamed;
  int32_t next = 1;
  for (int32_t j = 0; j < m; ++j) {
    if (!clash[size_t(j)]) continue;
    while (used.count(next)) ++next;
    used.insert(next);
    TamaRecordType& r = TamaRec(n + 1 + j);
    renamed.emplace(r.Pstn, next);  // the first entry of an id takes the links
    r.Pstn = next;
  }
  if (!renamed.empty())
    for (int32_t j = 0; j < m; ++j)
      for (int32_t* l : {TamaRec(n + 1 + j).KesaiNo, TamaRec(n + 1 + j).Ref})
        for (int s = 0; s < 4; ++s)
          if (const auto it = renamed.find(l[s]); l[s] != 0 && it != renamed.end()) l[s] = it->second;

  if (m > 1) TamaHizukeJunSort(n + 1, n + m, TamaHizukeSeiJun, TamaMeigaraSeiJun);

  TamaHeaderRecordType h = TamaFreshHeader(mergedPath);
  h.Count = static_cast<uint16_t>(n + m);
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(mergedPath));
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.reserve(static_cast<size_t>(n + m + 1) * TamaRecordSize);
  for (int32_t k = 1; k <= n + m; ++k) {
    TamaRecordType r = TamaRec(k);
    r.LineNo = k;
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  const std::string folder = platform::FolderOfPath(mergedPath);
  if (!folder.empty())
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  if (platform::Status st = platform::WriteFileAtomic(mergedPath, bytes); !st)
    return platform::Status::Error("統合した玉帳を書き込めませんでした。", st.Text());
  for (int32_t k = 1; k <= n + m; ++k) TamaRec(k).LineNo = k;
  TamaRecCount = n + m;
  TamaFilePath = mergedPath;
  TamaState.TamaLoadedPath = mergedPath;
  TamaState.TamaLoadedAccount = book.Account();
  TamaFileSize = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  added = m;
  return {};
}

bool TamaDupSame(const TamaRecordType& a, const TamaRecordType& b) {
  return a.Code == b.Code && a.YakujoDate == b.YakujoDate && a.Name.Sjis() == b.Name.Sjis() && a.Kubun == b.Kubun &&
         a.Kabuka == b.Kabuka && a.Kabusu == b.Kabusu && a.Tesuryo == b.Tesuryo && a.Shohizei == b.Shohizei &&
         a.Kanrihi == b.Kanrihi && a.Kinri == b.Kinri && a.JotoTax == b.JotoTax;
}

platform::Status TamaDupRemove(const store::WriteSubject& book, int32_t& removed) {
  removed = 0;
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;
  TamaDispMode = (TamaDispMode | 2) & ~1;
  const int32_t n = TamaCount();
  // of entries that repeat each other the first in the book's order stays
  // (after a merge: the book's own entry, not the appended copy)
  std::unordered_map<int32_t, int32_t> before;
  for (int32_t k = n; k >= 1; --k) before[TamaRec(k).Pstn] = k;
  TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  std::vector<TamaRecordType> kept;
  kept.reserve(static_cast<size_t>(n));
  for (int32_t k = 1; k <= n; ++k) kept.push_back(TamaRec(k));

  // each stock's entries, in the book's order; a repeat points to the entry it repeats
  std::map<uint16_t, std::vector<int32_t>> byCode;
  for (int32_t k = 1; k <= n; ++k) byCode[TamaRec(k).Code].push_back(k);
  for (auto& [code, slots] : byCode)
    std::stable_sort(slots.begin(), slots.end(),
                     [&](int32_t a, int32_t b) { return before[TamaRec(a).Pstn] < before[TamaRec(b).Pstn]; });
  std::vector<int32_t> repeatOf(static_cast<size_t>(n) + 1, 0);
  for (const auto& [code, slots] : byCode)
    for (size_t a = 0; a < slots.size(); ++a) {
      if (repeatOf[static_cast<size_t>(slots[a])]) continue;
      for (size_t b = a + 1; b < slots.size(); ++b)
        if (!repeatOf[static_cast<size_t>(slots[b])] && TamaDupSame(TamaRec(slots[a]), TamaRec(slots[b])))
          repeatOf[static_cast<size_t>(slots[b])] = slots[a];
    }
  // the removed ids (those no kept entry holds) and the ids they move to
  std::unordered_set<int32_t> keptIds;
  for (int32_t k = 1; k <= n; ++k)
    if (!repeatOf[static_cast<size_t>(k)]) keptIds.insert(TamaRec(k).Pstn);
  std::unordered_map<int32_t, int32_t> moveTo;
  for (int32_t k = 1; k <= n; ++k)
    if (const int32_t to = repeatOf[static_cast<size_t>(k)]; to && !keptIds.count(TamaRec(k).Pstn))
      moveTo.emplace(TamaRec(k).Pstn, TamaRec(to).Pstn);
  for (int32_t k = 1; k <= n; ++k)
    if (repeatOf[static_cast<size_t>(k)]) ++removed;
  if (removed > 0) {
    // Every link ends up between kept entries, named on both sides: a removed
    // entry's links go to the entry it repeats, a link naming a removed entry
    // to that entry's repeat, and two links of one pair add their shares. A
    // link whose two ends were both removed repeats a kept link and is taken
    // only when the kept entries have no such link of their own.
    struct Link {
      int32_t id;
      int64_t vol;
    };
    std::vector<std::array<std::vector<Link>, 2>> lists(static_cast<size_t>(n) + 1);
    for (const bool mirror : {false, true})
      for (int32_t k = 1; k <= n; ++k) {
        const int32_t rep = repeatOf[static_cast<size_t>(k)];
        const int32_t owner = rep ? rep : k;
        const TamaRecordType& r = TamaRec(k);
        for (int f = 0; f < 2; ++f) {
          const int32_t* ids = f == 0 ? r.KesaiNo : r.Ref;
          const int32_t* vols = f == 0 ? r.KesaiVol : r.RefVol;
          for (int s = 0; s < 4; ++s) {
            if (ids[s] == 0) continue;
            const auto it = moveTo.find(ids[s]);
            if ((rep != 0 && it != moveTo.end()) != mirror) continue;
            const int32_t to = it == moveTo.end() ? ids[s] : it->second;
            if (to == TamaRec(owner).Pstn) continue;  // a link to itself
            std::vector<Link>& v = lists[static_cast<size_t>(owner)][static_cast<size_t>(f)];
            const auto same = std::find_if(v.begin(), v.end(), [&](const Link& l) { return l.id == to; });
            if (same == v.end()) v.push_back({to, vols[s]});
            else if (!mirror) same->vol += vols[s];
          }
        }
      }
    for (int32_t k = 1; k <= n; ++k) {
      if (repeatOf[static_cast<size_t>(k)]) continue;
      TamaRecordType& r = TamaRec(k);
      for (int f = 0; f < 2; ++f) {
        int32_t* ids = f == 0 ? r.KesaiNo : r.Ref;
        int32_t* vols = f == 0 ? r.KesaiVol : r.RefVol;
        const std::vector<Link>& v = lists[static_cast<size_t>(k)][static_cast<size_t>(f)];
        for (int s = 0; s < 4; ++s) {
          const bool has = static_cast<size_t>(s) < v.size();
          ids[s] = has ? v[static_cast<size_t>(s)].id : 0;
          vols[s] = has ? static_cast<int32_t>(std::min<int64_t>(v[static_cast<size_t>(s)].vol, INT32_MAX)) : 0;
        }
      }
    }
  }
  if (removed == 0) return TamaSave(book);
  int32_t w = 0;
  for (int32_t k = 1; k <= n; ++k)
    if (!repeatOf[static_cast<size_t>(k)]) {
      ++w;
      if (w != k) TamaRec(w) = TamaRec(k);
      TamaRec(w).LineNo = w;
    }
  TamaRecCount = w;
  if (platform::Status st = TamaSave(book); !st) {
    for (int32_t k = 1; k <= n; ++k) TamaRec(k) = kept[static_cast<size_t>(k - 1)];
    TamaRecCount = n;
    removed = 0;
    return st;
  }
  return {};
}
