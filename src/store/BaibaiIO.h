#pragma once
// Trade record file "売買070920.dat" in the book folder: 14 records per code.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Canvas.h"
#include "platform/Files.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct BaibaiRecordType {
  union {                        // 0: trade date; record 14: owner code
    uint16_t Hizuke;
    uint16_t Kijitu;
  };
  uint8_t Pad2[2];               // 2
  int32_t Kabuka;                // 4: hundredths of yen
  uint16_t Kabusu;               // 8
  uint8_t Kubun;                 // 10: bit flags
  uint8_t Yobi11;                // 11
  int32_t Yobi12;                // 12
  store::ShortStr<12> SetteiMei; // 16
  store::ShortStr<6> SetteiMei2; // 29
  uint8_t Koza;                  // 36
  union {                        // 37: 1 = counted in the totals
    uint8_t Syukei;
    uint8_t Kasan;
  };
  uint8_t Pad38[2];              // 38
  int32_t Kabuka2;               // 40: whole yen
  uint8_t Kityo;                 // 44
  uint8_t Yobi45;                // 45
  union {                        // 46: 1 solid line, 2 partial dotted line
    uint8_t Senbiki;
    uint8_t LineFlags;
  };
  uint8_t Yobi47;                // 47
};
#pragma pack(pop)
static_assert(sizeof(BaibaiRecordType) == 48);
static_assert(offsetof(BaibaiRecordType, Hizuke) == 0);
static_assert(offsetof(BaibaiRecordType, Kabuka) == 4);
static_assert(offsetof(BaibaiRecordType, Kabusu) == 8);
static_assert(offsetof(BaibaiRecordType, Kubun) == 10);
static_assert(offsetof(BaibaiRecordType, Yobi11) == 11);
static_assert(offsetof(BaibaiRecordType, Yobi12) == 12);
static_assert(offsetof(BaibaiRecordType, SetteiMei) == 16);
static_assert(offsetof(BaibaiRecordType, SetteiMei2) == 29);
static_assert(offsetof(BaibaiRecordType, Koza) == 36);
static_assert(offsetof(BaibaiRecordType, Syukei) == 37);
static_assert(offsetof(BaibaiRecordType, Kabuka2) == 40);
static_assert(offsetof(BaibaiRecordType, Kityo) == 44);
static_assert(offsetof(BaibaiRecordType, Yobi45) == 45);
static_assert(offsetof(BaibaiRecordType, Senbiki) == 46);
static_assert(offsetof(BaibaiRecordType, Yobi47) == 47);

constexpr int BaibaiBlockSize = 14;
constexpr uint32_t BaibaiMaxKabusu = 65535;
struct BaibaiStateType {
  // [0] the sort's swap slot, [1..5] buys, [6..10] sells, [11..14] order targets.
  BaibaiRecordType BaibaiBlock[BaibaiBlockSize + 1];
  platform::RecordFile BaibaiFile;
  // The stock the block in hand was last read for: an empty block names no
  // owner of its own, so this tells whose emptiness it is.
  int32_t ReadFor = 0;
};
inline BaibaiStateType BaibaiState;
inline const app::StateReset BaibaiStateReset{"trade/BaibaiIO", [] { app::Renew(BaibaiState); }, app::AtFolderChange::LetGoAll()};
inline auto& BaibaiBlock = BaibaiState.BaibaiBlock;
inline platform::RecordFile& BaibaiFile = BaibaiState.BaibaiFile;

extern const char* const BaibaiFileName;  // "売買070920.dat"
std::string BaibaiPath();                 // in TamaKirokuFolder

platform::Status BaibaiFileOpen();
void BaibaiClear(int32_t first, int32_t last);
// The block of the code; gives the code the block belongs to (0 none).
// Opens the file read-only (unreadable records read as empty).
platform::Result<uint16_t> BaibaiRead(int32_t code);
// The block written as a window's subject's stock's block: refused, naming
// both, when the subject's folder is not the one in use or the block in hand
// is another stock's; nothing is written then, nor when the file cannot be
// written.
platform::Status BaibaiWrite(const store::WriteSubject& subject);
// The stock whose block is in hand: its owner, else the stock it was read
// for (an empty block); 0 when neither is known.
int32_t BaibaiBlockCode();
void BaibaiSort(int32_t first, int32_t last);
void BaibaiDupClear();
// The block, sorted, written for a window's subject (BaibaiWrite(subject)).
platform::Status BaibaiSave(const store::WriteSubject& subject);
platform::Status BaibaiFileMake(platform::Canvas* canvas);
// The same file made at `path` (a name of its own, placed by its caller).
platform::Status BaibaiFileMakeAt(platform::Canvas* canvas, const std::string& path);
// Stores a share count; a count outside 0..65535 is refused with the message
// the caller tells (under kBaibaiCaption) and leaves the record as it was.
platform::Status BaibaiKabusuSet(BaibaiRecordType& rec, int64_t shares);
// The caption the trade records' messages are shown under.
inline constexpr const char* kBaibaiCaption = "売買データー";
