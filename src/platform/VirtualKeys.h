#pragma once
// Virtual-key codes and the shift-state byte handed to key and mouse handlers.
// Codes are those of the JP106 keyboard layout the program was made for.
#include <cstdint>

namespace platform {

// Shift-state bits.
constexpr uint8_t ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14;
constexpr int VK_KANA = 0x15, VK_KANJI = 0x19;
constexpr int VK_ESCAPE = 0x1B, VK_CONVERT = 0x1C, VK_NONCONVERT = 0x1D;
constexpr int VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
constexpr int VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
constexpr int VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;  // .. VK_F24 = 0x87
constexpr int VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
              VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
constexpr int VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF;
// OEM keys, JP106 legends (unshifted / shifted).
constexpr int VK_OEM_1 = 0xBA;       // 186  :  *
constexpr int VK_OEM_PLUS = 0xBB;    // 187  ;  +
constexpr int VK_OEM_COMMA = 0xBC;   // 188  ,  <
constexpr int VK_OEM_MINUS = 0xBD;   // 189  -  =
constexpr int VK_OEM_PERIOD = 0xBE;  // 190  .  >
constexpr int VK_OEM_2 = 0xBF;       // 191  /  ?
constexpr int VK_OEM_3 = 0xC0;       // 192  @  `
constexpr int VK_OEM_4 = 0xDB;       // 219  [  {
constexpr int VK_OEM_5 = 0xDC;       // 220  yen  |
constexpr int VK_OEM_6 = 0xDD;       // 221  ]  }
constexpr int VK_OEM_7 = 0xDE;       // 222  ^  ~
constexpr int VK_OEM_102 = 0xE2;     // 226  backslash  _
constexpr int VK_PROCESSKEY = 0xE5;  // 229  key taken by the input method
constexpr int VK_OEM_ATTN = 0xF0;    // 240  英数 (caps)
constexpr int VK_OEM_COPY = 0xF2;    // 242  カタカナ/ひらがな
constexpr int VK_OEM_AUTO = 0xF3;    // 243  半角/全角
constexpr int VK_OEM_ENLW = 0xF4;    // 244  半角/全角

// A long run stops when Esc or Pause is pressed in its window: key handlers
// pass every key-down here; it clears RunFlag for those two keys and tells
// whether it did.
bool RunFlagKeyCheck(int vk);

}  // namespace platform
