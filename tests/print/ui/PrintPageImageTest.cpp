// A printed page rendered into an image, probed at places computed from the
// page's own coordinates; and whole jobs written as PDF files in the build
// folder, read back for their page count, size and orientation.
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <cstring>

#include "StoreSetUp.h"
#include "../PrintFixture.h"
#include "DialogsAsker.h"
#include "TestMain.h"
#include "platform/Files.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/QtPrinter.h"
#include "store/Saya_IO.h"

namespace print_test {
namespace {

class PageImageTest : public PrintTest {
 protected:
  std::unique_ptr<platform::QtCanvas> image_;

  void Image(int w, int h, int dpi) {
    image_ = std::make_unique<platform::QtCanvas>(w, h, platform::clWhite);
    image_->SetPixelsPerInch(dpi);
    PrintCanvas = image_.get();
    PageWidth = w;
    PageHeight = h;
  }
  platform::Color At(int x, int y) const { return image_->GetPixel(x, y); }
  // Pixels of colour c in [x1, x2) x [y1, y2).
  int Count(int x1, int y1, int x2, int y2, platform::Color c) const {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += image_->GetPixel(x, y) == c;
    return n;
  }
  void Save(const char* name) {
    image_->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
};

TEST_F(PageImageTest, FrameRulingCandleAndDateLineAtTheirPlaces) {
  Image(2480, 3508, 300);  // A4 portrait at 300 dpi
  TeisuRec.ZenGamenFlags = 0;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.NakanukiFlags = 1;  // coloured, bodies filled
  TeisuRec.RosokuColor = 0x0000FF;
  TeisuRec.MojiColor = 0x000000;
  TeisuRec.VolDispFlags = 0;
  TeisuRec.ChartToolFlags = 0;
  TeisuRec.GraphType = 1;
  OverlayFlags = 0;
  // a rising last bar with wicks
  auto& b = BarArray[1000];
  b.Open = 1100;
  b.Close = 1180;
  b.High = 1220;
  b.Low = 1080;
  PrintScaleMode = 1;
  PrintPageGeometry(0, 100, 0, 100);
  PrintFirstBar = PrintChartStartBar = 941;
  PrintLastBar = PrintEndBar = 1000;
  PrintBarCount = VisibleBarCount = 60;
  ViewFirstBar = 941;
  ViewLastBar = 1000;
  ViewLow = 0;
  PrintAshi = AshiType::Day;
  DrawChartPrintPage();
  Save("print-page.png");

  // frame: the left edge and the foot
  EXPECT_EQ(At(PrintChartLeft, ChartTop + 10), platform::clBlack);
  EXPECT_EQ(At(PrintChartLeft + 1, ChartBottom), platform::clBlack);
  EXPECT_EQ(At(ChartRight - 2, ChartBottom), platform::clBlack);
  // a ruled price: the tick left of the axis at its y
  const int32_t step = PrintLinearRuleStep(ViewRange);
  const int32_t ruled = (PrintBottomPrice / step + 1) * step;
  const int32_t ry = PrintPriceY(ruled);
  EXPECT_EQ(At(PrintChartLeft - 3, ry), platform::clBlack) << ruled << " " << ry << " " << PrintChartLeft;
  // the candle: its body in the rising colour, its wick above the body
  const int32_t x = PrintBarX(1000);
  const int32_t centre = x + ChartRound(PrintBarWidth * 0.5);
  const int32_t yBody = (PrintPriceY(1100) + PrintPriceY(1180)) / 2;
  EXPECT_EQ(At(centre, yBody), 0x0000FFu);
  const int32_t yWick = (PrintPriceY(1220) + PrintPriceY(1180)) / 2;
  EXPECT_EQ(At(centre, yWick), 0x0000FFu);
  EXPECT_EQ(At(x + 2, yWick), platform::clWhite);  // beside the wick
  // a date line at the first month change, dotted every 5 dots
  int32_t i = 942;
  while (MonthOf(BarArray[i].Date) == MonthOf(BarArray[i - 1].Date)) ++i;
  const int32_t xd = PrintBarX(i);
  const platform::Color dateColour = MonthOf(BarArray[i].Date) == 1 ? platform::clRed : platform::clBlack;
  EXPECT_GE(Count(xd, ChartTop + 200, xd + 1, ChartTop + 400, dateColour), 30);
}

// After a fall the parabolic's first stops stand far above the page's
// prices: they end at the frame's top and nothing of them reaches the
// heading; the later ones come down into the frame.
TEST_F(PageImageTest, LinesAboveThePagesPricesStayInsideTheFrame) {
  Image(2480, 3508, 300);
  TeisuRec.ZenGamenFlags = 0;
  TeisuRec.ChartToolFlags = 0;
  TeisuRec.VolDispFlags = 0;
  TeisuRec.HitomeKinko = 0;
  TeisuRec.SystemLineFlags = 16;
  TeisuRec.ClrParabolic = platform::clLime;
  TeisuRec.ParabolicStyle = 1 | 4;  // dots joined by lines
  TeisuRec.ParabolicStep = 20;
  TeisuRec.ParabolicLimit = 20;
  OverlayFlags = 0;
  MakeBars(1000, [](int32_t i) { return i <= 960 ? 3000 + i % 7 : 1000 - (i - 960) * 2; });
  PrintScaleMode = 1;
  PrintPageGeometry(0, 100, 0, 100);
  PrintFirstBar = PrintChartStartBar = 961;
  PrintLastBar = PrintEndBar = 1000;
  PrintBarCount = VisibleBarCount = 40;
  ViewFirstBar = 961;
  ViewLastBar = 1000;
  PrintAshi = AshiType::Day;
  DrawChartPrintPage();
  Save("print-page-parabolic.png");
  // the stops were drawn, inside the frame, and none above its top
  EXPECT_GT(Count(PrintChartLeft, ChartTop, ChartRight, PriceAreaBottom, platform::clLime), 0);
  EXPECT_EQ(Count(0, 0, PageWidth, ChartTop, platform::clLime), 0);
}

TEST_F(PageImageTest, AnXBoxIsTwoDiagonalsOfA75DotSquare) {
  Image(2000, 2000, 300);
  MakeBars(2, [](int32_t i) { return i == 1 ? 500 : 520; });
  BarArray[0].Close = 500;
  PrintScaleMode = 1;
  PrintPageGeometry(0, 100, 0, 100);
  PrintFirstBar = PrintChartStartBar = 1;
  PrintLastBar = PrintEndBar = 2;
  PrintBarCount = 10;
  ViewLow = 0;
  PrintAshi = AshiType::Day;
  PrintPriceScale();
  image_->SetBrushColor(platform::clWhite);
  image_->FillRect({0, 0, 2000, 2000});
  PrintPointFigure();  // bar 2: 500 -> 520, two X boxes
  const int32_t x = PrintBarX(2), y = PrintPriceY(520) - PrintBoxSize;
  // the centre of the first box and a point on each diagonal
  EXPECT_NE(At(x + 37, y + 37), platform::clWhite);
  EXPECT_NE(At(x + 10, y + 10), platform::clWhite);
  EXPECT_NE(At(x + 65, y + 10), platform::clWhite);
  EXPECT_EQ(At(x + 37, y + 10), platform::clWhite);  // not on a diagonal
}

TEST_F(PageImageTest, ActualSizeRulingMeasuredInDots) {
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape);
    Image(landscape ? 6732 : 4724, landscape ? 4724 : 6732, 600);
    PrintKind = "日足原寸";
    TeisuRec.PrintKeisenHaba = 5;
    PrintScale = 1.0f;
    PriceAreaBottom = PageHeight - 100;
    PrintBottomPrice = 350;
    PrintChartLeft = 100;
    ChartRight = PageWidth - 100;
    PrintRuleLine(400);
    PrintRuleLine(500);
    std::vector<int> ys;
    for (int y = 0; y < PageHeight; ++y)
      if (At(100, y) == platform::clBlack) ys.push_back(y);
    ASSERT_EQ(ys.size(), 2u);
    EXPECT_NEAR(ys[1] - ys[0], 2362, 1);
  }
  PrintKind.clear();
}

// ---- PDF documents ------------------------------------------------------------------------

struct PdfFacts {
  int pages = 0;
  double width = 0, height = 0;  // of the first page, points
};

PdfFacts ReadPdf(const std::string& path) {
  QFile f(QString::fromStdString(path));
  PdfFacts out;
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QString text = QString::fromLatin1(f.readAll());
  out.pages = int(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
  const QRegularExpressionMatch m =
      QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)").match(text);
  if (m.hasMatch()) {
    out.width = m.captured(1).toDouble();
    out.height = m.captured(2).toDouble();
  }
  return out;
}

class PdfTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    platform::InstallQtPrinter();
    VisibleBarCount = 250;
    ViewLastBar = 1000;
    ViewFirstBar = 751;
    OverlayFlags = 2 | 4 | 0x20;
    QvzLineFlags = 0x3F;
    QvzLinesCalc();
  }
  void TearDown() override {
    platform::QtPrinter()->PrintToDesktop();
    platform::Printer().Setup() = platform::PageSetup{};
    PrintTest::TearDown();
  }
  std::string Pdf(const char* name) {
    const std::string path = velmora_test::OutputDir() + "/" + name;
    std::remove(path.c_str());
    platform::QtPrinter()->PrintToPdf(path, 300);
    return path;
  }
};

TEST_F(PdfTest, OnePagePortraitA4) {
  PrintPaperSet(PrintPaperButton::A4Port);
  const std::string path = Pdf("print-page.pdf");
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  const PdfFacts f = ReadPdf(path);
  EXPECT_EQ(f.pages, 1);
  EXPECT_NEAR(f.width, 595.3, 1);
  EXPECT_NEAR(f.height, 841.9, 1);
}

TEST_F(PdfTest, FourSheetsOnA3Landscape) {
  PrintPaperSet(PrintPaperButton::A3Land);
  MultiSheetArm(4);
  const std::string path = Pdf("print-4-sheets.pdf");
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  const PdfFacts f = ReadPdf(path);
  EXPECT_EQ(f.pages, 4);
  EXPECT_NEAR(f.width, 1190.6, 1);
  EXPECT_NEAR(f.height, 841.9, 1);
}

TEST_F(PdfTest, PairPageOnA4Landscape) {
  MeigaraRecordType a{}, b{}, end{};
  a.Code = 1301, a.Slot = 1, a.RecNo = 1;
  b.Code = 9984, b.Slot = 1, b.RecNo = 2;
  end.Code = 9999;
  std::string bytes(4 * sizeof(MeigaraRecordType), '\0');
  std::memcpy(bytes.data() + sizeof a, &a, sizeof a);
  std::memcpy(bytes.data() + 2 * sizeof a, &b, sizeof b);
  std::memcpy(bytes.data() + 3 * sizeof a, &end, sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
  HiashiGeneration = -1;
  ASSERT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = 45000;
  h.DayRingPos = 1000;
  h.RingPos = 1000;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  MakeBars(1000, [](int32_t i) { return 500 + i % 50; });
  ASSERT_TRUE(velmora_test::BarBlockPut(1301, 1));
  MakeBars(1000, [](int32_t i) { return 7000 + i % 300; });
  ASSERT_TRUE(velmora_test::BarBlockPut(9984, 1));
  KabukaFileSetClose();
  SayaListCount = 1;
  SayaListTable[1].PairCode = 1301 * 10000 + 9984;
  CurSayaIndex = 1;
  ChartKind = ChartKindType::SayaChartAB;
  PrintPaperSet(PrintPaperButton::A4Land);
  const std::string path = Pdf("print-pair.pdf");
  ASSERT_TRUE(GamenInsatuRun(velmora_test::TestAsker()));
  const PdfFacts f = ReadPdf(path);
  EXPECT_EQ(f.pages, 1);
  EXPECT_NEAR(f.width, 841.9, 1);
  EXPECT_NEAR(f.height, 595.3, 1);
}

}  // namespace
}  // namespace print_test
