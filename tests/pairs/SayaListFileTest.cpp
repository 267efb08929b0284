// The pair-list file commands of the spread chart without a window: deleting
// the current pair, emptying a list, moving a pair to another list, the F and
// L prefixes on the move keys, opening a chosen file and the held-pairs view.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "SayaShownPair.h"
#include "RecordingCanvas.h"
#include "SayaFixture.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "chart/ChartLin.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaCmd.h"
#include "lists/MeigaraSayaList.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaListFile.h"
#include "platform/Files.h"

namespace {

using saya_test::SayaStoreTest;

// Answers queued in order; every question and message is recorded.
struct QueueAsker : platform::Asker {
  std::deque<bool> yes;
  std::deque<std::optional<std::string>> files;
  std::vector<std::string> asked, told;
  bool YesNo(const std::string& q, const std::string& caption) override {
    asked.push_back(caption.empty() ? q : caption + "|" + q);
    if (yes.empty()) {
      ADD_FAILURE() << "unexpected question: " << q;
      return false;
    }
    const bool a = yes.front();
    yes.pop_front();
    return a;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string& folder, const std::string&) override {
    asked.push_back("open:" + folder);
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  void Inform(const std::string& t, const std::string&) override { told.push_back(t); }
  void Warn(const std::string& t, const std::string&) override { told.push_back(t); }
};

class SayaListFileTest : public SayaStoreTest {
 protected:
  velmora_test::RecordingCanvas canvas{1200, 800};
  QueueAsker ask;
  void SetUp() override {
    SayaStoreTest::SetUp();
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    ChartCanvas = &canvas;
    const std::vector<MeigaraRecordType> stocks = {saya_test::Stock(1301, "潮見", 1, 100),
                                                    saya_test::Stock(1332, "白浜", 2, 100),
                                                    saya_test::Stock(2001, "日穀", 3, 100),
                                                    saya_test::Stock(2002, "日晴", 4, 100)};
    saya_test::WriteStore({}, stocks);
    CurrentList(stocks);
    for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].RecNo = uint16_t(i);
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    SayaStoreTest::TearDown();
  }
  static std::string PathOf(const std::string& name) { return SayaFolder + name + ".TRY"; }
  // Writes a list file and leaves it open in memory.
  static void Open(const std::string& name, const std::vector<int32_t>& codes, const std::string& path = "") {
    SayaListPath = path.empty() ? PathOf(name) : path;
    SayaListClear(0, 50);
    for (size_t i = 0; i < codes.size(); ++i) {
      SayaListTable[int32_t(i) + 1].PairCode = codes[i];
      SayaListTable[int32_t(i) + 1].Number = int32_t(i) + 1;
    }
    SayaListCount = int32_t(codes.size());
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    SayaListName = name;
    saya_test::ShowPair(1);
  }
  // The pairs a list file holds, read as the loader reads them.
  static std::vector<int32_t> CodesIn(const std::string& path) {
    const std::string keepPath = SayaListPath;
    const int32_t keepCount = SayaListCount;
    std::vector<SayaPairRecordType> keep(size_t(keepCount + 2));
    for (int32_t i = 0; i <= keepCount + 1; ++i) keep[size_t(i)] = SayaListTable[i];
    SayaListPath = path;
    SayaListClear(0, 50);
    EXPECT_TRUE(SayaListLoad());
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= SayaListCount; ++i) out.push_back(SayaListTable[i].PairCode);
    SayaListPath = keepPath;
    SayaListCount = keepCount;
    for (int32_t i = 0; i <= keepCount + 1; ++i) SayaListTable[i] = keep[size_t(i)];
    return out;
  }
  static std::vector<int32_t> CodesInMemory() {
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= SayaListCount; ++i) out.push_back(SayaListTable[i].PairCode);
    return out;
  }
  bool Wrote(const std::string& fragment) const {
    for (const auto& t : canvas.texts)
      if (t.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  static uint8_t SayaFlagOf(int32_t code) { return MeigaraList[MeigaraIndexFind(code)].SayaFlag; }
  static uint8_t HoyuOf(int32_t code) { return MeigaraList[MeigaraIndexFind(code)].Hoyu; }
};

// ---- deleting the current pair -------------------------------------------------------

TEST_F(SayaListFileTest, DeletingAPairKeepsTheIndexOrGoesBackToTheFirst) {
  struct Case {
    int32_t count, index, wantIndex;
  } cases[] = {{5, 3, 3}, {5, 5, 1}, {2, 1, 1}};
  for (const Case& c : cases) {
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < c.count; ++i) codes.push_back(13012001 + i);
    Open("鞘任意", codes);
    saya_test::ShowPair(c.index);
    ask.yes = {true, true};
    ASSERT_TRUE(SayaPairDel(ask));
    std::vector<int32_t> want = codes;
    want.erase(want.begin() + (c.index - 1));
    EXPECT_EQ(CodesIn(PathOf("鞘任意")), want) << c.count << "/" << c.index;
    EXPECT_EQ(CodesInMemory(), want);
    EXPECT_EQ(CurSayaIndex, c.wantIndex) << c.count << "/" << c.index;
    EXPECT_TRUE(Wrote("鞘ＰＡＩＲ " + std::to_string(c.index) + "：" + std::to_string(codes[size_t(c.index - 1)]) +
                      " 削除 しました。"));
  }
  // the delete caption and text, then the second question
  ASSERT_GE(ask.asked.size(), 2u);
  EXPECT_EQ(ask.asked[ask.asked.size() - 2],
            "鞘ＰＡＩＲ 1：13012001 削除|この鞘ＰＡＩＲを\r\r鞘リスト 「" + PathOf("鞘任意") + "」から削除します。");
}

TEST_F(SayaListFileTest, DeletingTheOnlyPairRemovesTheFileOnlyInsideThePairFolder) {
  Open("鞘任意", {13011332});
  ask.yes = {true, true};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_FALSE(platform::FileExists(PathOf("鞘任意")));
  EXPECT_TRUE(Wrote("鞘銘柄がありません。"));
  EXPECT_EQ(SayaListCount, 0);

  // a list opened by dialog elsewhere is written empty, never removed
  const std::string outside = DataFolder + "外部/手元.TRY";
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "外部"));
  Open("手元", {13011332}, outside);
  ask.yes = {true, true};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_TRUE(platform::FileExists(outside));
  EXPECT_TRUE(CodesIn(outside).empty());
  // a path that climbs out of the pair folder counts as elsewhere
  const std::string climbing = SayaFolder + "../外部/手元2.TRY";
  Open("手元2", {13011332}, climbing);
  ask.yes = {true, true};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_TRUE(platform::FileExists(climbing));
}

TEST_F(SayaListFileTest, DeletingFromTheHeldListClearsTheLegMarksOnly) {
  for (int32_t code : {1301, 1332, 2001, 2002}) MeigaraList[MeigaraIndexFind(code)].SayaFlag = 2;
  Open("鞘保有", {13011332, 20012002});
  ask.yes = {true, true};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_EQ(SayaFlagOf(1301), 0);
  EXPECT_EQ(SayaFlagOf(1332), 0);
  EXPECT_EQ(SayaFlagOf(2001), 2);
  // the stored records follow memory
  ASSERT_TRUE(MeigaraRecLoad(MeigaraIndexFind(1301)));
  EXPECT_EQ(SayaFlagOf(1301), 0);

  Open("鞘任意", {20012002, 13011332});
  ask.yes = {true, true};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_EQ(SayaFlagOf(2001), 2);
  EXPECT_EQ(SayaFlagOf(2002), 2);
}

TEST_F(SayaListFileTest, DeleteQuestionsTypedCodeAndFixedPair) {
  Open("鞘任意", {13011332, 20012002});
  // a code being typed is cancelled instead
  SayaKeyInValue = 1301;
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_EQ(SayaKeyInValue, 0);
  EXPECT_TRUE(Wrote("ＰＡＩＲ指定解除"));
  EXPECT_TRUE(ask.asked.empty());
  // a fixed pair: No keeps the pair and its mark
  SayaListTable[1].Flags = 0x40;
  ask.yes = {false};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_EQ(SayaListTable[1].Flags, 0x40);
  EXPECT_EQ(ask.asked.back(), "1番の鞘ＰＡＩＲは固定されて居ます。\r固定を解除しますか？。");
  // Yes releases the mark at once, even when a later question is declined
  ask.yes = {true, true, false};
  ASSERT_TRUE(SayaPairDel(ask));
  EXPECT_EQ(SayaListTable[1].Flags, 0);
  EXPECT_EQ(SayaListCount, 2);
  EXPECT_EQ(CodesIn(PathOf("鞘任意")).size(), 2u);
}

// ---- emptying a list ---------------------------------------------------------------------

TEST_F(SayaListFileTest, EmptyingOnlyTheOpenListAndForGood) {
  Open("鞘基本", {13011332, 20012002});
  Open("鞘任意", {13012001});
  SayaChartCommandsAdd({});
  RegisterSayaListFileCommands();
  SayaListAskerSet(&ask);
  // another list is open: nothing, no question, no text
  ASSERT_TRUE(SayaChartCommandDo("KihonAllSakujoClick"));
  EXPECT_TRUE(ask.asked.empty());
  EXPECT_EQ(CodesIn(PathOf("鞘基本")).size(), 2u);

  Open("鞘基本", {13011332, 20012002});
  ask.yes = {false};
  ASSERT_TRUE(SayaChartCommandDo("KihonAllSakujoClick"));
  EXPECT_EQ(CodesIn(PathOf("鞘基本")).size(), 2u);
  ask.yes = {true};
  ASSERT_TRUE(SayaChartCommandDo("KihonAllSakujoClick"));
  SayaListAskerSet(nullptr);
  EXPECT_EQ(ask.asked.back(), "鞘基本 の全鞘銘柄を削除します。");
  EXPECT_TRUE(Wrote("鞘基本を全削除しました。　　　　"));
  EXPECT_TRUE(CodesIn(PathOf("鞘基本")).empty());
  // the pairs are gone from memory too, so a later save keeps the list empty
  EXPECT_EQ(SayaListCount, 0);
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  EXPECT_TRUE(CodesIn(PathOf("鞘基本")).empty());
  // the header is a proper one
  platform::RecordFile f(sizeof(SayaPairRecordType));
  ASSERT_TRUE(f.OpenRead(PathOf("鞘基本")));
  SayaPairRecordType head{};
  ASSERT_TRUE(velmora_test::ReadRecord(f, 0, &head));
  EXPECT_EQ(head.Number, 0);
  EXPECT_EQ(head.Flags, 128);
  EXPECT_EQ(head.PairCode, SayaDeletedCode);
}

TEST_F(SayaListFileTest, EmptyingClearsDeletedRecordsBehindTheLoadedPairs) {
  // record 2 is a deleted pair the loader skips; record 3 a live one
  Open("鞘基本", {13011332, SayaDeletedCode, 20012002});
  ASSERT_TRUE(SayaListLoad());
  ASSERT_EQ(SayaListCount, 2);
  ask.yes = {true};
  const platform::Result<bool> done = SayaListAllSakujyo(PathOf("鞘基本"), ask);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done.Value());
  EXPECT_TRUE(CodesIn(PathOf("鞘基本")).empty());
}

// ---- moving a pair -----------------------------------------------------------------------

TEST_F(SayaListFileTest, MoveFilesThePairAndTakesItOutOfTheSource) {
  Open("鞘注目", {20012002});
  Open("鞘任意", {13011332, 13012001, 20012002});
  saya_test::ShowPair(2);
  ChartKind = ChartKindType::Saya;
  ask.yes = {true};
  ASSERT_TRUE(SayaListMove(PathOf("鞘注目"), ask));
  EXPECT_EQ(ask.asked.back(), "13012001 を鞘注目に移動しますか?");
  EXPECT_EQ(CodesIn(PathOf("鞘注目")), (std::vector<int32_t>{20012002, 13012001}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  EXPECT_EQ(SayaListName, "鞘任意");
  EXPECT_EQ(CurSayaIndex, 2);
  EXPECT_TRUE(Wrote("13012001 を鞘注目リストに移動しました。"));

  // No: nothing moves
  ask.yes = {false};
  ASSERT_TRUE(SayaListMove(PathOf("鞘注目"), ask));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")).size(), 2u);
  // the open list itself: refused with a text
  ASSERT_TRUE(SayaListMove(PathOf("鞘任意"), ask));
  EXPECT_TRUE(Wrote("登録先が同じリストです。"));
}

TEST_F(SayaListFileTest, MoveOfAPairTheTargetHoldsOnlyLeavesTheSource) {
  Open("鞘注目", {13321301});  // the same pair, legs the other way round
  Open("鞘任意", {13011332, 20012002});
  ChartKind = ChartKindType::Saya;
  ask.yes = {true};
  ASSERT_TRUE(SayaListMove(PathOf("鞘注目"), ask));
  EXPECT_EQ(CodesIn(PathOf("鞘注目")), (std::vector<int32_t>{13321301}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{20012002}));
  EXPECT_EQ(CurSayaIndex, 1);
}

TEST_F(SayaListFileTest, MoveIntoAndOutOfTheHeldListMarksTheLegs) {
  Open("鞘任意", {13011332});
  SayaListTable[1].ShikakeDate = saya_test::Day(2024, 6, 3);
  SayaListTable[1].Flags = 2;  // entered the other way: leg A sold on margin
  MeigaraList[MeigaraIndexFind(1332)].Hoyu = 8;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  ChartKind = ChartKindType::Saya;
  ask.yes = {true};
  ASSERT_TRUE(SayaListMove(PathOf("鞘保有"), ask));  // a new file
  EXPECT_EQ(CodesIn(PathOf("鞘保有")), (std::vector<int32_t>{13011332}));
  EXPECT_EQ(HoyuOf(1301), 2);
  EXPECT_EQ(HoyuOf(1332), 1);  // bit 8 gone
  ASSERT_TRUE(MeigaraRecLoad(MeigaraIndexFind(1332)));
  EXPECT_EQ(HoyuOf(1332), 1);

  // out of the held list: legs no other pair uses lose their held bits
  Open("鞘保有", {13011332, 13012001});
  ask.yes = {true};
  ASSERT_TRUE(SayaListMove(PathOf("鞘元保有"), ask));
  EXPECT_EQ(HoyuOf(1301), 2);  // still a leg of 13012001
  EXPECT_EQ(HoyuOf(1332), 0);
}

TEST_F(SayaListFileTest, MoveThatCannotWriteLeavesEverythingAsItWas) {
  Open("鞘任意", {13011332, 20012002});
  ChartKind = ChartKindType::Saya;
  // the target is a folder: it cannot be read or written
  ASSERT_TRUE(platform::ForceDirectories(PathOf("鞘注目")));
  ask.yes = {true};
  EXPECT_FALSE(SayaListMove(PathOf("鞘注目"), ask));
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CurSayaIndex, 1);
}

// ---- the move keys with their prefixes ----------------------------------------------------

TEST_F(SayaListFileTest, MoveKeyByPrefix) {
  const SayaNamedListType* held = nullptr;
  for (const SayaNamedListType& l : SayaNamedLists())
    if (std::string(l.File) == "鞘保有.TRY") held = &l;
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(held->Move, "MenuSayaHoyuIdouClick");
  ChartKind = ChartKindType::Saya;

  // L: a copy registered, the open list keeps the pair
  Open("鞘任意", {13011332, 20012002});
  KeyPrefixMode = "L";
  SayaNamedListMoveKey(*held, ask);
  EXPECT_EQ(KeyPrefixMode, "");
  EXPECT_EQ(CodesIn(PathOf("鞘保有")), (std::vector<int32_t>{13011332}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")).size(), 2u);
  EXPECT_TRUE(ask.asked.empty());

  // none: the move after its question
  saya_test::ShowPair(2);
  ask.yes = {true};
  SayaNamedListMoveKey(*held, ask);
  EXPECT_EQ(CodesIn(PathOf("鞘保有")), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332}));

  // F: the held list opened with its title
  KeyPrefixMode = "F";
  SayaNamedListMoveKey(*held, ask);
  EXPECT_EQ(KeyPrefixMode, "");
  EXPECT_EQ(SayaListPath, PathOf("鞘保有"));
  EXPECT_EQ(SayaListTitle, "Ｆ９");
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 20012002}));

  // another prefix: nothing
  KeyPrefixMode = "X";
  SayaNamedListMoveKey(*held, ask);
  EXPECT_EQ(KeyPrefixMode, "X");
  EXPECT_EQ(SayaListPath, PathOf("鞘保有"));
}

// ---- a chosen file, the held view, the correlation order -----------------------------------

TEST_F(SayaListFileTest, ChosenFileOpensOrTheOpenListStays) {
  Open("鞘空", {});
  Open("鞘別", {20012002});
  Open("鞘任意", {13011332});
  SayaSaveListPath = SayaFolder + "鞘別.TRY";
  ask.files = {std::nullopt, PathOf("鞘無し"), PathOf("鞘空"), PathOf("鞘別")};
  ASSERT_TRUE(SayaListFileSelect(ask));  // cancelled
  EXPECT_EQ(ask.asked.back(), "open:" + SayaFolder);
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  ASSERT_TRUE(SayaListFileSelect(ask));
  EXPECT_TRUE(Wrote("鞘無しが有りません。"));
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  ASSERT_TRUE(SayaListFileSelect(ask));
  EXPECT_TRUE(Wrote("鞘空リストには銘柄が有りません。"));
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332}));
  ASSERT_TRUE(SayaListFileSelect(ask));
  EXPECT_EQ(SayaListPath, PathOf("鞘別"));
  EXPECT_EQ(SayaListName, "鞘別");
  EXPECT_EQ(SayaListPathPrev, PathOf("鞘任意"));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{20012002}));
}

TEST_F(SayaListFileTest, HeldViewShowsTheHeldListAndTheChartKeepsItsList) {
  Open("鞘保有", {20012002});
  Open("鞘任意", {13011332, 13012001});
  std::vector<int32_t> shown;
  nav::Register(nav::SayaListDisp, [&] { shown = CodesInMemory(); });
  MeigaraListMode = 0;
  ASSERT_TRUE(MenuHoyuHyojiClick());
  EXPECT_EQ(shown, (std::vector<int32_t>{20012002}));
  EXPECT_EQ(MeigaraListMode, ListModeSaya);
  EXPECT_EQ(SayaListTitle, "Ｆ９");
  EXPECT_EQ(SayaListPath, PathOf("鞘任意"));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 13012001}));
  nav::Unregister(nav::SayaListDisp);
}

TEST_F(SayaListFileTest, CorrelationOrderInMemoryOnly) {
  Open("鞘任意", {13011332, 13012001, 20012002});
  SayaListTable[1].Soukan = 0.2f;
  SayaListTable[2].Soukan = 0.9f;
  SayaListTable[3].Soukan = 0.5f;
  SortSayaSoukanKeisuClick();
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13012001, 20012002, 13011332}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 13012001, 20012002}));
}

TEST_F(SayaListFileTest, EveryNamedListHandlerIsACommand) {
  RegisterSayaListFileCommands();
  for (const char* name : {"MenuKihonIdouClick", "MenuMotoHoyuuClick", "MenuSayaHasibouTourokuClick",
                           "SayaKaiMeigarAllCopyClick", "SayaShikakAllSakujoClick", "SayaPairDel", "SayaListFileSelect",
                           "MenuHoyuHyojiClick", "SortSayaSoukanKeisuClick", "SayaListDisp", "SayaKabukaGrillDisp"}) {
    bool found = false;
    for (const SayaChartCommand& c : SayaChartCommands()) found = found || std::string(c.name) == name;
    EXPECT_TRUE(found) << name;
  }
}


// The held view shows the held list while memory holds the chart's list:
// its commands refuse instead of acting on the chart's list.
TEST_F(SayaListFileTest, HeldViewCommandsLeaveTheChartsListAlone) {
  Open("鞘保有", {20012002});
  Open("鞘基本", {13011332, 13012001});
  nav::Register(nav::SayaListDisp, [] { ASSERT_TRUE(SayaListBuild()); });
  MeigaraListMode = 0;
  ASSERT_TRUE(MenuHoyuHyojiClick());
  EXPECT_EQ(SayaListViewPath, PathOf("鞘保有"));
  ask.yes = {true};
  const platform::Result<bool> all = SayaListAllDelete(ask);
  EXPECT_FALSE(all);
  EXPECT_NE(all.status().Text().find("鞘保有"), std::string::npos);
  EXPECT_EQ(CodesIn(PathOf("鞘基本")), (std::vector<int32_t>{13011332, 13012001}));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 13012001}));
  EXPECT_EQ(CodesIn(PathOf("鞘保有")), (std::vector<int32_t>{20012002}));
  ListClick click{};
  click.col = 0;
  click.row = 1;
  CurSayaIndex = 2;
  EXPECT_FALSE(SayaGridMouseUp(click));
  EXPECT_EQ(CurSayaIndex, 2);
  EXPECT_FALSE(SayaHeaderClick(2, 0));
  EXPECT_EQ(CodesIn(PathOf("鞘基本")), (std::vector<int32_t>{13011332, 13012001}));
  nav::Unregister(nav::SayaListDisp);
}

// The file layer finds names whatever their case: the open list spelled
// otherwise is still the open list, for a move and for a registered copy.
TEST_F(SayaListFileTest, OpenListSpelledOtherwiseIsTheSameList) {
  Open("鞘任意", {13011332, 20012002});
  ChartKind = ChartKindType::Saya;
  EXPECT_TRUE(SayaListMove(SayaFolder + "鞘任意.try", ask));
  EXPECT_TRUE(Wrote("登録先が同じリストです。"));
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 20012002}));
  SayaListAdd(SayaFolder + "鞘任意.try");
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 20012002}));
  EXPECT_EQ(platform::FindFiles(SayaFolder, "鞘任意*").size(), 1u);
}

// A chosen file that is no pair list is neither renamed nor written.
TEST_F(SayaListFileTest, ChosenFileThatIsNoPairListIsLeftAlone) {
  Open("鞘任意", {13011332});
  SayaPairRecordType head{};
  head.Number = 1;
  head.Flags = 128;
  SayaPairRecordType bad{};
  bad.PairCode = 12345;  // out of range: the loader would take the file for the old layout
  auto records = [](std::vector<SayaPairRecordType> recs) {
    return std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(SayaPairRecordType));
  };
  SayaPairRecordType unmarked = head;
  unmarked.Flags = 0;
  SayaPairRecordType good{};
  good.PairCode = 13012001;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"text", std::string(4096, 'x')},
               {"unmarked header", records({unmarked, good, good})},
               {"code out of range", records({head, bad, good})},
               {"huge count", records({[&] {
                                         SayaPairRecordType h = head;
                                         h.Number = 1 << 30;
                                         return h;
                                       }(),
                                       good})}};
  for (const Case& c : cases) {
    const std::string chosen = SayaFolder + "鞘外.TRY";
    ASSERT_TRUE(platform::WriteWholeFile(chosen, c.bytes));
    ask.files = {chosen};
    canvas.texts.clear();
    ASSERT_TRUE(SayaListFileSelect(ask)) << c.what;
    EXPECT_TRUE(Wrote("鞘外リストには銘柄が有りません。")) << c.what;
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(chosen, after));
    EXPECT_EQ(after, c.bytes) << c.what;
    EXPECT_TRUE(platform::FindFiles(SayaFolder, "鞘外-*").empty()) << c.what;
    EXPECT_EQ(SayaListPath, PathOf("鞘任意")) << c.what;
    EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332})) << c.what;
  }
  // a proper list chosen the same way opens
  ASSERT_TRUE(platform::WriteWholeFile(SayaFolder + "鞘外.TRY", records({head, good, SayaPairRecordType{}})));
  ask.files = {SayaFolder + "鞘外.TRY"};
  ASSERT_TRUE(SayaListFileSelect(ask));
  EXPECT_EQ(SayaListPath, SayaFolder + "鞘外.TRY");
  EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13012001}));
}

TEST_F(SayaListFileTest, CorrelationOrderKeepsTheCurrentPair) {
  Open("鞘任意", {13011332, 13012001, 20012002});
  SayaListTable[1].Soukan = 0.2f;
  SayaListTable[2].Soukan = 0.9f;
  SayaListTable[3].Soukan = 0.5f;
  for (int32_t start : {1, 2, 3}) {
    const int32_t code = SayaListTable[start].PairCode;
    CurSayaIndex = start;
    SortSayaSoukanKeisuClick();
    ASSERT_GE(CurSayaIndex, 1);
    EXPECT_EQ(SayaListTable[CurSayaIndex].PairCode, code) << start;
  }
}

// After the legs change places the chart's command writes the view's row again.
TEST_F(SayaListFileTest, RowOfThePairIsWrittenAgainByTheChartCommand) {
  Open("鞘任意", {13011332, 20012002});
  MeigaraListMode = ListModeSaya;
  ASSERT_TRUE(SayaListBuild());
  static int refreshed;
  refreshed = 0;
  SayaListViewRefreshSet([] { ++refreshed; });
  RegisterSayaListFileCommands();
  CurSayaIndex = 1;
  const std::string legA = MeigaraGrid.Cell(3, 1), legB = MeigaraGrid.Cell(5, 1);
  SayaABHanten(1);
  ASSERT_TRUE(SayaChartCommandDo("SayaListLineDisp"));
  EXPECT_EQ(MeigaraGrid.Cell(3, 1), legB);
  EXPECT_EQ(MeigaraGrid.Cell(5, 1), legA);
  EXPECT_EQ(refreshed, 1);
  SayaListViewRefreshSet(nullptr);
}

}  // namespace

// A target list a look cannot tell about is neither missing nor to be made:
// the move stops before it writes, names the list, and both lists keep
// their pairs. Whether the first look at the target fails or every one.
TEST_F(SayaListFileTest, MoveIntoAListThatCannotBeLookedAtWritesNothing) {
  struct LookFailuresOffAtEnd {
    ~LookFailuresOffAtEnd() { platform::ResetLookFailures(); }
  } off;
  for (const int n : {1, 100}) {
    SCOPED_TRACE(n);
    Open("鞘注目", {20012002});
    Open("鞘任意", {13011332, 13012001});
    saya_test::ShowPair(2);
    ChartKind = ChartKindType::Saya;
    ask.yes = {true};
    platform::FailLooksAt(PathOf("鞘注目"), n, EIO);
    const platform::Status st = SayaListMove(PathOf("鞘注目"), ask);
    platform::ResetLookFailures();
    if (st) {
      EXPECT_EQ(CodesIn(PathOf("鞘注目")), (std::vector<int32_t>{20012002, 13012001}));
      EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332}));
      continue;
    }
    EXPECT_NE(st.Text().find("鞘注目.TRY"), std::string::npos) << st.Text();
    EXPECT_EQ(CodesIn(PathOf("鞘注目")), (std::vector<int32_t>{20012002}));
    EXPECT_EQ(CodesIn(PathOf("鞘任意")), (std::vector<int32_t>{13011332, 13012001}));
    EXPECT_EQ(CodesInMemory(), (std::vector<int32_t>{13011332, 13012001}));
  }
}
