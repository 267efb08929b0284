/*
 * Turns the trades and money entries found in a broker's report text into records of the book,
 * then files the text and its PDF away. The import checks the path, asks once, and gives the
 * reader a sink whose calls lead to one poster. For each entry the poster settles the figures,
 * looks for the same entry in the book, asks whether to overwrite it, and saves the whole book
 * before the next line is read. The records in memory are shared with the rest of the program, so
 * a failed save is undone there too. Entries saved before a stop or a failure stay in the book,
 * and the files move only after a reading that ran to its end with nothing skipped.
 */
#include "book/BrokerReportPost.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/AppState.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLink.h"
#include "book/TamaPstn.h"
#include "book/TamaStore.h"
#include "book/TamaUkewatashi.h"
#include "book/TamaView.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

bool Has(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

std::string Str(int64_t v) { return std::to_string(v); }

// The number carries two parts, split at the thousands: 12003 gives 12 before the dash and 3,
// through ZeroPad3, after it. 0 means none is set.
std::string SayaText(uint16_t sayaNo) {
  if (sayaNo == 0) return "鞘番号:未設定";
  return "鞘番号:" + Str(sayaNo / 1000) + "-" + ZeroPad3(sayaNo % 1000);
}

// The shares are compared with >= because a position may be closed in parts: an opening of 1000
// shares fits a report line that closes 300 of them. Date and price must be equal.
bool SameOpening(const TamaRecordType& o, const BaibaiReportState& s) {
  return o.YakujoDate == s.OpenDate && o.Kabuka == s.OpenPrice && o.Kabusu >= s.OpenShares;
}

}  // namespace

// Works byte by byte, which is sound for UTF-8 because the bytes of a multi-byte character are all
// 0x80 or above and match none of the tests.
std::string BrokerSafeName(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') out += '_';
    else out += name[i];
  }
  // Runs after the separators are gone and repeats until no pair of dots is left; each pass
  // removes two dots, so it ends. "a/../b" becomes "a____b", while a single dot stays.
  for (size_t p; (p = out.find("..")) != std::string::npos;) out.replace(p, 2, "__");
  return out;
}

// The result ends in a slash: callers append file names directly, and the import compares it with
// the source folder as it stands.
std::string BaibaiReportFolder(const std::string& account) {
  return DataFolder + "玉帳原稿/" + BrokerSafeName(Trim(account)) + "/";
}

// The day is part of the name, so all entries logged on one day for an account gather in one file.
std::string BaibaiCheckLogPath(const std::string& account, int32_t today) {
  return BaibaiReportFolder(account) + "玉記帳デター確認 " + DateToKanji(today) + ".TXT";
}

BaibaiReportPoster::BaibaiReportPoster(BaibaiPostUi ui, std::string account, const store::WriteSubject& book)
    : ui_(std::move(ui)), account_(std::move(account)), book_(book) {}

// Appends line by line, so a failure midway leaves the earlier lines in the file. Callers pass the
// failure on, which ends the reading.
platform::Status BaibaiReportPoster::Log(const std::vector<std::string>& lines) {
  const std::string path = BaibaiCheckLogPath(account_, platform::Today());
  if (platform::Status st = platform::ForceDirectories(platform::FolderOfPath(path)); !st) return st;
  for (const std::string& l : lines)
    if (platform::Status st = platform::AppendTextLine(path, l); !st) return st;
  return {};
}

// Brings the reader's raw figures into the fields that are posted and compared. It must run before
// the duplicate search, since a new position has its date, price and shares in the opening fields
// until they are copied here.
platform::Status BaibaiReportPoster::FeeFix(BaibaiReportState& s) {
  if (s.ReportKind == "配当落調整" || s.ReportKind == "現物取引") return {};
  if (s.LineKind == "買　新規" || s.LineKind == "売　新規") {
    s.TradeDate = s.OpenDate;
    s.Price = s.OpenPrice;
    s.Shares = s.OpenShares;
    return {};
  }
  // Delivery of the shares is settled before the general closing below, so the question about
  // swapping commissions is not asked for it.
  if (s.LineKind == "建玉（売）" && s.SettleWord == "現　渡") {
    s.KinriSum = s.Kinri + s.Kasikabu + s.GyakuHibu;
    s.KanrihiSum = s.Kanrihi;
    return {};
  }
  if (s.LineKind == "建玉（買）" && s.SettleWord == "現　引") {
    s.KinriSum = s.Kinri + s.GyakuHibu;
    return {};
  }
  if (s.LineKind != "建玉（売）" && s.LineKind != "建玉（買）") return {};
  s.KanrihiSum = s.Kanrihi + s.KenriSyori;
  // Interest, stock lending fee and reverse daily charge go into one posted sum: 500, 200 and 100
  // give 800.
  s.KinriSum = s.Kinri + s.Kasikabu + s.GyakuHibu;
  // With both rows read, or none, there is nothing to assign; just the values 1 and 2 reach the
  // question.
  if (s.FeeRows == 3 || s.FeeRows == 0) return {};
  // one commission row, which the reader took as the opening's: ask
  if (ui_.FeeView) ui_.FeeView(s);
  std::string q = "手数料データーを入れ替えますか？（ＹＥＳ：入換え、ＮＯ：そのまま）";
  // Yes swaps the two pairs and asks again with the new figures shown, so a second Yes swaps them
  // back. No ends the loop, and a missing Confirm counts as No. When FeesTake refuses the figures,
  // the answer is dropped and the question repeated.
  for (;;) {
    const bool swap = ui_.Confirm && ui_.Confirm(q);
    // a fee corrected in the window counts, whatever the answer
    if (ui_.FeesTake && !ui_.FeesTake(s)) continue;
    if (!swap) break;
    std::swap(s.SikakeTesuryo, s.KesaiTesuryo);
    std::swap(s.SikakeSyohiZei, s.KesaiSyohiZei);
    if (ui_.FeeView) ui_.FeeView(s);
    q = "データーを入れ替えますか？（ＹＥＳ：入換え、ＮＯ：そのまま）";
  }
  platform::Status st = Log({ReportHeadClean(s.DataLabel),
                             Str(s.Code) + " : " + s.Name + " : " + DateToKanji(s.TradeDate),
                             s.LineKind + "　: " + ",　仕掛手数料 " + Str(s.SikakeTesuryo) + ",　仕掛消費税 " +
                                 Str(s.SikakeSyohiZei),
                             s.SettleWord + " : " + ",　約定手数料 " + Str(s.KesaiTesuryo) + ",　約定消費税 " +
                                 Str(s.KesaiSyohiZei),
                             " "});
  // The window is released whether or not the log could be written; the failure is returned
  // afterwards.
  if (ui_.Release) ui_.Release();
  return st;
}

// Returns the 1-based index of the first record with the same day, code, shares, price and kind,
// or 0. Fees are not compared, so an entry whose fees were corrected is still found.
int32_t BaibaiReportPoster::DupeFind(const BaibaiReportState& s) {
  const bool closing = s.LineKind == "建玉（売）" || s.LineKind == "建玉（買）";
  const uint8_t openKind = s.LineKind == "建玉（売）" ? tama::ShinyoUri : tama::ShinyoKai;
  for (int32_t i = 1; i <= TamaCount(); ++i) {
    const TamaRecordType& r = TamaRec(i);
    if (r.YakujoDate != s.TradeDate || r.Code != s.Code || r.Kabusu != s.Shares || r.Kabuka != s.Price ||
        r.Kubun != s.Kind)
      continue;
    // Two closings may agree in all five fields and yet close different positions. A linked record
    // therefore counts as the same only if its opening fits the report's opening and side; one
    // without a link, or whose opening is not found, counts on the five fields alone.
    if (closing && r.KesaiNo[0] != 0) {
      const int32_t o = TamaPstnFind(r.KesaiNo[0]);
      if (o > 0 && !(SameOpening(TamaRec(o), s) && TamaRec(o).Kubun == openKind)) continue;
    }
    return i;
  }
  return 0;
}

std::string BaibaiReportPoster::DupeQuestion(const TamaRecordType& r) const {
  return "銘柄:" + Str(r.Code) + r.Name.Get() + "・売買区分:" + BaibaiKindName(r.Kubun) + "・売買期日:" +
         DateToKanji(r.YakujoDate) + "・株価:" + Trim(FormatNum2(r.Kabuka / 100.0, 0)) + "・株数:" +
         Trim(FormatNum2(r.Kabusu, 0)) + "・" + "\r" + SayaText(r.SayaNo) + " の同じ記帳が既にあります。" + "\r" +
         "\r" + "データーを上書きしますか？（ＹＥＳ：上書き更新、ＮＯ：新規記帳）";
}

// Both trades and money entries reach the book through here. The target is an existing index to
// overwrite or the count plus one to append, and the check comes before anything is changed.
platform::Status BaibaiReportPoster::Store(TamaRecordType& w, int32_t target) {
  // what every road into the book checks: code, kind, dates, amounts, fees
  if (const std::string fault = TamaEntryFault(w); !fault.empty())
    return platform::Status::Error("取引報告書の " + Str(w.Code) + " " + w.Name.Get() + " " +
                                   DateToKanji(w.YakujoDate) + " の取引は玉帳に記帳できません。" + fault +
                                   "\n記帳しませんでした。取引報告書を確認してください。");
  w.Kotei = 1;
  // Count and old record are kept for the way back. The record has to be in memory before the
  // save, because TamaSave is given just the book's subject and not the record.
  const int32_t count = TamaRecCount;
  const bool added = target == count + 1;
  const TamaRecordType before = added ? TamaRecordType{} : TamaRec(target);
  TamaRec(target) = w;
  if (added) TamaRecCount = count + 1;
  platform::Status st = TamaSave(book_);
  if (!st) {
    // the book in memory stays what its file holds
    TamaRec(target) = before;
    TamaRecCount = count;
    return st;
  }
  // Reached after a successful save only, so focus and count never speak of a record that was
  // rolled back. Overwritten records are counted as posted too.
  TamaFocusKey = w.Pstn;
  TamaCurLine = 0;
  ++posted_;
  if (ui_.Redraw) ui_.Redraw();
  return {};
}

platform::Status BaibaiReportPoster::Post(BaibaiReportState& s) {
  if (platform::Status st = FeeFix(s); !st) return st;
  // Compares with the last trade saved in this reading. It is a notice, not a refusal: posting
  // goes on, since two equal trades on one day can both be real. The price is shown in whole yen,
  // 123450 as 1234.
  if (lastSet_ && s.TradeDate == lastDate_ && s.Code == lastCode_ && s.Shares == lastShares_ &&
      s.Price == lastPrice_ && s.Kind == lastKind_ && ui_.Inform)
    ui_.Inform(Str(s.Code) + ", " + s.Name + ", " + Str(s.Price / 100) + "円, " + Str(s.Shares) + "株,  " +
               s.LineKind + ", " + "\r" + "\r" + "同じ銘柄・株価・株数・売買区分の売買が複数あります。" + "\r" + "\r" +
               "売買報告書を確認してください。");
  TamaRecordType w{};
  int32_t target = 0;
  if (const int32_t i = DupeFind(s); i > 0) {
    if (ui_.DupeView) ui_.DupeView(s, i);
    if (ui_.Scroll) ui_.Scroll(i + 2);
    TamaGridRowKeep = i + 2;
    const bool over = ui_.Confirm && ui_.Confirm(DupeQuestion(TamaRec(i)));
    // Yes starts from the stored record, so its position number, name and links survive and the
    // lines below replace fees, dates and tax class. No leaves the target at 0, which leads to a
    // new record.
    if (over) {
      target = i;
      w = TamaRec(i);
      w.Origin |= 0x80;
    }
    // Logged whichever answer was given, and before the book is touched: if the log fails, nothing
    // of this trade is posted.
    if (platform::Status st = Log({ReportHeadClean(s.DataLabel) + Str(s.Code) + " : " + s.Name + " : " +
                                       DateToKanji(s.TradeDate) + "既存重複データー有り",
                                   " "});
        !st)
      return st;
  }
  if (target == 0) {
    // Room is checked before a position number is drawn and the index after the last record is
    // used.
    if (platform::Status st = TamaRoomFor(1); !st) return st;
    target = TamaRecCount + 1;
    TamaGridRowKeep = target;
    // Links between openings and closings hold this number, not the index in the book.
    w.Pstn = TamaPstnNewGet();
    w.Code = static_cast<uint16_t>(s.Code);
    w.Name.Set(CutChars(s.Name, 46));
    w.Kubun = s.Kind;
    w.YakujoDate = s.TradeDate;
    w.Kabuka = s.Price;
    w.Kabusu = s.Shares;
    w.Origin |= 0x80;
  }
  w.Tesuryo = s.KesaiTesuryo;
  w.Shohizei = s.KesaiSyohiZei;
  w.Kanrihi = s.KanrihiSum;
  w.Kinri = s.KinriSum;
  w.JotoTax = 0;
  w.TorihikiTax = 0;
  // a dividend settles on its day; the other entries, dividend adjustments
  // among them, on the settlement day of a stock trade of that day
  w.UkewatashiDate = w.Kubun == tama::Haitou ? w.YakujoDate : TamaStockSettleDay(w.YakujoDate);
  w.KubunFlag = s.TaxClass == "申告分離" ? 1 : 0;

  // the closing's link to its opening: one count on both sides, never a second link to one partner
  const bool shortClose = s.LineKind == "建玉（売）" &&
                          (s.SettleWord == "買　決裁" || s.SettleWord == "買　決済" || s.SettleWord == "現　渡");
  const bool longClose = s.LineKind == "建玉（買）" &&
                         (s.SettleWord == "売　決裁" || s.SettleWord == "売　決済" || s.SettleWord == "現　引");
  int32_t linkedOpening = 0, linkedSlot = -1;
  if (shortClose || longClose) {
    int32_t o = 0;
    // Takes the first fitting record in book order, leaving out the one being overwritten. The
    // opening's commission and tax must match as well, so the answer to the swap question in
    // FeeFix decides which opening is found.
    for (int32_t k = 1; k <= TamaCount(); ++k) {
      const TamaRecordType& r = TamaRec(k);
      if (k != target && r.Code == s.Code && SameOpening(r, s) && r.Tesuryo == s.SikakeTesuryo &&
          r.Shohizei == s.SikakeSyohiZei) {
        o = k;
        break;
      }
    }
    if (o > 0) {
      TamaRecordType& op = TamaRec(o);
      bool already = false;
      for (int n = 0; n < 4; ++n) already = already || op.KesaiNo[n] == w.Pstn;
      // An overwritten closing may already be linked, to this opening or another; then no further
      // link is made.
      if (!already && w.KesaiNo[0] == 0) {
        int n = 0;
        while (n < 4 && op.KesaiNo[n] != 0) ++n;
        // An opening has four slots, and the first free one is used. With no free slot, or too few
        // shares left by TamaKesaiLeft, the closing is still posted, just without a link.
        if (n < 4 && TamaKesaiLeft(op, n + 1) >= s.Shares && s.Shares > 0) {
          linkedOpening = o;
          linkedSlot = n;
          w.KesaiNo[0] = op.Pstn;
          w.KesaiVol[0] = s.Shares;
        }
      }
      // The number is taken over from the opening even when no link was made.
      if (op.SayaNo != 0) w.SayaNo = op.SayaNo;
    }
  }
  // The opening is changed in memory before Store, so that one save writes both sides of the link.
  if (linkedOpening > 0) {
    TamaRecordType& op = TamaRec(linkedOpening);
    op.KesaiNo[linkedSlot] = w.Pstn;
    op.KesaiVol[linkedSlot] = s.Shares;
  }
  platform::Status st = Store(w, target);
  // Store puts back its own target only, so the opening's slot, which was free before, is emptied
  // here.
  if (!st && linkedOpening > 0) {
    TamaRec(linkedOpening).KesaiNo[linkedSlot] = 0;
    TamaRec(linkedOpening).KesaiVol[linkedSlot] = 0;
  }
  if (ui_.Release) ui_.Release();
  if (!st) return st;
  // Remembered after a successful save, for the notice on the next trade.
  lastSet_ = true;
  lastCode_ = s.Code;
  lastDate_ = s.TradeDate;
  lastPrice_ = s.Price;
  lastShares_ = s.Shares;
  lastKind_ = s.Kind;
  return {};
}

// Works on a copy, since the reader's state must stay as it is for the lines that follow. Shares
// and kind 0 and an empty line kind make the duplicate search compare day, code and amount,
// without the test of openings.
platform::Status BaibaiReportPoster::CashPost(const BaibaiCashEntry& e, const BaibaiReportState& s) {
  BaibaiReportState q = s;
  q.TradeDate = e.Date;
  q.Code = e.Code;
  q.Name = e.Name;
  q.Shares = 0;
  q.Price = e.Amount;
  q.Kind = 0;
  q.LineKind.clear();
  TamaRecordType w{};
  int32_t target = 0;
  if (const int32_t i = DupeFind(q); i > 0) {
    if (ui_.DupeView) ui_.DupeView(q, i);
    if (ui_.Scroll) ui_.Scroll(i + 2);
    TamaGridRowKeep = i + 2;
    const bool over = ui_.Confirm && ui_.Confirm(DupeQuestion(TamaRec(i)));
    if (over) {
      target = i;
      w = TamaRec(i);
    }
    if (platform::Status st = Log({ReportHeadClean(s.DataLabel) + Str(e.Code) + " : " + e.Name + " : " +
                                       DateToKanji(e.Date) + "既存重複データー有り",
                                   " "});
        !st)
      return st;
    if (ui_.Release) ui_.Release();
  }
  if (target == 0) {
    if (platform::Status st = TamaRoomFor(1); !st) return st;
    target = TamaRecCount + 1;
    w.Pstn = TamaPstnNewGet();
  }
  w.Code = static_cast<uint16_t>(e.Code);
  w.Name.Set(e.Name);
  w.YakujoDate = e.Date;
  w.UkewatashiDate = e.Date;
  // The amount sits in the price field in plain yen: 5000 here is 5000 yen, while in a trade it is
  // a price of 50 yen.
  w.Kabuka = e.Amount;
  return Store(w, target);
}

// ---- the import ---------------------------------------------------------------------------

namespace {

// A trade (not a dividend or an adjustment) whose shares read 0: an opening
// has them in its opening line, every other trade in its own.
bool NoShares(const BaibaiReportState& s) {
  if (s.Kind == tama::Haitou || s.Kind == tama::HaitouChosei) return false;
  const bool opening = s.LineKind == "買　新規" || s.LineKind == "売　新規";
  // Asked before FeeFix has run, so the shares of a new position are still in the opening field.
  return (opening ? s.OpenShares : s.Shares) <= 0;
}

}  // namespace

// An early return with Read still false is not a failure: the file was of the wrong type, the user
// declined or stopped, or the path is no file. Failures come back as a status.
platform::Result<BaibaiImportOutcome> BaibaiReportImport(const std::string& path, const store::WriteSubject& book,
                                                         const std::string& account, const BaibaiPostUi& ui) {
  BaibaiImportOutcome out;
  const std::string lower = [&] {
    std::string l = path;
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  }();
  // The length is tested first because size() - 4 would wrap around for a shorter path. The name
  // was lowered, so ".TXT" passes too.
  if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".txt") != 0) {
    if (ui.Inform) ui.Inform("読み込むＦＩＬＥはＴＥＸＴ ＦＩＬＥです。");
    return out;
  }
  if (!ui.Confirm ||
      !ui.Confirm("「" + platform::PathLeaf(path) + "」の取引報告書データーを現在開いている玉帳に記入します。"))
    return out;
  if (ui.BeforeRead) ui.BeforeRead();
  const platform::Result<platform::FileLook> text = platform::LookAt(path);
  if (!text) return text.status();
  if (!text.Value().IsFile()) return out;
  if (platform::Status st = TamaTextConversionCheck(); !st) return st;
  // Made before anything is read, so a folder that cannot be created stops the import while the
  // book is still unchanged.
  const std::string target = BaibaiReportFolder(account);
  if (platform::Status st = platform::ForceDirectories(target); !st) return st;
  std::vector<std::string> lines;
  if (platform::Status st = platform::ReadTextLines(path, lines); !st) return st;

  // the book shown is the one read into: a book moved under the window is told before anything is read
  if (platform::Status st = TamaSubjectCheck(book); !st) return st;
  BaibaiReportPoster poster(ui, account, book);
  BaibaiReportState state;
  bool stopped = false;
  BaibaiReportSink sink;
  sink.Confirm = ui.Confirm;
  int32_t found = 0;  // trades and money entries handed over by the reader
  sink.Post = [&](BaibaiReportState& s) {
    // Counted before the shares are tested, so a report holding nothing but such trades is told as
    // skipped, not as empty.
    ++found;
    // a trade whose shares read 0 is told with the blocks that cannot be posted
    if (NoShares(s)) {
      if (sink.Skipped) sink.Skipped(s);
      return platform::Status();
    }
    return poster.Post(s);
  };
  sink.Cash = [&](const BaibaiCashEntry& e, const BaibaiReportState& s) {
    ++found;
    return poster.CashPost(e, s);
  };
  sink.Skipped = [&](const BaibaiReportState& s) {
    ++out.Skipped;
    const std::string code = ReportTrim(s.CodeText);
    // Falls back from the number to the code as written, then to "?", so each skipped block has an
    // entry in the message.
    out.SkippedCodes.push_back(s.Code > 0 ? std::to_string(s.Code) : code.empty() ? "?" : code);
  };
  // Once stopped it stays stopped, and the flag tells a broken-off reading from a complete one, as
  // both can return without a failure.
  sink.Running = [&] {
    if (ui.Running && !ui.Running()) stopped = true;
    return !stopped;
  };
  platform::Status st = BaibaiReportRead(lines, sink, state);
  out.Posted = poster.Posted();
  if (!st) return st;
  if (stopped) return out;  // a stopped reading leaves the file where it is
  out.Read = true;
  if (out.Skipped > 0) {
    // the text stays where it is, to be read again once mended
    std::string codes;
    for (const std::string& c : out.SkippedCodes) codes += (codes.empty() ? "" : "、") + c;
    if (ui.Inform)
      ui.Inform("読み込めなかった取引があります。（" + std::to_string(out.Skipped) + "件　銘柄コード：" + codes +
                "）\nテキストファイルは移動しません。");
    return out;
  }
  // A report whose kind was recognised but which holds no entries is not empty in this sense; it
  // counts as read and is moved.
  if (found == 0 && state.ReportKind.empty()) {
    out.Empty = true;
    if (ui.Inform) ui.Inform("取引報告書のデーターがありません。何も読み込みませんでした。");
    return out;
  }

  // the text and its PDF into the report folder
  const std::string srcFolder = platform::FolderPrefixOf(path);
  // A text read from the report folder itself stays there under its name.
  if (srcFolder == target || Has(path, target)) return out;
  std::string base = BareFileName(path);
  const std::string kind = state.ReportKind == "現物取引" ? "株式" : state.ReportKind;
  if (!kind.empty()) {
    // Drops what stands before the kind in the name: "A株式B" becomes "株式B". Cash trades are looked
    // up as 株式, and a name without the kind is kept whole.
    const size_t p = base.find(kind);
    if (p != std::string::npos) base = base.substr(p);
  }
  base = BrokerSafeName(Trim(base));
  if (base.empty()) return out;
  // never over a file there: the text and its PDF move only to names not taken
  platform::Result<bool> moved = platform::RenameFileNew(path, target + base + ".txt");
  if (!moved) return moved.status();
  out.TextMoved = moved.Value();
  // the first of the names the PDF may have; one that cannot be looked at stops the search
  std::string pdf;
  // The names are built from the path's text, so they still work although the text file may have
  // moved. The PDF takes the same new base name as the text, whichever of the three was found.
  for (const std::string& name :
       {srcFolder + BareFileName(path) + ".pdf", srcFolder + base + ".pdf", srcFolder + "信用取引" + base + ".pdf"}) {
    const platform::Result<platform::FileLook> look = platform::LookAt(name);
    if (!look) return look.status();
    if (!look.Value().IsFile()) continue;
    pdf = name;
    break;
  }
  if (!pdf.empty()) {
    platform::Result<bool> pm = platform::RenameFileNew(pdf, target + base + ".pdf");
    if (!pm) return pm.status();
    out.PdfMoved = pm.Value();
  }
  return out;
}
