#pragma once
// A data folder with a small stock list, an open pair list and the pair
// book of account 1, for the pair entry form's core.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PairListFile.h"
#include "SayaShownPair.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "book/TamaCho.h"
#include "pairs/SayaShikake.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace shikake_test {

inline SayaPairRecordType Pair(int32_t first, int32_t second, uint8_t flags = 0, int32_t tamaNo = 0) {
  SayaPairRecordType p{};
  p.PairCode = first * 10000 + second;
  p.Flags = flags;
  p.TamaNo = tamaNo;
  p.UnitA = p.UnitB = 1;
  return p;
}

// The book window on the screen showing the book in hand: the book a pair
// posting goes into (a posting with no book window opens it instead).
inline void BookWindowShows() {
  TamaSubjectFill(TamaViewState.Shown);
  nav::Register(nav::TamaFormExists, [] { return true; });
}

struct ShikakeFixture {
  velmora_test::TempDir dir;
  int32_t today = EncodeDay(2024, 5, 10);
  explicit ShikakeFixture(std::vector<SayaPairRecordType> pairs = {Pair(7233, 9963)})
      : ShikakeFixture(false, std::move(pairs)) {}
  // The data folder on a disk: for the tests that kill a posting (velmora_test::DiskTempDir).
  ShikakeFixture(velmora_test::OnDiskTag, std::vector<SayaPairRecordType> pairs) : ShikakeFixture(true, std::move(pairs)) {}

 private:
  ShikakeFixture(bool onDisk, std::vector<SayaPairRecordType> pairs)
      : dir(onDisk ? velmora_test::TempDir(velmora_test::kOnDisk) : velmora_test::TempDir()) {
    app::ResetAllState();
    SetDataFolder(dir.path());
    platform::SetFixedClock(today);
    EXPECT_TRUE(platform::ForceDirectories(SayaFolder));
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    // the stock list: four stocks, and any other stock a pair given names
    // (under a name of its code), in the order of their codes
    std::map<uint16_t, std::string> stocks = {{6771, "光陽電"}, {7233, "東和自"}, {8317, "青嶺"}, {9963, "ワカタB"}};
    for (const SayaPairRecordType& p : pairs)
      for (const int32_t code : {p.PairCode / 10000, p.PairCode % 10000})
        if (code >= 1000 && code <= 9998) stocks.emplace(uint16_t(code), "銘柄" + std::to_string(code));
    int32_t i = 0;
    for (const auto& [code, name] : stocks) {
      MeigaraRecordType& r = MeigaraList[++i];
      r = MeigaraRecordType{};
      r.Code = code;
      r.Name.Set(name);
      r.Tani = 100;
      r.RecNo = uint16_t(i);
      r.Torihiki = 8 | 2;
      r.Shijo = 1;
    }
    MeigaraCount = i;
    MeigaraList[i + 1] = MeigaraRecordType{};
    MeigaraList[i + 1].Code = 9999;
    EXPECT_TRUE(MeigaraListFileSave(MeigaraListPath()));
    EXPECT_TRUE(MeigaraListLoad());
    // the pair list
    SayaListPath = SayaFolder + "鞘任意.TRY";
    WriteList(SayaListPath, pairs);
    EXPECT_TRUE(SayaListLoad());
    saya_test::ShowPair(1);
    LegsFromPair();
    // the entry form filled for pair 1: its commands write that pair
    ShikakeSubjectTake();
    // the pair book, as the book window shows it: where a pair posting goes
    CurAccountNo = 1;
    EXPECT_TRUE(TamaLoad());
    BookWindowShows();
    LatestDataDate = today;
  }

 public:
  // Writes a pair-list file with these pairs (the open list is kept).
  static void WriteList(const std::string& path, const std::vector<SayaPairRecordType>& pairs) {
    const std::string kept = SayaListPath;
    const int32_t keptCount = SayaListCount;
    std::vector<SayaPairRecordType> keptPairs;
    for (int32_t i = 1; i <= keptCount; ++i) keptPairs.push_back(SayaListTable[i]);
    SayaListPath = path;
    SayaListCount = int32_t(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
      SayaListTable[int32_t(k + 1)] = pairs[k];
      SayaListTable[int32_t(k + 1)].Number = int32_t(k + 1);
    }
    EXPECT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    SayaListPath = kept;
    SayaListCount = keptCount;
    for (int32_t i = 1; i <= keptCount; ++i) SayaListTable[i] = keptPairs[size_t(i - 1)];
  }
  // The legs as the spread build leaves them, in shown order.
  static void LegsFromPair() {
    const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
    const int32_t first = p.PairCode / 10000, second = p.PairCode % 10000;
    const bool sw = (p.Flags & 1) != 0;
    SayaCodeA = sw ? second : first;
    SayaCodeB = sw ? first : second;
    SayaTaniKabusuA = SayaTaniKabusuB = 100;
    SayaUnitA = sw ? p.UnitB : p.UnitA;
    SayaUnitB = sw ? p.UnitA : p.UnitB;
  }
  // The pairs of a list file as its bytes hold them (the loader would show
  // the typing a pair holds in memory again), deleted pairs passed over as
  // the loader passes them.
  static std::vector<SayaPairRecordType> ReadList(const std::string& path) {
    std::vector<SayaPairRecordType> out;
    for (const SayaPairRecordType& p : velmora_test::PairListOnDisk(path))
      if (p.PairCode != 0 && p.PairCode != SayaDeletedCode) out.push_back(p);
    return out;
  }
  // The book's entries as the store reads them back from the file.
  static std::vector<TamaRecordType> BookOnDisk() {
    std::vector<TamaRecordType> mem;
    for (int32_t k = 1; k <= TamaRecCount; ++k) mem.push_back(TamaRec(k));
    const int32_t keptCount = TamaRecCount;
    EXPECT_TRUE(TamaLoad());
    std::vector<TamaRecordType> out;
    for (int32_t k = 1; k <= TamaRecCount; ++k) out.push_back(TamaRec(k));
    TamaRecCount = keptCount;
    for (int32_t k = 1; k <= keptCount; ++k) TamaRec(k) = mem[size_t(k - 1)];
    return out;
  }
};

}  // namespace shikake_test
