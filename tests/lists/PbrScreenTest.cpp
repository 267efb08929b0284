// The PBR method: its tests and bounds, the conditions kept in the settings,
// the presets, the floor PBR, the market page and the run over a small store
// (attended and unattended).
#include "FileHelpers.h"
#include "LoopbackServer.h"
#include "ValueScreensFixture.h"
#include "lists/PbrScreen.h"
#include "store/WebHosts.h"

namespace lists_test {
namespace {

MeigaraDataRecordType Data(float jiko, int32_t bps, int32_t shares = 10000, int32_t cash = 5000) {
  MeigaraDataRecordType d;
  std::memset(static_cast<void*>(&d), 0, sizeof d);
  d.JikoShihonHi = jiko;
  d.Bps = bps;
  d.HakkoKabusu = shares;
  d.GenkinCur = cash;
  return d;
}

PbrBounds Bounds(const PbrConditions& c) {
  auto b = PbrBoundsRead(c);
  EXPECT_TRUE(b) << b.status().Text();
  return b ? b.Value() : PbrBounds{};
}

PbrConditions Only(const std::function<void(PbrConditions&)>& set) {
  PbrConditions c;
  c.jiko = c.hito = c.safety = c.pbr = c.pncr = false;
  set(c);
  return c;
}

TEST(PbrTests, EachTestIsHalfOpenOnItsValue) {
  MeigaraRecordType r = Tyo1(1301);
  const struct {
    const char* what;
    PbrConditions c;
    MeigaraDataRecordType d;
    float pbr;
    int32_t close;
    bool pass;
  } cases[] = {
      {"equity ratio at the minimum fails", Only([](auto& c) { c.jiko = true; }), Data(75, 0), 0, 0, false},
      {"equity ratio at the maximum passes", Only([](auto& c) { c.jiko = true; }), Data(100, 0), 0, 0, true},
      {"equity ratio above the maximum fails", Only([](auto& c) { c.jiko = true; }), Data(100.5f, 0), 0, 0, false},
      {"book value at the minimum fails", Only([](auto& c) { c.hito = true; }), Data(80, 1500), 0, 0, false},
      {"book value above it passes", Only([](auto& c) { c.hito = true; }), Data(80, 1501), 0, 0, true},
      {"no book value fails", Only([](auto& c) { c.hito = true; c.hitoMin = "-5"; }), Data(80, 0), 0, 0, false},
      {"book-value maximum 9999 is none", Only([](auto& c) { c.hito = true; c.hitoMax = "9999"; }), Data(80, 50000),
       0, 0, true},
      {"book-value maximum 3000", Only([](auto& c) { c.hito = true; c.hitoMax = "3000"; }), Data(80, 3001), 0, 0,
       false},
      {"PBR inside", Only([](auto& c) { c.pbr = true; }), Data(80, 2000), 0.5f, 900, true},
      {"PBR 0 (none) fails the minimum 0", Only([](auto& c) { c.pbr = true; }), Data(80, 2000), 0, 900, false},
      {"PBR without a close on the base date", Only([](auto& c) { c.pbr = true; }), Data(80, 2000), 0.3f, 0, false},
      {"PBR without BPS", Only([](auto& c) { c.pbr = true; }), Data(80, 0), 0.3f, 900, false},
      {"PBR maximum 0 is none", Only([](auto& c) { c.pbr = true; c.pbrMax = "0"; }), Data(80, 2000), 7.5f, 900, true},
      {"PBR maximum typed 0.00 is a maximum", Only([](auto& c) { c.pbr = true; c.pbrMax = "0.00"; }), Data(80, 2000),
       0.3f, 900, false},
      {"PBR maximum empty is none", Only([](auto& c) { c.pbr = true; c.pbrMax = ""; }), Data(80, 2000), 7.5f, 900, true},
      // net cash 5000*1000/10000 - 2000/0.8*0.2 = 0; with cash 10000: 1000 - 500 = 500, PnCR 1000/500 = 2
      {"PnCR 2.0 within 2.4", Only([](auto& c) { c.pncr = true; }), Data(80, 2000, 10000, 10000), 0, 0, true},
      {"PnCR of a negative net cash fails", Only([](auto& c) { c.pncr = true; }), Data(80, 2000, 10000, 1000), 0, 0,
       false},
      {"PnCR without shares fails", Only([](auto& c) { c.pncr = true; }), Data(80, 2000, 0, 10000), 0, 0, false},
      {"safety point 1600*0.8=1280 passes 1125", Only([](auto& c) { c.jiko = c.hito = c.safety = true; }),
       Data(80, 1600), 0, 0, true},
      {"safety point 1400*0.8=1120 fails", Only([](auto& c) { c.jiko = c.hito = c.safety = true; c.hitoMin = "0"; }),
       Data(80, 1400), 0, 0, false},
  };
  for (const auto& c : cases) {
    r.PBR = c.pbr;
    const PbrBounds b = Bounds(c.c);
    const int32_t score = PbrScore(b, r, c.d, c.close);
    EXPECT_EQ(score != 0 && score == b.tests, c.pass) << c.what;
  }
}

TEST(PbrTests, BookValueFollowsTheTradingUnit) {
  const struct {
    uint16_t tani;
    int32_t bps;
    int64_t scaled;
  } cases[] = {{0, 150000, 1500}, {1, 150099, 1500}, {10, 15000, 1500}, {50, 3000, 1500}, {100, 1500, 1500},
               {1000, 1500, 1500}};
  for (const auto& c : cases) EXPECT_EQ(PbrScaledBps(c.bps, c.tani), c.scaled) << c.tani;
}

TEST(PbrTests, BoundsThatAreNoNumbersAreRefused) {
  PbrConditions c;
  c.jikoMin = "7.5";
  auto b = PbrBoundsRead(c);
  ASSERT_FALSE(b);
  EXPECT_NE(b.status().Text().find("自己資本比率の最小値"), std::string::npos);
  c = PbrConditions{};
  c.pbr = true;
  c.pbrMax = "abc";
  EXPECT_FALSE(PbrBoundsRead(c));
  // full width with separators is that bound; a separator where none belongs
  // ("1,25", which a reading without separators took for 125) is refused by name
  c = PbrConditions{};
  c.hito = true;
  c.hitoMin = "１，２５０";
  c.pbr = true;
  c.pbrMax = "０．５";
  auto wide = PbrBoundsRead(c);
  ASSERT_TRUE(wide) << wide.status().Text();
  EXPECT_EQ(wide.Value().hitoMin, 1250);
  EXPECT_DOUBLE_EQ(wide.Value().pbrMax, 0.5);
  const struct {
    std::string PbrConditions::*box;
    const char *typed, *name;
  } refused[] = {{&PbrConditions::hitoMin, "1,25", "一株純資産の最小値は"},
                 {&PbrConditions::hitoMin, "12.5", "一株純資産の最小値は"},
                 {&PbrConditions::pbrMax, "0,5", "ＰＢＲの最大値は"},
                 {&PbrConditions::pbrMax, "O.5", "ＰＢＲの最大値は"}};
  for (const auto& r : refused) {
    PbrConditions t = c;
    t.*r.box = r.typed;
    auto b = PbrBoundsRead(t);
    ASSERT_FALSE(b) << r.typed;
    EXPECT_NE(b.status().Text().find(std::string("「") + r.typed + "」"), std::string::npos) << b.status().Text();
    EXPECT_NE(b.status().Text().find(r.name), std::string::npos) << b.status().Text();
  }
  // No test checked: nothing to pass.
  EXPECT_EQ(Bounds(Only([](auto&) {})).tests, 0);
}

TEST(PbrTests, ConditionsKeepTheirNoMaximumThroughTheSettings) {
  TeisuDefaultSet();
  PbrConditions c;
  c.pbr = c.pncr = true;
  c.safety = true;
  c.pbrMax = "";
  c.pncrMax = "";
  c.hitoMax = "";
  c.safetyMin = "";
  c.pbrMin = "0.3";
  PbrConditionsStore(c, TeisuRec);
  EXPECT_EQ(TeisuRec.PbrScreenPbr[0], 0);
  EXPECT_EQ(TeisuRec.PbrScreenPbr[1], 30);
  EXPECT_EQ(TeisuRec.PbrScreenFlags, 1 | 2 | 4 | 8 | 16);
  const PbrConditions back = PbrConditionsLoad(TeisuRec);
  EXPECT_EQ(back.pbrMax, "");
  EXPECT_EQ(back.pncrMax, "");
  EXPECT_EQ(back.hitoMax, "");
  EXPECT_EQ(back.safetyMin, "");
  EXPECT_EQ(back.pbrMin, "0.30");
  // Empty again means no maximum, not a maximum of 0.
  const PbrBounds b = Bounds(back);
  EXPECT_GT(b.pbrMax, 1000);
  EXPECT_GT(b.pncrMax, 1000);
  // A stored maximum keeps its value; a text that is no number stores 0.
  c.pbrMax = "0.55";
  c.jikoMin = "x";
  PbrConditionsStore(c, TeisuRec);
  EXPECT_EQ(TeisuRec.PbrScreenPbr[0], 55);
  EXPECT_EQ(TeisuRec.PbrScreenJikoShihon[1], 0);
  EXPECT_EQ(PbrConditionsLoad(TeisuRec).pbrMax, "0.55");
}

TEST(PbrTests, PresetsAndTheFloorPbr) {
  EXPECT_EQ(PbrFloorText("1.25"), "0.37");
  EXPECT_EQ(PbrFloorText(" 1.00 "), "0.30");
  EXPECT_EQ(PbrFloorText("abc"), "");
  PbrConditions c;
  c.pncr = true;
  PbrExtendedPreset(c, "0.37");
  EXPECT_EQ(c.pbrMax, "0.37");
  EXPECT_TRUE(c.safety && c.pncr);
  EXPECT_EQ(c.jikoMin, "60");
  EXPECT_EQ(c.pncrMax, "0.6");
  PbrExtendedPreset(c, "");
  EXPECT_EQ(c.pbrMax, "0.5");
  PbrStandardPreset(c);
  EXPECT_TRUE(c.jiko && c.hito && c.pbr);
  EXPECT_FALSE(c.safety || c.pncr);
  EXPECT_EQ(c.hitoMin, "1500");
  EXPECT_EQ(c.safetyMin, "");
}

// ---- the market page ------------------------------------------------------------------------------

std::string Page(const std::string& value, const std::string& odd = "（連結）") {
  return "<html><body>\n<table>\n<tr><th>純資産倍率（PBR）</th></tr>\n<tr>\n<td>東証1部全銘柄</td>\n<td>" + odd +
         "</td>\n<td class=\"td3\">" + value +
         "倍</td>\n</tr>\n<tr>\n<td>値下がり銘柄数</td>\n<td>－</td>\n<td class=\"td3\">812</td>\n</tr>\n"
         "</table></body></html>\n";
}

class MarketPageTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    WebHostsParse({"MarketNews = " + server_.Url("/news")});
  }
  void TearDown() override {
    WebHostsReset();
    ListTest::TearDown();
  }
  velmora_test::LoopbackServer server_;
};

TEST_F(MarketPageTest, AveragePbrFromThePages) {
  const struct {
    const char* what;
    std::string body;
    bool ok;
    std::string value;
    const char* message;
  } cases[] = {
      {"a normal page", Page(" 1.25 "), true, "1.25", ""},
      {"a page without the rows", "<html><body><p>準備中</p></body></html>\n", true, "", ""},
      {"a line that is not UTF-8", Page("1.25", "\x82\xa0\xff"), false, "", "UTF-8 Unknown code."},
      {"an absurd value", Page("45.3"), false, "", "45.3"},
      {"a value that is no number", Page("－"), false, "", "使えません"},
  };
  for (const auto& c : cases) {
    server_.Serve("/news/kokunai/japanidx.aspx", {200, c.body});
    // A page left by an earlier fetch is not read.
    ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
    ASSERT_TRUE(platform::WriteWholeFile(MarketPageFile(), Page("0.99")));
    auto got = AveragePbrFetch();
    EXPECT_EQ(bool(got), c.ok) << c.what;
    if (got) { EXPECT_EQ(got.Value(), c.value) << c.what; }
    else EXPECT_NE(got.status().Text().find(c.message), std::string::npos) << c.what << ": " << got.status().Text();
    EXPECT_FALSE(platform::FileExists(MarketPageFile())) << c.what;
  }
  // A missing page: nothing, the fields keep theirs.
  server_.Serve("/news/kokunai/japanidx.aspx", {404, "gone"});
  auto got = AveragePbrFetch();
  ASSERT_TRUE(got);
  EXPECT_EQ(got.Value(), "");
}

TEST_F(MarketPageTest, NoHostIsTold) {
  WebHostsReset();
  auto got = AveragePbrFetch();
  ASSERT_FALSE(got);
  EXPECT_NE(got.status().Text().find("MarketNews"), std::string::npos);
  EXPECT_TRUE(server_.Requests().empty());
}

// ---- the run -------------------------------------------------------------------------------------

class PbrRunTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    stocks_ = {Rec(1001), Tyo1(1301, [](auto& r) { r.PBR = 0.4f; }), Tyo1(1302, [](auto& r) { r.PBR = 0.4f; }),
               Tyo1(1303, [](auto& r) {
                 r.PBR = 0.8f;
                 r.Kouho = 0x40;  // marked by hand
               }),
               Tyo1(1304, [](auto& r) {
                 r.PBR = 0.3f;
                 r.Jyotai = 8;
               })};
    WriteMaster(stocks_);
    WriteDailyStore(stocks_, {{1001, Flat}, {1301, Flat}, {1302, Flat}, {1303, Flat}, {1304, Flat}});
    ValueData(1301, 80);
    ValueData(1302, 70);
    ValueData(1303, 80);
    ValueData(1304, 80);
    PbrStandardPreset(o_.conditions);
    o_.universe.genList = false;
    o_.universe.all = true;
    o_.baseDate = 45000;
  }
  void TearDown() override {
    platform::ResetLookFailures();
    ListTest::TearDown();
  }
  std::vector<MeigaraRecordType> stocks_;
  PbrRunOptions o_;
  TextGrid grid_;
};

TEST_F(PbrRunTest, HitsAreListedMarkedAndMadeCurrent) {
  std::vector<std::string> progress;
  auto run = PbrRun(o_, grid_, [&](const std::string& s) { progress.push_back(s); });
  ASSERT_TRUE(run) << run.status().Text();
  EXPECT_EQ(run.Value().hits, 1);
  EXPECT_EQ(grid_.Cell(1, 1), "1301");
  EXPECT_EQ(grid_.Cell(2, 2), "1銘柄検出");
  EXPECT_EQ(grid_.Cell(3, 0), "自己資本比");
  EXPECT_EQ(progress.size(), 3u);  // the suspended stock and the index are passed over
  // The attended run empties the attention list first: the hand mark goes.
  EXPECT_TRUE(MasterRec(1301).Kouho & 0x40);
  EXPECT_FALSE(MasterRec(1303).Kouho & 0x40);
  EXPECT_EQ(ListTitle, "注目銘柄");
  EXPECT_EQ(Codes(), std::vector<int>{1301});
  // The PnCR of the listed stock goes back: 1000 / (10000*1000/10000 - 2000/0.8*0.2) = 2.
  EXPECT_FLOAT_EQ(MasterRec(1301).PnCR, 2.0f);
  // A base date no folder holds: the PBR test fails for every stock, and the
  // live folder stays the one the chart reads.
  o_.baseDate = 46000;
  run = PbrRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().hits, 0);
  EXPECT_EQ(grid_.Cell(2, 1), "0銘柄検出");
  EXPECT_EQ(HiashiGeneration, -1);
  // An invalid date is reported (the window tells it).
  o_.baseDate = 0;
  run = PbrRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Value().badDate);
}

TEST_F(PbrRunTest, UnattendedRunsKeepTheUsersOwnAttentionMarks) {
  o_.unattended = true;
  for (int k = 0; k < 2; ++k) {
    auto run = PbrRun(o_, grid_);
    ASSERT_TRUE(run) << run.status().Text();
    EXPECT_EQ(run.Value().hits, 1);
    EXPECT_TRUE(MasterRec(1303).Kouho & 0x40) << "run " << k;
    EXPECT_TRUE(MasterRec(1301).Kouho & 0x40) << "run " << k;
  }
  // 1301 no longer passes: the mark the unattended run set goes, the user's stays.
  ValueData(1301, 50);
  auto run = PbrRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_EQ(run.Value().hits, 0);
  EXPECT_FALSE(MasterRec(1301).Kouho & 0x40);
  EXPECT_TRUE(MasterRec(1303).Kouho & 0x40);
  // After a run by hand, a mark the user then sets is the user's.
  ValueData(1301, 80);
  ASSERT_TRUE(PbrRun(o_, grid_));  // unattended: 1301 marked by the run
  o_.unattended = false;
  ASSERT_TRUE(PbrRun(o_, grid_));
  ValueData(1301, 50);
  ASSERT_TRUE(MeigaraListLoad());
  MeigaraList[2].Kouho |= 0x40;  // 1301 by hand
  ASSERT_TRUE(MeigaraRecSave(store::WholeListSubject(MeigaraListPath()), 2));
  o_.unattended = true;
  ASSERT_TRUE(PbrRun(o_, grid_));
  EXPECT_TRUE(MasterRec(1301).Kouho & 0x40);
}

// The file of the marks an unattended run set, when it cannot be looked at,
// is no run without marks: the run refuses before it clears or marks
// anything (cleared by a guess, the run's old marks would stay as the user's
// and the file would forget them).
TEST_F(PbrRunTest, AnUnattendedRunWhoseMarksCannotBeLookedAtChangesNothing) {
  o_.unattended = true;
  ASSERT_TRUE(PbrRun(o_, grid_));  // 1301 marked by the run
  ASSERT_TRUE(MasterRec(1301).Kouho & 0x40);
  ValueData(1301, 50);  // it no longer passes
  const std::string master = velmora_test::DiskBytes(MeigaraListPath());
  const std::string marks = velmora_test::DiskBytes(PbrAutoMarksPath());
  ASSERT_NE(marks, "<missing>");
  platform::FailLooksAt(PbrAutoMarksPath(), 1, EIO);
  auto run = PbrRun(o_, grid_);
  platform::ResetLookFailures();
  ASSERT_FALSE(run);
  EXPECT_NE(run.status().Text().find(platform::PathLeaf(PbrAutoMarksPath())), std::string::npos) << run.status().Text();
  EXPECT_TRUE(velmora_test::DiskBytes(MeigaraListPath()) == master);
  EXPECT_TRUE(velmora_test::DiskBytes(PbrAutoMarksPath()) == marks);
  // Looked at again, the run takes its own mark back.
  ASSERT_TRUE(PbrRun(o_, grid_));
  EXPECT_FALSE(MasterRec(1301).Kouho & 0x40);
  EXPECT_TRUE(MasterRec(1303).Kouho & 0x40);
}

TEST_F(PbrRunTest, AnEmptyUniverseIsToldAndTheTargetStaysEmptied) {
  o_.universe.genList = true;  // no current list saved
  auto run = PbrRun(o_, grid_);
  ASSERT_TRUE(run);
  EXPECT_TRUE(run.Value().emptyUniverse);
  EXPECT_TRUE(dialogs_.Saw("該当銘柄が有りません"));
  EXPECT_FALSE(MasterRec(1303).Kouho & 0x40);
}

TEST_F(PbrRunTest, TheUniversesBytesNeverReachTheMasterList) {
  // The current list saved earlier, with exchange and holding bytes of its own.
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    MeigaraList[i].Torihiki = 0x38 | 2;
    MeigaraList[i].Hoyu = 1;
    MeigaraList[i].Name.Set("古い名前");
  }
  ASSERT_TRUE(MeigaraListFileSave(TempListPath()));
  const auto before = ReadMaster();
  o_.universe.genList = true;
  o_.target = 0;
  auto run = PbrRun(o_, grid_);
  ASSERT_TRUE(run) << run.status().Text();
  EXPECT_EQ(run.Value().hits, 1);
  const auto after = ReadMaster();
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].Torihiki, before[k].Torihiki) << after[k].Code;
    EXPECT_EQ(after[k].Name.Get(), before[k].Name.Get());
    EXPECT_EQ(after[k].Hoyu & 0x1F, before[k].Hoyu & 0x1F) << after[k].Code;
  }
  EXPECT_TRUE(MasterRec(1301).Hoyu & 0x20);
  EXPECT_EQ(ListTitle, TeisuRec.MeigaraGroupName[0].Get());
}

}  // namespace
}  // namespace lists_test
