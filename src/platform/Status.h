#pragma once
// The outcome of an operation that can fail. A failure carries its reason: a
// Japanese message saying what failed, for the user, and a detail (the file
// and the system's reason, also in Japanese) for the message box and the logs.
//
//   platform::Status s = platform::WriteFileAtomic(path, bytes);
//   if (!s) platform::ShowWarning(s.Text());
//
// Status and Result are [[nodiscard]]: a result that is dropped is a build
// error. Code that ends through the program's error report raises the failure
// as an IoError, whose what() is the same Japanese text.
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status Error(std::string message, std::string detail = {});
  // A failed file operation: the message, the path and the system's reason
  // for the error number (errno when not given).
  static Status FileError(std::string message, const std::string& path, int err = errno);

  bool Ok() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const std::string& Message() const { return message_; }
  const std::string& Detail() const { return detail_; }
  // The system's error number a FileError was made with (0: none): the
  // cause of this failure, never of another one.
  int SystemError() const { return err_; }
  // Message and detail as one text, the detail on its own line ("" when ok).
  std::string Text() const;
  // Keeps the first failure: leaves a failed status as it is, else takes `next`.
  Status& Keep(const Status& next);

 private:
  bool failed_ = false;
  int err_ = 0;
  std::string message_;
  std::string detail_;
};

// The system's reason for an error number, in Japanese.
std::string SystemReason(int err);

// Common messages.
Status CannotOpen(const std::string& path, int err = errno);    // "ファイルを開けません。"
Status CannotRead(const std::string& path, int err = errno);    // "ファイルを読み込めません。"
Status CannotWrite(const std::string& path, int err = errno);   // "ファイルに書き込めません。"
// "ファイルを作成できません。"; a folder that refuses writes (read-only, no
// permission) gives CannotWriteFolder instead.
Status CannotCreate(const std::string& path, int err = errno);
Status CannotWriteFolder(const std::string& path, int err = errno);  // "フォルダーに書き込めません。"
// The error number says the place refuses writes (EACCES, EPERM, EROFS).
bool IsWriteRefusal(int err);

// A failure raised as an exception; what() is the status's Text().
class IoError : public std::runtime_error {
 public:
  explicit IoError(Status status);
  const Status& status() const { return status_; }

 private:
  Status status_;
};

// Raises a failed status as an IoError; does nothing for success.
void ThrowIfFailed(const Status& status);

// A value, or the failure that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Status failure) : status_(std::move(failure)) {
    if (status_.Ok()) status_ = Status::Error("内部エラー: 値のない結果です。");
  }
  bool Ok() const { return value_.has_value(); }
  explicit operator bool() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  // Only when Ok().
  T& Value() & { return *value_; }
  const T& Value() const& { return *value_; }
  T&& Value() && { return std::move(*value_); }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace platform
