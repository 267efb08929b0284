#pragma once
// Canvas over QPainter. By default it draws into its own RGB32 back buffer
// (a QImage); it can also wrap any paint device, a printer for example.
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QVector>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Canvas.h"

class QPaintDevice;

namespace platform {

QColor ToQColor(Color c);               // system colours resolved
Color FromQColor(const QColor& c);      // 0x00BBGGRR

// Installed family for a font name the settings and windows use (ゴシック, 明朝
// and a few Latin names map to the IPA fonts); installed names pass through.
QString SubstituteFontFamily(const std::string& name);
// A widget font by the canvas's height rule: height < 0 character height in pixels,
// height > 0 cell height, 0 the default size.
QFont MakeQFont(const std::string& name, int height, bool bold = false);

class QtCanvas : public Canvas {
 public:
  // Back buffer of w x h pixels, filled with background.
  QtCanvas(int w, int h, Color background = clWhite);
  // Draws on a device the caller keeps alive (a printer page, a widget, a picture).
  // Devices other than images cannot do the inverting pen modes; print such
  // drawings into a back buffer at the printer's resolution and draw the image.
  explicit QtCanvas(QPaintDevice* device);
  // Draws with a painter the caller has begun and keeps alive.
  explicit QtCanvas(QPainter* painter);
  ~QtCanvas() override;
  QtCanvas(const QtCanvas&) = delete;
  QtCanvas& operator=(const QtCanvas&) = delete;

  // Back buffer only: new size; the old picture is kept at the top left and
  // the rest is filled with the background colour.
  void Resize(int w, int h);
  // Back buffer only: the resolution font sizes in points refer to (default 96).
  void SetPixelsPerInch(int ppi);
  Color Background() const { return background_; }
  void Clear();  // fill the whole surface with the background colour
  const QImage& Image() const { return image_; }
  QPainter& Painter() { return *painter_; }
  // Ends painting on a wrapped device (a printer page is complete then).
  void End();
  // Called after every drawing operation with the area it changed, an empty
  // rectangle when it may have changed anything (the widget schedules a repaint).
  void SetChangedCallback(std::function<void(const QRect&)> cb) { changed_ = std::move(cb); }

  // pen
  void SetPenColor(Color c) override { penColor_ = c; }
  void SetPenWidth(int w) override { penWidth_ = w < 1 ? 1 : w; }
  void SetPenStyle(PenStyle s) override { penStyle_ = s; }
  void SetPenMode(PenMode m) override { penMode_ = m; }
  Color PenColor() const override { return penColor_; }
  int PenWidth() const override { return penWidth_; }
  PenStyle GetPenStyle() const override { return penStyle_; }
  PenMode GetPenMode() const override { return penMode_; }
  // brush
  void SetBrushColor(Color c) override { brushColor_ = c; }
  void SetBrushStyle(BrushStyle s) override { brushStyle_ = s; }
  Color BrushColor() const override { return brushColor_; }
  BrushStyle GetBrushStyle() const override { return brushStyle_; }
  // font
  void SetFontName(const std::string& name) override;
  void SetFontSize(int points) override;
  void SetFontHeight(int height) override;
  void SetFontColor(Color c) override { fontColor_ = c; }
  void SetFontBold(bool bold) override;
  Color FontColor() const override { return fontColor_; }
  std::string FontName() const override { return fontName_; }
  int FontSize() const override;
  int FontHeight() const override { return fontHeight_; }
  bool FontBold() const override { return fontBold_; }
  int PixelsPerInch() const override { return ppi_; }

  void MoveTo(int x, int y) override { pos_ = {x, y}; }
  void LineTo(int x, int y) override;
  Point PenPos() const override { return pos_; }
  void SetPixel(int x, int y, Color c) override;
  Color GetPixel(int x, int y) const override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void FillRect(const Rect& r) override;
  void FrameRect(const Rect& r) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Polygon(const std::vector<Point>& pts) override;
  void Polyline(const std::vector<Point>& pts) override;

  void TextOut(int x, int y, const std::string& utf8) override;
  int TextWidth(const std::string& utf8) override;
  int TextHeight(const std::string& utf8) override;

  int Width() const override;
  int Height() const override;
  void SetClip(const Rect& r) override;
  void ClearClip() override;

 private:
  void Begin();
  void ApplyFont();
  void ApplyMode();                     // composition mode of the pen mode
  void ApplyPenAndBrush();              // ApplyMode, then the pen and brush for filled shapes
  void PenLine(int x1, int y1, int x2, int y2);  // last pixel excluded
  void Changed(const QRect& area = QRect()) {
    if (changed_) changed_(area);
  }

  QImage image_;
  bool ownsImage_ = false;
  QPaintDevice* device_ = nullptr;
  std::unique_ptr<QPainter> ownPainter_;
  QPainter* painter_ = nullptr;
  QVector<QPoint> points_;  // scratch for thin lines and polylines
  bool gatherPoints_ = false;  // PenLine adds its thin line's pixels to points_ and draws nothing
  // A polyline of a wide pen as one stroke; false (nothing drawn) when a
  // point lies far outside the surface.
  bool WidePolyline(const std::vector<Point>& pts);
  // The image's pixels where points may be written straight (setting the
  // clipped area), else nullptr; and points of a one-pixel pen drawn.
  QRgb* OwnPixels(QRect& area);
  void DrawPoints(const QVector<QPoint>& pts, const QColor& col);
  // The pixels about a point that a pen of the width covers with a round end.
  static const std::vector<QPoint>& PenDisc(int width);
  QVector<QPoint> discPoints_;  // scratch for the discs at a wide polyline's vertices
  // Ellipses into the canvas's own image: the pixels of an ellipse of one
  // size, pen and brush, drawn once by the painter into a stamp and then
  // written wherever one is asked for (the point-and-figure columns draw the
  // same small circle hundreds of times a redraw). False: draw it with the painter.
  bool EllipseStamped(int x1, int y1, int x2, int y2);
  struct EllipseStamp {
    std::vector<QPoint> at;  // offsets from the ellipse's top left
    std::vector<QRgb> rgb;
  };
  std::map<std::tuple<int, int, Color, int, int, Color, int>, EllipseStamp> ellipseStamps_;
  std::function<void(const QRect&)> changed_;
  Color background_ = clWhite;
  int ppi_ = 96;

  Color penColor_ = clBlack;
  int penWidth_ = 1;
  PenStyle penStyle_ = PenStyle::Solid;
  PenMode penMode_ = PenMode::Copy;
  Color brushColor_ = clWhite;
  BrushStyle brushStyle_ = BrushStyle::Solid;
  std::string fontName_ = "ＭＳ Ｐゴシック";
  int fontHeight_ = -12;
  bool fontBold_ = false;
  Color fontColor_ = clBlack;
  QFont qfont_;
  // Each font used, with its metrics on the painter's device and the
  // advances of the texts drawn with it (the chart sets its few fonts again
  // and writes the same captions and scale labels at every redraw, and
  // measuring a text costs as much as shaping it again).
  struct FontUse {
    QFont font;
    std::optional<QFontMetrics> metrics;
    const QPaintDevice* device = nullptr;
    std::unordered_map<std::string, int> advances;
    // rows an opaque text's glyphs reach above and below its line, kept as
    // the advances are (status lines are written again and again)
    std::unordered_map<std::string, std::pair<int, int>> inks;
  };
  std::map<std::tuple<std::string, int, bool>, FontUse> fonts_;
  FontUse* font_ = nullptr;
  const QFontMetrics& Metrics();
  int Advance(const std::string& utf8, const QString& text);
  std::pair<int, int> InkRows(const std::string& utf8, const QString& text);
  Point pos_;
  QRect clip_;  // empty: no clipping
};

}  // namespace platform
