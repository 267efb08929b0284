#pragma once
// Pieces the file imports of the results import window share: text cutting,
// strict numbers, the industry table, the valuation at the end of a stock,
// the saves of a stock (alone or in a run's batches) and the whole-file
// reports.
//
// Texts are UTF-8 inside; the files are Shift-JIS outside (converted on
// reading and writing by the file helpers).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Journal.h"
#include "platform/Status.h"
#include "store/ListIO.h"

namespace resimport {

inline bool Holds(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }
inline bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
// Text before the first `sub` (all of s when absent).
std::string Before(const std::string& s, const std::string& sub);
// Text after the first `sub` ("" when absent).
std::string After(const std::string& s, const std::string& sub);
// Text after the first `sub` (all of s when absent).
std::string AfterOr(const std::string& s, const std::string& sub);
// Text between the first `a` and the next `b` (to the end without `b`; "" without `a`).
std::string Between(const std::string& s, const std::string& a, const std::string& b);
// Drops the first n Shift-JIS bytes (whole characters; a double-byte character
// that straddles the cut goes with it).
std::string DropSjisBytes(const std::string& s, size_t n);

// A strict integer: the text after deleting commas and double quotes and
// trimming; anything else is a failure naming the text.
platform::Result<int32_t> IntOf(const std::string& raw);

// The strict numbers of one text being read. A text that must be a number and
// is none gives 0 and is kept as the reading's failure (the first one only);
// the reader stops at its next step and the run turns the failure into
// NumberMessage, storing nothing of that text.
class NumberReader {
 public:
  // `quotes`: double quotes are dropped before reading (the exports quote
  // some numbers); without it a quote makes the text no number.
  explicit NumberReader(bool quotes = true) : quotes_(quotes) {}
  int32_t Int(const std::string& raw);
  double Float(const std::string& raw);
  // A number that was read but is out of its field's range, or another text
  // that must have been a number.
  void Fail(const std::string& text);
  bool Failed() const { return failed_; }
  const std::string& Text() const { return text_; }

 private:
  bool quotes_;
  bool failed_ = false;
  std::string text_;
};

// Trunc toward zero, saturated to 32 bits.
int32_t Trunc32(double v);

// "<file>：<code> <name>：数値でない「text」があるため読込を終了しました。"
platform::Status NumberMessage(const std::string& file, int32_t code, const std::string& name, const std::string& text);

// The exchange's 33-industry code to the program's industry number.
std::optional<uint8_t> IndustryNo(int32_t tseCode);

// Capital or employees: up to 32,700 as is, else minus hundreds.
inline int32_t Hundreds32700(int64_t v) {
  return v <= 32700 ? static_cast<int32_t>(v) : -static_cast<int32_t>(v / 100 > INT32_MAX ? INT32_MAX : v / 100);
}

// Old margin text of a list entry's low three Torihiki bits: "？ " for 0 and
// for mixed bits, "現物", "貸借", "信用".
std::string MarginText(uint8_t torihiki);
// Sets one margin class (1 現物, 2 貸借, 4 信用) and clears the other two.
inline uint8_t MarginSet(uint8_t torihiki, uint8_t cls) {
  return static_cast<uint8_t>((torihiki & ~(1 | 2 | 4)) | cls);
}

// Lets the window handle its events (drawing, Pause, Esc), a batch of the run
// open or not: the window's pump runs a level up (platform::ProcessMessages),
// where a save another window or a timer makes is its own, never held in the
// run's batch (platform/Journal.h).
inline void PumpWindow(const std::function<void()>& pump) {
  if (pump) pump();
}

// Sort, tidy and sort both halves of GyosekiBuf.
void SortTidyBoth();
// The end of a stock, entry `index` of the list in hand that a run walks:
// expected price, then grading (into that entry) and points of the newer
// half with its newest BPS into the stock data (no half: points 0).
void ValuationEnd(int32_t index);

// Saves the current stock in one transaction: its results rows (when
// `rows`), MeigaraData under `code`, and the list entry `index` (when
// 1..MeigaraCount). After the commit `moveFrom` (when not empty) is moved to
// `moveTo`, replacing a file there; a move that fails is the result (the
// stock stays saved, the file stays where it was).
platform::Status StockCommit(int32_t code, int32_t slot, int32_t index, bool rows, const std::string& moveFrom = "",
                             const std::string& moveTo = "");
// The stocks of a run saved in batches, so that a long run does not flush
// every stock on its own. Each stock's records (as StockCommit writes them)
// join the open batch whole; the batch commits in one step when due and at
// the end, and its transaction is open only while it holds stocks. A stock's
// file moves only after the commit that wrote the stock. A stock whose save
// fails drops the batch held so far: none of its stocks is written or moved,
// and their list entries in memory are put back. A batch that is not
// committed is dropped the same way.
class StockBatch {
 public:
  StockBatch();
  ~StockBatch();
  StockBatch(const StockBatch&) = delete;
  StockBatch& operator=(const StockBatch&) = delete;
  // Adds the current stock: its results rows (when `rows`), MeigaraData under
  // `code`, and the list entry `index` (when 1..MeigaraCount), whose value
  // before the stock was read is `before`; `moveFrom` (when not empty) moves
  // to `moveTo` after the commit.
  platform::Status Add(int32_t code, int32_t slot, int32_t index, bool rows, const MeigaraRecordType& before,
                       const std::string& moveFrom = "", const std::string& moveTo = "");
  // A second since the last commit, or many stocks held.
  bool Due() const;
  // Stocks are held (their transaction is open).
  bool Open() const { return tx_ != nullptr; }
  // Commits the stocks held (nothing held: nothing to do), then moves their
  // files. `written` tells whether the stocks were written (true also when a move failed afterwards: the
  // stocks stay saved, the file stays where it was, the first failed move is
  // the result).
  platform::Status Commit(bool& written);

 private:
  void Drop();
  std::unique_ptr<platform::Transaction> tx_;
  std::vector<std::pair<int32_t, MeigaraRecordType>> entries_;
  std::vector<std::pair<std::string, std::string>> moves_;
  std::chrono::steady_clock::time_point last_;
};
// Moves a file, replacing one at the target in one step (a file there is
// never removed first; a symbolic link there stays, the file goes where it
// leads), to another disk as well (platform::RenameFile). A failure names
// the file; the file then stays where it was, and the target as it was.
platform::Status MoveReplacing(const std::string& from, const std::string& to);
// The files of a folder by their lower-case names (one look at the folder).
class FolderNames {
 public:
  // The folder's files matching the pattern; a folder that cannot be listed
  // (missing, an I/O error, no descriptor left) fails naming it, so that a
  // run never takes it for a folder without files.
  static platform::Result<FolderNames> Of(const std::string& folder, const std::string& pattern);
  // The file's path when the folder holds it (whatever the case), else "".
  std::string Path(const std::string& name) const;

 private:
  explicit FolderNames(const std::string& folder) : folder_(folder) {}
  std::string folder_;
  std::vector<std::pair<std::string, std::string>> names_;  // sorted by lower-case name
};
// A report replaced whole in one step; no lines removes an old one.
platform::Status ReportReplace(const std::string& path, const std::vector<std::string>& lines);

}  // namespace resimport
