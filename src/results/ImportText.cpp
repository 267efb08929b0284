/*
 * Gives the import runs their common steps, from raw text to saved records. Text helpers cut
 * fields out and the number readers turn them into values. The rows then sit in the shared
 * GyosekiBuf and MeigaraData, where they are sorted, tidied and valued before saving. StockCommit
 * saves one stock at once, while StockBatch gathers several into one transaction and can put their
 * list entries back. In both, source files are moved only after the records are committed.
 */
#include "results/ImportText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "results/GyosekiCalc.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/TextAdm.h"

namespace resimport {

std::string Before(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? s : s.substr(0, p);
}
// Unlike Before and AfterOr, which hand back the whole text when the mark is missing, this gives
// an empty one.
std::string After(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? std::string() : s.substr(p + sub.size());
}
std::string AfterOr(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? s : s.substr(p + sub.size());
}
// The end mark is searched for only behind the start mark, so both may be the same: "a|b|c" with
// "|" twice gives "b". Without an end mark the rest of the text is taken.
std::string Between(const std::string& s, const std::string& a, const std::string& b) {
  const size_t p = s.find(a);
  if (p == std::string::npos) return "";
  const size_t q = s.find(b, p + a.size());
  return q == std::string::npos ? s.substr(p + a.size()) : s.substr(p + a.size(), q - p - a.size());
}
// Counts n in Shift-JIS widths but cuts s between whole characters. A character that straddles the
// limit goes entirely: with two characters of width 2, n = 3 drops both.
std::string DropSjisBytes(const std::string& s, size_t n) {
  size_t pos = 0, bytes = 0;
  while (pos < s.size() && bytes < n) {
    size_t len = 1;
    bytes += static_cast<size_t>(platform::SjisCharWidth(s, pos, &len));
    // Steps at least one byte, as a length of 0 would loop forever.
    pos += len == 0 ? 1 : len;
  }
  return s.substr(pos);
}

namespace {
std::string Clean(const std::string& raw, bool quotes) {
  return Trim(quotes ? DelSubStr(DelComma(raw), "\"") : DelComma(raw));
}
platform::Status NotANumber(const std::string& raw) {
  return platform::Status::Error("数値でない「" + raw + "」があります。");
}
}  // namespace

platform::Result<int32_t> IntOf(const std::string& raw) {
  int32_t v = 0;
  if (!TryStrToInt(Clean(raw, true), v)) return NotANumber(raw);
  return v;
}

// A failure yields 0, which looks like a real value, so the caller has to ask the reader
// afterwards whether anything failed.
int32_t NumberReader::Int(const std::string& raw) {
  int32_t v = 0;
  if (TryStrToInt(Clean(raw, quotes_), v)) return v;
  Fail(raw);
  return 0;
}
double NumberReader::Float(const std::string& raw) {
  double v = 0;
  // An infinity or NaN counts as a failure even if the conversion accepts it.
  if (TryStrToFloat(Clean(raw, quotes_), v) && std::isfinite(v)) return v;
  Fail(raw);
  return 0;
}
void NumberReader::Fail(const std::string& text) {
  // The first bad text is kept for the message; later ones don't replace it.
  if (failed_) return;
  failed_ = true;
  text_ = text;
}

// Cuts toward zero (-2.7 gives -2) and clamps to the int32_t range first, because casting a double
// outside that range is undefined. NaN and infinities give 0.
int32_t Trunc32(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

platform::Status NumberMessage(const std::string& file, int32_t code, const std::string& name, const std::string& text) {
  return platform::Status::Error(platform::PathLeaf(file) + "：" + std::to_string(code) + " " + name +
                                 "：数値でない「" + text + "」があるため読込を終了しました。");
}

std::optional<uint8_t> IndustryNo(int32_t c) {
  static const struct {
    int tse;
    uint8_t no;
  } k[] = {{50, 21},   {1050, 22}, {2050, 23}, {3050, 24}, {3100, 25}, {3150, 26}, {3200, 27}, {3250, 28}, {3300, 29},
           {3350, 30}, {3400, 31}, {3450, 32}, {3500, 33}, {3550, 34}, {3600, 35}, {3650, 36}, {3700, 37}, {3750, 38},
           {3800, 39}, {4050, 40}, {5050, 51}, {5100, 52}, {5150, 53}, {5200, 54}, {5250, 55}, {6050, 61}, {6100, 62},
           {7050, 71}, {7100, 72}, {7150, 73}, {7200, 74}, {8050, 81}, {9050, 91}};
  // Only exact codes match: 3050 gives 24, 3051 gives nothing.
  for (const auto& e : k)
    if (e.tse == c) return e.no;
  return std::nullopt;
}

std::string MarginText(uint8_t t) {
  // Only the low three bits count, so 9 reads as 1. Combinations such as 3 fall to the unknown
  // text.
  switch (t & 7) {
    case 1: return "現物";
    case 2: return "貸借";
    case 4: return "信用";
    default: return "？ ";
  }
}

// GyosekiSort takes the first and last row of a half, GyosekiTidy the offset before it. Sorting
// again at the end leaves the rows in order whatever tidying did to them.
void SortTidyBoth() {
  GyosekiSort(1, 100);
  GyosekiSort(101, 200);
  GyosekiTidy(0);
  GyosekiTidy(100);
  GyosekiSort(1, 100);
  GyosekiSort(101, 200);
}

void ValuationEnd(int32_t index) {
  const GyosekiSubject walked = GyosekiSubjectAt(index);
  YosouKabukaCalc(walked);
  // Rows 200 and 100 are the last of their halves, and a Kessanki of 0 there means the half has no
  // row to value, so the rows must be sorted beforehand. Consolidated rows win over
  // non-consolidated ones. With neither, the points become 0 and Bps keeps its value.
  if (GyosekiBuf[200].Kessanki != 0) {
    GyosekiSeisekiUpdate(walked, 200, 101);
    MeigaraData.WariyasuPoint = static_cast<uint16_t>(WariyasuPointCalc(walked, "連"));
    MeigaraData.Bps = GyosekiBuf[200].Bps;
  } else if (GyosekiBuf[100].Kessanki != 0) {
    GyosekiSeisekiUpdate(walked, 100, 1);
    MeigaraData.WariyasuPoint = static_cast<uint16_t>(WariyasuPointCalc(walked, "単"));
    MeigaraData.Bps = GyosekiBuf[100].Bps;
  } else {
    MeigaraData.WariyasuPoint = 0;
  }
}

platform::Status MoveReplacing(const std::string& from, const std::string& to) {
  const std::string message = "「" + platform::PathLeaf(from) + "」を移動できません。";
  for (const std::string& end : {from, to})
    if (platform::Status st = platform::FolderWriteCheck(end); !st) return st;
  if (auto s = platform::ForceDirectories(platform::FolderOfPath(to)); !s)
    return platform::Status::Error(message, s.Text());
  // The platform's move: a file at the target replaced in one step, a link
  // there kept, another disk's move whole or not at all.
  const platform::Status st = platform::RenameFile(from, to);
  if (st) return {};
  if (st.SystemError() != 0) return platform::Status::FileError(message, from + " → " + to, st.SystemError());
  return platform::Status::Error(message, st.Text());
}

namespace {
// The records of the stock a run has in hand: its results rows (when
// `rows`), its stock data and its entry `index` of the list in hand (when
// 1..MeigaraCount), each refused when it is another stock's.
platform::Status StockWrite(int32_t code, int32_t slot, int32_t index, bool rows) {
  // the stock the run walks now, not the shared current one
  const store::WriteSubject stock = store::RunStockSubject(code, slot);
  platform::Status s;
  if (rows) s = GyosekiWrite(stock);
  if (s) s = MeigaraDataSave(stock);
  if (s && index >= 1 && index <= MeigaraCount) {
    // the entry the run changed is this stock's
    if (MeigaraList[index].Code != code)
      return store::SubjectRefused("この処理", store::SubjectText(stock),
                                   "銘柄コード " + std::to_string(MeigaraList[index].Code) + " の銘柄リストの記録");
    s = MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), index);
  }
  return s;
}
}  // namespace

platform::Status StockCommit(int32_t code, int32_t slot, int32_t index, bool rows, const std::string& moveFrom,
                             const std::string& moveTo) {
  platform::Transaction tx;
  platform::Status s = StockWrite(code, slot, index, rows);
  // Shared with the callback, which captures by value, so that the move's result can be read after
  // the commit.
  auto moved = std::make_shared<platform::Status>();
  if (s && !moveFrom.empty()) tx.AfterCommit([moveFrom, moveTo, moved] { *moved = MoveReplacing(moveFrom, moveTo); });
  if (s) s = tx.Commit();
  // An error from here means the move failed although the records are already saved.
  if (s) s = *moved;
  return s;
}

StockBatch::StockBatch() : last_(std::chrono::steady_clock::now()) {}

StockBatch::~StockBatch() {
  // Not committed: the transaction drops the writes; the entries go back.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) MeigaraList[it->first] = it->second;
}

void StockBatch::Drop() {
  tx_.reset();  // drops what it holds (a stock left half-written spoils nothing else)
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) MeigaraList[it->first] = it->second;
  entries_.clear();
  moves_.clear();
}

// `before` has to be the list entry as it was before the run changed it, since a failure puts it
// back.
platform::Status StockBatch::Add(int32_t code, int32_t slot, int32_t index, bool rows, const MeigaraRecordType& before,
                                 const std::string& moveFrom, const std::string& moveTo) {
  // The batch's transaction is open only while it holds stocks: what the run
  // saves besides them (the list, the reports) is never caught in it.
  if (!tx_) tx_ = std::make_unique<platform::Transaction>();
  const bool listed = index >= 1 && index <= MeigaraCount;
  // Noted before the write, so that a failure restores this stock's entry too.
  if (listed) entries_.emplace_back(index, before);
  platform::Status s;
  {
    platform::Transaction stock;  // joins the batch; left uncommitted it spoils it
    s = StockWrite(code, slot, index, rows);
    if (s) s = stock.Commit();
  }
  if (!s) {
    // One failing stock drops the whole batch, including those added earlier.
    Drop();
    return s;
  }
  if (!moveFrom.empty()) moves_.emplace_back(moveFrom, moveTo);
  return {};
}

bool StockBatch::Due() const {
  if (!tx_) return false;
  // Due after one second since the last commit, at 1000 listed stocks, or above 32 MiB pending.
  return std::chrono::steady_clock::now() - last_ >= std::chrono::seconds(1) || entries_.size() >= 1000 ||
         tx_->PendingBytes() > (int64_t(32) << 20);
}

// `written` tells two errors apart: false means the batch was dropped and the entries restored,
// true that the records are saved but a move failed.
platform::Status StockBatch::Commit(bool& written) {
  written = true;
  last_ = std::chrono::steady_clock::now();
  if (!tx_) return {};  // nothing held
  if (platform::Status s = tx_->Commit(); !s) {
    written = false;
    Drop();
    return s;
  }
  tx_.reset();
  entries_.clear();
  platform::Status moved;
  // A failed move doesn't stop the remaining ones.
  for (const auto& [from, to] : moves_) moved.Keep(MoveReplacing(from, to));
  moves_.clear();
  return moved;
}

namespace {
std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative char values, which bytes of Japanese names
  // can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

platform::Result<FolderNames> FolderNames::Of(const std::string& folder, const std::string& pattern) {
  const platform::Result<std::vector<std::string>> listed = platform::ListFiles(folder, pattern);
  if (!listed) return listed.status();
  FolderNames names(platform::IncludeTrailingSlash(folder));
  for (const std::string& n : listed.Value()) names.names_.emplace_back(Lower(n), n);
  std::sort(names.names_.begin(), names.names_.end());
  return names;
}

std::string FolderNames::Path(const std::string& name) const {
  const std::string low = Lower(name);
  // The empty second part sorts before any real name, so the search lands on the first pair with
  // this key. Of "A.txt" and "a.txt" it finds "A.txt".
  const auto it = std::lower_bound(names_.begin(), names_.end(), std::make_pair(low, std::string()));
  return it != names_.end() && it->first == low ? folder_ + it->second : std::string();
}

platform::Status ReportReplace(const std::string& path, const std::vector<std::string>& lines) {
  // With nothing to report, an earlier report is deleted so it can't pass for this run's; having
  // none is fine.
  if (lines.empty()) {
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) return look.status();
    return look.Value().Absent() ? platform::Status() : platform::DeleteFile(path);
  }
  if (auto s = platform::ForceDirectories(platform::FolderOfPath(path)); !s) return s;
  return platform::WriteTextLines(path, lines);
}

}  // namespace resimport
