// The project reader's state, shared by the files that read it: one file per section
// (project_<section>.cpp: service, launcher, java, log, environment, files, messages, keys,
// product, msi), the settings stored straight from the key table with the defaults and the final
// checks (project_records.cpp), typed access to single values (project_values.cpp) and the lists
// encoded as the launcher reads them (project_lists.cpp); project.cpp drives it. Internal to
// zpack.
#pragma once

#include <toml++/toml.h>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/keys.h"
#include "project/project.h"

namespace zpack {

namespace fs = std::filesystem;
namespace key = zarvo::key;

class Loader {
 public:
  Loader(std::string file, fs::path projectDir)
      : file_(std::move(file)), projectDir_(std::move(projectDir)) {}

  std::optional<Project> load(const toml::table& root);

  // (line, message) pairs; sorted by line for the report.
  std::vector<std::pair<uint32_t, std::string>> errors;

 private:
  struct Origin {
    uint32_t line;
    std::string path;
  };

  void fail(uint32_t line, std::string_view path, std::string_view text) {
    std::string where = line == 0 ? file_ : file_ + ":" + std::to_string(line);
    errors.emplace_back(line, where + ": " + std::string(path) + ": " + std::string(text));
  }
  void fail(const toml::node& node, std::string_view path, std::string_view text) {
    fail(node.source().begin.line, path, text);
  }

  void setRecord(int32_t id, std::string value, uint32_t line, std::string path) {
    project_.block.records[id] = std::move(value);
    origins_[id] = {line, std::move(path)};
  }
  void setRecord(int32_t id, std::string value, const toml::node& node, std::string path) {
    setRecord(id, std::move(value), node.source().begin.line, std::move(path));
  }

  // Typed access: a node of another type is reported and yields nothing.
  const std::string* asString(const toml::node& node, const std::string& path);
  std::optional<bool> asFlag(const toml::node& node, const std::string& path);
  std::optional<int32_t> asInt32(const toml::node& node, const std::string& path);
  const toml::array* asArray(const toml::node& node, const std::string& path);
  const toml::table* asTable(const toml::node& node, const std::string& path);

  std::optional<std::string> latin1(const toml::node& node, const std::string& path);
  std::optional<std::u16string> utf16(const toml::node& node, const std::string& path);
  std::optional<std::string> nonEmpty(const toml::node& node, const std::string& path);
  // A non-empty Latin-1 element of a list that the launcher splits at `separator`.
  std::optional<std::string> listItem(const toml::node& node, const std::string& path,
                                      char separator);
  std::optional<std::vector<std::string>> latin1List(const toml::node& node,
                                                     const std::string& path);
  // The elements joined the way the launcher's command-line splitter takes them apart.
  std::optional<std::string> commandLine(const toml::node& node, const std::string& path);

  // `hint` may explain an unknown key better than the list of the allowed ones (which it
  // replaces when it says something).
  void checkKeys(const toml::table& table, const std::string& path,
                 const std::set<std::string_view>& allowed,
                 const std::function<std::string(std::string_view)>& hint = {});
  const toml::table* section(const toml::table& root, std::string_view name);

  // project_records.cpp
  void loadPlainSettings();
  void applyDefaults();
  void checkRecords();
  // project_service.cpp
  void loadService();
  void loadServiceOptions();
  // project_launcher.cpp
  void loadExecutableKind();
  void loadLauncher();
  void loadRuntimeJar();
  bool listsRuntimeJar() const;
  // project_log.cpp, project_environment.cpp
  void loadLog();
  void loadLogRolling(const toml::table* log, bool redirected);
  void loadEnvironment();
  // project_java.cpp
  void loadJava();
  std::optional<std::string> searchEntry(const toml::node& node, const std::string& path);
  void loadVersionOptions(const toml::node& node, const std::string& path);
  // project_lists.cpp
  void loadPathList(const toml::node& node, const std::string& path, int32_t id);
  std::optional<std::string> pathEntry(const toml::node& node, const std::string& path);
  void loadSimpleLists();
  // project_files.cpp
  struct IncludeEntry {
    const toml::node* source;
    std::string sourcePath;
    const toml::node* name;  // null when the entry names no name
    std::string namePath;
    fs::path sourceFile;
  };
  void loadFiles();
  std::optional<IncludeEntry> includeEntry(const toml::node& item, const std::string& itemPath);
  std::optional<std::string> storedFileName(const IncludeEntry& entry, std::set<std::string>& seen);
  // project_messages.cpp
  std::map<int32_t, std::u16string> messageTable(const toml::table& table, const std::string& path);
  void loadMessages(const toml::table& root);
  // project_keys.cpp
  void loadNumericKeys(const toml::table& root);
  // project_product.cpp, project_msi.cpp
  void loadProduct();
  void loadMsi();
  std::string msiUpgradeCode(const toml::table& msi, uint32_t line);
  struct MsiPath {
    std::string text;    // as written
    std::string inside;  // '/' separated, below the executable's directory
    std::string origin;  // "app.toml:12: msi.include[0]"
  };
  std::vector<MsiPath> msiPaths(const toml::table& msi, std::string_view key,
                                std::string_view expected);
  void checkProductForMsi(uint32_t line);
  void checkServiceNameForMsi();

  std::string file_;
  fs::path projectDir_;
  std::map<std::string_view, const toml::table*> sections_;
  std::map<int32_t, Origin> origins_;
  Project project_;
};

}  // namespace zpack
