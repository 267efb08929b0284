#pragma once
// The ratiocator of the list maker: every valid stock's close relative to its
// own base price, divided by the benchmark's close relative to the
// benchmark's base price, averaged over a year (the list record's RecioValue)
// and taken on the window's last day (the stock data record's latest value).
// The benchmark is the first entry of the master list (its lowest code).
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"

struct RecioOptions {
  int32_t date = 0;         // the execution date P
  bool baseOnDay = false;   // "基準日当日": the close on P; else the average over the year before P
  bool toNewest = false;    // "最新株価迄の１年": the window ends at bar 1000; else the year from P
};
// The base and the window found on the benchmark's bars.
struct RecioBase {
  bool ok = false;
  bool outOfRange = false;  // "実行期日が株価データー期日の外です。"
  int32_t b = 0;            // the last bar of the base (the base bar with "基準日当日")
  int32_t c = 0;            // the first bar of the yearly base
  int32_t baseStartDate = 0;  // the date bar c must have
  int32_t pickerDate = 0;   // the date the picker is set to (0: unchanged)
  int32_t s = 0, e = 0;     // the window
  double benchBase = 0;     // the benchmark's base price
};
RecioBase RecioBaseFind(const BarArrayType& bench, const RecioOptions& o);
// A date one year back (-1) or forward (+1), the day kept or, when the month
// lacks it, 29 then 28 in February and 30 in any other month.
int32_t YearStep(int32_t day, int32_t step);

struct RecioStockValue {
  bool aligned = false;  // the stock's yearly base starts where the benchmark's does
  float average = 0;     // RecioValue
  float latest = 0;      // the quotient on the window's last bar
};
// A stock's values: bars without a date are left out of the average; a base
// price of 0 or a benchmark close of 0 gives 0.
RecioStockValue RecioStock(const BarArrayType& bars, const BarArrayType& bench, const RecioBase& base,
                           const RecioOptions& o);

inline constexpr const char* RecioOutOfRangeText = "実行期日が株価データー期日の外です。";
// The latest value kept in the stock data record.
float RecioLatestOf(const MeigaraDataRecordType& d);
void SetRecioLatest(MeigaraDataRecordType& d, float v);

struct RecioOutcome {
  bool outOfRange = false;  // the window tells RecioOutOfRangeText
  bool noBase = false;   // the data begin too late for a yearly base: nothing done
  int32_t pickerDate = 0;
  int32_t computed = 0;
};
// The run over the master list: the values into the master list and the
// stock data records in one transaction. progress gets 0..100.
platform::Result<RecioOutcome> RecioRun(const RecioOptions& o, const std::function<void(int32_t)>& progress = {});

// The groups of "表示銘柄リスト": 0 有効銘柄, 1 活動銘柄, 2 鞘銘柄, 3 日経２２５銘柄,
// 4 東証１部銘柄, 5 東証２部銘柄, 6 新興市場銘柄, 7 現銘柄リスト.
bool RecioGroupTakes(int32_t group, const MeigaraRecordType& r);
void RecioGridSetup(TextGrid& grid);
// Selects the group, sorts it (0 largest value first, 1 smallest first with
// the stocks without a value last, 2 code order) and lists it with the count
// row. A group no stock passes lists nothing and tells "該当銘柄が有りません";
// the current list stays the master list then. The number listed.
platform::Result<int32_t> RecioList(int32_t group, int32_t sort, TextGrid& grid);
