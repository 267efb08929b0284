// The pair entry form and the conditions window, offscreen with scripted
// dialogs: a demo pair set up, saved, posted and ordered through the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <QPointer>
#include <QCheckBox>
#include <QDateEdit>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "../ShikakeFixture.h"
#include "LayoutProbe.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "chart/ChartCal.h"
#include "chart/ChartLin.h"
#include <QScrollBar>
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaJoken.h"
#include "pairs/SayaSeries.h"
#include "pairs/ui/SayaShikakeForm.h"
#include "pairs/ui/SayaSimCndtnForm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VirtualKeys.h"
#include "store/KabukaIO.h"
#include "trade/Order.h"
#include "trade/ui/OrderForm.h"
#include "platform/CodePage.h"
#include "util/TextAdm.h"

using namespace shikake_test;
using velmora_test::ScriptedDialogs;

namespace {

void FormReleaseOn(QWidget* w) {
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

struct FormTest : ::testing::Test {
  ShikakeFixture f{{Pair(6771, 8317)}};
  // the links this test replaces go back afterwards: later tests of the same
  // program take the ones the windows registered
  decltype(PairsShikakeState.SayaRowLink) rowLinkBefore = PairsShikakeState.SayaRowLink;
  decltype(KabukaState.SayaBarDateLink) barDateLinkBefore = KabukaState.SayaBarDateLink;
  FormTest() {
    RegisterPairsWindows();
    RegisterTradeWindows();
    // the spread series row of a day: the legs' opens in shown order
    PairsShikakeState.SayaRowLink = [](int32_t row, SayaRowType& r) {
      if (row != 1000) return false;
      r.Date = EncodeDay(2024, 5, 9);
      r.OpenA = 812000;  // 9963
      r.OpenB = 291000;  // 7233
      return true;
    };
    KabukaState.SayaBarDateLink = [](int32_t row) { return row == 1000 ? EncodeDay(2024, 5, 9) : 0; };
  }
  ~FormTest() override {
    velmora_test::WindowsRelease();
    PairsShikakeState.SayaRowLink = rowLinkBefore;
    KabukaState.SayaBarDateLink = barDateLinkBefore;
    // the fixture's fixed day goes too: a later test of the same program
    // that reads the demo data (made up to the real today) would read
    // nothing after the fixture's 2024-05-10
    platform::SetClock(nullptr);
  }
  TSayaShikakeForm& Form() {
    EXPECT_TRUE(SayaShikakeForm);
    return *SayaShikakeForm;
  }
};

}  // namespace

TEST_F(FormTest, ADemoPairSetUpSavedPostedAndOrdered) {
  ScriptedDialogs d;
  // N on the spread chart
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  ASSERT_TRUE(nav::Ask(nav::SayaShikakeFormExists).value_or(false));
  EXPECT_EQ(1, Form().TabControlSikake->currentIndex());
  EXPECT_EQ("6771", Form().A.Code->text().toStdString());
  // a code edit of each leg: leg A 9963, leg B 7233
  d.Input("9963");
  FormReleaseOn(Form().A.Code);
  d.Input("7233");
  FormReleaseOn(Form().B.Code);
  EXPECT_EQ("新規保存", Form().Buttons["ButtonKousinSave"]->text().toStdString());
  EXPECT_EQ("9963", Form().A.Code->text().toStdString());
  // 株価採録 on the newest day
  ShikakeFace.Picker = EncodeDay(2024, 5, 9);
  Form().Buttons["ButtonKabukaSairoku"]->click();
  EXPECT_EQ("8,120", Form().A.Kabuka->text().toStdString());
  EXPECT_EQ("2,910", Form().B.Kabuka->text().toStdString());
  // 更新保存: the list file holds the new pair, the form is released
  d.Yes();
  Form().Buttons["ButtonKousinSave"]->click();
  QApplication::processEvents();
  EXPECT_FALSE(nav::Ask(nav::SayaShikakeFormExists).value_or(true));
  const auto pairs = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(72339963, pairs[1].PairCode);
  EXPECT_EQ(1, pairs[1].Flags & 1);
  EXPECT_EQ(291000, pairs[1].ShikakeKabukaA);
  EXPECT_EQ(812000, pairs[1].ShikakeKabukaB);
  EXPECT_EQ(EncodeDay(2024, 5, 9), pairs[1].ShikakeDate);
  // the chart shows the new pair, the one its keys now act on
  EXPECT_EQ(9963, SayaSeries.Legs.CodeA);
  EXPECT_EQ(7233, SayaSeries.Legs.CodeB);

  // open again on the saved pair and post both legs
  ASSERT_EQ(2, CurSayaIndex);
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  EXPECT_EQ("9963", Form().A.Code->text().toStdString());
  EXPECT_EQ("8,120", Form().A.Kabuka->text().toStdString());
  Form().A.KubunButton->click();  // 買保有 -> 現物買
  EXPECT_EQ("現物買", Form().A.Kubun->text().toStdString());
  Form().Buttons["ButtonSayaTamaA"]->click();
  Form().Buttons["ButtonSayaTamaB"]->click();
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(2u, book.size());
  EXPECT_EQ(9963, book[0].Code);
  EXPECT_EQ(0, book[0].Kubun);
  EXPECT_EQ(812000, book[0].Kabuka);
  EXPECT_EQ(7233, book[1].Code);
  EXPECT_EQ(3, book[1].Kubun);
  EXPECT_EQ(24001, book[0].SayaNo);
  EXPECT_EQ(24001, book[1].SayaNo);
  // each leg carries its stock's name, as every other entry of the book
  EXPECT_EQ("ワカタB", book[0].Name.Get());
  EXPECT_EQ("東和自", book[1].Name.Get());
  EXPECT_EQ("24", Form().EditSayaYear->text().toStdString());
  EXPECT_EQ("01", Form().EditSayaNbr->text().toStdString());

  // 発注Ａ: the order window opened first, then a line for leg A
  Form().Buttons["ButtonSayaAOrder"]->click();
  ASSERT_TRUE(nav::Ask(nav::OrderFormExists).value_or(false));
  Form().Buttons["ButtonSayaAOrder"]->click();
  ASSERT_EQ(1, OrderLineCount);
  EXPECT_EQ("9963", Trim(OrderGrid.Cell(ordercol::Code, 1)));
  EXPECT_EQ("24-001", Trim(OrderGrid.Cell(ordercol::SayaNo, 1)));
}

TEST_F(FormTest, KeysAndFaces) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaShikakeTabDisp));
  // minus: a date stamp on a pair without a number, the form released
  ASSERT_TRUE(Form().FormKeyDown(platform::VK_OEM_MINUS, 0));
  QApplication::processEvents();
  EXPECT_EQ(20240510, SayaListTable[1].TamaNo);
  EXPECT_FALSE(SayaShikakeForm);
  // T: the constants face; a period box edited and saved
  ASSERT_TRUE(nav::Call(nav::SayaTeisuDisp));
  EXPECT_TRUE(Form().PanelTeisu->isVisible());
  d.Input("14");
  FormReleaseOn(Form().TeisuEdits["EditQVZShort"]);
  EXPECT_EQ("14", Form().TeisuEdits["EditQVZShort"]->text().toStdString());
  const int32_t kept = SayaTeisu.QvzShort;
  ASSERT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(14, SayaTeisu.QvzShort);
  EXPECT_EQ(14, kept);
  // N on the constants face: the tab face
  ASSERT_TRUE(Form().FormKeyDown('N', 0));
  EXPECT_TRUE(Form().PanelA->isVisible());
  EXPECT_FALSE(Form().PanelTeisu->isVisible());
  // Esc leaves the new-pair state and releases the form
  ASSERT_TRUE(Form().FormKeyDown(platform::VK_ESCAPE, 0));
  QApplication::processEvents();
  EXPECT_FALSE(SayaShikakeForm);
}

TEST_F(FormTest, ConditionsWindow) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaKensyutuJokenOpen));
  ASSERT_TRUE(SayaSimCndtnForm);
  EXPECT_EQ("仕掛決裁検出設定", SayaSimCndtnForm->windowTitle().toStdString());
  // the target box shows the bit the fill sets
  EXPECT_TRUE(SayaSimCndtnForm->Boxes["CheckBoxMokhyoTasei"]->isChecked());
  SayaSimCndtnForm->Boxes["CheckBoxHoyu"]->click();
  EXPECT_EQ(0x01, SayaTeisu.KensyutuLists & 0x01);
  // Q again toggles it away
  ASSERT_TRUE(nav::Call(nav::SayaKensyutuJokenOpen));
  QApplication::processEvents();
  EXPECT_FALSE(SayaSimCndtnForm);
  // the simulation layout stores a preset under a typed name
  ASSERT_TRUE(nav::Call(nav::SayaSimJokenOpen));
  ASSERT_TRUE(SayaSimCndtnForm);
  d.Input("手法,一");
  SayaSimCndtnForm->Buttons["ButtonPreSet1"]->click();
  EXPECT_EQ("手法,一", SayaSimCndtnForm->Buttons["ButtonPreSet1Call"]->text().toStdString());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(SayaPresetPath(1), bytes));
  EXPECT_EQ(0u, bytes.find(platform::Utf8ToSjis("\"手法,一\",")));
  EXPECT_EQ("\r\n", bytes.substr(bytes.size() - 2));
}

// A condition box reads its answer by the one reader: full-width with its
// separators it is that figure; a separator where none belongs ("1,5", which
// a reading without separators took for 15) is refused, naming the box and
// the answer, and the setting keeps its value.
TEST_F(FormTest, ConditionBoxesTakeFullWidthAndRefuseAMisplacedSeparator) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaSimJokenOpen));
  ASSERT_TRUE(SayaSimCndtnForm);
  for (const char* name : {"EditMokuhyoRatio", "EditNenri1", "EditTorikumiKikan"}) {
    SCOPED_TRACE(name);
    const SayaJokenEditType* e = SayaJokenEditFind(name);
    ASSERT_TRUE(e);
    d.Clear();
    d.Input("１，２００");
    FormReleaseOn(SayaSimCndtnForm->Edits[name]);
    EXPECT_EQ(1200, SayaTeisu.*e->Field);
    d.Input("1,5");
    FormReleaseOn(SayaSimCndtnForm->Edits[name]);
    EXPECT_EQ(1200, SayaTeisu.*e->Field);
    EXPECT_TRUE(d.Saw("「1,5」")) << testing::PrintToString(d.Texts());
    EXPECT_TRUE(d.Saw(std::string(e->Caption) + "は")) << testing::PrintToString(d.Texts());
  }
}

TEST_F(FormTest, QKeepsTheOpenListsUnsavedEditsAndCountsTheLists) {
  ScriptedDialogs d;
  ShikakeFixture::WriteList(SayaFolder + "鞘保有.TRY", {Pair(7233, 9963), Pair(6771, 9963)});
  SayaListTable[1].KariKessaiDate = EncodeDay(2024, 5, 9);  // an edit not saved yet
  ASSERT_TRUE(nav::Call(nav::SayaKensyutuJokenOpen));
  ASSERT_TRUE(SayaSimCndtnForm);
  EXPECT_EQ("保有銘柄(2)", SayaSimCndtnForm->Boxes["CheckBoxHoyu"]->text().toStdString());
  EXPECT_EQ("任意銘柄(1)", SayaSimCndtnForm->Boxes["CheckBoxNini"]->text().toStdString());
  EXPECT_EQ(SayaFolder + "鞘任意.TRY", SayaListPath);
  EXPECT_EQ(EncodeDay(2024, 5, 9), SayaListTable[1].KariKessaiDate);
}

TEST_F(FormTest, TheNumberBoxesAskOnAClick) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  d.Input("12");
  FormReleaseOn(Form().EditSayaNbr);
  EXPECT_EQ("12", Form().EditSayaNbr->text().toStdString());
  EXPECT_EQ("24", Form().EditSayaYear->text().toStdString());
  EXPECT_EQ(24012, SayaListTable[1].TamaNo);
  d.Input("23");
  FormReleaseOn(Form().EditSayaYear);
  EXPECT_EQ("23", Form().EditSayaYear->text().toStdString());
  EXPECT_EQ(23012, SayaListTable[1].TamaNo);
}

// The units box is typed into: "２" in full width posts two units; "1.5" is
// refused naming the box and the text, and nothing is posted.
TEST_F(FormTest, TheUnitsBoxTypedInFullWidthPostsThoseUnits) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  // leg A's code, typed in full width at its prompt
  d.Input("９９６３");
  FormReleaseOn(Form().A.Code);
  ASSERT_EQ("9963", Form().A.Code->text().toStdString());
  d.Clear();
  ShikakeFace.Picker = EncodeDay(2024, 5, 9);
  Form().Buttons["ButtonKabukaSairoku"]->click();
  Form().A.KubunButton->click();  // 買保有 -> 現物買
  ASSERT_EQ("現物買", Form().A.Kubun->text().toStdString());
  // typed as the input method hands over what it composed
  auto type = [this](const char* text) {
    Form().A.Unit->selectAll();
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(text));
    QApplication::sendEvent(Form().A.Unit, &commit);
    ASSERT_EQ(text, Form().A.Unit->text().toStdString());
  };
  type("1.5");
  Form().Buttons["ButtonSayaTamaA"]->click();
  ASSERT_EQ(1u, d.Shown().size());
  EXPECT_EQ("warning", d.Shown()[0].kind);
  EXPECT_TRUE(d.Saw("「1.5」")) << d.Shown()[0].text;
  EXPECT_TRUE(d.Saw("銘柄Ａの仕掛数")) << d.Shown()[0].text;
  EXPECT_TRUE(ShikakeFixture::BookOnDisk().empty());
  type("２");
  Form().Buttons["ButtonSayaTamaA"]->click();
  const auto book = ShikakeFixture::BookOnDisk();
  ASSERT_EQ(1u, book.size());
  EXPECT_EQ(9963, book[0].Code);
  EXPECT_EQ(200, book[0].Kabusu);
  EXPECT_EQ(2, book[0].SayaUnit);
}

namespace {
void ReleaseWith(QWidget* w, Qt::KeyboardModifiers mods) {
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                 Qt::NoButton, mods);
  QApplication::sendEvent(w, &up);
}
}  // namespace

TEST_F(FormTest, CtrlClickOnANameBoxCyclesTheLegsHoldingMark) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  ASSERT_EQ("6771", Form().A.Code->text().toStdString());
  int drawn = 0;
  nav::Register(nav::SayaChartDraw, [&] { ++drawn; });
  const int32_t a = MeigaraIndexFind(6771), b = MeigaraIndexFind(8317);
  ASSERT_NE(a, MeigaraNotFound);
  ASSERT_NE(b, MeigaraNotFound);
  // the record on disk as the list file holds it
  auto stored = [](int32_t code) {
    EXPECT_TRUE(MeigaraListLoad());
    return MeigaraList[MeigaraIndexFind(code)].Hoyu;
  };
  struct Step {
    QLineEdit* box;
    Qt::KeyboardModifiers mods;
    int32_t index, code;
    uint8_t before, after;
  } steps[] = {
      // the name box: none -> 保有 -> 信売 -> none; 信買 -> 信売
      {Form().A.Coname, Qt::ControlModifier, a, 6771, 0, 1},
      {Form().A.Coname, Qt::ControlModifier, a, 6771, 1, 2},
      {Form().A.Coname, Qt::ControlModifier, a, 6771, 2, 0},
      {Form().B.Coname, Qt::ControlModifier, b, 8317, 4, 2},
      // without Ctrl alone the name box does nothing
      {Form().A.Coname, Qt::NoModifier, a, 6771, 0, 0},
      {Form().A.Coname, Qt::ControlModifier | Qt::ShiftModifier, a, 6771, 0, 0},
      // the code box's Ctrl click: 信売 -> 保有, 保有 -> 信売
      {Form().B.Code, Qt::ControlModifier, b, 8317, 2, 1},
      {Form().B.Code, Qt::ControlModifier, b, 8317, 1, 2},
  };
  for (const Step& s : steps) {
    MeigaraList[s.index].Hoyu = s.before;
    ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), s.index));
    const int drawnBefore = drawn;
    ReleaseWith(s.box, s.mods);
    QApplication::processEvents();
    const std::string what = s.box->objectName().toStdString() + " " + std::to_string(s.before);
    EXPECT_EQ(s.after, MeigaraList[s.index].Hoyu) << what;
    EXPECT_EQ(s.after, stored(s.code)) << what;
    EXPECT_EQ(s.before != s.after, drawn > drawnBefore) << what;
  }
  EXPECT_FALSE(d.Saw("銘柄Ｃｏｄｅ記入"));  // no code prompt for a Ctrl click
}

// The constants face's display period and scroll bars move the spread
// chart's view, and only while the chart is ready: a bar moved while the
// chart opens, reloads or prints changes nothing and shows the view again.
TEST_F(FormTest, TheConstantsScrollBarsMoveTheChartsViewOnlyWhenItIsReady) {
  ScriptedDialogs d;
  VisibleBarCount = 150;
  ViewLastBar = 1000;
  ViewFirstBar = 851;
  SayaChartReady = 1;
  ASSERT_TRUE(nav::Call(nav::SayaTeisuDisp));
  ASSERT_TRUE(Form().PanelTeisu->isVisible());
  EXPECT_EQ(150, Form().ScrollBarKikan->value());
  EXPECT_EQ(851, Form().ScrollBarStart->value());

  Form().ScrollBarKikan->setValue(300);  // at the newest bar: bars 701 to 1000
  EXPECT_EQ(300, VisibleBarCount);
  EXPECT_EQ(701, ViewFirstBar);
  EXPECT_EQ(1000, ViewLastBar);
  EXPECT_EQ("300", Form().EditHyojiKikan->text().toStdString());

  SayaChartReady = 0;  // the chart reloading
  Form().ScrollBarStart->setValue(500);
  Form().ScrollBarKikan->setValue(200);
  Form().ScrollBar1->setValue(25);
  EXPECT_EQ(701, ViewFirstBar);
  EXPECT_EQ(300, VisibleBarCount);
  EXPECT_EQ(701, Form().ScrollBarStart->value());
  EXPECT_EQ(300, Form().ScrollBarKikan->value());
  EXPECT_EQ(SayaTeisu.ParabolicStep, Form().ScrollBar1->value());

  SayaChartReady = 1;
  Form().ScrollBarStart->setValue(500);  // bars 500 to 800 (one more than the period)
  EXPECT_EQ(500, ViewFirstBar);
  EXPECT_EQ(800, ViewLastBar);
}

TEST_F(FormTest, PairSettingsEditedOnTheFormAreKeptWhenItIsReleased) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaTeisuDisp));
  ASSERT_TRUE(Form().PanelTeisu->isVisible());
  const int32_t before = SayaTeisu.ParabolicStep;
  const int32_t typed = before == 37 ? 38 : 37;
  Form().EditParabolicStep->clear();
  // typed in full width, as the input method hands it over, it is the same step
  QString wide;
  for (QChar c : QString::number(typed + 2)) wide += QChar(0xFF10 + c.digitValue());
  QInputMethodEvent commit;
  commit.setCommitString(wide);
  QApplication::sendEvent(Form().EditParabolicStep, &commit);
  ASSERT_EQ(typed + 2, SayaTeisu.ParabolicStep);
  Form().EditParabolicStep->clear();
  QTest::keyClicks(Form().EditParabolicStep, QString::number(typed));
  ASSERT_EQ(typed, SayaTeisu.ParabolicStep);
  // T on the constants face releases the form
  ASSERT_TRUE(Form().FormKeyDown('T', 0));
  QApplication::processEvents();
  EXPECT_FALSE(SayaShikakeForm);
  SayaTeisu.ParabolicStep = before;
  ASSERT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(typed, SayaTeisu.ParabolicStep);
}

// The form opened while the chart draws another pair than the current one
// (a window moved the current pair without a new drawing): its commands that
// change or post the pair refuse with the message and write nothing; its
// exits still work. Once the chart draws the pair they act.
TEST_F(FormTest, CommandsRefuseOnAPairTheChartDoesNotShow) {
  ScriptedDialogs d;
  d.AllowUnexpected(true);
  SayaPairRecordType other = Pair(7233, 9963);
  other.ShikakeDate = EncodeDay(2024, 5, 9);
  other.ShikakeKabukaA = 291000;
  other.ShikakeKabukaB = 812000;
  SayaListTable[2] = other;
  SayaListCount = 2;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  CurSayaIndex = 2;  // the chart still draws pair 1
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  for (const char* button : {"ButtonIkatsuKaijo", "ButtonSayaKotei", "ButtonSikakeKaijo", "ButtonSayaTamaA",
                             "ButtonMeigaraIrekae", "ButtonTempTaihi"}) {
    d.Clear();
    Form().Buttons[button]->click();
    QApplication::processEvents();
    EXPECT_TRUE(d.Saw("表示中の鞘と選択中の鞘が違います。")) << button;
    ASSERT_TRUE(nav::Ask(nav::SayaShikakeFormExists).value_or(false)) << button;
  }
  const auto pairs = ShikakeFixture::ReadList(SayaListPath);
  ASSERT_EQ(2u, pairs.size());
  EXPECT_EQ(0, std::memcmp(&other, &pairs[1], sizeof other));
  EXPECT_EQ(0, std::memcmp(&other, &SayaListTable[2], sizeof other));
  EXPECT_TRUE(ShikakeFixture::BookOnDisk().empty());
  // the exit is no change of the pair
  Form().Buttons["ButtonExit"]->click();
  QApplication::processEvents();
  EXPECT_FALSE(nav::Ask(nav::SayaShikakeFormExists).value_or(true));

  // drawn, the same pair's entry is released
  saya_test::ShowPair(2);
  ASSERT_TRUE(nav::Call(nav::SayaShikakeOpen));
  Form().Buttons["ButtonIkatsuKaijo"]->click();
  EXPECT_EQ(0, ShikakeFixture::ReadList(SayaListPath)[1].ShikakeDate);
}

// 連続実行 draws every pair in turn, then orders the list by the results and
// makes each pair current for its summary row: afterwards the pair the chart
// drew last is current again, at its row in the new order.
TEST_F(FormTest, TheRunOverTheListLeavesThePairDrawnLastCurrent) {
  ScriptedDialogs d;
  d.AllowUnexpected(true);
  const int32_t keys[] = {0, 1, 3, 2};
  SayaListTable[2] = Pair(7233, 9963);
  SayaListTable[3] = Pair(6501, 6502);
  SayaListCount = 3;
  for (int32_t i = 1; i <= 3; ++i) SayaListTable[i].SortKey = keys[i];
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  std::vector<int32_t> drawn;
  nav::Register(nav::SayaChartReload, [&drawn] {
    saya_test::ShowPair(CurSayaIndex);
    drawn.push_back(SayaListTable[CurSayaIndex].PairCode);
  });
  ASSERT_TRUE(nav::Call(nav::SayaSimJokenOpen));
  ASSERT_TRUE(SayaSimCndtnForm);
  SayaSimCndtnForm->Buttons["ButtonSimltnRenzokuDo"]->click();
  QApplication::processEvents();
  nav::Register(nav::SayaChartReload, SayaChartReload);
  ASSERT_EQ(3u, drawn.size());
  EXPECT_EQ(65016502, drawn.back());
  EXPECT_NE(65016502, SayaListTable[3].PairCode) << "the order did not move the pair";
  EXPECT_EQ(65016502, SayaListTable[CurSayaIndex].PairCode);
  EXPECT_TRUE(SayaDrawnPairCheck());
}

namespace {
// The visible control of the window nearest `of` on its row, to its left
// (`left`) or right, among the window's controls; null when none.
QWidget* Beside(QWidget* window, QWidget* of, bool left) {
  const QRect r(of->mapTo(window, QPoint(0, 0)), of->size());
  QWidget* best = nullptr;
  int gap = 1 << 30;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w == of || !w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                        qobject_cast<QLineEdit*>(w)))
      continue;
    const QRect o(w->mapTo(window, QPoint(0, 0)), w->size());
    const int shared = std::min(r.bottom(), o.bottom()) - std::max(r.top(), o.top());
    if (shared < std::min(r.height(), o.height()) / 2) continue;
    const int g = left ? r.left() - o.right() : o.left() - r.right();
    if (g >= 0 && g < gap) best = w, gap = g;
  }
  return best;
}
std::string TextOf(QWidget* w) {
  if (!w) return "(none)";
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  return w->objectName().toStdString();
}
// Pixels of the picture inside the control's place that are darker than its
// ground: its text was drawn there.
int InkIn(const QImage& picture, QWidget* window, QWidget* w) {
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (picture.rect().contains(x, y) && qGray(picture.pixel(x, y)) < 100) ++ink;
  return ink;
}
}  // namespace

// Both layouts of the spread conditions window, drawn: every number box
// stands on the row of the check box it belongs to, with its name to its
// left and its unit to its right, drawn where they stand; the dates have
// their names; the count radio buttons and every other control stand clear
// of each other and whole; the hints are there.
TEST_F(FormTest, TheConditionsWindowNamesEveryBoxAtItsPlace) {
  ScriptedDialogs d;
  d.AllowUnexpected(true);
  struct Box {
    const char* edit;
    const char* name;  // the text to its left
    const char* unit;  // the text to its right ("" none)
    const char* row;   // the check box of its row
  };
  const Box both[] = {
      {"EditMokuhyoRatio", "目標刻", "%", "CheckBoxMokhyoTasei"},
      {"EditTeiri1", "目標", "%　年利", "CheckBoxLowProfitYearProfit1"},
      {"EditNenri1", "%　年利", "%", "CheckBoxLowProfitYearProfit1"},
      {"EditTeiri2", "目標", "%　年利", "CheckBoxLowProfitYearProfit2"},
      {"EditNenri2", "%　年利", "%", "CheckBoxLowProfitYearProfit2"},
      {"EditTorikumiKikan", "取組期間", "日", "CheckBoxMakeTorikumiDaysKeika"},
      {"EditSongiriRatio", "損切刻", "%", "CheckBoxSonGiri"},
      {"EditStopLossOrderRatio", "SLO", "%", "CheckBoxSonGiri"},
      {"EditLossRcvrKikan", "損失回復", "日以降", "CheckBoxLossRecover"},
  };
  const Box sim[] = {{"EditKotenKikan", "計算期間", "日", "CheckBoxKakoShuhou"},
                     {"EditMasiDamaRatio", "増玉刻", "%", "CheckBoxMasidamaDo"}};
  const Box det[] = {{"EditKotenKikan2", "計算期間", "日", "CheckBoxKakoShuhou2"}};
  struct Dated {
    const char* picker;
    const char* name;
  };
  const Dated simDates[] = {{"DateTimePickerSikakeDate", "開始期日"}, {"DateTimePickerEndDate", "終了期日"}};
  const Dated detDates[] = {{"DateTimePickerTenpariDate", "実施期日"}};

  for (const bool detection : {false, true}) {
    SCOPED_TRACE(detection ? "detection" : "simulation");
    if (SayaSimCndtnForm) delete SayaSimCndtnForm.data();
    ASSERT_TRUE(nav::Call(detection ? nav::SayaKensyutuJokenOpen : nav::SayaSimJokenOpen));
    TSayaSimCndtnForm* f = SayaSimCndtnForm;
    ASSERT_TRUE(f);
    f->show();
    QApplication::processEvents();
    const QImage picture = f->grab().toImage();
    picture.save(QString::fromStdString(velmora_test::OutputDir() + (detection ? "/saya-cndtn-detection.png"
                                                                               : "/saya-cndtn-simulation.png")));
    EXPECT_EQ(std::vector<std::string>{}, velmora_test::LayoutFaults(f));
    // every control shown stands whole inside the window
    for (QWidget* w : f->findChildren<QWidget*>()) {
      if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                               qobject_cast<QLineEdit*>(w) || qobject_cast<QDateEdit*>(w)))
        continue;
      const QRect r(w->mapTo(f, QPoint(0, 0)), w->size());
      EXPECT_TRUE(f->rect().contains(r)) << w->objectName().toStdString() << " stands outside the window";
    }
    std::vector<Box> boxes(std::begin(both), std::end(both));
    if (detection) boxes.insert(boxes.end(), std::begin(det), std::end(det));
    else boxes.insert(boxes.end(), std::begin(sim), std::end(sim));
    for (const Box& b : boxes) {
      SCOPED_TRACE(b.edit);
      QLineEdit* e = f->Edits[b.edit];
      ASSERT_TRUE(e);
      ASSERT_TRUE(e->isVisible());
      QWidget* name = Beside(f, e, true);
      EXPECT_EQ(b.name, TextOf(name));
      if (*b.unit) {
        EXPECT_EQ(b.unit, TextOf(Beside(f, e, false)));
      }
      if (name) {
        EXPECT_GT(InkIn(picture, f, name), 10) << "its name is not drawn";
      }
      // the check box of the row is the nearest one to its left
      QWidget* w = e;
      while ((w = Beside(f, w, true)) && !qobject_cast<QCheckBox*>(w)) {}
      ASSERT_TRUE(w);
      EXPECT_EQ(b.row, w->objectName().toStdString());
    }
    for (const Dated& dt : detection ? std::vector<Dated>(std::begin(detDates), std::end(detDates))
                                     : std::vector<Dated>(std::begin(simDates), std::end(simDates))) {
      auto* p = f->findChild<QDateEdit*>(dt.picker);
      ASSERT_TRUE(p);
      EXPECT_TRUE(p->isVisible()) << dt.picker;
      EXPECT_EQ(dt.name, TextOf(Beside(f, p, true))) << dt.picker;
    }
    if (!detection) {
      EXPECT_EQ("～", TextOf(Beside(f, f->StartPicker, false)));
      auto* period = f->findChild<QLabel*>("LabelKensyoKikan");
      ASSERT_TRUE(period);
      EXPECT_TRUE(period->isVisible());
      EXPECT_EQ("実行回数", TextOf(Beside(f, f->MasiDama[1], true)));
      for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(f->MasiDama[n]->isVisible()) << n;
        EXPECT_GT(InkIn(picture, f, f->MasiDama[n]), 3) << n;
        if (n < 4) {
          EXPECT_LT(f->MasiDama[n]->geometry().right(), f->MasiDama[n + 1]->geometry().left()) << n;
        }
      }
      EXPECT_EQ("増玉２回迄実行", f->MasiDama[2]->toolTip().toStdString());
      EXPECT_EQ("シミュレーション期間後も決裁実行", f->Boxes["CheckBoxKikanEndGoContinue"]->toolTip().toStdString());
    } else {
      EXPECT_FALSE(f->MasiDama[1]->isVisible());
      EXPECT_FALSE(f->Boxes["CheckBoxKikanEndGoContinue"]->isVisible());
      EXPECT_EQ("日々の株価読込後自動実行します", f->Buttons["ButtonIkkatiDo"]->toolTip().toStdString());
    }
    EXPECT_EQ("損失が指定％を超えた時、撤退", f->Boxes["CheckBoxSonGiri"]->toolTip().toStdString());
    // the panels at the places of the layout
    const char* first = detection ? "PanelSymDate2" : "PanelSymiltnDo";
    ASSERT_TRUE(f->Panels[first]);
    EXPECT_EQ(0, f->Panels[first]->y());
    EXPECT_EQ(detection ? 163 : 153, f->Panels["PanelKesaiDo"]->y());
    EXPECT_EQ(detection ? QSize(245, 420) : QSize(229, 475), f->size());
  }
}

// The form closed by its window's close (the title bar's ×) saves the pair
// settings edited on it; a save refused keeps the form, with the settings,
// and says why. Once the save goes through, the close closes.
TEST_F(FormTest, ACloseWhosePairSettingsSaveIsRefusedKeepsTheFormAndTells) {
  ScriptedDialogs d;
  ASSERT_TRUE(nav::Call(nav::SayaTeisuDisp));
  const int32_t before = SayaTeisu.ParabolicStep;
  const int32_t typed = before == 37 ? 38 : 37;
  Form().EditParabolicStep->clear();
  QTest::keyClicks(Form().EditParabolicStep, QString::number(typed));
  ASSERT_EQ(typed, SayaTeisu.ParabolicStep);
  const std::string settings = SayaTeisuPath;
  platform::FailReadsFrom(settings, 0);
  EXPECT_FALSE(Form().close());
  platform::FailReadsFrom("", -1);
  QApplication::processEvents();
  ASSERT_TRUE(SayaShikakeForm) << "closed with its settings not saved";
  EXPECT_TRUE(Form().isVisible());
  EXPECT_TRUE(d.Saw("画面を閉じませんでした")) << testing::PrintToString(d.Texts());
  EXPECT_EQ(typed, SayaTeisu.ParabolicStep);

  EXPECT_TRUE(Form().close());
  QApplication::processEvents();
  SayaTeisu.ParabolicStep = before;
  ASSERT_TRUE(SayaTeisuLoad());
  EXPECT_EQ(typed, SayaTeisu.ParabolicStep);
}
