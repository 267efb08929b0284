#pragma once
// A sweep of the calls of one kind a road makes of the system (every read of
// a file's bytes, every flush), each failing in turn: the road run once as it
// is with its calls counted, then once for each call, from the same start,
// with that call answering an error (platform::disk::FailReadCall,
// FailFlushCall), alone or from there on. Every run ends told done with
// exactly the files of the run without a failure, or told (something said)
// with every file as before; an error the system's calls are made again for
// (EINTR) ends every run done.
//
//   velmora_test::CallSweepRoad road;
//   road.folders = {d.path()};
//   road.start = [&] { ...the files as the road starts... };
//   road.run = [&] { ...the road; what it told... };
//   velmora_test::SweepCalls(road, velmora_test::DiskCall::Flush);
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "ReadSweep.h"

namespace velmora_test {

enum class DiskCall { Read, Flush };

// The failure each run makes: the error, once or from the call on.
struct CallFail {
  int err = EIO;
  bool onward = false;
  std::string Text() const;
};

struct CallSweepRoad {
  std::string name;
  // The folders whose files (every one below each) are compared.
  std::vector<std::string> folders;
  // The files (and the program's state) as the road starts, made anew for
  // each run.
  std::function<void()> start;
  std::function<RoadOutcome()> run;
  // For the reads: only the reads of this file (by whatever name it is
  // open) fail, each in turn ("": every read).
  std::string readsOf;
  // For the flushes: a flush that fails is told, but for the flushes this
  // passes over (by the path of the file or folder flushed): a name's
  // removal whose flush fails leaves the file at one name more after a
  // power cut, nothing lost. Unset: none is passed over.
  std::function<bool(const std::string& flushed)> mayPassOver;
  // What the next start does with what a run told (not done) left, made
  // with nothing failing before its files are compared (a save whose undo
  // failed as well leaves its journal, which the next start undoes). Unset:
  // nothing.
  std::function<void()> next;
  // Where a run told (not done) may leave files other than as before (after
  // `next`): the files it may leave, given the files before and after the
  // clean run (a save whose name may not have reached the disk, told, with
  // its bytes in place; an undo told unfinished that the next start
  // finishes). Unset: as before.
  std::function<bool(const FolderBytes& before, const FolderBytes& clean, const FolderBytes& after)> toldMayLeave;
};

// The files of the road's folders, each by its folder's place in the list
// and its path below it.
FolderBytes RoadFiles(const CallSweepRoad& road);

// The sweep; the number of calls the clean run made (each swept).
int SweepCalls(const CallSweepRoad& road, DiskCall kind, CallFail fail = {});

// The same for each failure of the table: EIO once, EIO from there on,
// EINTR once, and, for the reads, EAGAIN once.
void SweepCallsEveryWay(const CallSweepRoad& road, DiskCall kind);

}  // namespace velmora_test
