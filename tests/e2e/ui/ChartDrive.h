#pragma once
// Driving the chart window from a test as a user would: the posted events
// let through, a key typed on the chart, a menu item chosen.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <cstdint>

#include <gtest/gtest.h>

#include "chart/ui/Dremalt.h"
#include "platform/ui/Keys.h"

namespace velmora_test {

// Posted events and deferred deletes let through, three rounds (a window's
// way out may post another).
inline void Flush() {
  for (int k = 0; k < 3; ++k) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
}

// A key typed on the chart while another window may keep the keyboard.
inline void ChartKey(int vk, uint8_t shift = 0) {
  ASSERT_TRUE(DremaltForm);
  auto down = platform::VkToQKeyEvent(vk, shift, QEvent::KeyPress);
  QApplication::sendEvent(DremaltForm->Surface(), down.get());
  auto up = platform::VkToQKeyEvent(vk, shift, QEvent::KeyRelease);
  if (DremaltForm) QApplication::sendEvent(DremaltForm->Surface(), up.get());
  Flush();
}

// The chart's menu item `name` chosen.
inline void ChartItem(const char* name) {
  ASSERT_TRUE(DremaltForm);
  QAction* a = DremaltForm->MenuItem(name);
  ASSERT_TRUE(a) << name;
  a->trigger();
  Flush();
}

}  // namespace velmora_test
