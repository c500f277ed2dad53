/*
 * Splits the stored environment record into name and value pairs, one per newline-separated line,
 * each converted from UTF-8.
 */
#include "variables/configured_environment.h"

#include <algorithm>

#include "base/text.h"

namespace zarvo {

std::vector<EnvironmentSetting> ParseEnvironmentRecord(std::string_view utf8) {
  std::vector<EnvironmentSetting> settings;
  while (!utf8.empty()) {
    const size_t end = std::min(utf8.find('\n'), utf8.size());
    const std::string_view line = utf8.substr(0, end);
    // The last line has no newline, so end equals the size and the min keeps the skip inside the
    // text.
    utf8.remove_prefix(std::min(end + 1, utf8.size()));
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    // Splits at the first '=', so "A=b=c" gives name "A" and value "b=c".
    settings.push_back({fromUtf8(line.substr(0, equals)), fromUtf8(line.substr(equals + 1))});
  }
  return settings;
}

}  // namespace zarvo
