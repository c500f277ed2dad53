// [files]: the files stored in the executable after the configuration block, each under the
// name the launcher extracts it to.

#include <toml++/toml.h>
#include <set>
#include <string>

#include "block/text_codec.h"
#include "config/keys.h"
#include "file_io.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

void Loader::loadFiles() {
  const toml::table* files = sections_["files"];
  const toml::node* node = files ? files->get("include") : nullptr;
  if (!node) return;
  const std::string path = "files.include";
  const toml::array* array = asArray(*node, path);
  if (!array) return;
  std::set<std::string> seen;  // stored names in lower case
  std::string names;
  for (size_t i = 0; i < array->size(); ++i) {
    const toml::node& item = (*array)[i];
    const std::string itemPath = indexed(path, i);
    const std::optional<IncludeEntry> entry = includeEntry(item, itemPath);
    if (!entry) continue;
    const std::optional<std::string> stored = storedFileName(*entry, seen);
    if (!stored) continue;
    names += (names.empty() ? "" : ";") + *stored;
    const bool relative = !entry->sourceFile.is_absolute();
    project_.files.push_back(
        {*stored, relative ? projectDir_ / entry->sourceFile : entry->sourceFile,
         file_ + ":" + std::to_string(item.source().begin.line) + ": " + itemPath,
         relative ? std::optional<std::filesystem::path>(projectDir_) : std::nullopt});
  }
  if (!project_.files.empty()) {
    setRecord(key::kIncludedFileCount, std::to_string(project_.files.size()), *node, path);
    setRecord(key::kIncludedFileNames, names, *node, path);
  }
}

// An entry is a source path, or a table {source = ..., name = ...}.
std::optional<Loader::IncludeEntry> Loader::includeEntry(const toml::node& item,
                                                         const std::string& itemPath) {
  IncludeEntry entry{&item, itemPath, nullptr, "", {}};
  if (const toml::table* table = item.as_table()) {
    checkKeys(*table, itemPath, {"source", "name"});
    entry.source = table->get("source");
    entry.name = table->get("name");
    entry.sourcePath = itemPath + ".source";
    entry.namePath = itemPath + ".name";
    if (!entry.source) {
      fail(item, entry.sourcePath, "missing");
      return std::nullopt;
    }
  } else if (!item.is_string()) {
    fail(item, itemPath,
         "expected a source path or a table {source = ..., name = ...}, found " + typeName(item));
    return std::nullopt;
  }
  const std::string* source = asString(*entry.source, entry.sourcePath);
  if (!source) return std::nullopt;
  if (source->empty()) {
    fail(*entry.source, entry.sourcePath, "is empty");
    return std::nullopt;
  }
  entry.sourceFile = pathFromUtf8(*source);
  return entry;
}

// The name given, else the source's file name, as the launcher stores it; a name that differs
// from an earlier one only in case is refused, since both would be extracted to one file.
std::optional<std::string> Loader::storedFileName(const IncludeEntry& entry,
                                                  std::set<std::string>& seen) {
  std::string name = displayPath(entry.sourceFile.filename());
  const toml::node& nameAt = entry.name ? *entry.name : *entry.source;
  const std::string& namePath = entry.name ? entry.namePath : entry.sourcePath;
  if (entry.name) {
    const std::string* given = asString(*entry.name, namePath);
    if (!given) return std::nullopt;
    name = *given;
  }
  std::string error;
  std::optional<std::string> stored = includedName(name, error);
  if (!stored) {
    fail(nameAt, namePath,
         entry.name ? error : error + " (set name = \"...\" to store it under another name)");
    return std::nullopt;
  }
  if (!seen.insert(lowerAscii(*stored)).second) {
    fail(nameAt, namePath, "the name \"" + *stored + "\" is used by an earlier file");
    return std::nullopt;
  }
  return stored;
}

}  // namespace zpack
