#pragma once
// Keys stay with the control that asked for them.
//
// While a pop-up is open (a drop-down list, a date picker's calendar, a
// menu), every key is the pop-up's: it moves, picks or closes, and does
// nothing else. A pop-up that closes on a key leaves the rest of that key to
// the window below it: a drop-down list closes on the first sign of Return
// and the press itself follows, a list or calendar closed by Esc or Return
// leaves the release. The gate takes these left-overs, and the repeats of a
// key held down after its pop-up closed, before any control of the window
// sees them, so they reach no control, key table or menu shortcut.
//
// A box typed into keeps what typing needs (BoxTypingKey).
//
// Every key handling of a window (a key preview, an event filter taking
// keys, a key table, the watch for a run's Esc) asks KeyForWindow first and
// leaves alone a key it refuses.
class QEvent;
class QObject;

namespace platform {

// Whether the window of `watched` may act on this key event (a press, a
// release or the shortcut check before a press): false for a key sent to a
// pop-up (still open or closing on it), for any key while a pop-up is open,
// for the left-overs of a key a pop-up had, and for a typing key of a box
// typed into. True for every other event.
bool KeyForWindow(const QObject* watched, const QEvent* event);

// Puts the gate on the application, once; every application object of the
// program has it from its start.
void InstallKeyGate();

}  // namespace platform
