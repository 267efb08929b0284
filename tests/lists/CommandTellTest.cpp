// The list's chart-menu commands, run by their menu items' names, when the
// file they save cannot be written: the failure is told once, in Japanese,
// through the asker the window put in place for its commands (not through a
// dialog of their own), and the file on disk is the one there before.
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "ListFixture.h"
#include "app/ListMenuItem.h"
#include "chart/ChartCommand.h"
#include "lists/ListMenu.h"
#include "lists/ListMenuTable.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/MeigaraDataIO.h"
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
    platform::FailNextJournalWriteAfter(-1);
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
    bool joint = false;   // saved in one commit with the stock data: the commit fails
  } cases[] = {
      {"KaiSelct", false, "銘柄リスト", kListFailed, false, true},  // one stock's mark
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
    if (c.joint) platform::FailNextJournalWriteAfter(0);
    else platform::FailNextAtomicWriteAfter(0);
    {
      platform::AskerInPlace inPlace(ask);
      command();
    }
    platform::FailNextAtomicWriteAfter(-1);
    platform::FailNextJournalWriteAfter(-1);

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

// The marks kept in the stock data record as well as in the master list.
class JointMarkTest : public CommandTellTest {
 protected:
  void SetUp() override {
    CommandTellTest::SetUp();
    BarArray[1000].Date = 45123;
    CurBarIndex = 1000;
  }
  static constexpr size_t kData = sizeof(MeigaraDataRecordType);
  // A stock data file holding a record of 1301 with a known candidate date.
  static std::string DataFile() {
    std::string bytes((1301 - 1000 + 2) * kData, '\0');
    MeigaraDataRecordType d{};
    d.Code = 1301;
    d.KohoNyuryokubi = 111;
    d.Eps = 12.5f;
    std::memcpy(bytes.data() + (1301 - 1000) * kData, &d, kData);
    return bytes;
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
    return bytes;
  }
  static MeigaraRecordType ListEntry(uint16_t code) {
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) return MeigaraList[i];
    ADD_FAILURE() << "no entry " << code;
    return {};
  }
};

TEST_F(JointMarkTest, AMarkWhoseStockDataCannotBeWrittenIsNotSavedAndIsToldOnce) {
  const char* items[] = {"KaiSelct", "UriSelect", "MenuOrderShitei", "MenuKatumokuSitei"};
  enum class Fault { DataUnreadable, DataUnwritable, CommitFails };
  const struct {
    Fault fault;
    const char* what;
  } faults[] = {
      {Fault::DataUnreadable, "a folder where the data file goes, another stock's record in memory"},
      {Fault::DataUnwritable, "a folder where the data file goes, the stock's record in memory"},
      {Fault::CommitFails, "the joint commit fails"},
  };
  for (const char* item : items) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(item) + ": " + f.what);
      std::error_code ec;
      std::filesystem::remove_all(MeigaraDataPath(), ec);
      if (f.fault == Fault::CommitFails) {
        ASSERT_TRUE(platform::WriteWholeFile(MeigaraDataPath(), DataFile()));
      } else {
        ASSERT_TRUE(platform::ForceDirectories(MeigaraDataPath()));
      }
      Current(1301);
      MeigaraData = MeigaraDataRecordType{};
      MeigaraData.Code = f.fault == Fault::DataUnwritable ? 1301 : 2001;
      MeigaraData.KohoNyuryokubi = 7;
      const MeigaraDataRecordType dataBefore = MeigaraData;
      const int32_t index = CurMeigaraIndex;
      const MeigaraRecordType entryBefore = MeigaraList[index];
      const std::string masterBefore = Read(MeigaraListPath());
      const std::string dataFileBefore = f.fault == Fault::CommitFails ? Read(MeigaraDataPath()) : "";
      const size_t drawn = canvas_.texts.size();
      std::function<void()> command = MenuCommand(item);
      ASSERT_TRUE(command);

      RecordingAsker ask;
      dialogs_.Clear();
      if (f.fault == Fault::CommitFails) platform::FailNextJournalWriteAfter(0);
      {
        platform::AskerInPlace inPlace(ask);
        command();
      }
      platform::FailNextJournalWriteAfter(-1);

      EXPECT_EQ(ask.told.size(), 1u);
      EXPECT_EQ(ask.Warnings().size(), 1u);
      if (f.fault == Fault::CommitFails && !ask.told.empty()) {
        EXPECT_EQ(ask.told[0].caption, "銘柄リスト");
        EXPECT_EQ(ask.told[0].text.rfind("銘柄リストを保存できませんでした。変更は記録されていません。", 0), 0u)
            << ask.told[0].text;
      }
      EXPECT_TRUE(dialogs_.Shown().empty());
      EXPECT_EQ(canvas_.texts.size(), drawn);  // nothing reported as done
      EXPECT_TRUE(Read(MeigaraListPath()) == masterBefore);
      EXPECT_EQ(CurMeigaraIndex, index);
      EXPECT_EQ(std::memcmp(&MeigaraList[index], &entryBefore, sizeof entryBefore), 0);
      EXPECT_EQ(std::memcmp(&MeigaraData, &dataBefore, kData), 0);
      if (f.fault == Fault::CommitFails) {
        EXPECT_TRUE(Read(MeigaraDataPath()) == dataFileBefore);
      } else {
        EXPECT_TRUE(platform::DirectoryExists(MeigaraDataPath()));
      }
      EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(MeigaraListPath())));
      EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(MeigaraDataPath())));
    }
  }
}

TEST_F(JointMarkTest, AMarkIsWrittenToTheMasterListAndTheStockDataTogether) {
  const struct {
    const char* item;
    void (*mark)(MeigaraRecordType&);  // what the command does to 1301's entry
    uint16_t date;                     // the candidate date the data record holds afterwards
  } cases[] = {
      // 1301 is a buy candidate: released into attention, the date kept
      {"KaiSelct", [](MeigaraRecordType& r) { r.Kouho = 0x40; }, 111},
      // a new sell candidate (the buy mark released): the date of the cursor bar
      {"UriSelect", [](MeigaraRecordType& r) { r.Kouho = 4; }, 45123},
      {"MenuOrderShitei", [](MeigaraRecordType& r) { r.Jyotai &= uint8_t(~1); }, 111},
      {"MenuKatumokuSitei", [](MeigaraRecordType& r) { r.Flags59 ^= 8; }, 111},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(platform::WriteWholeFile(MeigaraDataPath(), DataFile()));
    Current(1301);
    MeigaraData = MeigaraDataRecordType{};
    const MeigaraRecordType entryBefore = ListEntry(1301);
    const std::string masterBefore = Read(MeigaraListPath());
    const std::string dataBefore = Read(MeigaraDataPath());

    RecordingAsker ask;
    {
      platform::AskerInPlace inPlace(ask);
      MenuCommand(c.item)();
    }

    EXPECT_TRUE(ask.told.empty());
    MeigaraRecordType entry = entryBefore;
    c.mark(entry);
    // Only the stock's own records change: its mark and its data record.
    std::string master = masterBefore;
    std::memcpy(master.data() + entry.RecNo * sizeof entry, &entry, sizeof entry);
    EXPECT_TRUE(Read(MeigaraListPath()) == master);
    EXPECT_EQ(MeigaraData.Code, 1301);
    EXPECT_EQ(MeigaraData.KohoNyuryokubi, c.date);
    EXPECT_EQ(MeigaraData.Eps, 12.5f);  // read before it was written
    std::string data = dataBefore;
    std::memcpy(data.data() + (1301 - 1000) * kData, &MeigaraData, kData);
    EXPECT_TRUE(Read(MeigaraDataPath()) == data);
    EXPECT_FALSE(platform::FileExists(platform::JournalPathOf(MeigaraListPath())));
  }
}

}  // namespace
}  // namespace lists_test
