// [log]: where the application's System.err and System.out go, and how those files roll.
#include <toml++/toml.h>
#include <cstdint>
#include <optional>
#include <string>

#include "applog/roll_policy.h"
#include "config/keys.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {
namespace {

// What most services need: the previous run's output kept at a start, files of 10 MB, eight
// of them kept.
constexpr int64_t kDefaultMaxKiB = 10 * 1024;
constexpr int64_t kDefaultKeep = 8;

// "10 MB", "512 KB", "1 GB" (1024-based; the unit's letters in any case) as KiB; an integer is
// bytes. Nothing for another text.
std::optional<int64_t> sizeInKiB(const toml::node& node) {
  // An integer counts bytes, rounded up to whole KiB: 1 gives 1, 1024 gives 1 and 1025 gives 2. A
  // negative integer yields nothing.
  if (const auto* bytes = node.as_integer()) {
    return bytes->get() < 0 ? std::nullopt : std::optional<int64_t>((bytes->get() + 1023) / 1024);
  }
  const auto* text = node.as_string();
  if (!text) return std::nullopt;
  const std::string& s = text->get();
  size_t i = 0;
  int64_t number = 0;
  // Digits stop being read once the number reaches 2^40. Any digit left over then starts the unit,
  // which matches nothing, so the text is refused.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && number < (int64_t{1} << 40); ++i) {
    number = number * 10 + (s[i] - '0');
  }
  // Text with no leading digit, such as "MB", yields nothing.
  if (i == 0) return std::nullopt;
  while (i < s.size() && s[i] == ' ') ++i;
  // Spaces before the unit are skipped and the unit is lowered, so "512 KB" gives 512, "10m" gives
  // 10240 and "1 GB" gives 1048576. A bare "100" has an empty unit and yields nothing.
  std::string unit = lowerAscii(s.substr(i));
  if (unit == "kb" || unit == "k") return number;
  if (unit == "mb" || unit == "m") return number * 1024;
  if (unit == "gb" || unit == "g") return number * 1024 * 1024;
  return std::nullopt;
}

}  // namespace

// For each stream, true sets only its redirect key, a string sets both the redirect key and the
// path, and false stores nothing. `redirected` records whether any stream goes to a file, which
// decides whether the rolling keys are accepted.
void Loader::loadLog() {
  const toml::table* log = sections_["log"];
  bool redirected = false;
  struct Stream {
    std::string_view name;
    int32_t onKey;
    int32_t pathKey;
  };
  for (const Stream s : {Stream{"stderr", key::kRedirectStderr, key::kStderrLogPath},
                         Stream{"stdout", key::kRedirectStdout, key::kStdoutLogPath}}) {
    const toml::node* node = log ? log->get(s.name) : nullptr;
    if (!node) continue;
    std::string path = "log." + std::string(s.name);
    if (const auto* on = node->as_boolean()) {
      if (on->get()) setRecord(s.onKey, "1", *node, path);
      redirected = redirected || on->get();
    } else if (node->is_string()) {
      auto file = nonEmpty(*node, path);
      // An empty path has been reported by nonEmpty, and nothing is stored for that stream.
      if (!file) continue;
      setRecord(s.onKey, "1", *node, path);
      setRecord(s.pathKey, *file, *node, path);
      redirected = true;
    } else {
      fail(*node, path,
           "expected true (a log in the executable's directory) or a file path, found " +
               typeName(*node));
    }
  }
  // This call is also made without a [log] section. There log is null and redirected stays false,
  // so the rolling step only returns.
  loadLogRolling(log, redirected);
}

// When redirected is true, log is non-null, because redirected is set only from a node found in
// log.
void Loader::loadLogRolling(const toml::table* log, bool redirected) {
  if (!redirected) {
    // Each rolling key given without a redirected stream is reported, and nothing is stored.
    for (std::string_view name : {"at_start", "max_size", "keep", "roll_daily"}) {
      if (const toml::node* node = log ? log->get(name) : nullptr) {
        fail(*node, "log." + std::string(name), "has no effect without log.stderr or log.stdout");
      }
    }
    return;
  }
  const toml::table* launcher = sections_["launcher"];
  const toml::node* fifth = launcher ? launcher->get("fifth_argument") : nullptr;
  // fifth_argument = true means the logs append. A non-boolean value counts as not appending here.
  const bool appendsByOldName = fifth && fifth->as_boolean() && fifth->as_boolean()->get();

  const toml::node* atStart = log->get("at_start");
  // "append" stores kLauncherArg5, "roll" stores kLogRollAtStart, and "truncate" stores neither.
  // Any mode other than "append" contradicts fifth_argument = true.
  if (atStart) {
    const std::string* mode = asString(*atStart, "log.at_start");
    if (mode && *mode != "roll" && *mode != "append" && *mode != "truncate") {
      fail(*atStart, "log.at_start", "expected \"roll\", \"append\" or \"truncate\"");
    } else if (mode && appendsByOldName && *mode != "append") {
      fail(*atStart, "log.at_start",
           "says \"" + *mode + "\", but launcher.fifth_argument = true appends: keep one of them");
    } else if (mode && *mode == "append") {
      setRecord(key::kLauncherArg5, "1", *atStart, "log.at_start");
    } else if (mode && *mode == "roll") {
      setRecord(key::kLogRollAtStart, "1", *atStart, "log.at_start");
    }
  } else if (!appendsByOldName) {
    setRecord(key::kLogRollAtStart, "1", 0, "log.at_start");
  }

  int64_t maxKiB = kDefaultMaxKiB;
  if (const toml::node* node = log->get("max_size")) {
    const std::optional<int64_t> kib = sizeInKiB(*node);
    // A size that is invalid or too large is reported. value_or then leaves either 0 or the
    // oversize value, and the range check below stores neither.
    if (!kib || *kib > INT32_MAX) {
      fail(*node, "log.max_size",
           "expected a size such as \"10 MB\" (KB, MB or GB), or 0 for no limit");
    }
    maxKiB = kib.value_or(0);
  }
  // A record is stored only for 1 to INT32_MAX KiB. The default 10240 is stored, while "0" (no
  // limit) stores no record.
  if (maxKiB > 0 && maxKiB <= INT32_MAX) {
    setRecord(key::kLogMaxKiB, std::to_string(maxKiB), 0, "log.max_size");
  }

  int64_t keep = kDefaultKeep;
  if (const toml::node* node = log->get("keep")) {
    const auto* count = node->as_integer();
    // After an invalid keep is reported, the default of 8 remains in place.
    if (!count || count->get() < 0 || count->get() > zarvo::kMaxKeptLogs) {
      fail(*node, "log.keep", "expected a number from 0 to " + std::to_string(zarvo::kMaxKeptLogs));
    } else {
      keep = count->get();
    }
  }
  // A keep of 0 stores no record.
  if (keep > 0) setRecord(key::kLogKeep, std::to_string(keep), 0, "log.keep");

  if (const toml::node* node = log->get("roll_daily")) {
    // Only true stores the record, and false stores nothing.
    if (auto on = asFlag(*node, "log.roll_daily"); on && *on) {
      setRecord(key::kLogRollDaily, "1", *node, "log.roll_daily");
    }
  }
}

}  // namespace zpack
