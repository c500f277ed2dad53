// "zpack dump APP.exe": what an executable carries, as the launcher reads it (its block's
// records, messages, language tables and included files; its version resource; its signature).
#pragma once

#include <filesystem>
#include <ostream>

namespace zpack {

// Reports to the given streams and returns the process exit code (0 or 1).
int runDump(const std::filesystem::path& executable, std::ostream& out, std::ostream& err);

}  // namespace zpack
