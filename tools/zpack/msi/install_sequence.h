// Where the package's own steps run in InstallExecuteSequence: every number in this one table, in
// the order they run, each with what it orders. Windows Installer's standard actions around
// them, as wixl places them: CostFinalize 1000, InstallValidate 1400, InstallInitialize 1500
// (the install script begins), RemoveFiles 3500, InstallFiles 4000, InstallFinalize 6600.
//
// At an upgrade or an uninstall the installed version's service is stopped and its files copied
// aside before any file is replaced or removed (a running executable cannot be), with the action
// that brings them back armed before. The registration comes after the files, its undo after it,
// so that the undo is armed only when the registration succeeded: a failed one changed nothing,
// and a service of that name that belongs to another program must stay. The earlier version is
// removed only once everything else succeeded (after InstallExecute), and its removal leaves the
// service alone (UPGRADINGPRODUCTCODE) since the new version has taken it.
#pragma once

namespace zpack::install_sequence {

// Right after CostFinalize, before anything changes: an installation directory outside Program
// Files is refused.
inline constexpr int kRefuseInstallDir = 1001;
// After InstallValidate, before the script: the data of each action of zarvo-msi-actions.dll, one
// after the other from here (1410, 1411, ...).
inline constexpr int kActionData = 1410;
// In the script, before RemoveFiles: the rollback that brings the installed version back is
// armed, then the installed version is set aside (its service stopped, its files copied).
inline constexpr int kBringBackInstalledVersion = 1890;
inline constexpr int kSetInstalledVersionAside = 1891;
// An uninstall removes the service before its files.
inline constexpr int kUninstallService = 1950;
// After InstallFiles: the executable registers the service, the undo of that is armed, and the
// service starts.
inline constexpr int kInstallService = 5850;
inline constexpr int kUndoInstallService = 5860;
inline constexpr int kStartService = 5900;
// The script runs up to here: what follows happens once everything above has succeeded.
inline constexpr int kInstallExecute = 6500;
// The earlier version's removal. wixl places it by the order of the other actions, which would
// be before the new version is in; msi_package.cpp moves it here.
inline constexpr int kRemoveExistingProducts = 6510;
// After that removal, the new version's registration as a product, one step after the other from
// here (6520, 6521, ...): Wine's msiexec deletes a product's whole upgrade code key when it
// removes the product, the new version's entry in it too, and a later upgrade or downgrade would
// then not find it.
inline constexpr int kProductRegistration = 6520;
inline constexpr const char* kProductRegistrationSteps[] = {"RegisterUser", "RegisterProduct",
                                                            "PublishFeatures", "PublishProduct"};
// After the registration: the end of an upgrade (the new service made sure of, the copy of the
// earlier version dropped), and of an uninstall (the copy dropped).
inline constexpr int kEndUpgrade = 6530;
inline constexpr int kEndRemoval = 6531;

}  // namespace zpack::install_sequence
