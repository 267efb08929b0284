#pragma once
// The planned entries of a stock: 仕掛１, 仕掛２ and 指南, each a date, a
// price, shares and a direction, kept in the stock's data record and saved
// to "銘柄Data.dat". The window shows the plans as these texts and states;
// they reach the record only at 保存終了 and 全消去.
//
// The window is filled for one stock (its subject: the data folder and the
// code) and writes only that stock's record, whatever the chart, the list or
// another window has moved the current stock and the record in hand to since:
// 保存終了 reads the subject's record when another one is in hand, writes the
// plans into it and leaves the record in hand as it was.
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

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
  store::SubjectHolder Subject;  // what the window was filled for
  int32_t Tani = 0;             // the subject's trading unit
  int32_t Stored[3] = {};       // the directions its record held at the fill
  SikakePlan Filled[3];         // the plans as the fill showed them
  // Set by every edit of the plans, cleared only by their save and by the
  // fill of a new opening (after the window was saved or left without saving).
  bool Typed = false;
};
inline SikakeStateType SikakeState;
inline const app::StateReset SikakeStateReset{"trade/Sikake", [] { app::Renew(SikakeState); }, app::AtFolderChange::LetGoAll()};

// Fills the plans for the current stock (the list entry, else the stock the
// chart shows outside the list), loading its data record when another
// stock's is in hand, and records it as the window's subject.
platform::Status SikakeFill();
// The code SikakeFill fills for now (0: no stock).
int32_t SikakeCurrentCode();
// True when the data record in hand is the subject's.
bool SikakeSubjectInHand();

void SikakeDateButton(int n, int32_t today);   // " 本日" / "－"
void SikakeDateAdvance(int n);                 // "＋"
// "時価": the close of the plan date's bar of the window's own stock (bar
// 1000 and its date when that bar has no close), read from its own bars when
// the bars in memory are another stock's; fails when they cannot be read.
// "解除": price 0.
platform::Status SikakeJikaButton(int n, int32_t today);
void SikakeVolDown(int n, int32_t tani);       // " 単位株" / "-"
void SikakeVolUp(int n, int32_t tani);         // "＋"
void SikakeFix(int n);                         // shares' "解除"
// Prompt answers, read by the one reader of typed numbers; an answer that is
// no number is refused naming the box and the text, and changes nothing.
platform::Status SikakePriceAnswer(int n, const std::string& answer);
platform::Status SikakeSharesAnswer(int n, const std::string& answer);
// データ採録 from the chart's what-if marker; refused, naming both stocks,
// when the marker is another stock's than the subject.
platform::Status SikakeCopy(int n);
void SikakeErase(int n);       // データ消去
// 全消去: the plans emptied, and the subject's record in hand (when it is in
// hand) zeroed in memory.
void SikakeEraseAll();
void SikakeTenki();            // データ転記: 仕掛１ and 仕掛２ exchanged
// 保存終了: the plans into the subject's record and the data file. Refused,
// naming the folder, when the data folder changed since the fill.
platform::Status SikakeSave();
// Refuses, as 保存終了 would, what it could not save: a window filled in a
// folder left or for a stock deleted since, shares that are no number. Writes
// nothing.
platform::Status SikakeSaveCheck();
// Whether the plans (date, price, shares, direction) differ from what the
// fill showed.
bool SikakeEdited();
// Edits not saved yet: an edit made since the fill or the last save (the
// mark), or plans that differ from the fill (the choices and the 指南 shares
// the window takes in before it asks).
bool SikakeUnsaved();
