// A leg chart names the stock whose bars it draws. On the demo data: the
// spread chart's first pair, F1 (leg A's chart), the book over it (F3), F9
// and leg B's code typed in 記帳 with a price, shares and a fee (not stored);
// then a click on the chart's lower panes and `t`. The code prompt makes leg
// B's code the program's current code; the chart drawn again read its
// caption 「Ａ：<leg B> <leg B's name>」 over leg A's bars, and its plan panel
// 「現買  (<leg B>)」 with leg A's name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <string>

#include "ChartDrive.h"
#include "TextProbe.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ui/Dremalt.h"
#include "pairs/ui/SayaChartForm.h"
#include "platform/VirtualKeys.h"
#include "platform/ui/Keys.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"

namespace {

using velmora_test::Flush;
using velmora_test::TextProbe;

std::string ListName(int32_t code) {
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (MeigaraList[i].Code == code) return MeigaraList[i].Name.Get();
  return "<" + std::to_string(code) + " not listed>";
}

class LegChartCaption : public velmora_test::DemoChartTest<::testing::Test> {
 protected:
  // Plan 1 (「固定」) of `code`: bought 100 shares at `price` on `date`.
  static void PlanOf(int32_t code, int32_t date, int32_t price) {
    ASSERT_TRUE(MeigaraDataLoad(code).Ok());
    MeigaraData.Shikake1Date = static_cast<uint16_t>(date);
    MeigaraData.Shikake1Kabuka = price * 100;
    MeigaraData.Shikake1Baibai = 1;
    MeigaraData.Shikake1Kabusu = 100;
    store::SubjectHolder stock;
    stock.FillStock(code);
    ASSERT_TRUE(MeigaraDataSave(stock.Subject()).Ok());
  }
  // A left click at (x, y) on the chart: press and release.
  static void ChartClickAt(int x, int y) {
    QWidget* w = DremaltForm->Surface();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
      Flush();
      if (!DremaltForm) return;
    }
  }
  // The chart's key `vk` typed, its draws caught on `probe`.
  static void KeyOnProbe(int vk, TextProbe& probe) {
    platform::Canvas* canvas = ChartCanvas;
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    ChartCanvas = &probe;
    velmora_test::ChartKey(vk);
    ChartWindowLink.Show = show;
    ChartCanvas = canvas;
  }
};

TEST_F(LegChartCaption, TheCaptionAndThePlanNameTheLegDrawnWhatever記帳MakesCurrent) {
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoSpreadChartOpen());
  const SayaPairRecordType& p = SayaListTable[CurSayaIndex];
  const int32_t legA = (p.Flags & 1) ? p.PairCode % 10000 : p.PairCode / 10000;
  const int32_t legB = (p.Flags & 1) ? p.PairCode / 10000 : p.PairCode % 10000;
  ASSERT_NE(legA, legB);

  // F1: leg A's chart, with plan 1 of leg A at its newest close
  {
    QWidget* spread = SayaChartForm->Surface();
    auto down = platform::VkToQKeyEvent(platform::VK_F1, 0, QEvent::KeyPress);
    QApplication::sendEvent(spread, down.get());
    Flush();
  }
  ASSERT_TRUE(DremaltForm);
  ASSERT_EQ(ChartKindType::SayaChartA, ChartKind);
  ASSERT_EQ(legA, BarArray.Owner.Code);
  // (the chart window made by this first F1 draws it without bars here: it
  // is shown again as F1 shows it, with the bars read)
  SayaChartADisp();
  Flush();
  int32_t newest = 0;
  for (int32_t i = 1; i <= 1000; ++i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) newest = i;
  ASSERT_GT(newest, 20);
  ASSERT_NO_FATAL_FAILURE(PlanOf(legA, BarArray[newest - 10].Date, BarArray[newest - 10].Close));
  PlanPanelFlags = 1 | 2;
  TeisuRec.SimDispFlags &= uint8_t(~1);
  ASSERT_EQ(legA, MeigaraData.Code);
  const std::string nameA = ListName(legA), nameB = ListName(legB);

  // F3 (the book over the chart), F9, leg B's code, price, shares and fee typed, not stored
  velmora_test::ChartKey(platform::VK_F3);
  ASSERT_TRUE(TamaForm);
  ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
  Flush();
  ASSERT_TRUE(KityoForm);
  dialogs_.Input(std::to_string(legB)).Input("2750").Input("100").Input("550");
  for (QWidget* box : {static_cast<QWidget*>(KityoForm->CodeEdit), static_cast<QWidget*>(KityoForm->KabukaEdit),
                       static_cast<QWidget*>(KityoForm->VolEdit), static_cast<QWidget*>(KityoForm->FeeEdit)})
    velmora_test::ReleaseOn(box);
  ASSERT_EQ(std::to_string(legB), KityoForm->CodeEdit->text().toStdString());
  ASSERT_EQ(legB, CurMeigaraCode) << "記帳's code prompt sets the current code";

  // a click on the chart's lower panes, then t: the what-if display drawn
  ASSERT_TRUE(DremaltForm);
  ChartClickAt((ChartLeft + ChartRight) / 2, (ChartBottom + DremaltForm->Surface()->height()) / 2);
  ASSERT_TRUE(DremaltForm);
  TextProbe probe(DremaltForm->Surface()->Canvas());
  ASSERT_NO_FATAL_FAILURE(KeyOnProbe('T', probe));
  DremaltForm->Surface()->Canvas().Image().save(
      QString::fromStdString(velmora_test::OutputDir() + "/leg-chart-caption-after-kityo.png"));
  EXPECT_EQ(legA, BarArray.Owner.Code) << "the bars drawn";
  EXPECT_FALSE(probe.Find("Ａ：" + std::to_string(legA) + " " + nameA).empty()) << "the caption of leg A";
  EXPECT_TRUE(probe.Find("Ａ：" + std::to_string(legB)).empty()) << "leg B's code in the caption";
  EXPECT_TRUE(probe.Find(nameB).empty()) << "leg B's name on the chart";
  EXPECT_FALSE(probe.Find("(" + std::to_string(legA) + ")").empty()) << "the plan's stock";
  EXPECT_TRUE(probe.Find("(" + std::to_string(legB) + ")").empty()) << "leg B's code in the plan";
  EXPECT_NE(std::string::npos, ChartCaption.find("Ａ：" + std::to_string(legA))) << ChartCaption;
}

}  // namespace
