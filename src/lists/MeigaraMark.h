#pragma once
// Marks of the stock the chart shows (its subject, ChartStock(): its entry in
// the list in hand, found by its code, never by the list position):
// candidate, attention, display, order and special-attention marks, holding
// states, groups A-C, user lists and shareholder-benefit months. Each change
// is saved into the master list at once (one whole-file save) for that
// stock; when the save fails (or is refused: the chart was filled in another
// folder, its stock deleted since) the reason is shown and the entry in
// memory keeps its old marks. A chart that shows no stock of the list in
// hand marks nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "store/WriteSubject.h"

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
// The same holding and group marks (0..6: 現物, 信用売, 信用買, 元保有, groups A-C)
// for another window's stock (the trade-record window's), as it was filled for.
void HoldingMarkToggle(const store::WriteSubject& shown, int32_t item);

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
