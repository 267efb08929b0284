// The entry form writes only the pair it shows. It is opened with N on pair
// 1 of 鞘基本 (1301/1338, position number 24-005); then something moves the
// pair in hand underneath it, and the form saves (H) or takes a price typed
// into leg A's box and saves. Where the chart draws another pair (another
// list opened, or its pair deleted, included), the form follows it and
// writes that pair with that pair's own figures; where the rows moved under it without a new drawing,
// it refuses, naming its pair, and another folder in use refuses naming the
// folder the form was filled from. Every other pair of both lists, and the
// legs' stock records, stay as the files had them.
#include "FileHelpers.h"
#include "ShikakeDemoFixture.h"

#include <QCalendarWidget>
#include <QDateEdit>

#include <functional>

#include "store/WriteSubject.h"

using namespace shikake_demo;

TEST_F(ShikakeDemo, TheEntryFormWritesOnlyThePairItShows) {
  const std::string home = DataFolder;
  velmora_test::TempDir other;
  const struct {
    const char* what;
    std::function<void()> move;
    bool follows;         // the chart draws another pair and the form shows it
    std::string named;    // what a refusal names
    bool writes = false;  // the mover writes the list itself
  } movers[] = {
      {"↓ on the spread chart", [&] { ChartKey(platform::VK_DOWN); }, true, ""},
      {"↓ on the form", [&] { FormKey(platform::VK_DOWN); }, true, ""},
      {"↑ on the spread chart", [&] { ChartKey(platform::VK_UP); }, true, ""},
      {"Del on the spread chart: pair 1 deleted",
       [&] {
         dialogs_.Yes().Yes();
         ChartKey(platform::VK_DELETE);
       },
       true, "", true},
      {"a click on row 4 of the pair list window",
       [&] {
         ListWindow();
         ListClick(0, 4);
       },
       true, ""},
      {"Shift+↓ through the ring to 鞘保有", [&] { ChartKey(platform::VK_DOWN, platform::ssShift); }, true, ""},
      {"鞘保有 opened from outside the chart", [&] { OpenList("鞘保有"); }, true, ""},
      {"銘柄A順 in the pair list window",
       [&] {
         ListWindow();
         ListMenu("SortA");
       },
       false, "1301-1338", true},
      {"another data folder in use", [&] { SetDataFolder(other.path()); }, false, home},
  };
  const struct {
    const char* what;
    bool price;
  } writes[] = {{"H 更新保存", false}, {"a price typed into leg A, then H", true}};

  for (const auto& m : movers)
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(m.what) + " / " + w.what);
      const FolderBack back(home);
      ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
      ASSERT_EQ("24", FormText(SayaShikakeForm->EditSayaYear));
      ASSERT_EQ("05", FormText(SayaShikakeForm->EditSayaNbr));
      // the files as they are before the mover
      const std::string paths[] = {ListPath("鞘基本"), ListPath("鞘保有")}, master = MeigaraListPath();
      const std::vector<SayaPairRecordType> atStart[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      m.move();
      ASSERT_TRUE(SayaShikakeForm);
      const std::string list = SayaListName;
      const int32_t row = CurSayaIndex;
      const std::vector<SayaPairRecordType> before[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      if (!m.writes) {
        for (int l = 0; l < 2; ++l) EXPECT_TRUE(SameRecords(atStart[l], before[l])) << "the mover wrote list " << l;
      }
      const std::string masterBefore = FileBytes(master);
      const SayaPairRecordType shown = SayaListTable[row];
      if (m.follows) {
        ASSERT_NE(kFirst, shown.PairCode);
        EXPECT_EQ(std::to_string(SayaSeries.Legs.CodeA), FormText(SayaShikakeForm->A.Code));
        EXPECT_EQ(std::to_string(SayaSeries.Legs.CodeB), FormText(SayaShikakeForm->B.Code));
        EXPECT_EQ(shown.TamaNo == 0 ? "" : std::to_string(shown.TamaNo / 1000),
                  FormText(SayaShikakeForm->EditSayaYear));
      }
      dialogs_.Clear();
      if (w.price) {
        if (m.follows) dialogs_.Input("999");
        FormClick(SayaShikakeForm->A.Kabuka);
      }
      if (SayaShikakeForm) FormKey('H');

      const std::vector<SayaPairRecordType> after[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
      if (!m.follows) {
        EXPECT_TRUE(dialogs_.Saw(m.named)) << testing::PrintToString(dialogs_.Texts());
        EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
        for (int l = 0; l < 2; ++l) EXPECT_TRUE(SameRecords(before[l], after[l])) << l;
        EXPECT_EQ(masterBefore, FileBytes(master));
        continue;
      }
      // the pair shown: its own number, the typed price at its shown leg A
      const int l = list == "鞘保有" ? 1 : 0;
      ASSERT_LE(size_t(row), after[l].size());
      const SayaPairRecordType saved = after[l][row - 1];
      EXPECT_EQ(shown.PairCode, saved.PairCode);
      EXPECT_EQ(shown.TamaNo, saved.TamaNo);
      const bool swapped = (saved.Flags & 1) != 0;
      const int32_t legA = swapped ? saved.ShikakeKabukaB : saved.ShikakeKabukaA;
      const int32_t legAWas = swapped ? shown.ShikakeKabukaB : shown.ShikakeKabukaA;
      EXPECT_EQ(w.price ? 99900 : legAWas, legA);
      EXPECT_EQ(shown.ShikakeDate, saved.ShikakeDate);
      // every other pair of both lists as it was
      for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(before[k].size(), after[k].size());
        for (size_t i = 0; i < before[k].size(); ++i)
          if (!(k == l && int32_t(i) + 1 == row)) {
            EXPECT_TRUE(SameRecord(before[k][i], after[k][i])) << k << " " << i;
          }
      }
      // pair 1's legs keep its number; the shown pair's legs get the shown one
      EXPECT_EQ(0, StockOnDisk(1301).SayaNo);
      EXPECT_EQ(shown.TamaNo, StockOnDisk(saved.PairCode / 10000).SayaNo);
      EXPECT_EQ(shown.TamaNo, StockOnDisk(saved.PairCode % 10000).SayaNo);
    }
}

// The spread conditions window (Q on the chart) writes the pair settings of
// the data folder it was filled from, and its 個別実行 writes the list as the
// pair the chart drew when it was filled (pair 1 of 鞘基本). After each mover
// a settings box goes into the window's own folder's settings, or, another
// folder in use, nowhere and says why; 個別実行 writes the list while pair 1
// still stands at its row of the list in hand, else it is refused naming
// pair 1 and no list file changes.
TEST_F(ShikakeDemo, TheConditionsWindowWritesOnlyItsOwnFoldersSettings) {
  const std::string home = DataFolder;
  velmora_test::TempDir other;
  const struct {
    const char* what;
    std::function<void()> move;
    std::string named;  // what the refusal of 個別実行 names ("" it writes)
  } movers[] = {
      {"nothing", [] {}, ""},
      {"↓ on the spread chart", [&] { ChartKey(platform::VK_DOWN); }, ""},
      {"↑ on the spread chart", [&] { ChartKey(platform::VK_UP); }, ""},
      {"Del on the spread chart: pair 1 deleted",
       [&] {
         dialogs_.Yes().Yes();
         ChartKey(platform::VK_DELETE);
       },
       "1301-1338"},
      {"a click on row 4 of the pair list window",
       [&] {
         ListWindow();
         ListClick(0, 4);
       },
       ""},
      {"Shift+↓ through the ring to 鞘保有", [&] { ChartKey(platform::VK_DOWN, platform::ssShift); }, "1301-1338"},
      {"銘柄A順 in the pair list window",
       [&] {
         ListWindow();
         ListMenu("SortA");
       },
       "1301-1338"},
      {"鞘保有 opened from outside the chart", [&] { OpenList("鞘保有"); }, "1301-1338"},
      {"another data folder in use", [&] { SetDataFolder(other.path()); }, home},
  };
  for (const auto& m : movers) {
    SCOPED_TRACE(m.what);
    const FolderBack back(home);
    ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
    if (SayaSimCndtnForm) delete SayaSimCndtnForm.data();
    ChartKey('Q');
    ASSERT_TRUE(SayaSimCndtnForm);
    const std::string settings = SayaTeisuPath, paths[] = {ListPath("鞘基本"), ListPath("鞘保有")};
    m.move();
    const bool away = m.named == home;
    // every pair in hand marked in memory, as its file has it not: a list write shows
    for (int32_t i = 1; i <= SayaListCount; ++i) SayaListTable[i].SortKey = 700 + i;
    const std::vector<SayaPairRecordType> before[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
    const std::string settingsBefore = FileBytes(settings);

    dialogs_.Clear();
    const uint8_t lists = SayaTeisu.KensyutuLists;
    SayaSimCndtnForm->Boxes["CheckBoxHoyu"]->click();
    if (away) {
      EXPECT_TRUE(dialogs_.Saw(home)) << testing::PrintToString(dialogs_.Texts());
      EXPECT_EQ(settingsBefore, FileBytes(settings));
      EXPECT_FALSE(platform::FileExists(SayaTeisuPath));
    } else {
      SayaTeisuRecordType onDisk{};
      const std::string now = FileBytes(settings);
      ASSERT_GE(now.size(), 2 * sizeof onDisk);  // the record is the file's second
      std::memcpy(&onDisk, now.data() + sizeof onDisk, sizeof onDisk);
      EXPECT_EQ(uint8_t(lists ^ 1), onDisk.KensyutuLists);
    }

    dialogs_.Clear();
    SayaSimCndtnForm->Buttons["ButtonSimltnDo"]->click();
    const std::vector<SayaPairRecordType> after[] = {OnDiskAt(paths[0]), OnDiskAt(paths[1])};
    EXPECT_TRUE(SameRecords(before[1], after[1])) << "鞘保有 written";
    if (!m.named.empty()) {
      EXPECT_TRUE(dialogs_.Saw(m.named)) << testing::PrintToString(dialogs_.Texts());
      EXPECT_TRUE(SameRecords(before[0], after[0]));
      continue;
    }
    // the list in hand as memory has it, pair 1 at its row
    ASSERT_EQ(size_t(SayaListCount), after[0].size());
    EXPECT_EQ(kFirst, after[0][0].PairCode);
    for (int32_t i = 1; i <= SayaListCount; ++i) EXPECT_EQ(700 + i, after[0][size_t(i) - 1].SortKey) << i;
  }
}

// The rows of 鞘基本 reordered in the pair list window under the form (the
// chart not drawn again, the form not filled again): every command of the form that writes, whether a
// key, a button, a box or the date picker, is refused naming the form's pair
// before it asks anything, and no list file nor the stock list changes.
TEST_F(ShikakeDemo, EveryWriteOfAFormLeftOnAMovedRowIsRefused) {
  using platform::ssShift;
  const struct {
    const char* what;
    std::function<void()> write;
    std::function<void()> before = nullptr;  // on the form before the rows move
  } writes[] = {
      {"F データ固定", [&] { FormKey('F'); }},
      {"K データ固定", [&] { FormKey('K'); }},
      {"- position number", [&] { FormKey(platform::VK_OEM_MINUS); }},
      {"A swap", [&] { FormKey('A'); }},
      {"E swap asked", [&] { FormKey('E'); }},
      {"Shift+E", [&] { FormKey('E', ssShift); }},
      {"Space", [&] { FormKey(platform::VK_SPACE); }},
      {"G aim", [&] { FormKey('G'); }},
      {"変換 aim", [&] { FormKey(platform::VK_CONVERT); }},
      {"D position number by date", [&] { FormKey('D'); }},
      {"Delete on tab 0", [&] { FormKey(platform::VK_DELETE); }, [&] { FormKey('I'); }},
      {"更新保存", [&] { SayaShikakeForm->Click("ButtonKousinSave"); }},
      {"仕掛解除", [&] { SayaShikakeForm->Click("ButtonSikakeKaijo"); }},
      {"一括解除", [&] { SayaShikakeForm->Click("ButtonIkatsuKaijo"); }},
      {"銘柄入替", [&] { SayaShikakeForm->Click("ButtonMeigaraIrekae"); }},
      {"仕掛逆転", [&] { SayaShikakeForm->Click("ButtonSikakeGyakuten"); }},
      {"銘柄削除", [&] { SayaShikakeForm->Click("ButtonSayaMeigaraSakujyo"); }},
      {"株価採録", [&] { SayaShikakeForm->Click("ButtonKabukaSairoku"); }},
      {"他リスト保存", [&] { SayaShikakeForm->Click("ButtonOtherListSave"); }},
      {"鞘玉記帳 A", [&] { SayaShikakeForm->Click("ButtonSayaTamaA"); }},
      {"leg A's price", [&] { FormClick(SayaShikakeForm->A.Kabuka); }},
      {"leg A's price label", [&] { SayaShikakeForm->Click("LabelKabukaA"); }},
      {"leg A's unit shares", [&] { SayaShikakeForm->Click("EditTaniKabusuA"); }},
      {"a day picked from the date picker's calendar",
       [&] {
         QDateEdit* picker = SayaShikakeForm->DateTimePicker;
         emit picker->calendarWidget()->clicked(picker->date().addDays(-7));
         QApplication::processEvents();
       }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.what);
    ASSERT_NO_FATAL_FAILURE(Restart({{"鞘保有", HeldPairs(kihon_)}}));
    if (w.before) w.before();
    ListWindow();
    ListMenu("SortA");
    ASSERT_NE(kFirst, SayaListTable[1].PairCode) << "the sort left row 1 in place";
    const std::string kihon = FileBytes(ListPath("鞘基本")), held = FileBytes(ListPath("鞘保有"));
    const std::string master = FileBytes(MeigaraListPath());
    dialogs_.Clear();
    ASSERT_TRUE(SayaShikakeForm);
    // the form in front, as when the user goes back to it (the list window's
    // own keys are its window's)
    SayaShikakeForm->activateWindow();
    QApplication::processEvents();
    w.write();
    EXPECT_TRUE(dialogs_.Saw("1301-1338")) << testing::PrintToString(dialogs_.Texts());
    EXPECT_TRUE(dialogs_.Saw("書き込みませんでした")) << testing::PrintToString(dialogs_.Texts());
    EXPECT_EQ(kihon, FileBytes(ListPath("鞘基本")));
    EXPECT_EQ(held, FileBytes(ListPath("鞘保有")));
    EXPECT_EQ(master, FileBytes(MeigaraListPath()));
  }
}
