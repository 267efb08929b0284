// The publisher's tab-separated handbook exports: one text per stock
// (code + "G.txt"), read over a range of codes into the results rows, the
// stock data and the list entry; stocks listed on other exchanges only are
// set aside, and the margin-change and missing-ratio reports are written.
#include <cmath>
#include <cstring>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "results/GyosekiCalc.h"
#include "results/ImportText.h"
#include "results/ResultsImports.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

using namespace resimport;

namespace {

// Stock::Read passes over everything before the first line holding this mark and takes the year
// and issue number from that line.
const char* const kPublisherMark = "東洋経済";
// Ends the financial section. It contains kPublisherMark as well, but Read looks for that one only
// until its first hit.
const char* const kSectionEndMark = "この情報は東洋経済新報社から";

// The exchange marks of the main exchanges; any other listing is set aside.
const char* const kMainMarkets[] = {"[上]東京", "[上]ＪＱ", "[上]大阪", "[上]５市場", "[上]ＨＣ(Ｇ)", "[上]ＨＣＧ", "[上]ＨＣ(Ｓ)", "[上]ＨＣＳ"};

// Always returns at least one cell, so callers may use c[0] without a check; later cells need a
// resize or a bounds test.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    const size_t t = line.find('\t', i);
    out.push_back(line.substr(i, t == std::string::npos ? std::string::npos : t - i));
    if (t == std::string::npos) break;
    i = t + 1;
  }
  return out;
}
std::string NoQuotes(const std::string& s) { return DelSubStr(DelComma(s), "\""); }

// Where the financial section's summary lines start, one line for each kind
// of row (total assets, equity, equity ratio, capital, retained earnings,
// debt, research and development).
constexpr int kFinanceSummaryTop = 300;

// A figure the financial section shows without keeping it: the cell without
// 円, commas and quotes; a dash, a question mark or nothing shows as 0.
std::string ShownFigure(const std::string& raw) {
  // The result stays text and is never parsed, so an odd figure here cannot fail the reader.
  const std::string v = Trim(NoQuotes(DelSubStr(raw, "円")));
  return v.empty() || Holds(v, "―") || Holds(v, "?") ? "0" : v;
}
// The marks must be the whole text: "‥" is zero, but "‥％" is not and would go to the number
// reader. M1Zero and RatioRule have their own, wider tests.
bool ZeroMark(const std::string& v) { return v.empty() || v == "‥" || v == "―"; }
// An empty or dashed cell counts as 0, and "1,250" in quotes as 1250. Other text that is no number
// is recorded in `num`, which Stop() then reports.
int32_t IntZ(NumberReader& num, const std::string& raw) {
  const std::string v = Trim(NoQuotes(raw));
  return ZeroMark(v) ? 0 : num.Int(v);
}
double FloatZ(NumberReader& num, const std::string& raw) {
  const std::string v = Trim(NoQuotes(raw));
  return ZeroMark(v) ? 0 : num.Float(v);
}
// A sign at character 1 or 2 goes with what precedes it, a later one with what follows.
std::string CutSign(const std::string& s, const std::string& sign) {
  const size_t p = s.find(sign);
  if (p == std::string::npos) return s;
  // "*24.3" and "24.3*" both leave "24.3": the sign in front drops what is before it, the one
  // behind drops what is after it.
  if (CharCount(s.substr(0, p)) <= 1) return s.substr(p + sign.size());
  return s.substr(0, p);
}
// One end of a range, where 万 multiplies by ten thousand: "1.5万" is 15000.
double End(NumberReader& num, const std::string& s) {
  const std::string v = Trim(s);
  if (Holds(v, "万")) return num.Float(Before(v, "万")) * 10000;
  return num.Float(v);
}
// Each end is read by itself, so a 万 counts only for the end it stands on. "10～12" gives 11.
double Mean(NumberReader& num, const std::string& t, const std::string& sep) {
  const double a = End(num, Before(t, sep)), b = End(num, After(t, sep));
  return (a + b) / 2;
}
// Keeps the plain amount: what follows the first "*", up to 記 or 特. "*12記" becomes "12".
std::string DividendCuts(std::string t) {
  t = NoQuotes(t);
  if (Holds(t, "*")) t = After(t, "*");
  t = Before(t, "記");
  t = Before(t, "特");
  return Trim(t);
}
// Dividend rule of the summary table.
float DividendA(NumberReader& num, const std::string& raw) {
  const std::string t = DividendCuts(raw);
  if (Holds(t, "～")) {
    const double a = End(num, Before(t, "～")), b = End(num, After(t, "～"));
    // A range with a zero end counts as no dividend: "0～10" gives 0 here, while DividendB gives 5.
    return (a != 0 && b != 0) ? static_cast<float>((a + b) / 2) : 0.0f;
  }
  if (Holds(t, "万")) return static_cast<float>(num.Float(Before(t, "万")) * 10000);
  if (t == "‥" || t.empty()) return 0;
  return static_cast<float>(num.Float(t));
}
// Dividend rule of the consolidated table: "-" ranges too.
float DividendB(NumberReader& num, const std::string& raw) {
  const std::string t = DividendCuts(raw);
  // A "-" at the very start is a sign and not a range, so that text goes on to the later tests.
  // "5-7" gives 6.
  if (Holds(t, "-") && !Starts(t, "-")) return static_cast<float>(Mean(num, t, "-"));
  if (Holds(t, "～")) return static_cast<float>(Mean(num, t, "～"));
  if (Holds(t, "万")) return static_cast<float>(num.Float(Before(t, "万")) * 10000);
  if (t == "‥" || t.empty()) return 0;
  return static_cast<float>(num.Float(t));
}
// A figure with a percent sign is taken as it stands, one without is a fraction: "12.5%" and
// "0.125" both give 12.5.
float RatioRule(NumberReader& num, std::string t) {
  t = Trim(DelSubStr(t, "\t"));
  if (t.empty() || t == "‥" || t == "‥％" || t == "‥%") return 0;
  if (Holds(t, "％")) return static_cast<float>(num.Float(Before(t, "％")));
  if (Holds(t, "%")) return static_cast<float>(num.Float(Before(t, "%")));
  return static_cast<float>(num.Float(t) * 100);
}
// Applied to the row before a newly read settled row, so that within a run of settled rows only
// the last keeps its 4 to 7 kind. Other values, such as the date a forecast row holds as its kind,
// are left alone.
void KindStep(uint16_t& k) {
  if (k == 4) k = 2;
  else if (k == 5) k = 3;
  else if (k == 6) k = 1;
  else if (k == 7) k = 8;
}

// Reads one stock's text from front to back. Figures go straight into MeigaraData, GyosekiBuf and
// the list entry, so the caller must load or clear these first and undo the entry after a failure.
// In GyosekiBuf, rows 1 to 100 are for single results and 101 to 200 for consolidated ones.
struct Stock {
  Stock(const std::vector<std::string>& l, std::string f, int32_t c, int32_t idx, const KihoUi* u)
      : lines(l), file(std::move(f)), code(c), index(idx), ui(u) {}
  // Held by reference: the caller's vector must outlive the Stock.
  const std::vector<std::string>& lines;
  std::string file;
  int32_t code = 0;
  int32_t index = 0;  // 0: not in the master list
  const KihoUi* ui;
  size_t pos = 0;
  MeigaraRecordType scratch{};

  // per-stock working state
  bool header = false;
  // issueDate is the first day of the issue's quarter as a day number. Forecast rows carry it as
  // their kind, so it has to be known before the first table.
  int32_t issueDate = 0, handbookYear = 0;
  std::string issueText;
  std::string codeText, name, reading, industryName;
  int32_t industry = 0, unit = 0;
  std::string newMargin, oldMargin;
  // Set by a consolidated row of Summary or Consolidated; Single then refuses rows that do not
  // carry 単 themselves.
  bool conSeen = false;
  // The last rows used: conJ for consolidated rows (100 means none yet), tanJ for Single's rows
  // and t for Summary's single rows. Each is raised before a row is written.
  int32_t conJ = 100, tanJ = 0, t = 0;
  int32_t lastYear = 0;
  // 0 until a unit is named, 1 for 百万円, 100 for 億円. Unit() turns the 0 into 1, so amounts are kept
  // in millions.
  int money = 0;
  std::string prevMark;
  // Year, month and amount of the last dividend line, waiting for a forecast six months later to
  // be added to it.
  std::optional<std::tuple<int, int, double>> pair;
  PublisherStockOutcome out;
  NumberReader num;

  // Without a list entry, writes go to the scratch record and no entry of the master list is
  // touched.
  MeigaraRecordType& E() { return index ? MeigaraList[index] : scratch; }
  MeigaraDataRecordType& D() { return MeigaraData; }
  int Unit() const { return money == 0 ? 1 : money; }
  void Draw(int x, int y, const std::string& text) {
    if (ui && ui->Draw) ui->Draw(x, y, text);
  }
  bool More() const { return pos < lines.size(); }
  // Does no bounds check, so callers test More() first.
  std::string Next() { return lines[pos++]; }
  // The user stopped the run, or a text that must be a number is none.
  bool Stop() const { return RunFlag == 0 || num.Failed(); }

  // Two-digit years below 50 belong to the 2000s: 24 and 3 give the last day of March 2024, 98 a
  // day in 1998. A year outside 0 to 99, or a month outside 1 to 12, fails the reader with `text`,
  // and lastYear then keeps its value.
  int32_t PeriodDay(int32_t yy, int32_t m, const std::string& text) {
    const int year = yy < 50 ? 2000 + yy : 1900 + yy;
    const int32_t first = (yy >= 0 && yy < 100 && m >= 1 && m <= 12) ? EncodeDay(year, m, 1) : 0;
    if (first == 0) {
      num.Fail(text);
      return 0;
    }
    lastYear = year;
    return MonthLastDay(first);
  }
  // Reads section lines until the next heading line; returns it ("" at the end).
  template <class F>
  std::string Lines(F each, bool leadingTabs = false) {
    // The heading that ends the section has already been consumed, so the caller must hand it on
    // or that section is lost. A stop returns "" just as the end of the text does; only Stop()
    // tells them apart.
    while (More()) {
      if (Stop()) return "";
      std::string line = Next();
      if (leadingTabs)
        while (Starts(line, "\t")) line.erase(0, 1);
      if (Trim(line).empty()) continue;
      if (Holds(line, "】")) return line;
      each(line);
      if (ui) resimport::PumpWindow(ui->Pump);
    }
    return "";
  }

  // ---- single-line sections ---------------------------------------------------------
  void Shares(std::string l) {
    // The row is cut from left to right, each step searching only what the step before left:
    // shares before 千株, the trading unit between 位 and 株, the margin mark in brackets, then the
    // market value after 額.
    l = After(l, " ");
    if (Holds(l, "千株")) D().HakkoKabusu = num.Int(Before(l, "千株"));
    l = After(l, "位");
    unit = num.Int(Before(l, "株"));
    if (num.Failed()) return;
    // Tani has 16 bits, so a larger unit ends the read instead of being stored cut down.
    if (unit < 0 || unit > 65535) return num.Fail(Before(l, "株"));
    if (index) E().Tani = static_cast<uint16_t>(unit);
    if (!Holds(l, "時価総額")) return;
    const std::string pre = Before(l, "時");
    newMargin = Holds(pre, "[") ? Between(pre, "[", "]") : std::string();
    // For a stock outside the list the old text is "？ ", so it always differs and a report line is
    // written; only a listed stock has its flags changed. An empty new mark takes away bit 2
    // alone.
    if (newMargin != oldMargin) {
      out.MarginLines.push_back(codeText + "," + name + "," + oldMargin + ",=>," + newMargin);
      if (index) {
        if (newMargin == "貸借") E().Torihiki = MarginSet(E().Torihiki, 2);
        else if (newMargin == "現物") E().Torihiki = MarginSet(E().Torihiki, 1);
        else if (newMargin == "信用") E().Torihiki = MarginSet(E().Torihiki, 4);
        else if (newMargin.empty()) E().Torihiki = static_cast<uint8_t>(E().Torihiki & ~2);
      }
    }
    const std::string cap = After(l, "額");
    std::string v;
    // -1 means that no figure was found and the stored market value stays; a dash sets 0, which is
    // stored.
    double millions = -1;
    if (Holds(cap, "億")) {
      v = Trim(DelComma(Before(cap, "億円")));
      if (Holds(v, "―") || Holds(v, "?")) millions = 0;
      else {
        if (Holds(v, "　")) v = Trim(After(v, "　"));
        // From 億 to millions is a factor of 100: "250億" becomes 25000. With 兆 below it is a
        // million: "1.5兆" becomes 1500000.
        if (!v.empty()) millions = Holds(v, ".") ? std::trunc(num.Float(v) * 100) : double(num.Int(v)) * 100;
      }
    } else if (Holds(cap, "兆")) {
      v = Trim(DelComma(Before(cap, "兆")));
      if (v == "―") millions = 0;
      else {
        if (Holds(v, "　")) v = Trim(After(v, "　"));
        if (!v.empty()) millions = std::trunc(num.Float(v) * 1000000);
      }
    }
    if (millions >= 0) JikaSogakuSetMillions(D(), millions);
  }
  // False when the stock is listed on other exchanges only.
  bool Exchange(const std::string& l) {
    for (const char* m : kMainMarkets)
      if (Holds(l, m)) return true;
    return false;
  }
  // With needBoth, a row lacking 【浮動株比率】 leaves both values as they were; without it, a row
  // lacking a second bracket fails the reader. The first ratio stands before the inner bracket,
  // the second after it.
  void Ratios(const std::string& heading, const std::string& rest, float& first, float& second, bool needBoth) {
    if (needBoth && !Holds(rest, "【浮動株比率】")) return;
    if (!Holds(rest, "【")) return num.Fail(heading + rest);
    first = RatioRule(num, Before(rest, "【"));
    // the text after the next "】" and the one character after it
    std::string tail = After(After(rest, "【"), "】");
    size_t len = 0;
    if (!tail.empty()) {
      // The separator may take two bytes, so it is dropped by its character width; removing a
      // single byte could leave half of it before the figure.
      platform::SjisCharWidth(tail, 0, &len);
      tail = tail.substr(len == 0 ? 1 : len);
    }
    second = RatioRule(num, tail);
  }

  // ---- results tables ---------------------------------------------------------------
  std::string Summary() {
    // Numbering starts afresh in both halves of the buffer. Consolidated and Single do the same
    // when they follow, so their rows go over the ones written here.
    conJ = 100;
    t = 0;
    prevMark.clear();
    const std::string next = Lines([&](const std::string& line) {
      // The first mark in this order wins, wherever it stands in the line.
      std::string mark;
      for (const char* m : {"連", "単", "中", "四", "◎"})
        if (Holds(line, m)) {
          mark = m;
          break;
        }
      std::string l = line;
      if (mark.empty()) {
        // A row without a mark belongs to the kind of the row before it; until a first mark has
        // been seen there is nothing to go by and the row is dropped.
        if (prevMark.empty()) return;
        mark = prevMark;
      } else {
        l = After(line, mark);
      }
      prevMark = mark;
      // These rows are not stored, but prevMark already holds their mark, so unmarked rows that
      // follow are dropped with them.
      if (mark == "中" || mark == "四") return;
      const bool con = mark != "単";
      int32_t e;
      if (con) {
        // The half is full at row 200, and further rows are passed over so that the buffer is not
        // overrun; single rows stop at 100 in the same way.
        if (conJ >= 200) return;
        e = ++conJ;
      } else {
        if (t >= 100) return;
        e = ++t;
      }
      std::vector<std::string> c = Cells(l);
      std::string period = DelSubStr(Before(Before(c[0], "※"), "*"), "変");
      GyosekiRecordType& r = GyosekiBuf[e];
      const int32_t yy = num.Int(Before(period, "."));
      std::string rest = After(period, ".");
      int32_t m;
      // "24.3予" is a forecast: the month is 3 and the kind is the issue date. Without 予 the row is
      // settled, kind 4.
      if (Holds(rest, "予")) {
        m = num.Int(Before(rest, "予"));
        r.Kubun = static_cast<uint16_t>(issueDate);
      } else {
        m = num.Int(rest);
        r.Kubun = 4;
      }
      // The lower bound keeps the step within the consolidated half; row 100 belongs to the single
      // results.
      if (con && r.Kubun == 4 && e - 1 >= 101) KindStep(GyosekiBuf[e - 1].Kubun);
      r.Kessanki = static_cast<uint16_t>(PeriodDay(yy, m, period));
      // Missing cells are added as empty ones, so a short row reads as zeros. The third cell is
      // read without being kept, yet text there that is no number still fails the reader.
      c.resize(std::max<size_t>(c.size(), 7));
      r.Uriage = IntZ(num, c[1]);
      (void)IntZ(num, c[2]);
      r.Keijo = IntZ(num, c[3]);
      r.Rieki = IntZ(num, c[4]);
      r.Eps = static_cast<float>(FloatZ(num, c[5]));
      r.Haitou = DividendA(num, c[6]);
      if (con) conSeen = true;
    });
    out.Rows = true;
    return next;
  }
  // Month and kind of an annual row's period rest.
  int32_t MonthKind(const std::string& rest, uint16_t& kind, bool allowStar) {
    const struct {
      const char* sign;
      uint16_t kind;
    } signs[] = {{"予", 0}, {"変", 5}, {"△", 6}, {"＊", 7}};
    for (const auto& s : signs) {
      if (!allowStar && s.kind == 7) continue;
      if (Holds(rest, s.sign)) {
        kind = s.kind == 0 ? static_cast<uint16_t>(issueDate) : s.kind;
        return num.Int(Before(rest, s.sign));
      }
    }
    kind = 4;
    return num.Int(rest);
  }
  void BpsFallback(int32_t J, int32_t low) {
    // Takes the nearest of up to four earlier rows that has a value, never below `low`, which
    // keeps the search in its own half. Row 103 with low 101 tries 102, then 101; with nothing
    // found the row stays unchanged.
    for (int32_t k = J - 1; k >= J - 4 && k >= low; --k)
      if (GyosekiBuf[k].Bps != 0) {
        GyosekiBuf[J].Bps = GyosekiBuf[k].Bps;
        return;
      }
  }
  std::string Consolidated() {
    conJ = 100;
    std::string next = Lines([&](const std::string& line) {
      std::string mark;
      for (const char* m : {"連", "単", "◎"})
        if (Holds(line, m)) {
          mark = m;
          break;
        }
      // Unlike Summary, a row without a mark is not given the previous one; it is dropped.
      if (mark.empty()) return;
      std::vector<std::string> c = Cells(After(line, mark));
      std::string period = c[0];
      if (Holds(period, "*")) period = CutSign(period, "*");
      // A period that is a range is dropped before a row number is taken, so the numbering has no
      // gaps.
      if (Holds(period, "-")) return;
      if (conJ >= 200) return;
      const int32_t J = ++conJ;
      GyosekiRecordType& r = GyosekiBuf[J];
      const int32_t yy = num.Int(Before(period, "."));
      uint16_t kind = 4;
      const int32_t m = MonthKind(After(period, "."), kind, true);
      r.Kubun = kind;
      if (mark != "単" && J > 101 && kind == 4) KindStep(GyosekiBuf[J - 1].Kubun);
      r.Kessanki = static_cast<uint16_t>(PeriodDay(yy, m, period));
      c.resize(std::max<size_t>(c.size(), 9));
      r.Uriage = IntZ(num, c[1]);
      (void)IntZ(num, c[2]);
      r.Keijo = IntZ(num, c[3]);
      r.Rieki = IntZ(num, c[4]);
      r.Eps = static_cast<float>(FloatZ(num, c[5]));
      r.Haitou = DividendB(num, c[6]);
      int32_t bps = 0;
      // The value is taken from the ninth cell on, joined together, and only when the eighth is
      // blank. Otherwise, or when it comes to 0, BpsFallback looks at the earlier rows.
      if (Trim(c[7]).empty()) {
        std::string rest;
        for (size_t k = 8; k < c.size(); ++k) rest += c[k];
        bps = IntZ(num, rest);
      }
      if (bps != 0) r.Bps = bps;
      else BpsFallback(J, 101);
      conSeen = true;
    });
    // The interim table is read through without storing anything, just to reach the heading after
    // it.
    if (Holds(next, "【連結中間決算業績】")) next = Lines([](const std::string&) {});
    out.Rows = true;
    return next;
  }
  float DividendC(const std::string& raw, const GyosekiRecordType& r) {
    std::string t = Trim(NoQuotes(Before(raw, "記")));
    if (Holds(t, "特")) {
      t = Trim(Before(t, "特"));
      return static_cast<float>(Holds(t, "～") ? Mean(num, t, "～") : num.Float(t));
    }
    if (Holds(t, "～")) return static_cast<float>(Mean(num, t, "～"));
    if (!t.empty()) return static_cast<float>(num.Float(t));
    // An empty dividend is borrowed from the consolidated row of the same period and kind. The
    // caller must therefore have set both in `r` before this call; with no match the row's present
    // dividend stays.
    for (int32_t i = 101; i <= 200; ++i)
      if (GyosekiBuf[i].Kessanki == r.Kessanki && GyosekiBuf[i].Kubun == r.Kubun) return GyosekiBuf[i].Haitou;
    return r.Haitou;
  }
  std::string Single() {
    tanJ = 0;
    std::string next = Lines(
        [&](const std::string& line) {
          std::string l = line;
          // Rows without 単 count only while no consolidated row has been read, and never when they
          // mention 利益 or 四.
          if (Holds(l, "単")) l = After(l, "単");
          else if (conSeen || Holds(l, "利益") || Holds(l, "四")) return;
          if (Starts(l, "\t")) l.erase(0, 1);
          std::vector<std::string> c = Cells(l);
          const std::string raw = c[0];
          if (Holds(raw, "-")) return;
          uint16_t kind = 4;
          std::string period = raw;
          // Each sign is cut from the period, in front or behind, so that year and month can be
          // read; the kind is taken from the uncut text further down.
          for (const char* s : {"予", "△", "変", "*"}) period = CutSign(period, s);
          const int32_t yy = num.Int(Before(period, "."));
          // The kind from the period as written, the month from what the cuts leave.
          std::string signs = After(raw, ".");
          if (Holds(signs, "予")) kind = static_cast<uint16_t>(issueDate);
          else if (Holds(signs, "変")) kind = 5;
          else if (Holds(signs, "△")) kind = 6;
          const int32_t m = num.Int(After(period, "."));
          if (tanJ >= 100) return;
          const int32_t J = ++tanJ;
          GyosekiRecordType& r = GyosekiBuf[J];
          // Only a settled row demotes the one before it, so a forecast at the end leaves the last
          // settled row at its kind.
          if (J > 1 && kind == 4) {
            uint16_t& prev = GyosekiBuf[J - 1].Kubun;
            if (prev == 4) prev = 2;
            else if (prev == 5) prev = 3;
            else if (prev == 6) prev = 1;
          }
          r.Kubun = kind;
          r.Kessanki = static_cast<uint16_t>(PeriodDay(yy, m, raw));
          c.resize(std::max<size_t>(c.size(), 9));
          r.Uriage = IntZ(num, c[1]);
          (void)IntZ(num, c[2]);
          // This column is cut at the decimal point before it is read as a whole number: "12.5"
          // gives 12.
          r.Keijo = IntZ(num, Before(NoQuotes(c[3]), "."));
          r.Rieki = IntZ(num, c[4]);
          r.Eps = static_cast<float>(FloatZ(num, c[5]));
          r.Haitou = DividendC(c[6], r);
          std::string rest;
          for (size_t k = 8; k < c.size(); ++k) rest += c[k];
          const int32_t bps = IntZ(num, rest);
          if (bps != 0) r.Bps = bps;
          else BpsFallback(J, 1);
        },
        true);
    out.Rows = true;
    return next;
  }
  double Amount(std::string a) {
    a = DividendCuts(DelSubStr(a, "\t"));
    if (Holds(a, "～")) {
      // A 万 after the second end counts for both: "1～2万" is 15000. Mean would apply it to the
      // second end alone.
      if (Holds(After(a, "～"), "万"))
        return (num.Float(DelSubStr(Before(a, "～"), "万")) + num.Float(Before(After(a, "～"), "万"))) / 2 * 10000;
      return Mean(num, a, "～");
    }
    if (Holds(a, "万")) return num.Float(Before(a, "万")) * 10000;
    if (a == "‥" || a.empty()) return 0;
    return num.Float(a);
  }
  std::string Dividends() {
    std::string next = Lines([&](const std::string& line) {
      if (Holds(line, "内容") || Holds(line, "予想配当")) return;
      if (Holds(line, "BPS")) {
        if (!Holds(line, "連中")) return;
        const std::string p = Before(After(line, "連中"), ">");
        // The line names a half-year period, and six months more give the year end: 23.9 becomes
        // month 15, that is March 2024. The two-digit year is widened before the carry.
        int32_t y = num.Int(Before(p, ".")), m = num.Int(After(p, ".")) + 6;
        y = y < 50 ? 2000 + y : 1900 + y;
        if (m > 12) {
          m -= 12;
          ++y;
        }
        const std::string vals = AfterOr(line, ">");
        auto val = [this](const std::string& s) {
          const std::string v = Trim(DelComma(s));
          return (v == "―" || v.empty()) ? 0.0 : num.Float(v);
        };
        // The first figure is the newer one, the bracketed one a year older: "1250(1180)" gives
        // 1250 and 1180. The first goes to the stock data, even when it is 0.
        const double b1 = val(Before(DelSubStr(vals, "\t"), "(")), b2 = val(Between(vals, "(", ")"));
        D().Bps = Trunc32(b1);
        const int32_t yearEnd = (m >= 1 && m <= 12) ? MonthLastDay(EncodeDay(y, m, 1)) : 0;
        const int32_t earlier = (m >= 1 && m <= 12) ? MonthLastDay(EncodeDay(y - 1, m, 1)) : 0;
        for (int32_t k = 101; k <= conJ; ++k) {
          // Rows that already have a value keep it; the others take the first figure at the year
          // end and the second one year earlier.
          if (GyosekiBuf[k].Bps != 0) continue;
          if (GyosekiBuf[k].Kessanki == yearEnd) GyosekiBuf[k].Bps = Trunc32(b1);
          else if (GyosekiBuf[k].Kessanki == earlier) GyosekiBuf[k].Bps = Trunc32(b2);
        }
        return;
      }
      std::string period;
      double amount;
      if (!Holds(line, "予")) {
        const std::vector<std::string> c = Cells(line);
        period = c[0];
        amount = Amount(line.substr(std::min(line.size(), c[0].size())));
      } else {
        period = Before(line, "予");
        std::string a = After(line, "予");
        size_t len = 0;
        if (!a.empty()) {
          // The character after 予 is dropped whole, whether it takes one byte or two.
          platform::SjisCharWidth(a, 0, &len);
          a = a.substr(len == 0 ? 1 : len);
        }
        amount = Amount(a);
      }
      period = Trim(DelSubStr(period, "\t"));
      const int32_t yy = num.Int(Before(period, ".")), m = num.Int(After(period, "."));
      const int y = yy < 50 ? 2000 + yy : 1900 + yy;
      // A paid amount is only remembered, replacing the one before it; rows are written when a
      // forecast completes the year.
      if (!Holds(line, "予")) {
        pair = std::make_tuple(y, m, amount);
        return;
      }
      if (pair) {
        const auto [py, pm, pa] = *pair;
        // Adds two halves exactly six months apart, across a year end or within one year: 10 for
        // 23.9 and a forecast of 12 for 24.3 make 22. The sum goes to the first of Summary's
        // single rows with that period, and the pair is used up even when no row matches.
        if ((y == py + 1 && m == pm - 6) || (y == py && m == pm + 6)) {
          amount += pa;
          pair.reset();
          const int32_t day = (m >= 1 && m <= 12) ? MonthLastDay(EncodeDay(y, m, 1)) : -1;
          for (int32_t k = 1; k <= t; ++k)
            if (GyosekiBuf[k].Kessanki == day) {
              GyosekiBuf[k].Haitou = static_cast<float>(amount);
              break;
            }
          return;
        }
      }
      // A forecast with no matching half before it becomes the waiting half itself, so two
      // forecasts in a row can make a pair.
      pair = std::make_tuple(y, m, amount);
    });
    // Rows above conJ were not written by this read and can still hold the stock's stored rows, so
    // a missing value is looked up there by period and kind. The last row takes the one before it
    // instead, unless it is the only row.
    for (int32_t k = 101; k <= conJ; ++k) {
      if (GyosekiBuf[k].Bps != 0) continue;
      if (k == conJ && k > 101) {
        GyosekiBuf[k].Bps = GyosekiBuf[k - 1].Bps;
        continue;
      }
      for (int32_t i = 200; i > conJ; --i)
        if (Same(i, k) && GyosekiBuf[i].Bps != 0) {
          GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
          break;
        }
    }
    // The same search for the single rows, in rows 100 down to t + 1.
    for (int32_t k = 1; k <= t; ++k) {
      if (GyosekiBuf[k].Bps != 0) continue;
      for (int32_t i = 100; i > t; --i)
        if (Same(i, k) && GyosekiBuf[i].Bps != 0) {
          GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
          break;
        }
    }
    return next;
  }
  bool Same(int32_t a, int32_t b) const {
    return GyosekiBuf[a].Kessanki == GyosekiBuf[b].Kessanki && GyosekiBuf[a].Kubun == GyosekiBuf[b].Kubun;
  }

  // ---- financial section ------------------------------------------------------------
  float P(std::string v, bool roe) {
    // Follows the percent rule of RatioRule, with dashes and question marks as 0. Commas and
    // quotes are removed only when `roe` is set.
    v = DelSubStr(v, "\t");
    if (roe) v = NoQuotes(v);
    v = Trim(v);
    if (v.empty() || Holds(v, "―") || Holds(v, "?") || Holds(v, "‥")) return 0;
    if (Holds(v, "％")) return static_cast<float>(num.Float(Before(v, "％")));
    if (Holds(v, "%")) return static_cast<float>(num.Float(Before(v, "%")));
    return static_cast<float>(num.Float(v) * 100);
  }
  static bool M1Zero(const std::string& v) {
    return Holds(v, "―") || Holds(v, "?") || v == "‥" || v == "‥％" || v == "‥%" || v.empty();
  }
  int32_t M1(const std::string& raw) {
    const std::string v = Trim(DelComma(raw));
    if (M1Zero(v)) return 0;
    // Multiplied as a double, since a whole number times a unit of 100 can pass the 32-bit range
    // before Trunc32 sees it.
    return Trunc32(double(num.Int(DelSubStr(DelSubStr(NoQuotes(v), "("), ")"))) * Unit());
  }
  int32_t M2(const std::string& raw) {
    std::string v = Trim(DelComma(raw));
    if (M1Zero(v)) return 0;
    if (Holds(v, "\"")) {
      v = DelSubStr(v, "\"");
      v = Holds(v, "(") ? DelSubStr(DelSubStr(v, "("), ")") : DelSubStr(v, "-");
    } else if (Holds(v, "(")) {
      v = DelSubStr(DelSubStr(v, "("), ")");
    }
    return Trunc32(double(num.Int(v)) * Unit());
  }
  // K: "億" gives a factor of 100.
  int32_t K(std::string v, bool unchangedOnMark, int32_t old) {
    // Unlike M1 and M2 this does not use Unit(): 億 in the cell itself gives the factor of 100.
    // Decimals are cut before that, so "12.5億" becomes 1200. On a mark or an empty cell,
    // unchangedOnMark chooses between the old value and 0.
    v = Trim(NoQuotes(v));
    if (Holds(v, "―") || Holds(v, "?") || Holds(v, "‥")) return unchangedOnMark ? old : 0;
    double f = 1;
    if (Holds(v, "億")) {
      v = Before(v, "億");
      f = 100;
    }
    v = Trim(Before(Before(v, "\t"), "."));
    if (v.empty()) return unchangedOnMark ? old : 0;
    return Trunc32(double(num.Int(v)) * f);
  }
  static std::string NextTerm(const std::string& s) {
    // Removes the forecast sign and then a 単 or 連 after it: "予連300" gives "300".
    std::string n = After(s, "予");
    n = AfterOr(n, "単");
    n = AfterOr(n, "連");
    return n;
  }
  // Runs on to its own end marks instead of the next heading, so nothing is handed back to
  // Dispatch. Each row is known by words it holds, and the branch order matters where words
  // overlap.
  void Finance() {
    MeigaraDataRecordType& d = D();
    while (More()) {
      if (Stop()) return;
      std::string line = Next();
      if (Starts(line, "\t")) line.erase(0, 1);
      if (Trim(line).empty()) continue;
      if (Holds(line, kSectionEndMark) || Holds(line, "ご注意")) break;
      // This row sets the unit for the amounts after it, so it has to come first. Its period also
      // updates lastYear: "<連24.3>" gives 2024, while a text that is no year is ignored without
      // failing.
      if (Holds(line, "内容")) {
        if (Holds(line, "百万円")) money = 1;
        else if (Holds(line, "億円")) money = 100;
        const std::string p = Between(line, "<", ">");
        const std::string yy = Before(AfterOr(AfterOr(AfterOr(AfterOr(p, "中"), "連"), "単"), "◎"), ".");
        int32_t y = 0;
        if (TryStrToInt(Trim(yy), y) && y >= 0 && y < 100) lastYear = y < 50 ? 2000 + y : 1900 + y;
        continue;
      }
      const std::vector<std::string> c = Cells(line);
      // The cell k places after the label holding `label` ("" when none).
      auto after = [&](const std::string& label, size_t k) -> std::string {
        for (size_t i = 0; i < c.size(); ++i)
          if (Holds(c[i], label)) return i + k < c.size() ? c[i + k] : std::string();
        return "";
      };
      // Counts from 1, so cell(2) is the figure right after a row's label.
      auto cell = [&](size_t n) { return n <= c.size() ? c[n - 1] : std::string(); };
      // Each row kind tells what it took on a line of its own in the frame.
      int summaryRow = -1;
      std::string summary;
      auto sep = [](const std::string& label, const std::string& v) { return ",   " + label + v; };
      auto ratio = [](float v) { return FormatFixed(v, 5, 1); };
      if (Holds(line, "総資産")) {
        std::string v = cell(2);
        if (Holds(v, ".") && Holds(v, "%")) v = Before(v, ".");
        v = Trim(NoQuotes(v));
        d.SouShisanCur = (Holds(v, "―") || Holds(v, "?") || v.empty()) ? 0 : Trunc32(double(num.Int(v)) * Unit());
        if (Holds(line, "ROE")) {
          d.RoeCur = P(after("ROE", 1), true);
          const std::string n = after("ROE", 2);
          d.RoeNext = (Holds(n, "予") && Holds(After(n, "予"), "連")) ? P(After(After(n, "予"), "連"), true)
                      : (Holds(n, "予") ? P(After(n, "予"), true) : P("", true));
          d.CfCur[0] = M1(after("営業CF", 1));
          // The second cell goes into CfNext, although the frame below labels it 前期.
          d.CfNext[0] = M2(after("営業CF", 2));
        }
        summaryRow = 0;
        summary = "総資産:" + std::to_string(d.SouShisanCur) + sep("当期ＲＯＥ", ratio(d.RoeCur)) +
                  sep("次期ＲＯＥ", ratio(d.RoeNext)) + sep("営業ＣＦ当期", std::to_string(d.CfCur[0])) +
                  sep("営業ＣＦ前期", std::to_string(d.CfNext[0]));
      } else if ((Holds(line, "株主資本") || Holds(line, "株主持分")) && !Holds(line, "比率")) {
        const std::string v = Trim(Before(NoQuotes(cell(2)), "."));
        // A dash or question mark leaves the stored equity as it was, while an empty cell sets it
        // to 0.
        if (!(Holds(v, "―") || Holds(v, "?"))) d.KabunushiShihonCur = v.empty() ? 0 : Trunc32(double(num.Int(v)) * Unit());
        if (Holds(line, "ROA")) {
          d.RoaCur = P(after("ROA", 1), false);
          const std::string n = after("ROA", 2);
          d.RoaNext = Holds(n, "予") ? P(AfterOr(After(n, "予"), "連"), false) : 0;
          d.CfCur[1] = M1(after("投資CF", 1));
          d.CfNext[1] = M2(after("投資CF", 2));
        }
        summaryRow = 1;
        summary = "株主資本:" + std::to_string(d.KabunushiShihonCur) + sep("当期ＲＯＡ", ratio(d.RoaCur)) +
                  sep("次期ＲＯＡ", ratio(d.RoaNext)) + sep("投資ＣＦ当期", std::to_string(d.CfCur[1])) +
                  sep("投資ＣＦ前期", std::to_string(d.CfNext[1]));
      } else if (Holds(line, "株主資本比率") || Holds(line, "株主持分比率")) {
        const std::string v = Trim(cell(2));
        // Depends on the equity set by an earlier row, or loaded with the stock: where that is
        // zero or negative the ratio is stored as 0, whatever the cell says.
        if (Holds(v, "―") || Holds(v, "?") || v.empty() || d.KabunushiShihonCur <= 0) d.JikoShihonHi = 0;
        else d.JikoShihonHi = static_cast<float>(num.Float(DelSubStr(DelSubStr(v, "%"), "％")));
        if (Holds(line, "財務CF")) {
          d.CfCur[2] = M1(after("財務CF", 1));
          d.CfNext[2] = M2(after("財務CF", 2));
        }
        summaryRow = 2;
        summary = "株主資本比率:" + ratio(d.JikoShihonHi);
        if (Holds(line, "調整１株益"))
          summary += sep("調整１株益", ShownFigure(after("調整１株益", 1)) + "/" + ShownFigure(after("調整１株益", 2)));
        summary += sep("財務ＣＦ当期", std::to_string(d.CfCur[2])) + sep("財務ＣＦ前期", std::to_string(d.CfNext[2]));
      } else if (Holds(line, "資本金")) {
        const std::string v = Trim(Before(NoQuotes(DelSubStr(cell(2), "%")), "."));
        // Widened to 64 bits before the multiplication, for the same reason as the doubles above.
        const int64_t millions = (Holds(v, "―") || Holds(v, "?") || v.empty()) ? 0 : int64_t(num.Int(v)) * Unit();
        d.Shihonkin = Hundreds32700(millions);
        if (Holds(line, "現金等")) {
          const std::string cur = Trim(NoQuotes(after("現金等", 1)));
          d.GenkinCur = (Holds(cur, "―") || Holds(cur, "?") || Holds(cur, "‥") || cur.empty())
                            ? 0
                            : Trunc32(double(num.Int(cur)) * Unit());
          const std::string prev = Trim(after("現金等", 2));
          // Three cases: a mark sets 0, an empty cell keeps the stored value, anything else is
          // read. A row without 現金等 sets 0 as well.
          if (Holds(prev, "―") || Holds(prev, "?") || Holds(prev, "‥")) d.GenkinNext = 0;
          else if (!prev.empty()) d.GenkinNext = M2(prev);
        } else {
          d.GenkinNext = 0;
        }
        summaryRow = 3;
        summary = "資本金:" + std::to_string(d.Shihonkin);
        // the record net profit is only shown, and this term's always as 0
        if (Holds(line, "最高純益"))
          summary += sep("最高純益当期", "0") + sep("最高純益次期", ShownFigure(after("最高純益", 1)));
        summary += sep("現金等当期", std::to_string(d.GenkinCur)) + sep("現金等前期", std::to_string(d.GenkinNext));
      } else if (Holds(line, "利益剰余金")) {
        const std::string v = Trim(NoQuotes(cell(2)));
        d.RiekiJouyoCur = (Holds(v, "―") || Holds(v, "?") || Holds(v, "‥") || v.empty())
                              ? 0
                              : Trunc32(double(num.Int(Before(v, "."))) * Unit());
        if (Holds(line, "設備投資")) {
          d.SetubiCur[0] = K(after("設備投資", 1), true, d.SetubiCur[0]);
          d.SetubiNext[0] = K(NextTerm(after("設備投資", 2)), false, 0);
        }
        summaryRow = 4;
        summary = "利益剰余金:" + std::to_string(d.RiekiJouyoCur) + sep("設備投資当期", std::to_string(d.SetubiCur[0])) +
                  sep("設備投資次期", std::to_string(d.SetubiNext[0]));
      } else if (Holds(line, "有利子負債")) {
        const std::string v = Trim(Before(NoQuotes(DelSubStr(cell(2), "%")), "."));
        d.YuurishiFusaiCur = (Holds(v, "―") || Holds(v, "?") || Holds(v, "‥") || v.empty())
                                 ? 0
                                 : Trunc32(double(num.Int(v)) * Unit());
        if (Holds(line, "減価償却")) {
          d.SetubiCur[1] = K(DelSubStr(after("減価償却", 1), "%"), false, 0);
          d.SetubiNext[1] = K(NextTerm(after("減価償却", 2)), false, 0);
        }
        summaryRow = 5;
        summary = "有利子負債:" + std::to_string(d.YuurishiFusaiCur) + sep("減価償却当期", std::to_string(d.SetubiCur[1])) +
                  sep("減価償却次期", std::to_string(d.SetubiNext[1]));
      } else if (Holds(line, "研究開発")) {
        const std::string cur = Trim(NoQuotes(after("研究開発", 1)));
        // An empty cell keeps the stored value; a mark reaches K and becomes 0.
        if (!cur.empty()) d.SetubiCur[2] = K(DelSubStr(cur, "%"), false, 0);
        d.SetubiNext[2] = K(NextTerm(after("研究開発", 2)), false, 0);
        summaryRow = 6;
        summary = sep("研究開発当期", std::to_string(d.SetubiCur[2])) + sep("研究開発次期", std::to_string(d.SetubiNext[2]));
      }
      // Each kind of row has its fixed line, 20 apart: total assets at 300, research at 420.
      if (summaryRow >= 0) Draw(50, kFinanceSummaryTop + 20 * summaryRow, summary + Spaces(20));
      if (ui) resimport::PumpWindow(ui->Pump);
    }
    // Missing BPS and dividends of the single rows from the stored ones.
    const int32_t J = tanJ ? tanJ : t;
    if (J <= 99)
      for (int32_t k = 1; k <= J; ++k)
        for (int32_t i = 100; i > J; --i) {
          if (!Same(i, k)) continue;
          if (GyosekiBuf[k].Bps == 0) GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
          if (GyosekiBuf[k].Haitou == 0) GyosekiBuf[k].Haitou = GyosekiBuf[i].Haitou;
        }
    out.Rows = true;
  }

  // ---- the text ---------------------------------------------------------------------
  bool Dispatch(const std::string& line, std::string& next) {
    // Returns false when the rest of the text is not to be read. `next` brings back the heading a
    // table stopped at; headings not known here are passed over.
    next.clear();
    const std::string heading = DelSubStr(Before(line, "】") + "】", "\t");
    const std::string rest = After(line, "】");
    if (heading == "【業種コード】") {
      const std::string v = DelSubStr(DelSubStr(DelSubStr(rest, "\t"), ","), "\"");
      if (!Trim(v).empty()) industry = num.Int(v);
    } else if (heading == "【業種名】") {
      industryName = DelSubStr(rest, "\t");
      // Relies on the code read under the earlier 【業種コード】 heading; when IndustryNo knows no number
      // for it, the stored industry stays.
      if (auto no = IndustryNo(industry)) D().Gyosyu = *no;
    } else if (Holds(heading, "【証券】")) {
      // A listing on none of the main markets ends the read at once, and the caller files the text
      // in the other folder.
      if (!Exchange(line)) {
        out.OtherMarket = true;
        return false;
      }
    } else if (heading == "【株式】") {
      Shares(rest);
    } else if (heading == "【外国人持株比率】") {
      Ratios(heading, rest, D().GaikokuHi, D().FudoKabuHi, true);
    } else if (heading == "【投資信託持株比率】") {
      Ratios(heading, rest, D().ToushinHi, D().TokuteiKabuHi, false);
    } else if (heading == "【業績】") {
      next = Summary();
    } else if (heading == "【連結本決算業績】") {
      next = Consolidated();
    } else if (heading == "【単独本決算業績】") {
      next = Single();
    } else if (heading == "【配当】") {
      next = Dividends();
    } else if (heading == "【財務】") {
      Finance();
    } else if (heading == "【ご注意】") {
      return false;
    }
    return true;
  }

  void Read() {
    // Taken before Shares can change the flags, so that the report compares with the state before
    // this read.
    oldMargin = index ? MarginText(E().Torihiki) : "？ ";
    codeText = std::to_string(code);
    while (More()) {
      if (Stop()) return;
      const std::string line = Next();
      if (!Holds(line, kPublisherMark)) continue;
      const size_t nen = line.find("年");
      const std::string y = nen != std::string::npos && nen >= 4 ? line.substr(nen - 4, 4) : std::string();
      issueText = Between(line, "第", "集");
      int32_t year = 0;
      int32_t month = 0;
      const char* half[] = {"1", "2", "3", "4"};
      const char* wide[] = {"１", "２", "３", "４"};
      // Issues 1 to 4 map to months 1, 4, 7 and 10: a "2" in half- or full-width digits gives 1
      // April. Any other number, or a year that cannot be read, fails with the whole line.
      for (int k = 0; k < 4; ++k)
        if (Trim(issueText) == half[k] || Trim(issueText) == wide[k]) month = 1 + 3 * k;
      if (!TryStrToInt(y, year) || year < 1900 || month == 0) return num.Fail(line);
      handbookYear = year;
      issueDate = EncodeDay(year, month, 1);
      D().GyosekiNyuryokubi = static_cast<uint16_t>(issueDate);
      header = true;
      break;
    }
    // No mark line means nothing more is read, and this alone is no failure.
    if (!header) return;
    while (More()) {
      if (Stop()) return;
      std::string line = DelSubStr(Next(), "\t");
      if (line.empty() || Starts(line, " ")) continue;
      codeText = Before(line, " ");
      const int32_t c = num.Int(codeText);
      CurMeigaraCode = c;
      std::string n = Before(After(line, " "), "（");
      n = DelSubStr(DelSubStr(n, "("), ")");
      // Drops the company-form sign 株 together with what stands before it.
      if (Holds(n, "株")) n = After(n, "株");
      reading = Between(line, "（", "）");
      if (!Trim(n).empty()) {
        name = platform::CutToSjisBytes(Trim(n), 20);
        CurMeigaraName = name;
        D().Name.Set(name);
        if (index) E().Name.Set(name);
      }
      Draw(10, 10, file + "      " + std::to_string(index ? index : 9999) + ": " + codeText + "  " + name + Spaces(20));
      break;
    }
    // Holds a heading that a table has already consumed; it is taken before the next line, since
    // it cannot be read from the text again.
    std::string pending;
    while (!pending.empty() || More()) {
      if (Stop()) return;
      std::string line;
      if (!pending.empty()) {
        line = pending;
        pending.clear();
      } else {
        line = Next();
      }
      if (Trim(line).empty() || !Holds(line, "】")) continue;
      if (!Dispatch(line, pending)) return;
    }
  }
  // Reads the name and equity ratio from MeigaraData as they are now, so it has to run before
  // another stock is loaded. The year falls back to the handbook's when no period was read.
  std::string RatioLine() const {
    return codeText + "," + name + "," + reading + "," + MeigaraData.Name.Get() + "," + std::to_string(industry) + "," +
           industryName + ",," + std::to_string(lastYear ? lastYear : handbookYear) + "," + issueText + ",0," +
           std::to_string(unit) + "," + newMargin + "," + oldMargin + "," + FormatFixed(MeigaraData.JikoShihonHi, 5, 2);
  }
};

}  // namespace

std::string PublisherExportName(int32_t code) { return std::to_string(code) + "G.txt"; }

platform::Result<int32_t> PublisherStartCodeOf(const std::string& picked) {
  const std::string name = platform::PathLeaf(picked);
  int32_t v = 0;
  if (!TryStrToInt(FirstChars(name, 4), v)) return platform::Status::Error("ファイル名「" + name + "」に銘柄コードがありません。");
  return v;
}

platform::Result<PublisherStockOutcome> PublisherStockRead(const std::vector<std::string>& lines,
                                                           const std::string& file, int32_t code, int32_t index,
                                                           const KihoUi* ui) {
  // A stop inside the text comes back as a success with whatever was read, so the caller must look
  // at RunFlag before storing anything.
  Stock s(lines, file, code, index, ui);
  s.Read();
  if (s.num.Failed()) return NumberMessage(file, code, s.name, s.num.Text());
  s.out.RatioLine = s.RatioLine();
  return s.out;
}

// Listed stocks are collected in batches, and their texts go along with them to be moved; a stock
// outside the list is only reported and its text moved. What was read before a failure or stop is
// still written, but the master list is saved only after a complete run.
platform::Result<ImportOutcome> PublisherExportRead(const std::string& folderIn, int32_t start, const KihoUi& ui) {
  ImportOutcome out;
  const std::string F = platform::IncludeTrailingSlash(folderIn);
  if (auto s = MeigaraListLoad(); !s) return s;
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  RunFlag = 1;
  const std::string done = F + ImportDoneFolderName + "/", other = F + OtherMarketFolderName + "/",
                    reports = F + ImportReportFolderName + "/";
  for (const std::string& dir : {done, other, reports})
    if (auto s = platform::ForceDirectories(dir); !s) return s;
  std::vector<std::string> ratio, margin;
  // The report lines and count of the stocks held in the open batch: they
  // join the reports only once their batch is written.
  std::vector<std::string> heldRatio, heldMargin;
  int heldRead = 0;
  StockBatch batch;
  // The held lines join the reports according to `written`, not to the returned status, and they
  // are emptied in either case so that none is counted twice.
  auto commit = [&]() -> platform::Status {
    bool written = false;
    platform::Status s = batch.Commit(written);
    if (written) {
      ratio.insert(ratio.end(), heldRatio.begin(), heldRatio.end());
      margin.insert(margin.end(), heldMargin.begin(), heldMargin.end());
      out.Read += heldRead;
    }
    heldRatio.clear();
    heldMargin.clear();
    heldRead = 0;
    return s;
  };
  platform::Status failure;
  // The folder is listed once, before the loop; each code is then looked up among those names.
  const platform::Result<FolderNames> listed = FolderNames::Of(F, "*G.txt");
  if (!listed) return listed.status();
  const FolderNames& texts = listed.Value();
  for (int32_t c = std::max(start, 0); c <= 9998; ++c) {
    if (RunFlag == 0) {
      out.Stopped = true;
      break;
    }
    const int32_t found = MeigaraIndexSearch(c);
    // From here on 0 means "not in the list", as Stock expects; the list's own not-found value is
    // not passed on.
    const int32_t idx = found == MeigaraNotFound ? 0 : found;
    const int32_t code = idx ? MeigaraList[idx].Code : c;
    const std::string path = texts.Path(PublisherExportName(code));
    if (path.empty()) continue;
    std::vector<std::string> lines;
    if (auto s = platform::ReadTextLines(path, lines); !s) {
      failure = s;
      break;
    }
    MeigaraRecordType before{};
    if (idx) {
      before = MeigaraList[idx];
      CurMeigaraIndex = idx;
      CurMeigaraCode = code;
      CurMeigaraSlot = MeigaraList[idx].Slot;
      if (auto s = MeigaraDataLoad(code); !s) {
        failure = s;
        break;
      }
      GyosekiClear(0, 200);
      uint8_t flags = 0;
      if (auto s = GyosekiRead(code, CurMeigaraSlot, flags); !s) {
        failure = s;
        break;
      }
      SortTidyBoth();
    } else {
      // A stock outside the list starts from an empty record: nothing of the
      // stock before it (its name included) may reach the report.
      CurMeigaraIndex = 0;
      std::memset(static_cast<void*>(&MeigaraData), 0, sizeof(MeigaraData));
      MeigaraData.Code = static_cast<uint16_t>(code);
      GyosekiClear(0, 200);
    }
    // Cleared so that a text without a ratio reports 0 and not the value stored earlier.
    MeigaraData.JikoShihonHi = 0;
    auto read = PublisherStockRead(lines, PublisherExportName(code), code, idx, &ui);
    if (!read) {
      if (idx) MeigaraList[idx] = before;
      failure = read.status();
      break;
    }
    if (RunFlag == 0) {
      // Stopped inside the text: the stock in hand is not stored, its text stays.
      if (idx) MeigaraList[idx] = before;
      out.Stopped = true;
      break;
    }
    const PublisherStockOutcome& r = read.Value();
    const std::string to = (r.OtherMarket ? other : done) + PublisherExportName(code);
    if (idx) {
      // Sorting is needed only when a table has changed the rows.
      if (r.Rows) SortTidyBoth();
      ValuationEnd(idx);
      // Takes the old entry and both paths, so that undoing the entry and moving the text go with
      // the batch. When it refuses, the held lines are dropped too, and the commit after the loop
      // adds none of them.
      if (auto s = batch.Add(code, CurMeigaraSlot, idx, r.Rows, before, path, to); !s) {
        MeigaraList[idx] = before;
        heldRatio.clear();
        heldMargin.clear();
        heldRead = 0;
        failure = s;
        break;
      }
      heldRatio.push_back(r.RatioLine);
      heldMargin.insert(heldMargin.end(), r.MarginLines.begin(), r.MarginLines.end());
      ++heldRead;
    } else {
      // Nothing of it is stored and it moves at once: the stocks before it
      // are written first, so that its report lines follow theirs.
      platform::Status s = commit();
      if (s) s = MoveReplacing(path, to);
      if (!s) {
        failure = s;
        break;
      }
      ratio.push_back(r.RatioLine);
      margin.insert(margin.end(), r.MarginLines.begin(), r.MarginLines.end());
      ++out.Read;
    }
    if (batch.Due())
      if (auto s = commit(); !s) {
        failure = s;
        break;
      }
    // Events (Pause, Esc, other windows' saves), a batch open or not.
    PumpWindow(ui.Pump);
  }
  // What was read before a failure or a stop is written.
  failure.Keep(commit());
  // The heading goes in last, so a run without changes passes on an empty list and not a lone
  // heading.
  if (!margin.empty()) margin.insert(margin.begin(), "銘柄コード,銘柄,信用,旧信用");
  if (!out.Stopped && !failure) {
    platform::Transaction tx;
    platform::Status s = MeigaraListSave(list);
    if (s) s = tx.Commit();
    failure.Keep(s);
  }
  // Both reports are written even after a stop or a failure, so they cover the stocks that were
  // stored; Keep carries any error to the check below.
  failure.Keep(ReportReplace(reports + RatioReportName, ratio));
  failure.Keep(ReportReplace(reports + MarginReportName, margin));
  if (!failure) return failure;
  return out;
}
