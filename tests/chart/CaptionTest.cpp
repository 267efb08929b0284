// The caption line and the info panel: the window caption and its tags, the
// two caption rows with the memo mark and the results summary, the figures
// of the panel, and what the panel writes back.
#include "FileHelpers.h"
#include "PanelFixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>
#include <functional>

#include "chart/ChartCaption.h"
#include "chart/ChartOverlay.h"
#include "chart/ChartPlan.h"
#include "frame/MemoCore.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"
#include "store/BaibaiIO.h"
#include "util/TextAdm.h"

namespace chart_test {
namespace {

using CaptionTest = PanelTest;

TEST_F(CaptionTest, CaptionNamesListKindAndScaleWithItsTags) {
  TeisuRec.GraphType = 1;
  Draw(242);
  EXPECT_EQ(ChartCaptionBase, ListTitle + " [日足242日]  等差 ");
  const struct {
    const char* what;
    std::function<void()> set;
    std::string tail;
  } cases[] = {
      {"none", [] {}, " 持合"},
      {"split-adjusted", [] { SplitAdjustOff = 0; }, "分割割戻チャート 持合"},
      {"rising list", [] { TrendListMode = 1; }, " Ｕｐ"},
      {"falling list", [] { TrendListMode = 2; }, " Ｄｗｎ"},
      {"dollars", [] { CurrencyMode = 1; }, " ＵＳＤ 持合"},
      {"memo pop-up", [] { MemoAutoDisplay = 1; SplitAdjustOff = 0; }, "メモPopUp 持合"},
  };
  for (const auto& c : cases) {
    SplitAdjustOff = 1;
    TrendListMode = 0;
    CurrencyMode = 0;
    MemoAutoDisplay = 0;
    ListSubTitle = "(副題)";
    DisplayPresetLabel = "（画面２）";
    c.set();
    ChartCaptionSet();
    const std::string head = MemoAutoDisplay == 1 ? ChartCaptionBase : "（画面２）" + ChartCaptionBase + "(副題)";
    EXPECT_EQ(ChartCaption, head + c.tail) << c.what;
  }
}

TEST_F(CaptionTest, RowsShowTheStockItsMarketAndItsMarks) {
  auto& e = MeigaraList[1];
  e.Torihiki = 8 | 2 | 0x80;
  e.Shijo = 1;
  e.GyosekiKubun = 8;
  e.ScreenMark = 4 | 0x80;
  e.Hoyu = 2;
  e.Kouho = 8;
  Draw();
  EXPECT_EQ(TextAt(5, 0), PadLeft("1/1", 8));
  EXPECT_EQ(TextAt(65, 0), "7203 テスト自動車 東京プライム貸借 日経銘柄 ");
  EXPECT_EQ(TextAt(65, 16), "合格 低位経常30");
  EXPECT_TRUE(canvas_.Saw("信用売    "));
  EXPECT_TRUE(canvas_.Saw("買候補"));

  // a name of 31 characters is cut to 30
  e.Name.Set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
  Draw();
  EXPECT_EQ(CurMeigaraName, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");
}

TEST_F(CaptionTest, MemoMarkComesFromTheMemoFile) {
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "メモ"));
  const struct {
    std::vector<std::string> lines;
    bool marked;
  } cases[] = {{{"2024/03/01", "買い候補"}, true}, {{"", "二行目"}, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::WriteTextLines(MemoPathOf(7203), c.lines));
    Draw();
    EXPECT_EQ(TextAt(65, 16).find(",メモ有") != std::string::npos, c.marked) << c.lines[0];
  }
}

TEST_F(CaptionTest, ResultsSummaryOfTheBookFile) {
  TeisuRec.SimDispFlags = 1;
  SayaTeisu.RecordKind = 4;
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "ＳＩＭ成績Ｂ"));
  const std::string path = DataFolder + "ＳＩＭ成績Ｂ/7203B.CSV";
  ASSERT_TRUE(platform::WriteTextLines(
      path, {"ＳＩＭ,7203,テスト自動車,100,300000,24/1/5,累積算出,損切指定,1.25,1.30,x11,x12, rest ",
             "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,"}));
  Draw();
  EXPECT_EQ(SimSeisekiFilePath, path);
  EXPECT_NE(ChartCaption.find(" レバタラ翌日始値(T Key)"), std::string::npos);
  EXPECT_EQ(TextAt(65, 16), " レバタラB24/1/5  損切指定 x11x12rest");

  // a file of another stock gives no summary
  ASSERT_TRUE(platform::WriteTextLines(path, {"ＳＩＭ,6758,他社,100,300000,24/1/5,累積算出,損切指定"}));
  Draw();
  EXPECT_EQ(TextAt(65, 16), "");
}

TEST_F(CaptionTest, CapitalStoredNegativeReadsAsItsValueTimesHundred) {
  for (const int32_t capital : {1200, -12}) {
    MeigaraData.Shihonkin = capital;
    Draw();
    EXPECT_EQ(ValueOf("資本金 ="), "12.0億円") << capital;
  }
}

// A stock registered again by the daily read has no unit yet: the panel says
// it is not known rather than showing 0 shares.
TEST_F(CaptionTest, AUnitNotYetKnownReadsAsUnknown) {
  const struct {
    uint16_t tani;
    const char* shown;
  } cases[] = {{0, "不明"}, {100, "100株"}, {1000, "1,000株"}};
  for (const auto& c : cases) {
    MeigaraList[1].Tani = c.tani;
    Draw();
    EXPECT_EQ(ValueOf("取引単位 ="), c.shown) << c.tani;
  }
}

// The periods of a row stand apart however long they are: 20 and 99999 are
// not "2099999".
TEST_F(CaptionTest, PeriodsOfARowDoNotRunTogether) {
  Draw();
  OverlayFlags |= 0x20;
  QvzLineFlags = 0x3F;
  const int32_t averages[] = {0, 3, 5, 20, 99999, 60, 100};
  std::copy(std::begin(averages), std::end(averages), QvzLinePeriods);
  PanelFlagsB = 1;
  RciLineFlags = 15;
  const int32_t rci[] = {0, 9, 99999, 13, 26};
  std::copy(std::begin(rci), std::end(rci), RciPeriods);
  canvas_.texts.clear();
  int32_t y = 0;
  InfoPanelDraw(1230, 85, 13, y);
  for (const char* label : {"移動", "  平均=", "RCI期間="}) {
    const auto* l = Find(label);
    ASSERT_TRUE(l) << label;
    std::vector<velmora_test::RecordingCanvas::Text> row;
    for (const auto& t : canvas_.texts)
      if (t.y == l->y && t.x > l->x && t.text.find_first_not_of(' ') != std::string::npos) row.push_back(t);
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    ASSERT_EQ(row.size(), std::string(label) == "RCI期間=" ? 4u : 6u) << label;
    for (size_t k = 1; k < row.size(); ++k) {
      const int end = row[k - 1].x + canvas_.TextWidth(row[k - 1].text);
      EXPECT_GE(row[k].x, end + canvas_.TextWidth(" ")) << label << ": " << row[k - 1].text << " runs into " << row[k].text;
    }
    // periods short enough keep their places
    EXPECT_EQ(row[0].x, std::string(label) == "RCI期間=" ? 1230 + 85 : 1230 + 85 - 40) << label;
  }
}

TEST_F(CaptionTest, CandidateDateShowsOnBothRows) {
  MeigaraData.KohoNyuryokubi = static_cast<uint16_t>(EncodeDay(2024, 2, 9));
  Draw();
  EXPECT_EQ(ValueOf("注目入力="), "24/2/9");
  EXPECT_EQ(ValueOf("売買候補入力="), "24/2/9");
}

TEST_F(CaptionTest, OpenTradeOfTheNewestDayShowsOnlyItsPercentage) {
  TeisuRec.BaiBaiLineFlags = 0x40;
  const int32_t close = BarArray[1000].Close;
  auto& r = BaibaiBlock[1];
  r.Kabuka = close * 100;
  r.Kabusu = 100;
  r.Kasan = 1;
  for (const int32_t bar : {1000, 990}) {
    r.Kijitu = BarArray[bar].Date;
    Draw();
    const auto* row = Find("現買(");
    ASSERT_NE(row, nullptr);
    const std::string next = TextAt(row->x, row->y + 13);
    if (bar == 1000) {
      EXPECT_EQ(next, FormatNum1R(0, 5) + "%");
    } else {
      const int32_t days = BarArray[1000].Date - BarArray[990].Date;
      EXPECT_NE(next.find("%,    " + std::to_string(days) + "日   "), std::string::npos) << next;
    }
    EXPECT_EQ(ValueOf("ｽﾄｯﾌﾟﾛｽ"), FormatNum0(std::trunc((1 - 3 * 0.01) * (close * 100)) / 100, 5));
  }
}

TEST_F(CaptionTest, StockDataTakesTheListNameOnlyForItsOwnRecord) {
  MeigaraData.Name.Set("旧社名");
  Draw();
  EXPECT_EQ(MeigaraData.Name.Get(), "テスト自動車");
  MeigaraData = MeigaraDataRecordType{};
  EXPECT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.Name.Get(), "テスト自動車");
  EXPECT_EQ(MeigaraData.Code, 7203);

  // the record in memory is another stock's: the chart reads its own, and
  // nothing is copied into the other one or saved for it
  MeigaraData.Code = 6758;
  MeigaraData.Name.Set("他社");
  Draw();
  EXPECT_EQ(MeigaraData.Code, 7203);
  EXPECT_EQ(MeigaraData.Name.Get(), "テスト自動車");
  EXPECT_EQ(platform::FileSize(MeigaraDataPath()), 380 * (7203 - 1000 + 1));
  EXPECT_TRUE(MeigaraDataLoad(6758));
  EXPECT_NE(MeigaraData.Name.Get(), "他社");
  EXPECT_NE(MeigaraData.Name.Get(), "テスト自動車");
}

// The chart drawn again (as the what-if key draws it) after another window
// made another stock current: the entry window's code prompt sets the
// current code, a list window moves the list position too. The caption, the
// channel's own width, the info panel (what it writes back into the list
// entry too) and the plan panel name the stock whose bars are drawn, on a
// stock's chart and on a leg's.
TEST_F(CaptionTest, TheDrawNamesTheStockDrawnWhateverAnotherWindowMadeCurrent) {
  MeigaraCount = 2;
  MeigaraList[2] = MeigaraRecordType{};
  MeigaraList[2].Code = 7267;
  MeigaraList[2].Slot = 2;
  MeigaraList[2].Name.Set("他社工業");
  MeigaraList[2].Tani = 100;
  MeigaraList[2].Val98 = 40;
  MeigaraList[3] = MeigaraRecordType{};
  MeigaraList[3].Code = 9999;
  MeigaraList[1].Val98 = 7;
  BarArray.Owner = {7203, 1, AshiType::Day, -1};  // the bars of the stock drawn
  const struct {
    const char* what;
    ChartKindType kind;
    bool positionMoved;  // the list position moved to the other stock as well
    std::string caption;
  } cases[] = {
      {"stock chart, the code made current", ChartKindType::Kabuka, false, "7203 テスト自動車"},
      {"stock chart, code and position moved", ChartKindType::Kabuka, true, "7203 テスト自動車"},
      {"leg A, the code made current", ChartKindType::SayaChartA, false, "Ａ：7203 テスト自動車"},
      {"leg B, the code made current", ChartKindType::SayaChartB, false, "Ｂ：7203 テスト自動車"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartKind = c.kind;
    SayaCodeA = SayaCodeB = 7203;
    CurMeigaraIndex = 1;
    CurMeigaraCode = PrevMeigaraCode = 7203;
    CurMeigaraSlot = 1;
    MeigaraList[1].DekizuNissu = MeigaraList[2].DekizuNissu = -1;
    TeisuRec.SimDispFlags &= uint8_t(~1);
    PlanPanelFlags = 0;
    Draw();
    ASSERT_TRUE(canvas_.Saw(c.caption));
    OverlayFlags |= 0x40;  // the channel, with the stock's own width

    // another window makes 7267 current; the chart is drawn again
    CurMeigaraCode = 7267;
    CurMeigaraSlot = 2;
    if (c.positionMoved) CurMeigaraIndex = 2;
    canvas_.texts.clear();
    ChartDraw();
    EXPECT_TRUE(canvas_.Saw(c.caption));
    EXPECT_NE(ChartCaption.find(c.kind == ChartKindType::Kabuka ? ListTitle : c.caption), std::string::npos)
        << ChartCaption;
    EXPECT_EQ(ChartCaption.find("7267"), std::string::npos) << ChartCaption;
    if (c.kind == ChartKindType::Kabuka) {
      EXPECT_EQ(TextAt(5, 0), PadLeft("1/2", 8));
    }
    EXPECT_FALSE(canvas_.Saw("7267"));
    EXPECT_FALSE(canvas_.Saw("他社工業"));
    EXPECT_EQ(ChannelWidthPercent, 7);
    if (c.kind == ChartKindType::Kabuka) {  // the info panel (a leg's chart has none)
      EXPECT_NE(MeigaraList[1].DekizuNissu, -1) << "the days without trades of the stock drawn";
      EXPECT_EQ(MeigaraList[2].DekizuNissu, -1) << "written into the other stock's entry";
    }

    // the plan panel: plan 1 of the stock drawn
    TeisuRec.ZenGamenFlags |= 2;
    TeisuRec.SimDispFlags |= 1;
    PlanPanelFlags = 1 | 2;
    MeigaraData.Shikake1Date = BarArray[950].Date;
    MeigaraData.Shikake1Kabuka = 123400;
    MeigaraData.Shikake1Baibai = 1;
    MeigaraData.Shikake1Kabusu = 100;
    canvas_.texts.clear();
    ChartDraw();
    EXPECT_TRUE(canvas_.Saw("固定仕掛"));
    EXPECT_EQ(ValueOf("現買  (7203)"), "テスト自動車");
    EXPECT_FALSE(canvas_.Saw("7267"));
    EXPECT_FALSE(canvas_.Saw("他社工業"));
  }
}

TEST_F(CaptionTest, DaysWithoutTradesGoToTheListEntry) {
  for (int32_t i = 990; i <= 994; ++i) BarArray[i].Volume = 0;
  Draw();
  EXPECT_EQ(MeigaraList[1].DekizuNissu, 5);
  EXPECT_EQ(ValueOf("出来ず日数"), IntToStrRight(5, 5) + "日");
}

}  // namespace
}  // namespace chart_test
