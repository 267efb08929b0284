// Corporate actions from broker pages served over the loopback: trading-unit
// changes and delisting marks land in the stock list.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "RecordingCanvas.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "platform/CodePage.h"
#include "prices/KabuBunkatsu.h"
#include "prices/KabukaGtState.h"
#include "store/WebHosts.h"
#include "util/jeuc.h"

using namespace prices_test;

namespace {

// Runs the downloads of KabuBunkatsu against pages that a local server hands out, and judges them
// by the texts shown, the status returned, the requests received and the stock list read back from
// disk. SetUp points the Broker host at that server and saves four stocks with known units and
// marks; a test then serves a page for a category and year, calls KabuBunkatsuDownload and looks
// at Stored(). The list and the hosts are shared global state, so a test starts from the saved
// list and TearDown puts the hosts back.
class KabuBunkatsuTest : public TableStoreTest {
 protected:
  velmora_test::LoopbackServer server;
  const std::string unitPath = "/mst/servlet/ITS/info/CaChangeUnit?searchYear=";
  const std::string delistPath = "/mst/servlet/ITS/info/CaDelisting?searchYear=";

  void SetUp() override {
    TableStoreTest::SetUp();
    WebHostsParse({"Broker = " + server.Url("")});
    WriteList({{1301, 2, "極洋"}, {1332, 3, "日本水産"}, {7203, 1, "ミナト自動車"}, {9997, 1, "ベルーナ"}});
    // Entry 0 is filler, as the list counts from 1: 1301 gets 1000, 1332 and 7203 get 100, 9997
    // gets 500. WriteList has to come first, since the loop fills in the entries it made, and only
    // the save below brings units and mark to disk.
    const uint16_t units[] = {0, 1000, 100, 100, 500};
    for (int32_t i = 1; i <= 4; ++i) MeigaraList[i].Tani = units[i];
    MeigaraList[4].Jyotai = 8;  // 9997 already marked
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  }
  void TearDown() override {
    // Without this the Broker entry would go on naming this test's server after it is gone.
    WebHostsReset();
    TableStoreTest::TearDown();
  }
  void Serve(const std::string& path, const std::string& fixture) {
    server.Serve(path, {200,
                        velmora_test::Slurp(velmora_test::FixturePath("broker/" + fixture)),
                        {},
                        0,
                        -1,
                        "text/html; charset=UTF-8"});
  }
  // The stock list as stored: code -> (unit, state).
  std::map<int32_t, std::pair<int, int>> Stored() {
    // Loads from disk first, so a change made only in memory does not pass for a stored one. The
    // load also replaces the MeigaraList in memory.
    EXPECT_TRUE(MeigaraListLoad());
    std::map<int32_t, std::pair<int, int>> m;
    for (int32_t i = 1; i <= MeigaraCount; ++i) m[MeigaraList[i].Code] = {MeigaraList[i].Tani, MeigaraList[i].Jyotai};
    return m;
  }
};

TEST_F(KabuBunkatsuTest, TradingUnitChangesRewriteTheUnit) {
  Serve(unitPath + "2023", "unit_2023.html");
  {
    velmora_test::ScriptedDialogs d;
    // The blanks around the year are dropped before the request: the server sees searchYear=2023,
    // as checked below.
    EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, " 2023 "));
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"1301  極洋 : 1,000  -> 100", "9997  ベルーナ : 500  -> 1,000",
                                                   "終わったよ！"}));
  }
  auto s = Stored();
  EXPECT_EQ(s[1301].first, 100);
  EXPECT_EQ(s[1332].first, 100);
  EXPECT_EQ(s[7203].first, 100);  // its old unit on the page was not the stored one
  EXPECT_EQ(s[9997].first, 1000);
  EXPECT_FALSE(platform::FileExists(KabuBunkatsuTempPath()));
  // An ASSERT, because the next line takes element 0.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, unitPath + "2023");

  // The same page again changes nothing and says only that it is done.
  velmora_test::ScriptedDialogs d;
  // By now 1301 is stored at 100 and 9997 at 1,000, which are the page's new units, so no row has
  // anything left to change or announce.
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "2023"));
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{"終わったよ！"}));
}

// A broker page is read in the charset it declares, in the answer's header
// or in its head, and as Shift-JIS when it declares none.
TEST_F(KabuBunkatsuTest, PagesAreReadInTheirDeclaredCharset) {
  const std::string utf8 = velmora_test::Slurp(velmora_test::FixturePath("broker/unit_2023.html"));
  // The fixture has to hold exactly this tag: if find gave npos, erase would throw
  // std::out_of_range. The same goes for <title> in withMeta.
  const std::string undeclared = [&] {
    std::string p = utf8;
    const std::string meta = "<meta charset=\"UTF-8\">";
    p.erase(p.find(meta), meta.size());
    return p;
  }();
  // Builds on the undeclared page, so the head carries just the one declaration under test and not
  // the fixture's UTF-8 one as well.
  auto withMeta = [&](const std::string& meta) {
    std::string p = undeclared;
    p.insert(p.find("<title>"), meta);
    return p;
  };
  // The Shift-JIS bodies are converted from text without the UTF-8 tag; otherwise the page would
  // declare a charset its bytes are not in. The EUC-JP body goes through Shift-JIS too, as
  // SjisToEuc starts from that.
  const std::string sjisPage = platform::Utf8ToSjis(undeclared);
  const struct {
    const char* what;
    std::string body;
    std::string contentType;
  } cases[] = {
      {"UTF-8 in the header", undeclared, "text/html; charset=UTF-8"},
      {"UTF-8 in the head", utf8, "text/html"},
      {"Shift-JIS undeclared", sjisPage, "text/html"},
      {"Shift-JIS in the header", sjisPage, "text/html; charset=Shift_JIS"},
      {"Shift-JIS in the head", platform::Utf8ToSjis(withMeta(
                                    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">")),
       "text/html"},
      {"EUC-JP in the head", SjisToEuc(platform::Utf8ToSjis(withMeta("<meta charset='euc-jp'>"))), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.body, "");
    ASSERT_TRUE(MeigaraListLoad());
    // The case before has stored 100 for 1301; back at 1,000 the page's change applies again and
    // there is a text to compare.
    MeigaraList[1].Tani = 1000;
    ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    server.Serve(unitPath + "2023", {200, c.body, {}, 0, -1, c.contentType});
    velmora_test::ScriptedDialogs d;
    ASSERT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "2023"));
    ASSERT_FALSE(d.Texts().empty());
    EXPECT_EQ(d.Texts().front(), "1301  極洋 : 1,000  -> 100");
    EXPECT_EQ(Stored()[1301].first, 100);
  }
}

TEST_F(KabuBunkatsuTest, DelistingsMarkTheStock) {
  Serve(delistPath + "2023", "delist_2023.html");
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 4, "2023"));
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"1332  日本水産（東証プライム） : 上場停止", "終わったよ！"}));
  }
  auto s = Stored();
  // The mark is bit 8 of the state, so it is tested with a mask. For 9997, marked from the start,
  // the whole state is compared: it has to stay exactly 8.
  EXPECT_EQ(s[1332].second & 8, 8);
  EXPECT_EQ(s[7203].second & 8, 0);  // only on a regional market
  EXPECT_EQ(s[1301].second & 8, 0);
  EXPECT_EQ(s[9997].second, 8);

  // The notice of a year without delistings lets the walk go on; an empty
  // table without it ends the walk.
  Serve(delistPath + "2024", "delist_2024_notice.html");
  Serve(delistPath + "2025", "delist_2025_empty.html");
  {
    velmora_test::ScriptedDialogs d;
    // 2025 is read before 2024 on purpose: 1301 must still be unmarked after the empty table, and
    // the 2024 page then marks it.
    EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 4, "2025"));
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"終わったよ！"}));
  }
  EXPECT_EQ(Stored()[1301].second & 8, 0);
  {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 4, "2024"));
    EXPECT_EQ(d.Texts(), (std::vector<std::string>{"1301  極洋（東証プライム） : 上場停止", "終わったよ！"}));
  }
  EXPECT_EQ(Stored()[1301].second & 8, 8);
}

// A mark that cannot be stored is not announced; the error names the stock.
TEST_F(KabuBunkatsuTest, ADelistingThatCannotBeStoredIsNotAnnounced) {
  Serve(delistPath + "2023", "delist_2023.html");
  velmora_test::ScriptedDialogs d;
  // Set only now, because SetUp saves the list itself and would use up a failure meant for the
  // next commit.
  platform::FailNextCommitApplyAfter(0);
  const platform::Status st = KabuBunkatsuDownload(velmora_test::TestAsker(), 4, "2023");
  EXPECT_FALSE(st) << "the failed save was not reported";
  EXPECT_NE(st.Message().find("1332"), std::string::npos) << st.Text();
  platform::ResetJournalState();
  // Holds only if the save comes before the announcement: a text shown first would already be in d
  // when the commit fails.
  EXPECT_FALSE(d.Saw("上場停止"));
  EXPECT_EQ(Stored()[1332].second & 8, 0);
}

TEST_F(KabuBunkatsuTest, PagesThatHoldNothingForTheYearSaySo) {
  // The 2022 address answers with the page of 2021, so a table for another year must not be taken
  // for the year asked.
  Serve(unitPath + "2022", "unit_2021.html");
  Serve(unitPath + "2020", "maintenance.html");
  for (const char* year : {"2022", "2020"}) {
    velmora_test::ScriptedDialogs d;
    EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, year));
    ASSERT_EQ(d.Texts().size(), 1u) << year;
    EXPECT_EQ(d.Texts()[0],
              "ページに" + std::string(year) + "年の「売買単位変更」の表がありませんでした。何も読んでいません。");
  }
  EXPECT_EQ(Stored()[1301].first, 1000);

  // No page at all: two attempts, then the request is called wrong.
  velmora_test::ScriptedDialogs d;
  // Counted as a difference, since the two years above have already made requests. The download
  // still returns true here: a page that cannot be had is told in a dialog, not in the status.
  const size_t before = server.Requests().size();
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "1999"));
  EXPECT_EQ(server.Requests().size() - before, 2u);
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{"区分、対象年を正しく選んで下さい。"}));
}

// A page fetched whole that then cannot be read (an I/O error of the disk)
// stops the download, telling that the page could not be read (never that
// it holds no table); nothing of the list changes.
TEST_F(KabuBunkatsuTest, APageThatCannotBeReadIsToldAsOne) {
  Serve(unitPath + "2023", "unit_2023.html");
  // its reads fail from the moment the download shows its name: fetched, not yet read
  struct FailingOnceShown : velmora_test::RecordingCanvas {
    using RecordingCanvas::RecordingCanvas;
    // The name of the temporary file is drawn between fetching and reading, which makes the
    // drawing a hook for timing the failure. Set any earlier, it would not be tied to that moment.
    void TextOut(int x, int y, const std::string& text) override {
      RecordingCanvas::TextOut(x, y, text);
      if (text == KabuBunkatsuTempPath()) platform::FailReadsFrom(text, 0);
    }
  } canvas(1200, 900);
  // Both hooks are set so that the download has a window to draw its progress on; without drawing,
  // TextOut would never start the failure.
  KabuGetWindow.Exists = [] { return true; };
  KabuGetWindow.Canvas = [&]() -> platform::Canvas* { return &canvas; };
  velmora_test::ScriptedDialogs d;
  const platform::Status st = KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "2023");
  // Undone before the ASSERT below, which leaves the test at once when it fails: the Canvas hook
  // refers to a local object and must not outlive it.
  platform::FailReadsFrom("", -1);
  KabuGetWindow.Exists = nullptr;
  KabuGetWindow.Canvas = nullptr;
  ASSERT_FALSE(st) << "a page that could not be read was passed over";
  EXPECT_EQ(st.Message(), "ダウンロードしたページを読めないため、読込を中止しました。");
  EXPECT_NE(st.Text().find(KabuBunkatsuTempPath()), std::string::npos) << st.Text();
  EXPECT_TRUE(d.Texts().empty());
  EXPECT_EQ(Stored()[1301].first, 1000);
}

// Rows are stored as they are read, not as one whole: the change of 1301 is saved and announced
// before the bad number is met, and it stays. The closing text is not shown, and the reason comes
// back in the status.
TEST_F(KabuBunkatsuTest, UnreadableNumberStopsKeepingWhatWasWritten) {
  Serve(unitPath + "2023", "unit_bad.html");
  velmora_test::ScriptedDialogs d;
  const platform::Status st = KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "2023");
  ASSERT_EQ(d.Texts().size(), 1u);
  EXPECT_EQ(d.Texts()[0], "1301  極洋 : 1,000  -> 100");
  EXPECT_EQ(st.Message(), "ページの数値が読めないため、読込を中止しました。");
  EXPECT_EQ(Stored()[1301].first, 100);
}

TEST_F(KabuBunkatsuTest, MarketChangesAreReadAndChangeNothing) {
  Serve("/mst/servlet/ITS/info/CaRelocation?searchYear=2023", "market_2023.html");
  velmora_test::ScriptedDialogs d;
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 2, "2023"));
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{"終わったよ！"}));
  // Unit 1,000 and state 0 are what SetUp stored.
  EXPECT_EQ(Stored()[1301], (std::pair<int, int>{1000, 0}));
}

TEST_F(KabuBunkatsuTest, WhatIsNotFetched) {
  velmora_test::ScriptedDialogs d;
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 0, "2005"));  // site display only
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 1, "2005"));
  EXPECT_TRUE(d.Texts().empty());
  // A year that is not a number is refused before an address is built from it, so neither text
  // reaches the server.
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "20x3"));
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "../../x"));
  EXPECT_EQ(d.Texts(), (std::vector<std::string>(2, "区分、対象年を正しく選んで下さい。")));
  WebHostsParse({"Broker ="});
  // Drops the two texts from above, so that at(0) is the answer to the missing host.
  d.Clear();
  EXPECT_TRUE(KabuBunkatsuDownload(velmora_test::TestAsker(), 3, "2023"));
  EXPECT_NE(d.Texts().at(0).find("接続先が設定されていません"), std::string::npos);
  // Covers all five calls of this test: not one of them got as far as a request.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(KabuBunkatsuTest, SiteShowOpensTheCategorysPage) {
  velmora_test::RecordingShell shell;
  // Category 0 has nothing to download, yet its page opens in the browser like that of category 4.
  KabuBunkatsuSiteShow(velmora_test::TestAsker(), 0, "2005");
  KabuBunkatsuSiteShow(velmora_test::TestAsker(), 4, "2023");
  EXPECT_EQ(shell.opened, (std::vector<std::string>{server.Url("/mst/servlet/ITS/info/StockSplit?searchYear=2005"),
                                                    server.Url(delistPath + "2023")}));
}

TEST_F(KabuBunkatsuTest, CodeRangeAndPeriodHelpers) {
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(KabuBunkatsuRangeStock(1332, true).Name, "日本水産");
  // With true the search goes up from a code that is not listed (1302 gives 1332), with false it
  // goes down (1302 gives 1301). Where no stock lies that way, the result has an empty name, and
  // for 9998 it keeps the code asked for.
  EXPECT_EQ(KabuBunkatsuRangeStock(1302, true).Code, 1332);
  EXPECT_EQ(KabuBunkatsuRangeStock(1302, false).Code, 1301);
  EXPECT_EQ(KabuBunkatsuRangeStock(9998, true).Code, 9998);  // none qualifies
  EXPECT_EQ(KabuBunkatsuRangeStock(9998, true).Name, "");
  EXPECT_EQ(KabuBunkatsuRangeStock(1000, false).Name, "");
  EXPECT_EQ(PeriodThisMonth(Day(2023, 10, 27)), Day(2023, 10, 1));
  EXPECT_EQ(PeriodYearBack(Day(2023, 10, 27)), Day(2022, 10, 1));
  // Not the mirror of PeriodYearBack: from 27 October 2023 that one gives 1 October 2022, this one
  // 1 January 2024.
  EXPECT_EQ(PeriodYearOn(Day(2023, 10, 27)), Day(2024, 1, 1));
}

}  // namespace
