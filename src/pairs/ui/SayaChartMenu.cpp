/*
 * Turns the core's menu table into Qt menus and actions in one pass, and records each action in
 * the caller's map under its component name. A click goes back to the core by that name. The link
 * installed by SayaChartMenuLinkInstall reads captions through a lookup the window supplies, so
 * the core needs no Qt type to ask for one.
 */
#include "pairs/ui/SayaChartMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "pairs/SayaMenu.h"
#include "platform/ui/DialogAsker.h"

void SayaChartMenuBuild(QMenuBar* bar, std::map<std::string, QAction*>& items) {
  std::map<std::string, QMenu*> menus;
  for (const SayaMenuItem& r : SayaChartMenuItems()) {
    const std::string name = r.name;
    const QString caption = QString::fromUtf8(r.caption);
    QAction* a = nullptr;
    // A submenu's row must come before the rows naming it as parent: menus[...] yields null for a
    // name not entered yet.
    QWidget* owner = *r.parent ? static_cast<QWidget*>(menus[r.parent]) : static_cast<QWidget*>(bar);
    if (SayaMenuIsSubmenu(name)) {
      QMenu* m = *r.parent ? menus[r.parent]->addMenu(caption) : bar->addMenu(caption);
      m->setObjectName(QString::fromUtf8(r.name));
      menus[name] = m;
      a = m->menuAction();
    } else {
      a = new QAction(caption, owner);
      owner->addAction(a);
      // the window's keys reach the canvas first (SayaMenuKeyRun); the items show them
      if (*r.shortcut) a->setShortcut(QKeySequence(QString::fromUtf8(r.shortcut)));
      a->setShortcutContext(Qt::WidgetShortcut);
      QObject::connect(a, &QAction::triggered, bar, [name] { SayaMenuItemRun(name); });
    }
    a->setObjectName(QString::fromUtf8(r.name));
    a->setVisible(r.visible);
    items[name] = a;
  }
}

void SayaChartMenuLinkInstall(std::function<QAction*(const std::string& name)> item) {
  // Static, so that the address handed to the core stays valid after this returns.
  static platform::DialogAsker asker;
  SayaCommandAskerSet(&asker);
  SayaMenuLink.MenuCaption = [item = std::move(item)](const std::string& name) -> std::string {
    QAction* a = item ? item(name) : nullptr;
    return a ? a->text().toStdString() : std::string();
  };
}
