// The pair list window's parabolic detection, from its menu: the list comes
// back in the parabolic layout with each pair's parabolic, closing spread,
// difference and its share at the last bar the spread chart shows, and the
// results file's date, run and results in columns 16 to 18.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "app/Navigator.h"
#include "app/PairsShikakeState.h"
#include "chart/ChartCal.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSayaList.h"
#include "lists/ui/MeigaraListForm.h"
#include "pairs/SayaKensyutu.h"
#include "platform/Files.h"
#include "platform/ui/WindowPlace.h"

namespace {

using namespace shikake_test;

int32_t RowOf(const std::string& code) {
  for (int32_t r = 1; r < MeigaraGrid.RowCount(); ++r)
    if (MeigaraGrid.Cell(2, r) == code) return r;
  return -1;
}

TEST(SayaListParabolicView, TheDetectionMenuFillsTheParabolicColumns) {
  ShikakeFixture f({Pair(7233, 9963), Pair(6771, 8317)});
  velmora_test::ScriptedDialogs dialogs;
  platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
  SayaTeisu.ParabolicStep = 20;
  SayaTeisu.ParabolicLimit = 20;
  ViewFirstBar = 1;
  ViewLastBar = 5;
  // a falling spread for the first pair, a rising one for the second
  const int64_t falling[] = {10000, 11000, 10500, 9000, 9500};
  PairsShikakeState.SayaSeriesLoad = [&](const SayaPairRecordType& p, SayaKSeriesType& out) {
    out = SayaKSeriesType{};
    for (int32_t i = 1; i <= 5; ++i) {
      out.Bars[size_t(i)].Date = f.today - 5 + i;
      out.Bars[size_t(i)].SayaClose = p.PairCode == 72339963 ? falling[i - 1] : 10000 + i * 1000;
    }
    return true;
  };
  // the first pair's results file
  const std::string results = SayaSimSeisekiPath(1);
  ASSERT_TRUE(platform::ForceDirectories(results.substr(0, results.rfind('/') + 1)));
  ASSERT_TRUE(platform::WriteWholeFile(results, "SIM,a,b,c,d,e,f,g,24/05/01,X10,3.5x,4.0x,tail\r\n"));

  ChartKind = ChartKindType::Saya;
  MeigaraListMode = ListModeSaya;
  RegisterMeigaraListWindows();
  RegisterSayaKensyutuCommands();
  nav::Call(nav::SayaListDisp);
  ASSERT_TRUE(MeigaraListForm);
  MeigaraListForm->Item("MenuShikakeKenshutuPara")->trigger();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(MeigaraListForm);
  EXPECT_EQ(MeigaraListMode, ListModeSayaPara);
  EXPECT_EQ(MeigaraGrid.Cell(22, 0), "パラボリック");

  // parabolic 109.6, close 95.0: difference 14.6, 13.3 % of the parabolic (the
  // list's one-decimal cells, right-aligned in seven characters)
  const int32_t r = RowOf("72339963");
  ASSERT_GT(r, 0);
  EXPECT_EQ(MeigaraGrid.Cell(22, r), "  109.6");
  EXPECT_EQ(MeigaraGrid.Cell(23, r), "   95.0");
  EXPECT_EQ(MeigaraGrid.Cell(24, r), "   14.6");
  EXPECT_EQ(MeigaraGrid.Cell(25, r), "   13.3");
  EXPECT_EQ(MeigaraGrid.Cell(26, r), "   74.5");
  EXPECT_EQ(MeigaraGrid.Cell(16, r), "24/05/01");
  EXPECT_EQ(MeigaraGrid.Cell(17, r), "X10");
  EXPECT_EQ(MeigaraGrid.Cell(18, r), "3.5x,4.0x,tail");

  // the rising pair: the parabolic below the close; no results file
  const int32_t q = RowOf("67718317");
  ASSERT_GT(q, 0);
  EXPECT_EQ(MeigaraGrid.Cell(16, q), "レバタラ");
  EXPECT_EQ(MeigaraGrid.Cell(17, q), "未実行");
  EXPECT_EQ(MeigaraGrid.Cell(18, q), "");
  EXPECT_EQ(MeigaraGrid.Cell(23, q), "  150.0");
  ASSERT_FALSE(MeigaraGrid.Cell(24, q).empty());
  EXPECT_LT(std::stod(MeigaraGrid.Cell(24, q)), 0);

  // a pair without a series there: the columns stay empty
  PairsShikakeState.SayaSeriesLoad = [](const SayaPairRecordType&, SayaKSeriesType&) { return false; };
  nav::Call(nav::SayaListDisp);
  ASSERT_TRUE(MeigaraListForm);
  for (int c = 22; c <= 25; ++c) EXPECT_EQ(MeigaraGrid.Cell(c, RowOf("72339963")), "") << c;

  delete MeigaraListForm.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::SetAvailableAreaForTest({});
  PairsShikakeState.SayaSeriesLoad = nullptr;
  SayaListParabolicSet(nullptr);
  SayaListDetectSet(nullptr);
}

}  // namespace
