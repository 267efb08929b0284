#pragma once
// Process state of chart printing: where the chart lies on the page in hand
// and how bars and prices map to printer dots, the bar range of the print,
// the multi-sheet arming and what the print settings window keeps between
// openings. The chart's own print values (its print mode, page counter, base
// price and busy flag) stay in the chart's state under its names.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Kinds.h"
#include "app/State.h"

namespace platform {
class Canvas;
}

// A trade of the 5-day band method as the page's column lists it.
struct PrintBandRowType {
  char Kind = 'S';  // 'S' sell, 'B' buy, 'C' the current row
  int32_t Date = 0, Price = 0;
  bool HasProfit = false;
  int32_t Profit = 0, Cumulative = 0;
};

struct PrintStateType {
  // ---- the page in hand
  platform::Canvas* PrintCanvas = nullptr;  // the printer page; nullptr outside a document
  int32_t PageWidth = 0, PageHeight = 0;    // printable area in dots
  // ---- coordinates (printer dots)
  int32_t PrintChartLeft = 0;
  int32_t PrintChartRightFull = 0;  // ChartRight before the split-screen narrowing
  float PrintBarWidth = 0;          // dots per bar
  int32_t PrintFirstBar = 0;        // bar at the left edge
  int32_t PrintChartStartBar = 0;   // bar of the chart start date
  int32_t PrintLastBar = 0;         // last bar on the page
  int32_t PrintEndBar = 0;          // bar of the print end date
  int32_t PrintBarCount = 0;        // bars across; 0 = the chart's visible count
  AshiType PrintAshi = AshiType::Day;
  bool PrintAshiSet = false;        // PrintAshi chosen (else the chart's bar kind)
  float PrintYScale = 0;            // dots per price unit (linear) or log unit
  int32_t PrintYOffset = 0;
  int32_t PrintBottomPrice = 0;
  float PrintVolumeScale = 0;
  int32_t PrintScaleMode = 0;       // bit 1: linear; clear: log
  int32_t PrintFirstDate = 0;       // date of the first dated loaded bar
  // ---- the average bars' running open and close
  int32_t PrintHeikinOpen = 0, PrintHeikinClose = 0;
  int16_t PrintChannelPercent = 0;
  uint32_t IchimokuCloudColor = 0;  // colour of the last cloud hatch printed
  bool PrintCaptionDone = false;    // the stop lines' words are on the chart's caption (this job)
  // ---- peak/trough statistics of the page (for the page's free column)
  bool PrintSwingShown = false;
  float PrintSwingRate = 0;
  int32_t PrintSwingCount = 0;
  std::vector<PrintBandRowType> PrintBandRows;  // the band method's trades of the page
  // Rows (top, bottom) of the price labels printed on the page: the second
  // leg of a pair page keeps its labels off the first leg's.
  std::vector<std::pair<int32_t, int32_t>> PrintScaleRows;
  // Boxes (left, top, right, bottom) of the panel labels printed on the page:
  // a label that would stand on one of them is left out.
  std::vector<std::array<int32_t, 4>> PrintPaneLabels;
  // The level lines (y) the panels have printed: a level's label keeps off them.
  std::vector<int32_t> PrintPaneLevels;
  int32_t PrintPaneBandTop = 0;  // top row of the band of the panel in print (0: none)
  int32_t PrintFreeColumnY = 0;     // first free text line right of the chart (0: the column is free)
  // ---- actual-size run
  std::string PrintKindLast;        // kind started last ("GensunTouhi" for the geometric one)
  int32_t PrintA2BottomPrice = 0;   // bottom of sheet 1 of an A2 run
  int32_t PeriodHigh = 0, PeriodLow = 0;  // of the sheet in hand (PeriodLow 300000: none)
  // The candle style, colour and paper image the run forces on its sheets.
  bool GensunForced = false;
  uint8_t GensunRosoku = 0, GensunNakanuki = 0;
  int32_t GensunPrintFlags = 0;
  int32_t GensunBarCount = 0;       // bars on the chart while a run's command draws (the chart keeps its own)
  // ---- multi-sheet print
  uint8_t PrintTopOnly = 0;         // 1: only the newest sheet
  // ---- print settings window
  int32_t PrintBottomFixed = 0;     // 低辺株価固定 (kept, read by nothing)
  uint8_t PrintBorderlessAdjust = 0;  // 縁無印刷微調整 ticked
  AshiType PrintAshiPrev = AshiType::Day;  // bar kind when the window was opened from the chart
  int32_t PrintMeigaraPrev = 0;
  int32_t ChartPrintReturnLastBar = 0, ChartPrintReturnBarCount = 0;
  int32_t ChartPrintFormBounds[4]{};  // height, width, top, left (0: not yet)
};

inline PrintStateType PrintState;
inline const app::StateReset PrintStateReset{"print", [] { app::Renew(PrintState); }, app::AtFolderChange::LetGoAll()};

inline platform::Canvas*& PrintCanvas = PrintState.PrintCanvas;
inline std::vector<std::pair<int32_t, int32_t>>& PrintScaleRows = PrintState.PrintScaleRows;
inline std::vector<std::array<int32_t, 4>>& PrintPaneLabels = PrintState.PrintPaneLabels;
inline std::vector<int32_t>& PrintPaneLevels = PrintState.PrintPaneLevels;
inline int32_t& PrintPaneBandTop = PrintState.PrintPaneBandTop;
inline int32_t& PageWidth = PrintState.PageWidth;
inline int32_t& PageHeight = PrintState.PageHeight;
inline int32_t& PrintChartLeft = PrintState.PrintChartLeft;
inline int32_t& PrintChartRightFull = PrintState.PrintChartRightFull;
inline float& PrintBarWidth = PrintState.PrintBarWidth;
inline int32_t& PrintFirstBar = PrintState.PrintFirstBar;
inline int32_t& PrintChartStartBar = PrintState.PrintChartStartBar;
inline int32_t& PrintLastBar = PrintState.PrintLastBar;
inline int32_t& PrintEndBar = PrintState.PrintEndBar;
inline int32_t& PrintBarCount = PrintState.PrintBarCount;
inline AshiType& PrintAshi = PrintState.PrintAshi;
inline bool& PrintAshiSet = PrintState.PrintAshiSet;
inline float& PrintYScale = PrintState.PrintYScale;
inline int32_t& PrintYOffset = PrintState.PrintYOffset;
inline int32_t& PrintBottomPrice = PrintState.PrintBottomPrice;
inline float& PrintVolumeScale = PrintState.PrintVolumeScale;
inline int32_t& PrintScaleMode = PrintState.PrintScaleMode;
inline int32_t& PrintFirstDate = PrintState.PrintFirstDate;
inline int32_t& PrintHeikinOpen = PrintState.PrintHeikinOpen;
inline int32_t& PrintHeikinClose = PrintState.PrintHeikinClose;
inline int16_t& PrintChannelPercent = PrintState.PrintChannelPercent;
inline uint32_t& IchimokuCloudColor = PrintState.IchimokuCloudColor;
inline bool& PrintCaptionDone = PrintState.PrintCaptionDone;
inline bool& PrintSwingShown = PrintState.PrintSwingShown;
inline float& PrintSwingRate = PrintState.PrintSwingRate;
inline int32_t& PrintSwingCount = PrintState.PrintSwingCount;
inline auto& PrintBandRows = PrintState.PrintBandRows;
inline int32_t& PrintFreeColumnY = PrintState.PrintFreeColumnY;
inline std::string& PrintKindLast = PrintState.PrintKindLast;
inline int32_t& PrintA2BottomPrice = PrintState.PrintA2BottomPrice;
inline int32_t& PeriodHigh = PrintState.PeriodHigh;
inline int32_t& PeriodLow = PrintState.PeriodLow;
inline bool& GensunForced = PrintState.GensunForced;
inline uint8_t& GensunRosoku = PrintState.GensunRosoku;
inline uint8_t& GensunNakanuki = PrintState.GensunNakanuki;
inline int32_t& GensunPrintFlags = PrintState.GensunPrintFlags;
inline int32_t& GensunBarCount = PrintState.GensunBarCount;
inline uint8_t& PrintTopOnly = PrintState.PrintTopOnly;
inline int32_t& PrintBottomFixed = PrintState.PrintBottomFixed;
inline uint8_t& PrintBorderlessAdjust = PrintState.PrintBorderlessAdjust;
inline AshiType& PrintAshiPrev = PrintState.PrintAshiPrev;
inline int32_t& PrintMeigaraPrev = PrintState.PrintMeigaraPrev;
inline int32_t& ChartPrintReturnLastBar = PrintState.ChartPrintReturnLastBar;
inline int32_t& ChartPrintReturnBarCount = PrintState.ChartPrintReturnBarCount;
inline auto& ChartPrintFormBounds = PrintState.ChartPrintFormBounds;
