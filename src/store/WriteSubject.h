#pragma once
// What a window was filled for, and the one check every store write makes
// against it.
//
// A window records its subject when it fills, through its SubjectHolder: the
// data folder it read from, and the stock (its code and slot), the pair (its
// list, row and code), the account (its book), the lines or the text file it
// shows. Every save, Esc-save, delete, post or price edit hands that subject
// to the store, which writes that subject or refuses, naming it. Shared
// current state (the list position, the current pair, the account in hand,
// the book's order, the data folder in use) chooses what a window shows,
// never where its write goes: it may have moved since the window was filled.
//
// A subject is made only by a SubjectHolder's fill, where the window fills
// (through its area's core: a window's own file calls no fill), or, for the
// runs over a list, by WholeListSubject, RunStockSubject and RunBookSubject,
// which no window calls; a write that goes with a pair's (its legs' list
// entries) takes PairLegSubject of the pair filled. A window that records
// none has nothing to hand a write: every store write takes a subject, and
// the compiler refuses a call without one. A holder is never filled at the
// write it is handed to: such a subject, made from the record being
// written, would check nothing (the house test refuses it).
//
//   store::SubjectHolder shown;                        // a member of the window's state
//   shown.FillStock(code, slot);                       // at fill, in the area's core
//   ...
//   if (auto st = MeigaraDataSave(shown.Subject()); !st) tell(st);
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/FolderLock.h"
#include "platform/Status.h"

namespace store {

// The stocks deleted from the master list since the folder was entered, each
// with how often: a window filled for a stock before its deletion holds a
// record that is gone, and writes nothing back into it.
struct SubjectStateType {
  std::map<int32_t, int32_t> StockDeletions;
};
inline SubjectStateType SubjectState;
inline const app::StateReset SubjectStateReset{"store/WriteSubject", [] { app::Renew(SubjectState); },
                                               app::AtFolderChange::LetGoAll()};
// The stock's records were deleted (the stock left the master list): the
// subjects filled for it before refuse every write.
void StockDeletedMark(int32_t code);

enum class SubjectKind : uint8_t {
  None,     // nothing filled: every write refuses it
  Stock,    // one stock: its records (stock data, trade records, list entry, bars, results, free lines)
  Pair,     // one pair: a row of a pair list
  Account,  // one account's book, whole
  Lines,    // some entries of one account's book, in the order shown
  Text,     // one text file of the data folder (a memo, a help or list text)
  List,     // a run over a whole list (the master list or a pair list): the list's own writers
};

// An entry of a book as a window names it: by its id, and by what tells it
// apart from another entry holding the same id (old entries carry none).
struct LineKey {
  int32_t Pstn = 0;
  uint16_t Code = 0;
  int32_t YakujoDate = 0;
  uint8_t Kubun = 0;
  int32_t Kabusu = 0;
  bool operator==(const LineKey&) const = default;
};

// How a window holds the file its fill read (a results book, a memo, a list):
// whether a save may write that file. Only a file read whole, or not there at
// the fill, is the window's to write, and only while it is still that file
// with those bytes, or still not there.
enum class FileHold : uint8_t {
  NotRead,  // the fill read no file (or said nothing of it)
  Whole,    // read whole (or written by the window itself): the window holds all the file holds
  Absent,   // not there at the fill: a save makes it where nothing stands
  Left,     // there, and left as it was: not read (not its kind, another's, a line it cannot take,
            // more than it takes, or it could not be read); never written from this fill
};

// What a window saw of a file: not there (Present false), or a file known
// by what it is (platform::FileId), its size and a hash of its bytes, as
// its fill read it or as the window itself wrote it.
struct FileSeen {
  bool Present = false;
  platform::FileId Id;  // unknown when it could not be told: then it matches no file
  int64_t Size = 0;
  uint64_t Hash = 0;
  bool operator==(const FileSeen&) const = default;
};
// A file of `bytes`, known as `id`.
FileSeen SeenOf(const platform::FileId& id, const std::string& bytes);
// The file a save wrote, `bytes` into `file` (on disk now): known by what
// stands at its name now (by no identity when that cannot be looked at:
// then it matches no file).
FileSeen SeenWritten(const std::string& file, const std::string& bytes);

class SubjectHolder;
class WriteSubject;
platform::Status StockRecordCheck(const WriteSubject& subject, int32_t recordCode, bool emptyPasses);

// What one write is for. Copies are handed down to the stores; a subject is
// made by a SubjectHolder's fill (or WholeListSubject) only.
class WriteSubject {
 public:
  SubjectKind Kind() const { return kind_; }
  bool Filled() const { return kind_ != SubjectKind::None && !folder_.empty(); }
  // The data folder in use when the window was filled, and that folder
  // itself (whatever its name becomes).
  const std::string& Folder() const { return folder_; }
  const platform::FileId& FolderItself() const { return folderId_; }
  // Stock: its code; Pair: the pair's code (first x 10000 + second; 0 for a
  // new pair not in the list yet).
  int32_t Code() const { return code_; }
  // Stock: its slot in the price and results files (0: not known at fill).
  int32_t Slot() const { return slot_; }
  // Pair and List: the list file; Account and Lines: the book file; Text:
  // the file written.
  const std::string& File() const { return file_; }
  // Pair: its row in the list (-1: the pair typed on the chart; the row after
  // the last for a new pair).
  int32_t Row() const { return row_; }
  // Account and Lines: the account whose book it is.
  int32_t Account() const { return account_; }
  // Lines: the entries named, in the order shown.
  const std::vector<LineKey>& Lines() const { return lines_; }
  // The file the fill read, how it holds it, and why it was left (the
  // window's own words, as it told the user at the fill).
  const std::string& HeldFile() const { return held_.File; }
  FileHold Hold() const { return held_.Hold; }
  const std::string& LeftWhy() const { return held_.Why; }
  // What the fill read of it (Whole), or what the window wrote there.
  const FileSeen& Seen() const { return held_.Seen; }
  bool operator==(const WriteSubject&) const = default;

 private:
  friend class SubjectHolder;
  friend WriteSubject WholeListSubject(const std::string& listPath);
  friend WriteSubject RunStockSubject(int32_t code, int32_t slot);
  friend WriteSubject RunBookSubject(int32_t account, const std::string& book);
  friend platform::Result<WriteSubject> PairLegSubject(const WriteSubject& pair, int32_t legCode);
  friend WriteSubject BookEntryStockSubject(const WriteSubject& book, int32_t code);
  friend platform::Status StockRecordCheck(const WriteSubject& subject, int32_t recordCode, bool emptyPasses);
  WriteSubject() = default;
  SubjectKind kind_ = SubjectKind::None;
  std::string folder_;
  platform::FileId folderId_;
  int32_t code_ = 0;
  int32_t slot_ = 0;
  std::string file_;
  int32_t row_ = 0;
  int32_t account_ = 0;
  std::vector<LineKey> lines_;
  int32_t deletions_ = 0;  // Stock: how often the stock had been deleted at the fill
  int32_t legDeletions_[2] = {0, 0};  // Pair: the same for its two stocks
  // How the fill held its file. It names no other record: two subjects of one
  // record are one whatever their fills read.
  struct HeldFileType {
    std::string File;
    FileHold Hold = FileHold::NotRead;
    std::string Why;
    FileSeen Seen;
    bool operator==(const HeldFileType&) const { return true; }
  } held_;
};

// The one piece every writing window keeps: what it was filled for. Each
// fill records the data folder in use now with the key given; Clear leaves
// nothing to write (a window whose subject went: its stock deleted, its
// folder left).
class SubjectHolder {
 public:
  void FillStock(int32_t code, int32_t slot = 0);
  void FillPair(const std::string& listPath, int32_t row, int32_t pairCode);
  void FillAccount(int32_t account, const std::string& book);
  void FillLines(int32_t account, const std::string& book, std::vector<LineKey> lines);
  void FillText(const std::string& file);
  // A window that shows a whole list (the stock list window, a pair list):
  // the list file it was filled from.
  void FillList(const std::string& listPath);
  // What the fill made of the file it read, recorded with the subject the
  // same fill filled (a Fill… above starts afresh, holding no file): left as
  // it was with why (as the window told it), or not read at all.
  void FileRead(const std::string& file, FileHold hold, const std::string& why = {});
  // The fill read `file` (HeldFileRead, HeldTextRead): whole, as `seen`
  // tells, or not there.
  void FileRead(const std::string& file, const FileSeen& seen);
  // The window's own save wrote `bytes` into `file` (on disk now): it holds
  // the file as what it wrote, so that its next save goes while no one
  // else has written there since.
  void FileWritten(const std::string& file, const std::string& bytes);
  void Clear() { s_ = WriteSubject(); }
  bool Filled() const { return s_.Filled(); }
  const WriteSubject& Subject() const { return s_; }

 private:
  WriteSubject s_;
};

// The subject of a run over a whole list (the daily read, a screen, a list
// maker, a sort or a file command of the list): the data folder in use and
// the list file it writes. Windows never make one: they write what they were
// filled for.
WriteSubject WholeListSubject(const std::string& listPath);
// The stock a run over a list (an import, a screen, the daily read) is at:
// the data folder in use and the stock of the step, taken from the list or
// the file the run walks, never from the list position. Windows never make
// one.
WriteSubject RunStockSubject(int32_t code, int32_t slot = 0);
// The book a run makes or walks (an import into a new book): the account and
// its file. Windows never make one.
WriteSubject RunBookSubject(int32_t account, const std::string& book);
// One of the two stocks of the pair a window was filled for (its list entry,
// written with the pair's): a stock subject of the pair's folder, which
// refuses every write once that stock was deleted since the pair's fill.
// Fails, naming both, when `legCode` is no stock of the pair.
platform::Result<WriteSubject> PairLegSubject(const WriteSubject& pair, int32_t legCode);
// The stock of an entry of the book a window was filled for (its trade
// records, written with the entry): a stock subject of the book's folder. A
// subject of no book gives none, which every write refuses.
WriteSubject BookEntryStockSubject(const WriteSubject& book, int32_t code);

// Fails, naming both folders, when `folder` (the folder records in memory
// were read from) is not the data folder in use now, or is a folder this
// program does not hold; an empty folder fails too. Folders are compared as
// the folders themselves (platform::FileId), not by their names: the data
// folder renamed or moved while it is held fails, saying where it is now.
platform::Status HeldFolderCheck(const std::string& folder);

// Fails, naming both folders, when the subject's folder (the folder itself
// it was filled in) is not the data folder in use now, or is a folder this
// program does not hold: the window was filled from a folder it has left,
// whose files are not its to write. A subject never filled fails too.
platform::Status SubjectFolderCheck(const WriteSubject& subject);

// Fails, naming what the subject shows, when it is not of the kind a write
// takes (a stock's write handed a pair, a list run handed to one stock's
// record): the write is not made.
platform::Status SubjectKindCheck(const WriteSubject& subject, SubjectKind kind);

// The one check of one stock's record: the subject is a stock, its folder
// passes SubjectFolderCheck, the stock was not deleted since the fill, and `recordCode` (the code the record in
// memory, or the record about to be written, belongs to) is the subject's
// stock. A record that belongs to no stock yet (recordCode 0) passes when
// `emptyPasses`. Fails naming both stocks.
platform::Status StockRecordCheck(const WriteSubject& subject, int32_t recordCode, bool emptyPasses);
inline platform::Status StockRecordCheck(const WriteSubject& subject, int32_t recordCode) {
  return StockRecordCheck(subject, recordCode, false);
}

// Fails, naming the file and why it was left, when the subject's fill left
// `file` as it was (there, and not read whole): a window never writes over a
// file it did not read whole. Fails, naming the file and saying it changed
// since the window read it, when the fill read it whole (or the window wrote
// it) and it is no longer that file with those bytes, or when the fill found
// it absent and something stands there now; and when that cannot be told.
// A file the fill did not read passes; so does another file.
platform::Status FileHeldCheck(const WriteSubject& subject, const std::string& file);
// Whether FileHeldCheck refuses `file` because it changed since the fill
// (came, went, was replaced or written): the window may offer to read it
// again. False when it is as the fill held it, or that cannot be told.
bool FileChangedSinceFill(const WriteSubject& subject, const std::string& file);
// What a window asks after such a refusal (`refused`'s text, then whether
// to read the file again, its typing given up).
std::string FileRereadAsk(const std::string& refused);
// What a window asks when its close meets such a refusal (`refused`'s
// text, then whether to close without saving what was typed).
std::string FileLeaveAsk(const std::string& refused);

// The reads of a fill that records what it read: the file's bytes (or its
// lines, as platform::ReadTextLines reads them), and what it is; a file not
// there is read as nothing, and seen absent. A failure, naming the file,
// when it cannot be looked at or read.
platform::Result<FileSeen> HeldFileRead(const std::string& path, std::string& bytes);
platform::Result<FileSeen> HeldTextRead(const std::string& path, std::vector<std::string>& lines);

// The one write of a file a window holds: inside a transaction (the one
// open, or one of its own), FileHeldCheck first, then the file written
// whole. A file the fill found absent is made only where nothing stands
// (never replaced: refused, as changed, when something came meanwhile); a
// file read whole is written only while it is still the file checked. A
// file the subject's fill did not read is written as platform::
// WriteFileAtomic writes it. The text form writes the lines as
// platform::WriteTextLines does.
platform::Status HeldFileWrite(const WriteSubject& subject, const std::string& file, const std::string& bytes);
platform::Status HeldTextWrite(const WriteSubject& subject, const std::string& file,
                               const std::vector<std::string>& lines);

// How a subject is named to the user: "銘柄コード 1301", "口座2「玉帳List_A.TAM」", ...
std::string SubjectText(const WriteSubject& subject);

// The message of a write refused because the window shows another record:
// "<what>は <shown> のものです。<target> には書き込みませんでした。" with the
// window's advice to show it again.
platform::Status SubjectRefused(const std::string& what, const std::string& shown, const std::string& target);

}  // namespace store
