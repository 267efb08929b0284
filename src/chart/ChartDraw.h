#pragma once
// The chart's frame in the core: show, lay out, load and draw the current
// stock; display presets and bar-kind switches; the signal marks. The chart
// window installs ChartWindowLink; without it the chart draws on ChartCanvas
// alone (tests, printing).
#include <cstdint>
#include <string>

#include "chart/ChartDrawState.h"
#include "platform/Asker.h"

// ---- the chart ------------------------------------------------------------------------------
// ChartDisp without creating a window (the window's ChartDisp calls it).
void ChartDispCore();
void ChartOpen();
// Reads the stock at the list position (records, bars) and draws it. Fails
// when its records or bars could not be read; the caller tells the failure.
platform::Status ChartMeigaraLoad();
// The shown stock's bars read again from its files and drawn, the view kept
// (a window changed the stored bars); nothing while no chart window is open.
void ChartBarsReload();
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
// After a change of data folder: the list position, in the new folder's list,
// of the stock the chart showed (its first stock when the list lacks it).
int32_t ChartFolderFollowIndex();

// ---- window events and paging -------------------------------------------------------------------
// Paint: draws only once a full draw has finished.
void ChartPaint();
// Resize: lays the chart out and loads it again, only after a finished draw;
// a stock that cannot be loaded is told through `ask`.
void ChartResize(int32_t windowWidth, int32_t screenWidth, platform::Asker& ask);
void MeigaraPrevDisp();
void MeigaraNextDisp();
// Yearly bars on and off (the year item of the menu).
void NenAshiToggle();

// ---- overlay toggles, currency view, first use, temporary list, statistics ------------------------------
void PointFigureCycle();
void ParabolicToggle();
void SafeZoneToggle();
void ChandelierToggle();
void CurrencyModeCycle();
void ChartCurrencyConv();
// Prepares the chart when the main window opens it, then shows the held stocks.
void ChartFirstUseSetup();
void MeigaraListTempSave();
// The list parked in the scratch file (TempListPath) before a list key
// narrowed the chart's list, back in hand, its file removed with `drop`:
// true when the chart may go on (none was parked, or it is back). A parked
// list that cannot be looked at or loaded is told (CommandAsker): false,
// and the list in hand stays.
bool ParkedListBack(bool drop);
// The parked list's file removed when it is there; one that cannot be looked
// at is told and stays.
void ParkedListDrop();
void YearHighLowCalc(int32_t& highBar, int32_t& lowBar, int32_t& volMaxBar, int32_t& volMinBar,
                     int32_t& noTradeDays);
