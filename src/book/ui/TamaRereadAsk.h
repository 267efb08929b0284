#pragma once
// A write that ends in the book refused because the book's file changed
// since it was read (book/TamaReread.h) is told with the question to read
// the book again: はい reads it and shows it (what was typed given up),
// いいえ keeps the screen as it is. The pair windows reach it through
// nav::TamaReport.
#include <functional>
#include <string>

#include "platform/Status.h"

// Tells such a refusal with the question; `reread` reads the book and shows
// it (by default: the book read again, the book window drawn again). False,
// nothing told, for any other failure: the caller tells it as it tells
// failures.
bool TamaRereadOffered(const platform::Status& refused, const std::string& caption,
                       const std::function<void()>& reread = {});
// A window command's report of a write that ends in the book: true when it
// went; else the failure told, a refusal for a changed book with the
// question above.
bool TamaReport(const platform::Status& st, const std::string& caption);
// Registers nav::TamaReport.
void RegisterTamaRereadAsk();
