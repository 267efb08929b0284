#pragma once
// A data folder with one stock (7203, unit 100) as the current list entry and
// a pair list of one pair (7203 / 6758, units 1,000), a fixed clock, and
// helpers that put trades into the results book in either mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/SimSeiseki.h"
#include "store/TeisuIO.h"
#include "trade/SimRecord.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace simbook_test {

// A stock trade: dates as (y, m, d), prices in hundredths, exit 0 = open.
struct Trade {
  int32_t entry, price, shares, dir, exit, exitPrice;
};

// A spread trade's texts in the grid's columns.
struct PairTrade {
  std::string date, pa, sa, pb, sb, kubun, exitDate, xa, xb;
};

class SimBookTest : public testing::Test {
 protected:
  void SetUp() override {
    SetDataFolder(dir_.path());
    platform::SetFixedClock(EncodeDay(2024, 3, 1));
    MeigaraCount = 2;
    MeigaraList[1] = Stock(7203, "テスト自動車", 100);
    MeigaraList[2] = Stock(6758, "テスト電機", 1000);
    CurMeigaraIndex = 1;
    SayaTeisu.RecordKind = 0;
  }
  void TearDown() override {
    platform::FailNextAtomicWriteAfter(-1);
    platform::SetClock(nullptr);
  }

  static MeigaraRecordType Stock(uint16_t code, const std::string& name, uint16_t unit) {
    MeigaraRecordType r{};
    r.Code = code;
    r.Name.Set(name);
    r.Tani = unit;
    return r;
  }

  // A stock book laid out for 7203 with `trades` in the row store.
  void StockBook(const std::vector<Trade>& trades) {
    SimRecordLayout(SimBookMode::Kabuka);
    SimRecordState.CodeA = "7203";
    SimRecordState.NameA = "テスト自動車";
    SimRecordState.FilePath = SimSeisekiPathOf(false, 7203);
    SimRecordState.Subject.FillStock(7203);
    for (size_t i = 0; i < trades.size(); ++i) {
      const Trade& t = trades[i];
      SimRecordRows[i + 1] = {t.entry, t.price, t.shares, t.dir, t.exit, t.exitPrice};
    }
    SimRecordCount = int32_t(trades.size());
  }

  // A pair list file of pair 7203 / 6758 (flags as given), loaded, current.
  void PairList(uint8_t flags = 0) {
    SayaListPath = dir_ / "pairs.TRY";
    SayaListCount = 1;
    SayaListTable[1] = SayaPairRecordType{};
    SayaListTable[1].Number = 1;
    SayaListTable[1].PairCode = 72036758;
    SayaListTable[1].Flags = flags;
    ASSERT_TRUE(SayaListSave(store::WholeListSubject(SayaListPath)));
    CurSayaIndex = 1;
    SayaTaniKabusuA = 1000;
    SayaTaniKabusuB = 1000;
    SimRecordState.SayaMeigaraNameA = "テスト自動車";
    SimRecordState.SayaMeigaraNameB = "テスト電機";
  }

  // A spread book with `rows` in the grid.
  void PairBook(const std::vector<PairTrade>& rows) {
    SimRecordLayout(SimBookMode::Saya);
    SimRecordState.CodeA = "7203";
    SimRecordState.CodeB = "6758";
    SimRecordState.FilePath = SimSeisekiPathOf(true, SimPairFileNumber(72036758));
    // the book of the current pair, unless it was primed for one
    if (SimRecordState.Subject.Subject().Kind() != store::SubjectKind::Pair)
      SayaPairSubjectFill(SimRecordState.Subject, CurSayaIndex);
    TextGrid& g = SimRecordState.Grid;
    g.SetRowCount(int(rows.size()) + 5);
    for (size_t i = 0; i < rows.size(); ++i) {
      const PairTrade& t = rows[i];
      const int r = int(i) + 1;
      using namespace sayacol;
      g.Set(ShikakeDate, r, t.date);
      g.Set(KabukaA, r, t.pa);
      g.Set(KabusuA, r, t.sa);
      g.Set(KabukaB, r, t.pb);
      g.Set(KabusuB, r, t.sb);
      g.Set(Kubun, r, t.kubun);
      g.Set(KessaiDate, r, t.exitDate);
      g.Set(KessaiKabukaA, r, t.xa);
      g.Set(KessaiKabukaB, r, t.xb);
    }
    SimRecordCount = int32_t(rows.size());
  }

  std::string Cell(int col, int row) const { return Trim(SimRecordState.Grid.Cell(col, row)); }

  void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    ASSERT_TRUE(SimSeisekiWrite(store::RunStockSubject(0), path, lines));
  }

  velmora_test::TempDir dir_;
};

inline int32_t D(int y, int m, int d) { return EncodeDay(y, m, d); }

}  // namespace simbook_test
