#pragma once
// Memo files: date stamp on save, the window's bounds, pair-leg memo paths.
#include <cstdint>
#include <string>

#include "app/State.h"
#include "frame/StartUp.h"
#include "platform/Status.h"
#include "store/WriteSubject.h"

struct MemoStateType {
  std::string MemoFile;  // the file shown and saved
  int32_t MemoFormHeight = 0, MemoFormWidth = 0, MemoFormTop = 0, MemoFormLeft = 0;
  uint8_t SayaEscSkip = 0;  // set by the memo's exit so the spread chart ignores that Esc
};
inline MemoStateType MemoState;
inline const app::StateReset MemoStateReset{"frame/MemoCore", [] { app::Renew(MemoState); }, app::AtFolderChange::LetGoAllBut(
    "the memo window's bounds in memory and the spread chart's Esc skip; the memo file goes",
    [] { MemoState.MemoFile.clear(); })};
inline std::string& MemoFile = MemoState.MemoFile;
inline int32_t& MemoFormHeight = MemoState.MemoFormHeight;
inline int32_t& MemoFormWidth = MemoState.MemoFormWidth;
inline int32_t& MemoFormTop = MemoState.MemoFormTop;
inline int32_t& MemoFormLeft = MemoState.MemoFormLeft;
inline uint8_t& SayaEscSkip = MemoState.SayaEscSkip;

// Today in the short date format "YYYY/MM/DD".
std::string ShortDateText(int32_t dayNumber);

// The memo text with today's date as its first line. `text` uses LF or CR LF
// line ends; the result uses LF. A first line made of an optional prefix and a
// date ("YYYY/M/D") is a stamp: it is replaced by the date, and the prefix kept
// on the next line when there is one. Any other first line is kept whole.
std::string MemoDatedText(const std::string& text, const std::string& today);

// Saves `text` to `path` with the date stamp (nothing when the text is empty).
platform::Status MemoSaveWithDate(const std::string& path, const std::string& text, const std::string& today);
// Saves `text` unchanged.
platform::Status MemoSavePlain(const std::string& path, const std::string& text);
// Reads a memo file into one text with LF line ends: true when read, false
// when there is no such file yet (the text left empty), a failure naming the
// file when it is there but cannot be read.
platform::Result<bool> MemoLoad(const std::string& path, std::string& text);

// What the memo window was filled with, each in the data folder of then: the
// file it shows, and the file its save goes to instead (MemoTargetFile of the
// opening: help and list texts, saved unchanged; not filled for a memo).
struct MemoSubject {
  store::SubjectHolder Shown;
  store::SubjectHolder Target;
};
// The subject of the opening in hand: MemoFile and MemoTargetFile.
void MemoSubjectFill(MemoSubject& subject);
// The subject of an opening of `file`, saved to `target` instead when that
// is not empty.
void MemoSubjectFill(MemoSubject& subject, const std::string& file, const std::string& target);
// Two memo files are one when they are the same file on disk (whatever the
// path that names it); a file not there yet is named by its full path.
bool MemoSameFile(const std::string& a, const std::string& b);
// The same subject: the same data folder, the same file shown and the same
// file saved to.
bool MemoSameSubject(const MemoSubject& a, const MemoSubject& b);

// What an opening does to the window. It holds `held` (nothing when `filled`
// is false), with typing not saved when `unsaved` (what it shows differs
// from what is on disk for its subject):
//   Fill: load the file asked for (empty when there is none);
//   KeepTyping: the same file asked for again: the typing stays, not saved;
//   SaveHeldThenFill: another file: the typing is saved into its own file
//     first, then the file asked for is loaded.
enum class MemoOpening { Fill, KeepTyping, SaveHeldThenFill };
MemoOpening MemoOpeningFor(bool filled, const MemoSubject& held, bool unsaved, const MemoSubject& asked);
// Reads the file the subject shows, as MemoLoad, and records with the
// subject what the fill made of it (read whole, not there yet, or left as it
// was because it could not be read), for its target too when that is the
// same file: no save writes over a memo the window did not read.
platform::Result<bool> MemoSubjectLoad(MemoSubject& subject, std::string& text);
// Saves `text` for the subject: to its target unchanged, else to its file
// with the date stamp (store::HeldTextWrite). Refused, naming the folders,
// when the data folder is no longer the one the window was filled from,
// and, naming the file, when the fill left that file unread, or when it
// changed since the fill read it (or found it absent); `dated` gets the
// text as saved (unchanged for a target).
platform::Status MemoSubjectSave(const MemoSubject& subject, const std::string& text, const std::string& today,
                                 std::string* dated = nullptr);
// The save for `savedFor` is on disk, `saved` the text as saved: the files
// of `held` that are the file written are held as what the window wrote.
void MemoSubjectWritten(MemoSubject& held, const MemoSubject& savedFor, const std::string& saved);
// Whether the file the subject's save goes to changed since the fill read
// it (or found it absent): its saves are refused, and the window may offer
// to read it again.
bool MemoFileChanged(const MemoSubject& subject);

// Bounds of the memo window when shown.
FormBounds MemoFormShowBounds(int screenWidth, int screenHeight);

// Memo path of a stock code.
std::string MemoPathOf(int code);
// The leg memo the Shift+Ins item switches to: by ChartKind (leg A chart → A,
// leg B chart → B), else the other leg of the one shown (A when neither).
int MemoIndivCode(ChartKindType chartKind, const std::string& memoFile, int codeA, int codeB);
