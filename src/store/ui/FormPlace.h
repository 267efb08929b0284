#pragma once
// A window's place kept under a key of the window-position file: taken and
// put back by the same rule (platform::KeptBounds and platform::PlaceKept),
// so that a window opened and closed again opens where it was left.
#include <QRect>
#include <string>

#include "platform/Status.h"

class QWidget;

// The window's bounds stored under `key`.
platform::Status FormPlaceSave(const std::string& key, const QWidget* window);
// The bounds stored under `key` into `bounds` (left as given for a key met
// the first time, which is stored with them); true when the key was stored.
platform::Result<bool> FormPlaceLoad(const std::string& key, QRect& bounds);
