#pragma once
// Master stock list, named list files and the current list in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct MeigaraRecordType {
  uint16_t Code;              // 0: 9999 ends a list
  store::ShortStr<46> Name;   // 2
  uint8_t Gap49;              // 49
  uint16_t Slot;              // 50: slot in the price, margin and results files
  uint16_t RecNo;             // 52: record number in the master list
  uint8_t Torihiki;           // 54: 1 現物 2 貸借 4 信用, 8/16/32 exchange, 64 TOPIX, 128 日経225
  uint8_t Shijo;              // 55: market segment
  uint8_t Jyotai;             // 56: 1 発注 4 低位 8 上場停止 16 除外 32 出来申さず 64 表示保留 128 仮置
  uint8_t Hoyu;               // 57: 1 保有 2 信売 4 信買 8 元保有 16 過去保有 32/64/128 groups
  uint8_t UserList;           // 58
  uint8_t Flags59;            // 59: 1 待機 4 表示 released 8 刮目銘柄
  uint16_t Tani;              // 60: trading unit
  uint16_t SayaNo;            // 62
  int32_t Jika;               // 64: latest close
  uint8_t GyosekiKubun;       // 68
  uint8_t Kouho;              // 69: 4 売候補 8 買候補 64 注目 128 表示
  uint8_t ScreenMark;         // 70
  uint8_t FaiFlags1;          // 71: Fai marks (the Fai list's columns 17-20, 30-32)
  uint8_t FaiFlags2;          // 72: Fai marks (columns 21-26)
  uint8_t FaiFlags3;          // 73: 1 十字, 2/4/8 連続陽線, 16 ２連陰線, 128 債務超過
  uint8_t SinyoListFlags;     // 74: 16 天底買, 32 天底売, 64 信用売銘柄, 128 信用買銘柄
  uint8_t Flags75;            // 75
  uint8_t Val76[3];           // 76
  uint8_t Trend;              // 79
  uint16_t CalcDate;          // 80
  uint8_t HeikinTrend[3];     // 82: Day, Week, Month
  uint8_t SihyoDay[2];        // 85
  uint8_t SihyoWeek[2];       // 87
  uint8_t SihyoMonth[2];      // 89
  uint8_t HeikinTurnDay;      // 91
  uint8_t Parabolic;          // 92
  uint8_t Flags93;            // 93
  uint8_t Val94;              // 94
  uint8_t SayaFlag;           // 95: 1 pair candidate, 2 leg of a held pair
  uint8_t QvzSignal;          // 96
  uint8_t Val97;              // 97
  int16_t Val98;              // 98: own channel width %
  uint8_t Val100[2];          // 100: [0] point-and-figure signals
  int16_t DekizuNissu;        // 102
  uint8_t Val104;              // 104
  uint8_t HendoCount;          // 105
  uint8_t Val106[2];           // 106
  int32_t Val108;             // 108: linear target price
  float SoutaiValue;          // 112
  int32_t SafetyBairitu;      // 116
  uint8_t Val120;             // 120
  uint8_t HeikinTurnWeek;     // 121
  uint8_t Val122[2];          // 122
  int32_t YutaiMonths;        // 124
  int32_t Val128;             // 128
  uint16_t Val132;            // 132
  uint8_t Val134[2];          // 134
  int32_t SortKey;            // 136
  uint8_t KairiDay;           // 140
  uint8_t HeikinTurnMonth;    // 141
  uint8_t Val142[2];          // 142: screen values
  uint32_t KairiWeek;         // 144
  uint32_t KairiMonth;        // 148
  float RecioValue;           // 152
  float PnCR;                 // 156: price to net cash per share
  float PBR;                  // 160
  float PER;                  // 164
  float HaitouRimawari;       // 168
  float Val172;               // 172
};
#pragma pack(pop)
static_assert(sizeof(MeigaraRecordType) == 176);
static_assert(offsetof(MeigaraRecordType, Code) == 0);
static_assert(offsetof(MeigaraRecordType, Name) == 2);
static_assert(offsetof(MeigaraRecordType, Slot) == 50);
static_assert(offsetof(MeigaraRecordType, RecNo) == 52);
static_assert(offsetof(MeigaraRecordType, Torihiki) == 54);
static_assert(offsetof(MeigaraRecordType, Shijo) == 55);
static_assert(offsetof(MeigaraRecordType, Jyotai) == 56);
static_assert(offsetof(MeigaraRecordType, Hoyu) == 57);
static_assert(offsetof(MeigaraRecordType, UserList) == 58);
static_assert(offsetof(MeigaraRecordType, Flags59) == 59);
static_assert(offsetof(MeigaraRecordType, Tani) == 60);
static_assert(offsetof(MeigaraRecordType, SayaNo) == 62);
static_assert(offsetof(MeigaraRecordType, Jika) == 64);
static_assert(offsetof(MeigaraRecordType, GyosekiKubun) == 68);
static_assert(offsetof(MeigaraRecordType, Kouho) == 69);
static_assert(offsetof(MeigaraRecordType, ScreenMark) == 70);
static_assert(offsetof(MeigaraRecordType, FaiFlags1) == 71);
static_assert(offsetof(MeigaraRecordType, FaiFlags2) == 72);
static_assert(offsetof(MeigaraRecordType, FaiFlags3) == 73);
static_assert(offsetof(MeigaraRecordType, SinyoListFlags) == 74);
static_assert(offsetof(MeigaraRecordType, Flags75) == 75);
static_assert(offsetof(MeigaraRecordType, Trend) == 79);
static_assert(offsetof(MeigaraRecordType, CalcDate) == 80);
static_assert(offsetof(MeigaraRecordType, HeikinTrend) == 82);
static_assert(offsetof(MeigaraRecordType, SihyoDay) == 85);
static_assert(offsetof(MeigaraRecordType, SihyoWeek) == 87);
static_assert(offsetof(MeigaraRecordType, SihyoMonth) == 89);
static_assert(offsetof(MeigaraRecordType, HeikinTurnDay) == 91);
static_assert(offsetof(MeigaraRecordType, Parabolic) == 92);
static_assert(offsetof(MeigaraRecordType, Flags93) == 93);
static_assert(offsetof(MeigaraRecordType, SayaFlag) == 95);
static_assert(offsetof(MeigaraRecordType, QvzSignal) == 96);
static_assert(offsetof(MeigaraRecordType, Val98) == 98);
static_assert(offsetof(MeigaraRecordType, DekizuNissu) == 102);
static_assert(offsetof(MeigaraRecordType, HendoCount) == 105);
static_assert(offsetof(MeigaraRecordType, Val108) == 108);
static_assert(offsetof(MeigaraRecordType, SoutaiValue) == 112);
static_assert(offsetof(MeigaraRecordType, SafetyBairitu) == 116);
static_assert(offsetof(MeigaraRecordType, HeikinTurnWeek) == 121);
static_assert(offsetof(MeigaraRecordType, YutaiMonths) == 124);
static_assert(offsetof(MeigaraRecordType, SortKey) == 136);
static_assert(offsetof(MeigaraRecordType, KairiDay) == 140);
static_assert(offsetof(MeigaraRecordType, HeikinTurnMonth) == 141);
static_assert(offsetof(MeigaraRecordType, Val142) == 142);
static_assert(offsetof(MeigaraRecordType, KairiWeek) == 144);
static_assert(offsetof(MeigaraRecordType, KairiMonth) == 148);
static_assert(offsetof(MeigaraRecordType, RecioValue) == 152);
static_assert(offsetof(MeigaraRecordType, PnCR) == 156);
static_assert(offsetof(MeigaraRecordType, PBR) == 160);
static_assert(offsetof(MeigaraRecordType, PER) == 164);
static_assert(offsetof(MeigaraRecordType, HaitouRimawari) == 168);
static_assert(offsetof(MeigaraRecordType, Val172) == 172);

constexpr int MeigaraListMax = 5500;
constexpr int MeigaraNotFound = 9999;

// The current list; the current stock (CurMeigaraCode, CurMeigaraSlot) is in
// app/AppState.h, its place in the list out of the stores' reach.
struct ListStateType {
  // Entries 1..MeigaraCount; entry 0 is the sorts' swap slot, entry
  // MeigaraCount+1 usually the end record.
  store::OffsetArray<MeigaraRecordType, -1, MeigaraListMax + 1> MeigaraList;
  int32_t MeigaraCount = 0;
  std::string ListTitle = "活動銘柄";
  std::string PrevListTitle;  // title of the list saved to "Temp.Dat"
  // The last load of the master list read it whole (MasterRead), or failed:
  // MasterUnread then holds that failure (the file and the cause), the list
  // in hand is no list of the file's, and every save of the master list
  // refuses until a load reads it whole again.
  bool MasterRead = false;
  platform::Status MasterUnread;
};
inline ListStateType ListState;
inline const app::StateReset ListStateReset{"store/ListIO", [] { app::Renew(ListState); }, app::AtFolderChange::LetGoAll()};
inline auto& MeigaraList = ListState.MeigaraList;
inline int32_t& MeigaraCount = ListState.MeigaraCount;
inline std::string& ListTitle = ListState.ListTitle;
inline std::string& PrevListTitle = ListState.PrevListTitle;

// File names in the data folder.
extern const char* const MeigaraListFileName;   // "銘柄List070615.dat"
extern const char* const MeigaraNewFileName;    // "銘柄New.dat"
extern const char* const MeigaraOldFileName;    // "銘柄ListOld.dat"
extern const char* const TempListFileName;      // "Temp.Dat"
std::string MeigaraListPath();
std::string TempListPath();

// The master list: entry i is record i, and its record number is set to i.
// Loads open the file read-only; a missing file is an empty list. A file
// that cannot be looked at, or a read error, is a failure naming the file,
// and the list in hand (entries and count) stays as it was: a list is in
// memory whole or not at all. After such a failure the list in hand counts
// as not read from the master list: every save of the master list (the
// saves below, MeigaraListFileSave of its path) refuses, naming the file and
// the cause, until a load reads it whole.
platform::Status MeigaraListLoad();
// Ok when the last load of the master list in the data folder in use read
// it whole, so that the list in hand was the file's list; a failure naming
// the master list when that load failed (with its cause) or when no load has
// read it since the data folder was entered. What walks the list in hand as
// the master list (a posting renumbering the stocks of the list) asks it first.
platform::Status MeigaraListReadCheck();

// ---- what a window or a run writes -----------------------------------------------------------
// The master list of the data folder in use, as a run over the whole list
// names it (store::WholeListSubject(MeigaraListPath())).
// Ok when `list` names the master list of the data folder in use.
platform::Status MeigaraListSubjectCheck(const store::WriteSubject& list);
// The list in hand written for a run over the list: entries 1..MeigaraCount
// over their own records: an entry goes to its record number when that
// record holds its code, else to the record of its code; a stock the file
// does not hold (one deleted since the list was made) is not written, so
// that no save writes one stock over another or brings a deleted one back.
// Entries that are no stocks are not written; an end entry is written at its
// record number and ends the save (and the master list there). Into a master
// list without stocks each entry goes to its record number.
platform::Status MeigaraListSave(const store::WriteSubject& list);
// The list in memory, read from the master list and grown by new stocks,
// becomes the master list: entry i as record i (its record number i) up to
// the first end entry; an end record follows only where the file held a
// stock record behind the list's end. Refused, with nothing written, when the
// file holds a stock the list does not.
platform::Status MeigaraListSaveWhole(const store::WriteSubject& list);
// Entry i of the list in hand saved by the same rule, for a run over the list.
platform::Status MeigaraRecSave(const store::WriteSubject& list, int32_t i);
// The list entry of a window's stock: found by the stock's code in the list
// in hand (never by the list position); nullptr when the list in hand does
// not hold it, or holds it at another slot than the subject's.
MeigaraRecordType* MeigaraEntryOf(const store::WriteSubject& stock);
// The entry of a window's stock written over its own record of the master
// list: refused, naming the stock, when the subject's folder is not the one
// in use, the stock was deleted since the window was filled, or the list in
// hand does not hold it.
platform::Status MeigaraRecSave(const store::WriteSubject& stock);
// A list kept while the master list may have changed (marks set on a stock,
// a stock deleted and the records after it moved up): each entry becomes its
// stock's record in the master list as it now stands, with that record's
// number; the stocks the master list no longer holds leave it. Only the
// list's order and membership are kept, so that a later save writes nothing
// older over the master list. Without a master list nothing changes.
platform::Status MeigaraListFromMaster(std::vector<MeigaraRecordType>& entries);
// A list kept in a file (the scratch copy "Temp.Dat") read back as the list
// in hand, its entries taken from the master list as MeigaraListFromMaster
// does. A read error fails and the list in hand stays as it was.
platform::Status MeigaraListKeptLoad(const std::string& path);
// Entry i read again from its own record (found by its code when the records
// moved); a read error fails; past the end: ignored.
platform::Status MeigaraRecLoad(int32_t i);
platform::Status MeigaraListFileLoad(const std::string& path);  // as MeigaraListLoad
platform::Status MeigaraListFileSave(const std::string& path);

int32_t MeigaraIndexSearch(int32_t code);
int32_t MeigaraIndexFind(int32_t code);
int32_t MeigaraNameFind(const std::string& name);

void MeigaraSortByName(int32_t a, int32_t b);
void MeigaraSortByCode(int32_t a, int32_t b);
void MeigaraSortBySayaNo(int32_t a, int32_t b, uint8_t flag);
void MeigaraSortByRimawari(int32_t a, int32_t b, uint8_t flag);
void MeigaraSortBySoutai(int32_t a, int32_t b, uint8_t flag);
void MeigaraSortByRecio(int32_t a, int32_t b, uint8_t flag);
void MeigaraSortByKey(int32_t a, int32_t b, uint8_t flag);

void MeigaraRecClear(int32_t i);
std::string GyosyuName(int32_t number);
platform::Status MeigaraListMigrate();
