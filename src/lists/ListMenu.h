#pragma once
// The chart's list commands: the commands of the "List" menu and the list
// items of the other chart menus, each a plain function (named after the menu
// handler) that runs a list maker and shows the first stock of the new list.
// When the maker finds nothing the list and the chart stay as they were. The
// menus they stand in are lists/ListMenuTable.h.
#include <cstdint>
#include <functional>
#include <string>

// ---- patterns ------------------------------------------------------------------------
// A: the maker, then stock 1 of the new list on the chart.
bool ListShowFirst(const std::function<bool()>& make);
// A without index: the maker, then the chart at the index the maker left.
bool ListShow(const std::function<bool()>& make);
// B (candidate lists): the maker, the list sorted by stock status, stock 1
// loaded with the marker and the what-if entry cleared.
bool ListShowCandidates(const std::function<bool()>& make, bool clearMarker = true);

// ---- candidate lists (pattern B) -------------------------------------------------------
bool KaiKohoListClick();
bool UriKohoListClick();
bool ChymokuListClick();
bool HyojiListClick();
bool OrderListClick();
bool MenuKatumokuListClick();

// ---- menu makers of the Fai and category submenus --------------------------------------
bool PasketTeiiSonotaClick();
bool Pasket30HeikinsitaClick();
bool JyujisenClick();
bool TenzokoBuyClick();
bool TenzokoSellClick();
bool KindDovraneClick();
bool Keitune30Click();
bool KindKurojiKaClick();
bool KindShisanWareClick();
bool kindAllgaitouClick();
bool SaimuTyoukaClick();
bool SouMeigaraClick();
bool HoryuListClick();
bool DekizuMeigaraClick();
bool JyojyoTeisiClick();
bool JyogaiMeigaraClick();
bool JyogaiListClick();
bool JyiogaiKaiKohoListClick();
bool JyogaiOrderListClick();

// ---- other List-menu commands -------------------------------------------------------------
bool KindTeiiClick();                 // low-priced stocks, pattern A
bool UpMeigaraClick();                // rising stocks
bool DownMeigaraClick();              // falling stocks
bool TKMeigaraClick();                // TK method list; no redraw
void PasketHeikisitaSonotaClick();    // the whole master list, title and chart unchanged
void SortByCodeClick();
void SortByNameClick();
void SortBySoutaiClick();
// Group and user lists by menu item (A, B, C, LI .. Lme): pattern A.
bool GroupListClick(int32_t k);
// The key map's "銘柄ABC": group A → B → C → A by the list title.
bool GroupListCycleClick();
