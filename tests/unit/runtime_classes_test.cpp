#include "jvmlaunch/runtime_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "config/byte_source.h"
#include "config/included_files.h"
#include "jvmlaunch/runtime_classes_jar.h"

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

// The runtime jar as the executable carries it: scrambled, after other bytes. A jar of stored
// classes stays in memory; any other comes back whole for extraction; one too large is left
// unread for extraction as it comes; one the executable cannot hold to its end is a read failure.
TEST(RuntimeClasses, ReadFromTheExecutableKeptOrHandedOnForExtraction) {
  const std::string stored = zip({{"a/B.class", "bytes of B"}});
  const std::string compressed = zip({{"a/B.class", "deflated", 8}});
  const std::string before = "the executable's other bytes";
  const struct {
    const char* what;
    std::string jar;
    int64_t length;
    RuntimeJarRead want;
    std::string wantBytes;
    uint64_t wantPosition;
  } cases[] = {
      {"stored classes", stored, int64_t(stored.size()), RuntimeJarRead::Kept, "",
       before.size() + stored.size()},
      {"compressed classes", compressed, int64_t(compressed.size()), RuntimeJarRead::NotInPlace,
       compressed, before.size() + compressed.size()},
      {"too large", stored, kLargestRuntimeInMemory + 1, RuntimeJarRead::TooLarge, "",
       before.size()},
      {"cut short", stored, int64_t(stored.size()) + 1, RuntimeJarRead::ReadFailed, "",
       before.size() + stored.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string executable = c.jar;  // scrambled: the scrambling undoes itself
    unscramble(reinterpret_cast<unsigned char*>(executable.data()), executable.size());
    executable = before + executable;
    MemorySource source(executable);
    source.seek(before.size());
    const RuntimeJarFromExecutable read = ReadRuntimeClasses(source, c.length);
    EXPECT_EQ(read.outcome, c.want);
    EXPECT_EQ(read.bytes, c.wantBytes);
    EXPECT_EQ(source.position(), c.wantPosition);
  }
  // The stored jar's classes, kept, point into bytes that outlive the executable's buffer.
  ASSERT_EQ(RuntimeClasses().size(), 1u);
  EXPECT_EQ(RuntimeClasses()[0].name, "a/B");
  EXPECT_EQ(RuntimeClasses()[0].content, "bytes of B");
}

}  // namespace
}  // namespace zarvo
