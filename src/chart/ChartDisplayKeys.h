#pragma once
// The chart's display commands behind its keys and key-window buttons:
// switches and cycles of the display settings, the bar-kind steps, the log
// multiplier, the bars per screen, older data generations, the list cycles,
// and the marks and modes of the current stock.
#include <cstdint>

#include "platform/Status.h"

// ---- switches ---------------------------------------------------------------------------
void ThickQvzLineToggle();
void ThickVolumeToggle();
void ThickJogeLineToggle();
void ThickChannelLineToggle();
void ThickIndicatorLineCycle();
void ThickCandleToggle();
void BollingerToggle();
void HighLowLineToggle();
void QvzLinesToggle();
void ChannelLineToggle();
void JogeLineToggle();
void FiveMonthBoldToggle();
void OwarineChartToggle();
void TimeAxisToggle();
void RatiocatorToggle();
void SantenSignToggle();
void DekidakaChartToggle();
void HitomeKinkoToggle();

// ---- cycles -----------------------------------------------------------------------------
void GraphTypeCycle();
void ZenGamenCycle();
void VolDispCycle();
void YamaTaniModeCycle();
void CandleStyleCycle();

// ---- bar kinds, multiplier, bars per screen, older data ------------------------------------
void AshiStepLeft();
void AshiStepRight();
void LogMultiplierInput();
void LogMultiplierUp();
void LogMultiplierDown();
// shift: the key's shift-state byte (1 Shift: steps of 50; 4 or 5: no change).
void BarCountDecrease(uint8_t shift);
void BarCountIncrease(uint8_t shift);
// The ladders alone (the split-screen marks they set go to ScreenSplitFlags).
int32_t BarCountDecreaseStep(int32_t n, uint8_t shift);
int32_t BarCountIncreaseStep(int32_t n, uint8_t shift);
void OlderGenerationBack();
void OlderGenerationForward();

// ---- list cycles ---------------------------------------------------------------------------
void TrendListCycle();
void SantenChargeListCycle();
void SeisekiListCycle();
void YukouKatsudouListCycle();

// ---- marks and modes -----------------------------------------------------------------------
platform::Status TrendMarkCycle();  // a mark that cannot be saved stays as the file has it
void WatariModeToggle();
void SplitAdjustToggle();
void WhatIfToggle();
void ChartMarkerClear();
