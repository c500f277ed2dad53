// The service host's status record and how requests, the passing of time and the child's fate
// change it. The Win32 side keeps one HostState behind a lock, applies each event here and reports
// the record to the Service Control Manager when an event says so.
//
// A stop is bounded: a stop or shutdown request starts a deadline, the record stays stop pending
// with a wait hint that covers the time left and a check point that advances while the host
// waits, and once the deadline has passed the host ends the application's processes and reports
// stopped with a service-specific error of its own.
#pragma once

#include <cstdint>
#include <optional>

#include "service/status_values.h"

namespace zarvo {

// How long the application may take to stop when nothing is configured.
inline constexpr int32_t kDefaultStopTimeoutSeconds = 30;
// What Windows gives a service at system shutdown when its registry value cannot be read
// (WaitToKillServiceTimeout; 5 seconds on current Windows).
inline constexpr uint32_t kDefaultShutdownAllowanceMillis = 5000;
// Beyond the deadline: the time the host needs to end the application's processes, wait for
// them and report. Part of every wait hint while the stop is pending.
inline constexpr uint32_t kEndingGraceMillis = 10000;
// At system shutdown the host ends the application this long before Windows would give up on
// the service (at most half of what Windows gives), so that its stopped report still counts.
inline constexpr uint32_t kShutdownReserveMillis = 1000;
// How often the check point advances while a stop is pending.
inline constexpr uint32_t kStopProgressMillis = 5000;

// How long the application may take to stop, by what asked for the stop.
struct StopAllowance {
  uint32_t stopMillis = kDefaultStopTimeoutSeconds * 1000;    // service.stop_timeout
  uint32_t shutdownMillis = kDefaultShutdownAllowanceMillis;  // what Windows gives at shutdown
  uint32_t preshutdownMillis = 0;  // the configured pre-shutdown timeout; 0: not accepted

  // The stop timeout for `control`: at shutdown and pre-shutdown, at most what Windows gives
  // less kShutdownReserveMillis.
  uint32_t timeoutFor(uint32_t control) const;
};

// The stop timeout from service.stop_timeout's seconds; the default for 0 or less.
uint32_t StopTimeoutMillis(int32_t configuredSeconds);

// Field for field the Windows SERVICE_STATUS record, with the host's initial values.
struct StatusRecord {
  uint32_t serviceType = 0x30;            // own-process and share-process bits
  uint32_t currentState = svc::kRunning;  // the host never reports start pending
  uint32_t controlsAccepted = 5;          // stop and shutdown
  uint32_t win32ExitCode = 0;
  uint32_t serviceSpecificExitCode = 0;
  uint32_t checkPoint = 0;
  uint32_t waitHint = 50000;  // milliseconds; while a stop is pending, the time left and more
};

class HostState {
 public:
  // With a pre-shutdown timeout in `allowance` the host also accepts the pre-shutdown control,
  // which Windows sends at system shutdown before the shutdown control and for which it waits as
  // long as that timeout allows; the host treats it like the shutdown control.
  explicit HostState(StopAllowance allowance = {});

  const StatusRecord& record() const { return record_; }
  bool stopRequested() const { return deadline_.has_value(); }

  // A control request at `nowMillis` (a monotonic clock). The record is updated and is to be
  // reported in every case.
  struct ControlStep {
    bool sendStopLine = false;
    uint32_t stopTimeoutMillis = 0;  // what the stop line tells the application
    int reportNumber = 3;            // names the request in the log line of a failed report
  };
  ControlStep onControl(uint32_t control, uint64_t nowMillis);
  // What the extended control handler returns for a control: NO_ERROR for those it handles (and
  // the status query), ERROR_CALL_NOT_IMPLEMENTED for any other, as its contract says.
  static uint32_t handlerResult(uint32_t control);

  // The child could not be started (its command line, a pipe, the process creation failed):
  // stopped with a service-specific error.
  void childNotStarted();
  // A stop or shutdown request came before the child existed: the child is not started and the
  // service stops without an error.
  void stoppedBeforeChild();
  // The child runs: true when the running state is to be reported again. A stop request that
  // came in meanwhile keeps its stop-pending state (the child has the stop line already).
  bool childStarted();

  // How long the host may wait for its child before it must look again: until the next progress
  // report or the deadline while a stop is pending, otherwise `idleMillis`.
  uint32_t millisUntilNextStep(uint64_t nowMillis, uint32_t idleMillis) const;
  // Whether the application has had all the time its stop request gave it.
  bool deadlinePassed(uint64_t nowMillis) const;
  // While a stop is pending: the check point advances and the wait hint covers the time left,
  // so that the manager and the stop command keep waiting until the deadline. True when the
  // record is to be reported.
  bool stopProgress(uint64_t nowMillis);

  // The child ended with `exitCode`: true when the service is to be reported stopped (exit code
  // 0, or any code after a stop request). Otherwise the child ended by itself with an error,
  // nothing is reported, and the Service Control Manager sees the service end unexpectedly.
  bool childEnded(uint32_t exitCode);
  // The host ended the application at the deadline: stopped with a service-specific error.
  void childEndedAtDeadline();
  // The time the application had from the first stop request to the deadline.
  uint32_t grantedMillis() const;

 private:
  uint32_t waitHintAt(uint64_t nowMillis) const;

  StopAllowance allowance_;
  StatusRecord record_;
  std::optional<uint64_t> deadline_;  // set by the first stop or shutdown request
  uint64_t firstRequest_ = 0;
};

}  // namespace zarvo
