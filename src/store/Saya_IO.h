#pragma once
// Pair settings "鞘定数180101.Dat" and pair-list files (".TRY" in the pair folder).
#include <cstdint>
#include <string>

#include "store/StoreCommon.h"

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
static_assert(sizeof(SayaListHeaderRecordType) == 100);
static_assert(sizeof(SayaPairRecordType) == 100);

constexpr int32_t SayaDeletedCode = 99999999;
constexpr int32_t SayaPairCodeMin = 10021001;
constexpr int32_t SayaPairCodeMax = 99979998;
// Pairs a list holds at most (the pair combination writes at most 2000).
constexpr int SayaListMax = 5000;

extern SayaTeisuRecordType SayaTeisu;
// Slot 0 the header and swap slot, 1..SayaListCount the pairs, count+1 the end
// marker, count+2 and -1, -2 work slots.
extern store::OffsetArray<SayaPairRecordType, -2, SayaListMax + 2> SayaListTable;
extern int32_t SayaListCount;
extern int32_t CurSayaIndex;
extern std::string SayaListPath;

void SayaTeisuDefault();
void SayaTeisuLoad();
void SayaTeisuSave();

void SayaListLoad();
void SayaListSave();
void SayaListSaveToEnd();
void SayaListOldConv();
void SayaListClear(int32_t a, int32_t b);
void SayaListCodeSort();
void SayaListDateSort(int32_t a, int32_t b);
void SayaListKeySort(int32_t a, int32_t b, uint8_t flag);
void SayaListSoukanSort(uint8_t flag);

void ResetSayaIO();  // tests: zeroed settings and table, count 0
