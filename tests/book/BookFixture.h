#pragma once
// Small hand-built books: entries put straight into the array, and book files
// written the way the program writes them.
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/AppState.h"
#include "book/Kityo.h"
#include "book/TamaCho.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/ListIO.h"

namespace book_test {

struct E {
  int32_t pstn = 0;
  uint16_t code = 1301;
  uint8_t kind = 0;
  int32_t date = 45000;
  int32_t kabuka = 0;  // price × 100, or a money amount
  int32_t kabusu = 0;
  int32_t t = 0, z = 0, m = 0, i = 0, r = 0, j = 0;  // commission, consumption tax, fee, interest, transaction, transfer
  int32_t kesai[4] = {0, 0, 0, 0};
  int32_t kesaiVol[4] = {0, 0, 0, 0};
  int32_t ref[4] = {0, 0, 0, 0};
  int32_t refVol[4] = {0, 0, 0, 0};
  const char* name = "";
};

inline TamaRecordType Make(const E& e) {
  TamaRecordType r{};
  r.Pstn = e.pstn;
  r.Code = e.code;
  r.Kubun = e.kind;
  r.YakujoDate = e.date;
  r.UkewatashiDate = e.date + 3;
  r.Kabuka = e.kabuka;
  r.Kabusu = e.kabusu;
  r.Tesuryo = e.t;
  r.Shohizei = e.z;
  r.Kanrihi = e.m;
  r.Kinri = e.i;
  r.TorihikiTax = e.r;
  r.JotoTax = e.j;
  for (int n = 0; n < 4; ++n) {
    r.KesaiNo[n] = e.kesai[n];
    r.KesaiVol[n] = e.kesaiVol[n];
    r.Ref[n] = e.ref[n];
    r.RefVol[n] = e.refVol[n];
  }
  r.Name.Set(e.name);
  return r;
}

// The entries in slots 1..n, date order shown.
inline void Book(std::initializer_list<E> entries) {
  int32_t k = 0;
  for (const E& e : entries) TamaRec(++k) = Make(e);
  TamaRecCount = k;
  TamaDispMode = 1;
}

inline int32_t Slot(int32_t pstn) {
  for (int32_t k = 1; k <= TamaRecCount; ++k)
    if (TamaRec(k).Pstn == pstn) return k;
  return 0;
}

inline TamaHeaderRecordType Header(uint16_t count, int32_t formatDate, int32_t saveDate, const std::string& name) {
  TamaHeaderRecordType h{};
  h.Count = count;
  h.FormatDate = formatDate;
  h.SaveDate = saveDate;
  h.FileName.Set(name);
  return h;
}

inline std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// A book file: the header, then the records.
inline void WriteBook(const std::string& path, const TamaHeaderRecordType& h, const std::vector<TamaRecordType>& recs) {
  std::string bytes = Bytes(&h, sizeof h);
  for (const auto& r : recs) bytes += Bytes(&r, sizeof r);
  platform::Status st = platform::ForceDirectories(platform::FolderOfPath(path));
  ASSERT_TRUE(st) << st.Text();
  st = platform::WriteFileAtomic(path, bytes);
  ASSERT_TRUE(st) << st.Text();
}

inline std::string ReadAll(const std::string& path) {
  std::string bytes;
  platform::Status st = platform::ReadWholeFile(path, bytes);
  EXPECT_TRUE(st) << st.Text();
  return bytes;
}

// What one book file on the disk holds: entry id -> record.
using BookFile = std::map<int32_t, TamaRecordType>;
inline BookFile BookFileRead(const std::string& path) {
  const std::string bytes = ReadAll(path);
  BookFile out;
  if (bytes.size() < TamaRecordSize) return out;
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  for (size_t k = 1; k <= h.Count && (k + 1) * TamaRecordSize <= bytes.size(); ++k) {
    TamaRecordType r;
    std::memcpy(&r, bytes.data() + k * TamaRecordSize, sizeof r);
    out[r.Pstn] = r;
  }
  return out;
}

// The stock list the book's stocks are found in, saved where the program
// reads it: each stock in the next slot (1, 2, ...), with `tani` as its unit
// when it is not 0, and the list's end mark after the last.
struct ListedStock {
  uint16_t code;
  const char* name;
};
inline void StockListWrite(std::initializer_list<ListedStock> stocks, uint16_t tani = 0) {
  int i = 0;
  for (const ListedStock& s : stocks) {
    ++i;
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = s.code;
    MeigaraList[i].Name.Set(s.name);
    MeigaraList[i].Slot = static_cast<uint16_t>(i);
    if (tani != 0) MeigaraList[i].Tani = tani;
  }
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  MeigaraCount = i;
  const platform::Status st = MeigaraListFileSave(MeigaraListPath());
  ASSERT_TRUE(st) << st.Text();
}

// What a window filled from the book in memory now hands its writes: the
// book (its account and file), or the entry window's entry W in it.
inline store::WriteSubject BookShown() {
  store::SubjectHolder h;
  TamaSubjectFill(h);
  return h.Subject();
}
inline store::WriteSubject EntryShown() {
  store::SubjectHolder h;
  KityoSubjectFill(h);
  return h.Subject();
}
// The book in memory saved into the book it was read from.
inline platform::Status BookSave() { return TamaSave(BookShown()); }

// A data folder with the settings pointing at the default book paths.
struct DataFolderFixture {
  velmora_test::TempDir dir;
  DataFolderFixture() {
    SetDataFolder(dir.path());
    platform::SetFixedClock(45300);
  }
  std::string BookPath(int account) const { return TamaKirokuFolder + TamaDefaultFileName(account); }
};

}  // namespace book_test
