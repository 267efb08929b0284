#pragma once
// The simulation-results book as the chart meets it: where a stock's results
// file lies, the file's first line and its trade lines, and the book's rows
// and capital in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

#pragma pack(push, 1)
// One row of the book: an entry and its exit (prices in hundredths of yen;
// an open row has exit date and price 0).
struct SimRecordRowType {
  int32_t ShikakeDate;    // entry day (0 = none)
  int32_t ShikakeKabuka;  // entry price in hundredths (0 = none)
  int32_t Kabusu;         // shares
  int32_t Baibai;         // +1 long, -1 short
  int32_t KessaiDate;     // exit day; 0 = open
  int32_t KessaiKabuka;   // exit price in hundredths; 0 = open
};
#pragma pack(pop)
static_assert(sizeof(SimRecordRowType) == 24);
static_assert(offsetof(SimRecordRowType, KessaiKabuka) == 20);

constexpr int32_t SimRecordRowMax = 250;
constexpr int32_t SimDefaultCapital = 300000;

struct SimSeisekiStateType {
  // The folder of the results file chosen last (ends with "/").
  std::string WorkFolder;
  SimRecordRowType SimRecordRows[SimRecordRowMax + 1]{};  // 1..SimRecordCount
  int32_t SimRecordCount = 0;
  uint8_t SimRecordFlags = 0;  // 1: figures fixed (a new row takes the shares of the row before)
  int32_t SimShikin = 0;       // the book's capital; 0 = not known yet
  // The book window's capital, shares and date fields as their texts ("" = empty).
  std::string SimBookCapitalText, SimBookSharesText, SimBookDateText;
};
inline SimSeisekiStateType SimSeisekiState;
inline const app::StateReset SimSeisekiStateReset{"trade/SimSeiseki", [] { app::Renew(SimSeisekiState); }, app::AtFolderChange::LetGoAll()};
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
// cannot be read, or cannot be looked at (it is not Missing then), with the
// failure (the file and its cause) in `failure` when one is given; `seen`
// gets what the file read is (store::HeldTextRead), when one is given.
SimFileRead SimSeisekiLines(const std::string& path, std::vector<std::string>& lines,
                            platform::Status* failure = nullptr, store::FileSeen* seen = nullptr);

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

// ---- the results files of the book window ---------------------------------------------------

// File number of a pair's results: the pair code (A x 10000 + B) with the
// smaller code first, so both orientations of a pair share one file.
int32_t SimPairFileNumber(int32_t pairCode);
// Path of the results file of `number` (a stock code, or a pair's file number
// when `spread`) for the current base:
//   stock  "ＳＩＭ成績Ｇ/" code "G.CSV" .. "ＳＩＭ成績/" code ".CSV"
//   spread "鞘成績Ｇ/" pair "G.CSV" .. pair ".CSV" in the data folder itself.
std::string SimSeisekiPathOf(bool spread, int32_t number);
// The base as the book window's base button shows it: "G", "W", "B", "D" or " □".
std::string SimBaseButtonText();

// Trade rows a results file holds at most; later rows are not read.
constexpr int32_t SimFileRowMax = SimRecordRowMax;

enum class SimLoadResult {
  Missing,     // no file
  Unreadable,  // there but cannot be read (the file's Failure says why)
  Empty,       // no text: nothing but empty lines
  NotResults,  // first field without "ＳＩＭ" / "ＳＹＭ" (stock mode), an empty first line before text
  OtherStock,  // names another stock (stock mode)
  NoHeading,   // second line is no heading line (stock mode)
  BadDate,     // a trade line's entry or exit date names no day (the file's BadDate says where)
  Ok,
};

// Where a results file holds a date that names no day: its line (1-based) and text.
struct SimBadDate {
  int32_t Line = 0;
  std::string Text;
};

// A stock-mode results file as read: the first line's fields and the trade rows.
struct SimStockFileType {
  bool Fixed = false;             // "ＳＩＭ固定"
  std::string Code, Name, Shares, Capital, Date, Sekisan, SonGiri, Simple, Compound;
  std::vector<SimRecordRowType> Rows;
  bool Truncated = false;         // trade lines past SimFileRowMax were left unread
  SimBadDate BadDate;             // with SimLoadResult::BadDate: nothing else is read
  platform::Status Failure;       // with SimLoadResult::Unreadable: the file and the cause
  store::FileSeen Seen;           // the file as read (not there: Missing)
};
// Reads a stock-mode file of stock `code`. Nothing is deleted: a file that is
// not this stock's book is left where it is and the result says why. A trade
// line whose entry or exit date names no day refuses the file (BadDate): a
// row read without its entry date would be dropped by the next save.
SimLoadResult SimStockFileRead(const std::string& path, const std::string& code, SimStockFileType& out);

// A spread-mode results file as read: the first line's fields and each trade
// line's cells in the 25 columns of the book's grid (as written, untrimmed).
struct SimSayaFileType {
  bool OldLayout = false;  // first field "鞘取ＳＩＭ": no leg P&L columns
  std::string Date, CodeA, NameA, SharesA, CodeB, NameB, SharesB, Capital, CalcDate, YearRatio, Simple, Compound;
  std::vector<std::vector<std::string>> Rows;
  bool Truncated = false;
  SimBadDate BadDate;        // with SimLoadResult::BadDate: nothing else is read
  platform::Status Failure;  // with SimLoadResult::Unreadable: the file and the cause
  store::FileSeen Seen;      // the file as read (not there: Missing)
};
constexpr int SimSayaColCount = 25;
SimLoadResult SimSayaFileRead(const std::string& path, SimSayaFileType& out);

// Replaces the results file with `lines` in one step (its folder made when
// missing): a failed save keeps the file as it was. Written through
// store::HeldTextWrite: refused, the file as it was, when `book` (what the
// book was filled for) left that file unread, or when it changed since the
// book read it (or since the book found it absent).
platform::Status SimSeisekiWrite(const store::WriteSubject& book, const std::string& path,
                                 const std::vector<std::string>& lines);
// The B base keeps one dated copy of its file a day: "退避/" beside the file,
// named file + "YYMMDD" of `today` + extension. True when a copy was made.
platform::Result<bool> SimBaseDailyCopy(const std::string& path, int32_t today);
