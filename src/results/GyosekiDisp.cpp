/*
 * Fills the results window's header, grids and summary panels from the rows, stock data and list
 * entry in hand, and runs the prompts that change them. GyosekiShowCurrent reads a stock, binds it
 * to the window as v.Shown, tidies and draws; the edit commands work on that bound stock, whatever
 * the list position is now. They check that the records in hand still belong to it, take the
 * answers and save inside a transaction. Drawing is not passive: the grids grade rows as they go
 * and the summary fill may set EPS and dividend in MeigaraData, so the saves come after it. Those
 * records are program-wide globals, which is why a refused row entry puts them back from a
 * Snapshot.
 */
#include "results/GyosekiDisp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/ResultsState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "results/GyosekiCalc.h"
#include "store/GyosekIO.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "util/DateCalc.h"
#include "util/NumCast.h"
#include "util/TextAdm.h"

namespace {

// The list entry of the stock the window shows: found by its code in the
// list in hand, never at the list position; when another list is in hand
// now, the master list's record of it, read once into the window's model.
MeigaraRecordType& Entry(GyosekiViewModel& v) {
  const store::WriteSubject& shown = v.Shown.Subject();
  if (MeigaraRecordType* e = MeigaraEntryOf(shown)) return *e;
  // Outside.Code is the key of this one-record cache: the file is read again when the shown code
  // differs from it. With code 0 the block runs on each call but opens no file and gives a blank
  // entry.
  if (v.Outside.Code != shown.Code() || shown.Code() == 0) {
    v.Outside = MeigaraRecordType{};
    platform::RecordFile f(sizeof(MeigaraRecordType));
    MeigaraRecordType r;
    // only shown (the window writes only to the list in hand): a record that
    // cannot be read shows the stock without its entry's fields
    if (shown.Code() != 0 && f.OpenRead(MeigaraListPath()))
      for (int64_t k = 1; k <= MeigaraListMax; ++k) {
        const platform::Result<bool> read = f.ReadOrEnd(k, &r);
        // A code outside 1000..9998 ends the search like the end of the file does, so a record
        // behind such a slot is not found.
        if (!read || !read.Value() || r.Code < 1000 || r.Code > 9998) break;
        if (r.Code == shown.Code()) {
          v.Outside = r;
          break;
        }
      }
    // Set even when the search found nothing. The blank entry then counts as looked up, and the
    // next call for the same stock does not scan the file again.
    v.Outside.Code = static_cast<uint16_t>(shown.Code());
  }
  return v.Outside;
}

// The shown stock's records as the rules take them: the rows and the stock
// data in hand, and its own list entry.
GyosekiSubject ShownRecords(GyosekiViewModel& v) { return {GyosekiBuf, &MeigaraData, &Entry(v), platform::Today()}; }

std::string Fixed(double x, int width, int decimals, bool thousands = false) {
  return FormatFixed(x, width, decimals, thousands);
}
// Trimmed fixed text with thousands separators.
std::string Comma(double x, int decimals) { return AddComma(Trim(Fixed(x, 1, decimals))); }

// A negative stored capital counts in units of 100 million, a positive one in millions: -500 gives
// 50,000 million. The product is formed in 64 bits and capped at INT32_MAX, so a large stored
// value cannot overflow.
int32_t CapitalMillions(int32_t stored) {
  return stored < 0 ? static_cast<int32_t>(std::min<int64_t>(int64_t(stored) * -100, INT32_MAX)) : stored;
}
// The inverse of CapitalMillions. Up to 32,700 the figure is kept as it is; above that it is
// divided by 100 and negated, which drops the last two digits: 50,000 is stored as -500 and reads
// back exactly, 32,750 is stored as -327 and reads back as 32,700.
int32_t CapitalStored(int64_t v) {
  return v <= 32700 ? static_cast<int32_t>(std::max<int64_t>(v, INT32_MIN)) : -static_cast<int32_t>(std::min<int64_t>(v / 100, INT32_MAX));
}

// Grade 0 gives an empty cell and 1 to 9 the name; a larger value has no name and is shown as its
// number, so odd data stays visible.
std::string GradeText(uint8_t g) {
  if (g == 0) return "";
  if (g <= 9) return std::string(GyosekiGradeName(g));
  return std::to_string(g);
}

// The kind field holds either a small code or a day number. 2, 4 and 6 are printed as digits and 0
// as blank; other values are taken for the date a forecast was announced.
std::string KindText(uint16_t kind) {
  if (kind == 0) return "";
  if (kind == 2 || kind == 4 || kind == 6) return std::to_string(kind);
  return DateToYmd(kind);
}

// Percentage cell of row value v against base b (column rules of the grids).
std::string PercentCell(double v, double b, bool lossRule, bool renpiRule) {
  double pct;
  if (b > 0) {
    // Cut to tenths of a percent before the cell rounds it to a whole number: 1,500 against 1,000
    // gives 0.5, then 500, then 50. A base of 0 has no percentage and leaves the cell empty.
    pct = std::trunc((v / b - 1) * 1000) * 0.1;
  } else if (b < 0) {
    // With a negative base the plain quotient would have the wrong sign, so the result is negated.
    // For base -100 and value 50 the renpi rule gives 150, the change measured against the size of
    // the loss, and the loss rule gives 50, the value itself measured against it. Columns with
    // neither rule stay empty.
    if (renpiRule)
      pct = -0.1 * std::trunc((v / b - 1) * 1000);
    else if (lossRule)
      pct = -0.1 * std::trunc(((v - b) / b + 1) * 1000);
    else
      return "";
  } else {
    return "";
  }
  return PadLeft(Fixed(pct, 5, 0, true), 5);
}

// The comparison row of row i for the percentage columns; 0 when none.
int32_t PercentBase(int32_t i, int32_t first, bool editView) {
  // The row above is the base unless it is itself a forecast (kind above 10). Then the search goes
  // back to the nearest settled row: with row 98 settled and 99 a forecast, row 100 is compared
  // with 98. Kind 6 counts as settled in the normal view but not in the edit view. Row i - 1 is
  // read at once, so callers start at the second row of a half.
  int32_t p = i - 1;
  const uint16_t k = GyosekiBuf[i - 1].Kubun;
  if (k > 10) {
    p = 0;
    for (int32_t j = i - 1; j >= first; --j) {
      const uint16_t kj = GyosekiBuf[j].Kubun;
      if (kj == 4 || kj == 2 || (!editView && kj == 6)) {
        p = j;
        break;
      }
    }
  }
  // The last row of the half (100 or 200) may forecast two years past the settled row found above.
  // It is then measured against the row just before it, the forecast of the year between, so that
  // the percentage spans one year. With p at 0 there is no settled row and the columns stay empty.
  const int32_t last = first + 99;
  if (i == last && p != 0 && GyosekiBuf[i].Kessanki != 0 && GyosekiBuf[p].Kessanki != 0 &&
      YearOf(GyosekiBuf[i].Kessanki) - YearOf(GyosekiBuf[p].Kessanki) == 2)
    p = last - 1;
  return p;
}

void PercentColumns(TextGrid& g, int32_t gridRow, int32_t i, int32_t p, bool renketu) {
  if (p == 0) return;
  const GyosekiRecordType& r = GyosekiBuf[i];
  const GyosekiRecordType& b = GyosekiBuf[p];
  g.Set(4, gridRow, PercentCell(r.Uriage, b.Uriage, false, false));
  g.Set(6, gridRow, PercentCell(r.Keijo, b.Keijo, true, false));
  g.Set(8, gridRow, PercentCell(r.Rieki, b.Rieki, true, false));
  g.Set(10, gridRow, PercentCell(r.Eps, b.Eps, true, false));
  g.Set(12, gridRow, PercentCell(r.Haitou, b.Haitou, false, false));
  // The consolidated grid shows the equity ratio in column 14, which RowCells has already filled;
  // writing a percentage there would overwrite it.
  if (!renketu) g.Set(14, gridRow, PercentCell(r.Renpi, b.Renpi, false, true));
}

void GridTitles(TextGrid& g, const std::vector<std::string>& titles, const std::vector<int>& widths) {
  g.SetSize(17, 101);
  g.FixedRows = 1;
  g.FixedCols = 1;
  // Titles may be shorter than 17 and are padded with blanks, but widths is indexed for all 17
  // columns without a check, so a caller has to pass 17 of them.
  for (int c = 0; c < 17; ++c) {
    g.Set(c, 0, c < static_cast<int>(titles.size()) ? titles[c] : "");
    g.SetColWidth(c, widths[c]);
  }
  for (int r = 1; r <= 100; ++r) g.ClearRow(r);
}

// One consolidated or non-consolidated row's value cells.
void RowCells(TextGrid& g, int32_t gridRow, const GyosekiRecordType& r, float epsShown, int32_t bpsShown,
              bool renketu) {
  // Fills the value columns and leaves the percentage columns and the grade in column 16 to the
  // caller. EPS and BPS come as separate arguments because the non-consolidated grid may show a
  // value carried down from an earlier row, which must not get into the record.
  g.Set(1, gridRow, DateToYmd(r.Kessanki));
  g.Set(2, gridRow, KindText(r.Kubun));
  g.Set(3, gridRow, PadLeft(Fixed(r.Uriage, 5, 0, true), 11));
  g.Set(5, gridRow, PadLeft(Fixed(r.Keijo, 5, 0, true), 11));
  g.Set(7, gridRow, PadLeft(Fixed(r.Rieki, 5, 0, true), 11));
  g.Set(9, gridRow, PadLeft(Fixed(epsShown, 5, 1, true), 12));
  g.Set(11, gridRow, PadLeft(Fixed(r.Haitou, 5, 1, true), 12));
  // From column 13 on the two grids differ: consolidated has BPS and equity ratio in 13 and 14,
  // non-consolidated has Renpi, its percentage and BPS in 13 to 15.
  if (renketu) {
    g.Set(13, gridRow, PadLeft(std::to_string(bpsShown), 11));
    g.Set(14, gridRow, PadLeft(Fixed(r.JikoShihonHi, 5, 1, true), 5));
  } else {
    g.Set(13, gridRow, PadLeft(Fixed(r.Renpi, 5, 1, true), 12));
    g.Set(15, gridRow, PadLeft(std::to_string(bpsShown), 11));
  }
}

std::string Ratio(double v) { return PadLeft(Trim(Fixed(v, 3, 1)) + " %", 10); }

// Typed answers, read by the program's one reader of typed numbers: the
// refusal names the figure and the text.
constexpr int64_t kFigureMax = 999999999;  // sales, profits (millions), share counts
constexpr int64_t kPerShareMax = 99999999;
platform::Result<double> DecimalAnswer(const std::string& text, const std::string& field, int64_t lo = -kPerShareMax,
                                       int64_t hi = kPerShareMax) {
  return ReadDecimal(text, field, lo, hi);
}
// The default limits of 999,999,999 either way lie inside 32 bits, so the callers can cast an
// accepted answer to int32_t without loss.
platform::Result<int64_t> IntAnswer(const std::string& text, const std::string& field, int64_t lo = -kFigureMax,
                                    int64_t hi = kFigureMax) {
  return ReadNumber(text, field, lo, hi);
}

// What the date prompts of the window say, and their refusals too.
const char kDateForm[] = "YYMMDD か YY/MM/DD で記入してください。";
const char kKindForm[] = "４=前期決算、２=過去決算、年月日=予想発表期日";
// A results row is kept by the tidy only with a period and sales.
const char kRowNeeds[] = "新しい行には決算期と売上げが要ります。";
bool RowKept(const GyosekiRecordType& r) { return r.Kessanki > 1 && r.Uriage != 0; }

// A copy in memory of what a row command can change: all 201 rows, the stock data and the shown
// stock's list entry. The entry is held by reference as well, so Restore writes it back where it
// came from. The list must therefore not be reloaded, nor the view model destroyed, while a
// Snapshot is alive.
struct Snapshot {
  GyosekiRecordType buf[201];
  MeigaraDataRecordType data;
  MeigaraRecordType& at;  // the shown stock's entry
  MeigaraRecordType entry;
  explicit Snapshot(GyosekiViewModel& v) : at(Entry(v)) {
    std::memcpy(buf, GyosekiBuf, sizeof buf);
    data = MeigaraData;
    entry = at;
  }
  // Puts memory back but touches neither the files nor the grids. It leaves the copy unchanged, so
  // it can be called again after a redraw has altered the records.
  void Restore() const {
    std::memcpy(GyosekiBuf, buf, sizeof buf);
    MeigaraData = data;
    at = entry;
  }
};

// A day number as the 16-bit fields hold it; 0 for none or one beyond them.
uint16_t Day16(int64_t d) { return d > 0 && d <= 65535 ? static_cast<uint16_t>(d) : uint16_t(0); }

// A date typed at a prompt, read by the one reader of typed dates, as the
// 16-bit fields hold it (the reader stops short of their end).
platform::Result<uint16_t> TypedDay16(const std::string& text, const std::string& field) {
  const platform::Result<int32_t> d = ReadDate(text, field);
  if (!d) return d.status();
  return Day16(d.Value());
}

// For these codes KihoGridShosaiDisp clears the stock data and saves it cleared before it draws
// the panels.
bool IsPseudoCode(int32_t code) { return (code >= 1002 && code <= 1008) || code == 1011 || code == 1305; }

// The stock data record in hand into the shown stock's record; refused when
// it is another stock's.
platform::Status ShownDataSave(const GyosekiViewModel& v) {
  return MeigaraDataSave(v.Shown.Subject());
}

// The check of a saving command: the folder and list entry always, the rows
// in hand when the command writes them.
platform::Status ShownCheck(const GyosekiViewModel& v, bool rows) {
  const store::WriteSubject& subject = v.Shown.Subject();
  const std::string shown = store::SubjectText(subject);
  if (platform::Status s = store::StockRecordCheck(subject, subject.Code()); !s) return s;
  if (rows) {
    if (platform::Status s = store::StockRecordCheck(subject, GyosekiOwner.Code); !s) return s;
    // A matching code is not enough. The rows must also come from the slot and folder the window
    // was bound to, or GyosekiWrite could put them into another place than the one they were read
    // from.
    if (GyosekiOwner.Slot != subject.Slot() || GyosekiOwner.Folder != subject.Folder())
      return store::SubjectRefused("業績表示", shown, "業績データーの " + std::to_string(GyosekiOwner.Slot) + "番");
  }
  // The grade and the trading unit go to the shown stock's own entry of the
  // list in hand: with another list in hand now, nothing is written.
  if (MeigaraEntryOf(subject) == nullptr)
    return platform::Status::Error("業績表示は" + shown + " のものです。" + shown +
                                   " は今の銘柄リストにないため、書き込みませんでした。\n銘柄リストを表示し直してから実行してください。");
  return {};
}

}  // namespace

// Binds the window to the current code and slot and drops the cached outside entry, so that Entry
// looks the new stock up afresh. CurMeigaraCode and CurMeigaraSlot must be set before the call.
void GyosekiShownTake(GyosekiViewModel& v) {
  v.Shown.FillStock(CurMeigaraCode, CurMeigaraSlot);
  v.Outside = MeigaraRecordType{};
}

GyosekiViewModel::GyosekiViewModel() : Kiho(15, 10), Gyoseki(17, 101), Renketu(17, 101) {
  Kiho.FixedRows = 0;
  for (int c = 0; c < 15; ++c) Kiho.SetColWidth(c, 69);
}

// The position is the identity of a text: putting a text at the same x and y replaces the one
// there. A redraw can thus repeat its calls without piling texts up, and the base date put at 700,
// 5 from several functions stays one text.
void OverlayPut(std::vector<OverlayText>& texts, int x, int y, std::string text, bool white) {
  for (auto& t : texts)
    if (t.x == x && t.y == y) {
      t.text = std::move(text);
      t.white = white;
      return;
    }
  texts.push_back({x, y, std::move(text), white});
}

namespace {
// The height OverlayLayout recognises the header line by. GyosekiHeaderDraw and the base date
// calls pass a literal 5, so both have to change together; texts at another height are not spaced
// out.
constexpr int kHeaderLineY = 5;
// Without trailing blanks, the full-width one too.
std::string TrimRight(std::string s) {
  static const std::string kWide = "\xE3\x80\x80";  // U+3000
  for (;;) {
    // The unsigned cast matters: bytes of UTF-8 Japanese text are above 0x7F and would be negative
    // as signed char, so they would pass for blanks and be cut off. The loop runs until neither
    // test matches because ASCII and full-width blanks can alternate at the end.
    if (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    else if (s.size() >= kWide.size() && s.compare(s.size() - kWide.size(), kWide.size(), kWide) == 0)
      s.resize(s.size() - kWide.size());
    else return s;
  }
}
}  // namespace

// Spaces out the header line so that its texts do not overlap, and leaves the stored texts
// untouched. Texts at other heights are copied as they are and come first in the result. Header
// texts lose their trailing padding, blank ones are dropped, and the rest are sorted from left to
// right and pushed right where needed.
std::vector<OverlayText> OverlayLayout(const std::vector<OverlayText>& texts,
                                       const std::function<int(const std::string&)>& width, int gap) {
  std::vector<OverlayText> line, out;
  for (const OverlayText& t : texts) {
    if (t.y != kHeaderLineY) {
      out.push_back(t);
      continue;
    }
    OverlayText u = t;
    u.text = TrimRight(t.text);
    if (Trim(u.text).empty()) continue;
    line.push_back(std::move(u));
  }
  std::stable_sort(line.begin(), line.end(), [](const OverlayText& a, const OverlayText& b) { return a.x < b.x; });
  // INT32_MIN means nothing has been placed yet, so the first text keeps its x. After that, with a
  // gap of 8, a text at 100 that is 50 wide ends at 150; one meant for 140 moves to 158, while one
  // meant for 300 stays.
  int end = INT32_MIN;
  for (OverlayText& t : line) {
    if (end != INT32_MIN) t.x = std::max(t.x, end + gap);
    end = t.x + width(t.text);
    out.push_back(t);
  }
  return out;
}

std::string KijunDateText() {
  return GyosekiKijunDate == 0 ? "基準日 未設定" : "基準日" + DateToYmd(GyosekiKijunDate);
}

// n counts thousands of shares, and the unit grows with the size to keep the cell short: 10,000
// stays 10,000千株, 25,000 becomes 2,500万株 and 3,000,000 becomes 30億株.
std::string SharesText(int32_t n) {
  std::string s;
  if (n <= 10000)
    s = AddComma(std::to_string(n)) + "千株";
  else if (n <= 1000000)
    s = AddComma(Trim(Fixed(n * 0.1, 5, 0))) + "万株";
  else
    s = AddComma(Trim(Fixed(n * 0.00001, 5, 0))) + "億株";
  return PadLeft(s, 10);
}

// v is in millions and one 億 is 100 million, hence the factor 0.01: 12,300 shows as 123億. With
// decimalUnder10, a compared value up to 1,000 (10億) gets one decimal, so 850 shows as 8.5億. The
// compared value is passed apart from v so that a caller can judge by magnitude.
std::string OkuText(double v, bool decimalUnder10, double compared) {
  const bool oneDecimal = decimalUnder10 && compared <= 1000;
  return PadLeft(Comma(v * 0.01, oneDecimal ? 1 : 0) + "億", 10);
}

void GyosekiHeaderDraw(GyosekiViewModel& v, int screenWidth) {
  const MeigaraRecordType& e = Entry(v);
  // Before a stock has been bound to the window, the title falls back on the current code.
  const int32_t code = v.Shown.Filled() ? v.Shown.Subject().Code() : CurMeigaraCode;
  v.Caption = "業績表示： " + ListState.ListTitle + "   " + std::to_string(code) + "  " + e.Name.Get();
  auto& h = v.Header;
  // Positions are fractions of 80 percent of the screen width: at 1920 pixels r is 1536 and X(0.5)
  // is 768. They are starting points, as OverlayLayout may still move the texts to the right.
  const int r = static_cast<int>(screenWidth * 0.8);
  auto X = [r](double f) { return static_cast<int>(r * f); };
  OverlayPut(h, 700, 5, KijunDateText());
  static const char* ashi[] = {"日足", "週足", "月足", "年足"};
  OverlayPut(h, X(0.02), 5, ashi[static_cast<int>(CurAshi) & 3]);
  OverlayPut(h, X(0.05), 5, IntToStrRight(CurMeigaraIndex, 4) + "/" + std::to_string(MeigaraCount));
  // A field with nothing to say is still put, as blanks or an empty text, because OverlayPut
  // replaces by position; skipping it would leave the former stock's text standing. A Jyotai text
  // set below takes precedence over 東京.
  std::string state = Spaces(17);
  if (e.Torihiki == 8) state = "東京" + Spaces(13);
  if (e.Jyotai == 8) state = "上場停止" + Spaces(9);
  else if (e.Jyotai == 16) state = "銘柄除外" + Spaces(9);
  else if (e.Jyotai == 64) state = "表示保留" + Spaces(9);
  OverlayPut(h, X(0.15), 5, state);
  std::string shijo;
  switch (e.Shijo) {
    case 0: shijo = Spaces(15); break;
    case 1: shijo = "プライム           "; break;
    case 2: shijo = "スタンダード          "; break;
    case 4: shijo = "グロース      "; break;
    case 8: shijo = "ＥＴＦ         "; break;
    case 16: shijo = "REIT    "; break;
    case 32: shijo = "国内指数"; break;
    case 64: shijo = "外国           "; break;
    case 128: shijo = "外国為替"; break;
    default: break;
  }
  OverlayPut(h, X(0.185), 5, shijo);
  // The low three bits are compared as one value, so just 1, 2 and 4 have a name and a combination
  // of them shows blanks.
  const int margin = e.Torihiki & 7;
  OverlayPut(h, X(0.22), 5, margin == 1 ? "現物 " : margin == 2 ? "貸借 " : margin == 4 ? "信用 " : Spaces(12));
  OverlayPut(h, X(0.26), 5, GradeText(e.GyosekiKubun));
  std::string hoyu;
  // The tests overwrite one another, so the highest bit set decides: 3 shows 両建, but 35 (32 + 2 +
  // 1) shows Ａ銘柄. Reordering the lines would change which text wins.
  if (e.Hoyu & 1) hoyu = "現物保有";
  if (e.Hoyu & 2) hoyu = "信用売り ";
  if ((e.Hoyu & 3) == 3) hoyu = "両建      ";
  if (e.Hoyu & 4) hoyu = "信用買い";
  if (e.Hoyu & 8) hoyu = "元保有  　";
  if (e.Hoyu & 16) hoyu = "過去保有";
  if (e.Hoyu & 32) hoyu = "Ａ銘柄";
  if (e.Hoyu & 64) hoyu = "Ｂ保有";
  if (e.Hoyu & 128) hoyu = "Ｃ保有";
  OverlayPut(h, X(0.35), 5, hoyu);
  OverlayPut(h, X(0.43), 5, (e.Kouho & 8) ? "買候補" : "");
  // These marks are appended, unlike the holding text above, so several can stand side by side.
  std::string tags;
  if (e.ScreenMark & 8) tags += "Pasket";
  if (e.ScreenMark & 32) tags += "Quellin";
  if (e.ScreenMark & 16) tags += "Dovrane";
  OverlayPut(h, X(0.5), 5, tags.empty() ? Spaces(32) : tags);
  std::string low = (e.ScreenMark & 4) ? "低位◎" : (e.Flags75 & 4) ? "平均以下" : "";
  OverlayPut(h, X(0.55), 5, low.empty() ? Spaces(30) : low);
  std::string marks;
  if (e.ScreenMark & 2) marks += "資産割";
  if (e.ScreenMark & 1) marks += "黒字化";
  if (e.ScreenMark & 128) marks += "経常30";
  OverlayPut(h, X(0.65), 5, marks.empty() ? Spaces(32) : marks);
}

namespace {

// Company.
void KihoCompany(TextGrid& g, const MeigaraRecordType& e) {
  MeigaraDataRecordType& d = MeigaraData;
  const char* labels0[] = {"業種", "発行株式", "額面", "取引単位", "自己資本比", "特定株比", "浮動株比", "外人株比", "投信株比", "時価総額"};
  for (int r = 0; r < 10; ++r) g.Set(0, r, labels0[r]);
  g.Set(1, 0, GyosyuName(d.Gyosyu));
  g.Set(1, 1, SharesText(d.HakkoKabusu));
  g.Set(1, 2, PadLeft(AddComma(std::to_string(d.Gakumen)) + "円", 10));
  g.Set(1, 3, PadLeft(std::to_string(e.Tani) + "株 ", 10));
  g.Set(1, 4, Ratio(d.JikoShihonHi));
  g.Set(1, 5, Ratio(d.TokuteiKabuHi));
  g.Set(1, 6, Ratio(d.FudoKabuHi));
  g.Set(1, 7, Ratio(d.GaikokuHi));
  g.Set(1, 8, Ratio(d.ToushinHi));
  {
    // A negative value is shown by its magnitude with the shorter unit: 1,500 gives 1,500億円 and
    // -1,500 gives 1,500億.
    const int64_t jv = d.JikaSogakuBase;
    g.Set(1, 9, PadLeft(jv >= 0 ? AddComma(std::to_string(jv)) + "億円" : AddComma(std::to_string(-jv)) + "億", 8));
  }
}

// Balance sheet; gives the debt per share, 0 without an equity ratio.
double KihoBalanceSheet(TextGrid& g) {
  const MeigaraDataRecordType& d = MeigaraData;
  g.Set(3, 0, "当期");
  g.Set(4, 0, "次期予想");
  const char* labels2[] = {"総資産", "ＲＯＥ", "ＲＯＡ", "株主資本", "資本金", "現金等", "利益剰余金", "有利子負債", "一株負債"};
  for (int r = 1; r <= 9; ++r) g.Set(2, r, labels2[r - 1]);
  g.Set(3, 1, OkuText(d.SouShisanCur, false, 0));
  g.Set(4, 1, OkuText(d.SouShisanNext, false, 0));
  g.Set(3, 2, PadLeft(Fixed(d.RoeCur, 5, 1) + " %", 10));
  g.Set(4, 2, PadLeft(Fixed(d.RoeNext, 5, 1) + " %", 10));
  g.Set(3, 3, PadLeft(Fixed(d.RoaCur, 5, 1) + " %", 10));
  g.Set(4, 3, PadLeft(Fixed(d.RoaNext, 5, 1) + " %", 10));
  g.Set(3, 4, OkuText(d.KabunushiShihonCur, false, 0));
  g.Set(4, 4, OkuText(d.KabunushiShihonNext, false, 0));
  // The capital is stored in two units, so it has to go through CapitalMillions before OkuText,
  // which expects millions.
  g.Set(3, 5, OkuText(CapitalMillions(d.Shihonkin), false, 0));
  g.Set(3, 6, OkuText(d.GenkinCur, true, d.GenkinCur));
  g.Set(4, 6, OkuText(d.GenkinNext, true, d.GenkinNext));
  g.Set(3, 7, OkuText(d.RiekiJouyoCur, false, 0));
  g.Set(4, 7, OkuText(d.RiekiJouyoNext, false, 0));
  g.Set(3, 8, OkuText(d.YuurishiFusaiCur, false, 0));
  g.Set(4, 8, OkuText(d.YuurishiFusaiNext, false, 0));
  double debtPerShare = 0;
  if (d.JikoShihonHi != 0) {
    // The equity per share divided by the equity ratio gives the total assets per share, and the
    // part that is not equity is the debt. With a BPS of 1,000 and a ratio of 40 percent that is
    // 2,500 in assets and 1,500 in debt. A ratio of 0 would divide by zero, so the cell stays
    // empty and 0 is returned.
    const double e2 = d.JikoShihonHi * 0.01;
    debtPerShare = d.Bps / e2 * (1 - e2);
    g.Set(3, 9, PadLeft(Comma(debtPerShare, 0) + "円", 10));
  }
  return debtPerShare;
}

// Valuation and cash flow.
void KihoValuationCashFlow(TextGrid& g, const MeigaraRecordType& e) {
  MeigaraDataRecordType& d = MeigaraData;
  g.Set(6, 0, "当期");
  g.Set(7, 0, "次期予想");
  const char* labels5[] = {"ＰＥＲ", "ＰＢＲ", "営業ＣＦ", "投資ＣＦ", "財務ＣＦ", "設備投資", "減価償却", "研究開発", "現金等"};
  for (int r = 1; r <= 9; ++r) g.Set(5, r, labels5[r - 1]);
  if (e.PER != 0) {
    g.Set(6, 1, PadLeft(Fixed(e.PER, 5, 1) + "倍", 10));
  } else {
    // Without a PER in the list entry it is worked out as price over EPS. A missing EPS is taken
    // from the newest consolidated row, else from the newest non-consolidated one, if positive.
    // This writes into MeigaraData: KihoPerShare then shows the value, and KihoGridShosaiDisp
    // saves it.
    if (d.Eps == 0) {
      if (GyosekiBuf[200].Eps > 0) d.Eps = GyosekiBuf[200].Eps;
      else if (GyosekiBuf[100].Eps > 0) d.Eps = GyosekiBuf[100].Eps;
    }
    if (d.Eps != 0) g.Set(6, 1, PadLeft(Fixed(e.Jika / static_cast<double>(d.Eps), 5, 1) + "倍", 10));
  }
  if (e.PBR != 0) g.Set(6, 2, PadLeft(Fixed(e.PBR, 5, 2) + "倍", 10));
  // The magnitude flags choose what OkuText compares with its limit for the decimal. With the flag
  // -5,000 counts as 5,000 and shows no decimal; without it a negative amount falls below the
  // limit and gets one.
  struct Pair {
    int row;
    double cur, next;
    bool magnitudeCur, magnitudeNext;
  } cf[] = {{3, double(d.CfCur[0]), double(d.CfNext[0]), false, false},
            {4, double(d.CfCur[1]), double(d.CfNext[1]), true, true},
            {5, double(d.CfCur[2]), double(d.CfNext[2]), true, true},
            {6, double(d.SetubiCur[0]), double(d.SetubiNext[0]), true, false},
            {7, double(d.SetubiCur[1]), double(d.SetubiNext[1]), false, false},
            {8, double(d.SetubiCur[2]), double(d.SetubiNext[2]), false, false},
            {9, double(d.GenkinCur), double(d.GenkinNext), false, false}};
  for (const auto& p : cf) {
    g.Set(6, p.row, OkuText(p.cur, true, p.magnitudeCur ? std::fabs(p.cur) : p.cur));
    g.Set(7, p.row, OkuText(p.next, true, p.magnitudeNext ? std::fabs(p.next) : p.next));
  }
}

// Per share and growth.
void KihoPerShare(TextGrid& g, double debtPerShare, const GyosekiSubject& shown) {
  MeigaraDataRecordType& d = MeigaraData;
  const MeigaraRecordType& e = *shown.Entry;
  const char* labels8[] = {"売上増加率", "経常増益率", "利益増益率", "一株益", "予想配当", "配当利回", "一株純資産", "修正ＢＰＳ", "一株現金"};
  for (int r = 1; r <= 9; ++r) g.Set(8, r, labels8[r - 1]);
  // The stored rates are ratios to the earlier period, where 1 means no change: 1.08 shows as
  // 108.0%.
  g.Set(9, 1, PadLeft(Fixed(d.UriageZou[0] * 100.0, 5, 1) + "%", 8));
  g.Set(9, 2, PadLeft(Fixed(d.UriageZou[1] * 100.0, 5, 1) + "%", 8));
  g.Set(9, 3, PadLeft(Fixed(d.UriageZou[2] * 100.0, 5, d.UriageZou[2] > 1 ? 0 : 1) + "%", 8));
  g.Set(9, 4, PadLeft(Comma(d.Eps, d.Eps > 100 ? 0 : 1) + "円", 8));
  // Must come before the dividend and the yield are shown, as it puts the forecast dividend into
  // MeigaraData.Haitou, which d refers to.
  HaitouLatestTake(shown);
  g.Set(9, 5, PadLeft(Comma(d.Haitou, 1) + "円", 8));
  // Dividend over price: 30 yen at a price of 1,500 gives 2.00%. Without a price the cell stays
  // empty.
  if (e.Jika != 0) g.Set(9, 6, PadLeft(Fixed(d.Haitou / static_cast<double>(e.Jika) * 100, 5, 2) + "%", 8));
  g.Set(9, 7, PadLeft(AddComma(std::to_string(d.Bps)) + "円", 8));
  // The adjusted BPS depends on the trading unit: for a unit of 0 or 1 it is divided by 100, for
  // 10 by 10 and for 50 by 2, cut to whole yen. A BPS of 125,000 with unit 1 shows 1,250. Other
  // units leave it unchanged.
  int64_t bpsScaled = d.Bps;
  switch (e.Tani) {
    case 0: case 1: bpsScaled = static_cast<int64_t>(std::trunc(d.Bps * 0.01)); break;
    case 10: bpsScaled = static_cast<int64_t>(std::trunc(d.Bps * 0.1)); break;
    case 50: bpsScaled = static_cast<int64_t>(std::trunc(d.Bps * 0.5)); break;
    default: break;
  }
  g.Set(9, 8, PadLeft(AddComma(std::to_string(bpsScaled)) + "円", 8));
  double cashPerShare = 0;
  if (d.HakkoKabusu != 0) {
    // Cash is in millions of yen and shares are in thousands, so the factor 1,000 brings the
    // quotient to yen per share: 5,000 and 20,000 give 250 yen.
    cashPerShare = d.GenkinCur * 1000.0 / d.HakkoKabusu;
    g.Set(9, 9, PadLeft(Comma(cashPerShare, 0) + "円", 8));
  }
  g.Set(10, 9, "ｎＣＰＳ");
  g.Set(12, 9, "ＰｎＣＲ");
  // Both inputs must be present: without the equity ratio the debt would count as 0, and without a
  // share count the cash would. Cash of 250 less debt of 1,500 gives -1,250, and a price of 1,000
  // over that gives -0.80. A negative result is shown; a difference of exactly 0 has no quotient.
  if (d.JikoShihonHi != 0 && d.HakkoKabusu != 0) {
    const double ncps = cashPerShare - debtPerShare;
    g.Set(11, 9, PadLeft(Comma(ncps, 0) + "円", 8));
    if (ncps != 0) g.Set(13, 9, PadLeft(Comma(e.Jika / ncps, 2) + "倍", 8));
  }
}

// Price and cheapness.
void KihoCheapness(TextGrid& g, const MeigaraRecordType& e) {
  MeigaraDataRecordType& d = MeigaraData;
  g.Set(11, 0, "        業績");
  g.Set(12, 0, "更新日");
  if (d.GyosekiNyuryokubi != 0) g.Set(13, 0, PadLeft(DateToYmd(d.GyosekiNyuryokubi), 8));
  g.Set(10, 1, "割安性");
  g.Set(12, 1, "経常比");
  g.Set(13, 1, "/PER  (大");
  g.Set(14, 1, "=割安）");
  {
    // Ordinary-profit growth over PER: larger is cheaper.
    float eps = GyosekiBuf[200].Eps > 0 ? GyosekiBuf[200].Eps : GyosekiBuf[100].Eps > 0 ? GyosekiBuf[100].Eps : 0.0f;
    double figure = 0;
    if (eps > 0 && e.Jika != 0) figure = (d.UriageZou[1] - 1.0) * 100 / e.Jika / eps;
    g.Set(11, 1, PadLeft(Fixed(figure, 5, 1), 8));
  }
  g.Set(10, 2, "売上経常比");
  {
    // Ordinary profit as a share of sales, from the newest consolidated row if it has sales, else
    // from the newest non-consolidated one: 800 on 10,000 gives 8.00%. With no sales in either it
    // shows 0.00%.
    double ratio = 0;
    if (GyosekiBuf[200].Uriage != 0) ratio = double(GyosekiBuf[200].Keijo) / GyosekiBuf[200].Uriage * 100;
    else if (GyosekiBuf[100].Uriage != 0) ratio = double(GyosekiBuf[100].Keijo) / GyosekiBuf[100].Uriage * 100;
    g.Set(11, 2, PadLeft(Fixed(ratio, 5, 2) + "%", 4));
  }
  g.Set(12, 2, "点");
  // The points run to 24 and are shown on a scale of 100, cut to a whole number: 6 gives 25 and 7
  // gives 29. The tiny addition keeps a quotient that falls just short of a whole number from
  // losing one point.
  g.Set(13, 2, PadLeft(std::to_string(static_cast<int32_t>(d.WariyasuPoint * 100.0 / 24.0 + 1e-9)), 6));
  g.Set(10, 3, "現在株価");
  g.Set(11, 3, PadLeft(FormatNum2(e.Jika, 5) + "円", 6));
  g.Set(10, 4, "予想株価");
  g.Set(11, 4, PadLeft(FormatNum2(d.YosoKabuka, 5) + "円", 6));
  if (e.Jika != 0) {
    const double q = double(d.YosoKabuka) / e.Jika;
    g.Set(12, 4, Fixed(q * 100, 5, q > 1 ? 0 : 1) + "%");
  }
  g.Set(10, 5, "10年高低法");
  g.Set(11, 5, "　　高値");
  g.Set(13, 5, "　　安値");
  const char* labels10[] = {"前年比", "当年比", "最大比"};
  for (int k = 0; k < 3; ++k) {
    const int row = 6 + k;
    g.Set(10, row, labels10[k]);
    // HikakuRatio holds pairs, the high at the even index and the low at the odd one, so 当年比 (k =
    // 1) takes elements 2 and 3. The values are shown as yen prices, and the percentages beside
    // them set them against the current price.
    const int32_t hi = d.HikakuRatio[2 * k], lo = d.HikakuRatio[2 * k + 1];
    g.Set(11, row, PadLeft(FormatNum2(hi, 5) + "円", 6));
    g.Set(13, row, PadLeft(FormatNum2(lo, 5) + "円", 6));
    if (e.Jika != 0) {
      g.Set(12, row, Fixed(double(hi) / e.Jika * 100, 5, 0) + "%");
      g.Set(14, row, Fixed(double(lo) / e.Jika * 100, 5, 0) + "%");
    }
  }
}

}  // namespace

// The order of the panels matters: the balance sheet supplies the debt per share that KihoPerShare
// needs, and the valuation panel may fill in the EPS that it shows. Clearing the rows first
// matters too, as cells without a value are skipped and would otherwise keep the former stock's
// figures.
void KihoGridFill(GyosekiViewModel& v) {
  TextGrid& g = v.Kiho;
  g.SetSize(15, 10);
  for (int r = 0; r < 10; ++r) g.ClearRow(r);
  for (int c = 0; c < 15; ++c) g.SetColWidth(c, 69);
  for (int c : {9, 11, 13}) g.SetColWidth(c, 60);
  for (int c : {12, 14}) g.SetColWidth(c, 40);
  const GyosekiSubject shown = ShownRecords(v);
  KihoCompany(g, *shown.Entry);
  const double debtPerShare = KihoBalanceSheet(g);
  KihoValuationCashFlow(g, *shown.Entry);  // may take the EPS from the results rows
  KihoPerShare(g, debtPerShare, shown);
  KihoCheapness(g, *shown.Entry);
}

// Draws the header and summary, and also writes to the files: the stock data, and the list entry
// when the list in hand has the stock. A failed save returns before the Commit. SaveShown and
// RenketuCellEdit call it with a transaction of their own already open.
platform::Status KihoGridShosaiDisp(GyosekiViewModel& v, int screenWidth) {
  if (!v.Shown.Filled()) GyosekiShownTake(v);  // the panels are filled for the current stock
  const int32_t code = v.Shown.Subject().Code();
  platform::Transaction tx;
  if (IsPseudoCode(code)) {
    MeigaraDataClear();
    if (auto s = ShownDataSave(v); !s) return s;
  }
  GyosekiHeaderDraw(v, screenWidth);
  KihoGridFill(v);
  // Has to follow KihoGridFill, which can change the EPS and the dividend in the record.
  if (auto s = ShownDataSave(v); !s) return s;
  // the shown stock's list entry, when the list in hand holds it
  if (MeigaraEntryOf(v.Shown.Subject()) != nullptr)
    if (auto s = MeigaraRecSave(v.Shown.Subject()); !s) return s;
  return tx.Commit();
}

void GyosekiGridDisp(GyosekiViewModel& v, int windowHeight) {
  OverlayPut(v.Header, 700, 5, KijunDateText());
  OverlayPut(v.Header, 120, static_cast<int>(windowHeight * 0.95), "区分：４=前期決算、２=過去決算、年月日=予想発表期日");
  TextGrid& g = v.Gyoseki;
  GridTitles(g,
             {"単独", "決算期", "区分", "売上", "   % ", "経常利益", "   % ", "当期利益", "   % ", "一株益", "   % ", "配当",
              "   % ", "連益", "   % ", "一株資産", "成績"},
             {30, 60, 60, 70, 40, 70, 40, 70, 40, 70, 40, 70, 40, 70, 40, 70, 60});
  float epsAbove = 0;
  int32_t bpsAbove = 0;
  for (int32_t i = 1; i <= 100; ++i) {
    g.Set(0, i, IntToStrRight(i, 4));
    GyosekiRecordType& r = GyosekiBuf[i];
    // A row without a period shows just its number. It leaves the carried EPS and BPS alone, so
    // the next filled row still gets the last known values.
    if (r.Kessanki == 0) continue;
    // A missing EPS or BPS shows the row above's; the row keeps its 0.
    const float eps = r.Eps != 0 ? r.Eps : epsAbove;
    const int32_t bps = r.Bps != 0 ? r.Bps : bpsAbove;
    epsAbove = eps;
    bpsAbove = bps;
    RowCells(g, i, r, eps, bps, false);
    if (i >= 2) {
      PercentColumns(g, i, i, PercentBase(i, 1, false), false);
      // Drawing grades the row in GyosekiBuf, and the grade cell below is filled afterwards so
      // that it shows the new grade. By the contract of GyosekiSeisekiUpdate, row 100 also changes
      // the growth rates and the list entry's grade, so a caller that wants the old state has to
      // restore it after the redraw.
      if (GyosekiBuf[i - 1].Kessanki != 0) GyosekiSeisekiUpdate(ShownRecords(v), i, 1);
    }
    g.Set(16, i, GradeText(r.Seiseki));
    if (r.Kubun == 4) break;  // forecasts after the latest settled period are not shown
  }
}

void RenketuGridDisp(GyosekiViewModel& v) {
  TextGrid& g = v.Renketu;
  GridTitles(g,
             {"連結", "決算期", "区分", "売上", "   % ", "経常利益", "   % ", "当期利益", "   % ", "一株益", "   % ", "配当",
              "   % ", "一株資産", "自己資本比", "", "成績"},
             {30, 60, 60, 70, 40, 70, 40, 70, 40, 70, 40, 70, 40, 70, 70, 0, 60});
  // Grid row n is buffer row n + 100. Unlike the non-consolidated grid, this one carries no EPS or
  // BPS down and does not stop at the settled period, so forecast rows are shown.
  for (int32_t n = 1; n <= 100; ++n) {
    const int32_t i = n + 100;
    g.Set(0, n, IntToStrRight(n, 4));
    GyosekiRecordType& r = GyosekiBuf[i];
    if (r.Kessanki == 0) continue;
    RowCells(g, n, r, r.Eps, r.Bps, true);
    if (n >= 2) {
      PercentColumns(g, n, i, PercentBase(i, 101, false), true);
      // Stop row 101 keeps the comparison inside the consolidated half. The callers draw this grid
      // after the non-consolidated one, so when row 200 is graded, its growth rates and grade are
      // the ones left in the stock data and list entry.
      if (GyosekiBuf[i - 1].Kessanki != 0) GyosekiSeisekiUpdate(ShownRecords(v), i, 101);
    }
    g.Set(16, n, GradeText(r.Seiseki));
  }
}

// Shows the raw rows for an entry: all 100 of them, empty ones included, with zeros as zeros and
// nothing carried down. GyosekiRowEntry offers these cells as default answers, so a carried value
// here could end up stored as if it had been typed.
void GyosekiEditViewFill(GyosekiViewModel& v) {
  TextGrid& g = v.Gyoseki;
  for (int32_t i = 1; i <= 100; ++i) {
    for (int c = 0; c <= 14; ++c) g.Set(c, i, "");
    const GyosekiRecordType& r = GyosekiBuf[i];
    g.Set(0, i, IntToStrRight(i, 3));
    g.Set(1, i, r.Kessanki ? DateToYmd(r.Kessanki) : "0");
    g.Set(2, i, (r.Kubun == 0 || r.Kubun == 2 || r.Kubun == 4 || r.Kubun == 6) ? std::to_string(r.Kubun) : DateToYmd(r.Kubun));
    g.Set(3, i, PadLeft(Fixed(r.Uriage, 5, 0, true), 11));
    g.Set(5, i, PadLeft(Fixed(r.Keijo, 5, 0, true), 11));
    g.Set(7, i, PadLeft(Fixed(r.Rieki, 5, 0, true), 11));
    g.Set(9, i, PadLeft(Fixed(r.Eps, 5, 1, true), 6));
    g.Set(11, i, PadLeft(Fixed(r.Haitou, 5, 1, true), 5));
    g.Set(13, i, PadLeft(Fixed(r.Renpi, 5, 1, true), 6));
    g.Set(15, i, PadLeft(std::to_string(r.Bps), 5));
    // First the bare number; a row with a period gets the grade's name further down, once it has
    // been graded again.
    g.Set(16, i, PadLeft(std::to_string(r.Seiseki), 5));
    if (i >= 2) {
      PercentColumns(g, i, i, PercentBase(i, 1, true), false);
      if (GyosekiBuf[i - 1].Kessanki != 0 && r.Kessanki != 0) GyosekiSeisekiUpdate(ShownRecords(v), i, 1);
    }
    if (r.Kessanki != 0) g.Set(16, i, GradeText(GyosekiBuf[i].Seiseki));
  }
}

// ---- commands -------------------------------------------------------------------------

platform::Result<std::pair<uint16_t, uint16_t>> RowEntryPeriod(RowEntryKind kind) {
  const uint16_t newest = GyosekiBuf[100].Kessanki;
  const uint16_t today = static_cast<uint16_t>(platform::Today());
  if (kind == RowEntryKind::Touki) {
    if (newest == 0) return platform::Status::Error("単独の決算期がまだありません。");
    return std::pair<uint16_t, uint16_t>{newest, today};
  }
  if (newest == 0) return platform::Status::Error("単独の決算期がまだありません。");
  int y, m, d;
  DecodeDay(newest, y, m, d);
  // The next period lies one year after the newest, the previous one a year before. With
  // 2024-03-31 as the newest, Jiki gives 2025-03-31 with today as the announcement date, and the
  // remaining kind gives 2023-03-31 as a settled row of kind 4.
  y += kind == RowEntryKind::Jiki ? 1 : -1;
  int32_t day = 0;
  if (!TryEncodeDay(y, m, d, day) && !TryEncodeDay(y, m, d - 1, day))  // 29 February: the 28th
    return platform::Status::Error("決算期の日付を作れません。");
  return std::pair<uint16_t, uint16_t>{static_cast<uint16_t>(day), kind == RowEntryKind::Jiki ? today : uint16_t(4)};
}

namespace {
// Regrades, tidies, redraws and saves after a change of the rows (one transaction).
platform::Status SaveShown(GyosekiViewModel& v, int screenWidth, int windowHeight, int32_t gradeRow, int32_t stop,
                           bool nonConsolidatedTidy) {
  // Graded here because the redraw ends at a row of kind 4 and may not reach row 100. The redraws
  // stand before the writes, so the rows are stored with the grades the window shows.
  GyosekiSeisekiUpdate(ShownRecords(v), gradeRow, stop);
  if (nonConsolidatedTidy) GyosekiTidy(0);
  GyosekiGridDisp(v, windowHeight);
  GyosekiTidy(100);
  RenketuGridDisp(v);
  platform::Transaction tx;
  // Saves the stock data and the list entry itself; the rows follow below in the same outer
  // transaction, so an error in either step returns before the Commit.
  if (auto s = KihoGridShosaiDisp(v, screenWidth); !s) return s;
  if (auto s = GyosekiWrite(v.Shown.Subject()); !s) return s;
  if (auto s = ShownDataSave(v); !s) return s;
  return tx.Commit();
}
}  // namespace

// Adds one non-consolidated row: moves the rows up, asks for six figures, turns the settled row of
// the year before into a past one, and saves. A cancel, a refused figure or a failed save puts the
// records in memory back to the Snapshot.
platform::Result<EntryOutcome> GyosekiRowEntry(GyosekiViewModel& v, RowEntryKind kind, const Prompt& ask,
                                                int screenWidth, int windowHeight) {
  // Nothing is asked for rows the window does not show.
  if (auto s = ShownCheck(v, true); !s) return s;
  auto period = RowEntryPeriod(kind);
  if (!period) return period.status();
  const auto [kessanki, kubun] = period.Value();
  const MeigaraRecordType& e = Entry(v);
  // The current stock is set to the one the window shows, as the list position may have moved on
  // since. The name is built here because each prompt's caption ends with it.
  CurMeigaraCode = v.Shown.Subject().Code();
  CurMeigaraSlot = v.Shown.Subject().Slot();
  CurMeigaraName = " " + std::to_string(v.Shown.Subject().Code()) + " " + e.Name.Get();
  // Loaded before the Snapshot is taken, so that going back restores this stock's stored data and
  // not whatever record was in hand.
  if (auto s = MeigaraDataLoad(v.Shown.Subject().Code()); !s) return s;
  const Snapshot before(v);  // what a cancel or a refused answer goes back to

  // Each row moves up one place and the oldest, row 1, drops out. Going upwards is essential, as
  // the other direction would copy row 100 into all of them. Row 100 keeps the figures of the
  // former newest row, which then appear as defaults in the prompts; just its period and kind are
  // replaced.
  for (int32_t i = 1; i <= 99; ++i) GyosekiBuf[i] = GyosekiBuf[i + 1];
  GyosekiBuf[100].Kessanki = kessanki;
  GyosekiBuf[100].Kubun = kubun;
  OverlayPut(v.Header, 700, 5, KijunDateText());
  GyosekiEditViewFill(v);

  int32_t g = 100;
  for (int32_t i = 100; i >= 1; --i)
    if (GyosekiBuf[i].Kessanki == kessanki && GyosekiBuf[i].Kubun == kubun) {
      g = i;
      break;
    }
  int y, m, d;
  DecodeDay(GyosekiBuf[g].Kessanki, y, m, d);
  int32_t yearBefore = 0;
  if (!TryEncodeDay(y - 1, m, d, yearBefore)) (void)TryEncodeDay(y - 1, m, d - 1, yearBefore);

  GyosekiRecordType& row = GyosekiBuf[g];
  TextGrid& grid = v.Gyoseki;
  const std::string prompt = grid.Cell(1, g);
  struct Item {
    const char* caption;
    int col;
    int which;  // 0 sales, 1 ordinary, 2 net, 3 EPS, 4 dividend, 5 BPS
    const char* field;
  } items[] = {{"売上げの入力：", 3, 0, "売上げ"}, {"経常利益の入力：", 5, 1, "経常利益"},
               {"利益の入力：", 7, 2, "利益"},     {"一株益の入力：", 9, 3, "一株益"},
               {"配当の入力：", 11, 4, "配当"},     {"一株資産の入力：", 15, 5, "一株資産"}};
  for (const Item& it : items) {
    auto answer = ask(std::string(it.caption) + CurMeigaraName, prompt, Trim(grid.Cell(it.col, g)));
    if (!answer) {
      // The first restore lets the redraw show the old rows; the second undoes the grading done by
      // that redraw.
      before.Restore();
      GyosekiGridDisp(v, windowHeight);
      before.Restore();  // the redraw grades rows; the buffer stays exactly as it was
      return EntryOutcome::Cancelled;
    }
    grid.Set(it.col, g, *answer);
    auto refuse = [&](const platform::Status& s) {
      before.Restore();
      GyosekiGridDisp(v, windowHeight);
      before.Restore();
      return s;
    };
    if (it.which == 3 || it.which == 4) {
      auto value = DecimalAnswer(*answer, it.field);
      if (!value) return refuse(value.status());
      (it.which == 3 ? row.Eps : row.Haitou) = static_cast<float>(value.Value());
    } else {
      // An empty answer leaves the figure at 0; any other text must be an integer.
      auto value = Trim(*answer).empty() ? platform::Result<int64_t>(int64_t(0)) : IntAnswer(*answer, it.field);
      if (!value) return refuse(value.status());
      const int32_t n = static_cast<int32_t>(value.Value());
      (it.which == 0 ? row.Uriage : it.which == 1 ? row.Keijo : it.which == 2 ? row.Rieki : row.Bps) = n;
    }
  }
  // GyosekiRenzokuWalk compares this entry date with the base date, so from here on the stock
  // counts as updated today.
  MeigaraData.GyosekiNyuryokubi = static_cast<uint16_t>(platform::Today());
  // A new settled row replaces the one of a year earlier: adding 2023-03-31 with kind 4 turns the
  // 2022-03-31 row from 4 into 2. GyosekiGridDisp ends at the first row of kind 4, so an older one
  // left as it was would end the grid there.
  for (int32_t i = g - 1; i >= 1; --i)
    if (GyosekiBuf[i].Kessanki == yearBefore && GyosekiBuf[i].Kubun == kubun) {
      GyosekiBuf[i].Kubun = 2;
      grid.Set(2, i, "2");
      break;
    }
  // Taken while the new row is still in place 100; the tidy inside SaveShown may move rows.
  MeigaraData.Bps = GyosekiBuf[100].Bps;
  if (auto s = SaveShown(v, screenWidth, windowHeight, 100, 1, true); !s) {
    before.Restore();
    return s;
  }
  return EntryOutcome::Saved;
}

platform::Status ShihonInput(GyosekiViewModel& v, const Prompt& ask) {
  if (auto s = ShownCheck(v, false); !s) return s;
  if (auto s = MeigaraDataLoad(v.Shown.Subject().Code()); !s) return s;
  // The answers go into a copy, and MeigaraData is replaced once the last one has been accepted. A
  // refused answer halfway thus leaves the record in hand as loaded.
  MeigaraDataRecordType d = MeigaraData;
  TextGrid& g = v.Kiho;
  // A cancel returns the present value as if it had been typed, so the questions go on to the next
  // figure and do not end the command.
  auto answerOf = [&](const char* caption, int col, int row, const std::string& def) {
    auto a = ask(std::string(caption) + g.Cell(col, row), g.Cell(col, row), def);
    return a ? *a : def;  // cancel keeps the value
  };
  // Every answer is checked before anything is kept.
  auto capital =
      IntAnswer(answerOf("資本金の訂正：", 3, 5, std::to_string(CapitalMillions(d.Shihonkin))), "資本金", 0, kFigureMax);
  if (!capital) return capital.status();
  d.Shihonkin = CapitalStored(capital.Value());
  g.Set(3, 5, std::to_string(capital.Value()) + "百万円");
  auto shares = IntAnswer(answerOf("発行株数の訂正：", 1, 1, std::to_string(d.HakkoKabusu)), "発行株数", 0, kFigureMax);
  if (!shares) return shares.status();
  d.HakkoKabusu = static_cast<int32_t>(shares.Value());
  // Shares are entered in thousands and confirmed in millions: 25,000 shows as 25.0百万株.
  g.Set(1, 1, Fixed(shares.Value() * 0.001, 5, 1) + "百万株");
  struct Ratio_ {
    const char* caption;
    int row;
    float* field;
    const char* name;
    // The lower limit. The equity ratio may go down to -999, as equity can be negative, while the
    // shareholder ratios start at 0.
    int64_t lo;
  } ratios[] = {{"自己比の訂正：", 4, &d.JikoShihonHi, "自己資本比", -999},
                {"特定株比の訂正：", 5, &d.TokuteiKabuHi, "特定株比", 0},
                {"浮動株比の訂正：", 6, &d.FudoKabuHi, "浮動株比", 0}};
  for (const auto& r : ratios) {
    auto value = DecimalAnswer(answerOf(r.caption, 1, r.row, Trim(Fixed(*r.field, 5, 1))), r.name, r.lo, 999);
    if (!value) return value.status();
    *r.field = static_cast<float>(value.Value());
    g.Set(1, r.row, Fixed(value.Value(), 5, 1) + "%");
  }
  MeigaraData = d;
  platform::Transaction tx;
  if (auto s = ShownDataSave(v); !s) return s;
  return tx.Commit();
}

platform::Status KihoCellEdit(GyosekiViewModel& v, int col, int row, const Prompt& ask, int screenWidth,
                                 int windowHeight) {
  (void)screenWidth;
  (void)windowHeight;
  MeigaraRecordType& e = Entry(v);
  TextGrid& g = v.Kiho;
  // Column 1, rows 1 to 6, holds shares, par value, trading unit and three ratios; column 3, row
  // 5, holds the capital. A click elsewhere returns without an error and asks nothing.
  const bool editable = (col == 1 && row >= 1 && row <= 6) || (col == 3 && row == 5);
  if (!editable) return {};
  // Also makes sure that the stock is in the list in hand. Then e refers to a real list entry, and
  // the trading unit set through it below is what MeigaraRecSave stores.
  if (auto s = ShownCheck(v, false); !s) return s;
  CurMeigaraCode = e.Code;
  if (auto s = MeigaraDataLoad(v.Shown.Subject().Code()); !s) return s;
  MeigaraDataRecordType& d = MeigaraData;
  const std::string cell = g.Cell(col, row);
  const std::string cellNoPct = DelSubStr(cell, "%");
  platform::Transaction tx;
  if (col == 3) {
    const int32_t cap = CapitalMillions(d.Shihonkin);
    auto a = ask("資本金の訂正：" + cell, std::to_string(cap) + "百万円", std::to_string(cap));
    if (!a) return {};
    auto v2 = IntAnswer(*a, "資本金", 0, kFigureMax);
    if (!v2) return v2.status();
    d.Shihonkin = CapitalStored(v2.Value());
    g.Set(3, 5, std::to_string(v2.Value()) + "百万円");
    if (auto s = ShownDataSave(v); !s) return s;
    return tx.Commit();
  }
  switch (row) {
    case 1: {
      auto a = ask("発行株数の訂正：" + cell, std::to_string(d.HakkoKabusu) + "千株", std::to_string(d.HakkoKabusu));
      if (!a) return {};
      auto n = IntAnswer(*a, "発行株数", 0, kFigureMax);
      if (!n) return n.status();
      d.HakkoKabusu = static_cast<int32_t>(n.Value());
      g.Set(1, 1, PadLeft(Comma(n.Value() * 0.001, 1) + "百万株", 10));
      break;
    }
    case 2: {
      // The default answer is a fixed 50, not the present value, which stands in the prompt
      // instead. Confirming without typing therefore sets 50; the trading unit below does the same
      // with 100.
      auto a = ask("額面の訂正：" + cell, std::to_string(d.Gakumen), "50");
      if (!a) return {};
      auto n = IntAnswer(*a, "額面", 0, kFigureMax);
      if (!n) return n.status();
      d.Gakumen = static_cast<int32_t>(n.Value());
      g.Set(1, 2, PadLeft(AddComma(std::to_string(n.Value())) + "円", 10));
      break;
    }
    case 3: {
      auto a = ask("売買単位の訂正：" + cell, std::to_string(e.Tani), "100");
      if (!a) return {};
      // The limit is the largest value the 16-bit field of the list entry can hold.
      auto n = IntAnswer(*a, "売買単位", 0, 65535);
      if (!n) return n.status();
      e.Tani = static_cast<uint16_t>(n.Value());
      g.Set(1, 3, PadLeft(std::to_string(n.Value()) + "株 ", 10));
      // The trading unit belongs to the list entry, not to the stock data, so this case saves the
      // entry and returns without reaching the save at the end.
      if (auto s = MeigaraRecSave(v.Shown.Subject()); !s) return s;
      return tx.Commit();
    }
    default: {
      const char* captions[] = {"自己資本比の訂正：", "特定株比の訂正：", "浮動株比の訂正："};
      const char* names[] = {"自己資本比", "特定株比", "浮動株比"};
      float* fields[] = {&d.JikoShihonHi, &d.TokuteiKabuHi, &d.FudoKabuHi};
      const int k = row - 4;
      const std::string prompt = k == 0 ? Trim(Fixed(d.JikoShihonHi, 5, 1)) + "%" : Trim(cellNoPct);
      auto a = ask(std::string(captions[k]) + (k == 0 ? cell : cellNoPct), prompt, Trim(cellNoPct));
      if (!a) return {};
      auto x = DecimalAnswer(*a, names[k], k == 0 ? -999 : 0, 999);
      if (!x) return x.status();
      *fields[k] = static_cast<float>(x.Value());
      g.Set(1, row, PadLeft(Trim(Fixed(x.Value(), 3, 1)) + (k == 0 ? " %" : "  %"), 10));
      break;
    }
  }
  if (auto s = ShownDataSave(v); !s) return s;
  return tx.Commit();
}

namespace {
struct RenketuColumn {
  int col;
  const char* caption;
  const char* field;
};
// Decides which consolidated columns can be edited: a percentage column or the grade has no line
// here, so RenketuCellEdit ignores a click on it. Columns 1, 2 and 3 must stay in the table,
// because the questions for a new row use their lookup result without a null check.
constexpr RenketuColumn kRenketuColumns[] = {
    {1, "決算期の訂正：", "決算期"}, {2, "決算区分の訂正：", "決算区分"}, {3, "売上げの訂正：", "売上げ"},
    {5, "経常利益の訂正：", "経常利益"}, {7, "利益の訂正：", "利益"},   {9, "一株益の訂正：", "一株益"},
    {11, "配当の訂正：", "配当"},      {13, "一株資産の訂正：", "一株資産"}, {14, "自己資本比の訂正：", "自己資本比"}};
const RenketuColumn* RenketuColumnOf(int col) {
  for (const auto& c : kRenketuColumns)
    if (c.col == col) return &c;
  return nullptr;
}

// The prompt text of a consolidated cell: its text, the form a date column
// takes, and for a row not yet kept what a row needs.
std::string RenketuPromptText(int col, const std::string& cell, bool fresh) {
  std::string t = fresh ? std::string(kRowNeeds) : std::string();
  auto line = [&t](const std::string& s) {
    if (s.empty()) return;
    if (!t.empty()) t += "\n";
    t += s;
  };
  line(Trim(cell));
  if (col == 2) line(kKindForm);
  if (col == 1 || col == 2) line(kDateForm);
  return t;
}

// Reads the answer for one column into row r; an empty text changes nothing.
platform::Status RenketuAnswerRead(const RenketuColumn& c, const std::string& text, GyosekiRecordType& r) {
  if (text.empty()) return {};
  switch (c.col) {
    case 1: {
      // A period that is no date is refused: as 0 the tidy would drop the whole row.
      const platform::Result<uint16_t> d = TypedDay16(text, c.field);
      if (!d) return d.status();
      r.Kessanki = d.Value();
      return {};
    }
    case 2: {
      // The kinds 0, 2 and 4 as typed; anything else is the date a forecast was announced.
      const std::string kind = NumberInputText(text);
      // Kind 6 is not accepted as a typed code; like other text it goes on to the date reader.
      if (kind == "0" || kind == "2" || kind == "4") {
        r.Kubun = static_cast<uint16_t>(kind[0] - '0');
        return {};
      }
      const platform::Result<uint16_t> d = TypedDay16(text, c.field);
      if (!d) return platform::Status::Error(d.status().Text(), kKindForm);
      r.Kubun = d.Value();
      return {};
    }
    case 3:
    case 5:
    case 7:
    case 13: {
      auto n = IntAnswer(text, c.field);
      if (!n) return n.status();
      const int32_t x = static_cast<int32_t>(n.Value());
      (c.col == 3 ? r.Uriage : c.col == 5 ? r.Keijo : c.col == 7 ? r.Rieki : r.Bps) = x;
      return {};
    }
    default: {
      auto x = DecimalAnswer(text, c.field);
      if (!x) return x.status();
      const float f = static_cast<float>(x.Value());
      if (c.col == 9) r.Eps = f;
      else if (c.col == 11) r.Haitou = f;
      else r.JikoShihonHi = f;
      return {};
    }
  }
}
}  // namespace

platform::Status RenketuCellEdit(GyosekiViewModel& v, int col, int gridRow, const Prompt& ask, int screenWidth,
                                 int windowHeight) {
  TextGrid& g = v.Renketu;
  // 0 tells the caller that no row was saved; it is set again after a successful Commit.
  v.RenketuEditedRow = 0;
  if (gridRow < 1 || gridRow > 100) return {};
  const std::string number = Trim(g.Cell(0, gridRow));
  if (number.empty()) return {};
  // The buffer row comes from the number shown in column 0, so grid row 100 means row 200. The
  // range check keeps an unexpected text from reaching outside the consolidated half.
  const int32_t b = 100 + CommaTextToInt(number);
  if (b < 101 || b > 200) return {};
  const RenketuColumn* clicked = RenketuColumnOf(col);
  if (!clicked) return {};
  // Nothing is asked for rows the window does not show; the summary saved
  // with them is the shown stock's record.
  if (auto s = ShownCheck(v, true); !s) return s;
  if (MeigaraData.Code != v.Shown.Subject().Code())
    if (auto s = MeigaraDataLoad(v.Shown.Subject().Code()); !s) return s;
  GyosekiRecordType& r = GyosekiBuf[b];
  // A row without a period or without sales is dropped by the tidy: on such
  // a row the click starts a new row, and what it needs is asked after the
  // clicked value.
  const bool fresh = !RowKept(r);
  std::vector<std::string> cellsBefore;
  for (int c = 0; c < g.ColCount(); ++c) cellsBefore.push_back(g.Cell(c, gridRow));
  const Snapshot before(v);
  // Undoes the edit in memory and resets this one grid row from its saved cells, so no redraw with
  // its grading is needed. With an empty status it is a silent undo.
  auto refuse = [&](platform::Status s) {
    before.Restore();
    for (int c = 0; c < static_cast<int>(cellsBefore.size()); ++c) g.Set(c, gridRow, cellsBefore[c]);
    return s;
  };
  auto askColumn = [&](const RenketuColumn& c, bool& cancelled) -> platform::Status {
    const std::string cell = g.Cell(c.col, gridRow);
    std::string def = cell;
    if (c.col == 2 && gridRow == 20) def = DateToYmd(platform::Today());
    auto a = ask(std::string(c.caption) + cell, RenketuPromptText(c.col, cell, fresh), def);
    cancelled = !a;
    if (!a) return {};
    // Read first and shown afterwards, so a refused text does not get into the grid.
    if (auto s = RenketuAnswerRead(c, Trim(*a), r); !s) return s;
    g.Set(c.col, gridRow, *a);
    return {};
  };
  bool cancelled = false;
  if (auto s = askColumn(*clicked, cancelled); !s) return refuse(s);
  if (cancelled) return {};  // cancel changes nothing
  // an empty row left as it was (an empty answer) starts nothing
  if (fresh && std::memcmp(&r, &before.buf[b], sizeof r) == 0) return refuse({});
  if (fresh && !RowKept(r)) {
    // Asks for the period, kind and sales the row still lacks, leaving out the column already
    // answered. A click on sales in an empty row, answered with 5,000, goes on to the period and
    // then the kind. A kind of 0 is asked about too, though the row can be kept without one.
    for (int need : {1, 2, 3}) {
      const bool missing = need == 1 ? r.Kessanki <= 1 : need == 2 ? r.Kubun == 0 : r.Uriage == 0;
      if (need == col || !missing) continue;
      if (auto s = askColumn(*RenketuColumnOf(need), cancelled); !s) return refuse(s);
      if (cancelled) return refuse({});
    }
    if (!RowKept(r)) return refuse(platform::Status::Error(kRowNeeds, "行は保存していません。"));
  }
  // Row 200 is the newest consolidated period, so its BPS also becomes the stock's BPS. This has
  // to happen before the tidy, after which place 200 may hold another row.
  const bool bpsToData = col == 13 && b == 200 && !Trim(g.Cell(13, gridRow)).empty();
  const GyosekiRecordType edited = r;  // found again after the tidy has put it in its place
  if (bpsToData) {
    if (auto s = MeigaraDataLoad(v.Shown.Subject().Code()); !s) return refuse(s);
    MeigaraData.Bps = r.Bps;
  }
  // Grades the row while it is still at place b. The tidy may move it, and r, which refers to the
  // place and not to the row, must not be taken for the edited row after that.
  GyosekiSeisekiUpdate(ShownRecords(v), b, 101);
  GyosekiTidy(100);
  GyosekiGridDisp(v, windowHeight);
  RenketuGridDisp(v);
  platform::Transaction tx;
  auto fail = [&](platform::Status s) {
    before.Restore();
    return s;
  };
  if (auto s = KihoGridShosaiDisp(v, screenWidth); !s) return fail(s);
  if (auto s = GyosekiWrite(v.Shown.Subject()); !s) return fail(s);
  if (auto s = tx.Commit(); !s) return fail(s);
  // Finds where the tidy has put the edited row by comparing its period and figures. The loop does
  // not stop at a match, so of several identical rows the last one is reported.
  for (int32_t k = 101; k <= 200; ++k) {
    const GyosekiRecordType& t = GyosekiBuf[k];
    if (t.Kessanki == edited.Kessanki && t.Uriage == edited.Uriage && t.Keijo == edited.Keijo &&
        t.Rieki == edited.Rieki && t.Eps == edited.Eps && t.Haitou == edited.Haitou && t.Bps == edited.Bps)
      v.RenketuEditedRow = k - 100;
  }
  return {};
}

// Walks on from the stock after the current one to the next whose results were entered before the
// base date. Each step makes the stock current, so on StoppedOn its code, slot and stock data are
// in hand, but its results rows are not yet read.
WalkEnd GyosekiRenzokuWalk(const std::function<void()>& pump) {
  for (int32_t i = CurMeigaraIndex + 1; i <= MeigaraCount; ++i) {
    // A cleared RunFlag stops the walk before the next stock is touched, and is set to 1 again so
    // that a further call goes on from the same place. As it is tested on each step, a stop set
    // during pump takes effect at once.
    if (RunFlag == 0) {
      RunFlag = 1;
      return WalkEnd::Rearmed;
    }
    CurMeigaraIndex = i;
    CurMeigaraCode = MeigaraList[i].Code;
    CurMeigaraSlot = MeigaraList[i].Slot;
    (void)MeigaraDataLoad(CurMeigaraCode);  // an unreadable record is cleared by the load
    // With a base date of 45,000 an entry date of 44,990 stops here and 45,000 is passed over. A
    // stock whose entry date is 0 also stops the walk once a base date is set.
    if (MeigaraData.GyosekiNyuryokubi < GyosekiKijunDate) return WalkEnd::StoppedOn;
    if (pump) pump();
  }
  return WalkEnd::PastEnd;
}

platform::Status GyosekiShowCurrent(GyosekiViewModel& v, int screenWidth, int windowHeight) {
  uint8_t flags = 0;
  if (auto s = GyosekiRead(CurMeigaraCode, CurMeigaraSlot, flags); !s) return s;
  if (auto s = MeigaraDataLoad(CurMeigaraCode); !s) return s;
  // Bound after both reads have succeeded, so a failed read leaves the window bound to the stock
  // it showed before. The tidy and the grids follow, and the last call saves the summary; the
  // results rows themselves are not written here.
  GyosekiShownTake(v);
  GyosekiTidy(0);
  GyosekiTidy(100);
  GyosekiGridDisp(v, windowHeight);
  RenketuGridDisp(v);
  return KihoGridShosaiDisp(v, screenWidth);
}

// Makes the typed code the current stock but loads and draws nothing of it: show tells the caller
// to do that. The same code again gives neither show nor a message.
platform::Result<OtherCodeOutcome> TaMeigaraSelect(const std::string& answer) {
  const platform::Result<int64_t> typed = ReadNumber(answer, "銘柄ＣＯＤＥ", 0, 9999);
  if (!typed) return typed.status();
  const int32_t code = static_cast<int32_t>(typed.Value());
  const int32_t previous = CurMeigaraCode;
  if (auto s = MeigaraListLoad(); !s) return s;
  OtherCodeOutcome out;
  if (code == previous) {
    // The list has just been loaded again, so an index from before may point at another stock. The
    // position is looked up anew on each path, even when the stock does not change.
    CurMeigaraIndex = MeigaraIndexFind(previous);
    return out;
  }
  const int32_t index = MeigaraIndexFind(code);
  if (index == MeigaraNotFound) {
    // The stock shown stays the current one.
    CurMeigaraIndex = MeigaraIndexFind(previous);
    out.message = std::to_string(code) + "はありません  ";
    return out;
  }
  CurMeigaraCode = code;
  CurMeigaraIndex = index;
  CurMeigaraSlot = MeigaraList[index].Slot;
  out.show = true;
  return out;
}
