// Writes the Windows Installer package of a project beside its executable: the WiX source
// (App.wxs) always, and App.msi built from it with wixl where wixl is installed.
#pragma once

#include <filesystem>
#include <ostream>

#include "project/project.h"

namespace zpack {

// The custom actions every package carries, beside zpack in dist/ (tools/msi_actions).
inline constexpr const char* kMsiActionsDll = "zarvo-msi-actions.dll";

// Checks what the package needs before the executable is written (the files beside it, and
// `msiActions`, the zarvo-msi-actions.dll every package carries); false with the reason on `err`.
bool checkMsiInputs(const Project& project, const std::filesystem::path& executable,
                    const std::filesystem::path& msiActions, std::ostream& err);

// After the executable is written: the source, then the package. False with the reason on `err`.
bool writeMsi(const Project& project, const std::filesystem::path& executable,
              const std::filesystem::path& msiActions, std::ostream& out, std::ostream& err);

}  // namespace zpack
