#pragma once
// The small values shared by the dialog service and the Asker: which button
// answered, and where on the screen a message is placed.

namespace platform {

enum class DialogResult { Yes, No, Cancel, Ok, Abort };

struct DialogPos { int x = -1, y = -1; };  // -1: centred

}  // namespace platform
