// A child process saves the results, the stock data, a price ring, the trade
// records and the free lines over and over and is killed at random points.
// After each kill the files are rolled back as at a start, and every save must
// be there whole or not at all: no record mixes two saves, no multi-record
// save is half old and half new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "app/AppState.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "store/FreeLineIO.h"
#include "store/GyosekIO.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/BaibaiIO.h"
#include "store/RecordWrites.h"  // the store's own writes by code, under test

namespace {

// Where each store's save lands.
constexpr int32_t kPriceCode = 2001, kPriceSlot = 1;   // one ring block of 株日_2.DAY
constexpr int32_t kResultCode = 3001, kResultSlot = 2;  // 200 rows of 業績_3.DAT
constexpr int32_t kDataCode = 1010;                     // record 10: bytes 3800..4179, across a page
constexpr int32_t kTradeCode = 1002;
constexpr int32_t kLineCode = 1003;

void Fill(void* rec, size_t size, uint32_t word) {
  auto* p = static_cast<uint8_t*>(rec);
  for (size_t o = 0; o + 4 <= size; o += 4) std::memcpy(p + o, &word, 4);
}

// Every store's save of generation g (the stores share one transaction when
// `together`, else each save is a transaction of its own).
void SaveAll(uint32_t g, bool together) {
  platform::Transaction tx;
  if (!together) tx.Rollback();
  for (int i = 1; i <= 200; ++i) Fill(&GyosekiBuf[i], sizeof(GyosekiRecordType), g * 1000 + i);
  EXPECT_TRUE(GyosekiWrite(kResultCode, kResultSlot));
  Fill(&MeigaraData, sizeof MeigaraData, g);
  MeigaraData.Code = static_cast<uint16_t>(kDataCode);  // a record names its own stock
  EXPECT_TRUE(MeigaraDataSave(kDataCode));
  for (int i = 1; i <= 1000; ++i) {
    BarArray[i] = KabukaBarRecordType{};
    BarArray[i].Low = BarArray[i].Open = BarArray[i].High = BarArray[i].Close = static_cast<int32_t>(g);
    BarArray[i].Volume = static_cast<float>(g);
  }
  EXPECT_TRUE(KabukaSave(kPriceCode, kPriceSlot));
  for (int i = 1; i <= BaibaiBlockSize; ++i) Fill(&BaibaiBlock[i], sizeof(BaibaiRecordType), g * 100 + i);
  BaibaiBlock[14].Hizuke = kTradeCode;
  EXPECT_TRUE(BaibaiWrite(kTradeCode));
  for (int i = 1; i <= FreeLineMax; ++i) Fill(&FreeLineTable[i], sizeof(FreeLineRecordType), g * 100 + i);
  EXPECT_TRUE(FreeLineSave(kLineCode));
  if (together) platform::ThrowIfFailed(tx.Commit());
}

void UseFolder(const std::string& dir) {
  app::Renew(AppState);
  SetDataFolder(dir);
  CurAshi = AshiType::Day;
  SplitAdjustOff = 1;
}

// The generation a save left in a file: -1 when its records mix generations
// (or do not match the pattern at all).
int64_t Generation(const std::string& bytes, int64_t first, size_t size, int count,
                   const std::function<bool(const uint8_t* rec, int i, uint32_t g)>& is,
                   const std::function<uint32_t(const uint8_t* rec, int i)>& guess) {
  if (static_cast<int64_t>(bytes.size()) < (first + count) * static_cast<int64_t>(size)) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + first * size;
  const uint32_t g = guess(p, 1);
  for (int i = 1; i <= count; ++i)
    if (!is(p + (i - 1) * size, i, g)) return -1;
  return g;
}

bool Words(const uint8_t* rec, size_t size, uint32_t word, size_t from = 0) {
  for (size_t o = from; o + 4 <= size; o += 4)
    if (std::memcmp(rec + o, &word, 4) != 0) return false;
  return true;
}
uint32_t Word(const uint8_t* rec, size_t at) {
  uint32_t w;
  std::memcpy(&w, rec + at, 4);
  return w;
}

struct Generations {
  int64_t results, data, price, trade, lines;
};

Generations Read(const std::string& dir) {
  auto bytes = [&](const std::string& name) {
    std::string b;
    EXPECT_TRUE(platform::ReadWholeFile(dir + "/" + name, b)) << name;
    return b;
  };
  Generations g{};
  g.results = Generation(bytes("業績_3.DAT"), (kResultSlot - 1) * 201 + 3, sizeof(GyosekiRecordType), 200,
                         [](const uint8_t* r, int i, uint32_t g) { return Words(r, 52, g * 1000 + i); },
                         [](const uint8_t* r, int) { return Word(r, 0) / 1000; });
  g.data = Generation(bytes("銘柄Data.dat"), kDataCode - 1000, sizeof(MeigaraDataRecordType), 1,
                      [](const uint8_t* r, int, uint32_t g) { return Words(r, 380, g, 4); },
                      [](const uint8_t* r, int) { return Word(r, 4); });
  g.price = Generation(bytes("株日_2.DAY"), (kPriceSlot - 1) * 1001 + 3, sizeof(KabukaDiskRecordType), 1000,
                       [](const uint8_t* r, int, uint32_t g) {
                         KabukaDiskRecordType d;
                         std::memcpy(&d, r, sizeof d);
                         return d.Date == 0 && d.Low == static_cast<int32_t>(g) && d.Volume == static_cast<float>(g) &&
                                d.OpenDelta == 0 && d.HighDelta == 0 && d.CloseDelta == 0;
                       },
                       [](const uint8_t* r, int) { return Word(r, 8); });
  g.trade = Generation(bytes("玉帳記録/売買070920.dat"), (kTradeCode - 1001) * 14 + 1, sizeof(BaibaiRecordType), 14,
                       [](const uint8_t* r, int i, uint32_t g) {
                         return i < 14 ? Words(r, 48, g * 100 + i) : Words(r, 48, g * 100 + i, 4);
                       },
                       [](const uint8_t* r, int) { return Word(r, 0) / 100; });
  g.lines = Generation(bytes("RegFreeLine.dat"), (kLineCode - 1001) * 50 + 1, sizeof(FreeLineRecordType), 50,
                       [](const uint8_t* r, int i, uint32_t g) { return Words(r, 28, g * 100 + i); },
                       [](const uint8_t* r, int) { return Word(r, 0) / 100; });
  return g;
}

// The child (a fork of the test): saves generation after generation from
// `from` on until it is killed. Odd generations save store by store, even ones
// all stores in one transaction. It never returns.
[[noreturn]] void ChildSaves(const std::string& dir, uint32_t from, int readyFd) {
  try {
    platform::ResetJournalState();
    UseFolder(dir);
    // As the start-up does: saves cut short by the last kill are undone first.
    if (!platform::JournalRecoverWithSubfolders(dir)) _exit(2);
    const char one = 1;
    if (::write(readyFd, &one, 1) != 1) _exit(2);
    for (uint32_t g = from;; ++g) SaveAll(g, g % 2 == 0);
  } catch (...) {
    _exit(3);
  }
}

// The sanitizer build saves many times slower: the kills wait longer and the
// loop runs longer, so that they still meet finished saves.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 10;
#else
constexpr int kSlowdown = 1;
#endif

TEST(JournalKillLoop, EverySaveIsWholeOrAbsentAfterAKill) {
  velmora_test::DiskTempDir tmp;
  const std::string dir = tmp.path();
  UseFolder(dir);
  ASSERT_TRUE(platform::ForceDirectories(TamaKirokuFolder));
  {
    platform::RecordFile f(KabukaRecordSize);
    ASSERT_TRUE(f.Create(dir + "/株日_2.DAY"));
  }
  SaveAll(1, true);
  Generations last = Read(dir);
  ASSERT_EQ(last.results, 1);

  std::mt19937 rng(20240601);
  const auto start = std::chrono::steady_clock::now();
  int kills = 0, journals = 0, progressed = 0;
  // Ten seconds of kills (forty under the sanitizer); on a loaded machine,
  // where fewer kills meet a save in progress, up to four times as long
  // until both kinds have been met.
  const auto budget = std::chrono::seconds(kSlowdown == 1 ? 10 : 40);
  auto enough = [&] { return kills >= 20 && progressed >= 5 && journals >= 5; };
  while (kills < 250) {
    const auto spent = std::chrono::steady_clock::now() - start;
    if (spent >= 4 * budget || (spent >= budget && enough())) break;
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    const uint32_t from = static_cast<uint32_t>(std::max({last.results, last.data, last.price, last.trade, last.lines})) + 1;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipefd[0]);
      ChildSaves(dir, from, pipefd[1]);
    }
    ::close(pipefd[1]);
    char c;
    const bool started = ::read(pipefd[0], &c, 1) == 1;
    ::close(pipefd[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000 * kSlowdown)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the child did not start";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << WEXITSTATUS(status);
    ++kills;

    journals += !platform::FindFiles(dir, "*.jnl").empty() || !platform::FindFiles(TamaKirokuFolder, "*.jnl").empty();
    platform::ResetJournalState();
    ASSERT_TRUE(platform::JournalRecoverWithSubfolders(dir));
    const Generations g = Read(dir);
    const std::vector<int64_t> order = {g.results, g.data, g.price, g.trade, g.lines};
    for (int64_t v : order) ASSERT_GE(v, 0) << "a record holds two saves (kill " << kills << ")";
    // Saves run in this order: a prefix of the stores may hold the newest
    // generation G, the rest G - 1; a generation saved in one transaction
    // (even) is in every store or in none.
    const int64_t G = *std::max_element(order.begin(), order.end());
    for (size_t i = 0; i < order.size(); ++i) {
      ASSERT_TRUE(order[i] == G || order[i] == G - 1) << "kill " << kills << " store " << i;
      if (i > 0) {
        ASSERT_LE(order[i], order[i - 1]) << "kill " << kills << " store " << i;
      }
    }
    if (*std::min_element(order.begin(), order.end()) != G) {
      ASSERT_EQ(G % 2, 1) << "kill " << kills;
    }
    progressed += G > std::max({last.results, last.data, last.price, last.trade, last.lines});
    last = g;
  }
  RecordProperty("kills", kills);
  RecordProperty("journals", journals);
  // The kills must have met both: saves completed, and saves in progress.
  EXPECT_GE(kills, 20);
  EXPECT_GE(progressed, 5) << kills << " kills";
  EXPECT_GE(journals, 5) << kills << " kills";
  std::printf("%d kills, %d in a save, %d after new saves\n", kills, journals, progressed);
}

}  // namespace
