#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPen>
#include <QPolygon>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "platform/ui/QtCanvas.h"

namespace platform {

QColor ToQColor(Color c) {
  Color rgb = SystemColorToRgb(c);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

Color FromQColor(const QColor& c) {
  return static_cast<Color>(c.red()) | (static_cast<Color>(c.green()) << 8) |
         (static_cast<Color>(c.blue()) << 16);
}

namespace {

// Names with the ideographic space folded to an ASCII one and Latin letters lowered.
QString FoldName(const QString& s) {
  QString out;
  for (QChar ch : s) {
    if (ch == QChar(0x3000)) ch = QChar(' ');
    out += ch.toLower();
  }
  return out.simplified();
}

struct Substitute {
  const char* name;
  const char* family;
};

// Fonts the program names that this system does not have.
const Substitute kSubstitutes[] = {
    {"ＭＳ ゴシック", "IPAGothic"},        {"ms gothic", "IPAGothic"},
    {"ＭＳ ｺﾞｼｯｸ", "IPAGothic"},          {"osaka－等幅", "IPAGothic"},
    {"courier new", "IPAGothic"},          {"courier", "IPAGothic"},
    {"terminal", "IPAGothic"},             {"fixedsys", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},      {"ms pgothic", "IPAPGothic"},
    {"ms ui gothic", "IPAPGothic"},        {"メイリオ", "IPAPGothic"},
    {"meiryo", "IPAPGothic"},              {"meiryo ui", "IPAPGothic"},
    {"arial", "IPAPGothic"},               {"tahoma", "IPAPGothic"},
    {"verdana", "IPAPGothic"},             {"ms sans serif", "IPAPGothic"},
    {"system", "IPAPGothic"},              {"ＭＳ 明朝", "IPAMincho"},
    {"ms mincho", "IPAMincho"},            {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ms pmincho", "IPAPMincho"},          {"times new roman", "IPAPMincho"},
    {"century", "IPAPMincho"},             {"ms serif", "IPAPMincho"},
    {"hg正楷書体-pro", "IPAPMincho"},      {"hg正楷書体", "IPAPMincho"},
    {"有澤楷書 標準", "IPAPMincho"},        {"有澤楷書", "IPAPMincho"},
    {"hg教科書体", "IPAPMincho"},          {"hg行書体", "IPAPMincho"},
    {"hg明朝e", "IPAPMincho"},             {"hgp明朝e", "IPAPMincho"},
    {"hgゴシックm", "IPAGothic"},          {"hgpゴシックm", "IPAPGothic"},
    {"hg丸ｺﾞｼｯｸm-pro", "IPAPGothic"},     {"hg創英角ｺﾞｼｯｸub", "IPAPGothic"},
};

bool Installed(const QString& family) {
  static const QStringList families = QFontDatabase::families();
  for (const QString& f : families)
    if (f.compare(family, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString FallbackFamily() {
  for (const char* f : {"IPAPGothic", "IPAGothic", "DejaVu Sans"})
    if (Installed(QString::fromLatin1(f))) return QString::fromLatin1(f);
  return QString();
}

// Pixel size of a font for an old-style height value.
int PixelSizeFor(const QFont& base, int height) {
  if (height < 0) return -height;
  if (height == 0) return 12;
  QFont f(base);
  f.setPixelSize(100);
  QFontMetrics fm(f);
  int cell = fm.ascent() + fm.descent();
  if (cell <= 0) return height;
  return std::max(1, static_cast<int>(std::lround(height * 100.0 / cell)));
}

QPainter::CompositionMode ModeOf(PenMode m) {
  switch (m) {
    case PenMode::Not: return QPainter::RasterOp_NotDestination;
    case PenMode::Xor: return QPainter::RasterOp_SourceXorDestination;
    case PenMode::NotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case PenMode::MergePen: return QPainter::RasterOp_SourceOrDestination;
    case PenMode::MaskPen: return QPainter::RasterOp_SourceAndDestination;
    case PenMode::Copy: break;
  }
  return QPainter::CompositionMode_Source;
}

Qt::PenStyle QtStyleOf(PenStyle s) {
  switch (s) {
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
    case PenStyle::Solid: break;
  }
  return Qt::SolidLine;
}

// On/off run lengths in pixels of the styled thin pens.
const std::vector<int>& PatternOf(PenStyle s) {
  static const std::vector<int> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
      dashDotDot{9, 3, 3, 3, 3, 3};
  switch (s) {
    case PenStyle::Dash: return dash;
    case PenStyle::Dot: return dot;
    case PenStyle::DashDot: return dashDot;
    case PenStyle::DashDotDot: return dashDotDot;
    default: return solid;
  }
}

}  // namespace

QString SubstituteFontFamily(const std::string& name) {
  QString q = QString::fromStdString(name);
  QString folded = FoldName(q);
  for (const Substitute& s : kSubstitutes) {
    if (FoldName(QString::fromUtf8(s.name)) == folded) {
      QString fam = QString::fromLatin1(s.family);
      if (Installed(fam)) return fam;
      return FallbackFamily();
    }
  }
  if (!q.isEmpty() && Installed(q)) return q;
  return FallbackFamily();
}

QFont MakeQFont(const std::string& name, int height, bool bold) {
  QFont f(SubstituteFontFamily(name));
  f.setPixelSize(PixelSizeFor(f, height));
  f.setBold(bold);
  return f;
}

QtCanvas::QtCanvas(int w, int h, Color background) : background_(background) {
  ownsImage_ = true;
  image_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  image_.setDotsPerMeterX(3780);  // 96 ppi
  image_.setDotsPerMeterY(3780);
  image_.fill(ToQColor(background_));
  ppi_ = 96;
  Begin();
}

QtCanvas::QtCanvas(QPaintDevice* device) : device_(device) {
  ppi_ = device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
  fontHeight_ = -std::lround(9.0 * ppi_ / 72);
  Begin();
}

QtCanvas::QtCanvas(QPainter* painter) : device_(painter->device()), painter_(painter) {
  ppi_ = device_ && device_->logicalDpiY() > 0 ? device_->logicalDpiY() : 96;
  fontHeight_ = -std::lround(9.0 * ppi_ / 72);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  ApplyFont();
}

QtCanvas::~QtCanvas() { End(); }

void QtCanvas::Begin() {
  ownPainter_ = std::make_unique<QPainter>();
  painter_ = ownPainter_.get();
  if (ownsImage_)
    painter_->begin(&image_);
  else
    painter_->begin(device_);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  ApplyFont();
  if (!clip_.isEmpty()) painter_->setClipRect(clip_);
}

void QtCanvas::SetClip(const Rect& r) {
  clip_ = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  if (clip_.isEmpty()) clip_ = QRect(-2, -2, 1, 1);  // an empty area: nothing is drawn
  painter_->setClipRect(clip_);
}

void QtCanvas::ClearClip() {
  clip_ = QRect();
  painter_->setClipping(false);
}

void QtCanvas::End() {
  if (ownPainter_ && ownPainter_->isActive()) ownPainter_->end();
}

void QtCanvas::SetPixelsPerInch(int ppi) {
  if (!ownsImage_ || ppi <= 0) return;
  bool points = fontHeight_ < 0;
  int size = FontSize();
  End();
  int dpm = static_cast<int>(std::lround(ppi / 0.0254));
  image_.setDotsPerMeterX(dpm);
  image_.setDotsPerMeterY(dpm);
  ppi_ = ppi;
  Begin();
  if (points) SetFontSize(size);
}

void QtCanvas::Resize(int w, int h) {
  if (!ownsImage_) return;
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (w == image_.width() && h == image_.height()) return;
  End();
  QImage next(w, h, QImage::Format_RGB32);
  next.setDotsPerMeterX(image_.dotsPerMeterX());
  next.setDotsPerMeterY(image_.dotsPerMeterY());
  next.fill(ToQColor(background_));
  {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
  }
  image_ = next;
  Begin();
  Changed();
}

void QtCanvas::Clear() {
  ClearClip();
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(QRect(0, 0, Width(), Height()), ToQColor(background_));
  Changed();
}

int QtCanvas::Width() const { return ownsImage_ ? image_.width() : device_ ? device_->width() : 0; }
int QtCanvas::Height() const { return ownsImage_ ? image_.height() : device_ ? device_->height() : 0; }

// ---- font ----

void QtCanvas::ApplyFont() {
  auto [it, fresh] = fonts_.try_emplace(std::make_tuple(fontName_, fontHeight_, fontBold_));
  if (fresh) {
    QFont& f = it->second.font;
    f = QFont(SubstituteFontFamily(fontName_));
    f.setPixelSize(PixelSizeFor(f, fontHeight_));
    f.setBold(fontBold_);
    f.setStyleStrategy(QFont::PreferDefault);
  }
  font_ = &it->second;
  qfont_ = font_->font;
  if (painter_ && painter_->isActive()) painter_->setFont(qfont_);
}

const QFontMetrics& QtCanvas::Metrics() {
  if (!font_) ApplyFont();
  const QPaintDevice* device = painter_->device();
  if (!font_->metrics || font_->device != device) {
    font_->metrics.emplace(qfont_, const_cast<QPaintDevice*>(device));
    font_->device = device;
    font_->advances.clear();
    font_->inks.clear();
  }
  return *font_->metrics;
}

int QtCanvas::Advance(const std::string& utf8, const QString& text) {
  const QFontMetrics& fm = Metrics();
  auto& advances = font_->advances;
  if (const auto it = advances.find(utf8); it != advances.end()) return it->second;
  if (advances.size() >= 4096) advances.clear();
  const int w = fm.horizontalAdvance(text);
  advances.emplace(utf8, w);
  return w;
}

// The first and last pixel rows a text's glyphs cover, from the top of its
// line (a fallback font may reach below the primary font's height).
std::pair<int, int> QtCanvas::InkRows(const std::string& utf8, const QString& text) {
  const QFontMetrics& fm = Metrics();
  auto& inks = font_->inks;
  if (const auto it = inks.find(utf8); it != inks.end()) return it->second;
  if (inks.size() >= 4096) inks.clear();
  const QRect inked = fm.boundingRect(text).translated(0, fm.ascent());
  const std::pair<int, int> rows{inked.top(), inked.bottom()};
  inks.emplace(utf8, rows);
  return rows;
}

void QtCanvas::SetFontName(const std::string& name) {
  fontName_ = name;
  ApplyFont();
}

void QtCanvas::SetFontSize(int points) {
  fontHeight_ = -static_cast<int>(std::lround(points * static_cast<double>(ppi_) / 72.0));
  ApplyFont();
}

void QtCanvas::SetFontHeight(int height) {
  fontHeight_ = height;
  ApplyFont();
}

void QtCanvas::SetFontBold(bool bold) {
  fontBold_ = bold;
  ApplyFont();
}

int QtCanvas::FontSize() const {
  int px = fontHeight_ < 0 ? -fontHeight_ : PixelSizeFor(qfont_, fontHeight_);
  return static_cast<int>(std::lround(px * 72.0 / ppi_));
}

// ---- pixels and lines ----

void QtCanvas::ApplyMode() { painter_->setCompositionMode(ModeOf(penMode_)); }

void QtCanvas::ApplyPenAndBrush() {
  ApplyMode();
  if (penStyle_ == PenStyle::Clear)
    painter_->setPen(Qt::NoPen);
  else
    painter_->setPen(QPen(ToQColor(penColor_), penWidth_, penWidth_ > 1 ? Qt::SolidLine : QtStyleOf(penStyle_)));
  if (brushStyle_ == BrushStyle::Clear)
    painter_->setBrush(Qt::NoBrush);
  else
    painter_->setBrush(ToQColor(brushColor_));
}

QRgb* QtCanvas::OwnPixels(QRect& area) {
  // Copy mode into the canvas's own image, nothing else holding it and the
  // painter untransformed: a one-pixel pen's points are those pixels.
  if (!ownsImage_ || image_.format() != QImage::Format_RGB32 || !image_.isDetached() ||
      painter_->compositionMode() != QPainter::CompositionMode_Source || !painter_->transform().isIdentity())
    return nullptr;
  area = clip_.isEmpty() ? image_.rect() : (clip_ & image_.rect());
  return reinterpret_cast<QRgb*>(image_.bits());
}

void QtCanvas::DrawPoints(const QVector<QPoint>& pts, const QColor& col) {
  QRect area;
  if (QRgb* bits = OwnPixels(area)) {
    const qsizetype stride = image_.bytesPerLine() / qsizetype(sizeof(QRgb));
    const QRgb v = col.rgb();
    for (const QPoint& p : pts)
      if (area.contains(p)) bits[p.y() * stride + p.x()] = v;
    return;
  }
  painter_->setPen(QPen(col, 1));
  painter_->setBrush(Qt::NoBrush);
  painter_->drawPoints(pts.constData(), static_cast<int>(pts.size()));
}

void QtCanvas::SetPixel(int x, int y, Color c) {
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  QRect area;
  if (QRgb* bits = OwnPixels(area)) {
    if (area.contains(x, y)) bits[y * (image_.bytesPerLine() / qsizetype(sizeof(QRgb))) + x] = ToQColor(c).rgb();
  } else {
    painter_->fillRect(QRect(x, y, 1, 1), ToQColor(c));
  }
  Changed();
}

Color QtCanvas::GetPixel(int x, int y) const {
  if (!ownsImage_ || x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return clInvalid;
  QRgb p = image_.pixel(x, y);
  return static_cast<Color>(qRed(p)) | (static_cast<Color>(qGreen(p)) << 8) |
         (static_cast<Color>(qBlue(p)) << 16);
}

void QtCanvas::PenLine(int x1, int y1, int x2, int y2) {
  if (penStyle_ == PenStyle::Clear) return;
  if (x1 == x2 && y1 == y2) return;
  // A line reaching far outside the surface is cut to a box a little larger
  // than it, so that a damaged value cannot make it step through billions of
  // pixels; a pattern keeps its phase.
  int64_t skipped = 0;
  {
    const double m = 16 + penWidth_;
    const double left = -m, top = -m, right = Width() + m, bottom = Height() + m;
    auto inside = [&](int x, int y) { return x >= left && x <= right && y >= top && y <= bottom; };
    if (!inside(x1, y1) || !inside(x2, y2)) {
      const double dx = double(x2) - x1, dy = double(y2) - y1;
      double t0 = 0, t1 = 1;
      auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double r = q / p;
        if (p < 0) {
          if (r > t1) return false;
          t0 = std::max(t0, r);
        } else {
          if (r < t0) return false;
          t1 = std::min(t1, r);
        }
        return true;
      };
      if (!clip(-dx, x1 - left) || !clip(dx, right - x1) || !clip(-dy, y1 - top) || !clip(dy, bottom - y1)) return;
      const double steps = std::max(std::fabs(dx), std::fabs(dy));
      skipped = static_cast<int64_t>(t0 * steps);
      const int nx1 = static_cast<int>(std::lround(x1 + t0 * dx)), ny1 = static_cast<int>(std::lround(y1 + t0 * dy));
      const int nx2 = static_cast<int>(std::lround(x1 + t1 * dx)), ny2 = static_cast<int>(std::lround(y1 + t1 * dy));
      x1 = nx1;
      y1 = ny1;
      x2 = nx2;
      y2 = ny2;
      if (x1 == x2 && y1 == y2) return;
    }
  }
  QColor col = ToQColor(penColor_);
  ApplyMode();
  if (penWidth_ == 2 && penMode_ == PenMode::Copy && (x1 == x2 || y1 == y2)) {
    // A two-pixel pen with round ends along an axis covers the rectangle from
    // a pixel before the lower end to the higher end, a pixel either side
    // of the line: filled as that rectangle, without the stroker.
    const QRect r = x1 == x2 ? QRect(x1 - 1, std::min(y1, y2) - 1, 2, std::abs(y2 - y1) + 2)
                             : QRect(std::min(x1, x2) - 1, y1 - 1, std::abs(x2 - x1) + 2, 2);
    painter_->fillRect(r, col);
    return;
  }
  if (penWidth_ > 1) {
    // Wide pens are solid with round ends, so that joined segments show no gaps.
    QPen pen(col, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_->setPen(pen);
    painter_->drawLine(x1, y1, x2, y2);
    return;
  }
  const std::vector<int>& pattern = PatternOf(penStyle_);
  if (pattern.empty() && (x1 == x2 || y1 == y2)) {
    // straight runs as one rectangle
    QRect r = x1 == x2 ? (y2 > y1 ? QRect(x1, y1, 1, y2 - y1) : QRect(x1, y2 + 1, 1, y1 - y2))
                       : (x2 > x1 ? QRect(x1, y1, x2 - x1, 1) : QRect(x2 + 1, y1, x1 - x2, 1));
    painter_->fillRect(r, col);
    return;
  }
  // Bresenham from (x1, y1) up to but not including (x2, y2).
  if (!gatherPoints_) points_.clear();
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx - dy;
  int x = x1, y = y1;
  size_t seg = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  if (!pattern.empty() && skipped > 0) {
    int64_t period = 0;
    for (int p : pattern) period += p;
    for (int64_t k = skipped % period; k > 0; --k) {
      if (--left == 0) {
        seg = (seg + 1) % pattern.size();
        left = pattern[seg];
      }
    }
  }
  while (x != x2 || y != y2) {
    bool on = pattern.empty() || seg % 2 == 0;
    if (on) points_.append(QPoint(x, y));
    if (!pattern.empty() && --left == 0) {
      seg = (seg + 1) % pattern.size();
      left = pattern[seg];
    }
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  if (points_.isEmpty() || gatherPoints_) return;
  DrawPoints(points_, col);
}

void QtCanvas::LineTo(int x, int y) {
  PenLine(pos_.x, pos_.y, x, y);
  pos_ = {x, y};
  Changed();
}

void QtCanvas::Polyline(const std::vector<Point>& pts) {
  if (pts.size() < 2 || penStyle_ == PenStyle::Clear) return;
  if (penMode_ == PenMode::Copy && penWidth_ > 1 && WidePolyline(pts)) {
    Changed();
    return;
  }
  // Segment by segment, each without its last pixel. In copy mode the thin
  // solid segments' pixels go out in one call.
  gatherPoints_ = penMode_ == PenMode::Copy && penWidth_ <= 1 && PatternOf(penStyle_).empty();
  points_.clear();
  for (size_t i = 1; i < pts.size(); ++i) PenLine(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
  if (gatherPoints_ && !points_.isEmpty()) {
    ApplyMode();
    DrawPoints(points_, ToQColor(penColor_));
  }
  gatherPoints_ = false;
  Changed();
}

bool QtCanvas::WidePolyline(const std::vector<Point>& pts) {
  // One stroke with round joins and ends covers the pixels the segments
  // with round ends cover one by one (the same disc at every vertex), in
  // one pass of the rasterizer. Points far outside the surface take the
  // segments, which cut such lines first; repeated points add nothing.
  const int m = 16 + penWidth_;
  QVector<QPoint>& path = points_;
  path.clear();
  for (const Point& p : pts) {
    if (p.x < -m || p.y < -m || p.x > Width() + m || p.y > Height() + m) return false;
    if (path.isEmpty() || path.back() != QPoint(p.x, p.y)) path.append(QPoint(p.x, p.y));
  }
  if (path.size() < 2) return true;
  ApplyMode();
  // Round joins are the bevelled ones with the pen's disc at the vertex (the
  // bevel lies inside the disc): the stroker's arcs cost a third of the
  // stroke, the disc's few pixels next to nothing.
  const QColor col = ToQColor(penColor_);
  painter_->setPen(QPen(col, penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
  painter_->drawPolyline(path.constData(), static_cast<int>(path.size()));
  if (path.size() > 2) {
    const std::vector<QPoint>& disc = PenDisc(penWidth_);
    discPoints_.clear();
    for (qsizetype i = 1; i + 1 < path.size(); ++i)
      for (const QPoint& o : disc) discPoints_.append(path[i] + o);
    DrawPoints(discPoints_, col);
  }
  return true;
}

const std::vector<QPoint>& QtCanvas::PenDisc(int width) {
  // The pixels a wide pen's round end covers about its point, as Qt draws a
  // point with that pen.
  static std::map<int, std::vector<QPoint>> discs;
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  auto it = discs.find(width);
  if (it != discs.end()) return it->second;
  const int c = width + 4;
  QImage scratch(2 * c, 2 * c, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  {
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPoint(c, c);
  }
  std::vector<QPoint> disc;
  for (int y = 0; y < 2 * c; ++y)
    for (int x = 0; x < 2 * c; ++x)
      if (scratch.pixel(x, y) != QColor(Qt::white).rgb()) disc.push_back(QPoint(x - c, y - c));
  return discs.emplace(width, std::move(disc)).first->second;
}

// ---- shapes ----

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ApplyMode();
  QColor brush = ToQColor(brushColor_);
  bool fill = brushStyle_ != BrushStyle::Clear;
  if (penStyle_ == PenStyle::Clear) {
    // no outline: the filled area is one pixel smaller
    if (fill && x2 - x1 > 1 && y2 - y1 > 1) painter_->fillRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), brush);
    Changed();
    return;
  }
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  // Outline ring centred on the one-pixel border [x1, x2) x [y1, y2), drawn as
  // four bands that do not overlap, so the inverting modes stay reversible.
  int w = penWidth_;
  int lo = (w - 1) / 2, hi = w - 1 - lo;
  int ox1 = x1 - lo, oy1 = y1 - lo, ox2 = x2 - 1 + hi, oy2 = y2 - 1 + hi;  // inclusive outer
  int ix1 = x1 + 1 + hi, iy1 = y1 + 1 + hi, ix2 = x2 - 2 - lo, iy2 = y2 - 2 - lo;  // inclusive inner
  if (fill && ix1 <= ix2 && iy1 <= iy2) painter_->fillRect(QRect(ix1, iy1, ix2 - ix1 + 1, iy2 - iy1 + 1), brush);
  QColor pen = ToQColor(penColor_);
  if (penStyle_ != PenStyle::Solid && w == 1) {
    PenLine(x1, y1, x2 - 1, y1);
    PenLine(x2 - 1, y1, x2 - 1, y2 - 1);
    PenLine(x2 - 1, y2 - 1, x1, y2 - 1);
    PenLine(x1, y2 - 1, x1, y1);
    Changed();
    return;
  }
  if (ix1 > ix2 || iy1 > iy2) {
    painter_->fillRect(QRect(ox1, oy1, ox2 - ox1 + 1, oy2 - oy1 + 1), pen);
  } else {
    painter_->fillRect(QRect(ox1, oy1, ox2 - ox1 + 1, iy1 - oy1), pen);          // top
    painter_->fillRect(QRect(ox1, iy2 + 1, ox2 - ox1 + 1, oy2 - iy2), pen);      // bottom
    painter_->fillRect(QRect(ox1, iy1, ix1 - ox1, iy2 - iy1 + 1), pen);          // left
    painter_->fillRect(QRect(ix2 + 1, iy1, ox2 - ix2, iy2 - iy1 + 1), pen);      // right
  }
  Changed();
}

void QtCanvas::FillRect(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
  painter_->fillRect(area, ToQColor(brushColor_));
  Changed(area);
}

void QtCanvas::FrameRect(const Rect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  QColor c = ToQColor(brushColor_);
  int w = r.right - r.left, h = r.bottom - r.top;
  painter_->fillRect(QRect(r.left, r.top, w, 1), c);
  if (h > 1) painter_->fillRect(QRect(r.left, r.bottom - 1, w, 1), c);
  if (h > 2) {
    painter_->fillRect(QRect(r.left, r.top + 1, 1, h - 2), c);
    if (w > 1) painter_->fillRect(QRect(r.right - 1, r.top + 1, 1, h - 2), c);
  }
  Changed();
}

void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  ApplyPenAndBrush();
  if (!EllipseStamped(x1, y1, x2, y2))
    // centres of the border pixels: the outline stays inside [x1, x2) x [y1, y2)
    painter_->drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
  Changed();
}

bool QtCanvas::EllipseStamped(int x1, int y1, int x2, int y2) {
  const int w = x2 - x1, h = y2 - y1;
  QRect area;
  // thin pens only: a wide pen's stroke does not move with the shape pixel for pixel
  QRgb* bits = w <= 64 && h <= 64 && (penWidth_ <= 1 || penStyle_ == PenStyle::Clear) && !painter_->testRenderHint(QPainter::Antialiasing) ? OwnPixels(area) : nullptr;
  // only where the whole ellipse with its pen lies inside the drawn area: the
  // painter cuts a shape that crosses an edge before it rasterizes it
  const int m = 2 + penWidth_;
  if (!bits || !area.contains(QRect(x1 - m, y1 - m, w + 2 * m, h + 2 * m))) return false;
  const bool pen = penStyle_ != PenStyle::Clear, brush = brushStyle_ != BrushStyle::Clear;
  const auto key = std::make_tuple(w, h, pen ? penColor_ : Color(0), pen ? penWidth_ : 0,
                                   pen ? static_cast<int>(penStyle_) : -1, brush ? brushColor_ : Color(0),
                                   brush ? static_cast<int>(brushStyle_) : -1);
  auto it = ellipseStamps_.find(key);
  if (it == ellipseStamps_.end()) {
    if (ellipseStamps_.size() >= 64) ellipseStamps_.clear();
    // The painter draws the ellipse into a transparent image with the
    // canvas's pen, brush and hints, moved by whole pixels: the same pixels,
    // moved, as it draws on the canvas.
    const int pad = 2 + penWidth_;
    QImage img(w + 2 * pad, h + 2 * pad, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      p.setRenderHints(painter_->renderHints());
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.setPen(painter_->pen());
      p.setBrush(painter_->brush());
      p.drawEllipse(QRectF(pad + 0.5, pad + 0.5, w - 1, h - 1));
    }
    EllipseStamp s;
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if (qAlpha(row[x]) != 0) {
          s.at.emplace_back(x - pad, y - pad);
          s.rgb.push_back(row[x] | 0xFF000000u);
        }
    }
    it = ellipseStamps_.emplace(key, std::move(s)).first;
  }
  const qsizetype stride = image_.bytesPerLine() / qsizetype(sizeof(QRgb));
  const EllipseStamp& s = it->second;
  for (size_t k = 0; k < s.at.size(); ++k) {
    const int x = x1 + s.at[k].x(), y = y1 + s.at[k].y();
    if (area.contains(x, y)) bits[y * stride + x] = s.rgb[k];
  }
  return true;
}

void QtCanvas::Polygon(const std::vector<Point>& pts) {
  if (pts.size() < 2) return;
  QPolygon poly;
  for (const Point& p : pts) poly << QPoint(p.x, p.y);
  ApplyPenAndBrush();
  painter_->drawPolygon(poly);
  Changed();
}

// ---- text ----

void QtCanvas::TextOut(int x, int y, const std::string& utf8) {
  QString s = QString::fromStdString(utf8);
  const int w = Advance(utf8, s);
  const QFontMetrics& fm = Metrics();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  QRect box(x, y, w, fm.height());
  // An opaque text's ground also lies under whatever its glyphs reach below
  // or above the line (a fallback font's deeper descent): written again at
  // its place, the text covers its earlier self whole.
  if (brushStyle_ != BrushStyle::Clear) {
    const auto [inkTop, inkBottom] = InkRows(utf8, s);
    box.setTop(std::min(box.top(), y + inkTop));
    box.setBottom(std::max(box.bottom(), y + inkBottom));
    painter_->fillRect(box, ToQColor(brushColor_));
  }
  painter_->setFont(qfont_);
  painter_->setPen(ToQColor(fontColor_));
  painter_->drawText(QPoint(x, y + fm.ascent()), s);
  pos_ = {x + w, y};
  // Glyphs may reach a little beyond their advance (italics, overhangs).
  const int slack = fm.height() / 2 + 2;
  Changed(box.adjusted(-slack, -2, slack, 2));
}

int QtCanvas::TextWidth(const std::string& utf8) { return Advance(utf8, QString::fromStdString(utf8)); }

int QtCanvas::TextHeight(const std::string&) { return Metrics().height(); }

}  // namespace platform
