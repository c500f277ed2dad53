// What a Windows Installer package installs beside the executable: the files and directories the
// configuration names relative to the executable's directory (class path, module path, bundled
// runtimes), the option file, and the project's own list; then every file under them, as paths
// relative to that directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "block/block_codec.h"
#include "project/project.h"

namespace zpack {

enum class PlaceKind {
  Inside,    // a path below the executable's directory
  Absolute,  // a drive, a UNC path or a rooted path: installed elsewhere, or not at all
  Outside,   // climbs out of the executable's directory with ".."
  Variable,  // holds a variable ("%...%", "$(...)"): known only where it runs
  Itself,    // empty or "." : the directory itself
};

struct Place {
  PlaceKind kind;
  std::string path;  // for Inside: '/' separated, without "." parts ("lib/app.jar")
};

// Where a path of the configuration lies relative to the executable's directory.
Place placeOf(std::string_view path);

// A file or directory the package installs, as the configuration names it.
struct LayoutSource {
  std::string path;  // relative, '/' separated
  bool required;     // a missing one is an error; an optional one is left out
  // What names it, as errors begin: "app.toml:31: msi.include[0]", or for what the
  // configuration names, "zpack: msi: class path entry lib\app.jar".
  std::string origin;
};

// The sources the configuration names, in the order: class path, module path, bundled runtimes,
// the option file, [msi] include. Entries that are absolute or hold variables are not the
// package's to install; one that climbs out of the directory is an error in `errors`.
std::vector<LayoutSource> layoutSources(const BlockContent& block, const MsiSettings& msi,
                                        std::string_view executableStem,
                                        std::vector<std::string>& errors);

// Every regular file under the sources, relative to `directory`, sorted, each once; `skip` (the
// executable, the package being written) left out. A missing required source, a symbolic link
// or an unreadable directory is an error.
std::optional<std::vector<std::string>> layoutFiles(const std::filesystem::path& directory,
                                                    const std::vector<LayoutSource>& sources,
                                                    const std::vector<std::string>& skip,
                                                    std::string& error);

}  // namespace zpack
