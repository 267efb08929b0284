// The key map's buttons without a window: the pages and their keys, the
// arrow captions, the buttons that run the chart's commands or keys, and
// every button that differs from its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "SayaMenuTestSupport.h"
#include "app/ListState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartLin.h"
#include "lists/MeigaraList.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaSeries.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"

namespace {

using namespace saya_menu_test;

class SayaKeyMapTest : public SayaMenuFixture {
 protected:
  void SetUp() override {
    SayaMenuFixture::SetUp();
    SayaKBRLink.Exists = [this] { return open_; };
    SayaKBRLink.Create = [this] { open_ = true; };
    SayaKBRLink.Release = [this] {
      open_ = false;
      Calls().push_back("release");
    };
    SayaKBRLink.PageShow = [this](SayaKBRPage p) { shown_ = p; };
    SayaKBRLink.ChartCursorMove = [](int32_t x, int32_t y) {
      Calls().push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
    };
  }
  // Rows 1..1000 dated with trading days ending on 2024-06-14.
  static void Rows() {
    int32_t d = EncodeDay(2024, 6, 14);
    for (int32_t r = SayaRowNewest; r >= 1; --r) {
      SayaBarTable[r].Date = d;
      d = PrevTradingDay(d);
    }
    SayaValidBarCount = SayaRowNewest;
    LoadedBarCount = 1000;
    CurAshi = AshiType::Day;
  }
  void View(int32_t first, int32_t count) {
    VisibleBarCount = count;
    ViewFirstBar = first;
    ViewLastBar = first + count - 1;
  }
  bool open_ = false;
  SayaKBRPage shown_ = SayaKBRPage::Normal;
};

TEST_F(SayaKeyMapTest, PageKeysAndButtons) {
  SayaKBROpen();
  EXPECT_TRUE(open_);
  const struct {
    int key;  // or a page button
    const char* button;
    SayaKBRPage shown;
  } steps[] = {
      {16, nullptr, SayaKBRPage::Shift}, {16, nullptr, SayaKBRPage::Normal},  // Shift twice
      {17, nullptr, SayaKBRPage::Cntrl}, {17, nullptr, SayaKBRPage::Normal},  // Ctrl twice
      {16, nullptr, SayaKBRPage::Shift}, {17, nullptr, SayaKBRPage::Cntrl},
      {16, nullptr, SayaKBRPage::Shift}, {0, "ButtonShiFtShift", SayaKBRPage::Normal},
      {0, "ButtonNrmlToCntrl2", SayaKBRPage::Cntrl}, {0, "Button181", SayaKBRPage::Shift},
      {0, "ButtonShiftCntrl", SayaKBRPage::Cntrl}, {0, "Button182", SayaKBRPage::Normal},
  };
  for (const auto& s : steps) {
    if (s.button) { EXPECT_TRUE(SayaKBRButtonPress(s.button)); }
    else SayaKBRKeyDown(s.key);
    EXPECT_EQ(s.shown, shown_) << (s.button ? s.button : std::to_string(s.key));
    EXPECT_EQ(s.shown, SayaKBRPageShown());
  }
  // the chart opens it on the plain page again
  SayaKBRKeyDown(17);
  nav::Call(nav::SayaKBRFormOpen);
  EXPECT_EQ(SayaKBRPage::Normal, shown_);
  for (int key : {3, 19, 27, 75}) {
    open_ = true;
    SayaKBRKeyDown(key);
    EXPECT_FALSE(open_) << key;
  }
  open_ = true;
  nav::Call(nav::SayaKBRFormRelease);  // the chart's P key
  EXPECT_FALSE(open_);
  open_ = true;
  SayaKBRKeyDown(65);  // other keys do nothing
  EXPECT_TRUE(open_);
}

// The chart's key table runs K and P by these names.
TEST_F(SayaKeyMapTest, TheChartsKeyTableNamesOpenAndClose) {
  SayaKBRPageSet(SayaKBRPage::Cntrl);
  EXPECT_TRUE(SayaChartCommandDo("SayaKBRFormOpen"));
  EXPECT_TRUE(open_);
  EXPECT_EQ(SayaKBRPage::Normal, shown_);
  EXPECT_TRUE(SayaChartCommandDo("SayaKBRFormClose"));
  EXPECT_FALSE(open_);
  EXPECT_EQ((std::vector<std::string>{"release"}), Calls());
}

// A settings file that cannot be written: the lines shown stay as they were.
TEST_F(SayaKeyMapTest, StochasticsStepKeepsItsLinesWhenTheSaveFails) {
  ASSERT_TRUE(platform::ForceDirectories(SayaTeisuPath + "/"));  // a folder where the file goes
  SayaTeisu.StcasFlags = 0x40 | 0x0B;
  SayaKBRButtonPress("ButtonStcasSet");
  EXPECT_EQ(0x40 | 0x0B, SayaTeisu.StcasFlags);
  EXPECT_FALSE(dialogs_.Texts().empty());
  ASSERT_TRUE(std::filesystem::remove(SayaTeisuPath));
  SayaKBRButtonPress("ButtonStcasSet");
  EXPECT_EQ(0x40 | 3, SayaTeisu.StcasFlags);
  SayaTeisu.StcasFlags = 0;
  ASSERT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(0x40 | 3, SayaTeisu.StcasFlags);
}

TEST_F(SayaKeyMapTest, ArrowCaptionsByBarKind) {
  const struct {
    AshiType kind;
    const char* left;
    const char* right;
  } rows[] = {{AshiType::Day, "月足", "週足"}, {AshiType::Week, "日足", "月足"},
              {AshiType::Month, "週足", "日足"}, {AshiType::Year, "日足", "週足"}};
  for (const auto& r : rows) {
    EXPECT_STREQ(r.left, SayaKBRAshiCaptions(r.kind).first);
    EXPECT_STREQ(r.right, SayaKBRAshiCaptions(r.kind).second);
  }
}

// Buttons that are the chart's own command or key, with when the window goes.
TEST_F(SayaKeyMapTest, ButtonsRunTheChartsCommandsAndKeys) {
  CommandFakes fakes{"SayaPairDel", "SayaKensyutuJokenOpen", "SayaBollingerKikanToggle", "SayaNextDisp",
                     "SayaPrevDisp", "SayaHoukouToggle", "SayaListDisp", "SayaMemoOpen",
                     "SayaBunkatsuToggle"};
  const struct {
    const char* button;
    std::vector<std::string> calls;
  } rows[] = {
      {"BottunSayaSakujyo", {"SayaPairDel", "release"}},           // then closes
      {"BottunTenpariKensyutu", {"release", "SayaKensyutuJokenOpen"}},  // closes first
      {"ButtonBoliKikan", {"SayaBollingerKikanToggle"}},
      {"ButtonNextCode", {"SayaNextDisp"}},  // its caption and key: the next pair
      {"ButtonPrevsCode", {"release", "SayaPrevDisp"}},
      {"SpeedButtonShftMe", {"release", "SayaPrevDisp"}},
      {"HenkanSpdBtn", {"SayaHoukouToggle"}},
      {"FiveMonthAveSpBtn", {"SayaMemoOpen"}},
      // both convert keys and the kana key of the Shift and Ctrl pages: the split switch
      {"SpeedButton30", {"SayaBunkatsuToggle"}},
      {"ButtonShftKana", {"SayaBunkatsuToggle"}},
      {"SpeedButton60", {"SayaBunkatsuToggle"}},
      {"ButtonMuHenkan", {"SayaBunkatsuToggle"}},
      {"ButtonPgUp", {"key 33/0"}},
      {"ButtonShftHe", {"key 222/1"}},
      {"ButtonCntrlHe", {"key 222/4"}},
      {"BtnNearaiClear", {"key 65/0"}},
      {"ButtonShftN", {"key 78/1"}},
      {"BottunSayaTeisu", {"release", "key 84/0"}},
      {"ButtonPgDn", {}},
      {"ButtonShiftRe", {}},
      {"ButtonEsc2", {"release"}},
  };
  for (const auto& r : rows) {
    Calls().clear();
    open_ = true;
    EXPECT_TRUE(SayaKBRButtonPress(r.button));
    EXPECT_EQ(r.calls, Calls()) << r.button;
  }
  EXPECT_FALSE(SayaKBRButtonPress("NoSuchButton"));
  // the list ring keys leave the results window alone
  Calls().clear();
  SimRecordLinked = 1;
  SayaKBRState.ChartKey = [](int key, uint8_t shift) {
    Calls().push_back("key " + std::to_string(key) + "/" + std::to_string(shift) + " linked " +
                      std::to_string(SimRecordLinked));
  };
  SayaKBRButtonPress("ButtonShftDownArw");
  SayaKBRButtonPress("ButtonShftUpArw");
  EXPECT_EQ((std::vector<std::string>{"key 40/1 linked 0", "key 38/1 linked 0"}), Calls());
  EXPECT_EQ(1, SimRecordLinked);
  // the pair list: prefix cleared, the list layout, closes after
  Calls().clear();
  KeyPrefixMode = "F";
  MeigaraListMode = 1;
  open_ = true;
  SayaKBRButtonPress("BottunSayaList");
  EXPECT_EQ("", KeyPrefixMode);
  EXPECT_EQ(4, MeigaraListMode);
  EXPECT_EQ((std::vector<std::string>{"SayaListDisp", "release"}), Calls());
}

// Every button whose action is its own, one row each.
TEST_F(SayaKeyMapTest, ButtonsThatDifferFromTheirKeys) {
  const struct {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"ストキャス steps 0x0B, 3, 9, 8 and saves",
       [] {
         SayaTeisu.StcasFlags = 0x40 | 0x0B;
         std::vector<int> seen;
         for (int i = 0; i < 5; ++i) {
           SayaKBRButtonPress("ButtonStcasSet");
           seen.push_back(SayaTeisu.StcasFlags & 0x0B);
           EXPECT_TRUE(SayaTeisu.StcasFlags & 0x40);
         }
         EXPECT_EQ((std::vector<int>{3, 9, 8, 0x0B, 3}), seen);
         SayaTeisu.StcasFlags = 1;
         SayaKBRButtonPress("ButtonStcasSet");
         EXPECT_EQ(0x0B, SayaTeisu.StcasFlags);
         SayaTeisu.StcasFlags = 0;
         ASSERT_TRUE(SayaTeisuLoad());
         EXPECT_EQ(0x0B, SayaTeisu.StcasFlags);  // saved
       }},
      {"年率目標 toggles bit 8 without a text",
       [] {
         TeisuRec.SayaChartFlags = 0x11;
         SayaKBRButtonPress("ButtonHe");
         EXPECT_EQ(0x19, TeisuRec.SayaChartFlags);
         SayaKBRButtonPress("ButtonHe");
         EXPECT_EQ(0x11, TeisuRec.SayaChartFlags);
       }},
      {"仕掛細表示 steps bits 1 and 2, bit 2 alone stays",
       [] {
         std::vector<int> seen;
         TeisuRec.SayaChartFlags = 0x80;
         for (int i = 0; i < 3; ++i) {
           SayaKBRButtonPress("BottunH");
           seen.push_back(TeisuRec.SayaChartFlags);
         }
         EXPECT_EQ((std::vector<int>{0x81, 0x83, 0x80}), seen);
         TeisuRec.SayaChartFlags = 2;
         SayaKBRButtonPress("BottunH");
         EXPECT_EQ(2, TeisuRec.SayaChartFlags);
       }},
      {"実績ＵＰ and 鞘倍率下げ only on the ratio scale, never below 10",
       [] {
         SayaTeisu.TouhiBairitsu = 100;
         SayaTouhiMode = 0;
         SayaKBRButtonPress("ButtonJissekiUp");
         SayaKBRButtonPress("ButtonSimCndtn");
         EXPECT_EQ(100, SayaTeisu.TouhiBairitsu);
         SayaTouhiMode = 1;
         SayaKBRButtonPress("ButtonJissekiUp");
         EXPECT_EQ(120, SayaTeisu.TouhiBairitsu);
         SayaTeisu.TouhiBairitsu = 25;
         SayaKBRButtonPress("ButtonSimCndtn");
         EXPECT_EQ(10, SayaTeisu.TouhiBairitsu);
       }},
      {"等比等差, 倍率拡大, 倍率縮小",
       [] {
         SayaTouhiMode = 0;
         SayaKBRButtonPress("BottunV");
         EXPECT_EQ(1, SayaTouhiMode);
         SayaKBRButtonPress("BottunV");
         EXPECT_EQ(0, SayaTouhiMode);
         SayaTeisu.TouhiBairitsu = 20;
         SayaKBRButtonPress("SpeedButtonShftV");  // in any scale mode
         EXPECT_EQ(40, SayaTeisu.TouhiBairitsu);
         SayaKBRButtonPress("SpeedButtonCntrlV");
         SayaKBRButtonPress("SpeedButtonCntrlV");
         EXPECT_EQ(10, SayaTeisu.TouhiBairitsu);
       }},
      {"MACD先描 toggles bit 4 only with bit 1",
       [] {
         SayaTeisu.MacdFlags = 0;
         SayaKBRButtonPress("ButtonCntrlM");
         EXPECT_EQ(0, SayaTeisu.MacdFlags);
         SayaTeisu.MacdFlags = 1;
         SayaKBRButtonPress("ButtonCntrlM");
         EXPECT_EQ(5, SayaTeisu.MacdFlags);
         SayaKBRButtonPress("ButtonCntrlM");
         EXPECT_EQ(1, SayaTeisu.MacdFlags);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

TEST_F(SayaKeyMapTest, CorrelationButtonTellsItsOwnTexts) {
  open_ = true;
  SayaTeisu.DispFlags = 0;
  SayaKBRButtonPress("ButtonSoukanShow");
  EXPECT_EQ(0x40, SayaTeisu.DispFlags);
  EXPECT_FALSE(open_);
  SayaKBRButtonPress("ButtonSoukanShow");
  EXPECT_EQ(0, SayaTeisu.DispFlags);
  EXPECT_EQ((std::vector<std::string>{"相関係数７０以上の鞘銘柄を表示します。", "相関係数７０以上の鞘銘柄表示を解除します。"}),
            dialogs_.Texts());
}

TEST_F(SayaKeyMapTest, ViewStepsStayWithinTheRows) {
  Rows();
  const struct {
    const char* button;
    int32_t first, count;  // the view before
    int32_t wantFirst, wantLast;
  } rows[] = {
      // 右拡大 keeps the first bar and moves the last
      {"ButtonShftShukusho", 301, 150, 301, 500},
      {"ButtonShftKakudai", 301, 150, 301, 400},
      {"ButtonShftKakudai", 301, 60, 301, 350},  // at least 50
      // beyond the newest row the view ends on it
      {"ButtonShftShukusho", 801, 200, 751, 1000},
      {"ButtonShftShukusho", 1, 1000, 1, 1000},
      // a year back from a view that starts within the first year stops at bar 1
      {"ButtongDn", 101, 150, 1, 150},
      {"ButtonShftPgDn", 51, 150, 1, 150},
      // forward steps stop at the newest row
      {"ButtonCntrlPgUp", 701, 200, 801, 1000},
      {"ButtonShftPgUp", 951, 50, 951, 1000},
  };
  for (const auto& r : rows) {
    View(r.first, r.count);
    SayaKBRButtonPress(r.button);
    EXPECT_EQ(r.wantFirst, ViewFirstBar) << r.button << " from " << r.first;
    EXPECT_EQ(r.wantLast, ViewLastBar) << r.button << " from " << r.first;
    EXPECT_EQ(ViewLastBar - ViewFirstBar + 1, VisibleBarCount) << r.button;
  }
  // a half year forward: some 125 trading days on (the chart's look-up
  // places days past the view's last row at 5 rows a week)
  View(301, 100);
  SayaKBRButtonPress("ButtonShftPgUp");
  EXPECT_NEAR(400 + 125, ViewLastBar, 15);
  EXPECT_EQ(100, VisibleBarCount);
  // a year back on a series with a gap: the first dated row after the day
  for (int32_t r = 450; r <= 530; ++r) SayaBarTable[r].Date = 0;
  View(601, 100);
  SayaKBRButtonPress("ButtonShftPgDn");
  EXPECT_EQ(531, ViewFirstBar);
  EXPECT_GE(ViewFirstBar, 1);
  EXPECT_LE(ViewLastBar, 1000);
}

TEST_F(SayaKeyMapTest, CursorStepsOneBarAndFeedsBlindMode) {
  Rows();
  View(101, 150);
  ChartLeft = 40;
  SayaBarWidth = 5;
  SayaMousePointX = SayaBarToX(150);
  SayaMousePointY = 200;
  SayaKBRButtonPress("ButtonRightAshi");
  EXPECT_EQ(150, MarkerBarIndex);
  EXPECT_EQ(SayaBarToX(151), SayaMousePointX);
  SayaKBRButtonPress("ButtonRightAshiCntrl");
  EXPECT_EQ(151, MarkerBarIndex);
  EXPECT_EQ(SayaBarToX(152), SayaMousePointX);
  SayaKBRButtonPress("ButtonLeftAshi");
  EXPECT_EQ(152, MarkerBarIndex);
  EXPECT_EQ(SayaBarToX(151), SayaMousePointX);
  EXPECT_EQ("cursor " + std::to_string(SayaBarToX(151)) + ",200", Calls().back());
  // a pointer left of the view is taken from the first bar
  SayaMousePointX = 0;
  SayaKBRButtonPress("ButtonLeftAshiCntrl");
  EXPECT_EQ(101, MarkerBarIndex);

  // blind mode from the cursor's bar; a step moves the hidden part
  SayaMousePointX = SayaBarToX(200);
  SayaKBRButtonPress("ButtonRightAshi");
  dialogs_.Yes();
  SayaKBRButtonPress("ButtonSmallA4");
  EXPECT_TRUE(dialogs_.Saw("カーソル位置から右のチャートを非表示とし"));
  EXPECT_EQ(1, SayaBlindMode);
  EXPECT_EQ(0, SayaCrossReady);
  EXPECT_EQ(200, SayaBlindBar);
  SayaKBRButtonPress("ButtonRightAshi");
  EXPECT_EQ(201, SayaBlindBar);
  SayaKBRButtonPress("ButtonSmallA4");
  EXPECT_TRUE(dialogs_.Saw("「鞘取りシュミレーション目隠し機能」を終了します。"));
  EXPECT_EQ(0, SayaBlindMode);
  EXPECT_EQ(1, SayaCrossReady);
  EXPECT_EQ(LoadedBarCount, SayaBlindBar);
  dialogs_.No();
  SayaKBRButtonPress("ButtonSmallA4");
  EXPECT_EQ(0, SayaBlindMode);
}

TEST_F(SayaKeyMapTest, ReverseAsksWheneverTheDataAreFixed) {
  std::vector<SayaPairRecordType> pairs = {PairOfCode(13011338), PairOfCode(23012338)};
  pairs[1].Flags = 0x40;  // fixed, without an entry
  Write("鞘基本", pairs);
  saya_test::ShowPair(2);
  open_ = true;
  dialogs_.No();
  SayaKBRButtonPress("ButtonChartA");
  EXPECT_TRUE(dialogs_.Saw("鞘データーが固定されてています。\r\r実行しますか？"));
  EXPECT_EQ(0x40, SayaListTable[2].Flags);
  EXPECT_TRUE(open_);
  dialogs_.Yes();
  SayaKBRButtonPress("ButtonChartA");
  EXPECT_FALSE(open_);
  EXPECT_EQ(0x40 | 7, SayaListTable[2].Flags);  // reversed, still fixed
  EXPECT_EQ(0x40 | 7, Stored("鞘基本")[1].Flags);
  // an unfixed pair is reversed without a question
  dialogs_.Clear();
  saya_test::ShowPair(1);
  SayaKBRButtonPress("ButtonChartA");
  EXPECT_FALSE(dialogs_.Saw("固定"));
  EXPECT_EQ(7, Stored("鞘基本")[0].Flags);
}

TEST_F(SayaKeyMapTest, QuotePagesOfEachLeg) {
  Write("鞘基本", {PairOfCode(13011338)});
  saya_test::ShowPair(1);
  dialogs_.AllowUnexpected(true);
  SayaKBRButtonPress("ButtonInterNetA");
  EXPECT_EQ(1301, CurMeigaraCode);
  SayaKBRButtonPress("ButtonInterNetB");
  EXPECT_EQ(1338, CurMeigaraCode);
}

TEST_F(SayaKeyMapTest, HeldListScreeningsAndTheWayBack) {
  Write("鞘保有", {PairOfCode(13011338), PairOfCode(23012338)});
  Write("鞘基本", {PairOfCode(43014338)});
  open_ = true;
  SayaKBRButtonPress("BottunSayaHoyu");
  EXPECT_FALSE(open_);
  EXPECT_EQ(SayaFolder + "鞘保有.TRY", SayaListPath);
  EXPECT_EQ(2, SayaListCount);

  Calls().clear();
  NavFake<void()> hide(nav::HideMainForm, [] { Calls().push_back("hide"); });
  NavFake<void()> tekikaku(nav::SayaTekikakuSet, [] { Calls().push_back("tekikaku"); });
  NavFake<void()> kumiawase(nav::SayaKumiawaseSet, [] { Calls().push_back("kumiawase"); });
  NavFake<void()> tori(nav::SayaToriHide, [] { Calls().push_back("tori hidden"); });
  NavFake<void()> title(nav::TitleDisp, [] { Calls().push_back("title"); });
  for (const char* b : {"ButtonSayaTekikaku", "ButtonSayaKumiawase", "Tekikakumeigara"}) {
    open_ = true;
    SayaKBRButtonPress(b);
  }
  EXPECT_EQ((std::vector<std::string>{"release", "hide", "tekikaku", "release", "hide", "kumiawase", "tekikaku"}),
            Calls());
  Calls().clear();
  open_ = true;
  SayaKBRKeyDown(36);  // Home: back to the main window
  ASSERT_GE(Calls().size(), 3u);
  EXPECT_EQ("tori hidden", Calls()[0]);
  EXPECT_EQ("release", Calls()[1]);
  EXPECT_EQ("title", Calls().back());
}

}  // namespace
