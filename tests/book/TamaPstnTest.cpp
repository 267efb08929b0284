// Ids of new entries and the duplicate check: worked on the ids alone, the
// book's order and line numbers untouched, no scratch file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/TamaPstn.h"

using namespace book_test;

namespace {

void BookOfIds(const std::vector<int32_t>& ids) {
  int32_t k = 0;
  for (const int32_t id : ids) {
    TamaRec(++k) = Make({.pstn = id, .date = 45000 + k});
    TamaRec(k).LineNo = k;
  }
  TamaRecCount = k;
}

std::vector<int32_t> IdsInOrder() {
  std::vector<int32_t> v;
  for (int32_t k = 1; k <= TamaRecCount; ++k) v.push_back(TamaRec(k).Pstn);
  return v;
}

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

TEST(TamaPstn, NewIdsLeaveTheBookAsItWas) {
  DataFolderFixture f;
  const struct {
    std::vector<int32_t> ids;
    int32_t want;  // 0: any id no entry holds, not above count + 1
  } cases[] = {
      {{}, 1},         {{1, 2, 3}, 4}, {{2, 3}, 1},  {{1, 2, 4}, 3}, {{3, 1, 2}, 4},
      {{5}, 1},        {{1}, 2},       {{1, 1, 2}, 0}, {{0, 0}, 1},  {{7, 1, 3, 2}, 4},
  };
  for (const auto& c : cases) {
    BookOfIds(c.ids);
    const int32_t id = TamaPstnNewGet();
    if (c.want) {
      EXPECT_EQ(c.want, id) << ::testing::PrintToString(c.ids);
    } else {
      EXPECT_TRUE(id >= 1 && id <= int32_t(c.ids.size()) + 1) << id;
      for (const int32_t held : c.ids) EXPECT_NE(held, id);
    }
    EXPECT_EQ(c.ids, IdsInOrder());
    for (int32_t k = 1; k <= TamaRecCount; ++k) EXPECT_EQ(k, TamaRec(k).LineNo);
  }
  EXPECT_EQ(0u, FilesIn(DataFolder));  // no scratch copy, and never "Temp.Dat"
}

TEST(TamaPstn, ADoubledIdIsToldAndTheSavedBookComesBack) {
  DataFolderFixture f;
  CurAccountNo = 1;
  ASSERT_TRUE(TamaLoad());
  BookOfIds({3, 1, 2});
  ASSERT_TRUE(BookSave());

  // single ids: nothing said, nothing changed
  std::vector<std::string> told;
  auto tell = [&](const std::string& s) { told.push_back(s); };
  bool found = true;
  ASSERT_TRUE(PostnDupeCheck(tell, &found));
  EXPECT_FALSE(found);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ((std::vector<int32_t>{3, 1, 2}), IdsInOrder());

  // an operation doubles id 2 in memory: the user hears which id and that
  // the unstored changes go, then the saved book is back
  TamaRec(1).Pstn = 2;
  TamaRec(1).Kabusu = 999;
  ASSERT_TRUE(PostnDupeCheck(tell, &found));
  EXPECT_TRUE(found);
  ASSERT_EQ(1u, told.size());
  EXPECT_NE(std::string::npos, told[0].find("玉番号 2 が重複"));
  EXPECT_NE(std::string::npos, told[0].find("元に戻し"));
  EXPECT_EQ((std::vector<int32_t>{3, 1, 2}), IdsInOrder());
  EXPECT_EQ(0, TamaRec(1).Kabusu);
  EXPECT_FALSE(platform::FileExists(DataFolder + "Temp.Dat"));
}

}  // namespace
