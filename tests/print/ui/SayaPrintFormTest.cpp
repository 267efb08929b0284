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
#include <regex>

#include "../SayaPrintFixture.h"
#include "FileHelpers.h"
#include "GroundRing.h"
#include "RecordingPrinter.h"
#include "ScriptedDialogs.h"
#include "TextBoxPrinter.h"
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

// The month labels of the spread page at 300 and 600 dpi stand on their own
// ground: a ring of white round their letters an eighth of their height wide.
TEST_F(SpreadPaperTest, MonthLabelsKeepARingOfGroundAtEveryResolution) {
  for (const int dpi : {300, 600}) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    const int w = dpi * 297 * 10 / 254, h = dpi * 210 * 10 / 254;  // A4 landscape
    platform::QtCanvas image(w, h, platform::clWhite);
    image.SetPixelsPerInch(dpi);
    velmora_test::TextProbe probe(image);
    PrintCanvas = &probe;
    PageWidth = w;
    PageHeight = h;
    PrintSpreadChartPage();
    PrintCanvas = nullptr;
    static const std::regex month(R"(^\d{1,2}(/\d{1,2})?$)");
    const RingFont font{image.FontName(), 8, dpi};  // the page's font
    int labels = 0;
    for (const auto& t : probe.texts) {
      if (!std::regex_match(t.text, month) || (t.top != SayaPaneBottom && t.top != ChartBottom)) continue;
      ++labels;
      for (const std::string& f : GroundRingFaults(image.Image(), t, font, (t.bottom - t.top) / 8, false)) ADD_FAILURE() << f;
    }
    EXPECT_GE(labels, 3);
  }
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

// A pair of the basic list printed to PDF, on a coarse and on a fine
// printer, with the spread above and below zero: every text of the page has
// a place of its own (on the page, over no other text), and each leg has a
// strip of its own above the spread's.
TEST_F(SpreadPaperTest, EveryTextHasItsOwnPlaceAndEachLegItsOwnStrip) {
  SayaListCount = 5;
  SayaListName = "鞘基本";
  SayaCodeA = 1301, SayaCodeB = 1332;
  SayaMeigaraNameA = "青葉水産", SayaMeigaraNameB = "北斗水産";
  SayaPairRecordType& p = SayaListTable[1];
  p.TamaNo = 26001;
  p.Soukan = 0.87f;
  p.TanriBairitsu = 12.5f;
  p.SimDate = SayaBarTable[990].Date;
  p.Flags = 64;
  SayaTeisu.DispFlags = 1 | 2;  // the legs with their ruling
  const struct {
    const char* name;
    int dpi;
    bool negative;  // leg B worth more than leg A
    uint8_t disp;
  } cases[] = {{"pair 1 at 1200 dpi", 1200, false, 1 | 2}, {"pair 1 at 300 dpi", 300, false, 1 | 2},
               {"negative pair at 1200 dpi", 1200, true, 1 | 2}, {"negative pair, small legs", 600, true, 1 | 2 | 4},
               {"pair 1, small legs at 1200 dpi", 1200, false, 2 | 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SayaTeisu.DispFlags = c.disp;
    if (c.negative)
      MakeSpread([](int32_t i) { return 300 + (i * 7) % 60; }, [](int32_t i) { return 1100 + (i * 13) % 50; });
    else
      MakeSpread([](int32_t i) { return 600 + (i * 7) % 120; }, [](int32_t i) { return 380 + (i * 13) % 90; });
    p.Flags = c.negative ? (64 | 2) : 64;
    p.ShikakeDate = SayaBarTable[850].Date;
    p.ShikakeKabukaA = SayaBarTable[850].CloseA;
    p.ShikakeKabukaB = SayaBarTable[850].CloseB;
    const std::string pdf = velmora_test::OutputDir() + "/spread-texts-" + std::to_string(c.dpi) +
                            (c.negative ? "-negative" : "") + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, c.dpi);
    TextBoxPrinter boxes(*platform::QtPrinter());
    dialogs_.Yes();
    ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
    ASSERT_TRUE(platform::FileExists(pdf));
    ASSERT_EQ(boxes.pages.size(), 1u);
    const std::vector<TextBox>& t = boxes.pages[0];
    ASSERT_GT(t.size(), 30u);
    auto has = [&t](const std::string& head) {
      return std::any_of(t.begin(), t.end(), [&head](const TextBox& b) { return b.text.rfind(head, 0) == 0; });
    };
    EXPECT_TRUE(has("1/5 26-001"));
    EXPECT_TRUE(has("Ａ：1301 青葉水産"));
    EXPECT_TRUE(has("Ｂ：1332 北斗水産"));
    EXPECT_TRUE(has("相関係数："));
    EXPECT_TRUE(has("年益率:"));
    EXPECT_TRUE(has("銘柄Ｂ平均株価:"));
    EXPECT_TRUE(has("鞘平均:"));
    EXPECT_TRUE(has("株価/株数"));
    for (size_t i = 0; i < t.size(); ++i) {
      const TextBox& a = t[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= boxes.pageWidth && a.y + a.h <= boxes.pageHeight)
          << "「" << a.text << "」 off the page at " << a.x << "," << a.y << " (" << a.w << "x" << a.h << ")";
      for (size_t j = i + 1; j < t.size(); ++j)
        EXPECT_FALSE(a.Overlaps(t[j])) << "「" << a.text << "」 at " << a.x << "," << a.y << " (" << a.w << "x" << a.h
                                       << ") over 「" << t[j].text << "」 at " << t[j].x << "," << t[j].y << " ("
                                       << t[j].w << "x" << t[j].h << ")";
    }
    // the legs' and the spread's bold lines between bar centres: three bands
    // one above the other
    const std::vector<DrawnLine>& lines = boxes.pageLines[0];
    int bold = 0;
    for (const DrawnLine& l : lines) bold = std::max(bold, l.width);
    const int barWidth = boxes.pageWidth / 250 + 1;
    auto band = [&](platform::Color colour) {
      std::pair<int, int> r{INT32_MAX, INT32_MIN};
      for (const DrawnLine& l : lines)
        if (l.colour == colour && l.width == bold && l.x1 != l.x2 && std::abs(l.x2 - l.x1) <= 2 * barWidth)
          r = {std::min({r.first, l.y1, l.y2}), std::max({r.second, l.y1, l.y2})};
      return r;
    };
    const auto legA = band(c.negative ? platform::clLime : platform::clBlue),
               legB = band(c.negative ? platform::clBlue : platform::clLime),
               spread = band(platform::clBlack);
    ASSERT_LT(legA.first, legA.second);
    ASSERT_LT(legB.first, legB.second);
    ASSERT_LT(spread.first, spread.second);
    EXPECT_LT(legA.second, legB.first);
    EXPECT_LT(legB.second, spread.first);
  }
}

// The spread page printed to PDF wide and narrow (印刷幅：狭): every label
// written left of the chart ends before its axis (the axis ran through
// 「18.45」, 「MACD 0」, 「ﾋｽﾄｸﾞﾗﾑ 0」 and 「ストキャス12%」), no text of the page
// is printed over another, and none leaves the page.
TEST_F(SpreadPaperTest, LeftLabelsStayOffTheAxisWideAndNarrow) {
  for (const int narrow : {0, 1}) {
    SCOPED_TRACE(narrow ? "narrow" : "wide");
    SayaPrintNarrow = uint8_t(narrow);
    const std::string pdf = velmora_test::OutputDir() + "/spread-left-labels-" + std::to_string(narrow) + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, 300);
    TextBoxPrinter boxes(*platform::QtPrinter());
    dialogs_.Yes();
    ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
    ASSERT_TRUE(platform::FileExists(pdf));
    ASSERT_EQ(boxes.probes.size(), 1u);
    const velmora_test::TextProbe& page = *boxes.probes[0];
    const int32_t axis = PrintChartLeft, top = ChartTop, bottom = ChartBottom;
    int left = 0;
    for (const auto& t : page.texts) left += t.left < axis && t.top >= top && t.bottom <= bottom;
    ASSERT_GE(left, 8);
    for (const char* label : {"MACD 0", "ﾋｽﾄｸﾞﾗﾑ 0", "ストキャス12%", "ストキャス88%"}) {
      const auto found = page.Find(label);
      ASSERT_EQ(found.size(), 1u) << label;
      EXPECT_LT(found[0].right, axis) << label;
      EXPECT_GE(found[0].left, 0) << label;
    }
    for (const std::string& f : page.Overprints([axis](const velmora_test::TextProbe::Box& t) { return t.left < axis; }))
      ADD_FAILURE() << f;
    const std::vector<TextBox>& t = boxes.pages[0];
    for (size_t i = 0; i < t.size(); ++i)
      for (size_t j = i + 1; j < t.size(); ++j)
        EXPECT_FALSE(t[i].Overlaps(t[j])) << "「" << t[i].text << "」 over 「" << t[j].text << "」";
  }
  SayaPrintNarrow = 0;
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

// The new-list panel proposes a trial list of the picker's date; a later
// date keeps the trial kind, whatever kind the panel was left with before.
TEST_F(SpreadPaperTest, ANewListStaysATrialWhenItsDateChanges) {
  for (const char* before : {"", "注目"}) {
    SCOPED_TRACE(before);
    SpreadRegistKind = before;
    ASSERT_TRUE(nav::Call(nav::SayaPrintFormOpen, SayaPrintPanelRegist));
    TSayaPrintForm* f = SayaPrintFormInstance();
    ASSERT_NE(f, nullptr);
    f->DateTimePicker1->setDate(QDate(2024, 6, 3));
    EXPECT_EQ(f->EditSayaFile->text().toStdString(), SayaFolder + "Trial2024-06-03.TRY");
    f->ButtonCyuumoku->click();  // a kind button still changes it
    EXPECT_EQ(f->EditSayaFile->text().toStdString(), SayaFolder + "注目2024-06-03.TRY");
    SayaPrintFormRelease();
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
