#pragma once
// A data folder with a small master list (one stock of it only in the master
// list, not in the list in hand), settings with brokers, scripted dialogs and
// a fixed clock; the order list empty and loaded from its (missing) file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "chart/ChartSubject.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/TeisuIO.h"
#include "trade/Order.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace order_test {

inline MeigaraRecordType Stock(uint16_t code, uint8_t torihiki = 0, uint8_t hoyu = 0, uint16_t tani = 100) {
  MeigaraRecordType r{};
  r.Code = code;
  r.Slot = static_cast<uint16_t>(code % 1000);
  r.Name.Set("銘柄" + std::to_string(code));
  r.Torihiki = torihiki;
  r.Hoyu = hoyu;
  r.Tani = tani;
  return r;
}

// The master list file: record 0 unused, the stocks from record 1, an end record.
inline void WriteMaster(const std::vector<MeigaraRecordType>& stocks) {
  std::string bytes((stocks.size() + 2) * sizeof(MeigaraRecordType), '\0');
  for (size_t i = 0; i < stocks.size(); ++i) {
    MeigaraRecordType r = stocks[i];
    r.RecNo = static_cast<uint16_t>(i + 1);
    std::memcpy(bytes.data() + (i + 1) * sizeof r, &r, sizeof r);
  }
  MeigaraRecordType end{};
  end.Code = 9999;
  std::memcpy(bytes.data() + (stocks.size() + 1) * sizeof end, &end, sizeof end);
  ASSERT_TRUE(platform::WriteWholeFile(MeigaraListPath(), bytes));
}

inline MeigaraRecordType MasterRec(uint16_t code) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(MeigaraListPath(), bytes));
  for (size_t off = sizeof(MeigaraRecordType); off + sizeof(MeigaraRecordType) <= bytes.size();
       off += sizeof(MeigaraRecordType)) {
    MeigaraRecordType r;
    std::memcpy(&r, bytes.data() + off, sizeof r);
    if (r.Code == code) return r;
  }
  ADD_FAILURE() << "no master record " << code;
  return {};
}

// The chart window shows `code` now, its subject filled as its load fills it
// (0: no chart window); on a leg chart also the pair at row `pairRow` of the
// pair list in hand.
inline void ChartShows(int32_t code, int32_t slot = 0, int32_t pairRow = 0) {
  if (code == 0) {
    nav::Unregister(nav::ChartShownSubject);
    return;
  }
  ChartSubjectType shown;
  shown.Stock.FillStock(code, slot);
  if (pairRow != 0) SayaPairSubjectFill(shown.Pair, pairRow);
  nav::Register(nav::ChartShownSubject, [shown] { return shown; });
}

// A file line of 26 fields from (field number, text) pairs.
inline std::string Line(std::initializer_list<std::pair<int, std::string>> set) {
  std::array<std::string, ordercol::Fields> f;
  for (const auto& [k, t] : set) f[k - 1] = t;
  return OrderFileLine(f);
}

// Writes "Order.dat" from UTF-8 lines (Shift-JIS, CR LF).
inline void WriteOrderFile(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += platform::Utf8ToSjis(l) + "\r\n";
  ASSERT_TRUE(platform::WriteWholeFile(OrderFilePath(), bytes));
}

inline std::vector<std::string> OrderFileLines() {
  std::string bytes = velmora_test::Slurp(OrderFilePath());
  std::vector<std::string> out;
  for (auto& l : platform::SplitLines(bytes)) out.push_back(platform::SjisToUtf8(l));
  return out;
}

inline std::string Cell(int col, int row) { return OrderGrid.Cell(col, row); }

class OrderTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
    TeisuDefaultSet();
    TeisuFilePath = DataFolder + "定数List141129.Dat";
    for (int i = 0; i < 8; ++i) {
      TeisuRec.SyokenName[i].Set("");
      TeisuRec.SyokenUrl[i].Set("");
    }
    for (int i = 0; i < 4; ++i) {
      TeisuRec.SyokenName[i].Set(std::string("証券") + char('A' + i));
      std::string url = "https://broker";
      url += char('a' + i);
      url += ".example/";
      TeisuRec.SyokenUrl[i].Set(url);
    }
    CurSyokenNo = 1;
    CurAccountNo = 1;
    OrderAccountFill(1);  // the window's head, as its creation fills it
    // 1301 cash only; 2001 loan-eligible margin, held in cash and margin sold;
    // 5001 margin, margin bought; 9001 only in the master list.
    master_ = {Stock(1301, 1, 1), Stock(2001, 2 | 4, 1 | 2), Stock(5001, 4, 4), Stock(9001, 2, 0, 1000)};
    WriteMaster(master_);
    MeigaraCount = 3;
    for (int i = 0; i < 3; ++i) MeigaraList[i + 1] = master_[i];
    // The list in hand holds other stocks in another order than the master list.
    std::swap(MeigaraList[1], MeigaraList[3]);
    CurMeigaraIndex = 3;  // 1301
    CurMeigaraCode = 1301;
    platform::SetFixedClock(EncodeDay(2019, 9, 27), 10, 0);  // a trading Friday
    OrderGridInit();
    ASSERT_TRUE(OrderLoad());
  }
  void TearDown() override {
    platform::SetClock(nullptr);
    ChartShows(0);
  }

  // Adds a line by the given action for the stock at the list position (on
  // no entry: the current code), shown on the chart as its load shows it.
  void Add(OrderAction a) {
    if (CurMeigaraIndex >= 1 && CurMeigaraIndex <= MeigaraCount)
      ChartShows(MeigaraList[CurMeigaraIndex].Code, MeigaraList[CurMeigaraIndex].Slot);
    else
      ChartShows(CurMeigaraCode);
    std::optional<OrderRefusal> refused;
    ASSERT_TRUE(OrderActionRun(a, refused));
    ASSERT_FALSE(refused) << refused->text;
  }

  velmora_test::TempDir dir_;
  std::vector<MeigaraRecordType> master_;
};

}  // namespace order_test
