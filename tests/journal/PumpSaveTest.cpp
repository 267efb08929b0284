// A long run keeps one transaction open for its batch and lets the windows
// handle their events between items (platform::ProcessMessages). A save a
// window makes in that pump is a save of its own: on disk, or refused and
// told, when it returns; the run's batch stays the run's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileHelpers.h"
#include "TempDir.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Pump.h"

namespace {

using platform::RecordFile;
using platform::Transaction;
using velmora_test::DiskBytes;

// A pump whose turn runs what the test gives it (a window's command).
struct PumpHandlerPump : platform::EventPump {
  std::function<void()> handler;
  int turns = 0;
  void ProcessMessages() override {
    ++turns;
    if (handler) {
      // a handler pumping again (a nested run) meets its own handler, not itself
      std::function<void()> h = std::move(handler);
      h();
      if (!handler) handler = std::move(h);
    }
  }
  bool EscapePressed() override { return false; }
};

class PumpSave : public testing::Test {
 protected:
  void SetUp() override {
    platform::ResetJournalState();
    run = dir / "run.dat";
    win = dir / "win.dat";
    velmora_test::Spit(run, std::string(16, 'r'));
    velmora_test::Spit(win, std::string(16, 'w'));
    platform::SetEventPump(&pump);
  }
  void TearDown() override {
    platform::SetEventPump(nullptr);
    platform::ResetJournalState();
  }
  // One record of 8 bytes written at `n` of `path` (its own open).
  static platform::Status PumpWriteRecord(const std::string& path, int64_t n, const std::string& rec) {
    RecordFile f(8);
    if (platform::Status st = f.Open(path); !st) return st;
    return f.Write(n, rec.data());
  }

  velmora_test::DiskTempDir dir;
  std::string run, win;
  PumpHandlerPump pump;
};

// The window's record save is on disk before the pump returns, its
// WhenWritten ran at once, and reads in the pump see the run's held batch;
// the run's batch reaches the disk only at the run's commit. When the run's
// commit then fails, the window's save stays on the disk.
TEST_F(PumpSave, AWindowsSaveInThePumpIsOnDiskWhenThePumpReturns) {
  for (const bool runFails : {false, true}) {
    SCOPED_TRACE(runFails ? "the run's commit fails" : "the run commits");
    velmora_test::Spit(run, std::string(16, 'r'));
    velmora_test::Spit(win, std::string(16, 'w'));
    int cleared = 0;
    std::string seenInPump;
    bool runHoldsInPump = false;
    {
      Transaction tx;
      ASSERT_TRUE(PumpWriteRecord(run, 0, "RRRRRRRR"));
      pump.handler = [&] {
        runHoldsInPump = Transaction::Active();
        seenInPump = velmora_test::Slurp(run);
        platform::Status saved = PumpWriteRecord(win, 1, "WWWWWWWW");
        EXPECT_TRUE(saved) << saved.Text();
        platform::WhenWritten([&] { ++cleared; });
        EXPECT_EQ(cleared, 1) << "the window's mark waits for the run's commit";
        EXPECT_EQ(DiskBytes(win), "wwwwwwwwWWWWWWWW");
      };
      platform::ProcessMessages();
      EXPECT_EQ(DiskBytes(win), "wwwwwwwwWWWWWWWW");
      EXPECT_EQ(DiskBytes(run), std::string(16, 'r'));
      if (runFails) platform::FailNextJournalWriteAfter(10);
      EXPECT_EQ(static_cast<bool>(tx.Commit()), !runFails);
    }
    EXPECT_TRUE(runHoldsInPump);
    EXPECT_EQ(seenInPump, "RRRRRRRRrrrrrrrr");
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(DiskBytes(win), "wwwwwwwwWWWWWWWW");
    EXPECT_EQ(DiskBytes(run), runFails ? std::string(16, 'r') : "RRRRRRRRrrrrrrrr");
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
  }
}

// A save in the pump that would write a file the run's batch holds (its
// held records, a whole file it replaces, a file it made) is refused naming
// the file, and nothing of that save is written, not even its other files;
// the run's batch commits as it was.
TEST_F(PumpSave, ASaveInThePumpOfAFileTheRunHoldsIsRefused) {
  const std::string made = dir / "made.dat", whole = dir / "whole.txt";
  velmora_test::Spit(whole, "whole, before");
  const struct {
    const char* what;
    std::string file;  // the run's file the window's save writes
    std::function<platform::Status(const std::string&)> save;
  } cases[] = {
      {"a record of a file the run writes", run, [](const std::string& f) { return PumpWriteRecord(f, 0, "XXXXXXXX"); }},
      {"a whole file the run replaces", whole, [](const std::string& f) { return platform::WriteFileAtomic(f, "window"); }},
      {"a file the run made", made, [](const std::string& f) { return PumpWriteRecord(f, 0, "XXXXXXXX"); }},
      {"a whole-file save of the run's file", run, [](const std::string& f) { return platform::WriteFileAtomic(f, "window"); }},
      {"a save of two files, one the run's",
       run,
       [this](const std::string& f) {
         Transaction own;
         if (platform::Status st = PumpWriteRecord(win, 0, "XXXXXXXX"); !st) return st;
         if (platform::Status st = PumpWriteRecord(f, 1, "XXXXXXXX"); !st) return st;
         return own.Commit();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::Spit(run, std::string(16, 'r'));
    velmora_test::Spit(win, std::string(16, 'w'));
    velmora_test::Spit(whole, "whole, before");
    std::remove(made.c_str());
    platform::Status refused;
    int cleared = 0;
    {
      Transaction tx;
      ASSERT_TRUE(PumpWriteRecord(run, 1, "RRRRRRRR"));
      ASSERT_TRUE(platform::WriteFileAtomic(whole, "whole, the run's"));
      RecordFile m(8);
      ASSERT_TRUE(m.Create(made));
      ASSERT_TRUE(m.Write(0, "MMMMMMMM"));
      pump.handler = [&] {
        refused = c.save(c.file);
        platform::WhenWritten([&] { ++cleared; });
      };
      platform::ProcessMessages();
      EXPECT_FALSE(refused);
      EXPECT_NE(refused.Text().find(c.file), std::string::npos) << refused.Text();
      EXPECT_EQ(DiskBytes(win), std::string(16, 'w'));
      EXPECT_EQ(DiskBytes(run), std::string(16, 'r'));
      EXPECT_EQ(DiskBytes(whole), "whole, before");
      EXPECT_EQ(DiskBytes(made), "");
      ASSERT_TRUE(tx.Commit());
    }
    EXPECT_EQ(DiskBytes(run), "rrrrrrrrRRRRRRRR");
    EXPECT_EQ(DiskBytes(whole), "whole, the run's");
    EXPECT_EQ(DiskBytes(made), "MMMMMMMM");
    EXPECT_EQ(DiskBytes(win), std::string(16, 'w'));
    EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
  }
}

// A Transaction opened in the pump is an outermost one of its own: its writes
// are held until its Commit(), which writes them (AfterCommit then runs), or
// dropped when it ends without one (a file it made goes), and neither spoils
// the run's batch.
TEST_F(PumpSave, ATransactionOpenedInThePumpIsASaveOfItsOwn) {
  const std::string fresh = dir / "fresh.dat", other = dir / "other.dat";
  velmora_test::Spit(other, std::string(8, 'o'));
  int after = 0;
  {
    Transaction tx;
    ASSERT_TRUE(PumpWriteRecord(run, 0, "RRRRRRRR"));
    pump.handler = [&] {
      {
        Transaction own;
        EXPECT_TRUE(PumpWriteRecord(win, 0, "WWWWWWWW"));
        EXPECT_EQ(DiskBytes(win), std::string(16, 'w'));  // held until its own commit
        EXPECT_EQ(velmora_test::Slurp(win), "WWWWWWWWwwwwwwww");
        own.AfterCommit([&] { ++after; });
        EXPECT_EQ(after, 0);
        platform::Status st = own.Commit();
        EXPECT_TRUE(st) << st.Text();
        EXPECT_EQ(after, 1);
        EXPECT_EQ(DiskBytes(win), "WWWWWWWWwwwwwwww");
      }
      {
        Transaction dropped;
        EXPECT_TRUE(PumpWriteRecord(other, 0, "XXXXXXXX"));
        RecordFile f(8);
        EXPECT_TRUE(f.Create(fresh));
        EXPECT_TRUE(f.Write(0, "FFFFFFFF"));
      }  // no commit: dropped
      EXPECT_FALSE(platform::FileExists(fresh));
      EXPECT_EQ(DiskBytes(other), std::string(8, 'o'));
    };
    platform::ProcessMessages();
    EXPECT_EQ(DiskBytes(win), "WWWWWWWWwwwwwwww");
    EXPECT_EQ(DiskBytes(run), std::string(16, 'r'));
    platform::Status st = tx.Commit();
    EXPECT_TRUE(st) << st.Text();
  }
  EXPECT_EQ(after, 1);
  EXPECT_EQ(DiskBytes(run), "RRRRRRRRrrrrrrrr");
  EXPECT_EQ(DiskBytes(other), std::string(8, 'o'));
  EXPECT_FALSE(platform::FileExists(fresh));
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
}

// A run started from the pump (a window's command that runs a batch and pumps
// in turn): its batch is its own, committed by it while the outer run still
// holds its own; a save in its pump is a save of its own, and one of a file
// either run holds is refused.
TEST_F(PumpSave, ARunInThePumpHoldsItsOwnBatch) {
  const std::string mid = dir / "mid.dat";
  velmora_test::Spit(mid, std::string(16, 'm'));
  std::vector<std::string> refusedNames;
  std::string midAfterInner, winInInner, seenOuterInInner;
  {
    Transaction outer;
    ASSERT_TRUE(PumpWriteRecord(run, 0, "RRRRRRRR"));
    pump.handler = [&] {
      {
        Transaction inner;
        EXPECT_TRUE(PumpWriteRecord(mid, 0, "MMMMMMMM"));
        EXPECT_TRUE(inner.CommitIfDue(std::chrono::milliseconds(0)));
        EXPECT_EQ(DiskBytes(mid), "MMMMMMMMmmmmmmmm");
        EXPECT_TRUE(PumpWriteRecord(mid, 1, "NNNNNNNN"));
        pump.handler = [&] {
          seenOuterInInner = velmora_test::Slurp(run);
          EXPECT_TRUE(PumpWriteRecord(win, 0, "WWWWWWWW"));
          winInInner = DiskBytes(win);
          for (const std::string& f : {run, mid})
            if (platform::Status st = PumpWriteRecord(f, 1, "XXXXXXXX"); !st) refusedNames.push_back(f);
        };
        platform::ProcessMessages();
        EXPECT_EQ(DiskBytes(mid), "MMMMMMMMmmmmmmmm");
        EXPECT_TRUE(inner.Commit());
      }
      midAfterInner = DiskBytes(mid);
    };
    platform::ProcessMessages();
    EXPECT_EQ(DiskBytes(run), std::string(16, 'r'));
    EXPECT_TRUE(outer.Commit());
  }
  EXPECT_EQ(pump.turns, 2);
  EXPECT_EQ(seenOuterInInner, "RRRRRRRRrrrrrrrr");
  EXPECT_EQ(winInInner, "WWWWWWWWwwwwwwww");
  EXPECT_EQ(midAfterInner, "MMMMMMMMNNNNNNNN");
  EXPECT_EQ(refusedNames, (std::vector<std::string>{run, mid}));
  EXPECT_EQ(DiskBytes(run), "RRRRRRRRrrrrrrrr");
  EXPECT_EQ(DiskBytes(mid), "MMMMMMMMNNNNNNNN");
  EXPECT_TRUE(platform::FindFiles(dir.path(), "*.jnl").empty());
}

}  // namespace
