// [msi]: the Windows Installer package zpack writes beside the executable when the project has
// this section. The product's name, manufacturer and version come from [product].
#include <cctype>
#include <string>

#include "msi/msi_layout.h"
#include "msi/msi_source.h"
#include "msi_actions/installed_version_record.h"
#include "project/project_loader.h"
#include "project/value_checks.h"

namespace zpack {

namespace {

// "{6F1F4A53-7D0E-4D7C-9A38-0B8F3A1C2D11}", braces optional, any case; nullopt otherwise.
std::optional<std::string> canonicalGuid(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  std::string guid = "{";
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (dash ? c != '-' : !std::isxdigit(c)) return std::nullopt;
    guid += static_cast<char>(std::toupper(c));
  }
  return guid + "}";
}

}  // namespace

void Loader::loadMsi() {
  const toml::table* msi = sections_["msi"];
  if (!msi) return;
  MsiSettings settings;
  const uint32_t line = msi->source().begin.line;
  settings.upgradeCode = msiUpgradeCode(*msi, line);
  if (const toml::node* node = msi->get("start_service")) {
    if (auto on = asFlag(*node, "msi.start_service")) settings.startService = *on;
  }
  for (MsiPath& path : msiPaths(*msi, "include",
                                "a file or directory below the executable's directory, such as "
                                "\"conf\" or \"lib\\\\extra.jar\"")) {
    settings.include.push_back(std::move(path.text));
    settings.includeOrigins.push_back(std::move(path.origin));
  }
  for (MsiPath& path : msiPaths(*msi, "config_files",
                                "a file of the package below the executable's directory, such as "
                                "\"conf\\\\app.properties\"")) {
    settings.configFiles.push_back(std::move(path.inside));
    settings.configFileOrigins.push_back(std::move(path.origin));
  }
  checkProductForMsi(line);
  checkServiceNameForMsi();
  project_.msi = std::move(settings);
}

// Every version of a package carries the same upgrade code: a missing or malformed one is
// refused with a new one to keep. Empty when refused.
std::string Loader::msiUpgradeCode(const toml::table& msi, uint32_t line) {
  const toml::node* node = msi.get("upgrade_code");
  if (!node) {
    fail(line, "msi.upgrade_code",
         "missing. Every version of the package must carry the same upgrade code, or Windows "
         "installs a new version beside the old one instead of upgrading it. Add this new one "
         "and keep it for good: upgrade_code = \"" +
             newGuid() + "\"");
    return {};
  }
  const std::string* text = asString(*node, "msi.upgrade_code");
  if (!text) return {};
  if (auto guid = canonicalGuid(*text)) return *guid;
  fail(*node, "msi.upgrade_code",
       "expected a GUID such as \"" + newGuid() +
           "\" (32 hexadecimal digits in groups of "
           "8-4-4-4-12)");
  return {};
}

// The paths of msi.<key>, each below the executable's directory; `expected` says what one is.
std::vector<Loader::MsiPath> Loader::msiPaths(const toml::table& msi, std::string_view key,
                                              std::string_view expected) {
  std::vector<MsiPath> paths;
  const std::string setting = "msi." + std::string(key);
  const toml::node* node = msi.get(key);
  const toml::array* array = node ? asArray(*node, setting) : nullptr;
  if (!array) return paths;
  for (size_t i = 0; i < array->size(); ++i) {
    const std::string path = indexed(setting, i);
    const std::string* text = asString((*array)[i], path);
    if (!text) continue;
    const Place place = placeOf(*text);
    if (place.kind != PlaceKind::Inside) {
      fail((*array)[i], path, "expected " + std::string(expected));
      continue;
    }
    paths.push_back({*text, place.path,
                     file_ + ":" + std::to_string((*array)[i].source().begin.line) + ": " + path});
  }
  return paths;
}

// What Windows Installer needs of the product. Its name is the directory under Program Files.
void Loader::checkProductForMsi(uint32_t line) {
  for (const auto& [text, path] :
       {std::pair{&project_.product.name, "product.name"},
        std::pair{&project_.product.manufacturer, "product.manufacturer"}}) {
    if (!isAscii(*text)) fail(line, path, std::string(kAsciiOnly) + " ([msi] needs it)");
  }
  const std::u16string& name = project_.product.name;
  if (name.find_first_of(u"\\/:*?\"<>|") != std::u16string::npos ||
      (!name.empty() && (name.back() == u'.' || name.back() == u' '))) {
    fail(line, "product.name",
         "names the directory under Program Files, so it cannot hold \\ / : * ? \" < > | or end "
         "in a dot or a blank ([msi] needs it)");
  }
  if (project_.product.manufacturer.empty()) {
    fail(line, "product.manufacturer",
         "missing: a Windows Installer package names its manufacturer ([msi] needs it)");
  }
  if (project_.product.versionText.empty()) {
    fail(line, "product.version",
         "missing: a Windows Installer package has a version, which upgrades compare ([msi] "
         "needs it)");
    return;
  }
  const auto& v = project_.product.version;
  if (v[0] > 255 || v[1] > 255) {
    fail(line, "product.version",
         "Windows Installer allows at most 255 for the first two parts ([msi] needs it)");
  }
  if (v[3] != 0) {
    fail(line, "product.version",
         "Windows Installer ignores a fourth part when it compares versions, so such an "
         "upgrade would install beside the old version; count up the third part instead");
  }
}

// The package's custom actions read the service's name from a record whose fields '|'
// separates: a name holding one would make them stop and register another service.
void Loader::checkServiceNameForMsi() {
  const auto service = project_.block.records.find(key::kServiceName);
  if (service == project_.block.records.end() ||
      service->second.find(zarvo::msi::kInstalledVersionSeparator) == std::string::npos) {
    return;
  }
  const Origin& origin = origins_[key::kServiceName];
  fail(origin.line, origin.path,
       "cannot hold a | ([msi] needs it): the package's custom actions read the service's name "
       "from data whose fields | separates");
}

}  // namespace zpack
