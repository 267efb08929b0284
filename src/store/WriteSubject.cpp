/*
 * Keeps a store write tied to the record, folder and file a window was filled from. A fill
 * replaces the holder's whole subject with the record's key, the folder's name and the folder's
 * identity; FileRead must follow it, since it adds what was seen of the file to that subject. At a
 * write, the folder and stock checks compare the subject with DataFolder and the counts in
 * SubjectState, while FileHeldCheck compares it with the disk. HeldFileWrite makes only the file
 * check itself. After a save has gone through, FileWritten must record the new bytes, or the next
 * save is measured against the old ones.
 */
#include "store/WriteSubject.h"

#include <functional>
#include <string_view>
#include <utility>

#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "util/TextAdm.h"

namespace store {

namespace {
// The data folder itself as it is now: unknown when that cannot be told
// (a subject filled so is refused at its write, FolderCheck).
platform::FileId FolderItselfNow() {
  const platform::Result<platform::FileId> id = platform::FolderIdOf(DataFolder);
  return id ? id.Value() : platform::FileId{};
}

// A stock with no entry counts as 0. The lookup uses find, so asking about a stock does not add it
// to the map.
int32_t DeletionsOf(int32_t code) {
  const auto it = SubjectState.StockDeletions.find(code);
  return it == SubjectState.StockDeletions.end() ? 0 : it->second;
}
}  // namespace

void SubjectHolder::FillStock(int32_t code, int32_t slot) { s_ = RunStockSubject(code, slot); }

// The first deletion creates the entry at 0 and raises it to 1. A count is kept instead of a flag
// so that a stock put back in the list can be written again: a subject filled before the deletion
// holds 0 and is refused, one filled afterwards holds 1 and matches.
void StockDeletedMark(int32_t code) { ++SubjectState.StockDeletions[code]; }

void SubjectHolder::FillPair(const std::string& listPath, int32_t row, int32_t pairCode) {
  s_ = WriteSubject();
  s_.kind_ = SubjectKind::Pair;
  s_.folder_ = DataFolder;
  s_.folderId_ = FolderItselfNow();
  s_.file_ = listPath;
  s_.row_ = row;
  s_.code_ = pairCode;
  // The pair code packs two four-digit codes: 13017203 / 10000 is 1301 and 13017203 % 10000 is
  // 7203. Both counts are taken at the fill, because PairLegSubject later hands them on as the
  // state the window knew.
  s_.legDeletions_[0] = DeletionsOf(pairCode / 10000);
  s_.legDeletions_[1] = DeletionsOf(pairCode % 10000);
}

void SubjectHolder::FillAccount(int32_t account, const std::string& book) {
  s_ = WriteSubject();
  s_.kind_ = SubjectKind::Account;
  s_.folder_ = DataFolder;
  s_.folderId_ = FolderItselfNow();
  s_.account_ = account;
  s_.file_ = book;
}

void SubjectHolder::FillLines(int32_t account, const std::string& book, std::vector<LineKey> lines) {
  // FillAccount starts a new subject, so it has to run before the kind and the lines are set;
  // called later it would wipe them.
  FillAccount(account, book);
  s_.kind_ = SubjectKind::Lines;
  s_.lines_ = std::move(lines);
}

void SubjectHolder::FillText(const std::string& file) {
  s_ = WriteSubject();
  s_.kind_ = SubjectKind::Text;
  s_.folder_ = DataFolder;
  s_.folderId_ = FolderItselfNow();
  s_.file_ = file;
}

void SubjectHolder::FillList(const std::string& listPath) { s_ = WholeListSubject(listPath); }

// Seen is emptied here, so a file read whole belongs in the other overload. Recorded as Whole
// through this one, it would later be compared as a file that was not there, and refused as soon
// as anything stands at its name.
void SubjectHolder::FileRead(const std::string& file, FileHold hold, const std::string& why) {
  s_.held_.File = file;
  s_.held_.Hold = hold;
  s_.held_.Why = hold == FileHold::Left ? why : std::string();
  s_.held_.Seen = FileSeen{};
}

void SubjectHolder::FileRead(const std::string& file, const FileSeen& seen) {
  s_.held_.File = file;
  // Hold is derived from seen.Present, so the two agree for the later checks.
  s_.held_.Hold = seen.Present ? FileHold::Whole : FileHold::Absent;
  s_.held_.Why.clear();
  s_.held_.Seen = seen;
}

void SubjectHolder::FileWritten(const std::string& file, const std::string& bytes) {
  FileRead(file, SeenWritten(file, bytes));
}

// The bytes come from memory and are not read back; only the identity is looked up, which is why
// the file must already be written. When the look fails or finds no plain file, the identity stays
// unknown and the next check refuses the save.
FileSeen SeenWritten(const std::string& file, const std::string& bytes) {
  const platform::Result<platform::FileLook> look = platform::LookAt(file);
  return SeenOf(look && look.Value().IsFile() ? look.Value().id : platform::FileId{}, bytes);
}

FileSeen SeenOf(const platform::FileId& id, const std::string& bytes) {
  FileSeen seen;
  seen.Present = true;
  seen.Id = id;
  seen.Size = static_cast<int64_t>(bytes.size());
  // std::hash promises equal results only within one run of the program, so a FileSeen may be
  // compared in memory but not stored for a later run.
  seen.Hash = std::hash<std::string_view>{}(bytes);
  return seen;
}

platform::Result<FileSeen> HeldFileRead(const std::string& path, std::string& bytes) {
  bytes.clear();
  // The look comes before the read. If the file is replaced between the two, the older identity is
  // recorded with the newer bytes, and a later check refuses instead of taking the new file for
  // the one seen.
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  // Absence is a success here, with Present false. An empty file differs from it: it has Present
  // true and Size 0.
  if (look.Value().Absent()) return FileSeen{};
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  return SeenOf(look.Value().id, bytes);
}

platform::Result<FileSeen> HeldTextRead(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  // Size and hash are taken from the raw bytes before they are split into lines, so a change in
  // line ends alone also counts as a change.
  platform::Result<FileSeen> seen = HeldFileRead(path, bytes);
  if (!seen) return seen;
  if (platform::Status st = platform::TextLinesOf(bytes, path, lines); !st) return st;
  return seen;
}

namespace {
// How `file` differs now from what the subject's fill held of it: nothing
// ("" : the same file with the same bytes, or still not there), or what
// changed; a failure when it cannot be looked at or read.
platform::Result<std::string> ChangeSinceFill(const WriteSubject& subject, const std::string& file) {
  const FileSeen& then = subject.Seen();
  const platform::Result<platform::FileLook> look = platform::LookAt(file);
  if (!look) return look.status();
  const platform::FileLook& is = look.Value();
  // anything standing where there was nothing (a file, a folder) came since
  if (!then.Present) return std::string(is.Absent() ? "" : "読み込んだときには無かったファイルが、今はあります。");
  if (is.Absent()) return std::string("読み込んだファイルが、今はありません。");
  // Known is tested before the comparison so that an identity that could not be told at the fill
  // is never matched with anything.
  if (!is.IsFile() || !then.Id.Known() || !(then.Id == is.id))
    return std::string("読み込んだときとは別のファイルになっています。");
  std::string bytes;
  // The same identity does not prove the same content, since a file can be edited in place, so the
  // whole file is read and compared again. A file rewritten in place with identical bytes counts
  // as unchanged.
  if (platform::Status st = platform::ReadWholeFile(file, bytes); !st) return st;
  const FileSeen now = SeenOf(is.id, bytes);
  if (then.Size != now.Size || then.Hash != now.Hash) return std::string("読み込んだときと中身が違います。");
  return std::string();
}

// Whether the subject's fill holds `file` as read whole or absent: what is
// checked against the disk.
bool HoldsAsRead(const WriteSubject& subject, const std::string& file) {
  // Paths are compared as plain text, so a caller has to pass the file spelled just as the fill
  // recorded it.
  return !file.empty() && subject.HeldFile() == file &&
         (subject.Hold() == FileHold::Whole || subject.Hold() == FileHold::Absent);
}

platform::Status ChangedRefusal(const std::string& file, const std::string& what) {
  return platform::Status::Error(file + " は、この画面に読み込んだ後で変わったため、書き込みませんでした。", what);
}
}  // namespace

platform::Status FileHeldCheck(const WriteSubject& subject, const std::string& file) {
  if (file.empty() || subject.HeldFile() != file) return {};
  if (subject.Hold() == FileHold::Left)
    return platform::Status::Error(
        file + " は開いたときに読み込まずに残したファイルのため、書き込みませんでした（ファイルはそのままです）。",
        subject.LeftWhy());
  // A file recorded as NotRead passes here; only Whole and Absent are compared with the disk.
  if (!HoldsAsRead(subject, file)) return {};
  const platform::Result<std::string> change = ChangeSinceFill(subject, file);
  if (!change)
    return platform::Status::Error(file + " が読み込んだときのままか確かめられないため、書き込みませんでした。",
                                   change.status().Text());
  if (!change.Value().empty()) return ChangedRefusal(file, change.Value());
  return {};
}

bool FileChangedSinceFill(const WriteSubject& subject, const std::string& file) {
  if (!HoldsAsRead(subject, file)) return false;
  const platform::Result<std::string> change = ChangeSinceFill(subject, file);
  // A failed look or read gives false, although FileHeldCheck refuses in that case. The disk is
  // examined afresh, so the answer describes this moment and not the moment of the refusal.
  return change && !change.Value().empty();
}

std::string FileRereadAsk(const std::string& refused) {
  return refused +
         "\n\n今のファイルを読み込み直しますか？\n"
         "はい：読み込み直して、今のファイルの内容を表示します（入力したものは取り消されます）。\n"
         "いいえ：入力したものを画面に残します。";
}

// Yes throws the typing away and closes the window, No stays. In FileRereadAsk, Yes also gives up
// the typing, but reloads the file.
std::string FileLeaveAsk(const std::string& refused) {
  return refused +
         "\n\n入力したものを保存せずに画面を閉じますか？\n"
         "いいえ：画面を閉じずに、入力したものを残します。";
}

platform::Status HeldFileWrite(const WriteSubject& subject, const std::string& file, const std::string& bytes) {
  // The transaction is opened before the check so that check and write fall inside the same one.
  // Each early return below leaves without reaching Commit.
  platform::Transaction tx;
  if (platform::Status st = FileHeldCheck(subject, file); !st) return st;
  if (HoldsAsRead(subject, file) && subject.Hold() == FileHold::Absent) {
    // made where nothing stands: one that came since the check stays
    const platform::Result<bool> made = platform::WriteFileNew(file, bytes);
    // An error and a false result differ: false means the name was already taken, which is
    // reported as a change in the same words ChangeSinceFill uses.
    if (!made) return made.status();
    if (!made.Value()) return ChangedRefusal(file, "読み込んだときには無かったファイルが、今はあります。");
  } else {
    if (platform::Status st = platform::WriteFileAtomic(file, bytes); !st) return st;
    // the file whose save is held is the one checked: one put in its place
    // between the check and the write is not written over (the commit then
    // refuses a file replaced after this)
    if (HoldsAsRead(subject, file)) {
      // Only the identity is compared this time; the bytes were already compared in FileHeldCheck.
      const platform::Result<platform::FileLook> look = platform::LookAt(file);
      if (!look) return look.status();
      if (!look.Value().IsFile() || !(look.Value().id == subject.Seen().Id))
        return ChangedRefusal(file, "読み込んだときとは別のファイルになっています。");
    }
  }
  return tx.Commit();
}

platform::Status HeldTextWrite(const WriteSubject& subject, const std::string& file,
                               const std::vector<std::string>& lines) {
  // The lines are converted before any file is touched, so text that cannot be converted leaves
  // the file as it was.
  const platform::Result<std::string> bytes = platform::SjisLines(lines);
  if (!bytes) return platform::Status::Error(bytes.status().Message(), file);
  return HeldFileWrite(subject, file, bytes.Value());
}

// No file is recorded as held, so FileHeldCheck passes a subject made here, as it does one from
// RunStockSubject or RunBookSubject.
WriteSubject WholeListSubject(const std::string& listPath) {
  WriteSubject s;
  s.kind_ = SubjectKind::List;
  s.folder_ = DataFolder;
  s.folderId_ = FolderItselfNow();
  s.file_ = listPath;
  return s;
}

WriteSubject RunStockSubject(int32_t code, int32_t slot) {
  WriteSubject s;
  s.kind_ = SubjectKind::Stock;
  s.folder_ = DataFolder;
  s.folderId_ = FolderItselfNow();
  s.code_ = code;
  s.slot_ = slot;
  s.deletions_ = DeletionsOf(code);
  return s;
}

WriteSubject RunBookSubject(int32_t account, const std::string& book) {
  WriteSubject s;
  s.kind_ = SubjectKind::Account;
  s.folder_ = DataFolder;
  s.folderId_ = FolderItselfNow();
  s.account_ = account;
  s.file_ = book;
  return s;
}

WriteSubject BookEntryStockSubject(const WriteSubject& book, int32_t code) {
  WriteSubject s;
  if (book.Kind() != SubjectKind::Account && book.Kind() != SubjectKind::Lines) return s;
  s.kind_ = SubjectKind::Stock;
  // The folder is copied from the book and not taken from DataFolder, so a window whose folder has
  // been left is still refused. The deletion count is read now, because a book's subject keeps
  // none per stock.
  s.folder_ = book.folder_;
  s.folderId_ = book.folderId_;
  s.code_ = code;
  s.deletions_ = DeletionsOf(code);
  return s;
}

platform::Result<WriteSubject> PairLegSubject(const WriteSubject& pair, int32_t legCode) {
  if (pair.Kind() != SubjectKind::Pair || pair.Code() == 0)
    return platform::Status::Error("表示中の鞘がないため、書き込みませんでした。");
  const int32_t legs[2] = {pair.Code() / 10000, pair.Code() % 10000};
  for (int k = 0; k < 2; ++k) {
    if (legs[k] != legCode) continue;
    WriteSubject s;
    s.kind_ = SubjectKind::Stock;
    s.folder_ = pair.folder_;
    s.folderId_ = pair.folderId_;
    s.code_ = legCode;
    // The count from the pair's fill is used, not today's. For pair 13017203 and legCode 7203, k
    // is 1; if 7203 was deleted after the fill, the leg carries 0 against a current 1 and
    // StockRecordCheck refuses it.
    s.deletions_ = pair.legDeletions_[k];
    return s;
  }
  return SubjectRefused("この画面", SubjectText(pair), "銘柄コード " + std::to_string(legCode));
}

namespace {
// `folder` (whose folder itself was `itself`, when known) against the data
// folder in use: the same folder, and the one held, still by that name.
platform::Status FolderCheck(const std::string& folder, const platform::FileId& itself) {
  const auto other = [&] {
    return platform::Status::Error("この画面はデータフォルダー " + folder + " のものです。\n" + "今のデータフォルダー " +
                                   DataFolder + " には書き込みませんでした。");
  };
  if (DataFolder.empty()) return other();
  // the folder held, renamed or moved since it was taken: said where it is
  if (platform::Status st = platform::FolderLockHeldAt(DataFolder); !st) return st;
  // the folder is known by what it is: one that cannot be told now, or could
  // not be when the window was filled, is not taken for the one in use
  const platform::Result<platform::FileId> now = platform::FolderIdOf(DataFolder);
  if (!now) return platform::Status::Error("データフォルダーを調べられないため、書き込みませんでした。", now.status().Text());
  // The name in `folder` serves only the message. The same name leading to a different folder
  // fails, and so does the right folder when its lock is not held.
  if (!itself.Known() || !(itself == now.Value()) || !platform::FolderLockHolds(DataFolder)) return other();
  return {};
}
}  // namespace

platform::Status SubjectFolderCheck(const WriteSubject& subject) {
  // A fill made while DataFolder was still empty leaves a kind without a folder, so both are
  // tested.
  if (subject.Kind() == SubjectKind::None || subject.Folder().empty())
    return platform::Status::Error("この画面は表示するものを読む前に開かれたため、書き込みませんでした。");
  return FolderCheck(subject.Folder(), subject.FolderItself());
}

platform::Status HeldFolderCheck(const std::string& folder) {
  if (folder.empty()) return platform::Status::Error("データフォルダーを読む前のため、書き込みませんでした。");
  // Only a name is given here, so the identity is looked up at the check: what counts is where
  // that name leads now.
  const platform::Result<platform::FileId> itself = platform::FolderIdOf(folder);
  if (!itself) return platform::Status::Error("データフォルダーを調べられないため、書き込みませんでした。", itself.status().Text());
  return FolderCheck(folder, itself.Value());
}

platform::Status SubjectKindCheck(const WriteSubject& subject, SubjectKind kind) {
  if (subject.Kind() == kind) return {};
  if (subject.Kind() == SubjectKind::None)
    return platform::Status::Error("表示中のものがないため、書き込みませんでした。");
  return platform::Status::Error("この画面は " + SubjectText(subject) + " のものです。ほかのものには書き込みませんでした。");
}

platform::Status StockRecordCheck(const WriteSubject& subject, int32_t recordCode, bool emptyPasses) {
  if (subject.Kind() != SubjectKind::Stock || subject.Code() == 0)
    return platform::Status::Error("表示中の銘柄がないため、書き込みませんでした。");
  // The folder is checked before the counts and codes, since the same stock code in another folder
  // means another record.
  if (platform::Status st = SubjectFolderCheck(subject); !st) return st;
  const auto it = SubjectState.StockDeletions.find(subject.Code());
  if (it != SubjectState.StockDeletions.end() && it->second != subject.deletions_)
    return platform::Status::Error("銘柄コード " + std::to_string(subject.Code()) +
                                   " は、この画面を開いた後で銘柄リストから削除されました。書き込みませんでした。");
  // With subject 1301, a record of 7203 is refused, and a record of 0 passes only with
  // emptyPasses. The subject's own code cannot be 0 here, so the first comparison never lets an
  // empty record through.
  if (recordCode == subject.Code() || (emptyPasses && recordCode == 0)) return {};
  return SubjectRefused("この画面", SubjectText(subject), "銘柄コード " + std::to_string(recordCode));
}

std::string SubjectText(const WriteSubject& s) {
  switch (s.Kind()) {
    case SubjectKind::Stock:
      return "銘柄コード " + std::to_string(s.Code());
    case SubjectKind::Pair: {
      const std::string list = BareFileName(s.File());
      // Code 0 is handled first, or a new pair would be shown as 0-0. Otherwise 13017203 at row 5
      // reads as 1301-7203 with the list's name and 5行目.
      if (s.Code() == 0) return "新規の鞘（" + list + "）";
      const std::string where = s.Row() == -1 ? "入力した鞘" : list + " " + std::to_string(s.Row()) + "行目";
      return "鞘 " + std::to_string(s.Code() / 10000) + "-" + std::to_string(s.Code() % 10000) + "（" + where + "）";
    }
    case SubjectKind::Account:
    case SubjectKind::Lines:
      return "口座" + std::to_string(s.Account()) + "「" + BareFileName(s.File()) + "」";
    case SubjectKind::Text:
      return platform::PathLeaf(s.File());
    case SubjectKind::List:
      return BareFileName(s.File());
    case SubjectKind::None:
      break;
  }
  return "（なし）";
}

platform::Status SubjectRefused(const std::string& what, const std::string& shown, const std::string& target) {
  return platform::Status::Error(what + "は " + shown + " のものです。" + target +
                                 " には書き込みませんでした。\n表示し直してから実行してください。");
}

}  // namespace store
