// The pair series and the detections that save from it, swept read by read:
// a price file, the store's header or a pair list that cannot be read is
// never taken for a pair without bars or a ring position of 0. Each run of a
// detection is told done with exactly the bytes of a run without a failure,
// or tells (naming the file) and leaves every file byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReadSweep.h"
#include "StoreSetUp.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "pairs/SayaKensyutu.h"
#include "pairs/SayaSeries.h"
#include "platform/Clock.h"
#include "platform/FileLook.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"

namespace {

// Four stocks in slots 1..4 of the daily store, each with 1000 dated bars
// (the newest on 45000) closing at its price.
struct PairSweepStock {
  uint16_t code, slot;
  int32_t close;
};
const PairSweepStock kPairSweepStocks[] = {{1301, 1, 500}, {1302, 2, 300}, {1303, 3, 1000}, {1304, 4, 800}};

void PairSweepStart(const std::string& folder, int32_t generation) {
  app::ResetAllState();
  SetDataFolder(folder);
  platform::SetFixedClock(45000);
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  int32_t i = 0;
  for (const PairSweepStock& s : kPairSweepStocks) {
    MeigaraRecordType& r = MeigaraList[++i];
    r = MeigaraRecordType{};
    r.Code = s.code;
    r.Slot = s.slot;
    r.Name.Set("銘柄" + std::to_string(s.code));
    r.Tani = 100;
    r.RecNo = uint16_t(i);
    r.Torihiki = 8 | 2;
    r.Shijo = 1;
  }
  MeigaraCount = i;
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  ASSERT_TRUE(MeigaraListFileSave(MeigaraListPath()));
  ASSERT_TRUE(MeigaraListLoad());
  CurAshi = AshiType::Day;
  HiashiGeneration = -1;
  ASSERT_TRUE(KabukaFileSetOpen());
  KabukaHeaderRecordType h{};
  h.LastDate = 45000;
  h.DayRingPos = 700;  // the newest bar at ring position 700: a position of 0 reads other days
  h.RingPos = 300;
  ASSERT_TRUE(KabukaFileSet[1][1].Write(1, &h));
  for (const PairSweepStock& s : kPairSweepStocks) {
    BarArrayClear(BarArrayFirst, BarArrayLast);
    for (int32_t b = 1; b <= 1000; ++b) {
      KabukaBarRecordType& bar = BarArray[b];
      bar.Date = uint16_t(44000 + b);
      // a walk that ends at the stock's close; 1301 jumps on the newest day
      // (its pair's spread then stands above its mean)
      const int32_t c = s.close + ((b * 7 + s.code) % 23) - 11 - (1000 - b) / 20 - (s.code == 1301 ? 80 : 0);
      bar.Open = c - 3;
      bar.Close = b == 1000 ? s.close : c;
      bar.High = std::max(bar.Open, bar.Close) + 5;
      bar.Low = std::min(bar.Open, bar.Close) - 5;
      bar.Volume = 1000.0f + float(b % 17);
    }
    ASSERT_TRUE(velmora_test::BarBlockPut(s.code, s.slot));
  }
  KabukaFileSetClose();
  BarArrayClear(BarArrayFirst, BarArrayLast);
  // the held pairs: 1301/1302 entered low (its exit hit), 1303/1304
  SayaListPath = SayaFolder + "鞘保有.TRY";
  SayaListCount = 2;
  const int32_t pairs[][2] = {{1301, 1302}, {1303, 1304}};
  for (int32_t k = 1; k <= 2; ++k) {
    SayaPairRecordType& p = SayaListTable[k];
    p = SayaPairRecordType{};
    p.Number = k;
    p.PairCode = pairs[k - 1][0] * 10000 + pairs[k - 1][1];
    p.UnitA = p.UnitB = 1;
    p.ShikakeDate = 44900;
    p.ShikakeKabukaA = k == 1 ? 40000 : 100000;
    p.ShikakeKabukaB = k == 1 ? 30000 : 80000;
  }
  SayaListTable[3] = SayaPairRecordType{};
  SayaListTable[3].PairCode = SayaDeletedCode;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  ASSERT_TRUE(SayaListLoad());
  SayaTeisu = SayaTeisuRecordType{};
  SayaTeisu.StcasShort = 7;
  SayaTeisu.StcasLong = 65;
  SayaTeisu.ParabolicStep = 2;
  SayaTeisu.ParabolicLimit = 20;
  SayaTeisu.BollingerLong = 25;
  SayaLoadWindow = SayaLoadWindowType{};
  SayaLoadWindow.DataGeneration = generation;
  RunFlag = 1;
}

velmora_test::RoadOutcome PairSweepOutcome(const platform::Status& st) {
  if (!st) return {false, st.Text()};
  return {true, {}};
}

struct PairRoad {
  const char* name;
  std::function<velmora_test::RoadOutcome()> run;
};

const PairRoad kPairRoads[] = {
    {"ExitDetection",
     [] { return PairSweepOutcome(SayaKessaiKensyutu(SayaListPath, SayaSeriesLoaderFromPrices(), 1000)); }},
    {"StochasticsDetection",
     [] {
       return PairSweepOutcome(
           SayaStcasDetect(store::WholeListSubject(SayaListPath), SayaSeriesLoaderFromPrices(), 900, 1000));
     }},
    {"ParabolicDetection",
     [] {
       return PairSweepOutcome(
           SayaParabolicDetect(store::WholeListSubject(SayaListPath), SayaSeriesLoaderFromPrices(), 900, 1000));
     }},
    {"BollingerDetection",
     [] {
       return PairSweepOutcome(
           SayaBollingerDetect(store::WholeListSubject(SayaListPath), SayaSeriesLoaderFromPrices(), 900, 1000));
     }},
};

// The load windows: the whole newest bars of the live files, or the live
// ring read in parts from the header's position (the window the spread
// chart keeps when the live files reach back far enough).
const struct PairWindow {
  const char* name;
  int32_t generation;
} kPairWindows[] = {{"Whole", 0}, {"RingParts", -1}};

class PairReadSweep : public testing::TestWithParam<std::pair<const PairRoad*, const PairWindow*>> {
 protected:
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::SetClock(nullptr);
  }
};

TEST_P(PairReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  const PairRoad& road = *GetParam().first;
  const int32_t generation = GetParam().second->generation;
  velmora_test::SweepRoad sweep;
  std::unique_ptr<velmora_test::TempDir> dir;
  sweep.start = [&] {
    dir = std::make_unique<velmora_test::TempDir>();
    PairSweepStart(dir->path(), generation);
    return dir->path();
  };
  sweep.run = road.run;
  sweep.points = [](const std::string& folder) {
    std::vector<velmora_test::ReadPoint> points =
        velmora_test::EveryRecord(folder, "鞘/鞘保有.TRY", sizeof(SayaPairRecordType));
    for (const auto& p : velmora_test::PriceFilePoints("株日_1.DAY", {1, 2, 3, 4}, 700)) points.push_back(p);
    return points;
  };
  velmora_test::SweepReads(sweep);
}

std::vector<std::pair<const PairRoad*, const PairWindow*>> PairSweepRows() {
  std::vector<std::pair<const PairRoad*, const PairWindow*>> out;
  for (const PairRoad& r : kPairRoads)
    for (const PairWindow& w : kPairWindows) out.push_back({&r, &w});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Roads, PairReadSweep, testing::ValuesIn(PairSweepRows()),
                         [](const testing::TestParamInfo<std::pair<const PairRoad*, const PairWindow*>>& i) {
                           return std::string(i.param.first->name) + i.param.second->name;
                         });

// The series of a pair over the live ring read in parts: a store header
// that cannot be read is no ring position of 0 (the bars would come from
// other days of the ring), and a ring that cannot be read is no pair
// without bars; either is the failure, naming the file.
TEST(PairSeriesRead, AHeaderOrRingThatCannotBeReadIsAFailureNotBars) {
  velmora_test::TempDir dir;
  PairSweepStart(dir.path(), -1);
  SayaPairRecordType pair = SayaListTable[1];
  auto work = std::make_unique<BarArrayType>();
  auto series = std::make_unique<SayaSeriesType>();
  ASSERT_TRUE(SayaSeriesMake(pair, SayaLoadWindow, AshiType::Day, *series, *work));
  ASSERT_EQ(series->Bars[1000].Date, 45000);
  ASSERT_EQ(series->Bars[1000].CloseA, 50000);
  const std::string prices = DataFolder + "株日_1.DAY";
  const struct {
    const char* what;
    int64_t from;
  } rows[] = {{"the store's header and everything after it", 24}, {"leg A's ring", (int64_t(0) * 1001 + 2 + 500) * 24},
              {"leg B's ring", (int64_t(1) * 1001 + 2 + 1) * 24}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    *series = SayaSeriesType{};
    platform::FailReadsFrom(prices, row.from);
    const platform::Status made = SayaSeriesMake(pair, SayaLoadWindow, AshiType::Day, *series, *work);
    platform::FailReadsFrom("", -1);
    EXPECT_FALSE(made) << "a series made from a read that failed: bar 1000 dated " << series->Bars[1000].Date;
    EXPECT_NE(made.Text().find("株日_1.DAY"), std::string::npos) << made.Text();
  }
}

}  // namespace
