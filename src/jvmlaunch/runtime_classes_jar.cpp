/*
 * Reads the class files of an uncompressed ZIP archive in place. endOfDirectory finds the
 * archive's end record, storedClasses walks the central directory that record points to, and
 * storedContent follows each entry to its local header for the bytes. Reader bounds every field
 * read, so damaged offsets yield nothing instead of reading past the buffer. The returned contents
 * are views into the archive, which must outlive them.
 */
#include "jvmlaunch/runtime_classes_jar.h"

#include <cstdint>

namespace zarvo {
namespace {

constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLongestComment = 0xFFFF;

// Little-endian fields, read only inside the archive: out of bounds reads as absent.
struct Reader {
  std::string_view bytes;

  std::optional<uint32_t> u16(size_t at) const { return number(at, 2); }
  std::optional<uint32_t> u32(size_t at) const { return number(at, 4); }
  std::optional<uint32_t> number(size_t at, size_t size) const {
    // Written as a subtraction so that at plus size cannot overflow.
    if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
    uint32_t value = 0;
    // Assembles from the last byte down, giving little-endian order: bytes 01 02 read as 0x0201.
    for (size_t i = size; i > 0; --i) {
      value = value << 8 | static_cast<uint8_t>(bytes[at + i - 1]);
    }
    return value;
  }
  std::optional<std::string_view> slice(size_t at, size_t size) const {
    if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
    return bytes.substr(at, size);
  }
};

// Where the end-of-directory record starts: searched backwards over the longest comment.
std::optional<size_t> endOfDirectory(const Reader& zip) {
  if (zip.bytes.size() < kEndOfDirectorySize) return std::nullopt;
  const size_t last = zip.bytes.size() - kEndOfDirectorySize;
  // The record is 22 bytes plus a comment of up to 0xFFFF bytes, so the search goes no further
  // back than that from the last possible start; an archive of exactly 22 bytes is checked only at
  // 0.
  const size_t first = last > kLongestComment ? last - kLongestComment : 0;
  for (size_t at = last + 1; at-- > first;) {
    if (zip.u32(at) == kEndOfDirectory) return at;
  }
  return std::nullopt;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The content of the stored entry whose local header is at `offset`, of `size` bytes.
std::optional<std::string_view> storedContent(const Reader& zip, size_t offset, size_t size) {
  const auto nameLength = zip.u16(offset + 26);
  const auto extraLength = zip.u16(offset + 28);
  // Uses the local header's own name and extra lengths, which need not equal those in the
  // directory entry.
  if (zip.u32(offset) != kLocalHeader || !nameLength || !extraLength) return std::nullopt;
  return zip.slice(offset + kLocalHeaderSize + *nameLength + *extraLength, size);
}

}  // namespace

std::optional<std::vector<StoredClass>> storedClasses(std::string_view archive) {
  const Reader zip{archive};
  const std::optional<size_t> end = endOfDirectory(zip);
  if (!end) return std::nullopt;
  const auto count = zip.u16(*end + 10);
  const auto directory = zip.u32(*end + 16);
  // Offsets 10 and 16 of the end record hold the entry count and the central directory's start.
  if (!count || !directory) return std::nullopt;
  std::vector<StoredClass> classes;
  size_t at = *directory;
  for (uint32_t i = 0; i < *count; ++i) {
    const auto method = zip.u16(at + 10);
    const auto compressed = zip.u32(at + 20);
    const auto size = zip.u32(at + 24);
    const auto nameLength = zip.u16(at + 28);
    const auto extraLength = zip.u16(at + 30);
    const auto commentLength = zip.u16(at + 32);
    const auto offset = zip.u32(at + 42);
    if (zip.u32(at) != kDirectoryEntry || !method || !compressed || !size || !nameLength ||
        !extraLength || !commentLength || !offset) {
      return std::nullopt;
    }
    const std::optional<std::string_view> name = zip.slice(at + kDirectoryEntrySize, *nameLength);
    if (!name) return std::nullopt;
    // Advanced before the skip test, so a skipped entry still moves on to the next one.
    at += kDirectoryEntrySize + *nameLength + *extraLength + *commentLength;
    if (name->empty() || name->back() == '/' || *name == "META-INF/MANIFEST.MF") continue;
    // A resource would be missing from memory, and a compressed class needs an inflater.
    if (!endsWith(*name, ".class") || *method != 0 || *compressed != *size) return std::nullopt;
    const std::optional<std::string_view> content = storedContent(zip, *offset, *size);
    if (!content) return std::nullopt;
    // Removing six characters strips ".class", leaving the slash-separated name that DefineClass
    // takes.
    classes.push_back({std::string(name->substr(0, name->size() - 6)), *content});
  }
  return classes;
}

}  // namespace zarvo
