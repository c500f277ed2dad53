// What an upgrade or an uninstall does with the installed version before it changes a file, and
// what a rollback does to bring that version back. Windows Installer restores the files it
// replaced or removed only on Windows and brings back no service at all; under Wine's msiexec a
// rollback deletes the files. So the package keeps its own copy.
//
// Set aside: the service is stopped (a running executable cannot be replaced), whether it ran is
// noted, and every file of the package that exists is copied to
// "<installation directory>\rollback-copy.tmp\". Brought back: the files are copied back, the
// installed executable registers its service again ("/install" keeps an entry that is as it
// should be), and the service starts again if it ran. At the end of an upgrade, once the earlier
// version is removed: the new version's service is registered and started again if that removal
// took or stopped it (packages of earlier zpack versions remove the service at every uninstall,
// and Wine's msiexec does not tell a removal for an upgrade from any other), and the copy goes.
// At the end of an uninstall the copy goes, and the installation directory if it is empty then.
#pragma once

#include <functional>
#include <string>

#include "installed_version_record.h"

namespace zarvo::msi {

// What the actions work on, as they read it from their data: wide, with Windows Installer's
// formatting applied (the installation directory a path).
using InstalledVersion = InstalledVersionRecord<wchar_t>;

// Lines for the installation log.
using Log = std::function<void(const std::wstring&)>;

// Each returns false, after logging why, when the step could not be done.
bool SetInstalledVersionAside(const InstalledVersion& installed, const Log& log);
bool BringInstalledVersionBack(const InstalledVersion& installed, const Log& log);
bool EndUpgrade(const InstalledVersion& installed, const Log& log);
bool EndRemoval(const InstalledVersion& installed, const Log& log);

}  // namespace zarvo::msi
