/*
 * Decides where to look for a Java runtime and in what order, leaving every file, environment,
 * registry and library question to a SearchSystem so that the order runs against any
 * implementation of it. runSearch tries the preferred location file, then each entry of the parsed
 * sequence, the installer location file, a lenient second pass over directory entries, earlier
 * installations and finally the fall-back variables; the first location whose checks pass and
 * whose library loads ends it. Every accepted location is written into the one SearchResult, so a
 * failed search still holds the last one worth reporting. The remaining helpers build registry key
 * names and paths and choose among located runtimes.
 */
#include "jvmsearch/search_sequence.h"

#include <algorithm>
#include <utility>

#include "base/format.h"
#include "diag/log.h"
#include "jvmsearch/java_exe_check.h"
#include "jvmsearch/release_file.h"
#include "jvmsearch/search_observer.h"
#include "jvmsearch/version.h"
#include "paths/path_text.h"

namespace zarvo {

// Splits on ';' into a leading letter and the rest; empty pieces are dropped, so "A..\jre;;E"
// gives {'A', "..\jre"} and {'E', ""}, and a trailing ';' adds nothing.
std::vector<SearchEntry> parseSearchSequence(std::string_view sequence) {
  std::vector<SearchEntry> entries;
  while (!sequence.empty()) {
    const size_t end = sequence.find(';');
    const std::string_view piece = sequence.substr(0, end);
    if (!piece.empty()) entries.push_back({piece[0], std::string(piece.substr(1))});
    if (end == std::string_view::npos) break;
    sequence.remove_prefix(end + 1);
  }
  return entries;
}

// A drive form ("c:\jdk") or a UNC prefix ("\\server") counts as absolute; a value shorter than
// two characters never does.
bool isAbsoluteLocation(std::string_view value) {
  return value.size() >= 2 && (value[1] == ':' || (value[0] == '\\' && value[1] == '\\'));
}

// Joins the executable's, system and Windows directories, then each PATH entry, with ';'; empty
// directories are skipped, one pair of surrounding quotes is removed from a PATH entry, and
// entries IsRelativePathA takes as relative are left out.
std::string javaSearchPath(std::string_view exeDirectory, std::string_view systemDirectory,
                           std::string_view windowsDirectory, std::string_view pathValue) {
  std::string list;
  const auto add = [&list](std::string_view directory) {
    if (directory.empty()) return;
    if (!list.empty()) list += ';';
    list += directory;
  };
  add(exeDirectory);
  add(systemDirectory);
  add(windowsDirectory);
  while (!pathValue.empty()) {
    // A missing ';' (npos) becomes the size, so the last entry runs to the end.
    const size_t end = std::min(pathValue.find(';'), pathValue.size());
    std::string_view entry = pathValue.substr(0, end);
    // Past the separator, or to the end when there was none, where end + 1 would exceed the size.
    pathValue.remove_prefix(std::min(end + 1, pathValue.size()));
    // A lone '"' is shorter than two characters and is kept as it is.
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
      entry = entry.substr(1, entry.size() - 2);
    }
    if (!IsRelativePathA(entry)) add(entry);
  }
  return list;
}

namespace {

// The letters tryEntry checks as directories; only these get the lenient second pass.
bool isDirectoryLetter(char letter) {
  return letter == 'A' || letter == 'B' || letter == 'R';
}

// A runtime image without a java executable is named as its candidate line named it.
std::string reportedPath(SearchSystem& system, const std::string& javaExe) {
  // Given "c:\jdk\bin\java.exe" with no such file, the report names "c:\jdk\release"; a path with
  // no home, or an executable that exists, is named unchanged.
  if (runtimeHomeOf(javaExe).empty() || system.fileExists(javaExe)) return javaExe;
  return imageReleasePathOf(javaExe);
}

// Records a location that passed its checks and tries its library. The record stays even when
// the load fails, so that a failed search can name the last location worth reporting.
bool accept(SearchSystem& system, SearchResult& result, FoundRuntime found, LocationKind kind,
            std::optional<std::string> locationText) {
  // Recorded before the load, so a library that does not load still leaves this location in the
  // result.
  result.runtime = std::move(found);
  result.kind = kind;
  // A registry find passes no text, leaving the text of an earlier accepted location in place.
  if (locationText) result.locationText = std::move(*locationText);
  result.module = system.loadJvmLibrary(result.runtime.javaExe);
  const Verdict verdict = result.module != nullptr ? Verdict::Loaded : Verdict::NoLibrary;
  // A start whose library loaded tells nobody: it asks the file system nothing for the name.
  if (verdict == Verdict::NoLibrary || InstalledSearchObserver() != nullptr) {
    observeCandidate(reportedPath(system, result.runtime.javaExe), result.runtime.version, verdict);
  }
  return result.module != nullptr;
}

// A registered runtime whose library does not load is excluded and the registry asked again;
// the list's limit bounds the retries when every registered runtime is broken.
template <class Search>
bool tryRegistered(SearchSystem& system, SearchResult& result, Search search) {
  // Each call asks the registry afresh; a runtime whose library fails is added to the non-working
  // list, and addNonWorkingJava returning false ends the retries.
  for (auto registered = search(); registered; registered = search()) {
    // The found runtime is moved into accept, so its path is kept first for the exclusion list.
    const std::string javaExe = registered->javaExe;
    if (accept(system, result, std::move(*registered), LocationKind::Registry, std::nullopt)) {
      return true;
    }
    if (!system.addNonWorkingJava(javaExe)) break;
  }
  return false;
}

// Expands variables in the value, then dispatches on the letter: A, B and R are directories, E a
// variable name, S the search path (the value is only reported), Y and V registry searches; any
// other letter fails without a check.
bool tryEntry(SearchSystem& system, SearchResult& result, const SearchEntry& entry) {
  const std::string value = system.expandVariables(entry.value);
  DebugLog("Testing location %S (type %c)", value, entry.letter);
  observeLocation([&] { return describeEntry(entry.letter, value); });
  FoundRuntime found;
  switch (entry.letter) {
    case 'A':
    case 'B':
    case 'R':
      // Early-access builds are refused here; only a passing check goes on to load the library.
      return system.checkLocation(value, false, found) &&
             accept(system, result, std::move(found), LocationKind::Directory, value);
    case 'E':
      return system.checkEnvironmentLocation(value, found) &&
             accept(system, result, std::move(found), LocationKind::EnvironmentVariable, value);
    case 'S':
      return system.checkSearchPathLocation(found) &&
             accept(system, result, std::move(found), LocationKind::SearchPath, value);
    case 'Y':
      return tryRegistered(system, result, [&] { return system.searchRegistryRuntimes(); });
    case 'V':
      return tryRegistered(system, result, [&] { return system.searchVendorRuntimes(); });
    default:
      return false;
  }
}

// Reads a one-line location file; the preferred file is the one that allows early-access builds,
// and that flag also picks its log and report wording.
bool tryLocationFile(SearchSystem& system, SearchResult& result, const char* fileName,
                     bool earlyAccessAllowed) {
  const bool preferred = earlyAccessAllowed;
  const auto line = system.readLocationFile(fileName);
  if (!line) return false;
  DebugLog(preferred ? "Has preferred location %S" : "Has installer location %S", *line);
  observeLocation([&] {
    return FormatW(
        preferred ? u"preferred location %S (from %S)" : u"installer location %S (from %S)", *line,
        fileName);
  });
  FoundRuntime found;
  // A missing file, or a line whose directory fails its checks, falls through to the next step of
  // the search.
  if (!system.checkLocation(*line, earlyAccessAllowed, found)) return false;
  DebugLog(preferred ? "Using preferred location" : "Using installer location");
  return accept(system, result, std::move(found), LocationKind::Directory, *line);
}

// The lenient pass: the application's own runtime (and relative A/R homes) is used whatever
// its version says, as long as its java executable exists. Only an executable that this very
// location produced counts: a home without one is skipped, never confused with an earlier one.
bool tryRelativeEntry(SearchSystem& system, SearchResult& result, const SearchEntry& entry) {
  // Only directory letters qualify: A and R only when relative, B absolute or not.
  if (!isDirectoryLetter(entry.letter)) return false;
  if (entry.letter != 'B' && isAbsoluteLocation(entry.value)) return false;
  DebugLog("Testing relative location %S", entry.value);
  observeLocation([&] {
    return FormatW(
        "second look at %s: taken if its java.exe (or a runtime image's release file) exists, "
        "whatever its version",
        describeEntry(entry.letter, entry.value));
  });
  FoundRuntime found;
  // The check's verdict is ignored, with early access allowed: only what it filled into found
  // matters.
  system.checkLocation(entry.value, true, found);
  // A runtime image has no java executable: a version learnt without one came from its release
  // file beside its JVM library.
  const bool present =
      !found.javaExe.empty() && (system.fileExists(found.javaExe) || !found.version.empty());
  if (!present) return false;
  DebugLog("%S exists", found.javaExe);
  return accept(system, result, std::move(found), LocationKind::Directory, entry.value);
}

}  // namespace

SearchResult runSearch(SearchSystem& system, std::string_view sequence) {
  SearchResult result;
  // The preferred file comes before the configured sequence and alone allows early-access builds.
  if (tryLocationFile(system, result, kPreferredLocationFile, true)) return result;

  // Split before anything is tested: a check may change what expansion would produce later.
  const std::vector<SearchEntry> entries = parseSearchSequence(sequence);
  for (const SearchEntry& entry : entries) {
    if (tryEntry(system, result, entry)) return result;
  }

  // The installer's location is tried only after every configured entry failed its checks or its
  // load.
  if (tryLocationFile(system, result, kInstallerLocationFile, false)) return result;

  // Second pass over the same parsed entries, dropping the version checks.
  for (const SearchEntry& entry : entries) {
    if (tryRelativeEntry(system, result, entry)) return result;
  }

  // User installations before machine ones; a found runtime that fails to load lets the next scope
  // be tried.
  for (const bool machine : {false, true}) {
    observeLocation([machine] {
      return std::u16string(machine ? u"earlier installations of this application (machine)"
                                    : u"earlier installations of this application (user)");
    });
    auto found = system.searchInstallations(machine);
    if (!found) continue;
    DebugLog(machine ? "found JRE from previous installation (machine) %S"
                     : "found JRE from previous installation (user) %S",
             found->javaExe);
    if (accept(system, result, std::move(*found), LocationKind::Registry, std::nullopt)) {
      return result;
    }
  }
  DebugLog("Search sequence finished");

  // Last resort: each fall-back home variable, named in reports by the variable itself.
  for (const char* name : kFallbackHomeVariables) {
    observeLocation([name] { return FormatW("fall-back environment variable %S", name); });
    FoundRuntime found;
    if (system.checkEnvironmentLocation(name, found) &&
        accept(system, result, std::move(found), LocationKind::EnvironmentVariable,
               std::string(name))) {
      return result;
    }
  }
  // Nothing loaded: result holds the last accepted location, or its defaults when none passed a
  // check.
  return result;
}

// For the current and the older JavaSoft key names: the JDK tree (with the JRE tree beside it
// unless a JDK is required), the JRE tree alone unless a JDK is required, then the JDK tree on its
// own; so 4 steps with requireJdk and 6 without.
std::vector<JavaSoftStep> javaSoftSteps(bool requireJdk) {
  const std::string jdk = "SOFTWARE\\JavaSoft\\JDK";
  const std::string jre = "SOFTWARE\\JavaSoft\\JRE";
  const std::string oldJdk = "SOFTWARE\\JavaSoft\\Java Development Kit";
  const std::string oldJre = "SOFTWARE\\JavaSoft\\Java Runtime Environment";
  std::vector<JavaSoftStep> steps;
  for (const auto& [jdkTree, jreTree] : {std::pair{jdk, jre}, std::pair{oldJdk, oldJre}}) {
    steps.push_back({true, jdkTree, requireJdk ? std::string() : jreTree});
    if (!requireJdk) steps.push_back({false, jreTree, {}});
    steps.push_back({false, jdkTree, {}});
  }
  return steps;
}

// The JDK tree's version wins when isNewerVersion ranks it above the JRE's; otherwise the JRE key,
// or nothing when no JRE version is given.
std::optional<std::string> currentVersionKey(const JavaSoftStep& step, std::string_view jdkVersion,
                                             std::string_view jreVersion) {
  if (isNewerVersion(jdkVersion, jreVersion)) return step.tree + "\\" + std::string(jdkVersion);
  if (jreVersion.empty()) return std::nullopt;
  return step.jreTree + "\\" + std::string(jreVersion);
}

// Only turns '/' into '\', so "c:/jdk/bin/java.exe" becomes "c:\jdk\bin\java.exe".
std::string locatedJavaExe(std::string_view keyName) {
  std::string path(keyName);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// With allAdmitted false, only paths containing kOwnRuntimeMarker pass.
bool isLocatedAdmitted(std::string_view javaExe, bool allAdmitted) {
  return allAdmitted || javaExe.find(kOwnRuntimeMarker) != std::string_view::npos;
}

// Either may be absent; with both present the challenger replaces held only when isNewerVersion
// ranks it newer, otherwise the held one stays.
std::optional<FoundRuntime> preferNewer(std::optional<FoundRuntime> challenger,
                                        std::optional<FoundRuntime> held) {
  if (!challenger) return held;
  if (!held) return challenger;
  return isNewerVersion(challenger->version, held->version) ? challenger : held;
}

// Reuses the sequence parser, which splits off each piece's first character; joining letter and
// value restores it, so "c:\app" gives "c:\app\jre" and empty pieces give no home.
std::vector<std::string> installationHomes(std::string_view list) {
  std::vector<std::string> homes;
  for (const SearchEntry& piece : parseSearchSequence(list)) {
    homes.push_back(piece.letter + piece.value + "\\jre");
  }
  return homes;
}

}  // namespace zarvo
