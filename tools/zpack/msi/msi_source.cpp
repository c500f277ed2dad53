#include "msi/msi_source.h"

#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string_view>

#include "msi/name_guid.h"
#include "msi_actions/installed_version_record.h"

namespace zpack {

std::string newGuid() {
  std::random_device random;
  std::uniform_int_distribution<int> digit(0, 15);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string guid = "{";
  for (int i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
    int value = digit(random);
    if (i == 12) value = 4;                // version 4: random
    if (i == 16) value = 8 | (value & 3);  // the RFC 4122 variant
    guid += kHex[value];
  }
  return guid + "}";
}

namespace {

template <class Text>
bool printableAscii(Text text) {
  for (const auto c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

bool isAscii(std::u16string_view text) {
  return printableAscii(text);
}

bool isAscii(std::string_view text) {
  return printableAscii(text);
}

namespace {

// Pieces joined by appending (GCC 12 warns falsely about chains of operator+ at -O3).
std::string join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A text that Windows Installer formats taken literally: brackets and braces escaped.
std::string formattedLiteral(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '{' || c == '}') {
      out.append("[\\").append(1, c).append("]");
    } else {
      out += c;
    }
  }
  return out;
}

std::string windowsPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace

std::string componentGuid(std::string_view upgradeCode, std::string_view path) {
  // Windows compares paths without regard to case; the package's names are ASCII.
  std::string name = windowsPath(path);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return guidFromName(upgradeCode, name);
}

std::string earlierVersionData(const PackageDescription& package) {
  zarvo::msi::InstalledVersionRecord<char> record;
  record.installDir = "[INSTALLDIR]";
  record.serviceName = formattedLiteral(package.serviceName);
  record.executable = formattedLiteral(package.executable);
  record.startService = package.startService;
  record.files.push_back(formattedLiteral(package.executable));
  for (const std::string& file : package.files) {
    record.files.push_back(formattedLiteral(windowsPath(file)));
  }
  return zarvo::msi::WriteInstalledVersion(record);
}

namespace {

// The files below one directory, and its subdirectories by name.
struct Tree {
  std::vector<std::string> files;  // relative paths from the install directory
  std::map<std::string, Tree> directories;
};

Tree treeOf(const std::vector<std::string>& files) {
  Tree root;
  for (const std::string& file : files) {
    Tree* node = &root;
    size_t start = 0;
    for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', start)) {
      node = &node->directories[file.substr(start, slash - start)];
      start = slash + 1;
    }
    node->files.push_back(file);
  }
  return root;
}

class Writer {
 public:
  std::string text;
  std::vector<std::string> components;
  std::vector<std::string> configComponents;
  std::set<std::string> configFiles;
  std::string upgradeCode;
  bool forWixl = false;

  void line(int depth, std::string_view content) {
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += content;
    text += '\n';
  }

  // One component per file, each the file's key path: Windows Installer then tracks every file
  // on its own, and a new version replaces exactly the files that changed. Its GUID is made from
  // the product's upgrade code and the file's path, the same in every version: the earlier
  // version, removed after the new one is installed, then leaves the files the two share.
  void file(int depth, const std::string& id, const std::string& source) {
    components.push_back(id);
    const bool config = configFiles.count(source) != 0;
    if (config) configComponents.push_back(id);
    const std::string_view keep =
        config && !forWixl ? " NeverOverwrite=\"yes\" Permanent=\"yes\"" : "";
    line(depth, join({"<Component Id=\"", id, "\" Guid=\"", componentGuid(upgradeCode, source),
                      "\" Win64=\"yes\"", keep, ">"}));
    line(depth + 1,
         join({"<File Id=\"", id, "\" Source=\"", escaped(source), "\" KeyPath=\"yes\" />"}));
    line(depth, "</Component>");
  }

  void contents(int depth, const Tree& tree) {
    for (const std::string& path : tree.files) {
      file(depth, join({"f", std::to_string(++files_)}), path);
    }
    for (const auto& [name, subtree] : tree.directories) {
      line(depth, join({"<Directory Id=\"d", std::to_string(++directories_), "\" Name=\"",
                        escaped(name), "\">"}));
      contents(depth + 1, subtree);
      line(depth, "</Directory>");
    }
  }

 private:
  int files_ = 0;
  int directories_ = 0;
};

}  // namespace

WixSource wixSource(const PackageDescription& package, bool forWixl) {
  Writer w;
  w.forWixl = forWixl;
  w.upgradeCode = package.upgradeCode;
  w.configFiles.insert(package.configFiles.begin(), package.configFiles.end());
  const std::string stem = escaped(package.executable.substr(0, package.executable.rfind('.')));
  const std::string product = escaped(package.productName);
  w.line(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  w.line(0, join({"<!-- Written by zpack, which builds it with wixl. With the WiX Toolset 3 on "
                  "Windows, in this directory: candle -arch x64 ",
                  stem, ".wxs && light -out ", stem, ".msi ", stem, ".wixobj (docs/msi.md) -->"}));
  w.line(0, "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">");
  w.line(1, join({"<Product Id=\"", package.productCode, "\" Name=\"", product,
                  "\" Language=\"1033\" Version=\"", package.version, "\" Manufacturer=\"",
                  escaped(package.manufacturer), "\" UpgradeCode=\"", package.upgradeCode, "\">"}));
  w.line(2, join({"<Package InstallerVersion=\"500\" Compressed=\"yes\" "
                  "InstallScope=\"perMachine\" Description=\"",
                  product, "\" />"}));
  // wixl knows no Schedule: msi_package.cpp places the removal itself.
  w.line(2, join({"<MajorUpgrade ", forWixl ? "" : "Schedule=\"afterInstallExecute\" ",
                  "DowngradeErrorMessage=\"A newer version of [ProductName] is already "
                  "installed.\" />"}));
  w.line(2, "<MediaTemplate EmbedCab=\"yes\" />");
  w.line(2, "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\">");
  w.line(3, "<Directory Id=\"ProgramFiles64Folder\">");
  w.line(4, join({"<Directory Id=\"INSTALLDIR\" Name=\"", product, "\">"}));
  w.file(5, "ServiceExecutable", package.executable);
  w.contents(5, treeOf(package.files));
  w.line(4, "</Directory>");
  w.line(3, "</Directory>");
  w.line(2, "</Directory>");
  w.line(2, "<Feature Id=\"Complete\" Level=\"1\">");
  for (const std::string& id : w.components) w.line(3, join({"<ComponentRef Id=\"", id, "\" />"}));
  w.line(2, "</Feature>");

  // The service is registered by the executable itself, as "App.exe /install" registers it:
  // every option of [service], which the package's own service tables cannot all express.
  auto action = [&](std::string_view id, std::string_view command, std::string_view execute,
                    std::string_view result) {
    w.line(2, join({"<CustomAction Id=\"", id, "\" FileKey=\"ServiceExecutable\" ExeCommand=\"",
                    command, "\" Execute=\"", execute, "\" Impersonate=\"no\" Return=\"", result,
                    "\" />"}));
  };
  action("InstallService", "/install", "deferred", "check");
  action(kUndoInstallAction, "/uninstall", "rollback", "ignore");
  if (package.startService) action("StartService", "/start", "deferred", "check");
  // An uninstall goes on when the service is gone already (removed by hand).
  action("UninstallService", "/uninstall", "deferred", "ignore");
  if (!forWixl) {
    w.line(2, join({"<CustomAction Id=\"", kRefuseInstallDirAction, "\" Error=\"",
                    escaped(kRefuseInstallDirMessage), "\" />"}));
  }
  // The earlier version during an upgrade: set aside before the first file is replaced, brought
  // back by a rollback, and after its removal the service made sure of and the copy dropped
  // (zarvo-msi-actions.dll). Each reads what it
  // works on from the property of its own name.
  w.line(2, join({"<Binary Id=\"", kMsiActionsBinary, "\" SourceFile=\"",
                  escaped(package.msiActions), "\" />"}));
  auto dllAction = [&](std::string_view id, std::string_view execute, std::string_view result) {
    w.line(2, join({"<CustomAction Id=\"", id, "\" BinaryKey=\"", kMsiActionsBinary,
                    "\" DllEntry=\"", id, "\" Execute=\"", execute,
                    "\" Impersonate=\"no\" Return=\"", result, "\" />"}));
    w.line(2, join({"<CustomAction Id=\"", id, kActionDataSuffix, "\" Property=\"", id,
                    "\" Value=\"", escaped(earlierVersionData(package)), "\" />"}));
  };
  dllAction(kBringBackAction, "rollback", "ignore");
  dllAction(kSetAsideAction, "deferred", "check");
  dllAction(kEndUpgradeAction, "deferred", "check");
  dllAction(kEndRemovalAction, "deferred", "ignore");

  // Fixed places in the sequence. At an upgrade or an uninstall the installed version's service
  // is stopped and its files copied aside before any file is replaced or removed (a running
  // executable cannot be), with the action that brings them back armed before. The registration
  // comes after the files, its undo after it, so that it is armed only when the registration
  // succeeded: a failed one changed nothing, and a service of that name that belongs to another
  // program must stay. The earlier version is removed only once everything else succeeded (after
  // InstallExecute), and its removal leaves the service alone (UPGRADINGPRODUCTCODE) since the
  // new version has taken it.
  auto custom = [&](std::string_view id, int sequence, std::string_view condition) {
    w.line(3, join({"<Custom Action=\"", id, "\" Sequence=\"", std::to_string(sequence), "\">",
                    escaped(condition), "</Custom>"}));
  };
  w.line(2, "<InstallExecuteSequence>");
  if (!forWixl) {
    custom(kRefuseInstallDirAction, kRefuseInstallDirSequence, kRefuseInstallDirCondition);
  }
  int dataSequence = kActionDataSequence;
  for (const char* id : {kBringBackAction, kSetAsideAction, kEndUpgradeAction, kEndRemovalAction}) {
    custom(join({id, kActionDataSuffix}), dataSequence++, kUpgradeOrRemovalCondition);
  }
  custom(kBringBackAction, kBringBackSequence, kUpgradeOrRemovalCondition);
  custom(kSetAsideAction, kBringBackSequence + 1, kUpgradeOrRemovalCondition);
  custom("UninstallService", 1950, kRemovalCondition);
  w.line(3, "<Custom Action=\"InstallService\" Sequence=\"5850\">NOT Installed</Custom>");
  w.line(3, join({"<Custom Action=\"", kUndoInstallAction,
                  "\" Sequence=\"5860\">NOT Installed</Custom>"}));
  if (package.startService) {
    w.line(3, "<Custom Action=\"StartService\" Sequence=\"5900\">NOT Installed</Custom>");
  }
  w.line(3,
         join({"<InstallExecute Sequence=\"", std::to_string(kInstallExecuteSequence), "\" />"}));
  int registration = kProductRegistrationSequence;
  for (const char* step : kProductRegistration) {
    w.line(3, join({"<", step, " Sequence=\"", std::to_string(registration++), "\" />"}));
  }
  custom(kEndUpgradeAction, kEndSequence, kUpgradeCondition);
  custom(kEndRemovalAction, kEndSequence + 1, kRemovalCondition);
  w.line(2, "</InstallExecuteSequence>");
  w.line(1, "</Product>");
  w.line(0, "</Wix>");
  return {w.text, w.configComponents};
}

}  // namespace zpack
