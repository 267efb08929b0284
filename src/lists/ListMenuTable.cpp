/*
 * Describes the chart's list menus as data: the top menus, and one flat vector whose entries name
 * their parent, so nesting exists only through matching names. Small adapters turn list makers,
 * click functions, named chart commands and window keys into the one callable type an entry holds.
 * ListMenuItems fills the vector once, calling the table's methods in menu order, and hands out
 * the same vector afterwards. The group captions are built apart from it because they follow the
 * settings; both share kGroupItems, so a group's name and index must stay in step.
 */
#include "lists/ListMenuTable.h"

#include "chart/ChartCommand.h"
#include "chart/ChartCommands.h"
#include "chart/ChartHandoff.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "lists/ListMake.h"
#include "lists/ListMenu.h"
#include "lists/MeigaraMark.h"
#include "store/TeisuIO.h"

// The first string of each pair is a key: the add and sub calls below name it as their parent, so
// renaming a menu here cuts its items off unless their parent strings change too. Built on the
// first call and kept for the life of the program, so the reference stays valid.
const std::vector<std::pair<std::string, std::string>>& ListTopMenus() {
  static const std::vector<std::pair<std::string, std::string>> menus = {
      {"MeigaraSentaku", "List"},        {"DataRecord", "F1記入"},      {"MeigaraListKubun", "F2銘柄区分"},
      {"TamaShow", "F3玉帳"},            {"KaiKouhoMeigara", "F4買"},   {"UriKouhoMeigara", "F5売"},
      {"ChumokuMeigara", "F6注目"},      {"Hyouji", "F7表示"},          {"Order", "F10発注"},
      {"MenuKatumoku", "F11 刮目銘柄"},  {"Sonota", "他"},
  };
  return menus;
}

namespace {
// Takes a command that returns a bool and drops the result, since a menu item has nowhere to put
// it. The pointer is captured by value and outlives this call.
std::function<void()> Cmd(bool (*f)()) {
  return [f] { f(); };
}
std::function<void()> Cmd(void (*f)()) { return f; }
// Hands the maker itself to ListShowFirst when the item runs; no list is made while the menu table
// is built. AShow differs only in the show function that gets the maker.
std::function<void()> A(bool (*maker)()) {
  return [maker] { ListShowFirst(maker); };
}
std::function<void()> AShow(bool (*maker)()) {
  return [maker] { ListShow(maker); };
}
// Captures the pointer, not a copy of the text, so the name must outlive the menu: pass string
// literals, never the c_str() of a temporary.
std::function<void()> Named(const char* name) {
  return [name] { ChartCommandRun(name); };
}
std::function<void()> Window(nav::Key<void()> key) {
  return [key] { nav::Open(key, ChartTell); };
}

// The group and user-list items of 銘柄Ｌ, in the order of the settings' names.
const char* const kGroupItems[] = {"GroupA", "GroupB", "GroupC", "GroupLI", "GroupLO", "GroupLP",
                                   "GroupLK", "GroupLre", "GroupLne", "GroupLru", "GroupLme"};

// The items in menu order, added menu by menu.
struct ListMenuTable {
  static constexpr const char* L = "MeigaraSentaku";  // the List menu
  std::vector<ListMenuItem> v;

  // Appends one entry; the fixed false marks it as an item rather than a submenu. An empty command
  // is allowed and used for entries that are listed without an action. Hidden entries are in the
  // vector too, so they keep their place in the order.
  void add(const char* parent, const char* name, const char* caption, std::function<void()> command,
           bool visible = true) {
    v.push_back({parent, name, caption, visible, false, std::move(command)});
  }
  // A submenu is an entry with the second flag set and no command. Its name then serves as the
  // parent string of later add calls, as with MeigaraOfSayaList, which six items name.
  void sub(const char* parent, const char* name, const char* caption) {
    v.push_back({parent, name, caption, true, true, {}});
  }

  // The held, ordered and formerly held stocks and the stocks of the pair lists.
  void HeldLists() {
    add(L, "KindSyoyu", "所有銘柄", AShow(SyoyuListMake));
    sub(L, "MeigaraOfSayaList", "銘柄ｏｆ鞘ＬＩＳＴ");
    add("MeigaraOfSayaList", "MeigaraSayaHoyu", "銘柄of鞘保有", Named("PairHoldingStockList"));
    // The pair list's name travels inside the command name: the whole text, parentheses included,
    // goes to ChartCommandRun as one string. Changing a label in the parentheses therefore changes
    // which command is asked for.
    add("MeigaraOfSayaList", "MeigaraSayaShikake", "銘柄of鞘仕掛", Named("PairListStockList(鞘仕掛)"));
    add("MeigaraOfSayaList", "MeigaraSayaKai", "銘柄of買候補鞘", Named("PairListStockList(鞘買候補)"));
    add("MeigaraOfSayaList", "MeigaraSayaTyumoku", "銘柄of注目鞘", Named("PairListStockList(鞘注目)"));
    add("MeigaraOfSayaList", "MeigaraSayaNini", "銘柄of任意鞘", Named("PairListStockList(鞘任意)"));
    add("MeigaraOfSayaList", "MeigaraSayaKihon", "銘柄of基本鞘", Named("PairListStockList(鞘基本)"));
    add(L, "OrderMeigara", "発注銘柄", A(OrderMeigaraListMake));
    // A takes a plain function pointer without parameters, so the argument 1 is bound in a lambda.
    // The lambda must stay without captures, because only then does it convert to a pointer.
    add(L, "KindMotoSyuyu", "元所有銘柄", A([] { return MotoSyoyuListMake(1); }));
    add(L, "KindKakoSyoyu", "過去所有銘柄", A(KakoSyoyuListMake));
    add(L, "SayaExNikeiTopix", "鞘銘柄-日経Topix", Cmd(SayaNikeiTopixListMake));
  }

  // The groups and user lists (銘柄Ｌ).
  void GroupLists() {
    sub(L, "N16", "銘柄Ｌ");
    static const char* kGroupCaptions[] = {"グループ Ａ 銘柄",   "グループ Ｂ 銘柄",   "グループ Ｃ 銘柄",
                                           "グループ Ｌ Ｉ 銘柄", "グループ Ｌ O 銘柄",  "グループ Ｌ Ｐ 銘柄",
                                           "グループ Ｌ Ｋ 銘柄", "グループ Ｌ れ 銘柄", "グループ Ｌ ね 銘柄",
                                           "グループ Ｌ る 銘柄", "グループ Ｌ め 銘柄"};
    // The index k ties three things together: the item's name, its caption and the number given to
    // GroupListClick. For k = 3 that is GroupLI, グループ Ｌ Ｉ 銘柄 and GroupListClick(3), so reordering
    // one array alone would mix up the groups. k is captured by value, as the loop variable is
    // gone when the item runs.
    for (int32_t k = 0; k < 11; ++k) add("N16", kGroupItems[k], kGroupCaptions[k], [k] { GroupListClick(k); });
  }

  // The stocks of pairs and of the indexes.
  void IndexLists() {
    add(L, "SayaMeigaraList", "鞘銘柄", AShow(SayaMeigaraListMake));
    add(L, "Nikei225List", "日経２２５銘柄", A(Nikei225ListMake));
    add(L, "MenuTopix", "ＴＯＰＩＸ銘柄", A(TopixListMake));
    add(L, "NikeiTopix", "日経+Ｔopix", A(NikeiTopixListMake));
  }

  // The candidate lists (売買候補).
  void CandidateLists() {
    sub(L, "N20", "売買候補");
    add("N20", "KaiKoho", "買候補銘柄", Cmd(KaiKohoListClick));
    add("N20", "UriKoho", "売候補銘柄", Cmd(UriKohoListClick));
    add("N20", "TyumokuMeigara", "注目銘柄", Cmd(ChymokuListClick));
    add("N20", "HyojiMeigara", "表示銘柄", Cmd(HyojiListClick));
  }

  // The narrowings of the current list (シミュレーション), then the hidden items.
  void SimulationLists() {
    sub(L, "N21", "シミュレーション（現リストからの絞込み）");
    // The daily and weekly items run the same maker and differ only in CurAshi, which is set
    // before the list is made and is not put back here.
    add("N21", "QVZHistDay", "日足QVZヒストグラム", [] {
      CurAshi = AshiType::Day;
      ListShowFirst(QvzHistListMake);
    });
    add("N21", "QVZHistWeek", "週足QVZヒストグラム", [] {
      CurAshi = AshiType::Week;
      ListShowFirst(QvzHistListMake);
    });
    sub("N21", "ThreeChrg", "３点チャージ");
    add("ThreeChrg", "BuyChrg", "買３点チャージ銘柄", Cmd(KaiSantenChargeListMake));
    add("ThreeChrg", "SemiChrg", "買セミチャージ銘柄", Cmd(KaiSemiChargeListMake));
    add("ThreeChrg", "SellFever", "売フィーバー銘柄", Cmd(UriFeverListMake));
    add("ThreeChrg", "SellSemifvr", "売セミフィーバ銘柄", Cmd(UriSemiFeverListMake));
    add("N21", "WeekEnergy", "週足エネルギー", AShow(WeekVolumeRatioListMake));
    add("N21", "KindTeii", "低位銘柄", Cmd(KindTeiiClick));
    add("N21", "UpMeigara", "上昇銘柄", Cmd(UpMeigaraClick));
    add("N21", "DownMeigara", "下降銘柄", Cmd(DownMeigaraClick));
    add("N21", "TKMeigara", "Ｔ Ｋ法", Cmd(TKMeigaraClick));
    add(L, "ThreeChrgOnce", "３点チャージ一括", {}, false);
    add(L, "N14", "低位銘柄（呼出）", {}, false);
    add(L, "WeekKijunDekidaka", "週足基準出来高", {}, false);
  }

  // The market sections (市場区分).
  void MarketLists() {
    sub(L, "N28", "市場区分");
    add("N28", "AllTaisyaku", "全貸借銘柄", AShow(AllTaisyakuListMake));
    add("N28", "KindTaisyaku", "東京１部貸借銘柄", AShow(TaisyakuListMake));
    add("N28", "KindSinyo", "東京1部信用銘柄", AShow(SinyoListMake));
    add("N28", "KatudouList", "　　同活動銘柄", A(TaisyakuKatsudouListMake));
    add("N28", "KindGenbutu", "東京１部現物銘柄", A(GenbutuListMake));
  }

  // The results lists (成績銘柄).
  void ResultLists() {
    sub(L, "Seiseki", "成績銘柄");
    add("Seiseki", "KindZoueki", "増益銘柄", A(ZouekiListMake));
    add("Seiseki", "KindGoukaku", "合格銘柄", A(GoukakuListMake));
    add("Seiseki", "Kiso", "基礎", A(KisoGoukakuListMake));
    add("Seiseki", "kurojika", "黒字化", {});
    add("Seiseki", "Futuu", "普通", {});
    add("Seiseki", "Muhai", "無配", {});
    add("Seiseki", "Geneki", "減益", {});
    add("Seiseki", "Akaji", "赤字", {});
    add("Seiseki", "gokimuhai", "５期無配", {});
  }

  // The FAI and screen lists (ＦＡＩ 銘柄他).
  void FaiLists() {
    sub(L, "Tyumoku", "ＦＡＩ 銘柄他");
    add("Tyumoku", "Pasket30Teii", "Pasket３０％低位銘柄", A(PasketListMake));
    add("Tyumoku", "KindQuellin", "Quellin銘柄", A(QuellinListMake));
    add("Tyumoku", "KindMorvith", "Morvith銘柄", A(MorvithListMake));
    add("Tyumoku", "PasketTeiiSonota", "Pasketその他低位銘柄", Cmd(PasketTeiiSonotaClick));
    add("Tyumoku", "Pasket30Heikinsita", "Pasket３０％平均下", Cmd(Pasket30HeikinsitaClick));
    add("Tyumoku", "Jyujisen", "十字線", Cmd(JyujisenClick));
    add("Tyumoku", "TenzokoBuy", "天底買", Cmd(TenzokoBuyClick));
    add("Tyumoku", "TenzokoSell", "天底売", Cmd(TenzokoSellClick));
    add("Tyumoku", "KindDovrane", "Dovrane銘柄", Cmd(KindDovraneClick));
    add("Tyumoku", "Keitune30", "経常３０％", Cmd(Keitune30Click));
    add("Tyumoku", "KindKurojiKa", "黒字化銘柄", Cmd(KindKurojiKaClick));
    add("Tyumoku", "KindShisanWare", "資産割れ銘柄", Cmd(KindShisanWareClick));
    add("Tyumoku", "kindAllgaitou", "全該当銘柄", Cmd(kindAllgaitouClick));
    add("Tyumoku", "SaimuTyouka", "債務超過", Cmd(SaimuTyoukaClick));
    add("Tyumoku", "PasketHeikisitaSonota", "Pasketその他平均下", Cmd(PasketHeikisitaSonotaClick));
    add("Tyumoku", "TukiashGuraph", "月足グラフ化", {});
    add("Tyumoku", "BukkaMonth", "物価法月足", {}, false);
    add("Tyumoku", "BukkaYear", "物価法年足", {}, false);
    add("Tyumoku", "MadoakeDown", "窓開下降", {}, false);
  }

  // The stock kinds (銘柄区分).
  void KindLists() {
    sub(L, "N29", "銘柄区分");
    add("N29", "SouMeigara", "リスト総銘柄", Cmd(SouMeigaraClick));
    add("N29", "HoryuList", "表示保留（非活動）銘柄", Cmd(HoryuListClick));
    add("N29", "DekizuMeigara", "表示保留（出来申さず）銘柄", Cmd(DekizuMeigaraClick));
    add("N29", "JyojyoTeisi", "上場停止銘柄", Cmd(JyojyoTeisiClick));
    add("N29", "JyogaiMeigara", "除外銘柄", Cmd(JyogaiMeigaraClick));
    add("N29", "YukouMeigara", "有効銘柄（除上場停止・銘柄除外）", A(YukouListMake));
    add("N29", "Katsudou", "活動銘柄", AShow(KatsudouListMake));
    add("N29", "N22", "  （除く上場停止・銘柄除外・表示保留）", {});
  }

  // The stock tables and the sorts.
  void TablesAndSorts() {
    add(L, "MeigaraHyo", "銘柄表(フルデータ)", [] {
      ListSubTitle.assign(1, ' ');  // one space (assigning " " trips a false GCC warning)
      nav::Open(nav::ShosaiMeigaraListDisp, ChartTell);
    });
    add(L, "MeigaraHyoFull", "銘柄表(FAIデータ)　", [] {
      // ChartKind is read when the item runs, not when the table is built. From Saya or SayaChartB
      // the kind is switched to SayaChartA first, so that it is already in place when the window
      // is opened. A chart already of that kind opens SayaChartReload instead, and the other kinds
      // get the FAI list.
      if (ChartKind == ChartKindType::Saya || ChartKind == ChartKindType::SayaChartB) {
        ChartKind = ChartKindType::SayaChartA;
        nav::Open(nav::SayaChartAChart, ChartTell);
      } else if (ChartKind == ChartKindType::SayaChartA) {
        nav::Open(nav::SayaChartReload, ChartTell);
      } else {
        nav::Open(nav::FaiListDisp, ChartTell);
      }
    });
    add(L, "Meigaranomi", "銘柄表(銘柄のみ)", Window(nav::MeigaraListDisp));
    add(L, "SortCode2", "Code順ソート", Cmd(SortByCodeClick));
    add(L, "SortConame1", "銘柄名順ソート", Cmd(SortByNameClick));
    add(L, "SortSoutaiJun", "相対係数順ソート", Cmd(SortBySoutaiClick));
  }

  // F1記入 (trade records, holdings and groups), F2銘柄区分 and F3玉帳.
  void RecordMenus() {
    const char* F1 = "DataRecord";
    add(F1, "BaiBaiRecord", "買売記録", Cmd(BaiBaiRecordClick));
    add(F1, "BaiBaiRecord2", "買売記録", Cmd(BaiBaiRecord2Click), false);
    add(F1, "SyoyuGenbutu", "現物所有", Cmd(SyoyuGenbutuClick));
    add(F1, "SyoyuSinyoUri", "信用売", {});
    add(F1, "SyoyuSinyoKai", "信用買", {});
    add(F1, "SyoyuMoto", "元所有", Cmd(SyoyuMotoClick));
    add(F1, "SyoyuKako", "過去所有", Cmd(SyoyuKakoClick));
    add(F1, "SyoyuGroupA", "Ａグループ登録", Cmd(SyoyuGroupAClick));
    add(F1, "SyoyuGroupB", "Ｂグループ登録", {});
    add(F1, "SyoyuGroupC", "Ｃグループ登録", {});
    // Marks listed with no command: they do nothing. 債務超過 is hidden too,
    // as the chart hides the items it does not offer.
    static const std::pair<const char*, const char*> kNoCommand[] = {
        {"SayaMeigara", "鞘銘柄"},   {"FewYearDown", "４～５年下げ"},  {"Down3dan", "３段下げ"},
        {"Soko2ban", "２番底"},      {"Triangle", "３角形"},          {"NisshoKessai", "日証決済"},
        {"JIninShisanSEiri", "人整資売却"}};
    for (const auto& [name, caption] : kNoCommand) add(F1, name, caption, {});
    add(F1, "SaimuTyoka", "債務超過", {}, false);
    add("MeigaraListKubun", "SymRsltGrid", "Ｓiｍ集計表", Cmd(SymRsltGridClick));
    add("TamaShow", "PortFolio", "ﾎﾟｰﾄﾌｫﾘｵ", Cmd(PortFolioClick));
    add("TamaShow", "TamaCho", "玉帳", Cmd(TamaChoClick));
  }

  // F4 .. F7: candidate marks and their lists.
  void MarkMenus() {
    add("KaiKouhoMeigara", "KaiSelct", "買候補指定", Cmd(KaiSelctClick));
    add("KaiKouhoMeigara", "KaiKaijo", "買候補解除", Cmd(KaiKaijoClick), false);
    // The candidate, attention and display list commands in these menus are the ones the 売買候補
    // submenu uses as well, so a change to KaiKohoListClick, UriKohoListClick, ChymokuListClick or
    // HyojiListClick shows up in both places.
    add("KaiKouhoMeigara", "KaiKohoList", "買候補リスト", Cmd(KaiKohoListClick));
    add("KaiKouhoMeigara", "JyiogaiKaiKohoList", "除外買候補リスト", Cmd(JyiogaiKaiKohoListClick), false);
    add("UriKouhoMeigara", "UriSelect", "売候補指定", Cmd(UriSelectClick));
    add("UriKouhoMeigara", "UriKajo", "売候補解除", {}, false);
    add("UriKouhoMeigara", "UriKohoList", "売候補リスト", Cmd(UriKohoListClick));
    add("ChumokuMeigara", "ChyumokuSelect", "注目銘柄指定", Cmd(ChyumokuSelectClick));
    add("ChumokuMeigara", "ChyumokuKaijo", "注目銘柄全解除", Cmd(ChyumokuKaijoClick), false);
    add("ChumokuMeigara", "ChymokuList", "注目リスト", Cmd(ChymokuListClick));
    for (const char* c : {"除外売候補リスト", "除外注目リスト", "除外内需銘柄", "除外輸出銘柄", "除外日経・Topix",
                          "注目銘柄絞込", "非注目銘柄絞込"})
      add("ChumokuMeigara", "", c, {}, false);
    add("Hyouji", "HyoujiSelct", "表示銘柄指定", Cmd(HyoujiSelctClick));
    add("Hyouji", "HyoujiKaijo", "表示銘柄全解除", {}, false);
    add("Hyouji", "HyoujiFukkatu", "表示銘柄復活", Cmd(HyoujiFukkatuClick));
    add("Hyouji", "HyojiList", "表示リスト", Cmd(HyojiListClick));
    add("Hyouji", "", "除外表示リスト", {}, false);
  }

  // F10: order marks, order list and the order window.
  void OrderMenu() {
    add("Order", "MenuOrderShitei", "発注銘柄指定", Cmd(MenuOrderShiteiClick));
    add("Order", "OrderList", "発注リスト", Cmd(OrderListClick));
    add("Order", "JyogaiOrderList", "除外発注リスト", Cmd(JyogaiOrderListClick), false);
    add("Order", "GenbutuBuy", "現物買", Cmd(GenbutuBuyClick));
    add("Order", "GenbutuSell", "所有株売", Cmd(GenbutuSellClick));
    add("Order", "SinyoBuy", "信用買", Cmd(SinyoBuyClick));
    add("Order", "SinyoSell", "信用売", Cmd(SinyoSellClick));
    add("Order", "SinyoSeisan", "信用精算", Cmd(SinyoSeisanClick));
    add("Order", "OrderHyouji", "オーダー表示", Cmd(OrderHyoujiClick));
  }

  // F11: special attention.
  void KatumokuMenu() {
    add("MenuKatumoku", "MenuKatumokuSitei", "刮目候補指定", Cmd(MenuKatumokuSiteiClick));
    add("MenuKatumoku", "KatumokuKaijo", "刮目候補全解除", {});
    add("MenuKatumoku", "MenuKatumokuList", "刮目候補リスト", Cmd(MenuKatumokuListClick));
    add("MenuKatumoku", "MenuKatumokuFirst", "刮目候補先表示", Cmd(MenuKatumokuFirstClick));
  }

  // 他: the excluded stocks.
  void OtherMenu() {
    add("Sonota", "JyogaiList", "除外銘柄リスト", Cmd(JyogaiListClick));
    add("Sonota", "KobetuMeigaraSakjyo", "個別銘柄削除", Window(nav::MeigaraSakujyoRun), false);
  }
};

}  // namespace

const std::vector<ListMenuItem>& ListMenuItems() {
  // The lambda runs once, on the first call, and its result initialises the static; the language
  // makes other threads wait for it. The order in the vector is the order of these calls, so
  // moving one call moves its whole block of items.
  static const std::vector<ListMenuItem> items = [] {
    ListMenuTable t;
    t.HeldLists();
    t.GroupLists();
    t.IndexLists();
    t.CandidateLists();
    t.SimulationLists();
    t.MarketLists();
    t.ResultLists();
    t.FaiLists();
    t.KindLists();
    t.TablesAndSorts();
    t.RecordMenus();
    t.MarkMenus();
    t.OrderMenu();
    t.KatumokuMenu();
    t.OtherMenu();
    // t.v is a member of a local, which return does not move by itself; without std::move the
    // whole vector and its callables would be copied.
    return std::move(t.v);
  }();
  return items;
}

// Builds a new vector at each call, unlike the table above, so a group name changed in TeisuRec
// appears the next time the captions are asked for.
std::vector<std::pair<std::string, std::string>> ListMenuGroupCaptions() {
  static const char* kAbc[] = {"Ａ:", "Ｂ:", "Ｃ:"};
  std::vector<std::pair<std::string, std::string>> v;
  for (int32_t k = 0; k < 11; ++k) {
    const std::string name = TeisuRec.MeigaraGroupName[k].Get();
    // The first three groups get a letter in front, the others do not: with the name 電力, k = 0
    // gives Ａ:電力 and k = 3 gives 電力 alone. The test on k also keeps kAbc, which has three entries,
    // from being read past its end.
    v.emplace_back(kGroupItems[k], k < 3 ? kAbc[k] + name : name);
  }
  return v;
}
