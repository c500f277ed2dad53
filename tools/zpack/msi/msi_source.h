// The WiX source of the Windows Installer package: the executable and the files beside it under
// Program Files\<product>, and custom actions that run the executable's own service commands
// (docs/msi.md says why). wixl builds it on Linux, the WiX Toolset on Windows. Where each action
// runs: install_sequence.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zpack {

struct PackageDescription {
  std::string productName;         // UTF-8; also the directory under Program Files
  std::string manufacturer;        // UTF-8
  std::string version;             // "1.2.3"
  std::string upgradeCode;         // "{...}"
  std::string productCode;         // "{...}", new for every package
  std::string executable;          // the executable's file name
  std::vector<std::string> files;  // beside it, '/' separated, sorted
  // Of `files`, those the customer edits: installed only when absent, never overwritten, kept.
  std::vector<std::string> configFiles;
  bool startService = true;
  std::string serviceName;  // UTF-8, as [service] names it
  std::string msiActions;   // the path of zarvo-msi-actions.dll, which the package carries
};

// wixl stores a package's texts without a code page, so that Windows Installer would read other
// letters than ASCII in the machine's own code page: zpack refuses them in what the package
// carries (the product's name and manufacturer, file names).
inline constexpr const char* kAsciiOnly =
    "holds letters beyond ASCII, which a package built with wixl cannot carry: Windows "
    "Installer would show them garbled";
bool isAscii(std::u16string_view text);
bool isAscii(std::string_view text);

// A new random GUID, "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}".
std::string newGuid();

// The custom actions whose type wixl does not write as the source states (msi_package.cpp
// mends them): the one that undoes the service registration when a later step of the install
// fails runs only then, in the elevated part of the install.
inline constexpr const char* kUndoInstallAction = "UndoInstallService";
inline constexpr int kUndoInstallActionType =
    18        // run an executable installed by the package
    | 0x40    // its exit code is ignored: nothing more can be undone on failure
    | 0x100   // rollback
    | 0x400   // deferred, in the install script
    | 0x800;  // as LocalSystem, not as the user

// The actions that keep the installed version whole until an upgrade or an uninstall has
// succeeded, functions of zarvo-msi-actions.dll (tools/msi_actions). Each reads its data from
// the property of its own name, which the action of the same name with kActionDataSuffix sets.
// wixl writes the rollback one as an action that runs at once; msi_package.cpp mends it.
inline constexpr const char* kMsiActionsBinary = "ZarvoMsiActions";
inline constexpr const char* kSetAsideAction = "SetInstalledVersionAside";
inline constexpr const char* kBringBackAction = "BringInstalledVersionBack";
inline constexpr const char* kEndUpgradeAction = "EndUpgrade";
inline constexpr const char* kEndRemovalAction = "EndRemoval";
inline constexpr const char* kActionDataSuffix = "Data";
// An install that replaces an earlier version, and an uninstall that is not part of one (the
// removal of the earlier version by a newer one leaves the service and files to the newer one).
inline constexpr const char* kUpgradeCondition = "WIX_UPGRADE_DETECTED";
inline constexpr const char* kRemovalCondition = "REMOVE=\"ALL\" AND NOT UPGRADINGPRODUCTCODE";
inline constexpr const char* kUpgradeOrRemovalCondition =
    "WIX_UPGRADE_DETECTED OR (REMOVE=\"ALL\" AND NOT UPGRADINGPRODUCTCODE)";

inline constexpr int kBringBackActionType = 1         // a function of a DLL in the Binary table
                                            | 0x40    // its result is ignored: a rollback goes on
                                            | 0x100   // rollback
                                            | 0x400   // deferred, in the install script
                                            | 0x800;  // as LocalSystem, not as the user

// The data of those actions, the record of the installed version they read
// (tools/msi_actions/installed_version_record.h): the installation directory as Windows Installer
// formats it, the service, the executable (the first of the files too) and every other file,
// escaped for Windows Installer's formatting.
std::string earlierVersionData(const PackageDescription& package);

// The GUID of the component that installs `path` ('/' separated, relative to the installation
// directory): the same for the same path in every version of the product.
std::string componentGuid(std::string_view upgradeCode, std::string_view path);

// The action that refuses an installation directory outside Program Files, and its condition: a
// service runs with its account's rights (LocalSystem's, usually), so whoever can change its
// files runs code with them, and outside Program Files ordinary users often can (Authenticated
// Users may modify what is made at the root of C:\). wixl knows no error actions: msi_package.cpp
// adds it to the package; neither text holds a single quote, which its SQL cannot write.
inline constexpr const char* kRefuseInstallDirAction = "RefuseInstallDir";
inline constexpr const char* kRefuseInstallDirCondition =
    "NOT Installed AND (NOT (INSTALLDIR ~<< ProgramFiles64Folder) OR INSTALLDIR >< \"..\")";
inline constexpr const char* kRefuseInstallDirMessage =
    "[ProductName] runs as a Windows service, with the rights of its account: it must be "
    "installed below [ProgramFiles64Folder], where only administrators can change its files, "
    "not in [INSTALLDIR].";

// A configuration file's component: 64-bit, permanent (kept at uninstall, so that a major upgrade,
// which removes the earlier version first, keeps it too) and never overwritten when its file
// exists. wixl ignores the source's NeverOverwrite and Permanent; msi_package.cpp writes them.
inline constexpr int kConfigFileComponentAttributes = 0x100 | 0x10 | 0x80;

// The WiX source, and for the package wixl builds, the configuration files' component ids whose
// attributes it must mend.
struct WixSource {
  std::string text;
  std::vector<std::string> configComponents;
};

// `forWixl`: the source wixl builds from, without the attributes it does not know (it would warn
// of each); the one written beside the package states them, for the WiX Toolset.
WixSource wixSource(const PackageDescription& package, bool forWixl = false);

}  // namespace zpack
