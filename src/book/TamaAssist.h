#pragma once
// The book assistant dialog's work, apart from its window: the fixed account
// balance of a line, the line and page arithmetic of the line print, the
// period of the tax and dividend reports, the range of lines picked on the
// grid with its marks, the deletion of a range of lines after a dated backup
// of the book, and the month of the execution mails. The dialog keeps its
// field texts in TamaAssistFields and draws them; the values the print job and
// the reports read are in TamaState.Assist.
#include <cstdint>
#include <functional>
#include <string>

#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "platform/Status.h"

inline TamaAssistStateType& TamaAssistState = TamaState.Assist;

// The texts of the dialog's fields.
struct TamaAssistFields {
  // fixed balance
  std::string KouzaKijitu = "口座期日", KozaZandaka;
  // line print
  std::string PrintStartLine, PrintEndLine, PrintStartPage, PrintEndPage;
  // range delete
  std::string DelStartLine, DelEndLine, HozonFile;
  // execution mails
  std::string MailFolder, MailYear, MailMonth;
  // What the panels were filled for: the book and the entry whose balance the
  // fixed-balance panel shows (with the grid row it was opened on), and the
  // book and the entries of the lines the range-delete fields name.
  store::SubjectHolder BalanceShown;
  int BalanceRow = 0;
  store::SubjectHolder DelShown;
};

// The answer of a line or page prompt, read by the one reader of typed
// numbers; anything else is refused naming `box` and the text.
platform::Result<int64_t> TamaAssistNumber(const std::string& answer, const std::string& box);

// ---- fixed balance -------------------------------------------------------------------
// The panel for grid row `row`: "YYMMDD現在" and the row's cash balance; the
// panel records the row's entry and its book.
void TamaZandakaPanelFill(TamaAssistFields& f, int row);
// "口座残高固定": the cash balance of the row that shows the panel's entry
// becomes that entry's fixed balance (column 23 and the book, saved),
// wherever the book's order has moved it. Refused, naming both, when the
// book in memory is another (口座) or the entry is gone. Stock book only; a
// failed save leaves the entry as it was.
platform::Status TamaZandakaKotei(TamaAssistFields& f);
// "固定解除": the panel's entry's fixed balance released and saved.
platform::Status TamaZandakaKaijo(TamaAssistFields& f);

// ---- line print ------------------------------------------------------------------------
// Opening the panel: lines per page (100 for the submission documents, 50
// otherwise) and, when the fields are empty, the whole grid (rows 1..rows).
void TamaPrintPanelOpen(TamaAssistFields& f, int32_t rows);
// The four fields' prompts (rows = the grid's data rows).
void TamaPrintStartLineSet(TamaAssistFields& f, int64_t n, int32_t rows);
void TamaPrintEndLineSet(TamaAssistFields& f, int64_t n, int32_t rows);
void TamaPrintStartPageSet(TamaAssistFields& f, int64_t g, int32_t rows);
void TamaPrintEndPageSet(TamaAssistFields& f, int64_t g, int32_t rows);
// The printed range the print job reads, from the fields.
void TamaPrintRangeStore(const TamaAssistFields& f);

// ---- range picks on the grid -----------------------------------------------------------
enum class TamaPickFor { Delete, Print };
// A press on column 0 of grid row `row` while the range-delete group or the
// line-print panel is shown: the start or end of the range, marked in the
// grid. False when the row shows no line number or the press takes nothing.
bool TamaRangePick(TamaPickFor target, int row, TamaAssistFields& f);
// The marked cells get their texts back (only while they still show a mark).
void TamaMarksRestore();

// ---- tax and dividend reports ---------------------------------------------------------
enum class TamaZeimuButton {
  StartPrevYear, StartNextYear, StartPrevMonth, StartNextMonth, StartToday,
  EndPrevMonth, EndNextMonth, EndSameMonth, EndDecember
};
struct TamaZeimuPeriod {
  int32_t Start = 0, End = 0;  // the two pickers' dates
};
// The pickers at the dialog's start: 1 January to 31 December of this year.
TamaZeimuPeriod TamaZeimuPeriodInitial();
// A date button; the report period follows.
void TamaZeimuStep(TamaZeimuPeriod& p, TamaZeimuButton b, int32_t today);
// The pickers changed by hand.
void TamaZeimuStartChanged(TamaZeimuPeriod& p);
void TamaZeimuEndChanged(const TamaZeimuPeriod& p);
// Both dates into the report period (the end up to its month's last day).
void TamaZeimuPeriodStore(const TamaZeimuPeriod& p);
// Item 0..4 of "決裁区分" as the tax report's filter: 15, 1, 2, 4, 8.
int32_t TamaKesaiKubunOf(int item);
// The display flags a report button sets before its report is built.
enum class TamaReportKind { Sinkoku, SinkokuDocument, Haitou, HaitouDocument, HaitouCsv };
void TamaReportFlagsSet(TamaReportKind k);

// ---- range delete ------------------------------------------------------------------------
// The fields set by a prompt or a pick record the entries their lines name
// in the book shown (DelShown).
void TamaDelStartSet(TamaAssistFields& f, const std::string& answer);
void TamaDelEndSet(TamaAssistFields& f, int64_t n, const std::string& answer);
// What the view must change before a range delete; Ok when it may go on.
enum class TamaDelView { Ok, Standard, KurikosiOff, Yakujo };
TamaDelView TamaRangeDeleteViewCheck(bool kurikosiShown);
std::string TamaDelViewText(TamaDelView v);
// The backup name of the book at `path` for `today`: the path without its
// extension + YYYYMMDD (+ "-1", "-2", ... while such a file exists) + extension;
// a failure, naming it, when a name cannot be looked at.
platform::Result<std::string> TamaBackupName(const std::string& path, int32_t today);
// The book file `book` copied to its backup name (never over an existing file).
platform::Result<std::string> TamaBookBackup(const std::string& book);
// Lines from..to removed: refused when the range lies outside the book, when
// its lines are no longer the entries `shown` names in its book (口座 or the
// order moved them: TamaSubjectLinesCheck), or when it holds a fixed entry
// (naming its line); else the book is backed up first, then the links of the
// other entries to the removed ones are cleared, the later lines move up and
// the book is saved, all in one step. `goOn` is asked before each line; when
// it says no, or the save fails, the book stays as it was and no backup is
// left. `backup` gets the backup's path.
platform::Status TamaRangeDelete(const store::WriteSubject& shown, int32_t from, int32_t to, std::string& backup,
                                 const std::function<bool()>& goOn = {});
// "削除実行" on the fields: false when they do not name a range (nothing done).
bool TamaRangeDeleteFields(const TamaAssistFields& f, int32_t& from, int32_t& to);

// ---- execution mails ---------------------------------------------------------------------
// "前月" / "次月": the month field by one, 12 and 1 carrying into the year.
void TamaMailMonthStep(TamaAssistFields& f, int delta);
// The folder of a picked file becomes the mail folder of the settings.
platform::Status TamaMailFolderSet(TamaAssistFields& f, const std::string& pickedFile);
