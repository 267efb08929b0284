/*
 * Each function joins a Stock's fields and fixed markup into one complete HTML page and returns it
 * as a new string; nothing is kept between calls. The code decides the form of the portal's pages:
 * 1001 is laid out as an index, 1003 as a currency and other codes as stocks. Values go in exactly
 * as given, without escaping or number formatting, so a caller controls the text a parser will
 * meet. Line breaks are part of the layouts: the portal pages are a single line, while the others
 * use CR LF and in places put a value a fixed number of lines after its label.
 */
#pragma once
// Quote, history, market-news and index pages as the sites lay them out,
// built from a few fields, for the collector tests and the benchmark.
#include <cstdint>
#include <string>
#include <vector>

namespace quote_pages {

struct Stock {
  int32_t code;
  std::string name, market;  // market as the portal shows it ("東証PRM")
  // Prices and volume are text, so thousands separators or placeholders reach the page unchanged.
  std::string open, high, low, close, volume;
};

// 1001 and 1003 have symbols of their own on the portal; other codes are shown as plain decimals,
// so 1301 gives "1301".
inline std::string PortalSymbolOf(int32_t code) {
  if (code == 1001) return "998407.O";
  if (code == 1003) return "USDJPY=X";
  return std::to_string(code);
}

// The portal's quote page: one line; prevClose "MM/DD" of the previous close.
inline std::string PortalQuote(const Stock& s, const std::string& prevClose, const std::string& industry = "水産・農林業") {
  // The currency title puts the name itself in the brackets and shows no symbol, while the others
  // put the symbol there, as in 潮見【1301】.
  std::string title = s.code == 1003 ? "【" + s.name + "】：為替 - Quote Portal"
                                     : s.name + "【" + PortalSymbolOf(s.code) + "】：株価・株式情報 - Quote Portal";
  std::string p = "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>";
  // Empty HTML comments separate the date from its parentheses: "12/14" comes out as 1,000(<!--
  // -->12/14<!-- -->). The 1,000 is fixed and unrelated to s.close.
  p += "<nav><a href=\"/portfolio\">ポートフォリオ</a></nav><dl><dt>前日終値</dt><dd><span>1,000(<!-- -->" + prevClose +
       "<!-- -->)</span></dd></dl>";
  // The currency page ends here, with a name and a price but no open, high, low or volume.
  if (s.code == 1003) {
    p += "<div id=\"ad_fx\"><span>外国為替</span><h1>" + s.name + "</h1><span class=\"price\">" + s.close + "</span></div>";
    return p + "</body></html>";
  }
  const std::string label = s.code == 1001 ? "値段" : "用語";
  if (s.code == 1001)
    p += "<div id=\"ad_idx\"><h3>国内指数</h3><p>20分ディレイ株価</p><h1>" + s.name + "</h1><span class=\"price\">" +
         s.close + "</span></div>";
  else
    p += "<p><a href=\"/industry/21\">" + industry + "</a></p><div id=\"ad_top\"><span class=\"market\">" + s.market +
         "</span><h1>" + s.name + "</h1><span class=\"price\">" + s.close + "</span></div>";
  // The help link lies inside the dt, so with the tags removed the heading reads 始値用語 for a stock
  // and 始値値段 for the index.
  auto cell = [&](const std::string& l, const std::string& v) {
    return "<dt>" + l + "<a href=\"/help\">" + label + "</a></dt><dd><span>" + v + "</span></dd>";
  };
  p += "<dl>" + cell("始値", s.open) + cell("高値", s.high) + cell("安値", s.low);
  if (s.code != 1001) p += cell("出来高", s.volume);
  p += "</dl>";
  // Codes from 1301 up also get a second list, whose figures are the same for every stock.
  if (s.code > 1300) {
    auto item = [&](const std::string& l, const std::string& v) {
      return "<dt>" + l + "<a href=\"/help\">用語</a></dt><dd><span>" + v + "</span></dd>";
    };
    // The values starting with (連) close the span that item opened and start another, so that dd
    // holds two spans and the figure is in the second.
    p += "<dl>" + item("時価総額", "4,500,000") + item("発行済株式数", "12,345,678") + item("配当利回り", "2.50") +
         item("1株配当", "60.00") + item("PER", "(連)</span><span>12.3") + item("PBR", "(連)</span><span>1.05") +
         item("EPS", "(連)</span><span>150.20") + item("BPS", "(連)</span><span>2,345.6") +
         item("最低購入代金", "412,500") + item("単元株数", "100") + "</dl>";
  }
  return p + "</body></html>";
}

// The fallback site's stock page: CR LF lines.
inline std::string FallbackQuote(const Stock& s, const std::string& prevClose, const std::string& market) {
  std::string p = "<html>\r\n<head><title>" + s.name + "</title></head>\r\n<body>\r\n<p>前日終値（" + prevClose + "）</p>\r\n";
  // The decimals have their own span after the price: close "105" reads as 105.0 once the tags are
  // removed, so close should come without decimals. The market shown is the parameter, not
  // s.market.
  p += "<div class=\"stock_label\">" + std::to_string(s.code) + "&nbsp;&nbsp;" + market + "</div><p class=\"name\">" +
       s.name + "</p><span class=\"fsm\">(+25)</span><div class=\"stock_price\">" + s.close +
       "<span class=\"dec\">.0</span></div><table><tr><th>始値</th><td>" + s.open + "円</td></tr><tr><th>高値</th><td>" +
       s.high + "円</td></tr><tr><th>安値</th><td>" + s.low + "円</td></tr><tr><th>出来高</th><td>" + s.volume +
       "株</td></tr></table>\r\n</body></html>\r\n";
  return p;
}

// The portal's history page for one date; split "2" gives a 1:2 notice row.
inline std::string PortalHistory(const Stock& s, int y, int m, int d, const std::string& split = "") {
  // Month and day are not zero-padded: 2023, 12, 5 gives 2023年12月5日.
  const std::string date = std::to_string(y) + "年" + std::to_string(m) + "月" + std::to_string(d) + "日";
  std::string p = "<html><head><title>" + s.name + "【" + PortalSymbolOf(s.code) + "】：時系列 - Quote Portal</title></head><body>";
  if (s.code == 1001) p += "<div><h3>国内指数</h3></div>";
  else if (s.code == 1003) p += "<div><span>外国為替</span></div>";
  else p += "<div id=\"ad_top\"><span class=\"market\">" + s.market + "</span><h1>" + s.name + "</h1></div>";
  p += "<table><tr><th>日付</th><th>始値</th><th>高値</th><th>安値</th><th>終値</th><th>出来高</th></tr><tr><th>" + date + "</th>";
  // The notice is a th between the date and the prices, so the td cells keep their order and
  // number with or without a split.
  if (!split.empty()) p += "<th>分割: 1株→" + split + "株 (権利落ち)</th>";
  p += "<td><span>" + s.open + "</span></td><td><span>" + s.high + "</span></td><td><span>" + s.low +
       "</span></td><td><span>" + s.close + "</span></td>";
  // For 1001 and 1003 the row stops after the close, although the header still names a volume
  // column.
  if (s.code > 1008) p += "<td><span>" + s.volume + "</span></td>";
  return p + "</tr></table></body></html>";
}

// The fallback site's daily table: the table is on the last line.
inline std::string FallbackHistory(const Stock& s, const std::string& slashDate, const std::string& market) {
  // The fixed +25 stands between close and volume, so volume is the seventh cell of the row.
  return "<html><body>\r\n<div class=\"stock_label\">" + std::to_string(s.code) + "&nbsp;&nbsp;" + market + "</div><p>" +
         s.name + "</p>\r\n<table id=\"fourvalue_timeline\"><tr><td>" + slashDate + "</td><td>" + s.open + "</td><td>" +
         s.high + "</td><td>" + s.low + "</td><td>" + s.close + "</td><td>+25</td><td>" + s.volume + "</td></tr></table>";
}

// The market-news company page; date "2023年12月15日".
inline std::string NewsCompany(const Stock& s, const std::string& date, const std::string& shownCode = "") {
  // shownCode changes only the code in the body; the title keeps s.code, so the two can be made to
  // differ.
  const std::string code = shownCode.empty() ? std::to_string(s.code) : shownCode;
  // Each element becomes one line. The close is on the line after its label, but the other values
  // come two lines after theirs, with the div's opening tag between.
  std::vector<std::string> l = {
      "<html><head><title>" + s.name + "【" + std::to_string(s.code) + "】：企業情報</title></head>",
      "<body>",
      "<div class=\"l-miH02_date\">" + date + " 15:00</div>",
      "<span class=\"m-companyCategory_text  a-baseLinkStyleType02\">",
      code + " <a href=\"/nkd/industry/?n_m_code=021\">水産・農林業</a></span>",
      "<span class=\"m-company_data_select_btn\">" + s.market + "</span>",
      "<h1 class=\"m-headlineLarge_text\">" + s.name + "</h1>",
      "<dt>現在値</dt>",
      "<dd>" + s.close + "</dd>",
      "<dt>始値</dt>",
      "<div class=\"m-st-top_price_detail_list_value\">",
      s.open + "</div>",
      "<dt>高値</dt>",
      "<div class=\"m-st-top_price_detail_list_value\">",
      s.high + "</div>",
      "<dt>安値</dt>",
      "<div class=\"m-st-top_price_detail_list_value\">",
      s.low + "</div>",
      "<dt>売買高</dt>",
      "<div class=\"m-st-top_price_detail_list_value\">",
      s.volume + "株</div>",
      "</body></html>"};
  std::string p;
  for (const auto& x : l) p += x + "\r\n";
  return p;
}

// An index page of the stock-information site: optionally the day's quote
// block, then a table of rows (date "YY/MM/DD", volume).
inline std::string IndexPage(const std::string* quoteDate, const std::string& quoteVolume,
                             const std::vector<std::pair<std::string, std::string>>& rows) {
  std::vector<std::string> l = {"<html>", "<body>"};
  // A null quoteDate leaves the whole block out, and quoteVolume is then ignored.
  if (quoteDate) {
    l.push_back("<div>本日</div>");
    // The filler counts fix the distances: the date is 12 lines below 本日 and the volume 7 lines
    // below the date.
    for (int k = 0; k < 11; ++k) l.push_back("<p>-</p>");
    l.push_back("<td>" + *quoteDate + "</td>");
    for (int k = 0; k < 6; ++k) l.push_back("<p>-</p>");
    l.push_back("<td>" + quoteVolume + "</td>");
  }
  l.push_back("<tr><th>日付</th></tr>");
  for (int k = 0; k < 11; ++k) l.push_back("<th>-</th>");
  // Each row takes ten lines, with the volume again 7 lines below its date. The first date is 12
  // lines below the 日付 heading; with no rows, </tbody> stands there instead.
  for (const auto& [d, v] : rows) {
    l.push_back("<td>" + d + "</td>");
    for (int k = 0; k < 6; ++k) l.push_back("<td>1</td>");
    l.push_back("<td>" + v + "</td>");
    l.push_back("<td>-</td>");
    l.push_back("<td>-</td>");
  }
  l.push_back("</tbody>");
  std::string p;
  for (const auto& x : l) p += x + "\r\n";
  return p;
}

}  // namespace quote_pages
