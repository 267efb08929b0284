// F6: the second broker's saved handbook pages. Each page is one line of
// EUC-JP markup; it is cut into cells at its tags and read by its bracketed
// section headings into the stock's results rows, stock data and list entry.
#include <cmath>
#include <functional>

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
#include "util/jeuc.h"

using namespace resimport;

const char* const ImportDoneFolderName = "業績誌読込済";
const char* const ImportReportFolderName = "業績誌読込レポート";
const char* const OtherMarketFolderName = "他市場銘柄";
// Also a marker inside the text: a page that holds this phrase is an error page, and the folder
// read moves it into the folder of the same name without reading it.
const char* const PageErrorFolderName = "システムエラー";
const char* const MarginReportName = "貸借変更.txt";
const char* const RatioReportName = "自己比欠落.txt";

// The names are joined straight on, so DataFolder has to end with a slash.
std::string ResultsFetchFolder() { return DataFolder + "業績取得/"; }
std::string ResultsListFolder() { return DataFolder + "業績読込/"; }
std::string EquityRatioFolder() { return DataFolder + "自己資本比率取得/"; }

namespace {

// The publisher's word that opens the block with the issue, code and name.
const char* const kPublisherMark = "東洋経済";
// Stands before the code in a page's file name: Broker2PageName writes it and Broker2StartCodeOf
// looks for it.
const char* const kKihoWord = "業績誌";

// Pads with zeros to four digits, so 50 gives "0050"; a longer number stays as it is.
std::string Code4(int32_t code) {
  std::string s = std::to_string(code);
  while (s.size() < 4) s = "0" + s;
  return s;
}

// ---- cells ---------------------------------------------------------------------------
// The next cell: leading tags (each with the line feeds after it) dropped,
// then the trimmed text up to the next "<". Without a further "<" the cell
// is empty and the text stays.
std::string TagStrip(std::string& t) {
  // Tags that follow each other go in one step, so a cell with nothing between its tags is passed
  // over and the next text is returned, while a cell holding a blank gives an empty string. A tag
  // that is not closed ends the loop and stays in the text.
  while (Starts(t, "<")) {
    const size_t q = t.find('>');
    if (q == std::string::npos) break;
    size_t e = q + 1;
    while (e < t.size() && t[e] == '\n') ++e;
    t.erase(0, e);
  }
  const size_t p = t.find('<');
  if (p == std::string::npos) return "";
  std::string cell = Trim(t.substr(0, p));
  t.erase(0, p);
  return cell;
}
// For the last cell of a results row. At a closing span the row has no such cell, and TagStrip
// would run past the tag and take the label of the next row instead.
std::string TagSpanStrip(std::string& t) {
  if (Starts(t, "</span")) return "";
  return TagStrip(t);
}

bool IsZeroMark(const std::string& v) { return v == "‥" || v == "‥％" || v == "‥%"; }

// A bound of a dividend range or a plain dividend: "万" counts ten thousands.
double DividendEnd(NumberReader& num, const std::string& s) {
  // So "1.5万" gives 15000.
  if (Holds(s, "万")) return num.Float(Before(s, "万")) * 10000;
  return num.Float(s);
}
// Drops notes and commas and takes the middle of a range: "10～12" gives 11, and a range with an
// end of 0 gives 0. An empty cell or the mark ‥ also gives 0.
float DividendCell(NumberReader& num, std::string t) {
  if (Holds(t, "*")) t = After(t, "*");
  t = Before(t, "記");
  t = Before(t, "特");
  t = Trim(DelComma(t));
  if (Holds(t, "～")) {
    const double a = DividendEnd(num, Trim(Before(t, "～"))), b = DividendEnd(num, Trim(After(t, "～")));
    return (a != 0 && b != 0) ? static_cast<float>((a + b) / 2) : 0.0f;
  }
  if (Holds(t, "万")) return static_cast<float>(num.Float(Before(t, "万")) * 10000);
  if (t == "‥" || t.empty()) return 0;
  return static_cast<float>(num.Float(t));
}

// The headings that are passed over without reading a field.
const char* const kSkipSuffix[] = {"採用】",   "事業部】", "事業所】", "事務所】", "営業所】",  "出張所】", "営業部】",
                                   "本部】",   "本社】",   "支社】",   "本店】",   "支店】",    "支部】",   "センター】",
                                   "センタ】", "工場】",   "研究所】", "店舗】",   "施設】",    "拠点】",   "オフィス】"};
// These are compared as a whole, while the entries of kSkipSuffix may stand anywhere in the
// heading. Either way the section's text is left in place, and Read drops it when it cuts to the
// next heading.
const char* const kSkipHeadings[] = {
    "【決算】", "【設立】", "【上場】", "【特色】", "【連結事業】", "【本店(鹿島)】", "【本社(登記上)】", "【本部営業】",
    "【電子部】", "【東京店】", "【営業店】", "【東京ブランチ】", "【営業部(車両)】", "【生産部】", "【事務所・製作所】",
    "【事業所等】", "【営業推進部】", "【支店等】", "【営業所・出張所等】", "【営業所・サービスステーション】",
    "【宝塚事業場】", "【支局】", "【営業三部店】", "【ホームメイト店】", "【展示場】", "【事業場】", "【単独事業】",
    "【局】", "【事務局】", "【研究室】", "【開発室】", "【工場・テストラボ】", "【製造所】", "【教室】", "【分室】",
    "【工事所】", "【主要子会社】", "【総会予定日】", "【流通倉庫】", "【SS】", "【SC】", "【グループ】",
    "【グループホーム】", "【開発分室】", "【直営店】", "【ＦＣ店】", "【FC店】", "【飲食店】", "【ゲストハウス】",
    "【サロン】", "【レストラン】", "【ゴルフコース】", "【プラザ】", "【ゴルフ場】", "【学習塾】", "【カンパニー】",
    "【ステーション】", "【サービス・ステーション】", "【ヤード】", "【ショールーム】", "【スタジオ】", "【式場】",
    "【ホテル】", "【ＩＲ担当】", "【ＩＲ専用】", "【サテライト】", "【サイト(事業場)】", "【製油所】", "【鉱業所】",
    "【茂原鉱業所】", "【駐在所】", "【発電所】", "【精錬所】", "【製錬所】", "【中瀬製錬所】", "【製作所】",
    "【製作所他】", "【テクニカルＣ】", "【物流Ｃ】", "【第一技術室】", "【第二技術室】", "【東京分館】",
    "【研究・開発所】", "【連絡所】", "【倉庫】", "【加盟店】", "【給油所】", "【グループ給油所】", "【調達室】",
    "【営業】", "【テクノヤード】", "【養殖場】", "【技研】", "【資金】", "【資産】", "【融資】", "【顧客サポート】",
    "【グループ営業店】", "【モデルルーム】", "【住宅展示場】", "【営業所等】", "【試験場】", "【採卵農場】",
    "【吉橋プラント】", "【農場】", "【研究農場】"};

// Issues come out a quarter apart, so issue 3, found at k = 2, gives 1 + 3 * 2 = month 7. Digits
// of both widths are taken; 0 means the number was not recognised.
int32_t IssueMonth(const std::string& n) {
  const std::string t = Trim(n);
  const char* half[] = {"1", "2", "3", "4"};
  const char* wide[] = {"１", "２", "３", "４"};
  for (int k = 0; k < 4; ++k)
    if (t == half[k] || t == wide[k]) return 1 + 3 * k;
  return 0;
}

// The issue text "2024年第2集" -> first day of month 4 of 2024.
platform::Result<int32_t> IssueDateOf(const std::string& issue) {
  const std::string y = Trim(Before(issue, "年"));
  int32_t year = 0;
  // A year that is no number or lies outside 1900 to 2100 refuses the issue, as this date goes
  // into the forecast rows.
  if (!Holds(issue, "年") || !TryStrToInt(y, year) || year < 1900 || year > 2100)
    return platform::Status::Error("発行号「" + issue + "」が読めません。");
  std::string rest = After(issue, "年");
  // 第 takes two bytes in Shift-JIS; without it "第2集" becomes "2集".
  rest = DropSjisBytes(rest, 2);
  const int32_t month = IssueMonth(Before(rest, "集"));
  if (month == 0 || !Holds(rest, "集")) return platform::Status::Error("発行号「" + issue + "」が読めません。");
  return EncodeDay(year, month, 1);
}

// Reads one page for one stock. The text t is eaten from the front: Read finds a heading, Dispatch
// picks its section, and the section cuts off its cells. Values go straight into MeigaraData,
// MeigaraList[index] and GyosekiBuf, which the caller must have loaded for this stock. A page that
// fails halfway leaves them partly changed, so the caller has to discard them. Number failures
// gather in num and are tested after the sections.
struct Page {
  Page(std::string text, std::string f, int32_t code, int32_t idx, Broker2Run& r, const KihoUi* u)
      : t(std::move(text)), file(std::move(f)), fileCode(code), index(idx), run(r), ui(u) {}
  std::string t;
  std::string file;
  int32_t fileCode = 0;
  int32_t index = 0;
  Broker2Run& run;
  const KihoUi* ui;
  // Corner of the drawing area, which Draw adds to each position; it stays 0 when there is no
  // window.
  int X = 0, Y = 0;
  std::string heading;
  // True until the rows have been sorted, by Closing or at the end of Read, so that this happens
  // once.
  bool pending = true;
  // bps and renEmp carry the figures of 【配当】 and 【従業員】 to Finance, which writes them into the
  // rows. Those sections therefore have to stand before 【財務】 on the page.
  double bps = 0;
  int32_t renEmp = 0;
  // Last row filled in each half of GyosekiBuf: s for the single results in rows 1 to 100, r for
  // the consolidated ones in 101 to 200. The values 0 and 100 mean none yet.
  int32_t s = 0, r = 100;
  // The margin kind before the page changes it, for the report line in Shares.
  uint8_t oldTorihiki = 0;
  std::string name;
  Broker2PageOutcome out;
  NumberReader num;

  MeigaraDataRecordType& D() { return MeigaraData; }
  MeigaraRecordType& E() { return MeigaraList[index]; }
  // The money unit of this page's 【財務】 and 【キャッシュフロー】: 1 millions,
  // 100 hundreds of millions; a page that names none is in millions (never
  // the unit of the page before).
  int moneyUnit = 0;
  int Unit() const { return moneyUnit == 0 ? 1 : moneyUnit; }
  void Draw(int x, int y, const std::string& text) {
    if (ui && ui->Draw) ui->Draw(X + x, Y + y, text);
  }
  std::string Cell() { return TagStrip(t); }

  // ---- sections --------------------------------------------------------------------
  void Industry() {
    // An empty cell or a code that IndustryNo does not know keeps the stored industry.
    const std::string f = Cell();
    if (f.empty()) return;
    const int32_t code = num.Int(f);
    if (num.Failed()) return;
    if (auto no = IndustryNo(code)) D().Gyosyu = *no;
  }
  void Employees() {
    const std::string f = Cell();
    // The figure between the mark and the next 名, so "連1,234名" gives 1234. A missing mark or a
    // dash gives 0.
    auto count = [&](const char* mark) -> int32_t {
      if (!Holds(f, mark)) return 0;
      const std::string n = Trim(DelComma(Before(After(f, mark), "名")));
      if (n == "‥" || n == "―") return 0;
      return num.Int(n);
    };
    renEmp = count("連");
    // the single count is read too (a malformed one refuses the page) but
    // nothing keeps it: the results hold the consolidated count only
    (void)count("単");
  }
  void Shares() {
    std::string f = Cell();
    f = Holds(f, "　") ? After(f, "　") : DropSjisBytes(f, 1);
    if (Holds(f, "千株")) {
      // The count stays in thousands of shares, as printed; CashFlows relies on that when it
      // divides by it.
      D().HakkoKabusu = num.Int(Before(f, "千株"));
      f = After(f, "千株");
    } else {
      D().HakkoKabusu = 0;
    }
    f = AfterOr(f, "単位");
    const int32_t unit = num.Int(Before(f, "株"));
    if (num.Failed()) return;
    // Tani has 16 bits. A larger unit refuses the page instead of being stored with its upper bits
    // cut off.
    if (unit < 0 || unit > 65535) return num.Fail(Before(f, "株"));
    E().Tani = static_cast<uint16_t>(unit);
    f = After(f, "株");
    // The order decides when several words occur: 貸借 comes before 現物 and 信用.
    if (Holds(f, "貸借")) E().Torihiki = MarginSet(E().Torihiki, 2);
    else if (Holds(f, "現物")) E().Torihiki = MarginSet(E().Torihiki, 1);
    else if (Holds(f, "信用")) E().Torihiki = MarginSet(E().Torihiki, 4);
    else {
      // The column line goes in once, ahead of the first entry. A page without any of the three
      // words is reported, and its entry loses bit 2 while the other bits stay.
      if (run.MarginReport.empty()) run.MarginReport.push_back("銘柄コード,銘柄,旧信用,信用");
      run.MarginReport.push_back("[の表示がない時," + f + "," + std::to_string(fileCode) + "," + E().Name.Get() + "," +
                                 MarginText(oldTorihiki) + ",=>,");
      E().Torihiki = static_cast<uint8_t>(E().Torihiki & ~2);
    }
    // Market value in millions of yen.
    f = After(f, "時価総額");
    // Stays 0 when the text names neither unit or shows a dash, and that 0 is stored too.
    double millions = 0;
    if (Holds(f, "億")) {
      std::string v = Trim(DelComma(Before(f, "億円")));
      if (!(Holds(v, "―") || Holds(v, "?"))) {
        if (Holds(v, "　")) v = Trim(After(v, "　"));
        // One 億 is 100 millions: "1,234億円" gives 123400 and "12.5億円" gives 1250. A figure with a
        // point is read as a fraction and cut to whole millions after the multiplication.
        if (!v.empty()) millions = Holds(v, ".") ? std::trunc(num.Float(v) * 100) : double(num.Int(v)) * 100;
      }
    } else if (Holds(f, "兆")) {
      std::string v = Trim(DelComma(Before(f, "兆")));
      if (v != "―") {
        if (Holds(v, "　")) v = Trim(After(v, "　"));
        // One 兆 is a million millions, so "2.5兆" gives 2500000.
        if (!v.empty()) millions = std::trunc(num.Float(v) * 1000000);
      }
    }
    JikaSogakuSetMillions(D(), millions);
  }
  // Stores a percentage. A figure with a percent sign is taken as printed, one without is a
  // fraction, so 0.25 becomes 25. For the foreign holding, a cell with an escaped less-than sign
  // leaves the stored value unchanged.
  void Ratio(float& field, bool foreign) {
    const std::string v = Trim(DelSubStr(Cell(), "\t"));
    if (foreign && Holds(v, "&lt;")) return;
    if (v.empty() || IsZeroMark(v) || (foreign && (v == "-" || v == "－"))) field = 0;
    else if (Holds(v, "％")) field = static_cast<float>(num.Float(Before(v, "％")));
    else if (Holds(v, "%")) field = static_cast<float>(num.Float(Before(v, "%")));
    else field = static_cast<float>(num.Float(v) * 100);
  }
  void Results() {
    r = 100;
    s = 0;
    std::string sec;
    const size_t k = t.find("【");
    // The section needs a following heading as its end; without one no row is read and the text
    // stays.
    if (k == std::string::npos) return;
    sec = Trim(t.substr(0, k));
    t.erase(0, k);
    while (!sec.empty() && !num.Failed()) {
      if (Holds(sec, "&nbsp;")) sec = After(sec, "&nbsp;");
      const size_t lt = sec.find('<');
      if (lt == std::string::npos) break;
      std::string label = Trim(sec.substr(0, lt));
      if (label.empty()) break;
      sec.erase(0, lt);
      int32_t e = 0;
      // 連 sends a row to the consolidated half, and so does ◎ unless 単 is there too; 単 alone sends
      // it to the single half. A label with none of them keeps e at 0 and the row is passed over.
      if (Holds(label, "連") || (!Holds(label, "単") && Holds(label, "◎"))) {
        label = Holds(label, "連") ? After(label, "連") : After(label, "◎");
        if (r < 200) e = ++r;  // rows beyond the half are dropped
        else e = -1;
      } else if (Holds(label, "単")) {
        label = After(label, "単");
        if (s < 100) e = ++s;
        else e = -1;
      }
      if (e <= 0) {
        // A row that is not kept must give up the same cells as a kept one, or the next label
        // would be looked for in the middle of this row.
        for (int c = 0; c < 5; ++c) (void)TagStrip(sec);
        if (Starts(sec, "</span>")) sec.erase(0, 7);
        (void)TagSpanStrip(sec);
        continue;
      }
      ++run.RowCount;
      GyosekiRecordType& row = GyosekiBuf[e];
      // A forecast row carries the issue date as its kind, an actual one starts with 4. This is
      // why the folder read looks for the issue before it reads any page.
      if (Holds(label, "予")) {
        label = Before(label, "予");
        row.Kubun = static_cast<uint16_t>(run.IssueDate);
      } else {
        row.Kubun = 4;
      }
      // Notes after ※ or * and the sign 変 are taken off, so that year and month alone are left
      // around the point.
      label = DelSubStr(Before(Before(label, "※"), "*"), "変");
      const int32_t yy = num.Int(Before(label, "."));
      const int32_t m = num.Int(After(label, "."));
      // Two-digit years below 50 belong to 2000: 24 gives 2024, 98 gives 1998.
      const int year = yy < 50 ? 2000 + yy : 1900 + yy;
      if (num.Failed()) return;
      const int32_t first = (m >= 1 && m <= 12 && yy >= 0 && yy < 100) ? EncodeDay(year, m, 1) : 0;
      if (first == 0) return num.Fail(label);
      // A period is held as the last day of its month, so "24.3" becomes 31 March 2024.
      row.Kessanki = static_cast<uint16_t>(MonthLastDay(first));
      // Another actual row directly after it turns the previous 4 into 2, so three actual rows in
      // a row end as 2, 2, 4. Finance finds the latest actual result by that 4. The first row of a
      // half has no row before it.
      if (row.Kubun == 4 && e != 1 && e != 101) {
        uint16_t& prev = GyosekiBuf[e - 1].Kubun;
        if (prev == 4) prev = 2;
        else if (prev == 5) prev = 3;
        else if (prev == 6) prev = 1;
        else if (prev == 7) prev = 8;
      }
      std::string c[6];
      // The six cells are sales, one that is read but not stored, ordinary profit, net profit,
      // earnings per share and dividend. The dividend comes last, behind an optional closing span,
      // and may be missing.
      for (int q = 0; q < 5; ++q) c[q] = DelSubStr(TagStrip(sec), " ");
      if (Starts(sec, "</span>")) sec.erase(0, 7);
      c[5] = DelSubStr(TagSpanStrip(sec), " ");
      const std::string sales = DelSubStr(c[0], "変");
      row.Uriage = (sales.empty() || sales == "‥" || sales == "―") ? 0 : num.Int(sales);
      row.Keijo = (c[2].empty() || c[2] == "‥") ? 0 : num.Int(c[2]);
      row.Rieki = (c[3].empty() || c[3] == "‥") ? 0 : num.Int(c[3]);
      row.Eps = (c[4].empty() || c[4] == "‥") ? 0.0f : static_cast<float>(num.Float(c[4]));
      row.Haitou = DividendCell(num, c[5]);
      Draw(10, 30, std::to_string(run.RowCount) + ": " + heading + Spaces(20));
    }
  }
  void Bps() {
    if (Holds(t, "予想配当利回:")) t = After(t, "予想配当利回:");
    // The five Shift-JIS bytes after the word are dropped as well, so that the next cell is the
    // one with the value.
    if (Holds(t, "BPS")) t = DropSjisBytes(After(t, "BPS"), 5);
    std::string c = Cell();
    bool marked = false;
    for (const char* m : {"連", "単", "◎"})
      if (Holds(c, m)) {
        c = After(c, m);
        marked = true;
        break;
      }
    // Without a mark both bps and the stored figure stay as they were.
    if (!marked) return;
    if (Holds(c, "中")) c = After(c, "中");
    // The value stands between the escaped greater-than sign that closes the period and the
    // bracket that follows it.
    const std::string v = Trim(DelComma(DelSubStr(Between(c, "&gt;", "("), "&nbsp;")));
    bps = (v == "―" || v == "‥" || v.empty()) ? 0 : num.Float(v);
    D().Bps = Trunc32(bps);
    Draw(500, 595 - Y, "一株資産 " + std::to_string(D().Bps));
  }
  // A money value of the financial section, in millions.
  int32_t Money(const std::string& raw, bool retained, bool dots) {
    // Marks for a missing figure give 0. Under a unit of 100, a printed 12 becomes 1200 millions.
    // Retained earnings may have a decimal point; the fraction is cut before the unit is applied.
    const std::string v = Trim(DelComma(raw));
    if (Holds(v, "―") || Holds(v, "?") || (dots && Holds(v, "‥")) || v.empty()) return 0;
    const double n = retained && Holds(v, ".") ? std::trunc(num.Float(v)) : double(num.Int(v));
    return Trunc32(n * Unit());
  }
  // Expects its lines in a fixed order: total assets, equity, equity ratio, capital, retained
  // earnings, debt. One label is taken per step, and its value cell goes with it just when the
  // label matches.
  void Finance() {
    std::string h = Cell();
    if (h == "内容") h = Cell();
    h = DelSubStr(h, "&lt;");
    const std::string unit = After(h, "&gt;");
    if (Holds(unit, "百万")) moneyUnit = 1;
    else if (Holds(unit, "億円")) moneyUnit = 100;
    std::string label = Cell();
    if (Holds(label, "総資産")) D().SouShisanCur = Money(Cell(), false, false);
    label = Cell();
    // The ratio's label contains the same words, so 比率 is ruled out here.
    if ((Holds(label, "株主資本") || Holds(label, "株主持分")) && !Holds(label, "比率"))
      D().KabunushiShihonCur = Money(Cell(), false, false);
    label = Cell();
    if (Holds(label, "株主資本比率") || Holds(label, "株主持分比率")) {
      std::string v = Trim(Cell());
      // A ratio means nothing without positive equity, so it is stored as 0 then. The equity
      // tested is the one read in the step before.
      if (Holds(v, "―") || Holds(v, "?") || v.empty() || D().KabunushiShihonCur <= 0) D().JikoShihonHi = 0;
      else D().JikoShihonHi = static_cast<float>(num.Float(Holds(v, "%") ? DelSubStr(v, "%") : DelSubStr(v, "％")));
    }
    label = Cell();
    if (Holds(label, "資本金")) {
      const std::string v = Trim(DelComma(Cell()));
      // Widened to 64 bits before the multiplication, since a large figure times 100 would not fit
      // in 32.
      const int64_t millions =
          (Holds(v, "―") || Holds(v, "?") || v.empty()) ? 0 : int64_t(num.Int(v)) * Unit();
      const int32_t stored = Hundreds32700(millions);
      D().Shihonkin = stored;
      // Walks the whole half, not just the rows up to s or r, and fills the latest actual row and
      // this issue's forecasts. A period of 0 marks an empty row.
      auto fill = [&](int32_t a, int32_t b) {
        for (int32_t i = a; i <= b; ++i) {
          GyosekiRecordType& row = GyosekiBuf[i];
          if (row.Kessanki == 0) continue;
          // The test of the issue date against 0 keeps rows of kind 0 from passing as forecasts
          // when no page has named the issue.
          if (row.Kubun != 4 && !(run.IssueDate != 0 && row.Kubun == run.IssueDate)) continue;
          row.Bps = Trunc32(bps);
          row.Shihonkin = stored;
          row.Shainsu = Hundreds32700(renEmp);
          row.JikoShihonHi = D().JikoShihonHi;
        }
      };
      fill(101, 200);
      fill(1, 100);
    }
    label = Cell();
    if (Holds(label, "利益剰余金")) D().RiekiJouyoCur = Money(Cell(), true, true);
    label = Cell();
    if (Holds(label, "有利子負債")) D().YuurishiFusaiCur = Money(Cell(), false, true);
    Draw(50, 180 + 260, "総資産:" + std::to_string(D().SouShisanCur) + "  資本金:" + std::to_string(D().Shihonkin));
  }
  // With a percent sign the figure is taken as printed, without one it is a fraction: "8.5%" gives
  // 8.5 and "0.25" gives 25. A forecast cell first loses its signs 予, 連 and 単.
  float Percent(std::string v, bool next, bool nextRoa) {
    v = DelComma(DelSubStr(v, "&nbsp;"));
    if (next) v = DelSubStr(DelSubStr(DelSubStr(v, "予"), "連"), "単");
    v = Trim(v);
    if (v.empty()) return 0;
    if (Holds(v, "―") || Holds(v, "‥") || (!nextRoa && Holds(v, "?"))) return 0;
    if (Holds(v, "％")) return static_cast<float>(num.Float(DelSubStr(v, "％")));
    if (Holds(v, "%")) return static_cast<float>(num.Float(DelSubStr(v, "%")));
    return static_cast<float>(num.Float(v) * 100);
  }
  // The cells of 【指標等】 name their unit themselves, so moneyUnit plays no part: "15億" gives 1500
  // millions, and a figure without 億 is taken as it stands.
  int32_t Oku(std::string v, bool next, bool keepInt, bool emptyZero) {
    v = DelComma(DelSubStr(v, "&nbsp;"));
    if (next) v = DelSubStr(DelSubStr(DelSubStr(v, "予"), "連"), "単");
    double f = 1;
    if (Holds(v, "億")) {
      v = DelSubStr(v, "億");
      f = 100;
    }
    v = Trim(v);
    if (Holds(v, "―") || Holds(v, "?") || Holds(v, "‥")) return 0;
    if (v.empty()) {
      if (!emptyZero) num.Fail(v);
      return 0;
    }
    const double n = keepInt && Holds(v, ".") ? std::trunc(num.Float(v)) : double(num.Int(v));
    return Trunc32(n * f);
  }
  void Indicators() {
    // The section is cut out up to the cash flow heading, so reading too many cells here cannot
    // eat into CashFlows. If that heading is missing, the rest of the page belongs to this section
    // and reading ends with it.
    const size_t k = t.find("【キャッシュフロー】");
    std::string sec = k == std::string::npos ? t : t.substr(0, k);
    t = k == std::string::npos ? std::string() : t.substr(k);
    std::string h = TagStrip(sec);
    if (h == "内容") (void)TagStrip(sec);
    MeigaraDataRecordType& d = D();
    std::string label = TagStrip(sec);
    if (Holds(label, "ROE")) {
      d.RoeCur = Percent(TagStrip(sec), false, false);
      d.RoeNext = Percent(TagStrip(sec), true, false);
    }
    label = TagStrip(sec);
    if (Holds(label, "ROA")) {
      d.RoaCur = Percent(TagStrip(sec), false, false);
      d.RoaNext = Percent(TagStrip(sec), true, true);
    }
    label = TagStrip(sec);
    if (Holds(label, "調整１株益")) {
      const std::string v = Trim(DelComma(DelSubStr(DelSubStr(TagStrip(sec), "&nbsp;"), "円")));
      // This figure is just shown on the screen; no field keeps it.
      Draw(250, 180 + 300, "調整１株益:" + ((v == "―" || Holds(v, "?") || v.empty()) ? std::string("0") : v));
    }
    label = TagStrip(sec);
    if (Holds(label, "最高純益")) {
      (void)TagStrip(sec);
      (void)TagStrip(sec);
    }
    const struct {
      const char* name;
      int i;
      bool keepInt;
    } money[] = {{"設備投資", 0, true}, {"減価償却", 1, false}, {"研究開発", 2, false}};
    // The index i is the slot in SetubiCur and SetubiNext. A label that does not match is used up,
    // but its value cells are not.
    for (const auto& m : money) {
      label = TagStrip(sec);
      if (!Holds(label, m.name)) continue;
      d.SetubiCur[m.i] = Oku(TagStrip(sec), false, m.keepInt, true);
      d.SetubiNext[m.i] = Oku(TagStrip(sec), true, m.keepInt, true);
    }
  }
  // The second figure of a line stands in brackets, which are removed: "(1,234)" gives 1234 and
  // "(-500)" gives -500. For cash without brackets the minus sign is removed as well.
  int32_t Cash(std::string v, bool second, bool cash) {
    v = Trim(DelComma(DelSubStr(v, "&nbsp;")));
    if (Holds(v, "―") || Holds(v, "?") || IsZeroMark(v) || v.empty() || (cash && Holds(v, "‥"))) return 0;
    if (second) {
      if (cash && !Holds(v, "(")) v = DelSubStr(v, "-");
      v = DelSubStr(DelSubStr(v, "("), ")");
    }
    return Trunc32(double(num.Int(v)) * Unit());
  }
  void CashFlows() {
    MeigaraDataRecordType& d = D();
    std::string h = Cell();
    if (h == "内容") h = Cell();
    if (Holds(h, "百万円")) moneyUnit = 1;
    else if (Holds(h, "億円")) moneyUnit = 100;
    // The second cell of each line goes into the fields CfNext and GenkinNext, through the pointer
    // prev.
    struct Flow {
      const char* name;
      int32_t* cur;
      int32_t* prev;
    } flows[] = {{"営業CF", &d.CfCur[0], &d.CfNext[0]},
                 {"投資CF", &d.CfCur[1], &d.CfNext[1]},
                 {"財務CF", &d.CfCur[2], &d.CfNext[2]},
                 {"現金等", &d.GenkinCur, &d.GenkinNext}};
    bool cash = false;
    for (const Flow& f : flows) {
      const std::string label = Cell();
      if (!Holds(label, f.name)) continue;
      const bool isCash = std::string(f.name) == "現金等";
      *f.cur = Cash(Cell(), false, isCash);
      const std::string second = Cell();
      // An investing figure that comes without brackets is stored as 0.
      if (std::string(f.name) == "投資CF" && !Holds(second, "(")) *f.prev = 0;
      else *f.prev = Cash(second, true, isCash);
      cash = cash || isCash;
    }
    // Needs the share count, the BPS and the equity ratio, so 【株式】, 【配当】 and 【財務】 must have been
    // read by now.
    if (cash) {
      // Cash and liabilities per share and the price to net cash; a division
      // by zero stores 0 and leaves the rest of the chain.
      if (d.HakkoKabusu == 0) {
        d.IchikabuGenkin = 0;
      } else {
        // Millions of yen times 1000 over thousands of shares gives yen per share: cash of 5000
        // and 10000 thousand shares give 500 yen.
        d.IchikabuGenkin = static_cast<float>(double(d.GenkinCur) * 1000 / d.HakkoKabusu);
        const double j = d.JikoShihonHi * 0.01;
        if (j == 0) {
          d.IchikabuFusai = 0;
        } else {
          // Bps / j is the total assets per share, and the part that is not equity is the
          // liabilities. A BPS of 1000 at 40 percent gives 2500 * 0.6 = 1500 yen. With 500 yen of
          // cash the net is -1000, and a price of 800 gives a PnCR of -0.8.
          d.IchikabuFusai = static_cast<float>(d.Bps / j * (1 - j));
          const double net = double(d.IchikabuGenkin) - d.IchikabuFusai;
          E().PnCR = net == 0 ? 0.0f : static_cast<float>(E().Jika / net);
        }
      }
    }
    // A missing BPS from the stored rows of the same period and kind.
    for (int32_t k = 1; k <= s; ++k)
      if (GyosekiBuf[k].Bps == 0)
        for (int32_t i = 100; i > s; --i)
          if (Same(i, k) && GyosekiBuf[i].Bps != 0) {
            GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
            break;
          }
    for (int32_t k = 101; k <= r; ++k) {
      if (GyosekiBuf[k].Bps != 0) continue;
      // The last consolidated row takes over the BPS of the row before it, which this loop has
      // already filled where it could. The stored rows are not searched for it.
      if (k == r && k > 101) {
        GyosekiBuf[k].Bps = GyosekiBuf[k - 1].Bps;
        continue;
      }
      for (int32_t i = 200; i > r; --i)
        if (Same(i, k) && GyosekiBuf[i].Bps != 0) {
          GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
          break;
        }
    }
  }
  bool Same(int32_t a, int32_t b) const {
    return GyosekiBuf[a].Kessanki == GyosekiBuf[b].Kessanki && GyosekiBuf[a].Kubun == GyosekiBuf[b].Kubun;
  }
  void Closing() {
    if (!pending) return;
    // Looks from the top of the half down to the page's own rows and fills just the fields that
    // are 0. The search goes on after a match, so BPS and dividend can come from different rows.
    auto fill = [&](int32_t from, int32_t to, int32_t top, int32_t stop) {
      for (int32_t k = from; k <= to; ++k)
        for (int32_t i = top; i > stop; --i) {
          if (!Same(i, k)) continue;
          if (GyosekiBuf[k].Bps == 0) GyosekiBuf[k].Bps = GyosekiBuf[i].Bps;
          if (GyosekiBuf[k].Haitou == 0) GyosekiBuf[k].Haitou = GyosekiBuf[i].Haitou;
        }
    };
    // Done before the sorting, because s and r describe where the page's rows stand now.
    fill(1, s, 100, s);
    fill(101, r, 200, r);
    SortTidyBoth();
    pending = false;
  }

  // ---- the page --------------------------------------------------------------------
  void Dispatch(bool& ended) {
    using Fn = std::function<void()>;
    // Headings here must match exactly. One that is in neither this table nor the skip lists loses
    // its first cell. 【ご注意】 closes the page: it completes the rows and ends the loop in Read.
    const struct {
      const char* heading;
      Fn run;
    } table[] = {
        {"【業種コード】", [this] { Industry(); }},
        {"【業種名】", [this] { (void)Cell(); }},
        {"【従業員】", [this] { Employees(); }},
        {"【株式】", [this] { Shares(); }},
        {"【外国人持株比率】", [this] { Ratio(D().GaikokuHi, true); }},
        {"【浮動株比率】", [this] { Ratio(D().FudoKabuHi, false); }},
        {"【投資信託持株比率】", [this] { Ratio(D().ToushinHi, false); }},
        {"【特定株比率】", [this] { Ratio(D().TokuteiKabuHi, false); }},
        {"【業績】", [this] { Results(); }},
        {"【配当】", [this] { Bps(); }},
        {"【財務】", [this] { Finance(); }},
        {"【指標等】", [this] { Indicators(); }},
        {"【キャッシュフロー】", [this] { CashFlows(); }},
        {"【注記】", [this] { heading = Cell(); }},
        {"【ご注意】", [this, &ended] {
           Closing();
           ended = true;
         }},
    };
    for (const auto& e : table)
      if (heading == e.heading) {
        e.run();
        return;
      }
    for (const char* h : kSkipHeadings)
      if (heading == h) return;
    for (const char* sfx : kSkipSuffix)
      if (Holds(heading, sfx)) return;
    (void)Cell();
  }

  void Read() {
    // Taken before any section runs, as Shares overwrites the entry.
    oldTorihiki = E().Torihiki;
    if (Holds(t, kPublisherMark)) {
      t = DropSjisBytes(After(t, kPublisherMark), 2);
      (void)Cell();  // the issue, taken before the run
      out.NamedIssue = true;
      if (ui) resimport::PumpWindow(ui->Pump);
    }
    const std::string codeCell = Cell();
    out.PageCode = fileCode;
    // An empty code cell counts as the code in the file name.
    if (!codeCell.empty()) out.PageCode = num.Int(codeCell);
    if (num.Failed()) return;
    if (out.PageCode != fileCode) {
      // The page's own code never picks what is written: another stock's page is not read.
      out.OtherCode = true;
      return;
    }
    name = DelSubStr(Cell(), "　");
    // A page without a name is skipped before anything has been written to the stock.
    if (name.empty()) {
      out.Skipped = true;
      return;
    }
    // The limit counts Shift-JIS bytes, so 23 full-width characters fit.
    name = platform::CutToSjisBytes(name, 46);
    D().Name.Set(name);
    E().Name.Set(name);
    CurMeigaraName = name;
    Draw(10, 10, file + "      " + std::to_string(index) + ": " + std::to_string(fileCode) + "  " + name + Spaces(42));
    (void)Cell();
    // The entry date is set on pages that name the issue, until the folder read has accepted one
    // such page and sets IssueTaken.
    if (out.NamedIssue && !run.IssueTaken) D().GyosekiNyuryokubi = static_cast<uint16_t>(run.IssueDate);
    bool ended = false;
    while (!t.empty() && !ended && !num.Failed()) {
      const size_t before = t.size();
      const std::string headingBefore = heading;
      // Whatever the section before left unread is dropped here, so a section that takes too few
      // cells does not disturb the next one.
      if (const size_t k = t.find("【"); k != std::string::npos) t.erase(0, k);
      if (const size_t k = t.find("】"); k != std::string::npos) {
        heading = Trim(t.substr(0, k + std::string("】").size()));
        t.erase(0, k + std::string("】").size());
      }
      Draw(10, 30, std::to_string(run.RowCount) + ": " + heading + Spaces(30));
      Dispatch(ended);
      if (t.size() == before && heading == headingBefore) break;  // no progress: the text is used up
    }
    // A page without 【ご注意】 is sorted here, without the filling from stored rows that Closing does.
    if (pending && !num.Failed()) {
      SortTidyBoth();
      pending = false;
    }
  }
};

}  // namespace

std::string Broker2PageName(int32_t code) { return std::string(kKihoWord) + Code4(code) + ".txt"; }

platform::Result<int32_t> Broker2StartCodeOf(const std::string& picked) {
  const std::string name = platform::PathLeaf(picked);
  // Takes the four characters after the word, so "業績誌7203.txt" gives 7203.
  const std::string digits = FirstChars(After(name, kKihoWord), 4);
  int32_t v = 0;
  if (!Holds(name, kKihoWord) || !TryStrToInt(digits, v))
    return platform::Status::Error("ファイル名「" + name + "」に銘柄コードがありません。");
  return v;
}

platform::Result<std::string> Broker2PageText(const std::string& path) {
  std::string bytes;
  if (auto s = platform::ReadWholeFile(path, bytes); !s) return s;
  // The page is the first line; everything from the first carriage return on is dropped before the
  // conversion.
  const size_t cr = bytes.find('\r');
  if (cr != std::string::npos) bytes.resize(cr);
  return platform::SjisToUtf8(EucToSjis(bytes));
}

platform::Result<std::optional<int32_t>> Broker2IssueOf(const std::string& pageUtf8) {
  // A page without the publisher's word is no error and gives an empty value; an issue text that
  // cannot be read is one.
  if (!Holds(pageUtf8, kPublisherMark)) return std::optional<int32_t>();
  std::string t = DropSjisBytes(After(pageUtf8, kPublisherMark), 2);
  const std::string issue = TagStrip(t);
  auto d = IssueDateOf(issue);
  if (!d) return d.status();
  return std::optional<int32_t>(d.Value());
}

platform::Result<Broker2PageOutcome> Broker2PageRead(const std::string& pageUtf8, const std::string& file,
                                                     int32_t fileCode, int32_t index, Broker2Run& run,
                                                     const KihoUi* ui) {
  Page p(pageUtf8, file, fileCode, index, run, ui);
  if (ui) {
    // The drawing area is the middle 80 percent of the window: a width of 1000 leaves 800 and
    // starts at 100.
    const int w = static_cast<int>(0.8 * ui->Width), h = static_cast<int>(0.8 * ui->Height);
    p.X = static_cast<int>((ui->Width - w) * 0.5);
    p.Y = static_cast<int>((ui->Height - h) * 0.5);
  }
  p.Read();
  if (p.num.Failed()) return NumberMessage(file, fileCode, p.name, p.num.Text());
  return p.out;
}

platform::Status Broker2KihoFolderRead(const std::string& folderIn, int32_t start, const KihoUi& ui, ImportOutcome& out) {
  out = ImportOutcome{};
  const std::string F = platform::IncludeTrailingSlash(folderIn);
  if (auto s = MeigaraListLoad(); !s) return s;
  // Switched on for the run; the loop below stops once something sets it to 0, such as a cancel
  // handled while events are pumped.
  RunFlag = 1;
  const std::string done = F + ImportDoneFolderName + "/", errors = F + PageErrorFolderName + "/",
                    reports = F + ImportReportFolderName + "/";
  for (const std::string& dir : {done, errors, reports})
    if (auto s = platform::ForceDirectories(dir); !s) return s;
  const int w = static_cast<int>(0.8 * ui.Width), h = static_cast<int>(0.8 * ui.Height);
  const int x0 = static_cast<int>((ui.Width - w) * 0.5), y0 = static_cast<int>((ui.Height - h) * 0.5);
  auto draw = [&](int x, int y, const std::string& t) {
    if (ui.Draw) ui.Draw(x, y, t);
  };
  Broker2Run run;
  const platform::Result<FolderNames> listed = FolderNames::Of(F, "*.txt");
  if (!listed) return listed.status();
  const FolderNames& pages = listed.Value();
  // The issue comes first, from the first page that names it, so that no
  // forecast row is dated 0.
  for (int32_t code = std::max(start, 0); code <= 9998 && run.IssueDate == 0; ++code) {
    const std::string path = pages.Path(Broker2PageName(code));
    // Codes that are not in the stock list, or have no page in the folder, are passed over.
    if (MeigaraIndexSearch(code) == MeigaraNotFound || path.empty()) continue;
    auto text = Broker2PageText(path);
    if (!text) return text.status();
    if (Holds(text.Value(), PageErrorFolderName)) continue;
    auto issue = Broker2IssueOf(text.Value());
    if (!issue) return platform::Status::Error(Broker2PageName(code) + "：" + issue.status().Text());
    if (issue.Value()) run.IssueDate = *issue.Value();
  }
  // The stocks are written in batches; the margin report's lines and the
  // count of a batch stand only once it is written.
  StockBatch batch;
  size_t reportWritten = 0;
  int heldRead = 0;
  auto commit = [&]() -> platform::Status {
    // Whether the batch was written and whether an error occurred are reported separately: the
    // count and the report lines follow written, the status goes to the caller. An unwritten batch
    // loses its report lines.
    bool written = false;
    platform::Status s = batch.Commit(written);
    if (written) {
      reportWritten = run.MarginReport.size();
      out.Read += heldRead;
    } else {
      run.MarginReport.resize(reportWritten);
    }
    heldRead = 0;
    return s;
  };
  platform::Status failure;
  for (int32_t code = std::max(start, 0); code <= 9998; ++code) {
    if (RunFlag == 0) {
      out.Stopped = true;
      break;
    }
    const int32_t idx = MeigaraIndexSearch(code);
    if (idx == MeigaraNotFound) continue;
    const std::string path = pages.Path(Broker2PageName(code));
    if (path.empty()) continue;
    // A reference into the list, so it shows the changes that the page reading makes to this
    // entry.
    const MeigaraRecordType& e = MeigaraList[idx];
    CurMeigaraIndex = idx;
    CurMeigaraCode = e.Code;
    CurMeigaraSlot = e.Slot;
    draw(x0 + 10, y0 + 10, path + Spaces(40));
    auto text = Broker2PageText(path);
    if (!text) {
      failure = text.status();
      break;
    }
    if (text.Value().empty()) continue;
    if (Holds(text.Value(), PageErrorFolderName)) {
      if (auto s = MoveReplacing(path, errors + Broker2PageName(code)); !s) {
        failure = s;
        break;
      }
      continue;
    }
    // A real copy, taken before the page is read, from which a refused page's entry is put back.
    const MeigaraRecordType entryBefore = e;
    if (auto s = MeigaraDataLoad(e.Code); !s) {
      failure = s;
      break;
    }
    MeigaraDataRecordType& d = MeigaraData;
    // The stored figures are cleared so that a line missing from the page leaves 0 and not an old
    // value. Fields not cleared here, such as Bps or the industry, keep the stored value if the
    // page says nothing.
    d.SouShisanCur = d.KabunushiShihonCur = d.Shihonkin = d.RiekiJouyoCur = d.YuurishiFusaiCur = 0;
    d.JikoShihonHi = 0;
    d.RoeCur = d.RoeNext = d.RoaCur = d.RoaNext = 0;
    for (int k = 0; k < 3; ++k) d.SetubiCur[k] = d.SetubiNext[k] = d.CfCur[k] = d.CfNext[k] = 0;
    d.JikaSogakuBase = 0;
    d.GenkinCur = d.GenkinNext = 0;
    // Emptied first, so that no row of the previous stock can remain beside the ones loaded now.
    GyosekiClear(0, 200);
    uint8_t flags = 0;
    if (auto s = GyosekiRead(e.Code, e.Slot, flags); !s) {
      failure = s;
      break;
    }
    const size_t reportSize = run.MarginReport.size();
    auto page = Broker2PageRead(text.Value(), Broker2PageName(code), code, idx, run, &ui);
    // A refused page must leave no trace: its list entry and margin lines go back. MeigaraData and
    // GyosekiBuf need no such step, as they are loaded anew for the next stock. The file stays in
    // its folder.
    if (!page || page.Value().Skipped || page.Value().OtherCode) {
      MeigaraList[idx] = entryBefore;
      run.MarginReport.resize(reportSize);
      if (!page) {
        failure = page.status();
        break;
      }
      // A page of another stock is noted for the user and the run goes on, while a number that
      // cannot be read ends the run.
      if (page.Value().OtherCode)
        out.NotRead.push_back(Broker2PageName(code) + "（頁の銘柄コード " + std::to_string(page.Value().PageCode) + "）");
      continue;
    }
    ValuationEnd(idx);
    if (auto s = batch.Add(e.Code, e.Slot, idx, true, entryBefore, path, done + Broker2PageName(code)); !s) {
      // Nothing of the batch was written: its report lines go with it.
      MeigaraList[idx] = entryBefore;
      run.MarginReport.resize(reportWritten);
      heldRead = 0;
      failure = s;
      break;
    }
    // Set after the page has joined the batch, so a refused page does not use up the issue.
    if (page.Value().NamedIssue) run.IssueTaken = true;
    ++heldRead;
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
  // Follows the last commit, which has already cut the report to the lines of written batches.
  failure.Keep(ReportReplace(reports + MarginReportName, run.MarginReport));
  return failure;
}
