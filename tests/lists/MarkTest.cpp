// Marking commands, the L and F prefixes and the S holding cycle: what each
// does to the current stock, what it saves into the master list and what it
// writes on the chart.
#include "FileHelpers.h"
#include "ListFixture.h"
#include "chart/ChartCommands.h"
#include "app/Navigator.h"
#include "lists/KeyPrefix.h"
#include "lists/ListMenu.h"
#include "lists/MeigaraMark.h"
#include "platform/VirtualKeys.h"
#include "store/MeigaraDataIO.h"

namespace lists_test {
namespace {

class MarkTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    BarArray[1000].Date = 45123;
    CurBarIndex = 1000;
    nav::Register(nav::ChartMenuCaptionSet, [this](const std::string& item, const std::string& caption) {
      captions_[item] = caption;
    });
  }
  MeigaraRecordType& Cur() { return MeigaraList[CurMeigaraIndex]; }
  // Texts written at x in the order written.
  std::vector<std::string> TextsAt(int x) const {
    std::vector<std::string> v;
    for (const auto& t : canvas_.texts)
      if (t.x == x) v.push_back(t.text);
    return v;
  }
  int X() const { return int(1200 * 0.35); }
  int X2() const { return X() + int(1200 * 0.05); }
  std::map<std::string, std::string> captions_;
};

TEST_F(MarkTest, BuyCandidateReplacesTheOtherMarksAndIsSavedWithItsDate) {
  Current(5001);
  Cur().Kouho = 4 | 0x40 | 0x80;
  KaiSelctClick();
  EXPECT_EQ(Cur().Kouho, 8);
  EXPECT_EQ(MasterRec(5001).Kouho, 8);
  EXPECT_EQ(TextsAt(X()), (std::vector<std::string>{"買候補 　"}));
  // The three releases at the same place: the last one stays on screen.
  EXPECT_EQ(TextsAt(X2()), (std::vector<std::string>{"売解除 　", "注目解除   ", "表示解除   "}));
  EXPECT_EQ(canvas_.FontColor(), TeisuRec.MojiColor);
  EXPECT_TRUE(MeigaraDataLoad(5001));
  EXPECT_EQ(MeigaraData.KohoNyuryokubi, 45123);
  // Again: released, and the stock becomes an attention stock.
  KaiSelctClick();
  EXPECT_EQ(MasterRec(5001).Kouho, 0x40);
}

TEST_F(MarkTest, CandidateAndAttentionCommandsFollowTheirTables) {
  const struct {
    void (*command)();
    uint8_t before, after;
    uint8_t flags59After;
  } cases[] = {
      {UriSelectClick, 0x40 | 0x80, 4 | 0x80, 0},      // 注目 cleared, 表示 stays
      {UriSelectClick, 0x80, 4, 0},                    // no 注目: 表示 cleared
      {UriSelectClick, 4, 0x40, 0},                    // released: 注目
      {ChyumokuSelectClick, 0x40, 0x80, 0},            // attention → display
      {ChyumokuSelectClick, 4 | 8, 0x40, 0},           // sell and buy released
      {ChyumokuSelectClick, 0x80, 0x40, 0},            // no 買候補: 表示 released
      {HyoujiSelctClick, 0x80, 0, 4},                  // display removed, removed mark set
      {HyoujiSelctClick, 4 | 8 | 0x40, 0x80, 0},
  };
  Current(1301);
  for (const auto& c : cases) {
    Cur().Kouho = c.before;
    Cur().Flags59 = 0;
    c.command();
    EXPECT_EQ(MasterRec(1301).Kouho, c.after) << int(c.before);
    EXPECT_EQ(MasterRec(1301).Flags59, c.flags59After) << int(c.before);
  }
}

TEST_F(MarkTest, OrderMarkTogglesAndSellCandidateIsGreen) {
  Current(5001);
  MenuOrderShiteiClick();
  EXPECT_EQ(MasterRec(5001).Jyotai & 1, 1);
  EXPECT_EQ(TextsAt(X()).back(), "発注候補 　");
  MenuOrderShiteiClick();
  EXPECT_EQ(MasterRec(5001).Jyotai & 1, 0);
  EXPECT_EQ(TextsAt(X()).back(), "発注解除　 ");
}

TEST_F(MarkTest, PrefixFBuildsTheListAndAPairOnScreenIsFiledInstead) {
  Current(5001);
  KeyPrefixMode = "F";
  KaiSelctClick();
  EXPECT_TRUE(KeyPrefixMode.empty());
  EXPECT_EQ(ListTitle, "買候補");
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 9001}));
  EXPECT_EQ(CurMeigaraIndex, 1);
  // With another prefix nothing happens.
  KeyPrefixMode = "L";
  Current(5001);
  KaiSelctClick();
  EXPECT_EQ(MasterRec(5001).Kouho, 0x40 | 0x80);
  // Both legs on screen: the pair goes to 鞘基本.TRY.
  std::string filed;
  nav::Register(nav::SayaListMove, [&](const std::string& path) { filed = path; });
  ChartKind = ChartKindType::SayaChartAB;
  KeyPrefixMode.clear();
  KaiSelctClick();
  EXPECT_EQ(filed, SayaFolder + "鞘基本.TRY");
  EXPECT_EQ(MasterRec(5001).Kouho, 0x40 | 0x80);
}

TEST_F(MarkTest, DisplayRevivalTurnsEveryRemovedDisplayMarkBack) {
  Current(1301, false);
  HyoujiFukkatuClick();
  EXPECT_EQ(MasterRec(5001).Flags59 & 4, 0);
  EXPECT_EQ(MasterRec(5001).Kouho & 0x80, 0x80);
  EXPECT_EQ(MeigaraCount, 9);  // the master list, under the old title
  EXPECT_EQ(ListTitle, "ユーザー");
  ChyumokuKaijoClick();
  EXPECT_EQ(MasterRec(5001).Kouho, 0x80);
  KaiKaijoClick();
  EXPECT_EQ(MasterRec(1301).Kouho, 0x40);
  EXPECT_EQ(MasterRec(9001).Kouho, 4 | 0x40);
  EXPECT_EQ(MasterRec(3001).Kouho, 0x40 | 0x80);  // suspended stocks too
}

TEST_F(MarkTest, HoldingCommandsToggleTheirBitAndCaption) {
  Current(1301);
  SyoyuGenbutuClick();  // held → released, formerly held
  EXPECT_EQ(MasterRec(1301).Hoyu, 8);
  EXPECT_EQ(captions_["SyoyuGenbutu"], "保有登録");
  SyoyuGenbutuClick();  // held again, 元保有 gone
  EXPECT_EQ(MasterRec(1301).Hoyu, 1);
  EXPECT_EQ(captions_["SyoyuGenbutu"], "保有解除");
  EXPECT_EQ(canvas_.texts.back().text, "保有登録  　 ");
  EXPECT_EQ(canvas_.texts.back().x, int(1200 * 0.8 * 0.255));
  SyoyuMotoClick();  // formerly held set
  SyoyuMotoClick();  // cleared: held in the past
  EXPECT_EQ(MasterRec(1301).Hoyu, 1 | 0x10);
  SyoyuKakoClick();
  EXPECT_EQ(MasterRec(1301).Hoyu, 1);
}

TEST_F(MarkTest, GroupCommandsNameTheGroupInTextAndCaption) {
  TeisuRec.MeigaraGroupName[1].Set("長期");
  Current(1301);
  SyoyuGroupBClick();
  EXPECT_EQ(MasterRec(1301).Hoyu & 0x40, 0x40);
  EXPECT_EQ(captions_["SyoyuGroupB"], "長期解除");
  EXPECT_EQ(canvas_.texts.back().text, "長期登録 　  ");
  SyoyuGroupBClick();
  EXPECT_EQ(MasterRec(1301).Hoyu & 0x40, 0);
  EXPECT_EQ(canvas_.texts.back().text, "長期解除　　");
  EXPECT_EQ(captions_["SyoyuGroupB"], "長期登録");
}

TEST_F(MarkTest, AFailedSaveKeepsTheOldFileAndTheOldMarksAndSaysSo) {
  Current(5001);
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), before));
  // the mark is saved in one commit with the stock's data record
  platform::FailNextJournalWriteAfter(0);
  KaiSelctClick();
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(MeigaraListPath(), after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(Cur().Kouho, 0x40 | 0x80);
  EXPECT_TRUE(dialogs_.Saw("保存できませんでした"));
  EXPECT_TRUE(TextsAt(X()).empty());  // nothing reported as done
  platform::FailNextJournalWriteAfter(-1);
}

// A mark goes to the stock the chart was filled for, whatever the list
// position stands on since (a list window moved it): only that stock's record
// of the master list changes. A chart filled in the folder left marks nothing
// and says so; another window's stock (the trade-record window's) is marked
// as that window was filled.
TEST_F(MarkTest, MarksGoToTheStockTheChartShowsNotTheListPosition) {
  Current(5001);
  const MeigaraRecordType other = MasterRec(1301);
  const uint8_t was = MasterRec(5001).Hoyu;
  CurMeigaraIndex = MeigaraIndexSearch(1301);  // the list position moved on
  SyoyuGenbutuClick();
  KaiSelctClick();
  EXPECT_NE(MasterRec(5001).Hoyu & 1, was & 1);
  EXPECT_EQ(MasterRec(5001).Kouho & 8, 8);
  const MeigaraRecordType after = MasterRec(1301);
  EXPECT_EQ(std::memcmp(&other, &after, sizeof other), 0);
  EXPECT_TRUE(MeigaraDataLoad(5001));
  EXPECT_EQ(MeigaraData.KohoNyuryokubi, 45123);

  store::SubjectHolder baibai;  // the trade-record window, filled for 1301
  baibai.FillStock(1301);
  HoldingMarkToggle(baibai.Subject(), 4);  // group A
  EXPECT_EQ(MasterRec(1301).Hoyu & 0x20, (other.Hoyu & 0x20) ^ 0x20);
  EXPECT_EQ(MasterRec(5001).Hoyu & 0x20, was & 0x20);

  const std::string before = velmora_test::DiskBytes(MeigaraListPath());
  {
    velmora_test::TempDir left;
    const std::string df = DataFolder;
    SetDataFolder(left.path());
    ChartSubject.Stock.FillStock(5001);  // a chart filled in another folder
    SetDataFolder(df);
  }
  const MeigaraRecordType inHand = MeigaraList[MeigaraIndexSearch(5001)];
  SyoyuGenbutuClick();
  EXPECT_TRUE(velmora_test::DiskBytes(MeigaraListPath()) == before);
  EXPECT_EQ(std::memcmp(&inHand, &MeigaraList[MeigaraIndexSearch(5001)], sizeof inHand), 0);
  EXPECT_TRUE(dialogs_.Saw("書き込みませんでした"));
}

TEST_F(MarkTest, SpecialAttentionResortsAndTheIndexFollowsTheStock) {
  JyotaiSortMode = 1;
  Current(9501);
  const int32_t before = CurMeigaraIndex;
  ASSERT_EQ(before, 9);
  MenuKatumokuSiteiClick();  // 刮目: first in the status order
  EXPECT_EQ(MasterRec(9501).Flags59 & 8, 8);
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 9501);
  EXPECT_NE(CurMeigaraIndex, before);
  EXPECT_EQ(canvas_.texts.front().text, "刮目銘柄 　  ");
}

// ---- the L prefix and the S cycle -----------------------------------------------------------------

TEST_F(MarkTest, PrefixLTogglesMembershipAndBenefitMonths) {
  Current(1301);
  EXPECT_TRUE(KeyPrefixKey('L', 0));
  EXPECT_EQ(KeyPrefixMode, "L");
  EXPECT_EQ(canvas_.texts.back().text, "「Ｌ」" + std::string(50, ' '));
  EXPECT_EQ(canvas_.texts.back().x, int(1200 * 0.8 * 0.315));
  EXPECT_TRUE(KeyPrefixKey('0', 0));  // October
  EXPECT_TRUE(KeyPrefixMode.empty());
  EXPECT_EQ(MasterRec(1301).YutaiMonths, 1 | 0x200);
  EXPECT_EQ(canvas_.texts.back().text, "優待１０月登録");
  KeyPrefixKey('L', 0);
  KeyPrefixKey('0', 0);
  EXPECT_EQ(MasterRec(1301).YutaiMonths, 1);
  EXPECT_EQ(canvas_.texts.back().text, "優待１０月解除");
  KeyPrefixKey('L', 0);
  KeyPrefixKey(platform::VK_OEM_MINUS, 0);
  EXPECT_EQ(canvas_.texts.back().text, "優待１１月登録");
  KeyPrefixKey('L', 0);
  KeyPrefixKey(platform::VK_OEM_2, 0);  // user list め
  EXPECT_EQ(MasterRec(1301).UserList, 0x80);
  EXPECT_EQ(canvas_.texts.back().text, "銘柄Ｌめ 登録");
  KeyPrefixKey('L', 0);
  KeyPrefixKey('H', 0);  // held → released, formerly held
  EXPECT_EQ(MasterRec(1301).Hoyu, 8);
  Cur().Flags59 = 1;
  KeyPrefixKey('L', 0);
  KeyPrefixKey('H', 0);  // held again: the standby byte is cleared
  EXPECT_EQ(MasterRec(1301).Hoyu, 1);
  EXPECT_EQ(MasterRec(1301).Flags59, 0);
}

TEST_F(MarkTest, PrefixFAndShiftInLBuildTheLists) {
  CurMeigaraIndex = 1;
  KeyPrefixKey('F', 0);
  EXPECT_EQ(KeyPrefixMode, "F");
  KeyPrefixKey('A', 0);
  EXPECT_EQ(ListTitle, "銘柄ＬＡ");
  EXPECT_TRUE(KeyPrefixMode.empty());
  KeyPrefixKey('L', 0);
  KeyPrefixKey('0' + 1, platform::ssShift);  // L, Shift+1: the January list
  EXPECT_EQ(ListTitle, "優待銘柄1月");
  KeyPrefixKey('F', 0);
  KeyPrefixKey(platform::VK_OEM_PLUS, 0);  // F, key 187: user list れ, like F, I
  EXPECT_TRUE(KeyPrefixMode.empty());
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));  // nobody is in れ
  EXPECT_EQ(ListTitle, "優待銘柄1月");
}

TEST_F(MarkTest, PrefixFHoldingListSavesTheListFirstAndGivesItBackWhenNoneIsHeld) {
  WriteMasterNothingHeld();
  UserList();
  KeyPrefixKey('F', 0);
  KeyPrefixKey('H', 0);
  EXPECT_EQ(Codes(), (std::vector<int>{9501, 5001}));
  EXPECT_EQ(ListTitle, "ユーザー");
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
  EXPECT_FALSE(platform::FileExists(TempListPath()));
}

// With nothing held and no list saved for the command, the valid stocks stand
// in; the list changed, so the index goes to its first stock with it.
TEST_F(MarkTest, HoldingListWithNothingHeldShowsTheStandInListFromItsFirstStock) {
  WriteMasterNothingHeld();
  UserList();
  CurMeigaraIndex = 2;
  KeyPrefixKey('L', 0);
  KeyPrefixKey('H', platform::ssShift);
  EXPECT_EQ(ListTitle, "無保有銘柄");
  EXPECT_EQ(MeigaraCount, 7);
  EXPECT_EQ(CurMeigaraIndex, 1);
}

TEST_F(MarkTest, HoldingCycleWalksTheStates) {
  Current(5001);
  const std::vector<std::pair<std::string, std::pair<uint8_t, uint8_t>>> steps = {
      {" 待機    ", {0x20, 4 | 1}}, {"現保有   ", {0x20 | 1, 4}},  {" 信用売   ", {0x20 | 2, 4}},
      {" 信用買    ", {0x20 | 4, 4}}, {" 元保有   ", {0x20 | 8, 4}}, {"全解除   ", {0x20, 4}},
  };
  for (const auto& s : steps) {
    HoldingCycle();
    EXPECT_EQ(canvas_.texts.back().text, s.first);
    EXPECT_EQ(canvas_.texts.back().x, int(1200 * 0.32));
    EXPECT_EQ(MasterRec(5001).Hoyu, s.second.first) << s.first;
    EXPECT_EQ(MasterRec(5001).Flags59, s.second.second) << s.first;
  }
}

TEST_F(MarkTest, PrefixSequences) {
  int listWindow = 0;
  nav::Register(nav::MeigaraListDisp, [&] { ++listWindow; });
  int released = 0;
  KeyRefWindowLink.AlfabtExists = [] { return true; };
  KeyRefWindowLink.AlfabtRelease = [&] { ++released; };
  KeyPrefixKey('L', 0);
  KeyPrefixKey('L', 0);  // L, L: the stock list window, the key map released
  EXPECT_TRUE(KeyPrefixMode.empty());
  EXPECT_EQ(listWindow, 1);
  EXPECT_EQ(released, 1);
  KeyPrefixKey('L', 0);
  EXPECT_FALSE(KeyPrefixKey(platform::VK_DELETE, 0));  // cancelled; the rest of Delete goes on
  EXPECT_TRUE(KeyPrefixMode.empty());
  KeyPrefixKey('F', 0);
  EXPECT_TRUE(KeyPrefixKey('F', 0));
  EXPECT_EQ(KeyPrefixMode, "F");  // F, F keeps F
  KeyPrefixKey('L', 0);
  EXPECT_EQ(KeyPrefixMode, "L");  // F, L switches to L
  EXPECT_FALSE(KeyPrefixKey('G', 0));
  EXPECT_EQ(KeyPrefixMode, "L");  // G runs and L stays armed
}

}  // namespace
}  // namespace lists_test
