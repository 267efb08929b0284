// A results file the book leaves unread (another stock's, no results file, no
// heading line, a date that names no day, more trades than it takes, a file
// it cannot read) is never written from the book: typing the capital and
// pressing the book's F2, or stepping the chart on with Down, keeps the typing
// in the window, tells that the file was left and why, and leaves the file
// byte for byte. Where there is no file yet, the typing is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "../../chart/ui/ChartFixture.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "StoreSetUp.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartKey.h"
#include "lists/ListCommands.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/Saya_IO.h"
#include "trade/SimRecordSaya.h"
#include "trade/ui/SimRecordForm.h"

namespace {

constexpr int32_t kLeftCode = 1301, kNextCode = 1338;

class SimRecordLeftFileTest : public chart_test::ChartTest {
 protected:
  void SetUp() override {
    chart_test::ChartTest::SetUp();
    platform::SetFixedClock(EncodeDay(2026, 3, 2));
    MeigaraCount = 2;
    for (int32_t i = 1; i <= 2; ++i) {
      MeigaraList[i] = MeigaraRecordType{};
      MeigaraList[i].Code = i == 1 ? kLeftCode : kNextCode;
      MeigaraList[i].Slot = static_cast<uint16_t>(i);
      MeigaraList[i].RecNo = static_cast<uint16_t>(i);
      MeigaraList[i].Name.Set(i == 1 ? "浜風水産" : "浜風製氷");
      MeigaraList[i].Tani = 100;
    }
    MeigaraList[3] = MeigaraRecordType{};
    MeigaraList[3].Code = 9999;
    ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));  // the chart's trade records
    CurAshi = AshiType::Day;
    HiashiGeneration = -1;
    ASSERT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = 45000;
    h.DayRingPos = 1000;
    h.RingPos = 1000;
    ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    for (int32_t i = 1; i <= 2; ++i) {
      BarArrayClear(BarArrayFirst, BarArrayLast);
      for (int32_t d = 1; d <= 1000; ++d) {
        auto& b = BarArray[d];
        b.Date = static_cast<uint16_t>(44000 + d);
        b.Open = b.Low = b.Close = 500 * i;
        b.High = 500 * i + 10;
        b.Volume = 1000.0f;
      }
      ASSERT_TRUE(velmora_test::BarBlockPut(static_cast<uint16_t>(MeigaraList[i].Code), static_cast<uint16_t>(i)));
    }
    KabukaFileSetClose();
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    RegisterChartCommands();
    RegisterListsCommands();
    RegisterTradeWindows();
    CurMeigaraIndex = 1;
    PrevMeigaraCode = 0;
    DrawDaily();
    ASSERT_EQ(CurMeigaraCode, kLeftCode);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    QApplication::processEvents();
    platform::SetClock(nullptr);
    chart_test::ChartTest::TearDown();
  }
  static void BookKey(int vk) {
    ASSERT_TRUE(SayaSimRecordForm);
    auto e = platform::VkToQKeyEvent(vk, 0);
    QApplication::sendEvent(SayaSimRecordForm->SayaSimGrid->viewport(), e.get());
    QApplication::processEvents();
  }
};

std::string Bytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b)) << path;
  return b;
}

const char* const kHeading =
    "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,";
std::string Trade(const char* entry, const char* exit) {
  return std::string("1,") + entry + ",500,100,50000,買↑," + exit + ",520,2000,10,4.0,,,,,,,";
}
std::vector<std::string> StockFile(const std::string& first, bool heading, std::vector<std::string> trades) {
  std::vector<std::string> lines{first};
  if (heading) lines.push_back(kHeading);
  for (auto& t : trades) lines.push_back(std::move(t));
  return lines;
}

// Each kind of file the book leaves, met by F2 and by the chart's Down; and
// the file that is not there, which the typing makes.
TEST_F(SimRecordLeftFileTest, ACapitalTypedOverAFileLeftUnreadIsKeptAndTheFileStaysByteForByte) {
  const std::string first = "ＳＩＭ,1301,浜風水産,100,300000,26/02/27,累積無し,損切無し,,";
  std::vector<std::string> many;
  for (int k = 0; k < SimFileRowMax + 1; ++k) many.push_back(Trade("26/01/05", "26/01/09"));
  const struct {
    const char* what;
    std::vector<std::string> lines;  // empty: no file
    const char* why;                 // what the book says of the file ("" none)
    bool unreadable = false;         // the file cannot be read when the book opens
  } files[] = {
      {"an exit date that names no day",
       StockFile(first, true, {Trade("26/02/02", "26/02/06"), Trade("26/02/16", "26/02/30")}),
       "4行目：日付「26/02/30」は正しくありません。"},
      {"another stock's file",
       StockFile("ＳＩＭ,1338,浜風製氷,100,300000,26/02/27,累積無し,損切無し,,", true, {Trade("26/02/02", "26/02/06")}),
       "は別の銘柄の成績ファイルです。"},
      {"no heading line", StockFile(first, false, {Trade("26/02/02", "26/02/06")}), "に見出し行がありません。"},
      {"a first field other than ＳＩＭ", StockFile("成績,1301,浜風水産,100,300000,26/02/27,,,,", true, {}),
       "は成績ファイルではありません。"},
      {"an empty first line above trades", StockFile("", true, {Trade("26/02/02", "26/02/06")}),
       "は成績ファイルではありません。"},
      {"more trades than the book takes", StockFile(first, true, many), "行目より後の売買は読み込んでいません。"},
      {"a file that cannot be read", StockFile(first, true, {Trade("26/02/02", "26/02/06")}), "入出力エラーです", true},
      {"no file yet", {}, ""},
  };
  const struct {
    const char* what;
    std::function<void()> press;
  } presses[] = {
      {"the book's F2", [] { BookKey(platform::VK_F2); }},
      {"the chart's Down",
       [] {
         int key = platform::VK_DOWN;
         ChartKeyCommand(key, 0);
       }},
  };
  for (const auto& f : files)
    for (const auto& r : presses) {
      SCOPED_TRACE(std::string(f.what) + ", " + r.what);
      CurMeigaraIndex = 1;
      DrawDaily();
      const std::string path = SimSeisekiPathOf(false, kLeftCode);
      ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(path)));
      (void)platform::DeleteFile(path);
      if (!f.lines.empty()) {
        ASSERT_TRUE(platform::WriteTextLines(path, f.lines));
      }
      const std::string before = f.lines.empty() ? "" : Bytes(path);

      velmora_test::ScriptedDialogs dialogs;
      if (f.unreadable) platform::FailReadsFrom(path, 0);
      SymRsltGridClick();
      platform::FailReadsFrom("", -1);
      ASSERT_TRUE(SayaSimRecordForm);
      SayaSimRecordForm->move(100, 100);  // F2 saves at once: no first move to the left
      ASSERT_EQ(SimRecordState.FilePath, path);
      if (*f.why) {
        EXPECT_TRUE(dialogs.Saw(f.why)) << testing::PrintToString(dialogs.Texts());
      }
      dialogs.Clear();
      dialogs.Input("500000");
      QTest::mouseClick(SayaSimRecordForm->EditSayaShikin, Qt::LeftButton);
      ASSERT_TRUE(SimRecordState.Typed);

      r.press();
      if (!*f.why) {
        // nothing to leave: the typing is saved into the file it makes
        ASSERT_TRUE(platform::FileExists(path));
        EXPECT_NE(Bytes(path).find("500000"), std::string::npos);
      } else {
        EXPECT_EQ(Bytes(path), before) << "the file was written over";
        EXPECT_TRUE(dialogs.Saw("読み込まずに残したファイル")) << testing::PrintToString(dialogs.Texts());
        EXPECT_TRUE(dialogs.Saw(f.why)) << testing::PrintToString(dialogs.Texts());
        ASSERT_TRUE(SayaSimRecordForm) << "the window with the typing closed";
        EXPECT_TRUE(SimRecordState.Typed);
        EXPECT_EQ(Trim(DelComma(SimSeisekiState.SimBookCapitalText)), "500000");
      }
      velmora_test::WindowsRelease();
      QApplication::processEvents();
      SimRecordFormCloseCore();  // the typing kept goes with the test's window
    }
}

// The pair book reads its file when it turns to another record kind: a file
// it leaves there (a date that names no day, a first line above no book) is
// not written by the book's F2, nor by the book following the chart to
// another pair, after a capital was typed. Nor is the file of a book primed
// for a run, which has not read it: F2 on its empty first row reads the file
// instead, and the typing is not written over the trades the file holds.
TEST_F(SimRecordLeftFileTest, ThePairBookKeepsACapitalTypedOverAFileItDidNotRead) {
  SayaListPath = dir_ / "pairs.TRY";
  SayaListCount = 2;
  SayaListTable[1] = SayaPairRecordType{};
  SayaListTable[1].PairCode = kLeftCode * 10000 + kNextCode;
  SayaListTable[2] = SayaPairRecordType{};
  SayaListTable[2].PairCode = kNextCode * 10000 + kLeftCode + 1;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  nav::Register(nav::SayaChartDraw, [] {});
  const std::string first = "26/02/27,1301,浜風水産,100,1338,浜風製氷,100,300000,26/02/27,,,";
  const std::string heading =
      "行,仕掛日,Ａ株価,Ａ株数,Ａ資金,Ｂ株価,Ｂ株数,Ｂ資金,仕掛鞘,区分,Ａ損益,Ｂ損益,損益計,決裁日,";
  auto trade = [](const char* exit) {
    return std::string("1,26/02/02,500,100,50000,1000,100,100000,0.50,買,0,0,0,") + exit +
           ",520,990,0.53,0.03,10,1.0,1.0,5.0,0,150000,0,";
  };
  const struct {
    const char* what;
    std::vector<std::string> lines;
    const char* why;    // what the book says of the file
    bool kindG = true;  // the file is the G base's, read when the book turns to it
  } files[] = {
      {"an exit date that names no day",
       {first, heading, trade("26/02/06"), trade("26/02/30")},
       "4行目：日付「26/02/30」は正しくありません。"},
      {"an empty first line above trades", {"", heading, trade("26/02/06")}, "は成績ファイルではありません。"},
      {"a book primed for a run", {first, heading, trade("26/02/06")}, "読み込んでいないファイル", false},
  };
  const struct {
    const char* what;
    std::function<void()> press;
  } presses[] = {
      {"the book's F2", [] { BookKey(platform::VK_F2); }},
      {"the book following the chart to another pair",
       [] {
         CurSayaIndex = 2;
         SayaSimWindowLink.Follow();
       }},
  };
  for (const auto& f : files)
    for (const auto& r : presses) {
      SCOPED_TRACE(std::string(f.what) + ", " + r.what);
      CurSayaIndex = 1;
      SayaTeisu.RecordKind = f.kindG ? 1 : 0;
      const std::string path = SimSeisekiPathOf(true, SimPairFileNumber(SayaListTable[1].PairCode));
      SayaTeisu.RecordKind = 0;
      ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(path)));
      ASSERT_TRUE(platform::WriteTextLines(path, f.lines));
      const std::string before = Bytes(path);

      velmora_test::ScriptedDialogs dialogs;
      SayaSimRecordOpen();
      ASSERT_TRUE(SayaSimRecordForm);
      if (f.kindG) {
        // the book turns to the G base: its file read, and left
        ASSERT_TRUE(SayaSimRecordForm->Command("KindG"));
        EXPECT_TRUE(dialogs.Saw(f.why)) << testing::PrintToString(dialogs.Texts());
      }
      ASSERT_EQ(SimRecordState.FilePath, path);
      ASSERT_TRUE(SayaSimRecordForm);
      dialogs.Clear();
      dialogs.Input("500000");
      QTest::mouseClick(SayaSimRecordForm->EditSayaShikin, Qt::LeftButton);
      ASSERT_TRUE(SimRecordState.Typed);

      r.press();
      EXPECT_EQ(Bytes(path), before) << "the file was written over";
      if (f.kindG) {
        EXPECT_TRUE(dialogs.Saw("読み込まずに残したファイル")) << testing::PrintToString(dialogs.Texts());
      }
      EXPECT_TRUE(dialogs.Saw(f.why)) << testing::PrintToString(dialogs.Texts());
      ASSERT_TRUE(SayaSimRecordForm);
      EXPECT_TRUE(SimRecordState.Typed);
      velmora_test::WindowsRelease();
      QApplication::processEvents();
      SimRecordFormCloseCore();
    }
}

}  // namespace
