#pragma once

namespace platform {

// Sets the allocator up for this program's work, once at start: the large
// buffers of a save or a whole-list run (files of some megabytes read, held
// and journalled on every run) are taken from and given back to the heap,
// which keeps freed memory for the next run, instead of being mapped fresh
// from the system and faulted in page by page each time.
void AllocatorSetUp();

}  // namespace platform
