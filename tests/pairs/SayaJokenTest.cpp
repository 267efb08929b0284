// The spread conditions: boxes and bits, defaults, methods, period buttons,
// the constants panel, and the presets.
#include <gtest/gtest.h>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "ShikakeFixture.h"
#include "app/PairsState.h"
#include "pairs/SayaJoken.h"
#include "pairs/SayaTeisuPanel.h"
#include "platform/CodePage.h"

using namespace shikake_test;
using velmora_test::ScriptedDialogs;

namespace {
velmora_test::DialogsAsker ask;
}  // namespace

namespace {
SayaTeisuRecordType OnDisk() {
  const SayaTeisuRecordType kept = SayaTeisu;
  EXPECT_TRUE(SayaTeisuLoad());
  const SayaTeisuRecordType disk = SayaTeisu;
  SayaTeisu = kept;
  return disk;
}
}  // namespace

TEST(SayaJoken, EveryBoxShowsAndSetsItsBit) {
  ShikakeFixture f;
  for (const SayaJokenBoxType& b : SayaJokenBoxes()) {
    SayaTeisu = SayaTeisuRecordType{};
    ASSERT_TRUE(SayaJokenCheck(b.Name, true)) << b.Name;
    EXPECT_TRUE(SayaJokenChecked(b)) << b.Name;
    EXPECT_EQ(b.Bit, OnDisk().*b.Field & b.Bit) << b.Name;
    ASSERT_TRUE(SayaJokenCheck(b.Name, false));
    EXPECT_FALSE(SayaJokenChecked(b)) << b.Name;
  }
}

TEST(SayaJoken, ExtraEffects) {
  ShikakeFixture f;
  // 目標達成 and 期間後決裁有り tick 決裁実行's bit too
  ASSERT_TRUE(SayaJokenCheck("CheckBoxMokhyoTasei", true));
  EXPECT_EQ(0x05, SayaTeisu.KessaiFlags);
  // a simulation method leaves only itself and 仕掛実行
  ASSERT_TRUE(SayaJokenCheck("CheckBoxStcasBlack", true));
  ASSERT_TRUE(SayaJokenCheck("CheckBoxKakoShuhou", true));
  EXPECT_EQ(0x01 | 0x08, SayaTeisu.ShikakeFlags);
  EXPECT_EQ("古典手法", SayaPreset1Name);
  // ＭＡＣＤ正順法 turns the add-ons off
  SayaTeisu.MasiDamaFlags = 1;
  SayaTeisu.MasiDamaCount = 4;
  ASSERT_TRUE(SayaJokenCheck("CheckBoxMACDSeiJunHo2", true));
  EXPECT_EQ(0, SayaTeisu.MasiDamaFlags);
  EXPECT_EQ(0, SayaTeisu.MasiDamaCount);
  EXPECT_EQ(0x03, SayaTeisu.MacdFlags & 0x03);
  // detection methods are independent
  ASSERT_TRUE(SayaJokenCheck("CheckBoxStcasGreen2", true));
  EXPECT_EQ(0x80 | 0x04, SayaTeisu.KensyutuShikakeFlags);
  // the record unticked takes print and collection with it
  SayaTeisu.OutputFlags = 0x70;
  ASSERT_TRUE(SayaJokenCheck("CheckBoxSayaSeisekiHyoRecord", false));
  EXPECT_EQ(0, SayaTeisu.OutputFlags);
}

TEST(SayaJoken, FillDefaultsAndTheTargetBit) {
  ShikakeFixture f;
  SayaTeisu = SayaTeisuRecordType{};
  SayaTeisu.SongiriRatio = 7;
  SayaJokenFillDefaults();
  EXPECT_EQ(10, SayaTeisu.MokuhyoRatio);
  EXPECT_EQ(5, SayaTeisu.Teiri1);
  EXPECT_EQ(300, SayaTeisu.Nenri1);
  EXPECT_EQ(8, SayaTeisu.Teiri2);
  EXPECT_EQ(100, SayaTeisu.Nenri2);
  EXPECT_EQ(10, SayaTeisu.MasiDamaRatio);
  EXPECT_EQ(7, SayaTeisu.SongiriRatio);
  EXPECT_EQ(45, SayaTeisu.TorikumiDays);
  EXPECT_EQ(30, SayaTeisu.LossRecoverDays);
  // 目標達成's box shows the bit the fill sets
  EXPECT_TRUE(SayaJokenChecked(*SayaJokenBoxFind("CheckBoxMokhyoTasei")));
}

TEST(SayaJoken, NumberEditsAreSavedTheHoldingPeriodToo) {
  ShikakeFixture f;
  ScriptedDialogs d;
  for (const char* name : {"EditTorikumiKikan", "EditLossRcvrKikan", "EditMokuhyoRatio"}) {
    const SayaJokenEditType* e = SayaJokenEditFind(name);
    std::string text = SayaJokenEditText(*e);
    d.Input("６０");
    ASSERT_TRUE(SayaJokenEditClick(ask, *e, text));
    EXPECT_EQ(60, OnDisk().*e->Field) << name;
  }
  // an answer that is no number leaves the field
  const SayaJokenEditType* e = SayaJokenEditFind("EditSongiriRatio");
  SayaTeisu.SongiriRatio = 5;
  std::string text = "5";
  d.Input("abc");
  EXPECT_FALSE(SayaJokenEditClick(ask, *e, text));
  EXPECT_EQ(5, SayaTeisu.SongiriRatio);
}

TEST(SayaJoken, StandardSettings) {
  ShikakeFixture f;
  SayaTeisu = SayaTeisuRecordType{};
  SayaTeisu.OutputFlags = 0x80 | 0x20;
  SayaTeisu.MasiDamaFlags = 1;
  ASSERT_TRUE(SayaSimHyojun(EncodeDay(2023, 1, 4), EncodeDay(2024, 5, 10)));
  EXPECT_EQ(0x01 | 0x04 | 0x08 | 0x20 | 0x40, SayaTeisu.KessaiFlags);
  EXPECT_EQ(0x01 | 0x02 | 0x04 | 0x20, SayaTeisu.TettaiFlags);
  EXPECT_EQ(0x10 | 0x40, SayaTeisu.OutputFlags);
  EXPECT_EQ(0, SayaTeisu.MasiDamaFlags);
  EXPECT_EQ(15, SayaTeisu.SongiriRatio);
  EXPECT_EQ(EncodeDay(2023, 1, 4), SayaTeisu.SimStartDate);
  ASSERT_TRUE(SayaTenpaiHyojun(EncodeDay(2024, 5, 10)));
  EXPECT_EQ(0xFF, SayaTeisu.KensyutuLists);
  EXPECT_EQ(0x03, SayaTeisu.OutputFlags & 0x07);
  EXPECT_EQ(0x8F, SayaTeisu.KensyutuShikakeFlags);
}

TEST(SayaJoken, PeriodButtons) {
  const int32_t newest = EncodeDay(2024, 5, 10);
  struct Case {
    int32_t start, months, endStart, endEnd;
  };
  const Case cases[] = {
      {EncodeDay(2023, 1, 4), 12, EncodeDay(2023, 1, 4), EncodeDay(2024, 1, 3)},
      {EncodeDay(2021, 1, 4), 36, EncodeDay(2021, 1, 4), EncodeDay(2024, 1, 4)},  // three years: no day less
      // past the newest day: the start moves back
      {EncodeDay(2024, 1, 4), 6, EncodeDay(2023, 11, 9), 0},
      // the 31st plus three months: the month's last day, not an error
      {EncodeDay(2023, 10, 31), 3, EncodeDay(2023, 10, 31), EncodeDay(2024, 1, 30)},
      {EncodeDay(2023, 11, 30), 3, EncodeDay(2023, 11, 30), EncodeDay(2024, 2, 28)},
  };
  for (const Case& c : cases) {
    SayaPeriodType p;
    p.Start = c.start;
    const SayaPeriodType r = SayaPeriodButton(p, c.months, newest);
    EXPECT_EQ(c.endStart, r.Start) << DateToIso(c.start) << " " << c.months;
    EXPECT_EQ(c.endEnd, r.End) << DateToIso(c.start) << " " << c.months;
  }
  EXPECT_EQ(EncodeDay(2023, 2, 28), SayaAddMonths(EncodeDay(2024, 2, 29), -12));
  SayaPeriodType p;
  p.Start = EncodeDay(2024, 3, 5);
  p = SayaPeriodYearTop(p);
  EXPECT_EQ(EncodeDay(2024, 1, 1), p.Start);
  EXPECT_EQ("前年", p.YearTopCaption);
  p = SayaPeriodYearTop(p);
  EXPECT_EQ(EncodeDay(2023, 1, 1), p.Start);
  p = SayaPeriodToday(p, newest);
  EXPECT_EQ(newest, p.Start);
  EXPECT_EQ(newest, p.End);
}

TEST(SayaTeisuPanel, StandardValuesAndPeriodEdits) {
  ShikakeFixture f;
  ScriptedDialogs d;
  SayaTeisu = SayaTeisuRecordType{};
  SayaTeisuStandard(SayaTeisu);
  EXPECT_EQ(52, SayaTeisu.StcasLong);
  EXPECT_EQ(7, SayaTeisu.RciShort);
  EXPECT_EQ(26, SayaTeisu.RciLong);
  EXPECT_EQ(11, SayaTeisu.StcasFlags);
  EXPECT_EQ(3, SayaTeisu.ParabolicFlags);
  // a field of 0 offers the box's text
  const SayaTeisuBoxType* b = SayaTeisuBoxFind("EditQVZShort");
  SayaTeisu.QvzShort = 0;
  std::string text = "15";
  d.Input("20");
  ASSERT_TRUE(SayaTeisuPeriodEdit(ask, *b, text));
  EXPECT_EQ(20, OnDisk().QvzShort);
  d.Input("x");
  EXPECT_FALSE(SayaTeisuPeriodEdit(ask, *b, text));
  EXPECT_EQ(20, SayaTeisu.QvzShort);
  EXPECT_EQ("x", text);
}

// The constants panel's period boxes read their answer by the one reader:
// full-width with separators is that figure, a misplaced separator is refused
// naming the box and the answer, the field keeps its value.
TEST(SayaTeisuPanel, PeriodBoxesTakeFullWidthAndRefuseAMisplacedSeparator) {
  ShikakeFixture f;
  ScriptedDialogs d;
  for (const char* name : {"EditQVZShort", "EditRCILong"}) {
    SCOPED_TRACE(name);
    const SayaTeisuBoxType* b = SayaTeisuBoxFind(name);
    ASSERT_TRUE(b);
    std::string text;
    d.Input("２４");
    ASSERT_TRUE(SayaTeisuPeriodEdit(ask, *b, text));
    EXPECT_EQ(24, b->Get(SayaTeisu));
    d.Clear();
    d.Input("1,5");
    const platform::Status st = SayaTeisuPeriodEdit(ask, *b, text);
    EXPECT_FALSE(st);
    EXPECT_EQ(24, b->Get(SayaTeisu));
    EXPECT_NE(std::string::npos, st.Text().find("「1,5」")) << st.Text();
    EXPECT_NE(std::string::npos, st.Text().find(b->Caption)) << st.Text();
  }
}

TEST(SayaTeisuPanel, ViewRange) {
  SayaViewRangeType v{851, 1000, 150};
  EXPECT_EQ((SayaViewRangeType{701, 1000, 300}), SayaKikanChange(v, 300));
  EXPECT_EQ((SayaViewRangeType{851, 1000, 150}), SayaScrollChange(v, 900));
  EXPECT_EQ((SayaViewRangeType{500, 650, 150}), SayaScrollChange(v, 500));
  EXPECT_EQ((SayaViewRangeType{1, 151, 150}), SayaViewKishu(v));
  EXPECT_EQ((SayaViewRangeType{851, 1000, 150}), SayaViewToday(SayaViewRangeType{1, 151, 150}));
}

TEST(SayaPreset, RoundTripByteForByte) {
  ShikakeFixture f;
  // a line as another store wrote it: Shift-JIS, CR LF, the name quoted with a comma
  const std::string line = "\"古典,改\",80,9,0,109,7,5,10,5,8,300,100,10,5,0,44927,45291,45";
  const std::string bytes = platform::Utf8ToSjis(line) + "\r\n";
  ASSERT_TRUE(platform::WriteFileAtomic(SayaPresetPath(2), bytes));
  std::string caption;
  ASSERT_TRUE(SayaPresetCall(ask, 2, caption));
  EXPECT_EQ("古典,改", caption);
  EXPECT_EQ("古典,改", SayaPreset1Name);
  EXPECT_EQ(109, SayaTeisu.KessaiFlags);
  EXPECT_EQ(45, SayaTeisu.TorikumiDays);
  EXPECT_EQ(45291, OnDisk().SimEndDate);
  // stored back: the same bytes
  ASSERT_TRUE(SayaPresetStore(2, caption, SayaTeisu.SimStartDate, SayaTeisu.SimEndDate));
  std::string again;
  ASSERT_TRUE(platform::ReadWholeFile(SayaPresetPath(2), again));
  EXPECT_EQ(bytes, again);
  // preset 1 is its own file, named with a lower-case l
  EXPECT_EQ("SayaSymSetl.Dat", platform::PathLeaf(SayaPresetPath(1)));
}

TEST(SayaPreset, ABadLineChangesNothing) {
  ShikakeFixture f;
  ScriptedDialogs d;
  SayaTeisu.MokuhyoRatio = 12;
  SayaTeisu.OutputFlags = 3;
  const SayaTeisuRecordType before = SayaTeisu;
  const char* lines[] = {
      "名前,80,9,0,109",                                           // short
      "名前,300,9,0,109,7,5,10,5,8,300,100,10,5,0,44927,45291,45",  // 300 does not fit a byte
      "名前,80,9,0,109,7,5,10,5,8,300,100,10,5,0,44927,x,45",       // not a number
      "名前,80,9,0,109,7,5,10,5,8,300,100,10,5,0,44927,99999999999,45",
  };
  for (const char* l : lines) {
    ASSERT_TRUE(platform::WriteFileAtomic(SayaPresetPath(1), platform::Utf8ToSjis(l) + "\r\n"));
    std::string caption;
    EXPECT_FALSE(SayaPresetCall(ask, 1, caption)) << l;
    EXPECT_EQ(0, std::memcmp(&before, &SayaTeisu, sizeof before)) << l;
  }
  // a missing preset says so
  std::string caption;
  ASSERT_TRUE(SayaPresetCall(ask, 2, caption));
  EXPECT_TRUE(d.Saw("仕掛設定２は未設定です"));
}

TEST(SayaPreset, AFailedStoreKeepsTheOldPresetAndSettings) {
  ShikakeFixture f;
  ScriptedDialogs d;
  SayaTeisu.MokuhyoRatio = 12;
  ASSERT_TRUE(SayaTeisuSave());
  std::string caption;
  ASSERT_TRUE(SayaPresetStore(1, "古い", 44927, 45291));
  const SayaTeisuRecordType before = SayaTeisu;
  auto bytesOf = [](const std::string& path) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(path, b));
    return b;
  };
  const std::string preset = bytesOf(SayaPresetPath(1));
  const std::string settings = bytesOf(SayaTeisuPath);
  // the save of both fails: the old preset, the old settings, on disk and in memory
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(SayaPresetStore(1, "新しい", 45000, 45100));
  platform::FailNextCommitApplyAfter(-1);
  EXPECT_EQ(preset, bytesOf(SayaPresetPath(1)));
  EXPECT_EQ(settings, bytesOf(SayaTeisuPath));
  EXPECT_EQ(0, std::memcmp(&before, &SayaTeisu, sizeof before));
  EXPECT_EQ("古い", SayaTeisu.Preset1Name.Get());
  // a first preset whose save fails leaves no preset behind
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(SayaPresetStore(2, "新しい", 45000, 45100));
  platform::FailNextCommitApplyAfter(-1);
  EXPECT_FALSE(platform::FileExists(SayaPresetPath(2)));
  EXPECT_EQ(0, std::memcmp(&before, &SayaTeisu, sizeof before));
  // settings that cannot be written: the preset is not written either
  ASSERT_TRUE(platform::DeleteFile(SayaTeisuPath));
  ASSERT_TRUE(platform::ForceDirectories(SayaTeisuPath));
  EXPECT_FALSE(SayaPresetStore(1, "新しい", 45000, 45100));
  EXPECT_EQ(preset, bytesOf(SayaPresetPath(1)));
  EXPECT_EQ(0, std::memcmp(&before, &SayaTeisu, sizeof before));
}

TEST(SayaJoken, ChartPeriodTakesTheShownBarsDates) {
  ShikakeFixture f;
  for (int32_t i = 856; i <= 998; ++i) SayaBarTable[i].Date = EncodeDay(2024, 1, 1) + i;
  SayaPeriodType p;
  p.Start = 1;
  p.End = 2;
  // the first and the last shown bars without a date are passed over
  const SayaPeriodType q = SayaPeriodOfChart(p, 851, 1000);
  EXPECT_EQ(EncodeDay(2024, 1, 1) + 856, q.Start);
  EXPECT_EQ(EncodeDay(2024, 1, 1) + 998, q.End);
  // no dated bar shown: unchanged
  const SayaPeriodType r = SayaPeriodOfChart(p, 1, 100);
  EXPECT_EQ(1, r.Start);
  EXPECT_EQ(2, r.End);
}
