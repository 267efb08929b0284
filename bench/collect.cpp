#include <benchmark/benchmark.h>

#include "../tests/prices/QuotePages.h"
#include "prices/KabukaPage.h"
#include "prices/SaishinKabuka.h"
#include "util/DateCalc.h"

// Parsing 4,000 quote pages held in memory (no network): the quote date, the
// prices and the day-file line of each. Each page carries 20 KB of head
// matter (scripts, styles) before its body, as portal pages do. Target: < 1 s.
static void BM_Parse4000QuotePages(benchmark::State& state) {
  std::vector<std::pair<int32_t, std::string>> pages;
  const std::string filler = "<script>" + std::string(20000, 'x') + "</script>";
  for (int32_t code = 1301; pages.size() < 4000; ++code) {
    quote_pages::Stock s{code, "銘柄" + std::to_string(code), "東証PRM", "1,234", "1,250", "1,200", "1,240", "123,400"};
    std::string p = quote_pages::PortalQuote(s, "12/14");
    p.insert(p.find("</head>"), filler);
    pages.emplace_back(code, std::move(p));
  }
  const int32_t today = EncodeDay(2023, 12, 15);
  for (auto _ : state) {
    size_t lines = 0;
    for (const auto& [code, page] : pages) {
      const std::string first = PageFirstLine(page);
      int m = 0, d = 0;
      int32_t date = today;
      if (PortalPrevCloseDate(first, m, d)) date = QuoteDateOf(m, d, today);
      QuotePage q;
      std::string line;
      if (PortalQuoteParse(code, first, q) == QuoteVerdict::Ok && SaishinDayLine(date, code, q, line)) ++lines;
    }
    if (lines != pages.size()) state.SkipWithError("a page gave no line");
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pages.size()));
}
BENCHMARK(BM_Parse4000QuotePages)->Unit(benchmark::kMillisecond);
