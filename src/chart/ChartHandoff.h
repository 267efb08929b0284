#pragma once
// Hand-offs from the chart: the windows of other areas opened for the current
// stock (results, portfolio, orders, position book, trade records, the
// simulation results book), the legs of the current pair shown as stock
// charts beside the spread chart, and where the screen goes when the chart
// closes. Each sets the shared hand-off state (the stock, the list title and
// index to come back to, the opener tags) and calls the other window through
// the navigator; a window not built yet says so on the chart.
#include <cstdint>
#include <functional>
#include <string>

#include "app/State.h"
#include "chart/ChartCommand.h"  // RedrawByKind
#include "chart/ChartKey.h"      // SayaChartResumed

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
inline const app::StateReset ChartHandoffStateReset{"chart/ChartHandoff", [] { app::Renew(ChartHandoffState); }};
inline HandoffLinkType& HandoffLink = ChartHandoffState.HandoffLink;
inline uint8_t& GyosekiReadFlags = ChartHandoffState.GyosekiReadFlags;
inline uint32_t& LegAColor = ChartHandoffState.LegAColor;
inline uint32_t& LegBColor = ChartHandoffState.LegBColor;
inline int32_t& SayaLegCode = ChartHandoffState.SayaLegCode;

void GyosekiHyojiOpen();
void PortFolioClick();
void TamaChoClick();
void GenbutuBuyClick();
void GenbutuSellClick();
void SinyoBuyClick();
void SinyoSellClick();
void SinyoSeisanClick();
void OrderHyoujiClick();
void BaiBaiRecordClick();
void BaiBaiRecord2Click();
void SymRsltGridClick();

// The legs of the current pair (CurSayaIndex of the loaded pair list).
void SayaChartADisp();
void SayaChartBDisp();
void SayaChartABDisp();
// Leg code and colours of a pair record (exposed for the tests).
int32_t SayaLegCodeOf(int32_t pairCode, uint8_t flags, bool legA);
void SayaLegColorsSet(int32_t index, bool bothLegs);

// Closing a leg chart: the spread chart takes the screen again.
void SayaChartResume();
