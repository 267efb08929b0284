/*
 * Holds the buttons of the three key pages and turns a press into work. SayaKBRButtonPress looks
 * through the page switches first, then the command buttons, and runs the action found through
 * SayaChartDispatch, with the window released before or after it where the button asks for that.
 * An action may run a chart command by name, replay a chart key, or change the shared view, flag
 * and mode globals itself and have the chart drawn again. The window and the screen pointer are
 * reached through hooks in SayaKBRLink, tested before they are called, so the page and the view
 * can change with no window present.
 */
#include "pairs/SayaKeyMap.h"

#include <algorithm>
#include <cmath>

#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartQuote.h"
#include "lists/MeigaraList.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartKey.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaDrawnGate.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaMenu.h"
#include "pairs/SayaSeries.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"

namespace {

using P = SayaKBRPage;

void Status(int32_t x, int32_t y, const std::string& text) {
  SayaCanvasUse use;
  ChartStatusText(x, y, text);
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}

void Draw() { SayaChartDraw(); }

void ChartKey(int key, uint8_t shift) {
  if (SayaKBRState.ChartKey) SayaKBRState.ChartKey(key, shift);
  else SayaChartKeyDown(key, shift);
}

// The lambda keeps the bare pointer, so the name must outlive the button table; the callers here
// pass string literals.
std::function<void()> Cmd(const char* name) {
  return [name] { SayaChartCommandOrNotYet(name); };
}
std::function<void()> Key(int key, uint8_t shift) {
  return [key, shift] { ChartKey(key, shift); };
}
// The list ring keys, without touching the results window.
std::function<void()> RingKey(int key) {
  return [key] {
    // The flag is put back as it was, not set to 1, so a results window that was not linked stays
    // so.
    const uint8_t linked = SimRecordLinked;
    SimRecordLinked = 0;
    ChartKey(key, 1);
    SimRecordLinked = linked;
  };
}

void Release() {}  // the window's release is the button's `closes`

// List rows start at 1. A code of zero or less, or from SayaDeletedCode up, is not a pair that can
// be split into two stocks.
bool PairUsable(int32_t n) {
  if (n < 1 || n > SayaListCount) return false;
  const int32_t code = SayaListTable[n].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

nav::Tell NotYetTell() {
  return [](const std::string&) { SayaChartNotYet(); };
}

void Help() { (void)HelpPageOpen(platform::CommandAsker(), SayaHelpPage); }

// Readiness is tested before the main form is hidden; the other order would hide it for a screen
// that cannot open.
void Screening(nav::Key<void()> key) {
  if (!nav::Ready(key, NotYetTell())) return;
  nav::Call(nav::HideMainForm);
  nav::Call(key);
}

// The floor is 10 and there is no ceiling here: 25 less 20 gives 5, which becomes 10. The Ｕ and Ｄ
// buttons call this only while SayaTouhiMode is 1, the Ｖ buttons of the Shift and Ctrl pages
// whatever the mode.
void TouhiStep(int32_t step) {
  SayaTeisu.TouhiBairitsu += step;
  if (SayaTeisu.TouhiBairitsu < 10) SayaTeisu.TouhiBairitsu = 10;
  Draw();
}

// The two stocks share one number, code A times 10000 plus code B: 12003400 gives 1200 for leg A
// and 3400 for leg B. CurMeigaraCode is set first, since QuotePageOpen is given no code.
void QuotePage(bool legA) {
  if (!PairUsable(CurSayaIndex)) return;
  const int32_t code = SayaListTable[CurSayaIndex].PairCode;
  CurMeigaraCode = legA ? code / 10000 : code % 10000;
  QuotePageOpen();
}

// The last row a view may end on: the newest stored row (row 1001 only for
// the live quote, which the key table handles).
int32_t ViewCap() { return LoadedBarCount > 0 ? std::min(LoadedBarCount, SayaRowNewest) : SayaRowNewest; }

// A view from its first row, kept within rows 1..cap.
void ViewFromFirst(int32_t first) {
  // The cap is at least 1, which keeps both clamps valid. With a cap of 300 and 100 bars, a first
  // row of 250 would end at 349, so the view slides back to 201..300 and keeps its width.
  const int32_t cap = ViewCap();
  VisibleBarCount = std::clamp(VisibleBarCount, 1, cap);
  ViewFirstBar = std::clamp(first, 1, cap);
  ViewLastBar = ViewFirstBar + VisibleBarCount - 1;
  if (ViewLastBar > cap) {
    ViewLastBar = cap;
    ViewFirstBar = std::max(1, cap - VisibleBarCount + 1);
  }
}

// A view from its last row, kept within rows 1..cap.
void ViewFromLast(int32_t last) {
  // The mirror case: with the same cap, 100 bars ending at row 40 would start at -59, so the view
  // is laid out again from row 1 and ends at 100.
  const int32_t cap = ViewCap();
  VisibleBarCount = std::clamp(VisibleBarCount, 1, cap);
  ViewLastBar = std::clamp(last, 1, cap);
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  if (ViewFirstBar < 1) ViewFromFirst(1);
}

// Date of a row of the series; an empty row takes the next dated row's.
int32_t RowDate(int32_t row) {
  // Scans towards newer rows and gives 0 when none of them has a date; SayaKBRPeriodStep takes 0
  // as no move.
  for (int32_t r = std::clamp(row, 1, SayaRowNewest); r <= SayaRowNewest; ++r)
    if (SayaBarTable[r].Date != 0) return SayaBarTable[r].Date;
  return 0;
}

// The first dated row on or after a date; the newest dated row when none.
int32_t RowOnOrAfter(int32_t date) {
  // Needs dates that rise with the row. With rows dated the 10th, none and the 20th, the 15th
  // gives row 3 and so does the 25th; a series without dates gives row 1.
  int32_t newest = 1;
  for (int32_t r = 1; r <= SayaRowNewest; ++r) {
    if (SayaBarTable[r].Date == 0) continue;
    newest = r;
    if (SayaBarTable[r].Date >= date) return r;
  }
  return newest;
}

// Row of a date by the chart's look-up; a date it cannot place (inside the
// series without a row of its own) takes the next row that has one.
int32_t RowOf(int32_t date) {
  const int32_t row = SayaDateToBar(date);
  if (row == SayaNoRow || row > SayaRowLast) return RowOnOrAfter(date);
  return row;
}

// The buttons of the plain page.
std::vector<SayaKBRButton> NormalPage() {
  // Rows read name, page, caption, key top, closes and action. The name is what SayaKBRButtonPress
  // looks up and passes to the dispatcher, so it must differ from those of the other pages and of
  // the page buttons, which are searched first.
  return {
      {"ButtonEsc", P::Normal, "終了", "Ｅsc", 1, Release},
      {"InsKey", P::Normal, "メモ", "Ｉｎｓ", 0, Cmd("SayaMemoOpen")},
      {"ReturnToVelmora", P::Normal, "Velmora", "Ｈｏｍｅ", 0,
       [] {
         // The button releases the window itself, hence a closes of 0: the key map goes before the
         // chart it acts on, and the title comes up last.
         nav::Call(nav::SayaToriHide);
         SayaKBRRelease();
         SayaChartClose();
         nav::Call(nav::TitleDisp);
       }},
      {"BottunSayaSakujyo", P::Normal, "鞘削除", "Ｄｅｌ", 2, Cmd("SayaPairDel")},
      {"KabukaDisp", P::Normal, "鞘株価", "Ｅｎｄ", 2, Cmd("SayaKabukaGrillDisp")},
      {"ButtonPgUp", P::Normal, "ﾚﾊﾞﾀﾗ表示", "ＰｇＵｐ", 0, Key(33, 0)},
      {"ButtonPgDn", P::Normal, "", "ＰｇＤｎ", 0, {}},
      {"ButtonHe", P::Normal, "年率目標", "へ", 0,
       [] {
         TeisuRec.SayaChartFlags ^= 8;
         Draw();
       }},
      {"ButtonSmallA4", P::Normal, "目隠機能", "￥", 0, [] { SayaKBRBlindToggle(SayaCommandAsker()); }},
      {"KakoSayaDays", P::Normal, "過去足", "ＢＳ", 0, Cmd("SayaKakoAshiSet")},
      {"ButtonSayaHelp", P::Normal, "Help", "（ＫＥＹ指定なし）", 2, Help},
      {"BottunTenpariKensyutu", P::Normal, "聴牌検出", "Ｑ", 1, Cmd("SayaKensyutuJokenOpen")},
      {"WatariSpdBtn", P::Normal, "渡り設定", "Ｗ", 0, Cmd("SayaWatariToggle")},
      {"BtnNearaiClear", P::Normal, "Ａ/B反転", "Ｅ", 0, Key(65, 0)},
      {"BottunSymDo", P::Normal, "ＲＣＩ", "Ｒ", 0, Key(82, 0)},
      {"BottunSayaTeisu", P::Normal, "鞘定数", "Ｔ", 1, Key(84, 0)},
      {"ButtonJissekiUp", P::Normal, "実績ＵＰ", "Ｕ", 0,
       [] {
         if (SayaTouhiMode == 1) TouhiStep(20);
       }},
      {"ButtonSayaJika", P::Normal, "鞘時価", "Ｉ", 0, Key(73, 0)},
      {"ButtonOwarineChart", P::Normal, "鞘線ﾁｬｰﾄ", "Ｏ", 0, Cmd("SayaChartLayoutToggle")},
      {"BottunSayaHoyu", P::Normal, "鞘保有", "Ｐ", 1,
       [] {
         SayaListPath = SayaFolder + "鞘保有.TRY";
         SayaListOpen(1);
       }},
      {"ParablicShow", P::Normal, "鞘仕掛", "＠", 0, Cmd("SayaShikakeOpen")},
      {"Bottunkagi", P::Normal, "仕掛値逆転", "｛ 「", 0, Key(219, 0)},
      {"ButtonChartA", P::Normal, "Ａ/B反転", "Ａ", 0, [] { SayaKBRReverse(SayaCommandAsker()); }},
      {"ButtonStcasSet", P::Normal, "ストキャス", "Ｓ", 0, SayaKBRStcasStep},
      {"ButtonSimCndtn", P::Normal, "鞘倍率下げ", "Ｄ", 0,
       [] {
         if (SayaTouhiMode == 1) TouhiStep(-20);
       }},
      {"ButtonSayaFileOpen", P::Normal, "ファイル呼出", "Ｆ", 1, Cmd("SayaListFileSelect")},
      {"BottunSayaGoukaku", P::Normal, "仕掛逆転", "Ｇ", 0, Cmd("SayaHoukouToggle")},
      {"BottunH", P::Normal, "仕掛細表示", "Ｈ", 0,
       [] {
         // The two low bits go 0, 1, 3 and back to 0, while 2 stays 2; the other bits are kept. A
         // value of 9 becomes 11, and 11 becomes 8.
         const uint8_t bits = TeisuRec.SayaChartFlags & 3;
         const uint8_t next = bits == 0 ? 1 : bits == 1 ? 3 : bits == 3 ? 0 : bits;
         TeisuRec.SayaChartFlags = static_cast<uint8_t>((TeisuRec.SayaChartFlags & ~3) | next);
         Draw();
       }},
      {"JufukuHaijoSpdBtn", P::Normal, "", "Ｊ", 0, {}},
      {"BottunK", P::Normal, "鞘ＫＢＲ", "Ｋ", 0, {}},
      {"BottunSayaList", P::Normal, "鞘リスト", "Ｌ", 2,
       [] {
         KeyPrefixMode.clear();
         if (MeigaraListMode == 0 || MeigaraListMode == 1) MeigaraListMode = 4;
         SayaChartCommandOrNotYet("SayaListDisp");
       }},
      {"ButtonRe", P::Normal, "鞘Data一括解除", "れ", 0,
       [] {
         SayaChartCommandOrNotYet("SayaKariDel");
         Draw();
       }},
      {"BottunKe", P::Normal, "試験売買", "＊け", 0, [] { SayaListAdd(SayaFolder + "試験売買.TRY"); }},
      {"BottunMu", P::Normal, "stcaｓ序列", "む", 0, Cmd("SayaStcasJoretsuSort")},
      {"Tekikakumeigara", P::Normal, "鞘適格銘柄", "Ｚ", 0, [] { nav::Open(nav::SayaTekikakuSet, NotYetTell()); }},
      {"ButtonX", P::Normal, "足変更", "Ｘ", 0, Cmd("SayaAshiRightSet")},
      {"ButtonMovngAvrgLine", P::Normal, "移動平均", "Ｃ", 0, Key(67, 0)},
      {"BottunV", P::Normal, "等比等差", "Ｖ", 0,
       [] {
         SayaTouhiMode = SayaTouhiMode == 1 ? 0 : 1;
         Draw();
       }},
      {"ButtonBilinger", P::Normal, "ボリンジャ", "Ｂ", 0, Key(66, 0)},
      {"BottunN", P::Normal, "鞘仕掛", "Ｎ", 0, Cmd("SayaShikakeOpen")},
      {"BottunMACDSitei", P::Normal, "ＭＡＣＤ", "Ｍ", 0, Cmd("SayaMacdToggle")},
      {"SyukuSyo", P::Normal, "期間拡大", "＜", 0, Key(188, 0)},
      {"KakuDai", P::Normal, "期間縮小", "＞", 0, Key(190, 0)},
      {"FiveMonthAveSpBtn", P::Normal, "メモ", "め", 0, Cmd("SayaMemoOpen")},
      {"BottunRo", P::Normal, "時価解除", "ろ", 0, Cmd("SayaJikaRelease")},
      {"ButtonMuHenkan", P::Normal, "分割割戻", "無変換", 0, Cmd("SayaBunkatsuToggle")},
      {"ButtonSpace", P::Normal, "データー解除", "ＳＰＡＣＥ", 0, Key(32, 0)},
      {"HenkanSpdBtn", P::Normal, "仕掛逆転", "変換", 0, Cmd("SayaHoukouToggle")},
      {"misettei", P::Normal, "", "カタひら", 0, {}},
      {"Button121", P::Normal, "足拡大縮小", "ﾌﾟﾙﾀﾞｳﾝ", 0, Key(93, 0)},
      {"ButtonLeftAshi", P::Normal, "", "←矢印", 0, [] { SayaKBRCursorStep(-1); }},
      {"ButtonRightAshi", P::Normal, "", "→矢印", 0, [] { SayaKBRCursorStep(1); }},
      {"ButtonPrevsCode", P::Normal, "前銘柄", "↑矢印", 1, Cmd("SayaPrevDisp")},
      // its caption and its key both step to the next pair
      {"ButtonNextCode", P::Normal, "次銘柄", "↓矢印", 0, Cmd("SayaNextDisp")},
      {"ButtonSayaNbr", P::Normal, "鞘番号", "", 0, {}},
      {"ButtonYamaTani", P::Normal, "山谷", "", 0, {}},
      {"PrevCode", P::Normal, "前銘柄", "", 0, {}},
  };
}

// The buttons of the Shift page.
std::vector<SayaKBRButton> ShiftPage() {
  return {
      {"ButtonEsc2", P::Shift, "終了", "Ｅsc", 1, Release},
      {"ButtonShiftIns", P::Shift, "", "Ｉｎｓ", 0, {}},
      {"ButtonShftPgUp", P::Shift, "半年進行", "ＰｇＵｐ", 0, [] { SayaKBRPeriodStep(6); }},
      {"ButtonShftPgDn", P::Shift, "半年遡行", "ＰｇＤｎ", 0, [] { SayaKBRPeriodStep(-6); }},
      {"ButtonShftHe", P::Shift, "仕掛太線", "へ", 0, Key(222, 1)},
      {"ButtonShftBS", P::Shift, "過去足逆順", "ＢＳ", 0, Cmd("SayaKakoAshiRevSet")},
      {"ButtonShiftHelp", P::Shift, "Help", "（ＫＥＹ指定なし）", 2, Help},
      {"SpeedButtonShftQ", P::Shift, "聴牌設定", "Ｑ", 0, Cmd("SayaTenpaiToggle")},
      {"SpeedButtonShftE", P::Shift, "仕掛一括解除", "Ｅ", 0, Key(69, 1)},
      {"ButtonSymSettei", P::Shift, "山谷利益", "Ｙ", 0, Key(89, 1)},
      {"ButtonInterNetA", P::Shift, "InterNetA", "Ｉ", 0, [] { QuotePage(true); }},
      {"ButtonShftO", P::Shift, "鞘線太線", "Ｏ", 0, Cmd("SayaLineBoldToggle")},
      {"SpeedButtonShftP", P::Shift, "", "Ｐ", 0, {}},
      {"ButtonShftKagiOpn", P::Shift, "仕掛値逆転", "｛ 「", 0, Key(219, 1)},
      {"ButtonShftA", P::Shift, "Ａチャート", "Ａ", 0, [] { SayaChartADisp(); }},
      {"ButtonShiftS", P::Shift, "Stcas太線", "Ｓ", 0, Key(83, 1)},
      {"ButtonShftK", P::Shift, "", "Ｋ", 0, {}},
      {"ButtonShiftRe", P::Shift, "鞘Data順次解除", "れ", 0, {}},
      {"SpeedButtonShftKe", P::Shift, "積り売買", "＊け", 0, [] { SayaListAdd(SayaFolder + "積り売買.TRY"); }},
      {"ButtonShftZt", P::Shift, "指標太線", "Ｚ", 0, Cmd("SayaAllBoldToggle")},
      {"SpeedButtonShftX", P::Shift, "足変更", "Ｘ", 0, Cmd("SayaAshiLeftSet")},
      {"SpeedButtonShftC", P::Shift, "ＱＶＺ太線", "Ｃ", 0, Cmd("SayaQvzBoldToggle")},
      {"SpeedButtonShftV", P::Shift, "倍率拡大", "Ｖ", 0, [] { TouhiStep(20); }},
      {"ButtonBlingerFutosen", P::Shift, "ボリ太線", "Ｂ", 0, Key(66, 1)},
      {"ButtonShftN", P::Shift, "日経Ｔopix", "Ｎ", 0, Key(78, 1)},
      {"BottunSayaMACDDFutosen", P::Shift, "MACD太線", "Ｍ", 0, Key(77, 1)},
      {"ButtonShftKakudai", P::Shift, "右縮小", "＜", 0, [] { SayaKBRRightBarCount(-1); }},
      {"ButtonShftShukusho", P::Shift, "右拡大", "＞", 0, [] { SayaKBRRightBarCount(1); }},
      {"SpeedButtonShftMe", P::Shift, "前銘柄", "め", 1, Cmd("SayaPrevDisp")},
      {"ButtonShftSpace", P::Shift, "データー解除", "ＳＰＡＣＥ", 0, Key(32, 1)},
      {"SpeedButton30", P::Shift, "分割割戻", "変換", 0, Cmd("SayaBunkatsuToggle")},
      {"ButtonShftKana", P::Shift, "", "カタひら", 0, Cmd("SayaBunkatsuToggle")},
      {"ButtonShftUpArw", P::Shift, "", "↑矢印", 0, RingKey(38)},
      {"ButtonShftDownArw", P::Shift, "", "↓矢印", 0, RingKey(40)},
      {"ButtonSayaDown", P::Shift, "鞘表示下げ", "", 0, {}},
      {"ButtonParabolic", P::Shift, "パラボリク", "", 0, {}},
      {"ButtonNbrMinus", P::Shift, "番号ー", "", 0, {}},
      {"ButtonRciKikan", P::Shift, "ＲＣＩ期間", "", 0, {}},
      {"ButtonOneBarBack", P::Shift, "１足遡行", "", 0, {}},
      {"ButtonOneYearShift", P::Shift, "１年進行", "", 0, {}},
      {"Button82", P::Shift, "前銘柄", "", 0, {}},
      {"ButtonSayaUp", P::Shift, "鞘表示上げ", "", 0, {}},
  };
}

// The buttons of the Ctrl page.
std::vector<SayaKBRButton> CntrlPage() {
  // Reuses the Shift page's actions with other arguments: 12 months for 6, leg B for leg A, -20
  // for 20.
  return {
      {"ButtonEsc3", P::Cntrl, "終了", "Ｅsc", 1, Release},
      {"ButtonCntrlPgUp", P::Cntrl, "１年進行", "ＰｇＵｐ", 0, [] { SayaKBRPeriodStep(12); }},
      {"ButtongDn", P::Cntrl, "１年遡行", "ＰｇＤｎ", 0, [] { SayaKBRPeriodStep(-12); }},
      {"ButtonCntrlHe", P::Cntrl, "仕掛太線", "へ", 0, Key(222, 4)},
      {"ButtonCntrlYen", P::Cntrl, "", "￥", 0, {}},
      {"ButtonCntrlHlp", P::Cntrl, "Help", "（ＫＥＹ指定なし）", 2, Help},
      {"ButtonSayaTekikaku", P::Cntrl, "鞘適格", "Ｔ", 1, [] { Screening(nav::SayaTekikakuSet); }},
      {"ButtonInterNetB", P::Cntrl, "InterNetB", "Ｉ", 0, [] { QuotePage(false); }},
      {"ButtonCntrlO", P::Cntrl, "鞘棒グラフ", "Ｏ", 0, Cmd("SayaChartStyleToggle")},
      {"ButtonCntrlA", P::Cntrl, "Ｂチャート", "Ａ", 0, [] { SayaChartBDisp(); }},
      {"ButtonSoukanShow", P::Cntrl, "鞘相関", "Ｓ", 2,
       [] {
         SayaTeisu.DispFlags ^= 0x40;
         SayaCommandAsker().Inform((SayaTeisu.DispFlags & 0x40) ? "相関係数７０以上の鞘銘柄を表示します。"
                                                                : "相関係数７０以上の鞘銘柄表示を解除します。");
       }},
      {"ButtonSayaKumiawase", P::Cntrl, "鞘組合", "Ｋ", 1, [] { Screening(nav::SayaKumiawaseSet); }},
      {"SpeedButtonCntrlV", P::Cntrl, "倍率縮小", "Ｖ", 0, [] { TouhiStep(-20); }},
      {"ButtonBoliKikan", P::Cntrl, "ボリ期間", "Ｂ", 0, Cmd("SayaBollingerKikanToggle")},
      {"ButtonCntrlM", P::Cntrl, "MACD先描", "Ｍ", 0,
       [] {
         // Bit 4 can change only while bit 1 is set; the panel is painted in both cases. Only this
         // panel is redrawn, so the canvas use and the refresh are made here and not by way of
         // Draw.
         if (SayaTeisu.MacdFlags & 1) SayaTeisu.MacdFlags ^= 4;
         SayaCanvasUse use;
         SayaMacdDraw(PanelHeight[MacdPanel], PanelBottom[MacdPanel]);
         if (SayaChartLink.Refresh) SayaChartLink.Refresh();
       }},
      {"ButtonCntrlSpace", P::Cntrl, "", "ＳＰＡＣＥ", 0, {}},
      {"SpeedButton60", P::Cntrl, "増資割戻", "変換", 0, Cmd("SayaBunkatsuToggle")},
      {"ButtonLeftAshiCntrl", P::Cntrl, "", "←矢印", 0, [] { SayaKBRCursorStep(-1); }},
      {"ButtonRightAshiCntrl", P::Cntrl, "", "→矢印", 0, [] { SayaKBRCursorStep(1); }},
      {"ButtonCntrlSaiSho", P::Cntrl, "足最小", "↑矢印", 0, {}},
      {"ButtonCntrlSaiDai", P::Cntrl, "足最大", "↓矢印", 0, {}},
      {"ButtonYamaTaniRate", P::Cntrl, "山谷倍率", "", 0, {}},
      {"ButtonCntrlShikake", P::Cntrl, "鞘仕掛", "", 0, {}},
      {"ButtonNbrPlus", P::Cntrl, "番号＋", "", 0, {}},
      {"Button133", P::Cntrl, "前銘柄", "", 0, {}},
      {"ButtonCntrlKakudai", P::Cntrl, "期間拡大", "", 0, {}},
      {"ButtonCntrlShukusho", P::Cntrl, "期間縮小", "", 0, {}},
  };
}

const std::vector<SayaKBRButton>& Table() {
  // Built on the first call and constant from then on, so the pointers SayaKBRButtonFind gives out
  // stay valid for the rest of the run.
  static const std::vector<SayaKBRButton> table = [] {
    std::vector<SayaKBRButton> all;
    for (std::vector<SayaKBRButton> page : {NormalPage(), ShiftPage(), CntrlPage()})
      all.insert(all.end(), page.begin(), page.end());
    return all;
  }();
  return table;
}

// Pressing the switch of the page already shown leads back to the plain page, the rule
// SayaKBRKeyDown follows for keys 16 and 17.
const std::vector<SayaKBRPageButton> kPageButtons = {
    {"ButtonNrmlToShift", P::Normal, "ＳＨＩＦＴ", P::Shift},  {"ButtonNrmlToShift2", P::Normal, "ＳＨＩＦＴ", P::Shift},
    {"ButtonNrmlToCntrl", P::Normal, "ＣNＴＲＬ", P::Cntrl},   {"ButtonNrmlToCntrl2", P::Normal, "ＣNＴＲＬ", P::Cntrl},
    {"ButtonShiftShft2", P::Shift, "ＳＨＩＦＴ", P::Normal},   {"ButtonShiFtShift", P::Shift, "ＳＨＩＦＴ", P::Normal},
    {"ButtonShiftCntrl", P::Shift, "ＣNＴＲＬ", P::Cntrl},     {"ButtonShiftCntrl2", P::Shift, "ＣNＴＲＬ", P::Cntrl},
    {"Button140", P::Cntrl, "ＳＨＩＦＴ", P::Shift},           {"Button181", P::Cntrl, "ＳＨＩＦＴ", P::Shift},
    {"Button180", P::Cntrl, "ＣNＴＲＬ", P::Normal},           {"Button182", P::Cntrl, "ＣNＴＲＬ", P::Normal},
};

}  // namespace

const std::vector<SayaKBRButton>& SayaKBRButtons() { return Table(); }

const SayaKBRButton* SayaKBRButtonFind(const std::string& name) {
  for (const SayaKBRButton& b : Table())
    if (name == b.name) return &b;
  return nullptr;
}

const std::vector<SayaKBRPageButton>& SayaKBRPageButtons() { return kPageButtons; }

// Left caption first. Going right runs 日足, 週足, 月足 and round again, going left the other way; the
// yearly kind leads left to 日足 and right to 週足.
std::pair<const char*, const char*> SayaKBRAshiCaptions(AshiType kind) {
  switch (kind) {
    case AshiType::Day: return {"月足", "週足"};
    case AshiType::Week: return {"日足", "月足"};
    case AshiType::Month: return {"週足", "日足"};
    case AshiType::Year: return {"日足", "週足"};
  }
  return {"月足", "週足"};
}

// ---- the window ---------------------------------------------------------------------------------

void SayaKBROpen() {
  // Create runs only when Exists is set and answers false. The page is set after Show, so PageShow
  // comes once the window has been made.
  if (SayaKBRLink.Exists && !SayaKBRLink.Exists() && SayaKBRLink.Create) SayaKBRLink.Create();
  if (SayaKBRLink.Show) SayaKBRLink.Show();
  SayaKBRPageSet(P::Normal);
}

void SayaKBRRelease() {
  if (SayaKBRLink.Exists && SayaKBRLink.Exists() && SayaKBRLink.Release) SayaKBRLink.Release();
}

SayaKBRPage SayaKBRPageShown() { return SayaKBRState.Page; }

void SayaKBRPageSet(SayaKBRPage page) {
  SayaKBRState.Page = page;
  if (SayaKBRLink.PageShow) SayaKBRLink.PageShow(page);
}

void SayaKBRKeyDown(int key) {
  switch (key) {
    // Virtual keys Cancel, Pause, Esc and K close the key map; Shift (16) and Ctrl (17) switch
    // pages, and from the other one's page they go straight across. Home (36) goes through the
    // button, so both share one path.
    case 3: case 19: case 27: case 75: return SayaKBRRelease();
    case 16: return SayaKBRPageSet(SayaKBRState.Page == P::Shift ? P::Normal : P::Shift);
    case 17: return SayaKBRPageSet(SayaKBRState.Page == P::Cntrl ? P::Normal : P::Cntrl);
    case 36: SayaKBRButtonPress("ReturnToVelmora"); return;
    default: return;
  }
}

bool SayaKBRButtonPress(const std::string& name) {
  for (const SayaKBRPageButton& b : kPageButtons)
    if (name == b.name) {
      SayaKBRPageSet(b.shows);
      return true;
    }
  const SayaKBRButton* b = SayaKBRButtonFind(name);
  if (!b) return false;
  if (b->closes == 1) SayaKBRRelease();
  if (b->run) {
    ChartCommandBegin();
    // The action returns nothing, so it is wrapped to report success; a failure seen below comes
    // from the dispatcher itself.
    const platform::Status st = SayaChartDispatch(b->name, [b] {
      b->run();
      return platform::Status{};
    });
    if (!st) SayaCommandAsker().Warn(st.Text());
  }
  // Reached after a failed dispatch too, so the window is released either way. The result is true
  // for a known name, even when its action failed or is empty.
  if (b->closes == 2) SayaKBRRelease();
  return true;
}

// ---- actions ------------------------------------------------------------------------------------

void SayaKBRCursorStep(int32_t direction) {
  {
    SayaCanvasUse use;
    if (ChartCanvas) ChartCanvas->SetPenColor(TeisuRec.MojiColor);
  }
  // The marker takes the bar under the point as it was before the step. The lower bound is the
  // smaller of the view's ends, so the clamp stays valid when the first lies past the last.
  MarkerBarIndex = std::clamp(SayaXToBar(SayaMousePointX), std::min(ViewFirstBar, ViewLastBar), ViewLastBar);
  // From bar 50 a step right leaves the marker at 50 and puts the point on bar 51. To the left one
  // bar width is taken off and rounded: x 200 less 7.5 gives 192.5, stored as 193.
  if (direction < 0)
    SayaMousePointX = int32_t(std::lround(double(SayaBarToX(MarkerBarIndex)) - double(SayaBarWidth)));
  else
    SayaMousePointX = SayaBarToX(MarkerBarIndex + 1);
  // the point stays in the chart's coordinates; the window moves the pointer
  if (SayaKBRLink.ChartCursorMove) SayaKBRLink.ChartCursorMove(SayaMousePointX, SayaMousePointY);
  if (SayaBlindMode == 1) {
    // The blind limit follows the marker, so the chart must be drawn again at each step.
    SayaBlindBar = MarkerBarIndex;
    Draw();
  }
}

void SayaKBRPeriodStep(int32_t months) {
  const char* label = months == 6 ? "半年進行" : months == 12 ? "１年進行" : months == -6 ? "半年遡行" : "１年遡行";
  if (months > 0) {
    // Forward steps are anchored on the last bar, backward ones on the first, so the edge in the
    // direction of travel is placed by the new date. With no dated row the view stays, yet the
    // chart is redrawn and labelled.
    const int32_t from = RowDate(ViewLastBar);
    if (from != 0) {
      WorkDate = AddMonths(months, from);
      ViewFromLast(RowOf(WorkDate));
    }
  } else {
    const int32_t from = RowDate(ViewFirstBar);
    if (from != 0) {
      WorkDate = AddMonths(months, from);
      int32_t b = RowOf(WorkDate);
      // The half-year step back also moves past undated rows; the tests of b come first to keep
      // the index inside the table.
      if (months == -6)
        while (b >= 1 && b < SayaRowNewest && SayaBarTable[b].Date == 0) ++b;
      ViewFromFirst(std::max(b, 1));
    }
  }
  Draw();
  // Written after the redraw, which would otherwise paint over it.
  std::string text = label;
  text.append("       ");
  Status(50, 30, text);
}

void SayaKBRRightBarCount(int32_t step) {
  // Whole division drops the remainder first: 120 goes up to 150 and down to 50, 150 goes up to
  // 200 and down to 100. The limits are 1000 and 50, but ViewFromFirst lowers the count again when
  // fewer rows are loaded.
  if (step > 0) VisibleBarCount = std::min((VisibleBarCount / 50 + 1) * 50, 1000);
  else VisibleBarCount = std::max((VisibleBarCount / 50 - 1) * 50, 50);
  ViewFromFirst(ViewFirstBar);
  SayaChartReload();
}

void SayaKBRStcasStep() {
  // Mask 0x0B covers bits 1, 2 and 8, and a mix outside the cycle goes to 0x0B. The rest of the
  // byte is kept: 0x0F becomes 0x07.
  const uint8_t bits = SayaTeisu.StcasFlags & 0x0B;
  const uint8_t next = bits == 0x0B ? 3 : bits == 3 ? 9 : bits == 9 ? 8 : 0x0B;
  const uint8_t before = SayaTeisu.StcasFlags;
  SayaTeisu.StcasFlags = static_cast<uint8_t>((SayaTeisu.StcasFlags & ~0x0B) | next);
  if (platform::Status st = SayaTeisuSave(); !st) {
    // the settings on disk keep the old lines, and so does the chart
    SayaTeisu.StcasFlags = before;
    SayaCommandAsker().Warn(st.Text());
    return;
  }
  Draw();
}

void SayaKBRBlindToggle(platform::Asker& asker) {
  if (SayaBlindMode != 1) {
    const bool yes = asker.YesNo(
        "「鞘取りシミュレーション目隠し機能」\r"
        "カーソル位置から右のチャートを非表示とし、「→」ＫＥＹで１日づつ表示します。\r"
        "表示は「→」ＫＥＹで開始します。\r"
        "「Ｙｅｓ」：実行、「Ｎｏ」：中止");
    // Yes puts the limit at the marker and clears SayaCrossReady; No sets the same three values to
    // the off state, with the limit at the last loaded bar.
    if (yes) {
      SayaBlindMode = 1;
      SayaCrossReady = 0;
      SayaBlindBar = MarkerBarIndex;
      Draw();
    } else {
      SayaBlindMode = 0;
      SayaCrossReady = 1;
      SayaBlindBar = LoadedBarCount;
    }
    return;
  }
  asker.Inform("「鞘取りシュミレーション目隠し機能」を終了します。");
  SayaBlindMode = 0;
  SayaBlindBar = LoadedBarCount;
  SayaCrossReady = 1;
  Draw();
  // Set once more so that the limit equals LoadedBarCount as it stands after the redraw.
  SayaBlindBar = LoadedBarCount;
}

void SayaKBRReverse(platform::Asker& asker) {
  // The refusals come first, so the key map is released only when the reversal goes ahead.
  if (!PairUsable(CurSayaIndex)) return;
  if (platform::Status st = SayaChartPairCheck(); !st) return asker.Warn(st.Text());
  if ((SayaChartPair().Flags & 0x40) && !asker.YesNo("鞘データーが固定されてています。\r\r実行しますか？")) return;
  SayaKBRRelease();
  // Read once and used for both calls: a failed save is undone by reversing the same row a second
  // time.
  const int32_t row = SayaChartSubject.Subject().Row();
  SayaABHanten(row);
  if (platform::Status st = SayaChartPairSave(); !st) {
    // the list on disk keeps the pair as it was, and so does the chart
    SayaABHanten(row);
    asker.Warn(st.Text());
    return;
  }
  SayaChartReload();
}

// Each function is entered as a navigator key and under two command names, so a rename must keep
// the names its callers use.
void RegisterSayaKeyMapCommands() {
  nav::Register(nav::SayaKBRFormOpen, SayaKBROpen);
  nav::Register(nav::SayaKBRFormRelease, SayaKBRRelease);
  SayaChartCommandsAdd({
      {"SayaKBROpen", SayaKBROpen},
      {"SayaKBRRelease", SayaKBRRelease},
      // the names the chart's key table runs for K and P
      {"SayaKBRFormOpen", SayaKBROpen},
      {"SayaKBRFormClose", SayaKBRRelease},
  });
}
