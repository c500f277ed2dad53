/*
 * Builds the Windows Installer package of a packed executable from the project. filesBeside
 * gathers and checks what the package installs: the layout, ASCII names, and that every
 * configuration file is among them. describe turns the project into a PackageDescription, and
 * writeMsi writes its WiX source beside the executable; on Windows it stops there and prints the
 * WiX Toolset commands. Elsewhere buildWithWixl runs wixl and then msibuild, which amends the
 * tables wixl writes otherwise, working on a ".part" file that is renamed into place only when
 * every step succeeded. checkMsiInputs makes the same checks without writing anything.
 */
#include "msi/msi_package.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "block/text_codec.h"
#include "config/keys.h"
#include "file_io.h"
#include "msi/install_sequence.h"
#include "msi/msi_layout.h"
#include "msi/msi_source.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// posix_spawnp passes this environment on, so the tools see zpack's PATH and variables.
extern char** environ;
#endif

namespace zpack {

namespace fs = std::filesystem;

namespace {

std::string stemOf(const fs::path& executable) {
  return displayPath(executable.stem());
}

bool namesAreAscii(const fs::path& directory, const std::vector<std::string>& names,
                   std::ostream& err) {
  // Stops at the first non-ASCII name and reports only that one.
  for (const std::string& name : names) {
    if (!isAscii(name)) {
      err << "zpack: msi: " << displayPath(directory / pathFromUtf8(name)) << ": its name "
          << kAsciiOnly << "; rename it\n";
      return false;
    }
  }
  return true;
}

std::optional<std::vector<std::string>> filesBeside(const Project& project,
                                                    const fs::path& executable, std::ostream& err) {
  std::vector<std::string> errors;
  const std::string stem = stemOf(executable);
  const std::vector<LayoutSource> sources =
      layoutSources(project.block, *project.msi, stem, errors);
  // Every layout error is printed before giving up, not just the first.
  for (const std::string& e : errors) err << e << "\n";
  if (!errors.empty()) return std::nullopt;
  std::string error;
  // The executable has its own entry; an earlier package and its source are no part of it.
  auto files =
      layoutFiles(executable.parent_path(), sources,
                  {displayPath(executable.filename()), stem + ".msi", stem + ".wxs"}, error);
  if (!files) {
    err << error << "\n";
    return std::nullopt;
  }
  const fs::path directory = executable.parent_path();
  // The executable's own name is checked too, since the skip list keeps it out of files.
  if (!namesAreAscii(directory, {displayPath(executable.filename())}, err) ||
      !namesAreAscii(directory, *files, err)) {
    return std::nullopt;
  }
  // A configuration file is one the package installs: the setting only says how.
  bool configFilesKnown = true;
  const MsiSettings& msi = *project.msi;
  for (size_t i = 0; i < msi.configFiles.size(); ++i) {
    // Each configuration file must equal one of the relative paths layoutFiles produced; all that
    // do not are reported before failing.
    if (std::find(files->begin(), files->end(), msi.configFiles[i]) != files->end()) continue;
    err << msi.configFileOrigins[i] << ": "
        << displayPath(directory / pathFromUtf8(msi.configFiles[i]))
        << " is not one of the package's files; list it (or its directory) in msi.include\n";
    configFilesKnown = false;
  }
  if (!configFilesKnown) return std::nullopt;
  return files;
}

bool msiActionsPresent(const fs::path& msiActions, std::ostream& err) {
  std::error_code ec;
  // A failed query counts as missing.
  if (fs::is_regular_file(msiActions, ec)) return true;
  err << "zpack: msi: " << displayPath(msiActions)
      << " is missing: every package carries it; it is built with zpack.exe and launcher.exe "
         "(cmake --build --preset win64 puts it in dist/, beside zpack)\n";
  return false;
}

PackageDescription describe(const Project& project, const fs::path& executable,
                            const fs::path& msiActions, std::vector<std::string> files) {
  PackageDescription package;
  package.productName =
      project.product.name.empty() ? stemOf(executable) : utf16ToUtf8(project.product.name);
  package.manufacturer = utf16ToUtf8(project.product.manufacturer);
  const auto& v = project.product.version;
  package.version = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
  package.upgradeCode = project.msi->upgradeCode;
  package.productCode = newGuid();
  package.executable = displayPath(executable.filename());
  package.files = std::move(files);
  package.configFiles = project.msi->configFiles;
  package.startService = project.msi->startService;
  const auto name = project.block.records.find(zarvo::key::kServiceName);
  // Without a service name record, serviceName stays empty; the record's text is converted from
  // Latin-1.
  if (name != project.block.records.end()) package.serviceName = latin1ToUtf8(name->second);
  package.msiActions = displayPath(fs::absolute(msiActions));
  return package;
}

#ifndef _WIN32
// Runs `argv` in `directory` and waits for it; its output goes to ours. False with the reason in
// `error` when it cannot start or does not end with exit code 0.
bool runTool(const std::vector<std::string>& argv, const fs::path& directory, std::string& error) {
  std::vector<char*> pointers;
  // The cast only satisfies posix_spawnp's parameter type; the array must end with the null
  // pointer pushed next.
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child changes directory; zpack's own working directory stays as it was.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  pid_t pid = 0;
  const int started =
      posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno.
  if (started != 0) {
    error = argv[0] + ": " + std::strerror(started);
    return false;
  }
  int status = 0;
  // Waiting is retried when a signal interrupts it; any other failure is reported.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = argv[0] + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = argv[0] + " failed" +
            (WIFEXITED(status) ? " with exit code " + std::to_string(WEXITSTATUS(status)) : "");
    return false;
  }
  return true;
}

// wixl, then the mends of what wixl does not write as the source states. The two rollback
// actions: wixl writes them as actions that run at once. The removal of an earlier version: wixl
// knows no Schedule and places it by the order of the other actions; it must come after
// InstallExecute, once the new version is in and its service registered, so that a failure
// before leaves the earlier version installed. The configuration files' components:
// wixl ignores NeverOverwrite and Permanent. The refusal of an installation directory outside
// Program Files: wixl knows no error actions.
bool buildWithWixl(const fs::path& directory, const WixSource& source, const std::string& msi,
                   std::string& error) {
  const std::string building = msi + ".part";
  const std::string sourceFile = msi + ".wxs.part";
  std::error_code ec;
  // A ".part" left by an earlier failed build is removed before wixl writes a new one.
  fs::remove(directory / pathFromUtf8(building), ec);
  // msibuild edits the built file in place, running each query that follows a "-q" in turn.
  std::vector<std::string> mends = {
      "msibuild",
      building,
      "-q",
      "UPDATE CustomAction SET Type = " + std::to_string(kUndoInstallActionType) +
          " WHERE Action = '" + kUndoInstallAction + "'",
      "-q",
      "UPDATE CustomAction SET Type = " + std::to_string(kBringBackActionType) +
          " WHERE Action = '" + kBringBackAction + "'",
      "-q",
      "UPDATE InstallExecuteSequence SET Sequence = " +
          std::to_string(install_sequence::kRemoveExistingProducts) +
          " WHERE Action = 'RemoveExistingProducts'"};
  // Appended piece by piece: GCC 12 warns falsely about long chains of operator+ at -O3.
  std::string action = "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('";
  // The refusal is added as a new action with the refusal message as its target, and sequenced
  // under its condition at kRefuseInstallDir.
  action.append(kRefuseInstallDirAction).append("', 19, '', '");
  action.append(kRefuseInstallDirMessage).append("')");
  std::string sequence =
      "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES ('";
  sequence.append(kRefuseInstallDirAction).append("', '").append(kRefuseInstallDirCondition);
  sequence.append("', ").append(std::to_string(install_sequence::kRefuseInstallDir)).append(")");
  mends.insert(mends.end(), {"-q", action, "-q", sequence});
  for (const std::string& component : source.configComponents) {
    mends.insert(mends.end(), {"-q", "UPDATE Component SET Attributes = " +
                                         std::to_string(kConfigFileComponentAttributes) +
                                         " WHERE Component = '" + component + "'"});
  }
  // The steps short-circuit, so the first failure stops the rest and leaves its reason in error.
  const bool built =
      writeFileAtomically(directory / pathFromUtf8(sourceFile), source.text, error) &&
      runTool({"wixl", "--arch", "x64", "-o", building, sourceFile}, directory, error) &&
      runTool(mends, directory, error);
  // The temporary source is removed whether or not the build succeeded.
  fs::remove(directory / pathFromUtf8(sourceFile), ec);
  if (built) fs::rename(directory / pathFromUtf8(building), directory / pathFromUtf8(msi), ec);
  // Any failure removes the partial package, so an existing .msi is replaced only by a complete
  // one; a rename failure supplies the reason.
  if (!built || ec) {
    if (ec) error = msi + ": " + ec.message();
    fs::remove(directory / pathFromUtf8(building), ec);
    return false;
  }
  return true;
}
#endif

}  // namespace

bool checkMsiInputs(const Project& project, const fs::path& executable, const fs::path& msiActions,
                    std::ostream& err) {
  return msiActionsPresent(msiActions, err) && filesBeside(project, executable, err).has_value();
}

bool writeMsi(const Project& project, const fs::path& executable, const fs::path& msiActions,
              std::ostream& out, std::ostream& err) {
  // The same checks as checkMsiInputs, in the same order, before anything is written.
  if (!msiActionsPresent(msiActions, err)) return false;
  auto files = filesBeside(project, executable, err);
  if (!files) return false;
  const PackageDescription package = describe(project, executable, msiActions, std::move(*files));
  const fs::path directory =
      executable.parent_path().empty() ? fs::path(".") : executable.parent_path();
  const std::string stem = stemOf(executable);
  // Source and package take the executable's name: "out/app.exe" gives "out/app.wxs" and
  // "out/app.msi".
  const fs::path source = fs::path(executable).replace_extension(".wxs");
  const fs::path msi = fs::path(executable).replace_extension(".msi");
  std::string error;
  if (!writeFileAtomically(source, wixSource(package).text, error)) {
    err << "zpack: " << error << "\n";
    return false;
  }
  // The count includes the executable, which has its own entry and is not among package.files.
  const size_t count = package.files.size() + 1;
#ifdef _WIN32
  out << "zpack: wrote " << displayPath(source) << " (" << count
      << " files); build the package with the WiX Toolset 3 in that directory: candle -arch x64 "
      << stem << ".wxs && light -out " << stem << ".msi " << stem << ".wixobj (docs/msi.md)\n";
  return true;
#else
  // wixl takes the files it embeds by paths relative to its working directory.
  PackageDescription forWixl = package;
  // wixl resolves embedded files from its working directory, which runTool sets to the
  // executable's directory.
  forWixl.msiActions = displayPath(fs::relative(msiActions, directory));
  if (!buildWithWixl(directory, wixSource(forWixl, true), stem + ".msi", error)) {
    err << "zpack: msi: " << error << "\n";
    // The hint follows only errors of a tool that could not be started or waited on, whose
    // messages begin with its name: "wixl: No such file or directory" gets it, "wixl failed with
    // exit code 1" does not.
    if (error.rfind("wixl: ", 0) == 0 || error.rfind("msibuild: ", 0) == 0) {
      err << "zpack: (the package is built with wixl and msibuild of msitools: on Debian, "
             "apt-get install wixl msitools; "
          << stem
          << ".wxs is written and the WiX Toolset "
             "builds it on Windows, see docs/msi.md)\n";
    }
    return false;
  }
  out << "zpack: wrote " << displayPath(msi) << " (" << package.productName << " "
      << package.version << ", " << count << " files, product code " << package.productCode
      << ", upgrade code " << package.upgradeCode << ") and its source " << stem << ".wxs\n";
  return true;
#endif
}

}  // namespace zpack
