// Option lines and option files: an include request ("-include-options <file>"), a class path
// directive ("-classpath ", "-classpath/p ", "-classpath/a ") or a plain option, each added to
// the option list being built (vm_options.h), and the option file beside the executable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/command_line.h"
#include "jvmlaunch/vm_options.h"

namespace zarvo {

// Option files may include each other; a file already being read is not read again inside
// itself, and nesting stops at this depth (files reached through different spellings of one
// path are caught here).
inline constexpr size_t kMaxIncludeDepth = 16;
// Option file lines are expanded within this capacity; a longer line is skipped whole.
inline constexpr size_t kOptionLineCapacity = 30000;

// One line: an include request ("-include-options <file>"), a class path directive, or an
// option (anything else, including "-classpath" without a blank). Relative include paths
// resolve against the directory of `baseFile`, or the executable's directory without one.
void AddOptionLine(OptionBuild& build, std::optional<std::u16string_view> baseFile,
                   std::u16string_view line);

// The tokens of a split option text, each one line, except that "-include-options" and the
// token after it form one include line. A trailing "-include-options" is an ordinary option.
void AddOptionTokens(OptionBuild& build, const ArgumentList& tokens);

// The lines of an option file: one option line per physical line, trimmed; empty lines and
// lines starting with '#' are skipped, and the text ends at a Ctrl-Z, as in a text-mode read.
// `path` is the base for the file's relative include paths (none: the executable's directory).
void ReadOptionFile(OptionBuild& build, std::optional<std::u16string_view> path,
                    std::string_view bytes);

// The option file beside the executable: "<name>.vmoptions" for "<name>.exe", then
// "<name>.exe.vmoptions", for each form of executablePaths. A null handle when none opens.
struct DefaultOptionFile {
  std::u16string path;
  OptionFile file;
};
DefaultOptionFile FindDefaultOptionFile(OptionSystem& system);

}  // namespace zarvo
