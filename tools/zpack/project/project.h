// Reading a project file (TOML) into the content of a ConfigBlock. docs/project-file.md is the
// user's description of the format.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block/block_codec.h"
#include "config/included_files.h"
#include "exe/version_resource.h"

namespace zpack {

struct IncludedSource {
  std::string name;              // as stored in key 2003 (backslash separator)
  std::filesystem::path source;  // resolved against the project file's directory
  std::string origin;            // "app.toml:12: files.include[0]", for later errors
  // The directory a relative path in the project was taken against, named when it is missing.
  std::optional<std::filesystem::path> resolvedAgainst;
};

// The file name of the launcher's Java runtime in the zarvo flavour.
inline constexpr std::string_view kRuntimeJarName = zarvo::kRuntimeJarName;

// Whether zpack adds the launcher's Java runtime as an included file: yes, unless the project
// lists it itself (class path, module path or files.include), opts out with
// launcher.runtime_jar = false, or uses the kestrix flavour, whose launcher loads its own.
struct RuntimeJar {
  bool add = false;
  std::optional<std::filesystem::path> source;  // launcher.runtime_jar = "..."; else beside zpack
  std::string origin;                           // "app.toml:7: launcher.runtime_jar", for errors
};

// [msi]: a Windows Installer package beside the executable (msi/msi_package.h).
struct MsiSettings {
  std::string upgradeCode;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case
  bool startService = true;
  // Files and directories beside the executable that the package installs besides those the
  // class path, the module path and the bundled runtimes name; '/' or '\\' separated.
  std::vector<std::string> include;
  std::vector<std::string> includeOrigins;  // "app.toml:31: msi.include[0]", for later errors
  // Files of the package that the customer edits ('/' separated): installed only when absent,
  // never overwritten by an upgrade or a repair, kept at uninstall.
  std::vector<std::string> configFiles;
  std::vector<std::string> configFileOrigins;  // "app.toml:32: msi.config_files[0]"
};

struct Project {
  std::optional<std::filesystem::path> stub;    // resolved against the project directory
  std::optional<std::filesystem::path> output;  // likewise
  BlockContent block;                 // records, default and project messages, language tables
  std::vector<IncludedSource> files;  // in the order of key 2003
  RuntimeJar runtimeJar;
  ProductInfo product;  // an empty name: the output's file name without .exe
  std::optional<MsiSettings> msi;
};

// Appends a file to the included files and to the keys that name and count them.
void addIncludedFile(Project& project, IncludedSource file);

// `displayName` names the file in errors ("app.toml:12: java.min_version: expected a string");
// relative paths in the project are taken against `projectDir`. On failure every problem found
// is in `errors`, in line order.
std::optional<Project> parseProject(std::string_view text, const std::string& displayName,
                                    const std::filesystem::path& projectDir,
                                    std::vector<std::string>& errors);

}  // namespace zpack
