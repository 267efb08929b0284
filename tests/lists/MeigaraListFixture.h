#pragma once
// The stock list window's tables: a current list set up stock by stock, a
// stock data file with the records the tests name, and cell readers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "lists/MeigaraList.h"
#include "lists/MeigaraSort.h"
#include "platform/Journal.h"

namespace lists_test {

// A current list of the given stocks (entries 1..n, the end record after
// them), titled "テスト".
inline void SetList(const std::vector<MeigaraRecordType>& stocks) {
  MeigaraCount = static_cast<int32_t>(stocks.size());
  for (int32_t i = 0; i < MeigaraCount; ++i) MeigaraList[i + 1] = stocks[i];
  MeigaraList[MeigaraCount + 1] = MeigaraRecordType{};
  MeigaraList[MeigaraCount + 1].Code = 9999;
  ListTitle = "テスト";
}

// n plain stocks 1301, 1302, ...
inline std::vector<MeigaraRecordType> PlainStocks(int n) {
  std::vector<MeigaraRecordType> v;
  for (int i = 0; i < n; ++i) v.push_back(Rec(static_cast<uint16_t>(1301 + i)));
  return v;
}

// Writes stock data records (record number code - 1000) in one transaction.
inline void WriteStockData(const std::vector<MeigaraDataRecordType>& records) {
  platform::Transaction tx;
  for (const auto& d : records) {
    MeigaraData = d;
    store::SubjectHolder written;
    written.FillStock(d.Code);
    ASSERT_TRUE(MeigaraDataSave(written.Subject()));
  }
  ASSERT_TRUE(tx.Commit());
  MeigaraData = MeigaraDataRecordType{};
}

inline MeigaraDataRecordType DataRec(uint16_t code, const std::function<void(MeigaraDataRecordType&)>& set = {}) {
  MeigaraDataRecordType d{};
  d.Code = code;
  if (set) set(d);
  return d;
}

inline const std::string& Cell(int col, int row) { return MeigaraGrid.Cell(col, row); }

class MeigaraListTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    CurMeigaraIndex = 1;
  }
};

}  // namespace lists_test
