#pragma once
// Account book files (".TAM"): 248-byte records, record 0 the header. This
// module resolves an account's book file, creates a missing one with a fresh
// header, reads the header and writes the name kept in it, and renames the
// file. Every write replaces the whole file in one step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/State.h"
#include "platform/Status.h"
#include "store/TeisuIO.h"

constexpr size_t TamaRecordSize = 248;
constexpr int32_t TamaBookFormatDate = 41275;  // 2013-01-01: the format marker of a book header
constexpr int TamaAccountCount = 7;            // 1 本口座, 2..7 Ａ..Ｆ口座

#pragma pack(push, 1)
// Record 0 of a book file; only these fields carry meaning.
struct TamaHeaderRecordType {
  uint8_t Gap0[18];
  uint16_t Count;            // 18: number of entries
  TeisuStr<46> FileName;     // 20: the book's name (the settings window keeps the account name here)
  uint8_t Gap67[5];
  int32_t FormatDate;        // 72
  int32_t SaveDate;          // 76
  uint8_t Gap80[168];
};
#pragma pack(pop)
static_assert(sizeof(TamaHeaderRecordType) == TamaRecordSize);
static_assert(offsetof(TamaHeaderRecordType, Count) == 18);
static_assert(offsetof(TamaHeaderRecordType, FileName) == 20);
static_assert(offsetof(TamaHeaderRecordType, FormatDate) == 72);
static_assert(offsetof(TamaHeaderRecordType, SaveDate) == 76);

// Shared state of the book (the position book window reads and sets it too;
// the current account CurAccountNo is in app/AppState.h).
struct TamaBookStateType {
  std::string TamaFilePath;         // the current book file
  int32_t TamaFileSize = 0;         // byte size of the open book file; -1 for a path without ".TAM"
  int32_t TamaRecCount = 0;         // entries of the loaded book
  TamaHeaderRecordType TamaHeader{};  // the header slot of the book in memory
};
inline TamaBookStateType TamaBookState;
inline const app::StateReset TamaBookStateReset{"book/TamaBookFile", [] { app::Renew(TamaBookState); }};
inline std::string& TamaFilePath = TamaBookState.TamaFilePath;
inline int32_t& TamaFileSize = TamaBookState.TamaFileSize;
inline int32_t& TamaRecCount = TamaBookState.TamaRecCount;
inline TamaHeaderRecordType& TamaHeader = TamaBookState.TamaHeader;

// "玉帳List.TAM" for account 1, "玉帳List_A.TAM" .. "玉帳List_F.TAM" for 2..7.
std::string TamaDefaultFileName(int account);

// The account's book file from its settings field. A slot outside 1..7 is
// taken as 1. A field without a file name gets the default name in its
// folder; a field without a folder gets the default file in the book folder.
// The result is written back into the settings record in memory.
std::string TamaKozaFileGet(int account);

// True for a path that names a book file (holds ".TAM").
bool IsTamaPath(const std::string& path);

// Makes sure the book file exists with a header: a missing file (and its
// folder) or an empty file gets a fresh header (no entries, the format
// marker, today, its own name). Sets TamaFileSize (-1 for a path without
// ".TAM", which is not touched). Fails when the file could not be written.
platform::Status TamaBookFileEnsure(const std::string& path);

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
