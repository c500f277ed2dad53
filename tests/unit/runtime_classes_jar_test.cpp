#include "jvmlaunch/runtime_classes_jar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarvo {
namespace {

struct Entry {
  std::string name;
  std::string content;
  uint16_t method = 0;  // 0 stored, 8 deflated
};

void put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A ZIP file as `jar --no-compress` writes one (the content is taken as it is, whatever the
// method says: the reader never inflates).
std::string zip(const std::vector<Entry>& entries, std::string comment = "") {
  std::string out, directory;
  for (const Entry& e : entries) {
    const auto offset = static_cast<uint32_t>(out.size());
    const auto size = static_cast<uint32_t>(e.content.size());
    put(out, 0x04034b50, 4);
    put(out, 10, 2);
    put(out, 0, 2);
    put(out, e.method, 2);
    put(out, 0, 4);  // time, date
    put(out, 0, 4);  // crc, not checked
    put(out, size, 4);
    put(out, size, 4);
    put(out, static_cast<uint32_t>(e.name.size()), 2);
    put(out, 0, 2);
    out += e.name + e.content;
    put(directory, 0x02014b50, 4);
    put(directory, 20, 2);
    put(directory, 10, 2);
    put(directory, 0, 2);
    put(directory, e.method, 2);
    put(directory, 0, 4);
    put(directory, 0, 4);
    put(directory, size, 4);
    put(directory, size, 4);
    put(directory, static_cast<uint32_t>(e.name.size()), 2);
    put(directory, 0, 2);  // extra
    put(directory, 0, 2);  // comment
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    directory += e.name;
  }
  const auto start = static_cast<uint32_t>(out.size());
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(entries.size()), 2);
  put(out, static_cast<uint32_t>(directory.size()), 4);
  put(out, start, 4);
  put(out, static_cast<uint32_t>(comment.size()), 2);
  return out + comment;
}

std::vector<std::pair<std::string, std::string>> read(const std::string& archive) {
  std::vector<std::pair<std::string, std::string>> found;
  const std::optional<std::vector<StoredClass>> classes = storedClasses(archive);
  for (const StoredClass& c : classes.value()) {
    found.emplace_back(c.name, std::string(c.content));
  }
  return found;
}

TEST(StoredClasses, ReadsTheClassesOfAStoredJarInPlace) {
  const std::string archive =
      zip({{"META-INF/", ""},
           {"META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n"},
           {"com/zarvo/runtime/", ""},
           {"com/zarvo/runtime/WinLauncher.class", "\xCA\xFE\xBA\xBE one"},
           {"com/zarvo/runtime/SplashConfig$Item.class", "\xCA\xFE\xBA\xBE two"}},
          "a comment");
  EXPECT_EQ(read(archive), (std::vector<std::pair<std::string, std::string>>{
                               {"com/zarvo/runtime/WinLauncher", "\xCA\xFE\xBA\xBE one"},
                               {"com/zarvo/runtime/SplashConfig$Item", "\xCA\xFE\xBA\xBE two"}}));
  EXPECT_EQ(read(zip({})), (std::vector<std::pair<std::string, std::string>>{}));
}

// Whatever cannot be defined from memory as it is leaves the jar to be extracted; bytes that are
// not a ZIP, or one cut short or pointing outside itself, never read outside the buffer.
TEST(StoredClasses, DeclinesWhatMemoryCannotServe) {
  const std::string good = zip({{"a/B.class", "bytes of B"}});
  std::string pointsOutside = good;
  pointsOutside[pointsOutside.size() - 6] = '\x7F';  // the directory's offset, far beyond
  std::string entryOutside = good;
  entryOutside[entryOutside.size() - 22 - 9 - 4] = '\x7F';  // the entry's local header offset
  const std::pair<const char*, std::string> cases[] = {
      {"a compressed class", zip({{"a/B.class", "deflated", 8}})},
      {"a resource", zip({{"a/B.class", "x"}, {"a/messages.properties", "k=v"}})},
      {"empty", ""},
      {"not a ZIP", std::string(100, 'x')},
      {"cut short", good.substr(0, good.size() - 30)},
      {"directory outside", pointsOutside},
      {"entry outside", entryOutside},
  };
  for (const auto& [what, archive] : cases) {
    EXPECT_FALSE(storedClasses(archive).has_value()) << what;
  }
  for (size_t length = 0; length < good.size(); ++length) {
    storedClasses(good.substr(0, length));  // every prefix: no read outside it (sanitizers)
  }
}

}  // namespace
}  // namespace zarvo
