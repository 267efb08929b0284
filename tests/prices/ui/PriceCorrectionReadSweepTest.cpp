// A correction typed in the price table (F1, a click on the cell, the value
// typed) with each read it makes failing in turn, as a bad place on the disk
// makes it fail: at each file and byte the correction reads, every read of
// that file from there on fails. The correction is told done only where the
// files hold exactly what a clean correction writes; otherwise the failure is
// told and every file stays byte for byte as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidget>
#include <QTest>

#include "ReadSweep.h"
#include "ScriptedDialogs.h"
#include "TableFixture.h"
#include "WindowsRelease.h"
#include "platform/ui/WindowPlace.h"
#include "prices/ui/KabukaGrillDispForm.h"

using namespace prices_test;

namespace {

struct CorrectionRoad {
  const char* name;
  AshiType ashi;
  bool adjusted;  // the bars loaded split-adjusted: the stored record is read and changed
  int32_t col;    // the grid's column clicked
  int32_t bar;    // the bar of the row clicked
  const char* typed;
};

const CorrectionRoad kCorrectionRoads[] = {
    {"DailyLow", AshiType::Day, false, 4, 995, "1"},
    {"AdjustedClose", AshiType::Day, true, 5, 995, "1500"},
    {"Volume", AshiType::Day, false, 7, 995, "12345"},
    {"Split", AshiType::Day, false, 8, 995, "2"},
    {"WeeklyMargin", AshiType::Week, false, 13, 995, "5000"},
};

class PriceCorrectionReadSweep : public TableStoreTest, public testing::WithParamInterface<CorrectionRoad> {
 protected:
  Series days;
  void SetUp() override {
    TableStoreTest::SetUp();
    platform::SetAvailableAreaForTest({0, 0, 1920, 1080});
    days = DailySeries(Day(2023, 10, 27));
    // 7203 in a price file of its own: the store's header lies in another
    MakeStore(7203, 2, days, {{1001, 1, "日経平均"}});
    const Series weeks = PeriodSeries(days, true);
    platform::Transaction tx;
    platform::RecordFile f(SinyouZanRecordSize);
    ASSERT_TRUE(f.OpenOrCreate(df + "信週_7.WEK"));
    for (int32_t i = 1; i <= 1000; ++i) {
      const SinyouZanRecordType z{weeks[size_t(i)].Date, float(1000 + i), float(500 + i)};
      ASSERT_TRUE(f.Write(int64_t(2 - 1) * 1001 + 2 + (weekPos + i - 1) % 1000 + 1, &z));
    }
    ASSERT_TRUE(tx.Commit());
    f.Close();
    KabukaFileSetClose();
  }
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::RecordReads(false);
    velmora_test::WindowsRelease();
    platform::SetAvailableAreaForTest({});
    TableStoreTest::TearDown();
  }

  // The program started on the folder, the stock's bars of the road's kind
  // loaded and the price table open with corrections allowed.
  void OpenOn(const std::string& folder, const CorrectionRoad& road) {
    velmora_test::WindowsRelease();
    KabukaFileSetClose();
    app::ResetAllState();
    SetDataFolder(folder);
    df = DataFolder;
    TeisuRec.KabukaHyojiJun = 1;
    ListTitle = "活動銘柄";
    ASSERT_TRUE(MeigaraListLoad());
    CurMeigaraIndex = MeigaraIndexSearch(7203);
    CurMeigaraCode = 7203;
    CurMeigaraSlot = 2;
    SplitAdjustOff = road.adjusted ? 0 : 1;
    Load(road.ashi);
    if (road.ashi == AshiType::Week) {
      ASSERT_TRUE(SinyouZanLoad(7203, 2, 1000, 1000));
    }
    KabukaGrillDisp();
    ASSERT_NE(KabukaGrillDispForm, nullptr);
    if (KabukaCrrctnAllowed != 1) QTest::keyClick(KabukaGrillDispForm->KabukaGrid, Qt::Key_F1);
    ASSERT_EQ(KabukaCrrctnAllowed, 1);
  }

  // The cell clicked and the value typed: done where no warning was shown.
  static velmora_test::RoadOutcome Correct(const CorrectionRoad& road) {
    velmora_test::ScriptedDialogs d;
    d.AllowUnexpected(true);
    d.Input(road.typed);
    QTableWidget* grid = KabukaGrillDispForm->KabukaGrid;
    const QModelIndex cell = grid->model()->index(KabukaGridBarRow(road.bar) - 1, road.col);
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    d.DropAnswers();  // a correction refused before it asks
    velmora_test::RoadOutcome out;
    for (const velmora_test::ShownDialog& s : d.Shown())
      if (s.kind == "warning") out.told += s.text + "\n";
    out.done = out.told.empty();
    return out;
  }
};

TEST_P(PriceCorrectionReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  const CorrectionRoad road = GetParam();
  velmora_test::SweepRoadReads(dir.path(), {road.name, [&](const std::string& folder) { OpenOn(folder, road); },
                                            [&] { return Correct(road); }, {},
                                            // a split stored whose daily bars could not be read back
                                            [](const velmora_test::RoadOutcome& o) {
                                              return o.told.find("株式分割を記録しましたが") != std::string::npos;
                                            }});
}

INSTANTIATE_TEST_SUITE_P(Roads, PriceCorrectionReadSweep, testing::ValuesIn(kCorrectionRoads),
                         [](const testing::TestParamInfo<CorrectionRoad>& i) { return std::string(i.param.name); });

}  // namespace
