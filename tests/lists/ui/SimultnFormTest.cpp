// The simulation window: runs started through the navigator with scripted
// prompts, the rows and end texts on the kept canvas, the continuous-run
// switch, the chain after a price read, Esc and Pause.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "SimStore.h"
#include "TestMain.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "lists/SimRun.h"
#include "lists/ui/SimultnForm.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "util/DateCalc.h"

namespace sim_test {
namespace {

// Pixels of a colour in a box of the canvas.
int CountPixels(const QImage& img, int x0, int y0, int w, int h, const std::function<bool(QRgb)>& is) {
  int n = 0;
  // The box is cut to the image, so a part outside it adds nothing and a box wholly outside counts
  // 0. A check for 0 therefore means something only where the box lies on the canvas.
  for (int y = std::max(0, y0); y < std::min(img.height(), y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width(), x0 + w); ++x) n += is(img.pixel(x, y));
  return n;
}
// Wide limits, so that softened edges of the letters still count. The two tests exclude each
// other: pure red (255, 0, 0) passes this one and fails Dark, so red summary text is not taken for
// a row.
bool Red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; }
bool Dark(QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }

class SimultnFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSimultnWindows();
    // The handlers below capture this test object and stand in for the title, the help window and
    // the program's end. TearDown has to take them out again before the object goes.
    nav::Register(nav::TitleDisp, [this] { ++titles_; });
    nav::Register(nav::MemoFormOpen, [this](const std::string& file, const std::string& caption) {
      memo_ = file + "|" + caption;
    });
    // Notes at the moment of the request whether the CSV file is there, so that a test can tell a
    // request made after the run's output from one made too early.
    SimultnQuitRequest = [this] { quitAt_.push_back(platform::FileExists(SimultnFolder() + SantenCsvName)); };
    RunFlag = 1;
    TeisuRec.AfterLoadRunFlags = 0;  // as the main menu leaves it for its run
    // Fixed limits keep the number of hits steady: the drawing test needs more than 2 and fewer
    // than 40 of them.
    TeisuRec.SantenBuyKairi1 = -8, TeisuRec.SantenBuyKairi2 = -10, TeisuRec.SantenBuyRsi = 40;
    TeisuRec.SantenBuyVr = 150, TeisuRec.SantenSellKairi1 = 8, TeisuRec.SantenSellKairi2 = 10;
    TeisuRec.SantenSellRsi = 60, TeisuRec.SantenSellVr = 200;
    TeisuRec.Ashi[1].RciShort = 9;
    // The bar kind is set before the load, so that BarArray holds daily bars when the date is
    // taken from it.
    CurAshi = AshiType::Day;
    ASSERT_TRUE(SimFirstStockLoad());
    // Entry 1000 is the newest bar, so this date lies ten bars back: inside the bars, yet not the
    // newest date, which the chain after a price read uses.
    date990_ = BarArray[990].Date;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetEventPump(nullptr);
    nav::Unregister(nav::TitleDisp);
    nav::Unregister(nav::MemoFormOpen);
    // An empty function rather than a null one: a later request still finds something it can call.
    SimultnQuitRequest = [] {};
  }
  QImage Image() { return SimultnForm->Canvas()->Canvas().Image(); }
  void Shot(const char* name) { Image().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name)); }

  SimStore store_;
  velmora_test::ScriptedDialogs dialogs_;
  // Calls of the title screen. A closed window, or a run that opens none, is expected to add
  // exactly one.
  int titles_ = 0;
  std::string memo_;
  // One entry for each request to end the program; the value says whether the CSV file existed
  // then.
  std::vector<bool> quitAt_;
  int32_t date990_ = 0;
};

TEST_F(SimultnFormTest, ThreePointChargeDrawsItsHitsAndTheRedSummary) {
  // The answers are used up in the order of the prompts: first the date, then the stock to start
  // from.
  dialogs_.Input(DateToYmdPad(date990_)).Input("1001 日経平均");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  ASSERT_NE(SimultnForm, nullptr);
  EXPECT_EQ(SimultnForm->windowTitle().toStdString(), "３点チャージシミュレーション");
  EXPECT_EQ(SimultnForm->SimRenzoku->title().toStdString(), "F２:３点チャージ連続実施");
  const QImage img = Image();
  const SimFrame f = SimFrameOf(img.width(), img.height());
  // the first hit's code, on the first row
  const int y1 = f.Y0 + 15 - 45;
  EXPECT_GT(CountPixels(img, f.Left + SimRound(f.Fw * 0.14), y1, 30, 14, Dark), 10);
  // nothing below the last row drawn
  int hits = 0;
  // This count holds because the run began at the first stock. A stock the run does not reach
  // keeps 0x80, which is not zero either and would pass for a hit.
  for (int32_t i = 1; i <= MeigaraCount; ++i) hits += MeigaraList[i].Flags93 != 0;
  ASSERT_GT(hits, 2);
  // With at most 39 hits, the strip checked next starts no lower than Y0 + 40 * 15 - 45 = Y0 +
  // 555. Off the canvas it would count 0 whatever had been drawn.
  ASSERT_LT(hits, 40);
  // Row n starts at Y0 + n * 15 - 45. With 3 hits the last row is at Y0, and the strip looked at
  // here is the one for row 4, at Y0 + 15.
  EXPECT_EQ(CountPixels(img, f.Left + SimRound(f.Fw * 0.14), f.Y0 + (hits + 1) * 15 - 45, 30, 14, Dark), 0);
  // the summary in red at its place
  EXPECT_GT(CountPixels(img, f.Left + SimRound(f.Fw * 0.5 - 300), f.Top + SimRound(f.Fh * 0.95), 300, 14, Red), 30);
  Shot("simultn-santen.png");
  // the canvas keeps the picture over a repaint
  SimultnForm->Canvas()->repaint();
  QApplication::processEvents();
  EXPECT_EQ(Image(), img);
}

TEST_F(SimultnFormTest, BarAnalysisEndsWithTheRedEndText) {
  // This run asks for a date and then for a Yes; it has no prompt for a start stock.
  dialogs_.Input(DateToYmdPad(date990_)).Yes();
  nav::Call(nav::AshiBunsekiSimRun, uint8_t{0});
  ASSERT_NE(SimultnForm, nullptr);
  EXPECT_EQ(SimultnForm->windowTitle().toStdString(), "日足分析シミュレーション");
  EXPECT_TRUE(dialogs_.Saw("有効銘柄の日足を分析します。"));
  const QImage img = Image();
  const SimFrame f = SimFrameOf(img.width(), img.height());
  EXPECT_GT(CountPixels(img, SimRound(f.W * 0.5 + 100), f.Top + 20, 30, 14, Red), 20);
  // the first row: its number at left + 30, its direction field at left + 315
  const int y1 = f.Top + SimRound(f.H * 0.1) + 15;
  EXPECT_GT(CountPixels(img, f.Left + 30, y1, 20, 14, Dark), 5);
  Shot("simultn-day-bars.png");
}

TEST_F(SimultnFormTest, ADateOutsideTheBarsIsRefusedAndNothingRuns) {
  std::string master = FileBytes(MeigaraListPath());
  // A date that exists but has no bar. No start stock is scripted, so the refusal has to come
  // before that prompt.
  dialogs_.Input("99/01/01");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  EXPECT_TRUE(dialogs_.Saw(SimDateOutsideText));
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  // Even a run stopped by Esc leaves this file with the lines it had reached, so its absence shows
  // that no run began.
  EXPECT_FALSE(platform::FileExists(SimultnFolder() + SantenCsvName));
}

TEST_F(SimultnFormTest, ADateThatDoesNotExistIsRefusedByNameAndNothingRuns) {
  std::string master = FileBytes(MeigaraListPath());
  // A day February does not have, a month 13, letters, and bare numbers of one to four digits.
  // Each gets a single answer, so a refused date ends the call instead of being asked for again.
  for (const char* bad : {"25/02/30", "26/13/45", "abc", "1", "01", "0001"}) {
    dialogs_.Input(bad);
    nav::Call(nav::SantenChrgSimRun, uint8_t{0});
    EXPECT_TRUE(dialogs_.Saw(std::string("「") + bad + "」は受け付けられません。")) << bad;
    EXPECT_EQ(FileBytes(MeigaraListPath()), master);
    EXPECT_FALSE(platform::FileExists(SimultnFolder() + SantenCsvName));
  }
}

TEST_F(SimultnFormTest, StartStockPromptAsksAgainForACodeNotInTheList) {
  // Unlike a refused date, an unknown code brings the same prompt back: 1399 is told and 1400 is
  // then taken as the start.
  dialogs_.Input(DateToYmdPad(date990_)).Input("1399").Input("1400");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  EXPECT_TRUE(dialogs_.Saw("1399は銘柄リストに有りません。"));
  // the stocks before 1400 keep their earlier verdict
  for (int32_t i = 1; i <= MeigaraCount && MeigaraList[i].Code != 1400; ++i) EXPECT_EQ(MeigaraList[i].Flags93, 0x80);
}

TEST_F(SimultnFormTest, TheSwitchTogglesOnlyTheRunsOwnValueAndSavesIt) {
  TeisuRec.AfterLoadRunFlags = 16 | 32 | 64 | 128;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  dialogs_.Input(DateToYmdPad(date990_)).Yes();
  nav::Call(nav::AshiBunsekiSimRun, uint8_t{0});
  ASSERT_NE(SimultnForm, nullptr);
  EXPECT_EQ(SimultnForm->SimRenzoku->title().toStdString(), "F２:日足分析連続解除");
  // The flags start at 16 + 32 + 64 + 128 = 240. The first F2 takes out 16 and leaves 224, the
  // second puts it back to 240; the other runs' values must stay set both times.
  for (uint8_t after : {uint8_t(32 | 64 | 128), uint8_t(16 | 32 | 64 | 128)}) {
    SimultnForm->FormKeyDown(platform::VK_F2, 0);
    EXPECT_EQ(TeisuRec.AfterLoadRunFlags, after);
    // the text in the white box
    const QImage img = Image();
    // The box is 550 by 500 and centred. On a canvas of 1000 by 700 its corner is at x = 225, y =
    // 100.
    const int x0 = SimRound((img.width() - 550) * 0.5), y0 = SimRound((img.height() - 500) * 0.5);
    EXPECT_GT(CountPixels(img, x0 + 100, y0 + 30, 300, 14, Dark), 30);
    // The strip 50 pixels below the text must be empty, on the second press as well.
    EXPECT_EQ(CountPixels(img, x0 + 100, y0 + 80, 300, 14, Dark), 0);
    EXPECT_EQ(RunFlag, 0);
    const uint8_t inMemory = TeisuRec.AfterLoadRunFlags;
    // Cleared before loading, so that the value compared next can come from the file alone.
    TeisuRec.AfterLoadRunFlags = 0;
    ASSERT_TRUE(TeisuLoad(TeisuFilePath));
    EXPECT_EQ(TeisuRec.AfterLoadRunFlags, inMemory);
  }
  Shot("simultn-switch.png");
  // Esc with no run turns the flag over: the switch cleared it, Esc sets it again
  SimultnForm->FormKeyDown(platform::VK_ESCAPE, 0);
  // The window goes while events are processed, not inside the key handler, so the pointer is
  // checked after this call.
  QApplication::processEvents();
  EXPECT_EQ(RunFlag, 1);
  EXPECT_EQ(SimultnForm, nullptr);
  EXPECT_EQ(titles_, 1);
}

TEST_F(SimultnFormTest, ThePriceReadChainsTheChosenRunsWithoutAPrompt) {
  TeisuRec.AfterLoadRunFlags = 1 | 2 | 16 | 32 | 64;
  nav::Call(nav::AfterReadScreens);  // as the price read does after a read
  // no prompt was shown (the scripted dialogs fail on any)
  EXPECT_TRUE(platform::FileExists(SimultnFolder() + SantenCsvName));
  EXPECT_TRUE(platform::FileExists(SimultnFolder() + QvzDayCsvName));
  EXPECT_TRUE(platform::FileExists(SimultnFolder() + QvzWeekCsvName));
  // Read from the file, not from the list in memory, so the checks below also prove that the chain
  // saved its results.
  const auto saved = lists_test::ReadMaster();
  // The chain included a weekly run. The bar kind is set back to daily so that entry 1000 is the
  // newest daily bar.
  CurAshi = AshiType::Day;
  ASSERT_TRUE(SimFirstStockLoad());
  const int32_t newest = BarArray[1000].Date;
  int dated = 0, daily = 0, weekly = 0;
  for (const auto& r : saved) {
    dated += r.CalcDate != 0;
    // The low four bits hold the daily verdict and the high four the weekly one: 0x21 counts for
    // both. A weekly run that wrote the whole byte would leave the daily count at 0.
    daily += (r.QvzSignal & 0x0F) != 0;
    weekly += (r.QvzSignal & 0xF0) != 0;
    if (r.Code > 1299 && !(r.Jyotai & (8 | 16)) && !(r.FaiFlags3 & 128)) { EXPECT_NE(r.Flags93, 0x80) << r.Code; }
    if (r.Code == 1302) { EXPECT_EQ(r.HeikinTrend[0], 0); }  // suspended: cleared, not tested
  }
  EXPECT_GT(dated, 0);
  EXPECT_GT(daily, 0);  // the weekly run kept the daily verdicts
  EXPECT_GT(weekly, 0);
  // No date was asked for, so each stock with a calculation date must carry that of the newest
  // bar.
  for (const auto& r : saved)
    if (r.CalcDate != 0) { EXPECT_EQ(r.CalcDate, newest); }
}

// Sends a key to the window on the n-th pump call of a run.
struct KeyPump : platform::EventPump {
  // The count is 1 at the first call, so with at left at 0 no key is sent. The test for equality
  // sends the key once at most.
  int calls = 0, at = 0, vk = 0;
  void ProcessMessages() override {
    if (++calls == at && SimultnForm) SimultnForm->FormKeyDown(vk, 0);
  }
  // Reports no Esc here, so a stop can come from the window's key handler alone.
  bool EscapePressed() override { return false; }
};

TEST_F(SimultnFormTest, EscStopsBeforeTheNextStockWithNothingSaved) {
  const std::string master = FileBytes(MeigaraListPath());
  KeyPump pump;
  // The key comes on the 15th pump call, and the entries from 15 on are expected to keep 0x80: the
  // run must look at its flag after pumping and before it tests the next stock.
  pump.at = 15;
  pump.vk = platform::VK_ESCAPE;
  platform::SetEventPump(&pump);
  dialogs_.Input(DateToYmdPad(date990_)).Input("1001 日経平均");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  EXPECT_EQ(RunFlag, 0);
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  for (int32_t i = 15; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].Flags93, 0x80);
  // the window went once the run had ended
  QApplication::processEvents();
  EXPECT_EQ(SimultnForm, nullptr);
  EXPECT_EQ(titles_, 1);
}

// Esc pressed twice during a run: the run stays stopped (a second press
// does not turn the flag back over), nothing is saved; with no run in hand a
// set flag is cleared.
TEST_F(SimultnFormTest, EscTwiceDuringARunKeepsItStoppedAndEscWithNoRunTurnsTheFlagOver) {
  const std::string master = FileBytes(MeigaraListPath());
  struct TwoEsc : platform::EventPump {
    // KeyPump sends its key once; two presses on successive calls need a pump of their own.
    int calls = 0;
    void ProcessMessages() override {
      ++calls;
      if ((calls == 15 || calls == 16) && SimultnForm) SimultnForm->FormKeyDown(platform::VK_ESCAPE, 0);
    }
    bool EscapePressed() override { return false; }
  } pump;
  platform::SetEventPump(&pump);
  dialogs_.Input(DateToYmdPad(date990_)).Input("1001 日経平均");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  EXPECT_EQ(RunFlag, 0);
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  for (int32_t i = 15; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].Flags93, 0x80) << i;
  QApplication::processEvents();
  EXPECT_EQ(SimultnForm, nullptr);
  // no run: a set flag is cleared by Esc
  platform::SetEventPump(nullptr);
  // Opens the window without starting a run, so the flag set below belongs to no run.
  nav::Call(nav::SimultnForm);
  ASSERT_NE(SimultnForm, nullptr);
  RunFlag = 1;
  SimultnForm->FormKeyDown(platform::VK_ESCAPE, 0);
  QApplication::processEvents();
  EXPECT_EQ(RunFlag, 0);
  EXPECT_EQ(SimultnForm, nullptr);
  EXPECT_EQ(titles_, 2);
}

TEST_F(SimultnFormTest, EscInTheChainAfterAReadEndsTheWholeChain) {
  const std::string master = FileBytes(MeigaraListPath());
  TeisuRec.AfterLoadRunFlags = 1 | 2 | 16 | 32;
  KeyPump pump;
  pump.at = 5;
  pump.vk = platform::VK_ESCAPE;
  platform::SetEventPump(&pump);
  nav::Call(nav::AfterReadScreens);
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
  EXPECT_TRUE(platform::FileExists(SimultnFolder() + SantenCsvName));  // the lines before Esc
  EXPECT_FALSE(platform::FileExists(SimultnFolder() + QvzDayCsvName));
  // The later runs of the chain must not have touched the list in memory either.
  for (int32_t i = 1; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].CalcDate, 0);
  // Esc came on the fifth call. A further run started after it would have pumped again and raised
  // the count.
  EXPECT_EQ(pump.calls, 5);
}

TEST_F(SimultnFormTest, PauseEndsTheProgramOnlyAfterTheRunHasSaved) {
  const std::string master = FileBytes(MeigaraListPath());
  KeyPump pump;
  pump.at = 10;
  pump.vk = platform::VK_PAUSE;
  platform::SetEventPump(&pump);
  dialogs_.Input(DateToYmdPad(date990_)).Input("1001 日経平均");
  nav::Call(nav::SantenChrgSimRun, uint8_t{0});
  // Pause must not break off the run, and must be answered once. The next line needs this entry to
  // exist.
  ASSERT_EQ(quitAt_.size(), 1u);
  EXPECT_TRUE(quitAt_[0]);  // asked after the CSV file was written
  EXPECT_NE(FileBytes(MeigaraListPath()), master);
  // with no run, Pause asks at once
  SimultnForm->FormKeyDown(platform::VK_PAUSE, 0);
  EXPECT_EQ(quitAt_.size(), 2u);
}

TEST_F(SimultnFormTest, HelpOpensTheHelpText) {
  nav::Call(nav::SimultnForm);
  ASSERT_NE(SimultnForm, nullptr);
  SimultnForm->FormKeyDown('H', 0);
  EXPECT_EQ(memo_, DataFolder + "Simultn.Hlp|ＨＥＬＰ：Velmora[Simultn]の使い方");
}

TEST_F(SimultnFormTest, TKMethodRunsOnTheAskedDateAndEscGivesTheTitleBack) {
  // A date is the one answer scripted: this run asks for no start stock.
  dialogs_.Input(DateToYmdPad(date990_));
  nav::Call(nav::TKhouSimRun);
  ASSERT_NE(SimultnForm, nullptr);
  EXPECT_EQ(SimultnForm->windowTitle().toStdString(), "ＴＫ法シミュレーション");
  EXPECT_TRUE(dialogs_.Saw("シュミレーション設定期日"));
  EXPECT_FALSE(dialogs_.Saw(nav::NotAvailableText));
  EXPECT_TRUE(platform::FileExists(SimultnFolder() + TKhouCsvName));
  const QImage img = Image();
  const SimFrame f = SimFrameOf(img.width(), img.height());
  EXPECT_GT(CountPixels(img, f.Left + SimRound(f.Fw * 0.5 - 300), f.Top + SimRound(f.Fh * 0.95), 300, 14, Red), 30);
  Shot("simultn-tk.png");
  SimultnForm->FormKeyDown(platform::VK_ESCAPE, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(titles_, 1);
}

TEST_F(SimultnFormTest, WeeklyEnergyRunsNothingSaysSoAndGivesTheTitleBack) {
  const std::string master = FileBytes(MeigaraListPath());
  nav::Call(nav::WeekEnergySimRun);
  EXPECT_EQ(SimultnForm, nullptr);
  EXPECT_EQ(titles_, 1);
  // The whole list of texts is compared, so a further message or prompt would fail here too.
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"週足エネルギーの画面はありません。"});
  EXPECT_EQ(FileBytes(MeigaraListPath()), master);
}

}  // namespace
}  // namespace sim_test
