#pragma once
// The broker's transaction-history CSV ("証券会社CSV売買読込"): every row
// parsed, ordered, costed, the partial fills of one order merged; then the
// book is backed up, cut from the file's first trade date on, and the rows
// are posted as new entries, the stocks' planned entries and the pair
// holdings updated, and closings linked to their openings. The book, the
// stock data and the pair holdings are written in one transaction or not at
// all; only then is the CSV moved into its report folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

constexpr int BrokerCsvRowMax = 1500;       // data rows of one file
constexpr int32_t BrokerCsvMerged = 999999;  // the trade date of a row merged into another

struct BrokerCsvRecordType {
  int32_t Suryo = 0;           // quantity
  int32_t Tanka = 0;           // unit price × 100
  int32_t UkewatashiDate = 0;  // settlement date
  int32_t YakujoDate = 0;      // trade date; BrokerCsvMerged for a merged row
  std::string Shubetsu;        // category
  std::string Torihiki;        // trade type
  std::string Meigara;         // stock name
  int32_t Code = 0;
  std::string Koza;            // "特定" or "一般"
  int64_t Shiharai = 0;        // paid by the customer, yen
  int64_t Uketori = 0;         // received by the customer, yen
  int64_t Zandaka = 0;         // balance, yen
  std::string Tekiyo;          // remarks
  int32_t KubunNo = 0;         // row kind number
  int32_t Tatebi = 0;          // opening date of a closing
  int32_t Tatene = 0;          // opening price × 100 of a closing
  int64_t Hiyo = 0;            // costs, yen
  int32_t RowNo = 0;           // the row's line in the file (the header line 1), for messages
};

// A price text: "---" 0; "x" x·100; "x.d" x·100 + d·10; "x.dd" x·100 + dd;
// more decimals 0. Fails for a text that is not a number.
platform::Result<int32_t> BrokerCsvPrice(const std::string& text);
// One data row.
platform::Status BrokerCsvParseRow(const std::string& row, BrokerCsvRecordType& r);
// The data rows of the file's lines (index 0 unused: the sorts' swap slot).
// The header and empty lines are skipped; ",,,,,,,,,,,," ends the data; a
// line may hold several rows joined by line feeds. More than
// BrokerCsvRowMax rows is refused.
platform::Result<std::vector<BrokerCsvRecordType>> BrokerCsvRead(const std::vector<std::string>& lines);

// The row kind numbers (and the sort codes of deposits, withdrawals and balances).
void BrokerCsvKubunSet(std::vector<BrokerCsvRecordType>& rows);
// Rows 1..n by trade date, then code, kind number and price; merged rows last.
void BrokerCsvRowSort(std::vector<BrokerCsvRecordType>& rows);
// The costs of each trade (64-bit).
void BrokerCsvCosts(std::vector<BrokerCsvRecordType>& rows);
// Partial fills of one order summed into the run's first row.
void BrokerCsvMerge(std::vector<BrokerCsvRecordType>& rows);
// The smallest trade date of rows 1..n that is not 0 (0 when none).
int32_t BrokerCsvCutDate(const std::vector<BrokerCsvRecordType>& rows);

// The settlement linking of the whole book in memory: closings and
// deliveries to their openings by the opening date and price the CSV
// remarks gave, cash sales and deliveries first in, first out.
void BrokerCsvLink();

// The backup copy of the book file `book` into "退避/" beside it, named with
// today's date ("-1", "-2", ... when taken); never replaces a file. Returns
// the name the copy takes once the import's save is in place: until then it
// stands under its pending name (TamaSaveCopyPending, TamaSaveCopyKeep). A
// failed copy leaves nothing.
platform::Result<std::string> BrokerCsvBackup(const std::string& book);

// The caption of the import's questions and messages.
inline constexpr const char* BrokerCsvCaption = "証券会社CSV売買読込";

struct BrokerCsvOutcome {
  int32_t Posted = 0;
  int32_t Removed = 0;
  int32_t CutDate = 0;    // entries from this trade date on were replaced
  bool NoTrades = false;  // the file held no trade: nothing was done
  bool Declined = false;  // the user kept the entries the import would remove: nothing was done
  // The book's backup in "退避/"; after a stop "" when it was removed (the
  // book file as it was), else where it stays.
  std::string BackupPath;
  std::string MovedTo;  // "" when the CSV stayed where it was
  // The book was saved but the CSV could not be moved: why ("" when moved or
  // left on purpose).
  std::string MoveError;
  bool Stopped = false;
};

// The whole import of the CSV at `path` into the open book `book` (the book
// the window shows; refused when the entries in memory are another's). `running` is
// tested before each step of the long loops (false: stopped, nothing
// written). On any failure the book in memory and every file are as they
// were. A missing file, a row that cannot be read (its line and text
// named), rows of a kind the import does not book (each named by its line
// and kind), or a row whose amount does not fit the book's fields, fails
// before anything changes. A file without trades changes nothing. Before entries
// are removed `ask` is told how many, from which date, and asked; No changes
// nothing. The backup, written after the question, goes again when the
// import stops or its save fails with the book file as it was; a failure
// says so, or names the backup when the book file may have changed.
platform::Result<BrokerCsvOutcome> BrokerCsvImport(const store::WriteSubject& book, const std::string& path,
                                                   platform::Asker& ask, const std::function<bool()>& running);
// The message after an import: what was removed, what was posted, where the
// backup and the file went.
std::string BrokerCsvReport(const BrokerCsvOutcome& out);
