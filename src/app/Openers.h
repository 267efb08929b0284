#pragma once
// What becomes of the opener tags when a window goes.
#include "app/Kinds.h"

// A window the user closed is nobody's opener any more: every opener tag that
// names it is cleared, so the windows it opened go back to what is still on
// the screen (or the title screen) instead of bringing it back.
void OpenerGone(OpenerTag who);
