// The spread chart's commands without a window: opening lists, stepping
// pairs, bar kinds, registering and copying pairs into other lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "frame/MemoCore.h"
#include "chart/ChartCal.h"
#include "chart/ChartKey.h"
#include "chart/ChartLin.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaChartRegister.h"
#include "pairs/SayaListFile.h"
#include "pairs/SayaMenu.h"
#include "pairs/SayaMouse.h"
#include "pairs/SayaSeries.h"
#include "pairs/SayaShikake.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"

namespace {

using velmora_test::TempDir;

SayaPairRecordType CodePair(int32_t code, int32_t tamaNo = 0) {
  SayaPairRecordType p{};
  p.PairCode = code;
  p.TamaNo = tamaNo;
  p.UnitA = p.UnitB = 1;
  return p;
}

class SayaChartCmdTest : public ::testing::Test {
  public:
  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
  }
  // Writes a pair-list file in the pair folder.
  void Write(const std::string& name, const std::vector<SayaPairRecordType>& pairs) {
    SayaListPath = SayaFolder + name + ".TRY";
    SayaListClear(0, SayaListMax);
    for (size_t i = 0; i < pairs.size(); ++i) SayaListTable[int32_t(i) + 1] = pairs[i];
    SayaListCount = int32_t(pairs.size());
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  }
  std::vector<int32_t> CodesOf(const std::string& name) {
    const std::string keep = SayaListPath;
    const int32_t keepCount = SayaListCount;
    SayaListPath = SayaFolder + name + ".TRY";
    SayaListClear(0, SayaListMax);
    EXPECT_TRUE(SayaListLoad());
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= SayaListCount; ++i) out.push_back(SayaListTable[i].PairCode);
    SayaListPath = keep;
    SayaListClear(0, SayaListMax);
    EXPECT_TRUE(SayaListLoad());
    EXPECT_EQ(keepCount, SayaListCount);
    return out;
  }
  void Open(const std::string& name) {
    SayaListPath = SayaFolder + name + ".TRY";
    SayaListOpen(0);
  }
  TempDir dir_;
};

// The window's cases, one row each.
TEST_F(SayaChartCmdTest, WindowCases) {
  const struct {
    const char* what;
    std::function<void(SayaChartCmdTest&)> run;
  } cases[] = {
      {"former holdings open sorted by position number, highest first, and keep the index",
       [](SayaChartCmdTest& t) {
         t.Write("鞘元保有", {CodePair(13011338, 24003), CodePair(23012338, 24009), CodePair(43014338, 24001)});
         CurSayaIndex = 2;
         t.Open("鞘元保有");
         EXPECT_EQ(2, CurSayaIndex);
         EXPECT_EQ(24009, SayaListTable[1].TamaNo);
         EXPECT_EQ(24001, SayaListTable[3].TamaNo);
         EXPECT_EQ((std::vector<int32_t>{23012338, 13011338, 43014338}), t.CodesOf("鞘元保有"));  // saved so
         EXPECT_EQ("鞘元保有", SayaListName);
       }},
      {"any other list starts at pair 1",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338), CodePair(23012338)});
         CurSayaIndex = 2;
         t.Open("鞘基本");
         EXPECT_EQ(1, CurSayaIndex);
         EXPECT_EQ(1, SayaTouhiMode);
       }},
      {"a missing list goes back to the previous one",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338), CodePair(23012338), CodePair(43014338)});
         SayaListPathPrev = SayaListPath;
         t.Open("鞘注目");
         EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
         EXPECT_EQ(3, SayaListCount);
       }},
      {"next on the last pair wraps to pair 1",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338), CodePair(23012338), CodePair(43014338)});
         t.Open("鞘基本");
         for (int k = 0; k < 2; ++k) SayaNextDisp();
         EXPECT_EQ(3, CurSayaIndex);
         SayaNextDisp();
         EXPECT_EQ(1, CurSayaIndex);
         EXPECT_EQ(-1, SayaPairChangeMark);
       }},
      {"previous on pair 1 wraps to the last and steps over deleted pairs",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338), CodePair(23012338), CodePair(43014338)});
         t.Open("鞘基本");
         SayaListTable[3].PairCode = 0;  // deleted in memory
         SayaPrevDisp();
         EXPECT_EQ(2, CurSayaIndex);
         SayaPrevDisp();
         EXPECT_EQ(1, CurSayaIndex);
       }},
      {"correlation pass: a stored 0.7 does not pass, 0.71 does",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338), CodePair(23012338), CodePair(43014338)});
         t.Open("鞘基本");
         SayaTeisu.DispFlags |= 0x40;
         SayaListTable[2].Soukan = 0.7f;
         SayaListTable[3].Soukan = 0.71f;
         SayaNextDisp();
         EXPECT_EQ(3, CurSayaIndex);
         SayaTeisu.DispFlags &= static_cast<uint8_t>(~0x40);
       }},
      {"left item Day -> Month -> Week -> Day restores each kind's view; a count below 50 gives 150",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338)});
         t.Open("鞘基本");
         CurAshi = AshiType::Day;
         VisibleBarCount = 200;
         ViewLastBar = 900;
         SayaAshiView[2][0] = 800, SayaAshiView[2][1] = 120;  // month
         SayaAshiView[1][0] = 1000, SayaAshiView[1][1] = 30;  // week: too few bars
         SayaAshiLeftSet();
         EXPECT_EQ(AshiType::Month, CurAshi);
         EXPECT_EQ(120, VisibleBarCount);
         EXPECT_EQ(800, ViewLastBar);
         EXPECT_EQ(681, ViewFirstBar);
         SayaAshiLeftSet();
         EXPECT_EQ(AshiType::Week, CurAshi);
         EXPECT_EQ(150, VisibleBarCount);
         SayaAshiLeftSet();
         EXPECT_EQ(AshiType::Day, CurAshi);
         EXPECT_EQ(200, VisibleBarCount);
         EXPECT_EQ(900, ViewLastBar);
       }},
      {"Year goes to Day with either item",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338)});
         t.Open("鞘基本");
         CurAshi = AshiType::Year;
         SayaAshiRightSet();
         EXPECT_EQ(AshiType::Day, CurAshi);
         CurAshi = AshiType::Year;
         SayaAshiLeftSet();
         EXPECT_EQ(AshiType::Day, CurAshi);
       }},
      {"registering into a list sorts it by pair code and drops what follows a deleted pair",
       [](SayaChartCmdTest& t) {
         t.Write("鞘注目", {CodePair(43014338), CodePair(13011338)});
         t.Write("鞘基本", {CodePair(23012338), CodePair(83018638)});
         t.Open("鞘基本");
         SayaListAdd(SayaFolder + "鞘注目.TRY");
         EXPECT_EQ((std::vector<int32_t>{13011338, 23012338, 43014338}), t.CodesOf("鞘注目"));
         EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
         EXPECT_EQ(1, CurSayaIndex);
         // the current pair deleted in memory: it sorts behind the others and is dropped
         SayaListTable[2].PairCode = SayaDeletedCode;
         CurSayaIndex = 2;
         SayaListAdd(SayaFolder + "鞘注目.TRY");
         EXPECT_EQ((std::vector<int32_t>{13011338, 23012338, 43014338}), t.CodesOf("鞘注目"));
         platform::RecordFile f(sizeof(SayaPairRecordType));
         ASSERT_TRUE(f.OpenRead(SayaFolder + "鞘注目.TRY"));
         SayaPairRecordType head{}, end{};
         ASSERT_TRUE(velmora_test::ReadRecord(f, 0, &head));
         ASSERT_TRUE(velmora_test::ReadRecord(f, 4, &end));
         EXPECT_EQ(3, head.Number);
         EXPECT_EQ(SayaDeletedCode, end.PairCode);
       }},
      {"registering into the open list writes nothing",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(23012338)});
         t.Open("鞘基本");
         SayaListAdd(SayaListPath);
         EXPECT_EQ((std::vector<int32_t>{23012338}), t.CodesOf("鞘基本"));
       }},
      {"Esc with the entry form open closes only the entry form; the next closes the chart",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338)});
         t.Open("鞘基本");
         static int released, titles;
         released = titles = 0;
         nav::Register(nav::SayaShikakeFormExists, [] { return released == 0; });
         nav::Register(nav::SayaShikakeFormRelease, [] { ++released; });
         nav::Register(nav::TitleDisp, [] { ++titles; });
         SayaChartKeyUp(27);
         EXPECT_EQ(1, released);
         EXPECT_EQ(0, titles);
         SayaEscSkip = 1;  // a child window took this Esc
         SayaChartKeyUp(27);
         EXPECT_EQ(0, titles);
         EXPECT_EQ(0, SayaEscSkip);
         SayaChartKeyUp(27);
         EXPECT_EQ(1, titles);
         // a child window and the stock chart both took the same Esc: both
         // marks go, the next Esc closes
         SayaEscSkip = 1;
         SayaEscHandled = 1;
         SayaChartKeyUp(27);
         EXPECT_EQ(1, titles);
         EXPECT_EQ(0, SayaEscSkip);
         EXPECT_EQ(0, SayaEscHandled);
         SayaChartKeyUp(27);
         EXPECT_EQ(2, titles);
         nav::Unregister(nav::SayaShikakeFormExists);
         nav::Unregister(nav::SayaShikakeFormRelease);
         nav::Unregister(nav::TitleDisp);
       }},
      {"a list whose current pair has code 0 opens without a build",
       [](SayaChartCmdTest& t) {
         t.Write("鞘基本", {CodePair(13011338)});
         t.Open("鞘基本");
         SayaListTable[1].PairCode = 0;
         SayaValidBarCount = 5;
         SayaChartListOpen();
         EXPECT_EQ(0, SayaValidBarCount);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app::ResetAllState();
    SetDataFolder(dir_.path());
    for (const std::string& f : platform::FindFiles(SayaFolder, "*.TRY")) ASSERT_TRUE(platform::DeleteFile(SayaFolder + f));
    c.run(*this);
  }
}

// Copying every pair into a list that holds some of them already: the held
// ones (same position number, codes in either order) are not doubled, the
// target is written whole with its new count in the header and end record.
TEST_F(SayaChartCmdTest, CopyAllSkipsPairsTheTargetHolds) {
  Write("鞘注目", {CodePair(13011338, 24001), CodePair(43014338, 0)});
  Write("鞘基本", {CodePair(13381301, 24001), CodePair(43014338, 24002), CodePair(23012338, 0), CodePair(43014338, 0)});
  Open("鞘基本");
  ASSERT_TRUE(SayaListAllTouroku(SayaFolder + "鞘注目.TRY"));
  // 1338/1301 with 24001 is held (reversed codes); 4301/4338 without a number is held;
  // 4301/4338 with 24002 and 2301/2338 are new
  EXPECT_EQ((std::vector<int32_t>{13011338, 43014338, 43014338, 23012338}), CodesOf("鞘注目"));
  platform::RecordFile f(sizeof(SayaPairRecordType));
  ASSERT_TRUE(f.OpenRead(SayaFolder + "鞘注目.TRY"));
  SayaPairRecordType head{}, end{};
  ASSERT_TRUE(velmora_test::ReadRecord(f, 0, &head));
  ASSERT_TRUE(velmora_test::ReadRecord(f, 5, &end));
  EXPECT_EQ(4, head.Number);
  EXPECT_EQ(99999999, head.PairCode);
  EXPECT_EQ(128, head.Flags);
  EXPECT_EQ(4, end.Number);
  EXPECT_EQ(99999999, end.PairCode);
  // a second copy adds nothing
  ASSERT_TRUE(SayaListAllTouroku(SayaFolder + "鞘注目.TRY"));
  EXPECT_EQ(4u, CodesOf("鞘注目").size());
  // into a list that does not exist yet: all of them
  ASSERT_TRUE(SayaListAllTouroku(SayaFolder + "鞘任意.TRY"));
  EXPECT_EQ(4u, CodesOf("鞘任意").size());
  EXPECT_EQ(SayaFolder + "鞘基本.TRY", SayaListPath);
}

// A target list that cannot be read whole (an I/O error at its second pair)
// is a failure that names it: the copy never rewrites it with the pairs read
// before the error.
TEST_F(SayaChartCmdTest, CopyAllRefusesATargetItCannotReadWhole) {
  Write("鞘注目", {CodePair(13011338, 24001), CodePair(43014338, 0), CodePair(23012338, 0)});
  Write("鞘基本", {CodePair(72339963, 24003)});
  Open("鞘基本");
  const std::string target = SayaFolder + "鞘注目.TRY";
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(target, before));
  platform::FailReadsFrom(target, 2 * int64_t(sizeof(SayaPairRecordType)));
  const platform::Status st = SayaListAllTouroku(target);
  platform::FailReadsFrom("", -1);
  EXPECT_FALSE(st);
  EXPECT_NE(st.Text().find("鞘注目.TRY"), std::string::npos) << st.Text();
  std::string after;
  ASSERT_TRUE(platform::ReadWholeFile(target, after));
  EXPECT_TRUE(after == before);
}

// A save that fails at its commit leaves the target list and the legs' stock
// records as they were, on disk and in memory; a copy past the list size is
// refused and writes nothing.
TEST_F(SayaChartCmdTest, FailedRegisterChangesNothing) {
  MeigaraCount = 2;
  for (int32_t i : {1, 2}) {
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = i == 1 ? 1301 : 1338;
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
  }
  ASSERT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  Write("鞘保有", {CodePair(43014338)});
  Write("鞘基本", {CodePair(13011338), CodePair(23012338)});
  Open("鞘基本");
  auto unchanged = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ((std::vector<int32_t>{43014338}), CodesOf("鞘保有"));
    for (int32_t i : {1, 2}) EXPECT_EQ(0, MeigaraList[i].SayaFlag & 2);
    ASSERT_TRUE(MeigaraListLoad());
    for (int32_t i : {1, 2}) EXPECT_EQ(0, MeigaraList[i].SayaFlag & 2);
  };
  platform::FailNextCommitApplyAfter(0);
  SayaListAdd(SayaFolder + "鞘保有.TRY");
  unchanged("register");
  // the same failure, for a caller that must know: an error, nothing saved
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(SayaListAddTo(SayaFolder + "鞘保有.TRY"));
  unchanged("register, reported");
  EXPECT_FALSE(SayaListAddTo(SayaListPath));
  platform::FailNextCommitApplyAfter(0);
  EXPECT_FALSE(SayaListAllTouroku(SayaFolder + "鞘保有.TRY"));
  unchanged("copy all");
  platform::FailNextCommitApplyAfter(-1);
  // without a failure both legs are marked
  SayaListAdd(SayaFolder + "鞘保有.TRY");
  ASSERT_TRUE(MeigaraListLoad());
  for (int32_t i : {1, 2}) EXPECT_EQ(2, MeigaraList[i].SayaFlag & 2);

  // a target that would pass the list size
  std::vector<SayaPairRecordType> many;
  for (int32_t k = 0; k < SayaListMax - 1; ++k) many.push_back(CodePair(10021001 + k, 24000 + k));
  Write("鞘任意", many);
  Open("鞘基本");
  const platform::Status refused = SayaListAllTouroku(SayaFolder + "鞘任意.TRY");
  EXPECT_FALSE(refused);
  EXPECT_NE(std::string::npos, refused.Text().find("5000"));
  EXPECT_EQ(size_t(SayaListMax - 1), CodesOf("鞘任意").size());
}

}  // namespace

namespace {

// Answers Yes to every question and the given text to every input, and keeps
// what it was told.
struct YesAsker : platform::Asker {
  std::string input;
  std::vector<std::string> told;
  bool YesNo(const std::string&, const std::string&) override { return true; }
  std::string Input(const std::string&, const std::string&, const std::string&) override { return input; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string&) override {
    return input;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string& t, const std::string&) override { told.push_back(t); }
  void Warn(const std::string& t, const std::string&) override { told.push_back(t); }
};

SayaPairRecordType Entered(int32_t code, int32_t day) {
  SayaPairRecordType p = CodePair(code, 24000 + day);
  p.ShikakeDate = 45000 + day;
  p.ShikakeKabukaA = 100000 + day;
  p.ShikakeKabukaB = 200000 + day;
  p.KariShikakeDate = 45000 + day;
  p.KariKessaiDate = 45010 + day;
  return p;
}

}  // namespace

// The chart draws pair 1 while another window has made pair 3 current: the
// chart's menu and release commands that change or move a pair refuse with
// the message, and neither the list file nor a target list changes. Back on
// the pair drawn they act on it.
TEST_F(SayaChartCmdTest, PairCommandsActOnlyOnThePairTheChartDraws) {
  struct Case {
    const char* what;
    std::function<platform::Status(YesAsker&)> run;
    const char* target;  // a list the command writes ("" none)
  } cases[] = {
      {"Del", [](YesAsker& a) { return SayaPairDel(a); }, ""},
      {"仕掛日変更", [](YesAsker& a) { a.input = "24/05/10"; return ShikakDayChng(a); }, ""},
      {"登録", [](YesAsker&) { return SayaListAddTo(SayaFolder + "鞘成績.TRY"); }, "鞘成績"},
      {"移動", [](YesAsker& a) { return SayaListMove(SayaFolder + "鞘任意.TRY", a); }, "鞘任意"},
      {"仮仕掛解除", [](YesAsker&) { return SayaKariDel(); }, ""},
      {"仮仕掛一段解除", [](YesAsker&) { return SayaKariLastDel(); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Write("鞘基本", {Entered(13011338, 1), Entered(23012338, 2), Entered(73017338, 3)});
    Open("鞘基本");
    ASSERT_EQ(1, CurSayaIndex);
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, before));
    CurSayaIndex = 3;  // the pair list window's row, without a new drawing
    YesAsker ask;
    const platform::Status st = c.run(ask);
    ASSERT_FALSE(st);
    EXPECT_EQ(SayaDrawnPairOtherText, st.Text());
    std::string after;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
    EXPECT_EQ(before.substr(sizeof(SayaPairRecordType)), after.substr(sizeof(SayaPairRecordType)));
    if (*c.target) { EXPECT_FALSE(platform::FileExists(SayaFolder + c.target + ".TRY")); }
    // on the pair drawn the command does its work
    CurSayaIndex = 1;
    EXPECT_TRUE(c.run(ask));
    ASSERT_TRUE(platform::ReadWholeFile(SayaListPath, after));
    if (*c.target) { EXPECT_EQ((std::vector<int32_t>{13011338}), CodesOf(c.target)); }
    else EXPECT_NE(before.substr(sizeof(SayaPairRecordType)), after.substr(sizeof(SayaPairRecordType)));
  }
}

// The chart's own sorts reorder the list under the pair it draws: that pair
// stays current at its new row, and the chart's commands still act on it.
TEST_F(SayaChartCmdTest, TheChartsSortsKeepItsPairCurrent) {
  const struct {
    const char* what;
    const char* command;
  } sorts[] = {{"ＣＯＤＥ順", "SayaCodeSortClick"},
               {"仕掛日付順", "SortSayaDateClick"},
               {"鞘番号順", "SortBySayaNbrClick"},
               {"Sim利益順", "Sym1Click"},
               {"相関係数順", "SortSayaSoukanKeisuClick"}};
  RegisterSayaChartCommands();
  for (const auto& s : sorts) {
    SCOPED_TRACE(s.what);
    SetUp();
    // the pair drawn, 73017338, is first and has every key at its far end
    SayaPairRecordType drawn = Entered(73017338, 1);
    drawn.TamaNo = 24009;
    drawn.ShikakeDate = 45100;
    drawn.TanriBairitsu = -1;
    drawn.Soukan = -0.5f;
    SayaPairRecordType a = Entered(13011338, 2), b = Entered(23012338, 3);
    a.TanriBairitsu = 2, b.TanriBairitsu = 1;
    a.Soukan = 0.9f, b.Soukan = 0.8f;
    Write("鞘基本", {drawn, a, b});
    Open("鞘基本");
    ASSERT_EQ(1, CurSayaIndex);
    ASSERT_TRUE(SayaDrawnPairCheck());
    ASSERT_TRUE(SayaChartCommandDo(s.command));
    EXPECT_NE(73017338, SayaListTable[1].PairCode) << "the sort did not move the pair";
    EXPECT_EQ(73017338, SayaListTable[CurSayaIndex].PairCode);
    EXPECT_TRUE(SayaDrawnPairCheck());
  }
}

// 一時退避 on the pair drawn, then another pair made current by a window: the
// step to the next pair puts the stashed entry back into its own pair and
// leaves the other pair's entry alone.
TEST_F(SayaChartCmdTest, TheStashGoesBackIntoItsOwnPair) {
  Write("鞘基本", {Entered(13011338, 1), Entered(23012338, 2), Entered(73017338, 3), Entered(83018338, 4)});
  Open("鞘基本");
  ASSERT_EQ(1, CurSayaIndex);
  ShikakeSubjectTake();  // the entry form open on the pair drawn
  const SayaPairRecordType one = SayaListTable[1], three = SayaListTable[3];
  ASSERT_TRUE(ShikakeTaihi());
  EXPECT_EQ(0, SayaListTable[1].ShikakeDate);
  CurSayaIndex = 3;
  SayaNextDisp();
  EXPECT_EQ(0, SayaTaihiFlag);
  EXPECT_EQ(one.ShikakeDate, SayaListTable[1].ShikakeDate);
  EXPECT_EQ(one.ShikakeKabukaA, SayaListTable[1].ShikakeKabukaA);
  EXPECT_EQ(one.ShikakeKabukaB, SayaListTable[1].ShikakeKabukaB);
  EXPECT_EQ(0, std::memcmp(&three, &SayaListTable[3], sizeof three));

  // the same through the entry form's 退避復活 after a sort moved the pair
  CurSayaIndex = 1;
  ASSERT_TRUE(ShikakeTaihi());
  std::swap(SayaListTable[1], SayaListTable[4]);
  CurSayaIndex = 2;
  ASSERT_TRUE(ShikakeTaihi());
  EXPECT_EQ(one.ShikakeDate, SayaListTable[4].ShikakeDate);
  EXPECT_EQ(45004, SayaListTable[1].ShikakeDate);
  EXPECT_EQ(45002, SayaListTable[2].ShikakeDate);
}

// A target list a look cannot tell about is neither missing nor empty: a
// register or a copy of every pair into it stops before it writes and says
// so, naming the list; the target keeps its pairs. Whether the first look at
// the target fails or every one.
TEST_F(SayaChartCmdTest, ATargetListThatCannotBeLookedAtIsNeverWrittenOver) {
  struct LookFailuresOffAtEnd {
    ~LookFailuresOffAtEnd() { platform::ResetLookFailures(); }
  } off;
  const struct {
    const char* what;
    std::function<platform::Status(const std::string&)> run;
  } roads[] = {{"register", [](const std::string& t) { return SayaListAddTo(t); }},
               {"copy all", [](const std::string& t) { return SayaListAllTouroku(t); }}};
  for (const auto& road : roads) {
    for (const int n : {1, 100}) {
      SCOPED_TRACE(std::string(road.what) + ", looks failing: " + std::to_string(n));
      app::ResetAllState();
      SetDataFolder(dir_.path());
      for (const std::string& f : platform::FindFiles(SayaFolder, "*.TRY"))
        ASSERT_TRUE(platform::DeleteFile(SayaFolder + f));
      Write("鞘注目", {CodePair(13011338, 24001), CodePair(43014338, 0)});
      Write("鞘基本", {CodePair(23012338, 0)});
      Open("鞘基本");
      const std::string target = SayaFolder + "鞘注目.TRY";
      std::string before;
      ASSERT_TRUE(platform::ReadWholeFile(target, before));
      platform::FailLooksAt(target, n, EIO);
      const platform::Status st = road.run(target);
      platform::ResetLookFailures();
      if (st) {
        std::vector<int32_t> held = CodesOf("鞘注目");
        std::sort(held.begin(), held.end());
        EXPECT_EQ((std::vector<int32_t>{13011338, 23012338, 43014338}), held)
            << "the target's pairs lost on a look that could not tell";
        continue;
      }
      EXPECT_NE(st.Text().find("鞘注目.TRY"), std::string::npos) << st.Text();
      std::string after;
      ASSERT_TRUE(platform::ReadWholeFile(target, after));
      EXPECT_TRUE(after == before);
    }
  }
}
