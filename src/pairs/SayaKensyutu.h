#pragma once
// Exit detection over a pair list, the release of detection marks and the
// pair list window's detection runs (stochastics, parabolic, Bollinger, the
// exit-detection view). Every pair's series is built and judged on its own,
// so the pairs are worked on all cores; the results are written back in
// list order, as one core would.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/PairsShikakeState.h"
#include "platform/Status.h"
#include "store/Saya_IO.h"

// The rules of the exit detection, in the order they are tried.
enum class SayaKessaiRule { None, Target, LowProfit1, LowProfit2, StopLoss, Period, LossRecover };

// Judges one pair at bar e (date d) with the pair settings t.
SayaKessaiRule SayaKessaiJudge(const SayaPairRecordType& p, const SayaKSeriesType& s, int32_t e,
                               const SayaTeisuRecordType& t);

// Exit detection over pairs 1..count of the table in memory at bar e:
// a pair hit gets its provisional exit (date of bar e, the legs' closes at e
// in code order). `stop`: checked between pairs; when it says stop nothing is
// written and false comes back; a series that cannot be read is the failure,
// and nothing is written either. `hits` (optional) gets each pair's rule.
platform::Result<bool> SayaKessaiDetect(const SayaSeriesLoader& load, int32_t e,
                                        std::vector<SayaKessaiRule>* hits = nullptr,
                                        const std::function<bool()>& stop = {});

// SayaKessaiKensyutu on a list file: loaded as the open list, detected, saved.
// A missing file does nothing. With 実行時鞘チャート表示 (OutputFlags 0x04) the
// spread chart is rebuilt and drawn for every pair in list order.
platform::Status SayaKessaiKensyutu(const std::string& path, const SayaSeriesLoader& load, int32_t e);

// The text the status line shows for a pair hit by the exit detection ("" none).
std::string SayaTenpaiTextOf(const SayaPairRecordType& p);

// The release of marks. SayaListChushutuClear: the list becomes the open list
// and every pair loses its flags, entry, exit and provisional exit.
// SayaListKariKessaiClear: the provisional exits of a list file released in
// its bytes (the open list in memory is not touched). A missing file does
// nothing.
platform::Status SayaListChushutuClear(const std::string& path);
platform::Status SayaListKariKessaiClear(const std::string& path);
// "全抽出銘柄一括解除": the lists of the pair folder released in one save; the
// basic list ("鞘基本.TRY") then becomes the open list. Without a basic list
// the open list stays open (read again when it was released).
platform::Status SayaAllChushutuClear();
// The pairs a list file holds, read from the file alone (the open list is
// not touched); -1 when there is no such file.
int32_t SayaListFileCount(const std::string& path);

// --- the pair list window's detections ------------------------------------------
// Stochastics value (%) of the spread close at bar i with period n over the
// bars from `first` (the start raised to n + 4).
double SayaStcasAt(const SayaKSeriesType& s, int32_t first, int32_t i, int32_t n);
// The score of the stochastics detection from h and m (values x 100).
int32_t SayaStcasScore(int32_t h, int32_t m, bool hasExit);
// The parabolic SAR of the bars F..L into sar[F..L] (0 where no bar).
void SayaParabolicSarCalc(const SayaKSeriesType& s, int32_t f, int32_t l, int32_t stepThousandths,
                       int32_t limitHundredths, std::vector<double>& sar);
// Lowest close of the dated bars F..L.
int64_t SayaCloseMinGet(const SayaKSeriesType& s, int32_t f, int32_t l);

// The parabolic and the closing spread at bar L of pairs 1..count (element
// 0 unused; NaN where a pair has no series or bar L has no date).
std::vector<std::pair<double, double>> SayaParabolicValuesAt(const SayaSeriesLoader& load, int32_t f, int32_t l);

// Runs over pairs 1..count (bars F..L shown); each writes SortKey (and the
// parabolic may reverse a pair), then sorts ascending and saves. `list` names
// the list run over (the list the window that runs it shows): refused, with
// nothing changed, when it is not the list in hand.
platform::Status SayaStcasDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f, int32_t l);
platform::Status SayaParabolicDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f,
                                     int32_t l);
// The long moving average of the closing spread at bar 1000 (period capped
// at 260; dated bars only); `has` false when there is none.
int64_t SayaBollingerLongMean(const SayaKSeriesType& s, int32_t period, bool& has);
// "仕掛検出ボリンジャー": a pair whose closing spread at bar 1000 is above the
// long average is reversed; every score is 0; sorted and saved.
platform::Status SayaBollingerDetect(const store::WriteSubject& list, const SayaSeriesLoader& load, int32_t f,
                                     int32_t l);
// "F8決裁検出": the sort keys reset only, saved, sorted highest first.
platform::Status SayaKessaiViewPrepare(const store::WriteSubject& list);
// The series build over the price files for the detections (the open
// list's load window and bar kind); it is called in list order on one thread.
SayaSeriesLoader SayaSeriesLoaderFromPrices();
// Reverses a pair: swap bit and both aim bits toggled.
void SayaPairReverse(SayaPairRecordType& p);

// --- the list-wide run's summary ----------------------------------------------
// The summary's collection switched on or off, its rows emptied.
void SayaSimSummaryStart(bool collect);
// One row of the results book's summary grid for pair n (its codes, names,
// shares, position and TanriBairitsu); only while the collection is on and
// リスト内鞘成績自動集計 (OutputFlags 0x40) is ticked.
bool SayaSimSummaryRowAdd(int32_t n);

// The pair list window's detection menus as spread chart commands
// ("MenuShikakeKenshutuStcas", "MenuShikakeKenshutuPara",
// "MenuShikakeKenshutuBoli", "MenuKesaiKenshutu").
void RegisterSayaKensyutuCommands();
