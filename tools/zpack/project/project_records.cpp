// The records as a whole: the plain settings stored straight from the key table, the values
// zpack stores where the launcher's reading of an absent key does not suit most applications,
// and the last checks over every stored record. Each section's own reader has a file named for
// it (project_service.cpp, project_java.cpp, ...).

#include <toml++/toml.h>
#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "block/key_names.h"
#include "block/text_codec.h"
#include "config/keys.h"
#include "file_io.h"
#include "project/default_messages.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

void Loader::loadPlainSettings() {
  for (const KeyInfo& k : keyTable()) {
    if (k.setting == Setting::Derived) continue;
    size_t dot = k.name.find('.');
    const toml::table* table = sections_[k.name.substr(0, dot)];
    const toml::node* node = table ? table->get(k.name.substr(dot + 1)) : nullptr;
    if (!node) continue;
    std::string path(k.name);
    switch (k.setting) {
      case Setting::String:
        if (auto value = latin1(*node, path)) setRecord(k.id, *value, *node, path);
        break;
      case Setting::Flag:
        if (auto on = asFlag(*node, path); on && *on) setRecord(k.id, "1", *node, path);
        break;
      case Setting::Integer:
        if (auto value = asInt32(*node, path)) setRecord(k.id, std::to_string(*value), *node, path);
        break;
      case Setting::Derived:
        break;
    }
  }
}

// Where the launcher's reading of an absent key is not what most applications need, zpack
// stores another value unless the project sets the setting itself.
void Loader::applyDefaults() {
  struct Default {
    std::string_view section;
    std::string_view name;
    int32_t id;
    std::string_view value;
  };
  // A failing service leaves its last output in the event log, and relative paths of the
  // application are taken against its own directory rather than the system directory.
  for (const Default& d :
       {Default{"service", "event_log_on_failure", key::kServiceReportChildFailure, "1"},
        Default{"application", "working_directory", key::kWorkingDirectory, "."}}) {
    const toml::table* table = sections_[d.section];
    if (table && table->get(d.name)) continue;
    if (project_.block.records.count(d.id) != 0) continue;  // set through [keys]
    setRecord(d.id, std::string(d.value), 0, std::string(d.section) + "." + std::string(d.name));
  }
}

void Loader::checkRecords() {
  const auto& records = project_.block.records;
  for (const auto& [id, value] : records) {
    KeyDescription description = describeKey(id);
    if (value.size() > description.maxChars) {
      const Origin& origin = origins_[id];
      fail(origin.line, origin.path,
           "the stored value is " + std::to_string(value.size()) + " characters long; " +
               std::string(description.limitReason) + " " + std::to_string(description.maxChars) +
               " for " + description.name);
    }
  }
  auto mainClass = records.find(key::kMainClass);
  if (mainClass == records.end() || mainClass->second.empty()) {
    fail(0, "application.main_class", "not set; the launcher needs the class to start");
  }
}

}  // namespace zpack
