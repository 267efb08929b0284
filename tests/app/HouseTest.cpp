// The house rules the compiler cannot see: the areas of src/ include each
// other in one direction only (core and windows counted by the area's
// folder), and navigator keys are made in the navigator's header alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// area -> included area -> the first include line that makes the edge
using AreaGraph = std::map<std::string, std::map<std::string, std::string>>;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
  }
  return files;
}

// Adds the edges of one file of `area`: includes of another area's folder.
void AddIncludes(AreaGraph& g, const std::string& area, const std::string& where, const std::string& text,
                 const std::set<std::string>& areas) {
  static const std::regex include(R"re(^[ \t]*#[ \t]*include[ \t]*"([^"/]+)/[^"]*")re");
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::smatch m;
    if (!std::regex_search(line, m, include)) continue;
    const std::string to = m[1];
    if (to == area || !areas.count(to)) continue;
    g[area].emplace(to, where + ":" + std::to_string(n) + ": " + line);
  }
}

// A cycle of areas as "a -> b -> a" with the include line of each step; "" when none.
std::string FindCycle(const AreaGraph& g) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::string found;
  std::function<bool(const std::string&)> visit = [&](const std::string& a) {
    state[a] = 1;
    path.push_back(a);
    auto it = g.find(a);
    if (it != g.end()) {
      for (const auto& [to, line] : it->second) {
        if (state[to] == 1) {
          auto from = std::find(path.begin(), path.end(), to);
          std::string text;
          for (auto p = from; p != path.end(); ++p) {
            const std::string& next = (p + 1 == path.end()) ? to : *(p + 1);
            text += *p + " -> " + next + "   (" + g.at(*p).at(next) + ")\n";
          }
          found = text;
          return true;
        }
        if (state[to] == 0 && visit(to)) return true;
      }
    }
    path.pop_back();
    state[a] = 2;
    return false;
  };
  for (const auto& [a, edges] : g)
    if (state[a] == 0 && visit(a)) return found;
  return "";
}

// Lines that make a navigator key out of a text or a runtime name, or reach
// for the header's own key maker.
std::vector<std::string> StringKeyLines(const std::string& text) {
  static const std::regex braced(R"re(\bKey\s*<[^;{}]*?>\s*\{\s*[^}\s])re");
  static const std::regex maker(R"re(\bKeyDecl\b)re");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (std::regex_search(line, braced) || std::regex_search(line, maker)) lines.push_back(line);
  return lines;
}

// Lines of a core file that open a dialog themselves instead of asking
// through the Asker their window gives them.
std::vector<std::string> DialogLines(const std::string& text) {
  static const std::regex include(R"re(^[ \t]*#[ \t]*include[ \t]*"platform/(Dialogs|ServiceAsker)\.h")re");
  static const std::regex call(
      R"re(\b(Dialogs\s*\(\s*\)|ShowMessage\s*\(|ShowWarning\s*\(|AskYesNo\s*\(|TheServiceAsker\s*\(|RunCommand\s*\())re");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::string code = line.substr(0, line.find("//"));
    if (std::regex_search(line, include) || std::regex_search(code, call)) lines.push_back(line);
  }
  return lines;
}

// Lines that throw (comments aside).
std::vector<std::string> ThrowLines(const std::string& text) {
  static const std::regex thrown(R"re(\bthrow\b)re");
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (std::regex_search(line.substr(0, line.find("//")), thrown)) lines.push_back(line);
  return lines;
}

const fs::path kRoot = fs::path(VELMORA_SOURCE_DIR);

TEST(House, TheCheckersSeeWhatTheyAreFor) {
  const std::set<std::string> areas = {"chart", "lists", "frame"};
  AreaGraph g;
  AddIncludes(g, "chart", "c.cpp", "#include \"chart/A.h\"\n#include \"lists/B.h\"\n#include <vector>\n", areas);
  AddIncludes(g, "lists", "l.cpp", "#include \"frame/C.h\"\n", areas);
  EXPECT_EQ(FindCycle(g), "");
  AddIncludes(g, "frame", "ui/f.cpp", "  #  include \"chart/ui/D.h\"\n", areas);
  const std::string cycle = FindCycle(g);
  EXPECT_NE(cycle.find("chart -> lists"), std::string::npos) << cycle;
  EXPECT_NE(cycle.find("frame -> chart   (ui/f.cpp:1:"), std::string::npos) << cycle;

  const struct {
    const char* line;
    bool flagged;
  } keys[] = {
      {R"(nav::Open(nav::Key<void()>{"SayaPrevDisp"}, tell);)", true},
      {R"(return nav::Ask(nav::Key<bool()>{name});)", true},
      {R"(nav::Key < void(const std::string&) > { "SayaListMove" })", true},
      {R"(auto k = nav::detail::KeyDecl::Make<void()>("X");)", true},
      {R"(void Run(nav::Key<void()> key) { nav::Open(key, ChartTell); })", false},
      {R"(for (nav::Key<bool()> n : {nav::UpMeigaraListMake}) Maker(n);)", false},
      {R"(std::optional<bool> ListMake(ListMaker maker) { return nav::Ask(maker); })", false},
  };
  for (const auto& k : keys) EXPECT_EQ(!StringKeyLines(k.line).empty(), k.flagged) << k.line;

  const struct {
    const char* line;
    bool dialog;
    bool thrown;
  } errs[] = {
      {R"(#include "platform/Dialogs.h")", true, false},
      {R"(  #  include "platform/ServiceAsker.h")", true, false},
      {R"(    platform::ShowMessage("銘柄無し");)", true, false},
      {R"(  if (platform::Dialogs().InputBox("a", "b", c).empty()) return;)", true, false},
      {R"(  ask.Inform("銘柄無し");  // was ShowMessage("銘柄無し"))", false, false},
      {R"(#include "platform/Asker.h")", false, false},
      {R"(  if (!ok) throw std::runtime_error("x");)", false, true},
      {R"(  return st;  // never throw here)", false, false},
  };
  for (const auto& e : errs) {
    EXPECT_EQ(!DialogLines(e.line).empty(), e.dialog) << e.line;
    EXPECT_EQ(!ThrowLines(e.line).empty(), e.thrown) << e.line;
  }
}

// src/<area> -> src/<other> -> ... -> src/<area> is refused, windows included.
TEST(House, NoIncludeCycleBetweenAreas) {
  std::set<std::string> areas;
  for (const auto& e : fs::directory_iterator(kRoot / "src"))
    if (e.is_directory()) areas.insert(e.path().filename().string());
  ASSERT_GT(areas.size(), 8u);
  AreaGraph g;
  for (const auto& f : SourceFiles(kRoot / "src")) {
    const fs::path rel = fs::relative(f, kRoot / "src");
    AddIncludes(g, rel.begin()->string(), rel.generic_string(), ReadFile(f), areas);
  }
  EXPECT_EQ(FindCycle(g), "") << "areas include each other in a cycle";
  // the navigator and the shared kinds are at the bottom
  EXPECT_FALSE(g.count("app")) << g["app"].begin()->second;
}

// A key is declared once, typed, in the navigator's header; nowhere else is one
// built from a text or a runtime name (the tests included).
TEST(House, KeysAreMadeOnlyInTheNavigatorHeader) {
  const fs::path header = kRoot / "src" / "app" / "Navigator.h";
  int files = 0;
  for (const char* dir : {"src", "tests", "bench", "tools"}) {
    if (!fs::exists(kRoot / dir)) continue;
    for (const auto& f : SourceFiles(kRoot / dir)) {
      if (fs::equivalent(f, header) || f.filename() == "HouseTest.cpp") continue;
      ++files;
      for (const auto& line : StringKeyLines(ReadFile(f)))
        ADD_FAILURE() << fs::relative(f, kRoot).generic_string() << ": a key made outside the navigator: " << line;
    }
  }
  EXPECT_GT(files, 100);
  EXPECT_FALSE(StringKeyLines(ReadFile(header)).empty());  // the header does make them
}

// The core asks through an Asker and opens no dialog itself: only the
// platform and the windows (ui/ folders) reach the dialog service.
TEST(House, TheCoreOpensNoDialog) {
  int files = 0;
  for (const auto& f : SourceFiles(kRoot / "src")) {
    const std::string rel = fs::relative(f, kRoot / "src").generic_string();
    if (rel.rfind("platform/", 0) == 0 || rel.find("/ui/") != std::string::npos) continue;
    ++files;
    for (const auto& line : DialogLines(ReadFile(f))) ADD_FAILURE() << "src/" << rel << ": a dialog in the core: " << line;
  }
  EXPECT_GT(files, 100);
}

// Failures travel as Status and Result above the platform; nothing throws there.
TEST(House, NothingThrowsAboveThePlatform) {
  for (const auto& f : SourceFiles(kRoot / "src")) {
    const std::string rel = fs::relative(f, kRoot / "src").generic_string();
    if (rel.rfind("platform/", 0) == 0) continue;
    for (const auto& line : ThrowLines(ReadFile(f))) ADD_FAILURE() << "src/" << rel << ": throws: " << line;
  }
}

}  // namespace
