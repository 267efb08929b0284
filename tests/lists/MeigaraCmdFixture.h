#pragma once
// The stock list window's commands: the master list loaded as the current
// list, the questions answered by the scripted dialogs, captions kept, and a
// pair list of the tests' own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MeigaraListFixture.h"
#include "lists/MeigaraListCmd.h"
#include "lists/MeigaraSayaCmd.h"
#include "lists/MeigaraSayaList.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "store/Saya_IO.h"

namespace lists_test {

// Asks through the installed dialog service.
inline ListAsk DialogsAsk(std::vector<std::string>* captions = nullptr) {
  ListAsk a;
  a.InputBox = [](const std::string& c, const std::string& p, const std::string& d) {
    return platform::Dialogs().InputBox(c, p, d);
  };
  a.InputQuery = [](const std::string& c, const std::string& p, const std::string& d) {
    return platform::Dialogs().InputQuery(c, p, d);
  };
  a.YesNo = [](const std::string& t) { return platform::AskYesNo(t); };
  a.YesNoCancel = [](const std::string& t) { return platform::Dialogs().ConfirmYesNoCancel(t, "", {}); };
  a.OpenFile = [](const std::string& c, const std::string& f, const std::string& fl) {
    return platform::Dialogs().OpenFileName(c, f, fl);
  };
  a.Tell = [](const std::string& t) { platform::ShowMessage(t); };
  a.Caption = [captions](const std::string& t) {
    if (captions) captions->push_back(t);
  };
  return a;
}

// Pairs of the given codes as the open list "テスト.TRY", saved; the pair
// list window shows that list.
inline void WritePairs(const std::vector<int32_t>& codes) {
  SayaListPath = SayaFolder + "テスト.TRY";
  SayaListClear(1, static_cast<int32_t>(codes.size()) + 1);
  SayaListCount = static_cast<int32_t>(codes.size());
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    SayaListTable[i].Number = i;
    SayaListTable[i].PairCode = codes[i - 1];
  }
  SayaListTable[SayaListCount + 1].PairCode = SayaDeletedCode;
  ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
  SayaListViewFill();
}

// Pair record n of a pair-list file.
inline SayaPairRecordType PairOnDisk(int32_t n, const std::string& path = SayaListPath) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(path, bytes));
  SayaPairRecordType r{};
  if (bytes.size() >= size_t(n + 1) * sizeof r) std::memcpy(&r, bytes.data() + size_t(n) * sizeof r, sizeof r);
  return r;
}

class MeigaraCmdTest : public MeigaraListTest {
 protected:
  void SetUp() override {
    MeigaraListTest::SetUp();
    ASSERT_TRUE(MeigaraListLoad());
    ListTitle = "総銘柄";
    MeigaraListShownTake();  // the window shows the list in hand
    ask_ = DialogsAsk(&captions_);
  }
  platform::Result<ListClickOutcome> Click(int col, int row, uint8_t keys = 0) {
    return MeigaraGridMouseUp(ListClick{col, row, keys, &ask_});
  }
  // Entry index of a code in the current list.
  static int32_t IndexOf(uint16_t code) {
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) return i;
    return 0;
  }

  ListAsk ask_;
  std::vector<std::string> captions_;
};

}  // namespace lists_test
