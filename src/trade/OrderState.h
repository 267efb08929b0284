#pragma once
// The order list's process state: the list as a text grid of 27 columns
// (column 0 the line number, 1..26 the line's texts, row 0 the headings),
// the number of lines, the kind and date of the next line, the broker in
// use, and whether the list in hand came from the order file.
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/WriteSubject.h"

// Columns of an order line.
namespace ordercol {
constexpr int No = 0;            // line number
constexpr int SayaNo = 1;        // pair position number, "新番号" or empty
constexpr int Name = 2;          // stock name
constexpr int Code = 3;          // stock code; a line without one is never saved
constexpr int Kabusu = 4;        // shares
constexpr int Torihiki = 5;      // "仕掛" / "決裁"
constexpr int Kubun = 6;         // "現物" / "信用"
constexpr int Baibai = 7;        // "買", "売", "買埋決裁", ...
constexpr int ShikakeKabuka = 8; // entry price
constexpr int Jika = 9;          // current price
constexpr int JikaSogaku = 10;   // market value
constexpr int Rieki = 11;        // profit (carried)
constexpr int RiekiRitsu = 12;   // profit rate (carried)
constexpr int Gensen = 15;       // withholding tax (carried)
constexpr int Zeiritsu = 16;     // tax rate (carried)
constexpr int Syoken = 19;       // broker name
constexpr int Tesuryo = 20;      // round-trip fee with consumption tax
constexpr int HattyuDate = 21;   // order date "YY/MM/DD"
constexpr int HattyuKubun = 22;  // "逆指値", "指値", "成行" or empty
constexpr int HattyuKabuka = 23; // order price
constexpr int StopKabuka = 24;   // stop price
constexpr int StopHoukou = 25;   // stop direction
constexpr int Status = 26;       // status mark " ○", " △", " ×" or empty
constexpr int Count = 27;
constexpr int Fields = 26;       // texts of a line (columns 1..26)
}  // namespace ordercol

// Bits of OrderKind.
namespace orderkind {
constexpr uint8_t Buy = 1, CloseOut = 2, Delivery = 4, Receipt = 8, Margin = 0x20, Opening = 0x40;
}

struct OrderStateType {
  TextGrid OrderGrid{ordercol::Count, 1};
  int32_t OrderLineCount = 0;  // lines are grid rows 1..OrderLineCount
  uint8_t OrderKind = 0;       // kind of the next line added
  int32_t OrderDate = 0;       // order date of new lines (day number); 0 none yet
  int32_t CurSyokenNo = 0;     // broker in use, 1..8 (A..H)
  // 1 once the list in hand was read from the order file: only then is the
  // file written, so a list that never came from it cannot replace it.
  uint8_t OrderLoaded = 0;
  // The data folder the list in hand was read from: the file is written only
  // there (a list read before a folder switch is not the new folder's).
  std::string LoadedFolder;
  // The order file as the list in hand last read or wrote it (in the form a
  // save writes): a list that differs holds lines not saved yet.
  std::string OnDisk;
  // The order file the list in hand was read from, as read (or as the list
  // last wrote it): its saves write only over that file with those bytes.
  store::SubjectHolder File;
  // The account the window's head shows (OrderAccountFill): its balances, and
  // the book 玉帳転記 posts into.
  store::SubjectHolder AccountShown;
  // The two notes under the grid.
  std::string OrderNote1 = "時価総額＝時価＊株数（取引税・手数料は未算入）";
  std::string OrderNote2 = "利益      ＝手数料算入済み、取引税未算入";
};
inline OrderStateType OrderState;
inline const app::StateReset OrderStateReset{"trade/Order", [] { app::Renew(OrderState); }, app::AtFolderChange::LetGoAll()};

inline TextGrid& OrderGrid = OrderState.OrderGrid;
inline int32_t& OrderLineCount = OrderState.OrderLineCount;
inline uint8_t& OrderKind = OrderState.OrderKind;
inline int32_t& OrderDate = OrderState.OrderDate;
inline int32_t& CurSyokenNo = OrderState.CurSyokenNo;
inline uint8_t& OrderLoaded = OrderState.OrderLoaded;
inline std::string& OrderNote1 = OrderState.OrderNote1;
inline std::string& OrderNote2 = OrderState.OrderNote2;
