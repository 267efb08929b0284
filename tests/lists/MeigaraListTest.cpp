// The stock list window's three tables and the pair grid as models: sizes,
// the words of each column, selection, and the Fai mark toggle's save.
#include "FileHelpers.h"
#include "MeigaraListFixture.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/SimSeiseki.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

// The heights below the cap fit (rows + 1) * 24 + 13, with header rows counted as rows. Ten stocks
// make 11 rows, so 12 * 24 + 13 = 301; one stock makes 2 rows, so 3 * 24 + 13 = 85. The direct
// call passes stocks and rows separately: 17 rows give 18 * 24 + 13 = 445.
TEST_F(MeigaraListTest, GridHeightFollowsTheStockCountAndStopsAt500) {
  struct Case {
    int stocks;
    int32_t height;
  } cases[] = {{10, 301}, {25, 500} /* 661 */, {26, 500} /* 637 */, {40, 500}, {1, 85}};
  for (const auto& c : cases) {
    SetList(PlainStocks(c.stocks));
    auto s = ShosaiMeigaraListBuild();
    ASSERT_TRUE(s);
    EXPECT_EQ(s.Value().GridHeight, c.height) << c.stocks;
  }
  // The Fai list's rule counts its two header rows; 15 stocks still fit.
  EXPECT_EQ(MeigaraGridHeightFor(15, 17), 445);
}

TEST_F(MeigaraListTest, WidthIs18PlusTheColumnsPlusOneSpareColumn) {
  SetList(PlainStocks(3));
  auto shosai = ShosaiMeigaraListBuild();
  ASSERT_TRUE(shosai);
  EXPECT_EQ(shosai.Value().GridWidth, 1008);
  EXPECT_EQ(shosai.Value().ClientWidth, 1028);
  // The three builds fill the same global grid, so a column count has to be read before the next
  // build replaces it.
  EXPECT_EQ(MeigaraGrid.ColCount(), 26);

  auto fai = FaiListBuild();
  ASSERT_TRUE(fai);
  EXPECT_EQ(fai.Value().GridWidth, 1051);
  EXPECT_EQ(MeigaraGrid.ColCount(), 36);

  // With SimDispFlags 0 the sort name 年利益率順 widens the table from 11 to 15 columns. With 1 the
  // table has 18 columns under either sort name, so the flag outranks the sort.
  struct Case {
    uint8_t simFlags;
    std::string sortName;
    int cols;
    int32_t width;
  } cases[] = {{0, "", 11, 572}, {1, "", 18, 955}, {0, "年利益率順", 15, 816}, {1, "年利益率順", 18, 955}};
  for (const auto& c : cases) {
    TeisuRec.SimDispFlags = c.simFlags;
    MeigaraSortName = c.sortName;
    auto basic = MeigaraListBuild();
    ASSERT_TRUE(basic);
    EXPECT_EQ(MeigaraGrid.ColCount(), c.cols) << int(c.simFlags) << c.sortName;
    EXPECT_EQ(basic.Value().GridWidth, c.width) << int(c.simFlags) << c.sortName;
    EXPECT_EQ(basic.Value().ClientWidth, c.width + 20);
  }
}

// Each record field drives one or more word columns. Membership shows how bits combine: Torihiki
// bit 0x80 alone gives 日経225, 0x40 alone gives Topix100, and 0xC0 gives the joint word.
// GyosekiKubun 12 is shown as a number while 8 becomes 合格.
TEST_F(MeigaraListTest, DetailedListWordsAndHiddenClose) {
  SetList({Rec(1301,
               [](auto& r) {
                 r.Hoyu = 3;
                 r.GyosekiKubun = 12;
                 r.Jika = 1234;
                 r.Torihiki = 8 | 2 | 0x80;
                 r.Shijo = 1;
                 r.Tani = 100;
                 // Both bits are set at once because this list has a column for each: 64 gives 保留
                 // in column 9 and 8 gives 上場停止 in column 10, neither hiding the other.
                 r.Jyotai = 8 | 64;
                 r.ScreenMark = 0x20 | 0x80;
                 r.SortKey = 7;
                 r.RecioValue = 1.5f;
               }),
           Rec(1302,
               [](auto& r) {
                 r.Torihiki = 0x40;
                 r.GyosekiKubun = 8;
                 r.Hoyu = 0x10;  // held in the past: holding value 0
               }),
           Rec(1303, [](auto& r) { r.Torihiki = 0xC0; r.Hoyu = 5; })});
  // Industry and face value are set in the stock data file rather than in the list record, so
  // columns 20 and 22 show that the build joins the two by stock.
  WriteStockData({DataRec(1301, [](auto& d) {
    d.Gyosyu = 23;
    d.Gakumen = 50;
  })});
  // Set to a known value before the build so that the check afterwards proves the build leaves the
  // caller's setting as it was.
  CurAshi = AshiType::Month;
  auto s = ShosaiMeigaraListBuild();
  ASSERT_TRUE(s);
  EXPECT_EQ(CurAshi, AshiType::Month);
  EXPECT_EQ(MeigaraListMode, ListModeShosai);
  EXPECT_EQ(s.Value().PosKey, "詳細銘柄リスト");
  EXPECT_EQ(s.Value().Caption, "銘柄リスト： テスト");
  EXPECT_EQ(Cell(0, 0), "  3");
  EXPECT_EQ(Cell(23, 0), "日経225");
  struct Case {
    int col, row;
    std::string text;
  } cases[] = {{0, 1, "  1"},     {1, 1, "1301"},      {3, 1, "東京"},        {4, 1, "プライム"},
               {5, 1, "貸借"},    {6, 1, "両立"},      {7, 1, "12"},          {8, 1, "  1,234"},
               {9, 1, "保留"},    {10, 1, "上場停止"}, {11, 1, ""},           {12, 1, "Quellin"},
               {13, 1, "    "},   {19, 1, "+30%"},     {20, 1, "23建設業"},   {21, 1, "  100"},
               {22, 1, "  50"},   {23, 1, "日経225"},  {24, 1, "  7"},        {25, 1, " 1.50"},
               {6, 2, "    "},    {7, 2, "合格"},      {23, 2, "Topix100"},   {20, 2, "0"},
               {21, 2, " 不明"},  // no unit stored (a new listing): unknown, not 0
               {6, 3, ""},        {23, 3, "日経・Topix"}};
  for (const auto& c : cases) EXPECT_EQ(Cell(c.col, c.row), c.text) << c.col << "," << c.row;
  // The close is hidden by a zero width, not left out: cell (8, 1) still holds "  1,234", and the
  // later columns keep their numbers.
  EXPECT_EQ(MeigaraGrid.ColWidth(8), 0);
  EXPECT_FALSE(MeigaraGrid.ColVisible(8));
}

// List index and grid row agree in the tables with one header row; the Fai list has two, so index
// 7 is row 8 there. An index outside the list, 9999 here, selects the first stock row.
TEST_F(MeigaraListTest, SelectionLandsOnTheCurrentStockOrTheFirstRow) {
  SetList(PlainStocks(30));
  struct Case {
    int32_t cur;
    int shosaiRow, faiRow, basicRow;
    int32_t curAfterBasic;
  } cases[] = {{7, 7, 8, 7, 7}, {9999, 1, 2, 1, 1}, {30, 30, 31, 30, 30}};
  for (const auto& c : cases) {
    CurMeigaraIndex = c.cur;
    auto s = ShosaiMeigaraListBuild();
    ASSERT_TRUE(s);
    EXPECT_EQ(s.Value().SelRow, c.shosaiRow);
    EXPECT_EQ(s.Value().TopRow, c.shosaiRow);
    EXPECT_EQ(CurMeigaraIndex, c.cur);
    auto f = FaiListBuild();
    ASSERT_TRUE(f);
    EXPECT_EQ(f.Value().SelRow, c.faiRow);
    EXPECT_EQ(CurMeigaraIndex, c.cur);
    // The basic list has to be built last in each round, because it writes the index it settled on
    // back to CurMeigaraIndex (9999 becomes 1). The other two only read it, which the checks above
    // rely on.
    auto b = MeigaraListBuild();
    ASSERT_TRUE(b);
    EXPECT_EQ(b.Value().SelRow, c.basicRow);
    EXPECT_EQ(CurMeigaraIndex, c.curAfterBasic);
  }
}

TEST_F(MeigaraListTest, EveryLayoutRefusesAnEmptyListAndChangesNothing) {
  SetList({});
  // Mode and grid get marker values that a build would overwrite. They survive only if each build
  // tests for an empty list before it sets the mode or resizes the grid.
  MeigaraListMode = ListModeFai;
  MeigaraGrid.SetSize(3, 3);
  MeigaraGrid.Set(1, 1, "残す");
  for (auto build : {&MeigaraListBuild, &ShosaiMeigaraListBuild, &FaiListBuild}) {
    auto s = build();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.status().Message(), "該当銘柄が有りません。");
    EXPECT_EQ(MeigaraListMode, ListModeFai);
    EXPECT_EQ(Cell(1, 1), "残す");
  }
}

TEST_F(MeigaraListTest, BasicListHoldingWordsByHoldingAndStandBy) {
  // The holding is the low three bits of Hoyu: 0x19 & 7 is 1, so that row reads 保有. Under holding
  // 1, Flags59 acts as a whole value, not as separate bits: 0 and 4 keep 保有, 1 and 2 give 待機, and
  // 3 and 5 leave the cell empty. Holdings 5 and 7 have no word.
  struct Case {
    uint8_t hoyu, standBy;
    std::string word;
  } cases[] = {{0, 1, "待機"}, {0, 0, ""},     {0, 2, ""},     {1, 0, "保有"}, {1, 4, "保有"},
               {1, 1, "待機"}, {1, 2, "待機"}, {1, 3, ""},     {1, 5, ""},     {2, 3, "信売"},
               {3, 7, "両立"}, {4, 0, "信買"}, {5, 0, ""},     {7, 1, ""},     {0x19, 0, "保有"}};
  std::vector<MeigaraRecordType> stocks;
  for (size_t i = 0; i < std::size(cases); ++i)
    stocks.push_back(Rec(static_cast<uint16_t>(1301 + i), [&](auto& r) {
      r.Hoyu = cases[i].hoyu;
      r.Flags59 = cases[i].standBy;
    }));
  SetList(stocks);
  ASSERT_TRUE(MeigaraListBuild());
  // Row 0 is the header, so case i stands in row i + 1.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(Cell(7, int(i) + 1), cases[i].word) << int(cases[i].hoyu) << "/" << int(cases[i].standBy);
}

TEST_F(MeigaraListTest, BasicListStopsAtTheEndMarkerAndShowsTrendOrStatus) {
  // Code 9999 in the third record is the end marker. The grid still gets 5 rows, one header plus
  // four records, but filling stops at the marker, so row 3 and the 1304 row after it stay blank.
  // In column 10, Trend 1 wins over status bit 8 for 1301, while 1302 with Trend 3 shows its
  // status, where 16 comes before 64.
  SetList({Rec(1301, [](auto& r) { r.Trend = 1; r.Jyotai = 8; r.SayaNo = 12; r.Tani = 1000; }),
           Rec(1302, [](auto& r) { r.Trend = 3; r.Jyotai = 16 | 64; }),
           Rec(9999), Rec(1304)});
  // This 9999 is a list index out of range, unrelated to the marker code; the build replaces it
  // with 1.
  CurMeigaraIndex = 9999;
  ASSERT_TRUE(MeigaraListBuild());
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(MeigaraGrid.RowCount(), 5);
  EXPECT_EQ(Cell(1, 1), "1301");
  EXPECT_EQ(Cell(2, 1), "12");
  EXPECT_EQ(Cell(9, 1), "1000");
  EXPECT_EQ(Cell(9, 2), "不明");  // no unit stored
  EXPECT_EQ(Cell(10, 1), "△上昇銘柄");
  EXPECT_EQ(Cell(10, 2), "除外銘柄");
  EXPECT_EQ(Cell(1, 3), "");
  EXPECT_EQ(Cell(1, 4), "");
}

TEST_F(MeigaraListTest, PeakAndTroughRatesComeFromTheWindowsTableNotTheRecord) {
  SetList({Rec(1301, [](auto& r) { r.KairiWeek = 555; r.KairiMonth = 666; }), Rec(1302), Rec(1303)});
  // Rates are held in tenths: 987 shows as 98.7, -15 as -1.5 and 123456 as 12,345.6. 1303 gets no
  // entry here and must read 0.0. The record values 555 and 666 differ from these, so a cell
  // filled from the wrong source would show.
  YamaTaniRates[1301] = {987, 10000};
  YamaTaniRates[1302] = {-15, 123456};
  // This sort name is what brings in columns 12 and 13; the plain basic list ends at column 10.
  MeigaraSortName = "年利益率順";
  ASSERT_TRUE(MeigaraListBuild());
  EXPECT_EQ(Cell(12, 0), " 山谷年率");
  EXPECT_EQ(Cell(13, 0), "山谷超年率");
  EXPECT_EQ(Cell(12, 1), " 98.7");
  EXPECT_EQ(Cell(13, 1), "1,000.0");
  EXPECT_EQ(Cell(12, 2), " -1.5");
  EXPECT_EQ(Cell(13, 2), "12,345.6");
  EXPECT_EQ(Cell(12, 3), "  0.0");
  EXPECT_EQ(MeigaraList[1].KairiWeek, 555u);  // the bands stay untouched
}

TEST_F(MeigaraListTest, SimulationDisplayReadsTheFirstLineOfTheStocksOwnResults) {
  TeisuRec.SimDispFlags = 1;
  SetList({Rec(1301, [](auto& r) { r.ScreenMark = 4; r.SortKey = 3; }), Rec(1302), Rec(1303), Rec(1304)});
  // The path comes from the stock's list index, not its code, and the text goes to disk in
  // Shift-JIS. The lambda returns nothing because the ASSERT macros need a void function.
  auto write = [](int32_t index, const std::string& firstLine) {
    std::string path;
    SimSeisekiFileGet(index, path);
    ASSERT_TRUE(platform::ForceDirectories(WorkFolder));
    ASSERT_TRUE(platform::WriteWholeFile(path, platform::Utf8ToSjis(firstLine + "\r\n買,1\r\n")));
  };
  // A result is taken when its first field is a ＳＩＭ kind and its second is the stock's own code.
  // From this line the sixth field fills column 11 and the last two fill columns 13 and 14. The
  // next two files each break one of the conditions.
  write(1, "ＳＩＭ固定,1301,銘柄1301,1000,300000,24/01/15,累積算出,損切無し,1.25倍,1.3倍");
  write(2, "ＳＩＭ,9999,他の銘柄,1000,300000,24/01/16,累積算出,損切無し,2倍,2倍");
  write(3, "買売記録,1303,銘柄1303,1000,300000,24/01/17,累積算出,損切無し,3倍,3倍");
  ASSERT_TRUE(MeigaraListBuild());
  EXPECT_EQ(Cell(11, 0), "Sim期日");
  EXPECT_EQ(MeigaraGrid.ColWidth(10), 35);
  EXPECT_EQ(Cell(10, 1), "低位");
  EXPECT_EQ(Cell(11, 1), "24/01/15");
  EXPECT_EQ(Cell(12, 1), "");
  EXPECT_EQ(Cell(13, 1), "1.25倍");
  EXPECT_EQ(Cell(14, 1), "1.3倍");
  EXPECT_EQ(Cell(17, 1), "3");
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(Cell(11, row), "") << row;  // other stock, other kind, no file
}

TEST_F(MeigaraListTest, UnitColumnSwitchedToTheLatestCloseStaysOverRebuilds) {
  SetList({Rec(1301, [](auto& r) { r.Jika = 123456; r.Tani = 100; })});
  // Column 9 normally holds the unit. The switch lives in MeigaraListState rather than in the
  // grid, so a build that resets the grid can still pick heading, width and text from it.
  MeigaraListState.JikaColumn = true;
  ASSERT_TRUE(MeigaraListBuild());
  EXPECT_EQ(Cell(9, 0), "　時価");
  EXPECT_EQ(MeigaraGrid.ColWidth(9), 50);
  EXPECT_EQ(Cell(9, 1), "  123,456");
}

// ---- Fai list ------------------------------------------------------------------

TEST_F(MeigaraListTest, FaiListMarksAndHits) {
  struct Case {
    const char* what;
    std::function<void(MeigaraRecordType&)> set;
    std::vector<std::pair<int, std::string>> cells;
    // A shown mark is not always a hit. 4/5年下 and ３段下 count once, and only together; 連続陽線 counts
    // from ５ up; 純資増 counts once per bit. The status words, 低位 and 月足 add nothing.
    int hits;
  } cases[] = {
      {"nothing", {}, {{17, ""}, {28, ""}, {30, ""}}, 0},
      {"both 4/5年下 and ３段下", [](auto& r) { r.FaiFlags1 = 0x30; }, {{17, "○"}, {18, "○"}}, 1},
      {"4/5年下 alone", [](auto& r) { r.FaiFlags1 = 0x10; }, {{17, "○"}, {18, ""}}, 0},
      {"連続陽線 ３", [](auto& r) { r.FaiFlags3 = 2; }, {{28, "３"}}, 0},
      {"連続陽線 ５", [](auto& r) { r.FaiFlags3 = 4; }, {{28, "５"}}, 1},
      {"連続陽線 ６", [](auto& r) { r.FaiFlags3 = 8; }, {{28, "６"}}, 1},
      {"連続陽線 bits 1 and 2", [](auto& r) { r.FaiFlags3 = 6; }, {{28, ""}}, 0},
      {"純資増 both bits", [](auto& r) { r.FaiFlags1 = 3; }, {{30, "３"}}, 2},
      {"純資増 ○", [](auto& r) { r.FaiFlags1 = 1; }, {{30, "○"}}, 1},
      {"warnings never count", [](auto& r) { r.FaiFlags3 = 0x10 | 0x80; }, {{29, "×"}, {34, "×"}}, 0},
      {"every counting mark",
       [](auto& r) {
         // The total of 18 is 2 for the low bits of FaiFlags1, 1 for its 0x30 pair, 1 for 連続陽線 ６,
         // and one for each other bit set here: 3 in ScreenMark, 4 in FaiFlags1, 6 in FaiFlags2
         // and 0x01 in FaiFlags3. The warnings 0x10 and 0x80 add none.
         r.ScreenMark = 0x83;
         r.FaiFlags1 = 0xFF;
         r.FaiFlags2 = 0x3F;
         r.FaiFlags3 = 0x01 | 0x08 | 0x10 | 0x80;
       },
       {{14, "○"}, {26, "○"}, {27, "○"}, {33, ""}},
       18},
      {"suspended and on hold", [](auto& r) { r.Torihiki = 8; r.Jyotai = 8 | 64; }, {{3, "東京"}}, 0},
      {"suspended", [](auto& r) { r.Torihiki = 8; r.Jyotai = 8; }, {{3, "停止"}}, 0},
      {"excluded", [](auto& r) { r.Jyotai = 16 | 1; }, {{3, "除外"}}, 0},
      {"on hold", [](auto& r) { r.Jyotai = 64; }, {{3, "保留"}}, 0},
      {"低位 both", [](auto& r) { r.Flags75 = 4; r.ScreenMark = 4; }, {{11, "◎"}}, 0},
      {"低位 flag only", [](auto& r) { r.Flags75 = 4; }, {{11, "○"}}, 0},
      {"月足 both", [](auto& r) { r.Flags75 = 8 | 16; }, {{12, "◎"}}, 0},
      {"月足 ○", [](auto& r) { r.Flags75 = 16; }, {{12, "○"}}, 0},
  };
  std::vector<MeigaraRecordType> stocks;
  for (size_t i = 0; i < std::size(cases); ++i) stocks.push_back(Rec(uint16_t(1301 + i), cases[i].set));
  SetList(stocks);
  ASSERT_TRUE(FaiListBuild());
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Two header rows come first, so case 0 is in row 2.
    const int row = int(i) + 2;
    for (const auto& [col, text] : cases[i].cells) EXPECT_EQ(Cell(col, row), text) << cases[i].what << " col " << col;
    EXPECT_EQ(Cell(13, row), std::to_string(cases[i].hits)) << cases[i].what;
  }
}

TEST_F(MeigaraListTest, FaiListRowsHeadersAndEntryDate) {
  SetList(PlainStocks(30));
  WriteStockData({DataRec(1301, [](auto& d) { d.FaiKinyuDate = uint16_t(EncodeDay(2024, 1, 15)); })});
  CurMeigaraIndex = 5;
  auto s = FaiListBuild();
  ASSERT_TRUE(s);
  EXPECT_EQ(MeigaraGrid.RowCount(), 32);
  EXPECT_EQ(MeigaraGrid.FixedRows, 2);
  EXPECT_EQ(s.Value().TopRow, 6);
  EXPECT_EQ(Cell(0, 0), " 30");
  EXPECT_EQ(Cell(26, 0), "保合");
  EXPECT_EQ(Cell(26, 1), "最大陽線");
  EXPECT_EQ(Cell(35, 1), "記入");
  EXPECT_EQ(Cell(1, 2), "1301");
  EXPECT_EQ(Cell(0, 2), "  1");
  // The entry date is written without padding the month: 2024, 1, 15 becomes 24, 1, 15 run
  // together. A stock with no date leaves the cell empty.
  EXPECT_EQ(Cell(35, 2), "24115");
  EXPECT_EQ(Cell(35, 3), "");

  // Rebuilding with one stock after thirty checks that the grid shrinks, leaving no rows of the
  // longer list behind.
  SetList(PlainStocks(1));
  ASSERT_TRUE(FaiListBuild());
  EXPECT_EQ(MeigaraGrid.RowCount(), 3);
}

// ---- the pair grid -------------------------------------------------------------

TEST_F(MeigaraListTest, PairGridOf40PairsIs42RowsCappedAt800) {
  // The 42 rows are one header, 40 pairs and one empty row after the last pair. Uncapped, the
  // height would be 43 * 24 + 13 = 1045.
  auto s = SayaGridSetup(ListModeSaya, 40);
  EXPECT_EQ(MeigaraGrid.RowCount(), 42);
  EXPECT_EQ(MeigaraGrid.ColCount(), 27);
  EXPECT_EQ(MeigaraGrid.FixedCols, 3);
  EXPECT_EQ(s.GridHeight, 800);
  EXPECT_EQ(s.ClientHeight, 820);
  EXPECT_EQ(Cell(0, 0), " 40");
  EXPECT_EQ(Cell(19, 0), " 決裁日");
  EXPECT_EQ(MeigaraGrid.ColWidth(26), 0);

  s = SayaGridSetup(ListModeSaya, 5);
  EXPECT_EQ(s.GridHeight, (7 + 1) * 24 + 13);

  struct Case {
    uint8_t mode;
    int col;
    int width;
    std::string head;
  } cases[] = {{ListModeSayaBoli, 19, 65, "  決裁日"}, {ListModeSayaBoli, 26, 45, "Boli比"},
               {ListModeSayaPara, 19, 0, ""},          {ListModeSayaPara, 20, -1, ""},
               {ListModeSayaPara, 22, 50, "パラボリック"}, {ListModeSayaKessai, 26, 50, ""},
               {ListModeSayaStoch, 22, 40, "期間"}};
  // The modes run one after another on the same grid, so a setup must also clear what the last one
  // wrote: column 26 is headed Boli比 under ListModeSayaBoli and has to be empty again under
  // ListModeSayaKessai.
  for (const auto& c : cases) {
    SayaGridSetup(c.mode, 3);
    EXPECT_EQ(MeigaraGrid.ColWidth(c.col), c.width) << int(c.mode) << " " << c.col;
    EXPECT_EQ(Cell(c.col, 0), c.head) << int(c.mode) << " " << c.col;
  }
  // Widths 0..26 plus the default width of the index past the last column.
  s = SayaGridSetup(ListModeSaya, 3);
  EXPECT_EQ(s.GridWidth, 938 + 370 + 64);
}

// ---- the Fai mark toggle -----------------------------------------------------------

class FaiToggleTest : public MeigaraListTest {
 protected:
  // The order matters: the list must be loaded before 1301 can be looked up, and the stock data
  // written before the Fai list is drawn from it. A failed ASSERT in SetUp keeps the test body
  // from running on a wrong index.
  void SetUp() override {
    MeigaraListTest::SetUp();
    ASSERT_TRUE(MeigaraListLoad());
    // Entry of 1301 in the master list, shown in the Fai list.
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == 1301) CurMeigaraIndex = i;
    ASSERT_EQ(MeigaraList[CurMeigaraIndex].Code, 1301);
    WriteStockData({DataRec(1301, [](auto& d) { d.Gakumen = 50; })});
    ASSERT_TRUE(FaiListBuild());
    // The list index counts from 1 and the Fai list has two header rows, so index 1 is row 2.
    row_ = CurMeigaraIndex + 1;
    stock_.FillStock(1301, MeigaraList[CurMeigaraIndex].Slot);  // the row's stock, as the window was drawn
  }
  // The data file is addressed directly by code: the record of 1301 is number 301, at 301 * sizeof
  // d. The code must be 1000 or more and its record must lie within the file. EXPECT is used since
  // ASSERT cannot appear in a function that returns a value.
  MeigaraDataRecordType StoredData(uint16_t code) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), bytes));
    MeigaraDataRecordType d{};
    std::memcpy(static_cast<void*>(&d), bytes.data() + (code - 1000) * sizeof d, sizeof d);
    return d;
  }
  int row_ = 0;
  store::SubjectHolder stock_;
};

TEST_F(FaiToggleTest, SetThenClearSavesBothRecordsAndStampsToday) {
  // A reference into the list, not a copy: the toggle changes the record through it, and the
  // checks below read the same byte.
  uint8_t& flag = MeigaraList[CurMeigaraIndex].FaiFlags2;
  ASSERT_TRUE(FaiFlagToggle(stock_.Subject(), flag, 22, row_, 2));
  EXPECT_EQ(flag & 2, 2);
  EXPECT_EQ(Cell(22, row_), "○");
  EXPECT_EQ(Cell(35, row_), FaiDateText(45000));
  EXPECT_EQ(MasterRec(1301).FaiFlags2 & 2, 2);
  EXPECT_EQ(StoredData(1301).FaiKinyuDate, 45000);
  // The face value written in SetUp must survive, so the save changes the date within the stored
  // record instead of writing a fresh one.
  EXPECT_EQ(StoredData(1301).Gakumen, 50);

  // The clock moves on a day so that the stamp of the clearing can be told from that of the
  // setting; clearing a mark also counts as an entry.
  platform::SetFixedClock(45001);
  ASSERT_TRUE(FaiFlagToggle(stock_.Subject(), flag, 22, row_, 2));
  EXPECT_EQ(flag & 2, 0);
  EXPECT_EQ(Cell(22, row_), "");
  EXPECT_EQ(Cell(35, row_), FaiDateText(45001));
  EXPECT_EQ(MasterRec(1301).FaiFlags2 & 2, 0);
  EXPECT_EQ(StoredData(1301).FaiKinyuDate, 45001);
}

// A Fai toggle writes only the stock of its row: given another stock's
// subject it is refused, and neither the list nor the stock data changes.
TEST_F(FaiToggleTest, ARowShowingAnotherStockIsRefused) {
  const std::string listBefore = velmora_test::DiskBytes(MeigaraListPath());
  const std::string dataBefore = velmora_test::DiskBytes(MeigaraDataPath());
  uint8_t& flag = MeigaraList[CurMeigaraIndex].FaiFlags2;
  // Copied by value, because flag itself would follow any change the toggle made.
  const uint8_t was = flag;
  store::SubjectHolder other;
  other.FillStock(1332);
  const platform::Status st = FaiFlagToggle(other.Subject(), flag, 22, row_, 2);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("1332"), std::string::npos) << st.Text();
  EXPECT_EQ(was, flag);
  EXPECT_TRUE(listBefore == velmora_test::DiskBytes(MeigaraListPath()));
  EXPECT_TRUE(dataBefore == velmora_test::DiskBytes(MeigaraDataPath()));
}

// The mask is cleared only when (flag & mask) == mask; otherwise all its bits are set. Starting
// from 2 with mask 6 the result is 6, where flipping the bits would give 4, and the second toggle
// then gives 0.
TEST_F(FaiToggleTest, AMaskIsSetWholeUnlessEveryBitIsSet) {
  uint8_t& flag = MeigaraList[CurMeigaraIndex].FaiFlags3;
  flag = 2;  // one of the two bits
  ASSERT_TRUE(FaiFlagToggle(stock_.Subject(), flag, 28, row_, 6));
  EXPECT_EQ(flag, 6);
  ASSERT_TRUE(FaiFlagToggle(stock_.Subject(), flag, 28, row_, 6));
  EXPECT_EQ(flag, 0);
}

TEST_F(FaiToggleTest, AFailedSaveLeavesBothRecordsAndTheRowAsTheyWere) {
  std::string listBefore, dataBefore;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), listBefore));
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), dataBefore));
  uint8_t& flag = MeigaraList[CurMeigaraIndex].FaiFlags1;
  const std::string dateCell = Cell(35, row_);
  platform::FailNextCommitApplyAfter(2);  // the first file's changed bytes go, the second's fail
  const platform::Status st = FaiFlagToggle(stock_.Subject(), flag, 19, row_, 0x40);
  // Disarmed before any check, since an ASSERT that fails returns at once and would leave the
  // failure armed for later commits.
  platform::FailNextCommitApplyAfter(-1);
  EXPECT_FALSE(st);
  std::string listAfter, dataAfter;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), listAfter));
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraDataPath(), dataAfter));
  // The first file had already been changed when the second failed, so equal bytes here mean it
  // was put back.
  EXPECT_TRUE(listAfter == listBefore);
  EXPECT_TRUE(dataAfter == dataBefore);
  // The copies in memory must go back too: the flag in the list, the date in MeigaraData and both
  // cells of the row. Otherwise the window would show a mark that is not on disk.
  EXPECT_EQ(flag & 0x40, 0);
  EXPECT_EQ(MeigaraData.FaiKinyuDate, 0);
  EXPECT_EQ(Cell(19, row_), "");
  EXPECT_EQ(Cell(35, row_), dateCell);
}

}  // namespace
}  // namespace lists_test
