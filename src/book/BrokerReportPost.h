#pragma once
// Posting the trades of the broker's trade-report text into the open book:
// the fee sums and the fee question of a closing that shows one commission
// row, the repeat warning, the duplicate question, the entry with its link
// to the opening of a margin closing, and the check log of the questions'
// outcomes. Each posting saves the book. The import command (read, post,
// move the text and its PDF into the account's report folder) is here too.
//
// The questions go through BaibaiPostUi, which the window fills; the core
// asks nothing by itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "book/BrokerReport.h"
#include "book/TamaRecord.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

struct BaibaiPostUi {
  // Yes/No question; true for Yes.
  std::function<bool(const std::string& text)> Confirm;
  // Information box with one button.
  std::function<void(const std::string& text)> Inform;
  // The check window's fee view and duplicate view (line i of the book), and its release.
  std::function<void(const BaibaiReportState& s)> FeeView;
  // After each answer to the fee question: the fees as the fee view's boxes
  // hold them (the user may correct one there) taken into s; false, told and
  // s unchanged, when a box holds no whole yen (the question is asked again).
  std::function<bool(BaibaiReportState& s)> FeesTake;
  std::function<void(const BaibaiReportState& s, int32_t line)> DupeView;
  std::function<void()> Release;
  // The book grid scrolled to a row; the book redrawn after a save.
  std::function<void(int32_t row)> Scroll;
  std::function<void()> Redraw;
  // Tested before each line; false stops the reading (Esc).
  std::function<bool()> Running;
  // After the confirmation, before anything is read (the window leaves the pair book).
  std::function<void()> BeforeRead;
};

// A name the user typed or a file name as a single folder or file name:
// path separators, "..", ":" and control characters become "_".
std::string BrokerSafeName(const std::string& name);

// The account's report folder: DataFolder + "玉帳原稿/" + account + "/".
std::string BaibaiReportFolder(const std::string& account);
// The check log of `today` in that folder.
std::string BaibaiCheckLogPath(const std::string& account, int32_t today);

class BaibaiReportPoster {
 public:
  // `book`: the book the window shows, which every posting saves (refused
  // when the entries in memory are another book's).
  BaibaiReportPoster(BaibaiPostUi ui, std::string account, const store::WriteSubject& book);

  // The fee sums of the trade and, for a closing with one commission row,
  // the fee question (logged).
  platform::Status FeeFix(BaibaiReportState& s);
  // One trade into the book, new or over its duplicate; the book saved.
  platform::Status Post(BaibaiReportState& s);
  // One money entry of the cash statement, with the duplicate question.
  platform::Status CashPost(const BaibaiCashEntry& e, const BaibaiReportState& s);
  // The duplicate of the trade: its book line, else 0.
  static int32_t DupeFind(const BaibaiReportState& s);

  int32_t Posted() const { return posted_; }

 private:
  platform::Status Log(const std::vector<std::string>& lines);
  platform::Status Store(TamaRecordType& w, int32_t target);
  std::string DupeQuestion(const TamaRecordType& r) const;
  BaibaiPostUi ui_;
  std::string account_;
  store::WriteSubject book_;
  int32_t posted_ = 0;
  // the trade posted last (repeat warning)
  bool lastSet_ = false;
  int32_t lastCode_ = 0, lastDate_ = 0, lastPrice_ = 0, lastShares_ = 0;
  uint8_t lastKind_ = 0;
};

struct BaibaiImportOutcome {
  bool Read = false;       // the file was read to its end (or to the statement's end)
  bool TextMoved = false;  // the text moved into the report folder
  bool PdfMoved = false;
  int32_t Posted = 0;
  // Trade blocks that could not be posted, and their stock codes as read
  // ("?" when none); the text then stays where it was.
  int32_t Skipped = 0;
  std::vector<std::string> SkippedCodes;
  bool Empty = false;  // no report data found in the text: nothing read, not moved
};

// The whole import of one saved report text into the open book `book` (the
// book the window shows) of the account named `account`: the ".txt" check
// and the confirmation, the reading and
// posting, then, only when everything read was saved, the move of the text
// and its PDF into the account's report folder (an existing file of the
// same name there is never replaced). Blocks that could not be posted are
// told through ui.Inform and keep the text where it is; so does a text in
// which nothing was found.
platform::Result<BaibaiImportOutcome> BaibaiReportImport(const std::string& path, const store::WriteSubject& book,
                                                         const std::string& account, const BaibaiPostUi& ui);
