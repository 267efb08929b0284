#pragma once
// Account book files (".TAM"): 248-byte records, record 0 the header. This
// module resolves an account's book file, creates a missing one with a fresh
// header, reads the header and writes the name kept in it, and renames the
// file. Every write replaces the whole file in one step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "book/TamaState.h"
#include "platform/Status.h"
#include "store/TeisuIO.h"

// "玉帳List.TAM" for account 1, "玉帳List_A.TAM" .. "玉帳List_F.TAM" for 2..7.
std::string TamaDefaultFileName(int account);

// The account's book file from its settings field. A slot outside 1..7 is
// taken as 1. An empty field is the default file in the book folder; a
// field without a file name gets the default name in its folder. A book in
// the data folder is kept relative to it, and a field naming another data
// folder's book folder is taken as this folder's book of the same name (see
// KouzaFilePlaceOf). The kept form is written back into the settings record
// in memory where the field holds it whole.
std::string TamaKozaFileGet(int account);
// Stores `path` as account k's book in the settings record in memory
// (relative when it lies in the data folder; "" = the default book). A slot
// outside 1..7 changes nothing. A path the field cannot keep whole (see
// TamaKozaFileFits) is refused, telling, and the field stays as it was: a
// path is never stored cut.
[[nodiscard]] platform::Status TamaKozaFileSet(int account, const std::string& path);
// The text the settings record keeps for a book path (what the field's
// length limit applies to).
std::string TamaKozaFileKept(const std::string& path);
// Fails, naming the path, when the settings field cannot keep `path` whole:
// longer than its 100 bytes in Shift-JIS, or with a character Shift-JIS has
// not. Asked where a book path is chosen, before anything is done with it.
platform::Status TamaKozaFileFits(const std::string& path);

// The header of an empty book: no entries, the format marker, today, the
// file's own name.
TamaHeaderRecordType TamaFreshHeader(const std::string& path);

// True for a path that names a book file (holds ".TAM", in any case).
bool IsTamaPath(const std::string& path);
// True for a path inside the data folder (after resolving "." and "..");
// a missing book is created only there.
bool TamaPathInDataFolder(const std::string& path);

// Makes sure the book file exists with a header: a missing file under the
// data folder (and its folder) or an empty file gets a fresh header; a
// missing file elsewhere is reported, not created (no entries, the format
// marker, today, its own name). Sets TamaFileSize (-1 for a path without
// ".TAM", which is not touched). Fails when the file could not be written,
// and, writing nothing, when it cannot be looked at or is no file.
// With `bytes`, the book is opened to be used: held first (TamaBookHold,
// refused as it refuses) and its bytes read into `bytes` (the fresh header
// of one just made).
platform::Status TamaBookFileEnsure(const std::string& path, std::string* bytes = nullptr);

// Reads record 0 of a book file; fails when it cannot be read whole.
platform::Status TamaHeaderRead(const std::string& path, TamaHeaderRecordType& header);

// Writes `name` (cut to `maxBytes` Shift-JIS bytes) into the header's name
// field; the rest of the file is kept. Fails when the file could not be
// read or replaced (it is then unchanged).
platform::Status TamaHeaderNameWrite(const std::string& path, const std::string& name, size_t maxBytes);

// Renames a book file; never replaces an existing file. Fails when the
// target exists or the rename failed (nothing changed).
platform::Status TamaBookRename(const std::string& from, const std::string& to);

// The other account (1..7) whose book file is `path`, 0 when none. `except`
// is the account that is asking.
int TamaAccountUsingFile(const std::string& path, int except);

// ---- a book outside the data folder -----------------------------------------------------
// A book file outside the data folder is held by this program while it is in
// use (platform/SideFolderLock.h: its folder, against a second program on the
// same book), and its saves cut short are rolled back when it is taken. A
// book inside the data folder is covered by the data folder's own lock: the
// outside book held before is let go. Fails, naming the folder, when another
// program uses it.
platform::Status TamaBookHold(const std::string& path);
// Whether this program may settle what a save of the book left behind: the
// book's folder is the data folder's (held) or the outside folder held.
bool TamaBookHeld(const std::string& path);

// ---- copies kept before a save ------------------------------------------------------------
// A dated copy of a book file kept before a save changes it (the range
// delete's, the broker import's) is written under its pending name (its own
// name + ".copy~") and takes its own name only once the save is in place: a
// save that does not happen leaves no copy, and a failed copy leaves nothing.
std::string TamaSaveCopyPending(const std::string& path);
// Whether a copy of a book may not take the name `path`: a file or folder has
// it, or its pending name; a failure, naming it, when either cannot be looked at.
platform::Result<bool> TamaNameTaken(const std::string& path);
// Copies `book` to the pending name of `path`, flushed to the disk. Refuses
// a `path` or a pending name that a file holds.
platform::Status TamaSaveCopyMake(const std::string& book, const std::string& path);
// The save is in place: the pending copy takes the name `path` (never over a file).
platform::Status TamaSaveCopyKeep(const std::string& path);
// The save did not happen: the pending copy goes (already gone: nothing to do).
void TamaSaveCopyDrop(const std::string& path);
// The pending copies of `book` that the end of the process left (beside it
// and in its "退避/"): one that holds the book as it is now belonged to a save
// that never happened (or was rolled back) and goes; one that differs was
// made before a save that took place, and takes its own name. Run at the
// book's load, only while this program holds the book and no save is open.
platform::Status TamaSaveCopiesSettle(const std::string& book);

// ---- text read into the book ------------------------------------------------------------
// The imports read Shift-JIS text into the book, converted on the way in
// (and back where the book keeps a name). Fails, telling why, when the
// conversion does not convert: a converter that could not be opened hands
// the bytes on unchanged, and the book would keep names in a form it cannot
// show. Every import asks this before it reads.
platform::Status TamaTextConversionCheck();
