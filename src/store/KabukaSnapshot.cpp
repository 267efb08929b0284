#include "store/KabukaSnapshot.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

#include "app/AppState.h"
#include "platform/CommittedRead.h"
#include "platform/Parallel.h"
#include "store/StoreCommon.h"
#include "util/DateCalc.h"

namespace {

inline int64_t BlockBase(int32_t slot, int32_t m) { return int64_t(slot - 1) * (m + 1) + 2; }

inline int32_t WrapLow(int32_t p, int32_t m) {
  if (p > 0) return p;
  return p % m + m;
}

// Stocks read between two questions to keepGoing.
constexpr int32_t kBlock = 256;

// The next trading day of every day a record can carry (and a little past),
// made once on a calling thread: the decode asks it on any thread.
constexpr int32_t kDays = 65536 + 64;
std::vector<int32_t> NextDay;
std::once_flag NextDayMade;

void NextDayMake() {
  std::call_once(NextDayMade, [] {
    const std::string_view reason = HolidayReason;  // the calendar's look-ups leave theirs
    std::vector<uint8_t> open(size_t(kDays) + 32);
    for (int32_t d = 0; d < int32_t(open.size()); ++d) open[size_t(d)] = IsTradingDay(d) ? 1 : 0;
    HolidayReason = reason;
    NextDay.assign(size_t(kDays), 0);
    int32_t next = int32_t(open.size());
    for (int32_t d = int32_t(open.size()) - 1; d >= 0; --d) {
      if (d < kDays) NextDay[size_t(d)] = next;
      if (open[size_t(d)]) next = d;
    }
  });
}

// Asked only of a record's day (16 bits) or the trading day after one.
int32_t NextTradingDayOf(int32_t d) { return NextDay[size_t(std::clamp(d, 0, kDays - 1))]; }

}  // namespace

struct KabukaSnapshot::Group {
  bool tried = false;
  platform::CommittedFile file{KabukaRecordSize};  // closed: the group has no price file
};

platform::Result<std::unique_ptr<KabukaSnapshot>> KabukaSnapshot::Open() {
  NextDayMake();
  std::unique_ptr<KabukaSnapshot> s(new KabukaSnapshot);
  // As KabukaLoad(code, slot, 1000, 1000) finds them now.
  s->folder_ = KabukaFolderGet();
  s->ashi_ = CurAshi;
  s->generation_ = KabukaGenerationNow();
  const int32_t m = KabukaRingCapacity();
  s->capacity_ = m;
  const platform::Result<int32_t> pos = KabukaRingPosRead(0);
  if (!pos) return pos.status();
  int32_t p = pos.Value();
  s->ringPos_ = p;
  if (p > m) p -= m;
  s->pos_ = WrapLow(p - m, m);
  s->adjust_ = SplitAdjustOff == 0;
  return s;
}

KabukaSnapshot::~KabukaSnapshot() = default;

platform::Status KabukaSnapshot::Prepare(int32_t code) {
  if (code == 9999) return {};
  const int32_t g = code / 1000;
  if (g < 0) return {};
  if (size_t(g) >= groups_.size()) groups_.resize(size_t(g) + 1);
  if (!groups_[size_t(g)]) groups_[size_t(g)] = std::make_unique<Group>();
  Group& group = *groups_[size_t(g)];
  if (group.tried) return {};
  group.tried = true;
  const std::string path = folder_ + KabukaFileName(ashi_, g);
  // a group without a file has no prices; one that cannot be looked at fails
  const platform::Result<bool> there = store::FileAt(path);
  if (!there) return there.status();
  if (!there.Value()) return {};
  if (!group.file.Open(path)) return platform::Status::FileError("株価ファイルを開けません。", path);
  return {};
}

bool KabukaSnapshot::HasFile(int32_t code) const {
  const int32_t g = code / 1000;
  if (code == 9999 || g < 0 || size_t(g) >= groups_.size() || !groups_[size_t(g)]) return false;
  return groups_[size_t(g)]->file.IsOpen();
}

platform::Result<int64_t> KabukaSnapshot::ReadRing(int32_t code, int32_t slot, KabukaDiskRecordType* ring) const {
  const int32_t g = code / 1000;
  if (code == 9999 || g < 0 || size_t(g) >= groups_.size() || !groups_[size_t(g)]) return int64_t{0};
  const platform::CommittedFile& file = groups_[size_t(g)]->file;
  if (!file.IsOpen() || slot < 1) return int64_t{0};
  platform::Result<int64_t> got = file.ReadUpTo(BlockBase(slot, capacity_) + 1, &ring[1], capacity_);
  if (!got) {
    // Kept for ReadFailure(): the first failure only.
    const std::lock_guard<std::mutex> hold(failureLock_);
    if (failure_) failure_ = got.status();
    failed_ = true;
  }
  return got;
}

platform::Status KabukaSnapshot::ReadFailure() const {
  if (!failed_.load()) return {};
  const std::lock_guard<std::mutex> hold(failureLock_);
  return failure_;
}

platform::Result<bool> KabukaSnapshot::Read(int32_t code, int32_t slot, BarArrayType& bars, int32_t& valid) const {
  std::memset(&bars, 0, sizeof bars);
  bars.Owner = BarArrayOwnerOf(code, slot, ashi_, generation_);
  valid = 0;
  const int32_t m = capacity_;
  KabukaDiskRecordType ring[1001];
  const platform::Result<int64_t> read = ReadRing(code, slot, ring);
  if (!read) return read.status();
  const int64_t got = read.Value();
  if (got == 0) return false;
  KabukaRingDecodeOut out;
  (void)KabukaRingDecode(KabukaRingIn{ring, got, m, pos_, adjust_, NextTradingDayOf}, 1, m, bars, out);
  valid = out.Valid;
  return valid > 0;
}

platform::Result<std::unique_ptr<KabukaBarArena>> KabukaBarArena::Read(const std::vector<KabukaStockRef>& stocks,
                                                                       const std::function<bool()>& keepGoing) {
  auto snap = KabukaSnapshot::Open();
  if (!snap) return snap.status();
  const KabukaSnapshot& s = *snap.Value();
  for (const KabukaStockRef& r : stocks)
    if (platform::Status st = snap.Value()->Prepare(r.Code); !st) return st;
  std::unique_ptr<KabukaBarArena> a(new KabukaBarArena);
  a->count_ = int32_t(stocks.size());
  a->loaded_ = s.Capacity();
  // Not cleared here: each stock's bars are written whole by the thread reading them.
  a->bars_.reset(new BarArrayType[std::max<size_t>(stocks.size(), 1)]);
  a->valid_.assign(stocks.size(), 0);
  for (int32_t from = 0; from < a->count_; from += kBlock) {
    if (keepGoing && !keepGoing()) return std::unique_ptr<KabukaBarArena>();
    const int32_t to = std::min(a->count_, from + kBlock);
    platform::ParallelRun([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(from, to, 8), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t i = r.begin(); i != r.end(); ++i)
          (void)s.Read(stocks[size_t(i)].Code, stocks[size_t(i)].Slot, a->bars_[size_t(i)], a->valid_[size_t(i)]);
      });
    });
    // A ring that could not be read is not a stock without bars.
    if (platform::Status st = s.ReadFailure(); !st) return st;
  }
  return a;
}
