/*
 * Tests how SearchReport turns the calls of a Java search (a location, its candidates with
 * verdicts, then finish) into a report text. The text opens with the version bounds, puts each
 * location on its own line with its candidates indented beneath it, and ends with the runtime to
 * load or the reason a start would fail. describeEntry, which gives each search-sequence letter
 * its location line, is checked last.
 */
#include "find_java/search_report.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace zarvo {
namespace {

// Every SearchReport below is given this to widen narrow text; it only forwards to widenBytes.
std::u16string widen(std::string_view narrow) {
  return widenBytes(narrow);
}

// The typical failure and its repair in one report: a bundled runtime too old, a variable
// naming a directory that is gone, then the vendor's runtime that is taken.
TEST(SearchReport, EveryLocationWithItsReasonsThenTheRuntime) {
  // An empty maximum version shows as 'none' in the header line checked below.
  SearchReport report(widen, "11", "");
  report.location(u"bundled runtime .\\jre");
  report.candidate("c:\\app\\jre\\bin\\java.exe", "1.8.0_392", Verdict::OutOfBounds);
  report.location(u"environment variable APP_JAVA");
  report.candidate("c:\\gone\\bin\\java.exe", "", Verdict::NotFound);
  // A location followed straight away by another location gets the line 'nothing found there' in
  // the report.
  report.location(u"registry (JavaSoft keys and located runtimes)");
  report.location(u"runtimes registered by vendors' installers");
  report.candidate("c:\\old", "", Verdict::MissingDirectory);
  report.candidate("c:\\temurin\\bin\\java.exe", "21.0.1", Verdict::Fits);
  report.candidate("c:\\temurin\\bin\\java.exe", "21.0.1", Verdict::Loaded);
  // The false means no missing-entry line follows; the closing line repeats the taken runtime's
  // path and version.
  report.finish(FoundRuntime{"c:\\temurin\\bin\\java.exe", "21.0.1"}, false);
  EXPECT_EQ(toUtf8(report.text()),
            "Java search: minimum version 11, maximum version none\n"
            "bundled runtime .\\jre\n"
            "    c:\\app\\jre\\bin\\java.exe, version 1.8.0_392: refused: outside the version "
            "bounds\n"
            "environment variable APP_JAVA\n"
            "    c:\\gone\\bin\\java.exe: refused: no java executable there\n"
            "registry (JavaSoft keys and located runtimes)\n"
            "    nothing found there\n"
            "runtimes registered by vendors' installers\n"
            "    c:\\old: refused: the directory does not exist\n"
            "    c:\\temurin\\bin\\java.exe, version 21.0.1: acceptable\n"
            "    c:\\temurin\\bin\\java.exe, version 21.0.1: taken: its JVM library loads\n"
            "Runtime to load: c:\\temurin\\bin\\java.exe (version 21.0.1)\n");
}

// The runtime to load is named as its taken line named it: a runtime image by its release file.
TEST(SearchReport, NamesTheRuntimeAsItsTakenLineDid) {
  SearchReport report(widen, "1.8", "");
  report.location(u"bundled runtime .\\jre");
  report.candidate("c:\\app\\jre\\release", "1.8.0", Verdict::Fits);
  report.candidate("c:\\app\\jre\\release", "1.8.0", Verdict::Loaded);
  // finish is given the java.exe path, yet the closing line uses the release-file path that the
  // candidate lines used.
  report.finish(FoundRuntime{"c:\\app\\jre\\bin\\java.exe", "1.8.0"}, false);
  const std::string text = toUtf8(report.text());
  EXPECT_TRUE(text.ends_with("Runtime to load: c:\\app\\jre\\release (version 1.8.0)\n")) << text;
}

TEST(SearchReport, EndsWithTheFailure) {
  const struct {
    const char* what;
    std::optional<FoundRuntime> taken;
    bool missingEntry;
    std::string wantEnd;
  } cases[] = {
      {"nothing", std::nullopt, false,
       "fall-back environment variable ZARVO_JAVA_HOME\n    nothing found there\n"
       "No Java runtime found: a start would end with an error.\n"},
      {"no JNI entry", FoundRuntime{"c:\\j\\bin\\java.exe", "17"}, true,
       "Runtime to load: c:\\j\\bin\\java.exe (version 17)\n"
       "Its jvm.dll does not export JNI_CreateJavaVM: a start would end with an error.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SearchReport report(widen, "1.8", "17");
    report.location(u"fall-back environment variable ZARVO_JAVA_HOME");
    // With nothing taken the report ends on the no-runtime line; with a taken runtime and
    // missingEntry true, the JNI_CreateJavaVM line comes after the runtime line.
    report.finish(c.taken, c.missingEntry);
    const std::string text = toUtf8(report.text());
    // rfind at position 0 checks that the header starts the text; a non-empty maximum, 17 here, is
    // shown as given.
    EXPECT_EQ(text.rfind("Java search: minimum version 1.8, maximum version 17\n", 0), 0u);
    ASSERT_GE(text.size(), c.wantEnd.size());
    EXPECT_EQ(text.substr(text.size() - c.wantEnd.size()), c.wantEnd) << text;
  }
}

TEST(SearchReport, EntriesAreNamedByWhatTheyLookAt) {
  const struct {
    char letter;
    std::string_view value;
    std::u16string want;
  } cases[] = {
      {'B', ".\\jre", u"bundled runtime .\\jre"},
      {'A', "c:\\java", u"directory c:\\java"},
      {'R', "rt", u"directory rt"},
      {'E', "JAVA_HOME", u"environment variable JAVA_HOME"},
      {'S', "", u"java.exe on the search path"},
      {'Y', "", u"registry (JavaSoft keys and located runtimes)"},
      {'V', "", u"runtimes registered by vendors' installers"},
      {'b', "x", u"entry of unknown type 'b' (skipped)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    // A and R both read as a directory, and S, Y and V ignore their value; any other letter, lower
    // case included, is reported as skipped, with the letter quoted.
    EXPECT_EQ(describeEntry(c.letter, c.value), c.want);
  }
}

}  // namespace
}  // namespace zarvo
