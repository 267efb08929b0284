// Writes a delivered distribution into a fresh data folder for trying the
// program: the master stock list "銘柄New.dat", the settings "定数New.dat",
// a basic pair list "鞘基本New.dat" and the day price files
// "株価/Y" + YYMMDD + ".csv" the first read takes in: every day the read asks
// for at the hour the data is made, from the first one after the day an empty
// store counts as read (so today too once its close is out).
// Everything is made up: names, codes' companies and prices (seeded random walks).
// The folder is a fresh one: a folder that already holds one of these files or
// a data folder's own (the master list, the settings), or whose files cannot
// be looked at, is refused with nothing written.
//
//   velmora_demo <folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "prices/KabukaGt.h"
#include "store/KabukaIO.h"
#include "store/ListIO.h"
#include "store/Saya_IO.h"
#include "store/TeisuIO.h"
#include "util/DateCalc.h"


namespace {

// Whether nothing the demo writes (its lists, its settings, the day files
// `dayFiles`), and no data folder's own file, stands in `folder` (set as the
// data folder); says what does, or what cannot be looked at. Asked before the
// first write: a folder refused gets nothing, not even the price folder.
bool FolderFresh(const std::string& folder, const std::vector<std::string>& dayFiles) {
  std::vector<std::string> paths = {folder + "銘柄New.dat", folder + "定数New.dat", folder + "鞘基本New.dat",
                                    MeigaraListPath(),       TeisuFilePath,          SayaTeisuPath};
  paths.insert(paths.end(), dayFiles.begin(), dayFiles.end());
  for (const std::string& path : paths) {
    const platform::Result<platform::FileLook> look = platform::LookAt(path);
    if (!look) {
      std::fprintf(stderr, "velmora_demo: %s\n", look.status().Text().c_str());
      return false;
    }
    if (!look.Value().Absent()) {
      std::fprintf(stderr, "velmora_demo: %s is there already: the demo is made only in a fresh folder\n", path.c_str());
      return false;
    }
  }
  return true;
}

struct Stock {
  int code = 0;
  std::string name;
  std::string market;  // market text of the day files
  uint8_t torihiki = 0, shijo = 0;
  int slot = 0;
  int unit = 100;
  double price = 0;    // current price (yen; rates in hundredths)
  double vol = 0.02;   // daily volatility
  double volume = 0;   // typical volume
  int32_t listedFrom = 0;   // first day with prices (0: always)
  int32_t splitDay = 0;     // a 2-for-1 split on this day (0: none)
};

std::string Fmt(const char* f, int a, int b, int c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

const char* const kHead[] = {"青葉", "北斗", "朝霧", "白峰", "若松", "東雲", "銀河", "紅葉", "大和", "明星",
                             "瑞穂", "光陽", "清流", "富岳", "碧海", "旭日", "千歳", "常盤", "山吹", "飛鳥"};
struct Trade { int thousand; const char* suffix; };
const Trade kTrades[] = {{1, "水産"},   {1, "建設"},   {2, "食品"},     {2, "製菓"},   {3, "繊維"},
                         {3, "製紙"},   {4, "化学"},   {4, "製薬"},     {5, "硝子"},   {5, "製鋼"},
                         {6, "機械"},   {6, "工機"},   {7, "電機"},     {7, "自動車"}, {8, "商事"},
                         {8, "銀行"},   {9, "電鉄"},   {9, "通信"}};

// The day price file of `day` in `folder`.
std::string DayFileName(const std::string& folder, int32_t day) {
  int y, m, d;
  DecodeDay(day, y, m, d);
  return folder + "株価/Y" + Fmt("%02d%02d%02d", y % 100, m, d) + ".csv";
}

std::vector<Stock> MakeStocks(int32_t firstDay, int32_t lastDay) {
  std::vector<Stock> out;
  auto index = [&](int code, const char* name, double price, double vol, double volume, bool rate) {
    Stock s;
    s.code = code;
    s.name = name;
    s.market = rate ? "外国為替" : "国内指数";
    s.torihiki = 8;
    s.shijo = rate ? 128 : 32;
    s.slot = code - 1000;
    s.unit = 1;
    s.price = price;
    s.vol = vol;
    s.volume = volume;
    out.push_back(s);
  };
  index(1001, "ベルモラ平均株価", 27000, 0.011, 1200000, false);
  index(1002, "総合株価指数", 1950, 0.010, 1500000, false);
  index(1003, "米ドル円", 13500, 0.004, 0, true);   // hundredths of a yen
  index(1004, "新興市場指数", 800, 0.015, 90000, false);
  index(1005, "英ポンド円", 16500, 0.005, 0, true);
  index(1006, "小型株指数", 2400, 0.009, 300000, false);
  index(1008, "ユーロ円", 14500, 0.004, 0, true);

  std::mt19937 rng(20231011);
  std::uniform_real_distribution<double> u(0, 1);
  int slotOf[10] = {0, 8, 0, 0, 0, 0, 0, 0, 0, 0};
  const char* const markets[] = {"東証PRM", "東証STD", "東証GRT"};
  int n = 0;
  for (int t = 0; t < 18; ++t) {
    for (int k = 0; k < 7 && n < 120; ++k, ++n) {
      const Trade& tr = kTrades[t];
      Stock s;
      s.code = tr.thousand * 1000 + 301 + (t % 2) * 300 + k * 37;
      s.name = std::string(kHead[(t * 7 + k) % 20]) + tr.suffix;
      int m = (t + k) % 3;
      s.market = markets[m];
      s.torihiki = static_cast<uint8_t>(8 | (m == 0 ? 2 : 1));
      s.shijo = static_cast<uint8_t>(1 << m);
      s.slot = ++slotOf[tr.thousand];
      s.unit = 100;
      s.price = std::round(200 + u(rng) * 6000);
      s.vol = 0.012 + u(rng) * 0.02;
      s.volume = std::round(20000 + u(rng) * 3000000);
      out.push_back(s);
    }
  }
  // a few splits and a new listing
  const int32_t span = lastDay - firstDay;
  out[10].splitDay = firstDay + span / 3;
  out[25].splitDay = firstDay + span / 2;
  out[60].splitDay = firstDay + span * 4 / 5;
  Stock fresh;
  fresh.code = 9984 - 900 + 7;  // 9091
  fresh.name = "星雲ロボティクス";
  fresh.market = "東証GRT";
  fresh.torihiki = 8 | 1;
  fresh.shijo = 4;
  fresh.slot = ++slotOf[9];
  fresh.price = 1500;
  fresh.vol = 0.035;
  fresh.volume = 800000;
  fresh.listedFrom = lastDay - 90;
  out.push_back(fresh);
  // A day file is complete when its last line carries code 9997.
  Stock last;
  last.code = 9997;
  last.name = "若葉ストア";
  last.market = "東証PRM";
  last.torihiki = 8 | 2;
  last.shijo = 1;
  last.slot = ++slotOf[9];
  last.price = 820;
  last.vol = 0.015;
  last.volume = 150000;
  out.push_back(last);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // An optional moment (YYYYMMDDHHMM) makes the folder as on that day and
  // time instead of now: the same prices and days whenever it is made.
  bool momentOk = argc == 2;
  if (argc == 3) {
    const std::string m = argv[2];
    momentOk = m.size() == 12 && std::all_of(m.begin(), m.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (momentOk) {
      const int32_t day = EncodeDay(std::stoi(m.substr(0, 4)), std::stoi(m.substr(4, 2)), std::stoi(m.substr(6, 2)));
      const int hour = std::stoi(m.substr(8, 2)), minute = std::stoi(m.substr(10, 2));
      momentOk = day != 0 && hour < 24 && minute < 60;
      if (momentOk) platform::SetFixedClock(day, hour, minute);
    }
  }
  if (!momentOk) {
    std::fprintf(stderr, "usage: velmora_demo <folder> [YYYYMMDDHHMM]\n");
    return 2;
  }
  const std::string folder = platform::IncludeTrailingSlash(argv[1]);
  SetDataFolder(folder);

  // every day a read started now asks for, from the first day after the one
  // an empty store counts as read (the read starts there), or three years
  // when there is none: so the first read finds a file for each of them
  const int32_t today = platform::Today();
  const int32_t minutes = platform::TimeOfDaySeconds() / 60;
  const int32_t start = KabukaStoreStartDate(today);
  std::vector<int32_t> days;
  for (int32_t d = start != 0 ? start + 1 : PrevTradingDay(today) - 3 * 365; d <= today; ++d)
    if (KabukaDayDue(d, today, minutes)) days.push_back(d);
  if (days.empty()) {
    std::fprintf(stderr, "no trading day to write files for\n");
    return 1;
  }
  std::vector<std::string> dayFiles;
  for (int32_t day : days) dayFiles.push_back(DayFileName(folder, day));
  if (!FolderFresh(folder, dayFiles)) return 1;
  if (!platform::ForceDirectories(folder + "株価")) {
    std::fprintf(stderr, "cannot create %s\n", folder.c_str());
    return 1;
  }
  const int32_t last = days.back();
  std::vector<Stock> stocks = MakeStocks(days.front(), last);

  // master list (sorted by code, as the list is searched by code); the new
  // listing is not in it: the price read registers it
  std::sort(stocks.begin(), stocks.end(), [](const Stock& a, const Stock& b) { return a.code < b.code; });
  int i = 0;
  for (const Stock& s : stocks) {
    if (s.listedFrom) continue;
    ++i;
    MeigaraList[i] = MeigaraRecordType{};
    MeigaraList[i].Code = static_cast<uint16_t>(s.code);
    MeigaraList[i].Name.Set(s.name);
    MeigaraList[i].Slot = static_cast<uint16_t>(s.slot);
    MeigaraList[i].RecNo = static_cast<uint16_t>(i);
    MeigaraList[i].Torihiki = s.torihiki;
    MeigaraList[i].Shijo = s.shijo;
    MeigaraList[i].Tani = static_cast<uint16_t>(s.unit);
  }
  MeigaraList[i + 1] = MeigaraRecordType{};
  MeigaraList[i + 1].Code = 9999;
  MeigaraCount = i;
  if (!MeigaraListFileSave(folder + "銘柄New.dat")) return 1;

  // settings with their defaults
  TeisuDefaultSet();
  if (!TeisuSave(folder + "定数New.dat")) return 1;

  // a few pairs of the same trade
  SayaListPath = folder + "鞘基本New.dat";
  const int pairs[][2] = {{1301, 1338}, {2301, 2338}, {4301, 4338}, {7301, 7338}, {8601, 8638}};
  int p = 0;
  for (auto& pr : pairs) {
    ++p;
    SayaListTable[p] = SayaPairRecordType{};
    SayaListTable[p].Number = p;
    SayaListTable[p].PairCode = pr[0] * 10000 + pr[1];
    SayaListTable[p].UnitA = 1;
    SayaListTable[p].UnitB = 1;
  }
  SayaListCount = p;
  if (!SayaListSave(store::WholeListSubject(SayaListPath))) return 1;

  // day price files
  std::mt19937 rng(7);
  std::normal_distribution<double> z(0.0, 1.0);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int files = 0;
  for (int32_t day : days) {
    int y, m, d;
    DecodeDay(day, y, m, d);
    const std::string date = Fmt("%04d%02d%02d", y, m, d);
    std::vector<std::string> lines;
    for (Stock& s : stocks) {
      double drift = z(rng) * s.vol;
      if (s.listedFrom && day < s.listedFrom) continue;
      std::string split;
      if (s.splitDay && day >= s.splitDay && s.splitDay > 0) {
        s.price /= 2;
        s.volume *= 2;
        split = ",2000";
        s.splitDay = -1;
      }
      double open = s.price;
      double close = std::max(1.0, open * std::exp(drift));
      double hi = std::max(open, close) * (1 + u(rng) * s.vol * 0.6);
      double lo = std::min(open, close) * (1 - u(rng) * s.vol * 0.6);
      s.price = close;
      long vol = s.volume > 0 ? static_cast<long>(s.volume * (0.5 + u(rng))) : 0;
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s,%d,,%s,%s,%ld,%ld,%ld,%ld,%ld", date.c_str(), s.code, s.name.c_str(),
                    s.market.c_str(), std::lround(open), std::lround(hi), std::lround(lo), std::lround(close), vol);
      lines.push_back(std::string(buf) + split);
    }
    const std::string name = DayFileName(folder, day);
    // a day file is made new, never written over one that is there
    const platform::Result<bool> made = platform::WriteTextLinesNew(name, lines);
    if (!made || !made.Value()) {
      std::fprintf(stderr, "cannot write %s%s\n", name.c_str(), made ? " (it is there already)" : "");
      return 1;
    }
    ++files;
  }
  int ly, lm, ld;
  DecodeDay(last, ly, lm, ld);
  std::printf("velmora_demo: %zu stocks, %d day files up to %s in %s\n", stocks.size(), files,
              Fmt("%04d-%02d-%02d", ly, lm, ld).c_str(), folder.c_str());
  return 0;
}
