#pragma once
// The spread series of a pair, built from both legs' bars in the price
// files: the load window of a pair list, the legs' loads over it, the rows,
// the date <-> row mapping, the legs' correlation and the pair's memo file.
//
// Each step has an object form (a series, a load window and work bars of the
// caller's; safe on any thread once the bars are in memory) and the process
// form under the names the windows use (the current pair, SayaSeries of
// app/PairsState.h). Price files are read on the calling thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Kinds.h"
#include "app/PairsState.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"
#include "store/KabukaSnapshot.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

// ---- values --------------------------------------------------------------------------------

// A leg's value: unit shares x (price x 100) x units / 1000, truncated toward
// zero, in 64 bits (the leg's money value in yen / 10).
int64_t SayaLegValue(int32_t taniKabusu, int32_t price100, int32_t units);

// The legs of a pair record: leg A the first code with UnitA units unless the
// swap bit (Flags bit value 1) is set; units of 0 read as 1. False when the
// pair code is not a pair (0 or less, 99999999 or more).
bool SayaPairLegs(const SayaPairRecordType& pair, int32_t& codeA, int32_t& unitA, int32_t& codeB, int32_t& unitB);

// The stock record of a leg: from the current list when it is there (index
// its position), else the code's own record of the master list file (index
// 9999). False when the code is found nowhere; an error when the master list
// cannot be read.
platform::Result<bool> SayaLegRecordGet(int32_t code, MeigaraRecordType& rec, int32_t& index);

// ---- load window and leg loads ---------------------------------------------------------------

// Load window for an end date (the newest stored day, or a screening day) and
// the year of the newest stored day, reading the reference series (code 1001,
// slot 1) from the live files and the past-year folders of the bar kind. For
// Month and Year the window is `previous` unchanged. The generations of the
// process are left as they were.
platform::Result<SayaLoadWindowType> SayaKabukaKikanCalc(int32_t endDate, int32_t latestYear, AshiType kind,
                                                         const SayaLoadWindowType& previous);
// Process form: into SayaLoadWindow, for CurAshi.
platform::Status SayaKabukaKikanCalc(int32_t endDate, int32_t latestYear);

// One stock's bars of the bar kind over the load window into bars 1..1000 of
// `bars` (bars 1..1001 cleared first): the first part's ring positions, then
// the second part's, in order. A record that cannot be read leaves its bar
// empty; a dated bar with all prices and volume 0 takes the previous bar's
// close (divided by its split factor / 1000 when positive, by -factor when
// negative). Unless SplitAdjustOff is set, earlier bars are adjusted for each
// split, whose bar then carries 1000. Month and Year, and a first generation
// of 0, read the newest bars of the live files (the generation in force for
// 0). The number of bars read; 0 when the price file is missing.
platform::Result<int32_t> SayaKabukaLoad(int32_t code, int32_t slot, const SayaLoadWindowType& window, AshiType kind,
                                         BarArrayType& bars);

// ---- the build ----------------------------------------------------------------------------------

// Builds the series of a pair over the load window: both legs loaded into
// `work` in turn, rows 1..1000 filled where both legs have a bar of the same
// date, row 1001 and the extension rows cleared. Units of 0 in the pair are
// written back as 1. A pair code that is no pair leaves everything as it was.
// A leg in no stock list: the error "<code>: は銘柄に有りません。" (leg A) or
// "<code> は銘柄に有りません。" (leg B) and an empty series. A leg without
// bars: an empty series, no error.
platform::Status SayaSeriesMake(SayaPairRecordType& pair, const SayaLoadWindowType& window, AshiType kind,
                                SayaSeriesType& series, BarArrayType& work);
// Whether a build's failure is that of a leg in no stock list (the pair has
// no series), not one of a file that could not be read.
bool SayaLegMissing(const platform::Status& made);

// The legs of many pairs for builds on every core: each leg's stock record
// (looked up here, on the calling thread) and snapshots of the price files its
// bars are read from (the newest bars of the live files, or the window's ring
// parts of one or two generations). Make is SayaSeriesMake over them, reading
// each leg's bars through the snapshots, and safe on any thread.
class SayaLegBarSet {
 public:
  // progress(k): the legs of the first k pairs looked up.
  static platform::Result<std::unique_ptr<SayaLegBarSet>> Read(const std::vector<SayaPairRecordType>& pairs,
                                                              const SayaLoadWindowType& window, AshiType kind,
                                                              const std::function<void(int32_t)>& progress = {});
  ~SayaLegBarSet();
  SayaLegBarSet(const SayaLegBarSet&) = delete;
  SayaLegBarSet& operator=(const SayaLegBarSet&) = delete;
  bool Parallel() const { return parallel_; }
  platform::Status Make(SayaPairRecordType& pair, const SayaLoadWindowType& window, SayaSeriesType& series,
                        BarArrayType& work) const;

 private:
  SayaLegBarSet();
  struct Leg;
  AshiType kind_ = AshiType::Day;
  bool parallel_ = false;
  // A leg's bars as SayaKabukaLoad leaves them; the number of dated bars, or
  // the failure where its ring cannot be read.
  platform::Result<int32_t> LegBars(int32_t code, int32_t slot, BarArrayType& bars) const;
  std::map<int32_t, Leg> legs_;
  bool whole_ = true;    // the newest bars of the files, else ring parts
  bool adjust_ = false;  // prices before a split adjusted to it
  std::unique_ptr<KabukaSnapshot> parts_[2];  // the window's generations
  int32_t from_[2] = {}, to_[2] = {};
};

// Process form: pair slot n of SayaListTable into SayaSeries over
// SayaLoadWindow for CurAshi; the build-cleared table fields are cleared, the
// legs are copied to SayaCodeA/B, SayaUnitA/B, SayaTaniKabusuA/B, and
// SayaBarDateLink reads the rows. SayaSplitPresent is kept once set (it is
// cleared by SayaSplitPresentClear when a list opens or the pair changes).
platform::Status SayaDataMake(int32_t n);
void SayaSplitPresentClear();

// What the chart drew: the list the series was built from (SayaDrawnListPath)
// and the row of it (SayaDrawnRow), taken by the build. The list's sorts and
// deletions move the row with the pair (SayaPairKeep, SayaDrawnRowRemoved).
void SayaDrawnPairTake(int32_t n);
// Whether the current pair (slot CurSayaIndex) is the pair of the series the
// chart draws: the list in hand the list drawn, the row the row drawn and the
// same legs in the shown order there. The chart's commands that change the
// current pair ask first, since another window may have moved the current
// pair, sorted or thinned the list or loaded another list under the chart
// since its last build; the error asks the user to show the pair again.
platform::Status SayaDrawnPairCheck();
inline constexpr const char* SayaDrawnPairOtherText =
    "表示中の鞘と選択中の鞘が違います。再表示してから実行してください。";

// ---- what the spread chart writes ---------------------------------------------------------------
// The chart records what it shows when it fills: the pair of each build
// (SayaChartSubject, with SayaDrawnRow) and the list it opened or drew from
// (SayaChartListSubject, also filled by SayaChartListFill). Its commands that
// change the pair write that pair, those that change the list that list.
void SayaChartListFill();
// Ok when the pair the chart was filled for is still at its row of the list
// in hand (SayaPairSubjectCheck), its row is the row drawn, and the pair
// current is the pair drawn (SayaDrawnPairCheck). The refusal names the pair.
platform::Status SayaChartPairCheck();
// The record of the chart's pair: its row of the list in hand (a blank
// scratch record when the chart drew no pair). Edited only after
// SayaChartPairCheck.
SayaPairRecordType& SayaChartPair();
// The chart's pair written (SayaPairSave of its subject).
platform::Status SayaChartPairSave();
// The chart's list written whole (SayaListSave / SayaListSaveToEnd of its
// list subject).
platform::Status SayaChartListSave();
platform::Status SayaChartListSaveToEnd();

// Clears the fields a build clears: Heikin of rows 0..1001 and every column
// of the oscillator table.
void SayaBuildClearedFieldsClear(SayaTablesType& tables);

// One pass of the older-data extension of the current pair (daily bars of
// the generation in HiashiGeneration, viewLastBar bars): leg A's bars from
// the join date backwards into the rows before the oldest matched row, leg B
// matched against them. False when the pass found no bar or a leg is missing.
platform::Result<bool> SayaDataKakoTuika(SayaPairRecordType& pair, int32_t viewLastBar, SayaSeriesType& series,
                                         BarArrayType& work);
// The extension rounds of the chart's reload (daily bars only, while the
// series has fewer matched rows than needBars and no split): generations
// back from the newest stored day's year. HiashiGeneration is put back.
platform::Status SayaDataKakoExtend(int32_t n, int32_t viewLastBar, int32_t needBars);

// Matched rows the chart wants: visible bars + 1 + 2 x min(larger band period, 260).
int32_t SayaNeedBarsCalc(int32_t visibleBarCount, const SayaTeisuRecordType& teisu);

// ---- dates and rows -------------------------------------------------------------------------------

// Row of a date in a series: the date moved to a trading day of the bar kind
// and matched among rows 1..viewLastBar; extrapolated beyond the newest and
// before the oldest row (5 rows per 7 days for days); SayaNoRow (9999) when
// it cannot be placed (inside the range without a row, years beyond the ends,
// no rows).
int32_t SayaDateToBar(const SayaSeriesType& series, int32_t d, int32_t viewLastBar, AshiType kind);
// Process form: the current series, ViewLastBar, CurAshi.
int32_t SayaDateToBar(int32_t d);

// True when a row number from a date look-up (SayaDateToBar,
// SayaDateToBarIndex) is a row of the table that may be read: 1..1001.
// 9999, 0 and below, and rows past 1001 are not.
inline bool SayaRowReadable(int32_t row) { return row >= 1 && row <= SayaRowLast; }

// Points SayaBarDateLink (SayaDateToBarIndex of the price store) at the rows
// of the current series.
void SayaBarDateLinkInstall();

// ---- correlation and memo ---------------------------------------------------------------------------

// Pearson correlation of the legs' closing values over rows from..to, empty
// rows counting as 0 (single precision, as the lists keep it). 0 when the
// range is empty or a leg is constant over it (0 reads as "not computed").
float SayaSoukanCalc(const SayaSeriesType& series, int32_t from, int32_t to);
float SayaSoukanCalc(int32_t from, int32_t to);

// The memo number of a pair (the smaller code first) and its memo file
// (data folder + "メモ/" + number + ".mem").
int32_t SayaMemoNumber(int32_t pairCode);
std::string SayaMemoFilePath(int32_t pairCode);
