/*
 * Merges the menus and items supplied by the list side into the chart's menu bar, then assigns the
 * shortcuts. Both steps find items by component name through the host, and new ones are registered
 * there. ChartListMenusBuild has to run before ChartMenuKeysApply, which skips names it cannot
 * find and reads each item's visibility at that moment.
 */
#include "chart/ui/ChartListMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <map>

#include "chart/ChartKey.h"
#include "chart/ChartKeyTable.h"
#include "app/ListMenuItem.h"
#include "app/Navigator.h"

void ChartListMenusBuild(const ChartMenuHost& host) {
  // The lists hand the menus over; without them the window has none.
  const auto tops = nav::Ask(nav::ListTopMenus);
  const auto items = nav::Ask(nav::ListMenuItems);
  if (!tops || !items) return;
  QMenuBar* bar = host.bar;
  std::map<std::string, QMenu*> menus;
  // Menus are indexed by object name, so items can be attached to menus the window built itself.
  for (QMenu* m : bar->findChildren<QMenu*>()) menus[m->objectName().toStdString()] = m;
  // Top menus the window does not have yet: "List" first, the others before the plain items.
  QAction* firstItem = bar->actions().isEmpty() ? nullptr : bar->actions().front();
  QAction* plainItems = host.item("MemoShow");
  for (const auto& [name, caption] : *tops) {
    if (menus.count(name)) continue;
    auto* m = new QMenu(QString::fromStdString(caption), bar);
    m->setObjectName(QString::fromStdString(name));
    bar->insertMenu(name == "MeigaraSentaku" ? firstItem : plainItems, m);
    host.registerItem(name, m->menuAction());
    menus[name] = m;
  }
  for (const ListMenuItem& item : *items) {
    // A submenu enters the index only when its own entry is reached, so it must come before its
    // items in the list; an item with an unknown parent is dropped.
    QMenu* parent = menus.count(item.parent) ? menus[item.parent] : nullptr;
    if (!parent) continue;
    if (item.submenu) {
      QMenu* sub = parent->addMenu(QString::fromStdString(item.caption));
      sub->setObjectName(QString::fromStdString(item.name));
      host.registerItem(item.name, sub->menuAction());
      menus[item.name] = sub;
      continue;
    }
    // An item the window already has keeps its place, caption and visibility and only gains the
    // command.
    QAction* a = item.name.empty() ? nullptr : host.item(item.name);
    if (!a) {
      a = parent->addAction(QString::fromStdString(item.caption));
      a->setObjectName(QString::fromStdString(item.name));
      a->setVisible(item.visible);
      if (!item.name.empty()) host.registerItem(item.name, a);
    }
    if (!item.command) continue;
    // The command is copied into the handler because the list is local to this function; the
    // window as context ends the connection when it is destroyed.
    QObject::connect(a, &QAction::triggered, &host.window, [command = item.command] {
      ChartCommandDo([&command] {
        command();
        return platform::Status();
      });
    });
  }
  // Captions are set last, when the items added above can be found too.
  for (const auto& [name, caption] : nav::Ask(nav::ListMenuGroupCaptions).value_or(std::vector<std::pair<std::string, std::string>>{}))
    if (QAction* a = host.item(name)) a->setText(QString::fromStdString(caption));
}

void ChartMenuKeysApply(const ChartMenuHost& host) {
  for (const ChartMenuKey& k : ChartMenuKeys()) {
    QAction* a = host.item(k.item);
    if (!a) continue;
    const QKeySequence key = QKeySequence::fromString(QString::fromUtf8(k.key));
    if (a->isVisible()) {
      a->setShortcut(key);
      continue;
    }
    // Qt does not fire the shortcut of an invisible action, so a separate action on the window
    // holds the key and triggers the hidden item.
    auto* held = new QAction(&host.window);
    held->setObjectName(QString::fromUtf8(k.item) + "Key");
    held->setShortcut(key);
    host.window.addAction(held);
    QObject::connect(held, &QAction::triggered, a, &QAction::trigger);
  }
}
