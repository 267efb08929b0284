#pragma once
// Hints of the items of a menu bar. Qt shows a menu item's hint (its tool
// tip) in a drop-down menu that asks for it, but a menu bar shows none for
// its own items. Installed once for the application, this shows the hint of
// the menu-bar item the pointer rests on, in every menu bar of the program,
// beside the item; an item without a hint of its own shows nothing.
class QAction;
class QString;

namespace platform {

void InstallMenuBarHints();
// The hint an item was given, empty when it has none (Qt's tool tip falls
// back on the item's caption).
QString MenuItemHint(const QAction* item);

}  // namespace platform
