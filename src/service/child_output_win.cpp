/*
 * Keeps the tail of the child process's output and writes event log entries when the child fails,
 * cannot start, or does not stop in time. KeepOutputTail creates the tail under the lock, and only
 * when failure reporting is configured. OutputConsumer runs on the thread StartOutputConsumer
 * creates, reads the pipe in blocks and appends each block to the tail. The report functions copy
 * the tail under the same lock and decode it.
 */
#include "service/child_output_win.h"

#include <optional>
#include <string>

#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "jvmlaunch/launch_win.h"
#include "service/event_log_win.h"
#include "service/output_tail.h"

namespace zarvo {
namespace {

// The most one ReadFile reads; the tail applies its own limit, so this only sets how many bytes
// each locked append carries.
constexpr DWORD kOutputBlockBytes = 6000;

// The consumer thread appends, the service main reads when the child has ended.
struct ChildOutput {
  SRWLOCK lock = SRWLOCK_INIT;
  std::optional<OutputTail> tail;
};
ChildOutput g_childOutput;

class OutputLock {
 public:
  OutputLock() { ::AcquireSRWLockExclusive(&g_childOutput.lock); }
  ~OutputLock() { ::ReleaseSRWLockExclusive(&g_childOutput.lock); }
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
};

void keepOutput(std::string_view bytes) {
  OutputLock guard;
  // The tail is absent until KeepOutputTail runs, so output read before then, or with reporting
  // off, is read and thrown away.
  if (g_childOutput.tail) g_childOutput.tail->append(bytes);
}

std::u16string lastOutput() {
  std::string bytes;
  {
    OutputLock guard;
    // Copied under the lock and decoded outside it, so decoding never holds up the consumer
    // thread.
    if (g_childOutput.tail) bytes = g_childOutput.tail->text();
  }
  return DecodeChildOutput(bytes);
}

RedirectedOutput redirectedOutput() {
  return {RedirectedLogFile(true), RedirectedLogFile(false)};
}

}  // namespace

bool ReportsFailures() {
  return GetConfigInt(key::kServiceReportChildFailure) != 0;
}

void KeepOutputTail() {
  if (!ReportsFailures()) return;
  OutputLock guard;
  g_childOutput.tail.emplace();
}

DWORD WINAPI OutputConsumer(LPVOID readEnd) {
  UniqueHandle pipe(static_cast<HANDLE>(readEnd));
  DebugLog("consuming output");
  std::string block(kOutputBlockBytes, '\0');
  DWORD readBytes = 0;
  // A failed read, such as after the write end closes, or a zero-byte read ends the loop; `pipe`
  // then closes the read end.
  while (::ReadFile(pipe.get(), block.data(), kOutputBlockBytes, &readBytes, nullptr) &&
         readBytes != 0) {
    keepOutput(std::string_view(block.data(), readBytes));
  }
  DebugLog("consuming output done");
  return 0;
}

UniqueHandle StartOutputConsumer(UniqueHandle readEnd) {
  UniqueHandle consumer(::CreateThread(nullptr, 0, OutputConsumer, readEnd.get(), 0, nullptr));
  if (consumer) {
    // Released only once the thread exists: if CreateThread fails, readEnd still owns the handle
    // and closes it on return.
    readEnd.release();  // the consumer owns it now
  } else {
    DebugLog("CreateThread error (%d)", ::GetLastError());
  }
  return consumer;
}

void ReportChildFailure(const std::u16string& serviceName, uint32_t exitCode) {
  if (!ReportsFailures()) return;
  DebugLog("writing the child's failure to the event log");
  ReportErrorEvent(serviceName, ChildFailureText(exitCode, lastOutput(), redirectedOutput()));
}

void ReportChildNotStarted(const std::u16string& serviceName, std::u16string_view reason) {
  if (!ReportsFailures()) return;
  ReportErrorEvent(serviceName, ChildNotStartedText(reason));
}

void ReportStopTimeout(const std::u16string& serviceName, uint32_t timeoutMillis) {
  if (!ReportsFailures()) return;
  DebugLog("writing the stop timeout to the event log");
  ReportErrorEvent(serviceName, StopTimeoutText(timeoutMillis, lastOutput(), redirectedOutput()));
}

}  // namespace zarvo
