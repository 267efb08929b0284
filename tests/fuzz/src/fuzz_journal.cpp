// The readers of a save's journal and of the mark beside a file outside its
// folder: the input as a journal left in a folder (as it is, and with a
// trailer and checksum that hold, so that every input reaches the reading of
// the journal's parts), undone by a recovery of that folder; and the input as
// the mark beside a file, asked at its open. The first byte chooses which.
// The folder is held by this process, so that an undo writes nowhere else.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/Journal.h"

namespace {

// The folder the journals and marks are put in, held by this process.
const std::string& Folder() {
  static const std::string folder = [] {
    const std::string f = fuzz::ScratchFolder() + "journal";
    std::filesystem::create_directories(f);
    (void)platform::FolderLockTake(f);
    platform::JournalHomeSet(f);
    return f;
  }();
  return folder;
}

// The journal's trailer: "VMRJEND!" and the checksum of what comes before.
std::string Sealed(std::string b) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : b) {
    h ^= c;
    h *= 1099511628211ull;
  }
  b.append("VMRJEND!", 8);
  b.append(reinterpret_cast<const char*>(&h), 8);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = Folder();
  if (size == 0) return 0;
  const uint8_t mode = data[0] % 3;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  // the files a journal may undo: one of the folder's, and one below it
  const std::string file = folder + "/a.dat";
  std::filesystem::create_directories(folder + "/sub");
  fuzz::PutFile(file, reinterpret_cast<const uint8_t*>("0123456789abcdef0123456789abcdef"), 32);
  fuzz::PutFile(folder + "/sub/b.dat", reinterpret_cast<const uint8_t*>("bbbbbbbbbbbbbbbb"), 16);
  if (mode < 2) {
    const std::string journal = platform::JournalPathOf(file);
    const std::string bytes = mode == 0 ? input : Sealed(input);
    fuzz::PutFile(journal, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    platform::ResetJournalState();
    (void)platform::JournalRecover(folder);
    // the first open of a file of the folder tries the journal again when it stayed
    platform::RecordFile opened(1);
    (void)opened.OpenRead(file);
    std::error_code ec;
    std::filesystem::remove(journal, ec);
  } else {
    const std::string mark = file + ".jnlmark";
    fuzz::PutFile(mark, data + 1, size - 1);
    platform::ResetJournalState();
    (void)platform::JournalMarkCheck(file);
    (void)platform::JournalMarksIn(folder);
    std::error_code ec;
    std::filesystem::remove(mark, ec);
  }
  return 0;
}
