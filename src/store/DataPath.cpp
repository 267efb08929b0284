#include "store/DataPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "app/AppState.h"
#include "platform/Files.h"
#include "store/StoreCommon.h"
#include "store/TeisuIO.h"
#include "util/TextAdm.h"

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string p) {
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool Drive(const std::string& p) { return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':'; }

bool Full(const std::string& p) { return (!p.empty() && p[0] == '/') || Drive(p); }

// The absolute form after "." and ".."; a path with a drive is only tidied.
std::string Normal(const std::string& p) {
  if (Drive(p)) return fs::path(p).lexically_normal().generic_string();
  std::error_code ec;
  fs::path a = fs::absolute(fs::path(p), ec);
  if (ec) a = fs::path(p);
  return a.lexically_normal().generic_string();
}

// The data folder in the same form, ending with "/"; "" when none is set.
std::string Root() {
  if (DataFolder.empty()) return std::string();
  std::string r = Normal(DataFolder);
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

// Whether both paths name one existing file (one identity); a failure when a
// look at either cannot tell.
platform::Result<bool> SameExistingFile(const std::string& a, const std::string& b) {
  const platform::Result<platform::FileLook> la = platform::LookAt(a);
  if (!la) return la.status();
  const platform::Result<platform::FileLook> lb = platform::LookAt(b);
  if (!lb) return lb.status();
  return !la.Value().Absent() && la.Value().id.Known() && la.Value().id == lb.Value().id;
}

}  // namespace

bool DataPathInside(const std::string& path) {
  const std::string p = Slashes(path);
  const std::string root = Root();
  if (root.empty() || p.empty() || Drive(p)) return false;
  return Normal(p).rfind(root, 0) == 0;
}

std::string DataPathStored(const std::string& path) {
  if (!DataPathInside(path)) return path;
  return Normal(Slashes(path)).substr(Root().size());
}

std::string DataPathResolved(const std::string& stored) {
  const std::string p = Slashes(stored);
  if (p.empty() || Full(p)) return p;
  return DataFolder + p;
}

// ---- account book files ---------------------------------------------------------------

const char* const KouzaBookFolderName = "玉帳記録";

platform::Status BookFolderMake() {
  if (TamaKirokuFolder.empty()) return {};
  // made only where it is known to be missing, in a data folder known to be there
  const platform::Result<bool> there = store::FolderAt(TamaKirokuFolder);
  if (!there) return there.status();
  if (there.Value()) return {};
  const platform::Result<bool> data = store::FolderAt(DataFolder);
  if (!data) return data.status();
  if (!data.Value()) return {};
  return platform::ForceDirectories(TamaKirokuFolder);
}

std::string KouzaDefaultFileName(int account) {
  if (account <= 1 || account > static_cast<int>(std::size(TeisuRec.Kouza))) return "玉帳List.TAM";
  std::string name = "玉帳List_A.TAM";
  name[name.size() - 5] = char('A' + account - 2);  // the account's letter
  return name;
}

namespace {

std::string InBookFolder(const std::string& file) { return std::string(KouzaBookFolderName) + "/" + file; }

// The file name when `path` lies directly in a folder named like the book folder; "" otherwise.
std::string BookFolderFile(const std::string& path) {
  const fs::path p(Normal(Slashes(path)));
  if (p.filename().empty() || p.parent_path().filename() != KouzaBookFolderName) return std::string();
  return p.filename().generic_string();
}

}  // namespace

KouzaFilePlace KouzaFilePlaceOf(int account, const std::string& field) {
  std::string f = Slashes(field);
  if (BareFileName(f).empty()) {
    // a field that ends in "/" names its folder
    const std::string folder = !f.empty() && f.back() == '/' ? f : platform::FolderPrefixOf(f);
    f = folder.empty() ? InBookFolder(KouzaDefaultFileName(account)) : folder + KouzaDefaultFileName(account);
  }
  KouzaFilePlace place;
  const std::string whole = DataPathResolved(f);
  if (DataPathInside(whole)) {
    place.stored = DataPathStored(whole);
    place.path = DataFolder + place.stored;
    return place;
  }
  if (const std::string file = BookFolderFile(whole); !file.empty() && !DataFolder.empty()) {
    // another data folder's book: this folder's book of that name instead
    place.stored = InBookFolder(file);
    place.path = DataFolder + place.stored;
    // Only a book known to be another one is told of and kept apart: where a
    // look cannot tell, the field names this folder's book of the name all the
    // same, and nothing else is changed for it.
    const platform::Result<bool> same = SameExistingFile(place.path, whole);
    if (same && !same.Value()) place.foreign = Normal(whole);
    return place;
  }
  place.stored = f;
  place.path = whole;
  return place;
}

platform::Result<bool> KouzaFileOfOtherFolder(const std::string& path) {
  if (DataPathInside(path) || BookFolderFile(path).empty()) return false;
  const std::string mine = DataFolder + InBookFolder(BookFolderFile(path));
  const platform::Result<bool> same = SameExistingFile(mine, Slashes(path));
  if (!same) return same.status();
  return !same.Value();
}

std::string KouzaFilesAdopt(bool& changed) {
  static const char* const labels[] = {"本口座", "Ａ口座", "Ｂ口座", "Ｃ口座", "Ｄ口座", "Ｅ口座", "Ｆ口座"};
  constexpr int n = static_cast<int>(std::size(TeisuRec.Kouza));
  KouzaFilePlace places[n];
  for (int k = 1; k <= n; ++k) places[k - 1] = KouzaFilePlaceOf(k, TeisuRec.Kouza[k - 1].KouzaFile.Get());
  changed = false;
  std::string told;
  for (int k = 1; k <= n; ++k) {
    TeisuStr<100>& field = TeisuRec.Kouza[k - 1].KouzaFile;
    if (field.Empty()) continue;  // the default book, resolved when it is used
    KouzaFilePlace& place = places[k - 1];
    std::string taken;
    if (!place.foreign.empty()) {
      // this folder's book of that name is another account's: the account's own default book instead
      for (int j = 1; j <= n && taken.empty(); ++j)
        if (j != k && platform::ResolvePath(places[j - 1].path) == platform::ResolvePath(place.path)) taken = labels[j - 1];
      if (!taken.empty()) {
        place.stored = InBookFolder(KouzaDefaultFileName(k));
        place.path = DataFolder + place.stored;
      }
    }
    // kept whole or not at all: a form too long for the field leaves it as
    // it was, which names the same book
    if (place.stored != field.Get() && field.SetWhole(place.stored)) changed = true;
    if (place.foreign.empty()) continue;
    told += std::string(labels[k - 1]) + "：このデータフォルダーの「" + place.stored + "」を使います。";
    if (!taken.empty()) told += "（同じ名前の玉帳は" + taken + "の玉帳です。）";
    // what is told only: a book that cannot be looked at is told as such
    if (const platform::Result<bool> there = store::AnythingAt(place.path); !there)
      told += "（玉帳ファイルの状態を調べられません。" + there.status().Detail() + "）";
    else if (!there.Value())
      told += "（まだ無いため、空の玉帳になります。）";
    told += "\n　設定にあった別のフォルダーの玉帳「" + place.foreign + "」は使いません（書き込みもしません）。\n";
  }
  if (!told.empty())
    told = "データフォルダーが移動または複写されたため、玉帳ファイルをこのデータフォルダーの中のものにしました。\n" + told;
  return told;
}
