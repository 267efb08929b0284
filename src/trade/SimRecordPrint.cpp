// The results book's prints: the trade grid as a ruled table and the
// pair-list summary grid, 75 rows a page, with page headings and, for pairs,
// the simulation's conditions.
#include "trade/SimRecordPrint.h"

#include <algorithm>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/SayaPrintState.h"
#include "book/PrintFrame.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Printer.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// The results books print their figures with the results variant of the table frame.
int Trunc(double v) { return PrintTrunc(v); }
// Figures are placed by their right edge, so callers compute that edge before drawing.
void ResultsDigits(platform::Canvas& c, const std::string& text, int xRight, int y, int size) {
  PrintFrameDigits(c, PrintFrameKind::Results, text, xRight, y, 1, platform::clBlack, 0, size);
}

constexpr const char* NoDataText = "印刷データーが有りません。印刷を終了します。";
// Width counted for a column index past the grid's last column when the page scale is worked out.
constexpr int DefaultColWidth = 64;

// How a data cell prints.
enum class Data : uint8_t {
  PadAt1,     // the trimmed text padded to arg + 1 characters, at offset 1
  TextAt,     // the trimmed text at offset arg
  FigText,    // figure, else the text at offset arg
  FigPad,     // figure, else padded to arg + 1 at offset 1
  FigOrUnit,  // figure, also a text holding the unit; else padded to 7 at offset 1
  FigCut,     // figure, else the first 14 bytes at offset 1
};
// How far a column moves x. W1, W3 and W5 add grid units before scaling, WPlus3Dots adds 3 dots
// after it: at scale 2 a width of 40 advances 86 with W3 and 83 with WPlus3Dots.
enum class Adv : uint8_t { W, W1, W3, W5, WPlus3Dots };

// Layout of one trade grid column. The offsets are grid units that Cell multiplies by the table's
// scale, so they shrink and grow with the columns.
struct ColLayout {
  bool always;  // false: printed only when the column is shown
  int head;     // heading offset
  Data data;
  int arg;
  // Read for FigOrUnit alone. Such an entry must name a unit, since Cell searches the text for it;
  // the others leave it null.
  const char* unit;
  Adv adv;
};

// Indexed by grid column, so the order must match the stock columns and there must be an entry for
// each index below simcol::Count. In column 3 a text such as "100株" is set as a figure because it
// holds the unit.
const ColLayout StockLayout[17] = {
    {true, 4, Data::PadAt1, 2, nullptr, Adv::W3},         {true, 8, Data::TextAt, 1, nullptr, Adv::W1},
    {false, 10, Data::FigText, 1, nullptr, Adv::W3},      {true, 6, Data::FigOrUnit, 6, "株", Adv::W},
    {true, 16, Data::FigText, 1, nullptr, Adv::W},        {true, 20, Data::FigText, 1, nullptr, Adv::W},
    {false, 5, Data::TextAt, 1, nullptr, Adv::W3},        {false, 10, Data::FigText, 1, nullptr, Adv::W3},
    {true, 8, Data::FigText, 1, nullptr, Adv::W3},        {true, 6, Data::FigOrUnit, 6, "日", Adv::W3},
    {true, 6, Data::FigOrUnit, 6, "%", Adv::W3},          {true, 2, Data::FigOrUnit, 6, "%", Adv::W3},
    {true, 6, Data::FigOrUnit, 6, "%", Adv::WPlus3Dots},  {true, 6, Data::FigPad, 3, nullptr, Adv::W},
    {true, 25, Data::FigText, 1, nullptr, Adv::W},        {true, 6, Data::FigPad, 6, nullptr, Adv::W},
    {true, 8, Data::FigOrUnit, 6, "%", Adv::W},
};

// All entries here are marked as always printed, so GridRow skips no pair column, whatever its
// width.
ColLayout SayaCol(int col) {
  switch (col) {
    case 0: return {true, 4, Data::PadAt1, 2, nullptr, Adv::W};
    case 1: return {true, 8, Data::TextAt, 1, nullptr, Adv::W};
    case 2: case 3: case 5: return {true, 6, Data::FigText, 1, nullptr, Adv::W};
    case 4: case 7: case 8: return {true, 8, Data::FigText, 1, nullptr, Adv::W};
    case 6: return {true, 6, Data::FigText, 10, nullptr, Adv::W};
    case 9: return {true, 7, Data::FigText, 6, nullptr, Adv::W};
    case 10: return {true, 8, Data::FigPad, 6, nullptr, Adv::W};
    case 11: return {true, 8, Data::FigPad, 5, nullptr, Adv::W};
    case 12: case 14: return {true, 8, Data::FigText, 1, nullptr, Adv::W};
    case 13: return {true, 8, Data::TextAt, 1, nullptr, Adv::W};
    case 17: return {true, 12, Data::FigPad, 6, nullptr, Adv::W};
    case 18: return {true, 10, Data::FigPad, 6, nullptr, Adv::W};
    case 19: return {true, 6, Data::FigPad, 6, nullptr, Adv::W};
    case 20: return {true, 4, Data::FigPad, 6, nullptr, Adv::W};
    default: return {true, 8, Data::FigPad, 6, nullptr, Adv::W};  // 15, 16, 21..24
  }
}

// What the row functions share for one page layout: the canvas, the left edge, the right edge W,
// the row height H, the gap m between a rule and the text below it, the digit size and the scale s
// in dots per grid unit. The canvas is held by reference and must outlive the table.
struct Table {
  platform::Canvas& c;
  int x0, W, H, m, size;
  float s;
  void Rule(int y) { PrintFrameLine(c, x0, y, W, y); }
  // Takes the text's y and lifts it by m itself, while Rule expects a y already lifted by the
  // caller. That way the upright spans exactly from one rule to the next.
  void VRule(int x, int y) { PrintFrameLine(c, x, y - m, x, y - m + H); }
};

int Advance(Adv a, float s, int w) {
  switch (a) {
    case Adv::W: return Trunc(double(s) * w);
    case Adv::W1: return Trunc(double(s) * (w + 1));
    case Adv::W3: return Trunc(double(s) * (w + 3));
    case Adv::W5: return Trunc(double(s) * (w + 5));
    case Adv::WPlus3Dots: return Trunc(double(s) * w + 3);
  }
  return 0;
}

// One cell: heading text or data as laid out, x moved to the column's right edge.
void Cell(Table& t, const ColLayout& l, const std::string& text, bool heading, int& x, int y, int w) {
  const std::string trimmed = Trim(text);
  // Heading and data use the same advance, so the uprights of all rows line up.
  const int adv = Advance(l.adv, t.s, w);
  auto at = [&](int k, const std::string& s) {
    if (!s.empty()) t.c.TextOut(x + Trunc(double(k) * t.s), y, s);
  };
  if (heading) {
    at(l.head, trimmed);
    x += adv;
  } else {
    const bool figure = l.data != Data::PadAt1 && l.data != Data::TextAt &&
                        (PrintFrameIsFigure(trimmed) ||
                         (l.data == Data::FigOrUnit && trimmed.find(l.unit) != std::string::npos));
    if (figure) {
      // A figure ends at the column's right edge, so x moves before the drawing. Text starts from
      // the left edge, so there x moves afterwards.
      x += adv;
      ResultsDigits(t.c, trimmed, x, y, t.size);
    } else {
      switch (l.data) {
        case Data::PadAt1: at(1, trimmed.empty() ? "" : PadLeft(trimmed, l.arg)); break;
        case Data::TextAt: case Data::FigText: at(l.arg, trimmed); break;
        case Data::FigPad: at(1, trimmed.empty() ? "" : PadLeft(trimmed, l.arg)); break;
        case Data::FigOrUnit: at(1, trimmed.empty() ? "" : PadLeft(trimmed, 6)); break;
        case Data::FigCut: at(1, platform::CutToSjisBytes(trimmed, 14)); break;
      }
      x += adv;
    }
  }
  t.VRule(x, y);
}

void GridRow(Table& t, const TextGrid& g, bool saya, int row, int y) {
  int x = t.x0 + 1;
  // Draws the left border; each cell then adds the upright at its own right edge.
  t.VRule(x, y);
  const int cols = saya ? sayacol::Count : simcol::Count;
  for (int col = 0; col < cols; ++col) {
    const ColLayout l = saya ? SayaCol(col) : StockLayout[col];
    const int w = g.ColWidth(col);
    // A hidden optional column leaves x where it is, so the next columns close up. A column marked
    // as always printed keeps its place even at width 0.
    if (!l.always && w <= 0) continue;
    Cell(t, l, g.Cell(col, row), row == 0, x, y, std::max(0, w));
  }
}

std::string CheckDate() {
  const int32_t d = platform::Today();
  return "検証日：" + std::to_string(YearOf(d)) + " 年 " + std::to_string(MonthOf(d)) + " 月 " +
         std::to_string(DayOf(d)) + " 日";
}

// Prints the title, the stock or pair line, the capital and the date above the table. Page number
// n is left out when it is 0, which stands for a print of one page. The font size is left at 8 or
// 9, so the caller must set the table's size again.
void Heading(platform::Canvas& c, bool saya, int x0, int xRight, int T, int n) {
  const auto& st = SimRecordState;
  const auto& bk = SimSeisekiState;
  const int width = xRight - x0;
  const int y1 = Trunc(2.0 * T * (1.0 / 3.0)), y2 = Trunc(T * 1.2);
  c.SetFontSize(10);
  if (!saya) {
    c.TextOut(Trunc(0.3 * width), y1,
              n >= 1 ? "株式シミュレーション 個別銘柄集計表(" + std::to_string(n) + ")" : "株式りシミュレーション 個別銘柄集計表");
    c.SetFontSize(8);
    c.TextOut(Trunc(0.01 * width), y2,
              std::to_string(CurMeigaraIndex) + "/" + std::to_string(MeigaraCount) + "     " + Trim(st.CodeA) + ": " +
                  SimRecordPrintCut(Trim(st.NameA), 26) + " " + Trim(bk.SimBookSharesText));
  } else {
    const std::string name = SayaTeisu.Preset1Name.Get();
    std::string title = "鞘取りシミュレーション 個別銘柄集計表";
    // The closing bracket of the name is part of both endings: name X on page 2 gives "（X）-(2)",
    // on an unnumbered page "（X）".
    if (!name.empty()) title += "（" + name + (n >= 1 ? "）-(" + std::to_string(n) + ")" : ")");
    else if (n >= 1) title += "(" + std::to_string(n) + ")";
    c.TextOut(Trunc(0.3 * width), y1, title);
    const platform::Color before = c.FontColor();
    c.SetFontColor(platform::clRed);
    c.TextOut(x0, y1, SimRecordPrintPairText(Trim(st.CodeA), Trim(st.CodeB)));
    // The red is meant for the pair codes alone; without this the table text would follow in red.
    c.SetFontColor(before);
    c.SetFontSize(9);
    c.TextOut(Trunc(0.01 * width), y2,
              std::to_string(CurSayaIndex) + "/" + std::to_string(SayaListCount) + "     " + Trim(st.CodeA) + ": " +
                  SimRecordPrintCut(Trim(st.NameA), 26) + " " + Trim(bk.SimBookSharesText) + " vs " + Trim(st.CodeB) +
                  ": " + SimRecordPrintCut(Trim(st.NameB), 26) + " " + Trim(st.SharesB));
  }
  c.TextOut(Trunc(0.6 * width), y2, "資金：" + Trim(bk.SimBookCapitalText));
  c.TextOut(Trunc(0.75 * width), y2, CheckDate());
}

// Prints the condition columns side by side below the table, with lines closer together than the
// table rows. With the legend, the first column starts one step lower while the others still start
// at y.
void Conditions(platform::Canvas& c, int x0, int y, int H, bool legend) {
  const int step = Trunc(H * 0.7);
  for (const SimConditionColumn& col : SimRecordConditionColumns(false)) {
    int yy = y;
    if (legend && col.x == 0) {
      c.TextOut(x0 + 1000, y, "(株価プラスは買、株価マイナスは信用売)");
      yy += step;
    }
    for (const std::string& line : col.lines) {
      c.TextOut(x0 + col.x, yy, line);
      yy += step;
    }
  }
}

// Prefers the printer's own error text and falls back to a general one when there is none.
platform::Status NoPrinter() {
  const std::string e = platform::Printer().LastError();
  return platform::Status::Error(e.empty() ? "印刷を始められません。" : e);
}

}  // namespace

// Puts the smaller code first when both are numbers: "20" and "10" give "10-20". Codes that are
// not both numeric keep their order, and without a second code the first stands alone.
std::string SimRecordPrintPairText(const std::string& codeA, const std::string& codeB) {
  if (codeB.empty()) return codeA;
  int32_t a = 0, b = 0;
  if (TryStrToInt(codeA, a) && TryStrToInt(codeB, b) && b < a) return codeB + "-" + codeA;
  return codeA + "-" + codeB;
}

std::string SimRecordPrintCut(const std::string& text, size_t bytes) { return platform::CutToSjisBytes(text, bytes); }

// Turns the flag bits of the pair settings into text columns at fixed positions. A condition that
// is off leaves its column empty instead of moving the others. The unnamed argument has no effect
// on the result.
std::vector<SimConditionColumn> SimRecordConditionColumns(bool) {
  const SayaTeisuRecordType& t = SayaTeisu;
  std::vector<std::string> rates = nav::Ask(nav::SayaSimCndtnRates).value_or(std::vector<std::string>{});
  // Makes rates[0] to rates[3] valid even when no answer or a shorter list came back; missing
  // rates print as empty text.
  rates.resize(4);
  std::vector<SimConditionColumn> cols(9);
  const int xs[9] = {0, 750, 1360, 1920, 2530, 3140, 3750, 4360, 0};
  for (int k = 0; k < 9; ++k) cols[size_t(k)].x = xs[k];
  auto& entry = cols[0].lines;
  if (t.ShikakeFlags & 8) entry.push_back("古典手法 ");
  if (t.ShikakeFlags & 0x10) entry.push_back("パラボリック法 ");
  const bool black = t.ShikakeFlags & 2, green = t.ShikakeFlags & 4;
  const std::string shortP = "  Stcas短期計算期間：" + std::to_string(t.StcasShort);
  const std::string longP = "  Stcas長期計算期間：" + std::to_string(t.StcasLong);
  // Flags 2 and 4 together give one joint heading with both periods, instead of two separate
  // methods. With one of them set, only that method's own period follows.
  if (black && green) entry.insert(entry.end(), {"Stcas黒点法・緑点法 ", shortP, longP});
  else if (black) entry.insert(entry.end(), {"Stcas黒点法 ", shortP});
  else if (green) entry.insert(entry.end(), {"Stcas緑点法  ", longP});
  if (t.ShikakeFlags & 0x80) entry.push_back("ＭＡＣＤ正順法 ");
  auto& exit = cols[1].lines;
  if (t.KessaiFlags & 4) exit.insert(exit.end(), {"目標達成", "  目標レシオ:" + std::to_string(t.MokuhyoRatio) + "％"});
  if (t.KessaiFlags & 0x10) exit.push_back("目標追上到達 ");
  if (t.KessaiFlags & 2) exit.push_back("仕掛逆行");
  if (t.KessaiFlags & 8) exit.push_back("期間経過後決裁有");
  if (t.KessaiFlags & 0x20) cols[2].lines = {"低利年利決裁法１", "低利：" + rates[0] + "%", "年利：" + rates[1] + "%"};
  if (t.KessaiFlags & 0x40) cols[3].lines = {"低利年利決裁法２", "低利：" + rates[2] + "%", "年利：" + rates[3] + "%"};
  if (t.MasiDamaFlags & 1)
    cols[4].lines = {"増玉実行  :" + std::to_string(t.MasiDamaCount) + "回迄",
                     "  増玉レシオ:" + std::to_string(t.MasiDamaRatio) + "％"};
  if (t.TettaiFlags & 4) cols[5].lines = {"損切実行", "  損切レシオ:" + std::to_string(t.SongiriRatio) + "％"};
  if (t.TettaiFlags & 2) cols[6].lines = {"期間経過", "  取組期間:" + std::to_string(t.TorikumiDays) + "日"};
  if (t.TettaiFlags & 0x20) cols[7].lines = {"損失回復", "  回避期間:" + std::to_string(t.LossRecoverDays) + "日"};
  // The ninth column gets no lines and is dropped, so callers receive eight columns with x from 0
  // to 4360.
  cols.pop_back();
  return cols;
}

// Scales the trade grid to the page width and prints it row by row, repeating heading and column
// titles on each new page. Pairs print in landscape with their conditions at the end, stocks in
// portrait without them.
platform::Status SimRecordPrint(platform::Asker& ask) {
  const auto& st = SimRecordState;
  const TextGrid& g = st.Grid;
  // Tested before the document is opened, so an empty book starts no print job.
  if (Trim(g.Cell(1, 1)).empty()) return platform::Status::Error(NoDataText);
  if (st.Mode == SimBookMode::None) return {};
  const bool saya = st.Mode == SimBookMode::Saya;
  platform::PrintDocument doc(saya ? "鞘取りシミュレーション" : "株式シミュレーション",
                              saya ? platform::Orientation::Landscape : platform::Orientation::Portrait);
  if (!doc.Begun()) return platform::Printer().Cancelled() ? platform::DocumentNotBegun(ask) : NoPrinter();
  platform::Canvas& c = doc.Page();
  c.SetFontName(kPrintFrameFont);
  c.SetFontColor(platform::clBlack);
  c.SetPenColor(platform::clBlack);
  int lines = 75;
  const int x0 = 0, W = doc.Width(), ph = doc.Height();
  int T = Trunc(ph * 0.03);
  const int B = Trunc((ph - 1) * 0.98);
  // The height between the margins is shared among 78 rows for pairs, 75 for stocks. With a page
  // height of 7000 the area runs from 210 to about 6859, which gives pairs rows of about 85 dots.
  const int H = Trunc(double(B - T) / (saya ? 78 : 75));
  const int m = Trunc(H * 0.25);
  if (!saya && SayaPrintNarrow == 1) {
    // Starting two rows lower costs two rows at the bottom, so the page limit falls from 75 to 73
    // with it.
    T += 2 * H;
    lines = 73;
  }
  const int rows = g.RowCount();
  // Pages are numbered only when the grid, its heading row included, exceeds one page.
  int n = rows > lines ? 1 : 0;
  Heading(c, saya, x0, W, T, n);
  double sum = saya ? 0 : -37.0;
  const int last = saya ? sayacol::Count - 1 : g.ColCount();
  // Hidden columns count as 0. For stocks the loop runs one index past the grid's last column,
  // which adds the default width.
  for (int col = 0; col <= last; ++col) sum += col < g.ColCount() ? std::max(0, g.ColWidth(col)) : DefaultColWidth;
  // Dots per grid unit that make the columns fill the page: a width of 4000 over a sum of 1000
  // gives 4, so a column of 50 units takes 200 dots.
  const float s = float((W - x0) / sum);
  Table t{c, x0, W, H, m, 7, s};
  const int y0 = 2 * H + T;
  c.SetFontSize(7);
  t.Rule(y0 - m);
  int y = Trunc(y0 + 20);
  t.Rule(y - m);
  GridRow(t, g, saya, 0, y);
  t.Rule(y - m);
  // Runs one step past the last row so that y ends below it, where the closing rule and the
  // conditions go.
  for (int i = 1; i <= rows; ++i) {
    y += H;
    if (i < rows) {
      GridRow(t, g, saya, i, y);
      t.Rule(y - m);
    }
    if (i > 1 && i % lines == 0) {
      y += H;
      t.Rule(y - m);
      // A new page needs a further row to print. With a limit of 75, a grid of 76 rows ends at row
      // 75 without an empty page, while 77 rows put row 76 on page 2.
      if (i + 1 < rows) {
        doc.NewPage();
        ++n;
        Heading(c, saya, x0, W, T, n);
        // Heading has changed the font size, so the table's size is set again before the column
        // titles are drawn.
        c.SetFontSize(7);
        t.Rule(y0 - m);
        y = Trunc(y0 + 2);
        t.Rule(y - m);
        GridRow(t, g, saya, 0, y);
        t.Rule(y - m);
      }
    }
  }
  t.Rule(y - m);
  if (saya) Conditions(c, x0, y, H, true);
  if (!doc.Finish()) return NoPrinter();
  return {};
}

// ---- the summary print ----------------------------------------------------------------------------

namespace {

// One printed column of the summary. Text and width come from separate grid columns because the
// last slot prints the text of column 20 in the width of column 19.
struct Slot {
  int textCol, widthCol, head;
  Data data;
  int arg;
  Adv adv;
  int figureEnd;  // 0: at the new right edge; 1: at x + Trunc(s × w − 50); 2: 30 dots left of the new edge
};
const Slot Slots[20] = {
    {0, 0, 6, Data::FigText, 1, Adv::W5, 0},   {1, 1, 2, Data::FigText, 1, Adv::W, 0},
    {2, 2, 18, Data::FigCut, 1, Adv::W5, 0},   {3, 3, 2, Data::FigText, 1, Adv::W, 0},
    {4, 4, 2, Data::FigText, 1, Adv::W, 0},    {5, 5, 18, Data::FigCut, 1, Adv::W5, 0},
    {6, 6, 2, Data::FigText, 1, Adv::W, 0},    {7, 7, 15, Data::FigText, 1, Adv::W, 0},
    {8, 8, 15, Data::FigText, 1, Adv::W, 0},   {9, 9, 2, Data::FigText, 1, Adv::W, 0},
    {10, 10, 2, Data::FigPad, 6, Adv::W, 1},   {11, 11, 10, Data::FigPad, 5, Adv::W3, 0},
    {12, 12, 2, Data::FigText, 1, Adv::W, 0},  {13, 13, 4, Data::FigPad, 3, Adv::W, 0},
    {14, 14, 2, Data::FigText, 1, Adv::W, 1},  {15, 15, 15, Data::FigPad, 6, Adv::W3, 0},
    {16, 16, 4, Data::FigPad, 6, Adv::W3, 2},  {17, 17, 2, Data::FigPad, 6, Adv::W3, 0},
    {18, 18, 2, Data::FigPad, 4, Adv::W, 0},   {20, 19, 1, Data::FigPad, 6, Adv::W3, 0},
};

void SummaryRow(Table& t, const TextGrid& g, int row, int y) {
  int x = t.x0 + 1;
  t.VRule(x, y);
  for (const Slot& sl : Slots) {
    const int w = std::max(0, g.ColWidth(sl.widthCol));
    const std::string text = Trim(g.Cell(sl.textCol, row));
    auto at = [&](int k, const std::string& s) {
      if (!s.empty()) t.c.TextOut(x + Trunc(double(k) * t.s), y, s);
    };
    if (row == 0) {
      at(sl.head, text);
      x += Advance(sl.adv, t.s, w);
    } else if (PrintFrameIsFigure(text)) {
      if (sl.figureEnd == 1) {
        // The digits end 50 dots before the right edge, and the 50 are added back so the upright
        // stays in line with the heading: scale 4 and width 60 put the digits' end at x + 190 and
        // the upright at x + 240.
        const int inner = Trunc(double(t.s) * w - 50);
        ResultsDigits(t.c, text, x + inner, y, t.size);
        x += inner + 50;
      } else {
        x += Advance(sl.adv, t.s, w);
        ResultsDigits(t.c, text, sl.figureEnd == 2 ? x - 30 : x, y, t.size);
      }
    } else {
      if (sl.data == Data::FigCut) at(1, platform::CutToSjisBytes(text, 14));
      else if (sl.data == Data::FigPad) at(1, text.empty() ? "" : PadLeft(text, sl.arg));
      else at(sl.arg, text);
      x += Advance(sl.adv, t.s, w);
    }
    t.VRule(x, y);
  }
}

std::string ShortDate(int32_t d) { return SimShortDate(d); }

void SummaryHeading(platform::Canvas& c, int x0, int xRight, int T, int n) {
  const int width = xRight - x0;
  const std::string name = SayaTeisu.Preset1Name.Get();
  std::string title = "鞘取りシミュレーション　ＬＩＳＴ内集計サマリー";
  if (!name.empty()) title += "（" + name + (n >= 1 ? "）-(" + std::to_string(n) + ")" : ")");
  else if (n >= 1) title += "(" + std::to_string(n) + ")";
  c.SetFontSize(9);
  c.TextOut(Trunc(0.3 * width), 0, title);
  c.SetFontSize(8);
  c.TextOut(Trunc(0.005 * width), T,
            ShortDate(SayaTeisu.SimStartDate) + "～" + ShortDate(SayaTeisu.SimEndDate) + "  銘柄リスト： " + SayaListPath);
  c.TextOut(Trunc(0.8 * width), T, CheckDate());
}

}  // namespace

platform::Status SimRecordSummaryPrint(platform::Asker& ask, std::string* notice) {
  TextGrid& g = SimRecordState.SummaryGrid;
  platform::PrintDocument doc("鞘取りシミュレーション　ＬＩＳＴ内集計サマリー", platform::Orientation::Landscape);
  if (!doc.Begun()) return platform::Printer().Cancelled() ? platform::DocumentNotBegun(ask) : NoPrinter();
  platform::Canvas& c = doc.Page();
  c.SetFontName(kPrintFrameFont);
  c.SetFontColor(platform::clBlack);
  c.SetPenColor(platform::clBlack);
  const int x0 = 0, W = doc.Width(), ph = doc.Height();
  const int T = Trunc(ph * 0.02);
  const int H = Trunc(double(Trunc((ph - 1) * 0.99) - T) / 78);
  const int m = Trunc(H * 0.1);
  const int rows = std::max(1, g.RowCount());
  int n = rows > 75 ? 1 : 0;
  SummaryHeading(c, x0, W, T, n);
  // Done on the live summary grid, not on a copy, so that the column indexes read below exist.
  g.SetColCount(24);
  // Makes room for the units the slots add to their widths: three times 5 and five times 3 are 30.
  // It also keeps the divisor above 0 when all columns have width 0.
  double sum = 30.1;
  for (int col = 0; col < 24; ++col) sum += std::max(0, g.ColWidth(col));
  const float s = float(W / sum);
  Table t{c, x0, W, H, m, 7, s};
  c.SetFontSize(7);
  t.Rule(T + H - m);
  int y = Trunc(T + H + 20);
  t.Rule(y - m);
  SummaryRow(t, g, 0, y);
  t.Rule(y - m);
  // Row 0 is the heading, so rows - 1 is the number of data rows; those past the limit are left
  // out and reported through `notice`.
  const int last = std::min(rows - 1, SimSummaryPrintMax);
  for (int j = 1; j <= last + 1; ++j) {
    y += H;
    if (j <= last) SummaryRow(t, g, j, y);
    t.Rule(y - m);
    if (j > 1 && j % 75 == 0) {
      y += H;
      t.Rule(y - m);
      if (j < last) {
        // Closes each full page that has a successor with the conditions; the last page gets them
        // after the loop.
        Conditions(c, x0, y, H, false);
        doc.NewPage();
        ++n;
        SummaryHeading(c, x0, W, T, n);
        c.SetFontSize(7);
        t.Rule(T + H - m);
        y = Trunc(T + H + 2);
        t.Rule(y - m);
        SummaryRow(t, g, 0, y);
        t.Rule(y - m);
      }
    }
  }
  Conditions(c, x0, y, H, false);
  if (!doc.Finish()) return NoPrinter();
  // Set only after the document was finished, and only when rows were left out. The caller may
  // pass null if it does not want the text.
  if (notice && rows - 1 > SimSummaryPrintMax)
    *notice = std::to_string(rows - 1) + "行のうち" + std::to_string(SimSummaryPrintMax) + "行までを印刷しました。" +
              std::to_string(SimSummaryPrintMax + 1) + "行目から後は印刷していません。";
  return {};
}
