// A window that stays open beside the chart, the list or another window is
// filled for one stock and writes that stock's record, whatever moves the
// current stock and the shared records underneath it: the chart stepping on
// (↓, ↑, four digits typed), a click in the list window, the results window's
// 次銘柄 and 他銘柄, the portfolio valuing the held stocks, the spread chart
// stepping on under a leg chart, the settings window over the chart, the stock
// deleted from the list. Each window is filled on the demo data, the files are
// read before the mover, the subject moved by each mover, then the window's
// write is made; the files are read back: only the stock the window was filled
// for is written, or nothing when the mover closed the window; a stock
// deleted since gets nothing back. The order window's actions are for the
// current stock: the line added to the order file is for the stock the chart
// shows after the mover, never for the one it showed at the opening nor for
// the list position.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ChartDrive.h"
#include "StockSubject.h"
#include "WindowsRelease.h"
#include "DemoStart.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartPlan.h"
#include "chart/ChartSubject.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/CodePage.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "results/ui/GyosekiDispForm.h"
#include "settings/ui/TeisuSet.h"
#include "store/BaibaiIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "trade/ui/BaibaiForm.h"
#include "trade/ui/OrderForm.h"
#include "trade/Portfolio.h"
#include "trade/ui/PortFolioForm.h"
#include "trade/ui/SikakeForm.h"
#include "trade/ui/SimRecordForm.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::Flush;
using velmora_test::StockAt;
using velmora_test::ChartItem;

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

void KeyOnWindow(QWidget* w, int vk, uint8_t shift = 0) {
  ASSERT_TRUE(w);
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(w, down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  QApplication::sendEvent(w, up.get());
  Flush();
}

// A key typed on the chart while another window may keep the keyboard.
void KeyOnChart(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(DremaltForm);
  KeyOnWindow(DremaltForm->Surface(), vk, shift);
}


// ---- what the files hold, per stock -------------------------------------------------------

using BytesPerStock = std::map<int32_t, std::string>;

// The stock data records of the codes, as the data file holds them.
BytesPerStock DataRecords(const std::set<int32_t>& codes) {
  const std::string bytes = velmora_test::DiskBytes(MeigaraDataPath());
  BytesPerStock out;
  for (int32_t code : codes) {
    if (code < 1000 || code > 9998) continue;
    const size_t at = size_t(code - 1000) * sizeof(MeigaraDataRecordType);
    out[code] = at < bytes.size() ? bytes.substr(at, sizeof(MeigaraDataRecordType)) : "";
  }
  return out;
}

MeigaraDataRecordType StockDataRecordOf(int32_t code) {
  MeigaraDataRecordType r{};
  const std::string rec = DataRecords({code})[code];
  if (rec.size() == sizeof r) std::memcpy(static_cast<void*>(&r), rec.data(), sizeof r);
  return r;
}

// The trade-record blocks of the codes, as the trade file holds them.
BytesPerStock TradeBlocks(const std::set<int32_t>& codes) {
  const std::string bytes = velmora_test::DiskBytes(BaibaiPath());
  BytesPerStock out;
  for (int32_t code : codes) {
    if (code < 1001 || code > 9998) continue;
    const size_t at = (size_t(code - 1001) * BaibaiBlockSize + 1) * sizeof(BaibaiRecordType);
    out[code] = at < bytes.size() ? bytes.substr(at, BaibaiBlockSize * sizeof(BaibaiRecordType)) : "";
  }
  return out;
}

BaibaiRecordType TradeRecordOf(int32_t code, int k) {
  BaibaiRecordType r{};
  const std::string block = TradeBlocks({code})[code];
  if (block.size() >= size_t(k) * sizeof r) std::memcpy(static_cast<void*>(&r), block.data() + (k - 1) * sizeof r, sizeof r);
  return r;
}

// The order file's lines of the codes, per code.
BytesPerStock StockOrderLines(const std::set<int32_t>& codes) {
  BytesPerStock out;
  for (int32_t code : codes) out[code] = "";
  const std::string bytes = velmora_test::DiskBytes(OrderFilePath());
  if (bytes == "<missing>") return out;
  for (const std::string& line : platform::SplitLines(bytes)) {
    if (line.empty()) continue;
    const std::string code = Trim(OrderFileFields(platform::SjisToUtf8(line))[ordercol::Code - 1]);
    int32_t c = 0;
    if (TryStrToInt(code, c) && codes.count(c)) out[c] += line + "\n";
  }
  return out;
}

// A stock's plan record and trade block together.
BytesPerStock PlanAndTrades(const std::set<int32_t>& codes) {
  BytesPerStock out = DataRecords(codes);
  for (const auto& [code, bytes] : TradeBlocks(codes)) out[code] += "|" + bytes;
  return out;
}

std::set<int32_t> ChangedStocks(const BytesPerStock& before, const BytesPerStock& after) {
  std::set<int32_t> out;
  for (const auto& [code, bytes] : after) {
    auto it = before.find(code);
    if (it == before.end() || it->second != bytes) out.insert(code);
  }
  return out;
}

class StockWindowSubject : public velmora_test::DemoChartTest<::testing::TestWithParam<std::tuple<int, int>>> {
 public:
  void SetUp() override {
    DemoChartTest::SetUp();
    dialogs_.AllowUnexpected(true);
  }
};

// A window filled for the stock the chart shows; gives that stock.
struct StockWindow {
  const char* what;
  std::function<int32_t(StockWindowSubject&)> fill;
  std::function<bool()> open;                     // the window still stands
  std::function<void(StockWindowSubject&)> write;  // its write, made as a user makes it
  std::function<BytesPerStock(const std::set<int32_t>&)> files;
  std::function<void(int32_t subject)> written;   // what the subject's record holds after the write
  bool leg = false;                               // filled on a leg chart of the spread chart
  bool current = false;  // writes for the current stock: the stock the chart shows when the write is made
};

// What moves the subject underneath the window; gives the stock shown after.
struct Mover {
  const char* what;
  std::function<int32_t(StockWindowSubject&)> move;
  bool leg = false;      // moves a leg chart (the spread chart and the leg keys)
  bool deletes = false;  // deletes the window's stock from the list (its data record cleared)
};

// The plan window's 仕掛１: 本日, 単位株, 買; then `save` (Esc or 保存終了).
void PlanEntered(QWidget* save) {
  ASSERT_TRUE(DateKansuForm);
  QTest::mouseClick(DateKansuForm->Plan[1].DateButton, Qt::LeftButton);
  QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);
  DateKansuForm->Plan[1].Baibai[0]->setChecked(true);
  if (save) QTest::mouseClick(save, Qt::LeftButton);
  else KeyOnWindow(DateKansuForm, platform::VK_ESCAPE);
  Flush();
}

void PlanWritten(int32_t subject) {
  const MeigaraDataRecordType d = StockDataRecordOf(subject);
  EXPECT_EQ(d.Code, subject);
  EXPECT_NE(d.Shikake1Date, 0);
  EXPECT_GT(d.Shikake1Kabusu, 0);
  EXPECT_EQ(d.Shikake1Baibai, 1);
}

// The order window opened by the chart's 現物買 on the first stock, which
// takes every order action (a loan-eligible margin stock, held in cash and
// margin sold): its first line is added.
int32_t OrderWindowOpened(StockWindowSubject& t) {
  EXPECT_TRUE(MeigaraListLoad().Ok());
  const int32_t v = MeigaraList[StockAt(1)].Code;
  MasterListImage img;
  EXPECT_TRUE(img.Load().Ok());
  img.ForEach([v](MeigaraRecordType& r) {
    if (r.Code != v) return;
    r.Torihiki = 2 | 4;
    r.Hoyu = 1 | 2;
  });
  EXPECT_TRUE(img.Commit().Ok());
  t.ChartOn(StockAt(1));
  DremaltForm->MenuItem("GenbutuBuy")->trigger();
  Flush();
  EXPECT_TRUE(OrderForm) << "現物買 opened no order window";
  EXPECT_EQ(std::to_string(v), Trim(OrderGrid.Cell(ordercol::Code, OrderLineCount)));
  return v;
}

// A stock that takes every order action (a loan-eligible margin stock, held
// in cash and margin sold), in the master list and the list in hand.
void TakesEveryAction(int32_t code) {
  MasterListImage img;
  ASSERT_TRUE(img.Load().Ok());
  img.ForEach([code](MeigaraRecordType& r) {
    if (r.Code != code) return;
    r.Torihiki = 2 | 4;
    r.Hoyu = 1 | 2;
  });
  ASSERT_TRUE(img.Commit().Ok());
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) {
      MeigaraList[i].Torihiki = 2 | 4;
      MeigaraList[i].Hoyu = 1 | 2;
    }
}

StockWindow OrderAction(int n, const char* what) {
  return {
      what,
      [](StockWindowSubject& t) { return OrderWindowOpened(t); },
      [] { return bool(OrderForm); },
      [n](StockWindowSubject&) {
        // the stock the chart shows now takes the action whatever the mover did to its marks
        TakesEveryAction(ChartStockCode());
        OrderForm->Command("Action" + std::to_string(n));
        Flush();
      },
      [](const std::set<int32_t>& c) { return StockOrderLines(c); },
      [](int32_t stock) { EXPECT_EQ(std::to_string(stock), Trim(OrderGrid.Cell(ordercol::Code, OrderLineCount))); },
      false,
      true};
}

int32_t PlanWindowOpened() {
  KeyOnChart('O');
  EXPECT_TRUE(DateKansuForm);
  return DateKansuForm ? DateKansuForm->LabelCode->text().toInt() : 0;
}

const std::vector<StockWindow>& StockWindows() {
  static const std::vector<StockWindow> windows = {
      {"the plan window (O), saved with Esc",
       [](StockWindowSubject& t) {
         t.ChartOn(StockAt(1));
         return PlanWindowOpened();
       },
       [] { return bool(DateKansuForm); }, [](StockWindowSubject&) { PlanEntered(nullptr); },
       [](const std::set<int32_t>& c) { return DataRecords(c); }, PlanWritten},
      {"the plan window (O), saved with 保存終了",
       [](StockWindowSubject& t) {
         t.ChartOn(StockAt(1));
         return PlanWindowOpened();
       },
       [] { return bool(DateKansuForm); },
       [](StockWindowSubject&) { PlanEntered(DateKansuForm ? DateKansuForm->ButtonDataSet : nullptr); },
       [](const std::set<int32_t>& c) { return DataRecords(c); }, PlanWritten},
      {"the trade record window (F1), a buy's price typed",
       [](StockWindowSubject& t) {
         // the stocks the movers go to hold a buy each; the window's stock holds none
         EXPECT_TRUE(MeigaraListLoad().Ok());
         for (int32_t i : {StockAt(2), StockAt(3), StockAt(4), StockAt(5), MeigaraCount}) {
           BaibaiClear(0, BaibaiBlockSize);
           BaibaiBlock[1].Hizuke = static_cast<uint16_t>(TodayDate - 20);
           BaibaiBlock[1].Kabuka = 70000;
           BaibaiBlock[1].Kabusu = 100;
           EXPECT_TRUE(BaibaiWrite(velmora_test::StockSubject(MeigaraList[i].Code)).Ok());
         }
         t.ChartOn(StockAt(1));
         KeyOnChart(platform::VK_F1);
         EXPECT_TRUE(BaibaiForm);
         return BaibaiForm ? BaibaiForm->CodeEdit->text().toInt() : 0;
       },
       [] { return bool(BaibaiForm); },
       [](StockWindowSubject& t) {
         t.dialogs_.Input("950");
         QTest::mouseClick(BaibaiForm->Edit(1), Qt::LeftButton);
         Flush();
       },
       [](const std::set<int32_t>& c) { return TradeBlocks(c); },
       [](int32_t subject) { EXPECT_EQ(TradeRecordOf(subject, 1).Kabuka, 95000); }},
      {"the plan window of a leg chart (F1 on the spread chart, O), saved with Esc",
       [](StockWindowSubject&) {
         AppMode = 1;
         velmora_test::DemoSpreadChartOpen();
         KeyOnWindow(SayaChartForm->Surface(), platform::VK_F1);  // leg A's chart
         EXPECT_TRUE(DremaltForm);
         return DremaltForm ? PlanWindowOpened() : 0;
       },
       [] { return bool(DateKansuForm); }, [](StockWindowSubject&) { PlanEntered(nullptr); },
       [](const std::set<int32_t>& c) { return DataRecords(c); }, PlanWritten, true},
      {"the simulation window (F2) with a simulated trade, 売買転記 (F6)",
       [](StockWindowSubject& t) {
         t.ChartOn(StockAt(1));
         ChartItem("SymRsltGrid");
         EXPECT_TRUE(SayaSimRecordForm);
         // the demo's book of the stock is empty: one trade placed in the window's rows
         SimRecordRows[1] = SimRecordRowType{int32_t(TodayDate - 3), 123400, 100, 1, 0, 0};
         SimRecordCount = 1;
         return SayaSimRecordForm ? std::stoi(SimRecordState.CodeA) : 0;
       },
       [] { return SayaSimRecordForm && SayaSimRecordForm->isVisible(); },
       [](StockWindowSubject&) {
         SayaSimRecordForm->Command("DataCopy");
         Flush();
       },
       PlanAndTrades,
       [](int32_t subject) {
         EXPECT_EQ(123400, StockDataRecordOf(subject).Shikake1Kabuka);
         bool traded = false;
         for (int k = 1; k <= 5; ++k) traded |= TradeRecordOf(subject, k).Kabuka == 123400;
         EXPECT_TRUE(traded) << "no buy of 1,234 in its trade records";
       }},
      {"the plan window (O): 時価 on 仕掛２ at the fill, 時価 on 仕掛１ after the mover, 保存終了",
       [](StockWindowSubject& t) {
         t.ChartOn(StockAt(1));
         const int32_t code = PlanWindowOpened();
         if (DateKansuForm) QTest::mouseClick(DateKansuForm->Plan[2].JikaButton, Qt::LeftButton);
         Flush();
         return code;
       },
       [] { return bool(DateKansuForm); },
       [](StockWindowSubject&) {
         QTest::mouseClick(DateKansuForm->Plan[1].JikaButton, Qt::LeftButton);
         QTest::mouseClick(DateKansuForm->Plan[1].VolDown, Qt::LeftButton);
         DateKansuForm->Plan[1].Baibai[0]->setChecked(true);
         QTest::mouseClick(DateKansuForm->ButtonDataSet, Qt::LeftButton);
         Flush();
       },
       [](const std::set<int32_t>& c) { return DataRecords(c); },
       [](int32_t subject) {
         // the same day's close of its own bars, however the bars in memory moved
         const MeigaraDataRecordType d = StockDataRecordOf(subject);
         EXPECT_NE(0, d.Shikake2Kabuka);
         EXPECT_EQ(d.Shikake2Kabuka, d.Shikake1Kabuka) << "仕掛１ took another stock's close";
       }},
      OrderAction(0, "the order window (現物買 on the chart), its F3現物買"),
      OrderAction(1, "the order window (現物買 on the chart), its F4現物売"),
      OrderAction(2, "the order window (現物買 on the chart), its F5信用買"),
      OrderAction(3, "the order window (現物買 on the chart), its F6信用売"),
      OrderAction(4, "the order window (現物買 on the chart), its F7信用精算"),
  };
  return windows;
}

const std::vector<Mover>& Movers() {
  static const std::vector<Mover> movers = {
      {"chart ↓",
       [](StockWindowSubject&) {
         KeyOnChart(platform::VK_DOWN);
         return BarArray.Owner.Code;
       }},
      {"chart ↑",
       [](StockWindowSubject&) {
         KeyOnChart(platform::VK_UP);
         return BarArray.Owner.Code;
       }},
      {"four digits typed on the chart",
       [](StockWindowSubject&) {
         const int32_t other = MeigaraList[StockAt(4)].Code;
         for (char ch : std::to_string(other)) KeyOnChart(ch);
         EXPECT_EQ(other, BarArray.Owner.Code);
         return other;
       }},
      {"a click in the list window (Ctrl+L)",
       [](StockWindowSubject&) {
         DremaltForm->MenuItem("Meigaranomi")->trigger();
         Flush();
         EXPECT_TRUE(MeigaraListForm);
         if (!MeigaraListForm) return 0;
         const int32_t row = StockAt(3);
         const int32_t other = MeigaraList[row].Code;
         MeigaraListForm->MeigaraGridMouseUp(1, row, 0);
         Flush();
         EXPECT_EQ(other, BarArray.Owner.Code);
         return other;
       }},
      {"the results window's 次銘柄 (Home)",
       [](StockWindowSubject&) {
         KeyOnChart(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         if (GyosekiDispForm) GyosekiDispForm->NextCodeClick();
         Flush();
         return BarArray.Owner.Code;
       }},
      {"the results window's 他銘柄 (Home)",
       [](StockWindowSubject& t) {
         const int32_t other = MeigaraList[StockAt(5)].Code;
         KeyOnChart(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         t.dialogs_.Input(std::to_string(other));
         if (GyosekiDispForm) GyosekiDispForm->TaMeigaraClick();
         Flush();
         return BarArray.Owner.Code;
       }},
      {"the portfolio over the chart (Shift+F3): it values other held stocks through the shared records",
       [](StockWindowSubject& t) {
         const int32_t shown = BarArray.Owner.Code;
         t.Hold({MeigaraList[StockAt(2)].Code, MeigaraList[StockAt(3)].Code}, true);
         QAction* item = DremaltForm->MenuItem("PortFolio");  // F3玉帳 > ﾎﾟｰﾄﾌｫﾘｵ
         EXPECT_TRUE(item);
         if (item) item->trigger();
         Flush();
         EXPECT_TRUE(PortFolioForm) << ::testing::PrintToString(t.dialogs_.Texts());
         return shown;
       }},
      {"the spread chart stepped on (↓) under the leg chart",
       [](StockWindowSubject&) {
         EXPECT_TRUE(SayaChartForm);
         if (SayaChartForm) KeyOnWindow(SayaChartForm->Surface(), platform::VK_DOWN);
         return DremaltForm ? BarArray.Owner.Code : 0;
       },
       true},
      {"the leg chart switched to the other leg (F1)",
       [](StockWindowSubject&) {
         KeyOnChart(platform::VK_F1);
         return DremaltForm ? BarArray.Owner.Code : 0;
       },
       true},
      {"the settings window over the chart (Ctrl+T), Esc: the account in hand set to 0",
       [](StockWindowSubject&) {
         const int32_t shown = BarArray.Owner.Code;
         KeyOnChart('T', platform::ssCtrl);
         EXPECT_TRUE(TeisuSetForm);
         if (TeisuSetForm) TeisuSetForm->EscClick();
         Flush();
         return shown;
       }},
      {"Ctrl+Del on the chart (はい, はい): the stock deleted from the list",
       [](StockWindowSubject& t) {
         const int32_t shown = BarArray.Owner.Code;
         t.dialogs_.Yes().Yes();
         QAction* del = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");  // Ctrl+Del
         EXPECT_TRUE(del);
         if (del) del->trigger();
         Flush();
         EXPECT_EQ(MeigaraNotFound, MeigaraIndexSearch(shown)) << "the stock was not deleted";
         return DremaltForm ? BarArray.Owner.Code : 0;
       },
       false, true},
  };
  return movers;
}

// Each window that can stay open beside the chart, times each mover, times its write.
TEST_P(StockWindowSubject, TheWindowWritesOnlyTheStockItWasFilledFor) {
  const StockWindow& w = StockWindows()[size_t(std::get<0>(GetParam()))];
  const Mover& m = Movers()[size_t(std::get<1>(GetParam()))];
  ASSERT_EQ(w.leg, m.leg) << "a leg mover moves only a leg chart";
  SCOPED_TRACE(std::string(w.what) + " / " + m.what);
  const int32_t subject = w.fill(*this);
  if (HasFatalFailure()) return;
  ASSERT_GT(subject, 1000);
  // every stock of the list (the movers' and the held ones among them), read
  // before the mover
  std::set<int32_t> watched = {subject};
  for (int32_t i = 1; i <= MeigaraCount; ++i) watched.insert(MeigaraList[i].Code);
  const BytesPerStock beforeMover = w.files(watched);
  const int32_t moved = m.move(*this);
  if (HasFatalFailure()) return;
  // the stocks the write could take for the current one
  std::set<int32_t> candidates = {moved, BarArray.Owner.Code, int32_t(MeigaraData.Code), CurMeigaraCode,
                                  int32_t(BaibaiBlock[14].Hizuke)};
  candidates.insert(watched.begin(), watched.end());
  const BytesPerStock beforeWrite = w.files(candidates);
  const bool standing = w.open();
  dialogs_.Clear();
  if (standing) w.write(*this);
  if (HasFatalFailure()) return;
  const BytesPerStock after = w.files(candidates);
  if (m.deletes) {
    // its stock gone from the list: nothing written back into its cleared
    // record, nor anywhere else; a window still standing names it
    EXPECT_EQ(std::set<int32_t>{}, ChangedStocks(beforeWrite, after));
    EXPECT_EQ(0, StockDataRecordOf(subject).Code) << "the record of the stock deleted is not cleared";
    for (int32_t code : ChangedStocks(beforeMover, after)) EXPECT_EQ(subject, code);
    if (standing) {
      EXPECT_TRUE(dialogs_.Saw(std::to_string(subject))) << ::testing::PrintToString(dialogs_.Texts());
    }
    return;
  }
  // the mover's own writes (the chart or the results window writing the
  // stock it shows) touch only the stock shown before or after it
  for (int32_t code : ChangedStocks(beforeMover, beforeWrite))
    EXPECT_TRUE(code == subject || code == moved) << code << " written by the mover, moved to " << moved;
  if (!standing) {
    // the mover closed the window: nothing of it is written anywhere
    EXPECT_EQ(std::set<int32_t>{}, ChangedStocks(beforeWrite, after));
    return;
  }
  // the current stock's window writes for the stock the chart shows now
  const int32_t target = w.current ? ChartStockCode() : subject;
  if (w.current) {
    EXPECT_EQ(moved, target) << "the chart does not show the stock the mover went to";
  }
  EXPECT_EQ(std::set<int32_t>{target}, ChangedStocks(beforeWrite, after)) << "moved to " << moved;
  w.written(target);
}

std::string StockCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const windows[] = {"PlanEsc",         "PlanSaveButton",   "TradeRecordPrice", "LegPlanEsc",
                                        "SimTransfer",     "PlanJika",         "OrderGenbutuBuy",  "OrderGenbutuSell",
                                        "OrderSinyoBuy",   "OrderSinyoSell",   "OrderSinyoSettle"};
  static const char* const movers[] = {"ChartDown",    "ChartUp",   "TypedCode",  "ListClick",   "ResultsNext", "ResultsOther",
                                       "Portfolio",    "SpreadDown", "LegSwitch", "SettingsEsc", "StockDeleted"};
  return std::string(windows[std::get<0>(info.param)]) + "_" + movers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(BesideTheChart, StockWindowSubject,
                         ::testing::Combine(::testing::Values(0, 1, 2, 4, 5),
                                            ::testing::Values(0, 1, 2, 3, 4, 5, 6, 9, 10)),
                         StockCaseName);
INSTANTIATE_TEST_SUITE_P(BesideTheSpreadChart, StockWindowSubject,
                         ::testing::Combine(::testing::Values(3), ::testing::Range(7, 9)), StockCaseName);
// the order window's five actions, beside the chart, and the settings window over it
INSTANTIATE_TEST_SUITE_P(OrderBesideTheChart, StockWindowSubject,
                         ::testing::Combine(::testing::Range(6, 11), ::testing::Values(0, 1, 2, 3, 4, 5, 6, 9)),
                         StockCaseName);

// ---- the chart under the portfolio, and the what-if marker of another stock ----------------

using ChartUnderPortfolio = StockWindowSubject;

// With the portfolio open over the chart of a stock it does not hold, the
// chart's A and Ctrl+Del act on the stock shown or say why; nothing is
// written for another stock.
TEST_F(ChartUnderPortfolio, MarkAndDeleteOnAStockNotHeldSayWhy) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  const int32_t shown = MeigaraList[StockAt(1)].Code;
  Hold({MeigaraList[StockAt(2)].Code, MeigaraList[StockAt(3)].Code}, true);
  ChartOn(StockAt(1));
  ListTitle = "総銘柄";  // the master list in hand: the portfolio narrows it to the held stocks
  KeyOnChart(platform::VK_F3, platform::ssShift);
  ASSERT_TRUE(PortFolioForm) << ::testing::PrintToString(dialogs_.Texts());
  const std::string master = velmora_test::DiskBytes(MeigaraListPath());
  dialogs_.Clear();
  ASSERT_TRUE(CurMeigaraIndex < 1 || CurMeigaraIndex > MeigaraCount || MeigaraList[CurMeigaraIndex].Code != shown)
      << "the list in hand holds the stock shown: " << ListTitle;
  KeyOnChart('A');
  EXPECT_TRUE(dialogs_.Saw(std::to_string(shown))) << ::testing::PrintToString(dialogs_.Texts());
  dialogs_.Clear();
  QAction* del = DremaltForm->findChild<QAction*>("KobetuMeigaraSakjyoKey");  // Ctrl+Del
  ASSERT_TRUE(del);
  del->trigger();
  Flush();
  EXPECT_TRUE(dialogs_.Saw(std::to_string(shown))) << ::testing::PrintToString(dialogs_.Texts());
  EXPECT_FALSE(dialogs_.Saw("削除する銘柄がありません"));
  EXPECT_TRUE(master == velmora_test::DiskBytes(MeigaraListPath())) << "the master list was written";
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(shown, BarArray.Owner.Code);
}

// The portfolio over the chart of V values the held stocks from their own
// bars and trade records: the list position's stock, the bars, the stock
// data and the trade records in memory stay V's, and so do the values it
// shows for the held ones (the valuation of each from its own bars).
TEST_F(ChartUnderPortfolio, ThePortfolioLeavesTheChartsStockInMemory) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  const int32_t v = MeigaraList[StockAt(1)].Code;
  const int32_t h1 = MeigaraList[StockAt(2)].Code, h2 = MeigaraList[StockAt(3)].Code;
  for (int32_t code : {h1, h2}) {
    BaibaiClear(0, BaibaiBlockSize);
    BaibaiBlock[1].Hizuke = static_cast<uint16_t>(TodayDate - 20);
    BaibaiBlock[1].Kabuka = 70000;
    BaibaiBlock[1].Kabusu = 100;
    BaibaiBlock[1].Koza = 1;
    BaibaiBlock[1].Syukei = 1;
    ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(code)).Ok());
  }
  Hold({h1, h2}, true);
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  const int32_t slot = BarArray.Owner.Slot;
  ChartItem("PortFolio");  // Shift+F3
  ASSERT_TRUE(PortFolioForm) << ::testing::PrintToString(dialogs_.Texts());
  EXPECT_EQ(v, BarArray.Owner.Code);
  EXPECT_EQ(slot, BarArray.Owner.Slot);
  EXPECT_EQ(AshiType::Day, CurAshi);
  EXPECT_EQ(v, int32_t(MeigaraData.Code));
  EXPECT_EQ(v, BaibaiBlockCode());
  EXPECT_EQ(v, CurMeigaraCode);
  // both held stocks valued, each at a close of its own
  std::set<int32_t> rows;
  for (int r = 1; r < PortFolioGrid.RowCount(); ++r) {
    const std::string code = Trim(PortFolioGrid.Cell(pfcol::Code, r));
    if (!code.empty()) rows.insert(std::stoi(code));
  }
  EXPECT_EQ((std::set<int32_t>{h1, h2}), rows);
}

// Space and Esc on a stock's chart leave the what-if marker set on another
// stock alone; Esc leaves the chart.
TEST_F(ChartUnderPortfolio, SpaceAndEscLeaveAnotherStocksWhatIfMarker) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  ChartOn(StockAt(2));
  const int32_t other = MeigaraList[StockAt(1)].Code;
  TeisuRec.SimDispFlags |= 1;  // the what-if display
  PlanPanelFlags |= 1;
  SikakeMark.ShikakeDay = BarArray[990].Date;
  SikakeMark.ShikakePrice = BarArray[990].Close * 100;
  SikakeMarkCode = other;
  KeyOnChart(platform::VK_SPACE);
  EXPECT_NE(0, SikakeMark.ShikakeDay) << "Space dropped another stock's marker";
  KeyOnChart(platform::VK_ESCAPE);
  EXPECT_NE(0, SikakeMark.ShikakeDay) << "Esc dropped another stock's marker";
  EXPECT_FALSE(DremaltForm) << "Esc did not leave the chart";
}

// The chart draws a stock only with its own stock data and trade records,
// also when a road has named it as the stock in memory (as the book's entry
// window does for the stock of the entry it stored): F1 opens its records.
TEST_F(ChartUnderPortfolio, AChartNamedInMemoryReadsItsOwnRecords) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  ChartOn(StockAt(1));
  const int32_t v = MeigaraList[StockAt(1)].Code;
  const int32_t index = StockAt(3);
  const int32_t w = MeigaraList[index].Code;
  // W holds a buy; V's records are in memory
  BaibaiClear(0, BaibaiBlockSize);
  BaibaiBlock[1].Hizuke = static_cast<uint16_t>(TodayDate - 20);
  BaibaiBlock[1].Kabuka = 70000;
  BaibaiBlock[1].Kabusu = 100;
  ASSERT_TRUE(BaibaiWrite(velmora_test::StockSubject(w)).Ok());
  ASSERT_TRUE(BaibaiRead(v).Ok());
  ASSERT_EQ(v, MeigaraData.Code);
  PrevMeigaraCode = w;  // the road says W's are in memory; V's are
  CurMeigaraIndex = index;
  ChartDisp();
  Flush();
  ASSERT_TRUE(DremaltForm);
  EXPECT_EQ(w, BarArray.Owner.Code);
  EXPECT_EQ(w, MeigaraData.Code);
  EXPECT_EQ(w, BaibaiBlock[14].Hizuke);
  EXPECT_EQ(70000, BaibaiBlock[1].Kabuka);
  KeyOnChart(platform::VK_F1);
  ASSERT_TRUE(BaibaiForm);
  EXPECT_EQ(w, BaibaiForm->CodeEdit->text().toInt());
}

}  // namespace
