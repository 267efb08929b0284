#pragma once
// Windows and the data folder. A window shows, and writes, records of the
// data folder it was filled from. Before the program changes its data folder
// every such window is closed, through its own way out (its close runs as
// when the user closes it: what it saves goes into the folder it was filled
// from, still held), and deleted, so that no window of the folder left is
// shown or written from again. The windows that go on over the change and
// show the new folder afterwards (the main window, the chart, the settings
// window that makes the change) mark themselves to stay.
#include <string>
#include <vector>

class QWidget;

namespace platform {

void StayOverFolderChange(QWidget* window);

// Closes and deletes every window of the program not marked to stay. The
// captions of the windows that refused to close (a save that failed keeps
// its window open to tell why) come back; none when every one closed.
std::vector<std::string> CloseFolderWindows();

}  // namespace platform
