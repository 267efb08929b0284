// The name pages: account books (created, renamed, never shared), broker
// names and addresses, stock-list group names.
#include <QAction>

#include <functional>

#include "FileHelpers.h"
#include "app/Navigator.h"
#include "WindowFixture.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "settings/KouzaSet.h"
#include "util/TextAdm.h"

namespace settings_test {
namespace {

class Accounts : public WindowTest {
 protected:
  std::string Book(const std::string& name) { return TamaKirokuFolder + name; }
  TamaHeaderRecordType Header(const std::string& path) {
    TamaHeaderRecordType h{};
    EXPECT_TRUE(TamaHeaderRead(path, h)) << path;
    return h;
  }
  // The Shift-JIS text of a short-string field of the record.
  std::string Str(int offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(&TeisuRec) + offset;
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  void ClickBox(const std::string& n) { Click(E(n)); }
};

// Looking at the page writes nothing: the names kept in the book headers are
// shown, a missing book shows its file's name and is not made, and the book
// in memory and its path stay as they were.
TEST_F(Accounts, VisitingThePageShowsTheBooksNamesAndCreatesNothing) {
  ASSERT_TRUE(TamaBookFileEnsure(Book("玉帳List_C.TAM")));
  ASSERT_TRUE(TamaHeaderNameWrite(Book("玉帳List_C.TAM"), "信用口座", 20));
  TamaFilePath = Book("玉帳List.TAM");
  Open(TeisuOpenerKind::TamaCho);
  // opened on the page: the book files' names
  EXPECT_EQ("玉帳List_A.TAM", E("AKouzaFile")->text().toStdString());
  EXPECT_EQ("玉帳List_A", E("AKouza")->text().toStdString());
  EXPECT_EQ("玉帳List_C", E("Ckouza")->text().toStdString());
  EXPECT_EQ(0, CurAccountNo);
  F()->ShowPage(PageMeigara);
  F()->ShowPage(PageKouza);
  EXPECT_EQ("信用口座", E("Ckouza")->text().toStdString());
  EXPECT_EQ("玉帳List_A", E("AKouza")->text().toStdString());
  for (int k = 1; k <= 7; ++k) {
    if (k != 4) {
      EXPECT_FALSE(platform::FileExists(Book(TamaDefaultFileName(k)))) << k;
    }
  }
  EXPECT_EQ(Book("玉帳List.TAM"), TamaFilePath);
  // the default files are written into the account fields, within the data folder
  EXPECT_EQ(platform::Utf8ToSjis("玉帳記録/玉帳List_F.TAM"), Str(164 + 6 * 136 + 21));
}

TEST_F(Accounts, ANewNameRenamesTheBookAndItsHeader) {
  for (int k = 1; k <= 7; ++k) ASSERT_TRUE(TamaBookFileEnsure(Book(TamaDefaultFileName(k))));
  Open(TeisuOpenerKind::TamaCho);
  F()->ShowPage(PageMeigara);
  F()->ShowPage(PageKouza);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("信用取引用");
  ClickBox("AKouza");
  const std::string book = Book("信用取引用.TAM");
  EXPECT_FALSE(platform::FileExists(Book("玉帳List_A.TAM")));
  ASSERT_TRUE(platform::FileExists(book));
  EXPECT_EQ(platform::Utf8ToSjis("玉帳記録/信用取引用.TAM"), Str(164 + 136 + 21));
  EXPECT_EQ("信用取引用", Header(book).FileName.Get());
  EXPECT_EQ("信用取引用", E("AKouza")->text().toStdString());
  EXPECT_EQ("信用取引用.TAM", E("AKouzaFile")->text().toStdString());
  EXPECT_EQ(2, CurAccountNo);
  // saved at once
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, saved));
  EXPECT_EQ(RecordBytes(), saved.substr(TeisuRecordSize, TeisuRecordSize));
  // eleven full-width characters are cut to ten; separators never reach the path
  dialogs.Input("ａｂ/ｃ:ｄ..ｅｆｇｈｉｊ");  // 20 Shift-JIS bytes end after ｈ
  ClickBox("BKouza");
  EXPECT_EQ("ａｂ/ｃ:ｄ..ｅｆｇｈ", E("BKouza")->text().toStdString());
  EXPECT_TRUE(platform::FileExists(Book("ａｂ_ｃ_ｄ__ｅｆｇｈ.TAM")));
  EXPECT_EQ("ａｂ/ｃ:ｄ..ｅｆｇｈ", Header(Book("ａｂ_ｃ_ｄ__ｅｆｇｈ.TAM")).FileName.Get());
  // the answer kept as it was renames nothing and says nothing
  dialogs.Clear();
  dialogs.InputCancel();
  ClickBox("AKouza");
  EXPECT_TRUE(platform::FileExists(book));
  EXPECT_TRUE(dialogs.Texts().size() == 1);
}

TEST_F(Accounts, TwoAccountsNeverShareABook) {
  for (int k = 1; k <= 7; ++k) ASSERT_TRUE(TamaBookFileEnsure(Book(TamaDefaultFileName(k))));
  Open(TeisuOpenerKind::TamaCho);
  F()->ShowPage(PageMeigara);
  F()->ShowPage(PageKouza);
  velmora_test::ScriptedDialogs dialogs;
  // a name whose book exists is refused; the account keeps its own book
  dialogs.Input("玉帳List_B");
  ClickBox("AKouza");
  EXPECT_TRUE(dialogs.Saw("玉帳List_B.TAM"));
  EXPECT_TRUE(dialogs.Saw("は存在します。口座名設定で指定してください。"));
  EXPECT_TRUE(platform::FileExists(Book("玉帳List_A.TAM")));
  EXPECT_EQ(Book("玉帳List_A.TAM"), TamaKozaFileGet(2));
  EXPECT_EQ("玉帳List_A", E("AKouza")->text().toStdString());
  // a book file chosen in the dialog that another account uses is refused too
  dialogs.Clear();
  dialogs.File(Book("玉帳List.TAM"));
  ClickBox("CkouzaFile");
  EXPECT_TRUE(dialogs.Saw("他の口座の玉帳です"));
  EXPECT_EQ(Book("玉帳List_C.TAM"), TamaKozaFileGet(4));
  // an account may not go back to a default book that another account took
  dialogs.File(Book("玉帳List_D.TAM"));
  ClickBox("AKouzaFile");  // account 5 still uses it: refused
  EXPECT_EQ(Book("玉帳List_A.TAM"), TamaKozaFileGet(2));
  dialogs.Input("移動先");
  ClickBox("Dkouza");
  ASSERT_EQ(Book("移動先.TAM"), TamaKozaFileGet(5));
  dialogs.File(Book("玉帳List_D.TAM"));
  ClickBox("AKouzaFile");  // free now: account 2 takes it
  ASSERT_EQ(Book("玉帳List_D.TAM"), TamaKozaFileGet(2));
  dialogs.Clear();
  dialogs.Input("");
  ClickBox("Dkouza");  // back to its default, which account 2 holds: refused
  EXPECT_TRUE(dialogs.Saw("他の口座の玉帳です"));
  EXPECT_EQ(Book("移動先.TAM"), TamaKozaFileGet(5));
}

TEST_F(Accounts, AnEmptyNameReturnsToTheDefaultBook) {
  Open(TeisuOpenerKind::TamaCho);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("長期保有");
  ClickBox("Ekouza");
  ASSERT_EQ(Book("長期保有.TAM"), TamaKozaFileGet(6));
  dialogs.Input("");
  ClickBox("Ekouza");
  EXPECT_EQ("", TeisuRec.Kouza[5].KouzaFile.Get());
  EXPECT_EQ("玉帳List_E.TAM", E("EkouzaFile")->text().toStdString());
  EXPECT_TRUE(platform::FileExists(Book("長期保有.TAM")));  // the old book stays where it is
}

TEST_F(Accounts, ChosenBookFilesAreCheckedForLength) {
  Open(TeisuOpenerKind::TamaCho);
  velmora_test::ScriptedDialogs dialogs;
  // a bare name of 21 bytes asks for another choice; No keeps the old book
  dialogs.File(Book("abcdefghijklmnopqrstu.TAM")).No();
  ClickBox("FkouzaFile");
  EXPECT_TRUE(dialogs.Saw("ファイル名：全角１０文字半角２０文字以内に変更して下さい。"));
  EXPECT_EQ(Book("玉帳List_F.TAM"), TamaKozaFileGet(7));
  // Yes opens the dialog again; a good choice (".TAM" added) is stored
  dialogs.File(Book("abcdefghijklmnopqrstu.TAM")).Yes().File(Book("予備口座"));
  ClickBox("FkouzaFile");
  EXPECT_EQ(Book("予備口座.TAM"), TamaKozaFileGet(7));
  EXPECT_EQ("予備口座.TAM", E("FkouzaFile")->text().toStdString());
  EXPECT_EQ("予備口座", E("Fkouza")->text().toStdString());
  // a long folder
  const std::string deep = dir_.path() + "/" + std::string(90, 'd') + "/x.TAM";
  dialogs.File(deep).No();
  ClickBox("FkouzaFile");
  EXPECT_TRUE(dialogs.Saw("フォルダー:全角１０文字半角８０文字以内に変更して下さい。"));
  EXPECT_EQ(Book("予備口座.TAM"), TamaKozaFileGet(7));
}

// The settings keep an account's book path in a field of 100 bytes. A path
// it cannot keep whole is refused where it is chosen, telling, and never
// stored cut (a cut path names another file: 「帳簿/口座.TAM」 read back as
// 「帳簿/口座」): an account renamed whose book lies in a folder so long that
// the new name does not fit (the book is not moved), and a book chosen in the
// dialog whose path has a character Shift-JIS has not. The account keeps its
// book, the settings file is not written.
TEST_F(Accounts, ABookPathTheSettingsCannotKeepWholeIsRefusedWhereItIsChosen) {
  // a book outside the data folder whose path takes the whole field
  const std::string tail = "/帳簿/口座.TAM";
  velmora_test::TempDir elsewhere;  // outside the data folder: the settings keep the whole path
  std::string folder = elsewhere.path() + "/";
  folder += std::string(100 - platform::SjisLength(folder + tail.substr(1)) - 1, 'p');
  const std::string outside = folder + tail;
  ASSERT_EQ(100u, platform::SjisLength(outside));
  ASSERT_TRUE(TamaBookFileEnsure(Book("見本.TAM")));
  ASSERT_TRUE(platform::ForceDirectories(platform::FolderOfPath(outside)));
  std::string bookBytes;
  ASSERT_TRUE(platform::ReadWholeFile(Book("見本.TAM"), bookBytes));
  ASSERT_TRUE(platform::WriteWholeFile(outside, bookBytes));
  TeisuRec.Kouza[1].KouzaFile.Set(outside);
  ASSERT_EQ(outside, TeisuRec.Kouza[1].KouzaFile.Get());
  Open(TeisuOpenerKind::TamaCho);
  ASSERT_TRUE(TeisuSave(TeisuFilePath));
  const struct {
    const char* what;
    std::function<void(velmora_test::ScriptedDialogs&)> choose;
    const char* told;
  } roads[] = {
      {"the account renamed: the new name does not fit the field",
       [this](velmora_test::ScriptedDialogs& d) {
         d.Input("口座名");
         ClickBox("AKouza");
       },
       "玉帳ファイルのパスが長すぎます（100 バイトまで）。"},
      {"a book chosen whose path has a character Shift-JIS has not",
       [this](velmora_test::ScriptedDialogs& d) {
         d.File(Book("口座\xF0\x9F\x93\x88.TAM"));
         ClickBox("AKouzaFile");
       },
       "設定に記録できない文字があります"},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.what);
    const std::string settings = velmora_test::DiskBytes(TeisuFilePath);
    const std::string shownName = E("AKouza")->text().toStdString(), shownFile = E("AKouzaFile")->text().toStdString();
    velmora_test::ScriptedDialogs dialogs;
    r.choose(dialogs);
    EXPECT_TRUE(dialogs.Saw(r.told)) << testing::PrintToString(dialogs.Texts());
    EXPECT_EQ(outside, TeisuRec.Kouza[1].KouzaFile.Get()) << "the account's book changed";
    EXPECT_EQ(outside, TamaKozaFileGet(2));
    EXPECT_TRUE(velmora_test::DiskBytes(outside) == bookBytes) << "the book was moved";
    EXPECT_TRUE(velmora_test::DiskBytes(TeisuFilePath) == settings) << "the settings were written";
    EXPECT_EQ(shownName, E("AKouza")->text().toStdString());
    EXPECT_EQ(shownFile, E("AKouzaFile")->text().toStdString());
  }
  EXPECT_FALSE(platform::FileExists(folder + "/帳簿/口座名.TAM"));
}

// A book in another data folder's book folder is that folder's own: chosen
// here it is refused, so that work here never changes it. The length limit
// counts what the settings keep: a book in this data folder is kept
// relative to it, however deep the folder lies.
TEST_F(Accounts, ABookOfAnotherDataFolderIsRefusedAndTheFolderLimitCountsWhatIsKept) {
  const std::string deep = dir_.path() + "/" + std::string(90, 'd');
  SetDataFolder(deep);
  TeisuFilePath = DataFolder + "定数List141129.Dat";
  Open(TeisuOpenerKind::TamaCho);
  velmora_test::ScriptedDialogs dialogs;
  const std::string others = dir_.path() + "/株データ/玉帳記録/玉帳List.TAM";
  dialogs.File(others);
  ClickBox("AKouzaFile");
  EXPECT_TRUE(dialogs.Saw(others + "は別のデータフォルダーの玉帳です。"));
  EXPECT_EQ(Book("玉帳List_A.TAM"), TamaKozaFileGet(2));
  // this folder's own book folder, more than 80 bytes from the root: taken
  dialogs.Clear();
  dialogs.File(Book("信用.TAM"));
  ClickBox("AKouzaFile");
  EXPECT_TRUE(dialogs.Shown().size() == 1u) << "only the file dialog";
  EXPECT_EQ(Book("信用.TAM"), TamaKozaFileGet(2));
  EXPECT_EQ(platform::Utf8ToSjis("玉帳記録/信用.TAM"), Str(164 + 136 + 21));
  EXPECT_EQ("信用.TAM", E("AKouzaFile")->text().toStdString());
}

TEST_F(Accounts, BrokerNamesAndAddresses) {
  Open(TeisuOpenerKind::TamaCho);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("とても長い名前の証券会社株式会社");
  ClickBox("SyokenE");
  EXPECT_EQ(platform::Utf8ToSjis("とても長い名前の証券"), Str(1116 + 4 * 21));
  EXPECT_EQ("とても長い名前の証券会社株式会社", E("SyokenE")->text().toStdString());
  // an address of 50 characters is kept whole; one of 60 is refused and
  // told, never kept cut (it would open another page): the box and the
  // field keep the one before
  const std::string url = "https://www.example.co.jp/" + std::string(24, 'a');
  dialogs.Input(url);
  ClickBox("Syoken_E_URL");
  EXPECT_EQ(url, Str(1284 + 4 * 51));
  EXPECT_EQ(url, E("Syoken_E_URL")->text().toStdString());
  EXPECT_TRUE(E("Syoken_E_URL")->toolTip().isEmpty());
  dialogs.Clear();
  dialogs.Input(url + std::string(10, 'b'));
  ClickBox("Syoken_E_URL");
  EXPECT_TRUE(dialogs.Saw("ＵＲＬが長すぎます（50 バイトまで）。")) << testing::PrintToString(dialogs.Texts());
  EXPECT_EQ(url, Str(1284 + 4 * 51));
  EXPECT_EQ(url, E("Syoken_E_URL")->text().toStdString());
  // another scheme is kept but the box says it will not be opened
  dialogs.Input("ftp://files.example.jp/");
  ClickBox("Syoken_F_URL");
  EXPECT_EQ(SyokenUrlNotice, E("Syoken_F_URL")->toolTip().toStdString());
  EXPECT_EQ("ftp://files.example.jp/", TeisuRec.SyokenUrl[5].Get());
  EXPECT_TRUE(E("Syoken_G_URL")->toolTip().isEmpty());  // the bare "https://" of the defaults
  // an unchanged answer stores nothing
  const std::string before = RecordBytes();
  dialogs.InputCancel();
  ClickBox("SyokenA");
  EXPECT_EQ(before, RecordBytes());
}

TEST_F(Accounts, GroupNamesRenameTheChartMenus) {
  std::map<std::string, std::string> captions;
  nav::Register(nav::ChartWindowExists, [] { return true; });
  nav::Register(nav::ChartMenuCaptionSet, [&captions](const std::string& item, const std::string& c) { captions[item] = c; });
  Open(TeisuOpenerKind::ListMaker);
  velmora_test::ScriptedDialogs dialogs;
  dialogs.Input("主力株");
  ClickBox("EditMaigaraB");
  EXPECT_EQ(platform::Utf8ToSjis("主力株"), Str(1692 + 21));
  EXPECT_EQ("主力株", captions["GroupBChng"]);
  EXPECT_EQ("主力株", captions["GroupB"]);
  EXPECT_EQ("主力株", captions["SyoyuGroupB"]);
  ASSERT_FALSE(TeisuSetForm.isNull());
  dialogs.Input("監視");
  ClickBox("EditMaigaraLK");
  EXPECT_EQ("監視", captions["GroupLK"]);
  EXPECT_EQ("監視", TeisuRec.MeigaraGroupName[6].Get());
  // renaming group Ｌる saves and closes the window
  dialogs.Input("売却候補");
  ClickBox("EditMaigaraLru");
  QApplication::processEvents();
  EXPECT_TRUE(TeisuSetForm.isNull());
  std::string saved;
  ASSERT_TRUE(platform::ReadWholeFile(TeisuFilePath, saved));
  EXPECT_EQ(RecordBytes(), saved.substr(TeisuRecordSize, TeisuRecordSize));
  EXPECT_EQ("売却候補", captions["GroupLru"]);
}

}  // namespace
}  // namespace settings_test
