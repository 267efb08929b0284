#pragma once
// The chart's frame in the core: show, lay out, load and draw the current
// stock; display presets and bar-kind switches; the signal marks. The chart
// window installs ChartWindowLink; without it the chart draws on ChartCanvas
// alone (tests, printing).
#include <cstdint>
#include <functional>
#include <string>

// ---- state ----------------------------------------------------------------------------
extern uint8_t ChartDrawDone;        // 1 once a full draw has finished
extern uint8_t ChartPaintReady;
extern uint8_t ChartDrawing;
extern uint8_t ChartClearOnDraw;
extern uint8_t SavedScaleMode;
extern int32_t PrevMeigaraCode;
extern std::string PrevAshi;
extern std::string ChartReturnTo;    // who gets the screen back when the chart closes
extern std::string ListMakeCaller;
extern int32_t ReturnMeigaraIndex;
extern uint8_t WatariMode, MarkerVisible, CrosshairDrawn;
extern int32_t MarkerDate, MarkerBarIndex, MarkerPrice, SayaMarkerDate;
extern uint8_t MemoAutoDisplay, MemoPopupPending;
extern uint8_t CurrentQuoteMode;   // frame/StartUp.h
extern uint8_t QuoteFetchPending;
extern uint8_t FreeLineEditBusy, RangeFirstPointSet;
extern uint8_t SimRecordLinked;
extern uint8_t SayaLegChartMode;
extern int32_t PrintBaseKabuka, PrintPageNo;
extern std::string GensunPrintMode;
extern uint8_t PlanPanelFlags;
extern uint8_t LowCoefSkip;
extern int32_t DayBarCount, WeekBarCount, MonthBarCount;
extern float DayLogMultiplier, WeekLogMultiplier, MonthLogMultiplier, YearLogMultiplier;
extern int32_t ChartLastMouseY;

// What-if entry marker of the position plan (prices in hundredths of yen).
struct SikakeMarkRecordType {
  int32_t ShikakeDay = 0;
  int32_t ShikakePrice = 0;
  int32_t ExitDay = 0;
  int32_t Direction = 1;
};
extern SikakeMarkRecordType SikakeMark;

// ---- the window as the core sees it ------------------------------------------------------
struct ChartWindowLinkType {
  std::function<bool()> Exists;
  std::function<void()> Create;          // creates the window (full screen when narrower)
  std::function<void()> KeepOnScreen;
  std::function<void()> Show;            // shows it, input method off
  std::function<void(const std::string& item, const std::string& caption)> SetMenuCaption;
  std::function<void(const std::string& item, bool visible)> SetMenuVisible;
  std::function<void(const std::string& caption)> SetCaption;
  std::function<void()> Refresh;         // shows the back buffer
  std::function<void(int x, int y)> MoveCursor;  // client coordinates
  // Neighbour windows (empty = not there).
  std::function<bool()> BaibaiFormExists;
  std::function<void()> BaibaiFormClose;
  std::function<void()> GyosekiFormRelease;
  std::function<void()> SimRecordFormClose;
  std::function<void()> ChartDispHook;   // ChartDisp of the window
};
extern ChartWindowLinkType ChartWindowLink;

// Everything above and the layout state back to the start (tests).
void ChartDrawReset();

// ---- the chart ------------------------------------------------------------------------------
// ChartDisp without creating a window (the window's ChartDisp calls it).
void ChartDispCore();
void ChartOpen();
void ChartMeigaraLoad();
void ChartDraw();
void ChartClear();
void VolumeMarkSet();
void ChartSignalBuyDraw();
void ChartSignalSellDraw();
void ChartTroughSignalDraw();
void ChartPeakSignalDraw();
// Holding and group captions of the chart menu for list entry `index`.
void HoyuCaptionsSet(int32_t index);
// A plan date is drawn only within 40000..50000.
bool PlanDateDrawable(int32_t date);

// ---- display presets and bar kinds ------------------------------------------------------------
void DisplayPresetApply();
void HiashiSelect();
void ShuashiSelect();
void TukiashiSelect();
void NenashiSelect();
// Calls the window's ChartDisp when a window is installed, else ChartDispCore.
void ChartDispAny();

// ---- window events and paging -------------------------------------------------------------------
// Paint: draws only once a full draw has finished.
void ChartPaint();
// Resize: lays the chart out and loads it again, only after a finished draw.
void ChartResize(int32_t windowWidth, int32_t screenWidth);
void MeigaraPrevDisp();
void MeigaraNextDisp();
// Yearly bars on and off (the year item of the menu).
void NenAshiToggle();

// ---- overlay toggles, currency view, first use, temporary list, statistics ------------------------------
extern uint8_t PrevCurrencyMode;
extern std::string ListSortName;
extern uint8_t JyotaiSortMode;
extern int32_t ChartFirstUseDate;
void PointFigureCycle();
void ParabolicToggle();
void SafeZoneToggle();
void ChandelierToggle();
void CurrencyModeCycle();
void ChartCurrencyConv();
// Prepares the chart when the main window opens it, then shows the held stocks.
void ChartFirstUseSetup();
void MeigaraListTempSave();
void YearHighLowCalc(int32_t& highBar, int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar,
                     int32_t& noTradeDays);
// The same over given bars of the bar kind `ashi`, newest at `last`.
struct BarArrayType;
void YearHighLowCalcOn(const BarArrayType& bars, int32_t last, const std::string& ashi, int32_t& highBar,
                       int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar, int32_t& noTradeDays);
