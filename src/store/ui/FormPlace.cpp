/*
 * Maps a window's rectangle to the height, width, left, top order of the position store and back;
 * a failed load leaves the caller's rectangle as it was.
 */
#include "store/ui/FormPlace.h"

#include <QWidget>

#include "platform/ui/WindowPlace.h"
#include "store/FormPosIO.h"

platform::Status FormPlaceSave(const std::string& key, const QWidget* window) {
  const QRect b = platform::KeptBounds(window);
  return FormPositionSave(key, b.height(), b.width(), b.x(), b.y());
}

platform::Result<bool> FormPlaceLoad(const std::string& key, QRect& bounds) {
  int32_t h = bounds.height(), w = bounds.width(), l = bounds.x(), t = bounds.y();
  platform::Result<bool> r = FormPositionLoad(key, h, w, l, t);
  if (r) bounds = QRect(l, t, w, h);
  return r;
}
