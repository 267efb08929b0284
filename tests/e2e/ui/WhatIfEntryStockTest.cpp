// A what-if entry stays with the stock it was set on. On the demo data the
// chart shows stock A; one click on its price area sets the what-if entry
// (the results book closed, so nothing is recorded). The chart goes to
// stock B, its code typed on the chart (the marker stays A's), whose plan
// panel draws B's own plan 「固定」 (a stock the book holds); B's results
// book is opened (Ｓiｍ集計表) and the chart draws
// once more. Each draw of B's plan went through the entry block that records
// the marker, and the marker was still A's: B's book got a row at A's price,
// which its save wrote into B's results file. The contrast: an entry set on
// B itself is recorded into B's book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWidget>

#include <string>

#include "ChartDrive.h"
#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawState.h"
#include "chart/ChartLin.h"
#include "chart/ChartPlan.h"
#include "chart/ui/Dremalt.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/WriteSubject.h"
#include "trade/SimRecord.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::ChartItem;
using velmora_test::ChartKey;
using velmora_test::Flush;
using velmora_test::StockAt;

class WhatIfEntryStock : public velmora_test::DemoChartTest<::testing::Test> {
 protected:
  // Plan 1 (「固定」) of `code`: bought 100 shares at `price` on `date`.
  static void FixedPlanOf(int32_t code, int32_t date, int32_t price) {
    ASSERT_TRUE(MeigaraDataLoad(code).Ok());
    MeigaraData.Shikake1Date = static_cast<uint16_t>(date);
    MeigaraData.Shikake1Kabuka = price * 100;
    MeigaraData.Shikake1Baibai = 1;
    MeigaraData.Shikake1Kabusu = 100;
    store::SubjectHolder stock;
    stock.FillStock(code);
    ASSERT_TRUE(MeigaraDataSave(stock.Subject()).Ok());
  }
  // A left click (press and release) on the middle of the chart's price area.
  static void PriceAreaClick() {
    ASSERT_TRUE(DremaltForm);
    QWidget* w = DremaltForm->Surface();
    const QPointF at((ChartLeft + ChartRight) / 2, (ChartTop + ChartBottom) / 2);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(t, at, w->mapToGlobal(at), Qt::LeftButton,
                    t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
      Flush();
      ASSERT_TRUE(DremaltForm);
    }
  }
  // The rows of the results book in hand: entry price of each filled row.
  static std::string BookRows() {
    std::string rows;
    for (int32_t r = 1; r <= SimRecordRowMax; ++r)
      if (SimRecordRows[r].ShikakeKabuka != 0) rows += " " + std::to_string(SimRecordRows[r].ShikakeKabuka);
    return rows;
  }
};

TEST_F(WhatIfEntryStock, TheResultsBookRecordsOnlyTheEntrySetOnTheStockItShows) {
  ASSERT_TRUE(MeigaraListLoad().Ok());
  const int32_t a = StockAt(1), b = a + 1;
  ASSERT_LE(b, MeigaraCount);
  const int32_t codeA = MeigaraList[a].Code, codeB = MeigaraList[b].Code;
  ASSERT_GT(codeB, 1300);
  // B's plan 1, at a close of its own ten bars before the newest
  ASSERT_NO_FATAL_FAILURE(ChartOn(b));
  int32_t newest = 0;
  for (int32_t i = 1; i <= 1000; ++i)
    if (BarArray[i].Date != 0 && BarArray[i].Close != 0) newest = i;
  ASSERT_GT(newest, 20);
  ASSERT_NO_FATAL_FAILURE(FixedPlanOf(codeB, BarArray[newest - 10].Date, BarArray[newest - 10].Close));

  const struct {
    const char* what;
    bool entryOnA;  // the entry set on A, before the chart goes to B; else on B
  } rows[] = {
      {"an entry set on A, then B's code typed", true},
      {"an entry set on B itself", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_NO_FATAL_FAILURE(ChartOn(a));
    TeisuRec.SimDispFlags |= 1;  // the what-if display on
    PlanPanelFlags = 1 | 2;      // the plan panel with plan 1
    SikakeMark = {};
    SikakeMarkState = 0;
    if (r.entryOnA) {
      ASSERT_NO_FATAL_FAILURE(PriceAreaClick());
      ASSERT_EQ(codeA, SikakeMarkCode);
      ASSERT_NE(0, SikakeMark.ShikakePrice);
    }
    for (char digit : std::to_string(codeB)) ChartKey(digit);  // B's code typed on the chart
    ASSERT_TRUE(DremaltForm);
    ASSERT_EQ(codeB, BarArray.Owner.Code);
    ASSERT_EQ(codeB, MeigaraData.Code);
    ASSERT_NE(0, MeigaraData.Shikake1Date) << "B's plan";
    if (!r.entryOnA) {
      ASSERT_NO_FATAL_FAILURE(PriceAreaClick());
      ASSERT_EQ(codeB, SikakeMarkCode);
    }
    const int32_t entry = SikakeMark.ShikakePrice;
    ASSERT_NE(0, entry);
    // B's results book, then the chart drawn once more
    ChartItem("SymRsltGrid");
    ASSERT_EQ(1, SimRecordLinked) << "the results book did not open";
    ASSERT_EQ(std::to_string(codeB), SimRecordState.CodeA);
    ChartDraw();
    Flush();
    if (r.entryOnA) {
      EXPECT_EQ("", BookRows()) << "B's results book holds the entry set on " << codeA << " at " << entry;
      EXPECT_EQ("", Trim(SimRecordState.Grid.Cell(1, 1))) << "a row shown in B's book";
    } else {
      EXPECT_EQ(" " + std::to_string(entry), BookRows()) << "the entry set on B is not in B's book";
    }
    nav::Call(nav::SimRecordFormClose);
    Flush();
  }
}

}  // namespace
