#pragma once
// Eligible-stock screening: the stocks of the current list that may serve as
// legs of a spread position (loan-eligible, a price on the search date, a
// unit amount within the class, traded on every one of the last 260 days,
// enough volume, market value, high/low ratio and swings). The run marks
// them in the master list, leaves them as the current list and writes them
// to "鞘適確銘柄.Dat"; both files are written whole in one step.
//
// Every stock's bars are read once, in list order, into the run's own
// buffers; the tests run on every core and their verdicts are applied in
// list order, as one core would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chart/ChartCalParallel.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"

namespace saya {

// Bars of the test window (260 trading days ending at the search date).
constexpr int32_t kTekikakuWindow = 260;
// The one day a zero volume does not exclude a stock (a market-wide halt).
int32_t TekikakuExemptDay();

struct TekikakuParams {
  int32_t SearchDate = 0;     // the picker's day; 0 or later than the newest stored day: the newest
  uint8_t Universe = 1;       // 1 東京１部, 2 日経２２５, 4 TOPIX１００, 8 銘柄リスト (the current list made by the caller)
  bool SwingTest = true;
  int32_t SwingMin = 5;       // minimum swing count
  int32_t SwingRate = 10;     // swing rate in percent, 1 to 199
  bool RatioTest = true;
  double RatioMin = 1.3, RatioMax = 3.0;
  int64_t VolumeMin = 10000;  // shares a day (the lowest day must be above it)
  int64_t MarketMinOku = 100; // market value minimum in 億円
  int64_t UnitLimit = 500000; // largest close x trading unit, yen
  bool Append = false;        // "既存に追加": the file's stocks and marks stay
};

// The unit amount limit of class 1..11 ("単位売買額" item index + 1); 0 outside.
int64_t TekikakuUnitLimit(int32_t cls);
extern const char* const TekikakuUnitCaptions[11];
// "1.0" (万株) -> 10,000 shares: the integer part of the figure x 10,000.
int64_t TekikakuVolumeThreshold(const std::string& text);

// The swing count of closes over bars[0..n-1] (highs, lows and closes of the
// stock's own bars) with a turn of r percent; the average swing in avg.
int32_t KabukaYamaTaniCount(const KabukaBarRecordType* bars, int32_t n, int32_t r, float& avg);

// One stock's verdict over its window (bars[0] = ref - 259 .. bars[259] = ref).
struct TekikakuVerdict {
  bool pass = false;
  int32_t close = 0;        // close on the search date
  int64_t lowVolume = 0;    // lowest daily volume (x 100 / unit below 100 units)
  int64_t marketOku = 0;    // market value, 億円 (0: not known)
  bool valued = false;      // the market value was worked out (a price within the class)
  int64_t millions = 0;     // market value, millions of yen
  float ratio = 0;          // highest / lowest close
  int32_t swings = 0;       // 0..255
  float swingAvg = 0;
};
// The record tests (code, listing, results class, liabilities, loan eligibility).
bool TekikakuRecordOk(const MeigaraRecordType& e);
// The tests on the window; `aligned`: the stock has a bar on the search date
// at the reference position. hakko: issued shares in thousands.
TekikakuVerdict TekikakuTest(const MeigaraRecordType& e, int32_t hakko, const KabukaBarRecordType* window, bool aligned,
                             const TekikakuParams& p);

// What the window shows of a passing stock: the launcher grid's columns 0..11.
std::vector<std::string> TekikakuGridRow(int32_t m, const MeigaraRecordType& e, int64_t marketOku);

struct TekikakuOutcome {
  int32_t searchDate = 0;
  int32_t screened = 0;  // stocks tested so far (the record tests passed)
  int32_t done = 0;      // list entries gone through
  int32_t total = 0;     // list entries to go through
  bool stopped = false;
  // The passing stocks in list order (the current list's new entries), and
  // each one's market value in 億円.
  std::vector<MeigaraRecordType> passed;
  std::vector<int64_t> marketOku;
  int32_t kept = 0;      // of them, stocks kept from the file ("既存に追加")
};

// Refusals that leave everything as it was: a new master list waiting for
// the next start, no universe, a swing rate outside 1..199.
platform::Status SayaTekikakuCheck(const TekikakuParams& p);

// Between batches: the outcome so far; false stops the run (the stocks
// found so far are kept and written).
using TekikakuBetween = std::function<bool(const TekikakuOutcome& soFar)>;

// The run over the current list (entries 1..MeigaraCount). On success the
// master list, "鞘適確銘柄.Dat" and the market values (億円) of the stocks
// valued on the way ("銘柄Data.dat") are written whole, in one step, and the
// current list holds the passing stocks. On failure none of them changes and
// no new file is left behind.
platform::Result<TekikakuOutcome> SayaTekikakuRun(const TekikakuParams& p, const TekikakuBetween& between = {});

// The search day of a screening: `searchDate` (0 or past the newest data:
// the newest day) moved back to a trading day and then to the reference
// series' bar at or before it. The reference series (index 1001) is loaded
// into `bars`; the row of that bar comes back and `date` gets its date.
// Fails with "検索期日の株価がありません。" when no bar stands there.
platform::Result<int32_t> SayaSearchBarFind(KabukaSeriesLoader& loader, BarArrayType& bars, int32_t searchDate,
                                            int32_t& date);

// The eligible-stock file and its records up to the end record.
std::string TekikakuFilePath();
platform::Status TekikakuFileRead(std::vector<MeigaraRecordType>& out);

// Stocks tested per batch between two calls of `between`.
constexpr int32_t kTekikakuBatch = 256;

}  // namespace saya
