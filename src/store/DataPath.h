#pragma once
// Paths kept in the data files. A file inside the data folder is kept
// relative to it, so that a data folder that is copied or moved goes on using
// its own files and never those of the folder it came from; a file the user
// chose elsewhere keeps its full path.
//
// Kept texts written on another system are read too: "\" counts as a folder
// separator and a text starting with a drive ("C:") is a full path.
#include <string>

#include "platform/Status.h"

// True when `path` lies inside the data folder (after "." and "..").
bool DataPathInside(const std::string& path);
// What a data file keeps for `path`: the part after the data folder when it
// lies inside it, else `path` itself.
std::string DataPathStored(const std::string& path);
// The path a kept text names: a relative text lies in the data folder.
std::string DataPathResolved(const std::string& stored);

// ---- account book files of the settings record ----------------------------------------

// The book folder's own name inside a data folder: "玉帳記録".
extern const char* const KouzaBookFolderName;
// The data folder's book folder (TamaKirokuFolder: the trade records and the
// account books), made when it is missing, as an install makes it. Every
// entry into a data folder (the start, and a change of data folder, which
// starts on the new folder) makes it, so that a folder without it (never
// installed there, or the folder removed) has it before its trade records are
// read or written. Nothing is made while the data folder itself is missing.
platform::Status BookFolderMake();
// "玉帳List.TAM" for account 1, "玉帳List_A.TAM" .. "玉帳List_F.TAM" for 2..7.
std::string KouzaDefaultFileName(int account);

// Where an account's book lies, from the text of its settings field.
struct KouzaFilePlace {
  std::string path;     // the book file to use
  std::string stored;   // what the field keeps for it
  std::string foreign;  // the book of another data folder the field named; not used ("" when none)
};
// An empty field (or one without a file name) is the default file of the
// account in the book folder (or in the field's folder). A book inside the
// data folder is kept relative to it. A field naming the book folder of
// another data folder (a folder that was copied or moved) is taken as this
// data folder's book of the same name: the other folder's book is never
// written through a copy's settings. Any other full path stays as it is.
KouzaFilePlace KouzaFilePlaceOf(int account, const std::string& field);

// True when `path` is a book in the book folder of another data folder; a
// failure naming the file when a look cannot tell whether it is this data
// folder's own book reached by another name.
platform::Result<bool> KouzaFileOfOtherFolder(const std::string& path);

// Brings the seven account fields of the settings record in memory to the
// form above. `changed` tells whether a field changed (the record is then
// worth saving). Returns what to tell the user: for each account that named
// another data folder's book, which book it uses now; "" when none did.
std::string KouzaFilesAdopt(bool& changed);
