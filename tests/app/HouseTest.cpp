// The house rules the compiler cannot see: the areas of src/ include each
// other in one direction only (core and windows counted by the area's
// folder), the units inside an area include each other in no circle, no
// function runs on for 200 lines, navigator keys are made in the
// navigator's header alone, and the stores' writes find their records
// through the subject handed to them, not through shared current state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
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

// The areas from the bottom up: an area includes areas of lower steps only
// (the areas of one step include none of each other). README's "Layout"
// shows the same order.
const std::vector<std::vector<std::string>> kAreaOrder = {
    {"app"},      {"platform"}, {"util"},  {"store"}, {"frame"}, {"chart"}, {"book", "prices", "print", "results"},
    {"settings"}, {"lists"},    {"trade"}, {"pairs"},
};

// Includes against the order (to an area of the same or a higher step), and
// areas the order does not place.
std::vector<std::string> OrderBreaks(const AreaGraph& g, const std::vector<std::vector<std::string>>& order,
                                     const std::set<std::string>& areas) {
  std::map<std::string, size_t> step;
  for (size_t i = 0; i < order.size(); ++i)
    for (const auto& a : order[i]) step[a] = i;
  std::vector<std::string> breaks;
  for (const auto& a : areas)
    if (!step.count(a)) breaks.push_back(a + ": an area with no place in the order");
  for (const auto& [from, edges] : g)
    for (const auto& [to, line] : edges)
      if (step.count(from) && step.count(to) && step[to] >= step[from])
        breaks.push_back(from + " -> " + to + " goes up the order   (" + line + ")");
  return breaks;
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

// ---- circles of units inside an area

// Files by their path under src/ ("lists/ListMenu.cpp") -> text.
using SourceTree = std::map<std::string, std::string>;

// The unit of a file: its path under src/ without the extension, so a .cpp
// and its .h are one unit.
std::string UnitOf(const std::string& rel) { return rel.substr(0, rel.rfind('.')); }
std::string AreaOf(const std::string& unit) { return unit.substr(0, unit.find('/')); }

// The units a text includes: every #include "X.h" (X a path under src/).
std::set<std::string> IncludedUnits(const std::string& text) {
  std::set<std::string> out;
  const std::string word = "#include";
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    size_t i = at + word.size();
    const size_t blank = i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == blank || i >= text.size() || text[i] != '"') continue;
    const size_t close = text.find('"', i + 1);
    if (close == std::string::npos) break;
    const std::string name = text.substr(i + 1, close - i - 1);
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) out.insert(name.substr(0, name.size() - 2));
  }
  return out;
}

// Every circle of units: a set of two or more units that reach each other
// through includes of units of their own top-level area (src/chart and
// src/chart/ui are one area). Each circle's units in order; larger circles first.
std::vector<std::vector<std::string>> UnitCircles(const SourceTree& tree) {
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& [rel, text] : tree) edges[UnitOf(rel)];
  for (const auto& [rel, text] : tree) {
    const std::string u = UnitOf(rel);
    for (const std::string& v : IncludedUnits(text))
      if (v != u && edges.count(v) && AreaOf(v) == AreaOf(u)) edges[u].insert(v);
  }
  // Tarjan's strongly connected components.
  std::map<std::string, int> index, low;
  std::set<std::string> onStack;
  std::vector<std::string> stack;
  std::vector<std::vector<std::string>> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const std::string& w : edges[v]) {
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    if (low[v] != index[v]) return;
    std::vector<std::string> c;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      c.push_back(w);
    } while (w != v);
    if (c.size() < 2) return;
    std::sort(c.begin(), c.end());
    circles.push_back(std::move(c));
  };
  for (const auto& [u, to] : edges)
    if (!index.count(u)) visit(u);
  std::stable_sort(circles.begin(), circles.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return circles;
}

std::string Joined(const std::vector<std::string>& units) {
  std::string s;
  for (const auto& u : units) s += (s.empty() ? "" : " ") + u;
  return s;
}

// ---- long functions

// The text with comments, string and character literals (raw strings too)
// blanked out; line breaks stay where they were, so lines still count.
std::string CodeOnly(const std::string& src) {
  std::string out = src;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  const size_t n = src.size();
  size_t i = 0;
  while (i < n) {
    const char c = src[i];
    if (src.compare(i, 2, "//") == 0) {
      const size_t j = std::min(src.find('\n', i), n);
      blank(i, j);
      i = j;
    } else if (src.compare(i, 2, "/*") == 0) {
      const size_t e = src.find("*/", i + 2);
      const size_t j = e == std::string::npos ? n : e + 2;
      blank(i, j);
      i = j;
    } else if (c == 'R' && i + 1 < n && src[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(src[i - 1])) || src[i - 1] == '_') ||
                src[i - 1] == '8' || src[i - 1] == 'u' || src[i - 1] == 'U' || src[i - 1] == 'L')) {
      const size_t open = src.find('(', i + 2);
      const std::string end = ")" + src.substr(i + 2, open == std::string::npos ? 0 : open - i - 2) + "\"";
      const size_t e = open == std::string::npos ? std::string::npos : src.find(end, open);
      const size_t j = e == std::string::npos ? n : e + end.size();
      blank(i, j);
      i = j;
    } else if (c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])) && i + 1 < n &&
               std::isxdigit(static_cast<unsigned char>(src[i + 1]))) {
      ++i;  // a digit separator (1'000)
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < n && src[j] != c && src[j] != '\n') j += src[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, n);
      blank(i, j);
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

struct FunctionSpan {
  std::string name;
  int line = 0;   // the line of its name (1-based)
  int lines = 0;  // from that line to its closing brace
};

// The text before a brace ends as a function's signature does: in ")",
// maybe followed by qualifiers or a trailing return type (a constructor's
// initializer list ends in ")" too).
bool EndsLikeSignature(std::string h) {
  static const char* const kQualifiers[] = {"const", "override", "noexcept", "final", "mutable", "volatile"};
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (bool cut = true; cut;) {
    h.erase(h.find_last_not_of(" \t\r\n") + 1);
    cut = false;
    for (const char* q : kQualifiers) {
      const size_t len = std::strlen(q);
      if (h.size() >= len && h.compare(h.size() - len, len, q) == 0 &&
          (h.size() == len || !isWord(h[h.size() - len - 1]))) {
        h.erase(h.size() - len);
        cut = true;
        break;
      }
    }
    if (!cut && !h.empty() && h.back() == '&') {
      h.pop_back();
      cut = true;
    }
    const size_t arrow = h.rfind("->");
    if (!cut && arrow != std::string::npos && arrow + 2 < h.size() &&
        h.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_:<>,*& \t\r\n",
                            arrow + 2) == std::string::npos) {
      h.erase(arrow);
      cut = true;
    }
  }
  return !h.empty() && h.back() == ')';
}

// The functions of a source text (free functions, members, constructors and
// lambdas outside a function): a body is a brace after ")" (and its
// qualifiers or initializer list) that no if, for, while, switch or catch
// opens. Crude, but braces in comments and literals do not fool it.
std::vector<FunctionSpan> Functions(const std::string& text) {
  static const std::regex control(R"re(\b(if|for|while|switch|catch)\s*\([^;{}]*\)\s*$)re");
  static const std::regex named(R"re(([~\w:]+)\s*\()re");
  const std::string code = CodeOnly(text);
  std::vector<int> lineAt(code.size() + 1, 1);
  for (size_t k = 0; k < code.size(); ++k) lineAt[k + 1] = lineAt[k] + (code[k] == '\n');
  struct Open {
    bool fn;
    size_t nameAt;
    std::string name;
  };
  std::vector<Open> open;
  std::vector<FunctionSpan> out;
  int inFunction = 0;
  size_t stmt = 0;  // where the text before the brace starts (after the last ; { or })
  for (size_t k = 0; k < code.size(); ++k) {
    const char c = code[k];
    if (c == '{') {
      Open o{false, 0, ""};
      if (inFunction == 0) {
        std::string head = code.substr(stmt, k - stmt);
        head.erase(head.find_last_not_of(" \t\r\n") + 1);
        // A trailing return type or qualifiers; the initializer list of a constructor ends in ")" too.
        const size_t window = head.size() > 600 ? head.size() - 600 : 0;
        const std::string last = head.substr(window);
        if (EndsLikeSignature(last) && !std::regex_search(last, control)) {
          std::smatch m;
          o = std::regex_search(head, m, named) ? Open{true, stmt + static_cast<size_t>(m.position(1)), m[1]}
                                                : Open{true, k, "(lambda)"};
        }
      }
      if (o.fn) ++inFunction;
      open.push_back(o);
      stmt = k + 1;
    } else if (c == '}') {
      if (!open.empty()) {
        const Open o = open.back();
        open.pop_back();
        if (o.fn) {
          --inFunction;
          out.push_back({o.name, lineAt[o.nameAt], lineAt[k] - lineAt[o.nameAt] + 1});
        }
      }
      stmt = k + 1;
    } else if (c == ';') {
      stmt = k + 1;
    }
  }
  return out;
}

// ---- writes and their subject

// A function's body as code (comments and literals blanked), line by line.
struct Body {
  std::string name;
  int line = 0;
  std::vector<std::string> lines;
  std::string Joined() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
};

std::vector<Body> Bodies(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(CodeOnly(text));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<Body> out;
  for (const auto& f : Functions(text)) {
    Body b{f.name, f.line, {}};
    for (int k = f.line; k < f.line + f.lines && k <= static_cast<int>(lines.size()); ++k) b.lines.push_back(lines[k - 1]);
    out.push_back(std::move(b));
  }
  return out;
}

std::string Stripped(const std::string& l) {
  const size_t a = l.find_first_not_of(" \t");
  return a == std::string::npos ? std::string() : l.substr(a);
}

// Shared current state: the list position, the current stock, the current
// pair and the account in hand. Setting one is not reading it.
const std::regex kSharedRead(
    R"re(\b(CurMeigaraIndex|CurMeigaraCode|CurMeigaraSlot|CurSayaIndex|CurAccountNo)\b(?!\s*=[^=]))re");

// The names a body binds to shared current state (a copy of the list
// position, the stock's code at it, a reference to its entry), and the names
// bound to those in turn. A value a function call makes is the function's
// (the free account found from the one in hand is not the one in hand).
std::set<std::string> NamesBoundToSharedState(const std::vector<std::string>& lines) {
  static const std::regex bound(R"re(\b(\w+)\s*(?:=(?!=)|\{)\s*([^;]*))re");
  static const std::regex call(R"re(\w\s*\()re");
  std::set<std::string> names;
  std::regex named;
  auto reads = [&](const std::string& value) {
    return !std::regex_search(value, call) &&
           (std::regex_search(value, kSharedRead) || (!names.empty() && std::regex_search(value, named)));
  };
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& l : lines)
      for (auto it = std::sregex_iterator(l.begin(), l.end(), bound); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (names.count(name) || std::regex_match(name, kSharedRead) || !reads((*it)[2])) continue;
        names.insert(name);
        std::string alternatives;
        for (const auto& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
        named = std::regex(R"re(\b()re" + alternatives + R"re()\b)re");
        grew = true;
      }
  }
  return names;
}

// Whether a piece of a body reads shared current state, itself or through one
// of the names bound to it.
bool ReadsSharedState(const std::string& piece, const std::set<std::string>& bound) {
  if (std::regex_search(piece, kSharedRead)) return true;
  static const std::regex word(R"re(\w+)re");
  for (auto it = std::sregex_iterator(piece.begin(), piece.end(), word); it != std::sregex_iterator(); ++it)
    if (bound.count((*it)[0])) return true;
  return false;
}

// The lines of every function of a text (whatever its name) that read shared
// current state, as "function: line".
std::vector<std::string> SharedStateReads(const std::string& text) {
  std::vector<std::string> out;
  for (const Body& b : Bodies(text))
    for (const auto& l : b.lines)
      if (std::regex_search(l, kSharedRead)) out.push_back(b.name + ": " + Stripped(l));
  return out;
}

// The stores' files outside src/store/: where one record, one pair, one book,
// some lines or the master list are written. CMakeLists.txt builds the same
// files (and src/store/) out of reach of the list position.
const std::set<std::string> kStoreFilesElsewhere = {"book/TamaStore.cpp", "book/TamaBookFile.cpp",
                                                    "lists/MasterList.cpp"};

// The stores' files.
bool StoreFile(const std::string& rel) { return rel.rfind("store/", 0) == 0 || kStoreFilesElsewhere.count(rel); }

// The list position (which entry of the current list is shown), read.
const std::regex kListPositionRead(R"re(\b(CurMeigaraIndex|ReturnMeigaraIndex|ListPositionState)\b(?!\s*=[^=]))re");

// The free functions of a text that read the list position: helpers a store
// must not call.
std::set<std::string> ListPositionReaders(const std::string& text) {
  std::set<std::string> out;
  for (const Body& b : Bodies(text))
    if (b.name.find(':') == std::string::npos && b.name != "(lambda)" &&
        std::regex_search(b.Joined(), kListPositionRead))
      out.insert(b.name);
  return out;
}

// The lines of a text's functions that call one of `names`, as "function: line".
std::vector<std::string> CallsOf(const std::string& text, const std::set<std::string>& names) {
  std::vector<std::string> out;
  if (names.empty()) return out;
  std::string alternatives;
  for (const auto& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
  const std::regex call(R"re((?:^|[^\w.>:]|::)()re" + alternatives + R"re()\s*\()re");
  for (const Body& b : Bodies(text))
    for (const auto& l : b.lines)
      if (std::regex_search(l, call)) out.push_back(b.name + ": " + Stripped(l));
  return out;
}

// Functions a source file declares but does not define (at file scope or
// inside a function), and whatever it declares extern: a way around the
// headers, and so around the area order and the build, to a function or a
// value of another file. A source file reaches another's through its header.
std::vector<std::string> ForeignDeclarations(const std::string& text) {
  static const std::regex decl(
      R"re([;{}]\s*(?:(?:static|inline)\s+)*((?:const\s+)?[A-Za-z_][\w:<>,]*(?:\s*[*&]+\s*|\s+))(\w+)\s*\(([^;{}()]*)\)\s*(?:const\s*)?(?:noexcept\s*)?;)re");
  static const std::set<std::string> notTypes = {"return", "co_return", "throw",  "delete",   "else",
                                                 "case",   "goto",      "new",    "co_await", "co_yield",
                                                 "using",  "typedef",   "friend", "operator", "virtual"};
  static const std::regex externDecl(R"re(\bextern\b(?!\s*"C"))re");
  std::set<std::string> defined;
  for (const auto& f : Functions(text)) {
    const size_t colon = f.name.rfind(':');
    defined.insert(colon == std::string::npos ? f.name : f.name.substr(colon + 1));
  }
  std::vector<std::string> out;
  // each declaration starts after a ; { or }, a preprocessor line ends one
  std::string code;
  {
    std::istringstream in(CodeOnly(text));
    for (std::string l; std::getline(in, l);) code += (Stripped(l).rfind('#', 0) == 0 ? ";" : l) + "\n";
    code = ";" + code;
  }
  for (auto it = std::sregex_iterator(code.begin(), code.end(), decl); it != std::sregex_iterator(); ++it) {
    std::string type = (*it)[1];
    type.erase(type.find_last_not_of(" \t\r\n*&") + 1);
    const std::string name = (*it)[2], params = (*it)[3];
    if (notTypes.count(type) || defined.count(name)) continue;
    // a variable made with arguments takes values, not parameters: a parameter
    // list is empty, void, or names a type and a parameter ("int32_t code")
    static const std::regex parameters(R"re(^\s*(void)?\s*$|[\w>]\s*[*&]*\s+[*&]*\w+\s*(,|=|$))re");
    static const std::regex made(R"re(\bnew\b)re");
    if (!std::regex_search(params, parameters) || std::regex_search(params, made)) continue;
    out.push_back(Stripped(type) + " " + name + "(" + params + ")");
  }
  std::istringstream in(code);
  for (std::string l; std::getline(in, l);)
    if (std::regex_search(l, externDecl)) out.push_back(Stripped(l));
  return out;
}

// The functions of the stores that read shared current state, each for what
// it shows: a loader choosing what a window shows next. None of them writes.
const std::map<std::string, std::string> kStoreDisplayReaders = {
    {"store/Saya_IO.cpp ListLoad",
     "a pair list read puts the current pair on its first row when none is chosen: what the spread chart shows "
     "first"},
    {"store/Saya_IO.cpp SayaPairKeep::Take",
     "keeps the current pair over a sort or a thinning of the list, so that the spread chart shows it again"},
    {"book/TamaStore.cpp TamaLoad", "reads the book of the account in hand: what the book windows show"},
};

// The names of the writes by code alone, as store/RecordWrites.h declares them.
std::set<std::string> PrivateWriteNames(const std::string& header) {
  static const std::regex decl(R"re(\bStatus\s+(\w+)\s*\()re");
  std::set<std::string> names;
  const std::string code = CodeOnly(header);
  for (auto it = std::sregex_iterator(code.begin(), code.end(), decl); it != std::sregex_iterator(); ++it)
    names.insert((*it)[1]);
  return names;
}

// Declarations (or definitions) of one of `names` that take no subject: a
// write by code alone made reachable again outside the stores.
std::vector<std::string> PrivateWriteDeclarations(const std::string& text, const std::set<std::string>& names) {
  static const std::regex decl(R"re(\bStatus\s+(?:::)?(\w+)\s*\(([^()]*)\)\s*(?:const\s*)?[;{])re");
  std::vector<std::string> out;
  const std::string code = CodeOnly(text);
  for (auto it = std::sregex_iterator(code.begin(), code.end(), decl); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[1], params = (*it)[2];
    if (names.count(name) && params.find("WriteSubject") == std::string::npos)
      out.push_back(name + "(" + params + ")");
  }
  return out;
}

// The functions that make a holder of their own, fill it and hand its
// subject to a call: a subject filled at the write from the record being
// written, which then checks nothing. A window hands what it was filled for;
// a run names each stock it walks with store::RunStockSubject; a write that
// goes with a pair's takes store::PairLegSubject of the pair filled.
std::vector<std::string> FillsAtTheWrite(const std::string& text) {
  static const std::regex local(R"re(\bSubjectHolder\s+(\w+)\s*[;{(])re");
  static const std::regex fromShared(
      R"re(((?:\.|->)\s*Fill(?:Stock|Pair|Account|Lines|Text|List)|\b\w+Fill)\s*\(([^;]*))re");
  static const std::regex anyHanded(R"re([(,]\s*[\w.>-]+\s*(?:\.|->)\s*Subject\s*\(\s*\)\s*[,)])re");
  std::vector<std::string> out;
  for (const Body& b : Bodies(text)) {
    const std::string body = b.Joined();
    // any holder filled from shared current state where a subject is handed
    // on, directly or through a name bound to it
    if (std::regex_search(body, anyHanded)) {
      const std::set<std::string> bound = NamesBoundToSharedState(b.lines);
      for (const auto& l : b.lines) {
        std::smatch m;
        if (std::regex_search(l, m, fromShared) && ReadsSharedState(m[2], bound))
          out.push_back(b.name + ": " + Stripped(l));
      }
    }
    for (auto it = std::sregex_iterator(body.begin(), body.end(), local); it != std::sregex_iterator(); ++it) {
      const std::string h = (*it)[1];
      const std::regex filled(R"re(\b)re" + h + R"re(\s*\.\s*Fill(?:Stock|Pair|Account|Lines|Text|List)\s*\(|\b\w+Fill\s*\(\s*)re" +
                              h + R"re(\s*[,)])re");
      const std::regex handed(R"re([(,]\s*)re" + h + R"re(\s*\.\s*Subject\s*\(\s*\)\s*[,)])re");
      if (std::regex_search(body, filled) && std::regex_search(body, handed)) out.push_back(b.name + ": " + h);
    }
  }
  return out;
}

// The subjects a run makes for itself (its list, each stock it walks, the
// book it makes): the lines that make one from shared current state (or a
// name bound to it).
std::vector<std::string> RunSubjectsFromSharedState(const std::string& text) {
  static const std::regex made(R"re(\b(WholeListSubject|RunStockSubject|RunBookSubject)\s*\(([^;]*))re");
  std::vector<std::string> out;
  for (const Body& b : Bodies(text)) {
    const std::set<std::string> bound = NamesBoundToSharedState(b.lines);
    for (const auto& l : b.lines) {
      std::smatch m;
      if (std::regex_search(l, m, made) && ReadsSharedState(m[2], bound)) out.push_back(b.name + ": " + Stripped(l));
    }
  }
  return out;
}

// Lines of a window that fill a subject holder themselves: a window fills
// through its area's core, which says what its rows are for.
std::vector<std::string> WindowFillLines(const std::string& text) {
  static const std::regex fill(R"re((?:\.|->)\s*Fill(?:Stock|Pair|Account|Lines|Text|List)\s*\()re");
  static const std::regex run(R"re(\b(WholeListSubject|RunStockSubject|RunBookSubject)\s*\()re");
  std::vector<std::string> out;
  std::istringstream in(CodeOnly(text));
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (++n, std::regex_search(l, fill) || std::regex_search(l, run))
      out.push_back(std::to_string(n) + ": " + Stripped(l));
  return out;
}

constexpr int kLongFunction = 200;  // lines

const fs::path kRoot = fs::path(VELMORA_SOURCE_DIR);

// src/ as the rules on units and functions see it, read once.
const SourceTree& Sources() {
  static const SourceTree tree = [] {
    SourceTree t;
    for (const auto& f : SourceFiles(kRoot / "src")) t[fs::relative(f, kRoot / "src").generic_string()] = ReadFile(f);
    return t;
  }();
  return tree;
}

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
  const std::vector<std::vector<std::string>> order = {{"frame"}, {"lists"}, {"chart"}};
  EXPECT_EQ(OrderBreaks(g, order, areas),
            std::vector<std::string>{"frame -> chart goes up the order   (ui/f.cpp:1:   #  include \"chart/ui/D.h\")"});
  EXPECT_EQ(OrderBreaks(g, {{"frame"}, {"chart", "lists"}}, areas).size(), 2u);  // one step, and frame -> chart
  EXPECT_EQ(OrderBreaks(AreaGraph{}, {{"frame"}}, {"frame", "lists"}),
            std::vector<std::string>{"lists: an area with no place in the order"});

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

// The circle checker on small trees (path under src/ -> text).
TEST(House, TheCircleCheckerCountsUnitsInsideAnArea) {
  const struct {
    const char* what;
    SourceTree tree;
    std::vector<std::string> circles;  // each circle's units, larger circles first
  } cases[] = {
      {"two units",
       {{"lists/A.cpp", "#include \"lists/A.h\"\n#include \"lists/B.h\"\n"},
        {"lists/A.h", ""},
        {"lists/B.h", "#include <string>\n#include \"lists/A.h\"\n"}},
       {"lists/A lists/B"}},
      {"a longer circle through the area's windows",
       {{"chart/A.cpp", "#include \"chart/B.h\"\n"},
        {"chart/B.h", "  #include \"chart/ui/C.h\"\n"},
        {"chart/ui/C.cpp", "#include \"chart/ui/C.h\"\n#include \"chart/A.h\"\n"},
        {"chart/ui/C.h", ""},
        {"chart/D.cpp", "#include \"chart/A.h\"\n"}},
       {"chart/A chart/B chart/ui/C"}},
      {"a .cpp and its .h are one unit",
       {{"book/X.cpp", "#include \"book/X.h\"\n"}, {"book/X.h", "#include \"book/Y.h\"\n"}, {"book/Y.h", ""}},
       {}},
      {"the .cpp's includes are its unit's",
       {{"book/X.h", "#include \"book/Y.h\"\n"}, {"book/Y.h", ""}, {"book/Y.cpp", "#include \"book/X.h\"\n"}},
       {"book/X book/Y"}},
      {"a commented-out include counts too: delete it",
       {{"pairs/P.cpp", "#include \"pairs/Q.h\"\n"}, {"pairs/Q.h", "// #include \"pairs/P.h\"\n"}},
       {"pairs/P pairs/Q"}},
      {"another area's unit is not counted",
       {{"lists/A.cpp", "#include \"chart/B.h\"\n"}, {"chart/B.cpp", "#include \"lists/A.h\"\n"}},
       {}},
      {"a header of no unit is not counted",
       {{"lists/A.cpp", "#include \"lists/Gone.h\"\n#include \"A.h\"\n"}, {"lists/Gone.cpp", ""}},
       {}},
      {"two circles, the larger first",
       {{"prices/A.h", "#include \"prices/B.h\""},
        {"prices/B.h", "#include \"prices/A.h\""},
        {"prices/C.h", "#include \"prices/D.h\""},
        {"prices/D.h", "#include \"prices/E.h\""},
        {"prices/E.h", "#include \"prices/C.h\""}},
       {"prices/C prices/D prices/E", "prices/A prices/B"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (const auto& circle : UnitCircles(c.tree)) found.push_back(Joined(circle));
    EXPECT_EQ(found, c.circles) << c.what;
  }
}

// The function counter on small texts: name, first line and length of each body.
TEST(House, TheFunctionCounterFindsBodiesAndTheirLength) {
  std::string longOne = "int Long(int a) {\n";
  for (int i = 0; i < 250; ++i) longOne += "  a += 1;\n";
  longOne += "  return a;\n}\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> functions;  // "name line lines"
  } cases[] = {
      {"a plain function", "\nvoid F() {\n  G();\n}\n", {"F 2 3"}},
      {"a long one", longOne, {"Long 1 253"}},
      {"braces in literals and comments",
       "void F() {\n  const char* s = \"}\";\n  char c = '{';\n  // }\n  /* {\n } */\n  auto r = R\"x(})x\";\n"
       "  char q = '\\'';\n}\nvoid G() {\n}\n",
       {"F 1 9", "G 10 2"}},
      {"blocks and lambdas inside a body are the body's",
       "int G(int a) {\n  if (a) {\n    return 1;\n  }\n  for (int i : {1, 2}) {\n  }\n  auto f = [](int b) {\n"
       "    return b;\n  };\n  return f(a);\n}\n",
       {"G 1 11"}},
      {"a signature over two lines and a trailing return type",
       "static int\nH(int a,\n  int b) {\n  return a + b;\n}\nauto Form::Build() const -> int {\n  return 1;\n}\n",
       {"H 2 4", "Form::Build 6 3"}},
      {"members, a constructor with its initializer list, tables and namespaces",
       "namespace {\nstruct S {\n  S(int a)\n      : a_(a) {\n  }\n  int Get() const {\n    return a_;\n  }\n  int "
       "a_;\n};\n"
       "const int kTable[] = {\n    1,\n    2,\n};\n}  // namespace\n",
       {"S 3 3", "Get 6 3"}},
      {"a namespace-scope table built by a lambda",
       "const std::vector<int>& T() {\n  static const std::vector<int> t = [] {\n    return std::vector<int>{1};\n"
       "  }();\n  return t;\n}\n",
       {"T 1 6"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> found;
    for (const auto& f : Functions(c.text))
      found.push_back(f.name + " " + std::to_string(f.line) + " " + std::to_string(f.lines));
    EXPECT_EQ(found, c.functions) << c.what;
  }
}

// src/<area> -> src/<other> -> ... -> src/<area> is refused, windows included,
// and every include goes down kAreaOrder.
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
  for (const auto& b : OrderBreaks(g, kAreaOrder, areas)) ADD_FAILURE() << b;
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
    for (const auto& line : DialogLines(ReadFile(f)))
      ADD_FAILURE() << "src/" << rel << ": a dialog in the core: " << line;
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

// Inside an area the units (a .cpp with its .h) stand in layers that look
// down only, so no unit reaches itself through the includes of its area.
TEST(House, NoCircleOfUnitsInsideAnArea) {
  for (const auto& circle : UnitCircles(Sources()))
    ADD_FAILURE() << "a circle of " << circle.size()
                  << " units inside an area (an include of a higher layer): " << Joined(circle);
  EXPECT_GT(Sources().size(), 300u);
}

// A routine runs in named steps; none reaches 200 lines.
TEST(House, NoFunctionRunsTo200Lines) {
  for (const auto& [rel, text] : Sources())
    for (const auto& f : Functions(text))
      if (f.lines >= kLongFunction)
        ADD_FAILURE() << "src/" << rel << ":" << f.line << ": " << f.name << " runs " << f.lines
                      << " lines: split it into named steps";
}

// The checkers of the writes' rules, each fed a small planted source and
// shown to report it, and the sound forms beside them shown to pass.
TEST(House, TheWriteCheckersSeeWhatTheyAreFor) {
  // shared state read in any function of a store, whatever its name (a
  // codec named …Pack taking the list position); setting it is no read
  const std::string store =
      "platform::Status KabukaRecPack(int32_t i) {\n"
      "  return KabukaRecEncodeLogged(BarArray[i], KabukaDiskRec[0], CurMeigaraIndex, AshiText(CurAshi));\n"
      "}\n"
      "platform::Status FooSave(int a) {\n"
      "  CurMeigaraCode = a;\n"
      "  // CurMeigaraCode in a comment\n"
      "  const char* s = \"CurSayaIndex\";\n"
      "  if (CurAccountNo == 2) return Write(CurMeigaraCode);\n"
      "  CurSayaIndex += 1;\n"
      "  return {};\n"
      "}\n"
      "void Show() {\n"
      "  Draw(CurMeigaraIndex);\n"
      "}\n"
      "platform::Status KabukaRecPack(int32_t i, int32_t code) { return Encode(BarArray[i], code); }\n";
  EXPECT_EQ(SharedStateReads(store),
            (std::vector<std::string>{
                "KabukaRecPack: return KabukaRecEncodeLogged(BarArray[i], KabukaDiskRec[0], CurMeigaraIndex, "
                "AshiText(CurAshi));",
                "FooSave: if (CurAccountNo == 2) return Write(CurMeigaraCode);", "FooSave: CurSayaIndex += 1;",
                "Show: Draw(CurMeigaraIndex);"}));

  // a window redeclaring (or defining) a write by code alone; the subject forms pass
  const std::set<std::string> names = PrivateWriteNames(
      "// header\nplatform::Status KabukaBlockWrite(int32_t code, int32_t slot);\n"
      "platform::Status MeigaraListSave();\nplatform::Status BaibaiWrite(int32_t code);\n");
  EXPECT_EQ(names, (std::set<std::string>{"BaibaiWrite", "KabukaBlockWrite", "MeigaraListSave"}));
  const std::string window =
      "#include \"store/KabukaIO.h\"\n"
      "platform::Status KabukaBlockWrite(int32_t code, int32_t slot);\n"
      "extern platform::Status MeigaraListSave();\n"
      "platform::Status BaibaiWrite(int32_t c) { return {}; }\n"
      "platform::Status BaibaiWrite(const store::WriteSubject& s);\n"
      "void KabukaGtForm::Save() { Tell(KabukaBlockWrite(subject_.Subject().Code(), 1)); }\n"
      "// platform::Status KabukaBlockWrite(int32_t code, int32_t slot);\n";
  EXPECT_EQ(PrivateWriteDeclarations(window, names),
            (std::vector<std::string>{"KabukaBlockWrite(int32_t code, int32_t slot)", "MeigaraListSave()",
                                      "BaibaiWrite(int32_t c)"}));

  // a holder of its own filled at the write (by the holder's fill or by a
  // core fill function handed the holder): FillStock(MeigaraList[
  // CurMeigaraIndex].Code) at a write; and in a window any fill of its own
  // (a FillList at its save) or a run's subject. A fill where the window
  // fills, a refill after a reorder and a run's own subject pass the first.
  const std::string fills =
      "void MeigaraListForm::SaveClick() {\n"
      "  list_.FillList(MeigaraListPath());\n"
      "  Tell(ListSave(list_.Subject()));\n"
      "}\n"
      "platform::Status Mark() {\n"
      "  store::SubjectHolder marked;\n"
      "  marked.FillStock(MeigaraList[CurMeigaraIndex].Code);\n"
      "  return MeigaraDataSave(marked.Subject());\n"
      "}\n"
      "platform::Status Post() {\n"
      "  store::SubjectHolder book;\n"
      "  TamaSubjectFill(book);\n"
      "  if (auto st = Check(); !st) return st;\n"
      "  return TamaSave(book.Subject());\n"
      "}\n"
      "void BaibaiForm::Fill() { BaibaiShownFill(subject_); }\n"
      "void BaibaiForm::Save() { Tell(BaibaiSave(subject_.Subject())); }\n"
      "void Follow(int row) {\n"
      "  const store::WriteSubject s = SayaChartSubject.Subject();\n"
      "  SayaChartSubject.FillPair(s.File(), row, s.Code());\n"
      "}\n"
      "platform::Status Walk() {\n"
      "  for (int i = 1; i <= MeigaraCount; ++i)\n"
      "    if (auto st = MeigaraDataSave(store::RunStockSubject(MeigaraList[i].Code)); !st) return st;\n"
      "  return {};\n"
      "}\n";
  EXPECT_EQ(FillsAtTheWrite(fills),
            (std::vector<std::string>{"Mark: marked.FillStock(MeigaraList[CurMeigaraIndex].Code);", "Mark: marked",
                                      "Post: book"}));
  // a window's own holder filled from the list position at the write, in its
  // core; its fill from the current stock where it fills passes
  const std::string core =
      "platform::Status ChartMark() {\n"
      "  ChartSubject.Stock.FillStock(MeigaraList[CurMeigaraIndex].Code);\n"
      "  return MasterEntrySave(ChartSubject.Stock.Subject());\n"
      "}\n"
      "void GyosekiFill(GyosekiViewModel& v) {\n"
      "  v.Shown.FillStock(CurMeigaraCode, CurMeigaraSlot);\n"
      "  v.Rows = Rows(v.Shown.Subject().Code());\n"
      "}\n";
  EXPECT_EQ(FillsAtTheWrite(core), (std::vector<std::string>{
                                        "ChartMark: ChartSubject.Stock.FillStock(MeigaraList[CurMeigaraIndex].Code);"}));
  // the same through names bound to the list position, one bound to another;
  // a name bound to a run's own value, or compared with the position, passes
  const std::string viaNames =
      "platform::Status ChartMark() {\n"
      "  const int32_t at = CurMeigaraIndex;\n"
      "  const MeigaraRecordType& e{MeigaraList[at]};\n"
      "  int32_t code = 0;\n"
      "  code = e.Code;\n"
      "  ChartSubject.Stock.FillStock(code, e.Slot);\n"
      "  return MasterEntrySave(ChartSubject.Stock.Subject());\n"
      "}\n"
      "platform::Status Walk(int32_t first) {\n"
      "  const int32_t code = MeigaraList[first].Code;\n"
      "  const int32_t free = FreeSlotBeside(CurAccountNo);\n"
      "  ChartSubject.Stock.FillStock(code, free);\n"
      "  if (first == CurMeigaraIndex) Show();\n"
      "  ChartSubject.Stock.FillStock(code, 1);\n"
      "  return MasterEntrySave(ChartSubject.Stock.Subject());\n"
      "}\n";
  EXPECT_EQ(FillsAtTheWrite(viaNames),
            (std::vector<std::string>{"ChartMark: ChartSubject.Stock.FillStock(code, e.Slot);"}));
  EXPECT_EQ(WindowFillLines(fills), (std::vector<std::string>{"2: list_.FillList(MeigaraListPath());",
                                                             "7: marked.FillStock(MeigaraList[CurMeigaraIndex].Code);",
                                                             "20: SayaChartSubject.FillPair(s.File(), row, s.Code());",
                                                             "24: if (auto st = MeigaraDataSave(store::RunStockSubject("
                                                             "MeigaraList[i].Code)); !st) return st;"}));

  // a run's subject made from the list position is no run's
  const std::string runs =
      "platform::Status A() { return MeigaraDataSave(store::RunStockSubject(MeigaraList[CurMeigaraIndex].Code)); }\n"
      "platform::Status B(int32_t code) { return MeigaraDataSave(store::RunStockSubject(code)); }\n"
      "platform::Status C() { return MeigaraListSave(store::WholeListSubject(MeigaraListPath())); }\n"
      "platform::Status D() { return TamaSave(store::RunBookSubject(CurAccountNo, TamaFilePath)); }\n";
  EXPECT_EQ(RunSubjectsFromSharedState(runs),
            (std::vector<std::string>{
                "A: platform::Status A() { return MeigaraDataSave(store::RunStockSubject(MeigaraList[CurMeigaraIndex].Code)); }",
                "D: platform::Status D() { return TamaSave(store::RunBookSubject(CurAccountNo, TamaFilePath)); }"}));
  EXPECT_EQ(RunSubjectsFromSharedState("platform::Status E() {\n  const auto& e = MeigaraList[CurMeigaraIndex];\n"
                                       "  return MeigaraDataSave(store::RunStockSubject(e.Code, e.Slot));\n}\n"),
            (std::vector<std::string>{"E: return MeigaraDataSave(store::RunStockSubject(e.Code, e.Slot));"}));

  // the free functions that read the list position (setting it is no read),
  // and a store's calls of them, whatever the call's form
  const std::string helpers =
      "int32_t ShownIndex() { return CurMeigaraIndex; }\n"
      "void Select(int32_t i) { CurMeigaraIndex = i; }\n"
      "int32_t Back() { return ReturnMeigaraIndex > 0 ? ReturnMeigaraIndex : 1; }\n"
      "void ChartForm::Show() { Draw(CurMeigaraIndex); }\n";
  EXPECT_EQ(ListPositionReaders(helpers), (std::set<std::string>{"Back", "ShownIndex"}));
  EXPECT_EQ(
      CallsOf("platform::Status Save() {\n  const int32_t i = ::ShownIndex ();\n  Back();\n"
              "  rows.Back();\n  list::Back(1);\n  ShownIndexOf(1);\n  return {};\n}\n",
              ListPositionReaders(helpers)),
      (std::vector<std::string>{"Save: const int32_t i = ::ShownIndex ();", "Save: Back();", "Save: list::Back(1);"}));

  // what a source declares that another file defines: a function declared in
  // a body or at file scope and defined nowhere in it, anything extern; its
  // own forward declarations, variables made with values and calls pass
  const std::string declares =
      "#include \"store/ListIO.h\"\n"
      "namespace {\n"
      "int32_t Step(int32_t a);\n"
      "static const std::string kName(\"x\");\n"
      "}  // namespace\n"
      "int32_t ShownIndex();\n"
      "platform::Status MeigaraDataSave(const store::WriteSubject& s, int32_t n = 1);\n"
      "extern int32_t& ShownEntry;\n"
      "platform::Status Save() {\n"
      "  extern int32_t CurrentIndex();\n"
      "  std::string path(MeigaraListPath());\n"
      "  std::unique_ptr<Snapshot> kept(new Snapshot);\n"
      "  Tell(path);\n"
      "  return MeigaraDataSave(store::RunStockSubject(MeigaraList[Step(1)].Code, 1));\n"
      "}\n"
      "int32_t Step(int32_t a) { return a + 1; }\n"
      "platform::Status MeigaraDataSave(const store::WriteSubject& s, int32_t n) { return {}; }\n";
  EXPECT_EQ(ForeignDeclarations(declares),
            (std::vector<std::string>{"int32_t ShownIndex()", "extern int32_t& ShownEntry;",
                                      "extern int32_t CurrentIndex();"}));
}

// A store finds its records through the subject handed to it, never through
// the list position, the current stock, the current pair or the account in
// hand: no function of the stores reads them (whatever its name: a codec, a
// settler, a helper), but the loaders listed above for what they show.
TEST(House, StoreFunctionsReadNoSharedCurrentState) {
  int files = 0;
  std::set<std::string> readersSeen;
  for (const auto& [rel, text] : Sources()) {
    if (!StoreFile(rel)) continue;
    ++files;
    for (const auto& line : SharedStateReads(text)) {
      const std::string key = rel + " " + line.substr(0, line.find(": "));
      if (kStoreDisplayReaders.count(key)) {
        readersSeen.insert(key);
        continue;
      }
      ADD_FAILURE() << "src/" << rel << ": a store function that reads shared current state: " << line;
    }
  }
  EXPECT_GT(files, 15);
  for (const auto& [key, why] : kStoreDisplayReaders)
    if (!readersSeen.count(key)) ADD_FAILURE() << key << ": listed as a reader for display but reads nothing shared now";
}

// Nor through a helper: no store calls a function of another file that reads
// the list position, and no store declares a function of another file (or
// anything extern) itself, around the headers the area order and the build
// see.
TEST(House, StoreFunctionsReadNoListPositionThroughAHelper) {
  std::set<std::string> readers;
  for (const auto& [rel, text] : Sources())
    if (!StoreFile(rel)) readers.merge(ListPositionReaders(text));
  EXPECT_GT(readers.size(), 20u);
  for (const auto& [rel, text] : Sources()) {
    if (!StoreFile(rel)) continue;
    for (const auto& line : CallsOf(text, readers))
      ADD_FAILURE() << "src/" << rel << ": a store function that calls a reader of the list position: " << line;
    if (rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".cpp") == 0)
      for (const auto& d : ForeignDeclarations(text))
        ADD_FAILURE() << "src/" << rel << ": declares what another file defines (include its header): " << d;
  }
}

// The build keeps the list position out of the stores: CMakeLists.txt builds
// src/store/ and the stores' other files with VELMORA_STORE_UNIT, under which
// app/AppState.h poisons the position's names and app/ListPosition.h does not
// compile.
TEST(House, TheStoresAreBuiltOutOfReachOfTheListPosition) {
  const std::string cmake = ReadFile(kRoot / "CMakeLists.txt");
  EXPECT_NE(cmake.find("file(GLOB STORE_UNITS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/store/*.cpp)"),
            std::string::npos);
  EXPECT_NE(cmake.find("set_property(SOURCE ${STORE_UNITS} APPEND PROPERTY COMPILE_DEFINITIONS VELMORA_STORE_UNIT)"),
            std::string::npos);
  for (const auto& rel : kStoreFilesElsewhere) {
    EXPECT_TRUE(fs::exists(kRoot / "src" / rel)) << rel;
    EXPECT_NE(cmake.find("${CMAKE_SOURCE_DIR}/src/" + rel), std::string::npos)
        << rel << " is checked as a store but not built as one";
  }
  static const std::regex unit(R"re(\$\{CMAKE_SOURCE_DIR\}/src/(\w+/\w+\.cpp))re");
  for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), unit); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(StoreFile((*it)[1])) << (*it)[1] << " is built as a store but the house test does not check it as one";
  const std::string state = ReadFile(kRoot / "src" / "app" / "AppState.h");
  EXPECT_NE(
      state.find(
          "#ifdef VELMORA_STORE_UNIT\n#pragma GCC poison CurMeigaraIndex ReturnMeigaraIndex ListPositionState\n#else\n"
          "#include \"app/ListPosition.h\"\n#endif"),
      std::string::npos);
  const std::string position = ReadFile(kRoot / "src" / "app" / "ListPosition.h");
  EXPECT_NE(position.find("#ifdef VELMORA_STORE_UNIT\n#error"), std::string::npos);
  // the position's names are declared there alone
  static const std::regex declared(R"re(\b(CurMeigaraIndex|ReturnMeigaraIndex)\s*=\s*\w+State\.)re");
  for (const auto& [rel, text] : Sources())
    if (rel != "app/ListPosition.h" && std::regex_search(CodeOnly(text), declared))
      ADD_FAILURE() << "src/" << rel << ": binds the list position outside app/ListPosition.h";
}

// A run over a whole list names its list itself, and each stock it walks, and
// a window writes only what it was filled for: no window makes a run's subject
// or fills a holder itself (it fills through its area's core), no function
// fills a subject at the write, and no run's subject is made from shared
// current state.
TEST(House, SubjectsAreFilledWhereTheWindowsFill) {
  for (const auto& [rel, text] : Sources()) {
    if (rel.find("/ui/") != std::string::npos)
      for (const auto& line : WindowFillLines(text))
        ADD_FAILURE() << "src/" << rel << ":" << line << "   (a window fills through its core, and makes no run's subject)";
    for (const auto& f : FillsAtTheWrite(text))
      ADD_FAILURE() << "src/" << rel << ": " << f << " is filled at the write it is handed to";
    for (const auto& line : RunSubjectsFromSharedState(text))
      ADD_FAILURE() << "src/" << rel << ": a run's subject made from shared current state: " << line;
  }
}

// The writes by code alone are declared in store/RecordWrites.h only: no file
// outside the stores declares one again (or a function of its name that takes
// no subject), so a window has no way around the subject.
TEST(House, NoWriteByCodeAloneIsDeclaredOutsideTheStores) {
  const std::set<std::string> names = PrivateWriteNames(ReadFile(kRoot / "src" / "store" / "RecordWrites.h"));
  for (const char* block : {"KabukaBlockWrite", "SinyouZanBlockWrite", "GyosekiBlockWrite", "MeigaraDataSave"})
    EXPECT_TRUE(names.count(block)) << block;
  for (const auto& [rel, text] : Sources()) {
    if (rel.rfind("store/", 0) == 0) continue;
    for (const auto& d : PrivateWriteDeclarations(text, names))
      ADD_FAILURE() << "src/" << rel << ": declares a write by code alone: " << d;
  }
}

// Lines that list a folder by another way than platform::ListFiles, whose
// failure (an I/O error, no descriptor left) is a failure: FindFiles reads
// one as an empty folder, and the raw listings of the library and of the
// system leave it to each caller to notice.
std::vector<std::string> RawListingLines(const std::string& text) {
  static const std::regex raw(
      R"re(\b(FindFiles|(?:recursive_)?directory_iterator|opendir|readdir|scandir|entryList|entryInfoList|QDirIterator|glob|glob_t|nftw|ftw|fts_open|fts_read)\b|(?:^|[^\w.>])is_empty\s*\()re");
  std::vector<std::string> out;
  std::istringstream in(CodeOnly(text));
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (++n, std::regex_search(l, raw)) out.push_back(std::to_string(n) + ": " + Stripped(l));
  return out;
}

TEST(House, TheListingCheckerSeesEveryRawListing) {
  const struct {
    const char* line;
    bool raw;
  } cases[] = {
      {"for (const std::string& n : platform::FindFiles(dir, \"G*.*\")) files.push_back(n);", true},
      {"for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {", true},
      {"for (auto it = fs::recursive_directory_iterator(root, ec); it != end; ++it) {", true},
      {"DIR* d = ::opendir(dir.c_str());", true},
      {"const QStringList names = QDir(folder).entryList(QDir::Files);", true},
      {"if (::glob(pattern.c_str(), 0, nullptr, &g) == 0) n = int(g.gl_pathc);", true},
      {"#include <glob.h>", true},
      {"return ::nftw(dir, Visit, 8, FTW_PHYS);", true},
      {"if (std::filesystem::is_empty(dir, ec)) return {};", true},
      {"if (fs::is_empty(dir)) return {};", true},
      {"static_assert(std::is_empty_v<Tag> && std::is_empty<Tag>::value);", false},
      {"if (grid.is_empty()) return;", false},
      {"const platform::Result<std::vector<std::string>> names = platform::ListFiles(df, \"日足*\");", false},
      {"// FindFiles read a failed listing as empty", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!RawListingLines(c.line).empty(), c.raw) << c.line;
}

// A folder is listed through platform::ListFiles everywhere above the
// platform, so a listing that fails is an error the caller refuses or
// reports, never a folder with nothing in it.
TEST(House, FoldersAreListedOnlyWhereAFailureIsAFailure) {
  for (const auto& [rel, text] : Sources()) {
    if (rel.rfind("platform/", 0) == 0) continue;
    for (const auto& line : RawListingLines(text))
      ADD_FAILURE() << "src/" << rel << ":" << line << "   (list through platform::ListFiles)";
  }
}

// The writes by code alone are the stores' own: nothing but the stores and
// their own tests (the stores', the price store's, the journal's, and the
// tests' set-up of the price store, tests/support/StoreSetUp.cpp) includes
// their header, so a caller without a subject has no write to call.
TEST(House, TheWritesByCodeAloneStayInTheStores) {
  static const std::regex plain(R"re(#include\s+"store/RecordWrites\.h")re");
  int stores = 0;
  for (const char* dir : {"src", "tests", "bench", "tools"}) {
    if (!fs::exists(kRoot / dir)) continue;
    for (const auto& f : SourceFiles(kRoot / dir)) {
      const std::string rel = fs::relative(f, kRoot).generic_string();
      if (!std::regex_search(ReadFile(f), plain)) continue;
      if (rel.rfind("src/store/", 0) == 0 && rel.size() > 4 && rel.compare(rel.size() - 4, 4, ".cpp") == 0)
        ++stores;
      else if (rel.rfind("tests/store/", 0) != 0 && rel.rfind("tests/store_kabuka/", 0) != 0 &&
               rel.rfind("tests/journal/", 0) != 0 && rel != "tests/support/StoreSetUp.cpp")
        ADD_FAILURE() << rel << ": includes the stores' writes by code alone";
    }
  }
  EXPECT_GT(stores, 4);
}

// ---- a test program's files share one unit

// A name declared at the top of a namespace (or outside every namespace):
// a type, a function or a variable, with the named namespaces round it.
struct ScopeName {
  enum Kind { kType, kFunction, kVariable };
  std::string path;        // "a::b::" of the named namespaces round it, or ""
  std::string name;        // the name alone
  Kind kind = kVariable;
  bool own = false;        // in an anonymous namespace, or `static` outside any namespace
  bool qualified = false;  // "X::Name": a member (or another namespace's name) defined here
};

// The text with comments, literals and preprocessor lines blanked out.
std::string CodeWithoutDirectives(const std::string& src) {
  std::string code = CodeOnly(src);
  for (size_t i = 0; i < code.size();) {
    const size_t e = std::min(code.find('\n', i), code.size());
    const size_t f = code.find_first_not_of(" \t", i);
    if (f < e && code[f] == '#') std::fill(code.begin() + f, code.begin() + e, ' ');
    i = e + 1;
  }
  return code;
}

// Every name declared at the top of a namespace of the text (Google Test's
// macros left out). Aliases are left out: two files may name one type
// alike, and two that name different types do not build.
std::vector<ScopeName> ScopeNames(const std::string& src) {
  const std::string code = CodeWithoutDirectives(src);
  static const std::regex anonNs(R"re((?:^|[;{}\s])(?:inline\s+)?namespace\s*$)re");
  static const std::regex namedNs(R"re((?:^|[;{}\s])namespace\s+([A-Za-z_][\w:]*)\s*$)re");
  static const std::regex type(
      R"re(^(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+([A-Za-z_]\w*))re");
  static const std::regex lastName(R"re(((?:::\s*)?)([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*$)re");
  static const std::regex spaces(R"(\s+)");
  // Google Test's macros, and PrintTo, which it finds by each type's overload
  static const std::regex testMacro(R"(^(TEST|TYPED_TEST|INSTANTIATE_|MATCHER|ACTION|GTEST_|FRIEND_TEST|PrintTo$))");
  static const std::regex isStatic(R"(^\s*static\s)");
  enum Kind { kAnon, kNamed, kOther };
  std::vector<std::pair<Kind, std::string>> scopes;  // the braces open, with a named namespace's name
  std::vector<ScopeName> names;
  // The declared name of a statement, its kind and whether it is qualified.
  auto nameOf = [&](std::string st, ScopeName& out) -> bool {
    st = std::regex_replace(st, spaces, " ");
    while (!st.empty() && st.front() == ' ') st.erase(0, 1);
    std::smatch m;
    if (std::regex_search(st, m, type)) {
      out.name = m[1];
      out.kind = ScopeName::kType;
      return true;
    }
    if (st.rfind("using ", 0) == 0 || st.rfind("static_assert", 0) == 0 || st.rfind("namespace", 0) == 0)
      return false;
    auto take = [&](const std::string& head, ScopeName::Kind kind) {
      if (!std::regex_search(head, m, lastName) || m[2] == "operator") return false;
      out.name = m[2];
      out.qualified = m[1].length() > 0;
      out.kind = kind;
      return true;
    };
    int depth = 0;
    for (size_t i = 0; i < st.size(); ++i) {  // a function's name is before its first '(', a variable's before '='
      const char c = st[i];
      if (c == '<') ++depth;
      if (c == '>' && depth > 0) --depth;
      if (depth == 0 && (c == '(' || c == '=' || c == '{')) {
        if (c == '(' && st.compare(0, 8, "operator") == 0) return false;
        return take(st.substr(0, i), c == '(' ? ScopeName::kFunction : ScopeName::kVariable);
      }
    }
    return take(st, ScopeName::kVariable);
  };
  auto at = [&]() {
    std::string path;
    for (const auto& [k, n] : scopes)
      if (k == kNamed) path += n + "::";
    return path;
  };
  // Outside every namespace counts as a named namespace's top: only what is
  // `static` there is a file's own.
  auto top = [&]() { return scopes.empty() ? kNamed : scopes.back().first; };
  auto keep = [&](const std::string& st) {
    ScopeName n;
    if (!nameOf(st, n) || std::regex_search(n.name, testMacro)) return;
    n.path = at();
    n.own = top() == kAnon || std::regex_search(st, isStatic);
    names.push_back(std::move(n));
  };
  std::string st;
  int parens = 0;
  for (char c : code) {
    if (c == '(') ++parens;
    if (c == ')') --parens;
    if (parens > 0 || (c != '{' && c != '}' && c != ';')) {
      st += c;
      continue;
    }
    if (c == '{') {
      std::smatch m;
      Kind k = kOther;
      std::string nsName;
      if (top() != kOther && std::regex_search(st, anonNs)) {
        k = kAnon;
      } else if (top() != kOther && std::regex_search(st, m, namedNs)) {
        k = kNamed;
        nsName = m[1];
      } else if (top() != kOther) {
        keep(st);
      }
      scopes.emplace_back(k, nsName);
    } else if (c == '}') {
      if (!scopes.empty()) scopes.pop_back();
    } else if (top() != kOther) {  // ';' ends a declaration at this level
      keep(st);
    }
    st.clear();
  }
  return names;
}

// The names a file defines for itself alone: at the top of an anonymous
// namespace (types, functions, variables) or `static` outside any
// namespace, each with the named namespaces round it ("a::Name"). A test
// program's files compile as one unit, where such a name of one file meets
// every other file's.
std::set<std::string> FileOwnNames(const std::string& src) {
  std::set<std::string> names;
  for (const ScopeName& n : ScopeNames(src))
    if (n.own) names.insert(n.path + n.name);
  return names;
}

// Names two files of one program define for themselves: "Name: a.cpp, b.cpp".
std::vector<std::string> SharedOwnNames(const std::map<std::string, std::string>& files) {
  std::map<std::string, std::vector<std::string>> where;
  for (const auto& [file, text] : files)
    for (const auto& n : FileOwnNames(text)) where[n].push_back(file);
  std::vector<std::string> out;
  for (const auto& [n, fs] : where) {
    if (fs.size() < 2) continue;
    std::string line = n + ":";
    for (size_t i = 0; i < fs.size(); ++i) line += (i ? ", " : " ") + fs[i];
    out.push_back(line);
  }
  return out;
}

// What a file (or a header) reads from the shared code: the files its
// quoted includes name, the namespaces it opens or takes in with `using
// namespace`, and the names it takes in one by one ("a::b::Name").
struct IncludeSide {
  std::vector<std::string> includes;  // as written between the quotes
  std::set<std::string> namespaces;   // taken in with `using namespace`: "a::b"
  std::set<std::string> opened;       // "a::b"
  std::set<std::string> usings;       // "a::b::Name"
  std::vector<ScopeName> declared;
};

IncludeSide IncludeSideOf(const std::string& text) {
  static const std::regex include(R"re(^[ \t]*#[ \t]*include[ \t]*"([^"]+)")re");
  static const std::regex usingNs(R"re(^using\s+namespace\s+(?:::)?([A-Za-z_][\w:]*)\s*;)re");
  static const std::regex usingOne(R"re(^using\s+(?:::)?([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)+)\s*;)re");
  static const std::regex opened(R"re(^namespace\s+([A-Za-z_][\w:]*)\s*\{)re");
  static const std::regex spaces(R"(\s+)");
  IncludeSide side;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find('#') != std::string::npos && std::regex_search(line, m, include)) side.includes.push_back(m[1]);
  }
  const std::string code = CodeWithoutDirectives(text);
  auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Each `using` and `namespace` word, with the text up to the next ';' or '{'
  // (a whole-text search is slow: the file is read for every program).
  for (const std::string word : {"using", "namespace"}) {
    for (size_t at = code.find(word); at != std::string::npos; at = code.find(word, at + 1)) {
      if ((at > 0 && isName(code[at - 1])) || isName(code[at + word.size()])) continue;
      const size_t end = code.find_first_of(";{", at);
      if (end == std::string::npos) break;
      const std::string piece = code.substr(at, end + 1 - at);
      std::smatch m;
      if (std::regex_search(piece, m, usingNs))
        side.namespaces.insert(m[1]);
      else if (std::regex_search(piece, m, usingOne))
        side.usings.insert(std::regex_replace(m[1].str(), spaces, ""));
      else if (std::regex_search(piece, m, opened))
        side.opened.insert(m[1]);
    }
  }
  side.declared = ScopeNames(text);
  return side;
}

// A file's side by its path under the top folder; null when there is no such file.
using SideReader = std::function<const IncludeSide*(const std::string& path)>;

// The shared functions a file can call unqualified, name -> the header that
// declares it: those of every header it includes (and they include, found
// beside the including file or in `folders`) that stand outside any
// namespace, in a namespace the file opens or that it or one of those
// headers takes in with `using namespace`, or that a `using a::Name;` takes in.
std::map<std::string, std::string> CallableSharedFunctions(const std::string& file, const std::vector<std::string>& folders,
                                                           const SideReader& read) {
  std::map<std::string, const IncludeSide*> seen;  // the file and the headers it reaches
  std::vector<std::string> todo = {file};
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    if (seen.count(path)) continue;
    const IncludeSide* side = read(path);
    if (!side) continue;
    seen.emplace(path, side);
    const std::string dir = fs::path(path).parent_path().generic_string();
    for (const std::string& inc : side->includes) {
      std::vector<std::string> candidates = {fs::path(dir + "/" + inc).lexically_normal().generic_string()};
      for (const std::string& f : folders) candidates.push_back(f + "/" + inc);
      for (const std::string& c : candidates)
        if (read(c)) {
          todo.push_back(c);
          break;
        }
    }
  }
  std::set<std::string> namespaces, usings;
  if (seen.count(file)) namespaces = seen[file]->opened;
  for (const auto& [path, side] : seen) {
    namespaces.insert(side->namespaces.begin(), side->namespaces.end());
    usings.insert(side->usings.begin(), side->usings.end());
  }
  // "a::b::" is reached by "a::b" and by "b" (taken in inside namespace a).
  auto reached = [&](const std::string& path, const std::string& name) {
    if (path.empty()) return true;
    const std::string ns = path.substr(0, path.size() - 2);
    if (usings.count(path + name)) return true;
    for (const std::string& n : namespaces)
      if (ns == n || (ns.size() > n.size() + 2 && ns.compare(ns.size() - n.size() - 2, std::string::npos, "::" + n) == 0))
        return true;
    return false;
  };
  std::map<std::string, std::string> out;
  for (const auto& [path, side] : seen) {
    if (path == file) continue;
    for (const ScopeName& n : side->declared)
      if (n.kind == ScopeName::kFunction && !n.qualified && reached(n.path, n.name)) out.emplace(n.name, path);
  }
  return out;
}

// Whether code of a file stands in namespace `ns` ("a::b", "" for the top)
// or one inside it, or takes it in with `using namespace`: there a name of
// `ns` (its anonymous namespace's too) is found before one outside it.
bool ReachesInto(const IncludeSide& side, const std::string& ns) {
  if (ns.empty()) return true;
  for (const std::set<std::string>* names : {&side.opened, &side.namespaces})
    for (const std::string& n : *names)
      if (n == ns || n.rfind(ns + "::", 0) == 0) return true;
  return false;
}

// A test program's file whose own function (anonymous namespace or static),
// or own variable (a lambda held by it), has the name of a shared function the
// program's other files can call unqualified, from code where the file's name
// is seen first: in the one unit, their calls that come after it find the
// file's function or lambda (or no longer build).
// "Name: a.cpp hides the one of x.h for b.cpp, c.cpp".
std::vector<std::string> OwnFunctionsOverShared(const std::vector<std::string>& files,
                                                const std::vector<std::string>& folders, const SideReader& read) {
  std::map<std::string, std::map<std::string, std::string>> callable;  // file -> name -> header
  for (const auto& file : files) callable[file] = CallableSharedFunctions(file, folders, read);
  std::vector<std::string> out;
  for (const auto& file : files) {
    const IncludeSide* side = read(file);
    if (!side) continue;
    std::map<std::string, std::set<std::string>> own;  // name -> the named namespaces round it ("a::b")
    for (const ScopeName& n : side->declared)
      if (n.own && (n.kind == ScopeName::kFunction || n.kind == ScopeName::kVariable) && !n.qualified)
        own[n.name].insert(n.path.empty() ? "" : n.path.substr(0, n.path.size() - 2));
    for (const auto& [name, spaces] : own) {
      std::string header, others;
      for (const auto& [other, names] : callable) {
        const auto it = names.find(name);
        if (other == file || it == names.end()) continue;
        const IncludeSide* otherSide = read(other);
        if (std::none_of(spaces.begin(), spaces.end(), [&](const std::string& ns) { return ReachesInto(*otherSide, ns); }))
          continue;
        if (header.empty()) header = it->second;
        others += (others.empty() ? "" : ", ") + other;
      }
      if (!others.empty()) out.push_back(name + ": " + file + " hides the one of " + header + " for " + others);
    }
  }
  return out;
}

TEST(House, TheOwnNameCheckerSeesWhatTwoFilesShare) {
  const std::string a = R"(#include <x>
namespace {
// struct Commented {};
struct Case { int n; };
const Case kCases[] = {{1}, {2}};
using Rows = std::vector<int>;
void PrintTo(const Case& c, std::ostream* os) { *os << c.n; }
enum class Shape { kWalk };
template <typename T>
T Twice(T v) { return v + v; }
std::string At(int col, int row) { return Grid(col, row, "a;b{"); }
int64_t Num(const std::string& s) {
  struct Local { int x; };
  int inner = 0;
  return std::stoll(s) + inner;
}
class Fixture : public ::testing::Test { void SetUp() override { int y = 1; } };
constexpr int kDay = 5, kOther = 6;
TEST(Planted, Inside) { int q = kDay; }
}  // namespace
static void Flush() {}
void Global() {}
namespace results_test {
namespace {
struct EscPump {};
}
}
TEST_F(Fixture, Runs) { int z = kDay; }
)";
  EXPECT_EQ(FileOwnNames(a), (std::set<std::string>{"At", "Case", "Fixture", "Flush", "Num", "Shape", "Twice", "kCases",
                                                    "kDay", "results_test::EscPump"}));
  const std::string b = R"(namespace {
struct Case { std::string s; };
std::string At(const std::string& s) { return s; }
using Rows = std::vector<int>;
void PrintTo(const Case& c, std::ostream* os) { *os << c.s; }
TEST(Planted, AlsoInside) {}
}
namespace other { namespace { struct EscPump {}; } }
static int Flush = 1;
)";
  EXPECT_EQ(SharedOwnNames({{"a.cpp", a}, {"b.cpp", b}}),
            (std::vector<std::string>{"At: a.cpp, b.cpp", "Case: a.cpp, b.cpp", "Flush: a.cpp, b.cpp"}));
}

// A file's own helper (a function, or a variable holding a lambda) that takes
// a shared function's name, on planted sources: caught when another file of the program can call the shared one
// unqualified (a header it includes, or one that header includes, declares
// it outside any namespace or in a namespace the file takes in) from code
// that sees the helper first, not when no other file reaches the shared one
// or the helper stands in a namespace the other file's code is not in.
TEST(House, TheOwnNameCheckerSeesAnOwnFunctionOverASharedOne) {
  const std::map<std::string, std::string> world = {
      {"src/util/Text.h", R"(#pragma once
#include "util/Inner.h"
std::string Trim(const std::string& s);
namespace store {
int Count(int n);
void Flush();
}
namespace platform { std::string Join(const std::string& a, const std::string& b); }
int Width(const std::string& s);
std::string Pad(const std::string& s, int n);
int Spaces(const std::string& s);
struct Grid {
  std::string Cell(int c) const;
};
inline std::string Grid::Cell(int c) const { return {}; }
)"},
      {"src/util/Inner.h", "namespace book_test {\nstd::string Amount(int yen);\n}\n"},
      {"src/util/Only.h", "void Lonely();\n"},
      {"tests/support/Seeds.h", "namespace velmora_test {\nvoid Seed();\n}\nusing namespace velmora_test;\n"},
      {"tests/book/A.cpp", R"(#include "util/Text.h"
#include "util/Only.h"
namespace {
std::string Trim(const std::string& s) { return s.substr(s.find_first_not_of(' ')); }
int Count(int n) { return n; }
std::string Cell(int c) { return std::to_string(c); }
void Seed() {}
std::string Amount(int yen) { return std::to_string(yen); }
void Lonely() {}
void Flush() {}
std::string Trimmed = "x";
const auto Pad = [](const std::string& s, int n) { return s + std::string(n, ' '); };
}  // namespace
static std::function<int(const std::string&)> Spaces = [](const std::string& s) { return int(s.size()); };
static std::string Join(const std::string& a, const std::string& b) { return a + b; }
namespace ledger_test {
namespace {
int Width(const std::string& s) { return static_cast<int>(s.size()); }
}  // namespace
}  // namespace ledger_test
)"},
      {"tests/book/B.cpp", R"(#include "util/Text.h"
#include "Seeds.h"
using namespace book_test;
using store::Flush;
namespace platform {
namespace {
TEST(Planted, Calls) { EXPECT_EQ("1", Trim(" 1")); }
}
}
)"},
      {"tests/book/C.cpp", R"(#include "util/Text.h"
namespace ledger_test {
namespace {
TEST(Planted, Width) { EXPECT_EQ(2, Width("ab")); }
}
}
)"},
  };
  std::map<std::string, IncludeSide> sides;
  for (const auto& [path, text] : world) sides[path] = IncludeSideOf(text);
  const SideReader read = [&](const std::string& path) -> const IncludeSide* {
    const auto it = sides.find(path);
    return it == sides.end() ? nullptr : &it->second;
  };
  const std::vector<std::string> folders = {"src", "tests/support"};
  EXPECT_EQ(OwnFunctionsOverShared({"tests/book/A.cpp", "tests/book/B.cpp", "tests/book/C.cpp"}, folders, read),
            (std::vector<std::string>{
                "Amount: tests/book/A.cpp hides the one of src/util/Inner.h for tests/book/B.cpp",
                "Flush: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/B.cpp",
                "Join: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/B.cpp",
                "Pad: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/B.cpp, tests/book/C.cpp",
                "Seed: tests/book/A.cpp hides the one of tests/support/Seeds.h for tests/book/B.cpp",
                "Spaces: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/B.cpp, tests/book/C.cpp",
                "Trim: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/B.cpp, tests/book/C.cpp",
                "Width: tests/book/A.cpp hides the one of src/util/Text.h for tests/book/C.cpp",
            }));
  // B.cpp alone reaches the headers: nobody else's function there to hide.
  EXPECT_EQ(OwnFunctionsOverShared({"tests/book/B.cpp"}, folders, read),
            std::vector<std::string>{});
}

// The side of a file under the top folder, made once (the headers are met by
// many files of many programs); null when there is no such file.
const IncludeSide* SideUnderRoot(const std::string& path) {
  static std::map<std::string, std::optional<IncludeSide>> sides;
  auto it = sides.find(path);
  if (it == sides.end()) {
    std::optional<IncludeSide> side;
    if (fs::is_regular_file(kRoot / path)) side = IncludeSideOf(ReadFile(kRoot / path));
    it = sides.emplace(path, std::move(side)).first;
  }
  return it->second ? &*it->second : nullptr;
}

// A test program's files compile as one unit (CMakeLists.txt): a helper a file
// keeps for itself meets every other file's there, and two of one name either
// do not build or, worse, let a call find the other file's. So no two files of
// a program define one such name, and no file's own function takes the name of
// a shared one that the program's other files can call unqualified (there the
// calls after the file find its function first). (A file that takes in a program's source by
// renaming its main is compiled alone.)
// ---- values read for display only

// The lines of a source that take a value read for display only: a call of a
// ...ForShow read, or a store::Shown, outside the ...ForShow forms themselves
// (which make one), as "function: line".
std::vector<std::string> ShownLines(const std::string& text) {
  static const std::regex shown(R"re((?:^|[^\w.>:]|::)\w+ForShow\s*\(|\bShown\s*<|\bShownOf\s*\()re");
  static const std::regex own(R"re(ForShow$)re");
  std::vector<std::string> out;
  for (const Body& b : Bodies(text)) {
    if (std::regex_search(b.name, own)) continue;
    for (const auto& l : b.lines)
      if (std::regex_search(l, shown)) out.push_back(b.name + ": " + Stripped(l));
  }
  return out;
}

// The names of the writes: every function src/ declares with a write's
// subject (the stores' saves, deletes and posts), and the platform's writes
// of files and records.
std::set<std::string> WriteNames(const SourceTree& sources) {
  std::set<std::string> names = {"WriteFileAtomic", "WriteWholeFile", "WriteTextLines", "WriteTextLinesNew",
                                 "AppendTextLine",  "DeleteFile",     "RenameFile",     "CopyFile",
                                 "Write",           "WriteMany",      "Truncate",       "Commit"};
  static const std::regex decl(R"re(\b(\w+)\s*\(([^();{}]*)\))re");
  for (const auto& [rel, text] : sources) {
    const std::string code = CodeOnly(text);
    for (auto it = std::sregex_iterator(code.begin(), code.end(), decl); it != std::sregex_iterator(); ++it)
      if (std::string((*it)[2]).find("WriteSubject") != std::string::npos) names.insert((*it)[1]);
  }
  return names;
}

// The lines of a source that write: a call of one of `writes`, or a
// transaction, a write's subject or a holder of one.
std::vector<std::string> WriteLines(const std::string& text, const std::set<std::string>& writes) {
  std::string alternatives;
  for (const auto& n : writes) alternatives += (alternatives.empty() ? "" : "|") + n;
  const std::regex call(R"re((?:^|[^\w]|::)()re" + alternatives +
                        R"re()\s*\(|\b(Transaction|WriteSubject|SubjectHolder)\b)re");
  std::vector<std::string> out;
  std::istringstream in(CodeOnly(text));
  int n = 0;
  for (std::string l; std::getline(in, l);)
    if (++n, std::regex_search(l, call)) out.push_back(std::to_string(n) + ": " + Stripped(l));
  return out;
}

TEST(House, TheShownCheckersSeeWhatTheyAreFor) {
  const std::string text =
      "store::Shown<int32_t> KabukaRingCloseForShow(int32_t c, int32_t s, int32_t k) {\n"
      "  return store::ShownOf(KabukaRingCloseRead(c, s, k));\n"
      "}\n"
      "void Draw(Canvas& c) {\n"
      "  const auto close = KabukaRingCloseForShow(1301, 2, 1000);\n"
      "  // KabukaDateCloseForShow(1301, 2, d) in a comment\n"
      "  c.Text(\"KabukaRingDateForShow(\");\n"
      "}\n"
      "int64_t Value(const store::Shown<int32_t>& s) { return s.Or(0); }\n"
      "platform::Status Save(const store::WriteSubject& s) {\n"
      "  platform::Transaction tx;\n"
      "  if (auto st = f.Write(1, &r); !st) return st;\n"
      "  if (auto st = MeigaraDataSave(s); !st) return st;\n"
      "  return tx.Commit();\n"
      "}\n";
  EXPECT_EQ(ShownLines(text), (std::vector<std::string>{"Draw: const auto close = KabukaRingCloseForShow(1301, 2, 1000);",
                                                        "Value: int64_t Value(const store::Shown<int32_t>& s) { return s.Or(0); }"}));
  const std::set<std::string> writes = WriteNames({{"store/X.h", "platform::Status MeigaraDataSave(const store::WriteSubject& s);\n"
                                                                 "int32_t Shown(int32_t code);\n"}});
  EXPECT_TRUE(writes.count("MeigaraDataSave"));
  EXPECT_FALSE(writes.count("Shown"));
  EXPECT_EQ(WriteLines(text, writes),
            (std::vector<std::string>{"10: platform::Status Save(const store::WriteSubject& s) {", "11: platform::Transaction tx;",
                                      "12: if (auto st = f.Write(1, &r); !st) return st;",
                                      "13: if (auto st = MeigaraDataSave(s); !st) return st;", "14: return tx.Commit();"}));
  EXPECT_TRUE(WriteLines("void Draw(Canvas& c) { c.TextOut(1, 2, KabukaRingCloseForShow(1, 2, 3).Or(0)); }\n", writes).empty());
}

// What is read for display only (a blank where the read failed) never
// reaches a file: a source that takes such a value writes nothing.
TEST(House, NoValueReadForDisplayIsInASourceThatWrites) {
  const std::set<std::string> writes = WriteNames(Sources());
  EXPECT_TRUE(writes.count("MeigaraDataSave"));
  for (const auto& [rel, text] : Sources()) {
    const std::vector<std::string> lines = ShownLines(text);
    if (lines.empty() || rel == "store/Shown.h") continue;
    const std::vector<std::string> written = WriteLines(text, writes);
    if (!written.empty())
      ADD_FAILURE() << "src/" << rel << ": takes a value read for display (" << lines.front()
                    << ") and writes (" << written.front() << ")   (a write reads through a ...Read form)";
  }
}

TEST(House, NoTwoFilesOfATestProgramDefineOneOwnName) {
  int programs = 0;
  for (const auto& d : fs::directory_iterator(kRoot / "tests")) {
    const std::string area = d.path().filename().string();
    if (!d.is_directory() || area == "support" || area == "fixtures" || area == "fuzz") continue;
    for (const fs::path& dir : {d.path(), d.path() / "ui"}) {
      if (!fs::is_directory(dir)) continue;
      std::map<std::string, std::string> files;
      for (const auto& f : fs::directory_iterator(dir)) {
        if (f.path().extension() != ".cpp") continue;
        std::string text = ReadFile(f.path());
        static const std::regex takesMain(R"((^|\n)#define main )");
        if (std::regex_search(text, takesMain)) continue;
        files[fs::relative(f.path(), kRoot).generic_string()] = std::move(text);
      }
      if (files.empty()) continue;
      ++programs;
      for (const auto& line : SharedOwnNames(files)) ADD_FAILURE() << line << "   (give each file's its own name)";
      std::vector<std::string> folders = {"src", "tests/support"};
      if (dir.filename() == "ui") folders.insert(folders.end(), {"tests/support/ui", "tests/" + area});
      std::vector<std::string> paths;
      for (const auto& [path, text] : files) paths.push_back(path);
      for (const auto& line : OwnFunctionsOverShared(paths, folders, SideUnderRoot))
        ADD_FAILURE() << line << "   (give the file's function a name of its own)";
    }
  }
  EXPECT_GT(programs, 30);
}

}  // namespace
