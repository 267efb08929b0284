#pragma once
// The simulation-results book as the chart meets it: where a stock's results
// file lies, the file's first line and its trade lines, and the book's rows,
// capital and totals in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"

#pragma pack(push, 1)
// One row of the book: an entry and its exit (prices in hundredths of yen;
// an open row has exit date and price 0).
struct SimRecordRowType {
  int32_t EntryDate;
  int32_t EntryPrice;
  int32_t Shares;
  int32_t Direction;  // +1 long, -1 short
  int32_t ExitDate;
  int32_t ExitPrice;
};
#pragma pack(pop)
static_assert(sizeof(SimRecordRowType) == 24);
static_assert(offsetof(SimRecordRowType, ExitPrice) == 20);

constexpr int32_t SimRecordRowMax = 250;
constexpr int32_t SimDefaultCapital = 300000;

struct SimSeisekiStateType {
  // The folder of the results file chosen last (ends with "/").
  std::string WorkFolder;
  SimRecordRowType SimRecordRows[SimRecordRowMax + 1]{};  // 1..SimRecordCount
  int32_t SimRecordCount = 0;
  uint8_t SimRecordFlags = 0;  // 1: figures fixed (a new row takes the shares of the row before)
  int32_t SimShikin = 0;       // the book's capital; 0 = not known yet
  // Running totals of the book.
  double SimSonekiRuikei = 0, SimTotalA = 0, SimTotalB = 0, SimTotalC = 0, SimTotalD = 0;
  double SimKikanRuikei = 0, SimLossTotal = 0, SimMaxDrawDown = 0, SimRateTotal = 0, SimGridStep = 0;
  int32_t SimWinCount = 0, SimLossCount = 0;
  // The book window's capital, shares and date fields as their texts ("" = empty).
  std::string SimBookCapitalText, SimBookSharesText, SimBookDateText;
};
inline SimSeisekiStateType SimSeisekiState;
inline const app::StateReset SimSeisekiStateReset{"trade/SimSeiseki", [] { app::Renew(SimSeisekiState); }};
inline std::string& WorkFolder = SimSeisekiState.WorkFolder;
inline auto& SimRecordRows = SimSeisekiState.SimRecordRows;
inline int32_t& SimRecordCount = SimSeisekiState.SimRecordCount;
inline uint8_t& SimRecordFlags = SimSeisekiState.SimRecordFlags;
inline int32_t& SimShikin = SimSeisekiState.SimShikin;

// Base letter of the results files by the pair settings' record kind:
// "G", "W", "B", "D", or "" for the letterless base.
std::string SimBaseLetter();
// Path of the results file of entry `index` of the current list (stock mode);
// sets WorkFolder to its folder.
void SimSeisekiFileGet(int32_t index, std::string& path);

// Fields of one line of a results file (split at ",", nothing trimmed).
std::vector<std::string> SimCsvFields(const std::string& line);
// A first field that marks a results file ("ＳＩＭ" or "ＳＹＭ" in it).
bool SimHeaderMark(const std::string& field1);

enum class SimFileRead { Missing, Unreadable, Ok };
// The lines of a results file (UTF-8); Unreadable when the file is there but
// cannot be read.
SimFileRead SimSeisekiLines(const std::string& path, std::vector<std::string>& lines);

// One trade as the chart draws it (prices in hundredths; 0 = none).
struct SimTradeLine {
  int32_t EntryDate = 0, EntryPrice = 0, Direction = 0, ExitDate = 0, ExitPrice = 0;
};
// The trade lines of a results file: every line after the first that holds
// "買" or "売". A line without an arrow keeps the direction of the line
// before; the first such line takes `direction`.
std::vector<SimTradeLine> SimSeisekiTrades(const std::vector<std::string>& lines, int32_t direction);

// Capital of the book's capital field (commas removed); 300000 when empty or
// not a number.
int32_t SimBookCapital();
// Resets the book's running totals (a new first row).
void SimTotalsReset();
