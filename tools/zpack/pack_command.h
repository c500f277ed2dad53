// "zpack PROJECT.toml" packs a project into an executable (and, with [msi], its package);
// "zpack msi PROJECT.toml" packages an executable packed (and signed) before. Both report to the
// given streams and return the process exit code (0 or 1).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

namespace zpack {

struct PackRequest {
  std::filesystem::path project;
  std::optional<std::filesystem::path> output;  // -o, before the project's `output`
  std::optional<std::filesystem::path> stub;    // --stub, before the project's `stub`
  std::filesystem::path defaultStub;            // launcher.exe beside zpack itself
  std::filesystem::path defaultRuntimeJar;      // zarvo-runtime.jar beside zpack itself
  std::filesystem::path msiActions;             // zarvo-msi-actions.dll beside zpack itself
  bool withoutMsi = false;  // --no-msi: an [msi] section waits for a later "zpack msi"
};

int runPack(const PackRequest& request, std::ostream& out, std::ostream& err);

// The Windows Installer package of an executable packed before (and signed since): the project's
// [msi] with the executable named by -o, the project's `output` or its default.
int runMsi(const PackRequest& request, std::ostream& out, std::ostream& err);

}  // namespace zpack
