/*
 * Reads a packed executable's product identity from its launcher configuration, and decides
 * whether another program's identity names the same product: upgrade codes first when both have
 * one, otherwise the names.
 */
#include "servicecommands/product_identity.h"

#include "base/text.h"
#include "config/keys.h"

namespace zarvo {

std::optional<ProductIdentity> IdentityOf(const LauncherConfig& config) {
  const std::string* name = config.find(key::kProductIdentity);
  if (name == nullptr || name->empty()) return std::nullopt;
  const std::string* code = config.find(key::kProductUpgradeCode);
  // A missing upgrade code becomes an empty string, which SameProduct treats as absent, so the
  // names decide.
  return ProductIdentity{fromUtf8(*name), code ? fromUtf8(*code) : std::u16string()};
}

bool SameProduct(const ProductIdentity& mine, const std::optional<ProductIdentity>& theirs) {
  if (!theirs) return true;
  if (!mine.upgradeCode.empty() && !theirs->upgradeCode.empty()) {
    return equalIgnoringAsciiCase(mine.upgradeCode, theirs->upgradeCode);
  }
  return equalIgnoringAsciiCase(mine.name, theirs->name);
}

}  // namespace zarvo
