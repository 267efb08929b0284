// Price tables drawn by Qt: the enlarged view's large type and colours in a
// back buffer, and the printed series and pair-price table as page images and
// as PDFs.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "TableFixture.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/QtPrinter.h"
#include "prices/SayaKabukaPrint.h"
#include "util/DateCalc.h"

using namespace prices_test;
using velmora_test::Slurp;

namespace {

int Ink(const QImage& img, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = std::max(0, y0); y < y1 && y < img.height(); ++y)
    for (int x = std::max(0, x0); x < x1 && x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

int PdfPages(const std::string& path) {
  const std::string bytes = Slurp(path);
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

std::string FreshOutput(const std::string& name) {
  const std::string path = velmora_test::OutputDir() + "/" + name;
  if (platform::FileExists(path)) {
    EXPECT_TRUE(platform::DeleteFile(path));
  }
  return path;
}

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
  EXPECT_TRUE(
      KabukaOutPutRun(velmora_test::TestAsker(), Series_(Day(2023, 5, 1), Day(2023, 12, 31))));  // 110 rows or so
  const auto& pages = printer.PageImages();
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i].save(
        QString::fromStdString(velmora_test::OutputDir() + "/price_series_page" + std::to_string(i + 1) + ".png"));

  const QImage& p = pages[0];
  const int h = p.height() / 83;
  const double u = p.width() / 2878.0;
  const auto ink = Ink;
  // Row 1 and row 75 carry a date at x 400; the band below row 75 is empty.
  EXPECT_GT(ink(p, int(400 * u), int(700 * u), 7 * h, 8 * h), 0);
  EXPECT_GT(ink(p, int(400 * u), int(700 * u), 81 * h, 82 * h), 0);
  EXPECT_EQ(ink(p, 0, p.width(), 82 * h + 2, p.height()), 0);
  // Nothing left of the bar numbers.
  EXPECT_EQ(ink(p, 0, int(150 * u), 7 * h, 81 * h), 0);

  const std::string pdf = FreshOutput("price_series.pdf");
  printer.PrintToPdf(pdf);
  EXPECT_TRUE(KabukaOutPutRun(velmora_test::TestAsker(), Series_(Day(2023, 5, 1), Day(2023, 12, 31))));
  platform::SetPrinterService(nullptr);
  EXPECT_EQ(PdfPages(pdf), 2);
}

// 250 spread bars: three portrait pages of 100, 100 and 50 rows, each under
// the pair's header and the column headings; the same run as a PDF.
TEST(SayaPrintDrawTest, PortraitPagesAsImagesAndAsAPdf) {
  SayaPrintSourceType s;
  s.SayaIndex = 2;
  s.PairCode = 72037267;
  s.NameA = "ミナト自動車";
  s.NameB = "風見技研工業";
  s.FirstBar = 1;
  s.LastBar = 250;
  s.Bar = [](int32_t k) {
    SayaPrintBarType b;
    b.Date = EncodeDay(2023, 1, 4) + k;
    b.OpenA = b.CloseA = 123450;
    b.OpenB = b.CloseB = 98000;
    b.SayaOpen = b.SayaClose = 25450;
    b.Average26 = 100 + k % 3;
    return b;
  };
  platform::QtPrinterService printer;
  platform::SetPrinterService(&printer);
  printer.PrintToImages(100);
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker(), s));
  const auto& pages = printer.PageImages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i)
    pages[i].save(QString::fromStdString(velmora_test::OutputDir() + "/saya_print_page" + std::to_string(i + 1) + ".png"));
  for (const QImage& p : pages) EXPECT_LT(p.width(), p.height());  // portrait

  const double u = pages[0].width() / 2878.0;
  const int h = pages[0].height() / 102;
  const int rows[] = {100, 100, 50};
  for (size_t i = 0; i < pages.size(); ++i) {
    const QImage& p = pages[i];
    // The header's pair code at 350 and the heading "No" at 170.
    EXPECT_GT(Ink(p, int(350 * u), int(550 * u), 0, h), 0) << i;
    EXPECT_GT(Ink(p, int(170 * u), int(300 * u), h, 2 * h), 0) << i;
    // The last row's date at 320; the band below it is empty.
    const int last = (rows[i] + 1) * h;
    EXPECT_GT(Ink(p, int(320 * u), int(480 * u), last, last + h), 0) << i;
    EXPECT_EQ(Ink(p, 0, p.width(), last + h + 2, p.height()), 0) << i;
  }

  const std::string pdf = FreshOutput("saya_print.pdf");
  printer.PrintToPdf(pdf);
  EXPECT_TRUE(SayaKabukaPrint(velmora_test::TestAsker(), s));
  platform::SetPrinterService(nullptr);
  EXPECT_EQ(PdfPages(pdf), 3);
}

}  // namespace
