// The order window's head (account balances and brokers) and the posting of
// an order line into the position book.
#include <cstdint>

#include "app/AppState.h"
#include "book/TamaCho.h"
#include "book/TamaPstn.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "trade/Order.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace ordercol;

namespace {
// Account numbers count from 1, and code that indexes TeisuRec.Kouza takes 1 off.
bool AccountValid(int32_t a) { return a >= 1 && a <= TamaAccountCount; }
// Gives a reference into TeisuRec itself, so a value assigned through it changes the settings in
// memory at once. The account is the one the window shows, not CurAccountNo.
int32_t& BalanceOf(OrderBalance which) {
  KouzaRecordType& k = TeisuRec.Kouza[OrderAccountShown() - 1];
  switch (which) {
    case OrderBalance::Genkin: return k.KouzaGenkin;
    case OrderBalance::MMF: return k.KouzaMMF;
    // Soneki leaves the switch so that the last return serves it.
    case OrderBalance::Soneki: break;
  }
  return k.KouzaSoneki;
}
// A number outside 1..8, such as the 0 the state starts with, counts as broker 1, so the array
// index stays within 0..7.
int32_t Broker() { return CurSyokenNo >= 1 && CurSyokenNo <= 8 ? CurSyokenNo : 1; }
}  // namespace

std::string OrderBalanceText(int64_t v) { return PadLeft(AddComma(std::to_string(v)), 15); }

// An account out of range is replaced by 1 before its file is asked for, so the number and the
// file held always belong together.
void OrderAccountFill(int32_t account) {
  if (!AccountValid(account)) account = 1;
  OrderState.AccountShown.FillAccount(account, TamaKozaFileGet(account));
}

// Falls back to 1 when no account is filled or its number is out of range, so the result can index
// the accounts without a further check. It therefore cannot tell that nothing was filled;
// AccountCheck does that.
int32_t OrderAccountShown() {
  const store::SubjectHolder& a = OrderState.AccountShown;
  return a.Filled() && AccountValid(a.Subject().Account()) ? a.Subject().Account() : 1;
}

std::string OrderAccountName() { return TamaKozaNameGet(OrderAccountShown()); }

void OrderAccountNext() {
  const int32_t a = OrderAccountShown();
  OrderAccountFill(a < TamaAccountCount ? a + 1 : 1);
  CurAccountNo = OrderAccountShown();  // the book opens on it next
}

// Goes round the eight brokers and stops at the first with a name: from 7 it tries 8, then 1. The
// count of eight ends the loop when no name is set; a start of 3 then comes back to 3.
void OrderBrokerSelectNext() {
  for (int k = 0; k < 8; ++k) {
    CurSyokenNo = CurSyokenNo >= 1 && CurSyokenNo < 8 ? CurSyokenNo + 1 : 1;
    if (!TeisuRec.SyokenName[CurSyokenNo - 1].Empty()) return;
  }
}

std::string OrderBrokerName() {
  // Reading the name also puts the corrected number back into CurSyokenNo, so an unset broker
  // becomes 1 from here on.
  CurSyokenNo = Broker();
  return TeisuRec.SyokenName[CurSyokenNo - 1].Get();
}

std::string OrderBrokerUrl() {
  CurSyokenNo = Broker();
  return TeisuRec.SyokenUrl[CurSyokenNo - 1].Get();
}

int64_t OrderBalanceGet(OrderBalance which) { return BalanceOf(which); }

namespace {

// The window's account: filled, and of the data folder in use.
platform::Status AccountCheck() {
  const store::SubjectHolder& a = OrderState.AccountShown;
  if (!a.Filled()) return platform::Status::Error("発注画面の口座が決まっていません。書き込みませんでした。");
  if (platform::Status st = store::SubjectKindCheck(a.Subject(), store::SubjectKind::Account); !st) return st;
  return store::SubjectFolderCheck(a.Subject());
}

}  // namespace

// Checks the account first, then reads the text, and touches the record last, so a refused input
// changes nothing. An empty box is stored as 0.
platform::Status OrderBalanceStore(OrderBalance which, const std::string& text) {
  if (platform::Status st = AccountCheck(); !st) return st;
  const char* box = which == OrderBalance::Genkin ? "現金残高" : which == OrderBalance::MMF ? "債権残高" : "損益残高";
  int64_t v = 0;
  if (!Trim(NumberInputText(text)).empty()) {
    // The limits keep the value within 32 bits, so the cast below loses nothing.
    const platform::Result<int64_t> typed = ReadNumber(text, box, -INT32_MAX, INT32_MAX);
    if (!typed) return typed.status();
    v = typed.Value();
  }
  int32_t& slot = BalanceOf(which);
  const int32_t before = slot;
  // The save is given just a path and writes the record in memory, so the new value has to be in
  // place before it.
  slot = static_cast<int32_t>(v);
  platform::Status st = TeisuSave(TeisuFilePath);
  if (!st) slot = before;  // the value kept is the one stored last
  return st;
}

// ---- posting ------------------------------------------------------------------------

void OrderFeeSplit(int64_t feeWithTax, int32_t day, int32_t& tesuryo, int32_t& shohizei) {
  // The tax is what remains after the fee, so the two parts add up to the cell exactly. At a rate
  // of 10, 1099 gives 1099 - 99 = 1000 as the fee and 99 as the tax.
  const int64_t fee = OrderFeeWithoutTax(feeWithTax, day);
  tesuryo = static_cast<int32_t>(fee);
  shohizei = static_cast<int32_t>(feeWithTax - fee);
}

namespace {
// Thousands separators are dropped, and an empty cell reads as 0 without an error. Where empty and
// 0 must differ, as for the fee, the caller looks at the text itself.
platform::Result<int32_t> NumberOf(const std::string& text) {
  const std::string t = Trim(DelComma(text));
  if (t.empty()) return 0;
  return StrToIntStrict(t);
}
}  // namespace

platform::Result<int32_t> OrderPostDate(int row) {
  const std::string text = Trim(OrderGrid.Cell(HattyuDate, row));
  const std::string line = std::to_string(row) + "行：";
  if (text.empty()) return platform::Status::Error(line + "発注日がありません。", "発注日を記入してから記帳してください。");
  const int32_t day = StrToDay(text);
  if (day <= 1) return platform::Status::Error(line + BadDateMessage(text), "発注日を訂正してから記帳してください。");
  return day;
}

// Looks at the date, the shares and the fee in that order and returns the first fault. It reads
// the grid and fills nothing.
platform::Status OrderPostCheck(int row) {
  if (auto date = OrderPostDate(row); !date) return date.status();
  const std::string line = std::to_string(row) + "行：";
  auto kabusu = NumberOf(OrderGrid.Cell(Kabusu, row));
  if (!kabusu) return kabusu.status();
  if (kabusu.Value() == 0) return platform::Status::Error(line + "株数がありません。", "株数を記入してから記帳してください。");
  if (kabusu.Value() < 0)
    return platform::Status::Error(line + "株数「" + Trim(OrderGrid.Cell(Kabusu, row)) + "」は正しくありません。",
                                   "株数を訂正してから記帳してください。");
  // The fee is typed by the user: a line without one is not taken for a trade without fee.
  if (Trim(DelComma(OrderGrid.Cell(Tesuryo, row))).empty())
    return platform::Status::Error(line + "手数料がありません。",
                                   "手数料の欄をクリックして記入してから記帳してください（手数料のない取引は 0 と記入）。");
  return {};
}

platform::Status OrderToTamaFill(int row) {
  // A row outside the list returns success with nothing filled.
  if (row < 1 || row > OrderLineCount) return {};
  // The entry is dated and its fee split on the order date; a line without a
  // real one, without shares or without its fee is refused before anything
  // is filled.
  if (platform::Status st = OrderPostCheck(row); !st) return st;
  auto date = OrderPostDate(row);
  if (!date) return date.status();
  auto jika = NumberOf(OrderGrid.Cell(Jika, row));
  if (!jika) return jika.status();
  auto kabusu = NumberOf(OrderGrid.Cell(Kabusu, row));
  if (!kabusu) return kabusu.status();
  auto fee = NumberOf(OrderGrid.Cell(Tesuryo, row));
  if (!fee) return fee.status();
  // The book keeps the price in hundredths of a yen in 32 bits.
  const int64_t kabuka = int64_t{jika.Value()} * 100;
  // The product is made in 64 bits, so the test sees the true value. 21,474,836 yen still fits;
  // 21,474,837 gives 2,147,483,700 and is refused.
  if (kabuka > INT32_MAX || kabuka < INT32_MIN)
    return platform::Status::Error("時価 " + AddComma(std::to_string(jika.Value())) +
                                   " 円は玉帳に記帳できません（記帳できる株価は " +
                                   AddComma(std::to_string(INT32_MAX / 100)) + " 円までです）。");
  // the book of the account the window shows, whatever the account in hand says now
  if (platform::Status st = AccountCheck(); !st) return st;
  // AccountCheck has to come before this: with no account filled, OrderAccountShown answers 1 and
  // the line would go into that account's book.
  if (platform::Status st = TamaLoadAccount(OrderAccountShown()); !st) return st;
  if (platform::Status st = TamaRoomFor(1); !st) return st;

  const int w = TamaRecCount + 2;
  TamaRecClear(w);
  TamaRecordType& e = TamaRec(w);
  int32_t code = 0;
  // A code that is no number or does not fit 16 bits becomes 0; the line is still posted with its
  // name.
  if (!TryStrToInt(Trim(OrderGrid.Cell(Code, row)), code) || code < 0 || code > 65535) code = 0;
  e.Code = static_cast<uint16_t>(code);
  e.Name.Set(OrderGrid.Cell(Name, row));
  // Bit 1 marks 信用 and bit 2 marks 売, so a margin sale is 3. The texts must match whole: "買埋決裁"
  // sets no bit.
  uint8_t kubun = 0;
  if (Trim(OrderGrid.Cell(Kubun, row)) == "信用") kubun |= 1;
  if (Trim(OrderGrid.Cell(Baibai, row)) == "売") kubun |= 2;
  e.Kubun = kubun;
  e.YakujoDate = date.Value();
  e.Kabuka = static_cast<int32_t>(kabuka);
  e.Kabusu = kabusu.Value();
  int32_t tesuryo = 0, tax = 0;
  OrderFeeSplit(fee.Value(), e.YakujoDate, tesuryo, tax);
  e.Tesuryo = tesuryo;
  e.Shohizei = tax;
  e.Pstn = TamaPstnNewGet();
  TamaCurLine = TamaRecCount + 1;
  e.LineNo = TamaCurLine;
  // Set after the last refusal, so a line that is refused leaves these as they were.
  TamaCallerName = OpenerTag::OrderForm;
  TamaDispMode = 1;
  return {};
}
