/*
 * Puts the current stock or pair list on paper and writes the stock list as a CSV file. Printing
 * takes its rows straight from the global list tables and sends each page through a shared helper
 * as a print job of its own. The CSV text is built mostly from the cells of the list grid, with
 * some fields taken from the records, so the grid has to show the detailed layout before the text
 * is made. The export therefore settles the path and the confirmation first, has the caller redraw
 * the grid, and only then writes.
 */
#include "lists/MeigaraListOut.h"

#include <cmath>
#include <vector>

#include "app/AppState.h"
#include "lists/MeigaraList.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Printer.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "util/DateCalc.h"
#include "util/TextAdm.h"

namespace {

using platform::Status;

// Printer pixels of a position in list units.
struct PrintUnits {
  // Pixels per list unit, scaled with the page width: at 2878 pixels it is 2.95, so u(40) gives
  // 118.
  double r;
  int operator()(double u) const { return static_cast<int>(std::lround(u * r)); }
};

std::string ShortDate(int32_t day) {
  std::string iso = DateToIso(day);
  for (char& c : iso)
    if (c == '-') c = '/';
  return iso;
}

// One page as one print job; false in `printed` when the user cancelled its
// print dialog.
Status PrintPage(platform::Asker& ask, bool& printed,
                 const std::function<void(platform::Canvas&, const PrintUnits&)>& draw) {
  printed = false;
  const std::string title = ListPrintTitle(ListTitle);
  platform::PrintDocument doc(title, platform::Orientation::Portrait, true);
  if (!doc.Begun()) return platform::DocumentNotBegun(ask, "印刷を開始できません。");
  const PrintUnits u{2.95 * doc.Width() / 2878.0};
  platform::Canvas& c = doc.Page();
  c.SetFontName("ＭＳ ゴシック");
  c.SetFontHeight(-u(12));
  c.SetFontColor(platform::clBlack);
  c.TextOut(u(10), u(0), title);
  c.TextOut(u(850), u(0), ShortDate(platform::Today()));
  draw(c, u);
  // The page counts as printed only after the job has finished without an error; each earlier
  // return leaves `printed` false.
  if (!doc.Finish()) return Status::Error("印刷できませんでした。", platform::Printer().LastError());
  printed = true;
  return {};
}

}  // namespace

// Cuts the title from the note for new users onwards, so neither the page heading nor the job name
// carries it.
std::string ListPrintTitle(const std::string& title) {
  const size_t note = title.find("(新規ユーザーの方へ");
  return note == std::string::npos ? title : title.substr(0, note);
}

namespace {

std::string NameOf(int32_t code) {
  // The lookup result is checked against the list bounds before it is used; a code outside the
  // list prints as a blank name.
  const int32_t i = MeigaraIndexFind(code);
  return i >= 1 && i <= MeigaraCount ? MeigaraList[i].Name.Get() : "";
}

// Reads bits 3-5 as one number and ignores the rest: 0x48 >> 3 is 9, and 9 & 7 is 1, which gives
// the word.
std::string ExchangeWord(uint8_t torihiki) { return ((torihiki >> 3) & 7) == 1 ? "東京" : ""; }

// Compares the whole byte, so a value with several bits set, such as 3, gives a blank.
std::string SegmentWord(uint8_t shijo) {
  switch (shijo) {
    case 1: return "プライム";
    case 2: return "スタンダード";
    case 4: return "グロース";
    case 8: return "ＥＴＦ";
    case 16: return "REIT";
    case 64: return "外国";
    default: return "";
  }
}

}  // namespace

platform::Result<int32_t> MeigaraListPrint(platform::Asker& ask) {
  if (IsSayaKind(ChartKind)) {
    const int32_t n = SayaListCount;
    if (n < 1) return Status::Error("印刷する鞘銘柄が有りません。");
    int32_t pages = 0;
    for (int32_t first = 1; first <= n; first += ListPrintLines) {
      bool printed = false;
      const Status st = PrintPage(ask, printed, [&](platform::Canvas& c, const PrintUnits& u) {
        const std::pair<int, const char*> head[] = {{0, "番号"},   {40, "鞘ＣＯＤＥ"}, {120, "銘柄Ａ"},
                                                    {310, "ＵＮＩＴＡ"}, {390, "銘柄Ｂ"},   {580, "ＵＮＩＴＢ"}};
        for (const auto& [x, text] : head) c.TextOut(u(x), u(15), text);
        for (int32_t i = first; i <= n && i < first + ListPrintLines; ++i) {
          const SayaPairRecordType& p = SayaListTable[i];
          const int line = i - first + 1;
          // The line number restarts at 1 on each page, which puts the first row at 35 units,
          // below the headings at 15.
          const int y = u(15 * line + 20);
          c.TextOut(u(0), y, IntToStrRight(i, 3));
          c.TextOut(u(40), y, std::to_string(p.PairCode));
          // A pair code holds both stock codes as decimal digits: 12345678 splits into 1234 for
          // the first stock and 5678 for the second.
          c.TextOut(u(120), y, NameOf(p.PairCode / 10000));
          c.TextOut(u(310), y, IntToStrRight(p.UnitA, 3));
          c.TextOut(u(390), y, NameOf(p.PairCode % 10000));
          c.TextOut(u(580), y, IntToStrRight(p.UnitB, 3));
        }
      });
      // The status comes first: a failure returns its error and drops the page count, while a
      // cancelled dialog is no error and returns the pages printed before it.
      if (!st) return st;
      if (!printed) return pages;
      ++pages;
    }
    return pages;
  }
  const int32_t n = MeigaraCount;
  if (n < 1) return Status::Error("印刷する銘柄が有りません。");
  int32_t pages = 0;
  for (int32_t first = 1; first <= n; first += ListPrintPerPage) {
    bool printed = false;
    const Status st = PrintPage(ask, printed, [&](platform::Canvas& c, const PrintUnits& u) {
      for (int32_t i = first; i <= n && i < first + ListPrintPerPage; ++i) {
        const int line = (i - 1) % ListPrintLines + 1;
        const int col = (i - first) / ListPrintLines;
        const MeigaraRecordType& e = MeigaraList[i];
        // every entry carries its number in the list, in front of its column
        c.TextOut(u(160 * col), u(15 * line + 5), IntToStrRight(i, 3) + " ");
        c.TextOut(u(30 + 160 * col), u(15 * line + 5), std::to_string(e.Code) + " " + e.Name.Get());
      }
    });
    if (!st) return st;
    if (!printed) return pages;
    ++pages;
  }
  return pages;
}

std::string MeigaraCsvFolder() { return DataFolder + "ＣＳＶ/"; }

std::string CsvSafeTitle(const std::string& title) {
  std::string out;
  for (size_t i = 0; i < title.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(title[i]);
    // A run of two or more dots becomes one underscore, while a single dot stays: "a..b/c.d" gives
    // "a_b_c.d".
    if (ch == '.' && i + 1 < title.size() && title[i + 1] == '.') {
      out += '_';
      while (i + 1 < title.size() && title[i + 1] == '.') ++i;
      continue;
    }
    // Bytes from 0x80 up pass unchanged, which keeps multibyte characters whole.
    const bool bad = ch < 0x20 || ch == 0x7F || std::string("/\\:*?\"<>|").find(char(ch)) != std::string::npos;
    out += bad ? '_' : char(ch);
  }
  return out;
}

std::string MeigaraCsvDefaultName() {
  // A current bar outside the array bounds is replaced by entry 1000 for the date in the name.
  const int32_t bar = CurBarIndex >= BarArrayFirst && CurBarIndex <= BarArrayLast ? CurBarIndex : 1000;
  return MeigaraCsvFolder() + CsvSafeTitle(ListTitle) + DateToYymmdd(BarArray[bar].Date) + ".csv";
}

// Accepts a bare file name, which gets the CSV folder in front, or a full path directly inside
// that folder. "x.csv" is completed; "sub/x.csv" already has a slash, so it is compared as it
// stands and refused.
platform::Result<std::string> MeigaraCsvPathOf(const std::string& answer) {
  std::string path = Trim(answer);
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  const std::string folder = MeigaraCsvFolder();
  if (path.find('/') == std::string::npos) path = folder + path;
  const Status outside = Status::Error("ＣＳＶファイルは " + folder + " の中に作成して下さい。", answer);
  // An empty answer has become the folder alone by now and is refused by the length check.
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return outside;
  // What follows the folder must be one plain name; a further slash would lead into a subfolder
  // or, with "..", back out.
  const std::string name = path.substr(folder.size());
  if (name.find('/') != std::string::npos || name.find(':') != std::string::npos || name == "." || name == "..")
    return outside;
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7F) return outside;
  return path;
}

// Grid row i must show list entry i, since each line mixes cells of the row with fields of the
// record.
std::string MeigaraCsvText() {
  const TextGrid& g = MeigaraGrid;
  std::string out;
  auto line = [&out](const std::vector<std::string>& fields) {
    std::string l;
    for (size_t i = 0; i < fields.size(); ++i) l += (i ? "," : "") + CsvField(fields[i]);
    out += platform::Utf8ToSjis(l) + "\r\n";
  };
  std::vector<std::string> f;
  for (int c = 0; c <= 23; ++c) f.push_back(g.Cell(c, 0));
  line(f);
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    // The fields are added in grid column order, 8 + 3 + 13 = 24, so an index into `f` is also the
    // column number; the unit's replacement at 21 relies on this.
    f = {g.Cell(0, i), g.Cell(1, i), g.Cell(2, i), ExchangeWord(e.Torihiki), SegmentWord(e.Shijo),
         TaisyakuWord(e.Torihiki), g.Cell(6, i), g.Cell(7, i)};
    // These cells lose their digit separators, so "1,234" is written as 1234.
    for (int c = 8; c <= 10; ++c) f.push_back(DelComma(g.Cell(c, i)));
    for (int c = 11; c <= 23; ++c) f.push_back(g.Cell(c, i));
    f[21] = IntToStrRight(e.Tani, 5);  // the file keeps the stored unit (0 where the list shows it unknown)
    line(f);
  }
  return out;
}

platform::Status MeigaraCsvWrite(const std::string& path) { return platform::WriteFileAtomic(path, MeigaraCsvText()); }

// Gives false when the user declines and true once the file is written; a refused path is an error
// and comes before the question.
platform::Result<bool> CSVMeigaraMake(const ListAsk& ask, const std::function<void()>& showDetailed) {
  if (MeigaraCount < 1) return Status::Error(NoStockText);
  const std::string folder = MeigaraCsvFolder();
  if (Status st = platform::ForceDirectories(folder); !st) return st;
  const std::string answer = ask.InputBox("銘柄リストＣＳＶファイル作製", "ファイル名の確認", MeigaraCsvDefaultName());
  auto path = MeigaraCsvPathOf(answer);
  if (!path) return path.status();
  if (!ask.YesNo("銘柄ファイル" + path.Value() + "を作成します。")) return false;
  // Must run before the write, which reads the cells this call fills; declining above leaves the
  // grid as it was.
  showDetailed();
  if (Status st = MeigaraCsvWrite(path.Value()); !st) return st;
  return true;
}
