#pragma once
// The pair mode's process state: the current pair's spread series and the
// tables its kernels fill, the load window of the open pair list, the current
// pair's legs, and the spread chart's view values. One reset puts it all back.
//
// The record types are here too, so that the series, the kernels, the chart,
// detection and screening share one layout. Values of a leg and spreads are
// 64-bit: unit shares x price x 100 x units overflows 32 bits for ordinary
// positions (1,000 shares at 5,000 yen x 5 units is 2,500,000 in value units,
// and larger holdings pass 2^31 in the intermediate product).
#include <cstdint>
#include <string>

#include "app/State.h"
#include "app/PairsShikakeState.h"

// ---- rows of a spread series ----------------------------------------------------------

// Rows 1..1000 hold the bars of the load window (1 the oldest, 1000 the
// newest), row 1001 is cleared by every build and left empty. Rows from
// SayaRowFirst to 0 take the older-data extension (the rows before row 1).
constexpr int32_t SayaRowFirst = -1000;
constexpr int32_t SayaRowLast = 1001;
constexpr int32_t SayaRowNewest = 1000;
// What a date look-up gives when it cannot place the date.
constexpr int32_t SayaNoRow = 9999;

// One spread row. Date 0 = empty row.
struct SayaBarRecordType {
  int32_t Date = 0;         // day number of the bar
  int32_t OpenA = 0;        // leg A open x 100
  int32_t CloseA = 0;       // leg A close x 100
  int64_t OpenValueA = 0;   // leg A value at the open (unit shares x price x 100 x units / 1000)
  int64_t CloseValueA = 0;  // leg A value at the close
  int32_t OpenB = 0;
  int32_t CloseB = 0;
  int64_t OpenValueB = 0;
  int64_t CloseValueB = 0;
  int64_t SayaOpen = 0;     // OpenValueA - OpenValueB
  int64_t SayaClose = 0;    // CloseValueA - CloseValueB
  int16_t Split = 0;        // leg B's split field when non-zero, else leg A's
};

// Rows SayaRowFirst..SayaRowLast, indexed by row number.
struct SayaBarTableType {
  SayaBarRecordType Rows[SayaRowLast - SayaRowFirst + 1];
  SayaBarRecordType& operator[](int32_t i) { return Rows[i - SayaRowFirst]; }
  const SayaBarRecordType& operator[](int32_t i) const { return Rows[i - SayaRowFirst]; }
};

// Moving average and band values of a row (float, as the tables of the charts).
struct SayaIndicatorRecordType {
  float Heikin = 0;          // moving average of SayaClose
  float BollingerMean = 0;   // band mean
  float BollingerSq = 0;     // (SayaClose - BollingerMean)^2 of the row
  float BollingerSigma = 0;  // band sigma at the row
};

// Oscillator values of a row: the spread's own tables (the stock chart's are
// left alone).
struct SayaOscRecordType {
  float RciShort = 0, RciLong = 0;                 // percent -100..100
  float StcasShortFast = 0, StcasShortSlow = 0;    // kinds 16, 17
  float StcasLongFast = 0, StcasLongSlow = 0;      // kinds 18, 19
  float Parabolic = 0;                             // stop-and-reverse level (value units)
  float MacdShortAverage = 0, MacdLongAverage = 0;
  float MacdValue = 0, MacdSignalLine = 0, MacdHistogram = 0;
};

constexpr int32_t SayaTableRows = SayaRowLast + 1;  // rows 0..1001
struct SayaTablesType {
  SayaIndicatorRecordType Indicator[SayaTableRows];
  SayaOscRecordType Osc[SayaTableRows];
};

// The legs of a series as its build found them. Leg A is the first code
// unless the pair's swap bit is set.
struct SayaLegsType {
  int32_t CodeA = 0, CodeB = 0;
  int32_t UnitA = 0, UnitB = 0;            // numbers of units (0 read as 1)
  int32_t TaniKabusuA = 0, TaniKabusuB = 0;  // unit shares (trading units)
  std::string MeigaraNameA, MeigaraNameB;  // stock names (UTF-8)
  int32_t SlotA = 0, SlotB = 0;            // slots in the price files
  // Indexes in the current stock list; 9999 when a leg is only in the master list.
  int32_t MeigaraIndexA = 9999, MeigaraIndexB = 9999;
};

// One pair's series with what its build leaves beside the rows.
struct SayaSeriesType {
  SayaBarTableType Bars{};
  // Date of leg B's bar at each row 0..1001 (the leg loaded last), also where
  // the row stayed empty; the RCI takes rows whose leg B bar is dated.
  int32_t LegDateB[SayaTableRows]{};
  int32_t ValidBarCount = 0;  // rows whose legs' dates matched
  uint8_t SplitPresent = 0;   // 1: a row carries a split field
  int32_t JoinDate = 0;       // trading day before the first matched row
  int32_t LoadedRows = 1000;  // 1000, or 100 for years
  int32_t FirstRow = 1;       // oldest row the extension filled (1 when none)
  SayaLegsType Legs;
};

// Load window of the open pair list. Generations: -1 the live files, else
// the two-digit year of a past-year folder; 0 = none (second part) or the
// generation in force (first part).
struct SayaLoadWindowType {
  int32_t DataGeneration = -1;
  int32_t SayaLoadFrom1 = 1, SayaLoadTo1 = 1000;
  int32_t SayaLoadFile2 = 0;
  int32_t SayaLoadFrom2 = 0, SayaLoadTo2 = 0;
  int32_t SayaLoadLastDate = 0;
};

// A point on the spread chart (client coordinates).
struct SayaPointType {
  int32_t X = 0, Y = 0;
};

// ---- process state ----------------------------------------------------------------------

struct PairsStateType {
  // The current pair's series and its tables.
  SayaSeriesType SayaSeries{};
  SayaTablesType SayaTables{};
  // The load window, computed when a pair list is opened.
  SayaLoadWindowType SayaLoadWindow{};
  // Rows the chart wants: visible bars + 1 + 2 x min(larger band period, 260).
  int32_t SayaNeedBars = 0;

  // Indicator settings in force (the chart sets them from the pair settings).
  int32_t SayaHeikinKikan = 0;      // period of the moving average shown
  int32_t SayaYamaTaniRate = 0;     // swing distance, percent (0 = 8)
  int32_t SayaBlindBar = 0;         // blind mode: rows before it are shown

  // ---- view values of the spread chart (SayaChartRight is the stock chart's,
  // chart/ChartLin.h; SayaTouhiMode and SayaBlindMode are in app/AppState.h) ----
  float SayaBarWidth = 0;
  int32_t SayaPaneBottom = 0;
  float SayaPaneRatio = 0, LegPaneRatio = 0;
  uint8_t SayaSubPaneFlag = 0;
  int32_t SayaMax = 0, SayaMin = 0, SayaAverage = 0;
  int32_t LegAMax = 0, LegAMin = 0, LegBMax = 0, LegBMin = 0, LegMax = 0, LegMin = 0;
  int32_t LegAAverage = 0, LegBAverage = 0;
  int32_t SayaValueRange = 0;
  float SayaYScale = 0;
  int32_t SayaCenterShift = 0, SayaShiftY = 0;
  double SayaYOffset = 0;

  // ==== other engineers' fields: add a marked block of your own below ====

  // ---- the spread chart's window and position panels ----
  // The block being drawn: entry, exit or valuation (prices x 100 in the
  // legs' shown order), its amounts in yen and spreads in value units.
  int32_t SayaShikakeDate = 0, SayaShikakeKabukaA = 0, SayaShikakeKabukaB = 0;
  int32_t SayaKessaiDate = 0, SayaKessaiKabukaA = 0, SayaKessaiKabukaB = 0;
  int32_t TamaBlockDate = 0;
  int64_t SayaShikakeGakuA = 0, SayaShikakeGakuB = 0;
  int64_t SayaKessaiSaya = 0, SayaSoneki = 0, SayaHeikouSoneki = 0;
  uint8_t SayaKariClosed = 0;
  // Panel geometry: line height, x of the position-number line, y below the
  // last line written.
  int32_t SayaPanelLineHeight = 15, SayaPanelLeft = 0, SayaPanelBottom = 0;
  // The window.
  uint8_t SayaChartReady = 0, SayaCrossReady = 0, SayaCrossShown = 0;
  uint8_t SayaLegChartReturn = 0;  // the entry form's link and stash flags: PairsShikakeState.h
  int32_t SavedSayaIndex = 0, SayaSoukanSkipCount = 0;
  std::string SayaListName;      // bare name of the open pair list
  std::string SayaChartCaption;  // caption the redraw builds
  // Saved view of each bar kind: last bar, bars per screen, current bar.
  int32_t SayaAshiView[3][3]{};  // [0 Day, 1 Week, 2 Month][LastBar, BarCount, CurBar]

  // ---- the spread chart's keys and code entry ----
  // Digits typed on the chart so far, and the codes the entry accepted.
  int32_t SayaKeyInValue = 0, SayaKeyInCodeA = 0, SayaKeyInCodeB = 0;
  // ---- pair-list commands ----
  uint8_t SayaGrillRefreshDue = 0;  // 1: a reversal waits for the price grid's refill
  // ---- the mouse on the spread chart and the click entries ----
  SayaPointType SayaMousePoint{};  // the last pointer on the chart (client coordinates)
  int32_t SayaCrossLegX = -1;      // its line on the stock chart (-1 none)
  int32_t SayaRulerStep = 0;       // pixels between the ruler's ticks, set once
  int32_t SayaKariPrevExit = 0, SayaKariPrevDir = 0;  // the provisional trade closed last
  // ---- the spread chart's menus and key map ----
  // Last mouse position on the chart, client coordinates (the cursor-step
  // buttons and keys move it).
  int32_t SayaMousePointX = 0, SayaMousePointY = 0;
  std::string SayaListViewPath;     // the pair list the pair list view shows ("" none built)
  // The row of the pair list view the user clicked last (the row its build
  // selected until then): the row the view's row commands act on.
  int32_t SayaListViewRow = 0;
};
inline PairsStateType PairsState;
inline const app::StateReset PairsStateReset{"pairs", [] { app::Renew(PairsState); }, app::AtFolderChange::LetGoAll()};

// The process-wide names of the values, the ones the code uses.
inline SayaSeriesType& SayaSeries = PairsState.SayaSeries;
inline SayaBarTableType& SayaBarTable = PairsState.SayaSeries.Bars;
inline auto& SayaIndicatorArray = PairsState.SayaTables.Indicator;
inline auto& SayaOscTable = PairsState.SayaTables.Osc;
inline int32_t& SayaValidBarCount = PairsState.SayaSeries.ValidBarCount;
inline uint8_t& SayaSplitPresent = PairsState.SayaSeries.SplitPresent;
inline std::string& SayaMeigaraNameA = PairsState.SayaSeries.Legs.MeigaraNameA;
inline std::string& SayaMeigaraNameB = PairsState.SayaSeries.Legs.MeigaraNameB;
inline int32_t& SayaMeigaraIndexA = PairsState.SayaSeries.Legs.MeigaraIndexA;
inline int32_t& SayaMeigaraIndexB = PairsState.SayaSeries.Legs.MeigaraIndexB;

inline SayaLoadWindowType& SayaLoadWindow = PairsState.SayaLoadWindow;
inline int32_t& DataGeneration = PairsState.SayaLoadWindow.DataGeneration;
inline int32_t& SayaLoadFrom1 = PairsState.SayaLoadWindow.SayaLoadFrom1;
inline int32_t& SayaLoadTo1 = PairsState.SayaLoadWindow.SayaLoadTo1;
inline int32_t& SayaLoadFile2 = PairsState.SayaLoadWindow.SayaLoadFile2;
inline int32_t& SayaLoadFrom2 = PairsState.SayaLoadWindow.SayaLoadFrom2;
inline int32_t& SayaLoadTo2 = PairsState.SayaLoadWindow.SayaLoadTo2;
inline int32_t& SayaLoadLastDate = PairsState.SayaLoadWindow.SayaLoadLastDate;
inline int32_t& SayaNeedBars = PairsState.SayaNeedBars;

inline int32_t& SayaHeikinKikan = PairsState.SayaHeikinKikan;
inline int32_t& SayaYamaTaniRate = PairsState.SayaYamaTaniRate;
inline int32_t& SayaBlindBar = PairsState.SayaBlindBar;

inline float& SayaBarWidth = PairsState.SayaBarWidth;
inline int32_t& SayaPaneBottom = PairsState.SayaPaneBottom;
inline float& SayaPaneRatio = PairsState.SayaPaneRatio;
inline float& LegPaneRatio = PairsState.LegPaneRatio;
inline uint8_t& SayaSubPaneFlag = PairsState.SayaSubPaneFlag;
inline int32_t& SayaMax = PairsState.SayaMax;
inline int32_t& SayaMin = PairsState.SayaMin;
inline int32_t& SayaAverage = PairsState.SayaAverage;
inline int32_t& LegAMax = PairsState.LegAMax;
inline int32_t& LegAMin = PairsState.LegAMin;
inline int32_t& LegBMax = PairsState.LegBMax;
inline int32_t& LegBMin = PairsState.LegBMin;
inline int32_t& LegMax = PairsState.LegMax;
inline int32_t& LegMin = PairsState.LegMin;
inline int32_t& LegAAverage = PairsState.LegAAverage;
inline int32_t& LegBAverage = PairsState.LegBAverage;
inline int32_t& SayaValueRange = PairsState.SayaValueRange;
inline float& SayaYScale = PairsState.SayaYScale;
inline int32_t& SayaCenterShift = PairsState.SayaCenterShift;
inline int32_t& SayaShiftY = PairsState.SayaShiftY;
inline double& SayaYOffset = PairsState.SayaYOffset;

// ---- the spread chart's window and position panels ----
inline int32_t& SayaShikakeDate = PairsState.SayaShikakeDate;
inline int32_t& SayaShikakeKabukaA = PairsState.SayaShikakeKabukaA;
inline int32_t& SayaShikakeKabukaB = PairsState.SayaShikakeKabukaB;
inline int32_t& SayaKessaiDate = PairsState.SayaKessaiDate;
inline int32_t& SayaKessaiKabukaA = PairsState.SayaKessaiKabukaA;
inline int32_t& SayaKessaiKabukaB = PairsState.SayaKessaiKabukaB;
inline int32_t& TamaBlockDate = PairsState.TamaBlockDate;
inline int64_t& SayaShikakeGakuA = PairsState.SayaShikakeGakuA;
inline int64_t& SayaShikakeGakuB = PairsState.SayaShikakeGakuB;
inline int64_t& SayaKessaiSaya = PairsState.SayaKessaiSaya;
inline int64_t& SayaSoneki = PairsState.SayaSoneki;
inline int64_t& SayaHeikouSoneki = PairsState.SayaHeikouSoneki;
inline uint8_t& SayaKariClosed = PairsState.SayaKariClosed;
inline int32_t& SayaPanelLineHeight = PairsState.SayaPanelLineHeight;
inline int32_t& SayaPanelLeft = PairsState.SayaPanelLeft;
inline int32_t& SayaPanelBottom = PairsState.SayaPanelBottom;
inline uint8_t& SayaChartReady = PairsState.SayaChartReady;
inline uint8_t& SayaCrossReady = PairsState.SayaCrossReady;
inline uint8_t& SayaCrossShown = PairsState.SayaCrossShown;
inline uint8_t& SayaLegChartReturn = PairsState.SayaLegChartReturn;
inline int32_t& SavedSayaIndex = PairsState.SavedSayaIndex;
inline int32_t& SayaSoukanSkipCount = PairsState.SayaSoukanSkipCount;
inline std::string& SayaListName = PairsState.SayaListName;
inline std::string& SayaChartCaption = PairsState.SayaChartCaption;
inline auto& SayaAshiView = PairsState.SayaAshiView;

// ---- the spread chart's keys and code entry ----
inline int32_t& SayaKeyInValue = PairsState.SayaKeyInValue;
inline int32_t& SayaKeyInCodeA = PairsState.SayaKeyInCodeA;
inline int32_t& SayaKeyInCodeB = PairsState.SayaKeyInCodeB;
// ---- pair-list commands ----
inline std::string& SayaListViewPath = PairsState.SayaListViewPath;
inline int32_t& SayaListViewRow = PairsState.SayaListViewRow;
inline uint8_t& SayaGrillRefreshDue = PairsState.SayaGrillRefreshDue;
// ---- the mouse on the spread chart and the click entries ----
inline SayaPointType& SayaMousePoint = PairsState.SayaMousePoint;
inline int32_t& SayaCrossLegX = PairsState.SayaCrossLegX;
inline int32_t& SayaRulerStep = PairsState.SayaRulerStep;
inline int32_t& SayaKariPrevExit = PairsState.SayaKariPrevExit;
inline int32_t& SayaKariPrevDir = PairsState.SayaKariPrevDir;
// ---- the spread chart's menus and key map ----
inline int32_t& SayaMousePointX = PairsState.SayaMousePointX;
inline int32_t& SayaMousePointY = PairsState.SayaMousePointY;
