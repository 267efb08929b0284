#pragma once
// The order targets of the current stock (records 11 to 14 of BaibaiBlock):
// target price, stop, add-on and reversal prices by their rule cycles, the
// trailing prices, the current price by hand, the trade direction and whether
// the chart shows them. The control texts live in BaibaiTarget
// (trade/BaibaiState.h); every change is drawn at once on the chart's canvas
// and written to the file for the code the window shows.
#include <cstdint>
#include <string>

#include "platform/Status.h"
#include "store/WriteSubject.h"
#include "trade/BaibaiState.h"
#include "trade/BaibaiView.h"

// What the rules read of the chart's last redraw (whole yen).
struct BaibaiChartStops {
  int32_t SafeZoneLower = 0, SafeZoneUpper = 0;
  int32_t ChandelierLong = 0, ChandelierShort = 0;
  int32_t YamaTaniBuy = 0, YamaTaniSell = 0;
  int32_t Day5QvzBuy = 0, Day5QvzSell = 0;
  double Parabolic = 0;
  double Average2 = 0, Average3 = 0;  // average lines 2 and 3 at bar 1000
  int32_t NewestClose = 0;            // close of the newest loaded bar
  int32_t Linear = 0;                 // the stock's linear target (whole yen)
  uint8_t Hoyu = 0;                   // the stock's marks
};
BaibaiChartStops BaibaiChartStopsNow();

// Where the lines go: x0 the x of bar 1000; a line from x0 - 50 to x0 at the
// price's y, its label at (x0 - labelOffset, y - 6). Nothing without a chart
// canvas.
void BaibaiTargetLine(double yen, const std::string& label, int32_t labelOffset);

// Fills the control texts from records 11 to 14 (the window's opening).
void BaibaiTargetOpen();

// The answers of the prompts are taken as typed; `changed` false when an
// answer equal to the default changes nothing. A failure carries the reason.
// Each writes the block for `shown` (the window's stock) when it changed it.
platform::Status BaibaiTargetRuleClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s);
std::string BaibaiTargetDefault(int32_t viewClose);  // default of the target prompt
platform::Status BaibaiTargetByHand(const store::WriteSubject& shown, const std::string& answer, const BaibaiView& view, int32_t viewClose);
platform::Status BaibaiAddOnRuleClick(const store::WriteSubject& shown, const BaibaiChartStops& s);
platform::Status BaibaiAddOnByHand(const store::WriteSubject& shown, const std::string& answer, int32_t viewClose);
// JikaText: the header's current price (成行 reads its integer part).
platform::Status BaibaiReversalRuleClick(const store::WriteSubject& shown, const std::string& jikaText);
platform::Status BaibaiReversalByHand(const store::WriteSubject& shown, const std::string& answer, int32_t viewClose);

enum class BaibaiTrailKind { BuyTarget, StopLoss, SellTarget, CurrentPrice };
struct BaibaiTrailPrompt {
  const char* Title;
  const char* Prompt;
  const char* Label;
};
BaibaiTrailPrompt BaibaiTrailPromptOf(BaibaiTrailKind kind);
std::string BaibaiTrailDefault(BaibaiTrailKind kind);
platform::Status BaibaiTrailSet(const store::WriteSubject& shown, BaibaiTrailKind kind, const std::string& answer);

platform::Status BaibaiDirectionClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s);
platform::Status BaibaiStopRuleClick(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s);
// Computes BaibaiStopValue for the direction and rule shown, stores and shows it.
platform::Status BaibaiStopCalc(const store::WriteSubject& shown, const BaibaiView& view, const BaibaiChartStops& s);
std::string BaibaiStopDefault(const BaibaiChartStops& s);
platform::Status BaibaiStopByHand(const store::WriteSubject& shown, const std::string& answer, const BaibaiChartStops& s);

// 表示 / 非表示; the shown case draws every stored target and the loss-cut lines.
platform::Status BaibaiShowToggle(const store::WriteSubject& shown);
// After a change of the stock's safety multiplier: the chart's safety-zone
// stops computed (and drawn) again with the multiplier in force, and the stop
// shown anew when the stop rule is the safety zone.
void BaibaiSafetyStopsRecompute();
// 消去: targets emptied in the controls and the block (the window writes the block at once).
void BaibaiTargetClear();
