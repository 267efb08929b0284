#pragma once
// Small pieces the price windows share: date pickers that hold day numbers,
// and menu-bar items that carry their item names, by which commands find them.
#include <QDateEdit>
#include <QMenuBar>
#include <cstdint>

inline int32_t PickerDay(const QDateEdit* picker) {
  return static_cast<int32_t>(QDate(1899, 12, 30).daysTo(picker->date()));
}
inline void PickerSet(QDateEdit* picker, int32_t day) { picker->setDate(QDate(1899, 12, 30).addDays(day)); }

// An item of the menu bar with its component name; `handler` (a member of
// the form, or null) runs when it is chosen.
template <class Form>
QAction* MenuBarItem(Form* form, const char* name, const char* caption, void (Form::*handler)()) {
  QAction* a = form->menuBar()->addAction(QString::fromUtf8(caption));
  a->setObjectName(name);
  if (handler) QObject::connect(a, &QAction::triggered, form, handler);
  return a;
}
