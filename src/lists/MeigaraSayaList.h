#pragma once
// The stock list window on a pair list (layout modes 4, 5, 6, 7 and 16): the
// rows of the pair grid, one row rewritten after a reversal, and the pair
// commands of the window's menus (sorts, duplicates, deleting rows or all
// pairs, registering a pair, releasing position numbers). Every command works
// on the open pair list and its file; the window shows the grid again after.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lists/MeigaraList.h"
#include "platform/Asker.h"
#include "platform/Status.h"

// The window-position key of the pair list view.
inline constexpr const char* SayaListPosKey = "鞘リスト";

// Fills MeigaraGrid from the open pair list in the layout MeigaraListMode:
// the header, one row per pair with its results-file columns and the mode's
// columns, the row to select; the results read are kept in the pairs and the
// list is saved. Fails (and changes nothing) when the list holds no pair.
platform::Result<MeigaraListShape> SayaListBuild();
// What the view is filled for, recorded by SayaListBuild: the open list
// (SayaListViewSubject) and the pair of each of its rows (SayaListViewRows).
void SayaListViewFill();

// The view's commands act on the pairs in memory, so they run only while the
// view shows the open list (the list SayaListBuild showed is SayaListPath);
// otherwise this error tells the user, and nothing changes.
platform::Status SayaListViewCheck();

// Rewrites the row of pair n (its legs, units, entry and exit) after a reversal.
// The row is then drawn through the window's refresh (SayaListViewRefreshSet).
// Nothing happens while the view shows another list than the open one.
void SayaListLineDisp(int32_t n);
// The parabolic layout's columns 16-18 of row n from pair n's results file:
// field 9 as written, field 10 and the rest of the line; without a file (or
// with an empty first line) "レバタラ", "未実行" and an empty cell.
void SayaListSimResultGet(int32_t n);
// The window's repaint of the view's grid (nullptr: no window).
void SayaListViewRefreshSet(void (*refresh)());
// The detection runs of the view's menu, offered by the spread chart at start
// and run by their menu item's name (nullptr: none offered).
void SayaListDetectSet(bool (*run)(const std::string& item));
// Runs the detection of menu item `item`; false when none is offered.
bool SayaListDetect(const std::string& item);
// The parabolic layout's values, offered by the spread chart at start: for
// pairs 1..count of the open list (element 0 unused), the spread's parabolic
// and its close at the last bar the chart shows, NaN where a pair has no
// series there (nullptr: none offered; the columns stay empty).
using SayaParabolicValues = std::vector<std::pair<double, double>>;
void SayaListParabolicSet(SayaParabolicValues (*values)());

// The pair results file of pair n (the results folder of the record kind, the
// pair code and the kind's letter).
std::string SayaSimSeisekiPath(int32_t n);

// ---- menu commands ---------------------------------------------------------------------
enum class SayaListSortKind { LegA, LegB, PairCode, TamaNo, Seiseki };
// Fills SortKey of every pair and orders the pairs; the direction comes from
// the first and the last pair, so that the same sort again reverses it. The
// code sorts and the result sort save the list. The current pair (the one the
// spread chart draws) stays current at its new row.
platform::Status SayaListSort(SayaListSortKind kind);

// "重複（ＤＵＰＥ）削除": of two pairs with the same code, the one with the
// smaller UnitA goes (the later one stays on a tie); the list is saved.
platform::Status SayaListDupeDelete();

// "鞘ＰＡＩＲ全削除": after a Yes every pair goes and the list is saved empty.
// True when the pairs were deleted (the window closes, the chart reopens its list).
platform::Result<bool> SayaListAllDelete(platform::Asker& ask);

// "指定行鞘ＰＡＩＲ削除" / "Del:銘柄削除": the pair of the row clicked last
// (SayaListViewRow), after the question (はい, ＯＫ, 中止): はい deletes that
// row, ＯＫ deletes it and asks whether the next row goes too, 中止 ends.
// The pair the spread chart draws stays current at its new row.
platform::Status SayaListRowDelete(platform::Asker& ask);

// "F6銘柄登録": a new pair typed as an 8-digit code, checked against the stock
// list. True when a pair was added.
platform::Result<bool> SayaPairTouroku(platform::Asker& ask);

// "鞘番号一括解除": position numbers released (never on the former-holding
// list); a date stamp on the row clicked last releases every number.
platform::Status SayaNoClear(platform::Asker& ask);
