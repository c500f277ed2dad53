// One application log file, written by one process and rolled as its policy says.
//
// The file is the launcher's own: created new with the private descriptor (this account, SYSTEM,
// the Administrators) in a directory that is no link, or an existing file that is no link of any
// kind (symbolic link, junction, hard link) and belongs to this account, SYSTEM or the
// Administrators. It is held open so that no other process can write, rename or delete it while
// this one runs: a second copy of the application finds it in use and leaves it alone.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "applog/roll_policy.h"
#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

class RollingLog {
 public:
  // The file at `path` (absolute) opened for this run as the policy's start mode says. Nothing
  // when it cannot be used safely, with `why` saying what is wrong in a few words.
  static std::unique_ptr<RollingLog> Open(const std::u16string& path, const RollPolicy& policy,
                                          std::u16string& why);

  // Writes all of `bytes`, rolling where the policy says; safe from several threads. False when
  // the file did not take them.
  bool write(std::string_view bytes);

  const std::u16string& path() const { return path_; }

  RollingLog(const RollingLog&) = delete;
  RollingLog& operator=(const RollingLog&) = delete;

 private:
  RollingLog(std::u16string path, const RollPolicy& policy);
  bool start(std::u16string& why);
  // Takes the checked current file to write on after its end.
  void appendTo(UniqueFile file);
  bool reopen(std::u16string& why);
  bool roll();
  bool createNew(std::u16string& why);
  bool writeNow(std::string_view bytes);

  std::u16string path_;
  RollPolicy policy_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  UniqueFile file_;
  uint64_t size_ = 0;
  bool atLineStart_ = true;
  uint32_t day_ = 0;  // the local date the file began, as yyyymmdd
  // After a roll that failed (a reader holds the file without letting it be renamed), the next
  // try waits until the file has grown this far, or for the next day.
  uint64_t nextRollSize_ = 0;
};

}  // namespace zarvo
