#pragma once
// The order list: planned orders kept in "Order.dat" in the data folder, one
// line of 26 texts per order. The window (trade/ui/OrderForm) only shows the
// grid of OrderState and sends clicks and commands here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"
#include "trade/OrderState.h"

// ---- the grid and the file -----------------------------------------------------
extern const char* const OrderFileName;  // "Order.dat"
std::string OrderFilePath();

// The empty list with its headings and column widths.
void OrderGridInit();
// Reads the order file into the list (a missing file is created empty,
// where nothing stands), recording what it read (OrderState.File).
// Fields written quoted (a text holding ",") are read back whole.
platform::Status OrderLoad();
// Writes the list to the order file: every line with a code and without the
// mark "×", a text holding "," (or starting with a double quote) quoted. An
// emptied list leaves an empty file. Nothing is written while the list in
// hand did not come from the file (OrderLoaded 0), nor while it is what the
// file holds. Written through store::HeldFileWrite: refused, the file as it
// is, when it changed since the list read it (or last wrote it).
platform::Status OrderSave();
// What OrderSave would refuse (a list read in a folder left, lines not saved
// over a file changed since), found without writing.
platform::Status OrderSaveCheck();
// Whether the order file changed since the list in hand read it (or last
// wrote it): its saves are refused, and the window may offer to read it again.
bool OrderFileChanged();
// Whether the list in hand holds what the order file does not (after a save
// that failed): what it shows against what it last read from or wrote to the
// file. False while the list did not come from the file.
bool OrderUnsaved();
// One file line from the line's 26 texts, and back.
std::string OrderFileLine(const std::array<std::string, ordercol::Fields>& fields);
std::array<std::string, ordercol::Fields> OrderFileFields(const std::string& line);
// A line's texts as they are written (separators removed where numbers are kept).
std::array<std::string, ordercol::Fields> OrderRowFields(int row);

// ---- adding a line ------------------------------------------------------------------
// The order date of new lines on a day at a time (seconds since midnight):
// that day, or the next one from 16:00 on, moved on to a trading day.
int32_t OrderDateAt(int32_t today, int32_t seconds);
// Prepares a new line: OrderDate from the clock.
void OrderTotalCalc();

struct OrderKindTexts {
  std::string torihiki, kubun, baibai, stop;  // columns 5, 6, 7 and 25
};
// The texts of columns 5, 6, 7 and 25 (the stop direction, written only with a stop price).
OrderKindTexts OrderKindText(uint8_t kind);

// The stock's own record by code: the current list first, then the master
// list. `listIndex` gets the index in the current list, 0 when only the
// master list has it. False when neither has it; the failure when the master
// list cannot be read.
struct MeigaraRecordType;
platform::Result<bool> OrderStockFind(int32_t code, MeigaraRecordType& rec, int32_t& listIndex);
// Writes the latest close into the stock's own record (its entry of the
// current list and the master list file, or the master list file alone).
platform::Status OrderJikaStore(int32_t code, int32_t price);

// Appends a line for the current stock, or for the leg of the current pair
// the chart kind names, with the kind in OrderKind. Fails (adding nothing) on
// the spread of both legs and when no stock is in hand. (The pair set-up's
// orders, which put the leg they order in the chart kind's place; the
// window's actions go through OrderActionRun.)
platform::Status OrderLineAdd();

// The five order actions.
enum class OrderAction { GenbutuBuy, GenbutuSell, SinyoBuy, SinyoSell, SinyoSettle };
struct OrderRefusal {
  std::string caption, text;
  std::string stock = {};  // the stock refused: code and name ("" when the action named none)
};
// The kind an action gives a stock with these flags (list record Torihiki
// and Hoyu), or its refusal.
std::optional<OrderRefusal> OrderActionKind(OrderAction action, uint8_t torihiki, uint8_t hoyu, uint8_t& kind);
// An order action for the current stock, taken when the action runs: the
// stock the chart shows now (nav::ChartShownSubject), on a leg chart with its
// pair's position number and the leg's shares, with the chart's last bar
// shown and stop price. Its own record is found by its code, never by the
// list position. Checks the stock, sets OrderKind, adds its line and saves.
// A refusal of the stock's flags adds nothing and comes back in `refused`.
// Refused naming why, with nothing added, while no chart shows a stock (the
// list position is moved by windows that show none), on the chart of both
// legs or the spread chart alone, for a pair no longer at its row, and for a
// stock deleted from the list since.
platform::Status OrderActionRun(OrderAction action, std::optional<OrderRefusal>& refused);
// The same for the stock a window hands over with the action (the trade
// records' own stock).
platform::Status OrderActionRunFor(OrderAction action, const store::WriteSubject& stock,
                                   std::optional<OrderRefusal>& refused);

// ---- cell editing -------------------------------------------------------------------
// The next text of a cycling cell (columns 5, 6, 7, 22, 25, 26); `kubun` is
// column 6 (for column 7). Columns without a cycle give the text unchanged.
std::string OrderCycleNext(int col, const std::string& text, const std::string& kubun);
// The broker cell after a click: `topRow` when the clicked row is the top row
// shown; names of brokers A..H; the broker in use.
std::string OrderBrokerNext(const std::string& cell, bool topRow, int32_t curSyoken,
                            const std::array<std::string, 8>& names);
// Consumption tax rate (percent) of an order date.
int32_t OrderTaxRate(int32_t day);
// The fee without tax that a fee with tax holds, and the fee with tax of a
// fee without tax, on the order date.
int64_t OrderFeeWithoutTax(int64_t feeWithTax, int32_t day);
int64_t OrderFeeWithTax(int64_t fee, int32_t day);
// The order-date prompt: the answer as "YY/MM/DD", "" for an empty answer;
// a date that cannot be read or does not exist is refused, naming it.
platform::Result<std::string> OrderDateInput(platform::Asker& ask, const std::string& current);

struct OrderClickOutcome {
  bool saved = false;      // the file was rewritten
  bool openChart = false;  // columns 2 and 3: the stock's chart is to be shown
  int32_t chartCode = 0;
};
// A click on a body cell (col, row); `topRow` the first body row shown.
// Prompts through `ask`. A number that does not convert ends the click with
// its message; cells already changed keep their text.
platform::Status OrderGridMouseUp(platform::Asker& ask, int col, int row, int topRow, OrderClickOutcome& out);
// Makes the code's stock the current one of a list for the chart: the
// current list, else the list of order stocks, else the master list.
// False when no list has it; the failure when a list cannot be read.
platform::Result<bool> OrderChartStockSelect(int32_t code);

// ---- line operations -----------------------------------------------------------------
// Line numbers again; OrderLineCount := the last row with a code (kept when none has).
void OrderRenumber();
platform::Status OrderLineDelete(int row);
platform::Status OrderAllLineErase();
platform::Status OrderLineCopy(int row);
// The marks of two lines of one stock, kind and account class (trimmed marks in, out).
void OrderDuplicateMark(std::string& first, std::string& second);
// Marks duplicates, moves the "△" and then the "○" lines to the end,
// removes the "×" lines and saves.
platform::Status OrderDuplicateRemove();

// ---- accounts and brokers -----------------------------------------------------------
// The balance format: thousands separators, right-aligned in 15.
std::string OrderBalanceText(int64_t v);
// The window shows `account` (outside 1..7: 1): OrderState.AccountShown.
void OrderAccountFill(int32_t account);
// The account the window shows (1 while none was filled) and its book's name.
int32_t OrderAccountShown();
std::string OrderAccountName();
// F1: the window shows the next account, which becomes the account in hand.
void OrderAccountNext();
// The next broker with a name (at most eight steps).
void OrderBrokerSelectNext();
std::string OrderBrokerName();
std::string OrderBrokerUrl();
enum class OrderBalance { Genkin, MMF, Soneki };
int64_t OrderBalanceGet(OrderBalance which);
// Stores a balance typed by the user (separators allowed) into the account
// the window shows and saves the settings. A text that is no integer changes
// nothing; a window filled for no account, or in a folder left, is refused.
platform::Status OrderBalanceStore(OrderBalance which, const std::string& text);

// ---- posting into the book ------------------------------------------------------------
// Splits a fee with tax of an order date into the fee and its tax.
void OrderFeeSplit(int64_t feeWithTax, int32_t day, int32_t& tesuryo, int32_t& shohizei);
// The date line `row` is posted on: its order date. An empty date, or one
// that cannot be read or does not exist, is refused naming the line.
platform::Result<int32_t> OrderPostDate(int row);
// Whether line `row` may be posted: a real order date (OrderPostDate), shares
// above 0 and a fee typed (0 for a trade without one). A refusal names the line.
platform::Status OrderPostCheck(int row);
// Fills the book's working copy from line `row`, with a new id, for the
// entry window: the book of the account the window shows is loaded (never
// the account in hand's), the entry dated on the order date and the fee
// split into fee and tax at that date's rate. A line that OrderPostCheck
// refuses fills nothing; so does a window filled for no account.
platform::Status OrderToTamaFill(int row);

// ---- the order copy sheet --------------------------------------------------------------
// The date of the sheet: asked with OrderDate (today when 0) as default;
// nothing when cancelled, 0 when unreadable.
std::optional<int32_t> OrderPrintDateAsk(platform::Asker& ask);
// Prints the list on landscape A4 (further pages when it is longer than one).
// A print dialog the user cancels is told through `ask` and is no failure.
platform::Status OrderPrint(platform::Asker& ask, int32_t date);
