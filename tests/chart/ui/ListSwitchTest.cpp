// A list command that shows another stock at the same list position: the
// chart reads that stock, so the caption's stock and the bars are one stock.
#include "StoreSetUp.h"
#include "ChartFixture.h"
#include "ScriptedDialogs.h"
#include "chart/ChartKey.h"
#include "lists/ListCommands.h"
#include "lists/ListMenu.h"
#include "lists/MeigaraMark.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"

namespace chart_test {
namespace {

// Daily bars of one stock with every close at `close`.
void WriteBars(uint16_t code, uint16_t slot, int32_t close) {
  BarArrayClear(BarArrayFirst, BarArrayLast);
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Date = static_cast<uint16_t>(44000 + i);
    b.Open = b.Low = b.Close = close;
    b.High = close + 10;
    b.Volume = 1000.0f;
  }
  EXPECT_TRUE(velmora_test::BarBlockPut(code, slot));
}

int32_t CloseOf(int32_t code) { return code == 1301 ? 500 : code == 1412 ? 3000 : -1; }

class ListSwitchTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    MeigaraCount = 2;
    for (int32_t i = 1; i <= 2; ++i) {
      MeigaraList[i] = MeigaraRecordType{};
      MeigaraList[i].Code = i == 1 ? 1301 : 1412;
      MeigaraList[i].Slot = static_cast<uint16_t>(i);
      MeigaraList[i].RecNo = static_cast<uint16_t>(i);
      MeigaraList[i].Name.Set(i == 1 ? "海の幸" : "山の幸");
    }
    MeigaraList[3] = MeigaraRecordType{};
    MeigaraList[3].Code = 9999;
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = 45000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    WriteBars(1301, 1, CloseOf(1301));
    WriteBars(1412, 2, CloseOf(1412));
    KabukaFileSetClose();
    EXPECT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    RegisterChartCommands();
    RegisterListsCommands();  // the list makers, as the program registers them at start
    CurMeigaraIndex = 1;
    PrevMeigaraCode = 0;
    DrawDaily();
    ASSERT_EQ(BarArray[1000].Close, CloseOf(1301));
  }
  void Press(int key, uint8_t shift = 0) { ChartKeyCommand(key, shift); }

  // The stock the caption names (the list entry shown) and the stock of the bars drawn.
  void ExpectCaptionMatchesBars(const char* road) {
    ASSERT_GE(CurMeigaraIndex, 1) << road;
    const int32_t shown = MeigaraList[CurMeigaraIndex].Code;
    EXPECT_EQ(CurMeigaraCode, shown) << road;
    EXPECT_EQ(BarArray[1000].Close, CloseOf(shown)) << road << ": the bars of another stock under " << shown;
    EXPECT_EQ(ChartDrawDone, 1) << road;
  }

  velmora_test::ScriptedDialogs dialogs_;
};

// On 1301: F6, Down to 1412, F6, then the attention list: stock 1 of the new
// list is 1301 again while the bars in memory were 1412's.
TEST_F(ListSwitchTest, AttentionListAfterAStepShowsItsOwnBars) {
  ChyumokuSelectClick();
  Press(platform::VK_DOWN);
  ASSERT_EQ(CurMeigaraCode, 1412);
  ASSERT_EQ(BarArray[1000].Close, CloseOf(1412));
  ChyumokuSelectClick();
  ASSERT_TRUE(ChymokuListClick());
  ASSERT_EQ(MeigaraCount, 2);
  ExpectCaptionMatchesBars("注目リスト");
}

// The order stocks by Shift+O after the same step: the list keeps the
// position, which now holds the stock shown before the step.
TEST_F(ListSwitchTest, OrderListByShiftOShowsItsOwnBars) {
  MeigaraList[2].Kouho = 8;  // 1412 a buy candidate: first in the order list
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  MenuOrderShiteiClick();
  Press(platform::VK_DOWN);
  MenuOrderShiteiClick();
  ASSERT_EQ(CurMeigaraCode, 1412);
  Press('O', platform::ssShift);
  ASSERT_EQ(ListTitle, "発注銘柄");
  // the list position in hand (2) now holds 1301, the stock before the step
  ASSERT_EQ(MeigaraList[CurMeigaraIndex].Code, 1301);
  ExpectCaptionMatchesBars("Shift+O");
}

}  // namespace
}  // namespace chart_test
