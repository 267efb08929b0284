// The price grid opened from the chart edits the stock whose bars it shows,
// whatever the stock list window did to the list position meanwhile: a click
// on a cell without a command, a header sort, the exclusion command and the
// deletion prompt answered No. The prices are read back from the files. The
// chart's stock data record survives the list window too. A correction shows
// at once in the grid as a fresh fill would show it, and on the chart when
// the grid closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <functional>

#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "TextProbe.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartKey.h"
#include "chart/ChartKeyBase.h"
#include "chart/ui/Dremalt.h"
#include "lists/ListCommands.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

using namespace prices_test;

namespace {

// A daily series of its own for each stock: the index far above the others.
Series PricedSeries(int32_t last, int32_t shift) {
  Series s = DailySeries(last);
  for (size_t i = 1; i < s.size(); ++i) {
    s[i].Open += shift;
    s[i].High += shift;
    s[i].Low += shift;
    s[i].Close += shift;
  }
  return s;
}

class PriceGridShownStockTest : public TableStoreTest {
 protected:
  const int32_t last = Day(2023, 10, 27);
  Series d1001, d1301, d1332;

  void SetUp() override {
    TableStoreTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    TeisuDefaultSet();
    TeisuRec.SimDispFlags = 0;
    TeisuRec.KabukaHyojiJun = 1;
    d1001 = PricedSeries(last, 28000);
    d1301 = PricedSeries(last, 0);
    d1332 = PricedSeries(last, -500);
    MakeStore(1301, 2, d1301, {{1001, 1, "日経平均"}, {1332, 3, "白浜"}});
    StoreRing(1, 1001, 1, d1001);
    StoreRing(1, 1332, 3, d1332);
    ListTitle = "総銘柄";
    ChartKind = ChartKindType::Kabuka;
    ChartReturnTo = OpenerTag::RtDaylyKabuka;
    RegisterChartCommands();
    RegisterListsCommands();  // the chart's list menu
    RegisterChartWindows();
    RegisterListsWindows();
    RegisterPricesWindows();
    ChartKeyState.KeyWait = [](int) {};
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    TableStoreTest::TearDown();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  static int32_t IndexOf(int32_t code) {
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) return i;
    return 0;
  }
  const Series& SeriesOf(int32_t code) const { return code == 1001 ? d1001 : code == 1301 ? d1301 : d1332; }
  static int32_t SlotOf(int32_t code) { return code == 1001 ? 1 : code == 1301 ? 2 : 3; }
  int32_t StoredClose(int32_t code) const { return Stored(1, code, SlotOf(code), 1000).Close; }

  // The chart on a stock of the list, its bars loaded.
  void ChartOn(int32_t code) {
    CurMeigaraIndex = IndexOf(code);
    PrevMeigaraCode = 0;
    ChartDisp();
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ(BarArray[1000].Close, SeriesOf(code)[1000].Close);
  }
  static void ChartKey(int vk) {
    ASSERT_TRUE(DremaltForm);
    auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
    QApplication::sendEvent(DremaltForm->Surface(), down.get());
    auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
    if (DremaltForm) QApplication::sendEvent(DremaltForm->Surface(), up.get());
    Flush();
  }
  // The list window from the chart's list menu.
  static void ListWindow(const char* item) {
    QAction* a = DremaltForm->MenuItem(item);
    ASSERT_TRUE(a) << item;
    a->trigger();
    Flush();
    ASSERT_TRUE(MeigaraListForm);
  }
  static void ClickListCell(int col, int row) {
    QTest::mouseClick(MeigaraListForm->Grid()->viewport(), Qt::LeftButton, {},
                      MeigaraListForm->Grid()->CellRect(col, row).center());
    Flush();
  }
  static void ListEsc() {
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Escape);
    Flush();
    ASSERT_FALSE(MeigaraListForm);
  }
  // End on the chart, corrections allowed in the grid, a click on the newest
  // close answered with `close` (0: no answer expected). Gives the grid's caption.
  std::string EditNewestClose(int32_t close, velmora_test::ScriptedDialogs& d) {
    ChartKey(platform::VK_END);
    TKabukaGrillDispForm* f = KabukaGrillDispForm;
    if (!f) {
      ADD_FAILURE() << "no price grid";
      return "";
    }
    if (KabukaCrrctnAllowed != 1) QTest::keyClick(f->KabukaGrid, Qt::Key_F1);
    if (close != 0) d.Input(std::to_string(close));
    const QRect cell = f->KabukaGrid->visualRect(f->KabukaGrid->model()->index(0, 5));
    QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, cell.center());
    return f->windowTitle().toStdString();
  }
  // Every stock's newest stored close as made, but `changed`'s, which is `close`.
  void ExpectStoredCloses(int32_t changed, int32_t close, const char* road) {
    for (int32_t code : {1001, 1301, 1332})
      EXPECT_EQ(StoredClose(code), code == changed ? close : SeriesOf(code)[1000].Close) << road << ": " << code;
  }
};

// Edit lock closed, a click on the detailed list's margin cell of 1301 does
// nothing; the chart goes on showing 1001 and the grid edits 1001.
TEST_F(PriceGridShownStockTest, AClickWithoutACommandLeavesTheChartsStockCurrent) {
  ChartOn(1001);
  ListWindow("MeigaraHyo");
  ASSERT_EQ(MeigaraEditEnabled, 0);
  ClickListCell(5, IndexOf(1301));
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1001);
  ListEsc();

  velmora_test::ScriptedDialogs d;
  const int32_t close = d1001[1000].Close + 7;
  const std::string caption = EditNewestClose(close, d);
  EXPECT_NE(caption.find("1001  日経平均"), std::string::npos) << caption;
  ExpectStoredCloses(1001, close, "click");
}

// A click that corrects a record (edit lock open) saves that stock's record
// and leaves the chart's stock current as well.
TEST_F(PriceGridShownStockTest, ACorrectionInTheListLeavesTheChartsStockCurrent) {
  ChartOn(1001);
  ListWindow("MeigaraHyo");
  MeigaraListForm->Item("CrrctnAuth")->trigger();
  ASSERT_EQ(MeigaraEditEnabled, 1);
  ClickListCell(4, IndexOf(1332));  // the segment cycle
  EXPECT_EQ(MeigaraList[IndexOf(1332)].Shijo, 1);
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1001);
  EXPECT_EQ(CurMeigaraCode, 1001);
  ListEsc();

  velmora_test::ScriptedDialogs d;
  const int32_t close = d1001[1000].Close - 3;
  EditNewestClose(close, d);
  ExpectStoredCloses(1001, close, "correction");
}

// The basic list sorted on 区分 puts 1301 first while the chart shows 1332:
// the chart's stock stays current at its new place.
TEST_F(PriceGridShownStockTest, AHeaderSortKeepsTheChartsStockCurrent) {
  // keys of the 区分 sort: "" makes 0, a trend word keeps the stored key
  auto set = [](int32_t code, uint8_t trend, int32_t key) {
    MeigaraRecordType& r = MeigaraList[IndexOf(code)];
    r.Trend = trend;
    r.SortKey = key;
  };
  set(1001, 3, 0);
  set(1301, 1, 9);
  set(1332, 1, 4);
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  ChartOn(1332);
  ListWindow("Meigaranomi");
  ASSERT_EQ(MeigaraGrid.Cell(10, 0), "区分");
  QTest::mouseClick(MeigaraListForm->Grid()->viewport(), Qt::LeftButton, {},
                    MeigaraListForm->Grid()->CellRect(10, 0).center());
  Flush();
  ASSERT_EQ(MeigaraList[1].Code, 1301);  // sorted: 1301, 1332, 1001
  EXPECT_EQ(CurMeigaraIndex, 2);
  ListEsc();

  velmora_test::ScriptedDialogs d;
  const int32_t close = d1332[1000].Close + 11;
  const std::string caption = EditNewestClose(close, d);
  EXPECT_NE(caption.find("1332  白浜"), std::string::npos) << caption;
  ExpectStoredCloses(1332, close, "sort");
}

// The exclusion command asks for a code and makes the list again (here in
// code order, where the list in hand was not): the chart's stock stays current.
TEST_F(PriceGridShownStockTest, TheExclusionPromptKeepsTheChartsStockCurrent) {
  std::swap(MeigaraList[1], MeigaraList[3]);  // 1332, 1301, 1001
  ChartOn(1001);
  ASSERT_EQ(CurMeigaraIndex, 3);
  ListWindow("MeigaraHyo");
  MeigaraListForm->Item("CrrctnAuth")->trigger();
  {
    velmora_test::ScriptedDialogs d;
    d.Input("1301").No();
    MeigaraListForm->Item("MeigaraJyogai")->trigger();
    Flush();
    EXPECT_TRUE(d.Saw("銘柄除外します。"));
  }
  ASSERT_EQ(MeigaraList[1].Code, 1001);  // made again from the master list
  EXPECT_EQ(MeigaraList[CurMeigaraIndex].Code, 1001);
  EXPECT_EQ(CurMeigaraCode, 1001);
  ListEsc();

  velmora_test::ScriptedDialogs d;
  const int32_t close = d1001[1000].Close + 2;
  EditNewestClose(close, d);
  ExpectStoredCloses(1001, close, "exclusion");
}

// The deletion prompt answered No: whether or not it leaves the typed stock
// current, nothing lands on 1301. While the list position names 1301 the grid
// of 1001's bars refuses, saying so; once it names 1001 again, it edits 1001.
TEST_F(PriceGridShownStockTest, AfterTheDeletionPromptNothingLandsOnTheTypedStock) {
  ChartOn(1001);
  ListWindow("MeigaraHyo");
  MeigaraListForm->Item("CrrctnAuth")->trigger();
  {
    velmora_test::ScriptedDialogs d;
    d.AllowUnexpected(true);
    d.Input("1301").No();
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Delete);
    Flush();
  }
  ASSERT_EQ(MeigaraCount, 3);  // nothing deleted
  const bool moved = CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount &&
                     MeigaraList[CurMeigaraIndex].Code == 1301;
  ListEsc();

  velmora_test::ScriptedDialogs d;
  const int32_t close = d1001[1000].Close + 5;
  const std::string caption = EditNewestClose(moved ? 0 : close, d);
  EXPECT_NE(caption.find("1001  日経平均"), std::string::npos) << caption;
  if (moved) {
    EXPECT_TRUE(d.Saw("株価表の銘柄 1001 と現在の銘柄 1301 が違うため、修正できません。"));
    ExpectStoredCloses(0, 0, "deletion prompt, position moved");
    // The delete command refuses the same way.
    QTest::keyClick(KabukaGrillDispForm->KabukaGrid, Qt::Key_F10);
    ExpectStoredCloses(0, 0, "delete after the deletion prompt");
  } else {
    ExpectStoredCloses(1001, close, "deletion prompt");
  }
}

// The list window shows other stocks' data records while it is built; the
// chart's stock keeps its own in memory, so a chart command that saves it
// (the what-if direction, G) writes the chart's stock's record, not another's.
TEST_F(PriceGridShownStockTest, TheChartsStockDataRecordOutlivesTheListWindow) {
  for (int32_t code : {1001, 1301, 1332}) {
    MeigaraData = MeigaraDataRecordType{};
    MeigaraData.Code = static_cast<uint16_t>(code);
    MeigaraData.HakkoKabusu = code * 10;
    MeigaraData.Shikake1Date = static_cast<uint16_t>(last);
    MeigaraData.Shikake1Baibai = 1;
    store::SubjectHolder written;
    written.FillStock(code);
    ASSERT_TRUE(MeigaraDataSave(written.Subject()));
  }
  TeisuRec.SimDispFlags = 1 | 2;  // the what-if keys, the plan panel
  ChartOn(1001);
  ASSERT_EQ(MeigaraData.Code, 1001);
  for (const char* item : {"MeigaraHyo", "Meigaranomi", "MeigaraHyoFull"}) {
    ListWindow(item);
    ListEsc();
    EXPECT_EQ(MeigaraData.Code, 1001) << item;
  }
  PlanPanelFlags = 2;
  ChartKey('G');
  ASSERT_TRUE(MeigaraDataLoad(1001));
  EXPECT_EQ(MeigaraData.Code, 1001);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 10010);
  EXPECT_EQ(MeigaraData.Shikake1Baibai, -1);  // the flip was saved, on the chart's stock
  ASSERT_TRUE(MeigaraDataLoad(1332));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 13320);
  EXPECT_EQ(MeigaraData.Shikake1Baibai, 1);
}

// One cell corrected in the second row (the bar before the newest): that row
// and the newest one (whose change is against it) read as a fresh fill of
// the bars shows them, thousands separators and change column included.
TEST_F(PriceGridShownStockTest, ACorrectedRowReadsAsAFreshFillOfTheBars) {
  const KabukaBarRecordType& bar = d1301[999];
  const struct {
    int col;
    std::string input;
    bool raw;  // loaded without split adjustment (a split factor is corrected on raw bars)
  } cases[] = {
      {5, std::to_string(bar.Low + 1234), false},  // close: its change and the next bar's change
      {2, std::to_string(bar.Low + 2345), false},  // open
      {7, "1234567", false},                        // volume
      {8, "2", true},                               // split factor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.col));
    SplitAdjustOff = c.raw ? 1 : 0;
    ChartOn(1301);
    ChartKey(platform::VK_END);
    TKabukaGrillDispForm* f = KabukaGrillDispForm;
    ASSERT_TRUE(f);
    if (KabukaCrrctnAllowed != 1) QTest::keyClick(f->KabukaGrid, Qt::Key_F1);
    {
      velmora_test::ScriptedDialogs d;
      d.AllowUnexpected(true);  // the split's note on the weeks and months
      d.Input(c.input);
      const QRect cell = f->KabukaGrid->visualRect(f->KabukaGrid->model()->index(1, c.col));
      QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, cell.center());
      Flush();
    }
    KabukaGridType fresh;
    KabukaGridFill(fresh);
    for (int row = 1; row <= 3; ++row)
      for (int col = 0; col < fresh.ColCount; ++col) {
        const QTableWidgetItem* it = f->KabukaGrid->item(row - 1, col);
        const std::string shown = it ? it->text().toStdString() : "";
        EXPECT_EQ(shown, Trim(fresh.Cell(col, row))) << "row " << row << ", column " << col;
      }
    QTest::keyClick(f->KabukaGrid, Qt::Key_Escape);
    Flush();
    ASSERT_FALSE(KabukaGrillDispForm);
  }
  SplitAdjustOff = 0;
}

// A correction typed into the grid is read by the one reader: full-width with
// its separators it is that figure; a separator where none belongs ("12,34",
// which a reading without separators took for 1234) is refused, naming the
// box and the answer, and the stored bar stays.
TEST_F(PriceGridShownStockTest, CorrectionsTakeFullWidthAndRefuseAMisplacedSeparator) {
  // digits and separators as an input method types them
  auto wide = [](const std::string& s) {
    std::string w;
    for (char ch : s) w += ch == ',' ? std::string("，") : std::string("０１２３４５６７８９" + 3 * (ch - '0'), 3);
    return w;
  };
  const KabukaBarRecordType& bar = d1301[1000];
  const int32_t close = bar.Low + 1234, volume = 4321000;
  const std::string closeDigits = std::to_string(close), volumeDigits = std::to_string(volume);
  const struct {
    int col;
    std::string typed, misplaced;
    const char* name;
  } cases[] = {
      {5, wide(AddComma(closeDigits)), closeDigits.substr(0, 2) + "," + closeDigits.substr(2), "株価"},
      {7, wide(AddComma(volumeDigits)), volumeDigits.substr(0, 2) + "," + volumeDigits.substr(2), "出来高"},
  };
  ChartOn(1301);
  ChartKey(platform::VK_END);
  TKabukaGrillDispForm* f = KabukaGrillDispForm;
  ASSERT_TRUE(f);
  if (KabukaCrrctnAllowed != 1) QTest::keyClick(f->KabukaGrid, Qt::Key_F1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    velmora_test::ScriptedDialogs d;
    const QRect cell = f->KabukaGrid->visualRect(f->KabukaGrid->model()->index(0, c.col));
    d.Input(c.typed);
    QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, cell.center());
    Flush();
    const KabukaBarRecordType taken = Stored(1, 1301, 2, 1000);
    EXPECT_EQ(close, taken.Close);  // the close corrected first stays
    EXPECT_FLOAT_EQ(c.col == 7 ? float(volume) : bar.Volume, taken.Volume);
    d.Input(c.misplaced);
    QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, cell.center());
    Flush();
    const KabukaBarRecordType kept = Stored(1, 1301, 2, 1000);
    EXPECT_EQ(taken.Close, kept.Close);
    EXPECT_FLOAT_EQ(taken.Volume, kept.Volume);
    EXPECT_TRUE(d.Saw("「" + c.misplaced + "」")) << testing::PrintToString(d.Texts());
    EXPECT_TRUE(d.Saw(std::string(c.name) + "は")) << testing::PrintToString(d.Texts());
  }
}

// The chart behind the grid draws what is stored once the grid closes: its
// 現在株価 is the corrected close, and bars deleted in the grid are gone from it.
TEST_F(PriceGridShownStockTest, TheChartDrawsTheStoredBarsWhenTheGridCloses) {
  ChartOn(1301);
  velmora_test::TextProbe probe(DremaltForm->Surface()->Canvas());
  // every draw of the chart from here on goes through the probe
  struct Probed {
    std::function<void()> show = ChartWindowLink.Show;
    ~Probed() {
      ChartWindowLink.Show = show;
      ChartCanvas = DremaltForm ? &DremaltForm->Surface()->Canvas() : nullptr;
    }
  } probed;
  ChartWindowLink.Show = [&] {
    if (probed.show) probed.show();
    ChartCanvas = &probe;
  };
  auto shownCloses = [&] {
    std::vector<std::string> out;
    for (const auto& b : probe.Find("現在株価")) out.push_back(b.text);
    return out;
  };
  {
    velmora_test::ScriptedDialogs d;
    const int32_t close = d1301[1000].Close + 10;
    EditNewestClose(close, d);
    ASSERT_EQ(StoredClose(1301), close);
    QTest::keyClick(KabukaGrillDispForm->KabukaGrid, Qt::Key_Escape);
    Flush();
    ASSERT_FALSE(KabukaGrillDispForm);
    const std::vector<std::string> shown = shownCloses();
    ASSERT_FALSE(shown.empty()) << "the chart was not drawn again";
    EXPECT_EQ(shown.back(), "現在株価 : " + FormatNum2(close, 5));
    EXPECT_EQ(BarArray[1000].Close, close);
  }
  // F10 with both prompts answered: the stock's daily bars are deleted
  probe.texts.clear();
  ChartKey(platform::VK_END);
  ASSERT_TRUE(KabukaGrillDispForm);
  {
    velmora_test::ScriptedDialogs d;
    d.Input("").Input("");
    QTest::keyClick(KabukaGrillDispForm->KabukaGrid, Qt::Key_F10);
    Flush();
  }
  ASSERT_EQ(Stored(1, 1301, 2, 1000).Date, 0);
  QTest::keyClick(KabukaGrillDispForm->KabukaGrid, Qt::Key_Escape);
  Flush();
  EXPECT_FALSE(shownCloses().empty()) << "the chart was not drawn again";
  for (int32_t i = 1; i <= 1000; ++i) ASSERT_EQ(BarArray[i].Date, 0) << i;
}

}  // namespace
