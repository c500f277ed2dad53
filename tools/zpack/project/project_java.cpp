// [java]: the runtime search list, the JVM options, and the options added per runtime version.

#include <toml++/toml.h>
#include <string>

#include "config/keys.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

// Each of the three keys is optional and is read on its own, so an error in one does not stop the
// others from being stored.
void Loader::loadJava() {
  const toml::table* java = sections_["java"];
  if (!java) return;
  if (const toml::node* node = java->get("vm_options")) {
    auto text = commandLine(*node, "java.vm_options");
    // An empty list stores no record, and neither does a failed join: commandLine has already
    // reported that failure and returns nothing.
    if (text && !text->empty()) setRecord(key::kVmOptions, *text, *node, "java.vm_options");
  }
  if (const toml::node* node = java->get("search")) {
    const std::string path = "java.search";
    std::string joined;
    const toml::array* array = asArray(*node, path);
    // A non-array is reported by asArray and skips the loop. Each accepted entry ends with ';',
    // the last one included, so ["B.\\jre", {type = "env", name = "JAVA_HOME"}] gives
    // "B.\\jre;EJAVA_HOME;". Rejected entries are reported and left out, while the rest are still
    // stored.
    for (size_t i = 0; array && i < array->size(); ++i) {
      if (auto entry = searchEntry((*array)[i], indexed(path, i))) joined += *entry + ";";
    }
    if (!joined.empty()) setRecord(key::kJvmSearch, joined, *node, path);
  }
  if (const toml::node* node = java->get("version_options")) {
    loadVersionOptions(*node, "java.version_options");
  }
}

// Returns an entry as the type letter followed by its value, taken either from the string form as
// written or built from a table form.
std::optional<std::string> Loader::searchEntry(const toml::node& node, const std::string& path) {
  if (node.is_string()) {
    auto entry = latin1(node, path);
    if (!entry) return std::nullopt;
    if (entry->empty() || std::string_view("ABRESYV").find(entry->front()) == std::string::npos) {
      fail(node, path,
           "expected a type letter (A, B, R, E, S, Y or V) followed by its value, such as "
           "\"B.\\jre\" or \"EJAVA_HOME\"");
      return std::nullopt;
    }
    if (entry->find(';') != std::string::npos) {
      fail(node, path, "contains ';', which separates the entries of this list");
      return std::nullopt;
    }
    // A, B, R and E need a value after the letter, so "E" alone is refused while "S", "Y" or "V"
    // alone passes.
    if (std::string_view("ABRE").find(entry->front()) != std::string::npos && entry->size() == 1) {
      fail(node, path, "the entry needs a value after its type letter");
      return std::nullopt;
    }
    return entry;
  }
  const toml::table* table = node.as_table();
  if (!table) {
    fail(node, path, "expected a string or a table {type = ...}, found " + typeName(node));
    return std::nullopt;
  }
  checkKeys(*table, path, {"type", "path", "name"});
  struct Type {
    std::string_view name;
    char letter;
    std::string_view field;  // the value's key, or empty when the entry has none
  };
  // Maps each type name to its letter and to the key that holds its value. An empty field means
  // the entry is the letter alone.
  static constexpr Type kTypes[] = {
      {"bundled", 'B', "path"}, {"directory", 'A', "path"}, {"runtime", 'R', "path"},
      {"env", 'E', "name"},     {"search_path", 'S', ""},   {"registry", 'Y', ""},
      {"vendors", 'V', ""},
  };
  const toml::node* typeNode = table->get("type");
  if (!typeNode) {
    fail(node, path + ".type", "missing");
    return std::nullopt;
  }
  const std::string* typeText = asString(*typeNode, path + ".type");
  if (!typeText) return std::nullopt;
  const Type* type = nullptr;
  // The names are distinct, so at most one type matches even though the loop runs to the end.
  for (const Type& t : kTypes) {
    if (t.name == *typeText) type = &t;
  }
  if (!type) {
    fail(*typeNode, path + ".type",
         "expected \"bundled\", \"directory\", \"runtime\", \"env\", \"search_path\", "
         "\"registry\" or \"vendors\"");
    return std::nullopt;
  }
  // A value key that belongs to another type is refused: {type = "registry", path = "x"} fails on
  // path, and {type = "env", path = "x"} fails the same way.
  for (std::string_view field : {"path", "name"}) {
    if (field != type->field && table->get(field)) {
      fail(*table->get(field), path + "." + std::string(field),
           "not used by a \"" + std::string(type->name) + "\" entry");
      return std::nullopt;
    }
  }
  // A type without a value encodes as its letter alone, so "registry" gives "Y".
  if (type->field.empty()) return std::string(1, type->letter);
  const toml::node* valueNode = table->get(type->field);
  if (!valueNode) {
    fail(node, path + "." + std::string(type->field), "missing");
    return std::nullopt;
  }
  auto value = listItem(*valueNode, path + "." + std::string(type->field), ';');
  if (!value) return std::nullopt;
  // {type = "bundled", path = ".\\jre"} gives "B.\\jre". The value must be non-empty and hold no
  // ';'.
  return type->letter + *value;
}

// Each table in the array becomes a pair of records at base + 2i (the selector) and base + 2i + 1
// (the options). Slots are keyed by the array index, so a failed line leaves its pair unset
// instead of shifting the later lines.
void Loader::loadVersionOptions(const toml::node& node, const std::string& path) {
  const toml::array* array = asArray(node, path);
  if (!array) return;
  for (size_t i = 0; i < array->size(); ++i) {
    std::string linePath = indexed(path, i);
    const toml::table* line = asTable((*array)[i], linePath);
    if (!line) continue;
    checkKeys(*line, linePath, {"versions", "pattern", "options"});
    const toml::node* versions = line->get("versions");
    const toml::node* pattern = line->get("pattern");
    std::optional<std::string> selector;
    // Giving both selectors, or neither, is refused.
    if ((versions != nullptr) == (pattern != nullptr)) {
      fail(*line, linePath, "give exactly one of versions = \"MIN-MAX\" and pattern = \"...\"");
    } else if (versions) {
      if (const std::string* text = asString(*versions, linePath + ".versions")) {
        std::string error;
        selector = versionRange(*text, error);
        if (!selector) fail(*versions, linePath + ".versions", error);
      }
    } else if (auto wildcard = nonEmpty(*pattern, linePath + ".pattern")) {
      // The '*' prefix marks a pattern, setting it apart from a range built by versionRange.
      selector = "*" + *wildcard;
    }
    // Options default to an empty string, so a line without options is still stored. They become
    // nothing only when commandLine fails.
    std::optional<std::string> options = "";
    if (const toml::node* optionsNode = line->get("options")) {
      options = commandLine(*optionsNode, linePath + ".options");
    }
    if (!selector || !options) continue;
    // For example, i = 2 uses base + 4 and base + 5.
    int32_t id = key::kVersionLineBase + 2 * static_cast<int32_t>(i);
    setRecord(id, *selector, *line, linePath);
    setRecord(id + 1, *options, *line, linePath + ".options");
  }
  if (!array->empty()) {
    // The count is the array's size, which includes lines that failed. An empty array stores no
    // count.
    setRecord(key::kVersionLineCount, std::to_string(array->size()), node, path);
  }
}

}  // namespace zpack
