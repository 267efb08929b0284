#include "book/TamaBookFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <string>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/SharedFile.h"
#include "platform/SideFolderLock.h"
#include "store/DataPath.h"
#include "util/TextAdm.h"

std::string TamaDefaultFileName(int account) { return KouzaDefaultFileName(account); }

std::string TamaKozaFileGet(int account) {
  if (account < 1 || account > TamaAccountCount) account = 1;
  TeisuStr<100>& field = TeisuRec.Kouza[account - 1].KouzaFile;
  const KouzaFilePlace place = KouzaFilePlaceOf(account, field.Get());
  // kept whole or not at all (a field naming a folder, whose book name is
  // added, may not fit: it keeps naming the folder)
  (void)field.SetWhole(place.stored);
  return place.path;
}

std::string TamaKozaFileKept(const std::string& path) { return path.empty() ? path : DataPathStored(path); }

platform::Status TamaKozaFileFits(const std::string& path) {
  constexpr size_t room = sizeof(KouzaRecordType::KouzaFile) - 1;  // after its length byte
  const std::string kept = TamaKozaFileKept(path);
  const std::string sjis = platform::Utf8ToSjis(kept);
  if (platform::SjisToUtf8(sjis) != kept)
    return platform::Status::Error("玉帳ファイルのパスに、設定に記録できない文字があります。", path);
  if (sjis.size() > room)
    return platform::Status::Error("玉帳ファイルのパスが長すぎます（" + std::to_string(room) + " バイトまで）。", path);
  return {};
}

platform::Status TamaKozaFileSet(int account, const std::string& path) {
  if (account < 1 || account > TamaAccountCount) return {};
  // the field keeps the whole path or nothing: cut, it would name another file
  if (platform::Status st = TamaKozaFileFits(path); !st) return st;
  if (!TeisuRec.Kouza[account - 1].KouzaFile.SetWhole(TamaKozaFileKept(path)))
    return platform::Status::Error("玉帳ファイルのパスを設定に記録できません。", path);
  return {};
}

bool IsTamaPath(const std::string& path) {
  std::string up = path;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return up.find(".TAM") != std::string::npos;
}

bool TamaPathInDataFolder(const std::string& path) { return DataPathInside(path); }

TamaHeaderRecordType TamaFreshHeader(const std::string& path) {
  TamaHeaderRecordType h{};
  h.Count = 0;
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(path));
  return h;
}

namespace {

std::string HeaderBytes(const TamaHeaderRecordType& h) {
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

}  // namespace

platform::Status TamaBookFileEnsure(const std::string& path, std::string* bytes) {
  if (!IsTamaPath(path)) {
    TamaFileSize = -1;
    return platform::Status::Error("玉帳ファイルの名前ではありません（.TAM）。", path);
  }
  // a book read is this program's while it is used (an outside one), and
  // whole again before it is read
  if (bytes)
    if (platform::Status st = TamaBookHold(path); !st) return st;
  // a book that cannot be looked at is neither missing nor empty: nothing is made over it
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look)
    return platform::Status::Error(bytes ? "玉帳ファイルを読み込めません。" : "玉帳ファイルを調べられません。",
                                   look.status().Text());
  if (!look.Value().Absent() && !look.Value().IsFile())
    return platform::Status::Error("玉帳ファイルではありません。", path);
  if (look.Value().size > 0) {
    TamaFileSize = static_cast<int32_t>(std::min<int64_t>(look.Value().size, INT32_MAX));
    return bytes ? platform::ReadWholeFile(path, *bytes) : platform::Status();
  }
  TamaFileSize = 0;
  if (look.Value().Absent() && !TamaPathInDataFolder(path))
    return platform::Status::Error("玉帳ファイルがありません。データフォルダーの外には作成しません。", path);
  const std::string folder = platform::FolderOfPath(path);
  if (!folder.empty())
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string header = HeaderBytes(TamaFreshHeader(path));
  if (platform::Status st = platform::WriteFileAtomic(path, header); !st) {
    // the book read was removed since: told whole, naming it (platform/KnownFiles.h)
    if (platform::KnownFileRefused(st)) return st;
    return platform::Status::Error("玉帳ファイルを作成できませんでした。", st.Detail());
  }
  if (bytes) *bytes = header;
  TamaFileSize = static_cast<int32_t>(TamaRecordSize);
  return {};
}

platform::Status TamaHeaderRead(const std::string& path, TamaHeaderRecordType& header) {
  platform::RecordFile f(TamaRecordSize);
  if (platform::Status st = f.OpenRead(path); !st) return st;
  TamaHeaderRecordType h;
  const auto read = f.ReadOrEnd(0, &h);
  if (!read) return read.status();
  if (!read.Value()) return platform::Status::Error("玉帳ファイルに見出しがありません。", path);
  header = h;
  return {};
}

platform::Status TamaHeaderNameWrite(const std::string& path, const std::string& name, size_t maxBytes) {
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  if (bytes.size() < TamaRecordSize) return platform::Status::Error("玉帳ファイルに見出しがありません。", path);
  TamaHeaderRecordType h;
  std::memcpy(&h, bytes.data(), sizeof h);
  h.FileName.Set(platform::CutToSjisBytes(name, maxBytes));
  std::memcpy(bytes.data(), &h, sizeof h);
  return platform::WriteFileAtomic(path, bytes);
}

namespace {
// Renames `from` to `to`, never over a file there (the check and the rename
// are one step): `message` naming both, with why, when it cannot be done.
platform::Status RenameNoReplace(const std::string& from, const std::string& to, const std::string& message) {
  const platform::Result<bool> moved = platform::RenameFileNew(from, to);
  if (moved && moved.Value()) return {};
  const int err = moved ? EEXIST : moved.status().SystemError();
  if (err != 0) return platform::Status::FileError(message, from + " → " + to, err);
  return platform::Status::Error(message, moved.status().Text());
}
}  // namespace

platform::Result<bool> TamaNameTaken(const std::string& path) {
  for (const std::string& name : {path, TamaSaveCopyPending(path)}) {
    const platform::Result<platform::FileLook> look = platform::LookAt(name);
    if (!look) return look.status();
    if (!look.Value().Absent()) return true;
  }
  return false;
}

platform::Status TamaBookRename(const std::string& from, const std::string& to) {
  const std::string src = platform::ResolvePath(from);
  for (const std::string& end : {src, to})
    if (platform::Status st = platform::FolderWriteCheck(end); !st) return st;
  const platform::Result<platform::FileLook> there = platform::LookAt(to);
  if (!there) return there.status();
  if (!there.Value().Absent()) return platform::Status::Error("同じ名前の玉帳ファイルがあります。", to);
  return RenameNoReplace(src, to, "玉帳ファイルの名前を変更できませんでした。");
}

namespace {
// Two paths name the same file: equal after resolving the case of existing parts.
bool SameFile(const std::string& a, const std::string& b) {
  return platform::ResolvePath(a) == platform::ResolvePath(b);
}
}  // namespace

int TamaAccountUsingFile(const std::string& path, int except) {
  for (int k = 1; k <= TamaAccountCount; ++k) {
    if (k == except) continue;
    if (SameFile(TamaKozaFileGet(k), path)) return k;
  }
  return 0;
}

// ---- a book outside the data folder -----------------------------------------------------

platform::Status TamaBookHold(const std::string& path) {
  const std::string refused = "同じ玉帳を二つの Velmora で使うと記帳が失われるため、この玉帳は読み込みません。\n" + path;
  // The book file itself, when another program may reach it by a name of
  // its own (a second name, a link at its name or its folder's, another
  // mount, a place outside the data folder): held by what it is, so that a
  // second program is refused it by whatever name it opens it.
  // (the book as named whatever its case; one that cannot be looked at is not read)
  const platform::Result<platform::FileLook> book = platform::LookAt(path);
  if (!book) return platform::Status::Error("玉帳ファイルを読み込めません。", book.status().Text());
  bool busy = false;
  if (platform::Status st = platform::SharedFileHoldTake(platform::ResolvePath(path), refused, &busy); !st)
    return busy ? st : platform::Status::Error("玉帳ファイルを読み込めません。", st.Detail());
  if (TamaPathInDataFolder(path)) {
    platform::FolderLockSideRelease();
    return {};
  }
  // A book named outside the data folder: its folder is this program's as
  // well while it is used (its saves cut short are undone there).
  const std::string in = platform::FolderOfPath(path);
  const std::string folder = in.empty() ? "." : in;  // "": the working folder
  const platform::Result<platform::FileLook> there = platform::LookAt(folder);
  if (!there)
    return platform::Status::Error("玉帳のフォルダーを調べられないため、玉帳を読み込みません。", there.status().Text());
  if (!there.Value().IsFolder()) return {};  // no book there: the load says so
  return platform::SideFolderLockTake(folder, refused);
}

bool TamaBookHeld(const std::string& path) {
  // the data folder held, or the folder held beside it, is the nearest data folder above the book
  const std::string folder = platform::FolderOfPath(path);
  return platform::FolderLockCovers(folder.empty() ? "." : folder) &&
         (TamaPathInDataFolder(path) || !platform::FolderLockSideHeld().empty());
}

// ---- copies kept before a save ------------------------------------------------------------

std::string TamaSaveCopyPending(const std::string& path) { return path + ".copy~"; }

platform::Status TamaSaveCopyMake(const std::string& book, const std::string& path) {
  const std::string pending = TamaSaveCopyPending(path);
  const platform::Result<bool> taken = TamaNameTaken(path);
  if (!taken) return taken.status();
  if (taken.Value()) return platform::Status::Error("玉帳の控えと同じ名前のファイルがあります。", path);
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(book, bytes); !st) return st;
  // written whole under a name of its own, or not at all
  if (platform::Status st = platform::WriteFileAtomic(pending, bytes); !st) {
    (void)platform::DeleteFile(pending);
    return platform::Status::Error("玉帳の控えを作成できませんでした。", st.Text());
  }
  return {};
}

platform::Status TamaSaveCopyKeep(const std::string& path) {
  return RenameNoReplace(TamaSaveCopyPending(path), path, "玉帳の控えに名前を付けられませんでした。");
}

void TamaSaveCopyDrop(const std::string& path) {
  const std::string pending = TamaSaveCopyPending(path);
  // a copy that cannot be looked at is kept: the next load of the book settles it
  const platform::Result<platform::FileLook> there = platform::LookAt(pending);
  if (there && there.Value().IsFile()) (void)platform::DeleteFile(pending);
}

namespace {
// "<bare><YYYYMMDD>[-n]<ext>.copy~": a pending copy of the book named `bare` with extension `ext`.
bool PendingCopyOf(const std::string& name, const std::string& bare, const std::string& ext) {
  const std::string tail = ext + ".copy~";
  if (name.size() < bare.size() + 8 + tail.size()) return false;
  if (name.compare(0, bare.size(), bare) != 0) return false;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return false;
  const std::string mid = name.substr(bare.size(), name.size() - bare.size() - tail.size());
  for (size_t i = 0; i < mid.size(); ++i) {
    const char c = mid[i];
    if (i < 8 ? !std::isdigit(static_cast<unsigned char>(c))
              : !(std::isdigit(static_cast<unsigned char>(c)) || (i == 8 && c == '-')))
      return false;
  }
  return mid.size() == 8 || (mid.size() > 9 && mid[8] == '-');
}
}  // namespace

platform::Status TamaSaveCopiesSettle(const std::string& book) {
  if (platform::Transaction::Holding() || !TamaBookHeld(book)) return {};
  const std::string file = platform::PathLeaf(book);
  const size_t dot = file.rfind('.');
  const std::string bare = BareFileName(book), ext = dot == std::string::npos ? "" : file.substr(dot);
  std::string now;
  bool nowRead = false;
  platform::Status result;
  for (const std::string& folder : {platform::FolderPrefixOf(book), platform::FolderPrefixOf(book) + "退避/"}) {
    const platform::Result<platform::FileLook> there = platform::LookAt(folder);
    if (!there) {
      result.Keep(there.status());
      continue;
    }
    if (!there.Value().IsFolder()) continue;
    platform::Result<std::vector<std::string>> names = platform::ListFiles(folder, "*~");
    if (!names) {
      result.Keep(names.status());
      continue;
    }
    for (const std::string& name : names.Value()) {
      const std::string pending = folder + name;
      // a whole-file save of the book, or of one of its copies, cut short
      // in the middle (the start sweeps the data folder, not a folder outside it)
      const std::string tmp = ".tmp~";
      if (name.size() > tmp.size() && name.compare(name.size() - tmp.size(), tmp.size(), tmp) == 0) {
        const std::string of = name.substr(0, name.size() - tmp.size());
        if (of == file || PendingCopyOf(of, bare, ext)) result.Keep(platform::DeleteFile(pending));
        continue;
      }
      if (!PendingCopyOf(name, bare, ext)) continue;
      const std::string path = pending.substr(0, pending.size() - std::string(".copy~").size());
      // a book that cannot be read settles nothing: every copy stays for the next load
      if (!nowRead) {
        if (platform::Status st = platform::ReadWholeFile(book, now); !st) return result.Keep(st);
        nowRead = true;
      }
      std::string copy;
      if (platform::Status st = platform::ReadWholeFile(pending, copy); !st) {
        result.Keep(st);
        continue;
      }
      result.Keep(copy == now ? platform::DeleteFile(pending) : TamaSaveCopyKeep(path));
    }
  }
  return result;
}

// ---- text read into the book ------------------------------------------------------------

platform::Status TamaTextConversionCheck() {
  static const std::string sjis("\x8b\xca\x92\xa0"), utf8("玉帳");
  bool ok = false;
  try {
    ok = platform::SjisToUtf8(sjis) == utf8 && platform::Utf8ToSjis(utf8) == sjis;
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) return {};
  return platform::Status::Error("Shift-JIS の文字コードを変換できないため、読み込みませんでした。",
                                 "玉帳には何も書き込んでいません。");
}
