// Seasonal decoration: date windows and placement.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "frame/TitleDeco.h"
#include "util/DateCalc.h"

namespace {

TEST(SeasonWindows, DateTable) {
  using W = SeasonWindow;
  struct Case { int m, d; W w; };
  const Case cases[] = {
      {1, 1, W::NewYear},      {1, 7, W::NewYear},     {1, 8, W::Murooji},     {1, 31, W::Murooji},
      {2, 1, W::MameMaki},     {2, 4, W::MameMaki},    {2, 5, W::Kutsushita},  {2, 9, W::Kutsushita},
      {2, 10, W::KenkokuKinen}, {2, 11, W::KenkokuKinen}, {2, 12, W::Valentine}, {2, 14, W::Valentine},
      {2, 15, W::Kutsushita},  {2, 28, W::Kutsushita}, {3, 1, W::Hinamaturi},  {3, 3, W::Hinamaturi},
      {3, 4, W::Momo},         {3, 18, W::Momo},       {3, 19, W::Syunbun},    {3, 22, W::Syunbun},
      {3, 23, W::Fuji},        {4, 27, W::Fuji},       {4, 28, W::Syowanohi},  {4, 29, W::Syowanohi},
      {4, 30, W::Koinobori},   {5, 6, W::Koinobori},   {5, 7, W::Syoka},       {5, 31, W::Syoka},
      {6, 1, W::Oze},          {6, 9, W::Oze},         {6, 10, W::June},       {6, 30, W::June},
      {7, 1, W::Hanabi},       {7, 10, W::Hanabi},     {7, 11, W::Tomato},     {8, 9, W::Tomato},
      {8, 10, W::Taki},        {8, 20, W::Taki},       {8, 21, W::Oniyuri},    {8, 31, W::Oniyuri},
      {9, 1, W::Tsukimi},      {9, 30, W::Tsukimi},    {10, 1, W::Kuri},       {10, 29, W::Kuri},
      {10, 30, W::Bansuu},     {11, 30, W::Bansuu},    {12, 1, W::C11},        {12, 22, W::C11},
      {12, 23, W::Noel},       {12, 25, W::Noel},      {12, 26, W::Kutsushita}, {12, 31, W::Kutsushita},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(int(c.w), int(SeasonWindowOfDate(EncodeDay(2023, c.m, c.d)))) << c.m << "/" << c.d;
  }
  // the leap day belongs to the socks window
  EXPECT_EQ(SeasonWindow::Kutsushita, SeasonWindowOfDate(EncodeDay(2024, 2, 29)));
  // every day of a year has a picture
  for (int32_t d = EncodeDay(2024, 1, 1); d < EncodeDay(2025, 1, 1); ++d)
    EXPECT_NE(SeasonWindow::None, SeasonWindowOfDate(d)) << d;
}

struct FakeTarget : DecoTarget {
  struct Comp { int l = 0, t = 0, w = 100, h = 80; bool shown = false; std::string text; };
  std::map<std::string, Comp> c;
  int FormWidth() override { return 1024; }
  int FormHeight() override { return 700; }
  int ScreenHeight() override { return 768; }
  int Width(const std::string& n) override { return c[n].w; }
  int Height(const std::string& n) override { return c[n].h; }
  int Left(const std::string& n) override { return c[n].l; }
  int Top(const std::string& n) override { return c[n].t; }
  bool Shown(const std::string& n) override { return c[n].shown; }
  void Show(const std::string& n, bool) override { c[n].shown = true; }
  void Hide(const std::string& n) override { c[n].shown = false; }
  void SetPos(const std::string& n, int l, int t) override { c[n].l = l; c[n].t = t; }
  void SetSize(const std::string& n, int w, int h) override { c[n].w = w; c[n].h = h; }
  void SetText(const std::string& n, const std::string& s) override { c[n].text = s; }
  std::set<std::string> Shown() const {
    std::set<std::string> s;
    for (auto& [n, v] : c)
      if (v.shown) s.insert(n);
    return s;
  }
};

TEST(SeasonDecor, EveTextsOnlyOnTheirFourDays) {
  std::set<int32_t> eves;
  for (int32_t dn = EncodeDay(2023, 1, 1); dn <= EncodeDay(2023, 12, 31); ++dn) {
    FakeTarget t;
    SeasonDecorDisp(dn, t);
    if (t.c["LabelSeasonMarkSub"].shown && t.c["LabelSeasonMarkSub"].text == "明日は") eves.insert(dn);
  }
  EXPECT_EQ((std::set<int32_t>{EncodeDay(2023, 2, 2), EncodeDay(2023, 2, 10), EncodeDay(2023, 2, 13),
                               EncodeDay(2023, 3, 2)}),
            eves);
}

TEST(SeasonDecor, NewYearOf2023AndOfOtherYears) {
  FakeTarget t;
  t.c["ImageKadomatsuRight"].w = 120;
  t.c["LabelTiTle"] = {0, 0, 400, 100, false, ""};
  SeasonDecorDisp(EncodeDay(2023, 1, 7), t);
  EXPECT_TRUE(t.c["ImageUsagi"].shown);
  EXPECT_EQ(204, t.c["ImageUsagi"].w);
  EXPECT_EQ(204, t.c["ImageUsagi"].h);
  EXPECT_EQ(1024 - 50 - 120, t.c["ImageKadomatsuRight"].l);
  EXPECT_EQ(385, t.c["ImageKadomatsuRight"].t);  // Trunc(700 * 0.55)
  EXPECT_EQ((1024 - 400) / 2 + 30, t.c["LabelTiTle"].l);
  EXPECT_EQ((700 - 100) / 2 - 50 - 153, t.c["LabelTiTle"].t);  // lifted by Trunc(768 * 0.2)
  EXPECT_EQ(t.c["LabelTiTle"].l - 3, t.c["LabelTiTleSub"].l);
  EXPECT_EQ(t.c["ButtonQVZTsusin"].l + 100, t.c["ButtonYoboIken"].l);

  FakeTarget u;
  u.c["LabelTiTle"] = {0, 0, 400, 100, false, ""};
  SeasonDecorDisp(EncodeDay(2024, 1, 2), u);
  EXPECT_FALSE(u.c["ImageUsagi"].shown);
  EXPECT_FALSE(u.c["ButtonQVZTsusin"].shown);
  EXPECT_EQ(250, u.c["LabelTiTle"].t);
  EXPECT_EQ(u.c["LabelQVZ"].l + u.c["LabelQVZ"].w + 10, u.c["LabelSayaHyuji"].l);
}

TEST(SeasonDecor, PicturesAndGreetings) {
  FakeTarget t;
  SeasonDecorDisp(EncodeDay(2023, 8, 20), t);
  EXPECT_EQ((std::set<std::string>{"ImageTaki", "LabelGreetng1"}), t.Shown());
  EXPECT_EQ("夏を涼しく！", t.c["LabelGreetng1"].text);
  EXPECT_EQ(50, t.c["LabelGreetng1"].l);
  EXPECT_EQ(225, t.c["LabelGreetng1"].t);
  EXPECT_EQ(120, t.c["LabelSayaHyuji"].l);  // the picture's right edge

  FakeTarget n;
  SeasonDecorDisp(EncodeDay(2023, 12, 24), n);
  for (int i = 1; i <= 4; ++i) {
    auto& g = n.c["LabelGreetng" + std::to_string(i)];
    EXPECT_TRUE(g.shown);
    EXPECT_EQ(280, g.l);
    EXPECT_EQ(10 + 30 * i, g.t);
  }
  EXPECT_EQ("Ｍｅｒｒｙ　ＣｈｒｉｓｔＭａｓ", n.c["LabelGreetng1"].text);

  FakeTarget v;
  SeasonDecorDisp(EncodeDay(2023, 2, 13), v);
  EXPECT_EQ(226, v.c["ImageValentine1"].w);
  EXPECT_EQ(1024 - 100 - 20, v.c["ImageValentine1"].l);  // placed by its natural width
  EXPECT_EQ(-10, v.c["ImageValentine3"].l);

  FakeTarget m;
  m.c["LabelQVZ"].l = 333;
  SeasonDecorDisp(EncodeDay(2023, 1, 8), m);
  EXPECT_EQ(333, m.c["LabelQVZ"].l);
  EXPECT_EQ(5 + 80 + 10, m.c["LabelQVZ"].t);
}

}  // namespace
