// The file imports run from the results import window, offscreen, with
// scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "FileHelpers.h"
#include "ResultsFixture.h"
#include "ScriptedDialogs.h"
#include "WindowsRelease.h"
#include "app/Navigator.h"
#include "platform/CodePage.h"
#include "platform/Pump.h"
#include "results/ResultsImports.h"
#include "results/ui/GyskGetForm.h"
#include "util/jeuc.h"

namespace results_test {
namespace {

// Drives the import commands of the results import window from end to end. A test writes input
// files into a data folder, queues its dialog answers in the order the command will ask for them,
// and fires a menu action or key. It then checks the messages seen, the texts the window holds,
// the records read back from storage and whether the input files were moved. The answers have to
// be queued before the trigger, because the command asks for them while the trigger call is still
// running. Tests that close the window with Esc also deliver its deferred delete before they look
// at the global window pointer.
void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The company name here is 会社 plus the code, while the stock list holds 銘柄 plus the code. A stored
// name of 会社2001 therefore proves that the export was read, and 銘柄1301 in a prompt shows that the
// name came from the list.
std::vector<std::string> Export(int code) {
  return {"会社四季報 東洋経済 2024年第2集",
          std::to_string(code) + " 会社" + std::to_string(code),
          "【株式】 12,000千株 単位100株 [貸借] 時価総額 85億円",
          "【業績】",
          "連23.3\t1,000\t100\t110\t60\t30.5\t10",
          "連24.3\t1,200\t100\t110\t60\t30.5\t10",
          "【ご注意】"};
}

// The text the window shows at (x, y), "<none>" when nothing is there.
std::string TextAt(const TGyskGetForm* form, int x, int y) {
  // Both coordinates must match exactly, and the first entry wins if two texts share a spot.
  for (const OverlayText& t : form->Texts())
    if (t.x == x && t.y == y) return t.text;
  return "<none>";
}

class FileImportWindowTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RegisterResultsWindows();
    // Counts the calls for the title window, so that a test can check that closing the import
    // window leads back there exactly once.
    nav::Register(nav::TitleDisp, [this] { ++titles_; });
    // A fatal failure in SetUp keeps the test body from running, so the tests can use form_
    // without checking it again.
    ASSERT_TRUE(nav::Call(nav::GyskGetForm));
    form_ = GyskGetForm;
    ASSERT_TRUE(form_);
  }
  void TearDown() override {
    velmora_test::WindowsRelease();
    // The Esc tests install a pump that lives on their own stack, so the pointer must not be
    // carried over into the next test.
    platform::SetEventPump(nullptr);
    ResultsTest::TearDown();
  }
  void Trigger(const char* action) {
    QAction* a = form_->Action(action);
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
    // later checks then fail as well.
    ASSERT_TRUE(a) << action;
    a->trigger();
  }
  // A plain copy of the window pointer that is not cleared when the window is deleted. After Esc,
  // ask GyskGetForm instead.
  TGyskGetForm* form_ = nullptr;
  int titles_ = 0;
};

TEST_F(FileImportWindowTest, PublisherExportsFromTheMenu) {
  const std::string folder = ResultsFetchFolder();
  ASSERT_TRUE(platform::ForceDirectories(folder));
  for (int code : {1301, 2001}) ASSERT_TRUE(platform::WriteTextLines(folder + PublisherExportName(code), Export(code)));
  {
    velmora_test::ScriptedDialogs d;
    d.File("");  // cancelled: the command ends
    Trigger("PublisherReadFromExcel");
    // A file that has been read is moved to 業績誌読込済, so finding it in its old place shows that the
    // cancelled command took nothing.
    EXPECT_TRUE(platform::FileExists(folder + "1301G.txt"));
  }
  velmora_test::ScriptedDialogs d;
  // The answers are used in this order: the file, the start code, then the consent to start. No
  // end code is queued; the run goes on from 1301 to 2001 by itself.
  d.File(folder + "1301G.txt").Input("1301").Yes();
  Trigger("PublisherReadFromExcel");
  EXPECT_TRUE(d.Saw("開始銘柄: 1301 銘柄1301"));
  EXPECT_TRUE(d.Saw("終わったよ！"));
  EXPECT_TRUE(platform::FileExists(folder + "業績誌読込済/1301G.txt"));
  EXPECT_TRUE(platform::FileExists(folder + "業績誌読込済/2001G.txt"));
  // Loads the record from storage into the global MeigaraData, so the next check sees what was
  // saved and not what the import left in memory.
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_EQ(MeigaraData.Name.Get(), "会社2001");
}

// The financial section of an export: every kind of row tells what it took
// on its own line of the frame, one under the other.
TEST_F(FileImportWindowTest, TheFinancialSectionShowsALineForEachKindOfRow) {
  const std::string folder = ResultsFetchFolder();
  ASSERT_TRUE(platform::ForceDirectories(folder));
  std::vector<std::string> text = Export(1301);
  text.pop_back();  // 【ご注意】 after the section
  for (const char* l : {"【財務】", "内容\t<連24.3>\t百万円",
                        "総資産\t10,000\tROE\t5.5%\t予連6.0%\t営業CF\t1,200\t800",
                        "株主資本\t5,000\tROA\t2.5%\t予3.0%\t投資CF\t-300\t-200",
                        "株主資本比率\t50.0%\t調整１株益\t45.5円\t50.0円\t財務CF\t100\t90",
                        "資本金\t1,000\t最高純益\t700\t現金等\t2,000\t1,500",
                        "利益剰余金\t3,000\t設備投資\t400\t予500", "有利子負債\t1,500\t減価償却\t300\t予350",
                        "研究開発\t100\t予120", "【ご注意】"})
    text.push_back(l);
  ASSERT_TRUE(platform::WriteTextLines(folder + PublisherExportName(1301), text));
  velmora_test::ScriptedDialogs d;
  d.File(folder + "1301G.txt").Input("1301").Yes();
  Trigger("PublisherReadFromExcel");
  EXPECT_TRUE(d.Saw("終わったよ！"));
  // One entry for each kind of row, 20 apart from y 300 to 420. Thousands separators, percent
  // signs and the marks 予 and 予連 are gone from the figures: 10,000 shows as 10000 and 予連6.0% as
  // 6.0. The single 最高純益 figure of 700 shows as the next period's, with 0 for the current one.
  const struct {
    int y;
    std::vector<std::string> parts;
  } lines[] = {
      {300, {"総資産:10000", ",   当期ＲＯＥ  5.5", ",   次期ＲＯＥ  6.0", ",   営業ＣＦ当期1200", ",   営業ＣＦ前期800"}},
      {320, {"株主資本:5000", ",   当期ＲＯＡ  2.5", ",   次期ＲＯＡ  3.0", ",   投資ＣＦ当期-300", ",   投資ＣＦ前期-200"}},
      {340, {"株主資本比率: 50.0", ",   調整１株益45.5/50.0", ",   財務ＣＦ当期100", ",   財務ＣＦ前期90"}},
      {360, {"資本金:1000", ",   最高純益当期0", ",   最高純益次期700", ",   現金等当期2000", ",   現金等前期1500"}},
      {380, {"利益剰余金:3000", ",   設備投資当期", ",   設備投資次期"}},
      {400, {"有利子負債:1500", ",   減価償却当期300", ",   減価償却次期350"}},
      {420, {",   研究開発当期100", ",   研究開発次期120"}},
  };
  for (const auto& l : lines) {
    const std::string shown = TextAt(form_, 50, l.y);
    // The first part has to open the line, while the others may stand anywhere in it. At y 420 the
    // text therefore begins with a comma.
    EXPECT_EQ(shown.rfind(l.parts.front(), 0), 0u) << shown;
    for (const std::string& p : l.parts) EXPECT_NE(shown.find(p), std::string::npos) << p << " in " << shown;
  }
}

// The start code is read as typed: in full width it is the same code; a text
// that is no code is refused by name and nothing is read.
TEST_F(FileImportWindowTest, TheStartCodeIsReadAsTyped) {
  const std::string folder = ResultsFetchFolder();
  ASSERT_TRUE(platform::ForceDirectories(folder));
  ASSERT_TRUE(platform::WriteTextLines(folder + PublisherExportName(1301), Export(1301)));
  {
    velmora_test::ScriptedDialogs d;
    // The full-width １３０１ has to come back as 1301 in the confirmation. Answering No there ends
    // the command before a file is read.
    d.File(folder + "1301G.txt").Input("１３０１").No();
    Trigger("PublisherReadFromExcel");
    EXPECT_TRUE(d.Saw("開始銘柄: 1301 銘柄1301"));
  }
  {
    velmora_test::ScriptedDialogs d;
    // The third character is the letter O, not a zero. No consent is queued, because the refusal
    // comes before that question.
    d.File(folder + "1301G.txt").Input("13O1");
    Trigger("PublisherReadFromExcel");
    EXPECT_TRUE(d.Saw("「13O1」は受け付けられません。"));
    EXPECT_TRUE(d.Saw("開始銘柄は"));
  }
  // Checked after both runs: had either one read the export, the file would now be in this folder.
  EXPECT_FALSE(platform::FileExists(folder + "業績誌読込済/1301G.txt"));
}

TEST_F(FileImportWindowTest, SecondBrokerPagesWithF6) {
  const std::string folder = DataFolder + "pages/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  const std::string page =
      "東洋経済　<b>2024年第2集</b><td>2001</td><td>会社</td><td>x</td>【業績】<tr><td>&nbsp;連23.3</td><td>1,000</td>"
      "<td>1</td><td>1</td><td>1</td><td>1</td><td><span>10</span></td></tr>【ご注意】<td>x</td>";
  // The page text goes from UTF-8 through Shift-JIS to EUC, so the import meets the Japanese
  // section marks in EUC bytes.
  ASSERT_TRUE(platform::WriteWholeFile(folder + Broker2PageName(2001), SjisToEuc(platform::Utf8ToSjis(page))));
  velmora_test::ScriptedDialogs d;
  d.File(folder + Broker2PageName(2001)).Input("2001").Yes();
  form_->show();
  form_->activateWindow();
  // F6 is a window shortcut, and Qt delivers those only to an active window, so the key has to
  // wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_));
  QTest::keyClick(form_, Qt::Key_F6);
  EXPECT_TRUE(d.Saw("開始銘柄: 2001 銘柄2001"));
  EXPECT_TRUE(d.Saw("終わったよ！"));
  EXPECT_TRUE(platform::FileExists(folder + "業績誌読込済/" + Broker2PageName(2001)));
}

TEST_F(FileImportWindowTest, LendingListsOldFilesAndEquityRatios) {
  ASSERT_TRUE(platform::ForceDirectories(ResultsListFolder()));
  // Two lines come before the data. The five-digit 13010 reaches stock 1301 at list position 1,
  // which gets the unit 500 and, for マザーズ, market 4.
  ASSERT_TRUE(platform::WriteTextLines(Exchange1ListPath(), {"a", "b", "13010,x,マザーズ,500,制度信用銘柄"}));
  {
    velmora_test::ScriptedDialogs d;
    Trigger("TosyoTaisyaku");
    EXPECT_TRUE(d.Shown().empty());  // no closing message
  }
  ASSERT_TRUE(MeigaraListLoad());
  EXPECT_EQ(MeigaraList[1].Tani, 500);
  EXPECT_EQ(MeigaraList[1].Shijo, 4);
  {
    velmora_test::ScriptedDialogs d;
    Trigger("DaisyoTaisyaku");  // no list: nothing happens
    EXPECT_TRUE(d.Shown().empty());
  }
  ASSERT_TRUE(platform::ForceDirectories(EquityRatioFolder()));
  ASSERT_TRUE(platform::WriteTextLines(EquityRatioPath(2001),
                                       {"2001 x", "株主資本比率, 45.5,0,0", "東洋経済新報社,", "東洋経済新報社,"}));
  {
    velmora_test::ScriptedDialogs d;
    // Start code and consent, then end code and consent. Giving 2001 twice limits the run to that
    // one stock.
    d.Input("2001").Yes().Input("2001").Yes();
    Trigger("JikohiRead");
    // The question about the end code is put in the window title and is still there after the run.
    EXPECT_EQ(form_->windowTitle().toStdString(), "終了銘柄=2001で宜しいか？");
  }
  ASSERT_TRUE(MeigaraDataLoad(2001));
  EXPECT_FLOAT_EQ(MeigaraData.JikoShihonHi, 45.5f);
  {
    velmora_test::ScriptedDialogs d;
    d.Input("1301").No();  // refused: nothing runs
    Trigger("JikohiRead");
  }
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
  std::string line = "1301,\"x\",1,1000,0,0,0,2024/5/1,0,0,0,100,0,0";
  // The text above holds 14 fields, and the loop adds fields 15 to 60, so the line has 60 in all.
  for (int k = 15; k <= 60; ++k) line += ",0";
  ASSERT_TRUE(platform::WriteTextLines(DataFolder + "株価/G240502.DAT", {line}));
  {
    velmora_test::ScriptedDialogs d;
    Trigger("GyoSekiOldRead");
    EXPECT_TRUE(d.Shown().empty());
  }
  EXPECT_TRUE(platform::FileExists(DataFolder + "Ｇ旧業績/G240502.DAT"));
  GyosekiHeaderDates dates;
  ASSERT_TRUE(GyosekiHeaderRead(dates));
  // The day comes from the file name, G240502 giving 2024/5/2, and not from the input date
  // 2024/5/1 inside the line.
  EXPECT_EQ(dates.Gyoseki, Day(2024, 5, 2));
  bool shown = false;
  for (const OverlayText& t : form_->Texts()) shown = shown || t.text.find("Ｉ：前回金利読込月日：") != std::string::npos;
  EXPECT_TRUE(shown);
}

// F4 over a day file whose second line holds a date that names no day (a
// period end or the input date): the run ends naming the file, the line and
// the date; the first line's stock stays imported, the header keeps the day
// before and the file stays where it was. Nothing is stored as no date.
TEST_F(FileImportWindowTest, OldFilesStopAtADateThatNamesNoDay) {
  // Builds a line of 60 fields, all "0" unless set. The three yearly groups start at fields 36, 44
  // and 52 counted from zero, so the period passed in lands in field 52.
  auto datLine = [](int code, const std::string& input, const std::string& period) {
    std::vector<std::string> f(60, "0");
    f[0] = std::to_string(code);
    f[1] = "\"x\"";
    f[3] = "1000";
    f[7] = input;
    f[11] = "100";
    const std::string rows[3][2] = {{"2022/3/31", "2"}, {"2023/3/31", "4"}, {period, "6"}};
    for (int r = 0; r < 3; ++r) {
      f[36 + 8 * r] = rows[r][0];
      f[37 + 8 * r] = rows[r][1];
      f[38 + 8 * r] = "1000";
    }
    std::string line;
    for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
    return line;
  };
  // The other layout: 62 fields, with the input date before the code and the period ends at fields
  // 37, 45 and 53.
  auto csvLine = [](int code, const std::string& input) {
    std::vector<std::string> f(62, "0");
    f[0] = input;
    f[1] = std::to_string(code);
    f[2] = "\"x\"";
    f[3] = "\"x\"";
    for (int r = 0; r < 3; ++r) f[37 + 8 * r] = "2024/3/31";
    std::string line;
    for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
    return line;
  };
  // The first case spoils a period end, since February 2024 has 29 days, and the second an input
  // date with month 13. The first line of each file is good, so the run has something to keep.
  const struct {
    const char* file;
    std::string first, second;
    const char* date;
  } cases[] = {{"G240502.DAT", datLine(1301, "2024/5/1", "2024/3/31"), datLine(2001, "2024/5/1", "2024/2/30"), "2024/2/30"},
               {"G240502.Csv", csvLine(1301, "2024/5/1"), csvLine(2001, "2024/13/1"), "2024/13/1"}};
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(platform::WriteTextLines(DataFolder + "株価/" + c.file, {c.first, c.second}));
    {
      velmora_test::ScriptedDialogs d;
      Trigger("GyoSekiOldRead");
      // Fatal, because the next line reads the first message.
      ASSERT_EQ(d.Shown().size(), 1u);
      EXPECT_EQ(d.Shown()[0].kind, "warning");
      EXPECT_TRUE(d.Saw(std::string(c.file) + " 2行目：2001 x：日付「" + c.date + "」は正しくありません。")) << d.Shown()[0].text;
    }
    EXPECT_TRUE(platform::FileExists(DataFolder + "株価/" + c.file));
    GyosekiHeaderDates dates;
    ASSERT_TRUE(GyosekiHeaderRead(dates));
    EXPECT_NE(dates.Gyoseki, Day(2024, 5, 2));
    ASSERT_TRUE(MeigaraDataLoad(1301));
    EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, Day(2024, 5, 1));  // the line before stays read
    ASSERT_TRUE(MeigaraDataLoad(2001));
    // In the first case the input date of this line is a real one, yet it is not stored either:
    // one bad date holds back the whole stock.
    EXPECT_EQ(MeigaraData.GyosekiNyuryokubi, 0);
    // Removes the file that stopped the run, so that the next case finds only its own in the
    // folder.
    ASSERT_TRUE(platform::DeleteFile(DataFolder + "株価/" + c.file));
  }
}

// F4 over an old results line: each year's row stands beside its label
// (period, kind, sales, ordinary and net profit, EPS, dividend; a forecast's
// kind is its input date), with the stock's figures and its input date.
TEST_F(FileImportWindowTest, OldResultsShowEachYearsRowBesideItsLabel) {
  std::vector<std::string> f(60, "0");
  f[0] = "2001";
  f[1] = "\"x\"";
  f[2] = "12000";
  f[3] = "1000";
  f[7] = "2024/5/1";
  f[11] = "100";
  f[13] = "150000";
  const char* rows[3][7] = {{"2022/3/31", "2", "1000", "100", "60", "3050", "1000"},
                            {"2023/3/31", "4", "1100", "110", "66", "3300", "1000"},
                            {"2024/3/31", "6", "1200", "120", "70", "3530", "1250"}};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 7; ++k) f[36 + 8 * r + k] = rows[r][k];
  std::string line;
  for (size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + f[k];
  ASSERT_TRUE(platform::ForceDirectories(DataFolder + "株価"));
  ASSERT_TRUE(platform::WriteTextLines(DataFolder + "株価/G240502.DAT", {line}));
  {
    velmora_test::ScriptedDialogs d;
    Trigger("GyoSekiOldRead");
    EXPECT_TRUE(d.Shown().empty());
  }
  // Per-share figures are written in hundredths, so 3050 shows as 30.5 and 1250 as 12.5. Dates
  // lose their century: 2024/3/31 becomes 24/3/31.
  const struct {
    int y;
    const char* label;
    std::vector<std::string> row;  // at x 350, 420, 480, 530, 580, 630, 680
  } years[] = {{60, "前々期=", {"22/3/31", "2", "1000", "100", "60", " 30.5", " 10.0"}},
               {80, "前　期=", {"23/3/31", "4", "1100", "110", "66", " 33.0", " 10.0"}},
               {100, "当　期=", {"24/3/31", "24/5/1", "1200", "120", "70", " 35.3", " 12.5"}}};
  const int xs[] = {350, 420, 480, 530, 580, 630, 680};
  for (const auto& y : years) {
    SCOPED_TRACE(y.label);
    EXPECT_EQ(TextAt(form_, 300, y.y), y.label);
    for (size_t k = 0; k < y.row.size(); ++k) EXPECT_EQ(TextAt(form_, xs[k], y.y), y.row[k]) << "x " << xs[k];
  }
  EXPECT_EQ(TextAt(form_, 400, 120), "株数=12000");
  // A hundredth of the 150000 put in field 13.
  EXPECT_EQ(TextAt(form_, 680, 120), "一株資産=1500");
  EXPECT_EQ(TextAt(form_, 580, 140), "入力日=24/5/1");
}

// Esc in the middle of a stock: the run stops, the stock in hand is not
// stored and its text stays; the released window is not drawn on.
struct EscPump : platform::EventPump {
  int calls = 0;
  size_t textsAtEsc = 0;
  void ProcessMessages() override {
    // Sends Esc at the first pump only, so the run is interrupted at a fixed point. The pointer is
    // tested again after the key, since the key may have released the window.
    if (++calls == 1 && GyskGetForm) {
      QTest::keyClick(GyskGetForm.data(), Qt::Key_Escape);
      if (GyskGetForm) textsAtEsc = GyskGetForm->Texts().size();
    }
  }
  // Always false, so the run can stop only through the key press that the window itself receives.
  bool EscapePressed() override { return false; }
};

TEST_F(FileImportWindowTest, EscMidRun) {
  const std::string folder = ResultsFetchFolder();
  ASSERT_TRUE(platform::ForceDirectories(folder));
  for (int code : {1301, 2001}) ASSERT_TRUE(platform::WriteTextLines(folder + PublisherExportName(code), Export(code)));
  EscPump pump;
  platform::SetEventPump(&pump);
  velmora_test::ScriptedDialogs d;
  d.File(folder + "1301G.txt").Input("1301").Yes();
  Trigger("PublisherReadFromExcel");
  // The window is released by a deferred delete, so GyskGetForm becomes null only once that event
  // is delivered.
  Flush();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_EQ(RunFlag, 0);
  EXPECT_EQ(titles_, 1);
  EXPECT_FALSE(d.Saw("終わったよ！"));
  EXPECT_TRUE(d.Saw("中断しました。"));  // told even with no page left unread
  EXPECT_TRUE(platform::FileExists(folder + "1301G.txt"));
  EXPECT_TRUE(platform::FileExists(folder + "2001G.txt"));
  ASSERT_TRUE(MeigaraDataLoad(1301));
  // The name from the export was not saved, although the run had already begun on this stock.
  EXPECT_NE(MeigaraData.Name.Get(), "会社1301");
}

// F6 names the pages it did not read (their code differs from their file's)
// however the run ends: after a failure with the failure, after Esc alone.
TEST_F(FileImportWindowTest, F6NamesThePagesNotReadAfterAFailureAndAfterEsc) {
  const std::string folder = DataFolder + "pages/";
  ASSERT_TRUE(platform::ForceDirectories(folder));
  // The first code picks the file name and pageCode is what the page itself says. When they
  // differ, the import leaves the page unread and lists it at the end.
  auto page = [&](int code, const std::string& pageCode, const std::string& sales) {
    const std::string html = "東洋経済　<b>2024年第2集</b><td>" + pageCode +
                             "</td><td>会社</td><td>x</td>【業績】<tr><td>&nbsp;連23.3</td><td>" + sales +
                             "</td><td>1</td><td>1</td><td>1</td><td>1</td><td><span>10</span></td></tr>【ご注意】<td>x</td>";
    ASSERT_TRUE(platform::WriteWholeFile(folder + Broker2PageName(code), SjisToEuc(platform::Utf8ToSjis(html))));
  };
  page(2001, "1301", "1,000");  // another stock's page
  // The run passes over the first page and fails on this one, so the message has to carry both the
  // bad cell and the list of unread pages.
  page(3001, "3001", "1,2x0");  // a sales cell that is no number
  {
    velmora_test::ScriptedDialogs d;
    d.File(folder + Broker2PageName(2001)).Input("2001").Yes();
    Trigger("Broker2KihoYomikomiKey");
    EXPECT_TRUE(d.Saw("1,2x0"));
    EXPECT_TRUE(d.Saw("読込まなかった頁：\n" + Broker2PageName(2001)));
    EXPECT_FALSE(d.Saw("終わったよ！"));
  }
  // With a valid number in place the page can no longer fail, which leaves Esc as the reason for
  // the second run to stop.
  page(3001, "3001", "1,200");
  EscPump pump;
  platform::SetEventPump(&pump);
  velmora_test::ScriptedDialogs d;
  d.File(folder + Broker2PageName(2001)).Input("2001").Yes();
  Trigger("Broker2KihoYomikomiKey");
  Flush();
  EXPECT_FALSE(GyskGetForm);
  EXPECT_TRUE(d.Saw("中断しました。"));
  EXPECT_TRUE(d.Saw("読込まなかった頁：\n" + Broker2PageName(2001)));
  EXPECT_TRUE(platform::FileExists(folder + Broker2PageName(2001)));
  EXPECT_TRUE(platform::FileExists(folder + Broker2PageName(3001)));  // stopped before it
}

}  // namespace
}  // namespace results_test
