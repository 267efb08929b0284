#pragma once
// The list maker: the effective-stock selection and the routines every screen
// of the list maker window shares (the universe, the target marks, the result
// grid's rows, the past-year daily folders, the price swings). The window
// draws the grid (TextGrid) and the reports; everything here is plain code
// over the current list, the price store and the master list.
#include <cstdint>
#include <string>

#include "app/ListState.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "platform/TextGrid.h"

namespace platform {
class Canvas;
}

// ---- list record fields kept in the spare bytes of the record ---------------------------
// The price-swing count and the display ratio of the last effective-stock selection.
inline uint8_t& HendoCountOf(MeigaraRecordType& r) { return r.HendoCount; }
inline uint8_t HendoCountOf(const MeigaraRecordType& r) { return r.HendoCount; }
inline int32_t& HyojiBairituOf(MeigaraRecordType& r) { return r.Val128; }
inline int32_t HyojiBairituOf(const MeigaraRecordType& r) { return r.Val128; }

// ---- execution date -------------------------------------------------------------------
// One month back (-1) or forward (+1), keeping the day; a day the target month
// lacks becomes 29 then 28 in February and 30 in any other month.
int32_t MonthStep(int32_t day, int32_t step);

// ---- help -------------------------------------------------------------------------------
// The help page of a list maker mode ("リスト作成(目次)" for any other).
std::string ListMakeHelpPage(const std::string& mode);
// Text in UTF-8 with every byte outside A-Z a-z 0-9 - _ . ~ written as %XX.
std::string Utf8PercentEncode(const std::string& text);
// "index.php?" + the encoded page of the mode, on the help host (the platform
// shell opens it; a missing host is told).
bool ListMakeHelpOpen(const std::string& mode);

// ---- price swings -----------------------------------------------------------------------
struct HendouResult {
  int32_t count = 0;
  double avgSwing = 0;
  int32_t direction = 0;
};
// Swings of `percent` % of the mid price over bars end-span+1 .. end.
HendouResult HendouCount(const BarArrayType& bars, int32_t end, int32_t span, double percent);
// The same over the current stock's bars; the count, the rest by reference.
int32_t HendouCount(int32_t end, int32_t span, double percent, double& avgSwing, int32_t& direction);

// ---- display ratio ------------------------------------------------------------------------
// What the display ratio reads of the chart laid out at the list maker's size:
// the bottom of the price area, the logarithmic y scale, the chart's bottom
// less the indicator panels, and the bars in view.
struct RatioGeometry {
  int32_t priceAreaBottom = 0;
  float yScale = 0;
  float logMultiplier = 50;
  int32_t denominator = 0;  // ChartBottom - PanelAreaHeight
  int32_t visibleBarCount = 150;
};
// The chart's layout rules for a client area of width x height with the
// chart's display values in force (panels shown, price-area share, bars in view).
RatioGeometry RatioGeometryFor(int32_t width, int32_t height);
// trunc(sqrt(bars in view + 1000) / r), r the share of the price area that
// high..low takes on the logarithmic scale; 0 when that share is 0.
int32_t DisplayRatio(int32_t high, int32_t low, const RatioGeometry& g);

// ---- effective-stock selection ----------------------------------------------------------
struct YukouOptions {
  bool dekizebi = true;        // "出来申さず日": any no-trade bar puts on hold
  bool jyogai = false;         // "基準以上を除外銘柄指定"
  int32_t jyogaiDays = 12;
  bool hyojiBairitu = true;    // "等比倍率"
  int32_t touhiBaisu = 50;
  bool hendou = true;          // "株価変動率"
  double hendoPercent = 20;
  int32_t hendouKaisu = 5;
  bool dataRyo = true;         // "株価データ"
  int32_t dataMonths = 6;
  bool kabuka50 = false;       // "株価５０以下除外指定"
};
// The reference window on the first stock's bars: end bar E (the newest dated
// on or before the date), start bar S (the newest dated on or before E's date
// less a year), span E - S + 1.
struct YukouWindow {
  int32_t end = 0, start = 0, span = 0;
};
YukouWindow YukouWindowFind(const BarArrayType& bars, int32_t loaded, int32_t date);
// No-trade bars over start..end scaled to the span (empty bars left out).
int32_t DekizuCountCalc(const BarArrayType& bars, int32_t start, int32_t end, int32_t* emptyOut = nullptr);

// The price folder of a date: -1 the live folder (the date within the last
// three years), else the past-year generation; false when its folder is
// missing, a failure when that cannot be told.
platform::Result<bool> YukouGenerationFor(int32_t date, int32_t today, int32_t& generation);

struct YukouOutcome {
  bool stopped = false;   // Esc / Pause: nothing saved
  bool noFolder = false;  // the date's folder is missing: the window tells YukouNoFolderText
  int32_t effective = 0;  // "有効株数"
};
inline constexpr const char* YukouNoFolderText = "その年月日は株価データーがありません";
// The whole run over the master list (the window's "実行"): marks, the grid
// rows of the effective stocks, the list saved and the active list made current.
platform::Result<YukouOutcome> YukouRun(const YukouOptions& o, int32_t date, const RatioGeometry& g, TextGrid& grid);
// The effective-stock grid's columns and titles.
void YukouGridSetup(TextGrid& grid);

// ---- universe ---------------------------------------------------------------------------
struct UniverseChoice {
  bool tyo1Taishaku = false, tyo1Gen = false, tyo2 = false, jsdq = false, mothr = false;
  bool all = false, genList = true, saya = false;
  int32_t yukouKatsudou = 0;  // 0 valid stocks, 1 active stocks
};
// The universe of a screen as the current list; false (and MeigaraCount 0,
// the user told) when nothing qualifies. With genList the list file as it is.
bool ScreenUniverseMake(const UniverseChoice& c, const std::string& listFile);
// Whether the rules take an entry (codes above 1300 other than 1319).
bool UniverseTakes(const UniverseChoice& c, const MeigaraRecordType& r);

// ---- target marks and grid rows ------------------------------------------------------------
void ScreenTargetMark(int32_t index, int32_t target, float value);
// Writes entry `index` into row `row` of the result grid with the columns of
// ListMakeMode; the modes that show stock data load it through `stockData`
// when given (a run that read the file once).
class MeigaraDataBatch;
void ScreenGridRowSet(TextGrid& grid, int32_t& row, int32_t index, MeigaraDataBatch* stockData = nullptr);
std::string ExchangeText(const MeigaraRecordType& r, const std::string& old);
std::string MarketText(const MeigaraRecordType& r);
std::string MarginText(const MeigaraRecordType& r, const std::string& old);
std::string ResultsClassText(uint8_t kubun);

// ---- past-year daily folders --------------------------------------------------------------
// Loads 1000 daily bars of the stock from the folder that holds the date; the
// bar index of the date, 0 when none of the three folders tried holds it; a
// load that fails (a price file that cannot be read) is the failure.
platform::Result<int32_t> KabukaGenerationLoad(int32_t code, int32_t slot, int32_t date, int32_t& generation);
