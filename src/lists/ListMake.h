#pragma once
// Stock list makers: each replaces the current list (MeigaraList,
// MeigaraCount) by the stocks that pass a fixed test on their list record
// and sets ListTitle, the key by which MeigaraListRerun makes the list again.
// A maker that finds nothing tells "該当銘柄が有りません" and leaves the
// current list, its title and sort name as they were; makers return whether
// they found a stock. Makers run as commands (menus, keys, navigator keys):
// they tell the user through the running command's asker
// (platform::CommandAsker), which a window puts in place for its commands.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ListState.h"  // ListSubTitle, TempDatPath and the list modes
#include "store/ListIO.h"

// ---- record tests ----------------------------------------------------------------
constexpr int32_t ListCapacity = MeigaraListMax;  // 5,500 entries
bool IsStockCode(int32_t index);            // code above 1299
bool IsKinyuDenryokuCode(uint16_t code);    // banking and finance, electric power
bool IsValidRec(const MeigaraRecordType& r);   // neither suspended nor excluded
bool IsActiveRec(const MeigaraRecordType& r);  // none of 8, 16, 32, 64 in Jyotai

// The message of a maker that found nothing (caption "銘柄検索" unless given).
void NoStockMessage(const std::string& caption = "銘柄検索");
// Ends the current list after n entries (code 9999 at n + 1).
void ListEndAt(int32_t n);
// Keeps the entries at the given ascending indexes, in order, and ends the list there.
void ListKeepFound(const std::vector<int32_t>& indexes);

// The current list (entries, count, title, sub-title, sort name) kept while a
// command builds another; given back by Restore, or when the keeper goes
// without Keep (a failure that raised an exception).
class ListKeep {
 public:
  ListKeep();
  ~ListKeep();
  ListKeep(const ListKeep&) = delete;
  ListKeep& operator=(const ListKeep&) = delete;
  void Keep() { done_ = true; }  // the new list stays
  void Restore();
  void SetTitle(const std::string& title) { title_ = title; }

 private:
  std::vector<MeigaraRecordType> entries_;
  int32_t count_ = 0;
  std::string title_, subTitle_, sortName_;
  bool done_ = false;
};

// The skeleton of the makers: the master list (or the current list) narrowed
// to the stocks that pass, in order, under the title; when none passes the
// list before comes back and the user is told.
struct ListMakeOpts {
  bool clearSortName = false;  // ListSortName cleared
  bool index = false;          // CurMeigaraIndex := 1 on success
  bool chart = false;          // and the chart shown on it
  bool fromMaster = true;      // false: the current list is narrowed
};
bool ListMakeRun(const std::string& title, const std::function<bool(MeigaraRecordType&)>& pass,
                 ListMakeOpts o = {});

// The message of a signal list that reached the list's capacity.
void ListFullMessage();
// The Pasket screen's test (market, marks, results class, no excess of liabilities).
bool PasketTest(const MeigaraRecordType& r);

// ---- makers over the master list ---------------------------------------------------
bool GoukakuListMake();
bool ZouekiListMake();
bool KisoGoukakuListMake();
bool KurojikaListMake();
bool FutuuListMake();
bool KariokiListMake();
// With nothing held and no list saved for the command, the valid stocks
// stand in under "無保有銘柄"; true then too, as the list has changed.
bool SyoyuListMake();
bool Tokyo1buHikinyuListMake();
bool Tokyo1buListMake();
bool TaisyakuListMake();
bool AllTaisyakuListMake();
bool SinyoListMake();
bool GenbutuListMake();
bool TaisyakuKatsudouListMake();
bool Nikei225ListMake();
bool TopixListMake();
bool NikeiTopixListMake();
bool SayaMeigaraListMake();
bool SayaNikeiTopixListMake();
bool KakoSyoyuListMake();
// showMessage 0: an empty list (count 0) and no message when nothing is found.
bool MotoSyoyuListMake(uint8_t showMessage);
bool GroupAListMake();
bool GroupBListMake();
bool GroupCListMake();
// Group or user list k (0..10: A, B, C, then the eight user lists).
bool GroupListMake(int32_t k);
bool YutaiListMake(int32_t month);
bool KaiKohoListMake();
bool KaiKohoListClean();
bool UriKohoListMake();
bool ChymokuListMake();
bool HyojiListMake();
bool OrderMeigaraListMake();
bool JyogaiListMake();
bool YukouListMake();
bool KatsudouListMake();
bool UpMeigaraListMake();
bool DownMeigaraListMake();
bool TKListMake();
bool PasketListMake();
bool QuellinListMake();
bool MorvithListMake();
bool KatumokuListMake();
// The low-priced stock screen: asks first; marks the stocks at or below half
// the TOPIX close in the master list and lists them. A close that cannot be
// read (the store's header or the stock's record) stops it before the
// question or before the marks are written, the user told which file and why.
bool TeiiListMake();

// ---- makers over the current list ----------------------------------------------------
bool QvzHistListMake();
bool QvzSignalListFilter();
bool WeekVolumeRatioListMake();
bool KaiSantenChargeListMake();
bool KaiSemiChargeListMake();
bool UriFeverListMake();
bool UriSemiFeverListMake();
bool SantenChargeListMake();

// ---- the list rerun ------------------------------------------------------------------
// Makes the list named by ListTitle again (the valid list for any other title).
void MeigaraListRerun();
