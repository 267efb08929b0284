/*
 * Keeps one stock's 200 result rows in the shared GyosekiBuf, moving them between the buffer and
 * the stock's block in a file chosen by the thousands of its code. A read fills the buffer,
 * records folder, code and slot in GyosekiOwner, then sorts and removes duplicates in each half of
 * 100 rows. A write compares that owner with its target first, so rows read for one stock do not
 * land in another's block. The tidying changes memory only; the file gets its result when the rows
 * are written.
 */
#include "store/GyosekIO.h"

#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "store/CombSort.h"
#include "store/StoreCommon.h"
#include "store/RecordWrites.h"


namespace {
constexpr size_t kRec = sizeof(GyosekiRecordType);

platform::Status OpenInto(platform::RecordFile& f, int32_t groupNo) {
  f.SetRecordSize(kRec);
  return f.OpenOrCreate(GyosekiFilePath(groupNo));
}

// Each slot spans 201 records, of which rows 1..200 are used here: slot 1 has its rows in records
// 3..202, and row 1 of slot 2 is 201 + 2 + 1 = 204.
int64_t RowRecNo(int32_t slot, int32_t i) { return static_cast<int64_t>(slot - 1) * 201 + 2 + i; }

bool Settled(uint16_t kind) { return kind == 2 || kind == 4; }
// Trunc(EPS x 10), compared as a double: a damaged EPS (not a number, or far
// out of range) has no integer form and compares unequal to everything.
double Eps10(float eps) { return std::trunc(static_cast<double>(eps) * 10.0); }
}  // namespace

std::string GyosekiFilePath(int32_t groupNo) { return DataFolder + "業績_" + std::to_string(groupNo) + ".DAT"; }

// Integer division picks the file: code 7203 opens group 7, always through handle 0.
platform::Status GyosekiFileOpen(int32_t code) { return OpenInto(GyosekiFiles[0], code / 1000); }

platform::Status GyosekiFileOpenNo(int32_t groupNo) { return OpenInto(GyosekiFiles[groupNo], groupNo); }

// The two gap fields keep their bytes through a clear; everything else in the row becomes 0, which
// makes Kessanki 0 and the row empty.
void GyosekiRecClear(int32_t i) {
  auto& r = GyosekiBuf[i];
  uint8_t gap34[2], gap46[2];
  std::memcpy(gap34, r.Gap34, 2);
  std::memcpy(gap46, r.Gap46, 2);
  std::memset(static_cast<void*>(&r), 0, kRec);
  std::memcpy(r.Gap34, gap34, 2);
  std::memcpy(r.Gap46, gap46, 2);
}

// Nothing clamps a and b, so they must stay within 0..200.
void GyosekiClear(int32_t a, int32_t b) {
  for (int32_t i = a; i <= b; ++i) GyosekiRecClear(i);
  if (a <= 1 && b >= 200) GyosekiOwner = {};
}

platform::Status GyosekiRead(int32_t code, int32_t slot, uint8_t& flags) {
  // For this code the call succeeds without touching the buffer, the owner or `flags`.
  if (code == 9999) return {};
  // A row that cannot be read fails the read and leaves the rows in hand as
  // they were; rows past the end of the file are read, and written, cleared.
  GyosekiRecordType kept[201];
  std::memcpy(static_cast<void*>(kept), GyosekiBuf, sizeof kept);
  platform::Status repaired;
  const platform::Status read = store::ReadBlockOrEnd(
      GyosekiFiles[0], GyosekiFilePath(code / 1000), GyosekiBuf, kRec, 200,
      [slot](int32_t i) { return RowRecNo(slot, i); }, GyosekiRecClear, repaired);
  if (!read) {
    std::memcpy(static_cast<void*>(GyosekiBuf), kept, sizeof kept);
    return read;
  }
  GyosekiOwner = {DataFolder, code, slot};
  // Counted before the tidying, so a half is flagged even when its only rows are cleared below.
  uint8_t found = 0;
  for (int32_t i = 1; i <= 200; ++i)
    if (GyosekiBuf[i].Kessanki != 0) found |= (i <= 100) ? 1 : 2;
  flags = found;
  GyosekiTidy(0);
  GyosekiTidy(100);
  return repaired;
}

platform::Status GyosekiWrite(int32_t code, int32_t slot) {
  const GyosekiOwnerType& o = GyosekiOwner;
  if (o.Code != 0) {
    const std::string target = "銘柄コード " + std::to_string(code) + " (" + std::to_string(slot) + "番)";
    if (o.Code != code || o.Slot != slot)
      return platform::Status::Error("業績データーは銘柄コード " + std::to_string(o.Code) + " (" +
                                     std::to_string(o.Slot) + "番) のものです。\r" + target +
                                     " には記録しませんでした。");
    if (!store::HeldFolderCheck(o.Folder))
      return platform::Status::Error("業績データーはデータフォルダー " + o.Folder + " から読んだものです。\r" +
                                     "データフォルダー " + DataFolder + " の " + target + " には記録しませんでした。");
  }
  // the file made with the rows, or neither (a save refused leaves no file made for it)
  platform::Transaction tx;
  if (platform::Status st = GyosekiFileOpen(code); !st) return st;
  auto& f = GyosekiFiles[0];
  // The 200 rows follow each other: one write, all of them or none.
  platform::Status st = f.WriteMany(RowRecNo(slot, 1), &GyosekiBuf[1], 200);
  f.Close();
  if (st) st = tx.Commit();
  // The owner moves to this stock only after the commit; a failed write leaves it as it was.
  if (st) GyosekiOwner = {DataFolder, code, slot};
  return st;
}

platform::Status GyosekiWrite(const store::WriteSubject& shown) {
  if (platform::Status st = store::StockRecordCheck(shown, GyosekiOwner.Code); !st) return st;
  const int32_t slot = shown.Slot();
  // The check above is given only the code, so the slot is compared here. A slot of 0 would put
  // row 1 at record -201 + 3 = -198.
  if (GyosekiOwner.Slot != slot || slot <= 0)
    return store::SubjectRefused("業績表示", "銘柄コード " + std::to_string(shown.Code()) + " (" +
                                               std::to_string(slot) + "番)",
                                 "業績データーの " + std::to_string(GyosekiOwner.Slot) + "番");
  return GyosekiWrite(shown.Code(), slot);
}

void GyosekiSortByDate(int32_t a, int32_t b) {
  store::CombSort(GyosekiBuf, a, b, GyosekiBuf[0],
                  [](const GyosekiRecordType& x, const GyosekiRecordType& y) { return x.Kessanki > y.Kessanki; });
}

// Orders rows by kind with 2, 4 and 6 counted above the forecast dates. They are lifted by 60000
// for the sort and lowered afterwards: 4 becomes 60004, which still fits 16 bits. Empty rows are
// left alone both times.
void GyosekiSortByKind(int32_t a, int32_t b) {
  auto raise = [](uint16_t k) -> uint16_t { return (k == 2 || k == 4 || k == 6) ? static_cast<uint16_t>(60000 + k) : k; };
  auto lower = [](uint16_t k) -> uint16_t { return (k == 60002 || k == 60004 || k == 60006) ? static_cast<uint16_t>(k - 60000) : k; };
  for (int32_t i = a; i <= b; ++i)
    if (GyosekiBuf[i].Kessanki != 0) GyosekiBuf[i].Kubun = raise(GyosekiBuf[i].Kubun);
  store::CombSort(GyosekiBuf, a, b, GyosekiBuf[0],
                  [](const GyosekiRecordType& x, const GyosekiRecordType& y) { return x.Kubun > y.Kubun; });
  for (int32_t i = a; i <= b; ++i)
    if (GyosekiBuf[i].Kessanki != 0) GyosekiBuf[i].Kubun = lower(GyosekiBuf[i].Kubun);
}

void GyosekiSort(int32_t a, int32_t b) {
  GyosekiSortByDate(a, b);
  // Each run of equal periods is then ordered by kind: with periods 100, 100, 120 the first two
  // rows are sorted again and the third, alone, is not. Runs of empty rows are skipped.
  int32_t i = a;
  while (i <= b) {
    int32_t j = i;
    while (j + 1 <= b && GyosekiBuf[j + 1].Kessanki == GyosekiBuf[i].Kessanki) ++j;
    if (GyosekiBuf[i].Kessanki != 0 && j > i) GyosekiSortByKind(i, j);
    i = j + 1;
  }
}

// Clears one of two duplicate rows, judged by Bps and Shihonkin alone. The row with a zero where
// the other has a value goes, and Bps outweighs Shihonkin: with a at 0 and 500 and b at 800 and 0,
// a is cleared. When neither rule decides, a goes.
void GyosekiDupePick(int32_t a, int32_t b) {
  const auto& A = GyosekiBuf[a];
  const auto& B = GyosekiBuf[b];
  const int32_t pa = A.Bps, pb = B.Bps, qa = A.Shihonkin, qb = B.Shihonkin;
  int32_t victim = a;
  if (pa == pb) {
    if (qa == qb) victim = a;
    else if (qa == 0 && qb != 0) victim = a;
    else if (qa != 0 && qb == 0) victim = b;
    else victim = a;
  } else if (qa == qb) {
    if (pa == 0 && pb != 0) victim = a;
    else if (pa != 0 && pb == 0) victim = b;
    else victim = a;
  } else {
    if (pa == 0 && qa == 0) victim = a;
    else if (pb == 0 && qb == 0) victim = b;
    else if (pa == 0) victim = a;
    else if (pb == 0) victim = b;
    else if (qa == 0) victim = a;
    else if (qb == 0) victim = b;
    else victim = a;
  }
  GyosekiRecClear(victim);
}

// Tidies the 100 rows after `base`, which is 0 or 100 so that the two halves never mix. The walk
// runs from the last row down and relies on the sort having put the newest period, and settled
// kinds within it, at the end.
void GyosekiTidy(int32_t base) {
  const int32_t first = base + 1, last = base + 100;
  GyosekiSort(first, last);
  bool latestMet = false;
  for (int32_t d = last; d >= first; --d) {
    auto& D = GyosekiBuf[d];
    // Done before the kinds are looked at, so that a row without sales cannot be taken as the
    // latest settled one.
    if (D.Uriage == 0) GyosekiRecClear(d);
    if (!latestMet) {
      if (D.Kubun == 4) latestMet = true;
      else if (D.Kubun == 2) { D.Kubun = 4; latestMet = true; }
    } else if (D.Kubun == 4) {
      // One latest row has been met already, so an older 4 goes back to 2.
      D.Kubun = 2;
    }
    if (D.Kessanki == 0) {
      GyosekiRecClear(d);
      continue;
    }
    for (int32_t f = d - 1; f >= first; --f) {
      auto& F = GyosekiBuf[f];
      if (F.Kessanki == 0 || F.Kessanki == 1) {
        GyosekiRecClear(f);
        continue;
      }
      // Within one period and kind, a row lacking both Eps and Haitou goes even when its sales or
      // profits differ.
      if (D.Kubun == F.Kubun && D.Kessanki == F.Kessanki && F.Eps == 0 && F.Haitou == 0) {
        GyosekiRecClear(f);
        continue;
      }
      // From here on only rows equal in period and in all three amounts count as duplicates. D may
      // be cleared below; its period is then 0 and it matches none of the remaining rows.
      if (D.Kessanki != F.Kessanki || D.Uriage != F.Uriage || D.Keijo != F.Keijo || D.Rieki != F.Rieki) continue;
      // Eps is compared to one decimal, cut off and not rounded: 12.34 and 12.39 both give 123.
      const bool epsEqual = Eps10(D.Eps) == Eps10(F.Eps);
      if (D.Kubun == F.Kubun) {
        if (epsEqual) {
          if (D.Haitou == F.Haitou) GyosekiDupePick(d, f);
          else if (D.Haitou == 0) GyosekiRecClear(d);
          else if (F.Haitou == 0) GyosekiRecClear(f);
          else GyosekiDupePick(d, f);
        } else {
          if (D.Eps == 0) GyosekiRecClear(d);
          else if (F.Eps == 0) GyosekiRecClear(f);
          else GyosekiDupePick(d, f);
        }
      } else if (epsEqual && D.Haitou == F.Haitou) {
        // When only the kind differs, a settled row replaces a forecast of the same figures.
        if (Settled(D.Kubun)) GyosekiRecClear(f);
        else if (Settled(F.Kubun)) GyosekiRecClear(d);
        else GyosekiDupePick(d, f);
      }
    }
  }
  // Clearing left holes among the rows; sorting again gathers the empty ones together.
  GyosekiSort(first, last);
}
