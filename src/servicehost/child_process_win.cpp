#include "servicehost/child_process_win.h"

#include "diag/failed_call_log_win.h"
#include "diag/log.h"
#include "servicehost/child_command_line.h"
#include "servicehost/own_copy_win.h"

namespace zarvo {
namespace {

// Both ends inheritable; the host's own end (the read end when `keepReadEnd`) is then made
// non-inheritable, so that the child gets only its end and the pipe breaks when the child ends.
// The error is captured on the line after the failed call: the log's file writes that follow
// make calls of their own.
DWORD createPipe(Pipe& pipe, bool keepReadEnd, const char* createError, const char* inheritError) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!::CreatePipe(pipe.read.put(), pipe.write.put(), &inheritable, 0)) {
    const DWORD error = ::GetLastError();
    DebugLog(createError, error);
    return error;
  }
  HANDLE keep = keepReadEnd ? pipe.read.get() : pipe.write.get();
  if (!::SetHandleInformation(keep, HANDLE_FLAG_INHERIT, 0)) {
    const DWORD error = ::GetLastError();
    DebugLog(inheritError, error);
    return error;
  }
  return ERROR_SUCCESS;
}

// A job that ends every process in it when its last handle closes. It has no name (nobody else
// can open it) and its handle is not inheritable: a child that held a copy would keep the job
// open after the host had ended. A process the application starts with CREATE_BREAKAWAY_FROM_JOB
// leaves the job, as it asked; every other one stays in it. Null when the system refuses.
UniqueHandle newKillOnCloseJob() {
  UniqueHandle job(::CreateJobObjectW(nullptr, nullptr));
  if (!LogIfFailed(job.valid(), "CreateJobObject error (%d)")) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
  if (!LogIfFailed(::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                             sizeof limits),
                   "SetInformationJobObject error (%d)")) {
    job.reset();
  }
  return job;
}

}  // namespace

DWORD CreateChildPipes(ChildPipes& pipes) {
  const DWORD error =
      createPipe(pipes.output, true, "CreatePipe error (%d)", "SetHandleInformation error (%d)");
  if (error != ERROR_SUCCESS) return error;
  return createPipe(pipes.input, false, "CreatePipe error 2 (%d)",
                    "SetHandleInformation error 2 (%d)");
}

DWORD StartChild(const std::u16string& commandLine, DWORD priority, ChildPipes& pipes,
                 Child& child) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = pipes.input.read.get();
  startup.hStdOutput = pipes.output.write.get();
  startup.hStdError = pipes.output.write.get();
  // Suspended until it is in the job: it must not start a process of its own outside it.
  PROCESS_INFORMATION process{};
  if (!StartOwnCopy(commandLine, priority | DETACHED_PROCESS | CREATE_SUSPENDED, startup,
                    process)) {
    return ::GetLastError();
  }
  child.process.reset(process.hProcess);
  const UniqueHandle thread(process.hThread);
  child.job = newKillOnCloseJob();
  if (child.job && !LogIfFailed(::AssignProcessToJobObject(child.job.get(), child.process.get()),
                                "AssignProcessToJobObject error (%d)")) {
    child.job.reset();
  }
  if (!child.job) {
    DebugLog("the application runs without a job: its processes may outlive the service");
  }
  // Some systems (Wine among them) start the child with the normal class whatever the creation
  // flags say; setting the class once more makes the configured one hold everywhere.
  if (priority != kNormalPriorityClass && ::GetPriorityClass(child.process.get()) != priority) {
    LogIfFailed(::SetPriorityClass(child.process.get(), priority), "SetPriorityClass error (%d)");
  }
  if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const DWORD error = ::GetLastError();
    DebugLog("ResumeThread error (%d)", error);
    ::TerminateProcess(child.process.get(), 1);
    child = Child{};
    return error;
  }
  // The child holds its own copies now. Without closing the output pipe's write end here, the
  // host would never see the pipe break when the child ends.
  pipes.output.write.reset();
  pipes.input.read.reset();
  return ERROR_SUCCESS;
}

void EndChildProcesses(const Child& child, uint32_t exitCode) {
  if (child.job) {
    if (LogIfFailed(::TerminateJobObject(child.job.get(), exitCode),
                    "TerminateJobObject error (%d)")) {
      return;
    }
  }
  LogIfFailed(::TerminateProcess(child.process.get(), exitCode), "TerminateProcess error (%d)");
}

}  // namespace zarvo
