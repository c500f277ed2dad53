// Code-page conversions of paths and the narrow forms of the path text rules (Windows shell).
// Narrow paths are bytes in the file-API code page, converted with FileApiCodePage at each
// conversion, since a program may switch between the ANSI and OEM code pages at any time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// CP_ACP while the file APIs are ANSI, CP_OEMCP after SetFileApisToOEM.
uint32_t FileApiCodePage();

// A narrow form of a wide path that the narrow file functions open as the same file: the path
// itself when the file-API code page holds every character, else its short (8.3) form. Nothing
// when neither works (the file does not exist, or its volume keeps no short names).
std::optional<std::string> LosslessNarrowPath(const std::u16string& path);

// Narrow (file-API code page) to wide. Sets *failed when the bytes are not valid in the code
// page; the result is empty then.
std::u16string NarrowToWide(std::string_view narrow, bool* failed = nullptr);

// Wide to narrow in the file-API code page without best-fit mapping (which could turn a
// look-alike such as U+FF02 into a real quote). Sets *lossy when a character had no exact
// counterpart and became '?', or when the conversion failed (the result is empty then).
std::string WideToNarrow(std::u16string_view wide, bool* lossy = nullptr);

// CollapseBackslashes for narrow text. The collapse runs on the wide form, because in a
// double-byte code page a trail byte can equal '\'; the text changes only when it converts back
// without loss.
void CollapseBackslashesA(std::string& path);
// Lower-cases A-Z, with the same wide round trip and for the same reason.
void LowerCasePathA(std::string& path);

}  // namespace zarvo
