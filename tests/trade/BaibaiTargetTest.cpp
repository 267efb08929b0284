// The order targets: the rule cycles, the stop computation and the stop
// rule cycle by the settings, the prices by hand, each read back from
// records 11 to 14 of the file.
#include "BaibaiFixture.h"
#include "RecordingCanvas.h"
#include "chart/ChartLin.h"
#include "chart/ChartSystemLines.h"
#include "trade/BaibaiTarget.h"
#include "util/TextAdm.h"

namespace baibai_test {
namespace {

class BaibaiTargetTest : public BaibaiTest {
 protected:
  void SetUp() override {
    BaibaiTest::SetUp();
    ASSERT_TRUE(BaibaiWrite(Shown()));  // the block owned by 1301
    BaibaiTargetOpen();
  }
  BaibaiView View() { return BaibaiDispBuild(BaibaiInputsOf(Shown())); }
  // The block as the file holds it.
  const BaibaiRecordType& Stored(int k) {
    EXPECT_TRUE(BaibaiRead(1301).Ok());
    return BaibaiBlock[k];
  }
  BaibaiChartStops stops_;
};

TEST_F(BaibaiTargetTest, TargetRuleCycleOnABuyAverage) {
  Entry(1, 1000, 100, newest_);
  BaibaiTarget.Direction = "買仕掛";
  const int32_t expected[] = {1050, 1080, 1100, 1150, 1200, 1050};
  for (int32_t t : expected) {
    ASSERT_TRUE(BaibaiTargetRuleClick(Shown(), View(), stops_));
    EXPECT_EQ(Trim(BaibaiTarget.OrderSetei), AddComma(std::to_string(t)));
  }
  const BaibaiRecordType& r = Stored(11);
  EXPECT_EQ(r.Kabuka, 105000);
  EXPECT_EQ(r.SetteiMei.Get(), "+　５ %");
  EXPECT_EQ(r.Kubun & 8, 8);

  // A linear target comes first, and again after "+２０ %".
  stops_.Linear = 1234;
  BaibaiTarget.OrderCaption = "+２０ %";
  ASSERT_TRUE(BaibaiTargetRuleClick(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.OrderCaption, "リニア");
  EXPECT_EQ(Stored(11).Kabuka, 123400);
}

TEST_F(BaibaiTargetTest, SellTargetsGoToTheWholeYenField) {
  Entry(6, 1000, 100, newest_);
  BaibaiTarget.Direction = "売仕掛";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(BaibaiTargetRuleClick(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.OrderCaption, "+１０ %");
  const BaibaiRecordType& r = Stored(11);
  EXPECT_EQ(r.Kabuka2, 900);
  EXPECT_EQ(r.Kubun & 8, 0);
}

TEST_F(BaibaiTargetTest, TargetWithoutAverageSaysWhatIsMissing) {
  BaibaiTarget.Direction = "買仕掛";
  platform::Status st = BaibaiTargetRuleClick(Shown(), View(), stops_);
  EXPECT_NE(st.Text().find("買株価・クリックを設定してください。"), std::string::npos);
  BaibaiTarget.Direction.clear();
  st = BaibaiTargetRuleClick(Shown(), View(), stops_);
  EXPECT_NE(st.Text().find("有効な売買データーを設定してください。"), std::string::npos);
  // No direction and a sell average: the sell side is taken.
  Entry(6, 1000, 100, newest_);
  ASSERT_TRUE(BaibaiTargetRuleClick(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.Direction, "売仕掛");
}

TEST_F(BaibaiTargetTest, StopLossRuleAndReachedStop) {
  Entry(1, 1000, 100, newest_);
  TeisuRec.StopLossPercent = 3;
  TeisuRec.StopLossFlags = 1;
  BaibaiTarget.Direction = "買仕掛";
  BaibaiTarget.StopRegist = "ストップロス";
  BaibaiTarget.IjyoIka = "以上";
  stops_.NewestClose = 1000;
  ASSERT_TRUE(BaibaiStopCalc(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiStopValue, 970);
  EXPECT_EQ(BaibaiTarget.IjyoIka, "以下");
  EXPECT_EQ(Stored(12).Kabuka, 97000);
  EXPECT_EQ(Stored(12).SetteiMei2.Get(), "以下");

  // A close at 960 has gone through the stop: the rule reads 到達済, the trigger word stays.
  stops_.NewestClose = 960;
  BaibaiTarget.IjyoIka = "以上";
  ASSERT_TRUE(BaibaiStopCalc(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.StopRegist, "ストップロス到達済");
  EXPECT_EQ(BaibaiTarget.IjyoIka, "以上");
}

TEST_F(BaibaiTargetTest, StopsByRuleAndDirection) {
  stops_ = {.SafeZoneLower = 950, .SafeZoneUpper = 1050, .ChandelierLong = 940, .ChandelierShort = 1060,
            .YamaTaniBuy = 1070, .YamaTaniSell = 930, .Day5QvzBuy = 1080, .Day5QvzSell = 920, .Parabolic = 955.7};
  struct Case {
    const char* rule;
    int32_t buy, sell;
  };
  const Case cases[] = {{"セーフティゾーン", 950, 1050}, {"シャンデリア", 940, 1060}, {"山谷", 930, 1070},
                        {"５日ＱＶＺ", 920, 1080},       {"パラボリック", 955, 955}};
  for (const Case& c : cases) {
    for (const char* dir : {"買仕掛", "売仕掛"}) {
      BaibaiTarget.Direction = dir;
      BaibaiTarget.StopRegist = c.rule;
      ASSERT_TRUE(BaibaiStopCalc(Shown(), View(), stops_));
      EXPECT_EQ(BaibaiStopValue, std::string(dir) == "買仕掛" ? c.buy : c.sell) << c.rule << dir;
    }
  }
  EXPECT_EQ(Stored(12).Kabuka2, 955);  // the last, sell side
  // A rule that yields 0 shows Ｎ／Ａ and stores 0.
  stops_.ChandelierShort = 0;
  BaibaiTarget.StopRegist = "シャンデリア";
  ASSERT_TRUE(BaibaiStopCalc(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.StopSettei, "Ｎ／Ａ");
  EXPECT_EQ(Stored(12).Kabuka2, 0);
}

TEST_F(BaibaiTargetTest, StopRuleCycleFollowsTheSettings) {
  Entry(1, 1000, 100, newest_);
  BaibaiTarget.Direction = "買仕掛";
  struct Case {
    const char* name;
    int32_t qvz;
    uint8_t system, stopLoss;
    std::vector<std::string> rules;  // successive clicks from an empty rule
  };
  const Case cases[] = {
      {"all on", 1, 0x18 | 0x20 | 0x40, 1,
       {"５日ＱＶＺ", "セーフティゾーン", "シャンデリア", "ストップロス", "パラボリック", "５日ＱＶＺ"}},
      {"loss cut only", 0, 0, 1, {"ストップロス", "ストップロス"}},
      {"safe zone by the stop flags", 0, 0, 0x20, {"セーフティゾーン", "セーフティゾーン"}},
      {"none: the cycle ends, the rule empty", 0, 0, 0, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TeisuRec.Day5QvzFlags = c.qvz;
    TeisuRec.SystemLineFlags = c.system;
    TeisuRec.StopLossFlags = c.stopLoss;
    BaibaiTarget.StopRegist.clear();
    BaibaiPrevDirection.clear();
    for (const std::string& rule : c.rules) {
      ASSERT_TRUE(BaibaiStopRuleClick(Shown(), View(), stops_));
      // 到達済 may follow the rule when the close is not above the stop.
      EXPECT_EQ(BaibaiTarget.StopRegist.substr(0, rule.size()), rule);
      if (rule.empty()) {
        EXPECT_EQ(BaibaiTarget.StopRegist, "");
        EXPECT_EQ(BaibaiTarget.StopSettei, "Ｎ／Ａ");
      }
      if (BaibaiTarget.StopRegist.find("到達済") != std::string::npos)
        BaibaiTarget.StopRegist = rule;  // as the rule button shows it stepped
    }
  }
  // The safety zone is stored cut to 12 bytes and shown whole again.
  TeisuRec.StopLossFlags = 0x20;
  BaibaiTarget.StopRegist.clear();
  ASSERT_TRUE(BaibaiStopRuleClick(Shown(), View(), stops_));
  EXPECT_EQ(Stored(12).SetteiMei.Get(), "セーフティゾ");
  BaibaiTargetOpen();
  EXPECT_EQ(BaibaiTarget.StopRegist, "セーフティゾーン");
}

TEST_F(BaibaiTargetTest, DirectionClicks) {
  BaibaiTarget.Direction.clear();
  BaibaiTarget.StopRegist = "セーフティゾーン";
  stops_.SafeZoneLower = 950;
  stops_.SafeZoneUpper = 1050;
  stops_.NewestClose = 1000;
  ASSERT_TRUE(BaibaiDirectionClick(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.Direction, "買仕掛");
  EXPECT_EQ(BaibaiTarget.IjyoIka, "以下");  // the stop computed below the close
  EXPECT_EQ(Stored(12).Kabuka, 95000);
  EXPECT_EQ(Stored(11).Kubun & 8, 8);
  ASSERT_TRUE(BaibaiDirectionClick(Shown(), View(), stops_));
  EXPECT_EQ(BaibaiTarget.Direction, "売仕掛");
  EXPECT_EQ(Stored(12).Kabuka2, 1050);
  EXPECT_EQ(Stored(11).Kubun & 8, 0);
}

TEST_F(BaibaiTargetTest, AddOnReversalAndPricesByHand) {
  Entry(1, 1000, 100, newest_);
  stops_.Average2 = 980;
  stops_.Average3 = 960;
  const char* captions[] = {"短期ＱＶＺ", "中期ＱＶＺ", "長期ＱＶＺ", "２.５%", "５%", "短期ＱＶＺ"};
  const int32_t prices[] = {98000, 98000, 96000, 97500, 95000, 98000};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(BaibaiAddOnRuleClick(Shown(), stops_));
    EXPECT_EQ(BaibaiTarget.TuikaCaption, captions[i]);
    EXPECT_EQ(Stored(13).Kabuka, prices[i]) << captions[i];
  }

  // Reversal: 反転仕込 → 任意 → 成行 (the header's price) → the stop rule's price.
  ASSERT_TRUE(BaibaiReversalRuleClick(Shown(), "1,020"));
  EXPECT_EQ(BaibaiTarget.HantenCaption, "任意");
  // 成行 reads the integer part of the header's price; a text that is none changes nothing.
  EXPECT_FALSE(BaibaiReversalRuleClick(Shown(), "abc"));
  EXPECT_EQ(BaibaiTarget.HantenCaption, "任意");
  ASSERT_TRUE(BaibaiReversalRuleClick(Shown(), "1,020.50"));
  EXPECT_EQ(BaibaiTarget.HantenCaption, "成行");
  EXPECT_EQ(Stored(14).Kabuka, 102000);
  EXPECT_EQ(Stored(13).SetteiMei2.Get(), "成行");
  BaibaiTarget.StopSettei = "   955";
  BaibaiTarget.StopRegist = "パラボリック";
  ASSERT_TRUE(BaibaiReversalRuleClick(Shown(), "1,020"));
  EXPECT_EQ(Stored(14).Kabuka, 95500);
  EXPECT_EQ(Stored(13).SetteiMei2.Get(), "パラボ");  // cut to 6 bytes

  // By hand: the answer as the price, "任意"; an answer that is no number changes nothing.
  BaibaiTarget.Direction.clear();  // no direction: the buy average decides
  ASSERT_TRUE(BaibaiTargetByHand(Shown(), "1234.5", View(), 1000));
  EXPECT_EQ(BaibaiTarget.Direction, "買仕掛");
  EXPECT_EQ(Stored(11).Kabuka, 123450);
  EXPECT_EQ(Stored(11).SetteiMei.Get(), "任意");
  EXPECT_FALSE(BaibaiAddOnByHand(Shown(), "abc", 1000));
  EXPECT_EQ(Stored(13).Kabuka, 98000);
  ASSERT_TRUE(BaibaiAddOnByHand(Shown(), "９９０", 1000));
  EXPECT_EQ(Stored(13).Kabuka, 99000);
  EXPECT_EQ(Stored(13).SetteiMei2.Get(), "");
  // read by the one reader: full width with separators is that price; a
  // misplaced separator, letters or a third place are refused by name
  ASSERT_TRUE(BaibaiAddOnByHand(Shown(), "１，０５０．５", 1000));
  EXPECT_EQ(Stored(13).Kabuka, 105050);
  for (const char* typed : {"1,05", "1,O50", "990.555"}) {
    const platform::Status st = BaibaiAddOnByHand(Shown(), typed, 1000);
    EXPECT_FALSE(st) << typed;
    EXPECT_NE(st.Text().find(std::string("「") + typed + "」"), std::string::npos) << st.Text();
    EXPECT_NE(st.Text().find("株価は"), std::string::npos) << st.Text();
    EXPECT_EQ(Stored(13).Kabuka, 105050) << typed;
  }

  // Trailing prices and the current price in whole yen.
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::BuyTarget, "1300"));
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::StopLoss, "900"));
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::SellTarget, "800"));
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::CurrentPrice, "1010"));
  EXPECT_EQ(Stored(13).Kabuka2, 1300);
  EXPECT_EQ(Stored(14).Kabuka2, 900);
  EXPECT_EQ(Stored(12).Hizuke, 800);
  EXPECT_EQ(Stored(11).Hizuke, 1010);
  EXPECT_EQ(Stored(14).Hizuke, 1301);  // the owner stays

  ASSERT_TRUE(BaibaiStopByHand(Shown(), "950", stops_));
  EXPECT_EQ(BaibaiTarget.StopRegist, "任意");
}

TEST_F(BaibaiTargetTest, ShowDrawsLossCutLines) {
  velmora_test::RecordingCanvas canvas(1400, 1000);
  ChartCanvas = &canvas;
  ChartRight = 1300;
  Entry(1, 1000, 100, newest_);
  TeisuRec.StopLossPercent = 3;
  TeisuRec.StopLossFlags = 1;
  ASSERT_TRUE(BaibaiShowToggle(Shown()));
  EXPECT_EQ(BaibaiTarget.BtnOrder, "表示");
  EXPECT_TRUE(canvas.Saw("S/O970"));
  EXPECT_EQ(StopLossBuyPrice, 97000);
  EXPECT_EQ(Stored(11).Kubun & 1, 1);
  ASSERT_TRUE(BaibaiShowToggle(Shown()));
  EXPECT_EQ(BaibaiTarget.BtnOrder, "非表示");
  EXPECT_EQ(Stored(11).Kubun & 1, 0);
  ChartCanvas = nullptr;
}

TEST_F(BaibaiTargetTest, ClearEmptiesTargetsAndKeepsRulesAndOwner) {
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::BuyTarget, "1300"));
  ASSERT_TRUE(BaibaiTrailSet(Shown(), BaibaiTrailKind::SellTarget, "800"));
  BaibaiBlock[12].SetteiMei.Set("シャンデリア");
  BaibaiTargetClear();
  EXPECT_EQ(BaibaiTarget.OrderTring, "");
  EXPECT_EQ(BaibaiBlock[13].Kabuka2, 0);
  EXPECT_EQ(BaibaiBlock[12].Hizuke, 0);
  EXPECT_EQ(BaibaiBlock[14].Hizuke, 1301);
  EXPECT_EQ(BaibaiBlock[12].SetteiMei.Get(), "シャンデリア");
}

}  // namespace
}  // namespace baibai_test
