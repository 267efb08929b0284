#pragma once
// The hand-offs' state: what they need of the spread chart and the screen,
// the results rows read, and the legs of the current pair (code, colours)
// that the captions show.
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"

// What the hand-offs need of the spread chart and the screen (empty: not there).
struct HandoffLinkType {
  // The spread chart: its bounds and its "Sizechng" item (caption, visible).
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> SayaChartBounds;
  std::function<void(const std::string& caption, bool visible)> SayaChartSizeItem;
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> ChartBounds;
  std::function<void(int32_t& width, int32_t& height)> ScreenSize;
};

struct ChartHandoffStateType {
  HandoffLinkType HandoffLink;
  uint8_t GyosekiReadFlags = 0;  // bit 1 non-consolidated, bit 2 consolidated rows read
  uint32_t LegAColor = 0xFF0000, LegBColor = 0x008000;  // blue and green
  int32_t SayaLegCode = 0;
};
inline ChartHandoffStateType ChartHandoffState;
inline const app::StateReset ChartHandoffStateReset{
    "chart/ChartHandoff", [] { app::Renew(ChartHandoffState); },
    app::AtFolderChange::LetGoAllBut("the windows' links and the legs' colours", [] {
      ChartHandoffState.GyosekiReadFlags = 0;
      ChartHandoffState.SayaLegCode = 0;
    })};
inline HandoffLinkType& HandoffLink = ChartHandoffState.HandoffLink;
inline uint8_t& GyosekiReadFlags = ChartHandoffState.GyosekiReadFlags;
inline uint32_t& LegAColor = ChartHandoffState.LegAColor;
inline uint32_t& LegBColor = ChartHandoffState.LegBColor;
inline int32_t& SayaLegCode = ChartHandoffState.SayaLegCode;
