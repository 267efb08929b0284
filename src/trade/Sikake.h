#pragma once
// The planned entries of the current stock: 仕掛１, 仕掛２ and 指南, each a
// date, a price, shares and a direction, kept in the stock's data record
// (MeigaraData) and saved to "銘柄Data.dat". The window shows the plans as
// these texts and states; they reach MeigaraData only at 保存終了 and 全消去.
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Status.h"

struct SikakePlan {
  int32_t Date = 0;        // day number; 0 none
  std::string Kabuka;      // price edit (yen)
  std::string Kabusu;      // shares edit
  int32_t Direction = 0;   // 1 買, -1 売, 0 停止; kNoChoice: none chosen
  bool DateStepping = false;  // the date button reads "－" (else " 本日"), "＋" shown
  bool JikaSet = false;       // the price button reads "解除" (else "時価")
  bool UnitStepping = false;  // the unit button reads "-" (else " 単位株"), "＋" shown
  bool FixShown = false;      // the shares' "解除" shown
};
constexpr int32_t SikakeNoChoice = 99;

struct SikakeStateType {
  SikakePlan Plans[3];  // 仕掛１, 仕掛２, 指南
  int32_t Code = 0;
  std::string Name;
};
inline SikakeStateType SikakeState;
inline const app::StateReset SikakeStateReset{"trade/Sikake", [] { app::Renew(SikakeState); }};
inline const app::FolderLeave SikakeFolderLeave{"trade/Sikake", [] { app::Renew(SikakeState); }};

// Loads the stock's data record when another stock's is in hand and fills the plans.
platform::Status SikakeFill();
// True when the data record in hand is the current list entry's.
bool SikakeDataMatches();

void SikakeDateButton(int n, int32_t today);   // " 本日" / "－"
void SikakeDateAdvance(int n);                 // "＋"
// "時価": the close of the plan date's bar (bar 1000 and its date when that
// bar has no close); "解除": price 0.
void SikakeJikaButton(int n, int32_t today);
void SikakeVolDown(int n, int32_t tani);       // " 単位株" / "-"
void SikakeVolUp(int n, int32_t tani);         // "＋"
void SikakeFix(int n);                         // shares' "解除"
// Prompt answers, read by the one reader of typed numbers; an answer that is
// no number is refused naming the box and the text, and changes nothing.
platform::Status SikakePriceAnswer(int n, const std::string& answer);
platform::Status SikakeSharesAnswer(int n, const std::string& answer);
void SikakeCopy(int n);        // データ採録 from the chart's what-if marker
void SikakeErase(int n);       // データ消去
void SikakeEraseAll();         // 全消去 (MeigaraData's plans zeroed in memory)
void SikakeTenki();            // データ転記: 仕掛１ and 仕掛２ exchanged
// 保存終了: the plans into MeigaraData and the data file.
platform::Status SikakeSave();
