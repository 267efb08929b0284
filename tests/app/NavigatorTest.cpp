// The navigator: openers by name, what a caller sees when one is missing, and
// the way back by opener tag.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/State.h"
#include "app/Navigator.h"

namespace {

struct Told {
  std::vector<std::string> lines;
  nav::Tell Tell() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
};

TEST(Navigator, AnOpenerRunsWithItsArgumentsOnceRegistered) {
  Told told;
  int mode = -1;
  EXPECT_FALSE(nav::Registered(nav::KabukaSyutokuSetteiDisp));
  EXPECT_FALSE(nav::Call(nav::KabukaSyutokuSetteiDisp, 1));
  nav::Register(nav::KabukaSyutokuSetteiDisp, [&](uint8_t m) { mode = m; });
  EXPECT_TRUE(nav::Open(nav::KabukaSyutokuSetteiDisp, told.Tell(), 1));
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(nav::Ready(nav::KabukaSyutokuSetteiDisp, told.Tell()));
  EXPECT_TRUE(told.lines.empty());

  std::string file, caption;
  nav::Register(nav::MemoFormOpen, [&](const std::string& f, const std::string& c) {
    file = f;
    caption = c;
  });
  EXPECT_TRUE(nav::Call(nav::MemoFormOpen, "a.mem", "ＨＥＬＰ"));
  EXPECT_EQ(file, "a.mem");
  EXPECT_EQ(caption, "ＨＥＬＰ");
}

// A window not built yet: one line for the caller, nothing run.
TEST(Navigator, AMissingOpenerTellsTheCallerOnce) {
  Told told;
  EXPECT_FALSE(nav::Open(nav::TamaChoOpen, told.Tell(), 1));
  EXPECT_FALSE(nav::Ready(nav::TeisuSetForm, told.Tell()));
  EXPECT_EQ(told.lines, (std::vector<std::string>{nav::NotAvailableText, nav::NotAvailableText}));
  EXPECT_FALSE(nav::Open(nav::TamaChoOpen, nullptr, 1));  // no window to tell: nothing
  EXPECT_EQ(nav::Ask(nav::SimKijituInput, 0), std::nullopt);
  nav::Register(nav::SimKijituInput, [](int32_t preset) { return preset + 5; });
  EXPECT_EQ(nav::Ask(nav::SimKijituInput, 990), 995);
}

TEST(Navigator, RegistrationsAreReplacedRemovedAndReset) {
  int first = 0, second = 0;
  nav::Register(nav::TitleDisp, [&] { ++first; });
  nav::Register(nav::TitleDisp, [&] { ++second; });
  nav::Call(nav::TitleDisp);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  nav::Unregister(nav::TitleDisp);
  EXPECT_FALSE(nav::Call(nav::TitleDisp));
  nav::Register(nav::TitleDisp, [&] { ++first; });
  app::ResetAllState();
  EXPECT_FALSE(nav::Registered(nav::TitleDisp));
}

// An opener may replace registrations, its own included, while it runs.
TEST(Navigator, AnOpenerMayReplaceItselfWhileItRuns) {
  int runs = 0;
  nav::Register(nav::ChartDisp, [&] {
    ++runs;
    nav::Register(nav::ChartDisp, [&] { runs += 10; });
  });
  nav::Call(nav::ChartDisp);
  nav::Call(nav::ChartDisp);
  EXPECT_EQ(runs, 11);
}

// A name asked for with another signature than it was registered with finds
// nothing (keys are declared once, so only the by-name layer can see it): the
// opener is never called through the wrong type, and the registration stays.
TEST(Navigator, ANameAskedWithAnotherSignatureFindsNothing) {
  int runs = 0;
  nav::Register(nav::TitleDisp, [&] { ++runs; });
  EXPECT_EQ(nav::detail::Get(nav::TitleDisp.name, typeid(void(int32_t))), nullptr);
  EXPECT_EQ(nav::detail::Get(nav::TitleDisp.name, typeid(int32_t())), nullptr);
  EXPECT_NE(nav::detail::Get(nav::TitleDisp.name, typeid(void())), nullptr);
  EXPECT_TRUE(nav::Registered(nav::TitleDisp));
  EXPECT_TRUE(nav::Call(nav::TitleDisp));
  EXPECT_EQ(runs, 1);
}

// The way back: the window the tag names, the title screen when it is not there.
TEST(Navigator, ReturnToTheOpenerOrTheTitleScreen) {
  std::vector<std::string> shown;
  nav::Register(nav::TitleDisp, [&] { shown.push_back("title"); });
  nav::Register(nav::ChartDisp, [&] { shown.push_back("chart"); });
  nav::Register(nav::TamaChoOpen, [&](int32_t) { shown.push_back("book"); });
  const struct {
    OpenerTag tag;
    const char* to;
  } cases[] = {{OpenerTag::None, "title"},      {OpenerTag::Title, "title"},     {OpenerTag::SayaTitle, "title"},
               {OpenerTag::Chart, "chart"},     {OpenerTag::TamaCho, "book"},    {OpenerTag::SayaChart, "title"},
               {OpenerTag::OrderForm, "title"}, {OpenerTag::ListSelct, "title"}, {OpenerTag::RtDaylyKabuka, ""}};
  for (const auto& c : cases) {
    shown.clear();
    nav::ReturnTo(c.tag);
    EXPECT_EQ(shown, c.to[0] ? std::vector<std::string>{c.to} : std::vector<std::string>{})
        << static_cast<int>(c.tag);
  }
}

}  // namespace
