// The time-series window's runs that read the store and write it (the
// import of a stock's history file, the weekly, monthly and yearly
// synthesis), each run once for every place it reads with every read of
// that file from there on failing, as a bad place on the disk makes them
// fail. A run is told done only where the files hold exactly what a clean
// run writes; otherwise the failure is told and every file stays byte for
// byte as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>

#include "ReadSweep.h"
#include "ScriptedDialogs.h"
#include "SeriesFixture.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "platform/Clock.h"
#include "prices/ui/KabukaJikeiretsuForm.h"

using namespace series_test;

namespace {

// A history file line, as the import reads it.
std::string SweepSeriesLine(const KabukaBarRecordType& b) {
  int y, m, d;
  DecodeDay(b.Date, y, m, d);
  char date[16];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, m, d);
  return std::string(date) + "," + std::to_string(b.Open) + "," + std::to_string(b.High) + "," +
         std::to_string(b.Low) + "," + std::to_string(b.Close) + "," + std::to_string(int64_t(b.Volume)) + ",0";
}

struct SeriesRoad {
  const char* name;
  // Opens the window and runs it, the answers queued in `d`.
  void (*run)(velmora_test::ScriptedDialogs& d, const std::string& folder);
};

// 7203's history, one day newer than the store: the store's newest day and
// ring position move.
void SweepImport(velmora_test::ScriptedDialogs& d, const std::string& folder) {
  JikeiretuKabukaReadOpen();
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  if (!f) return;  // the window refused to open (told)
  f->EditJikeiretuKabukaFolder->setText(QString::fromStdString(folder + "/時系列株価240628/"));
  f->CheckBoxYomikomiUnique->setChecked(true);
  d.Input("7203");
  f->CodeEdit(CodePromptKind::ReadStart);
  d.Yes();
  f->ButtonJikeiretsuKabukaYomikomiClick();
}

// 1301's periods made from its daily bars: `item` 0 weeks, 1 months, 2 years.
template <int item>
void SweepSynthesis(velmora_test::ScriptedDialogs& d, const std::string&) {
  JikeiretuGouseiOpen();
  TKabukaJikeiretuForm* f = KabukaJikeiretuForm;
  if (!f) return;  // the window refused to open (told)
  f->CheckBoxAshiGouseiUnique->setChecked(true);
  f->RadioGroupAshiSitei[item]->setChecked(true);
  d.Input("1301");
  f->CodeEdit(CodePromptKind::GouseiStart);
  d.Yes();
  f->ButtonGouseiAshiMakeClick();
}

const SeriesRoad kSeriesRoads[] = {
    {"Import", SweepImport},
    {"WeeklySynthesis", SweepSynthesis<0>},
    {"MonthlySynthesis", SweepSynthesis<1>},
    {"YearlySynthesis", SweepSynthesis<2>},
};

class SeriesReadSweep : public prices_test::PriceStoreTest, public testing::WithParamInterface<SeriesRoad> {
 protected:
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {7203, 1, "東和自"}});
    WriteHeader(Day(2024, 6, 27), 500, 300, 200, 50);
    KabukaFileSetClose();
    platform::SetFixedClock(Day(2024, 7, 1), 10, 0);
    // 1301's daily bars imported; 7203's history waits in the import folder
    const std::string in = df + "時系列株価240628/";
    ASSERT_TRUE(platform::ForceDirectories(in));
    auto write = [&](int32_t code, int32_t to) {
      std::vector<std::string> lines{"銘柄 :" + std::to_string(code) + ".T, 東証PRM"};
      for (const KabukaBarRecordType& b : MakeDaily({Day(2023, 9, 1), to, uint32_t(code)}))
        lines.push_back(SweepSeriesLine(b));
      ASSERT_TRUE(platform::WriteTextLines(in + std::to_string(code) + "K.txt", lines));
    };
    write(1301, Day(2024, 6, 27));
    JikeiretuReadParams p;
    p.folder = in;
    p.startCode = p.endCode = 1301;
    p.clearFlag = 1;
    velmora_test::ScriptedDialogs d;
    d.AllowUnexpected(true);
    d.Yes();
    CurAshi = AshiType::Day;
    const auto imported = JikeiretuKabukaRead(velmora_test::TestAsker(), p);
    ASSERT_TRUE(imported.Ok() && imported.Value() == JikeiretuRunResult::Done) << imported.status().Text();
    write(7203, Day(2024, 6, 28));
    KabukaFileSetClose();
  }
  void TearDown() override {
    platform::FailReadsFrom("", -1);
    platform::RecordReads(false);
    velmora_test::WindowsRelease();
    PriceStoreTest::TearDown();
  }

  // The program started on the folder.
  void StartOn(const std::string& folder) {
    velmora_test::WindowsRelease();
    KabukaFileSetClose();
    app::ResetAllState();
    SetDataFolder(folder);
    df = DataFolder;
    platform::SetFixedClock(Day(2024, 7, 1), 10, 0);
    nav::Register(nav::HiashiSelect, [] {});
    ASSERT_TRUE(MeigaraListLoad());
  }

  // The window opened, the stock typed and the run started: done where the
  // run said it ended and no warning was shown.
  static velmora_test::RoadOutcome RunOnce(const SeriesRoad& road, const std::string& folder) {
    velmora_test::RoadOutcome out;
    velmora_test::ScriptedDialogs d;
    d.AllowUnexpected(true);
    road.run(d, folder);
    d.DropAnswers();  // a run refused before it asks
    for (const velmora_test::ShownDialog& s : d.Shown())
      if (s.kind == "warning") out.told += s.text + "\n";
    out.done = out.told.empty() && d.Saw("終わったよ！");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
  }
};

TEST_P(SeriesReadSweep, EveryReadThatFailsIsToldAndWritesNothing) {
  const SeriesRoad road = GetParam();
  std::string folder;
  velmora_test::SweepRoadReads(
      dir.path(), {road.name,
                   [&](const std::string& f) {
                     folder = f;
                     StartOn(f);
                   },
                   [&] { return RunOnce(road, folder); },
                   // the logs a failed run writes and a clean one does not
                   [](const std::string& rel) { return rel.rfind("株価ＩＲＥＧ/", 0) == 0; }, {}});
}

INSTANTIATE_TEST_SUITE_P(Roads, SeriesReadSweep, testing::ValuesIn(kSeriesRoads),
                         [](const testing::TestParamInfo<SeriesRoad>& i) { return std::string(i.param.name); });

}  // namespace
