#include "servicehost/service_output_log_win.h"

#include <optional>
#include <string_view>

#include "applog/log_settings.h"
#include "diag/log.h"
#include "jvmlaunch/launch_win.h"

namespace zarvo {
namespace {

// A service name as a file name: the characters Windows allows in neither become '_'.
std::u16string fileNameOf(std::u16string name) {
  for (char16_t& c : name) {
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) {
      c = u'_';
    }
  }
  return name;
}

// The service output log's path: beside the application's error log, else its output log;
// nothing when neither is redirected to a file.
std::optional<std::u16string> serviceOutputLogPath(const std::u16string& serviceName) {
  for (const bool standardError : {true, false}) {
    const std::u16string path = RedirectedLogFile(standardError);
    if (path.empty() || path.starts_with(u'$')) continue;
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) continue;
    return path.substr(0, slash + 1) + fileNameOf(serviceName) + u"-service.log";
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<RollingLog> OpenServiceOutputLog(const std::u16string& serviceName) {
  const std::optional<std::u16string> path = serviceOutputLogPath(serviceName);
  if (!path) return nullptr;
  std::u16string why;
  std::unique_ptr<RollingLog> log = RollingLog::Open(*path, ConfiguredRollPolicy(), why);
  if (log) {
    DebugLog("the service's output goes to %s", *path);
  } else {
    DebugLogError("the service's output cannot go to %s: %s", *path, why);
  }
  return log;
}

}  // namespace zarvo
