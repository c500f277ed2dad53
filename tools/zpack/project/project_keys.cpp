// [keys]: any record set by its number, over what the readable settings stored.

#include <toml++/toml.h>
#include <optional>
#include <string>

#include "block/key_names.h"
#include "block/text_codec.h"
#include "config/keys.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

// [keys] sets any record by number, after (and so over) the readable settings.
void Loader::loadNumericKeys(const toml::table& root) {
  const toml::table* keys = section(root, "keys");
  if (!keys) return;
  for (auto&& [k, node] : *keys) {
    std::string path = "keys." + std::string(k.str());
    auto id = parseInt32(k.str());
    if (!id) {
      fail(k.source().begin.line, path, "expected a key number such as \"10010\"");
      continue;
    }
    if (*id == key::kIncludedFileCount || *id == key::kIncludedFileNames) {
      fail(k.source().begin.line, path,
           "is set from files.include and must match the stored files; it cannot be given "
           "by number");
      continue;
    }
    std::optional<std::string> value;
    if (node.is_string()) {
      value = latin1(node, path);
    } else if (node.is_integer()) {
      if (auto number = asInt32(node, path)) value = std::to_string(*number);
    } else if (const auto* on = node.as_boolean()) {
      value.emplace(1, on->get() ? '1' : '0');  // GCC 12 at -O3 warns falsely on "1"/"0"
    } else {
      fail(node, path, "expected a string, an integer or a boolean, found " + typeName(node));
    }
    if (!value) continue;
    KeyDescription description = describeKey(*id);
    if (description.kind == ValueKind::Int && !value->empty() && !parseInt32(*value)) {
      fail(node, path,
           description.name + " is a number; expected an integer, found \"" + latin1ToUtf8(*value) +
               "\"");
      continue;
    }
    setRecord(*id, *value, node, path);
  }
}

}  // namespace zpack
