// Every way into a built window answers: after the program's registrations
// every navigator key has an opener, every chart command named in the code
// is in the chart's table, and every item of the spread chart's menu runs a
// command, opens a submenu, or is marked in the menu table as an item with no
// action. Nothing a user can press answers "この機能はまだ使えません。".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Navigator.h"
#include "chart/ChartCommands.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaMenu.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSrc = fs::path(VELMORA_SOURCE_DIR) / "src";

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The key names the navigator's header declares.
std::vector<std::string> DeclaredKeys(const std::string& header) {
  static const std::regex decl(R"re(^\s*NAV_KEY\(\s*(\w+)\s*,)re", std::regex::multiline);
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), decl); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The chart command names a source text runs by a literal name.
std::set<std::string> ChartCommandLiterals(const std::string& text) {
  static const std::regex run(R"re(\bChartCommandRun\(\s*"([^"]+)"\s*\))re");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), run); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// The spread chart command names a source text runs by a literal name.
std::set<std::string> SayaCommandLiterals(const std::string& text) {
  static const std::regex run(R"re(\b(?:Cmd|SayaChartCommandOrNotYet|SayaChartCommandDo)\(\s*"([^"]+)"\s*\))re");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), run); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

bool SayaCommandKnown(const std::string& name) {
  for (const SayaChartCommand& c : SayaChartCommands())
    if (name == c.name) return true;
  return false;
}

}  // namespace

TEST(House, TheReachCheckersSeeWhatTheyAreFor) {
  const std::string header =
      "#define NAV_KEY(Name, ...) x\n"
      "NAV_KEY(TitleDisp, void());\n"
      "  NAV_KEY(KityoDisp, void(int32_t a));  // a comment\n"
      "// NAV_KEY(NotAKey, void());\n";
  EXPECT_EQ(DeclaredKeys(header), (std::vector<std::string>{"TitleDisp", "KityoDisp"}));
  const std::string code =
      "ChartCommandRun(\"AshiStepLeft\");\n"
      "  if (x) ChartCommandRun( \"Day5QvzToggle\" );\n"
      "ChartCommandRun(name);\n";
  EXPECT_EQ(ChartCommandLiterals(code), (std::set<std::string>{"AshiStepLeft", "Day5QvzToggle"}));
  const std::string saya =
      "{'K', P::Normal, [] { Cmd(\"SayaNextDisp\"); }},\n"
      "SayaChartCommandOrNotYet(\"SayaListDisp\");\n"
      "if (!SayaChartCommandDo( \"SayaTekikakuSet\" )) x();\n"
      "SayaChartCommandDo(handler);\n";
  EXPECT_EQ(SayaCommandLiterals(saya), (std::set<std::string>{"SayaNextDisp", "SayaListDisp", "SayaTekikakuSet"}));
}

TEST(House, EveryNavigatorKeyIsRegisteredByAnArea) {
  RegisterAllWindows();
  const auto names = DeclaredKeys(ReadFile(kSrc / "app/Navigator.h"));
  ASSERT_GT(names.size(), 100u);
  std::string missing;
  for (const std::string& n : names)
    if (!nav::detail::RegisteredName(n.c_str())) missing += "  nav::" + n + "\n";
  EXPECT_TRUE(missing.empty()) << "keys that no area registers:\n" << missing;
}

TEST(House, EveryChartCommandNamedInTheCodeIsInTheTable) {
  RegisterAllWindows();
  std::string missing;
  for (const auto& e : fs::recursive_directory_iterator(kSrc)) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    for (const std::string& name : ChartCommandLiterals(ReadFile(e.path())))
      if (!ChartCommandRegistered(name))
        missing += "  " + fs::relative(e.path(), kSrc).string() + ": " + name + "\n";
  }
  EXPECT_TRUE(missing.empty()) << "chart commands run by name but never registered:\n" << missing;
}

TEST(House, EverySpreadChartCommandNamedInTheCodeIsInTheTable) {
  RegisterAllWindows();
  std::string missing;
  for (const auto& e : fs::recursive_directory_iterator(kSrc / "pairs")) {
    const auto ext = e.path().extension();
    if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    for (const std::string& name : SayaCommandLiterals(ReadFile(e.path())))
      if (!SayaCommandKnown(name)) missing += "  " + fs::relative(e.path(), kSrc).string() + ": " + name + "\n";
  }
  EXPECT_TRUE(missing.empty()) << "spread chart commands run by name but never in the table:\n" << missing;
}

TEST(House, EverySpreadMenuItemRunsACommandOrSaysItHasNone) {
  RegisterAllWindows();
  std::set<std::string> parents;
  for (const SayaMenuItem& i : SayaChartMenuItems())
    if (*i.parent) parents.insert(i.parent);
  std::string missing;
  for (const SayaMenuItem& i : SayaChartMenuItems()) {
    if (parents.count(i.name) || SayaMenuIsSubmenu(i.name)) continue;
    if (std::string(i.command) == "-") continue;  // the table's own word: no action
    if (!*i.caption) continue;                    // the empty item
    if (SayaCommandKnown(SayaMenuHandlerName(i.name))) continue;
    if (*i.command && SayaCommandKnown(i.command)) continue;
    missing += std::string("  ") + i.name + " (" + i.caption + ")\n";
  }
  EXPECT_TRUE(missing.empty()) << "spread menu items that would answer not-yet:\n" << missing;
}
