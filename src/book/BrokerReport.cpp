/*
 * Turns the text lines of a broker's trade reports into trades, dividends, adjustments and cash
 * movements. A reader walks the lines once, forward only, picks a block reader by the heading it
 * meets, and that block reader takes the following lines in the fixed order of the printed form.
 * What it reads gathers in one shared state, which is handed to the sink's callbacks at the end of
 * a block and carries over into the next one. Amounts in the fee tables are recognised by column
 * position, since the rows carry no labels. A number or date that cannot be read, or a failing
 * callback, ends the run with that error.
 */
#include "book/BrokerReport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "book/TamaRecord.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

// The full-width blank takes three bytes in UTF-8; ReportTrim relies on that length.
const std::string kWideBlank = "　";

bool Has(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }
// Gives "" when the mark is missing, whereas Before then gives the whole text; callers that chain
// the two depend on this difference.
std::string After(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? std::string() : s.substr(p + sub.size());
}
std::string Before(const std::string& s, const std::string& sub) {
  const size_t p = s.find(sub);
  return p == std::string::npos ? s : s.substr(0, p);
}

// Length in bytes of the UTF-8 character at s[i].
size_t CharLen(const std::string& s, size_t i) {
  // The lead byte alone decides the length. A character cut off at the end of the text is
  // shortened to the bytes left, so a walk by CharLen ends exactly at the size.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return i + n > s.size() ? s.size() - i : n;
}
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = CharLen(s, i);
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// The digit of a full-width digit character, else -1.
int WideDigit(const std::string& ch) {
  static const char* const kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  for (int d = 0; d < 10; ++d)
    if (ch == kDigits[d]) return d;
  return -1;
}

// Fields of a text cut at runs of full-width blanks (empty fields dropped).
std::vector<std::string> WideFields(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (const std::string& ch : Chars(s)) {
    if (ch == kWideBlank) {
      if (!ReportTrim(cur).empty()) out.push_back(ReportTrim(cur));
      cur.clear();
    } else {
      cur += ch;
    }
  }
  if (!ReportTrim(cur).empty()) out.push_back(ReportTrim(cur));
  return out;
}

bool HasWideDigit(const std::string& s) {
  for (const std::string& ch : Chars(s))
    if (WideDigit(ch) >= 0) return true;
  return false;
}

// Digits (full- or half-width) as a half-width text; blanks dropped.
std::string HalfDigits(const std::string& s) {
  // Unknown characters are kept, so the integer conversion that follows can refuse them. "１，２３４"
  // becomes "1234".
  std::string out;
  for (const std::string& ch : Chars(s)) {
    const int d = WideDigit(ch);
    if (d >= 0) out += static_cast<char>('0' + d);
    else if (ch == "－") out += '-';
    else if (ch == "，" || ch == "," || ch == " " || ch == kWideBlank || ch == "\t") continue;
    else if (ch == "．") out += '.';
    else out += ch;
  }
  return out;
}

platform::Status ConvError(const std::string& what) {
  return platform::Status::Error("取引報告書の数字を読めません。", "「" + what + "」");
}

// The error quotes the text as it stood in the report, not the half-width form.
platform::Result<int32_t> HalfInt(const std::string& s) {
  int32_t v = 0;
  if (!TryStrToInt(HalfDigits(s), v)) return ConvError(s);
  return v;
}

// Parts of a full-width number: sign, integer digits, decimal digits.
struct WideNumber {
  // The flag any tells a real "０" from a text without full-width digits, which the converters
  // refuse.
  bool negative = false, any = false, point = false;
  std::string ints, decs;
};
// Everything but full-width digits, "－" and "．" is passed over, half-width digits included:
// "１，２００円" gives ints "1200". A "－" counts wherever it stands.
WideNumber WideParse(const std::string& s) {
  WideNumber n;
  for (const std::string& ch : Chars(s)) {
    const int d = WideDigit(ch);
    if (d >= 0) {
      n.any = true;
      (n.point ? n.decs : n.ints) += static_cast<char>('0' + d);
    } else if (ch == "－") {
      n.negative = true;
    } else if (ch == "．") {
      n.point = true;
    }
  }
  return n;
}

}  // namespace

// --- full-width numbers and dates -------------------------------------------------------

platform::Result<int32_t> ZenkakuToInt(const std::string& s) {
  // Decimals are read but dropped, so "１２．９" gives 12.
  const WideNumber n = WideParse(s);
  if (!n.any) return ConvError(s);
  int64_t v = 0;
  for (char c : n.ints) {
    v = v * 10 + (c - '0');
    // Testing after each digit keeps the 64-bit value from overflowing on a very long run of
    // digits.
    if (v > INT32_MAX) return ConvError(s);
  }
  return static_cast<int32_t>(n.negative ? -v : v);
}

platform::Result<int32_t> ZenkakuToInt100(const std::string& s) {
  const WideNumber n = WideParse(s);
  if (!n.any) return ConvError(s);
  int64_t v = 0;
  for (char c : n.ints) {
    v = v * 10 + (c - '0');
    if (v > INT32_MAX) return ConvError(s);
  }
  // The value is at most INT32_MAX here, so the product fits 64 bits; the 32-bit range is tested
  // again once the decimals are added.
  v *= 100;
  // two decimals, the third rounds half up
  const std::string d = n.decs + "000";
  // The three zeros appended above guarantee three digits to index. "１，２３４．５６７" gives 123400 + 56
  // + 1 = 123457. The rounding is done before the sign is set, so "－１．００５" gives -101.
  v += (d[0] - '0') * 10 + (d[1] - '0') + ((d[2] - '0') >= 5 ? 1 : 0);
  if (v > INT32_MAX) return ConvError(s);
  return static_cast<int32_t>(n.negative ? -v : v);
}

// Everything before "年" is taken as the year, so text in front of the date makes this fail;
// callers with a whole line cut it with KanjiDateCut first.
platform::Result<int32_t> KanjiDateToDay(const std::string& s) {
  if (!Has(s, "年") || !Has(s, "月") || !Has(s, "日")) return ConvError(s);
  const std::string y = Before(s, "年");
  const std::string rest = After(s, "年");
  const std::string m = Before(rest, "月");
  const std::string d = Before(After(rest, "月"), "日");
  int32_t yy = 0, mm = 0, dd = 0;
  if (!TryStrToInt(HalfDigits(y), yy) || !TryStrToInt(HalfDigits(m), mm) || !TryStrToInt(HalfDigits(d), dd))
    return ConvError(s);
  const int32_t day = EncodeDay(yy, mm, dd);
  // EncodeDay's 0 is taken as no valid date, so a 0 never leaves here as a day.
  if (day == 0) return ConvError(s);
  return day;
}

// Cuts the date out of a longer line: "約定日２０２４年１月５日 東" gives "２０２４年１月５日". Without "年", or without
// a "日" after it, the result is "".
std::string KanjiDateCut(const std::string& line) {
  const size_t p = line.find("年");
  if (p == std::string::npos) return "";
  // the four characters before "年"
  std::vector<size_t> starts;
  // The walk goes by characters, not bytes, so that the cut cannot fall inside a multi-byte digit.
  for (size_t i = 0; i < p;) {
    starts.push_back(i);
    i += CharLen(line, i);
  }
  const size_t from = starts.size() >= 4 ? starts[starts.size() - 4] : 0;
  // The search starts at "年", so a "日" in a word before the date is not taken for its end.
  const size_t e = line.find("日", p);
  if (e == std::string::npos) return "";
  return line.substr(from, e + std::string("日").size() - from);
}

std::string ReportHeadClean(const std::string& s) {
  // Only the head is cleaned; blanks and a carriage return at the end stay. When i reaches the
  // size, compare is still valid, finds no blank and the loop ends.
  size_t i = 0;
  for (;;) {
    if (i < s.size() && (s[i] == '\t' || s[i] == ' ')) ++i;
    else if (s.compare(i, kWideBlank.size(), kWideBlank) == 0) i += kWideBlank.size();
    else break;
  }
  return s.substr(i);
}

std::string ReportTrim(const std::string& s) {
  // Drops control characters such as carriage returns as well as both kinds of blank. The casts
  // matter: where char is signed, the bytes of a Japanese character would be negative and count as
  // below ' '.
  size_t a = 0, b = s.size();
  for (;;) {
    if (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    else if (b - a >= 3 && s.compare(a, 3, kWideBlank) == 0) a += 3;
    else break;
  }
  for (;;) {
    if (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    else if (b - a >= 3 && s.compare(b - 3, 3, kWideBlank) == 0) b -= 3;
    else break;
  }
  return s.substr(a, b - a);
}

FeeRowType BaibaiReportFeeRowSplit(const std::string& line) {
  // E holds, per field, the full-width blanks before it plus its own width, that is, the distance
  // from the end of the previous field to the end of this one. Eight blanks and "５０" give 10,
  // seven blanks and "１２３" also give 10, so a right-aligned column keeps its E whatever the number
  // of digits. The fee readers recognise the row layouts by these distances.
  FeeRowType r;
  int blanks = 0;
  std::string field;
  auto flush = [&] {
    if (field.empty()) return;
    // Only the first four fields are stored, but Fields counts on beyond them.
    if (r.Fields < 4) {
      r.E[r.Fields] = blanks + static_cast<int32_t>(platform::SjisLength(field) / 2);
      platform::Result<int32_t> a = ZenkakuToInt(field);
      // A field without a readable number counts as 0 instead of failing the row.
      r.A[r.Fields] = a ? a.Value() : 0;
    }
    ++r.Fields;
    blanks = 0;
    field.clear();
  };
  for (const std::string& ch : Chars(line)) {
    if (ch == kWideBlank) {
      flush();
      // Counted after flush, which resets the count, so the blank that ends a field already
      // belongs to the distance of the next one.
      ++blanks;
    } else if (ch != "\r" && ch != "\n") {
      field += ch;
    }
  }
  flush();
  return r;
}

void BaibaiReportClear(BaibaiReportState& s) {
  // HeaderRead clears before it sets the new kind, so this tests the kind of the block read
  // before.
  const bool keepDate = s.ReportKind == "現物取引" || s.ReportKind == "配当落調整";
  s.Name.clear();
  s.Code = 0;
  s.CodeText.clear();
  s.LineKind.clear();
  s.Kind = 0;
  if (!keepDate) s.TradeDate = 0;
  s.OpenDate = 0;
  s.Shares = s.OpenShares = 0;
  s.Price = s.OpenPrice = 0;
  s.SikakeTesuryo = s.SikakeSyohiZei = 0;
  s.KesaiTesuryo = s.KesaiSyohiZei = 0;
  s.Kasikabu = 0;
  s.KanrihiSum = s.KinriSum = 0;
  s.FeeRows = 0;
  s.TaxClass.clear();
}

std::string BaibaiKindName(int kind) {
  switch (kind) {
    case 0: return "現物買";
    case 1: return "信用買";
    case 2: return "現物売";
    case 3: return "信用売";
    case 4: return "繋決裁";
    case 5: return "信用品渡";
    case 6: return "繋売";
    case 9: return "信用買埋";
    case 11: return "信用売埋";
    case 33: return "信用品受";
    case 128: return "株券入庫";
    case 129: return "配当";
    case 130: return "株券出庫";
    case 132: return "株式分割";
    case 133: return "配当調整";
    // A number outside the list gives "" and no error, so callers must expect an empty name.
    default: return "";
  }
}

// --- the reader ---------------------------------------------------------------------------

namespace {

// Compared with the whole line, not searched in it, so the blank in the middle and the number of
// stars must match exactly.
const char* const kStars = "＊＊＊＊＊＊＊＊＊ ＊＊＊＊＊＊＊＊＊＊＊＊＊＊";
// The two fee headers mirror each other: a long position pays 金利 and receives 逆日歩, a short one the
// reverse. They mark the place just before the first fee row and are searched for including their
// mixed blanks.
const char* const kLongFeeHeader = "金利（お支払い） 逆日歩（お受取り）";
const char* const kShortFeeHeader = "逆日歩（お支払い） 　金利（お受取り）";

// A rule line of dashes between the fee rows.
bool IsSeparator(const std::string& raw) {
  const std::string t = ReportTrim(raw);
  // An empty line would otherwise pass the loop below without an objection and count as a rule
  // line.
  if (t.empty()) return false;
  for (const std::string& ch : Chars(t))
    if (ch != "－" && ch != "─" && ch != "━" && ch != "-" && ch != "ー" && ch != " " && ch != kWideBlank) return false;
  return true;
}

bool IsC(const FeeRowType& r) { return r.E[0] == 10 && r.E[1] == 10; }
bool IsI(const FeeRowType& r) { return r.E[0] == 10 && r.E[1] == 4; }
bool IsM(const FeeRowType& r) { return r.E[0] == 9; }
bool IsL(const FeeRowType& r) { return r.E[0] == 4; }

// Holds references only, so the lines, the sink and the state must outlive it. The cursor i_ never
// goes back: a line a block reader has taken is gone for the others, and Run goes on behind it.
class Reader {
 public:
  Reader(const std::vector<std::string>& lines, BaibaiReportSink& sink, BaibaiReportState& s)
      : L(lines), K(sink), S(s) {}

  platform::Status Run() {
    std::string raw;
    // A stop asked for through Running ends the loop without an error, just as the end of the text
    // does.
    while (Running() && Next(raw)) {
      const std::string line = ReportHeadClean(raw);
      platform::Status st;
      if (line == kStars || Has(line, "（取引店）")) continue;
      if (Has(line, "現在の金銭・証券等の残高明細")) st = CashRead();
      else if (Has(line, "株式等配当金")) st = DividendRead();
      else if (Has(line, "信用取引配当落調整金")) st = AdjustRead();
      else if (Has(line, "作成日")) st = HeaderRead(line);
      if (!st) return st;
      // Set by CashRead when the margin section of the statement begins; it ends the whole run,
      // not just that block.
      if (ended_) break;
    }
    return {};
  }

 private:
  const std::vector<std::string>& L;
  BaibaiReportSink& K;
  BaibaiReportState& S;
  size_t i_ = 0;
  bool ended_ = false;

  // Without a Running callback the reader goes on to the end.
  bool Running() { return !K.Running || K.Running(); }
  bool Next(std::string& raw) {
    // At the end of the text raw keeps its old content, so callers must test the result or be
    // content with the earlier line.
    if (i_ >= L.size()) return false;
    raw = L[i_++];
    return true;
  }
  // The next line with its head cleaned; "" at the end of the file.
  std::string NextClean() {
    std::string raw;
    return Next(raw) ? ReportHeadClean(raw) : std::string();
  }
  // Without a Confirm callback the answer counts as No, so the blocks that ask are not posted.
  bool Ask(const std::string& text) { return K.Confirm && K.Confirm(text); }
  platform::Status Post() {
    platform::Status st = K.Post ? K.Post(S) : platform::Status();
    // Cleared even when the callback failed, so that the kind of this block does not stand in the
    // next.
    S.LineKind.clear();
    return st;
  }
  // A block that cannot be posted: told to the caller, nothing posted.
  platform::Status Skip() {
    // The state still holds what was read of the block, so the callback can name it. The result is
    // always success: a skipped block does not stop the run.
    if (K.Skipped) K.Skipped(S);
    S.LineKind.clear();
    return {};
  }
  platform::Status Date(const std::string& text, int32_t& day) {
    platform::Result<int32_t> d = KanjiDateToDay(KanjiDateCut(text));
    if (!d) return d.status();
    day = d.Value();
    return {};
  }
  // Shares and price (× 100) from the fields after a date: leading fields
  // without digits (the market) are passed over.
  platform::Status SharesPrice(const std::string& text, int32_t& shares, int32_t* price) {
    std::vector<std::string> f = WideFields(text);
    size_t k = 0;
    while (k < f.size() && !HasWideDigit(f[k])) ++k;
    if (k >= f.size()) return ConvError(text);
    platform::Result<int32_t> n = ZenkakuToInt(f[k]);
    if (!n) return n.status();
    shares = n.Value();
    if (price) {
      if (k + 1 >= f.size()) return ConvError(text);
      platform::Result<int32_t> p = ZenkakuToInt100(f[k + 1]);
      if (!p) return p.status();
      *price = p.Value();
    }
    return {};
  }

  // ---- report header --------------------------------------------------------------
  platform::Status HeaderRead(const std::string& line) {
    BaibaiReportClear(S);
    if (Has(line, "信用取引　取引報告書")) S.ReportKind = "信用取引";
    else if (Has(line, "株式　取引報告書")) S.ReportKind = "現物取引";
    else if (Has(line, "投資信託　取引報告書")) S.ReportKind = "投資信託";
    if (Has(line, "ジ")) S.DataLabel = Before(After(line, "ジ"), "作成日");
    if (Has(line, "：")) {
      if (platform::Status st = Date(After(line, "："), S.ReportDate); !st) return st;
    }
    // Without "様" in the line after the heading the report is passed over without an error; that
    // line is used up.
    if (!Has(NextClean(), "様")) return {};
    std::string raw;
    if (!Next(raw)) return {};  // the report's date line
    // This line names the stock and is handed on to the block reader, which cannot fetch it again.
    if (!Next(raw)) return {};
    S.Code = 0;
    if (S.ReportKind == "現物取引" || S.ReportKind == "投資信託") return CashBlocks(raw);
    if (S.ReportKind == "信用取引") return MarginBlock(raw);
    return {};
  }

  // ---- cash and trust trades ------------------------------------------------------
  platform::Status CashBlocks(const std::string& first) {
    // One name can serve several trades; it changes only when a tax class line has closed a stock,
    // at the end of the loop.
    std::string name = ReportTrim(first);
    for (;;) {
      if (!Running()) return {};
      std::vector<std::string> f;
      for (;;) {
        std::string raw;
        if (!Next(raw)) return {};
        const std::string a = ReportHeadClean(raw);
        if (Has(a, "以下余白")) return {};
        if (!Has(a, kWideBlank)) continue;
        f = WideFields(a);
        // Lines before the trade are passed over until one starts with two fields that have
        // digits, the shares and the price.
        if (f.size() >= 2 && HasWideDigit(f[0]) && HasWideDigit(f[1])) break;
      }
      platform::Result<int32_t> sh = ZenkakuToInt(f[0]);
      if (!sh) return sh.status();
      platform::Result<int32_t> pr = ZenkakuToInt100(f[1]);
      if (!pr) return pr.status();
      S.OpenShares = sh.Value();
      S.OpenPrice = pr.Value();
      // the code between "（" and "）"
      const std::string b = NextClean();
      // Reset for each trade, so that a line without brackets does not leave the previous stock's
      // code in place.
      S.Code = 0;
      S.CodeText.clear();
      if (Has(b, "（") && Has(After(b, "（"), "）")) {
        S.CodeText = ReportTrim(Before(After(b, "（"), "）"));
        platform::Result<int32_t> c = HalfInt(S.CodeText);
        if (!c) return c.status();
        S.Code = c.Value();
      }
      std::string side = ReportTrim(NextClean());
      // The side may stand one line lower; only one further line is tried.
      if (side != "買" && side != "売") {
        std::string raw;
        side = Next(raw) ? ReportTrim(raw) : std::string();
      }
      S.LineKind = side;
      // commission and consumption tax
      const std::string d = NextClean();
      int32_t fee = 0, tax = 0;
      // A line without a full-width blank has no amounts; it is used up all the same and both stay
      // 0.
      if (Has(d, kWideBlank)) {
        const std::vector<std::string> g = WideFields(d);
        if (!g.empty()) {
          platform::Result<int32_t> v = ZenkakuToInt(g[0]);
          if (!v) return v.status();
          fee = v.Value();
        }
        if (g.size() >= 2) {
          platform::Result<int32_t> v = ZenkakuToInt(g[1]);
          if (!v) return v.status();
          tax = v.Value();
        }
      }
      S.Name = name;
      // These reports give no trade date per trade, so the report's own date is used, and the one
      // commission goes into the Kesai fields for buys and sales alike.
      S.TradeDate = S.ReportDate;
      S.Shares = S.OpenShares;
      S.Price = S.OpenPrice;
      S.KesaiTesuryo = fee;
      S.KesaiSyohiZei = tax;
      S.TaxClass.clear();
      const std::string e = NextClean();
      const bool taxLine = Has(e, "益税区分：");
      if (taxLine) S.TaxClass = ReportTrim(After(e, "益税区分："));
      // a side other than 買 or 売 is not a trade this reader knows: not posted
      if (side == "買" || side == "売") {
        S.Kind = side == "売" ? tama::GenbutsuUri : tama::GenbutsuKai;
        if (platform::Status st = Post(); !st) return st;
      } else {
        (void)Skip();
      }
      std::string raw;
      if (!Next(raw)) return {};
      const std::string fl = ReportHeadClean(raw);
      if (Has(fl, "◎") || Has(fl, "以下余白")) return {};
      // After a tax class line this line is the name of the next stock; otherwise the name stays
      // for the next trade.
      if (taxLine) name = ReportTrim(fl);
    }
  }

  // ---- margin trades -----------------------------------------------------------------
  platform::Status MarginBlock(const std::string& n) {
    if (Has(n, kWideBlank)) {
      const std::string t1 = ReportTrim(Before(n, kWideBlank));
      const std::string rest = ReportHeadClean(After(n, kWideBlank));
      const std::string t2 = Before(rest, " ");
      const std::vector<std::string> t2c = Chars(ReportTrim(t2));
      const std::vector<std::string> t1c = Chars(t1);
      bool fourDigits = t2c.size() == 4;
      for (const std::string& ch : t2c) fourDigits = fourDigits && WideDigit(ch) >= 0;
      if (fourDigits) {
        S.Name = t1;
        S.CodeText = ReportTrim(t2);
      } else if (!t1c.empty() && WideDigit(t1c.back()) >= 0 && t1c.size() > 4) {
        // Only the last character was tested as a digit; the last four become the code, and
        // HalfInt refuses them if they are not a number.
        S.Name.clear();
        for (size_t k = 0; k + 4 < t1c.size(); ++k) S.Name += t1c[k];
        S.CodeText.clear();
        for (size_t k = t1c.size() - 4; k < t1c.size(); ++k) S.CodeText += t1c[k];
      } else {
        S.Name = t1;
        S.CodeText = Before(After(n, " "), " ");
      }
      platform::Result<int32_t> c = HalfInt(S.CodeText);
      if (!c) return c.status();
      S.Code = c.Value();
    }
    std::string k;
    if (!Next(k)) return Skip();    // the text ends before the trade line
    if (S.Code <= 0) return Skip();  // no stock code found: nothing to post
    // On No the rest of the report is not read here; Run passes over its lines until the next
    // heading.
    if (!Ask("「銘柄：" + S.CodeText + " " + S.Name + "」の取引報告書データーを読込みます。")) return {};
    if (Has(k, "買　新規") || Has(k, "売　新規")) {
      const bool buy = Has(k, "買　新規");
      S.Kind = buy ? tama::ShinyoKai : tama::ShinyoUri;
      S.LineKind = buy ? "買　新規" : "売　新規";
      std::string hand;
      if (platform::Status st = TradeRead(k, hand); !st) return st;
      // TradeRead has stopped just behind the fee header, so the next line is the fee row; the
      // order of these two calls must stay.
      NewFeeRead();
      return Post();
    }
    const bool shortSide = Has(k, "建玉（売）");
    if (!shortSide && !Has(k, "建玉（買）")) return Skip();  // no kind this reader knows: nothing posted
    S.LineKind = shortSide ? "建玉（売）" : "建玉（買）";
    std::string hand;
    if (platform::Status st = TradeRead(k, hand); !st) return st;
    // Emptied first, because an empty word afterwards means that none of the three closings was
    // found.
    S.SettleWord.clear();
    const char* const words[] = {shortSide ? "買　決裁" : "売　決裁", shortSide ? "買　決済" : "売　決済",
                                 shortSide ? "現　渡" : "現　引"};
    for (const char* w : words)
      if (Has(hand, w)) {
        S.SettleWord = w;
        break;
      }
    if (S.SettleWord.empty()) return Skip();  // no closing found: nothing posted
    const bool delivery = S.SettleWord == "現　渡" || S.SettleWord == "現　引";
    S.Kind = shortSide ? (delivery ? tama::ShinaWatashi : tama::KaraUriKaiUme)
                       : (delivery ? tama::GenbikiShinaUke : tama::KaraKaiUriUme);
    if (platform::Status st = SettleRead(hand, shortSide, delivery); !st) return st;
    // The fee readers return the line they stopped on, because it may be the tax class line, which
    // could not be fetched again.
    const std::string last = shortSide ? ShortFeeRead() : LongFeeRead();
    if (S.SettleWord != "現　引" && Has(last, "譲渡益税区分") && Has(last, "："))
      S.TaxClass = ReportTrim(After(last, "："));
    return Post();
  }

  // The opening line: date, market, shares, price; then on to the line that
  // ends the block's opening part, left in `hand`.
  platform::Status TradeRead(const std::string& k, std::string& hand) {
    // The caller must have set LineKind: it is the text behind which the opening date is looked
    // for, and it chooses the end marks below.
    const std::string rest = After(k, S.LineKind);
    if (platform::Status st = Date(rest, S.OpenDate); !st) return st;
    const std::string fields = After(After(rest, "年"), "日");
    if (platform::Status st = SharesPrice(fields, S.OpenShares, &S.OpenPrice); !st) return st;
    std::vector<std::string> ends;
    if (S.LineKind == "買　新規") ends = {kLongFeeHeader};
    else if (S.LineKind == "売　新規") ends = {kShortFeeHeader};
    else if (S.LineKind == "建玉（売）") ends = {"買　決済", "買　決裁", "現　渡"};
    else ends = {"売　決済", "売　決裁", "現　引"};
    // Stays empty when no end mark comes; the text has then been read to its end, and for a
    // closing MarginBlock skips the block.
    hand.clear();
    std::string raw;
    while (Next(raw)) {
      for (const std::string& e : ends)
        if (Has(raw, e)) {
          hand = raw;
          return {};
        }
    }
    return {};
  }

  platform::Status SettleRead(const std::string& hand, bool shortSide, bool delivery) {
    const std::string rest = After(hand, S.SettleWord);
    if (platform::Status st = Date(rest, S.TradeDate); !st) return st;
    const std::string fields = After(After(rest, "年"), "日");
    if (delivery) {
      if (platform::Status st = SharesPrice(fields, S.Shares, nullptr); !st) return st;
      // A delivery line gives shares but no price, so the opening price is taken over.
      S.Price = S.OpenPrice;
    } else {
      if (platform::Status st = SharesPrice(fields, S.Shares, &S.Price); !st) return st;
    }
    std::string raw;
    if (!Next(raw)) return {};
    // The fee header may stand one line lower. Either way the cursor then stands on the first fee
    // row, which is where the fee readers must start.
    if (!Has(raw, shortSide ? kShortFeeHeader : kLongFeeHeader)) Next(raw);
    return {};
  }

  // The fee readers set only the columns they find, so amounts of an earlier block must go first.
  // FeeRows is a bit mask: 1 for the opening costs row, 2 for the closing costs row.
  void FeesZero() {
    S.SikakeTesuryo = S.SikakeSyohiZei = S.KesaiTesuryo = S.KesaiSyohiZei = 0;
    S.Kanrihi = S.Kinri = S.GyakuHibu = S.KenriSyori = S.Kasikabu = 0;
    S.FeeRows = 0;
  }

  void NewFeeRead() {
    FeesZero();
    std::string raw;
    if (!Next(raw)) return;
    if (Has(raw, "最終弁済期日") || IsSeparator(raw)) return;
    const FeeRowType r = BaibaiReportFeeRowSplit(raw);
    if (r.E[0] == 10) {
      // An opening has a single cost row; both bits are set and its amounts go into the Kesai
      // fields.
      S.FeeRows = 3;
      S.KesaiTesuryo = r.A[0];
      if (r.E[1] == 10) S.KesaiSyohiZei = r.A[1];
    }
  }

  // These lines stand behind the fee table. The readers return them unread so that MarginBlock can
  // take the tax class from them.
  static bool TableEnd(const std::string& raw) { return Has(raw, "譲渡益税区分") || Has(raw, "お客様"); }
  std::string ReadOn() {
    std::string raw;
    return Next(raw) ? raw : std::string();
  }

  void LongInterest(const FeeRowType& r) {
    // The place of the third field tells what it is: at 10 a received 逆日歩, stored negative because
    // paid amounts are positive; at 7 the KenriSyori. Amounts of 1200 and 300 in the first case
    // give Kinri 1200 and GyakuHibu -300.
    if (r.E[2] == 10) {
      S.Kinri = r.A[0];
      S.GyakuHibu = -r.A[2];
    } else if (r.E[2] == 7) {
      S.Kinri = r.A[0];
      S.KenriSyori = r.A[2];
    } else if (r.Fields < 3) {
      S.Kinri = r.A[0];
    }
  }
  bool LongManagement(const FeeRowType& r) {
    S.Kanrihi = r.A[0];
    // True means the row was complete and the caller reads one line on; false makes the caller in
    // rows 1 and 2 return this very line.
    if (r.E[1] != 10) return false;
    S.Kinri = r.A[1];
    if (r.E[2] == 4 && r.E[3] == 7) {
      S.KenriSyori = r.A[3];
      return true;
    }
    return false;
  }

  // The fee table after a long position's closing; the line in hand after it.
  std::string LongFeeRead() {
    FeesZero();
    std::string raw;
    if (!Next(raw)) return "";
    // row 1
    if (TableEnd(raw)) return raw;
    if (IsSeparator(raw)) return raw;
    FeeRowType r = BaibaiReportFeeRowSplit(raw);
    // Only a cost row lets the table go on to row 2; any other known row ends it at once.
    if (IsC(r)) {
      S.SikakeTesuryo = r.A[0];
      S.SikakeSyohiZei = r.A[1];
      S.FeeRows |= 1;
      if (S.SettleWord == "現　引" && r.E[2] == 10) S.Kinri = r.A[2];
    } else if (IsI(r)) {
      LongInterest(r);
      return ReadOn();
    } else if (IsL(r)) {
      S.FeeRows = 0;
      if (r.E[1] == 10) S.Kasikabu = r.A[1];
      return ReadOn();
    } else if (IsM(r)) {
      return LongManagement(r) ? ReadOn() : raw;
    } else {
      return raw;
    }
    // row 2
    if (!Next(raw)) return "";
    if (TableEnd(raw)) return raw;
    r = BaibaiReportFeeRowSplit(raw);
    if (IsC(r)) {
      S.KesaiTesuryo = r.A[0];
      S.KesaiSyohiZei = r.A[1];
      S.FeeRows |= 2;
    } else if (r.E[0] == 10 && r.Fields == 1) {
      // A commission without a tax column; it fits none of the four layouts and is therefore
      // tested on its own. Row 3 may still follow.
      S.KesaiTesuryo = r.A[0];
      S.KesaiSyohiZei = 0;
    } else if (IsI(r)) {
      LongInterest(r);
      return ReadOn();
    } else if (IsL(r)) {
      S.FeeRows = 0;
      if (r.E[1] == 10) S.Kasikabu = r.A[1];
      return ReadOn();
    } else if (IsM(r)) {
      return LongManagement(r) ? ReadOn() : raw;
    } else {
      return raw;
    }
    // row 3
    if (!Next(raw)) return "";
    if (TableEnd(raw)) return raw;
    r = BaibaiReportFeeRowSplit(raw);
    // The last possible row: whatever it holds, one line is read on, so the result of
    // LongManagement is not needed.
    if (IsI(r)) LongInterest(r);
    else if (IsM(r)) LongManagement(r);
    return ReadOn();
  }

  // The fee table after a short position's closing.
  std::string ShortFeeRead() {
    FeesZero();
    std::string raw;
    if (!Next(raw)) return "";
    // row 1
    if (TableEnd(raw)) return raw;
    if (IsSeparator(raw)) return raw;
    const FeeRowType r1 = BaibaiReportFeeRowSplit(raw);
    if (IsC(r1)) {
      S.SikakeTesuryo = r1.A[0];
      S.SikakeSyohiZei = r1.A[1];
      S.FeeRows |= 1;
    } else if (IsI(r1)) {
      S.SikakeTesuryo = S.SikakeSyohiZei = S.KesaiTesuryo = S.KesaiSyohiZei = 0;
      // For a short position 逆日歩 is paid and so stored positive, the opposite sign to
      // LongInterest.
      S.GyakuHibu = r1.A[0];
      if (r1.E[2] == 10) S.Kasikabu = r1.A[2];
      return ReadOn();
    } else if (IsL(r1)) {
      S.FeeRows = 0;
      if (r1.E[1] == 10) S.Kasikabu = r1.A[1];
      return ReadOn();
    } else {
      return raw;
    }
    // row 2
    if (!Next(raw)) return "";
    // When the tax class line follows at once, row 1 was the only row, and its fourth column holds
    // Kasikabu. This must come before the TableEnd test, which returns.
    if (Has(raw, "譲渡益税区分") && r1.E[3] == 10) S.Kasikabu = r1.A[3];
    if (TableEnd(raw)) return raw;
    FeeRowType r = BaibaiReportFeeRowSplit(raw);
    if (IsC(r)) {
      S.KesaiTesuryo = r.A[0];
      S.KesaiSyohiZei = r.A[1];
      S.FeeRows |= 2;
    } else if (IsI(r)) {
      S.GyakuHibu = r.A[0];
      if (r.E[2] == 10) S.Kasikabu = r.A[2];
      return ReadOn();
    } else if (IsL(r)) {
      if (r.E[1] == 10) S.Kasikabu = r.A[1];
      return ReadOn();
    } else if (IsM(r)) {
      S.Kanrihi = r.A[0];
      if (r.E[1] == 10) {
        S.GyakuHibu = r.A[1];
        // The distances 9, 10, 4, 10 stand for Kanrihi, GyakuHibu, a column not used, and
        // Kasikabu.
        if (r.E[2] == 4 && r.E[3] == 10) {
          S.Kasikabu = r.A[3];
          return ReadOn();
        }
      }
      return raw;
    } else {
      return raw;
    }
    // row 3
    if (!Next(raw)) return "";
    if (TableEnd(raw)) return raw;
    r = BaibaiReportFeeRowSplit(raw);
    if (IsI(r)) {
      S.GyakuHibu = r.A[0];
      if (r.E[2] == 10) S.Kasikabu = r.A[2];
    } else if (IsL(r)) {
      if (r.E[1] == 10) S.Kasikabu = r.A[1];
    } else if (IsM(r)) {
      S.Kanrihi = r.A[0];
      if (r.E[1] == 10) {
        S.GyakuHibu = r.A[1];
        if (r.E[2] == 4 && r.E[3] == 10) S.Kasikabu = r.A[3];
      } else if (r.E[1] == 4 && r.E[2] == 10) {
        // In this shorter layout, 9, 4, 10, there is no 逆日歩 column, so Kasikabu moves up to the
        // third field.
        S.Kasikabu = r.A[2];
      }
    }
    return ReadOn();
  }

  // Dividends and adjustments carry one amount only; shares, costs and the settlement word of an
  // earlier trade in the shared state must not be posted with it.
  void ClearPosted() {
    S.Shares = 0;
    S.KesaiTesuryo = S.KesaiSyohiZei = 0;
    S.KanrihiSum = S.KinriSum = 0;
    S.Kanrihi = S.Kinri = S.GyakuHibu = S.KenriSyori = S.Kasikabu = 0;
    S.SikakeTesuryo = S.SikakeSyohiZei = 0;
    S.FeeRows = 0;
    S.TaxClass.clear();
    S.SettleWord.clear();
  }

  // ---- dividends: booked as a hand entry is, kind 129 with the amount received ----
  platform::Status DividendRead() {
    S.ReportKind = "株式等配当金";
    if (!Has(NextClean(), "様")) return {};
    NextClean();
    S.Name = ReportTrim(NextClean());
    std::string codeLine = NextClean();
    S.CodeText = ReportTrim(Before(After(codeLine, "（"), "）"));
    platform::Result<int32_t> c = HalfInt(S.CodeText);
    if (!c) return c.status();
    S.Code = c.Value();
    if (!Ask("「銘柄：" + S.CodeText + " " + S.Name + "」の信用取引配当データーを読込みます。")) return {};
    S.Kind = tama::Haitou;
    S.LineKind.clear();
    // The payment date stands either on the code's line or on the one after it.
    if (!Has(codeLine, "年")) codeLine = NextClean();
    if (platform::Status st = Date(codeLine, S.TradeDate); !st) return st;
    std::string amount;
    // The amount is the fourth line after the date; the three between are read and dropped.
    for (int k = 0; k < 4; ++k) amount = NextClean();
    // The amount goes into Price and is therefore kept times 100: "１，２３４" gives 123400.
    platform::Result<int32_t> a = ZenkakuToInt100(ReportTrim(amount));
    if (!a) return a.status();
    ClearPosted();
    S.Price = a.Value();
    NextClean();
    return Post();
  }

  // ---- margin dividend adjustments: kind 133, paid positive, received negative ----
  platform::Status AdjustRead() {
    S.ReportKind = "配当落調整";
    if (!Has(NextClean(), "様")) return {};
    const std::string dl = NextClean();
    // Without a date in this line TradeDate keeps its earlier value.
    if (Has(dl, "年")) {
      if (platform::Status st = Date(dl, S.TradeDate); !st) return st;
    }
    std::string raw;
    while (Running() && Next(raw)) {
      const std::string line = ReportHeadClean(raw);
      if (ReportTrim(line) == "以下余白") break;
      if (!Has(line, " ")) continue;
      const std::string name = ReportTrim(Before(line, " "));
      const std::string codeText = ReportTrim(Before(After(line, " "), " "));
      int32_t code = 0;
      if (name.empty() || !TryStrToInt(HalfDigits(codeText), code) || code <= 1000) continue;  // not a stock line
      S.Name = name;
      S.CodeText = codeText;
      S.Code = code;
      // No passes over this stock only; the loop goes on with the next line.
      if (!Ask("「銘柄：" + S.CodeText + " " + S.Name + "」の信用取引配当落調整金データーを読込みます。")) continue;
      const bool received = Has(line, "買建");
      S.LineKind = received ? "配当調整受領" : "配当調整支払";
      if (!Has(line, "東　京")) continue;
      const std::vector<std::string> f = WideFields(After(line, "東　京"));
      // Behind the market the third field is the amount; a stock line with fewer fields is an
      // error, not a line to pass over.
      if (f.size() < 3) return ConvError(line);
      platform::Result<int32_t> a = ZenkakuToInt100(f[2]);
      if (!a) return a.status();
      ClearPosted();
      S.Kind = tama::HaitouChosei;
      // "５００" on a "買建" line is received and gives -50000; on any other line it is paid and gives
      // 50000.
      S.Price = received ? -a.Value() : a.Value();
      NextClean();
      if (platform::Status st = Post(); !st) return st;
    }
    return {};
  }

  // ---- the cash statement -----------------------------------------------------------
  platform::Status CashRead() {
    int year = 0;
    std::string raw;
    while (Running() && Next(raw)) {
      // The entries give only month and day, so the year is taken from the first line that holds a
      // full date.
      const std::string cut = KanjiDateCut(raw);
      if (cut.empty()) continue;
      int32_t d = 0;
      if (platform::Status st = Date(raw, d); !st) return st;
      year = YearOf(d);
      break;
    }
    // The heading is also quoted in running text as "本書【お取引の明細】"; that mention must not start the
    // entries.
    while (Running() && Next(raw))
      if (Has(raw, "【お取引の明細】") && !Has(raw, "本書【お取引の明細】")) break;
    struct Rule {
      const char* key;
      const char* key2;
      const char* amountAfter;
      int32_t code;
      const char* name;
      bool halfBlankDay;
    };
    // The first rule that fits wins. The first two share their key and are told apart by key2, the
    // direction of the margin money. Code 0 means that the direction is found in the line with the
    // amount.
    static const Rule kRules[] = {
        {"信　用　取　引　保　証　金", "保　証　金　よ　り", "保　証　金　よ　り", 601, "信用保証差戻", true},
        {"信　用　取　引　保　証　金", "保　証　金　へ", "保　証　金　へ", 600, "信用保証差入", true},
        {"振　　　替", nullptr, "振　　　替", 0, "", false},
        {"ご　入　金", nullptr, "ご　入　金", 100, "元金元入", false},
        {"お　引　出　し", nullptr, "お　引　出　し", 101, "元金引出", false},
    };
    while (Running() && Next(raw)) {
      const std::string line = ReportHeadClean(raw);
      if (ReportTrim(line).empty()) continue;
      if (Has(line, "【信用取引】")) {
        ended_ = true;
        return {};
      }
      const Rule* rule = nullptr;
      for (const Rule& r : kRules)
        if (Has(line, r.key) && (!r.key2 || Has(line, r.key2))) {
          rule = &r;
          break;
        }
      if (!rule) continue;
      // month before ".", day up to the first blank
      const std::string dateText = Before(line, rule->halfBlankDay ? " " : "　");
      if (!Has(dateText, ".")) continue;
      platform::Result<int32_t> m = HalfInt(StrRemoveAll(Before(dateText, "."), "."));
      if (!m) return m.status();
      platform::Result<int32_t> d = HalfInt(StrRemoveAll(After(dateText, "."), "."));
      if (!d) return d.status();
      std::string amountLine = After(line, rule->amountAfter);
      std::string dirLine = line;
      // When no "円" follows the key, the amount stands on the next line, and the direction of a
      // transfer is then looked for there too.
      if (!Has(amountLine, "円")) {
        dirLine = NextClean();
        amountLine = dirLine;
      }
      platform::Result<int32_t> amount = HalfInt(ReportHeadClean(Before(amountLine, "円")));
      if (!amount) return amount.status();
      BaibaiCashEntry e;
      e.Code = rule->code;
      e.Name = rule->name;
      if (e.Code == 0) {
        if (Has(dirLine, "振替出金")) {
          e.Code = 400;
          e.Name = "ＦＵＮＤ預入";
        } else if (Has(dirLine, "振替入金")) {
          e.Code = 401;
          e.Name = "ＦＵＮＤ引出";
        } else {
          // A transfer without a known direction gives no entry, though its date and amount have
          // been read by then and can still fail the run.
          continue;
        }
      }
      e.Date = EncodeDay(year, m.Value(), d.Value());
      if (e.Date == 0) return ConvError(dateText);
      e.Amount = amount.Value();
      // Without a Cash callback the entries are still read and checked, but go nowhere.
      if (K.Cash) {
        if (platform::Status st = K.Cash(e, S); !st) return st;
      }
    }
    return {};
  }
};

}  // namespace

// The state is the caller's: values in it at the start can carry into the first block, and those
// of the last block remain afterwards. Success does not tell whether the text was read to its end
// or Running stopped it.
platform::Status BaibaiReportRead(const std::vector<std::string>& lines, BaibaiReportSink& sink,
                                  BaibaiReportState& s) {
  Reader r(lines, sink, s);
  return r.Run();
}
