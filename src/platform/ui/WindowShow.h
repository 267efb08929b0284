#pragma once
// Showing a window that a command opens over another: it comes to the front
// and takes the keyboard, and when it is hidden or closed the window it was
// opened from (the one that had the keyboard) gets it back. Every window
// opened from a chart, a posting or another window is shown this way.
//
// Besides, the program never leaves the user without a window to type in:
// when it hides or closes the window that has the keyboard and the window it
// was opened from is gone too, the window that had the keyboard before it
// gets it; when no window is left on the screen at all, the handler set with
// WhenNoWindowLeft runs (the frame shows its title screen).
#include <functional>

class QWidget;

namespace platform {

void ShowActive(QWidget* window);

// Brings a shown window to the front with the keyboard; the window the
// program asked for last is the one that keeps it.
void GiveKeyboard(QWidget* window);

// Brings `window` to the front for a command another window gave (the pair
// or stock it shows changed from a window opened over it): the window the
// user works in, when it was shown after `window` (opened over it), stays in
// front of it with the keyboard.
void RaiseUnderWorkingWindow(QWidget* window);

// What runs when the program has hidden or closed its last window (an empty
// function: nothing). Runs after the command that closed the window is done,
// so a command that closes one window and opens another never triggers it.
void WhenNoWindowLeft(std::function<void()> handler);

// A window the user sees and can type in: shown, not minimised, a window or
// dialog or tool window (no menu, tool tip or splash).
bool IsShownWindow(const QWidget* w);

}  // namespace platform
