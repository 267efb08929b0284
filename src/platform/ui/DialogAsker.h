#pragma once
// The Asker a window gives its commands: the questions and messages in the
// program's dialogs (scripted in tests). It is the dialog service's asker;
// windows name it by this name.
#include "platform/ServiceAsker.h"

namespace platform {

using DialogAsker = ServiceAsker;

}  // namespace platform
