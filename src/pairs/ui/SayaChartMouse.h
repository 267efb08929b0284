#pragma once
// The spread chart window's mouse: the canvas's press, move and release
// handed to the core (pairs/SayaMouse.h), a left press and release on the
// chart made a click, and the pointer link (moves the pointer and follows
// with a move there, so the read-out keeps up where the platform cannot
// warp the pointer).
class TSayaChartForm;

void SayaChartMouseHook(TSayaChartForm& form);
