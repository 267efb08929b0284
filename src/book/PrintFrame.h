#pragma once
// Ruled tables drawn straight onto a printer canvas: lines, millimetres to
// dots, and figures laid out piece by piece so that the figures of a column
// end at the same x in a proportional font. Every position is an integer
// count of printer dots, (0, 0) the top left of the printable area; every
// real that becomes a position is cut toward zero, never rounded.
//
// Two printers share these: the position book print and the results-book
// prints. They differ in two points only (PrintFrameKind): whether "/" counts
// as a narrow piece in a figure, and how the font colour is handled.
#include <cstdint>
#include <string>

#include "platform/Canvas.h"

enum class PrintFrameKind {
  Book,     // "/" counts once as a narrow piece; a colour given is put back after the figure
  Results,  // "/" is not counted; the font colour is always set and stays
};

// The face every table print uses (the canvas substitutes an installed font).
inline constexpr const char* kPrintFrameFont = "HG正楷書体-PRO";

// Cut toward zero, as every print position is.
inline int PrintTrunc(double v) { return static_cast<int>(v); }
// A layout offset of k grid pixels at print scale s: Trunc(k × s) dots.
inline int PrintOffset(double k, float s) { return PrintTrunc(k * static_cast<double>(s)); }

// A straight line with the canvas's current pen from (x1, y1) to (x2, y2).
void PrintFrameLine(platform::Canvas& c, int x1, int y1, int x2, int y2);

// a + b millimetres in dots at `ppi` dots per inch: Trunc(ppi × (a + b) ÷ 25.4).
int PrintMmToDots(int ppi, float a, float b);
// The same at the canvas's own resolution.
int PrintFrameMmToDots(const platform::Canvas& c, float a, float b);

// Takes the next print piece off the front of `text` (trimmed first): a digit,
// "-", "," or "." alone; a double-byte character alone; any other character
// together with the one after it. Both texts are trimmed afterwards; an empty
// text gives an empty piece.
void PrintFrameNextChar(std::string& text, std::string& piece);

// Draws a figure as the grid shows it ("1,234", "-12.5", "05/03/18") piece by
// piece. align 1: right-aligned against xRight (the last piece ends half a
// pitch plus 1.5 mm left of it); any other value: left-aligned from xRight.
// colour 0 keeps black (see PrintFrameKind); pitch 0 derives it from the font
// (60 % of the character height); size is the font size in points, left set
// on the canvas. Nothing is drawn (and the font is untouched) for an empty
// text, xRight 0 or y 0.
void PrintFrameDigits(platform::Canvas& c, PrintFrameKind kind, const std::string& text, int xRight, int y,
                      int align, platform::Color colour, float pitch, int size);

// True for a cell that prints as a figure: without "," "." "/" and trimmed,
// an integer.
bool PrintFrameIsFigure(const std::string& cell);

// Line pitch H and rule offset m of a table: a row whose text tops at y fills
// the band y − m .. y − m + H, its rules drawn at y − m.
struct PrintRowBand {
  int H = 0;
  int m = 0;
};
