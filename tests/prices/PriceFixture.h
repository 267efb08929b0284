#pragma once
// A data folder with a master list, settings, a price store header and day
// files, for the price-read tests.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Pump.h"
#include "prices/KabukaGt.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"
#include "store/BaibaiIO.h"
#include "util/DateCalc.h"

namespace prices_test {

inline int32_t Day(int y, int m, int d) { return EncodeDay(y, m, d); }

struct StockDef {
  int32_t code;
  int32_t slot;
  std::string name;
};

class PriceStoreTest : public ::testing::Test {
 protected:
  velmora_test::TempDir dir;
  std::string df;  // data folder with "/"

  void SetUp() override {
    app::ResetAllState();
    SetDataFolder(dir.path());
    df = DataFolder;
    EXPECT_TRUE(platform::ForceDirectories(df + "株価"));
    EXPECT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuRec.KabukaSource = 1;
    TeisuRec.KabukaGetFlags = 8;  // no download unless a test asks for it
  }
  void TearDown() override {
    KabukaFileSetClose();
    platform::SetEventPump(nullptr);
    platform::SetClock(nullptr);
    app::ResetAllState();
  }

  // Master list file with the given stocks (sorted by code), RecNo 1..n.
  // The master list made anew with these stocks (a save writes only over the
  // stocks a file already holds).
  void WriteList(const std::vector<StockDef>& stocks) {
    if (platform::FileExists(MeigaraListPath())) { ASSERT_TRUE(platform::DeleteFile(MeigaraListPath())); }
    MeigaraCount = 0;
    for (const auto& s : stocks) {
      const int32_t i = ++MeigaraCount;
      std::memset(static_cast<void*>(&MeigaraList[i]), 0, sizeof(MeigaraRecordType));
      MeigaraList[i].Code = static_cast<uint16_t>(s.code);
      MeigaraList[i].Slot = static_cast<uint16_t>(s.slot);
      MeigaraList[i].RecNo = static_cast<uint16_t>(i);
      MeigaraList[i].Name.Set(s.name);
    }
    std::memset(static_cast<void*>(&MeigaraList[0]), 0, sizeof(MeigaraRecordType));
    EXPECT_TRUE(MeigaraListSave(store::WholeListSubject(MeigaraListPath())));
  }

  // Store header on disk and in memory.
  void WriteHeader(int32_t lastDate, int32_t dayPos, int32_t weekPos, int32_t monthPos, int32_t yearPos) {
    EXPECT_TRUE(KabukaFileSetOpen());
    KabukaHeaderRecordType h{};
    h.LastDate = static_cast<uint16_t>(lastDate);
    h.DayRingPos = static_cast<int16_t>(dayPos);
    h.RingPos = static_cast<int16_t>(weekPos);
    h.PeriodDate = WeekLastTradingDay(lastDate);
    EXPECT_TRUE(KabukaFileSet[1][1].Write(1, &h));
    KabukaHeaderRecordType w{};
    w.LastDate = static_cast<uint16_t>(WeekLastTradingDay(lastDate));
    w.DayRingPos = static_cast<int16_t>(weekPos);
    EXPECT_TRUE(KabukaFileSet[2][1].Write(1, &w));
    KabukaHeaderRecordType m{};
    m.LastDate = static_cast<uint16_t>(MonthLastTradingDay(lastDate));
    m.DayRingPos = m.RingPos = static_cast<int16_t>(monthPos);
    m.PeriodDate = MonthLastTradingDay(lastDate);
    EXPECT_TRUE(KabukaFileSet[3][1].Write(1, &m));
    KabukaHeaderRecordType y{};
    y.RingPos = static_cast<int16_t>(yearPos);
    y.PeriodDate = MonthLastTradingDay(lastDate);
    EXPECT_TRUE(KabukaFileSet[4][1].Write(1, &y));
    KabukaFileSetClose();
    HiashiLastDate = LatestDataDate = lastDate;
    HiashiRingPos = dayPos;
    ShuashiRingPos = weekPos;
    ShuashiLastDate = WeekLastTradingDay(lastDate);
    TukiashiRingPos = monthPos;
    TukiashiLastDate = MonthLastTradingDay(lastDate);
    NenashiRingPos = yearPos;
    NenashiLastDate = MonthLastTradingDay(lastDate);
  }

  std::string DayFile(int32_t date) const { return df + "株価/Y" + DateToYymmdd(date) + ".csv"; }
  void WriteDayFile(int32_t date, const std::vector<std::string>& lines) {
    ASSERT_TRUE(platform::WriteTextLines(DayFile(date), lines));
  }

  // Record at ring position pos of a stock's block (kind 1 day .. 4 year).
  KabukaDiskRecordType Rec(int32_t kind, int32_t code, int32_t slot, int32_t pos) const {
    static const char* names[] = {"", "株日_", "株週_", "株月_", "株年_"};
    static const char* exts[] = {"", ".DAY", ".WEK", ".MON", ".NEN"};
    const int32_t m = kind == 4 ? 100 : 1000;
    platform::RecordFile f(24);
    KabukaDiskRecordType r{};
    const std::string path = df + names[kind] + std::to_string(code / 1000) + exts[kind];
    if (!f.OpenRead(path) || !velmora_test::ReadRecord(f, int64_t(slot - 1) * (m + 1) + 2 + pos, &r)) std::memset(&r, 0, sizeof r);
    return r;
  }
  KabukaBarRecordType Bar(int32_t kind, int32_t code, int32_t slot, int32_t pos) const {
    KabukaBarRecordType b{};
    KabukaRecDecode(Rec(kind, code, slot, pos), b);
    return b;
  }
  // Record 1 of the group-1 file of a kind.
  KabukaHeaderRecordType Header(int32_t kind) const {
    static const char* names[] = {"", "株日_1.DAY", "株週_1.WEK", "株月_1.MON", "株年_1.NEN"};
    platform::RecordFile f(24);
    KabukaHeaderRecordType h{};
    if (!f.OpenRead(df + names[kind]) || !velmora_test::ReadRecord(f, 1, &h)) std::memset(&h, 0, sizeof h);
    return h;
  }
};

// Dialogs that take a look (at the disk, at the window) while a message
// waits: what a kill at that moment would leave.
class LookingDialogs : public velmora_test::ScriptedDialogs {
 public:
  std::function<void()> look;
  void Information(const std::string& text, const std::string& caption, platform::DialogPos pos) override {
    if (look) look();
    ScriptedDialogs::Information(text, caption, pos);
  }
  void Warning(const std::string& text, const std::string& caption, platform::DialogPos pos) override {
    if (look) look();
    ScriptedDialogs::Warning(text, caption, pos);
  }
};

// The newest stored day as the file on the disk holds it, not as the open
// batch of a read shows it to this process; -1 when unreadable.
inline int32_t DiskLastDate(const std::string& dataFolder) {
  std::ifstream f(dataFolder + "株日_1.DAY", std::ios::binary);
  KabukaHeaderRecordType h{};
  f.seekg(sizeof h);
  f.read(reinterpret_cast<char*>(&h), sizeof h);
  return f ? h.LastDate : -1;
}

// A pump that clears RunFlag after n calls.
struct StopAfter : platform::EventPump {
  int n;
  explicit StopAfter(int calls) : n(calls) {}
  void ProcessMessages() override {
    if (--n == 0) RunFlag = 0;
  }
  bool EscapePressed() override { return false; }
};

}  // namespace prices_test
