/*
 * Tests the MSI side of zpack. placeOf sorts paths relative to the executable's directory,
 * layoutSources derives what to package from configuration records, layoutFiles lists the files
 * under those sources, and checkMsiInputs refuses a package before anything is written. The
 * remaining tests cover the WiX text that wixSource writes and the GUIDs its helpers make.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "config/keys.h"
#include "msi/msi_layout.h"
#include "msi/msi_package.h"
#include "msi/msi_source.h"
#include "msi/name_guid.h"
#include "test_support.h"

namespace zpack {
namespace {

namespace fs = std::filesystem;
namespace key = zarvo::key;

// Per the cases, '.' and '..' are resolved and separators become '/'. Climbing above the directory
// is Outside; drive, UNC and rooted paths are Absolute; %...% and $(...) are Variable; "" and "."
// are the directory Itself.
TEST(MsiLayout, PlaceOfAPath) {
  const struct {
    std::string_view path;
    PlaceKind kind;
    std::string_view inside;
  } cases[] = {
      {"app.jar", PlaceKind::Inside, "app.jar"},
      {".\\jre", PlaceKind::Inside, "jre"},
      {"lib\\.\\x\\..\\y.jar", PlaceKind::Inside, "lib/y.jar"},
      {"conf/app.properties", PlaceKind::Inside, "conf/app.properties"},
      {".", PlaceKind::Itself, ""},
      {"", PlaceKind::Itself, ""},
      {"..\\shared\\x.jar", PlaceKind::Outside, ""},
      {"lib\\..\\..\\x.jar", PlaceKind::Outside, ""},
      {"C:\\Java", PlaceKind::Absolute, ""},
      {"\\\\server\\share", PlaceKind::Absolute, ""},
      {"\\rooted", PlaceKind::Absolute, ""},
      {"%APPDATA%\\app", PlaceKind::Variable, ""},
      {"$(EXE)\\lib", PlaceKind::Variable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Place place = placeOf(c.path);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.path, c.inside);
  }
}

// What the configuration names beside the executable, and only that: class path entries (a
// wildcard gives its directory), module path, runtime homes, the option file, the project's list.
TEST(MsiLayout, SourcesComeFromTheConfiguration) {
  BlockContent block;
  // In the expected list, A1 entries are required while A0, S0 and D0 entries are not; the E entry
  // and the absolute path give no source.
  block.records[key::kClassPath] = "A1app.jar;A0lib\\*.jar;S0plugins;EAPP_CP;A1C:\\abs\\x.jar;";
  block.records[key::kModulePath] = "D0mods;";
  // Only B.\jre yields a source; V, Y, the E entry, the absolute AC:\Java and the %HOME% path
  // yield none.
  block.records[key::kJvmSearch] = "B.\\jre;V;Y;EJAVA_HOME;AC:\\Java;R%HOME%\\rt;";
  // Yields App.vmoptions, named from the base name passed as "App".
  block.records[key::kDefaultVmOptionsFile] = "1";
  MsiSettings msi;
  // The project's own list comes last, and its entries are required.
  msi.include = {"conf"};
  msi.includeOrigins = {"p.toml:9: msi.include[0]"};
  std::vector<std::string> errors;
  const std::vector<LayoutSource> sources = layoutSources(block, msi, "App", errors);
  EXPECT_TRUE(errors.empty());
  std::vector<std::pair<std::string, bool>> got;
  for (const LayoutSource& s : sources) got.emplace_back(s.path, s.required);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{{"app.jar", true},
                                                            {"lib", false},
                                                            {"plugins", false},
                                                            {"mods", false},
                                                            {"jre", false},
                                                            {"App.vmoptions", false},
                                                            {"conf", true}}));

  block.records[key::kClassPath] = "A1..\\shared\\x.jar;";
  // errors was empty before, so this call's single error is errors[0].
  layoutSources(block, msi, "App", errors);
  ASSERT_EQ(errors.size(), 1u);
  // rfind at position 0 tests for a prefix.
  EXPECT_EQ(errors[0].rfind("zpack: msi: class path entry ..\\shared\\x.jar: lies outside the "
                            "executable's directory",
                            0),
            0u)
      << errors[0];
}

TEST(MsiLayout, FilesUnderTheSources) {
  test::TempDir dir;
  for (const char* file : {"App.exe", "app.jar", "jre/release", "jre/bin/server/jvm.dll",
                           "jre/lib/modules", "other.txt"}) {
    fs::create_directories((dir.path() / file).parent_path());
    std::ofstream(dir.path() / file) << "x";
  }
  std::string error;
  // jre/bin lies under jre, yet jvm.dll is listed once. missing.jar is optional, so its absence is
  // no error. App.exe is excluded, and other.txt lies under no source.
  auto files = layoutFiles(dir.path(),
                           {{"jre", false, "runtime"},
                            {"app.jar", true, "class path"},
                            {"missing.jar", false, "optional"},
                            {"jre/bin", false, "again"}},
                           {"App.exe"}, error);
  ASSERT_TRUE(files.has_value()) << error;
  EXPECT_EQ(*files, (std::vector<std::string>{"app.jar", "jre/bin/server/jvm.dll",
                                              "jre/lib/modules", "jre/release"}));

  // A required source that does not exist fails, and the message starts with that source's third
  // field.
  EXPECT_FALSE(layoutFiles(dir.path(), {{"conf", true, "p.toml:9: msi.include[0]"}}, {}, error));
  EXPECT_EQ(error.rfind("p.toml:9: msi.include[0]: ", 0), 0u) << error;
  EXPECT_NE(error.find("conf does not exist"), std::string::npos) << error;

  fs::create_symlink(dir.path() / "jre", dir.path() / "link");
  // A source that is a symbolic link is refused even though its target is a real directory.
  EXPECT_FALSE(layoutFiles(dir.path(), {{"link", false, "runtime"}}, {}, error));
  EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
}

// What the package cannot carry, or lacks, is refused before anything is written.
TEST(MsiPackage, FileNamesBeyondAsciiAndAMissingActionsDllAreRefused) {
  test::TempDir dir;
  std::ofstream(dir.path() / "Gr\xc3\xbc\xc3\x9f\x65.jar") << "x";
  const fs::path actions = dir.path() / "zpack" / "zarvo-msi-actions.dll";
  fs::create_directory(actions.parent_path());
  std::ofstream(actions) << "MZ";
  Project project;
  project.msi = MsiSettings{};
  project.block.records[key::kClassPath] = "A1Gr\xc3\xbc\xc3\x9f\x65.jar;";
  std::ostringstream err;
  // Fails even though the actions DLL exists, because of the non-ASCII class path name.
  EXPECT_FALSE(checkMsiInputs(project, dir.path() / "App.exe", actions, err));
  EXPECT_NE(err.str().find("e.jar: its name holds letters beyond ASCII"), std::string::npos)
      << err.str();
  project.block.records[key::kClassPath] = "A1App.jar;";
  std::ofstream(dir.path() / "App.jar") << "x";
  // Passes once the class path names an ASCII file that exists.
  EXPECT_TRUE(checkMsiInputs(project, dir.path() / "App.exe", actions, err)) << err.str();

  fs::remove(actions);
  std::ostringstream missing;
  // With the DLL removed, the same inputs fail.
  EXPECT_FALSE(checkMsiInputs(project, dir.path() / "App.exe", actions, missing));
  EXPECT_NE(missing.str().find("zarvo-msi-actions.dll is missing: every package carries it"),
            std::string::npos)
      << missing.str();
}

TEST(MsiSource, DescribesTheProductTheFilesAndTheServiceActions) {
  // The name and manufacturer hold &, <, > and " to exercise XML escaping.
  PackageDescription package{
      "Lager & Co <Süd>",
      "Acme \"Tools\"",
      "1.2.3",
      "{6F1F4A53-7D0E-4D7C-9A38-0B8F3A1C2D11}",
      "{00000000-0000-4000-8000-000000000001}",
      "Lager.exe",
      {"app.jar", "conf/app.properties", "jre/bin/server/jvm.dll", "jre/release"},
      {"conf/app.properties"},
      true,
      "Lager[1]",
      "/opt/zarvo/zarvo-msi-actions.dll"};
  const WixSource written = wixSource(package);
  const std::string& source = written.text;
  // The sequences order the steps: registration at 5850, its undo at 5860 and the start at 5900;
  // on removal, 1890 arms the restore before 1891 sets the old version aside. In Value, '[' and
  // ']' appear as [\[] and [\]] and paths use backslashes.
  for (const char* expected : {
           "Name=\"Lager &amp; Co &lt;Süd&gt;\"",
           "Manufacturer=\"Acme &quot;Tools&quot;\"",
           "UpgradeCode=\"{6F1F4A53-7D0E-4D7C-9A38-0B8F3A1C2D11}\"",
           "InstallScope=\"perMachine\"",
           "<Directory Id=\"ProgramFiles64Folder\">",
           "<File Id=\"ServiceExecutable\" Source=\"Lager.exe\" KeyPath=\"yes\" />",
           "<Directory Id=\"d2\" Name=\"jre\">",
           "<File Id=\"f3\" Source=\"jre/release\" KeyPath=\"yes\" />",
           "<File Id=\"f4\" Source=\"jre/bin/server/jvm.dll\" KeyPath=\"yes\" />",
           "<ComponentRef Id=\"f4\" />",
           // The customer's file: never overwritten, kept at uninstall; the GUID is the path's.
           "<Component Id=\"f2\" Guid=\"{DED1EEEA-950D-502A-B4C4-BFF58ECE50DA}\" Win64=\"yes\" "
           "NeverOverwrite=\"yes\" Permanent=\"yes\">",
           "ExeCommand=\"/install\" Execute=\"deferred\" Impersonate=\"no\" Return=\"check\"",
           "Id=\"UndoInstallService\" FileKey=\"ServiceExecutable\" ExeCommand=\"/uninstall\" "
           "Execute=\"rollback\"",
           "<Custom Action=\"InstallService\" Sequence=\"5850\">NOT Installed</Custom>",
           // The undo is armed right after the registration, before the start.
           "<Custom Action=\"UndoInstallService\" Sequence=\"5860\">NOT Installed</Custom>",
           "<Custom Action=\"StartService\" Sequence=\"5900\">NOT Installed</Custom>",
           // A newer version that removes this one keeps the service it has taken over.
           "<Custom Action=\"UninstallService\" Sequence=\"1950\">REMOVE=&quot;ALL&quot; AND NOT "
           "UPGRADINGPRODUCTCODE</Custom>",
           "<MajorUpgrade Schedule=\"afterInstallExecute\"",
           // The earlier version: set aside before the files, brought back by a rollback.
           "<Binary Id=\"ZarvoMsiActions\" SourceFile=\"/opt/zarvo/zarvo-msi-actions.dll\" />",
           "<CustomAction Id=\"BringInstalledVersionBack\" BinaryKey=\"ZarvoMsiActions\" "
           "DllEntry=\"BringInstalledVersionBack\" Execute=\"rollback\"",
           "<CustomAction Id=\"SetInstalledVersionAsideData\" "
           "Property=\"SetInstalledVersionAside\" "
           "Value=\"[INSTALLDIR]|Lager[\\[]1[\\]]|Lager.exe|1|Lager.exe|app.jar|conf\\app."
           "properties|"
           "jre\\bin\\server\\jvm.dll|jre\\release\" />",
           "<Custom Action=\"BringInstalledVersionBack\" Sequence=\"1890\">WIX_UPGRADE_DETECTED OR "
           "(REMOVE=&quot;ALL&quot; AND NOT UPGRADINGPRODUCTCODE)</Custom>",
           "<Custom Action=\"SetInstalledVersionAside\" Sequence=\"1891\">WIX_UPGRADE_DETECTED OR "
           "(REMOVE=&quot;ALL&quot; AND NOT UPGRADINGPRODUCTCODE)</Custom>",
           "<Custom Action=\"EndRemoval\" Sequence=\"6531\">REMOVE=&quot;ALL&quot; AND NOT "
           "UPGRADINGPRODUCTCODE</Custom>",
           "<Custom Action=\"EndUpgrade\" Sequence=\"6530\">WIX_UPGRADE_DETECTED"
           "</Custom>",
       }) {
    EXPECT_NE(source.find(expected), std::string::npos) << expected << "\n" << source;
  }
  // Only the component of the listed configuration file is reported.
  EXPECT_EQ(written.configComponents, std::vector<std::string>{"f2"});
  // What wixl builds from leaves out what it does not know; zpack writes it into the package.
  EXPECT_EQ(wixSource(package, true).text.find("NeverOverwrite"), std::string::npos);
  package.startService = false;
  // With startService false, the start action is not written at all.
  EXPECT_EQ(wixSource(package).text.find("StartService"), std::string::npos);
}

// Component GUIDs are RFC 4122 version 5 GUIDs of the path, without regard to its case.
TEST(MsiSource, ComponentGuidsAreNamedGuidsOfThePath) {
  // A fixed namespace and name are checked against a fixed result; the '5' after the second hyphen
  // is the version digit.
  EXPECT_EQ(guidFromName("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", "www.example.com"),
            "{2ED6657D-E927-568B-95E1-2665A8AEA6A2}");
  const std::string code = "{6F1F4A53-7D0E-4D7C-9A38-0B8F3A1C2D11}";
  // Neither case nor separator changes the GUID.
  EXPECT_EQ(componentGuid(code, "conf/App.properties"),
            componentGuid(code, "conf\\app.properties"));
  // A different product code gives another GUID for the same path.
  EXPECT_NE(componentGuid(code, "conf/app.properties"),
            componentGuid("{6F1F4A53-7D0E-4D7C-9A38-0B8F3A1C2D12}", "conf/app.properties"));
}

TEST(MsiSource, NewGuidsAreVersion4AndDiffer) {
  const std::string a = newGuid(), b = newGuid();
  EXPECT_NE(a, b);
  // 38 = 32 hex digits, 4 hyphens and 2 braces.
  ASSERT_EQ(a.size(), 38u);
  // Index 15 is the first digit of the third group, the version.
  EXPECT_EQ(a[15], '4');
  // Index 20 starts the fourth group, whose variant bits allow only 8, 9, A or B.
  EXPECT_NE(std::string("89AB").find(a[20]), std::string::npos);
}

}  // namespace
}  // namespace zpack
