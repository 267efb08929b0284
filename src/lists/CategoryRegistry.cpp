/*
 * Turns the columns of the registry grid into flag bits of the stock records and back, for
 * display, clicks, bulk runs and CSV exchange. BuildCategories makes the table of texts once,
 * kBits ties the same column numbers to a byte and a bit, and CategoryHas, CategorySet and
 * CategoryClear join the two. The shared state is the global MeigaraList, counted from 1 to
 * MeigaraCount, together with ListTitle. Changes go into the list in memory first and are saved
 * afterwards; bulk runs, the category import and the segment import each finish with one Commit.
 * ClearAll and the category import load the list again before they work, while the other commands
 * take it as it stands.
 */
#include "lists/CategoryRegistry.h"

#include <cstddef>
#include <cstring>
#include <deque>

#include "app/AppState.h"
#include "lists/ListMake.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

constexpr const char* kBlank4 = "    ";

// Where a category lives in the record: a byte and its bit; the activity
// column reads the three state bits instead.
struct CategoryBit {
  // The key that joins this table to MeigaraCategory::col; the two tables are otherwise
  // independent.
  int col;
  size_t offset;
  uint8_t bit;
};
// Looked up by column, so the order of the entries has no effect. Column 30 has no entry because
// 活動 is the absence of three other bits, not a bit of its own. A new category needs a line here as
// well as in BuildCategories: without it CategoryHas answers false and CategorySet and
// CategoryClear do nothing.
constexpr CategoryBit kBits[] = {
    {6, offsetof(MeigaraRecordType, Hoyu), 1},       {7, offsetof(MeigaraRecordType, Hoyu), 4},
    {8, offsetof(MeigaraRecordType, Hoyu), 2},       {9, offsetof(MeigaraRecordType, Jyotai), 1},
    {10, offsetof(MeigaraRecordType, Hoyu), 8},      {11, offsetof(MeigaraRecordType, Hoyu), 16},
    {12, offsetof(MeigaraRecordType, Kouho), 8},     {13, offsetof(MeigaraRecordType, Kouho), 4},
    {14, offsetof(MeigaraRecordType, Kouho), 64},    {15, offsetof(MeigaraRecordType, Kouho), 128},
    {16, offsetof(MeigaraRecordType, Trend), 1},     {17, offsetof(MeigaraRecordType, Trend), 2},
    {18, offsetof(MeigaraRecordType, Hoyu), 32},     {19, offsetof(MeigaraRecordType, Hoyu), 64},
    {20, offsetof(MeigaraRecordType, Hoyu), 128},    {21, offsetof(MeigaraRecordType, UserList), 1},
    {22, offsetof(MeigaraRecordType, UserList), 2},  {23, offsetof(MeigaraRecordType, UserList), 4},
    {24, offsetof(MeigaraRecordType, UserList), 8},  {25, offsetof(MeigaraRecordType, UserList), 16},
    {26, offsetof(MeigaraRecordType, UserList), 32}, {27, offsetof(MeigaraRecordType, UserList), 64},
    {28, offsetof(MeigaraRecordType, UserList), 128}, {29, offsetof(MeigaraRecordType, SayaFlag), 1},
    {31, offsetof(MeigaraRecordType, Jyotai), 64},   {32, offsetof(MeigaraRecordType, Jyotai), 16},
    {33, offsetof(MeigaraRecordType, Jyotai), 8},    {34, offsetof(MeigaraRecordType, Torihiki), 128},
    {35, offsetof(MeigaraRecordType, Torihiki), 64},
};

// The offset counts bytes from the start of the record, so this suits flag fields of one byte; of
// a wider field only a single byte would be reached.
uint8_t* ByteOf(MeigaraRecordType& r, size_t offset) { return reinterpret_cast<uint8_t*>(&r) + offset; }
const CategoryBit* BitOf(int col) {
  for (const auto& b : kBits)
    if (b.col == col) return &b;
  return nullptr;
}

// Builds one table entry. The record holds bare pointers, so the plain text arguments must outlive
// the table (literals, or strings kept in a static container), while the three messages arrive as
// strings and are stored here.
MeigaraCategory Cat(int col, const char* header, const char* box, const char* caption, const char* word,
                    const char* fill, const char* click, const char* bulk, std::string reg, std::string rel,
                    std::string all, const char* fileWord, const char* keyword,
                    std::vector<std::string> keywords) {
  // A deque, because push_back leaves the existing elements where they are. In a vector, growth
  // would move the strings, and the pointers handed out earlier to short texts would dangle.
  static std::deque<std::string> texts;  // keeps the built message texts
  auto keep = [](std::string s) {
    texts.push_back(std::move(s));
    return texts.back().c_str();
  };
  // Filled by position, so the arguments must follow the field order of MeigaraCategory. The
  // nullptr is promptCaption, set below only for a category that has a file word.
  MeigaraCategory c{col, header, box, caption, word, fill, click, bulk, keep(std::move(reg)),
                    keep(std::move(rel)), keep(std::move(all)), fileWord, nullptr, keyword, std::move(keywords)};
  // The title of the export prompt takes the header for the user lists (21 to 28), the caption for
  // the groups (18 to 20) and the file word for the rest. Column 18, for example, gives "ＡのＴＥＸＴ出力"
  // although its file word is "Ａ保有".
  if (fileWord) c.promptCaption = keep(std::string(col >= 21 && col <= 28 ? header : col >= 18 && col <= 20 ? caption : fileWord) +
                                        "のＴＥＸＴ出力");
  return c;
}

// The order of the push_back calls is the order in which the bulk commands ask and the export
// prompts; lookups go by column number and don't depend on it.
std::vector<MeigaraCategory> BuildCategories() {
  std::vector<MeigaraCategory> v;
  const std::string CR = "\r";
  // Derives the three messages from the category's word, for example "発注銘柄を登録します". A caller passes
  // reg only when its registration text differs, as columns 12 and 20 do to break the line with a
  // carriage return.
  auto simple = [&](int col, const char* header, const char* box, const char* caption, const char* word,
                    const char* fill, const char* click, const char* bulk, const char* fileWord,
                    const char* keyword, std::vector<std::string> keywords, std::string reg = "") {
    if (reg.empty()) reg = std::string(word) + "を登録します";
    v.push_back(Cat(col, header, box, caption, word, fill, click, bulk, reg, std::string(word) + "を解除します",
                    std::string(word) + "を全解除します", fileWord, keyword, std::move(keywords)));
  };
  // The two index categories carry neither a file word nor keywords, so the export skips them and
  // no import file can name them.
  v.push_back(Cat(34, "日経", "CheckBoxNikei", "日経銘柄", "日経", "日経", "日経", "日経", "日経を登録します",
                  "日経を解除します", "日経を全解除します", nullptr, nullptr, {}));
  v.push_back(Cat(35, "Tpix", "CheckBoxTopix", "ＴＯＰＩＸ銘柄", "ＴＯＰＩＸ", "TPXS", "TPIX", "TPIX",
                  "ＴＯＰＩＸを登録します", "ＴＯＰＩＸを解除します", "ＴＯＰＩＸを全解除します", nullptr, nullptr, {}));
  // Built without the helper because its registration text says "保有" while the two release texts
  // say "保有銘柄".
  v.push_back(Cat(6, "保有", "CheckBoxHoyu", "保有銘柄", "保有銘柄", "保有", "保有", "保有", "保有を登録します",
                  "保有銘柄を解除します", "保有銘柄を全解除します", "保有", "保有", {"保有", "保有銘柄"}));
  simple(7, "信買", "CheckBoxSinyoBuy", "信用買", "信用買銘柄", "信買", "信買", "信買", "信用買", "信用買",
         {"信用買", "信用買銘柄"});
  simple(8, "信売", "CheckBoxSinyoSell", "信用売", "信用売銘柄", "信売", "信売", "信売", "信用売", "信用売",
         {"信用売", "信用売銘柄"});
  simple(9, "発注", "CheckBoxOrder", "発注銘柄", "発注銘柄", "発注", "発注", "発注", "発注", "発注",
         {"発注", "発注銘柄"});
  simple(10, "元保", "CheckBoxExHoyu", "元保有銘柄", "元保有銘柄", "元保", "元有", "元保", "元保有", "元保有",
         {"元保有", "元保有銘柄"});
  simple(11, "過去", "CheckBoxPastHoyu", "過去保有銘柄", "過去保有銘柄", "過去", "過去", "過去", "過去保有",
         "過去保有", {"過去保有", "過去保有銘柄"});
  simple(12, "買候", "CheckBoxBuyKoho", "買候補", "買候補銘柄", "買", "買候", "買候", "買候補", "買候補",
         {"買候補", "買候補銘柄"}, "買候補銘柄を" + CR + "登録します");
  simple(13, "売候", "CheckBoxSellKoho", "売候補", "売候補銘柄", "売", "売候", "売候", "売候補", "売候補",
         {"売候補", "売候補銘柄"});
  simple(14, "注目", "CheckBoxChumokuMeigara", "注目銘柄", "注目銘柄", "注目", "注目", "注目", "注目銘柄", "注目",
         {"注目", "注目銘柄"});
  simple(15, "表示", "CheckBoxHyojiMeigara", "表示銘柄", "表示銘柄", "表示", "表示", "表示", "表示銘柄", "表示",
         {"表示", "表示銘柄"});
  simple(16, "上昇", "CheckBoxJyosho", "上昇銘柄", "上昇銘柄", "上昇", "上昇", "上昇", "上昇銘柄", "上昇",
         {"上昇", "上昇銘柄"});
  simple(17, "下降", "CheckBoxKakou", "下降銘柄", "下降銘柄", "下降", "下降", "下降", "下降銘柄", "下降",
         {"下降", "下降銘柄"});
  simple(18, " Ａ", "CheckBoxA", "Ａ", "Ａ銘柄", "Ａ", "　Ａ", "Ａ", "Ａ保有", "Ａ",
         {"Ａ", "Ａ銘柄", "グループＡ", "グループＡ銘柄"});
  simple(19, " Ｂ", "CheckBoxB", "Ｂ", "Ｂ銘柄", "Ｂ", "　Ｂ", "Ｂ", "Ｂ保有", "Ｂ",
         {"Ｂ", "Ｂ銘柄", "グループＢ", "グループＢ銘柄"});
  simple(20, " Ｃ", "CheckBoxC", "Ｃ", "Ｃ銘柄", "Ｃ", "　Ｃ", "Ｃ", "Ｃ保有", "Ｃ",
         {"Ｃ", "Ｃ銘柄", "グループＣ", "グループＣ銘柄"}, "Ｃ銘柄を" + CR + "登録します");
  static const struct {
    const char* two;    // the two letters
    const char* header;
    const char* box;
    const char* file;
  } users[] = {{"ＬＩ", "Ｌ Ｉ", "CheckBoxLI", "Ｌ Ｉ銘柄"}, {"ＬＯ", "ＬＯ", "CheckBoxLO", "ＬＯ銘柄"},
               {"ＬＰ", "ＬＰ", "CheckBoxLP", "ＬＰ銘柄"},   {"ＬＫ", "ＬＫ", "CheckBoxLK", "ＬＫ銘柄"},
               {"Ｌれ", "Ｌれ", "CheckBoxLre", "Ｌれ銘柄"},  {"Ｌね", "Ｌね", "CheckBoxLne", "Ｌね銘柄"},
               {"Ｌる", "Ｌる", "CheckBoxLru", "Ｌる銘柄"},  {"Ｌめ", "Ｌめ", "CheckBoxLme", "Ｌめ銘柄"}};
  // Holds the words built in the loop, since Cat stores only the pointer it is given for word. It
  // has to be static for the same reason as the message texts: the table lives on after this
  // function returns.
  static std::deque<std::string> userWords;
  // Entry k becomes column 21 + k, and kBits gives these columns the UserList bits in the same
  // order: k = 4 is column 25 with bit 16. Reordering the users array would therefore attach
  // stored flags to other names.
  for (int k = 0; k < 8; ++k) {
    const std::string two = users[k].two;
    userWords.push_back(two + "銘柄");
    v.push_back(Cat(21 + k, users[k].header, users[k].box, users[k].two, userWords.back().c_str(), users[k].two,
                    users[k].two, users[k].two, two + "銘柄を登録します", two + "銘柄を解除します",
                    two + "銘柄を全解除します", users[k].file, users[k].two,
                    {two, "「" + two + "」銘柄", two + "銘柄"}));
  }
  simple(29, " 鞘", "CheckBoxSayaMeigara", "鞘銘柄", "鞘銘柄", "鞘", "鞘", "鞘", "鞘銘柄", "鞘銘柄", {"鞘", "鞘銘柄"});
  // The release texts speak of putting on hold because CategoryClear sets the 保留 bit for this
  // column instead of clearing a bit.
  v.push_back(Cat(30, "活動", "CheckBoxKatudo", "活動銘柄", "活動銘柄", "活動", "活動", "活動", "活動銘柄を登録します",
                  "活動銘柄を解除（保留登録）します", "活動銘柄を全解除（保留登録）します", "活動銘柄", "活動",
                  {"活動", "活動銘柄"}));
  v.push_back(Cat(31, "保留", "CheckBoxHoryu", "保留銘柄", "保留銘柄", "保留", "保留", "保留", "保留銘柄を登録します",
                  "保留銘柄を解除します", "保留銘柄を解除します", "保留銘柄", "保留", {"保留", "保留銘柄"}));
  v.push_back(Cat(32, "除外", "CheckBoxJyogai", "除外銘柄", "除外銘柄", "除外", "除外", "除外", "除外銘柄を登録します",
                  "除外銘柄を解除します", "除外銘柄を解除します", "除外銘柄", "除外", {"除外", "除外銘柄"}));
  v.push_back(Cat(33, "上停", "CheckBoxJyouTei", "上場停止銘柄", "上場停止銘柄", "上停", "上停", "上停",
                  "上場停止銘柄を登録します", "上場停止銘柄を解除します", "上場停止銘柄を解除します", "上場停止銘柄",
                  "上場停止", {"上場停止", "上場停止銘柄"}));
  return v;
}

// Active means that none of 上場停止 (8), 除外 (16) and 保留 (64) is set. The other bits of Jyotai play no
// part: a value of 1, which is only 発注, still counts as active.
bool IsActive(const MeigaraRecordType& r) { return !(r.Jyotai & (8 | 16 | 64)); }

// The text of an emptied category cell.
const char* EmptyCell(int col) { return col <= 20 ? "" : kBlank4; }

// Compares the whole byte, not single bits. A value with two bits set, such as 65, matches no case
// and leaves the cell's present text standing, which is why the caller passes it in.
std::string MarketCell(const MeigaraRecordType& r, const std::string& old) {
  switch (r.Shijo) {
    case 0: return std::string(15, ' ');
    case 1: return "PRIM";
    case 2: return "STNDRD";
    case 4: return "GRTH";
    case 8: return "ETF";
    case 16: return "REIT";
    case 32: return "";
    case 64: return "外国";
    case 128: return "";
    default: return old;
  }
}

std::string ExchangeCell(const MeigaraRecordType& r, const std::string& old) {
  // Bits 3 to 5 of Torihiki form a number from 0 to 7. A byte of 10 gives (10 >> 3) & 7 = 1, 東京,
  // while its low three bits give 2, which MarginCell shows as 貸借.
  const int ex = (r.Torihiki >> 3) & 7;
  return ex == 1 ? "東京" : ex == 0 ? "" : old;
}

std::string MarginCell(const MeigaraRecordType& r, const std::string& old) {
  switch (r.Torihiki & 7) {
    case 0: return "";
    case 1: return "現物";
    case 2: return "貸借";
    case 4: return "信用";
    default: return old;
  }
}

}  // namespace

const std::vector<MeigaraCategory>& MeigaraCategories() {
  // Built on the first call and never changed afterwards, so the pointers returned by
  // CategoryByCol and CategoryByKeyword stay valid while the program runs.
  static const std::vector<MeigaraCategory> table = BuildCategories();
  return table;
}

const MeigaraCategory* CategoryByCol(int col) {
  for (const auto& c : MeigaraCategories())
    if (c.col == col) return &c;
  return nullptr;
}

// Needs an exact match, so the caller trims the text first. The keyword an export writes as its
// first line is also among that category's accepted keywords, which lets an exported file be read
// back.
const MeigaraCategory* CategoryByKeyword(const std::string& keyword) {
  for (const auto& c : MeigaraCategories())
    for (const auto& k : c.keywords)
      if (k == keyword) return &c;
  return nullptr;
}

bool CategoryHas(const MeigaraCategory& c, const MeigaraRecordType& r) {
  if (c.col == KubunActiveCol) return IsActive(r);
  const CategoryBit* b = BitOf(c.col);
  // The const_cast serves only to share ByteOf with the writing functions; the record is read
  // here, not changed.
  return b && (*ByteOf(const_cast<MeigaraRecordType&>(r), b->offset) & b->bit);
}

// Changes the record in memory only; saving is up to the caller. Setting an ordinary category
// leaves the other bits alone, so 保留 and 除外 can both be set, whereas setting 活動 removes all three
// state bits at once.
void CategorySet(const MeigaraCategory& c, MeigaraRecordType& r) {
  if (c.col == KubunActiveCol) {
    r.Jyotai &= uint8_t(~(8 | 16 | 64));
    return;
  }
  if (const CategoryBit* b = BitOf(c.col)) *ByteOf(r, b->offset) |= b->bit;
}

void CategoryClear(const MeigaraCategory& c, MeigaraRecordType& r) {
  if (c.col == KubunActiveCol) {
    // A stock that is already on hold, excluded or halted keeps its state; only an active one
    // receives the 保留 bit, so that IsActive turns false.
    if (IsActive(r)) r.Jyotai |= 64;
    return;
  }
  if (const CategoryBit* b = BitOf(c.col)) *ByteOf(r, b->offset) &= uint8_t(~b->bit);
}

// ---- the grid -------------------------------------------------------------------------------------

std::vector<std::string> KubunGroupCaptions() {
  static const char* heads[] = {"Ａ：", "Ｂ：", "Ｃ：", "ＬＩ：", "ＬＯ：", "ＬＰ：", "ＬＫ：", "Ｌれ：", "Ｌね：", "Ｌる：", "Ｌめ："};
  std::vector<std::string> out;
  // The eleven headings pair by index with MeigaraGroupName: 0 to 2 are the groups, 3 to 10 the
  // user lists in column order.
  for (int k = 0; k < 11; ++k) out.push_back(std::string(heads[k]) + TeisuRec.MeigaraGroupName[k].Get());
  return out;
}

std::vector<int> KubunColWidths() {
  // The size must match the 36 columns of the grid, because MeigaraKubunGridDisp reads a width for
  // each of them.
  std::vector<int> w(36, 30);
  w[0] = 28;
  w[1] = 30;
  w[2] = 120;
  w[3] = 35;
  w[31] = 35;
  return w;
}

namespace {
// Writes one whole row from a record. The three market columns read their present cell first,
// since a code without a text of its own keeps what is shown; the category columns are overwritten
// in each case, so marks that no longer apply disappear.
void RowWrite(TextGrid& grid, int row, const MeigaraRecordType& r) {
  grid.Set(0, row, IntToStrRight(row, 3));
  grid.Set(1, row, std::to_string(r.Code));
  grid.Set(2, row, r.Name.Get());
  grid.Set(3, row, ExchangeCell(r, grid.Cell(3, row)));
  grid.Set(4, row, MarketCell(r, grid.Cell(4, row)));
  grid.Set(5, row, MarginCell(r, grid.Cell(5, row)));
  for (const auto& c : MeigaraCategories()) grid.Set(c.col, row, CategoryHas(c, r) ? c.fillMark : kBlank4);
}
}  // namespace

void MeigaraKubunGridDisp(TextGrid& grid) {
  // A negative count is treated as an empty list, which leaves a grid with the title row alone and
  // no fixed row.
  const int32_t n = MeigaraCount < 0 ? 0 : MeigaraCount;
  grid = TextGrid(36, n + 1);
  const auto widths = KubunColWidths();
  for (int c = 0; c < 36; ++c) grid.SetColWidth(c, widths[size_t(c)]);
  grid.FixedRows = n >= 1 ? 1 : 0;
  grid.FixedCols = 0;
  grid.Set(0, 0, IntToStrRight(n, 3));
  grid.Set(1, 0, "Code");
  grid.Set(2, 0, "銘柄");
  grid.Set(3, 0, " 市場");
  grid.Set(4, 0, "上場");
  grid.Set(5, 0, "貸借");
  for (const auto& c : MeigaraCategories()) grid.Set(c.col, 0, c.header);
  // List entries start at 1 and row 0 holds the titles, so after this fill row i shows entry i.
  // Register and Release write their marks by that relation.
  for (int32_t i = 1; i <= n; ++i) {
    CurMeigaraCode = MeigaraList[i].Code;
    (void)MeigaraDataLoad(CurMeigaraCode);  // repairs a missing data record; the grid shows the list record
    RowWrite(grid, i, MeigaraList[i]);
  }
}

void KubunListFill(store::SubjectHolder& list) { list.FillList(MeigaraListPath()); }

platform::Result<bool> KubunGridClick(TextGrid& grid, const store::WriteSubject& list, int col, int row) {
  // Clicks outside the category cells are turned away before the list is checked, so they answer
  // false and never an error.
  if (row < 1 || row >= grid.RowCount() || col < 6 || col > 35) return false;
  const MeigaraCategory* c = CategoryByCol(col);
  if (!c) return false;
  if (platform::Status st = MeigaraListSubjectCheck(list); !st) return st;
  // The stock is the one whose code the row shows: after a CSV import the grid
  // holds the imported rows, which are not the entries of the current list.
  int32_t shown = 0;
  if (!TryStrToInt(Trim(grid.Cell(1, row)), shown)) return false;
  // Tries the entry with the row's own number first, which fits a grid filled from the list, and
  // searches by code only if that entry is a different stock. Index 0 stands for not found, as
  // entries start at 1.
  int32_t index = row <= MeigaraCount && MeigaraList[row].Code == shown ? row : 0;
  for (int32_t i = 1; index == 0 && i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == shown) index = i;
  if (index == 0) return false;
  MeigaraRecordType& r = MeigaraList[index];
  // A copy of the record as it was, to undo the change if the save fails.
  const MeigaraRecordType before = r;
  if (col == KubunActiveCol) {
    // A click can make a stock active but can't end that state; this happens through a click on
    // 保留, 除外 or 上停.
    if (IsActive(r)) return false;
    CategorySet(*c, r);
    grid.Set(col, row, "活動");
  } else if (CategoryHas(*c, r)) {
    CategoryClear(*c, r);
    grid.Set(col, row, EmptyCell(col));
  } else {
    CategorySet(*c, r);
    grid.Set(col, row, c->clickMark);
    // Any of these three bits makes IsActive false, so the 活動 mark in the same row has to go too.
    if (col >= 31 && col <= 33) grid.Set(KubunActiveCol, row, "");
  }
  if (platform::Status st = MeigaraRecSave(list, index); !st) {
    // Memory goes back first and the row is then written from it, so the grid and the list again
    // agree with the record that was not saved.
    r = before;
    RowWrite(grid, row, r);
    return st;
  }
  return true;
}

// Asks all the questions first, then changes the records inside one transaction. The caller's
// checked columns only select categories; the order comes from the table.
platform::Status KubunBulkRun(platform::Asker& ask, KubunBulk kind, const std::set<int>& checkedCols,
                              TextGrid& grid) {
  const bool all = kind == KubunBulk::ClearAll;
  std::vector<const MeigaraCategory*> confirmed;
  for (const auto& c : MeigaraCategories()) {
    if (!checkedCols.count(c.col)) continue;
    const char* msg = kind == KubunBulk::Register ? c.msgRegister : kind == KubunBulk::Release ? c.msgRelease
                                                                                                : c.msgClearAll;
    if (!ask.YesNo(msg)) continue;
    confirmed.push_back(&c);
  }
  if (confirmed.empty()) return platform::Status();
  // a run over the list in hand: its entries go to the master list
  const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
  platform::Transaction tx;
  // Clears on a freshly loaded list, so the list in hand is replaced. The title is kept before the
  // load and put back after the commit, and the grid is filled anew instead of cell by cell.
  if (all) {
    PrevListTitle = ListTitle;
    if (platform::Status st = MeigaraListLoad(); !st) return st;
    for (const MeigaraCategory* c : confirmed)
      for (int32_t i = 1; i <= MeigaraCount; ++i)
        if (CategoryHas(*c, MeigaraList[i])) CategoryClear(*c, MeigaraList[i]);
    if (platform::Status st = MeigaraListSave(list); !st) return st;
    if (platform::Status st = tx.Commit(); !st) return st;
    ListTitle = PrevListTitle;
    MeigaraListRerun();
    MeigaraKubunGridDisp(grid);
    return platform::Status();
  }
  // Changes are kept in memory until the one commit: a failed save leaves the
  // list as it was on disk and in memory.
  std::vector<MeigaraRecordType> kept(&MeigaraList[1], &MeigaraList[1] + std::max(MeigaraCount, 0));
  const TextGrid keptGrid = grid;
  // Undoes memory and grid together and passes the error on, leaving the transaction without its
  // Commit. kept[0] is list entry 1, hence the + 1.
  auto fail = [&](platform::Status st) {
    for (size_t i = 0; i < kept.size(); ++i) MeigaraList[int32_t(i) + 1] = kept[i];
    grid = keptGrid;
    return st;
  };
  for (const MeigaraCategory* c : confirmed) {
    const bool index = c->col == KubunNikkeiCol || c->col == KubunTopixCol;
    for (int32_t i = 1; i <= MeigaraCount; ++i) {
      MeigaraRecordType& r = MeigaraList[i];
      bool changed = false;
      if (kind == KubunBulk::Register) {
        // Registering 活動 counts each stock as changed, so each record is saved; for the other
        // categories only stocks still without the flag are.
        if (c->col == KubunActiveCol) {
          CategorySet(*c, r);
          grid.Set(c->col, i, "活動");
          changed = true;
        } else if (!CategoryHas(*c, r)) {
          CategorySet(*c, r);
          grid.Set(index ? 0 : c->col, i, c->bulkMark);
          changed = true;
        }
      } else if (CategoryHas(*c, r)) {
        CategoryClear(*c, r);
        grid.Set(index ? 0 : c->col, i, c->col == KubunActiveCol ? "" : index ? "" : EmptyCell(c->col));
        changed = true;
      }
      // Each changed record is saved at once, but the single Commit after the loops closes the
      // run, so a failure at the last stock also takes back the first.
      if (changed)
        if (platform::Status st = MeigaraRecSave(list, i); !st) return fail(st);
    }
  }
  if (platform::Status st = tx.Commit(); !st) return fail(st);
  return platform::Status();
}

// ---- CSV files ---------------------------------------------------------------------------------------

std::string KubunCsvFolder() { return DataFolder + "ＣＳＶ/"; }

std::vector<std::string> KubunCsvLines(const MeigaraCategory& c) {
  std::vector<std::string> lines;
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (CategoryHas(c, MeigaraList[i]))
      lines.push_back(std::to_string(MeigaraList[i].Code) + "," + MeigaraList[i].Name.Get());
  return lines;
}

bool KubunCsvPathAllowed(const std::string& path) {
  const std::string folder = KubunCsvFolder();
  // The path must be longer than the folder, so the bare folder is refused, and must begin with it
  // exactly. The checks below then rule out subfolders: folder + "a/b.CSV" fails on the slash.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  const std::string name = path.substr(folder.size());
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  if (name == "." || name == "..") return false;
  // unsigned char matters here: where plain char is signed, the bytes of Japanese file names can
  // be negative and would be taken for control characters.
  for (unsigned char ch : name)
    if (ch < 0x20) return false;
  return true;
}

// Handles one category after another. A cancelled prompt or a refused path skips only that
// category, but a file error ends the export, leaves the files already written and shows no
// closing message.
platform::Status KubunCsvExport(platform::Asker& ask, const std::set<int>& checkedCols, int32_t today) {
  const std::string folder = KubunCsvFolder();
  // Made before the prompts, because each proposed path lies in this folder.
  if (platform::Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string ymd = DateToYymmdd(today);
  for (const auto& c : MeigaraCategories()) {
    // Besides the unchecked ones, this passes over the categories without a file word, whose
    // promptCaption is null.
    if (!c.fileWord || !checkedCols.count(c.col)) continue;
    const std::string proposed = folder + c.fileWord + ymd + ".CSV";
    std::optional<std::string> path = ask.InputQuery(c.promptCaption, proposed, proposed);
    if (!path) continue;
    if (!KubunCsvPathAllowed(*path)) {
      ask.Warn("ＣＳＶフォルダーの中のファイル名を指定してください。\r" + *path, c.promptCaption);
      continue;
    }
    std::vector<std::string> lines = KubunCsvLines(c);
    if (lines.empty()) {
      // No member: no file, not even one left from an earlier export to this path.
      const platform::Result<platform::FileLook> left = platform::LookAt(*path);
      if (!left) return left.status();
      if (left.Value().IsFile())
        if (platform::Status st = platform::DeleteFile(*path); !st) return st;
      continue;
    }
    // The keyword goes on top because the import takes the first line that isn't blank as the name
    // of the category.
    lines.insert(lines.begin(), c.keyword);
    if (platform::Status st = platform::WriteTextLines(*path, lines); !st) return st;
  }
  ask.Inform("終了したよ！！");
  return platform::Status();
}

// Works on the freshly loaded list and refills the grid with the file's rows only. Once the load
// has succeeded, each outcome, an error included, passes through the end of the function, where
// the list title is restored.
platform::Status KubunCsvImport(const std::optional<std::string>& path, TextGrid& grid) {
  PrevListTitle = ListTitle;
  if (platform::Status st = MeigaraListLoad(); !st) return st;
  for (int row = 1; row < grid.RowCount(); ++row)
    for (int col = 1; col < grid.ColCount(); ++col) grid.Set(col, row, "");
  // The titles are emptied as well. Column 0 is left out of both loops; the rows filled later get
  // their number there.
  for (int col = 1; col < grid.ColCount(); ++col) grid.Set(col, 0, "");
  platform::Status result;
  const platform::Result<platform::FileLook> look =
      path ? platform::LookAt(*path) : platform::Result<platform::FileLook>(platform::FileLook{});
  if (!look) {
    result = look.status();
  } else if (look.Value().IsFile()) {
    std::vector<std::string> lines;
    result = platform::ReadTextLines(*path, lines);
    if (result) {
      std::string keyword;
      size_t k = 0;
      // Skips blank lines up to the keyword and leaves k on the line after it, where the loop over
      // the stocks takes over.
      for (; k < lines.size(); ++k)
        if (!Trim(lines[k]).empty()) {
          keyword = DelComma(Trim(lines[k]));
          ++k;
          break;
        }
      // An unknown keyword gives null. The stocks of the file are then still listed in the grid,
      // but no record is changed.
      const MeigaraCategory* c = CategoryByKeyword(keyword);
      const store::WriteSubject list = store::WholeListSubject(MeigaraListPath());
      platform::Transaction tx;
      int n = 0;
      for (; k < lines.size() && result; ++k) {
        const std::string& line = lines[k];
        if (Trim(line).empty()) continue;
        const size_t comma = line.find(',');
        // Without a comma, find returns npos and substr takes the whole line, so a line with just
        // a code is accepted with an empty name.
        const std::string codeText = Trim(line.substr(0, comma));
        // Splits at the first comma only, so a name that itself contains commas, which the export
        // writes unquoted, comes back whole.
        const std::string name = comma == std::string::npos ? "" : line.substr(comma + 1);
        int32_t code = 0;
        if (!TryStrToInt(codeText, code)) continue;  // a code that is no number: the row is skipped
        CurMeigaraCode = code;
        const int32_t i = MeigaraIndexFind(code);
        // Leaves before n is raised, so stocks that aren't in the list take up no row and the
        // numbering has no gaps.
        if (i == MeigaraNotFound || i < 1 || i > MeigaraCount) continue;
        ++n;
        // Row 0 is the title row, so the nth stock needs n + 1 rows. The grid only grows here; a
        // longer one keeps its emptied rows at the end.
        if (grid.RowCount() < n + 1) grid.SetRowCount(n + 1);
        grid.Set(0, n, std::to_string(n));
        grid.Set(1, n, codeText);
        grid.Set(2, n, name);
        if (!c) continue;
        MeigaraRecordType& r = MeigaraList[i];
        std::string mark;
        if (c->col == KubunActiveCol) {
          r.Jyotai &= uint8_t(~64);
          mark = keyword;
        } else if (c->col >= 31 && c->col <= 33) {
          if (CategoryHas(*c, r)) mark = keyword;
        } else {
          CategorySet(*c, r);
          // The first ten columns show their own marks, the others the keyword read.
          mark = c->col > 15 ? keyword : (c->col == 12 || c->col == 13) ? c->bulkMark : c->fillMark;
        }
        grid.Set(c->col, n, mark);
        // A failed save ends the loop through its condition and skips the Commit below.
        result = MeigaraRecSave(list, i);
      }
      if (result) result = tx.Commit();
    }
  }
  ListTitle = PrevListTitle;
  MeigaraListRerun();
  return result;
}

// ---- market segments -------------------------------------------------------------------------------

std::string SegmentListPath() { return DataFolder + "株価/東証新区分銘柄.csv"; }

// Takes the segment of each listed stock from the file into Shijo and marks the stock as listed.
// The records are changed in memory line by line, and the whole list is saved once at the end.
platform::Status SegmentImport() {
  const std::string path = SegmentListPath();
  // The empty list is made only where nothing is: never over a file that
  // cannot be looked at.
  const platform::Result<platform::FileLook> look = platform::LookAt(path);
  if (!look) return look.status();
  if (look.Value().Absent()) {
    if (platform::Status st = platform::ForceDirectories(DataFolder + "株価"); !st) return st;
    return platform::WriteFileAtomic(path, "");
  }
  std::vector<std::string> lines;
  if (platform::Status st = platform::ReadTextLines(path, lines); !st) return st;
  bool changed = false;
  // The first three lines are passed over; stock lines are read from the fourth on.
  for (size_t k = 3; k < lines.size(); ++k) {
    if (Trim(lines[k]).empty()) continue;
    std::vector<std::string> f;
    size_t from = 0;
    // Cuts at most four fields, since only the first (code) and the fourth (segment) are used.
    // "1000,x,y,グロース市場,z" gives グロース市場 as f[3], and the rest of the line is ignored. A line with
    // fewer commas stops early and counts as having no segment.
    for (int n = 0; n < 4; ++n) {
      const size_t comma = lines[k].find(',', from);
      f.push_back(lines[k].substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    int32_t code = 0;
    if (!TryStrToInt(Trim(f[0]), code)) continue;  // a code that is no number: the row is skipped
    int32_t i = 1;
    while (i <= MeigaraCount && MeigaraList[i].Code != code) ++i;
    if (i > MeigaraCount) continue;  // not in the current list
    MeigaraRecordType& r = MeigaraList[i];
    const std::string seg = f.size() >= 4 ? Trim(f[3]) : "";
    // Empties the three-bit exchange number that ExchangeCell reads, so that the 8 set below makes
    // it exactly 1, whatever it was before.
    r.Torihiki &= uint8_t(~(8 | 16 | 32));
    // Keeps only the 外国 bit and drops the former segment; otherwise a move from スタンダード (2) to グロース
    // (4) would leave 6. A segment name not listed below adds nothing.
    r.Shijo &= 64;
    uint8_t value = 0;
    if (seg == "プライム市場") value = 1;
    else if (seg == "スタンダード市場") value = 2;
    else if (seg == "グロース市場") value = 4;
    r.Shijo |= value;
    // Listed on the exchange: exchange value 1, so the exchange tests of the screens take it.
    r.Torihiki |= 8;
    changed = true;
  }
  // Without a single matching stock there is nothing to save, so the list file isn't written.
  if (!changed) return platform::Status();
  platform::Transaction tx;
  if (platform::Status st = MeigaraListSave(store::WholeListSubject(MeigaraListPath())); !st) return st;
  return tx.Commit();
}
