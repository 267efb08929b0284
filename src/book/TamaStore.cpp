/*
 * Moves one account's position book between its file and the entry array, and guards every write
 * back. LoadBook empties the array, checks the header and copies the entries in; it raises
 * TamaSaveBlocked when the book cannot be taken in as its header counts it. TamaRecCount,
 * TamaSaveBlocked and the loaded path and account carry that outcome to the later calls. A save
 * first compares the caller's subject, followed through renames, with the loaded path, and only
 * then does BookWrite rebuild the file from the array. Searches go through TamaPstnSlot, by index
 * or by scan.
 */
#include "book/TamaStore.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/AppState.h"
#include "book/KityoState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/KnownFiles.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// Slot 0 keeps the header in the space of an entry, so it is copied out and back as bytes;
// PutHeader is the way back.
TamaHeaderRecordType HeaderOf(const TamaRecordType& r) {
  TamaHeaderRecordType h;
  std::memcpy(&h, &r, sizeof h);
  return h;
}

void PutHeader(TamaRecordType& r, const TamaHeaderRecordType& h) { std::memcpy(&r, &h, sizeof h); }

bool FormatOk(int32_t formatDate) { return formatDate >= TamaBookFormatDate && formatDate <= TamaFormatDateMax; }

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The result points into `bytes`, so it is good only while that string lives unchanged. Record 0
// is the header. A record only partly inside the string counts as absent: with 248-byte records, k
// = 2 needs bytes 496 to 743, and a file of 700 bytes gives null.
const TamaRecordType* RecordAt(const std::string& bytes, int64_t k) {
  const size_t off = static_cast<size_t>(k) * TamaRecordSize;
  if (off + TamaRecordSize > bytes.size()) return nullptr;
  return reinterpret_cast<const TamaRecordType*>(bytes.data() + off);
}

// What is wrong with a book file whose header counts `count` entries:
// records missing from its end, or entries after the end mark; "" when
// neither.
std::string TamaBookDamage(const std::string& bytes, int32_t count) {
  // A count of 0 runs no pass and so reports no damage. An end mark in the last counted place is
  // accepted, since nothing counted follows it. With a count of 5 and the mark at entry 3, the
  // text names entry 3 and the 2 records after it.
  for (int32_t k = 1; k <= count; ++k) {
    const TamaRecordType* r = RecordAt(bytes, k);
    if (!r)
      return "見出しの件数 " + std::to_string(count) + " 件のうち " + std::to_string(k) +
             " 件目からが読めません（ファイルが途中で切れています）。";
    if (r->Code == TamaEndCode && k < count)
      return std::to_string(k) + " 件目の終わりの印（コード 9999）の後に " + std::to_string(count - k) +
             " 件の記録があります。";
  }
  return {};
}

std::string CapacityText() {
  return "玉帳の件数が上限（" + std::to_string(TamaRecMax) + "件）を超えます。";
}

}  // namespace

void TamaRecClear(int k) {
  // Slots outside the array are passed over, so callers may run a loop past the entries without
  // testing each slot.
  if (!TamaSlotValid(k)) return;
  std::memset(&TamaRec(k), 0, sizeof(TamaRecordType));
}

bool TamaPathOk(const std::string& path) { return IsTamaPath(path); }

std::string TamaKozaNameGet(int account) { return BareFileName(TamaKozaFileGet(account)); }

namespace {

// Reads `path` as the book of `account` into the array (see TamaLoad).
platform::Status LoadBook(int32_t account, const std::string& path) {
  // Wipes the previous book's entries and the three working slots behind them, using the old
  // count, so this has to come before TamaRecCount is reset.
  for (int k = 1; k <= std::min(TamaRecCount + 3, TamaSlotLast); ++k) TamaRecClear(k);
  // A count of -1 stands until the outcome is known; BookWrite refuses it and TamaCount reads it
  // as 0.
  TamaRecCount = -1;
  TamaSaveBlocked = 0;
  TamaState.TamaLoadedPath.clear();  // until this book's header is read
  TamaState.TamaLoadedAccount = 0;
  TamaFilePath = path;

  std::string bytes;
  if (TamaPathOk(TamaFilePath)) {
    // held first (another program's book refused, or one that cannot be told)
    if (platform::Status held = TamaBookHold(TamaFilePath); !held) {
      TamaRecCount = 0;
      TamaSaveBlocked = 1;
      return held;
    }
    (void)TamaSaveCopiesSettle(TamaFilePath);  // one that fails is tried again at the next load
  }
  platform::Status st = TamaBookFileEnsure(TamaFilePath, &bytes);
  if (!st) {
    TamaRecCount = 0;
    TamaSaveBlocked = 1;
    return st;
  }
  // the book in memory is what was read: every write that ends in the book
  // goes only while its file is still that, or what this program last wrote
  // there (platform/KnownFiles.h)
  if (const platform::Result<platform::FileLook> look = platform::LookAt(TamaFilePath); look && look.Value().IsFile())
    platform::KnownFileRead(TamaFilePath, look.Value().id, bytes);
  else
    platform::KnownFileRead(TamaFilePath);
  const TamaRecordType* head = RecordAt(bytes, 0);
  if (!head) {
    TamaRecCount = 0;
    TamaSaveBlocked = 1;
    return platform::Status::Error("玉帳ファイルに見出しがありません。", TamaFilePath);
  }
  TamaRec(0) = *head;
  const TamaHeaderRecordType h = HeaderOf(*head);
  const int32_t count = h.Count;
  // Recorded before the format is judged, so a refused older book still counts as the one loaded.
  // TamaSubjectCheck then passes for it, and TamaSaveBlocked is what keeps BookWrite from
  // replacing it.
  TamaState.TamaLoadedPath = TamaFilePath;
  TamaState.TamaLoadedAccount = account;
  if (!FormatOk(h.FormatDate)) {
    TamaRecCount = 0;
    TamaSaveBlocked = 1;
    return platform::Status::Error("旧フオーマットの玉帳です。読み込めません。", TamaFilePath);
  }
  if (count == 0) {
    TamaRecCount = 0;
    SayaTamaMode = 0;
    return {};
  }
  int32_t n = 0;
  const std::string damage = TamaBookDamage(bytes, count);
  // Copying ends at whichever comes first: the header's count, the end of the file, an end mark or
  // the array's capacity. `n` stays at the last slot filled and becomes the count.
  for (int32_t k = 1; k <= count; ++k) {
    const TamaRecordType* r = RecordAt(bytes, k);
    if (!r || r->Code == TamaEndCode) break;  // the entries end here
    // Only this test raises the block without any damage text, which is how the code after the
    // loop tells a book that is too long from a broken one.
    if (k > TamaRecMax) {
      TamaSaveBlocked = 1;
      break;
    }
    TamaRec(k) = *r;
    n = k;
  }
  TamaRecCount = n;
  SayaTamaMode = 0;
  // A book whose header counts more than its entries hold, or that holds
  // entries after the end mark, is shown as far as it reads; saving it would
  // write the shortened book over the whole one.
  if (!damage.empty()) {
    TamaSaveBlocked = 1;
    return platform::Status::Error("玉帳ファイルが壊れています。" + damage + "\n読めた " + std::to_string(n) +
                                       " 件だけを表示します。この玉帳には記帳・保存できません。",
                                   TamaFilePath);
  }
  if (TamaSaveBlocked)
    return platform::Status::Error(CapacityText() + "最初の" + std::to_string(TamaRecMax) +
                                       "件だけを読み込みました。この玉帳は保存しません。",
                                   TamaFilePath);
  return {};
}

}  // namespace

// A reader for display: the book of the account in hand is the one the book
// windows show next (what they write is what they were filled for).
platform::Status TamaLoad() {
  // An account number out of range falls back to account 1, and CurAccountNo itself is corrected.
  if (CurAccountNo < 1 || CurAccountNo > TamaAccountCount) CurAccountNo = 1;
  return LoadBook(CurAccountNo, TamaKozaFileGet(CurAccountNo));
}

platform::Status TamaLoadAccount(int32_t account) {
  // the entry window's typing goes into the book it was typed for first
  if (const platform::Result<KityoHandAct> hand = KityoHandOver({}); !hand) return hand.status();
  CurAccountNo = account;
  platform::Status st = TamaLoad();
  // Called whether or not the load succeeded, since LoadBook has emptied the array in either case.
  KityoBookChanged();
  return st;
}

platform::Status TamaReload() {
  // These must be copies: LoadBook takes the path by reference and clears TamaLoadedPath before it
  // uses the argument, so handing it the state's own string would load an empty path.
  const std::string path = TamaState.TamaLoadedPath;
  const int32_t account = TamaState.TamaLoadedAccount;
  if (path.empty() || account < 1 || account > TamaAccountCount) return TamaLoad();
  CurAccountNo = account;
  return LoadBook(account, path);
}

// The other book is read and checked completely before the first slot is written, so every failure
// leaves the array as it was and `n` at 0.
platform::Status TamaAdtnlLoad(const std::string& path, int32_t& n) {
  n = 0;
  if (!TamaPathOk(path)) return platform::Status::Error("玉帳ファイルの名前ではありません（.TAM）。", path);
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (!look.Value().IsFile()) return platform::Status::Error("玉帳ファイルがありません。", path);
  std::string bytes;
  if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  const TamaRecordType* head = RecordAt(bytes, 0);
  // A file too short for a header is taken as a book without entries, not as an error.
  if (!head) return {};
  const TamaHeaderRecordType h = HeaderOf(*head);
  if (!FormatOk(h.FormatDate)) return platform::Status::Error("旧フオーマットです。終了します", path);
  if (const std::string damage = TamaBookDamage(bytes, h.Count); !damage.empty())
    return platform::Status::Error("玉帳ファイルが壊れています。" + damage + "読み込みません。", path);
  // The usable entries are counted first so that TamaRoomFor can refuse the whole book instead of
  // stopping halfway through the copy.
  int32_t m = 0;
  for (int32_t j = 1; j <= h.Count; ++j) {
    const TamaRecordType* r = RecordAt(bytes, j);
    if (!r || r->Code == TamaEndCode) break;
    m = j;
  }
  if (platform::Status st = TamaRoomFor(m); !st) return st;
  // Books last saved before TamaMoneyAmountFixDate hold the amounts of codes 1 to 998 a hundred
  // times too large. A Kabuka of 150000 in such an entry becomes 1500; stock entries keep theirs.
  const bool amountsTimes100 = h.SaveDate < TamaMoneyAmountFixDate;
  for (int32_t j = 1; j <= m; ++j) {
    TamaRecordType& s = TamaRec(TamaRecCount + j);
    s = *RecordAt(bytes, j);
    if (amountsTimes100 && s.Code > 0 && s.Code < 999) s.Kabuka /= 100;
  }
  n = m;
  return {};
}

namespace {

// Writes the entries in memory into `path`, the file they came from.
platform::Status BookWrite(const std::string& path) {
  if (TamaSaveBlocked) return platform::Status::Error("この玉帳は読み込みが不完全なため保存できません。", path);
  if (TamaRecCount < 0 || TamaRecCount > TamaRecMax) return platform::Status::Error(CapacityText(), path);
  std::string old;
  // The old contents are needed twice: header fields not set below carry over from them, and so do
  // the records after the count.
  if (platform::Status st = TamaBookFileEnsure(path, &old); !st) return st;
  TamaHeaderRecordType h = old.size() >= TamaRecordSize ? HeaderOf(*RecordAt(old, 0)) : TamaFreshHeader(path);
  h.Count = static_cast<uint16_t>(TamaRecCount);
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = platform::Today();
  h.FileName.Set(BareFileName(path));
  PutHeader(TamaRec(0), h);

  std::string bytes;
  // The size of the header and the counted entries. With 3 entries that is 4 × 248 = 992 bytes; if
  // the old file had 1488, its last 496 bytes, two records, are appended again below.
  const size_t body = static_cast<size_t>(TamaRecCount + 1) * TamaRecordSize;
  bytes.reserve(std::max(body, old.size()));
  // RecordAt looks for entry 1 at TamaRecordSize, so the header written here has to fill exactly
  // one record.
  bytes.append(Bytes(&h, sizeof h));
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    TamaRec(k).LineNo = k;
    bytes.append(Bytes(&TamaRec(k), sizeof(TamaRecordType)));
  }
  if (old.size() > body) bytes.append(old, body, std::string::npos);  // records after the count stay
  platform::Status st = platform::WriteFileAtomic(path, bytes);
  if (!st) return platform::Status::Error("玉帳を保存できませんでした。", st.Text());
  TamaFileSize = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  return {};
}

}  // namespace

// ---- what a window was filled for -------------------------------------------------------

TamaLineKey TamaLineKeyOf(const TamaRecordType& r) { return {r.Pstn, r.Code, r.YakujoDate, r.Kubun, r.Kabusu}; }

void TamaSubjectFill(store::SubjectHolder& holder) {
  holder.FillAccount(TamaState.TamaLoadedAccount, TamaState.TamaLoadedPath);
}

void TamaSubjectFill(store::SubjectHolder& holder, int32_t from, int32_t to) {
  std::vector<TamaLineKey> lines;
  // The range is cut to the entries that exist, so the slot of a new entry yields no key;
  // TamaSubjectLinesCheck later reports such a line as not in the book.
  for (int32_t k = std::max(from, 1); k <= std::min(to, TamaCount()); ++k) lines.push_back(TamaLineKeyOf(TamaRec(k)));
  TamaSubjectFill(holder, std::move(lines));
}

void TamaSubjectFill(store::SubjectHolder& holder, std::vector<TamaLineKey> lines) {
  holder.FillLines(TamaState.TamaLoadedAccount, TamaState.TamaLoadedPath, std::move(lines));
}

void TamaBookRenamed(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty() || from == to) return;
  // Erasing `to` also keeps the map free of loops. After A to B and then B to A it holds only B →
  // A, so a subject filled under either name resolves to A.
  TamaState.TamaRenamed[from] = to;
  TamaState.TamaRenamed.erase(to);  // a name taken again is that book's now
  if (TamaState.TamaLoadedPath == from) TamaState.TamaLoadedPath = to;
  if (TamaFilePath == from) TamaFilePath = to;
}

std::string TamaSubjectBook(const store::WriteSubject& s) {
  std::string path = s.File();
  // each rename moves a name on; a chain is never longer than the renames
  for (size_t i = 0; i <= TamaState.TamaRenamed.size(); ++i) {
    // With A → B and B → C, a subject filled for A reaches C in two steps and the third lookup
    // ends the walk. The bound on the loop ends it whatever the map holds.
    const auto it = TamaState.TamaRenamed.find(path);
    if (it == TamaState.TamaRenamed.end()) break;
    path = it->second;
  }
  return path;
}

namespace {

std::string BookText(int32_t account, const std::string& path) {
  return "口座" + std::to_string(account) + "「" + BareFileName(path) + "」";
}

std::string LineText(int32_t line, const TamaLineKey& k) {
  return std::to_string(line) + "行目の記帳（" + std::to_string(k.Code) + "  " + DateToYmdPad(k.YakujoDate) + "）";
}

}  // namespace

platform::Status TamaSubjectCheck(const store::WriteSubject& s) {
  if ((s.Kind() != store::SubjectKind::Account && s.Kind() != store::SubjectKind::Lines) || s.File().empty())
    return platform::Status::Error("この画面は玉帳を読む前に開かれたため、書き込みませんでした。");
  if (platform::Status st = store::SubjectFolderCheck(s); !st) return st;
  const std::string book = TamaSubjectBook(s);
  if (TamaState.TamaLoadedPath.empty())
    return store::SubjectRefused("この画面", BookText(s.Account(), book) + " の玉帳", "読み込まれていない玉帳");
  if (TamaState.TamaLoadedPath != book)
    return store::SubjectRefused("この画面", BookText(s.Account(), book) + " の玉帳",
                                 "今読み込んでいる " + BookText(TamaState.TamaLoadedAccount, TamaState.TamaLoadedPath));
  return {};
}

platform::Status TamaSubjectLinesCheck(const store::WriteSubject& s, int32_t from, int32_t to) {
  if (platform::Status st = TamaSubjectCheck(s); !st) return st;
  const std::vector<TamaLineKey>& lines = s.Lines();
  const int32_t count = TamaCount();
  for (int32_t k = from; k <= to; ++k) {
    const size_t i = static_cast<size_t>(k - from);
    if (i >= lines.size())
      return platform::Status::Error("指定した行は、画面を開いた時の玉帳にない行です。書き込みませんでした。",
                                     std::to_string(k) + "行目");
    // A line outside the book is compared as a blank key, so a book that has become shorter is
    // refused like one that has moved.
    const TamaLineKey now = k >= 1 && k <= count ? TamaLineKeyOf(TamaRec(k)) : TamaLineKey{};
    if (now != lines[i])
      return store::SubjectRefused("指定した行", LineText(k, lines[i]), "今の " + LineText(k, now));
  }
  // The loop has caught a list that is too short; this catches one with more keys than lines,
  // including keys given with an empty range.
  if (lines.size() != static_cast<size_t>(std::max(0, to - from + 1)))
    return platform::Status::Error("指定した行の数が、指定した時と違います。書き込みませんでした。");
  return {};
}

int32_t TamaLineSlot(const TamaLineKey& key) {
  const int32_t n = TamaCount();
  // When several entries have equal keys, the lowest slot wins.
  for (int32_t k = 1; k <= n; ++k)
    if (TamaLineKeyOf(TamaRec(k)) == key) return k;
  return 0;
}

platform::Status TamaSave(const store::WriteSubject& s) {
  if (platform::Status st = TamaSubjectCheck(s); !st) return st;
  // Writes to the loaded path and not to the subject's own file name, which may be the one from
  // before a rename.
  return BookWrite(TamaState.TamaLoadedPath);
}

int32_t TamaSearchEnd() {
  const int32_t count = TamaCount();
  // While a new entry is being added, TamaCurLine stands just behind the last entry and that slot
  // is searched too: with 10 entries and TamaCurLine at 11, the search runs to 11.
  return (TamaCurLine == count + 1) ? count + 1 : count;
}

TamaPstnIndexScope::TamaPstnIndexScope() {
  auto& index = TamaState.PstnIndex;
  index.clear();
  const int32_t n = TamaCount();
  index.reserve(static_cast<size_t>(n) * 2);
  // emplace leaves an existing id alone, so a repeated id gives the lowest slot, the same answer
  // as the scan in TamaPstnSlot.
  for (int32_t k = 1; k <= n; ++k) index.emplace(TamaRec(k).Pstn, k);  // the first one stays
  TamaState.PstnIndexActive = true;
}

TamaPstnIndexScope::~TamaPstnIndexScope() {
  // Scopes do not stack: when an inner one ends, the index of the outer one is gone as well.
  // Lookups then fall back to scanning, with the same results but more slowly. TamaNearaiShow
  // called from TamaKessanShow is such a case.
  TamaState.PstnIndexActive = false;
  TamaState.PstnIndex.clear();
}

int32_t TamaCount() { return std::clamp(TamaRecCount, 0, TamaRecMax); }

int32_t TamaPstnSlot(int32_t id) {
  const int32_t n = TamaSearchEnd();
  // The index covers slots 1 to the count only, so it is bypassed while the slot of a new entry
  // belongs to the search.
  if (TamaState.PstnIndexActive && n == TamaCount()) {
    const auto it = TamaState.PstnIndex.find(id);
    return it == TamaState.PstnIndex.end() ? 0 : it->second;
  }
  for (int32_t k = 1; k <= n; ++k)
    if (TamaRec(k).Pstn == id) return k;
  return 0;
}

int32_t TamaPstnFind(int32_t id) {
  // Every ordering renumbers LineNo to the slot, so the slot is the line.
  return (TamaDispMode & 3) ? TamaPstnSlot(id) : 0;
}

int32_t TamaCodeFind(int32_t code) {
  const int32_t n = TamaSearchEnd();
  for (int32_t k = 1; k <= n; ++k)
    if (TamaRec(k).Code == code) return k;
  return 0;
}

platform::Status TamaRoomFor(int32_t more) {
  // Added in 64 bits so that a large `more` cannot wrap round to a small sum and pass.
  if (more < 0 || int64_t(TamaRecCount) + more > TamaRecMax)
    return platform::Status::Error(CapacityText() + "これ以上は追加できません。");
  return {};
}

platform::Status TamaCodeZeroPurge(const store::WriteSubject& book, int32_t& removed) {
  removed = 0;
  const int32_t count = TamaCount();
  if (count <= 0) return {};
  std::vector<int32_t> gone;
  // The ids are taken now because the compaction below overwrites these slots.
  for (int32_t k = 1; k <= count; ++k)
    if (TamaRec(k).Code == 0) gone.push_back(TamaRec(k).Pstn);
  if (gone.empty()) return {};

  // Kept whole so that a failed save leaves memory as the file is.
  std::vector<TamaRecordType> before(static_cast<size_t>(count + 3));
  for (int32_t k = 1; k <= count + 2; ++k) before[static_cast<size_t>(k)] = TamaRec(k);
  const int32_t curBefore = TamaCurLine;

  // the new slot of every kept line; the slots after the entries move with the count
  std::vector<int32_t> moved(static_cast<size_t>(count + 3), 0);
  int32_t w = 0;
  for (int32_t k = 1; k <= count; ++k) {
    if (TamaRec(k).Code == 0) continue;
    moved[static_cast<size_t>(k)] = ++w;
    if (w != k) TamaRec(w) = TamaRec(k);
  }
  moved[static_cast<size_t>(count + 1)] = w + 1;
  moved[static_cast<size_t>(count + 2)] = w + 2;
  TamaRec(w + 1) = before[static_cast<size_t>(count + 1)];
  TamaRec(w + 2) = before[static_cast<size_t>(count + 2)];
  for (int32_t k = w + 3; k <= count + 2; ++k) TamaRecClear(k);
  for (int32_t k = 1; k <= w; ++k) {
    TamaRecordType& r = TamaRec(k);
    for (const int32_t id : gone) {
      TamaLinkRemove(r.KesaiNo, r.KesaiVol, id);
      TamaLinkRemove(r.Ref, r.RefVol, id);
    }
  }
  removed = count - w;
  TamaRecCount = w;
  // If the current line was itself removed, its `moved` entry is still 0, so TamaCurLine becomes
  // 0.
  if (TamaCurLine >= 1 && TamaCurLine <= count + 2) TamaCurLine = moved[static_cast<size_t>(TamaCurLine)];

  // A book blocked from saving is purged in memory only, and that counts as success.
  if (TamaSaveBlocked) return {};
  platform::Status st = TamaSave(book);
  if (!st) {
    for (int32_t k = 1; k <= count + 2; ++k) TamaRec(k) = before[static_cast<size_t>(k)];
    TamaRecCount = count;
    TamaCurLine = curBefore;
    removed = 0;
  }
  return st;
}

void TamaLinkRemove(int32_t (&ids)[4], int32_t (&vols)[4], int32_t id) {
  // 0 marks an unused place in the list, so it is never treated as an id to remove.
  if (id == 0) return;
  int w = 0;
  for (int i = 0; i < 4; ++i) {
    if (ids[i] == id) continue;
    // Ids and share counts move together to stay paired. Removing 7 from {7, 9, 7, 0} with {100,
    // 200, 300, 0} leaves {9, 0, 0, 0} with {200, 0, 0, 0}.
    ids[w] = ids[i];
    vols[w] = vols[i];
    ++w;
  }
  for (; w < 4; ++w) ids[w] = vols[w] = 0;
}
