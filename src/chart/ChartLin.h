#pragma once
// Stock chart layout, coordinates, price scale and bar drawing. Everything
// draws on ChartCanvas (the chart window's back buffer, a test image or a
// printer page); the client area is the canvas size.
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

// ---- canvas ------------------------------------------------------------------------
extern platform::Canvas* ChartCanvas;
int32_t ChartClientWidth();
int32_t ChartClientHeight();
// Window caption as the draw builds it (the window shows it after a draw).
extern std::string ChartCaption;
extern std::string ChartCaptionBase;
void ChartCaptionAppend(const std::string& tag);

// ---- layout -------------------------------------------------------------------------
extern int32_t ChartLeft, ChartRight, ChartLeftSaved, ChartRightSaved, SplitChartLeft;
extern int32_t ChartTop, ChartBottom, PriceAreaBottom, PriceAreaMargin, ClientBottom;
extern int32_t PanelAreaHeight;
extern int32_t ChartXOffset;
extern int32_t SayaChartRight;  // right edge of the spread chart (pair-leg charts)

// The 16 indicator panels, numbered from the bottom of the chart area.
enum ChartPanel : int32_t {
  ElderPanel = 1, DmiPanel, StcasPanel, MacdHistPanel, MacdPanel, SRocPanel, RocPanel,
  MomentumPanel, SeiryokuPanel, RciPanel, KairiPanel, EnergyPanel, RsiBollingerPanel, RsiPanel,
  MfiPanel, VrPanel, ChartPanelCount = 16
};
extern int32_t PanelHeight[ChartPanelCount + 1];
extern int32_t PanelBottom[ChartPanelCount + 1];

// ---- display values (filled by DisplayPresetApply) -------------------------------------
extern uint8_t DisplayPreset;           // one bit per preset 1..8
extern std::string DisplayPresetLabel;
extern uint8_t PanelFlagsA;             // 1 Elder 2 DMI 4 MACD hist 8 MACD 16 S-ROC 32 ROC 64 momentum 128 power line
extern uint8_t PanelFlagsB;             // 1 RCI 2 stoch 4 deviation 8 energy 16 RSI 32 VR 64 %b/MFI 128 RSI-Bollinger
extern uint8_t PriceAreaPercent;
extern uint8_t PanelPercent[ChartPanelCount + 1];
extern uint8_t OverlayFlags;
extern uint8_t OverlayFlags2;
extern uint8_t RciLineFlags, LineFlagsMisc, MvaBoldFlags, StochLineFlags;
extern int32_t RciPeriods[5];           // 1..4
extern int32_t VrPeriod, RsiPeriod, StochShortPeriod, StochLongPeriod;
extern int32_t EnergyPeriods[3];        // 1..2
extern int32_t HighLowPeriods[3];       // 1..2
extern int32_t BollingerPeriodCur;      // the display's Bollinger period
extern int32_t MomentumPeriod, MomentumAvgPeriod;
extern int32_t SRocPeriods[3];          // 1..2
extern int32_t DmiPeriods[3];           // 1..2
extern int32_t VolumeAveragePeriod;
extern int32_t SeiryokuPeriods[3];      // 1..2

// ---- view and scale -----------------------------------------------------------------
extern int32_t VisibleBarCount;         // 0 = 150
extern uint8_t ScreenSplitFlags;        // 1 split, 2 small chart of 12, 4 small chart of 6
extern int32_t SplitScreenPercent;
extern float BarWidth, YScale;
extern int32_t PriceAxisBase, ChartOffsetY, ChartShiftY;
extern float LogMultiplier, AshiLogMultiplier;
// Left x of bars 0..1001 by volume; entry 1002 is the right edge of bar 1001.
extern int32_t BarXTable[1003];
extern float VolumeYearAverage;
extern int32_t ViewHigh, ViewLow, ViewRange;
extern float VolumeScale;
extern uint8_t CurrencyMode;            // 0 yen, 1 dollar, 2 euro

struct ChartScaleSet {
  float YScale = 0;
  int32_t ChartOffsetY = 0, ChartShiftY = 0, PriceAxisBase = 0, ViewHigh = 0;
  float LogMultiplier = 0, BarWidth = 0;
  int32_t PriceAreaBottom = 0, VisibleBarCount = 0;
};
extern ChartScaleSet SplitScaleSmall, SplitScaleMain;

// Volume references of the volume bars (set when a stock is loaded).
extern int32_t VolumeMarkAverage, VolumeMarkShares;
// Brick chart: 1 bricks at their bars' x, 0 half a bar per brick.
extern uint8_t RenkouTimeMode;
extern int32_t TrendDirection;
extern uint8_t SayaChartOrigin;         // the chart was opened from the spread chart

// Back to the start values (tests).
void ChartLinReset();

// ---- numbers --------------------------------------------------------------------------
// Round: nearest, halves to the even neighbour. Trunc: toward zero.
int32_t ChartRound(double v);
int32_t ChartTrunc(double v);

// ---- layout and coordinates ---------------------------------------------------------------
void ChartLayoutCalc(int32_t a, int32_t b, int32_t c, int32_t d);
void PanelLayoutCalc();
int32_t ChartBarToX(int32_t i);
int32_t ChartXToBar(int32_t x);
int32_t LogScale(int32_t p);
float LogScaleFloat(float p);
float LogScaleInverse(float v);
int32_t PriceToY(int32_t p);
int32_t PriceToYFloat(float p);
int32_t PriceToYPlain(int32_t p);
int32_t YToPrice(int32_t y);
void LogMultiplierAuto();
void LogMultiplierChoose(const std::string& prevAshi);
void DataGenerationSelect(int32_t date);
// x of the newest bar when the table is built from bar 1001 at ChartRight.
void BarXTableBuild();

// ---- primitives ------------------------------------------------------------------------
void ChartLineDraw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DotLineDraw(int32_t x1, int32_t x2, int32_t y, platform::Color c, double step);
void DashDotLineDraw(int32_t x1, int32_t x2, int32_t y, platform::Color c);
void DotColumnDraw(int32_t x, int32_t y1, int32_t y2, platform::Color c);
void DashDotLineVDraw(int32_t x, int32_t yFrom, int32_t yTo, platform::Color c);
void DateAxisLineDraw(int32_t x, int32_t y1, int32_t y2, platform::Color c, int32_t step);
// Text over whatever is drawn (transparent background) in the font colour.
void ChartTextOut(int32_t x, int32_t y, const std::string& text);
int32_t ChartFontHeight();

// ---- scale and bars -----------------------------------------------------------------------
void PriceScaleDraw();
void ScaleHighLowFind();
// Linear grid step for a range (the step that ViewRange takes).
int32_t LinearGridStep(int32_t range);
// Log grid start step for range and low.
int32_t LogGridStartStep(int32_t range, int32_t low);
int32_t VolumeToY(float v);
void KabukaBarDraw();
void CandleDraw(int32_t i);
void CloseStepDraw(int32_t x, int32_t w, int32_t i);
void RenkouAshiDraw(int32_t mode);
int32_t RenkouBrickSize();
void IchimokuDraw(int32_t a, int32_t b, int32_t c);
// Chart type in force: RosokuFlags with 0 read as candles and average candles
// read as candles in volume-proportional mode (the settings are not changed).
uint8_t ChartTypeFlags();
