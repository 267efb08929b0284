#pragma once
// Keys of the free lines (show, draw, numbers, colour and width) and of the
// what-if plans (Space, PageUp, Apps) and what-if line styles (key "^").
#include <cstdint>

#include "platform/Canvas.h"

// A colour key: the free-line colour, the chart drawn, a sample line; the
// legend texts too when `legend`.
void FreeLineColorSet(platform::Color colour, bool legend);
void FreeLineColorRedBlue();   // Ctrl+":"
void FreeLineColorCycle();     // Ctrl+";" while drawing
void FreeLineColorCycle221();  // Ctrl+"]"
// The colour a Shift letter key gives while drawing (0xFFFFFFFF: none).
platform::Color FreeLineShiftColor(int key);
// ";" without a prefix: show, hide, draw, numbers, colour and width by modifier.
void FreeLineKey(uint8_t shift);
// Space: the what-if plans (outside what-if mode: stop and the pair's provisional entry).
void WhatIfSpaceKey(uint8_t shift);
// PageUp and Apps in what-if mode: the plan switches parked and given back.
void PlanPanelSwap();
// "^" without a prefix: what-if line styles, or the QVZ indicator-method lines.
void WhatIfLineKey(uint8_t shift);
