// Deleting a stock from the master list: through the stock list window's Del
// (its item hidden in a stock layout, the edit lock open) and through the
// chart's "個別銘柄削除". Two questions; the list record and the stock data
// record go in one save, or neither; the list in hand, the window and the
// chart show what is left.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "MeigaraListFixture.h"
#include "WindowsRelease.h"
#include "app/ListMenuItem.h"
#include "app/Navigator.h"
#include "book/TamaCho.h"
#include "lists/ListMenu.h"
#include "lists/ListMenuTable.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowPlace.h"

namespace lists_test {
namespace {

std::string FileBytes(const std::string& path) {
  std::string b;
  EXPECT_TRUE(platform::ReadWholeFile(path, b));
  return b;
}

MeigaraDataRecordType DataOnDisk(uint16_t code) {
  MeigaraDataRecordType d{};
  const std::string b = FileBytes(MeigaraDataPath());
  const size_t at = size_t(code - 1000) * sizeof d;
  if (at + sizeof d <= b.size()) std::memcpy(&d, b.data() + at, sizeof d);
  return d;
}

std::vector<int> MasterCodes() {
  std::vector<int> v;
  for (const auto& r : ReadMaster()) v.push_back(r.Code);
  return v;
}

class MeigaraSakujyoFormTest : public MeigaraListTest {
 protected:
  void SetUp() override {
    MeigaraListTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    RegisterMeigaraListWindows();
    WriteStockData({DataRec(3001, [](auto& d) { d.Bps = 500; }), DataRec(4001, [](auto& d) { d.Bps = 700; })});
    Current(3001);  // the master list in hand, 3001 (entry 4) current
  }
  void TearDown() override {
    platform::FailNextCommitApplyAfter(-1);
    platform::FailReadsFrom("", -1);
    nav::Unregister(nav::ChartWindowExists);
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    MeigaraListTest::TearDown();
  }
  static void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void Del() {
    QTest::keyClick(MeigaraListForm->Grid(), Qt::Key_Delete);
    Flush();
  }
  const std::vector<int> all_ = {1002, 1301, 2001, 3001, 4001, 5001, 8306, 9001, 9501};
};

TEST_F(MeigaraSakujyoFormTest, DelInTheStockListDeletesTheStockAndItsDataRecord) {
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm);
  TMeigaraListForm* f = MeigaraListForm;
  EXPECT_FALSE(f->Item("MenuSakujyo")->isVisible());

  // the edit lock closed: only told to open it
  Del();
  EXPECT_TRUE(dialogs_.Saw("「Ｆ２登録修正不可」を解除してください。"));
  EXPECT_EQ(MasterCodes(), all_);

  f->Item("CrrctnAuth")->trigger();
  ASSERT_EQ(MeigaraEditEnabled, 1);
  dialogs_.Clear();
  dialogs_.Input("3001").Yes().Yes();
  Del();
  EXPECT_TRUE(dialogs_.Saw("3001 銘柄3001"));
  EXPECT_TRUE(dialogs_.Saw("本当に削除しますか？"));
  EXPECT_FALSE(dialogs_.Saw("まだ使えません"));

  // the file: the stocks after it moved up, numbered by position, then the end record
  EXPECT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));
  const auto master = ReadMaster();
  for (size_t i = 0; i < master.size(); ++i) EXPECT_EQ(master[i].RecNo, i + 1) << master[i].Code;
  EXPECT_EQ(MasterRec(4001).Jyotai, 0x10);  // the moved records whole
  EXPECT_EQ(DataOnDisk(3001).Code, 0);
  EXPECT_EQ(DataOnDisk(3001).Bps, 0);
  EXPECT_EQ(DataOnDisk(4001).Bps, 700);

  // the list in hand and the window: the next stock in its place, the lock still open
  EXPECT_EQ(Codes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));
  EXPECT_EQ(CurMeigaraIndex, 4);
  EXPECT_EQ(CurMeigaraCode, 4001);
  ASSERT_EQ(MeigaraListForm.data(), f);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(MeigaraEditEnabled, 1);
  bool listed = false;
  for (int32_t r = 1; r < MeigaraGrid.RowCount(); ++r)
    for (int32_t c = 0; c < MeigaraGrid.ColCount(); ++c) listed = listed || Cell(c, r) == "3001";
  EXPECT_FALSE(listed);

  // a later save of the list in hand writes each stock over its own record
  MeigaraList[4].Hoyu = 0x20;
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(MasterRec(4001).Hoyu, 0x20);
  EXPECT_EQ(MasterRec(5001).Hoyu, 0x20);
  EXPECT_EQ(MasterCodes().size(), 8u);
}

// A list parked for later (a narrowed list's "Temp.Dat") loses the stock too:
// read back and saved, it writes every stock over its own record and brings
// nothing back.
TEST_F(MeigaraSakujyoFormTest, TheParkedListLosesTheStockAndTakesTheNewNumbers) {
  const std::string parked = DataFolder + TempListFileName;
  ASSERT_TRUE(MeigaraListFileSave(parked));
  Current(3001);
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm);
  MeigaraListForm->Item("CrrctnAuth")->trigger();
  dialogs_.Clear();
  dialogs_.Input("3001").Yes().Yes();
  Del();
  ASSERT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));

  ASSERT_TRUE(MeigaraListFileLoad(parked));
  EXPECT_EQ(Codes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));
  for (int32_t i = 1; i <= MeigaraCount; ++i) EXPECT_EQ(MeigaraList[i].RecNo, i) << MeigaraList[i].Code;
  MeigaraList[4].Hoyu = 0x20;  // 4001
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  EXPECT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));
  EXPECT_EQ(MasterRec(4001).Hoyu, 0x20);
}

TEST_F(MeigaraSakujyoFormTest, EitherNoOrAnUnknownCodeLeavesEverything) {
  MeigaraListDisp();
  MeigaraEditEnabled = 1;
  const std::string list = FileBytes(MeigaraListPath()), data = FileBytes(MeigaraDataPath());
  struct Case {
    const char* code;
    int yeses;
    const char* told;
  } cases[] = {{"3001", 0, ""},
               {"3001", 1, ""},
               {"３００１", 0, ""},  // as the input method types it: the same code, asked about
               {"7777", 0, "銘柄ＣＯＤＥ (7777) は銘柄リストにありません。"},
               {"3OO1", 0, "'3OO1' は銘柄ＣＯＤＥではありません。"}};
  for (const auto& c : cases) {
    dialogs_.Clear();
    dialogs_.Input(c.code);
    for (int k = 0; k < c.yeses; ++k) dialogs_.Yes();
    if (*c.told == 0) dialogs_.No();
    Del();
    if (*c.told) { EXPECT_TRUE(dialogs_.Saw(c.told)) << c.code; }
    EXPECT_TRUE(FileBytes(MeigaraListPath()) == list) << c.code << " " << c.yeses;
    EXPECT_TRUE(FileBytes(MeigaraDataPath()) == data) << c.code << " " << c.yeses;
    EXPECT_EQ(Codes(), all_);
    // the typed stock was never made current: 3001 (entry 4) still is
    EXPECT_EQ(CurMeigaraIndex, 4) << c.code << " " << c.yeses;
    EXPECT_EQ(CurMeigaraCode, 3001) << c.code << " " << c.yeses;
  }
  // the same with another stock current and the typed one answered No
  Current(9001);
  CurMeigaraSlot = 1;
  dialogs_.Clear();
  dialogs_.Input("5001").Yes().No();
  Del();
  EXPECT_EQ(CurMeigaraIndex, 8);
  EXPECT_EQ(CurMeigaraCode, 9001);
  EXPECT_EQ(CurMeigaraSlot, 1);
  EXPECT_EQ(Codes(), all_);
}

TEST_F(MeigaraSakujyoFormTest, AFailedSaveLeavesBothFilesAndTheListAndIsTold) {
  MeigaraListDisp();
  MeigaraEditEnabled = 1;
  const std::string list = FileBytes(MeigaraListPath()), data = FileBytes(MeigaraDataPath());
  platform::FailNextCommitApplyAfter(300);  // the save breaks off after its first record
  dialogs_.Input("3001").Yes().Yes();
  Del();
  EXPECT_TRUE(FileBytes(MeigaraListPath()) == list);
  EXPECT_TRUE(FileBytes(MeigaraDataPath()) == data);
  EXPECT_TRUE(dialogs_.Saw("銘柄を削除できませんでした。銘柄リストと銘柄データは元のままです。"));
  EXPECT_EQ(Codes(), all_);
  EXPECT_EQ(CurMeigaraIndex, 4);
  EXPECT_EQ(MasterRec(3001).Code, 3001);
  EXPECT_EQ(DataOnDisk(3001).Bps, 500);
}

TEST_F(MeigaraSakujyoFormTest, TheChartsItemDeletesTheCurrentStockAndShowsTheNext) {
  nav::Register(nav::ChartWindowExists, [] { return true; });
  Current(9501);  // the last stock: the one before it takes the chart
  const ListMenuItem* item = nullptr;
  for (const auto& it : ListMenuItems())
    if (it.name == "KobetuMeigaraSakjyo") item = &it;
  ASSERT_TRUE(item && item->command);
  dialogs_.Yes().Yes();
  item->command();
  EXPECT_FALSE(dialogs_.Saw("まだ使えません"));
  EXPECT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 3001, 4001, 5001, 8306, 9001}));
  EXPECT_EQ(MeigaraCount, 8);
  EXPECT_EQ(CurMeigaraIndex, 8);
  EXPECT_EQ(CurMeigaraCode, 9001);
  EXPECT_EQ(shown_, (std::vector<int32_t>{8}));
  // the file ends at the new end record: a fresh load has the eight
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraCount, 8);
}

// A master list that cannot be read whole (an I/O error at its sixth stock)
// is told, naming the file, and the list in hand stays whole: the deletion
// that follows works from all the stocks, and fails while the file cannot
// be read, leaving both files as they were.
TEST_F(MeigaraSakujyoFormTest, AnUnreadableMasterListIsToldAndTheListInHandStaysWhole) {
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm);
  MeigaraEditEnabled = 1;
  const std::string list = FileBytes(MeigaraListPath()), data = FileBytes(MeigaraDataPath());
  const ListMenuItem* item = nullptr;
  for (const auto& it : ListMenuItems())
    if (it.name == "SouMeigara") item = &it;
  ASSERT_TRUE(item && item->command);
  platform::FailReadsFrom(MeigaraListPath(), 6 * int64_t(sizeof(MeigaraRecordType)));
  item->command();
  EXPECT_TRUE(dialogs_.Saw(MeigaraListFileName));
  EXPECT_EQ(Codes(), all_);
  dialogs_.Clear();
  dialogs_.Input("9001").Yes().Yes();
  Del();
  EXPECT_TRUE(dialogs_.Saw("銘柄を削除できませんでした。銘柄リストと銘柄データは元のままです。"));
  platform::FailReadsFrom("", -1);
  EXPECT_EQ(Codes(), all_);
  EXPECT_TRUE(FileBytes(MeigaraListPath()) == list);
  EXPECT_TRUE(FileBytes(MeigaraDataPath()) == data);
}

// The index and exchange-rate codes 1001..1008 stay in the master list: both
// roads refuse them before any question, naming the code, and leave the
// files, the list in hand and the current stock as they were.
TEST_F(MeigaraSakujyoFormTest, IndexCodesAreRefusedOnBothRoads) {
  auto stocks = FixtureStocks();
  stocks.insert(stocks.begin(), Rec(1001));
  stocks.insert(stocks.begin() + 2, Rec(1008));
  WriteMaster(stocks);
  const std::string list = FileBytes(MeigaraListPath());
  const ListMenuItem* item = nullptr;
  for (const auto& it : ListMenuItems())
    if (it.name == "KobetuMeigaraSakjyo") item = &it;
  ASSERT_TRUE(item && item->command);
  for (const uint16_t code : {1001, 1002, 1008}) {
    for (const bool window : {true, false}) {
      Current(3001);
      const std::vector<int> before = Codes();
      dialogs_.Clear();
      if (window) {
        MeigaraListDisp();
        ASSERT_TRUE(MeigaraListForm);
        MeigaraEditEnabled = 1;
        dialogs_.Input(std::to_string(code));
        Del();
      } else {
        Current(code);
        item->command();
      }
      EXPECT_TRUE(dialogs_.Saw(std::to_string(code) + " は指数・為替のコード（1001～1008）です。")) << code;
      EXPECT_FALSE(dialogs_.Saw("本当に削除しますか？")) << code;
      EXPECT_TRUE(FileBytes(MeigaraListPath()) == list) << code;
      EXPECT_EQ(Codes(), before) << code;
      EXPECT_EQ(CurMeigaraCode, window ? 3001 : code) << code;
    }
  }
}

// A book file of account 1 (the default name) with these entries.
void WriteBook(const std::vector<TamaRecordType>& entries) {
  TamaHeaderRecordType h{};
  h.Count = static_cast<uint16_t>(entries.size());
  h.FormatDate = TamaBookFormatDate;
  h.SaveDate = 45000;
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (const auto& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  ASSERT_TRUE(platform::WriteFileAtomic(TamaKirokuFolder + TamaDefaultFileName(1), bytes));
}

TamaRecordType Entry(int32_t id, uint16_t code, uint8_t kind, int32_t date, int32_t shares, int32_t settledBy = 0,
                     uint8_t koza = 0) {
  TamaRecordType r{};
  r.Pstn = id;
  r.Code = code;
  r.Kubun = kind;
  r.YakujoDate = date;
  r.UkewatashiDate = date + 3;
  r.Kabuka = 100000;
  r.Kabusu = shares;
  r.KozaKubun = koza;
  if (settledBy != 0) {
    r.KesaiNo[0] = settledBy;
    r.KesaiVol[0] = shares;
  }
  return r;
}

// A stock the books still hold open is not deleted: the valuation would find
// no prices for it. The refusal names each open position; a stock whose
// positions are all settled is deleted after questions that say its book
// entries stay and that it comes back, without its history, at the next read
// while the day files still carry it.
TEST_F(MeigaraSakujyoFormTest, OpenPositionsInTheBooksRefuseTheDeletion) {
  WriteBook({Entry(1, 3001, tama::GenbutsuKai, 44900, 100),           // open
             Entry(2, 5001, tama::ShinyoUri, 44910, 300, 0, 1),       // open, specified account
             Entry(3, 4001, tama::GenbutsuKai, 44800, 200, 4),        // settled by 4
             Entry(4, 4001, tama::GenbutsuUri, 44850, 200, 3),
             Entry(5, 9001, tama::ShinyoKai, 44900, 500, 6),          // settled by a sale after today
             Entry(6, 9001, tama::KaraKaiUriUme, 45010, 500, 5)});
  MeigaraListDisp();
  MeigaraEditEnabled = 1;
  const std::string list = FileBytes(MeigaraListPath()), data = FileBytes(MeigaraDataPath());
  struct Case {
    const char* code;
    const char* position;
  } refused[] = {{"3001", "玉帳List　22/12/05　現物買　100株"},
                 {"5001", "玉帳List　22/12/15　信用売　特300株"},
                 {"9001", "玉帳List　22/12/05　信用買　500株"}};
  for (const auto& c : refused) {
    dialogs_.Clear();
    dialogs_.Input(c.code);
    Del();
    EXPECT_TRUE(dialogs_.Saw("この銘柄は玉帳に未決済の建玉があります。")) << c.code;
    EXPECT_TRUE(dialogs_.Saw(c.position)) << c.code;
    EXPECT_TRUE(dialogs_.Saw("値洗いでこの銘柄の時価が 0 になります")) << c.code;
    EXPECT_TRUE(FileBytes(MeigaraListPath()) == list) << c.code;
    EXPECT_TRUE(FileBytes(MeigaraDataPath()) == data) << c.code;
    EXPECT_EQ(Codes(), all_);
  }

  dialogs_.Clear();
  dialogs_.Input("4001").Yes().Yes();
  Del();
  EXPECT_TRUE(dialogs_.Saw("玉帳の記帳（2 件）はそのまま残ります。"));
  EXPECT_TRUE(dialogs_.Saw("次の株価読込で新規銘柄として登録し直されますが、これまでの株価・マーク・売買単位は引き継がれません。"));
  EXPECT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 3001, 5001, 8306, 9001, 9501}));
}

// Deleting the only stock of the list in hand leaves no stock current (not
// the end record after it), says so, and the window lists nothing.
TEST_F(MeigaraSakujyoFormTest, DeletingTheOnlyStockOfTheListLeavesNoCurrentStock) {
  nav::Register(nav::ChartWindowExists, [] { return true; });
  Current(3001);
  MeigaraList[1] = MeigaraList[4];
  ListEndAt(1);
  ListTitle = "注目銘柄";
  CurMeigaraIndex = 1;
  MeigaraListDisp();
  ASSERT_TRUE(MeigaraListForm);
  MeigaraListForm->Item("CrrctnAuth")->trigger();
  dialogs_.Clear();
  shown_.clear();
  dialogs_.Input("3001").Yes().Yes();
  Del();
  EXPECT_EQ(MasterCodes(), (std::vector<int>{1002, 1301, 2001, 4001, 5001, 8306, 9001, 9501}));
  EXPECT_EQ(MeigaraCount, 0);
  EXPECT_EQ(CurMeigaraIndex, 0);
  EXPECT_EQ(CurMeigaraCode, 0);
  EXPECT_EQ(CurMeigaraSlot, 0);
  EXPECT_TRUE(dialogs_.Saw("表示中のリスト「注目銘柄」に銘柄がなくなりました。現在の銘柄はありません。"));
  EXPECT_EQ(shown_, (std::vector<int32_t>{0}));  // the chart drawn without a stock
  ASSERT_TRUE(MeigaraListForm);
  for (int32_t r = 1; r < MeigaraGrid.RowCount(); ++r)
    for (int32_t c = 0; c < MeigaraGrid.ColCount(); ++c) EXPECT_NE(Cell(c, r), "3001") << c << "," << r;
}

}  // namespace
}  // namespace lists_test
