// Rules of single controls: silent fills, the two switches that once shared
// a bit, the year tab, the three-step buttons.
#include <QGroupBox>
#include <QLabel>

#include "WindowFixture.h"
#include "platform/Files.h"

namespace settings_test {
namespace {

class Behaviour : public WindowTest {};

TEST_F(Behaviour, FillingThePagesWritesNothing) {
  // values a user's edit could not leave, and switches whose clicks set other bits
  for (int k = 0; k < 7; ++k) TeisuRec.Kouza[k].KouzaFile.Set("玉帳記録/帳" + std::to_string(k) + ".TAM");
  TeisuRec.MacdShort[TeisuDay] = 30;
  TeisuRec.MacdLong[TeisuDay] = 20;
  TeisuRec.KairiTopMrgn = 5;
  TeisuRec.KairiUeMrgn = 9;
  TeisuRec.RosokuFlags = 1;
  TeisuRec.NakanukiFlags = 7;
  TeisuRec.LineBoldFlags = 1;
  TeisuRec.RciPct[0] = 150;
  TeisuRec.Ashi[TeisuDay].MvaShort = 0;
  const std::string before = RecordBytes();
  velmora_test::ScriptedDialogs dialogs;  // no dialog may show
  Open();
  for (int page : {PageShihyo1, PageShihyo2, PageHyoji, PageGamen, PageBaibai, PageMeigara, PageKouza}) {
    F()->ShowPage(page);
    for (QTabBar* bar : {F()->TabControl1, F()->TabControl2})
      for (int t = 0; t < bar->count(); ++t) bar->setCurrentIndex(t);
  }
  for (int p = 7; p >= 0; --p) F()->TabControl3->setCurrentIndex(p);
  EXPECT_EQ(before, RecordBytes());
  EXPECT_TRUE(dialogs.Shown().empty());
  F()->TabControl2->setCurrentIndex(0);
  EXPECT_EQ("20", E("MACDLongEdit")->text().toStdString());  // shown though not above the short one
  EXPECT_EQ(before, RecordBytes());
}

TEST_F(Behaviour, DeviationSuperLongAndSeiryokuShortHaveTheirOwnSwitches) {
  Open();
  F()->ShowPage(PageShihyo1);
  Tab(F()->TabControl1, 0);
  const uint8_t& flags = TeisuRec.Ashi[TeisuDay].KairiFlags;
  ASSERT_EQ(50, flags);  // a file from before: bit 16 serves both lines
  ASSERT_TRUE(K("CheckKairiSuper")->isChecked());
  ASSERT_TRUE(K("CheckSeiryokuShort")->isChecked());
  K("CheckKairiSuper")->click();  // deviation super-long off, 勢力線 short stays
  EXPECT_EQ(0, flags & 16);
  EXPECT_TRUE(SeiryokuShortShown(flags));
  Refill(F()->TabControl1);
  EXPECT_FALSE(K("CheckKairiSuper")->isChecked());
  EXPECT_TRUE(K("CheckSeiryokuShort")->isChecked());
  K("CheckSeiryokuShort")->click();
  EXPECT_FALSE(SeiryokuShortShown(flags));
  EXPECT_EQ(0, flags & (16 | 64));  // both off is the old encoding again
  K("CheckKairiSuper")->click();
  EXPECT_EQ(16, flags & 16);
  EXPECT_FALSE(SeiryokuShortShown(flags));
  Refill(F()->TabControl1);
  EXPECT_TRUE(K("CheckKairiSuper")->isChecked());
  EXPECT_FALSE(K("CheckSeiryokuShort")->isChecked());
  // the other bits of the byte are untouched all along
  EXPECT_EQ(50 & ~(16 | 64), flags & ~(16 | 64));
  // what the chart reads: the deviation pane bit 16, the 勢力線 pane through SeiryokuShortShown
  const struct { uint8_t f; bool deviation, seiryoku; } cases[] = {
      {16, true, true}, {0, false, false}, {16 | 64, true, false}, {64, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.deviation, (c.f & 16) != 0);
    EXPECT_EQ(c.seiryoku, SeiryokuShortShown(c.f)) << int(c.f);
  }
}

TEST_F(Behaviour, TheYearTabShowsTheFiveYearAverageAlone) {
  Open();
  F()->ShowPage(PageShihyo1);
  Tab(F()->TabControl1, 3);
  EXPECT_EQ("(  5年)", F()->C<QLabel>("LabelMVAShort")->text().toStdString());
  EXPECT_TRUE(E("MVAShort")->isVisibleTo(F()));
  EXPECT_FALSE(E("MVAMiddle")->isVisibleTo(F()));
  EXPECT_FALSE(K("CheckBoxMvaUltraShort")->isVisibleTo(F()));
  for (const char* box : {"KairiBox", "VRBox", "RSIBox", "EnergyBox", "SeiryokuBox", "StcasBox", "RCIBox"})
    EXPECT_FALSE(F()->Component(box)->isVisibleTo(F())) << box;
  EXPECT_EQ("5", E("MVAShort")->text().toStdString());
  // its box is the Month block's bit 64, not the monthly average switches
  const uint8_t monthFlags = TeisuRec.MvaFlagsMonth;
  K("CheckMvaShort")->click();
  EXPECT_EQ(monthFlags, TeisuRec.MvaFlagsMonth);
  EXPECT_EQ(0, TeisuRec.Ashi[TeisuMonth].OscFlags & 64);
  // the thick-line button stays but changes nothing here
  const std::string before = RecordBytes();
  B("ButtonLineFutoShort")->click();
  EXPECT_EQ(before, RecordBytes());
  Tab(F()->TabControl1, 0);
  EXPECT_TRUE(E("MVAMiddle")->isVisibleTo(F()));
  EXPECT_TRUE(F()->Component("RCIBox")->isVisibleTo(F()));
}

TEST_F(Behaviour, ThreeStepButtonsComeBackToTheirStart) {
  Open();
  F()->ShowPage(PageShihyo1);
  Tab(F()->TabControl1, 0);
  const char* middle[] = {"最高値", "最安値", "終値"};
  for (const char* c : middle) {
    B("ButonMVAMiddle")->click();
    EXPECT_EQ(c, B("ButonMVAMiddle")->text().toStdString());
  }
  EXPECT_EQ(0, TeisuRec.MvaBasis[TeisuDay] & (4 | 8));
  for (int i = 0; i < 3; ++i) B("ButonMVAShort")->click();
  EXPECT_EQ(" 終値", B("ButonMVAShort")->text().toStdString());
  // the exponential switch of a middle row is one for every bar kind
  Tab(F()->TabControl1, 1);
  B("MVAShortEMA")->click();
  EXPECT_EQ(2, TeisuRec.MvaEmaFlags & 2);
  Tab(F()->TabControl1, 2);
  EXPECT_EQ("EMA", B("MVAShortEMA")->text().toStdString());
  // thick lines per bar kind: twice is where it was
  const uint8_t bold = TeisuRec.MvaBold[1];
  const std::string caption = B("ButtonLineFutoMiddle")->text().toStdString();
  B("ButtonLineFutoMiddle")->click();
  B("ButtonLineFutoMiddle")->click();
  EXPECT_EQ(bold, TeisuRec.MvaBold[1]);
  EXPECT_EQ(caption, B("ButtonLineFutoMiddle")->text().toStdString());
}

TEST_F(Behaviour, SelectingAPresetTabMakesItTheChartsPreset) {
  Open();
  F()->ShowPage(PageHyoji);
  Tab(F()->TabControl3, 2);
  EXPECT_EQ(4, DisplayPreset);
  EXPECT_EQ(TeisuRec.PanelFlagsB[2], PanelFlagsA);  // the chart keeps the two pane bytes the other way round
  EXPECT_EQ(TeisuRec.KabukaAreaPct[2], PriceAreaPercent);
  // ticking a bar kind touches only that preset's bit
  Tab(F()->TabControl3, 4);
  const uint8_t mask = TeisuRec.PresetAshiMask[TeisuWeek];
  K("CheckBoxShuAsi")->click();
  EXPECT_EQ(mask ^ 16, TeisuRec.PresetAshiMask[TeisuWeek]);
  Tab(F()->TabControl3, 7);
  K("CheckBoxTenSokoHantenHou")->click();
  EXPECT_EQ(1, TeisuRec.TenSokoHanten[7]);
  K("CheckBoxTenSokoHantenHou")->click();
  EXPECT_EQ(0, TeisuRec.TenSokoHanten[7]);
}

TEST_F(Behaviour, SyokiGamenSwitchesTheFirstChartScreenAndSaves) {
  Open();
  F()->ShowPage(PageGamen);
  ASSERT_FALSE(K("CheckBoxSyokiGamen")->isChecked());
  TeisuRec.RosokuFlags = 2 | 16 | 32;
  K("CheckBoxSyokiGamen")->click();
  EXPECT_EQ(1 | 64 | 128, TeisuRec.RosokuFlags);
  EXPECT_EQ(1, RenkouTimeMode);
  EXPECT_EQ("設定画面適用", K("CheckBoxSyokiGamen")->text().toStdString());
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, saved));
  EXPECT_EQ(RecordBytes(), saved.substr(TeisuRecordSize));
  K("CheckBoxSyokiGamen")->click();
  EXPECT_EQ(1, TeisuRec.RosokuFlags);
  EXPECT_EQ(0, RenkouTimeMode);
  EXPECT_EQ("設定画面非適用", K("CheckBoxSyokiGamen")->text().toStdString());
}

}  // namespace
}  // namespace settings_test
