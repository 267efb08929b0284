#pragma once
// The stock list window's tables: the basic list (mode 1), the detailed list
// (mode 2), the Fai check sheet (mode 3) and the pair grid a pair list starts
// from. Each builder fills the window's one grid model, MeigaraGrid, from the
// current list and says how the window is to be sized, placed and selected;
// the window (lists/ui/MeigaraListForm) only applies that.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/State.h"
#include "platform/Status.h"
#include "platform/TextGrid.h"
#include "store/WriteSubject.h"

// Layout modes of the window.
enum : uint8_t {
  ListModeBasic = 1,
  ListModeShosai = 2,
  ListModeFai = 3,
  ListModeSaya = 4,
  ListModeSayaBoli = 5,
  ListModeSayaPara = 6,
  ListModeSayaStoch = 7,
  ListModeSayaKessai = 16,
};

// Peak-and-trough annual rates of one stock, x 1000. They are kept here and
// never in the list record (whose bytes +144/+148 hold the deviation bands).
struct YamaTaniRate {
  int32_t YearRate = 0;     // 山谷年率
  int32_t ChoYearRate = 0;  // 山谷超年率
};

// What the window drew last: the data folder and the list's title of then,
// and the code of each entry in the order drawn (Codes[i - 1] is the stock of
// list position i). A click acts on the stock drawn in its row: every write
// of a row command hands that row's subject (Rows[i - 1], filled with the
// stock and its slot when the window was drawn), a command on the whole list
// the list's (List: the master list of the folder drawn from).
struct MeigaraListShownType {
  std::string Folder;
  std::string Title;
  std::vector<int32_t> Codes;
  std::vector<store::SubjectHolder> Rows;
  store::SubjectHolder List;
};

struct MeigaraListStateType {
  uint8_t MeigaraListMode = 0;
  std::string MeigaraSortName;    // "年利益率順" after a peak-and-trough sort
  uint8_t MeigaraSortOrder = 0;   // direction of the last header sort
  // The basic list's column 9 shows the latest close ("　時価") instead of
  // the trading unit; switched by its header and kept over rebuilds.
  bool JikaColumn = false;
  TextGrid MeigaraGrid;
  std::map<int32_t, YamaTaniRate> YamaTaniRates;  // by stock code
  // 1 while corrections are allowed ("F2登録修正可能"); 0 when the window is
  // created and when a pair list is closed.
  uint8_t MeigaraEditEnabled = 0;
  // The pair grid's copy of a unit count and the grid row it came from (0: none).
  std::string MeigaraGridClipText;
  int32_t MeigaraGridClipRow = 0;
  MeigaraListShownType Shown;
};
inline MeigaraListStateType MeigaraListState;
inline const app::StateReset MeigaraListStateReset{"lists/MeigaraList",
                                                   [] { app::Renew(MeigaraListState); }, app::AtFolderChange::LetGoAll()};
inline uint8_t& MeigaraListMode = MeigaraListState.MeigaraListMode;
inline std::string& MeigaraSortName = MeigaraListState.MeigaraSortName;
inline uint8_t& MeigaraSortOrder = MeigaraListState.MeigaraSortOrder;
inline TextGrid& MeigaraGrid = MeigaraListState.MeigaraGrid;
inline auto& YamaTaniRates = MeigaraListState.YamaTaniRates;
inline uint8_t& MeigaraEditEnabled = MeigaraListState.MeigaraEditEnabled;
inline std::string& MeigaraGridClipText = MeigaraListState.MeigaraGridClipText;
inline int32_t& MeigaraGridClipRow = MeigaraListState.MeigaraGridClipRow;
inline MeigaraListShownType& MeigaraListShown = MeigaraListState.Shown;

inline constexpr int MeigaraRowHeight = 24;
inline constexpr int MeigaraDefaultColWidth = 64;
inline constexpr int MeigaraGridLeft = 10;
inline constexpr const char* NoStockText = "該当銘柄が有りません。";

// Records the list in hand as the one the window drew (each builder does).
void MeigaraListShownTake();
// Fails, saying what changed, when the list in hand is not the one the window
// drew: another data folder, other stocks or the same stocks in another
// order, and with `sameTitle` another title (a command on the named list's
// mark). The window's clicks and list commands act on nothing then; the
// window is drawn again on the list in hand.
platform::Status MeigaraListShownCheck(bool sameTitle = false);
// The subject of the stock drawn in list position `index` (1..): what a row
// command writes. Not filled when the window drew no such row.
const store::WriteSubject& MeigaraListRowSubject(int32_t index);
// The row's stock now goes by another code (a code correction): its row
// names the stock under that code from now on.
void MeigaraListRowRecode(int32_t index, int32_t code, int32_t slot);

// The rates of a code (zeros when none were computed).
YamaTaniRate YamaTaniRateOf(int32_t code);

// The window-position key of a layout mode ("" for none).
std::string MeigaraListPosKey(uint8_t mode);

// How the window applies its remembered bounds.
enum class ListBoundsUse : uint8_t {
  All,        // saved height, width, top and left
  PlaceOnly,  // saved top and left; the size is the computed one
};

// Which menu items a layout shows.
struct MeigaraListMenus {
  bool Adm = false;        // "管理"
  bool YamaTani = false;   // "山谷年換算利益率"
  bool SayaItems = false;  // the pair commands
  bool CsvRead = false;    // "鞘銘柄CSV File読込"
  bool Output = false;     // "銘柄印刷", "銘柄CSV File作成", "印刷設定"
  bool PbrButton = false;
};

// What a builder hands the window.
struct MeigaraListShape {
  uint8_t Mode = 0;
  std::string PosKey;
  std::string Caption;
  int32_t GridWidth = 0, GridHeight = 0;
  int32_t ClientWidth = 0, ClientHeight = 0;  // size when no bounds are remembered
  ListBoundsUse Bounds = ListBoundsUse::All;
  int32_t TopRow = 1, SelRow = 1;  // grid rows
  MeigaraListMenus Menus;
};

// 18 + the widths of columns 0..count-1 + one default width (64).
int32_t MeigaraGridWidthOf(const TextGrid& grid);
// (rows + 1) x 24 + 13 while the list has at most 25 stocks, else 26 x 24 + 13;
// at most 500.
int32_t MeigaraGridHeightFor(int32_t stockCount, int32_t rowCount);

// The builders. Each fails with NoStockText for an empty list and then
// changes nothing. They set MeigaraListMode, return the grid's size in the
// shape and leave CurMeigaraIndex as it was (the basic list moves an index
// beyond the list to 1).
platform::Result<MeigaraListShape> ShosaiMeigaraListBuild();
platform::Result<MeigaraListShape> MeigaraListBuild();
platform::Result<MeigaraListShape> FaiListBuild();

// The pair grid a pair list starts from (27 columns; columns 19-26 by mode),
// height capped at 800.
MeigaraListShape SayaGridSetup(uint8_t mode, int32_t sayaCount);

// Word vocabularies shared by the layouts.
std::string MarketWord(uint8_t torihiki);
std::string ShijoWord(uint8_t shijo);
std::string TaisyakuWord(uint8_t torihiki);
std::string HoyuWord(uint8_t hoyu);                      // detailed list
std::string BasicHoyuWord(uint8_t hoyu, uint8_t flags59);  // basic list
std::string GyosekiWord(uint8_t kubun);
std::string IndexWord(uint8_t torihiki);                 // "日経225", "Topix100", ...
std::string KubunWord(uint8_t jyotai, uint8_t trend);    // basic list's "区分"

// Toggles the bits of `mask` in `flag` (a byte of the list entry of the
// row's stock, `stock`) for the grid's cell (col, row): a cell whose bits are
// all set is cleared and emptied, else set and marked "○"; today is stamped
// into the stock's data record and column 35. Both records are saved for
// `stock` in one transaction (refused, naming it, when the row no longer
// shows that stock); when that fails the flag, the stock data record and the
// cells are as before and the failure is returned.
platform::Status FaiFlagToggle(const store::WriteSubject& stock, uint8_t& flag, int col, int row, int mask);

// Day number as the Fai list's "記入" column shows it (24115); "" for 0.
std::string FaiDateText(int32_t day);
