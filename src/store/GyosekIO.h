#pragma once
// Company results files "業績_N.DAT": 200 result rows per stock slot.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Files.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct GyosekiRecordType {
  uint16_t Kessanki;       // 0: settlement period (day number); 0 = empty row
  uint16_t Kubun;          // 2: 2 past settled, 4 latest settled, 6 import marker, >10 forecast date
  int32_t Uriage;          // 4
  int32_t Keijo;           // 8
  int32_t Rieki;           // 12
  float Eps;               // 16
  float Haitou;            // 20
  float Renpi;             // 24
  int32_t Bps;             // 28
  uint8_t Val32;           // 32
  uint8_t Seiseki;         // 33: grade of the row 0..9
  uint8_t Gap34[2];        // 34
  int32_t Shihonkin;       // 36: capital in millions (negative: minus hundreds of millions)
  union {                  // 40
    int32_t Shainsu;       // employees (negative: minus hundreds)
    int32_t YomikomiKubun; // the same field as the importers name it
  };
  uint16_t Val44;          // 44
  uint8_t Gap46[2];        // 46
  float JikoShihonHi;      // 48
};
#pragma pack(pop)
static_assert(sizeof(GyosekiRecordType) == 52);
static_assert(offsetof(GyosekiRecordType, Kessanki) == 0);
static_assert(offsetof(GyosekiRecordType, Kubun) == 2);
static_assert(offsetof(GyosekiRecordType, Uriage) == 4);
static_assert(offsetof(GyosekiRecordType, Keijo) == 8);
static_assert(offsetof(GyosekiRecordType, Rieki) == 12);
static_assert(offsetof(GyosekiRecordType, Eps) == 16);
static_assert(offsetof(GyosekiRecordType, Haitou) == 20);
static_assert(offsetof(GyosekiRecordType, Renpi) == 24);
static_assert(offsetof(GyosekiRecordType, Bps) == 28);
static_assert(offsetof(GyosekiRecordType, Seiseki) == 33);
static_assert(offsetof(GyosekiRecordType, Shihonkin) == 36);
static_assert(offsetof(GyosekiRecordType, YomikomiKubun) == 40);
static_assert(offsetof(GyosekiRecordType, Shainsu) == 40);
static_assert(offsetof(GyosekiRecordType, JikoShihonHi) == 48);

// Whose rows GyosekiBuf holds: the stock and slot they were read for (or
// last written to) and the data folder of then. A buffer cleared whole
// holds nobody's rows (Code 0).
struct GyosekiOwnerType {
  std::string Folder;
  int32_t Code = 0;
  int32_t Slot = 0;
};

struct GyosekiStateType {
  // Entries 1..100 non-consolidated, 101..200 consolidated; 0 the swap slot.
  GyosekiRecordType GyosekiBuf[201];
  // [0] the file of the current code, [1..9] the nine files opened together.
  platform::RecordFile GyosekiFiles[10];
  GyosekiOwnerType Owner;
};
inline GyosekiStateType GyosekiState;
inline const app::StateReset GyosekiStateReset{"store/GyosekIO", [] { app::Renew(GyosekiState); }, app::AtFolderChange::LetGoAll()};
inline auto& GyosekiBuf = GyosekiState.GyosekiBuf;
inline auto& GyosekiFiles = GyosekiState.GyosekiFiles;
inline GyosekiOwnerType& GyosekiOwner = GyosekiState.Owner;

std::string GyosekiFilePath(int32_t groupNo);  // "業績_" + N + ".DAT"
platform::Status GyosekiFileOpen(int32_t code);
platform::Status GyosekiFileOpenNo(int32_t groupNo);

// flags: bit 1 non-consolidated rows present, bit 2 consolidated rows present.
// The rows read are the stock's: GyosekiOwner names it.
platform::Status GyosekiRead(int32_t code, int32_t slot, uint8_t& flags);
// Rows 1..200 written into the block of the stock a window shows (`shown`:
// its folder, code and slot). Refused, naming both stocks, when the rows in
// hand are another stock's (read for another code or slot, or in another
// data folder): rows that belong to nobody yet (cleared whole) become the
// stock's.
platform::Status GyosekiWrite(const store::WriteSubject& shown);
void GyosekiRecClear(int32_t i);
// Clears entries a..b; a clear of every row (1..200) leaves the rows nobody's.
void GyosekiClear(int32_t a, int32_t b);
void GyosekiSortByDate(int32_t a, int32_t b);
void GyosekiSortByKind(int32_t a, int32_t b);
void GyosekiSort(int32_t a, int32_t b);
void GyosekiDupePick(int32_t a, int32_t b);
void GyosekiTidy(int32_t base);
