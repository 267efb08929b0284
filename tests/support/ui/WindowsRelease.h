#pragma once
// The end of a test that opened windows: they are released the way the
// program releases its own. A pop-up still open (a combo box's list, a
// menu) is closed first; then each window of the program (a window without
// a parent) is hidden and deleted, and what belongs to it (its boxes, combo
// box lists, menus and dialogs) goes with it. A pop-up or dialog is never
// deleted apart from the window it belongs to: a combo box deleted with its
// window after its list was deleted on its own reads freed memory.
namespace velmora_test {

void WindowsRelease();

}  // namespace velmora_test
