#pragma once
// What the menu and key map tests share: a pair folder with lists, the
// chart's commands replaced by recorders for the length of a test, openers of
// other windows registered as recorders, and the questions answered by a
// scripted dialog service.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SayaShownPair.h"
#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "app/PairsState.h"
#include "app/State.h"
#include "pairs/SayaChartCmd.h"
#include "pairs/SayaKeyMap.h"
#include "pairs/SayaMenu.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"

namespace saya_menu_test {

// Every recorded call, in order (command names, openers, keys).
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

// Replaces commands of the chart's table by recorders; the table's own
// commands come back at the end.
class CommandFakes {
 public:
  CommandFakes(std::initializer_list<const char*> names) : saved_(SayaChartCommands()) {
    std::vector<SayaChartCommand> add;
    for (const char* n : names) add.push_back({n, [n] { Calls().push_back(n); }});
    SayaChartCommandsAdd(add);
  }
  ~CommandFakes() { SayaChartCommandsAdd(saved_); }

 private:
  std::vector<SayaChartCommand> saved_;
};

// Registers an opener for the length of a test.
template <class Sig>
class NavFake {
 public:
  NavFake(nav::Key<Sig> key, std::function<Sig> fn) : key_(key) { nav::Register(key, std::move(fn)); }
  ~NavFake() { nav::Unregister(key_); }

 private:
  nav::Key<Sig> key_;
};

inline SayaPairRecordType PairOfCode(int32_t code, int32_t tamaNo = 0) {
  SayaPairRecordType p{};
  p.PairCode = code;
  p.TamaNo = tamaNo;
  p.UnitA = p.UnitB = 1;
  return p;
}

class SayaMenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetAllState();
    Calls().clear();
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    RegisterSayaMenuCommands();
    RegisterSayaKeyMapCommands();
    SayaCommandAskerSet(&asker_);
    SayaKBRState.ChartKey = [](int key, uint8_t shift) {
      Calls().push_back("key " + std::to_string(key) + "/" + std::to_string(shift));
    };
  }
  void TearDown() override {
    nav::Unregister(nav::SayaKBRFormOpen);
    nav::Unregister(nav::SayaKBRFormRelease);
    app::ResetAllState();
  }
  // Writes a pair-list file of the pair folder and leaves it loaded.
  void Write(const std::string& name, const std::vector<SayaPairRecordType>& pairs) {
    SayaListPath = SayaFolder + name + ".TRY";
    SayaListClear(0, SayaListMax);
    for (size_t i = 0; i < pairs.size(); ++i) SayaListTable[int32_t(i) + 1] = pairs[i];
    SayaListCount = int32_t(pairs.size());
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    SayaListName = name;
  }
  // The pairs of a list file as stored.
  std::vector<SayaPairRecordType> Stored(const std::string& name) {
    std::vector<SayaPairRecordType> out;
    platform::RecordFile f(sizeof(SayaPairRecordType));
    if (!f.OpenRead(SayaFolder + name + ".TRY")) return out;
    SayaPairRecordType header{};
    if (!velmora_test::ReadRecord(f, 0, &header)) return out;
    SayaPairRecordType rec{};
    for (int32_t i = 1; i <= header.Number && velmora_test::ReadRecord(f, i, &rec); ++i) out.push_back(rec);
    return out;
  }
  velmora_test::TempDir dir_;
  velmora_test::ScriptedDialogs dialogs_;
  velmora_test::DialogsAsker asker_;
};

}  // namespace saya_menu_test
