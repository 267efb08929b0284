#pragma once
// Qt key events to the virtual-key codes and shift-state byte of VirtualKeys.h, and back.
#include <QEvent>
#include <QKeyEvent>
#include <Qt>
#include <cstdint>
#include <memory>

class QMenuBar;
class QString;

namespace platform {

// 0 when the key has no code.
int QtKeyToVk(const QKeyEvent& e);
int QtKeyToVk(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode = 0);
uint8_t ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton);
int MouseButtonBit(Qt::MouseButton b);  // ssLeft / ssRight / ssMiddle, 0 otherwise

// A key event that maps back to vk with the given shift state (for tests and
// on-screen key buttons). type is QEvent::KeyPress or QEvent::KeyRelease.
std::unique_ptr<QKeyEvent> VkToQKeyEvent(int vk, uint8_t shift, QEvent::Type type = QEvent::KeyPress);

// The function key a menu caption starts with ("F8…", "Ｆ8…", "F10…",
// "Ｆ１１…"; a leading "Esc" or blanks are not skipped): VK_F1..VK_F12, 0 when none.
int CaptionFunctionKey(const QString& caption);
// Runs the shown and enabled item of the bar (or of its menus' first items)
// whose caption names function key `vk`; false when there is none.
bool TriggerCaptionKey(const QMenuBar* bar, int vk);

}  // namespace platform
