#include <cstring>
#include <vector>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "StockSubject.h"

namespace {
void Fill(MeigaraDataRecordType& r, uint8_t v) { std::memset(static_cast<void*>(&r), v, sizeof(r)); }
const uint8_t* RawOf(const MeigaraDataRecordType& r) { return reinterpret_cast<const uint8_t*>(&r); }

// MeigaraData written as it is at the code's record, as an old file may hold it.
void ForeignRecordPut(int code) {
  platform::RecordFile f(sizeof(MeigaraDataRecordType));
  ASSERT_TRUE(f.OpenOrCreate(MeigaraDataPath()));
  ASSERT_TRUE(f.Write(code - 1000, &MeigaraData));
}

void SetCurrentStock(int code, const std::string& name) {
  MeigaraCount = 1;
  MeigaraList[1] = MeigaraRecordType{};
  MeigaraList[1].Code = static_cast<uint16_t>(code);
  MeigaraList[1].Name.Set(name);
  CurMeigaraIndex = 1;
}
}  // namespace

TEST_F(StoreTest, StockDataSaveThenLoadReproducesAllBytes) {
  Fill(MeigaraData, 0x5A);
  MeigaraData.Code = 7203;
  MeigaraData.Name.Set("ミナト自動車");
  MeigaraData.Shikake2Kabuka = 123456;
  MeigaraDataRecordType saved = MeigaraData;
  EXPECT_TRUE(MeigaraDataSave(velmora_test::StockSubject(7203)));
  EXPECT_EQ(platform::FileSize(MeigaraDataPath()), 380 * (7203 - 1000 + 1));
  Fill(MeigaraData, 0);
  EXPECT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(std::memcmp(&MeigaraData, &saved, sizeof(saved)), 0);
  // Code 1001 is record 1.
  MeigaraData.Code = 1001;
  EXPECT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1001)));
  std::string bytes = Bytes(MeigaraDataPath());
  EXPECT_EQ(static_cast<uint8_t>(bytes[380]), 1001 & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[381]), 1001 >> 8);
}

TEST_F(StoreTest, StockDataOfAnotherCodeLoadsFullyCleared) {
  Fill(MeigaraData, 0x77);
  MeigaraData.Code = 1301;  // a foreign record stored at 7203's place (the save refuses to put it there)
  ForeignRecordPut(7203);
  std::string fileBefore = Bytes(MeigaraDataPath());
  SetCurrentStock(7203, "ミナト自動車");
  EXPECT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.Code, 7203);
  EXPECT_EQ(MeigaraData.Name.Get(), "ミナト自動車");
  // The plans of the other stock must not show up as this stock's.
  EXPECT_EQ(MeigaraData.Shikake1Baibai, 0);
  EXPECT_EQ(MeigaraData.ShinanKabusu, 0);
  EXPECT_EQ(MeigaraData.Shikake2Baibai, 0);
  EXPECT_EQ(MeigaraData.Shikake2Date, 0);
  EXPECT_EQ(MeigaraData.Shikake2Kabuka, 0);
  EXPECT_EQ(MeigaraData.Shikake2Kabusu, 0);
  const uint8_t* p = RawOf(MeigaraData);
  for (int i = 2 + 1 + MeigaraData.Name.Len; i < 380; ++i) ASSERT_EQ(p[i], 0) << "offset " << i;
  // The correction reaches the file only with the next save.
  EXPECT_EQ(Bytes(MeigaraDataPath()), fileBefore);

  // A name is taken only from a list entry of that code.
  SetCurrentStock(1301, "潮見");
  EXPECT_TRUE(MeigaraDataLoad(6758));
  EXPECT_EQ(MeigaraData.Code, 6758);
  EXPECT_EQ(MeigaraData.Name.Len, 0);
}

TEST_F(StoreTest, UnreadableStockDataRecordIsRewrittenEmpty) {
  MeigaraData.Code = 1301;
  EXPECT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1301)));  // the file ends after record 301
  SetCurrentStock(2914, "日本はまき産業");
  Fill(MeigaraData, 0x33);
  EXPECT_TRUE(MeigaraDataLoad(2914));
  EXPECT_EQ(MeigaraData.Code, 2914);
  EXPECT_EQ(MeigaraData.Name.Get(), "日本はまき産業");
  EXPECT_EQ(MeigaraData.Shikake1Kabusu, 0);
  EXPECT_EQ(platform::FileSize(MeigaraDataPath()), 380 * (2914 - 1000 + 1));
  std::string bytes = Bytes(MeigaraDataPath());
  EXPECT_EQ(bytes.substr(380 * 1914), std::string(380, '\0'));
}

TEST_F(StoreTest, StockDataLoadIgnoresCodesOutsideTheFile) {
  Fill(MeigaraData, 0x11);
  for (int code : {9999, 999, 0}) {
    EXPECT_TRUE(MeigaraDataLoad(code));
    EXPECT_EQ(MeigaraData.Gakumen, 0x11111111) << code;
  }
  EXPECT_FALSE(platform::FileExists(MeigaraDataPath()));
}

TEST_F(StoreTest, StockDataClearKeepsCodeNameAndThePlansItMustKeep) {
  Fill(MeigaraData, 0xEE);
  MeigaraDataClear();
  const uint8_t* p = RawOf(MeigaraData);
  auto kept = [](int i) {
    return i < 51 || (i >= 224 && i < 228) || (i >= 248 && i < 252) || (i >= 290 && i < 292) || i >= 356;
  };
  for (int i = 0; i < 380; ++i) EXPECT_EQ(p[i], kept(i) ? 0xEE : 0) << "offset " << i;
}

// The loads of a batch read once give each code what a load of its own
// gives, in the same order: a record of its own, another stock's record
// (named from the current entry only while that entry is current), records
// past the file's end (rewritten empty in the file, as each load would),
// codes outside the file (the record before carried on), a code twice; the
// file and MeigaraData end the same.
TEST_F(StoreTest, StockDataBatchLoadsEqualOneLoadPerCode) {
  for (int code : {1301, 1332, 2914, 4502}) {
    Fill(MeigaraData, uint8_t(code % 200));
    MeigaraData.Code = static_cast<uint16_t>(code);
    ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(code)));
  }
  Fill(MeigaraData, 0x44);
  MeigaraData.Code = 1400;  // a foreign record at 3001's place (the save refuses to put it there)
  ForeignRecordPut(3001);
  SetCurrentStock(3001, "日本製紙");
  const std::string fileBefore = Bytes(MeigaraDataPath());
  const std::vector<int32_t> codes = {1301, 3001, 9999, 1332, 4999, 4502, 999, 6000, 2914, 1301, 4999, 5500, 3001};
  const MeigaraDataRecordType start = [] {
    MeigaraDataRecordType r;
    Fill(r, 0x21);
    return r;
  }();

  MeigaraData = start;
  std::vector<MeigaraDataRecordType> one;
  for (size_t k = 0; k < codes.size(); ++k) {
    CurMeigaraIndex = int32_t(k % 2);  // 3001's entry is current at odd places only
    ASSERT_TRUE(MeigaraDataLoad(codes[k]));
    one.push_back(MeigaraData);
  }
  const MeigaraDataRecordType lastOne = MeigaraData;
  const std::string fileOne = Bytes(MeigaraDataPath());
  ASSERT_GT(fileOne.size(), fileBefore.size());  // records past the end were written

  ASSERT_TRUE(platform::WriteWholeFile(MeigaraDataPath(), fileBefore));
  ASSERT_EQ(Bytes(MeigaraDataPath()), fileBefore);
  MeigaraData = start;
  MeigaraDataBatch batch;
  ASSERT_TRUE(batch.Read(codes));
  for (size_t k = 0; k < codes.size(); ++k) {
    CurMeigaraIndex = int32_t(k % 2);
    ASSERT_TRUE(batch.Load(codes[k]));
    EXPECT_EQ(std::memcmp(&MeigaraData, &one[k], sizeof(MeigaraDataRecordType)), 0) << "code " << codes[k] << " at " << k;
  }
  EXPECT_EQ(std::memcmp(&MeigaraData, &lastOne, sizeof(MeigaraDataRecordType)), 0);
  EXPECT_EQ(Bytes(MeigaraDataPath()), fileOne);
}

// The record in hand names its stock: a save under another code is refused
// and writes nothing; a record that names no stock yet is taken by the code.
TEST_F(StoreTest, StockDataOfOneStockIsNeverSavedOverAnother) {
  MeigaraData = MeigaraDataRecordType{};
  MeigaraData.Code = 1301;
  MeigaraData.HakkoKabusu = 13010;
  ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(1301)));
  MeigaraData.Code = 7203;
  MeigaraData.HakkoKabusu = 72030;
  ASSERT_TRUE(MeigaraDataSave(velmora_test::StockSubject(7203)));
  const std::string before = Bytes(MeigaraDataPath());

  ASSERT_TRUE(MeigaraDataLoad(1301));
  const platform::Status refused = MeigaraDataSave(velmora_test::StockSubject(7203));
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Message().find("1301"), std::string::npos) << refused.Message();
  EXPECT_NE(refused.Message().find("7203"), std::string::npos) << refused.Message();
  EXPECT_EQ(Bytes(MeigaraDataPath()), before);

  MeigaraData = MeigaraDataRecordType{};
  MeigaraData.HakkoKabusu = 99;
  EXPECT_TRUE(MeigaraDataSave(velmora_test::StockSubject(8306)));
  ASSERT_TRUE(MeigaraDataLoad(8306));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 0);  // a record without its code reads as none of the stock's
  ASSERT_TRUE(MeigaraDataLoad(7203));
  EXPECT_EQ(MeigaraData.HakkoKabusu, 72030);
}
