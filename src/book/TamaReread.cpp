#include "book/TamaReread.h"

#include <string>

#include "book/TamaState.h"
#include "platform/KnownFiles.h"

bool TamaBookFileChanged() {
  const std::string& book = TamaState.TamaLoadedPath;
  return !book.empty() && platform::KnownFileChanged(book);
}

bool TamaChangedRefusal(const platform::Status& refused) {
  if (refused || TamaState.TamaLoadedPath.empty()) return false;
  // the gate's own words name the file: the refusal is its, for this book
  const std::string gate = platform::KnownFileRefusal("", "").Message();
  return refused.Text().find(gate) != std::string::npos && TamaBookFileChanged();
}
