// Price tables drawn by Qt: the enlarged view's large type and colours in a
// back buffer, and the printed series as page images and as a PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "FileHelpers.h"
#include "TableFixture.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/QtPrinter.h"

using namespace prices_test;
using velmora_test::Slurp;

namespace {

class KakudaiTest : public TableStoreTest {};

TEST_F(KakudaiTest, LargeTypeAndColoursByTheBar) {
  struct Case {
    int32_t open, close, high;
    QRgb colour;
    int points;
  };
  const Case cases[] = {{1200, 1100, 9999, qRgb(0, 0, 255), 90},
                        {1100, 1200, 10000, qRgb(255, 0, 0), 70},
                        {1100, 1100, 9000, qRgb(0, 128, 0), 90}};
  LoadedBarCount = 1000;
  KakudaiRow = 1;
  std::vector<int> heights;
  for (const Case& k : cases) {
    BarArray[1000] = MakeBar(Day(2023, 10, 27), k.open, k.high, 1000, k.close, 5000);
    platform::QtCanvas c(1032, 776);
    KabukaKakudaiDraw(c, 1032, 776);
    const QImage& img = c.Image();
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/kakudai_" + std::to_string(k.points) + "_" +
                                    std::to_string(k.open) + ".png"));
    // The shape label at (20, 90) is in the bar's colour.
    int coloured = 0;
    for (int y = 90; y < 170; ++y)
      for (int x = 20; x < 160; ++x)
        if (img.pixel(x, y) == k.colour) ++coloured;
    EXPECT_GT(coloured, 50) << k.open << " " << k.close;
    // The large low value below y 550: its ink is taller in 90 points than in 70.
    int top = 776, bottom = 0;
    for (int y = 550; y < 776; ++y)
      for (int x = 20; x < 500; ++x)
        if (qGray(img.pixel(x, y)) < 100) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    heights.push_back(bottom - top);
  }
  EXPECT_GT(heights[0], heights[1]);
  EXPECT_EQ(heights[0], heights[2]);
}

class PriceOutPutTest : public TableStoreTest {
 protected:
  KabukaOutPutChoice Series_(int32_t start, int32_t end) {
    KabukaOutPutChoice c;
    c.StartDate = start;
    c.EndDate = end;
    return c;
  }
};

// The same run on the Qt printer: page images with the rows where they belong, and a PDF.
TEST_F(PriceOutPutTest, PrintsToPageImagesAndToAPdf) {
  MakeStore(1301, 2, DailySeries(Day(2023, 10, 6), 1000));
  Load(AshiType::Day);
  platform::QtPrinterService printer;
  platform::SetPrinterService(&printer);
  printer.PrintToImages(100);
  OutPutToPrinter = 1;
  OutPutLineCount = 75;
  KabukaOutPutRun(Series_(Day(2023, 5, 1), Day(2023, 12, 31)));  // 110 rows or so
  const auto& pages = printer.PageImages();
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i].save(
        QString::fromStdString(velmora_test::OutputDir() + "/price_series_page" + std::to_string(i + 1) + ".png"));

  const QImage& p = pages[0];
  const int h = p.height() / 83;
  const double u = p.width() / 2878.0;
  auto ink = [&](const QImage& img, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height(); ++y)
      for (int x = x0; x < x1 && x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
  };
  // Row 1 and row 75 carry a date at x 400; the band below row 75 is empty.
  EXPECT_GT(ink(p, int(400 * u), int(700 * u), 7 * h, 8 * h), 0);
  EXPECT_GT(ink(p, int(400 * u), int(700 * u), 81 * h, 82 * h), 0);
  EXPECT_EQ(ink(p, 0, p.width(), 82 * h + 2, p.height()), 0);
  // Nothing left of the bar numbers.
  EXPECT_EQ(ink(p, 0, int(150 * u), 7 * h, 81 * h), 0);

  const std::string pdf = velmora_test::OutputDir() + "/price_series.pdf";
  if (platform::FileExists(pdf)) {
    ASSERT_TRUE(platform::DeleteFile(pdf));
  }
  printer.PrintToPdf(pdf);
  KabukaOutPutRun(Series_(Day(2023, 5, 1), Day(2023, 12, 31)));
  platform::SetPrinterService(nullptr);
  const std::string bytes = Slurp(pdf);
  ASSERT_FALSE(bytes.empty());
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 2);
}

}  // namespace
