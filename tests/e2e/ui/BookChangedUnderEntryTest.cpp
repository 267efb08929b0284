// The position book (玉帳) and its entry window (記帳) on the demo data
// folder: an entry bought and stored (F9, code, price, Enter), the book
// window staying open; then the book's file is given one entry more by
// another writer (a copy of the book with an entry added, put where the
// file stands, as cp writes it); then a second entry typed in 記帳 and
// stored. The store is refused, naming the book's file and saying it
// changed since it was read, nothing is written, and the user is asked
// whether to read the book again: いいえ keeps the entry window and its
// typing; はい reads the book and shows it, the other writer's entry in it,
// and the next entry stored goes, keeping that entry. Files are read back
// from the disk.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ChartDrive.h"
#include "FileHelpers.h"
#include "book/Kityo.h"
#include "book/TamaRecord.h"
#include "book/TamaState.h"
#include "book/TamaStore.h"
#include "book/ui/KityoForm.h"
#include "book/ui/TamaForm.h"
#include "platform/VirtualKeys.h"

namespace {

using velmora_test::DiskBytes;
using velmora_test::Flush;
using velmora_test::StockAt;
using velmora_test::Told;

class BookChangedUnderEntry : public velmora_test::DemoChartTest<::testing::Test> {
 public:
  // 記帳 on the open book window: F9, the code and price answered, Enter;
  // `reread` answers the question to read the book again (はい, いいえ) when set.
  void Enter(int32_t code, const std::string& price, std::optional<bool> reread = std::nullopt) {
    ASSERT_TRUE(TamaForm);
    ASSERT_TRUE(TamaForm->FormKeyDown(platform::VK_F9, 0));
    Flush();
    ASSERT_TRUE(KityoForm);
    dialogs_.Input(std::to_string(code)).Input(price);
    if (reread) *reread ? dialogs_.Yes() : dialogs_.No();
    QTest::mouseClick(KityoForm->CodeEdit, Qt::LeftButton);
    QTest::mouseClick(KityoForm->KabukaEdit, Qt::LeftButton);
    KityoForm->FormKeyDown(Qt::Key_Return);
    Flush();
  }
  static int Count(const std::string& b) {
    uint16_t n = 0;
    if (b.size() >= sizeof(TamaRecordType)) std::memcpy(&n, b.data() + offsetof(TamaHeaderRecordType, Count), 2);
    return n;
  }
  static bool Holds(const std::string& b, int32_t pstn) {
    for (int k = 1; k <= Count(b) && (size_t(k) + 1) * sizeof(TamaRecordType) <= b.size(); ++k) {
      int32_t p = 0;
      std::memcpy(&p, b.data() + size_t(k) * sizeof(TamaRecordType), 4);
      if (p == pstn) return true;
    }
    return false;
  }
  static bool Shows(int32_t pstn) {
    for (int r = 1; r < TamaGrid.RowCount(); ++r)
      if (Trim(TamaGrid.Cell(tamacol::Pstn, r)) == std::to_string(pstn)) return true;
    return false;
  }
};

TEST_F(BookChangedUnderEntry, AStoreOverABookChangedSinceItWasReadIsRefusedToldAndTheBookReadAgainOnYes) {
  ASSERT_NO_FATAL_FAILURE(ChartOn(StockAt(1)));
  const int32_t code = BarArray.Owner.Code;
  ASSERT_GT(BookBuy(code, "1500"), 0) << "the first entry was not stored:" << Told(dialogs_);
  ASSERT_TRUE(TamaForm);
  const std::string path = TamaState.TamaLoadedPath;
  std::string b = DiskBytes(path);
  ASSERT_NE("<missing>", b);
  const int n = Count(b);
  ASSERT_GE(n, 1);

  // the other writer's book: this one, one entry more (a copy of the entry
  // just stored under an id of its own, at another price)
  constexpr size_t R = sizeof(TamaRecordType);
  ASSERT_GE(b.size(), (size_t(n) + 1) * R);
  TamaRecordType e{};
  int32_t top = 0;
  for (int k = 1; k <= n; ++k) {
    TamaRecordType r{};
    std::memcpy(&r, b.data() + size_t(k) * R, R);
    top = std::max(top, r.Pstn);
    if (r.Code == code) e = r;
  }
  ASSERT_EQ(code, e.Code);
  e.Pstn = top + 100;
  e.Kabuka = 170000;
  e.LineNo = n + 1;
  b.resize((size_t(n) + 1) * R);
  b.append(reinterpret_cast<const char*>(&e), R);
  const uint16_t count = uint16_t(n + 1);
  std::memcpy(b.data() + offsetof(TamaHeaderRecordType, Count), &count, 2);
  FILE* out = std::fopen(path.c_str(), "r+b");  // where the file stands, as cp writes it
  ASSERT_TRUE(out);
  ASSERT_EQ(b.size(), std::fwrite(b.data(), 1, b.size(), out));
  std::fclose(out);
  const std::string written = DiskBytes(path);

  // the second entry stored: refused and told, the question answered いいえ
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(Enter(code, "1600", false));
  const std::string told = Told(dialogs_);
  EXPECT_EQ(written, DiskBytes(path)) << "the book another writer left was written over:" << told;
  EXPECT_TRUE(dialogs_.Saw(path + " は、読み込んだ後で変わったため、書き込みませんでした。")) << told;
  EXPECT_TRUE(dialogs_.Saw("今のファイルを読み込み直しますか？")) << told;
  ASSERT_TRUE(KityoForm) << "いいえ closed the entry window:" << told;
  EXPECT_EQ(code, KityoWork().Code) << "the typing was not kept";
  EXPECT_EQ(n, TamaRecCount) << "the book in memory is not as it was before the store";

  // stored again, はい: the book read again and shown, the entry window left, nothing written
  dialogs_.Clear();
  dialogs_.Yes();
  KityoForm->FormKeyDown(Qt::Key_Return);
  Flush();
  EXPECT_EQ(written, DiskBytes(path)) << "the book was written over:" << Told(dialogs_);
  EXPECT_FALSE(KityoForm) << "the entry window stayed after はい";
  EXPECT_EQ(n + 1, TamaRecCount) << "the book in memory is not the file as it is now";
  EXPECT_TRUE(Shows(e.Pstn)) << "the book window does not show the other writer's entry";

  // and the next entry stored goes, keeping the other writer's
  dialogs_.Clear();
  ASSERT_NO_FATAL_FAILURE(Enter(code, "1700"));
  const std::string now = DiskBytes(path);
  EXPECT_EQ(n + 2, Count(now)) << "the store after reading again did not go:" << Told(dialogs_);
  EXPECT_TRUE(Holds(now, e.Pstn)) << "the other writer's entry was dropped";
  for (const auto& d : dialogs_.Shown()) EXPECT_NE("warning", d.kind) << d.text;
}

}  // namespace
