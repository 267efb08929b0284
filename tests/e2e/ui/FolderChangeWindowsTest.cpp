// Every kind of window at a change of data folder (F2Dir設定), one case per
// kind the program registers: X is the demo folder the program started on
// (held), Y a copy of it. The window is opened over the chart of X's first
// stock (or over the spread chart on X's basic pair list), and where it
// edits something, something is typed and not saved. Each kind is met on
// three roads: as it was opened; opened again by its usual opener over the
// typing; and, where it shows a record of its own, opened for another
// record (the next stock, the next pair, a new entry). Then the settings
// window's F2Dir設定 to a file of Y. The change goes through at the first
// try; the window closed through its own way out (none had to be put away
// by force), or it stays when it is one that stays; what was typed is in
// X's files, for the record it was typed for, and not in Y's, read back
// from the disk. (The plan window's opener, O, closes it without saving,
// as its 終 了 does: opened again, what it held is in neither folder.)
// A fourth road meets each kind at a change whose commit fails (the journal
// cannot be written, as on a full disk): the change is refused naming the
// windows whose typing it could not write, nothing is written, every window
// stays with its typing still marked as not saved, and F2Dir設定 asked again
// saves the typing into the folder left all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "PairListFile.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TwoDemoFolders.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaState.h"
#include "book/ui/DataKakuninForm.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "pairs/ui/SayaChartForm.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaToriForm.h"
#include "platform/CodePage.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/FolderWindows.h"
#include "prices/KabukaGtState.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "prices/ui/KabukaOutPutForm.h"
#include "prices/ui/KabukaSyutokuSetteiForm.h"
#include "settings/ui/TeisuSet.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/ui/SikakeForm.h"

namespace {

using velmora_test::Told;
using velmora_test::ReleaseOn;

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;
namespace fs = std::filesystem;

std::string ClassName(const QWidget* w) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? name.get() : typeid(*w).name();
}

// The windows of a class still there (shown or hidden).
int WindowsOf(const std::string& kind) {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (ClassName(w) == kind) ++n;
  return n;
}

class FolderChangeWindows;

// One kind of window: how it is opened, what is typed into it, and what of
// that the folder left must hold afterwards (given the folders X and Y).
struct WindowCase {
  const char* kind;
  bool overPairs = false;  // opened over the spread chart, else over the stock chart
  bool stays = false;      // it goes on over the change
  std::function<void(FolderChangeWindows&)> open;
  std::function<void(FolderChangeWindows&)> type;   // nothing for a window without edits
  std::function<void(FolderChangeWindows&)> saved;  // checks X and Y after the change
  // opened again by its usual opener, over what was typed (nothing: `open` again)
  std::function<void(FolderChangeWindows&)> again = nullptr;
  // opened for another record than the one typed into (nothing: it shows no record of its own)
  std::function<void(FolderChangeWindows&)> another = nullptr;
  // its opener opened over it closes it without saving, as its own 終了 does
  // (the plan window's O): the typing is let go by the user, nowhere written
  bool againCloses = false;
};

// How the window is met at the change.
enum class Road { AsOpened, OpenedAgain, OpenedForAnother, CommitFails };
struct WindowRow {
  const WindowCase* c;
  Road road;
};

class FolderChangeWindows : public ::testing::TestWithParam<WindowRow>, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override {
    platform::FailNextJournalWriteAfter(-1);
    FoldersLeave();
  }
  void ChartOnFirst() {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    CurMeigaraIndex = StockAt(1);
    PrevMeigaraCode = 0;
    ChartDisp();
    Flush();
    code_ = BarArray.Owner.Code;
    ASSERT_EQ(MeigaraList[StockAt(1)].Code, code_);
  }
  // F2Dir設定 whose commit cannot write its journal: refused when anything
  // was to be written; then nothing is in either folder, the window is
  // there and what it holds is still not saved.
  void CommitFailsFirst(const WindowCase& c);
  // The file of X (named from X's folder) and of Y at the same place.
  std::string InY(const std::string& xPath) const { return y_ + xPath.substr(x_.size()); }

  int32_t code_ = 0;
  // what a case keeps between typing and checking
  std::string file_, before_, yBefore_;
  int32_t other_ = 0;  // the stock opened for another record, when one was
  SayaPairRecordType typedPair_{};
};

// The memo of the stock in a folder, as text.
std::string MemoOf(const std::string& folder, int32_t code) {
  return platform::SjisToUtf8(DiskBytes(folder + "メモ/" + std::to_string(code) + ".mem"));
}

// A file whose bytes the typing is to change in X and not in Y.
void Watch(FolderChangeWindows& t, const std::string& xPath) {
  t.file_ = xPath;
  t.before_ = DiskBytes(xPath);
  t.yBefore_ = DiskBytes(t.InY(xPath));
}
void WrittenInXOnly(FolderChangeWindows& t) {
  EXPECT_TRUE(t.before_ != DiskBytes(t.file_)) << t.file_ << ": what was typed is not in the folder left";
  EXPECT_TRUE(t.yBefore_ == DiskBytes(t.InY(t.file_))) << "what was typed went into the new folder";
}

// The stock data record of `code` in the bytes of a stock data file.
std::string DataRecordOf(const std::string& bytes, int32_t code) {
  const size_t at = size_t(code - 1000) * sizeof(MeigaraDataRecordType);
  return at + sizeof(MeigaraDataRecordType) <= bytes.size() ? bytes.substr(at, sizeof(MeigaraDataRecordType)) : "";
}

// The plan typed for the first stock is in its record of X, none of it in
// another stock's record of X, nothing in Y.
void PlanWrittenForItsStock(FolderChangeWindows& t) {
  const std::string x = DiskBytes(t.file_);
  EXPECT_TRUE(DataRecordOf(t.before_, t.code_) != DataRecordOf(x, t.code_))
      << "the plan typed is not in its stock's record of the folder left";
  if (t.other_ != 0) {
    EXPECT_TRUE(DataRecordOf(t.before_, t.other_) == DataRecordOf(x, t.other_))
        << "the plan went into another stock's record";
  }
  EXPECT_TRUE(t.yBefore_ == DiskBytes(t.InY(t.file_))) << "what was typed went into the new folder";
}

// The chart steps to the next stock of its list (↓).
void NextStock(FolderChangeWindows& t) {
  ChartKey(platform::VK_DOWN);
  t.other_ = BarArray.Owner.Code;
  ASSERT_NE(t.code_, t.other_) << "↓ did not move the chart";
}

// The spread chart steps to the next pair (↓).
void NextPair() {
  ASSERT_TRUE(SayaChartForm);
  auto down = platform::VkToQKeyEvent(platform::VK_DOWN, 0, QEvent::KeyPress);
  QApplication::sendEvent(SayaChartForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(platform::VK_DOWN, 0, QEvent::KeyRelease);
  if (SayaChartForm) QApplication::sendEvent(SayaChartForm->Surface(), up.get());
  Flush();
}

// The settings record of a folder's settings file, as bytes.
TeisuRecordType SettingsOnDisk(const std::string& folder) {
  TeisuRecordType r{};
  const std::string bytes = DiskBytes(folder + "定数List141129.Dat");
  if (bytes.size() >= 2 * TeisuRecordSize) std::memcpy(static_cast<void*>(&r), bytes.data() + TeisuRecordSize, sizeof r);
  return r;
}

const WindowCase kCases[] = {
    // the windows that stay over the change
    {"TVelmoraForm", false, true, [](FolderChangeWindows&) {}, nullptr, nullptr},
    {"TDremaltForm", false, true, [](FolderChangeWindows&) {}, nullptr,
     [](FolderChangeWindows& t) {
       EXPECT_EQ(t.code_, BarArray.Owner.Code) << "the chart shows the new folder's stock";
     }},
    {"TTeisuSetForm", false, true, [](FolderChangeWindows&) { nav::Call(nav::TeisuSetForm); }, nullptr, nullptr},
    // the windows with edits
    {"TDateKansuForm", false, false, [](FolderChangeWindows&) { ChartKey('O'); },
     [](FolderChangeWindows& t) {
       Watch(t, t.x_ + MeigaraDataFileName);
       QTest::mouseClick(DateKansuForm->Plan[1].JikaButton, Qt::LeftButton);
       QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);
       QTest::mouseClick(DateKansuForm->Plan[1].Baibai[0], Qt::LeftButton);
       Flush();
     },
     PlanWrittenForItsStock, nullptr,
     [](FolderChangeWindows& t) {
       ASSERT_NO_FATAL_FAILURE(NextStock(t));
       ChartKey('O');
     },
     true},
    {"TMemoForm", false, false, [](FolderChangeWindows&) { ChartItem("MemoShow"); },
     [](FolderChangeWindows& t) {
       MemoForm->MemoText->setPlainText(MemoForm->MemoText->toPlainText() + QString::fromUtf8("\n入力したメモ"));
       t.yBefore_ = MemoOf(t.y_, t.code_);
     },
     [](FolderChangeWindows& t) {
       EXPECT_NE(std::string::npos, MemoOf(t.x_, t.code_).find("入力したメモ")) << "the memo typed is not in the folder left";
       EXPECT_EQ(t.yBefore_, MemoOf(t.y_, t.code_));
       if (t.other_ != 0) {
         EXPECT_EQ(std::string::npos, MemoOf(t.x_, t.other_).find("入力したメモ")) << "the memo went into another stock's";
       }
     },
     [](FolderChangeWindows&) { ChartItem("MemoShow"); },
     [](FolderChangeWindows& t) {
       ASSERT_NO_FATAL_FAILURE(NextStock(t));
       ChartItem("MemoShow");
     }},
    {"TKityoForm", false, false,
     [](FolderChangeWindows&) {
       ChartItem("TamaCho");
       ASSERT_TRUE(TamaForm);
       TamaForm->AddLineClick();
       Flush();
     },
     [](FolderChangeWindows& t) {
       Watch(t, TamaFilePath);
       t.dialogs_.Input(std::to_string(t.code_)).Input("500").Input("100");
       ReleaseOn(KityoForm->CodeEdit);
       ReleaseOn(KityoForm->KabukaEdit);
       ReleaseOn(KityoForm->VolEdit);
     },
     WrittenInXOnly,
     // the book window's 鞘玉帳 shows 記帳 again over the entry typed
     [](FolderChangeWindows&) {
       ASSERT_TRUE(TamaForm && TamaForm->ButtonSayaTama);
       QTest::mouseClick(TamaForm->ButtonSayaTama, Qt::LeftButton);
       Flush();
     },
     // the book window's 新規 again: 記帳 for a new entry
     [](FolderChangeWindows&) {
       ASSERT_TRUE(TamaForm);
       TamaForm->AddLineClick();
       Flush();
     }},
    // each edit of the order lines is saved at once; the change saves them again, into X
    {"TOrderForm", false, false, [](FolderChangeWindows&) { ChartItem("GenbutuBuy"); }, nullptr,
     [](FolderChangeWindows& t) {
       EXPECT_NE(std::string::npos, DiskBytes(t.x_ + OrderFileName).find(std::to_string(t.code_)));
       EXPECT_EQ("<missing>", DiskBytes(t.y_ + OrderFileName));
     },
     nullptr,
     [](FolderChangeWindows& t) {
       ASSERT_NO_FATAL_FAILURE(NextStock(t));
       ChartItem("GenbutuBuy");
     }},
    {"TSayaShikakeForm", true, false, [](FolderChangeWindows&) { nav::Call(nav::SayaShikakeOpen); },
     [](FolderChangeWindows& t) {
       Watch(t, SayaListPath);
       ASSERT_EQ(1, CurSayaIndex);
       t.dialogs_.Input("1234");
       ReleaseOn(SayaShikakeForm->A.Kabuka);
       t.typedPair_ = SayaListTable[1];
     },
     [](FolderChangeWindows& t) {
       WrittenInXOnly(t);
       const std::vector<SayaPairRecordType> x = velmora_test::PairListOnDisk(t.file_);
       ASSERT_GE(x.size(), 1u);
       EXPECT_EQ(0, std::memcmp(&t.typedPair_, &x[0], sizeof x[0])) << "pair 1's typed price is not in the folder left";
     },
     nullptr,
     // ↓ on the spread chart: the form follows to pair 2
     [](FolderChangeWindows&) {
       ASSERT_NO_FATAL_FAILURE(NextPair());
       ASSERT_EQ(2, CurSayaIndex);
       nav::Call(nav::SayaShikakeOpen);
     }},
    {"TKabukaSyutokuSetteiForm", false, false,
     [](FolderChangeWindows&) { nav::Call(nav::KabukaSyutokuSetteiDisp, uint8_t(0)); },
     [](FolderChangeWindows& t) {
       ASSERT_TRUE(KabukaSyutokuSetteiForm);
       QCheckBox* box = KabukaSyutokuSetteiForm->CheckBoxNewMeigara;
       box->setChecked(!box->isChecked());
       Flush();
       t.before_ = box->isChecked() ? "1" : "0";
     },
     [](FolderChangeWindows& t) {
       EXPECT_EQ(t.before_ == "1", (SettingsOnDisk(t.x_).KabukaGetFlags & 1) != 0)
           << "the tick is not in the settings of the folder left";
     }},
    // the windows that save as they go, or only show
    {"TBaibaiForm", false, false, [](FolderChangeWindows&) { ChartItem("BaiBaiRecord"); }, nullptr, nullptr},
    {"TTamaForm", false, false, [](FolderChangeWindows&) { ChartItem("TamaCho"); }, nullptr, nullptr},
    {"TTamaAssistForm", false, false,
     [](FolderChangeWindows&) {
       ChartItem("TamaCho");
       nav::Call(nav::TamaTaxPanelOpen);
     },
     nullptr, nullptr},
    {"TDataKakuninForm", false, false,
     [](FolderChangeWindows&) {
       ChartItem("TamaCho");
       DataKakuninGet()->show();
     },
     nullptr, nullptr},
    {"TChartLineForm", false, false, [](FolderChangeWindows&) { nav::Ask(nav::ChartLineFormShow, std::string("線")); },
     nullptr, nullptr},
    {"TKeyRefAlfabt", false, false, [](FolderChangeWindows&) { ChartKey('K'); }, nullptr, nullptr},
    {"TKeyRefNumero", false, false,
     [](FolderChangeWindows&) {
       ChartKey('K');
       ChartKey('K');
     },
     nullptr, nullptr},
    {"TListMakeForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::ListMakeForm); }, nullptr, nullptr},
    {"TMeigaraListForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::MeigaraListDisp); }, nullptr, nullptr},
    {"TSimultnForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::SimultnForm); }, nullptr, nullptr},
    {"TKabukaGrillDispForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::KabukaGrillDisp); }, nullptr,
     nullptr},
    {"TKabukaKakudaiDispForm", false, false,
     [](FolderChangeWindows&) {
       nav::Call(nav::KabukaGrillDisp);
       KabukaKakudaiOpen();
     },
     nullptr, nullptr},
    {"TKabukaOutPutForm", false, false,
     [](FolderChangeWindows&) {
       nav::Call(nav::KabukaGrillDisp);
       KabukaOutPutOpen(1, 1000);
     },
     nullptr, nullptr},
    {"TKabuGetForm", false, false,
     [](FolderChangeWindows&) {
       KabuGetFormInstall();
       KabuGetWindow.Create();
       KabuGetWindow.Show();
     },
     nullptr, nullptr},
    {"TKabukaJikeiretuForm", false, false, [](FolderChangeWindows&) { JikeiretuGouseiOpen(); }, nullptr, nullptr},
    {"TChartPrintForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::ChartPrintSetteiOpen); }, nullptr,
     nullptr},
    {"TGyosekiDispForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::GyosekiHyojiOpen); }, nullptr,
     nullptr},
    {"TGyskGetForm", false, false, [](FolderChangeWindows&) { nav::Call(nav::GyskGetForm); }, nullptr, nullptr},
    {"TPortFolioForm", false, false, [](FolderChangeWindows&) { ChartItem("PortFolio"); }, nullptr, nullptr},
    {"TSayaSimRecordForm", false, false, [](FolderChangeWindows&) { ChartItem("SymRsltGrid"); }, nullptr, nullptr},
    {"TSayaChartForm", true, false, [](FolderChangeWindows&) {}, nullptr, nullptr},
    {"TSayaKBRForm", true, false, [](FolderChangeWindows&) { nav::Call(nav::SayaKBRFormOpen); }, nullptr, nullptr},
    {"TSayaSimCndtnForm", true, false, [](FolderChangeWindows&) { nav::Call(nav::SayaSimJokenOpen); }, nullptr,
     nullptr},
    {"TSayaPrintForm", true, false, [](FolderChangeWindows&) { nav::Call(nav::SayaPrintFormOpen, int32_t(0)); },
     nullptr, nullptr},
    {"TSayaToriForm", true, false, [](FolderChangeWindows&) { SayaToriFormMade().show(); }, nullptr, nullptr},
};

// The name a refused change gives the window whose typing it could not write.
std::string NamedAtRefusal(const std::string& kind) {
  static const std::map<std::string, std::string> names = {{"TDateKansuForm", "売買データー記録"},
                                                           {"TMemoForm", "メモ"},
                                                           {"TKityoForm", "記帳"},
                                                           {"TSayaShikakeForm", "鞘仕掛設定"}};
  const auto it = names.find(kind);
  return it == names.end() ? "" : it->second;
}

void FolderChangeWindows::CommitFailsFirst(const WindowCase& c) {
  const std::string xFile = file_.empty() ? std::string() : DiskBytes(file_);
  const TeisuRecordType xSettings = SettingsOnDisk(x_);
  const std::vector<std::string> unsaved = platform::UnsavedFolderWindows();
  if (c.type && c.kind != std::string("TKabukaSyutokuSetteiForm")) {
    ASSERT_FALSE(unsaved.empty()) << c.kind << ": the typing is not marked as not saved";
  }
  platform::FailNextJournalWriteAfter(0);
  const bool changed = SwitchTo(y_);
  std::string told;
  for (const auto& d : dialogs_.Shown()) told += " [" + d.kind + ": " + d.text + "]";
  platform::FailNextJournalWriteAfter(-1);
  if (c.type) {
    ASSERT_FALSE(changed) << "the change went through though its commit failed" << told;
  }
  if (changed) return;  // nothing was to be written: no commit to fail
  EXPECT_EQ(x_, DataFolder);
  EXPECT_GE(WindowsOf(c.kind), 1) << c.kind << " was closed by the change refused";
  EXPECT_EQ(xFile, file_.empty() ? std::string() : DiskBytes(file_)) << file_ << ": the refused change wrote";
  const TeisuRecordType xSettingsNow = SettingsOnDisk(x_);
  EXPECT_EQ(0, std::memcmp(&xSettings, &xSettingsNow, sizeof xSettings)) << "the refused change wrote the settings";
  EXPECT_EQ(unsaved, platform::UnsavedFolderWindows()) << "the refused change let marks of typing go" << told;
  const std::string name = NamedAtRefusal(c.kind);
  if (!name.empty()) { EXPECT_NE(std::string::npos, told.find(name)) << "the refusal does not name " << name << ":" << told; }
}

TEST_P(FolderChangeWindows, TheWindowSavesWhatWasTypedIntoTheFolderLeftAndClosesAtTheFirstTry) {
  const WindowCase& c = *GetParam().c;
  const Road road = GetParam().road;
  if (c.overPairs) {
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
    ASSERT_TRUE(SayaChartForm);
  } else {
    ASSERT_NO_FATAL_FAILURE(ChartOnFirst());
  }
  ASSERT_NO_FATAL_FAILURE(c.open(*this));
  Flush();
  ASSERT_GE(WindowsOf(c.kind), 1) << c.kind << " did not open;" << Told(dialogs_);
  if (c.type) {
    ASSERT_NO_FATAL_FAILURE(c.type(*this));
  }
  Flush();
  const bool letGo = road == Road::OpenedAgain && c.againCloses;
  if (road == Road::OpenedAgain) {
    ASSERT_NO_FATAL_FAILURE(c.again ? c.again(*this) : c.open(*this));
    if (letGo) {
      Flush();
      ASSERT_EQ(0, WindowsOf(c.kind)) << c.kind << " was not closed by its opener";
    }
  } else if (road == Road::OpenedForAnother) {
    ASSERT_NO_FATAL_FAILURE(c.another(*this));
  } else if (road == Road::CommitFails) {
    Flush();
    ASSERT_NO_FATAL_FAILURE(CommitFailsFirst(c));
  }
  Flush();
  ASSERT_TRUE(SwitchTo(y_)) << (road == Road::CommitFails ? "F2Dir設定 asked again was refused:" : "the first F2Dir設定 was refused:")
                            << Told(dialogs_);
  // nothing was asked on the way: the windows saved and closed without a question
  for (const auto& d : dialogs_.Shown())
    EXPECT_TRUE(d.kind == "open" || d.kind == "info") << d.kind << ": " << d.text;
  EXPECT_EQ(std::vector<std::string>{}, platform::FolderWindowsForcedLast())
      << "windows that did not close through their own way out";
  if (c.stays) {
    EXPECT_GE(WindowsOf(c.kind), 1) << c.kind << " should have stayed";
  } else {
    EXPECT_EQ(0, WindowsOf(c.kind)) << c.kind << " is still there";
  }
  EXPECT_TRUE(platform::FolderLockHolds(y_.substr(0, y_.size() - 1)));
  EXPECT_FALSE(platform::FolderLockHolds(x_.substr(0, x_.size() - 1)));
  if (letGo) {
    EXPECT_TRUE(before_ == DiskBytes(file_)) << file_ << ": what the user let go was written";
    EXPECT_TRUE(yBefore_ == DiskBytes(InY(file_))) << "what the user let go went into the new folder";
  } else if (c.saved) {
    c.saved(*this);
  }
}

// Every kind as opened, opened again and at a commit that fails; opened for
// another record where it has one.
std::vector<WindowRow> Rows() {
  std::vector<WindowRow> rows;
  for (const WindowCase& c : kCases) {
    rows.push_back({&c, Road::AsOpened});
    rows.push_back({&c, Road::OpenedAgain});
    if (c.another) rows.push_back({&c, Road::OpenedForAnother});
    rows.push_back({&c, Road::CommitFails});
  }
  return rows;
}

void PrintTo(const WindowRow& row, std::ostream* os) {
  static const char* const roads[] = {"as opened", "opened again", "opened for another record",
                                      "the commit of a first change failing"};
  *os << row.c->kind << ", " << roads[int(row.road)];
}

std::string RowName(const ::testing::TestParamInfo<WindowRow>& i) {
  static const char* const roads[] = {"", "_OpenedAgain", "_OpenedForAnother", "_CommitFails"};
  return std::string(i.param.c->kind) + roads[int(i.param.road)];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FolderChangeWindows, ::testing::ValuesIn(Rows()), RowName);

// Every kind of window the program registers has a case above, and every
// window class of the program's sources (one with a process-wide instance)
// is a registered kind: a new window says what it does at a change of data
// folder, and gets its case.
TEST(FolderChangeWindowKinds, EveryWindowOfTheProgramIsARegisteredKindWithACase) {
  std::set<std::string> cased;
  for (const WindowCase& c : kCases) cased.insert(c.kind);
  const std::vector<std::string> kinds = platform::FolderWindowKindNames();
  const std::set<std::string> registered(kinds.begin(), kinds.end());
  EXPECT_EQ(registered, cased);

  // the window classes of the sources: a class of a ui folder derived from a
  // Qt window class, with an instance the program keeps
  namespace fs = std::filesystem;
  const std::regex klass(R"(class (T\w+) : public Q(MainWindow|Dialog|Widget)\b)");
  const std::regex instance(R"(^(?:extern )?(?:QPointer<(T\w+)>|(T\w+)\*) \w+(?: = nullptr)?;)");
  std::set<std::string> classes, kept;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "src")) {
    if (e.path().parent_path().filename() != "ui") continue;
    std::ifstream in(e.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_search(line, m, klass)) classes.insert(m[1]);
      if (std::regex_search(line, m, instance)) kept.insert(m[1].matched ? m[1] : m[2]);
    }
  }
  int windows = 0;
  for (const std::string& c : classes)
    if (kept.count(c)) {
      ++windows;
      EXPECT_TRUE(registered.count(c)) << c << " does not say what it does at a change of data folder";
    }
  EXPECT_GT(windows, 25);
}

}  // namespace
