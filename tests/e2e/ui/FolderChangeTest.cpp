// The settings window's F2Dir設定 changes the data folder as a start on the
// new folder would take it. Two data folders made from the demo: X, where
// the program started, and Y, a copy of it whose list holds 1301 and 1338 in
// each other's places (and price slots), whose 1301 has another plan, memo
// and trade record, and no order file. With the chart on 1301 in X and the
// trade-record, order, memo (a text typed and not saved) and plan windows
// open, Ctrl+T, F2Dir設定 to Y and Esc: the windows save what they hold into
// X and close, the chart shows Y's 1301. Then the
// chart's A and each window opened again and saved: every file of both
// folders read back from the disk holds only what was written for the folder
// and the stock the window showed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "ChartDrive.h"
#include "WindowsRelease.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "StockSubject.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartSubject.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "results/GyosekiDisp.h"
#include "results/ui/GyosekiDispForm.h"
#include "settings/ui/TeisuSet.h"
#include "store/BaibaiIO.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "store/MeigaraDataIO.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/SikakeForm.h"

namespace {

using velmora_test::Flush;
using velmora_test::ChartKey;
using velmora_test::ChartItem;

namespace fs = std::filesystem;
using velmora_test::DiskBytes;

// ---- what a folder's files hold, read from the disk --------------------------------------------

// The master list's records by code.
std::map<int32_t, MeigaraRecordType> ListRecords(const std::string& folder) {
  std::map<int32_t, MeigaraRecordType> out;
  const std::string bytes = DiskBytes(folder + "/" + MeigaraListFileName);
  for (size_t at = sizeof(MeigaraRecordType); at + sizeof(MeigaraRecordType) <= bytes.size();
       at += sizeof(MeigaraRecordType)) {
    MeigaraRecordType r;
    std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
    if (r.Code >= 9999) break;
    out[r.Code] = r;
  }
  return out;
}

std::string ListRecordBytes(const std::string& folder, int32_t code) {
  const MeigaraRecordType r = ListRecords(folder)[code];
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

MeigaraDataRecordType DataRecord(const std::string& folder, int32_t code) {
  MeigaraDataRecordType r{};
  const std::string bytes = DiskBytes(folder + "/" + MeigaraDataFileName);
  const size_t at = size_t(code - 1000) * sizeof r;
  if (at + sizeof r <= bytes.size()) std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
  return r;
}

// The codes of the order file's lines, one entry per line.
std::multiset<int32_t> OrderCodes(const std::string& folder) {
  std::multiset<int32_t> out;
  const std::string bytes = DiskBytes(folder + "/" + OrderFileName);
  if (bytes == "<missing>") return out;
  for (const std::string& line : platform::SplitLines(bytes)) {
    if (line.empty()) continue;
    const auto fields = OrderFileFields(platform::SjisToUtf8(line));
    const std::string code = fields[ordercol::Code - 1];
    const size_t digit = code.find_first_of("0123456789");
    if (digit != std::string::npos) out.insert(std::stoi(code.substr(digit)));
  }
  return out;
}

// The memo's text, its line ends dropped at its end.
std::string Memo(const std::string& folder, int32_t code) {
  std::string bytes = DiskBytes(folder + "/メモ/" + std::to_string(code) + ".mem");
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  return bytes == "<missing>" ? bytes : platform::SjisToUtf8(bytes);
}

// The stores whose bytes differ ("" when none).
std::string Differing(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, bytes] : before)
    if (after.at(name) != bytes) {
      // the file and the first byte that differs
      const std::string& now = after.at(name);
      size_t at = 0;
      while (at < now.size() && at < bytes.size() && now[at] == bytes[at]) ++at;
      names += name + "@" + std::to_string(at) + " ";
    }
  return names;
}

// The free lines of `code` stored in the folder's free-line file.
int FreeLinesOnDisk(const std::string& folder, int32_t code) {
  const std::string bytes = DiskBytes(folder + "/" + FreeLineFileName);
  int n = 0;
  for (int32_t i = 1; i <= FreeLineMax; ++i) {
    const size_t at = (size_t(code - 1001) * FreeLineMax + size_t(i)) * sizeof(FreeLineRecordType);
    FreeLineRecordType r{};
    if (at + sizeof r > bytes.size()) break;
    std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof r);
    if (r.DrawDate != 0) ++n;
  }
  return n;
}

// A free line drawn on the chart with the mouse (free lines shown, drawing on).
void FreeLineDrawn() {
  if (!(TeisuRec.ChartToolFlags & 1)) ChartKey(187);
  if (!(TeisuRec.ChartToolFlags & 4)) ChartKey(187, platform::ssShift);
  ASSERT_TRUE(TeisuRec.ChartToolFlags & 4);
  QWidget* s = DremaltForm->Surface();
  const QPoint from(s->width() * 4 / 10, s->height() * 3 / 10), to(s->width() * 6 / 10, s->height() * 4 / 10);
  QTest::mousePress(s, Qt::LeftButton, {}, from);
  QTest::mouseMove(s, to);
  QTest::mouseRelease(s, Qt::LeftButton, {}, to);
  Flush();
}

std::string TradeFile(const std::string& folder) { return DiskBytes(folder + "/玉帳記録/" + BaibaiFileName); }

// Every file of the stores the roads write, as bytes.
std::map<std::string, std::string> Stores(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const std::string& name : {std::string(MeigaraListFileName), std::string(MeigaraDataFileName),
                                  std::string(OrderFileName), "玉帳記録/" + std::string(BaibaiFileName),
                                  std::string("メモ/1301.mem"), std::string("メモ/1338.mem")})
    out[name] = DiskBytes(folder + "/" + name);
  return out;
}

class FolderChange : public ::testing::Test {
 public:
  void SetUp() override {
    x_ = dir_.path() + "/X";
    y_ = dir_.path() + "/Y";
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderEnter(x_ + "/", &oldDir_));
    // the program holds its start folder, as the program entry takes it
    ASSERT_TRUE(platform::FolderLockTake(x_));
    RegisterAllWindows();
    ASSERT_NO_FATAL_FAILURE(velmora_test::DemoTitleRead(dialogs_));
    Flush();
    ASSERT_NO_FATAL_FAILURE(MakeFolders());
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    Flush();
    platform::FolderLockRelease();
    QDir::setCurrent(oldDir_);
  }

  // X's own plan, memo and trade record of 1301; Y copied from it, with
  // 1301 and 1338 swapped in its list and its own plan, memo and trade
  // record of 1301.
  void MakeFolders() {
    ASSERT_TRUE(MeigaraListLoad());
    ASSERT_TRUE(MeigaraDataLoad(1301));
    MeigaraData.Shikake1Baibai = 1;
    MeigaraData.Shikake1Date = TodayDate - 3;
    MeigaraData.Shikake1Kabuka = 111100;
    MeigaraData.Shikake1Kabusu = 100;
    ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1301)));
    ASSERT_TRUE(MemoSavePlain(MemoPathOf(1301), "Ｘのメモ"));
    ASSERT_TRUE(BaibaiRead(1301).Ok());
    BaibaiBlock[1].Hizuke = uint16_t(TodayDate - 5);
    BaibaiBlock[1].Kabuka = 50000;
    BaibaiBlock[1].Kabusu = 100;
    ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(1301)));
    ASSERT_EQ("<missing>", DiskBytes(x_ + "/" + OrderFileName));

    // Y: a copy of X, a data folder of its own (its lock file is made when it is taken)
    fs::copy(x_, y_, fs::copy_options::recursive);
    fs::remove(y_ + "/" + platform::FolderLockFileName);
    // Y's own records written while Y is held, as its program would
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(y_));
    SetDataFolder(y_);
    ASSERT_TRUE(MeigaraListLoad());
    const int32_t a = MeigaraIndexSearch(1301), b = MeigaraIndexSearch(1338);
    ASSERT_NE(MeigaraNotFound, a);
    ASSERT_NE(MeigaraNotFound, b);
    std::swap(MeigaraList[a], MeigaraList[b]);
    std::swap(MeigaraList[a].Slot, MeigaraList[b].Slot);
    MeigaraList[a].RecNo = uint16_t(a);
    MeigaraList[b].RecNo = uint16_t(b);
    MeigaraList[b].Name.Set("Ｙの潮見");
    ASSERT_TRUE(MeigaraListSaveWhole(store::WholeListSubject(MeigaraListPath())));
    ASSERT_TRUE(MeigaraDataLoad(1301));
    MeigaraData.Name.Set("Ｙの潮見");  // the list's name, as a chart of it keeps it
    MeigaraData.Shikake1Kabuka = 222200;
    ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1301)));
    ASSERT_TRUE(MemoSavePlain(MemoPathOf(1301), "Ｙのメモ"));
    ASSERT_TRUE(BaibaiRead(1301).Ok());
    BaibaiBlock[1].Kabusu = 200;
    ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(1301)));
    platform::FolderLockRelease();
    ASSERT_TRUE(platform::FolderLockTake(x_));
    SetDataFolder(x_);
    ASSERT_TRUE(MeigaraListLoad());
    xAt_ = MeigaraIndexSearch(1301);
    yAt_ = b;
    ASSERT_EQ(a, xAt_);
    ASSERT_NE(xAt_, yAt_);
  }

  // F7 on the title screen, then the chart on X's 1301.
  void ChartOn1301() {
    AppMode = 0;
    VelmoraForm->MenuChartDirectClick();
    Flush();
    ASSERT_TRUE(DremaltForm);
    ASSERT_TRUE(MeigaraListLoad());
    CurMeigaraIndex = MeigaraIndexSearch(1301);
    PrevMeigaraCode = 0;
    nav::Call(nav::ChartDisp);
    Flush();
    ASSERT_EQ(1301, BarArray.Owner.Code);
  }

  velmora_test::TempDir dir_;
  std::string x_, y_;
  int32_t xAt_ = 0, yAt_ = 0;
  QString oldDir_;
  velmora_test::ScriptedDialogs dialogs_;
};

TEST_F(FolderChange, EveryWindowWritesOnlyTheFolderAndStockItShows) {
  ASSERT_NO_FATAL_FAILURE(ChartOn1301());
  // the windows of X's 1301, open over the chart
  ChartItem("BaiBaiRecord");
  ChartItem("GenbutuBuy");
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  MemoForm->MemoText->setPlainText(QString::fromUtf8("まだ保存していないメモ"));
  ChartKey('O');
  EXPECT_TRUE(BaibaiForm);
  EXPECT_TRUE(OrderForm);
  EXPECT_TRUE(DateKansuForm);
  const std::map<std::string, std::string> yBefore = Stores(y_);
  const std::string yTradesBefore = TradeFile(y_);

  // Ctrl+T, F2Dir設定 to a file of Y, Esc
  ChartKey('T', platform::ssCtrl);
  ASSERT_TRUE(TeisuSetForm);
  dialogs_.File(y_ + "/銘柄Data.dat");
  TeisuSetForm->DirSettei->trigger();
  Flush();
  ASSERT_EQ(y_ + "/", DataFolder) << ::testing::PrintToString(dialogs_.Texts());
  ASSERT_TRUE(TeisuSetForm);
  TeisuSetForm->EscClick();
  Flush();

  // the windows of X closed, saving into X; nothing of Y written by them
  EXPECT_FALSE(BaibaiForm);
  EXPECT_FALSE(OrderForm);
  EXPECT_FALSE(MemoForm);
  EXPECT_FALSE(DateKansuForm);
  EXPECT_EQ(std::multiset<int32_t>{1301}, OrderCodes(x_)) << "the order window saves into the folder it showed";
  // the memo's text typed and not saved went into X's memo (dated, as its save dates it)
  const std::string xMemo = Memo(x_, 1301);
  EXPECT_NE(std::string::npos, xMemo.find("まだ保存していないメモ")) << xMemo;
  EXPECT_EQ(std::string::npos, xMemo.find("Ｘのメモ")) << xMemo;
  EXPECT_EQ("", Differing(yBefore, Stores(y_)));
  // the chart shows Y's 1301, at its place in Y's list
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(1301, BarArray.Owner.Code);
  EXPECT_EQ(yAt_, CurMeigaraIndex);
  EXPECT_EQ(ListRecords(y_)[1301].Slot, BarArray.Owner.Slot);
  // no other program may take Y; another may take X now
  EXPECT_TRUE(platform::FolderLockHolds(y_));
  EXPECT_FALSE(platform::FolderLockHolds(x_));
  const std::map<std::string, std::string> xAfter = Stores(x_);
  const std::string yOthers = ListRecordBytes(y_, 1338);

  // A on the chart, then each window opened again on Y's 1301 and saved
  ChartKey('A');
  ChartItem("GenbutuBuy");
  if (OrderForm) OrderForm->close();
  Flush();
  ChartItem("MemoShow");
  ASSERT_TRUE(MemoForm);
  MemoForm->MemoText->setPlainText(MemoForm->MemoText->toPlainText() + QString::fromUtf8("\nゲート"));
  MemoForm->SaveClick();
  MemoForm->ExitmemoClick();
  Flush();
  ChartKey('O');
  ASSERT_TRUE(DateKansuForm);
  DateKansuForm->ButtonDataSetClick();
  Flush();
  ChartItem("BaiBaiRecord");
  ASSERT_TRUE(BaibaiForm);
  BaibaiForm->BaiBaiEscClick();
  Flush();

  // Y: the writes of Y's 1301, in its own records
  const MeigaraRecordType listed = ListRecords(y_)[1301];
  EXPECT_EQ(1, listed.Trend & 3);
  EXPECT_EQ("Ｙの潮見", listed.Name.Get());
  EXPECT_EQ(yAt_, listed.RecNo);
  EXPECT_EQ(yOthers, ListRecordBytes(y_, 1338));
  EXPECT_EQ(std::multiset<int32_t>{1301}, OrderCodes(y_));
  const std::string memo = Memo(y_, 1301);
  EXPECT_NE(std::string::npos, memo.find("Ｙのメモ")) << memo;
  EXPECT_NE(std::string::npos, memo.find("ゲート")) << memo;
  EXPECT_EQ(std::string::npos, memo.find("Ｘのメモ")) << memo;
  EXPECT_EQ(222200, DataRecord(y_, 1301).Shikake1Kabuka);
  EXPECT_EQ(yTradesBefore, TradeFile(y_));
  // X: nothing written since the change
  EXPECT_EQ("", Differing(xAfter, Stores(x_)));
  EXPECT_EQ(111100, DataRecord(x_, 1301).Shikake1Kabuka);
}

// The chart follows the change: what it holds of the stock it shows is read
// again from the new folder, as a chart opened there would read it. X's
// 1301 had its free lines shown and a line drawn, its results in hand; after
// Ctrl+T, F2Dir設定 to Y and Esc the chart holds Y's 1301 whole: its list
// entry and slot, stock data, trade records, results and free lines, and
// the subject its writes name. A free line drawn then and the results saved
// from the results window go into Y's files of 1301 and nowhere else.
TEST_F(FolderChange, TheChartHoldsOnlyTheNewFoldersRecordsOfItsStockAfterTheChange) {
  ASSERT_NO_FATAL_FAILURE(ChartOn1301());
  ASSERT_NO_FATAL_FAILURE(FreeLineDrawn());
  ASSERT_EQ(1, FreeLinesOnDisk(x_, 1301));
  const std::string xLines = DiskBytes(x_ + "/" + FreeLineFileName);
  const int32_t ySlot = ListRecords(y_)[1301].Slot;
  ASSERT_NE(ySlot, ListRecords(x_)[1301].Slot);
  ChartKey(platform::VK_HOME);
  ASSERT_TRUE(GyosekiDispForm);
  ChartItem("BaiBaiRecord");

  ChartKey('T', platform::ssCtrl);
  ASSERT_TRUE(TeisuSetForm);
  dialogs_.File(y_ + "/銘柄Data.dat");
  TeisuSetForm->DirSettei->trigger();
  Flush();
  ASSERT_EQ(y_ + "/", DataFolder) << ::testing::PrintToString(dialogs_.Texts());
  ASSERT_TRUE(TeisuSetForm);
  TeisuSetForm->EscClick();
  Flush();

  // what the chart holds: Y's 1301
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(yAt_, CurMeigaraIndex);
  EXPECT_EQ(1301, CurMeigaraCode);
  EXPECT_EQ(ySlot, CurMeigaraSlot);
  EXPECT_EQ(1301, BarArray.Owner.Code);
  EXPECT_EQ(ySlot, BarArray.Owner.Slot);
  EXPECT_EQ(1301, MeigaraData.Code);
  EXPECT_EQ(222200, MeigaraData.Shikake1Kabuka) << "the stock data in hand are not Y's";
  EXPECT_EQ(1301, BaibaiBlockCode());
  EXPECT_EQ(200, BaibaiBlock[1].Kabusu) << "the trade records in hand are not Y's";
  EXPECT_EQ(1301, GyosekiOwner.Code);
  EXPECT_EQ(ySlot, GyosekiOwner.Slot) << "the results in hand are another stock's of Y";
  EXPECT_EQ(y_ + "/", GyosekiOwner.Folder);
  ASSERT_TRUE(ChartSubject.Stock.Filled());
  EXPECT_EQ(1301, ChartStock().Code());
  EXPECT_EQ(ySlot, ChartStock().Slot());
  EXPECT_EQ(y_ + "/", ChartStock().Folder());
  if (FreeLineState.Owner != 0) {
    EXPECT_EQ(y_ + "/", FreeLineState.OwnerFolder) << "the free lines in hand are X's";
  }

  // a free line drawn now is Y's 1301's
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(FreeLineDrawn());
  EXPECT_FALSE(dialogs_.Saw("データフォルダー")) << ::testing::PrintToString(dialogs_.Texts());
  EXPECT_EQ(1, FreeLinesOnDisk(y_, 1301)) << ::testing::PrintToString(dialogs_.Texts());
  EXPECT_EQ(xLines, DiskBytes(x_ + "/" + FreeLineFileName));

  // the results window opened on the chart (Home) saves Y's 1301's results
  ChartKey(platform::VK_HOME);
  ASSERT_TRUE(GyosekiDispForm);
  const store::WriteSubject& shown = GyosekiDispForm->Model().Shown.Subject();
  EXPECT_EQ(1301, shown.Code());
  EXPECT_EQ(ySlot, shown.Slot());
  const platform::Status saved = GyosekiWrite(shown);
  EXPECT_TRUE(saved) << saved.Text();
}

// A folder another program holds is refused with a message, and nothing
// changes: the windows stay open, the data folder and the chart are X's.
TEST_F(FolderChange, AFolderAnotherProgramHoldsIsRefusedAndNothingChanges) {
  ASSERT_NO_FATAL_FAILURE(ChartOn1301());
  ChartItem("GenbutuBuy");
  ASSERT_TRUE(OrderForm);
  ChartKey('T', platform::ssCtrl);
  ASSERT_TRUE(TeisuSetForm);
  // another program on Y
  std::string yLock = y_ + "/" + platform::FolderLockFileName;
  const int fd = ::open(yLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, ::flock(fd, LOCK_EX | LOCK_NB));
  const std::map<std::string, std::string> yBefore = Stores(y_);
  dialogs_.Clear();
  dialogs_.File(y_ + "/銘柄Data.dat");
  TeisuSetForm->DirSettei->trigger();
  Flush();
  ::close(fd);
  EXPECT_TRUE(dialogs_.Saw("別に起動している Velmora が使用中です"));
  EXPECT_EQ(x_ + "/", DataFolder);
  EXPECT_TRUE(OrderForm);
  EXPECT_TRUE(platform::FolderLockHolds(x_));
  EXPECT_EQ(xAt_, CurMeigaraIndex);
  EXPECT_EQ("", Differing(yBefore, Stores(y_)));
}

}  // namespace
