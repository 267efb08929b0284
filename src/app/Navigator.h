#pragma once
// Windows meet here. At start each area registers, under the names below, the
// openers and services it offers the others (Register<Area>Windows, called by
// the program entry); menus and hand-offs call them by name; a window gives
// the screen back to its opener with ReturnTo. An opener nobody registered
// (a window not built yet) tells the user so on the caller's window.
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

#include "app/Kinds.h"

namespace platform {
class Canvas;
}
struct SayaPrintSourceType;

namespace nav {

// One line shown on the caller's window.
using Tell = std::function<void(const std::string& line)>;
// What a caller shows for an opener nobody registered.
inline constexpr const char* NotAvailableText = "この機能はまだ使えません。";

// The name of an opener or service with its call signature.
template <class Sig>
struct Key;
template <class R, class... A>
struct Key<R(A...)> {
  const char* name;
};

namespace detail {
void Put(const char* name, const std::type_info& sig, std::shared_ptr<void> fn);
// nullptr when nothing is registered under the name; a registration with
// another signature is a programming error (std::logic_error).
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
void Unregister(const char* name);
bool Registered(const char* name);
template <class Sig>
bool Registered(Key<Sig> key) {
  return Registered(key.name);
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

// Runs the opener, or tells the user that it is not available yet.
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
void ReturnTo(OpenerTag tag);

// ---- the names --------------------------------------------------------------------
// The frame (RegisterFrameWindows).
inline constexpr Key<void()> TitleDisp{"TitleDisp"};          // title screen of the current mode
inline constexpr Key<void()> SayaTitleDisp{"SayaTitleDisp"};  // pair-mode title screen, ChartKind pair context
inline constexpr Key<void()> HideMainForm{"HideMainForm"};    // remembers the main window's bounds, hides it
// Shows the main window again; false when it had to be created anew (its
// creation shows the title screen).
inline constexpr Key<bool()> MainFormRestore{"MainFormRestore"};
inline constexpr Key<void(const std::string& file, const std::string& caption)> MemoFormOpen{"MemoFormOpen"};
inline constexpr Key<void()> MemoFormRelease{"MemoFormRelease"};  // the memo window released when open

// The stock chart (RegisterChartWindows).
inline constexpr Key<void()> ChartFirstUseSetup{"ChartFirstUseSetup"};  // the chart from the main menu
inline constexpr Key<void()> ChartDisp{"ChartDisp"};                    // the current list entry on the chart
inline constexpr Key<void()> HiashiSelect{"HiashiSelect"};              // the chart window on daily bars
inline constexpr Key<void()> DremaltFormRelease{"DremaltFormRelease"};  // the chart window released when open
inline constexpr Key<void()> ChymokuListClick{"ChymokuListClick"};      // the chart's attention list
// The 5-day QVZ trade table window: created when absent, shown with the
// caption; the canvas the table is written on.
inline constexpr Key<platform::Canvas*(const std::string& caption)> ChartLineFormShow{"ChartLineFormShow"};
inline constexpr Key<void()> ChartLineFormRelease{"ChartLineFormRelease"};  // released when open

// Price acquisition (RegisterPricesWindows).
inline constexpr Key<void()> KabukaShutokuStart{"KabukaShutokuStart"};  // the price window and the daily read
inline constexpr Key<void()> KabuGetFormRelease{"KabuGetFormRelease"};  // the price window released when open
// The price-loading settings window: 1 re-read between two dates, 0 the settings.
inline constexpr Key<void(uint8_t mode)> KabukaSyutokuSetteiDisp{"KabukaSyutokuSetteiDisp"};
// The price grid of the bars the chart has loaded (the chart's End key, the key
// map window, the results window); it fills itself from the current state.
inline constexpr Key<void()> KabukaGrillDisp{"KabukaGrillDisp"};

// Settings window: created when absent and shown; returns by TeisuOpener.
// The opener sets TeisuOpener first, and TeisuSetPage (settings/TeisuSetCore.h)
// for the page it wants shown (TeisuSetOpenerApply does both).
inline constexpr Key<void()> TeisuSetForm{"TeisuSetForm"};

// Stock lists and screens.
inline constexpr Key<void()> ListMakeForm{"ListMakeForm"};  // list-making window, created when absent, shown
// The stock list window on the current list: basic, detailed and Fai layouts.
inline constexpr Key<void()> MeigaraListDisp{"MeigaraListDisp"};
inline constexpr Key<void()> ShosaiMeigaraListDisp{"ShosaiMeigaraListDisp"};
inline constexpr Key<void()> FaiListDisp{"FaiListDisp"};
inline constexpr Key<void()> MeigaraSakujyoRun{"MeigaraSakujyoRun"};  // deletes the current stock from the list
inline constexpr Key<void()> SimultnForm{"SimultnForm"};    // simulation window, created when absent, shown
// Asks the simulation date (preset bar index, 0 none); its bar index, 0 when cancelled.
inline constexpr Key<int32_t(int32_t preset)> SimKijituInput{"SimKijituInput"};
// The screens: 0 run from the menu (prompts, own date), 1 chained run.
inline constexpr Key<void(uint8_t chained)> AshiBunsekiSimRun{"AshiBunsekiSimRun"};
inline constexpr Key<void(uint8_t chained)> SantenChrgSimRun{"SantenChrgSimRun"};
inline constexpr Key<void(uint8_t chained)> QVZSihyoSimRun{"QVZSihyoSimRun"};
inline constexpr Key<void(int32_t lastBar)> PointFigureSimRun{"PointFigureSimRun"};
inline constexpr Key<void()> TKhouSimRun{"TKhouSimRun"};
inline constexpr Key<void()> WeekEnergySimRun{"WeekEnergySimRun"};  // the weekly energy screen

// Position book, orders, portfolio, trade records, the simulation results book.
inline constexpr Key<void(int32_t unused)> TamaChoOpen{"TamaChoOpen"};  // returns by TamaCallerName
inline constexpr Key<void()> OrderDisp{"OrderDisp"};
inline constexpr Key<bool()> OrderFormExists{"OrderFormExists"};
// The order window's commands for the current stock (the window open).
inline constexpr Key<void()> OrderGenbutuBuy{"TOrderForm.GenbutuBuyClick"};
inline constexpr Key<void()> OrderGenbutuSell{"TOrderForm.GenbutuSellClick"};
inline constexpr Key<void()> OrderSinyoBuy{"TOrderForm.SinyoBuyClick"};
inline constexpr Key<void()> OrderSinyoSell{"TOrderForm.SinyoSellClick"};
inline constexpr Key<void()> OrderSinyoSettle{"TOrderForm.SinyoSettleClick"};
inline constexpr Key<void()> BaibaiFormOpen{"BaibaiFormOpen"};  // trade records of the current stock
// The trade-record window's group item ("AMeigara" ..) gets a caption, when the window is open.
inline constexpr Key<void(const std::string& item, const std::string& caption)> BaibaiGroupItemCaption{
    "BaibaiGroupItemCaption"};
// The planned-entry window for the current stock, with its caption.
inline constexpr Key<void(const std::string& caption)> SikakeFormDisp{"SikakeFormDisp"};
inline constexpr Key<void()> KabukaSimRecordOpen{"KabukaSimRecordOpen"};  // results book in stock mode
inline constexpr Key<void()> PortFolioDisp{"PortFolioDisp"};  // returns by PortFolioCallerName
inline constexpr Key<void()> TamaLoad{"TamaLoad"};          // the book of CurAccountNo loaded
inline constexpr Key<void()> TamaGridDisp{"TamaGridDisp"};  // the position book's grid drawn again
// The results book in stock mode: its rows computed again; its window shown.
inline constexpr Key<void()> KabukaSimCalc{"KabukaSimCalc"};
inline constexpr Key<void()> SimRecordFormShow{"SimRecordFormShow"};

// Company results.
inline constexpr Key<void()> GyskGetForm{"GyskGetForm"};  // results import window, created when absent, shown
inline constexpr Key<void()> GyosekiHyojiOpen{"GyosekiHyojiOpen"};  // results window of the current stock

// Spread chart, pair lists, pair set-up.
// Opens pair list SayaListPath in the spread chart; 1: an empty list is reported.
inline constexpr Key<void(uint8_t report)> SayaListOpen{"SayaListOpen"};
inline constexpr Key<void()> SayaChartListOpen{"SayaChartListOpen"};  // the spread chart on the open list
inline constexpr Key<void()> SayaChartClose{"SayaChartClose"};
inline constexpr Key<void()> SayaChartFormRelease{"SayaChartFormRelease"};
inline constexpr Key<void()> SayaToriFormRelease{"SayaToriFormRelease"};  // the pair-trading launcher
inline constexpr Key<void()> SayaTekikakuSet{"SayaTekikakuSet"};
inline constexpr Key<void()> SayaKumiawaseSet{"SayaKumiawaseSet"};
inline constexpr Key<bool()> SayaShikakeFormExists{"SayaShikakeFormExists"};
inline constexpr Key<void()> SayaShikakeFormRelease{"SayaShikakeFormRelease"};
// The spread chart's services for the stock chart's pair commands.
inline constexpr Key<void(const std::string& path)> SayaListMove{"SayaListMove"};  // the current pair filed there
inline constexpr Key<void()> SayaChartPosSave{"SayaChartPosSave"};
inline constexpr Key<void()> SayaChartReload{"SayaChartReload"};
inline constexpr Key<void()> SayaChartAChart{"TSayaChartForm.AChartClick"};  // leg A (or B) on the stock chart
inline constexpr Key<void()> SayaHoukouToggle{"SayaHoukouToggle"};
// The spread series the spread chart shows, for the pair-price table print;
// false when there is none.
inline constexpr Key<bool(SayaPrintSourceType& source)> SayaPrintSource{"SayaPrintSource"};

}  // namespace nav

// Each area registers what it offers, at start (defined in the area's ui/
// folder; the program entry calls them).
void RegisterFrameWindows();
void RegisterChartWindows();
void RegisterPricesWindows();
void RegisterSettingsWindows();
