/*
 * Runs one road over and over, failing a different read or flush each time, and reports through
 * gtest where what the road told and what it left on disk disagree. SweepCalls first makes a run
 * without a failure, which gives the number of calls and the reference files; then for each call
 * it starts afresh, arms the failure, runs, disarms and compares folder contents. The call
 * counters, the armed failure and the step watcher live in platform::disk, so counts are taken as
 * differences and each hook is cleared after use.
 */
#include "CallSweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/DiskChange.h"
#include "platform/Status.h"

namespace velmora_test {

namespace {

int64_t CallsMade(DiskCall kind) {
  return kind == DiskCall::Read ? platform::disk::ReadCallsMade() : platform::disk::FlushCallsMade();
}

int64_t FailuresMade(DiskCall kind) {
  return kind == DiskCall::Read ? platform::disk::ReadCallFailuresMade() : platform::disk::FlushCallFailuresMade();
}

// k is 0 for the first call made after arming, and -1 disarms. `of` narrows reads to one file;
// flushes ignore it.
void Arm(DiskCall kind, int64_t k, const CallFail& fail, const std::string& of) {
  if (kind == DiskCall::Read) platform::disk::FailReadCall(k, fail.err, fail.onward, of);
  else platform::disk::FailFlushCall(k, fail.err, fail.onward);
}

const char* KindText(DiskCall kind) { return kind == DiskCall::Read ? "read" : "flush"; }

}  // namespace

std::string CallFail::Text() const {
  return platform::SystemReason(err) + (onward ? " from there on" : " once");
}

FolderBytes RoadFiles(const CallSweepRoad& road) {
  FolderBytes all;
  // The index keeps equal relative paths in two folders apart: a.txt in the second folder becomes
  // "1:a.txt".
  for (size_t i = 0; i < road.folders.size(); ++i)
    for (auto& [rel, bytes] : FolderBytesOf(road.folders[i], std::vector<std::string>{}))
      all[std::to_string(i) + ":" + rel] = std::move(bytes);
  return all;
}

int SweepCalls(const CallSweepRoad& road, DiskCall kind, CallFail fail) {
  // the road as it is: its calls counted, the files it leaves
  road.start();
  if (testing::Test::HasFatalFailure()) return 0;
  // Taken after start(), so the calls that lay out the files are not counted as the road's.
  const int64_t from = CallsMade(kind);
  // the files and folders flushed, in turn (a flush is told as a step as it is made)
  std::vector<std::string> flushed;
  // Keeps the list whole if the road flushes from more than one thread.
  std::mutex flushedMutex;
  if (kind == DiskCall::Flush)
    platform::disk::WatchSteps([&](const platform::disk::Step& s) {
      if (s.kind != platform::disk::Step::Flush && s.kind != platform::disk::Step::FlushFolder) return;
      const std::lock_guard<std::mutex> lock(flushedMutex);
      flushed.push_back(s.path);
    });
  const RoadOutcome clean = road.run();
  // The watcher holds references to locals, and the failing runs must not add to `flushed`, whose
  // places match the clean run's calls.
  platform::disk::WatchSteps({});
  const int64_t calls = CallsMade(kind) - from;
  if (kind == DiskCall::Flush && int64_t(flushed.size()) != calls)
    ADD_FAILURE() << road.name << ": " << calls << " flushes made, " << flushed.size() << " told as steps";
  const FolderBytes cleanFiles = RoadFiles(road);
  if (!clean.done) {
    ADD_FAILURE() << road.name << ": the road without a failure was not told done: " << clean.told;
    return 0;
  }
  if (calls == 0) ADD_FAILURE() << road.name << ": the road makes no " << KindText(kind) << ": a sweep of it shows nothing";
  const bool retried = fail.err == EINTR;
  int told = 0;
  for (int64_t k = 0; k < calls; ++k) {
    SCOPED_TRACE(road.name + ": " + KindText(kind) + " " + std::to_string(k + 1) + " of " + std::to_string(calls) +
                 " answering " + fail.Text());
    road.start();
    if (testing::Test::HasFatalFailure()) return int(calls);
    const FolderBytes before = RoadFiles(road);
    // An unchanged count after the run means the armed failure never struck.
    const int64_t failures = FailuresMade(kind);
    const std::string of = kind == DiskCall::Read ? road.readsOf : std::string();
    Arm(kind, k, fail, of);
    const RoadOutcome out = road.run();
    // Disarmed before anything else touches the disk: with `onward` set, the failure would carry
    // over into next() and the following start().
    Arm(kind, -1, fail, of);
    const FolderBytes after = RoadFiles(road);
    if (std::getenv("SWEEP_DEBUG"))
      std::printf("  %s %s %lld: %s %s\n", road.name.c_str(), KindText(kind), (long long)k, out.done ? "done" : "told",
                  out.told.c_str());
    // With readsOf set, `calls` still counts every read, but only that file's can fail. With 10
    // reads, 3 of them of that file, k = 0, 1 and 2 strike and k = 3 ends the sweep; a miss at k =
    // 0 is still reported.
    if (FailuresMade(kind) == failures) {
      // the calls of the file read are all swept; every call is reached otherwise
      if (kind == DiskCall::Read && !road.readsOf.empty() && k > 0) break;
      ADD_FAILURE() << "the failure was not reached";
    }
    if (out.done) {
      const std::vector<std::string> diffs = FolderDifferences(cleanFiles, after);
      // gtest evaluates the streamed part only on failure, so front() is not called on an empty
      // list.
      EXPECT_TRUE(diffs.empty()) << "told done, but " << diffs.front();
      // a flush that failed is told: what rests on it may not be on the disk
      if (kind == DiskCall::Flush && !retried && size_t(k) < flushed.size() &&
          !(road.mayPassOver && road.mayPassOver(flushed[size_t(k)])))
        ADD_FAILURE() << "the flush of " << flushed[size_t(k)] << " failed, and the road was told done";
      continue;
    }
    ++told;
    EXPECT_FALSE(retried) << "an interrupted call made again fails the road: " << out.told;
    EXPECT_FALSE(out.told.empty()) << "neither done nor told why not";
    if (road.next) road.next();
    // next() may change the files, so they are read again after it; without it the earlier listing
    // still holds.
    const FolderBytes left = road.next ? RoadFiles(road) : after;
    const std::vector<std::string> diffs = FolderDifferences(before, left);
    if (!diffs.empty() && !(road.toldMayLeave && road.toldMayLeave(before, cleanFiles, left)))
      ADD_FAILURE() << "told \"" << out.told << "\", but " << diffs.front()
                    << (diffs.size() > 1 ? " (and " + std::to_string(diffs.size() - 1) + " more)" : std::string());
  }
  // A sweep in which every run was told done would mean the road swallows its errors; only EINTR
  // is expected to end so.
  if (!retried && calls > 0) {
    EXPECT_GT(told, 0) << road.name << ": no failed " << KindText(kind) << " was told";
  }
  return int(calls);
}

void SweepCallsEveryWay(const CallSweepRoad& road, DiskCall kind) {
  std::vector<CallFail> ways = {{EIO, false}, {EIO, true}, {EINTR, false}};
  if (kind == DiskCall::Read) ways.push_back({EAGAIN, false});
  for (const CallFail& way : ways) {
    SCOPED_TRACE(way.Text());
    SweepCalls(road, kind, way);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace velmora_test
