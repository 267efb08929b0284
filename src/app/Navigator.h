#pragma once
// Windows meet here. At start each area registers, under the names below, the
// openers and services it offers the others (Register<Area>Windows, called by
// the program entry); menus and hand-offs call them by name; a window gives
// the screen back to its opener with ReturnTo. An opener nobody registered
// (an area the program was built without) tells the user so on the caller's
// window.
//
//   nav::Register(nav::TamaChoOpen, [](int32_t) { ... });   // the book's area, at start
//   if (!nav::Open(nav::TamaChoOpen, tell, 1)) return;        // a menu item
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "app/Kinds.h"

namespace platform {
class Canvas;
class Status;
}
struct SayaPrintSourceType;
struct ChartSubjectType;
struct ListMenuItem;

namespace nav {

// One line shown on the caller's window.
using Tell = std::function<void(const std::string& line)>;
// What a caller shows for an opener nobody registered.
inline constexpr const char* NotAvailableText = "この機能はまだ使えません。";

// The name of an opener or service with its call signature. Keys are made
// only by the declarations at the end of this header, so a misspelt or
// undeclared name does not build.
template <class Sig>
class Key;
namespace detail {
struct KeyDecl;
}
template <class R, class... A>
class Key<R(A...)> {
 public:
  const char* name;

 private:
  friend struct detail::KeyDecl;
  constexpr explicit Key(const char* n) : name(n) {}
};

namespace detail {
// What the declarations below use; nothing else makes a key.
struct KeyDecl {
  template <class Sig>
  static constexpr Key<Sig> Make(const char* name) {
    return Key<Sig>(name);
  }
};

void Put(const char* name, const std::type_info& sig, std::shared_ptr<void> fn);
// nullptr when nothing is registered under the name, or when it was
// registered with another signature (never called through a wrong type).
std::shared_ptr<void> Get(const char* name, const std::type_info& sig);

template <class R, class... A>
std::shared_ptr<std::function<R(A...)>> Find(Key<R(A...)> key) {
  return std::static_pointer_cast<std::function<R(A...)>>(Get(key.name, typeid(R(A...))));
}
}  // namespace detail

// Registers (or replaces) what runs under `key`.
template <class R, class... A>
void Register(Key<R(A...)> key, std::type_identity_t<std::function<R(A...)>> fn) {
  detail::Put(key.name, typeid(R(A...)), std::make_shared<std::function<R(A...)>>(std::move(fn)));
}
namespace detail {
void UnregisterName(const char* name);
bool RegisteredName(const char* name);
}  // namespace detail
// Only typed keys: a name in quotes does not compile.
template <class Sig>
void Unregister(Key<Sig> key) {
  detail::UnregisterName(key.name);
}
template <class Sig>
bool Registered(Key<Sig> key) {
  return detail::RegisteredName(key.name);
}

// True when `key` is registered; else `tell` gets NotAvailableText. Callers
// that prepare before they open ask first, so that nothing is prepared (no
// window hidden, no setting saved) for a window that is not there.
template <class Sig>
bool Ready(Key<Sig> key, const Tell& tell) {
  if (Registered(key)) return true;
  if (tell) tell(NotAvailableText);
  return false;
}

// Runs the opener; false when nobody registered it (nothing happens then).
template <class... A, class... P>
bool Call(Key<void(A...)> key, P&&... args) {
  auto fn = detail::Find(key);
  if (!fn) return false;
  (*fn)(std::forward<P>(args)...);
  return true;
}

// Runs the opener, or tells the user that it is not available.
template <class... A, class... P>
bool Open(Key<void(A...)> key, const Tell& tell, P&&... args) {
  if (Call(key, std::forward<P>(args)...)) return true;
  if (tell) tell(NotAvailableText);
  return false;
}

// A service with a result; nothing when nobody registered it.
template <class R, class... A, class... P>
std::optional<R> Ask(Key<R(A...)> key, P&&... args) {
  auto fn = detail::Find(key);
  if (!fn) return std::nullopt;
  return (*fn)(std::forward<P>(args)...);
}

// Gives the screen back to the window an opener tag names; the title screen
// of the current mode when the tag names none or that window is not there.
// Nothing while the program ends.
void ReturnTo(OpenerTag tag);

// ---- the names --------------------------------------------------------------------
#define NAV_KEY(Name, ...) inline constexpr Key<__VA_ARGS__> Name = detail::KeyDecl::Make<__VA_ARGS__>(#Name)

// The frame (RegisterFrameWindows).
NAV_KEY(TitleDisp, void());          // title screen of the current mode
NAV_KEY(SayaTitleDisp, void());  // pair-mode title screen, ChartKind pair context
NAV_KEY(HideMainForm, void());    // remembers the main window's bounds, hides it
// Shows the main window again; false when it had to be created anew (its
// creation shows the title screen).
NAV_KEY(MainFormRestore, bool());
// True once the program's end is under way, agreed to where it was asked:
// the windows it closes do not ask again about what that question named.
NAV_KEY(ProgramEnding, bool());
NAV_KEY(MemoFormOpen, void(const std::string& file, const std::string& caption));
NAV_KEY(MemoFormRelease, void());  // the memo window released when open
// The data folder changed to `folder` as a start on it would take it: the
// folder taken, every window of the folder left closed through its own way
// out, every store read again from the new folder, the chart following. A
// refusal (another program holds the folder, a window would not close)
// changes nothing.
NAV_KEY(DataFolderChange, platform::Status(const std::string& folder));

// The stock chart (RegisterChartWindows).
NAV_KEY(ChartFirstUseSetup, void());  // the chart from the main menu
NAV_KEY(ChartDisp, void());                    // the current list entry on the chart
NAV_KEY(HiashiSelect, void());              // the chart window on daily bars
NAV_KEY(DremaltFormRelease, void());  // the chart window released when open
// After a change of data folder: the chart window (when open) shows the stock
// it showed, found by its code in the new folder's list.
NAV_KEY(ChartFolderFollow, void());
NAV_KEY(ChymokuListClick, void());      // the chart's attention list
// The 5-day QVZ trade table window: created when absent, shown with the
// caption; the canvas the table is written on.
NAV_KEY(ChartLineFormShow, platform::Canvas*(const std::string& caption));
NAV_KEY(ChartLineFormRelease, void());  // released when open
// The chart window as the other areas see it (nothing happens while it is not
// open): whether it is open, its back buffer shown again, its caption, and a
// menu item's caption or visibility by component name.
NAV_KEY(ChartWindowExists, bool());
NAV_KEY(ChartRefresh, void());
// The shown stock's bars read again from its files and the chart drawn afresh
// (a window that corrected them closes).
NAV_KEY(ChartBarsReload, void());
// The chart window at the screen's left edge, its top and size kept (room for
// the results book beside it).
NAV_KEY(ChartToLeftEdge, void());
// The chart window in front with the keyboard (a window that handed it a stock and went).
NAV_KEY(ChartToFront, void());
// Where a window of this outer width (frame included) first opens beside the
// chart window, as its frame's top-left corner on the screen: against the
// chart's right edge at its top where the screen has room there, else at the
// chart's right end below its menu bar, so that the chart's caption line and
// menu bar stay in sight. Nothing while the chart window is not shown.
NAV_KEY(ChartSideCorner, std::optional<std::pair<int32_t, int32_t>>(int32_t outerWidth));
NAV_KEY(ChartCaptionSet, void(const std::string& caption));
NAV_KEY(ChartMenuCaptionSet, void(const std::string& item, const std::string& caption));
NAV_KEY(ChartMenuVisibleSet, void(const std::string& item, bool visible));
// The stock chart shows no pair leg any more (the spread chart opens on a list).
NAV_KEY(SayaLegChartEnd, void());
// The display preset of the current bar kind applied to the chart's settings.
NAV_KEY(DisplayPresetApply, void());
// The bar kind the chart takes as shown last (a window that hands the chart a
// stock on daily bars without loading them).
NAV_KEY(ChartPrevAshiSet, void(AshiType ashi));
// What an order line takes from the chart: the last bar shown and the stop
// price of its peak and trough analysis (0 none); the chart drawn afresh at
// its next showing; its price axis back to the automatic base.
NAV_KEY(ChartOrderValues, std::pair<int32_t, int32_t>());
// What the stock chart shows now (chart/ChartSubject.h): its stock as its
// writes name it and, on a leg chart, the pair whose leg it is; both empty
// while no chart window is open or it shows no stock. An order "for the
// current stock" is for this stock, wherever the list position stands.
NAV_KEY(ChartShownSubject, ChartSubjectType());
NAV_KEY(ChartDrawDoneClear, void());
NAV_KEY(ChartPriceAxisReset, void());
// Printing from the chart: the screen print and the print settings window.
NAV_KEY(GamenInsatu, void());
NAV_KEY(ChartPrintSetteiOpen, void());
NAV_KEY(ChartPrintSetteiRelease, void());  // the print settings window closed when open
// The chart's 月足原寸印刷 / 日足原寸印刷: an actual-size run started or continued.
NAV_KEY(GetsuashiGensunPrint, void());
NAV_KEY(HiashiGensunPrint, void());

// Price acquisition (RegisterPricesWindows).
NAV_KEY(KabukaShutokuStart, void());  // the price window and the daily read
NAV_KEY(KabuGetFormRelease, void());  // the price window released when open
// The price-loading settings window: 1 re-read between two dates, 0 the settings.
NAV_KEY(KabukaSyutokuSetteiDisp, void(uint8_t mode));
// The price grid of the bars the chart has loaded (the chart's End key, the key
// map window, the results window); it fills itself from the current state.
NAV_KEY(KabukaGrillDisp, void());
// The screens a daily read runs when it has imported a day (the settings'
// chained runs), and the PBR screen after it.
NAV_KEY(AfterReadScreens, void());
NAV_KEY(PbrScreen, void());

// Settings window: created when absent and shown; returns by TeisuOpener.
// The opener sets TeisuOpener first, and TeisuSetPage (settings/TeisuSetCore.h)
// for the page it wants shown (TeisuSetOpenerApply does both).
NAV_KEY(TeisuSetForm, void());
// The position book's ways into the settings: the opener and page set for
// the account page; an account's name asked and its book file renamed (the
// name the box shows afterwards).
NAV_KEY(TeisuSetTamaChoOpener, void());
NAV_KEY(KouzaNameAsk, std::string(uint8_t account, const std::string& current));

// Stock lists and screens.
NAV_KEY(ListMakeForm, void());  // list-making window, created when absent, shown
// The stock list window on the current list: basic, detailed and Fai layouts.
NAV_KEY(MeigaraListDisp, void());
NAV_KEY(ShosaiMeigaraListDisp, void());
NAV_KEY(FaiListDisp, void());
NAV_KEY(MeigaraListFormRelease, void());  // the stock list window released when open
NAV_KEY(MeigaraSakujyoRun, void());  // deletes the current stock from the list
NAV_KEY(SimultnForm, void());    // simulation window, created when absent, shown
NAV_KEY(SimultnFormRelease, void());  // the simulation window released when open and not running
// Asks the simulation date (preset bar index, 0 none); its bar index, 0 when cancelled.
NAV_KEY(SimKijituInput, int32_t(int32_t preset));
// The screens: 0 run from the menu (prompts, own date), 1 chained run.
NAV_KEY(AshiBunsekiSimRun, void(uint8_t chained));
NAV_KEY(SantenChrgSimRun, void(uint8_t chained));
NAV_KEY(QVZSihyoSimRun, void(uint8_t chained));
NAV_KEY(PointFigureSimRun, void(int32_t lastBar));
NAV_KEY(TKhouSimRun, void());
NAV_KEY(WeekEnergySimRun, void());  // the weekly energy screen
// The list makers the chart's keys and cycles run: whether they found stocks.
NAV_KEY(DownMeigaraListMake, bool());
NAV_KEY(GoukakuListMake, bool());
NAV_KEY(KaiSantenChargeListMake, bool());
NAV_KEY(KaiSemiChargeListMake, bool());
NAV_KEY(KakoSyoyuListMake, bool());
NAV_KEY(KariokiListMake, bool());
NAV_KEY(KatsudouListMake, bool());
NAV_KEY(KisoGoukakuListMake, bool());
NAV_KEY(KurojikaListMake, bool());
NAV_KEY(OrderMeigaraListMake, bool());
NAV_KEY(QvzSignalListFilter, bool());
NAV_KEY(SyoyuListMake, bool());
NAV_KEY(TaisyakuListMake, bool());
NAV_KEY(UpMeigaraListMake, bool());
NAV_KEY(UriFeverListMake, bool());
NAV_KEY(UriSemiFeverListMake, bool());
NAV_KEY(YukouListMake, bool());
NAV_KEY(ZouekiListMake, bool());
// The status-group order of the current list (count entries; mode 1 or reversed).
NAV_KEY(MeigaraJyotaiSort, void(int32_t count, uint8_t mode));
// The attention list made and its first stock shown on the chart.
NAV_KEY(ChymokuListShow, void());
// The list keys of the chart: the prefix modes decide a key first (true: dealt
// with); the digit keys with the current stock's code; the S cycle of holding marks.
NAV_KEY(KeyPrefixKey, bool(int key, uint8_t shift));
NAV_KEY(NumberKeyCommand, void(int key, uint8_t shift, int32_t code));
NAV_KEY(HoldingCycle, void());
// Clears the typed code digits; true when there were any.
NAV_KEY(CodeInputBufferClear, bool());
// The key windows: K cycles them; the key map released when open.
NAV_KEY(KeyRefWindowToggle, void());
NAV_KEY(KeyRefAlfabtRelease, void());
// The list-making window's category read-in.
NAV_KEY(MeigaraTextoutIn, void());
// The chart's list menus: the top menus (component name, caption), the items,
// and the captions the group and user-list items take from the settings.
NAV_KEY(ListTopMenus, std::vector<std::pair<std::string, std::string>>());
NAV_KEY(ListMenuItems, std::vector<ListMenuItem>());
NAV_KEY(ListMenuGroupCaptions, std::vector<std::pair<std::string, std::string>>());

// Position book, orders, portfolio, trade records, the simulation results book.
NAV_KEY(TamaChoOpen, void(int32_t unused));  // returns by TamaCallerName
NAV_KEY(TamaFormExists, bool());  // the position book window is on the screen
NAV_KEY(OrderDisp, void());
NAV_KEY(OrderFormExists, bool());
// The order window's commands for the current stock (the window open).
NAV_KEY(OrderGenbutuBuy, void());
NAV_KEY(OrderGenbutuSell, void());
NAV_KEY(OrderSinyoBuy, void());
NAV_KEY(OrderSinyoSell, void());
NAV_KEY(OrderSinyoSettle, void());
NAV_KEY(BaibaiFormOpen, void());  // trade records of the current stock
// The trade-record window's group item ("AMeigara" ..) gets a caption, when the window is open.
NAV_KEY(BaibaiGroupItemCaption, void(const std::string& item, const std::string& caption));
// The planned-entry window for the current stock, with its caption.
NAV_KEY(SikakeFormDisp, void(const std::string& caption));
NAV_KEY(SikakeFormRelease, void());  // the planned-entry window released (unsaved) when open
NAV_KEY(KabukaSimRecordOpen, void());  // results book in stock mode
NAV_KEY(PortFolioDisp, void());  // returns by PortFolioCallerName
// Asks a date (the date of bar defaultBar proposed) and gives the first bar
// 1..lastBar on or after it (lastBar when none; defaultBar when lastBar <= 0).
NAV_KEY(InputDateToBarIndex, int32_t(const std::string& caption, int32_t defaultBar, int32_t lastBar));
NAV_KEY(TamaLoad, void());          // the book of CurAccountNo loaded
NAV_KEY(TamaGridDisp, void());  // the position book's grid drawn again
// A write that ends in the book told (true: it went); one refused because the
// book's file changed since it was read, with the question to read it again.
NAV_KEY(TamaReport, bool(const platform::Status& st, const std::string& caption));
// The bookkeeping entry window on the book's working copy and TamaCurLine.
NAV_KEY(KityoDisp, void());
// The position book's reports, imports and assistant dialog, opened from the
// book window's menus and grid.
NAV_KEY(TamaPrintAll, void());          // 全頁印刷
NAV_KEY(TamaPrintLines, void());        // 特定行・頁印刷
NAV_KEY(TamaPrintSettei, void());       // 印刷設定
NAV_KEY(TamaRangeDeleteOpen, void());   // Del 売買行消去: the range delete
NAV_KEY(TamaTaxPanelOpen, void());      // 税務申告
NAV_KEY(TamaYakujyoMailOpen, void());   // 約定ＭＡＩＬ読込
NAV_KEY(TamaHokokuRead, void());        // 売買報告資金移動読込記帳
NAV_KEY(TamaBrokerTradeRead, void());   // a broker's trade file
NAV_KEY(TamaTextRead, void());          // テキストファイル読込
NAV_KEY(TamaTextWrite, void());         // テキストファイル出力
NAV_KEY(TamaNendoKoshin, void());       // 玉帳年度更新
NAV_KEY(TamaAddLoad, void());           // 玉帳追加読込
NAV_KEY(TamaDupRemove, void());         // 玉帳重複排除
// The assistant dialog's buttons that run the book's print job and reports
// (the range and period are in TamaState.Assist).
NAV_KEY(TamaPrintRange, void());                        // print the chosen lines or pages
NAV_KEY(TamaZeimuSinkokuDisp, void(int32_t document));  // tax-filing report; 1: the submission document
NAV_KEY(TamaHaitouTyoseiDisp, void(int32_t document));  // dividend-adjustment report; 1: the submission document
NAV_KEY(TamaHaitouCsvWrite, void());                    // 配当調整抽出
NAV_KEY(TamaPrintLastPage, void());                     // 最終頁印刷: the last range again
NAV_KEY(TamaNearaiPrint, void());                       // 未決裁値洗印刷: the pair book's open positions
NAV_KEY(TamaSimSeisekiWrite, void());                   // 採録実行: book trades to a results book
// The results book in stock mode: its rows computed again; its window shown.
NAV_KEY(KabukaSimCalc, void());
NAV_KEY(SimRecordFormShow, void());
// The trade-record window: open?, closed when open; the results book closed;
// one leg of the pair opened in the results book; the direction of its last row.
NAV_KEY(BaibaiFormExists, bool());
NAV_KEY(BaibaiFormClose, void());
NAV_KEY(SimRecordFormClose, void());
NAV_KEY(SayaLegSimRecordOpen, void());
NAV_KEY(SimRecordLastDirection, void(int32_t direction));
// The pair simulation conditions window's rate edits (低利１, 年利１, 低利２, 年利２)
// for the results book's print; nothing when that window is not registered.
NAV_KEY(SayaSimCndtnRates, std::vector<std::string>());
// The results book's pair commands (the conditions window is SayaSimJokenOpen,
// below): the current pair's mark-to-market step recorded in the book; the
// summary row of pair CurSayaIndex appended to the book's list summary.
NAV_KEY(SayaSimStepRecord, void());
NAV_KEY(SayaSimSummaryRowAdd, void());

// Company results.
NAV_KEY(GyskGetForm, void());  // results import window, created when absent, shown
NAV_KEY(GyosekiHyojiOpen, void());  // results window of the current stock
NAV_KEY(GyosekiFormRelease, void());  // the results window released when open
// The chart moved to the next / previous stock of the current list (wrapping).
NAV_KEY(ChartMeigaraNext, void());
NAV_KEY(ChartMeigaraPrev, void());

// Spread chart, pair lists, pair set-up.
// Opens pair list SayaListPath in the spread chart; 1: an empty list is reported.
NAV_KEY(SayaListOpen, void(uint8_t report));
NAV_KEY(SayaChartListOpen, void());  // the spread chart on the open list
NAV_KEY(SayaChartClose, void());
NAV_KEY(SayaChartFormRelease, void());
NAV_KEY(SayaToriFormRelease, void());  // the pair-trading launcher
NAV_KEY(SayaTekikakuSet, void());
NAV_KEY(SayaKumiawaseSet, void());
NAV_KEY(SayaShikakeFormExists, bool());
NAV_KEY(SayaShikakeFormRelease, void());
// The pair entry form: its tab face laid out and filled (opened on the
// current pair when absent), its panels filled again after a change of the
// current pair (nothing when it is not open), its spread constants face.
NAV_KEY(SayaShikakeTabDisp, void());
NAV_KEY(SayaShikakeDisp, void());
NAV_KEY(SayaTeisuDisp, void());
// The spread conditions window: detection layout (toggles), simulation layout.
NAV_KEY(SayaKensyutuJokenOpen, void());
NAV_KEY(SayaSimJokenOpen, void());
// The spread chart's services for the stock chart's pair commands.
NAV_KEY(SayaListMove, void(const std::string& path));  // the current pair filed there
NAV_KEY(SayaChartPosSave, void());
NAV_KEY(SayaChartReload, void());
NAV_KEY(SayaChartAChart, void());  // leg A (or B) on the stock chart
NAV_KEY(SayaHoukouToggle, void());
// The spread series the spread chart shows, for the pair-price table print;
// false when there is none.
NAV_KEY(SayaPrintSource, bool(SayaPrintSourceType& source));
// The spread chart's commands reached from the stock chart's keys and menus.
NAV_KEY(SayaChartADisp, void());  // leg A, leg B, both legs on the stock chart
NAV_KEY(SayaChartBDisp, void());
NAV_KEY(SayaChartABDisp, void());
NAV_KEY(SayaPrevDisp, void());
NAV_KEY(SayaNextDisp, void());
NAV_KEY(SayaABHanten, void(int32_t n));
// Why the current pair may not be changed from a leg chart: "" when it is
// the pair the spread chart draws, else the text that asks to show it again.
NAV_KEY(SayaDrawnPairRefusal, std::string());
NAV_KEY(SayaChartDraw, void());
// The spread chart window at the screen's left edge, its top and size kept
// (nothing while it is not open).
NAV_KEY(SayaChartToLeftEdge, void());
NAV_KEY(SayaPairDel, void());
NAV_KEY(SayaShikakeOpen, void());
NAV_KEY(SayaListDisp, void());
NAV_KEY(SayaKariDel, void());
NAV_KEY(SayaMemoOpen, void());
NAV_KEY(SayaChartPrint, void());
NAV_KEY(SayaChartEscReturn, void());  // the spread chart takes the screen back after Esc on a leg chart
// The crosshair's vertical line on the spread chart (drawn inverting).
NAV_KEY(SayaCrosshairLine, void(int32_t x, int32_t bottom));
// The spread print window on one of its panels (the print area defines the
// panel numbers in its core header).
NAV_KEY(SayaPrintFormOpen, void(int32_t panel));
// The pair list view (the stock list window in pair mode) closes, as Esc on
// the spread chart asks.
NAV_KEY(SayaListViewClose, void());
// The price grid window on the current pair's spread series (End on the spread chart).
NAV_KEY(SayaKabukaGrillDisp, void());
// The price grid filled again from the spread series when it shows a pair (after a reversal).
NAV_KEY(SayaKabukaGrillRefresh, void());
// The spread chart's key map window: opened on its plain-key page (the chart's
// K key), released (the chart's P key); the launcher hidden (its Home button).
NAV_KEY(SayaKBRFormOpen, void());
NAV_KEY(SayaKBRFormRelease, void());
NAV_KEY(SayaToriHide, void());

#undef NAV_KEY

}  // namespace nav

// Each area registers what it offers, at start (defined in the area's ui/
// folder; the program entry calls them).
void RegisterFrameWindows();
void RegisterChartWindows();
void RegisterPricesWindows();
void RegisterSettingsWindows();
void RegisterListsWindows();
void RegisterBookWindows();    // the position book window
void RegisterKityoWindows();   // the bookkeeping entry window
void RegisterTradeWindows();   // orders and trade records
void RegisterPrintWindows();   // chart printing
void RegisterResultsWindows(); // company results
void RegisterPairsWindows();   // pair trading: spread chart, pair set-up, screening
// All of the above, in the order the program registers them (frame/ui).
void RegisterAllWindows();
