// The list's chart-menu commands, run by their menu items' names, when the
// file they save cannot be written: the failure is told once, in Japanese,
// through the asker the window put in place for its commands (not through a
// dialog of their own), and the file on disk is the one there before.
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "app/ListMenuItem.h"
#include "chart/ChartCommand.h"
#include "lists/ListMenu.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "store/TeisuIO.h"

namespace lists_test {
namespace {

// Records what a command tells and asks; every question is answered Yes.
struct RecordingAsker : platform::Asker {
  struct Told {
    std::string kind, text, caption;
  };
  std::vector<Told> told;
  bool YesNo(const std::string& q, const std::string& caption) override {
    told.push_back({"question", q, caption});
    return true;
  }
  std::string Input(const std::string&, const std::string&, const std::string& def) override { return def; }
  std::optional<std::string> InputQuery(const std::string&, const std::string&, const std::string& def) override {
    return def;
  }
  std::optional<std::string> OpenFileName(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void Inform(const std::string& t, const std::string& caption) override { told.push_back({"message", t, caption}); }
  void Warn(const std::string& t, const std::string& caption) override { told.push_back({"warning", t, caption}); }
  std::vector<Told> Warnings() const {
    std::vector<Told> w;
    for (const auto& t : told)
      if (t.kind == "warning") w.push_back(t);
    return w;
  }
};

std::function<void()> MenuCommand(const std::string& name) {
  for (const auto& item : ListMenuItems())
    if (item.name == name) return item.command;
  return {};
}

class CommandTellTest : public ListTest {
 protected:
  void TearDown() override {
    platform::FailNextAtomicWriteAfter(-1);
    ListTest::TearDown();
  }
};

TEST_F(CommandTellTest, AFailedSaveOfAListCommandIsToldOnceThroughTheWindowsAskerAndKeepsTheFile) {
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  const std::string kListFailed = "銘柄リストを保存できませんでした。変更は記録されていません。";
  const struct {
    const char* item;  // a list menu item, or "" for the chart's settings save
    bool settings;     // the settings file is saved, not the master list
    const char* caption;
    std::string message;  // the text told starts so
    bool asks;            // the command asks before it changes anything
  } cases[] = {
      {"KaiSelct", false, "銘柄リスト", kListFailed, false},        // one stock's mark
      {"ChyumokuSelect", false, "銘柄リスト", kListFailed, false},  // another designation
      {"KaiKaijo", false, "銘柄リスト", kListFailed, false},        // every buy candidate at once
      {"SyoyuGroupA", false, "銘柄リスト", kListFailed, false},     // a group toggle
      {"SyoyuGenbutu", false, "銘柄リスト", kListFailed, false},    // a holding toggle
      {"KindTeii", false, "銘柄リスト", kListFailed, true},         // the low-priced screen's marks
      {"", true, "Velmora", "設定ファイルを保存できませんでした。", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.item ? c.item : "settings");
    Current(1301);
    const std::string path = c.settings ? TeisuFilePath : MeigaraListPath();
    std::string before;
    ASSERT_TRUE(platform::ReadWholeFile(path, before));
    const auto entries = ReadMaster();
    std::function<void()> command = c.settings ? std::function<void()>(ChartSettingsSave) : MenuCommand(c.item);
    ASSERT_TRUE(command);

    RecordingAsker ask;
    dialogs_.Clear();
    platform::FailNextAtomicWriteAfter(0);
    {
      platform::AskerInPlace inPlace(ask);
      command();
    }
    platform::FailNextAtomicWriteAfter(-1);

    const auto warnings = ask.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].caption, c.caption);
    EXPECT_EQ(warnings[0].text.rfind(c.message, 0), 0u) << warnings[0].text;
    EXPECT_EQ(ask.told.size(), c.asks ? 2u : 1u);  // nothing else told, nothing reported done
    EXPECT_TRUE(dialogs_.Shown().empty());          // no dialog of the core's own
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(path, after));
    EXPECT_TRUE(after == before);
    const auto entriesAfter = ReadMaster();
    ASSERT_EQ(entriesAfter.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
      EXPECT_EQ(std::memcmp(&entriesAfter[i], &entries[i], sizeof(MeigaraRecordType)), 0) << entries[i].Code;
  }
}

}  // namespace
}  // namespace lists_test
