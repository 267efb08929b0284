/*
 * Turns a broker's quarterly stock pages into stored results, from download to database.
 * BrokerKihoDownload finds the issue on show, fetches two pages per stock, boils them down through
 * KihoPageConv to one short text line per value, and hands the folder to BrokerKihoFolderRead.
 * That run loads each stock into the shared buffers (MeigaraData, GyosekiBuf and its MeigaraList
 * entry), lets BrokerKihoParse overwrite them line by line, derives the valuation and saves the
 * stocks in batches. Since the parser works directly on shared memory, the stock must be loaded
 * before it and its list entry put back when the page is given up. RunFlag going to 0 is the stop
 * signal that the loops poll.
 */
#include "results/KihoImport.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "app/AppState.h"
#include "app/ResultsState.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/GyosekiCalc.h"
#include "results/ImportText.h"
#include "store/GyosekIO.h"
#include "store/HttpGet.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

// A day number as the 16-bit fields hold it; 0 for none or one beyond them.
uint16_t Day16(int64_t d) { return d > 0 && d <= 65535 ? static_cast<uint16_t>(d) : uint16_t(0); }

bool Holds(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }
bool Starts(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
// 1-based position in Shift-JIS bytes of the first `sub`; 0 when absent.
size_t SjisPos(const std::string& s, const std::string& sub) {
  // find gives a UTF-8 offset, but the limits in the page filter are Shift-JIS columns, where a
  // full-width character takes two bytes. So the text before the match is measured again: in
  // "2024年6月" the "6" sits at 4 + 2 + 1 = 7, not at 8.
  const size_t p = s.find(sub);
  return p == std::string::npos ? 0 : platform::SjisLength(s.substr(0, p)) + 1;
}
size_t SjisLen(const std::string& s) { return platform::SjisLength(s); }
std::string Before(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? s : s.substr(0, p);
}
// Gives "" when the mark is absent, while Before gives the whole text. Callers that want to keep
// an unmarked text therefore test Holds first, as UpdateDate and Shares do.
std::string After(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? std::string() : s.substr(p + sub.size());
}
std::string Between(const std::string& s, const std::string& a, const std::string& b) {
  const size_t p = s.find(a);
  if (p == std::string::npos) return "";
  const size_t q = s.find(b, p + a.size());
  return q == std::string::npos ? s.substr(p + a.size()) : s.substr(p + a.size(), q - p - a.size());
}
// The scheme and host in lower case, with a port if there is one, cut at the first "/", "?" or "#"
// after "://". The search starts at p + 3 so that the slashes of "://" do not end it. "" means the
// text has no scheme.
std::string SchemeHost(const std::string& url) {
  const size_t p = url.find("://");
  if (p == std::string::npos) return "";
  const size_t q = url.find_first_of("/?#", p + 3);
  std::string s = q == std::string::npos ? url : url.substr(0, q);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strict numbers of the page (commas dropped, nothing else); a text that is
// none ends the page with a message naming the stock and the text.
using resimport::NumberReader;
// The texts the page prints in place of a missing value. RatioValue reads them as 0.
bool IsDash(const std::string& t) { return t.empty() || t == "―" || t == "‥" || t == "-" || t == "－" || t == "?"; }

// Large amounts are kept as minus hundreds, so the sign tells the unit: 32,700 stays 32700, while
// 50,000 becomes -500. The last two digits are lost above the limit, as 32,701 becomes -327.
int32_t CapitalStored(int64_t v) { return v <= 32700 ? static_cast<int32_t>(v) : -static_cast<int32_t>(v / 100); }

// Parser::Industry looks the page's code up here. A code that is not listed leaves Gyosyu as it
// was, which is 0 in a folder run because ClearPageFields has reset it.
const struct {
  int tse;
  uint8_t no;
} kIndustries[] = {{50, 21},   {1050, 22}, {2050, 23}, {3050, 24}, {3100, 25}, {3150, 26}, {3200, 27}, {3250, 28}, {3300, 29},
                   {3350, 30}, {3400, 31}, {3450, 32}, {3500, 33}, {3550, 34}, {3600, 35}, {3650, 36}, {3700, 37}, {3750, 38},
                   {3800, 39}, {4050, 40}, {5050, 51}, {5100, 52}, {5150, 53}, {5200, 54}, {5250, 55}, {6050, 61}, {6100, 62},
                   {7050, 71}, {7100, 72}, {7150, 73}, {7200, 74}, {8050, 81}, {9050, 91}};

// Money value of the cash-flow and expenditure lines, in millions.
int32_t MoneyValue(NumberReader& num, const std::string& raw, bool cashFlow) {
  // The result is in millions, so a text with "億" counts a hundredfold: "12億" gives 1200. Commas
  // go first, and a dash, a "?" or an empty text gives 0 before any number is tried.
  std::string t = Trim(DelComma(raw));
  double unit = 1;
  if (Holds(t, "億")) {
    t = DelSubStr(t, "億");
    unit = 100;
  }
  t = Trim(t);
  if (Holds(t, "―") || Holds(t, "?") || Holds(t, "‥") || t.empty()) return 0;
  double v = 0;
  if (Holds(t, ".")) {
    if (TryStrToFloat(t, v)) return TruncSaturateInt32(std::trunc(v) * unit);
    // No "?" can be left in the text here, so KihoNumberParse gives 0. An unreadable cash-flow
    // text thus counts as 0, while an unreadable expenditure text goes to num.Fail and ends the
    // page.
    if (cashFlow) return TruncSaturateInt32(double(KihoNumberParse(t)) * unit);
    num.Fail(raw);
    return 0;
  }
  int32_t i = 0;
  if (TryStrToInt(t, i)) return TruncSaturateInt32(double(i) * unit);
  if (cashFlow) return TruncSaturateInt32(double(KihoNumberParse(t)) * unit);
  num.Fail(raw);
  return 0;
}

// Reads a ratio without a NumberReader, so a bad text cannot end the page: a dash gives 0, "8.5"
// gives 8.5, a range such as "5?7" gives its middle 6, and anything else gives 0.
float RatioValue(std::string t) {
  t = Trim(t);
  if (IsDash(t)) return 0;
  double v = 0;
  if (TryStrToFloat(t, v)) return static_cast<float>(v);
  return KihoNumberParse(t);
}

}  // namespace

// ---- the page address ------------------------------------------------------------------

platform::Result<KihoUrlTemplate> KihoUrlSplit(const std::string& pastedIn) {
  // Cuts the address around the page number and the stock code so that KihoPageUrl can put others
  // in. From "…p=1&a=2&CODE=7203&b=3", Head ends in "p=", Mid is "&a=2&CODE=" and Tail is "&b=3".
  // Scheme and host must equal those of the configured broker page, whatever their case.
  std::string s = Trim(pastedIn);
  const std::string host = SchemeHost(WebHost(webhost::Broker));
  if (host.empty()) return platform::Status::Error("証券会社ページ（WebHosts.txt の Broker）が設定されていません。");
  if (SchemeHost(s) != host)
    return platform::Status::Error("貼り付けたアドレスは設定された証券会社ページのものではありません。");
  const size_t amp = s.find('&');
  if (amp == std::string::npos || amp < 1) return platform::Status::Error("貼り付けたアドレスの形が違います。");
  KihoUrlTemplate t;
  // The page number is taken to be the single character right before the first "&". The amp < 1
  // test above keeps amp - 1 from wrapping round.
  t.Head = Trim(s.substr(0, amp - 1));  // the page number before "&" is left out
  s = s.substr(amp);
  const size_t q = s.find("CODE=");
  if (q != std::string::npos) {
    t.Mid = Trim(s.substr(0, q + 5));
    s = s.substr(q + 5);
  }
  const size_t r = s.find('&');
  t.Tail = r == std::string::npos ? "" : s.substr(r);
  if (q == std::string::npos) t.Mid.clear();
  return t;
}

std::string KihoPageUrl(const KihoUrlTemplate& t, int page, int32_t code) {
  return t.Head + std::to_string(page) + t.Mid + std::to_string(code) + t.Tail;
}

// Has three outcomes: a failure for a text that is no valid code, no value for 9998 and 9999,
// which lie past the last code searched, and otherwise the code to start from. An empty text and
// codes below 1301 both give 1301.
platform::Result<std::optional<int32_t>> KihoStartCode(const std::string& text) {
  if (Trim(text).empty()) return std::optional<int32_t>(1301);
  const platform::Result<int64_t> typed = ReadNumber(text, "読込開始銘柄", 0, 9999);
  if (!typed) return typed.status();
  const int32_t v = static_cast<int32_t>(typed.Value());
  if (v > 9997) return std::optional<int32_t>();
  return std::optional<int32_t>(v < 1301 ? 1301 : v);
}

// ---- issue -------------------------------------------------------------------------------

std::optional<KihoIssue> KihoIssueParse(const std::string& line) {
  // Reads the issue from a line such as "2024年2集": the four bytes before "年" are the year, and nen
  // + 3 steps over "年", which takes three bytes in UTF-8. Any misfit gives no issue, and the
  // caller tries the next line.
  const size_t nen = line.find("年");
  if (nen == std::string::npos || nen < 4) return std::nullopt;
  const std::string y = line.substr(nen - 4, 4);
  int32_t year = 0;
  if (!TryStrToInt(y, year) || year < 1900 || year > 2999) return std::nullopt;
  const std::string rest = line.substr(nen + 3);
  const size_t shu = rest.find("集");
  if (shu == std::string::npos || shu == 0) return std::nullopt;
  // The character before "集": a half-width or full-width digit.
  std::string ch = rest.substr(0, shu);
  // The issue number must stand directly before "集". A half-width digit is compared as the last
  // byte, a full-width one as the last three bytes. Numbers other than 1 to 4 leave no at 0 and
  // the line is refused.
  int no = 0;
  const std::string last1 = ch.substr(ch.size() - 1);
  const std::string last3 = ch.size() >= 3 ? ch.substr(ch.size() - 3) : "";
  const char* wide[] = {"１", "２", "３", "４"};
  for (int k = 0; k < 4; ++k) {
    if (last1 == std::to_string(k + 1)) no = k + 1;
    if (last3 == wide[k]) no = k + 1;
  }
  if (no == 0) return std::nullopt;
  KihoIssue is;
  is.Year = year;
  is.No = no;
  // Issues 1 to 4 are dated to the first day of January, April, July and October: issue 2 gives
  // month 1 + 3 * 1 = 4.
  is.Date = EncodeDay(year, 1 + 3 * (no - 1), 1);
  const std::string name = "業績誌" + std::to_string(year) + "年第" + std::to_string(no) + "集";
  is.Folder = DataFolder + name + "/";
  // The folder for finished texts lies inside the issue's folder and has the same name, so a text
  // moved there is no longer found by the next folder run.
  is.DoneFolder = is.Folder + name + "/";
  return is;
}

// ---- page filter ---------------------------------------------------------------------------

void KihoPageLineConv(const std::string& line, KihoPageState& st, std::vector<std::string>& out) {
  // The tests below run from top to bottom and the first match ends the line, so their order
  // matters: a narrow rule has to stand before a wider one that would swallow its line. Empty
  // texts are not written.
  auto write = [&](const std::string& t) {
    if (!t.empty()) out.push_back(t);
  };
  if (Holds(line, "ご指定の銘柄は存在しません。") || Holds(line, "不正なリクエストです。") ||
      Holds(line, "四季報データは存在しません。")) {
    // The flag is not reset between the two pages of a stock. KihoPageConv stops at its next line
    // and BrokerKihoDownload then keeps no text for the stock.
    st.Invalid = true;
    return;
  }
  if (Holds(line, "</title>")) {
    // The title has to be taken before the "会社四季報" rule below, which would drop it on page 1.
    // Parser::Title finds the stock's code and name in such a line and checks that the text
    // belongs to the stock.
    if (st.Page == 1) write(Before(line, "</title>"));
    return;
  }
  if (Holds(line, "notation.unshift")) return;
  for (const char* p : {"$", "var", "style", "note", "srch", "}", "]", "｜</li>"})
    if (Starts(line, p)) return;
  for (const char* p : {"基礎／財務情報", "業績／株主構成", "資本異動／役員等"})
    if (Starts(line, p)) {
      // BrokerKihoDownload accepts page 1 when exactly three of these headings were counted, so a
      // page cut short is not taken for a full one.
      ++st.Headings;
      return;
    }
  // An update line has "更新" near its start: in "2024年6月14日更新" it is at column 14. Such a line
  // before any heading marks the page as invalid. On page 1 it is written, cut right after "更新",
  // for Parser::UpdateDate.
  if (const size_t p = SjisPos(line, "更新"); p >= 1 && p <= 19) {
    if (st.Headings == 0) {
      st.Invalid = true;
    } else if (st.Page == 1 && !Starts(line, "・")) {
      write(line.substr(0, line.find("更新") + std::strlen("更新")));
    }
    return;
  }
  // These marks look like tags, so they must be handled before the rule that drops lines starting
  // with "<". The mark and its value become two lines, "<浮動株>12.3%" giving "浮動株" and "12.3%", and
  // Parser::Ownership takes the value from the second.
  for (const char* mark : {"<外国>", "<浮動株>", "<投信>", "<特定株>"})
    if (Starts(line, mark)) {
      const std::string m = mark;
      write(m.substr(1, m.size() - 2));
      std::string rest = line.substr(m.size());
      TrimHtmlHead(rest);
      write(rest);
      return;
    }
  if (Starts(line, "画面の見かた")) return;
  if (Holds(line, "会社四季報")) {
    const size_t p = SjisPos(line, "集");
    // On page 2 the line naming the issue has a text after "・" that is kept. Other lines with the
    // magazine's name are dropped here.
    if (st.Page == 2 && p >= 1 && p <= 24) {
      std::string rest = After(line, "・");
      TrimHtmlHead(rest);
      write(rest);
    }
    return;
  }
  if (Starts(line, "過去10年間の業績をチェック") || Starts(line, "訂正情報につきましては、")) return;
  if (Starts(line, "<")) return;
  if (Holds(line, "単位")) {
    if (SjisPos(line, "単位") < 20) {
      // What stands before "単位" is cut away, as is everything after the first "円". Without "円" the
      // text runs to the end of the line, which leaves a share unit whole for Parser::Unit.
      const std::string from = line.substr(line.find("単位"));
      const size_t yen = from.find("円");
      write(yen == std::string::npos ? from : from.substr(0, yen + std::strlen("円")));
    }
    return;
  }
  if (Starts(line, "・")) {
    std::string rest = line.substr(std::strlen("・"));
    TrimHtmlHead(rest);
    write(rest);
    return;
  }
  if (Holds(line, "</p>")) write(Before(line, "</p>"));
  else if (Holds(line, "</li>")) write(Before(line, "</li>"));
  else if (!Starts(line, "]")) write(line);
}

void KihoPageConv(const std::string& pageBytes, KihoPageState& st, std::vector<std::string>& out) {
  // Headings are counted per page, while Invalid is carried over. The caller passes the same state
  // and the same output for both pages, so the second page is appended to the first.
  st.Headings = 0;
  for (std::string line : platform::SplitLines(pageBytes)) {
    if (st.Invalid) return;
    if (line.empty()) continue;
    bool mark = false;
    for (const char* m : {"<外国>", "<浮動株>", "<投信>", "<特定株>"})
      if (Starts(line, m)) mark = true;
    // Lines with an ownership mark keep their head, because the filter recognises them by the mark
    // at their very start.
    if (!mark) TrimHtmlHead(line);
    if (!line.empty()) KihoPageLineConv(line, st, out);
  }
}

// ---- parser -------------------------------------------------------------------------------

float KihoNumberParse(const std::string& text) {
  // Reads a range as its middle: "1,000?1,200" gives 1100. A single character or a text without
  // "?" gives 0, so callers also use it as the last step for texts that are no number.
  if (SjisLen(text) <= 1) return 0;
  const size_t q = text.find('?');
  if (q == std::string::npos) return 0;
  const float a = static_cast<float>(CommaTextToFloat(text.substr(0, q)));
  const float b = static_cast<float>(CommaTextToFloat(text.substr(q + 1)));
  return (a + b) * 0.5f;
}

float KihoDividendParse(const std::string& cellIn) {
  // Blanks, everything up to "*" and everything from "記" or "特" on are cut before reading:
  // "*12.5記" gives 12.5.
  std::string t = DelSubStr(cellIn, " ");
  if (Holds(t, "*")) t = After(t, "*");
  t = Before(t, "記");
  t = Before(t, "特");
  auto end = [](const std::string& s) -> double {
    if (Holds(s, "万")) return CommaTextToFloat(Before(s, "万")) * 10000;
    return CommaTextToFloat(s);
  };
  // A range with "～" counts as its upper end ("10～12" gives 12), unlike one with "?", which counts
  // as its middle. It gives 0 when either end is 0. The test must stand before the "万" test, or
  // "1万～2万" would be read as 10,000 instead of 20,000.
  if (Holds(t, "～")) {
    const double lo = end(Before(t, "～")), hi = end(After(t, "～"));
    return (lo == 0 || hi == 0) ? 0.0f : static_cast<float>(hi);
  }
  if (Holds(t, "万")) return static_cast<float>(CommaTextToFloat(Before(t, "万")) * 10000);
  if (Holds(t, "‥")) return 0;
  if (Holds(t, "(")) return Holds(t, ")") ? 0.0f : static_cast<float>(CommaTextToFloat(t));
  if (Holds(t, "?")) return KihoNumberParse(t);
  if (t.empty()) return 0;
  double v = 0;
  if (TryStrToFloat(Trim(DelComma(t)), v)) return static_cast<float>(v);
  return KihoNumberParse(t);
}

namespace {

// Walks the lines of one stock's text. Rule matches a heading, and the method it calls takes the
// value lines that follow through Next, so each method must consume just the lines belonging to
// its heading. Results go straight into MeigaraData, GyosekiBuf and the list entry, with no copy
// to fall back on.
struct Parser {
  const std::vector<std::string>& lines;
  size_t pos = 0;
  // One line handed back by a method that read too far; Next gives it out before the rest. There
  // is room for a single line, so a second one would replace the first.
  std::optional<std::string> aside = {};
  int32_t index = 0;
  const KihoUi* ui = nullptr;
  // The page's update day, 0 until one was read. Forecast rows carry it as their Kubun, and
  // BpsBlock finds them again by it.
  uint16_t updateDate = 0;
  // The half named by the last "指標等" heading that had a mark. The rules for 設備投資, 研究開発 and 外国 wait
  // until it is set.
  std::string indicatorHalf = {};
  int32_t renJugyoin = 0, tanJugyoin = 0;
  // Set by the first table row whose cells come with id lines and kept for the rest of the page.
  // From then on, rows to be passed over are consumed by looking at the lines instead of by a
  // fixed count.
  bool cellIdSeen = false;
  // The last entry given out in each half. They are raised before use, so the first rows go to 101
  // and 1.
  int32_t conEntry = 100, nonEntry = 0;
  std::string codeText = {};
  // The half that forecast rows and BPS belong to. "連" wins: a non-consolidated row sets it only
  // while it is empty.
  std::string resultsHalf = {};
  KihoParseOutcome outcome = {};
  NumberReader num{false};
  bool ended = false;
  int X = 0, Y = 0;

  // The entry in the shared list itself. Unit, PerShare and the dividend yield change it at once,
  // so the caller needs a copy from before the parse to undo a page it gives up.
  MeigaraRecordType& E() { return MeigaraList[index]; }
  void Draw(int x, int y, const std::string& t) {
    if (ui && ui->Draw) ui->Draw(X + x, Y + y, t);
  }
  bool More() const { return aside.has_value() || pos < lines.size(); }
  // Past the end it gives empty texts, so a method that reads a fixed number of lines cannot run
  // off a short page.
  std::string Next() {
    if (aside) {
      std::string s = *aside;
      aside.reset();
      return s;
    }
    return pos < lines.size() ? lines[pos++] : std::string();
  }

  void Title(const std::string& line) {
    codeText = Between(line, "【", "】");
    CurMeigaraName = Trim(Between(line, "】", "／"));
    Draw(20, 60, codeText);
    Draw(100, 60, CurMeigaraName);
    // A text under this stock's file name may hold another stock's page. The parse then ends
    // before the figures that follow, and the batch run passes the stock by.
    if (Trim(codeText) != std::to_string(CurMeigaraCode)) {
      outcome.OtherStock = true;
      ended = true;
    }
  }
  // Rule calls this while updateDate is 0. A date that cannot be held leaves it at 0, so a later
  // update line gets its turn.
  void UpdateDate(const std::string& line) {
    std::string t = Before(line, "更新");
    if (Holds(t, ">")) t = After(t, ">");
    updateDate = Day16(KanjiToDay(Trim(t)));
    MeigaraData.GyosekiNyuryokubi = updateDate;
    Draw(400, 60, "データ更新日：" + t + Spaces(10));
  }
  void Industry() {
    const int32_t code = CommaTextToInt(Trim(Next()));
    for (const auto& k : kIndustries)
      if (k.tse == code) MeigaraData.Gyosyu = k.no;
  }
  void IndustryName() {
    std::string name = Trim(Next());
    if (SjisLen(name) > 20) name.clear();
    Draw(100, 100, "業種：" + std::to_string(MeigaraData.Gyosyu) + Spaces(13));
    Draw(160, 100, name + Spaces(13));
  }
  void Employees() {
    const std::string line = Next();
    if (!Holds(line, "名")) return;
    // Takes the count between the mark and the next "名": in "連1,234名 単567名" the marks give 1234
    // and 567. A mark that is missing or has a dash gives 0; any other text that is no number ends
    // the page.
    auto count = [&](const std::string& mark) -> int32_t {
      if (!Holds(line, mark)) return 0;
      const std::string t = Trim(DelComma(Between(line, mark, "名")));
      if (t.empty() || Holds(t, "‥") || Holds(t, "―")) return 0;
      return num.Int(t);
    };
    renJugyoin = count("連");
    tanJugyoin = count("単");
    Draw(250, 100, "従業員: " + std::to_string(renJugyoin) + " : " + std::to_string(tanJugyoin));
  }
  void Shares() {
    const std::string line = Next();
    if (line.empty()) return;
    // A date may stand before the count, so reading starts after the first blank if there is one:
    // "6/30 12,345千株" gives 12345. The count stays in thousands of shares, which PerShare relies
    // on.
    const std::string afterBlank = Holds(line, " ") ? After(line, " ") : line;
    const std::string n = Trim(DelComma(Before(afterBlank, "千株")));
    MeigaraData.HakkoKabusu = n.empty() ? 0 : num.Int(n);
    Draw(400, 100, "発行株数: " + std::to_string(MeigaraData.HakkoKabusu));
    if (Holds(line, "時価総額") && Holds(line, "億")) {
      MeigaraData.JikaSogakuBase = num.Int(Between(line, "時価総額", "億"));
      Draw(500, 100, "時価総額: " + std::to_string(MeigaraData.JikaSogakuBase));
    }
  }
  void Unit(const std::string& line) {
    if (SjisLen(line) > 30 || !Holds(line, "株")) return;
    const int32_t unit = num.Int(Between(line, "単位", "株"));
    if (num.Failed()) return;
    // Tani has 16 bits, so a larger unit would wrap round in the cast: 65,636 would be stored as
    // 100. It ends the page as a bad number instead.
    if (unit < 0 || unit > 65535) return num.Fail(line);
    E().Tani = static_cast<uint16_t>(unit);
    Draw(250, 80, "単位株: " + std::to_string(E().Tani));
    if (Holds(line, "貸借")) {
      // The three low bits name one margin class, so setting one has to clear the other two. A
      // unit line without "貸借" is stored as 現物 below.
      E().Torihiki = static_cast<uint8_t>((E().Torihiki | 2) & ~(1 | 4));
      Draw(100, 80, "貸借銘柄");
    } else {
      E().Torihiki = static_cast<uint8_t>((E().Torihiki | 1) & ~(2 | 4));
      Draw(100, 80, "現物銘柄");
    }
  }
  void MarketValue(const std::string& line) {
    if (!Starts(line, "時価総額")) return;
    if (Holds(line, "億")) {
      const std::string t = Trim(DelComma(Between(line, "時価総額", "億")));
      if (!IsNumeric(t)) return;
      double v = 0;
      if (!TryStrToFloat(t, v)) return;
      MeigaraData.JikaSogakuBase = TruncSaturateInt32(v);
      Draw(550, 100, "時価総額: " + t + "億");
    } else if (Holds(line, "兆")) {
      const std::string t = Trim(DelComma(Between(line, "時価総額", "兆")));
      if (t.empty() || t == "―") return;
      // Stored in 億 like every other market value: 1.2兆 is 12,000億.
      const double v = num.Float(t) * 10000;
      // The cast drops the fraction, and a decimal times 10,000 can land a hair below the whole
      // number. The small push away from zero turns 11,999.9999999 into 12,000 rather than 11,999.
      MeigaraData.JikaSogakuBase = TruncSaturateInt32(v + (v >= 0 ? 1e-6 : -1e-6));
      Draw(550, 100, "時価総額: " + t + "兆");
    }
  }
  // Reads an amount in millions. A dash or a "?" gives 0, but "‥" does so only with dotsZero;
  // without it that text goes to the number reader. A decimal loses its fraction.
  int32_t PlainMillions(const std::string& raw, bool dotsZero) {
    const std::string t = Trim(DelComma(raw));
    if (t == "―" || Holds(t, "?") || (dotsZero && t == "‥")) return 0;
    if (Holds(t, ".")) return TruncSaturateInt32(num.Float(t));
    return num.Int(t);
  }
  // The results table: up to ten rows of consolidated (連, ◎, ◇) and
  // non-consolidated (単, □) terms, company forecasts (会), the half-year
  // and quarter rows (中, 四) passed over. Consolidated rows go from entry
  // 101, the others from 1; each row is drawn as it is stored.
  struct TableRow {
    // labelLine keeps the line as it was read, because the page may repeat it and the repeat is
    // recognised by comparison. label is the working copy that gets cut down to "yy.mm".
    std::string labelLine, label;
    int32_t entry = -1;
    bool forecast = false;
    // In column order: Uriage, a figure that is drawn but not stored, Keijo, Rieki, Eps and
    // Haitou.
    std::string cells[6];
  };
  enum class RowCells { Read, TableEnd, Abandoned };

  // The row's kind from its label, the label cut after its mark; a row
  // without a mark continues the kind of the row before.
  int32_t TableRowEntry(std::string& label, std::string& kind) {
    // Each call for a consolidated, non-consolidated or forecast row takes the next entry of its
    // half, even if the row is passed over later. Only a row abandoned in TableCells gives its
    // number back. The kind is kept by the caller from row to row, which is how an unmarked row
    // continues the one before.
    auto cutThrough = [&](const std::string& mark) { label = After(label, mark); };
    if (Holds(label, "連") || Holds(label, "◎") || Holds(label, "◇")) {
      for (const char* m : {"連", "◎", "◇"})
        if (Holds(label, m)) {
          cutThrough(m);
          break;
        }
      kind = "連";
      resultsHalf = "連";
      return ++conEntry;
    }
    if (Holds(label, "単")) {
      cutThrough("単");
      kind = "単";
      if (resultsHalf.empty()) resultsHalf = "単";
      return ++nonEntry;
    }
    if (Holds(label, "会")) {
      cutThrough("会");
      kind = "会";
      return resultsHalf == "連" ? ++conEntry : ++nonEntry;
    }
    if (Holds(label, "中")) {
      kind = "中";
      return -1;
    }
    if (Holds(label, "四")) {
      kind = "四";
      return -1;
    }
    if (Holds(label, "□")) {
      // Treated as non-consolidated rows throughout.
      cutThrough("□");
      kind = "□";
      if (resultsHalf.empty()) resultsHalf = "単";
      return ++nonEntry;
    }
    if (kind == "連") return ++conEntry;
    if (kind == "単" || kind == "□") return ++nonEntry;
    if (kind == "会") return resultsHalf == "連" ? ++conEntry : ++nonEntry;
    return -1;
  }
  // A row passed over; true when the table ends at `line`.
  bool TableSkipRow(const std::string& kind, const std::string& labelLine, std::string& line) {
    if (!cellIdSeen) {
      // Without id lines the table can only be followed by counting: six value lines for a "中" row
      // and five otherwise. A wrong count would make the next value pass for a label.
      for (int k = 0; k < (kind == "中" ? 6 : 5); ++k) (void)Next();
      return false;
    }
    std::string l = Next();
    if (Starts(l, "<td id=")) l = Next();
    if (l == labelLine) l = Next();
    if (Starts(l, "<td id=")) l = Next();
    if (Starts(l, "予想配当利回")) {
      line = l;
      return true;
    }
    (void)Next();
    return false;
  }
  // A row of forecasts in words: passed over, a rule's line kept for after.
  void TableSkipAside() {
    std::string l;
    // Reads six lines and looks at the last. If the row had fewer cells, that line may already be
    // the next row's label or the dividend heading, and it is then handed back.
    for (int k = 0; k < 6; ++k) l = Next();
    for (const char* m : {"会", "□", "【配当】", "連", "単", "◇", "◎"})
      if (Holds(l, m)) {
        aside = l;
        break;
      }
  }
  // The six cells; a row of another table's cell id is abandoned.
  RowCells TableCells(TableRow& row, std::string& line) {
    std::string l = Next();
    if (Starts(l, "予想配当利回")) {
      line = l;
      return RowCells::TableEnd;
    }
    if (l == row.labelLine) l = Next();
    if (Starts(l, "<td id=")) {
      if (!Holds(l, "0_r_1")) {
        // The id belongs to another table, so the entry number is given back and the next row of
        // this half takes the same place.
        if (row.entry > 100) --conEntry;
        else --nonEntry;
        return RowCells::Abandoned;
      }
      cellIdSeen = true;
      l = Next();
    }
    for (int k = 0; k < 6; ++k) {
      if (k > 0) l = Next();
      if (Starts(l, "<td id=")) l = Next();
      row.cells[k] = l;
    }
    return RowCells::Read;
  }
  // A settled term after another of the same half turns the one before it
  // from its forecast kind to its settled one.
  void TableSettlePrevious(int32_t entry, uint16_t kubun, const std::string& kind, int y) {
    // Rows are expected oldest first, so a new settled row (kind 4) makes the one before it an
    // older one: three settled rows end as 2, 2, 4. The first entry of each half is left out,
    // since the one before it is entry 0 or the other half's entry 100.
    const int32_t first = entry > 100 ? 101 : 1;
    if (!(entry > first && kubun == 4 && (entry <= 100 || kind == "連"))) return;
    uint16_t& pk = GyosekiBuf[entry - 1].Kubun;
    const uint16_t old = pk;
    if (pk == 4) pk = 2;
    else if (pk == 5) pk = 3;
    else if (pk == 6) pk = 1;
    else if (pk == 7) pk = 8;
    if (pk != old) Draw(150, y - 20, std::to_string(pk));
  }
  void TableStore(GyosekiRecordType& r, const TableRow& row, const std::string& kind, uint16_t kubun, int year,
                  int mm) {
    r.Kubun = kubun;
    // The term is stored as the last day of its month. A label that gives no sensible month or
    // year stores 0, and BpsBlock treats such an entry as empty.
    r.Kessanki = (mm >= 1 && mm <= 12 && year > 1900 && year < 2100) ? Day16(MonthLastDay(EncodeDay(year, mm, 1))) : 0;
    {
      std::string s = DelSubStr(DelSubStr(DelSubStr(row.cells[0], " "), "変"), "□");
      const std::string sc = Trim(DelComma(s));
      int32_t iv = 0;
      // Sales are read more leniently than the other cells: "1000?1200" becomes 1100, and a text
      // that is no number becomes 0 instead of ending the page.
      if (sc.empty() || sc == "‥" || sc == "―") r.Uriage = 0;
      else if (Holds(s, "?") || !TryStrToInt(sc, iv)) r.Uriage = TruncSaturateInt32(KihoNumberParse(sc));
      else r.Uriage = iv;
    }
    auto intCell = [this](const std::string& c, bool dash) -> int32_t {
      const std::string t = Trim(c);
      if (t.empty() || t == "‥" || (dash && t == "-")) return 0;
      return num.Int(t);
    };
    r.Keijo = intCell(row.cells[2], false);
    r.Rieki = intCell(row.cells[3], true);
    {
      const std::string t = Trim(DelSubStr(row.cells[4], " "));
      r.Eps = (t.empty() || t == "‥" || t == "-") ? 0.0f : static_cast<float>(num.Float(t));
    }
    float dividend = KihoDividendParse(row.cells[5]);
    // Rows whose label holds "会" are passed over, so this concerns unmarked rows following one.
    // Their last cell has a date in brackets, which becomes the Kubun, and no dividend is stored.
    if (kind == "会") {
      dividend = 0;
      const uint16_t d = Day16(YymmddDotToDay(Between(row.cells[5], "(", ")")));
      if (d) r.Kubun = d;
    }
    r.Haitou = dividend;
  }
  void TableDrawRow(const GyosekiRecordType& r, const TableRow& row, const std::string& kind, int& y) {
    Draw(25, y, std::to_string(row.entry));
    Draw(50, y, kind);
    Draw(75, y, DateToYmd(r.Kessanki));
    // Kubun holds either a small kind number or, for forecasts, a day number. Values above 1000
    // are drawn as a date.
    Draw(150, y, r.Kubun <= 1000 ? std::to_string(r.Kubun) : DateToYmd(r.Kubun));
    Draw(225, y, std::to_string(r.Uriage));
    const std::string op = Trim(row.cells[1]);
    Draw(300, y, (op.empty() || op == "‥") ? (row.entry > 100 ? "0" : " 0") : op);
    Draw(375, y, std::to_string(r.Keijo));
    Draw(450, y, std::to_string(r.Rieki));
    Draw(525, y, FormatFixed(r.Eps, 5, 1));
    Draw(600, y, FormatFixed(r.Haitou, 5, 1));
    y += 20;
  }
  // The term's label: "yy.mm", the forecast mark and notes cut.
  static void TableLabelClean(TableRow& row) {
    row.label = Before(row.label, "※");
    row.label = Before(row.label, "*");
    row.label = DelSubStr(row.label, "変");
    // "25.3予" becomes the label "25.3" with forecast set, and ResultsTable then gives the row the
    // update day instead of kind 4.
    if (Holds(row.label, "予")) {
      row.label = Before(row.label, "予");
      row.forecast = true;
    }
  }
  void ResultsTable() {
    int rows = 0;
    std::string kind;
    int conY = 270, nonY = 450;
    std::string line;
    while (rows < 10 && !num.Failed()) {
      // A stop in mid-table leaves some rows already overwritten in GyosekiBuf, so Stopped must
      // keep the caller from saving the stock.
      if (RunFlag == 0) {
        ended = true;
        outcome.Stopped = true;
        return;
      }
      if (!More()) return;
      line = Next();
      if (Starts(line, "<td id=")) line = Next();
      if (Starts(line, "<tr id=")) line = Next();
      if (Holds(line, "配当】") || Starts(line, "予想配当利回")) break;
      TableRow row;
      row.labelLine = row.label = line;
      row.entry = TableRowEntry(row.label, kind);
      ++rows;
      if (kind == "中" || kind == "四" || (kind == "会" && cellIdSeen)) {
        if (TableSkipRow(kind, row.labelLine, line)) break;
        continue;
      }
      // No marked row has come yet, so the line has no kind. It has still counted as one of the
      // ten rows.
      if (row.entry < 0) continue;
      TableLabelClean(row);
      if (Holds(row.labelLine, "?") || Holds(row.labelLine, "会")) {
        TableSkipAside();
        continue;
      }
      const uint16_t kubun = row.forecast ? updateDate : uint16_t(4);
      const int yy = CommaTextToInt(Before(Trim(row.label), "."));
      const int mm = CommaTextToInt(After(row.label, "."));
      // Two-digit years turn at 50: "24.3" is March 2024 and "99.3" is March 1999.
      const int year = yy < 50 ? 2000 + yy : 1900 + yy;
      const RowCells read = TableCells(row, line);
      if (read == RowCells::TableEnd) break;
      if (read == RowCells::Abandoned) {
        --rows;  // an abandoned row does not count
        continue;
      }
      int& y = row.entry > 100 ? conY : nonY;
      TableSettlePrevious(row.entry, kubun, kind, y);
      TableStore(GyosekiBuf[row.entry], row, kind, kubun, year, mm);
      TableDrawRow(GyosekiBuf[row.entry], row, kind, y);
    }
    // The line in hand goes to the rules after the table.
    if (Starts(line, "予想配当利回") || line == "BPS(円)" || Holds(line, "配当】")) aside = line;
  }
  // Collects up to three pairs of a forecast term and its dividend, and builds the stock's line
  // for the dividend report from them. The batch run puts that line in the report once the stock
  // is written.
  void DividendBlock() {
    std::string line;
    do {
      if (!More()) return;
      line = Next();
    } while (!Holds(line, "予"));
    std::string periods[3], divs[3];
    int n = 0;
    while (n < 3 && Holds(line, "予")) {
      const std::string yy = Before(line, ".");
      const std::string m = Between(line, ".", "予");
      periods[n] = Trim(yy) + "/" + Trim(m);
      std::string d = Trim(Next());
      if (Holds(d, "?")) d = FormatCommaFloat(KihoNumberParse(d), 2);
      divs[n] = d;
      ++n;
      line = Next();
      // This heading holds "予" as well, so without the break the loop would take it for another
      // term.
      if (line == "予想配当利回") break;
    }
    aside = line;
    if (n == 0) return;
    WorkDate = StrToDay(periods[0] + "/1");
    const int32_t L = MonthLastTradingDay(WorkDate);
    // From the last trading day of the first term's month on, its dividend can no longer be
    // earned, and the report moves on to the terms after it.
    const bool reached = platform::Today() >= L;
    const std::string head = Trim(codeText) + ", " + CurMeigaraName + ", ";
    // The two empty columns stand for the second term and its dividend, so the yearly sum stays in
    // the seventh column of KihoReportHeader.
    auto single = [&](int k) { return head + periods[k] + ", " + divs[k] + ", ,," + divs[k]; };
    auto pair = [&](int a, int b) {
      return head + periods[a] + ", " + divs[a] + ", " + periods[b] + ", " + divs[b] + ", " +
             FormatNum2R(CommaTextToFloat(divs[a]) + CommaTextToFloat(divs[b]), 2);
    };
    const auto monthOf = [](const std::string& p) { return After(p, "/"); };
    // Equal months mean one payment a year, so one term is reported. Otherwise two terms make up
    // the year. With only 24/9 and 25/3 known and September over, 25/3 comes first and 24/9
    // follows in place of the next September; the sum stays the same.
    if (n == 1) outcome.ReportLine = single(0);
    else if (monthOf(periods[0]) == monthOf(periods[1])) outcome.ReportLine = reached ? single(1) : single(0);
    else if (!reached) outcome.ReportLine = pair(0, 1);
    else if (n == 3) outcome.ReportLine = pair(1, 2);
    else outcome.ReportLine = head + periods[1] + ", " + divs[1] + ", " + periods[0] + ", " + divs[0] + ", " +
                              FormatNum2R(CommaTextToFloat(divs[0]) + CommaTextToFloat(divs[1]), 2);
  }
  void BpsBlock() {
    std::string line = Next();
    std::string half;
    if (Holds(line, "(") && Holds(line, ")")) {
      // The figure comes straight after the heading, with no label of its own, so it belongs to
      // the half the results table set. Otherwise a label line names the half and the figure is on
      // the line after it.
      half = resultsHalf;
    } else if (Holds(line, ".") && !Holds(line, "(")) {
      half = Holds(line, "連") ? "連" : Holds(line, "単") ? "単" : "";
      line = Next();
    }
    if (!Holds(line, "(")) return;
    const std::string t = Trim(DelComma(Before(line, "(")));
    const double bps = (t == "―" || Holds(t, "?")) ? 0.0 : num.Float(t);
    const int32_t a = half == "連" ? 101 : 1, b = a + 99;
    for (int32_t i = a; i <= b; ++i) {
      GyosekiRecordType& r = GyosekiBuf[i];
      // The figures go to the filled entries of this half that are the latest settled term or this
      // page's forecasts. Capital, employees and equity ratio are copied from what earlier lines
      // of the page gave, so those must have been read by now.
      if (r.Kessanki == 0 || (r.Kubun != updateDate && r.Kubun != 4)) continue;
      r.Bps = TruncSaturateInt32(bps);
      r.Shihonkin = CapitalStored(MeigaraData.Shihonkin);
      const int32_t emp = half == "連" ? renJugyoin : tanJugyoin;
      // Same form as CapitalStored: 40,000 employees become -400.
      r.Shainsu = emp > 32700 ? -(emp / 100) : emp;
      r.JikoShihonHi = MeigaraData.JikoShihonHi;
    }
  }
  void TwoTerms(const char* label, int32_t& cur, int32_t& next, int x, bool cashFlow) {
    const std::string line = Next();
    if (!Holds(line, "予")) return;
    // The text before "予" is the current term and the text after it the coming one: "1,200予1,300"
    // gives 1200 and 1300. A line without "予" leaves both as they were.
    cur = MoneyValue(num, Before(line, "予"), cashFlow);
    next = MoneyValue(num, After(line, "予"), cashFlow);
    Draw(x, 180, std::string(label) + std::to_string(cur) + " : " + std::to_string(next));
  }
  void CashLine(const char* label, int32_t& cur, int32_t& next, int x) {
    const std::string line = Next();
    // Here the second value stands in brackets: "500(450)" gives 500 and 450. Without brackets the
    // second is 0.
    cur = MoneyValue(num, Before(line, "("), true);
    next = MoneyValue(num, Between(line, "(", ")"), true);
    Draw(x, 200, std::string(label) + std::to_string(cur) + " : " + std::to_string(next));
  }
  void PerShare() {
    MeigaraDataRecordType& d = MeigaraData;
    // Millions of yen times 1,000 over thousands of shares gives yen per share: 5,000 million and
    // 10,000 thousand shares give 500.
    d.IchikabuGenkin = d.HakkoKabusu != 0 ? static_cast<float>(d.GenkinCur * 1000.0 / d.HakkoKabusu) : 0.0f;
    if (d.JikoShihonHi != 0) {
      const double r = d.JikoShihonHi * 0.01;
      // Book value over the equity ratio is assets per share, and the rest of the ratio is the
      // debt in it: a BPS of 1,000 at 40% gives 2,500 * 0.6 = 1,500. The BPS is the one loaded
      // with the stock; LatestTakeover replaces it after the parse.
      d.IchikabuFusai = static_cast<float>(d.Bps / r * (1 - r));
    } else {
      d.IchikabuFusai = 0;
    }
    const double net = d.IchikabuGenkin - d.IchikabuFusai;
    // Price over cash less debt per share. It is negative when the debt is larger, and 0 stands
    // for no cash figure or a net of zero.
    E().PnCR = (d.IchikabuGenkin != 0 && net != 0) ? static_cast<float>(E().Jika / net) : 0.0f;
  }
  void Ownership(const std::string& line, float& field, int x, const char* label) {
    std::string t;
    if (Holds(line, ">") && Holds(line, "%")) {
      t = Between(line, ">", "%");
    } else {
      const std::string n = Next();
      // The line after the heading is consumed either way; without a "%" the share is stored as 0.
      if (!Holds(n, "%")) {
        field = 0;
        return;
      }
      t = Before(n, "%");
    }
    t = Trim(t);
    field = (t.empty() || t == "‥" || t == "-" || t == "－") ? 0.0f : static_cast<float>(num.Float(t));
    Draw(x, 220, std::string(label) + FormatFixed(field, 5, 1));
  }
  void RoeRoa(const std::string& line, float& cur, float& next, int x, const char* label) {
    if (Holds(line, "改善度") || SjisLen(line) > 10) return;
    const std::string n = Next();
    if (!Holds(n, "予")) return;
    auto clean = [&](std::string t) {
      t = Trim(DelComma(t));
      // The half's mark can stand in front of the value: with "連" in hand, "連8.5%" is cut to 8.5.
      if (!indicatorHalf.empty()) t = DelSubStr(t, indicatorHalf);
      t = DelSubStr(DelSubStr(t, "％"), "%");
      return RatioValue(t);
    };
    cur = clean(Before(n, "予"));
    next = clean(After(n, "予"));
    Draw(x, 160, std::string(label) + FormatFixed(cur, 5, 1) + " : " + FormatFixed(next, 5, 1));
  }

  // Tells whether a rule took the line; BrokerKihoParse lets the window work after lines that none
  // took. The first match wins, and many tests look for a part of the line, hence the exclusions:
  // "財務" must not catch "財務CF", and "時価総額" must not catch its ranking. The two empty branches use
  // up headings that carry no value.
  bool Rule(const std::string& line) {
    MeigaraDataRecordType& d = MeigaraData;
    if (Holds(line, "会社四季報ー")) {
      Title(line);
    } else if (Holds(line, "年") && Holds(line, "日更新") && updateDate == 0) {
      UpdateDate(line);
    } else if (line == "業種コード") {
      Industry();
    } else if (line == "業種名") {
      IndustryName();
    } else if (line == "従業員") {
      Employees();
    } else if (line == "株式") {
      Shares();
    } else if (Holds(line, "単位")) {
      Unit(line);
    } else if (Holds(line, "時価総額") && !Holds(line, "時価総額順位") && !Holds(line, "倍")) {
      MarketValue(line);
    } else if (Holds(line, "財務") && !Holds(line, "財務CF") && !Holds(line, "基礎／財務情報")) {
    } else if (line == "総資産") {
      d.SouShisanCur = PlainMillions(Next(), false);
      Draw(100, 120, "総資産: " + std::to_string(d.SouShisanCur));
    } else if (line == "自己資本") {
      const std::string t = Trim(DelComma(Next()));
      if (IsNumeric(t)) d.KabunushiShihonCur = num.Int(t);
      Draw(250, 120, "自己資本: " + std::to_string(d.KabunushiShihonCur));
    } else if (line == "自己資本比率") {
      std::string t = Trim(Next());
      // The ratio counts only with positive equity, so it depends on the 自己資本 line having come
      // before it.
      if (t == "―" || Holds(t, "?") || t.empty() || d.KabunushiShihonCur <= 0) d.JikoShihonHi = 0;
      else d.JikoShihonHi = static_cast<float>(num.Float(DelSubStr(DelSubStr(t, "%"), "％")));
      Draw(400, 120, "株主持分比率: " + FormatFixed(d.JikoShihonHi, 5, 1));
    } else if (line == "資本金") {
      d.Shihonkin = PlainMillions(Next(), false);
      Draw(550, 120, "資本金: " + std::to_string(d.Shihonkin));
    } else if (line == "利益剰余金") {
      d.RiekiJouyoCur = PlainMillions(Next(), true);
      Draw(100, 140, "利益剰余金: " + std::to_string(d.RiekiJouyoCur));
    } else if (line == "有利子負債") {
      const std::string n = Next();
      if (IsNumeric(Trim(n))) {
        d.YuurishiFusaiCur = num.Int(n);
        Draw(250, 140, "有利子負債: " + std::to_string(d.YuurishiFusaiCur));
      } else {
        // No number here means the value was left out and this line may already be the next
        // heading, so it goes back to the rules.
        aside = n;
      }
    } else if (Holds(line, "1株配")) {
      if (SjisLen(line) <= 10) ResultsTable();
    } else if (line == "予想配当利回") {
      const std::string n = Next();
      if (Holds(n, "%")) {
        const std::string t = Trim(Before(n, "%"));
        E().HaitouRimawari = (t == "―" || t == "‥" || t == "?") ? 0.0f : static_cast<float>(num.Float(t));
        Draw(400, 140, "予想配当利回: " + FormatFixed(E().HaitouRimawari, 5, 2));
      }
    } else if (line == "【配当】") {
      DividendBlock();
    } else if (Holds(line, "BPS")) {
      if (SjisLen(line) <= 10) BpsBlock();
    } else if (Holds(line, "指標等")) {
      indicatorHalf = (Holds(line, "連") || Holds(line, "◇") || Holds(line, "◎")) ? "連" : Holds(line, "単") ? "単" : indicatorHalf;
    } else if (line == "ROE") {
      RoeRoa(line, d.RoeCur, d.RoeNext, 100, "ＲＯＥ: ");
    } else if (line == "ROA") {
      RoeRoa(line, d.RoaCur, d.RoaNext, 250, "ＲＯＡ: ");
    } else if (line == "調整１株益") {
      Draw(400, 160, "調整１株益: " + Before(Next(), "円"));
    } else if (Holds(line, "最高純益")) {
      (void)Next();
    } else if (line == "設備投資" && !indicatorHalf.empty()) {
      TwoTerms("設備投資: ", d.SetubiCur[0], d.SetubiNext[0], 100, false);
    } else if (line == "減価償却") {
      TwoTerms("減価償却: ", d.SetubiCur[1], d.SetubiNext[1], 250, false);
    } else if (Holds(line, "研究開発") && !indicatorHalf.empty()) {
      TwoTerms("研究開発 ", d.SetubiCur[2], d.SetubiNext[2], 400, false);
    } else if (Holds(line, "キャッシュフロー")) {
    } else if (line == "営業CF") {
      CashLine("営業ＣＦ ", d.CfCur[0], d.CfNext[0], 100);
    } else if (line == "投資CF") {
      CashLine("投資ＣＦ ", d.CfCur[1], d.CfNext[1], 250);
    } else if (line == "財務CF") {
      CashLine("財務ＣＦ ", d.CfCur[2], d.CfNext[2], 400);
    } else if (line == "現金等") {
      CashLine("現金 ", d.GenkinCur, d.GenkinNext, 550);
      PerShare();
    } else if (Holds(line, "外国") && !indicatorHalf.empty()) {
      Ownership(line, d.GaikokuHi, 100, "外国人持株比 ");
    } else if (Holds(line, "浮動株")) {
      Ownership(line, d.FudoKabuHi, 250, "浮動株比 ");
    } else if ((Holds(line, "<投信>") || line == "投信") && !Holds(line, "投信口")) {
      Ownership(line, d.ToushinHi, 400, "投資信託持株比 ");
    } else if (Holds(line, "特定株")) {
      Ownership(line, d.TokuteiKabuHi, 550, "特定株比 ");
    } else {
      return false;
    }
    return true;
  }
};

}  // namespace

// Expects the stock to be current: CurMeigaraCode set, MeigaraData and GyosekiBuf loaded, index
// its list entry and RunFlag not 0. Neither a failure nor Stopped or OtherStock undoes what was
// already changed in memory; the caller must do that.
platform::Result<KihoParseOutcome> BrokerKihoParse(const std::vector<std::string>& lines, int32_t index,
                                                    const KihoUi* ui) {
  Parser p{lines};
  p.index = index;
  p.ui = ui;
  if (ui) {
    // The drawing area is seven eighths of the window, centred and raised by 5: a width of 1600
    // gives 1400 and a left edge of 100. BrokerKihoFolderRead and BrokerKihoDownload compute the
    // same frame.
    const int w = static_cast<int>(7 * ui->Width * 0.125), h = static_cast<int>(7 * ui->Height * 0.125);
    p.X = static_cast<int>((ui->Width - w) * 0.5);
    p.Y = static_cast<int>((ui->Height - h) * 0.5 - 5);
  }
  while (!p.ended && p.More() && !p.num.Failed()) {
    if (RunFlag == 0) {
      p.outcome.Stopped = true;
      break;
    }
    const std::string line = p.Next();
    if (!p.Rule(line) && ui) resimport::PumpWindow(ui->Pump);
  }
  if (p.num.Failed())
    return platform::Status::Error(std::to_string(CurMeigaraCode) + " " + CurMeigaraName + "：数値でない「" +
                                   p.num.Text() + "」があるため読込を終了しました。");
  return p.outcome;
}

// ---- batch ------------------------------------------------------------------------------------

const char* const KihoReportHeader = "ＣＯＤＥ,銘柄,年月１ , 配当１,年月２ ,配当２,年間配当";
std::string KihoReportPath() { return DataFolder + "株価/配当.txt"; }
std::string KihoTextName(int32_t code) { return "業績誌" + std::to_string(code) + ".txt"; }

namespace {
// Sets what the page is to fill back to 0 between loading the stock and parsing, so a value the
// page no longer shows does not survive from an older issue. Eps, Haitou and Bps are not touched,
// as LatestTakeover replaces them.
void ClearPageFields(MeigaraDataRecordType& d) {
  d.GyosekiNyuryokubi = 0;
  d.Gyosyu = 0;
  d.HakkoKabusu = 0;
  d.SouShisanCur = d.KabunushiShihonCur = 0;
  d.JikoShihonHi = 0;
  d.Shihonkin = 0;
  d.RiekiJouyoCur = d.YuurishiFusaiCur = 0;
  d.RoeCur = d.RoeNext = d.RoaCur = d.RoaNext = 0;
  for (int k = 0; k < 3; ++k) d.SetubiCur[k] = d.SetubiNext[k] = d.CfCur[k] = d.CfNext[k] = 0;
  d.JikaSogakuBase = 0;
  d.GenkinCur = d.GenkinNext = 0;
  d.GaikokuHi = d.FudoKabuHi = d.ToushinHi = d.TokuteiKabuHi = 0;
  d.IchikabuGenkin = 0;
}

void SortTidyBoth() {
  GyosekiSort(1, 100);
  GyosekiSort(101, 200);
  GyosekiTidy(0);
  GyosekiTidy(100);
  GyosekiSort(1, 100);
  GyosekiSort(101, 200);
}

// Takes the per-share figures from the highest settled entry (kind 4) of one half. The
// consolidated half comes first, if its top entry 200 is filled and its term ends on or after the
// update day; then the other half by entry 100; otherwise nothing changes. It must run after the
// parse, which sets that day.
void LatestTakeover(const GyosekiSubject& walked) {
  MeigaraDataRecordType& d = MeigaraData;
  auto take = [&](int32_t top, int32_t stop) {
    for (int32_t i = top; i >= stop; --i)
      if (GyosekiBuf[i].Kubun == 4) {
        d.Eps = GyosekiBuf[i].Eps;
        d.Haitou = GyosekiBuf[i].Haitou;
        d.Bps = GyosekiBuf[i].Bps;
        break;
      }
    GyosekiSeisekiUpdate(walked, top, stop);
  };
  if (GyosekiBuf[200].Kessanki != 0 && GyosekiBuf[200].Kessanki >= d.GyosekiNyuryokubi) take(200, 101);
  else if (GyosekiBuf[100].Kessanki != 0 && GyosekiBuf[100].Kessanki >= d.GyosekiNyuryokubi) take(100, 1);
}
}  // namespace

// Reads the text of each listed stock from the start code on, and parses, values and saves it. A
// failure or a stop ends the loop but not the method: the stocks held are still committed, and the
// list and the report still written, before the first failure is returned.
platform::Result<KihoBatchOutcome> BrokerKihoFolderRead(const std::string& folderIn, const std::string& startText,
                                                         const KihoUi& ui) {
  KihoBatchOutcome out;
  const std::string folder = folderIn.empty() ? std::string() : platform::IncludeTrailingSlash(folderIn);
  // a typed start code that is none starts nothing and is not kept
  std::optional<int64_t> typedStart;
  if (!Trim(startText).empty()) {
    const platform::Result<int64_t> typed = ReadNumber(startText, "読込開始銘柄", 0, 9999);
    if (!typed) return typed.status();
    typedStart = typed.Value();
  }
  if (auto s = MeigaraListLoad(); !s) return s;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  RunFlag = 1;
  int32_t start = MeigaraIndexFind(CommaTextToInt(KihoStartCodeText.empty() ? "1301" : KihoStartCodeText));
  if (typedStart) {
    KihoStartCodeText = std::to_string(*typedStart);
    const int32_t i = MeigaraIndexFind(static_cast<int32_t>(*typedStart));
    // A typed code that is not in the list leaves the start at the resume point, which was looked
    // up before the typed code replaced it.
    if (i != MeigaraNotFound) start = i;
  }
  const int w = static_cast<int>(7 * ui.Width * 0.125), h = static_cast<int>(7 * ui.Height * 0.125);
  const int X = static_cast<int>((ui.Width - w) * 0.5), Y = static_cast<int>((ui.Height - h) * 0.5 - 5);
  auto draw = [&](int x, int y, const std::string& t) {
    if (ui.Draw) ui.Draw(x, y, t);
  };
  const double startTime = platform::Now();
  draw(X + 700, Y + 20, "開始時刻：");
  draw(X + 780, Y + 20, ElapsedToKanji(startTime - std::floor(startTime)));
  draw(X + 700, Y + 35, "現在時刻：");
  draw(X + 700, Y + 50, "経過時間：");
  if (!KihoDoneFolder.empty())
    if (auto s = platform::ForceDirectories(KihoDoneFolder); !s) return s;

  std::vector<std::string> report{KihoReportHeader};
  // The stocks are written in batches; their report lines and count stand
  // only once their batch is written.
  resimport::StockBatch batch;
  std::vector<std::string> heldReport;
  int heldRead = 0;
  int32_t heldLast = 0;  // the last stock held
  // The resume point (KihoStartCodeText) follows only what is written: it
  // moves to a stock only while nothing is held before it, and to the last
  // stock of a batch once that batch is written. A dropped batch leaves it at
  // its first stock.
  auto commit = [&]() -> platform::Status {
    bool written = false;
    platform::Status s = batch.Commit(written);
    // Goes by `written`, not by the status: a file move that fails after the commit gives a
    // failure although the stocks are saved, and they must still be counted and reported.
    if (written) {
      report.insert(report.end(), heldReport.begin(), heldReport.end());
      out.Read += heldRead;
      if (heldLast) KihoStartCodeText = std::to_string(heldLast);
    }
    heldReport.clear();
    heldRead = 0;
    heldLast = 0;
    return s;
  };
  platform::Status failure;
  for (int32_t i = start; i >= 1 && i <= MeigaraCount; ++i) {
    if (RunFlag == 0) {
      draw(X + 20, Y + h - 50, "中断処理");
      out.Stopped = true;
      break;
    }
    const MeigaraRecordType& e = MeigaraList[i];
    if (e.Jyotai & 8) continue;
    CurMeigaraIndex = i;
    CurMeigaraCode = e.Code;
    CurMeigaraSlot = e.Slot;
    if (e.Code < 1301) continue;
    if (!batch.Open()) KihoStartCodeText = std::to_string(e.Code);
    KihoTextFile = folder + KihoTextName(e.Code);
    const platform::Result<platform::FileLook> look = platform::LookAt(KihoTextFile);
    if (!look) {  // a stock's text is not passed by on a guess
      failure = look.status();
      break;
    }
    if (!look.Value().IsFile()) continue;
    draw(X + 20, Y + 40, KihoTextFile);
    std::vector<std::string> lines;
    if (auto s = platform::ReadTextLines(KihoTextFile, lines); !s) {
      failure = s;
      break;
    }
    // A copy is needed, since e refers to the entry in the list and the parser changes it. It
    // serves to undo a page given up here, and the batch needs it to undo a stock it drops later.
    const MeigaraRecordType entryBefore = e;
    if (auto s = MeigaraDataLoad(e.Code); !s) {
      failure = s;
      break;
    }
    ClearPageFields(MeigaraData);
    GyosekiClear(0, 200);
    uint8_t flags = 0;
    if (auto s = GyosekiRead(e.Code, e.Slot, flags); !s) {
      failure = s;
      break;
    }
    SortTidyBoth();
    for (int k = 0; k <= 10; ++k) draw(X + 20, Y + 60 + 20 * k, Spaces(150));
    auto parsed = BrokerKihoParse(lines, i, &ui);
    if (!parsed) {
      MeigaraList[i] = entryBefore;
      failure = parsed.status();
      break;
    }
    if (parsed.Value().OtherStock) {
      // Another stock's page: this stock stays as it was, its text stays.
      MeigaraList[i] = entryBefore;
      continue;
    }
    if (parsed.Value().Stopped) {
      // Stopped in the middle of the page: a half-read stock is not written and
      // its text stays for the next run.
      MeigaraList[i] = entryBefore;
      draw(X + 20, Y + h - 50, "中断処理");
      out.Stopped = true;
      break;
    }
    // These steps work on the page's figures in the shared buffers, so they come after the parse
    // and before batch.Add, which saves the current stock as it stands there.
    const GyosekiSubject walked = GyosekiSubjectAt(i);  // the stock of this step and its entry
    LatestTakeover(walked);
    HaitouLatestTake(walked);
    YosouKabukaCalc(walked);
    SortTidyBoth();
    const std::string to = (KihoDoneFolder.empty() ? folder + "退避/" : KihoDoneFolder) + KihoTextName(e.Code);
    if (auto s = batch.Add(e.Code, e.Slot, i, true, entryBefore, KihoTextFile, to); !s) {
      MeigaraList[i] = entryBefore;
      // The failed Add has dropped the whole batch, so the report lines and the count of its
      // stocks go too; otherwise the commit after the loop would have stale ones in hand.
      heldReport.clear();
      heldRead = 0;
      heldLast = 0;
      failure = s;
      break;
    }
    ++heldRead;
    heldLast = e.Code;
    if (!parsed.Value().ReportLine.empty()) heldReport.push_back(parsed.Value().ReportLine);
    if (batch.Due())
      if (auto s = commit(); !s) {
        failure = s;
        break;
      }
    const double now = platform::Now();
    double elapsed = now - startTime;
    if (elapsed <= 0) elapsed += 1;
    draw(X + 780, Y + 35, ElapsedToKanji(now - std::floor(now)));
    draw(X + 780, Y + 50, ElapsedToKanji(elapsed));
    // Events (Pause, Esc, other windows' saves), a batch open or not.
    resimport::PumpWindow(ui.Pump);
  }
  // What was read before a failure or a stop is written.
  failure.Keep(commit());
  {
    // The list is saved in a transaction of its own once the last batch is closed, and it is
    // committed only if the save worked.
    platform::Transaction tx;
    platform::Status s = MeigaraListSave(list);
    if (s) s = tx.Commit();
    failure.Keep(s);
  }
  // The report is replaced in one step, unless nothing was read.
  if (out.Read > 0) {
    (void)platform::ForceDirectories(DataFolder + "株価");
    // Written after a failure too, as it covers the stocks that did reach the store.
    failure.Keep(platform::WriteTextLines(KihoReportPath(), report));
  }
  if (!failure) return failure;
  return out;
}

// ---- download ---------------------------------------------------------------------------------

namespace {
// A page downloaded into `file`, fetched again when the first fetch left no
// file: whether one came. A failure when the page cannot be looked at: it is
// neither fetched again over nor taken for a page that did not come.
platform::Result<bool> KihoPageFetch(const std::string& url, const std::string& file) {
  // The download's own result is not used; whether the file is there decides. The caller must
  // therefore delete an old file first, or it would pass for the new page.
  UrlDownload(url, file);
  platform::Result<platform::FileLook> look = platform::LookAt(file);
  if (look && !look.Value().IsFile()) {
    UrlDownload(url, file);
    look = platform::LookAt(file);
  }
  if (!look) return look.status();
  return look.Value().IsFile();
}
}  // namespace

// Works in three steps: it tries codes upward until a page names an issue the user accepts, then
// fetches both pages of each listed stock from that code on, and finally imports the folder. The
// address and the start code are checked before anything is fetched.
platform::Result<KihoBatchOutcome> BrokerKihoDownload(const std::string& pasted, const std::string& startText,
                                                       const KihoUi& ui) {
  auto tmpl = KihoUrlSplit(pasted);
  if (!tmpl) return tmpl.status();
  auto startCode = KihoStartCode(startText);
  if (!startCode) return startCode.status();
  if (!startCode.Value()) return KihoBatchOutcome{};
  if (auto s = MeigaraListLoad(); !s) return s;
  auto draw = [&](int x, int y, const std::string& t) {
    if (ui.Draw) ui.Draw(x, y, t);
  };
  const int w = static_cast<int>(7 * ui.Width * 0.125), h = static_cast<int>(7 * ui.Height * 0.125);
  const int x0 = static_cast<int>((ui.Width - w) * 0.5), y0 = static_cast<int>((ui.Height - h) * 0.5 - 5);
  RunFlag = 1;
  (void)platform::ForceDirectories(DataFolder + "株価");

  // Which issue the site shows.
  std::optional<KihoIssue> issue;
  int32_t code = *startCode.Value();
  for (; !issue; ++code) {
    draw(x0 + 50, y0 + 20, "業績誌号数検出：" + std::to_string(code));
    if (code > 9997) {
      if (ui.Message) ui.Message("該当銘柄がありません。");
      return KihoBatchOutcome{};
    }
    const std::string page = DataFolder + "株価/" + "業績誌" + std::to_string(code) + "-1.txt";
    (void)platform::DeleteFile(page);
    if (const platform::Result<bool> got = KihoPageFetch(KihoPageUrl(tmpl.Value(), 1, code), page); !got)
      return got.status();
    std::string bytes;
    // a page fetched and not read is no page without an issue: the run stops, naming it
    const platform::Status read = platform::ReadWholeFile(page, bytes);
    (void)platform::DeleteFile(page);
    if (!read) return read;
    for (const std::string& line : platform::SplitLines(bytes)) {
      if (RunFlag == 0) return KihoBatchOutcome{0, true};
      if (line.empty()) continue;
      // Ends this page only; the search goes on with the next code.
      if (Holds(line, "四季報データは存在しません。")) break;
      if (Holds(line, "会社四季報") && Holds(line, "集")) {
        auto found = KihoIssueParse(line);
        if (found) {
          const std::string preset = std::to_string(found->Year) + "年" + std::to_string(MonthOf(found->Date)) + "月 第" +
                                     std::to_string(found->No) + "集";
          // The user sees, for instance, "2024年4月 第2集". A refusal does not end the search: later
          // lines and codes are looked at and may ask again. Without a Confirm handler the first
          // issue found is taken.
          if (!ui.Confirm || ui.Confirm("業績誌：", "次の集の業績を収集します。", preset)) {
            if (auto s = platform::ForceDirectories(found->DoneFolder); !s) return s;
            issue = found;
            break;
          }
        }
      }
      resimport::PumpWindow(ui.Pump);
    }
    // Leaves before the loop raises code, so the downloads start with the very stock whose page
    // named the issue.
    if (issue) break;
  }
  // BrokerKihoFolderRead moves the texts it has stored to this folder.
  KihoDoneFolder = issue->DoneFolder;

  // Both pages of every stock from there on.
  for (int32_t i = MeigaraIndexFind(code); i >= 1 && i <= MeigaraCount; ++i) {
    if (RunFlag == 0) {
      draw(x0 + 50, y0 + 60, "中断処理");
      return KihoBatchOutcome{0, true};
    }
    const MeigaraRecordType& e = MeigaraList[i];
    if (e.Jyotai & 8) continue;
    CurMeigaraCode = e.Code;
    CurMeigaraSlot = e.Slot;
    if (e.Code < 1301) continue;
    // One state and one text for both pages of a stock: an error on either page spoils the stock,
    // and the lines of page 2 follow those of page 1.
    KihoPageState st;
    std::vector<std::string> text;
    bool complete = false;
    for (int page = 1; page <= 2; ++page) {
      const std::string file = issue->Folder + "業績誌" + std::to_string(e.Code) + "-" + std::to_string(page) + ".txt";
      (void)platform::DeleteFile(file);
      const platform::Result<bool> got = KihoPageFetch(KihoPageUrl(tmpl.Value(), page, e.Code), file);
      if (!got) return got.status();
      if (!got.Value()) break;
      if (page == 1) {
        draw(x0 + 50, y0 + 20, "業績誌ＤＯＷＮＬＯＡＤ to　：" + issue->Folder + KihoTextName(e.Code));
        draw(x0 + 250, y0 + 40, e.Name.Get() + Spaces(20));
      }
      std::string bytes;
      // a page not read is never taken for an empty one (a text without its figures)
      const platform::Status read = platform::ReadWholeFile(file, bytes);
      (void)platform::DeleteFile(file);
      if (!read) return read;
      st.Page = page;
      KihoPageConv(bytes, st, text);
      if (RunFlag == 0) {
        draw(x0 + 50, y0 + 60, "中断処理");
        return KihoBatchOutcome{0, true};
      }
      if (st.Invalid) break;
      // A first page without its three headings is not a full stock page, so the second is not
      // fetched and no text is written.
      if (page == 1 && st.Headings != 3) break;
      if (page == 2) complete = true;
    }
    // Only a stock with both pages keeps a text.
    if (complete) {
      if (auto s = platform::WriteTextLines(issue->Folder + KihoTextName(e.Code), text); !s) return s;
      const double now = platform::Now();
      draw(x0 + 780, y0 + 35, ElapsedToKanji(now - std::floor(now)));
    }
    resimport::PumpWindow(ui.Pump);
  }
  // The import starts from the typed code again, not from the code the search ended on, and sets
  // RunFlag back to 1 for its own loop.
  auto batch = BrokerKihoFolderRead(issue->Folder, startText, ui);
  if (batch && ui.Message) ui.Message("終わったよ！");
  return batch;
}
