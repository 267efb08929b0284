#pragma once
// A data folder with a small master list, stock data and results rows, and a
// prompt that answers from a script.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/ResultsState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"
#include "results/GyosekiDisp.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"

namespace results_test {

inline int32_t Day(int y, int m, int d) { return EncodeDay(y, m, d); }
inline uint16_t D16(int y, int m, int d) { return static_cast<uint16_t>(EncodeDay(y, m, d)); }

inline MeigaraRecordType Rec(uint16_t code) {
  MeigaraRecordType r{};
  r.Code = code;
  r.Slot = static_cast<uint16_t>(code % 1000);
  r.Name.Set("銘柄" + std::to_string(code));
  r.Tani = 100;
  r.Jika = 1000;
  r.Shijo = 1;
  r.Torihiki = 2 | 8;
  return r;
}

inline void WriteMaster(const std::vector<MeigaraRecordType>& stocks) {
  const size_t n = stocks.size();
  std::string bytes((n + 2) * sizeof(MeigaraRecordType), '\0');
  for (size_t i = 0; i < n; ++i) {
    MeigaraRecordType r = stocks[i];
    r.RecNo = static_cast<uint16_t>(i + 1);
    std::memcpy(bytes.data() + (i + 1) * sizeof r, &r, sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  std::memcpy(bytes.data() + (n + 1) * sizeof end, &end, sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
}

inline GyosekiRecordType Row(int y, int m, uint16_t kind, int32_t uri, int32_t kei, int32_t ri, float eps, float hai,
                             int32_t bps = 0) {
  GyosekiRecordType r{};
  r.Kessanki = static_cast<uint16_t>(MonthLastDay(EncodeDay(y, m, 1)));
  r.Kubun = kind;
  r.Uriage = uri;
  r.Keijo = kei;
  r.Rieki = ri;
  r.Eps = eps;
  r.Haitou = hai;
  r.Bps = bps;
  return r;
}

// Answers prompts in order; "" entries named Cancel cancel. Records what was asked.
struct ScriptPrompt {
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> captions, defaults;
  ScriptPrompt& Ok(std::string a) {
    answers.push_back(std::move(a));
    return *this;
  }
  ScriptPrompt& Cancel() {
    answers.push_back(std::nullopt);
    return *this;
  }
  Prompt fn() {
    return [this](const std::string& caption, const std::string&, const std::string& def) -> std::optional<std::string> {
      captions.push_back(caption);
      defaults.push_back(def);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected prompt " << caption;
        return std::nullopt;
      }
      auto a = answers.front();
      answers.pop_front();
      return a;
    };
  }
};

// The results window's pump during an import, as the window hands it to the
// run (platform::ProcessMessages): counts the turns that come while a batch of
// the run is open, and at the first of them saves a record of a file of its
// own, as another window would; that save is on the disk when it returns.
class ImportPumpProbe : public platform::EventPump {
 public:
  ImportPumpProbe() {
    velmora_test::Spit(file_, std::string(8, 'w'));
    platform::SetEventPump(this);
  }
  ~ImportPumpProbe() override { platform::SetEventPump(nullptr); }
  ImportPumpProbe(const ImportPumpProbe&) = delete;
  ImportPumpProbe& operator=(const ImportPumpProbe&) = delete;
  static std::function<void()> Pump() {
    return [] { platform::ProcessMessages(); };
  }
  void ProcessMessages() override {
    if (!platform::Transaction::Active() || inBatch++ > 0) return;
    {
      platform::RecordFile f(8);
      ownSaveOnDisk = f.Open(file_) && f.Write(0, "WWWWWWWW");
    }
    ownSaveOnDisk = ownSaveOnDisk && velmora_test::DiskBytes(file_) == "WWWWWWWW";
  }
  bool EscapePressed() override { return false; }
  std::string OwnFileBytes() const { return velmora_test::DiskBytes(file_); }

  int inBatch = 0;             // turns while a batch was open
  bool ownSaveOnDisk = false;  // the first such turn's save, read back from the disk

 private:
  velmora_test::TempDir home_;
  std::string file_ = home_ / "window.dat";
};

class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    platform::SetFixedClock(Day(2024, 6, 1));
    WriteMaster({Rec(1301), Rec(2001), Rec(3001)});
    ASSERT_TRUE(MeigaraListLoad());
    ListState.ListTitle = "総銘柄";
    Select(1);
  }
  void TearDown() override { platform::SetClock(nullptr); }

  void Select(int32_t index) {
    CurMeigaraIndex = index;
    CurMeigaraCode = MeigaraList[index].Code;
    CurMeigaraSlot = MeigaraList[index].Slot;
    ASSERT_TRUE(MeigaraDataLoad(CurMeigaraCode));
    GyosekiShownTake(v_);  // the window is filled for the stock selected
  }
  // Writes the rows into the current stock's results (rows 1..100 then 101..200 as given).
  void WriteRows(const std::vector<GyosekiRecordType>& tan, const std::vector<GyosekiRecordType>& ren) {
    uint8_t flags = 0;
    ASSERT_TRUE(GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags));  // the stock's rows in hand, emptied
    GyosekiClear(1, 100);
    GyosekiClear(101, 200);
    for (size_t k = 0; k < tan.size(); ++k) GyosekiBuf[100 - tan.size() + 1 + k] = tan[k];
    for (size_t k = 0; k < ren.size(); ++k) GyosekiBuf[200 - ren.size() + 1 + k] = ren[k];
    platform::Transaction tx;
    store::SubjectHolder current;  // the stock the fixture selected
    current.FillStock(CurMeigaraCode, CurMeigaraSlot);
    ASSERT_TRUE(GyosekiWrite(current.Subject()));
    ASSERT_TRUE(tx.Commit());
  }
  void SaveData() {
    platform::Transaction tx;
    store::SubjectHolder current;
    current.FillStock(CurMeigaraCode, CurMeigaraSlot);
    ASSERT_TRUE(MeigaraDataSave(current.Subject()));
    ASSERT_TRUE(tx.Commit());
  }
  std::string ResultsFileBytes() {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(GyosekiFilePath(CurMeigaraCode / 1000), b));
    return b;
  }
  std::string DataFileBytes() {
    std::string b;
    (void)platform::ReadWholeFile(MeigaraDataPath(), b);
    return b;
  }

  velmora_test::TempDir dir_;
  GyosekiViewModel v_;
  static constexpr int kScreenWidth = 1280;
  static constexpr int kWindowHeight = 700;
};

}  // namespace results_test
