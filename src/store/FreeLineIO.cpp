/*
 * Reads, writes and sorts the block of 50 lines that each stock code has in one fixed-record file,
 * and can build that file with empty lines. Lines pass through the shared FreeLineTable: a load
 * fills it and records the code and data folder as its owner, and a save for a subject checks that
 * owner before writing and records the subject as owner afterwards. The second table has its own
 * file handle and save, but no recorded owner. Saving closes the handle it used.
 */
#include "store/FreeLineIO.h"

#include <cstring>

#include "app/AppState.h"
#include "store/CombSort.h"
#include "store/StoreCommon.h"
#include "store/RecordWrites.h"

const char* const FreeLineFileName = "RegFreeLine.dat";

namespace {
constexpr size_t kRec = sizeof(FreeLineRecordType);

platform::Status OpenInto(platform::RecordFile& f) {
  f.SetRecordSize(kRec);
  return f.OpenOrCreate(FreeLinePath());
}

int64_t RecNo(int32_t code, int32_t i) { return static_cast<int64_t>(code - 1001) * FreeLineMax + i; }

platform::Status SaveTable(platform::RecordFile& f, const FreeLineRecordType* table, int32_t code) {
  // the file made with the lines, or neither (a save refused leaves no file made for it)
  platform::Transaction tx;
  if (platform::Status st = OpenInto(f); !st) return st;
  const platform::Status st = f.WriteMany(RecNo(code, 1), &table[1], FreeLineMax);
  f.Close();
  return st ? tx.Commit() : st;
}
}  // namespace

std::string FreeLinePath() { return DataFolder + FreeLineFileName; }

platform::Status FreeLineFileOpen() { return OpenInto(FreeLineFile); }

void FreeLineClear(int32_t a, int32_t b) {
  if (a < 0) a = 0;
  if (b > FreeLineMax) b = FreeLineMax;
  for (int32_t i = a; i <= b; ++i) std::memset(static_cast<void*>(&FreeLineTable[i]), 0, kRec);
  if (a <= 1 && b >= FreeLineMax) FreeLineState.Owner = 0;  // cleared whole: nobody's lines
}

platform::Status FreeLineLoad(int32_t code) {
  // A line that cannot be read (an I/O error, not the end of the file) fails
  // the load and leaves the table in hand as it was.
  FreeLineRecordType kept[FreeLineMax + 1];
  std::memcpy(static_cast<void*>(kept), FreeLineTable, sizeof kept);
  FreeLineClear(0, FreeLineMax);
  // Lines past the end of the file are read, and written, empty.
  platform::Status repaired;
  const platform::Status read = store::ReadBlockOrEnd(
      FreeLineFile, FreeLinePath(), FreeLineTable, kRec, FreeLineMax, [code](int32_t i) { return RecNo(code, i); },
      [](int32_t i) { std::memset(static_cast<void*>(&FreeLineTable[i]), 0, kRec); }, repaired);
  if (!read) {
    std::memcpy(static_cast<void*>(FreeLineTable), kept, sizeof kept);
    return read;
  }
  // Set after the read because the clear above reset the owner to 0. A failure held in `repaired`
  // is returned with the table already filled and owned.
  FreeLineState.Owner = code;
  FreeLineState.OwnerFolder = DataFolder;
  return repaired;
}

platform::Status FreeLineSave(int32_t code) { return SaveTable(FreeLineFile, FreeLineTable, code); }

platform::Status FreeLineSave(const store::WriteSubject& subject) {
  if (platform::Status st = store::StockRecordCheck(subject, FreeLineState.Owner, true); !st) return st;
  // Lines that are nobody's have no folder to compare, so only owned ones are checked.
  if (FreeLineState.Owner != 0)
    if (platform::Status st = store::HeldFolderCheck(FreeLineState.OwnerFolder); !st) return st;
  if (platform::Status st = SaveTable(FreeLineFile, FreeLineTable, subject.Code()); !st) return st;
  FreeLineState.Owner = subject.Code();
  FreeLineState.OwnerFolder = DataFolder;
  return {};
}

platform::Status FreeLineTable2Save(const store::WriteSubject& subject) {
  // With no owner kept for this table, the subject's own code stands in for it.
  if (platform::Status st = store::StockRecordCheck(subject, subject.Code()); !st) return st;
  return SaveTable(FreeLineFile2, FreeLineTable2, subject.Code());
}

platform::Status FreeLineTable2Save(int32_t code) { return SaveTable(FreeLineFile2, FreeLineTable2, code); }

void FreeLineSort(int32_t a, int32_t b) {
  // A line that starts and ends at the same point is blanked first, in all 50 entries whatever a
  // and b are.
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    const auto& l = FreeLineTable[i];
    if (l.StartDate == l.EndDate && l.StartPrice == l.EndPrice)
      std::memset(static_cast<void*>(&FreeLineTable[i]), 0, kRec);
  }
  if (a < 1) a = 1;
  if (b > FreeLineMax) b = FreeLineMax;
  store::CombSort(FreeLineTable, a, b, FreeLineTable[0],
                  [](const FreeLineRecordType& x, const FreeLineRecordType& y) { return y.DrawDate > x.DrawDate; });
}

platform::Status FreeLineFileCreate(platform::Canvas* canvas) { return FreeLineFileCreateAt(canvas, FreeLinePath()); }

platform::Status FreeLineFileCreateAt(platform::Canvas* canvas, const std::string& path) {
  std::memset(static_cast<void*>(&FreeLineTable[0]), 0, kRec);
  FreeLineRecordType empty[FreeLineMax];
  std::memset(static_cast<void*>(empty), 0, sizeof(empty));
  const auto open = [&path] {
    FreeLineFile.SetRecordSize(kRec);
    return FreeLineFile.OpenOrCreate(path);
  };
  const platform::Status st = store::BuildPerCodeFile(
      canvas, "任意線データーＦｉｌｅの作成。　　　　　　", open,
      [&](int32_t code) { return FreeLineFile.WriteMany(RecNo(code, 1), empty, FreeLineMax); });
  // The shared handle is closed on success and failure alike, so it does not stay on `path`.
  FreeLineFile.Close();
  return st;
}
