// A runtime's `release` file (home\release, NAME="value" lines): the version it states, and the
// path reports give for a runtime image known by it alone. Read from disk by release_file_win.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

// The version a runtime's `release` file states (every JDK and runtime image since Java 9, and
// the JDKs of Java 8, have one): JAVA_VERSION="17.0.9". A pre-release part of
// JAVA_RUNTIME_VERSION ("21-ea+35-2513" gives "21-ea") is kept, so that an early-access build
// reads as one, as in its "-version" banner. Nothing without a JAVA_VERSION line.
std::optional<std::string> releaseFileVersion(std::string_view text);

// How reports name a runtime image that has no java executable: by the `release` file its
// version came from ("c:\jdk\release" for "c:\jdk\bin\java.exe").
std::string imageReleasePathOf(std::string_view javaExe);

}  // namespace zarvo
