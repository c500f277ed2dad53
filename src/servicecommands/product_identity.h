// Which product an executable belongs to, so that "/install" replaces and "/uninstall" removes
// only a service of its own product: zpack stores the product's name (from [product] name, else
// the executable's file name) and, for a project with [msi], the package's upgrade code.
#pragma once

#include <optional>
#include <string>

#include "config/config_store.h"

namespace zarvo {

struct ProductIdentity {
  std::u16string name;
  std::u16string upgradeCode;  // empty without one
};

// The identity `config` carries; nothing for an executable packed before identities existed.
std::optional<ProductIdentity> IdentityOf(const LauncherConfig& config);

// Whether a service entry whose program carries `theirs` belongs to the product `mine`. Two
// upgrade codes decide alone: the same code is the same product under a new name, another code
// another product. Otherwise the names decide, ignoring ASCII case. A program packed before
// identities existed counts as an earlier version of any product, as it always did.
bool SameProduct(const ProductIdentity& mine, const std::optional<ProductIdentity>& theirs);

}  // namespace zarvo
