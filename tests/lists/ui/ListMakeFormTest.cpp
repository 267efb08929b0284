// The list maker window: its menu items show their panels or reports, the
// category grid toggles and saves, the chart's "銘柄区分" opens the registry,
// a result row opens the chart and the chart's Esc comes back.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "WindowsRelease.h"
#include "../ListMakerFixture.h"
#include "LayoutProbe.h"
#include "app/Navigator.h"
#include "lists/ListMaker.h"
#include "lists/CategoryRegistry.h"
#include "lists/ui/ListMakeForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TextGridView.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

class ListMakeFormTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    TodayDate = 45000;
    RegisterListMakeWindows();
    nav::Register(nav::ChartDisp, [this] { charts_.push_back(CurMeigaraIndex); });
    nav::Register(nav::TitleDisp, [this] { ++titles_; });
    stocks_ = {Rec(1001), Rec(1301, [](auto& r) { r.Torihiki = 2 | 8; r.Shijo = 1; r.Hoyu = 1; }),
               Rec(1302, [](auto& r) { r.Jyotai = 64; })};
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {{1001, Swinging}, {1301, Swinging}, {1302, Swinging}});
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "初期画面";
    nav::Call(nav::ListMakeForm);
    ASSERT_TRUE(ListMakeForm);
    form_ = ListMakeForm;
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    nav::Unregister(nav::ChartDisp);
    nav::Unregister(nav::TitleDisp);
    ListTest::TearDown();
  }
  void Press(int vk) {
    auto e = platform::VkToQKeyEvent(vk, 0);
    QApplication::sendEvent(form_, e.get());
  }
  void ClickCell(int col, int row) {
    platform::TextGridView* v = form_->Grid();
    const QRect r = v->CellRect(col, row);
    ASSERT_FALSE(r.isEmpty()) << col << "," << row;
    QMouseEvent press(QEvent::MouseButtonPress, r.center(), v->viewport()->mapToGlobal(r.center()), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, r.center(), v->viewport()->mapToGlobal(r.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &release);
  }
  bool Shown(const char* panel) { return form_->Panel(panel)->isVisible(); }

  std::vector<MeigaraRecordType> stocks_;
  std::vector<int32_t> charts_;
  int titles_ = 0;
  TListMakeForm* form_ = nullptr;
};

TEST_F(ListMakeFormTest, EachMenuItemShowsItsPanelOrReport) {
  velmora_test::ShowAndShoot(form_, "listmake_start.png");
  EXPECT_EQ(form_->windowTitle().toStdString(), "銘柄ＬＩＳＴ作成");
  EXPECT_FALSE(Shown("GBYukoMeigaSlct"));
  Press(platform::VK_F1);
  EXPECT_TRUE(Shown("GBYukoMeigaSlct"));
  EXPECT_TRUE(Shown("GroupBoxDateSet"));
  EXPECT_FALSE(Shown("MeigaraTouroku"));
  EXPECT_TRUE(form_->Grid()->isVisible());
  EXPECT_EQ(form_->GridModel().ColCount(), 10);
  EXPECT_EQ(form_->PickerDay(), 45000);
  EXPECT_EQ(ListMakeMode, "有効法");
  velmora_test::ShowAndShoot(form_, "listmake_yukou.png");
  // 前月 from the picker's day, then back.
  form_->SetPickerDay(EncodeDay(2024, 3, 31));
  form_->Button("ButtonPrevMonth")->click();
  EXPECT_EQ(form_->PickerDay(), EncodeDay(2024, 2, 29));

  Press(platform::VK_F10);
  EXPECT_TRUE(Shown("MeigaraTouroku"));
  EXPECT_FALSE(Shown("GBYukoMeigaSlct"));
  EXPECT_EQ(form_->GridModel().ColCount(), 36);
  EXPECT_EQ(ListMakeMode, "銘柄区分");
  velmora_test::ShowAndShoot(form_, "listmake_kubun.png");

  // The whole-list screens draw their report box on the window's canvas.
  const struct {
    int vk;
    const char* mode;
    const char* shot;
  } screens[] = {{platform::VK_F3, "基礎計算", "listmake_kiso.png"},
                 {platform::VK_F5, "成績計算", "listmake_seiseki.png"},
                 {platform::VK_F6, "月足評価", "listmake_tukiashi.png"},
                 {platform::VK_F9, "年足法", "listmake_nenashi.png"}};
  for (const auto& s : screens) {
    Press(s.vk);
    EXPECT_EQ(ListMakeMode, s.mode);
    EXPECT_FALSE(Shown("MeigaraTouroku"));
    EXPECT_FALSE(form_->Grid()->isVisible());
    platform::Canvas& c = form_->Canvas();
    EXPECT_EQ(c.GetPixel(c.Width() / 2, c.Height() / 2 + 100), platform::clWhite) << s.mode;
    velmora_test::ShowAndShoot(form_, s.shot);
  }
}

TEST_F(ListMakeFormTest, EffectiveRunListsAndARowOpensTheChartThatComesBack) {
  Press(platform::VK_F1);
  form_->Edit("TouhiBaisu")->setText("100000");
  form_->Button("ButtonYuukoDo")->click();
  const TextGrid& g = form_->GridModel();
  EXPECT_EQ(g.Cell(1, 1), "1001");
  EXPECT_EQ(g.Cell(1, 2), "1301");
  velmora_test::ShowAndShoot(form_, "listmake_yukou_run.png");
  // a cell without a command leaves the current stock (the chart's) alone
  CurMeigaraIndex = 3;
  ClickCell(5, 2);
  EXPECT_TRUE(charts_.empty());
  EXPECT_EQ(3, CurMeigaraIndex);
  ClickCell(1, 2);
  ASSERT_EQ(charts_.size(), 1u);
  EXPECT_EQ(MeigaraList[charts_[0]].Code, 1301);
  EXPECT_FALSE(form_->isVisible());
  // The chart's Esc gives the screen back to its opener.
  nav::ReturnTo(ChartReturnTo);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(ListMakeForm, form_);
}

// The effective run's number boxes are typed into: full-width digits are the
// same figure; a text that is no whole number is refused by name and nothing
// runs (it used to run with the box's default instead).
TEST_F(ListMakeFormTest, EffectiveRunBoxesAreReadAsTyped) {
  Press(platform::VK_F1);
  form_->Edit("TouhiBaisu")->setText("１００，０００");
  form_->Button("ButtonYuukoDo")->click();
  EXPECT_EQ(form_->GridModel().Cell(1, 2), "1301");
  dialogs_.Clear();
  form_->Edit("TouhiBaisu")->setText("1OO");
  form_->Button("ButtonYuukoDo")->click();
  EXPECT_TRUE(dialogs_.Saw("「1OO」は受け付けられません。"));
  EXPECT_TRUE(dialogs_.Saw("等比倍率は"));
}

TEST_F(ListMakeFormTest, CategoryClickTogglesAndSaves) {
  Press(platform::VK_F10);
  // 1001, 1301, 1302: 保有 of 1301 is set.
  EXPECT_EQ(form_->GridModel().Cell(6, 2), "保有");
  CurMeigaraIndex = 3;
  ClickCell(6, 2);
  EXPECT_EQ(MasterRec(1301).Hoyu & 1, 0);
  EXPECT_EQ(3, CurMeigaraIndex);  // a mark changes the row's stock, not the current one
  EXPECT_EQ(form_->GridModel().Cell(6, 2), "");
  ClickCell(14, 3);
  EXPECT_TRUE(MasterRec(1302).Kouho & 64);
  // 全指定 leaves 日経 and ＴＯＰＩＸ as they were.
  form_->Button("ButtonAllSitei")->click();
  EXPECT_TRUE(form_->CheckBox("CheckBoxHoyu")->isChecked());
  EXPECT_FALSE(form_->CheckBox("CheckBoxNikei")->isChecked());
  EXPECT_FALSE(form_->CheckBox("CheckBoxTopix")->isChecked());
}

TEST_F(ListMakeFormTest, AfterACsvImportARowOpensTheChartOfItsOwnStock) {
  Press(platform::VK_F10);
  const std::string path = KubunCsvFolder() + "in.CSV";
  ASSERT_TRUE(platform::ForceDirectories(KubunCsvFolder()));
  ASSERT_TRUE(platform::WriteTextLines(path, {"注目", "1302,銘柄1302"}));
  dialogs_.File(path);
  form_->Button("TextReadIn")->click();
  ASSERT_EQ(form_->GridModel().Cell(1, 1), "1302");
  ClickCell(2, 1);
  ASSERT_FALSE(charts_.empty());
  EXPECT_EQ(MeigaraList[charts_.back()].Code, 1302);
}

TEST_F(ListMakeFormTest, ChartsKubunOpensTheRegistryAndItsListChoiceComesBack) {
  delete ListMakeForm.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ListTitle = "活動銘柄";
  ASSERT_TRUE(nav::Call(nav::MeigaraTextoutIn));
  ASSERT_TRUE(ListMakeForm);
  form_ = ListMakeForm;
  EXPECT_TRUE(Shown("MeigaraTouroku"));
  EXPECT_EQ(form_->KubunLabel()->text().toStdString(), "活動銘柄");
  EXPECT_EQ(TeisuOpener, OpenerTag::Chart);
  // 表示銘柄リスト選択: the chart picks a list; its return refills the grid.
  nav::Register(nav::HiashiSelect, [] {});
  form_->Button("ListSelct")->click();
  nav::Unregister(nav::HiashiSelect);
  MeigaraList[1] = MasterRec(1302);
  ListEndAt(1);
  ListTitle = "保留銘柄";
  nav::ReturnTo(ChartReturnTo);
  EXPECT_EQ(form_->KubunLabel()->text().toStdString(), "保留銘柄");
  EXPECT_EQ(form_->GridModel().RowCount(), 2);
  EXPECT_EQ(form_->GridModel().Cell(1, 1), "1302");
  // Esc leaves to the chart, the window's opener.
  Press(platform::VK_ESCAPE);
  EXPECT_FALSE(ListMakeForm);
  EXPECT_EQ(charts_.size(), 1u);
}

// A row's code opens its chart as 表示銘柄リスト選択 does: the chart's return
// comes back to the registry with its label and grid showing the list then
// current, also after an earlier chart has used up its own return.
TEST_F(ListMakeFormTest, ARegistryRowsChartComesBackToTheRegistryRefilled) {
  Press(platform::VK_F10);
  ChartReturnTo = OpenerTag::None;  // an earlier chart's return, used up
  ClickCell(1, 2);
  ASSERT_EQ(charts_.size(), 1u);
  EXPECT_EQ(MeigaraList[charts_[0]].Code, 1301);
  EXPECT_EQ(ChartReturnTo, OpenerTag::ListSelct);
  EXPECT_EQ(ListMakeCaller, OpenerTag::ListSelct);
  // the chart changed the list while it was open
  MeigaraList[1] = MasterRec(1302);
  ListEndAt(1);
  ListTitle = "保留銘柄";
  nav::ReturnTo(ChartReturnTo);
  EXPECT_EQ(titles_, 0);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->KubunLabel()->text().toStdString(), "保留銘柄");
  EXPECT_EQ(form_->GridModel().RowCount(), 2);
  EXPECT_EQ(form_->GridModel().Cell(1, 1), "1302");
}

TEST_F(ListMakeFormTest, EscFromTheMainMenuGoesBackToTheTitle) {
  Press(platform::VK_ESCAPE);
  EXPECT_EQ(titles_, 1);
  EXPECT_TRUE(ListMakeMode.empty());
}

}  // namespace
}  // namespace lists_test
