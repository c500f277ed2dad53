/*
 * Checks log rolling in three layers. RollSteps lists the deletes and renames that make room for a
 * fresh file. PlanWrite decides whether to roll before a write and how many bytes to write now.
 * ConfiguredRollPolicy builds a policy from the shared configuration store.
 */
#include "applog/roll_policy.h"

#include <gtest/gtest.h>

#include <map>

#include <string>
#include <vector>

#include "applog/log_settings.h"
#include "config/config_store.h"
#include "config/keys.h"

namespace zarvo {
namespace {

TEST(RollPolicy, RollStepsMakeRoomFromTheOldestDown) {
  // Keeping n gives n+1 steps: the oldest copy is deleted (an empty target), then each file moves
  // up one number, ending with the current file becoming .1.
  EXPECT_EQ(RollSteps(u"C:\\logs\\app.log", 3),
            (std::vector<RollStep>{{u"C:\\logs\\app.log.3", u""},
                                   {u"C:\\logs\\app.log.2", u"C:\\logs\\app.log.3"},
                                   {u"C:\\logs\\app.log.1", u"C:\\logs\\app.log.2"},
                                   {u"C:\\logs\\app.log", u"C:\\logs\\app.log.1"}}));
  EXPECT_EQ(RollSteps(u"app.log", 1),
            (std::vector<RollStep>{{u"app.log.1", u""}, {u"app.log", u"app.log.1"}}));
  // Keeping none: the current file goes.
  EXPECT_EQ(RollSteps(u"app.log", 0), (std::vector<RollStep>{{u"app.log", u""}}));
}

TEST(RollPolicy, AWriteRollsOnlyWhereALineHasEnded) {
  // The fields in order are the start mode, the size limit in bytes (0 for none), the copies kept
  // and the daily roll.
  const RollPolicy tenBytes{StartMode::Roll, 10, 2, false};
  const RollPolicy daily{StartMode::Roll, 0, 2, true};
  const struct {
    const char* what;
    std::string bytes;
    uint64_t size;
    bool atLineStart;
    bool newDay;
    RollPolicy policy;
    WritePlan want;
  } cases[] = {
      {"fits", "abc\n", 4, true, false, tenBytes, {false, 4}},
      {"passes the size at a line start: roll first",
       "abcdefg\n",
       4,
       true,
       false,
       tenBytes,
       {true, 0}},
      {"passes it in a line: that line ends here first",
       "ab\ncdefgh\n",
       6,
       false,
       false,
       tenBytes,
       {false, 3}},
      {"an empty file never rolls: the lines that fit",
       "abc\ndefg\nhijk\n",
       0,
       true,
       false,
       tenBytes,
       {false, 9}},
      {"a line longer than the limit goes whole",
       "abcdefghijklmn\nxy\n",
       0,
       true,
       false,
       tenBytes,
       {false, 15}},
      {"a line without its end goes whole",
       "abcdefghijklmn",
       0,
       true,
       false,
       tenBytes,
       {false, 14}},
      {"no limit", std::string(100, 'x'), 1000, true, false, RollPolicy{}, {false, 100}},
      {"a new day at a line start", "x\n", 5, true, true, daily, {true, 0}},
      {"a new day in a line: its end first", "x\ny\n", 5, false, true, daily, {false, 2}},
      {"a new day, the file empty", "x\n", 0, true, true, daily, {false, 2}},
      {"a new day without daily rolls", "x\n", 5, true, true, tenBytes, {false, 2}},
      {"nothing to write", "", 50, true, true, daily, {false, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With a limit of 10 and 4 bytes written, "abcdefg\n" would reach 12 at a line start, so the
    // file rolls first and nothing is written yet. From the middle of a line, only up to its end
    // ("ab\n", 3 bytes) is written. An empty file takes whole lines while they fit: 4 and then 5
    // give 9.
    const WritePlan plan = PlanWrite(c.bytes, c.size, c.atLineStart, c.newDay, c.policy);
    EXPECT_EQ(plan.rollFirst, c.want.rollFirst);
    EXPECT_EQ(plan.bytesNow, c.want.bytesNow);
  }
}

TEST(RollPolicy, FromTheConfiguration) {
  const struct {
    std::map<int32_t, std::string> config;
    StartMode atStart;
    uint64_t maxBytes;
    uint32_t keep;
    bool daily;
  } cases[] = {
      {{}, StartMode::Truncate, 0, 0, false},  // an executable without the keys, as before
      {{{5020, "1"}, {5021, "10240"}, {5022, "8"}}, StartMode::Roll, 10485760, 8, false},
      {{{106, "1"}, {5020, "1"}, {5023, "1"}}, StartMode::Append, 0, 0, true},
      {{{5021, "-5"}, {5022, "5000"}}, StartMode::Truncate, 0, kMaxKeptLogs, false},
  };
  for (const auto& c : cases) {
    // Config() is shared, so each case starts from a reset store, and the store is reset again at
    // the end so later tests do not see the last case.
    ResetConfiguration();
    for (const auto& [id, value] : c.config) Config().set(id, value);
    // The size setting is multiplied by 1024, so 10240 gives 10485760 bytes. A negative size gives
    // no limit, a keep count of 5000 is clamped to kMaxKeptLogs, and key 106 turns Roll into
    // Append.
    const RollPolicy policy = ConfiguredRollPolicy();
    EXPECT_EQ(policy.atStart, c.atStart);
    EXPECT_EQ(policy.maxBytes, c.maxBytes);
    EXPECT_EQ(policy.keep, c.keep);
    EXPECT_EQ(policy.daily, c.daily);
  }
  ResetConfiguration();
}

}  // namespace
}  // namespace zarvo
