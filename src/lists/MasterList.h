#pragma once
// Changes to the master list file made in one piece: the whole file is read,
// records are changed in memory and the file is written back whole through a
// temporary file, so a failed save leaves the previous file as it was.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Status.h"
#include "store/ListIO.h"
#include "store/StoreCommon.h"
#include "store/WriteSubject.h"

class MasterListImage {
 public:
  MasterListImage();  // an empty image of the master list; Load() reads it
  platform::Status Load();
  // Calls edit for every stock record of the file.
  void ForEach(const std::function<void(MeigaraRecordType&)>& edit);
  // Writes the entry at the record of its code: its record number when that
  // record holds the code, else the record that holds the code. False when the
  // file has no record for the code: another stock is never overwritten, and a
  // stock the file no longer holds is not added back.
  bool Put(const MeigaraRecordType& entry);
  // The record that holds the code (its number in recNo); false when none.
  bool Find(uint16_t code, MeigaraRecordType& rec, int64_t& recNo) const;
  platform::Status Commit();

 private:
  store::FileImage image_;
  // Each code's first record among the stock records from the start, made by
  // the first Find and kept while no record's code changes.
  mutable std::unordered_map<uint16_t, int64_t> codeAt_;
  mutable int64_t stocks_ = 0;  // stock records 1..stocks_
  mutable bool indexed_ = false;
};

// Every write of the master list takes its subject, like every store write:
// a run over the list names the master list (store::WholeListSubject of
// MeigaraListPath()), a window the stock it was filled for. Each refuses,
// writing nothing, a subject of another folder, another list or another
// stock (or a stock deleted since the window was filled).
//
// Saves entries of the list in hand into the master list in one whole-file
// save, for a run over the list. A failure comes back as ListSaveFailure's
// status; the file is left as it was.
platform::Status MasterEntriesSave(const store::WriteSubject& list, const std::vector<int32_t>& indexes);
// The entry of a window's stock (found by its code in the list in hand, never
// by the list position) saved the same way; refused, naming the stock, when
// the list in hand does not hold it.
platform::Status MasterEntrySave(const store::WriteSubject& stock);
// The master file's own record of a window's stock (found by its code)
// changed by `change` and written in one whole-file save: refused, naming the
// stock, when the file holds no record of it. A failure comes back as
// ListSaveFailure's status.
platform::Status MasterEntryChange(const store::WriteSubject& stock, const std::function<void(MeigaraRecordType&)>& change);
// Runs a change of the master file: the file is read, changed and written
// whole; a change that reports a failure writes nothing. The failure of the
// change, or of the file's read or write, comes back as the status.
platform::Status MasterListApply(const store::WriteSubject& list,
                                 const std::function<platform::Status(MasterListImage&)>& change);
// The same for a change that cannot fail; a failure comes back as
// ListSaveFailure's status.
platform::Status MasterListChange(const store::WriteSubject& list, const std::function<void(MasterListImage&)>& change);
// A failed list save as the user is told of it: "銘柄リストを保存できませんでした。
// 変更は記録されていません。" with the reason (ok stays ok).
platform::Status ListSaveFailure(const platform::Status& why);
// The caption the list's messages are shown under.
inline constexpr const char* kListCaption = "銘柄リスト";
// A list file that could not be written, as the user is told of it (ok stays
// ok): "銘柄リストを保存できませんでした。変更は記録されていません。" with the
// reason on the next line, told under kListCaption.
platform::Status ListFileSaveFailure(const platform::Status& why);
// Tells a failed step of a list command once, through the running command's
// asker (platform::CommandAsker: the window's asker, put in place for its
// commands), under the caption; whether the step succeeded.
bool ListStepOk(const platform::Status& step, const std::string& caption = "");
