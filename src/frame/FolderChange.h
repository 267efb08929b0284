#pragma once
// A change of data folder (the settings window's F2Dir設定), made as a start
// on the new folder, in steps:
//   1. FolderChangeTake: the new folder is taken beside the one held; one
//      another program holds is refused, and nothing changes;
//   2. what is not saved yet is saved into the folder in use, still held:
//      the windows' edits and the settings in hand (FolderChangeSettingsSave),
//      decided together and written in one transaction (the caller's part):
//      one that cannot be saved refuses the change with nothing written and
//      before any window closes;
//   3. the windows filled from the folder in use close through their own way
//      out (the caller's part);
//   4. FolderChangeEnter: the folder in use is left (nothing more is written
//      into it), every area lets go what it holds of it, the new folder is
//      entered as a start enters it, its stores are read, and the folder left
//      is let go for other programs.
// FolderChangeDrop gives the new folder back when step 2 does not get through.
#include <string>

#include "frame/StartUp.h"
#include "platform/Status.h"

extern const char* const FolderChangeRefusedTail;  // "...データフォルダーは変更しません。"

// Whether `folder` is the data folder in use (named any way: the folder
// held itself, wherever it is now).
bool FolderChangeIsCurrent(const std::string& folder);

platform::Status FolderChangeTake(const std::string& folder);
// The settings in hand are the folder's in use until it is left: saved there,
// as the settings window's Esc saves them (not over a file that could not be
// read at the start).
platform::Status FolderChangeSettingsSave();
platform::Status FolderChangeEnter(StartUpView& view);
void FolderChangeDrop();
