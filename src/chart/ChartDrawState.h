#pragma once
// The chart frame's state: the what-if marker, the window as the core sees
// it, the status texts of the command in hand and the values the draw, the
// load and the commands share. The draw and the panels stand on it; the
// commands above them read and write it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"

// What-if entry marker of the position plan (prices in hundredths of yen).
struct SikakeMarkRecordType {
  struct Step {
    int32_t Day = 0;    // 0: not taken
    int32_t Price = 0;
  };
  int32_t ShikakeDay = 0;    // entry date; 0 = no marker
  int32_t ShikakePrice = 0;  // entry price
  int32_t Kabusu = 0;        // shares per step
  int32_t KessaiDay = 0;     // exit date; 0 = open
  int32_t KessaiPrice = 0;
  int32_t KessaiDay2 = 0;    // date of the last mark
  int32_t NearaiPrice = 0;   // close of the last mark-to-market bar
  int32_t Direction = 1;     // 1 buy, -1 sell
  Step Zougyoku[3];          // add-on steps 1..3
};
static_assert(sizeof(SikakeMarkRecordType) == 56);

// ---- the window as the core sees it ------------------------------------------------------
// Only the chart window's own needs; the neighbour windows (trade records,
// results, the results book) are reached through the navigator, and the other
// areas reach this window through it too (nav::ChartCaptionSet, ...).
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
  std::function<void()> ChartDispHook;   // ChartDisp of the window
  std::function<void()> Close;           // CloseChart: back to the opener
  std::function<void()> Release;         // the window released (after the event in hand)
  // Outer bounds of the window, the screen size, and a menu item's caption.
  std::function<void(int32_t& left, int32_t& top, int32_t& width, int32_t& height)> GetBounds;
  std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> SetBounds;
  std::function<void(int32_t& width, int32_t& height)> ScreenSize;
  std::function<std::string(const std::string& item)> MenuCaptionOf;
};

// A status text written on the chart by the command in hand (ChartStatusText.h).
struct ChartStatusTextType {
  const void* canvas = nullptr;  // the canvas it went to
  int32_t x = 0, y = 0;
  std::string text;
  uint32_t colour = 0;
};

// What the draw hands up to the commands above it. The chart's command
// registration (RegisterChartCommands) sets it; empty, the draw hands nothing.
struct ChartDrawHooksType {
  // The memo of a stock whose memo pops up by itself (after its load).
  std::function<void()> MemoPopup;
};

// ---- state (the hand-off values, opener tags and CurrentQuoteMode are in app/AppState.h) ----
struct ChartDrawStateType {
  uint8_t ChartDrawDone = 0;  // 1 once a full draw has finished
  uint8_t ChartPaintReady = 0;
  uint8_t ChartDrawing = 0;
  uint8_t ChartClearOnDraw = 1;
  uint8_t SavedScaleMode = 0;
  int32_t PrevMeigaraCode = 0;
  std::optional<AshiType> PrevAshi;  // the bar kind shown last; none before the first load
  uint8_t WatariMode = 0, MarkerVisible = 0, CrosshairDrawn = 0;
  int32_t MarkerDate = 0, MarkerBarIndex = 0, MarkerPrice = 0, SayaMarkerDate = 0;
  uint8_t MemoAutoDisplay = 0, MemoPopupPending = 0;
  uint8_t QuoteFetchPending = 0;
  uint8_t FreeLineEditBusy = 0, RangeFirstPointSet = 0;
  uint8_t SimRecordLinked = 0;
  uint8_t SayaLegChartMode = 0;
  int32_t PrintBaseKabuka = 0, PrintPageNo = 0;
  std::string GensunPrintMode;
  uint8_t PlanPanelFlags = 0;
  // x of the marker's clicks (0 = none) and the step the marker reached.
  int32_t PlanExitX = 0, PlanAddOnX1 = 0, PlanAddOnX2 = 0, PlanAddOnX3 = 0, PlanAddOnXCur = 0;
  uint8_t SikakeMarkState = 0;  // 1 entry set, 2 exit clicked
  uint8_t SimRecordPending = 0;
  uint8_t LowCoefSkip = 0;
  int32_t DayBarCount = 0, WeekBarCount = 0, MonthBarCount = 0;
  float DayLogMultiplier = 0, WeekLogMultiplier = 0, MonthLogMultiplier = 0, YearLogMultiplier = 0;
  int32_t ChartLastMouseY = 0;
  SikakeMarkRecordType SikakeMark;
  ChartWindowLinkType ChartWindowLink;
  ChartDrawHooksType ChartDrawHooks;
  uint8_t PrevCurrencyMode = 0;
  std::string ListSortName;
  uint8_t JyotaiSortMode = 0;
  std::vector<ChartStatusTextType> CommandTexts;  // written again by each redraw of the command
  std::vector<ChartStatusTextType> ShownTexts;    // on each canvas since its last redraw
  // The stock the chart showed when the data folder changed: shown again
  // from the new folder's list.
  int32_t FolderChangeCode = 0;
};
inline ChartDrawStateType ChartDrawState;
// A change of data folder (ChartDraw.cpp): the carry takes the stock the
// chart showed, by its code, while what it drew is still held; the leave
// lets go of what the chart had loaded of the folder left.
void ChartFolderCarry();
void ChartFolderLeave();
inline const app::StateReset ChartDrawStateReset{
    "chart/ChartDraw", [] { app::Renew(ChartDrawState); },
    app::AtFolderChange::LetGoAllBut("the chart window's links, draw modes and view: the chart stays over a change "
                                     "and is drawn again from the new folder; the stock loaded, the entry mark and "
                                     "the simulation link go",
                                     ChartFolderLeave)
        .Carrying(ChartFolderCarry)};
inline uint8_t& ChartDrawDone = ChartDrawState.ChartDrawDone;
inline uint8_t& ChartPaintReady = ChartDrawState.ChartPaintReady;
inline uint8_t& ChartDrawing = ChartDrawState.ChartDrawing;
inline uint8_t& ChartClearOnDraw = ChartDrawState.ChartClearOnDraw;
inline uint8_t& SavedScaleMode = ChartDrawState.SavedScaleMode;
inline int32_t& PrevMeigaraCode = ChartDrawState.PrevMeigaraCode;
inline std::optional<AshiType>& PrevAshi = ChartDrawState.PrevAshi;
inline uint8_t& WatariMode = ChartDrawState.WatariMode;
inline uint8_t& MarkerVisible = ChartDrawState.MarkerVisible;
inline uint8_t& CrosshairDrawn = ChartDrawState.CrosshairDrawn;
inline int32_t& MarkerDate = ChartDrawState.MarkerDate;
inline int32_t& MarkerBarIndex = ChartDrawState.MarkerBarIndex;
inline int32_t& MarkerPrice = ChartDrawState.MarkerPrice;
inline int32_t& SayaMarkerDate = ChartDrawState.SayaMarkerDate;
inline uint8_t& MemoAutoDisplay = ChartDrawState.MemoAutoDisplay;
inline uint8_t& MemoPopupPending = ChartDrawState.MemoPopupPending;
inline uint8_t& QuoteFetchPending = ChartDrawState.QuoteFetchPending;
inline uint8_t& FreeLineEditBusy = ChartDrawState.FreeLineEditBusy;
inline uint8_t& RangeFirstPointSet = ChartDrawState.RangeFirstPointSet;
inline uint8_t& SimRecordLinked = ChartDrawState.SimRecordLinked;
inline uint8_t& SayaLegChartMode = ChartDrawState.SayaLegChartMode;
inline int32_t& PrintBaseKabuka = ChartDrawState.PrintBaseKabuka;
inline int32_t& PrintPageNo = ChartDrawState.PrintPageNo;
inline std::string& GensunPrintMode = ChartDrawState.GensunPrintMode;
inline uint8_t& PlanPanelFlags = ChartDrawState.PlanPanelFlags;
inline int32_t& PlanExitX = ChartDrawState.PlanExitX;
inline int32_t& PlanAddOnX1 = ChartDrawState.PlanAddOnX1;
inline int32_t& PlanAddOnX2 = ChartDrawState.PlanAddOnX2;
inline int32_t& PlanAddOnX3 = ChartDrawState.PlanAddOnX3;
inline int32_t& PlanAddOnXCur = ChartDrawState.PlanAddOnXCur;
inline uint8_t& SikakeMarkState = ChartDrawState.SikakeMarkState;
inline uint8_t& SimRecordPending = ChartDrawState.SimRecordPending;
inline uint8_t& LowCoefSkip = ChartDrawState.LowCoefSkip;
inline int32_t& DayBarCount = ChartDrawState.DayBarCount;
inline int32_t& WeekBarCount = ChartDrawState.WeekBarCount;
inline int32_t& MonthBarCount = ChartDrawState.MonthBarCount;
inline float& DayLogMultiplier = ChartDrawState.DayLogMultiplier;
inline float& WeekLogMultiplier = ChartDrawState.WeekLogMultiplier;
inline float& MonthLogMultiplier = ChartDrawState.MonthLogMultiplier;
inline float& YearLogMultiplier = ChartDrawState.YearLogMultiplier;
inline int32_t& ChartLastMouseY = ChartDrawState.ChartLastMouseY;
inline SikakeMarkRecordType& SikakeMark = ChartDrawState.SikakeMark;
inline ChartWindowLinkType& ChartWindowLink = ChartDrawState.ChartWindowLink;
inline ChartDrawHooksType& ChartDrawHooks = ChartDrawState.ChartDrawHooks;
inline uint8_t& PrevCurrencyMode = ChartDrawState.PrevCurrencyMode;
inline std::string& ListSortName = ChartDrawState.ListSortName;
inline uint8_t& JyotaiSortMode = ChartDrawState.JyotaiSortMode;
inline std::vector<ChartStatusTextType>& CommandTexts = ChartDrawState.CommandTexts;
inline std::vector<ChartStatusTextType>& ShownTexts = ChartDrawState.ShownTexts;
