#pragma once
// The PBR method of the list maker: up to five balance-sheet tests (book value
// per share, equity ratio, safety point, PBR, price to net cash) over a
// universe of stocks; the hits go into the result grid and into one target
// category (group Ａ, Ｂ, Ｃ, attention or display). Also the first-section
// average PBR read from the market-news page, the floor PBR derived from it,
// the two presets and the conditions kept in the settings record.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lists/ListMaker.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

// ---- conditions --------------------------------------------------------------------------
// The panel's conditions as the user types them.
struct PbrConditions {
  bool jiko = true, hito = true, safety = false, pbr = false, pncr = false;
  std::string jikoMin = "75", jikoMax = "100";
  std::string hitoMin = "1500", hitoMax;
  std::string safetyMin = "1125", safetyMax;
  std::string pbrMin = "0", pbrMax = "0.5";
  std::string pncrMin = "0", pncrMax = "2.4";
};

// Bits of the settings' test set (PbrScreenFlags).
constexpr int32_t kPbrFlagJiko = 1, kPbrFlagHito = 2, kPbrFlagSafety = 4, kPbrFlagPbr = 8, kPbrFlagPncr = 16;

// The conditions kept in the settings record. A stored maximum of 0 (book
// value, safety point, PBR, PnCR) and a stored safety minimum of 0 read as an
// empty field: no bound.
PbrConditions PbrConditionsLoad(const TeisuRecordType& t);
// Writes the conditions into the settings record: whole numbers, the PBR and
// PnCR bounds as trunc(value x 100); a text that is no number stores 0.
void PbrConditionsStore(const PbrConditions& c, TeisuRecordType& t);
// The safety point is open only while the equity ratio and the book value are both tested.
inline bool PbrSafetyEnabled(const PbrConditions& c) { return c.jiko && c.hito; }

// "標準設定" and "拡大設定" (the floor PBR text, when known, is the extended PBR maximum).
void PbrStandardPreset(PbrConditions& c);
void PbrExtendedPreset(PbrConditions& c, const std::string& floorPbr);

// The bounds of a run, read once. Scores use the test bits of the run:
// 一株純資産 1, 自己資本比率 2, 安全ポイント 4, ＰＢＲ 8, ＰｎＣＲ 16.
constexpr int32_t kPbrTestHito = 1, kPbrTestJiko = 2, kPbrTestSafety = 4, kPbrTestPbr = 8, kPbrTestPncr = 16;
struct PbrBounds {
  int32_t tests = 0;
  int64_t hitoMin = 0, hitoMax = 0;
  double jikoMin = 0, jikoMax = 0;
  double safetyMin = 0, safetyMax = 0;
  double pbrMin = 0, pbrMax = 0;
  double pncrMin = 0, pncrMax = 0;
};
// Reads the enabled tests and their bounds. An empty maximum, "0" or "9999"
// means no maximum; an empty minimum of the safety point, PBR or PnCR, "0" or
// "9999" means 0. Equity-ratio bounds and the book-value minimum must be whole
// numbers; a bound that is no number is refused with a message naming it.
platform::Result<PbrBounds> PbrBoundsRead(const PbrConditions& c);

// The book value per share scaled by the trading unit (hundredth for unit 0
// or 1, tenth for 10, half for 50, else as it is).
int64_t PbrScaledBps(int32_t bps, uint16_t tani);
// Net cash per share; false when shares issued or the equity ratio is 0.
bool PbrNetCashPerShare(const MeigaraDataRecordType& d, double& n);
// The score of a stock: the bits of the tests it passes (each test half-open,
// minimum < value <= maximum). closeOnBase: the stock's close on the base date
// (0 when it has none).
int32_t PbrScore(const PbrBounds& b, const MeigaraRecordType& r, const MeigaraDataRecordType& d,
                 int32_t closeOnBase);

// ---- average and floor PBR ---------------------------------------------------------------------
// The floor PBR of an average PBR text: average x 0.3854 x 0.77 in single
// precision, "%2.2f"; "" when the text is no number.
std::string PbrFloorText(const std::string& average);
// The first-section average PBR of the market page (its lines as fetched,
// UTF-8). "" when the page lacks the rows; a line that is not UTF-8 fails with
// "UTF-8 Unknown code.".
platform::Result<std::string> MarketPagePbrParse(const std::vector<std::string>& lines);
// The page path on the market-news host and the file it is fetched into.
extern const char* const MarketPagePath;  // "/kokunai/japanidx.aspx"
std::string MarketPageFile();             // DataFolder + "株価/MarketNewsPage.txt"
// Fetches the page from the market-news host of WebHosts.txt and reads the
// average PBR; the file is deleted before and after. Fails with a message for
// the user when the host is not configured, the page cannot be fetched or read,
// or the value is not a number above 0 and below 10; "" when the page has no value.
platform::Result<std::string> AveragePbrFetch();

// ---- the run -----------------------------------------------------------------------------------
struct PbrRunOptions {
  PbrConditions conditions;
  UniverseChoice universe;
  int32_t target = 3;   // 0..2 groups Ａ..Ｃ, 3 attention, 4 display
  int32_t baseDate = 0;
  // The run after a daily price read: the target marks it clears are only
  // those its own previous unattended run set (the user's own marks stay).
  bool unattended = false;
};
struct PbrRunOutcome {
  bool emptyUniverse = false;
  bool badDate = false;  // the window tells PbrBadDateText
  int32_t hits = 0;
};
inline constexpr const char* PbrBadDateText = "実行期日が不正です。";
// The file beside the master list that remembers the stocks the last
// unattended run marked (one code a line).
std::string PbrAutoMarksPath();
// The result grid of the PBR method.
void PbrGridSetup(TextGrid& grid);
// The run: clears the target category (see `unattended`), screens the
// universe, writes the hits into the grid with a summary row, marks them in
// the master list (only the target bit and PnCR are written back) and makes
// the target list current. progress gets "i code name" per stock.
platform::Result<PbrRunOutcome> PbrRun(const PbrRunOptions& o, TextGrid& grid,
                                       const std::function<void(const std::string&)>& progress = {});
// The title of a target's list (group names from the settings).
std::string ScreenTargetTitle(int32_t target);
