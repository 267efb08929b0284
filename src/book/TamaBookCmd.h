#pragma once
// The book window's commands as the core carries them out: opening and the
// account steps, the closings, orders and step back, the header and row
// presses on the grid, the line lookups and the scroll position. The window
// calls these and draws what they leave in TamaGrid and TamaViewState.
#include <cstdint>
#include <string>

#include "book/TamaView.h"
#include "platform/Status.h"

inline TamaCmdStateType& TamaCmdState = TamaState.Cmd;

// Every entry fixed; column 28 titled "固定", column 26 55 wide.
void TamaKoteiAllSet();

// Opening: loads the current account, stepping on while a book is empty (at
// most nine steps, then account 1), and resets the orders and switches. The
// first load failure is returned (the steps go on).
platform::Status TamaChoOpenCore();
// F2 / Shift+F2: the next (previous) account whose book has entries or carries
// a name of the user's; account 1 after eight steps. Refills the year box.
platform::Status TamaKozaStep(bool forward);

// F5 and F6: the switches of the monthly and yearly closing.
void TamaMonthlySet();
void TamaYearlySet();
// F8: date order <-> stock order.
void TamaOrderSwitch();
// The stock and date direction buttons (only in the date or stock order).
bool TamaMeigaraDirToggle();
bool TamaHizukeDirToggle();

// F3: one step back. Returns true when the window is to be left (to the
// opener); false when a view was rebuilt (the caller refreshes).
bool TamaChoBackCore(platform::Status& status);

// A press on the header (row 0) of column `col`; true when the grid changed.
bool TamaHeaderCommand(int col, platform::Status& status);

// What a press on a data row asks the window to do.
enum class TamaRowAction { None, Redraw, Chart, Entry, SpreadChart, BalancePanel };
TamaRowAction TamaRowCommand(int col, int row);
// The same; a press that would open the entry window and is refused by it
// (see TamaEntryPrepare) gives None with the refusal in `refused`.
TamaRowAction TamaRowCommand(int col, int row, platform::Status& refused);
// The pair-number cell "y-n" of a row as its position number y × 1000 + n; 0
// when the row shows none.
int32_t TamaPairNoOfRow(int row);
// The spread chart on the pair of that position number: the holding list
// "鞘保有.TRY" first, then the former-holding list "鞘元保有.TRY". False when
// neither holds it (nothing opened, the open pair list kept).
bool TamaSpreadChartOpen(int32_t tamaNo);
// The list of those two that holds the pair ("" when neither; the open pair
// list kept), and what to tell when neither does: the pair, and where it
// would have to be.
std::string TamaSpreadListOf(int32_t tamaNo);
std::string TamaSpreadMissingText(int32_t tamaNo);
// The mark toggle of a row (column 0 or 28).
void TamaMarkToggle(int row);
// The link summary of a row (column 10); false when the row has none.
bool TamaRowLinkSummary(int row);

// F7 on the row pressed last: the entry copied into the working slot; false
// when the row shows no entry. The entry window is asked first
// (KityoHandOver): typing it holds for another entry is stored into that
// entry; when it shows this entry with typing not stored, the working copy
// is left as it is. A refusal (the typing could not be stored) gives false
// with the reason in `refused`, nothing prepared.
bool TamaEntryPrepare(int row);
bool TamaEntryPrepare(int row, platform::Status& refused);
// The line of the entry without an id that row shows; 0 when none matches.
int32_t TamaIdlessLineOfRow(int row);
// F9: a new line after the last one, the working copy cleared. The entry
// window is asked first: typing it holds for an entry of the book is stored;
// a new entry it holds with typing not stored stays as it is. Refused, with
// nothing prepared, when that typing cannot be stored.
platform::Status TamaNewEntryPrepare();

// Line lookups: the first (startLine) or last row of a stock's run; the
// stock's name into `name`. 0 when none.
int32_t TamaCodeLookup(int32_t code, bool startLine, std::string& name);
// The line of a trade date (ascending or descending date order); 0 when none.
int32_t TamaDateLookup(int32_t date, bool startLine);

// The current and top row that bring row n into a grid showing `visible`
// rows (n = 0 or 9999: the last lines).
struct TamaScrollPos {
  int32_t current = 1, top = 1;
};
TamaScrollPos TamaGridScrollPos(int32_t n, int32_t visible);

// Column 13..16 fund groups and 17..20 real-profit groups move their labels.
void TamaShikinLabelSwap();
void TamaGanriLabelMove();
