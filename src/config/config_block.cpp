/*
 * Parses the ConfigBlock in one forward pass through a FieldReader: the head and its magic, the
 * records into LauncherConfig, the messages into MessageTable, then the per-language tables, each
 * kept or skipped by its locale prefix. Each stage stops at the first failed read and passes on
 * the reader's first recorded error. A complete read stores the source position in a file-scope
 * offset that ConfigEndOffset returns. readBlockRecords seeks itself and reads only the head and
 * records into a fresh config, leaving that offset alone.
 */
#include "config/config_block.h"

#include "config/block_format.h"
#include "config/block_locator.h"

namespace zarvo {
namespace {

// Zero until a complete readConfigBlock or SetConfigEndOffset sets it.
uint64_t g_configEndOffset = 0;

bool readRecords(FieldReader& reader, LauncherConfig& config) {
  const std::optional<int32_t> count = reader.readInt();
  if (!count) return false;
  // A count of zero or below reads no records.
  for (int32_t i = 0; i < *count; ++i) {
    const std::optional<int32_t> id = reader.readInt();
    if (!id) return false;
    std::optional<std::string> value = reader.readString();
    if (!value) return false;
    config.set(*id, std::move(*value));
  }
  return true;
}

// Reads `count` (id, text) entries; `keep` decides whether they go into the table.
bool readTexts(FieldReader& reader, int32_t count, MessageTable& messages, bool keep) {
  // Entries of a table that does not apply are still read, since they must be passed over to reach
  // the next table.
  for (int32_t i = 0; i < count; ++i) {
    const std::optional<int32_t> id = reader.readInt();
    if (!id) return false;
    std::optional<std::u16string> text = reader.readWString();
    if (!text) return false;
    if (keep) messages.set(*id, std::move(*text));
  }
  return true;
}

bool readLanguageTables(FieldReader& reader, MessageTable& messages, std::string_view locale) {
  const std::optional<int32_t> tables = reader.readInt();
  if (!tables) return false;
  for (int32_t t = 0; t < *tables; ++t) {
    const std::optional<std::string> prefix = reader.readString();
    if (!prefix) return false;
    const std::optional<int32_t> entries = reader.readInt();
    if (!entries) return false;
    if (!readTexts(reader, *entries, messages, languageTableApplies(*prefix, locale))) return false;
  }
  return true;
}

}  // namespace

bool languageTableApplies(std::string_view prefix, std::string_view locale) {
  // Prefix "de" applies to locale "de-AT", since substr gives "de"; prefix "de-AT" does not apply
  // to "de"; an empty prefix applies to every locale.
  return locale.substr(0, prefix.size()) == prefix;
}

namespace {

// The block's head and its records.
ConfigError readHeadAndRecords(FieldReader& reader, LauncherConfig& config) {
  const std::optional<int32_t> magic = reader.readInt();
  if (!magic) return reader.error();
  // The read itself succeeded, so the reader holds no error here and Magic is returned directly.
  if (static_cast<uint32_t>(*magic) != kBlockMagic) return ConfigError::Magic;
  // Two reserved fields and the block length: read and not used.
  if (!reader.readInt() || !reader.readInt() || !reader.readLong()) return reader.error();
  if (!readRecords(reader, config)) return reader.error();
  return ConfigError::None;
}

}  // namespace

std::optional<LauncherConfig> readBlockRecords(FieldReader& reader) {
  LauncherConfig config;
  // A failed seek and a damaged block both give nothing.
  if (!seekToConfigBlock(reader) || readHeadAndRecords(reader, config) != ConfigError::None) {
    return std::nullopt;
  }
  return config;
}

ConfigError readConfigBlock(FieldReader& reader, LauncherConfig& config, MessageTable& messages,
                            const std::function<std::string()>& detectLocale) {
  // No seek here: the caller positions the reader first, as the benchmark does with
  // seekToConfigBlock.
  if (const ConfigError error = readHeadAndRecords(reader, config); error != ConfigError::None) {
    return error;
  }

  const std::optional<int32_t> messageCount = reader.readInt();
  if (!messageCount || !readTexts(reader, *messageCount, messages, true)) return reader.error();

  // Called only once the messages read cleanly, so an earlier failure never asks for the locale.
  const std::string locale = detectLocale();
  if (!readLanguageTables(reader, messages, locale)) return reader.error();
  // The position is just past the last per-language table.
  g_configEndOffset = reader.source().position();
  return ConfigError::None;
}

uint64_t ConfigEndOffset() {
  return g_configEndOffset;
}
void SetConfigEndOffset(uint64_t offset) {
  g_configEndOffset = offset;
}

}  // namespace zarvo
