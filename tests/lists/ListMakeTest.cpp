// The list makers over the fixture master list: which codes each keeps, in
// which order, under which title; and what a maker that finds nothing leaves.
#include "FileHelpers.h"
#include "ListFixture.h"
#include "lists/ListMenu.h"
#include "lists/MeigaraSort.h"

namespace lists_test {
namespace {

// One table of makers drives a parameterised test, and single tests cover what the table cannot
// express: fallbacks, capacity, the bar kind, the sort name, reruns and the status sort. SetUp
// writes the master file but leaves the user's two stocks in memory, so a result shows whether a
// maker read the file or worked on the current list. Tests of makers that read the file change
// stocks through WriteMaster, while the signal list tests load or fill MeigaraList first. Results
// are read from the shared globals such as MeigaraList, MeigaraCount and ListTitle, and from the
// recorded dialogs and chart calls.
struct MakerCase {
  const char* name;
  std::function<bool()> make;
  std::vector<int> codes;  // empty: nothing found
  // Compared only when codes is not empty. A case that finds nothing leaves it blank, because the
  // title expected then is the one the user's list had.
  std::string title;
};

// The expected codes follow from the flags in FixtureStocks, so changing one flag there can move
// several rows. For example 1301 and 3001 both have GyosekiKubun 8, but 3001 is suspended and the
// Goukaku row holds 1301 alone. Makers that take an argument are wrapped in a lambda; the Karioki
// lambda also sets ListTitle itself before the call, and that title is the one expected
// afterwards.
std::vector<MakerCase> MakerCases() {
  return {
      {"Goukaku", GoukakuListMake, {1301}, "合格銘柄"},
      {"Zoueki", ZouekiListMake, {2001, 9501}, "増益銘柄"},
      {"KisoGoukaku", KisoGoukakuListMake, {5001, 9001}, "基礎合格銘柄"},
      {"Kurojika", KurojikaListMake, {8306}, "黒字化銘柄"},
      {"Futuu", FutuuListMake, {}, ""},
      {"Syoyu", SyoyuListMake, {1301, 9001}, "保有銘柄"},
      {"Tokyo1buHikinyu", Tokyo1buHikinyuListMake, {1301, 2001, 9001}, "東京１部金融電力以外"},
      {"Tokyo1bu", Tokyo1buListMake, {1301, 2001, 8306, 9001, 9501}, "東京１部銘柄"},
      {"Taisyaku", TaisyakuListMake, {2001}, "貸借銘柄"},
      {"AllTaisyaku", AllTaisyakuListMake, {2001, 5001}, "貸借銘柄"},
      {"Sinyo", SinyoListMake, {2001, 9001}, "信用銘柄"},
      {"Genbutu", GenbutuListMake, {1301, 8306}, "現物銘柄"},
      {"Nikei225", Nikei225ListMake, {2001, 9001}, "日経銘柄"},
      {"Topix", TopixListMake, {5001, 9001}, "ＴＯＰＩＸ銘柄"},
      {"NikeiTopix", NikeiTopixListMake, {2001, 5001, 9001}, "日経Topix銘柄"},
      {"SayaMeigara", SayaMeigaraListMake, {2001, 5001}, "鞘銘柄"},
      {"SayaNikeiTopix", SayaNikeiTopixListMake, {2001, 5001}, "鞘銘柄"},
      {"KakoSyoyu", KakoSyoyuListMake, {3001, 4001}, "過去保有銘柄"},
      {"MotoSyoyu", [] { return MotoSyoyuListMake(1); }, {4001, 8306}, "元保有銘柄"},
      {"GroupA", GroupAListMake, {5001}, "銘柄ＬＡ"},
      {"GroupB", GroupBListMake, {}, ""},
      {"GroupLI", [] { return GroupListMake(3); }, {5001}, "銘柄Ｌに"},
      {"GroupLme", [] { return GroupListMake(10); }, {9501}, "銘柄Ｌめ"},
      {"Yutai1", [] { return YutaiListMake(1); }, {1301}, "優待銘柄1月"},
      {"Yutai12", [] { return YutaiListMake(12); }, {9001}, "優待銘柄12月"},
      {"KaiKoho", KaiKohoListMake, {1301, 9001}, "買候補"},
      {"KaiKohoClean", KaiKohoListClean, {1301, 2001, 9001}, "買候補"},
      {"UriKoho", UriKohoListMake, {2001, 9001}, "売候補"},
      {"Chymoku", ChymokuListMake, {5001}, "注目銘柄"},
      {"Hyoji", HyojiListMake, {5001}, "表示銘柄"},
      {"Jyogai", JyogaiListMake, {4001}, "除外銘柄"},
      {"Yukou", YukouListMake, {1002, 1301, 2001, 5001, 8306, 9001, 9501}, "有効銘柄"},
      {"Katsudou", KatsudouListMake, {1002, 1301, 2001, 5001, 9501}, "活動銘柄"},
      {"Up", UpMeigaraListMake, {1301}, "上昇銘柄"},
      {"Down", DownMeigaraListMake, {2001}, "下降銘柄"},
      {"TK", TKListMake, {1301}, "ＴＫ法"},
      {"Pasket", PasketListMake, {9001}, "Pasket銘柄"},
      {"Quellin", QuellinListMake, {9001}, "Quellin銘柄"},
      {"Morvith", MorvithListMake, {2001}, "Morvith銘柄"},
      {"Katumoku", KatumokuListMake, {9001}, "刮目銘柄"},
      {"Karioki", [] { return (ListTitle = "仮置銘柄", KariokiListMake()); }, {2001}, "仮置銘柄"},
      // the menu makers: market tests first (valid, first section, not finance or power)
      {"PasketTeiiSonota", PasketTeiiSonotaClick, {9001}, "Pasket銘柄Ｓ"},
      {"Pasket30Heikinsita", Pasket30HeikinsitaClick, {}, ""},
      {"Jyujisen", JyujisenClick, {1301}, "十字"},
      {"TenzokoBuy", TenzokoBuyClick, {2001}, "天底買"},
      {"TenzokoSell", TenzokoSellClick, {}, ""},  // only the power company has it
      {"Keitune30", Keitune30Click, {9001}, "経常３０％"},
      {"KindKurojiKa", KindKurojiKaClick, {2001}, "黒字銘柄"},
      {"kindAllgaitou", kindAllgaitouClick, {2001, 9001}, "全該当銘柄"},
      {"SaimuTyouka", SaimuTyoukaClick, {}, ""},
      {"SouMeigara", SouMeigaraClick, {1002, 1301, 2001, 3001, 4001, 5001, 8306, 9001, 9501}, "総銘柄"},
      {"HoryuList", HoryuListClick, {9001}, "保留銘柄"},
      {"DekizuMeigara", DekizuMeigaraClick, {8306}, "出来申さず銘柄"},
      {"JyojyoTeisi", JyojyoTeisiClick, {3001}, "上場停止"},
      {"JyogaiMeigara", JyogaiMeigaraClick, {4001}, "除外銘柄"},
      {"JyogaiOrderList", JyogaiOrderListClick, {2001, 9001, 9501}, "発注銘柄"},
      {"JyiogaiKaiKohoList", JyiogaiKaiKohoListClick, {}, ""},
  };
}

// GoogleTest finds this overload through the argument's type and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const MakerCase& c, std::ostream* os) { *os << c.name; }

// ListTest supplies the fixture and WithParamInterface supplies GetParam. SetUp runs again for
// each case, so no case starts from the list another one made.
class MakerTableTest : public ListTest, public ::testing::WithParamInterface<MakerCase> {};

TEST_P(MakerTableTest, KeepsTheStocksThatPassInCodeOrder) {
  const MakerCase& c = GetParam();
  const bool found = c.make();
  // With nothing found, the state must be what SetUp left: 9501 and 5001, index 2, both titles,
  // and no chart shown. The early return keeps the blank title of such a case from being compared.
  if (c.codes.empty()) {
    EXPECT_FALSE(found);
    // The user's list, title, sub-title and index stay; the user is told.
    EXPECT_EQ(Codes(), (std::vector<int>{9501, 5001}));
    EXPECT_EQ(ListTitle, "ユーザー");
    EXPECT_EQ(ListSubTitle, "副");
    EXPECT_EQ(CurMeigaraIndex, 2);
    EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
    EXPECT_TRUE(shown_.empty());
    return;
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(Codes(), c.codes);
  EXPECT_EQ(ListTitle, c.title);
  // A list is closed by a record with code 9999 just after its last stock, so a maker that
  // shortens the list has to write a new end record as well as the count.
  EXPECT_EQ(MeigaraList[MeigaraCount + 1].Code, 9999);
  EXPECT_FALSE(dialogs_.Saw("該当銘柄が有りません"));
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits or underscores, which also binds any name added to the table.
INSTANTIATE_TEST_SUITE_P(Makers, MakerTableTest, ::testing::ValuesIn(MakerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, SuspendedCandidatesAreLeftOutAndLoseTheirMarkInMemoryOnly) {
  ASSERT_TRUE(KaiKohoListMake());
  // 3001 is suspended: not listed, and the master file keeps its mark.
  EXPECT_EQ(MasterRec(3001).Kouho & 8, 8);
  // Loads the list from the file again, so that the second maker does not start from records the
  // first one may have changed.
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_TRUE(KaiKohoListClean());
  EXPECT_EQ(MasterRec(3001).Kouho & 8, 8);
}

TEST_F(ListTest, OrderListPutsBuyCandidatesFirstAndUnmarkedStocksLast) {
  ASSERT_TRUE(OrderMeigaraListMake());
  // Stops the test here on a wrong count, since the lines below index fixed positions.
  ASSERT_EQ(MeigaraCount, 4);
  std::vector<int> keys;
  for (int32_t i = 1; i <= MeigaraCount; ++i) keys.push_back(MeigaraList[i].SortKey);
  // The keys follow Kouho: 2001 has 4 and gets key 2, 9501 has no mark and gets key 3. The codes
  // of the two stocks sharing key 1 are not compared, so their order is left open.
  EXPECT_EQ(keys, (std::vector<int>{1, 1, 2, 3}));  // 9001 has both marks: key 1
  EXPECT_EQ(MeigaraList[3].Code, 2001);
  EXPECT_EQ(MeigaraList[4].Code, 9501);
  EXPECT_EQ(MeigaraList[5].Code, 9999);
  EXPECT_EQ(ListTitle, "発注銘柄");
}

// TempDatPath is not set here, so there is no saved list to go back to and the maker takes the
// same seven stocks as the Yukou case. The next test sets the path and gets the saved list
// instead.
TEST_F(ListTest, HeldListFallsBackToTheValidStocksWhenNothingIsHeld) {
  WriteMasterNothingHeld();
  EXPECT_TRUE(SyoyuListMake());  // the list changed: the caller shows it
  EXPECT_EQ(ListTitle, "無保有銘柄");
  EXPECT_EQ(Codes(), (std::vector<int>{1002, 1301, 2001, 5001, 8306, 9001, 9501}));
  EXPECT_FALSE(dialogs_.Saw("該当銘柄が有りません"));
}

TEST_F(ListTest, HeldListGivesBackTheListSavedForTheCommandWhenNothingIsHeld) {
  WriteMasterNothingHeld();
  // Builds the user's list again from the rewritten master file, so the list saved on the next
  // line matches the stocks now on disk.
  UserList();
  EXPECT_TRUE(MeigaraListFileSave(TempListPath()));
  // Naming the saved file here is what makes the maker restore it; the file's existence is not
  // enough, as the stale file test shows. The restore uses it up: the file is deleted and the path
  // cleared.
  TempDatPath = TempListPath();
  EXPECT_FALSE(SyoyuListMake());
  EXPECT_EQ(Codes(), (std::vector<int>{9501, 5001}));
  EXPECT_EQ(ListTitle, "ユーザー");
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
  EXPECT_FALSE(platform::FileExists(TempListPath()));
  EXPECT_TRUE(TempDatPath.empty());
}

TEST_F(ListTest, AStaleTempDatIsNeverReadBack) {
  // A scratch file left by some other command (here with other stocks in it).
  WriteMasterNothingHeld();
  ASSERT_TRUE(platform::WriteWholeFile(TempListPath(), std::string(176 * 3, '\x07')));
  EXPECT_TRUE(SyoyuListMake());
  EXPECT_EQ(ListTitle, "無保有銘柄");
  EXPECT_EQ(MeigaraCount, 7);
}

// Clearing bit 8 of Hoyu removes both stocks of the MotoSyoyu case, 4001 and 8306. With argument 0
// the maker then shows no message and does not bring the user's list back; the end record moves to
// position 1.
TEST_F(ListTest, MotoSyoyuSilentFormLeavesAnEmptyList) {
  auto stocks = FixtureStocks();
  for (auto& r : stocks) r.Hoyu &= uint8_t(~8);
  WriteMaster(stocks);
  EXPECT_FALSE(MotoSyoyuListMake(0));
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_EQ(MeigaraList[1].Code, 9999);
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(ListTest, MakersThatShowTheChartDoSoOnTheirFirstStock) {
  // Starts away from 1, so the recorded index proves that the maker moved to the first stock
  // before it called the chart.
  CurMeigaraIndex = 7;
  ASSERT_TRUE(YutaiListMake(12));
  EXPECT_EQ(shown_, (std::vector<int32_t>{1}));
  ASSERT_TRUE(TaisyakuListMake());  // idx: index 1, no chart
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(CurMeigaraIndex, 1);
}

TEST_F(ListTest, TkListLeavesTheBarKindAtDayEvenWhenNothingPasses) {
  CurAshi = AshiType::Week;
  auto stocks = FixtureStocks();
  // 1301 is the one fixture stock with Parabolic set, so nothing passes now. The bar kind still
  // does not go back to Week on this path.
  for (auto& r : stocks) r.Parabolic = 0;
  WriteMaster(stocks);
  EXPECT_FALSE(TKListMake());
  EXPECT_EQ(CurAshi, AshiType::Day);
}

TEST_F(ListTest, SortNameIsClearedByTheSortingMakersAndBackWhenNothingIsFound) {
  ListSortName = "ＰＯＩＮＴ順";
  ASSERT_TRUE(GoukakuListMake());
  EXPECT_EQ(ListSortName, "ＰＯＩＮＴ順");
  ASSERT_TRUE(Nikei225ListMake());
  EXPECT_TRUE(ListSortName.empty());
  ListSortName = "ＰＯＩＮＴ順";
  // No fixture stock is in group B, so the sort name set just above must survive, although
  // Nikei225ListMake cleared it when it found stocks.
  EXPECT_FALSE(GroupBListMake());
  EXPECT_EQ(ListSortName, "ＰＯＩＮＴ順");
}

// ---- signal lists over the current list ------------------------------------------------------

TEST_F(ListTest, QvzHistogramListsAStockOncePerSignalInTheKindsBitOrder) {
  EXPECT_TRUE(MeigaraListLoad());
  // Two signals on 2001, like the 1 | 4 that 1301 has in the fixture, give two entries each. With
  // the monthly bars the same records give none, and the nine loaded stocks stay.
  MeigaraList[3].QvzSignal = 8 | 2;  // 2001: buy, then sell
  CurAshi = AshiType::Day;
  ASSERT_TRUE(QvzHistListMake());
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1301, 2001, 2001}));
  EXPECT_EQ(ListTitle, "ＱＶＺヒストグラム");
  EXPECT_TRUE(MeigaraListLoad());
  CurAshi = AshiType::Month;
  EXPECT_FALSE(QvzHistListMake());
  EXPECT_EQ(MeigaraCount, 9);
}

TEST_F(ListTest, SignalListsStopAtTheListCapacityAndSaySo) {
  // 1,500 stocks with all four daily signals would make 6,000 entries.
  for (int32_t i = 1; i <= 1500; ++i) {
    MeigaraList[i] = Rec(static_cast<uint16_t>(1301 + i), [](auto& r) {
      r.QvzSignal = 1 | 2 | 4 | 8;
      r.SihyoWeek[1] = 64 | 128;
    });
  }
  // The records were written straight into the array, so the count and the end record have to be
  // set before a maker walks the list.
  ListEndAt(1500);
  ASSERT_TRUE(QvzHistListMake());
  EXPECT_EQ(MeigaraCount, ListCapacity);
  EXPECT_EQ(MeigaraList[ListCapacity + 1].Code, 9999);
  // Each stock fills four entries, so entry 4k belongs to code 1301 + k. Entry 5,500 is the last
  // of stock 1,375, code 2676, and the cut falls exactly between two stocks.
  EXPECT_EQ(MeigaraList[ListCapacity].Code, 1301 + 1375);  // 1,375 stocks x 4
  EXPECT_TRUE(dialogs_.Saw("上限"));
  // 3,000 stocks with both weekly ratio signals would make 6,000.
  for (int32_t i = 1; i <= 3000; ++i)
    MeigaraList[i] = Rec(static_cast<uint16_t>(1301 + i), [](auto& r) { r.SihyoWeek[1] = 64 | 128; });
  ListEndAt(3000);
  // Without this the message from the first maker could satisfy the check on the second.
  dialogs_.Clear();
  ASSERT_TRUE(WeekVolumeRatioListMake());
  EXPECT_EQ(MeigaraCount, ListCapacity);
  EXPECT_TRUE(dialogs_.Saw("上限"));
}

TEST_F(ListTest, WeekRatioListWithNothingKeepsTheListAndItsCount) {
  const auto before = Codes();
  EXPECT_FALSE(WeekVolumeRatioListMake());
  EXPECT_EQ(Codes(), before);
  EXPECT_EQ(MeigaraCount, 2);  // a count of stocks, not of file bytes
  EXPECT_EQ(ListTitle, "ユーザー");
  // The path is relative, so this looks in the working directory and not in the data folder.
  EXPECT_FALSE(platform::FileExists("TempFile.Dat"));
}

TEST_F(ListTest, WeekRatioListTakesTheWeeklyBarsAndListsBothSignals) {
  EXPECT_TRUE(MeigaraListLoad());
  ASSERT_TRUE(WeekVolumeRatioListMake());
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 1301}));
  EXPECT_EQ(CurAshi, AshiType::Week);
  EXPECT_EQ(ListTitle, "週足出来高加重平均レシオ");
}

TEST_F(ListTest, QvzSignalFilterAppendsItsSuffixOrGivesTheTitleBack) {
  EXPECT_TRUE(MeigaraListLoad());
  ListTitle = "総銘柄";
  QvzSignalKind = 4;
  ASSERT_TRUE(QvzSignalListFilter());
  EXPECT_EQ(Codes(), (std::vector<int>{1301}));
  EXPECT_EQ(ListTitle, "総銘柄 売ＱＶＺヒスト");
  // Filters the list already narrowed to 1301, whose signals are 1 | 4, so kind 2 finds nothing.
  // The title keeps its first suffix and gains no second one. The single dialog also shows that
  // the successful filter before it was silent.
  QvzSignalKind = 2;
  EXPECT_FALSE(QvzSignalListFilter());
  EXPECT_EQ(ListTitle, "総銘柄 売ＱＶＺヒスト");
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].caption, "買ＱＶＺ");
}

TEST_F(ListTest, ThreePointChargeNarrowsTheRebuiltListAndShowsIt) {
  ListTitle = "有効銘柄";
  ASSERT_TRUE(KaiSantenChargeListMake());
  // Neither stock is in the user's list that was in memory, so the maker must have rebuilt the
  // list named by ListTitle before narrowing it.
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 2001}));
  EXPECT_EQ(ListTitle, "買３点チャージ");
  EXPECT_EQ(PrevListTitle, "有効銘柄");
  EXPECT_EQ(TeisuRec.SantenSignDisp, 1);
  EXPECT_EQ(shown_.size(), 1u);
  // Nothing with 売フィーバー: the list before, under its own title.
  ListTitle = "有効銘柄";
  YukouListMake();
  EXPECT_FALSE(UriFeverListMake());
  EXPECT_EQ(ListTitle, "有効銘柄");
  EXPECT_EQ(MeigaraCount, 7);
  // The kind stays at the one just tried, even though the list and title went back.
  EXPECT_EQ(SantenChargeKind, 4);
}

// ---- the rerun -----------------------------------------------------------------------------------

TEST_F(ListTest, RerunMakesTheListItsTitleNames) {
  const struct {
    std::string title;
    std::vector<int> codes;
  } cases[] = {
      {"保有銘柄", {1301, 9001}},
      {"合格銘柄", {1301}},
      {"銘柄ＬＡ", {5001}},
      {"銘柄Ｌめ", {9501}},
      {"刮目銘柄", {9001}},
      {"総銘柄", {1002, 1301, 2001, 3001, 4001, 5001, 8306, 9001, 9501}},
      {"買３点チャージ", {1002, 1301, 2001, 5001, 8306, 9001, 9501}},  // not a rerun title: valid stocks
  };
  for (const auto& c : cases) {
    // Only the title is set; the list in memory is still the one from the case before. The rerun
    // must therefore choose its maker by the title alone.
    ListTitle = c.title;
    MeigaraListRerun();
    EXPECT_EQ(Codes(), c.codes) << c.title;
  }
}

TEST_F(ListTest, RerunComparesGroupNamesAsTheyAreNowAndGroupsBeforeUserLists) {
  ListTitle = "銘柄ＬＡ";
  // Once group A has a new name, the old title matches nothing and the rerun falls back to the
  // valid stocks.
  TeisuRec.MeigaraGroupName[0].Set("長期");
  MeigaraListRerun();
  EXPECT_EQ(ListTitle, "有効銘柄");
  // A user list named like group A: group A's maker runs.
  TeisuRec.MeigaraGroupName[10].Set("長期");
  ListTitle = "長期";
  MeigaraListRerun();
  EXPECT_EQ(Codes(), (std::vector<int>{5001}));
}

// ---- the status order ------------------------------------------------------------------------------

TEST_F(ListTest, StatusOrderPutsAttentionThenHeldAndFormerlyHeldLastEachInCodeOrder) {
  const std::vector<MeigaraRecordType> v = {
      Rec(7001, [](auto& r) { r.Hoyu = 8; }),    Rec(2002, [](auto& r) { r.Hoyu = 1; }),
      Rec(6001),                                  Rec(1305, [](auto& r) { r.Hoyu = 1; }),
      Rec(9002, [](auto& r) { r.Flags59 = 8; }), Rec(4002, [](auto& r) { r.Hoyu = 2; }),
  };
  for (size_t i = 0; i < v.size(); ++i) MeigaraList[int32_t(i) + 1] = v[i];
  ListEndAt(int32_t(v.size()));
  // The input is out of code order on purpose. Flags59 8 puts 9002 first and Hoyu 8 puts 7001
  // last, with the rest between them.
  MeigaraJyotaiSort(MeigaraCount, 1);
  EXPECT_EQ(Codes(), (std::vector<int>{9002, 1305, 2002, 4002, 6001, 7001}));
  // Argument 0 swaps the two ends but is no plain reversal: 1305, 2002, 4002 and 6001 keep their
  // ascending order.
  MeigaraJyotaiSort(MeigaraCount, 0);
  EXPECT_EQ(Codes(), (std::vector<int>{7001, 1305, 2002, 4002, 6001, 9002}));
}

}  // namespace
}  // namespace lists_test
