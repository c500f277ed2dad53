// What an upgrade does with the earlier version before it installs a file, and what a failed
// upgrade does to bring it back. Windows Installer restores the files it replaced only on
// Windows and brings back no service state at all; under Wine's msiexec a rollback deletes the
// earlier version's files. So the package keeps its own copy.
//
// Set aside: the service is stopped (a running executable cannot be replaced), whether it ran is
// noted, and every file the new version installs that exists already is copied to
// "<installation directory>\earlier-version.tmp\". Brought back: those files are copied back,
// the earlier executable registers its service again ("/install" keeps an entry that is as it
// should be), and the service starts again if it ran. Ended: once the new version is in and the
// earlier one removed, the new version's service is registered again if that removal took it
// (packages of earlier zpack versions remove the service at every uninstall, and Wine's msiexec
// does not tell a removal for an upgrade from any other), and the copy goes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zarvo::msi {

struct EarlierVersion {
  std::wstring installDir;  // with a trailing backslash
  std::wstring serviceName;
  std::wstring executable;          // its file name, in installDir
  bool startService = false;        // the new version starts its service at the end
  std::vector<std::wstring> files;  // of the new version, relative to installDir
};

// Reads "installDir|serviceName|executable|start|file|file...", `start` "1" or "0" ('|' is never
// part of a Windows path).
// False when a field is missing.
bool ParseEarlierVersion(const std::wstring& data, EarlierVersion& out);

// Lines for the installation log.
using Log = std::function<void(const std::wstring&)>;

// Each returns false, after logging why, when the step could not be done.
bool SetEarlierVersionAside(const EarlierVersion& earlier, const Log& log);
bool BringEarlierVersionBack(const EarlierVersion& earlier, const Log& log);
bool EndUpgrade(const EarlierVersion& earlier, const Log& log);

}  // namespace zarvo::msi
