/*
 * Turns a BlockContent into the bytes appended to a packed executable, and reads such bytes back
 * for inspection. encodeBlock writes the head with a zero placeholder for blockLength and then the
 * three tables. It patches blockLength, then appends the masked included files and the trailer.
 * decodeBlock walks the same layout with one ByteReader: readHead, readTables, readIncludedFiles
 * and readTrailer must run in that order, because each starts where the previous one stopped.
 * readIncludedFiles also needs the records collected by readTables to know how many files follow.
 * Every failure sets `error` and names the offset where the damaged field began.
 */
#include "block/block_codec.h"

#include "block/byte_io.h"
#include "block/key_names.h"
#include "config/block_format.h"
#include "config/included_files.h"
#include "config/keys.h"

namespace zpack {
namespace {

// Offset of the blockLength field; blockLength counts from its first byte.
constexpr size_t kBlockLengthOffset = 12;

// The i32 prefix is the byte count, so an empty value writes just four zero bytes.
void putBytes(std::string& out, std::string_view bytes) {
  putI32(out, static_cast<int32_t>(bytes.size()));
  out += bytes;
}

// The prefix counts bytes, not code units: u"AB" writes 4, then 41 00 42 00, each unit low byte
// first.
void putUtf16(std::string& out, std::u16string_view text) {
  putI32(out, static_cast<int32_t>(text.size() * 2));
  for (char16_t unit : text) putLittleEndian(out, unit, 2);
}

// What ends the included files: the trailer, then zero bytes.
std::string trailerBytes() {
  std::string bytes(reinterpret_cast<const char*>(zarvo::kTrailer), sizeof zarvo::kTrailer);
  bytes.append(static_cast<size_t>(zarvo::kTrailerZeroBytes), '\0');
  return bytes;
}

// Shared wording for every read that ran out of bytes; `at` is where the field began, not where
// reading stopped.
std::string truncated(std::string_view what, size_t at) {
  return "truncated or damaged block: " + std::string(what) + " at offset " + std::to_string(at) +
         " runs past the end of the file";
}

// Reads a length-prefixed byte string, checking the length before copying.
std::optional<std::string> readBytes(ByteReader& in, std::string_view what, std::string& error) {
  size_t at = in.position();
  auto length = in.i32();
  // A failed read leaves the reader where it was, so the offset reported is the start of the
  // length field.
  if (!length) {
    error = truncated(std::string(what) + " length", at);
    return std::nullopt;
  }
  // Rejected here rather than cast, since casting -1 to size_t would turn it into a huge length.
  if (*length < 0) {
    error = "damaged block: " + std::string(what) + " at offset " + std::to_string(at) +
            " has the negative length " + std::to_string(*length);
    return std::nullopt;
  }
  // bytes() compares the length with what remains before copying, so a length of 2147483647 in a
  // small file fails here without allocating.
  auto bytes = in.bytes(static_cast<size_t>(*length));
  if (!bytes) {
    error = truncated(std::string(what) + " (" + std::to_string(*length) + " bytes)", at);
    return std::nullopt;
  }
  return std::string(*bytes);
}

std::optional<std::u16string> readUtf16(ByteReader& in, std::string_view what, std::string& error) {
  size_t at = in.position();
  auto bytes = readBytes(in, what, error);
  if (!bytes) return std::nullopt;
  // The text must hold whole code units: 3 bytes is damage, while 0 bytes is the empty string.
  if (bytes->size() % 2 != 0) {
    error = "damaged block: " + std::string(what) + " at offset " + std::to_string(at) +
            " has an odd byte length";
    return std::nullopt;
  }
  std::u16string text(bytes->size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Reassembles each unit low byte first, the inverse of putUtf16.
    text[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                    static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8);
  }
  return text;
}

// Counts are clamped and lengths are not: a count of -5 reads as no entries and decoding goes on,
// while readBytes refuses a negative length.
std::optional<int32_t> readCount(ByteReader& in, std::string_view what, std::string& error) {
  size_t at = in.position();
  auto count = in.i32();
  if (!count) {
    error = truncated(what, at);
    return std::nullopt;
  }
  return *count < 0 ? 0 : *count;  // the launcher reads a negative count as none
}

std::optional<std::vector<DecodedText>> readTexts(ByteReader& in, std::string_view what,
                                                  std::string& error) {
  auto count = readCount(in, std::string(what) + " count", error);
  if (!count) return std::nullopt;
  std::vector<DecodedText> texts;  // no reserve: the count is untrusted
  // A count far above what the file holds stops at the first truncated id or text, not at the
  // count.
  for (int32_t i = 0; i < *count; ++i) {
    size_t at = in.position();
    auto id = in.i32();
    if (!id) {
      error = truncated(std::string(what) + " id", at);
      return std::nullopt;
    }
    // The id goes into `what`, so a failure names the damaged entry, e.g. "message 7".
    auto text = readUtf16(in, std::string(what) + " " + std::to_string(*id), error);
    if (!text) return std::nullopt;
    texts.push_back({*id, std::move(*text)});
  }
  return texts;
}

// The magic, eight bytes the launcher skips, and the block length as stored.
bool readHead(ByteReader& in, DecodedBlock& block, std::string& error) {
  // An offset at the very end of the image leaves nothing to read, and that is reported as no
  // block rather than as truncation.
  auto magic = in.u32();
  if (!magic) {
    error = in.remaining() == 0 ? "no ConfigBlock: nothing follows the last section"
                                : truncated("magic", block.offset);
    return false;
  }
  if (*magic != zarvo::kBlockMagic) {
    error = "no ConfigBlock at offset " + std::to_string(block.offset) + " (wrong magic)";
    return false;
  }
  // These are the two i32 fields that encodeBlock writes as zero; they are skipped unchecked.
  if (!in.skip(8)) {
    error = truncated("block head", in.position());
    return false;
  }
  auto blockLength = in.i64();
  if (!blockLength) {
    error = truncated("block length", in.position());
    return false;
  }
  // Kept as read, whatever its value; decodeBlock stores actualBlockLength beside it and leaves
  // any comparison to the caller.
  block.blockLength = *blockLength;
  return true;
}

// The records, the messages and the language tables, in that order.
bool readTables(ByteReader& in, DecodedBlock& block, std::string& error) {
  auto recordCount = readCount(in, "record count", error);
  if (!recordCount) return false;
  // Records are appended in file order with duplicates kept, so callers can apply the launcher's
  // rule that the later one wins.
  for (int32_t i = 0; i < *recordCount; ++i) {
    size_t at = in.position();
    auto id = in.i32();
    if (!id) {
      error = truncated("record id", at);
      return false;
    }
    auto value = readBytes(in, "record " + std::to_string(*id), error);
    if (!value) return false;
    block.records.push_back({*id, std::move(*value)});
  }

  auto messages = readTexts(in, "message", error);
  if (!messages) return false;
  block.messages = std::move(*messages);

  auto tableCount = readCount(in, "language table count", error);
  if (!tableCount) return false;
  // Each table is a prefix, then an entry list laid out like the messages.
  for (int32_t i = 0; i < *tableCount; ++i) {
    auto prefix = readBytes(in, "language table prefix", error);
    if (!prefix) return false;
    auto entries = readTexts(in, "language table entry", error);
    if (!entries) return false;
    block.languageTables.push_back({std::move(*prefix), std::move(*entries)});
  }
  return true;
}

// The included files follow the tables, as the launcher finds them: key 2002 counts them, key
// 2003 names them, and it stops at whichever ends first. Later records replace earlier ones.
bool readIncludedFiles(ByteReader& in, DecodedBlock& block, std::string& error) {
  std::string_view count;
  std::string_view names;
  // The loop never breaks, so the last record with each id is the one used.
  for (const DecodedRecord& r : block.records) {
    if (r.id == zarvo::key::kIncludedFileCount) count = r.value;
    if (r.id == zarvo::key::kIncludedFileNames) names = r.value;
  }
  // A missing key 2002 leaves `count` empty, which reads as 0, so no files are read even if names
  // exist. A count of 3 with two names reads two files; a negative count reads none.
  block.declaredFileCount = readConfigInt(count);
  std::vector<std::string> fileNames = zarvo::splitIncludedNames(names);
  block.namedFileCount = fileNames.size();
  for (size_t i = 0; i < fileNames.size() && static_cast<int64_t>(i) < block.declaredFileCount;
       ++i) {
    size_t at = in.position();
    auto length = in.i64();
    if (!length) {
      error = truncated("length of included file " + fileNames[i], at);
      return false;
    }
    if (*length < 0) {
      error = "damaged block: included file " + fileNames[i] + " has the negative length " +
              std::to_string(*length);
      return false;
    }
    // Checked before the cast to size_t, so a length larger than what remains is reported rather
    // than clamped.
    if (static_cast<uint64_t>(*length) > in.remaining()) {
      error = truncated(
          "included file " + fileNames[i] + " (" + std::to_string(*length) + " bytes)", at);
      return false;
    }
    size_t size = static_cast<size_t>(*length);
    // Only the position and size are kept; the bytes stay masked in the image until unmaskedData.
    block.files.push_back({std::move(fileNames[i]), in.position(), size});
    // This cannot fail, since the length was checked against remaining() above.
    in.skip(size);
  }
  return true;
}

// The trailer after the files; bytes that are not one are left to count as bytes after.
void readTrailer(ByteReader& in, std::string_view image, DecodedBlock& block) {
  // The trailer is optional: if too few bytes remain, trailerPresent stays false, the reader does
  // not move, and those bytes count as bytes after.
  const std::string expected = trailerBytes();
  auto trailer = in.bytes(expected.size());
  if (!trailer) return;
  block.trailerPresent = *trailer == expected;
  // A mismatch rewinds the reader to where the trailer would have started, so bytesAfter includes
  // those bytes.
  if (!block.trailerPresent) in = ByteReader(image, in.position() - trailer->size());
}

}  // namespace

std::string encodeBlock(const BlockContent& content, std::span<const std::string> fileData) {
  std::string out;
  // The head is the magic, two zero i32 fields and the blockLength placeholder, which ends at byte
  // 20.
  putU32(out, zarvo::kBlockMagic);
  putI32(out, 0);
  putI32(out, 0);
  putI64(out, 0);  // blockLength, filled in below
  // The std::map containers write records, messages and entries in ascending id order.
  putI32(out, static_cast<int32_t>(content.records.size()));
  for (const auto& [id, value] : content.records) {
    putI32(out, id);
    putBytes(out, value);
  }
  putI32(out, static_cast<int32_t>(content.messages.size()));
  for (const auto& [id, text] : content.messages) {
    putI32(out, id);
    putUtf16(out, text);
  }
  putI32(out, static_cast<int32_t>(content.languageTables.size()));
  for (const LanguageTable& table : content.languageTables) {
    putBytes(out, table.prefix);
    putI32(out, static_cast<int32_t>(table.entries.size()));
    for (const auto& [id, text] : table.entries) {
      putI32(out, id);
      putUtf16(out, text);
    }
  }
  std::string length;
  // blockLength counts from its own field to the end of the tables. With no records, messages or
  // tables the block is 32 bytes and stores 20.
  putI64(length, static_cast<int64_t>(out.size() - kBlockLengthOffset));
  out.replace(kBlockLengthOffset, length.size(), length);

  // Files are written after blockLength is fixed, so it never includes them; each is an i64
  // length, then its bytes XORed with the mask.
  for (const std::string& data : fileData) {
    putI64(out, static_cast<int64_t>(data.size()));
    for (char c : data) out.push_back(static_cast<char>(c ^ zarvo::kIncludedFileMask));
  }
  out += trailerBytes();
  return out;
}

std::optional<DecodedBlock> decodeBlock(std::string_view image, size_t offset, std::string& error) {
  // An offset equal to the image size passes this check, and readHead then reports "no
  // ConfigBlock".
  if (offset > image.size()) {
    error = "the block offset " + std::to_string(offset) + " lies beyond the end of the file";
    return std::nullopt;
  }
  ByteReader in(image, offset);
  DecodedBlock block;
  block.offset = offset;
  if (!readHead(in, block, error) || !readTables(in, block, error)) return std::nullopt;
  // Measured the way encodeBlock computes blockLength: from the blockLength field to the end of
  // the tables.
  block.actualBlockLength = in.position() - offset - kBlockLengthOffset;
  if (!readIncludedFiles(in, block, error)) return std::nullopt;
  readTrailer(in, image, block);
  // Anything after the files and the trailer is counted, not read.
  block.bytesAfter = in.remaining();
  return block;
}

// XOR with the same mask undoes encodeBlock's masking. The offset and size must lie within
// `image`, as decodeBlock ensures for the files it returns.
std::string unmaskedData(std::string_view image, const DecodedFile& file) {
  std::string data(image.substr(file.offset, file.size));
  for (char& c : data) c = static_cast<char>(c ^ zarvo::kIncludedFileMask);
  return data;
}

}  // namespace zpack
