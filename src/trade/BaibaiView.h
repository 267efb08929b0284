#pragma once
// The trade record window's rows: the five buys and five sells of the current
// stock's block (BaibaiBlock, store/BaibaiIO.h) with cost, profit, percent
// and annual percent against the close of the last bar shown, the totals per
// side and the grand total; the edits of a row and the window's commands.
// The window draws what BaibaiDispBuild gives and sends the user's answers to
// the functions here.
#include <cstdint>
#include <string>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/BaibaiIO.h"
#include "trade/BaibaiState.h"

// What the figures are taken against.
struct BaibaiInputs {
  int32_t Close = 0;       // close of the last bar shown (yen)
  int32_t NewestDate = 0;  // date of the newest loaded bar
  int32_t Today = 0;
  int32_t Tani = 0;        // trading unit of the stock
};
// For the window's stock `shown`: its close at the chart's last bar shown and
// its newest date, from its own bars (the bars in memory when they are its,
// else read apart), the clock and its list entry's trading unit. Bars that
// cannot be read give no close (0).
BaibaiInputs BaibaiInputsOf(const store::WriteSubject& shown);

struct BaibaiRowView {
  std::string Kabuka, Hizuke, Nissu, Kabusu, Shinyo, Cost, Rieki, Percent, Nenritsu, Koza;
  bool Syukei = false;  // 集計加算
  bool Solid = false;   // 描線
  bool Booked = false;  // 玉帳済
};
struct BaibaiSideTotals {
  std::string Avg, Kabusu, Cost, Rieki;
  int64_t CostSum = 0, KabusuSum = 0, RiekiSum = 0;  // hundredths of yen, shares
};
struct BaibaiView {
  BaibaiRowView Rows[11];  // 1..10
  BaibaiSideTotals Buy, Sell;
  std::string GrandTotal;
};

// Profit of one share in hundredths of yen against the close c (yen); p is
// negative for a sell.
int64_t BaibaiUnitProfit(int64_t p, int32_t c);
// The bare name of account k's book file (1..7); "" for 0; `keep` otherwise.
std::string BaibaiKozaName(int32_t k, const std::string& keep = "");

// Sorts both sides, clears entries without a price and builds the rows.
BaibaiView BaibaiDispBuild(const BaibaiInputs& in);

// ---- row edits (k = 1..10); each fails with the reason and changes nothing
// when the answer does not convert ----------------------------------------------
// The price prompt's default: the row's price without commas, or the close.
std::string BaibaiPriceDefault(int32_t k, const BaibaiInputs& in);
platform::Status BaibaiPriceSet(int32_t k, const std::string& answer, const BaibaiInputs& in);
platform::Status BaibaiDateSet(int32_t k, const std::string& answer);
// False when the count was refused: a count the record cannot hold is told
// through `ask` (under kBaibaiCaption) and the row keeps its count.
platform::Result<bool> BaibaiKabusuAnswer(int32_t k, const std::string& answer, platform::Asker& ask);
void BaibaiKozaSet(int32_t k);
void BaibaiKozaCycle(int32_t k);
void BaibaiShinyoToggle(int32_t k);
void BaibaiSyukeiSet(int32_t k, bool on);
void BaibaiSolidSet(int32_t k, bool on);
void BaibaiLineErase();  // 消線
void BaibaiLineAll();    // 描線 for every row

// ---- window commands ----------------------------------------------------------------
// Creation of the window: the entry date from the last bar shown of the
// window's stock.
void BaibaiEntryDateInit(const store::WriteSubject& shown);
void BaibaiNextDayToggle(const store::WriteSubject& shown);
// The header's current price typed by the user (the figures keep the close).
platform::Status BaibaiJikaSet(const std::string& answer);

// Captions of the seven mark items ("SyoyuMeigara" .. "CMeigara") for list entry marks.
std::string BaibaiMarkCaption(int item, uint8_t hoyu);  // item 0..6
// Captions after a mark command (F4..F10 as item 0..6) on the new marks; the
// formerly-held item too (item 3), and the chart's 元保有 item when it changes.
struct BaibaiMarkCaptions {
  std::string Item, Moto, ChartMoto;
};
BaibaiMarkCaptions BaibaiMarkCommandCaptions(int item, uint8_t hoyu);

// The own channel width and safety-zone multiplier of the window's stock's
// list entry (found by its code in the list in hand; none when the list does
// not hold it).
struct BaibaiOwnBox {
  bool Checked = false;
  std::string Caption, Text;
};
BaibaiOwnBox BaibaiChannelOpen(const store::WriteSubject& shown);  // also makes a common width negative
BaibaiOwnBox BaibaiChannelCheck(const store::WriteSubject& shown, bool checked);
platform::Status BaibaiChannelAnswer(const store::WriteSubject& shown, const std::string& answer);  // 1..100
BaibaiOwnBox BaibaiSafetyOpen(const store::WriteSubject& shown);
BaibaiOwnBox BaibaiSafetyCheck(const store::WriteSubject& shown, bool checked);
platform::Status BaibaiSafetyAnswer(const store::WriteSubject& shown, const std::string& answer);  // 0.1..10.0
// Saves the window's stock's list entry (the master list at its code);
// nothing when the list in hand does not hold it.
platform::Status BaibaiListEntrySave(const store::WriteSubject& shown);

// 玉記帳: fills the entry window's working copy from record k (1..3, 6..8) and
// remembers the booking; false when the row is empty (nothing happens).
// The caller has opened the book on the entry's account.
bool BaibaiBookingPrepare(int32_t k, int32_t code, const std::string& name);
// True when the pending booking's entry is now in the book: its record is
// marked 玉帳済 and the block saved for the window's stock. Nothing when none
// is pending, or it was another stock's.
platform::Result<bool> BaibaiBookingSettle(const store::WriteSubject& shown);

// The stock the window is filled for when it opens: the owner of the block in
// hand (the chart read it for the stock it shows), else the current stock.
int32_t BaibaiShownCode();
// That stock filled into the window's holder, with the slot of its bars.
void BaibaiShownFill(store::SubjectHolder& holder);
// Fails, saying why, while the list position names another stock than the
// window's: a command handed on to "the current stock" (the list's marks, the
// order window, the results book) would act on that other one.
platform::Status BaibaiShownCheck(const store::WriteSubject& shown);
// F11 記録消去 after the confirmation: the block of the window's stock
// cleared and written, when the window shows that code and the list position
// names it (else refused, nothing cleared).
platform::Status BaibaiDeleteAll(const store::WriteSubject& shown, int32_t windowCode);
