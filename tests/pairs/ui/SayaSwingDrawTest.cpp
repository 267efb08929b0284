// The swing marks, the swing blocks and the summary of averages drawn on an
// offscreen canvas: texts checked at their computed places, ink probed there.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include "chart/ChartSystemLines.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "platform/ui/QtCanvas.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "TempDir.h"

namespace {

std::string TrimLeadingSpaces(const std::string& s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? "" : s.substr(p);
}

// Pixels in [x0, x1) x [y0, y1) that pass `is`.
template <class Is>
int Ink(const QImage& img, int x0, int x1, int y0, int y1, Is is) {
  int n = 0;
  for (int y = std::max(0, y0); y < y1 && y < img.height(); ++y)
    for (int x = std::max(0, x0); x < x1 && x < img.width(); ++x)
      if (is(QColor(img.pixel(x, y)))) ++n;
  return n;
}
bool Navy(const QColor& c) { return c.blue() > 90 && c.red() < 100 && c.green() < 100 && c.blue() < 200; }
bool Reddish(const QColor& c) { return c.red() > 150 && c.green() < 120 && c.blue() < 120; }
bool Dark(const QColor& c) { return qGray(c.rgb()) < 128; }

// Legs' means 100,000 and 100,000 (1,000 yen), rate 8: M 100,000 and T 8,000.
// The view is rows 901..1000 and the scan starts after row 900:
//   902 peak 120,000, confirmed at 903 (no trough yet: no swing);
//   904 trough 90,000, confirmed at 905: a falling swing, gain 30,000,
//       exceed gain 112,000 - 98,000, 2 days from turn to turn and 2 between
//       confirmations;
//   906 peak 130,000, confirmed at 907: a rising swing, gain 40,000, exceed
//       gain 122,000 - 98,000, 2 days and 2.
class SayaSwingDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    TeisuDefaultSet();
    canvas_ = std::make_unique<platform::QtCanvas>(1300, 800);
    ChartCanvas = canvas_.get();
    const int64_t levels[] = {100000, 120000, 110000, 90000, 100000, 130000, 120000};
    for (int32_t i = 901; i <= 1000; ++i) {
      SayaBarRecordType& r = SayaBarTable[i];
      r.Date = EncodeDay(2024, 1, 1) + i;
      r.SayaOpen = r.SayaClose = i - 901 < 7 ? levels[i - 901] : 120000;
      r.Split = 1000;
    }
    SayaSeries.LoadedRows = 1000;
    LegAAverage = LegBAverage = 100000;
    SayaYamaTaniRate = 0;
    VisibleBarCount = 100;
    ViewFirstBar = 901 - 1;
    ViewLastBar = 1000;
    SayaTeisu.DispFlags = 0;
    SayaTeisu.RciFlags = 0x66;  // no panes
    SayaTouhiMode = 0;
    SayaPaneLayout(1300, 800);
    SayaMin = 60000;
    SayaMax = 160000;
    SayaScaleSet();
    SayaChartLink.Caption = [this] { return caption_; };
    SayaChartLink.SetCaption = [this](const std::string& c) { caption_ = c; };
    caption_ = "鞘チャート ";
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    app::ResetAllState();
  }
  std::unique_ptr<platform::QtCanvas> canvas_;
  std::string caption_;
};

TEST_F(SayaSwingDrawTest, BlocksOfCompletedSwingsAndTheirPlaces) {
  const SayaSwingResult r = SayaYamaTaniCalc(130);
  EXPECT_EQ(SayaYamaTaniRate, 8);  // 0 is stored back as 8
  ASSERT_EQ(r.Count, 2);
  ASSERT_EQ(r.Events.size(), 3u);
  // The first confirmed peak completes no swing: no block.
  EXPECT_TRUE(SayaSwingBlockTexts(r.Events[0]).empty());

  struct Case {
    size_t event;
    int32_t row;
    int32_t top;  // y of the first line
    platform::Color colour;
    std::vector<std::string> lines;
  } cases[] = {
      // a trough: the block begins 28 pixels under it, in red
      {1, 905, SayaValueToY(900) + 28, platform::clRed,
       {DateToYmdPad(SayaBarTable[905].Date), "2日", "300.0円", "30.0％", "3,750.0％/年"}},
      // a peak: the block ends 20 pixels over it, in navy
      {2, 907, SayaValueToY(1300) - 72, 0x800000,
       {DateToYmdPad(SayaBarTable[907].Date), "2日", "400.0円", "40.0％", "5,000.0％/年"}},
  };
  for (const Case& c : cases) {
    const std::vector<SayaPlacedText> t = SayaSwingBlockTexts(r.Events[c.event]);
    ASSERT_EQ(t.size(), 5u) << c.row;
    for (size_t k = 0; k < 5; ++k) {
      EXPECT_EQ(TrimLeadingSpaces(t[k].text).substr(0, c.lines[k].size()), c.lines[k]) << c.row << " line " << k;
      EXPECT_EQ(t[k].x, SayaBarToX(c.row) - 20) << c.row;
      EXPECT_EQ(t[k].y, c.top + 13 * int32_t(k)) << c.row;
      EXPECT_EQ(t[k].colour, c.colour) << c.row;
    }
  }

  // On the canvas: navy ink over the peak, red under the trough, nothing
  // there while the blocks are off.
  const auto draw = [&](uint8_t mode) {
    canvas_ = std::make_unique<platform::QtCanvas>(1300, 800);
    ChartCanvas = canvas_.get();
    YamaTaniMode = mode;
    SayaYamaTaniDraw(130);
  };
  const int32_t px = SayaBarToX(907) - 20, py = SayaValueToY(1300) - 72;
  const int32_t tx = SayaBarToX(905) - 20, ty = SayaValueToY(900) + 28;
  draw(0x80);
  canvas_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-swing-blocks.png"));
  EXPECT_GT(Ink(canvas_->Image(), px, px + 90, py, py + 62, Navy), 20);
  EXPECT_GT(Ink(canvas_->Image(), tx, tx + 90, ty, ty + 62, Reddish), 20);
  draw(0x10);
  EXPECT_EQ(Ink(canvas_->Image(), px, px + 90, py, py + 45, Navy), 0);
  EXPECT_EQ(Ink(canvas_->Image(), tx, tx + 90, ty + 10, ty + 62, Reddish), 0);
}

TEST_F(SayaSwingDrawTest, SummaryOfAveragesOnBothBases) {
  const SayaSwingResult r = SayaYamaTaniCalc(130);
  int32_t x0 = 350, y0 = 480;  // 1000 x 0.35, 800 x 0.6
  const std::vector<SayaPlacedText> t = SayaSwingSummaryTexts(r, 1000, 800, platform::clBlack);
  struct Line {
    int32_t x, y;
    std::string text;
  } expected[] = {
      {x0 - 180, y0 - 13, "山谷ベース"},
      {x0 - 180, y0, "平均日数　："},      {x0 - 100, y0, "2日"},
      {x0 - 180, y0 + 13, "発生回数　："}, {x0 - 100, y0 + 13, "2回"},
      {x0 - 180, y0 + 26, "平均利益　："}, {x0 - 100, y0 + 26, "350円"},  // (300 + 400) / 2
      {x0 - 180, y0 + 39, "平均利益率： "}, {x0 - 80, y0 + 39, "35.0％   "},
      {x0 - 185, y0 + 52, "年換算利益率："}, {x0 - 80, y0 + 52, "4,375.0％   "},  // 0.35 / 2 x 250
      {x0 - 180, y0 + 78, "山谷超ベース"},
      {x0 - 180, y0 + 91, "平均日数　："}, {x0 - 100, y0 + 91, "2日"},
      {x0 - 180, y0 + 104, "平均利益　："}, {x0 - 100, y0 + 104, "190円"},  // (140 + 240) / 2
      {x0 - 180, y0 + 117, "平均利益率： "}, {x0 - 80, y0 + 117, "19.0％   "},
      {x0 - 185, y0 + 130, "年換算利益率："}, {x0 - 80, y0 + 130, "2,375.0％   "},
      {x0 - 185, y0 + 156, "期間："}, {x0 - 100, y0 + 156, "101日間"},  // rows 900..1000
      {x0 - 185, y0 + 169, "平均日数*回数："}, {x0 - 100, y0 + 169, "4日間"},
      {x0 - 185, y0 + 182, "平均株価"}, {x0 - 100, y0 + 182, "1000円"},
  };
  ASSERT_EQ(t.size(), std::size(expected));
  for (size_t k = 0; k < t.size(); ++k) {
    EXPECT_EQ(TrimLeadingSpaces(t[k].text), TrimLeadingSpaces(expected[k].text)) << k;
    EXPECT_EQ(t[k].x, expected[k].x) << expected[k].text;
    EXPECT_EQ(t[k].y, expected[k].y) << expected[k].text;
  }

  // Without a completed swing no summary is written.
  SayaSwingResult none = r;
  none.Count = 0;
  EXPECT_TRUE(SayaSwingSummaryTexts(none, 1300, 800, platform::clBlack).empty());

  // On the canvas, in the text colour, at the labels' and the values' places
  // (1300 x 0.35 falls just short of 455 in binary floating point).
  x0 = 454;
  YamaTaniMode = 0x40;
  SayaYamaTaniDraw(130);
  canvas_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-swing-summary.png"));
  EXPECT_GT(Ink(canvas_->Image(), x0 - 180, x0 - 110, y0, y0 + 12, Dark), 20);
  EXPECT_GT(Ink(canvas_->Image(), x0 - 100, x0 + 20, y0 + 26, y0 + 38, Dark), 10);
  EXPECT_GT(Ink(canvas_->Image(), x0 - 185, x0 - 110, y0 + 182, y0 + 194, Dark), 10);
  EXPECT_EQ(Ink(canvas_->Image(), x0 - 185, x0 + 60, y0 + 200, y0 + 260, Dark), 0);
  // the caption says the swings are shown, once; no stop price is left
  EXPECT_EQ(caption_, "鞘チャート  山谷表示(Y Key)");
  EXPECT_EQ(StopOrderPrice, 0);
}

TEST_F(SayaSwingDrawTest, TurningAndConfirmationLevels) {
  StopOrderPrice = 1234;
  YamaTaniMode = 0x30;
  SayaYamaTaniDraw(130);
  EXPECT_EQ(StopOrderPrice, 0);
  canvas_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/saya-swing-levels.png"));
  const struct {
    int32_t x;     // start of the 50-pixel line
    int64_t level;
    platform::Color colour;
  } probes[] = {
      {SayaBarToX(902 - 1), 120000, platform::clBlue},  // peak of row 902 (":山903")
      {SayaBarToX(903 - 1), 112000, platform::clBlue},  // its drop (":山超903")
      {SayaBarToX(904 - 1), 90000, platform::clRed},    // trough of row 904 (":谷905")
      {SayaBarToX(905 - 1), 98000, platform::clRed},    // its rise (":谷超905")
      {SayaBarToX(906 - 1), 130000, platform::clBlue},
      {SayaBarToX(907 - 1), 122000, platform::clBlue},
  };
  for (const auto& p : probes) {
    const int32_t y = SayaValueToY(p.level * 0.01);
    EXPECT_EQ(p.colour, canvas_->GetPixel(p.x + 25, y)) << p.level;
  }
  // The labels stand at the line's end: ink right of it.
  const int32_t x = SayaBarToX(906 - 1) + 50, y = SayaValueToY(1300);
  EXPECT_GT(Ink(canvas_->Image(), x, x + 80, y - 6, y + 6, [](const QColor& c) { return c.blue() > 150 && c.red() < 120; }), 10);
}

}  // namespace
