/*
 * Holds the spread chart's menu as a table and turns a click or key press into a command, together
 * with the code for some of those commands. A key becomes a shortcut text, the text finds a menu
 * row, and the row gives a handler name that is looked up in the chart's command table. Where no
 * handler is registered, the row's own command is tried, and failing that a notice is drawn on the
 * chart. The resize, sort, list, date and window commands below enter that table through
 * RegisterSayaMenuCommands. Questions and warnings go through one shared asker, which declines
 * until another is set.
 */
#include "pairs/SayaMenu.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "app/PairsState.h"
#include "chart/ChartCommand.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaDrawnGate.h"
#include "pairs/SayaSeries.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/Saya_IO.h"
#include "store/WebHosts.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

const char* const SayaHelpPage = "saya/course.html";

namespace {

// "-" marks an item without a handler: it does nothing.
constexpr const char* kNone = "-";

// Columns are item name, caption, shortcut text, parent item, command and a visible flag. An empty
// command leaves the item to the handler name built from its own name, while kNone makes it do
// nothing at all. Both lookups stop at the first row that fits, so row order decides when two rows
// share a text. Shortcut texts must be spelled exactly as SayaMenuKeyText builds them, with Shift+
// before Ctrl+.
const std::vector<SayaMenuItem> kItems = {
    {"Exit1", "Esc終", "", "", "SayaChartClose", true},
    {"ChartChng", "F1銘柄AB", "", "", "", true},
    {"AChart", "銘柄Ａ", "F1", "ChartChng", "AChartClick", true},
    {"BChart", "銘柄B", "Shift+F1", "ChartChng", "BchartClick", true},
    {"MenuSayaSimltn", "F2ＳＩＭ", "", "", "", true},
    {"MenuSayaSimltn2", "シミュレーション成績表表示", "F2", "MenuSayaSimltn", "SayaSimRecordOpen", true},
    {"MenuSayaSimltnCondtn", "鞘Ｓiｍ条件設定（Ｄ）", "Shift+F2", "MenuSayaSimltn", kNone, true},
    {"ShikakeKessaiKensyutu", "仕掛決裁銘柄検出 (Ｑ)", "Ctrl+F2", "MenuSayaSimltn", "SayaKensyutuJokenOpen", true},
    {"MenuSikake", "F3設定", "", "", "", true},
    {"MenuCallTamaCyo", "鞘玉帳", "F3", "MenuSikake", "", true},
    {"MenuSayaSikakeSettei", "仕掛設定(Ｎ)", "Shift+F3", "MenuSikake", "SayaShikakeOpen", true},
    {"MenuSayaTeisu", "鞘定数設定(Ｔ)", "Ctrl+F3", "MenuSikake", "", true},
    {"SayaTekikakuMeigara2", "鞘適格銘柄", "Ctrl+T", "MenuSikake", "", true},
    {"SayaKumiawase", "鞘組合", "Ctrl+K", "MenuSikake", "", true},
    {"OrderDisp", "発注表表示", "", "MenuSikake", "", true},
    {"SayaKihonMeigara", "F4基本鞘", "", "", "", true},
    {"MenuKihonIdou", "基本鞘へ移動", "F4", "SayaKihonMeigara", "", true},
    {"MenuKihonList2", "基本銘柄リスト呼び出し", "Shift+F4", "SayaKihonMeigara", "", true},
    {"MenuKihonTouroku2", "基本銘柄へ登録", "Ctrl+F4", "SayaKihonMeigara", "", true},
    {"MenuKihonAllTouroku", "基本銘柄へ全Copy", "", "SayaKihonMeigara", "", true},
    {"KihonAllSakujo", "基本銘柄全削除", "", "SayaKihonMeigara", "", true},
    {"NiniMeigara", "F5任意鞘", "", "", "", true},
    {"MenuNiniMeigaraIdou", "任意鞘へ移動", "F5", "NiniMeigara", "", true},
    {"MenuSayaNiniList", "任意銘柄リスト呼び出し", "Shift+F5", "NiniMeigara", "", true},
    {"MenuNiniMeigaraTouroku", "任意銘柄へ登録", "Ctrl+F5", "NiniMeigara", "", true},
    {"MenuNiniMeigaraAllCopy", "任意銘柄へ全Copy", "", "NiniMeigara", "", true},
    {"NiniMeigaraAllSakujo", "任意鞘全削除", "", "NiniMeigara", "", true},
    {"MenuNiniMeigaraAllIdou", "任意鞘銘柄へ全移動", "", "NiniMeigara", kNone, false},  // hidden, no handler
    {"MenuHashbouIdou", "箸棒銘柄へ移動", "Shift+Ctrl+F5", "NiniMeigara", "", true},
    {"MenuSayaTyumoku", "F6注目鞘", "", "", "", true},
    {"MenuSayaChumokuIdou", "注目鞘へ移動", "F6", "MenuSayaTyumoku", "", true},
    {"MenuSayaTyumokuList", "注目銘柄リスト呼び出し", "Shift+F6", "MenuSayaTyumoku", "", true},
    {"MenuSayaChumokuTouroku", "注目鞘へ登録", "Ctrl+F6", "MenuSayaTyumoku", "", true},
    {"SayaTyumokuAllCopy", "注目鞘へ全Copy", "", "MenuSayaTyumoku", "", true},
    {"TyumokAllSakujo", "注目鞘全削除", "", "MenuSayaTyumoku", "", true},
    {"MenuSayaKaiMeigara", "F7買候補", "", "", "", true},
    {"N6MenuKaiKouhoIdou", "買候補へ移動", "F7", "MenuSayaKaiMeigara", "", true},
    {"MenuKaiKouhoList", "買候補リスト呼び出し", "Shift+F7", "MenuSayaKaiMeigara", "", true},
    {"MenuKaiKouhoTouroku", "買候補へ登録", "Ctrl+F7", "MenuSayaKaiMeigara", "", true},
    {"SayaKaiMeigarAllCopy", "買候補へ全Copy", "", "MenuSayaKaiMeigara", "", true},
    {"KaiKouhoIdouAllSakujo", "買候補全削除", "", "MenuSayaKaiMeigara", "", true},
    {"MenuSayaHoyuu", "F8仕掛候補", "", "", "", true},
    {"MenuSayaShikakeIdou", "仕掛候補へ移動", "F8", "MenuSayaHoyuu", "", true},
    {"MenuSayaShikakeList", "仕掛候補ﾘｽﾄ呼び出し", "Shift+F8", "MenuSayaHoyuu", "", true},
    {"MenuSayaShikakeTouroku", "仕掛候補へ登録", "Ctrl+F8", "MenuSayaHoyuu", "", true},
    {"SayaShikakAllSakujo", "仕掛候補全削除", "", "MenuSayaHoyuu", "", true},
    {"MenuHoyuu", "F9保有鞘", "", "", "", true},
    {"MenuSayaHoyuIdou", "鞘保有へ移動", "F9", "MenuHoyuu", "", true},
    {"MenuMenuSyoyuList", "保有銘柄リスト呼び出し", "Shift+F9", "MenuHoyuu", "", true},
    {"MenuSayaHoyuTouroku", "鞘保有へ登録", "Ctrl+F9", "MenuHoyuu", "", true},
    {"MenuHoyuHyoji", "保有銘柄リスト表示", "", "MenuHoyuu", "", true},
    {"Motohyu", "F10元保有", "", "", "", true},
    {"MenuMotoSyoyuIdou", "元保有へ移動", "F10", "Motohyu", "", true},
    {"MenuMotoHoyuu", "元保有リスト呼び出し", "Shift+F10", "Motohyu", "", true},
    {"MenuMotoSyoyuTouroku", "元保有へ登録", "Ctrl+F10", "Motohyu", "", true},
    {"OTAMESI1", "", "", "Motohyu", kNone, true},
    {"SayaListKouho", "リスト", "", "", "", true},
    {"SayaBuySelList", "鞘売買候補銘柄", "", "SayaListKouho", "", true},
    {"SayaNikeiTPX", "鞘日経TPIX", "Ctrl+N", "SayaListKouho", "", true},
    {"SayaSaisinDouhgyoshu", "鞘同業種", "", "SayaListKouho", "", true},
    {"StcasList", "鞘ストキャス", "", "SayaListKouho", "", true},
    {"SayaSaisinSoukanList", "鞘相関銘柄", "", "SayaListKouho", "", true},
    {"SayaSeisekiList", "鞘成績銘柄", "", "SayaListKouho", "", true},
    {"MenuSayaHasibouList", "箸棒銘柄", "Ctrl+H", "SayaListKouho", "", true},
    {"SayaFileNameSet", "鞘ファイル名指定", "Ctrl+F", "SayaListKouho", "SayaListFileSelect", true},
    {"SayaSeiJyun", "試験売買", "", "SayaListKouho", "", true},
    {"SayaGyakuJyunList", "積り売買", "Ctrl+Z", "SayaListKouho", "", true},
    {"Toroku", "登録", "", "", "", true},
    {"MenuSayaBuySelTouroku", "鞘売買候補銘柄", "", "Toroku", kNone, true},
    {"DouhgyoshuSave", "鞘同業種", "", "Toroku", "", true},
    {"SutcasSave", "鞘ストキャス", "", "Toroku", "", true},
    {"SayaSeisekiSave", "鞘成績銘柄", "", "Toroku", "", true},
    {"MenuSayaHasibouTouroku", "箸棒銘柄", "", "Toroku", "", true},
    {"ShikakDayChng", "仕掛日変更", "", "Toroku", "", false},
    {"MenuNewSayaList", "新規鞘リスト登録", "", "Toroku", "", true},
    {"SayaFileNameSet2", "鞘ファイル名指定", "", "Toroku", kNone, true},
    {"SayaSeijyunTourok", "試験売買", "", "Toroku", "", true},
    {"SayaGyakuJyuTouroku", "積り売買", "", "Toroku", "", true},
    {"SoukanSave", "", "", "Toroku", kNone, false},
    {"MenuSayaPrint", "F11印刷", "", "", "", true},
    {"MenuSayaChartPrint", "F11印刷", "F11", "MenuSayaPrint", "", true},
    {"N1", "印刷設定", "Shift+F11", "MenuSayaPrint", "", true},
    {"MenuSayaPrintFukugou", "", "", "MenuSayaPrint", kNone, false},
    {"MenuOrder", "発注", "", "", "", true},
    {"SayaOrdrShow", "表示", "", "MenuOrder", "", true},
    {"SikakeToroku", "", "", "MenuOrder", kNone, false},
    {"KesaiToroku", "", "", "MenuOrder", kNone, false},
    {"SayaShikakeOrder", "", "", "MenuOrder", kNone, false},
    {"SayaShikake", "", "", "MenuOrder", kNone, false},
    {"SayaMasiDama", "", "", "MenuOrder", kNone, false},
    {"SayaKesaiOrder", "", "", "MenuOrder", kNone, false},
    {"SayaKesai", "", "", "MenuOrder", kNone, false},
    {"Baibai", "", "", "MenuOrder", kNone, false},
    {"AMeigaraBaibai", "", "", "MenuOrder", kNone, false},
    {"BMeigaraBaibai", "", "", "MenuOrder", kNone, false},
    {"SortMeigara", "Sort", "", "", "", true},
    {"SayaCodeSort", "ＣＯＤＥ順", "", "SortMeigara", "SayaCodeSortClick", true},
    {"SortSayaDate", "仕掛日付順", "", "SortMeigara", "SortSayaDateClick", true},
    {"SortSayaSoukanKeisu", "相関係数順", "", "SortMeigara", "", true},
    {"SortBySayaNbr", "鞘番号順", "", "SortMeigara", "", true},
    {"Sym1", "Sim利益順", "", "SortMeigara", "", true},
    {"SanpuZuDraw", "散布図", "", "", kNone, true},
    {"InsMemo", "Insメモ", "Ins", "", "SayaMemoOpen", true},
    {"SayaKabukaHyoji", "End株価", "", "", "SayaKabukaGrillDisp", true},
    {"SayaIrase", "Dell削除", "Del", "", "SayaPairDel", true},
    {"MenuPreviousSaya", "↑前", "Ctrl+M", "", "SayaPrevDisp", true},
    {"NenuNextSaya", "↓次", "Ctrl+N", "", "SayaNextDisp", true},
    {"MenuSayaLeftYa", "月足", "", "", "SayaAshiLeftSet", true},
    {"MenuSayaRightYa", "週足", "", "", "SayaAshiRightSet", true},
    {"SayaChartHelp", "F12Help", "F12", "", "", true},
    {"Sizechng", "縮小", "", "", "", true},
    {"CommentDisp", "", "", "", kNone, false},
};

// Returns a pointer into kItems, which is const and lives as long as the program, or nullptr for
// an unknown name.
const SayaMenuItem* Find(const std::string& name) {
  for (const SayaMenuItem& i : kItems)
    if (name == i.name) return &i;
  return nullptr;
}

// Asks the live command table on each call, so a handler counts from the moment it is registered.
bool InTable(const std::string& name) {
  const auto& t = SayaChartCommands();
  return std::any_of(t.begin(), t.end(), [&](const SayaChartCommand& c) { return name == c.name; });
}

// The canvas object stays in scope until the function ends, so both the text and the refresh
// happen while it is held. The refresh hook is optional.
void Status(int32_t x, int32_t y, const std::string& text, platform::Color colour) {
  SayaCanvasUse use;
  ChartStatusText(x, y, text, colour);
  if (SayaChartLink.Refresh) SayaChartLink.Refresh();
}

// Adapter for the nav calls: it drops the text they pass and draws the chart's own notice instead.
nav::Tell NotYetTell() {
  return [](const std::string&) { SayaChartNotYet(); };
}

// Rows count from 1 to SayaListCount, and the range is tested before the table is touched. A code
// of zero or less, or one from SayaDeletedCode upwards, marks a row that must not be edited.
bool PairUsable(int32_t n) {
  if (n < 1 || n > SayaListCount) return false;
  const int32_t code = SayaListTable[n].PairCode;
  return code > 0 && code < SayaDeletedCode;
}

}  // namespace

const std::vector<SayaMenuItem>& SayaChartMenuItems() { return kItems; }

// Most names follow one rule, item plus "Click": MenuSayaTeisu gives MenuSayaTeisuClick. The pairs
// listed here are the exceptions, where items share a handler or are named differently from it; N1
// gives MenuSayaPrintSetClick. A handler registered under a name that differs from this result is
// not found by its menu item.
std::string SayaMenuHandlerName(const std::string& item) {
  static const std::pair<const char*, const char*> kShared[] = {
      {"ChartChng", "AChartClick"},          {"AChart", "AChartClick"},
      {"BChart", "BchartClick"},             {"N1", "MenuSayaPrintSetClick"},
      {"MenuKihonList2", "MenuKihonListClick"}, {"MenuKihonTouroku2", "MenuKihonTourokuClick"},
  };
  for (const auto& [name, handler] : kShared)
    if (item == name) return handler;
  return item + "Click";
}

// An item is a submenu when some row names it as parent, so there is no flag to keep in step.
// SortMeigara is one because SayaCodeSort points to it; Sizechng is not.
bool SayaMenuIsSubmenu(const std::string& item) {
  return std::any_of(kItems.begin(), kItems.end(), [&](const SayaMenuItem& i) { return item == i.parent; });
}

void SayaMenuItemRun(const std::string& item) {
  const SayaMenuItem* row = Find(item);
  // Unknown items and rows marked kNone end here silently, without even the notice.
  if (!row || std::string_view(row->command) == kNone) return;
  const std::string handler = SayaMenuHandlerName(item);
  // A registered handler wins over the row's command. For SayaIrase the name SayaIraseClick is
  // tried first, and SayaPairDel is used only if that is not in the table. With neither, the
  // handler name is still what the dispatcher is given.
  const std::string command = InTable(handler) || !*row->command ? handler : std::string(row->command);
  // The callback repeats the choice made above, so the name handed to the dispatcher and the code
  // that runs must be changed together. The callback itself reports success; a failure status
  // coming back from the dispatch is shown as a warning.
  const platform::Status st = SayaChartDispatch(command, [&] {
    if (InTable(handler)) SayaChartCommandDo(handler);
    else if (*row->command) SayaChartCommandOrNotYet(row->command);
    else SayaChartNotYet();
    return platform::Status{};
  });
  if (!st) SayaCommandAsker().Warn(st.Text());
}

std::string SayaMenuShortcutItem(const std::string& shortcut) {
  // Many rows have an empty shortcut. Without this test a key that has no text would match the
  // first of them, Exit1, and run its close command.
  if (shortcut.empty()) return "";
  for (const SayaMenuItem& i : kItems)
    if (shortcut == i.shortcut) return i.name;
  return "";
}

// Builds the text used in the shortcut column. Key 116 with shift 5 (bits 1 and 4) gives
// "Shift+Ctrl+F5", which is MenuHashbouIdou. Keys other than F1 to F12, Ins, Del and A to Z give
// an empty text.
std::string SayaMenuKeyText(int key, uint8_t shift) {
  std::string base;
  if (key >= 112 && key <= 123) base = "F" + std::to_string(key - 111);
  else if (key == 45) base = "Ins";
  else if (key == 46) base = "Del";
  else if (key >= 65 && key <= 90) base = std::string(1, char(key));
  else return "";
  std::string mods;
  // The order of these three tests fixes the spelling, since the result is compared with the table
  // as a whole string.
  if (shift & 1) mods += "Shift+";
  if (shift & 4) mods += "Ctrl+";
  if (shift & 2) mods += "Alt+";
  return mods + base;
}

bool SayaMenuKeyRun(int key, uint8_t shift) {
  // Only the three modifier bits are kept; other bits in the shift state have no influence on the
  // match.
  const std::string item = SayaMenuShortcutItem(SayaMenuKeyText(key, uint8_t(shift & 7)));
  if (item.empty()) return false;
  SayaMenuItemRun(item);
  // True means that a row owns the key, not that something happened: Shift+F2 belongs to a kNone
  // row and is still reported as handled.
  return true;
}

platform::Asker& SayaCommandAsker() {
  // The fallback is static because a reference to it is returned, so callers can use the result
  // without a null test.
  static platform::DecliningAsker decline;
  return SayaMenuLinkState.Asker ? *SayaMenuLinkState.Asker : decline;
}

// Only the pointer is stored, so the asker must outlive its use by the commands. Passing nullptr
// brings back the declining one.
void SayaCommandAskerSet(platform::Asker* asker) { SayaMenuLinkState.Asker = asker; }

void SayaChartNotYet() {
  ChartCommandBegin();
  // The notice starts at about a quarter of the window width (0.8 * 0.315 = 0.252), on the top
  // line.
  Status(ChartTrunc(SayaWindowWidth() * 0.8 * 0.315), 0, SayaNotYet, platform::clRed);
}

void SayaChartCommandOrNotYet(const std::string& name) {
  if (!SayaChartCommandDo(name)) SayaChartNotYet();
}

// ---- size cycle -------------------------------------------------------------------------------

void SizechngClick() {
  int32_t sw = 0, sh = 0;
  if (SayaChartLink.ScreenSize) SayaChartLink.ScreenSize(sw, sh);
  // Screen size and both bounds hooks are required, and the test comes before any change, so a
  // missing one leaves window, caption and ready flag as they were.
  if (sw <= 0 || sh <= 0 || !SayaChartLink.GetBounds || !SayaChartLink.SetBounds) return;
  int32_t left = 0, top = 0, width = 0, height = 0;
  SayaChartLink.GetBounds(left, top, width, height);
  // The caption is part of the cycle's state: it names the step the next click will take, and the
  // choice below reads it along with the current width.
  const std::string caption = SayaMenuLink.MenuCaption ? SayaMenuLink.MenuCaption("Sizechng") : std::string();
  auto setCaption = [](const char* c) {
    if (SayaChartLink.SetMenuCaption) SayaChartLink.SetMenuCaption("Sizechng", c);
  };
  // The chart is marked not ready while its bounds change and ready again only after the redraw at
  // the end. A new early return in between would have to restore the flag.
  SayaChartReady = 0;
  int32_t fl = 0, ft = 0, fw = 0, fh = 0;
  // The linked form counts only if its bounds can really be read; otherwise the chart is sized as
  // if it stood alone.
  const bool docked = SayaShikakeLinked == 1 && SayaMenuLink.ShikakeBounds && SayaMenuLink.ShikakeBounds(fl, ft, fw, fh);
  if (docked) {
    // A chart whose left edge equals the form's width is taken as already placed beside it, so
    // this click fills the screen. Otherwise the form moves to the left edge and the chart gets
    // the rest: with sw 1920 and fw 400 it starts at 400 and is 1520 wide.
    if (left == fw) {
      setCaption("右辺");
      SayaChartLink.SetBounds(0, 0, sw, sh);
    } else {
      setCaption("拡大");
      if (SayaMenuLink.ShikakeMove) SayaMenuLink.ShikakeMove(0, ft);
      SayaChartLink.SetBounds(fw, top, sw - fw, sh);
    }
  } else {
    height = sh - 10;
    top = 0;
    const int32_t half = ChartTrunc(sw * 0.5);
    // The cycle is centred, right side, full width. On a 1920 x 1080 screen a full-width chart
    // becomes 1404 wide at left 258, the next click makes it 1036 wide at left 883, and the
    // caption set there leads back to 1920 at left 0. A chart exactly half the screen wide also
    // goes to full width. A width that fits no step is centred first, unless the caption already
    // asks for the right side.
    if (width != half && caption != "拡大") {
      if (width == sw || caption == "中央" || (width != ChartTrunc(sh * 1.3) && caption != "右辺")) {
        width = ChartTrunc(sh * 1.3);
        left = ChartTrunc((sw - width) * 0.5);
        setCaption("右辺");
      } else {
        width = ChartTrunc(sw * 1.08 * 0.5);
        left = ChartTrunc(sw * 0.92 * 0.5);
        setCaption("拡大");
      }
    } else {
      width = sw;
      left = 0;
      setCaption("中央");
    }
    SayaChartLink.SetBounds(left, top, width, height);
  }
  SayaChartDraw();
  SayaChartReady = 1;
}

// ---- sorts ------------------------------------------------------------------------------------

// Both keep the pair the chart draws current at its new row.
void SortBySayaNbrClick() {
  if (SayaListCount < 1) return;
  // The current pair must be noted before the sort moves the rows; Follow then looks after it once
  // the new order stands.
  const SayaPairKeep kept = SayaPairKeep::Take();
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = SayaListTable[i].TamaNo;
  // The direction comes from the end rows before sorting, so repeated clicks alternate. With 1
  // first and 9 last the list is sorted descending, and the next click finds 1 last and sorts
  // ascending. Equal ends give descending.
  const bool ascending = SayaListTable[SayaListCount].SortKey < SayaListTable[1].SortKey;
  SayaListKeySort(1, SayaListCount, ascending ? 1 : 0);
  kept.Follow();
}

void Sym1Click() {
  if (SayaListCount < 1) return;
  const SayaPairKeep kept = SayaPairKeep::Take();
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    // SortKey is an integer, so the factor 1000 keeps three decimals: 1.2345 becomes 1234, and
    // values that differ only beyond that tie. A NaN gets key 0, because clamping would not remove
    // it and converting it to an integer is undefined.
    const double key = double(SayaListTable[i].TanriBairitsu) * 1000.0;
    // a profit beyond the key's range sorts at its end instead of wrapping
    SayaListTable[i].SortKey = key != key ? 0 : int32_t(std::clamp(key, -2147483647.0, 2147483647.0));
  }
  // The direction is fixed here, unlike the sort by number, so a second click does not reverse the
  // list.
  SayaListKeySort(1, SayaListCount, 0);
  kept.Follow();
}

// ---- lists ------------------------------------------------------------------------------------

void SayaNamedListOpen(const std::string& file) {
  SayaListTitle.clear();
  // Folder and file name are joined as they are, so SayaFolder must already end with a separator.
  // The path has to be set before SayaListOpen, which is given no file name.
  SayaListPath = SayaFolder + file;
  SayaListOpen(1);
}

namespace {

// The file record of a list pair (same pair code and position number), 0
// when the file has none. Of several such records the one equal to the
// memory copy is taken. A read that fails is a failure, not "none".
platform::Result<int64_t> PairRecordFind(platform::RecordFile& f, const SayaPairRecordType& pair) {
  SayaPairRecordType header{};
  // Record 0 is the header. A file that ends before it holds no pairs and gives 0, whereas a
  // failed read is passed on as an error.
  const platform::Result<bool> head = f.ReadOrEnd(0, &header);
  if (!head) return head.status();
  if (!head.Value()) return int64_t(0);
  const platform::Result<int64_t> count = f.RecordCount();
  if (!count) return count.status();
  // The search is bounded by both the header's count and the real file length. A header saying 12
  // in a file of 10 records stops at record 9; a header saying 0 still lets record 1 be examined
  // if it exists.
  const int64_t last = std::min<int64_t>(std::max(header.Number, 1), count.Value() - 1);
  int64_t first = 0;
  SayaPairRecordType rec{};
  for (int64_t i = 1; i <= last; ++i) {
    const platform::Result<bool> got = f.ReadOrEnd(i, &rec);
    if (!got) return got.status();
    if (!got.Value()) break;
    if (rec.PairCode != pair.PairCode || rec.TamaNo != pair.TamaNo) continue;
    // The comparison covers every byte, including fields changed only in memory, such as the
    // SortKey written by the sorts. An exact match may therefore be missing, and the first record
    // with the same code and number is then returned.
    if (std::memcmp(&rec, &pair, sizeof rec) == 0) return i;
    if (first == 0) first = i;
  }
  return first;
}

}  // namespace

// Asks for a new date and stores it in the list file first, then in memory. A cancelled question
// or an unusable row returns success with nothing changed; a date that cannot be read returns an
// error before the file is opened.
platform::Status ShikakDayChng(platform::Asker& asker) {
  if (!PairUsable(CurSayaIndex)) return {};
  // Checked before the question, so the user is not asked about a pair for which the check fails.
  if (platform::Status st = SayaDrawnPairCheck(); !st) return st;
  SayaPairRecordType& pair = SayaListTable[CurSayaIndex];
  // A pair without a date offers an empty default rather than a converted zero.
  const std::string def = pair.ShikakeDate > 0 ? DateToYmd(pair.ShikakeDate) : std::string();
  const std::optional<std::string> answer = asker.InputQuery("仕掛日変更", "YY/MM/DD", def);
  if (!answer) return {};
  const platform::Result<int32_t> typed = ReadDate(*answer, "仕掛日");
  if (!typed) return platform::Status::Error(typed.status().Text() + "\n仕掛日は変更しませんでした。");
  const int32_t day = typed.Value();
  {
    // This block ends before the memory copy is touched. Each early return inside it skips the
    // Commit and also leaves the pair in memory with its old date.
    platform::Transaction tx;
    platform::RecordFile f(sizeof(SayaPairRecordType));
    if (platform::Status st = f.Open(SayaListPath); !st) return st;
    // The list in memory may be sorted, or have lost the file's deleted
    // slots, so the pair's own record is looked up in the file: the same
    // pair and position number, the record matching the memory copy first.
    const platform::Result<int64_t> at = PairRecordFind(f, pair);
    if (!at) return platform::Status::Error(at.status().Text() + "\n仕掛日は変更しませんでした。");
    const int64_t found = at.Value();
    if (found < 1)
      return platform::Status::Error("この鞘は" + platform::PathLeaf(SayaListPath) +
                                     "に見つかりません。仕掛日は変更しませんでした。");
    // The file's record is read again and only its date replaced. Writing the memory copy instead
    // would also save its other differences, such as a sort key.
    SayaPairRecordType written{};
    const platform::Result<bool> read = f.ReadOrEnd(found, &written);
    if (!read) return platform::Status::Error(read.status().Text() + "\n仕掛日は変更しませんでした。");
    if (!read.Value())
      return platform::Status::Error(platform::PathLeaf(SayaListPath) + "を読めません。仕掛日は変更しませんでした。");
    written.ShikakeDate = day;
    if (platform::Status st = f.Write(found, &written); !st) return st;
    // The file is closed before the commit, so no handle of this function is open on it at that
    // point.
    f.Close();
    if (platform::Status st = tx.Commit(); !st) return st;
  }
  // Reached only after a successful commit, which keeps memory from showing a date the file does
  // not have.
  pair.ShikakeDate = day;
  return {};
}

// ---- windows ----------------------------------------------------------------------------------

void MenuSayaTeisuClick() {
  // Works as a switch when the form exists: it is released and nothing is opened. Getting no
  // answer to the question counts as no form.
  if (nav::Ask(nav::SayaShikakeFormExists).value_or(false)) {
    nav::Call(nav::SayaShikakeFormRelease);
    return;
  }
  nav::Open(nav::SayaTeisuDisp, NotYetTell());
}

void MenuCallTamaCyoClick() {
  // Tested first so that the shared state below stays unchanged when the window cannot be opened.
  if (!nav::Ready(nav::TamaChoOpen, NotYetTell())) return;
  // Everything from here to the call is global state prepared for the window, so it has to be set
  // before the call. Account 0 is replaced by 1, while any other account number is kept.
  HiashiGeneration = -1;
  CurAshi = AshiType::Day;
  ShuashiGeneration = -1;
  TamaCallerName = OpenerTag::SayaChart;
  if (CurAccountNo == 0) CurAccountNo = 1;
  SayaTamaMode = 1;
  nav::Call(nav::TamaChoOpen, 0);
}

// The result is deliberately dropped; any question goes to the platform's command asker, not the
// one set for this chart.
void SayaChartHelpClick() { (void)HelpPageOpen(platform::CommandAsker(), SayaHelpPage); }

namespace {

// Opens the same form as MenuNewSayaListClick; only the argument, 0 here and 2 there, tells the
// two uses apart.
void MenuSayaPrintSetClick() { nav::Open(nav::SayaPrintFormOpen, NotYetTell(), 0); }

void MenuNewSayaListClick() {
  if (!nav::Ready(nav::SayaPrintFormOpen, NotYetTell())) return;
  nav::Call(nav::SayaPrintFormOpen, 2);
}

// The main window hidden, then the screening panel (nothing hidden for a
// panel that is not there).
void ScreeningOpen(nav::Key<void()> key) {
  if (!nav::Ready(key, NotYetTell())) return;
  nav::Call(nav::HideMainForm);
  nav::Call(key);
}

}  // namespace

void RegisterSayaMenuCommands() {
  // For menu items the names must equal what SayaMenuHandlerName returns, for example Sym1Click
  // for Sym1. A misspelled name raises no error here: the item falls back to its row's command or
  // to the notice.
  SayaChartCommandsAdd({
      {"SizechngClick", SizechngClick},
      {"SortBySayaNbrClick", SortBySayaNbrClick},
      {"Sym1Click", Sym1Click},
      {"SayaSeisekiListClick", [] { SayaNamedListOpen("鞘成績.TRY"); }},
      {"SayaNikeiTPXClick", [] { SayaNamedListOpen("日経TPX.TRY"); }},
      {"SayaBuySelListClick", [] { SayaNamedListOpen("鞘売買.TRY"); }},
      {"SayaSeisekiSaveClick", [] { SayaListAdd(SayaFolder + "鞘成績.TRY"); }},
      {"ShikakDayChngClick",
       [] {
         // Table entries return nothing, so a failure has to be shown here or it would be lost.
         if (platform::Status st = ShikakDayChng(SayaCommandAsker()); !st) SayaCommandAsker().Warn(st.Text());
       }},
      {"MenuSayaPrintSetClick", MenuSayaPrintSetClick},
      {"MenuNewSayaListClick", MenuNewSayaListClick},
      {"MenuCallTamaCyoClick", MenuCallTamaCyoClick},
      {"MenuSayaTeisuClick", MenuSayaTeisuClick},
      {"SayaOrdrShowClick", [] { nav::Open(nav::OrderDisp, NotYetTell()); }},
      {"OrderDispClick", [] { OrderHyoujiClick(); }},
      {"SayaChartHelpClick", SayaChartHelpClick},
      {"MenuSayaChartPrintClick", [] { nav::Open(nav::SayaChartPrint, NotYetTell()); }},
      {"SayaTekikakuMeigara2Click", [] { ScreeningOpen(nav::SayaTekikakuSet); }},
      {"SayaKumiawaseClick", [] { ScreeningOpen(nav::SayaKumiawaseSet); }},
      {"SayaSimJokenOpen", [] { nav::Open(nav::SayaSimJokenOpen, NotYetTell()); }},
  });
}
