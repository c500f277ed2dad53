// Reading the ConfigBlock into the stores: the records, the messages and the per-language tables
// (the reader is moved to the block by block_locator.h); the records of another launcher's
// file; the offset where the included files begin.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/config_store.h"
#include "config/field_reader.h"

namespace zarvo {

// Reads the block at the reader's position into the stores: records, messages, then the
// per-language tables whose prefix the locale name begins with (later tables win). The locale
// is asked for after the messages, when the tables are reached. Returns the first error; the
// stores then hold what was read before it.
ConfigError readConfigBlock(FieldReader& reader, LauncherConfig& config, MessageTable& messages,
                            const std::function<std::string()>& detectLocale);

// The records of the block in another launcher's file (an installed service's program), read
// without touching the process's own stores; nothing when it has no block or a damaged one.
std::optional<LauncherConfig> readBlockRecords(FieldReader& reader);

// A per-language table applies when the locale name begins with its whole prefix.
bool languageTableApplies(std::string_view prefix, std::string_view locale);

// The file offset just after the per-language tables, where the included files begin.
uint64_t ConfigEndOffset();
void SetConfigEndOffset(uint64_t offset);

}  // namespace zarvo
