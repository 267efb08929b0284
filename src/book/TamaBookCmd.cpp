/*
 * Carries out the commands of the book's grid: opening a book, stepping through the accounts,
 * changing its order, the presses on headings and cells, and the lookups by code and date. The
 * commands share TamaDispMode, whose bit 1 goes with date order, 2 with stock order, 4 with the
 * monthly and 8 with the yearly view, and 0x20, 0x40 and 0x100 with reports. A command sets such
 * state first, then sorts the book; some redraw the grid themselves, while others leave that to
 * the caller. Sorting moves entries between lines, so an entry is found again through the id in
 * its Pstn cell. Before an entry is prepared, KityoHandOver settles what the entry window still
 * holds.
 */
#include "book/TamaBookCmd.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/KityoState.h"
#include "book/TamaLine.h"
#include "book/TamaPstn.h"
#include "book/TamaSort.h"
#include "book/TamaStore.h"
#include "book/TamaView.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace tamacol;

namespace {

TamaViewStateType& V = TamaViewState;

// Text that is empty or no number gives 0, which the callers take as no id or no code.
int ToInt(const std::string& s) {
  int32_t v = 0;
  return TryStrToInt(Trim(DelComma(s)), v) ? v : 0;
}
const std::string& Cell(int col, int row) { return TamaGrid.Cell(col, row); }
// Takes the row before the column, the reverse of Cell and TamaGrid.Set; swapped arguments would
// still compile.
void Put(int row, int col, std::string text) { TamaGrid.Set(col, row, std::move(text)); }
int32_t BodyRows() { return std::max(0, TamaGrid.RowCount() - 1); }

// The 64-bit `shares` makes the whole subtraction 64-bit. 1000 shares with links of 300 and 200
// leave 500; links above the share count give a negative rest, which the callers also print
// because they test for nonzero.
int64_t Rest(const int32_t (&v)[4], int64_t shares) { return shares - v[0] - v[1] - v[2] - v[3]; }

std::string LineList(const int32_t (&ids)[4], int32_t (*lineOf)(int32_t) = TamaPstnFind) {
  std::string s;
  for (int i = 0; i < 4 && ids[i] != 0; ++i) s += (i ? "," : "") + std::to_string(lineOf(ids[i]));
  return s;
}

// A link summary of the settlement links, then (for the delivery kinds) of
// the delivery links after `refJoin`: the lines named by `lineOf`, the shares
// not linked yet, or "未決裁" for no link.
std::string LinkText(const TamaRecordType& e, int32_t (*lineOf)(int32_t), const char* refJoin) {
  std::string s;
  if (e.KesaiNo[0] > 0) {
    s = LineList(e.KesaiNo, lineOf);
    if (const int64_t rest = Rest(e.KesaiVol, e.Kabusu); rest != 0) s += "(未" + std::to_string(rest) + ")";
  } else {
    s = "未決裁";
  }
  if (tama::IsDeliveryKind(e.Kubun)) {
    if (e.Ref[0] != 0) {
      s += refJoin + LineList(e.Ref, lineOf);
      if (const int64_t rest = Rest(e.RefVol, e.Kabusu); rest != 0) s += "(未" + std::to_string(rest) + ")";
    } else {
      s += "/未決裁";
    }
  }
  return s;
}

// The years come from the first and last lines alone, a zero date or an empty book counting as
// this year. One year is added at both ends, newest first: 2019 to 2021 lists 2022 down to 2018.
void YearBoxRefill() {
  const int32_t today = platform::Today();
  const int32_t n = TamaCount();
  const int first = n > 0 && TamaRec(1).YakujoDate != 0 ? YearOf(TamaRec(1).YakujoDate) : YearOf(today);
  const int last = n > 0 && TamaRec(n).YakujoDate != 0 ? YearOf(TamaRec(n).YakujoDate) : YearOf(today);
  V.YearText = PadLeft(std::to_string(last), 4);
  V.YearItems.clear();
  for (int y = last + 1; y >= first - 1; --y) V.YearItems.push_back(" " + PadLeft(std::to_string(y), 3));
}

// An empty book still counts when its path lacks "玉帳List_"; TamaKozaStep passes over the other
// empty ones.
bool BookHasEntriesOrName() {
  return TamaRecCount > 0 || TamaFilePath.find("玉帳List_") == std::string::npos;
}

}  // namespace

// Changes the entries in memory and the heading; it does not save the book itself.
void TamaKoteiAllSet() {
  const int32_t n = TamaCount();
  for (int32_t k = 1; k <= n; ++k) TamaRec(k).Kotei = 1;
  TamaGrid.Set(Expenses, 0, "固定");
  TamaGrid.SetColWidth(KanriKinri, 55);
}

platform::Status TamaChoOpenCore() {
  platform::Status first;
  // A failed load does not stop the search for a book. The first failure is kept and later ones do
  // not replace it.
  auto load = [&] {
    platform::Status st = TamaLoad();
    if (!st && first) first = st;
  };
  TamaGridReady = 0;
  TamaCurLine = 0;
  if (TamaKoteiPending) {
    TamaKoteiAllSet();
    TamaKoteiPending = 0;
  }
  TamaGridRowKeep = 0;
  if (CurAccountNo < 1 || CurAccountNo > 7) CurAccountNo = 1;
  load();
  // Counts empty accounts, the starting one included. Up to eight more loads follow, so from
  // account 3 the search goes 4, 5, 6, 7, 1, 2, 3, 4 before it gives up and falls back to account
  // 1.
  int empties = TamaRecCount > 0 ? 0 : 1;
  while (TamaRecCount <= 0 && empties < 9) {
    CurAccountNo = CurAccountNo % 7 + 1;
    load();
    if (TamaRecCount <= 0) ++empties;
  }
  if (TamaRecCount <= 0) {
    CurAccountNo = 1;
    load();
  }
  TamaMeigaraSeiJun = 1;
  TamaHizukeSeiJun = 1;
  TamaUkewatashiMode = 0;
  // Plain assignment, not a bit change: the month, year, report and profit-column bits of the
  // former view all go.
  TamaDispMode = 1;
  TamaViewFlags = 9;
  TamaShiteibiKessan = 0;
  TamaCmdState.F8Caption = "F8銘柄順ソート";
  // the ledger in date order, whatever order the file holds
  TamaHizukeJunSort(1, TamaCount(), 1, 1);
  TamaKessanComboSet();
  // May be a failure even though a later account was loaded and sorted, so the caller can have
  // both an error to show and a usable book.
  return first;
}

platform::Status TamaKozaStep(bool forward) {
  platform::Status first;
  bool found = false;
  // Eight steps go once round the seven accounts and one further. Forward 7 is followed by 1,
  // backward 1 by 7.
  for (int i = 0; i < 8; ++i) {
    CurAccountNo = forward ? CurAccountNo % 7 + 1 : (CurAccountNo <= 1 ? 7 : CurAccountNo - 1);
    platform::Status st = TamaLoad();
    if (!st && first) first = st;
    if (BookHasEntriesOrName()) {
      found = true;
      break;
    }
  }
  if (!found) {
    CurAccountNo = 1;
    platform::Status st = TamaLoad();
    if (!st && first) first = st;
  }
  // The new account is shown in the order the former one had, with the same two directions.
  if (TamaDispMode & 2) TamaMeigaraJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
  else TamaHizukeJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
  TamaKessanComboSet();
  YearBoxRefill();
  // Other code here tests for 1 to recognise the pair book, so stepping to an account always ends
  // in the stock book.
  SayaTamaMode = 0;
  return first;
}

void TamaMonthlySet() {
  // Date order and the monthly bit replace stock order and the yearly bit: mode 2 becomes 7, then
  // 5. The caption has to change along with it, because TamaOrderSwitch reads the present order
  // from the caption. Nothing is sorted or drawn here.
  TamaDispMode = (TamaDispMode | 4 | 1) & ~(8 | 2);
  TamaCmdState.F8Caption = "F8銘柄順ソート";
  TamaViewFlags |= 1;
}

void TamaYearlySet() {
  TamaDispMode = (TamaDispMode | 8 | 1) & ~4;
  TamaCmdState.F8Caption = "F8銘柄順ソート";
  // The period fields are set to a whole calendar year, 1 January to 31 December.
  V.KishuMonthText = "1";
  V.KishuDayText = "1";
  V.MonthText = "12";
  V.DayText = "31";
  // Sets bits 1 and 2 and drops 4 and 8, so the opening value 9 becomes 3.
  TamaViewFlags = static_cast<uint8_t>((TamaViewFlags | 1 | 2) & ~(4 | 8));
  V.NearaiJikaChecked = 1;
}

void TamaOrderSwitch() {
  const int32_t n = TamaCount();
  // The caption names the order the next press gives, so it doubles as the state: when it offers
  // date order, the book is in stock order now. Changing the caption's wording would break this
  // test.
  if (TamaCmdState.F8Caption.find("日付順ソート") != std::string::npos) {
    TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
    TamaCmdState.F8Caption = "F8銘柄順ソート";
    TamaDispMode = (TamaDispMode | 1) & ~2;
  } else {
    TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
    TamaCmdState.F8Caption = "F8日付順ソート";
    TamaDispMode = (TamaDispMode | 2) & ~1;
    V.LabelGatuji = "　　     ";
  }
  // Either order leaves the monthly and yearly views. The caller has to redraw the grid.
  TamaDispMode &= ~(4 | 8);
}

bool TamaMeigaraDirToggle() {
  // Refused, with nothing changed, unless the book is in date or stock order and outside the
  // monthly and yearly views.
  if (!(TamaDispMode & 3) || (TamaDispMode & 0xC)) return false;
  TamaMeigaraSeiJun = TamaMeigaraSeiJun ? 0 : 1;
  const int32_t n = TamaCount();
  // Both sorts take both directions, so the stock direction is handed over in date order too.
  if (TamaDispMode & 2) TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  else TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  return true;
}

bool TamaHizukeDirToggle() {
  if (!(TamaDispMode & 3) || (TamaDispMode & 0xC)) return false;
  TamaHizukeSeiJun = TamaHizukeSeiJun ? 0 : 1;
  const int32_t n = TamaCount();
  if (TamaDispMode & 2) TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  else TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  return true;
}

// Each call undoes one layer: first the monthly or yearly view, then stock order or a report, then
// the account an import left. False means that a step was taken or refused and the book stays
// open; true means nothing was left to undo. `status` is written only on the false paths.
bool TamaChoBackCore(platform::Status& status) {
  TamaGridReady = 0;
  if (TamaKoteiPending) {
    TamaKoteiAllSet();
    TamaKoteiPending = 0;
  }
  TamaCurLine = 0;
  V.MonthText = PadLeft(std::to_string(MonthOf(TamaLastEntryDate)), 2);
  V.DayText = PadLeft(std::to_string(DayOf(TamaLastEntryDate)), 2);
  // a report (tax, dividends, their documents) steps back to the ledger
  const bool report = (TamaDispMode & (0x20 | 0x40 | 0x100)) != 0;
  // The report bits are cleared for all the paths below, which is why `report` had to be read
  // before this line.
  TamaDispMode &= ~(0x20 | 0x80 | 0x40 | 0x100);
  const int32_t n = TamaCount();
  if (TamaDispMode & 0xC) {
    TamaDispMode &= ~0xC;
    TamaKishuDate = platform::Today();
    TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
    TamaDispMode |= 1;
    TamaViewFlags = 13;
    status = TamaGridDispCore();
    return false;
  }
  if ((TamaDispMode & 2) || report) {
    TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
    TamaCmdState.F8Caption = "F8銘柄順ソート";
    TamaDispMode = (TamaDispMode | 1) & ~2;
    status = TamaGridDispCore();
    return false;
  }
  TamaViewFlags = 13;
  if (TamaPrevKoza != 0) {
    // back to the account the import left; once: a further F3 leaves. The
    // entry window's typing is stored into the book it was typed for first.
    if (const platform::Result<KityoHandAct> hand = KityoHandOver({}); !hand) {
      status = hand.status();
      return false;
    }
    CurAccountNo = TamaPrevKoza;
    TamaPrevKoza = 0;
    status = TamaLoad();
    KityoBookChanged();
    TamaHizukeJunSort(1, TamaCount(), TamaHizukeSeiJun, TamaMeigaraSeiJun);
    TamaKessanComboSet();
    // The grid is drawn even after a failed load, and a drawing failure does not cover the load's
    // failure.
    if (platform::Status st = TamaGridDispCore(); !st && status) status = st;
    return false;
  }
  return true;
}

// Turns the total labels round between the columns of the split and the joined funds layout. It
// finds them by their text, so a label reworded where the rows are filled must be reworded here as
// well.
void TamaShikinLabelSwap() {
  const int32_t last = std::min(TamaRecCount + 2, TamaGrid.RowCount() - 1);
  for (int r = 1; r <= last; ++r) {
    // The direction depends on where the label stands now: found in `a` it goes to `b`, otherwise
    // from `b` to `a`. A second run therefore brings it back.
    auto move = [&](int row, const char* text, int a, int b) {
      if (Trim(Cell(a, row)) == text) {
        Put(row, b, Cell(a, row));
        Put(row, a, "");
      } else if (Trim(Cell(b, row)) == text) {
        Put(row, a, Cell(b, row));
        Put(row, b, "");
      }
    };
    move(r, "株式資金計", Holdings, Hoshokin);
    move(r + 2, "未課税利益", Holdings, Hoshokin);
    for (const char* t : {"累計損益", "損益合計"}) {
      // Copied, not moved: this label then stands in both columns.
      if (Trim(Cell(Funds, r)) == t) Put(r, Cash, Cell(Funds, r));
      else if (Trim(Cell(Cash, r)) == t) Put(r, Funds, Cell(Cash, r));
    }
    if (Cell(Funds, r) == "   時価総額") {
      Put(r, Cash, Cell(Funds, r));
    } else if (Cell(Cash, r) == "   時価総額") {
      Put(r, Funds, Cell(Cash, r));
      Put(r, Cash, "");
    }
  }
}

// Towards AnnualRate the label is moved; on the way back it is written to Profit but also stays in
// AnnualRate. ProfitColumnsSwitch relies on that remaining text to find the rows afterwards.
void TamaGanriLabelMove() {
  const int32_t last = std::min(TamaRecCount + 2, TamaGrid.RowCount() - 1);
  for (int r = 1; r <= last; ++r) {
    if (Trim(Cell(Profit, r)) == "元利計") {
      Put(r, Profit, "");
      Put(r, RealProfit, "");
      Put(r, AnnualRate, "元利計");
    } else if (Trim(Cell(AnnualRate, r)) == "元利計") {
      Put(r, Profit, "      元利計");
    }
  }
}

namespace {

// Fills the grid from the book's present order, so the sort must come first. The heading row is
// kept, and the totals are cleared before the lines are calculated again.
void RecomputeAll() {
  for (int r = 1; r < TamaGrid.RowCount(); ++r) TamaGrid.ClearRow(r);
  TamaTotalsClear();
  int row = 0;
  const TamaPstnIndexScope index;
  for (int32_t k = 1; k <= TamaCount(); ++k) TamaLineCalc(1, k, row);
}

// Leaves out 0x100, which TamaChoBackCore does count as a report.
bool ReportMode() { return (TamaDispMode & (0x20 | 0x40)) != 0; }

// ---- the header's commands, one per column it is pressed on ----

// Line numbers shown or hidden.
bool LineNoSwitch(int, platform::Status& status) {
  TamaLineNoHide = TamaLineNoHide ? 0 : 1;
  status = TamaGridDispCore();
  return true;
}

// The pair-number order, turned round.
bool SayaNoOrder(int, platform::Status&) {
  const int32_t n = TamaCount();
  if (n < 1) return false;
  // The direction comes from comparing the two ends, not from a stored flag: 0 when the last
  // line's number is greater than the first's, else 1, equal ends included. TamaDispMode keeps its
  // value, so a later switch or redraw does not know of this order.
  TamaSortSayaNo(1, n, TamaRec(n).SayaNo > TamaRec(1).SayaNo ? 0 : 1);
  RecomputeAll();
  return true;
}

// Trade date or settlement date, the book put in order again.
bool DateSwitch(int, platform::Status& status) {
  const bool stockBook = SayaTamaMode != 1;
  const int32_t n = TamaCount();
  TamaUkewatashiMode = TamaUkewatashiMode ? 0 : 1;
  TamaGrid.Set(Date, 0, TamaUkewatashiMode ? "受渡日" : "約定日");
  // In the pair book the press changes just the mode and the heading; its lines are neither sorted
  // nor redrawn here.
  if (!stockBook) return true;
  TamaTopRowSave = V.TamaTopRow;
  if (TamaDispMode & 1) TamaHizukeJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  if (TamaDispMode & 2) TamaMeigaraJunSort(1, n, TamaHizukeSeiJun, TamaMeigaraSeiJun);
  status = TamaGridDispCore();
  V.TamaTopRow = TamaTopRowSave;
  return true;
}

// The link column widened to the linked lines, or back.
bool LinkLinesSwitch(int, platform::Status&) {
  const bool stockBook = SayaTamaMode != 1;
  // The width is the state: 70 or more means the linked lines are showing. Widening below never
  // goes under that starting value by intent of this test, so keep both numbers equal.
  if (TamaGrid.ColWidth(LinkStatus) >= 70) {
    TamaGrid.SetColWidth(LinkStatus, 25);
    for (int r = 1; r < TamaGrid.RowCount(); ++r) Put(r, LinkStatus, "");
  } else {
    TamaGrid.SetColWidth(LinkStatus, 70);
    TamaGrid.Set(LinkStatus, 0, " 相対行");
    for (int r = 1; r < TamaGrid.RowCount(); ++r) {
      Put(r, LinkStatus, "");
      if (!stockBook || Cell(Code, r).empty() || Cell(Pstn, r).empty()) continue;
      // The id leads to the entry's present line, whatever order the book is in; the grid row
      // would not.
      const int32_t l = TamaPstnFind(ToInt(Cell(Pstn, r)));
      if (l == 0) continue;
      const TamaRecordType& e = TamaRec(l);
      if (e.Code <= 1001 || e.Kubun == tama::Haitou || e.Kubun == tama::HaitouChosei) continue;
      const std::string s = LinkText(e, TamaPstnFind, "/");
      Put(r, LinkStatus, s);
      // The factors come to 5 per counted unit, and a character counts as two units: 10 characters
      // give 18 units and a width of 90.
      TamaGrid.WidenCol(LinkStatus, static_cast<int>((CharCount(s) * 2 - 2) * 96 * 5 / 12 / 8));
    }
  }
  TamaGridWidthFit();
  return true;
}

// The funds column in place of fund, deposit and cash.
bool FundsSplit(int col, platform::Status&) {
  const bool stockBook = SayaTamaMode != 1;
  // In a report the press on Fund is refused, while Hoshokin and Cash still work.
  if (!stockBook || (col == Fund && ReportMode())) return false;
  TamaShikinLabelSwap();
  TamaGrid.SetColWidth(Fund, -1);
  TamaGrid.SetColWidth(Hoshokin, -1);
  TamaGrid.SetColWidth(Cash, 0);
  TamaGrid.SetColWidth(Funds, 70);
  // After the swap the label may be in either column, depending on where it started. This puts it
  // in Holdings in both cases; FundsJoin does the reverse for Hoshokin.
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(Cell(Hoshokin, r)) == "株式資金計") Put(r, Holdings, "株式資金計");
  TamaGridWidthFit();
  return true;
}

// Fund, deposit and cash in place of the funds column.
bool FundsJoin(int, platform::Status&) {
  const bool stockBook = SayaTamaMode != 1;
  if (!stockBook) return false;
  TamaShikinLabelSwap();
  TamaGrid.SetColWidth(Fund, 70);
  TamaGrid.SetColWidth(Hoshokin, 70);
  TamaGrid.SetColWidth(Cash, 70);
  TamaGrid.SetColWidth(Funds, 0);
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(Cell(Holdings, r)) == "株式資金計") {
      Put(r, Holdings, "");
      Put(r, Hoshokin, "株式資金計");
    }
  TamaGridWidthFit();
  return true;
}

// The real-profit and rate columns shown or hidden.
bool ProfitColumnsSwitch(int col, platform::Status&) {
  const bool stockBook = SayaTamaMode != 1;
  if (!stockBook || ReportMode()) return false;
  // Only a press on Profit can open the columns, and only while RealProfit is hidden, which is
  // stored as width -1. A press on any of the other three columns closes them.
  const bool show = col == Profit && TamaGrid.ColWidth(RealProfit) <= 0;
  if (show) {
    TamaDispMode |= 0x80;
    TamaGrid.SetColWidth(RealProfit, 70);
    TamaGrid.SetColWidth(Rate, 40);
    TamaGrid.SetColWidth(AnnualRate, 40);
    TamaGanriLabelMove();
    // TamaGanriLabelMove writes the Profit label again where it already stood in AnnualRate;
    // blanking it here keeps the label from showing twice.
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(Cell(AnnualRate, r)) == "元利計") Put(r, Profit, "");
  } else {
    TamaDispMode &= ~0x80;
    TamaGanriLabelMove();
    TamaGrid.SetColWidth(RealProfit, -1);
    TamaGrid.SetColWidth(Rate, 0);
    TamaGrid.SetColWidth(AnnualRate, 0);
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(Cell(AnnualRate, r)) == "元利計") Put(r, Profit, "　　　元利計");
  }
  TamaGridWidthFit();
  return true;
}

// The fixed-balance column shown or hidden.
bool FixedBalanceSwitch(int col, platform::Status&) {
  const bool stockBook = SayaTamaMode != 1;
  if (col == CashBalance && !stockBook) return false;
  if (col == FixedBalance && ReportMode()) return false;
  // Opens on a press on CashBalance at width 0; otherwise the column closes. The label 経費計 stays
  // in FixedBalance, and CashBalance carries a copy of it while that column is hidden.
  const bool widen = col == CashBalance && TamaGrid.ColWidth(FixedBalance) == 0;
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (Trim(Cell(FixedBalance, r)) == "経費計") Put(r, CashBalance, widen ? "" : "      経費計");
  TamaGrid.SetColWidth(FixedBalance, widen ? 70 : 0);
  TamaGridWidthFit();
  return true;
}

// The expense column's marks between 固定 and 解除.
bool KoteiMarksSwitch(int, platform::Status&) {
  if (ReportMode()) return false;
  // The heading text is the state, and rows with an empty cell stay empty. Only grid texts change;
  // the entries' own Kotei values are not touched.
  const bool toRelease = Cell(Expenses, 0) == "固定";
  const char* text = toRelease ? "解除" : "固定";
  TamaGrid.Set(Expenses, 0, text);
  for (int r = 1; r < TamaGrid.RowCount(); ++r)
    if (!Cell(Expenses, r).empty()) Put(r, Expenses, text);
  return true;
}

// Entry-id order.
bool PstnOrder(int, platform::Status&) {
  const int32_t n = TamaCount();
  if (ReportMode()) return false;
  TamaSortPstn(1, n);
  RecomputeAll();
  return true;
}

// Order of the first settlement link.
bool KesaiLinkOrder(int, platform::Status&) {
  const int32_t n = TamaCount();
  if (ReportMode()) return false;
  // The sort works on SortKey, so the link is copied there first, overwriting any earlier key.
  // Entries without a settlement link get 0.
  for (int32_t k = 1; k <= n; ++k) TamaRec(k).SortKey = TamaRec(k).KesaiNo[0];
  TamaSortByKey(1, n, 1);
  RecomputeAll();
  return true;
}

// The stored line order (date order only).
bool LineNoOrder(int, platform::Status&) {
  const int32_t n = TamaCount();
  if (!(TamaDispMode & 1)) return false;
  TamaSortLineNo(1, n);
  RecomputeAll();
  return true;
}

// `col` is handed on because one function serves several columns and decides by the one pressed.
struct HeaderCommand {
  int col;
  bool (*run)(int col, platform::Status& status);
};
const HeaderCommand kHeaderCommands[] = {
    {Line, LineNoSwitch},
    {SayaNo, SayaNoOrder},
    {Date, DateSwitch},
    {LinkStatus, LinkLinesSwitch},
    {Fund, FundsSplit},
    {Hoshokin, FundsSplit},
    {Cash, FundsSplit},
    {Funds, FundsJoin},
    {Profit, ProfitColumnsSwitch},
    {RealProfit, ProfitColumnsSwitch},
    {Rate, ProfitColumnsSwitch},
    {AnnualRate, ProfitColumnsSwitch},
    {CashBalance, FixedBalanceSwitch},
    {FixedBalance, FixedBalanceSwitch},
    {Expenses, KoteiMarksSwitch},
    {Pstn, PstnOrder},
    {KesaiLinks, KesaiLinkOrder},
    {LineNo, LineNoOrder},
};

}  // namespace

// False means that the column has no command or the command refused, with nothing changed.
// `status` is written only by the commands that redraw through TamaGridDispCore, so the caller
// must pass it in as Ok.
bool TamaHeaderCommand(int col, platform::Status& status) {
  for (const HeaderCommand& c : kHeaderCommands)
    if (c.col == col) return c.run(col, status);
  return false;
}

void TamaMarkToggle(int row) {
  const std::string old = Trim(Cell(Line, row));
  // Six bytes are two characters of three UTF-8 bytes each. "固定12" becomes "解除12" and back; a
  // plain "12" becomes "解除12" on the first press and does not return to the bare number by further
  // presses.
  auto tail = [&] { return old.size() > 6 ? old.substr(6) : std::string(); };  // after the 2-character mark
  if (old.find("固定") != std::string::npos) {
    Put(row, Expenses, "解除");
    Put(row, Line, "解除" + tail());
  } else if (old.find("解除") != std::string::npos) {
    Put(row, Expenses, "固定");
    Put(row, Line, "固定" + tail());
  } else {
    Put(row, Expenses, "解除");
    Put(row, Line, "解除" + old);
  }
}

bool TamaRowLinkSummary(int row) {
  if (Cell(Code, row).empty() || Cell(Pstn, row).empty()) return false;
  const int32_t l = TamaPstnFind(ToInt(Cell(Pstn, row)));
  if (l == 0) return false;
  const TamaRecordType& e = TamaRec(l);
  if (e.Code <= 1000 || e.Kubun == tama::Haitou || e.Kubun == tama::HaitouChosei) return false;
  TamaGrid.Set(LinkStatus, 0, " 相対行");
  std::string s;
  if (SayaTamaMode == 1) {
    // the pair book names the linked entries by the lines the grid shows them on
    s = LinkText(e, TamaGridLineOfPstn, ",");
    // The count is made signed before 2 is taken off, so a very short text gives a negative need
    // and leaves the width alone. 30 characters need 140.
    const int needed = static_cast<int>((static_cast<int>(CharCount(s)) - 2) * 96 * 5 / 12 / 8);
    if (TamaGrid.ColWidth(LinkStatus) < needed) {
      TamaGrid.SetColWidth(LinkStatus, needed);
      TamaGridWidthFit();
    }
    Put(row, LinkStatus, s);
    return true;
  }
  if (e.KesaiNo[0] > 0) {
    s = LineList(e.KesaiNo);
    if (const int64_t rest = Rest(e.KesaiVol, e.Kabusu); rest != 0) s += "/(未" + std::to_string(rest) + ")";
  } else {
    s = "未決裁/(未" + std::to_string(e.Kabusu) + ")";
  }
  if (tama::IsDeliveryKind(e.Kubun)) {
    if (e.Ref[0] != 0) {
      s += "/" + LineList(e.Ref);
      if (const int64_t rest = Rest(e.RefVol, e.Kabusu); rest != 0) s += "(未" + std::to_string(rest) + ")";
    } else {
      s += "/(未" + std::to_string(e.Kabusu) + ")";
    }
  }
  // KozaKubun 1 puts 特 in front, 0 leaves the text as it is, and other values blank the cell.
  if (e.KozaKubun == 1) s = "特" + s;
  else if (e.KozaKubun != 0) s.clear();
  const int needed = static_cast<int>(CharCount(s) * 96 * 5 / 12 / 7 + 5);
  if (TamaGrid.ColWidth(LinkStatus) < needed) {
    TamaGrid.SetColWidth(LinkStatus, needed);
    TamaGridWidthFit();
  }
  Put(row, LinkStatus, s);
  return true;
}

namespace {

// The entry is edited as a copy two slots past the last line, so the book's own line stays
// unchanged meanwhile. TamaNewEntryPrepare uses the same slot.
void CopyToWorking(int32_t line) {
  const int32_t n = TamaCount();
  TamaRec(n + 2) = TamaRec(line);
  const TamaRecordType& w = TamaRec(n + 2);
  KityoState.TamaAitaiMode = (w.KesaiNo[0] != 0 || w.Ref[0] != 0) ? 2 : 4;
}

}  // namespace

// "12-034" gives 12 * 1000 + 34 = 12034. The limits of two and three digits keep the two parts
// from running into each other; any other text gives 0, for no pair.
int32_t TamaPairNoOfRow(int row) {
  if (row < 1 || row >= TamaGrid.RowCount()) return 0;
  const std::string t = Trim(Cell(SayaNo, row));
  const size_t dash = t.find('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= t.size()) return 0;
  const std::string y = t.substr(0, dash), n = t.substr(dash + 1);
  if (!IsNumeric(y) || !IsNumeric(n) || y.size() > 2 || n.size() > 3) return 0;
  return ToInt(y) * 1000 + ToInt(n);
}

namespace {

// The first pair of the loaded pair list with that position number, else 0.
int32_t PairOfTamaNo(int32_t tamaNo) {
  for (int32_t i = 1; i <= SayaListCount; ++i)
    if (SayaListTable[i].TamaNo == tamaNo) return i;
  return 0;
}

// Whether the pair list file holds that position number; the list in memory
// is left as it was.
bool ListHolds(const std::string& path, int32_t tamaNo) {
  // what is opened from the book: a list that cannot be looked at is not offered
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look || !look.Value().IsFile()) return false;
  // The loader fills the global list, so table, count, path and index are all put aside here and
  // put back below, whether or not the load succeeded. A new global that the loader changes would
  // have to join them.
  const auto kept = std::make_unique<std::remove_reference_t<decltype(SayaListTable)>>(SayaListTable);
  const int32_t keptCount = SayaListCount;
  const std::string keptPath = SayaListPath;
  const int32_t keptIndex = CurSayaIndex;
  SayaListPath = path;
  // Emptied before the load, so that pairs of the former list cannot be taken for a match.
  SayaListClear(0, SayaListCount);
  const bool holds = SayaListLoad() && PairOfTamaNo(tamaNo) != 0;
  SayaListTable = *kept;
  SayaListCount = keptCount;
  SayaListPath = keptPath;
  CurSayaIndex = keptIndex;
  return holds;
}

}  // namespace

std::string TamaSpreadListOf(int32_t tamaNo) {
  if (tamaNo <= 0) return {};
  for (const char* list : {"鞘保有.TRY", "鞘元保有.TRY"})
    if (ListHolds(SayaFolder + list, tamaNo)) return list;
  return {};
}

std::string TamaSpreadMissingText(int32_t tamaNo) {
  // The reverse of TamaPairNoOfRow: 12034 is shown as "12-034".
  const std::string no = std::to_string(tamaNo / 1000) + "-" + ZeroPad3(tamaNo % 1000);
  return "鞘番号 " + no + " の鞘は保有リスト（鞘保有）にも元保有リスト（鞘元保有）にもありません。\n" +
         "鞘チャートはこの二つのリストの鞘を開きます。鞘チャートでこの鞘の「F9保有鞘」→「鞘保有へ登録」を行うと、" +
         "保有リスト " + SayaFolder + "鞘保有.TRY に入り、ここから開けます。";
}

bool TamaSpreadChartOpen(int32_t tamaNo) {
  if (tamaNo <= 0) return false;
  for (const char* list : {"鞘保有.TRY", "鞘元保有.TRY"}) {
    const std::string path = SayaFolder + list;
    if (!ListHolds(path, tamaNo)) continue;
    // the list opened as the spread chart opens it (the former holdings
    // sorted), then the chart on that pair
    SayaListPath = path;
    if (!nav::Call(nav::SayaListOpen, uint8_t(0))) return false;
    // The position is looked up only now, because opening the list may have sorted it.
    if (const int32_t at = PairOfTamaNo(tamaNo); at != 0) CurSayaIndex = at;
    TamaCallerName = OpenerTag::TamaCho;  // the chart's Esc comes back to the book
    nav::Call(nav::SayaChartListOpen);
    return true;
  }
  return false;
}

TamaRowAction TamaRowCommand(int col, int row) {
  platform::Status refused;
  return TamaRowCommand(col, row, refused);
}

TamaRowAction TamaRowCommand(int col, int row, platform::Status& refused) {
  if (row < 1 || row >= TamaGrid.RowCount()) return TamaRowAction::None;
  if (Trim(Cell(Kind, row)) == "値洗") return TamaRowAction::None;
  // Set before the column is looked at, so it changes even when the press ends in None.
  TamaFocusKey = ToInt(Cell(Pstn, row));
  const bool report = ReportMode();
  switch (col) {
    case Line:
    case Expenses:
      if (col == Expenses && report) return TamaRowAction::None;
      TamaMarkToggle(row);
      return TamaRowAction::Redraw;
    case SayaNo:
      return Cell(SayaNo, row).find('-') != std::string::npos ? TamaRowAction::SpreadChart : TamaRowAction::None;
    case Code:
    case Name: {
      // A press on the name also needs a numeric code in the row, since the code is what the chart
      // is opened with.
      if (Cell(col, row).empty() || !IsNumeric(Cell(Code, row))) return TamaRowAction::None;
      TamaGridRowKeep = row;
      CurMeigaraCode = ToInt(Cell(Code, row));
      return TamaRowAction::Chart;
    }
    case Kind:
      // a money entry's line shows no kind; its id still names it
      if (Cell(Kind, row).empty() && Cell(Pstn, row).empty()) return TamaRowAction::None;
      return TamaEntryPrepare(row, refused) ? TamaRowAction::Entry : TamaRowAction::None;
    case LinkStatus:
      if (report) return TamaRowAction::None;
      return TamaRowLinkSummary(row) ? TamaRowAction::Redraw : TamaRowAction::None;
    case FixedBalance:
      if (report) return TamaRowAction::None;
      // Here TamaCurLine holds the grid row, whereas TamaEntryPrepare stores a line of the book in
      // it.
      TamaCurLine = row;
      return TamaRowAction::BalancePanel;
    default:
      return TamaRowAction::None;
  }
}

int32_t TamaIdlessLineOfRow(int row) {
  // An entry without an id is found by what its row shows: code, date and,
  // when shown, its line number (the slot in date order, the number it had
  // there in stock order). A grid row is no line number in stock order,
  // closings or after carry-over rows.
  const std::string code = Trim(Cell(Code, row)), date = Trim(Cell(Date, row));
  const bool lineShown = !TamaLineNoHide && IsNumeric(DelComma(Trim(Cell(Line, row))));
  const int32_t shown = lineShown ? ToInt(DelComma(Trim(Cell(Line, row)))) : 0;
  // Dates are compared as the grid shows them, by settlement or trade date according to the mode.
  // The first match wins, so without a shown line number two entries alike in code and date give
  // the earlier line.
  for (int32_t k = 1; k <= TamaCount(); ++k) {
    const TamaRecordType& r = TamaRec(k);
    if (r.Pstn != 0 || std::to_string(r.Code) != code) continue;
    if (DateToYymmdd(TamaUkewatashiMode == 1 ? r.UkewatashiDate : r.YakujoDate) != date) continue;
    if (lineShown && ((TamaDispMode & 2) ? r.LineNo : k) != shown) continue;
    return k;
  }
  return 0;
}

bool TamaEntryPrepare(int row) {
  platform::Status refused;
  return TamaEntryPrepare(row, refused);
}

// False with `refused` untouched means the row names no entry; false with a failure in it means
// the entry window could not hand over its typing.
bool TamaEntryPrepare(int row, platform::Status& refused) {
  if (row < 1 || row >= TamaGrid.RowCount()) return false;
  TamaTopRowSave = row;
  int32_t line = 0;
  const int32_t id = Cell(Pstn, row).empty() ? 0 : ToInt(Cell(Pstn, row));
  if (id != 0) line = TamaPstnFind(id);
  else if (!Cell(Code, row).empty()) line = TamaIdlessLineOfRow(row);  // total rows name no entry
  if (line < 1 || line > TamaCount()) return false;
  // the entry window first: typing it holds for another entry is stored
  // (which may move this entry), the same entry keeps what was typed
  const TamaLineKey key = TamaLineKeyOf(TamaRec(line));
  const platform::Result<KityoHandAct> hand = KityoHandOver({KityoHandKind::Entry, key});
  if (!hand) {
    refused = hand.status();
    return false;
  }
  // The line found above may be out of date after the hand-over, so the entry is looked up again
  // by id, or by its key when it has none.
  line = key.Pstn != 0 ? TamaPstnFind(key.Pstn) : TamaLineSlot(key);
  if (line < 1 || line > TamaCount()) return false;
  TamaCurLine = line;
  // On any answer but Go the working copy is left alone; copying would overwrite what is being
  // typed.
  if (hand.Value() == KityoHandAct::Go) CopyToWorking(line);
  TamaFocusKey = TamaRec(line).Pstn;
  CurMeigaraCode = TamaRec(line).Code;
  return true;
}

platform::Status TamaNewEntryPrepare() {
  const platform::Result<KityoHandAct> hand = KityoHandOver({KityoHandKind::NewEntry, {}});
  if (!hand) return hand.status();
  const int32_t n = TamaCount();
  // Room for the heading, the n entries and the two slots after them; a larger grid is not shrunk.
  TamaGrid.SetRowCount(std::max(TamaGrid.RowCount(), n + 3));
  TamaCurLine = n + 1;
  if (hand.Value() == KityoHandAct::Keep) return {};  // the new entry being typed stays
  TamaRecClear(n + 1);
  TamaRecClear(n + 2);
  TamaRec(n + 2).LineNo = TamaCurLine;
  // A new id is taken only here, after the Keep case has returned, so an entry already being typed
  // keeps its id.
  TamaRec(n + 2).Pstn = TamaPstnNewGet();
  KityoState.TamaAitaiMode = 0;
  return {};
}

// Accepts codes 1001 to 9998. `name` is filled as soon as the code is known, even when no row
// shows it and 0 is returned. With the code on rows 4 to 6, the start is 4 and the end is 6.
int32_t TamaCodeLookup(int32_t code, bool startLine, std::string& name) {
  if (code <= 1000 || code > 9998) return 0;
  const int32_t idx = MeigaraIndexFind(code);
  if (idx == 9999) return 0;
  name = MeigaraList[idx].Name.Get();
  const std::string text = std::to_string(code);
  const int rows = TamaGrid.RowCount();
  for (int r = 1; r < rows; ++r) {
    if (Trim(Cell(Code, r)) != text) continue;
    if (startLine) return r;
    for (int q = r + 1; q < rows; ++q)
      if (Trim(Cell(Code, q)) != text) return q - 1;
    return 0;
  }
  return 0;
}

// Needs the book in date order, and compares trade dates even while settlement dates are shown.
// Rising dates of 1, 5, 5 and 10 April asked for the 5th give start 2 and end 3; asked for the
// 7th, start 4 and end 3.
int32_t TamaDateLookup(int32_t d, bool startLine) {
  const int32_t n = std::min(TamaCount(), BodyRows());
  const bool up = TamaHizukeSeiJun == 1;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t x = TamaRec(k).YakujoDate;
    if (up ? x < d : x > d) continue;
    if (startLine) return k;
    for (int32_t q = k; q <= n; ++q) {
      const int32_t y = TamaRec(q).YakujoDate;
      if (up ? y > d : y < d) return q - 1;
    }
    return 0;
  }
  return 0;
}

TamaScrollPos TamaGridScrollPos(int32_t n, int32_t visible) {
  TamaScrollPos p;
  const int32_t rows = TamaGrid.RowCount();
  if (TamaCount() == 0 || rows < 2) return p;
  const int32_t last = rows - visible + 7;
  if (n == 0 || n == 9999 || n >= rows) p.current = std::clamp(last, 1, rows - 1);
  else p.current = std::max(n, 1);
  p.top = visible < rows ? std::max(p.current - 2, 1) : 1;
  return p;
}
