/*
 * Turns millimetres into printer dots and lays figures out one piece at a time. PrintFrameDigits
 * first works out a starting x from the count of full and half-width pieces, then
 * PrintFrameNextChar takes pieces off a copy of the text until none is left. The two must agree on
 * which pieces are narrow, or right-aligned columns drift.
 */
#include "book/PrintFrame.h"

#include "platform/CodePage.h"
#include "util/TextAdm.h"

void PrintFrameLine(platform::Canvas& c, int x1, int y1, int x2, int y2) {
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

int PrintMmToDots(int ppi, float a, float b) {
  // Example: 300 dots per inch and 0 + 1.5 mm give 17.7, cut to 17.
  const float mm = a + b;
  return PrintTrunc(static_cast<double>(ppi) * static_cast<double>(mm) / 25.4);
}

int PrintFrameMmToDots(const platform::Canvas& c, float a, float b) { return PrintMmToDots(c.PixelsPerInch(), a, b); }

namespace {

// Length in UTF-8 bytes of the character at pos.
size_t CharLen(const std::string& s, size_t pos) {
  size_t len = 1;
  platform::SjisCharWidth(s, pos, &len);
  return len == 0 ? 1 : len;
}

bool Narrow(const std::string& piece) { return piece == "," || piece == "."; }

}  // namespace

void PrintFrameNextChar(std::string& text, std::string& piece) {
  text = Trim(text);
  piece.clear();
  if (text.empty()) return;
  const unsigned char first = static_cast<unsigned char>(text[0]);
  size_t take = 0;
  if ((first >= '0' && first <= '9') || first == '-' || first == ',' || first == '.') {
    take = 1;
  } else {
    size_t len = 0;
    const int width = platform::SjisCharWidth(text, 0, &len);
    // At least one byte is always taken, so the caller's loop over the text ends.
    if (len == 0) len = 1;
    take = len;
    // A single-byte character goes out together with the one after it.
    if (width < 2 && take < text.size()) take += CharLen(text, take);
  }
  piece = Trim(text.substr(0, take));
  text = Trim(text.substr(take));
}

void PrintFrameDigits(platform::Canvas& c, PrintFrameKind kind, const std::string& text, int xRight, int y,
                      int align, platform::Color colour, float pitch, int size) {
  if (text.empty() || xRight == 0 || y == 0) return;
  const platform::Color kept = c.FontColor();
  if (kind == PrintFrameKind::Results) c.SetFontColor(colour);
  else if (colour != 0) c.SetFontColor(colour);
  c.SetFontSize(size);
  // Read after SetFontSize because it depends on the size. A font height of -20 gives a pitch of
  // 12.
  if (pitch == 0) pitch = static_cast<float>(-PrintTrunc(c.FontHeight() * 0.6));
  int n = 0;
  for (char ch : text)
    if (ch == ',') ++n;
  if (text.find('.') != std::string::npos) ++n;
  if (kind == PrintFrameKind::Book && text.find('/') != std::string::npos) ++n;
  const double p = pitch;
  int x = xRight;
  if (align == 1) {
    const double length = static_cast<double>(platform::SjisLength(text));
    // Example: "1,234" at pitch 10 has n = 1, so x lies 3 × 10 + 2 × 5 = 40 dots, plus the 1.5 mm,
    // left of xRight.
    x = PrintTrunc(xRight - (length - n - 1) * p - (n + 1) * p * 0.5 - PrintFrameMmToDots(c, 0, 1.5f));
  }
  std::string rest = text, piece;
  for (;;) {
    PrintFrameNextChar(rest, piece);
    if (piece.empty()) break;
    c.TextOut(x, y, piece);
    x = PrintTrunc(x + (Narrow(piece) ? p * 0.5 : p));
  }
  if (kind == PrintFrameKind::Book && colour != 0) c.SetFontColor(kept);
}

bool PrintFrameIsFigure(const std::string& cell) { return IsNumeric(cell); }
