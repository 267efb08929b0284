/*
 * Locates, reads and writes the simulation results books, which are comma-separated text files
 * whose folder and name follow the base letter of the pair settings. Reading goes through
 * SimSeisekiLines, which tells a missing file from an unreadable one; the chart's trade lines and
 * the stock and spread loaders then cut the lines into fields. Both loaders hand back a FileSeen
 * with what they read, so a later SimSeisekiWrite can be refused when the file has changed since.
 * The base letter is taken afresh from SayaTeisu at each path request, so a change of base between
 * two calls gives another file.
 */
#include "store/SimSeiseki.h"

#include <algorithm>

#include "app/AppState.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// The lowest set bit wins: a RecordKind of 6 (bits 2 and 4) gives "W", not "B". Bits above 8 are
// ignored and lead to the letterless base.
std::string SimBaseLetter() {
  const uint8_t k = SayaTeisu.RecordKind;
  if (k & 1) return "G";
  if (k & 2) return "W";
  if (k & 4) return "B";
  if (k & 8) return "D";
  return "";
}

void SimSeisekiFileGet(int32_t index, std::string& path) {
  const std::string letter = SimBaseLetter();
  static const char* const folders[] = {"ＳＩＭ成績Ｇ/", "ＳＩＭ成績Ｗ/", "ＳＩＭ成績Ｂ/", "ＳＩＭ成績Ｄ/"};
  static const char* const letters[] = {"G", "W", "B", "D"};
  // The letterless base matches none of the four letters, so this folder stands for it.
  WorkFolder = DataFolder + "ＳＩＭ成績/";
  for (int k = 0; k < 4; ++k)
    if (letter == letters[k]) WorkFolder = DataFolder + folders[k];
  // An index outside 1..MeigaraCount is no error: the path is then built for code 0, for example
  // "0G.CSV".
  const int32_t code = (index >= 1 && index <= MeigaraCount) ? MeigaraList[index].Code : 0;
  path = WorkFolder + std::to_string(code) + letter + ".CSV";
}

// Yields one field more than there are commas: "a,,b," gives "a", "", "b", "". An empty line gives
// one empty field, so f[0] can be used on any result. Quotes have no meaning here; a comma inside
// them splits too.
std::vector<std::string> SimCsvFields(const std::string& line) {
  std::vector<std::string> f;
  size_t pos = 0;
  while (true) {
    const size_t c = line.find(',', pos);
    f.push_back(line.substr(pos, c == std::string::npos ? std::string::npos : c - pos));
    if (c == std::string::npos) break;
    pos = c + 1;
  }
  return f;
}

bool SimHeaderMark(const std::string& field1) {
  return field1.find("ＳＩＭ") != std::string::npos || field1.find("ＳＹＭ") != std::string::npos;
}

SimFileRead SimSeisekiLines(const std::string& path, std::vector<std::string>& lines, platform::Status* failure,
                            store::FileSeen* seen) {
  lines.clear();
  // Reset before the first look, so a Missing or Unreadable answer never leaves the caller with
  // the state of an earlier file.
  if (seen) *seen = store::FileSeen{};
  // a file that cannot be looked at is no missing file: it is one that cannot be read
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) {
    if (failure) *failure = there.status();
    return SimFileRead::Unreadable;
  }
  if (!there.Value()) return SimFileRead::Missing;
  const platform::Result<store::FileSeen> read = store::HeldTextRead(path, lines);
  if (!read) {
    lines.clear();
    if (failure) *failure = read.status();
    return SimFileRead::Unreadable;
  }
  // gone between the look and the read: not there
  if (!read.Value().Present) return SimFileRead::Missing;
  if (seen) *seen = read.Value();
  return SimFileRead::Ok;
}

namespace {
// n counts from 1 and must not be 0. A field past the end of a short line reads as empty, so
// callers need no length check.
std::string Field(const std::vector<std::string>& f, size_t n) { return n <= f.size() ? Trim(f[n - 1]) : ""; }

// A price text in hundredths; 0 for an empty text or one that is no number.
int32_t PriceOf(const std::string& text) {
  if (text.empty() || text == "日付不揃") return 0;
  const platform::Result<int32_t> v = PriceTextToInt100(text);
  return v ? v.Value() : 0;
}
}  // namespace

std::vector<SimTradeLine> SimSeisekiTrades(const std::vector<std::string>& lines, int32_t direction) {
  std::vector<SimTradeLine> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find("買") == std::string::npos && line.find("売") == std::string::npos) continue;
    const std::vector<std::string> f = SimCsvFields(line);
    SimTradeLine t;
    t.EntryDate = StrToDay(Field(f, 2));
    t.EntryPrice = PriceOf(Field(f, 3));
    const std::string arrow = Field(f, 6);
    // `direction` is the function's own copy and carries over from line to line: arrows "↑", none,
    // "↓" give 1, 1, -1.
    if (arrow.find("↑") != std::string::npos) direction = 1;
    else if (arrow.find("↓") != std::string::npos) direction = -1;
    t.Direction = direction;
    t.ExitDate = StrToDay(Field(f, 7));
    const std::string exit = DelSubStr(DelSubStr(Field(f, 8), "("), ")");
    t.ExitPrice = PriceOf(exit);
    // The exit price decides whether a trade is open: without its text the exit date is dropped,
    // even if the line holds one. A text that is no number gives price 0 but keeps the date.
    if (exit.empty()) t.ExitDate = 0;
    out.push_back(t);
  }
  return out;
}

int32_t SimBookCapital() {
  const std::string t = Trim(DelComma(SimSeisekiState.SimBookCapitalText));
  int32_t v = 0;
  // Only an empty or non-numeric text falls back to the default; a typed "0" is returned as 0.
  if (t.empty() || !TryStrToInt(t, v)) return SimDefaultCapital;
  return v;
}

// ---- the results files of the book window ---------------------------------------------------

int32_t SimPairFileNumber(int32_t pairCode) {
  // Worked through: 72036758 splits into 7203 and 6758 and becomes 67587203, while 67587203 is
  // already in order and stays. Both codes must lie below 10000 for the split to hold.
  const int32_t a = pairCode / 10000, b = pairCode % 10000;
  return b <= a ? b * 10000 + a : pairCode;
}

// Unlike SimSeisekiFileGet this leaves WorkFolder alone. With base "W", pair 67587203 gives
// "鞘成績Ｗ/67587203W.CSV" under the data folder.
std::string SimSeisekiPathOf(bool spread, int32_t number) {
  static const char* const letters[] = {"G", "W", "B", "D"};
  static const char* const stock[] = {"ＳＩＭ成績Ｇ/", "ＳＩＭ成績Ｗ/", "ＳＩＭ成績Ｂ/", "ＳＩＭ成績Ｄ/"};
  static const char* const pair[] = {"鞘成績Ｇ/", "鞘成績Ｗ/", "鞘成績Ｂ/", "鞘成績Ｄ/"};
  const std::string letter = SimBaseLetter();
  std::string folder = spread ? DataFolder : DataFolder + "ＳＩＭ成績/";
  for (int k = 0; k < 4; ++k)
    if (letter == letters[k]) folder = DataFolder + (spread ? pair[k] : stock[k]);
  return folder + std::to_string(number) + letter + ".CSV";
}

std::string SimBaseButtonText() {
  const std::string l = SimBaseLetter();
  return l.empty() ? " □" : l;
}

namespace {
bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Ok promises at least one line and a first line that is not empty, which is why both loaders use
// lines[0] unchecked.
SimLoadResult ReadLines(const std::string& path, std::vector<std::string>& lines, platform::Status& failure,
                        store::FileSeen& seen) {
  switch (SimSeisekiLines(path, lines, &failure, &seen)) {
    case SimFileRead::Missing: return SimLoadResult::Missing;
    case SimFileRead::Unreadable: return SimLoadResult::Unreadable;
    case SimFileRead::Ok: break;
  }
  // an empty first line: an emptied book, or, with text below it, no book of ours
  if (lines.empty() || lines[0].empty())
    return std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return Trim(l).empty(); })
               ? SimLoadResult::Empty
               : SimLoadResult::NotResults;
  return SimLoadResult::Ok;
}

// Token n (1-based) of a first line, and the text after token n.
std::string Token(const std::vector<std::string>& f, size_t n) { return n <= f.size() ? f[n - 1] : ""; }
// With n = 2, "a,b,c,d" gives "c,d"; a line with fewer than n commas gives "".
std::string RestAfter(const std::string& line, size_t n) {
  size_t pos = 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t c = line.find(',', pos);
    if (c == std::string::npos) return "";
    pos = c + 1;
  }
  return line.substr(pos);
}

// The two multiples at the end of a first line: with a "," left, the token
// and the rest; else the whole rest is the simple multiple.
void Multiples(const std::string& rest, std::string& simple, std::string& compound) {
  const size_t c = rest.find(',');
  if (c == std::string::npos) {
    simple = Trim(rest);
    compound.clear();
  } else {
    // Only the first comma splits: any later ones stay in `compound`, and neither part is trimmed
    // here.
    simple = rest.substr(0, c);
    compound = rest.substr(c + 1);
  }
}
}  // namespace

SimLoadResult SimStockFileRead(const std::string& path, const std::string& code, SimStockFileType& out) {
  out = SimStockFileType{};
  std::vector<std::string> lines;
  const SimLoadResult r = ReadLines(path, lines, out.Failure, out.Seen);
  if (r != SimLoadResult::Ok) return r;
  const std::vector<std::string> f = SimCsvFields(lines[0]);
  if (!SimHeaderMark(f[0])) return SimLoadResult::NotResults;
  // Compared as text with only the file's side trimmed, so `code` must come without blanks and in
  // the same spelling as the file.
  if (Trim(Token(f, 2)) != code) return SimLoadResult::OtherStock;
  if (lines.size() < 2 || !Has(lines[1], "行")) return SimLoadResult::NoHeading;
  out.Fixed = Has(f[0], "固定");
  out.Code = Trim(Token(f, 2));
  out.Name = Token(f, 3);
  out.Shares = Token(f, 4);
  out.Capital = Token(f, 5);
  out.Date = Token(f, 6);
  out.Sekisan = Token(f, 7);
  out.SonGiri = Token(f, 8);
  Multiples(RestAfter(lines[0], 8), out.Simple, out.Compound);
  int32_t direction = 1;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The first line without a buy or sell mark ends the trades; nothing below it is read.
    if (!Has(line, "買") && !Has(line, "売")) break;
    // Tested before a row is added: exactly 250 trade lines load in full, and the 251st sets
    // Truncated without its dates being checked.
    if (int32_t(out.Rows.size()) >= SimFileRowMax) {
      out.Truncated = true;
      break;
    }
    const std::vector<std::string> t = SimCsvFields(line);
    for (size_t field : {size_t(2), size_t(7)})
      if (DateTextImpossible(Field(t, field))) {
        out = SimStockFileType{};
        out.BadDate = {int32_t(i + 1), Field(t, field)};
        return SimLoadResult::BadDate;
      }
    SimRecordRowType row{};
    row.ShikakeDate = StrToDay(Field(t, 2));
    row.ShikakeKabuka = PriceOf(Field(t, 3));
    int32_t shares = 0;
    // "1,000株" becomes 1000; an empty or non-numeric text gives 0 shares and the row is still
    // kept.
    const std::string s = Trim(DelComma(DelSubStr(Field(t, 4), "株")));
    if (!s.empty() && !TryStrToInt(s, shares)) shares = 0;
    row.Kabusu = shares;
    const std::string arrow = Field(t, 6);
    if (Has(arrow, "↑")) direction = 1;
    else if (Has(arrow, "↓")) direction = -1;
    row.Baibai = direction;
    row.KessaiDate = StrToDay(Field(t, 7));
    const std::string exit = DelSubStr(DelSubStr(Field(t, 8), "("), ")");
    row.KessaiKabuka = PriceOf(exit);
    if (exit.empty()) row.KessaiDate = 0;
    out.Rows.push_back(row);
  }
  return SimLoadResult::Ok;
}

// Neither the mark in the first field nor the two codes are tested here, and the second line is
// skipped unread; any file with text in its first line can load.
SimLoadResult SimSayaFileRead(const std::string& path, SimSayaFileType& out) {
  out = SimSayaFileType{};
  std::vector<std::string> lines;
  const SimLoadResult r = ReadLines(path, lines, out.Failure, out.Seen);
  if (r != SimLoadResult::Ok) return r;
  const std::vector<std::string> f = SimCsvFields(lines[0]);
  out.OldLayout = f[0] == "鞘取ＳＩＭ";
  out.Date = Token(f, 1);
  out.CodeA = Token(f, 2);
  out.NameA = Token(f, 3);
  out.SharesA = Token(f, 4);
  out.CodeB = Token(f, 5);
  out.NameB = Token(f, 6);
  out.SharesB = Token(f, 7);
  out.Capital = Token(f, 8);
  out.CalcDate = Token(f, 9);
  out.YearRatio = Token(f, 10);
  Multiples(RestAfter(lines[0], 10), out.Simple, out.Compound);
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The rfind at position 0 tests the start of the line only: a line opening with this run of
    // commas has blank leading cells and ends the trades.
    if (line.empty() || Has(line, "回数") || line.rfind(",,,,,,,,,,,,", 0) == 0) break;
    if (int32_t(out.Rows.size()) >= SimFileRowMax) {
      out.Truncated = true;
      break;
    }
    std::vector<std::string> t = SimCsvFields(line);
    std::vector<std::string> cells(SimSayaColCount);
    // c walks the grid's columns and k the file's fields. In the older layout k stands still over
    // columns 10 and 11, so column 13, the exit date, comes from t[11] instead of t[13]. Cells the
    // line lacks stay empty and surplus fields are dropped.
    for (int c = 0, k = 0; c < SimSayaColCount; ++c) {
      if (out.OldLayout && (c == 10 || c == 11)) continue;  // no leg P&L in the older layout
      if (size_t(k) < t.size()) cells[c] = t[k];
      ++k;
    }
    // The entry and exit dates (仕掛日, 決裁日): a row without a day that the
    // line gave would cut the book short at the next run.
    for (int c : {1, 13})
      if (DateTextImpossible(cells[size_t(c)])) {
        SimSayaFileType none;
        none.BadDate = {int32_t(i + 1), Trim(cells[size_t(c)])};
        out = std::move(none);
        return SimLoadResult::BadDate;
      }
    out.Rows.push_back(std::move(cells));
  }
  return SimLoadResult::Ok;
}

platform::Status SimSeisekiWrite(const store::WriteSubject& book, const std::string& path,
                                 const std::vector<std::string>& lines) {
  // Checked before the folder is made, so a save refused here leaves no new folder behind.
  if (platform::Status s = store::FileHeldCheck(book, path); !s) return s;
  const std::string folder = platform::FolderOfPath(path);
  if (!folder.empty()) {
    const platform::Result<bool> there = store::FolderAt(folder);
    if (!there) return there.status();
    if (!there.Value())
      if (const platform::Status s = platform::ForceDirectories(folder); !s) return s;
  }
  return store::HeldTextWrite(book, path, lines);
}

// False is no failure: either there is no source file or the day's copy already exists, so the
// first copy of a day stands. The base letter is not tested here; the caller decides when a copy
// is due.
platform::Result<bool> SimBaseDailyCopy(const std::string& path, int32_t today) {
  // Each look that cannot tell stops the copy: the day's copy is never
  // written over one that may be there.
  const platform::Result<bool> source = store::FileAt(path);
  if (!source) return source.status();
  if (!source.Value()) return false;
  const std::string folder = platform::FolderPrefixOf(path) + "退避/";
  const std::string name = platform::PathLeaf(path);
  const size_t dot = name.rfind('.');
  // The extension keeps its dot and is put back after the date; a name without a dot gets none.
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  const std::string copy = folder + BareFileName(path) + DateToYymmdd(today) + ext;
  const platform::Result<bool> copied = store::AnythingAt(copy);
  if (!copied) return copied.status();
  if (copied.Value()) return false;
  // The folder is looked at only once a copy is certain to be tried, so a call with nothing to
  // copy creates nothing.
  const platform::Result<bool> there = store::FolderAt(folder);
  if (!there) return there.status();
  if (!there.Value())
    if (const platform::Status s = platform::ForceDirectories(folder); !s) return s;
  const platform::Status s = platform::CopyFile(path, copy);
  if (!s) return s;
  return true;
}
