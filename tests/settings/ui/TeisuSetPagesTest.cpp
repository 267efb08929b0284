// Every control of the indicator, preset, screen and trading-line pages: what
// a user's edit writes (offset and value in the 3,628-byte record, nothing
// else touched) and that a fill shows each field in its control. Offsets are
// those of the settings file, written out here on purpose.
#include "WindowFixture.h"

namespace settings_test {
namespace {

// Mask for a four-byte field: all 32 bits are compared.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// A box per bar-kind tab: offsets on 日足, 週足, 月足, 年足 (-1 = none).
struct TabBox {
  const char* name;
  // Indexed by tab. The helpers skip a negative entry, because the control has no field there. A
  // row written with one offset has zeros in the rest, so such a row may be read at index 0 only.
  int off[4];
  // Width of the field in bytes, 1 or 4. It also picks the compare mask and the test value.
  int size;
};
// A switch per tab: offsets and bits on each tab.
struct TabBit {
  const char* name;
  int off[4];
  // Runs parallel to off. Where off is -1 the bit is 0 and is not used.
  uint32_t bit[4];
};
// A colour has one offset and no tab index: the field is four bytes wide and common to the tabs.
struct Colour {
  const char* name;
  int off;
};

// A one-byte field compares 8 bits and any other size compares all 32, so size must be 1 or 4
// here.
uint32_t Mask(int size) { return size == 1 ? 0xFFu : kAll; }

// The helpers come in two directions. The Rows helpers work a control and let Writes compare the
// record, where an empty string means the expected change and no other. The Fill helpers put
// values into the record, refill the page and read the controls back. The record lives on between
// rows, so later rows start from what earlier ones left, and expectations are taken from the
// current state where that matters.
class Pages : public WindowTest {
 protected:
  // Types a value into a period box on a tab and checks the one field it writes.
  void PeriodRows(QTabBar* bar, std::initializer_list<TabBox> rows, int tabs) {
    // A null bar means the page has no tabs to switch, and then only the offsets matter.
    for (const TabBox& r : rows)
      for (int t = 0; t < tabs; ++t) {
        if (r.off[t] < 0) continue;
        if (bar) Tab(bar, t);
        // a value inside the range the box takes
        int32_t base = r.size == 1 ? 37 : 123;
        // base + 3 is the largest value four tabs can ask for. If that passes the upper limit, the
        // values move below it: with a limit of 100, 126 is too much, base becomes 96 and the tabs
        // type 96 to 99.
        if (const auto range = TeisuFieldRange(r.name); range && base + 3 > range->hi) base = range->hi - 4;
        // Every tab gets its own number, so a write that lands in another tab's field cannot pass
        // as the right one.
        const uint32_t v = static_cast<uint32_t>(base + t);
        EXPECT_EQ("", Writes([&] { Type(r.name, std::to_string(v)); }, r.off[t], r.size, Mask(r.size), v))
            << r.name << " tab " << t;
      }
  }
  // Each box is clicked twice per tab, so it ends as it began and leaves the shared byte ready for
  // the next row.
  void CheckRows(QTabBar* bar, std::initializer_list<TabBit> rows, int tabs) {
    for (const TabBit& r : rows)
      for (int t = 0; t < tabs; ++t) {
        if (r.off[t] < 0) continue;
        if (bar) Tab(bar, t);
        QCheckBox* box = K(r.name);
        // A failed ASSERT leaves this helper only; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(box) << r.name;
        for (int n = 0; n < 2; ++n) {  // both ways
          // The expected bit is the opposite of what the box shows now, so the rows need no
          // particular starting record.
          const bool ticked = box->isChecked();
          EXPECT_EQ("", Writes([&] { box->click(); }, r.off[t], 1, r.bit[t], ticked ? 0 : r.bit[t]))
              << r.name << " tab " << t << (ticked ? " untick" : " tick");
        }
      }
  }
  void ColourRows(std::initializer_list<Colour> rows) {
    velmora_test::ScriptedDialogs dialogs;
    uint32_t c = 0x102030;
    for (const Colour& r : rows) {
      // Each row gets a new colour, the first being 0x112131, so a click that writes a neighbour's
      // value or nothing at all is noticed.
      c += 0x010101;
      // The answer has to be queued before the click, because the click is what asks for a colour.
      dialogs.Colour(c);
      TeisuColorBox* box = Clr(r.name);
      ASSERT_TRUE(box) << r.name;
      EXPECT_EQ("", Writes([&] { Click(box); }, r.off, 4, kAll, c)) << r.name;
      EXPECT_EQ(c, box->Colour()) << r.name;
    }
  }
  // Fills: a distinct value in each field shows in its box after the page is refilled.
  void PeriodFill(QTabBar* bar, std::initializer_list<TabBox> rows, int tabs) {
    // All fields of a tab are written before any box is read, so two boxes wired to the same field
    // show up as a wrong number.
    for (int t = 0; t < tabs; ++t) {
      uint32_t v = 11;
      for (const TabBox& r : rows)
        if (r.off[t] >= 0) PutField(r.off[t], r.size, v++);
      if (bar) {
        Tab(bar, t);
        // The explicit refill shows the new values even when tab t was already the current one.
        Refill(bar);
      }
      // The second pass has to start at 11 again and skip the same rows as the first, or the
      // numbers no longer line up. The 19 rows of kPeriods1 give 11 to 29 on the first three tabs,
      // and 11 alone on the fourth.
      v = 11;
      for (const TabBox& r : rows)
        if (r.off[t] >= 0) {
          EXPECT_EQ(std::to_string(v++), E(r.name)->text().toStdString()) << r.name << " tab " << t;
        }
    }
  }
  void CheckFill(QTabBar* bar, std::initializer_list<TabBit> rows, int tabs) {
    // The first pattern clears and sets the bits in turn, the second does the reverse, so each box
    // is seen both ticked and unticked.
    for (int pattern = 0; pattern < 2; ++pattern)
      for (int t = 0; t < tabs; ++t) {
        int i = 0;
        for (const TabBit& r : rows) {
          if (r.off[t] < 0) continue;
          // Several boxes can share a byte. Reading it again for each row keeps the bits that
          // earlier rows have just put there.
          const uint32_t f = Field(r.off[t], 1);
          PutField(r.off[t], 1, ((i++ + pattern) % 2) ? (f | r.bit[t]) : (f & ~r.bit[t]));
        }
        if (bar) {
          Tab(bar, t);
          Refill(bar);
        }
        for (const TabBit& r : rows) {
          if (r.off[t] < 0) continue;
          // The expectation is read from the record after the refill, so a fill that altered the
          // bit itself would not be caught by this line; it checks that box and record agree.
          EXPECT_EQ((Field(r.off[t], 1) & r.bit[t]) != 0, K(r.name)->isChecked()) << r.name << " tab " << t;
        }
      }
  }
  void ColourFill(QTabBar* bar, std::initializer_list<Colour> rows) {
    uint32_t c = 0x203040;
    // The step changes the two lower colour bytes, starting with 0x203141. Even the 45 rows of
    // kColours1 stay distinct without a carry into the next byte.
    for (const Colour& r : rows) PutField(r.off, 4, c += 0x000101);
    if (bar) Refill(bar);
    c = 0x203040;
    // The rows have to be walked in the same order as when they were written, since c is counted
    // up again from the same start.
    for (const Colour& r : rows) EXPECT_EQ(c += 0x000101, Clr(r.name)->Colour()) << r.name;
  }
};

// ---- 指標１ -------------------------------------------------------------------------------

const std::initializer_list<TabBox> kPeriods1 = {
    {"MVAUltraShort", {2036, 2044, 2052, -1}, 4}, {"MVAShort", {2072, 2132, 2192, 2252}, 4},
    {"MVAMiddle", {2076, 2136, 2196, -1}, 4},     {"MVALong", {2080, 2140, 2200, -1}, 4},
    {"MVASuper", {2084, 2144, 2204, -1}, 4},      {"MVAUltraLong", {2040, 2048, 2056, -1}, 4},
    {"EditVol", {3047, 3048, 3049, -1}, 1},       {"VR", {2104, 2164, 2224, -1}, 4},
    {"RSI", {2108, 2168, 2228, -1}, 4},           {"EnergyShort", {2112, 2172, 2232, -1}, 4},
    {"EnergyLong", {2116, 2176, 2236, -1}, 4},    {"RCIShort", {2088, 2148, 2208, -1}, 4},
    {"RCIMiddle", {2092, 2152, 2212, -1}, 4},     {"RCILong", {2096, 2156, 2216, -1}, 4},
    {"RCISuper", {2100, 2160, 2220, -1}, 4},      {"StcasShort", {2120, 2180, 2240, -1}, 4},
    {"StcasLong", {2124, 2184, 2244, -1}, 4},     {"SeiryokuShort", {3040, 3041, 3042, -1}, 1},
    {"SeiryokuLong", {3043, 3044, 3045, -1}, 1},
};

// Most bytes here belong to one tab and hold a bit per box. CheckBoxVol is the reverse: byte 3046
// serves three tabs with bits 1, 2 and 4. CheckMvaShort is the one row with a field on the fourth
// tab, bit 64 of byte 2250, whose low bits hold the third tab's VR, RSI and energy boxes.
const std::initializer_list<TabBit> kChecks1 = {
    {"CheckBoxMvaUltraShort", {2019, 2028, 2329, -1}, {1, 1, 1, 0}},
    {"CheckMvaShort", {2019, 2028, 2329, 2250}, {2, 2, 2, 64}},
    {"CheckMvaMiddle", {2019, 2028, 2329, -1}, {4, 4, 4, 0}},
    {"CheckMvaLong", {2019, 2028, 2329, -1}, {8, 8, 8, 0}},
    {"CheckMvaSuper", {2019, 2028, 2329, -1}, {16, 16, 16, 0}},
    {"CheckBoxMvaUltraLong", {2019, 2028, 2329, -1}, {32, 32, 32, 0}},
    {"CheckBoxVol", {3046, 3046, 3046, -1}, {1, 2, 4, 0}},
    {"CheckKairiShort", {2129, 2189, 2249, -1}, {2, 2, 2, 0}},
    {"CheckKairiMiddle", {2129, 2189, 2249, -1}, {4, 4, 4, 0}},
    {"CheckKairiLong", {2129, 2189, 2249, -1}, {8, 8, 8, 0}},
    {"CheckSeiryokuLong", {2129, 2189, 2249, -1}, {32, 32, 32, 0}},
    {"CheckVR", {2130, 2190, 2250, -1}, {1, 1, 1, 0}},
    {"CheckRSI", {2130, 2190, 2250, -1}, {2, 2, 2, 0}},
    {"CheckEnergyShort", {2130, 2190, 2250, -1}, {4, 4, 4, 0}},
    {"CheckEnergyLong", {2130, 2190, 2250, -1}, {8, 8, 8, 0}},
    {"CheckRCIShort", {2020, 2029, 2336, -1}, {1, 1, 1, 0}},
    {"CheckRCIMiddle", {2020, 2029, 2336, -1}, {2, 2, 2, 0}},
    {"CheckRCILong", {2020, 2029, 2336, -1}, {4, 4, 4, 0}},
    {"CheckRCISuper", {2020, 2029, 2336, -1}, {8, 8, 8, 0}},
    {"CheckStcasShort", {2760, 2761, 2762, -1}, {1, 1, 1, 0}},
    {"CheckStcasShortFast", {2760, 2761, 2762, -1}, {2, 2, 2, 0}},
    {"CheckStcasShortSlow", {2760, 2761, 2762, -1}, {4, 4, 4, 0}},
    {"CheckStcasLong", {2760, 2761, 2762, -1}, {8, 8, 8, 0}},
    {"CheckStcasLongFast", {2760, 2761, 2762, -1}, {16, 16, 16, 0}},
    {"CheckStcasLongSlow", {2760, 2761, 2762, -1}, {32, 32, 32, 0}},
};

// These fields are shared by the tabs, so the edit test needs to try each colour on one tab only.
const std::initializer_list<Colour> kColours1 = {
    {"ClrMVAUltraShortUp", 2024}, {"ClrMVAUltraShortDown", 2032}, {"ClrMVAShortUp", 2584},
    {"ClrMVAMiddleUp", 2588},     {"ClrMVALongUp", 2592},         {"ClrMVASuperUp", 2596},
    {"ClrMVAShortDown", 2600},    {"ClrMVAMiddleDown", 2604},     {"ClrMVALongDown", 2608},
    {"ClrMVASuperDown", 2612},    {"ClrMVAUltraLongUp", 2332},    {"ClrMVAUltraLongDown", 2340},
    {"ClrVolAv", 3052},           {"ClrKairiShort", 2624},        {"ClrKairiMiddle", 2628},
    {"ClrKairiLong", 2632},       {"ClrKairiSuper", 2636},        {"ClrKairiTopMrgn", 2640},
    {"ClrKairiUeMrgn", 2644},     {"ClrKairiShitaMrgn", 2648},    {"ClrKairiBtmMrgn", 2652},
    {"ClrVR", 2668},              {"ClrVRUeMrgn", 2672},          {"ClrVRShitaMrgn", 2676},
    {"ClrEnergyShort", 2696},     {"ClrEnergyLong", 2700},        {"ClrEnergyUeMrgn", 2704},
    {"ClrEnergyShitaMrgn", 2708}, {"ClrRCIShort", 2724},          {"ClrRCIMiddle", 2728},
    {"ClrRCILong", 2732},         {"ClrRCISuper", 2736},          {"ClrRCIUeMrgn", 2740},
    {"ClrRCIShitaMrgn", 2744},    {"ClrStcasShortFast", 2764},    {"ClrStcasShortSlow", 2768},
    {"ClrStcasLongFast", 2772},   {"ClrStcasLongSlow", 2776},     {"ClrStcasUeMrgn", 2780},
    {"ClrStcasShitaMrgn", 2784},  {"ClrRSI", 2800},               {"ClrRSIUeMrgn", 2804},
    {"ClrRSIShitaMrgn", 2808},    {"ClrRSIBolinger", 2572},       {"ClrRSIPercntB", 2576},
};

// Runs the three row helpers over the page's tables, then the buttons, which need their own loops
// because their state is a caption and not a tick.
TEST_F(Pages, Shihyo1EditsWriteTheirFields) {
  Open();
  F()->ShowPage(PageShihyo1);
  PeriodRows(F()->TabControl1, kPeriods1, 4);
  CheckRows(F()->TabControl1, kChecks1, 4);
  // No tab is chosen here. The colours are edited on the one CheckRows used last, the third.
  ColourRows(kColours1);
  // switches: one bit each, on the tab's byte or the common one
  const TabBit toggles[] = {
      {"MVAUltraShortEMA", {2501, 2501, 2501, -1}, {1, 1, 1, 0}},
      {"MVAShortEMA", {2501, 2501, 2501, 2501}, {2, 2, 2, 2}},
      {"MVAMiddleEMA", {2501, 2501, 2501, -1}, {4, 4, 4, 0}},
      {"MVALongEMA", {2501, 2501, 2501, -1}, {8, 8, 8, 0}},
      {"MVASuperEMA", {2501, 2501, 2501, -1}, {16, 16, 16, 0}},
      {"MVAUltraLongEMA", {2501, 2501, 2501, -1}, {32, 32, 32, 0}},
      {"ButtonLineFutoUltraShort", {2337, 2344, 2345, -1}, {1, 1, 1, 0}},
      {"ButtonLineFutoShort", {2337, 2344, 2345, -1}, {2, 2, 2, 0}},
      {"ButtonLineFutoMiddle", {2337, 2344, 2345, -1}, {4, 4, 4, 0}},
      {"ButtonLineFutoLong", {2337, 2344, 2345, -1}, {8, 8, 8, 0}},
      {"ButtonLineFutoSuper", {2337, 2344, 2345, -1}, {16, 16, 16, 0}},
      {"ButtonLineFutoUltraLong", {2337, 2344, 2345, -1}, {32, 32, 32, 0}},
      {"ButtonSihyosenBold", {1977, 1977, 1977, 1977}, {8, 8, 8, 8}},
      {"ButtonSignalLineBold", {1977, 1977, 1977, 1977}, {64, 64, 64, 64}},
  };
  for (const TabBit& r : toggles)
    for (int t = 0; t < 4; ++t) {
      if (r.off[t] < 0) continue;
      Tab(F()->TabControl1, t);
      // The state comes from the record. For a byte common to the tabs, such as 2501, the click on
      // one tab undoes the click on the tab before, so a fixed expectation would fail.
      const uint32_t was = Field(r.off[t], 1) & r.bit[t];
      EXPECT_EQ("", Writes([&] { B(r.name)->click(); }, r.off[t], 1, r.bit[t], was ? 0 : r.bit[t])) << r.name << t;
    }
  // price bases: closes -> highs
  const TabBit bases[] = {
      {"ButtonMVAUltraShort", {2316, 2317, 2328, -1}, {1, 1, 1, 0}},
      {"ButonMVAShort", {2256, 2257, 2258, 2581}, {1, 1, 1, 1}},
      {"ButonMVAMiddle", {2256, 2257, 2258, -1}, {4, 4, 4, 0}},
      {"ButonMVALong", {2256, 2257, 2258, -1}, {16, 16, 16, 0}},
      {"ButonMVASuper", {2256, 2257, 2258, -1}, {64, 64, 64, 0}},
      {"ButtonMVAUltraLong", {2316, 2317, 2328, -1}, {4, 4, 4, 0}},
  };
  for (const TabBit& r : bases)
    for (int t = 0; t < 4; ++t) {
      if (r.off[t] < 0) continue;
      Tab(F()->TabControl1, t);
      // A price base takes two neighbouring bits, highs in the lower and lows in the upper. For
      // bit 4 the mask is 12 and the expected value 4, so the lows bit must be clear as well.
      const uint32_t two = r.bit[t] | (r.bit[t] << 1);
      // Each button is clicked once per tab, which relies on the opened record starting at closes.
      EXPECT_EQ("", Writes([&] { B(r.name)->click(); }, r.off[t], 1, two, r.bit[t])) << r.name << t;
      EXPECT_EQ("最高値", B(r.name)->text().toStdString());
    }
}

// The tables cover the plain fields. The margins and captions follow by hand, because what they
// show is derived from the record and not copied from it.
TEST_F(Pages, Shihyo1FillShowsEachField) {
  Open();
  F()->ShowPage(PageShihyo1);
  PeriodFill(F()->TabControl1, kPeriods1, 4);
  CheckFill(F()->TabControl1, kChecks1, 4);
  ColourFill(F()->TabControl1, kColours1);
  // margins: the lower boxes show the upper ones negated, stochastics 100 - value
  PutField(2656, 1, 22);
  // The two deviation margins are single bytes at 2656 and 2657. The other margins put here are
  // four bytes wide.
  PutField(2657, 1, 17);
  PutField(2680, 4, 240);
  PutField(2684, 4, 60);
  PutField(2812, 4, 75);
  PutField(2816, 4, 25);
  PutField(2712, 4, 55);
  PutField(2748, 4, 85);
  PutField(2788, 4, 90);
  // CheckFill ends on the fourth tab. The captions further down are checked against the daily
  // fields, so the first tab has to be current.
  Tab(F()->TabControl1, 0);
  Refill(F()->TabControl1);
  // Deviation, energy and RCI store one number for a pair, so 22 also shows as -22. Stochastics
  // shows 90 and 100 - 90 = 10. VR and RSI have a separate field for the lower margin and show it
  // unchanged.
  const std::pair<const char*, const char*> shown[] = {
      {"KairiTopMrgn", "22"},    {"KairiUeMargn", "17"},    {"KairiSitaMrgn", "-17"},     {"KairiBtmMrgn", "-22"},
      {"VRUemrgnEdt", "240"},    {"VRShitamrgnEdt", "60"},  {"RSIUemrgnEdt", "75"},       {"RSIShitamrgnEdt", "25"},
      {"EnergyUemrgnEdt", "55"}, {"EnergyShitamrgnEdt", "-55"}, {"RCIUemrgnEdt", "85"}, {"RCIShitamrgnEdt", "-85"},
      {"StcasUemrgnEdt", "90"},  {"StcasShitamrgnEdt", "10"}};
  for (const auto& [name, text] : shown) EXPECT_EQ(text, E(name)->text().toStdString()) << name;
  // captions of the switches follow the bits
  TeisuRec.MvaEmaFlags = 2;
  TeisuRec.MvaBasis[TeisuDay] = 4 | 32;  // middle on highs, long on lows
  // 8 is the long average's bit, so the long line reads thick and the short one thin.
  TeisuRec.MvaBoldDay = 8;
  // 64 is the signal line's bit and 8 the indicator line's. With only 64 set, the two captions
  // must differ.
  TeisuRec.LineBoldFlags = 64;
  // The fields above were assigned directly, past the controls, so the captions are stale until
  // this refill.
  Refill(F()->TabControl1);
  EXPECT_EQ("EMA", B("MVAShortEMA")->text().toStdString());
  EXPECT_EQ("単純", B("MVAMiddleEMA")->text().toStdString());
  EXPECT_EQ("最高値", B("ButonMVAMiddle")->text().toStdString());
  EXPECT_EQ("最安値", B("ButonMVALong")->text().toStdString());
  // The leading blank belongs to the caption.
  EXPECT_EQ(" 終値", B("ButonMVAShort")->text().toStdString());
  EXPECT_EQ("太線", B("ButtonLineFutoLong")->text().toStdString());
  EXPECT_EQ("細線", B("ButtonLineFutoShort")->text().toStdString());
  EXPECT_EQ("指標線細線", B("ButtonSihyosenBold")->text().toStdString());
  EXPECT_EQ("シグナル線太線", B("ButtonSignalLineBold")->text().toStdString());
}

// Covers the rules between paired margins: what is stored while typing, what the boxes show once
// typing ends, and which boxes are only mirrors. The steps build on each other, so their order
// matters.
TEST_F(Pages, Shihyo1MarginsKeepTheirPairs) {
  Open();
  F()->ShowPage(PageShihyo1);
  TeisuRec.KairiTopMrgn = 20;
  TeisuRec.KairiUeMrgn = 15;
  Refill(F()->TabControl1);
  // the top margin never drops below the upper one; the box shows it when typing ends
  Type("KairiTopMrgn", "10");
  // 10 is below the upper margin of 15, so 15 is stored at once. The box may still differ until
  // Finish.
  EXPECT_EQ(15, TeisuRec.KairiTopMrgn);
  Finish("KairiTopMrgn");
  EXPECT_EQ("15", E("KairiTopMrgn")->text().toStdString());
  EXPECT_EQ("-15", E("KairiBtmMrgn")->text().toStdString());
  // typing 30 digit by digit ends at 30, not at a value raised after the first digit
  E("KairiTopMrgn")->clear();
  // After the first key the box holds 3, which is below the upper margin. If it were rewritten to
  // 15 at that moment, the 0 would follow the wrong digits.
  QTest::keyClicks(E("KairiTopMrgn"), "30");
  Finish("KairiTopMrgn");
  EXPECT_EQ(30, TeisuRec.KairiTopMrgn);
  EXPECT_EQ("30", E("KairiTopMrgn")->text().toStdString());
  Type("KairiUeMargn", "40");
  Finish("KairiUeMargn");
  // The limit works from the other side too: 40 is cut to the top margin of 30, and the top margin
  // is not pushed up.
  EXPECT_EQ(30, TeisuRec.KairiUeMrgn);
  EXPECT_EQ("-30", E("KairiSitaMrgn")->text().toStdString());
  // the mirrored boxes undo what is typed into them
  EXPECT_EQ("", Writes([&] { Type("KairiBtmMrgn", "-5"); }, 2656, 1, 0xFF, 30));
  EXPECT_EQ("-30", E("KairiBtmMrgn")->text().toStdString());
  Type("EnergyShitamrgnEdt", "7");
  // The test has not set this margin, so the expected text is built from whatever the record
  // holds.
  EXPECT_EQ("-" + std::to_string(TeisuRec.EnergyMrgn), E("EnergyShitamrgnEdt")->text().toStdString());
  // one field holds both stochastics margins
  Type("StcasShitamrgnEdt", "20");
  // The lower box is turned around before it is stored: 100 - 20 = 80, which the upper box then
  // shows.
  EXPECT_EQ(80, TeisuRec.StcasMrgn);
  EXPECT_EQ("80", E("StcasUemrgnEdt")->text().toStdString());
  Type("StcasUemrgnEdt", "");
  // An emptied box does not count as 0; the last stored margin stays.
  EXPECT_EQ(80, TeisuRec.StcasMrgn);
  // upper margins of the other panes, and the RSI lower margin in reach
  const std::pair<const char*, int> plain[] = {{"VRUemrgnEdt", 2680},  {"VRShitamrgnEdt", 2684},
                                               {"RSIUemrgnEdt", 2812}, {"RSIShitamrgnEdt", 2816},
                                               {"EnergyUemrgnEdt", 2712}, {"RCIUemrgnEdt", 2748}};
  for (const auto& [name, off] : plain) {
    // Visibility is checked as well, because a box the user cannot reach could still be typed into
    // by the test.
    EXPECT_TRUE(E(name)->isVisible()) << name;
    EXPECT_EQ("", Writes([&] { Type(name, "33"); }, off, 4, kAll, 33)) << name;
  }
  // RCI has a single margin field, so the 33 typed into the upper box in the loop's last round
  // appears negated in the lower one.
  EXPECT_EQ("-33", E("RCIShitamrgnEdt")->text().toStdString());
}

// ---- 指標２ -------------------------------------------------------------------------------

const std::initializer_list<TabBox> kPeriods2 = {
    {"MomentmEdit", {2828, 2829, 2830, -1}, 1},    {"MomentmEMSEdit", {2831, 2832, 2833, -1}, 1},
    {"SROCEdit", {2884, 2885, 2886, -1}, 1},       {"SROCCalEdit", {2887, 2888, 2889, -1}, 1},
    {"MACDLongEdit", {2915, 2916, 2917, -1}, 1},   {"MACDShortEdit", {2912, 2913, 2914, -1}, 1},
    {"MACDSgnlEdit", {2918, 2918, 2918, -1}, 1},   {"MACDhistSgnlEdit", {2919, 2919, 2919, -1}, 1},
    {"DMIEdit", {2964, 2965, 2966, -1}, 1},        {"BolingerEdit", {2514, 2515, 2516, -1}, 1},
    {"HighLowShort", {2260, 2268, 2276, -1}, 4},   {"HighLowLong", {2264, 2272, 2280, -1}, 4},
    {"FiveMonthHigh", {2292, 2292, 2292, -1}, 4},  {"FiveMonthLow", {2296, 2296, 2296, -1}, 4},
    {"ParabolicStep", {3024, 3024, 3024, -1}, 4},  {"ParabolicLimit", {3028, 3028, 3028, -1}, 4},
};

// The high-low boxes share byte 2285 with a pair of bits per tab: 1 and 2, then 4 and 8, then 16
// and 32. The other rows repeat one offset and bit on all three tabs, so a click on one tab
// changes the setting for the others.
const std::initializer_list<TabBit> kChecks2 = {
    {"CheckHighLowShort", {2285, 2285, 2285, -1}, {1, 4, 16, 0}},
    {"CheckHighLowLong", {2285, 2285, 2285, -1}, {2, 8, 32, 0}},
    {"CheckTenYear", {2288, 2288, 2288, -1}, {1, 1, 1, 0}},
    {"CheckSimDate", {2288, 2288, 2288, -1}, {4, 4, 4, 0}},
    {"CheckBoxRecicator", {2288, 2288, 2288, -1}, {32, 32, 32, 0}},
    {"CheckDIPlus", {2968, 2968, 2968, -1}, {1, 1, 1, 0}},
    {"CheckDIMins", {2968, 2968, 2968, -1}, {2, 2, 2, 0}},
    {"CheckADX", {2968, 2968, 2968, -1}, {4, 4, 4, 0}},
    {"CheckADXR", {2968, 2968, 2968, -1}, {8, 8, 8, 0}},
    {"CheckBolinger0", {2513, 2513, 2513, -1}, {1, 1, 1, 0}},
    {"CheckBolingerHalf", {2513, 2513, 2513, -1}, {2, 2, 2, 0}},
    {"CheckBolinger1", {2513, 2513, 2513, -1}, {4, 4, 4, 0}},
    {"CheckBolinger2", {2513, 2513, 2513, -1}, {8, 8, 8, 0}},
    {"CheckBolinger3", {2513, 2513, 2513, -1}, {16, 16, 16, 0}},
};

// One offset per colour again, whatever tab is current.
const std::initializer_list<Colour> kColours2 = {
    {"ClrMomentmUp", 2848},   {"ClrMomentmDown", 2852},  {"ClrMomentmEMS", 2836},     {"ClrROCUp", 2868},
    {"ClrROCDown", 2872},     {"ClrROCEMS", 2840},       {"ClrSROCUp", 2896},         {"ClrSROCDown", 2900},
    {"ClrParabolic", 3020},   {"ClrMACDUp", 2936},       {"ClrMACDDown", 2940},       {"ClrMACDSgnl", 2924},
    {"ClrMACDHistUp", 2928},  {"ClrMACDHistDown", 2932}, {"ClrDIPlus", 2972},         {"ClrDIMins", 2976},
    {"ClrADX", 2980},         {"ClrADXR", 2984},         {"ClrElderBullUp", 3000},    {"ClrElderBullDown", 3004},
    {"ClrElderBearUp", 3008}, {"ClrElderBearDown", 3012}, {"ClrBolinger0", 2520},     {"ClrBolingerHalf", 2524},
    {"ClrBolinger1", 2528},   {"ClrBolinger2", 2532},    {"ClrBolinger3", 2536},      {"ClrBolingerHojyo1", 2548},
    {"ClrBolingerHojyo2", 2552}, {"ClrBolingerHojyo3", 2556}, {"ClrBolingerHojyo4", 2560},
};

TEST_F(Pages, Shihyo2EditsWriteTheirFields) {
  Open();
  F()->ShowPage(PageShihyo2);
  // This page has three tabs, so the fourth entry of each row is never read.
  PeriodRows(F()->TabControl2, kPeriods2, 3);
  CheckRows(F()->TabControl2, kChecks2, 3);
  ColourRows(kColours2);
  // These switches own a whole byte holding 0 or 1. The mask is therefore 0xFF and not a single
  // bit.
  const struct { const char* name; int off; } bolds[] = {{"ButtonMACDHistBold", 2844}, {"ButnElderLineBold", 3016},
                                                         {"ButtonPnFBold", 2466},      {"ButtonPnFLiniaBold", 2467},
                                                         {"ButnFiveMonth", 2456}};
  for (const auto& r : bolds) {
    // The byte is cleared without a refill. The first click has to work from the record, not from
    // the caption, to arrive at 1.
    PutField(r.off, 1, 0);
    EXPECT_EQ("", Writes([&] { B(r.name)->click(); }, r.off, 1, 0xFF, 1)) << r.name;
    EXPECT_EQ("太線", B(r.name)->text().toStdString());
    EXPECT_EQ("", Writes([&] { B(r.name)->click(); }, r.off, 1, 0xFF, 0)) << r.name;
    EXPECT_EQ("細線", B(r.name)->text().toStdString());
  }
  // parabolic dots and line: none -> thin -> thick -> none on their own two bits
  TeisuRec.ParabolicStyle = 4;
  const char* dots[] = {"細点", "太点", " (点)"};
  const uint32_t dotBits[] = {1, 2, 0};
  // The dots use bits 1 and 2, hence mask 3. Starting from 0, three clicks give 1, 2 and 0 again.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ("", Writes([&] { B("ButnParabolicLine")->click(); }, 3017, 1, 3, dotBits[i]));
    EXPECT_EQ(dots[i], B("ButnParabolicLine")->text().toStdString());
  }
  // A full round of the dots must leave the line's bits alone; 4, the thin line, was set before
  // the loop.
  EXPECT_EQ(4, TeisuRec.ParabolicStyle);
  // The line's own pair is 4 and 8, mask 12. One click moves it from thin, 4, to thick, 8.
  EXPECT_EQ("", Writes([&] { B("ButnParabolicLine2")->click(); }, 3017, 1, 12, 8));
  EXPECT_EQ("太線", B("ButnParabolicLine2")->text().toStdString());
}

TEST_F(Pages, Shihyo2FillShowsEachField) {
  Open();
  F()->ShowPage(PageShihyo2);
  // the long MACD period is kept above the short one on every tab
  for (int t = 0; t < 3; ++t) TeisuRec.MacdShort[t] = 1;
  PeriodFill(F()->TabControl2, kPeriods2, 3);
  CheckFill(F()->TabControl2, kChecks2, 3);
  ColourFill(F()->TabControl2, kColours2);
  // A stored 0 is not shown as black in these two boxes. Element 2 is the field at 2528 and falls
  // back to blue; the MACD colour falls back to the button face colour.
  TeisuRec.ClrBollinger[2] = 0;
  TeisuRec.ClrMacd[0] = 0;
  Refill(F()->TabControl2);
  EXPECT_EQ(platform::clBlue, Clr("ClrBolinger1")->Colour());
  EXPECT_EQ(platform::clBtnFace, Clr("ClrMACDUp")->Colour());
  const char* labels[3] = {"(標準20日)", "(標準 4週)", "(標準 3月)"};
  // The caption naming the standard period belongs to the bar kind, so it has to change with the
  // tab: 20 days, 4 weeks, 3 months.
  for (int t = 0; t < 3; ++t) {
    Tab(F()->TabControl2, t);
    EXPECT_EQ(labels[t], F()->C<QLabel>("LabelHighLowShort")->text().toStdString());
  }
}

TEST_F(Pages, MacdLongStaysAboveShort) {
  Open();
  F()->ShowPage(PageShihyo2);
  // The second tab is the weekly one, so the boxes now act on the TeisuWeek elements.
  Tab(F()->TabControl2, 1);
  TeisuRec.MacdShort[TeisuWeek] = 35;
  TeisuRec.MacdLong[TeisuWeek] = 40;
  Type("MACDLongEdit", "30");
  // 30 is below the short period of 35, so it is refused and 40 stays. Once the short period is
  // 12, the same 30 is accepted.
  EXPECT_EQ(40, TeisuRec.MacdLong[TeisuWeek]);
  Type("MACDShortEdit", "12");
  Type("MACDLongEdit", "30");
  EXPECT_EQ(30, TeisuRec.MacdLong[TeisuWeek]);
  // the signal period is one for all bar kinds
  Tab(F()->TabControl2, 2);
  Type("MACDSgnlEdit", "11");
  EXPECT_EQ(11, TeisuRec.MacdSignal);
}

// ---- 表示設定 -------------------------------------------------------------------------------

struct PresetBox {
  const char* name;
  // Preset p, counted from 0, keeps its value in the byte at base + p.
  int base;  // offset of preset 1
};

// The order matters: row k must be the pane that row k of kPresetChecks switches on.
// PresetFillShowsEachField pairs the two tables by index when it adds up the total.
const PresetBox kHeights[] = {
    {"EditRCI", 2716},   {"EditStcas", 2752},   {"EditKairi", 2616},    {"EditEnrgy", 2688},
    {"EditRSI", 2792},   {"EditVR", 2658},      {"EditBolingr", 2540},  {"EditRSIBolinger", 2564},
    {"EditElder", 2988}, {"EditDMI", 2956},     {"EditMACDHist", 2944}, {"EditMACD", 2904},
    {"EditSROC", 2876},  {"EditROC", 2856},     {"EditMomentm", 2820},  {"EditSeiryoku", 3032},
};

struct PresetCheck {
  const char* name;
  int base;
  // If it is 0, the bit is 1 << p, one bit for each preset within a single byte.
  uint32_t bit;  // 0: the preset's own bit
  // True moves the offset along with the preset; false keeps one byte for all eight.
  bool byPreset;
};

// The first 16 rows follow the order of kHeights. On the third preset, p = 2, CheckBoxElder is bit
// 1 of byte 3112 + 2 = 3114, while CheckBoxHiAsi is bit 4 of byte 2069. New rows without a height
// box belong after the first 16.
const PresetCheck kPresetChecks[] = {
    {"CheckBoxRCI", 3104, 1, true},        {"CheckBoxStcas", 3104, 2, true},   {"CheckBoxKairi", 3104, 4, true},
    {"CheckBoxEnrgy", 3104, 8, true},      {"CheckBoxRSI", 3104, 16, true},    {"CheckBoxVR", 3104, 32, true},
    {"CheckBoxBolingrHojyo", 3104, 64, true}, {"CheckBoxRSIBolinger", 3104, 128, true},
    {"CheckBoxElder", 3112, 1, true},      {"CheckBoxDMI", 3112, 2, true},     {"CheckBoxMACDHist", 3112, 4, true},
    {"CheckBoxMACD", 3112, 8, true},       {"CheckBoxSROC", 3112, 16, true},   {"CheckBoxROC", 3112, 32, true},
    {"CheckBoxMomentm", 3112, 64, true},   {"CheckBoxSeiryoku", 3112, 128, true},
    {"CheckBoxBolingr", 3120, 2, true},    {"CheckBoxPF", 3120, 4, true},      {"CheckBoxPFLinia", 3120, 8, true},
    {"CheckBoxFiveMonth", 3120, 16, true}, {"CheckBoxQVZLine", 3120, 32, true}, {"CheckBoxChanel", 3120, 64, true},
    {"CheckBoxTenSokoHantenHou", 3128, 1, true},
    {"CheckBoxHiAsi", 2069, 0, false},     {"CheckBoxShuAsi", 2070, 0, false}, {"CheckBoxTukiAsi", 2071, 0, false},
};

// Works every control on each of the eight tabs. The typed numbers depend on the tab, so a write
// into another preset's byte is told apart.
TEST_F(Pages, PresetEditsWriteTheirPresetsFields) {
  Open();
  F()->ShowPage(PageHyoji);
  for (int p = 0; p < 8; ++p) {
    Tab(F()->TabControl3, p);
    // DisplayPreset holds a single bit and not an index: the third tab gives 4.
    EXPECT_EQ(1u << p, DisplayPreset);
    for (const PresetBox& r : kHeights)
      EXPECT_EQ("", Writes([&] { Type(r.name, std::to_string(10 + p)); }, r.base + p, 1, 0xFF, 10u + p))
          << r.name << " preset " << p + 1;
    for (const PresetCheck& r : kPresetChecks) {
      const int off = r.byPreset ? r.base + p : r.base;
      const uint32_t bit = r.bit ? r.bit : 1u << p;
      for (int n = 0; n < 2; ++n) {
        // The click's result is derived from the present tick, so the second round puts the box
        // back to where it was.
        const bool ticked = K(r.name)->isChecked();
        EXPECT_EQ("", Writes([&] { K(r.name)->click(); }, off, 1, bit, ticked ? 0 : bit)) << r.name << " preset " << p + 1;
      }
    }
    EXPECT_EQ("", Writes([&] { Type("EditChartRatio", std::to_string(50 + p)); }, 3096 + p, 1, 0xFF, 50u + p));
    // The price area's share is kept in three places that must agree: the preset's byte,
    // PriceAreaPercent and the scroll bar.
    EXPECT_EQ(50 + p, PriceAreaPercent);
    EXPECT_EQ(50 + p, F()->C<QScrollBar>("ScrollBar1")->value());
  }
}

// The reverse of the edit test: the record is filled first, then the tab is entered and every
// control is read, including the total that the window works out itself.
TEST_F(Pages, PresetFillShowsEachField) {
  Open();
  F()->ShowPage(PageHyoji);
  for (int p = 0; p < 8; ++p) {
    int v = 3;
    // The heights run from 3 + p to 18 + p in table order, so neighbouring boxes never hold the
    // same number.
    for (const PresetBox& r : kHeights) PutField(r.base + p, 1, static_cast<uint32_t>(v++ + p));
    int i = 0;
    for (const PresetCheck& r : kPresetChecks) {
      const int off = r.byPreset ? r.base + p : r.base;
      const uint32_t bit = r.bit ? r.bit : 1u << p;
      const uint32_t f = Field(off, 1);
      // Every third box is unticked, beginning with the first, and the other bits of the byte are
      // kept.
      PutField(off, 1, (i++ % 3) ? (f | bit) : (f & ~bit));
    }
    PutField(3096 + p, 1, 40 + p);
    // Nothing refills the page explicitly here. Going to another tab first makes the choice of tab
    // p a real change, which brings the new values in; without it, preset 1 could still show old
    // ones.
    Tab(F()->TabControl3, p == 0 ? 1 : 0);
    Tab(F()->TabControl3, p);
    v = 3;
    int total = 0;
    for (size_t k = 0; k < std::size(kHeights); ++k) {
      EXPECT_EQ(std::to_string(v + p), E(kHeights[k].name)->text().toStdString()) << kHeights[k].name;
      // Only ticked panes count towards the total. Ten of the 16 are ticked, which makes 105 for
      // the first preset and 10 more for each one after it.
      if (K(kPresetChecks[k].name)->isChecked()) total += v + p;
      ++v;
    }
    for (const PresetCheck& r : kPresetChecks) {
      const int off = r.byPreset ? r.base + p : r.base;
      const uint32_t bit = r.bit ? r.bit : 1u << p;
      EXPECT_EQ((Field(off, 1) & bit) != 0, K(r.name)->isChecked()) << r.name << " preset " << p + 1;
    }
    EXPECT_EQ(std::to_string(40 + p), E("EditChartRatio")->text().toStdString());
    EXPECT_EQ(40 + p, F()->C<QScrollBar>("ScrollBar1")->value());
    EXPECT_EQ(std::to_string(total), E("EditTTL")->text().toStdString()) << "preset " << p + 1;
  }
}

// The total follows the ticks as well as the numbers.
TEST_F(Pages, PaneHeightsAndTheirTotal) {
  Open();
  F()->ShowPage(PageHyoji);
  Tab(F()->TabControl3, 0);  // preset 1: RCI, stochastics, MACD histogram and MACD at 25
  EXPECT_EQ("100", E("EditTTL")->text().toStdString());
  K("CheckBoxMACD")->click();
  EXPECT_EQ("75", E("EditTTL")->text().toStdString());
  // Unticking a pane takes its 25 out of the total, but the percentage stays in the record for
  // when the pane is ticked again.
  EXPECT_EQ(25, TeisuRec.MacdPct[0]);
  Tab(F()->TabControl3, 2);
  Type("EditMACD", "150");  // above 100: the box is emptied and 0 kept
  EXPECT_EQ("", E("EditMACD")->text().toStdString());
  EXPECT_EQ(0, TeisuRec.MacdPct[2]);
  EXPECT_EQ("80", E("EditTTL")->text().toStdString());  // Elder 40, DMI 20, MACD histogram 20
}

TEST_F(Pages, PriceAreaBoxAndScrollBar) {
  Open();
  F()->ShowPage(PageHyoji);
  Tab(F()->TabControl3, 3);
  auto* bar = F()->C<QScrollBar>("ScrollBar1");
  // Moving the bar has to reach the box, the preset's byte and PriceAreaPercent.
  bar->setValue(70);  // the user moves the bar
  EXPECT_EQ("70", E("EditChartRatio")->text().toStdString());
  EXPECT_EQ(70, TeisuRec.KabukaAreaPct[3]);
  EXPECT_EQ(70, PriceAreaPercent);
  // an emptied box waits for the typing to end, then puts 60 back
  Type("EditChartRatio", "");
  // Nothing is stored while the box is empty, so the 70 from the scroll bar is still there.
  EXPECT_EQ(70, TeisuRec.KabukaAreaPct[3]);
  Finish("EditChartRatio");
  EXPECT_EQ("60", E("EditChartRatio")->text().toStdString());
  EXPECT_EQ(60, bar->value());
  EXPECT_EQ(60, TeisuRec.KabukaAreaPct[3]);
  velmora_test::ScriptedDialogs dialogs;
  // 120 is above the limit of 100. The user is told the range, and the record keeps its 60.
  Type("EditChartRatio", "120");
  EXPECT_TRUE(dialogs.Saw("0～100"));
  EXPECT_EQ(60, TeisuRec.KabukaAreaPct[3]);
}

// ---- 画面設定 -------------------------------------------------------------------------------

TEST_F(Pages, ScreenRadioGroupsWriteTheirFields) {
  Open();
  F()->ShowPage(PageGamen);
  // The mask covers the bits the group owns. 0xFF means the whole byte; a smaller mask leaves room
  // for other groups in the same byte, as in 1977, where bit 1 and bit 4 belong to different
  // groups.
  struct Item { const char* group; int item; int off; uint32_t mask; uint32_t value; };
  const Item items[] = {
      {"RadioGroupTouhi", 0, 2500, 0xFF, 1},         {"RadioGroupTouhi", 1, 2500, 0xFF, 2},
      {"RadioGroupTouhi", 2, 2500, 0xFF, 4},         {"RadioGroupZenGamen", 1, 1975, 3, 0},
      {"RadioGroupZenGamen", 0, 1975, 3, 3},         {"RadioGroupNakanukiSitei", 0, 2008, 7, 2},
      {"RadioGroupNakanukiSitei", 1, 2008, 7, 7},    {"RadioGroupNakanukiSitei", 2, 2008, 7, 3},
      {"RadioGroupNakanukiSitei", 3, 2008, 7, 1},    {"RadioGrouprosokudisp", 0, 1977, 1, 1},
      {"RadioGrouprosokudisp", 1, 1977, 1, 0},       {"RadioGroupVolLine", 1, 1977, 4, 0},
      {"RadioGroupVolLine", 0, 1977, 4, 4},          {"RadioGroupVolDisp", 1, 1978, 4, 0},
      {"RadioGroupVolDisp", 0, 1978, 4, 4},          {"RadioGroup3TenDisp", 1, 2412, 0xFF, 0},
      {"RadioGroup3TenDisp", 0, 2412, 0xFF, 1},      {"KabukaHyojiJun", 1, 2460, 0xFF, 1},
      {"KabukaHyojiJun", 0, 2460, 0xFF, 0},
  };
  // The rows run in table order against one record, so each click starts from the state the row
  // before it left.
  for (const Item& i : items)
    EXPECT_EQ("", Writes([&] { Radio(i.group, i.item)->click(); }, i.off, 1, i.mask, i.value)) << i.group << i.item;

  // candle styles: average bars keep the fill for the close line
  Radio("RadioGroupNakanukiSitei", 1)->click();  // fill 7
  Radio("RadioGroupRosoku", 1)->click();
  // Bits 1, 2 and 8 name the candle style, and only one of them may be set. The mask leaves other
  // bits of the byte out of the comparison.
  EXPECT_EQ(2, TeisuRec.RosokuFlags & (1 | 2 | 8));
  // Choosing a style also rewrites the fill: from 7 it becomes 1 for the average bars, 7 for the
  // next style and 3 for the first one. The fill's radio group has to follow each time.
  EXPECT_EQ(1, TeisuRec.NakanukiFlags & 7);
  EXPECT_EQ(3, RadioItem("RadioGroupNakanukiSitei"));
  EXPECT_EQ(1, RadioItem("RadioGrouprosokudisp"));
  Radio("RadioGroupRosoku", 2)->click();
  EXPECT_EQ(8, TeisuRec.RosokuFlags & (1 | 2 | 8));
  EXPECT_EQ(7, TeisuRec.NakanukiFlags);
  Radio("RadioGroupRosoku", 0)->click();
  EXPECT_EQ(1, TeisuRec.RosokuFlags & (1 | 2 | 8));
  EXPECT_EQ(3, TeisuRec.NakanukiFlags & 7);
  EXPECT_EQ(2, RadioItem("RadioGroupNakanukiSitei"));
}

TEST_F(Pages, ScreenBoxesAndColours) {
  Open();
  F()->ShowPage(PageGamen);
  // hide boxes: ticked = that kind of stock is shown
  const struct { const char* name; uint32_t bit; } hide[] = {
      {"CheckBoxHyojiHoryu", 1}, {"CheckBoxHyoujiJyogai", 4}, {"CheckBoxHyojiHijyoujyou", 2}};
  for (const auto& h : hide) {
    const bool ticked = K(h.name)->isChecked();
    EXPECT_EQ("", Writes([&] { K(h.name)->click(); }, 2018, 1, h.bit, ticked ? 0 : h.bit)) << h.name;
    // The caption is read after the click, so it names the opposite of the state saved in ticked.
    EXPECT_EQ(ticked ? "非表示" : "表示", K(h.name)->text().toStdString());
  }
  // log multipliers (single) and bars per screen (int32)
  Type("EditDayBauritu", "12.5");
  EXPECT_FLOAT_EQ(12.5f, TeisuRec.TouhiBairitu[0]);
  Type("EditWeekBauritu", "18");
  EXPECT_FLOAT_EQ(18.0f, TeisuRec.TouhiBairitu[1]);
  // The box edits a single-precision number, so its four raw bytes are compared: emptying the box
  // must leave them as they were.
  EXPECT_EQ("", Writes([&] { Type("EditMonthBauritu", ""); }, 1988, 4, kAll, Field(1988, 4)));
  EXPECT_EQ("", Writes([&] { Type("EditDayAsi", "150"); }, 2504, 4, kAll, 150));
  EXPECT_EQ("", Writes([&] { Type("EditWeekAsi", "90"); }, 2508, 4, kAll, 90));
  // colours: a black background is kept as 5, text and candles as chosen
  velmora_test::ScriptedDialogs dialogs;
  // The answers are used up in this order by the background, text and candle buttons. Swapping the
  // clicks below would hand out the wrong colours.
  dialogs.Colour(0).Colour(0).Colour(0x00FF00);
  EXPECT_EQ("", Writes([&] { B("GamenColorButton")->click(); }, 2000, 4, kAll, 5));
  EXPECT_EQ(5u, Clr("EditGamenColor")->Colour());
  // Black is replaced for the background only; as a text colour the 0 is stored as it is.
  EXPECT_EQ("", Writes([&] { B("MojiColorButton")->click(); }, 2004, 4, kAll, 0));
  EXPECT_EQ(0u, Clr("EditMojiColor")->Colour());
  EXPECT_EQ("", Writes([&] { B("RosokuColorButton")->click(); }, 2012, 4, kAll, 0x00FF00));
}

// The record is set before Open, so opening the window is itself the fill under test, and no page
// has to be chosen first.
TEST_F(Pages, ScreenFillShowsTheRecord) {
  TeisuRec.GraphType = 2;
  TeisuRec.ZenGamenFlags = 2;
  TeisuRec.RosokuFlags = 16;  // no style: four-price candles, written back
  // Bits 1 and 4 select the first item of RadioGrouprosokudisp and of RadioGroupVolLine.
  TeisuRec.LineBoldFlags = 1 | 4;
  TeisuRec.NakanukiFlags = 5;  // coloured, falling hollow only: left as it was
  TeisuRec.SantenSignDisp = 0;
  TeisuRec.VolDispFlags = 0;
  TeisuRec.KabukaHyojiJun = 1;
  TeisuRec.StartScreen = 2;
  TeisuRec.HiHyojiFlags = 4;
  TeisuRec.TouhiBairitu[0] = 1234.5f;
  TeisuRec.DayAsiCount = 200;
  TeisuRec.WeekAsiCount = 80;
  TeisuRec.GamenColor = 0x123456;
  Open();
  EXPECT_EQ(1, RadioItem("RadioGroupTouhi"));
  EXPECT_EQ(1, RadioItem("RadioGroupZenGamen"));
  EXPECT_EQ(0, RadioItem("RadioGroupRosoku"));
  // The missing style is added to the bits already there: 16 | 1 = 17.
  EXPECT_EQ(17, TeisuRec.RosokuFlags);
  EXPECT_EQ(0, RadioItem("RadioGrouprosokudisp"));
  // The items of this group stand for 2, 7, 3 and 1. The stored 5 matches none of them, so no
  // button may be checked.
  EXPECT_EQ(-1, RadioItem("RadioGroupNakanukiSitei"));
  EXPECT_EQ(1, RadioItem("RadioGroup3TenDisp"));
  EXPECT_EQ(0, RadioItem("RadioGroupVolLine"));
  EXPECT_EQ(1, RadioItem("RadioGroupVolDisp"));
  EXPECT_EQ(1, RadioItem("KabukaHyojiJun"));
  EXPECT_EQ(1, RadioItem("RadioGroupSayaShitei"));
  // Multipliers show one decimal, with a comma for thousands; a short number such as 20.0 gets a
  // blank in front.
  EXPECT_EQ("1,234.5", E("EditDayBauritu")->text().toStdString());
  EXPECT_EQ(" 20.0", E("EditWeekBauritu")->text().toStdString());
  EXPECT_EQ("200", E("EditDayAsi")->text().toStdString());
  EXPECT_EQ("80", E("EditWeekAsi")->text().toStdString());
  EXPECT_EQ(0x123456u, Clr("EditGamenColor")->Colour());
  // Only bit 4 is set, so of the three kinds of stock just the one behind CheckBoxHyoujiJyogai is
  // ticked and captioned as shown.
  EXPECT_FALSE(K("CheckBoxHyojiHoryu")->isChecked());
  EXPECT_TRUE(K("CheckBoxHyoujiJyogai")->isChecked());
  EXPECT_EQ("表示", K("CheckBoxHyoujiJyogai")->text().toStdString());
  EXPECT_EQ("非表示", K("CheckBoxHyojiHijyoujyou")->text().toStdString());
  EXPECT_FALSE(K("CheckBoxSyokiGamen")->isChecked());
  EXPECT_EQ("設定画面非適用", K("CheckBoxSyokiGamen")->text().toStdString());
}

// ---- 売買指標 -------------------------------------------------------------------------------

TEST_F(Pages, TradingLineControlsWriteTheirFields) {
  Open();
  F()->ShowPage(PageBaibai);
  // The page has no inner tabs, so each row fills in the first offset and bit only, and the loop
  // reads nothing else.
  const TabBit checks[] = {
      {"CheckYamataniLineHyoji", {2462}, {1}},    {"CheckYamataniHyoji", {2462}, {2}},
      {"CheckYamataniCyokaHyoji", {2462}, {4}},   {"CheckYamataniMokuhyoHyoji", {2461}, {8}},
      {"CheckStopLoss", {2461}, {1}},             {"CheckParabolicLineHyoji", {2462}, {16}},
      {"CheckSafetyZoneLineHyoji", {2462}, {32}}, {"CheckChandelierLineHyoji", {2462}, {64}},
      {"FiveDayQvzDisp", {2060}, {1}},            {"FibeDayMokuhyo", {2060}, {4}},
      {"CheckBaiBaiLineHyoji", {2288}, {2}},      {"CheckBoxBaiBaiJitusen", {2288}, {64}},
      {"CheckBoxBaiBaiTensen", {2288}, {128}},
  };
  for (const TabBit& r : checks)
    for (int n = 0; n < 2; ++n) {
      const bool ticked = K(r.name)->isChecked();
      EXPECT_EQ("", Writes([&] { K(r.name)->click(); }, r.off[0], 1, r.bit[0], ticked ? 0 : r.bit[0])) << r.name;
    }
  // number boxes: typed, or through the prompt a click opens
  const TabBox boxes[] = {{"YamataniPrcnt", {2464}, 1},       {"StopLossPrcntEdit", {2463}, 1},
                          {"ChanelPercent", {2068}, 1},       {"SaftyZoneKikanEdit", {3080}, 4},
                          {"ChandelierKikanEdit", {3088}, 4}, {"ChandelierBairituEdit", {3092}, 4}};
  velmora_test::ScriptedDialogs dialogs;
  for (const TabBox& r : boxes) {
    EXPECT_EQ("", Writes([&] { Type(r.name, "17"); }, r.off[0], r.size, Mask(r.size), 17)) << r.name;
    // The prompt gets a different number from the typed 17, so a prompt that stores nothing cannot
    // pass.
    dialogs.Input("23");
    EXPECT_EQ("", Writes([&] { Click(E(r.name)); }, r.off[0], r.size, Mask(r.size), 23)) << r.name;
    EXPECT_EQ("23", E(r.name)->text().toStdString());
  }
  // an empty box proposes its fallback; cancel keeps it
  E("StopLossPrcntEdit")->clear();
  dialogs.InputCancel();
  Click(E("StopLossPrcntEdit"));
  // The box was emptied after 23 had been stored. Cancelling does not bring the 23 back: both
  // record and box end at the fallback, 10.
  EXPECT_EQ(10, TeisuRec.StopLossPercent);
  EXPECT_EQ("10", E("StopLossPrcntEdit")->text().toStdString());
  // the safety-zone multiplier in tenths, halves to the even tenth
  const struct { const char* answer; int32_t stored; } mult[] = {{"2.5", 25}, {"2.25", 22}, {"4", 40}};
  // The field holds ten times the shown number: 2.5 becomes 25 and 4 becomes 40. 2.25 would be
  // 22.5 and goes to the even 22.
  for (const auto& m : mult) {
    dialogs.Input(m.answer);
    EXPECT_EQ("", Writes([&] { Click(E("SaftyZoneBairituEdit")); }, 3084, 4, kAll, static_cast<uint32_t>(m.stored)))
        << m.answer;
  }
  dialogs.Input("abc");
  Click(E("SaftyZoneBairituEdit"));
  // An answer that is no number is refused with a message, and the last good value, 40, shown as
  // 4, stays.
  EXPECT_EQ(40, TeisuRec.SafetyZoneBairitu);
  EXPECT_EQ("4", E("SaftyZoneBairituEdit")->text().toStdString());
  EXPECT_TRUE(dialogs.Saw("数値を入力して下さい。（小数可）"));
  ColourRows({{"ClrYamatiniBuy", 3056},    {"ClrYamatiniSell", 3060},   {"ClrSafetyZoneBuy", 3064},
              {"ClrSafetyZoneSell", 3068}, {"ClrChandelierBuy", 3072},  {"ClrChandelierSell", 3076},
              {"ClrFiveDayQVZBuy", 2472},  {"ClrFiveDayQVZSell", 2476}, {"ClrBaibaiLineBuy", 2300},
              {"ClrBaibaiLineSell", 2304}});
}

// As on the screen page, the record is prepared before Open and the controls are read straight
// after it. The multiplier is the one text that differs from its field, 25 showing as 2.5.
TEST_F(Pages, TradingLineFillShowsTheRecord) {
  TeisuRec.StopLossPercent = 4;
  TeisuRec.YamataniPercent = 6;
  TeisuRec.ChanelPercent = 12;
  TeisuRec.SafetyZonePeriod = 11;
  TeisuRec.SafetyZoneBairitu = 25;
  TeisuRec.ChandelierPeriod = 21;
  TeisuRec.ChandelierBairitu = 2;
  TeisuRec.SystemLineFlags = 4 | 64;
  TeisuRec.StopLossFlags = 8;
  TeisuRec.Day5QvzFlags = 4;
  TeisuRec.BaiBaiLineFlags = 2 | 128;
  // Element 1 is the sell colour.
  TeisuRec.ClrYamatani[1] = 0x445566;
  Open();
  const std::pair<const char*, const char*> texts[] = {
      {"StopLossPrcntEdit", "4"}, {"YamataniPrcnt", "6"},        {"ChanelPercent", "12"},
      {"SaftyZoneKikanEdit", "11"}, {"SaftyZoneBairituEdit", "2.5"}, {"ChandelierKikanEdit", "21"},
      {"ChandelierBairituEdit", "2"}};
  for (const auto& [n, t] : texts) EXPECT_EQ(t, E(n)->text().toStdString()) << n;
  // Set and clear bits are mixed within the same bytes, so a box tied to its neighbour's bit gives
  // the wrong tick.
  const std::pair<const char*, bool> ticks[] = {
      {"CheckYamataniCyokaHyoji", true}, {"CheckYamataniLineHyoji", false}, {"CheckChandelierLineHyoji", true},
      {"CheckYamataniMokuhyoHyoji", true}, {"CheckStopLoss", false},         {"FibeDayMokuhyo", true},
      {"FiveDayQvzDisp", false},          {"CheckBaiBaiLineHyoji", true},    {"CheckBoxBaiBaiTensen", true},
      {"CheckBoxBaiBaiJitusen", false}};
  for (const auto& [n, t] : ticks) EXPECT_EQ(t, K(n)->isChecked()) << n;
  EXPECT_EQ(0x445566u, Clr("ClrYamatiniSell")->Colour());
}

// ---- byte fields refuse what does not fit ------------------------------------------------------

TEST_F(Pages, ByteBoxesRefuseValuesOutsideTheirRange) {
  Open();
  F()->ShowPage(PageShihyo1);
  velmora_test::ScriptedDialogs dialogs;
  // A known good value goes in first, so there is something definite for the refused entry to fall
  // back to.
  Type("EditVol", "30");
  EXPECT_EQ("", Writes([&] { Type("EditVol", "300"); }, 3047, 1, 0xFF, 30));
  EXPECT_TRUE(dialogs.Saw("1～255"));
  EXPECT_EQ("30", E("EditVol")->text().toStdString());
  // Earlier messages are dropped, because the next check looks for the same range text and would
  // otherwise find the old one.
  dialogs.Clear();
  // below the range: not stored while typing, refused when the typing ends
  EXPECT_EQ("", Writes([&] {
              Type("SeiryokuShort", "-1");
              Finish("SeiryokuShort");
            },
            3040, 1, 0xFF, TeisuRec.SeiryokuShort[0]));
  EXPECT_TRUE(dialogs.Saw("1～255"));
  // a typed word is not stored and says nothing; a number with a point is refused with a word
  dialogs.Clear();
  // 25 is the period in the record as opened; both refused entries must leave it there.
  EXPECT_EQ("", Writes([&] { Type("VR", "abc"); }, 2104, 4, kAll, 25));
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_EQ("", Writes([&] { Type("VR", "1.5"); }, 2104, 4, kAll, 25));
  EXPECT_TRUE(dialogs.Saw("整数"));
  F()->ShowPage(PageShihyo2);
  dialogs.Clear();
  Type("MomentmEdit", "256");
  // 256 is the first number a byte cannot hold and would turn into 0 if it were cut down. The
  // period must still be 7, the value the record opened with.
  EXPECT_EQ(7, TeisuRec.MomentumPeriod[0]);
  EXPECT_TRUE(dialogs.Saw("1～255"));
}

}  // namespace
}  // namespace settings_test
