// Every print command of the chart print, the book, the stock list, the
// orders, the portfolio and the results book, on a printer whose document
// does not begin: the user cancelling the print dialog is told once, on the
// command's own asker, as information and is no failure; a printer that
// cannot begin is the command's failure, for its window to tell. Either way
// nothing is printed, nothing is reported as done, and no dialog opens past
// the asker.
#include <functional>
#include <string>
#include <vector>

#include "PrintFixture.h"
#include "RecordingPrinter.h"
#include "ScriptAsker.h"
#include "ScriptedDialogs.h"
#include "book/TamaPrint.h"
#include "lists/MeigaraListOut.h"
#include "trade/Order.h"
#include "trade/Portfolio.h"
#include "trade/SimRecord.h"
#include "trade/SimRecordPrint.h"

namespace print_test {
namespace {

struct PrintCommand {
  const char* name;
  std::function<platform::Status(platform::Asker&)> run;
};

std::vector<PrintCommand> Commands() {
  return {
      {"chart screen print", [](platform::Asker& a) { return GamenInsatuRun(a); }},
      {"chart on two sheets",
       [](platform::Asker& a) {
         MultiSheetArm(2);
         const platform::Status st = GamenInsatuRun(a);
         EXPECT_EQ(CalcWholeRange, 2);  // nothing printed: still armed
         MultiSheetRelease();
         return st;
       }},
      {"actual-size sheet",
       [](platform::Asker& a) {
         // the sheet is asked for before its job opens; Yes, and then the job fails to begin
         auto& s = static_cast<ScriptAsker&>(a);
         s.threeWay.push_back(platform::DialogResult::Yes);
         const platform::Status st = GensunPrintStart(a, GensunKind::Month, true);
         EXPECT_EQ(PrintPageNo, 0);  // no sheet counted: the next F11 prints sheet 1 again
         EXPECT_EQ(s.asked.size(), 1u);
         if (!s.asked.empty()) { EXPECT_EQ(s.asked[0].rfind("1ページを印刷", 0), 0u); }
         s.asked.clear();
         return st;
       }},
      {"book",
       [](platform::Asker& a) {
         TamaPrintJob job;
         return TamaPrintRun(a, job);
       }},
      {"stock list",
       [](platform::Asker& a) -> platform::Status {
         const platform::Result<int32_t> pages = MeigaraListPrint(a);
         if (!pages) return pages.status();
         EXPECT_EQ(pages.Value(), 0);
         return {};
       }},
      {"order sheet", [](platform::Asker& a) { return OrderPrint(a, EncodeDay(2019, 9, 30)); }},
      {"portfolio", [](platform::Asker& a) { return PortFolioPrint(a); }},
      {"results book",
       [](platform::Asker& a) {
         SimRecordState.Mode = SimBookMode::Kabuka;
         SimRecordState.Grid.SetColCount(3);
         SimRecordState.Grid.SetRowCount(2);
         SimRecordState.Grid.Set(1, 1, "R1");
         return SimRecordPrint(a);
       }},
      {"results summary",
       [](platform::Asker& a) {
         // more rows than the print takes: a printed summary would say so
         SimRecordState.SummaryGrid.SetRowCount(SimSummaryPrintMax + 10);
         std::string notice;
         const platform::Status st = SimRecordSummaryPrint(a, &notice);
         EXPECT_EQ(notice, "");
         return st;
       }},
  };
}

std::string Joined(const velmora_test::ScriptedDialogs& d) {
  std::string all;
  for (const std::string& t : d.Texts()) all += "[" + t + "]";
  return all;
}

class PrintCancelTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PrintCanvas = nullptr;
    VisibleBarCount = 250;
    ViewLastBar = 1000;
    ViewFirstBar = 751;
  }
};

TEST_F(PrintCancelTest, ACancelledDialogIsToldAndNoPrinterIsTheCommandsFailure) {
  for (const PrintCommand& c : Commands()) {
    for (const bool cancel : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (cancel ? ", cancelled" : ", no printer"));
      velmora_test::RecordingPrinter printer;
      printer.cancel = cancel;
      printer.refuse = !cancel;
      velmora_test::ScriptedDialogs d;
      ScriptAsker asker;
      const platform::Status st = c.run(asker);
      if (cancel) {
        EXPECT_TRUE(st) << st.Text();
        EXPECT_EQ(asker.told, std::vector<std::string>{"印刷を取り消しました。"});
      } else {
        ASSERT_FALSE(st);
        EXPECT_NE(st.Text().find("プリンターが使えません。"), std::string::npos) << st.Text();
        EXPECT_TRUE(asker.told.empty());  // told once, by the window
      }
      EXPECT_TRUE(asker.asked.empty());
      EXPECT_TRUE(d.Shown().empty()) << Joined(d);
      EXPECT_EQ(printer.begun, 0);
      EXPECT_TRUE(printer.documents.empty());
      EXPECT_EQ(PrintCanvas, nullptr);
      EXPECT_EQ(MouseDragMode, 0);
      EXPECT_EQ(CalcWholeRange, 0);
    }
  }
}

}  // namespace
}  // namespace print_test
