#pragma once
// The simulations over the whole master list: each tests every stock on the
// simulation bar with its rule (lists/SimRules.h), computing the stocks on
// every core while they are loaded one after another in list order; then, in
// list order, it writes the verdicts into the list records, draws the rows
// and the counts on the simulation window's canvas, writes its CSV file in
// "Simultn/" and saves the master list. The run flag (RunFlag) is looked at
// before each stock: cleared, the run stops before that stock; the stocks
// already reached keep their new values in memory, the CSV file keeps the
// lines so far, and the list is not saved.
//
// The runs read the master list in hand (MeigaraList) and the settings
// (TeisuRec); the prompts (date, scope, start stock) are the window's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Kinds.h"
#include "lists/SimRules.h"
#include "platform/Canvas.h"
#include "platform/Status.h"

// What a run draws on; nothing is drawn without a canvas.
struct SimView {
  platform::Canvas* Canvas = nullptr;
  std::function<void(const std::string& caption)> SetCaption;
};

// The frame of a run: a white rectangle in the middle of a W x H window.
struct SimFrame {
  int32_t W = 0, H = 0, Fw = 0, Fh = 0, Left = 0, Top = 0, Y0 = 0;
};
// fh = round(H x eighths / 8); the others follow (rounding halves to even).
SimFrame SimFrameOf(int32_t w, int32_t h, double eighths = 7.0);
int32_t SimRound(double x);  // to the nearest integer, halves to even
// Clears the window silver and draws the frame.
void SimFrameDraw(const SimView& view, const SimFrame& f);

enum class SimEnd { Done, Stopped };

struct SimOutcome {
  SimEnd End = SimEnd::Done;
  int32_t StoppedAt = 0;        // the list entry the run stopped before (Stopped)
  int32_t Evaluated = 0;        // stocks that reached the test
  int32_t Rows = 0;             // rows drawn
  std::vector<int32_t> Counts;  // the run's counters (see each run)
  std::vector<std::string> CsvLines;  // Shift-JIS, header first, without line ends
};

// The folder and the CSV file names of the runs.
std::string SimultnFolder();  // data folder + "Simultn/"
extern const char* const SantenCsvName;     // "三点チャージ.Csv"
extern const char* const QvzDayCsvName;     // "日足ＱＶＺ指標法.Csv"
extern const char* const QvzWeekCsvName;    // "週足ＱＶＺ指標法.Csv"
extern const char* const PnFCsvName;        // "PointFigur.Csv"
extern const char* const TKhouCsvName;      // "ＴＫ法.Csv"

// The bar of a date in the first list stock's bars of the current bar kind
// (loaded into the bar array): the first bar on or after the date; 0 when
// the date lies outside the loaded bars.
int32_t SimBarOfDate(int32_t date);
// Loads the first list stock's bars of the current bar kind into the bar array.
platform::Status SimFirstStockLoad();
// "The simulation date lies outside the first stock's prices" message.
extern const char* const SimDateOutsideText;

// Bar analysis of the bar kind on bar b: Counts are the 50 counters of the
// summary block (AshiCounts). validOnly leaves out the stocks on hold.
platform::Result<SimOutcome> AshiBunsekiRun(const SimView& view, AshiType kind, int32_t b, bool validOnly);
// Three-point charge on daily bar b from list entry `start`: Counts are
// charges, semi-charges, fevers, semi-fevers.
platform::Result<SimOutcome> SantenChrgRun(const SimView& view, int32_t b, int32_t start);
// QVZ indicator method of Day or Week on bar b from list entry `start`:
// Counts are buys on the histogram, buys, sells on the histogram, sells.
platform::Result<SimOutcome> QVZSihyoRun(const SimView& view, AshiType kind, int32_t b, int32_t start);
// Point and figure on daily bar a: Counts are the valid stocks of the universe.
platform::Result<SimOutcome> PointFigureRun(const SimView& view, int32_t a);
// TK method on daily bar b: a stock whose close at b is above the highest
// high of the nine bars before and whose volume is above twice their average
// gets its daily TK mark (Parabolic bit 64), every other stock reached loses
// it. Counts are the stocks marked.
platform::Result<SimOutcome> TKhouRun(const SimView& view, int32_t b);

// The point-and-figure mark of a list record (its byte at +100).
inline uint8_t& PnFFlagsOf(MeigaraRecordType& r) { return r.Val100[0]; }

// The continuous-run switch: the window caption names the run whose bit of
// AfterLoadRunFlags it toggles (2, 4, 8, 16; none for another caption); the
// other values are kept. The two lines to show; empty when nothing toggled.
struct SimSwitchText {
  std::string First, Second;
};
SimSwitchText SimRenzokuToggle(const std::string& caption, uint8_t& flags);
