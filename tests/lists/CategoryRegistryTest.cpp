// The stock categories: the registry grid, its clicks and bulk commands, the
// category CSV files and the market-segment import.
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ListFixture.h"
#include "lists/CategoryRegistry.h"
#include "lists/ListMakerScreens.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

class KubunRegistryTest : public ListTest {
 protected:
  velmora_test::DialogsAsker asker_;  // the questions go to the scripted dialogs
  // The master list with every category bit spread over three stocks, as the current list.
  void Spread() {
    WriteMaster({Rec(1301, [](auto& r) {
                   r.Hoyu = 1 | 4 | 16 | 64;
                   r.Jyotai = 1;
                   r.Kouho = 8 | 64;
                   r.Trend = 1;
                   r.UserList = 0x55;
                   r.Torihiki = 8 | 128;
                 }),
                 Rec(1302, [](auto& r) {
                   r.Hoyu = 2 | 8 | 32 | 128;
                   r.Kouho = 4 | 128;
                   r.Trend = 2;
                   r.UserList = 0xAA;
                   r.SayaFlag = 1;
                   r.Jyotai = 64;
                 }),
                 Rec(1303, [](auto& r) { r.Jyotai = 8 | 16; })});
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
  }
  std::set<int> AllCols() {
    std::set<int> s;
    for (const auto& c : MeigaraCategories()) s.insert(c.col);
    return s;
  }
};

TEST_F(KubunRegistryTest, TableCoversThirtyColumnsOnce) {
  std::set<int> cols;
  for (const auto& c : MeigaraCategories()) EXPECT_TRUE(cols.insert(c.col).second) << c.col;
  EXPECT_EQ(cols.size(), 30u);
  EXPECT_EQ(*cols.begin(), 6);
  EXPECT_EQ(*cols.rbegin(), 35);
  EXPECT_STREQ(CategoryByCol(12)->msgRegister, "買候補銘柄を\r登録します");
  EXPECT_STREQ(CategoryByCol(30)->msgRelease, "活動銘柄を解除（保留登録）します");
  EXPECT_STREQ(CategoryByCol(21)->promptCaption, "Ｌ ＩのＴＥＸＴ出力");
  EXPECT_STREQ(CategoryByCol(22)->promptCaption, "ＬＯのＴＥＸＴ出力");
  EXPECT_STREQ(CategoryByCol(18)->promptCaption, "ＡのＴＥＸＴ出力");
  EXPECT_STREQ(CategoryByCol(14)->promptCaption, "注目銘柄のＴＥＸＴ出力");
}

TEST_F(KubunRegistryTest, EveryCategoryExportedReadsBackIntoAClearedMasterList) {
  Spread();
  const auto before = ReadMaster();
  // Every exported category: each prompt takes the proposed path.
  std::set<int> bitCols;
  for (const auto& c : MeigaraCategories())
    if (c.fileWord && c.col < 30) bitCols.insert(c.col);
  for (const auto& c : MeigaraCategories())
    if (bitCols.count(c.col))
      dialogs_.Input(KubunCsvFolder() + c.fileWord + DateToYymmdd(45000) + ".CSV");
  ASSERT_TRUE(KubunCsvExport(asker_, bitCols, 45000));
  // Cleared master list.
  auto cleared = before;
  for (auto& r : cleared) {
    r.Hoyu = r.Kouho = r.Trend = r.UserList = r.SayaFlag = 0;
    r.Jyotai &= uint8_t(~1);
  }
  WriteMaster(cleared);
  TextGrid grid;
  MeigaraKubunGridDisp(grid);
  for (const std::string& f : platform::FindFiles(KubunCsvFolder(), "*.CSV")) {
    ASSERT_TRUE(KubunCsvImport(KubunCsvFolder() + f, grid)) << f;
  }
  const auto after = ReadMaster();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Hoyu, before[i].Hoyu) << after[i].Code;
    EXPECT_EQ(after[i].Kouho, before[i].Kouho) << after[i].Code;
    EXPECT_EQ(after[i].Trend, before[i].Trend) << after[i].Code;
    EXPECT_EQ(after[i].UserList, before[i].UserList) << after[i].Code;
    EXPECT_EQ(after[i].SayaFlag, before[i].SayaFlag) << after[i].Code;
    EXPECT_EQ(after[i].Jyotai, before[i].Jyotai) << after[i].Code;
  }
}

TEST_F(KubunRegistryTest, ExportWritesTheKeywordAndLeavesNoFileWithoutMembers) {
  Spread();
  const std::string path = KubunCsvFolder() + "注目銘柄" + DateToYymmdd(45000) + ".CSV";
  dialogs_.Input(path);
  ASSERT_TRUE(KubunCsvExport(asker_, {14}, 45000));
  std::vector<std::string> lines;
  ASSERT_TRUE(platform::ReadTextLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"注目", "1301,銘柄1301"}));
  EXPECT_TRUE(dialogs_.Saw("終了したよ！！"));
  // Nobody is rising in the list: no file.
  for (auto i = 1; i <= MeigaraCount; ++i) MeigaraList[i].Trend = 0;
  const std::string up = KubunCsvFolder() + "上昇銘柄" + DateToYymmdd(45000) + ".CSV";
  // Not even the file of an earlier export that day, which would read back old members.
  ASSERT_TRUE(platform::WriteTextLines(up, {"上昇", "1301,銘柄1301"}));
  dialogs_.Input(up);
  ASSERT_TRUE(KubunCsvExport(asker_, {16}, 45000));
  EXPECT_FALSE(platform::FileExists(up));
  // The active file lists the active stocks; the states list theirs.
  const struct {
    int col;
    std::vector<std::string> members;
  } states[] = {{30, {"1301,銘柄1301"}}, {31, {"1302,銘柄1302"}}, {32, {"1303,銘柄1303"}}, {33, {"1303,銘柄1303"}}};
  for (const auto& s : states) EXPECT_EQ(KubunCsvLines(*CategoryByCol(s.col)), s.members) << s.col;
}

TEST_F(KubunRegistryTest, ExportRefusesAPathOutsideTheCsvFolder) {
  Spread();
  const std::string outside = DataFolder + "注目.CSV";
  dialogs_.Input(outside).Input(KubunCsvFolder() + "../x.CSV");
  ASSERT_TRUE(KubunCsvExport(asker_, {14, 15}, 45000));
  EXPECT_FALSE(platform::FileExists(outside));
  EXPECT_FALSE(platform::FileExists(DataFolder + "x.CSV"));
  EXPECT_TRUE(dialogs_.Saw("ＣＳＶフォルダーの中のファイル名を指定してください。"));
  EXPECT_TRUE(KubunCsvPathAllowed(KubunCsvFolder() + "a.CSV"));
  EXPECT_FALSE(KubunCsvPathAllowed(KubunCsvFolder() + "sub/a.CSV"));
}

TEST_F(KubunRegistryTest, ImportKeywordsAndStates) {
  Spread();
  const std::string path = KubunCsvFolder() + "in.CSV";
  ASSERT_TRUE(platform::ForceDirectories(KubunCsvFolder()));
  TextGrid grid;
  MeigaraKubunGridDisp(grid);
  auto import = [&](std::vector<std::string> lines) {
    ASSERT_TRUE(platform::WriteTextLines(path, lines));
    ASSERT_TRUE(KubunCsvImport(path, grid));
  };
  // A keyword with a trailing comma sets group B.
  import({"グループＢ銘柄,", "1301,銘柄1301", "abc,not a code", "7777,not in the list"});
  EXPECT_TRUE(MasterRec(1301).Hoyu & 64);
  EXPECT_EQ(grid.Cell(19, 1), "グループＢ銘柄");
  EXPECT_EQ(grid.Cell(1, 2), "");
  // A suspension file changes nothing; only the suspended stock shows the mark.
  import({"上場停止", "1301,a", "1303,b"});
  EXPECT_EQ(MasterRec(1301).Jyotai, 1);
  EXPECT_EQ(grid.Cell(33, 1), "");
  EXPECT_EQ(grid.Cell(33, 2), "上場停止");
  // The active file takes the stocks off hold; exclusion and suspension stay.
  import({"活動", "1302,a", "1303,b"});
  EXPECT_EQ(MasterRec(1302).Jyotai, 0);
  EXPECT_EQ(MasterRec(1303).Jyotai, 8 | 16);
  // The current list is rebuilt from its title afterwards.
  EXPECT_EQ(ListTitle, "総銘柄");
}

TEST_F(KubunRegistryTest, GridFillAndClicks) {
  Spread();
  TextGrid grid;
  TeisuRec.MeigaraGroupName[0].Set("成長");
  EXPECT_EQ(KubunGroupCaptions()[0], "Ａ：成長");
  MeigaraKubunGridDisp(grid);
  store::SubjectHolder shown;  // the master list the window was filled from
  shown.FillList(MeigaraListPath());
  EXPECT_EQ(grid.ColCount(), 36);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cell(0, 0), "  3");
  EXPECT_EQ(grid.Cell(6, 1), "保有");
  EXPECT_EQ(grid.Cell(12, 1), "買");
  EXPECT_EQ(grid.Cell(6, 2), "    ");
  EXPECT_EQ(grid.Cell(30, 1), "活動");
  EXPECT_EQ(grid.Cell(31, 2), "保留");
  EXPECT_EQ(grid.Cell(35, 1), "    ");
  EXPECT_EQ(grid.Cell(34, 1), "日経");
  // Header row and the information columns: nothing.
  const auto master = ReadMaster();
  for (auto [c, r] : {std::pair{6, 0}, {3, 1}, {4, 1}, {5, 1}, {40, 1}, {6, 9}}) {
    auto got = KubunGridClick(grid, shown.Subject(), c, r);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got.Value()) << c << "," << r;
  }
  // 保留 on an active stock: held, the active cell emptied, saved.
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 31, 1).Value());
  EXPECT_EQ(MasterRec(1301).Jyotai, 1 | 64);
  EXPECT_EQ(grid.Cell(31, 1), "保留");
  EXPECT_EQ(grid.Cell(30, 1), "");
  // 活動 on a suspended, excluded stock clears all three states.
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 30, 3).Value());
  EXPECT_EQ(MasterRec(1303).Jyotai, 0);
  EXPECT_EQ(grid.Cell(30, 3), "活動");
  // A set category is cleared: the cell emptied by its column's rule.
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 6, 1).Value());
  EXPECT_EQ(MasterRec(1301).Hoyu & 1, 0);
  EXPECT_EQ(grid.Cell(6, 1), "");
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 21, 1).Value());
  EXPECT_EQ(grid.Cell(21, 1), "    ");
  // Click marks.
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 10, 1).Value());
  EXPECT_EQ(grid.Cell(10, 1), "元有");
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 18, 1).Value());
  EXPECT_EQ(grid.Cell(18, 1), "　Ａ");
}

TEST_F(KubunRegistryTest, ClickAfterAnImportTogglesTheStockTheRowShows) {
  Spread();
  const std::string path = KubunCsvFolder() + "in.CSV";
  ASSERT_TRUE(platform::ForceDirectories(KubunCsvFolder()));
  ASSERT_TRUE(platform::WriteTextLines(path, {"注目", "1302,銘柄1302"}));
  TextGrid grid;
  MeigaraKubunGridDisp(grid);
  store::SubjectHolder shown;  // the master list the window was filled from
  shown.FillList(MeigaraListPath());
  ASSERT_TRUE(KubunCsvImport(path, grid));
  ASSERT_EQ(grid.Cell(1, 1), "1302");  // row 1 shows 1302, entry 1 is 1301
  const auto before = ReadMaster();
  ASSERT_TRUE(KubunGridClick(grid, shown.Subject(), 6, 1).Value());
  EXPECT_EQ(MasterRec(1301).Hoyu, before[0].Hoyu) << "the stock of list entry 1 is left alone";
  EXPECT_EQ(MasterRec(1302).Hoyu, before[1].Hoyu | 1);
  EXPECT_EQ(grid.Cell(6, 1), "保有");
  // A row without a stock changes nothing.
  ASSERT_FALSE(KubunGridClick(grid, shown.Subject(), 6, 2).Value());
  EXPECT_EQ(ReadMaster()[1].Hoyu, before[1].Hoyu | 1);
}

// A grid filled from one data folder writes nothing once another is in use:
// the click is refused naming the folder, neither master list changes.
TEST_F(KubunRegistryTest, ClickAfterAFolderChangeIsRefused) {
  Spread();
  TextGrid grid;
  MeigaraKubunGridDisp(grid);
  store::SubjectHolder shown;
  shown.FillList(MeigaraListPath());
  const std::string first = DataFolder, firstList = velmora_test::DiskBytes(MeigaraListPath());
  velmora_test::TempDir other;
  SetDataFolder(other.path());
  WriteMaster({Rec(1301), Rec(1302), Rec(1303)});
  ASSERT_TRUE(MeigaraListLoad());
  const std::string otherList = velmora_test::DiskBytes(MeigaraListPath());
  const auto got = KubunGridClick(grid, shown.Subject(), 6, 1);
  EXPECT_FALSE(got);
  EXPECT_EQ(otherList, velmora_test::DiskBytes(MeigaraListPath()));
  SetDataFolder(first);
  EXPECT_EQ(firstList, velmora_test::DiskBytes(MeigaraListPath()));
}

TEST_F(KubunRegistryTest, BulkCommands) {
  Spread();
  TextGrid grid;
  MeigaraKubunGridDisp(grid);
  // Registering 活動 makes every stock of the list active, suspended ones too.
  dialogs_.Yes();
  ASSERT_TRUE(KubunBulkRun(asker_, KubunBulk::Register, {30}, grid));
  for (const auto& r : ReadMaster()) EXPECT_EQ(r.Jyotai & (8 | 16 | 64), 0) << r.Code;
  // Releasing 活動 puts only the active stocks on hold.
  MeigaraList[3].Jyotai = 8;
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 3));
  dialogs_.Yes();
  ASSERT_TRUE(KubunBulkRun(asker_, KubunBulk::Release, {30}, grid));
  EXPECT_EQ(MasterRec(1301).Jyotai, 1 | 64);
  EXPECT_EQ(MasterRec(1303).Jyotai, 8);
  // 日経: the mark goes into column 0 of the changed rows; No skips the next category.
  dialogs_.Yes().No();
  ASSERT_TRUE(KubunBulkRun(asker_, KubunBulk::Register, {34, 6}, grid));
  EXPECT_EQ(grid.Cell(0, 1), "  1");  // already a member: unchanged
  EXPECT_EQ(grid.Cell(0, 2), "日経");
  EXPECT_TRUE(MasterRec(1302).Torihiki & 128);
  EXPECT_FALSE(MasterRec(1303).Hoyu & 1);
  EXPECT_TRUE(dialogs_.Saw("日経を登録します"));
  EXPECT_TRUE(dialogs_.Saw("保有を登録します"));
  // Clearing over the whole master list, then the list named by its title again.
  ListTitle = "総銘柄";
  dialogs_.Yes();
  ASSERT_TRUE(KubunBulkRun(asker_, KubunBulk::ClearAll, {14}, grid));
  for (const auto& r : ReadMaster()) EXPECT_EQ(r.Kouho & 64, 0) << r.Code;
  EXPECT_TRUE(dialogs_.Saw("注目銘柄を全解除します"));
}

// ---- market segments -------------------------------------------------------------------------------

TEST_F(KubunRegistryTest, SegmentImportSetsMarketAndExchange) {
  WriteMaster({Rec(1301, [](auto& r) { r.Torihiki = 2 | 32; r.Shijo = 64 | 8; }),
               Rec(1302, [](auto& r) { r.Torihiki = 2; r.Shijo = 0; }),
               Rec(1303, [](auto& r) { r.Torihiki = 1 | 16; r.Shijo = 2; }),
               Rec(1304, [](auto& r) { r.Torihiki = 4; r.Shijo = 4; })});
  ASSERT_TRUE(MeigaraListLoad());
  // A missing list is created empty and nothing changes.
  ASSERT_TRUE(SegmentImport());
  EXPECT_TRUE(platform::FileExists(SegmentListPath()));
  EXPECT_EQ(MasterRec(1302).Torihiki, 2);
  ASSERT_TRUE(platform::WriteTextLines(SegmentListPath(), {"h1", "h2", "h3", "1301,a,b,プライム市場",
                                                           "1302,a,b,プライム市場,x", "", "1303,a,b,その他",
                                                           "9999,a,b,グロース市場", "13A4,a,b,グロース市場"}));
  ASSERT_TRUE(SegmentImport());
  EXPECT_EQ(MasterRec(1301).Shijo, 64 | 1);  // 外国 kept
  EXPECT_EQ(MasterRec(1301).Torihiki, 2 | 8);
  EXPECT_EQ(MasterRec(1302).Shijo, 1);
  EXPECT_EQ(MasterRec(1303).Shijo, 0);
  EXPECT_EQ(MasterRec(1303).Torihiki, 1 | 8);
  EXPECT_EQ(MasterRec(1304).Shijo, 4);  // not in the file
  // An imported loan stock passes the exchange tests of the basic calculation.
  MeigaraRecordType r = MasterRec(1302);
  r.Jika = 100;
  MeigaraDataRecordType d{};
  EXPECT_TRUE(KisoEvaluate(r, d, 0).evaluated);
}

}  // namespace
}  // namespace lists_test
