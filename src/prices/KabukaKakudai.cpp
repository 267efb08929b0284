/*
 * Shows a single bar of one stock in very large type and keeps track of which bar that is.
 * KakudaiRow counts back from the newest loaded bar, and KakudaiBar turns it into a BarArray
 * number for the drawing and the bar steps. A change of stock goes through StockLoad, which sets
 * the current-stock globals and then reads the bars. The view goes by the owner of the bars in
 * memory, so the list position may differ from it. The step and ask functions change this state
 * and report the outcome; the redraw itself is left to the caller.
 */
#include "prices/KabukaKakudai.h"
#include "platform/Asker.h"

#include <algorithm>

#include <cmath>

#include "app/AppState.h"
#include "chart/ChartLin.h"
#include "prices/Kabudisp.h"
#include "prices/KabukaGt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

// Row 1 is the newest bar: with 200 bars loaded, row 1 gives bar 200 and row 200 gives bar 1. The
// lower limit is applied last, so with no bars loaded the result is 1, not 0.
int32_t KakudaiBar() {
  int32_t b = LoadedBarCount - KakudaiRow + 1;
  if (b > LoadedBarCount) b = LoadedBarCount;
  if (b < 1) b = 1;
  return b;
}

int32_t KakudaiMmPerBar() {
  if (CurAshi == AshiType::Day) return 2;
  if (CurAshi == AshiType::Month) return 3;
  return 0;
}

namespace {

// The stock whose bars the view draws: the bar array's, else the current one.
// The list position may have moved on without these bars being read again.
int32_t ShownCode() { return BarArray.Owner.Code != 0 ? BarArray.Owner.Code : CurMeigaraCode; }

// Its name: from the list in hand (the entry at the position first), else
// the name F2 kept for a stock taken from the master list.
std::string ShownName(int32_t code) {
  if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount && MeigaraList[CurMeigaraIndex].Code == code)
    return MeigaraList[CurMeigaraIndex].Name.Get();
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return code == CurMeigaraCode ? KakudaiMeigaraName : std::string();
}

// Index of a code in the current list (any order); 0 when it is not there.
int32_t ListPosition(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return i;
  return 0;
}

// Makes list entry index the current stock, then reads its data and bars. The globals change
// before the reads, so after a failure they already name the new stock. The index must lie in
// 1..MeigaraCount.
platform::Status StockLoad(int32_t index, int32_t n) {
  CurMeigaraIndex = index;
  CurMeigaraCode = MeigaraList[index].Code;
  CurMeigaraSlot = MeigaraList[index].Slot;
  KakudaiMeigaraName.clear();
  if (platform::Status st = MeigaraDataLoad(CurMeigaraCode); !st) return st;
  return KabukaLoad(CurMeigaraCode, CurMeigaraSlot, n, n);
}

}  // namespace

void KabukaKakudaiDraw(platform::Canvas& c, int32_t width, int32_t height) {
  // Positions are truncated to whole pixels: on a canvas 516 wide, x 200 becomes 100. Font sizes
  // are not scaled along with them.
  auto X = [&](int32_t x) { return static_cast<int32_t>(std::trunc(x * double(width) / 1032)); };
  auto Y = [&](int32_t y) { return static_cast<int32_t>(std::trunc(y * double(height) / 776)); };
  auto Text = [&](int32_t x, int32_t y, const std::string& s) { c.TextOut(X(x), Y(y), s); };

  c.SetBrushStyle(platform::BrushStyle::Solid);
  c.SetBrushColor(platform::clMenu);
  c.FillRect(platform::Rect{0, 0, c.Width(), c.Height()});
  c.SetFontColor(platform::clBlack);

  c.SetFontSize(50);
  c.TextOut(Y(10), 0, Spaces(70));
  const char* label = CurAshi == AshiType::Day     ? "日足"
                      : CurAshi == AshiType::Week  ? "週足"
                      : CurAshi == AshiType::Month ? "月足"
                                                   : "年足";
  Text(10, 0, label);
  const int32_t shown = ShownCode();
  const std::string code = std::to_string(shown);
  Text(200, 0, code);
  // the name right of the code, however wide the font draws the code
  c.TextOut(std::max(X(350), X(200) + c.TextWidth(code) + X(20)), Y(0), ShownName(shown));

  const int32_t b = KakudaiBar();
  const KabukaBarRecordType& bar = BarArray[b];
  Text(170, 90, Spaces(60));
  if (bar.Date != 0) Text(170, 90, DateToYmd(bar.Date));

  const int32_t mm = KakudaiMmPerBar();
  if (KakudaiStartBar != 0) {
    c.SetFontSize(15);
    const int32_t s = KakudaiStartBar >= BarArrayFirst && KakudaiStartBar <= BarArrayLast ? KakudaiStartBar : 1;
    Text(600, 75, "チャート開始期日：" + DateToYmd(BarArray[s].Date));
  }
  if (mm != 0) {
    // The figure first, so that its background does not cover the unit.
    c.SetFontSize(50);
    // On a daily chart, bar 25 with start bar 10 gives (25 - 10) * 2 = 30 mm. A bar older than the
    // start bar gives a negative figure.
    Text(800, 100, IntToStrRight(int64_t(b - KakudaiStartBar) * mm, 4));
    c.SetFontSize(15);
    Text(650, 120, "チャート左端から");
    Text(950, 145, "mm");
  }

  // The high picks the type size for the four prices alike, so a bar from 9990 to 10000 has them
  // in the smaller size.
  const int32_t large = bar.High >= 10000 ? 70 : 90;
  c.SetFontSize(50);
  Text(20, 450, "安値");
  Text(550, 450, "高値");
  c.SetFontSize(large);
  Text(20, 550, Spaces(60));
  Text(20, 550, FormatNum2(bar.Low, 6));
  Text(550, 550, FormatNum2(bar.High, 6));

  const char* shape;
  const char *left, *right;
  int32_t leftValue, rightValue;
  // The lower of open and close goes left and the higher right, in line with low and high: open
  // 520 and close 500 put 500 left as 終値 and 520 right as 始値.
  if (bar.Open > bar.Close) {
    c.SetFontColor(platform::clBlue);
    shape = "陰線";
    left = "終値", right = "始値";
    leftValue = bar.Close, rightValue = bar.Open;
  } else {
    c.SetFontColor(bar.Open < bar.Close ? platform::clRed : platform::clGreen);
    shape = bar.Open < bar.Close ? "陽線" : "十字";
    left = "始値", right = "終値";
    leftValue = bar.Open, rightValue = bar.Close;
  }
  c.SetFontSize(50);
  Text(20, 90, shape);
  Text(20, 200, left);
  Text(550, 200, right);
  c.SetFontSize(large);
  Text(20, 300, Spaces(60));
  Text(20, 300, FormatNum2(leftValue, 6));
  Text(550, 300, FormatNum2(rightValue, 6));

  c.SetFontSize(30);
  c.SetFontColor(platform::clBlack);
  Text(800, 200, "出来高");
  Text(800, 240, Spaces(35));
  Text(800, 240, FormatFixed(bar.Volume, 8, 0, true));
}

// A step of 5 from row 3 with 6 bars loaded stops at row 6. The result is true even when the
// limits kept the row where it was.
bool KakudaiStep(int32_t delta, bool needDate) {
  const int32_t before = KakudaiRow;
  KakudaiRow += delta;
  if (KakudaiRow < 1) KakudaiRow = 1;
  if (KakudaiRow > LoadedBarCount) KakudaiRow = LoadedBarCount;
  if (needDate && BarArray[KakudaiBar()].Date == 0) {
    KakudaiRow = before;
    return false;
  }
  return true;
}

bool KakudaiStartDateAsk(platform::Asker& ask) {
  const int32_t s = KakudaiStartBar >= BarArrayFirst && KakudaiStartBar <= BarArrayLast ? KakudaiStartBar : 1;
  const std::string answer = ask.Input("チャート開始行指定", "YYMMDD", DateToYmd(BarArray[s].Date));
  if (NumberInputText(answer).empty()) return false;
  const platform::Result<int32_t> d = ReadDate(answer, "チャート開始日");
  if (!d) {
    ask.Warn(d.status().Text(), "チャート開始行指定");
    return false;
  }
  WorkDate = d.Value();
  // The scan runs from bar 1 upwards and skips undated bars, so a date between two bars picks the
  // later one. When no bar is that late, the start bar stays as it was and the view is still
  // redrawn.
  for (int32_t k = 1; k <= CurBarIndex && k <= BarArrayLast; ++k)
    if (BarArray[k].Date != 0 && BarArray[k].Date >= WorkDate) {
      KakudaiStartBar = k;
      break;
    }
  return true;
}

platform::Result<bool> KakudaiMeigaraStep(int32_t direction, platform::Canvas* fallback) {
  if (MeigaraCount < 1) return false;
  const int32_t shown = ShownCode();
  int32_t idx = CurMeigaraIndex;
  if (idx < 1 || idx > MeigaraCount || MeigaraList[idx].Code != shown) {
    // The stock on the view is not this list entry (after F2, or the
    // position moved underneath): step from where its code stands in the list.
    idx = ListPosition(shown);
    // The code is not in the list, so idx is set one place short of the neighbour and the common
    // step below lands on it. With codes 1000, 2000, 3000 and 2500 shown, F4 goes 2 + 1 to 3000
    // and F3 goes 3 - 1 to 2000. This needs a list in ascending order. Without a neighbour on that
    // side, the starting value makes the step wrap round.
    if (idx == 0) {
      idx = direction > 0 ? MeigaraCount : 1;
      for (int32_t i = 1; i <= MeigaraCount; ++i)
        if (direction > 0 ? MeigaraList[i].Code > shown : MeigaraList[i].Code < shown) {
          idx = direction > 0 ? i - 1 : i + 1;
          if (direction > 0) break;
        }
    }
  }
  idx += direction > 0 ? 1 : -1;
  if (idx < 1) idx = MeigaraCount;
  if (idx > MeigaraCount) idx = 1;
  const int32_t cap = AshiCapacity();
  if (platform::Status st = StockLoad(idx, cap); !st) return st;
  // The switch of stock has already happened here: false reports missing prices and does not bring
  // the former stock back.
  if (ValidBarCount == 0) {
    platform::Canvas* c = ChartCanvas ? ChartCanvas : fallback;
    if (c) c->TextOut(static_cast<int32_t>(std::trunc(ChartRight * 0.05)), 15, "株価データが有りません");
    return false;
  }
  return true;
}

// The master list takes the place of the current list during the question, so the current one is
// parked in a temporary file and read back afterwards.
platform::Result<bool> KakudaiMeigaraAsk(platform::Asker& ask, platform::Canvas* view) {
  const std::string temp = TempListPath();
  // The closing record lies one past the last entry, so the array needs room for it. MeigaraCount
  // is not raised.
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
  if (platform::Status st = MeigaraListFileSave(temp); !st) return st;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  const std::string answer = Trim(ask.Input("個別銘柄", "CODE(半角)又は社名を記入", std::to_string(ShownCode())));
  const platform::Result<int64_t> typed = ReadNumber(answer, "", 0, 9999);  // a code, full-width too
  // An answer that does not read as a number is looked up as a name. Both ways end in a code for
  // the search in the master list.
  const int32_t code = typed ? static_cast<int32_t>(typed.Value()) : MeigaraNameFind(answer);
  const int32_t master = MeigaraIndexSearch(code);
  bool found = false;
  std::string name;
  if (master != MeigaraNotFound) {
    found = true;
    // The name must be copied now: once the current list is back, position master means another
    // entry.
    name = MeigaraList[master].Name.Get();
    if (platform::Status st = StockLoad(master, CurBarIndex); !st) return st;
  } else if (view) {
    view->SetBrushStyle(platform::BrushStyle::Solid);
    view->SetBrushColor(platform::clWhite);
    view->SetFontSize(20);
    view->TextOut(static_cast<int32_t>(std::trunc(ChartRight * 0.15)), 0, std::to_string(code) + "はありません  ");
  }
  if (platform::Status st = MeigaraListFileLoad(temp); !st) return st;
  if (found) {
    // The current list is back: F3/F4 and the title go by the stock's place in it.
    const int32_t pos = ListPosition(CurMeigaraCode);
    // StockLoad left the master position in CurMeigaraIndex. A stock outside the current list gets
    // no position and keeps its name in KakudaiMeigaraName, where ShownName finds it.
    CurMeigaraIndex = pos != 0 ? pos : MeigaraNotFound;
    KakudaiMeigaraName = pos != 0 ? "" : name;
  }
  return found;
}
