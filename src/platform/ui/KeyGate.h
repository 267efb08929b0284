#pragma once
// Keys stay with the control that asked for them.
//
// While a pop-up is open (a drop-down list, a date picker's calendar, a
// menu), every key is the pop-up's: it moves, picks or closes, and does
// nothing else. A pop-up that closes on a key leaves the rest of that key to
// the window below it: a drop-down list closes on Return or Esc already at
// the shortcut check before the press, so the press (or, for Esc, the
// window's menu shortcut) would follow there; a list, calendar or menu
// closed by a key leaves its release. The gate takes these left-overs, and
// the repeats of a key held down after its pop-up closed, before any control
// of the window sees them: they reach no control, key table or menu shortcut.
//
// A box typed into keeps what typing needs (BoxTypingKey).
//
// The key handling that sees keys before the gate does (a key preview, an
// event filter that takes keys from a window's controls, the watch for a
// run's Esc) asks KeyForWindow first and leaves alone a key it refuses; a
// key table in keyPressEvent and the menu shortcuts see only what the gate
// let through.
class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace platform {

// Whether the window of `watched` may act on this key event (a press, a
// release or the shortcut check before a press): false for a key sent to a
// pop-up (still open or closing on it), for any key while a pop-up is open,
// for the left-overs of a key a pop-up had, and for a typing key of a box
// typed into. True for every other event.
bool KeyForWindow(const QObject* watched, const QEvent* event);

// Whether a box typed into (a line edit that is not read-only, other than
// the text of a spin box or date picker) keeps this key for its typing:
// digits and signs, the caret and deletion keys, and the standard edit
// shortcuts (select all, copy, cut, paste, undo, redo).
bool BoxTypingKey(const QWidget* control, const QKeyEvent& key);

// Whether the event is one of a date picker's own steps (the wheel, the
// arrow and page keys): a window whose dates reach a file only when the
// user picks one takes these away from its pickers.
bool DatePickerStep(const QEvent* event);

// Puts the gate on the application, once; every application object of the
// program has it from its start.
void InstallKeyGate();

}  // namespace platform
