// The stock list window on a pair list: the pair cells by edit lock and keys,
// what each writes to the pair-list file, the header sorts and the pair
// import over files (all or nothing).
#include <functional>

#include "FileHelpers.h"
#include "MeigaraCmdFixture.h"
#include "app/PairsState.h"
#include "platform/CodePage.h"
#include "platform/Pump.h"
#include "util/DateCalc.h"

namespace lists_test {
namespace {

using Outcome = ListClickOutcome;

class SayaCmdTest : public MeigaraCmdTest {
 protected:
  void SetUp() override {
    MeigaraCmdTest::SetUp();
    ChartKind = ChartKindType::Saya;
    MeigaraListMode = ListModeSaya;
    WritePairs({13012001, 30014001, 50018306, 90019501, 20013001, 13019001});
    SayaGridSetup(ListModeSaya, SayaListCount);
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      MeigaraGrid.Set(2, i, std::to_string(SayaListTable[i].PairCode));
      MeigaraGrid.Set(3, i, "銘柄" + std::to_string(SayaListTable[i].PairCode / 10000));
      MeigaraGrid.Set(5, i, "銘柄" + std::to_string(SayaListTable[i].PairCode % 10000));
      MeigaraGrid.Set(4, i, "1");
      MeigaraGrid.Set(6, i, "1");
    }
  }
  // Writes a text file (UTF-8 lines given, Shift-JIS CR LF on disk).
  std::string TextFile(const std::string& name, const std::vector<std::string>& lines) {
    const std::string path = DataFolder + name;
    EXPECT_TRUE(platform::WriteTextLines(path, lines));
    return path;
  }
  std::string FileBytes() {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(SayaListPath, b));
    return b;
  }
};

TEST_F(SayaCmdTest, CellsByLockAndKeys) {
  struct Case {
    bool open;
    int col;
    uint8_t keys;
    Outcome out;
  } cases[] = {{false, 0, 0, Outcome::OpenSpreadChart}, {true, 0, 0, Outcome::OpenSpreadChart},
               {false, 1, 0, Outcome::OpenSpreadChart}, {false, 2, 0, Outcome::OpenSpreadChart},
               {false, 9, 0, Outcome::None},            {false, 19, 0, Outcome::None},
               {true, 7, 0, Outcome::None},             {false, 3, ClickShift, Outcome::None}};
  // The spread chart draws pair 5: only a click that opens the chart on row 2
  // makes row 2 current; any other click leaves the chart's pair current.
  for (const auto& c : cases) {
    MeigaraEditEnabled = c.open ? 1 : 0;
    CurSayaIndex = 5;
    SayaListViewRow = 0;
    auto r = Click(c.col, 2, c.keys);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Value(), c.out) << c.open << " " << c.col;
    EXPECT_EQ(CurSayaIndex, c.out == Outcome::OpenSpreadChart ? 2 : 5) << c.open << " " << c.col;
    EXPECT_EQ(SayaListViewRow, 2);  // the row the view's row commands take
  }
  // A click that corrects row 2 writes row 2, and the chart's pair stays current.
  MeigaraEditEnabled = 1;
  CurSayaIndex = 5;
  dialogs_.Input("23/04/03");
  ASSERT_TRUE(Click(9, 2));
  EXPECT_EQ(PairOnDisk(2).ShikakeDate, EncodeDay(2023, 4, 3));
  EXPECT_EQ(PairOnDisk(5).ShikakeDate, 0);
  EXPECT_EQ(CurSayaIndex, 5);
  CurSayaIndex = 2;
  // The empty row after the last pair opens nothing.
  MeigaraEditEnabled = 0;
  EXPECT_EQ(Click(0, SayaListCount + 1).Value(), Outcome::None);
  // Units with the lock closed: the message, nothing changed.
  const std::string before = FileBytes();
  EXPECT_EQ(Click(4, 2).Value(), Outcome::None);
  EXPECT_TRUE(dialogs_.Saw("登録修正不可です。"));
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(SayaCmdTest, ShiftClearsALatePositionNumberOnly) {
  struct Case {
    int32_t tamaNo;
    int32_t after;
  } cases[] = {{23150, 0}, {23101, 23101}, {23050, 23050}};
  for (const auto& c : cases) {
    SayaListTable[3].TamaNo = c.tamaNo;
    MeigaraGrid.Set(1, 3, std::to_string(c.tamaNo));
    ASSERT_TRUE(Click(1, 3, ClickShift));
    EXPECT_EQ(SayaListTable[3].TamaNo, c.after) << c.tamaNo;
    EXPECT_EQ(MeigaraGrid.Cell(1, 3).empty(), c.after == 0);
  }
  EXPECT_EQ(PairOnDisk(3).TamaNo, 0);
  // The prompt keeps the ■ mark and takes numbers inside its range only.
  MeigaraEditEnabled = 1;
  MeigaraGrid.Set(1, 3, "  0■");
  dialogs_.Input("23,200");
  ASSERT_TRUE(Click(1, 3));
  EXPECT_EQ(SayaListTable[3].TamaNo, 23200);
  EXPECT_EQ(MeigaraGrid.Cell(1, 3), "23200■");
  dialogs_.Input("50");
  ASSERT_TRUE(Click(1, 3));
  EXPECT_EQ(PairOnDisk(3).TamaNo, 23200);
}

TEST_F(SayaCmdTest, PairAdditionAndCodeCorrection) {
  MeigaraEditEnabled = 1;
  const int32_t n = SayaListCount;
  // A missing leg B: told, the count unchanged, nothing saved.
  const std::string before = FileBytes();
  dialogs_.Input("30017777");
  ASSERT_TRUE(Click(2, n + 1));
  EXPECT_TRUE(dialogs_.Saw("銘柄ＣＯＤＥ7777  は、存在しません"));
  EXPECT_EQ(SayaListCount, n);
  EXPECT_EQ(FileBytes(), before);

  dialogs_.Input("50019001");
  ASSERT_TRUE(Click(2, n + 1));
  ASSERT_EQ(SayaListCount, n + 1);
  ASSERT_TRUE(SayaListLoad());
  ASSERT_EQ(SayaListCount, n + 1);
  EXPECT_EQ(SayaListTable[n + 1].PairCode, 50019001);
  EXPECT_EQ(SayaListTable[n + 1].UnitA, 1);
  EXPECT_EQ(SayaListTable[n + 1].UnitB, 1);
  EXPECT_EQ(PairOnDisk(n + 2).PairCode, SayaDeletedCode);  // the end after it
  EXPECT_EQ(MeigaraGrid.Cell(2, n + 1), "50019001");
  EXPECT_GE(MeigaraGrid.RowCount(), n + 3);

  // A code whose leg A is an index the pair list cannot load again is ignored.
  dialogs_.Input("10011301");
  ASSERT_TRUE(Click(2, 1));
  EXPECT_EQ(SayaListTable[1].PairCode, 13012001);
  dialogs_.Input("40015001");
  ASSERT_TRUE(Click(2, 1));
  EXPECT_EQ(PairOnDisk(1).PairCode, 40015001);
  EXPECT_EQ(MeigaraGrid.Cell(0, 1), "  1");
}

// The pair cells read a typed figure by the one reader: full-width with its
// separators it is that figure; a separator where none belongs is refused,
// naming the box and the answer, and the pair list keeps what it had.
TEST_F(SayaCmdTest, TypedFiguresTakeFullWidthAndRefuseAMisplacedSeparator) {
  MeigaraEditEnabled = 1;
  const struct {
    int col;
    const char *wide, *misplaced;
    int32_t value;
    const char* name;
    int32_t SayaPairRecordType::*field;
  } cases[] = {
      {2, "４０，０１５，００１", "5001,8306", 40015001, "銘柄ＣＯＤＥ", &SayaPairRecordType::PairCode},
      {4, "１２", "2,5", 12, "仕掛数", &SayaPairRecordType::UnitA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.Input(c.wide);
    ASSERT_TRUE(Click(c.col, 1));
    EXPECT_EQ(c.value, PairOnDisk(1).*c.field);
    dialogs_.Input(c.misplaced);
    auto r = Click(c.col, 1);
    EXPECT_FALSE(r);
    EXPECT_EQ(c.value, SayaListTable[1].*c.field);
    EXPECT_EQ(c.value, PairOnDisk(1).*c.field);
    const std::string told = r.status().Text();
    EXPECT_NE(std::string::npos, told.find(std::string("「") + c.misplaced + "」")) << told;
    EXPECT_NE(std::string::npos, told.find(std::string(c.name) + "は")) << told;
  }
}

TEST_F(SayaCmdTest, LegMarkCyclesShortReleasedHeld) {
  // 2001 is leg B of pair 1; make it a long margin position first.
  const int32_t i = IndexOf(2001);
  MeigaraList[i].Hoyu = 4;
  std::vector<std::string> cells;
  std::vector<std::pair<int, int>> marks;
  for (int k = 0; k < 3; ++k) {
    auto r = Click(5, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Value(), Outcome::SayaChartDraw);
    cells.push_back(MeigaraGrid.Cell(5, 1));
    const MeigaraRecordType m = MasterRec(2001);
    marks.emplace_back(m.Hoyu & 7, m.Flags59 & 1);
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"●銘柄2001", "銘柄2001", "〇銘柄2001"}));
  EXPECT_EQ(marks, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}, {1, 0}}));
  // Column 3 names leg A unless the cell shows leg B's name.
  MeigaraGrid.Set(3, 1, "銘柄2001");
  ASSERT_TRUE(Click(3, 1));
  EXPECT_EQ(MasterRec(2001).Hoyu & 7, 2);
  EXPECT_EQ(MasterRec(1301).Hoyu & 7, 1);
}

TEST_F(SayaCmdTest, UnitCopiesWriteOnlyTheRowsTheyChange) {
  MeigaraEditEnabled = 1;
  // The copy taken on row 2 (a typed count).
  dialogs_.Input("3");
  ASSERT_TRUE(Click(4, 2));
  EXPECT_EQ(MeigaraGridClipText, "3");
  EXPECT_EQ(MeigaraGridClipRow, 2);
  EXPECT_EQ(PairOnDisk(2).UnitA, 3);
  // Shift on row 5: only row 5 drops and is written.
  SayaListTable[5].UnitA = 4;
  SayaListTable[4].UnitA = 9;  // in memory only: must not be written
  ASSERT_TRUE(Click(4, 5, ClickShift));
  EXPECT_EQ(PairOnDisk(5).UnitA, 3);
  EXPECT_EQ(PairOnDisk(4).UnitA, 1);
  EXPECT_EQ(MeigaraGridClipRow, 5);

  // Alt on row 2 copies; Alt on row 6 fills rows 2 to 6 and writes them; the copy is empty after.
  SayaListTable[4].UnitA = 1;
  MeigaraGridClipText.clear();
  MeigaraGrid.Set(4, 2, "7");
  ASSERT_TRUE(Click(4, 2, ClickAlt));
  EXPECT_EQ(MeigaraGridClipText, "7");
  ASSERT_TRUE(Click(4, 6, ClickAlt));
  EXPECT_TRUE(MeigaraGridClipText.empty());
  for (int32_t r = 2; r <= 6; ++r) {
    EXPECT_EQ(PairOnDisk(r).UnitA, 7) << r;
    EXPECT_EQ(MeigaraGrid.Cell(4, r), "  7") << r;
  }
  EXPECT_EQ(PairOnDisk(1).UnitA, 1);
  // Ctrl adds one on leg B.
  ASSERT_TRUE(Click(6, 1, ClickCtrl));
  EXPECT_EQ(PairOnDisk(1).UnitB, 2);
}

TEST_F(SayaCmdTest, DatesAndHeaderSorts) {
  MeigaraEditEnabled = 1;
  dialogs_.Input("23/04/03");
  ASSERT_TRUE(Click(9, 2));
  EXPECT_EQ(PairOnDisk(2).ShikakeDate, EncodeDay(2023, 4, 3));
  EXPECT_EQ(MeigaraGrid.Cell(9, 2), "23/04/03");
  dialogs_.Input("いつか");
  EXPECT_FALSE(Click(19, 2));
  // a date in a form the prompt does not name, or no day of the calendar, is
  // refused by the box's name and nothing is written ("1" was once day 1,
  // shown 99/12/31)
  const int32_t exitBefore = PairOnDisk(2).KessaiDate;
  for (int col : {9, 19}) {
    for (const char* typed : {"1", "01", "0001", "23/2/30", "230230", "23/4"}) {
      SCOPED_TRACE(std::to_string(col) + " " + typed);
      dialogs_.Input(typed);
      const platform::Result<ListClickOutcome> r = Click(col, 2);
      ASSERT_FALSE(r);
      EXPECT_NE(r.status().Text().find(std::string("「") + typed + "」は受け付けられません。"), std::string::npos);
      EXPECT_NE(r.status().Text().find(col == 9 ? "仕掛日は" : "決裁日は"), std::string::npos) << r.status().Text();
      EXPECT_EQ(PairOnDisk(2).ShikakeDate, EncodeDay(2023, 4, 3));
      EXPECT_EQ(PairOnDisk(2).KessaiDate, exitBefore);
      EXPECT_EQ(MeigaraGrid.Cell(9, 2), "23/04/03");
    }
  }
  dialogs_.Input("２３／０４／２８");
  ASSERT_TRUE(Click(19, 2));
  EXPECT_EQ(PairOnDisk(2).KessaiDate, EncodeDay(2023, 4, 28));
  dialogs_.Input("0");
  ASSERT_TRUE(Click(9, 2));
  EXPECT_EQ(PairOnDisk(2).ShikakeDate, 0);

  // Unit B: descending while the first key is below the last, then ascending; saved.
  const int32_t units[] = {0, 3, 1, 5, 2, 4, 6};
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].UnitB = units[i];
  auto r = SayaHeaderClick(6, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.Value(), Outcome::SayaListShow);
  EXPECT_EQ(MeigaraSortOrder, 0);
  for (int32_t i = 1; i <= SayaListCount; ++i) EXPECT_EQ(PairOnDisk(i).UnitB, 7 - i) << i;
  r = SayaHeaderClick(6, 0);
  EXPECT_EQ(MeigaraSortOrder, 1);
  for (int32_t i = 1; i <= SayaListCount; ++i) EXPECT_EQ(PairOnDisk(i).UnitB, i) << i;
  // The pair view's own orders, and a rate column without its header, do nothing.
  for (int col : {2, 3, 5, 7, 19}) EXPECT_EQ(SayaHeaderClick(col, 0).Value(), Outcome::None) << col;
  EXPECT_EQ(SayaHeaderClick(4, ClickAlt).Value(), Outcome::None);
}

// Every header sort and the parallel order move the pairs, not the pair the
// spread chart draws: it stays current at its new row.
TEST_F(SayaCmdTest, HeaderSortsKeepTheChartsPairCurrent) {
  struct Case {
    const char* what;
    std::function<platform::Status()> run;
  } cases[] = {
      {"position number", [] { return SayaHeaderClick(1, 0).status(); }},
      {"unit A", [] { return SayaHeaderClick(4, 0).status(); }},
      {"unit B", [] { return SayaHeaderClick(6, 0).status(); }},
      {"industry", [] { return SayaHeaderClick(8, 0).status(); }},
      {"entry date", [] { return SayaHeaderClick(9, 0).status(); }},
      {"parallel", [] { return MenuHeikouSelct(); }},
  };
  for (const Case& c : cases) {
    WritePairs({13012001, 30014001, 50018306, 90019501, 20013001, 13019001});
    SayaGridSetup(ListModeSaya, SayaListCount);
    // row 2 has the smallest key: either way round a sort moves it (the
    // parallel key of 3001 / 4001, 4, puts it after the 1301 pairs)
    const int32_t keys[] = {0, 3, 1, 5, 6, 2, 4};
    for (int32_t i = 1; i <= SayaListCount; ++i) {
      SayaPairRecordType& p = SayaListTable[i];
      p.TamaNo = 24000 + 10 * keys[i];
      p.UnitA = p.UnitB = keys[i];
      p.GyoshuCode = uint8_t(keys[i]);
      p.ShikakeDate = EncodeDay(2023, 1, keys[i]);
      MeigaraGrid.Set(9, i, DateToYmdPad(p.ShikakeDate));
    }
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 2;
    const SayaPairRecordType drawn = SayaListTable[2];
    ASSERT_TRUE(c.run()) << c.what;
    EXPECT_NE(SayaListTable[2].PairCode, drawn.PairCode) << c.what << ": the order did not move the pair";
    ASSERT_GE(CurSayaIndex, 1) << c.what;
    ASSERT_LE(CurSayaIndex, SayaListCount) << c.what;
    EXPECT_EQ(SayaListTable[CurSayaIndex].PairCode, drawn.PairCode) << c.what;
    EXPECT_EQ(SayaListTable[CurSayaIndex].TamaNo, drawn.TamaNo) << c.what;
  }
}

TEST_F(SayaCmdTest, ParallelOrderAndFixedRelease) {
  // Buy and sell candidate marks: 1301 buy, 2001 sell, 3001 buy (and 注目), 9001 buy+sell.
  const int32_t keys[] = {0, 3, 4, 4, 4, 3, 1};
  for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].Flags = 64 | 1;
  MenuKoteiKaijyo();
  for (int32_t i = 1; i <= SayaListCount; ++i) EXPECT_EQ(SayaListTable[i].Flags, 1);
  ASSERT_TRUE(MenuHeikouSelct());
  std::vector<int32_t> got;
  for (int32_t i = 1; i <= SayaListCount; ++i) got.push_back(SayaListTable[i].SortKey);
  std::vector<int32_t> want(keys + 1, keys + 7);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  HeikouKeysShow();
  EXPECT_EQ(MeigaraGrid.Cell(0, 1), "1");
  EXPECT_EQ(PairOnDisk(1).PairCode, 13019001);
}

TEST_F(SayaCmdTest, ImportReadsTabAndCommaFilesWithHeaderAndNotices) {
  const std::string tab = TextFile("tab.txt", {"仕掛日\t銘柄Ａ\t名前Ａ\t銘柄Ｂ\t名前Ｂ\t決裁日",
                                               "2023年4月3日\t1301\tａ\t2001\tｂ\t",
                                               "",
                                               "2023年5月1日\t3001\tｃ\t8306\tｄ\t６月１２日",
                                               "\t5001\t\t7777\t\t"});
  auto r = SayaPairImport(tab, "", ask_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(r.Value(), 2);
  ASSERT_EQ(SayaListCount, 8);
  EXPECT_EQ(SayaListTable[7].PairCode, 13012001);
  EXPECT_EQ(SayaListTable[7].ShikakeDate, EncodeDay(2023, 4, 3));
  EXPECT_EQ(SayaListTable[8].PairCode, 30018306);
  EXPECT_EQ(SayaListTable[8].KessaiDate, EncodeDay(2023, 6, 12));
  // 3001 is suspended: noticed and still imported; 7777 is not in the list: the line is left out.
  EXPECT_TRUE(dialogs_.Saw("銘柄ＣＯＤＥ (3001) 銘柄3001 は上場停止銘柄です。"));
  EXPECT_TRUE(dialogs_.Saw("銘柄ＣＯＤＥ (7777) は有りません。"));
  EXPECT_EQ(captions_, (std::vector<std::string>{"1301", "3001", "5001"}));
  EXPECT_EQ(PairOnDisk(8).PairCode, 30018306);

  // A comma file replacing the list: a new path and only its pairs.
  const std::string comma = TextFile("comma.csv", {"2022年1月5日,4001,e,5001,f,2023年2月1日"});
  const std::string newPath = SayaFolder + "新規.TRY";
  r = SayaPairImport(comma, newPath, ask_);
  ASSERT_TRUE(r) << r.status().Text();
  EXPECT_EQ(SayaListPath, newPath);
  ASSERT_EQ(SayaListCount, 1);
  EXPECT_EQ(PairOnDisk(1, newPath).KessaiDate, EncodeDay(2023, 2, 1));
  EXPECT_TRUE(dialogs_.Saw("除外銘柄です。"));
}

TEST_F(SayaCmdTest, ImportIsAllOrNothing) {
  const std::string oldPath = SayaListPath;
  const std::string before = FileBytes();
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string newPath;
  } cases[] = {
      {"bad day in line 3",
       {"2023年4月3日\t1301\ta\t2001\tb\t", "2023年4月4日\t1301\ta\t3001\tb\t", "2023年4月5日\t1301\ta\t4001\tb\t４月ＸＸ日"},
       SayaFolder + "新規.TRY"},
      {"no delimiter", {"2023年4月3日 1301 a 2001 b", "2023年4月3日\t1301\ta\t2001\tb\t"}, ""},
      {"code no number", {"2023年4月3日,1301,a,2001,b,", ",13O1,a,2001,b,"}, ""},
      {"empty first line", {"", "2023年4月3日,1301,a,2001,b,"}, ""},
  };
  for (const auto& c : cases) {
    const std::string file = TextFile("bad.txt", c.lines);
    auto r = SayaPairImport(file, c.newPath, ask_);
    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(SayaListCount, 6) << c.what;
    EXPECT_EQ(SayaListPath, oldPath) << c.what;
    EXPECT_EQ(SayaListTable[1].PairCode, 13012001) << c.what;
    EXPECT_EQ(FileBytes(), before) << c.what;
  }
  EXPECT_FALSE(platform::FileExists(SayaFolder + "新規.TRY"));

  // Pause on the third line: the two read before are dropped too.
  struct PauseOnThird : platform::EventPump {
    int calls = 0;
    void ProcessMessages() override {
      if (++calls == 3) RunFlag = 0;
    }
    bool EscapePressed() override { return false; }
  } pump;
  platform::SetEventPump(&pump);
  const std::string file = TextFile("ok.txt", {"2023年4月3日,1301,a,2001,b,", "2023年4月4日,1301,a,3001,b,",
                                               "2023年4月5日,1301,a,4001,b,", "2023年4月6日,1301,a,5001,b,"});
  auto r = SayaPairImport(file, "", ask_);
  platform::SetEventPump(nullptr);
  EXPECT_FALSE(r);
  EXPECT_EQ(pump.calls, 3);
  EXPECT_EQ(SayaListCount, 6);
  EXPECT_EQ(FileBytes(), before);
}

TEST_F(SayaCmdTest, ImportCommandAsksFileAndWhereTheyGo) {
  const std::string file = TextFile("追加.txt", {"2023年4月3日,1301,a,2001,b,"});
  dialogs_.File(file).Cancel();
  auto r = CSVMeigaraRead(ask_);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r.Value());
  EXPECT_EQ(SayaListCount, 6);
  EXPECT_TRUE(dialogs_.Saw("Ｙｅｓ：現在の鞘銘柄リスト" + SayaListPath + "を閉じて新たに" + SayaFolder +
                           "追加.TRYを新規読込み"));
  dialogs_.File(file).No();
  ASSERT_TRUE(CSVMeigaraRead(ask_));
  EXPECT_EQ(SayaListCount, 7);
  dialogs_.File(file).Yes();
  ASSERT_TRUE(CSVMeigaraRead(ask_));
  EXPECT_EQ(SayaListPath, SayaFolder + "追加.TRY");
  EXPECT_EQ(SayaListCount, 1);
}

}  // namespace
}  // namespace lists_test
