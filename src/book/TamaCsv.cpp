#include "book/TamaCsv.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_set>

#include "app/AppState.h"
#include "book/TamaBookFile.h"
#include "book/TamaEntryCheck.h"
#include "book/TamaLine.h"
#include "book/TamaLink.h"
#include "book/TamaPstn.h"
#include "book/TamaStore.h"
#include "book/TamaUkewatashi.h"
#include "book/TamaView.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

const char* const TamaCsvHeaderLine = "取引日,Code,銘柄名,取引区分,株価,株数,手数料,消費税,管理費,金利,譲渡税,有価証券取引税,摘要";

namespace {

constexpr const char* kWideBlank = "　";

std::string Ymd(int32_t d) { return d == 0 ? std::string() : DateToYmdPad(d); }

// Columns 5..12: commas and quotes removed; empty gives 0; false for a text
// that is no whole number of the field's range.
bool Amount(const std::string& field, int32_t& v) {
  const std::string s = Trim(DelQuote(DelComma(field)));
  v = 0;
  return s.empty() || TryStrToInt(s, v);
}

// The text after `word` in `memo` from `from`, past one ":" or "：", up to
// the next blank or the opening price's word; "" when the word is missing.
std::string AfterWord(const std::string& memo, const std::string& word, size_t from) {
  const size_t p = memo.find(word, from);
  if (p == std::string::npos) return std::string();
  std::string t = memo.substr(p + word.size());
  if (t.compare(0, 1, ":") == 0) t.erase(0, 1);
  else if (t.compare(0, std::strlen("："), "：") == 0) t.erase(0, std::strlen("："));
  for (bool more = true; more;) {
    more = false;
    if (t.compare(0, 1, " ") == 0 || t.compare(0, 1, "\t") == 0) t.erase(0, 1), more = true;
    else if (t.compare(0, std::strlen(kWideBlank), kWideBlank) == 0) t.erase(0, std::strlen(kWideBlank)), more = true;
  }
  const size_t end = std::min({t.find(' '), t.find('\t'), t.find(kWideBlank), t.find("建値")});
  return Trim(end == std::string::npos ? t : t.substr(0, end));
}

std::string Field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

}  // namespace

int TamaCsvKindOf(const std::string& word) {
  static const std::map<std::string, int> kWords = {
      {"現物買", 0},      {"資金", 0},          {"区分④", 0},        {"", 0},
      {"信用買", 1},      {"信用空買", 1},      {"現物売", 2},        {"信用売", 3},
      {"信用空売", 3},    {"現物繋決裁", 4},    {"信用品渡", 5},      {"品渡", 5},
      {"現物繋売", 6},    {"信用売決裁", 9},    {"信用買埋", 9},      {"空売買埋", 9},
      {"信用空売決裁", 9}, {"信用買決裁", 11},   {"信用売埋", 11},     {"空買売埋", 11},
      {"信用空買決裁", 11}, {"信用品受", 33},    {"現引品受", 33},     {"品受", 33},
      {"預入", 128},      {"株券入庫", 128},    {"相続", 129},        {"配当", 129},
      {"信用配当", 129},  {"引出", 130},        {"株券出庫", 130},    {"増資", 132},
      {"分割増資", 132},  {"配当調整", 133},    {"信用配当調整", 133},
  };
  const auto it = kWords.find(Trim(word));
  return it == kWords.end() ? -1 : it->second;
}

std::string TamaCsvLineOf(const TamaRecordType& r) {
  const std::string kind = TamaKindText(r);  // a money entry names no trade kind
  std::string line = Ymd(r.YakujoDate) + "," + std::to_string(r.Code) + "," + CsvField(r.Name.Get()) + "," +
                     CsvField(kind) + "," + std::to_string(r.Kabuka) + "," + std::to_string(r.Kabusu) + "," +
                     std::to_string(r.Tesuryo) + "," + std::to_string(r.Shohizei) + "," +
                     std::to_string(r.Kanrihi) + "," + std::to_string(r.Kinri) + "," + std::to_string(r.JotoTax) +
                     "," + std::to_string(r.TorihikiTax);
  if (r.KesaiNo[0] != 0) {
    if (const int32_t o = TamaPstnSlot(r.KesaiNo[0]); o != 0) {
      const TamaRecordType& open = TamaRec(o);
      line += ",建日:" + Ymd(open.YakujoDate) + kWideBlank + "建値:" + std::to_string(open.Kabuka);
    }
  }
  return line;
}

std::vector<int32_t> TamaCsvGridIds() {
  std::vector<int32_t> ids;
  std::unordered_set<int32_t> seen;
  for (int row = 1; row < TamaGrid.RowCount(); ++row) {
    if (Trim(TamaGrid.Cell(tamacol::Code, row)).empty()) continue;
    int32_t id = 0;
    if (!TryStrToInt(Trim(TamaGrid.Cell(tamacol::Pstn, row)), id) || id == 0) continue;
    if (TamaPstnSlot(id) == 0 || !seen.insert(id).second) continue;
    ids.push_back(id);
  }
  return ids;
}

std::vector<std::string> TamaCsvLines(const std::vector<int32_t>& ids) {
  std::vector<std::string> lines;
  lines.reserve(ids.size() + 1);
  lines.emplace_back(TamaCsvHeaderLine);
  const TamaPstnIndexScope index;
  for (const int32_t id : ids)
    if (const int32_t k = TamaPstnSlot(id); k != 0) lines.push_back(TamaCsvLineOf(TamaRec(k)));
  return lines;
}

platform::Status TamaCsvWrite(const std::string& path, const std::vector<int32_t>& ids) {
  const std::string folder = platform::FolderOfPath(path);
  if (!folder.empty())
    if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  return platform::WriteTextLines(path, TamaCsvLines(ids));
}

std::vector<std::string> TamaCsvSplit(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, atStart = true;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (sep == ',' && quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cur += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cur += c;
      }
      continue;
    }
    if (sep == ',' && c == '"' && atStart) {
      quoted = true;
      atStart = false;
      continue;
    }
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
      atStart = true;
      continue;
    }
    cur += c;
    atStart = false;
  }
  out.push_back(cur);
  return out;
}

std::string TamaCsvLineRead(const std::string& line, char sep, size_t lineNumber, TamaRecordType& r) {
  r = TamaRecordType{};
  const std::vector<std::string> f = TamaCsvSplit(line, sep);
  // the file's line (the header line 1), named in every refusal
  const std::string lineNo = std::to_string(lineNumber);
  auto refuse = [&](const std::string& what) { return lineNo + " 行：" + what; };
  const std::string date = Trim(DelQuote(Field(f, 0)));
  r.YakujoDate = date.empty() ? 0 : StrToDay(date);
  if (!date.empty() && r.YakujoDate <= 1) return refuse("取引日の" + BadDateMessage(date));
  const std::string code = Trim(DelQuote(Field(f, 1)));
  int32_t c = 0;
  if (!code.empty() && (!TryStrToInt(code, c) || c < 0 || c > 65535))
    return refuse("Code 「" + code + "」 が数字ではありません。");
  r.Code = static_cast<uint16_t>(c);
  r.Name.Set(Field(f, 2));
  const std::string word = Field(f, 3);
  const int kind = TamaCsvKindOf(word);
  // a money line may leave its kind empty; a stock's line names its trade
  if (kind < 0 || (r.Code > 1000 && Trim(word).empty()))
    return refuse("ＣＯＤＥ" + std::to_string(r.Code) + "　" + r.Name.Get() + "\n取引区分 「" + Trim(word) +
                  "」 が特殊です。\n一般的な表示に修正して読み込み直して下さい。");
  r.Kubun = static_cast<uint8_t>(kind);
  // the file carries no settlement date: the rule of the trade date gives it
  if (r.YakujoDate != 0) r.UkewatashiDate = TamaUkewatashiOf(r.Code, r.Kubun, r.YakujoDate);
  static const char* const kColumns[] = {"株価", "株数", "手数料", "消費税", "管理費", "金利", "譲渡税", "有価証券取引税"};
  int32_t v[8] = {};
  for (size_t i = 0; i < 8; ++i)
    if (!Amount(Field(f, 4 + i), v[i]))
      return refuse(std::string(kColumns[i]) + " 「" + Trim(Field(f, 4 + i)) + "」 が数字ではありません。");
  r.Kabuka = v[0];
  r.Kabusu = r.Code > 1000 ? v[1] : v[1] == INT32_MIN ? INT32_MAX : std::abs(v[1]);  // a money entry's as before
  r.Tesuryo = v[2];
  r.Shohizei = v[3];
  r.Kanrihi = v[4];
  r.Kinri = v[5];
  r.JotoTax = v[6];
  r.TorihikiTax = v[7];
  // a stock's price and shares are never below 0, and a trade's (bought,
  // sold, opened, closed, delivered) never 0; a margin dividend adjustment
  // (kind 133) books a received one as a negative price, as the book writes it
  if (r.Code > 1000) {
    const bool trade = tama::IsStockTrade(r);
    if ((r.Kabuka < 0 && r.Kubun != 133) || (trade && r.Kabuka == 0))
      return refuse("株価 「" + Trim(Field(f, 4)) + "」 は 0 より大きくなければなりません。");
    if (r.Kabusu < 0 || (trade && r.Kabusu == 0))
      return refuse("株数 「" + Trim(Field(f, 5)) + "」 は 0 より大きくなければなりません。");
  }
  // column 13: the rest of the line after column 12
  std::string memo;
  for (size_t i = 12; i < f.size(); ++i) memo += (i > 12 ? std::string(1, sep) : std::string()) + f[i];
  const size_t at = memo.find("建日");
  if (r.Code > 1000 && at != std::string::npos) {
    const std::string opened = AfterWord(memo, "建日", at);
    r.Yobiint8 = opened.empty() ? 0 : StrToDay(opened);
    if (!opened.empty() && r.Yobiint8 <= 1) return refuse("建日の" + BadDateMessage(opened));
    const std::string price = DelQuote(DelComma(AfterWord(memo, "建値", at)));
    int32_t p = 0;
    if (!TryStrToInt(price, p))
      return refuse("ＣＯＤＥ" + std::to_string(r.Code) + "　" + r.Name.Get() + "\n建値 「" + price +
                    "」 が数字ではありません。");
    r.Yobiint9 = p;
  }
  // what every road into the book checks: a code the book knows, a real
  // date, the kind's amounts, fees and taxes not below 0
  if (const std::string fault = TamaEntryFault(r); !fault.empty()) return refuse(fault);
  return {};
}

platform::Status TamaCsvParse(const std::vector<std::string>& lines, std::vector<TamaRecordType>& out) {
  out.clear();
  size_t first = 0;
  while (first < lines.size() && lines[first].empty()) ++first;
  if (first >= lines.size()) return {};
  char sep = 0;
  if (lines[first].find('\t') != std::string::npos) sep = '\t';
  else if (lines[first].find(',') != std::string::npos) sep = ',';
  if (sep == 0) return platform::Status::Error("玉帳のテキストファイルではありません。（区切りがありません）");
  // Every line is read: a file with lines the book cannot hold is refused
  // whole, each such line named by its number and what is wrong with it.
  std::vector<std::string> faults;
  std::string lastLine;
  for (size_t n = first + 1; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty()) continue;
    if (static_cast<int32_t>(out.size()) >= TamaRecMax)
      return platform::Status::Error("玉帳に入るのは " + std::to_string(TamaRecMax) +
                                     " 件までです。このファイルは読み込めません。");
    TamaRecordType r{};
    const std::string fault = TamaCsvLineRead(line, sep, n + 1, r);
    if (!fault.empty()) {
      faults.push_back(fault);
      lastLine = line;
      continue;
    }
    out.push_back(r);
  }
  if (faults.empty()) return {};
  out.clear();
  if (faults.size() == 1) return platform::Status::Error(faults[0] + "\n修正して読み込み直して下さい。\n" + lastLine);
  return TamaEntriesRefused("読み込めない行が " + std::to_string(faults.size()) +
                                " 行あります。読み込みません（玉帳は作成していません）。修正して読み込み直して下さい。",
                            faults);
}

namespace {

enum class Family { Kesai, Ref };

// The link kinds of a pair (j the closing that names its opening, i the
// opening found); false when the pair takes no link.
bool PairFamilies(uint8_t j, uint8_t i, Family& onJ, Family& onI) {
  auto in = [](uint8_t k, std::initializer_list<int> ks) { return std::find(ks.begin(), ks.end(), k) != ks.end(); };
  const Family S = Family::Kesai, D = Family::Ref;
  struct Row {
    std::initializer_list<int> j, i;
    Family a, b;
  };
  static const Row kTable[] = {
      {{0, 128}, {2, 130}, S, S}, {{0, 128}, {5}, S, D},     {{1}, {11}, S, S},       {{1}, {33}, S, S},
      {{2, 130}, {0, 128}, S, S}, {{2, 130}, {33}, S, D},   {{3}, {9}, S, S},        {{3}, {5}, S, S},
      {{9}, {3}, S, S},           {{11}, {1}, S, S},        {{5}, {3}, S, S},        {{5}, {0, 128}, D, S},
      {{5}, {33}, D, D},          {{33}, {1}, S, S},        {{33}, {2, 130}, D, S},  {{33}, {5}, D, D},
  };
  for (const Row& r : kTable)
    if (in(j, r.j) && in(i, r.i)) {
      onJ = r.a;
      onI = r.b;
      return true;
    }
  return false;
}

int32_t (&Ids(TamaRecordType& r, Family f))[4] { return f == Family::Kesai ? r.KesaiNo : r.Ref; }
int32_t (&Vols(TamaRecordType& r, Family f))[4] { return f == Family::Kesai ? r.KesaiVol : r.RefVol; }

// The slot (0..3) that links to `id` or the first free one: -1 when the
// entry holds `id` already, -2 when all four hold other entries.
int SlotFor(TamaRecordType& r, Family f, int32_t id) {
  int32_t(&ids)[4] = Ids(r, f);
  for (int s = 0; s < 4; ++s) {
    if (ids[s] == id) return -1;
    if (ids[s] == 0) return s;
  }
  return -2;
}

int32_t Left(const TamaRecordType& r, Family f, int s) {
  return f == Family::Kesai ? TamaKesaiLeft(r, s + 1) : TamaRefLeft(r, s + 1);
}

// Shares of `r` not yet linked in family f.
int64_t Unlinked(TamaRecordType& r, Family f) {
  int64_t left = r.Kabusu;
  for (int s = 0; s < 4; ++s)
    if (Ids(r, f)[s] != 0) left -= Vols(r, f)[s];
  return left;
}

bool IsClosingKind(uint8_t k) { return k == 2 || k == 130 || k == 9 || k == 11 || k == 33 || k == 5; }

// One pair linked with `v` shares on both sides; false when a side has no
// free slot or holds the other already.
bool LinkPair(TamaRecordType& J, Family fj, TamaRecordType& I, Family fi, int64_t v) {
  const int sj = SlotFor(J, fj, I.Pstn);
  const int si = SlotFor(I, fi, J.Pstn);
  if (sj < 0 || si < 0 || v <= 0) return false;
  Ids(J, fj)[sj] = I.Pstn;
  Vols(J, fj)[sj] = static_cast<int32_t>(v);
  Ids(I, fi)[si] = J.Pstn;
  Vols(I, fi)[si] = static_cast<int32_t>(v);
  return true;
}

// The shares of closing j still unlinked in family f, taken from the openings
// of its stock dated no later than it, oldest first (the order the shares are
// settled in); the shares no opening could give.
int64_t FillFifo(int32_t j, Family f) {
  const int32_t n = TamaCount();
  int64_t need = Unlinked(TamaRec(j), f);
  while (need > 0) {
    int32_t best = 0;
    Family bestFi = Family::Kesai;
    for (int32_t i = 1; i <= n; ++i) {
      if (i == j) continue;
      TamaRecordType& I = TamaRec(i);
      const TamaRecordType& J = TamaRec(j);
      if (I.Code != J.Code || I.YakujoDate > J.YakujoDate) continue;
      Family fj, fi;
      if (!PairFamilies(J.Kubun, I.Kubun, fj, fi) || fj != f) continue;
      if (Unlinked(I, fi) <= 0 || SlotFor(I, fi, J.Pstn) < 0) continue;
      if (best == 0 || I.YakujoDate < TamaRec(best).YakujoDate) {
        best = i;
        bestFi = fi;
      }
    }
    if (best == 0) break;
    TamaRecordType& I = TamaRec(best);
    if (!LinkPair(TamaRec(j), f, I, bestFi, std::min(need, Unlinked(I, bestFi)))) break;
    need = Unlinked(TamaRec(j), f);
  }
  return need;
}

}  // namespace

int TamaCsvLinksRebuild() {
  const int32_t n = TamaCount();
  // openings by (code, date, price)
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<int32_t>> by;
  for (int32_t k = 1; k <= n; ++k) {
    const TamaRecordType& r = TamaRec(k);
    by[{r.Code, r.YakujoDate, r.Kabuka}].push_back(k);
  }
  // the closings first, so each takes its own shares whatever the file's order;
  // then an opening that names its first closing (files written that way)
  for (const bool closings : {true, false}) {
    for (int32_t j = 1; j <= n; ++j) {
      if (TamaRec(j).Yobiint8 == 0 || IsClosingKind(TamaRec(j).Kubun) != closings) continue;
      const auto it = by.find({TamaRec(j).Code, TamaRec(j).Yobiint8, TamaRec(j).Yobiint9});
      if (it == by.end()) continue;
      for (const int32_t i : it->second) {
        if (i == j) continue;
        TamaRecordType& J = TamaRec(j);
        TamaRecordType& I = TamaRec(i);
        Family fj, fi;
        if (!PairFamilies(J.Kubun, I.Kubun, fj, fi)) continue;
        const int sj = SlotFor(J, fj, I.Pstn);
        const int si = SlotFor(I, fi, J.Pstn);
        if (sj < 0 || si < 0) continue;  // linked already, or no slot free on one side
        LinkPair(J, fj, I, fi, std::min(Left(J, fj, sj), Left(I, fi, si)));
      }
    }
  }
  // The file names only a closing's first opening: the rest of its shares come
  // from the other openings of the stock in the order they were bought, and a
  // delivery takes the held shares it hands over the same way.
  std::vector<int32_t> order;
  for (int32_t j = 1; j <= n; ++j) order.push_back(j);
  std::stable_sort(order.begin(), order.end(),
                   [](int32_t a, int32_t b) { return TamaRec(a).YakujoDate < TamaRec(b).YakujoDate; });
  int shortCount = 0;
  for (const int32_t j : order) {
    const TamaRecordType& J = TamaRec(j);
    if (J.Code <= 1000 || !IsClosingKind(J.Kubun)) continue;
    int64_t left = 0;
    if (J.Yobiint8 != 0) left += FillFifo(j, Family::Kesai);
    if (J.Kubun == tama::ShinaWatashi) left += FillFifo(j, Family::Ref);
    if (left > 0) ++shortCount;
  }
  return shortCount;
}

platform::Result<int> TamaCsvFreeSlot(int current) {
  for (int slot = 1; slot <= TamaAccountCount; ++slot) {
    if (slot == current) continue;
    const std::string path = TamaKozaFileGet(slot);
    // an account whose book cannot be looked at is not taken for a free one
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) return look.status();
    if (look.Value().Absent() || (look.Value().IsFile() && look.Value().size == 0)) return slot;
    TamaHeaderRecordType h{};
    if (TamaHeaderRead(path, h) && h.Count == 0) return slot;
  }
  return 0;
}

namespace {

bool NameLeavesFolder(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
  if (name.find("..") != std::string::npos || name.find(':') != std::string::npos) return true;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

platform::Result<std::string> TamaCsvBookName(const std::string& csvPath) {
  const std::string file = platform::PathLeaf(csvPath);
  const std::string name = file.substr(0, file.find('.'));
  if (name.empty() || NameLeavesFolder(name))
    return platform::Status::Error("この名前では玉帳を作れません。（空の名前、\\ / : .. や制御文字は使えません）", name);
  return name;
}

platform::Status TamaCsvImport(const std::string& csvPath, int* unlinked) {
  if (unlinked) *unlinked = 0;
  platform::Result<std::string> name = TamaCsvBookName(csvPath);
  if (!name) return name.status();
  if (platform::Status st = TamaTextConversionCheck(); !st) return st;
  std::vector<std::string> lines;
  if (platform::Status st = platform::ReadTextLines(csvPath, lines); !st) return st;
  std::vector<TamaRecordType> read;
  if (platform::Status st = TamaCsvParse(lines, read); !st) return st;

  // what the import may change, kept to put back
  const int32_t oldAccount = CurAccountNo, oldLoadedAccount = TamaState.TamaLoadedAccount;
  // the account whose book the window shows (the entries in memory), not the
  // account in hand, which another window may have moved
  const int32_t shown = oldLoadedAccount >= 1 && oldLoadedAccount <= TamaAccountCount ? oldLoadedAccount : CurAccountNo;
  const int32_t oldPrev = TamaPrevKoza;
  KouzaRecordType oldKouza[TamaAccountCount];
  std::memcpy(oldKouza, TeisuRec.Kouza, sizeof oldKouza);
  const std::string oldPath = TamaFilePath, oldLoaded = TamaState.TamaLoadedPath;
  const uint8_t oldBlocked = TamaSaveBlocked;
  const int32_t oldCount = TamaRecCount;
  std::vector<TamaRecordType> oldEntries;
  for (int32_t k = 1; k <= TamaCount(); ++k) oldEntries.push_back(TamaRec(k));
  auto restore = [&] {
    CurAccountNo = oldAccount;
    TamaPrevKoza = oldPrev;
    std::memcpy(TeisuRec.Kouza, oldKouza, sizeof oldKouza);
    TamaFilePath = oldPath;
    TamaState.TamaLoadedPath = oldLoaded;
    TamaState.TamaLoadedAccount = oldLoadedAccount;
    TamaSaveBlocked = oldBlocked;
    for (size_t k = 0; k < oldEntries.size(); ++k) TamaRec(static_cast<int>(k + 1)) = oldEntries[k];
    TamaRecCount = oldCount;
  };

  const platform::Result<int> free = TamaCsvFreeSlot(shown);
  if (!free) {
    restore();
    return free.status();
  }
  const int slot = free.Value();
  if (slot == 0) {
    restore();  // the slot lookup fills empty settings fields with their default names
    return platform::Status::Error(
        "玉帳口座が全て指定されています。。\n新口座の為の口座指定の空きを作ってから再読込\n再読込して下さい。");
  }
  const std::string path = TamaKirokuFolder + name.Value() + ".TAM";
  if (platform::Status fits = TamaKozaFileFits(path); !fits) {
    restore();
    return fits;
  }
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) {
    restore();
    return there.status();
  }
  if (!there.Value().Absent() && (!there.Value().IsFile() || there.Value().size > 0)) {
    TamaHeaderRecordType h{};
    if (!TamaHeaderRead(path, h) || h.Count != 0) {
      restore();
      return platform::Status::Error("既に「" + path + "」は存在します。\n別の名前のファイルで読み込んで下さい。");
    }
  }
  if (const int other = TamaAccountUsingFile(path, slot); other != 0) {
    restore();
    return platform::Status::Error("「" + path + "」は口座 " + std::to_string(other) + " の玉帳です。", path);
  }

  if (platform::Status st = TamaKozaFileSet(slot, path); !st) {
    restore();
    return st;
  }
  TamaPrevKoza = shown;
  CurAccountNo = slot;
  TamaFilePath = path;
  TamaState.TamaLoadedPath = path;
  TamaState.TamaLoadedAccount = slot;
  // the new book is what the run writes
  const store::WriteSubject made = store::RunBookSubject(slot, path);
  TamaSaveBlocked = 0;
  TamaRecCount = 0;
  // ids: the book starts empty, so each entry's smallest free id follows the last one
  int32_t id = TamaPstnNewGet();
  for (const TamaRecordType& r : read) {
    const int32_t k = ++TamaRecCount;
    TamaRec(k) = r;
    TamaRec(k).LineNo = k;
    TamaRec(k).Pstn = id++;
  }
  const int shortOnes = TamaCsvLinksRebuild();
  // the new book and the settings naming it reach the disk together
  platform::Status saved = [&made] {
    platform::Transaction tx;
    if (platform::Status st = TamaSave(made); !st) return st;
    if (!TeisuFilePath.empty())
      if (platform::Status st = TeisuSave(TeisuFilePath); !st) return st;
    return tx.Commit();
  }();
  if (!saved) {
    restore();
    return saved;
  }
  if (unlinked) *unlinked = shortOnes;
  TamaCurLine = 0;
  return {};
}
