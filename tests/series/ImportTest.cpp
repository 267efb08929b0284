// Per-stock price file import and the synthesis run over the store it fills.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "FileHelpers.h"
#include "DialogsAsker.h"
#include "ScriptedDialogs.h"
#include "SeriesFixture.h"
#include "platform/DiskChange.h"

using namespace series_test;

namespace {

// The answer of a synthesis that must not fail on a file.
bool Finished(const platform::Result<bool>& r) {
  EXPECT_TRUE(r.Ok()) << r.status().Text();
  return r.Ok() && r.Value();
}

std::string Line(const KabukaBarRecordType& b, const char* sep = ",") {
  int y, m, d;
  DecodeDay(b.Date, y, m, d);
  char date[16];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, m, d);
  std::string s = date;
  for (int64_t v : {int64_t(b.Open), int64_t(b.High), int64_t(b.Low), int64_t(b.Close), int64_t(b.Volume),
                    int64_t(b.SplitFactor)})
    s += sep + std::to_string(v);
  return s;
}

class SeriesImportTest : public prices_test::PriceStoreTest {
 protected:
  velmora_test::DialogsAsker asker;  // the runs' questions go to the scripted dialogs
  std::string in;  // import folder
  void SetUp() override {
    PriceStoreTest::SetUp();
    in = df + "時系列株価240628/";
    EXPECT_TRUE(platform::ForceDirectories(in));
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {1332, 3, "白浜水産"}, {2001, 1, "日本製粉"}});
    WorkDate = Day(2024, 6, 28);
  }
  void TearDown() override {
    platform::ResetLookFailures();
    PriceStoreTest::TearDown();
  }
  void WriteFile(int32_t code, const std::vector<KabukaBarRecordType>& bars, const char* sep = ",") {
    std::vector<std::string> lines{"銘柄 :" + std::to_string(code) + ".T, 東証PRM 自）～至）"};
    for (const auto& b : bars) lines.push_back(Line(b, sep));
    ASSERT_TRUE(platform::WriteTextLines(in + std::to_string(code) + "K.txt", lines));
  }
  JikeiretuRunResult Run(int32_t from, int32_t to, int32_t clear = 1) {
    JikeiretuReadParams p;
    p.folder = in;
    p.startCode = from;
    p.endCode = to;
    p.clearFlag = clear;
    const platform::Result<JikeiretuRunResult> r = JikeiretuKabukaRead(asker, p);
    EXPECT_TRUE(r.Ok()) << r.status().Text();
    return r.Ok() ? r.Value() : JikeiretuRunResult::Failed;
  }
  // One stock's file imported alone (the caller answers the confirmation).
  void ImportOne(int32_t code, const std::vector<KabukaBarRecordType>& days) {
    WriteFile(code, days);
    ASSERT_EQ(Run(code, code), JikeiretuRunResult::Done);
    EXPECT_TRUE(MeigaraListLoad());
  }
  // The stored daily bars of a generation (-1 live) read back through the loader.
  std::vector<KabukaBarRecordType> Loaded(int32_t code, int32_t slot, int32_t generation) {
    CurAshi = AshiType::Day;
    HiashiGeneration = generation;
    SplitAdjustOff = 1;
    EXPECT_TRUE(KabukaLoad(code, slot, 1000, 1000));
    HiashiGeneration = -1;
    std::vector<KabukaBarRecordType> out;
    for (int32_t i = 1; i <= 1000; ++i)
      if (BarArray[i].Date != 0) out.push_back(BarArray[i]);
    return out;
  }
};

// Code 1001 from 1950 to 2024: more days than the old fixed work series held.
TEST_F(SeriesImportTest, LongHistoryFillsTheRingAndEveryGeneration) {
  DailyPlan plan{Day(1950, 1, 4), Day(2024, 6, 28), 3, 100};
  const auto days = MakeDaily(plan);
  ASSERT_GT(days.size(), 20000u);
  WriteFile(1001, days);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  ASSERT_EQ(Run(1001, 1001), JikeiretuRunResult::Done);
  EXPECT_TRUE(dialogs.Saw("終わったよ！"));
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_EQ(Header(1).LastDate, Day(2024, 6, 28));
  EXPECT_EQ(Header(1).DayRingPos, 1000);

  auto expectWindow = [&](int32_t generation, int32_t E) {
    const auto got = Loaded(1001, 1, generation);
    const int32_t S = AddTradingDays(E, -999);
    std::vector<KabukaBarRecordType> want;
    for (const auto& d : days)
      if (d.Date >= S && d.Date <= E) want.push_back(d);
    ASSERT_EQ(got.size(), want.size()) << generation;
    for (size_t i = 0; i < want.size(); ++i)
      ASSERT_TRUE(SameBar(got[i], want[i])) << generation << ": " << BarText(got[i]) << " want " << BarText(want[i]);
  };
  expectWindow(-1, Day(2024, 6, 28));
  int generations = 0;
  for (int y = 1951; y < 2024; y += 3, ++generations) {
    SCOPED_TRACE(y);
    expectWindow(y % 100, YearLastTradingDay(Day(y, 12, 31)));
  }
  EXPECT_EQ(generations, 25);
  // The file has left the import folder for the done folder.
  EXPECT_FALSE(platform::FileExists(in + "1001K.txt"));
  EXPECT_TRUE(platform::FileExists(in + "読込終了銘柄/1001K.txt"));
}

// A master list that puts 1001 at another slot: the import and the synthesis
// stop with the reason before they write anything, as the daily read does.
TEST_F(SeriesImportTest, AnIndexAtAnotherSlotIsRefusedByTheImportAndTheSynthesis) {
  WriteList({{1001, 4, "日経平均"}, {1301, 2, "潮見"}, {1332, 3, "白浜水産"}, {2001, 1, "日本製粉"}});
  WriteFile(1001, MakeDaily(DailyPlan{Day(2024, 1, 4), Day(2024, 6, 28), 3, 100}));
  velmora_test::ScriptedDialogs dialogs;  // nothing is asked
  JikeiretuReadParams p;
  p.folder = in;
  p.startCode = p.endCode = 1001;
  p.clearFlag = 1;
  const platform::Result<JikeiretuRunResult> read = JikeiretuKabukaRead(asker, p);
  ASSERT_FALSE(read.Ok());
  EXPECT_NE(read.status().Text().find("指数 1001 の株価の位置が 4 番"), std::string::npos) << read.status().Text();
  EXPECT_TRUE(platform::FileExists(in + "1001K.txt"));
  EXPECT_FALSE(platform::FileExists(df + "株日_1.DAY"));
  CurAshi = AshiType::Week;
  const platform::Result<bool> made = AshiGouseiRun(1001, 9997, AshiGouseiParams{});
  ASSERT_FALSE(made.Ok());
  EXPECT_NE(made.status().Text().find("指数 1001 の株価の位置が 4 番"), std::string::npos) << made.status().Text();
  EXPECT_FALSE(platform::FileExists(df + "株週_1.WEK"));
}

TEST_F(SeriesImportTest, FieldsGapsOrderAndFolders) {
  // 1301: ascending with a missing week, a TAB line after comma lines, a
  // negative split field (a plain ratio above 32) and an empty split field.
  const int32_t d0 = Day(2024, 6, 3);
  std::vector<std::string> lines{"潮見 :1301.T, 東証PRM",
                                 "2024/06/03,1000,1010,990,1005,5000,0",
                                 "2024/06/04,1005,1020,1000,1015,6000,",
                                 "2024/06/12\t1015\t1030\t1010\t1025\t7000\t-100",
                                 "",
                                 "no date,1,2,3,4,5,6"};
  ASSERT_TRUE(platform::WriteTextLines(in + "1301K.txt", lines));
  // 1332: newest first; sorted, no gap bars.
  WriteFile(1332, {B(Day(2024, 6, 28), 500, 510, 490, 505, 10), B(Day(2024, 6, 20), 480, 500, 470, 495, 20)});
  // 2001 is listed but suspended; 1333 is not listed.
  EXPECT_TRUE(MeigaraListLoad());
  MeigaraList[4].Jyotai = 8;
  EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  WriteFile(2001, {B(Day(2024, 6, 27), 1, 1, 1, 1, 1), B(Day(2024, 6, 28), 2, 2, 2, 2, 2)});
  WriteFile(1333, {B(Day(2024, 6, 28), 3, 3, 3, 3, 3)});
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  ASSERT_EQ(Run(1001, 9997), JikeiretuRunResult::Done);

  const auto a = Loaded(1301, 2, -1);
  ASSERT_EQ(a.size(), 8u);  // 6/3, 6/4, five gap days 6/5..6/11, 6/12
  EXPECT_TRUE(SameBar(a[0], B(d0, 1000, 1010, 990, 1005, 5000)));
  for (int i = 2; i <= 6; ++i) EXPECT_TRUE(SameBar(a[size_t(i)], B(AddTradingDays(d0, i), 1015, 1015, 1015, 1015, 0)));
  EXPECT_TRUE(SameBar(a[7], B(Day(2024, 6, 12), 1015, 1030, 1010, 1025, 7000, -100)));
  const auto b = Loaded(1332, 3, -1);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].Date, Day(2024, 6, 20));
  EXPECT_TRUE(platform::FileExists(in + "読込終了(上場停止)銘柄/2001K.txt"));
  EXPECT_TRUE(platform::FileExists(in + "新規上場銘柄/1333K.txt"));
  EXPECT_EQ(velmora_test::FilesUnder(in).size(), 4u);
}

TEST_F(SeriesImportTest, StopMidRunClosesEveryFile) {
  const auto days = MakeDaily({Day(2024, 1, 4), Day(2024, 6, 28)});
  WriteFile(1301, days);
  WriteFile(1332, days);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  // The pump is called once per bar: the stop lands inside the second file.
  prices_test::StopAfter pump(int(days.size()) + 20);
  platform::SetEventPump(&pump);
  EXPECT_EQ(Run(1001, 9997), JikeiretuRunResult::Stopped);
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_FALSE(KabukaFile.IsOpen());
  EXPECT_EQ(RunFlag, 1);
  EXPECT_TRUE(platform::FileExists(in + "読込終了銘柄/1301K.txt"));
  EXPECT_TRUE(platform::FileExists(in + "1332K.txt"));  // started again, it goes on here
}

// A stored file that cannot leave the import folder is told through the run's
// asker (never a dialog of its own); its bars stay stored and the run ends.
TEST_F(SeriesImportTest, AFileThatCannotBeMovedIsToldThroughTheAsker) {
  struct Recording : velmora_test::DialogsAsker {
    std::vector<std::string> warned;
    void Warn(const std::string& t, const std::string&) override { warned.push_back(t); }
  } rec;
  const auto days = MakeDaily({Day(2024, 6, 3), Day(2024, 6, 28)});
  WriteFile(1301, days);
  // A plain file where the finished-files folder should be.
  ASSERT_TRUE(platform::WriteTextLines(in + "読込終了銘柄", {"x"}));
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  JikeiretuReadParams p;
  p.folder = in;
  p.startCode = 1301;
  p.endCode = 1301;
  p.clearFlag = 1;
  const platform::Result<JikeiretuRunResult> r = JikeiretuKabukaRead(rec, p);
  ASSERT_TRUE(r.Ok()) << r.status().Text();
  EXPECT_EQ(r.Value(), JikeiretuRunResult::Done);
  ASSERT_EQ(rec.warned.size(), 1u);
  for (const auto& shown : dialogs.Shown()) EXPECT_NE(shown.kind, "warning") << shown.text;
  EXPECT_TRUE(platform::FileExists(in + "1301K.txt"));
  EXPECT_TRUE(MeigaraListLoad());
  EXPECT_EQ(Loaded(1301, 2, -1).size(), days.size());
}

// A stock's file imported again, whose copy into the finished-files folder
// fails (each read of the file in turn, once or from there on): the copy
// kept from the import before stays as it was, never emptied or cut; the
// file stays in the import folder, told why; imported once more, it moves.
TEST_F(SeriesImportTest, AFileKeptFromAnImportBeforeIsNeverEmptiedByACopyThatFails) {
  struct Recording : velmora_test::DialogsAsker {
    std::string told;
    void Warn(const std::string& t, const std::string&) override { told += t + "\n"; }
  };
  const std::string file = in + "1301K.txt", kept = in + "読込終了銘柄/1301K.txt";
  const auto run = [&](Recording& rec) {
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Yes();
    JikeiretuReadParams p;
    p.folder = in;
    p.startCode = 1301;
    p.endCode = 1301;
    p.clearFlag = 1;
    const platform::Result<JikeiretuRunResult> r = JikeiretuKabukaRead(rec, p);
    if (!r) rec.told += r.status().Text();
  };
  WriteFile(1301, MakeDaily({Day(2024, 6, 3), Day(2024, 6, 27)}));
  {
    Recording rec;
    run(rec);
    ASSERT_EQ(rec.told, "");
  }
  const std::string before = velmora_test::DiskBytes(kept);
  ASSERT_NE(before, "<missing>");
  const auto days = MakeDaily({Day(2024, 6, 3), Day(2024, 6, 28)});
  int reached = 0;
  for (const bool onward : {false, true}) {
    for (int k = 0;; ++k) {
      SCOPED_TRACE("read " + std::to_string(k + 1) + " of the file failing" + (onward ? " from there on" : " once"));
      velmora_test::Spit(kept, before);
      WriteFile(1301, days);
      const std::string again = velmora_test::DiskBytes(file);
      ASSERT_NE(again, before);
      Recording rec;
      const int64_t failures = platform::disk::ReadCallFailuresMade();
      platform::disk::FailReadCall(k, EIO, onward, file);
      run(rec);
      platform::disk::FailReadCall(-1);
      if (platform::disk::ReadCallFailuresMade() == failures) break;  // every read of it failed in turn
      ++reached;
      const std::string now = velmora_test::DiskBytes(kept);
      if (now == again) {
        EXPECT_FALSE(platform::FileExists(file)) << "copied, and left in the import folder";
      } else {
        EXPECT_EQ(now, before) << "the copy kept from the import before is not as it was";
        EXPECT_EQ(velmora_test::DiskBytes(file), again);
        EXPECT_NE(rec.told.find(platform::SystemReason(EIO)), std::string::npos) << rec.told;
      }
      EXPECT_EQ(velmora_test::FilesUnder(in + "読込終了銘柄"), std::vector<std::string>{"1301K.txt"});
    }
  }
  EXPECT_GE(reached, 4) << "the reads of the import and of the copy";
  // told, the file stays: imported once more, it moves
  velmora_test::Spit(kept, before);
  WriteFile(1301, days);
  const std::string again = velmora_test::DiskBytes(file);
  Recording rec;
  run(rec);
  EXPECT_EQ(rec.told, "");
  EXPECT_EQ(velmora_test::DiskBytes(kept), again);
  EXPECT_FALSE(platform::FileExists(file));
}

// A field that is no number, a date that names no day, or a value its field
// cannot hold (a volume that single precision would make infinite, a day
// past what the record keeps), stops the run with the line.
TEST_F(SeriesImportTest, AFieldThatIsNoNumberOrTooLargeStopsWithTheFileInPlace) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"2024/02/30,500,510,490,505,10,0", "1332K.txt 2行目：日付「2024/02/30」は正しくありません。"},
      {"20241301\t500\t510\t490\t505\t10\t0", "1332K.txt 2行目：日付「20241301」は正しくありません。"},
      {"2080/01/04,500,510,490,505,10,0", "1332K.txt 2行目：日付「2080/01/04」は記録できる範囲を超えています。"},
      {"2024/06/28,5x0,510,490,505,10,0", "1332K.txt 2行目：「5x0」は数値ではありません。\n2024/06/28,5x0,510,490,505,10,0"},
      {"2024/06/28,500,510,490,505,1e300,0",
       "1332K.txt 2行目：出来高「1e300」は記録できる範囲を超えています。\n2024/06/28,500,510,490,505,1e300,0"},
      {"2024/06/28,500,510,490,2147483648,10,0", "「2147483648」は数値ではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFile(1301, {B(Day(2024, 6, 27), 1, 1, 1, 1, 1)});
    ASSERT_TRUE(platform::WriteTextLines(in + "1332K.txt", {"h", c.line}));
    velmora_test::ScriptedDialogs dialogs;
    dialogs.Yes();
    EXPECT_EQ(Run(1001, 9997), JikeiretuRunResult::Failed);
    EXPECT_TRUE(dialogs.Saw(c.message));
    EXPECT_FALSE(AnySetFileOpen());
    EXPECT_TRUE(platform::FileExists(in + "1332K.txt"));
    EXPECT_TRUE(platform::FileExists(in + "読込終了銘柄/1301K.txt"));
  }
}

// One date listed more often than a series can hold stops the run with the
// line and the file in place, as any other file it cannot take.
TEST_F(SeriesImportTest, AFileWithMoreLinesThanASeriesHoldsStopsWithTheFileInPlace) {
  std::vector<std::string> lines{"h"};
  lines.insert(lines.end(), JikeiretuSeries::kMaxBars + 1, "2024/06/28,500,510,490,505,10,0");
  ASSERT_TRUE(platform::WriteTextLines(in + "1332K.txt", lines));
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  EXPECT_EQ(Run(1001, 9997), JikeiretuRunResult::Failed);
  EXPECT_TRUE(dialogs.Saw("株価の行が多すぎるため読み込みません。"));
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_TRUE(platform::FileExists(in + "1332K.txt"));
}

TEST_F(SeriesImportTest, EmptyFolderAsksAndNoConfirmationRunsNothing) {
  velmora_test::ScriptedDialogs dialogs;
  dialogs.No();
  JikeiretuReadParams p;
  const platform::Result<JikeiretuRunResult> r = JikeiretuKabukaRead(asker, p);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.Value(), JikeiretuRunResult::Cancelled);
  EXPECT_TRUE(dialogs.Saw("時系列株価フォルダー指定してください。"));
  dialogs.No();
  EXPECT_EQ(Run(1001, 9997), JikeiretuRunResult::Cancelled);
  EXPECT_FALSE(AnySetFileOpen());
}

// Imported days, then weeks, months and years synthesized from them.
TEST_F(SeriesImportTest, SynthesisRunOverTheImportedStore) {
  DailyPlan plan{Day(2014, 1, 6), Day(2024, 6, 28), 5, 2000};
  plan.splits = {{Day(2019, 3, 13), 2000}};
  const auto days = MakeDaily(plan);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();
  ASSERT_NO_FATAL_FAILURE(ImportOne(1301, days));

  // The whole history comes back from the generations and the live ring.
  EXPECT_TRUE(KabukaFileSetOpen());
  int32_t F = 0;
  const platform::Result<int32_t> collected = HiashiSeriesCollect(1301, 1, 2, 1983, 2024, 1000, F);
  KabukaFileSetClose();
  ASSERT_TRUE(collected.Ok()) << collected.status().Text();
  const int32_t n = collected.Value();
  ASSERT_EQ(n, int32_t(days.size()));
  EXPECT_EQ(F, days.front().Date);
  for (int32_t i = 1; i <= n; ++i) ASSERT_TRUE(SameBar(JikeiretuBarArray[i], days[size_t(i - 1)])) << i;

  for (AshiType kind : {AshiType::Week, AshiType::Month, AshiType::Year}) {
    SCOPED_TRACE(AshiText(kind));
    CurAshi = kind;
    AshiGouseiParams prm;
    prm.clearFlag = 1;
    ASSERT_TRUE(Finished(AshiGouseiRun(1301, 1301, prm)));
  }
  EXPECT_FALSE(AnySetFileOpen());
  const auto weeks = NaivePeriods(days, AshiType::Week, false);
  const auto months = NaivePeriods(days, AshiType::Month, false);
  const auto years = NaiveYears(months, false);
  // Newest period at its header position, older ones one position back each.
  auto check = [&](int32_t kind, int32_t pos, int32_t m, const std::vector<KabukaBarRecordType>& want) {
    for (size_t k = 0; k < want.size() && k < size_t(m - 1); ++k) {
      const auto& w = want[want.size() - 1 - k];
      const int32_t p = ((pos - 1 - int32_t(k)) % m + m) % m + 1;
      ASSERT_TRUE(SameBar(Bar(kind, 1301, 2, p), w)) << kind << " " << BarText(Bar(kind, 1301, 2, p)) << " want "
                                                     << BarText(w);
    }
  };
  EXPECT_EQ(Header(1).PeriodDate, Day(2024, 6, 28));
  check(2, Header(1).RingPos, 1000, weeks);
  check(3, Header(3).RingPos, 1000, months);
  check(4, Header(4).RingPos, 100, years);
  EXPECT_TRUE(platform::FileExists(df + "ＤＬＭ/週足作成.CSV"));
  // Weekly past generation 2008 holds the weeks up to the end of 2008; the history starts 2014.
  EXPECT_FALSE(platform::FileExists(df + "週足08/株週_1.WEK"));
}

// The synthesis is a function of the store: run again over an unchanged
// store it writes the same files, also when its first run moved the ring (the
// period headers behind the newest day; the first stock's history ends a week
// before the newest day) and with or without the clearing.
TEST_F(SeriesImportTest, SynthesisTwiceOverTheSameStoreWritesTheSameFiles) {
  WorkDate = Day(2024, 5, 24);  // the period headers start four weeks behind the newest day
  WriteFile(1301, MakeDaily({Day(2003, 1, 6), Day(2024, 6, 21), 5, 2000}));  // more weeks than the ring holds
  WriteFile(1332, MakeDaily({Day(2020, 3, 2), Day(2024, 6, 28), 9, 700}));
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();
  ASSERT_EQ(Run(1001, 9997), JikeiretuRunResult::Done);
  ASSERT_TRUE(MeigaraListLoad());
  auto stored = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : velmora_test::FilesUnder(df))
      if (f.rfind("ＤＬＭ/", 0) != 0 && f.rfind("時系列株価", 0) != 0) out.emplace_back(f, velmora_test::Slurp(df + f));
    return out;
  };
  for (int32_t clear : {1, 0}) {  // the first runs move the rings
    for (AshiType kind : {AshiType::Week, AshiType::Month, AshiType::Year}) {
      SCOPED_TRACE(std::string(AshiText(kind)) + (clear ? " cleared" : " kept"));
      AshiGouseiParams prm;
      prm.clearFlag = clear;
      CurAshi = kind;
      ASSERT_TRUE(Finished(AshiGouseiRun(1001, 9997, prm)));
      const auto once = stored();
      CurAshi = kind;
      ASSERT_TRUE(Finished(AshiGouseiRun(1001, 9997, prm)));
      const auto twice = stored();
      ASSERT_EQ(once.size(), twice.size());
      for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(once[i].first, twice[i].first);
        EXPECT_TRUE(once[i].second == twice[i].second) << once[i].first;
      }
    }
  }
}

// A failure on a later stock drops the writes not yet committed; a stock
// whose file has left the import folder must have its bars stored.
TEST_F(SeriesImportTest, FailureOnALaterStockLeavesNoMovedStockUnstored) {
  const auto days = MakeDaily({Day(2023, 1, 4), Day(2024, 6, 28), 7, 800});
  WriteFile(1301, days);
  WriteFile(1332, days);
  struct FailOn1332 : platform::EventPump {
    void ProcessMessages() override {
      if (CurMeigaraCode == 1332) throw std::runtime_error("disk gone");
    }
    bool EscapePressed() override { return false; }
  } pump;
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Yes();
  platform::SetEventPump(&pump);
  EXPECT_THROW(Run(1001, 9997), std::runtime_error);
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(AnySetFileOpen());
  EXPECT_TRUE(platform::FileExists(in + "1332K.txt"));
  const bool moved = platform::FileExists(in + "読込終了銘柄/1301K.txt");
  EXPECT_NE(moved, platform::FileExists(in + "1301K.txt"));
  if (moved) {
    const auto got = Loaded(1301, 2, -1);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(SameBar(got.back(), days.back()));
  }
}

// A stop inside a stock's synthesis ends the run and leaves that stock's
// stored bars (rings, generations, headers) exactly as they were.
TEST_F(SeriesImportTest, StopInsideAStockLeavesItsStoredBarsAsTheyWere) {
  const auto days = MakeDaily({Day(2014, 1, 6), Day(2024, 6, 28), 5, 2000});
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();
  ASSERT_NO_FATAL_FAILURE(ImportOne(1301, days));
  auto stored = [&] {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& f : velmora_test::FilesUnder(df))
      if (f.rfind("ＤＬＭ/", 0) != 0) out.emplace_back(f, velmora_test::Slurp(df + f));
    return out;
  };
  for (AshiType kind : {AshiType::Week, AshiType::Month, AshiType::Year}) {
    SCOPED_TRACE(AshiText(kind));
    AshiGouseiParams prm;
    prm.clearFlag = 1;
    CurAshi = kind;
    ASSERT_TRUE(Finished(AshiGouseiRun(1301, 1301, prm)));
    const auto before = stored();
    prices_test::StopAfter pump(30);
    platform::SetEventPump(&pump);
    CurAshi = kind;
    EXPECT_FALSE(Finished(AshiGouseiRun(1301, 1301, prm)));
    platform::SetEventPump(nullptr);
    EXPECT_LE(pump.n, 0);  // the stop came inside the stock
    EXPECT_EQ(RunFlag, 1);
    EXPECT_FALSE(AnySetFileOpen());
    EXPECT_TRUE(stored() == before);
  }
}

// A past year's daily file that cannot be looked at is neither a year without
// days nor a file to make anew: the import that writes the stock's block into
// it and the week rebuild that reads the stock's history from it both refuse,
// naming it, and leave it (and the weekly ring) as they were.
TEST_F(SeriesImportTest, APastYearThatCannotBeLookedAtIsNeitherMadeAnewNorLeftOut) {
  const auto days = MakeDaily({Day(2014, 1, 6), Day(2024, 6, 28), 5, 2000});
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  dialogs.Yes();
  ASSERT_NO_FATAL_FAILURE(ImportOne(1301, days));
  const std::string past = df + "日足20/株日_1.DAY";
  {
    // Another stock's block in the past year.
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.Open(past));
    KabukaBarRecordType b = B(Day(2020, 12, 30), 700, 710, 690, 705, 10);
    KabukaDiskRecordType r{};
    (void)KabukaRecEncode(b, r);
    ASSERT_TRUE(f.Write(int64_t(3 - 1) * 1001 + 2 + 1000, &r));
  }
  const std::string weekly = df + "株週_1.WEK";
  const struct {
    const char* what;
    std::function<platform::Status()> run;
  } cases[] = {
      {"the import of the stock's file",
       [&]() -> platform::Status {
         WriteFile(1301, days);
         dialogs.Yes();
         JikeiretuReadParams p;
         p.folder = in;
         p.startCode = p.endCode = 1301;
         p.clearFlag = 1;
         const platform::Result<JikeiretuRunResult> r = JikeiretuKabukaRead(asker, p);
         return r ? platform::Status() : r.status();
       }},
      {"the week rebuild",
       [&]() -> platform::Status {
         CurAshi = AshiType::Week;
         AshiGouseiParams prm;
         prm.clearFlag = 1;
         const platform::Result<bool> r = AshiGouseiRun(1301, 1301, prm);
         return r ? platform::Status() : r.status();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pastBefore = velmora_test::DiskBytes(past), weeklyBefore = velmora_test::DiskBytes(weekly);
    platform::FailLooksAt(past, 1, EIO);
    const platform::Status st = c.run();
    platform::ResetLookFailures();
    EXPECT_FALSE(st.Ok());
    EXPECT_NE(st.Text().find("日足20"), std::string::npos) << st.Text();
    EXPECT_TRUE(velmora_test::DiskBytes(past) == pastBefore);
    EXPECT_TRUE(velmora_test::DiskBytes(weekly) == weeklyBefore);
    EXPECT_FALSE(AnySetFileOpen());
  }
}

}  // namespace
