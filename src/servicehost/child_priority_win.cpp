/*
 * Looks up a priority class for the service's child under a fixed HKEY_LOCAL_MACHINE key, in the
 * value named after the service. It falls back to the normal class whenever the key, the value or
 * the number is unusable.
 */
#include "servicehost/child_priority_win.h"

#include "base/text.h"
#include "diag/log.h"
#include "servicehost/child_command_line.h"
#include "win/unique_handle.h"

namespace zarvo {
namespace {

constexpr const wchar_t* kPriorityKey = L"SOFTWARE\\halvorn\\zarvo\\priority";

}  // namespace

DWORD ChildPriorityClass(const std::u16string& serviceName) {
  UniqueRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPriorityKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
    return kNormalPriorityClass;
  }
  DWORD value = 0;
  DWORD sizeBytes = sizeof value;
  const LSTATUS status = ::RegQueryValueExW(key.get(), wstr(serviceName), nullptr, nullptr,
                                            reinterpret_cast<BYTE*>(&value), &sizeBytes);
  // A value shorter than 4 bytes is read but fails the size check. A longer one, such as an 8-byte
  // QWORD, makes the query itself fail with ERROR_MORE_DATA. Either way the class is normal.
  if (status != ERROR_SUCCESS || sizeBytes != sizeof value) return kNormalPriorityClass;
  if (!IsPriorityClass(value)) {
    DebugLog("ignoring priority %d: not a priority class", value);
    return kNormalPriorityClass;
  }
  DebugLog("using priority %d", value);
  return value;
}

}  // namespace zarvo
