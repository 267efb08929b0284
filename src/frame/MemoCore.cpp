/*
 * Turns memo text into file lines and back, and guards each window save against writing over a
 * file the window did not read. A fill sets the subject's holders, a load records in them what was
 * found on disk, and a save checks that record before it writes. After a save, the holders have to
 * be told what was written, or the window's own write would look like a change from outside. Text
 * is brought to LF line ends before it is split, and a date stamp goes only on memos saved without
 * a target.
 */
#include "frame/MemoCore.h"

#include <cstdio>
#include <vector>

#include "app/AppState.h"
#include "platform/Files.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"

std::string ShortDateText(int32_t dayNumber) {
  int y, m, d;
  DecodeDay(dayNumber, y, m, d);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
  return buf;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "YYYY/M/D" with one or two digits for month and day, blanks after it allowed.
bool IsDateStamp(const std::string& s) {
  size_t i = 0;
  for (; i < 4; ++i)
    if (i >= s.size() || !IsDigit(s[i])) return false;
  for (int part = 0; part < 2; ++part) {
    if (i >= s.size() || s[i] != '/') return false;
    ++i;
    size_t n = 0;
    while (i < s.size() && IsDigit(s[i]) && n < 2) ++i, ++n;
    if (n == 0) return false;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\r')) ++i;
  // Anything left over fails the stamp: in "2024/1/123" the scan stops after two digits and the 3
  // remains.
  return i == s.size();
}

// CR LF and a lone CR each become one LF, so "a\r\nb\rc" gives three lines.
std::string ToLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string MemoDatedText(const std::string& textIn, const std::string& today) {
  std::string text = ToLf(textIn);
  size_t nl = text.find('\n');
  std::string first = nl == std::string::npos ? text : text.substr(0, nl);
  std::string rest = nl == std::string::npos ? "" : text.substr(nl + 1);
  size_t slash = first.find('/');
  // Only the first slash is tried, and it needs four characters before it or the subtraction would
  // wrap. For "abc2024/1/5" the slash is at 7, so the prefix is "abc" and the date starts at 3.
  // Saving a stamped memo again therefore replaces its date instead of stacking a second one.
  if (slash != std::string::npos && slash >= 4 && IsDateStamp(first.substr(slash - 4))) {
    std::string prefix = first.substr(0, slash - 4);
    if (prefix.empty()) return today + "\n" + rest;
    return today + "\n" + prefix + "\n" + rest;
  }
  return today + "\n" + text;
}

namespace {

// A final LF ends the last line and adds no empty one: "a\n" gives one line, "a\n\nb" gives three,
// and empty text gives none.
std::vector<std::string> SplitLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

}  // namespace

platform::Status MemoSaveWithDate(const std::string& path, const std::string& text, const std::string& today) {
  if (text.empty()) return {};
  return platform::WriteTextLines(path, SplitLf(MemoDatedText(text, today)));
}

platform::Status MemoSavePlain(const std::string& path, const std::string& text) {
  return platform::WriteTextLines(path, SplitLf(ToLf(text)));
}

void MemoSubjectFill(MemoSubject& subject) { MemoSubjectFill(subject, MemoFile, MemoTargetFile); }

void MemoSubjectFill(MemoSubject& subject, const std::string& file, const std::string& target) {
  subject.Shown.FillText(file);
  // An empty target must clear the holder, because Filled() on it later decides between a plain
  // save and a stamped one.
  if (target.empty())
    subject.Target.Clear();
  else
    subject.Target.FillText(target);
}

bool MemoSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // One file by its identity when both looks can tell; else by where the
  // names lead (links followed as far as they can be), else as written.
  const platform::Result<platform::FileLook> la = platform::LookAt(a), lb = platform::LookAt(b);
  if (la && lb && la.Value().id.Known() && la.Value().id == lb.Value().id) return true;
  auto known = [](const std::string& p) {
    const platform::Result<std::string> resolved = platform::ResolvedPath(platform::ResolvePath(p));
    return resolved ? resolved.Value() : platform::LexicalPath(p);
  };
  return known(a) == known(b);
}

bool MemoSameSubject(const MemoSubject& a, const MemoSubject& b) {
  const store::WriteSubject &sa = a.Shown.Subject(), &sb = b.Shown.Subject();
  if (sa.Folder() != sb.Folder() || !MemoSameFile(sa.File(), sb.File())) return false;
  // The same file shown with and without a target is two subjects, since their saves go to
  // different places or in different forms.
  if (a.Target.Filled() != b.Target.Filled()) return false;
  return !a.Target.Filled() || MemoSameFile(a.Target.Subject().File(), b.Target.Subject().File());
}

MemoOpening MemoOpeningFor(bool filled, const MemoSubject& held, bool unsaved, const MemoSubject& asked) {
  // With nothing unsaved there is no typing to lose, so even the same file is loaded afresh from
  // disk.
  if (!filled || !unsaved) return MemoOpening::Fill;
  return MemoSameSubject(held, asked) ? MemoOpening::KeepTyping : MemoOpening::SaveHeldThenFill;
}

platform::Status MemoSubjectSave(const MemoSubject& subject, const std::string& text, const std::string& today,
                                 std::string* dated) {
  // A filled target takes the save as typed; without one the text goes to the shown file under the
  // date stamp.
  const bool stamp = !subject.Target.Filled();
  const store::WriteSubject& to = stamp ? subject.Shown.Subject() : subject.Target.Subject();
  // The three checks come before the write, so a refusal leaves the file and `dated` untouched.
  if (platform::Status st = store::SubjectKindCheck(to, store::SubjectKind::Text); !st) return st;
  if (platform::Status st = store::SubjectFolderCheck(to); !st) return st;
  const std::string& file = to.File();
  if (platform::Status st = store::FileHeldCheck(to, file); !st) return st;
  // an empty memo leaves its file as it is
  if (!(stamp && text.empty())) {
    // Empty text gets here only for a target, which is then written with no lines.
    const std::string saved = stamp ? MemoDatedText(text, today) : ToLf(text);
    if (const platform::Status written = store::HeldTextWrite(to, file, SplitLf(saved)); !written)
      return platform::Status::Error(file + " に保存できませんでした。", written.Text());
  }
  // Set only once the save went through, so the caller can show the stamped text and pass it to
  // MemoSubjectWritten.
  if (dated) *dated = stamp && !text.empty() ? MemoDatedText(text, today) : text;
  return {};
}

void MemoSubjectWritten(MemoSubject& held, const MemoSubject& savedFor, const std::string& saved) {
  const store::WriteSubject& to = savedFor.Target.Filled() ? savedFor.Target.Subject() : savedFor.Shown.Subject();
  // Split the same way as in MemoSubjectSave, so the bytes recorded match those written. If they
  // cannot be made, the holders keep their earlier record.
  const platform::Result<std::string> bytes = platform::SjisLines(SplitLf(ToLf(saved)));
  if (!bytes) return;
  // Both holders are tried, as the shown file and the target can be one file and both records must
  // then move on together.
  for (store::SubjectHolder* h : {&held.Shown, &held.Target})
    if (h->Filled() && MemoSameFile(h->Subject().File(), to.File())) h->FileWritten(h->Subject().File(), bytes.Value());
}

namespace {
// MemoLoad, with what the file read is.
platform::Result<bool> MemoRead(const std::string& path, std::string& text, store::FileSeen& seen) {
  text.clear();
  // only a name that is not there at all is "no memo yet"; anything else
  // that cannot be read or looked at is a failure, so that no save goes over it
  std::vector<std::string> lines;
  const platform::Result<store::FileSeen> read = store::HeldTextRead(platform::ResolvePath(path), lines);
  if (!read)
    return platform::Status::Error("メモを読み込めません。",
                                   read.status().Detail().empty() ? path : read.status().Detail());
  // Handed over before the absent case returns, so that the caller can record that no file was
  // there.
  seen = read.Value();
  if (!seen.Present) return false;
  // LF goes between lines only, so the text never gains a line end after its last line.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return true;
}
}  // namespace

platform::Result<bool> MemoLoad(const std::string& path, std::string& text) {
  store::FileSeen seen;
  return MemoRead(path, text, seen);
}

platform::Result<bool> MemoSubjectLoad(MemoSubject& subject, std::string& text) {
  const std::string file = subject.Shown.Subject().File();
  store::FileSeen seen;
  platform::Result<bool> loaded = MemoRead(file, text, seen);
  // A target that is another file was not read here, so this load records nothing for it.
  const bool target = subject.Target.Filled() && MemoSameFile(subject.Target.Subject().File(), file);
  for (store::SubjectHolder* h : {&subject.Shown, target ? &subject.Target : nullptr}) {
    if (!h) continue;
    // Later saves are checked against this record; a failed read is recorded as Left, with its
    // reason.
    if (loaded) h->FileRead(h->Subject().File(), seen);
    else h->FileRead(h->Subject().File(), store::FileHold::Left, loaded.status().Text());
  }
  return loaded;
}

bool MemoFileChanged(const MemoSubject& subject) {
  // Picks the file as MemoSubjectSave does, so the answer concerns the one a save would write.
  const store::WriteSubject& to = subject.Target.Filled() ? subject.Target.Subject() : subject.Shown.Subject();
  return store::FileChangedSinceFill(to, to.File());
}

FormBounds MemoFormShowBounds(int sw, int sh) {
  FormBounds b;
  // A remembered size holds only when positive and under the limit. On a screen 1000 high, 600 is
  // kept, while 800 is not under 750 and becomes 500.
  b.height = (MemoFormHeight > 0 && MemoFormHeight < static_cast<int>(sh * 0.75)) ? MemoFormHeight
                                                                                  : static_cast<int>(sh * 0.5);
  b.width = (MemoFormWidth > 0 && MemoFormWidth < static_cast<int>(sw * 0.3)) ? MemoFormWidth
                                                                             : static_cast<int>(sw * 0.26);
  // Height and width are settled first because the limits for top and left depend on them.
  b.top = (MemoFormTop > 0 && MemoFormTop < sh - b.height) ? MemoFormTop : static_cast<int>(sh * 0.5);
  b.left = (MemoFormLeft > 0 && MemoFormLeft < sw - b.width) ? MemoFormLeft : static_cast<int>(sw * 0.03);
  return b;
}

// The folder is joined as it stands, so DataFolder must already end in a separator.
std::string MemoPathOf(int code) { return DataFolder + "メモ/" + std::to_string(code) + ".mem"; }

int MemoIndivCode(ChartKindType chartKind, const std::string& memoFile, int codeA, int codeB) {
  if (chartKind == ChartKindType::SayaChartA) return codeA;
  if (chartKind == ChartKindType::SayaChartB) return codeB;
  // Compares spelling, not file identity: memoFile has to be written just as MemoPathOf builds it
  // to count as leg A.
  return memoFile == MemoPathOf(codeA) ? codeB : codeA;
}
