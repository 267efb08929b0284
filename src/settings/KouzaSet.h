#pragma once
// The name pages of the settings window: the seven accounts of the position
// book with their book files, the brokers A..H and the eleven stock-list group
// names. Every change is saved at once.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Asker.h"
#include "platform/Status.h"

// What an account row shows: its book file (within the book folder) and name.
struct KouzaBoxes {
  std::string file;
  std::string name;
};

// The account rows at window creation: the book files' names.
std::vector<KouzaBoxes> KouzaCreateFill();
// The name kept in account k's book header (the page is visited). Nothing is
// written and the book in memory is left alone: a missing book file shows
// its own name (the name a new book carries), an unreadable header none.
// A book file that cannot be looked at shows none either, and `status` is
// that failure (naming the file), for the window to tell.
std::string KouzaNameLoad(int k, platform::Status& status);
// The same for the seven accounts; `status` keeps the first failure.
std::vector<std::string> KouzaNamesLoad(platform::Status& status);

// The commands below put their questions and messages through `ask`, the
// settings window's.
//
// Asks for account k's name and renames its book file to that name + ".TAM".
// `current` is what the name box shows. Returns the name the box shows
// afterwards (unchanged when the rename was refused); the account's book is
// TamaKozaFileGet(k) then. The book in memory, when it is the file renamed,
// follows it (TamaBookRenamed).
std::string KouzaNameSet(platform::Asker& ask, uint8_t k, const std::string& current);
// An account name as a file name: path separators, "..", ":" and control
// characters replaced by "_".
std::string KouzaFileSafeName(const std::string& name);
// The file box text for a book path: the part after the book folder, or the
// whole path for a book elsewhere.
std::string KouzaFileBoxText(const std::string& path);

// The file dialog for a book file; `current` comes back on cancel.
std::string KouzaFileSelect(platform::Asker& ask, const std::string& current);
// Length check of a chosen book `path` with a chance to choose again (the
// new choice comes back in `path`); false = keep the old path.
bool KouzaFileNameCheck(platform::Asker& ask, std::string& path);
// The file box of account k clicked: choose, check and store a book file.
// nullopt when nothing was stored.
std::optional<KouzaBoxes> KouzaFileChoose(platform::Asker& ask, int k);

// Broker i (0..7 = A..H): asks for the name or the web address. `box` is the
// box's text and becomes the answer. True when something was stored.
bool SyokenNameEdit(platform::Asker& ask, int i, std::string& box);
bool SyokenUrlEdit(platform::Asker& ask, int i, std::string& box);
// True for an address the browser buttons will not open (not http or https);
// an empty box or a bare "http://" / "https://" is not flagged.
bool SyokenUrlRefused(const std::string& url);
extern const char* const SyokenUrlNotice;  // what the address box says then

// Stock-list group i (0..10): asks for the name, stores and saves it, and
// renames the chart's menu items of the group. What the window does then:
enum class MeigaraGroupEnd { Front, Release, ReleaseReload };
MeigaraGroupEnd MeigaraGroupEdit(platform::Asker& ask, int i, std::string& box);
// The chart menu items that carry group i's name.
const std::vector<const char*>& MeigaraGroupMenuItems(int i);
