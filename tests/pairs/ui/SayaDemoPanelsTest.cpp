// The spread chart on the demo data, drawn offscreen and read back from its
// canvas: every demo pair, whatever the sign of its spread, draws each leg
// in a panel of its own above the spread, and the spread stays above the
// indicator panes; the mouse read-out shows only the bar under the pointer;
// a leg posted from the pair entry form after its price was corrected puts
// the corrected price and the stock's name in the book, and the chart shows
// the position as posted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>

#include <cstdlib>
#include <set>
#include <string>

#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "WindowsRelease.h"
#include "../../print/ui/TextBoxPrinter.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/PrintState.h"
#include "chart/ChartMenuCmds.h"
#include "platform/ui/QtPrinter.h"
#include "print/ui/SayaPrintForm.h"
#include "book/TamaCho.h"
#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartSystemLines.h"
#include "chart/ChartLin.h"
#include "chart/ChartPane.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "prices/ui/KabukaGtForm.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

QRgb Rgb(uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QImage Buffer() { return SayaChartForm->Surface()->Canvas().Image().copy(); }

void Key(int vk) {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  if (SayaChartForm) {
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  }
  QApplication::processEvents();
}

void MoveTo(int x, int y) {
  QWidget* w = SayaChartForm->Surface();
  QMouseEvent e(QEvent::MouseMove, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
  QApplication::processEvents();
}

void ReleaseOn(QWidget* w) {
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
  QApplication::processEvents();
}

// The demo data read in, pair mode's F8: the spread chart on the basic list.
class SayaDemoPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_GT(SayaValidBarCount, 200);
    SayaChartForm->resize(1400, 800);
    QApplication::processEvents();
    SayaChartDraw();
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }
  TempDir dir_;
  QString oldDir_;
  ScriptedDialogs dialogs_;
};

// Where two images of one size differ (empty when they do not), as text.
std::string DiffBox(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
  if (box.isNull()) return "";
  return std::to_string(box.left()) + "," + std::to_string(box.top()) + " - " + std::to_string(box.right()) + "," +
         std::to_string(box.bottom());
}

// The image rows (inside the chart's width, between the chart top and the
// bottom of the spread area) holding pixels of a colour.
std::set<int> RowsOf(const QImage& img, uint32_t colour, const std::set<int>& skipColumns) {
  std::set<int> rows;
  const QRgb want = Rgb(colour);
  // (the indicator pane below marks its extremes a few pixels above its top)
  for (int y = ChartTop; y <= SayaPaneBottom - 15; ++y)
    for (int x = ChartLeft + 2; x < SayaChartRight - 1; ++x)
      if (!skipColumns.count(x) && (img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) {
        rows.insert(y);
        break;
      }
  return rows;
}

TEST_F(SayaDemoPanelsTest, EachLegInItsOwnPanelAndTheSpreadInItsOwnWhateverTheSign) {
  ASSERT_TRUE(SayaTeisu.DispFlags & 2) << "the demo shows the legs";
  // only the three series in the upper area: the overlays drawn on the
  // spread share the legs' colours
  SayaTeisu.BollingerFlags = 0;
  SayaTeisu.ParabolicFlags = 0;
  SayaTeisu.HeikinSelect = 0;
  YamaTaniMode = 0;
  bool negative = false;
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ASSERT_EQ(pair, CurSayaIndex);
    SayaChartDraw();
    QApplication::processEvents();
    const QImage img = Buffer();
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-panels-" + std::to_string(pair) + ".png"));
    // the spread of every bar in view lies above the indicator panes
    int32_t lowest = INT32_MIN, highest = INT32_MAX;
    for (int32_t i = std::max(ViewFirstBar, SayaSeries.FirstRow); i <= std::min(ViewLastBar, SayaRowLast); ++i) {
      const SayaBarRecordType& r = SayaBarTable[i];
      if (r.Date == 0 || r.CloseA == 0 || r.CloseB == 0) continue;
      negative = negative || r.SayaClose < 0;
      const int32_t y = SayaValueToY(r.SayaClose * 0.01);
      lowest = std::max(lowest, y);
      highest = std::min(highest, y);
    }
    EXPECT_LE(lowest, SayaPaneBottom);
    EXPECT_GE(highest, ChartTop);
    // the date axis' dotted lines cross every panel: their columns are left out
    std::set<int> dateColumns;
    int32_t prevMonth = 0;
    for (int32_t i = std::max(ViewFirstBar, SayaSeries.FirstRow); i <= std::min(ViewLastBar, SayaRowLast); ++i) {
      if (SayaBarTable[i].Date == 0) continue;
      const int32_t m = MonthOf(SayaBarTable[i].Date);
      if (prevMonth != 0 && m != prevMonth)
        for (int dx = -1; dx <= 1; ++dx) dateColumns.insert(SayaBarToX(i) + dx);
      prevMonth = m;
    }
    const std::set<int> a = RowsOf(img, LegAColor, dateColumns), b = RowsOf(img, LegBColor, dateColumns),
                        s = RowsOf(img, TeisuRec.MojiColor, dateColumns);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(s.empty());
    // three bands one above the other: leg A, leg B, the spread
    EXPECT_LT(*a.rbegin(), *b.begin());
    EXPECT_LT(*b.rbegin(), *s.begin());
    if (HasFailure()) return;
    Key(platform::VK_DOWN);
  }
  EXPECT_TRUE(negative) << "no demo pair with a negative spread";
}

// The moving average's period, written where its line starts, stays inside the
// plot on every demo pair, at the chart's 242 days and at 150, where the line
// starts at the plot's left edge: left of the plot stand the scale's labels
// ("-500", "500"), which it was written over, and "52" right after "300" read
// as 300.52. No line runs through it (the average's own ran through its
// middle), it is written over no text, and it keeps two digits' room from
// the texts on its rows.
TEST_F(SayaDemoPanelsTest, TheAveragesPeriodIsWrittenInsideThePlotOnEveryPair) {
  SayaTeisu.HeikinSelect = 2;  // the medium average
  const auto keep = SayaChartLink.Canvas;
  for (const int32_t days : {242, 150}) {
    for (int pair = 1; pair <= SayaListCount; ++pair) {
      SCOPED_TRACE("pair " + std::to_string(pair) + " at " + std::to_string(days) + " days");
      ASSERT_EQ(pair, CurSayaIndex);
      VisibleBarCount = days;
      ViewFirstBar = ViewLastBar - days + 1;
      velmora_test::TextProbe probe(SayaChartForm->Surface()->Canvas());
      SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
      SayaChartDraw();
      SayaChartLink.Canvas = keep;
      ASSERT_GT(SayaHeikinKikan, 0);
      const std::string period = std::to_string(SayaHeikinKikan);
      const int room = probe.TextWidth("00");
      int found = 0;
      for (const auto& box : probe.texts) {
        if (box.text != period) continue;
        ++found;
        EXPECT_GE(box.left, ChartLeft);
        for (const auto& o : probe.texts)
          if (&o != &box && o.top < box.bottom && box.top < o.bottom && o.right <= box.left) {
            EXPECT_GE(box.left - o.right, room) << "\"" << period << "\" right after \"" << o.text << "\"";
          }
      }
      EXPECT_EQ(found, 1);
      for (const std::string& f :
           probe.Overprints([&period](const velmora_test::TextProbe::Box& b) { return b.text == period; }))
        ADD_FAILURE() << f;
      Key(platform::VK_DOWN);
    }
  }
}

// The spread chart of every demo pair: the labels of the left margin (the
// panes' levels 「RCI 80%」, 「RCI -80%」, 「ストキャス88%」, 「MACD 0」, the
// scale's figures) end before the axis, clear of it and of the level lines
// that start there (each was struck by both), and none is written over
// another.
TEST_F(SayaDemoPanelsTest, MarginLabelsEndBeforeTheAxisOnEveryPair) {
  const auto keep = SayaChartLink.Canvas;
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ASSERT_EQ(pair, CurSayaIndex);
    velmora_test::TextProbe probe(SayaChartForm->Surface()->Canvas());
    SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
    SayaChartDraw();
    SayaChartLink.Canvas = keep;
    auto margin = [](const velmora_test::TextProbe::Box& b) { return b.left < ChartLeft && b.top > ChartTop; };
    int labels = 0;
    for (const auto& b : probe.texts)
      if (margin(b)) {
        ++labels;
        EXPECT_LT(b.right, ChartLeft) << b.text;
      }
    EXPECT_FALSE(probe.Find("RCI 80%").empty());
    EXPECT_GE(labels, 6);
    for (const std::string& f : probe.Overprints(margin)) ADD_FAILURE() << f;
    Key(platform::VK_DOWN);
  }
}

TEST_F(SayaDemoPanelsTest, TheReadOutShowsOnlyTheBarUnderThePointer) {
  const int32_t w = SayaWindowWidth();
  const int y = (ChartTop + SayaPaneBottom) / 2;
  // two bars whose figures differ, left of the read-out so that the
  // crosshair's line does not cross it
  const int32_t first = ViewLastBar - 120, second = ViewLastBar - 117;
  ASSERT_NE(SayaBarTable[first].SayaClose, SayaBarTable[second].SayaClose);
  const int x1 = SayaBarToX(first), x2 = SayaBarToX(second);
  ASSERT_LT(x2, w - 480);
  // the date and spread lines (the position block below them is drawn at every move)
  const QRect readOut(ChartTrunc(w * 0.25) + 300, 0, w - ChartTrunc(w * 0.25) - 300, 30);
  MoveTo(x1, y);
  MoveTo(x2, y);
  const QImage after = Buffer().copy(readOut);
  // the same bar's read-out on a chart drawn afresh
  SayaChartDraw();
  MoveTo(x2, y);
  const QImage fresh = Buffer().copy(readOut);
  after.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-readout-after-two-moves.png"));
  fresh.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-readout-one-move.png"));
  EXPECT_EQ("", DiffBox(after, fresh));
  // moving back shows the first bar's read-out, not both
  MoveTo(x1, y);
  const QImage back = Buffer().copy(readOut);
  SayaChartDraw();
  MoveTo(x1, y);
  EXPECT_EQ("", DiffBox(back, Buffer().copy(readOut)));
}

TEST_F(SayaDemoPanelsTest, ALegPostedAfterItsPriceWasCorrectedIsShownAsPosted) {
  RegisterBookWindows();
  Key(platform::VK_F3);  // 鞘玉帳: the book window shows the book a posting goes into
  ASSERT_TRUE(nav::Ask(nav::TamaFormExists).value_or(false));
  Key('N');  // the pair entry form, entry tab
  ASSERT_TRUE(SayaShikakeForm);
  TSayaShikakeForm& form = *SayaShikakeForm;
  ASSERT_EQ(1, form.TabControlSikake->currentIndex());
  form.Buttons["ButtonKabukaSairoku"]->click();
  QApplication::processEvents();
  const std::string captured = form.A.Kabuka->text().toStdString();
  int32_t price = 0;
  ASSERT_TRUE(TryStrToInt(DelComma(captured), price)) << captured;
  ASSERT_GT(price, 10) << captured;
  // the price typed over the captured one, 4 yen lower
  dialogs_.Input(std::to_string(price - 4));
  ReleaseOn(form.A.Kabuka);
  ASSERT_EQ(AddComma(std::to_string(price - 4)), form.A.Kabuka->text().toStdString());
  form.A.KubunButton->click();
  const int32_t before = TamaRecCount;
  form.Buttons["ButtonSayaTamaA"]->click();
  QApplication::processEvents();
  ASSERT_EQ(before + 1, TamaRecCount) << "the leg was not posted";
  const TamaRecordType& rec = TamaRec(TamaRecCount);
  EXPECT_EQ((price - 4) * 100, rec.Kabuka);
  // the entry carries the stock's name
  const int32_t i = MeigaraIndexFind(rec.Code);
  ASSERT_NE(i, MeigaraNotFound);
  EXPECT_FALSE(rec.Name.Get().empty());
  EXPECT_EQ(MeigaraList[i].Name.Get(), rec.Name.Get());
  // the chart's position panel shows the price posted: what is on screen is
  // what a fresh drawing of the chart shows, and that is the posted price
  EXPECT_EQ(rec.Kabuka, SayaShikakeKabukaA);
  const QImage shown = Buffer();
  SayaChartDraw();
  EXPECT_EQ(shown, Buffer());
  EXPECT_EQ(rec.Kabuka, SayaShikakeKabukaA);
}

// F8鞘チャート → F1 (leg A's chart) → Shift+F1 there (both legs over each other):
// each leg's price bars and its MACD, histogram, stochastics, RCI and RSI
// lines take that leg's colour (leg A blue, leg B green), not the colours of
// the settings, which are set here to one neither leg has.
TEST_F(SayaDemoPanelsTest, BothLegsChartDrawsEachLegInItsColour) {
  const uint32_t orange = 0x0080FF, grey = 0x808080;
  auto& t = TeisuRec;
  for (int k = 0; k < 8; ++k) {
    t.PanelFlagsA[k] = 1 | 2 | 16;  // RCI, stochastics, RSI
    t.PanelFlagsB[k] = 4 | 8;       // histogram, MACD
    t.OverlayFlags[k] = 0;
    t.MacdPct[k] = t.MacdHistPct[k] = t.StcasPct[k] = t.RciPct[k] = t.RsiPct[k] = 8;
    t.KabukaAreaPct[k] = 50;
  }
  t.ClrMacd[0] = t.ClrMacd[1] = t.ClrMacdSignal = t.ClrMacdHist[0] = t.ClrMacdHist[1] = t.ClrRsi = orange;
  for (auto& c : t.ClrStcas) c = orange;
  for (auto& c : t.ClrRci) c = orange;
  t.ClrStcasMrgn[0] = t.ClrStcasMrgn[1] = t.ClrRciMrgn[0] = t.ClrRciMrgn[1] = t.ClrRsiMrgn[0] = t.ClrRsiMrgn[1] = grey;
  t.MojiColor = 0;
  t.RosokuColor = 0x0000FF;
  Key(platform::VK_F1);
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartA);
  // a pair entered at prices: leg B green, leg A blue
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  p.ShikakeKabukaA = 630000;
  p.ShikakeKabukaB = 275600;
  p.Flags &= uint8_t(~2);
  auto down = platform::VkToQKeyEvent(platform::VK_F1, platform::ssShift, QEvent::KeyPress);
  QApplication::sendEvent(DremaltForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(platform::VK_F1, platform::ssShift, QEvent::KeyRelease);
  QApplication::sendEvent(DremaltForm->Surface(), up.get());
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  ASSERT_EQ(LegAColor, 0xFF0000u);
  ASSERT_EQ(LegBColor, 0x008000u);
  const QImage img = DremaltForm->Surface()->Canvas().Image().copy();
  img.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-legs-ab.png"));
  auto count = [&](int y1, int y2, uint32_t colour) {
    int n = 0;
    const QRgb want = Rgb(colour) & 0xFFFFFF;
    for (int y = std::max(0, y1); y < std::min(y2, img.height()); ++y)
      for (int x = ChartLeft + 1; x < ChartRight - 1; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
    return n;
  };
  const struct {
    const char* name;
    int pane;
  } panes[] = {{"MACD", MacdPanel}, {"histogram", MacdHistPanel}, {"stochastics", StcasPanel},
               {"RCI", RciPanel}, {"RSI", RsiPanel}};
  for (const auto& pane : panes) {
    SCOPED_TRACE(pane.name);
    const int b = PanelBottom[pane.pane], top = b - PanelHeight[pane.pane];
    ASSERT_GT(b - top, 10);
    EXPECT_GT(count(top, b, LegAColor), 20) << "leg A";
    EXPECT_GT(count(top, b, LegBColor), 20) << "leg B";
    EXPECT_EQ(count(top, b, orange), 0) << "the settings' colour";
  }
  EXPECT_GT(count(ChartTop, PriceAreaBottom, LegAColor), 100) << "leg A's bars";
  EXPECT_GT(count(ChartTop, PriceAreaBottom, LegBColor), 100) << "leg B's bars";
}

}  // namespace

namespace {

// F8鞘チャート → F1 → Shift+F1, the chart of both legs: the two legs' price
// scales share the left margin. No label of one is written over one of the
// other (leg B's were written over leg A's: 「9,500」 on 「4,400」), none is
// struck by a line, and each leg's labels are in its colour, so that both
// scales can be read.
TEST_F(SayaDemoPanelsTest, BothLegsPriceScalesKeepOffEachOther) {
  Key(platform::VK_F1);
  ASSERT_TRUE(DremaltForm);
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];  // entered at prices: leg A blue, leg B green
  p.ShikakeKabukaA = 630000;
  p.ShikakeKabukaB = 275600;
  p.Flags &= uint8_t(~2);
  auto down = platform::VkToQKeyEvent(platform::VK_F1, platform::ssShift, QEvent::KeyPress);
  QApplication::sendEvent(DremaltForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(platform::VK_F1, platform::ssShift, QEvent::KeyRelease);
  QApplication::sendEvent(DremaltForm->Surface(), up.get());
  QApplication::processEvents();
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  ASSERT_NE(LegAColor, LegBColor);
  for (int preset = 0; preset < 2; ++preset) {
    SCOPED_TRACE("preset " + std::to_string(preset));
    DisplayPreset = uint8_t(1 << preset);
    platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
    velmora_test::TextProbe probe(canvas);
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    nav::Call(nav::SayaChartABDisp);
    ChartWindowLink.Show = show;
    ChartCanvas = &canvas;
    const QImage img = canvas.Image().copy();
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-legs-ab-scales-" + std::to_string(preset) +
                                    ".png"));
    auto scaleLabel = [](const velmora_test::TextProbe::Box& t) {
      return t.left < ChartLeft && t.top >= ChartTop - 8 && t.bottom <= PriceAreaBottom + 8 &&
             t.text.find_first_not_of("0123456789,") == std::string::npos;
    };
    int labels = 0;
    for (const auto& t : probe.texts) labels += scaleLabel(t);
    EXPECT_GE(labels, 6);
    for (const std::string& f : probe.Overprints(scaleLabel)) ADD_FAILURE() << f;
    // each scale in its leg's colour (the letters' smoothed edges in between)
    auto margin = [&](uint32_t colour) {
      int n = 0;
      const QRgb want = Rgb(colour);
      for (int y = ChartTop; y < PriceAreaBottom; ++y)
        for (int x = 0; x < ChartLeft - 6; ++x) {
          const QRgb p = img.pixel(x, y);
          n += std::abs(qRed(p) - qRed(want)) < 60 && std::abs(qGreen(p) - qGreen(want)) < 60 &&
               std::abs(qBlue(p) - qBlue(want)) < 60;
        }
      return n;
    };
    EXPECT_GT(margin(LegAColor), 60) << "leg A's labels";
    EXPECT_GT(margin(LegBColor), 60) << "leg B's labels";
  }
  // printed (印刷: the spread chart, and both legs under it): the two
  // scales keep off each other there too
  RegisterSayaPrintWindows();
  platform::InstallQtPrinter();
  const std::string pdf = velmora_test::OutputDir() + "/saya-demo-legs-ab-print.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  {
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_EQ(drawn.probes.size(), 1u);
    const velmora_test::TextProbe& page = *drawn.probes[0];
    auto scaleLabel = [](const velmora_test::TextProbe::Box& t) {
      return t.left < PrintChartLeft && t.top >= ChartTop - 40 && t.bottom <= PriceAreaBottom + 40 &&
             t.text.find_first_not_of("0123456789,") == std::string::npos;
    };
    int labels = 0;
    for (const auto& t : page.texts) labels += scaleLabel(t);
    EXPECT_GE(labels, 6);
    for (const std::string& f : page.Overprints(scaleLabel)) ADD_FAILURE() << "printed: " << f;
  }
  platform::QtPrinter()->PrintToDesktop();
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(pdf)));
}

}  // namespace

namespace {

// Pixels of a colour in a band of rows of the chart area of an image.
int ChartPixels(const QImage& img, int y1, int y2, uint32_t colour) {
  int n = 0;
  const QRgb want = Rgb(colour) & 0xFFFFFF;
  for (int y = std::max(0, y1); y < std::min(y2, img.height()); ++y)
    for (int x = ChartLeft + 1; x < std::min(ChartRight - 1, img.width()); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == want;
  return n;
}

// F8鞘チャート → F1 in a process that showed no stock chart yet: leg A's chart
// is drawn whole at once, its moving averages over the bars and its
// indicator panes below them (it came with its bars alone, and stayed so
// until a stock chart (F7) had been opened once). The averages are given a
// colour of their own here, that nothing else on the chart has.
TEST_F(SayaDemoPanelsTest, ALegChartShownBeforeAnyStockChartDrawsItsAveragesAndPanes) {
  const uint32_t orange = 0x0080FF;
  auto& t = TeisuRec;
  for (uint32_t* c : {&t.ClrMvaUltraShortUp, &t.ClrMvaUltraShortDown, &t.ClrMvaUltraLongUp, &t.ClrMvaUltraLongDown})
    *c = orange;
  for (int k = 0; k < 4; ++k) t.ClrMvaUp[k] = t.ClrMvaDown[k] = orange;
  Key(platform::VK_F1);
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartA);
  const QImage img = DremaltForm->Surface()->Canvas().Image().copy();
  img.save(QString::fromStdString(velmora_test::OutputDir() + "/saya-demo-leg-a-first.png"));
  EXPECT_GT(ChartPixels(img, ChartTop, PriceAreaBottom, LegAColor), 100) << "leg A's bars";
  EXPECT_GT(ChartPixels(img, ChartTop, PriceAreaBottom, orange), 100) << "no moving average";
  // the indicator panes under the price area: their curves in the leg's colour
  EXPECT_GT(ChartPixels(img, PriceAreaBottom + 30, ChartBottom, LegAColor), 100) << "no indicator pane";
}

}  // namespace
