// The right-hand panels and system lines drawn offscreen (the plan panel's
// frame and entry mark, an order target's line and label, a free line), the
// 5-day QVZ trade table window opened from the chart, and the memo window
// left alone by a chart repaint.
#include "StockSubject.h"
#include "ChartFixture.h"
#include "TextProbe.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>

#include "WindowsRelease.h"
#include "chart/ChartBandMethod.h"
#include "chart/ChartFreeLine.h"
#include "chart/ChartPlan.h"
#include "chart/ChartSystemLines.h"
#include "chart/ui/ChartLine.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "app/Navigator.h"
#include "frame/ui/Memo.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/FreeLineIO.h"
#include "store/BaibaiIO.h"

namespace chart_test {
namespace {

class PanelRenderTest : public ChartTest {
 protected:
  void SetUp() override {
    ChartTest::SetUp();
    MeigaraList[1].Tani = 100;
    TeisuRec.ZenGamenFlags |= 2;  // the right-hand panel
  }
  // Pixels that differ between `before` and the canvas now in [x1, x2) x [y1, y2).
  int Changed(const QImage& before, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = std::max(0, y1); y < std::min(y2, canvas_->Height()); ++y)
      for (int x = std::max(0, x1); x < std::min(x2, canvas_->Width()); ++x)
        if (before.pixel(x, y) != canvas_->Image().pixel(x, y)) ++n;
    return n;
  }
};

// Y (peaks and troughs): the decision levels' labels stay readable. The one
// at the newest bars ends at the price area's edge instead of running into
// the right-hand panel ("自己資本比=" was written over), and no label is
// struck through by a line: its own, or the other level's a few pixels away.
TEST_F(PanelRenderTest, DecisionLevelLabelsStayClearOfThePanelAndTheirLines) {
  YamaTaniMode = 4;
  velmora_test::TextProbe probe(*canvas_);
  ChartCanvas = &probe;
  DrawDaily();
  ChartCanvas = canvas_.get();
  Save("chart_decision_levels.png");
  ASSERT_FALSE(probe.Find("自己資本比").empty());
  std::vector<velmora_test::TextProbe::Box> labels = probe.Find("逆指値");
  ASSERT_EQ(labels.size(), 2u);  // beside the scale and at the newest bars
  // the copy at the newest bars, whose level runs through the candles there,
  // stands clear of every bar (it was written over them, or left out)
  const auto& newest = labels[0].left > labels[1].left ? labels[0] : labels[1];
  for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, 1001); ++i) {
    const auto& bar = BarArray[i];
    if (bar.Date == 0 || bar.High == 0) continue;
    const int32_t xl = ChartBarToX(i), xr = std::max(ChartBarToX(i + 1), xl + 1);
    EXPECT_FALSE(xl < newest.right && xr > newest.left && PriceToY(bar.High) < newest.bottom &&
                 PriceToY(bar.Low) >= newest.top)
        << "「" << newest.text << "」 over bar " << i;
  }
  const auto decided = probe.Find("決定");
  ASSERT_EQ(decided.size(), 1u);
  labels.push_back(decided[0]);
  for (const auto& b : labels) {
    SCOPED_TRACE(b.text + " at " + std::to_string(b.left) + "," + std::to_string(b.top));
    EXPECT_LE(b.right, ChartRight);
    for (const std::string& under : probe.Under(b)) ADD_FAILURE() << "over \"" << under << "\"";
    EXPECT_FALSE(probe.StruckThrough(b));
    // the level's lines end at the price area's edge: right of it the
    // panel's captions stand, which they struck through
    const int y = b.top + 4;
    for (const auto& l : probe.lines)
      if (l.y1 == y && l.y2 == y) { EXPECT_LE(std::max(l.x1, l.x2), ChartRight) << l.x1 << "-" << l.x2; }
  }
  for (const std::string& f : probe.Overprints([](const velmora_test::TextProbe::Box& b) { return b.left >= ChartRight; }))
    ADD_FAILURE() << f;
}

// The right-hand column under the current price: with the peaks and troughs
// on (Y) and the chart type's row (平均足) written, the peak/trough figures
// (「変動倍率(5%)」…) are written over no other row of the column, whether the
// info panel or the plan panel takes the column (with the plan panel they
// were written over 「現在株価」 and 「平均足」 and into the panel).
TEST_F(PanelRenderTest, RightColumnRowsStayClearOfEachOther) {
  for (const bool plan : {false, true}) {
    SCOPED_TRACE(plan ? "plan panel" : "info panel");
    YamaTaniMode = 1 | 2;
    TeisuRec.RosokuFlags = 2 | 32;  // average bars, the chart type's row
    TeisuRec.SimDispFlags = plan ? 1 : 0;
    PlanPanelFlags = plan ? 1 : 0;
    SikakeMark = {};
    if (plan) {
      SikakeMark.ShikakeDay = BarArray[900].Date;
      SikakeMark.ShikakePrice = BarArray[900].Close * 100;
      SikakeMark.Direction = 1;
      SikakeMark.Kabusu = 100;
    }
    velmora_test::TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    DrawDaily();
    ChartCanvas = canvas_.get();
    Save(plan ? "chart_column_plan.png" : "chart_column_info.png");
    ASSERT_FALSE(probe.Find("現在株価").empty());
    ASSERT_FALSE(probe.Find("平均足").empty());
    if (!plan) { ASSERT_FALSE(probe.Find("変動倍率").empty()); }
    const int32_t column = ChartClientWidth() - 170;
    for (const std::string& f :
         probe.Overprints([column](const velmora_test::TextProbe::Box& b) { return b.left >= column - 5; }))
      ADD_FAILURE() << f;
  }
}

// A stock that came back with one bar, on a log scale of a fixed multiplier
// 30: the price axis' labels are crossed by no tick (each was struck through
// by its own), nor written over each other.
TEST_F(PanelRenderTest, AxisLabelsOfAOneBarStockAreCrossedByNoTick) {
  for (int32_t i = BarArrayFirst; i < 1000; ++i) BarArray[i] = KabukaBarRecordType{};
  auto& b = BarArray[1000];
  b.Open = 1900, b.High = 1920, b.Low = 1880, b.Close = 1912;
  TeisuRec.GraphType = 4;
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log ? "log" : "linear");
    TeisuRec.GraphType = log ? 4 : 1;
    AshiLogMultiplier = LogMultiplier = 30;
    velmora_test::TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    DrawDaily();
    ChartCanvas = canvas_.get();
    Save(log ? "chart_one_bar_log.png" : "chart_one_bar_linear.png");
    int labels = 0;
    auto scaleLabel = [](const velmora_test::TextProbe::Box& t) {
      return t.left < ChartLeft && t.top >= ChartTop - 8 && t.bottom <= PriceAreaBottom + 8 && t.text.find_first_not_of("0123456789,") == std::string::npos;
    };
    for (const auto& t : probe.texts) labels += scaleLabel(t);
    ASSERT_GE(labels, 2);
    for (const std::string& f : probe.Overprints(scaleLabel)) ADD_FAILURE() << f;
  }
}

// Every display preset on daily, weekly and monthly bars: the labels of the
// left margin (pane titles, their levels, 「発行株数比」) end before the price
// axis and stand clear of each other (「RCI -80%」, 「RSI 70%」, 「乖離率0％」,
// 「RSIﾎﾞﾘﾝｼﾞｬｰ」, 「発行株数比」 ran over the axis line), and none is left out
// for it.
TEST_F(PanelRenderTest, MarginLabelsOfEveryPresetEndBeforeTheAxis) {
  const struct {
    AshiType ashi;
    int32_t bars;
  } views[] = {{AshiType::Day, 242}, {AshiType::Week, 150}, {AshiType::Month, 150}};
  for (const auto& v : views) {
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE("bars " + std::to_string(int(v.ashi)) + ", preset " + std::to_string(k));
      CurAshi = v.ashi;
      DisplayPreset = uint8_t(1 << k);
      velmora_test::TextProbe probe(*canvas_);
      ChartCanvas = &probe;
      DrawDaily(v.bars);
      ChartCanvas = canvas_.get();
      if (v.ashi == AshiType::Day) Save("chart_margin_labels_" + std::to_string(k) + ".png");
      auto margin = [](const velmora_test::TextProbe::Box& b) { return b.left < ChartLeft && b.top > ChartTop; };
      ASSERT_FALSE(probe.Find("発行株数比").empty());
      if (PanelFlagsB & 1) {
        EXPECT_FALSE(probe.Find("RCI 80%").empty());
        EXPECT_FALSE(probe.Find("RCI -80%").empty());
      }
      for (const auto& b : probe.texts)
        if (margin(b)) { EXPECT_LT(b.right, ChartLeft) << b.text; }
      for (const std::string& f : probe.Overprints(margin)) ADD_FAILURE() << f;
    }
  }
}

// The same stock of one bar on the log scale of a fixed multiplier 30 (and
// on the linear scale): the price labels read at round steps that only grow
// with the price, each label a multiple of the step below it (they read
// 1,880, 1,930, 1,990, 2,040 … 2,240, 2,315, 2,365, 2,440: rows too close
// for their labels were left out here and there), and the bar stands
// between its high and low at the newest bar's place.
TEST_F(PanelRenderTest, OneBarStockScaleStepsEvenlyAndShowsItsBar) {
  for (int32_t i = BarArrayFirst; i < 1000; ++i) BarArray[i] = KabukaBarRecordType{};
  auto& b = BarArray[1000];
  b.Open = 1900, b.High = 1920, b.Low = 1880, b.Close = 1912;
  for (const bool log : {true, false}) {
    SCOPED_TRACE(log ? "log" : "linear");
    TeisuRec.GraphType = log ? 4 : 1;
    AshiLogMultiplier = LogMultiplier = 30;
    velmora_test::TextProbe probe(*canvas_);
    ChartCanvas = &probe;
    DrawDaily();
    ChartCanvas = canvas_.get();
    // the labels from the foot up
    std::vector<std::pair<int, int64_t>> labels;
    for (const auto& t : probe.texts)
      if (t.left < ChartLeft && t.bottom <= PriceAreaBottom + 8 && t.text.find_first_not_of("0123456789,") == std::string::npos) {
        std::string digits;
        for (char c : t.text)
          if (c != ',') digits += c;
        labels.emplace_back(t.top, std::stoll(digits));
      }
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ASSERT_GE(labels.size(), 4u);
    std::string read;
    for (const auto& l : labels) read += std::to_string(l.second) + " ";
    SCOPED_TRACE(read);
    int64_t step = 0;
    for (size_t k = 1; k < labels.size(); ++k) {
      const int64_t d = labels[k].second - labels[k - 1].second;
      ASSERT_GT(d, 0);
      EXPECT_GE(d, step) << "at " << labels[k].second;
      EXPECT_EQ(labels[k].second % d, 0) << labels[k].second << " after a step of " << d;
      step = d;
    }
    // the bar: ink down its middle column from its high to its low
    const int32_t x = ChartBarToX(1000) + ChartRound(BarWidth * 0.5), yH = PriceToY(1920), yL = PriceToY(1880);
    ASSERT_GT(yL - yH, 3);
    ASSERT_LT(x, ChartRight);
    int rows = 0;
    for (int y = yH; y <= yL; ++y) rows += Ink(x - 2, y, x + 3, y + 1) > 0;
    EXPECT_GE(rows, (yL - yH + 1) * 9 / 10);
  }
}

TEST_F(PanelRenderTest, PlanPanelFrameAndEntryMark) {
  TeisuRec.SimDispFlags |= 1;
  PlanPanelFlags = 1;
  SikakeMark.ShikakeDay = BarArray[900].Date;
  SikakeMark.ShikakePrice = BarArray[900].Close * 100;
  SikakeMark.Direction = 1;
  SikakeMark.Kabusu = 100;
  TeisuRec.GamenColor = 0xE0FFFF;  // a ground the menu-coloured frame stands out from
  DrawDaily();
  Save("chart_plan_panel.png");
  ASSERT_EQ(ChartDrawDone, 1);
  const platform::Color menu = platform::SystemColorToRgb(platform::clMenu);
  const int32_t x = ChartClientWidth() - 170 - 5, bottom = ChartClientHeight();
  ASSERT_EQ(PlanPanelX, x + 5);
  ASSERT_EQ(Count(x - 3, 44, x - 1, bottom - 1, menu), 0);
  // the frame's left edge runs from y 43 to the bottom of the window, its top edge to the right
  EXPECT_GT(Count(x, 44, x + 1, bottom - 1, menu), (bottom - 45) * 9 / 10);
  EXPECT_GT(Count(x + 1, 43, ChartClientWidth() - 1, 44, menu), 150);
  // the entry bar: a cyan line from the bar's high up to the top of the chart
  const int32_t mx = PlanEntryMarkX, high = PriceToY(BarArray[900].High);
  ASSERT_GT(high - ChartTop, 20);
  EXPECT_GT(Count(mx, ChartTop + 1, mx + 1, high - 1, 0xFFFF00), (high - ChartTop - 2) * 9 / 10);
  // and the panel has its rows
  EXPECT_GT(Ink(x + 6, 50, ChartClientWidth() - 2, 200), 300);
}

TEST_F(PanelRenderTest, OrderTargetLineAndLabelAtTheNewestBar) {
  DrawDaily();
  const QImage before = canvas_->Image().copy();
  const int32_t target = (ViewHigh + ViewLow) / 2;
  BaibaiBlock[11].Kubun = 1;        // the targets are shown
  BaibaiBlock[13].Kabuka2 = target;  // 買目標, yen
  DrawDaily();
  Save("chart_order_target.png");
  const int32_t xb = ChartBarToX(1000), y = PriceToY(target);
  ASSERT_GT(y, ChartTop);
  // a 50-pixel line ending at the newest bar, on its row only
  EXPECT_GT(Changed(before, xb - 48, y, xb - 2, y + 1), 25);
  EXPECT_EQ(Changed(before, xb - 45, y - 4, xb - 5, y - 3), 0);
  EXPECT_EQ(Changed(before, xb - 45, y + 4, xb - 5, y + 5), 0);
  // the label left of it
  EXPECT_GT(Changed(before, xb - 175, y - 6, xb - 100, y + 8), 20);
}

TEST_F(PanelRenderTest, FreeLineBetweenItsTwoDates) {
  DrawDaily();
  // a colour the default chart does not use (its moving averages take magenta)
  const platform::Color violet = 0x8000FF;
  ASSERT_EQ(Count(ChartLeft, ChartTop, ChartRight, ChartBottom, violet), 0);
  const int32_t p1 = ViewLow + (ViewHigh - ViewLow) / 4, p2 = ViewHigh - (ViewHigh - ViewLow) / 4;
  FreeLineClear(0, FreeLineMax);
  FreeLineTable[1] = FreeLineRecordType{45000, BarArray[800].Date, p1, BarArray[900].Date, p2, violet, 2};
  EXPECT_TRUE(FreeLineSave(velmora_test::StockSubject(7203)));
  TeisuRec.ChartToolFlags |= 1;
  DrawDaily();
  Save("chart_free_line.png");
  // probes along the line at a quarter, the half and three quarters
  for (int k = 1; k <= 3; ++k) {
    const int32_t x = ChartRound(FreeLineBarToX(800) + (FreeLineBarToX(900) - FreeLineBarToX(800)) * k / 4.0);
    const int32_t y = ChartRound(PriceToY(p1) + (PriceToY(p2) - PriceToY(p1)) * k / 4.0);
    EXPECT_GT(Count(x - 3, y - 3, x + 4, y + 4, violet), 3) << k;
  }
  // nothing of it left of its start
  EXPECT_EQ(Count(ChartLeft, ChartTop, FreeLineBarToX(800) - 4, ChartBottom, violet), 0);
}

class QvzWindowTest : public PanelRenderTest {
 protected:
  void SetUp() override {
    PanelRenderTest::SetUp();
    ChartCanvas = nullptr;  // the window's buffer
    TeisuFilePath = dir_ / "定数List141129.Dat";
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    RegisterChartWindows();
    RegisterListsWindows();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    ChartTest::TearDown();
  }
  // Ink of the table's text line k (0 the header) against the window's ground.
  static int RowInk(const QImage& img, int lh, int k) {
    const QRgb ground = img.pixel(img.width() / 2, img.height() - 3);
    int n = 0;
    for (int y = k * lh + 1; y < (k + 1) * lh && y < img.height() - 1; ++y)
      for (int x = 2; x < img.width() - 2; ++x)
        if (img.pixel(x, y) != ground) ++n;
    return n;
  }
};

TEST_F(QvzWindowTest, ChartOpensTheTableWindowWithItsRows) {
  TeisuRec.Day5QvzFlags = 1 | 2;  // band lines and the table, 85 % method
  ChartDisp();
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartDrawDone, 1);
  ASSERT_TRUE(ChartLineForm);
  EXPECT_TRUE(ChartLineForm->isVisible());
  EXPECT_EQ(ChartLineForm->windowTitle().toStdString(), "7203 テスト自動車");
  EXPECT_EQ(ChartLineForm->width(), 300);
  EXPECT_EQ(ChartLineForm->height(), 776);

  const BandMethodRun run = BandMethodCompute(ViewFirstBar, ViewLastBar, BandMethodKind::Pct85);
  ASSERT_GT(run.Rows.size(), 3u);
  EXPECT_EQ(Day5QvzBuyTarget, run.BuyTarget);
  EXPECT_EQ(Day5QvzSellTarget, run.SellTarget);
  const QImage table = ChartLineForm->Surface()->Canvas().Image();
  table.save(QString::fromStdString(velmora_test::OutputDir() + "/chart_qvz_table.png"));
  const int lh = ChartTrunc(table.height() * 0.01818181818);
  ASSERT_GT(lh, 10);
  const size_t shown = std::min<size_t>(run.Rows.size(), size_t(table.height() / lh - 1));
  for (size_t k = 0; k <= shown; ++k) EXPECT_GT(RowInk(table, lh, int(k)), 40) << "row " << k;
  if (run.Rows.size() + 2 < size_t(table.height() / lh)) {
    EXPECT_EQ(RowInk(table, lh, int(run.Rows.size()) + 2), 0);
  }

  // a resized window keeps its table
  ChartLineForm->resize(320, 600);
  QApplication::processEvents();
  ChartLineForm->Surface()->repaint();
  const QImage resized = ChartLineForm->Surface()->Canvas().Image();
  ASSERT_EQ(resized.height(), 600);
  const int lh2 = ChartTrunc(resized.height() * 0.01818181818);
  for (int k = 0; k <= 3; ++k) EXPECT_GT(RowInk(resized, lh2, k), 40) << "resized row " << k;

  // each trade is marked on the chart by a vertical line in its side's colour
  auto& chart = DremaltForm->Surface()->Canvas();
  for (const BandMethodRow& r : run.Rows) {
    if (r.Type == BandMethodRow::Current || r.Bar < ViewFirstBar) continue;
    const int32_t x = ChartTrunc((ChartBarToX(r.Bar) + ChartBarToX(r.Bar + 1)) * 0.5);
    const platform::Color colour = TeisuRec.ClrFiveDayQvz[r.Type == BandMethodRow::Sell ? 1 : 0];
    int n = 0;
    for (int y = ChartTop + 1; y < ChartBottom; ++y)
      if (chart.GetPixel(x, y) == colour) ++n;
    EXPECT_GT(n, (ChartBottom - ChartTop) / 2) << "bar " << r.Bar;
  }
}

TEST_F(QvzWindowTest, KeysOfTheTableWindow) {
  TeisuRec.Day5QvzFlags = 2;
  ChartDisp();
  ASSERT_TRUE(ChartLineForm);
  // yen: the next method, computed again
  int vk = platform::VK_OEM_5;
  ChartLineForm->FormKeyDown(vk, 0);
  EXPECT_EQ(vk, 0);
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 2 | 64);
  const BandMethodRun run = BandMethodCompute(ViewFirstBar, ViewLastBar, BandMethodKind::Pct100);
  EXPECT_EQ(Day5QvzBuyTarget, run.BuyTarget);
  EXPECT_EQ(Day5QvzSellTarget, run.SellTarget);
  // the close box hides the window and turns the table off
  ChartLineForm->close();
  ASSERT_TRUE(ChartLineForm);
  EXPECT_FALSE(ChartLineForm->isVisible());
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 64);
  // shown again by the chart; Esc releases it and turns the table off
  TeisuRec.Day5QvzFlags |= 2;
  ChartOpen();
  ASSERT_TRUE(ChartLineForm);
  EXPECT_TRUE(ChartLineForm->isVisible());
  vk = platform::VK_ESCAPE;
  ChartLineForm->FormKeyDown(vk, 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ChartLineForm);
  EXPECT_EQ(TeisuRec.Day5QvzFlags, 64);
}

TEST_F(QvzWindowTest, ChartRepaintLeavesTheMemoWindowAndItsEdits) {
  const std::string path = MemoPathOf(7203);
  ASSERT_TRUE(platform::ForceDirectories(path.substr(0, path.rfind('/'))));
  ASSERT_TRUE(MemoSavePlain(path, "決算発表前\n"));
  ChartDisp();
  MemoFormOpen(path, "7203 メモ");
  ASSERT_TRUE(MemoForm);
  TMemoForm* memo = MemoForm;
  memo->MemoText->setPlainText(QString::fromUtf8("決算発表前\n押し目を待つ\n"));
  // repaints with the memo mark in the caption row read the file, not the window
  ChartOpen();
  ChartOpen();
  QApplication::processEvents();
  ASSERT_EQ(MemoForm.data(), memo);
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->MemoText->toPlainText().toStdString(), "決算発表前\n押し目を待つ\n");
  // the memo's own save and exit keep the edit
  memo->SaveClick();
  int vk = 27;
  EXPECT_TRUE(memo->FormKeyDown(vk));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  std::string text;
  ASSERT_TRUE(MemoLoad(path, text));
  EXPECT_NE(text.find("押し目を待つ"), std::string::npos);
}

}  // namespace
}  // namespace chart_test
