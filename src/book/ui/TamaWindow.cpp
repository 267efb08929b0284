/*
 * Holds the pointer through which commands reach the open book window; without one, a redraw does
 * nothing.
 */
#include "book/ui/TamaWindow.h"

namespace {

TTamaWindow* current = nullptr;  // the window lives while it is set

}  // namespace

TTamaWindow::TTamaWindow() = default;

void TTamaWindow::WindowReady() { current = this; }

void TTamaWindow::WindowGone() {
  // A window leaving late must not unregister its successor.
  if (current == this) current = nullptr;
}

TTamaWindow::~TTamaWindow() { WindowGone(); }

TTamaWindow* TamaWindowGet() { return current; }

void TamaGridDisp() {
  if (TTamaWindow* w = TamaWindowGet()) w->Rebuild();
}
