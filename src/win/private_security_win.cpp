/*
 * Makes security descriptors that shut out other local users, and judges who owns objects that
 * already exist, both from the current process token. tokenInformation reads one token class into
 * an aligned raw buffer, which CurrentAccountSid and OwnerOf read as TOKEN_USER or TOKEN_OWNER.
 * CurrentAccountSid supplies the SID that PrivateSecuritySddl puts into the descriptor text, and
 * PrivateSecurity turns that text into a descriptor it keeps for its own lifetime.
 * OwnedByTrustedAccount asks OwnerOf first and only then accepts SYSTEM or the Administrators as
 * owners.
 */
#include "win/private_security_win.h"

#include <vector>

#include <aclapi.h>
#include <sddl.h>

namespace zarvo {
namespace {

// GetTokenInformation fills a structure that points into the same buffer; the buffer is made of
// pointer-sized units so that the structure is aligned.
std::optional<std::vector<DWORD_PTR>> tokenInformation(TOKEN_INFORMATION_CLASS kind) {
  UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::nullopt;
  DWORD sizeBytes = 0;
  ::GetTokenInformation(token.get(), kind, nullptr, 0, &sizeBytes);
  // The first call only asks for the size: with no buffer it fails and reports the bytes needed in
  // sizeBytes, so zero means even that step failed.
  if (sizeBytes == 0) return std::nullopt;
  // Rounds up to whole units: 44 bytes in 8-byte units give 44 / 8 + 1 = 6 units, which is 48
  // bytes.
  std::vector<DWORD_PTR> buffer(sizeBytes / sizeof(DWORD_PTR) + 1);
  if (!::GetTokenInformation(token.get(), kind, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(DWORD_PTR)), &sizeBytes)) {
    return std::nullopt;
  }
  return buffer;
}

}  // namespace

std::optional<std::u16string> CurrentAccountSid() {
  const std::optional<std::vector<DWORD_PTR>> user = tokenInformation(TokenUser);
  if (!user) return std::nullopt;
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid,
                                &text)) {
    return std::nullopt;
  }
  // The system allocates the text; it is held here only until the u16string copy below is made.
  const UniqueLocalMemory owned(text);
  return std::u16string(u16(text));
}

std::u16string PrivateSecuritySddl(std::u16string_view accountSid) {
  std::u16string sddl = u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
  // LocalSystem is SY already.
  if (accountSid != u"S-1-5-18") {
    sddl += u"(A;OICI;FA;;;";
    sddl += accountSid;
    sddl += u")";
  }
  return sddl;
}

PrivateSecurity::PrivateSecurity(bool inheritHandle) {
  const std::optional<std::u16string> account = CurrentAccountSid();
  if (!account) {
    error_ = ::GetLastError();
    return;
  }
  const std::u16string sddl = PrivateSecuritySddl(*account);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(wstr(sddl), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
    error_ = ::GetLastError();
    return;
  }
  // attributes_ points at the same descriptor, so the pointer from attributes() is valid only
  // while this object holds descriptor_.
  descriptor_.reset(descriptor);
  attributes_ = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor, inheritHandle};
}

Ownership OwnerOf(HANDLE object, SE_OBJECT_TYPE type) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, type, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return Ownership::Unknown;
  }
  // owner points into descriptor, so the descriptor must be kept until the SID comparisons below
  // are done.
  const UniqueLocalMemory ownedDescriptor(descriptor);
  if (owner == nullptr) return Ownership::Unknown;
  const std::optional<std::vector<DWORD_PTR>> user = tokenInformation(TokenUser);
  const std::optional<std::vector<DWORD_PTR>> defaultOwner = tokenInformation(TokenOwner);
  if (!user || !defaultOwner) return Ownership::Unknown;
  const bool ours =
      ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid) ||
      ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(defaultOwner->data())->Owner);
  return ours ? Ownership::Ours : Ownership::Others;
}

bool OwnedByTrustedAccount(HANDLE object, SE_OBJECT_TYPE type) {
  // Others and Unknown both fall through: the owner is read again, and then only SYSTEM or the
  // Administrators count.
  if (OwnerOf(object, type) == Ownership::Ours) return true;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetSecurityInfo(object, type, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const UniqueLocalMemory ownedDescriptor(descriptor);
  return owner != nullptr && (::IsWellKnownSid(owner, WinLocalSystemSid) ||
                              ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
}

}  // namespace zarvo
