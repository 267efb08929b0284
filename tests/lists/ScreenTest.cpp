// The indicator-condition screen and the narrowing commands on stored signal
// bits, and the digit keys typing a stock code.
#include "FileHelpers.h"
#include "ListFixture.h"
#include "lists/KeyBdNb.h"
#include "lists/Shiborikomi.h"
#include "platform/VirtualKeys.h"

namespace lists_test {
namespace {

// A screen that ran: true when it found stocks; a failure fails the test.
bool Ran(const platform::Result<bool>& r) {
  EXPECT_TRUE(r.Ok()) << r.status().Text();
  return r.Ok() && r.Value();
}

// A current list of stocks 1..n with the given daily fields.
struct Sig {
  uint16_t code;
  uint8_t trend = 0, turn = 0, a = 0, b = 0, kairi = 0, val142 = 0, parabolic = 0;
  uint32_t kairiWeek = 0;
};

class ScreenTest : public ListTest {
 protected:
  void List(const std::vector<Sig>& sigs) {
    EXPECT_TRUE(MeigaraListLoad());  // the records of the master list, with their record numbers
    std::vector<MeigaraRecordType> out;
    for (const auto& s : sigs) {
      MeigaraRecordType r = MasterRec(s.code);
      r.HeikinTrend[0] = s.trend;
      r.HeikinTurnDay = s.turn;
      r.SihyoDay[0] = s.a;
      r.SihyoDay[1] = s.b;
      r.KairiDay = s.kairi;
      r.Val142[0] = s.val142;
      r.Parabolic = s.parabolic;
      r.KairiWeek = s.kairiWeek;
      r.SihyoWeek[0] = s.a;
      r.SihyoWeek[1] = s.b;
      r.HeikinTrend[1] = s.trend;
      r.HeikinTurnWeek = s.turn;
      out.push_back(r);
    }
    for (size_t i = 0; i < out.size(); ++i) MeigaraList[int32_t(i) + 1] = out[i];
    ListEndAt(int32_t(out.size()));
    ListTitle = "画面";
    ListSubTitle = " ";
    CurMeigaraIndex = 2;
  }
};

TEST_F(ScreenTest, ConditionsOfEachGroupReadTheirBits) {
  // field values → choice → pass
  const struct {
    Sig sig;
    std::function<void(IndicatorScreenChoice&)> choose;
    bool pass;
  } cases[] = {
      {{1301, 4}, [](auto& c) { c.Qvz[1] = 1; }, true},        // middle line rising
      {{1301, 4}, [](auto& c) { c.Qvz[1] = 2; }, false},
      {{1301, 0, 32}, [](auto& c) { c.Qvz[2] = 4; }, true},    // long line topped
      {{1301, 0, 0, 16}, [](auto& c) { c.Rci = 1; }, true},
      {{1301, 0, 0, 0, 16}, [](auto& c) { c.Rci = 2; }, true},
      {{1301, 0, 0, 0, 16}, [](auto& c) { c.Rci = 1; }, false},
      {{1301, 0, 0, 2}, [](auto& c) { c.Stcas = 4; }, true},
      {{1301, 0, 0, 0, 2}, [](auto& c) { c.Stcas = 3; }, true},
      {{1301, 0, 0, 128}, [](auto& c) { c.ShortEnergy = 2; }, true},
      {{1301, 0, 0, 0, 64}, [](auto& c) { c.LongEnergy = 1; }, true},
      {{1301, 0, 0, 8}, [](auto& c) { c.ShortMidleCrox = 2; }, true},
      {{1301, 0, 0, 0, 4}, [](auto& c) { c.MidleLongCrox = 1; }, true},
      {{1301, 0, 0, 0, 0, 0, 0, 2}, [](auto& c) { c.Parablic = 2; }, true},
      {{1301, 0, 0, 0, 0, 0, 0, 4}, [](auto& c) { c.Parablic = 1; }, false},  // the weekly buy bit
      // deviation on daily bars: cumulative accepts the deeper bands
      {{1301, 0, 0, 0, 0, 2}, [](auto& c) { c.ShortKairiMinus = 2; }, true},
      {{1301, 0, 0, 0, 0, 1}, [](auto& c) { c.ShortKairiMinus = 1; }, false},
      {{1301, 0, 0, 0, 0, 32}, [](auto& c) { c.MidleKairiMinus = 4; }, true},
      {{1301, 0, 0, 0, 0, 2},
       [](auto& c) {
         c.ShortKairiMinus = 2;
         c.KairiSingleMode = 1;
       },
       false},
      // the daily byte has no middle positive bands: the screen values stored
      // after it never pass a middle positive choice
      {{1301, 0, 0, 0, 0, 0, 0xFF}, [](auto& c) { c.MidleKairiPlus = 1; }, false},
      {{1301, 0, 0, 0, 0, 0xFF, 0xFF}, [](auto& c) { c.MidleKairiPlus = 4; }, false},
      {{1301, 0, 0, 0, 0, 64}, [](auto& c) { c.ShortKairiPlus = 2; }, true},
      // conditions join with "and"; index -1 adds none
      {{1301, 4, 0, 16},
       [](auto& c) {
         c.Qvz[1] = 1;
         c.Rci = 1;
         c.Stcas = -1;
       },
       true},
      {{1301, 4, 0, 16},
       [](auto& c) {
         c.Qvz[1] = 1;
         c.Rci = 4;
       },
       false},
  };
  for (const auto& t : cases) {
    List({t.sig});
    IndicatorScreenChoice c;
    t.choose(c);
    EXPECT_EQ(IndicatorScreenPass(MeigaraList[1], c, AshiType::Day), t.pass) << &t - cases;
  }
}

TEST_F(ScreenTest, WeeklyDeviationIsASingleBandAndYearlyBarsPassEverything) {
  List({{1301, 0, 0, 0, 0, 2, 0, 0, 2}});
  IndicatorScreenChoice c;
  c.ShortKairiMinus = 2;  // -10 %
  EXPECT_FALSE(IndicatorScreenPass(MeigaraList[1], c, AshiType::Week));
  EXPECT_TRUE(IndicatorScreenPass(MeigaraList[1], c, AshiType::Day));
  c.Rci = 1;
  EXPECT_TRUE(IndicatorScreenPass(MeigaraList[1], c, AshiType::Year));
}

TEST_F(ScreenTest, ScreenNarrowsTheListAndShowsItsFirstStock) {
  List({{1301, 4}, {2001}, {5001, 4}});
  IndicatorScreenChoice c;
  c.Qvz[1] = 1;
  ASSERT_TRUE(Ran(RunIndicatorScreen(c)));
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 5001}));
  EXPECT_EQ(CurMeigaraIndex, 1);
  EXPECT_EQ(shown_, (std::vector<int32_t>{1}));
  // Nothing chosen: every stock passes and the chart opens on the first.
  ASSERT_TRUE(Ran(RunIndicatorScreen(IndicatorScreenChoice{})));
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 5001}));
}

TEST_F(ScreenTest, ReplaceModeEmptiesTheGroupOnlyWhenStocksAreFound) {
  // Group Ａ holds 5001 in the fixture.
  List({{1301, 4}, {2001}});
  IndicatorScreenChoice c;
  c.Qvz[1] = 2;  // nobody's middle line is falling
  c.Target = 1;
  c.Replace = true;
  EXPECT_FALSE(Ran(RunIndicatorScreen(c)));
  EXPECT_EQ(MasterRec(5001).Hoyu & 0x20, 0x20);
  EXPECT_EQ(Codes(), (std::vector<int>{1301, 2001}));
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
  c.Qvz[1] = 1;
  ASSERT_TRUE(Ran(RunIndicatorScreen(c)));
  EXPECT_EQ(MasterRec(5001).Hoyu & 0x20, 0);
  EXPECT_EQ(MasterRec(1301).Hoyu & 0x20, 0x20);
  EXPECT_EQ(MasterRec(1301).Hoyu & 1, 1);  // the other marks stay
  EXPECT_EQ(MeigaraList[1].Hoyu & 0x20, 0x20);
}

TEST_F(ScreenTest, AddModeKeepsTheGroupsMembersAndYearlyBarsMarkEveryStock) {
  List({{1301}, {2001}});
  CurAshi = AshiType::Year;
  IndicatorScreenChoice c;
  c.Rci = 1;
  c.Target = 4;  // user list に
  c.Replace = false;
  ASSERT_TRUE(Ran(RunIndicatorScreen(c)));
  EXPECT_EQ(MasterRec(1301).UserList & 1, 1);
  EXPECT_EQ(MasterRec(2001).UserList & 1, 1);
  EXPECT_EQ(MasterRec(5001).UserList & 1, 1);
}

// ---- narrowing --------------------------------------------------------------------------------------

TEST_F(ScreenTest, NarrowingCommandsTestWhatTheirCaptionsAsk) {
  const struct {
    bool (*command)();
    Sig pass, fail;
  } cases[] = {
      {ShiborikomiAllPlus, {1301, 0, 0, 0, 1 | 16 | 64, 64}, {2001, 0, 0, 0, 1 | 16 | 64, 1}},
      {ShiborikomiAllMinus, {1301, 0, 0, 0, 2 | 32 | 128, 4}, {2001, 0, 0, 0, 2 | 32 | 8}},
      {ShiborikomiAnyOnePlus, {1301, 0, 0, 64}, {2001, 0, 0, 2}},
      {ShiborikomiAnyOneMinus, {1301, 0, 0, 8}, {2001, 0, 0, 4}},
      {ShiborikomiStcasPlus, {1301, 0, 0, 1}, {2001, 0, 0, 0, 1}},
      {ShiborikomiKairiPlus, {1301, 0, 0, 0, 0, 128}, {2001, 0, 0, 4}},  // a cross is no deviation
      // the byte after the daily deviation byte holds other screens' values
      {ShiborikomiKairiPlus, {1301, 0, 0, 0, 0, 128}, {2001, 0, 0, 0, 0, 64, 0xFF}},
      {ShiborikomiKairiMinus, {1301, 0, 0, 0, 0, 8}, {2001, 0, 0, 8}},
      {ShiborikomiRciMinus, {1301, 0, 0, 32}, {2001, 0, 0, 0, 32}},
      {ShiborikomiLongRed, {1301, 16}, {2001, 32}},
      {ShiborikomiMiddleBlue, {1301, 8}, {2001, 4}},
      {ShiborikomiShortHeadHit, {1301, 0, 2}, {2001, 0, 1}},
      {ShiborikomiGoldenCross, {1301, 0, 0, 0, 4}, {2001, 0, 0, 4}},  // middle/long, as asked
      {ShiborikomiDeadCross, {1301, 0, 0, 0, 8}, {2001, 0, 0, 8}},
  };
  for (const auto& t : cases) {
    List({t.pass, t.fail});
    ListSubTitle = " ";
    EXPECT_TRUE(t.command()) << &t - cases;
    EXPECT_EQ(Codes(), (std::vector<int>{1301})) << &t - cases;
    EXPECT_EQ(CurMeigaraIndex, 1);
  }
}

TEST_F(ScreenTest, NarrowingAppendsItsTextEachTimeAndFindsNothingOnYearlyBars) {
  List({{1301, 16 | 4}, {2001, 16}});
  ASSERT_TRUE(ShiborikomiLongRed());
  ASSERT_TRUE(ShiborikomiMiddleRed());
  EXPECT_EQ(ListSubTitle, " ,　（長期赤線）,　（中期赤線）");
  EXPECT_EQ(Codes(), (std::vector<int>{1301}));
  CurAshi = AshiType::Year;
  EXPECT_FALSE(ShiborikomiLongRed());
  EXPECT_EQ(Codes(), (std::vector<int>{1301}));
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
}

TEST_F(ScreenTest, DigitKeysWithTheWindowOpenAskThenNarrow) {
  KeyRefWindowLink.NumeroExists = [] { return true; };
  List({{1301, 16}, {2001, 32}});
  dialogs_.No();
  NumberKeyCommand('7', 0, 1301);
  EXPECT_EQ(MeigaraCount, 2);
  dialogs_.Yes();
  NumberKeyCommand('7', platform::ssShift, 1301);  // Shift+7: long line blue
  EXPECT_EQ(Codes(), (std::vector<int>{2001}));
  EXPECT_TRUE(dialogs_.Saw("銘柄の絞込み（ＱＶＺ長期青色）"));
  const size_t asked = dialogs_.Shown().size();
  NumberKeyCommand('3', 0, 2001);  // digit 3 has no command
  EXPECT_EQ(dialogs_.Shown().size(), asked);
}

// ---- typing a code ------------------------------------------------------------------------------------

TEST_F(ScreenTest, TypingFourDigitsOpensThatStock) {
  ChartRight = 1000;
  MeigaraList[2] = Rec(7203);
  ListEndAt(2);  // 9501, 7203
  for (int key : {'7', '2', '0'}) NumberKeyCommand(key, 0, 9501);
  std::vector<std::string> typed;
  for (const auto& t : canvas_.texts)
    if (t.x == 120) typed.push_back(t.text);
  EXPECT_EQ(typed, (std::vector<std::string>{"7", "72", "720"}));
  EXPECT_TRUE(shown_.empty());
  NumberKeyCommand(platform::VK_NUMPAD0 + 3, 0, 9501);  // the pad digits type too
  EXPECT_EQ(CodeInputBuffer, 0);
  // 7203 is in the list in hand: the list stays (sorted by code) and shows it.
  EXPECT_EQ(Codes(), (std::vector<int>{7203, 9501}));
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 7203);
  EXPECT_EQ(CurMeigaraCode, 7203);
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_TRUE(TempDatPath.empty());
  EXPECT_FALSE(platform::FileExists(TempListPath()));
}

TEST_F(ScreenTest, ACodeOutsideTheListComesFromTheValidStocksOrIsReported) {
  for (int key : {'1', '3', '0', '1'}) NumberKeyCommand(key, 0, 9501);
  EXPECT_EQ(ListTitle, "有効銘柄");
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1301);
  EXPECT_EQ(TempDatPath, TempListPath());  // the user's list kept for going back
  UserList();
  for (int key : {'3', '0', '0', '1'}) NumberKeyCommand(key, 0, 9501);  // suspended: only in the master list
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 3001);
  UserList();
  CurMeigaraCode = 9501;
  for (int key : {'7', '7', '7', '7'}) NumberKeyCommand(key, 0, 9501);
  EXPECT_TRUE(dialogs_.Saw("7777 はありません  "));
  EXPECT_EQ(Codes(), (std::vector<int>{9501, 5001}));
  EXPECT_EQ(ListTitle, "ユーザー");
  EXPECT_EQ(CurMeigaraCode, 9501);
  EXPECT_TRUE(TempDatPath.empty());
}

TEST_F(ScreenTest, OneThousandAsksForACodeOrACompanyName) {
  dialogs_.Input("銘柄1301");
  for (int key : {'1', '0', '0', '0'}) NumberKeyCommand(key, 0, 9501);
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].kind, "input");
  EXPECT_EQ(dialogs_.Shown()[0].caption, "個別銘柄");
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1301);
  EXPECT_EQ(CodeInputBuffer, 1000);
  NumberKeyCommand('5', 0, 1301);  // the next digit only clears it
  EXPECT_EQ(CodeInputBuffer, 0);
}

TEST_F(ScreenTest, OneThousandTakesACodeTypedInFullWidth) {
  dialogs_.Input("１３０１");
  for (int key : {'1', '0', '0', '0'}) NumberKeyCommand(key, 0, 9501);
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1301);
}

TEST_F(ScreenTest, ALeadingZeroIsDropped) {
  NumberKeyCommand('0', 0, 9501);
  EXPECT_EQ(CodeInputBuffer, 0);
  EXPECT_TRUE(canvas_.texts.empty());
}

}  // namespace
}  // namespace lists_test
