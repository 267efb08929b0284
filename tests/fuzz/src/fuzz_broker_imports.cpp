// The broker's trade-report text and transaction CSV on any input: the
// reader asks Yes to every question and collects the trades; the CSV rows
// are read, sorted, costed and merged. They may refuse, never crash; a CSV
// row read carries dates that exist.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/BrokerCsv.h"
#include "book/BrokerReport.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (const std::string& l : platform::SplitLines(in)) lines.push_back(platform::SjisToUtf8(l));

  BaibaiReportSink sink;
  int posted = 0;
  sink.Confirm = [](const std::string&) { return true; };
  sink.Post = [&](BaibaiReportState&) {
    ++posted;
    return platform::Status();
  };
  sink.Cash = [&](const BaibaiCashEntry&, const BaibaiReportState&) { return platform::Status(); };
  BaibaiReportState s;
  (void)BaibaiReportRead(lines, sink, s);
  for (const std::string& l : lines) {
    (void)BaibaiReportFeeRowSplit(l);
    (void)ZenkakuToInt(l);
    (void)ZenkakuToInt100(l);
    (void)KanjiDateToDay(l);
  }

  platform::Result<std::vector<BrokerCsvRecordType>> rows = BrokerCsvRead(lines);
  if (rows) {
    // a row read has both its dates, each a day that exists
    for (size_t i = 1; i < rows.Value().size(); ++i)
      if (rows.Value()[i].UkewatashiDate <= 1 || rows.Value()[i].YakujoDate <= 1) std::abort();
    BrokerCsvKubunSet(rows.Value());
    BrokerCsvRowSort(rows.Value());
    BrokerCsvCosts(rows.Value());
    BrokerCsvMerge(rows.Value());
    BrokerCsvRowSort(rows.Value());
    (void)BrokerCsvCutDate(rows.Value());
  }
  return 0;
}
