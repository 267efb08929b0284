#pragma once
// Pair settings "鞘定数180101.Dat" and pair-list files (".TRY" in the pair folder).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/State.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct SayaTeisuRecordType {
  int32_t RecordNo;                 // 0
  uint8_t DispFlags;                // 4
  uint8_t Gap5[11];                 // 5
  uint8_t HeikinSelect;             // 16
  uint8_t Gap17[3];                 // 17
  int32_t QvzUltraShort;            // 20
  int32_t QvzShort;                 // 24
  int32_t QvzMedium;                // 28
  int32_t QvzLong;                  // 32
  int32_t QvzUltraLong;             // 36
  uint8_t ChartKindFlags;           // 40
  uint8_t ParabolicFlags;           // 41
  uint8_t StcasFlags;               // 42
  uint8_t RciFlags;                 // 43
  int32_t StcasShort;               // 44
  int32_t StcasLong;                // 48
  uint8_t BollingerFlags;           // 52
  uint8_t Gap53[3];                 // 53
  int32_t BollingerShort;           // 56
  float BollingerFactor;            // 60
  int32_t BollingerLong;            // 64
  uint8_t ListFlags;                // 68
  uint8_t MacdFlags;                // 69
  uint8_t Gap70[2];                 // 70
  int32_t MacdShort;                // 72
  int32_t MacdLong;                 // 76
  int32_t MacdSignal;               // 80
  int32_t Val84;                    // 84
  uint8_t OutputFlags;              // 88
  uint8_t ShikakeFlags;             // 89
  uint8_t RecordKind;               // 90
  uint8_t MasiDamaFlags;            // 91
  uint8_t KessaiFlags;              // 92
  uint8_t TettaiFlags;              // 93
  uint8_t Gap94[2];                 // 94
  int32_t SimStartDate;             // 96
  int32_t SimEndDate;               // 100
  int32_t TenpaiDate;               // 104
  int32_t TorikumiDays;             // 108
  int32_t KotenKikan;               // 112
  int32_t LossRecoverDays;          // 116
  int32_t MokuhyoRatio;             // 120
  int32_t Teiri1;                   // 124
  int32_t Teiri2;                   // 128
  int32_t Nenri1;                   // 132
  int32_t Nenri2;                   // 136
  int32_t MasiDamaRatio;            // 140
  int32_t SongiriRatio;             // 144
  uint8_t MasiDamaCount;            // 148
  store::ShortStr<50> Preset1Name;  // 149
  store::ShortStr<50> Preset2Name;  // 200
  uint8_t Gap251;                   // 251
  int32_t SayaRangeRatioMax;        // 252
  int32_t ParabolicStep;            // 256
  int32_t ParabolicLimit;           // 260
  uint8_t RecordOptions;            // 264
  uint8_t TenpaiOptions;            // 265
  uint8_t KensyutuLists;            // 266
  uint8_t KensyutuShikakeFlags;     // 267
  uint8_t KumiawaseHou;             // 268
  uint8_t TekikakuUniverse;         // 269
  uint8_t Val270[2];                // 270
  int32_t Val272;                   // 272
  int32_t TaniKingakuClass;         // 276
  float Val280;                     // 280
  int32_t TouhiBairitsu;            // 284
  int32_t Val288;                   // 288
  int32_t Val292[2];                // 292
  int32_t Val300[2];                // 300
  int32_t Val308[2];                // 308
  int32_t Val316;                   // 316
  int32_t Val320;                   // 320
  int32_t StopLossOrderRatio;       // 324
  int32_t Val328[3];                // 328
  uint8_t Unused340[4];             // 340
  uint8_t Val344;                   // 344
  uint8_t Unused345;                // 345
  uint8_t RciShort;                 // 346
  uint8_t RciLong;                  // 347
  uint8_t Val348;                   // 348
  uint8_t Gap349[3];                // 349
  int32_t Val352[5];                // 352
  store::ShortStr<10> Texts372[5];  // 372
  uint8_t Gap427;                   // 427
};

// Record 0 of a pair-list file, written again after the last pair.
struct SayaListHeaderRecordType {
  int32_t Count;       // 0
  int32_t SaveDate;    // 4
  int32_t EndCode;     // 8: 99999999
  uint8_t Mark;        // 12: 128
  uint8_t Rest[87];
};

struct SayaPairRecordType {
  int32_t Number;                // 0
  int32_t TamaNo;                // 4: year x 1000 + n
  int32_t PairCode;              // 8: code A x 10000 + code B; 0 or 99999999 deleted
  uint8_t Flags;                 // 12: 1 legs swapped, 2 entry reversed, 4 provisional reversed, 64 fixed
  uint8_t Gap13[3];              // 13
  int32_t UnitA;                 // 16
  int32_t UnitB;                 // 20
  int32_t ShikakeDate;           // 24
  int32_t ShikakeKabukaA;        // 28
  int32_t ShikakeKabukaB;        // 32
  int32_t KessaiDate;            // 36
  int32_t KessaiKabukaA;         // 40
  int32_t KessaiKabukaB;         // 44
  int32_t KariShikakeDate;       // 48
  int32_t KariShikakeKabukaA;    // 52
  int32_t KariShikakeKabukaB;    // 56
  int32_t KariKessaiDate;        // 60
  int32_t KariKessaiKabukaA;     // 64
  int32_t KariKessaiKabukaB;     // 68
  int32_t SimDate;               // 72
  float TanriBairitsu;           // 76
  float FukuriBairitsu;          // 80
  int32_t SortKey;               // 84
  uint8_t GyoshuCode;            // 88
  uint8_t Gap89[3];              // 89
  float Soukan;                  // 92
  float KumiawaseScore;          // 96
};
#pragma pack(pop)
static_assert(sizeof(SayaTeisuRecordType) == 428);
static_assert(offsetof(SayaTeisuRecordType, RecordNo) == 0);
static_assert(offsetof(SayaTeisuRecordType, DispFlags) == 4);
static_assert(offsetof(SayaTeisuRecordType, HeikinSelect) == 16);
static_assert(offsetof(SayaTeisuRecordType, QvzUltraShort) == 20);
static_assert(offsetof(SayaTeisuRecordType, QvzShort) == 24);
static_assert(offsetof(SayaTeisuRecordType, QvzMedium) == 28);
static_assert(offsetof(SayaTeisuRecordType, QvzLong) == 32);
static_assert(offsetof(SayaTeisuRecordType, QvzUltraLong) == 36);
static_assert(offsetof(SayaTeisuRecordType, ChartKindFlags) == 40);
static_assert(offsetof(SayaTeisuRecordType, ParabolicFlags) == 41);
static_assert(offsetof(SayaTeisuRecordType, StcasFlags) == 42);
static_assert(offsetof(SayaTeisuRecordType, RciFlags) == 43);
static_assert(offsetof(SayaTeisuRecordType, StcasShort) == 44);
static_assert(offsetof(SayaTeisuRecordType, StcasLong) == 48);
static_assert(offsetof(SayaTeisuRecordType, BollingerFlags) == 52);
static_assert(offsetof(SayaTeisuRecordType, BollingerShort) == 56);
static_assert(offsetof(SayaTeisuRecordType, BollingerFactor) == 60);
static_assert(offsetof(SayaTeisuRecordType, BollingerLong) == 64);
static_assert(offsetof(SayaTeisuRecordType, ListFlags) == 68);
static_assert(offsetof(SayaTeisuRecordType, MacdFlags) == 69);
static_assert(offsetof(SayaTeisuRecordType, MacdShort) == 72);
static_assert(offsetof(SayaTeisuRecordType, MacdLong) == 76);
static_assert(offsetof(SayaTeisuRecordType, MacdSignal) == 80);
static_assert(offsetof(SayaTeisuRecordType, Val84) == 84);
static_assert(offsetof(SayaTeisuRecordType, OutputFlags) == 88);
static_assert(offsetof(SayaTeisuRecordType, ShikakeFlags) == 89);
static_assert(offsetof(SayaTeisuRecordType, RecordKind) == 90);
static_assert(offsetof(SayaTeisuRecordType, MasiDamaFlags) == 91);
static_assert(offsetof(SayaTeisuRecordType, KessaiFlags) == 92);
static_assert(offsetof(SayaTeisuRecordType, TettaiFlags) == 93);
static_assert(offsetof(SayaTeisuRecordType, SimStartDate) == 96);
static_assert(offsetof(SayaTeisuRecordType, SimEndDate) == 100);
static_assert(offsetof(SayaTeisuRecordType, TenpaiDate) == 104);
static_assert(offsetof(SayaTeisuRecordType, TorikumiDays) == 108);
static_assert(offsetof(SayaTeisuRecordType, KotenKikan) == 112);
static_assert(offsetof(SayaTeisuRecordType, LossRecoverDays) == 116);
static_assert(offsetof(SayaTeisuRecordType, MokuhyoRatio) == 120);
static_assert(offsetof(SayaTeisuRecordType, Teiri1) == 124);
static_assert(offsetof(SayaTeisuRecordType, Teiri2) == 128);
static_assert(offsetof(SayaTeisuRecordType, Nenri1) == 132);
static_assert(offsetof(SayaTeisuRecordType, Nenri2) == 136);
static_assert(offsetof(SayaTeisuRecordType, MasiDamaRatio) == 140);
static_assert(offsetof(SayaTeisuRecordType, SongiriRatio) == 144);
static_assert(offsetof(SayaTeisuRecordType, MasiDamaCount) == 148);
static_assert(offsetof(SayaTeisuRecordType, Preset1Name) == 149);
static_assert(offsetof(SayaTeisuRecordType, Preset2Name) == 200);
static_assert(offsetof(SayaTeisuRecordType, SayaRangeRatioMax) == 252);
static_assert(offsetof(SayaTeisuRecordType, ParabolicStep) == 256);
static_assert(offsetof(SayaTeisuRecordType, ParabolicLimit) == 260);
static_assert(offsetof(SayaTeisuRecordType, RecordOptions) == 264);
static_assert(offsetof(SayaTeisuRecordType, TenpaiOptions) == 265);
static_assert(offsetof(SayaTeisuRecordType, KensyutuLists) == 266);
static_assert(offsetof(SayaTeisuRecordType, KensyutuShikakeFlags) == 267);
static_assert(offsetof(SayaTeisuRecordType, KumiawaseHou) == 268);
static_assert(offsetof(SayaTeisuRecordType, TekikakuUniverse) == 269);
static_assert(offsetof(SayaTeisuRecordType, Val270) == 270);
static_assert(offsetof(SayaTeisuRecordType, Val272) == 272);
static_assert(offsetof(SayaTeisuRecordType, TaniKingakuClass) == 276);
static_assert(offsetof(SayaTeisuRecordType, Val280) == 280);
static_assert(offsetof(SayaTeisuRecordType, TouhiBairitsu) == 284);
static_assert(offsetof(SayaTeisuRecordType, Val288) == 288);
static_assert(offsetof(SayaTeisuRecordType, Val292) == 292);
static_assert(offsetof(SayaTeisuRecordType, Val300) == 300);
static_assert(offsetof(SayaTeisuRecordType, Val308) == 308);
static_assert(offsetof(SayaTeisuRecordType, Val316) == 316);
static_assert(offsetof(SayaTeisuRecordType, Val320) == 320);
static_assert(offsetof(SayaTeisuRecordType, StopLossOrderRatio) == 324);
static_assert(offsetof(SayaTeisuRecordType, Val328) == 328);
static_assert(offsetof(SayaTeisuRecordType, Val344) == 344);
static_assert(offsetof(SayaTeisuRecordType, RciShort) == 346);
static_assert(offsetof(SayaTeisuRecordType, RciLong) == 347);
static_assert(offsetof(SayaTeisuRecordType, Val348) == 348);
static_assert(offsetof(SayaTeisuRecordType, Val352) == 352);
static_assert(offsetof(SayaTeisuRecordType, Texts372) == 372);
static_assert(sizeof(SayaListHeaderRecordType) == 100);
static_assert(offsetof(SayaListHeaderRecordType, Count) == 0);
static_assert(offsetof(SayaListHeaderRecordType, SaveDate) == 4);
static_assert(offsetof(SayaListHeaderRecordType, EndCode) == 8);
static_assert(offsetof(SayaListHeaderRecordType, Mark) == 12);
static_assert(sizeof(SayaPairRecordType) == 100);
static_assert(offsetof(SayaPairRecordType, Number) == 0);
static_assert(offsetof(SayaPairRecordType, TamaNo) == 4);
static_assert(offsetof(SayaPairRecordType, PairCode) == 8);
static_assert(offsetof(SayaPairRecordType, Flags) == 12);
static_assert(offsetof(SayaPairRecordType, UnitA) == 16);
static_assert(offsetof(SayaPairRecordType, UnitB) == 20);
static_assert(offsetof(SayaPairRecordType, ShikakeDate) == 24);
static_assert(offsetof(SayaPairRecordType, ShikakeKabukaA) == 28);
static_assert(offsetof(SayaPairRecordType, ShikakeKabukaB) == 32);
static_assert(offsetof(SayaPairRecordType, KessaiDate) == 36);
static_assert(offsetof(SayaPairRecordType, KessaiKabukaA) == 40);
static_assert(offsetof(SayaPairRecordType, KessaiKabukaB) == 44);
static_assert(offsetof(SayaPairRecordType, KariShikakeDate) == 48);
static_assert(offsetof(SayaPairRecordType, KariShikakeKabukaA) == 52);
static_assert(offsetof(SayaPairRecordType, KariShikakeKabukaB) == 56);
static_assert(offsetof(SayaPairRecordType, KariKessaiDate) == 60);
static_assert(offsetof(SayaPairRecordType, KariKessaiKabukaA) == 64);
static_assert(offsetof(SayaPairRecordType, KariKessaiKabukaB) == 68);
static_assert(offsetof(SayaPairRecordType, SimDate) == 72);
static_assert(offsetof(SayaPairRecordType, TanriBairitsu) == 76);
static_assert(offsetof(SayaPairRecordType, FukuriBairitsu) == 80);
static_assert(offsetof(SayaPairRecordType, SortKey) == 84);
static_assert(offsetof(SayaPairRecordType, GyoshuCode) == 88);
static_assert(offsetof(SayaPairRecordType, Soukan) == 92);
static_assert(offsetof(SayaPairRecordType, KumiawaseScore) == 96);

constexpr int32_t SayaDeletedCode = 99999999;
constexpr int32_t SayaPairCodeMin = 10021001;
constexpr int32_t SayaPairCodeMax = 99979998;
// Pairs a list holds at most (the pair combination writes at most 2000).
constexpr int SayaListMax = 5000;

// A pair a window changed in the list in memory and has not saved (see
// SayaPairTyped below): the pair as the window was filled for it, the
// pair's number (which tells two rows of one pair code apart), the row it
// was last found at, the pair as its list file held it before the typing,
// and the pair as typed (kept while another list is in hand).
struct SayaPairTypedType {
  store::SubjectHolder Shown;
  int32_t Number = 0;
  int32_t Row = 0;
  SayaPairRecordType Disk{};
  SayaPairRecordType Typed{};
};

struct SayaStateType {
  SayaTeisuRecordType SayaTeisu{};
  // Slot 0 the header and swap slot, 1..SayaListCount the pairs, count+1 the end
  // marker, count+2 and -1, -2 work slots.
  store::OffsetArray<SayaPairRecordType, -2, SayaListMax + 2> SayaListTable;
  int32_t SayaListCount = 0;
  int32_t CurSayaIndex = 0;
  std::string SayaListPath;
  // The current pair as the spread build leaves it: leg codes, unit shares
  // (trading units) and numbers of units.
  int32_t SayaCodeA = 0, SayaCodeB = 0;
  int32_t SayaTaniKabusuA = 0, SayaTaniKabusuB = 0, SayaUnitA = 0, SayaUnitB = 0;
  // The spread chart's hold on the plan panel: 0 normal, 1 and 2 set by its
  // commands; the change mark is -1 after a pair change.
  int32_t PlanPanelState = 0, SayaPairChangeMark = 0;
  // The entry form's 一時退避: the pair as it was when stashed and the list it
  // belongs to. Kept apart from the table, whose slots after the last pair a
  // growing list or another list loaded write over.
  SayaPairRecordType SayaTaihiPair{};
  std::string SayaTaihiListPath;
  // The pair list the spread chart's series was built from (SayaListPath at
  // the build): the chart's writes go to that list only. The row of it
  // holding the pair drawn (-1 the typed pair): the list's sorts and
  // deletions move it with the pair; 0 when nothing is drawn or the pair
  // drawn has left the list.
  std::string SayaDrawnListPath;
  int32_t SayaDrawnRow = 0;
  // The pair the entry form was filled for: its writes go there or nowhere.
  store::SubjectHolder ShikakeSubject;
  // Pair lists whose last load failed: never saved over until read whole.
  std::set<std::string> SayaListsUnread;
  // The spread chart's subjects: the pair it draws (filled by its build and
  // moved with that pair's row through the list's sorts and deletions, as
  // SayaDrawnRow is) and the list it shows (filled when it opens a list and
  // at each build). Its pair writes name the first, its list commands the
  // second.
  store::SubjectHolder SayaChartSubject;
  store::SubjectHolder SayaChartListSubject;
  // The pair list view's list, filled when the view builds: its sorts, row
  // edits and file commands write that list or nothing.
  store::SubjectHolder SayaListViewSubject;
  // The pairs typed into in memory and not saved, each once.
  std::vector<SayaPairTypedType> SayaPairsTyped;
  // Its rows, filled with it: the pair each row showed (row r at r - 1),
  // whose legs' entries a click on the row writes.
  std::vector<store::SubjectHolder> SayaListViewRows;
};
inline SayaStateType SayaState;
inline const app::StateReset SayaStateReset{"store/Saya_IO", [] { app::Renew(SayaState); }, app::AtFolderChange::LetGoAll()};
inline SayaTeisuRecordType& SayaTeisu = SayaState.SayaTeisu;
inline auto& SayaListTable = SayaState.SayaListTable;
inline int32_t& SayaListCount = SayaState.SayaListCount;
inline int32_t& CurSayaIndex = SayaState.CurSayaIndex;
inline std::string& SayaListPath = SayaState.SayaListPath;
inline int32_t& SayaCodeA = SayaState.SayaCodeA;
inline int32_t& SayaCodeB = SayaState.SayaCodeB;
inline int32_t& SayaTaniKabusuA = SayaState.SayaTaniKabusuA;
inline int32_t& SayaTaniKabusuB = SayaState.SayaTaniKabusuB;
inline int32_t& SayaUnitA = SayaState.SayaUnitA;
inline int32_t& SayaUnitB = SayaState.SayaUnitB;
inline int32_t& PlanPanelState = SayaState.PlanPanelState;
inline int32_t& SayaPairChangeMark = SayaState.SayaPairChangeMark;
inline SayaPairRecordType& SayaTaihiPair = SayaState.SayaTaihiPair;
inline std::string& SayaTaihiListPath = SayaState.SayaTaihiListPath;
inline std::string& SayaDrawnListPath = SayaState.SayaDrawnListPath;
inline int32_t& SayaDrawnRow = SayaState.SayaDrawnRow;
inline store::SubjectHolder& ShikakeSubject = SayaState.ShikakeSubject;
inline std::set<std::string>& SayaListsUnread = SayaState.SayaListsUnread;
inline store::SubjectHolder& SayaChartSubject = SayaState.SayaChartSubject;
inline store::SubjectHolder& SayaChartListSubject = SayaState.SayaChartListSubject;
inline store::SubjectHolder& SayaListViewSubject = SayaState.SayaListViewSubject;
inline std::vector<SayaPairTypedType>& SayaPairsTyped = SayaState.SayaPairsTyped;

void SayaTeisuDefault();
platform::Status SayaTeisuLoad();
platform::Status SayaTeisuSave();

// Reads the list SayaListPath into the table, whole or not at all. A list
// that could not be read (a read error, a conversion that failed) is not
// saved over by SayaListSave or SayaListSaveToEnd until a load reads it whole.
platform::Status SayaListLoad();
platform::Status SayaListOldConv();
void SayaListClear(int32_t a, int32_t b);

// ---- what a pair window writes ----------------------------------------------------------------
// A window beside the spread chart records the pair it shows when it fills
// (SayaPairSubjectFill) and hands that record to every write. The pair in hand
// (CurSayaIndex) and the list in hand move under it (the chart's ↓, a click in
// the list window, another list opened): the write goes to the record the
// window shows, or is refused naming it.

// Row `row` of the list in hand in the data folder in use: its pair's code
// (0 for the row after the last, where a new pair is made; row -1 is the pair
// typed on the chart).
void SayaPairSubjectFill(store::SubjectHolder& holder, int32_t row);
// Ok when the subject's folder is the one in use and held, the list in hand is
// the subject's list and its row still holds the subject's pair (for a new
// pair: the row after the last is still free). Otherwise fails naming the
// pair the window shows and what is in hand instead.
platform::Status SayaPairSubjectCheck(const store::WriteSubject& subject);
// The list in hand written, after SayaPairSubjectCheck; nothing is written on
// a refusal. The subject's pair goes as it is in memory; the typing another
// pair holds is not written (SayaPairTyped).
platform::Status SayaPairSave(const store::WriteSubject& subject);
// The record of the pair a window was filled for: its row of the list in
// hand (a blank scratch record, which no write takes, when the subject names
// no row of the table).
SayaPairRecordType& SayaPairOf(const store::WriteSubject& subject);

// ---- typing left in the list in memory --------------------------------------------------------
// A pair window changes its pair in the list in memory and leaves it there
// until the pair is saved (a price typed or taken from the chart, a
// position number, the correlation, a provisional entry marked on the
// chart). Such typing is the pair's own: the pair's save writes it; the save
// of another pair and a save of the whole list write that pair's typed
// fields as its file holds them; 中止 puts them back as the file holds them;
// a change of data folder saves them into the list file they were typed for
// (SayaPairsTypedSave). A list loaded again shows its pairs' typing again.
// Typed fields: the position number, the flags, and the dates and prices of
// the entry, the exit and the provisional entry and exit, the correlation;
// each is typing while it holds the value typed, unlike its file's (a field
// another command changes since is that command's, written by its save).

// The window filled for `subject` changed its pair in memory: recorded as
// typing (the file's record kept the first time), or let go when the pair
// is as its file holds it again. Nothing for a pair that is not a row of
// the list in hand, or not in its file.
void SayaPairTyped(const store::WriteSubject& subject);
// 中止: the typed fields of the subject's pair back as its file holds them;
// nothing is typed for it any more.
void SayaPairTypingUndo(const store::WriteSubject& subject);
// Whether a pair holds typing unlike its list file (a file that cannot be
// read, or no longer holds the pair, counts as unlike).
bool SayaPairsTypedUnsaved();
// Ok when SayaPairsTypedSave can write every pair's typing: its folder is
// the one in use and held, its list was read whole and its file holds the
// pair. Fails naming the pair. Writes nothing.
platform::Status SayaPairsTypedSaveCheck();
// Every pair's typing written into its own list file (its typed fields
// only; every other record of the file stays as it is), in one save. Fails
// naming the pair, with nothing written.
platform::Status SayaPairsTypedSave();

// A list write: a pair subject's (SayaPairSave), or a whole list's (a window
// showing the list, or a run over it: store::SubjectKind::List), refused when
// the list in hand is not the subject's list or its folder is not the one in use.
platform::Status SayaListSave(const store::WriteSubject& subject);
// Ok when `list` names the pair list in hand in the data folder in use.
platform::Status SayaListWholeCheck(const store::WriteSubject& list);
// SayaListSaveToEnd for a whole list's subject (SayaListWholeCheck first).
platform::Status SayaListSaveToEnd(const store::WriteSubject& list);
// The pair settings written for a window filled from `folder`: refused when
// the data folder in use is another one (the settings in memory are that
// folder's), else SayaTeisuSave.
platform::Status SayaTeisuSaveFor(const std::string& folder);
void SayaListCodeSort();
void SayaListDateSort(int32_t a, int32_t b);
void SayaListKeySort(int32_t a, int32_t b, uint8_t flag);
void SayaListSoukanSort(uint8_t flag);

// The current pair (its row and its record), taken before a command of a
// window moves CurSayaIndex or reorders the open list. The spread chart draws
// that pair and its commands act on CurSayaIndex: a command that shows no
// other pair puts the row back (Restore), and one that reorders the list or
// drops pairs from it makes the same pair current at its new row (Follow).
struct SayaPairKeep {
  int32_t index = 0;
  SayaPairRecordType pair{};
  bool inList = false;  // the row held a pair of the list (1..SayaListCount)
  // The pair the spread chart draws (SayaDrawnRow), when the list in hand is
  // the list drawn: whatever row is current, it follows its own record.
  int32_t drawnRow = 0;
  SayaPairRecordType drawnPair{};
  static SayaPairKeep Take();
  void Restore() const;
  // The row now holding the pair: the record as it was (its sort key aside),
  // else the same pair code (the same position number first). A pair no
  // longer in the list leaves the row where it was, within the list.
  // The pair drawn moves to the row holding its record as it was (its sort
  // key aside) and to none when no row does: a pair with the same codes is
  // not taken for it.
  void Follow() const;
};

// Slot n of the list in hand removed and the rows after it closed up: the
// row of the pair drawn moves with them, and the pair drawn at n is gone.
// The spread chart's pair subject moves with the row of the pair drawn here
// and in SayaPairKeep::Follow; when the pair drawn has gone it stays where it
// was, and its writes are refused.
void SayaDrawnRowRemoved(int32_t n);
