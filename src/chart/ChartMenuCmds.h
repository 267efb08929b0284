#pragma once
// The chart menu's own commands: printing hand-offs, vertical shift, scale and
// split-screen switches, the memo, status marks of the stock, the
// price-volatility run, the order-mark reset, group names, the settings
// window, the calculator, help, the window-size cycle and the stock lists made
// from pair lists.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Status.h"

void PrintGamenClick();
void PrntSetteiClick();
// 月足原寸印刷 / 日足原寸印刷: the actual-size run of that kind, from the chart.
void GetsuashiGensunClick();
void HiashiGensunClick();
void MigiYaClick();
// Vertical shift of the price chart by k (0.1 or 0.05) of its height.
void ChartShiftUp(double k);
void ChartShiftDown(double k);
void ChartDownClick();  // F8; on both legs of a pair: the pair goes to "鞘仕掛"
void touhislctClick();  // F9: fixed and automatic log scale, or log from linear
void kakudaiClick();    // Every order mark of the master list cleared (all, or none when the save fails).
platform::Status HatyuKaijoClick();
// Memo.
void MemoAutoToggle();
void ChartMemoDisp();
void MemoShowClick();
// On hold (64) and excluded (16) marks of the current stock.
// A mark that cannot be saved stays as the file has it.
platform::Status HyojiHoryuClick();
platform::Status MeigaraJyogaiClick();
// Price volatility over the current list: stocks whose average swing rate is
// below the threshold go on hold. The detector gives the rate and the number
// of swings of the loaded bars (no swing: the stock is left as it was).
using SwingRateDetector = std::function<void(float& rate, int32_t& count)>;
// A save that fails ends the run (the batches saved before it stay).
platform::Status KabukaHendouRituClick();
platform::Status KabukaHendouRituRun(const SwingRateDetector& detector);
// Group names 1..3 (A, B, C).
void GroupNameChange(int32_t group);
void SettingsWindowOpen();
// The desktop calculator; false (and a message) when none is installed.
bool MenuDentakuClick();
void ChartHelpClick();
// Window sizes: centred, full width, left half in turn.
void MenuNilClick();
// The stocks of the pair list "name.TRY" (legs in the current list, neither
// suspended nor excluded) become the current list.
void PairListStockList(const std::string& name);
// The legs of the held pairs ("鞘保有.TRY") marked in the master list and listed.
void PairHoldingStockList();
