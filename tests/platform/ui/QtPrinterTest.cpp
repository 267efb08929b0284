// The printer service: paper, margins and orientation give the page size;
// pages break where asked; the page canvas keeps its font across pages and
// takes the same font substitutes as the screen; PDF output and abort.
#include <gtest/gtest.h>

#include <QImage>
#include <regex>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/ui/QtPrinter.h"

using namespace platform;

namespace {

// Counts the pixels darker than mid grey, so faint smoothing at glyph edges is ignored and a blank
// white page gives 0.
int Ink(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

TEST(QtPrinterTest, PageSizeFollowsPaperMarginsAndOrientation) {
  QtPrinterService p;
  // PrintDocument takes no printer argument and works through the service registered here. The
  // service is a local object, so the test takes it out again with nullptr before it goes out of
  // scope.
  SetPrinterService(&p);
  p.PrintToImages(100);
  struct Case {
    PaperSize paper;
    Orientation orientation;
    double margin;
    // The paper less the margin on both sides: A4 is 210 by 297 mm, so margins of 10 leave 190 by
    // 277, swapped for landscape.
    int w, h;  // printable mm
  };
  const Case cases[] = {{PaperSize::A4, Orientation::Portrait, 10, 190, 277},
                        {PaperSize::A4, Orientation::Landscape, 10, 277, 190},
                        {PaperSize::A3, Orientation::Portrait, 5, 287, 410},
                        {PaperSize::A4, Orientation::Portrait, 0, 210, 297}};
  for (const Case& c : cases) {
    p.Setup().paper = c.paper;
    // Paper and margins are set before the document is created, since its page size is checked
    // right after it begins.
    p.Setup().marginLeft = p.Setup().marginTop = p.Setup().marginRight = p.Setup().marginBottom = c.margin;
    PrintDocument doc("test", c.orientation);
    ASSERT_TRUE(doc.Begun());
    // Millimetres to pixels at 100 ppi: 190 / 25.4 * 100 is about 748. The tolerance of 2 allows
    // for rounding.
    EXPECT_NEAR(doc.Width(), c.w / 25.4 * 100, 2);
    EXPECT_NEAR(doc.Height(), c.h / 25.4 * 100, 2);
    EXPECT_EQ(doc.Page().PixelsPerInch(), 100);
    EXPECT_TRUE(doc.Finish());
  }
  SetPrinterService(nullptr);
}

TEST(QtPrinterTest, PagesBreakAndKeepTheFont) {
  QtPrinterService p;
  SetPrinterService(&p);
  p.PrintToImages(100);
  // Starts from the default paper and margins.
  p.Setup() = PageSetup{};
  {
    PrintDocument doc("pages", Orientation::Portrait);
    ASSERT_TRUE(doc.Begun());
    Canvas& c = doc.Page();
    c.SetFontName("ＭＳ ゴシック");
    c.SetFontSize(20);
    c.TextOut(100, 100, "株価 1,234");
    EXPECT_EQ(Printer().PageNumber(), 1);
    doc.NewPage();
    EXPECT_EQ(Printer().PageNumber(), 2);
    EXPECT_EQ(doc.Page().FontName(), "ＭＳ ゴシック");
    EXPECT_EQ(doc.Page().FontSize(), 20);
    doc.NewPage();  // an empty third page
    EXPECT_TRUE(doc.Finish());
  }
  ASSERT_EQ(p.PageImages().size(), 3u);
  const QImage& first = p.PageImages()[0];
  first.save(QString::fromStdString(velmora_test::OutputDir() + "/printer_page1.png"));
  EXPECT_GT(Ink(first), 100);
  // The text sits at (100, 100): a 20-point line at 100 ppi is about 28 pixels.
  EXPECT_GT(Ink(first.copy(100, 100, 200, 30)), 100);
  // The area above and to the left of the text's origin must be blank, which shows that the text
  // is not shifted towards the corner.
  EXPECT_EQ(Ink(first.copy(0, 0, 99, 99)), 0);
  EXPECT_EQ(Ink(p.PageImages()[1]), 0);
  EXPECT_EQ(Ink(p.PageImages()[2]), 0);
  // The count goes up once per document, not once per page.
  EXPECT_EQ(p.DocumentsEnded(), 1);
  SetPrinterService(nullptr);
}

TEST(QtPrinterTest, PdfPagesAndADroppedDocumentWritesNothing) {
  velmora_test::TempDir dir;
  QtPrinterService p;
  SetPrinterService(&p);
  const std::string pdf = dir / "out.pdf";
  p.PrintToPdf(pdf, 150);
  {
    PrintDocument doc("pdf", Orientation::Landscape);
    ASSERT_TRUE(doc.Begun());
    EXPECT_GT(doc.Width(), doc.Height());
    doc.Page().TextOut(10, 10, "一");
    doc.NewPage();
    doc.Page().TextOut(10, 10, "二");
    EXPECT_TRUE(doc.Finish());
  }
  const std::string bytes = velmora_test::Slurp(pdf);
  // The character after "Page" must not be an s, so the page tree's /Pages entry is not counted as
  // a page.
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 2);
  ASSERT_TRUE(CopyFile(pdf, velmora_test::OutputDir() + "/printer_two_pages.pdf"));

  const std::string dropped = dir / "dropped.pdf";
  // Each call names the target for the documents that follow; without a second argument the
  // resolution is left at its default.
  p.PrintToPdf(dropped);
  {
    PrintDocument doc("dropped", Orientation::Portrait);
    ASSERT_TRUE(doc.Begun());
    doc.Page().TextOut(10, 10, "x");
  }  // not finished: dropped
  EXPECT_FALSE(FileExists(dropped));
  // Neither the target nor a partial file beside it may remain once the unfinished document has
  // been destroyed.
  EXPECT_FALSE(FileExists(dropped + ".part"));

  // A dropped document leaves an earlier file of the same name whole.
  p.PrintToPdf(pdf, 150);
  {
    PrintDocument doc("again", Orientation::Portrait);
    ASSERT_TRUE(doc.Begun());
    doc.Page().TextOut(10, 10, "x");
  }
  // The bytes were read after the finished two-page document, so equality means the dropped one
  // never replaced or cut the file.
  EXPECT_EQ(velmora_test::Slurp(pdf), bytes);
  SetPrinterService(nullptr);
}

TEST(QtPrinterTest, WithoutAPrinterNothingBegins) {
  SetPrinterService(nullptr);
  PrintDocument doc("none", Orientation::Portrait);
  // With no service registered the document can still be created, but it reports that it has not
  // begun, the reason is in LastError, and Finish returns false.
  EXPECT_FALSE(doc.Begun());
  EXPECT_EQ(Printer().LastError(), "プリンターが使えません。");
  EXPECT_FALSE(doc.Finish());
}

}  // namespace
