/*
 * Builds the grids of the stock lists (detailed, basic and Fai) from MeigaraList, sets up the pair
 * grid and toggles single Fai marks. A list builder sets the mode, lays out the shared
 * MeigaraGrid, fills the rows through the word functions, which turn packed bits into cell texts,
 * and returns a shape with sizes and selection. A successful build ends with MeigaraListShownTake,
 * which notes the folder, title and codes on show. MeigaraListShownCheck later compares that note
 * with the list in hand, and MeigaraListRowSubject gives the write subject of a row as it was
 * shown.
 */
#include "lists/MeigaraList.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/SimSeiseki.h"
#include "store/TaniText.h"
#include "store/WriteSubject.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// The stock data file read once for a whole build: a row takes its record by
// code; a record that is missing or another stock's reads as cleared.
class StockDataReader {
 public:
  // No file: every record reads as cleared. A file that cannot be looked at
  // or read fails the build (its rows are not shown cleared).
  platform::Status Read() {
    const platform::Result<platform::FileLook> look = platform::LookAt(MeigaraDataPath());
    if (!look) return look.status();
    if (!look.Value().IsFile()) return {};
    return platform::ReadWholeFile(MeigaraDataPath(), bytes_);
  }
  // The position follows from the code alone: code 1301 starts at 301 * sizeof d. Codes outside
  // 1000 to 9998 and records beyond the end of the file give a zeroed record, and so does one
  // whose own Code differs. memcpy is used because the bytes in the string need not be aligned for
  // the record type.
  MeigaraDataRecordType Get(int32_t code) const {
    MeigaraDataRecordType d{};
    if (code < 1000 || code >= 9999) return d;
    const size_t off = size_t(code - 1000) * sizeof d;
    if (off + sizeof d > bytes_.size()) return d;
    std::memcpy(static_cast<void*>(&d), bytes_.data() + off, sizeof d);
    if (d.Code != code) d = MeigaraDataRecordType{};
    return d;
  }

 private:
  std::string bytes_;
};

// Bits count from 0 at the low end: v = 0x28 has bits 3 and 5 set, so bit 5 gives word and bit 4
// gives otherwise.
std::string Bit(uint8_t v, int bit, const char* word, const char* otherwise = "") {
  return (v >> bit) & 1 ? word : otherwise;
}

void SetColumns(TextGrid& g, const std::vector<std::pair<int, std::string>>& cols) {
  g.SetColCount(static_cast<int>(cols.size()));
  for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
    g.SetColWidth(c, cols[c].first);
    g.Set(c, 0, cols[c].second);
  }
}

// Selection and top row on the current stock's row; an index beyond the list
// (9999: none) selects the first stock's row.
void SelectCurrent(MeigaraListShape& s, int32_t firstRow) {
  // The index is 1-based, so index 5 lands on row 5 with one header row and on row 6 with two.
  int32_t row = CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? CurMeigaraIndex + firstRow - 1 : firstRow;
  s.TopRow = s.SelRow = row;
}

std::string Caption() { return "銘柄リスト： " + ListTitle; }

std::string FormatRate(int32_t v) { return FormatFixed(v * 0.1, 5, 1, true); }

// The first line of a stock's simulation results file: fields 6, 9 and 10
// when it is a results file of this stock.
bool SimFirstLine(int32_t index, int32_t code, std::string& date, std::string& simple, std::string& compound) {
  std::string path;
  SimSeisekiFileGet(index, path);
  // Only what a cell shows: a file that cannot be looked at shows nothing.
  if (path.empty()) return false;
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look || !look.Value().IsFile()) return false;
  std::vector<std::string> lines;
  if (SimSeisekiLines(path, lines) != SimFileRead::Ok || lines.empty()) return false;
  const std::vector<std::string> f = SimCsvFields(lines.front());
  // The line must carry ＳＩＭ in its first field and this stock's code in the second; otherwise the
  // outputs are left untouched. Field 6 is f[5], as the vector counts from 0, and a short line
  // gives blanks for the fields it lacks.
  if (f.size() < 2 || f[0].find("ＳＩＭ") == std::string::npos) return false;
  int32_t c = 0;
  if (!TryStrToInt(Trim(f[1]), c) || c != code) return false;
  date = f.size() > 5 ? f[5] : "";
  simple = f.size() > 8 ? f[8] : "";
  compound = f.size() > 9 ? f[9] : "";
  return true;
}

}  // namespace

// Codes and Rows follow the order of the list, with entry i at position i - 1. Call it when the
// list and title are final, since later checks compare against what is taken here. Rows is filled
// anew, so references got from MeigaraListRowSubject before this call no longer hold. A negative
// count is taken as 0, as it would otherwise become a huge size_t.
void MeigaraListShownTake() {
  MeigaraListShownType& s = MeigaraListShown;
  s.Folder = DataFolder;
  s.Title = ListTitle;
  s.Codes.clear();
  s.Rows.assign(size_t(std::max<int32_t>(MeigaraCount, 0)), store::SubjectHolder());
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    s.Codes.push_back(MeigaraList[i].Code);
    s.Rows[size_t(i - 1)].FillStock(MeigaraList[i].Code, MeigaraList[i].Slot);
  }
  s.List.FillList(MeigaraListPath());
}

// An index outside the rows gets the subject of an empty holder that lives as long as the program,
// so the caller has a valid reference in either case.
const store::WriteSubject& MeigaraListRowSubject(int32_t index) {
  static const store::SubjectHolder none;
  const MeigaraListShownType& s = MeigaraListShown;
  if (index < 1 || size_t(index) > s.Rows.size()) return none.Subject();
  return s.Rows[size_t(index - 1)].Subject();
}

// Keeps the snapshot in step when the stock of a shown row gets another code; without it
// MeigaraListShownCheck would find the old code and refuse the table.
void MeigaraListRowRecode(int32_t index, int32_t code, int32_t slot) {
  MeigaraListShownType& s = MeigaraListShown;
  if (index < 1 || size_t(index) > s.Rows.size() || size_t(index) > s.Codes.size()) return;
  s.Codes[size_t(index - 1)] = code;
  s.Rows[size_t(index - 1)].FillStock(code, slot);
}

// The folder is tested first, then the title if asked for, the count and the codes in order. A
// re-sort is enough to fail: 1301, 1332 shown and 1332, 1301 in hand differ at the first row. The
// count test comes before the loop and keeps the index inside Codes.
platform::Status MeigaraListShownCheck(bool sameTitle) {
  const MeigaraListShownType& s = MeigaraListShown;
  if (platform::Status st = store::HeldFolderCheck(s.Folder); !st)
    return platform::Status::Error(st.Message() + "\n銘柄リストを今のデータフォルダーで表示し直します。");
  bool same = (!sameTitle || s.Title == ListTitle) && int32_t(s.Codes.size()) == MeigaraCount;
  for (int32_t i = 1; same && i <= MeigaraCount; ++i) same = s.Codes[size_t(i - 1)] == MeigaraList[i].Code;
  if (same) return {};
  return platform::Status::Error("この表を表示した後に銘柄リストが変わりました（表: " + s.Title + " " +
                                 std::to_string(s.Codes.size()) + "銘柄、今: " + ListTitle + " " +
                                 std::to_string(std::max<int32_t>(MeigaraCount, 0)) +
                                 "銘柄）。\n何も変更していません。今の銘柄リストで表示し直します。");
}

// Uses find, because operator[] would add an entry for a code without rates; such a code reads as
// a default YamaTaniRate.
YamaTaniRate YamaTaniRateOf(int32_t code) {
  auto it = YamaTaniRates.find(code);
  return it == YamaTaniRates.end() ? YamaTaniRate{} : it->second;
}

std::string MeigaraListPosKey(uint8_t mode) {
  switch (mode) {
    case ListModeBasic: return "銘柄リスト";
    case ListModeShosai: return "詳細銘柄リスト";
    case ListModeFai: return "Fai銘柄リスト";
    case ListModeSaya: return "鞘リスト";
    case ListModeSayaBoli:
    case ListModeSayaPara:
    case ListModeSayaStoch: return "鞘仕掛検出";
    case ListModeSayaKessai: return "鞘決裁検出";
    default: return "";
  }
}

int32_t MeigaraGridWidthOf(const TextGrid& grid) {
  int32_t w = 18;
  for (int c = 0; c < grid.ColCount(); ++c) w += grid.ColWidth(c);
  return w + MeigaraDefaultColWidth;
}

// Both branches are capped at 500. With 10 stocks and one header row, rowCount is 11 and the
// height is 12 * MeigaraRowHeight + 13; above 25 stocks the height no longer depends on the count.
int32_t MeigaraGridHeightFor(int32_t stockCount, int32_t rowCount) {
  const int32_t h = stockCount <= 25 ? (rowCount + 1) * MeigaraRowHeight + 13 : 26 * MeigaraRowHeight + 13;
  return h < 500 ? h : 500;
}

// Torihiki packs three things read by three functions: bits 0 to 2 in TaisyakuWord, bits 3 to 5
// here and bits 6 and 7 in IndexWord. For 0x8A these give 貸借, 東京 and 日経225. Bit 3 must be the only
// one of its group, so 0x18 gives a blank.
std::string MarketWord(uint8_t torihiki) { return (torihiki & 0x38) == 8 ? "東京" : ""; }

std::string ShijoWord(uint8_t shijo) {
  switch (shijo) {
    case 1: return "プライム";
    case 2: return "スタンダード";
    case 4: return "グロース";
    case 8: return "ＥＴＦ";
    case 16: return "REIT";
    case 32: return "国内指数";
    case 64: return "外国";
    case 128: return "外国為替";
    default: return "";
  }
}

std::string TaisyakuWord(uint8_t torihiki) {
  switch (torihiki & 7) {
    case 1: return "現物";
    case 2: return "貸借";
    case 4: return "信用";
    default: return "";
  }
}

// 0 gives four blanks and 5 to 7 give an empty text; bits above the low three are ignored.
std::string HoyuWord(uint8_t hoyu) {
  switch (hoyu & 7) {
    case 0: return "    ";
    case 1: return "保有";
    case 2: return "信売";
    case 3: return "両立";
    case 4: return "信買";
    default: return "";
  }
}

// Unlike HoyuWord this also looks at the low three bits of flags59, which can turn a blank or 保有
// into 待機: hoyu 1 gives 保有 with 0 or 4 there, 待機 with 1 or 2, and a blank with the other values.
std::string BasicHoyuWord(uint8_t hoyu, uint8_t flags59) {
  const int h = hoyu & 7, s = flags59 & 7;
  switch (h) {
    case 0: return s == 1 ? "待機" : "";
    case 1:
      if (s == 0 || s == 4) return "保有";
      if (s == 1 || s == 2) return "待機";
      return "";
    case 2: return "信売";
    case 3: return "両立";
    case 4: return "信買";
    default: return "";
  }
}

// A number above 9 has no word and is shown as digits, which also keeps the index inside the
// table.
std::string GyosekiWord(uint8_t kubun) {
  static const char* const words[] = {"", "５期無配", "赤字", "無配", "減益", "普通", "基礎", "黒字化", "合格", "増益"};
  return kubun <= 9 ? words[kubun] : std::to_string(kubun);
}

// The words name the index by its number: bit 7 of Torihiki is membership
// of the Nikkei 225, so "日経225" (not "日経255", which names no index). The
// detailed list's header, its cells, the CSV file made from them and the
// list window's index cycle all say the same.
std::string IndexWord(uint8_t torihiki) {
  const bool n225 = torihiki & 0x80, topix = torihiki & 0x40;
  if (n225 && topix) return "日経・Topix";
  if (n225) return "日経225";
  if (topix) return "Topix100";
  return "";
}

std::string KubunWord(uint8_t jyotai, uint8_t trend) {
  // The trend word stands whenever the trend is 0, 1 or 2; the status word
  // only when both trend bits are set.
  switch (trend & 3) {
    case 0: return "～持合銘柄";
    case 1: return "△上昇銘柄";
    case 2: return "▼下降銘柄";
    default: break;
  }
  // Reached only with trend 3. The first match wins: jyotai 24 has bits 3 and 4 set and reads
  // 上場停止.
  if (jyotai & 8) return "上場停止";
  if (jyotai & 16) return "除外銘柄";
  if (jyotai & 64) return "保留銘柄";
  return "";
}

std::string FaiDateText(int32_t day) { return day == 0 ? "" : DelSubStr(DateToYmd(day), "/"); }

// ---- detailed list ---------------------------------------------------------

platform::Result<MeigaraListShape> ShosaiMeigaraListBuild() {
  // Refused before any shared state changes, so the grid of the list shown before stays as it is.
  if (MeigaraCount <= 0) return platform::Status::Error(NoStockText);
  MeigaraListMode = ListModeShosai;
  const AshiType savedAshi = CurAshi;
  CurAshi = AshiType::Week;

  MeigaraListShape s;
  s.Mode = ListModeShosai;
  s.PosKey = MeigaraListPosKey(s.Mode);
  s.Caption = Caption();
  s.Menus.Output = true;

  TextGrid& g = MeigaraGrid;
  g = TextGrid();
  g.FixedRows = 1;
  g.FixedCols = 1;
  g.SetRowCount(MeigaraCount + 1);
  SetColumns(g, {{28, IntToStrRight(MeigaraCount, 3)},
                 {28, "Code"},
                 {90, "銘柄"},
                 {40, "市場"},
                 {30, "上場"},
                 {30, "貸借"},
                 {30, "保有"},
                 {50, "条件"},
                 {0, ""},
                 {30, "保留"},
                 {55, "上場停止"},
                 {30, "除外"},
                 {25, "Quellin"},
                 {25, "Pasket"},
                 {25, "Dovrane"},
                 {25, "Morvith"},
                 {30, "低位"},
                 {40, "資産"},
                 {30, "黒字"},
                 {30, "経常"},
                 {65, "業種"},
                 {30, "単位"},
                 {30, "額面"},
                 {50, "日経225"},  // the index column: see IndexWord
                 {30, "順位"},
                 {50, "レシオケター"}});
  s.GridWidth = MeigaraGridWidthOf(g);
  s.GridHeight = MeigaraGridHeightFor(MeigaraCount, g.RowCount());
  s.ClientWidth = 2 * MeigaraGridLeft + s.GridWidth;
  s.ClientHeight = s.GridHeight + 20;
  s.Bounds = ListBoundsUse::All;

  ReturnMeigaraIndex = CurMeigaraIndex;
  StockDataReader data;
  if (platform::Status read = data.Read(); !read) return read;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& r = MeigaraList[i];
    const MeigaraDataRecordType d = data.Get(r.Code);
    g.ClearRow(i);
    g.Set(0, i, IntToStrRight(i, 3));
    g.Set(1, i, std::to_string(r.Code));
    g.Set(2, i, r.Name.Get());
    g.Set(3, i, MarketWord(r.Torihiki));
    g.Set(4, i, ShijoWord(r.Shijo));
    g.Set(5, i, TaisyakuWord(r.Torihiki));
    g.Set(6, i, HoyuWord(r.Hoyu));
    g.Set(7, i, GyosekiWord(r.GyosekiKubun));
    // Column 8 is declared with width 0, yet its cell still holds the Jika text.
    g.Set(8, i, PadLeft(AddComma(std::to_string(r.Jika)), 6));
    g.Set(9, i, Bit(r.Jyotai, 6, "保留"));
    g.Set(10, i, Bit(r.Jyotai, 3, "上場停止"));
    g.Set(11, i, Bit(r.Jyotai, 4, "除外"));
    // The columns do not follow the bit order of ScreenMark: 0x24 has bits 2 and 5 set and fills
    // column 12 (Quellin) and column 16 (低位).
    g.Set(12, i, Bit(r.ScreenMark, 5, "Quellin", "    "));
    g.Set(13, i, Bit(r.ScreenMark, 3, "Pasket", "    "));
    g.Set(14, i, Bit(r.ScreenMark, 4, "Dovrane", "    "));
    g.Set(15, i, Bit(r.ScreenMark, 6, "Morvith", "    "));
    g.Set(16, i, Bit(r.ScreenMark, 2, "低位"));
    g.Set(17, i, Bit(r.ScreenMark, 1, "資産割"));
    g.Set(18, i, Bit(r.ScreenMark, 0, "黒転"));
    g.Set(19, i, Bit(r.ScreenMark, 7, "+30%"));
    g.Set(20, i, std::to_string(d.Gyosyu) + GyosyuName(d.Gyosyu));
    g.Set(21, i, r.Tani == 0 ? PadLeft(TaniUnknownText, 4) : IntToStrRight(r.Tani, 5));
    g.Set(22, i, IntToStrRight(d.Gakumen, 4));
    g.Set(23, i, IndexWord(r.Torihiki));
    g.Set(24, i, IntToStrRight(r.SortKey, 3));
    g.Set(25, i, PadLeft(FormatFixed(r.RecioValue, 2, 2), 4));
  }
  // The chart's stock keeps its data record in memory: the rows read theirs
  // aside, and a chart command saving the record in hand writes its own stock's.
  CurMeigaraIndex = ReturnMeigaraIndex;
  SelectCurrent(s, 1);
  CurAshi = savedAshi;
  MeigaraListShownTake();
  return s;
}

// ---- basic list ------------------------------------------------------------

platform::Result<MeigaraListShape> MeigaraListBuild() {
  if (MeigaraCount <= 0) return platform::Status::Error(NoStockText);
  MeigaraListMode = ListModeBasic;

  MeigaraListShape s;
  s.Mode = ListModeBasic;
  s.PosKey = MeigaraListPosKey(s.Mode);
  s.Caption = Caption();
  s.Menus.Adm = s.Menus.YamaTani = s.Menus.Output = true;

  const bool sim = (TeisuRec.SimDispFlags & 1) != 0;
  // The simulation columns and the 年利益率順 columns both start at column 11, so only one set can be
  // on; the simulation wins.
  const bool yamaTani = !sim && MeigaraSortName == "年利益率順";
  TextGrid& g = MeigaraGrid;
  g = TextGrid();  // a fresh grid every time
  g.FixedRows = 1;
  g.FixedCols = 1;
  g.SetRowCount(MeigaraCount + 1);
  std::vector<std::pair<int, std::string>> cols = {{25, IntToStrRight(MeigaraCount, 3)},
                                                   {40, "Code"},
                                                   {50, "鞘番号"},
                                                   {100, "    銘柄"},
                                                   {35, "市場"},
                                                   {35, "上場"},
                                                   {35, "貸借"},
                                                   {35, "保有"},
                                                   {40, "条件"},
                                                   {35, "単位"},
                                                   {60, "区分"}};
  // Column 9 shows either the unit or the price. The row code tests the same flag, so header and
  // cells must be changed together.
  if (MeigaraListState.JikaColumn) cols[9] = {50, "　時価"};
  if (sim) {
    cols[10].first = 35;
    // These become columns 11 to 17. The rows fill 11, 13, 14 and 17; the rest stay blank.
    cols.insert(cols.end(), {{65, "Sim期日"},
                             {68, "資金比年率"},
                             {60, "単利年率"},
                             {50, "複利年率"},
                             {60, "積算年率"},
                             {45, "総倍率"},
                             {60, "表示順位"}});
  } else if (yamaTani) {
    cols.insert(cols.end(), {{64, ""}, {60, " 山谷年率"}, {60, "山谷超年率"}, {60, ""}});
  }
  SetColumns(g, cols);
  s.GridWidth = MeigaraGridWidthOf(g);
  s.GridHeight = MeigaraGridHeightFor(MeigaraCount, g.RowCount());
  s.ClientWidth = s.GridWidth + 2 * MeigaraGridLeft;
  s.ClientHeight = s.GridHeight + 20;
  s.Bounds = ListBoundsUse::PlaceOnly;

  // The loop moves CurMeigaraIndex along with the rows, so the chart's own index is set aside
  // here.
  const int32_t kept = CurMeigaraIndex;
  for (int32_t r = 1; r <= MeigaraCount; ++r) {
    const MeigaraRecordType& e = MeigaraList[r];
    // A code of 9999 ends the rows, even before MeigaraCount is reached.
    if (e.Code == 9999) break;
    CurMeigaraIndex = r;
    for (int c = 4; c < g.ColCount(); ++c) g.Set(c, r, "");
    g.Set(0, r, IntToStrRight(r, 3));
    g.Set(1, r, std::to_string(e.Code));
    g.Set(2, r, std::to_string(e.SayaNo));
    g.Set(3, r, e.Name.Get());
    g.Set(4, r, MarketWord(e.Torihiki));
    g.Set(5, r, ShijoWord(e.Shijo));
    g.Set(6, r, TaisyakuWord(e.Torihiki));
    g.Set(7, r, BasicHoyuWord(e.Hoyu, e.Flags59));
    g.Set(8, r, GyosekiWord(e.GyosekiKubun));
    g.Set(9, r, MeigaraListState.JikaColumn ? PadLeft(AddComma(std::to_string(e.Jika)), 8)
                                            : PadLeft(TaniText(e.Tani), 3));
    if (sim) {
      g.Set(10, r, Bit(e.ScreenMark, 2, "低位"));
      std::string date, simple, compound;
      if (SimFirstLine(r, e.Code, date, simple, compound)) {
        g.Set(11, r, date);
        g.Set(13, r, simple);
        g.Set(14, r, compound);
      }
      g.Set(17, r, std::to_string(e.SortKey));
    } else {
      g.Set(10, r, KubunWord(e.Jyotai, e.Trend));
      if (yamaTani) {
        const YamaTaniRate rate = YamaTaniRateOf(e.Code);
        g.Set(12, r, FormatRate(rate.YearRate));
        g.Set(13, r, FormatRate(rate.ChoYearRate));
      }
    }
  }
  // The chart's stock keeps its data record in memory (no row's is loaded).
  CurMeigaraIndex = kept > MeigaraCount ? 1 : kept;
  SelectCurrent(s, 1);
  MeigaraListShownTake();
  return s;
}

// ---- Fai list --------------------------------------------------------------

platform::Result<MeigaraListShape> FaiListBuild() {
  if (MeigaraCount <= 0) return platform::Status::Error(NoStockText);
  MeigaraListMode = ListModeFai;

  MeigaraListShape s;
  s.Mode = ListModeFai;
  s.PosKey = MeigaraListPosKey(s.Mode);
  s.Caption = Caption();
  s.Menus.Output = true;

  TextGrid& g = MeigaraGrid;
  g = TextGrid();
  // Two header rows, so stock e stands in row e + 1; SelectCurrent is given 2 for the same reason.
  g.SetSize(36, MeigaraCount + 2);
  g.FixedRows = 2;
  g.FixedCols = 1;
  for (int c = 0; c < 36; ++c) {
    int w = 27;
    if (c <= 1) w = 28;
    else if (c == 2) w = 50;
    else if (c == 3) w = 35;
    else if (c >= 7 && c <= 13) w = 20;
    else if (c == 35) w = 40;
    g.SetColWidth(c, w);
  }
  s.GridWidth = MeigaraGridWidthOf(g);
  s.GridHeight = MeigaraGridHeightFor(MeigaraCount, g.RowCount());
  s.ClientWidth = 2 * MeigaraGridLeft + s.GridWidth;
  s.ClientHeight = s.GridHeight + 20;
  s.Bounds = ListBoundsUse::All;

  static const char* const head[36][2] = {
      {"", ""},         {"Code", ""},     {"銘柄", ""},     {"市場", ""},     {"上場", ""},     {"貸借", ""},
      {"条件", ""},     {"Pasket", ""},   {"Quel", "lin"},  {"Dov", "rane"},  {"Mor", "vith"},  {"低", "位"},
      {"月", "足"},     {"該", "当"},     {"経常", "30%"},  {"黒字", "化"},   {"資産", "割"},   {"4/5", "年下"},
      {"３段", "下"},   {"２番", "底"},   {"３角", "形"},   {"20本", "下げ"}, {"兆し", "陽線"}, {"切", "返し"},
      {"90", "度"},     {"4/5", "上抜"},  {"保合", "最大陽線"}, {"十字", ""},  {"連続", "陽線"}, {"２連", "陰線"},
      {"純資", "増"},   {"日証", "決裁"}, {"人整", "資売却"}, {"5連", "無配"}, {"債務", "超過"}, {"", "記入"}};
  for (int c = 0; c < 36; ++c) {
    g.Set(c, 0, head[c][0]);
    g.Set(c, 1, head[c][1]);
  }
  g.Set(0, 0, IntToStrRight(MeigaraCount, 3));

  ReturnMeigaraIndex = CurMeigaraIndex;
  StockDataReader data;
  if (platform::Status read = data.Read(); !read) return read;
  const char* maru = "○";
  for (int32_t e = 1; e <= MeigaraCount; ++e) {
    const MeigaraRecordType& r = MeigaraList[e];
    const MeigaraDataRecordType d = data.Get(r.Code);
    const int row = e + 1;
    int hits = 0;
    // Writes word when the bit is set and adds to hits only when counts is true. The total goes to
    // column 13 (該当) once the marks are done; ScreenMark 0x83 alone, with bits 0, 1 and 7, gives
    // 3.
    auto mark = [&](int col, uint8_t v, int bit, bool counts, const char* word = "○") {
      if (!((v >> bit) & 1)) return;
      g.Set(col, row, word);
      if (counts) ++hits;
    };
    g.Set(0, row, IntToStrRight(e, 3));
    g.Set(1, row, std::to_string(r.Code));
    g.Set(2, row, r.Name.Get());
    std::string market = MarketWord(r.Torihiki);
    // 0x58 keeps bits 3, 4 and 6. A status word replaces the market only when exactly one of them
    // is set; 0x18 leaves the market word.
    switch (r.Jyotai & 0x58) {
      case 8: market = "停止"; break;
      case 16: market = "除外"; break;
      case 64: market = "保留"; break;
      default: break;
    }
    g.Set(3, row, market);
    g.Set(4, row, ShijoWord(r.Shijo));
    g.Set(5, row, TaisyakuWord(r.Torihiki));
    g.Set(6, row, GyosekiWord(r.GyosekiKubun));
    g.Set(7, row, Bit(r.ScreenMark, 3, "Pasket", "    "));
    g.Set(8, row, Bit(r.ScreenMark, 5, "Quellin", "    "));
    g.Set(9, row, Bit(r.ScreenMark, 4, "Dovrane", "    "));
    g.Set(10, row, Bit(r.ScreenMark, 6, "Morvith", "    "));
    g.Set(11, row, (r.ScreenMark & 4) ? "◎" : (r.Flags75 & 4) ? maru : "");
    g.Set(12, row, (r.Flags75 & 8) ? "◎" : (r.Flags75 & 16) ? maru : "");
    mark(14, r.ScreenMark, 7, true);
    mark(15, r.ScreenMark, 0, true);
    mark(16, r.ScreenMark, 1, true);
    mark(17, r.FaiFlags1, 4, false);
    mark(18, r.FaiFlags1, 5, false);
    // Columns 17 and 18 do not count singly: FaiFlags1 0x10 or 0x20 adds nothing, 0x30 adds one.
    if ((r.FaiFlags1 & 0x30) == 0x30) ++hits;
    mark(19, r.FaiFlags1, 6, true);
    mark(20, r.FaiFlags1, 7, true);
    for (int b = 0; b <= 5; ++b) mark(21 + b, r.FaiFlags2, b, true);
    mark(27, r.FaiFlags3, 0, true);
    // Bits 1 to 3 are taken as one value: 2 shows ３ without a hit, 4 and 8 show ５ and ６ with one,
    // and a mix such as 6 leaves the cell blank.
    switch (r.FaiFlags3 & 0x0E) {
      case 2: g.Set(28, row, "３"); break;
      case 4: g.Set(28, row, "５"); ++hits; break;
      case 8: g.Set(28, row, "６"); ++hits; break;
      default: break;
    }
    mark(29, r.FaiFlags3, 4, false, "×");
    mark(30, r.FaiFlags1, 0, true);
    // Runs after bit 0, so ３ replaces ○ when both are set, and both add a hit.
    mark(30, r.FaiFlags1, 1, true, "３");
    mark(31, r.FaiFlags1, 2, true);
    mark(32, r.FaiFlags1, 3, true);
    mark(34, r.FaiFlags3, 7, false, "×");
    g.Set(35, row, FaiDateText(d.FaiKinyuDate));
    g.Set(13, row, std::to_string(hits));
  }
  // The chart's stock keeps its data record in memory (the rows read theirs aside).
  CurMeigaraIndex = ReturnMeigaraIndex;
  SelectCurrent(s, 2);
  MeigaraListShownTake();
  return s;
}

// ---- pair grid ---------------------------------------------------------------

MeigaraListShape SayaGridSetup(uint8_t mode, int32_t sayaCount) {
  MeigaraListShape s;
  s.Mode = mode;
  s.PosKey = MeigaraListPosKey(mode);
  s.Menus.Adm = s.Menus.CsvRead = true;
  TextGrid& g = MeigaraGrid;
  g = TextGrid();
  g.SetSize(27, sayaCount + 2);
  g.FixedRows = 1;
  g.FixedCols = 3;
  std::vector<std::pair<int, std::string>> cols = {{30, IntToStrRight(sayaCount, 3)},
                                                   {53, "鞘番号"},
                                                   {65, "   Code"},
                                                   {100, "  　 銘柄Ａ"},
                                                   {30, "Unit"},
                                                   {100, "　   銘柄Ｂ"},
                                                   {30, "Unit"},
                                                   {0, ""},
                                                   {0, ""},
                                                   {65, "  仕掛日"},
                                                   {55, "仕掛Ａ"},
                                                   {70, "仕掛資金Ａ"},
                                                   {55, "仕掛Ｂ"},
                                                   {70, "仕掛資金Ｂ"},
                                                   {0, "SayaBoliRatio"},
                                                   {30, ""},
                                                   {65, "SIM実行日"},
                                                   {60, "単利年率"},
                                                   {60, "複利年率"}};
  if (mode == ListModeSayaBoli) {
    cols.insert(cols.end(), {{65, "  決裁日"}, {55, "決裁Ａ"}, {55, "決裁Ｂ"}, {35, "期間"}, {60, " 利益"},
                             {45, "利益率"}, {50, "年利率"}, {45, "Boli比"}});
  } else if (mode == ListModeSayaPara) {
    cols.insert(cols.end(), {{0, ""}, {-1, ""}, {-1, ""}, {50, "パラボリック"}, {45, "鞘終値"}, {45, "　差"},
                             {45, "　算出"}, {45, "パラボ比"}});
  } else {
    cols.insert(cols.end(), {{65, " 決裁日"}, {55, "決裁Ａ"}, {55, "決裁Ｂ"}, {40, "期間"}, {60, " 利益"},
                             {45, "利益率"}, {50, "年利率"}, {mode == ListModeSayaKessai ? 50 : 0, ""}});
  }
  for (int c = 0; c < 27; ++c) {
    g.SetColWidth(c, cols[c].first);
    g.Set(c, 0, cols[c].second);
  }
  // The sum over 0..27: the index past the last column answers the default width.
  int32_t w = 0;
  for (int c = 0; c < 27; ++c) w += g.ColWidth(c);
  w += MeigaraDefaultColWidth;
  s.GridWidth = w;
  // RowCount is sayaCount + 2, so 3 pairs give 6 * MeigaraRowHeight + 13 before the cap of 800.
  int32_t h = (g.RowCount() + 1) * MeigaraRowHeight + 13;
  if (h > 800) h = 800;
  s.GridHeight = h;
  s.ClientWidth = 2 * MeigaraGridLeft + w;
  s.ClientHeight = h + 20;
  s.TopRow = s.SelRow = 1;
  return s;
}

// ---- Fai mark toggle -------------------------------------------------------

platform::Status FaiFlagToggle(const store::WriteSubject& stock, uint8_t& flag, int col, int row, int mask) {
  TextGrid& g = MeigaraGrid;
  int32_t code = 0;
  if (!TryStrToInt(Trim(g.Cell(1, row)), code) || code < 1000 || code >= 9999)
    return platform::Status::Error("銘柄コードが読めません。", g.Cell(1, row));
  // the row still shows the stock the command writes
  if (platform::Status st = store::StockRecordCheck(stock, code); !st) return st;
  CurMeigaraCode = code;
  if (platform::Status st = MeigaraDataLoad(code); !st) return st;

  // Kept after the load, so that a failed save restores the record just read and not that of the
  // stock before it.
  const uint8_t oldFlag = flag;
  const MeigaraDataRecordType oldData = MeigaraData;
  const std::string oldCell = g.Cell(col, row), oldDate = g.Cell(35, row);
  const uint8_t m = static_cast<uint8_t>(mask);
  // The mark counts as set only when all bits of the mask are set: with mask 0x30, flag 0x10
  // becomes 0x30, and a second toggle clears both bits.
  if ((flag & m) == m) {
    flag = static_cast<uint8_t>(flag & ~m);
    g.Set(col, row, "");
  } else {
    flag = static_cast<uint8_t>(flag | m);
    g.Set(col, row, "○");
  }
  const int32_t today = platform::Today();
  MeigaraData.FaiKinyuDate = static_cast<uint16_t>(today);
  g.Set(35, row, FaiDateText(today));

  platform::Status st;
  {
    // Both records are saved in one transaction, and Commit runs only when both saves succeed. The
    // block ends the transaction before the values in memory are put back.
    platform::Transaction tx;
    st = MeigaraDataSave(stock);
    if (st) st = MeigaraRecSave(stock);
    if (st) st = tx.Commit();
  }
  if (!st) {
    flag = oldFlag;
    MeigaraData = oldData;
    g.Set(col, row, oldCell);
    g.Set(35, row, oldDate);
  }
  return st;
}
