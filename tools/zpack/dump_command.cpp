#include "dump_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "block/block_codec.h"
#include "block/key_names.h"
#include "block/text_codec.h"
#include "config/keys.h"
#include "exe/assemble.h"
#include "exe/pe_stub.h"
#include "exe/version_resource.h"
#include "file_io.h"

namespace zpack {
namespace {

namespace fs = std::filesystem;

void printRecord(std::ostream& out, const DecodedRecord& r) {
  std::string name = describeKey(r.id).name;
  out << "  " << r.id << "  " << name << " = " << quoteForDisplay(latin1ToUtf8(r.value)) << "\n";
}

void printText(std::ostream& out, const DecodedText& t, std::string_view indent) {
  out << indent << t.id;
  if (t.id == zarvo::msg::kServiceDescription) out << "  " << messageName(t.id);
  out << " = " << quoteForDisplay(utf16ToUtf8(t.text)) << "\n";
}

// "version resource: ..." with what Explorer shows, when the executable carries one.
void printProductInfo(std::ostream& out, std::string_view image) {
  const std::optional<std::u16string> name = readVersionText(image, u"ProductName");
  if (!name) return;
  out << "version resource: product " << quoteForDisplay(utf16ToUtf8(*name)) << ", version "
      << quoteForDisplay(utf16ToUtf8(readVersionText(image, u"ProductVersion").value_or(u"")))
      << ", manufacturer "
      << quoteForDisplay(utf16ToUtf8(readVersionText(image, u"CompanyName").value_or(u""))) << "\n";
}

void printBlockPlace(std::ostream& out, const DecodedBlock& block) {
  out << "ConfigBlock at offset " << block.offset << " (" << hexText(block.offset)
      << "), block length " << block.blockLength;
  if (block.blockLength != static_cast<int64_t>(block.actualBlockLength)) {
    out << " (inconsistent: the tables take " << block.actualBlockLength << ")";
  }
  out << "\n";
}

void printBlockContents(std::ostream& out, const DecodedBlock& block) {
  out << "\nrecords (" << block.records.size() << "):\n";
  for (const DecodedRecord& r : block.records) printRecord(out, r);
  out << "\nmessages (" << block.messages.size() << "):\n";
  for (const DecodedText& m : block.messages) printText(out, m, "  ");
  out << "\nlanguage tables (" << block.languageTables.size() << "):\n";
  for (const DecodedTable& t : block.languageTables) {
    out << "  " << quoteForDisplay(latin1ToUtf8(t.prefix)) << " (" << t.entries.size()
        << " entries):\n";
    for (const DecodedText& e : t.entries) printText(out, e, "    ");
  }
  out << "\nincluded files (" << block.files.size() << "):\n";
  for (const DecodedFile& f : block.files) {
    out << "  " << latin1ToUtf8(f.name) << "  " << f.size << " bytes\n";
  }
  if (block.declaredFileCount > 0 &&
      static_cast<size_t>(block.declaredFileCount) != block.namedFileCount) {
    out << "  (key 2002 counts " << block.declaredFileCount << " files, key 2003 names "
        << block.namedFileCount << "; the launcher extracts the smaller number)\n";
  }
  out << "\ntrailer: " << (block.trailerPresent ? "present" : "missing") << "\n";
}

// What follows the block: nothing, a signature, or bytes the launcher does not read. A signed
// executable ends with its certificate table, after zero bytes that align it to
// kCertificateTableAlignment.
void printWhatFollows(std::ostream& out, std::string_view image, const DecodedBlock& block) {
  size_t further = block.bytesAfter;
  const size_t dataEnd = image.size() - block.bytesAfter;
  auto signature = findCertificateTable(image);
  if (signature && signature->offset < dataEnd) signature.reset();  // overlaps the block
  if (signature) {
    const std::string_view gap(image.data() + dataEnd, signature->offset - dataEnd);
    const bool padding = gap.size() < kCertificateTableAlignment &&
                         gap.find_first_not_of('\0') == std::string_view::npos;
    further = padding ? 0 : gap.size();
  }
  if (further != 0) out << further << " further bytes follow\n";
  if (signature) {
    out << "signature: certificate table of " << signature->size << " bytes at offset "
        << signature->offset << "\n";
  }
}

}  // namespace

int runDump(const fs::path& executable, std::ostream& out, std::ostream& err) {
  std::string error;
  auto image = readFile(executable, kMaxExecutableBytes, error);
  if (!image) {
    err << "zpack: " << error << "\n";
    return 1;
  }
  auto offset = findBlockOffset(*image, error);
  std::optional<DecodedBlock> block;
  if (offset) block = decodeBlock(*image, *offset, error);
  if (!block) {
    err << "zpack: " << displayPath(executable) << ": " << error << "\n";
    return 1;
  }
  out << displayPath(executable) << "\n";
  printBlockPlace(out, *block);
  printProductInfo(out, *image);
  printBlockContents(out, *block);
  printWhatFollows(out, *image, *block);
  return 0;
}

}  // namespace zpack
