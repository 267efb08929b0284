// Every number box of the settings window takes what its indicator can draw
// with and no more: a value beyond the range is refused with the range in the
// message while the record keeps its value (a period of 99999 made a line
// vanish without a word).
#include "WindowFixture.h"

namespace settings_test {
namespace {

class Ranges : public WindowTest {};

std::string RangeMessage(const TeisuRange& r) {
  return std::to_string(r.lo) + "～" + std::to_string(r.hi) + "の範囲で入力して下さい。";
}

TEST_F(Ranges, EveryNumberBoxRefusesWhatItsIndicatorCannotUse) {
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  Open();
  int boxes = 0;
  for (const TeisuControlDef& d : TeisuControls()) {
    if (d.kind != TeisuCtlKind::Period) continue;
    SCOPED_TRACE(d.name);
    const auto range = TeisuFieldRange(d.name);
    ASSERT_TRUE(range) << "a number box without a range";
    F()->ShowPage(d.page);
    QLineEdit* box = E(d.name);
    ASSERT_TRUE(box);
    if (!box->isEnabled()) continue;
    ++boxes;
    const std::string before = RecordBytes();
    const size_t shown = dialogs.Shown().size();

    // beyond the top: refused at once, the box shows the stored value again
    const QString stored = box->text();
    Type(d.name, std::to_string(range->hi + 1));
    ASSERT_EQ(dialogs.Shown().size(), shown + 1);
    EXPECT_EQ(dialogs.Shown().back().text, RangeMessage(*range));
    EXPECT_EQ(box->text(), stored);
    EXPECT_EQ(RecordBytes(), before);

    // below the bottom: not stored while typing, refused when the typing ends
    Type(d.name, std::to_string(range->lo - 1));
    EXPECT_EQ(dialogs.Shown().size(), shown + 1);
    Finish(d.name);
    ASSERT_EQ(dialogs.Shown().size(), shown + 2);
    EXPECT_EQ(dialogs.Shown().back().text, RangeMessage(*range));
    EXPECT_EQ(RecordBytes(), before);
  }
  EXPECT_GT(boxes, 30);
}

TEST_F(Ranges, TheEndsOfARangeAreStored) {
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  Open();
  F()->ShowPage(PageShihyo1);
  const struct {
    const char* box;
    const char* text;
  } cases[] = {{"MVAMiddle", "1000"}, {"MVAMiddle", "1"}, {"RCIShort", "150"}, {"RCIShort", "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    const TeisuControlDef* d = TeisuControlFind(c.box);
    ASSERT_TRUE(d);
    const size_t shown = dialogs.Shown().size();
    Type(c.box, c.text);
    Finish(c.box);
    EXPECT_EQ(dialogs.Shown().size(), shown);
    bool found = false;
    for (int tab = 0; tab < 4 && !found; ++tab) {
      const int off = TeisuFieldOffset(*d, tab);
      found = off >= 0 && TeisuFieldGet(off, d->field.size) == static_cast<uint32_t>(std::stoi(c.text));
    }
    EXPECT_TRUE(found);
  }
}

// A period typed in full width, as the input method types it, is the same
// period; it used to be passed over without a word.
TEST_F(Ranges, APeriodTypedInFullWidthIsStored) {
  velmora_test::ScriptedDialogs dialogs;
  dialogs.AllowUnexpected(true);
  Open();
  F()->ShowPage(PageShihyo1);
  const struct {
    const char* box;
    const char* text;
    uint32_t stored;
  } cases[] = {{"MVAMiddle", "１０００", 1000}, {"MVAMiddle", "７７", 77}, {"RCIShort", "１５０", 150}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    const TeisuControlDef* d = TeisuControlFind(c.box);
    ASSERT_TRUE(d);
    const size_t shown = dialogs.Shown().size();
    Type(c.box, c.text);
    Finish(c.box);
    EXPECT_EQ(dialogs.Shown().size(), shown);
    bool found = false;
    for (int tab = 0; tab < 4 && !found; ++tab) {
      const int off = TeisuFieldOffset(*d, tab);
      found = off >= 0 && TeisuFieldGet(off, d->field.size) == c.stored;
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace settings_test
