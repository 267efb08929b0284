// The list maker window's PBR method, linear correlation and ratiocator
// panels over a small generated store, the group names and the PBR run after
// a daily price read.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include "WindowsRelease.h"
#include "../ValueScreensFixture.h"
#include "LayoutProbe.h"
#include "ScriptedDialogs.h"
#include "app/Navigator.h"
#include "lists/RecioScreen.h"
#include "lists/ui/ListMakeForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

// Drives the list maker window through key events and named widgets over a store of four records,
// the index 1001 and the stocks 1301 to 1303. SetUp writes and loads that store, Open brings the
// window up, and the tests press a function key to choose a panel, run it and read the grid.
// Results are also checked in what the window shares with the rest of the program: ListMakeMode,
// ListTitle, CurAshi, the marks in the master and TeisuRec. Where a test must prove that a setting
// was saved, it reloads TeisuRec from its file first.
class ValueScreensFormTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    TodayDate = 45000;
    RegisterListMakeWindows();
    RegisterValueScreenWindows();
    // Empty handlers stand in for the chart and title screens, so a jump to either does nothing
    // here. TearDown has to take them out again.
    nav::Register(nav::ChartDisp, [] {});
    nav::Register(nav::TitleDisp, [] {});
    // The values set the stocks apart: PBR 0.4 for 1301, 0.2 for 1302 and 0.9 for 1303. Only 1303
    // starts with the 0x40 mark, so a test can see whether a run clears marks that were there
    // before it.
    stocks_ = {Rec(1001), Tyo1(1301, [](auto& r) { r.PBR = 0.4f; }), Tyo1(1302, [](auto& r) { r.PBR = 0.2f; }),
               Tyo1(1303, [](auto& r) {
                 r.PBR = 0.9f;
                 r.Kouho = 0x40;
               })};
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {{1001, Flat}, {1301, Rising}, {1302, Falling}, {1303, Flat}});
    ValueData(1301, 80);
    ValueData(1302, 90);
    ValueData(1303, 80);
    // Loads the list only after the store files are written; the windows opened later work on this
    // state.
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "初期画面";
  }
  // An ASSERT in a helper leaves only the helper. If the window does not come up, form_ stays null
  // and the calling test still goes on.
  void Open() {
    nav::Call(nav::ListMakeForm);
    ASSERT_TRUE(ListMakeForm);
    form_ = ListMakeForm;
  }
  void TearDown() override {
    // Comes before the handlers are unregistered and the base fixture is torn down, the reverse of
    // the order in SetUp.
    velmora_test::WindowsRelease();
    nav::Unregister(nav::ChartDisp);
    nav::Unregister(nav::TitleDisp);
    nav::Unregister(nav::PbrScreen);
    ListTest::TearDown();
  }
  // Sends the key straight to the form, so neither focus nor an active window is needed. sendEvent
  // returns after the handling is done and does not take the event over; e frees it.
  void Press(int vk) {
    auto e = platform::VkToQKeyEvent(vk, 0);
    QApplication::sendEvent(form_, e.get());
  }
  // Sends a release with no press before it. The held buttons are given as NoButton because Qt
  // leaves the button just released out of that set.
  void Release(QWidget* w) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
  }
  // isVisible is true only when the parents are shown too, so a true result also means that the
  // form itself is on screen.
  bool Shown(const char* panel) { return form_->Panel(panel)->isVisible(); }
  const TextGrid& G() { return form_->GridModel(); }

  std::vector<MeigaraRecordType> stocks_;
  // Copy of the global ListMakeForm, not owned. It stays null in a test that does not call Open.
  TListMakeForm* form_ = nullptr;
};

TEST_F(ValueScreensFormTest, PbrPanelRunsListsAndSorts) {
  Open();
  Press(platform::VK_F7);
  EXPECT_TRUE(Shown("GroupBoxMeigaraSakusei"));
  EXPECT_EQ(form_->Panel("GroupBoxMeigaraSakusei")->title().toStdString(), "PBR法");
  EXPECT_TRUE(Shown("GroupBoxSelctCondtn"));
  EXPECT_FALSE(Shown("RadioGroupAsi"));
  EXPECT_FALSE(Shown("RadioGroupSortPBR"));
  // The mode is spelled in full-width letters while the panel's title has half-width ones, so the
  // two strings are not interchangeable.
  EXPECT_EQ(ListMakeMode, "ＰＢＲ法");
  EXPECT_EQ(G().ColCount(), 16);
  EXPECT_EQ(form_->PickerDay(), 45000);
  EXPECT_EQ(form_->RadioIndex("RadioGroupListOut"), 3);
  EXPECT_EQ(form_->Label("LabelA")->text().toStdString(), TeisuRec.MeigaraGroupName[0].Get());
  // The standard preset, over all stocks.
  form_->Button("ButtonHyojunSettei")->click();
  EXPECT_TRUE(form_->CheckBox("CheckBoxPBR")->isChecked());
  EXPECT_FALSE(form_->CheckBox("CheckBoxGenList")->isChecked());
  form_->CheckBox("CheckBoxAll")->setChecked(true);
  EXPECT_FALSE(form_->CheckBox("CheckBoxTyo1Taishaku")->isChecked());
  // Safety point only with both balance tests.
  form_->CheckBox("CheckBoxHitoKabuShisan")->setChecked(false);
  EXPECT_FALSE(form_->CheckBox("CheckBoxSafetyPoint")->isEnabled());
  form_->CheckBox("CheckBoxHitoKabuShisan")->setChecked(true);
  EXPECT_TRUE(form_->CheckBox("CheckBoxSafetyPoint")->isEnabled());
  form_->Button("PBRGet")->click();
  // Cell takes the column first, then the row. Two hits fill rows 1 and 2, and the count stands in
  // the row below them, row 3.
  EXPECT_EQ(G().Cell(1, 1), "1301");
  EXPECT_EQ(G().Cell(1, 2), "1302");
  EXPECT_EQ(G().Cell(2, 3), "2銘柄検出");
  EXPECT_TRUE(Shown("RadioGroupSortPBR"));
  EXPECT_EQ(form_->Panel("GroupBoxMeigaraSakusei")->width(), 950);
  EXPECT_EQ(ListTitle, "注目銘柄");
  velmora_test::ShowAndShoot(form_, "listmake_pbr_run.png");
  // The sort reorders the hits, now the attention list.
  form_->SetRadio("RadioGroupSortPBR", 3);
  form_->Button("ButtonSortPBRDo")->click();
  // 1302 (PBR 0.2) now stands above 1301 (0.4), the reverse of the order the run gave, so a sort
  // that did nothing would fail here.
  EXPECT_EQ(G().Cell(1, 1), "1302");
  EXPECT_EQ(G().Cell(1, 2), "1301");
  EXPECT_EQ(G().Cell(2, 3), "有効株数：2");
  EXPECT_FALSE(MasterRec(1303).Kouho & 0x40);  // a run by hand empties the target first
  // The floor PBR follows the average.
  form_->Edit("EditTosho1PBR")->setText("1.25");
  EXPECT_EQ(form_->Edit("EditSokonePBR")->text().toStdString(), "0.37");
  form_->Button("ButtonKakudaiSettei")->click();
  // This preset's maximum must match the floor PBR just worked out from the typed 1.25.
  EXPECT_EQ(form_->Edit("EditPBRMax")->text().toStdString(), "0.37");
  // "終了" keeps the conditions; an emptied maximum comes back empty.
  form_->Edit("EditPBRMax")->setText("");
  form_->Button("ButtonEnd")->click();
  EXPECT_FALSE(Shown("GroupBoxMeigaraSakusei"));
  // Reads the file back over TeisuRec, so the next check sees what "終了" saved. The emptied box is
  // stored as 0, and 0 is shown as an empty box when the panel opens again.
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(TeisuRec.PbrScreenPbr[0], 0);
  Press(platform::VK_F7);
  EXPECT_EQ(form_->Edit("EditPBRMax")->text().toStdString(), "");
  EXPECT_EQ(form_->Edit("EditJiikoShihonMin")->text().toStdString(), "60");
}

TEST_F(ValueScreensFormTest, PbrChartLinesAndTheBasicDataFetch) {
  Open();
  Press(platform::VK_F7);
  form_->CheckBox("CheckBoxPBRDisp")->setChecked(true);
  EXPECT_EQ(form_->CheckBox("CheckBoxPBRDisp")->text().toStdString(), "基準ＢＰＲチャート表示");
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_TRUE(TeisuRec.BaiBaiLineFlags & 8);
  // "銘柄基礎データー取得": the latest-price collection with the stock details, not the new-listing detection.
  TeisuRec.KabukaGetFlags = 1;
  int fetched = 0;
  form_->KisoDataFetch = [&] {
    ++fetched;
    EXPECT_EQ(TeisuRec.KabukaGetFlags & 3, 2);
  };
  form_->Button("ButtonMeigaraKiDataGet")->click();
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(TeisuRec.KabukaGetFlags & 3, 1);  // the price settings' choice is back
  EXPECT_TRUE(form_->isVisible());
}

TEST_F(ValueScreensFormTest, PbrConditionBoxMovesTheLineBitWithoutSaving) {
  Open();
  Press(platform::VK_F7);
  // Starts with bit 8 clear and two other bits set (48), so the clicks below must give 56, 48 and
  // 56 without touching the others.
  TeisuRec.BaiBaiLineFlags = 16 | 32;
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, saved));
  QCheckBox* box = form_->CheckBox("CheckBoxPBR");
  // setChecked emits no clicked signal, while click() does. The box also has to start unchecked
  // for the first click to tick it.
  box->setChecked(false);  // as a preset shows it: no click, the line bit stays
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 16 | 32);
  box->click();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 8 | 16 | 32);
  box->click();
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 16 | 32);
  box->click();
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags, 8 | 16 | 32);
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, after));
  EXPECT_TRUE(after == saved);  // nothing written by the box
  // a preset filling the boxes leaves the chart-line bit to the user
  form_->Button("ButtonKakudaiSettei")->click();
  // Bit 8 is still set from the third click, so this shows that neither preset clears it.
  form_->Button("ButtonHyojunSettei")->click();
  EXPECT_EQ(TeisuRec.BaiBaiLineFlags & 8, 8);
}

TEST_F(ValueScreensFormTest, LinerPanelListsTheRisingAndFalling) {
  Open();
  Press(platform::VK_F8);
  EXPECT_TRUE(Shown("GroupBoxMeigaraSakusei"));
  EXPECT_EQ(form_->Panel("GroupBoxMeigaraSakusei")->title().toStdString(), "リニア相関法");
  EXPECT_FALSE(Shown("GroupBoxSelctCondtn"));
  EXPECT_TRUE(Shown("RadioGroupAsi"));
  EXPECT_EQ(ListMakeMode, "相関法");
  EXPECT_EQ(G().ColCount(), 12);
  EXPECT_EQ(CurAshi, AshiType::Month);
  form_->SetRadio("RadioGroupAsi", 0);
  EXPECT_EQ(CurAshi, AshiType::Day);
  form_->SetRadio("RadioGroupListOut2", 5);
  form_->CheckBox("CheckBoxAll")->setChecked(true);
  // The chart's target-price line follows the box and is saved.
  form_->CheckBox("CheckBoxLinerMokuhyo")->setChecked(true);
  EXPECT_EQ(form_->CheckBox("CheckBoxLinerMokuhyo")->text().toStdString(), "Ｌｉｎｅｒ目標株価表示");
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_TRUE(TeisuRec.BaiBaiLineFlags & 16);
  // The count box is read by the one reader: a misplaced separator ("1,5",
  // which a reading without separators took for 15), a fraction or letters
  // are refused naming the box and the text, and nothing runs.
  QLineEdit* count = form_->Edit("EditDataNmber");
  const QString kept = count->text();
  // The last entry is a full-width 1 followed by the letter O, not a zero.
  for (const char* typed : {"1,5", "1.5", "１O"}) {
    // A new object for each entry, so a message from an earlier one cannot satisfy the checks.
    velmora_test::ScriptedDialogs d;
    count->setText(QString::fromUtf8(typed));
    form_->Button("LinerDo")->click();
    EXPECT_TRUE(d.Saw(std::string("「") + typed + "」")) << testing::PrintToString(d.Texts());
    EXPECT_TRUE(d.Saw("データー数は")) << testing::PrintToString(d.Texts());
    // The sort group appears only after a run, so its absence shows that the refused count started
    // none.
    EXPECT_FALSE(Shown("RadioGroupSortLiner")) << typed;
  }
  count->setText(kept);
  form_->Button("LinerDo")->click();
  EXPECT_EQ(G().Cell(1, 1), "1301");
  // Rising and falling have columns of their own, 5 and 6. The flat series appear in neither row.
  EXPECT_EQ(G().Cell(5, 1), "上昇銘柄");
  EXPECT_EQ(G().Cell(6, 2), "下降銘柄");
  EXPECT_EQ(ListTitle, "下降銘柄");
  EXPECT_TRUE(Shown("RadioGroupSortLiner"));
  velmora_test::ShowAndShoot(form_, "listmake_liner_run.png");
  form_->SetRadio("RadioGroupSortLiner", 1);
  form_->Button("ButtonSortLinerDo")->click();
  EXPECT_EQ(ListTitle, "上昇下降銘柄");
  EXPECT_EQ(G().Cell(1, 1), "1301");
  EXPECT_EQ(G().Cell(1, 2), "1302");
  EXPECT_EQ(G().Cell(2, 3), "有効株数：2");
}

TEST_F(ValueScreensFormTest, RatiocatorPanelRunsAndLists) {
  Open();
  Press(platform::VK_F2);
  EXPECT_TRUE(Shown("GroupBoxReciocatorCal"));
  EXPECT_EQ(ListMakeMode, "レシオケーター");
  EXPECT_EQ(G().ColCount(), 9);
  form_->RecioPicker()->setDate(QDate(2023, 3, 15));
  form_->Button("ButtonPrevYear")->click();
  EXPECT_EQ(form_->RecioPicker()->date(), QDate(2022, 3, 15));
  form_->Button("ButtonNewestDate")->click();
  EXPECT_EQ(form_->RecioPicker()->date(), QDate(2023, 3, 15));
  form_->SetRadio("RadioGroupKisokikan", 1);
  form_->Button("ButtonPrevMonthRecioctr")->click();
  form_->Button("ButtonRecioctrDo")->click();
  EXPECT_EQ(form_->RecioProgress()->value(), 100);
  EXPECT_EQ(G().Cell(1, 1), "1301");  // the largest value first
  // All four records are listed, the index 1001 included, so the count is in row 5. With the first
  // section alone it drops to 3 and moves up to row 4.
  EXPECT_EQ(G().Cell(2, 5), "有効株数：4");
  velmora_test::ShowAndShoot(form_, "listmake_recio_run.png");
  // Code order of the first section (the index has no market).
  form_->SetRadio("RadioGroupReciocatrOutput", 4);
  form_->SetRadio("RadioGroupSort", 2);
  form_->Button("ButtonRecioctrSortDo")->click();
  EXPECT_EQ(G().Cell(1, 1), "1301");
  EXPECT_EQ(G().Cell(1, 3), "1303");
  EXPECT_EQ(G().Cell(2, 4), "有効株数：3");
  form_->Button("ButtonRecioctrFinish")->click();
  EXPECT_FALSE(Shown("GroupBoxReciocatorCal"));
}

TEST_F(ValueScreensFormTest, RenamedGroupShowsInTheLabelsAndTheSettings) {
  Open();
  Press(platform::VK_F7);
  // The answer must be queued before the release, because the dialog opens and closes inside that
  // call.
  dialogs_.Input("成長株グループ");
  Release(form_->Label("LabelB"));
  // Has to stop the test on failure, since the next line reads element 0.
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].caption, "銘柄グループ名の変更");
  EXPECT_EQ(form_->Label("LabelB")->text().toStdString(), "成長株グループ");
  // Blanks the name in memory, so the reload can only find it in the file. LabelB belongs to index
  // 1, as LabelA does to index 0.
  TeisuRec.MeigaraGroupName[1].Set("");
  ASSERT_TRUE(TeisuLoad(TeisuFilePath));
  EXPECT_EQ(TeisuRec.MeigaraGroupName[1].Get(), "成長株グループ");
  // The linear panel shows it too.
  Press(platform::VK_F8);
  EXPECT_EQ(form_->Label("LabelB")->text().toStdString(), "成長株グループ");
  velmora_test::ShowAndShoot(form_, "listmake_group_names.png");
}

TEST_F(ValueScreensFormTest, RunAfterAPriceReadKeepsTheUsersMarksAndReleasesTheWindow) {
  ListTitle = "活動銘柄";
  // The second pass catches anything the first left behind, such as a window still held or marks
  // lost.
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(nav::Call(nav::PbrScreen));
    EXPECT_FALSE(ListMakeForm) << k;
    EXPECT_TRUE(MasterRec(1301).Kouho & 0x40) << k;
    // 1303 is no hit; its mark comes from SetUp. A run by hand clears it, this one must not.
    EXPECT_TRUE(MasterRec(1303).Kouho & 0x40) << k;
    EXPECT_TRUE(MasterRec(1302).Kouho & 0x40) << k;
  }
  EXPECT_TRUE(ListMakeMode.empty());
}

}  // namespace
}  // namespace lists_test
