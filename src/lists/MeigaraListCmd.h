#pragma once
// The stock list window's commands on its grid and menus: a click on a cell
// of the basic, detailed or Fai list (open the stock in the chart, or correct
// a field of its list record or stock data record), the edit lock, the
// exclusion of a stock by its code and the clearing of the current named
// list's mark. Every change is saved at once; when a save fails the record,
// the stock data record and the cells are as before.
//
// A command asks the user through a ListAsk (lists/ListClick.h): the window
// answers with its dialogs, the tests with scripts. Cell commands are found by
// name (StockCellCommandName) in a table of name -> function.
#include <cstdint>
#include <optional>
#include <string>

#include "lists/ListClick.h"
#include "platform/Status.h"

// The cell command a click on a body cell of the stock layouts runs, by the
// layout mode, the edit lock and the column ("" when the click does nothing).
// Reads MeigaraListMode, MeigaraEditEnabled, MeigaraSortName, the settings'
// SimDispFlags and the basic list's column-9 header.
std::string StockCellCommandName(int col);

// Runs a named cell command on the stock drawn at list position `index` (its
// row's subject: every write of the command goes to that stock's records, or
// is refused naming it); an unknown name, or a position the window did not
// draw, does nothing.
platform::Result<ListClickOutcome> StockCellCommand(const std::string& name, const ListClick& click, int32_t index);

// The grid's mouse-up on a body cell (row >= 1): sets the current entry (the
// Fai list's row r shows entry r - 1) and runs the cell's command; pair lists
// go to the pair branch (lists/MeigaraSayaCmd.h).
platform::Result<ListClickOutcome> MeigaraGridMouseUp(const ListClick& click);

// ---- the cycles a click steps through -----------------------------------------
// The new byte and the cell's word; no word: the cell stays as it is.
struct ListCycleStep {
  uint8_t value = 0;
  std::optional<std::string> word;
};
ListCycleStep ShijoCycle(uint8_t shijo);
ListCycleStep TorihikiCycle(uint8_t torihiki, bool basicForm);
ListCycleStep HoyuCycle(uint8_t hoyu);
ListCycleStep JyotaiCycle(uint8_t jyotai);   // the basic list's status cell
ListCycleStep IndexCycle(uint8_t torihiki);  // Nikkei 225 / TOPIX membership
ListCycleStep Flags75Cycle(uint8_t flags75);
ListCycleStep FaiCountCycle(uint8_t faiFlags3);  // bits 1-3
ListCycleStep FaiFlags1Cycle(uint8_t faiFlags1);  // bits 0 and 1

// ---- menu commands --------------------------------------------------------------
// The edit lock ("F2登録修正不可" / "F2登録修正可能"): switches MeigaraEditEnabled
// and gives the item's new caption.
std::string CrrctnAuthToggle();

// Exclusion of a stock by its code ("Ｆ4銘柄除外"), stock lists with the lock
// open only: asks the code, loads the master list, asks to set (or clear) the
// stock's exclusion mark and saves that record; then the list shown before is
// made again (the caller shows it with ShosaiMeigaraListDisp). False when
// the command did not apply.
platform::Result<bool> MeigaraJyogai(const ListAsk& ask);

// The bit a named list is made of: the record byte and its mask; nothing for
// a title that is no named list.
struct ListBitRef {
  uint8_t offset = 0;  // byte offset in the list record
  uint8_t mask = 0;
};
std::optional<ListBitRef> ListBitOf(const std::string& title);

// "F3登録一括解除", with the lock open only: after a Yes clears the current
// list's bit from every stock of the list and saves the changed records in one
// transaction. True when the chart is to be shown afterwards.
platform::Result<bool> RegistAllKaijyo(const ListAsk& ask);
