#pragma once
// The spread chart's main menu: the items as the window declares them (name,
// caption, shortcut, submenu, the command each runs) and the menu's own
// commands: the size cycle, the sorts by position number and by simulation
// profit, the lists of results, the entry-date change, the print settings and
// new-list panels, the pair book, the order window, the help page and the
// conditions window of the results book. The window (pairs/ui/SayaChartMenu)
// builds the menu bar from the table; every item runs through the chart's
// command table by name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Asker.h"
#include "platform/Status.h"

struct SayaMenuItem {
  const char* name;      // component name
  const char* caption;   // "" for the empty item
  const char* shortcut;  // "" none; else "F1", "Shift+F1", "Ctrl+N", "Ins", ...
  const char* parent;    // "" the menu bar; else the submenu's item name
  const char* command;   // the command of another family the item runs ("" none)
  bool visible;
};

// Top to bottom; submenus follow their item.
const std::vector<SayaMenuItem>& SayaChartMenuItems();
// The item's click handler: its name + "Click", except the items that share
// or rename a handler (ChartChng and AChart: AChartClick, BChart: BchartClick,
// N1: MenuSayaPrintSetClick, MenuKihonList2: MenuKihonListClick,
// MenuKihonTouroku2: MenuKihonTourokuClick).
std::string SayaMenuHandlerName(const std::string& item);
// True when the item is a submenu (items below it carry it as their parent).
bool SayaMenuIsSubmenu(const std::string& item);
// Runs an item: the command registered under its handler name, else its
// row's command; an item with neither does nothing, and an item whose
// command is not in the table says "この機能はまだ使えません。".
void SayaMenuItemRun(const std::string& item);
// The item an accelerator runs: the first in menu order that carries it
// ("" none). Ctrl+N runs "鞘日経TPIX", not "↓次".
std::string SayaMenuShortcutItem(const std::string& shortcut);
// The accelerator text of a key with exactly these modifiers (bits 1 Shift,
// 2 Alt, 4 Ctrl): "F5", "Shift+Ctrl+F5", "Ctrl+N", "Ins", "Del"; "" for a key
// no accelerator uses.
std::string SayaMenuKeyText(int key, uint8_t shift);
// A key that is an accelerator of the menu runs its item and is used up
// (true); every other key goes on to the chart's key table.
bool SayaMenuKeyRun(int key, uint8_t shift);

// What the menu's commands need of the window (installed by the window;
// tests install their own).
struct SayaMenuLinkType {
  std::function<std::string(const std::string& item)> MenuCaption;
  // The pair entry form's bounds and move (false when there is no form).
  std::function<bool(int32_t& left, int32_t& top, int32_t& width, int32_t& height)> ShikakeBounds;
  std::function<void(int32_t left, int32_t top)> ShikakeMove;
};
struct SayaMenuLinkStateType {
  SayaMenuLinkType SayaMenuLink;
  platform::Asker* Asker = nullptr;
};
inline SayaMenuLinkStateType SayaMenuLinkState;
inline const app::StateReset SayaMenuLinkStateReset{"pairs/SayaMenu", [] { app::Renew(SayaMenuLinkState); }, app::AtFolderChange::KeepAll("the spread chart menu's links and asker: nothing of a folder")};
inline SayaMenuLinkType& SayaMenuLink = SayaMenuLinkState.SayaMenuLink;

// The Asker the chart's commands put their questions to (the window's, or a
// test's). Without one every question is declined and messages are dropped.
platform::Asker& SayaCommandAsker();
void SayaCommandAskerSet(platform::Asker* asker);

// Writes "この機能はまだ使えません。" where the chart writes its status.
void SayaChartNotYet();
// Runs a command of the table by name, or says that it is not there.
void SayaChartCommandOrNotYet(const std::string& name);

// ---- the menu's commands --------------------------------------------------------------

// Size cycle: centred ("右辺") -> right half ("拡大") -> full width ("中央")
// -> centred; with the entry form docked, beside the form and full screen.
void SizechngClick();
// Position numbers ascending or descending (the other way from the list's
// ends), in memory only. Both sorts keep the pair the chart draws current.
void SortBySayaNbrClick();
// Simulation profit (TanriBairitsu x 1000), highest first, in memory only.
void Sym1Click();
// A list of the pair folder by file name, opened with the message on.
void SayaNamedListOpen(const std::string& file);
// Asks a new entry date for the current pair and writes only its record.
// Cancel and a text that is no date change nothing.
platform::Status ShikakDayChng(platform::Asker& asker);
// The spread-constants panel: the entry form released when it is open, else
// made and filled.
void MenuSayaTeisuClick();
void MenuCallTamaCyoClick();
void SayaChartHelpClick();
// The help page of pair trading (a page of the configured help host).
extern const char* const SayaHelpPage;

// Adds the menu's commands to the chart's command table.
void RegisterSayaMenuCommands();
