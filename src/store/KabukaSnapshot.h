#pragma once
// Reading many stocks' bars at once, on several threads: the price files of
// the current bar kind and generation opened read-only once, each stock's ring
// read with positional reads of the committed bytes (a commit of the store's
// writer lands wholly before or after a read: platform::ReadCommitted) and
// decoded as KabukaLoad(code, slot, 1000, 1000) leaves the bar array, without
// the process-wide bar array, the shared record buffer or any other state.
//
//   auto snap = KabukaSnapshot::Open();   // on the thread that writes the store
//   if (!snap) return snap.status();
//   for (each stock) if (auto st = snap.Value()->Prepare(code); !st) return st;
//   // then on any thread:
//   int32_t valid = 0;
//   auto got = snap.Value()->Read(code, slot, bars, valid);
//
// KabukaBarArena holds the decoded bars of a list of stocks in one block, read
// on every core, for runs that walk the stocks again and again (pairs).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Status.h"
#include "store/KabukaIO.h"

// ---- the decode the load and the snapshot share -------------------------------------------

// A stock's ring as read from its price file.
struct KabukaRingIn {
  const KabukaDiskRecordType* Ring = nullptr;  // Ring[1..Capacity]
  int64_t Got = 0;                             // records read whole (the rest are past the file's end)
  int32_t Capacity = 1000;
  int32_t Pos = 0;        // ring position before the first row
  bool Adjust = false;    // prices before a split adjusted to it
  int32_t (*NextTradingDay)(int32_t) = nullptr;
};
struct KabukaRingDecodeOut {
  int32_t Valid = 0;                         // rows with a date
  int32_t EventCount = 0;                    // splits met
  SplitEventRecordType* Events = nullptr;    // [1..SplitEventMax] when wanted
  std::vector<int64_t>* Unread = nullptr;    // ring positions past the file's end, when wanted
};
// Rows first..end of bars from the ring (the rows cleared before, row first-1
// taken as the bar before them when it is a row of the series, 1 or above;
// the scratch rows below 1 count as no bar). Returns the ring position of the last record
// decoded (0: none). Touches nothing but its arguments.
int32_t KabukaRingDecode(const KabukaRingIn& in, int32_t first, int32_t end, BarArrayType& bars,
                         KabukaRingDecodeOut& out);

// ---- the snapshot ---------------------------------------------------------------------------

struct KabukaStockRef {
  int32_t Code = 0;
  int32_t Slot = 0;
};

class KabukaSnapshot {
 public:
  // The price files of CurAshi and its generation (as KabukaLoad would read them now).
  static platform::Result<std::unique_ptr<KabukaSnapshot>> Open();
  ~KabukaSnapshot();
  KabukaSnapshot(const KabukaSnapshot&) = delete;
  KabukaSnapshot& operator=(const KabukaSnapshot&) = delete;

  // Opens the price file of the code's group if not yet open; the calling
  // thread only, before the reads of the code. The failure when the file is
  // there but cannot be opened (a missing file reads no bars).
  platform::Status Prepare(int32_t code);
  // Any thread, once the code is prepared: the stock's bars as the chart's full
  // load leaves them (rows 1..Capacity(), everything else empty), valid the
  // rows with a date; false when it has none. A ring that cannot be read (an
  // I/O error) is the failure, naming the file (the rows stay empty).
  // The bars' owner names the stock, as after KabukaLoad.
  platform::Result<bool> Read(int32_t code, int32_t slot, BarArrayType& bars, int32_t& valid) const;
  // Any thread, once the code is prepared: the stock's ring records as stored
  // (ring[1..Capacity()]); the number read whole, 0 when the file is missing;
  // a ring that cannot be read (an I/O error) is the failure, naming the file.
  platform::Result<int64_t> ReadRing(int32_t code, int32_t slot, KabukaDiskRecordType* ring) const;
  // The first read failure the reads met (success when none), naming the
  // file: for the runs that read on several threads and look once after.
  // Any thread.
  platform::Status ReadFailure() const;
  // Whether the prepared code's group has a price file.
  bool HasFile(int32_t code) const;
  int32_t Capacity() const { return capacity_; }  // LoadedBarCount of every stock
  int32_t RingPos() const { return ringPos_; }     // the header's ring position (KabukaRingPosRead)
  const std::string& Folder() const { return folder_; }

 private:
  KabukaSnapshot() = default;
  struct Group;
  std::string folder_;
  AshiType ashi_ = AshiType::Day;
  int32_t generation_ = -1;
  int32_t capacity_ = 1000;
  int32_t pos_ = 0;
  int32_t ringPos_ = 0;
  bool adjust_ = false;
  std::vector<std::unique_ptr<Group>> groups_;  // by code / 1000
  // The first read failure (kept by the thread that met it first).
  mutable std::atomic<bool> failed_{false};
  mutable std::mutex failureLock_;
  mutable platform::Status failure_;
};

// The bars of a list of stocks in one block, read on every core.
class KabukaBarArena {
 public:
  // Reads every stock of `stocks` (code 9999 or slot 0: no bars) through a
  // snapshot of the current bar kind and generation. `keepGoing` is asked on
  // the calling thread between blocks of stocks: false stops the read, and the
  // arena comes back null. A ring that cannot be read fails the whole read.
  static platform::Result<std::unique_ptr<KabukaBarArena>> Read(const std::vector<KabukaStockRef>& stocks,
                                                                const std::function<bool()>& keepGoing = {});
  int32_t Count() const { return count_; }
  const BarArrayType& Bars(int32_t i) const { return bars_[size_t(i)]; }
  int32_t Valid(int32_t i) const { return valid_[size_t(i)]; }
  int32_t Loaded() const { return loaded_; }

 private:
  int32_t count_ = 0;
  int32_t loaded_ = 1000;
  std::unique_ptr<BarArrayType[]> bars_;
  std::vector<int32_t> valid_;
};
