// How the application's log files roll: what a start does with the previous run's file, when a
// file is rolled while the application runs, and the renames that make room. The decisions are
// here; rolling_log_win does the file work.
//
// "app.log" is the current file, "app.log.1" the newest rolled one, "app.log.N" (N = keep) the
// oldest. A roll renames each one up a number, the oldest away, and starts the current file anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// What a start does with an existing file.
enum class StartMode {
  Roll,      // rolls it to .1, so that the previous run's output stays (the default of zpack)
  Append,    // writes on after it
  Truncate,  // starts it afresh (an executable without the setting, as before)
};

// The most rolled files a policy keeps: every roll renames each of them.
inline constexpr uint32_t kMaxKeptLogs = 1000;

struct RollPolicy {
  StartMode atStart = StartMode::Truncate;
  uint64_t maxBytes = 0;  // roll before a write would pass it; 0: no limit
  uint32_t keep = 0;      // rolled files that stay; 0: a roll deletes the file
  bool daily = false;     // also roll at the first write of a new day
};

// "app.log.3".
std::u16string RolledName(std::u16string_view path, uint32_t number);

// One step of a roll: rename `from` to `to`, or delete `from` when `to` is empty.
struct RollStep {
  std::u16string from;
  std::u16string to;
  bool operator==(const RollStep&) const = default;
};

// The steps that roll `path` keeping `keep` files: the oldest is deleted, each other one renamed
// up a number, the current file to .1. In order: no step overwrites a file a later step needs.
std::vector<RollStep> RollSteps(std::u16string_view path, uint32_t keep);

// How much of a write goes into the current file before a roll. A line is never split across two
// files: a roll happens only where a line has ended, so a write that would pass the size in the
// middle of a line goes on to that line's end first.
struct WritePlan {
  bool rollFirst = false;  // roll before anything of this write
  size_t bytesNow = 0;     // then write this many bytes; the rest waits for the next decision
};

// `size` is the current file's size, `atLineStart` whether its last byte ended a line (or it is
// empty), `newDay` whether the day changed since the file began.
WritePlan PlanWrite(std::string_view bytes, uint64_t size, bool atLineStart, bool newDay,
                    const RollPolicy& policy);

}  // namespace zarvo
