// The windows that stay open beside the chart write only what they show.
// Each is filled for one stock (or, the list window, for the list it drew),
// then something the user does elsewhere moves what the program holds as
// current underneath it: the chart steps on (↓ or ↑), the portfolio puts the
// held list in hand, the book or the list window opens another stock's chart,
// a code is typed on the chart, the results window picks another stock, the
// enlarged price view steps to the next stock, the settings window is opened
// and left, the data folder is changed. Then the window's own write runs as
// the user runs it, and the files are read back from disk: the write went to
// the record the window shows, or it was refused saying why; no other
// stock's record changed, and none in a folder the window was not filled
// from. A write that ran and was not refused wrote the record it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "WindowsRelease.h"
#include "../../book/BookFixture.h"
#include "DemoStart.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/ListState.h"
#include "app/Navigator.h"
#include "book/TamaBookFile.h"
#include "book/TamaState.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartDrawnRecord.h"
#include "chart/ui/Dremalt.h"
#include "frame/MemoCore.h"
#include "frame/ui/Memo.h"
#include "frame/ui/Velmora.h"
#include "lists/MasterList.h"
#include "lists/MeigaraList.h"
#include "lists/ui/MeigaraListForm.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "prices/Kabudisp.h"
#include "prices/ui/KabukaGrillDispForm.h"
#include "prices/ui/KabukaKakudaiDispForm.h"
#include "results/ui/GyosekiDispForm.h"
#include "settings/ui/TeisuSet.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "trade/ui/PortFolioForm.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::Flush;
using velmora_test::StockAt;
using velmora_test::ChartKey;
using velmora_test::ChartItem;

using velmora_test::ScriptedDialogs;
using velmora_test::TempDir;

// A click on a cell of a text grid, as the mouse gives it.
void GridClick(platform::TextGridView* v, int col, int row) {
  ASSERT_TRUE(v);
  const QRect r = v->CellRect(col, row);
  ASSERT_FALSE(r.isEmpty()) << "cell " << col << "," << row << " not shown";
  const QPoint at = r.center(), global = v->viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(v->viewport(), &release);
  Flush();
}


// ---- the dialogs: answered by what they ask ------------------------------------------------------

// Every question is answered from its caption; messages are kept.
class Answers : public platform::DialogService {
 public:
  std::map<std::string, std::function<std::string(const std::string& def)>> byCaption;  // caption prefix
  std::vector<std::string> told;

  platform::DialogResult ConfirmYesNo(const std::string&, const std::string&, platform::DialogPos) override {
    return platform::DialogResult::Yes;
  }
  platform::DialogResult ConfirmYesNoCancel(const std::string&, const std::string&, platform::DialogPos) override {
    return platform::DialogResult::Yes;
  }
  void Information(const std::string& text, const std::string&, platform::DialogPos) override { told.push_back(text); }
  void Warning(const std::string& text, const std::string&, platform::DialogPos) override { told.push_back(text); }
  std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& def) override {
    return InputQuery(caption, prompt, def).value_or(def);
  }
  std::optional<std::string> InputQuery(const std::string& caption, const std::string&,
                                        const std::string& def) override {
    for (const auto& [prefix, answer] : byCaption)
      if (caption.compare(0, prefix.size(), prefix) == 0) return answer(def);
    told.push_back("unanswered: " + caption);
    return std::nullopt;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  bool Told(const std::string& fragment) const {
    for (const std::string& t : told)
      if (t.find(fragment) != std::string::npos) return true;
    return false;
  }
};

// ---- what the files hold, per stock, in each folder --------------------------------------------

using PrintsPerStock = std::map<int32_t, size_t>;  // folder number x 100000 + code -> fingerprint of its bytes

size_t Print(const std::string& bytes) { return std::hash<std::string>{}(bytes); }

std::string Slice(const std::string& bytes, size_t from, size_t n) {
  return from < bytes.size() ? bytes.substr(from, n) : std::string();
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  if (platform::FileExists(path)) {
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes).Ok()) << path;
  }
  return bytes;
}

// What `pick` takes of each stock of the master list of the data folder in use.
PrintsPerStock EachStock(const std::function<std::string(const MeigaraRecordType&)>& pick) {
  MasterListImage img;
  EXPECT_TRUE(img.Load());
  PrintsPerStock out;
  img.ForEach([&](MeigaraRecordType& r) {
    if (r.Code > 1000 && r.Code < 9999) out[r.Code] = Print(pick(r));
  });
  return out;
}

// A stock's 200 result rows (the slot's block of its results file).
PrintsPerStock ResultRows() {
  std::map<int32_t, std::string> files;
  return EachStock([&files](const MeigaraRecordType& r) {
    const int32_t group = r.Code / 1000;
    if (!files.count(group)) files[group] = FileBytes(GyosekiFilePath(group));
    return Slice(files[group], size_t((r.Slot - 1) * 201 + 3) * sizeof(GyosekiRecordType),
                 200 * sizeof(GyosekiRecordType));
  });
}

PrintsPerStock StockDataRecords() {
  const std::string file = FileBytes(MeigaraDataPath());
  return EachStock([&file](const MeigaraRecordType& r) {
    return Slice(file, size_t(r.Code - 1000) * sizeof(MeigaraDataRecordType), sizeof(MeigaraDataRecordType));
  });
}

PrintsPerStock StockListRecords() {
  return EachStock([](const MeigaraRecordType& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); });
}

PrintsPerStock MemoFiles() {
  return EachStock([](const MeigaraRecordType& r) { return FileBytes(MemoPathOf(r.Code)); });
}

// The daily bars of each stock (its slot's block of its price file).
PrintsPerStock DailyBars() {
  const AshiType kept = CurAshi;
  CurAshi = AshiType::Day;
  const std::string folder = KabukaFolderGet();
  const int32_t ring = KabukaRingCapacity();
  CurAshi = kept;
  std::map<int32_t, std::string> files;
  return EachStock([&](const MeigaraRecordType& r) {
    const int32_t group = r.Code / 1000;
    if (!files.count(group)) files[group] = FileBytes(folder + KabukaFileName(AshiType::Day, group));
    // a slot's bars are records 3 .. ring + 2 of its block of ring + 1
    return Slice(files[group], size_t((r.Slot - 1) * (ring + 1) + 3) * KabukaRecordSize,
                 size_t(ring) * KabukaRecordSize);
  });
}

// The stocks whose fingerprint changed (folder number x 100000 + code).
std::set<int32_t> ChangedViews(const PrintsPerStock& before, const PrintsPerStock& after) {
  std::set<int32_t> out;
  for (const auto& [key, print] : after) {
    auto it = before.find(key);
    if (it == before.end() || it->second != print) out.insert(key);
  }
  for (const auto& [key, print] : before)
    if (!after.count(key)) out.insert(key);
  return out;
}

// ---- the fixture -------------------------------------------------------------------------------

class ViewWindowSubject : public velmora_test::DemoChartTest<::testing::TestWithParam<std::tuple<int, int>>> {
 public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DemoChartTest::SetUp());
    folders_ = {DataFolder};
    platform::SetDialogService(&answers_);
    ASSERT_TRUE(MeigaraListLoad().Ok());
    for (int n = 1; n <= 16; ++n) stocks_.push_back(MeigaraList[StockAt(n)].Code);
    listRow_ = StockAt(2);
    ASSERT_NO_FATAL_FAILURE(ResultsWrite());
    // Twelve stocks held, neither the chart's nor the one of the list window's
    // row: the held list is another list, longer than that row.
    ASSERT_NO_FATAL_FAILURE(Hold(std::set<int32_t>(stocks_.begin() + 2, stocks_.begin() + 14)));
    ASSERT_TRUE(MeigaraListLoad().Ok());
    // one buy of the fourth stock in account 1
    const MeigaraRecordType& held = MeigaraList[StockAt(4)];
    const std::string name = held.Name.Get();
    ASSERT_NO_FATAL_FAILURE(book_test::WriteBook(
        TamaKirokuFolder + TamaDefaultFileName(1), book_test::Header(1, TamaBookFormatDate, TodayDate, "玉帳List"),
        {book_test::Make({.pstn = 1, .code = uint16_t(held.Code), .kind = 0, .date = TodayDate - 10,
                          .kabuka = 50000, .kabusu = 100, .name = name.c_str()})}));
    // the answers of the writes and of the movers
    answers_.byCaption = {
        {"売上げの入力：", [](const std::string&) { return std::string("98765"); }},
        {"経常利益の入力：", [](const std::string&) { return std::string("8765"); }},
        {"利益の入力：", [](const std::string&) { return std::string("4321"); }},
        {"一株益の入力：", [](const std::string&) { return std::string("55.5"); }},
        {"配当の入力：", [](const std::string&) { return std::string("12"); }},
        {"一株資産の入力：", [](const std::string&) { return std::string("777"); }},
        {"発行株数の訂正：", [](const std::string&) { return std::string("424242"); }},
        {"株価訂正", [](const std::string& def) { return std::to_string(std::stoi(def) + 1); }},
        {"個別銘柄", [this](const std::string&) { return std::to_string(stocks_[5]); }},
    };
  }
  void TearDown() override {
    DemoChartTest::TearDown();
    platform::SetDialogService(&dialogs_);
  }

  // Two settled terms for each of the first twelve stocks, so that F6 当期
  // has a newest period to enter the current term of.
  void ResultsWrite() {
    for (int n = 1; n <= 12; ++n) {
      const MeigaraRecordType& e = MeigaraList[StockAt(n)];
      uint8_t flags = 0;
      ASSERT_TRUE(GyosekiRead(e.Code, e.Slot, flags).Ok());  // the stock's rows in hand, emptied
      GyosekiClear(0, 100);
      GyosekiClear(101, 200);
      for (int k = 0; k < 2; ++k) {
        GyosekiRecordType& r = GyosekiBuf[99 + k];
        r.Kessanki = static_cast<uint16_t>(EncodeDay(2025 + k, 3, 31));
        r.Kubun = k == 0 ? 2 : 4;
        r.Uriage = 10000 + 100 * n + k;
        r.Keijo = 1000 + n;
        r.Rieki = 500 + n;
        r.Eps = 20.0f + float(n);
        r.Haitou = 5.0f;
        r.Bps = 600 + n;
      }
      store::SubjectHolder stock;  // the stock of this step
      stock.FillStock(e.Code, e.Slot);
      platform::Transaction tx;
      ASSERT_TRUE(GyosekiWrite(stock.Subject()).Ok());
      ASSERT_TRUE(tx.Commit().Ok());
    }
  }


  // The fingerprints of every folder the test has used.
  PrintsPerStock Across(const std::function<PrintsPerStock()>& files) {
    const std::string inUse = DataFolder;
    PrintsPerStock out;
    for (size_t f = 0; f < folders_.size(); ++f) {
      SetDataFolder(folders_[f]);
      for (const auto& [code, print] : files()) out[int32_t(f) * 100000 + code] = print;
    }
    SetDataFolder(inUse);
    return out;
  }

  TempDir other_;
  Answers answers_;
  std::vector<std::string> folders_;  // [0] the demo folder, [1] the one changed to
  std::vector<int32_t> stocks_;       // the first sixteen stocks of the master list
  int32_t listRow_ = 0;               // the list window's row the write acts on (the second stock's)
  bool folderLeft_ = false;           // the data folder was changed after the window was filled
};

// A window beside the chart, filled for the chart's stock: `open` gives the
// code the write must land on (the stock it shows, the code drawn in the row
// the write acts on), `write` runs its write when the window is still there
// (false: the window was gone, nothing ran), `files` reads back what the
// write may change.
struct ViewWindow {
  const char* what;
  std::function<int32_t(ViewWindowSubject&)> open;
  std::function<bool(ViewWindowSubject&)> write;
  std::vector<std::function<PrintsPerStock()>> files;
  // Besides the files: what the window's command shows afterwards (the list
  // window's code click opens a chart).
  std::function<void(ViewWindowSubject&, int32_t shown, int32_t chartBefore)> shows;
  // The chart's own command: it writes the stock the chart shows when the
  // command runs (the one it drew last), wherever the movers moved it.
  bool chart = false;
};

struct ViewMover {
  const char* what;
  std::function<void(ViewWindowSubject&)> move;
};

const std::vector<ViewWindow>& ViewWindows() {
  static const std::vector<ViewWindow> windows = {
      {"the results window (Home): F6 当期 and its six answers",
       [](ViewWindowSubject&) -> int32_t {
         ChartKey(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         return BarArray.Owner.Code;
       },
       [](ViewWindowSubject&) {
         if (!GyosekiDispForm || GyosekiDispForm->Releasing()) return false;
         GyosekiDispForm->ToukiGyosekiClick();
         Flush();
         return true;
       },
       {ResultRows, StockDataRecords, StockListRecords},
       nullptr},
      {"the results window (Home): a click on the summary's 発行株数",
       [](ViewWindowSubject&) -> int32_t {
         ChartKey(platform::VK_HOME);
         EXPECT_TRUE(GyosekiDispForm);
         return BarArray.Owner.Code;
       },
       [](ViewWindowSubject&) {
         if (!GyosekiDispForm || GyosekiDispForm->Releasing() || !GyosekiDispForm->isVisible()) return false;
         GridClick(GyosekiDispForm->KihoGrid, 1, 1);
         return true;
       },
       {ResultRows, StockDataRecords, StockListRecords},
       nullptr},
      {"the memo (Insﾒﾓ): written, then F2:Save",
       [](ViewWindowSubject&) -> int32_t {
         ChartItem("MemoShow");
         EXPECT_TRUE(MemoForm);
         if (MemoForm) MemoForm->MemoText->setPlainText(QString::fromUtf8("ゲート"));
         return BarArray.Owner.Code;
       },
       [](ViewWindowSubject&) {
         if (!MemoForm) return false;
         MemoForm->SaveClick();
         Flush();
         return true;
       },
       {MemoFiles},
       nullptr},
      {"the price grid (End, F1): the newest close corrected",
       [](ViewWindowSubject&) -> int32_t {
         TeisuRec.KabukaHyojiJun = 1;  // the newest bars first
         ChartKey(platform::VK_END);
         EXPECT_TRUE(KabukaGrillDispForm);
         if (!KabukaGrillDispForm) return 0;
         if (KabukaCrrctnAllowed != 1) KabukaGrillDispForm->KabukaCrrctnAuthClick();
         return KabukaGrillDispForm->Grid().MeigaraCode();
       },
       [](ViewWindowSubject&) {
         TKabukaGrillDispForm* f = KabukaGrillDispForm;
         if (!f || !f->isVisible()) return false;
         // the close (column 5) of the first row that shows one, as the grid shows it now
         for (int r = 0; r < f->KabukaGrid->rowCount(); ++r) {
           const QModelIndex cell = f->KabukaGrid->model()->index(r, 5);
           if (cell.data().toString().trimmed().isEmpty()) continue;
           QTest::mouseClick(f->KabukaGrid->viewport(), Qt::LeftButton, {}, f->KabukaGrid->visualRect(cell).center());
           break;
         }
         Flush();
         return true;
       },
       {DailyBars},
       nullptr},
      {"the list window (L L, F2登録修正可能): a click on a row's 市場",
       [](ViewWindowSubject& t) -> int32_t {
         ChartItem("Meigaranomi");
         EXPECT_TRUE(MeigaraListForm);
         if (!MeigaraListForm) return 0;
         if (MeigaraEditEnabled != 1) MeigaraListForm->CrrctnAuthClick();
         return std::stoi(Trim(MeigaraGrid.Cell(1, t.listRow_)));
       },
       [](ViewWindowSubject& t) {
         if (!MeigaraListForm || !MeigaraListForm->isVisible()) return false;
         GridClick(MeigaraListForm->Grid(), 5, t.listRow_);
         return true;
       },
       {StockListRecords},
       nullptr},
      {"the list window (L L): a click on a row's code opens its chart",
       [](ViewWindowSubject& t) -> int32_t {
         ChartItem("Meigaranomi");
         EXPECT_TRUE(MeigaraListForm);
         if (!MeigaraListForm) return 0;
         return std::stoi(Trim(MeigaraGrid.Cell(1, t.listRow_)));
       },
       [](ViewWindowSubject& t) {
         if (!MeigaraListForm || !MeigaraListForm->isVisible()) return false;
         GridClick(MeigaraListForm->Grid(), 1, t.listRow_);
         return true;
       },
       {},
       [](ViewWindowSubject&, int32_t shown, int32_t chartBefore) {
         // the code drawn in the row, or nothing opened
         ASSERT_TRUE(DremaltForm);
         EXPECT_TRUE(BarArray.Owner.Code == shown || BarArray.Owner.Code == chartBefore)
             << "the chart shows " << BarArray.Owner.Code << ", the row " << shown;
       }},
      {"the chart's A: the trend mark of the stock it shows",
       [](ViewWindowSubject&) -> int32_t { return BarArray.Owner.Code; },
       [](ViewWindowSubject&) {
         if (!DremaltForm) return false;
         ChartKey('A');
         return true;
       },
       {StockListRecords},
       nullptr,
       true},
  };
  return windows;
}

const std::vector<ViewMover>& ViewMovers() {
  static const std::vector<ViewMover> movers = {
      {"nothing moves", [](ViewWindowSubject&) {}},
      {"the chart steps to the next stock (↓)", [](ViewWindowSubject&) { ChartKey(platform::VK_DOWN); }},
      {"the portfolio opened over the chart (Shift+F3: the held list in hand)",
       [](ViewWindowSubject&) {
         ChartItem("PortFolio");  // Shift+F3
         EXPECT_TRUE(PortFolioForm);
         EXPECT_EQ("保有銘柄", ListTitle);
       }},
      {"the held list put in hand on the chart (L H)",
       [](ViewWindowSubject&) {
         ChartKey('L');
         ChartKey('H');
         EXPECT_EQ("保有銘柄", ListTitle);
       }},
      {"the book over the chart, its row's chart",
       [](ViewWindowSubject& t) {
         ChartItem("TamaCho");
         ASSERT_TRUE(TamaForm);
         int row = 0;
         for (int r = 1; r < TamaGrid.RowCount() && row == 0; ++r)
           if (Trim(TamaGrid.Cell(tamacol::Code, r)) == std::to_string(t.stocks_[3])) row = r;
         ASSERT_GT(row, 0);
         TamaForm->TamaGridMouseDown(tamacol::Name, row);
         Flush();
       }},
      {"the list window's click on another row's code",
       [](ViewWindowSubject&) {
         if (!MeigaraListForm) ChartItem("Meigaranomi");
         ASSERT_TRUE(MeigaraListForm);
         if (MeigaraEditEnabled == 1) MeigaraListForm->CrrctnAuthClick();  // a code click opens the chart
         GridClick(MeigaraListForm->Grid(), 1, StockAt(3));
       }},
      {"a code typed on the chart",
       [](ViewWindowSubject& t) {
         ASSERT_TRUE(DremaltForm);
         for (char c : std::to_string(t.stocks_[5])) ChartKey(c);
       }},
      {"the results window's F4:他銘柄",
       [](ViewWindowSubject&) {
         if (!GyosekiDispForm || GyosekiDispForm->Releasing()) ChartKey(platform::VK_HOME);
         ASSERT_TRUE(GyosekiDispForm);
         GyosekiDispForm->TaMeigaraClick();
         Flush();
       }},
      {"the enlarged price view's F4次銘柄 (price grid End, F5)",
       [](ViewWindowSubject&) {
         if (!KabukaGrillDispForm || !KabukaGrillDispForm->isVisible()) ChartKey(platform::VK_END);
         ASSERT_TRUE(KabukaGrillDispForm);
         KabukaGrillDispForm->KakudaiClick();
         Flush();
         ASSERT_TRUE(KabukaKakudaiDispForm);
         KabukaKakudaiDispForm->NextMeigaraClick();
         Flush();
       }},
      {"the data folder changed to a copy of it",
       [](ViewWindowSubject& t) {
         namespace fs = std::filesystem;
         const std::string to = t.other_.path() + "/";
         std::error_code ec;
         fs::copy(fs::path(t.folders_[0]), fs::path(to),
                  fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
         ASSERT_FALSE(ec) << ec.message();
         SetDataFolder(to);
         QDir::setCurrent(QString::fromStdString(to));
         ASSERT_TRUE(MeigaraListLoad().Ok());
         t.folders_.push_back(DataFolder);
         t.folderLeft_ = true;
       }},
      {"the chart steps to the previous stock (↑)", [](ViewWindowSubject&) { ChartKey(platform::VK_UP); }},
      {"the settings window opened over the chart (Ctrl+T) and left (Esc)",
       [](ViewWindowSubject&) {
         ChartKey('T', platform::ssCtrl);
         ASSERT_TRUE(TeisuSetForm);
         TeisuSetForm->EscClick();
         Flush();
       }},
  };
  return movers;
}

// Each window beside the chart, each thing that moves the current stock or
// list underneath it, then the window's write, read back from the files.
TEST_P(ViewWindowSubject, AWindowWritesOnlyTheRecordItShows) {
  const ViewWindow& w = ViewWindows()[size_t(std::get<0>(GetParam()))];
  const ViewMover& m = ViewMovers()[size_t(std::get<1>(GetParam()))];
  SCOPED_TRACE(std::string(w.what) + " / " + m.what);
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  const int32_t shown = w.open(*this);
  if (HasFatalFailure()) return;
  ASSERT_NE(0, shown);
  m.move(*this);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(DremaltForm);
  const int32_t chartBefore = BarArray.Owner.Code;
  const int32_t target = w.chart ? ChartDrawn.Code : shown;
  std::vector<PrintsPerStock> before;
  for (const auto& files : w.files) before.push_back(Across(files));
  const size_t toldBefore = answers_.told.size();
  const bool ran = w.write(*this);
  if (HasFatalFailure()) return;
  // what the user was told by the write (a refusal says why)
  std::string told;
  for (size_t k = toldBefore; k < answers_.told.size(); ++k) told += " [" + answers_.told[k] + "]";
  std::set<int32_t> changed;
  for (size_t k = 0; k < w.files.size(); ++k)
    for (int32_t key : ChangedViews(before[k], Across(w.files[k]))) changed.insert(key);
  if (folderLeft_) {
    // filled from a folder the program has left: nothing written, in either folder
    EXPECT_EQ(std::set<int32_t>{}, changed);
  } else if (std::get<1>(GetParam()) == 0 && !w.files.empty()) {
    EXPECT_EQ(std::set<int32_t>{target}, changed) << "the write did not happen;" << told;
  } else {
    for (int32_t key : changed) EXPECT_EQ(target, key) << "a record of another stock was written";
    // the write ran: it wrote the record shown, or the user was told why not
    if (ran && !w.files.empty() && told.empty()) {
      EXPECT_EQ(std::set<int32_t>{target}, changed) << "the write did not happen, and nothing was said";
    }
  }
  if (w.shows) w.shows(*this, shown, chartBefore);
}

std::string ViewCaseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
  static const char* const windows[] = {"ResultsTouki", "ResultsKiho", "Memo",
                                        "PriceGrid",    "ListMarket",  "ListCode", "ChartTrendMark"};
  static const char* const movers[] = {"None",      "ChartDown",         "Portfolio",   "HeldList",
                                       "BookRow",   "ListClick",         "TypedCode",   "ResultsOtherStock",
                                       "KakudaiNext", "FolderChange",      "ChartUp",     "SettingsEsc"};
  return std::string(windows[std::get<0>(info.param)]) + "_" + movers[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(BesideTheChart, ViewWindowSubject,
                         ::testing::Combine(::testing::Range(0, 7), ::testing::Range(0, 12)), ViewCaseName);

}  // namespace
