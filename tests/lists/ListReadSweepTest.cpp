// The list makers that read and then write, each swept read by read: a read
// that fails (an I/O error at a place of the master list, the stock data,
// the results or a price file) is never taken for a value (a price of 0, an
// empty record, the list's end). Each run is told done with exactly the bytes
// of a run without a failure, or tells the user (naming the file) and leaves
// every file byte for byte as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "ReadSweep.h"
#include "StoreSetUp.h"
#include "TempDir.h"
#include "app/State.h"
#include "lists/ListClick.h"
#include "lists/ListMaker.h"
#include "lists/LinerScreen.h"
#include "lists/ListMakerScreens.h"
#include "lists/RecioScreen.h"
#include "lists/SimRun.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraListCmd.h"
#include "lists/PbrScreen.h"
#include "platform/Asker.h"
#include "platform/Journal.h"
#include "store/GyosekIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

// The market of the sweeps: TOPIX (1002, slot 1) closing at 2001, so that
// the low-price limit is 1000; 1301 at 500, 1302 at 3000 (marked low before),
// 1303 with no price, 1304 suspended. Each stock has its stock data and
// results; every stock has daily, monthly and yearly bars.
struct SweepStock {
  uint16_t code, slot;
  int32_t close;  // 0: no bars
  uint8_t jyotai, screenMark;
};
const SweepStock kSweepStocks[] = {
    {1002, 1, 2001, 0, 0}, {1301, 2, 500, 0, 0}, {1302, 3, 3000, 4, 4}, {1303, 4, 0, 0, 0}, {1304, 5, 100, 8, 0},
};
const std::vector<int32_t> kSweepSlots = {1, 2, 3, 4, 5};

// One kind of bars of every stock, the kind's header first: ring position
// `ringPos`, bar i dated first + i * step.
void SweepBars(AshiType kind, int32_t ringPos, int32_t count, int32_t first, int32_t step) {
  CurAshi = kind;
  ASSERT_TRUE(KabukaFileSetOpen());
  const int32_t k = static_cast<int32_t>(kind) + 1;
  KabukaHeaderRecordType h{};
  // the newest day read: the last trading day of its month (a Friday), so
  // that the monthly screen judges the newest month (a header of zeros
  // would judge the month before)
  h.LastDate = uint16_t(EncodeDay(2023, 3, 31));
  h.DayRingPos = int16_t(ringPos);
  h.RingPos = int16_t(ringPos);
  h.PeriodDate = 45000;
  ASSERT_TRUE(KabukaFileSet[k][1].Write(1, &h));
  for (const SweepStock& s : kSweepStocks) {
    BarArrayClear(BarArrayFirst, BarArrayLast);
    for (int32_t i = 1; i <= count && s.close > 0; ++i) {
      KabukaBarRecordType& b = BarArray[i];
      b.Date = uint16_t(first + i * step);
      // rising three bars in four, so that the candle marks have something to find
      b.Open = s.close - (i % 4 == 0 ? -5 : 5);
      b.Close = s.close;
      b.Low = std::min(b.Open, b.Close) - 10;
      b.High = std::max(b.Open, b.Close) + 10 + i % 7;
      b.Volume = 1000.0f + float(i);
    }
    ASSERT_TRUE(velmora_test::BarBlockPut(s.code, s.slot));
  }
  KabukaFileSetClose();
  CurAshi = AshiType::Day;
}

// A results row.
GyosekiRecordType SweepRow(int year, uint16_t kubun, int32_t keijo, int32_t rieki, float eps, float haitou, int32_t bps) {
  GyosekiRecordType g{};
  g.Kessanki = uint16_t(EncodeDay(year, 3, 31));
  g.Kubun = kubun;
  g.Uriage = 50000;
  g.Keijo = keijo;
  g.Rieki = rieki;
  g.Eps = eps;
  g.Haitou = haitou;
  g.Bps = bps;
  return g;
}

void SweepMarketStart(const std::string& folder) {
  app::ResetAllState();
  SetDataFolder(folder);
  ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  TeisuDefaultSet();
  platform::SetFixedClock(45000);
  std::vector<MeigaraRecordType> stocks;
  for (const SweepStock& s : kSweepStocks) {
    MeigaraRecordType r = Rec(s.code, [&](MeigaraRecordType& m) {
      if (s.code == 1002) return;
      m.Shijo = 1;
      m.Torihiki = 2 | 8;
      m.Tani = 100;
      m.Jika = s.close > 0 ? s.close : 800;
      m.Jyotai = s.jyotai;
      m.ScreenMark = s.screenMark;
    });
    r.Slot = s.slot;
    stocks.push_back(r);
  }
  WriteMaster(stocks);
  SweepBars(AshiType::Day, 1000, 1000, 44000, 1);
  SweepBars(AshiType::Month, 1000, 1000, 15000, 30);
  SweepBars(AshiType::Year, 100, 100, 9000, 365);
  // the stock data and results of every stock, each written as its own subject
  platform::Transaction tx;
  for (const SweepStock& s : kSweepStocks) {
    if (s.code == 1002) continue;
    MeigaraData = MeigaraDataRecordType{};
    MeigaraData.Code = s.code;
    MeigaraData.Shihonkin = 3000 + s.code % 7;
    MeigaraData.HakkoKabusu = 10000;
    MeigaraData.Eps = 40;
    store::SubjectHolder stock;
    stock.FillStock(s.code, s.slot);
    ASSERT_TRUE(MeigaraDataSave(stock.Subject()));
    uint8_t flags = 0;
    ASSERT_TRUE(GyosekiRead(s.code, s.slot, flags));
    GyosekiClear(1, 100);
    GyosekiClear(101, 200);
    const int32_t up = s.code % 2 ? 2 : 1;
    GyosekiBuf[197] = SweepRow(2020, 2, 900, 400, 20, 5, 600);
    GyosekiBuf[198] = SweepRow(2021, 2, 1000, 500, 25, 5, 700);
    GyosekiBuf[199] = SweepRow(2022, 4, -100 * up, -50, 10, 5, 800);
    GyosekiBuf[200] = SweepRow(2023, 0, 1500 * up, 700, 45, 8, 900);
    const platform::Status written = GyosekiWrite(stock.Subject());
    ASSERT_TRUE(written) << written.Text();
  }
  ASSERT_TRUE(tx.Commit());
  MeigaraData = MeigaraDataRecordType{};
  std::memset(GyosekiBuf, 0, sizeof GyosekiBuf);
  // the user's own list in hand, 1302 shown
  ASSERT_TRUE(MeigaraListLoad());
  std::copy(&MeigaraList[2], &MeigaraList[6], &MeigaraList[1]);
  ListEndAt(4);
  ListTitle = "ユーザー";
  CurAshi = AshiType::Day;
  CurMeigaraIndex = 2;
  CurMeigaraCode = 1302;
  CurMeigaraSlot = 3;
  RunFlag = 1;
}

// The places the list makers read: every record of the master list, of the
// stock data and of the stocks' results blocks' edges, and the rings.
std::vector<velmora_test::ReadPoint> SweepMasterPoints(const std::string& folder) {
  return velmora_test::EveryRecord(folder, MeigaraListFileName, sizeof(MeigaraRecordType));
}
// the stock data file's first record and each stock's (record code - 1000)
std::vector<velmora_test::ReadPoint> SweepDataPoints(const std::string&) {
  std::vector<int64_t> records = {0};
  for (const SweepStock& s : kSweepStocks) records.push_back(s.code - 1000);
  return velmora_test::RecordPoints(MeigaraDataFileName, sizeof(MeigaraDataRecordType), records);
}
// the results file's header and the edges of each stock's rows (row i at (slot - 1) * 201 + 2 + i)
std::vector<velmora_test::ReadPoint> SweepResultsPoints() {
  std::vector<int64_t> records = {0, 1};
  for (int32_t slot : kSweepSlots) {
    const int64_t base = int64_t(slot - 1) * 201 + 2;
    for (int64_t r : {base + 1, base + 100, base + 101, base + 200}) records.push_back(r);
  }
  return velmora_test::RecordPoints("業績_1.DAT", sizeof(GyosekiRecordType), records);
}
std::vector<velmora_test::ReadPoint> Joined(std::vector<std::vector<velmora_test::ReadPoint>> lists) {
  std::vector<velmora_test::ReadPoint> out;
  for (auto& l : lists) out.insert(out.end(), l.begin(), l.end());
  return out;
}

// A whole-list screen's run as the list maker window tells it.
velmora_test::RoadOutcome ScreenOutcome(const platform::Result<ScreenRunOutcome>& run) {
  if (!run) return {false, run.status().Text()};
  if (run.Value().stopped) return {false, "stopped"};
  return {true, {}};
}

struct ListRoad {
  const char* name;
  std::function<velmora_test::RoadOutcome()> run;
  std::function<std::vector<velmora_test::ReadPoint>(const std::string& folder)> points;
  int shards = 1;                      // the road's points dealt out over this many tests
  std::function<void()> prepare = {};  // what the road needs beyond the market, after it
};

velmora_test::YesAsker& SweepAsker() {
  static velmora_test::YesAsker asker;
  return asker;
}

// A maker of the chart's list menu: done when it made its list and told nothing.
velmora_test::RoadOutcome MenuMakerOutcome(bool made) {
  velmora_test::YesAsker& ask = SweepAsker();
  if (made && ask.told.empty()) return {true, {}};
  return {false, ask.told.empty() ? std::string("nothing made") : ask.told};
}

const ListRoad kListRoads[] = {
    {"LowPriceScreen",
     [] {
       platform::AskerInPlace in(SweepAsker());
       SweepAsker().told.clear();
       return MenuMakerOutcome(TeiiListMake());
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     }},
    {"BasicCalculation", [] { return ScreenOutcome(KisoCalcRun(nullptr)); },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder), SweepResultsPoints(),
                      velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     },
     2},
    {"ResultsGrades", [] { return ScreenOutcome(SeisekiRun(nullptr)); },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder), SweepResultsPoints()});
     }},
    {"MonthlyCandles", [] { return ScreenOutcome(TukiashiHyokaRun(nullptr)); },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder),
                      velmora_test::PriceFilePoints("株日_1.DAY", {}, 1000),
                      velmora_test::PriceFilePoints("株月_1.MON", kSweepSlots, 1000)});
     }},
    {"TenYearMethod", [] { return ScreenOutcome(Nenashi10YearRun(nullptr)); },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder),
                      velmora_test::PriceFilePoints("株年_1.NEN", kSweepSlots, 100, 100)});
     }},
    {"CodeCorrection",
     [] {
       ListAsk ask;
       ask.InputBox = [](const std::string&, const std::string&, const std::string&) { return std::string("1305"); };
       ask.Tell = [](const std::string&) {};
       ask.Caption = [](const std::string&) {};
       const platform::Result<ListClickOutcome> fixed = MeigaraGridMouseUp(ListClick{1, 2, 0, &ask});
       if (!fixed) return velmora_test::RoadOutcome{false, fixed.status().Text()};
       return velmora_test::RoadOutcome{true, {}};
     },
     SweepMasterPoints},
    {"LendingActiveList",
     [] {
       platform::AskerInPlace in(SweepAsker());
       SweepAsker().told.clear();
       return MenuMakerOutcome(TaisyakuKatsudouListMake());
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     }},
    {"EffectiveStocks",
     [] {
       YukouOptions o;
       o.touhiBaisu = 100000;
       TextGrid grid;
       const platform::Result<YukouOutcome> run = YukouRun(o, 45000, RatioGeometryFor(1000, 750), grid);
       if (!run) return velmora_test::RoadOutcome{false, run.status().Text()};
       if (run.Value().stopped || run.Value().noFolder) return velmora_test::RoadOutcome{false, "stopped"};
       return velmora_test::RoadOutcome{true, {}};
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     },
     1, [] { TodayDate = 45000; }},
    {"ValueRatio",
     [] {
       RecioOptions o;
       o.date = 44900;
       const platform::Result<RecioOutcome> run = RecioRun(o, {});
       if (!run) return velmora_test::RoadOutcome{false, run.status().Text()};
       if (run.Value().outOfRange || run.Value().noBase) return velmora_test::RoadOutcome{false, "not run"};
       return velmora_test::RoadOutcome{true, {}};
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder),
                      velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     }},
    {"PbrScreen",
     [] {
       PbrRunOptions o;
       PbrStandardPreset(o.conditions);
       o.universe.genList = false;
       o.universe.all = true;
       o.baseDate = 45000;
       TextGrid grid;
       const platform::Result<PbrRunOutcome> run = PbrRun(o, grid, {});
       if (!run) return velmora_test::RoadOutcome{false, run.status().Text()};
       if (run.Value().badDate || run.Value().emptyUniverse) return velmora_test::RoadOutcome{false, "not run"};
       return velmora_test::RoadOutcome{true, {}};
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), SweepDataPoints(folder),
                      velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     },
     1,
     [] {
       // value stocks: book value 2000 a share, equity ratio 80, PBR 0.4; 1303 marked for attention by hand
       platform::Transaction tx;
       for (int32_t i = 1; i <= MeigaraCount; ++i) {
         MeigaraRecordType& r = MeigaraList[i];
         r.PBR = 0.4f;
         if (r.Code == 1303) r.Kouho = 0x40;
         MeigaraData = MeigaraDataRecordType{};
         EXPECT_TRUE(MeigaraDataLoad(r.Code));
         MeigaraData.Bps = 2000;
         MeigaraData.JikoShihonHi = 80;
         MeigaraData.HakkoKabusu = 10000;
         MeigaraData.GenkinCur = 10000;
         MeigaraData.Haitou = 20;
         store::SubjectHolder stock;
         stock.FillStock(r.Code, r.Slot);
         EXPECT_TRUE(MeigaraDataSave(stock.Subject()));
       }
       EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
       EXPECT_TRUE(tx.Commit());
     }},
    {"LinearScreen",
     [] {
       LinerOptions o;
       o.universe.genList = false;
       o.universe.all = true;
       o.ashi = AshiType::Day;
       o.date = 44990;
       TextGrid grid;
       const platform::Result<LinerOutcome> run = LinerRun(o, grid);
       if (!run) return velmora_test::RoadOutcome{false, run.status().Text()};
       if (run.Value().emptyUniverse || run.Value().stopped) return velmora_test::RoadOutcome{false, "not run"};
       return velmora_test::RoadOutcome{true, {}};
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     },
     1,
     [] {
       // 1302's group-B mark goes at a run that does not find it
       EXPECT_TRUE(MeigaraListLoad());
       for (int32_t i = 1; i <= MeigaraCount; ++i)
         if (MeigaraList[i].Code == 1302) MeigaraList[i].Hoyu |= 0x80;
       EXPECT_TRUE(MeigaraListFileSave(MeigaraListPath()));
     }},
    {"BarAnalysis",
     [] {
       const platform::Result<SimOutcome> run = AshiBunsekiRun(SimView{}, AshiType::Day, 990, false);
       if (!run) return velmora_test::RoadOutcome{false, run.status().Text()};
       if (run.Value().End != SimEnd::Done) return velmora_test::RoadOutcome{false, "stopped"};
       return velmora_test::RoadOutcome{true, {}};
     },
     [](const std::string& folder) {
       return Joined({SweepMasterPoints(folder), velmora_test::PriceFilePoints("株日_1.DAY", kSweepSlots, 1000)});
     }},
};

class ListReadSweep : public testing::TestWithParam<std::pair<const ListRoad*, int>> {
 protected:
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::SetClock(nullptr);
  }
};

TEST_P(ListReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  const ListRoad& road = *GetParam().first;
  velmora_test::SweepRoad sweep;
  std::unique_ptr<velmora_test::TempDir> dir;
  sweep.start = [&] {
    dir = std::make_unique<velmora_test::TempDir>();
    const std::string folder = dir->path();
    SweepMarketStart(folder);
    if (road.prepare) road.prepare();
    if (std::string(road.name) == "CodeCorrection") {
      // the whole master list shown in the stock list window, its lock open
      EXPECT_TRUE(MeigaraListLoad());
      ListTitle = "総銘柄";
      MeigaraListShownTake();
      EXPECT_TRUE(MeigaraListBuild());
      MeigaraEditEnabled = 1;
    }
    return folder;
  };
  sweep.run = road.run;
  sweep.points = road.points;
  velmora_test::SweepReads(sweep, GetParam().second, road.shards);
}

std::vector<std::pair<const ListRoad*, int>> ListSweepShards() {
  std::vector<std::pair<const ListRoad*, int>> out;
  for (const ListRoad& r : kListRoads)
    for (int shard = 0; shard < r.shards; ++shard) out.push_back({&r, shard});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Roads, ListReadSweep, testing::ValuesIn(ListSweepShards()),
                         [](const testing::TestParamInfo<std::pair<const ListRoad*, int>>& i) {
                           return std::string(i.param.first->name) +
                                  (i.param.first->shards > 1 ? "Shard" + std::to_string(i.param.second) : "");
                         });

// The monthly screen judges the month the newest day read closes (the daily
// header's newest day): a header that cannot be read is no newest day of 0,
// which would judge another month. The screen stops, naming the price file,
// before it writes a mark. (A read that fails here leaves the bytes a test's
// failure let through in the buffer, so a sweep cannot tell a screen that
// passes over it from one that reads it: this row asks for the telling.)
TEST(ListMakerHeaders, TheMonthlyScreenStopsOnADailyHeaderItCannotRead) {
  velmora_test::TempDir dir;
  SweepMarketStart(dir.path());
  const velmora_test::FolderBytes before = velmora_test::FolderBytesOf(dir.path());
  platform::FailReadsFrom(DataFolder + "株日_1.DAY", 24);
  const platform::Result<ScreenRunOutcome> run = TukiashiHyokaRun(nullptr);
  platform::FailReadsFrom("", -1);
  platform::SetClock(nullptr);
  ASSERT_FALSE(run) << "the screen ran on a newest day it could not read";
  EXPECT_NE(run.status().Text().find("株日_1.DAY"), std::string::npos) << run.status().Text();
  EXPECT_TRUE(velmora_test::FolderBytesOf(dir.path()) == before);
}

}  // namespace
}  // namespace lists_test
