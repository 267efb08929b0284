#include <algorithm>
#include <cstring>
#include <vector>
#include <functional>
#include <string>

#include "FileHelpers.h"
#include "StoreFixture.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

namespace {
constexpr uint16_t k2021 = 44286, k2022 = 44651, k2023 = 45016;

GyosekiRecordType Row(uint16_t period, uint16_t kind, int32_t sales, float eps = 10.0f, float div = 5.0f) {
  GyosekiRecordType r;
  std::memset(static_cast<void*>(&r), 0, sizeof(r));
  r.Kessanki = period;
  r.Kubun = kind;
  r.Uriage = sales;
  r.Keijo = sales / 10;
  r.Rieki = sales / 20;
  r.Eps = eps;
  r.Haitou = div;
  return r;
}

// Rows of the half starting at base+1, newest last; empty rows in front.
std::vector<std::pair<int, int>> Rows(int base) {
  std::vector<std::pair<int, int>> v;
  for (int i = base + 1; i <= base + 100; ++i)
    if (GyosekiBuf[i].Kessanki) v.push_back({GyosekiBuf[i].Kessanki, GyosekiBuf[i].Kubun});
  return v;
}

void WriteRows(int code, int slot, const std::vector<GyosekiRecordType>& rows, int base = 0) {
  GyosekiClear(1, 200);
  for (size_t i = 0; i < rows.size(); ++i) GyosekiBuf[base + 1 + static_cast<int>(i)] = rows[i];
  EXPECT_TRUE(GyosekiWrite(code, slot));
}
}  // namespace

TEST_F(StoreTest, ResultsReadMarksOnlyTheNewestSettledTerm) {
  WriteRows(7203, 3, {Row(k2023, 2, 300), Row(k2021, 4, 100), Row(k2022, 2, 200)});
  uint8_t flags = 0;
  EXPECT_TRUE(GyosekiRead(7203, 3, flags));
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(Rows(0), (std::vector<std::pair<int, int>>{{k2021, 2}, {k2022, 2}, {k2023, 4}}));
  // Cleared rows gather at the front of the half.
  EXPECT_EQ(GyosekiBuf[97].Kessanki, 0);
  EXPECT_EQ(GyosekiBuf[98].Kessanki, k2021);
  EXPECT_EQ(GyosekiBuf[100].Kessanki, k2023);
}

TEST_F(StoreTest, ResultsTidyDropsDuplicatesAndEmptyRows) {
  struct Case { const char* what; std::vector<GyosekiRecordType> rows; std::vector<float> keptDividends; };
  std::vector<Case> cases = {
      // Forecast rows announced on the same day share their kind.
      {"same figures, one without dividend", {Row(k2022, 44600, 200, 10, 0), Row(k2022, 44600, 200, 10, 5)}, {5}},
      {"same figures, dividend first", {Row(k2022, 44600, 200, 10, 5), Row(k2022, 44600, 200, 10, 0)}, {5}},
      {"same kind, an empty EPS and dividend", {Row(k2022, 44600, 200, 0, 0), Row(k2022, 44600, 999, 10, 3)}, {3}},
      {"same kind, EPS 0 against EPS", {Row(k2022, 44600, 200, 0, 4), Row(k2022, 44600, 200, 10, 3)}, {3}},
      {"settled twice", {Row(k2022, 2, 200, 10, 5), Row(k2022, 2, 200, 10, 5)}, {5}},
      {"sales 0", {Row(k2022, 2, 0, 10, 7), Row(k2021, 2, 100, 10, 4)}, {4}},
      {"other sales stay", {Row(k2022, 2, 200, 10, 6), Row(k2022, 2, 210, 10, 5)}, {6, 5}},
      {"settled row beats a forecast", {Row(k2022, 44500, 200, 10, 5), Row(k2022, 2, 200, 10, 5)}, {5}},
  };
  for (const auto& c : cases) {
    WriteRows(1301, 1, c.rows);
    uint8_t flags = 0;
    EXPECT_TRUE(GyosekiRead(1301, 1, flags));
    std::vector<float> divs;
    for (int i = 1; i <= 100; ++i)
      if (GyosekiBuf[i].Kessanki) divs.push_back(GyosekiBuf[i].Haitou);
    std::sort(divs.begin(), divs.end());
    auto want = c.keptDividends;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(divs, want) << c.what;
  }
  // The settled row survives the forecast duplicate, and stays the latest.
  EXPECT_EQ(Rows(0), (std::vector<std::pair<int, int>>{{k2022, 4}}));
}

TEST_F(StoreTest, ResultsForecastsComeBeforeSettledRowsOfThePeriod) {
  GyosekiClear(0, 200);
  GyosekiBuf[1] = Row(k2023, 4, 300);
  GyosekiBuf[2] = Row(k2023, 44900, 310);
  GyosekiBuf[3] = Row(k2022, 6, 250);
  GyosekiBuf[4] = Row(k2023, 44800, 305);
  GyosekiSort(1, 4);
  std::vector<std::pair<int, int>> got;
  for (int i = 1; i <= 4; ++i) got.push_back({GyosekiBuf[i].Kessanki, GyosekiBuf[i].Kubun});
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{k2022, 6}, {k2023, 44800}, {k2023, 44900}, {k2023, 4}}));
}

TEST_F(StoreTest, ResultsDupePickClearsTheRowWithLessData) {
  struct Case { int32_t pa, qa, pb, qb; char cleared; };
  std::vector<Case> cases = {
      {100, 5, 100, 5, 'A'}, {100, 0, 100, 5, 'A'}, {100, 5, 100, 0, 'B'}, {100, 3, 100, 5, 'A'},
      {0, 5, 100, 5, 'A'},   {100, 5, 0, 5, 'B'},    {90, 5, 100, 5, 'A'},
      {0, 0, 100, 7, 'A'},   {100, 7, 0, 0, 'B'},    {0, 3, 100, 7, 'A'}, {100, 3, 0, 7, 'B'},
      {100, 0, 90, 7, 'A'},  {100, 7, 90, 0, 'B'},   {100, 7, 90, 8, 'A'},
  };
  for (const auto& c : cases) {
    GyosekiBuf[1] = Row(k2022, 2, 100);
    GyosekiBuf[2] = Row(k2022, 2, 100);
    GyosekiBuf[1].Bps = c.pa;
    GyosekiBuf[1].Shihonkin = c.qa;
    GyosekiBuf[2].Bps = c.pb;
    GyosekiBuf[2].Shihonkin = c.qb;
    GyosekiDupePick(1, 2);
    char cleared = GyosekiBuf[1].Kessanki == 0 ? 'A' : (GyosekiBuf[2].Kessanki == 0 ? 'B' : '-');
    EXPECT_EQ(cleared, c.cleared) << c.pa << " " << c.qa << " " << c.pb << " " << c.qb;
  }
}

TEST_F(StoreTest, ResultsFlagsTellWhichHalvesHoldRows) {
  WriteRows(2914, 2, {Row(k2022, 2, 200)}, 100);
  uint8_t flags = 9;
  EXPECT_TRUE(GyosekiRead(2914, 2, flags));
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(Rows(100), (std::vector<std::pair<int, int>>{{k2022, 4}}));
  WriteRows(2914, 2, {Row(k2022, 2, 200)}, 0);
  EXPECT_TRUE(GyosekiRead(2914, 2, flags));
  EXPECT_EQ(flags, 1);
  flags = 9;
  EXPECT_TRUE(GyosekiRead(9999, 2, flags));
  EXPECT_EQ(flags, 9);
}

TEST_F(StoreTest, ResultsRowsLieInTheSlotBlockAndUnreadableRowsAreRewritten) {
  // The block record of slot 2 and a neighbour's row must not be touched.
  platform::RecordFile f(52);
  ASSERT_TRUE(f.Create(GyosekiFilePath(6)));
  GyosekiRecordType mark = Row(1, 0, 0);
  mark.Kessanki = 2;  // slot number in the block record
  ASSERT_TRUE(f.Write(203, &mark));
  f.Close();

  GyosekiRecordType r = Row(k2023, 2, 500);
  r.Seiseki = 9;
  r.Shihonkin = 1200;
  r.Shainsu = -35;
  r.JikoShihonHi = 41.5f;
  WriteRows(6758, 2, {r});
  EXPECT_EQ(platform::FileSize(GyosekiFilePath(6)), 52 * (201 + 203));
  ASSERT_TRUE(f.Open(GyosekiFilePath(6)));
  GyosekiRecordType got;
  ASSERT_TRUE(velmora_test::ReadRecord(f, 203, &got));
  EXPECT_EQ(got.Kessanki, 2);
  ASSERT_TRUE(velmora_test::ReadRecord(f, 204, &got));
  EXPECT_EQ(std::memcmp(&got, &r, sizeof(r)), 0);
  f.Close();
  const auto* raw = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(raw[33], 9);
  int32_t at40;
  std::memcpy(&at40, raw + 40, 4);
  EXPECT_EQ(at40, -35);
  EXPECT_EQ(r.YomikomiKubun, -35);

  // Slot 3 lies beyond the end: its rows are read as empty and written back.
  uint8_t flags = 9;
  EXPECT_TRUE(GyosekiRead(6758, 3, flags));
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(platform::FileSize(GyosekiFilePath(6)), 52 * (2 * 201 + 203));
}

TEST_F(StoreTest, ResultsFilesOpenedByGroup) {
  for (int n = 1; n <= 9; ++n) EXPECT_TRUE(GyosekiFileOpenNo(n));
  for (int n = 1; n <= 9; ++n) {
    EXPECT_TRUE(GyosekiFiles[n].IsOpen());
    EXPECT_TRUE(platform::FileExists(DataFolder + "業績_" + std::to_string(n) + ".DAT"));
  }
}

// The rows in hand are the stock's they were read for: written into another
// stock's block, another slot, or another data folder's file they would put
// one stock's results over another's. A window's write names the stock it
// shows, and the rows in hand must be that stock's.
TEST_F(StoreTest, ResultRowsAreWrittenOnlyIntoTheBlockTheyWereReadFrom) {
  WriteRows(7203, 3, {Row(k2022, 4, 300)});
  WriteRows(6758, 4, {Row(k2023, 4, 500)});
  auto block = [](int32_t code, int32_t slot) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(GyosekiFilePath(code / 1000), bytes));
    const size_t from = size_t((slot - 1) * 201 + 3) * sizeof(GyosekiRecordType);
    return from < bytes.size() ? bytes.substr(from, 200 * sizeof(GyosekiRecordType)) : std::string();
  };
  const std::string sony = block(6758, 4), toyotaSlot4 = block(7203, 4);
  uint8_t flags = 0;
  ASSERT_TRUE(GyosekiRead(7203, 3, flags));
  GyosekiBuf[100].Eps = 42;  // an edit of the rows in hand

  store::SubjectHolder toyota, toyota4, sonyShown;
  toyota.FillStock(7203, 3);
  toyota4.FillStock(7203, 4);
  sonyShown.FillStock(6758, 4);
  struct Case {
    const char* what;
    std::function<platform::Status()> write;
  } refused[] = {
      {"another stock's block", [] { return GyosekiWrite(6758, 4); }},
      {"another slot of the same code", [] { return GyosekiWrite(7203, 4); }},
      {"a window that shows another stock", [&] { return GyosekiWrite(sonyShown.Subject()); }},
      {"a window that shows the stock at another slot", [&] { return GyosekiWrite(toyota4.Subject()); }},
  };
  for (const Case& c : refused) {
    const platform::Status st = c.write();
    EXPECT_FALSE(st) << c.what;
    EXPECT_NE(st.Text().find("7203"), std::string::npos) << c.what << ": " << st.Text();
  }
  EXPECT_FALSE(GyosekiWrite(store::SubjectHolder().Subject()));  // a window filled before any stock
  EXPECT_EQ(block(6758, 4), sony);
  EXPECT_EQ(block(7203, 4), toyotaSlot4);

  // The stock's own block takes them, from the store's callers and from a window.
  EXPECT_TRUE(GyosekiWrite(toyota.Subject()));
  EXPECT_TRUE(GyosekiRead(7203, 3, flags));
  EXPECT_EQ(GyosekiBuf[100].Eps, 42);
  EXPECT_TRUE(GyosekiWrite(7203, 3));

  // After the data folder changed, rows read from the one left go nowhere.
  velmora_test::TempDir next;
  SetDataFolder(next.path());
  EXPECT_FALSE(GyosekiWrite(7203, 3));
  EXPECT_FALSE(GyosekiWrite(toyota.Subject()));
  EXPECT_FALSE(platform::FileExists(GyosekiFilePath(7)));

  // Rows cleared whole are nobody's yet: the block written takes them.
  GyosekiClear(0, 200);
  EXPECT_TRUE(GyosekiWrite(6758, 4));
  EXPECT_FALSE(GyosekiWrite(7203, 3));
}
