/*
 * Paints a title-screen decoration from a fixed table instead of loading an image file. A name
 * picks a table row, and the row's size, emoji, caption and sky colour drive one pass: background
 * first, then the glyphs, then the caption over both. Nothing is cached here, so each call paints
 * again; TVelmoraForm calls it while building its labels and keeps the pixmaps.
 */
#include "frame/ui/SeasonPictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

namespace {

struct PictureDef {
  const char* name;
  const char* glyphs;  // emoji, drawn side by side
  // Becomes the pixmap size in pixels, which the title screen gives the label and restores when it
  // shows the picture with autoSize.
  int width, height;   // natural size
  const char* caption; // text under the glyphs (may be empty)
  unsigned sky;        // background 0xRRGGBB, 0 = transparent
};

// Sizes fit the title screen at the default window size (1024 x 748): the
// spring pair ends above its caption, the December picture leaves room for
// the pair-trading label at its right before "ベルモラ工房" and ends high
// enough for that label to stay above the title.
const PictureDef kPictures[] = {
    {"ImageKadomatsuLeft", "🎍", 120, 160, "", 0},
    {"ImageKadomatsuRight", "🎍", 120, 160, "", 0},
    {"ImageUsagi", "🐇", 160, 160, "", 0},
    {"ImageNewYear", "🌅", 400, 220, "謹賀新年", 0xFFF4E0},
    {"ImageMurooji", "⛩️❄️", 240, 170, "冬の山寺", 0xE8F0FF},
    {"ImageMameMaki", "👹", 210, 200, "鬼は外　福は内", 0},
    {"ImageKenkokuKinen", "🎌", 120, 215, "建国記念の日", 0},
    {"ImageValentine1", "💝", 226, 226, "", 0},
    {"ImageValentine2", "🍫", 169, 129, "", 0},
    {"ImageValentine3", "💕", 265, 160, "Happy Valentine", 0},
    {"ImageHinamaturi", "🎎", 240, 170, "ひなまつり", 0xFFE8F0},
    {"ImageMomo", "🌸🌸", 240, 200, "桃の花", 0},
    {"ImageSyunbunnohi", "🌷🌱", 220, 110, "春分の日", 0},
    {"ImageSunBun", "☀️", 110, 70, "", 0},
    {"ImageFuji", "🗻", 300, 250, "", 0xDDEEFF},
    {"ImageSyowanohi", "🌿", 200, 150, "", 0},
    {"ImageKoinobori", "🎏", 220, 180, "こどもの日", 0xDDEEFF},
    {"ImageSyoka", "🍃🌿", 220, 150, "初夏", 0},
    {"ImageOze", "🌼🌾", 240, 160, "尾瀬の春", 0xE8FFE8},
    {"ImageJune", "☔🐌", 230, 160, "梅雨", 0xE8F0F8},
    {"ImageHanabi", "🎆🎇", 260, 170, "", 0x202040},
    {"ImageTomato", "🍅", 170, 170, "夏野菜", 0},
    {"ImageTaki", "🏞️", 220, 210, "", 0xE0F4FF},
    {"ImageOniyuri", "🌺", 170, 170, "鬼百合", 0},
    {"ImageTsukimi", "🎑", 200, 180, "お月見", 0x203050},
    {"ImageKuri", "🌰", 160, 150, "実りの秋", 0},
    {"ImageBansuu", "🍁🍂", 220, 150, "晩秋", 0},
    {"ImageC11", "🚂", 200, 150, "", 0xF0F0F0},
    {"ImageNoel", "🎄", 240, 230, "", 0},
    {"ImageKutsushita", "🧦", 110, 110, "", 0},
};

QFont EmojiFont(int pixels) {
  QFont f("Noto Color Emoji");
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

QPixmap SeasonPicture(const std::string& name) {
  for (const PictureDef& s : kPictures) {
    if (name != s.name) continue;
    QPixmap pm(s.width, s.height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QString caption = QString::fromUtf8(s.caption);
    // The caption band takes a sixth of the height but at least 18 px: 36 for a height of 220.
    // Without a caption the glyphs get the full height.
    int captionH = caption.isEmpty() ? 0 : std::max(18, s.height / 6);
    if (s.sky) {
      QColor sky((s.sky >> 16) & 0xFF, (s.sky >> 8) & 0xFF, s.sky & 0xFF);
      QLinearGradient g(0, 0, 0, s.height);
      g.setColorAt(0, sky);
      // A dark sky such as 0x202040 (lightness 48) fades to a lighter shade of itself, a pale one
      // to white.
      g.setColorAt(1, sky.lightness() < 100 ? sky.lighter(160) : QColor(Qt::white));
      QPainterPath path;
      path.addRoundedRect(QRectF(1, 1, s.width - 2, s.height - 2), 12, 12);
      p.fillPath(path, g);
    }
    QRect glyphArea(0, 0, s.width, s.height - captionH);
    QString glyphs = QString::fromUtf8(s.glyphs);
    // Counts emoji, not UTF-16 units: a surrogate pair counts once by its high half, and variation
    // selectors are skipped, so "⛩️❄️" gives 2.
    int count = 0;
    for (auto it = glyphs.cbegin(); it != glyphs.cend(); ++it)
      if (it->isHighSurrogate() || (it->unicode() >= 0x2600 && it->unicode() < 0x2800)) ++count;
    count = std::max(count, 1);
    // The tighter of height and width wins: ImageMurooji has a 240 x 142 area and two glyphs, so
    // min(113, 96) = 96 px.
    int px = std::min(glyphArea.height() * 8 / 10, glyphArea.width() * 8 / (10 * count));
    p.setFont(EmojiFont(std::max(px, 8)));
    p.drawText(glyphArea, Qt::AlignCenter, glyphs);
    if (!caption.isEmpty()) {
      QFont cf("IPAPMincho");
      cf.setBold(true);
      // Starts at 80% of the band and shrinks until the text leaves 8 px of the width free,
      // stopping at 8 px even if it is still too wide.
      int cpx = captionH * 8 / 10;
      cf.setPixelSize(cpx);
      while (cpx > 8 && QFontMetrics(cf).horizontalAdvance(caption) > s.width - 8) cf.setPixelSize(--cpx);
      p.setFont(cf);
      // Only the sky's blue byte decides: below 0x80 the text is white, otherwise, or with no sky,
      // dark red.
      p.setPen(s.sky && (s.sky & 0xFF) < 0x80 ? QColor(Qt::white) : QColor(0x80, 0x20, 0x20));
      p.drawText(QRect(0, s.height - captionH - 4, s.width, captionH), Qt::AlignCenter, caption);
    }
    p.end();
    return pm;
  }
  return QPixmap();
}
