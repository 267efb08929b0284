// The trade windows asked for again while they hold typing: the plan window
// (O on the chart) asked for another stock after the chart moved on saves the
// plans typed into its own stock's record first and then shows the other
// stock's; asked again for its own stock it closes as 終 了 does; a save it
// cannot make keeps it as it is and opens nothing. The order window opened
// again keeps the lines its last save could not write and writes them. The
// trade records' 消去 is in the file at once. The plan window's first place
// leaves the chart's caption and menu bar in sight. Files are read back from
// the disk. Runs offscreen on the demo data folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartSubject.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"
#include "store/BaibaiIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/SikakeForm.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::Flush;
using velmora_test::StockAt;

class TradeWindowsAgain : public velmora_test::DemoChartTest<::testing::Test> {
 public:
  void SetUp() override {
    DemoChartTest::SetUp();
    dialogs_.AllowUnexpected(true);
  }
  void TearDown() override {
    platform::SetAvailableAreaForTest({});
    DemoChartTest::TearDown();
  }
};

// Every stock's plan record as the data file holds it.
std::map<int32_t, MeigaraDataRecordType> PlanRecords() {
  const std::string bytes = velmora_test::DiskBytes(MeigaraDataPath());
  std::map<int32_t, MeigaraDataRecordType> out;
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const int32_t code = MeigaraList[i].Code;
    MeigaraDataRecordType r{};
    const size_t at = size_t(code - 1000) * sizeof r;
    if (code >= 1000 && at + sizeof r <= bytes.size()) std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
    out[code] = r;
  }
  return out;
}

std::vector<int32_t> ChangedRecords(const std::map<int32_t, MeigaraDataRecordType>& before,
                                    const std::map<int32_t, MeigaraDataRecordType>& after) {
  std::vector<int32_t> out;
  for (const auto& [code, r] : after)
    if (std::memcmp(&r, &before.at(code), sizeof r) != 0) out.push_back(code);
  return out;
}

// 仕掛１ typed on the plan window: 本日, 単位株, 買; nothing saved.
void PlanTyped() {
  ASSERT_TRUE(DateKansuForm);
  QTest::mouseClick(DateKansuForm->Plan[1].DateButton, Qt::LeftButton);
  QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);
  QTest::mouseClick(DateKansuForm->Plan[1].Baibai[0], Qt::LeftButton);
  Flush();
}

int32_t PlanWindowCode() { return DateKansuForm ? DateKansuForm->LabelCode->text().toInt() : 0; }

// The plan window asked for the stock the chart shows after it moved on: the
// plans typed for the first stock are in its record on the disk, the window
// shows the other stock's, whose record is as it was; no other record moved.
TEST_F(TradeWindowsAgain, ThePlanWindowAskedForAnotherStockSavesItsTypingIntoItsOwnRecordFirst) {
  struct Road {
    const char* what;
    int first;  // the stock typed for (each road its own, so that each save changes its record)
    std::function<void()> move, ask;
  };
  const std::vector<Road> roads = {
      {"chart ↓, O on the chart", 1, [] { ChartKey(platform::VK_DOWN); }, [] { ChartKey('O'); }},
      {"four digits typed, O on the chart", 6,
       [] {
         for (char ch : std::to_string(MeigaraList[StockAt(4)].Code)) ChartKey(ch);
       },
       [] { ChartKey('O'); }},
      {"chart ↓, the key map's 売買データー記録 (another window)", 8, [] { ChartKey(platform::VK_DOWN); },
       [] {
         nav::Call(nav::SikakeFormDisp, std::string("売買データー記録"));
         Flush();
       }},
  };
  for (const Road& r : roads) {
    SCOPED_TRACE(r.what);
    ChartOn(StockAt(r.first));
    ChartKey('O');
    const int32_t first = PlanWindowCode();
    ASSERT_EQ(first, ChartStockCode());
    ASSERT_NO_FATAL_FAILURE(PlanTyped());
    r.move();
    const int32_t other = ChartStockCode();
    ASSERT_NE(other, first);
    ASSERT_TRUE(DateKansuForm) << "the chart's move closed the plan window";
    const auto before = PlanRecords();
    r.ask();
    const auto after = PlanRecords();
    EXPECT_EQ(std::vector<int32_t>{first}, ChangedRecords(before, after));
    const MeigaraDataRecordType& saved = after.at(first);
    EXPECT_NE(0, saved.Shikake1Date);
    EXPECT_GT(saved.Shikake1Kabusu, 0);
    EXPECT_EQ(1, saved.Shikake1Baibai);
    ASSERT_TRUE(DateKansuForm);
    EXPECT_EQ(other, PlanWindowCode()) << "the window does not show the stock asked for";
    // the other stock's plans as its record holds them: nothing typed yet
    EXPECT_EQ(std::vector<int32_t>{}, ChangedRecords(after, PlanRecords()));
    DateKansuForm->ButtonExitClick();
    Flush();
    EXPECT_EQ(std::vector<int32_t>{}, ChangedRecords(after, PlanRecords()));
  }
}

// Asked again for its own stock (O on the chart), or by its own O whatever
// the chart shows, the plan window closes without saving, as its 終 了;
// nothing is written anywhere.
TEST_F(TradeWindowsAgain, ThePlanWindowAskedAgainForItsOwnStockClosesAsItsExit) {
  const struct {
    const char* what;
    std::function<void()> move, close;
  } roads[] = {
      {"O on the chart", [] {}, [] { ChartKey('O'); }},
      {"the chart ↓, O on the plan window", [] { ChartKey(platform::VK_DOWN); },
       [] {
         ASSERT_TRUE(DateKansuForm);
         auto down = platform::VkToQKeyEvent('O', 0, QEvent::KeyPress);
         QApplication::sendEvent(DateKansuForm->Plan[1].DateButton, down.get());
         Flush();
       }},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    ChartOn(StockAt(1));
    ChartKey('O');
    ASSERT_NO_FATAL_FAILURE(PlanTyped());
    r.move();
    const auto before = PlanRecords();
    r.close();
    EXPECT_FALSE(DateKansuForm);
    EXPECT_EQ(std::vector<int32_t>{}, ChangedRecords(before, PlanRecords()));
  }
}

// Shares the plan cannot take ("12x" typed into 指南): the check before a
// folder change refuses them without writing; asked for another stock the
// window stays on its own, says why naming both stocks, and writes nothing.
TEST_F(TradeWindowsAgain, APlanItCannotSaveKeepsThePlanWindowAsItIs) {
  ChartOn(StockAt(1));
  ChartKey('O');
  ASSERT_TRUE(DateKansuForm);
  const int32_t first = PlanWindowCode();
  EXPECT_TRUE(DateKansuForm->FolderSaveCheck().Ok()) << "nothing typed: nothing to refuse";
  DateKansuForm->Plan[3].Kabusu->setText("12x");
  const auto before = PlanRecords();
  const platform::Status check = DateKansuForm->FolderSaveCheck();
  EXPECT_FALSE(check);
  EXPECT_NE(check.Text().find("12x"), std::string::npos) << check.Text();
  ChartKey(platform::VK_DOWN);
  const int32_t other = ChartStockCode();
  dialogs_.Clear();
  ChartKey('O');
  ASSERT_TRUE(DateKansuForm);
  EXPECT_EQ(first, PlanWindowCode());
  EXPECT_TRUE(dialogs_.Saw(std::to_string(first)) && dialogs_.Saw(std::to_string(other)))
      << ::testing::PrintToString(dialogs_.Texts());
  EXPECT_EQ(std::vector<int32_t>{}, ChangedRecords(before, PlanRecords()));
  DateKansuForm->Plan[3].Kabusu->setText("200");
  EXPECT_TRUE(DateKansuForm->FolderSaveCheck().Ok());
  EXPECT_EQ(std::vector<int32_t>{}, ChangedRecords(before, PlanRecords())) << "the check wrote";
}

// The plan window's first place: against the chart's right edge at its top
// where the screen has room there, else at the chart's right end below its
// menu bar; either way neither the chart's caption line nor its menu bar is
// covered, and the window stands on the screen.
TEST_F(TradeWindowsAgain, ThePlanWindowFirstOpensClearOfTheChartsCaptionAndMenuBar) {
  const QRect area(0, 0, 1600, 1000);
  platform::SetAvailableAreaForTest(area);
  ChartOn(StockAt(1));
  const struct {
    const char* what;
    QRect chart;
    bool beside;
  } cases[] = {
      {"room right of the chart", QRect(0, 30, 1000, 800), true},
      {"the chart as wide as the screen", QRect(0, 30, 1600, 900), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::PlaceWindow(DremaltForm, c.chart);
    Flush();
    ChartKey('O');
    ASSERT_TRUE(DateKansuForm);
    Flush();
    const QRect plan = DateKansuForm->frameGeometry();
    const QRect chart = DremaltForm->frameGeometry();
    const QMenuBar* bar = DremaltForm->menuBar();
    const QRect menu(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect caption(chart.left(), chart.top(), chart.width(), menu.top() - chart.top());
    EXPECT_FALSE(plan.intersects(menu)) << "over the menu bar";
    EXPECT_FALSE(plan.intersects(caption)) << "over the caption line";
    EXPECT_TRUE(area.contains(plan)) << "off the screen";
    if (c.beside) {
      EXPECT_GT(plan.left(), chart.right()) << "not beside the chart";
      EXPECT_LE(plan.top(), menu.bottom()) << "not at the chart's top";
    } else {
      EXPECT_GT(plan.top(), menu.bottom());
      EXPECT_GE(plan.left(), chart.right() - plan.width() - 20) << "not at the chart's right end";
    }
    ChartKey('O');
    EXPECT_FALSE(DateKansuForm);
  }
}

std::vector<std::string> OrderFileCodes() {
  const std::string bytes = velmora_test::DiskBytes(OrderFilePath());
  std::vector<std::string> out;
  if (bytes == "<missing>") return out;
  for (const std::string& line : platform::SplitLines(bytes))
    if (!line.empty()) out.push_back(Trim(OrderFileFields(platform::SjisToUtf8(line))[ordercol::Code - 1]));
  return out;
}

// A line its save could not write (the disk refused the write) stays in the
// order window; opened again (the chart's オーダー表示) it writes that line
// first instead of reading the file over it.
TEST_F(TradeWindowsAgain, TheOrderWindowOpenedAgainWritesTheLinesItsSaveCouldNotWrite) {
  ChartOn(StockAt(1));
  ChartItem("GenbutuBuy");
  ASSERT_TRUE(OrderForm);
  const std::string code = std::to_string(ChartStockCode());
  ASSERT_EQ(std::vector<std::string>{code}, OrderFileCodes());
  // the save's write refused by the disk (its journal cannot be written):
  // the file stays the one the window read (a file put in its place, or
  // removed, is another writer's change, which no save writes over)
  platform::FailNextJournalWriteAfter(0);
  auto down = platform::VkToQKeyEvent(platform::VK_F3, 0, QEvent::KeyPress);
  QApplication::sendEvent(OrderForm->OrderGridView, down.get());
  Flush();
  ASSERT_EQ(2, OrderLineCount);
  EXPECT_TRUE(OrderUnsaved());
  EXPECT_EQ(std::vector<std::string>{code}, OrderFileCodes());
  ChartItem("OrderHyouji");
  ASSERT_TRUE(OrderForm);
  EXPECT_EQ(2, OrderLineCount);
  EXPECT_EQ((std::vector<std::string>{code, code}), OrderFileCodes());
  EXPECT_FALSE(OrderUnsaved());
}

// Record k (1..14) of a stock's trade block, as the trade file holds it.
BaibaiRecordType TradeRecordOnDisk(int32_t code, int k) {
  const std::string bytes = velmora_test::DiskBytes(BaibaiPath());
  BaibaiRecordType r{};
  const size_t at = (size_t(code - 1001) * BaibaiBlockSize + size_t(k)) * sizeof r;
  if (at + sizeof r <= bytes.size()) std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
  return r;
}

// 消去 on the trade records is in the file at once: the chart stepping on
// (which reads the next stock's records and closes the window) keeps it.
TEST_F(TradeWindowsAgain, TheTradeRecordsClearingIsWrittenAtOnce) {
  ChartOn(StockAt(1));
  const int32_t code = ChartStockCode();
  ChartKey(platform::VK_F1);
  ASSERT_TRUE(BaibaiForm);
  dialogs_.Input("1234");
  ASSERT_TRUE(BaibaiForm->Command("TuikaSettei"));
  Flush();
  ASSERT_EQ(123400, TradeRecordOnDisk(code, 13).Kabuka) << ::testing::PrintToString(dialogs_.Texts());
  ASSERT_TRUE(BaibaiForm->Command("ButtonOrdrClealr"));
  Flush();
  EXPECT_EQ(0, TradeRecordOnDisk(code, 13).Kabuka);
  ChartKey(platform::VK_DOWN);
  EXPECT_NE(code, ChartStockCode());
  EXPECT_EQ(0, TradeRecordOnDisk(code, 13).Kabuka);
}

}  // namespace
