/*
 * Turns the paths the configuration names relative to the executable into the list of files a
 * package installs. placeOf sorts each path into a PlaceKind and normalizes one that stays inside.
 * layoutSources reads the class path, module path, Java search, option file and msi.include
 * entries and passes each through a Collector, which records a path that climbs out as an error
 * and keeps only inside ones. layoutFiles then expands each kept source with addTree, gathers the
 * results in a set so each file appears once and in order, and drops the skip names last.
 */
#include "msi/msi_layout.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "config/included_files.h"
#include "config/keys.h"
#include "file_io.h"

namespace zpack {

namespace fs = std::filesystem;
namespace key = zarvo::key;

Place placeOf(std::string_view path) {
  // Variables are checked first, so "%APPDATA%\app" or "$(dir)/x" is Variable even when it would
  // also look rooted or relative.
  if (path.find('%') != std::string_view::npos || path.find("$(") != std::string_view::npos) {
    return {PlaceKind::Variable, {}};
  }
  if (!path.empty() && (path.front() == '\\' || path.front() == '/'))
    return {PlaceKind::Absolute, {}};
  // A drive letter ("C:app" or "C:\app") counts as absolute, like a leading slash or a UNC path.
  if (path.size() >= 2 && path[1] == ':') return {PlaceKind::Absolute, {}};
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs while start equals the size too, so the part after the last separator is taken;
  // for "" it sees one empty part and stops with start at 1.
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of("\\/", start), path.size());
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    // Empty parts from doubled or trailing separators and "." parts add nothing: "lib//./a.jar"
    // gives lib, a.jar.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with nothing left to pop climbs out: "a/../../b" pops a, then finds no parts and is
      // Outside, while "lib/../app.jar" ends Inside as "app.jar".
      if (parts.empty()) return {PlaceKind::Outside, {}};
      parts.pop_back();
      continue;
    }
    parts.emplace_back(part);
  }
  // Everything cancelled or empty, such as "", "." or "lib/..", names the directory itself.
  if (parts.empty()) return {PlaceKind::Itself, {}};
  std::string joined;
  // Parts are rejoined with '/', so "lib\x.jar" and "lib/x.jar" give the same "lib/x.jar".
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return {PlaceKind::Inside, joined};
}

namespace {

// The entries of a ';'-separated list record, split as the launcher splits its lists.
std::vector<std::string> entriesOf(const BlockContent& block, int32_t id) {
  const auto record = block.records.find(id);
  if (record == block.records.end()) return {};
  return zarvo::splitIncludedNames(record->second);
}

// A class path archive may name files by a wildcard ("lib\*.jar"): the package installs the
// directory that holds them.
std::string_view withoutWildcard(std::string_view path) {
  // "lib\*.jar" gives "lib"; "*.jar" gives an empty view, which placeOf takes as Itself and the
  // Collector drops.
  if (path.find_first_of("*?") == std::string_view::npos) return path;
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

class Collector {
 public:
  explicit Collector(std::vector<std::string>& errors) : errors_(errors) {}

  void add(std::string_view path, bool required, std::string origin) {
    const Place place = placeOf(path);
    if (place.kind == PlaceKind::Outside) {
      errors_.push_back(origin +
                        ": lies outside the executable's directory, which is what the package "
                        "installs; move it below that directory or leave it out of the package");
      return;
    }
    // Absolute, Variable and Itself paths are dropped without an error.
    if (place.kind != PlaceKind::Inside) return;
    sources_.push_back({place.path, required, std::move(origin)});
  }

  std::vector<LayoutSource> take() { return std::move(sources_); }

 private:
  std::vector<std::string>& errors_;
  std::vector<LayoutSource> sources_;
};

}  // namespace

std::vector<LayoutSource> layoutSources(const BlockContent& block, const MsiSettings& msi,
                                        std::string_view executableStem,
                                        std::vector<std::string>& errors) {
  Collector collector(errors);
  for (const auto& [id, list] :
       {std::pair{key::kClassPath, "class path"}, std::pair{key::kModulePath, "module path"}}) {
    for (const std::string& entry : entriesOf(block, id)) {
      // A type letter (archive, directory, scan, environment variable), a digit that says
      // whether it is required, then the path.
      if (entry.size() < 3 || entry[0] == 'E') continue;
      const std::string_view path = std::string_view(entry).substr(2);
      // "A1lib\*.jar" gives path "lib\*.jar", the source "lib" and required, since the digit is
      // '1'.
      collector.add(withoutWildcard(path), entry[1] == '1',
                    "zpack: msi: " + std::string(list) + " entry " + std::string(path));
    }
  }
  for (const std::string& entry : entriesOf(block, key::kJvmSearch)) {
    // Runtime homes named relative to the executable: the application's own runtime.
    if (entry.size() < 2 || std::string_view("ABR").find(entry[0]) == std::string_view::npos) {
      continue;
    }
    collector.add(entry.substr(1), false,
                  "zpack: msi: Java search entry " + std::string(entry.substr(1)));
  }
  const auto vmoptions = block.records.find(key::kDefaultVmOptionsFile);
  // The option file is added only when the record is exactly "1", as optional, named from the
  // stem: "app" gives "app.vmoptions".
  if (vmoptions != block.records.end() && vmoptions->second == "1") {
    collector.add(std::string(executableStem) + ".vmoptions", false, "zpack: msi: the option file");
  }
  for (size_t i = 0; i < msi.include.size(); ++i) {
    const Place place = placeOf(msi.include[i]);
    // Every include entry is required; its origin is read at the same index, so includeOrigins
    // must be as long as include.
    if (place.kind == PlaceKind::Inside || place.kind == PlaceKind::Outside) {
      collector.add(msi.include[i], true, msi.includeOrigins[i]);
    }
  }
  return collector.take();
}

namespace {

bool addTree(const fs::path& directory, const std::string& relative, std::set<std::string>& files,
             std::string& error) {
  const fs::path path = directory / pathFromUtf8(relative);
  std::error_code ec;
  // symlink_status looks at the link itself, so a link is refused here rather than followed; a
  // failed query leaves a status that falls to the "neither" error.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) {
    error = displayPath(path) +
            " is a symbolic link; the package installs files and directories only (copy what "
            "it points to in its place)";
    return false;
  }
  if (fs::is_regular_file(status)) {
    files.insert(relative);
    return true;
  }
  if (!fs::is_directory(status)) {
    error = displayPath(path) + " is neither a file nor a directory";
    return false;
  }
  fs::directory_iterator entries(path, ec);
  if (ec) {
    error = displayPath(path) + ": " + ec.message();
    return false;
  }
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) {
    names.push_back(displayPath(entry.path().filename()));
  }
  // Sorting makes the walk order, and so the first error reported, the same on every run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // The first failure deep in the tree ends the whole walk with its message.
    if (!addTree(directory, relative + "/" + name, files, error)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> layoutFiles(const fs::path& directory,
                                                    const std::vector<LayoutSource>& sources,
                                                    const std::vector<std::string>& skip,
                                                    std::string& error) {
  std::set<std::string> files;
  for (const LayoutSource& source : sources) {
    std::error_code ec;
    // A dangling link still exists by symlink_status, so it reaches addTree and its link error
    // instead of counting as missing.
    if (!fs::exists(fs::symlink_status(directory / pathFromUtf8(source.path), ec))) {
      if (!source.required) continue;
      error = source.origin + ": " + displayPath(directory / pathFromUtf8(source.path)) +
              " does not exist; the package installs what lies beside the executable";
      return std::nullopt;
    }
    std::string treeError;
    if (!addTree(directory, source.path, files, treeError)) {
      error = source.origin + ": " + treeError;
      return std::nullopt;
    }
  }
  // Skip names are matched against the '/' separated relative paths, so "app.exe" removes only the
  // top-level file; a file named by two sources is in the set once.
  for (const std::string& name : skip) files.erase(name);
  return std::vector<std::string>(files.begin(), files.end());
}

}  // namespace zpack
