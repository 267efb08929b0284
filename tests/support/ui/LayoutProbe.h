#pragma once
// What a user sees of a window's controls: a control whose centre another
// control covers (a click there cannot reach it) or that lies outside its
// box, a text cut by its control's width, a caption with control
// characters, a status bar too low for its text, a text-grid cell or a
// figure box whose figure is wider than it.
#include <string>
#include <vector>

class QWidget;

namespace velmora_test {

// One line per fault, naming the control; empty when the window is sound.
// Only controls shown on the screen count.
std::vector<std::string> LayoutFaults(QWidget* window);

// Shows the window, lets it lay out and writes its picture to the test
// output folder under `file` (a .png name).
void ShowAndShoot(QWidget* window, const std::string& file);

}  // namespace velmora_test
