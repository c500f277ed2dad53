/*
 * Connects the failure cases to the event log: each Report function first checks the configuration
 * switch, then builds its text with event_texts, adding the child's last output and redirect files
 * where the text takes them, and hands it to ReportErrorEvent under the service's name.
 */
#include "servicehost/failure_events_win.h"

#include "config/config_store.h"
#include "config/keys.h"
#include "diag/log.h"
#include "jvmlaunch/launch_win.h"
#include "servicehost/child_output_win.h"
#include "servicehost/event_log_win.h"
#include "servicehost/event_texts.h"

namespace zarvo {
namespace {

// Error file first, then output file, matching the field order of RedirectedOutput.
RedirectedOutput redirectedOutput() {
  return {RedirectedLogFile(true), RedirectedLogFile(false)};
}

}  // namespace

bool ReportsFailures() {
  return GetConfigInt(key::kServiceReportChildFailure) != 0;
}

void ReportChildFailure(const std::u16string& serviceName, uint32_t exitCode) {
  if (!ReportsFailures()) return;
  DebugLog("writing the child's failure to the event log");
  ReportErrorEvent(serviceName, ChildFailureText(exitCode, LastOutput(), redirectedOutput()));
}

void ReportChildNotStarted(const std::u16string& serviceName, std::u16string_view reason) {
  if (!ReportsFailures()) return;
  ReportErrorEvent(serviceName, ChildNotStartedText(reason));
}

void ReportStopTimeout(const std::u16string& serviceName, uint32_t timeoutMillis) {
  if (!ReportsFailures()) return;
  DebugLog("writing the stop timeout to the event log");
  ReportErrorEvent(serviceName, StopTimeoutText(timeoutMillis, LastOutput(), redirectedOutput()));
}

}  // namespace zarvo
