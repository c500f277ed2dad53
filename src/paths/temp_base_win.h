// The temporary base directory against the real system (Windows shell): the first usable place
// of the search (paths/temp_search.h), found once for each width and kept. Both widths take it
// under one policy: its long form when the configuration asks for it (key 10009), the form the
// system gave otherwise.
#pragma once

#include <string>

namespace zarvo {

// Whether a directory can be created inside `candidate` and found again. The test directory
// ("<candidate>\zvotw<pid><random>") is removed again either way. Narrow or wide.
template <class CharT>
bool ProbeTempDir(const std::basic_string<CharT>& candidate);

// What GetTempBase does when no place is usable.
enum class NoTempBase {
  Fatal,  // ends the launch with msg::kNeedPowerUser
  Empty,  // returns an empty text: the log, which has a place of its own to fall back to
};

// The temporary base in the width of CharT: narrow (the file-API code page) or UTF-16. It is
// searched at the first call, and again only when the configured policy differs from the one it
// was found under: the log's set-up asks for the wide base before the configuration is read.
// That first search logs nothing (logging does not work yet, and nothing asks for a long form);
// a later one logs the long form it takes.
template <class CharT>
const std::basic_string<CharT>& GetTempBase(NoTempBase ifNone = NoTempBase::Fatal);

// Forgets the temporary bases found (tests).
void ResetTempBaseCaches();

}  // namespace zarvo
