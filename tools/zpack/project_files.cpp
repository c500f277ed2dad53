// [files]: the files stored in the executable after the configuration block, each under the
// name the launcher extracts it to.

#include <toml++/toml.h>
#include <set>
#include <string>

#include "config/keys.h"
#include "file_io.h"
#include "project_loader.h"
#include "text_codec.h"
#include "value_checks.h"

namespace zpack {

// Reads files.include, whose items are either a source path or a table {source, name}. Each
// accepted item adds an entry to project_.files, and its stored name joins a ';'-separated list. A
// bad item is reported through fail and skipped, so the rest of the array is still checked.
void Loader::loadFiles() {
  const toml::table* files = sections_["files"];
  const toml::node* node = files ? files->get("include") : nullptr;
  if (!node) return;
  const std::string path = "files.include";
  const toml::array* array = asArray(*node, path);
  if (!array) return;
  // Holds stored names in lower case, so "App.jar" after "app.jar" counts as a duplicate.
  std::set<std::string> seen;
  std::string names;
  for (size_t i = 0; i < array->size(); ++i) {
    const toml::node& item = (*array)[i];
    std::string itemPath = indexed(path, i);
    const toml::node* sourceNode = &item;
    const toml::node* nameNode = nullptr;
    std::string sourcePath = itemPath;
    if (const toml::table* table = item.as_table()) {
      checkKeys(*table, itemPath, {"source", "name"});
      sourceNode = table->get("source");
      nameNode = table->get("name");
      sourcePath = itemPath + ".source";
      if (!sourceNode) {
        fail(item, sourcePath, "missing");
        continue;
      }
    } else if (!item.is_string()) {
      fail(item, itemPath,
           "expected a source path or a table {source = ..., name = ...}, found " + typeName(item));
      continue;
    }
    const std::string* source = asString(*sourceNode, sourcePath);
    if (!source) continue;
    if (source->empty()) {
      fail(*sourceNode, sourcePath, "is empty");
      continue;
    }
    fs::path sourceFile = pathFromUtf8(*source);
    // Without a name, the file is stored under the last component of its source, so "lib/app.jar"
    // is stored as "app.jar".
    std::string name = displayPath(sourceFile.filename());
    // Errors about the name point at the name node when one is given, and otherwise at the source
    // it was taken from.
    const toml::node& nameAt = nameNode ? *nameNode : *sourceNode;
    std::string namePath = nameNode ? itemPath + ".name" : sourcePath;
    if (nameNode) {
      const std::string* given = asString(*nameNode, namePath);
      if (!given) continue;
      name = *given;
    }
    std::string error;
    auto stored = includedName(name, error);
    if (!stored) {
      fail(nameAt, namePath,
           nameNode ? error : error + " (set name = \"...\" to store it under another name)");
      continue;
    }
    if (!seen.insert(lowerAscii(*stored)).second) {
      fail(nameAt, namePath, "the name \"" + *stored + "\" is used by an earlier file");
      continue;
    }
    names += (names.empty() ? "" : ";") + *stored;
    // A relative source is taken against projectDir_, which the entry also keeps; an absolute
    // source keeps no directory.
    const bool relative = !sourceFile.is_absolute();
    project_.files.push_back(
        {*stored, relative ? projectDir_ / sourceFile : sourceFile,
         file_ + ":" + std::to_string(item.source().begin.line) + ": " + itemPath,
         relative ? std::optional<std::filesystem::path>(projectDir_) : std::nullopt});
  }
  // With no accepted file, neither the count record nor the names record is written.
  if (!project_.files.empty()) {
    setRecord(key::kIncludedFileCount, std::to_string(project_.files.size()), *node, path);
    setRecord(key::kIncludedFileNames, names, *node, path);
  }
}

}  // namespace zpack
