// A window writes over the file it read only while it is still that file
// with those bytes, or still not there. On the demo data folder, each window
// that saves a file it read is opened, typed into, and its file is written
// meanwhile by another writer: another program (a file put where the window
// found none, or the file it read written over), or the program's own
// 採録実行 in the position book window (the results book of the stock, base
// B). The window's own save key (the results book's F2, the chart's ↓ that
// closes the book, the memo's F2:Save, the order window's F3現物買) then
// refuses, naming the file and saying it changed, writes nothing, and keeps
// the typing and the window; its question to read the file again, answered
// いいえ, keeps the typing; answered はい, the window shows what is there
// now, and its next save goes. Where no one wrote meanwhile, the save goes.
// Files are read back from the disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "app/AppState.h"
#include "book/ui/TamaForm.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "platform/ui/WindowShow.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "trade/Order.h"
#include "trade/SimRecord.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/SimRecordForm.h"
#include "util/TextAdm.h"

namespace {

namespace fs = std::filesystem;
using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::ReleaseOn;
using velmora_test::StockAt;
using velmora_test::Told;

enum class HeldRoad {
  StockBookF2,    // the chart's Ｓiｍ集計表 (base B), the capital typed, the book's F2
  StockBookDown,  // the same, then the chart's ↓ (which closes the book, saving it first)
  PairBookF2,     // the spread chart's シミュレーション成績表表示, base G, the capital typed, the book's F2
  Memo,           // the chart's Insﾒﾓ, a line typed, F2:Save
  Order,          // the chart's 現物買 (the order window), F3現物買 on its grid
};
enum class HeldWriter {
  None,          // no one writes the file meanwhile: the save goes
  ProgramCame,   // another program puts a file where the window found none
  ProgramOver,   // another program writes over the file the window read whole
  SairokuCame,   // the position book window's 採録実行 makes the file the book found absent
  SairokuOver,   // ... writes over the file the book read whole
};

struct HeldRow {
  const char* name;
  HeldRoad window;
  HeldWriter writer;
};

bool HeldReadAtTheFill(HeldWriter w) { return w == HeldWriter::ProgramOver || w == HeldWriter::SairokuOver || w == HeldWriter::None; }

std::string HeldSjis(const std::string& text) { return platform::Utf8ToSjis(text); }

class HeldFileChanged : public velmora_test::DemoChartTest<::testing::TestWithParam<HeldRow>> {
 public:
  // ---- the windows: opened on their file, typed into, saved with their own key

  std::string Code() const { return std::to_string(code_); }
  std::string StockFileLines(int trades, const char* capital) const {
    const std::string name = MeigaraList[StockAt(1)].Name.Get();
    std::string text = "ＳＩＭ固定," + Code() + "," + name + ",100," + capital + ",26/12/01,累積無し,損切無し,,\r\n" +
                       "行,仕掛日,株価,株数,資金,区分,決裁日,株価,損益,期間,損益率,年率,累計年率,損益累計,達成資金,達成率,DrawDwn,\r\n";
    for (int k = 1; k <= trades; ++k)
      text += std::to_string(k) + ",26/0" + std::to_string(k) + "/05,500,100,50000,買↑,26/0" + std::to_string(k) +
              "/09,520,2000,4,4.0,,,,,,,\r\n";
    return HeldSjis(text);
  }
  std::string PairFileLines(const char* capital) const {
    const int32_t pair = SayaListTable[CurSayaIndex].PairCode;
    return HeldSjis("26/12/01," + std::to_string(pair / 10000) + ",名Ａ,100," + std::to_string(pair % 10000) +
                ",名Ｂ,100," + capital + ",26/12/01,,,\r\n" +
                "行,仕掛日,Ａ株価,Ａ株数,Ａ資金,Ｂ株価,Ｂ株数,Ｂ資金,仕掛鞘,区分,Ａ損益,Ｂ損益,損益計,決裁日,\r\n");
  }

  // The window opened on its file (`file_`, there at the fill or not).
  void Open(const HeldRow& row) {
    ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
    code_ = BarArray.Owner.Code;
    const bool there = HeldReadAtTheFill(row.writer);
    switch (row.window) {
      case HeldRoad::StockBookF2:
      case HeldRoad::StockBookDown:
        SayaTeisu.RecordKind = 4;  // base B: the file 採録実行 writes
        file_ = SimSeisekiPathOf(false, code_);
        fs::remove(file_);
        if (there) velmora_test::Spit(file_, StockFileLines(1, "300000"));
        ChartItem("SymRsltGrid");
        ASSERT_TRUE(SayaSimRecordForm) << Told(dialogs_);
        ASSERT_EQ(file_, SimRecordState.FilePath);
        SayaSimRecordForm->move(100, 100);  // F2 saves at once: no first move to the left
        break;
      case HeldRoad::PairBookF2: {
        ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
        const uint8_t kind = SayaTeisu.RecordKind;
        SayaTeisu.RecordKind = 1;
        file_ = SimSeisekiPathOf(true, SimPairFileNumber(SayaListTable[CurSayaIndex].PairCode));
        SayaTeisu.RecordKind = kind;
        fs::remove(file_);
        if (there) velmora_test::Spit(file_, PairFileLines("300000"));
        ASSERT_TRUE(SayaChartForm);
        SayaChartForm->MenuItem("MenuSayaSimltn2")->trigger();
        Flush();
        ASSERT_TRUE(SayaSimRecordForm) << Told(dialogs_);
        ASSERT_TRUE(SayaSimRecordForm->Command("KindG"));  // the book turns to base G: its file read
        Flush();
        ASSERT_EQ(file_, SimRecordState.FilePath);
        SayaSimRecordForm->move(100, 100);
        break;
      }
      case HeldRoad::Memo:
        file_ = MemoPathOf(code_);
        fs::remove(file_);
        if (there) { ASSERT_TRUE(platform::WriteTextLines(file_, {"2026/12/01", "買い候補"})); }
        ChartItem("MemoShow");
        ASSERT_TRUE(MemoForm) << Told(dialogs_);
        break;
      case HeldRoad::Order:
        file_ = OrderFilePath();
        ChartItem("GenbutuBuy");
        ASSERT_TRUE(OrderForm) << Told(dialogs_);
        ASSERT_EQ(1, OrderLineCount);
        break;
    }
    dialogs_.Clear();
  }

  void Type(HeldRoad w) {
    switch (w) {
      case HeldRoad::StockBookF2:
      case HeldRoad::StockBookDown:
      case HeldRoad::PairBookF2:
        dialogs_.Input("500000");
        ReleaseOn(SayaSimRecordForm->EditSayaShikin);
        ASSERT_TRUE(SimRecordState.Typed);
        break;
      case HeldRoad::Memo:
        MemoForm->MemoText->setPlainText(QString::fromUtf8("窓で書いた行"));
        break;
      case HeldRoad::Order:
        break;  // the order window's key adds its line and saves it at once
    }
  }

  void Press(HeldRoad w) {
    switch (w) {
      case HeldRoad::StockBookF2:
      case HeldRoad::PairBookF2: {
        ASSERT_TRUE(SayaSimRecordForm);
        auto e = platform::VkToQKeyEvent(platform::VK_F2, 0);
        QApplication::sendEvent(SayaSimRecordForm->SayaSimGrid->viewport(), e.get());
        Flush();
        break;
      }
      case HeldRoad::StockBookDown:
        ChartKey(platform::VK_DOWN);
        break;
      case HeldRoad::Memo:
        ASSERT_TRUE(MemoForm);
        MemoForm->Save->trigger();
        Flush();
        break;
      case HeldRoad::Order: {
        ASSERT_TRUE(OrderForm);
        platform::GiveKeyboard(OrderForm);
        Flush();
        auto down = platform::VkToQKeyEvent(platform::VK_F3, 0, QEvent::KeyPress);
        QApplication::sendEvent(OrderForm->OrderGridView, down.get());
        auto up = platform::VkToQKeyEvent(platform::VK_F3, 0, QEvent::KeyRelease);
        if (OrderForm) QApplication::sendEvent(OrderForm->OrderGridView, up.get());
        Flush();
        break;
      }
    }
  }

  // The typing is shown by the window still (unsaved).
  bool TypingShown(HeldRoad w, int orderLines) const {
    switch (w) {
      case HeldRoad::StockBookF2:
      case HeldRoad::StockBookDown:
      case HeldRoad::PairBookF2:
        return SayaSimRecordForm && SimRecordState.Typed &&
               DelComma(Trim(SayaSimRecordForm->EditSayaShikin->text().toStdString())) == "500000";
      case HeldRoad::Memo:
        return MemoForm && MemoForm->MemoText->toPlainText().toStdString() == "窓で書いた行";
      case HeldRoad::Order:
        return OrderForm && OrderLineCount == orderLines;
    }
    return false;
  }
  // The typing is in the file.
  bool TypingSaved(HeldRoad w, const std::string& bytes) const {
    if (w == HeldRoad::Memo) return platform::SjisToUtf8(bytes).find("窓で書いた行") != std::string::npos;
    if (w == HeldRoad::Order) return platform::SplitLines(bytes).size() >= 2;
    return platform::SjisToUtf8(bytes).find("500000") != std::string::npos;
  }

  // ---- the writers

  // What another program writes there: another book, memo or order file.
  std::string Others(HeldRoad w) const {
    switch (w) {
      case HeldRoad::StockBookF2:
      case HeldRoad::StockBookDown: return StockFileLines(2, "600000");
      case HeldRoad::PairBookF2: return PairFileLines("600000");
      case HeldRoad::Memo: return HeldSjis("2026/12/02\r\nエディタで書いたメモ\r\n");
      case HeldRoad::Order: {
        const std::string line = DiskBytes(file_);
        return line + line;
      }
    }
    return {};
  }

  // The position book window: an entry of the stock bought (F9, code,
  // price, Enter in the entry window), then its 採録実行 for the stock.
  void Sairoku() {
    ASSERT_TRUE(DremaltForm);
    ASSERT_GT(BookBuy(code_, "1500"), 0) << "the entry was not stored:" << Told(dialogs_);
    ASSERT_TRUE(TamaForm);
    TamaForm->FormKeyDown(platform::VK_F8, 0);
    Flush();
    ASSERT_TRUE(TamaForm->ButtonRebataraDo->isVisible());
    TamaForm->CheckBoxHoyuIkkatu->setChecked(false);
    TamaForm->EditYobidasiCode->setText(QString::fromStdString(Code()));
    TamaForm->ButtonRebataraDo->click();
    Flush();
    ASSERT_EQ("採録終了", TamaForm->ButtonRebataraDo->text().toStdString()) << Told(dialogs_);
  }

  int32_t code_ = 0;
  std::string file_;
};

TEST_P(HeldFileChanged, TheSaveWritesOnlyOverTheFileTheWindowReadWhileItIsStillThatFile) {
  const HeldRow& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(Open(row));
  ASSERT_NO_FATAL_FAILURE(Type(row.window));
  const std::string atTheFill = DiskBytes(file_);
  ASSERT_EQ(HeldReadAtTheFill(row.writer), atTheFill != "<missing>") << file_;

  switch (row.writer) {
    case HeldWriter::None: break;
    case HeldWriter::ProgramCame:
    case HeldWriter::ProgramOver: velmora_test::Spit(file_, Others(row.window)); break;
    case HeldWriter::SairokuCame:
    case HeldWriter::SairokuOver: ASSERT_NO_FATAL_FAILURE(Sairoku()); break;
  }
  const std::string written = DiskBytes(file_);
  if (row.writer != HeldWriter::None) { ASSERT_NE(atTheFill, written) << "no one wrote the file"; }
  const int linesBefore = OrderLineCount;
  dialogs_.Clear();

  if (row.writer == HeldWriter::None) {
    ASSERT_NO_FATAL_FAILURE(Press(row.window));
    EXPECT_TRUE(TypingSaved(row.window, DiskBytes(file_))) << "the save did not go:" << Told(dialogs_);
    for (const auto& d : dialogs_.Shown()) EXPECT_NE("warning", d.kind) << d.text;
    return;
  }

  // the save refused, naming the file and saying it changed; いいえ to reading it again
  dialogs_.No();
  ASSERT_NO_FATAL_FAILURE(Press(row.window));
  const std::string told = Told(dialogs_);
  EXPECT_EQ(written, DiskBytes(file_)) << "the file was written over:" << told;
  EXPECT_TRUE(dialogs_.Saw(file_ + " は、この画面に読み込んだ後で変わったため、書き込みませんでした。")) << told;
  EXPECT_TRUE(dialogs_.Saw("今のファイルを読み込み直しますか？")) << told;
  const int typedLines = row.window == HeldRoad::Order ? linesBefore + 1 : 0;
  EXPECT_TRUE(TypingShown(row.window, typedLines)) << "the typing was not kept:" << told;

  // pressed again, はい: the window shows what is there now, writing nothing
  dialogs_.Clear();
  dialogs_.Yes();
  ASSERT_NO_FATAL_FAILURE(Press(row.window));
  EXPECT_EQ(written, DiskBytes(file_)) << "the file was written over:" << Told(dialogs_);
  switch (row.window) {
    case HeldRoad::StockBookF2:
    case HeldRoad::StockBookDown:
    case HeldRoad::PairBookF2: {
      ASSERT_TRUE(SayaSimRecordForm) << "the book went:" << Told(dialogs_);
      EXPECT_FALSE(SimRecordState.Typed);
      const std::string capital = DelComma(Trim(SayaSimRecordForm->EditSayaShikin->text().toStdString()));
      EXPECT_NE("500000", capital) << "the book shows the typing, not the file as it is now";
      if (row.window == HeldRoad::PairBookF2) {
        EXPECT_EQ("600000", capital) << "the book does not show the file as it is now";
      } else {
        int trades = 0;
        for (const std::string& l : platform::SplitLines(platform::SjisToUtf8(written)))
          if (l.find("買") != std::string::npos || l.find("売") != std::string::npos) ++trades;
        EXPECT_EQ(trades, SimRecordCount) << "the book does not show the file's trades";
      }
      break;
    }
    case HeldRoad::Memo:
      ASSERT_TRUE(MemoForm);
      EXPECT_EQ("2026/12/02\nエディタで書いたメモ", MemoForm->MemoText->toPlainText().toStdString());
      break;
    case HeldRoad::Order:
      ASSERT_TRUE(OrderForm);
      EXPECT_EQ(int(platform::SplitLines(written).size()), OrderLineCount);
      break;
  }

  // and its next save goes, over the file as it is now
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(Type(row.window));
  if (row.window == HeldRoad::StockBookDown) {
    ASSERT_NO_FATAL_FAILURE(Press(HeldRoad::StockBookF2));
  } else {
    ASSERT_NO_FATAL_FAILURE(Press(row.window));
  }
  EXPECT_TRUE(TypingSaved(row.window, DiskBytes(file_))) << "the save after reading again did not go:" << Told(dialogs_);
  if (row.window == HeldRoad::Order) {
    EXPECT_EQ(platform::SplitLines(written).size() + 1, platform::SplitLines(DiskBytes(file_)).size())
        << "the other program's lines went, or the new one is not there";
  }
}

const HeldRow kHeldRows[] = {
    {"StockBook_F2_NoOneWrote", HeldRoad::StockBookF2, HeldWriter::None},
    {"StockBook_F2_AFileCame", HeldRoad::StockBookF2, HeldWriter::ProgramCame},
    {"StockBook_F2_WrittenOver", HeldRoad::StockBookF2, HeldWriter::ProgramOver},
    {"StockBook_F2_SairokuMadeIt", HeldRoad::StockBookF2, HeldWriter::SairokuCame},
    {"StockBook_F2_SairokuWroteOver", HeldRoad::StockBookF2, HeldWriter::SairokuOver},
    {"StockBook_ChartDown_NoOneWrote", HeldRoad::StockBookDown, HeldWriter::None},
    {"StockBook_ChartDown_AFileCame", HeldRoad::StockBookDown, HeldWriter::ProgramCame},
    {"StockBook_ChartDown_WrittenOver", HeldRoad::StockBookDown, HeldWriter::ProgramOver},
    {"StockBook_ChartDown_SairokuMadeIt", HeldRoad::StockBookDown, HeldWriter::SairokuCame},
    {"PairBook_F2_NoOneWrote", HeldRoad::PairBookF2, HeldWriter::None},
    {"PairBook_F2_AFileCame", HeldRoad::PairBookF2, HeldWriter::ProgramCame},
    {"PairBook_F2_WrittenOver", HeldRoad::PairBookF2, HeldWriter::ProgramOver},
    {"Memo_NoOneWrote", HeldRoad::Memo, HeldWriter::None},
    {"Memo_AFileCame", HeldRoad::Memo, HeldWriter::ProgramCame},
    {"Memo_WrittenOver", HeldRoad::Memo, HeldWriter::ProgramOver},
    {"Order_NoOneWrote", HeldRoad::Order, HeldWriter::None},
    {"Order_WrittenOver", HeldRoad::Order, HeldWriter::ProgramOver},
};

INSTANTIATE_TEST_SUITE_P(Windows, HeldFileChanged, ::testing::ValuesIn(kHeldRows),
                         [](const ::testing::TestParamInfo<HeldRow>& i) { return std::string(i.param.name); });

}  // namespace
