// Absolute and full paths, path lists, existence tests and narrow environment values (Windows
// shell). Every constructed path is bounded by kValueCapacity: a longer result is rejected
// (empty) and logged, never cut.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// A relative path resolved against the directory of `baseFile` (a file path) or, without one,
// against the executable's directory (its byte-widened narrow form when useNarrowBase is set);
// an absolute path is kept. Doubled backslashes are collapsed either way.
std::u16string MakeAbsolute(std::u16string_view path, bool useNarrowBase = false,
                            std::optional<std::u16string_view> baseFile = std::nullopt);
std::string MakeAbsoluteA(std::string_view path,
                          std::optional<std::string_view> baseFile = std::nullopt);

// MakeAbsolute against the executable's directory, then GetFullPathName ("." and ".."
// resolved), lower-cased (A-Z) unless keepCase, backslashes collapsed.
std::u16string GetFullPath(std::u16string_view path, bool useNarrowBase = false,
                           bool keepCase = false);
std::string GetFullPathA(std::string_view path, bool keepCase = false);

// Each non-empty entry of a ';'-separated list made absolute (MakeAbsoluteA), joined with ';'.
// `onEntry` sees each absolute entry as it is appended.
std::string ResolvePathListA(std::string_view list,
                             const std::function<void(std::string_view)>& onEntry = {});

// A drive root (X:\, X:\., X:\.\.) exists without a disk access; anything else exists when
// FindFileTime finds it, so "C:\dir\" (trailing separator) does not.
bool FileExists(const std::u16string& path);
bool FileExistsA(const std::string& path);

// Whether a file or directory of that name exists, or with wildcards, whether one matches; on a
// match its last-write time (a FILETIME as 64 bits) goes to *lastWrite. A name without wildcards
// is looked up by its attributes, without opening its directory.
bool FindFileTime(const std::u16string& path, uint64_t* lastWrite = nullptr);
bool FindFileTimeA(const std::string& path, uint64_t* lastWrite = nullptr);

// GetEnvironmentVariableA for a value of any length; nothing when the variable is not set.
std::optional<std::string> EnvironmentVariableA(const std::string& name);

}  // namespace zarvo
