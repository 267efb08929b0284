/*
 * Draws the progress boxes of the running screens straight onto the canvas. Each report owns a
 * ReportBox, which clears the canvas, places a white rectangle and keeps the origin that Text and
 * Blank add to their coordinates. A report's constructor writes the title and fixed labels, its
 * Stock method overwrites a row with the latest stock, and Done writes the closing word. Apart
 * from running counts nothing is remembered, so a box cannot be redrawn from its report.
 * KisoReport::Stock also reads GyosekiBuf by the row numbers in the verdict, so it must run while
 * the buffer still holds that stock.
 */
#include "lists/ListMakerReport.h"

#include <cmath>
#include <cstdio>

#include "lists/KisoVerdict.h"
#include "store/GyosekIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {
// The format must take exactly one double; output beyond 63 characters is cut off.
std::string F(const char* fmt, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
std::string N(int64_t v) { return AddComma(std::to_string(v)); }
}  // namespace

void ListMakeCanvasClear(platform::Canvas* canvas) {
  if (!canvas) return;
  canvas->SetBrushColor(platform::clBtnFace);
  canvas->FillRect({0, 0, canvas->Width(), canvas->Height()});
}

// On a canvas 800 wide a 700 box starts at 50. A canvas smaller than the box gives a negative
// origin, so the edges fall outside it.
ReportBox::ReportBox(platform::Canvas* canvas, int w, int h, int y0) : canvas_(canvas) {
  if (!canvas_) return;
  ListMakeCanvasClear(canvas_);
  left_ = std::lround((canvas_->Width() - w) * 0.5);
  top_ = y0 >= 0 ? y0 - 10 : std::lround((canvas_->Height() - h) * 0.5);
  canvas_->SetBrushColor(platform::clWhite);
  canvas_->FillRect({left_, top_, left_ + w, top_ + h});
  // A fixed-pitch font keeps the padded counts and the codes in line from stock to stock.
  canvas_->SetFontName("ＭＳ ゴシック");
  canvas_->SetFontHeight(-12);
}

void ReportBox::Text(int x, int y, const std::string& text, platform::Color colour) {
  if (!canvas_) return;
  // Both colours are set on each call, so the red of Done does not carry over to a later text.
  canvas_->SetBrushColor(platform::clWhite);
  canvas_->SetFontColor(colour);
  canvas_->TextOut(left_ + x, top_ + y, text);
}

// The field is 16 high and the closest rows are 20 apart, so blanking one leaves its neighbours
// alone. Without it the tail of a longer name would stay visible.
void ReportBox::Blank(int x, int y, int w) {
  if (!canvas_) return;
  canvas_->SetBrushColor(platform::clWhite);
  canvas_->FillRect({left_ + x, top_ + y, left_ + x + w, top_ + y + 16});
}

void ReportBox::Done() { Text(10, 4, "終了", platform::clRed); }

// ---- basic calculation -------------------------------------------------------------------------

namespace {
// A height of 600 gives 95, so the box starts at 85. Heights below 409 give a negative value,
// which ReportBox takes as the request to centre the box vertically.
int KisoY0(platform::Canvas* c) { return c ? int(std::trunc((c->Height() - 400) * 0.5 - 5)) : 0; }
}  // namespace

// y0_ is 10 to undo the 10 that ReportBox takes off the given top: row offset 100 lands 100 below
// KisoY0.
KisoReport::KisoReport(platform::Canvas* canvas) : box_(canvas, 700, 395, KisoY0(canvas)), y0_(10) {
  box_.Text(300, y0_ + 10, "銘柄基礎計算");
  static const char* heads[] = {"J", "Code", "銘柄", "時価", "株数", "一株益", "配当", "資本",
                                "Ｌ", "前期", "当期", "経常", "利益", "一株", "益差"};
  int x = 10;
  for (const char* h : heads) {
    box_.Text(x, y0_ + 60, h);
    x += 45;
  }
  // These offsets are the row numbers passed to Hit, so a row moved here must move there too. They
  // are 40 apart because a hit fills two lines of 20.
  static const struct {
    int dy;
    const char* label;
  } rows[] = {{100, "Quellin銘柄"}, {140, "Dovrane銘柄"}, {180, "Pasket銘柄"},
              {220, "黒字転換銘柄"}, {260, "資産銘柄"},   {300, "Morvith銘柄"}};
  for (const auto& r : rows) box_.Text(10, y0_ + r.dy, r.label);
}

void KisoReport::Hit(int row, int& count, const MeigaraRecordType& r, const std::string& figures) {
  ++count;
  box_.Blank(120, y0_ + row, 570);
  box_.Text(120, y0_ + row, IntToStrRight(count, 5) + "  " + std::to_string(r.Code) + "  " + r.Name.Get());
  box_.Blank(120, y0_ + row + 20, 570);
  box_.Text(120, y0_ + row + 20, figures);
}

void KisoReport::Stock(const MeigaraRecordType& r, const MeigaraDataRecordType& d, const KisoVerdict& v) {
  if (!v.evaluated) return;
  const auto& J = GyosekiBuf[v.j];
  const auto& Fr = GyosekiBuf[v.f];
  const std::string jText = DateToYmd(J.Kessanki);
  if (v.screenMark & 0x20)
    Hit(100, quellin_, r, N(r.Jika) + "  " + N(d.HakkoKabusu) + "  " + F("%5.1f", d.Eps) + "  " + F("%5.1f", d.Haitou));
  // Bit 8 decides only whether the row at 180 can be drawn; the rows at 220 and 260 follow the
  // same tests in both branches. One stock may fill several rows.
  if (v.screenMark & 8) {
    if (v.screenMark & 0x80 && J.Keijo != 0)
      Hit(180, pasket_, r, N(r.Jika) + "  " + N(v.capital) + "  経常比 " + F("%5.2f", double(Fr.Keijo) / J.Keijo) +
                               "  " + jText + "  " + N(Fr.Keijo) + "  " + N(J.Keijo));
    if (v.screenMark & 1)
      Hit(220, turn_, r, jText + "  " + N(J.Keijo) + "  " + N(Fr.Keijo) + "  " + N(J.Rieki) + "  " + N(Fr.Rieki));
    if (v.screenMark & 2) Hit(260, asset_, r, N(r.Jika) + "  一株資産 " + N(d.Bps));
  } else {
    if (v.screenMark & 1)
      Hit(220, turn_, r, jText + "  " + N(J.Keijo) + "  " + N(Fr.Keijo) + "  " + N(J.Rieki) + "  " + N(Fr.Rieki));
    if (v.screenMark & 2) Hit(260, asset_, r, N(r.Jika) + "  一株資産 " + N(d.Bps));
  }
  if (v.growthTested || (v.screenMark & 0x40))
    Hit(300, morvith_, r, F("%5.1f", double(Fr.Eps) - double(J.Eps)));
}

void KisoReport::Dovrane(const MeigaraRecordType& r, const KisoVerdict& v, float range) {
  const auto& J = GyosekiBuf[v.j];
  const auto& Fr = GyosekiBuf[v.f];
  (void)Fr;
  Hit(140, dovrane_, r, N(r.Jika) + "  " + N(v.capital) + "  値幅率 " + F("%5.3f", range) + "  " +
                            std::to_string(v.j) + "  " + F("%5.1f", J.Eps));
}

// ---- monthly candles --------------------------------------------------------------------------------

TukiashiReport::TukiashiReport(platform::Canvas* canvas, int32_t newest, int32_t monthEnd, int32_t ringPos)
    : box_(canvas, 500, 275) {
  box_.Text(200, 10, "月足評価");
  // A zero date leaves the field blank instead of being formatted.
  box_.Text(20, 35, "最新読込日付 " + (newest ? DateToYmd(newest) : std::string()));
  box_.Text(200, 35, "月末日付 " + (monthEnd ? DateToYmd(monthEnd) : std::string()));
  box_.Text(350, 35, "月足位置 " + std::to_string(ringPos));
  static const char* labels[] = {"十字", "３連続陽線", "５連続陽線", "６連続陽線", "２連続陰線"};
  for (int k = 0; k < 5; ++k) box_.Text(20, 70 + 20 * k, labels[k]);
}

// Bit k of marks belongs to label k, so marks 6 updates the second and third rows. The number
// shown is the stock's list position, not a count of hits.
void TukiashiReport::Stock(int32_t index, const MeigaraRecordType& r, uint8_t marks) {
  for (int k = 0; k < 5; ++k) {
    if (!(marks & (1 << k))) continue;
    box_.Blank(130, 70 + 20 * k, 360);
    box_.Text(130, 70 + 20 * k, IntToStrRight(index, 5) + "  " + std::to_string(r.Code) + "  " + r.Name.Get());
  }
}

// ---- yearly 10-year method ------------------------------------------------------------------------------

NenashiReport::NenashiReport(platform::Canvas* canvas) : box_(canvas, 500, 295) {
  box_.Text(200, 10, "年足１０年法");
}

void NenashiReport::Stock(int32_t index, const MeigaraRecordType& r) {
  box_.Blank(20, 60, 460);
  box_.Text(20, 60, IntToStrRight(index, 5) + "  " + std::to_string(r.Code) + "  " + r.Name.Get());
}

// ---- results grades ---------------------------------------------------------------------------------------

SeisekiReport::SeisekiReport(platform::Canvas* canvas) : box_(canvas, 480, 275) {
  box_.Text(170, 10, "成績銘柄ＬＩＳＴ作成");
  box_.Text(20, 35, "区分　　  　　　銘柄数    Ｃｏｄｅ　　       　　　　　銘柄");
  static const char* labels[] = {"増益", "合格", "黒字化", "基礎", "普通", "減益", "無配", "赤字", "５期無配"};
  for (int k = 0; k < 9; ++k) box_.Text(20, 60 + 20 * k, labels[k]);
}

void SeisekiReport::Stock(const MeigaraRecordType& r, uint8_t kubun) {
  // Keeps the index inside counts_, which has ten entries.
  if (kubun > 9) return;
  // Grade 9 is the first row at 60 and grade 1 the last at 220. Grade 0 lands at 240, a line
  // without a label below them.
  const int y = 60 + 20 * (9 - kubun);
  ++counts_[kubun];
  box_.Blank(100, y, 370);
  box_.Text(100, y, IntToStrRight(counts_[kubun], 5) + "    " + std::to_string(r.Code) + "  " + r.Name.Get());
}
