// The stock chart's commands write for the stock the chart shows. Other
// windows stand over the open chart and share the list position and the
// current stock's bars and records with it: the portfolio values each held
// stock through them, the order window puts its return position back when
// it closes, the list window deletes a stock from the list in hand, the
// book values the held stocks through the current stock's records, the
// results window steps the chart on to another stock, the list maker the
// chart was opened from runs its basic calculation through every stock.
// Each of them, opened over the chart on the demo data and used as a user
// uses it, is followed by one writing command of each kind typed or clicked
// on the chart; the files are read back: the write is the shown stock's, and
// no other stock's. (The chart's pair-list commands act only on a leg chart,
// which its own check of the pair guards.)
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "../../book/BookFixture.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/TamaBookFile.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "lists/ui/ListMakeForm.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "prices/Kabudisp.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "results/ui/GyosekiDispForm.h"
#include "store/FreeLineIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/OrderState.h"
#include "trade/ui/OrderForm.h"
#include "trade/ui/PortFolioForm.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::Flush;
using velmora_test::StockAt;
using velmora_test::ChartKey;
using velmora_test::ChartItem;

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// The code the list position names (the position may lie outside the list).
int32_t PositionCode() {
  return CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount ? MeigaraList[CurMeigaraIndex].Code
                                                                 : CurMeigaraCode;
}


// ---- what the files hold, per stock ------------------------------------------------------------

using PerStock = std::map<int32_t, int>;

PerStock TrendMarks() {
  MasterListImage img;
  EXPECT_TRUE(img.Load());
  PerStock out;
  img.ForEach([&out](MeigaraRecordType& r) { out[r.Code] = r.Trend & 3; });
  return out;
}

PerStock OrderLines() {
  PerStock out;
  if (!platform::FileExists(OrderFilePath())) return out;
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(OrderFilePath(), text).Ok());
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find("\r\n", p);
    if (e == std::string::npos) e = text.size();
    const std::string line = text.substr(p, e - p);
    p = e + 2;
    if (line.empty()) continue;
    const auto fields = OrderFileFields(platform::SjisToUtf8(line));
    const std::string code = Trim(fields[ordercol::Code - 1]);
    if (!code.empty()) ++out[std::stoi(code)];
  }
  return out;
}

// The free lines and memos of the stocks a command could have written for.
PerStock FreeLines(const std::set<int32_t>& codes) {
  PerStock out;
  for (int32_t code : codes) {
    EXPECT_TRUE(FreeLineLoad(code).Ok());
    int n = 0;
    for (int32_t i = 1; i <= FreeLineMax; ++i)
      if (FreeLineTable[i].DrawDate != 0) ++n;
    out[code] = n;
  }
  return out;
}

PerStock Memos(const std::set<int32_t>& codes) {
  PerStock out;
  for (int32_t code : codes) {
    std::string text;
    const platform::Result<bool> read = MemoLoad(MemoPathOf(code), text);
    out[code] = read.Ok() && read.Value() && text.find("ゲート") != std::string::npos ? 1 : 0;
  }
  return out;
}

// The daily price records of each stock (its slot's block of its price
// file), as a fingerprint: any bar written changes it.
PerStock PriceRecords(const std::set<int32_t>& codes) {
  std::map<int32_t, int32_t> slotOf;
  MasterListImage img;
  EXPECT_TRUE(img.Load());
  img.ForEach([&slotOf](MeigaraRecordType& r) { slotOf[r.Code] = r.Slot; });
  const AshiType kept = CurAshi;
  CurAshi = AshiType::Day;
  const std::string folder = KabukaFolderGet();
  const int32_t ring = KabukaRingCapacity();
  CurAshi = kept;
  PerStock out;
  for (int32_t code : codes) {
    const int32_t slot = slotOf.count(code) ? slotOf[code] : 0;
    if (slot <= 0) continue;
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(folder + KabukaFileName(AshiType::Day, code / 1000), bytes).Ok()) << code;
    // a slot's bars are records 3 .. ring + 2 of its block of ring + 1 (KabukaBarRecordNo)
    const size_t from = size_t((slot - 1) * (ring + 1) + 3) * KabukaRecordSize;
    const std::string block = from < bytes.size() ? bytes.substr(from, size_t(ring) * KabukaRecordSize) : "";
    out[code] = static_cast<int>(std::hash<std::string>{}(block) & 0x7FFFFFFF);
  }
  return out;
}

// The stocks whose count changed.
std::set<int32_t> Changed(const PerStock& before, const PerStock& after) {
  std::set<int32_t> out;
  for (const auto& [code, n] : after) {
    auto it = before.find(code);
    if ((it == before.end() ? 0 : it->second) != n) out.insert(code);
  }
  for (const auto& [code, n] : before)
    if (!after.count(code) && n != 0) out.insert(code);
  return out;
}

class ChartDrawnStock : public velmora_test::DemoChartTest<::testing::TestWithParam<std::tuple<int, int>>> {};

// A window over the chart, used as the user uses it; gives the stock the
// chart shows when it is done.
struct Window {
  const char* what;
  std::function<int32_t(ChartDrawnStock&)> use;
};

// A writing command on the chart and what it writes, read back from the files.
struct Command {
  const char* what;
  std::function<void(ChartDrawnStock&)> run;
  std::function<PerStock(const std::set<int32_t>& candidates)> files;
};

const std::vector<Window>& Windows() {
  static const std::vector<Window> windows = {
      {"the portfolio over the chart (it values the held stocks through the list position and the bars)",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         const int32_t first = MeigaraList[StockAt(1)].Code, third = MeigaraList[StockAt(3)].Code;
         t.Hold({first, third});
         t.ChartOn(StockAt(1));
         ChartKey(platform::VK_F3, platform::ssShift);
         EXPECT_TRUE(PortFolioForm);
         EXPECT_TRUE(DremaltForm && DremaltForm->isVisible());
         return first;
       }},
      {"the order window, closed after the chart moved on",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         t.ChartOn(StockAt(1));
         ChartItem("GenbutuBuy");
         EXPECT_TRUE(OrderForm);
         ChartKey(platform::VK_DOWN);
         const int32_t shown = BarArray.Owner.Code;
         EXPECT_EQ(MeigaraList[StockAt(2)].Code, shown);
         if (OrderForm) OrderForm->close();
         Flush();
         return shown;
       }},
      {"the list window, another stock deleted from the list",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         t.ChartOn(StockAt(1));
         const int32_t shown = MeigaraList[StockAt(1)].Code, gone = MeigaraList[StockAt(3)].Code;
         ChartItem("Meigaranomi");
         EXPECT_TRUE(MeigaraListForm);
         if (!MeigaraListForm) return shown;
         if (MeigaraEditEnabled != 1) MeigaraListForm->CrrctnAuthClick();
         t.dialogs_.Input(std::to_string(gone)).Yes().Yes();
         MeigaraListForm->MenuSakujyoClick();
         Flush();
         for (int32_t k = 1; k <= MeigaraCount; ++k) EXPECT_NE(gone, MeigaraList[k].Code) << "not deleted";
         // the chart keeps its stock
         EXPECT_EQ(shown, BarArray.Owner.Code);
         EXPECT_EQ(shown, PositionCode());
         return shown;
       }},
      {"the book over the chart (F3 > 玉帳: it values another held stock through the current stock's records)",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         const int32_t first = MeigaraList[StockAt(1)].Code;
         const MeigaraRecordType& held = MeigaraList[StockAt(3)];
         const std::string name = held.Name.Get();
         // one buy of the third stock in account 1
         book_test::WriteBook(TamaKirokuFolder + TamaDefaultFileName(1),
                              book_test::Header(1, TamaBookFormatDate, TodayDate, "玉帳List"),
                              {book_test::Make({.pstn = 1, .code = uint16_t(held.Code), .kind = 0,
                                                .date = TodayDate - 10, .kabuka = 50000, .kabusu = 100,
                                                .name = name.c_str()})});
         t.ChartOn(StockAt(1));
         ChartItem("TamaCho");
         EXPECT_TRUE(TamaForm);
         EXPECT_TRUE(DremaltForm && DremaltForm->isVisible());
         return first;
       }},
      {"the results window (Home), stepped on with its 次銘柄: the chart pages along",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         t.ChartOn(StockAt(1));
         ChartKey(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         if (GyosekiDispForm) GyosekiDispForm->NextCodeClick();
         Flush();
         const int32_t shown = BarArray.Owner.Code;
         EXPECT_EQ(MeigaraList[StockAt(2)].Code, shown);
         return shown;
       }},
      {"the results window (Home), another stock's code typed in its 他銘柄",
       [](ChartDrawnStock& t) -> int32_t {
         EXPECT_TRUE(MeigaraListLoad().Ok());
         t.ChartOn(StockAt(1));
         const int32_t other = MeigaraList[StockAt(3)].Code;
         ChartKey(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         t.dialogs_.Input(std::to_string(other));
         if (GyosekiDispForm) GyosekiDispForm->TaMeigaraClick();
         Flush();
         const int32_t shown = BarArray.Owner.Code;
         EXPECT_EQ(other, shown);
         return shown;
       }},
      {"the list maker the chart was opened from (F10銘柄区分, 表示銘柄リスト選択), its F3銘柄基礎計算 run after",
       [](ChartDrawnStock&) -> int32_t {
         AppMode = 0;
         VelmoraForm->MeigaraSakuseiClick();
         Flush();
         EXPECT_TRUE(ListMakeForm);
         if (!ListMakeForm) return 0;
         ListMakeForm->MenuItem("MeigaraTextoutIn")->trigger();
         Flush();
         ListMakeForm->Button("ListSelct")->click();  // 表示銘柄リスト選択: the chart on the list
         Flush();
         EXPECT_TRUE(DremaltForm);
         const int32_t shown = BarArray.Owner.Code;
         EXPECT_EQ(shown, PositionCode());
         EXPECT_TRUE(ListMakeForm && ListMakeForm->isVisible());  // it stays beside the chart
         if (!ListMakeForm) return shown;
         ListMakeForm->MenuItem("KisoCal")->trigger();
         Flush();
         EXPECT_NE(shown, PositionCode()) << "the calculation left the position on the chart's stock";
         EXPECT_TRUE(DremaltForm && DremaltForm->isVisible());
         return shown;
       }},
  };
  return windows;
}

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"list mark: A", [](ChartDrawnStock&) { ChartKey('A'); }, [](const std::set<int32_t>&) { return TrendMarks(); }},
      {"order line: 発注 > 現物買",
       [](ChartDrawnStock&) {
         ChartItem("GenbutuBuy");
         if (OrderForm) OrderForm->close();
         Flush();
       },
       [](const std::set<int32_t>&) { return OrderLines(); }},
      {"free line: drawn with the mouse",
       [](ChartDrawnStock&) {
         // the keys toggle: pressed only when off (a chart opened by another window may show them already)
         if (!(TeisuRec.ChartToolFlags & 1)) ChartKey(187);                     // free lines shown
         if (!(TeisuRec.ChartToolFlags & 4)) ChartKey(187, platform::ssShift);  // drawing
         ASSERT_TRUE(TeisuRec.ChartToolFlags & 4);
         QWidget* s = DremaltForm->Surface();
         const QPoint from(s->width() * 4 / 10, s->height() * 3 / 10), to(s->width() * 6 / 10, s->height() * 4 / 10);
         QTest::mousePress(s, Qt::LeftButton, {}, from);
         QTest::mouseMove(s, to);
         QTest::mouseRelease(s, Qt::LeftButton, {}, to);
         Flush();
       },
       [](const std::set<int32_t>& codes) { return FreeLines(codes); }},
      {"memo: Insﾒﾓ, written and saved",
       [](ChartDrawnStock&) {
         ChartItem("MemoShow");
         ASSERT_TRUE(MemoForm);
         MemoForm->MemoText->setPlainText(QString::fromUtf8("ゲート"));
         MemoForm->SaveClick();
         Flush();
         if (MemoForm) MemoForm->ExitmemoClick();
         Flush();
       },
       [](const std::set<int32_t>& codes) { return Memos(codes); }},
      {"price correction: End, F1, the close of the newest bar corrected in the price grid",
       [](ChartDrawnStock& t) {
         TeisuRec.KabukaHyojiJun = 1;  // the newest bars first
         ChartKey(platform::VK_END);
         TKabukaGrillDispForm* f = KabukaGrillDispForm;
         ASSERT_TRUE(f);
         if (KabukaCrrctnAllowed != 1) QTest::keyClick(f->KabukaGrid, Qt::Key_F1);
         ASSERT_EQ(1, KabukaCrrctnAllowed);
         // the close (column 5) of the first row that shows a bar, one yen up
         QModelIndex cell;
         QString digits;
         for (int r = 0; r < f->KabukaGrid->rowCount() && digits.isEmpty(); ++r) {
           cell = f->KabukaGrid->model()->index(r, 5);
           for (QChar ch : cell.data().toString())
             if (ch.isDigit()) digits += ch;
         }
         ASSERT_FALSE(digits.isEmpty()) << "no close in the price grid";
         t.dialogs_.Input(std::to_string(digits.toInt() + 1));
         QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, f->KabukaGrid->visualRect(cell).center());
         Flush();
         if (KabukaGrillDispForm) KabukaGrillDispForm->close();  // the chart reads the corrected bars again
         Flush();
       },
       [](const std::set<int32_t>& codes) { return PriceRecords(codes); }},
  };
  return commands;
}

// Each window that can stand over the chart, times each kind of write.
TEST_P(ChartDrawnStock, TheWriteOfAChartCommandIsForTheStockTheChartShows) {
  const Window& w = Windows()[size_t(std::get<0>(GetParam()))];
  const Command& c = Commands()[size_t(std::get<1>(GetParam()))];
  SCOPED_TRACE(std::string(w.what) + " / " + c.what);
  const int32_t shown = w.use(*this);
  if (HasFatalFailure()) return;
  // the stocks the command could take for the current one
  const std::set<int32_t> candidates = {shown, PositionCode(), BarArray.Owner.Code, MeigaraData.Code};
  const PerStock before = c.files(candidates);
  c.run(*this);
  if (HasFatalFailure()) return;
  const PerStock after = c.files(candidates);
  EXPECT_EQ(std::set<int32_t>{shown}, Changed(before, after));
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(shown, BarArray.Owner.Code) << "the chart shows another stock than the one written for";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const windows[] = {"Portfolio",   "OrderWindowClosed",  "ListWindowDelete", "Book",
                                        "ResultsNext", "ResultsOtherStock", "ListMakerKisoCalc"};
  static const char* const writes[] = {"ListMark", "OrderLine", "FreeLine", "Memo", "PriceCorrection"};
  return std::string(windows[std::get<0>(info.param)]) + "_" + writes[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AboveTheChart, ChartDrawnStock,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Range(0, 5)), CaseName);

}  // namespace
