#include "store/FreeLineIO.h"

#include <cstring>

#include "app/AppState.h"
#include "store/CombSort.h"
#include "store/StoreCommon.h"

const char* const FreeLineFileName = "RegFreeLine.dat";

namespace {
constexpr size_t kRec = sizeof(FreeLineRecordType);

void OpenInto(platform::RecordFile& f) {
  f.SetRecordSize(kRec);
  platform::ThrowIfFailed(f.OpenOrCreate(FreeLinePath()));
}

int64_t RecNo(int32_t code, int32_t i) { return static_cast<int64_t>(code - 1001) * FreeLineMax + i; }

void SaveTable(platform::RecordFile& f, const FreeLineRecordType* table, int32_t code) {
  platform::ThrowIfFailed(f.WriteMany(RecNo(code, 1), &table[1], FreeLineMax));
  f.Close();
}
}  // namespace

std::string FreeLinePath() { return DataFolder + FreeLineFileName; }

void FreeLineFileOpen() { OpenInto(FreeLineFile); }
void FreeLineFileOpen2() { OpenInto(FreeLineFile2); }

void FreeLineClear(int32_t a, int32_t b) {
  if (a < 0) a = 0;
  if (b > FreeLineMax) b = FreeLineMax;
  for (int32_t i = a; i <= b; ++i) std::memset(static_cast<void*>(&FreeLineTable[i]), 0, kRec);
}

void FreeLineLoad(int32_t code) {
  FreeLineClear(0, FreeLineMax);
  FreeLineFileOpen();
  platform::Transaction repair;  // lines rewritten as empty, in one step
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    if (!FreeLineFile.Read(RecNo(code, i), &FreeLineTable[i])) {
      std::memset(static_cast<void*>(&FreeLineTable[i]), 0, kRec);
      platform::ThrowIfFailed(FreeLineFile.Write(RecNo(code, i), &FreeLineTable[i]));
    }
  }
  platform::ThrowIfFailed(repair.Commit());
  FreeLineFile.Close();
}

void FreeLineSave(int32_t code) {
  FreeLineFileOpen();
  SaveTable(FreeLineFile, FreeLineTable, code);
}

void FreeLineTable2Save(int32_t code) {
  FreeLineFileOpen2();
  SaveTable(FreeLineFile2, FreeLineTable2, code);
}

void FreeLineSort(int32_t a, int32_t b) {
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

void FreeLineFileCreate(platform::Canvas* canvas) {
  std::memset(static_cast<void*>(&FreeLineTable[0]), 0, kRec);
  FreeLineRecordType empty[FreeLineMax];
  std::memset(static_cast<void*>(empty), 0, sizeof(empty));
  store::BuildPerCodeFile(canvas, "任意線データーＦｉｌｅの作成。　　　　　　", FreeLineFileOpen, [&](int32_t code) {
    platform::ThrowIfFailed(FreeLineFile.WriteMany(RecNo(code, 1), empty, FreeLineMax));
  });
  FreeLineFile.Close();
}
