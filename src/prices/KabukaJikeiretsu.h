#pragma once
// Time series: the work series and the writers of the live price rings and
// the past-year generations, period-bar synthesis (weeks, months, years),
// the per-stock price file import, folder merge and purification, and the
// daily-history and margin-history downloads. The time-series window
// (prices/ui) reads its controls into the parameter records below and draws
// what the runs report through JikeiretuWindow.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Canvas.h"
#include "platform/Journal.h"
#include "platform/Status.h"
#include "store/KabukaIO.h"

// ---- work series ------------------------------------------------------------
// One stock's bars: entry 0 is the sort's swap slot and the bar before entry 1;
// a series occupies 1..n, oldest first. It grows to what the
// data holds (a century of days with gap bars is well above 20,000) and every
// index is checked against its bound.
class JikeiretuSeries {
 public:
  // Entry i. An index outside 0..kMaxBars reads an empty bar and writes to a
  // spare entry that is never part of the series.
  KabukaBarRecordType& operator[](int32_t i);
  const KabukaBarRecordType& operator[](int32_t i) const;
  // Entries 0..last exist afterwards (new ones zero; last is capped at kMaxBars).
  void Ensure(int32_t last);
  int32_t Last() const { return static_cast<int32_t>(bars_.size()) - 1; }
  // Highest entry written since the last Forget: what a clear must cover.
  int32_t Used() const { return used_; }
  void Forget() { used_ = 0; }

  // No series is longer than the day numbers a bar can hold.
  static constexpr int32_t kMaxBars = 65536;

 private:
  std::vector<KabukaBarRecordType> bars_ = std::vector<KabukaBarRecordType>(1);
  int32_t used_ = 0;
  KabukaBarRecordType spare_{};
};

// Progress frame of the time-series window: texts are placed relative to X0, Y0.
struct JikeiretuFrameType {
  int32_t X0 = 0, Y0 = 0, W = 0, H = 0;
};
// From the size of the price-acquisition window the time-series window replaces.
void JikeiretuFrameSet(int32_t windowWidth, int32_t windowHeight);

// What the runs need of the time-series window; unset members do nothing.
struct JikeiretuWindowLink {
  std::function<platform::Canvas*()> Canvas;   // nullptr when no window
  std::function<void(const std::string&)> SetCaption;
  std::function<void(const std::string&)> SetSaveFolder;  // the merge box's save edit
  std::function<void(int32_t)> SetSinyouStartDate;       // the margin box's start picker
};

struct JikeiretsuStateType {
  JikeiretuSeries JikeiretuBarArray;
  int32_t GouseiBarCount = 0;      // period bars built by the last synthesis
  int32_t JikeiretuMaxPrice = 0;   // highest high written by AshiRingWrite in a run
  uint8_t JikeiretuBusy = 0;       // 1 while a history or margin download runs
  std::string JikeiretuUniqueSymbol;  // page symbol typed in single-stock mode
  JikeiretuFrameType JikeiretuFrame;
  JikeiretuWindowLink JikeiretuWindow;
};
inline JikeiretsuStateType JikeiretsuState;
inline const app::StateReset JikeiretsuStateReset{
    "prices/KabukaJikeiretsu", [] { app::Renew(JikeiretsuState); },
    app::AtFolderChange::LetGoAllBut("the time-series window's links and frame", [] {
      JikeiretuWindowLink window = std::move(JikeiretsuState.JikeiretuWindow);
      const JikeiretuFrameType frame = JikeiretsuState.JikeiretuFrame;
      app::Renew(JikeiretsuState);
      JikeiretsuState.JikeiretuWindow = std::move(window);
      JikeiretsuState.JikeiretuFrame = frame;
    })};
inline JikeiretuSeries& JikeiretuBarArray = JikeiretsuState.JikeiretuBarArray;
inline int32_t& GouseiBarCount = JikeiretsuState.GouseiBarCount;
inline int32_t& JikeiretuMaxPrice = JikeiretsuState.JikeiretuMaxPrice;
inline uint8_t& JikeiretuBusy = JikeiretsuState.JikeiretuBusy;
inline std::string& JikeiretuUniqueSymbol = JikeiretsuState.JikeiretuUniqueSymbol;
inline JikeiretuFrameType& JikeiretuFrame = JikeiretsuState.JikeiretuFrame;
inline JikeiretuWindowLink& JikeiretuWindow = JikeiretsuState.JikeiretuWindow;

// Codes whose per-stock file (code + suffix, "K.txt") lies in the folder; a
// folder that cannot be listed fails naming it (never "no files").
platform::Result<std::vector<int32_t>> JikeiretuFileCodes(const std::string& folder,
                                                          const std::string& suffix = "K.txt");

// The price-file set of a run: opened by Open, closed by Close or on every
// other way out of the run (a failed close there is not reported again).
// The price-file set of a run over the stocks, with the run's writes in one
// transaction that commits in batches (Tick after each stock) and at Close;
// a run ended by an error drops the open batch.
struct KabukaFileSetScope {
  bool open = false;
  std::optional<platform::Transaction> tx;
  platform::Status Open();
  platform::Status Tick();
  platform::Status Close();
  ~KabukaFileSetScope();
};
// Clears JikeiretuBusy when a download run ends, however it ends.
struct JikeiretuBusyScope {
  ~JikeiretuBusyScope() { JikeiretuBusy = 0; }
};

// Drawing on the window's canvas (nothing without one).
void JText(int32_t x, int32_t y, const std::string& text);
// Blanks the progress frame: rectangle (X0, Y0 - 10) .. (X0 + W, Y0 + H - 15).
void JikeiretuFrameClear();
// A download run's clock: the frame cleared, JobStartTime set, the start time
// and the labels of the time rows drawn.
void JikeiretuClockStart();
// The time of day and the time since JobStartTime (a day added past
// midnight) at (x, yNow) and (x, yElapsed) of the frame, with their labels
// when given; then messages are pumped.
void JikeiretuTimesDraw(int32_t x, int32_t yNow, int32_t yElapsed, const char* nowLabel = nullptr,
                        const char* elapsedLabel = nullptr);

// Clears, sorts and encodes entries of the work series.
void KabukaSeriesClear(int32_t a, int32_t b);  // a > b does nothing; b is held to the series
// Sorts entries a..n by day number (ascending when the flag is 1).
void KabukaSortByDate(int32_t a, int32_t& n, int32_t ascending);
// Entry i of the stock `code` -> KabukaDiskRec[0]; overflow is logged under that stock.
platform::Status JikeiretuRecPack(int32_t i, int32_t code);
void JikeiretuRecUnpack(int32_t i);  // KabukaDiskRec[0] -> entry i

// ---- ring positions and writers ------------------------------------------------
constexpr int32_t NoRingPos = 9999;
// Ring position of date T for the bar kind in CurAshi, given the reference
// date R at position P of a ring of capacity m; NoRingPos when T lies more
// than m periods before R.
int32_t AshiRingPosCalc(int32_t T, int32_t R, int32_t P, int32_t m);
// Bars 1..n into the live ring of CurAshi of the current slot (CurMeigaraSlot)
// in code group `group` of the open price-file set; newest date and position
// move forward with the header when a newer bar is written.
platform::Status AshiRingWrite(int32_t n, int32_t group, int32_t& newestDate, int32_t clearFlag, int32_t& ringPos);
// Bars 1..n into the daily ("Day") or weekly ("Week") past generations.
platform::Status AshiKakoWrite(int32_t code, int32_t n, int32_t clearFlag, int32_t group, int32_t slot);

// ---- period bar synthesis ---------------------------------------------------------
// Trace files of the synthesis: the data folder's "ＤＬＭ/" folder.
std::string JikeiretuTraceFolder();

// Merges entry j into period entry k of `series` (split carry, zero-volume copy rule).
void AshiBarMerge(JikeiretuSeries& series, int32_t k, int32_t j, int32_t code, AshiType ashi);
// The same on the process-wide series for the current stock and bar kind.
void AshiBarMerge(int32_t k, int32_t j);

// Trace lines of a synthesis; nullptr skips them.
struct GouseiTrace {
  std::vector<std::string> lines;
};
// Week and month bars in place over day entries 1..n; returns the number built.
// They stop early (keeping what was built) when RunFlag is cleared.
int32_t ShuashiGouseiSeries(JikeiretuSeries& s, int32_t n, int32_t startDate, int32_t code, GouseiTrace* trace);
int32_t TukiashiGouseiSeries(JikeiretuSeries& s, int32_t n, int32_t startDate, int32_t code);
// Year bars from month bars: `months` (oldest first, entries 1..n) into the
// front of `out`.
int32_t NenashiGouseiSeries(const KabukaBarRecordType* months, int32_t n, int32_t startDate, int32_t code,
                            JikeiretuSeries& out);

// The same over the process-wide series, writing the trace files.
void ShuashiGousei(int32_t n, int32_t startDate);
void TukiashiGousei(int32_t n, int32_t startDate);
void NenashiGousei(int32_t n, int32_t startDate);

// A stock's whole daily history from the past generations and the live ring
// into entries 1..n (gap days filled flat); returns n, first date into
// firstDate. A past generation's file that cannot be looked at or read fails
// (the history is not built without its years).
platform::Result<int32_t> HiashiSeriesCollect(int32_t code, int32_t group, int32_t slot, int32_t startYear,
                                              int32_t latestYear, int32_t dayRingPos, int32_t& firstDate);

struct AshiGouseiParams {
  int32_t startDate = 0;   // 0: whole history
  int32_t clearFlag = 0;   // "ＦＩＬＥ更新"
};
// The synthesis of the kind in CurAshi over the list entries between two
// codes. Returns false when a stop ended it before the last stock.
platform::Result<bool> AshiGouseiRun(int32_t startCode, int32_t endCode, const AshiGouseiParams& p);

// ---- per-stock price file import ----------------------------------------------------
// Initial headers of an empty store (newest day d, every ring at its end);
// returns the newest date of the kind in CurAshi and its ring position.
platform::Result<int32_t> KabukaFileHeaderInit(int32_t d, int32_t& ringPos);

// One line of a per-stock file: "date,open,high,low,close,volume,split".
// The separator is "," or TAB, else the previous one. Returns false for a
// line without a date; fails for a date that names no day (2023/02/30), a
// field that is no number or a value its field cannot hold (a volume beyond
// single precision).
platform::Result<bool> JikeiretuLineParse(const std::string& line, std::string& sep, KabukaBarRecordType& bar,
                                          std::string* dateText = nullptr);

struct JikeiretuReadParams {
  std::string folder;      // import folder ending with "/"
  int32_t startCode = 0;
  int32_t endCode = 0;
  int32_t clearFlag = 0;   // "ＦＩＬＥ更新"
};
// The runs below put their questions and messages ("終わったよ！" and the
// like) through `ask`, their window's.
enum class JikeiretuRunResult { Done, Cancelled, Stopped, Failed };
// The import over the code range (asks for confirmation first).
platform::Result<JikeiretuRunResult> JikeiretuKabukaRead(platform::Asker& ask, const JikeiretuReadParams& p);
// Highest code from `from` to 9997 whose file exists in the folder; 0 when
// none; fails when the folder cannot be listed.
platform::Result<int32_t> JikeiretuLastFileCode(const std::string& folder, int32_t from);

// ---- folder merge and purification -------------------------------------------------
struct TougouParams {
  std::string mainDir, subDir, saveDir;  // each ending with "/"
};
platform::Result<JikeiretuRunResult> KabukaTougou(platform::Asker& ask, const TougouParams& p);
platform::Result<JikeiretuRunResult> KabukaPurize(platform::Asker& ask, const std::string& mainDir);

// ---- daily-history download -------------------------------------------------------------
// The code of a code edit's text: the part before a "." ("1301.T" is 1301); 0 when none.
int32_t JikeiretuTypedCode(const std::string& text);
// The code of a run's start text (the part before a ".") stepped up to a
// listed code, and of its end text stepped down, never past the start code.
int32_t JikeiretuStartCode(const std::string& text);
int32_t JikeiretuEndCode(const std::string& text, int32_t startCode);
// Page symbol of the history pages for a code; "" for a code that has none (1007).
std::string HistoryPageSymbol(int32_t code);
// Internal code text of a page symbol, by the list position of the stock in hand.
void HistorySymbolMap(int32_t listPos, const std::string& symbol, std::string& result);
// Split notice ("分割: 1株→2株") to the stored factor; false when it holds no number.
bool SplitNoticeFactor(const std::string& notice, int16_t& factor);

// Page cutting that leaves the text as it is when the marker is missing:
// drop the text before a marker (false when absent), the text before a
// marker (all of it when absent).
bool PageDropBefore(std::string& text, const std::string& marker);
std::string PageBefore(const std::string& text, const std::string& marker);

// The history pages of one stock, read page by page.
// Page text for a file heading: control characters (the line feeds of a
// pretty-printed page) dropped, blanks trimmed.
std::string HeadingText(const std::string& s);

struct HistoryParser {
  int32_t code = 0;
  std::string stopDateText;  // "YYYY年M月D日" of the first trading day asked for
  std::string folder;        // download folder (temporary pages of the index volume)
  std::string name, symbol, market;
  bool regional = false;     // listed on a regional market only: no output
  std::string lastDateText;
  std::vector<KabukaBarRecordType> bars;  // page order (newest first)
  platform::Status failed;                // an index-volume page that could not be read ends the run

  // Page 1: name, symbol text and market text, without control characters.
  // False for an index page without the markers its symbol and name stand
  // between: such a page is not read.
  bool Header(std::string text);
  enum class TableEnd { NextPage, StockEnd };
  // Rows of page `page`; pageLimit drops to the page when the stop date was met.
  TableEnd Table(std::string text, int32_t page, int32_t& pageLimit);
  // The "K.txt" file: heading, then the bars oldest first.
  std::vector<std::string> FileLines();
};

struct HistoryDownloadParams {
  std::string startCodeText, endCodeText;
  int32_t firstDate = 0, lastDate = 0;
  bool unique = false;     // "単一銘柄"
};
platform::Result<JikeiretuRunResult> JikeiretuKabukaDownload(platform::Asker& ask, const HistoryDownloadParams& p);
// Download folder of today: data folder + "時系列株価" + YYMMDD + "/".
std::string JikeiretuKabukaFolder();

// ---- margin-balance history download ---------------------------------------------------
struct SinyouZanParams {
  std::string startCodeText, endCodeText;
  int32_t firstDate = 0, lastDate = 0;
  bool includeSuspended = false;  // "上場停止含む"
  bool textOut = false;           // "テキスト出力"
  bool directRead = false;        // "直接読込"
};
platform::Result<JikeiretuRunResult> JikeiretuSinyouZanDownload(platform::Asker& ask, const SinyouZanParams& p);

// The rows of a margin-history page after its "信用倍率" head.
struct MarginRow {
  int32_t date = 0;        // the row's week (0 when its date cannot be read)
  std::string sell, buy;   // the two balances as on the page, commas removed
};
struct MarginTable {
  std::vector<MarginRow> rows;
  bool last = false;       // the paging block closed the table: no further page
  std::string lastRow;     // the last row text seen (its paging links)
};
MarginTable MarginPageRows(std::string page);
// A balance as its record field holds it; false for a text that is no
// number or no balance (negative, or beyond what the field holds).
bool MarginBalance(const std::string& text, float& value);
std::string JikeiretuSinyouZanFolder();

// ---- window logic ---------------------------------------------------------------------------
// A code edit with its name edit.
struct JikeiretuCodeField {
  std::string code, name;
};
enum class CodePromptKind {
  ReadStart, ReadEnd,          // import box
  GouseiStart, GouseiEnd,      // synthesis box
  SinyouStart, SinyouEnd,      // margin box
  HistoryStart, HistoryEnd,    // history box
};
// The prompt of a code edit: asks, then fills the code and name (and the end
// pair in single-stock mode where that edit does).
void JikeiretuCodePrompt(platform::Asker& ask, CodePromptKind kind, bool unique, JikeiretuCodeField& start,
                         JikeiretuCodeField& end);

// Return to the chart after a single-stock synthesis: current stock and chart
// state, then the chart's daily bars (nav::HiashiSelect).
void JikeiretuChartReturn(int32_t code);
