#pragma once
// Stock data file "銘柄Data.dat": one 380-byte record per stock code.
#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

#include "app/State.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
struct MeigaraDataRecordType {
  uint16_t Code;                 // 0
  store::ShortStr<48> Name;      // 2
  uint8_t Gyosyu;                // 51: industry number
  int32_t Gakumen;               // 52
  int32_t Shihonkin;             // 56
  int32_t HakkoKabusu;           // 60
  int32_t SouShisanCur;          // 64
  int32_t KabunushiShihonCur;    // 68
  int32_t RiekiJouyoCur;         // 72
  int32_t YuurishiFusaiCur;      // 76
  float RoeCur;                  // 80
  float RoaCur;                  // 84
  int32_t CfCur[3];              // 88
  int32_t GenkinCur;             // 100
  int32_t SetubiCur[3];          // 104: expenditure, depreciation, R&D
  int32_t SouShisanNext;         // 116
  int32_t KabunushiShihonNext;   // 120
  int32_t RiekiJouyoNext;        // 124
  int32_t YuurishiFusaiNext;     // 128
  float RoeNext;                 // 132
  float RoaNext;                 // 136
  int32_t CfNext[3];             // 140
  int32_t GenkinNext;            // 152
  int32_t SetubiNext[3];         // 156
  float FudoKabuHi;              // 168
  float TokuteiKabuHi;           // 172
  float GaikokuHi;               // 176
  float ToushinHi;               // 180
  float JikoShihonHi;            // 184
  uint16_t Val188;               // 188
  union {                        // 190
    uint16_t PncrPoint;
    uint16_t WariyasuPoint;      // cheapness points 0..24
  };
  float Eps;                     // 192
  float Haitou;                  // 196
  int32_t Bps;                   // 200
  float UriageZou[3];            // 204: sales, ordinary profit, profit
  float EpsZou;                  // 216: EPS growth (fraction)
  float HaitouZou;               // 220: dividend growth (fraction)
  int32_t Shikake1Baibai;        // 224
  float SinyouUriZan;            // 228
  float SinyouKaiZan;            // 232
  uint8_t PlanFlags[2];          // 236
  uint16_t ShinanDate;           // 238
  int32_t ShinanKabuka;          // 240
  int32_t ShinanBaibai;          // 244
  int32_t ShinanKabusu;          // 248
  uint16_t Val252;               // 252
  uint16_t GyosekiKoshinbi;      // 254
  uint8_t Val256[20];            // 256
  uint16_t KohoNyuryokubi;       // 276
  uint16_t GyosekiNyuryokubi;    // 278
  uint16_t FaiKinyuDate;         // 280: day a Fai mark was last set by hand; 0 never
  uint8_t Val282[8];             // 282
  uint8_t Gap290[2];             // 290
  int32_t JikaSogakuBase;        // 292: market value, read and set through the functions below
  int32_t YosoKabuka;            // 296
  int32_t HikakuRatio[6];        // 300
  int32_t Shikake1Date;          // 324
  int32_t Shikake1Kabuka;        // 328
  int32_t Shikake1Kabusu;        // 332
  float IchikabuGenkin;          // 336: cash per share
  float IchikabuFusai;           // 340: liabilities per share
  uint8_t Val344[20];            // 344
  int32_t Shikake2Baibai;        // 364
  int32_t Shikake2Date;          // 368
  int32_t Shikake2Kabuka;        // 372
  int32_t Shikake2Kabusu;        // 376
};
#pragma pack(pop)
static_assert(sizeof(MeigaraDataRecordType) == 380);
static_assert(offsetof(MeigaraDataRecordType, Code) == 0);
static_assert(offsetof(MeigaraDataRecordType, Name) == 2);
static_assert(offsetof(MeigaraDataRecordType, Gyosyu) == 51);
static_assert(offsetof(MeigaraDataRecordType, Gakumen) == 52);
static_assert(offsetof(MeigaraDataRecordType, FaiKinyuDate) == 280);
static_assert(offsetof(MeigaraDataRecordType, Shihonkin) == 56);
static_assert(offsetof(MeigaraDataRecordType, HakkoKabusu) == 60);
static_assert(offsetof(MeigaraDataRecordType, SouShisanCur) == 64);
static_assert(offsetof(MeigaraDataRecordType, KabunushiShihonCur) == 68);
static_assert(offsetof(MeigaraDataRecordType, RiekiJouyoCur) == 72);
static_assert(offsetof(MeigaraDataRecordType, YuurishiFusaiCur) == 76);
static_assert(offsetof(MeigaraDataRecordType, RoeCur) == 80);
static_assert(offsetof(MeigaraDataRecordType, RoaCur) == 84);
static_assert(offsetof(MeigaraDataRecordType, CfCur) == 88);
static_assert(offsetof(MeigaraDataRecordType, GenkinCur) == 100);
static_assert(offsetof(MeigaraDataRecordType, SetubiCur) == 104);
static_assert(offsetof(MeigaraDataRecordType, SouShisanNext) == 116);
static_assert(offsetof(MeigaraDataRecordType, KabunushiShihonNext) == 120);
static_assert(offsetof(MeigaraDataRecordType, RiekiJouyoNext) == 124);
static_assert(offsetof(MeigaraDataRecordType, YuurishiFusaiNext) == 128);
static_assert(offsetof(MeigaraDataRecordType, RoeNext) == 132);
static_assert(offsetof(MeigaraDataRecordType, RoaNext) == 136);
static_assert(offsetof(MeigaraDataRecordType, CfNext) == 140);
static_assert(offsetof(MeigaraDataRecordType, GenkinNext) == 152);
static_assert(offsetof(MeigaraDataRecordType, SetubiNext) == 156);
static_assert(offsetof(MeigaraDataRecordType, FudoKabuHi) == 168);
static_assert(offsetof(MeigaraDataRecordType, TokuteiKabuHi) == 172);
static_assert(offsetof(MeigaraDataRecordType, GaikokuHi) == 176);
static_assert(offsetof(MeigaraDataRecordType, ToushinHi) == 180);
static_assert(offsetof(MeigaraDataRecordType, JikoShihonHi) == 184);
static_assert(offsetof(MeigaraDataRecordType, PncrPoint) == 190);
static_assert(offsetof(MeigaraDataRecordType, Eps) == 192);
static_assert(offsetof(MeigaraDataRecordType, Haitou) == 196);
static_assert(offsetof(MeigaraDataRecordType, Bps) == 200);
static_assert(offsetof(MeigaraDataRecordType, UriageZou) == 204);
static_assert(offsetof(MeigaraDataRecordType, EpsZou) == 216);
static_assert(offsetof(MeigaraDataRecordType, HaitouZou) == 220);
static_assert(offsetof(MeigaraDataRecordType, WariyasuPoint) == 190);
static_assert(offsetof(MeigaraDataRecordType, Shikake1Baibai) == 224);
static_assert(offsetof(MeigaraDataRecordType, SinyouUriZan) == 228);
static_assert(offsetof(MeigaraDataRecordType, SinyouKaiZan) == 232);
static_assert(offsetof(MeigaraDataRecordType, ShinanDate) == 238);
static_assert(offsetof(MeigaraDataRecordType, ShinanKabuka) == 240);
static_assert(offsetof(MeigaraDataRecordType, ShinanBaibai) == 244);
static_assert(offsetof(MeigaraDataRecordType, ShinanKabusu) == 248);
static_assert(offsetof(MeigaraDataRecordType, GyosekiKoshinbi) == 254);
static_assert(offsetof(MeigaraDataRecordType, KohoNyuryokubi) == 276);
static_assert(offsetof(MeigaraDataRecordType, GyosekiNyuryokubi) == 278);
static_assert(offsetof(MeigaraDataRecordType, JikaSogakuBase) == 292);
static_assert(offsetof(MeigaraDataRecordType, YosoKabuka) == 296);
static_assert(offsetof(MeigaraDataRecordType, HikakuRatio) == 300);
static_assert(offsetof(MeigaraDataRecordType, Shikake1Date) == 324);
static_assert(offsetof(MeigaraDataRecordType, Shikake1Kabuka) == 328);
static_assert(offsetof(MeigaraDataRecordType, Shikake1Kabusu) == 332);
static_assert(offsetof(MeigaraDataRecordType, IchikabuGenkin) == 336);
static_assert(offsetof(MeigaraDataRecordType, IchikabuFusai) == 340);
static_assert(offsetof(MeigaraDataRecordType, Shikake2Baibai) == 364);
static_assert(offsetof(MeigaraDataRecordType, Shikake2Date) == 368);
static_assert(offsetof(MeigaraDataRecordType, Shikake2Kabuka) == 372);
static_assert(offsetof(MeigaraDataRecordType, Shikake2Kabusu) == 376);

// Market value (JikaSogakuBase) in 億円, a positive whole number; 0 when not
// known. Older files hold some values negative: they count 億円 of their
// negation. Every reader goes through this.
inline int64_t JikaSogakuOku(const MeigaraDataRecordType& d) {
  return d.JikaSogakuBase < 0 ? -int64_t(d.JikaSogakuBase) : int64_t(d.JikaSogakuBase);
}
// Stores a market value given in millions of yen: millions x 0.01, truncated
// to whole 億円 (a value below 1 億円, or none, stores 0).
void JikaSogakuSetMillions(MeigaraDataRecordType& d, double millions);

// The current stock's record.
inline MeigaraDataRecordType MeigaraData{};
inline const app::StateReset MeigaraDataReset{"store/MeigaraDataIO", [] { app::Renew(MeigaraData); }, app::AtFolderChange::LetGoAll()};
extern const char* const MeigaraDataFileName;  // "銘柄Data.dat"
std::string MeigaraDataPath();

platform::Status MeigaraDataLoad(int32_t code);
// The records of many stocks read with one open and one read of the file,
// for a run of loads: Load(code) leaves MeigaraData as MeigaraDataLoad(code)
// would (the current stock's name included), while nothing but those loads
// writes the file.
//
//   MeigaraDataBatch batch;
//   if (auto st = batch.Read(codes); !st) return st;
//   for (code : codes) { if (auto st = batch.Load(code); !st) return st; use(MeigaraData); }
class MeigaraDataBatch {
 public:
  // The records of the codes' range as the file holds them now.
  platform::Status Read(const std::vector<int32_t>& codes);
  // A record the read did not get whole is loaded from the file, with the
  // load's repair of it.
  platform::Status Load(int32_t code);

 private:
  std::vector<MeigaraDataRecordType> recs_;
  int32_t first_ = 0;  // code of recs_[0]
  int64_t got_ = 0;    // records read whole
};
// MeigaraData into the record of a window's subject's stock: refused,
// naming both, when the subject's folder is not the one in use, its stock
// was deleted since, or the record in hand is another stock's (its code set
// and not this one).
platform::Status MeigaraDataSave(const store::WriteSubject& subject);
void MeigaraDataClear();
