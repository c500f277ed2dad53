// GUIDs made from names (RFC 4122 version 5, SHA-1): the same name in the same namespace gives
// the same GUID in every build. A package's components need this: Windows Installer counts a file
// as the same file across versions only while its component keeps its GUID, and an upgrade that
// removes the earlier version after installing the new one would otherwise delete the new files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zpack {

// The SHA-1 digest of `data`.
std::array<uint8_t, 20> sha1(std::string_view data);

// "{XXXXXXXX-XXXX-5XXX-YXXX-XXXXXXXXXXXX}" for `name` in the namespace `namespaceGuid` (a GUID in
// braces, as the upgrade code is written).
std::string guidFromName(std::string_view namespaceGuid, std::string_view name);

}  // namespace zpack
