#pragma once
// The results book's commands: record kind, capital, shares, stop-loss rate,
// calculation options, step and automatic recording, the date steps, the
// list sort, deletion of the book's file; cell corrections, row copies and
// the reversal check; CSV export and the transfer of the last trade to the
// stock's plan and trade records. The window asks the user and shows; these
// functions change the book (trade/SimRecord.h) and report what failed.
#include <cstdint>
#include <string>

#include "platform/Status.h"
#include "trade/SimRecord.h"

// ---- record kind --------------------------------------------------------------------------

// The next kind forward (1, 2, 4, 8, 16, 1 ...) or backward; any other kind becomes 1.
uint8_t SimKindStep(uint8_t kind, bool forward);
// The kind's button caption ("Ｇ", "Ｗ", "Ｂ", "Ｄ", " □").
std::string SimKindCaption(uint8_t kind);
// The memo of a kind: the settings' memo of its what-if book, "売買実績記録" for kind 4.
std::string SimKindMemo(uint8_t kind);
// Sets the record kind, saves the pair settings and loads the book of that
// kind for the current stock (stock mode) or pair (spread mode); an empty
// book when there is no file. The button reads `caption` ("" : the kind's).
// The corrections typed are saved into the book's file first; when that is
// refused nothing changes (the kind, the book and its mark stay).
platform::Status SimRecordKindSet(uint8_t kind, const std::string& caption = "");
platform::Status SimRecordKindCycle(bool forward);
// The memo prompt of the file-name field: true and the memo of kind 4 set
// at once, or false when the user is to be asked.
bool SimKindMemoFixed();
// Takes the memo answer: shown in the field; stored (20 bytes) in the
// settings' memo of the kind and the settings saved when it differs from the
// file path.
platform::Status SimKindMemoAnswer(const std::string& answer);
// "示": the file-name field shows the memo of the current record kind.
void SimKindMemoShow();

// ---- capital, shares, stop loss ---------------------------------------------------------------

// 0 -> 300000 -> 500000 -> 0; any other capital becomes 0.
int32_t SimShikinNext(int32_t capital);
// The "開始資金" button: the capital steps and the field shows it.
void SimShikinStep();
// The capital prompt's answer, read by the one reader of typed numbers; an
// answer that does not convert (empty, no number, out of range) changes
// nothing and says nothing.
platform::Status SimShikinAnswer(const std::string& answer);
// Default of the shares prompt: the field, or the current stock's trading unit.
std::string SimSharesDefault();
// The shares prompt's answer: shown with separators; an empty answer empties
// the field; refused (nothing changed, named) for an answer that is no number.
platform::Status SimSharesAnswer(const std::string& answer);
// The stop-loss switch follows the book's stop-loss option: on sets the
// stop-loss mode and shows the rate.
void SimSonGiriSwitch();
// The rate as the field shows it ("%2.1f" of tenths).
std::string SimSonGiriText();
// The rate prompt's answer in percent: empty sets 0; refused above 25.5 % or
// below 0 (nothing changed); an answer that is no number is refused by name.
// The settings are saved.
platform::Status SimSonGiriAnswer(const std::string& answer);

// ---- calculation options ----------------------------------------------------------------------

// "算出固定": figures fixed on or off; on turns cumulative and variable shares off.
void SimDataFixToggle();
// "累積算出" box clicked to `ticked`.
void SimSekisanSet(bool ticked);
// "株数可変" box clicked to `ticked` (stock mode).
void SimKabusuFixSet(bool ticked);
// "F3/ＳＩＭ累積": cumulative and variable shares both on or both off.
void SimRuisekiToggle();
// Texts of the two option boxes as they stand.
std::string SimSekisanCaption();
std::string SimKabusuFixCaption();

// ---- step and automatic recording (spread mode) ------------------------------------------------

// "ｽﾃｯﾌﾟ実行": arms step recording and gives false, or gives true when it was
// armed already (the window then records the step).
bool SimStepArm();
std::string SimStepCaption();
// The trade rows a fresh start of the spread book would clear: none while
// the summary shows or the first trade row has no entry date (the book is
// empty, cleared without a question), else the rows it holds.
int32_t SimPrimeClearsRows();
// The question asked before those rows are cleared.
std::string SimPrimeAsk(int32_t rows);
// "自動記録": automatic recording on or off; step recording disarmed; the
// pair settings saved.
platform::Status SimAutoRecordToggle();
std::string SimAutoRecordCaption();

// ---- dates, sort, deletion ----------------------------------------------------------------------

// The computation date moved by `months` (a day the month lacks becomes its
// last day); false when the field holds no date.
bool SimDateStep(int months);
// "年率ｿｰﾄ": the pair list ordered by simple multiple, highest first, and saved.
platform::Status SimYearRateSort();
// Whether the book has a file to delete; a failure, naming it, when it
// cannot be looked at.
platform::Result<bool> SimFileExists();
// "F7全行削除終了": the book's file replaced by one holding one empty line, in
// one step; the session ends. Nothing when there is no file.
platform::Status SimFileErase();
// The entry method's name by the pair settings' entry bits ("" none).
std::string SimMethodName(uint8_t shikakeFlags);
// The window left while the book names its entry method (settings display
// bit 4): condition preset 1 takes the name of the pair settings' entry
// method and the pair settings are saved. No method set: nothing changes.
platform::Status SimMethodNameTake();

// ---- corrections --------------------------------------------------------------------------------

enum class SimCellAction { Nothing, Redraw, Prompt };
struct SimCellAsk {
  SimCellAction action = SimCellAction::Nothing;
  std::string caption, prompt, def;
  bool normalized = false;  // stock mode: the answer is cleaned of blanks and made half-width
};
// A click on cell (col, row): selects the row; adds a row below the last
// trade (column 1 only, as a copy of the last trade); turns a direction; or
// says which prompt to show. Any other cell of a trade row recomputes.
SimCellAsk SimGridClick(int col, int row);
// The prompt's answer for cell (col, row); the book recomputed. An answer
// that does not convert (or a price with "-") is refused: nothing changes.
platform::Status SimGridAnswer(int col, int row, const std::string& answer);
// Code check of leg A (or B) in stock mode, run when the user edits a code
// field: the code typed is looked up in the current list; when no entry
// holds it, or the entry's name differs from leg A's name, the check's red
// text "Ａエラー" ("Ｂエラー"), else "". Nothing else changes (the current
// stock and the computation date stay). Spread mode: always "".
std::string SimCodeCheck(bool legB, const std::string& codeText, const std::string& nameA);
// The same for the code and name the book holds.
std::string SimCodeCheck(bool legB);
// The chart turned the what-if direction while linked (stock mode): the last
// trade takes it (+1 bought "↑買", -1 sold "↓信売") and the book is
// recomputed. Nothing without a trade.
void SimRecordLastDirectionSet(int32_t direction);
// "最終行複製": a copy of the last trade below it.
void SimLastLineDuplicate();
// "途転確認": marks trades whose entry does not follow the previous exit on
// the same day in the opposite direction; true when one was marked.
bool SimDotenCheck();

// ---- export and transfer ------------------------------------------------------------------------

// The folder of the CSV exports ("SayaSim/" of the data folder).
std::string SimCsvFolder();
// The shown grid as CSV lines (cells without "," and trimmed).
std::vector<std::string> SimCsvLines();
// Writes the shown grid into a new file of the export folder; gives its path.
// A name in use gets "-1", "-2" ...: no results file or earlier export is
// ever written over.
platform::Result<std::string> SimCsvExport();
// "売買転記" (stock mode): the last trade to the stock's first planned entry
// (the old one moved to the second when both date and price differ) and to
// its trade records; both files in one step. False: nothing to transfer.
platform::Result<bool> SimDataCopy();
