// The status-group order and the header sorts of the stock list window.
#include "MeigaraListFixture.h"
#include "chart/ChartDraw.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

// One stock of each status, in the order of the key table.
struct Status {
  const char* what;
  uint16_t code;
  // The record fields the status is read from; a stock is given these and nothing else but its
  // code.
  uint8_t flags59, hoyu, kouho;
  // The expected keys: key1 for mode 1, which sorts ascending, and key0 for the other modes, which
  // sort descending.
  int32_t key1, key0;
};
// The code counts as well as the flags: 1001 and 2009 are both released with nothing held, yet
// mode 1 gives 700 to the index and 1000 to the other. In mode 0 both get 200.
const Status kStatuses[] = {
    {"attention held", 2001, 8, 1, 0, 120, 170},
    {"attention margin sold", 2002, 8, 2, 0, 140, 140},
    {"attention margin bought", 2003, 8, 4, 0, 130, 150},
    {"attention formerly held", 2004, 8, 8, 0, 111, 111},
    {"attention", 2005, 8, 0, 0, 110, 130},
    {"released index", 1001, 1, 0, 0, 700, 200},
    {"released buy candidate", 2007, 1, 0, 8, 800, 900},
    {"released sell candidate", 2008, 1, 0, 4, 900, 800},
    {"released", 2009, 1, 0, 0, 1000, 200},
    {"held", 2010, 0, 1, 0, 200, 700},
    {"margin sold", 2011, 0, 2, 0, 400, 400},
    {"margin bought", 2012, 0, 4, 0, 300, 500},
    {"formerly held", 2013, 0, 8, 0, 1100, 1100},
    {"none", 2014, 0, 0, 0, 1000, 300},
};

std::vector<MeigaraRecordType> StatusStocks() {
  std::vector<MeigaraRecordType> v;
  // Listed backwards so that the sort has work to do.
  for (auto it = std::rbegin(kStatuses); it != std::rend(kStatuses); ++it)
    v.push_back(Rec(it->code, [&](auto& r) {
      r.Flags59 = it->flags59;
      r.Hoyu = it->hoyu;
      r.Kouho = it->kouho;
    }));
  return v;
}

// Finds a stock by code because sorting moves it. A missing code fails the test and returns -1, so
// the remaining checks still run.
int32_t KeyOf(uint16_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].SortKey;
  ADD_FAILURE() << code;
  return -1;
}

using MeigaraSortTest = MeigaraListTest;

TEST_F(MeigaraSortTest, StatusOrderKeysFollowTheTableInBothModes) {
  // Mode 2 must behave as mode 0: the same keys, descending.
  for (uint8_t mode : {uint8_t(1), uint8_t(0), uint8_t(2)}) {
    SetList(StatusStocks());
    MeigaraJyotaiSort(MeigaraCount, mode);
    for (const auto& s : kStatuses) EXPECT_EQ(KeyOf(s.code), mode == 1 ? s.key1 : s.key0) << s.what << " mode " << int(mode);
    // Neighbours may be equal, since several statuses share a key, such as 1000 in mode 1.
    for (int32_t i = 2; i <= MeigaraCount; ++i) {
      if (mode == 1) { EXPECT_LE(MeigaraList[i - 1].SortKey, MeigaraList[i].SortKey) << i; }
      else EXPECT_GE(MeigaraList[i - 1].SortKey, MeigaraList[i].SortKey) << i;
    }
  }
}

TEST_F(MeigaraSortTest, StatusOrderPutsEqualKeysInCodeOrderIncludingTheLastRun) {
  // Mode 1: attention (110), held (200), then a last run of key 1000 stocks.
  SetList({Rec(5005), Rec(2001, [](auto& r) { r.Flags59 = 8; }), Rec(3003), Rec(1305, [](auto& r) { r.Hoyu = 1; }),
           Rec(4004, [](auto& r) { r.Flags59 = 1; }), Rec(1302, [](auto& r) { r.Hoyu = 1; }), Rec(1301)});
  MeigaraJyotaiSort(MeigaraCount, 1);
  // 4004 is released and the other three of the last run have no status, but all four key as 1000,
  // so only their codes order them.
  EXPECT_EQ(Codes(), (std::vector<int>{2001, 1302, 1305, 1301, 3003, 4004, 5005}));
  // Mode 0: descending keys; formerly held first, attention last.
  SetList({Rec(1301, [](auto& r) { r.Flags59 = 8; }), Rec(1309), Rec(1303, [](auto& r) { r.Hoyu = 8; }), Rec(1302),
           Rec(1304, [](auto& r) { r.Flags59 = 1; })});
  MeigaraJyotaiSort(MeigaraCount, 0);
  // The keys are 1100, 300, 300, 200 and 130. Equal keys stay in ascending code order even though
  // the keys descend: 1302 comes before 1309.
  EXPECT_EQ(Codes(), (std::vector<int>{1303, 1302, 1309, 1304, 1301}));
}

// ---- keys read from cells ------------------------------------------------------------

TEST_F(MeigaraSortTest, CellTextKeys) {
  struct Case {
    std::string text;
    // Percentages key in tenths: 12% is 120 and 12.5% is 125. A whole multiple is scaled, so 3倍 is
    // 300 or 30, but one with a point keeps its digits at either scale: 1.25倍 is 125 and 2.0倍 is
    // 20. Thousands commas are skipped, and a number too large for the key gives 0.
    int32_t percent, multiple100, multiple10;
  } cases[] = {
      {"", 0, 0, 0},           {"12%", 120, 0, 0},          {"12.5%", 125, 0, 0},
      {"1.25倍", 0, 125, 125},   {"3倍", 0, 300, 30},        {" 2.0倍 ", 0, 20, 20},
      {"abc", 0, 0, 0},        {"累積無し", 0, 0, 0},        {"x.y倍", 0, 0, 0},
      {"1,234%", 12340, 0, 0}, {"99999999999%", 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PercentKey(c.text), c.percent) << c.text;
    EXPECT_EQ(MultipleKey(c.text, 100), c.multiple100) << c.text;
    EXPECT_EQ(MultipleKey(c.text, 10), c.multiple10) << c.text;
  }
}

TEST_F(MeigaraSortTest, SimDateKeyFallsBackToTheMonthsLastDay) {
  struct Case {
    std::string text;
    // The expected day number. A day past the month's end falls back to the last day, leap years
    // included, while month 13 or text without slashes gives 0. Two-digit years span the century:
    // 24 is 2024 and 99 is 1999.
    int32_t day;
  } cases[] = {
      {"24/01/15", EncodeDay(2024, 1, 15)}, {" 24/2/29 ", EncodeDay(2024, 2, 29)}, {"24/02/31", EncodeDay(2024, 2, 29)},
      {"23/02/30", EncodeDay(2023, 2, 28)}, {"24/04/31", EncodeDay(2024, 4, 30)}, {"99/02/30", EncodeDay(1999, 2, 28)},
      {"", 0},                            {"240115", 0},
      {"ab/cd/ef", 0},                      {"24/13/01", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SimDateKey(c.text), c.day) << c.text;
}

// ---- header sorts --------------------------------------------------------------------

// A basic-list grid whose column `col` has the header and the cell texts given.
TextGrid GridOf(int col, const std::string& head, const std::vector<std::string>& cells) {
  TextGrid g(20, int(cells.size()) + 1);
  g.Set(col, 0, head);
  // Row 0 is the header, so the text for list entry n stands in row n.
  for (size_t i = 0; i < cells.size(); ++i) g.Set(col, int(i) + 1, cells[i]);
  return g;
}

TEST_F(MeigaraSortTest, RuleAFlipsOnASecondClickAndSortsEqualEndsDescending) {
  SetList(PlainStocks(4));
  TextGrid g = GridOf(12, "資金比年率", {"5%", "1%", "9%", "3%"});
  CurMeigaraIndex = 3;
  // The keys are 50, 10, 90 and 30 for 1301 to 1304. The direction comes from the first and last
  // keys before sorting, which is how a second click reverses the first.
  HeaderSortOutcome out = MeigaraHeaderSort(12, g);
  EXPECT_TRUE(out.Reshow);
  EXPECT_EQ(CurMeigaraIndex, 4);  // the current stock (1303) at its new place
  EXPECT_EQ(MeigaraSortOrder, 1);  // last 30 below first 50: ascending
  EXPECT_EQ(Codes(), (std::vector<int>{1302, 1304, 1301, 1303}));
  // Shown again, the grid carries the sorted texts; the next click descends.
  g = GridOf(12, "資金比年率", {"1%", "3%", "5%", "9%"});
  // The first key is now 10 and the last 90, so the list is seen as ascending and gets turned
  // round.
  MeigaraHeaderSort(12, g);
  EXPECT_EQ(MeigaraSortOrder, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{1303, 1301, 1304, 1302}));

  // Equal first and last keys: rule A descends.
  SetList(PlainStocks(3));
  MeigaraHeaderSort(12, GridOf(12, "資金比年率", {"2%", "7%", "2%"}));
  EXPECT_EQ(MeigaraSortOrder, 0);
  // The keys are 20, 70 and 20; descending puts 1302 with its 70 on top.
  EXPECT_EQ(MeigaraList[1].Code, 1302);
}

TEST_F(MeigaraSortTest, PeakAndTroughSortsUseRuleBAndTheWindowsRates) {
  SetList({Rec(1301, [](auto& r) { r.KairiWeek = 900; }), Rec(1302), Rec(1303)});
  // The rates are looked up by stock code. The first number of each pair is the key under 山谷年率 and
  // the second under 山谷超年率; the empty cells play no part.
  YamaTaniRates[1301] = {100, 30};
  YamaTaniRates[1302] = {300, 10};
  YamaTaniRates[1303] = {100, 20};
  // Equal first and last keys: rule B ascends.
  MeigaraHeaderSort(12, GridOf(12, " 山谷年率", {"", "", ""}));
  EXPECT_EQ(MeigaraSortName, "年利益率順");
  EXPECT_EQ(MeigaraSortOrder, 1);
  EXPECT_EQ(MeigaraList[3].Code, 1302);
  // The key is the rate from the table. The KairiWeek of 900 given to 1301 does not enter, or 1301
  // would be last.
  EXPECT_EQ(MeigaraList[3].SortKey, 300);
  // Now ascending (first below last): the next click descends.
  MeigaraHeaderSort(12, GridOf(12, " 山谷年率", {"", "", ""}));
  EXPECT_EQ(MeigaraSortOrder, 0);
  EXPECT_EQ(MeigaraList[1].Code, 1302);

  // Both headers set the same sort name, so it is cleared to show that the second sort sets it
  // too.
  MeigaraSortName.clear();
  SetList({Rec(1301), Rec(1302), Rec(1303)});
  MeigaraHeaderSort(13, GridOf(13, "山谷超年率", {"", "", ""}));
  EXPECT_EQ(MeigaraSortName, "年利益率順");
  EXPECT_EQ(MeigaraSortOrder, 1);  // 30 first not below 20 last: ascending
  // The second rates are 30, 10 and 20, so the ascending order differs from what the first rates
  // would give.
  EXPECT_EQ(Codes(), (std::vector<int>{1302, 1303, 1301}));
}

// Text and column must both fit: 単利年率 sorts in columns 13 and 18 but not in column 20, and columns
// 12 and 13 do not sort under the headers Quellin and Pasket.
TEST_F(MeigaraSortTest, HeaderTextDecidesWhetherAColumnSorts) {
  struct Case {
    int col;
    std::string head;
    bool sorts;
  } cases[] = {{12, "Quellin", false}, {13, "Pasket", false}, {11, "市場", false}, {3, "    銘柄", false},
               {16, "総倍率", true},   {17, "表示順位", true}, {18, "単利年率", true}, {19, "複利年率", true},
               {14, "複利年率", true}, {13, "単利年率", true}, {20, "単利年率", false}};
  for (const auto& c : cases) {
    SetList(PlainStocks(2));
    // Reshow tells whether the click was taken as a sort, so no key or order needs checking here.
    EXPECT_EQ(MeigaraHeaderSort(c.col, GridOf(c.col, c.head, {"1倍", "2倍"})).Reshow, c.sorts) << c.col << c.head;
  }
}

TEST_F(MeigaraSortTest, TextThatIsNoNumberKeysAsZeroAndTheSortCompletes) {
  SetList(PlainStocks(4));
  MeigaraHeaderSort(13, GridOf(13, "単利年率", {"1.5倍", "ＮＧ倍", "3倍", "--"}));
  EXPECT_EQ(KeyOf(1301), 15);  // a point: the digits as they stand
  EXPECT_EQ(KeyOf(1302), 0);
  // A whole multiple is scaled by 100 in this column, so 3倍 far outranks 1.5倍 with its 15.
  EXPECT_EQ(KeyOf(1303), 300);
  EXPECT_EQ(KeyOf(1304), 0);
  // The first key is 15 and the last 0, so the sort ascends and the largest key ends up last.
  EXPECT_EQ(MeigaraList[4].Code, 1303);

  SetList(PlainStocks(4));
  MeigaraHeaderSort(16, GridOf(16, "総倍率", {"累積無し", "", "DrawDwn", "2.5倍"}));
  // In the total multiple column, 累積無し and DrawDwn key as -10, below an empty cell's 0. Multiples
  // are scaled by 10 here, and 2.5倍 keeps its digits as 25.
  EXPECT_EQ(KeyOf(1301), -10);
  EXPECT_EQ(KeyOf(1302), 0);
  EXPECT_EQ(KeyOf(1303), -10);
  EXPECT_EQ(KeyOf(1304), 25);
}

TEST_F(MeigaraSortTest, LowPriceColumnKeepsTheKeysOfOtherTexts) {
  SetList({Rec(1301, [](auto& r) { r.SortKey = 50; }), Rec(1302, [](auto& r) { r.SortKey = 50; }),
           Rec(1303, [](auto& r) { r.SortKey = 50; })});
  // Blanks around the text are ignored: 低位 keys as 1 and an empty cell as 0. Any other text leaves
  // the key the stock already had, which is why all three start at 50.
  MeigaraHeaderSort(10, GridOf(10, "区分", {"△上昇銘柄", " 低位 ", "  "}));
  EXPECT_EQ(KeyOf(1301), 50);
  EXPECT_EQ(KeyOf(1302), 1);
  EXPECT_EQ(KeyOf(1303), 0);
  EXPECT_EQ(MeigaraSortOrder, 1);  // 0 last below 50 first: ascending
  EXPECT_EQ(MeigaraList[1].Code, 1303);
}

TEST_F(MeigaraSortTest, AccumulatedRateSwitchesTheFlagAndWeighsTheStatus) {
  SetList({Rec(1001), Rec(1302, [](auto& r) { r.Flags59 = 1; }), Rec(1303, [](auto& r) { r.Hoyu = 2; }),
           Rec(1304, [](auto& r) { r.Hoyu = 3; })});
  const TextGrid g = GridOf(15, "積算年率", {"1.5倍", "累積無し", "2倍", "3倍"});
  // This column takes its direction from the flag, not from the end keys: each click flips it, so
  // 0 becomes ascending here and the next click descends.
  MeigaraSortOrder = 0;
  MeigaraHeaderSort(15, g);
  EXPECT_EQ(MeigaraSortOrder, 1);
  // The cells key as 15, 0, 20 and 30. Ascending, 1000 is added to the index, the released stock
  // and the one only sold on margin, which sinks them below 1304, whose Hoyu of 3 includes the
  // held bit.
  EXPECT_EQ(KeyOf(1001), 15 + 1000);
  EXPECT_EQ(KeyOf(1302), 0 + 1000);
  EXPECT_EQ(KeyOf(1303), 20 + 1000);
  EXPECT_EQ(KeyOf(1304), 30);
  EXPECT_EQ(MeigaraList[1].Code, 1304);  // ascending

  // The grid still has its rows in the first order, so the list is set up again to match it row by
  // row.
  SetList({Rec(1001), Rec(1302, [](auto& r) { r.Flags59 = 1; }), Rec(1303, [](auto& r) { r.Hoyu = 2; }),
           Rec(1304, [](auto& r) { r.Hoyu = 3; })});
  MeigaraHeaderSort(15, g);
  EXPECT_EQ(MeigaraSortOrder, 0);
  // Descending, the weights turn round so that the index sinks furthest: the keys are -1985, 0, 20
  // and -970, which leaves 1303 on top.
  EXPECT_EQ(KeyOf(1001), 15 - 1000 - 1000);
  EXPECT_EQ(KeyOf(1302), 0);
  EXPECT_EQ(KeyOf(1303), 20 - 1000 + 1000);
  EXPECT_EQ(KeyOf(1304), 30 - 1000);
  EXPECT_EQ(MeigaraList[1].Code, 1303);  // descending
}

TEST_F(MeigaraSortTest, DisplayRankKeepsKeysAndClearsTheStaleOnes) {
  SetList({Rec(1301, [](auto& r) { r.SortKey = 9999; }), Rec(1302, [](auto& r) { r.SortKey = 5; }),
           Rec(1303, [](auto& r) { r.SortKey = 7; })});
  MeigaraHeaderSort(17, GridOf(17, "表示順位", {"", "", ""}));
  EXPECT_EQ(MeigaraSortOrder, 1);  // 7 last below 9999 first: ascending
  EXPECT_EQ(Codes(), (std::vector<int>{1302, 1303, 1301}));
  // The 9999 still counts while sorting, which puts 1301 last, and is cleared to 0 only
  // afterwards. Clearing it first would have put 1301 at the top.
  EXPECT_EQ(KeyOf(1301), 0);
}

TEST_F(MeigaraSortTest, SimDateSortAndTheRewrittenColumn) {
  SetList(PlainStocks(3));
  TextGrid g = GridOf(11, "Sim期日", {"24/02/31", "", "23/5/1"});
  // 24/02/31 keys as 29 February 2024, the empty cell as 0 and 23/5/1 as 1 May 2023. The last is
  // below the first, so the sort ascends.
  const HeaderSortOutcome out = MeigaraHeaderSort(11, g);
  EXPECT_TRUE(out.RewriteSimDates);
  EXPECT_EQ(Codes(), (std::vector<int>{1302, 1303, 1301}));  // ascending
  // The rewrite has to follow the sort. It fills the column from the keys in the new list order,
  // so a zero key gives an empty cell and the other dates come out corrected and padded to two
  // digits.
  SimDateColumnRewrite(g);
  EXPECT_EQ(g.Cell(11, 1), "");
  EXPECT_EQ(g.Cell(11, 2), "23/05/01");
  EXPECT_EQ(g.Cell(11, 3), "24/02/29");
}

TEST_F(MeigaraSortTest, CodePairAndStatusColumns) {
  SetList({Rec(1303, [](auto& r) { r.SayaNo = 1; }), Rec(1301, [](auto& r) { r.SayaNo = 3; }),
           Rec(1302, [](auto& r) { r.SayaNo = 2; r.Hoyu = 1; })});
  CurMeigaraIndex = 2;
  // No header texts are set: the code, pair and status columns sort by their number alone.
  TextGrid g(11, 4);
  EXPECT_TRUE(MeigaraHeaderSort(1, g).Reshow);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1302, 1303}));
  EXPECT_EQ(CurMeigaraIndex, 1);  // the current stock (1301) followed, not the place
  MeigaraHeaderSort(2, g);        // 3 first, 1 last: ascending
  EXPECT_EQ(Codes(), (std::vector<int>{1303, 1302, 1301}));
  MeigaraHeaderSort(2, g);
  // The pair numbers now run 1, 2, 3, so the second click descends to 3, 2, 1.
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1302, 1303}));

  JyotaiSortMode = 0;
  // Each click on the status column flips the mode first and sorts with the new one, so the held
  // stock keys as 200 ascending and then 700 descending. It leads the list both times.
  MeigaraHeaderSort(7, g);
  EXPECT_EQ(JyotaiSortMode, 1);
  EXPECT_EQ(KeyOf(1302), 200);
  EXPECT_EQ(MeigaraList[1].Code, 1302);
  MeigaraHeaderSort(7, g);
  EXPECT_EQ(JyotaiSortMode, 0);
  EXPECT_EQ(KeyOf(1302), 700);
  EXPECT_EQ(KeyOf(1301), 300);
}

TEST_F(MeigaraSortTest, UnitHeaderSwitchesTheColumnWithoutSorting) {
  SetList(PlainStocks(2));
  // The codes are put out of order so that any sorting by the click would show in the last check.
  MeigaraList[1].Code = 1302;
  MeigaraList[2].Code = 1301;
  TextGrid g(11, 3);
  g.Set(9, 0, "単位");
  EXPECT_TRUE(MeigaraHeaderSort(9, g).Reshow);
  EXPECT_TRUE(MeigaraListState.JikaColumn);
  // The header may carry a leading full-width blank, which must not keep it from being recognised.
  g.Set(9, 0, "　時価");
  MeigaraHeaderSort(9, g);
  EXPECT_FALSE(MeigaraListState.JikaColumn);
  EXPECT_EQ(MeigaraList[1].Code, 1302);
}

TEST_F(MeigaraSortTest, FaiListCellsAreReadBelowItsTwoHeaderRows) {
  SetList({Rec(1301), Rec(1302)});
  TextGrid g(36, 4);
  // With two fixed rows, entry 1 is read from row 2. Counting from row 1 instead would give 1302
  // the empty cell and a key of 0.
  g.FixedRows = 2;
  g.Set(10, 2, "");
  g.Set(10, 3, "低位");
  MeigaraHeaderSort(10, g);
  EXPECT_EQ(KeyOf(1301), 0);
  EXPECT_EQ(KeyOf(1302), 1);
}

}  // namespace
}  // namespace lists_test
