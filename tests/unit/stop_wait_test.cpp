#include "service/stop_wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "service/status_values.h"

namespace zarvo {
namespace {

constexpr uint32_t P = svc::kStopPending, S = svc::kStopped, R = svc::kRunning;

// A service as a function of the milliseconds since the wait began.
using Service = std::function<std::optional<PolledStatus>(uint32_t elapsed)>;

Service always(std::optional<PolledStatus> status) {
  return [status](uint32_t) { return status; };
}

// Stop pending with `waitHint` until `after`, then `then`.
Service pendingUntil(uint32_t after, uint32_t waitHint, std::optional<PolledStatus> then) {
  return [=](uint32_t elapsed) {
    return elapsed < after ? std::optional<PolledStatus>(PolledStatus{P, 1, waitHint}) : then;
  };
}

// Stop pending with `waitHint`, the check point advancing every `everyMillis` up to `lastAdvance`.
Service advancing(uint32_t everyMillis, uint32_t lastAdvance, uint32_t waitHint) {
  return [=](uint32_t elapsed) {
    return std::optional<PolledStatus>(
        PolledStatus{P, std::min(elapsed, lastAdvance) / everyMillis + 1, waitHint});
  };
}

TEST(WaitUntilStopped, FollowsTheCheckPointWithABoundForEachStepAndTheWhole) {
  const struct {
    const char* what;
    Service service;
    uint32_t startTick;
    StopWaitEnd want;
    uint32_t wantElapsed;    // when the wait ended, after the last sleep
    uint32_t wantAllowance;  // with NoProgress
  } cases[] = {
      {"stopped at once", always(PolledStatus{S, 0, 0}), 0, StopWaitEnd::Stopped, 0, 0},
      {"running: the stop was refused", always(PolledStatus{R, 0, 0}), 0, StopWaitEnd::NotStopping,
       0, 0},
      {"the first query fails", always(std::nullopt), 0, StopWaitEnd::QueryFailed, 0, 0},
      // A tenth of the hint is 5000 ms; the reads come every 500 ms at the most.
      {"stops after a second", pendingUntil(1000, 50000, PolledStatus{S, 0, 0}), 0,
       StopWaitEnd::Stopped, 1000, 0},
      {"a query fails while pending", pendingUntil(1000, 50000, std::nullopt), 0,
       StopWaitEnd::QueryFailed, 1000, 0},
      {"back to running while pending", pendingUntil(1000, 50000, PolledStatus{R, 0, 0}), 0,
       StopWaitEnd::NotStopping, 1000, 0},
      // Without progress the first read past the allowance ends the wait.
      {"no progress: the wait hint bounds the step", always(PolledStatus{P, 1, 20000}), 0,
       StopWaitEnd::NoProgress, 20500, 20000},
      // A hint of 1000 ms: reads every 100 ms, and the step may take the minimum of 10 s.
      {"no progress: a short hint gets the minimum", always(PolledStatus{P, 1, 1000}), 0,
       StopWaitEnd::NoProgress, 10100, 10000},
      {"no progress across the tick count's wrap", always(PolledStatus{P, 1, 20000}), 0xFFFFF000u,
       StopWaitEnd::NoProgress, 20500, 20000},
      // Advances every 8 s (each within the 10 s allowance) up to 40 s: 10 s more without one.
      {"each advance starts the allowance again", advancing(8000, 40000, 0), 0,
       StopWaitEnd::NoProgress, 50100, 10000},
      // A check point that goes back is no progress: the allowance runs from the start.
      {"a check point that goes back",
       [](uint32_t elapsed) {
         return std::optional<PolledStatus>(PolledStatus{P, elapsed < 5000 ? 5u : 1u, 0});
       },
       0, StopWaitEnd::NoProgress, 10100, 10000},
      // Advancing for ever, every second: the whole wait ends after 25 hours, at the first read
      // past them (every 500 ms with a hint of 5000 ms), also across the tick count's wrap.
      {"advances for ever", advancing(1000, UINT32_MAX, 5000), 0, StopWaitEnd::TooLong,
       kLongestStopMillis + 500, 0},
      {"advances for ever across the wrap", advancing(1000, UINT32_MAX, 5000), 0xFFFFF000u,
       StopWaitEnd::TooLong, kLongestStopMillis + 500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t now = c.startTick;
    const StopWaitClock clock{[&now] { return now; }, [&now](uint32_t millis) { now += millis; }};
    // A wait that lost its bound ends here as a failed query instead of running on.
    auto query = [&]() -> std::optional<PolledStatus> {
      const uint32_t elapsed = now - c.startTick;
      if (elapsed > 2 * kLongestStopMillis) return std::nullopt;
      return c.service(elapsed);
    };
    const StopWaitResult result = WaitUntilStopped(query, clock);
    EXPECT_EQ(result.end, c.want);
    EXPECT_EQ(now - c.startTick, c.wantElapsed);
    EXPECT_EQ(result.allowanceMillis, c.wantAllowance);
  }
}

TEST(StopPollMillis, ATenthOfTheHintWithinBounds) {
  const struct {
    uint32_t waitHint, want;
  } cases[] = {{0, 100}, {1000, 100}, {2500, 250}, {5000, 500}, {50000, 500}, {UINT32_MAX, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waitHint);
    EXPECT_EQ(StopPollMillis(c.waitHint), c.want);
  }
}

}  // namespace
}  // namespace zarvo
