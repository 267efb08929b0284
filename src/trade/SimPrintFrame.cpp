/*
 * Draws ruled lines and right-aligned figures on a print canvas: the start position is worked out
 * from the character count, then the text is cut into pieces and each is placed at a fixed pitch.
 */
#include "trade/SimPrintFrame.h"

#include "platform/CodePage.h"
#include "util/TextAdm.h"

namespace simprint {

namespace {
// Both lengths are in millimetres and are added before conversion, at 25.4 mm to the inch.
int MmToDots(const platform::Canvas& c, float a, float b) { return Trunc(c.PixelsPerInch() * (a + b) / 25.4); }

void NextChar(std::string& text, std::string& piece) {
  text = Trim(text);
  piece.clear();
  if (text.empty()) return;
  const unsigned char b = static_cast<unsigned char>(text[0]);
  size_t n = 1;
  if ((b >= '0' && b <= '9') || b == '-' || b == ',' || b == '.') n = 1;
  else if (b >= 0x80) {  // one character of several bytes
    n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  } else {  // a single-byte character goes with the character after it
    n = 1;
    if (text.size() > 1) {
      const unsigned char b2 = static_cast<unsigned char>(text[1]);
      n += b2 < 0x80 ? 1 : b2 >= 0xF0 ? 4 : b2 >= 0xE0 ? 3 : 2;
    }
  }
  // A multi-byte character cut short at the end of the text must not run past it.
  if (n > text.size()) n = text.size();
  piece = Trim(text.substr(0, n));
  text = Trim(text.substr(n));
}
}  // namespace

void Line(platform::Canvas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

void Digits(platform::Canvas& c, const std::string& figure, int xRight, int y, int size) {
  std::string text = Trim(figure);
  // A zero xRight or y means nothing is drawn.
  if (text.empty() || xRight == 0 || y == 0) return;
  c.SetFontColor(platform::clBlack);
  c.SetFontSize(size);
  const float pitch = static_cast<float>(-Trunc(c.FontHeight() * 0.6));
  int n = 0;
  for (char ch : text)
    if (ch == ',') ++n;
  if (text.find('.') != std::string::npos) ++n;
  const int len = static_cast<int>(platform::SjisLength(text));
  // Commas and the point take half a pitch: "1,234" has len 5 and n 1, so it starts four pitches
  // plus 1.5 mm left of xRight.
  int x = Trunc(xRight - (len - n - 1) * pitch - (n + 1) * pitch * 0.5 - MmToDots(c, 0, 1.5f));
  std::string piece;
  while (!text.empty()) {
    NextChar(text, piece);
    c.TextOut(x, y, piece);
    x = (piece == "," || piece == ".") ? Trunc(x + pitch * 0.5) : Trunc(x + pitch);
  }
}

bool IsFigure(const std::string& cell) {
  // Separators are dropped first, so a date such as 2024/05/01 also counts, as 20240501.
  const std::string t = Trim(DelSubStr(DelSubStr(DelSubStr(cell, ","), "."), "/"));
  int32_t v = 0;
  return !t.empty() && TryStrToInt(t, v);
}

}  // namespace simprint
