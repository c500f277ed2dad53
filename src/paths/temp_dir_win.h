// The launcher's temporary files and its temporary directory in the temporary base
// (paths/temp_base_win.h), made private and new, and removed again (Windows shell). The names
// come from paths/temp_names.h; the directories that ended launchers left behind are removed by
// paths/stale_temp_dirs_win.h.
#pragma once

#include <string>

#include "win/unique_handle.h"

namespace zarvo {

// A new, empty file "zvo<8 hex digits>.tmp" in the narrow temporary base that only this account,
// SYSTEM and the Administrators can open, made under a name of the launcher's choosing that did
// not exist (never opened through one that did), open for reading, writing and deletion and
// shared both ways; its name goes to `name`. A null handle, with the last error set, when no name
// could be made. `inheritHandle` lets a child process write to it.
UniqueFile CreatePrivateTempFile(std::string& name, bool inheritHandle);

// Creates the launcher's temporary directory "<temp file>_dir<seconds>" and stores it in
// LauncherTempDir; a temporary directory that takes no new file, and ten failed attempts, are
// fatal with a message that says what to do. The temp file is the
// directory's owner marker: private, naming this executable (its module path in UTF-16), and
// held open by this process without delete sharing until the process ends.
void CreateLauncherTempDir();

// Deletes the owner marker of this process's temporary directory, when it made one.
void DeleteLauncherTempDirMarker();

// Deletes the directory's files and, one level down, its sub-directories' files and the
// sub-directories that are then empty. Paths that are empty or begin with '.' are left alone:
// a relative path would be taken against whatever the current directory is. Links are removed
// themselves, never entered.
void EmptyDirectory(const std::string& directory, bool recurse);

// Empties and removes the launcher's temporary directory, when there is one, and forgets it:
// what TerminateLauncher does before the process ends, and what a command does that extracted
// the included files only to look at them.
void RemoveLauncherTempDir();

// Marks an open file for deletion when its last handle closes; false when the system refuses.
bool DeleteOpenFile(HANDLE file);

}  // namespace zarvo
