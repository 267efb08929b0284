#pragma once
// The simulation results book: one stock's or one pair's trades valued in a
// text grid, with the book's fields above it. The core keeps the grid and the
// fields; the window (trade/ui/SimRecordForm) draws them and sends commands.
//
// Stock mode: the trades live in SimRecordRows (store/SimSeiseki.h) and the
// stock engine fills the 17 columns from them. Spread mode: the trades live in
// the 25-column grid itself and the spread engine recomputes them from its
// texts. Both engines write three summary rows below the trades.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/SimSeiseki.h"
#include "store/WriteSubject.h"

enum class SimBookMode : uint8_t { None, Kabuka, Saya };

// Columns of the stock grid.
namespace simcol {
constexpr int Gyo = 0, ShikakeDate = 1, ShikakeKabuka = 2, Kabusu = 3, Shikin = 4, Kubun = 5, KessaiDate = 6,
              KessaiKabuka = 7, Soneki = 8, Kikan = 9, SonekiRitsu = 10, Nenritsu = 11, RuikeiNenritsu = 12,
              SonekiRuikei = 13, TasseiShikin = 14, TasseiRitsu = 15, DrawDown = 16, Count = 17;
}
// Columns of the spread grid.
namespace sayacol {
constexpr int Gyo = 0, ShikakeDate = 1, KabukaA = 2, KabusuA = 3, ShikinA = 4, KabukaB = 5, KabusuB = 6,
              ShikinB = 7, ShikakeSaya = 8, Kubun = 9, SonekiA = 10, SonekiB = 11, SonekiKei = 12, KessaiDate = 13,
              KessaiKabukaA = 14, KessaiKabukaB = 15, KessaiSaya = 16, SayaSa = 17, Kikan = 18, SonekiRitsu = 19,
              RuikeiRitsu = 20, Nenritsu = 21, SonekiRuikei = 22, KaiShikin = 23, DrawDown = 24, Count = 25;
}

struct SimRecordStateType {
  SimBookMode Mode = SimBookMode::None;
  TextGrid Grid;         // the trade grid (row 0 headings)
  TextGrid SummaryGrid;  // the pair-list summary (spread mode)
  bool SummaryShown = false;
  std::string Caption = "値洗いシミュレーション";
  // The book's fields (capital, shares of leg A and the computation date are
  // the texts in SimSeisekiState, which the chart writes too).
  std::string CodeA, NameA, CodeB, NameB, SharesB;
  std::string SimpleMultiple;    // 単利年率
  std::string CompoundMultiple;  // 複利年率
  std::string YearRatio;         // 資金比年率 (hidden; spread files keep it)
  std::string FileName;          // the current file path
  std::string BaseButton;        // "G", "W", "B", "D" or " □"
  std::string SayaSimNo, SayaSimNoKept;  // position "n/count"; kept while the summary shows
  std::string ListLabel;         // the summary view's list label
  bool SonGiri = false;          // 損切指定
  std::string FilePath;          // the current results file
  std::string Folder;            // the data folder FilePath was taken in
  // What the book was opened for: the stock (stock mode: 売買転記 writes its
  // plan and trade records) or the pair (spread mode: its figures go into
  // the pair's row of the pair list).
  store::SubjectHolder Subject;
  // (the print width, SayaPrintNarrow, is the spread print's: app/SayaPrintState.h)
  uint8_t SimRecordFormReady = 0, SimRecordRecalcRequest = 0;
  int32_t SimSelectedRow = 0;
  // Results of a run: the first and the running capital.
  int32_t SimFirstShikin = 0, SimRuisekiShikin = 0;
  // The spread run's entry and exit days (the last row's after a run) and the pair's legs.
  int32_t SayaShikakeDate = 0, SayaKessaiDate = 0;
  std::string SayaMeigaraNameA, SayaMeigaraNameB;
  // Window size the engines ask for (grid row height 18).
  int32_t WindowHeight = 0, GridTopRow = 1;
  bool MoveToTop = false;
  // Messages a run left for the window to show, in order.
  std::vector<std::string> Notices;
  // Set by the user's corrections of the book (a cell, a row added, copied
  // or deleted, the direction turned, the capital or shares typed); cleared
  // only by the book's save once it is on disk, and the window's own 終了
  // (which leaves them unsaved, as the user asked). A load or layout of
  // another book runs only through SimBookFill, after that save.
  bool Typed = false;
  // What the book itself wrote last: the file, as written. A book filled
  // for that file again without reading it (a pair primed for a run, a
  // leg's book) holds it as what it wrote (SimHoldWritten).
  struct WrittenType {
    std::string File;
    store::FileSeen Seen;
  } Written;
};
inline SimRecordStateType SimRecordState;
inline const app::StateReset SimRecordStateReset{"trade/SimRecord", [] { app::Renew(SimRecordState); }, app::AtFolderChange::LetGoAll()};

constexpr int SimGridRowHeight = 18;

// ---- layout and opening ----------------------------------------------------------------------

// Lays out an empty book in the given mode: headings, widths, 5 rows.
void SimRecordLayout(SimBookMode mode);
// Opens the current stock's book (chart's stock, CurMeigaraIndex): its
// fields, base and path, and the file of the current base loaded; that stock
// is the book's subject. The B base marks the book fixed. Filled through
// SimBookFill: refused, the book as it was, when its typing cannot be saved.
platform::Status KabukaSimRecordOpenCore();
// The book of one leg of the current pair, from a leg chart ("鞘ChartA" or
// "鞘ChartB"): stock mode, the trade rows kept unless the first is empty, the
// caption with the pair settings' simulation period, the leg as the current
// stock (and the book's subject) with its shares (units x trading unit) and
// its own results path; the capital and date fields and the run emptied.
// Nothing is loaded. Filled through SimBookFill: refused, the book as it
// was, when its typing cannot be saved.
platform::Status SayaLegSimRecordOpenCore();
// A day as the short date "YYYY/MM/DD" ("" for none).
std::string SimShortDate(int32_t day);
// Ends the session: grids emptied, run state zeroed, cumulative mode and
// variable shares off for the next opening.
void SimRecordFormCloseCore();

// ---- loading and saving ----------------------------------------------------------------------

// What a load did; loaded is true when trade rows (stock) or a first line
// (spread) were read. message: what the window tells the user ("" none).
struct SimLoadOutcome {
  bool loaded = false;
  std::string message;
};
// Loads the file FilePath into the book of the current mode and runs the
// engine. The B base's file gets its dated copy of the day.
SimLoadOutcome SimSeisekiLoad();
// The current stock's file of the current base, loaded; when nothing was,
// the book is emptied.
SimLoadOutcome KabukaSimSeisekiReload();
// Lines of the file as the book stands (today: a computation date written
// when empty; spread mode's first field).
std::vector<std::string> SimSeisekiLines();
// Writes the book to FilePath (and, in spread mode, the pair's rates into the
// pair list) in one step each, inside one transaction. Refused, naming both
// folders, when the data folder changed since FilePath was taken.
platform::Status SimSeisekiSave();
// The corrections typed and not saved yet (SimRecordState.Typed) written as
// SimSeisekiSave writes the book; nothing when there are none. Refused, the
// file as it was, when the book has not read its file whole (left by its
// load, or laid out without reading it) and the file is there.
platform::Status SimTypedSave();
// Whether SimSeisekiSave / SimTypedSave can write the book now, writing nothing.
platform::Status SimSeisekiSaveCheck();
platform::Status SimTypedSaveCheck();

// The one way the book is filled again or pointed at another file (its
// openers, the spread chart's movers, another record kind, the chart's
// valuation laying it out): the corrections typed and not saved yet are
// first written into the file of the book they were typed for (as
// SimTypedSave writes them), and `fill` runs only once that write is on
// disk. A save refused, or one a larger save still holds, leaves the book,
// its file and its typed mark as they were and `fill` is not run; the status
// says why, for the user.
platform::Status SimBookFill(const std::function<void()>& fill);

// A book filled for its file without reading it: when that file is the one
// the book itself wrote last, it holds it as what it wrote (its next save
// goes while no one else has written there since).
void SimHoldWritten();
// Whether the book's file changed since the book read it (or wrote it, or
// found it absent): its saves are refused, and the window may offer to
// read it again.
bool SimBookFileChanged();
// The book's file read again as it is now, the typing given up (the user
// agreed): the stock book as KabukaSimSeisekiReload reads it, the pair
// book from its file (its rows emptied where it holds no book now).
SimLoadOutcome SimBookReread();

// F2: what the window does after the save-and-close command.
struct SimSaveQuitOutcome {
  bool close = false;
  int newLeft = -1;      // the window moves here (-1: stays)
  std::string message;   // shown to the user ("" none)
  bool saved = false;
};
SimSaveQuitOutcome SimRecordSaveQuit(int windowLeft);

// ---- rows ------------------------------------------------------------------------------------

// Trade row n when it can be deleted (a numbered trade row), else 0.
int32_t SimRecordDeletableRow(int32_t row);
// The first confirmation of deleting row n; byKey: the key command's text.
std::string SimRecordDeleteAsk(int32_t n, bool byKey);
std::string SimRecordDeleteAsk2(int32_t n);
// Deletes trade row n (grid, and the row store in stock mode) and recomputes.
void SimRecordLineDelete(int32_t n, bool byKey);

// ---- engines ---------------------------------------------------------------------------------

// Stock engine: values every row of SimRecordRows into the grid and writes
// the summary rows. A failure (an amount beyond 32 bits) stops it.
platform::Status KabukaSimCalc();
// Spread engine: recomputes the grid's trade rows from their texts, writes
// the summary rows and stores the pair's rates in its pair-list record.
void SayaSimCalc();
// The current mode's engine.
void SimRecordCalc();
// The pair list written for the book's pair (spread mode): the engine put its
// figures into the row that holds that pair now, found by its code in the
// list the book was opened on. Refused, naming the pair, when the book names
// no pair, the data folder or the list in hand is another, or the list no
// longer holds it. The check alone, before the book's file is written:
platform::Status SimBookPairListSave();
platform::Status SimBookPairListCheck();

// ---- views -----------------------------------------------------------------------------------

void SayaSimSummaryDisp();
void SayaSimKobetuDisp();
// Flips the print width; the text the window writes ("印刷幅：狭" / "印刷幅：広").
std::string SayaPrintWidthToggle();

// Width the grid asks for (sum of the column widths and the frame).
int SimGridWidth();
