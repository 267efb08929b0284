#pragma once
// Stock chart layout, coordinates, price scale and bar drawing. Everything
// draws on ChartCanvas (the chart window's back buffer, a test image or a
// printer page); the client area is the canvas size.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Canvas.h"

// The 16 indicator panels, numbered from the bottom of the chart area.
enum ChartPanel : int32_t {
  ElderPanel = 1, DmiPanel, StcasPanel, MacdHistPanel, MacdPanel, SRocPanel, RocPanel,
  MomentumPanel, SeiryokuPanel, RciPanel, KairiPanel, EnergyPanel, RsiBollingerPanel, RsiPanel,
  MfiPanel, VrPanel, ChartPanelCount = 16
};

struct ChartScaleSet {
  float YScale = 0;
  int32_t ChartOffsetY = 0, ChartShiftY = 0, PriceAxisBase = 0, ViewHigh = 0;
  float LogMultiplier = 0, BarWidth = 0;
  int32_t PriceAreaBottom = 0, VisibleBarCount = 0;
};

struct ChartLinStateType {
  // ---- canvas
  platform::Canvas* ChartCanvas = nullptr;
  // Window caption as the draw builds it (the window shows it after a draw).
  std::string ChartCaption;
  std::string ChartCaptionBase;

  // ---- layout
  int32_t ChartLeft = 50, ChartRight = 0, ChartLeftSaved = 0, ChartRightSaved = 0, SplitChartLeft = 0;
  int32_t ChartTop = 0, ChartBottom = 0, PriceAreaBottom = 0, PriceAreaMargin = 0, ClientBottom = 0;
  int32_t PanelAreaHeight = 0;
  int32_t ChartXOffset = 0;
  int32_t SayaChartRight = 0;  // right edge of the spread chart (pair-leg charts)
  int32_t PanelHeight[ChartPanelCount + 1]{};
  int32_t PanelBottom[ChartPanelCount + 1]{};

  // ---- display values (filled by DisplayPresetApply)
  uint8_t DisplayPreset = 0;  // one bit per preset 1..8
  std::string DisplayPresetLabel;
  uint8_t PanelFlagsA = 0;  // 1 Elder 2 DMI 4 MACD hist 8 MACD 16 S-ROC 32 ROC 64 momentum 128 power line
  uint8_t PanelFlagsB = 0;  // 1 RCI 2 stoch 4 deviation 8 energy 16 RSI 32 VR 64 %b/MFI 128 RSI-Bollinger
  uint8_t PriceAreaPercent = 60;
  uint8_t PanelPercent[ChartPanelCount + 1]{};
  // 0 until a display preset is applied (which always sets bit 1): a leg
  // chart shown before then applies one first
  uint8_t OverlayFlags = 0;
  uint8_t OverlayFlags2 = 0;
  uint8_t RciLineFlags = 0, LineFlagsMisc = 0, MvaBoldFlags = 0, StochLineFlags = 0;
  int32_t RciPeriods[5]{};  // 1..4
  int32_t VrPeriod = 0, RsiPeriod = 0, StochShortPeriod = 0, StochLongPeriod = 0;
  int32_t EnergyPeriods[3]{};   // 1..2
  int32_t HighLowPeriods[3]{};  // 1..2
  int32_t BollingerPeriodCur = 20;  // the display's Bollinger period
  int32_t MomentumPeriod = 0, MomentumAvgPeriod = 0;
  int32_t SRocPeriods[3]{};  // 1..2
  int32_t DmiPeriods[3]{};   // 1..2
  int32_t VolumeAveragePeriod = 0;
  int32_t SeiryokuPeriods[3]{};  // 1..2

  // ---- view and scale
  // 0 at start: the stock chart takes 0 as 150, the spread chart opens on 242
  int32_t VisibleBarCount = 0;
  uint8_t ScreenSplitFlags = 0;   // 1 split, 2 small chart of 12, 4 small chart of 6
  int32_t SplitScreenPercent = 100;
  float BarWidth = 0, YScale = 0;
  int32_t PriceAxisBase = 0, ChartOffsetY = 0, ChartShiftY = 0;
  float LogMultiplier = 50, AshiLogMultiplier = 50;
  // Left x of bars 0..1001 by volume; entry 1002 is the right edge of bar 1001.
  int32_t BarXTable[1003]{};
  float VolumeYearAverage = 0;
  int32_t ViewHigh = 0, ViewLow = 0, ViewRange = 0;
  float VolumeScale = 0;
  uint8_t CurrencyMode = 0;  // 0 yen, 1 dollar, 2 euro
  ChartScaleSet SplitScaleSmall, SplitScaleMain;

  // Volume references of the volume bars (set when a stock is loaded).
  int32_t VolumeMarkAverage = 0, VolumeMarkShares = 0;
  // Brick chart: 1 bricks at their bars' x, 0 half a bar per brick.
  uint8_t RenkouTimeMode = 0;
  int32_t TrendDirection = 1;
  uint8_t SayaChartOrigin = 0;  // the chart was opened from the spread chart
  // Price-scale labels written in this draw (top and bottom y): a label that
  // would cover one of them is left out, its grid line drawn all the same.
  std::vector<std::pair<int32_t, int32_t>> ScaleLabels;
  int32_t ScaleLabelRight = 0;  // right edge of the price-scale labels written in this draw
};
inline ChartLinStateType ChartLinState;
inline const app::StateReset ChartLinStateReset{
    "chart/ChartLin", [] { app::Renew(ChartLinState); },
    app::AtFolderChange::KeepAll("the chart window's canvas, layout, display values and view: the chart stays over "
                                 "a change, and its draw on the new folder sets them again")};

// ---- canvas ------------------------------------------------------------------------
inline platform::Canvas*& ChartCanvas = ChartLinState.ChartCanvas;
int32_t ChartClientWidth();
int32_t ChartClientHeight();
inline std::string& ChartCaption = ChartLinState.ChartCaption;
inline std::string& ChartCaptionBase = ChartLinState.ChartCaptionBase;
void ChartCaptionAppend(const std::string& tag);

// ---- layout -------------------------------------------------------------------------
inline int32_t& ChartLeft = ChartLinState.ChartLeft;
inline int32_t& ChartRight = ChartLinState.ChartRight;
inline int32_t& ChartLeftSaved = ChartLinState.ChartLeftSaved;
inline int32_t& ChartRightSaved = ChartLinState.ChartRightSaved;
inline int32_t& SplitChartLeft = ChartLinState.SplitChartLeft;
inline int32_t& ChartTop = ChartLinState.ChartTop;
inline int32_t& ChartBottom = ChartLinState.ChartBottom;
inline int32_t& PriceAreaBottom = ChartLinState.PriceAreaBottom;
inline int32_t& PriceAreaMargin = ChartLinState.PriceAreaMargin;
inline int32_t& ClientBottom = ChartLinState.ClientBottom;
inline int32_t& PanelAreaHeight = ChartLinState.PanelAreaHeight;
inline int32_t& ChartXOffset = ChartLinState.ChartXOffset;
inline int32_t& SayaChartRight = ChartLinState.SayaChartRight;
inline auto& PanelHeight = ChartLinState.PanelHeight;
inline auto& PanelBottom = ChartLinState.PanelBottom;

// ---- display values (filled by DisplayPresetApply) -------------------------------------
inline uint8_t& DisplayPreset = ChartLinState.DisplayPreset;
inline std::string& DisplayPresetLabel = ChartLinState.DisplayPresetLabel;
inline uint8_t& PanelFlagsA = ChartLinState.PanelFlagsA;
inline uint8_t& PanelFlagsB = ChartLinState.PanelFlagsB;
inline uint8_t& PriceAreaPercent = ChartLinState.PriceAreaPercent;
inline auto& PanelPercent = ChartLinState.PanelPercent;
inline uint8_t& OverlayFlags = ChartLinState.OverlayFlags;
inline uint8_t& OverlayFlags2 = ChartLinState.OverlayFlags2;
inline uint8_t& RciLineFlags = ChartLinState.RciLineFlags;
inline uint8_t& LineFlagsMisc = ChartLinState.LineFlagsMisc;
inline uint8_t& MvaBoldFlags = ChartLinState.MvaBoldFlags;
inline uint8_t& StochLineFlags = ChartLinState.StochLineFlags;
inline auto& RciPeriods = ChartLinState.RciPeriods;
inline int32_t& VrPeriod = ChartLinState.VrPeriod;
inline int32_t& RsiPeriod = ChartLinState.RsiPeriod;
inline int32_t& StochShortPeriod = ChartLinState.StochShortPeriod;
inline int32_t& StochLongPeriod = ChartLinState.StochLongPeriod;
inline auto& EnergyPeriods = ChartLinState.EnergyPeriods;
inline auto& HighLowPeriods = ChartLinState.HighLowPeriods;
inline int32_t& BollingerPeriodCur = ChartLinState.BollingerPeriodCur;
inline int32_t& MomentumPeriod = ChartLinState.MomentumPeriod;
inline int32_t& MomentumAvgPeriod = ChartLinState.MomentumAvgPeriod;
inline auto& SRocPeriods = ChartLinState.SRocPeriods;
inline auto& DmiPeriods = ChartLinState.DmiPeriods;
inline int32_t& VolumeAveragePeriod = ChartLinState.VolumeAveragePeriod;
inline auto& SeiryokuPeriods = ChartLinState.SeiryokuPeriods;

// ---- view and scale -----------------------------------------------------------------
inline int32_t& VisibleBarCount = ChartLinState.VisibleBarCount;
inline uint8_t& ScreenSplitFlags = ChartLinState.ScreenSplitFlags;
inline int32_t& SplitScreenPercent = ChartLinState.SplitScreenPercent;
inline float& BarWidth = ChartLinState.BarWidth;
inline float& YScale = ChartLinState.YScale;
inline int32_t& PriceAxisBase = ChartLinState.PriceAxisBase;
inline int32_t& ChartOffsetY = ChartLinState.ChartOffsetY;
inline int32_t& ChartShiftY = ChartLinState.ChartShiftY;
inline float& LogMultiplier = ChartLinState.LogMultiplier;
inline float& AshiLogMultiplier = ChartLinState.AshiLogMultiplier;
inline auto& BarXTable = ChartLinState.BarXTable;
inline float& VolumeYearAverage = ChartLinState.VolumeYearAverage;
inline int32_t& ViewHigh = ChartLinState.ViewHigh;
inline int32_t& ViewLow = ChartLinState.ViewLow;
inline int32_t& ViewRange = ChartLinState.ViewRange;
inline float& VolumeScale = ChartLinState.VolumeScale;
inline uint8_t& CurrencyMode = ChartLinState.CurrencyMode;
inline ChartScaleSet& SplitScaleSmall = ChartLinState.SplitScaleSmall;
inline ChartScaleSet& SplitScaleMain = ChartLinState.SplitScaleMain;
inline int32_t& VolumeMarkAverage = ChartLinState.VolumeMarkAverage;
inline int32_t& VolumeMarkShares = ChartLinState.VolumeMarkShares;
inline uint8_t& RenkouTimeMode = ChartLinState.RenkouTimeMode;
inline int32_t& TrendDirection = ChartLinState.TrendDirection;
inline uint8_t& SayaChartOrigin = ChartLinState.SayaChartOrigin;

// ---- numbers --------------------------------------------------------------------------
// Round: nearest, halves to the even neighbour. Trunc: toward zero.
int32_t ChartRound(double v);
int32_t ChartTrunc(double v);

// ---- layout and coordinates ---------------------------------------------------------------
void ChartLayoutCalc(int32_t a, int32_t b, int32_t c, int32_t d);
void PanelLayoutCalc();
// The first bar of a view of `count` bars ending at `last`: a view that ends
// at the live quote's bar (1001) shows `count` bars before it as well, the
// live bar standing at the chart's right edge. The chart and its printed
// page take their first bar from here.
int32_t ViewFirstBarOf(int32_t last, int32_t count);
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
void LogMultiplierChoose(std::optional<AshiType> prevAshi);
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
// A series of connected segments handed to the canvas as polylines: one
// Polyline for each run of segments drawn with the same pen, instead of a
// line per segment. Each segment takes the pen in force when its end point
// is given, as ChartLineDraw from the previous point would; a backward
// series draws each segment from its new point to the previous one, as
// ChartLineDraw (x, y, px, py) would. The runs are drawn when the pen
// changes, on Flush and at the end; the pen position is left at the last
// point drawn to.
class SeriesLine {
 public:
  SeriesLine() = default;
  explicit SeriesLine(bool backward) : backward_(backward) {}
  ~SeriesLine() { Flush(); }
  SeriesLine(const SeriesLine&) = delete;
  SeriesLine& operator=(const SeriesLine&) = delete;
  // The segment from the previous point to (x, y); the first point only starts the series.
  void To(int32_t x, int32_t y);
  // (x, y) starts a new series here, after what is pending is drawn.
  void Start(int32_t x, int32_t y);
  // The segment (x1, y1) to (x2, y2): it goes on from the last point when
  // (x1, y1) is that point, else it starts there.
  void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!started_ || x1 != x_ || y1 != y_) Start(x1, y1);
    To(x2, y2);
  }
  void Flush();
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }

 private:
  bool SamePen() const;
  std::vector<platform::Point> points_;
  platform::Color colour_ = 0;
  int width_ = 1;
  platform::PenStyle style_ = platform::PenStyle::Solid;
  platform::PenMode mode_ = platform::PenMode::Copy;
  bool backward_ = false;
  bool started_ = false;
  int32_t x_ = 0, y_ = 0;
};

// Text over whatever is drawn (transparent background) in the font colour.
void ChartTextOut(int32_t x, int32_t y, const std::string& text);
// Text on the chart's own ground (the screen colour): it covers the lines
// drawn under it, so that none runs through its letters.
void ChartTextOnGround(int32_t x, int32_t y, const std::string& text);
// A label hung under a line of a chart (a month label of the date axis).
struct HungLabel {
  int32_t x = 0, y = 0;
  std::string text;
  platform::Color colour = platform::clBlack;
};
// Writes hung labels on canvas `c` over the lines drawn before them, each on
// its own ground of colour `ground`: its box and a sixth of its height round
// it at the sides and below (in the canvas's pixels, so the ground round the
// letters keeps the same share of them at every resolution: a digit's letters
// reach the sides of its box, a slash its foot). The ground starts `topInset`
// pixels below the label's top, leaving the line it hangs from whole, and its
// margins stay between `left` and `right`. Every ground is laid before any
// letter, so the margin of one never covers the letters of the next. The
// screen's spread chart and the printed pages write their month labels so.
void HungLabelsOnGround(platform::Canvas& c, const std::vector<HungLabel>& labels, int32_t left, int32_t right,
                        int32_t topInset, platform::Color ground);
// A note of the price area that no line may cross (「山谷設定＝ 8％」): during a
// redraw it is written on its own ground after everything else is drawn
// (ChartNotesDraw, at the redraw's end), in the font size and colour in force
// now; outside one, at once.
void ChartNoteOut(int32_t x, int32_t y, const std::string& text);
void ChartNotesDraw();
void ChartNotesForget();
// A text of the left margin (starting left of `ChartLeft`) written so that it
// ends before the price axis (or before `end` when given: a tick left of the
// axis): moved left as far as the window's edge, and written smaller when
// even that is too narrow for it. Returns its box.
platform::Rect ChartMarginTextOut(int32_t x, int32_t y, const std::string& text, int32_t end = -1);
// The box `ChartMarginTextOut` would give the text, with the font height it
// would write it in (0: the font in force).
platform::Rect ChartMarginTextBox(int32_t x, int32_t y, const std::string& text, int32_t& fontHeight,
                                  int32_t end = -1);
int32_t ChartFontHeight();

// Keeps what price-area series draw inside the price area (from the chart's
// left edge and top to the bottom of the price area) while it is active:
// the date labels and the panes below stay clear of them.
class PriceAreaClip {
 public:
  PriceAreaClip() { Begin(); }
  ~PriceAreaClip() { End(); }
  PriceAreaClip(const PriceAreaClip&) = delete;
  PriceAreaClip& operator=(const PriceAreaClip&) = delete;
  void Begin();
  void End();

 private:
  platform::Canvas* canvas_ = nullptr;
};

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
