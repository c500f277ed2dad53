// Lists encoded as the launcher reads them: class and module path entries, and the plain lists
// split at a separator or like a command line (the [java] lists are in project_java.cpp).

#include <toml++/toml.h>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "block/key_names.h"
#include "block/text_codec.h"
#include "config/keys.h"
#include "file_io.h"
#include "project/command_line.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

// Fails on an empty or non-Latin-1 value through nonEmpty. With ';' as the separator, "lib;x" is
// refused because the launcher would read it as two entries.
std::optional<std::string> Loader::listItem(const toml::node& node, const std::string& path,
                                            char separator) {
  auto value = nonEmpty(node, path);
  if (!value) return std::nullopt;
  if (value->find(separator) != std::string::npos) {
    fail(node, path,
         std::string("contains '") + separator + "', which separates the entries of this list");
    return std::nullopt;
  }
  return value;
}

std::optional<std::vector<std::string>> Loader::latin1List(const toml::node& node,
                                                           const std::string& path) {
  const toml::array* array = asArray(node, path);
  if (!array) return std::nullopt;
  std::vector<std::string> items;
  bool ok = true;
  // Every element is converted even after a failure, so each bad element is reported in one pass.
  for (size_t i = 0; i < array->size(); ++i) {
    auto item = latin1((*array)[i], indexed(path, i));
    if (item) items.push_back(std::move(*item));
    ok = ok && item.has_value();
  }
  // One failed element makes the whole list fail, even though the good elements were collected.
  if (!ok) return std::nullopt;
  return items;
}

// On success, latin1List guarantees that the node is an array, which makes the as_array() below
// non-null. joinCommandLine puts the index of the element it cannot join into `bad`, and that
// element receives the error.
std::optional<std::string> Loader::commandLine(const toml::node& node, const std::string& path) {
  auto items = latin1List(node, path);
  if (!items) return std::nullopt;
  size_t bad = 0;
  auto joined = joinCommandLine(*items, bad);
  if (!joined) {
    fail(*node.as_array()->get(bad), indexed(path, bad),
         "contains both a double and a single quote; the launcher splits this list like a "
         "command line without escapes, which cannot express that");
  }
  return joined;
}

// Every accepted entry ends with ';'. Rejected ones are reported and left out, and the record is
// stored only when at least one entry was accepted.
void Loader::loadPathList(const toml::node& node, const std::string& path, int32_t id) {
  const toml::array* array = asArray(node, path);
  if (!array) return;
  std::string joined;
  for (size_t i = 0; i < array->size(); ++i) {
    if (auto entry = pathEntry((*array)[i], indexed(path, i))) joined += *entry + ";";
  }
  if (!joined.empty()) setRecord(id, joined, node, path);
}

std::optional<std::string> Loader::pathEntry(const toml::node& node, const std::string& path) {
  if (node.is_string()) {
    auto entry = listItem(node, path, ';');
    if (!entry) return std::nullopt;
    // The string form needs at least three characters: a type letter, a digit 0–9 and a path, as
    // in "A0lib\\app.jar". "A0" alone is refused.
    if (entry->size() < 3 || std::string_view("ADES").find((*entry)[0]) == std::string::npos ||
        (*entry)[1] < '0' || (*entry)[1] > '9') {
      fail(node, path,
           "expected a type letter (A archive, D directory, E environment variable, S directory "
           "to scan), a digit (1 required, 0 optional) and a path, such as \"A0lib\\app.jar\"");
      return std::nullopt;
    }
    return entry;
  }
  const toml::table* table = node.as_table();
  if (!table) {
    fail(node, path,
         "expected a string or a table such as {archive = ...}, found " + typeName(node));
    return std::nullopt;
  }
  // The table form takes exactly one type key plus an optional required flag.
  checkKeys(*table, path, {"archive", "directory", "scan", "env", "required"});
  static constexpr std::pair<std::string_view, char> kTypes[] = {
      {"archive", 'A'}, {"directory", 'D'}, {"scan", 'S'}, {"env", 'E'}};
  const toml::node* valueNode = nullptr;
  std::string field;
  char letter = 0;
  for (auto [name, typeLetter] : kTypes) {
    const toml::node* candidate = table->get(name);
    if (!candidate) continue;
    // All four type keys are checked, so a second one present fails the whole entry.
    if (valueNode) {
      fail(node, path, "give only one of archive, directory, scan and env");
      return std::nullopt;
    }
    valueNode = candidate;
    field = name;
    letter = typeLetter;
  }
  if (!valueNode) {
    fail(node, path, "expected one of archive, directory, scan or env");
    return std::nullopt;
  }
  // Without required, the entry is optional and gets the digit '0'.
  bool required = false;
  if (const toml::node* requiredNode = table->get("required")) {
    auto on = asFlag(*requiredNode, path + ".required");
    if (!on) return std::nullopt;
    required = *on;
  }
  auto value = listItem(*valueNode, path + "." + field, ';');
  if (!value) return std::nullopt;
  // {archive = "lib\\app.jar", required = true} gives "A1lib\\app.jar".
  return std::string{letter, required ? '1' : '0'} + *value;
}

// Unlike the path lists, library_dirs puts ';' only between entries and not after the last one.
void Loader::loadSimpleLists() {
  if (const toml::table* application = sections_["application"]) {
    if (const toml::node* node = application->get("arguments")) {
      auto text = commandLine(*node, "application.arguments");
      if (text && !text->empty()) {
        setRecord(key::kAppArguments, *text, *node, "application.arguments");
      }
    }
  }
  if (const toml::table* native = sections_["native"]) {
    if (const toml::node* node = native->get("library_dirs")) {
      const std::string path = "native.library_dirs";
      const toml::array* array = asArray(*node, path);
      std::string joined;
      // A non-array is reported by asArray and the loop is skipped.
      for (size_t i = 0; array && i < array->size(); ++i) {
        if (auto dir = listItem((*array)[i], indexed(path, i), ';')) {
          // ["a", "b"] gives "a;b".
          joined += (joined.empty() ? "" : ";") + *dir;
        }
      }
      if (!joined.empty()) setRecord(key::kNativeLibraryDirs, joined, *node, path);
    }
  }
}

}  // namespace zpack
