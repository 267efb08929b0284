/*
 * Carries out the book window's side panels: fixing a balance, choosing print and delete ranges,
 * report periods and flags, deleting a range with a backup, and the mail folder. The panels work
 * on text fields in TamaAssistFields, while grid marks, page size and periods live in the shared
 * TamaState.Assist. Actions that change entries first check the subject recorded when the fields
 * were filled, so that a book or entry changed since then is refused. They then change the book in
 * memory, save it, and put the old values back if the save fails.
 */
#include "book/TamaAssist.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/AppState.h"
#include "book/TamaStore.h"
#include "platform/CodePage.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/MadeForSave.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

namespace {

TamaAssistStateType& A = TamaState.Assist;

std::string Cell(int col, int row) {
  // A row outside the grid reads as empty and Put ignores it, so a remembered row number may
  // outlive a grid that has since shrunk.
  if (row < 0 || row >= TamaGrid.RowCount()) return {};
  return TamaGrid.Cell(col, row);
}
void Put(int col, int row, std::string text) {
  if (row >= 0 && row < TamaGrid.RowCount()) TamaGrid.Set(col, row, std::move(text));
}

// The number of a field ("" or not a number: 0).
int64_t FieldNumber(const std::string& s) {
  int32_t v = 0;
  return TryStrToInt(Trim(DelComma(s)), v) ? v : 0;
}
std::string Text(int64_t v) { return std::to_string(v); }
// Never below 1, because the page calculations divide by it.
int32_t PerPage() { return std::max<int32_t>(1, A.TamaLinesPerPage); }

// The book and the entries the range-delete fields name, as shown now.
void DelShownSet(TamaAssistFields& f) {
  // Must run after each change of the delete fields: TamaRangeDelete compares its lines with the
  // subject recorded here.
  TamaSubjectFill(f.DelShown, static_cast<int32_t>(FieldNumber(f.DelStartLine)),
                  static_cast<int32_t>(FieldNumber(f.DelEndLine)));
}

// The entry a grid row shows: by its id in column 29, else by the line number in column 0.
int32_t RowEntry(int row) {
  const std::string id = Trim(Cell(Pstn, row));
  int32_t v = 0;
  // A row with a readable id is settled by that id alone; the line number is not tried when the id
  // is not found. Line numbers can shift after a delete, ids do not.
  if (!id.empty() && TryStrToInt(id, v)) return TamaPstnFind(v);
  if (TryStrToInt(Trim(DelComma(Cell(Line, row))), v) && v >= 1 && v <= TamaCount()) return v;
  return 0;
}

}  // namespace

platform::Result<int64_t> TamaAssistNumber(const std::string& answer, const std::string& box) {
  return ReadNumber(answer, box, 0, 99999999);
}

// ---- fixed balance ---------------------------------------------------------------------

void TamaZandakaPanelFill(TamaAssistFields& f, int row) {
  // Emptied before the early return, so the panel cannot keep naming the entry of the row chosen
  // before.
  TamaSubjectFill(f.BalanceShown, std::vector<TamaLineKey>{});
  f.BalanceRow = row;
  if (SayaTamaMode == 1 || row < 1 || row >= TamaGrid.RowCount()) return;
  const int32_t k = RowEntry(row);
  if (k != 0) {
    f.KouzaKijitu = DateToYymmdd(TamaRec(k).YakujoDate) + "現在";
    TamaSubjectFill(f.BalanceShown, {TamaLineKeyOf(TamaRec(k))});
  }
  f.KozaZandaka = Trim(Cell(CashBalance, row));
}

namespace {

// The slot of the panel's entry in the book in memory and the grid row that
// shows it now (its own row first); refused when the book or the entry moved
// away. Slot 0: the panel names no entry (a row of totals), the row its own.
platform::Status BalanceEntry(const TamaAssistFields& f, int32_t& k, int& row) {
  k = 0;
  row = f.BalanceRow;
  const store::WriteSubject& shown = f.BalanceShown.Subject();
  // A totals row has no entry: success with k = 0, and the callers then change only the grid cell,
  // not the book.
  if (shown.Lines().empty()) return {};
  if (platform::Status st = TamaSubjectCheck(shown); !st) return st;
  k = TamaLineSlot(shown.Lines().front());
  // The grid may have been rebuilt since the panel was filled. If the remembered row now shows
  // another entry, the rows are searched from 1, with row 0 standing for not found.
  if (k != 0 && RowEntry(row) != k) {
    row = 0;
    for (int r = 1; r < TamaGrid.RowCount() && row == 0; ++r)
      if (RowEntry(r) == k) row = r;
  }
  if (k == 0 || row == 0)
    return platform::Status::Error("口座残高固定の記帳が玉帳の表示にありません。書き込みませんでした。\n"
                                   "玉帳を表示し直してから実行してください。");
  return {};
}

}  // namespace

platform::Status TamaZandakaKotei(TamaAssistFields& f) {
  if (SayaTamaMode == 1) return {};
  int32_t k = 0;
  int row = 0;
  if (platform::Status st = BalanceEntry(f, k, row); !st) return st;
  if (row < 1 || row >= TamaGrid.RowCount()) return {};
  // The balance is read again from the grid at this moment, not from the panel's field, so what is
  // fixed is what the row shows now.
  const std::string text = Trim(Cell(CashBalance, row));
  if (k != 0 && !text.empty()) {
    // The limits are those of the 32-bit field it is stored in, so the cast below loses nothing.
    const platform::Result<int64_t> typed = ReadNumber(text, "残高", INT32_MIN, INT32_MAX);
    if (!typed) return typed.status();
    const int32_t v = static_cast<int32_t>(typed.Value());
    const int32_t old = TamaRec(k).KozaZandakaKotei;
    TamaRec(k).KozaZandakaKotei = v;
    // The value is in the record before the save, because the save writes the book from memory; a
    // failed save puts the old value back so memory and file agree.
    if (platform::Status st = TamaSave(f.BalanceShown.Subject()); !st) {
      TamaRec(k).KozaZandakaKotei = old;
      return st;
    }
    // The record has just changed, so the subject is taken again to describe the entry as it now
    // stands for the next action of the panel.
    TamaSubjectFill(f.BalanceShown, {TamaLineKeyOf(TamaRec(k))});
  }
  f.KozaZandaka = text;
  Put(FixedBalance, row, PadLeft(text, 12));
  return {};
}

platform::Status TamaZandakaKaijo(TamaAssistFields& f) {
  int32_t k = 0;
  int row = 0;
  if (platform::Status st = BalanceEntry(f, k, row); !st) return st;
  if (row < 1 || row >= TamaGrid.RowCount()) return {};
  // Zero means that no balance is fixed, so an entry already at zero causes no save; only the
  // field and the cell are cleared.
  if (k != 0 && TamaRec(k).KozaZandakaKotei != 0) {
    const int32_t old = TamaRec(k).KozaZandakaKotei;
    TamaRec(k).KozaZandakaKotei = 0;
    if (platform::Status st = TamaSave(f.BalanceShown.Subject()); !st) {
      TamaRec(k).KozaZandakaKotei = old;
      return st;
    }
  }
  f.KozaZandaka.clear();
  Put(FixedBalance, row, "");
  return {};
}

// ---- line print -------------------------------------------------------------------------

void TamaPrintPanelOpen(TamaAssistFields& f, int32_t rows) {
  // The page size follows the display mode: 100 lines when bit 0x40 is set, else 50. It is set
  // first because the page numbers filled in below depend on it.
  A.TamaLinesPerPage = (TamaDispMode & 0x40) ? 100 : 50;
  if (rows < 1) rows = 1;
  // The start goes first, since the end is clamped against it. Setting an empty start also fills
  // an empty end with 1, which is why an end of 1 or less counts as not chosen and becomes the
  // last row.
  if (Trim(f.PrintStartLine).empty()) TamaPrintStartLineSet(f, 1, rows);
  if (Trim(f.PrintEndLine).empty() || FieldNumber(f.PrintEndLine) <= 1) TamaPrintEndLineSet(f, rows, rows);
}

void TamaPrintStartLineSet(TamaAssistFields& f, int64_t n, int32_t rows) {
  const int32_t p = PerPage();
  if (n < 1) n = 1;
  if (n > rows) n = std::max<int32_t>(rows, 1);
  f.PrintStartLine = Text(n);
  if (Trim(f.PrintEndLine).empty()) f.PrintEndLine = Text(n);
  const int64_t page = n / p + 1;
  f.PrintStartPage = Text(page);
  const int64_t end = FieldNumber(f.PrintEndLine);
  // An end before the new start is pulled up to it, so the range never runs backwards; a later end
  // stays and only its page is worked out again.
  if (end < n) {
    f.PrintEndLine = Text(n);
    f.PrintEndPage = Text(page);
  } else {
    f.PrintEndPage = Text(end / p + 1);
  }
}

void TamaPrintEndLineSet(TamaAssistFields& f, int64_t n, int32_t rows) {
  const int64_t start = FieldNumber(f.PrintStartLine);
  // Raised to the start first, then capped at the row count. With 120 rows and a start of 80, an
  // answer of 30 gives 80 and an answer of 500 gives 120.
  n = std::min<int64_t>(std::max(n, start), std::max<int32_t>(rows, 1));
  if (n < 1) n = 1;
  f.PrintEndLine = Text(n);
  f.PrintEndPage = Text(n / PerPage() + 1);
}

void TamaPrintStartPageSet(TamaAssistFields& f, int64_t g, int32_t rows) {
  const int32_t p = PerPage();
  if (g < 1) g = 1;
  int64_t line = (g - 1) * p + 1;
  if (line > rows) {
    g = rows / p + 1;
    line = std::max<int32_t>(rows, 1);
  }
  f.PrintStartPage = Text(g);
  f.PrintStartLine = Text(line);
}

void TamaPrintEndPageSet(TamaAssistFields& f, int64_t g, int32_t rows) {
  const int32_t p = PerPage();
  if (g < 0) g = 0;
  int64_t line = g * p;
  if (line > rows) {
    // The last row decides the page. Subtracting 1 keeps a full last page from counting as one
    // more: 100 rows at 50 a page give page 2, not 3.
    g = (rows - 1) / p + 1;
    line = rows;
  }
  f.PrintEndPage = Text(g);
  f.PrintEndLine = Text(line);
}

void TamaPrintRangeStore(const TamaAssistFields& f) {
  A.TamaPrintStartLine = static_cast<int32_t>(FieldNumber(f.PrintStartLine));
  A.TamaPrintEndLine = static_cast<int32_t>(FieldNumber(f.PrintEndLine));
}

// ---- range picks ------------------------------------------------------------------------

bool TamaRangePick(TamaPickFor target, int row, TamaAssistFields& f) {
  if (row < 1 || row >= TamaGrid.RowCount()) return false;
  // A row already carrying a mark holds no number in this column, so clicking it again is refused
  // here.
  const std::string text = Trim(DelComma(Cell(Line, row)));
  int32_t n = 0;
  if (text.empty() || !TryStrToInt(text, n)) return false;
  std::string& start = target == TamaPickFor::Delete ? f.DelStartLine : f.PrintStartLine;
  std::string& end = target == TamaPickFor::Delete ? f.DelEndLine : f.PrintEndLine;
  // The first pick sets the start and later picks set the end. For printing, a start of "1" is the
  // panel's own default and counts as not chosen yet.
  const bool takeStart = Trim(start).empty() || (target == TamaPickFor::Print && Trim(start) == "1");
  if (takeStart) {
    // a start taken again: the old start mark goes first
    if (A.TamaMarkStartRow != 0 && Cell(Line, A.TamaMarkStartRow) == "開始")
      Put(Line, A.TamaMarkStartRow, A.TamaMarkStartText);
    A.TamaRangeStartLine = n;
    A.TamaRangeEndLine = n;
    start = Text(n);
    end = Text(n);
    A.TamaMarkStartRow = row;
    // The cell's text is kept before the mark overwrites it; TamaMarksRestore needs it to put the
    // line number back.
    A.TamaMarkStartText = Cell(Line, row);
    Put(Line, row, "開始");
  } else if (n > A.TamaRangeStartLine) {
    if (A.TamaMarkEndRow != 0 && Cell(Line, A.TamaMarkEndRow) == "終了") Put(Line, A.TamaMarkEndRow, A.TamaMarkEndText);
    end = Text(n);
    A.TamaRangeEndLine = n;
    A.TamaMarkEndRow = row;
    A.TamaMarkEndText = Cell(Line, row);
    Put(Line, row, "終了");
  } else {
    return false;
  }
  if (target == TamaPickFor::Print) {
    f.PrintStartPage = Text(A.TamaRangeStartLine / PerPage() + 1);
    f.PrintEndPage = Text(A.TamaRangeEndLine / PerPage() + 1);
  } else {
    DelShownSet(f);
  }
  return true;
}

void TamaMarksRestore() {
  // A rebuilt grid shows its own line numbers: only a cell still holding its
  // mark gets the old text back.
  if (A.TamaMarkStartRow != 0 && Cell(Line, A.TamaMarkStartRow) == "開始")
    Put(Line, A.TamaMarkStartRow, A.TamaMarkStartText);
  if (A.TamaMarkEndRow != 0 && Cell(Line, A.TamaMarkEndRow) == "終了")
    Put(Line, A.TamaMarkEndRow, A.TamaMarkEndText);
  // Row 0 means no mark, so a second call changes nothing.
  A.TamaMarkStartRow = A.TamaMarkEndRow = 0;
  A.TamaMarkStartText.clear();
  A.TamaMarkEndText.clear();
}

// ---- tax and dividend reports -------------------------------------------------------------

TamaZeimuPeriod TamaZeimuPeriodInitial() {
  const int32_t today = platform::Today();
  return {YearFirstDay(today), YearLastDay(today)};
}

void TamaZeimuStep(TamaZeimuPeriod& p, TamaZeimuButton b, int32_t today) {
  int y = 0, m = 0, d = 0;
  DecodeDay(p.Start, y, m, d);
  // Brings a month outside 1 to 12 back into range by moving the year: month 0 of 2024 becomes
  // December 2023, month 13 January 2025.
  auto first = [](int year, int month) {
    while (month < 1) month += 12, --year;
    while (month > 12) month -= 12, ++year;
    return EncodeDay(year, month, 1);
  };
  switch (b) {
    case TamaZeimuButton::StartPrevYear: p.Start = first(y - 1, m); break;
    // Goes to 1 January of the next year, whereas the step to the previous year keeps the month.
    case TamaZeimuButton::StartNextYear: p.Start = EncodeDay(y + 1, 1, 1); break;
    case TamaZeimuButton::StartPrevMonth: p.Start = first(y, m - 1); break;
    case TamaZeimuButton::StartNextMonth: p.Start = first(y, m + 1); break;
    case TamaZeimuButton::StartToday: p.Start = MonthFirstDay(today); break;
    // Dates are consecutive day numbers, so the day before the first of the month is the last day
    // of the month before. An end of 15 March becomes the last day of February.
    case TamaZeimuButton::EndPrevMonth: p.End = MonthFirstDay(p.End) - 1; break;
    case TamaZeimuButton::EndNextMonth: p.End = MonthLastDay(MonthLastDay(p.End) + 1); break;
    case TamaZeimuButton::EndSameMonth: p.End = MonthLastDay(p.Start); break;
    case TamaZeimuButton::EndDecember:
      // The year is that of the start, not of the end; a date that cannot be formed leaves the end
      // alone.
      if (const int32_t dec = EncodeDay(y, 12, 31); dec != 0) p.End = dec;
      break;
  }
  const bool startButton = b == TamaZeimuButton::StartPrevYear || b == TamaZeimuButton::StartNextYear ||
                           b == TamaZeimuButton::StartPrevMonth || b == TamaZeimuButton::StartNextMonth ||
                           b == TamaZeimuButton::StartToday;
  // Only the side the button moved is recorded in the shared state.
  if (startButton)
    A.TamaZeimuFrom = p.Start;
  else
    A.TamaZeimuTo = p.End;
}

void TamaZeimuStartChanged(TamaZeimuPeriod& p) {
  A.TamaZeimuFrom = p.Start;
  // A new start also moves the end, to the last trading day of the start's year; only the start is
  // recorded here.
  p.End = YearLastTradingDay(p.Start);
}

// What is recorded is the last day of the end's month, while the period itself keeps the day
// chosen.
void TamaZeimuEndChanged(const TamaZeimuPeriod& p) { A.TamaZeimuTo = MonthLastDay(p.End); }

void TamaZeimuPeriodStore(const TamaZeimuPeriod& p) {
  A.TamaZeimuFrom = p.Start;
  A.TamaZeimuTo = p.End;
}

int32_t TamaKesaiKubunOf(int item) {
  // 15 is 1, 2, 4 and 8 together; the first item and any index outside the list give it.
  static constexpr int32_t kinds[] = {15, 1, 2, 4, 8};
  return item >= 0 && item < 5 ? kinds[item] : 15;
}

void TamaReportFlagsSet(TamaReportKind k) {
  int32_t& m = TamaDispMode;
  // Every report sets bit 1 and drops 2, 4 and 8 before its own flags. From 0x42, the first row of
  // the table gives 0x41 and then 0x21.
  m = (m | 1) & ~(2 | 4 | 8);
  struct Flags {
    int32_t set, clear;
  };
  static constexpr Flags table[] = {
      {0x20, 0x40 | 0x100},  // 税務申告
      {0x20 | 0x40, 0x100},  // its submission document
      {0x100, 0x20 | 0x40},  // 配当調整
      {0x40 | 0x100, 0x20},  // its submission document
      {0x100, 0x20 | 0x40},  // 配当調整抽出
  };
  // The kind is used directly as the index, so the rows must keep the order of TamaReportKind, and
  // a new kind needs its own row.
  const Flags f = table[static_cast<int>(k)];
  m = (m | f.set) & ~f.clear;
}

// ---- range delete ---------------------------------------------------------------------------

void TamaDelStartSet(TamaAssistFields& f, const std::string& answer) {
  f.DelStartLine = DelComma(DelBlank(answer));
  // With no end given yet, the range is the single start line.
  if (Trim(f.DelEndLine).empty()) f.DelEndLine = f.DelStartLine;
  DelShownSet(f);
}

void TamaDelEndSet(TamaAssistFields& f, int64_t n, const std::string& answer) {
  if (!Trim(f.DelStartLine).empty()) {
    // An end before the start is ignored and the old end stays.
    if (n >= static_cast<int32_t>(FieldNumber(f.DelStartLine))) f.DelEndLine = DelComma(DelBlank(answer));
  } else {
    f.DelEndLine = DelComma(DelBlank(answer));
  }
  DelShownSet(f);
}

TamaDelView TamaRangeDeleteViewCheck(bool kurikosiShown) {
  // Only the first obstacle is reported, in the order display, carry-over, date mode; Ok comes
  // back once none of them applies.
  if (TamaDispMode & (4 | 8 | 0x10 | 0x20 | 0x40 | 0x80)) return TamaDelView::Standard;
  if (kurikosiShown) return TamaDelView::KurikosiOff;
  if (TamaUkewatashiMode == 1) return TamaDelView::Yakujo;
  return TamaDelView::Ok;
}

std::string TamaDelViewText(TamaDelView v) {
  switch (v) {
    case TamaDelView::Standard:
      return "売買行の削除は、「標準画面」で実行してください。\r\r「標準画面」に変更します。";
    case TamaDelView::KurikosiOff:
      return "売買行の削除は、「繰越非表示」で実行してください。\r\r「繰越非表示」に変更します。";
    case TamaDelView::Yakujo:
      return "売買行の削除は、「約定日表示」で実行してください。\r\r「約定日表示」に変更します。";
    case TamaDelView::Ok:
      break;
  }
  return {};
}

platform::Result<std::string> TamaBackupName(const std::string& path, int32_t today) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot counts as an extension only after the last slash, so a dot in a folder name does not
  // split the path.
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = (hasExt ? path.substr(0, dot) : path) + DateToYyyymmdd(today);
  const std::string ext = hasExt ? path.substr(dot) : std::string();
  std::string name = stem + ext;
  for (int i = 1;; ++i) {
    const platform::Result<bool> taken = TamaNameTaken(name);
    if (!taken) return taken.status();
    if (!taken.Value()) return name;
    // Built from the stem each time, so numbers do not pile up: for 3 May 2024, tama.dat gives
    // tama20240503.dat, then tama20240503-1.dat, then tama20240503-2.dat.
    name = stem + "-" + std::to_string(i) + ext;
  }
}

platform::Result<std::string> TamaBookBackup(const std::string& book) {
  const platform::Result<platform::FileLook> there = platform::LookAt(book);
  if (!there) return there.status();
  if (!there.Value().IsFile()) return platform::Status::Error("玉帳ファイルがありません。", book);
  // The copy is made under a name no file holds; one created meanwhile is
  // never written over (the next number is taken).
  platform::Status last;
  // Only a name taken in the meantime leads to another try; any other failure leaves the loop at
  // once, and its text goes into the error returned below.
  for (int tries = 0; tries < 100; ++tries) {
    const platform::Result<std::string> name = TamaBackupName(book, platform::Today());
    if (!name) return name.status();
    last = TamaSaveCopyMake(book, name.Value());
    if (last) return name.Value();
    const platform::Result<bool> taken = TamaNameTaken(name.Value());
    if (!taken) return taken.status();
    if (taken.Value()) continue;  // taken meanwhile
    break;
  }
  return platform::Status::Error("玉帳のバックアップを作成できませんでした。", last.Text());
}

platform::Status TamaRangeDelete(const store::WriteSubject& shown, int32_t from, int32_t to, std::string& backup,
                                 const std::function<bool()>& goOn) {
  // Stays empty on every failure, so a name in it means the delete was saved.
  backup.clear();
  const int32_t count = TamaCount();
  // Checked before any record is read, since from and to index the book directly.
  if (from < 1 || to < from || to > count) return platform::Status::Error("消去範囲の指定が正しくないです。");
  // the lines the fields named when they were set, in the book shown then
  if (platform::Status st = TamaSubjectLinesCheck(shown, from, to); !st) return st;
  for (int32_t k = from; k <= to; ++k) {
    const TamaRecordType& r = TamaRec(k);
    // One fixed entry refuses the whole range, and does so before a backup file is made.
    if (r.Kotei != 1) continue;
    return platform::Status::Error(std::to_string(k) + "行  " + std::to_string(r.Code) + "  " +
                                   platform::SjisToUtf8(r.Name.Sjis()) +
                                   " は固定されています。\r\r固定を解除してから削除してください。");
  }
  // the backup first: nothing is removed without it; it keeps its name only
  // once the book is saved
  platform::Result<std::string> copy = TamaBookBackup(TamaSubjectBook(shown));
  if (!copy) return copy.status();
  const std::string made = copy.Value();

  // The save and the backup go together: a save cut short is undone with its
  // backup by the next start (one cut short before it wrote leaves the
  // backup's pending name, which the book's next load removes).
  platform::Transaction tx;
  platform::MadeForSave(TamaSaveCopyPending(made));
  // The whole book is copied, not just the range, because links in other entries change and later
  // entries move. Slot 0 is unused so that the indexes match the line numbers.
  std::vector<TamaRecordType> before(static_cast<size_t>(count + 1));
  for (int32_t k = 1; k <= count; ++k) before[static_cast<size_t>(k)] = TamaRec(k);
  // Used by every way out after the backup was made: puts back records and count, and drops the
  // backup, which no longer belongs to a saved delete.
  auto restore = [&] {
    for (int32_t k = 1; k <= count; ++k) TamaRec(k) = before[static_cast<size_t>(k)];
    TamaRecCount = count;
    TamaSaveCopyDrop(made);
  };
  std::vector<int32_t> removed;
  for (int32_t k = from; k <= to; ++k) {
    // Asked once for each line of the range while the book in memory is still unchanged, so
    // stopping here costs nothing but the backup.
    if (goOn && !goOn()) {
      restore();
      return platform::Status::Error("売買行の削除を中止しました。玉帳は変更されていません。");
    }
    // The ids are gathered before the records move, since the slots hold other entries afterwards.
    removed.push_back(TamaRec(k).Pstn);
  }
  // Every link to a removed entry goes, the later links moving down.
  for (int32_t k = 1; k <= count; ++k) {
    if (k >= from && k <= to) continue;
    TamaRecordType& r = TamaRec(k);
    for (const int32_t id : removed) {
      if (id == 0) continue;
      TamaLinkRemove(r.KesaiNo, r.KesaiVol, id);
      // Delivery entries keep a second list of links in Ref, which must lose the removed ids too.
      if (tama::IsDeliveryKind(r.Kubun)) TamaLinkRemove(r.Ref, r.RefVol, id);
    }
  }
  const int32_t n = to - from + 1;
  // Runs upwards so that each record is read before it is overwritten. Deleting 3 to 5 of 10 moves
  // 6 to 10 into 3 to 7, clears 8 to 10 and leaves a count of 7.
  for (int32_t k = to + 1; k <= count; ++k) TamaRec(k - n) = TamaRec(k);
  for (int32_t k = count - n + 1; k <= count; ++k) TamaRecClear(k);
  TamaRecCount = count - n;
  platform::Status st = TamaSave(shown);
  // The delete counts only once the commit succeeds too; a failed commit is undone in memory just
  // like a failed save.
  if (st) st = tx.Commit();
  if (!st) {
    restore();
    return st;
  }
  // saved: the backup takes its name (one that cannot keeps its pending name,
  // which the field then shows; the next load gives it its name)
  backup = TamaSaveCopyKeep(made) ? made : TamaSaveCopyPending(made);
  return {};
}

bool TamaRangeDeleteFields(const TamaAssistFields& f, int32_t& from, int32_t& to) {
  // Checks only that both fields are filled and in order; whether the lines exist in the book is
  // left to TamaRangeDelete.
  if (Trim(f.DelStartLine).empty() || Trim(f.DelEndLine).empty()) return false;
  from = static_cast<int32_t>(FieldNumber(f.DelStartLine));
  to = static_cast<int32_t>(FieldNumber(f.DelEndLine));
  return to >= from;
}

// ---- execution mails ---------------------------------------------------------------------------

void TamaMailMonthStep(TamaAssistFields& f, int delta) {
  int64_t y = FieldNumber(f.MailYear), m = FieldNumber(f.MailMonth);
  // An unusable month or an empty year starts from today's, before the step is applied.
  if (m < 1 || m > 12) m = MonthOf(platform::Today());
  if (y == 0) y = YearOf(platform::Today());
  m += delta;
  // Wraps by one year at most, so delta is meant to be a single month: January 2024 with -1 gives
  // December 2023.
  if (m < 1) m = 12, --y;
  if (m > 12) m = 1, ++y;
  f.MailYear = Text(y);
  f.MailMonth = Text(m);
}

platform::Status TamaMailFolderSet(TamaAssistFields& f, const std::string& pickedFile) {
  const std::string folder = platform::FolderOfPath(pickedFile);
  // a folder name cut to the setting's length would name another folder
  if (platform::Utf8ToSjis(folder).size() > 100)
    return platform::Status::Error("ＭＡＩＬフォルダーの名前が長すぎます（100バイトまで）。", folder);
  f.MailFolder = folder;
  TeisuRec.YakujoMailDir.Set(folder);
  // Without a settings file the folder holds in memory only, and that counts as success.
  if (TeisuFilePath.empty()) return {};
  return TeisuSave(TeisuFilePath);
}
