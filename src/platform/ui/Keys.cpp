/*
 * Translates key input between Qt's key codes and Windows virtual-key codes with a shift-state
 * byte, and runs menu bar entries whose captions start with a function key. QtKeyToVk and
 * VkToQKeyEvent read the same two constant tables in opposite directions, trying ranges and
 * special cases first, so row order and branch order both matter. ShiftStateOf packs modifiers
 * into the bits that VkToQKeyEvent unpacks. TriggerCaptionKey relies on CaptionFunctionKey to turn
 * each caption into a code it can compare. Nothing is kept between calls.
 */
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include "platform/ui/Keys.h"
#include "platform/VirtualKeys.h"

namespace platform {
namespace {

// X keycode of the ろ key (backslash / underscore) on a JP106 keyboard;
// the yen key gives the same backslash symbol with another code.
constexpr quint32 kRoKeyScanCode = 97;

struct NamedKey {
  int qt;
  int vk;
};

// Several Qt keys may share one code, and the reverse search takes the first row that fits. So
// VK_TAB becomes Key_Tab rather than Key_Backtab, and VK_RETURN becomes Key_Return rather than
// Key_Enter; keep the preferred key first when adding rows.
const NamedKey kNamed[] = {
    {Qt::Key_Escape, VK_ESCAPE},         {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},           {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Return, VK_RETURN},         {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Insert, VK_INSERT},         {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Pause, VK_PAUSE},           {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_SysReq, VK_SNAPSHOT},       {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Home, VK_HOME},             {Qt::Key_End, VK_END},
    {Qt::Key_Left, VK_LEFT},             {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},           {Qt::Key_Down, VK_DOWN},
    {Qt::Key_PageUp, VK_PRIOR},          {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_Shift, VK_SHIFT},           {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},              {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Meta, VK_LWIN},             {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},          {Qt::Key_Menu, VK_APPS},
    {Qt::Key_CapsLock, VK_CAPITAL},      {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},     {Qt::Key_Space, VK_SPACE},
    {Qt::Key_Help, VK_HELP},             {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},   {Qt::Key_Kanji, VK_KANJI},
    {Qt::Key_Zenkaku_Hankaku, VK_OEM_ENLW}, {Qt::Key_Zenkaku, VK_OEM_ENLW},
    {Qt::Key_Hankaku, VK_OEM_AUTO},      {Qt::Key_Hiragana_Katakana, VK_OEM_COPY},
    {Qt::Key_Hiragana, VK_OEM_COPY},     {Qt::Key_Katakana, VK_OEM_COPY},
    {Qt::Key_Eisu_toggle, VK_OEM_ATTN},  {Qt::Key_Kana_Lock, VK_KANA},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE}, {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
};

// Printable keys by the character they give on a JP106 keyboard; shifted
// tells that the character needs Shift there.
struct CharKey {
  int qt;
  int vk;
  // Ignored by QtKeyToVk, since the character alone identifies the key; VkToQKeyEvent needs it to
  // choose between the two characters of one key, such as ':' and '*' on VK_OEM_1.
  bool shifted;
};

const CharKey kChars[] = {
    {Qt::Key_Exclam, '1', true},        {Qt::Key_QuoteDbl, '2', true},
    {Qt::Key_NumberSign, '3', true},    {Qt::Key_Dollar, '4', true},
    {Qt::Key_Percent, '5', true},       {Qt::Key_Ampersand, '6', true},
    {Qt::Key_Apostrophe, '7', true},    {Qt::Key_ParenLeft, '8', true},
    {Qt::Key_ParenRight, '9', true},
    {Qt::Key_Colon, VK_OEM_1, false},   {Qt::Key_Asterisk, VK_OEM_1, true},
    {Qt::Key_Semicolon, VK_OEM_PLUS, false}, {Qt::Key_Plus, VK_OEM_PLUS, true},
    {Qt::Key_Comma, VK_OEM_COMMA, false}, {Qt::Key_Less, VK_OEM_COMMA, true},
    {Qt::Key_Minus, VK_OEM_MINUS, false}, {Qt::Key_Equal, VK_OEM_MINUS, true},
    {Qt::Key_Period, VK_OEM_PERIOD, false}, {Qt::Key_Greater, VK_OEM_PERIOD, true},
    {Qt::Key_Slash, VK_OEM_2, false},   {Qt::Key_Question, VK_OEM_2, true},
    {Qt::Key_At, VK_OEM_3, false},      {Qt::Key_QuoteLeft, VK_OEM_3, true},
    {Qt::Key_BracketLeft, VK_OEM_4, false}, {Qt::Key_BraceLeft, VK_OEM_4, true},
    {Qt::Key_yen, VK_OEM_5, false},     {Qt::Key_Backslash, VK_OEM_5, false},
    {Qt::Key_Bar, VK_OEM_5, true},
    {Qt::Key_BracketRight, VK_OEM_6, false}, {Qt::Key_BraceRight, VK_OEM_6, true},
    {Qt::Key_AsciiCircum, VK_OEM_7, false}, {Qt::Key_AsciiTilde, VK_OEM_7, true},
    {Qt::Key_Underscore, VK_OEM_102, true},
};

}  // namespace

// Returns 0 for a key found in no range or table.
int QtKeyToVk(int key, Qt::KeyboardModifiers mods, quint32 scanCode) {
  // The keypad test comes first because the same Qt digits and signs also occur on the main keys:
  // Key_5 gives VK_NUMPAD0 + 5 here but '5' below. Other keypad keys, such as Enter or the arrows,
  // fall through to the tables.
  if (mods & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period: return VK_DECIMAL;
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same codes
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  // Must precede the kChars search, whose Key_Backslash row would turn the ろ key into VK_OEM_5.
  if (key == Qt::Key_Backslash && scanCode == kRoKeyScanCode) return VK_OEM_102;
  for (const NamedKey& k : kNamed)
    if (k.qt == key) return k.vk;
  for (const CharKey& k : kChars)
    if (k.qt == key) return k.vk;
  return 0;
}

int QtKeyToVk(const QKeyEvent& e) { return QtKeyToVk(e.key(), e.modifiers(), e.nativeScanCode()); }

// Modifiers and mouse buttons share one byte; the Meta key and other buttons leave no bit.
uint8_t ShiftStateOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  uint8_t s = 0;
  if (mods & Qt::ShiftModifier) s |= ssShift;
  if (mods & Qt::AltModifier) s |= ssAlt;
  if (mods & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

int MouseButtonBit(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return ssLeft;
    case Qt::RightButton: return ssRight;
    case Qt::MiddleButton: return ssMiddle;
    default: return 0;
  }
}

// Builds a key event that QtKeyToVk can read back. Mouse bits in the shift byte are ignored, and a
// code that matches nothing still yields an event, with key 0. Text is filled for letters, keypad
// digits and unshifted digits; other keys carry none.
std::unique_ptr<QKeyEvent> VkToQKeyEvent(int vk, uint8_t shift, QEvent::Type type) {
  Qt::KeyboardModifiers mods;
  if (shift & ssShift) mods |= Qt::ShiftModifier;
  if (shift & ssAlt) mods |= Qt::AltModifier;
  if (shift & ssCtrl) mods |= Qt::ControlModifier;
  bool sh = shift & ssShift;
  int key = 0;
  quint32 scan = 0;
  QString text;
  if ((vk >= 'A' && vk <= 'Z')) {
    key = vk;
    // Adding 32 gives the lower-case letter: 'A' is 65, 'a' is 97.
    text = QString(QChar(sh ? vk : vk + 32));
  } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
    key = Qt::Key_0 + (vk - VK_NUMPAD0);
    mods |= Qt::KeypadModifier;
    text = QString(QChar('0' + vk - VK_NUMPAD0));
  } else if (vk >= VK_MULTIPLY && vk <= VK_DIVIDE && vk != VK_SEPARATOR) {
    // Indexed by distance from VK_MULTIPLY, so VK_SUBTRACT takes entry 3. The 0 holds the place of
    // VK_SEPARATOR, which the condition above keeps out.
    static const int pad[] = {Qt::Key_Asterisk, Qt::Key_Plus, 0, Qt::Key_Minus, Qt::Key_Period, Qt::Key_Slash};
    key = pad[vk - VK_MULTIPLY];
    mods |= Qt::KeypadModifier;
  } else if (vk >= VK_F1 && vk <= VK_F1 + 23) {
    key = Qt::Key_F1 + (vk - VK_F1);
  } else if (vk == VK_OEM_102) {
    key = sh ? Qt::Key_Underscore : Qt::Key_Backslash;
    // Without this scan code, an unshifted backslash would read back as VK_OEM_5, the yen key's
    // code.
    scan = kRoKeyScanCode;
  } else if (vk >= '0' && vk <= '9' && !sh) {
    key = vk;
    text = QString(QChar(vk));
  } else {
    // The Shift state must match as well: '1' with Shift finds Key_Exclam. Unshifted VK_OEM_5
    // becomes Key_yen.
    for (const CharKey& k : kChars)
      if (k.vk == vk && k.shifted == sh && k.qt != Qt::Key_Backslash) {
        key = k.qt;
        break;
      }
    if (key == 0 && vk == '0') key = Qt::Key_0;  // Shift+0 gives no character
    // Named keys have no shifted form, so Shift stays in the modifiers alone: VK_TAB with Shift is
    // sent as Key_Tab.
    if (key == 0)
      for (const NamedKey& k : kNamed)
        if (k.vk == vk) {
          key = k.qt;
          break;
        }
  }
  return std::make_unique<QKeyEvent>(type, key, mods, scan, 0, 0, text);
}

// Gives the code of the function key a caption starts with, or 0: "F12 x" reads 1, then 12, and
// returns VK_F1 + 11.
int CaptionFunctionKey(const QString& caption) {
  const QString t = caption.trimmed();
  if (t.isEmpty() || (t[0] != QChar('F') && t[0] != QChar(0xFF26))) return 0;  // F or Ｆ
  int n = 0, digits = 0;
  // A break skips the increments, so digits counts just the digits accepted. "File" stops at 'i'
  // with none and is rejected below.
  for (int i = 1; i < t.size() && digits < 2; ++i, ++digits) {
    const ushort c = t[i].unicode();
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 0xFF10 && c <= 0xFF19) d = c - 0xFF10;  // full-width digits
    if (d < 0) break;
    n = n * 10 + d;
  }
  if (digits == 0 || n < 1 || n > 12) return 0;
  return VK_F1 + n - 1;
}

// Returns whether an action was triggered. The range test also keeps out 0, which would otherwise
// equal the result for every caption without a function key.
bool TriggerCaptionKey(const QMenuBar* bar, int vk) {
  if (!bar || vk < VK_F1 || vk > VK_F12) return false;
  for (QAction* a : bar->actions()) {
    // Hidden or disabled entries are passed over, so a later entry with the same key can still
    // answer.
    if (!a->isVisible() || !a->isEnabled()) continue;
    if (CaptionFunctionKey(a->text()) == vk) {
      if (QMenu* m = a->menu()) {
        // a menu named by the key runs its first item that is there to run
        for (QAction* item : m->actions())
          if (item->isVisible() && item->isEnabled() && !item->isSeparator() && !item->menu()) {
            item->trigger();
            return true;
          }
        // The first matching menu decides: when it has nothing to run, later entries are not tried
        // and the key counts as unused.
        return false;
      }
      a->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace platform
