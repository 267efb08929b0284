#pragma once
// A change of data folder (the settings window's F2Dir設定), made as a start
// on the new folder, in three steps:
//   1. FolderChangeTake: the new folder is taken beside the one held; one
//      another program holds is refused, and nothing changes;
//   2. the windows filled from the folder in use close through their own way
//      out (their saves go into that folder, still held) - the caller's part;
//   3. FolderChangeEnter: the settings in hand are saved into the folder in
//      use, which is then left (nothing more is written into it), every area
//      lets go what it holds of it, the new folder is entered as a start
//      enters it, its stores are read, and the folder left is let go for
//      other programs.
// FolderChangeDrop gives the new folder back when step 2 does not get through.
#include <optional>
#include <string>

#include "frame/StartUp.h"
#include "platform/Status.h"

extern const char* const FolderChangeRefusedTail;  // "...データフォルダーは変更しません。"

// The folder of a file chosen for the change ("" when none was chosen).
std::string FolderChangeChosenFolder(const std::optional<std::string>& chosenFile);
// Whether `folder` is the data folder in use (named any way).
bool FolderChangeIsCurrent(const std::string& folder);

platform::Status FolderChangeTake(const std::string& folder);
platform::Status FolderChangeEnter(StartUpView& view);
void FolderChangeDrop();
