#pragma once
// The portfolio: the open positions of one position-book account taken from
// the trade records of the held stocks, valued at the close of a reference
// day, totalled by kind with the account's cash, MMF and realised balances,
// and measured against the 2 % and 6 % rules. The build works on plain
// inputs (PortFolioBuild) and gives the grid as a row model; PortFolioMake
// loads them from the current list, the price store and the trade records.
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/BaibaiIO.h"

namespace pfcol {
constexpr int No = 0, Code = 1, Name = 2, Kubun = 3, Kabusu = 4, Date = 5, Kabuka = 6, Shikake = 7, Jika = 8,
              JikaSogaku = 9, Soneki = 10, SonekiPct = 11, Nenritsu = 12, Stop = 14, Risk = 15, RiskPct = 16,
              Order = 17, Count = 18;
}

// Sums of one kind of position, in yen (64-bit, as the trade window's).
struct PortFolioSumRecordType {
  int64_t Kabusu = 0, Shikake = 0, Jika = 0, Soneki = 0, Risk = 0;
};

// One stock as the build needs it.
struct PortFolioStock {
  int32_t Code = 0;
  std::string Name;
  uint8_t Hoyu = 0;
  int32_t Price = 0;       // close at the reference bar (yen)
  int32_t NewestDate = 0;  // date of the newest loaded bar
  BaibaiRecordType Block[BaibaiBlockSize + 1]{};
};
// The account as the build needs it.
struct PortFolioAccount {
  int32_t No = 1;  // 1..7
  std::string Name;
  int64_t Genkin = 0, MMF = 0, Soneki = 0;
};

struct PortFolioStateType {
  int32_t PortFolioRowCount = 0;
  int64_t PortFolioTotalEntry = 0, PortFolioTotalMarket = 0, PortFolioRiskBase = 0;
  PortFolioSumRecordType GenbutuBuySum, SinyoBuySum, SinyoSellSum;
  TextGrid PortFolioGrid{pfcol::Count, 1};
  int32_t ReferenceDate = 0;
  PortFolioAccount Account;
  // The edits of the window.
  std::string Kouzamei, KijyunDate, Caption;
  std::string KozaGenkin, KozaMMF, KozaShikin, KozaSoneki;
  std::string Percnt2, Percnt6, RiskTTL, ShikinYoyuu;
  // Where the positions come from, told when the account has none (empty
  // otherwise): the book's entries are not the portfolio's.
  std::string Notice;
  std::string PrintFontName = "ＭＳ ゴシック";
  int32_t PrintFontSize = 10;
};
inline PortFolioStateType PortFolioState;
inline const app::StateReset PortFolioStateReset{"trade/Portfolio", [] { app::Renew(PortFolioState); }, app::AtFolderChange::LetGoAll()};
inline int32_t& PortFolioRowCount = PortFolioState.PortFolioRowCount;
inline int64_t& PortFolioTotalEntry = PortFolioState.PortFolioTotalEntry;
inline int64_t& PortFolioTotalMarket = PortFolioState.PortFolioTotalMarket;
inline int64_t& PortFolioRiskBase = PortFolioState.PortFolioRiskBase;
inline PortFolioSumRecordType& GenbutuBuySum = PortFolioState.GenbutuBuySum;
inline PortFolioSumRecordType& SinyoBuySum = PortFolioState.SinyoBuySum;
inline PortFolioSumRecordType& SinyoSellSum = PortFolioState.SinyoSellSum;
inline TextGrid& PortFolioGrid = PortFolioState.PortFolioGrid;

// Whether a stock enters the build (its marks; codes 1001 and 1011 never).
bool PortFolioStockCounts(int32_t code, uint8_t hoyu);
// What the window tells when the account has no position: the positions are
// those of the trade records of the held stocks, and where to enter them.
std::string PortFolioNoPositionText(const PortFolioAccount& account);
// Builds the grid and the edits from plain inputs.
void PortFolioBuild(const std::vector<PortFolioStock>& stocks, const PortFolioAccount& account, int32_t referenceDate);
// The account of the settings record (any value outside 2..7 reads 1).
PortFolioAccount PortFolioAccountOf(int32_t accountNo);
// Loads the stocks of the current list that enter the build, on daily bars at
// CurBarIndex (0 reads 1000), and builds for CurAccountNo. Their bars and
// trade records are read apart: the list position, the bar kind, the bars and
// the trade records in memory stay as they were.
platform::Status PortFolioMake();
// The reference date of the build: the date of bar CurBarIndex, else the
// newest date of the price store (0 without one); a store header that cannot
// be read is the failure, naming the file.
platform::Result<int32_t> PortFolioReferenceDate();

// F2: the next account with a book name; fails (the account stays) when no
// account has one.
platform::Status PortFolioNextAccount();
// Balance corrections typed by the user: 0 cash, 1 MMF, 2 realised profit.
// The settings record is saved; an answer that is no number changes nothing.
struct PortFolioBalancePrompt {
  std::string Caption, Prompt;
};
PortFolioBalancePrompt PortFolioBalancePromptOf(int kind);
platform::Status PortFolioBalanceSet(int kind, const std::string& answer);
// F5 発注表示: column 17 titled, columns 1..17 of the last row emptied.
void PortFolioOrderColumn();
// F11: prints the grid rows 0..PortFolioRowCount, further pages as needed.
// A print dialog the user cancels is told through `ask` and is no failure.
platform::Status PortFolioPrint(platform::Asker& ask);
// The grid click: the code of a row when the click is on columns 0..2.
int32_t PortFolioCodeAt(int col, int row);
