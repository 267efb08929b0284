/*
 * Turns a calendar date into a season window, shows that window's pictures and texts on the title
 * screen, and then moves two buttons away if a picture lies under them. The date goes through
 * DecodeDay and the span table to a SeasonWindow, which selects a case in SeasonDecorDisp.
 * Positions live in the DecoTarget, so later steps read back what earlier ones placed. That is why
 * the button step comes last, when the pictures and labels have their final boxes.
 */
#include "frame/TitleDeco.h"

#include <algorithm>
#include <vector>

#include "util/DateCalc.h"

namespace {

// Both ends are inclusive. A span must not run over the year end, because the start is compared
// with the end as plain month and day.
struct Span { int m1, d1, m2, d2; SeasonWindow w; };

// Tested in order; the first that holds the date decides.
const Span kSpans[] = {
    {1, 1, 1, 7, SeasonWindow::NewYear},     {1, 7, 1, 31, SeasonWindow::Murooji},
    {2, 1, 2, 4, SeasonWindow::MameMaki},    {2, 10, 2, 11, SeasonWindow::KenkokuKinen},
    {2, 12, 2, 14, SeasonWindow::Valentine}, {3, 1, 3, 3, SeasonWindow::Hinamaturi},
    {3, 4, 3, 18, SeasonWindow::Momo},       {3, 19, 3, 22, SeasonWindow::Syunbun},
    {3, 23, 4, 27, SeasonWindow::Fuji},      {4, 28, 4, 29, SeasonWindow::Syowanohi},
    {4, 30, 5, 6, SeasonWindow::Koinobori},  {5, 7, 5, 31, SeasonWindow::Syoka},
    {6, 1, 6, 9, SeasonWindow::Oze},         {6, 10, 6, 30, SeasonWindow::June},
    {7, 1, 7, 10, SeasonWindow::Hanabi},     {7, 11, 8, 9, SeasonWindow::Tomato},
    {8, 10, 8, 20, SeasonWindow::Taki},      {8, 20, 8, 31, SeasonWindow::Oniyuri},
    {9, 1, 9, 30, SeasonWindow::Tsukimi},    {10, 1, 10, 29, SeasonWindow::Kuri},
    {10, 30, 11, 30, SeasonWindow::Bansuu},  {12, 1, 12, 22, SeasonWindow::C11},
    {12, 23, 12, 25, SeasonWindow::Noel},    {2, 5, 2, 9, SeasonWindow::Kutsushita},
    {2, 15, 2, 29, SeasonWindow::Kutsushita}, {12, 26, 12, 31, SeasonWindow::Kutsushita},
};

// A component's rectangle on the target.
struct Box {
  int l = 0, t = 0, w = 0, h = 0;
  // Strict comparisons, so boxes that share just an edge do not meet: one from 0 to 10 and one
  // starting at 10 are clear of each other.
  bool Meets(const Box& o) const { return l < o.l + o.w && o.l < l + w && t < o.t + o.h && o.t < t + h; }
};
Box BoxOf(DecoTarget& t, const std::string& name) { return {t.Left(name), t.Top(name), t.Width(name), t.Height(name)}; }

// ButtonsClear works on exactly two entries, by index 0 and 1.
const char* const kButtons[] = {"ButtonQVZTsusin", "ButtonYoboIken"};
// The texts of the title the buttons are not moved onto.
const char* const kTexts[] = {"LabelTiTle",    "LabelTiTleSub",  "LabelQVZ",           "LabelVer",
                              "LabelEdition",  "LabelSayaHyuji", "LabelSeasonMarkSub", "LabelGreetng1",
                              "LabelGreetng2", "LabelGreetng3",  "LabelGreetng4"};

// Declared here because SeasonDecorDisp calls it ahead of its body.
void ButtonsClear(DecoTarget& t);

}  // namespace

// ButtonsClear finds the pictures in the way through this list, so a picture missing from it would
// not push the buttons aside. The extern declaration in the header gives the const array its
// external linkage.
const char* const SeasonPictureNames[] = {
    "ImageKadomatsuLeft", "ImageKadomatsuRight", "ImageUsagi",     "ImageNewYear",    "ImageMurooji",
    "ImageMameMaki",      "ImageKenkokuKinen",   "ImageValentine1", "ImageValentine2", "ImageValentine3",
    "ImageHinamaturi",    "ImageMomo",           "ImageSyunbunnohi", "ImageSunBun",    "ImageFuji",
    "ImageSyowanohi",     "ImageKoinobori",      "ImageSyoka",      "ImageOze",        "ImageJune",
    "ImageHanabi",        "ImageTomato",         "ImageTaki",       "ImageOniyuri",    "ImageTsukimi",
    "ImageKuri",          "ImageBansuu",         "ImageC11",        "ImageNoel",       "ImageKutsushita",
};
const int SeasonPictureCount = sizeof(SeasonPictureNames) / sizeof(SeasonPictureNames[0]);

// Month and day become one number that sorts like the calendar: 20 August is 820. That lies in
// both Taki (810 to 820) and Oniyuri (820 to 831), and the earlier row, Taki, wins. The rows cover
// the whole year, so None is left for values that are no date, such as month 0.
SeasonWindow SeasonWindowOf(int /*year*/, int month, int day) {
  int key = month * 100 + day;
  for (const Span& s : kSpans) {
    // the end of February is its last day whatever the year
    if (key >= s.m1 * 100 + s.d1 && key <= s.m2 * 100 + s.d2) return s.w;
  }
  return SeasonWindow::None;
}

SeasonWindow SeasonWindowOfDate(int32_t dayNumber) {
  int y, m, d;
  DecodeDay(dayNumber, y, m, d);
  return SeasonWindowOf(y, m, d);
}

// Hides the mark label first, since just some windows use it, and then lays out the window of the
// date. Coordinates are relative to the form.
void SeasonDecorDisp(int32_t today, DecoTarget& t) {
  int year, month, day;
  DecodeDay(today, year, month, day);
  t.Hide("LabelSeasonMarkSub");
  const int W = t.FormWidth();
  const int H = t.FormHeight();
  // Used on the day before a feast: the label reads "tomorrow is" beside the picture.
  auto eve = [&](int x, int y) {
    t.SetText("LabelSeasonMarkSub", "明日は");
    t.SetPos("LabelSeasonMarkSub", x, y);
    t.Show("LabelSeasonMarkSub", false);
  };
  auto at = [&](const char* name, int left, int top, bool autoSize = false) {
    t.Show(name, autoSize);
    t.SetPos(name, left, top);
  };
  auto sized = [&](const char* name, int left, int top, int w, int h) {
    t.Show(name, false);
    t.SetSize(name, w, h);
    t.SetPos(name, left, top);
  };
  // These read the target's present geometry, so the component measured must already be placed and
  // sized.
  auto right = [&](const char* name) { return t.Left(name) + t.Width(name); };
  auto bottom = [&](const char* name) { return t.Top(name) + t.Height(name); };

  switch (SeasonWindowOfDate(today)) {
    case SeasonWindow::NewYear: {
      int top = static_cast<int>(H * 0.55);
      at("ImageKadomatsuLeft", 50, top, true);
      t.Show("ImageKadomatsuRight", true);
      // The width is read after Show has given the picture its natural size. With a form 1000 wide
      // and a picture 120 wide, the left edge is 1000 - 50 - 120 = 830.
      t.SetPos("ImageKadomatsuRight", W - 50 - t.Width("ImageKadomatsuRight"), top);
      int lift = 0;
      // In this one year two more pictures appear, the buttons get new places and the title labels
      // rise by a fifth of the screen height. On a form 1000 high the large picture spans 440 to
      // 790 and the buttons start at 830, below it.
      if (year == 2023) {
        int w = static_cast<int>(W * 0.2);
        sized("ImageUsagi", 50, 80, w, w);
        sized("ImageNewYear", static_cast<int>(W * 0.25), static_cast<int>(H * 0.44), static_cast<int>(W * 0.5),
              static_cast<int>(H * 0.35));
        int bx = static_cast<int>(W * 0.8) - 200, by = static_cast<int>(H * 0.8) + 30;
        at("ButtonQVZTsusin", bx, by);
        at("ButtonYoboIken", bx + 100, by);
        lift = static_cast<int>(t.ScreenHeight() * 0.2);
      }
      // The title is centred, then shifted 30 right and 50 up, plus the lift. The labels below
      // hang from this corner, so they keep their arrangement wherever it lands.
      int tl = (W - t.Width("LabelTiTle")) / 2 + 30;
      int tt = (H - t.Height("LabelTiTle")) / 2 - 50 - lift;
      t.SetPos("LabelTiTle", tl, tt);
      t.SetPos("LabelTiTleSub", tl - 3, tt - 1);
      t.SetPos("LabelQVZ", tl - 10, tt - 50);
      t.SetPos("LabelVer", tl + 7, tt + 100);
      t.SetPos("LabelEdition", tl + 10, tt + 140);
      // Must follow the move of LabelQVZ, whose new right edge and top it uses.
      t.SetPos("LabelSayaHyuji", right("LabelQVZ") + 10, t.Top("LabelQVZ") + 5);
      break;
    }
    case SeasonWindow::Murooji:
      at("ImageMurooji", 5, 5);
      // The label keeps its left edge and drops below the picture, so the picture has to be placed
      // first.
      t.SetPos("LabelQVZ", t.Left("LabelQVZ"), bottom("ImageMurooji") + 10);
      t.SetPos("LabelSayaHyuji", right("ImageMurooji") + 30, bottom("ImageMurooji") - 50);
      break;
    case SeasonWindow::MameMaki:
      sized("ImageMameMaki", 45, 45, 210, 200);
      // The window has four days, but the label appears on the 2nd alone.
      if (month == 2 && day == 2) eve(20, 25);
      break;
    case SeasonWindow::KenkokuKinen:
      sized("ImageKenkokuKinen", 45, 45, 120, 215);
      if (day == 10) eve(20, 20);
      break;
    case SeasonWindow::Valentine:
      t.Show("ImageValentine1", true);
      t.SetPos("ImageValentine1", W - t.Width("ImageValentine1") - 20, 20);
      t.SetSize("ImageValentine1", 226, 226);
      sized("ImageValentine2", 0, -2, 169, 129);
      sized("ImageValentine3", -10, 118, 265, 160);
      if (day == 13) eve(175, 90);
      break;
    case SeasonWindow::Hinamaturi:
      sized("ImageHinamaturi", 45, 45, 240, 170);
      if (day == 2) eve(10, 30);
      break;
    case SeasonWindow::Momo:
      sized("ImageMomo", 10, 10, 240, 200);
      break;
    case SeasonWindow::Syunbun:
      at("ImageSyunbunnohi", 40, 20);
      // Stacked under the first picture, whose bottom edge must be settled by now.
      at("ImageSunBun", 40, bottom("ImageSyunbunnohi") + 10);
      t.SetText("LabelSeasonMarkSub", "Vernal Equinox Day");
      t.SetPos("LabelSeasonMarkSub", 10, 220);
      t.Show("LabelSeasonMarkSub", false);
      break;
    case SeasonWindow::Fuji:
      sized("ImageFuji", 25, 25, 300, 250);
      break;
    case SeasonWindow::Syowanohi:
      at("ImageSyowanohi", 25, 40);
      t.SetText("LabelSeasonMarkSub", "昭和の日");
      t.SetPos("LabelSeasonMarkSub", 10, 30);
      t.Show("LabelSeasonMarkSub", false);
      break;
    case SeasonWindow::Koinobori: at("ImageKoinobori", 25, 20, true); break;
    case SeasonWindow::Syoka: at("ImageSyoka", 25, 20, true); break;
    case SeasonWindow::Oze: at("ImageOze", 10, 10); break;
    case SeasonWindow::June: at("ImageJune", 10, 10); break;
    case SeasonWindow::Hanabi: at("ImageHanabi", 25, 20, true); break;
    case SeasonWindow::Tomato: at("ImageTomato", 5, 20); break;
    case SeasonWindow::Taki:
      at("ImageTaki", 20, 5);
      t.SetPos("LabelSayaHyuji", right("ImageTaki"), t.Top("LabelSayaHyuji"));
      t.SetText("LabelGreetng1", "夏を涼しく！");
      t.SetPos("LabelGreetng1", t.Left("ImageTaki") + 30, t.Top("ImageTaki") + 220);
      t.Show("LabelGreetng1", false);
      break;
    case SeasonWindow::Oniyuri: at("ImageOniyuri", 20, 5); break;
    case SeasonWindow::Tsukimi: at("ImageTsukimi", 10, 10); break;
    case SeasonWindow::Kuri: at("ImageKuri", 20, 20); break;
    case SeasonWindow::Bansuu: at("ImageBansuu", 20, 20); break;
    case SeasonWindow::C11:
      at("ImageC11", 20, 10);
      t.SetPos("LabelQVZ", t.Left("LabelQVZ"), bottom("ImageC11") + 5);
      t.SetPos("LabelSayaHyuji", right("ImageC11"), t.Top("LabelSayaHyuji"));
      break;
    case SeasonWindow::Noel: {
      at("ImageNoel", 10, 10);
      static const char* texts[] = {"Ｍｅｒｒｙ　ＣｈｒｉｓｔＭａｓ", "Ｂｕｏｎ　Ｎａｔａｌｅ", "Ｊｏｙｅｕｘ Ｎｏёｌ",
                                    "Ｆｒｏｃｈｅ　Ｗｅｉｈｎａｃｈｔｅｎ"};
      // The four greetings fill LabelGreetng1 to LabelGreetng4, one every 30 pixels. With the
      // picture at 10, 10 they stand at left 280 and tops 40, 70, 100 and 130.
      for (int i = 0; i < 4; ++i) {
        std::string name = "LabelGreetng" + std::to_string(i + 1);
        t.SetText(name, texts[i]);
        t.SetPos(name, t.Left("ImageNoel") + 270, t.Top("ImageNoel") + 30 + 30 * i);
        t.Show(name, false);
      }
      break;
    }
    case SeasonWindow::Kutsushita: at("ImageKutsushita", 20, 20, true); break;
    case SeasonWindow::None: t.Hide("ImageKutsushita"); break;
  }
  // Has to stay after the switch, because it looks at what is shown and where.
  ButtonsClear(t);
}

namespace {

// The buttons stand where their places put them unless a picture shown is
// under one of them: then both move as they stand together, by the least
// distance, left of or above a picture or text in the way (never off the
// window's top or left edge, nor further right or down than their places),
// to where neither meets a picture or a text shown. Where no such place is,
// they stay.
void ButtonsClear(DecoTarget& t) {
  std::vector<Box> pictures, texts;
  for (int k = 0; k < SeasonPictureCount; ++k)
    if (t.Shown(SeasonPictureNames[k])) pictures.push_back(BoxOf(t, SeasonPictureNames[k]));
  for (const char* name : kTexts)
    if (t.Shown(name)) texts.push_back(BoxOf(t, name));
  // Grows into the rectangle around both buttons, so that they move as one block.
  Box group = BoxOf(t, kButtons[0]);
  {
    const Box b = BoxOf(t, kButtons[1]);
    // The right and bottom edges are taken before the left and top change, because they are
    // computed from the old corner.
    const int r = std::max(group.l + group.w, b.l + b.w), bottom = std::max(group.t + group.h, b.t + b.h);
    group.l = std::min(group.l, b.l);
    group.t = std::min(group.t, b.t);
    group.w = r - group.l;
    group.h = bottom - group.t;
  }
  // Tests each button by itself, shifted as far as g is from group. A picture that fits in the gap
  // between the buttons therefore does not count as met.
  auto meets = [&](const Box& g, const std::vector<Box>& in) {
    for (int k = 0; k < 2; ++k) {
      Box b = BoxOf(t, kButtons[k]);
      b.l += g.l - group.l;
      b.t += g.t - group.t;
      if (std::any_of(in.begin(), in.end(), [&b](const Box& o) { return b.Meets(o); })) return true;
    }
    return false;
  };
  // A text under a button is no reason to move; texts matter just as obstacles once a move is
  // needed.
  if (!meets(group, pictures)) return;
  constexpr int kGap = 10;
  std::vector<Box> in = pictures;
  in.insert(in.end(), texts.begin(), texts.end());
  bool found = false;
  Box best;
  // Each obstacle offers two places, one straight left and one straight up. A picture at left 500
  // and a block 190 wide give a left edge of 500 - 10 - 190 = 300. The gap of 10 is kept to that
  // obstacle; the others merely must not be met.
  for (const Box& o : in) {
    Box left = group, up = group;
    left.l = o.l - kGap - group.w;
    up.t = o.t - kGap - group.h;
    for (const Box& c : {left, up}) {
      if (c.l < 0 || c.t < 0 || c.l > group.l || c.t > group.t || meets(c, in)) continue;
      const int d = (group.l - c.l) + (group.t - c.t);
      // The strict comparison keeps the first place found on a tie: pictures before texts, and
      // left before up.
      if (!found || d < (group.l - best.l) + (group.t - best.t)) best = c, found = true;
    }
  }
  if (!found) return;
  // The same offset goes to both buttons, so their distance from each other is unchanged.
  for (const char* name : kButtons) t.SetPos(name, t.Left(name) + best.l - group.l, t.Top(name) + best.t - group.t);
}

}  // namespace
