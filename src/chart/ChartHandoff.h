#pragma once
// Hand-offs from the chart: the windows of other areas opened for the current
// stock (results, portfolio, orders, position book, trade records, the
// simulation results book), the legs of the current pair shown as stock
// charts beside the spread chart, and where the screen goes when the chart
// closes. Each sets the shared hand-off state (the stock, the list title and
// index to come back to, the opener tags) and calls the other window through
// its chart command name (ChartCommands.h); a window not built yet says so.
#include <cstdint>
#include <functional>
#include <string>

// The windows' names in the command table.
namespace handoff {
inline constexpr const char* GyosekiDisp = "GyosekiDisp";          // results window (flags: GyosekiReadFlags)
inline constexpr const char* PortFolioDisp = "PortFolioDisp";
inline constexpr const char* TamaChoOpen = "TamaChoOpen";
inline constexpr const char* OrderDisp = "OrderDisp";
inline constexpr const char* OrderGenbutuBuy = "TOrderForm.GenbutuBuyClick";
inline constexpr const char* OrderGenbutuSell = "TOrderForm.GenbutuSellClick";
inline constexpr const char* OrderSinyoBuy = "TOrderForm.SinyoBuyClick";
inline constexpr const char* OrderSinyoSell = "TOrderForm.SinyoSellClick";
inline constexpr const char* OrderSinyoSettle = "TOrderForm.SinyoSettleClick";
inline constexpr const char* BaibaiFormOpen = "BaibaiFormOpen";
inline constexpr const char* KabukaSimRecordOpen = "KabukaSimRecordOpen";
inline constexpr const char* SayaChartListOpen = "SayaChartListOpen";
inline constexpr const char* SayaChartPosSave = "SayaChartPosSave";
}  // namespace handoff

// What the hand-offs need of windows that the chart does not own (empty: not there).
struct HandoffLinkType {
  std::function<bool()> OrderFormExists;
  std::function<bool()> PortFolioFormExists;
  std::function<void()> BaibaiSave;             // the trade-record window's stock saved
  // The spread chart: its bounds and its "Sizechng" item (caption, visible).
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> SayaChartBounds;
  std::function<void(const std::string& caption, bool visible)> SayaChartSizeItem;
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> ChartBounds;
  std::function<void(int32_t& width, int32_t& height)> ScreenSize;
  // The list maker window of the stock-list area: open?, and its return (caller, list title).
  std::function<bool()> ListMakeFormExists;
  std::function<void(const std::string& caller, const std::string& title)> ListMakeFormReturn;
};
extern HandoffLinkType HandoffLink;
extern uint8_t GyosekiReadFlags;   // bit 1 non-consolidated, bit 2 consolidated rows read
extern uint8_t SayaChartResumed;   // 1 after the chart gave the screen back to the spread chart
extern uint32_t LegAColor, LegBColor;
extern int32_t SayaLegCode;
void ChartHandoffReset();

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

// Redraw by chart kind: a leg chart shows its leg(s) again, any other chart is drawn.
void RedrawByKind();

// The last step of closing the chart: the screen goes back to the window that
// opened it (the list maker, the spread chart, the position book, the order
// window, the time-series window) or to the title screen. False when the
// title screen is to be shown.
bool ChartCloseReturn();
// Closing a leg chart: the spread chart takes the screen again.
void SayaChartResume();
