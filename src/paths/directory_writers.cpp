/*
 * Pure checks on plain values taken from a directory's access list. trustedWriter sorts the
 * holders of entries, changesDirectory tests a mask, and entryGrantsChange filters an entry by
 * type and inheritance before testing its mask.
 */
#include "paths/directory_writers.h"

#include <algorithm>
#include <iterator>

namespace zarvo {

bool trustedWriter(std::u16string_view sid, std::u16string_view ownAccount) {
  static constexpr std::u16string_view kTrusted[] = {
      u"S-1-5-18", u"S-1-5-32-544",
      u"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", u"S-1-3-0", u"S-1-3-4"};
  // The comparison is exact text, so only the canonical spelling of a SID matches.
  return sid == ownAccount ||
         std::find(std::begin(kTrusted), std::end(kTrusted), sid) != std::end(kTrusted);
}

bool changesDirectory(uint32_t accessMask) {
  constexpr uint32_t kChangingRights =
      0x2 | 0x4 | 0x40 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000;
  return (accessMask & kChangingRights) != 0;
}

bool entryGrantsChange(uint8_t aceType, uint8_t aceFlags, uint32_t accessMask) {
  constexpr uint8_t kAllowed = 0x0, kAllowedObject = 0x5, kAllowedCallback = 0x9,
                    kAllowedCallbackObject = 0xB;
  constexpr uint8_t kObjectInherit = 0x1, kContainerInherit = 0x2, kInheritOnly = 0x8;
  if (aceType != kAllowed && aceType != kAllowedObject && aceType != kAllowedCallback &&
      aceType != kAllowedCallbackObject) {
    return false;
  }
  // An inherit-only entry with neither inherit flag reaches no object. Flags 0x8 give false here,
  // while 0x9 goes on to the mask test.
  if ((aceFlags & kInheritOnly) != 0 && (aceFlags & (kObjectInherit | kContainerInherit)) == 0) {
    return false;  // applies to nothing
  }
  return changesDirectory(accessMask);
}

}  // namespace zarvo
