#pragma once
// Chart commands of the keys, the key map and the menu: display-preset steps,
// the trade-line mode, the what-if direction, the 5-day QVZ line switches,
// the QVZ signal lists, and the window's print and category items.
#include <string>

void DisplayPresetNext();
void DisplayPresetPrev();
// Steps the trade lines: off, solid, dotted, order lines, what-if lines; the
// mode's text in `text`. Not saved.
void TradeLineModeStep(std::string& text);
void WhatIfDirectionFlip();
void Day5QvzLineToggle();
void Day5QvzToggle();
void QvzSignalListCycle();
// Menu "連続印刷中断": the continuous print stops and the print settings open.
void AbortPrintClick();
// Menu "銘柄区分": a leg's results book, else the category read-in of the list window.
void MeigaraListKubunClick();
