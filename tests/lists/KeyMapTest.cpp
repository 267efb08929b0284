// The key map's own commands and looks, the key windows' cycle and bounds,
// the prefix decision table, and the chart's hand-offs to other windows.
#include "ListFixture.h"
#include "chart/ChartCal.h"
#include "chart/ChartLegColour.h"
#include "lists/KeyBdAlf.h"
#include "app/Navigator.h"
#include "lists/KeyPrefix.h"
#include "platform/VirtualKeys.h"
#include "store/Saya_IO.h"
#include "store/WebHosts.h"

namespace lists_test {
namespace {

using platform::ssCtrl;
using platform::ssShift;

// SyukuSyoClick moves the bar count up to the next step of a ladder that depends on the bar kind:
// from 150, daily bars go to 300 but monthly bars stop at 200. The starting count is set afresh
// for each row, so the rows don't build on one another.
TEST_F(ListTest, LongerPeriodSteps) {
  const struct {
    AshiType ashi;
    int32_t from, to;
  } cases[] = {{AshiType::Day, 150, 300}, {AshiType::Month, 150, 200}, {AshiType::Day, 30, 60},   {AshiType::Week, 60, 100},
               {AshiType::Day, 100, 150}, {AshiType::Week, 242, 300}, {AshiType::Month, 250, 300}};
  for (const auto& c : cases) {
    CurAshi = c.ashi;
    VisibleBarCount = c.from;
    SyukuSyoClick();
    EXPECT_EQ(VisibleBarCount, c.to) << AshiText(c.ashi) << " " << c.from;
  }
  // The bar kind is still Month here, left by the last row. Lengthening the period from 30 bars
  // also moves the split flags back a stage, from 4 to 2, the reverse of what shortening does in
  // the next test.
  ScreenSplitFlags = 4;
  VisibleBarCount = 30;
  SyukuSyoClick();
  EXPECT_EQ(ScreenSplitFlags, 2);
}

// KakuDaiClick is the opposite step, with its own ladder for each bar kind. The edge rows matter
// most: 30 daily bars and 100 yearly bars stay as they are and leave the split flags at 0, while
// 40 to 30 sets flag 4 for daily bars but 2 for weekly ones.
TEST_F(ListTest, ShorterPeriodStepsByBarKindAndStoresTheDailyCount) {
  const struct {
    AshiType ashi;
    int32_t from, to;
    uint8_t split;  // split-screen flags after, from 0
  } cases[] = {{AshiType::Day, 700, 550, 0},  {AshiType::Day, 550, 487, 0},  {AshiType::Day, 280, 242, 0}, {AshiType::Day, 80, 63, 2},
               {AshiType::Day, 40, 30, 4},    {AshiType::Day, 30, 30, 0},    {AshiType::Week, 400, 250, 0}, {AshiType::Week, 200, 157, 0},
               {AshiType::Week, 40, 30, 2},   {AshiType::Month, 300, 200, 0}, {AshiType::Month, 90, 60, 2},  {AshiType::Year, 100, 100, 0}};
  for (const auto& c : cases) {
    CurAshi = c.ashi;
    VisibleBarCount = c.from;
    // The click can set these flags, so they are cleared for each row; otherwise a row expecting 0
    // could see the value of the row before it.
    ScreenSplitFlags = 0;
    ViewLastBar = 1000;
    KakuDaiClick();
    EXPECT_EQ(VisibleBarCount, c.to) << AshiText(c.ashi) << " " << c.from;
    EXPECT_EQ(ScreenSplitFlags, c.split) << AshiText(c.ashi) << " " << c.from;
    // The last bar holds still and the first one moves. With 550 bars ending at 1000 the first is
    // 1000 - 550 + 1 = 451, as both ends count. The yearly row shows that the first bar is worked
    // out again even when the count stays at 100: it must be 901, not the 941 left by the monthly
    // row before.
    EXPECT_EQ(ViewFirstBar, 1000 - c.to + 1);
  }
  // The loop ended on yearly bars, so the kind has to be set back to Day before the stored daily
  // count can be checked.
  CurAshi = AshiType::Day;
  VisibleBarCount = 280;
  KakuDaiClick();
  // The new count is also kept in the settings record, so a daily step changes more than the chart
  // on view.
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
}

// NiniLineColorStep changes the colour in the settings record and returns the new one. Ten steps
// from black must end on black, so the length of the cycle has to divide ten; adding or removing a
// colour would break this.
TEST_F(ListTest, FreeLineColourCyclesBackToBlackAndLeavesOtherColours) {
  TeisuRec.NiniLineColor = 0x000000;
  for (int i = 0; i < 10; ++i) NiniLineColorStep();
  EXPECT_EQ(TeisuRec.NiniLineColor, 0x000000u);
  TeisuRec.NiniLineColor = 0x0000FF;
  EXPECT_EQ(NiniLineColorStep(), 0x008000u);
  // This colour is not part of the cycle, so the step must return it unchanged instead of starting
  // again from black.
  TeisuRec.NiniLineColor = 0x808000;
  // The earlier steps may have drawn samples too; clearing the canvas makes the count of one below
  // belong to this step alone.
  canvas_.texts.clear();
  EXPECT_EQ(NiniLineColorStep(), 0x808000u);
  ASSERT_EQ(canvas_.texts.size(), 1u);  // the sample still drawn, with the time
  EXPECT_EQ(canvas_.texts[0].x, 150);
  EXPECT_NE(canvas_.texts[0].text.find("月"), std::string::npos);
  EXPECT_EQ(canvas_.PenWidth(), 1);
}

// The title is converted to EUC-JP before it is encoded, so each of its 12 characters gives two
// bytes and six characters of output: キ becomes %A5%AD and ー becomes %A1%BC. Encoding the UTF-8
// bytes would give three bytes for each character and another page title.
TEST_F(ListTest, HelpPageTitleIsPercentEncodedInEucJp) {
  EXPECT_EQ(EucPercentEncode("キーボードオペレーション"),
            "%A5%AD%A1%BC%A5%DC%A1%BC%A5%C9%A5%AA%A5%DA%A5%EC%A1%BC%A5%B7%A5%E7%A5%F3");
  EXPECT_EQ(KeyMapHelpUrl(), "");  // no help host configured
  WebHostsParse({"Help = https://help.example/velmora/"});
  EXPECT_EQ(KeyMapHelpUrl(), "https://help.example/velmora/index.php?" +
                                 EucPercentEncode("キーボードオペレーション"));
  // The parsed hosts outlive the calls that use them, so they are reset here to keep the help
  // address from reaching later tests.
  WebHostsReset();
}

// KeyMapLookNow works out the captions and pressed states from the chart's global state, so
// everything it reads is set first. Some captions name what a press leads to, not what is shown:
// on monthly bars the two bar buttons offer weekly and daily, and from 100 bars the period button
// offers 150.
TEST_F(ListTest, KeyMapLookFollowsTheChartState) {
  CurAshi = AshiType::Month;
  VisibleBarCount = 100;
  ListTitle = "信用銘柄";
  SantenChargeKind = 4;
  TeisuRec.ZenGamenFlags = 0;
  MeigaraList[CurMeigaraIndex].Trend = 2;
  const KeyMapLook l = KeyMapLookNow();
  EXPECT_EQ(l.captions.at("ButtonLeftAshi"), "週足");
  EXPECT_EQ(l.captions.at("ButtonRightAshi"), "日足");
  EXPECT_EQ(l.captions.at("WatarKikan"), "150足");
  EXPECT_EQ(l.captions.at("SinyoM"), "現物銘柄");
  EXPECT_EQ(l.captions.at("ZoekiList"), "増益銘柄");
  EXPECT_EQ(l.captions.at("ThreePointChrg"), "セミフィｰバ");
  EXPECT_EQ(l.captions.at("UpDown"), "下降");
  EXPECT_TRUE(l.pressed.at("ZenGamenSpdBtn"));
  EXPECT_FALSE(l.pressed.at("QVZDisplySpdBtn"));
}

// The toggle asks the link's Exists functions which key window is open and moves from none to the
// letter window, then the number window, then none. A single string plays both windows here.
TEST_F(ListTest, KeyWindowsCycleAndShareTheirBounds) {
  std::string open;
  KeyRefWindowLink.AlfabtExists = [&] { return open == "alf"; };
  KeyRefWindowLink.NumeroExists = [&] { return open == "nb"; };
  KeyRefWindowLink.AlfabtOpen = [&] { open = "alf"; };
  KeyRefWindowLink.NumeroOpen = [&] { open = "nb"; };
  // Both releases clear the string that opening sets. Releasing the old window after opening the
  // new one would therefore leave it empty and fail the "nb" check.
  KeyRefWindowLink.AlfabtRelease = KeyRefWindowLink.NumeroRelease = [&] { open.clear(); };
  KeyRefWindowToggle();
  EXPECT_EQ(open, "alf");
  KeyRefWindowToggle();
  EXPECT_EQ(open, "nb");
  KeyRefWindowToggle();
  EXPECT_EQ(open, "");
  // No stored bounds on a screen 800 wide: 800 wide at left 0.
  KeyWindowBounds b = KeyRefAlfabtBounds(800);
  EXPECT_EQ(b.Width, 800);
  EXPECT_EQ(b.Left, 0);
  EXPECT_EQ(b.Top, 70);
  b = KeyRefNumeroBounds(1920);
  EXPECT_EQ(b.Width, 1015);
  // On a wide screen a quarter of the spare width goes to the left of the window: (1920 - 1015) *
  // 0.25 = 226.25, cut to 226.
  EXPECT_EQ(b.Left, int((1920 - 1015) * 0.25));
  // The arguments are left, top, width and height. What is stored here serves both windows, which
  // is why the number window's top is checked against the same 40.
  KeyRefWindowStore(30, 40, 700, 300);
  b = KeyRefAlfabtBounds(1920);
  EXPECT_EQ(b.Left, 30);
  EXPECT_EQ(b.Top, 40);
  EXPECT_EQ(b.Width, 700);
  EXPECT_EQ(KeyRefNumeroBounds(1920).Top, 40);
  // The number-key window keeps only its place for the next key window.
  KeyRefWindowStorePlace(50, 60);
  EXPECT_EQ(KeyRefAlfabtBounds(1920).Width, 700);
  EXPECT_EQ(KeyRefAlfabtBounds(1920).Left, 50);
}

// ---- the prefix decision table ------------------------------------------------------------------

TEST_F(ListTest, PrefixDecisions) {
  using S = PrefixStep;
  // A plain stock chart has none of the context flags set; each of the others sets just one, so a
  // row that differs from its stock twin shows the effect of that flag.
  const KeyContext stock, pair{.pair = true}, drawing{.drawing = true}, spread{.fromSpreadChart = true};
  const struct {
    int vk;
    uint8_t shift;
    // The prefix already armed when the key arrives: "L", "F", or empty for none. The same key can
    // decide differently under each: A toggles {'G', 0} after L but builds it after F.
    const char* mode;
    KeyContext ctx;
    // The step to take and the list it acts on, as a letter and a number; the digit 0, for
    // instance, gives {'Y', 10}. Steps that act on no list carry an empty key.
    PrefixDecision want;
  } cases[] = {
      {'L', 0, "", stock, {S::ArmL, {}}},
      {'L', 0, "F", stock, {S::ArmL, {}}},
      {'L', 0, "L", stock, {S::ListWindow, {}}},
      {'L', ssShift, "", stock, {S::ArmL, {}}},
      {'L', ssShift, "L", stock, {S::TeiiScreen, {}}},
      {'L', ssShift, "F", stock, {S::Nothing, {}}},
      {'L', 0, "", spread, {S::NotPrefix, {}}},
      {'F', 0, "", stock, {S::ArmF, {}}},
      {'F', 0, "L", stock, {S::ArmF, {}}},
      {'F', 0, "F", stock, {S::Nothing, {}}},
      {'F', ssShift, "", stock, {S::NotPrefix, {}}},
      {'A', 0, "L", stock, {S::Toggle, {'G', 0}}},
      {'A', 0, "F", stock, {S::Build, {'G', 0}}},
      {'A', ssShift, "L", stock, {S::Build, {'G', 0}}},
      {'A', ssShift, "F", stock, {S::Nothing, {}}},
      {'A', 0, "L", pair, {S::NotPrefix, {}}},
      {'A', ssCtrl, "L", stock, {S::Toggle, {'G', 0}}},
      {'B', ssCtrl, "L", stock, {S::NotPrefix, {}}},
      {'C', ssShift, "L", stock, {S::Nothing, {}}},
      {'H', 0, "F", stock, {S::BuildHeld, {'H', 0}}},
      {'H', ssShift, "L", stock, {S::Build, {'H', 0}}},
      {'H', 0, "L", stock, {S::Toggle, {'H', 0}}},
      {'K', ssShift, "L", drawing, {S::NotPrefix, {}}},
      {'M', ssCtrl, "L", stock, {S::NotPrefix, {}}},
      {'0', 0, "L", stock, {S::Toggle, {'Y', 10}}},
      {'0', ssShift, "L", stock, {S::Build, {'Y', 10}}},
      {'0', ssShift, "F", stock, {S::Build, {'Y', 10}}},
      {'5', 0, "", stock, {S::NotPrefix, {}}},
      {platform::VK_NUMPAD0 + 5, 0, "L", stock, {S::NotPrefix, {}}},
      {platform::VK_OEM_PLUS, ssShift, "L", stock, {S::Toggle, {'G', 7}}},
      {platform::VK_OEM_COMMA, ssShift, "L", stock, {S::Build, {'G', 8}}},
      {platform::VK_OEM_COMMA, ssCtrl, "", stock, {S::NotPrefix, {}}},
      {platform::VK_OEM_PERIOD, ssCtrl, "L", stock, {S::Toggle, {'G', 9}}},
      {platform::VK_OEM_2, ssShift, "F", stock, {S::Nothing, {}}},
      {platform::VK_OEM_MINUS, 0, "L", stock, {S::Toggle, {'Y', 11}}},
      {platform::VK_OEM_MINUS, 0, "L", pair, {S::NotPrefix, {}}},
      {platform::VK_OEM_7, ssShift, "F", stock, {S::Build, {'Y', 12}}},
      {platform::VK_DELETE, 0, "L", stock, {S::Cancel, {}}},
      {platform::VK_DELETE, 0, "F", stock, {S::NotPrefix, {}}},
      {'G', 0, "L", stock, {S::NotPrefix, {}}},
      // a state with a mouse button held takes the plain column
      {'A', uint8_t(ssShift | platform::ssLeft), "L", stock, {S::Toggle, {'G', 0}}},
  };
  for (const auto& c : cases) {
    const PrefixDecision d = KeyPrefixDecide(c.vk, c.shift, c.mode, c.ctx);
    // The shift state is cast to int because a uint8_t would be streamed as a character and the
    // failing row could not be told from the message.
    EXPECT_EQ(int(d.step), int(c.want.step)) << "key " << c.vk << " shift " << int(c.shift) << " mode " << c.mode;
    // The key is compared for every row, so a decision such as NotPrefix or Nothing must also
    // leave it empty.
    EXPECT_EQ(d.key, c.want.key) << "key " << c.vk << " shift " << int(c.shift) << " mode " << c.mode;
  }
}

// ---- hand-offs ------------------------------------------------------------------------------------

class HandoffTest : public ListTest {
 protected:
  // Registers handlers for five hand-offs that only log their names, so the tests can see which
  // windows were asked for and in what order. Each handler captures its own copy of the key, as
  // the loop variable is gone by the time it runs.
  void SetUp() override {
    ListTest::SetUp();
    for (nav::Key<void()> key : {nav::PortFolioDisp, nav::OrderDisp, nav::OrderGenbutuBuy, nav::BaibaiFormOpen,
                                 nav::GyosekiHyojiOpen})
      nav::Register(key, [this, key] { opened_.push_back(key.name); });
  }
  // Makes a one-entry pair list, with the entry at index 1, and selects it. The code joins two
  // four-digit stock codes: 20015001 is 2001 and 5001. Flag 1 swaps which of them is leg A. Entry
  // prices left at 0 mean a pair without prices.
  void Pair(int32_t code, uint8_t flags, int32_t entryA = 0, int32_t entryB = 0) {
    SayaListCount = 1;
    CurSayaIndex = 1;
    SayaListTable[1].PairCode = code;
    SayaListTable[1].Flags = flags;
    SayaListTable[1].ShikakeKabukaA = entryA;
    SayaListTable[1].ShikakeKabukaB = entryB;
  }
  std::vector<std::string> opened_;
};

TEST_F(HandoffTest, HandOffsKeepTheListTitleAndIndexToComeBackTo) {
  CurMeigaraIndex = 2;
  PortFolioClick();
  EXPECT_EQ(ReturnMeigaraIndex, 2);
  EXPECT_EQ(PrevListTitle, "ユーザー");
  GenbutuBuyClick();  // the order window is opened first when it is not there
  EXPECT_EQ(PortFolioCallerName, OpenerTag::Chart);
  EXPECT_EQ(opened_, (std::vector<std::string>{"PortFolioDisp", "OrderDisp", "OrderGenbutuBuy"}));
  BaiBaiRecordClick();
  EXPECT_EQ(opened_.back(), "BaibaiFormOpen");
  GyosekiHyojiOpen();
  EXPECT_EQ(CurMeigaraCode, 5001);
  EXPECT_EQ(opened_.back(), "GyosekiHyojiOpen");
  // A window not built yet says so on the chart, and nothing is prepared for it.
  SymRsltGridClick();
  // This window's key is not among those SetUp registers, so the click finds no handler.
  EXPECT_TRUE(canvas_.Saw(nav::NotAvailableText));
  EXPECT_EQ(TeisuRec.SimDispFlags & 4, 0);
}

TEST_F(HandoffTest, LegChartsShowTheLegsCodeAndColours) {
  // The leg charts find their stock in the master list and move the current index to it, so the
  // list is loaded before the first one is shown.
  EXPECT_TRUE(MeigaraListLoad());
  Pair(20015001, 0, 100, 200);
  SayaChartADisp();
  EXPECT_EQ(ChartKind, ChartKindType::SayaChartA);
  EXPECT_EQ(CurMeigaraCode, 2001);
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 2001);
  EXPECT_EQ(SayaLegChartMode, 1);
  EXPECT_EQ(SayaChartOrigin, 1);
  EXPECT_EQ(TeisuRec.GraphType, 4);
  EXPECT_EQ(TeisuRec.ZenGamenFlags, 1 | 2);
  EXPECT_EQ(LegAColor, 0xFF0000u);
  EXPECT_EQ(LegBColor, 0x008000u);
  // Swapped legs: leg A is the low four digits; the entry reversed swaps the colours.
  Pair(20015001, 1 | 2, 100, 200);
  SayaChartADisp();
  EXPECT_EQ(CurMeigaraCode, 5001);
  // The colour here comes from flag 2, not from the swap: the next test shows that with flag 1
  // alone leg A still takes the leg A colour.
  EXPECT_EQ(LegAColor, 0x008000u);
  // A pair without prices keeps the colours.
  Pair(13012001, 0);
  SayaChartBDisp();
  EXPECT_EQ(CurMeigaraCode, 2001);
  // The value checked is the one the swapped pair left behind, which shows that the missing prices
  // stopped the colours from being set again.
  EXPECT_EQ(LegAColor, 0x008000u);
  // F1 switches between the legs.
  BaiBaiRecordClick();
  // On a leg's chart the command switches legs instead of opening the record window as it does in
  // the hand-off test: from leg B (2001) it goes to leg A, the high four digits, 1301.
  EXPECT_EQ(ChartKind, ChartKindType::SayaChartA);
  EXPECT_EQ(CurMeigaraCode, 1301);
}

// A leg's colour follows the leg as shown (leg A: the pair's second code
// when the legs are swapped), for its bars and its pane lines alike; a code
// that is neither leg, or a chart of one stock, takes none.
TEST_F(HandoffTest, EachLegTakesTheColourOfItsPlaceInThePair) {
  LegAColor = 0xFF0000;
  LegBColor = 0x008000;
  const struct {
    uint8_t flags;
    int32_t code;
    bool leg;
    uint32_t colour;
  } cases[] = {{0, 2001, true, 0xFF0000}, {0, 5001, true, 0x008000}, {1, 5001, true, 0xFF0000},
               {1, 2001, true, 0x008000}, {0, 1301, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.flags ? " swapped" : ""));
    Pair(20015001, c.flags);
    platform::Color colour = 0;
    EXPECT_EQ(SayaLegColourOf(c.code, colour), c.leg);
    if (c.leg) { EXPECT_EQ(colour, c.colour); }
    SayaLegCode = c.code;
    ChartKind = ChartKindType::SayaChartAB;
    // Cleared again so that the colour checked below must come from the pane and bar calls, not
    // from the lookup by code above.
    colour = 0;
    EXPECT_EQ(SayaLegPaneColour(colour), c.leg);
    EXPECT_EQ(SayaLegBarColour(colour), c.leg);
    if (c.leg) { EXPECT_EQ(colour, c.colour); }
  }
  ChartKind = ChartKindType::Kabuka;
  platform::Color colour = 0;
  EXPECT_FALSE(SayaLegPaneColour(colour));
  EXPECT_FALSE(SayaLegBarColour(colour));
  ChartKind = ChartKindType::SayaChartB;  // a leg's own chart: its bars, not its panes
  EXPECT_FALSE(SayaLegPaneColour(colour));
  // SayaLegCode is still 1301 from the last row, which is neither leg, so on a leg's own chart the
  // bar colour cannot depend on it.
  EXPECT_TRUE(SayaLegBarColour(colour));
  EXPECT_EQ(colour, 0x008000u);
}

// Leg A is drawn first and leg B on top, so the state left behind is that of leg B. Drawing them
// in the other order would leave 2001 as the current stock and the leg code.
TEST_F(HandoffTest, BothLegsDrawLegBOverLegA) {
  EXPECT_TRUE(MeigaraListLoad());
  Pair(20015001, 0, 100, 200);
  SayaChartABDisp();
  EXPECT_EQ(ChartKind, ChartKindType::SayaChartAB);
  EXPECT_EQ(SayaLegCode, 5001);  // the leg drawn last, whose colour its bars and panes take
  EXPECT_EQ(CurMeigaraCode, 5001);
  EXPECT_EQ(LegAColor, 0xFF0000u);
  EXPECT_EQ(LegBColor, 0x008000u);
  EXPECT_EQ(ChartClearOnDraw, 1);
}

}  // namespace
}  // namespace lists_test
