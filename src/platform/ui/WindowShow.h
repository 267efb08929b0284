#pragma once
// Showing a window that a command opens over another: it comes to the front
// and takes the keyboard, and when it is hidden or closed the window it was
// opened from (the one that had the keyboard) gets it back. Every window
// opened from a chart, a posting or another window is shown this way.
class QWidget;

namespace platform {

void ShowActive(QWidget* window);

}  // namespace platform
