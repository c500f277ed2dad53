// The record the package's custom actions read: what they need to know of the installed version.
// zpack writes it into the package as the actions' data, narrow, with Windows Installer's
// formatting still to apply ("[INSTALLDIR]"); zarvo-msi-actions.dll reads it wide, formatted.
// This one definition serves both, so the two cannot drift apart.
//
//   installDir|serviceName|executable|start|file|file...
//
// `start` is "1" when the package starts its service at the end of an install, "0" otherwise;
// each file is relative to installDir, with backslashes. '|' is never part of a Windows path, and
// zpack refuses a service name that holds it. No Win32 here: the host tests cover it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarvo::msi {

template <class Char>
struct InstalledVersionRecord {
  std::basic_string<Char> installDir;  // read back with a trailing backslash
  std::basic_string<Char> serviceName;
  std::basic_string<Char> executable;  // its file name, in installDir
  bool startService = false;
  std::vector<std::basic_string<Char>> files;
  bool operator==(const InstalledVersionRecord&) const = default;
};

inline constexpr char kInstalledVersionSeparator = '|';

// The fields joined in their order. No field may hold the separator.
std::string WriteInstalledVersion(const InstalledVersionRecord<char>& record);
std::wstring WriteInstalledVersion(const InstalledVersionRecord<wchar_t>& record);

// False when one of the first four fields is missing or one of the first three is empty. Empty
// file fields are dropped.
bool ParseInstalledVersion(std::string_view text, InstalledVersionRecord<char>& out);
bool ParseInstalledVersion(std::wstring_view text, InstalledVersionRecord<wchar_t>& out);

}  // namespace zarvo::msi
