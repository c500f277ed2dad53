#include "msi/msi_source.h"

#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <string_view>

#include "msi/install_sequence.h"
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

// An attribute of an element; its value is escaped when written.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// The custom actions that run the executable's own service commands, and when they run: at an
// install (not a repair or a removal), and at an uninstall.
constexpr const char* kInstallServiceAction = "InstallService";
constexpr const char* kStartServiceAction = "StartService";
constexpr const char* kUninstallServiceAction = "UninstallService";
constexpr const char* kInstallCondition = "NOT Installed";

// The functions of zarvo-msi-actions.dll, in the order their data is set, with how each runs:
// the rollback's failures are logged and the rollback goes on; so is the end of an uninstall,
// which only drops the copy.
struct DllAction {
  const char* id;
  std::string_view execute;
  std::string_view result;
};
constexpr DllAction kInstalledVersionActions[] = {
    {kBringBackAction, "rollback", "ignore"},
    {kSetAsideAction, "deferred", "check"},
    {kEndUpgradeAction, "deferred", "check"},
    {kEndRemovalAction, "deferred", "ignore"},
};

class Writer {
 public:
  Writer(const PackageDescription& package, bool forWixl)
      : package_(package),
        forWixl_(forWixl),
        configFiles_(package.configFiles.begin(), package.configFiles.end()) {}

  std::string text;
  std::vector<std::string> configComponents;

  // The XML declaration, and a comment that says how to build the package on Windows.
  void prologue() {
    const std::string stem = escaped(package_.executable.substr(0, package_.executable.rfind('.')));
    line(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    line(0, join({"<!-- Written by zpack, which builds it with wixl. With the WiX Toolset 3 on "
                  "Windows, in this directory: candle -arch x64 ",
                  stem, ".wxs && light -out ", stem, ".msi ", stem, ".wixobj (docs/msi.md) -->"}));
  }

  // A per-machine package of the product, which upgrades an earlier version.
  void packageAndUpgrade() {
    empty(2, "Package",
          {{"InstallerVersion", "500"},
           {"Compressed", "yes"},
           {"InstallScope", "perMachine"},
           {"Description", package_.productName}});
    // wixl knows no Schedule: msi_package.cpp places the removal itself.
    std::vector<Attribute> upgrade = {
        {"DowngradeErrorMessage", "A newer version of [ProductName] is already installed."}};
    if (!forWixl_) upgrade.insert(upgrade.begin(), {"Schedule", "afterInstallExecute"});
    empty(2, "MajorUpgrade", upgrade);
    empty(2, "MediaTemplate", {{"EmbedCab", "yes"}});
  }

  // The executable and the files beside it under Program Files\<product>, one feature of all.
  void files() {
    open(2, "Directory", {{"Id", "TARGETDIR"}, {"Name", "SourceDir"}});
    open(3, "Directory", {{"Id", "ProgramFiles64Folder"}});
    open(4, "Directory", {{"Id", "INSTALLDIR"}, {"Name", package_.productName}});
    file(5, "ServiceExecutable", package_.executable);
    contents(5, treeOf(package_.files));
    close(4, "Directory");
    close(3, "Directory");
    close(2, "Directory");
    open(2, "Feature", {{"Id", "Complete"}, {"Level", "1"}});
    for (const std::string& id : components_) empty(3, "ComponentRef", {{"Id", id}});
    close(2, "Feature");
  }

  // The service is registered by the executable itself, as "App.exe /install" registers it:
  // every option of [service], which the package's own service tables cannot all express.
  void serviceActions() {
    serviceAction(kInstallServiceAction, "/install", "deferred", "check");
    serviceAction(kUndoInstallAction, "/uninstall", "rollback", "ignore");
    if (package_.startService) serviceAction(kStartServiceAction, "/start", "deferred", "check");
    // An uninstall goes on when the service is gone already (removed by hand).
    serviceAction(kUninstallServiceAction, "/uninstall", "deferred", "ignore");
    // wixl knows no error actions: msi_package.cpp adds this one to the package it builds.
    if (!forWixl_) {
      empty(2, "CustomAction",
            {{"Id", kRefuseInstallDirAction}, {"Error", kRefuseInstallDirMessage}});
    }
  }

  // The earlier version during an upgrade: set aside before the first file is replaced, brought
  // back by a rollback, and after its removal the service made sure of and the copy dropped
  // (zarvo-msi-actions.dll). Each reads what it works on from the property of its own name.
  void installedVersionActions() {
    empty(2, "Binary", {{"Id", kMsiActionsBinary}, {"SourceFile", package_.msiActions}});
    const std::string data = earlierVersionData(package_);
    for (const DllAction& action : kInstalledVersionActions) {
      empty(2, "CustomAction",
            {{"Id", action.id},
             {"BinaryKey", kMsiActionsBinary},
             {"DllEntry", action.id},
             {"Execute", action.execute},
             {"Impersonate", "no"},
             {"Return", action.result}});
      empty(
          2, "CustomAction",
          {{"Id", join({action.id, kActionDataSuffix})}, {"Property", action.id}, {"Value", data}});
    }
  }

  // Every action at its place of install_sequence.h, in the order they run.
  void installSequence() {
    namespace at = install_sequence;
    open(2, "InstallExecuteSequence");
    if (!forWixl_) {
      custom(kRefuseInstallDirAction, at::kRefuseInstallDir, kRefuseInstallDirCondition);
    }
    int dataSequence = at::kActionData;
    for (const DllAction& action : kInstalledVersionActions) {
      custom(join({action.id, kActionDataSuffix}), dataSequence++, kUpgradeOrRemovalCondition);
    }
    custom(kBringBackAction, at::kBringBackInstalledVersion, kUpgradeOrRemovalCondition);
    custom(kSetAsideAction, at::kSetInstalledVersionAside, kUpgradeOrRemovalCondition);
    custom(kUninstallServiceAction, at::kUninstallService, kRemovalCondition);
    custom(kInstallServiceAction, at::kInstallService, kInstallCondition);
    custom(kUndoInstallAction, at::kUndoInstallService, kInstallCondition);
    if (package_.startService) custom(kStartServiceAction, at::kStartService, kInstallCondition);
    empty(3, "InstallExecute", {{"Sequence", std::to_string(at::kInstallExecute)}});
    int registration = at::kProductRegistration;
    for (const char* step : at::kProductRegistrationSteps) {
      empty(3, step, {{"Sequence", std::to_string(registration++)}});
    }
    custom(kEndUpgradeAction, at::kEndUpgrade, kUpgradeCondition);
    custom(kEndRemovalAction, at::kEndRemoval, kRemovalCondition);
    close(2, "InstallExecuteSequence");
  }

  // <name a="v" ...>, its content and close() to follow.
  void open(int depth, std::string_view name, const std::vector<Attribute>& attributes = {}) {
    line(depth, join({"<", name, attributeText(attributes), ">"}));
  }
  void close(int depth, std::string_view name) { line(depth, join({"</", name, ">"})); }

 private:
  void line(int depth, std::string_view content) {
    text.append(static_cast<size_t>(depth) * 2, ' ');
    text += content;
    text += '\n';
  }

  static std::string attributeText(const std::vector<Attribute>& attributes) {
    std::string out;
    for (const Attribute& a : attributes) {
      out.append(" ").append(a.name).append("=\"").append(escaped(a.value)).append("\"");
    }
    return out;
  }

  // <name a="v" ... />
  void empty(int depth, std::string_view name, const std::vector<Attribute>& attributes) {
    line(depth, join({"<", name, attributeText(attributes), " />"}));
  }

  void serviceAction(std::string_view id, std::string_view command, std::string_view execute,
                     std::string_view result) {
    empty(2, "CustomAction",
          {{"Id", id},
           {"FileKey", "ServiceExecutable"},
           {"ExeCommand", command},
           {"Execute", execute},
           {"Impersonate", "no"},
           {"Return", result}});
  }

  // <Custom Action="id" Sequence="n">condition</Custom>
  void custom(std::string_view id, int sequence, std::string_view condition) {
    line(3,
         join({"<Custom", attributeText({{"Action", id}, {"Sequence", std::to_string(sequence)}}),
               ">", escaped(condition), "</Custom>"}));
  }

  // One component per file, each the file's key path: Windows Installer then tracks every file
  // on its own, and a new version replaces exactly the files that changed. Its GUID is made from
  // the product's upgrade code and the file's path, the same in every version: the earlier
  // version, removed after the new one is installed, then leaves the files the two share.
  void file(int depth, const std::string& id, const std::string& source) {
    components_.push_back(id);
    const std::string guid = componentGuid(package_.upgradeCode, source);
    std::vector<Attribute> component = {{"Id", id}, {"Guid", guid}, {"Win64", "yes"}};
    if (configFiles_.count(source) != 0) {
      configComponents.push_back(id);
      // The customer's file: never overwritten, kept at uninstall. wixl ignores both (it would
      // warn of each); msi_package.cpp writes them into the package it builds.
      if (!forWixl_) {
        component.insert(component.end(), {{"NeverOverwrite", "yes"}, {"Permanent", "yes"}});
      }
    }
    open(depth, "Component", component);
    empty(depth + 1, "File", {{"Id", id}, {"Source", source}, {"KeyPath", "yes"}});
    close(depth, "Component");
  }

  void contents(int depth, const Tree& tree) {
    for (const std::string& path : tree.files) {
      file(depth, join({"f", std::to_string(++files_)}), path);
    }
    for (const auto& [name, subtree] : tree.directories) {
      open(depth, "Directory",
           {{"Id", join({"d", std::to_string(++directories_)})}, {"Name", name}});
      contents(depth + 1, subtree);
      close(depth, "Directory");
    }
  }

  const PackageDescription& package_;
  const bool forWixl_;
  const std::set<std::string> configFiles_;
  std::vector<std::string> components_;
  int files_ = 0;
  int directories_ = 0;
};

}  // namespace

WixSource wixSource(const PackageDescription& package, bool forWixl) {
  Writer w(package, forWixl);
  w.prologue();
  w.open(0, "Wix", {{"xmlns", "http://schemas.microsoft.com/wix/2006/wi"}});
  w.open(1, "Product",
         {{"Id", package.productCode},
          {"Name", package.productName},
          {"Language", "1033"},
          {"Version", package.version},
          {"Manufacturer", package.manufacturer},
          {"UpgradeCode", package.upgradeCode}});
  w.packageAndUpgrade();
  w.files();
  w.serviceActions();
  w.installedVersionActions();
  w.installSequence();
  w.close(1, "Product");
  w.close(0, "Wix");
  return {w.text, w.configComponents};
}

}  // namespace zpack
