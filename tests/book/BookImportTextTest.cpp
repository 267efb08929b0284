// The book's imports read Shift-JIS text. When the system's converter cannot
// be opened, the text used to reach the book unconverted: an import reported
// success and the book kept names it could not show. Each import, run where
// the converter cannot be opened, is refused and leaves the book and the
// file it read as they were.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include "BookFixture.h"
#include "FileHelpers.h"
#include "book/BrokerCsv.h"
#include "book/BrokerReportPost.h"
#include "book/TamaCsv.h"
#include "platform/Asker.h"
#include "platform/CodePage.h"
#include "util/DateCalc.h"

namespace {
std::atomic<bool> ConverterOpenFails{false};
}  // namespace

// The system's converter opening, failing while a test asks it to (as on a
// system without the Shift-JIS tables). Converters are opened once per
// thread: a test that needs the failure runs its work on a thread of its own.
extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using Open = iconv_t (*)(const char*, const char*);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  if (ConverterOpenFails || real == nullptr) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  return real(to, from);
}

namespace {

using namespace book_test;

// Yes to every question the import asks.
struct YesAsker : platform::DecliningAsker {
  bool YesNo(const std::string&, const std::string& = "") override { return true; }
};

// `work` on a thread whose converters cannot be opened; false when the
// conversion there still converts (the converter was not opened per thread),
// so the failure could not be made.
bool WithoutConverter(const std::function<void()>& work) {
  bool broken = false;
  ConverterOpenFails = true;
  std::thread t([&] {
    broken = platform::SjisToUtf8("\x8b\xca\x92\xa0") != "玉帳";
    if (broken) work();
  });
  t.join();
  ConverterOpenFails = false;
  return broken;
}

struct Import {
  const char* what;
  const char* fixture;  // the file the import reads (tests/fixtures/book)
  const char* as;
  std::function<platform::Status(const std::string& path)> run;
};

TEST(BookImportText, EveryImportIsRefusedWhenTheConverterCannotBeOpened) {
  const Import imports[] = {
      {"証券会社CSV売買読込", "broker_trades.csv", "trades.csv",
       [](const std::string& path) {
         YesAsker ask;
         return BrokerCsvImport(BookShown(), path, ask, nullptr).status();
       }},
      {"売買報告資金移動読込記帳", "report_margin.txt", "report.txt",
       [](const std::string& path) {
         BaibaiPostUi ui;
         ui.Confirm = [](const std::string&) { return true; };
         ui.Inform = [](const std::string&) {};
         ui.Running = [] { return true; };
         return BaibaiReportImport(path, BookShown(), "本口座", ui).status();
       }},
      {"テキストファイル読込", "tama_export.csv", "export.csv",
       [](const std::string& path) { return TamaCsvImport(path); }},
  };
  for (const Import& im : imports) {
    SCOPED_TRACE(im.what);
    app::ResetAllState();
    DataFolderFixture f;
    platform::SetFixedClock(EncodeDay(2024, 7, 1));
    CurAccountNo = 1;
    ASSERT_TRUE(TamaLoad());
    Book({{.pstn = 1, .code = 1305, .kind = 0, .date = EncodeDay(2024, 3, 1), .kabuka = 10000, .kabusu = 100,
           .name = "極洋"}});
    ASSERT_TRUE(BookSave());
    const std::string path = f.dir.path() + "/" + im.as;
    ASSERT_TRUE(platform::WriteWholeFile(path, ReadAll(velmora_test::FixturePath(std::string("book/") + im.fixture))));
    const std::string book = ReadAll(TamaFilePath), file = ReadAll(path);
    const int32_t account = CurAccountNo;

    platform::Status st;
    if (!WithoutConverter([&] { st = im.run(path); })) GTEST_SKIP() << "the converter could not be made to fail";
    ASSERT_FALSE(st) << "reported done";
    EXPECT_NE(std::string::npos, st.Text().find("Shift-JIS の文字コードを変換できないため、読み込みませんでした。"))
        << st.Text();
    EXPECT_EQ(book, ReadAll(TamaFilePath));
    EXPECT_EQ(account, CurAccountNo);
    ASSERT_TRUE(platform::FileExists(path));
    EXPECT_EQ(file, ReadAll(path));
    EXPECT_TRUE(platform::FindFiles(TamaKirokuFolder, "*.TAM").size() == 1) << "a book was made";
    platform::SetClock(nullptr);
  }
}

}  // namespace
