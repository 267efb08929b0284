// The asker of the running command (declared in Asker.h). It sits above the
// service asker it falls back to, so the Asker interface stays free of the
// dialog service.
#include "platform/Asker.h"
#include "platform/ServiceAsker.h"

namespace platform {

namespace {
thread_local Asker* inPlace = nullptr;
}  // namespace

Asker& CommandAsker() { return inPlace ? *inPlace : TheServiceAsker(); }

AskerInPlace::AskerInPlace(Asker& ask) : previous_(inPlace) { inPlace = &ask; }

AskerInPlace::~AskerInPlace() { inPlace = previous_; }

}  // namespace platform
