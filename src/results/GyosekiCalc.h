#pragma once
// Valuation and grading of one stock's results: the growth rates of the
// latest period, the results grade (増益 .. 赤字), the expected stock price,
// the cheapness points, the forecast dividend taken into the stock data and
// the scaling of a price by the trading unit.
//
// The rules keep no state. They work on one stock's results rows, its stock
// data record and its list entry; the caller loads them first and saves what
// it wants kept (no rule here touches a file). Each rule comes in two forms:
// over an explicit GyosekiSubject (for runs that grade many stocks), and
// over the current stock (GyosekiBuf, MeigaraData and the entry
// MeigaraList[CurMeigaraIndex]).
#include <cstdint>
#include <string_view>

#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

// Results grades (row Seiseki, list entry GyosekiKubun).
enum GyosekiGrade : int32_t {
  GradeNone = 0,
  GradeGokiMuhai = 1,  // ５期無配 (set by the list maker only)
  GradeAkaji = 2,      // 赤字
  GradeMuhai = 3,      // 無配
  GradeGenneki = 4,    // 減益
  GradeFutsu = 5,      // 普通
  GradeKiso = 6,       // 基礎
  GradeKurojika = 7,   // 黒字化
  GradeGokaku = 8,     // 合格
  GradeZoueki = 9,     // 増益
};
// The grade's name ("" for 0 and unknown values).
std::string_view GyosekiGradeName(int32_t grade);

// Row kinds: a kind above this is the announcement date of a forecast row.
constexpr uint16_t KubunForecastMin = 11;

// One stock's records as the rules see them. Buf has rows 0..200 (1..100
// non-consolidated, 101..200 consolidated).
struct GyosekiSubject {
  GyosekiRecordType* Buf;
  MeigaraDataRecordType* Data;
  MeigaraRecordType* Entry;
  int32_t Today;  // day number
};
// The current stock: GyosekiBuf, MeigaraData, the list entry at
// CurMeigaraIndex (a blank scratch entry when there is none) and today.
GyosekiSubject CurGyosekiSubject();
// The stock of entry `index` of the list in hand, as a run over the list
// walks it: GyosekiBuf, MeigaraData, that entry (a blank scratch entry when
// there is none) and today.
GyosekiSubject GyosekiSubjectAt(int32_t index);

// Growth rates of row cur against row prev into the stock data (Eps, Haitou,
// UriageZou[0..2], EpsZou, HaitouZou).
void GyosekiZouekirituCalc(const GyosekiSubject& s, int32_t cur, int32_t prev);
void GyosekiZouekirituCalc(int32_t cur, int32_t prev);

// Grade 2..9 of row cur against row prev, with the growth rates the stock
// data holds.
int32_t GyosekiSeisekiCalc(const GyosekiSubject& s, int32_t cur, int32_t prev);
int32_t GyosekiSeisekiCalc(int32_t cur, int32_t prev);

// Grades row cur against its comparison row (the settled row at or below it,
// or for a forecast two years ahead the forecast of the year between) and
// stores the grade in the row. stop is the first row of the half (1 or 101).
// For rows 100 and 200 it first computes the growth rates and afterwards sets
// the list entry's GyosekiKubun. With no settled or empty row in stop..cur it
// compares with an empty row.
void GyosekiSeisekiUpdate(const GyosekiSubject& s, int32_t cur, int32_t stop);
void GyosekiSeisekiUpdate(int32_t cur, int32_t stop);

// Expected price into MeigaraData.YosoKabuka; 0 when it does not fit 32 bits.
void YosouKabukaCalc(const GyosekiSubject& s);
void YosouKabukaCalc();
// The market factor M of the expected price for a list entry.
double YosouMarketFactor(const MeigaraRecordType& entry);

// n scaled by the entry's trading unit (1 -> n/1000 .. 3000 -> 3n).
int32_t TaniScale(const MeigaraRecordType& entry, int32_t n);
int32_t TaniScale(int32_t n);

// Cheapness points 0..24 of the half "連" (consolidated) or "単".
int32_t WariyasuPointCalc(const GyosekiSubject& s, std::string_view half);
int32_t WariyasuPointCalc(std::string_view half);

// The forecast dividend of the newer half into MeigaraData.Haitou.
void HaitouLatestTake(const GyosekiSubject& s);
void HaitouLatestTake();
