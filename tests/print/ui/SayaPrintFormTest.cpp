// The spread print on real canvases and the spread print window: a spread
// page rasterised and probed at computed places, PDFs of a spread page and
// of a spread-and-legs sheet, and the window's three openers, 実行 and Esc.
#include <QCoreApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <memory>

#include "../SayaPrintFixture.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Navigator.h"
#include "platform/Files.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/QtPrinter.h"
#include "print/ui/SayaPrintForm.h"

namespace print_test {
namespace {

class SpreadPaperTest : public SayaPrintTest {
 protected:
  velmora_test::ScriptedDialogs dialogs_;
  void SetUp() override {
    SayaPrintTest::SetUp();
    PrintCanvas = nullptr;
    platform::InstallQtPrinter();
    RegisterSayaPrintWindows();
    // every part of the page on
    SayaTeisu.DispFlags = 2 | 4;
    SayaTeisu.HeikinSelect = 1;
    SayaTeisu.BollingerFlags = 4 | 16;
    SayaTeisu.BollingerShort = 20;
    SayaTeisu.BollingerFactor = 2;
    SayaTeisu.ParabolicFlags = 1;
    SayaTeisu.ParabolicStep = 20;
    SayaTeisu.ParabolicLimit = 20;
    SayaTeisu.StcasFlags = 1 | 2 | 8;
    SayaTeisu.MacdFlags = 1 | 2;
    SayaTeisu.MacdShort = 12, SayaTeisu.MacdLong = 26, SayaTeisu.MacdSignal = 9;
    SayaTeisu.MokuhyoRatio = 10;
    SayaTeisu.TorikumiDays = 45;
    SayaTeisu.Nenri1 = 3, SayaTeisu.Nenri2 = 10;
    TeisuRec.SayaChartFlags = 1 | 8;
    TeisuRec.ZenGamenFlags = 3;
    TeisuRec.MojiColor = platform::clBlack;
    SayaListTable[1].ShikakeDate = SayaBarTable[850].Date;
    SayaListTable[1].ShikakeKabukaA = SayaBarTable[850].CloseA;
    SayaListTable[1].ShikakeKabukaB = SayaBarTable[850].CloseB;
  }
  void TearDown() override {
    SayaPrintFormRelease();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::QtPrinter()->PrintToDesktop();
    platform::Printer().Setup() = platform::PageSetup{};
    SayaChartOrigin = 0;
    SayaPrintTest::TearDown();
  }
};

TEST_F(SpreadPaperTest, PageProbesAtComputedPlaces) {
  platform::QtCanvas image(3508, 2480, platform::clWhite);
  image.SetPixelsPerInch(300);
  PrintCanvas = &image;
  PageWidth = 3508;
  PageHeight = 2480;
  PrintSpreadChartPage();
  image.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/spread-page.png"));
  auto at = [&](int x, int y) { return image.GetPixel(x, y); };
  auto near = [&](int x, int y, platform::Color c) {
    for (int d = -2; d <= 2; ++d)
      if (at(x, y + d) == c || at(x + d, y) == c) return true;
    return false;
  };
  const SayaPrintLinkType& ops = SayaPrintOps();
  // the spread line at a bar centre
  const int32_t bar = 900, x = SayaPrintBarCentre(bar), y = ops.ValueToY(SayaBarTable[bar].SayaClose * 0.01);
  EXPECT_TRUE(near(x, y, platform::clBlack)) << x << "," << y;
  // the entry mark's x, between the panes
  const int32_t ex = SayaPrintBarX(850);
  EXPECT_TRUE(near(ex, (ChartTop + SayaPaneBottom) / 2, 0xFFFF00));
  // a ruling line's y, left of the chart's first bar
  const int64_t L = int64_t(SpreadPrintStep(SayaValueRange)) * 100;
  const int64_t v = (int64_t(SayaMin) / L + 1) * L;
  const int32_t ry = ops.ValueToY(v * 0.01);
  // the fixture's series puts this line on the chart; the probe must check something
  ASSERT_GT(ry, ChartTop) << v;
  ASSERT_LT(ry, ChartBottom) << v;
  EXPECT_TRUE(near(PrintChartLeft - 5, ry, v == 0 ? platform::clRed : 0x808080)) << ry;
  // the stochastics panel's upper margin line
  const int32_t h = PanelHeight[StcasPanel], b = PanelBottom[StcasPanel];
  const int32_t yM = ChartTrunc(b - int64_t(h) * 88 * 0.01);
  EXPECT_TRUE(near(SayaChartRight - 3, yM, 0x008000));
  PrintCanvas = nullptr;
}

TEST_F(SpreadPaperTest, PdfsOfASpreadPageAndOfASheetWithTheLegs) {
  const std::string page = velmora_test::OutputDir() + "/spread-page.pdf";
  const std::string sheet = velmora_test::OutputDir() + "/spread-and-legs.pdf";
  std::remove(page.c_str());
  std::remove(sheet.c_str());
  platform::QtPrinter()->PrintToPdf(page, 300);
  dialogs_.Yes();
  ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
  EXPECT_TRUE(dialogs_.Saw("鞘チャートを印刷します。"));
  EXPECT_TRUE(platform::FileExists(page));
  SayaChartOrigin = 1;
  ChartKind = ChartKindType::SayaChartA;
  platform::QtPrinter()->PrintToPdf(sheet, 300);
  dialogs_.Yes();
  ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
  EXPECT_TRUE(platform::FileExists(sheet));
}

TEST_F(SpreadPaperTest, EachOpenerShowsItsPanelAtItsSize) {
  struct Case {
    int32_t panel, w, h;
  };
  for (const Case& c : {Case{SayaPrintPanelSettings, 280, 180}, Case{SayaPrintPanelList, 400, 200},
                        Case{SayaPrintPanelRegist, 390, 130}}) {
    ASSERT_TRUE(nav::Call(nav::SayaPrintFormOpen, c.panel));
    TSayaPrintForm* f = SayaPrintFormInstance();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size(), QSize(c.w, c.h)) << c.panel;
    EXPECT_EQ(f->PanelSayaPrintSet->isVisible(), c.panel == 0);
    EXPECT_EQ(f->PanelPrintCsvOutPut->isVisible(), c.panel == 1);
    EXPECT_EQ(f->PaneNewlSayaListRegist->isVisible(), c.panel == 2);
    if (c.panel == SayaPrintPanelSettings) {
      // 横長, A４ and 印刷有 proposed
      EXPECT_EQ(f->PrintChoice().direction, 1);
      EXPECT_EQ(f->PrintChoice().paper, 1);
      EXPECT_EQ(TeisuRec.ZenGamenFlags, 3);
    }
    if (c.panel == SayaPrintPanelRegist) {
      EXPECT_TRUE(f->EditSayaFile->text().startsWith(QString::fromStdString(SayaFolder + "Trial")));
      // editing the new list's name leaves the output name alone
      const std::string out = SpreadOutputName;
      f->EditSayaFile->setText("x.TRY");
      EXPECT_EQ(SpreadOutputName, out);
    }
    // Esc releases the window
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(SayaPrintFormInstance(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SpreadPaperTest, PrintSettingsRunPrintsWithAScriptedYesAndReleases) {
  auto printer = std::make_unique<velmora_test::RecordingPrinter>(2480, 3508);
  ASSERT_TRUE(nav::Call(nav::SayaPrintFormOpen, SayaPrintPanelSettings));
  TSayaPrintForm* f = SayaPrintFormInstance();
  ASSERT_NE(f, nullptr);
  f->RadioGroupPrintForm->button(0)->setChecked(true);  // A３
  dialogs_.Yes();
  QTest::mouseClick(f->ButtonSayaPrintDo, Qt::LeftButton);
  EXPECT_EQ(SayaPrintFormInstance(), nullptr);
  ASSERT_EQ(printer->documents.size(), 1u);
  EXPECT_EQ(printer->documents[0].setup.paper, platform::PaperSize::A3);
  EXPECT_EQ(printer->documents[0].setup.orientation, platform::Orientation::Landscape);
  printer.reset();
  platform::InstallQtPrinter();
  // Esc/中止 of the list panel releases too
  ASSERT_TRUE(nav::Call(nav::SayaPrintFormOpen, SayaPrintPanelList));
  QTest::mouseClick(SayaPrintFormInstance()->ButtonCancel, Qt::LeftButton);
  EXPECT_EQ(SayaPrintFormInstance(), nullptr);
}

}  // namespace
}  // namespace print_test
