#pragma once
// A data folder with a small master list whose flags are known, a recording
// canvas as the chart canvas and scripted dialogs; every list, chart and key
// state back at its start.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "RecordingCanvas.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "chart/ChartCommands.h"
#include "chart/ChartDraw.h"
#include "chart/ChartHandoff.h"
#include "chart/ChartLin.h"
#include "chart/ChartSubject.h"
#include "lists/KeyBdNb.h"
#include "lists/KeyPrefix.h"
#include "app/AppState.h"
#include "lists/ListMake.h"
#include "lists/MeigaraMark.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/TeisuIO.h"

namespace lists_test {

inline MeigaraRecordType Rec(uint16_t code, const std::function<void(MeigaraRecordType&)>& set = {}) {
  MeigaraRecordType r{};
  r.Code = code;
  r.Slot = static_cast<uint16_t>(code % 1000);
  r.Name.Set("銘柄" + std::to_string(code));
  if (set) set(r);
  return r;
}

// The master list of the tests, in code order.
inline std::vector<MeigaraRecordType> FixtureStocks() {
  return {
      Rec(1002),  // the TOPIX index
      Rec(1301,
          [](auto& r) {
            r.Shijo = 1;
            r.Torihiki = 1 | 8;
            r.GyosekiKubun = 8;
            r.Hoyu = 1;
            r.Kouho = 8;
            r.Jyotai = 1;
            r.Trend = 1;
            r.Parabolic = 64;
            r.QvzSignal = 1 | 4;
            r.FaiFlags3 = 1;
            r.Flags93 = 1;
            r.SihyoWeek[1] = 64 | 128;
            r.YutaiMonths = 1;
          }),
      Rec(2001,
          [](auto& r) {
            r.Shijo = 1;
            r.Torihiki = 2 | 4 | 8 | 0x80;
            r.GyosekiKubun = 9;
            r.Kouho = 4;
            r.Jyotai = 1 | 0x80;
            r.SayaFlag = 1;
            r.Trend = 2;
            r.SinyoListFlags = 16;
            r.ScreenMark = 1 | 0x40 | 4;
            r.Flags93 = 1 | 2;
          }),
      Rec(3001,
          [](auto& r) {
            r.Shijo = 1;
            r.Torihiki = 2 | 8;
            r.Jyotai = 8;
            r.GyosekiKubun = 8;
            r.Kouho = 8 | 0x40;
            r.Hoyu = 0x10;
          }),
      Rec(4001,
          [](auto& r) {
            r.Shijo = 1;
            r.Jyotai = 0x10;
            r.Hoyu = 0x10 | 8;
            r.Torihiki = 0x40;
          }),
      Rec(5001,
          [](auto& r) {
            r.Shijo = 2;
            r.Torihiki = 2 | 0x40;
            r.GyosekiKubun = 6;
            r.Kouho = 0x40 | 0x80;
            r.UserList = 1;
            r.Hoyu = 0x20;
            r.Flags59 = 4;
            r.SayaFlag = 1;
          }),
      Rec(8306,
          [](auto& r) {
            r.Shijo = 1;
            r.Torihiki = 1 | 8;
            r.ScreenMark = 8 | 4 | 0x80;
            r.GyosekiKubun = 7;
            r.Jyotai = 0x20;
            r.DekizuNissu = 5;
            r.Hoyu = 8;
          }),
      Rec(9001,
          [](auto& r) {
            r.Shijo = 1;
            r.Torihiki = 4 | 8 | 0xC0;
            r.ScreenMark = 0x20 | 4 | 8 | 0x80;
            r.GyosekiKubun = 6;
            r.Jyotai = 0x40 | 1;
            r.Flags59 = 8 | 1;
            r.YutaiMonths = 1 << 11;
            r.Kouho = 8 | 4;
          }),
      Rec(9501,
          [](auto& r) {
            r.Shijo = 1;
            r.ScreenMark = 0x40 | 4;
            r.GyosekiKubun = 9;
            r.FaiFlags3 = 128;
            r.SinyoListFlags = 32;
            r.UserList = 0x80;
            r.Jyotai = 1;
          }),
  };
}

// Writes a master list file: record 0 unused, the stocks numbered from 1, an end record.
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

// The fixture's master list with nothing held (no holding mark, no standby).
inline void WriteMasterNothingHeld() {
  auto stocks = FixtureStocks();
  for (auto& r : stocks) {
    r.Hoyu &= uint8_t(~7);
    r.Flags59 &= uint8_t(~1);
  }
  WriteMaster(stocks);
}

// The stocks of the master list file.
inline std::vector<MeigaraRecordType> ReadMaster() {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(MeigaraListPath(), bytes));
  std::vector<MeigaraRecordType> out;
  for (size_t off = sizeof(MeigaraRecordType); off + sizeof(MeigaraRecordType) <= bytes.size();
       off += sizeof(MeigaraRecordType)) {
    MeigaraRecordType r;
    std::memcpy(&r, bytes.data() + off, sizeof r);
    if (r.Code == 0 || r.Code > 9998) break;
    out.push_back(r);
  }
  return out;
}

inline MeigaraRecordType MasterRec(uint16_t code) {
  for (const auto& r : ReadMaster())
    if (r.Code == code) return r;
  ADD_FAILURE() << "no master record " << code;
  return {};
}

// Codes of the current list, in order.
inline std::vector<int> Codes() {
  std::vector<int> v;
  for (int32_t i = 1; i <= MeigaraCount; ++i) v.push_back(MeigaraList[i].Code);
  return v;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every area's state is back at its start (the test main resets it).
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(SayaFolder));
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    platform::SetFixedClock(45000);
    CurAshi = AshiType::Day;
    ChartKind = ChartKindType::Kabuka;
    ChartCanvas = &canvas_;
    // The chart is "shown" by recording the stock it would open on; like the
    // chart's load, it is filled for that stock.
    ChartWindowLink.ChartDispHook = [this] {
      shown_.push_back(CurMeigaraIndex);
      if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount)
        ChartSubject.Stock.FillStock(MeigaraList[CurMeigaraIndex].Code, MeigaraList[CurMeigaraIndex].Slot);
    };
    WriteMaster(FixtureStocks());
    UserList();
  }
  void TearDown() override {
    ChartCanvas = nullptr;
    platform::SetClock(nullptr);
  }

  // A list of the user's own in memory: 9501, 5001 under "ユーザー".
  void UserList() {
    EXPECT_TRUE(MeigaraListLoad());
    const MeigaraRecordType a = MeigaraList[9], b = MeigaraList[6];
    MeigaraList[1] = a;
    MeigaraList[2] = b;
    ListEndAt(2);
    ListTitle = "ユーザー";
    ListSubTitle = "副";
    CurMeigaraIndex = 2;
  }
  // Makes the current stock the one with the code (loading the master list
  // first when asked), as the chart shows it: the chart's subject is the stock.
  void Current(uint16_t code, bool master = true) {
    if (master) {
      EXPECT_TRUE(MeigaraListLoad());
      ListTitle = "総銘柄";
    }
    int32_t slot = 0;
    for (int32_t i = 1; i <= MeigaraCount; ++i)
      if (MeigaraList[i].Code == code) {
        CurMeigaraIndex = i;
        slot = MeigaraList[i].Slot;
      }
    CurMeigaraCode = code;
    ChartSubject.Stock.FillStock(code, slot);
  }

  velmora_test::TempDir dir_;
  velmora_test::RecordingCanvas canvas_{1200, 800};
  velmora_test::ScriptedDialogs dialogs_;
  std::vector<int32_t> shown_;
};

}  // namespace lists_test
