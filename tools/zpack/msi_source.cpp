#include "msi_source.h"

#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string_view>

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
  bool forWixl = false;

  void line(int depth, std::string_view content) {
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += content;
    text += '\n';
  }

  // One component per file, each the file's key path: Windows Installer then tracks every file
  // on its own, and a new version replaces exactly the files that changed.
  void file(int depth, const std::string& id, const std::string& source) {
    components.push_back(id);
    const bool config = configFiles.count(source) != 0;
    if (config) configComponents.push_back(id);
    const std::string_view keep =
        config && !forWixl ? " NeverOverwrite=\"yes\" Permanent=\"yes\"" : "";
    line(depth, join({"<Component Id=\"", id, "\" Guid=\"*\" Win64=\"yes\"", keep, ">"}));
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
  w.line(2,
         "<MajorUpgrade DowngradeErrorMessage=\"A newer version of [ProductName] is already "
         "installed.\" />");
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
  // Fixed places in the sequence: the stop and removal where Windows Installer stops and deletes
  // services (before the files go), the registration where it installs and starts them (after
  // the files are in place). The undo comes after the registration, so that it is armed only
  // when the registration succeeded: a failed one changed nothing, and a service of that name
  // that belongs to another program must stay.
  w.line(2, "<InstallExecuteSequence>");
  if (!forWixl) {
    w.line(3, join({"<Custom Action=\"", kRefuseInstallDirAction, "\" Sequence=\"",
                    std::to_string(kRefuseInstallDirSequence), "\">",
                    escaped(kRefuseInstallDirCondition), "</Custom>"}));
  }
  w.line(3, "<Custom Action=\"UninstallService\" Sequence=\"1950\">REMOVE=\"ALL\"</Custom>");
  w.line(3, "<Custom Action=\"InstallService\" Sequence=\"5850\">NOT Installed</Custom>");
  w.line(3, join({"<Custom Action=\"", kUndoInstallAction,
                  "\" Sequence=\"5860\">NOT Installed</Custom>"}));
  if (package.startService) {
    w.line(3, "<Custom Action=\"StartService\" Sequence=\"5900\">NOT Installed</Custom>");
  }
  w.line(2, "</InstallExecuteSequence>");
  w.line(1, "</Product>");
  w.line(0, "</Wix>");
  return {w.text, w.configComponents};
}

}  // namespace zpack
