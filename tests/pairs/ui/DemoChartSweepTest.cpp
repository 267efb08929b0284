// Every display preset on the demo data, on screen and printed: the stock
// charts of three demo stocks, the chart of a pair's leg and the chart of
// both legs, each probed for overprints of the texts around the chart (the
// labels of the left margin and the header line). The level labels inside
// the plot are left to the curves that cross them: they mark their level
// where the indicator runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "WindowsRelease.h"
#include "../../print/ui/GroundRing.h"
#include "../../print/ui/ImagePrinter.h"
#include "../../print/ui/TextBoxPrinter.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/PrintState.h"
#include "chart/ChartCal.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ChartSystemLines.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "pairs/SayaDraw.h"
#include "pairs/SayaGeometry.h"
#include "pairs/SayaMenu.h"
#include "pairs/ui/SayaChartForm.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtPrinter.h"
#include "prices/ui/KabukaGtForm.h"
#include "print/ui/SayaPrintForm.h"
#include "util/DateCalc.h"

namespace {

using velmora_test::TextProbe;

void KeyOn(QWidget* w, int vk, uint8_t shift = 0) {
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(w, down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  QApplication::sendEvent(w, up.get());
  QApplication::processEvents();
}

// The chart's count line 「26/4/2- 243」 (first and last date, bars shown)
// among the texts drawn.
std::string DayCountText(const std::vector<TextProbe::Box>& texts) {
  static const std::regex count(R"(^\d+/\d+/\d+-)");
  for (const TextProbe::Box& b : texts)
    if (std::regex_search(b.text, count)) return b.text;
  return "";
}

// The text starting with `head` (none: empty), and which of them when some
// start so.
std::string TextStarting(const std::vector<TextProbe::Box>& texts, const std::string& head,
                         const std::string& without = "") {
  for (const TextProbe::Box& b : texts)
    if (b.text.rfind(head, 0) == 0 && (without.empty() || b.text.find(without) == std::string::npos)) return b.text;
  return "";
}

// A level label of a pane's plot: 「88%」, 「-12%」, 「0」.
bool PlotLevelLabel(const TextProbe::Box& b) {
  static const std::regex level(R"(^-?\d+%$|^0$)");
  return b.left >= ChartLeft && b.left < ChartRight && b.top >= PriceAreaBottom && b.bottom <= ChartBottom + 2 &&
         std::regex_match(b.text, level);
}

// A month label of a date axis: 「26/3」, 「3」, 「12」.
bool MonthLabel(const TextProbe::Box& b) {
  static const std::regex month(R"(^\d{1,2}(/\d{1,2})?$)");
  return std::regex_match(b.text, month);
}

// The spread chart drawn again (as its window draws it) on `probe`.
void SpreadDrawOn(TextProbe& probe) {
  const auto keep = SayaChartLink.Canvas;
  SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
  SayaChartDraw();
  SayaChartLink.Canvas = keep;
}

void SpreadNextPair() {
  KeyOn(SayaChartForm->Surface(), platform::VK_DOWN);
}

// Display preset k shown as its key shows it: made the bar kind's preset and
// applied, the chart laid out for its panes and drawn (ChartOpen). A draw
// alone keeps the panes where the preset before had them.
void PresetShow(int k) {
  DisplayPreset = uint8_t(1 << k);
  TeisuRec.ActivePreset[TeisuDay] = DisplayPreset;
  DisplayPresetApply();
}

class DemoChartSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(dir_.path() + "/", &oldDir_));
    RegisterFrameWindows();
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    RegisterPairsWindows();
    RegisterPrintWindows();
    RegisterSayaPrintWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    platform::InstallQtPrinter();
  }
  void TearDown() override {
    platform::QtPrinter()->PrintToDesktop();
    velmora_test::WindowsRelease();
    QDir::setCurrent(oldDir_);
  }
  // The texts looked at: the labels of the left margin and the header line.
  static bool AroundTheChart(const TextProbe::Box& b, int32_t left) { return b.left < left || b.bottom <= ChartTop; }

  // The chart drawn again (as its window draws it) on a probe.
  void ScreenCheck(const std::string& what, const std::function<void()>& draw) {
    SCOPED_TRACE(what);
    platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
    TextProbe probe(canvas);
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    ChartCanvas = &probe;
    draw();
    ChartWindowLink.Show = show;
    ChartCanvas = &canvas;
    ASSERT_GT(probe.texts.size(), 20u);
    for (const std::string& f : probe.Overprints([](const TextProbe::Box& b) { return AroundTheChart(b, ChartLeft); }))
      ADD_FAILURE() << f;
  }
  // The chart's print (印刷 in its window) on a probe of each page.
  void PrintCheck(const std::string& what) {
    SCOPED_TRACE("printed " + what);
    const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-" + what + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, 300);
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_GE(drawn.probes.size(), 1u);
    for (const auto& page : drawn.probes)
      for (const std::string& f :
           page->Overprints([](const TextProbe::Box& b) { return AroundTheChart(b, PrintChartLeft); }))
        ADD_FAILURE() << f;
  }
  velmora_test::TempDir dir_;
  QString oldDir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(DemoChartSweepTest, StockChartsOfEveryPreset) {
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  for (int stock = 0; stock < 3; ++stock) {
    for (int k = 0; k < 8; ++k) {
      const std::string what = std::to_string(CurMeigaraCode) + "-preset" + std::to_string(k);
      PresetShow(k);
      ScreenCheck(what, [] { ChartOpen(); });
      if (stock == 0) PrintCheck(what);
    }
    MeigaraNextDisp();
    QApplication::processEvents();
  }
}

TEST_F(DemoChartSweepTest, LegChartsOfEveryPreset) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartA);
  for (int k = 0; k < 8; ++k) {
    DisplayPreset = uint8_t(1 << k);
    DisplayPresetApply();
    ScreenCheck("leg A preset " + std::to_string(k), [] { SayaChartADisp(); });
  }
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];  // entered at prices: the legs in two colours
  p.ShikakeKabukaA = 630000;
  p.ShikakeKabukaB = 275600;
  KeyOn(DremaltForm->Surface(), platform::VK_F1, platform::ssShift);  // both legs
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  for (int k = 0; k < 8; ++k) {
    DisplayPreset = uint8_t(1 << k);
    ScreenCheck("both legs preset " + std::to_string(k), [] { nav::Call(nav::SayaChartABDisp); });
    if (k < 2) PrintCheck("both-legs-preset" + std::to_string(k));
  }
}

// The chart of both legs (F1 leg A's chart, Shift+F1), drawn twice as a
// repaint does: each leg's current price stands apart from the other's (the
// two were written over each other and read as one figure), each in its
// leg's colour, the two colours apart; the date axis is labelled without
// overprints, and the window caption names the list and the legs and carries
// each tag once (they were added again at every draw and for each leg).
TEST_F(DemoChartSweepTest, BothLegsWriteEachValueOnce) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
  ASSERT_TRUE(DremaltForm);
  SayaPairRecordType& p = SayaListTable[CurSayaIndex];  // entered at prices: the legs in two colours
  p.ShikakeKabukaA = 630000;
  p.ShikakeKabukaB = 275600;
  KeyOn(DremaltForm->Surface(), platform::VK_F1, platform::ssShift);  // both legs
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartAB);
  platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
  TextProbe probe(canvas);
  const auto show = ChartWindowLink.Show;
  ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
  ChartCanvas = &probe;
  nav::Call(nav::SayaChartABDisp);
  ChartWindowLink.Show = show;
  ChartCanvas = &canvas;
  canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/both-legs-values.png"));
  const auto prices = probe.Find("現在株価");
  ASSERT_FALSE(prices.empty());
  // leg A's price 「現在株価 : 8,369」, then leg B's after it, 「／2,861」
  const TextProbe::Box& a = prices.front();
  const auto b = std::find_if(probe.texts.begin(), probe.texts.end(), [&a](const TextProbe::Box& t) {
    return t.text.rfind("／", 0) == 0 && t.top == a.top && t.left >= a.right;
  });
  ASSERT_NE(b, probe.texts.end()) << "leg B's price";
  EXPECT_NE(LegAColor, LegBColor);
  EXPECT_EQ(a.colour, LegAColor) << a.text;
  EXPECT_EQ(b->colour, LegBColor) << b->text;
  auto concerned = [](const TextProbe::Box& b) {
    const bool axis = (b.top >= PriceAreaBottom && b.top < PriceAreaBottom + 25) || b.top >= ChartBottom - 2;
    return b.left >= ChartRight || (axis && b.left < ChartRight);
  };
  for (const std::string& f : probe.Overprints(concerned)) ADD_FAILURE() << f;
  auto count = [](const std::string& s, const std::string& part) {
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + part.size())) ++n;
    return n;
  };
  EXPECT_NE(ChartCaption.find(std::to_string(SayaCodeA)), std::string::npos) << ChartCaption;
  EXPECT_NE(ChartCaption.find(std::to_string(SayaCodeB)), std::string::npos) << ChartCaption;
  EXPECT_NE(ChartCaption.find(ListTitle), std::string::npos) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "現在値:"), 1) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "平均足"), 1) << ChartCaption;
  EXPECT_LE(count(ChartCaption, "[日足"), 1) << ChartCaption;
}

// The texts of the stock chart's plot that lines run across: the panes'
// level labels (「88%」 and 「12%」 of the stochastics, 「50%」, 「0」 of the MACD
// panes) and, with the decision levels on (Y), the note 「山谷設定＝ 8％」
// above the price area's lines. None is struck by a line (the indicator
// lines, the bands and averages ran through them) nor written over another
// text. The copy of the stop level's label at the newest bars covers none of
// the bars there (it was written over the candles). Three demo stocks, every
// display preset.
TEST_F(DemoChartSweepTest, PlotLabelsAreStruckByNoLineAndCoverNoBar) {
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  YamaTaniMode = 4;
  for (int stock = 0; stock < 3; ++stock) {
    int levelLabels = 0, notes = 0;
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(std::to_string(CurMeigaraCode) + " preset " + std::to_string(k));
      PresetShow(k);
      platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
      TextProbe probe(canvas);
      const auto show = ChartWindowLink.Show;
      ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
      ChartCanvas = &probe;
      ChartOpen();
      ChartWindowLink.Show = show;
      ChartCanvas = &canvas;
      if (k == 0)
        canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/demo-sweep-plot-labels-" +
                                                   std::to_string(CurMeigaraCode) + ".png"));
      auto concerned = [](const TextProbe::Box& b) {
        return PlotLevelLabel(b) || b.text.find("山谷設定") != std::string::npos;
      };
      for (const TextProbe::Box& b : probe.texts) {
        levelLabels += PlotLevelLabel(b);
        notes += b.text.find("山谷設定") != std::string::npos;
      }
      for (const std::string& f : probe.Overprints(concerned)) ADD_FAILURE() << f;
      // the copy at the newest bars: right of the left-hand label's place
      for (const TextProbe::Box& b : probe.Find("逆指値")) {
        if (b.left < ChartLeft + 200) continue;
        for (int32_t i = std::max(ViewFirstBar, 1); i <= std::min(ViewLastBar, 1001); ++i) {
          const KabukaBarRecordType& bar = BarArray[i];
          if (bar.Date == 0 || bar.High == 0) continue;
          const int32_t xl = ChartBarToX(i), xr = std::max(ChartBarToX(i + 1), xl + 1);
          const int32_t top = PriceToY(bar.High), bottom = PriceToY(bar.Low);
          EXPECT_FALSE(xl < b.right && xr > b.left && top < b.bottom && bottom >= b.top)
              << "「" << b.text << "」 at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom
              << " over the bar of " << DateToYmd(bar.Date);
        }
      }
    }
    EXPECT_GT(levelLabels, 0) << "no pane level label drawn";
    EXPECT_EQ(notes, 8) << "「山谷設定」 on each preset";
    MeigaraNextDisp();
    QApplication::processEvents();
  }
}

// The spread chart of every demo pair: the mean labels of the spread and of
// both legs (「鞘平均:…」 was run through by the spread and its average, the
// figure unreadable) are struck by no line and written over no text, on the
// screen and on the printed page (where 「銘柄Ｂ平均株価:…」 and 「鞘平均:…,
// 鞘合計比：…」 were written on the green leg B line).
TEST_F(DemoChartSweepTest, MeanLabelsOfEveryPairAreStruckByNoLine) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  ASSERT_TRUE(SayaTeisu.DispFlags & 2) << "the demo shows the legs";
  auto meanLabel = [](const TextProbe::Box& b) {
    return b.text.rfind("鞘平均:", 0) == 0 || b.text.rfind("銘柄Ａ平均株価:", 0) == 0 ||
           b.text.rfind("銘柄Ｂ平均株価:", 0) == 0;
  };
  const auto keep = SayaChartLink.Canvas;
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ASSERT_EQ(pair, CurSayaIndex);
    {
      TextProbe probe(SayaChartForm->Surface()->Canvas());
      SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
      SayaChartDraw();
      SayaChartLink.Canvas = keep;
      int labels = 0;
      for (const TextProbe::Box& b : probe.texts) labels += meanLabel(b);
      EXPECT_EQ(labels, 3) << "the spread's and the two legs' mean labels";
      for (const std::string& f : probe.Overprints(meanLabel)) ADD_FAILURE() << "screen: " << f;
    }
    // printed on a coarse and a fine printer: on the fine one the leg B
    // line's peaks touched the tops of 「平」 and 「6」 of the B row's
    // 「鞘平均:…」; a line keeps a little white between it and the letters
    for (const int dpi : {300, 600}) {
      SCOPED_TRACE(std::to_string(dpi) + " dpi");
      const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-spread-" + std::to_string(pair) + "-" +
                              std::to_string(dpi) + ".pdf";
      std::remove(pdf.c_str());
      platform::QtPrinter()->PrintToPdf(pdf, dpi);
      print_test::TextBoxPrinter drawn(*platform::QtPrinter());
      dialogs_.Yes();
      ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
      ASSERT_EQ(drawn.probes.size(), 1u);
      const TextProbe& page = *drawn.probes[0];
      int labels = 0;
      for (const TextProbe::Box& b : page.texts) labels += meanLabel(b);
      EXPECT_EQ(labels, 4) << "the spread's, the two legs' and the legs' spread";
      for (const std::string& f : page.Overprints(meanLabel)) ADD_FAILURE() << "printed: " << f;
      const int gap = dpi / 254;  // a tenth of a millimetre
      for (const TextProbe::Box& b : page.texts) {
        if (!meanLabel(b)) continue;
        EXPECT_FALSE(page.Touched(b, gap)) << "printed: a line touches 「" << b.text << "」 at " << b.left << ","
                                           << b.top << "-" << b.right << "," << b.bottom;
      }
    }
    SpreadNextPair();
  }
}

// The spread chart of every demo pair with both Bollinger bands and both σ
// sets on (Shift+B on the entry form, B on the chart): the eight band names
// stood in the left margin over the scale's figures, 「52」, 「鞘平均:…」 and
// each other. Each is written where it covers no other text, and no line
// runs through it.
TEST_F(DemoChartSweepTest, BandNamesCoverNoTextAndAreStruckByNoLine) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  SayaTeisu.BollingerFlags = 4 | 8 | 0x10 | 0x20;
  auto bandName = [](const TextProbe::Box& b) { return b.text.find("σBlngr") != std::string::npos; };
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ASSERT_EQ(pair, CurSayaIndex);
    TextProbe probe(SayaChartForm->Surface()->Canvas());
    SpreadDrawOn(probe);
    if (pair == 2)
      SayaChartForm->Surface()->Canvas().Image().save(
          QString::fromStdString(velmora_test::OutputDir() + "/demo-sweep-band-names.png"));
    int names = 0;
    for (const TextProbe::Box& b : probe.texts) {
      if (!bandName(b)) continue;
      ++names;
      EXPECT_GE(b.left, ChartLeft) << b.text << ": in the scale's margin";
      EXPECT_GE(b.top, SayaSpreadTop) << b.text;
      EXPECT_LE(b.bottom, SayaPaneBottom + 1) << b.text;
    }
    EXPECT_GE(names, 6) << "the names of the two bands";
    for (const std::string& f : probe.Overprints(bandName)) ADD_FAILURE() << f;
    SpreadNextPair();
  }
}

// The month labels of the date axes stand in the top strip of the first
// pane: on the spread chart of every demo pair (the RCI lines ran through
// 「3」, 「9」 and 「10」), on the stock chart and on the printed stock chart of
// every display preset (the RCI line ran through the page's 「3」). None is
// struck by a line or written over another text; from a 600 dpi printer each
// keeps a ring of white round its letters.
TEST_F(DemoChartSweepTest, MonthLabelsAreStruckByNoLine) {
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  for (int k = 0; k < 8; ++k) {
    const std::string what = std::to_string(CurMeigaraCode) + " preset " + std::to_string(k);
    PresetShow(k);
    {
      SCOPED_TRACE(what);
      platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
      TextProbe probe(canvas);
      const auto show = ChartWindowLink.Show;
      ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
      ChartCanvas = &probe;
      ChartOpen();
      ChartWindowLink.Show = show;
      ChartCanvas = &canvas;
      auto month = [](const TextProbe::Box& b) { return MonthLabel(b) && b.top > PriceAreaBottom; };
      EXPECT_GT(std::count_if(probe.texts.begin(), probe.texts.end(), month), 0);
      for (const std::string& f : probe.Overprints(month)) ADD_FAILURE() << f;
    }
    SCOPED_TRACE("printed " + what);
    const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-months-" + std::to_string(k) + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, 300);
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_EQ(drawn.probes.size(), 1u);
    const TextProbe& page = *drawn.probes[0];
    // the month labels under the price area (the header's date ends the
    // day count, 「26/4/2- 243」)
    // the date axis's rows: five month labels or more on one line (the
    // figures of the page's column stand three to a row)
    std::map<int, int> rows;
    for (const TextProbe::Box& b : page.texts)
      if (MonthLabel(b) && b.left >= PrintChartLeft) ++rows[b.top];
    auto month = [&rows](const TextProbe::Box& b) {
      return MonthLabel(b) && b.left >= PrintChartLeft && rows[b.top] >= 5;
    };
    EXPECT_GT(std::count_if(page.texts.begin(), page.texts.end(), month), 0);
    for (const std::string& f : page.Overprints(month)) ADD_FAILURE() << f;
    // the same page from a 600 dpi printer: a ring of white round the letters
    // of each month label (the lines stopped at the labels' boxes and touched
    // 「3」, 「12」, 「27/1」 and 「10」)
    print_test::ImagePrinter fine(600, platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_EQ(fine.pages.size(), 1u);
    const TextProbe& finePage = *fine.pages[0].probe;
    const QImage& pixels = fine.pages[0].image->Image();
    const print_test::RingFont font{fine.pages[0].image->FontName(), 7, 600};
    rows.clear();
    for (const TextProbe::Box& b : finePage.texts)
      if (MonthLabel(b) && b.left >= PrintChartLeft) ++rows[b.top];
    EXPECT_GT(std::count_if(finePage.texts.begin(), finePage.texts.end(), month), 0);
    for (const TextProbe::Box& b : finePage.texts)
      if (month(b))
        for (const std::string& f : print_test::GroundRingFaults(pixels, b, font, (b.bottom - b.top) / 8))
          ADD_FAILURE() << "600 dpi: " << f;
  }
  if (DremaltForm) delete DremaltForm.data();
  QApplication::processEvents();

  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  ASSERT_TRUE(SayaTeisu.RciFlags & 1) << "the demo shows the RCI pane";
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("spread chart, pair " + std::to_string(pair));
    TextProbe probe(SayaChartForm->Surface()->Canvas());
    SpreadDrawOn(probe);
    auto month = [](const TextProbe::Box& b) {
      return MonthLabel(b) && (b.top == SayaPaneBottom || b.top == ChartBottom);
    };
    EXPECT_GT(std::count_if(probe.texts.begin(), probe.texts.end(), month), 0);
    for (const std::string& f : probe.Overprints(month)) ADD_FAILURE() << f;
    SpreadNextPair();
  }
}

// Two messages of the spread chart one after the other on its message line:
// 「年換算100/300目標線」 of the target lines' key at the line's start, then
// 「鞘注目に記録しました。」 of the menu's 注目鞘へ登録 a little to the right.
// The second takes the place of the first (「ボリンジ」 of the one before
// stood in front of it), and neither covers a text of the chart (a message's
// ground cut the top of the scale's 「700」). Every demo pair, in a window
// of the new user's screen (1600 by 1000), where the top figures of leg A's
// panel stand next to the message line.
TEST_F(DemoChartSweepTest, AMessageTakesThePlaceOfTheOneBefore) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  SayaChartForm->resize(1600, 1000);
  QApplication::processEvents();
  platform::QtCanvas& canvas = SayaChartForm->Surface()->Canvas();
  for (int pair = 1; pair <= SayaListCount; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    TextProbe probe(canvas);
    const auto keep = SayaChartLink.Canvas;
    SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
    KeyOn(SayaChartForm->Surface(), platform::VK_OEM_7);  // the target lines, told at the line's start
    const size_t before = probe.texts.size();
    SayaMenuItemRun("MenuSayaChumokuTouroku");
    QApplication::processEvents();
    SayaChartLink.Canvas = keep;
    if (pair == 1) canvas.Image().save(QString::fromStdString(velmora_test::OutputDir() + "/demo-sweep-messages.png"));
    const auto first = probe.Find("年換算");
    const auto second = probe.Find("に記録しました");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty()) << "the menu item told nothing";
    ASSERT_GT(probe.texts.size(), before);
    auto message = [](const TextProbe::Box& b) { return b.top == 30; };
    for (const std::string& f : probe.Overprints(message)) ADD_FAILURE() << f;
    for (const std::string& f : probe.Cuts()) ADD_FAILURE() << f;
    SpreadNextPair();
  }
}

// The pages show the bars their screen shows. Before the close of a trading
// day (the demo's moment) the chart has the live quote's bar at its right
// edge and starts a bar further back than its count gives; the pages started
// a bar later: the stock chart's page read 「26/4/3- 243」 where the screen
// read 「26/4/2- 243」, and the spread page's averages were those of one bar
// fewer than the screen's (429.69 printed, 429.31 on the screen). The stock
// chart with the live bar and without it (I); the spread chart as opened.
// Each names the last day of its period, the live bar's included.
TEST_F(DemoChartSweepTest, PagesShowTheBarsTheirScreenShows) {
  VelmoraForm->MenuChartDirectClick();
  QApplication::processEvents();
  ASSERT_TRUE(DremaltForm);
  bool sawLive = false;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) KeyOn(DremaltForm->Surface(), 'I');  // the live bar off, or on
    SCOPED_TRACE("view ending at bar " + std::to_string(ViewLastBar));
    sawLive = sawLive || ViewLastBar == 1001;
    platform::QtCanvas& canvas = DremaltForm->Surface()->Canvas();
    TextProbe probe(canvas);
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    ChartCanvas = &probe;
    ChartDraw();
    ChartWindowLink.Show = show;
    ChartCanvas = &canvas;
    const std::string screen = DayCountText(probe.texts);
    ASSERT_FALSE(screen.empty());
    // both ends named, the live bar's too (before a quote gave it a date it
    // stands for the trading day after the newest bar): it read 「26/4/2- 243」
    static const std::regex bothEnds(R"(^\d+/\d+/\d+-\d+/\d+/\d+ \d+)");
    EXPECT_TRUE(std::regex_search(screen, bothEnds)) << screen;
    const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-page-range-" + std::to_string(pass) + ".pdf";
    std::remove(pdf.c_str());
    platform::QtPrinter()->PrintToPdf(pdf, 300);
    print_test::TextBoxPrinter drawn(*platform::QtPrinter());
    dialogs_.Yes();
    PrintGamenClick();
    ASSERT_EQ(drawn.probes.size(), 1u);
    EXPECT_EQ(DayCountText(drawn.probes[0]->texts), screen);
  }
  if (velmora_test::DemoMoment() == velmora_test::kDemoMoment) {
    EXPECT_TRUE(sawLive) << "the live bar never in view";
  }
  if (DremaltForm) delete DremaltForm.data();
  QApplication::processEvents();

  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  const auto keep = SayaChartLink.Canvas;
  TextProbe probe(SayaChartForm->Surface()->Canvas());
  SayaChartLink.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
  SayaChartDraw();
  SayaChartLink.Canvas = keep;
  const int32_t screenFirst = ViewFirstBar;
  SCOPED_TRACE("spread chart, view " + std::to_string(screenFirst) + " to " + std::to_string(ViewLastBar));
  const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-spread-range.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  print_test::TextBoxPrinter drawn(*platform::QtPrinter());
  dialogs_.Yes();
  ASSERT_TRUE(nav::Call(nav::SayaChartPrint));
  ASSERT_EQ(drawn.probes.size(), 1u);
  const std::vector<TextProbe::Box>& page = drawn.probes[0]->texts;
  for (const char* head : {"鞘平均:", "銘柄Ａ平均株価:", "銘柄Ｂ平均株価:"}) {
    const std::string shown = TextStarting(probe.texts, head);
    ASSERT_FALSE(shown.empty()) << head;
    EXPECT_EQ(TextStarting(page, head, "鞘合計比"), shown);
  }
  // the page's period: from the screen's first bar, as many bars as it counts
  const std::string period = DateToYmd(SayaBarTable[screenFirst].Date) + "-";
  EXPECT_FALSE(TextStarting(page, period).empty()) << period;
  static const std::regex bothEnds(R"(^\d+/\d+/\d+-\d+/\d+/\d+ ：\d+足)");
  EXPECT_TRUE(std::regex_search(TextStarting(page, period), bothEnds)) << TextStarting(page, period);
}

}  // namespace

namespace {

// The spread chart printed after a visit to a leg chart (F1, then Esc back):
// the view then ends at the live quote's bar, which has no date while no
// quote was fetched. The page's period names both its ends all the same, the
// last being the last dated bar in view (it read 「25/12/18- ：242足」).
TEST_F(DemoChartSweepTest, TheSpreadPagesPeriodNamesItsLastDateAfterALegChart) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  KeyOn(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKind, ChartKindType::SayaChartA);
  // Esc on the leg chart; its release reaches the spread chart, which stays
  auto down = platform::VkToQKeyEvent(platform::VK_ESCAPE, 0, QEvent::KeyPress);
  QApplication::sendEvent(DremaltForm->Surface(), down.get());
  QApplication::processEvents();
  ASSERT_TRUE(SayaChartForm);
  auto up = platform::VkToQKeyEvent(platform::VK_ESCAPE, 0, QEvent::KeyRelease);
  QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  QApplication::processEvents();
  ASSERT_TRUE(SayaChartForm);
  ASSERT_EQ(ChartKind, ChartKindType::Saya);
  int32_t first = 0, last = 0;
  for (int32_t i = ViewFirstBar; i <= ViewLastBar; ++i)
    if (i >= 0 && i < SayaTableRows && SayaBarTable[i].Date != 0) {
      if (first == 0) first = SayaBarTable[i].Date;
      last = SayaBarTable[i].Date;
    }
  ASSERT_NE(0, last) << "no dated bar in view";
  SCOPED_TRACE("view " + std::to_string(ViewFirstBar) + " to " + std::to_string(ViewLastBar));

  const std::string pdf = velmora_test::OutputDir() + "/demo-sweep-spread-after-leg.pdf";
  std::remove(pdf.c_str());
  platform::QtPrinter()->PrintToPdf(pdf, 300);
  print_test::TextBoxPrinter drawn(*platform::QtPrinter());
  dialogs_.Yes();
  KeyOn(SayaChartForm->Surface(), platform::VK_F11);  // F11印刷, はい
  ASSERT_EQ(drawn.probes.size(), 1u);
  const std::string period = TextStarting(drawn.probes[0]->texts, DateToYmd(first) + "-");
  ASSERT_FALSE(period.empty()) << DateToYmd(first);
  EXPECT_EQ(0u, period.find(DateToYmd(first) + "-" + DateToYmd(last) + " ：")) << period;
}

}  // namespace
