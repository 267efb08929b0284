// The read as the price window shows it: days that could not be read and
// lines refused, named at the end; the status row, the times and the file
// line drawn into a back buffer and probed.
#include <gtest/gtest.h>

#include <QImage>

#include "DialogsAsker.h"
#include "FileHelpers.h"
#include "PriceFixture.h"
#include "app/Navigator.h"
#include "platform/ui/QtCanvas.h"
#include "prices/KabukaDayFile.h"
#include "prices/KabukaImport.h"

using namespace prices_test;

namespace {

std::string PriceLine(int32_t date, int32_t code, const std::string& prices) {
  return DateToYyyymmdd(date) + "," + std::to_string(code) + ",,銘柄,東証PRM," + prices;
}

// The price window's canvas: a back buffer that also keeps every text drawn
// and every area drawn over.
class RecordingCanvas : public platform::QtCanvas {
 public:
  struct Text {
    int x, y;
    std::string text;
    platform::Color color;
    int fontHeight = 0;
    size_t op = 0;  // its place among `areas`
  };
  RecordingCanvas() : QtCanvas(1111, 760, platform::clBtnFace) {}
  void TextOut(int x, int y, const std::string& t) override {
    texts.push_back({x, y, t, FontColor(), FontHeight(), areas.size()});
    areas.push_back({x, y, x + TextWidth(t), y + TextHeight(t)});
    QtCanvas::TextOut(x, y, t);
  }
  void FillRect(const platform::Rect& r) override {
    areas.push_back(r);
    QtCanvas::FillRect(r);
  }
  void Rectangle(int x1, int y1, int x2, int y2) override {
    areas.push_back({x1, y1, x2, y2});
    QtCanvas::Rectangle(x1, y1, x2, y2);
  }
  std::vector<Text> texts;
  std::vector<platform::Rect> areas;  // drawn over, in order: text cells and fills

  // How much of text t's ink the canvas still shows as drawn (kept of ink),
  // and how much of it was drawn over since (covered).
  struct InkCount {
    int ink = 0, kept = 0, covered = 0;
  };
  InkCount InkOf(const Text& t) const {
    InkCount n;
    const QImage& img = Image();
    const QRgb bg = platform::ToQColor(platform::clBtnFace).rgb() & 0xFFFFFF;
    const platform::Rect cell = areas[t.op];
    const int w = cell.right - cell.left, h = cell.bottom - cell.top;
    if (w <= 0 || h <= 0) return n;
    // The text alone, as it was drawn.
    platform::QtCanvas solo(w, h, platform::clBtnFace);
    solo.SetFontHeight(t.fontHeight);
    solo.SetFontColor(t.color);
    solo.SetBrushColor(platform::clBtnFace);
    solo.TextOut(0, 0, t.text);
    const QImage& alone = solo.Image();
    std::vector<platform::Rect> later;  // drawn over the cell since
    for (size_t k = t.op + 1; k < areas.size(); ++k) {
      const platform::Rect& r = areas[k];
      if (r.left < cell.right && cell.left < r.right && r.top < cell.bottom && cell.top < r.bottom) later.push_back(r);
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb a = alone.pixel(x, y) & 0xFFFFFF;
        if (a == bg) continue;
        ++n.ink;
        const int X = cell.left + x, Y = cell.top + y;
        if (X < 0 || Y < 0 || X >= img.width() || Y >= img.height()) continue;
        if ((img.pixel(X, Y) & 0xFFFFFF) == a) ++n.kept;
        for (const platform::Rect& r : later)
          if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom) {
            ++n.covered;
            break;
          }
      }
    return n;
  }

  // The texts the canvas shows in part: some of their ink is still there as
  // drawn, some is not, although nothing drawn since covered all of it. A
  // text is to be there whole or not at all.
  std::vector<std::string> CutTexts() const {
    std::vector<std::string> cut;
    for (const Text& t : texts) {
      const InkCount n = InkOf(t);
      if (n.kept == n.ink || n.kept == 0 || n.covered == n.ink) continue;
      cut.push_back(t.text + " @" + std::to_string(t.x) + "," + std::to_string(t.y) + " (" + std::to_string(n.kept) +
                    "/" + std::to_string(n.ink) + ")");
    }
    return cut;
  }

  // The last text drawn that is exactly `text` (trailing blanks aside), nullptr when none.
  const Text* Last(const std::string& text) const {
    for (size_t i = texts.size(); i-- > 0;) {
      std::string t = texts[i].text;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
      if (t == text) return &texts[i];
    }
    return nullptr;
  }
  // Whether the canvas shows `text` whole as last drawn: every pixel of its ink is there.
  bool ShowsWhole(const std::string& text) const {
    const Text* t = Last(text);
    if (!t) return false;
    const InkCount n = InkOf(*t);
    return n.ink > 0 && n.kept == n.ink;
  }
  // The date the status row shows ("" when none is drawn).
  std::string StatusRowDate(int row) const {
    for (size_t i = texts.size(); i-- > 1;)
      if (texts[i - 1].text == "読込済株価期日 " && texts[i].y == row) return texts[i].text;
    return {};
  }

  bool Saw(const std::string& fragment) const {
    for (const Text& t : texts)
      if (t.text.find(fragment) != std::string::npos) return true;
    return false;
  }
  // Texts drawn at (x, y), oldest first.
  std::vector<std::string> At(int x, int y) const {
    std::vector<std::string> out;
    for (const Text& t : texts)
      if (t.x == x && t.y == y) out.push_back(t.text);
    return out;
  }
  // Pixels of the band [x0, x1) x [y0, y1) that are not the background.
  int Ink(int x0, int y0, int x1, int y1) const {
    const QImage& img = Image();
    const QRgb bg = platform::ToQColor(platform::clBtnFace).rgb();
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) ++n;
    return n;
  }
  void Save(const std::string& name) const {
    Image().save(QString::fromStdString(velmora_test::OutputDir() + "/" + name));
  }
};

// A clock one second further on at every message-loop turn.
struct SteppingClock : platform::ClockSource, platform::EventPump {
  int32_t day;
  int32_t seconds;
  std::function<void()> onTurn;
  SteppingClock(int32_t d, int hour, int minute) : day(d), seconds(hour * 3600 + minute * 60) {}
  int32_t Today() override { return day; }
  double Now() override { return day + seconds / 86400.0; }
  void ProcessMessages() override {
    ++seconds;
    if (onTurn) onTurn();
  }
  bool EscapePressed() override { return false; }
};

class ReadWindowTest : public PriceStoreTest {
 protected:
  RecordingCanvas canvas;
  void SetUp() override {
    PriceStoreTest::SetUp();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    KabukaStatusOriginSet(1111, 784, 760);
    KabuGetWindow.Exists = [] { return true; };
    KabuGetWindow.Canvas = [this]() -> platform::Canvas* { return &canvas; };
  }
  void WriteGood(int32_t d) {
    WriteDayFile(d, {PriceLine(d, 1001, "100,110,90,105,5"), PriceLine(d, 1301, "200,210,190,205,6"),
                     PriceLine(d, 9997, "1,1,1,1,1")});
  }
  std::vector<std::string> DaysLog(int32_t today) {
    std::vector<std::string> lines;
    EXPECT_TRUE(platform::ReadTextLines(df + "株価ＩＲＥＧ/読込失敗" + DateToYymmdd(today) + ".csv", lines));
    return lines;
  }
  const KabukaStatusOriginType& o() const { return KabukaStatus; }
};

// Garbage, a file of other columns, a file cut short and a day whose file
// never came: each is named with its reason on the window and in the report
// file, stays where it was, and the read does not call itself complete.
TEST_F(ReadWindowTest, DaysThatCannotBeReadAreNamed) {
  const int32_t garbage = Day(2023, 12, 13), columns = Day(2023, 12, 14), good = Day(2023, 12, 15),
                cut = Day(2023, 12, 18), none = Day(2023, 12, 19);
  platform::SetFixedClock(none, 18, 0);
  ASSERT_TRUE(platform::WriteWholeFile(DayFile(garbage), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR junk", 21)));
  WriteDayFile(columns, {"1001," + DateToYyyymmdd(columns) + ",,日経平均,国内指数,100,110,90,105,5",
                         "9997," + DateToYyyymmdd(columns) + ",,ワカバヤ,東証PRM,1,1,1,1,1"});
  WriteGood(good);
  WriteDayFile(cut, {PriceLine(cut, 1001, "100,110,90,105,5"), PriceLine(cut, 1301, "200,210,190,205,6")});
  int collected = 0;
  KabukaCollectors.Latest = [&](platform::Asker&, uint8_t&) {  // writes nothing
    ++collected;
    return platform::Status();
  };

  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());

  EXPECT_EQ(collected, 1);
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, good);
  for (int32_t d : {garbage, columns, cut}) EXPECT_TRUE(platform::FileExists(DayFile(d))) << DateToYymmdd(d);
  EXPECT_FALSE(platform::FileExists(DayFile(good)));

  const std::string noRows = "読み込める株価の行がありません（形式の違うファイルです）";
  const auto& days = KabukaReadReport.Days;
  ASSERT_EQ(days.size(), 4u);
  const struct {
    int32_t date;
    std::string reason;
  } want[] = {{garbage, noRows},
              {columns, noRows},
              {cut, "ファイルが途中で終わっています（最後のコード 1301）"},
              {none, "株価ファイルを取得できませんでした"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(days[i].Date, want[i].date);
    EXPECT_EQ(days[i].File, "Y" + DateToYymmdd(want[i].date) + ".csv");
    EXPECT_EQ(days[i].Reason, want[i].reason);
  }
  const std::vector<std::string> log = DaysLog(none);
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "期日,ファイル,理由");
  EXPECT_EQ(log[1], "23/12/13,Y231213.csv," + noRows);
  EXPECT_EQ(log[4], "23/12/19,Y231219.csv,株価ファイルを取得できませんでした");
  // The lines of other columns are refused one by one.
  EXPECT_EQ(KabukaReadReport.RefusedCount, 2);

  EXPECT_FALSE(canvas.Saw("取得・読込済み"));
  EXPECT_TRUE(canvas.Saw("株価データを読み込みました（1日分）。読み込めなかった日があります。"));
  EXPECT_TRUE(canvas.Saw("読み込めなかった日：4日（記録：株価ＩＲＥＧ/読込失敗231219.csv）"));
  EXPECT_TRUE(canvas.Saw("23/12/18　Y231218.csv　ファイルが途中で終わっています（最後のコード 1301）"));
  EXPECT_TRUE(canvas.Saw("取り込まなかった行：2行（記録：株価ＩＲＥＧ/異常株価231219.csv）"));
  EXPECT_TRUE(canvas.Saw("「F4株価データー再読込」"));
  canvas.Save("read-days-not-read.png");
}

// Nothing read at all: the read says so, and the screens chained to a read do not run.
TEST_F(ReadWindowTest, NothingReadIsNotReportedAsRead) {
  const int32_t d = Day(2023, 12, 13);
  platform::SetFixedClock(d, 18, 0);
  ASSERT_TRUE(platform::WriteWholeFile(DayFile(d), "garbage\r\n"));
  int screens = 0;
  nav::Register(nav::AfterReadScreens, [&] { ++screens; });
  TeisuRec.AfterLoadRunFlags = 1 | 2;
  EXPECT_TRUE(KabukaShutokuRun(velmora_test::TestAsker()).Ok());
  EXPECT_EQ(KabukaReadDone, 0);
  EXPECT_EQ(screens, 0);
  EXPECT_EQ(Header(1).LastDate, Day(2023, 12, 12));
  EXPECT_TRUE(canvas.Saw("株価データを読み込めませんでした。"));
  EXPECT_FALSE(canvas.Saw("取得・読込済み"));
}

// A line refused for a non-numeric price: the day is read without it, and
// the end of the read lists the line with the count and the log file.
TEST_F(ReadWindowTest, RefusedLinesAreListedAtTheEnd) {
  const int32_t d = Day(2023, 12, 13);
  platform::SetFixedClock(d, 18, 0);
  WriteDayFile(d, {PriceLine(d, 1001, "100,110,90,105,5"), PriceLine(d, 1301, "2O0,210,190,205,6"),
                   PriceLine(d, 9997, "1,1,1,1,1")});
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  EXPECT_EQ(KabukaReadDone, 1);
  EXPECT_EQ(Header(1).LastDate, d);
  EXPECT_EQ(Rec(1, 1301, 2, 501).Date, 0);  // the refused line stores nothing
  EXPECT_EQ(KabukaReadReport.RefusedCount, 1);
  EXPECT_TRUE(KabukaReadReport.Days.empty());
  EXPECT_TRUE(canvas.Saw("株価データは取得・読込済みです。"));
  EXPECT_TRUE(canvas.Saw("取り込まなかった行：1行（記録：株価ＩＲＥＧ/異常株価231213.csv）"));
  EXPECT_TRUE(canvas.Saw("23/12/13　1301　数値不正"));
  canvas.Save("read-refused-lines.png");
}

// The status row: every number whole, none cut by the text after it.
TEST_F(ReadWindowTest, StatusRowNumbersAreNotCut) {
  WriteHeader(Day(2023, 12, 29), 1000, 1000, 1000, 100);
  KabukaReadStatusDisp(1, o().AreaTop);
  canvas.Save("read-status-row.png");
  const int row = o().AreaTop + 60;
  std::vector<RecordingCanvas::Text> items;
  for (const auto& t : canvas.texts)
    if (t.y == row) items.push_back(t);
  ASSERT_EQ(items.size(), 12u);
  for (size_t i = 0; i + 1 < items.size(); ++i) {
    std::string shown = items[i].text;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_GE(items[i + 1].x, items[i].x + canvas.TextWidth(shown)) << items[i].text << " | " << items[i + 1].text;
  }
  // The last digit of the weekly position is on the screen.
  for (const auto& t : items) {
    if (t.text.find("1000") == std::string::npos || t.x < 390) continue;
    const int lead = t.x + canvas.TextWidth(t.text.substr(0, t.text.find("1000") + 3));
    EXPECT_GT(canvas.Ink(lead, row, lead + canvas.TextWidth("0"), row + canvas.TextHeight("0")), 0) << t.text;
    break;
  }
}

// The times: the start is the read's, the time taken runs from it, and the
// file line is gone whole at the end. The status follows the day just read.
TEST_F(ReadWindowTest, TimesFileLineAndProgress) {
  const int32_t d1 = Day(2023, 12, 13), d2 = Day(2023, 12, 14);
  WriteGood(d1);
  WriteGood(d2);
  SteppingClock clock(d2, 18, 0);
  std::vector<std::string> shownAtTurn;
  clock.onTurn = [&] {
    // Between the days: the status row shows the day just read.
    if (KabukaYomikomiDate == d2 && HiashiLastDate == d1) {
      const auto& t = canvas.texts;
      for (size_t i = t.size(); i-- > 1;)
        if (t[i - 1].text == "読込済株価期日 " && t[i].y == o().AreaTop + 60) {
          shownAtTurn.push_back(t[i].text);
          break;
        }
    }
  };
  platform::SetClock(&clock);
  platform::SetEventPump(&clock);
  const int32_t startSeconds = clock.seconds;
  EXPECT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  platform::SetEventPump(nullptr);
  platform::SetClock(nullptr);
  canvas.Save("read-times.png");

  ASSERT_FALSE(shownAtTurn.empty());
  EXPECT_EQ(shownAtTurn.back(), DateToYmd(d1) + " ");
  // 開始時刻 is drawn once, at the read's start.
  const auto start = canvas.At(o().Left + 780, o().TextTop);
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0], TimeText(startSeconds / 86400.0));
  // 所要時刻 at the end is the whole read's.
  const auto took = canvas.At(o().Left + 780, o().TextTop + 30);
  ASSERT_FALSE(took.empty());
  const int32_t elapsed = clock.seconds - startSeconds;
  ASSERT_GT(elapsed, 2);
  EXPECT_EQ(took.back(), TimeText(elapsed / 86400.0) + " ");
  // The file line showed the day file below the data folder, and is blank at the end.
  EXPECT_EQ(canvas.At(o().Left + 50, o().TextTop + 190).front(), "株価/Y231213.csv   ");
  const int h = canvas.TextHeight("0");
  EXPECT_EQ(canvas.Ink(o().Left + 50, o().TextTop + 190, canvas.Width(), o().TextTop + 190 + h), 0);
}

}  // namespace

namespace {

// An asker whose messages take a look at the window while they wait.
struct LookingAsker : platform::DecliningAsker {
  std::function<void()> look;
  std::vector<std::string> told;
  void Inform(const std::string& text, const std::string& = "") override {
    told.push_back(text);
    if (look) look();
  }
};

// The first read on a weekday morning: yesterday's file, with a split and a
// new listing, is read, and today has not closed yet. While the message about
// today waits, and at the end, every status text is there whole or not at
// all: the file line, the split line and the new listing's row are not left
// cut by the lines of the next day.
TEST_F(ReadWindowTest, StatusTextsAreWholeOrGone) {
  const int32_t d = Day(2023, 12, 13), today = Day(2023, 12, 14);
  platform::SetFixedClock(today, 9, 41);
  TeisuRec.KabukaGetFlags = 0;  // today's archive is asked for (no service configured: none comes)
  WriteDayFile(d, {PriceLine(d, 1001, "100,110,90,105,5"), PriceLine(d, 1301, "200,210,190,205,6,2000"),
                   DateToYyyymmdd(d) + ",1375,,朝霧水産,東証GRT,500,510,490,505,7", PriceLine(d, 9997, "1,1,1,1,1")});
  LookingAsker ask;
  std::vector<std::string> cutAtMessage{"(no message)"};
  ask.look = [&] {
    cutAtMessage = canvas.CutTexts();
    canvas.Save("read-status-at-message.png");
  };
  ASSERT_TRUE(HiashiKabukaRead(ask, 0, 0, 0).Ok());
  canvas.Save("read-status-at-end.png");

  ASSERT_EQ(ask.told.size(), 1u);
  EXPECT_EQ(Header(1).LastDate, d);
  for (const char* shown : {"株式分割: ", "株価/Y231213.csv", "朝霧水産"}) EXPECT_TRUE(canvas.Saw(shown)) << shown;
  EXPECT_TRUE(cutAtMessage.empty()) << ::testing::PrintToString(cutAtMessage);
  EXPECT_TRUE(canvas.CutTexts().empty()) << ::testing::PrintToString(canvas.CutTexts());
}

// A read that ends on a day with new listings: each row shows the count, the
// code, the market and the name side by side, the market right of the code's
// last digit.
TEST_F(ReadWindowTest, NewListingRowsShowTheCodeWhole) {
  const int32_t d = Day(2023, 12, 13);
  platform::SetFixedClock(d, 18, 0);
  WriteDayFile(d,
               {PriceLine(d, 1001, "100,110,90,105,5"), DateToYyyymmdd(d) + ",1375,,朝霧水産,東証GRT,500,510,490,505,7",
                DateToYyyymmdd(d) + ",2712,,若松製菓,東証PRM,800,810,790,805,9", PriceLine(d, 9997, "1,1,1,1,1")});
  ASSERT_TRUE(HiashiKabukaRead(velmora_test::TestAsker(), 0, 0, 0).Ok());
  canvas.Save("read-new-listings.png");
  EXPECT_TRUE(canvas.CutTexts().empty()) << ::testing::PrintToString(canvas.CutTexts());
  const struct {
    const char* code;
    const char* market;
  } rows[] = {{"1375", "東証GRT"}, {"2712", "東証PRM"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    const RecordingCanvas::Text* code = nullptr;
    const RecordingCanvas::Text* market = nullptr;
    for (const auto& t : canvas.texts) {
      if (t.text == row.code && t.x >= o().Left + 400) code = &t;
      if (code && t.y == code->y && t.text.rfind(row.market, 0) == 0) market = &t;
    }
    ASSERT_TRUE(code && market);
    EXPECT_GE(market->x, code->x + canvas.TextWidth(row.code));
    // The code's last digit is on the screen.
    const int last = code->x + canvas.TextWidth(std::string(row.code).substr(0, 3));
    EXPECT_GT(canvas.Ink(last, code->y, code->x + canvas.TextWidth(row.code), code->y + canvas.TextHeight("0")), 0);
  }
}

// The end of a read whose day files brought a new listing and a split, the
// split on a later day than the listing and on an earlier one: the end screen
// shows the split line and, beside it, the caption 「新規銘柄」 and the
// listing's count, code, market and name, each whole, none drawn over
// another. In the morning, today passed over, the same holds while the
// message about today waits and after its OK, and before the message opens
// the window already shows the read's end: the status row names the last
// day stored and the success line is there.
TEST_F(ReadWindowTest, TheEndShowsTheSplitBesideTheNewListing) {
  const int32_t d1 = Day(2023, 12, 13), d2 = Day(2023, 12, 14), today = Day(2023, 12, 15);
  const struct {
    const char* name;
    bool splitFirst;
    int hour;
  } cases[] = {{"listing, then split; evening", false, 18},
               {"split, then listing; evening", true, 18},
               {"listing, then split; morning", false, 9},
               {"split, then listing; morning", true, 9}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    canvas.texts.clear();
    canvas.areas.clear();
    canvas.Clear();
    WriteList({{1001, 1, "日経平均"}, {1301, 2, "潮見"}, {9997, 1, "ワカバヤ"}});
    WriteHeader(Day(2023, 12, 12), 500, 300, 200, 50);
    const int32_t dl = k.splitFirst ? d2 : d1, ds = k.splitFirst ? d1 : d2;
    const std::string listed = DateToYyyymmdd(dl) + ",1375,,朝霧水産,東証GRT,500,510,490,505,7";
    WriteDayFile(dl, {PriceLine(dl, 1001, "100,110,90,105,5"), listed, PriceLine(dl, 9997, "1,1,1,1,1")});
    WriteDayFile(ds, {PriceLine(ds, 1001, "100,110,90,105,5"), PriceLine(ds, 1301, "200,210,190,205,6,2000"),
                      PriceLine(ds, 9997, "1,1,1,1,1")});
    // the evening of the split's and listing's second day, or the morning after it
    const bool morning = k.hour < 15;
    platform::SetFixedClock(morning ? today : d2, k.hour, 41);
    TeisuRec.KabukaGetFlags = 0;  // today's archive is asked for (no service configured: none comes)
    // the window's pace: the loop turns by time, not at every line
    KabuGetWindow.PumpInterval = std::chrono::milliseconds(50);
    const std::vector<std::string> news{"株式分割:",
                                        "1301, 銘柄, " + std::string("2023/12/") + (k.splitFirst ? "13" : "14") + ", 2.000",
                                        "新規銘柄", "1", "1375", "東証GRT", "朝霧水産"};
    auto missing = [&] {
      std::vector<std::string> out;
      for (const std::string& t : news)
        if (!canvas.ShowsWhole(t)) out.push_back(t);
      return out;
    };
    LookingAsker ask;
    std::vector<std::string> missingAtMessage{"(no message)"}, cutAtMessage;
    std::string rowAtMessage;
    bool endLineAtMessage = false;
    ask.look = [&] {
      missingAtMessage = missing();
      cutAtMessage = canvas.CutTexts();
      rowAtMessage = canvas.StatusRowDate(o().AreaTop + 60);
      endLineAtMessage = canvas.ShowsWhole("株価データは取得・読込済みです。");
      canvas.Save("read-end-at-message.png");
    };
    ASSERT_TRUE(HiashiKabukaRead(ask, 0, 0, 0).Ok());
    canvas.Save(std::string("read-end-") + (morning ? "morning" : "evening") + (k.splitFirst ? "-split-first" : "") +
                ".png");
    KabuGetWindow.PumpInterval = std::chrono::milliseconds(0);

    EXPECT_EQ(Header(1).LastDate, d2);
    EXPECT_TRUE(canvas.ShowsWhole("株価データは取得・読込済みです。"));
    EXPECT_EQ(canvas.StatusRowDate(o().AreaTop + 60), DateToYmd(d2) + " ");
    EXPECT_TRUE(missing().empty()) << ::testing::PrintToString(missing());
    EXPECT_TRUE(canvas.CutTexts().empty()) << ::testing::PrintToString(canvas.CutTexts());
    // The split line ends left of the listings' column.
    const RecordingCanvas::Text* details = canvas.Last(news[1]);
    const RecordingCanvas::Text* caption = canvas.Last("新規銘柄");
    EXPECT_TRUE(details && caption);
    if (details && caption) { EXPECT_LT(details->x + canvas.TextWidth(details->text), caption->x); }
    if (morning) {
      ASSERT_EQ(ask.told.size(), 1u);
      EXPECT_NE(ask.told[0].find("終値ベース株価は未だ作成されていません"), std::string::npos);
      EXPECT_TRUE(missingAtMessage.empty()) << ::testing::PrintToString(missingAtMessage);
      EXPECT_TRUE(cutAtMessage.empty()) << ::testing::PrintToString(cutAtMessage);
      EXPECT_EQ(rowAtMessage, DateToYmd(d2) + " ");
      EXPECT_TRUE(endLineAtMessage);
    } else {
      EXPECT_TRUE(ask.told.empty());
    }
  }
}

}  // namespace
