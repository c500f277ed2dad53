// Reading the launcher's own executable: its ConfigBlock at start-up, and later the included
// files stored after it.
#pragma once

#include <memory>

#include "config/file_source_win.h"
#include "win/unique_handle.h"

namespace zarvo {

// The running executable, opened for reading. Ends the process with "Error opening media file."
// when it cannot be opened.
UniqueFile OpenOwnExecutable();

// The executable with the reader the configuration was read through. Its buffer already holds
// the bytes after the block, where the included files begin.
struct OwnExecutable {
  explicit OwnExecutable(UniqueFile opened) : file(std::move(opened)), source(file.get()) {}
  UniqueFile file;
  FileSource source;
};

// Fills LauncherConfig and MessageTable from the ConfigBlock, sets the end offset of the block
// and decides where errors are shown. Every failure ends the process with its fatal text. When
// the executable includes files, it stays open for TakeOwnExecutable: reading them then costs no
// second open and, for small files, no second read.
void LoadConfiguration();

// The executable kept open by LoadConfiguration, handed over once; null when it was not kept or
// was taken. Whoever does not read the included files lets it go with ReleaseOwnExecutable, so
// that no long-running process (the service host) holds its executable open.
std::unique_ptr<OwnExecutable> TakeOwnExecutable();
void ReleaseOwnExecutable();

}  // namespace zarvo
