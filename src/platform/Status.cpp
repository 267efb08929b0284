/*
 * Builds failures with a text for the user and passes them on as values or, through ThrowIfFailed,
 * as IoError exceptions. The Cannot... helpers go through FileError, which makes the detail from
 * the path and SystemReason and leaves the rest to Error. CannotCreate first sends refused writes
 * to CannotWriteFolder, so both report the same message.
 */
#include "platform/Status.h"

#include <cstring>

namespace platform {

Status Status::Error(std::string message, std::string detail) {
  Status s;
  s.failed_ = true;
  s.message_ = std::move(message);
  s.detail_ = std::move(detail);
  return s;
}

Status Status::FileError(std::string message, const std::string& path, int err) {
  std::string detail = path;
  // With err 0 the detail is the path alone; otherwise the reason follows it in full-width
  // brackets.
  if (err != 0) detail += "（" + SystemReason(err) + "）";
  Status s = Error(std::move(message), std::move(detail));
  // Error leaves err_ at 0, so the number is set on the finished status.
  s.err_ = err;
  return s;
}

std::string Status::Text() const {
  if (!failed_) return {};
  if (detail_.empty()) return message_;
  return message_ + "\r" + detail_;
}

// Over a chain of steps the first failure survives: a later success cannot clear it, nor a later
// failure replace it.
Status& Status::Keep(const Status& next) {
  if (!failed_) *this = next;
  return *this;
}

std::string SystemReason(int err) {
  switch (err) {
    case ENOSPC: return "ディスクの空きがありません";
    case EDQUOT: return "ディスクの使用量の上限を超えました";
    case EACCES:
    case EPERM: return "アクセスが許可されていません";
    case EROFS: return "読み取り専用の場所です";
    case ENOENT: return "ファイルまたはフォルダーがありません";
    case ENOTDIR: return "フォルダーではありません";
    case EISDIR: return "フォルダーです";
    case EEXIST: return "既に存在します";
    case EIO: return "入出力エラーです";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENAMETOOLONG: return "名前が長すぎます";
    case EFBIG: return "ファイルが大きすぎます";
    case EBUSY: return "使用中です";
    case ELOOP: return "シンボリックリンクが多すぎます";
    case EXDEV: return "別のドライブへは移動できません";
    // An unlisted number is still shown, so the cause can be looked up.
    default: return "エラー番号 " + std::to_string(err);
  }
}

Status CannotOpen(const std::string& path, int err) { return Status::FileError("ファイルを開けません。", path, err); }
Status CannotRead(const std::string& path, int err) {
  return Status::FileError("ファイルを読み込めません。", path, err);
}
Status CannotWrite(const std::string& path, int err) {
  return Status::FileError("ファイルに書き込めません。", path, err);
}
Status CannotCreate(const std::string& path, int err) {
  if (IsWriteRefusal(err)) return CannotWriteFolder(path, err);
  return Status::FileError("ファイルを作成できません。", path, err);
}
bool IsWriteRefusal(int err) { return err == EACCES || err == EPERM || err == EROFS; }
Status CannotWriteFolder(const std::string& path, int err) {
  return Status::FileError("フォルダーに書き込めません。", path, err);
}

// The base is initialised before status_, so Text() is read before the status is moved from.
IoError::IoError(Status status) : std::runtime_error(status.Text()), status_(std::move(status)) {}

void ThrowIfFailed(const Status& status) {
  if (!status) throw IoError(status);
}

}  // namespace platform
