#pragma once
// The table frame the results-book prints draw with: lines, and figures laid
// out piece by piece against a right edge (the results variant: "/" is not a
// narrow piece, the font colour is always set and stays).
#include <string>

#include "platform/Canvas.h"

namespace simprint {

inline constexpr const char* Font = "HG正楷書体-PRO";
inline int Trunc(double v) { return static_cast<int>(v); }

void Line(platform::Canvas& c, int x1, int y1, int x2, int y2);
// A figure right-aligned against xRight (align 1) in the given font size.
void Digits(platform::Canvas& c, const std::string& text, int xRight, int y, int size);
// A cell that prints as a figure.
bool IsFigure(const std::string& cell);

}  // namespace simprint
