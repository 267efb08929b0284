// The time-series window: its modes from the price window's menu, the code
// prompts, the synthesis run with its return to the chart, and the exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "SeriesFixture.h"
#include "TempDir.h"
#include "TextProbe.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "chart/ChartLin.h"
#include "prices/ui/KabukaGtForm.h"
#include "prices/KabukaJikeiretsu.h"
#include "prices/ui/KabukaJikeiretsuForm.h"
#include "store/TeisuIO.h"

using namespace series_test;

namespace {

class SeriesFormTest : public prices_test::PriceStoreTest {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {1332, 3, "白浜水産"}, {1380, 4, "秋川牧園"}});
    WriteHeader(Day(2024, 6, 28), 1000, 1000, 1000, 100);
    platform::SetFixedClock(Day(2024, 7, 1), 10, 0);
    nav::Register(nav::TitleDisp, [this] { ++titles; });
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    PriceStoreTest::TearDown();
  }
  QAction* MenuAction(const char* name) {
    for (QAction* a : KabuGetForm->menuBar()->findChildren<QAction*>())
      if (a->objectName() == name) return a;
    return nullptr;
  }
  void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  int titles = 0;
};

TEST_F(SeriesFormTest, EveryModeFromThePriceWindowMenu) {
  const struct {
    const char* action;
    QGroupBox* TKabukaJikeiretuForm::*box;
    QPoint at;
  } modes[] = {{"GouseiAshiMake", &TKabukaJikeiretuForm::GroupBoxGouseAshiMake, {100, 200}},
               {"YahooKabukaRead", &TKabukaJikeiretuForm::GroupBoxJikeiretuKabukaRead, {100, 100}},
               {"YahooJikeiretuKabuka", &TKabukaJikeiretuForm::GroupBoxJikeiretu, {100, 100}},
               {"YahooFileTougou", &TKabukaJikeiretuForm::GroupBoxDLFileTougou, {130, 300}},
               {"YahooSinyouZannJikeiretuSyutoku", &TKabukaJikeiretuForm::GroupBoxJikeiretuSinyoZan, {100, 100}}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.action);
    KabukaShutokuStart();
    ASSERT_NE(KabuGetForm, nullptr);
    QAction* a = MenuAction(m.action);
    ASSERT_NE(a, nullptr);
    a->trigger();
    Settle();
    ASSERT_NE(KabukaJikeiretuForm, nullptr);
    EXPECT_EQ(KabuGetForm, nullptr);  // the time-series window takes its place
    QGroupBox* box = KabukaJikeiretuForm->*m.box;
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->pos(), m.at);
    int shown = 0;
    for (QGroupBox* b : KabukaJikeiretuForm->findChildren<QGroupBox*>()) shown += b->isVisible() && b->parent() == KabukaJikeiretuForm->Canvas();
    EXPECT_EQ(shown, 1);
    // Its exit brings the title screen and the price window back.
    KabukaJikeiretuForm->ButtonJIkeiretuEndClick();
    Settle();
    EXPECT_EQ(KabukaJikeiretuForm, nullptr);
    ASSERT_NE(KabuGetForm, nullptr);
    delete KabuGetForm;
    Settle();
  }
  EXPECT_EQ(titles, 5);
}

TEST_F(SeriesFormTest, CodePrompts) {
  EXPECT_TRUE(MeigaraListLoad());
  struct Case {
    const char* what;
    CodePromptKind kind;
    bool unique;
    const char* answer;
    JikeiretuCodeField start, end;  // after
  };
  const JikeiretuCodeField s0{"1001", "日経平均"}, e0{"9997", "x"};
  const Case cases[] = {
      {"a listed code with a market suffix", CodePromptKind::ReadStart, false, "1301.T", {"1301.T", "潮見"}, e0},
      {"an unlisted code steps up", CodePromptKind::ReadStart, false, "1302", {" 1332", "白浜水産"}, e0},
      {"beyond the list: its last code", CodePromptKind::ReadStart, false, "5000", {" 1380", "秋川牧園"}, e0},
      {"1000 changes nothing in the import box", CodePromptKind::ReadStart, false, "1000", s0, e0},
      {"1000 gives 1001 in the synthesis box", CodePromptKind::GouseiStart, false, "1000", {" 1001", "日経平均"}, e0},
      {"no number changes nothing", CodePromptKind::ReadStart, false, "abc", s0, e0},
      {"a code typed in full width", CodePromptKind::ReadStart, false, "１３３２", {" 1332", "白浜水産"}, e0},
      {"single stock copies start to end", CodePromptKind::ReadStart, true, "1332", {" 1332", "白浜水産"}, {" 1332", "白浜水産"}},
      {"the end steps down", CodePromptKind::ReadEnd, false, "1370", s0, {" 1332", "白浜水産"}},
      {"the synthesis end above 9997 is the list's last", CodePromptKind::GouseiEnd, false, "9999", s0, {" 1380", "秋川牧園"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Input(c.answer);
    JikeiretuCodeField start = s0, end = e0;
    JikeiretuCodePrompt(velmora_test::TestAsker(), c.kind, c.unique, start, end);
    EXPECT_EQ(start.code, c.start.code);
    EXPECT_EQ(start.name, c.start.name);
    EXPECT_EQ(end.code, c.end.code);
    EXPECT_EQ(end.name, c.end.name);
  }
  // The history box keeps a typed symbol in single-stock mode.
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("1301.T");
  JikeiretuCodeField start = s0, end = e0;
  JikeiretuCodePrompt(velmora_test::TestAsker(), CodePromptKind::HistoryStart, true, start, end);
  EXPECT_EQ(JikeiretuUniqueSymbol, "1301.T");
  EXPECT_EQ(end.name, "潮見");
}

TEST_F(SeriesFormTest, SingleStockSynthesisReturnsToTheChart) {
  TeisuRec.DayAsiCount = 5;
  int charts = 0;
  nav::Register(nav::HiashiSelect, [&] { ++charts; });
  JikeiretuGouseiOpen();
  ASSERT_NE(KabukaJikeiretuForm, nullptr);
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  f->CheckBoxAshiGouseiUnique->setChecked(true);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("1301");
  f->CodeEdit(CodePromptKind::GouseiStart);
  EXPECT_EQ(f->EditAshiGouseiCodeEnd->text().trimmed(), "1301");
  dialogs.Yes().Yes();
  f->ButtonGouseiAshiMakeClick();
  Settle();
  EXPECT_TRUE(dialogs.Saw("終わったよ！"));
  EXPECT_TRUE(dialogs.Saw("（Yes）： チャート表示に戻ります。"));
  EXPECT_EQ(charts, 1);
  EXPECT_EQ(KabukaJikeiretuForm, nullptr);
  EXPECT_EQ(CurMeigaraIndex, 2);
  EXPECT_EQ(CurAshi, AshiType::Day);
  EXPECT_EQ(TeisuRec.DayAsiCount, 242);
  EXPECT_EQ(VisibleBarCount, 242);
  EXPECT_EQ(HiashiGeneration, -1);
  EXPECT_EQ(ShuashiGeneration, -1);
}

// A start code typed with its market suffix stays so in the edit; the run
// imports that stock (and in single-stock mode that stock only).
TEST_F(SeriesFormTest, ImportStartTypedWithASuffixImportsThatStock) {
  const std::string in = df + "時系列株価240628/";
  ASSERT_TRUE(platform::ForceDirectories(in));
  for (int32_t code : {1001, 1301, 1332})
    ASSERT_TRUE(platform::WriteTextLines(in + std::to_string(code) + "K.txt",
                                         {"銘柄 :" + std::to_string(code) + ".T", "2024/06/28,500,510,490,505,10,0"}));
  JikeiretuKabukaReadOpen();
  ASSERT_NE(KabukaJikeiretuForm, nullptr);
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  f->EditJikeiretuKabukaFolder->setText(QString::fromStdString(in));
  f->CheckBoxYomikomiUnique->setChecked(true);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Input("1301.T");
  f->CodeEdit(CodePromptKind::ReadStart);
  ASSERT_EQ(f->EditYomikomiCodeStart->text(), "1301.T");
  dialogs.Yes();
  f->ButtonJikeiretsuKabukaYomikomiClick();
  Settle();
  EXPECT_TRUE(dialogs.Saw("1301:潮見から1301:潮見までのＹＡＨＯＯ株価ファイルを読み込みます。"));
  EXPECT_TRUE(platform::FileExists(in + "読込終了銘柄/1301K.txt"));
  EXPECT_TRUE(platform::FileExists(in + "1001K.txt"));
  EXPECT_TRUE(platform::FileExists(in + "1332K.txt"));
}

// A line whose date names no day (2024/02/30) is no line without a date: the
// run stops naming the file and the line, nothing of the stock is stored and
// its file stays in the folder.
TEST_F(SeriesFormTest, ImportStopsAtADateThatNamesNoDay) {
  const std::string in = df + "時系列株価240628/";
  ASSERT_TRUE(platform::ForceDirectories(in));
  ASSERT_TRUE(platform::WriteTextLines(in + "1301K.txt", {"銘柄 :1301.T", "2024/06/27,500,510,490,505,10,0",
                                                          "2024/02/30,400,410,390,405,10,0",
                                                          "2024/06/28,500,510,490,505,10,0"}));
  JikeiretuKabukaReadOpen();
  ASSERT_NE(KabukaJikeiretuForm, nullptr);
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  f->EditJikeiretuKabukaFolder->setText(QString::fromStdString(in));
  f->CheckBoxYomikomiUnique->setChecked(true);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Input("1301");
  f->CodeEdit(CodePromptKind::ReadStart);
  dialogs.Yes();
  f->ButtonJikeiretsuKabukaYomikomiClick();
  Settle();
  EXPECT_TRUE(dialogs.Saw("1301K.txt 3行目：日付「2024/02/30」は正しくありません。"));
  EXPECT_TRUE(platform::FileExists(in + "1301K.txt"));
  EXPECT_FALSE(platform::FileExists(in + "読込終了銘柄/1301K.txt"));
  for (int32_t pos : {999, 1000}) EXPECT_EQ(Rec(1, 1301, 2, pos).Date, 0) << pos;  // 06/27 and 06/28
}

// The weekly synthesis over the list (F6 of the price window): its progress,
// the bar kind and the stock's number, code and name, stands inside the
// window's frame. At x 60 the frame's left line, a sixteenth of the window's
// width in (64 here), ran through 「週足」 and the number.
TEST_F(SeriesFormTest, SynthesisProgressStandsInsideTheFrame) {
  JikeiretuGouseiOpen();
  ASSERT_NE(KabukaJikeiretuForm, nullptr);
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  f->EditAshiGouseiCodeStart->setText("1001");
  f->EditAshiGouseiCodeEnd->setText("1380");
  ASSERT_GT(JikeiretuFrame.X0, 60);
  velmora_test::TextProbe probe(f->Canvas()->Canvas());
  const auto keep = JikeiretuWindow.Canvas;
  JikeiretuWindow.Canvas = [&probe]() -> platform::Canvas* { return &probe; };
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();
  f->ButtonGouseiAshiMakeClick();
  Settle();
  JikeiretuWindow.Canvas = keep;
  ASSERT_TRUE(dialogs.Saw("終わったよ！"));
  ASSERT_FALSE(probe.Find("週足").empty());
  ASSERT_FALSE(probe.Find("1380").empty());
  const auto figures = probe.Find("最大株");  // the run's figures above and beside the progress
  ASSERT_EQ(figures.size(), 2u);
  int progress = 0;
  for (const auto& t : probe.texts) {
    if (t.top < 125 || t.top > 165) continue;  // the progress rows
    ++progress;
    EXPECT_GT(t.left, JikeiretuFrame.X0 + 1) << "「" << t.text << "」 at " << t.left << " on the frame at "
                                           << JikeiretuFrame.X0;
    for (const auto& f : figures)
      EXPECT_FALSE(t.left < f.right && f.left < t.right && t.top < f.bottom && f.top < t.bottom)
          << "「" << t.text << "」 over 「" << f.text << "」";
  }
  EXPECT_GE(progress, 4 * 4);  // kind, number, code and name of each stock
  if (KabukaJikeiretuForm)
    KabukaJikeiretuForm->Canvas()->Canvas().Image().save(
        QString::fromStdString(velmora_test::OutputDir() + "/series_synthesis_progress.png"));
}

// F6 from a price window larger than this window (1032 x 776): the
// synthesis frame, sized from the price window it replaces, still has its
// four sides inside this window. On the canvas as drawn, the frame's right
// side is the last dark column crossing the frame's middle row from top to
// bottom; it stood beyond the window's right edge.
TEST_F(SeriesFormTest, SynthesisFrameFromALargerPriceWindowStandsInsideTheWindow) {
  for (const QSize price : {QSize(1600, 1000), QSize(1111, 784), QSize(800, 600)}) {
    SCOPED_TRACE(std::to_string(price.width()) + "x" + std::to_string(price.height()));
    KabukaShutokuStart();
    ASSERT_NE(KabuGetForm, nullptr);
    KabuGetForm->resize(price);
    QAction* a = MenuAction("GouseiAshiMake");
    ASSERT_NE(a, nullptr);
    a->trigger();
    Settle();
    ASSERT_NE(KabukaJikeiretuForm, nullptr);
    QWidget* canvas = KabukaJikeiretuForm->Canvas();
    const QImage img = KabukaJikeiretuForm->grab().toImage();
    const QPoint at = canvas->mapTo(KabukaJikeiretuForm, QPoint(0, 0));
    const QRect inside(at, canvas->size());
    ASSERT_TRUE(img.rect().contains(inside));
    auto dark = [&](int x, int y) { return qGray(img.pixel(at.x() + x, at.y() + y)) < 80; };
    // the frame's sides: columns dark over the middle third of the canvas's height
    std::vector<int> sides;
    const int y0 = inside.height() / 3, y1 = inside.height() * 2 / 3;
    for (int x = 0; x < inside.width(); ++x) {
      int run = 0;
      for (int y = y0; y <= y1 && dark(x, y); ++y) ++run;
      if (run == y1 - y0 + 1) sides.push_back(x);
    }
    ASSERT_GE(sides.size(), 2u) << "the frame has no two sides on the canvas";
    const int left = sides.front(), right = sides.back();
    EXPECT_EQ(left, JikeiretuFrame.X0);
    EXPECT_EQ(right, JikeiretuFrame.X0 + JikeiretuFrame.W - 1);
    EXPECT_LT(right, inside.width() - 1) << "the frame's right side on the window's edge";
    // as wide as the price window asked for, where it fits
    if (price.width() <= inside.width()) {
      EXPECT_EQ(JikeiretuFrame.W, price.width() * 7 / 8);
    }
    img.save(QString::fromStdString(velmora_test::OutputDir() + "/series_frame_from_" +
                                    std::to_string(price.width()) + ".png"));
    KabukaJikeiretuForm->EscKabukaGet2Click();
    Settle();
    if (KabuGetForm) delete KabuGetForm;
    Settle();
  }
}

TEST_F(SeriesFormTest, WindowPicture) {
  JikeiretuGouseiOpen();
  ASSERT_NE(KabukaJikeiretuForm, nullptr);
  KabukaJikeiretuForm->resize(1032, 776);
  const QImage img = KabukaJikeiretuForm->grab().toImage();
  EXPECT_EQ(img.width(), 1032);
  img.save(QString::fromStdString(velmora_test::OutputDir() + "/series_synthesis_window.png"));
}

}  // namespace
