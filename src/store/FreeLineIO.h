#pragma once
// Free-line file "RegFreeLine.dat": 50 lines per stock code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct FreeLineRecordType {
  int32_t DrawDate;    // 0: 0 = empty slot
  int32_t StartDate;   // 4
  int32_t StartPrice;  // 8
  int32_t EndDate;     // 12
  int32_t EndPrice;    // 16
  uint32_t Color;      // 20
  int32_t Width;       // 24
};
#pragma pack(pop)
static_assert(sizeof(FreeLineRecordType) == 28);
static_assert(offsetof(FreeLineRecordType, DrawDate) == 0);
static_assert(offsetof(FreeLineRecordType, StartDate) == 4);
static_assert(offsetof(FreeLineRecordType, StartPrice) == 8);
static_assert(offsetof(FreeLineRecordType, EndDate) == 12);
static_assert(offsetof(FreeLineRecordType, EndPrice) == 16);
static_assert(offsetof(FreeLineRecordType, Color) == 20);
static_assert(offsetof(FreeLineRecordType, Width) == 24);

constexpr int FreeLineMax = 50;
struct FreeLineStateType {
  // Entry 0 is the scratch and swap record, 1..50 the lines of one code.
  FreeLineRecordType FreeLineTable[FreeLineMax + 1];
  FreeLineRecordType FreeLineTable2[FreeLineMax + 1];
  platform::RecordFile FreeLineFile;
  platform::RecordFile FreeLineFile2;
  // Whose lines FreeLineTable holds: the stock it was read for (or last
  // written to) and the data folder of then; 0: nobody's (start values).
  int32_t Owner = 0;
  std::string OwnerFolder;
};
inline FreeLineStateType FreeLineState;
inline const app::StateReset FreeLineStateReset{"store/FreeLineIO", [] { app::Renew(FreeLineState); }, app::AtFolderChange::LetGoAll()};
inline auto& FreeLineTable = FreeLineState.FreeLineTable;
inline auto& FreeLineTable2 = FreeLineState.FreeLineTable2;
inline platform::RecordFile& FreeLineFile = FreeLineState.FreeLineFile;
inline platform::RecordFile& FreeLineFile2 = FreeLineState.FreeLineFile2;

extern const char* const FreeLineFileName;  // "RegFreeLine.dat"
std::string FreeLinePath();

platform::Status FreeLineFileOpen();
platform::Status FreeLineLoad(int32_t code);
// The lines in hand written as the subject's stock's lines: refused, naming
// both, when they are another stock's (read for another code, or in another
// data folder) or the subject fails its folder check. Lines read for nobody
// yet become the subject's.
platform::Status FreeLineSave(const store::WriteSubject& subject);
// The second table (cleared for a new listing) written for the subject's stock.
platform::Status FreeLineTable2Save(const store::WriteSubject& subject);
void FreeLineClear(int32_t a, int32_t b);
void FreeLineSort(int32_t a, int32_t b);
// First installation: 50 empty lines for every code 1001..9999. Progress is
// drawn on the given canvas (the main window's); nullptr draws nothing.
platform::Status FreeLineFileCreate(platform::Canvas* canvas);
// The same file made at `path` (a name of its own, placed by its caller).
platform::Status FreeLineFileCreateAt(platform::Canvas* canvas, const std::string& path);
