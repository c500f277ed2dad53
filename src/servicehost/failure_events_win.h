// The event log entries the service host writes when its application fails, each only when the
// configuration asks for them (service.event_log_on_failure): the child ended by itself with an
// error, could not be started, or did not stop in time. Their texts come from event_texts, the
// application's last output from child_output_win.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvo {

// Whether the configuration asks for event log entries on failures.
bool ReportsFailures();

// The entries: the child ended by itself with `exitCode`; the child could not be started, and
// why; the application did not stop within `timeoutMillis` and was ended. Each carries the
// application's last output, or names the files it was redirected to.
void ReportChildFailure(const std::u16string& serviceName, uint32_t exitCode);
void ReportChildNotStarted(const std::u16string& serviceName, std::u16string_view reason);
void ReportStopTimeout(const std::u16string& serviceName, uint32_t timeoutMillis);

}  // namespace zarvo
