// The environment variables a project gives its application ([environment]), as the block
// stores them: one "NAME=value" line each, UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The longest value Windows keeps in an environment variable, with its terminator.
inline constexpr size_t kEnvironmentValueCapacity = 32767;

struct EnvironmentSetting {
  std::u16string name;
  std::u16string value;  // empty: the variable is removed
  bool operator==(const EnvironmentSetting&) const = default;
};

// The lines of the record; a line without '=' or with an empty name is skipped (zpack writes
// none).
std::vector<EnvironmentSetting> ParseEnvironmentRecord(std::string_view utf8);

}  // namespace zarvo
