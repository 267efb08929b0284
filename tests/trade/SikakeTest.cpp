// The planned entries: filled from the stock's data record, edited by the
// buttons and prompts, read back from "銘柄Data.dat" after 保存終了.
#include <cstring>

#include "BaibaiFixture.h"
#include "chart/ChartDraw.h"
#include "chart/ChartPlan.h"
#include "trade/Sikake.h"
#include "util/TextAdm.h"

namespace baibai_test {
namespace {

class SikakeTest : public BaibaiTest {
 protected:
  void SetUp() override {
    BaibaiTest::SetUp();
    MeigaraData = {};
  }
  SikakePlan& Plan(int n) { return SikakeState.Plans[n - 1]; }
  static MeigaraDataRecordType Reread() {
    EXPECT_TRUE(MeigaraDataLoad(1301));
    return MeigaraData;
  }
};

TEST_F(SikakeTest, FillLoadsTheRecordAndShowsEachPlan) {
  // The stock's record on file with a 仕掛１ plan and a 指南 date past 50000.
  MeigaraData.Code = 1301;
  MeigaraData.Shikake1Date = newest_;
  MeigaraData.Shikake1Kabuka = -123450;  // shown as its size
  MeigaraData.Shikake1Kabusu = 200;
  MeigaraData.Shikake1Baibai = 5;
  MeigaraData.ShinanDate = 60000;
  MeigaraData.ShinanBaibai = -3;
  ASSERT_TRUE(MeigaraDataSave(Shown()));
  MeigaraData = {};  // another stock's record in hand
  ASSERT_TRUE(SikakeFill());
  EXPECT_EQ(MeigaraData.Code, 1301);
  EXPECT_EQ(Plan(1).Date, newest_);
  EXPECT_EQ(Trim(Plan(1).Kabuka), "1,234.5");
  EXPECT_EQ(Plan(1).Direction, 1);
  EXPECT_TRUE(Plan(1).JikaSet);
  EXPECT_TRUE(Plan(1).FixShown);
  // Plan 2: no shares, no price: the unit button, no fix button, 時価.
  EXPECT_FALSE(Plan(2).UnitStepping);
  EXPECT_FALSE(Plan(2).FixShown);
  EXPECT_FALSE(Plan(2).JikaSet);
  EXPECT_EQ(Plan(2).Direction, 0);
  EXPECT_EQ(Plan(3).Date, 0);  // past 50000: no date
  EXPECT_EQ(Plan(3).Direction, -1);
}

TEST_F(SikakeTest, ButtonsAndPrompts) {
  ASSERT_TRUE(SikakeFill());
  // Dates: 本日, then back a day, then forward.
  SikakeDateButton(1, newest_);
  EXPECT_EQ(Plan(1).Date, newest_);
  EXPECT_TRUE(Plan(1).DateStepping);
  SikakeDateButton(1, newest_);
  EXPECT_EQ(Plan(1).Date, newest_ - 1);
  SikakeDateAdvance(1);
  EXPECT_EQ(Plan(1).Date, newest_);

  // Shares: one unit; "-" on one unit keeps one unit; "＋" adds one.
  SikakeVolDown(1, 100);
  EXPECT_EQ(Trim(Plan(1).Kabusu), "100");
  SikakeVolDown(1, 100);
  EXPECT_EQ(Trim(Plan(1).Kabusu), "100");
  SikakeVolUp(1, 100);
  EXPECT_EQ(Trim(Plan(1).Kabusu), "200");
  SikakeFix(1);
  EXPECT_FALSE(Plan(1).FixShown);
  EXPECT_FALSE(Plan(1).UnitStepping);

  // 時価 on a date after the newest bar, whose bar has no close: bar 1000's close and date.
  BarArray[1000].Close = 1234;
  BarArray[1001] = {};
  Plan(2).Date = NextTradingDay(newest_);
  ASSERT_TRUE(SikakeJikaButton(2, newest_));
  EXPECT_EQ(Plan(2).Date, newest_);
  EXPECT_EQ(Trim(Plan(2).Kabuka), "1,234");
  ASSERT_TRUE(SikakeJikaButton(2, newest_));  // 解除
  EXPECT_FALSE(Plan(2).JikaSet);

  // Prompts: answers that do not convert change nothing.
  EXPECT_TRUE(SikakePriceAnswer(3, "1500"));
  EXPECT_FALSE(SikakePriceAnswer(3, "15.5x"));
  EXPECT_EQ(Trim(Plan(3).Kabuka), "1,500");
  EXPECT_TRUE(SikakeSharesAnswer(3, "３００"));
  EXPECT_EQ(Trim(Plan(3).Kabusu), "300");
  EXPECT_FALSE(SikakeSharesAnswer(3, "abc"));
  EXPECT_EQ(Trim(Plan(3).Kabusu), "300");
  // read by the one reader: full width with separators taken, a misplaced
  // separator or a fraction of a share refused naming the box and the text
  EXPECT_TRUE(SikakePriceAnswer(3, "１，６００"));
  EXPECT_EQ(Trim(Plan(3).Kabuka), "1,600");
  const struct {
    bool price;
    const char *typed, *box;
  } refused[] = {
      {true, "1,5", "株価は"}, {true, "1,6OO", "株価は"}, {false, "1.5", "株数は"}, {false, "3,00", "株数は"}};
  for (const auto& c : refused) {
    const platform::Status st = c.price ? SikakePriceAnswer(3, c.typed) : SikakeSharesAnswer(3, c.typed);
    EXPECT_FALSE(st) << c.typed;
    EXPECT_NE(std::string::npos, st.Text().find(std::string("「") + c.typed + "」")) << st.Text();
    EXPECT_NE(std::string::npos, st.Text().find(c.box)) << st.Text();
  }
  EXPECT_EQ(Trim(Plan(3).Kabuka), "1,600");
  EXPECT_EQ(Trim(Plan(3).Kabusu), "300");
}

TEST_F(SikakeTest, MarkerCopyKeepsTheChoiceOnADirectionlessMarker) {
  MeigaraData.Code = 1301;
  MeigaraData.Shikake1Baibai = 1;
  ASSERT_TRUE(SikakeFill());
  SikakeMark.ShikakeDay = newest_ - 3;
  SikakeMark.ShikakePrice = 98000;
  SikakeMark.Kabusu = 300;
  SikakeMark.Direction = 0;
  Plan(1).Direction = -1;  // the user's choice
  ASSERT_TRUE(SikakeCopy(1));
  EXPECT_EQ(Plan(1).Direction, -1);
  EXPECT_EQ(Plan(1).Date, newest_ - 3);
  EXPECT_EQ(Trim(Plan(1).Kabuka), "980");
  Plan(2).Direction = 1;
  ASSERT_TRUE(SikakeCopy(2));  // stored direction 0: 停止
  EXPECT_EQ(Plan(2).Direction, 0);
  // a marker set on another stock's chart is not taken into this stock's plan
  SikakeMarkCode = 1302;
  Plan(2) = {};
  const platform::Status st = SikakeCopy(2);
  EXPECT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find("1302")) << st.Text();
  EXPECT_EQ(Plan(2).Date, 0);
}

TEST_F(SikakeTest, SaveWritesThePlansAndTenkiSwapsThem) {
  ASSERT_TRUE(SikakeFill());
  Plan(1) = {newest_, "   1,000", "     200", 1};
  Plan(2) = {newest_ - 5, "   1,100.5", "     300", -1};
  Plan(3) = {newest_ - 7, "     900", "100", SikakeNoChoice};
  SikakeTenki();
  ASSERT_TRUE(SikakeSave());
  MeigaraData = {};
  const MeigaraDataRecordType d = Reread();
  EXPECT_EQ(d.Shikake1Date, newest_ - 5);
  EXPECT_EQ(d.Shikake1Kabuka, 110050);
  EXPECT_EQ(d.Shikake1Kabusu, 300);
  EXPECT_EQ(d.Shikake1Baibai, -1);
  EXPECT_EQ(d.Shikake2Kabuka, 100000);
  EXPECT_EQ(d.Shikake2Baibai, 1);
  EXPECT_EQ(d.ShinanDate, newest_ - 7);
  EXPECT_EQ(d.ShinanKabuka, 90000);
  EXPECT_EQ(d.ShinanBaibai, 0);  // no choice: the stored direction stays

}

// The window writes the stock it was filled for: another stock's record in
// hand (the chart stepped on, another window moved the current stock) is
// neither written nor erased, and stays in hand as it was; the plans go into
// the subject's own record. A save after the data folder changed is refused.
TEST_F(SikakeTest, SaveWritesTheSubjectWhateverRecordIsInHand) {
  ASSERT_TRUE(SikakeFill());
  ASSERT_EQ(SikakeState.Subject.Subject().Code(), 1301);
  Plan(1) = {newest_, "   1,000", "     200", 1};
  MeigaraData = {};
  MeigaraData.Code = 1302;
  MeigaraData.Shikake1Kabuka = 5;
  const MeigaraDataRecordType inHand = MeigaraData;
  SikakeEraseAll();
  EXPECT_EQ(MeigaraData.Shikake1Kabuka, 5) << "another stock's plans erased in memory";
  EXPECT_EQ(Plan(1).Date, 0);
  Plan(1) = {newest_, "   1,000", "     200", 1};
  ASSERT_TRUE(SikakeSave());
  EXPECT_EQ(0, std::memcmp(&inHand, &MeigaraData, sizeof inHand)) << "the record in hand changed";
  MeigaraData = {};
  const MeigaraDataRecordType d = Reread();
  EXPECT_EQ(d.Shikake1Date, newest_);
  EXPECT_EQ(d.Shikake1Kabuka, 100000);
  EXPECT_EQ(d.Shikake1Kabusu, 200);
  MeigaraData = {};
  ASSERT_TRUE(MeigaraDataLoad(1302));
  EXPECT_EQ(MeigaraData.Shikake1Kabuka, 0) << "the plans landed on 1302";

  // the data folder left since the fill: refused, naming the window's folder
  const std::string kept = DataFolder;
  DataFolder = kept + "other/";
  const platform::Status st = SikakeSave();
  DataFolder = kept;
  EXPECT_FALSE(st);
  EXPECT_NE(std::string::npos, st.Text().find(kept)) << st.Text();
}

}  // namespace
}  // namespace baibai_test
