/*
 * Computes stop deadlines and keeps the status record in step with control requests, the clock and
 * the child's end. StopAllowance picks the timeout for each kind of request, and onControl sets or
 * shortens the one deadline. millisUntilNextStep, stopProgress and deadlinePassed let the waiting
 * thread pace its check points and decide when to end the child. The child methods move the record
 * to running or stopped, with a service-specific error when the child could not start or was ended
 * at the deadline.
 */
#include "servicehost/host_state.h"

#include <algorithm>

namespace zarvo {
namespace {

// What Windows gives, less the host's reserve for ending and reporting.
uint32_t beforeWindowsGivesUp(uint32_t allowanceMillis) {
  // The reserve is capped at half the allowance: 5000 ms gives 4000, 1500 gives 750, so at least
  // half of any allowance is kept.
  return allowanceMillis - std::min(kShutdownReserveMillis, allowanceMillis / 2);
}

}  // namespace

uint32_t StopAllowance::timeoutFor(uint32_t control) const {
  switch (control) {
    case svc::kControlShutdown:
      // A shorter configured stop timeout still wins: stopMillis 30000 with shutdownMillis 5000
      // gives 4000 ms.
      return std::min(stopMillis, beforeWindowsGivesUp(shutdownMillis));
    case svc::kControlPreshutdown:
      return std::min(stopMillis, beforeWindowsGivesUp(preshutdownMillis));
    default:
      return stopMillis;
  }
}

uint32_t StopTimeoutMillis(int32_t configuredSeconds) {
  // E.g. 45 gives 45000 and 0 or -1 gives 30000; int64_t keeps the multiplication from overflowing
  // before the cap.
  const int64_t seconds = configuredSeconds > 0 ? configuredSeconds : kDefaultStopTimeoutSeconds;
  // The wait hint adds the ending grace to it: both fit the record's 32 bits.
  return static_cast<uint32_t>(std::min<int64_t>(seconds * 1000, UINT32_MAX - kEndingGraceMillis));
}

HostState::HostState(StopAllowance allowance) : allowance_(allowance) {
  if (allowance_.preshutdownMillis > 0) record_.controlsAccepted |= svc::kAcceptPreshutdown;
}

HostState::ControlStep HostState::onControl(uint32_t control, uint64_t nowMillis) {
  const bool stop = control == svc::kControlStop;
  const bool shutdown = control == svc::kControlShutdown || control == svc::kControlPreshutdown;
  // Other controls, the status query included, leave the record as it is.
  if (!stop && !shutdown) return {false, 0, 3};
  // A later request may only bring the deadline closer: a shutdown during a long stop still ends
  // the application while Windows waits for the service.
  const uint64_t deadline = nowMillis + allowance_.timeoutFor(control);
  // firstRequest_ is set only once, so grantedMillis counts from the first request even when a
  // later one shortens the deadline.
  if (!deadline_) firstRequest_ = nowMillis;
  deadline_ = deadline_ ? std::min(*deadline_, deadline) : deadline;
  ++record_.checkPoint;
  // A request after the service stopped (a late shutdown) must not revive the state.
  if (record_.currentState != svc::kStopped) record_.currentState = svc::kStopPending;
  record_.waitHint = waitHintAt(nowMillis);
  // The application is told the time to the possibly earlier deadline, not this request's own
  // timeout; the report number is 2 for stop and 1 for shutdown or pre-shutdown.
  return {true, static_cast<uint32_t>(*deadline_ - nowMillis), stop ? 2 : 1};
}

uint32_t HostState::handlerResult(uint32_t control) {
  switch (control) {
    case svc::kControlStop:
    case svc::kControlShutdown:
    case svc::kControlPreshutdown:
    case svc::kControlInterrogate:
      return 0;
    default:
      return svc::kCallNotImplemented;
  }
}

void HostState::childNotStarted() {
  record_.currentState = svc::kStopped;
  record_.win32ExitCode = svc::kServiceSpecificError;
  record_.serviceSpecificExitCode = svc::kChildNotStarted;
}

void HostState::stoppedBeforeChild() {
  record_.currentState = svc::kStopped;
}

bool HostState::childStarted() {
  if (stopRequested()) return false;
  record_.currentState = svc::kRunning;
  return true;
}

uint32_t HostState::millisUntilNextStep(uint64_t nowMillis, uint32_t idleMillis) const {
  // While stopping, the wait is the time left capped at kStopProgressMillis: 12000 ms left gives
  // 5000, 3000 gives 3000, a passed deadline 0.
  if (!deadline_ || record_.currentState != svc::kStopPending) return idleMillis;
  const uint64_t left = *deadline_ > nowMillis ? *deadline_ - nowMillis : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(left, kStopProgressMillis));
}

bool HostState::deadlinePassed(uint64_t nowMillis) const {
  return deadline_ && nowMillis >= *deadline_;
}

bool HostState::stopProgress(uint64_t nowMillis) {
  if (!deadline_ || record_.currentState != svc::kStopPending) return false;
  ++record_.checkPoint;
  record_.waitHint = waitHintAt(nowMillis);
  return true;
}

bool HostState::childEnded(uint32_t exitCode) {
  // E.g. exit code 1 while running returns false and changes nothing; exit code 1 in stop pending
  // returns true and stops without an error code.
  if (exitCode != 0 && record_.currentState != svc::kStopPending) return false;
  record_.currentState = svc::kStopped;
  return true;
}

void HostState::childEndedAtDeadline() {
  record_.currentState = svc::kStopped;
  record_.win32ExitCode = svc::kServiceSpecificError;
  record_.serviceSpecificExitCode = svc::kStopTimedOut;
}

uint32_t HostState::grantedMillis() const {
  // The cast fits: later requests only move the deadline closer, so it never lies more than one
  // uint32_t timeout after the first request.
  return deadline_ ? static_cast<uint32_t>(*deadline_ - firstRequest_) : 0;
}

uint32_t HostState::waitHintAt(uint64_t nowMillis) const {
  const uint64_t left = deadline_ && *deadline_ > nowMillis ? *deadline_ - nowMillis : 0;
  // 20000 ms left gives a hint of 30000; a passed deadline still gives kEndingGraceMillis, 10000.
  return static_cast<uint32_t>(std::min<uint64_t>(left + kEndingGraceMillis, UINT32_MAX));
}

}  // namespace zarvo
