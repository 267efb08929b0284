#include "pairs/SayaPost.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/AppState.h"
#include "app/Navigator.h"
#include "book/KityoState.h"
#include "book/TamaCho.h"
#include "book/TamaPstn.h"
#include "platform/Asker.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "lists/MasterList.h"
#include "pairs/SayaShikake.h"
#include "store/ListIO.h"
#include "util/DateCalc.h"
#include "util/Shohizei.h"
#include "util/TextAdm.h"

namespace {

SayaLegBoxesType& Leg(bool legA) { return legA ? ShikakeFace.A : ShikakeFace.B; }
// A number box as typed, read strictly; 0 when empty or no whole number (a
// posting has refused such boxes first, LegBoxesRead).
int64_t BoxInt(const std::string& s) {
  const platform::Result<int64_t> v = ReadNumber(s, "", INT32_MIN, INT32_MAX);
  return v ? v.Value() : 0;
}
// The leg's code, unit shares and units as a posting takes them: each a whole
// number in its range, else refused naming the box and what it holds.
platform::Status LegBoxesRead(bool legA) {
  const SayaLegBoxesType& l = Leg(legA);
  const std::string leg = legA ? "銘柄Ａの" : "銘柄Ｂの";
  const struct {
    const std::string& text;
    const char* name;
    int64_t lo, hi;
  } boxes[] = {{l.Code, "Ｃｏｄｅ", 1001, 9998}, {l.Tani, "単位株数", 1, 65535}, {l.Unit, "仕掛数", 1, 9999}};
  for (const auto& box : boxes)
    if (const platform::Result<int64_t> v = ReadNumber(box.text, leg + box.name, box.lo, box.hi); !v)
      return v.status();
  return {};
}
int32_t BoxPrice(const std::string& s) {
  const std::string t = DelComma(DelBlank(s));
  if (t.empty()) return 0;
  auto r = PriceTextToInt100(t);
  return r ? r.Value() : 0;
}

const char* const kDateMissingEntry = "仕掛期日が未設定です。\r期日コラムをクリックして指定して下さい。";
const char* const kDateMissingExit = "決裁期日が未設定です。\r期日コラムをクリックして指定して下さい。";

// What a posting may change, kept to be put back when its save fails.
struct Snapshot {
  int32_t count = 0;
  std::vector<TamaRecordType> recs;
  int32_t listCount = 0;
  std::vector<SayaPairRecordType> pairs;
  SayaPairRecordType taihi{};
  std::vector<SayaPairTypedType> typed;  // a pair's typing and its file's record, renumbered with the lists
  int32_t dotenNo = 0;
  uint8_t longDone = 0, shortDone = 0;
  std::vector<std::pair<int32_t, uint16_t>> stocks;
  std::string year, nbr, nbrButton;
  store::SubjectHolder subject;  // the entry form's pair (a reversal turns it into another)
  void Take() {
    count = TamaRecCount;
    recs.assign(size_t(count + 1), TamaRecordType{});
    for (int32_t k = 1; k <= count; ++k) recs[size_t(k)] = TamaRec(k);
    listCount = SayaListCount;
    pairs.clear();
    for (int32_t i = -2; i <= SayaListCount + 2; ++i) pairs.push_back(SayaListTable[i]);
    taihi = SayaTaihiPair;
    typed = SayaPairsTyped;
    dotenNo = SayaDotenNo;
    longDone = SayaDotenLongDone;
    shortDone = SayaDotenShortDone;
    stocks.clear();
    for (int32_t i = 1; i <= MeigaraCount; ++i) stocks.emplace_back(i, MeigaraList[i].SayaNo);
    year = ShikakeFace.SayaYear;
    nbr = ShikakeFace.SayaNbr;
    nbrButton = ShikakeFace.NbrButton;
    subject = ShikakeSubject;
  }
  void Restore() const {
    TamaRecCount = count;
    for (int32_t k = 1; k <= count; ++k) TamaRec(k) = recs[size_t(k)];
    SayaListCount = listCount;
    int32_t i = -2;
    for (const auto& p : pairs) SayaListTable[i++] = p;
    SayaTaihiPair = taihi;
    SayaPairsTyped = typed;
    SayaDotenNo = dotenNo;
    SayaDotenLongDone = longDone;
    SayaDotenShortDone = shortDone;
    for (const auto& [k, no] : stocks) MeigaraList[k].SayaNo = no;
    ShikakeFace.SayaYear = year;
    ShikakeFace.SayaNbr = nbr;
    ShikakeFace.NbrButton = nbrButton;
    ShikakeSubject = subject;
  }
};

// A posting goes into the book the investor sees: its window on the screen,
// showing the book of the account in hand. A book left loaded after its
// window closed is not one the investor has checked.
bool BookOpen() {
  if (!nav::Ask(nav::TamaFormExists).value_or(false)) return false;
  return !TamaState.TamaLoadedPath.empty() && TamaState.TamaLoadedPath == TamaFilePath;
}

// The pair lists of the pair folder other than the open one, their numbers mapped.
platform::Status ListsRenumber(const std::map<int32_t, int32_t>& map) {
  if (map.empty() || SayaFolder.empty()) return {};
  const platform::Result<platform::FileLook> folder = platform::LookAt(SayaFolder);
  if (!folder)
    return platform::Status::Error("鞘リストのフォルダーを調べられないため、記帳しませんでした。",
                                   folder.status().Text());
  if (!folder.Value().IsFolder()) return {};
  // a list left out would keep the old numbers
  const platform::Result<std::vector<std::string>> names = platform::ListFiles(SayaFolder, "*.TRY");
  if (!names)
    return platform::Status::Error("鞘リストのフォルダーを調べられないため、記帳しませんでした。", names.status().Text());
  for (const std::string& name : names.Value()) {
    const std::string path = SayaFolder + name;
    if (path == SayaListPath) continue;
    std::string bytes;
    if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
    constexpr size_t rec = sizeof(SayaPairRecordType);
    if (bytes.size() < rec) continue;
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    bool changed = false;
    for (int32_t i = 1; i <= count && size_t(i + 1) * rec <= bytes.size(); ++i) {
      int32_t no = 0;
      std::memcpy(&no, bytes.data() + size_t(i) * rec + 4, 4);
      auto it = map.find(no);
      if (it == map.end()) continue;
      std::memcpy(bytes.data() + size_t(i) * rec + 4, &it->second, 4);
      changed = true;
    }
    if (changed)
      if (platform::Status st = platform::WriteFileAtomic(path, bytes); !st) return st;
  }
  return {};
}

int32_t NewId() {
  // an id not used by the book nor by the entry being added
  return TamaPstnNewGet();
}

// Reserves an id for an entry to come: a placeholder line is not made, so the
// next fresh id is taken and skipped by the entries added before it.
struct IdReserve {
  std::vector<int32_t> taken;
  int32_t Take() {
    int32_t id = NewId();
    // TamaPstnNewGet looks at lines 1..count only: step past ids reserved here
    for (bool again = true; again;) {
      again = false;
      for (int32_t t : taken)
        if (t == id) {
          ++id;
          again = true;
        }
      for (int32_t k = 1; k <= TamaRecCount && !again; ++k)
        if (TamaRec(k).Pstn == id) {
          ++id;
          again = true;
        }
    }
    taken.push_back(id);
    return id;
  }
};
IdReserve* gReserve = nullptr;

int32_t FreshId() {
  if (gReserve) return gReserve->Take();
  IdReserve r;
  return r.Take();
}

}  // namespace

std::string SayaMotoHoyuPath() { return SayaFolder + "鞘元保有.TRY"; }

int32_t TesuryoShouhizei(int32_t fee, int32_t date) {
  if (fee == 0) return 0;
  return ShohizeiOfFee(fee, date);
}

int32_t SayaTamaBangou(int32_t date, std::map<int32_t, int32_t>& renumbered) {
  const int32_t y = YearOf2(date);
  const int32_t count = TamaCount();
  TamaSayaJunSort(1, count);
  int32_t first = 0, h = 0, hLine = 0;
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t no = TamaRec(k).SayaNo;
    if (no == 0 || no / 1000 != y) continue;
    if (first == 0) first = k;
    if (no >= h) {
      h = no;
      hLine = k;
    }
  }
  if (first == 0) return y * 1000 + 1;
  int32_t n = y * 1000;
  int32_t prev = -1;
  for (int32_t k = first; k <= hLine; ++k) {
    TamaRecordType& r = TamaRec(k);
    if (r.SayaNo == 0 || r.SayaNo / 1000 != y) continue;
    if (r.SayaNo != prev) {
      ++n;
      prev = r.SayaNo;
      if (r.SayaNo != n) renumbered[r.SayaNo] = n;
    }
    r.SayaNo = uint16_t(n);
  }
  return h + 1;
}

namespace {
// The leg's stock name as the book shows it: the form's name box, else the
// stock list's, else the master list's.
std::string LegName(const SayaLegBoxesType& l, int32_t code) {
  if (!Trim(l.Name).empty()) return Trim(l.Name);
  const int32_t i = code > 1000 && code <= 9998 ? MeigaraIndexFind(code) : MeigaraNotFound;
  if (i != MeigaraNotFound && i >= 1 && i <= MeigaraCount) return MeigaraList[i].Name.Get();
  MasterListImage master;
  MeigaraRecordType rec{};
  int64_t recNo = 0;
  if (master.Load() && master.Find(uint16_t(code), rec, recNo)) return rec.Name.Get();
  return {};
}
}  // namespace

int32_t SayaTamaLegAdd(bool legA, int32_t number, int32_t id, int32_t multiple) {
  auto& f = ShikakeFace;
  const SayaLegBoxesType& l = Leg(legA);
  if (id == 0) id = FreshId();
  TamaCurLine = TamaRecCount + 1;
  TamaRecCount = TamaCurLine;
  const int32_t k = TamaRecCount;
  TamaRecClear(k);
  TamaRecordType& r = TamaRec(k);
  r.YakujoDate = f.Picker;
  r.UkewatashiDate = TamaStockSettleDay(f.Picker);
  r.LineNo = k;
  r.Pstn = id;
  TamaFocusKey = id;
  r.SayaNo = uint16_t(number);
  r.Code = uint16_t(BoxInt(l.Code));
  r.Name.Set(LegName(l, r.Code));
  const int64_t units = BoxInt(l.Unit);
  const int64_t tani = BoxInt(l.Tani);
  r.Kabusu = int32_t(tani * units * multiple);
  r.Kabuka = BoxPrice(l.Kabuka);
  r.RironKabuka = int32_t(int64_t(r.Kabuka) * tani * units / 1000);
  r.SayaUnit = int32_t(units);
  r.Shohizei = TesuryoShouhizei(r.Tesuryo, r.YakujoDate);
  return k;
}

int32_t SayaHeldLink(int32_t number, int32_t code, std::initializer_list<uint8_t> kinds, bool delivery, int32_t id,
                     int32_t shares) {
  for (int32_t k = 1; k <= TamaRecCount; ++k) {
    TamaRecordType& h = TamaRec(k);
    if (h.SayaNo != number || h.Code != code || h.Pstn == id) continue;
    bool kind = false;
    for (uint8_t t : kinds) kind = kind || h.Kubun == t;
    if (!kind) continue;
    int32_t* ids = delivery ? h.Ref : h.KesaiNo;
    int32_t* vols = delivery ? h.RefVol : h.KesaiVol;
    if (vols[0] == 0) {
      ids[0] = id;
      vols[0] = shares;
    } else if (vols[0] > 0 && vols[1] == 0 && vols[0] < h.Kabusu) {
      ids[1] = id;
      vols[1] = shares;
    } else {
      return 0;
    }
    return h.Pstn;
  }
  return 0;
}

platform::Status SayaTamaKubunPost(bool legA, const std::string& kind, int32_t number) {
  if (platform::Status st = TamaRoomFor(2); !st) return st;
  IdReserve reserve;
  gReserve = &reserve;
  struct Done {
    ~Done() { gReserve = nullptr; }
  } done;
  const int32_t e = SayaTamaLegAdd(legA, number, 0, 1);
  auto E = [&]() -> TamaRecordType& { return TamaRec(e); };
  const int32_t code = E().Code;
  if (kind == "現物買") {
    E().Kubun = 0;
  } else if (kind == "信用買") {
    E().Kubun = 1;
  } else if (kind == "信買品受") {
    E().Kubun = 1;
    const int32_t r = reserve.Take();
    E().KesaiNo[0] = r;
    E().KesaiVol[0] = E().Kabusu;
    const int32_t k = SayaTamaLegAdd(legA, number, r, 1);
    TamaRec(k).Kubun = 33;
    TamaRec(k).KesaiNo[0] = E().Pstn;
    TamaRec(k).KesaiVol[0] = TamaRec(k).Kabusu;
  } else if (kind == "現物売") {
    E().Kubun = 2;
    const int32_t held = SayaHeldLink(number, code, {0}, false, E().Pstn, E().Kabusu);
    const int32_t got = held ? held : SayaHeldLink(number, code, {33}, true, E().Pstn, E().Kabusu);
    E().KesaiNo[0] = got;
    E().KesaiVol[0] = E().Kabusu;
  } else if (kind == "信用売") {
    E().Kubun = 3;
  } else if (kind == "信用買埋") {
    E().Kubun = 9;
    E().KesaiNo[0] = SayaHeldLink(number, code, {3}, false, E().Pstn, E().Kabusu);
    E().KesaiVol[0] = E().Kabusu;
  } else if (kind == "信用売埋") {
    E().Kubun = 11;
    E().KesaiNo[0] = SayaHeldLink(number, code, {1}, false, E().Pstn, E().Kabusu);
    E().KesaiVol[0] = E().Kabusu;
  } else if (kind == "信売品渡") {
    E().Kubun = 3;
    const int32_t d = reserve.Take();
    E().KesaiNo[0] = d;
    E().KesaiVol[0] = E().Kabusu;
    const int32_t k = SayaTamaLegAdd(legA, number, d, 1);
    TamaRecordType& D = TamaRec(k);
    D.Kubun = 5;
    D.KesaiNo[0] = E().Pstn;
    D.KesaiVol[0] = D.Kabusu;
    int32_t held = SayaHeldLink(number, code, {0}, false, D.Pstn, D.Kabusu);
    if (!held) held = SayaHeldLink(number, code, {33}, true, D.Pstn, D.Kabusu);
    D.Ref[0] = held ? held : D.Pstn;
    D.RefVol[0] = D.Kabusu;
  } else {
    return platform::Status::Error(legA ? "銘柄Ａの売買区分を指定して下さい。" : "銘柄Ｂの売買区分を指定して下さい。");
  }
  return {};
}

namespace {

const char* const kLegRefused = "この鞘玉は玉帳に記帳できません。記帳しませんでした。";
const char* const kNoNumberDoten = "鞘玉番号が未設定の鞘取組みはドテンできません。";

std::string TooHighText(int32_t no) {
  return "鞘玉番号" + std::to_string(no) + "は鞘玉帳に記帳できません（65535まで）。";
}

// An empty pair list: the header and the end mark.
std::string EmptyListBytes() {
  constexpr size_t rec = sizeof(SayaPairRecordType);
  SayaPairRecordType header{};
  header.Number = 0;
  header.PairCode = SayaDeletedCode;
  header.Flags = 128;
  std::string bytes(2 * rec, '\0');
  std::memcpy(bytes.data(), &header, rec);
  std::memcpy(bytes.data() + rec, &header, rec);
  return bytes;
}


// The form after a finished reversal: the legs' shown values follow the
// reversed pair, the entry tab shows it.
void DotenShow() {
  std::swap(SayaCodeA, SayaCodeB);
  std::swap(SayaTaniKabusuA, SayaTaniKabusuB);
  std::swap(SayaUnitA, SayaUnitB);
  SayaDotenLongDone = SayaDotenShortDone = 0;
  ShikakeFace.DotenCaption = "仕掛ドテン";
  SayaShikakeTabSet(1);
  SayaShikakeFill();
  nav::Call(nav::SayaChartDraw);
}

// The stock records a renumbering writes are the entries of the list in
// hand: every stock of the master list on disk that carries a number the
// posting renumbers must be in hand with that number, and every entry in hand
// that carries one must be its stock's record on disk, or the master list
// would keep the old number while the book and the pair lists take the new
// one (a list whose load failed at the start, one read before the master
// list changed, a list narrowed to some stocks). Refused, naming the master
// list, before anything is written.
platform::Status MasterListInHandCheck(const std::map<int32_t, int32_t>& renumbered) {
  if (renumbered.empty()) return {};
  auto refused = [](const std::string& why) {
    return platform::Status::Error("鞘玉番号を付け直す銘柄リストが、読み込んだ時と違います。" + why +
                                       "\n銘柄リストを読み直してから記帳してください。記帳しませんでした。",
                                   MeigaraListPath());
  };
  MasterListImage master;
  if (platform::Status st = master.Load(); !st) return refused("（銘柄リストを読めません：" + st.Text() + "）");
  std::map<int32_t, int32_t> inHand;  // code -> number, of the entries in hand
  for (int32_t i = 1; i <= MeigaraCount; ++i) inHand.emplace(MeigaraList[i].Code, MeigaraList[i].SayaNo);
  std::string differs;
  master.ForEach([&](MeigaraRecordType& r) {
    if (!differs.empty() || !renumbered.count(r.SayaNo)) return;
    const auto it = inHand.find(r.Code);
    if (it == inHand.end() || it->second != r.SayaNo) differs = std::to_string(r.Code);
  });
  for (int32_t i = 1; i <= MeigaraCount && differs.empty(); ++i) {
    const MeigaraRecordType& e = MeigaraList[i];
    if (!renumbered.count(e.SayaNo)) continue;
    MeigaraRecordType r{};
    int64_t recNo = 0;
    if (!master.Find(e.Code, r, recNo) || r.SayaNo != e.SayaNo) differs = std::to_string(e.Code);
  }
  if (!differs.empty()) return refused("（銘柄 " + differs + "）");
  return {};
}

// One save of everything a posting changed: the book the posting names
// (`book`), the open list as the entry form's pair's, the renumbered lists and
// stock records, and the list of former holdings (`moto`, when a reversal
// ends). The list of former holdings is made (empty) before the save when it
// is missing, so the save holds all of its writes.
platform::Status SaveAll(const std::map<int32_t, int32_t>& renumbered, const std::string* moto,
                         const store::WriteSubject& book) {
  if (platform::Status st = MasterListInHandCheck(renumbered); !st) return st;
  for (int32_t i = 1; i <= SayaListCount; ++i) {
    auto it = renumbered.find(SayaListTable[i].TamaNo);
    if (it != renumbered.end()) SayaListTable[i].TamaNo = it->second;
  }
  // a stashed entry keeps the number of its pair
  if (auto it = renumbered.find(SayaTaihiPair.TamaNo); SayaTaihiFlag == 1 && it != renumbered.end())
    SayaTaihiPair.TamaNo = it->second;
  // so does the typing a pair holds, and its file's record, which the lists are renumbered in too
  for (SayaPairTypedType& m : SayaPairsTyped)
    for (SayaPairRecordType* r : {&m.Disk, &m.Typed})
      if (auto it = renumbered.find(r->TamaNo); it != renumbered.end()) r->TamaNo = it->second;
  std::vector<int32_t> stocks;  // the codes of the stocks renumbered
  for (int32_t i = 1; i <= MeigaraCount; ++i) {
    auto it = renumbered.find(MeigaraList[i].SayaNo);
    if (it == renumbered.end()) continue;
    MeigaraList[i].SayaNo = uint16_t(it->second);
    stocks.push_back(MeigaraList[i].Code);
  }
  const std::string motoPath = SayaMotoHoyuPath();
  if (moto) {
    if (platform::Status st = platform::ForceDirectories(SayaFolder); !st) return st;
    // a list that cannot be looked at is not missing: it is never made anew over
    const platform::Result<platform::FileLook> there = platform::LookAt(motoPath);
    if (!there)
      return platform::Status::Error("元保有鞘銘柄リストを調べられないため、記帳しませんでした。",
                                     there.status().Text());
    if (there.Value().Absent())
      if (platform::Status st = platform::WriteFileAtomic(motoPath, EmptyListBytes()); !st) return st;
  }
  platform::Transaction tx;
  if (platform::Status st = TamaSave(book); !st) return st;
  if (!SayaListPath.empty())
    if (platform::Status st = SayaListSave(ShikakeSubject.Subject()); !st) return st;
  // the former holdings first: the renumbering below then sees the pair added
  if (moto)
    if (platform::Status st = platform::WriteFileAtomic(motoPath, *moto); !st) return st;
  if (platform::Status st = ListsRenumber(renumbered); !st) return st;
  // the renumbering walks the stock list: each stock renumbered is written as its own
  for (int32_t code : stocks)
    if (platform::Status st = MeigaraRecSave(store::RunStockSubject(code)); !st) return st;
  return tx.Commit();
}

}  // namespace

bool SayaNoFits(int32_t no) { return no > 0 && no <= 65535; }

platform::Status SayaTamaPost(platform::Asker& ask, bool legA) {
  // the pair posted is the one the chart shows
  if (platform::Status st = ShikakePairCheck(); !st) return st;
  auto& f = ShikakeFace;
  if (f.Tab == 0) {
    ask.Inform("鞘玉記帳は、仕掛・決裁・増玉タブで行ないます。");
    return {};
  }
  const SayaLegBoxesType& l = Leg(legA);
  if (DelBlank(l.Kabuka).empty()) {
    ask.Inform(legA ? "銘柄Ａの株価を記入してください。" : "銘柄Ｂの株価を記入してください。");
    return {};
  }
  // a leg at 0, or below (its price label turns the sign round), is no trade the book can hold
  if (BoxPrice(l.Kabuka) <= 0) {
    ask.Inform(legA ? "銘柄Ａの株価は 0 より大きくなければなりません。" : "銘柄Ｂの株価は 0 より大きくなければなりません。");
    return {};
  }
  if (platform::Status st = LegBoxesRead(legA); !st) return st;
  if (!BookOpen() || !TamaViewState.Shown.Filled()) {
    SayaTamaMode = 0;
    TamaCallerName = OpenerTag::SayaChart;
    nav::Call(nav::TamaChoOpen, 1);
    ask.Warn("鞘玉帳の口座を確認・指定して下さい。");
    return {};
  }
  // the entry window's typing goes into the book it was typed for first; the
  // window takes its entry from the book again however the posting ends
  if (const platform::Result<KityoHandAct> hand = KityoHandOver({}); !hand) return hand.status();
  struct BookChangedAtEnd {
    ~BookChangedAtEnd() { KityoBookChanged(); }
  } const told;
  // the posting goes into the book open now, as the book window shows it
  // (filled when it showed it): the one the user was sent to check
  const store::WriteSubject book = TamaViewState.Shown.Subject();
  SayaPairRecordType& p = ShikakePair();
  const bool isLong = ShikakeLongIsA(p, f.Tab) == legA;
  Snapshot snap;
  snap.Take();
  std::map<int32_t, int32_t> renumbered;
  platform::Status st;
  const bool armed = f.Tab == 2 && f.DotenCaption == "ドテン実行";
  if (armed) {
    if (p.KessaiDate == 0) {
      ask.Inform(kDateMissingExit);
      return {};
    }
    if ((isLong && SayaDotenLongDone) || (!isLong && SayaDotenShortDone)) {
      ask.Inform("この銘柄のドテンは記帳済みです。");
      return {};
    }
    // the entries closing the current position go under its number: a pair
    // without one (or with a date stamp) has nothing in the book to close
    const int32_t cur = p.TamaNo;
    if (!SayaIsTamaNumber(cur)) {
      ask.Inform(kNoNumberDoten);
      return {};
    }
    if (!SayaNoFits(cur)) {
      ask.Inform(TooHighText(cur));
      return {};
    }
    if (SayaDotenNo == 0) SayaDotenNo = SayaTamaBangou(p.KessaiDate, renumbered);
    if (!SayaNoFits(SayaDotenNo)) {
      const int32_t no = SayaDotenNo;
      snap.Restore();
      ask.Inform(TooHighText(no));
      return {};
    }
    auto it = renumbered.find(cur);
    const int32_t curNo = it == renumbered.end() ? cur : it->second;
    f.SayaYear = std::to_string(SayaDotenNo / 1000);
    f.SayaNbr = ZeroPad2(SayaDotenNo % 1000);
    st = isLong ? SayaDotenLongPost(legA, SayaDotenNo, curNo) : SayaDotenShortPost(legA, SayaDotenNo, curNo);
    // the posting that completes the reversal ends it in the same save
    const bool finishing = st && SayaDotenLongDone && SayaDotenShortDone;
    std::string moto;
    if (finishing) st = SayaDotenFinish(moto);
    if (st) st = TamaAddedEntriesCheck(snap.count + 1, TamaRecCount, kLegRefused);
    if (st) st = SaveAll(renumbered, finishing ? &moto : nullptr, book);
    if (!st) {
      snap.Restore();
      return st;
    }
    if (finishing) DotenShow();
    nav::Call(nav::TamaGridDisp);
    nav::Call(nav::SayaChartDraw);
    return {};
  }
  // the date and kind first: nothing is numbered for a posting refused
  if (f.Tab == 2) {
    if (!legA && p.KessaiDate == 0) {
      ask.Inform(kDateMissingExit);
      return {};
    }
  } else if (p.ShikakeDate == 0) {
    ask.Inform(kDateMissingEntry);
    return {};
  }
  const std::string& k = l.Kubun;
  bool accepted;
  if (f.Tab == 2)
    accepted = isLong ? (k == "現物売" || k == "信売品渡" || k == "信用売埋") : k == "信用買埋";
  else
    accepted = isLong ? (k == "現物買" || k == "信用買" || k == "信買品受") : k == "信用売";
  if (!accepted) {
    ask.Inform(legA ? "銘柄Ａの売買区分を指定して下さい。" : "銘柄Ｂの売買区分を指定して下さい。");
    return {};
  }
  // the number: a stamp or none gets a new one; the book holds 16 bits
  int32_t no = p.TamaNo;
  if (!SayaIsTamaNumber(no)) no = SayaTamaBangou(p.ShikakeDate, renumbered);
  if (!SayaNoFits(no)) {
    snap.Restore();
    ask.Inform(TooHighText(no));
    return {};
  }
  if (f.Tab == 2) {
    if (!legA && ShikakePriceField(p, 2, false) == 0) ShikakePriceField(p, 2, false) = BoxPrice(l.Kabuka);
  } else {
    if (legA && p.ShikakeKabukaA == 0) p.ShikakeKabukaA = BoxPrice(Leg(!ShikakeSwapped(p)).Kabuka);
    if (!legA && ShikakePriceField(p, 1, false) == 0) ShikakePriceField(p, 1, false) = BoxPrice(l.Kabuka);
  }
  // The pair keeps the price the book gets for this leg (a price typed over
  // the captured one included): the chart's position panel shows what was posted.
  if (f.Tab != 2 || p.KessaiDate != 0) ShikakePriceField(p, f.Tab, legA) = BoxPrice(l.Kabuka);
  SayaDotenNo = no;
  if (p.TamaNo != no) {
    p.TamaNo = no;
    f.SayaYear = std::to_string(no / 1000);
    f.SayaNbr = ZeroPad2(no % 1000);
    f.NbrButton = "解除";
  }
  st = SayaTamaKubunPost(legA, k, SayaDotenNo);
  // the legs go into the book only as every road into it checks them
  if (st) st = TamaAddedEntriesCheck(snap.count + 1, TamaRecCount, kLegRefused);
  if (st) st = SaveAll(renumbered, nullptr, book);
  if (!st) {
    // the number, the boxes and the book as they were: a following save of
    // the form stores nothing of the failed posting
    snap.Restore();
    return st;
  }
  nav::Call(nav::TamaGridDisp);
  nav::Call(nav::SayaChartDraw);
  return {};
}

void SayaDotenArm(platform::Asker& ask) {
  auto& f = ShikakeFace;
  SayaDotenLongDone = 0;
  SayaDotenShortDone = 0;
  SayaPairRecordType& p = ShikakePair();
  if (ShikakeFixedRefuse(ask)) return;
  if (p.KessaiKabukaA == 0 || p.KessaiKabukaB == 0) {
    ask.Inform("決裁株価を記入してください。");
    return;
  }
  if (p.KessaiDate == 0) {
    ask.Inform(kDateMissingExit);
    return;
  }
  const bool longA = ShikakeLongIsA(p, 2);
  SayaLegBoxesType& lg = longA ? f.A : f.B;
  SayaLegBoxesType& sh = longA ? f.B : f.A;
  if (f.DotenCaption == "ドテン実行") {
    f.DotenCaption = "ドテン解除";
    lg.Kubun = "信売品渡";
    sh.Kubun = "信用買埋";
    return;
  }
  f.DotenCaption = "ドテン実行";
  lg.Kubun = "自動設定";
  sh.Kubun = "自動設定";
  const std::string text =
      "現鞘ＰＡＩＲの決裁株価を次の仕掛株価としてドテンします。\r\rドテン記帳の仕方：\r\r"
      "①現物保有銘柄を２倍株数空売りします。（新鞘玉番号）\r②空売りの半数株を現保有株で品渡し決裁します。（現鞘玉番号）\r\r"
      "③現空売銘柄を２倍株数信用買し全株数品受けします。（新鞘玉番号）\r　又は現空売銘柄を２倍株数現物買します。（新鞘玉番号）\r\r"
      "④現物株の半数を現空売りで品渡決裁します。（現鞘玉番号）\r\r"
      "鞘玉記帳が終われば元の鞘取組みを「元保有鞘銘柄リスト」に移動します。";
  if (!ask.YesNo(text, "仕掛ドテン")) return;
  lg.Kubun = "信売品渡";
  sh.Kubun = "信買受渡";
  SayaDotenNo = 0;
}

// The end of a reversal in memory: the list of former holdings with the
// finished pair added (`moto`), and the pair slot turned into the reversed pair.
platform::Status SayaDotenFinish(std::string& moto) {
  SayaPairRecordType& p = ShikakePair();
  p.Flags |= sayaflag::Fixed;
  const SayaPairRecordType old = p;
  const std::string path = SayaMotoHoyuPath();
  std::string bytes;
  const platform::Result<platform::FileLook> there = platform::LookAt(path);
  if (!there)
    return platform::Status::Error("元保有鞘銘柄リストを調べられないため、記帳しませんでした。", there.status().Text());
  if (!there.Value().Absent())
    if (platform::Status st = platform::ReadWholeFile(path, bytes); !st) return st;
  constexpr size_t rec = sizeof(SayaPairRecordType);
  SayaPairRecordType header{};
  if (bytes.size() >= rec) std::memcpy(&header, bytes.data(), rec);
  int32_t count = bytes.size() >= rec ? header.Number : 0;
  if (count < 0) count = 0;
  header.Number = count + 1;
  header.PairCode = SayaDeletedCode;
  header.Flags = 128;
  bytes.resize(size_t(count + 3) * rec, '\0');
  SayaPairRecordType added = old;
  added.Number = count + 1;
  std::memcpy(bytes.data(), &header, rec);
  std::memcpy(bytes.data() + size_t(count + 1) * rec, &added, rec);
  std::memcpy(bytes.data() + size_t(count + 2) * rec, &header, rec);
  moto = std::move(bytes);
  // the pair turned into the reversed pair
  p.PairCode = (old.PairCode % 10000) * 10000 + old.PairCode / 10000;
  p.TamaNo = SayaDotenNo;
  p.ShikakeDate = old.KessaiDate;
  p.ShikakeKabukaA = old.KessaiKabukaB;
  p.ShikakeKabukaB = old.KessaiKabukaA;
  p.UnitA = old.UnitB;
  p.UnitB = old.UnitA;
  p.KariShikakeDate = p.KariShikakeKabukaA = p.KariShikakeKabukaB = 0;
  p.KariKessaiDate = p.KariKessaiKabukaA = p.KariKessaiKabukaB = 0;
  p.KessaiDate = p.KessaiKabukaA = p.KessaiKabukaB = 0;
  p.Flags |= sayaflag::Fixed;
  // the form's pair is the reversed pair from now on, at the same row
  if (const store::WriteSubject shown = ShikakeSubject.Subject(); shown.Kind() == store::SubjectKind::Pair)
    ShikakeSubject.FillPair(shown.File(), shown.Row(), p.PairCode);
  return {};
}

platform::Status SayaDotenLongPost(bool legA, int32_t newNo, int32_t curNo) {
  if (platform::Status st = TamaRoomFor(2); !st) return st;
  IdReserve reserve;
  gReserve = &reserve;
  struct Done {
    ~Done() { gReserve = nullptr; }
  } done;
  const int32_t e1 = SayaTamaLegAdd(legA, newNo, 0, 2);
  TamaRec(e1).Kubun = 3;
  const int32_t d = reserve.Take();
  const int32_t shares = int32_t(BoxInt(Leg(legA).Tani) * BoxInt(Leg(legA).Unit));
  TamaRec(e1).KesaiNo[0] = d;
  TamaRec(e1).KesaiVol[0] = shares;
  const int32_t e2 = SayaTamaLegAdd(legA, curNo, d, 1);
  TamaRecordType& E2 = TamaRec(e2);
  E2.Kubun = 5;
  E2.KesaiNo[0] = TamaRec(e1).Pstn;
  E2.KesaiVol[0] = E2.Kabusu;
  int32_t held = SayaHeldLink(curNo, E2.Code, {0}, false, E2.Pstn, E2.Kabusu);
  if (!held) held = SayaHeldLink(curNo, E2.Code, {33}, true, E2.Pstn, E2.Kabusu);
  E2.Ref[0] = held ? held : E2.Pstn;
  E2.RefVol[0] = E2.Kabusu;
  SayaDotenLongDone = 1;
  return {};
}

platform::Status SayaDotenShortPost(bool legA, int32_t newNo, int32_t curNo) {
  const std::string kind = Leg(legA).Kubun;
  if (kind != "信買受渡" && kind != "現買品渡")
    return platform::Status::Error(legA ? "銘柄Ａの売買区分を指定して下さい。" : "銘柄Ｂの売買区分を指定して下さい。");
  if (platform::Status st = TamaRoomFor(3); !st) return st;
  IdReserve reserve;
  gReserve = &reserve;
  struct Done {
    ~Done() { gReserve = nullptr; }
  } done;
  const int32_t shares = int32_t(BoxInt(Leg(legA).Tani) * BoxInt(Leg(legA).Unit));
  int32_t e2id = 0, d = 0;
  if (kind == "信買受渡") {
    const int32_t e1 = SayaTamaLegAdd(legA, newNo, 0, 2);
    TamaRec(e1).Kubun = 1;
    const int32_t r = reserve.Take();
    TamaRec(e1).KesaiNo[0] = r;
    TamaRec(e1).KesaiVol[0] = TamaRec(e1).Kabusu;
    const int32_t e2 = SayaTamaLegAdd(legA, newNo, r, 2);
    TamaRec(e2).Kubun = 33;
    TamaRec(e2).KesaiNo[0] = TamaRec(e1).Pstn;
    TamaRec(e2).KesaiVol[0] = TamaRec(e2).Kabusu;
    d = reserve.Take();
    TamaRec(e2).Ref[0] = d;
    TamaRec(e2).RefVol[0] = shares;
    e2id = TamaRec(e2).Pstn;
  } else {
    const int32_t e1 = SayaTamaLegAdd(legA, newNo, 0, 2);
    TamaRec(e1).Kubun = 0;
    d = reserve.Take();
  }
  const int32_t e3 = SayaTamaLegAdd(legA, curNo, d, 1);
  TamaRecordType& E3 = TamaRec(e3);
  E3.Kubun = 5;
  E3.Ref[0] = e2id ? e2id : E3.Pstn;
  E3.RefVol[0] = E3.Kabusu;
  const int32_t held = SayaHeldLink(curNo, E3.Code, {3}, false, E3.Pstn, E3.Kabusu);
  E3.KesaiNo[0] = held ? held : E3.Pstn;
  E3.KesaiVol[0] = E3.Kabusu;
  SayaDotenShortDone = 1;
  return {};
}
