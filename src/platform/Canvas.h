#pragma once
// Immediate-mode drawing surface. Colours are 0x00BBGGRR; system colours are
// 0x80000000 | index and map to fixed RGB values (SystemColorToRgb).
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using Color = uint32_t;

constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
// System colours (index into the fixed table).
constexpr Color clScrollBar = 0x80000000, clBackground = 0x80000001, clMenu = 0x80000004,
                clWindow = 0x80000005, clWindowText = 0x80000008, clBtnFace = 0x8000000F,
                clBtnShadow = 0x80000010, clGrayText = 0x80000011, clBtnText = 0x80000012,
                clHighlight = 0x8000000D, clHighlightText = 0x8000000E, clInfoBk = 0x80000018;

// Resolves a system colour to 0x00BBGGRR; other values pass through (top byte cleared).
Color SystemColorToRgb(Color c);

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class PenMode { Copy, Not, NotXor, Xor, MergePen, MaskPen };
enum class BrushStyle { Solid, Clear };

struct Point { int x = 0, y = 0; };
struct Rect { int left = 0, top = 0, right = 0, bottom = 0; };

class Canvas {
 public:
  virtual ~Canvas() = default;

  // pen
  virtual void SetPenColor(Color c) = 0;
  virtual void SetPenWidth(int w) = 0;
  virtual void SetPenStyle(PenStyle s) = 0;
  virtual void SetPenMode(PenMode m) = 0;
  virtual Color PenColor() const = 0;
  virtual int PenWidth() const = 0;
  virtual PenStyle GetPenStyle() const = 0;
  virtual PenMode GetPenMode() const = 0;
  // brush
  virtual void SetBrushColor(Color c) = 0;
  virtual void SetBrushStyle(BrushStyle s) = 0;
  virtual Color BrushColor() const = 0;
  virtual BrushStyle GetBrushStyle() const = 0;
  // font. The height value has two meanings by its sign: negative = character
  // height in pixels (what a size in points gives: -size * ppi / 72), positive =
  // cell height including the internal leading.
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontSize(int points) = 0;
  virtual void SetFontHeight(int height) = 0;
  virtual void SetFontColor(Color c) = 0;
  virtual void SetFontBold(bool bold) = 0;
  virtual Color FontColor() const = 0;
  virtual std::string FontName() const = 0;  // as set, before any substitution
  virtual int FontSize() const = 0;          // points
  virtual int FontHeight() const = 0;        // see above; negative after SetFontSize
  virtual bool FontBold() const = 0;
  virtual int PixelsPerInch() const = 0;     // of the device (96 for screen buffers)

  // lines: LineTo draws from the pen position and leaves out the last pixel,
  // so that lines drawn end to end meet without a doubled pixel.
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
  virtual Point PenPos() const = 0;
  virtual void SetPixel(int x, int y, Color c) = 0;
  // 0xFFFFFFFF outside the surface or on a device that cannot be read back.
  virtual Color GetPixel(int x, int y) const = 0;
  // shapes (right/bottom exclusive, outlined with the pen, filled with the brush)
  virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void FillRect(const Rect& r) = 0;  // brush only
  virtual void FrameRect(const Rect& r) = 0; // brush colour, 1 px
  virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
  virtual void Polygon(const std::vector<Point>& pts) = 0;
  virtual void Polyline(const std::vector<Point>& pts) = 0;

  // text: opaque background in the brush colour unless the brush is Clear
  virtual void TextOut(int x, int y, const std::string& utf8) = 0;
  virtual int TextWidth(const std::string& utf8) = 0;
  virtual int TextHeight(const std::string& utf8) = 0;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  Rect ClipRect() const { return Rect{0, 0, Width(), Height()}; }
  // Drawing is kept inside `r` (right/bottom exclusive) until ClearClip.
  // A surface that cannot clip draws everything.
  virtual void SetClip(const Rect& r) { (void)r; }
  virtual void ClearClip() {}
};

constexpr Color clInvalid = 0xFFFFFFFFu;

}  // namespace platform
