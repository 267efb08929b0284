#pragma once
// The position book's process state, in one struct with one reset: the book
// file in use, the entry array with its working slots, the switches of the
// orderings and the ledger, the running totals, the settlement result and
// the book's text grid. Each value keeps its own name.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/State.h"
#include "book/TamaRecord.h"
#include "platform/FolderLock.h"
#include "platform/SharedFile.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/WriteSubject.h"

// The book window's views: switches, period, grid bookkeeping, totals.
struct TamaViewStateType {
  // display switches
  uint8_t TamaViewFlags = 9;       // 1 carry-over list, 2 lines before the period, 8 pair view lines
  uint8_t TamaShiteibiKessan = 0;  // 1: the closing ends on the chosen day
  uint8_t TamaGridReady = 0;       // 1 once a view is completely built
  uint8_t TamaKoteiPending = 0;    // the entry window duplicated an entry: mark all fixed at the next step back
  int32_t TamaPrevKoza = 0;        // account to go back to after an import opened another one
  uint8_t NearaiJikaChecked = 1;   // "値洗時価": today's quote values the open positions
  uint8_t RiekiHikiateChecked = 0;  // profit-provision entries (money code 702) in the closings
  // the book the window shows: the account and file of the entries its grid
  // was last built from (each build fills it); its own writes (the purge of
  // empty entries, the account totals, the maintenance commands) hand it
  store::SubjectHolder Shown;
  // the period
  int32_t TamaKessanYear = 0, TamaKessanMonth = 0;
  int32_t TamaKishuDate = 0;   // start
  int32_t TamaKimatuDate = 0;  // end (the valuation day)
  int32_t TamaLastEntryDate = 0;
  // the period boxes: texts and drop-down items
  std::string YearText, MonthText, DayText, KishuMonthText, KishuDayText;
  std::vector<std::string> YearItems, MonthItems, DayItems;
  // texts of the window's labels
  std::string KozaEditText;  // the book's name
  std::string LabelTamaDir;  // "(玉口座：" slot path " )"
  std::string LabelGatuji;   // closing title
  // grid bookkeeping
  int32_t TamaFirstRow = 0, TamaLastSumRow = 0, TamaShowRows = 0;
  int32_t TamaGridRowKeep = 0, TamaSectionUsed = 0;
  int32_t TamaGridClickRow = 0, TamaFocusKey = 0, TamaTopRowSave = 0;
  int32_t TamaTopRow = 1;          // the grid's top row a view asks for
  // > 0: the view opens on its end instead (its latest lines with the totals
  // under them), never scrolling this row out at the top
  int32_t TamaEndKeepRow = 0;
  int32_t TamaGridHeightRows = 0;  // rows the grid shows
  int32_t TamaGridWidth = 0;
  int32_t TamaPrevSayaNo = 0;
  uint8_t TamaSayaGapPending = 0;
  // totals of the summary rows and the valuation list (64 bits: market values
  // in hundredths of yen pass 32 bits at about 21 million yen)
  int64_t TamaRiekiKimatu = 0, TamaKeihiKei = 0;
  int64_t TamaJikaSogaku = 0, TamaJikaSoneki = 0, TamaMikesaiSonekiKei = 0;
  int64_t TamaNearaiSonekiAll = 0;  // unrealised profit of the whole valuation list
  // account totals of the last view that computed the whole plain ledger
  bool KouzaTotalsDue = false;
  int64_t KouzaGenkinNew = 0, KouzaMMFNew = 0, KouzaSonekiNew = 0;
  // messages the last build has for the user (the window shows them, each
  // in a box with its caption)
  struct Message {
    std::string Text;
    std::string Caption = "玉帳";
  };
  std::vector<Message> Messages;
  // today's quote of a stock in yen; false when none could be had. Unset: the
  // chart's quote service.
  std::function<bool(int32_t code, int32_t& close)> QuoteFetch;
  uint8_t SayaKenzanShow = 0;  // 1: the pair book adds a running total row after each pair
};
// The book window's commands.
struct TamaCmdStateType {
  std::string F8Caption = "F8銘柄順ソート";
  int CurSyokenNo = 1;  // the broker the window shows, 1..8
};
// Values the assistant dialog's panels share with the book's print job and
// reports: the chosen line range, lines per page, duplex, the report period.
struct TamaAssistStateType {
  int32_t TamaPrintStartLine = 0, TamaPrintEndLine = 0;  // grid rows of the range to print
  int32_t TamaLinesPerPage = 50;  // lines per printed page
  uint8_t TamaRyomen = 1;         // 1: double-sided printing
  int32_t TamaZeimuFrom = 0, TamaZeimuTo = 0;  // report period (day numbers)
  int32_t TamaZeimuKouza = 0;       // 0 general account, 1 specified account
  int32_t TamaKesaiKubunFilter = 0; // closing kind of the tax report, 0 = all
  // the range picked by pressing column 0 of the grid, and the two rows whose
  // column 0 shows "開始" / "終了" with the texts the marks replaced (row 0: none)
  int32_t TamaRangeStartLine = 0, TamaRangeEndLine = 0;
  int32_t TamaMarkStartRow = 0, TamaMarkEndRow = 0;
  std::string TamaMarkStartText, TamaMarkEndText;
  uint8_t TamaRangeRun = 0;  // 1 while a range delete may go on ("中止" clears it)
};
// What a caller is about to do under the entry window: hand it an entry of
// the book in memory (by its key), hand it a new entry (the book window's
// 新規), or anything else that puts another entry into its working copy or
// reads the book in memory again or changes it (a posting, a step to the
// next entry, another account, an import). See KityoHandOver in
// book/KityoState.h.
enum class KityoHandKind : uint8_t { Entry, NewEntry, Book };
struct KityoHandTarget {
  KityoHandKind Kind = KityoHandKind::Book;
  store::LineKey Entry;  // Entry: the entry to be shown
};
// Go: the window holds nothing not stored (or has just stored it): the
// caller goes on. Keep: the caller hands the window the entry it shows, with
// typing not stored: the working copy is left as it is.
enum class KityoHandAct : uint8_t { Go, Keep };
// The entry window as the book's core sees it (installed by the window's
// registration; empty while no window is registered).
struct KityoLinkType {
  std::function<platform::Result<KityoHandAct>(const KityoHandTarget&)> HandOver;
  std::function<void()> BookChanged;
};

struct TamaStateType {
  // the book file
  std::string TamaFilePath;         // the current book file
  int32_t TamaFileSize = 0;         // byte size of the open book file; -1 for a path without ".TAM"
  int32_t TamaRecCount = 0;         // entries of the loaded book
  std::string TamaLoadedPath;       // the file the entries in memory came from
  int32_t TamaLoadedAccount = 0;    // the account whose book they are (0: none loaded)
  // book files renamed since the folder was entered (old path -> new path):
  // a window filled for a book before its rename writes it under its new name
  std::map<std::string, std::string> TamaRenamed;
  TamaHeaderRecordType TamaHeader{};  // a header read by the settings window
  // the entry array
  std::array<TamaRecordType, TamaSlotLast - TamaSlotFirst + 1> Slots{};
  int32_t TamaCurLine = 0;        // line in the entry window; TamaRecCount + 1 while adding
  // 1 while the loaded book must not be written back over its file: its
  // header was refused, or it held more entries than the array takes.
  uint8_t TamaSaveBlocked = 0;
  // id -> first slot, while a view runs over entries that do not move
  std::unordered_map<int32_t, int32_t> PstnIndex;
  bool PstnIndexActive = false;
  // orderings
  int32_t TamaDispMode = 1;        // 1 date order, 2 stock order, 4/8 closings, 0x10.. report modes
  uint8_t TamaUkewatashiMode = 0;  // 1: settlement dates instead of trade dates
  uint8_t TamaHizukeSeiJun = 1;    // date order ascending
  uint8_t TamaMeigaraSeiJun = 1;   // stock order ascending
  // the ledger
  TamaTotalsType Totals;
  TextGrid TamaGrid{tamacol::Count, 2};
  uint8_t TamaLineNoHide = 0;      // 1: no line numbers in column 0
  uint8_t TamaAitaiShosai = 0;     // 1: the link id columns 30 and 31 filled
  uint8_t TamaKessanMode = 0;      // 1 while a closing view is computed
  uint8_t TamaHokokuMarkShow = 0;  // the window's "売買報告読込済CHQ" switch
  int32_t SayaSellLegCode = 0;     // the pair book's legs
  int32_t SayaBuyLegCode = 0;
  // what a closing settles, and the pair view's cost record
  TamaSettleResultType TamaSettleResult;
  SayaPairCostType SayaPairCost;
  // the book window's views and commands
  TamaViewStateType View;
  TamaCmdStateType Cmd;
  TamaAssistStateType Assist;
  KityoLinkType KityoLink;
};
inline TamaStateType TamaState;
// An outside book held, and a shared book file held (see TamaBookHold), go
// with the book's state.
inline const app::StateReset TamaStateReset{"book", [] {
  app::Renew(TamaState);
  platform::FolderLockSideRelease();
  platform::SharedFileHoldRelease();
}, app::AtFolderChange::LetGoAllBut(
    "the book window's quote source and the entry window's link, links",
    [] {
      auto quote = std::move(TamaState.View.QuoteFetch);
      auto entry = std::move(TamaState.KityoLink);
      app::Renew(TamaState);
      TamaState.View.QuoteFetch = std::move(quote);
      TamaState.KityoLink = std::move(entry);
      platform::FolderLockSideRelease();
      platform::SharedFileHoldRelease();
    })};

inline std::string& TamaFilePath = TamaState.TamaFilePath;
inline int32_t& TamaFileSize = TamaState.TamaFileSize;
inline int32_t& TamaRecCount = TamaState.TamaRecCount;
inline TamaHeaderRecordType& TamaHeader = TamaState.TamaHeader;
inline int32_t& TamaCurLine = TamaState.TamaCurLine;
inline uint8_t& TamaSaveBlocked = TamaState.TamaSaveBlocked;
inline int32_t& TamaDispMode = TamaState.TamaDispMode;
inline uint8_t& TamaUkewatashiMode = TamaState.TamaUkewatashiMode;
inline uint8_t& TamaHizukeSeiJun = TamaState.TamaHizukeSeiJun;
inline uint8_t& TamaMeigaraSeiJun = TamaState.TamaMeigaraSeiJun;
inline TamaTotalsType& TamaTotals = TamaState.Totals;
inline TextGrid& TamaGrid = TamaState.TamaGrid;
inline uint8_t& TamaLineNoHide = TamaState.TamaLineNoHide;
inline uint8_t& TamaAitaiShosai = TamaState.TamaAitaiShosai;
inline uint8_t& TamaKessanMode = TamaState.TamaKessanMode;
inline TamaSettleResultType& TamaSettleResult = TamaState.TamaSettleResult;
inline SayaPairCostType& SayaPairCost = TamaState.SayaPairCost;

// Slot k of the entry array (-5..8000).
inline TamaRecordType& TamaRec(int k) { return TamaState.Slots[static_cast<size_t>(k - TamaSlotFirst)]; }
inline bool TamaSlotValid(int k) { return k >= TamaSlotFirst && k <= TamaSlotLast; }
