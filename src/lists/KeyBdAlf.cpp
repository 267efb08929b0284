/*
 * Holds the table behind the on-screen key map, works out how its buttons look at the moment, and
 * carries out a few of the commands itself. Each table entry pairs a button with a callable, so
 * settings are read when a button is pressed and not when the table is built. KeyMapLookNow is
 * independent of the table: it fills fresh maps under the same component names from the chart
 * globals. The period steps, the candle toggle and the line colour work straight on shared state
 * such as TeisuRec and VisibleBarCount, which the drawing calls are then left to pick up.
 */
#include "lists/KeyBdAlf.h"

#include <cstdio>

#include "chart/ChartCal.h"
#include "chart/ChartCommands.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartSystemLines.h"
#include "lists/KeyBdNb.h"
#include "lists/KeyPrefix.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "frame/StartUp.h"
#include "lists/ListMake.h"
#include "lists/ListMenu.h"
#include "lists/ListText.h"
#include "lists/MeigaraMark.h"
#include "platform/Asker.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Shell.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/jeuc.h"

namespace {

// The lambda keeps the pointer and not the text, so the name must live as long as the button
// table. String literals do; a temporary string's c_str() would not.
std::function<void()> Named(const char* name) {
  return [name] { ChartCommandRun(name); };
}
// The key is copied into the lambda, so the window opens at the press and not while the table is
// being made.
std::function<void()> Window(nav::Key<void()> key) {
  return [key] { nav::Open(key, ChartTell); };
}
void PlannedEntry() { nav::Open(nav::SikakeFormDisp, ChartTell, std::string("売買データー記録")); }
// Runs b after a whatever a did, since a has no result to test. Both must hold a callable: an
// empty std::function throws when it is called.
std::function<void()> Then(std::function<void()> a, std::function<void()> b) {
  return [a, b] {
    a();
    b();
  };
}
void Help() {
  // An unconfigured help host gives an empty address, and the button then does nothing.
  const std::string url = KeyMapHelpUrl();
  if (!url.empty()) platform::OpenWebPage(url);
}
// Bit 1 of SimDispFlags is the condition for the Shift+T command below.
bool WhatIf() { return TeisuRec.SimDispFlags & 1; }

// R on the key map: candles or bars, with the in-between bars drawn.
void CandleToggle() {
  auto& r = TeisuRec.RosokuFlags;
  // Bit 2 decides the direction, and each way clears the bits of the other. Flags of 34 (2 and 32)
  // become 1, and 1 becomes 34 again.
  if (r & 2) {
    r = uint8_t((r | 1) & ~(2 | 32));
  } else {
    // Going this way also clears bit 16, the bit that KeyMapLookNow reads for the pressed state of
    // JyogesenSpdBtn. Going back does not set it again.
    r = uint8_t((r & ~(1 | 8 | 16 | 64)) | 2 | 32);
    TeisuRec.NakanukiFlags = 1;
  }
  (void)platform::ReportStatus(platform::CommandAsker(), TeisuSave(TeisuFilePath), kTeisuSaveCaption);
  // The redraw also follows a failed save: the failure is reported, and the new style still holds
  // in memory.
  RedrawByKind();
}

// The key map buttons of the plain page (no shift key held).
std::vector<KeyMapButton> PlainPageButtons() {
  const auto N = KeyMapPage::Normal;
  const auto nextCode = Named("WhatIfSpaceCycle");
  const auto prevCode = Named("WhatIfSpaceBack");
  // An empty action marks a plain label. Whoever runs a button must test the action first, because
  // calling an empty std::function throws.
  const std::function<void()> none;
  return {
      {N, "Button1", "終了", "Esc", none},  // the window releases itself
      {N, "MeigaraFile", "銘柄ABC", "", [] { GroupListCycleClick(); }},
      {N, "InsKey", "メモ", "Ｉｎｓ", ChartMemoDisp},
      {N, "GyosekiDisp", "業績表示", "Home", GyosekiHyojiOpen},
      {N, "KabukaDisp", "株価表示", "End", Window(nav::KabukaGrillDisp)},
      {N, "ScrollLeft", "ﾚﾊﾞﾀﾗ出消", "ＰｇＵｐ", Named("PlanPanelSwap")},
      {N, "ScrollRight", "練行足", "ＰｇＤｎ", Named("BrickChartToggle")},
      {N, "KariokiBtn", "仮置銘柄", "ほ", none},
      {N, "BaiBaiSelctBtn", "ﾚﾊﾞﾀﾗ線種", "へ",
       [] {
         // The exclusive-or flips bit 8 alone and leaves the other chart flags as they are. It has
         // to come before the draw, or the old state would be shown.
         TeisuRec.SayaChartFlags ^= 8;
         ChartDraw();
       }},
      {N, "ButtonFiveDayQvz", "5日QVZ法", "￥", Named("Day5QvzLineToggle")},
      {N, "KakoDays", "過去日足", "ＢＳ", Named("OlderGenerationForward")},
      {N, "ButtonChartHelp", "Help", "", Help},
      {N, "ZenGamenSpdBtn", "全画面", "Ｑ", Named("ZenGamenCycle")},
      {N, "WatariSpdBtn", "渡り設定", "Ｗ", Named("WatariModeToggle")},
      {N, "OwariNeSpdBtn", "終値ﾁｬｰﾄ", "Ｅ", Named("OwarineChartToggle")},
      {N, "RosokuSlctBtn", "ローソク足", "Ｒ", CandleToggle},
      {N, "TeisuSetei", "レバタラ", "Ｔ", Named("WhatIfToggle")},
      {N, "StopOrder", "山谷", "Ｙ", Named("YamaTaniLevelsToggle")},
      {N, "BuyBaiLineSpdBtn", "売買線", "Ｕ", Named("TradeLineModeStep")},
      {N, "ButtonJika", "日中足時価", "Ｉ",
       [] {
         // Leaving mode 1 needs no check. From any other mode the decision is left to
         // QuoteModeCheck, which is given the asker.
         if (CurrentQuoteMode == 1)
           CurrentQuoteMode = 0;
         else
           QuoteModeCheck(platform::CommandAsker());
       }},
      {N, "ButtonOrderMeigara", "発注指定", "Ｏ", Then(PlannedEntry, ChartDraw)},
      {N, "PnFSpdBtn", "ﾊﾟﾗﾎﾞﾘｯｸ", "Ｐ", ParabolicToggle},
      {N, "ParablicShow", "売買記録", "＠", PlannedEntry},
      {N, "kagi", "ｾｰﾌﾃｨｿﾞｰﾝ", "「", SafeZoneToggle},
      {N, "UpDown", "上昇下降", "Ａ", Named("TrendMarkCycle")},
      {N, "SinyoM", "信用銘柄", "Ｓ", [] { HoldingCycleAt(ChartTrunc(ListChartWidth() * 0.32), 15); }},
      {N, "DekidakaSpdBtn", "出来高対応", "Ｄ", Named("DekidakaChartToggle")},
      {N, "GamenHyoji", "画面表示", "Ｇ", Named("DisplayPresetNext")},
      {N, "HitomeKinkoSpdBtn", "一目均衡", "Ｈ", Named("HitomeKinkoToggle")},
      {N, "JyogesenSpdBtn", "上下線", "Ｊ", Named("JogeLineToggle")},
      {N, "KeyBoardRef", "ＫｅｙＲｅｆｅｒ", "Ｋ", KeyRefWindowToggle},
      {N, "MeigarList", "銘柄リスト", "Ｌ", Window(nav::MeigaraListDisp)},
      {N, "FreeLineSpdBtn", "任意線", "れ", Named("FreeLineModeCycle")},
      {N, "HigaraSpdBtn", "日柄", "け", Named("DayCountModeToggle")},
      {N, "ZoekiList", "増益銘柄", "Ｚ", Then(Named("SplitAdjustToggle"), ChartOpen)},
      {N, "ButtonChanel", "チャネル", "Ｘ", Named("ChannelLineToggle")},
      {N, "QVZDisplySpdBtn", "移動平均", "Ｃ", Named("QvzLinesToggle")},
      {N, "DekidakaHyojiSpdBtn", "出来高", "Ｖ", Named("VolDispCycle")},
      {N, "Bairitu", "等比倍率", "Ｂ", Then(Named("GraphTypeCycle"), ChartOpen)},
      {N, "ThreePointSign", "３点表示", "Ｎ", Named("SantenSignToggle")},
      {N, "SyukuSyo", "期間拡大", "ね", SyukuSyoClick},
      {N, "KakuDai", "期間縮小", "る", KakuDaiClick},
      {N, "FiveMonthAveSpBtn", "５月高値法", "め", Named("HighLowLineToggle")},
      {N, "WatarKikan", "", "ろ", none},
      {N, "Button10", "分割割戻", "無変換", Named("SplitAdjustToggle")},
      {N, "NextCode2", "レバタラ表示", "ＳＰＡＣＥ", Then(nextCode, ChartDraw)},
      {N, "HenkanSpdBtn", "仕掛逆転", "変換", Window(nav::SayaHoukouToggle)},
      {N, "ButtonPrevCode", "前銘柄", "↑", Then(prevCode, ChartDraw)},
      {N, "ButtonNextCode", "次銘柄", "↓", Then(nextCode, ChartDraw)},
      {N, "ButtonLeftAshi", "日足", "←",
       [] {
         // The bar-type step runs only while SayaChartResumed is 0; otherwise the press is
         // ignored. The right arrow has the same condition.
         if (SayaChartResumed == 0) ChartCommandRun("AshiStepLeft");
       }},
      {N, "ButtonRightAshi", "週足", "→",
       [] {
         if (SayaChartResumed == 0) ChartCommandRun("AshiStepRight");
       }},
  };
}

// The key map buttons of the Shift page.
std::vector<KeyMapButton> ShiftPageButtons() {
  const auto S = KeyMapPage::Shift;
  const auto nextCode = Named("WhatIfSpaceCycle");
  const auto prevCode = Named("WhatIfSpaceBack");
  const auto ashiCycle = Named("AshiCycle");
  const std::function<void()> none;
  return {
      {S, "ButtonShiftEnd", "終了", "Esc", none},
      {S, "MaxLeft", "半年進行", "ＰｇＵｐ", Named("HalfYearForward")},
      {S, "MaxRight", "半年遡行", "ＰｇＤｎ", Named("HalfYearBack")},
      {S, "BaiBaiMeigaraBtn", "ﾚﾊﾞﾀﾗ太線", "へ", Named("SayaChartLineBoldStep")},
      {S, "FiveDayQvzMeigaraSlct", "5日QVZｼｭﾐ", "￥", Named("Day5QvzToggle")},
      {S, "ButtonGyakuKakoDays", "逆過去足", "ＢＳ", Named("OlderGenerationBack")},
      {S, "ButtonHelpShft", "Help", "", Help},
      {S, "PbrLine", "PBR線", "Ｑ", none},
      {S, "RosokuColorSpdBtn", "蝋燭指定", "Ｒ", Named("CandleStyleCycle")},
      {S, "Touraku", "ﾚﾊﾞﾀﾗ株価", "Ｔ",
       [] {
         // Without the what-if display the press ends here, and CtrlHeld keeps its value too.
         if (!WhatIf()) return;
         ChartCommandRun("WhatIfNextOpenToggle");
         CtrlHeld = 0;
       }},
      {S, "ShiftY", "山谷Ｓｔｏｐ", "Ｙ", Named("YamaTaniModeCycle")},
      {S, "UsdEuroBtn", "USD/Euro", "Ｕ", CurrencyModeCycle},
      {S, "ButtonInterNet", "InterNet", "Ｉ", Named("QuotePageOpen")},
      {S, "OrderList", "発注銘柄", "Ｏ",
       [] {
         // When the list is not made, the price axis and the chart stay as they were. The axis
         // base is reset only for a new list, and before it is shown.
         if (!OrderMeigaraListMake()) return;
         PriceAxisBase = 0;
         ChartDispAny();
       }},
      {S, "PnFShow", "Ｐ＆Ｆ", "Ｐ", PointFigureCycle},
      {S, "Parab", "ﾊﾟﾗﾎ銘柄", "＠", ParabolicToggle},
      {S, "ButtonChandelia", "ｼｬﾝﾃﾞﾘｱ", "「", ChandelierToggle},
      {S, "UpDownList", "昇降リスト", "Ａ", Named("TrendListCycle")},
      {S, "SelectKarioki", "選択仮置", "Ｓ", none},
      {S, "ButtonGamenSokyu", "画面遡及", "Ｇ", Named("DisplayPresetPrev")},
      {S, "ButtonHoyuList", "保有銘柄", "Ｈ", ChartFirstUseSetup},
      {S, "yogeFutosenSpdBtn", "上下線太線", "Ｊ", Named("ThickJogeLineToggle")},
      {S, "KakoList", "過去所有", "Ｋ", [] { KakoSyoyuListMake(); }},
      {S, "LowShiborikomi", "低位銘柄", "Ｌ", [] { KindTeiiClick(); }},
      {S, "ButtonNiniLineColor", "任意線色", "れ", [] { NiniLineColorStep(); }},
      {S, "JikannJikuSpdBtn", "時間軸", "け", Named("TimeAxisToggle")},
      {S, "SihyoBoldSpdBtn", "指標太線", "Ｚ", Named("SeisekiListCycle")},
      {S, "ButtonChanelBold", "ﾁｬﾈﾙ太線", "Ｘ", Named("ThickChannelLineToggle")},
      {S, "QVZBoldSpdBtn", "QVZ太線", "Ｃ", Named("ThickQvzLineToggle")},
      {S, "SpdBtnDekidakaHyojiBold", "出来高太線", "Ｖ", Named("ThickVolumeToggle")},
      {S, "TouhiBaiurituShift", "等比倍率", "Ｂ", Named("LogMultiplierInput")},
      {S, "ThreePointChrg", "３点チャｰジ", "Ｎ", Named("SantenChargeListCycle")},
      {S, "MotoSyoyu", "MACD太線", "Ｍ",
       [] {
         // Any value other than 1 turns into 1, so the field holds just 0 or 1 after a press.
         TeisuRec.MacdHistBold = TeisuRec.MacdHistBold == 1 ? 0 : 1;
         ChartDraw();
       }},
      {S, "MinKikan", "", "ね", none},
      {S, "MaxKikan", "", "る", none},
      {S, "ButtonFiveMonthAveBold", "5月法太線", "め", Named("FiveMonthBoldToggle")},
      {S, "WatariAsiKaijyo", "", "ろ", none},
      {S, "ButtonMeigaraJyogai", "", "Ｄｅｌ", none},
      {S, "YukouKatsudou", "有効活動銘柄", "", none},
      {S, "SayaHoyu", "鞘保有銘柄", "", none},
      {S, "MemoGamen", "メモ画面", "", none},
      {S, "Button19", "分割割戻", "変換", Named("SplitAdjustToggle")},
      {S, "PrevCode2", "レバタラ２/指南", "ＳＰＡＣＥ", Then(prevCode, ChartDraw)},
      {S, "ButtonUpShft", "", "↑", Then(prevCode, ChartDraw)},
      {S, "ButtonDownShft", "次銘柄", "↓", Then(nextCode, ChartDraw)},
      {S, "ButtonLeftShft", "１足遡行", "←", none},
      {S, "ButtonRightShft", "１足進行", "→", ashiCycle},
  };
}

// The key map buttons of the Ctrl page.
std::vector<KeyMapButton> CtrlPageButtons() {
  const auto C = KeyMapPage::Ctrl;
  const auto prevCode = Named("WhatIfSpaceBack");
  // One callable serves the right arrow here, the same AshiCycle command that the Shift page gives
  // to its right arrow.
  const auto ashiCycle = Named("AshiCycle");
  const std::function<void()> none;
  return {
      {C, "ButtonCtrlEnd", "終了", "Esc", none},
      {C, "ButtonHelpCntl", "Help", "", Help},
      {C, "OneYearForward", "１年進行", "ＰｇＵｐ", none},
      {C, "OneYearBack", "１年遡行", "ＰｇＤｎ", none},
      {C, "ButtonRecioCator", "蝋燭太線", "Ｒ", Named("ThickCandleToggle")},
      {C, "ButtonRebatara", "定数設定", "Ｔ", Named("SettingsWindowOpen")},
      {C, "RebataraColor", "ﾚﾊﾞﾀﾗ線色", "", none},
      {C, "YamaTaniSoneki", "山谷損益", "", none},
      {C, "NiniColorCtrl", "任意線色", "", none},
      {C, "KikanKakudaiCtrl", "期間拡大", "ね", none},
      {C, "KikanSyukusyoCtrl", "期間縮小", "る", none},
      {C, "RebataraErase", "レバタラ消去", "", none},
      {C, "Button76", "分割割戻", "変換", Named("SplitAdjustToggle")},
      {C, "ButtonUpCntrl", "", "↑", Then(prevCode, ChartDraw)},
      {C, "ButtonLeftCbtl", "", "←", none},
      {C, "ButtonRightCntrl", "足変更", "→", ashiCycle},
  };
}

// The three pages in order.
std::vector<KeyMapButton> MakeButtons() {
  std::vector<KeyMapButton> buttons = PlainPageButtons();
  // The elements of a braced list are const, so the buttons are copied and not moved. That cost is
  // paid once, because KeyMapButtons keeps the result.
  for (auto page : {ShiftPageButtons(), CtrlPageButtons()}) buttons.insert(buttons.end(), page.begin(), page.end());
  return buttons;
}

}  // namespace

const std::vector<KeyMapButton>& KeyMapButtons() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid and callers may hold pointers to the buttons.
  static const std::vector<KeyMapButton> buttons = MakeButtons();
  return buttons;
}

// ---- the look when shown ----------------------------------------------------------------------

KeyMapLook KeyMapLookNow() {
  // Some entries are written only under a condition. A name missing from a map therefore means
  // that nothing was decided for that button, which differs from an empty caption or a false
  // state.
  KeyMapLook l;
  auto& cap = l.captions;
  auto& on = l.pressed;
  // Month bars swap the two arrow captions: left reads 週足 and right 日足. The other bar types get 日足
  // and 週足.
  const bool month = CurAshi == AshiType::Month;
  cap["ButtonLeftAshi"] = month ? "週足" : "日足";
  cap["ButtonRightAshi"] = month ? "日足" : "週足";
  const int32_t v = VisibleBarCount;
  // With day bars the caption names a count other than the current one: 1000 gives 470足, 470 gives
  // 150足, and any other count gives 1000足. Week and month bars choose between two captions in the
  // same way.
  if (CurAshi == AshiType::Day) cap["WatarKikan"] = v == 1000 ? "470足" : v == 470 ? "150足" : "1000足";
  else if (CurAshi == AshiType::Week) cap["WatarKikan"] = v == 432 ? "150足" : "100足";
  else if (month) cap["WatarKikan"] = v == 100 ? "150足" : "50足";
  else cap["WatarKikan"] = "";
  // An entry is made only when both low bits are clear. With either bit set the map has no entry
  // for this button, not a true one. FiveMonthAveSpBtn below works the same way with bit 8.
  if (!(TeisuRec.LineBoldFlags & 3)) on["SpdBtnDekidakaHyojiBold"] = false;
  on["SihyoBoldSpdBtn"] = TeisuRec.LineBoldFlags & 8;
  if (!(TeisuRec.LineBoldFlags & 8)) on["FiveMonthAveSpBtn"] = false;
  on["DekidakaSpdBtn"] = TeisuRec.DekidakaChart == 1;
  on["HitomeKinkoSpdBtn"] = TeisuRec.HitomeKinko == 1;
  on["OwariNeSpdBtn"] = TeisuRec.OwarineChart == 1;
  // Positions in the list count from 1. The range test keeps an empty list or a stale index from
  // reading outside it, and the trend is then 0, shown as 持ち合い.
  const uint8_t trend =
      CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? MeigaraList[CurMeigaraIndex].Trend : 0;
  // Bit 1 is tested first, so it wins if both bits are set.
  cap["UpDown"] = (trend & 1) ? "上昇" : (trend & 2) ? "下降" : "持ち合い";
  cap["ThreePointSign"] = TeisuRec.SantenSignDisp ? "３点表示" : "３点非表示";
  cap["PnFShow"] = "反転上昇";
  // A kind without a case, such as 3, leaves ThreePointChrg out of the captions.
  switch (SantenChargeKind) {
    case 0: cap["ThreePointChrg"] = "３点チャｰジ"; break;
    case 1: cap["ThreePointChrg"] = "セミチャｰジ"; break;
    case 2: cap["ThreePointChrg"] = "フィーバー"; break;
    case 4: cap["ThreePointChrg"] = "セミフィｰバ"; break;
    case 8: cap["ThreePointChrg"] = "３点終了"; break;
    default: break;
  }
  // The sense is reversed: the button is down while bit 1 is clear.
  on["ZenGamenSpdBtn"] = !(TeisuRec.ZenGamenFlags & 1);
  on["JyogesenSpdBtn"] = TeisuRec.RosokuFlags & 16;
  // Maps the title of the current list to the caption of the one that follows it. The six entries
  // form a ring, so 有効銘柄 shows 活動銘柄 and その他銘柄 shows 有効銘柄 again. Any other title gives 銘柄呼出.
  static const std::map<std::string, std::string> sinyo = {
      {"有効銘柄", "活動銘柄"}, {"活動銘柄", "貸借銘柄"}, {"貸借銘柄", "信用銘柄"},
      {"信用銘柄", "現物銘柄"}, {"現物銘柄", "その他銘柄"}, {"その他銘柄", "有効銘柄"}};
  const auto s = sinyo.find(ListTitle);
  cap["SinyoM"] = s != sinyo.end() ? s->second : "銘柄呼出";
  // Keys are list titles and values are captions, so the two need not be spelled alike: the
  // caption is 基礎合格 while the title looked up is 基礎合格銘柄. A title that is not a key falls back to
  // 増益銘柄.
  static const std::map<std::string, std::string> zoeki = {
      {"増益銘柄", "合格銘柄"}, {"合格銘柄", "基礎合格"}, {"基礎合格銘柄", "黒字化銘柄"}};
  const auto z = zoeki.find(ListTitle);
  cap["ZoekiList"] = z != zoeki.end() ? z->second : "増益銘柄";
  on["WatariSpdBtn"] = WatariMode == 1;
  on["FreeLineSpdBtn"] = TeisuRec.ChartToolFlags & 1;
  on["JikannJikuSpdBtn"] = TeisuRec.ChartToolFlags & 32;
  on["HigaraSpdBtn"] = TeisuRec.ChartToolFlags & 16;
  // Reversed again, because the variable says that the adjustment is off: 0 means pressed.
  on["HenkanSpdBtn"] = SplitAdjustOff == 0;
  on["BuyBaiLineSpdBtn"] = TeisuRec.BaiBaiLineFlags & 2;
  // Writes three explicit false entries. Inserting into a std::map does not move its elements, so
  // the chained references stay good.
  on["QVZDisplySpdBtn"] = on["QVZBoldSpdBtn"] = on["DekidakaHyojiSpdBtn"] = false;
  return l;
}

// ---- period steps ------------------------------------------------------------------------------

void SyukuSyoClick() {
  // v is a reference to the global count, so assigning to it is the step itself. Day bars starting
  // at 30 go 60, 100, 150, 300, 450; month bars go 60, 100, 150, 200, 300. There is no upper limit
  // here.
  int32_t& v = VisibleBarCount;
  if (v == 30) {
    v = 60;
    // Bits 2 and 4 are kept from being set together: 60 bars take bit 2 and drop bit 4. The step
    // to 100 then clears bit 2.
    ScreenSplitFlags = uint8_t((ScreenSplitFlags | 2) & ~4);
  } else if (v == 60) {
    v = 100;
    ScreenSplitFlags &= uint8_t(~2);
  } else if (v == 100) {
    v = 150;
  } else if (CurAshi == AshiType::Month) {
    // Integer division first drops to the multiple at or below, so an uneven count lands on a
    // round one: 150 gives 200, and 230 gives 300.
    v = v / 100 * 100 + 100;
  } else {
    // The same rounding in steps of 150: 242 gives 300, and 126 gives 150.
    v = v / 150 * 150 + 150;
  }
}

void KakuDaiClick() {
  // Each bar type has its own ladder downwards, and a count at or below its lowest step stays. Day
  // bars from 1000 go 850, 700, 550, 487, 300, 242, 150, 126, 100, 63, 30.
  int32_t& v = VisibleBarCount;
  // Sets the global that v refers to, so code after the call sees the new count through v as well.
  // It also takes split bit 2 and drops bit 4.
  auto small = [](int32_t n) {
    VisibleBarCount = n;
    ScreenSplitFlags = uint8_t((ScreenSplitFlags | 2) & ~4);
  };
  if (CurAshi == AshiType::Day) {
    if (v > 487 && v <= 600) v = 487;
    else if (v > 300 && v <= 487) v = 300;
    else if (v > 250 && v <= 300) v = 242;
    else if (v > 150 && v <= 250) v = 150;
    else if (v > 126 && v <= 150) v = 126;
    else if (v > 100 && v <= 126) v = 100;
    else if (v > 63 && v <= 100) small(63);
    else if (v > 30 && v <= 63) {
      // The last day step sets split bit 4 and clears 2, the reverse of what small() does, so it
      // cannot be replaced by small(30).
      v = 30;
      ScreenSplitFlags = uint8_t((ScreenSplitFlags | 4) & ~2);
    } else if (v > 600) v -= 150;
    // Reads v after the step, so the setting follows the new count. It is also written when no
    // step applied.
    TeisuRec.DayAsiCount = v;
  } else if (CurAshi == AshiType::Week) {
    // Only the lower bounds are tested, so the order from large to small matters. Starting at 432
    // the counts are 282, 157, 105, 53 and 30.
    if (v > 300) v -= 150;
    else if (v > 157) v = 157;
    else if (v > 105) v = 105;
    else if (v > 53) small(53);
    else if (v > 30) small(30);
    TeisuRec.WeekAsiCount = v;
  } else if (CurAshi == AshiType::Month) {
    if (v > 150 && v <= 250) v = 150;
    else if (v > 100 && v <= 150) v = 100;
    else if (v > 60 && v <= 100) small(60);
    else if (v > 30 && v <= 60) small(30);
    else if (v > 250) v = v / 100 * 100 - 100;
  }
  // Keeps the newest visible bar in place and moves the left edge. With the last bar at 500 and
  // 100 bars the first is 401; the + 1 is there because both ends are shown.
  ViewFirstBar = ViewLastBar - VisibleBarCount + 1;
  // A chart of a leg kind is reloaded through its own navigator key, any other is opened again.
  // Both come last because they need the new count and first bar.
  if (IsSayaLegKind(ChartKind)) nav::Open(nav::SayaChartReload, ChartTell);
  else ChartOpen();
}

// ---- free-line colour --------------------------------------------------------------------------

platform::Color NiniLineColorStep() {
  // The position in the cycle is not stored but found from the current colour. A colour that is
  // not listed is left unchanged and returned as it is.
  static const platform::Color cycle[] = {0x000000, 0x0000FF, 0x008000, 0x008080, 0xFF00FF, 0xFFFF00,
                                          0xFF0000, 0x00FF00, 0x000080, 0x00FFFF};
  auto& c = TeisuRec.NiniLineColor;
  for (size_t i = 0; i < std::size(cycle); ++i) {
    if (c == cycle[i]) {
      // The remainder takes the last entry back to the first. The break is needed because c has
      // just become the next entry: without it the following round would match again, and a start
      // at the first colour would run through the list and end where it began.
      c = cycle[(i + 1) % std::size(cycle)];
      break;
    }
  }
  // Without a canvas the colour still changes; only the sample is left out.
  if (ChartCanvas) {
    auto& cv = *ChartCanvas;
    // The canvas is shared with the chart drawing, so pen colour and width are kept here and put
    // back before the refresh.
    const platform::Color pen = cv.PenColor();
    const int width = cv.PenWidth();
    cv.SetPenWidth(4);
    cv.SetPenColor(c);
    cv.MoveTo(50, 50);
    cv.LineTo(150, 50);
    const double now = platform::Now();
    // The whole part of the time value is the day number that DecodeDay splits. The time of day
    // comes from a separate call.
    const int32_t day = static_cast<int32_t>(now);
    int y = 0, m = 0, d = 0;
    DecodeDay(day, y, m, d);
    const int32_t secs = platform::TimeOfDaySeconds();
    char t[16];
    // Hours are not padded, minutes are: 32700 seconds gives 9:05.
    std::snprintf(t, sizeof t, "%d:%02d", secs / 3600, secs / 60 % 60);
    cv.TextOut(150, 100, std::to_string(m) + "月" + std::to_string(d) + "日 " + t);
    cv.SetPenWidth(width);
    cv.SetPenColor(pen);
    nav::Call(nav::ChartRefresh);
  }
  return c;
}

// ---- help ---------------------------------------------------------------------------------------

std::string EucPercentEncode(const std::string& utf8) {
  // Goes from UTF-8 by way of Shift_JIS to EUC and then writes three characters per byte. ASCII is
  // encoded too, so A becomes %41, and キ becomes %A5%AD.
  static const char* hex = "0123456789ABCDEF";
  const std::string euc = SjisToEuc(platform::Utf8ToSjis(utf8));
  std::string out;
  // The byte must be unsigned: a high byte in a signed char would be negative, and the shift below
  // would give an index outside the hex digits.
  for (unsigned char c : euc) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string KeyMapHelpUrl() {
  // The page title is the whole query string, so it is encoded byte by byte while the part up to
  // the question mark stays plain.
  return WebUrl(webhost::Help, "index.php?" + EucPercentEncode("キーボードオペレーション"));
}
