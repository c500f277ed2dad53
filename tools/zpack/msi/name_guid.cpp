/*
 * Hashes by hand and makes name-based GUIDs from the result. guidFromName turns the namespace
 * GUID's hex digits into 16 bytes with guidBytes, appends the name, and hashes both with sha1. It
 * then stamps version 5 and the variant into the first 16 digest bytes and writes them as braced
 * uppercase hex. Nothing is shared between calls, so the same inputs always give the same GUID.
 */
#include "msi/name_guid.h"

#include <cctype>

namespace zpack {

namespace {

// `bits` must be 1 to 31, since a shift by 32 is undefined; the callers here use 1, 5 and 30.
uint32_t rotateLeft(uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

// The 16 bytes of a GUID written "{8-4-4-4-12}", in the RFC's byte order (as written).
std::string guidBytes(std::string_view guid) {
  std::string bytes;
  // `high` holds the first digit of a pair, or -1 when none is pending. Braces and dashes are
  // skipped, and an odd trailing digit is dropped.
  int high = -1;
  for (const char c : guid) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int digit = std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high << 4 | digit);
      high = -1;
    }
  }
  return bytes;
}

}  // namespace

std::array<uint8_t, 20> sha1(std::string_view data) {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string message(data);
  const uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
  // The padding makes whole 64-byte blocks: a 0x80 byte, zeros up to 56 mod 64, then the bit
  // length big-endian. Three data bytes, for example, fill one block ending in 0x18.
  message += static_cast<char>(0x80);
  while (message.size() % 64 != 56) message += '\0';
  for (int shift = 56; shift >= 0; shift -= 8) {
    message += static_cast<char>((bitLength >> shift) & 0xFF);
  }
  for (size_t chunk = 0; chunk < message.size(); chunk += 64) {
    uint32_t w[80];
    for (size_t i = 0; i < 16; ++i) {
      w[i] = 0;
      for (size_t b = 0; b < 4; ++b) {
        w[i] = w[i] << 8 | static_cast<uint8_t>(message[chunk + i * 4 + b]);
      }
    }
    for (size_t i = 16; i < 80; ++i)
      w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (size_t i = 0; i < 80; ++i) {
      uint32_t f = 0, k = 0;
      if (i < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (i < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (i < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      const uint32_t next = rotateLeft(a, 5) + f + e + k + w[i];
      e = d;
      d = c;
      c = rotateLeft(b, 30);
      b = a;
      a = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
  std::array<uint8_t, 20> digest{};
  // Each h word goes out big-endian, so digest[0] is the top byte of h[0].
  for (size_t i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string guidFromName(std::string_view namespaceGuid, std::string_view name) {
  std::string input = guidBytes(namespaceGuid);
  input += name;
  std::array<uint8_t, 20> digest = sha1(input);
  digest[6] = static_cast<uint8_t>((digest[6] & 0x0F) | 0x50);  // version 5: named, SHA-1
  digest[8] = static_cast<uint8_t>((digest[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string guid = "{";
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups; the last four digest
    // bytes are unused.
    if (i == 4 || i == 6 || i == 8 || i == 10) guid += '-';
    guid += kHex[digest[i] >> 4];
    guid += kHex[digest[i] & 0x0F];
  }
  return guid + "}";
}

}  // namespace zpack
