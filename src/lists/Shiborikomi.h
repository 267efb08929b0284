#pragma once
// Screens over the current list on the signal fields that the bar analysis
// stores in each list record for the current bar kind: the indicator-condition
// screen of the number-key window, and the one-condition narrowing commands
// of the digit keys. They compute nothing; they read the stored bits.
#include <cstdint>
#include <string>

#include "app/Kinds.h"
#include "platform/Status.h"
#include "store/ListIO.h"

// The signal fields of one bar kind; none for yearly bars.
struct SignalFields {
  bool present = false;
  uint8_t Trend = 0;     // average-line directions (short 1/2, middle 4/8, long 16/32, super-long 64/128)
  uint8_t Turn = 0;      // the same places: bottomed / topped
  uint8_t A = 0, B = 0;  // indicator bytes A and B
  uint32_t Kairi = 0;    // deviation bands 1 .. 2048
  uint8_t ParabolicBuy = 0, ParabolicSell = 0;  // this kind's two parabolic bits
};
SignalFields SignalFieldsOf(const MeigaraRecordType& r, AshiType ashi);

// ---- the indicator-condition screen -----------------------------------------------------
// The choices as radio-group indexes; 0 (解除) or -1 (none chosen) adds no condition.
struct IndicatorScreenChoice {
  int32_t Qvz[4] = {0, 0, 0, 0};  // short, middle, long, super-long: 1 rising 2 falling 3 bottomed 4 topped
  int32_t ShortKairiMinus = 0;   // 1 -20%, 2 -10%
  int32_t MidleKairiMinus = 0;   // 1 -30%, 2 -25%, 3 -20%, 4 -10%
  int32_t ShortKairiPlus = 0;    // 1 +20%, 2 +10%
  int32_t MidleKairiPlus = 0;    // 1 +30%, 2 +25%, 3 +20%, 4 +10%
  int32_t Rci = 0;               // 1 +80 or above, 2 plus, 3 minus, 4 -80 or below
  int32_t Stcas = 0;             // 1 80 or above, 2 50 or above, 3 below 50, 4 20 or below
  int32_t ShortEnergy = 0, LongEnergy = 0;        // 1 +60 or above, 2 -60 or below
  int32_t ShortMidleCrox = 0, MidleLongCrox = 0;  // 1 golden, 2 dead
  int32_t Parablic = 0;          // 1 buy, 2 sell
  int32_t Target = 0;            // 0 none, 1..11 groups Ａ Ｂ Ｃ に ら せ の れ ね る め
  bool Replace = true;           // "新規格納先": the group keeps only the stocks found
  uint8_t KairiSingleMode = 0;   // 1 single band; 0 cumulative (daily bars)
};

bool IndicatorScreenPass(const MeigaraRecordType& r, const IndicatorScreenChoice& c, AshiType ashi);
// Narrows the current list to the stocks that meet every chosen condition and
// shows the first; with a target group the stocks found are marked in the
// master list (and, in replace mode, the group's other members dropped). When
// nothing passes the list and the group stay as they were (false). A master
// list that cannot be saved leaves the file, the list and the group as they
// were and comes back as the failure.
platform::Result<bool> RunIndicatorScreen(const IndicatorScreenChoice& c);

// ---- the narrowing commands -----------------------------------------------------------------
bool ShiborikomiAllPlus();
bool ShiborikomiAllMinus();
bool ShiborikomiAnyOnePlus();
bool ShiborikomiAnyOneMinus();
bool ShiborikomiStcasPlus();
bool ShiborikomiStcasMinus();
bool ShiborikomiKairiPlus();
bool ShiborikomiKairiMinus();
bool ShiborikomiRciPlus();
bool ShiborikomiRciMinus();
bool ShiborikomiLongRed();
bool ShiborikomiLongBlue();
bool ShiborikomiMiddleRed();
bool ShiborikomiMiddleBlue();
bool ShiborikomiShortBtmHit();
bool ShiborikomiShortHeadHit();
bool ShiborikomiGoldenCross();
bool ShiborikomiDeadCross();

// The command of a digit key with the number-key window open (shift: with
// Shift), its question, and whether the key has one (digit 3 has none).
struct NarrowingKey {
  const char* question;
  bool (*command)();
};
bool NarrowingKeyOf(int32_t digit, bool shift, NarrowingKey& out);
