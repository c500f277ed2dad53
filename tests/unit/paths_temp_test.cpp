/*
 * Checks the names the launcher builds for its temporary probes, files and directories, and the
 * bits and pseudo-random values those names are built from. It also walks the search for a usable
 * temporary base through a scripted host. The host records every creation, probe and long-form
 * announcement, so the tests can assert the order of the search as well as its result.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "paths/temp_names.h"
#include "paths/temp_search.h"

namespace zarvo {
namespace {

TEST(TempNames, Formats) {
  // The process id and counter are appended as decimal digits with no separator, so 1234 and 77
  // give zvotw123477.
  EXPECT_EQ(probeDirectoryName<char>("C:\\t", 1234, 77), "C:\\t\\zvotw123477");
  EXPECT_EQ(probeDirectoryName<char16_t>(u"C:\\t", 1234, 0), u"C:\\t\\zvotw12340");
  // The bits are written as eight upper-case hex digits after "zvo". A separator is added only
  // when the base lacks one, and the base's own slash is kept.
  EXPECT_EQ(tempFileName("C:\\t", 5), "C:\\t\\zvo00000005.tmp");
  EXPECT_EQ(tempFileName("C:\\t\\", 0xFEDCBA98u), "C:\\t\\zvoFEDCBA98.tmp");
  EXPECT_EQ(tempFileName("C:/t/", 5), "C:/t/zvo00000005.tmp");
  // The directory name is the temporary file's full name followed by "_dir" and the seconds.
  EXPECT_EQ(launcherTempDirName("C:\\t\\zvo1A.tmp", 1700000000), "C:\\t\\zvo1A.tmp_dir1700000000");
}

// Every call of one process in one moment gets other bits, and so does every process.
TEST(TempNames, NameBitsDifferBetweenCallsProcessesAndMoments) {
  std::set<uint32_t> seen;
  for (uint64_t counter = 1; counter <= 1000; ++counter) seen.insert(nameBits(counter, 42, 7));
  for (uint64_t process = 1; process <= 1000; ++process) seen.insert(nameBits(1, process, 7));
  for (uint64_t moment = 1; moment <= 1000; ++moment) seen.insert(nameBits(1, 42, moment));
  // There are 3000 insertions and three of them share the arguments (1, 42, 7), so 2998 means
  // every other triple gave distinct bits.
  EXPECT_EQ(seen.size(), 2998u);  // the three (1, 42, 7) are one
}

TEST(TempNames, OwnerMarkerIsTheFileTheDirectoryIsNamedAfter) {
  // The round trip checks that ownerMarkerName undoes launcherTempDirName on a name the code
  // itself built.
  const std::string made = launcherTempDirName("zvo_dir.tmp", 7);
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"zvo1A.tmp_dir1700000000", "zvo1A.tmp"},
      {"zvo1A.tmp_dir-1294967296", "zvo1A.tmp"},  // the seconds as a signed 32-bit number
      {made, "zvo_dir.tmp"},
      {"zvo1A.tmp_dir", std::nullopt},
      {"zvo1A.tmp_dir17x", std::nullopt},
      {"zvo1A.tmp_dir12345678901", std::nullopt},
      {"_dir1", std::nullopt},
      {"zvo1A.tmp", std::nullopt},
  };
  // A name yields a marker only when a non-empty part precedes "_dir" and one integer that fits 32
  // bits follows it. Missing digits, a stray letter or eleven digits give no marker.
  for (const auto& [directory, marker] : cases) {
    SCOPED_TRACE(std::string(directory));
    EXPECT_EQ(ownerMarkerName(directory), marker);
  }
}

TEST(TempNames, RandomIsSeededByTheProductOfIdAndTimeAndStaysInRange) {
  for (uint32_t pid : {1u, 4u, 4321u, 0xFFFFFFFFu}) {
    for (int64_t seconds : {int64_t{0}, int64_t{1}, int64_t{1700000000}, int64_t{0x1FFFFFFFF}}) {
      TempNameRandom random(pid, seconds);
      // The generator with the 32-bit product and a time of 1 must match step for step, so only
      // the truncated product seeds it. For example, seconds 0x1FFFFFFFF truncate to 0xFFFFFFFF.
      TempNameRandom sameProduct(pid * static_cast<uint32_t>(seconds), 1);
      for (int i = 0; i < 1000; ++i) {
        const int32_t value = random.next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        ASSERT_EQ(value, sameProduct.next());
      }
    }
  }
  // Adjacent process ids must already differ in the first value drawn.
  EXPECT_NE(TempNameRandom(100, 1700000000).next(), TempNameRandom(101, 1700000000).next());
}

// A system in which each place has a fixed path, a long form, and is writable or not.
class FakeTempHost : public TempSearchHost<char> {
 public:
  // Home is "H" here, and a test blanks it to model an unset variable. The map's operator[]
  // returns an empty string for a source it lacks.
  std::map<TempSource, std::string> places = {
      {TempSource::TempPath, "T"},          {TempSource::UserProfileTemp, "U"},
      {TempSource::HomeDirectory, "H"},     {TempSource::CommonAppDataTemp, "A"},
      {TempSource::WindowsTemp, "W\\temp"}, {TempSource::DriveCTemp, "c:\\temp"},
      {TempSource::DriveCTmp, "c:\\tmp"},   {TempSource::WindowsDirectory, "W"},
  };
  // A path with no entry here makes longPathName fail, which models a failed lookup.
  std::map<std::string, std::string> longForms;
  std::set<std::string> writable;
  // These record the calls in order, so a test can assert the sequence as well as the result.
  std::vector<std::string> created, probed, announced;

  std::string candidate(TempSource source) override { return places[source]; }
  void createDirectory(const std::string& path) override { created.push_back(path); }
  std::optional<std::string> longPathName(const std::string& path) override {
    const auto it = longForms.find(path);
    if (it == longForms.end()) return std::nullopt;
    return it->second;
  }
  bool probe(const std::string& directory) override {
    probed.push_back(directory);
    return writable.count(directory) != 0;
  }
  void usingLongForm(const std::string& path) override { announced.push_back(path); }
};

TEST(TempSearch, LongFormsDecideRejectionAndReplacement) {
  // A long form of 6000 characters is long enough that the search ignores it and keeps the place
  // as it is.
  const std::string tooLong(6000, 'L');
  const struct {
    const char* name;
    bool preferLongForm;
    std::map<std::string, std::string> longForms;
    std::set<std::string> writable;
    std::optional<std::string> want;
  } cases[] = {
      {"first usable place wins", false, {}, {"T", "U", "W"}, "T"},
      {"unrepresentable long form skips the place", false, {{"T", "T?"}}, {"T", "U"}, "U"},
      {"later places are not checked", false, {{"W\\temp", "W?"}}, {"W\\temp"}, "W\\temp"},
      {"round two takes the unrepresentable place as it is",
       true,
       {{"T", "T?"}, {"U", "U?"}, {"H", "H?"}, {"A", "A?"}},
       {"T"},
       "T"},
      {"long form replaces when wanted", true, {{"T", "TLONG"}}, {"TLONG"}, "TLONG"},
      {"long form ignored when not wanted", false, {{"T", "TLONG"}}, {"T", "TLONG"}, "T"},
      {"too long a long form is ignored", true, {{"T", tooLong}}, {"T", tooLong}, "T"},
      {"failed lookup probes the place as it is", true, {}, {"H"}, "H"},
      {"nothing usable", true, {{"T", "T?"}}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTempHost host;
    host.longForms = c.longForms;
    host.writable = c.writable;
    // In the first round a long form containing '?' makes a place unusable. If no place passes, a
    // second round probes such places unchanged, which is why "T" still wins when the first four
    // are all unrepresentable.
    EXPECT_EQ(searchTempBase(host, TempSearchPolicy{c.preferLongForm}), c.want);
    // Only a replacement is announced (the narrow search logs it).
    const bool replaced = c.want == "TLONG";
    EXPECT_EQ(host.announced,
              replaced ? std::vector<std::string>{"TLONG"} : std::vector<std::string>{});
  }
}

TEST(TempSearch, TriesEveryPlaceInOrderAndCreatesOnlyTheOnesItMayCreate) {
  FakeTempHost host;
  host.places[TempSource::HomeDirectory] = "";  // an unset variable: skipped, not probed
  EXPECT_EQ(searchTempBase(host, TempSearchPolicy{}), std::nullopt);
  // Eight places minus the blank home give seven first-round probes. After they all fail, c:\tmp,
  // T and U are probed again.
  EXPECT_EQ(host.probed, (std::vector<std::string>{"T", "U", "A", "W\\temp", "c:\\temp", "c:\\tmp",
                                                   "W", "c:\\tmp", "T", "U"}));
  // Only T, A and c:\tmp are created, and T is created once in each round.
  EXPECT_EQ(host.created, (std::vector<std::string>{"T", "A", "c:\\tmp", "T"}));
}

}  // namespace
}  // namespace zarvo
