// Printed chart pages on real canvases: an actual-size sheet measured on a
// rasterised page, a page with every panel and overlay on written as image
// and PDF and probed at computed places, and the print settings window's
// actual-size items.
#include <QAction>
#include <QColor>
#include <QImage>
#include <QTest>
#include <cstdio>
#include <map>
#include <regex>

#include "../PrintFixture.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "GroundRing.h"
#include "TextBoxPrinter.h"
#include "TextProbe.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartSystemLines.h"
#include "platform/Files.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/QtPrinter.h"
#include "print/ui/ChartPrintForm.h"
#include "store/BaibaiIO.h"

namespace print_test {
namespace {

bool Dark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; }

class PaperTest : public PrintTest {
 protected:
  velmora_test::ScriptedDialogs dialogs_;
  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    platform::InstallQtPrinter();
  }
  void TearDown() override {
    platform::QtPrinter()->PrintToDesktop();
    platform::Printer().Setup() = platform::PageSetup{};
    PrintTest::TearDown();
  }
  // 日足原寸印刷 through the print settings window on divided Ａ４縦長 paper,
  // the chart base line set automatically; the window stays open (nullptr
  // when it did not open).
  TChartPrintForm* DailySheetDividedPrint() {
    nav::Call(nav::ChartPrintSetteiOpen);
    TChartPrintForm* f = ChartPrintFormInstance();
    if (!f) return nullptr;
    f->ButtonA4Port->click();
    f->RadioGroupImage.SetItemIndex(2);  // 分割印刷
    f->RadioGroupKisen.SetItemIndex(0);  // チャート基線: 自動設定
    dialogs_.Yes();
    f->HiasGensun->trigger();
    return f;
  }
  static void SheetWindowClose(TChartPrintForm* f) {
    PrintKind.clear();
    PrintPageNo = 0;
    f->EscClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// A monthly sheet on divided A4 portrait paper at one yen per millimetre,
// as PDF and as a page rasterised at 300 dpi.
TEST_F(PaperTest, ActualSizeSheetMeasuresOnPaper) {
  for (int32_t i = 1; i <= 1000; ++i) {
    auto& b = BarArray[i];
    b.Open = b.Close = 500;
    b.High = 505;
    b.Low = 495;
  }
  CurAshi = AshiType::Month;
  PrintScaleMode = 1;
  ViewFirstBar = 801;
  ViewLastBar = 1000;
  TeisuRec.PrintFlags = 4 | 128;
  TeisuRec.PrintKeisenHaba = 5;
  PrintPaperSet(PrintPaperButton::A4Port);
  const std::string pdf = velmora_test::OutputDir() + "/print-actual-size.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  dialogs_.Yes();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  EXPECT_TRUE(platform::FileExists(pdf));
  const int32_t bottom = PrintBottomPrice;  // period low less 10
  EXPECT_EQ(bottom, 485);

  // the same sheet again, rasterised at 300 dpi
  PrintKind.clear();
  PrintKindLast.clear();
  PrintPageNo = 0;
  PrintAshiPrev = AshiType::Day;
  platform::QtPrinter()->PrintToImages(300);
  dialogs_.Yes();
  ASSERT_TRUE(GensunPrintStart(velmora_test::TestAsker(), GensunKind::Month, true).Ok());
  ASSERT_EQ(platform::QtPrinter()->PageImages().size(), 1u);
  const QImage& img = platform::QtPrinter()->PageImages()[0];
  img.save(QString::fromStdString(velmora_test::OutputDir() + "/print-actual-size.png"));
  const double dpmm = 300 / 25.4;
  // rulings stand their price less the bottom price (485) in millimetres above the foot
  // (the sheet's bottom edge is the foot of the printable area: 485 yen)
  const int H = img.height();
  auto yOf = [&](int32_t price) { return H - ChartTrunc((price - 485) * dpmm); };
  // labelled rulings: rows with a pair of dark dots every 10 dots across the
  // sheet, above the lows (the volume bars stand below them)
  std::vector<int> rows;
  for (int y = 0; y < yOf(495); ++y) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x) n += Dark(img.pixel(x, y));
    if (n > img.width() / 6 && n < img.width() / 3) rows.push_back(y);
  }
  ASSERT_GE(rows.size(), 3u);
  // 550, 600, 650, ... above the bars: consecutive labelled rows are 50 yen = 50 mm apart
  std::vector<double> gaps;
  for (size_t k = 1; k < rows.size(); ++k)
    if (rows[k] - rows[k - 1] > 5) gaps.push_back((rows[k] - rows[k - 1]) / dpmm);
  ASSERT_GE(gaps.size(), 2u);
  for (size_t k = 1; k < gaps.size(); ++k) EXPECT_NEAR(gaps[k - 1] + gaps[k], 100.0, 0.2);
  for (int32_t price : {600, 700}) {
    bool found = false;
    for (int y : rows) found |= std::abs(y - yOf(price)) <= 1;
    EXPECT_TRUE(found) << price;  // 115 and 215 mm above the foot
  }
  // the next sheet's bottom in red: 485 + 280 rounded down to 20
  EXPECT_EQ(PrintBaseKabuka, 760);
  const int yNext = yOf(760);
  int red = 0;
  for (int x = 0; x < img.width(); ++x)
    red += Red(img.pixel(x, yNext)) || Red(img.pixel(x, std::min(yNext + 1, H - 1))) || Red(img.pixel(x, yNext - 1));
  EXPECT_GT(red, img.width() * 9 / 10);
  // bars 3 mm apart: wick columns across the row at 503 yen
  const int yw = yOf(503);
  std::vector<int> cols;
  for (int x = 0; x < img.width(); ++x)
    if (!Dark(img.pixel(x, yw)) && qGray(img.pixel(x, yw)) > 200) continue;
    else if (cols.empty() || x - cols.back() > 3) cols.push_back(x);
  ASSERT_GE(cols.size(), 20u);
  const double pitch = double(cols.back() - cols.front()) / (cols.size() - 1) / dpmm;
  EXPECT_NEAR(pitch, 3.0, 0.1);
  EXPECT_NEAR(PrintBarWidth / dpmm, 3.0, 0.1);
}

// A page with every panel and overlay on.
TEST_F(PaperTest, EverySwitchOnPageProbedAtComputedPlaces) {
  auto image = std::make_unique<platform::QtCanvas>(3508, 2480, platform::clWhite);  // A4 landscape, 300 dpi
  image->SetPixelsPerInch(300);
  PrintCanvas = image.get();
  PageWidth = 3508;
  PageHeight = 2480;
  PrintScaleMode = 1;
  TeisuRec.ZenGamenFlags = 1 | 2;
  TeisuRec.HitomeKinko = 0;
  TeisuRec.SimDispFlags = 1;
  TeisuRec.SantenSignDisp = 1;
  TeisuRec.Day5QvzFlags = 1 | 2 | 4 | 8 | 16 | 32;
  TeisuRec.SystemLineFlags = 0x10 | 0x20 | 0x40 | 4;
  TeisuRec.StopLossFlags = 0x7F;
  TeisuRec.BaiBaiLineFlags = 1 | 4 | 8 | 0x10 | 0x40;
  TeisuRec.RosokuFlags |= 0x10;
  TeisuRec.HighLowFlags = 3;
  TeisuRec.VolAvFlags = 7;
  TeisuRec.VolAvPeriod[0] = 25;
  TeisuRec.DmiFlags = 15;
  TeisuRec.MojiColor = 0;
  YamaTaniMode = 1 | 2 | 8 | 0x10;
  PanelFlagsA = 0xFF;
  PanelFlagsB = 0xFF;
  OverlayFlags = 2 | 4 | 0x10 | 0x20 | 0x40;
  QvzLineFlags = 0x3F;
  LineFlagsMisc = 1 | 4 | 8;
  RciLineFlags = 15;
  DeviationLineFlags = 0x1E;
  StochLineFlags = 0x3F;
  for (int k = 1; k <= ChartPanelCount; ++k) PanelPercent[k] = 5;
  QvzLinesCalc();
  BaibaiBlock[11].Kubun = 1;
  PlanPanelFlags = 1 | 2;
  MeigaraList[1].Tani = 100;
  MeigaraData.Shikake1Date = BarArray[980].Date;
  MeigaraData.Shikake1Kabuka = BarArray[980].Close * 100;
  MeigaraData.Shikake1Baibai = 1;
  PrintPageGeometry(0, 100, 0, 100);
  PrintFirstBar = PrintChartStartBar = 901;
  PrintLastBar = PrintEndBar = 1000;
  PrintBarCount = VisibleBarCount = 100;
  ViewFirstBar = 901;
  ViewLastBar = 1000;
  PrintAshi = AshiType::Day;
  // an order target in the lower margin of the price area, under every bar
  DrawChartPrintPage();  // first pass: the scale of the page
  const int32_t target = PrintBottomPrice - ChartTrunc(ViewRange * 0.05);
  BaibaiBlock[11].Kabuka2 = target;
  image = std::make_unique<platform::QtCanvas>(3508, 2480, platform::clWhite);
  image->SetPixelsPerInch(300);
  PrintCanvas = image.get();
  DrawChartPrintPage();
  image->Image().save(QString::fromStdString(velmora_test::OutputDir() + "/print-every-switch.png"));
  auto at = [&](int x, int y) { return image->GetPixel(x, y); };
  auto near = [&](int x, int y, platform::Color c) { return at(x, y) == c || at(x, y - 1) == c || at(x, y + 1) == c; };
  // the deviation panel's zero line, left of the first bar
  const int32_t dev0 = PanelBottom[KairiPanel] - ChartTrunc(PanelHeight[KairiPanel] * 0.5);
  EXPECT_TRUE(near(PrintChartLeft + 2, dev0, platform::clBlack));
  // the RSI panel's upper margin line at the right end (a half-height box with the band)
  const int32_t h2 = ChartTrunc(PanelHeight[RsiPanel] * 0.5);
  const int32_t rsiTop = PanelBottom[RsiPanel] - ChartTrunc(h2 * 0.55) - h2;
  EXPECT_TRUE(near(ChartRight - 1, rsiTop, platform::clBlack));
  // the order target's tick ends at the newest bar
  const int32_t X = PrintBarX(1000), Y = PrintPriceY(target);
  int tick = 0;
  for (int x = X - 48; x <= X - 2; ++x) tick += near(x, Y, platform::clBlack);
  EXPECT_GE(tick, 40);
  // the stored plan's entry marker from the top of the chart down to its bar's high
  const int32_t mx = PrintBarX(980) + ChartRound(PrintBarWidth * 0.5), yH = PrintPriceY(BarArray[980].High);
  int cyan = 0;
  for (int y = ChartTop + 2; y < yH - 2; ++y) cyan += at(mx, y) == platform::clAqua || at(mx + 1, y) == platform::clAqua;
  EXPECT_GT(cyan, (yH - ChartTop) * 8 / 10);
  // the same page as PDF
  const std::string pdf = velmora_test::OutputDir() + "/print-every-switch.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  PrintPaperSet(PrintPaperButton::A4Land);
  {
    platform::PrintDocument doc("every switch", platform::Orientation::Landscape);
    ASSERT_TRUE(doc.Begun());
    PrintCanvas = platform::Printer().PageCanvas();
    PageWidth = doc.Width();
    PageHeight = doc.Height();
    PrintPageGeometry(0, 100, 0, 100);
    DrawChartPrintPage();
    PrintCanvas = nullptr;
    ASSERT_TRUE(doc.Finish());
  }
  EXPECT_TRUE(platform::FileExists(pdf));
}

// A chart page at 300 dpi on both scales: the price labels left of the axis
// end before their ticks and the axis (each was crossed at its last digits).
TEST_F(PaperTest, PriceLabelsEndBeforeTheirTicksAndTheAxis) {
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    platform::QtCanvas image(3508, 2480, platform::clWhite);  // A4 landscape
    image.SetPixelsPerInch(300);
    velmora_test::TextProbe probe(image);
    PrintCanvas = &probe;
    PageWidth = 3508;
    PageHeight = 2480;
    PrintScaleMode = log ? 2 : 1;
    TeisuRec.ZenGamenFlags = 0;
    RunFlag = 1;  // a print runs with it set (Esc in the print window clears it)
    PrintPageGeometry(0, 100, 0, 100);
    PrintFirstBar = PrintChartStartBar = 901;
    PrintLastBar = PrintEndBar = 1000;
    PrintBarCount = VisibleBarCount = 100;
    ViewFirstBar = 901;
    ViewLastBar = 1000;
    PrintAshi = AshiType::Day;
    DrawChartPrintPage();
    PrintCanvas = nullptr;
    image.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/print-price-labels-" +
                                              (log ? "log" : "linear") + ".png"));
    auto label = [](const velmora_test::TextProbe::Box& t) {
      return t.left < PrintChartLeft && t.top >= ChartTop - 40 && t.bottom <= PriceAreaBottom + 40 &&
             t.text.find_first_not_of("0123456789,") == std::string::npos;
    };
    int labels = 0;
    for (const auto& t : probe.texts) labels += label(t);
    EXPECT_GE(labels, 3);
    for (const std::string& f : probe.Overprints(label)) ADD_FAILURE() << f;
  }
}

// A chart page at 300 dpi with each display preset's panels, small ones
// too: the panels' labels of the left margin end before the axis and none
// is printed over another or struck by a line (「日足」 over 「MACD」, 「50%」
// over 「STCAS」, 「RCI80%」 over 「乖離-20%」, 「88%」 and 「RCI-80%」 across the
// axis), and the labels of the levels at the axis stand on their lines.
TEST_F(PaperTest, PanelLabelsOfEveryPresetStandClearOnThePage) {
  TeisuRec.ZenGamenFlags = 1;
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("preset " + std::to_string(k));
    DisplayPreset = uint8_t(1 << k);
    DisplayPresetApply();
    platform::QtCanvas image(3508, 2480, platform::clWhite);  // A4 landscape
    image.SetPixelsPerInch(300);
    velmora_test::TextProbe probe(image);
    PrintCanvas = &probe;
    PageWidth = 3508;
    PageHeight = 2480;
    PrintScaleMode = 1;
    RunFlag = 1;
    PrintPageGeometry(0, 100, 0, 100);
    PrintFirstBar = PrintChartStartBar = 759;
    PrintLastBar = PrintEndBar = 1000;
    PrintBarCount = VisibleBarCount = 242;
    ViewFirstBar = 759;
    ViewLastBar = 1000;
    PrintAshi = AshiType::Day;
    DrawChartPrintPage();
    PrintCanvas = nullptr;
    image.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/print-panel-labels-" + std::to_string(k) + ".png"));
    auto paneLabel = [](const velmora_test::TextProbe::Box& t) {
      return t.left < PrintChartLeft && t.top > PriceAreaBottom;
    };
    int labels = 0;
    for (const auto& t : probe.texts)
      if (paneLabel(t)) {
        ++labels;
        EXPECT_LE(t.right, PrintChartLeft) << t.text;
      }
    if (PanelFlagsA != 0 || PanelFlagsB != 0) { EXPECT_GE(labels, 2); }
    for (const std::string& f : probe.Overprints(paneLabel)) ADD_FAILURE() << f;
    // the level labels at the axis (「15%」, 「-15%」, 「VR70%」) stand on their
    // lines: no level line runs through their letters (they were written
    // half a font height above the line, which ran through their middle)
    for (const auto& t : probe.texts)
      if (t.top > PriceAreaBottom && t.left >= PrintChartLeft && t.left <= PrintChartLeft * 1.2) {
        EXPECT_FALSE(probe.StruckThrough(t)) << t.text << " " << t.left << "," << t.top << "-" << t.right << "," << t.bottom;
      }
  }
}

// The month labels of the date axis on a page of every display preset, at
// 300 and 600 dpi: each stands on its own ground, a ring of white round its
// letters an eighth of its height wide. The lines of the panes stopped at the
// labels' boxes, which a digit's letters fill edge to edge: at 600 dpi the
// RCI lines touched 「3」, 「12」 and 「10」.
TEST_F(PaperTest, MonthLabelsKeepARingOfGroundAtEveryResolution) {
  TeisuRec.ZenGamenFlags = 1;
  for (const int dpi : {300, 600}) {
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi, preset " + std::to_string(k));
      DisplayPreset = uint8_t(1 << k);
      DisplayPresetApply();
      const int w = dpi * 297 * 10 / 254, h = dpi * 210 * 10 / 254;  // A4 landscape
      platform::QtCanvas image(w, h, platform::clWhite);
      image.SetPixelsPerInch(dpi);
      velmora_test::TextProbe probe(image);
      PrintCanvas = &probe;
      PageWidth = w;
      PageHeight = h;
      PrintScaleMode = 1;
      RunFlag = 1;
      PrintPageGeometry(0, 100, 0, 100);
      PrintFirstBar = PrintChartStartBar = 759;
      PrintLastBar = PrintEndBar = 1000;
      PrintBarCount = VisibleBarCount = 242;
      ViewFirstBar = 759;
      ViewLastBar = 1000;
      PrintAshi = AshiType::Day;
      DrawChartPrintPage();
      PrintCanvas = nullptr;
      if (k == 0)
        image.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/print-month-ground-" +
                                                  std::to_string(dpi) + ".png"));
      // the date axis's rows: five month labels or more on one line
      static const std::regex month(R"(^\d{1,2}(/\d{1,2})?$)");
      const RingFont font{image.FontName(), 7, dpi};  // the labels' size
      std::map<int, int> rows;
      for (const auto& t : probe.texts)
        if (std::regex_match(t.text, month) && t.left >= PrintChartLeft && t.top > PriceAreaBottom) ++rows[t.top];
      int labels = 0;
      for (const auto& t : probe.texts) {
        if (!std::regex_match(t.text, month) || t.left < PrintChartLeft || t.top <= PriceAreaBottom || rows[t.top] < 5)
          continue;
        ++labels;
        for (const std::string& f : GroundRingFaults(image.Image(), t, font, (t.bottom - t.top) / 8)) ADD_FAILURE() << f;
      }
      EXPECT_GE(labels, 10);
    }
  }
}

// 日足原寸印刷 from the print settings window (Ａ４縦長, 分割印刷) on a stock
// of about 1,000 yen with average bars shown, after a chart print of a stock
// of about 6,300 yen: on the sheet's PDF every candle stays on the sheet and
// above the volume band at its foot. The average bars of a sheet that starts
// past the chart's first bars went on from the other stock's last values
// (tall bodies off the top of the sheet), and the volumes took the other
// page's scale (candles over them).
TEST_F(PaperTest, DailySheetKeepsEveryCandleInItsPriceBand) {
  RegisterPrintWindows();
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  TeisuRec.RosokuFlags = 2;  // average bars
  TeisuRec.PrintYAdjust = 0;
  ViewFirstBar = 768;
  ViewLastBar = 1000;
  VisibleBarCount = 233;
  // the chart print of the other stock first
  MakeBars(1000, [](int32_t i) { return 6300 + (i * 37) % 400; });
  TeisuRec.PrintFlags = 8;
  const std::string before = velmora_test::OutputDir() + "/print-daily-sheet-before.pdf";
  std::remove(before.c_str());
  platform::QtPrinter()->PrintToPdf(before, 300);
  dialogs_.Yes();
  PrintGamenClick();
  ASSERT_TRUE(platform::FileExists(before));
  // the stock of the sheet: level in the autumn, falling in December
  MakeBars(1000, [](int32_t i) { return i < 985 ? 1005 + (i * 7) % 25 : 1005 - (i - 984) * 5; });
  CurMeigaraCode = MeigaraList[1].Code = 1412;
  const std::string pdf = velmora_test::OutputDir() + "/print-daily-sheet.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  TextBoxPrinter drawn(*platform::QtPrinter());
  TChartPrintForm* f = DailySheetDividedPrint();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(dialogs_.Saw("1ページを印刷"));
  ASSERT_TRUE(platform::FileExists(pdf));
  ASSERT_EQ(drawn.pages.size(), 1u);
  const int H = drawn.pageHeight;
  const int32_t bars = PrintLastBar - PrintFirstBar + 1;
  ASSERT_GT(bars, 50);
  // volume bars stand on one base, the lowest foot of the upright lines
  int base = 0;
  for (const DrawnLine& l : drawn.pageLines[0])
    if (l.x1 == l.x2) base = std::max({base, l.y1, l.y2});
  int candleTop = H, candleFoot = 0, volumeTop = H, volumes = 0;
  auto candle = [&](int a, int b) {
    candleTop = std::min({candleTop, a, b});
    candleFoot = std::max({candleFoot, a, b});
  };
  for (const DrawnLine& l : drawn.pageLines[0]) {
    if (l.x1 != l.x2) continue;
    if (std::max(l.y1, l.y2) == base) {
      volumeTop = std::min({volumeTop, l.y1, l.y2});
      volumes += l.y1 != l.y2;
    } else {
      candle(l.y1, l.y2);  // a wick
    }
  }
  for (const DrawnRect& r : drawn.pageRects[0]) candle(r.y1, r.y2);

  EXPECT_GE(int(drawn.pageRects[0].size()), bars * 9 / 10);
  EXPECT_GE(volumes, bars * 9 / 10);
  EXPECT_GE(candleTop, 0) << "a candle runs off the top of the sheet";
  EXPECT_GT(volumeTop, candleFoot) << "candles over the volume bars";
  EXPECT_GT(base, H * 9 / 10);
  SheetWindowClose(f);
}

// 日足原寸印刷 on divided Ａ４縦長 paper: the sheet's chart starts at the
// paper's edge, where the ruling labels stand, and the first bars' candles
// were printed over them (「1000」, 「950」 hidden). Each label is printed
// on its own ground after the bars: no candle, wick or line crosses it.
TEST_F(PaperTest, DailySheetRulingLabelsStayOverTheCandles) {
  RegisterPrintWindows();
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  TeisuRec.PrintYAdjust = 0;
  ViewFirstBar = 768;
  ViewLastBar = 1000;
  VisibleBarCount = 233;
  // wide swings across the 950 and 1,000 yen rulings from the first bars on
  MakeBars(1000, [](int32_t i) { return 1000 + ((i * 37) % 120) - 60; });
  CurMeigaraCode = MeigaraList[1].Code = 1412;
  const std::string pdf = velmora_test::OutputDir() + "/print-daily-sheet-labels.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  TextBoxPrinter drawn(*platform::QtPrinter());
  TChartPrintForm* f = DailySheetDividedPrint();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(platform::FileExists(pdf));
  ASSERT_EQ(drawn.probes.size(), 1u);
  ASSERT_EQ(PrintChartLeft, 0);
  const velmora_test::TextProbe& page = *drawn.probes[0];
  auto ruling = [](const velmora_test::TextProbe::Box& t) {
    return t.left < 200 && t.text.size() >= 3 && t.text.find_first_not_of("0123456789") == std::string::npos;
  };
  std::vector<std::string> labels;
  for (const auto& t : page.texts)
    if (ruling(t)) labels.push_back(t.text);
  std::string all;
  for (const std::string& l : labels) all += l + " ";
  EXPECT_NE(std::find(labels.begin(), labels.end(), "1000"), labels.end()) << all;
  EXPECT_NE(std::find(labels.begin(), labels.end(), "950"), labels.end()) << all;
  for (const std::string& o : page.Overprints(ruling)) ADD_FAILURE() << o;
  // nothing filled (a candle's body) over a label after it was printed
  for (const auto& t : page.texts) {
    if (!ruling(t)) continue;
    for (const auto& g : page.grounds)
      if (g.seq > t.seq && g.r.left < t.right && t.left < g.r.right && g.r.top < t.bottom && t.top < g.r.bottom)
        ADD_FAILURE() << "「" << t.text << "」 covered at " << g.r.left << "," << g.r.top << "-" << g.r.right << ","
                      << g.r.bottom;
  }
  SheetWindowClose(f);
}

class GensunFormTest : public PrintTest {
 protected:
  velmora_test::ScriptedDialogs dialogs_;
  velmora_test::RecordingPrinter printer_{794, 1123};
  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    ViewFirstBar = 801;
    ViewLastBar = 1000;
    VisibleBarCount = 200;
    CurAshi = AshiType::Month;
    TeisuRec.PrintFlags = 4 | 128;
    TeisuRec.PrintKeisenHaba = 5;
    RegisterPrintWindows();
  }
  void TearDown() override {
    PrintKind.clear();
    PrintPageNo = 0;
    if (TChartPrintForm* f = ChartPrintFormInstance()) {
      f->EscClick();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PrintTest::TearDown();
  }
};

TEST_F(GensunFormTest, ItemsPrintSheetsAndF11GoesOn) {
  nav::Call(nav::ChartPrintSetteiOpen);
  TChartPrintForm* f = ChartPrintFormInstance();
  ASSERT_NE(f, nullptr);
  for (QAction* a : {f->F8Touhi, f->F9Gensun, f->HiasGensun, f->F10Owarine}) ASSERT_NE(a, nullptr);
  EXPECT_EQ(f->F9Gensun->text(), QString::fromUtf8("F9月足原寸印刷"));
  dialogs_.Yes();
  f->F9Gensun->trigger();
  EXPECT_FALSE(dialogs_.Saw(nav::NotAvailableText));
  EXPECT_EQ(printer_.documents.size(), 1u);
  EXPECT_EQ(PrintPageNo, 1);
  // F11 prints the next sheet while the run lasts; the window stays
  dialogs_.Yes();
  f->F11Exit->trigger();
  EXPECT_TRUE(dialogs_.Saw("2ページを印刷"));
  EXPECT_EQ(ChartPrintFormInstance(), f);
  EXPECT_EQ(printer_.documents.size(), 2u);
  // the chart's 印刷設定 goes on with the run too
  dialogs_.Yes();
  nav::Call(nav::ChartPrintSetteiOpen);
  EXPECT_TRUE(dialogs_.Saw("3ページを印刷"));
  EXPECT_EQ(printer_.documents.size(), 3u);
  // a printer that cannot begin is told in Japanese and counts no sheet
  printer_.refuse = true;
  const int32_t page = PrintPageNo;
  dialogs_.Yes();  // the sheet is asked for before the job opens
  f->F9Gensun->trigger();
  EXPECT_EQ(PrintPageNo, page);
  EXPECT_TRUE(dialogs_.Saw("印刷を始められませんでした。"));
}

}  // namespace
}  // namespace print_test
