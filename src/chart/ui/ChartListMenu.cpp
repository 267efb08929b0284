#include "chart/ui/ChartListMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "chart/ChartKey.h"
#include "chart/ChartKeyTable.h"
#include "chart/ui/Dremalt.h"
#include "app/ListMenuItem.h"
#include "app/Navigator.h"

void ChartListMenusBuild(TDremaltForm& form) {
  // The lists hand the menus over; without them the window has none.
  const auto tops = nav::Ask(nav::ListTopMenus);
  const auto items = nav::Ask(nav::ListMenuItems);
  if (!tops || !items) return;
  QMenuBar* bar = form.ChartMenu;
  std::map<std::string, QMenu*> menus;
  for (QMenu* m : bar->findChildren<QMenu*>()) menus[m->objectName().toStdString()] = m;
  // Top menus the window does not have yet: "List" first, the others before the plain items.
  QAction* firstItem = bar->actions().isEmpty() ? nullptr : bar->actions().front();
  QAction* plainItems = form.MenuItem("MemoShow");
  for (const auto& [name, caption] : *tops) {
    if (menus.count(name)) continue;
    auto* m = new QMenu(QString::fromStdString(caption), bar);
    m->setObjectName(QString::fromStdString(name));
    bar->insertMenu(name == "MeigaraSentaku" ? firstItem : plainItems, m);
    form.RegisterItem(name, m->menuAction());
    menus[name] = m;
  }
  for (const ListMenuItem& item : *items) {
    QMenu* parent = menus.count(item.parent) ? menus[item.parent] : nullptr;
    if (!parent) continue;
    if (item.submenu) {
      QMenu* sub = parent->addMenu(QString::fromStdString(item.caption));
      sub->setObjectName(QString::fromStdString(item.name));
      form.RegisterItem(item.name, sub->menuAction());
      menus[item.name] = sub;
      continue;
    }
    QAction* a = item.name.empty() ? nullptr : form.MenuItem(item.name);
    if (!a) {
      a = parent->addAction(QString::fromStdString(item.caption));
      a->setObjectName(QString::fromStdString(item.name));
      a->setVisible(item.visible);
      if (!item.name.empty()) form.RegisterItem(item.name, a);
    }
    if (!item.command) continue;
    QObject::connect(a, &QAction::triggered, &form, [command = item.command] {
      ChartCommandDo([&command] {
        command();
        return platform::Status();
      });
    });
  }
  for (const auto& [name, caption] : nav::Ask(nav::ListMenuGroupCaptions).value_or(std::vector<std::pair<std::string, std::string>>{}))
    if (QAction* a = form.MenuItem(name)) a->setText(QString::fromStdString(caption));
}

void ChartMenuKeysApply(TDremaltForm& form) {
  for (const ChartMenuKey& k : ChartMenuKeys()) {
    QAction* a = form.MenuItem(k.item);
    if (!a) continue;
    const QKeySequence key = QKeySequence::fromString(QString::fromUtf8(k.key));
    if (a->isVisible()) {
      a->setShortcut(key);
      continue;
    }
    auto* held = new QAction(&form);
    held->setObjectName(QString::fromUtf8(k.item) + "Key");
    held->setShortcut(key);
    form.addAction(held);
    QObject::connect(held, &QAction::triggered, a, &QAction::trigger);
  }
}
