#pragma once
// The stock chart on the printer: printer coordinates and line primitives,
// the page's geometry and price scale, the bars and date axis, the band,
// average and point-and-figure overlays, and the print jobs. Pages draw on
// PrintCanvas (the page of the printer service's document, or an image in
// tests) in printer dots; while a page is drawn the chart's geometry globals
// hold printer dots, and the chart lays itself out again on its next draw.
#include <cstdint>
#include <string>
#include <vector>

#include "app/PrintState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "chart/ChartPointer.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"
#include "platform/Status.h"

// The chart's print values under the names the print uses.
inline std::string& PrintKind = GensunPrintMode;   // empty, "等比原寸", "月足原寸", "日足原寸", "日足終値原寸"
inline uint8_t& MouseDragMode = PrintInProgress;   // 1: the chart's mouse handlers stay idle

// ---- coordinates ----------------------------------------------------------------------------------
// The actual-size kinds ("月足原寸", "日足原寸", "日足終値原寸").
bool PrintKindActualSize();
// Printer dots of one ruled millimetre on an actual-size page: the page's dots
// per printed millimetre times the loaded paper's cut-size scale (A4 1.0,
// A3 1.3515981) over PrintScale. With the cut size equal to the paper a ruled
// millimetre is a printed one.
double PrintDotsPerMm();
int32_t PrintBarX(int32_t i);
int32_t PrintBarXFromStart(int32_t i);
double PrintLogScale(double p);
int32_t PrintPriceY(double p);
int32_t PrintPriceYFloat(float p);
int32_t PrintPriceYRaw(double p);
int32_t PrintVolumeY(float v);
void PrintFirstDateFind();

// ---- primitives (on PrintCanvas) --------------------------------------------------------------------
void PrintLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void PrintDotHLine(int32_t x1, int32_t x2, int32_t y, int32_t step, platform::Color c);
void PrintDotHLineBold(int32_t x1, int32_t x2, int32_t y, int32_t step, platform::Color c);
void PrintDotVLine(int32_t x, int32_t yb, int32_t yt, int32_t step, platform::Color c);
void PrintDotVLineBold(int32_t x, int32_t yb, int32_t yt, int32_t step, platform::Color c);
void PrintChainHLine(int32_t x1, int32_t x2, int32_t y, platform::Color c);
void PrintChainVLine(int32_t x, int32_t yb, int32_t yt, platform::Color c);
void PrintDotDotDashHLine(int32_t x1, int32_t x2, int32_t y, platform::Color c);
void PrintRuleLine(int32_t price);
// A labelled ruling at `price`: its bold dotted line, and its label unless
// `label` is false (written later with PrintRuleLabel).
void PrintRuleLabelLine(int32_t price, bool label = true);
// The label of the ruling at `price` at the sheet's left; `onGround` writes it
// on a white ground over what was printed there.
void PrintRuleLabel(int32_t price, bool onGround);
void SetPrintPenWidth(uint8_t bold);
// Text over what is drawn (no background box), in the font colour.
void PrintTextOut(int32_t x, int32_t y, const std::string& text);
// Text on a white ground that covers what was printed under it; with a
// margin, the ground reaches that many dots around the text, so that no
// line printed before comes near its letters.
void PrintTextOnGround(int32_t x, int32_t y, const std::string& text, int32_t margin = 0);
// The margin that keeps the boldest line of the page a tenth of a millimetre
// off a text on its ground.
int32_t PrintGroundMargin();
// A label hung under a line of the chart (a month label of the date axis).
using PrintHungLabel = HungLabel;
// Writes hung labels over the lines printed before them, each on its own
// white ground (HungLabelsOnGround, in the page's dots).
void PrintHungLabels(const std::vector<PrintHungLabel>& labels, int32_t left, int32_t right, int32_t topInset);
// While it lives, what is drawn stays inside the price area's frame
// (PrintChartLeft..ChartRight, ChartTop..PriceAreaBottom): lines of values
// beyond the page's range end at the frame instead of running into the
// heading or the panels.
class PrintPriceAreaClip {
 public:
  PrintPriceAreaClip();
  ~PrintPriceAreaClip();
  PrintPriceAreaClip(const PrintPriceAreaClip&) = delete;
  PrintPriceAreaClip& operator=(const PrintPriceAreaClip&) = delete;
};

// ---- the page ------------------------------------------------------------------------------------
void PrintPageGeometry(int32_t topPercent, int32_t bottomPercent, int32_t splitLeftPercent, int32_t widthPercent);
void PrintPriceScale();
// Step of the linear ruling for a price range.
int32_t PrintLinearRuleStep(int32_t range);
// Start step of the log ruling for a range and bottom price.
int32_t PrintLogRuleStartStep(int32_t range, int32_t bottom);
// The log ruling's step after a line at `price`: `drawn` lines so far, `mark`
// the count at the last change (updated when the step changes).
int32_t PrintLogRuleStepGrow(int32_t step, int32_t price, int32_t drawn, int32_t& mark);
int32_t PrintVolumeBarX(int32_t x, int32_t i);
void PrintFreeLines(int32_t code);
void DrawChartPrintPage();

// ---- bars and date axis --------------------------------------------------------------------------
// The bars and the date axis; the axis's month labels are kept for
// PrintDateLabelsDraw, which writes them (on a white ground, over the lines
// drawn since, or plainly).
void PrintPriceBarsDraw();
void PrintDateLabelsDraw(bool onGround);
void PrintBarDraw(int32_t i);
void PrintOwarineBoxDraw(int32_t x, int32_t w, int32_t i);

// ---- overlays ------------------------------------------------------------------------------------
void PrintIndicatorPanels();
void PrintBollingerBand(int32_t bottom, int32_t height, int32_t n);
void PrintQvzLine(int32_t k);
void PrintPointFigure();
void PrintPointFigureLinear();
// The panels under the price area (with the indicator panels shown).
void PrintLowerPanels();
// The VR panel: its line on the margins' scale (VrShitaMrgn at the bottom,
// VrUeMrgn at the top) coloured by zone, its level lines and labels.
void PrintVrPanel(int32_t bottom, int32_t height, platform::Color reference);
void PrintVrLine(int32_t height, int32_t bottom);
// A VR value as drawn: above 500 compressed to a tenth.
double PrintVrValue(float v);
// The other panels, each on its band (bottom, height) and the page's bars.
void PrintRsiPanel(int32_t bottom, int32_t height, int32_t bollBottom, int32_t bollHeight, platform::Color reference);
void PrintRsiLine(int32_t height, int32_t bottom);
void PrintRsiBollingerPanel(int32_t rsiBottom, int32_t rsiHeight, int32_t bollBottom, int32_t bollHeight, int32_t);
void PrintEnergyPanel(int32_t height, int32_t bottom, platform::Color reference);
void PrintEnergyLine(int32_t kind, int32_t half, int32_t y0, platform::Color line);
void PrintDeviationPanel(int32_t bottom, int32_t height, platform::Color reference);
void PrintDeviationLine(int32_t k, int32_t half, int32_t y0);
void PrintRciPanel(int32_t bottom, int32_t height);
void PrintRciLine(int32_t k, int32_t half, int32_t y0, platform::Color line);
void PrintStochPanel(int32_t bottom, int32_t height, platform::Color reference);
void PrintStochLine(int32_t kind, int32_t bottom, int32_t height, platform::Color line);
void PrintSeiryokuPanel(int32_t bottom, int32_t height);
void PrintMomentumPanel(int32_t bottom, int32_t height, int32_t n, int32_t a);
void PrintRocPanel(int32_t bottom, int32_t height, int32_t n, int32_t a);
void PrintSRocPanel(int32_t bottom, int32_t height, int32_t n, int32_t k);
void PrintMacdPanel(int32_t bottom, int32_t height);
void PrintMacdHistPanel(int32_t bottom, int32_t height, int32_t visible);
void PrintDmiPanel(int32_t bottom, int32_t height, int32_t period);
void PrintElderPanel(int32_t bottom, int32_t height);
// A segment from (xp, yp) to (x, y) coloured by the zone it lies in: above the
// upper level y yu, between, or below the lower level yl; a crossing is split
// at the middle of its x span. strict: a point on a level is not beyond it.
void PrintThreeZoneSegment(int32_t xp, int32_t yp, int32_t x, int32_t y, int32_t yu, int32_t yl, platform::Color line,
                           platform::Color upper, platform::Color lower, bool strict);
// Zone 0..4 (from the top) of a deviation v with levels top and ue; a value on
// a level belongs to the inner zone.
int32_t PrintDeviationZone(double v, double top, double ue);
// A point-and-figure box: the X (two diagonals) or O (inscribed ellipse) of
// the 75-dot square at (x, y).
constexpr int32_t PrintBoxSize = 75;

// ---- jobs ----------------------------------------------------------------------------------------
// Bars of sheet `sheet` (1 = newest) of a print on `sheets` sheets (1..4).
struct PrintSheetRange {
  int32_t first = 0, last = 0;
};
PrintSheetRange MultiSheetRange(int32_t sheets, int32_t sheet);

// One chart page. With ownDocument the job begins and ends its own document;
// without, it draws into the document its caller began (the spread chart's
// sheet). A document that cannot begin ends the job with the service's reason;
// a print dialog the user cancelled is told through `ask` and is no failure.
// Either way the job has changed nothing: its document begins first.
// What the page tells while it is drawn goes to `ask` too.
platform::Status PrintChartPageJob(platform::Asker& ask, bool ownDocument = true);
// The screen print after the user agreed: the page, the pair's legs on one
// page, or the armed multi-sheet print (one document, one page per sheet,
// disarmed once its document began; a cancelled dialog keeps it armed and
// the chart's bars as they were).
platform::Status GamenInsatuRun(platform::Asker& ask);
// Both legs of the current pair on one page. The legs are loaded through
// PrintLegLoad once the document has begun (a cancelled dialog leaves the
// list and the stock in hand as they were); the panels-on, info-off display
// lasts for the page only.
platform::Status PrintPairStockCharts(platform::Asker& ask, bool ownDocument = true);
// Loads a leg (stock code) from the master list (read again when asked) and
// the price store: the current stock, its stock data and 1000 bars.
platform::Status PrintLegLoad(int32_t code, bool reloadList);

// ---- paper ---------------------------------------------------------------------------------------
// The four paper buttons: Ａ３横長, Ａ４横長, Ａ４縦長, Ａ３縦長.
enum class PrintPaperButton { A3Land = 0, A4Land = 1, A4Port = 2, A3Port = 3, None = -1 };
// Paper, orientation and one-sided printing of the program's next documents
// (never the desktop's default printer), PrintScale and the cut size.
void PrintPaperSet(PrintPaperButton b);
// The button matching the next documents' paper; None for another paper.
PrintPaperButton PrintPaperMarked();
// Cut-size scale of a paper (A4 1.0, B4 1.2366667, A3 1.3515981).
double PaperCutScale(platform::PaperSize p);

// Arming of the multi-sheet print: 横1枚..横4枚, Top単, 解除.
void MultiSheetArm(int32_t sheets);
void MultiSheetTopOnly();
void MultiSheetRelease();

// ---- price overlays and signal marks ------------------------------------------------------------
// Page header (the print date, code, name, market, bar kind, scale, page).
void PrintPageHeader();
// The print date at the right of the header line.
void PrintDateOut();
// The header's text for the page in hand.
std::string PrintHeaderText();
// Weighted entry of the open trade records first..last (hundredths) moved by
// the loss-cut percentage, up (sign 1) or down (-1); 0 when none is open.
int32_t PrintStopLossPrice(int32_t first, int32_t last, int32_t sign);
// EPS of the latest settled term in the results; false when none is settled.
bool PrintLatestSettledEps(float& eps);
void PrintIchimoku(int32_t a, int32_t b, int32_t c);
void PrintParabolic();
// PBR lines, peaks and troughs, 5-day band, parabolic, safety zone, channel,
// chandelier, stop-loss and trade lines, yearly levels, calculation date.
void PrintTradeSystemLines();
// The period line: first and last date of the page and its bar count.
void PrintDayCount(int32_t x, int32_t y);
// The company data box right of the chart at x (width w), from text line y on.
void PrintCompanyDataBox(int32_t x, int32_t width, int32_t& y);
// Its target section: rows at x with values at x + v, line height h.
void PrintTargetList(int32_t x, int32_t v, int32_t h, int32_t& y);
void PrintOrderTargets();
void PrintSantenSigns();
void PrintVolumeAverage(int32_t n);
void PrintQvzBuySigns();
void PrintQvzSellSigns();
void PrintTkSigns();
// The trade plan panel right of the chart. What it tells goes to `ask`; the
// page drawing passes the running command's asker (the print job puts its
// own in place).
void PrintTradePlanPanel(platform::Asker& ask);
// Five-month high and low lines; the page's start bar and loaded count stay.
void PrintFiveMonthLine();
void PrintChannel(int32_t line, int32_t percent);
// The close lines the dispatcher asks for (short: black, long: red and blue).
void PrintHighLowLines();
void PrintHighLowLine(int32_t kind, platform::Color colour);
// Pixels every other dot from min(y1, y2) down to max(y1, y2).
void PrintPixelVLine(int32_t x, int32_t y1, int32_t y2, platform::Color c);
void PrintRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Colour of a three-point mark on paper; clInvalid when the bar gets none.
platform::Color PrintSantenColour(double d, double vr, double r);
struct PrintYamaTaniResult {
  float AverageRate = 0;
  int32_t State = 0, Count = 0;
};
PrintYamaTaniResult PrintYamaTani(int32_t bar, int32_t n);
void PrintBandMethodTrades();
// Safety-zone stops with multiplier m (tenths); a range of more than 900
// bars draws nothing and leaves both stops as they were.
void PrintSafetyZone(int32_t m, int32_t& shortStop, int32_t& longStop);
void PrintChandelier(int32_t& shortStop, int32_t& longStop);
// y of a target field: a value in hundredths is rounded to yen first.
int32_t PrintTargetY(int32_t raw, bool hundredths);
// The free column right of the chart: the swing statistics of the page.
void PrintSwingColumn(int32_t x, int32_t h, int32_t& y);

// ---- actual-size chart paper ----------------------------------------------------------------------
// The four items of the print settings window: F8月足等比印刷 (Touhi),
// F9月足原寸印刷 (Month), 日足原寸印刷 (Day), F10日足終値原寸印刷 (DayClose).
enum class GensunKind { Month, Day, DayClose, Touhi };
// "月足原寸", "日足原寸", "日足終値原寸", "GensunTouhi".
const char* GensunKindText(GensunKind k);
// An item: the next sheet of its run in progress, or a new run from sheet 1
// (colour: 印刷色指定 カラ－).
platform::Status GensunPrintStart(platform::Asker& ask, GensunKind kind, bool colour);
// The next sheet of the run (or sheet 1): announced on the chart, asked with
// Yes (print) / No (skip a sheet) / Cancel (stop). A document that cannot
// begin counts no sheet and comes back with the reason; a print dialog the
// user cancelled counts no sheet either and is told, not failed.
// The question comes before the job opens, so a skipped, cancelled or
// exhausted sheet opens none.
platform::Status ContinueActualSizePrint(platform::Asker& ask);
// The chart's line naming the key that prints the run's next sheet.
std::string GensunContinueHint();
// The sheet's range, period high and low, bottom and next bottom; false when
// the data is exhausted and the run has ended.
bool ActualSizePageSetup();
// The bottom price of the sheet above the one in hand.
int32_t ActualSizeNextBottom();
// Frame lines and price ruling of the sheet.
void ActualSizeRuling();
// The ruling labels of a sheet without a left margin, written after its bars.
void ActualSizeRulingLabels();
// The volume scale of the sheet in hand: its volumes stand in a band at its
// foot, below its lowest low, so that no candle is drawn over them (at most
// 15 % of the sheet high). A sheet stacked on another, whose lows lie at or
// below its foot, has no room and gets no volumes: they are on the sheet below.
void ActualSizeVolumeBand();
