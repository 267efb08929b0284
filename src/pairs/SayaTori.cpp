// The spread launcher's grid, canvas texts and commands.
#include "pairs/SayaTori.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <functional>

#include "app/AppState.h"
#include "lists/ListClick.h"
#include "lists/ListMake.h"
#include "lists/MasterList.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "store/ListIO.h"
#include "store/MeigaraDataIO.h"
#include "store/Saya_IO.h"
#include "util/TextAdm.h"

namespace saya {

namespace {

auto& St() { return SayaToriState; }

// Market values (億円) of every code, read once from the stock data file.
class MarketTable {
 public:
  MarketTable() {
    // only shown and sorted by: a file that is not there or cannot be read shows no values
    const std::string path = MeigaraDataPath();
    const platform::Result<platform::FileLook> there = platform::LookAt(path);
    if (there && there.Value().IsFile()) (void)platform::ReadWholeFile(path, bytes_);
  }
  int64_t Oku(int32_t code) const {
    const size_t n = sizeof(MeigaraDataRecordType), rec = size_t(code - 1000) * n;
    if (code < 1000 || rec + n > bytes_.size()) return 0;
    MeigaraDataRecordType d;
    std::memcpy(&d, bytes_.data() + rec, n);
    return d.Code == code ? JikaSogakuOku(d) : 0;
  }

 private:
  std::string bytes_;
};

// Names of the stocks of the master list (and the current list) by code.
std::map<int32_t, std::string> NamesByCode() {
  std::map<int32_t, std::string> names;
  MasterListImage image;
  if (image.Load()) image.ForEach([&](MeigaraRecordType& r) { names[r.Code] = r.Name.Get(); });
  for (int32_t i = 1; i <= MeigaraCount; ++i) names[MeigaraList[i].Code] = MeigaraList[i].Name.Get();
  return names;
}

const int kTekikakuWidths[12] = {30, 40, 150, 75, 45, 45, 50, 60, 60, 80, 90, 80};
const char* const kTekikakuHeads[12] = {"番号",     "コード",   "　　　　　銘柄", " 　　区分",   "山谷数",      "変動率",
                                        "　株価",   "単位株数", "高安値比",       "最小出来高", "　 時価総額", "単位売買額"};
const int kKumiawaseWidths[23] = {35, 70, 100, 25, 60, 45, 45, 100, 25, 60, 45, 45,
                                  45, 30, 45,  45, 45, 45, 45, 50,  70, 55, 55};
const char* const kKumiawaseHeads[23][2] = {
    {"番号", ""},         {"  Code", ""},      {"　　銘柄Ａ", ""},   {"Un", "it"},        {"単位", "売買額"},
    {"理論", "株価"},     {"理論株", "価平均"}, {"　　銘柄Ｂ", ""},   {"Un", "it"},        {"単位", "売買額"},
    {"理論", "株価"},     {"理論株", "価平均"}, {" 業種", ""},        {"山谷", "数"},      {"理論", "株価鞘"},
    {"鞘差", ""},         {"鞘差", "最大"},     {"鞘", "最大"},       {"鞘", "最小"},      {"相関", " 係数"},
    {"理論", "  株価比"}, {"鞘最大", "最小差比"}, {" 価額帯", ""}};

// The default column width of the window's grid, which the set-ups add once
// (they sum one column more than the grid has).
constexpr int32_t kDefaultColWidth = 64;

std::string Fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

ToriView SayaToriView() {
  const std::string& c = St().Caption;
  if (c == kToriTekikakuCaption) return ToriView::Tekikaku;
  if (c == kToriKumiawaseCaption) return ToriView::Kumiawase;
  return ToriView::None;
}

int32_t SayaToriGridWidth() {
  int32_t w = kDefaultColWidth;
  for (int c = 0; c < St().Grid.ColCount(); ++c) w += std::max(0, St().Grid.ColWidth(c));
  return w;
}

int32_t SayaToriLayoutColWidth(int32_t col) {
  switch (SayaToriView()) {
    case ToriView::Tekikaku: return col >= 0 && col < 12 ? kTekikakuWidths[col] : 0;
    case ToriView::Kumiawase: return col >= 0 && col < 23 ? kKumiawaseWidths[col] : 0;
    default: return col >= 0 && col < St().Grid.ColCount() ? St().Grid.ColWidth(col) : 0;
  }
}

void SayaToriTextSet(int32_t x, int32_t y, const std::string& text, int32_t size, bool red) {
  for (ToriText& t : St().Texts)
    if (t.x == x && t.y == y) {
      t.text = text;
      t.size = size;
      t.red = red;
      return;
    }
  St().Texts.push_back({x, y, text, size, red});
}

void SayaTekikakuGridLayout() {
  auto& st = St();
  st.Caption = kToriTekikakuCaption;
  st.Grid = TextGrid(12, 10);
  st.Grid.FixedRows = 1;
  st.Grid.FixedCols = 2;
  for (int c = 0; c < 12; ++c) {
    st.Grid.SetColWidth(c, kTekikakuWidths[c]);
    st.Grid.Set(c, 0, kTekikakuHeads[c]);
  }
  st.TopRow = 1;
  st.Texts.clear();
  SayaToriTextSet((SayaToriGridWidth() + 20) / 2 - 100, 10, "鞘適格銘柄抽出", 12);
}

void SayaKumiawaseGridLayout() {
  auto& st = St();
  st.Caption = kToriKumiawaseCaption;
  st.Grid = TextGrid(23, 10);
  st.Grid.FixedRows = 2;
  st.Grid.FixedCols = 2;
  for (int c = 0; c < 23; ++c) {
    st.Grid.SetColWidth(c, kKumiawaseWidths[c]);
    st.Grid.Set(c, 0, kKumiawaseHeads[c][0]);
    st.Grid.Set(c, 1, kKumiawaseHeads[c][1]);
  }
  st.TopRow = 2;
  st.Texts.clear();
  SayaToriTextSet((SayaToriGridWidth() + 20) / 2 - 50, 10, "鞘組合せ抽出", 14);
}

void SayaTekikakuGridDisp() {
  auto& st = St();
  if (st.Grid.ColCount() != 12) SayaTekikakuGridLayout();
  for (int r = 1; r < st.Grid.RowCount(); ++r) st.Grid.ClearRow(r);
  const MarketTable market;
  st.Grid.SetRowCount(std::max(2, MeigaraCount + 2));
  st.Rows.assign(size_t(std::max(MeigaraCount, 0)), store::SubjectHolder());
  for (int32_t r = 1; r <= MeigaraCount; ++r) {
    const MeigaraRecordType& e = MeigaraList[r];
    st.Rows[size_t(r - 1)].FillStock(e.Code, e.Slot);
    std::vector<std::string> cells = TekikakuGridRow(r, e, market.Oku(e.Code));
    cells[3] = (e.SayaFlag & 1) ? "" : "適格解除";
    cells[4] = IntToStrRight(e.HendoCount, 6);
    cells[5] = PadLeft(Fmt("%3.1f", e.Val132 * 0.01), 5);
    for (int c = 0; c < 12; ++c) st.Grid.Set(c, r, cells[size_t(c)]);
  }
  st.TopRow = 1;
}

void SayaKumiawaseGridDisp() {
  auto& st = St();
  if (st.Grid.ColCount() != 23) SayaKumiawaseGridLayout();
  for (int r = 2; r < st.Grid.RowCount(); ++r) st.Grid.ClearRow(r);
  st.Grid.SetRowCount(std::max(5, SayaListCount + 3));
  const std::map<int32_t, std::string> names = NamesByCode();
  auto name = [&](int32_t code) {
    auto it = names.find(code);
    return it == names.end() ? std::string() : it->second;
  };
  const bool sameIndustry = st.FaceMethod == 2;
  for (int32_t p = 1; p <= SayaListCount; ++p) {
    const SayaPairRecordType& r = SayaListTable[p];
    const int row = p + 1;
    st.Grid.Set(0, row, IntToStrRight(p, 4));
    st.Grid.Set(1, row, IntToStrRight(r.PairCode, 9));
    st.Grid.Set(2, row, name(r.PairCode / 10000));
    st.Grid.Set(3, row, IntToStrRight(r.UnitA, 3));
    st.Grid.Set(7, row, name(r.PairCode % 10000));
    st.Grid.Set(8, row, IntToStrRight(r.UnitB, 3));
    st.Grid.Set(12, row, sameIndustry ? GyosyuName(r.GyoshuCode) : "  －");
    st.Grid.Set(19, row, FormatNum2(double(r.Soukan) * 100, 2));
  }
  st.TopRow = 2;
}

void SayaTekikakuRowsShow(const TekikakuOutcome& soFar) {
  auto& st = St();
  if (st.Grid.ColCount() != 12) SayaTekikakuGridLayout();
  const int rows = int(soFar.passed.size());
  st.Grid.SetRowCount(std::max(10, rows + 1));
  for (int k = 0; k < rows; ++k) {
    const std::vector<std::string> cells =
        TekikakuGridRow(k + 1, soFar.passed[size_t(k)], k < int(soFar.marketOku.size()) ? soFar.marketOku[size_t(k)] : 0);
    for (int c = 0; c < 12; ++c) st.Grid.Set(c, k + 1, cells[size_t(c)]);
  }
  for (int r = rows + 1; r < st.Grid.RowCount(); ++r) st.Grid.ClearRow(r);
  st.TopRow = rows + 1 > 17 ? rows + 1 - 16 : 1;
}

void SayaKumiawaseRowsShow(const KumiawaseOutcome& soFar) {
  auto& st = St();
  if (st.Grid.ColCount() != 23) SayaKumiawaseGridLayout();
  const int rows = int(soFar.pairs.size());
  st.Grid.SetRowCount(std::max(10, rows + 3));
  for (int k = 0; k < rows; ++k)
    for (int c = 0; c < 23 && c < int(soFar.pairs[size_t(k)].cells.size()); ++c)
      st.Grid.Set(c, k + 2, soFar.pairs[size_t(k)].cells[size_t(c)]);
  for (int r = rows + 2; r < st.Grid.RowCount(); ++r) st.Grid.ClearRow(r);
  st.TopRow = rows > 15 ? rows + 3 - 13 : 2;
}

namespace {

// Orders entries first..last by key: descending when the last entry's key is
// above the first entry's, ascending otherwise (a second click turns it).
template <class T, class Key>
void SortByKey(T* items, int32_t count, Key key) {
  if (count < 2) return;
  const bool descending = key(items[count - 1]) > key(items[0]);
  std::stable_sort(items, items + count, [&](const T& a, const T& b) {
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
}

platform::Status TekikakuHeaderClick(int32_t col) {
  std::function<double(const MeigaraRecordType&)> key;
  MarketTable market;
  switch (col) {
    case 1: key = [](const MeigaraRecordType& e) { return double(e.Code); }; break;
    case 4: key = [](const MeigaraRecordType& e) { return double(e.HendoCount); }; break;
    case 5: key = [](const MeigaraRecordType& e) { return double(e.Val132); }; break;
    case 6: key = [](const MeigaraRecordType& e) { return double(e.Jika); }; break;
    case 7: key = [](const MeigaraRecordType& e) { return double(e.Tani); }; break;
    case 8: key = [](const MeigaraRecordType& e) { return std::trunc(double(e.PnCR)); }; break;
    case 9: key = [](const MeigaraRecordType& e) { return double(e.PBR); }; break;  // the volumes themselves
    case 10: key = [&market](const MeigaraRecordType& e) { return double(market.Oku(e.Code)); }; break;
    case 11: key = [](const MeigaraRecordType& e) { return std::trunc(double(e.Jika) * e.Tani * 0.01); }; break;
    default: return {};
  }
  for (int32_t i = 1; i <= MeigaraCount; ++i)
    if (col != 9) MeigaraList[i].SortKey = int32_t(std::clamp(key(MeigaraList[i]), -2e9, 2e9));
  if (col == 9)
    for (int32_t i = 1; i <= MeigaraCount; ++i) MeigaraList[i].SortKey = int32_t(std::clamp(double(MeigaraList[i].PBR), -2e9, 2e9));
  // the stocks move, not the chart's stock: it stays current at its new place
  const ChartStockKeep kept = ChartStockKeep::Take();
  SortByKey(&MeigaraList[1], MeigaraCount, key);
  kept.Follow();
  SayaTekikakuGridDisp();
  return {};
}

platform::Status TekikakuMarkClick(int32_t row) {
  auto& st = St();
  // The click acts on the stock the row was filled for, whatever the list in
  // hand holds at that place now: a row that shows no stock, or no longer
  // the one it was filled for, does nothing.
  if (row < 1 || row > int32_t(st.Rows.size()) || !st.Rows[size_t(row - 1)].Filled()) return {};
  const store::WriteSubject& shown = st.Rows[size_t(row - 1)].Subject();
  const std::string codeCell = Trim(st.Grid.Cell(1, row));
  if (codeCell.empty() || codeCell != std::to_string(shown.Code())) return {};
  const std::string cell = st.Grid.Cell(3, row);
  const bool unmark = cell.empty() || cell == "鞘適格";
  // Only the mark bit of the master's own record changes: the list in hand
  // may carry a run's figures in fields the master keeps for other values.
  auto mark = [unmark](MeigaraRecordType& r) { r.SayaFlag = unmark ? uint8_t(r.SayaFlag & ~1) : uint8_t(r.SayaFlag | 1); };
  if (platform::Status s = MasterEntryChange(shown, mark); !s) return s;
  if (MeigaraRecordType* e = MeigaraEntryOf(shown)) mark(*e);
  st.Grid.Set(3, row, unmark ? "適格解除" : "鞘適格");
  st.TopRow = row;
  return {};
}

platform::Status KumiawaseHeaderClick(int32_t col) {
  std::function<double(const SayaPairRecordType&)> key;
  switch (col) {
    case 1: key = [](const SayaPairRecordType& r) { return double(r.PairCode); }; break;
    case 3: key = [](const SayaPairRecordType& r) { return double(r.UnitA); }; break;
    case 8: key = [](const SayaPairRecordType& r) { return double(r.UnitB); }; break;
    case 12: key = [](const SayaPairRecordType& r) { return double(r.GyoshuCode); }; break;
    case 19: key = [](const SayaPairRecordType& r) { return std::trunc(double(r.Soukan) * 100); }; break;
    case 17:
    case 18: SayaKumiawaseGridDisp(); return {};
    case 4: case 5: case 6: case 9: case 10: case 11: case 13: case 14: case 15: case 16: case 20: case 21:
      break;  // the keys of the previous sort
    default: return {};
  }
  if (key)
    for (int32_t p = 1; p <= SayaListCount; ++p) SayaListTable[p].SortKey = int32_t(key(SayaListTable[p]));
  // the pairs move, not the spread chart's pair: it stays current at its new row
  const SayaPairKeep kept = SayaPairKeep::Take();
  SortByKey(&SayaListTable[1], SayaListCount, [](const SayaPairRecordType& r) { return r.SortKey; });
  kept.Follow();
  SayaKumiawaseGridDisp();
  return {};
}

}  // namespace

platform::Status SayaToriGridClick(int32_t col, int32_t row) {
  // While a screening runs the lists belong to it: no sort, no mark.
  if (St().Running) return {};
  if (col < 0 || row < 0 || col >= St().Grid.ColCount() || row >= St().Grid.RowCount()) return {};
  // A row is no place in the stock list the chart steps through (the
  // combination view's rows are pairs): the current stock, the chart's,
  // stays as it is.
  switch (SayaToriView()) {
    case ToriView::Tekikaku:
      if (row == 0) return TekikakuHeaderClick(col);
      if (col == 3) return TekikakuMarkClick(row);
      return {};
    case ToriView::Kumiawase:
      if (row <= 1) return KumiawaseHeaderClick(col);
      return {};
    default:
      return {};
  }
}

platform::Status SayaToriRedisp() {
  const auto& st = St();
  if (st.Running) return {};  // the run owns the lists until it ends
  const bool tekikaku = st.Caption == kToriTekikakuCaption || st.Caption == kSentakuTekikakuCaption ||
                        st.FaceCaption == kSentakuTekikakuCaption;
  if (tekikaku) {
    const ChartStockKeep kept = ChartStockKeep::Take();
    (void)SayaMeigaraListMake();
    kept.Follow();  // the chart's stock stays current in the new list
    return {};
  }
  if (st.Caption == kToriKumiawaseCaption || st.FaceCaption == kSentakuKumiawaseCaption) {
    SayaListPath = KumiawaseFilePath();
    if (platform::Status s = SayaListLoad(); !s) return s;
    SayaKumiawaseGridDisp();
  }
  return {};
}

// ---- the runs ------------------------------------------------------------------------------------

bool SayaUniverseListMake(int32_t universe, int32_t listKind) {
  if (universe & 8) {
    switch (listKind) {
      case 0: return SyoyuListMake();
      case 1: return OrderMeigaraListMake();
      case 2: return KaiKohoListClean();
      case 3: return ChymokuListMake();
      case 4: return HyojiListMake();
      case 5: return MotoSyoyuListMake(1);
      case 6: return KakoSyoyuListMake();
      case 7: return KatumokuListMake();
      default: return false;
    }
  }
  if (universe & 1) return TaisyakuKatsudouListMake();
  if ((universe & 2) && (universe & 4)) return NikeiTopixListMake();
  if (universe & 2) return Nikei225ListMake();
  if (universe & 4) return TopixListMake();
  return false;
}

platform::Result<TekikakuOutcome> SayaTekikakuExecute(const TekikakuParams& p, int32_t listKind,
                                                      const TekikakuBetween& between) {
  // Refusals come before anything changes.
  if (platform::Status s = SayaTekikakuCheck(p); !s) return s;
  auto& st = St();
  st.SayaUniverseFlags = (p.Universe & 8) ? 8 : (p.Universe & 7);
  // The run leaves the scratch list path as it found it, and the chart's
  // stock current in the list it leaves.
  const std::string tempBefore = TempDatPath;
  const ChartStockKeep kept = ChartStockKeep::Take();
  (void)SayaUniverseListMake(st.SayaUniverseFlags, listKind);
  SayaToriTextSet(400, 35, "対象銘柄数：" + std::to_string(MeigaraCount));
  st.Running = true;
  platform::Result<TekikakuOutcome> run = SayaTekikakuRun(p, between);
  st.Running = false;
  TempDatPath = tempBefore;
  kept.Follow();
  if (!run) return run;
  SayaTekikakuGridDisp();
  SayaToriTextSet(650, 35, "銘柄選択終了:" + IntToStrRight(MeigaraCount, 4));
  return run;
}

KumiawaseLists SayaKumiawaseListsMake(int32_t method) {
  KumiawaseLists lists;
  auto current = [] { return std::vector<MeigaraRecordType>(&MeigaraList[1], &MeigaraList[1] + std::max(0, MeigaraCount)); };
  if (method == 4) {
    if (KaiKohoListMake()) lists.first = current();
    if (UriKohoListMake()) lists.second = current();
    (void)KaiKohoListMake();  // the first-leg list is the current list again
    return lists;
  }
  if (SayaMeigaraListMake()) lists.first = current();
  if (method == 1) {
    if (NikeiTopixListMake()) lists.second = current();
    (void)SayaMeigaraListMake();
  }
  return lists;
}

platform::Result<KumiawaseOutcome> SayaKumiawaseExecute(const KumiawaseParams& p, const KumiawaseBetween& between) {
  if (platform::Status s = SayaKumiawaseCheck(p); !s) return s;
  // "新規作成" replaces the pairs the file holds: only when the user says so.
  if (!p.Append) {
    const platform::Result<int32_t> count = KumiawaseFilePairCount();
    if (!count) return count.status();
    const int32_t held = count.Value();
    if (held > 0 &&
        !platform::CommandAsker().YesNo("鞘基本.TRYの鞘銘柄 " + std::to_string(held) +
                                            " 組を、組合の結果で置き換えます。よろしいですか？\r\r"
                                            "残すときは「いいえ」を押し、銘柄出力を「既存に追加」にして実行して下さい。",
                                        "鞘組合")) {
      KumiawaseOutcome kept;
      kept.declined = true;
      return kept;
    }
  }
  auto& st = St();
  st.FaceMethod = p.Method;
  ListTitle = "鞘銘柄";
  // the lists the run takes become the current stock list: the chart's stock
  // stays current in it
  const ChartStockKeep kept = ChartStockKeep::Take();
  const KumiawaseLists lists = SayaKumiawaseListsMake(p.Method);
  kept.Follow();
  // the stocks the run combines; the pairs it finds are counted at the end
  SayaToriTextSet(10, 50, "対象銘柄数：" + std::to_string(lists.first.size()) + "銘柄");
  st.Running = true;
  platform::Result<KumiawaseOutcome> run = SayaKumiawaseRun(p, lists, between);
  st.Running = false;
  if (!run) return run;
  SayaKumiawaseRowsShow(run.Value());
  SayaToriTextSet(950, 35, "サヤ銘柄組合終了", 10, true);
  // the pairs this run found, and apart from them those kept from the file ("既存に追加")
  const KumiawaseOutcome& out = run.Value();
  std::string found = "合格鞘数：" + std::to_string(out.pairs.size()) + "組";
  if (out.kept > 0) found += "、既存" + std::to_string(out.kept) + "組";
  SayaToriTextSet(980, 50, found, 10, true);
  return run;
}

}  // namespace saya
