#pragma once
// A write that ends in the book (an entry stored, a pair posting, a delete,
// a merge, an import, the year's close, the book window's save) goes only
// while the book's file is still what this program read or last wrote
// (platform/KnownFiles.h). Refused so, nothing is written and what was
// typed or posted stays in memory; the windows tell the user, naming the
// book's file, and ask whether to read the book again (book/ui/TamaRereadAsk.h).
#include "platform/Status.h"

// Whether the file of the book in memory changed since it was read or this
// program last wrote it (came, went, was replaced or written by another).
bool TamaBookFileChanged();
// Whether `refused` is a write refused because the book's file changed
// since it was read, and the file is still changed.
bool TamaChangedRefusal(const platform::Status& refused);
