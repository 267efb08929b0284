// The number-key window, the key map and the chart's list menus as windows:
// each opens from its key, shows its captions, and its buttons do what the
// keys do.
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <map>

#include "../../lists/ListFixture.h"
#include "chart/ChartCommands.h"
#include "chart/ChartKey.h"
#include "chart/ui/Dremalt.h"
#include "lists/KeyBdNb.h"
#include "lists/ui/KeyBdAlfForm.h"
#include "lists/ui/KeyBdNbForm.h"
#include "lists/ListCommands.h"
#include "lists/Shiborikomi.h"
#include "platform/ui/Keys.h"
#include "platform/VirtualKeys.h"

namespace lists_test {
namespace {

class KeyWindowTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    KeyRefWindowsInstall();
    RegisterChartCommands();  // as the program does at start: the keys reach the list code
    RegisterListsCommands();
  }
  void TearDown() override {
    KeyRefAlfabtReleaseWindow();
    KeyRefNumeroRelease();
    if (DremaltForm) DremaltForm->deleteLater();
    DremaltForm = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ListTest::TearDown();
  }
  static void Press(QWidget* w, int vk, uint8_t shift = 0) {
    auto e = platform::VkToQKeyEvent(vk, shift);
    QApplication::sendEvent(w, e.get());
  }
  // A current list of two stocks with the daily long line rising and falling.
  void SignalList() {
    EXPECT_TRUE(MeigaraListLoad());
    MeigaraList[1] = MasterRec(1301);
    MeigaraList[1].HeikinTrend[0] = 16 | 4;
    MeigaraList[2] = MasterRec(2001);
    MeigaraList[2].HeikinTrend[0] = 32;
    ListEndAt(2);
    ListTitle = "画面";
    CurMeigaraIndex = 2;
  }
};

TEST_F(KeyWindowTest, KCyclesTheKeyMapTheNumberKeyWindowAndNone) {
  int key = 'K';
  KeyWindowKey(key, 0);
  ASSERT_TRUE(KeyRefAlfabt);
  EXPECT_EQ(KeyRefAlfabt->windowTitle(), "xxxxxxxxxxx");
  EXPECT_EQ(KeyRefAlfabt->Page("GroupBoxNrmal")->title().toStdString(), "ノーマルＫＥＹ");
  EXPECT_EQ(KeyRefAlfabt->Page("GroupBoxShift")->title().toStdString(), "ＳＨＩＦＴ＋ＫＥＹ");
  EXPECT_EQ(KeyRefAlfabt->Page("GroupBoxCntrl")->title().toStdString(), "ＣＮＴＲＬ+ＫＥＹ");
  KeyRefAlfabt->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/key_map.png"));
  // K pressed on the key map itself goes to the chart: the number-key window comes.
  Press(KeyRefAlfabt, 'K');
  EXPECT_FALSE(KeyRefAlfabt);
  ASSERT_TRUE(KeyRefNumero);
  EXPECT_EQ(KeyRefNumero->windowTitle(), "Key Board Reference Numero");
  EXPECT_EQ(KeyRefNumero->RadioGroupBox("RadioGroupQVZShort")->title().toStdString(), "ＱＶＺ短期線");
  EXPECT_EQ(KeyRefNumero->RadioGroupBox("RadioGroupKakunouList")->title().toStdString(), "新規格納先");
  EXPECT_EQ(KeyRefNumero->Button("ButtonListTyushutu")->text().toStdString(), "抽出実行");
  // 1015 wide, or the screen's width when it is narrower.
  EXPECT_EQ(KeyRefNumero->width(), std::min(1015, QGuiApplication::primaryScreen()->size().width()));
  EXPECT_EQ(KeyRefNumero->height(), 144);
  KeyRefNumero->resize(KeyRefNumero->sizeHint().width(), 144);
  KeyRefNumero->grab().save(QString::fromStdString(velmora_test::OutputDir() + "/number_key_window.png"));
  Press(KeyRefNumero, 'K');
  EXPECT_FALSE(KeyRefNumero);
  EXPECT_FALSE(KeyRefAlfabt);
}

TEST_F(KeyWindowTest, ScreenButtonAndEnterNarrowTheList) {
  SignalList();
  KeyRefNumeroOpenWindow();
  KeyRefNumero->SetItemIndex("RadioGroupQVZLong", 1);  // long line rising
  KeyRefNumero->Button("ButtonListTyushutu")->click();
  EXPECT_EQ(Codes(), (std::vector<int>{1301}));
  EXPECT_EQ(shown_, (std::vector<int32_t>{1}));
  SignalList();
  KeyRefNumero->SetItemIndex("RadioGroupQVZLong", 2);
  Press(KeyRefNumero, platform::VK_RETURN);
  EXPECT_EQ(Codes(), (std::vector<int>{2001}));
  KeyRefNumero->Button("ButtonAllKaijyo")->click();
  EXPECT_EQ(KeyRefNumero->ItemIndex("RadioGroupQVZLong"), 0);
  EXPECT_EQ(KeyRefNumero->ItemIndex("RadioGroupKakunouList"), 0);
}

TEST_F(KeyWindowTest, ScreenModeButtonsSwitchGroupsAndCaptions) {
  KeyRefNumeroOpenWindow();
  KeyRefNumero->show();
  auto visible = [](const char* g) { return KeyRefNumero->RadioGroupBox(g)->isVisible(); };
  EXPECT_TRUE(visible("RadioGroupShortKairiMinus"));
  EXPECT_FALSE(visible("RadioGroupShortKairiPlus"));
  KeyRefNumero->SetItemIndex("RadioGroupShortKairiMinus", 1);
  KeyRefNumero->Button("ButtonKairiSeiFu")->click();
  EXPECT_FALSE(visible("RadioGroupShortKairiMinus"));
  EXPECT_TRUE(visible("RadioGroupMidleKairiPlus"));
  EXPECT_EQ(KeyRefNumero->ItemIndex("RadioGroupShortKairiMinus"), -1);
  KeyRefNumero->Button("ButtonKairiRuikei")->click();
  EXPECT_EQ(KeyRefNumero->Button("ButtonKairiRuikei")->text().toStdString(), "単独");
  EXPECT_EQ(KeyRefNumero->Choice().KairiSingleMode, 1);
  KeyRefNumero->Button("ButtonNewAdd")->click();
  EXPECT_EQ(KeyRefNumero->RadioGroupBox("RadioGroupKakunouList")->title().toStdString(), "追加格納先");
  EXPECT_EQ(KeyRefNumero->Button("ButtonNewAdd")->text().toStdString(), "追加");
  EXPECT_FALSE(KeyRefNumero->Choice().Replace);
  KeyRefNumero->RadioGroup("RadioGroupKakunouList")->button(2)->click();
  EXPECT_EQ(ListTitle, "銘柄ＬＢ");
  EXPECT_EQ(KeyRefNumero->windowTitle().toStdString(), "Key Board Reference Numero：銘柄ＬＢ");
}

TEST_F(KeyWindowTest, NarrowingButtonsDoWhatTheirDigitKeysDo) {
  SignalList();
  KeyRefNumeroOpenWindow();
  KeyRefNumero->Button("LongBlue")->click();  // the button runs at once
  EXPECT_EQ(Codes(), (std::vector<int>{2001}));
  SignalList();
  dialogs_.Yes();
  Press(KeyRefNumero, '7', platform::ssShift);  // the key asks first
  EXPECT_EQ(Codes(), (std::vector<int>{2001}));
  EXPECT_TRUE(dialogs_.Saw("銘柄の絞込み（ＱＶＺ長期青色）"));
  Press(KeyRefNumero, platform::VK_ESCAPE);
  EXPECT_FALSE(KeyRefNumero);
}

TEST_F(KeyWindowTest, KeyMapButtonsRunTheirKeysCommands) {
  int cycles = 0;
  ChartCommandRegister("ZenGamenCycle", [&] { ++cycles; });
  KeyRefAlfabtOpenWindow();
  KeyRefAlfabt->Button("ZenGamenSpdBtn")->click();
  EXPECT_EQ(cycles, 1);
  // 銘柄ABC: group A, then B while the list is group A.
  KeyRefAlfabt->Button("MeigaraFile")->click();
  EXPECT_EQ(ListTitle, "銘柄ＬＡ");
  EXPECT_EQ(Codes(), (std::vector<int>{5001}));
  // S: the holding cycle of the current stock.
  KeyRefAlfabt->Button("SinyoM")->click();
  EXPECT_EQ(MasterRec(5001).Flags59 & 1, 1);
  // 期間拡大 as the key ね.
  CurAshi = AshiType::Day;
  VisibleBarCount = 150;
  KeyRefAlfabt->Button("SyukuSyo")->click();
  EXPECT_EQ(VisibleBarCount, 300);
  // ＫｅｙＲｅｆｅｒ is K.
  KeyRefAlfabt->Button("KeyBoardRef")->click();
  EXPECT_TRUE(KeyRefNumero);
  EXPECT_FALSE(KeyRefAlfabt);
}

TEST_F(KeyWindowTest, KeyMapPagesFollowShiftAndCtrlAndArrowsGoToYearlyBars) {
  KeyRefAlfabtOpenWindow();
  auto shown = [](const char* p) { return KeyRefAlfabt->Page(p)->isVisible(); };
  EXPECT_TRUE(shown("GroupBoxNrmal"));
  Press(KeyRefAlfabt, platform::VK_SHIFT);
  EXPECT_TRUE(shown("GroupBoxShift"));
  Press(KeyRefAlfabt, platform::VK_SHIFT);
  EXPECT_TRUE(shown("GroupBoxNrmal"));
  Press(KeyRefAlfabt, platform::VK_CONTROL);
  EXPECT_TRUE(shown("GroupBoxCntrl"));
  Press(KeyRefAlfabt, platform::VK_CONTROL);
  EXPECT_TRUE(shown("GroupBoxNrmal"));
  KeyRefAlfabt->Button("ButtonNrmlToShift")->click();
  EXPECT_TRUE(shown("GroupBoxShift"));
  EXPECT_EQ(ShiftHeld, 1);
  Press(KeyRefAlfabt, platform::VK_LEFT);
  EXPECT_EQ(CurAshi, AshiType::Year);
  Press(KeyRefAlfabt, platform::VK_ESCAPE);
  EXPECT_FALSE(KeyRefAlfabt);
}

TEST_F(KeyWindowTest, KeyMapShowsTheChartsStateOnItsButtons) {
  ListTitle = "活動銘柄";
  TeisuRec.DekidakaChart = 1;
  KeyRefAlfabtOpenWindow();
  EXPECT_EQ(KeyRefAlfabt->Button("SinyoM")->text().toStdString(), "貸借銘柄");
  EXPECT_TRUE(KeyRefAlfabt->Button("DekidakaSpdBtn")->isChecked());
  EXPECT_EQ(KeyRefAlfabt->Button("ButtonLeftAshi")->text().toStdString(), "日足");
}

TEST_F(KeyWindowTest, ChartMenusCarryTheListAndMarkCommands) {
  auto* form = new TDremaltForm;
  EXPECT_EQ(form->MenuItem("MeigaraSentaku")->text().toStdString(), "List");
  EXPECT_EQ(form->MenuItem("GroupA")->text().toStdString(), "Ａ:銘柄ＬＡ");
  EXPECT_EQ(form->MenuItem("KaiSelct")->shortcut(), QKeySequence("F4"));
  // Both items run the buy-candidate list; the key belongs to the first.
  EXPECT_EQ(form->MenuItem("KaiKoho")->shortcut(), QKeySequence("Shift+F4"));
  EXPECT_TRUE(form->MenuItem("KaiKohoList")->shortcut().isEmpty());
  EXPECT_FALSE(form->MenuItem("KobetuMeigaraSakjyo")->isVisible());
  form->MenuItem("KindZoueki")->trigger();
  EXPECT_EQ(ListTitle, "増益銘柄");
  EXPECT_EQ(CurMeigaraIndex, 1);
  form->MenuItem("SortConame1")->trigger();
  EXPECT_EQ(MeigaraCount, 2);
  Current(1301, false);
  CurMeigaraIndex = 1;
  ChartSubject.Stock.FillStock(MeigaraList[1].Code, MeigaraList[1].Slot);  // the chart shows that stock
  form->MenuItem("KaiSelct")->trigger();
  EXPECT_EQ(MasterRec(MeigaraList[1].Code).Kouho & 8, 8);
  delete form;
}

// One item per key on the chart window: two actions with one shortcut would
// both stay dead (the toolkit runs neither). Ctrl+F10 clears the order marks.
TEST_F(KeyWindowTest, ChartWindowBindsEachShortcutOnce) {
  auto* form = new TDremaltForm;
  std::map<QString, QString> byKey;
  for (QAction* a : form->findChildren<QAction*>()) {
    if (a->shortcut().isEmpty()) continue;
    const QString key = a->shortcut().toString();
    auto [at, fresh] = byKey.emplace(key, a->objectName());
    EXPECT_TRUE(fresh) << key.toStdString() << ": " << at->second.toStdString() << " and "
                       << a->objectName().toStdString();
  }
  ASSERT_TRUE(byKey.count("Ctrl+F10"));
  EXPECT_EQ(byKey["Ctrl+F10"].toStdString(), "HatyuKaijo");
  EXPECT_TRUE(form->MenuItem("OrderHyouji")->shortcut().isEmpty());
  EXPECT_EQ(form->MenuItem("MemoShow")->shortcut(), QKeySequence(Qt::Key_Insert));
  // a hidden item keeps its key through the window
  EXPECT_EQ(byKey[QKeySequence("Ctrl+Del").toString()].toStdString(), "KobetuMeigaraSakjyoKey");
  delete form;
}

// A key typed on the chart window goes through the dispatcher to the prefix
// and digit code once: L arms the mode (twice would open the stock list
// window), a digit adds one place to the typed code, K opens one key window.
TEST_F(KeyWindowTest, KeysTypedOnTheChartWindowReachTheListCodeOnce) {
  auto* form = new TDremaltForm;
  Press(form->Surface(), 'L');
  EXPECT_EQ(KeyPrefixMode, "L");
  KeyPrefixMode.clear();
  Press(form->Surface(), '7');
  EXPECT_EQ(CodeInputBuffer, 7);
  Press(form->Surface(), 'K');
  EXPECT_TRUE(KeyRefAlfabt);
  EXPECT_FALSE(KeyRefNumeroOpen());
  delete form;
}

}  // namespace
}  // namespace lists_test
