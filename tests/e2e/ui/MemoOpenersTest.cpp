// The memo window opened again while it holds typing, through the program's
// own openers: the chart's Insﾒﾓ after ↓ or four digits typed, メモ自動表示
// when a click in the list window shows another stock, the help texts of the
// list window, the simulation window and the pair screening window, the
// spread chart's Insﾒﾓ and the memo's Shift+Ins between a pair's legs. The
// typing goes into the file it was typed for (a memo dated, a help text
// unchanged) before the window shows the other file, which starts from what
// is on disk for it; its own save then writes only its own typing. And
// F2Dir設定 after Insﾒﾓ was chosen again saves the typing into the folder
// left. Files are read back from disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

#include <filesystem>
#include <functional>
#include <string>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartMenuCmds.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "lists/ui/MeigaraListForm.h"
#include "lists/ui/SimultnForm.h"
#include "pairs/SayaSeries.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "settings/ui/TeisuSet.h"

namespace {

using velmora_test::Told;

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::Flush;
using velmora_test::StockAt;
namespace fs = std::filesystem;

// A memo or help text as its lines joined with LF; "<missing>" when there is
// no such file.
std::string TextOf(const std::string& path) {
  std::string text;
  const platform::Result<bool> read = MemoLoad(path, text);
  if (!read) return "<unreadable>";
  return read.Value() ? text : "<missing>";
}

std::string Today() { return ShortDateText(platform::Today()); }

void SpreadKey(int vk) {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(vk, 0, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(vk, 0, QEvent::KeyRelease);
  if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  Flush();
}

void SpreadItem(const char* name) {
  ASSERT_TRUE(SayaChartForm);
  QAction* a = SayaChartForm->MenuItem(name);
  ASSERT_TRUE(a) << name;
  a->trigger();
  Flush();
}

void MemoIndiv() {
  ASSERT_TRUE(MemoForm);
  MemoForm->Indiv->trigger();  // Shift+Ins個別銘柄
  Flush();
}

void ListHelp() {
  ChartItem("Meigaranomi");  // Ctrl+L
  ASSERT_TRUE(MeigaraListForm);
  MeigaraListForm->Item("Help")->trigger();
  Flush();
}

int32_t LegA() { return SayaListTable[CurSayaIndex].PairCode / 10000; }
int32_t LegB() { return SayaListTable[CurSayaIndex].PairCode % 10000; }
std::string DrawnPairMemo() { return SayaMemoFilePath(SayaSeries.Legs.CodeA * 10000 + SayaSeries.Legs.CodeB); }

class MemoOpeners;

// One road: the window it starts on, the memo window opened on a first file
// and typed into, a move, and the window opened on a second file.
struct MemoRoad {
  const char* name;
  const char* what;
  bool overPairs;  // starts on the spread chart, else on the stock chart of the list's first stock
  std::function<std::string()> firstFile;
  bool firstDated;  // a memo, saved dated (else a help text, saved unchanged)
  std::function<void(MemoOpeners&)> openFirst;
  bool saveFirst;  // the first typing saved with F2:Save, then more typed
  std::function<void(MemoOpeners&)> move;
  std::function<std::string()> secondFile;  // after the move
  bool secondDated;
  std::function<void(MemoOpeners&)> openSecond;
};

class MemoOpeners : public velmora_test::DemoChartTest<::testing::TestWithParam<MemoRoad>> {
 public:
  void SetUp() override {
    velmora_test::DemoChartTest<::testing::TestWithParam<MemoRoad>>::SetUp();
    dialogs_.AllowUnexpected(true);
  }
};

void MemoShow(MemoOpeners&) { ChartItem("MemoShow"); }  // Insﾒﾓ
std::string ChartMemo() { return MemoPathOf(BarArray.Owner.Code); }

const MemoRoad kRoads[] = {
    {"ChartDownThenInsAfterASave", "A's memo saved, more typed; chart ↓; Insﾒﾓ", false, ChartMemo, true, MemoShow, true,
     [](MemoOpeners&) { ChartKey(platform::VK_DOWN); }, ChartMemo, true, MemoShow},
    {"ChartDownThenIns", "A's memo typed; chart ↓; Insﾒﾓ", false, ChartMemo, true, MemoShow, false,
     [](MemoOpeners&) { ChartKey(platform::VK_DOWN); }, ChartMemo, true, MemoShow},
    {"ListClickWithAutoMemo",
     "A's memo typed; メモ自動表示 on; Ctrl+L and a click on B's code: B's chart pops B's memo up", false, ChartMemo,
     true, MemoShow, false, [](MemoOpeners&) { MemoAutoToggle(); },
     [] { return MemoPathOf(MeigaraList[StockAt(2)].Code); }, true,
     [](MemoOpeners&) {
       ChartItem("Meigaranomi");
       ASSERT_TRUE(MeigaraListForm);
       MeigaraListForm->MeigaraGridMouseUp(1, StockAt(2), 0);
       Flush();
       EXPECT_EQ(MeigaraList[StockAt(2)].Code, BarArray.Owner.Code);
     }},
    {"CodeTypedThenIns", "A's memo typed; B's four digits typed on the chart; Insﾒﾓ", false, ChartMemo, true, MemoShow,
     false,
     [](MemoOpeners&) {
       const int32_t other = MeigaraList[StockAt(3)].Code;
       for (char ch : std::to_string(other)) ChartKey(ch);
       EXPECT_EQ(other, BarArray.Owner.Code);
     },
     ChartMemo, true, MemoShow},
    {"ListHelpThenIns", "the list window's help typed (Ctrl+L, Help); the chart's Insﾒﾓ", false,
     [] { return DataFolder + "Meigara.Hlp"; }, false, [](MemoOpeners&) { ListHelp(); }, false, [](MemoOpeners&) {},
     ChartMemo, true, MemoShow},
    {"InsThenListHelp", "A's memo typed; the list window's help (Ctrl+L, Help)", false, ChartMemo, true, MemoShow,
     false, [](MemoOpeners&) {}, [] { return DataFolder + "Meigara.Hlp"; }, false,
     [](MemoOpeners&) { ListHelp(); }},
    {"ListHelpThenSimulationHelp", "the list window's help typed; the simulation window's help (H)", false,
     [] { return DataFolder + "Meigara.Hlp"; }, false, [](MemoOpeners&) { ListHelp(); }, false,
     [](MemoOpeners&) { nav::Call(nav::SimultnForm); }, [] { return DataFolder + "Simultn.Hlp"; }, false,
     [](MemoOpeners&) {
       ASSERT_TRUE(SimultnForm);
       SimultnForm->FormKeyDown('H', 0);
       Flush();
     }},
    {"PairMemoThenLeg", "the spread chart's Insﾒﾓ typed; Shift+Ins: leg A's memo", true, DrawnPairMemo, true,
     [](MemoOpeners&) { SpreadItem("InsMemo"); }, false, [](MemoOpeners&) {}, [] { return MemoPathOf(LegA()); }, true,
     [](MemoOpeners&) { MemoIndiv(); }},
    {"LegThenOtherLeg", "the spread chart's Insﾒﾓ, Shift+Ins: leg A's memo typed; Shift+Ins: leg B's memo", true,
     [] { return MemoPathOf(LegA()); }, true,
     [](MemoOpeners&) {
       SpreadItem("InsMemo");
       MemoIndiv();
     },
     false, [](MemoOpeners&) {}, [] { return MemoPathOf(LegB()); }, true, [](MemoOpeners&) { MemoIndiv(); }},
    {"PairMemoThenScreeningHelp", "the spread chart's Insﾒﾓ typed; the pair screening window's help (H)", true,
     DrawnPairMemo, true, [](MemoOpeners&) { SpreadItem("InsMemo"); }, false,
     [](MemoOpeners&) { nav::Call(nav::SayaSimJokenOpen); }, [] { return DataFolder + "SayaKabu.Hlp"; }, false,
     [](MemoOpeners&) {
       ASSERT_TRUE(SayaSimCndtnForm);
       SayaSimCndtnForm->FormKeyDown('H', 0);
       Flush();
     }},
    {"PairMemoThenNextPair", "the spread chart's Insﾒﾓ typed; ↓ on the spread chart; Insﾒﾓ", true, DrawnPairMemo, true,
     [](MemoOpeners&) { SpreadItem("InsMemo"); }, false, [](MemoOpeners&) { SpreadKey(platform::VK_DOWN); },
     DrawnPairMemo, true, [](MemoOpeners&) { SpreadItem("InsMemo"); }},
};

TEST_P(MemoOpeners, TheTypingGoesIntoItsOwnFileAndTheOtherFileStartsFromItsDisk) {
  const MemoRoad& r = GetParam();
  SCOPED_TRACE(r.what);
  if (r.overPairs) {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    Flush();
  } else {
    ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  }
  const std::string first = r.firstFile();
  fs::remove(first);
  ASSERT_NO_FATAL_FAILURE(r.openFirst(*this));
  ASSERT_TRUE(MemoForm) << Told(dialogs_);
  if (r.saveFirst) {
    MemoForm->MemoText->setPlainText(QString::fromUtf8("Ａの保存済みメモ"));
    MemoForm->Save->trigger();
    ASSERT_EQ(Today() + "\nＡの保存済みメモ", TextOf(first));
  }
  const QString typed = MemoForm->MemoText->toPlainText() +
                        (MemoForm->MemoText->toPlainText().isEmpty() ? "" : "\n") + QString::fromUtf8("Ａのメモ本文");
  MemoForm->MemoText->setPlainText(typed);
  ASSERT_NO_FATAL_FAILURE(r.move(*this));
  const std::string second = r.secondFile();
  ASSERT_FALSE(MemoSameFile(first, second)) << first;
  fs::remove(second);
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(r.openSecond(*this));
  ASSERT_TRUE(MemoForm);
  for (const auto& d : dialogs_.Shown()) EXPECT_NE("warning", d.kind) << d.text;

  // the typing is in its own file: a memo dated, a help text as typed
  const std::string firstAfter = TextOf(first);
  if (r.firstDated) {
    EXPECT_EQ(Today() + "\n" + (r.saveFirst ? "Ａの保存済みメモ\n" : "") + "Ａのメモ本文", firstAfter) << first;
  } else {
    EXPECT_EQ(typed.toStdString(), firstAfter) << first;
  }
  // the other file is as it was, and the window shows it: empty
  EXPECT_EQ("<missing>", TextOf(second)) << "the opening wrote " << second;
  EXPECT_EQ("", MemoForm->MemoText->toPlainText().toStdString()) << "the window shows the other file's typing";
  EXPECT_EQ(second, MemoFile);

  // its save writes its own typing into it, nothing of the first
  MemoForm->MemoText->setPlainText(QString::fromUtf8("Ｂに書いた行"));
  dialogs_.Clear();
  MemoForm->Save->trigger();
  Flush();
  EXPECT_EQ(r.secondDated ? Today() + "\nＢに書いた行" : std::string("Ｂに書いた行"), TextOf(second)) << Told(dialogs_);
  EXPECT_EQ(firstAfter, TextOf(first));
}

INSTANTIATE_TEST_SUITE_P(EveryOpener, MemoOpeners, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<MemoRoad>& i) { return std::string(i.param.name); });

// F2Dir設定 with the memo window open. X is the demo folder the program
// started on (held), Y a copy. The typing is saved into X's memo it was typed
// for, dated, whatever Insﾒﾓ did between; nothing of it goes into Y.
struct FolderRoad {
  const char* name;
  bool hasFile;  // the stock's memo has a file in X
  int again;     // 0: Insﾒﾓ once; 1: Insﾒﾓ again on the same stock; 2: ↓, Insﾒﾓ, typed there too
};

class MemoFolderChange : public ::testing::TestWithParam<FolderRoad>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }
};

TEST_P(MemoFolderChange, TheTypingIsSavedIntoTheFolderLeft) {
  const FolderRoad& r = GetParam();
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  Flush();
  ASSERT_TRUE(DremaltForm);
  ASSERT_TRUE(MeigaraListLoad().Ok());
  CurMeigaraIndex = StockAt(1);
  PrevMeigaraCode = 0;
  ChartDisp();
  Flush();
  const int32_t a = BarArray.Owner.Code, b = MeigaraList[StockAt(2)].Code;
  auto memo = [](const std::string& folder, int32_t code) { return folder + "メモ/" + std::to_string(code) + ".mem"; };
  for (const int32_t code : {a, b}) {
    fs::remove(memo(x_, code));
    fs::remove(memo(y_, code));
  }
  if (r.hasFile) {
    ASSERT_TRUE(platform::WriteTextLines(memo(x_, a), {"2026/12/01", "買い候補"}));
    ASSERT_TRUE(platform::WriteTextLines(memo(y_, a), {"2026/12/01", "買い候補"}));
  }
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  MemoForm->MemoText->setPlainText(MemoForm->MemoText->toPlainText() + QString::fromUtf8("\n未保存のメモ"));
  if (r.again == 1) {
    ChartItem("MemoShow");
  } else if (r.again == 2) {
    ChartKey(platform::VK_DOWN);
    ASSERT_EQ(b, BarArray.Owner.Code);
    ChartItem("MemoShow");
    ASSERT_TRUE(MemoForm);
    MemoForm->MemoText->setPlainText(QString::fromUtf8("Ｂの未保存のメモ"));
  }
  ASSERT_TRUE(MemoForm);
  const std::string yA = TextOf(memo(y_, a)), yB = TextOf(memo(y_, b));
  ChartKey('T', platform::ssCtrl);
  ASSERT_TRUE(TeisuSetForm);
  ASSERT_TRUE(SwitchTo(y_)) << "F2Dir設定 was refused:" << Told(dialogs_);
  EXPECT_FALSE(MemoForm);
  const std::string xA = TextOf(memo(x_, a));
  EXPECT_EQ(0u, xA.find(Today() + "\n")) << xA;
  EXPECT_NE(std::string::npos, xA.find("未保存のメモ")) << "the memo typed is not in the folder left:" << Told(dialogs_);
  if (r.hasFile) {
    EXPECT_NE(std::string::npos, xA.find("買い候補")) << xA;
  }
  if (r.again == 2) {
    EXPECT_EQ(Today() + "\nＢの未保存のメモ", TextOf(memo(x_, b)));
  } else {
    EXPECT_EQ("<missing>", TextOf(memo(x_, b)));
  }
  EXPECT_EQ(yA, TextOf(memo(y_, a))) << "the typing went into the new folder";
  EXPECT_EQ(yB, TextOf(memo(y_, b))) << "the typing went into the new folder";
}

const FolderRoad kFolderRoads[] = {
    {"InsOnceNoFile", false, 0},          {"InsAgainNoFile", false, 1}, {"InsOnceWithFile", true, 0},
    {"InsAgainWithFile", true, 1},        {"NextStockTypedToo", false, 2},
};

INSTANTIATE_TEST_SUITE_P(InsAgain, MemoFolderChange, ::testing::ValuesIn(kFolderRoads),
                         [](const ::testing::TestParamInfo<FolderRoad>& i) { return std::string(i.param.name); });

}  // namespace
