// The results window and the results import window, offscreen.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FileHelpers.h"
#include "ResultsFixture.h"
#include "RecordingShell.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "platform/Pump.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/CanvasWidget.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/TextGridView.h"
#include "results/KihoImport.h"
#include "results/ui/GyosekiDispForm.h"
#include "results/ui/GyskGetForm.h"
#include "util/TextAdm.h"

namespace results_test {
namespace {

void FlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class ResultsWindowsTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RegisterResultsWindows();
    nav::Register(nav::TitleDisp, [this] { ++titles_; });
    nav::Register(nav::KabukaGrillDisp, [this] { ++priceTables_; });
    nav::Register(nav::ChartMeigaraNext, [this] {
      ++nexts_;
      nav::Call(nav::GyosekiFormRelease);  // as the chart does when it loads another code
    });
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    platform::SetEventPump(nullptr);
    ResultsTest::TearDown();
  }
  void Save(QWidget* w, const std::string& name) {
    w->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
  int titles_ = 0, priceTables_ = 0, nexts_ = 0;
};

TEST_F(ResultsWindowsTest, HomeOpensOnTheChartsStockAndViewsSwitch) {
  Select(2);
  WriteRows({Row(2023, 3, 2, 900, 90, 40, 20, 4, 500), Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)},
            {Row(2024, 3, 4, 2000, 200, 100, 40, 6, 800)});
  GyosekiClear(0, 200);
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  EXPECT_NE(f->windowTitle().toStdString().find("2001  銘柄2001"), std::string::npos);
  EXPECT_EQ(Trim(f->Model().Gyoseki.Cell(1, 100)), "24/3/31");
  EXPECT_EQ(Trim(f->Model().Renketu.Cell(1, 100)), "24/3/31");
  EXPECT_TRUE(f->GyosekiGrid->isVisible());
  EXPECT_TRUE(f->RenketuGrid->isVisible());
  Save(f, "results_window.png");

  f->TanketuBtn->click();
  EXPECT_TRUE(f->GyosekiGrid->isVisible());
  EXPECT_FALSE(f->RenketuGrid->isVisible());
  f->RenketuBtn->click();
  EXPECT_FALSE(f->GyosekiGrid->isVisible());
  EXPECT_TRUE(f->RenketuGrid->isVisible());
  EXPECT_EQ(f->RenketuGrid->y(), f->KihoGrid->y() + f->KihoGrid->height());
  f->BothBtn->click();
  EXPECT_TRUE(f->GyosekiGrid->isVisible() && f->RenketuGrid->isVisible());
  EXPECT_EQ(f->GyosekiGrid->height(), f->RenketuGrid->height());

  // The header survives a repaint.
  auto* surface = static_cast<platform::CanvasWidget*>(f->Surface);
  surface->Invalidate();
  QImage before = surface->grab().toImage();
  surface->update();
  QApplication::processEvents();
  EXPECT_EQ(surface->grab().toImage(), before);
  bool header = false;
  for (const auto& t : f->Model().Header) header = header || t.text.find("基準日") != std::string::npos;
  EXPECT_TRUE(header);

  // Esc gives the chart back; End also opens the price table.
  QTest::keyClick(f->GyosekiGrid, Qt::Key_Escape);
  FlushDeferredDeletes();
  EXPECT_FALSE(GyosekiDispForm);
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  QTest::keyClick(GyosekiDispForm.data(), Qt::Key_End);
  FlushDeferredDeletes();
  EXPECT_FALSE(GyosekiDispForm);
  EXPECT_EQ(priceTables_, 1);
}

// The window opens on the stock at the list position with that stock's data
// record, whatever record was in hand before (the chart's stock's, when the
// list position moved without the chart loading the stock): it shows that
// stock's figures and saves nothing of another stock into its record.
TEST_F(ResultsWindowsTest, TheWindowTakesItsStocksOwnDataRecord) {
  for (int32_t i : {1, 2}) {
    Select(i);
    MeigaraData.HakkoKabusu = 1000 * i;
    SaveData();
  }
  Select(1);  // 1301's record in hand, as the chart on 1301 holds it
  CurMeigaraIndex = 2;  // the list position on 2001
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  ASSERT_TRUE(GyosekiDispForm);
  EXPECT_NE(GyosekiDispForm->windowTitle().toStdString().find("2001  銘柄2001"), std::string::npos);
  EXPECT_EQ(MeigaraData.Code, 2001);
  EXPECT_EQ(MeigaraData.HakkoKabusu, 2000);
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 2000);
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 1000);
}

TEST_F(ResultsWindowsTest, NextStockReleasesTheWindowAndClearsTheBaseDate) {
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  GyosekiKijunDate = D16(2024, 1, 1);
  GyosekiDispForm->findChild<QAction*>("NextCode")->trigger();
  FlushDeferredDeletes();
  EXPECT_EQ(nexts_, 1);
  EXPECT_EQ(GyosekiKijunDate, 0);
  EXPECT_FALSE(GyosekiDispForm);
}

// A date typed into a consolidated row's 決算期 or 区分 cell through the
// window: a date that does not exist, or a text that is no whole date, is
// refused by name and nothing changes (buffer, grid, results file); a real
// date is taken. A refused 決算期 used to become 0, and the tidy then dropped
// the whole row and the file was written at once.
TEST_F(ResultsWindowsTest, TypedResultsDatesAreRefusedByName) {
  WriteRows({}, {Row(2023, 3, 2, 900, 90, 40, 20, 4, 500), Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)});
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  f->RenketuBtn->click();
  auto press = [f](int col, int row) {
    platform::TextGridView* g = f->RenketuGrid;
    g->SetTopRow(std::max(1, row - 2));
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  };
  auto resultsRows = [this] {
    uint8_t flags = 0;
    EXPECT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));
    return std::make_pair(GyosekiBuf[199], GyosekiBuf[200]);
  };

  struct Case {
    int col;            // 1 決算期, 2 区分
    const char* typed;
    bool refused;
    uint16_t stored;    // the field of results row 200 after a taken answer
  };
  const Case cases[] = {
      {1, "25/2/30", true, 0},           {1, "25/13/31", true, 0},  {1, "25/3", true, 0},
      {1, "2503", true, 0},              {1, "0", true, 0},          {1, "abc", true, 0},
      {1, "1", true, 0},                 {1, "01", true, 0},         {1, "0001", true, 0},
      {1, "24/4/30", false, D16(2024, 4, 30)}, {1, "20240331", false, D16(2024, 3, 31)},
      {2, "25/2/30", true, 0},           {2, "25/13/31", true, 0},  {2, "25/3", true, 0},
      {2, "2503", true, 0},              {2, "abc", true, 0},        {2, "1", true, 0},
      {2, "01", true, 0},                {2, "0001", true, 0},
      {2, "24/5/15", false, D16(2024, 5, 15)}, {2, "4", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.col == 1 ? "決算期 " : "区分 ") + c.typed);
    const std::string fileBefore = ResultsFileBytes();
    const auto before = resultsRows();
    const std::string cellBefore = f->Model().Renketu.Cell(c.col, 100);
    {
      velmora_test::ScriptedDialogs d;
      d.Input(c.typed);
      press(c.col, 100);
      if (c.refused) {
        ASSERT_EQ(d.Shown().size(), 2u);
        EXPECT_EQ(d.Shown()[1].kind, "warning");
        EXPECT_TRUE(d.Saw(std::string("「") + c.typed + "」は受け付けられません。"));
        EXPECT_TRUE(d.Saw(c.col == 1 ? "決算期は YYMMDD か YY/MM/DD" : "決算区分は YYMMDD か YY/MM/DD"));
      } else {
        EXPECT_EQ(d.Shown().size(), 1u);
      }
    }
    const auto after = resultsRows();
    if (c.refused) {
      EXPECT_EQ(ResultsFileBytes(), fileBefore);
      EXPECT_EQ(std::memcmp(&after.second, &before.second, sizeof after.second), 0);
      EXPECT_EQ(std::memcmp(&after.first, &before.first, sizeof after.first), 0);
      EXPECT_EQ(f->Model().Renketu.Cell(c.col, 100), cellBefore);
      EXPECT_EQ(after.second.Uriage, 1100);  // the row is still there
    } else {
      EXPECT_EQ(c.col == 1 ? after.second.Kessanki : after.second.Kubun, c.stored);
      EXPECT_EQ(after.second.Uriage, 1100);
    }
  }
}

namespace {
// A consolidated row of the results file read back: the first one with this period.
const GyosekiRecordType* StoredRow(uint16_t period) {
  uint8_t flags = 0;
  EXPECT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));
  for (int32_t i = 101; i <= 200; ++i)
    if (GyosekiBuf[i].Kessanki == period) return &GyosekiBuf[i];
  return nullptr;
}
int ShownRows(const TextGrid& g, const std::string& period) {
  int n = 0;
  for (int r = 1; r <= 100; ++r) n += Trim(g.Cell(1, r)) == period;
  return n;
}
const char kDateForm[] = "YYMMDD か YY/MM/DD で記入してください。";
}  // namespace

// A stock without results, reached with F9: a click on an empty consolidated
// row starts a new row. The clicked 決算期 is asked, then what a row needs to
// be kept (区分, 売上げ); the row is stored and shown. It used to vanish: every
// single answer made a row without a period or without sales, which the tidy
// dropped at once, without a word.
TEST_F(ResultsWindowsTest, ANewConsolidatedRowIsStartedOnAnEmptyRow) {
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  GyosekiKijunDate = 0;
  RunFlag = 1;
  f->findChild<QAction*>("RenzokuJiki")->trigger();  // F9; no base date: the walk ends on the last stock, which has no results
  QApplication::processEvents();
  ASSERT_EQ(CurMeigaraCode, 3001);
  f->RenketuBtn->click();
  auto press = [f](int col, int row) {
    platform::TextGridView* g = f->RenketuGrid;
    g->SetTopRow(std::max(1, row - 2));
    QApplication::processEvents();
    const QRect r = g->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  };
  const uint16_t period = D16(2025, 3, 31);
  {
    // an empty answer on an empty row starts nothing and asks nothing more
    const std::string fileBefore = ResultsFileBytes();
    velmora_test::ScriptedDialogs d;
    d.Input("");
    press(1, 1);
    EXPECT_EQ(d.Shown().size(), 1u);
    EXPECT_EQ(ResultsFileBytes(), fileBefore);
  }
  {
    // cancelled at the sales: nothing is kept, nothing written
    const std::string fileBefore = ResultsFileBytes();
    velmora_test::ScriptedDialogs d;
    d.Input("25/3/31").Input("4").InputCancel();
    press(1, 1);
    EXPECT_EQ(d.Shown().size(), 3u);
    EXPECT_EQ(ResultsFileBytes(), fileBefore);
    EXPECT_EQ(ShownRows(f->Model().Renketu, "25/3/31"), 0);
  }
  {
    // an empty sales answer: the window says what a row needs
    velmora_test::ScriptedDialogs d;
    d.Input("25/3/31").Input("4").Input("");
    press(1, 1);
    ASSERT_EQ(d.Shown().size(), 4u);
    EXPECT_EQ(d.Shown()[3].kind, "warning");
    EXPECT_TRUE(d.Saw("決算期と売上げ")) << d.Shown()[3].text;
    EXPECT_EQ(StoredRow(period), nullptr);
  }
  {
    velmora_test::ScriptedDialogs d;
    d.Input("25/3/31").Input("4").Input("1000");
    press(1, 1);
    ASSERT_EQ(d.Shown().size(), 3u);
    // the date prompt says the form it takes; the follow-up prompts say why they come
    EXPECT_EQ(d.Shown()[0].caption.rfind("決算期の訂正：", 0), 0u);
    EXPECT_NE(d.Shown()[0].text.find(kDateForm), std::string::npos) << d.Shown()[0].text;
    EXPECT_EQ(d.Shown()[1].caption.rfind("決算区分の訂正：", 0), 0u);
    EXPECT_NE(d.Shown()[1].text.find(kDateForm), std::string::npos) << d.Shown()[1].text;
    EXPECT_EQ(d.Shown()[2].caption.rfind("売上げの訂正：", 0), 0u);
    EXPECT_NE(d.Shown()[2].text.find("決算期と売上げ"), std::string::npos) << d.Shown()[2].text;
  }
  const GyosekiRecordType* row = StoredRow(period);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Kubun, 4);
  EXPECT_EQ(row->Uriage, 1000);
  EXPECT_EQ(ShownRows(f->Model().Renketu, "25/3/31"), 1);

  // the row stands in its period's place (the newest at the foot): the grid
  // shows it there, selected, rather than the empty row it was typed into
  int shownAt = 0;
  for (int r = 1; r <= 100; ++r)
    if (Trim(f->Model().Renketu.Cell(1, r)) == "25/3/31") shownAt = r;
  ASSERT_GT(shownAt, 1);
  EXPECT_EQ(f->RenketuGrid->Row(), shownAt);
  EXPECT_FALSE(f->RenketuGrid->CellRect(1, shownAt).isEmpty());

  // a further click edits it alone
  {
    velmora_test::ScriptedDialogs d;
    d.Input("120");
    press(5, shownAt);
    EXPECT_EQ(d.Shown().size(), 1u);
  }
  row = StoredRow(period);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Keijo, 120);
  EXPECT_EQ(row->Uriage, 1000);
}

// The window's date prompts say the form they take, and so do their refusals.
TEST_F(ResultsWindowsTest, DatePromptsSayTheFormTheyTake) {
  WriteRows({}, {Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)});
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  f->RenketuBtn->click();
  {
    velmora_test::ScriptedDialogs d;
    d.Input("25/2/30");
    f->findChild<QAction*>("KijunDateSet")->trigger();  // F8
    ASSERT_EQ(d.Shown().size(), 2u);
    EXPECT_NE(d.Shown()[0].text.find(kDateForm), std::string::npos) << d.Shown()[0].text;
    EXPECT_EQ(d.Shown()[1].kind, "warning");
    EXPECT_NE(d.Shown()[1].text.find("「25/2/30」は受け付けられません。"), std::string::npos);
    EXPECT_NE(d.Shown()[1].text.find("入力基準日は YYMMDD か YY/MM/DD"), std::string::npos) << d.Shown()[1].text;
  }
  {
    // typed in full width, as the input method types it
    velmora_test::ScriptedDialogs d;
    d.Input("２４／４／１");
    f->findChild<QAction*>("KijunDateSet")->trigger();  // F8
    EXPECT_EQ(d.Shown().size(), 1u);
    EXPECT_EQ(GyosekiKijunDate, D16(2024, 4, 1));
    GyosekiKijunDate = 0;
  }
  for (int col : {1, 2}) {
    velmora_test::ScriptedDialogs d;
    d.Input("25/2/30");
    platform::TextGridView* g = f->RenketuGrid;
    g->SetTopRow(98);
    QApplication::processEvents();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(col, 100).center());
    QApplication::processEvents();
    ASSERT_EQ(d.Shown().size(), 2u) << col;
    EXPECT_NE(d.Shown()[0].text.find(kDateForm), std::string::npos) << d.Shown()[0].text;
    EXPECT_NE(d.Shown()[1].text.find("は YYMMDD か YY/MM/DD"), std::string::npos) << d.Shown()[1].text;
  }
}

// The header line of a stock with every mark: no text is drawn over another
// ("表示保留" and "東京プライム貸借" used to share one spot). Each text has ink
// where it is placed and the gaps between them stay empty.
TEST_F(ResultsWindowsTest, HeaderLineTextsDoNotOverprint) {
  MeigaraRecordType full = Rec(1301);
  full.Jyotai = 64;  // 表示保留
  full.Torihiki = 2 | 8;
  full.Shijo = 1;
  full.GyosekiKubun = 3;
  full.Hoyu = 1 | 2 | 16;
  full.Kouho = 8;
  full.ScreenMark = 1 | 2 | 4 | 8 | 16 | 32 | 128;
  WriteMaster({full, Rec(2001), Rec(3001)});
  ASSERT_TRUE(MeigaraListLoad());
  Select(1);
  WriteRows({Row(2024, 3, 4, 1100, 110, 60, 30, 6, 700)}, {});
  ASSERT_TRUE(nav::Call(nav::GyosekiHyojiOpen));
  TGyosekiDispForm* f = GyosekiDispForm;
  ASSERT_TRUE(f);
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  auto* surface = static_cast<platform::CanvasWidget*>(f->Surface);
  surface->Invalidate();
  QApplication::processEvents();
  const QImage img = surface->grab().toImage();
  Save(f, "results_header.png");

  platform::QtCanvas measure(1, 1);
  measure.SetFontName("ＭＳ Ｐゴシック");
  measure.SetFontHeight(-15);
  const auto width = [&measure](const std::string& t) { return measure.TextWidth(t); };
  std::vector<OverlayText> line;
  for (const OverlayText& t : OverlayLayout(f->Model().Header, width))
    if (t.y == 5) line.push_back(t);
  std::string joined;
  for (const OverlayText& t : line) joined += t.text + "|";
  for (const char* part : {"表示保留|", "プライム|", "貸借|", "基準日"})
    EXPECT_NE(joined.find(part), std::string::npos) << part << " in " << joined;

  const QRgb face = img.pixel(2, 2);
  const int bottom = std::min(5 + measure.TextHeight("表"), f->KihoGrid->y());  // the grid below
  auto ink = [&](int x0, int x1) {
    int n = 0;
    for (int y = 5; y < bottom && y < img.height(); ++y)
      for (int x = std::max(0, x0); x < x1 && x < img.width(); ++x)
        if (img.pixel(x, y) != face) ++n;
    return n;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    SCOPED_TRACE(line[i].text);
    const int end = line[i].x + width(line[i].text);
    if (end > img.width()) break;  // beyond the window
    EXPECT_GT(ink(line[i].x, end), 0);
    if (i + 1 < line.size()) {
      EXPECT_GT(line[i + 1].x, end);
      EXPECT_EQ(ink(end + 1, line[i + 1].x - 1), 0) << "between " << line[i].text << " and " << line[i + 1].text;
    }
  }
}

TEST_F(ResultsWindowsTest, ImportWindowMenuAndKeys) {
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  TGyskGetForm* f = GyskGetForm;
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle().toStdString(), "業績取得");
  QAction* hidden = f->Action("Broker2KihoYomikomi");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(hidden->shortcut(), QKeySequence(Qt::Key_F6));
  {
    // The hidden item's key still runs it: its page dialog opens (cancelled here).
    velmora_test::ScriptedDialogs d;
    d.File("");
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QTest::keyClick(f, Qt::Key_F6);
    ASSERT_EQ(d.Shown().size(), 1u);
    EXPECT_EQ(d.Shown()[0].kind, "open");
  }
  f->Action("BrokerKihoDownLoad")->trigger();
  EXPECT_TRUE(f->GroupBoxBroker->isVisible());
  {
    velmora_test::ScriptedDialogs d;
    d.File("");  // the re-read dialog cancelled: nothing runs
    f->ButtonBrokerSaiYomikomi->click();
    EXPECT_FALSE(platform::FileExists(KihoReportPath()));
  }
  Save(f, "results_import_window.png");
  QTest::keyClick(f, Qt::Key_Space);
  FlushDeferredDeletes();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_EQ(titles_, 1);
}

// F3 answered No: the notice stands in its frame, 80 % of the window and
// centred, and nothing is opened. Another panel's command clears the frame.
TEST_F(ResultsWindowsTest, FreeDataNoticeDrawsItsFrame) {
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  TGyskGetForm* f = GyskGetForm;
  ASSERT_TRUE(f);
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  velmora_test::RecordingShell shell;
  velmora_test::ScriptedDialogs d;
  d.No();
  f->Action("FreeDataGyosekiDL")->trigger();
  EXPECT_TRUE(shell.opened.empty());
  const int w = static_cast<int>(0.8 * f->width()), h = static_cast<int>(0.8 * f->height());
  const int x1 = static_cast<int>((f->width() - w) * 0.5), y1 = static_cast<int>((f->height() - h) * 0.5);
  const platform::Rect r = f->Frame();
  EXPECT_EQ(r.left, x1);
  EXPECT_EQ(r.top, y1);
  EXPECT_EQ(r.right, x1 + w);
  EXPECT_EQ(r.bottom, y1 + h);
  auto* surface = static_cast<platform::CanvasWidget*>(f->Surface);
  surface->Invalidate();
  QApplication::processEvents();
  const QImage img = surface->grab().toImage();
  Save(f, "results_import_notice.png");
  auto dark = [&img](int x, int y) { return qGray(img.pixel(x, y)) < 64; };
  ASSERT_LT(y1 + 40, img.height());
  for (int x : {x1, x1 + w / 4, x1 + w / 2, x1 + w - 1}) EXPECT_TRUE(dark(x, y1)) << "top edge at " << x;
  for (int y : {y1 + 1, y1 + 20, y1 + 40}) {
    EXPECT_TRUE(dark(x1, y)) << "left edge at " << y;
    EXPECT_TRUE(dark(x1 + w - 1, y)) << "right edge at " << y;
    EXPECT_FALSE(dark(x1 + 2, y)) << "inside at " << y;
  }
  f->Action("Broker2KihoDownLoad")->trigger();
  EXPECT_EQ(f->Frame().right, 0);
}

// The hidden download items each show their broker's panel alone, where the
// window puts it; the panels' own buttons and "URL削除" do nothing and say
// nothing.
TEST_F(ResultsWindowsTest, HiddenDownloadItemsShowTheirPanelsAndTheInertButtonsStaySilent) {
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  TGyskGetForm* f = GyskGetForm;
  ASSERT_TRUE(f);
  f->show();
  velmora_test::ScriptedDialogs d;
  struct Case {
    const char* item;
    QGroupBox* shown;
    std::vector<QLineEdit*> enabled;
  };
  const Case cases[] = {
      {"Broker2KihoDownLoad", f->GroupBoxBroker2,
       {f->EditBroker2KihoURL1, f->EditBroker2KihoURL2, f->EditBroker2KihoURL3}},
      {"Broker3KihoDL", f->GroupBoxBroker3, {f->EditBroker3KihoURL1}},
      {"BrokerKihoDownLoad", f->GroupBoxBroker, {f->EditBrokerKihoURL1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(c.shown);
    QAction* a = f->Action(c.item);
    ASSERT_TRUE(a);
    a->trigger();
    for (QGroupBox* box : {f->GroupBoxBroker, f->GroupBoxBroker2, f->GroupBoxBroker3})
      EXPECT_EQ(box->isVisible(), box == c.shown) << box->objectName().toStdString();
    EXPECT_TRUE(c.shown->isEnabled());
    EXPECT_EQ(c.shown->pos(), c.shown == f->GroupBoxBroker ? QPoint(50, 15) : QPoint(150, 15));
    for (QLineEdit* e : c.enabled) EXPECT_TRUE(e->isVisible() && e->isEnabled()) << e->objectName().toStdString();
  }
  EXPECT_EQ(f->EditBroker2KihoURL2->text().toStdString(), "Broker2業績誌ＵＲＬ 暗証");
  // The address typed into the first panel stays through "URL削除".
  f->EditBrokerKihoURL1->setText("https://broker.example/kiho?code=7203");
  f->ButtonUrlSakujyo->click();
  EXPECT_EQ(f->EditBrokerKihoURL1->text().toStdString(), "https://broker.example/kiho?code=7203");
  f->Action("Broker2KihoDownLoad")->trigger();
  for (QPushButton* b : f->GroupBoxBroker2->findChildren<QPushButton*>()) b->click();
  f->Action("Broker3KihoDL")->trigger();
  for (QPushButton* b : f->GroupBoxBroker3->findChildren<QPushButton*>()) b->click();
  EXPECT_TRUE(d.Shown().empty());
  EXPECT_TRUE(f->GroupBoxBroker3->isVisible());
}

// Esc in the middle of a run: Esc is seen at the last line of the first
// stock's page (the parser pumps at a line that is no rule); that stock is
// whole and written, the run stops before the next, and the released window
// is not drawn on.
struct EscBatchPump : platform::EventPump {
  int calls = 0;
  void ProcessMessages() override {
    if (++calls == 1 && GyskGetForm) QTest::keyClick(GyskGetForm.data(), Qt::Key_Escape);
  }
  bool EscapePressed() override { return false; }
};

TEST_F(ResultsWindowsTest, EscMidImportIsSafe) {
  RunFlag = 1;
  const std::string folder = DataFolder + "texts/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  for (int code : {1301, 2001, 3001})
    ASSERT_TRUE(platform::WriteTextLines(folder + KihoTextName(code), {"会社四季報ー【" + std::to_string(code) + "】銘柄／業績誌",
                                                                       "2024年5月15日更新", "見出しでない行"}));
  ASSERT_TRUE(nav::Call(nav::GyskGetForm));
  EscBatchPump pump;
  platform::SetEventPump(&pump);
  velmora_test::ScriptedDialogs d;
  d.AllowUnexpected(true);
  d.File(folder + KihoTextName(1301));
  GyskGetForm->ButtonBrokerSaiYomikomi->click();
  FlushDeferredDeletes();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_EQ(RunFlag, 0);
  EXPECT_GT(pump.calls, 0);
  EXPECT_TRUE(platform::FileExists(folder + "退避/" + KihoTextName(1301)));
  EXPECT_TRUE(platform::FileExists(folder + KihoTextName(2001)));  // not reached
  ASSERT_TRUE(MeigaraDataLoad(1301));
  EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, D16(2024, 5, 15));
}

}  // namespace
}  // namespace results_test
