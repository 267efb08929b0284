// The screening panel's condition boxes take what their prompts read as a
// number: full-width digits are the same figure; a text that is no number is
// refused by name and the box keeps its figure (the run used to read it as 0).
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ScriptedDialogs.h"
#include "app/AppState.h"
#include "store/Saya_IO.h"
#include "pairs/ui/SayaSentakuFace.h"

namespace {

TEST(SayaSentakuPanelBoxes, ThePromptsReadNumbersStrictly) {
  app::ResetAllState();
  TSayaSentakuPanel panel(nullptr);
  struct Case {
    const char* box;
    const char* typed;
    const char* shown;  // the box afterwards
    bool told;
  };
  const Case cases[] = {
      {"EditYamaTaniNbr", "１０", "10", false}, {"EditYamaTaniNbr", "1O", "10", true},
      {"EditYamaTaniNbr", "1.5", "10", true},  {"EditMinRatio", "１．５", "1.5", false},
      {"EditMinRatio", "1,5", "1.5", true},    {"EditJikaSougaku", "２，５００", "2,500", false},
      {"EditJikaSougaku", "25OO", "2,500", true}, {"EditSayaSaHi", "２０", "20", false},
      {"EditSayaSaHi", "2O", "20", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.typed);
    QLineEdit* e = panel.Edits[c.box];
    ASSERT_TRUE(e);
    e->setEnabled(true);
    velmora_test::ScriptedDialogs d;
    d.Input(c.typed);
    ASSERT_TRUE(panel.Click(c.box));
    EXPECT_EQ(c.shown, e->text().toStdString());
    EXPECT_EQ(c.told, d.Saw(std::string("「") + c.typed + "」"));
  }
  EXPECT_EQ(20, SayaTeisu.SayaRangeRatioMax);
  app::ResetAllState();
}

}  // namespace
