// Whose an existing service entry is: "/install" replaces and "/uninstall" removes only an entry
// of this product, never another program's service that happens to carry the same name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win/windows.h"

namespace zarvo {

enum class EntryOwner {
  ThisProduct,     // this executable, or another version of its product
  ProgramGone,     // its program no longer exists: it runs nothing that could be lost
  AnotherProgram,  // a program that is no launcher, or a launcher of another product
  Unreadable,      // its configuration could not be read (`error`)
};

struct EntryCheck {
  EntryOwner owner = EntryOwner::ThisProduct;
  // For AnotherProgram: the program, and " (product 'NAME')" when it is a launcher.
  std::u16string program;
  DWORD error = 0;
};

// Reads the entry's program (the first of the programs its command line may name that exists)
// and, for a launcher, the product identity its configuration block carries. An executable
// packed before identities existed counts as another version of this product, as it always did.
EntryCheck CheckEntryOwner(SC_HANDLE service);

// What a command that refuses an entry not of this product prints: "Service 'NAME' <runs>
// another program: PROGRAM", that nothing was changed, and `advice`; for an entry that cannot be
// read, that it could not be read. Nothing for an entry of this product.
std::optional<std::u16string> ForeignEntryText(const EntryCheck& check,
                                               const std::u16string& serviceName,
                                               std::u16string_view runs,
                                               std::u16string_view advice);

}  // namespace zarvo
