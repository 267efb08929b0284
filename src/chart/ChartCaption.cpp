#include "chart/ChartCaption.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/ChartCal.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartHandoffState.h"
#include "chart/ChartLin.h"
#include "chart/ChartShown.h"
#include "chart/ChartSystemLines.h"
#include "app/AppState.h"
#include "frame/MemoCore.h"
#include "platform/CodePage.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

std::string NameOf(int32_t code) {
  const int32_t i = MeigaraIndexSearch(code);
  return i != MeigaraNotFound ? MeigaraList[i].Name.Get() : "";
}

// The bar-kind and scale part of the caption.
std::string KindAndScaleText() {
  std::string t;
  auto generation = [](int32_t n, const char* kind) {
    if (n == -1) return std::string(" [") + kind;
    if (n >= 1 && n <= 9) return " [0" + std::to_string(n) + "年:" + kind;
    return " [" + std::to_string(n) + "年:" + kind;
  };
  switch (CurAshi) {
    case AshiType::Day: t = generation(HiashiGeneration, "日足") + std::to_string(VisibleBarCount) + "日] "; break;
    case AshiType::Week: t = generation(ShuashiGeneration, "週足") + std::to_string(VisibleBarCount) + "週] "; break;
    case AshiType::Month: t = " [月足" + std::to_string(VisibleBarCount) + "月] "; break;
    case AshiType::Year: t = " [年足] "; break;
  }
  const uint8_t g = TeisuRec.GraphType;
  if (g & 1) t += " 等差 ";
  else if (g & 2) t += " 等比自動(倍数" + FormatFixed(LogMultiplier, 5, 1, false) + ") ";
  else if (g & 4) t += " 等比固定(倍数" + FormatFixed(LogMultiplier, 5, 1, false) + ") ";
  return t;
}

// The leg a chart of one leg shows: the stock whose bars it draws.
std::string LegText(const char* leg) {
  const int32_t code = ChartShownCode();
  return std::string(leg) + std::to_string(code) + " " + NameOf(code);
}

// The legs a leg chart shows, for the window caption.
std::string LegCaptionText() {
  if (ChartKind == ChartKindType::SayaChartAB)
    return "Ａ：" + std::to_string(SayaCodeA) + " " + FirstChars(NameOf(SayaCodeA), 18) + " Ｂ：" +
           std::to_string(SayaCodeB) + " " + FirstChars(NameOf(SayaCodeB), 18);
  return LegText(ChartKind == ChartKindType::SayaChartA ? "Ａ：" : "Ｂ：");
}

// Right of leg A's current price in the chart of both legs: leg B's follows it.
int32_t LegBPriceX = 0;

void LegCaptionRow() {
  auto& c = *ChartCanvas;
  if (ChartKind == ChartKindType::SayaChartAB) {
    c.SetFontColor(LegAColor);
    const std::string a = "     Ａ：" + std::to_string(SayaCodeA) + " " + FirstChars(NameOf(SayaCodeA), 18);
    ChartTextOut(0, 0, a);
    const int32_t x = 7 * int32_t(platform::SjisLength(a)) - 28;
    c.SetFontColor(LegBColor);
    ChartTextOut(x, 0, "Ｂ：" + std::to_string(SayaCodeB) + " " + FirstChars(NameOf(SayaCodeB), 18));
  } else if (ChartKind == ChartKindType::SayaChartA) {
    c.SetFontColor(LegAColor);
    ChartTextOut(0, 0, "     " + LegText("Ａ："));
  } else {
    c.SetFontColor(LegBColor);
    ChartTextOut(0, 0, "     " + LegText("Ｂ："));
  }
  c.SetFontColor(TeisuRec.MojiColor);
}

std::string MarketText(const MeigaraRecordType& e) {
  std::string t = ((e.Torihiki >> 3) & 7) == 1 ? "東京" : "";
  switch (e.Shijo) {
    case 1: t += "プライム"; break;
    case 2: t += "スタンダード"; break;
    case 4: t += "グロース"; break;
    case 8: t += "ＥＴＦ"; break;
    case 16: t += "REIT"; break;
    case 64: t += "外国"; break;
    default: break;
  }
  switch (e.Torihiki & 7) {
    case 1: t += "現物 "; break;
    case 2: t += "貸借 "; break;
    case 4: t += "信用 "; break;
    default: break;
  }
  if (e.Torihiki & 0x80) t += "日経銘柄 ";
  if (e.Torihiki & 0x40) t += "ＴＯＰＩＸ銘柄 ";
  return t;
}

std::string MarksText(const MeigaraRecordType& e) {
  std::string t;
  if (e.Jyotai & 8) t += "上場停止 ";
  if (e.Jyotai & 0x10) t += "銘柄除外 ";
  if (e.Jyotai & 0x40) t += "表示保留 ";
  static const char* const kubun[] = {"", "５期無配 ", "赤字 ", "無配 ", "減益 ", "普通 ", "基礎 ", "黒字化 ", "合格 ", "増益 "};
  if (e.GyosekiKubun >= 1 && e.GyosekiKubun <= 9) t += kubun[e.GyosekiKubun];
  else if (e.GyosekiKubun != 0) t += std::to_string(e.GyosekiKubun) + " ";
  if (e.ScreenMark & 8) t += "Pasket";
  if (e.ScreenMark & 0x20) t += "Quellin";
  if (e.ScreenMark & 0x10) t += "Dovrane";
  if (e.ScreenMark & 4) t += "低位";
  else if (e.Flags75 & 4) t += "平均以下";
  if (e.ScreenMark & 2) t += "資産割";
  if (e.ScreenMark & 1) t += "黒字化";
  if (e.ScreenMark & 0x80) t += "経常30";
  return t;
}

// The memo is read from its file; an open memo window is never touched.
bool MemoPresent(int32_t code) {
  std::string text;
  if (!MemoLoad(MemoPathOf(code), text)) return false;
  const size_t end = text.find('\n');
  return !Trim(text.substr(0, end)).empty();
}

void StatusGroupDraw(const MeigaraRecordType& e) {
  auto& c = *ChartCanvas;
  const int32_t width = ChartClientWidth();
  const int32_t step = ChartTrunc(width * 0.042);
  c.SetFontColor(TeisuRec.MojiColor);
  int32_t x = ChartTrunc(width * 0.4);
  const char* holding = (e.Hoyu & 1)      ? "保有    "
                        : (e.Hoyu & 2)    ? "信用売    "
                        : (e.Hoyu & 4)    ? "信用買    "
                        : (e.Hoyu & 8)    ? "元保有    "
                        : (e.Flags59 & 1) ? "待機    "
                        : (e.Hoyu & 0x10) ? "過去保有  　"
                        : (e.Hoyu & 0x20) ? "Ａ保有  "
                        : (e.Hoyu & 0x40) ? "Ｂ保有  "
                        : (e.Hoyu & 0x80) ? "Ｃ保有  "
                                          : nullptr;
  if (holding) ChartTextOut(x, 15, holding);
  x = ChartTrunc(width * 0.43);
  if (e.Jyotai & 1) {
    c.SetFontColor(0x0000FF);
    ChartTextOut(x, 15, "発注銘柄");
    x += step;
  }
  if (e.Flags59 & 8) {
    c.SetFontColor(0x0000FF);
    ChartTextOut(x, 15, "刮目銘柄");
    x += step;
  }
  switch (e.Kouho & 0xCC) {
    case 4: c.SetFontColor(0x008000); ChartTextOut(x, 15, "売候補"); break;
    case 8: c.SetFontColor(0x0000FF); ChartTextOut(x, 15, "買候補"); break;
    case 0x40: c.SetFontColor(0x0000FF); ChartTextOut(x, 15, "注目銘柄"); break;
    case 0x80: c.SetFontColor(0x0000FF); ChartTextOut(x, 15, "表示銘柄"); break;
    default: break;
  }
  c.SetFontColor(TeisuRec.MojiColor);
  if (const int32_t d = CalcDateMarkDue())
    ChartTextOut(ChartTrunc(width * 0.5), 28, "(算出" + std::to_string(MonthOf(d)) + "/" + std::to_string(DayOf(d)) + ")");
  if (WatariMode == 1) ChartTextOut(ChartTrunc(width * 0.4), 15, "渡り");
  static const char* const trend[] = {"～", "△", "▼"};
  if (e.Trend <= 2) ChartTextOut(ChartTrunc(width * 0.51), 15, trend[e.Trend]);
  c.SetFontColor(TeisuRec.MojiColor);
}

}  // namespace

std::string SimSummaryText(const std::string& firstLine, int32_t code) {
  const std::vector<std::string> f = SimCsvFields(firstLine);
  if (f.size() < 2 || f[0].find("ＳＩＭ") == std::string::npos || Trim(f[1]) != std::to_string(code)) return "";
  const std::string letter = SimBaseLetter();
  std::string t = " レバタラ" + (letter.empty() ? std::string(" ") : letter);
  if (f.size() >= 6) t += f[5] + " ";
  if (f.size() >= 8) t += " " + f[7] + " ";
  if (f.size() >= 11) t += f[10];
  if (f.size() >= 12) t += f[11];
  if (f.size() >= 13) {
    std::string rest;
    for (size_t k = 12; k < f.size(); ++k) rest += (k > 12 ? "," : "") + f[k];
    t += Trim(rest);
  }
  return t;
}

void ChartCaptionSet() {
  auto& t = TeisuRec;
  platform::Canvas* cv = ChartCanvas;
  if (cv) {
    cv->SetFontSize(10);
    cv->SetFontColor(t.MojiColor);
  }
  if (IsSayaLegKind(ChartKind)) {
    // The caption is made anew at each draw, as a stock chart's is: the list,
    // the bar kind and the legs, then the tags of this draw (they were added
    // to the last draw's, once more at every draw and for each leg).
    ChartCaptionBase = ListTitle + KindAndScaleText() + LegCaptionText();
    ChartCaption = DisplayPresetLabel + ChartCaptionBase;
    if (cv) LegCaptionRow();
    return;
  }
  // 1-2: the caption
  const std::string base = ListTitle + KindAndScaleText();
  ChartCaptionBase = base;
  ChartCaption = DisplayPresetLabel + base + ListSubTitle;
  // 3: tags
  if (SplitAdjustOff == 0) ChartCaptionAppend("分割割戻チャート");
  if (CurrentQuoteMode == 1) ChartCaptionAppend(" 時価(I Key) ");
  if (MemoAutoDisplay == 1) ChartCaption = ChartCaptionBase + "メモPopUp";
  if (CurrencyMode == 1) ChartCaptionAppend(" ＵＳＤ");
  else if (CurrencyMode == 2) ChartCaptionAppend(" ＥＵＲ");
  switch (TrendListMode & 3) {
    case 1: ChartCaptionAppend(" Ｕｐ"); break;
    case 2: ChartCaptionAppend(" Ｄｗｎ"); break;
    case 0: ChartCaptionAppend(" 持合"); break;
    default: break;
  }
  // the stock drawn, whatever position or code another window set since
  const int32_t index = ChartShownIndex();
  const MeigaraRecordType* e = ChartShownEntry();
  const std::string name = e ? e->Name.Get() : "";
  CurMeigaraName = CharCount(name) < 31 ? name : FirstChars(name, 30);
  // 5 (the summary also tags the caption, so it is read before the rows)
  std::string summary;
  if (t.SimDispFlags & (1 | 4)) {
    ChartCaptionAppend((t.SimDispFlags & 0x20) ? " レバタラ終値(T Key)" : " レバタラ翌日始値(T Key)");
    SimSeisekiFileGet(index, SimSeisekiFilePath);
    std::vector<std::string> lines;
    // a file that cannot be read leaves the row without the summary
    if (SimSeisekiLines(SimSeisekiFilePath, lines) == SimFileRead::Ok && !lines.empty())
      summary = SimSummaryText(lines[0], e ? e->Code : ChartShownCode());
  }
  if (!cv || !e) return;
  // 4: row 1
  const std::string position = std::to_string(index) + "/" + std::to_string(MeigaraCount);
  ChartTextOut(5, 0, PadLeft(position, 8));
  const int32_t r = std::max<int32_t>(int32_t(position.size() + 1) * std::abs(cv->FontHeight()), 65);
  ChartTextOut(r, 0, std::to_string(e->Code) + " " + CurMeigaraName + " " + MarketText(*e));
  // 5: row 2
  std::string row2 = MarksText(*e);
  if (MemoPresent(e->Code)) row2 += ",メモ有";
  row2 += summary;
  ChartTextOut(r, 16, row2);
  // 6: status group
  StatusGroupDraw(*e);
}

void DayCountPriceDraw(int32_t x, int32_t lineHeight) {
  if (ChartCanvas == nullptr) return;
  ChartCanvas->SetFontColor(TeisuRec.MojiColor);
  const int32_t xc = ChartTrunc(ChartClientWidth() * 0.8 * 0.7);
  if (TeisuRec.ChartToolFlags & 16) {
    ChartTextOut(xc, lineHeight, "(日柄)" + Spaces(100));
    return;
  }
  // The dates are read inside the bar array, also for a view that reaches
  // before the bars loaded (more bars in view than the ring holds).
  const int32_t last = std::clamp(ViewLastBar, 1, 1001);
  int32_t f = std::clamp(ViewFirstBar, 1, last);
  while (f < last && BarArray[f].Date == 0) ++f;
  // the live quote's bar has no date until a quote gives it one: it stands
  // for the trading day after the newest bar. With no dated bar in view
  // (prices not read yet) there is no period: its place is blanked (over a
  // period drawn before), as wide as a period.
  const int32_t lastDate = BarArray[last].Date != 0 ? BarArray[last].Date : BarIndexToDate(last);
  const std::string period = BarArray[f].Date == 0 ? Spaces(22)
                                                   : DateToYmd(BarArray[f].Date) + "-" + DateToYmd(lastDate) + " " +
                                                         std::to_string(ViewLastBar - ViewFirstBar + 1);
  ChartTextOut(xc - 50, 0, period + Spaces(27));
  const bool live = CurrentQuoteMode == 1 && JikaChangeText != "---";
  const std::string price = FormatNum2(BarArray[live ? last : 1000].Close, 5);
  if (ChartKind == ChartKindType::SayaChartAB) {
    // Both legs draw on one chart: leg A's price (drawn first, on the
    // cleared chart), then leg B's after it, each in its leg's colour, where
    // the two were written over each other.
    auto& c = *ChartCanvas;
    if (ChartClearOnDraw != 0) {
      const std::string text = "現在株価 : " + price;
      c.SetFontColor(LegAColor);
      ChartTextOut(x, lineHeight, text + Spaces(12));
      LegBPriceX = x + c.TextWidth(text + " ");
    } else {
      c.SetFontColor(LegBColor);
      const int32_t at = LegBPriceX != 0 ? LegBPriceX : x + c.TextWidth("現在株価 : " + price + " ");
      ChartTextOut(at, lineHeight, "／" + Trim(price));
    }
    c.SetFontColor(TeisuRec.MojiColor);
    return;
  }
  if (live)
    ChartTextOut(x, lineHeight, "現在株価 : " + price + " (時価" + JikaChangeText + ")  ");
  else
    ChartTextOut(x, lineHeight, "現在株価 : " + price + Spaces(9));
}
