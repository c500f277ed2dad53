// The service host's child: its pipes, its start with the priority class it is given
// (child_priority_win), and the job object that holds it and every process it starts, so that none
// of them outlives the service.
#pragma once

#include <cstdint>
#include <string>

#include "win/unique_handle.h"
#include "win/windows.h"

namespace zarvo {

struct Pipe {
  UniqueHandle read;
  UniqueHandle write;
};

// The child's standard input (the host keeps its write end) and its standard output and error
// (the host keeps the read end); the child's ends are inheritable, the host's are not, so that
// the pipes break when the child ends.
struct ChildPipes {
  Pipe input;
  Pipe output;
};

// Both pipes: ERROR_SUCCESS, or the error of the call that failed (logged).
DWORD CreateChildPipes(ChildPipes& pipes);

struct Child {
  UniqueHandle process;
  // Every process of the application: the child and what it starts. Closing the last handle to
  // it (this one, or the system's when the host process ends in any way) ends them all. Null
  // when the system refused the job; the child then runs without that guarantee.
  UniqueHandle job;
};

// Starts this program's copy with `commandLine`, the pipes' child ends as its standard handles
// and `priority`, inside a new job; the child's ends are closed in the host afterwards.
// ERROR_SUCCESS, or the error that kept the process from being created or resumed.
DWORD StartChild(const std::u16string& commandLine, DWORD priority, ChildPipes& pipes,
                 Child& child);

// Ends the child and every process it started (the child alone when it has no job).
void EndChildProcesses(const Child& child, uint32_t exitCode);

}  // namespace zarvo
