#include "paths/directory_writers_win.h"

#include <optional>

#include "paths/directory_writers.h"
#include "paths/path_convert_win.h"
#include "win/private_security_win.h"
#include "win/unique_handle.h"
#include "win/windows.h"

#include <aclapi.h>
#include <sddl.h>

namespace zarvo {
namespace {

bool trustedSid(PSID sid, const std::u16string& ownAccount) {
  wchar_t* text = nullptr;
  if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) return false;
  const UniqueLocalMemory owned(text);
  return trustedWriter(u16(text), ownAccount);
}

// The holder of an allowing entry, wherever its type keeps it: after the mask, or for object
// entries after the object types present. Null for the types that do not allow.
PSID holderOf(const ACE_HEADER* ace) {
  switch (ace->AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      return const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->SidStart);
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE: {
      const auto* object = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(ace);
      const auto* at = reinterpret_cast<const BYTE*>(&object->ObjectType);
      if (object->Flags & ACE_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      if (object->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) at += sizeof(GUID);
      return const_cast<BYTE*>(at);
    }
    default:
      return nullptr;
  }
}

// Whether an entry of the access list grants someone untrusted a changing right on the
// directory or on what is made in it later (paths/directory_writers.h weighs the entry).
bool grantsChangeToOthers(const ACE_HEADER* ace, const std::u16string& ownAccount) {
  // Every allowing type keeps its mask right after the header.
  const ACCESS_MASK mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace)->Mask;
  if (!entryGrantsChange(ace->AceType, ace->AceFlags, mask)) return false;
  const PSID holder = holderOf(ace);
  return holder != nullptr && !trustedSid(holder, ownAccount);
}

}  // namespace

bool DirectoryWritableByOthers(const std::string& directory) {
  bool failed = false;
  const std::u16string wide = NarrowToWide(directory, &failed);
  const std::optional<std::u16string> account = CurrentAccountSid();
  if (failed || !account) return false;
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(wstr(wide), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueLocalMemory ownedDescriptor(descriptor);
  // No access list at all gives everyone full control; an owner can always change it.
  if (dacl == nullptr || !trustedSid(owner, *account)) return true;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (::GetAce(dacl, i, &ace) && grantsChangeToOthers(static_cast<ACE_HEADER*>(ace), *account)) {
      return true;
    }
  }
  return false;
}

}  // namespace zarvo
