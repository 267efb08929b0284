/*
 * Prints the book grid held in a TamaPrintJob on A4 paper, as plain book, pair book, closing or
 * tax report. TamaPrintRangeFix settles the first and last row and the first page number, and
 * these must be set before TamaPrintRun, which sizes the duplex choice and the row loop from them.
 * TamaPrintRun then prepares the printer, opens the document and hands its page to a PrintRun,
 * which scales the columns to the paper and draws page headers, rows and rules. The job is the
 * shared state: the display mode flags in it steer titles, layout and lines per page, and the page
 * count is written back to it.
 */
#include "book/TamaPrint.h"

#include <algorithm>
#include <initializer_list>

#include "book/PrintFrame.h"
#include "book/TamaReport.h"
#include "book/TamaState.h"
#include "platform/Printer.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using namespace tamamode;

// Compares the whole trimmed cell, not a part of it, so a label with anything added before or
// after it does not match.
bool Is(const std::string& cell, std::initializer_list<const char*> texts) {
  const std::string t = Trim(cell);
  for (const char* s : texts)
    if (t == s) return true;
  return false;
}

// Half-width and full-width blanks removed.
std::string NoBlanks(const std::string& s) { return DelBlank(s); }

std::string PrintDate(int32_t d) {
  return "印刷日：" + std::to_string(YearOf(d)) + " 年 " + std::to_string(MonthOf(d)) + " 月 " +
         std::to_string(DayOf(d)) + " 日";
}

// Which layout the rows and headers take.
enum class Layout { Tax, Sub, Pair, Closing, Other };

// Draws one job on one canvas. Run must fix the scale s_ before a row is drawn, because Row and
// Off turn column units into dots with it; PageHeader works from the page size alone.
class PrintRun {
 public:
  // The first match decides the layout: Document comes before Zeimu, and both before the pair book
  // and the closings. A job with only the Haitou report flag has no layout of its own and takes
  // Pair, Closing or Other.
  PrintRun(TamaPrintJob& job, platform::Canvas& c, int pageW, int pageH)
      : job_(job), g_(job.grid), c_(c), W_(pageW), pageH_(pageH) {
    kind_ = TamaPrintKindOf(job);
    doc_ = job.dispMode & Document;
    if (doc_) layout_ = Layout::Sub;
    else if (job.dispMode & Zeimu) layout_ = Layout::Tax;
    else if (job.pair) layout_ = Layout::Pair;
    else if (job.dispMode & (Monthly | Yearly)) layout_ = Layout::Closing;
    else layout_ = Layout::Other;
  }

  // Draws all pages in one pass. y is the text position of the current row, and the row's frame
  // starts m dots above it, which is why the rules are drawn at y - m.
  void Run() {
    const bool report = job_.dispMode & Reports;
    // Pages wider than 4000 dots get a thicker pen, so lines do not become hairlines at high
    // resolution; reports use thinner lines than the book.
    c_.SetPenWidth(report ? (W_ > 4000 ? 2 : 1) : (W_ > 4000 ? 5 : 2));
    c_.SetFontName(kPrintFrameFont);
    c_.SetPenColor(platform::clBlack);
    c_.SetFontColor(platform::clBlack);
    c_.SetBrushStyle(platform::BrushStyle::Clear);
    const int lpp = job_.linesPerPage;
    const int x0 = 0, T = PrintTrunc(pageH_ * 0.03), B = PrintTrunc((pageH_ - 1) * 0.98);
    // The 3 extra heights hold the two above y0 and the heading row. With 5000 dots of page height
    // and 50 lines, the band of about 4750 dots gives rows of about 89. The last rule then falls a
    // little above B, and that slack takes up the small shifts for double lines.
    const int H = PrintTrunc(double(B - T) / double(lpp + 3));
    const int m = PrintTrunc(H * 0.25);
    int pageNo = job_.firstPageNo;
    job_.pages = 1;
    PageHeader(x0, W_, T, pageNo);
    // the print layout of the grid's columns and the scale
    TamaReportColumnsSet(g_, job_.dispMode | Printing);
    // The fixed units added here are a margin on top of the column widths, and they differ by
    // report. The widths must be read after TamaReportColumnsSet has set the print layout.
    int sum = doc_ ? 35 : (job_.dispMode & (Zeimu | Haitou)) ? 45 : -5;
    for (int col = 0; col < g_.ColCount(); ++col) sum += std::max(0, g_.ColWidth(col));
    s_ = sum > 0 ? static_cast<float>(W_) / static_cast<float>(sum) : 1.0f;
    // Each column advances by its width and 3 more: when that runs past the
    // page, the scale is narrowed so the table keeps its right edge.
    int units = 0;
    // This must count the same columns as Row draws, 0 to 32 and only the printed ones, or the
    // scale no longer fits the table.
    for (int col = 0; col <= 32 && col < g_.ColCount(); ++col)
      if (Printed(col)) units += g_.ColWidth(col) + 3;
    // For example, with W_ 6000 and a sum of 1000 the scale is 6; if the printed columns come to
    // 1065 units they would need 6390 dots, so the scale drops to 5996 / 1065, about 5.63. The 4
    // dots kept free leave room for the double right border.
    if (units > 0 && s_ * static_cast<float>(units) > static_cast<float>(W_ - 4))
      s_ = static_cast<float>(W_ - 4) / static_cast<float>(units);
    const int y0 = 2 * H + T;
    const int size = doc_ ? 5 : 7;
    c_.SetFontSize(size);
    Rule(x0, y0 - m);
    int y = PrintTrunc(y0 + 2);
    Rule(x0, y - m);
    Row(0, x0, W_, size, m, H, y);
    Rule(x0, y - m);
    const int start = job_.startLine, end = job_.endLine;
    int endMark = 0;
    // Flag 2 without flag 1 turns off the early end of the table at the 累計損益 and 元利計 rows below.
    const bool markOff = (job_.viewFlags & 2) && !(job_.viewFlags & 1);
    for (int J = start; J <= end; ++J) {
      const int n = J - start + 1;
      y += H;
      Row(J, x0, W_, size, m, H, y);
      Rule(x0, y - m);
      // Closes the table under the last row of a page that is not full; a full page gets its
      // closing rule in the page-turn step.
      if (J == end && n % lpp != 0) {
        y += H;
        Rule(x0, y - m);
      }
      // A second rule a tenth of a row lower makes a double line, under the heading for a page's
      // first row and at total rows. The shift stays in y, so the following rows move down with
      // it.
      if (n % lpp == 1 || TotalRow(J)) {
        y = PrintTrunc(y + H * 0.1);
        Rule(x0, y - m);
      }
      if (!markOff && Trim(g_.Cell(16, J)) == "累計損益") endMark = J;
      // The table ends early when 元利計 comes directly in the row after 累計損益, even if endLine lies
      // further down. Leaving the loop here also skips the page turn.
      if (endMark != 0 && J == endMark + 1 && Trim(g_.Cell(17, J)) == "元利計") {
        y += H;
        Rule(x0, y - m);
        break;
      }
      // A new page is opened only when rows remain, so 100 rows at 50 per page give two pages and
      // no empty third. The font size is set again because PageHeader leaves its own, and the
      // heading row is repeated.
      if (n % lpp == 0) {
        y += H;
        Rule(x0, y - m);
        if (J < end) {
          platform::Printer().NewPage();
          ++job_.pages;
          ++pageNo;
          PageHeader(x0, W_, T, pageNo);
          c_.SetFontSize(size);
          y = PrintTrunc(y0 + 2);
          Row(0, x0, W_, size, m, H, y);
          Rule(x0, y - m);
        }
      }
    }
    y = PrintTrunc(y + 2);
    Rule(x0, y - m);
  }

 private:
  void Rule(int x0, int y) { PrintFrameLine(c_, x0, y, W_, y); }
  // Both the scale in Run and the drawing in Row rely on this test. Column 1 is printed only in
  // the pair layout, and columns from 29 on only with linkDetail.
  bool Printed(int col) const {
    if (g_.ColWidth(col) <= 0) return false;
    if (col == 1 && layout_ != Layout::Pair) return false;
    return col < 29 || job_.linkDetail;
  }
  // The header's fixed offsets are dots of a 600 dpi printer: other
  // resolutions keep the same distances on paper.
  int Dots(int v) const { return PrintTrunc(static_cast<double>(v) * c_.PixelsPerInch() / 600.0); }
  void VRule(int x, int top, int H) { PrintFrameLine(c_, x, top, x, top + H); }

  // Says which rows get a double line. Labels are looked for in several columns because the
  // layouts place them differently.
  bool TotalRow(int J) const {
    const std::string& c1 = g_.Cell(1, J);
    const std::string& c2 = g_.Cell(2, J);
    const std::string& c3 = g_.Cell(3, J);
    const std::string& c4 = g_.Cell(4, J);
    if (Is(c3, {"決裁済収支", "当月収支"})) return true;
    if (Is(c4, {"未決裁値洗", "前月累計", "当月合計", "当月累計", "当月決裁", "当月値洗", "当月収支", "現物買未決裁",
                "信用買未決裁", "信用売未決裁"}))
      return true;
    // Here the label is spread over two neighbouring cells: 当月決 in column 2 and 裁 in column 3 read
    // together as 当月決裁, so both cells must match.
    if ((Is(c2, {"当月決"}) && Is(c3, {"裁"})) || (Is(c2, {"当月値"}) && Is(c3, {"洗"})) ||
        (Is(c2, {"当月収"}) && Is(c3, {"支"})))
      return true;
    if (Is(c1, {"当月収"}) && Is(c2, {"支"})) return true;
    return Is(g_.Cell(5, J), {"損益合計"}) || Is(g_.Cell(6, J), {"損益合計"});
  }

  int Off(double k) const { return PrintOffset(k, s_); }

  // The heading offset of a column.
  double HeadOffset(int col, int w) const {
    // Offsets are in column units, scaled by Off. Column 10 is missing from the cases because Row
    // places its heading itself.
    const bool pair = layout_ == Layout::Pair, taxSub = layout_ == Layout::Tax || layout_ == Layout::Sub;
    switch (col) {
      case 0: return 10;
      case 1: case 2: case 3: return 5;
      case 4: return 20;
      case 5: return 13;
      case 6: return 15;
      case 7: return 13;
      case 8: case 9: return 5;
      case 11: return layout_ == Layout::Tax ? 5 : layout_ == Layout::Sub ? 1 : pair ? 5 : 10;
      case 12:
        return layout_ == Layout::Tax ? 5 : layout_ == Layout::Sub ? 1 : pair ? 5 : layout_ == Layout::Closing ? 20 : 25;
      case 13: return layout_ == Layout::Tax ? 5 : layout_ == Layout::Sub ? 1 : pair ? 2 : 10;
      case 14: return pair ? 2 : 5;
      case 15: return pair ? 5 : 25;
      case 16: return pair ? 8 : 25;
      case 17: return pair ? 20 : 25;
      case 18: return pair ? 10 : 15;
      case 19: return taxSub ? 5 : 15;
      case 20: return 5;
      case 21: return pair ? 8 : layout_ == Layout::Closing ? 20 : 25;
      case 22: return taxSub ? 2 : pair ? 10 : 15;
      case 23: return taxSub ? 5 : pair ? 10 : 1;
      case 24: return 5;
      case 25: case 26: case 27: return pair ? 3 : 5;
      case 28: return taxSub ? 1 : pair ? 3 : 5;
      default: (void)w; return 8;
    }
  }

  // The data offset of a cell that is not a figure.
  double DataOffset(int col, int row, const std::string& t) const {
    const bool pair = layout_ == Layout::Pair;
    switch (col) {
      case 0: return 10;
      case 7: case 8: return 10;
      // The offset depends on the neighbour: the cell moves left when column 8 of the same row
      // says 時価.
      case 9: return Trim(g_.Cell(8, row)) == "時価" ? 10 : 20;
      case 10: case 11: return t == "時価総額" ? 10 : 1;
      case 12: return pair ? 10 : 1;
      case 13: return pair ? (t == "時価" ? 10 : 20) : 1;
      case 15: return !pair && t == "時価総額" ? 10 : 1;
      case 17: return t == "時価損益" ? 10 : t == "合計" ? 30 : 23;
      case 18: return t == "損益" ? 30 : t == "実損益" ? 25 : 18;
      case 19: case 25: case 27: case 28: return 18;
      case 24: return 5;
      case 29: case 30: case 31: case 32: return 18;
      default: return 1;
    }
  }

  // Draws one grid row, row 0 being the heading, with x moving along the left edges of the
  // columns. A column's step must stay in line with the units Run counted, or the cells run past
  // the right border.
  void Row(int r, int x0, int xRight, int size, int m, int H, int y) {
    const int top = y - m;
    int x = x0 + 1;
    VRule(x, top, H);
    // The left border is a double line, except in the Document print.
    if (!doc_) {
      x = x0 + 3;
      VRule(x, top, H);
    }
    for (int col = 0; col <= 32 && col < g_.ColCount(); ++col) {
      const int w = g_.ColWidth(col);
      if (!Printed(col)) continue;
      const int advance = PrintTrunc(s_ * (w + 3));
      std::string text = g_.Cell(col, r);
      if (r == 0) {
        text = Trim(text);
        if (col == 5) text += Spaces(10);
        int at = x + Off(HeadOffset(col, w));
        // The heading of column 10 starts 5 units in on the tax layouts, at the edge when the
        // column is exactly 25 wide, and otherwise a fifth of the width in.
        if (col == 10) {
          at = layout_ == Layout::Tax || layout_ == Layout::Sub ? x + Off(5) : w == 25 ? x : x + PrintTrunc(0.2 * s_ * w);
        }
        c_.TextOut(at, y, text);
      } else {
        if (col == 0) text = DelComma(text);
        // Inner blanks go first, so that a label written with spaces between its characters still
        // equals 合計 or 損益 when DataOffset compares it.
        if (col == 17 || col == 18) text = NoBlanks(text);
        const std::string t = Trim(text);
        // Columns 1 to 5, 10 and those from 29 on are drawn as text even when they hold only
        // digits.
        const bool figure = col != 5 && col != 10 && col < 29 && !t.empty() && PrintFrameIsFigure(t) &&
                            !(col >= 1 && col <= 4);
        // On the tax layouts a figure in column 28 moves x by w - 2 units instead of w + 3: at
        // scale 5 and width 40 that is 190 dots rather than 215. The branch does its own advance
        // and rule, so it must leave the loop step here.
        if (col == 28 && (layout_ == Layout::Tax || layout_ == Layout::Sub)) {
          const int edge = PrintTrunc(s_ * (w - 2));
          if (figure) {
            x += edge;
            PrintFrameDigits(c_, PrintFrameKind::Book, t, x, y, 1, 0, 0, size);
          } else {
            if (!t.empty()) c_.TextOut(x + Off(18), y, t);
            x += advance;
          }
          if (job_.linkDetail) VRule(x, top, H);
          continue;
        }
        if (figure) {
          // x is advanced before drawing because figures are placed from the column's right edge,
          // while text is placed from its left edge.
          x += advance;
          PrintFrameDigits(c_, PrintFrameKind::Book, t, x, y, 1, 0, 0, size);
          // Without linkDetail column 28 is the last one, so the right border stands in for its
          // rule; the Document print also drops the rule after column 27. The text path below
          // repeats both exceptions.
          if (col != 27 || !doc_ || job_.linkDetail)
            if (col != 28 || job_.linkDetail) VRule(x, top, H);
          continue;
        }
        if (!t.empty()) {
          if (col == 5) c_.TextOut(x + Off(1), y, t + Spaces(10));
          else if (col == 21 && t != "") c_.TextOut(x + PrintTrunc(s_ - 0.5), y, t);
          else c_.TextOut(x + Off(DataOffset(col, r, t)), y, t);
        }
      }
      if (col == 32) continue;  // no advance, no rule
      // A column 1 without a heading leaves out the 3 units between columns.
      if (col == 1 && Trim(g_.Cell(1, 0)).empty()) x += PrintTrunc(s_ * w);
      else x += advance;
      if (col == 27 && doc_ && !job_.linkDetail) continue;
      if (col == 28 && !job_.linkDetail) continue;
      VRule(x, top, H);
    }
    // The right border stands at the page width whatever x has reached, so it lines up on all
    // rows.
    VRule(xRight, top, H);
    VRule(xRight - 2, top, H);
  }

  void Text(int size, int x, int y, const std::string& t) {
    c_.SetFontSize(size);
    c_.TextOut(x, y, t);
  }

  // Reports have their own header and return early. The font size is left changed, so the caller
  // sets the row size again afterwards.
  void PageHeader(int x0, int xRight, int T, int n) {
    const int width = xRight - x0;
    const std::string account = TamaPrintAccountText(job_.account);
    const std::string pageText = "-" + std::to_string(n) + "-";
    if (job_.dispMode & Reports) {
      // When both flags are set Zeimu wins, and the page is titled as the share report rather than
      // the dividend one.
      const bool haitou = !(job_.dispMode & Zeimu) && (job_.dispMode & Haitou);
      if (haitou) Text(14, PrintTrunc(0.2 * width), PrintTrunc(T * 0.5), "税務申告：配当/配当調整");
      else Text(14, PrintTrunc(0.4 * width), PrintTrunc(T * 0.5), "税務申告");
      c_.SetFontSize(8);
      // The period is written as a range only when its two ends differ in year and month;
      // otherwise periodLabel is printed, if there is one.
      if (DateToYmKanji(job_.periodStart) != DateToYmKanji(job_.periodEnd)) {
        c_.TextOut(PrintTrunc(0.55 * width), T - Dots(50),
                   DateToKanji(job_.periodStart) + "～" + DateToKanji(job_.periodEnd) +
                       (haitou ? "期 配当／配当調整" : "期 株式損益"));
      } else if (!job_.periodLabel.empty()) {
        c_.TextOut(PrintTrunc(0.55 * width), T - Dots(50), job_.periodLabel);
      }
      c_.TextOut(PrintTrunc(0.02 * width), PrintTrunc(T * 0.5), account);
      Text(7, PrintTrunc(0.8 * width), T + Dots(20), PrintDate(job_.today));
      if (doc_) c_.TextOut(PrintTrunc(0.48 * width), PrintTrunc((pageH_ - 1) * 0.98) - Dots(20), pageText);
      else c_.TextOut(xRight - Dots(120), T - Dots(20), pageText);
      return;
    }
    Text(16, PrintTrunc(0.4 * width), PrintTrunc(T * 0.5), job_.pair ? "鞘 玉 帳" : "玉 帳");
    if (job_.dispMode & Monthly) {
      Text(12, PrintTrunc(0.5 * width), T,
           std::to_string(job_.closingYear) + "年 " + std::to_string(job_.closingMonth) + "月期決算");
      if (job_.shiteibi)
        Text(9, PrintTrunc(0.5 * width) + Dots(1100), T,
             std::to_string(MonthOf(job_.today)) + "月" + std::to_string(DayOf(job_.today)) + "日現在時価");
    } else if (job_.dispMode & Yearly) {
      Text(16, PrintTrunc(0.5 * width), T, std::to_string(job_.closingYear) + "年次決算");
    }
    Text(10, PrintTrunc(0.02 * width), PrintTrunc(T * 0.5), account);
    Text(8, PrintTrunc(0.8 * width), T + Dots(20), PrintDate(job_.today));
    c_.TextOut(xRight - Dots(120), T - Dots(20), pageText);
  }

  TamaPrintJob& job_;
  TextGrid& g_;
  platform::Canvas& c_;
  int W_, pageH_;
  TamaPrintKind kind_;
  Layout layout_;
  bool doc_ = false;
  float s_ = 1.0f;
};

// Puts the printer's paper, orientation and duplex back however the job ends.
struct SetupKeep {
  // Copied when the object is made, so it must exist before the setup is changed. Only the three
  // fields in the destructor are put back.
  platform::PageSetup saved = platform::Printer().Setup();
  ~SetupKeep() {
    platform::PageSetup& s = platform::Printer().Setup();
    s.paper = saved.paper;
    s.orientation = saved.orientation;
    s.duplex = saved.duplex;
  }
};

}  // namespace

// Report flags come before the pair flag, so a pair job printed as a report counts as the report;
// nearai matters only for a pair job without report flags.
TamaPrintKind TamaPrintKindOf(const TamaPrintJob& job) {
  if (job.dispMode & Document) return TamaPrintKind::Document;
  if (job.dispMode & Zeimu) return TamaPrintKind::Zeimu;
  if (job.dispMode & Haitou) return TamaPrintKind::Haitou;
  if (job.pair) return job.nearai ? TamaPrintKind::PairNearai : TamaPrintKind::Pair;
  return TamaPrintKind::Book;
}

// The wording follows duplexAsked, because duplexOn is decided only later, in TamaPrintRun.
std::string TamaPrintConfirmText(const TamaPrintJob& job) {
  std::string prefix, description;
  const bool w = job.whole;
  const char* reportDesc = "玉帳税務資料の印刷は、Ａ４用紙横置印刷を行います。";
  switch (TamaPrintKindOf(job)) {
    case TamaPrintKind::Document:
      prefix = w ? "玉帳税務申告提出添付全頁を" : "玉帳税務申告提出添付(指定頁）を";
      description = "玉帳税務申告提出添付の印刷は、Ａ４用紙縦置１００行印刷を行います。";
      break;
    case TamaPrintKind::Zeimu:
      prefix = std::string("税務申告資料") + (w ? "全頁を" : "(指定頁）を");
      description = reportDesc;
      break;
    case TamaPrintKind::Haitou:
      prefix = std::string("配当:配当調整資料") + (w ? "全頁を" : "(指定頁）を");
      description = reportDesc;
      break;
    case TamaPrintKind::PairNearai:
      prefix = "鞘玉帳未決裁値洗いを";
      description = "鞘玉帳の印刷は、Ａ４用紙横置印刷を行います。";
      break;
    case TamaPrintKind::Pair:
      prefix = w ? "鞘玉帳全頁を" : "鞘玉帳(指定頁）を";
      description = "鞘玉帳の印刷は、Ａ４用紙横置印刷を行います。";
      break;
    case TamaPrintKind::Book:
      prefix = w ? "玉帳全頁を" : "玉帳(指定頁）を";
      description = "玉帳の印刷は、Ａ４用紙横置き印刷を行います。";
      break;
  }
  return prefix + (job.duplexAsked ? "両面印刷します" : "片面印刷します") + "\r" + description + "\r\r" +
         "「はい（Ｙｅｓ）」で印刷開始します。";
}

// Completes the name to end in 口座 without doubling it: 特定 and 特定口 both become 特定口座, and 特定口座 stays
// as it is.
std::string TamaPrintAccountText(const std::string& koza) {
  if (koza.find("口") != std::string::npos && koza.find("座") == std::string::npos) return koza + "座";
  if (koza.find("口座") == std::string::npos) return koza + "口座";
  return koza;
}

int32_t TamaPrintLinesPerPageOf(int32_t dispMode) { return (dispMode & Document) ? 100 : 50; }

// Must run before TamaPrintRun. A whole print sets its own range from the grid's closing label,
// while a chosen range is only corrected to fit the grid.
void TamaPrintRangeFix(TamaPrintJob& job) {
  const TextGrid& g = job.grid;
  const int rows = g.RowCount();
  job.linesPerPage = TamaPrintLinesPerPageOf(job.dispMode);
  // In the pair book the start moves up to the nearest row with text in column 1, so that printing
  // does not begin in the middle of an entry.
  if (job.pair && !job.whole) {
    while (job.startLine > 1 && Trim(g.Cell(1, job.startLine)).empty()) --job.startLine;
    // The chosen end is not kept for the pair book: it becomes one past the last row with text in
    // column 2, 5 or 6.
    int r = 0;
    for (int i = rows - 1; i >= 1; --i)
      if (!Trim(g.Cell(5, i)).empty() || !Trim(g.Cell(2, i)).empty() || !Trim(g.Cell(6, i)).empty()) {
        r = i;
        break;
      }
    job.endLine = r + 1;
  }
  if (!job.whole) {
    // A range never chosen (0 to 0) or past the grid prints what the grid holds, never an empty page.
    if (job.startLine < 1) job.startLine = 1;
    // With 30 rows, a range of 0 to 0 becomes 1 to 30, and a start of 40 ends as 30 to 30. The end
    // is corrected first because the start is then held to it.
    if (job.endLine < job.startLine || job.endLine > rows) job.endLine = rows;
    if (job.startLine > job.endLine) job.startLine = job.endLine;
    // Numbers the page as in a whole print: row 120 at 50 lines gives 120 / 50 + 1 = 3.
    job.firstPageNo = job.startLine / job.linesPerPage + 1;
    return;
  }
  job.firstPageNo = 1;
  job.startLine = 1;
  job.endLine = rows;
  const bool closing = job.dispMode & (Monthly | Yearly);
  // The first row with the closing label of the mode ends the print; for the plain book that is
  // the first row with a blank column 3. Without a match endLine stays at the row count.
  for (int i = 1; i < rows; ++i) {
    bool match = false;
    if (job.dispMode & (Zeimu | Document) && !(job.dispMode & Haitou)) match = Is(g.Cell(4, i), {"譲渡の為の委"});
    else if (job.dispMode & Haitou) match = Is(g.Cell(4, i), {"総計"});
    else if (job.pair) match = Is(g.Cell(5, i), {"損益合計"});
    else if (closing && (job.viewFlags & 1)) match = Is(g.Cell(6, i), {"元利計"});
    else if (closing) match = Is(g.Cell(4, i), {"当月累計", "当期累計"});
    else match = Trim(g.Cell(3, i)).empty();
    if (match) {
      // The row after the label is included: a match in row 37 gives endLine 38, unless the grid
      // is shorter.
      job.endLine = std::min(i + 1, rows);
      break;
    }
  }
}

platform::Status TamaPrintRun(platform::Asker& ask, TamaPrintJob& job) {
  job.linesPerPage = TamaPrintLinesPerPageOf(job.dispMode);
  // Two-sided printing is used only when the rows need more than one page: at 50 lines, 50 rows
  // print one-sided and 51 two-sided.
  job.duplexOn = job.duplexAsked && job.endLine - job.startLine + 1 > job.linesPerPage;
  // Stays 0 when the document cannot be begun; PrintRun counts from 1 once it draws.
  job.pages = 0;
  // Declared before doc, so it is destroyed after it: the old setup comes back only when the
  // document object is gone, on the early returns too.
  SetupKeep keep;
  platform::PageSetup& setup = platform::Printer().Setup();
  setup.paper = platform::PaperSize::A4;
  const bool portrait = job.dispMode & Document;
  // Paper and duplex are written before doc is made, because making it begins the document.
  setup.duplex = job.duplexOn ? platform::Duplex::TwoSided : platform::Duplex::OneSided;
  platform::PrintDocument doc("玉帳", portrait ? platform::Orientation::Portrait : platform::Orientation::Landscape);
  if (!doc.Begun()) return platform::DocumentNotBegun(ask);
  PrintRun p(job, doc.Page(), doc.Width(), doc.Height());
  p.Run();
  if (!doc.Finish()) return platform::Status::Error(platform::Printer().LastError());
  return {};
}
