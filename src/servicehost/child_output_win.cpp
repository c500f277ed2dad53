#include "servicehost/child_output_win.h"

#include <memory>
#include <optional>
#include <string>

#include "applog/log_settings.h"
#include "applog/rolling_log_win.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "jvmlaunch/launch_win.h"
#include "servicehost/event_log_win.h"
#include "servicehost/event_texts.h"
#include "servicehost/output_tail.h"
#include "win/exclusive_lock.h"

namespace zarvo {
namespace {

constexpr DWORD kOutputBlockBytes = 6000;

// The consumer thread appends, the service main reads when the child has ended.
struct ChildOutput {
  SRWLOCK lock = SRWLOCK_INIT;
  std::optional<OutputTail> tail;
  std::unique_ptr<RollingLog> log;  // written by the consumer thread only
};
ChildOutput g_childOutput;

// A service name as a file name: the characters Windows allows in neither become '_'.
std::u16string fileNameOf(std::u16string name) {
  for (char16_t& c : name) {
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) {
      c = u'_';
    }
  }
  return name;
}

// The service output log's path: beside the application's error log, else its output log;
// nothing when neither is redirected to a file.
std::optional<std::u16string> serviceOutputLogPath(const std::u16string& serviceName) {
  for (const bool standardError : {true, false}) {
    const std::u16string path = RedirectedLogFile(standardError);
    if (path.empty() || path.starts_with(u'$')) continue;
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) continue;
    return path.substr(0, slash + 1) + fileNameOf(serviceName) + u"-service.log";
  }
  return std::nullopt;
}

void keepOutput(std::string_view bytes) {
  ExclusiveLock guard(g_childOutput.lock);
  if (g_childOutput.tail) g_childOutput.tail->append(bytes);
}

std::u16string lastOutput() {
  std::string bytes;
  {
    ExclusiveLock guard(g_childOutput.lock);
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

void KeepOutput(const std::u16string& serviceName) {
  if (ReportsFailures()) {
    ExclusiveLock guard(g_childOutput.lock);
    g_childOutput.tail.emplace();
  }
  const std::optional<std::u16string> path = serviceOutputLogPath(serviceName);
  if (!path) return;
  std::u16string why;
  g_childOutput.log = RollingLog::Open(*path, ConfiguredRollPolicy(), why);
  if (g_childOutput.log) {
    DebugLog("the service's output goes to %s", *path);
  } else {
    DebugLogError("the service's output cannot go to %s: %s", *path, why);
  }
}

DWORD WINAPI OutputConsumer(LPVOID readEnd) {
  UniqueHandle pipe(static_cast<HANDLE>(readEnd));
  DebugLog("consuming output");
  std::string block(kOutputBlockBytes, '\0');
  DWORD readBytes = 0;
  while (::ReadFile(pipe.get(), block.data(), kOutputBlockBytes, &readBytes, nullptr) &&
         readBytes != 0) {
    const std::string_view bytes(block.data(), readBytes);
    keepOutput(bytes);
    if (g_childOutput.log) g_childOutput.log->write(bytes);
  }
  DebugLog("consuming output done");
  return 0;
}

UniqueHandle StartOutputConsumer(UniqueHandle readEnd) {
  UniqueHandle consumer(::CreateThread(nullptr, 0, OutputConsumer, readEnd.get(), 0, nullptr));
  if (consumer) {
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
