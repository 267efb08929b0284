// The chart after a change of data folder into a folder whose prices are
// not read yet (F2Dir設定, the first-install question answered はい): the
// chart stays, on the same code, with no bars. Its caption's period read
// 「-00/1/4 243」: the live bar dated as the trading day after a newest bar
// there is not. With no dated bar the period is left empty (its place
// blanked); in the read folder before, it names the bars shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>

#include <regex>
#include <string>
#include <vector>

#include "ChartDrive.h"
#include "DemoStart.h"
#include "TextProbe.h"
#include "TwoDemoFolders.h"
#include "app/AppState.h"
#include "chart/ChartDraw.h"
#include "chart/ChartDrawState.h"
#include "chart/ui/Dremalt.h"
#include "frame/ui/Velmora.h"
#include "platform/Files.h"
#include "settings/ui/TeisuSet.h"
#include "store/ListIO.h"
#include "util/TextAdm.h"

namespace {

using velmora_test::Flush;

class FolderChangeUnreadChart : public ::testing::Test, public velmora_test::TwoDemoFolders {
 public:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(FoldersEnter()); }
  void TearDown() override { FoldersLeave(); }

  // The periods the chart's caption shows when it is drawn ("from-to count",
  // either date possibly missing), as written.
  static std::vector<std::string> PeriodsDrawn() {
    velmora_test::TextProbe probe(DremaltForm->Surface()->Canvas());
    platform::Canvas* canvas = ChartCanvas;
    const auto show = ChartWindowLink.Show;
    ChartWindowLink.Show = [&probe] { ChartCanvas = &probe; };
    ChartCanvas = &probe;
    ChartDraw();
    ChartWindowLink.Show = show;
    ChartCanvas = canvas;
    static const std::regex period(R"(^([0-9]+/[0-9]+/[0-9]+)?-([0-9]+/[0-9]+/[0-9]+)? [0-9]+$)");
    std::vector<std::string> out;
    for (const auto& t : probe.texts)
      if (std::regex_match(Trim(t.text), period)) out.push_back(Trim(t.text));
    return out;
  }
};

TEST_F(FolderChangeUnreadChart, TheChartInAFolderNotReadYetShowsNoPeriod) {
  // the chart on X's first stock: its period
  AppMode = 0;
  VelmoraForm->MenuChartDirectClick();
  Flush();
  ASSERT_TRUE(DremaltForm);
  ASSERT_TRUE(MeigaraListLoad().Ok());
  CurMeigaraIndex = velmora_test::StockAt(1);
  PrevMeigaraCode = 0;
  ChartDisp();
  Flush();
  ASSERT_TRUE(DremaltForm);
  const std::vector<std::string> read = PeriodsDrawn();
  ASSERT_EQ(1u, read.size()) << testing::PrintToString(read);
  EXPECT_NE('-', read[0][0]) << read[0];

  // F2Dir設定 to a folder never started, installed: its prices not read
  const std::string z = dir_.path() + "/Z/";
  ASSERT_NO_FATAL_FAILURE(velmora_test::DemoFolderMake(z));
  dialogs_.Clear();
  if (!TeisuSetForm) nav::Call(nav::TeisuSetForm);
  ASSERT_TRUE(TeisuSetForm);
  dialogs_.File(z + "銘柄Data.dat").Yes();
  TeisuSetForm->DirSettei->trigger();
  Flush();
  ASSERT_EQ(z, DataFolder) << velmora_test::Told(dialogs_);
  ASSERT_TRUE(DremaltForm) << "the chart did not stay";
  int32_t dated = 0;
  for (int32_t i = 1; i <= 1001; ++i)
    if (BarArray[i].Date != 0) ++dated;
  ASSERT_EQ(0, dated) << "the folder's prices are read";
  const std::vector<std::string> unread = PeriodsDrawn();
  DremaltForm->Surface()->Canvas().Image().save(
      QString::fromStdString(velmora_test::OutputDir() + "/chart-folder-not-read.png"));
  EXPECT_TRUE(unread.empty()) << "a period without bars: " << testing::PrintToString(unread);
}

}  // namespace
