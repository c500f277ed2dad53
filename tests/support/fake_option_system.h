// A scripted OptionSystem for core tests: files and directories in maps, the executable in
// C:\Apps\, and the real variable expansion over a small environment. Wide and narrow paths
// are ASCII, so both widths convert byte by byte.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/text.h"
#include "jvmlaunch/vm_options.h"
#include "paths/path_text.h"
#include "variables/variables.h"

namespace zarvo::test {

// readFile looks keys up after normalised(), while fileExists and listDirectory use the path as
// given, so map keys are written in normalised form.
class FakeOptionSystem : public OptionSystem {
 public:
  static constexpr char kExeDir[] = "C:\\Apps\\";

  std::map<std::string, std::string> files;                     // path -> bytes
  std::map<std::string, std::vector<std::string>> directories;  // path -> names, listing order
  std::map<std::string, std::string> environment;
  std::string tempDir;
  std::vector<std::u16string> exePaths = {u"C:\\Apps\\svc.exe", u"C:\\APPS\\SVC.EXE"};
  std::vector<std::string> opened;  // every readFile, in order

  // The environment list is rebuilt from the map on every call, so a test can change variables
  // between expansions; the runtime home is empty and no temp base callable is given.
  void expand(std::u16string& text, bool, size_t capacity) override {
    EnvironmentList<char16_t> env;
    for (const auto& [name, value] : environment) env.emplace_back(widen(name), widen(value));
    expandVariables(text, ExpansionValues<char16_t>{widen(kExeDir), widen(tempDir), u"", nullptr},
                    env, capacity);
  }
  void expandA(std::string& text, size_t capacity) override {
    // The map's name/value pairs convert straight into the list, in name order.
    EnvironmentList<char> env(environment.begin(), environment.end());
    expandVariables(text, ExpansionValues<char>{kExeDir, tempDir, "", nullptr}, env, capacity);
  }
  std::string toNarrow(std::u16string_view text) override { return narrowUnits(text); }
  std::u16string widenFileText(std::string_view bytes) override { return widenBytes(bytes); }
  std::u16string makeAbsolute(std::u16string_view path,
                              std::optional<std::u16string_view> baseFile) override {
    std::optional<std::string> base;
    if (baseFile) base = narrowUnits(*baseFile);
    return widenBytes(absolute(narrowUnits(path), base));
  }
  OptionFile readFile(const std::u16string& path) override {
    // Every attempt is recorded before the lookup, a missing file included.
    const std::string name = normalised(narrowUnits(path));
    opened.push_back(name);
    auto it = files.find(name);
    if (it == files.end()) return {};
    // The first member points at the map's stored value, whose address stays the same while the
    // entry remains in the map.
    return {&it->second, it->second};
  }
  std::vector<std::u16string> executablePaths() override { return exePaths; }
  std::string resolvePathList(std::string_view list) override {
    std::string out;
    // Empty entries are skipped and the rest joined by single ';', so "a;;b" keeps two entries,
    // each made absolute; the loop runs to start = size + 1 so that the entry after the last ';',
    // or a list without one, is read too.
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(';', start), list.size());
      if (end > start) {
        if (!out.empty()) out += ';';
        out += absolute(list.substr(start, end - start));
      }
      start = end + 1;
    }
    return out;
  }
  std::string makeAbsoluteA(std::string_view path) override { return absolute(path); }
  std::string fullPathA(std::string_view path) override { return normalised(absolute(path)); }
  // Checks the exact key, without normalising.
  bool fileExists(const std::string& path) override {
    return files.contains(path) || directories.contains(path);
  }
  // Everything in the directory: a real listing with "*.jar" also returns names whose short
  // form matches, so the caller has to check the names itself.
  std::vector<std::string> listDirectory(const std::string& pattern) override {
    // The key is the pattern up to its last backslash: "C:\lib\*.jar" looks up "C:\lib"; without a
    // backslash the whole pattern is the key.
    auto it = directories.find(pattern.substr(0, pattern.rfind('\\')));
    return it == directories.end() ? std::vector<std::string>{} : it->second;
  }
  std::optional<std::string> environmentVariable(const std::string& name) override {
    auto it = environment.find(name);
    return it == environment.end() ? std::nullopt : std::optional(it->second);
  }

  static std::u16string widen(std::string_view s) { return widenBytes(s); }

  static std::string absolute(std::string_view path,
                              std::optional<std::string> baseFile = std::nullopt) {
    std::string out;
    // A relative path is put after baseFile's directory (through its last backslash) or after
    // kExeDir; any other path is kept as given.
    if (isRelativePathT(path))
      out = baseFile ? baseFile->substr(0, baseFile->rfind('\\') + 1) : kExeDir;
    out += path;
    collapseBackslashes(out);
    return out;
  }
  // "." and ".." resolved, as the system's full path does.
  static std::string normalised(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t start = 0; start <= path.size();) {
      const size_t end = std::min(path.find('\\', start), path.size());
      const std::string part = path.substr(start, end - start);
      // ".." never removes the first part, so "C:\..\x" gives "C:\x" and the drive stays.
      if (part == "..") {
        if (parts.size() > 1) parts.pop_back();
      } else if (part != "." && !(part.empty() && end < path.size() && !parts.empty())) {
        parts.push_back(part);
      }
      start = end + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out += '\\';
      out += parts[i];
    }
    return out;
  }
};

}  // namespace zarvo::test
