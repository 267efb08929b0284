#pragma once
// The book CSV: the entries of the book on show written as a text file of
// the book's own comma-separated format, and such a file read back into a
// new account book with its settlement and delivery links rebuilt.
//
// A line per entry: trade date, code, name, kind word, price, shares, the six
// costs and, for a closing trade whose link names an entry, "建日:" with the
// opening's date and "　建値:" with its price. A name holding "," or '"' is
// written quoted and read back whole; lines without quotes read as they are.
#include <cstdint>
#include <string>
#include <vector>

#include "book/TamaRecord.h"
#include "platform/Status.h"

extern const char* const TamaCsvHeaderLine;

// The kind of a trade word of column 4 (trimmed first); -1 for a word the
// book does not know.
int TamaCsvKindOf(const std::string& word);

// The CSV line of one entry (UTF-8, without line end).
std::string TamaCsvLineOf(const TamaRecordType& r);

// The ids the book grid lists, in row order, each once: the hidden id column
// of every row that shows an entry (summary and label rows list none).
std::vector<int32_t> TamaCsvGridIds();

// The file's lines: the header, then the entries of `ids` in this order.
std::vector<std::string> TamaCsvLines(const std::vector<int32_t>& ids);

// Writes the lines as a Shift-JIS text file in one step.
platform::Status TamaCsvWrite(const std::string& path, const std::vector<int32_t>& ids);

// The fields of one line: separated by `sep`; with "," a field in double
// quotes may hold the separator and doubled quotes.
std::vector<std::string> TamaCsvSplit(const std::string& line, char sep);

// One line of a book CSV (the file's line number `lineNumber`) into an
// entry: empty when taken, else what is wrong with it, named by its line: an
// unknown kind word (or none on a stock's line), a code, date or amount that
// cannot be read, an opening price after "建値" that cannot be read, or an
// entry the book cannot hold (TamaEntryFault).
std::string TamaCsvLineRead(const std::string& line, char sep, size_t lineNumber, TamaRecordType& r);

// Reads the lines of a book CSV into entries (cleared, LineNo and ids not
// set). A file with any line it cannot take is refused whole, each such
// line named; so is one of more entries than a book holds. `out` is empty
// after a refusal.
platform::Status TamaCsvParse(const std::vector<std::string>& lines, std::vector<TamaRecordType>& out);

// Rebuilds the links of entries 1..TamaRecCount from the opening date and
// price that imported closings carry (Yobiint8, Yobiint9). Each pair gets one
// share count on both sides: the shares the closing takes from the opening,
// bounded by what each side has left. The file names only a closing's first
// opening: the shares it leaves unlinked are taken from the other openings of
// the stock, oldest first, and a delivery (品渡) takes the held shares it hands
// over the same way. Returns the closings whose shares could not all be linked.
int TamaCsvLinksRebuild();

// The account slot a new book may take: the first of 1..7 other than
// `current` whose book file is missing or holds no entries; 0 when none; a
// failure, naming the file, when a book file cannot be looked at.
platform::Result<int> TamaCsvFreeSlot(int current);

// The name of the new book from the chosen file: the file's name up to its
// first "."; fails for a name that would leave the book folder (a path
// separator, "..", ":", a control character) or is empty.
platform::Result<std::string> TamaCsvBookName(const std::string& csvPath);

// Reads the CSV into a new account book: a free slot becomes the current
// account with the new book file (data folder "玉帳記録/" + name + ".TAM"),
// the entries get ids 1.. and line numbers, the links are rebuilt and the
// book is saved. Any failure leaves the account, the settings in memory and
// the book as they were.
// The book and the settings are saved in one transaction. `unlinked`, when
// given, receives the count of closings whose links the file could not give
// in full.
platform::Status TamaCsvImport(const std::string& csvPath, int* unlinked = nullptr);
