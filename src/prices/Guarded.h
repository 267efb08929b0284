#pragma once
// Runs a window command: an error inside it ends that command with its
// message, and the program and the window go on.
#include <exception>

#include "platform/Dialogs.h"

template <typename F>
void Guarded(F&& run) {
  try {
    run();
  } catch (const std::exception& ex) {
    platform::ShowWarning(ex.what());
  } catch (...) {
    platform::ShowWarning("処理中にエラーが発生しました。");
  }
}

// Guarded for a restore run from a destructor: its error is reported and
// never leaves, so a restore while an error unwinds cannot end the program.
template <typename F>
void GuardedRestore(F&& run) noexcept {
  try {
    Guarded(run);
  } catch (...) {
  }
}
