// The order list's grid and its file "Order.dat".
#include <utility>

#include "app/AppState.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/KnownFiles.h"
#include "store/WriteSubject.h"
#include "trade/Order.h"
#include "util/TextAdm.h"

const char* const OrderFileName = "Order.dat";

std::string OrderFilePath() { return DataFolder + OrderFileName; }

namespace {

struct ColumnHead {
  const char* title;
  int width;
};
constexpr ColumnHead kHeads[ordercol::Count] = {
    {"", 20},         {"鞘番号", 45},   {"銘柄", 90},     {"Code", 36},    {" 株数", 38},    {"取引", 38},
    {"区分", 38},     {"売買", 50},     {"仕掛株価", 60}, {"  時価", 45},  {"時価総額", 65}, {"利益", 55},
    {"利益率", 40},   {"", 0},          {"", -1},         {"源泉税", 40},  {"税率", 30},     {"", 0},
    {"", -1},         {"証券", 53},     {"手数料", 45},   {"発注日", 50},  {"発注区分", 52}, {"発注株価", 60},
    {"Stop株価", 50}, {"", 27},         {"発注", 27}};

// Fields kept without thousands separators in the file.
bool NumberField(int k) { return k == 4 || (k >= 8 && k <= 18) || k == 20 || k == 23 || k == 24; }

// The width a loaded field is shown in (0: as read).
int ShownWidth(int k) {
  if (k == 4) return 5;
  if (k == 8 || k == 9) return 6;
  if (k == 10) return 10;
  if (k >= 11 && k <= 18) return 6;
  if (k == 23 || k == 24) return 8;
  return 0;
}

// A field is quoted when it would otherwise split the line or read as quoted.
bool NeedsQuote(const std::string& s) { return s.find(',') != std::string::npos || (!s.empty() && s[0] == '"'); }

std::string Quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

}  // namespace

void OrderGridInit() {
  OrderGrid = TextGrid(ordercol::Count, 1);
  OrderGrid.FixedRows = 1;
  OrderGrid.FixedCols = 3;
  for (int c = 0; c < ordercol::Count; ++c) {
    OrderGrid.Set(c, 0, kHeads[c].title);
    OrderGrid.SetColWidth(c, kHeads[c].width);
  }
  OrderLineCount = 0;
}

std::string OrderFileLine(const std::array<std::string, ordercol::Fields>& fields) {
  std::string line;
  for (int k = 0; k < ordercol::Fields; ++k) {
    if (k > 0) line += ',';
    line += NeedsQuote(fields[k]) ? Quoted(fields[k]) : fields[k];
  }
  return line;
}

std::array<std::string, ordercol::Fields> OrderFileFields(const std::string& line) {
  std::array<std::string, ordercol::Fields> f;
  size_t p = 0;
  const size_t n = line.size();
  for (int k = 0; k < ordercol::Fields && p <= n; ++k) {
    std::string field;
    bool done = false;
    if (p < n && line[p] == '"') {
      // A quoted field: up to the closing quote, "" standing for one quote.
      size_t q = p + 1;
      std::string text;
      bool closed = false;
      while (q < n) {
        if (line[q] == '"') {
          if (q + 1 < n && line[q + 1] == '"') {
            text += '"';
            q += 2;
            continue;
          }
          closed = true;
          ++q;
          break;
        }
        text += line[q++];
      }
      if (closed && (q == n || line[q] == ',')) {
        field = std::move(text);
        p = q + 1;
        done = true;
      }
      // Otherwise the quote was part of an unquoted text: read as before.
    }
    if (!done) {
      size_t c = line.find(',', p);
      if (c == std::string::npos) c = n;
      field = line.substr(p, c - p);
      p = c + 1;
    }
    f[k] = std::move(field);
  }
  return f;
}

std::array<std::string, ordercol::Fields> OrderRowFields(int row) {
  std::array<std::string, ordercol::Fields> f;
  for (int k = 1; k <= ordercol::Fields; ++k) {
    const std::string& cell = OrderGrid.Cell(k, row);
    f[k - 1] = NumberField(k) ? DelComma(cell) : cell;
  }
  return f;
}

namespace {
// The order file as the list in hand writes it.
std::string OrderFileBytes() {
  std::string bytes;
  for (int r = 1; r <= OrderLineCount && r < OrderGrid.RowCount(); ++r) {
    if (OrderGrid.Cell(ordercol::Code, r).empty()) continue;
    if (Trim(OrderGrid.Cell(ordercol::Status, r)) == "×") continue;
    bytes += platform::Utf8ToSjis(OrderFileLine(OrderRowFields(r)));
    bytes += "\r\n";
  }
  return bytes;
}
}  // namespace

platform::Status OrderLoad() {
  const std::string path = OrderFilePath();
  // Until the file is read whole the list holds nothing of it: a list read
  // before (or in another folder) is never saved over a file that could not
  // be read now.
  OrderLoaded = 0;
  const auto leave = [](platform::Status st) {
    OrderGridInit();
    OrderState.OnDisk.clear();
    OrderState.File.Clear();
    return st;
  };
  // an order file that cannot be looked at is not missing: it is never made anew over
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there) return leave(there.status());
  if (there.Value().Absent()) {
    // made where nothing stands: one that came meanwhile is read as it is
    if (platform::Result<bool> made = platform::WriteFileNew(path, ""); !made) return leave(made.status());
  }
  std::string bytes;
  const platform::Result<store::FileSeen> seen = store::HeldFileRead(path, bytes);
  if (!seen) return leave(seen.status());
  if (!seen.Value().Present) return leave(platform::CannotOpen(path, ENOENT));
  // the list in hand is held as read by the program's gate too (platform/KnownFiles.h)
  platform::KnownFileRead(path, seen.Value().Id, bytes);
  OrderState.File.FillText(path);
  OrderState.File.FileRead(path, seen.Value());
  OrderGridInit();
  int32_t count = 0;
  for (const std::string& raw : platform::SplitLines(bytes)) {
    if (raw.empty()) continue;
    const auto fields = OrderFileFields(platform::SjisToUtf8(raw));
    ++count;
    OrderGrid.SetRowCount(count + 1);
    OrderGrid.Set(ordercol::No, count, std::to_string(count));
    for (int k = 1; k <= ordercol::Fields; ++k) {
      std::string text = fields[k - 1];
      if (!text.empty())
        if (int w = ShownWidth(k); w > 0) text = PadLeft(AddComma(text), w);
      OrderGrid.Set(k, count, std::move(text));
    }
  }
  OrderLineCount = count;
  OrderLoaded = 1;
  OrderState.LoadedFolder = DataFolder;
  OrderState.OnDisk = OrderFileBytes();
  return {};
}


platform::Status OrderSaveCheck() {
  if (!OrderLoaded) return {};
  if (platform::Status st = store::HeldFolderCheck(OrderState.LoadedFolder); !st) return st;
  if (!OrderUnsaved()) return {};
  const store::WriteSubject& file = OrderState.File.Subject();
  return store::FileHeldCheck(file, file.File());
}

bool OrderUnsaved() { return OrderLoaded && OrderFileBytes() != OrderState.OnDisk; }

platform::Status OrderSave() {
  if (platform::Status st = OrderSaveCheck(); !st) return st;
  if (!OrderLoaded) return {};
  std::string bytes = OrderFileBytes();
  // nothing typed since the list was read or written, and the file another
  // writer's since: nothing of the list's to write over it
  if (bytes == OrderState.OnDisk && OrderFileChanged()) return {};
  const store::WriteSubject& file = OrderState.File.Subject();
  if (platform::Status st = store::HeldFileWrite(file, file.File(), bytes); !st) return st;
  // the lines are the file's once they are on disk (a larger save undone
  // leaves them unsaved), and the file is held as what the list wrote
  platform::WhenWritten([path = file.File(), bytes = std::move(bytes)]() mutable {
    if (OrderState.File.Subject().File() == path) OrderState.File.FileWritten(path, bytes);
    OrderState.OnDisk = std::move(bytes);
  });
  return {};
}

bool OrderFileChanged() {
  const store::WriteSubject& file = OrderState.File.Subject();
  return OrderLoaded && store::FileChangedSinceFill(file, file.File());
}
