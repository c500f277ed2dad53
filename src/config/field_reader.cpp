/*
 * Decodes little-endian integers and length-prefixed strings from a ByteSource, turning a short or
 * invalid read into nullopt and recording only the first ConfigError, so a caller can stop at any
 * failure and still report its cause. configErrorText gives the text shown for each error.
 */
#include "config/field_reader.h"

#include "diag/log.h"

namespace zarvo {

std::u16string_view configErrorText(ConfigError error) {
  switch (error) {
    case ConfigError::None:
      return u"";
    case ConfigError::OpenFailed:
      return u"Error opening media file.";
    case ConfigError::Magic:
      return u"Internal Error: magic";
    case ConfigError::ReadLong:
      return u"Internal Error: readLong";
    case ConfigError::ReadInt:
      return u"Internal Error: readInt";
    case ConfigError::ReadShort:
      return u"Internal Error: readShort";
    case ConfigError::ReadString:
      return u"Internal Error: readString";
    case ConfigError::ReadWString:
      return u"Internal Error: readWString";
  }
  return u"";
}

void FieldReader::fail(ConfigError error) {
  // Later failures, often consequences of the first, do not replace it.
  if (error_ == ConfigError::None) error_ = error;
}

bool FieldReader::readExactly(void* destination, size_t count, size_t& got) {
  // got holds the bytes actually delivered even on a short read, which readInteger logs.
  got = source_.read(destination, count);
  return got == count;
}

template <class T>
std::optional<T> FieldReader::readInteger(ConfigError onShortRead) {
  unsigned char bytes[sizeof(T)] = {};
  size_t got = 0;
  if (!readExactly(bytes, sizeof(T), got)) {
    // Only an int failure logs how many bytes arrived.
    if (onShortRead == ConfigError::ReadInt) {
      DebugLog("error %d %d\n", source_.lastError(), static_cast<int32_t>(got));
    } else {
      DebugLog("error %d\n", source_.lastError());
    }
    fail(onShortRead);
    return std::nullopt;
  }
  uint64_t value = 0;
  // Bytes are taken from last to first, so the first is least significant: 01 02 00 00 read as
  // int32 gives 0x201, 513.
  for (size_t i = sizeof(T); i-- > 0;) value = (value << 8) | bytes[i];
  // For int16, bytes FF FF give 0xFFFF, which becomes -1.
  return static_cast<T>(value);  // two's complement: the top bit becomes the sign
}

std::optional<int32_t> FieldReader::readInt() {
  return readInteger<int32_t>(ConfigError::ReadInt);
}
std::optional<int16_t> FieldReader::readShort() {
  return readInteger<int16_t>(ConfigError::ReadShort);
}
std::optional<int64_t> FieldReader::readLong() {
  return readInteger<int64_t>(ConfigError::ReadLong);
}

std::optional<std::string> FieldReader::readString() {
  // A failed length read records ReadInt, not ReadString.
  const std::optional<int32_t> length = readInt();
  if (!length) return std::nullopt;
  // Writers never store a negative length; one that does not fit the rest of the file would
  // be a short read, so it is refused before anything is allocated for it.
  if (*length < 0 || static_cast<uint64_t>(*length) > source_.remaining()) {
    fail(ConfigError::ReadString);
    return std::nullopt;
  }
  std::string value(static_cast<size_t>(*length), '\0');
  size_t got = 0;
  if (!readExactly(value.data(), value.size(), got)) {
    fail(ConfigError::ReadString);
    return std::nullopt;
  }
  return value;
}

std::optional<std::u16string> FieldReader::readWString() {
  const std::optional<int32_t> length = readInt();
  if (!length) return std::nullopt;
  // The length counts bytes, so it must be even: 6 gives three UTF-16 units.
  if (*length < 0 || *length % 2 != 0 || static_cast<uint64_t>(*length) > source_.remaining()) {
    fail(ConfigError::ReadWString);
    return std::nullopt;
  }
  std::string bytes(static_cast<size_t>(*length), '\0');
  size_t got = 0;
  if (!readExactly(bytes.data(), bytes.size(), got)) {
    fail(ConfigError::ReadWString);
    return std::nullopt;
  }
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Each unit is little-endian: bytes 41 00 give u'A'.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return text;
}

}  // namespace zarvo
