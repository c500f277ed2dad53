// [launcher]: the flavour, the executable's kind (key 107, shared with service.auto_start) and
// the launcher's runtime jar that zpack adds to the included files.

#include <toml++/toml.h>
#include <algorithm>
#include <string>

#include "block/text_codec.h"
#include "config/keys.h"
#include "file_io.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

// Key 107 holds one value for three settings: a windowed launcher (1, which also shows errors
// in message boxes), message-box errors alone (5), or a service installed for automatic start
// (4). The last cannot be combined with either of the others.
void Loader::loadExecutableKind() {
  struct Choice {
    const toml::table* table;
    std::string_view section;
    std::string_view name;
    int32_t kind;
  };
  const Choice choices[] = {
      {sections_["launcher"], "launcher", "windowed", key::kKindWindowed},
      {sections_["launcher"], "launcher", "message_box_errors", key::kKindGuiErrors},
      {sections_["service"], "service", "auto_start", key::kKindAutoStartService},
  };
  const toml::node* chosenNode = nullptr;
  std::string chosenPath;
  int32_t chosen = 0;
  for (const Choice& c : choices) {
    const toml::node* node = c.table ? c.table->get(c.name) : nullptr;
    if (!node) continue;
    std::string path = std::string(c.section) + "." + std::string(c.name);
    auto on = asFlag(*node, path);
    if (!on || !*on) continue;
    if (chosen == key::kKindWindowed && c.kind == key::kKindGuiErrors) continue;
    if (chosen != 0) {
      fail(*node, path,
           "cannot be combined with " + chosenPath +
               ": both are stored in key 107, which holds one value");
      continue;
    }
    chosen = c.kind;
    chosenNode = node;
    chosenPath = path;
  }
  if (chosenNode) setRecord(key::kExecutableKind, std::to_string(chosen), *chosenNode, chosenPath);
}

void Loader::loadLauncher() {
  const toml::table* launcher = sections_["launcher"];
  const toml::node* node = launcher ? launcher->get("flavour") : nullptr;
  if (!node) return;
  const std::string* flavour = asString(*node, "launcher.flavour");
  if (!flavour) return;
  // Only the first character counts; a longer value would only make the launcher log a
  // truncation when it reads the key into its two-byte buffer.
  if (*flavour == "kestrix") {
    setRecord(key::kFlavour, std::string(1, key::kKestrixFlavour), *node, "launcher.flavour");
  } else if (*flavour != "zarvo") {
    fail(*node, "launcher.flavour", "expected \"zarvo\" or \"kestrix\"");
  }
}

namespace {

// The last component of a stored path ("lib\\a.jar" gives "a.jar"), in lower case.
std::string lowerFileName(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  return lowerAscii(std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
}

}  // namespace

bool Loader::listsRuntimeJar() const {
  const std::string wanted(kRuntimeJarName);
  for (const IncludedSource& file : project_.files) {
    if (lowerFileName(file.name) == wanted) return true;
  }
  // Archive entries of the stored class and module path: "A0lib\\zarvo-runtime.jar;".
  for (const int32_t id : {key::kClassPath, key::kModulePath}) {
    auto list = project_.block.records.find(id);
    if (list == project_.block.records.end()) continue;
    std::string_view rest = list->second;
    while (!rest.empty()) {
      const std::string_view entry = rest.substr(0, rest.find(';'));
      rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
      if (entry.size() > 2 && entry[0] == 'A' && lowerFileName(entry.substr(2)) == wanted) {
        return true;
      }
    }
  }
  return false;
}

void Loader::loadRuntimeJar() {
  const std::string path = "launcher.runtime_jar";
  const toml::table* launcher = sections_["launcher"];
  const toml::node* node = launcher ? launcher->get("runtime_jar") : nullptr;
  // Decided as the launcher decides: by the first character of key 2001, whether
  // launcher.flavour or [keys] stored it.
  const auto flavour = project_.block.records.find(key::kFlavour);
  const bool kestrix =
      flavour != project_.block.records.end() && key::selectsKestrixFlavour(flavour->second);
  const auto* flag = node ? node->as_boolean() : nullptr;
  if (node && kestrix && !(flag && !flag->get())) {
    fail(*node, path,
         "is not used by the kestrix flavour, whose launcher loads .kestrix\\ksxruntime.jar from "
         "the application directory");
    return;
  }
  if (kestrix) return;
  if (node) {
    project_.runtimeJar.origin =
        file_ + ":" + std::to_string(node->source().begin.line) + ": " + path;
    if (flag) {
      if (!flag->get()) return;
    } else if (node->is_string()) {
      auto source = nonEmpty(*node, path);
      if (!source) return;
      const fs::path given = pathFromUtf8(*source);
      project_.runtimeJar.source = given.is_absolute() ? given : projectDir_ / given;
    } else {
      fail(*node, path,
           "expected true (the zarvo-runtime.jar beside zpack), false (the project brings it) or "
           "the path of the jar, found " +
               typeName(*node));
      return;
    }
  }
  project_.runtimeJar.add = !listsRuntimeJar();
}

}  // namespace zpack
