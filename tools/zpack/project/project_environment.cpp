// [environment]: variables set for the application, stored as "NAME=value" lines (UTF-8).
#include <toml++/toml.h>
#include <string>

#include "config/keys.h"
#include "project/project_loader.h"

namespace zpack {

void Loader::loadEnvironment() {
  const toml::table* environment = sections_["environment"];
  if (!environment) return;
  std::string lines;
  for (auto&& [name, node] : *environment) {
    const std::string path = "environment." + std::string(name.str());
    // Windows takes any character in a name but '=' (and NUL); a line break would end the
    // entry in the stored form.
    if (name.str().find_first_of(std::string_view("=\n\r\0", 4)) != std::string_view::npos) {
      fail(node, path, "a variable's name cannot hold '=', a line break or NUL");
      continue;
    }
    const std::string* value = asString(node, path);
    if (!value) continue;
    if (value->find_first_of(std::string_view("\n\r\0", 3)) != std::string::npos) {
      fail(node, path, "a value cannot hold a line break or NUL");
      continue;
    }
    lines += std::string(name.str()) + "=" + *value + "\n";
  }
  if (!lines.empty()) setRecord(key::kEnvironment, lines, *environment, "environment");
}

}  // namespace zpack
