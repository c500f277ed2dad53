/*
 * Checks how the configuration block appended after a minimal PE image is read: its records, its
 * base messages and its per-language message tables, the process-wide end offset the reader sets,
 * and the error that each damaged or impossible input ends in. The load helper wraps a file string
 * in a MemorySource and a FieldReader, seeks to the block, then reads it with a locale supplier
 * and keeps the first error. BlockBuilder writes fields in file order, so each chain of calls
 * mirrors the layout the reader walks. ConfigEndOffset is shared state, which is why load zeroes
 * it first and one test checks that it is left alone.
 */
#include "config/config_block.h"
#include "config/block_locator.h"

#include <gtest/gtest.h>

#include "support/block_builder.h"
#include "support/capture_log.h"

namespace zarvo {
namespace {

using test::BlockBuilder;
using namespace std::string_view_literals;

// Bundles everything one load yields, so a test can compare error, records, messages and end
// offset from a single call.
struct Loaded {
  ConfigError error;
  LauncherConfig config;
  MessageTable messages;
  // Holds ConfigEndOffset() right after the load. In the first test it equals the file offset just
  // past the block's last field, with the trailing bytes excluded.
  uint64_t end = 0;
};

// Reads an executable image the way the launcher reads its own file.
Loaded load(const std::string& file, const std::string& locale = "en") {
  Loaded out;
  MemorySource source(file);
  FieldReader reader(source);
  // The end offset is process-wide. Zeroing it keeps an earlier test's value from showing through
  // a load that stops before setting it.
  SetConfigEndOffset(0);
  // When the seek fails, readConfigBlock is never called and the reader's own error becomes the
  // result. The locale is handed over as a callable rather than as a string.
  out.error = seekToConfigBlock(reader)
                  ? readConfigBlock(reader, out.config, out.messages, [&] { return locale; })
                  : reader.error();
  out.end = ConfigEndOffset();
  return out;
}

// The image is 0x400 bytes, so the block begins at file offset 0x400, the base the tests add block
// sizes to.
std::string exeWith(const BlockBuilder& block) {
  return test::minimalPe(0x400) + block.data();
}

TEST(ConfigBlock, ReadsRecordsMessagesAndMatchingTables) {
  BlockBuilder b;
  // Four records, with 101 twice. Record 107 has an empty value, which is stored and found rather
  // than treated as missing.
  b.head().i32(4).record(101, "Svc").record(107, "").record(101, "Later").record(2001, "k");
  b.i32(2).message(1000, u"Error").message(1009, u"Internal {0}");
  // Four language tables follow, each a name, a count and its messages.
  b.i32(4);
  b.str("de").i32(2).message(1009, u"Intern {0}").message(1500, u"Neu");
  b.str("de_CH").i32(1).message(1000, u"Fehler CH");
  b.str("").i32(1).message(1600, u"everyone");
  b.str("fr").i32(1).message(1000, u"Erreur");
  // The offset is taken before the trailing bytes go in, so the end check below shows the reader
  // stops after the last table and counts nothing that follows.
  const size_t end = 0x400 + b.size();
  b.bytes("\xE8\xE4\x13\xD5");

  // For de_CH the tables named de, de_CH and the empty name apply, and fr does not. Applied in
  // file order, 1000 ends as de_CH's text over the base, 1009 as de's, and 1500 and 1600 are
  // added.
  const Loaded de = load(exeWith(b), "de_CH");
  ASSERT_EQ(de.error, ConfigError::None);
  EXPECT_EQ(*de.config.find(101), "Later");  // the later duplicate wins
  EXPECT_EQ(*de.config.find(107), "");
  EXPECT_EQ(*de.messages.find(1000), u"Fehler CH");
  EXPECT_EQ(*de.messages.find(1009), u"Intern {0}");
  EXPECT_EQ(*de.messages.find(1500), u"Neu");  // an entry without a base message is added
  EXPECT_EQ(*de.messages.find(1600), u"everyone");
  EXPECT_EQ(de.end, end);

  // For en only the empty-named table applies, so 1000 keeps its base text and de's 1500 never
  // appears.
  const Loaded en = load(exeWith(b), "en");
  EXPECT_EQ(*en.messages.find(1000), u"Error");
  EXPECT_EQ(en.messages.find(1500), nullptr);
  EXPECT_EQ(*en.messages.find(1600), u"everyone");
}

TEST(ConfigBlock, AnotherLaunchersRecordsLeaveTheOwnStateAlone) {
  // What /install reads of an installed service's program: its records, nothing of this
  // process's own block (the offset where the included files begin stays).
  BlockBuilder b;
  // Two records, then a message count of zero and a language-table count of zero.
  b.head().i32(2).record(5011, "Other").record(101, "Svc").i32(0).i32(0);
  // A value no load in this test would set, so any change made by readBlockRecords would show.
  SetConfigEndOffset(1234);
  const std::string file = exeWith(b);
  MemorySource source(file);
  FieldReader reader(source);
  const std::optional<LauncherConfig> records = readBlockRecords(reader);
  ASSERT_TRUE(records);
  EXPECT_EQ(*records->find(5011), "Other");
  EXPECT_EQ(ConfigEndOffset(), 1234u);

  // A program without a block, or with a damaged one, is no launcher.
  const std::string plain = test::minimalPe(0x400);
  MemorySource noBlock(plain);
  FieldReader noBlockReader(noBlock);
  EXPECT_EQ(readBlockRecords(noBlockReader), std::nullopt);
  // A block cut 20 bytes in gives nullopt as well, not a partial set of records.
  const std::string cut = file.substr(0, 0x400 + 20);
  MemorySource damaged(cut);
  FieldReader damagedReader(damaged);
  EXPECT_EQ(readBlockRecords(damagedReader), std::nullopt);
}

TEST(ConfigBlock, EmptyBlockLoadsAndTrailerIsNeverRead) {
  BlockBuilder b;
  // No records, a message count of -5 and no tables. The load succeeds and the end lands exactly
  // on the block's last byte, so the negative count reads as no messages.
  b.head().i32(0).i32(-5).i32(0);
  const Loaded loaded = load(exeWith(b));
  EXPECT_EQ(loaded.error, ConfigError::None);
  EXPECT_TRUE(loaded.config.all().empty());
  EXPECT_EQ(loaded.end, 0x400 + b.size());
}

TEST(ConfigBlock, LanguagePrefixMatching) {
  // A table applies when its name is a leading part of the locale. The comparison is
  // case-sensitive, and the empty name applies to every locale.
  EXPECT_TRUE(languageTableApplies("de", "de"));
  EXPECT_TRUE(languageTableApplies("de", "de_CH"));
  EXPECT_TRUE(languageTableApplies("", "ja_JP"));
  EXPECT_TRUE(languageTableApplies("no", "no_NO_NY"));
  EXPECT_FALSE(languageTableApplies("de_CH", "de_DE"));
  EXPECT_FALSE(languageTableApplies("de_CH", "de"));
  EXPECT_FALSE(languageTableApplies("DE", "de"));
}

TEST(ConfigBlock, DamagedFilesEndInTheirFatalText) {
  BlockBuilder good;
  // One record, one message and zero tables: the smallest block that exercises each kind of read.
  good.head().i32(1).record(101, "Svc").i32(1).message(1000, u"Error").i32(0);
  const std::string pe = test::minimalPe(0x400);
  // Overwrites bytes at a file offset of the intact file, keeping its length.
  auto damagedPe = [&](size_t at, std::string_view bytes) {
    std::string f = pe + good.data();
    f.replace(at, bytes.size(), bytes);
    return f;
  };
  struct Case {
    const char* name;
    std::string file;
    ConfigError want;
  };
  // Each case breaks the input at a different point, and the expected error names the read under
  // way there. Damage before the block is found ends in ReadShort or ReadInt from the header walk.
  const Case cases[] = {
      {"no appended data", pe, ConfigError::ReadInt},
      {"empty file", "", ConfigError::ReadInt},
      {"file ends inside the headers", pe.substr(0, 0x82), ConfigError::ReadShort},
      {"e_lfanew past the end", damagedPe(0x3C, "\xF0\xFF\xFF\x7F"sv), ConfigError::ReadShort},
      {"negative e_lfanew", damagedPe(0x3C, "\x00\x00\x00\x80"sv), ConfigError::ReadShort},
      {"section table past the end", damagedPe(0x86, "\xFF\x7F"sv), ConfigError::ReadInt},
      {"raw data past the end", damagedPe(0x80 + 24 + 240 + 16, "\x00\x00\x00\x70"sv),
       ConfigError::ReadInt},
      {"wrong magic", pe + std::string(4, '\0') + good.data().substr(4), ConfigError::Magic},
      {"cut inside the block length", pe + good.data().substr(0, 15), ConfigError::ReadLong},
      {"cut inside a record id", pe + good.data().substr(0, 26), ConfigError::ReadInt},
      {"cut inside a value", pe + good.data().substr(0, 34), ConfigError::ReadString},
      {"cut inside a message", pe + good.data().substr(0, good.size() - 6),
       ConfigError::ReadWString},
      {"language table count missing", pe + good.data().substr(0, good.size() - 4),
       ConfigError::ReadInt},
  };
  // SCOPED_TRACE names the failing case in the output, since every case shares one expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.file).error, c.want);
  }
}

// Each length or count is negative, odd for 16-bit text, or larger than the bytes left, and the
// expected error is the one from the read that refuses it.
TEST(ConfigBlock, ImpossibleLengthsAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    BlockBuilder block;
    ConfigError want;
  };
  std::vector<Case> cases;
  cases.push_back({"negative string length", BlockBuilder().head().i32(1).i32(101).i32(-1),
                   ConfigError::ReadString});
  cases.push_back({"huge string length", BlockBuilder().head().i32(1).i32(101).i32(0x7FFFFFFF),
                   ConfigError::ReadString});
  cases.push_back({"odd text length",
                   BlockBuilder().head().i32(0).i32(1).i32(1000).i32(3).bytes("abc").i32(0),
                   ConfigError::ReadWString});
  cases.push_back({"huge text length",
                   BlockBuilder().head().i32(0).i32(1).i32(1000).i32(0x7FFFFFFE),
                   ConfigError::ReadWString});
  // With a count of 0x7FFFFFFF and a single record, reading the second record's id runs off the
  // end and gives ReadInt.
  cases.push_back({"huge record count", BlockBuilder().head().i32(0x7FFFFFFF).record(1, "x"),
                   ConfigError::ReadInt});
  cases.push_back({"negative prefix length", BlockBuilder().head().i32(0).i32(0).i32(1).i32(-4),
                   ConfigError::ReadString});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(exeWith(c.block)).error, c.want);
  }
}

TEST(ConfigBlock, LogsTheHeaderWalkAndShortReads) {
  test::CaptureLog log;
  BlockBuilder b;
  b.head().i32(0).i32(0).i32(0);
  load(exeWith(b));
  // 392 is 0x80 + 24 + 240, the sum the raw-data case above builds on. The raw data's 256 + 768 is
  // 1024 = 0x400, where the appended block starts.
  EXPECT_TRUE(log.contains(u"number of sections: 1"));
  EXPECT_TRUE(log.contains(u"size of optional headers: 240"));
  EXPECT_TRUE(log.contains(u"resSectionTableStart: 392"));
  EXPECT_TRUE(log.contains(u"rawDataSize: 768, rawDataOffset: 256"));

  // Two stray bytes after the image are too few for the first field the seek reads, and that short
  // read is logged.
  load(test::minimalPe(0x400) + "\x01\x02");
  EXPECT_TRUE(log.contains(u"error 0 2\n"));
}

TEST(ConfigBlock, ErrorTexts) {
  // Each error kind maps to one fixed text. The read errors share the prefix "Internal Error: "
  // followed by the name of the read.
  EXPECT_EQ(configErrorText(ConfigError::OpenFailed), u"Error opening media file.");
  EXPECT_EQ(configErrorText(ConfigError::Magic), u"Internal Error: magic");
  EXPECT_EQ(configErrorText(ConfigError::ReadLong), u"Internal Error: readLong");
  EXPECT_EQ(configErrorText(ConfigError::ReadInt), u"Internal Error: readInt");
  EXPECT_EQ(configErrorText(ConfigError::ReadShort), u"Internal Error: readShort");
  EXPECT_EQ(configErrorText(ConfigError::ReadString), u"Internal Error: readString");
  EXPECT_EQ(configErrorText(ConfigError::ReadWString), u"Internal Error: readWString");
}

}  // namespace
}  // namespace zarvo
