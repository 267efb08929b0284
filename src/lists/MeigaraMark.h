#pragma once
// Marks of the current stock (entry CurMeigaraIndex of the current list):
// candidate, attention, display, order and special-attention marks, holding
// states, groups A-C, user lists and shareholder-benefit months. Each change
// is saved into the master list at once (one whole-file save); when the save
// fails the reason is shown and the entry in memory keeps its old marks.
#include <cstdint>
#include <functional>
#include <string>

// ---- designation commands (F4, F5, F6, F7, F10, F11) ----------------------------------------
void KaiSelctClick();         // F4 買候補
void UriSelectClick();        // F5 売候補
void ChyumokuSelectClick();   // F6 注目
void HyoujiSelctClick();      // F7 表示
void MenuOrderShiteiClick();  // F10 発注
void MenuKatumokuSiteiClick();  // F11 刮目

// ---- mass commands on the master list ------------------------------------------------------------
void KaiKaijoClick();       // every 買候補 becomes 注目
void ChyumokuKaijoClick();  // every 注目 becomes 表示
void HyoujiFukkatuClick();  // every released display mark becomes 表示 again

// ---- holding and group commands -----------------------------------------------------------------
void SyoyuGenbutuClick();
void SyoyuSinyoUriClick();
void SyoyuSinyoKaiClick();
void SyoyuMotoClick();
void SyoyuKakoClick();
void SyoyuGroupAClick();
void SyoyuGroupBClick();
void SyoyuGroupCClick();

// ---- prefix "L" toggles and the S cycle ----------------------------------------------------------
// Group or user list k (0..10: A, B, C, then the user lists I, O, P, K, れ, ね, る, め).
void MembershipToggle(int32_t k);
// Holding marks of the L prefix: 'H' held, 'J' held in the past, 'M' formerly held.
void HoldingToggle(char key);
// Benefit month 1..12.
void YutaiMonthToggle(int32_t month);
// The plain S key: none → standby → held → margin sold → margin bought → formerly held → none.
void HoldingCycle();
// The same cycle with its text at a given place (the key map window writes it elsewhere).
void HoldingCycleAt(int32_t x, int32_t y);

// The sort of the list by stock status after F11: the current stock keeps its
// place on screen (the index follows it) and the chart is drawn again.
void KatumokuResort();
// F11 刮目候補先表示: KatumokuResort from the menu.
void MenuKatumokuFirstClick();
