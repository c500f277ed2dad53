/*
 * Tests the parts of the Windows service host and its commands that need no running system: the
 * child process command line, the dependency list, the host's status state machine, install
 * settings and options, the tail of the child's output, and the texts for events, status and
 * product identity. HostState is driven in the order a service run calls it (controls with the
 * current time, the child starting, ending or failing to start), and its StatusRecord is checked
 * after each step. The option tests write keys into the global Config and call ResetConfiguration
 * before each case and after each test, so no key leaks into another test.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/text.h"
#include "config/config_store.h"
#include "config/keys.h"
#include "launcher/entry_plan.h"
#include "service/status_values.h"
#include "servicecommands/dependencies.h"
#include "servicecommands/install_options.h"
#include "servicecommands/product_identity.h"
#include "servicecommands/status_text.h"
#include "servicehost/child_command_line.h"
#include "servicehost/event_texts.h"
#include "servicehost/host_state.h"
#include "servicehost/output_tail.h"

namespace zarvo {
namespace {

using namespace std::string_literals;

TEST(ReadDependencies, MultiStringWithEmptyFieldsSkipped) {
  const struct {
    std::u16string list;
    std::optional<std::u16string> want;
  } cases[] = {
      {u"", std::nullopt},
      {u",,,", std::nullopt},
      {u"Tcpip", u"Tcpip\0\0"s},
      {u"Tcpip,,Dnscache,", u"Tcpip\0Dnscache\0\0"s},
      {u",Tcpip", u"Tcpip\0\0"s},
      {u"Tcpip, Dnscache", u"Tcpip\0 Dnscache\0\0"s},  // blanks belong to the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.list));
    // Fields are split at commas, empty ones are dropped and blanks are kept. The names are joined
    // with NUL and end with a second NUL, and an empty result gives nullopt.
    EXPECT_EQ(ReadDependencies(c.list), c.want);
  }
}

TEST(ChildCommandLine, EveryPieceComesBackFromTheTokeniser) {
  const struct {
    ArgumentList own;
    std::u16string name;
    ArgumentList start;
    std::u16string want;
  } cases[] = {
      {{u"C:\\App\\app.exe"}, u"Svc", {}, u"C:\\App\\app.exe Svc __ksx_restart"},
      {{u"C:\\Program Files\\App\\app.exe"},
       u"My Service",
       {u"a", u"b"},
       u"\"C:\\Program Files\\App\\app.exe\" \"My Service\" a b __ksx_restart"},
      // Extra tokens of the service process's own command line come before the start arguments.
      {{u"app.exe", u"-x", u"two words"},
       u"Svc",
       {u"a"},
       u"app.exe Svc -x \"two words\" a __ksx_restart"},
      // A quote in a piece would open a run to the end of the line and swallow the marker.
      {{u"C:\\Bob's\\app.exe"},
       u"Svc",
       {u"it's", u"say \"hi\"", u"\""},
       u"\"C:\\Bob's\\app.exe\" Svc \"it's\" 'say \"hi\"' '\"' __ksx_restart"},
      {{u"app.exe"}, u"Svc", {u""}, u"app.exe Svc \"\" __ksx_restart"},
      {{u"C:\\dir\\app.exe"},
       u"Svc",
       {u"C:\\trailing\\"},
       u"C:\\dir\\app.exe Svc C:\\trailing\\ __ksx_restart"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.want));
    // The line is own[0], the service name, the rest of own, the start arguments, then the restart
    // marker. A piece with a blank or a single quote gets double quotes, one with a double quote
    // gets single quotes, and an empty one becomes "".
    const ChildLine line = BuildChildCommandLine(c.own, c.name, c.start);
    ASSERT_EQ(line.status, ChildLineStatus::Ok);
    EXPECT_EQ(line.text, c.want);

    // The expected tokens are built separately, so SplitCommandLine must give back every piece of
    // the line unchanged.
    ArgumentList want{c.own[0], c.name};
    want.insert(want.end(), c.own.begin() + 1, c.own.end());
    want.insert(want.end(), c.start.begin(), c.start.end());
    want.emplace_back(kRestartMarker);
    ArgumentList got;
    SplitCommandLine(line.text, got);
    EXPECT_EQ(got, want);
  }
}

TEST(ChildCommandLine, RefusedRatherThanCut) {
  const ArgumentList own{u"app.exe"};
  const ChildLine both = BuildChildCommandLine(own, u"Svc", ArgumentList{u"it's \"x\""});
  // A piece holding both quote characters cannot be quoted either way. The culprit is kept for the
  // event text, and no line is given.
  EXPECT_EQ(both.status, ChildLineStatus::UnquotablePiece);
  EXPECT_EQ(both.culprit, u"it's \"x\"");
  EXPECT_TRUE(both.text.empty());

  // "app.exe Svc " + argument + " __ksx_restart": the longest argument that fits
  // kChildCommandLineMaxChars, and one more.
  const size_t fixed = std::u16string(u"app.exe Svc  __ksx_restart").size();
  const std::u16string longest(kChildCommandLineMaxChars - fixed, u'x');
  EXPECT_EQ(BuildChildCommandLine(own, u"Svc", ArgumentList{longest}).text.size(),
            kChildCommandLineMaxChars);
  // One more character is refused outright; the line is never cut.
  const ChildLine tooLong = BuildChildCommandLine(own, u"Svc", ArgumentList{longest + u"x"});
  EXPECT_EQ(tooLong.status, ChildLineStatus::TooLong);
  EXPECT_TRUE(tooLong.text.empty());
}

TEST(ChildPriority, OnlyTheSixClasses) {
  for (uint32_t value : {0x40u, 0x4000u, 0x20u, 0x8000u, 0x80u, 0x100u}) {
    // Each value alone is accepted; 0x4020 in the next list joins two accepted ones, 0x4000 and
    // 0x20, and is refused.
    EXPECT_TRUE(IsPriorityClass(value)) << value;
  }
  // Suspended, debugged, a console of its own, two classes at once, nothing.
  for (uint32_t value : {0x4u, 0x1u, 0x10u, 0x4020u, 0u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(IsPriorityClass(value)) << value;
  }
}

TEST(HostState, InitialRecordReportsRunningAtOnce) {
  // The default host's first record already reports running, with a wait hint of 50000, check
  // point 0 and no exit codes.
  const StatusRecord r = HostState().record();
  EXPECT_EQ(r.serviceType, 0x30u);
  EXPECT_EQ(r.currentState, svc::kRunning);
  EXPECT_EQ(r.controlsAccepted, 5u);
  EXPECT_EQ(r.win32ExitCode, 0u);
  EXPECT_EQ(r.serviceSpecificExitCode, 0u);
  EXPECT_EQ(r.checkPoint, 0u);
  EXPECT_EQ(r.waitHint, 50000u);
}

// 30 s to stop, 5 s from Windows at shutdown, pre-shutdown accepted with 10 s.
constexpr StopAllowance kAllowance{30000, 5000, 10000};

TEST(HostState, ControlsStartABoundedStop) {
  const struct {
    uint32_t control;
    bool stopLine;
    int reportNumber;
    uint32_t state;
    uint32_t checkPoint;
    uint32_t stopTimeout;  // what the stop line tells the application
  } cases[] = {
      {svc::kControlStop, true, 2, svc::kStopPending, 1, 30000},
      // At shutdown: what Windows gives less the host's reserve for ending and reporting.
      {svc::kControlShutdown, true, 1, svc::kStopPending, 1, 4000},
      {svc::kControlPreshutdown, true, 1, svc::kStopPending, 1, 9000},
      {svc::kControlInterrogate, false, 3, svc::kRunning, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    HostState host(kAllowance);
    // onControl gets the current time, 1000 here. Stop gets the full 30000, shutdown gets 5000
    // less a 1000 reserve, which is 4000, and pre-shutdown gets 10000 − 1000 = 9000.
    const HostState::ControlStep step = host.onControl(c.control, 1000);
    EXPECT_EQ(step.sendStopLine, c.stopLine);
    EXPECT_EQ(step.reportNumber, c.reportNumber);
    EXPECT_EQ(step.stopTimeoutMillis, c.stopTimeout);
    EXPECT_EQ(host.record().currentState, c.state);
    EXPECT_EQ(host.record().checkPoint, c.checkPoint);
    // The wait hint covers the time left and the ending after it.
    EXPECT_EQ(host.record().waitHint, c.stopLine ? c.stopTimeout + kEndingGraceMillis : 50000u);
  }
}

TEST(HostState, TheStopRunsToItsDeadlineAndNoFurther) {
  HostState host(StopAllowance{3000, 5000, 0});
  EXPECT_TRUE(host.childStarted());
  // While running there is no deadline, so the wait is the given maximum, 60000.
  EXPECT_EQ(host.millisUntilNextStep(0, 60000), 60000u);  // running: no deadline
  EXPECT_FALSE(host.deadlinePassed(1u << 30));
  // No stop has been asked for, so no progress report is made.
  EXPECT_FALSE(host.stopProgress(0));

  host.onControl(svc::kControlStop, 100);
  // A stop at 100 with 3000 allowed puts the deadline at 3100, so at 2100 there are 1000 left.
  EXPECT_EQ(host.millisUntilNextStep(100, 60000), 3000u);
  EXPECT_EQ(host.millisUntilNextStep(2100, 60000), 1000u);
  // Each progress report advances the check point and shortens the wait hint with the time left.
  EXPECT_TRUE(host.stopProgress(2100));
  EXPECT_EQ(host.record().checkPoint, 2u);
  EXPECT_EQ(host.record().waitHint, 1000 + kEndingGraceMillis);
  EXPECT_FALSE(host.deadlinePassed(3099));
  EXPECT_TRUE(host.deadlinePassed(3100));
  EXPECT_EQ(host.millisUntilNextStep(5000, 60000), 0u);
  // A second stop does not give more time.
  EXPECT_EQ(host.onControl(svc::kControlStop, 2100).stopTimeoutMillis, 1000u);

  // Ending the child at the deadline records stopped with 1066 and 5001, the pair LastExitLine
  // explains as a stop timeout. grantedMillis is the full 3000 the stop got.
  host.childEndedAtDeadline();
  EXPECT_EQ(host.grantedMillis(), 3000u);
  const StatusRecord& r = host.record();
  EXPECT_EQ(r.currentState, svc::kStopped);
  EXPECT_EQ(r.win32ExitCode, 1066u);
  EXPECT_EQ(r.serviceSpecificExitCode, 5001u);
  // Once the host is stopped, progress reports are declined.
  EXPECT_FALSE(host.stopProgress(5000));
}

TEST(HostState, AShutdownDuringALongStopBringsTheDeadlineCloser) {
  HostState host(StopAllowance{60000, 2000, 0});
  host.onControl(svc::kControlStop, 0);
  // Windows gives 2 s; the host keeps 1 s of them for itself.
  EXPECT_EQ(host.onControl(svc::kControlShutdown, 10000).stopTimeoutMillis, 1000u);
  // The deadline moves from 60000 to 10000 + (2000 − 1000) = 11000; grantedMillis counts from the
  // stop request, so it reads 11000.
  EXPECT_TRUE(host.deadlinePassed(11000));
  EXPECT_EQ(host.grantedMillis(), 11000u);
}

TEST(StopAllowance, TimeoutsByRequest) {
  const struct {
    StopAllowance allowance;
    uint32_t control;
    uint32_t want;
  } cases[] = {
      {{30000, 5000, 0}, svc::kControlStop, 30000},
      {{30000, 20000, 0}, svc::kControlShutdown, 19000},
      {{3000, 20000, 0}, svc::kControlShutdown, 3000},  // the stop timeout is shorter
      {{30000, 1500, 0}, svc::kControlShutdown, 750},   // the reserve is at most half
      {{30000, 0, 0}, svc::kControlShutdown, 0},
      {{30000, 5000, 180000}, svc::kControlPreshutdown, 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    // Shutdown and pre-shutdown get their own time less a reserve of 1000, or of half that time
    // when half is less (1500 gives 750), and never more than the stop timeout. So 180000 − 1000
    // for pre-shutdown is capped at 30000.
    EXPECT_EQ(c.allowance.timeoutFor(c.control), c.want);
  }
  // StopTimeoutMillis takes seconds: 0 or a negative value gives the default 30000, and 1 gives
  // 1000.
  EXPECT_EQ(StopTimeoutMillis(0), 30000u);
  EXPECT_EQ(StopTimeoutMillis(-5), 30000u);
  EXPECT_EQ(StopTimeoutMillis(1), 1000u);
  // Beyond what a wait hint can hold with the ending grace: the largest that fits.
  EXPECT_EQ(StopTimeoutMillis(INT32_MAX), UINT32_MAX - kEndingGraceMillis);
}

TEST(HostState, PreshutdownIsAcceptedOnlyWithItsTimeout) {
  EXPECT_EQ(HostState(StopAllowance{30000, 5000, 0}).record().controlsAccepted, 5u);
  HostState host(kAllowance);
  // With a pre-shutdown timeout configured, the accepted controls become 0x105 instead of 5.
  EXPECT_EQ(host.record().controlsAccepted, 0x105u);
  // Whatever the child's exit code, the stop was asked for: stopped, no error.
  host.onControl(svc::kControlPreshutdown, 0);
  EXPECT_TRUE(host.childEnded(1));
  EXPECT_EQ(host.record().currentState, svc::kStopped);
  EXPECT_EQ(host.record().win32ExitCode, 0u);
  // A late shutdown does not revive the state.
  host.onControl(svc::kControlShutdown, 10);
  EXPECT_EQ(host.record().currentState, svc::kStopped);
}

TEST(HostState, ChildEnd) {
  const struct {
    std::optional<uint32_t> request;  // a control before the child ends
    uint32_t exitCode;
    bool reported;
    uint32_t state;
  } cases[] = {
      {std::nullopt, 0, true, svc::kStopped},
      // Ended by itself with an error: nothing is reported, the manager sees the process end.
      {std::nullopt, 3, false, svc::kRunning},
      {svc::kControlStop, 3, true, svc::kStopped},
      {svc::kControlShutdown, 1, true, svc::kStopped},
      {4, 3, false, svc::kRunning},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.request.value_or(0) << " " << c.exitCode);
    HostState host;
    EXPECT_TRUE(host.childStarted());
    // Only stop, shutdown and pre-shutdown count as requests. Control 4 does not, so exit 3 is
    // treated as the child ending by itself.
    if (c.request) host.onControl(*c.request, 0);
    EXPECT_EQ(host.childEnded(c.exitCode), c.reported);
    EXPECT_EQ(host.record().currentState, c.state);
    // The win32 exit code stays 0 in every case; a child's error exit is never turned into a
    // reported error.
    EXPECT_EQ(host.record().win32ExitCode, 0u);
  }
}

TEST(HostState, EarlyStopIsNeitherLostNorOverwritten) {
  HostState host;
  host.onControl(svc::kControlStop, 0);
  EXPECT_TRUE(host.stopRequested());
  // The running report after the child's creation would tell the manager the stop was dropped.
  EXPECT_FALSE(host.childStarted());
  EXPECT_EQ(host.record().currentState, svc::kStopPending);
  // The early stop is honoured when the child ends, whatever its exit code.
  EXPECT_TRUE(host.childEnded(1));
  EXPECT_EQ(host.record().currentState, svc::kStopped);

  HostState notStarted;
  notStarted.onControl(svc::kControlShutdown, 0);
  // stoppedBeforeChild records a clean stop when a shutdown came before any child was created.
  notStarted.stoppedBeforeChild();
  EXPECT_EQ(notStarted.record().currentState, svc::kStopped);
  EXPECT_EQ(notStarted.record().win32ExitCode, 0u);
}

TEST(HostState, ChildNotStartedIsAServiceSpecificError) {
  HostState host;
  // The host records stopped with 1066 and 5000, the pair LastExitLine explains as the
  // application's process not starting.
  host.childNotStarted();
  EXPECT_EQ(host.record().currentState, svc::kStopped);
  EXPECT_EQ(host.record().win32ExitCode, 1066u);
  EXPECT_EQ(host.record().serviceSpecificExitCode, 5000u);
}

}  // namespace
}  // namespace zarvo

namespace zarvo {
namespace {

TEST(InstallExtras, OnlyWhatDiffersIsChangedAndUndone) {
  using E = ExtraSetting;
  // A reset period of 3600 with one restart after 5000; the second policy differs only in the flag
  // that FailureActionsFlag stands for.
  const FailurePolicy restart{3600, {{kFailureActionRestart, 5000}}, false};
  const FailurePolicy restartOnErrorStop{3600, {{kFailureActionRestart, 5000}}, true};
  const struct {
    const char* what;
    ServiceExtras current;
    ServiceExtras wanted;
    std::vector<ExtraSetting> changed;
  } cases[] = {
      {"a new entry without options", {}, {}, {}},
      {"a new entry with every option",
       {},
       {true, restartOnErrorStop, 120000u},
       {E::DelayedAutoStart, E::FailureActions, E::FailureActionsFlag, E::Preshutdown}},
      {"an entry that has them already",
       {true, restartOnErrorStop, 120000u},
       {true, restartOnErrorStop, 120000u},
       {}},
      // An earlier version's settings the configuration no longer has are taken away, except the
      // pre-shutdown timeout, which counts only when the host accepts the control.
      {"options dropped",
       {true, restartOnErrorStop, 120000u},
       {},
       {E::DelayedAutoStart, E::FailureActions, E::FailureActionsFlag}},
      {"another reset period",
       {false, restart, std::nullopt},
       {false, {60, restart.actions, false}, std::nullopt},
       {E::FailureActions}},
      // Without actions the reset period means nothing: no call for it.
      {"no actions either way", {false, {86400, {}, false}, std::nullopt}, {}, {}},
      {"another pre-shutdown timeout",
       {false, {}, 180000u},
       {false, {}, 120000u},
       {E::Preshutdown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ChangedExtras lists, in a fixed order, each setting whose wanted value differs from the
    // current one, so only those are set or undone.
    EXPECT_EQ(ChangedExtras(c.current, c.wanted), c.changed);
  }
  InstallOptions options;
  options.delayedAutoStart = true;
  options.failure = restart;
  options.preshutdownMillis = 60000;
  // WantedExtras takes delayed start, failure policy and pre-shutdown timeout from the options;
  // default options want none of them.
  EXPECT_EQ(WantedExtras(options), (ServiceExtras{true, restart, 60000u}));
  EXPECT_EQ(WantedExtras(InstallOptions{}), ServiceExtras{});
}

TEST(ReadInstallOptions, RecordsFromTheConfiguration) {
  const FailureAction restart30{kFailureActionRestart, 30000};
  const FailureAction none{kFailureActionNone, 0};
  const struct {
    const char* what;
    std::map<int32_t, std::string> config;
    bool autoStart;
    InstallOptions want;
  } cases[] = {
      {"nothing configured", {}, true, {.displayName = u"Svc"}},
      {"display name, LocalService, delayed",
       {{key::kServiceName, "Svc"},
        {key::kServiceDisplayName, "My \xE9 Service"},
        {key::kServiceAccount, "localservice"},
        {key::kServiceDelayedAutoStart, "1"}},
       true,
       {.displayName = u"My \u00E9 Service",
        .account = u"NT AUTHORITY\\LocalService",
        .delayedAutoStart = true}},
      {"delayed start needs automatic start",
       {{key::kServiceDelayedAutoStart, "1"}},
       false,
       {.displayName = u"Svc"}},
      {"LocalSystem is the default",
       {{key::kServiceAccount, "LocalSystem"}},
       true,
       {.displayName = u"Svc"}},
      {"network service",
       {{key::kServiceAccount, "NetworkService"}},
       true,
       {.displayName = u"Svc", .account = u"NT AUTHORITY\\NetworkService"}},
      {"virtual account",
       {{key::kServiceAccount, "virtual"}},
       true,
       {.displayName = u"Svc", .account = u"NT SERVICE\\Svc"}},
      {"restart on every failure, a day's reset period",
       {{key::kServiceRestartDelay, "30"}},
       true,
       {.displayName = u"Svc", .failure = FailurePolicy{86400, {restart30}, false}}},
      {"two restarts, then none; own reset period; on error stops",
       {{key::kServiceRestartDelay, "30"},
        {key::kServiceRestartLimit, "2"},
        {key::kServiceFailureResetPeriod, "600"},
        {key::kServiceRestartOnErrorStop, "1"}},
       true,
       {.displayName = u"Svc", .failure = FailurePolicy{600, {restart30, restart30, none}, true}}},
      {"a limit without a delay does nothing",
       {{key::kServiceRestartLimit, "2"}},
       true,
       {.displayName = u"Svc"}},
      {"delay clamped to 32 bits",
       {{key::kServiceRestartDelay, "2147483647"}},
       true,
       {.displayName = u"Svc",
        .failure = FailurePolicy{86400, {{kFailureActionRestart, 0xFFFFFFFFu}}, false}}},
      {"pre-shutdown timeout",
       {{key::kServicePreshutdownTimeout, "300"}},
       true,
       {.displayName = u"Svc", .preshutdownMillis = 300000u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConfiguration();
    // Each case starts from an empty configuration and sets only its own keys.
    for (const auto& [id, value] : c.config) Config().set(id, value);
    // Delays count in seconds and become milliseconds (30 gives 30000); 2147483647 × 1000 exceeds
    // 32 bits and is clamped to 0xFFFFFFFF. A limit of 2 gives two restarts and a final no-action,
    // and the reset period defaults to 86400. Delayed start needs autoStart. Accounts map to NT
    // AUTHORITY names, or to an NT SERVICE account named after the service, and LocalSystem leaves
    // the account empty.
    const InstallOptionsResult read = ReadInstallOptions(u"Svc", c.autoStart);
    ASSERT_TRUE(read.options.has_value());
    EXPECT_TRUE(*read.options == c.want);
  }
  // Leaves the global configuration empty for the tests that follow.
  ResetConfiguration();
}

// One executable may be registered under several names; Windows wants every display name
// unique, so a name other than the configured one shows in parentheses after it.
TEST(ReadInstallOptions, DisplayNameStaysUniqueUnderAnotherName) {
  const struct {
    std::u16string name;
    std::string display;
    std::u16string want;
  } cases[] = {
      {u"Svc", "Hello Service", u"Hello Service"},
      {u"SVC", "Hello Service", u"Hello Service"},  // service names ignore letter case
      {u"Second", "Hello Service", u"Hello Service (Second)"},
      {u"Second", "", u"Second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.name));
    ResetConfiguration();
    Config().set(key::kServiceName, "Svc");
    Config().set(key::kServiceDisplayName, c.display);
    // The service name is compared with the configured one, ignoring case. Only another name is
    // added in parentheses, and an empty display name falls back to the name as given.
    const InstallOptionsResult read = ReadInstallOptions(c.name, false);
    ASSERT_TRUE(read.options.has_value());
    EXPECT_EQ(read.options->displayName, c.want);
  }
  ResetConfiguration();
}

// Names that Windows would refuse are found before an earlier entry is deleted.
TEST(ReadInstallOptions, NamesWindowsRefusesAreRefusedFirst) {
  const std::u16string long257(257, u'n');
  const struct {
    std::u16string name;
    std::string display;
    std::u16string want;
  } cases[] = {
      {u"a/b", "", u"The service name 'a/b' holds a '/' or '\\', which Windows does not allow.\n"},
      {u"a\\b", "",
       u"The service name 'a\\b' holds a '/' or '\\', which Windows does not allow.\n"},
      {long257, "",
       u"The service name must have 1 to 256 characters; '" + long257 + u"' has 257.\n"},
      {u"Svc", std::string(257, 'd'),
       u"The display name '" + std::u16string(257, u'd') + u"' is longer than 256 characters.\n"},
      // Under another name the parentheses make the display name longer.
      {u"Other", std::string(250, 'd'),
       u"The display name '" + std::u16string(250, u'd') +
           u" (Other)' is longer than 256 characters.\n"},
  };
  for (const auto& c : cases) {
    ResetConfiguration();
    Config().set(key::kServiceName, "Svc");
    Config().set(key::kServiceDisplayName, c.display);
    // A '/' or '\' in the name, a name over 256 characters, or a display name over 256 once any
    // suffix is added is refused. Example: 250 d's plus ' (Other)' make 258.
    const InstallOptionsResult read = ReadInstallOptions(c.name, false);
    EXPECT_FALSE(read.options.has_value());
    EXPECT_EQ(read.error, c.want);
  }
  ResetConfiguration();
  // 256 characters is the longest name accepted.
  EXPECT_TRUE(ReadInstallOptions(std::u16string(256, u'n'), false).options.has_value());
}

// What a registered command line may run, in the order Windows tries it.
TEST(ProgramsOfCommandLine, QuotedOrEachPrefixAtABlank) {
  const struct {
    std::u16string line;
    std::vector<std::u16string> want;
  } cases[] = {
      {u"\"C:\\Program Files\\App\\app.exe\"", {u"C:\\Program Files\\App\\app.exe"}},
      {u"\"C:\\a.exe\" -k x", {u"C:\\a.exe"}},
      {u"C:\\Windows\\svc.exe", {u"C:\\Windows\\svc.exe"}},
      {u"C:\\Program Files\\x.exe -k",
       {u"C:\\Program", u"C:\\Program Files\\x.exe", u"C:\\Program Files\\x.exe -k"}},
      {u"\"unterminated", {u"unterminated"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.line));
    // A quoted start gives only the quoted text, and an unterminated quote gives the rest of the
    // line. An unquoted line gives each prefix ending before a blank, then the whole line: three
    // for 'C:\Program Files\x.exe -k'. An empty line gives none.
    EXPECT_EQ(ProgramsOfCommandLine(c.line), c.want);
  }
}

TEST(ReadInstallOptions, UnknownAccountIsRefused) {
  ResetConfiguration();
  Config().set(key::kServiceAccount, "Administrator");
  // Any account outside the four known names fails the read, and the message lists the accepted
  // ones.
  const InstallOptionsResult read = ReadInstallOptions(u"Svc", false);
  EXPECT_FALSE(read.options.has_value());
  EXPECT_EQ(read.error,
            u"Unknown service account 'Administrator' (expected LocalSystem, LocalService, "
            u"NetworkService or virtual).\n");
  ResetConfiguration();
}

TEST(OutputTail, KeepsTheLastBytesFromALineStart) {
  const struct {
    const char* what;
    std::vector<std::string> appends;
    std::string want;
  } cases[] = {
      {"all kept", {"ab\n", "cd"}, "ab\ncd"},
      {"exactly full", {"0123456789"}, "0123456789"},
      {"older lines dropped", {"one\ntwo\n", "three"}, "two\nthree"},
      {"the cut line is dropped whole", {"aaaa\nbb", "b\ncccc"}, "bbb\ncccc"},
      // A cut inside the two bytes of an é: the line with the half character goes.
      {"multibyte cut", {"\xC3\xA9yyy\n\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
      {"no line feed to cut at", {"0123456789abc"}, "3456789abc"},
      {"one block larger than the tail", {"12", "345678901234\nxy"}, "xy"},
      {"NUL bytes removed", {std::string("a\0b", 3)}, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Ten bytes are kept. When the cut falls inside a line, the kept text starts after the next
    // line feed: 'aaaa\nbbb\ncccc' is 13 bytes, its last 10 start inside 'aaaa', so 'bbb\ncccc'
    // stays. Likewise '8901234\nxy' becomes 'xy'. Without a line feed in those bytes, the raw last
    // 10 stay.
    OutputTail tail(10);
    for (const std::string& a : c.appends) tail.append(a);
    EXPECT_EQ(tail.text(), c.want);
  }
}

TEST(HostState, TheExtendedHandlerImplementsOnlyWhatItHandles) {
  // Each control the handler acts on returns 0; every other value returns 120.
  for (const uint32_t handled : {1u, 4u, 5u, 15u}) EXPECT_EQ(HostState::handlerResult(handled), 0u);
  for (const uint32_t other : {2u, 3u, 6u, 11u, 0x40u}) {
    EXPECT_EQ(HostState::handlerResult(other), 120u) << other;  // ERROR_CALL_NOT_IMPLEMENTED
  }
}

TEST(EventTexts, WhyTheChildWasNotStarted) {
  ChildLine unquotable;
  unquotable.status = ChildLineStatus::UnquotablePiece;
  unquotable.culprit = u"it's \"x\"";
  ChildLine tooLong;
  tooLong.status = ChildLineStatus::TooLong;
  const struct {
    std::u16string reason;
    std::u16string want;
  } cases[] = {
      {ChildLineProblem(unquotable),
       u"the start argument it's \"x\" holds both quote characters, which no command line passes"},
      {ChildLineProblem(tooLong), u"its command line would be longer than 11999 characters"},
      {ChildLineProblem(ChildLine{}), u""},
      {PipesNotMadeReason(8), u"the pipes to it could not be made (error 8)"},
      {ProcessNotCreatedReason(2, u"The system cannot find the file specified."),
       u"error 2, The system cannot find the file specified."},
  };
  // ChildLineProblem gives an empty reason for a line with no problem; the other reasons put the
  // system error number in their text.
  for (const auto& c : cases) EXPECT_EQ(c.reason, c.want);
}

TEST(EventTexts, Compose) {
  EXPECT_EQ(ChildFailureText(1, u"No JVM found.\n"),
            u"The application ended with exit code 1.\n\nIts last output:\nNo JVM found.\n");
  // Without any output, the text is the exit line alone, with no blank lines after it.
  EXPECT_EQ(ChildFailureText(3, u""), u"The application ended with exit code 3.");
  // ChildNotStartedText adds a final period only when the reason does not already end with one.
  EXPECT_EQ(ChildNotStartedText(u"error 2, The system cannot find the file specified."),
            u"The service could not start the application's process: error 2, The system cannot "
            u"find the file specified.");
  EXPECT_EQ(ChildNotStartedText(u"its command line would be longer than 11999 characters"),
            u"The service could not start the application's process: its command line would be "
            u"longer than 11999 characters.");
  // Windows' status codes read as such, and the files the application's output went to are
  // named: the output the host kept then lacks what went there.
  EXPECT_EQ(ChildFailureText(0xC0000005u, u""),
            u"The application ended with exit code 0xC0000005.");
  // Named output files come before the last output, one line each; an empty entry, as in the next
  // call, leaves its line out.
  EXPECT_EQ(ChildFailureText(1, u"x\n", {u"C:\\App\\error.log", u"C:\\App\\output.log"}),
            u"The application ended with exit code 1.\n\nIts standard error goes to "
            u"C:\\App\\error.log.\nIts standard output goes to C:\\App\\output.log.\n\nIts last "
            u"output:\nx\n");
  EXPECT_EQ(ChildFailureText(1, u"", {{}, u"C:\\out.log"}),
            u"The application ended with exit code 1.\n\nIts standard output goes to C:\\out.log.");
  // The timeout is given in milliseconds and shown in seconds, so 30000 reads as 30 seconds.
  EXPECT_EQ(StopTimeoutText(30000, u"\"main\" RUNNABLE\n", {u"C:\\App\\error.log", {}}),
            u"The application did not stop within 30 seconds of the stop request. The service "
            u"ended it, with every process it started. The stacks of its threads, written to its "
            u"standard error shortly before, show where it was held up.\n\nIts standard error "
            u"goes to C:\\App\\error.log.\n\nIts last output:\n\"main\" RUNNABLE\n");
  // Seconds are used only for whole seconds, so 4500 stays in ms.
  EXPECT_EQ(DurationText(1000), u"1 second");
  EXPECT_EQ(DurationText(4500), u"4500 ms");
}

TEST(StatusText, EveryStateHasItsLineAndExitCode) {
  const struct {
    uint32_t state;
    std::u16string_view text;
    int exitCode;
  } cases[] = {
      {1, u"Not running.\n", 3},       {2, u"Start pending.\n", 12},
      {3, u"Stop pending.\n", 13},     {4, u"Running.\n", 0},
      {5, u"Continue pending.\n", 15}, {6, u"Pause pending.\n", 16},
      {7, u"Paused.\n", 17},           {0xFFFFFFFFu, u"Unknown state.\n", 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // States 1 to 7 each have a line and an exit code; any other value reads as unknown, with exit
    // code 99.
    const StateReport report = DescribeState(c.state);
    EXPECT_EQ(report.text, c.text);
    EXPECT_EQ(report.exitCode, c.exitCode);
  }
}

TEST(StatusText, TheLastExitSaysWhatEnded) {
  // There is no line when the win32 code is 0, whatever the service-specific code; the 1077 case
  // also gives none.
  EXPECT_EQ(LastExitLine(0, 5001, u"ignored"), std::nullopt);
  EXPECT_EQ(LastExitLine(1077, 0, u"Service not started since last boot."), std::nullopt);
  // With 1066 the service-specific code is shown, and 5001 and 5000 are explained, while the
  // system message is ignored. Other codes show the system message when there is one.
  EXPECT_EQ(LastExitLine(1066, 5001, u"The service has returned a service-specific error code."),
            u"Last exit: error 1066, service-specific code 5001: the application did not stop "
            u"within its stop timeout and was ended, with every process it started.\n");
  EXPECT_EQ(LastExitLine(1066, 5000, u""),
            u"Last exit: error 1066, service-specific code 5000: the service could not start the "
            u"application's process.\n");
  EXPECT_EQ(LastExitLine(1066, 42, u""), u"Last exit: error 1066, service-specific code 42.\n");
  EXPECT_EQ(LastExitLine(1067, 0, u"The process terminated unexpectedly."),
            u"Last exit: error 1067: The process terminated unexpectedly.\n");
  EXPECT_EQ(LastExitLine(1067, 0, u""), u"Last exit: error 1067.\n");
}

TEST(ProductIdentity, OnlyTheSameProductIsAnEarlierVersion) {
  const ProductIdentity hello{u"Zarvo Hello", u""};
  const ProductIdentity helloMsi{u"Zarvo Hello", u"{3E7C2B9A-58D1-4F60-9C2E-7A4B1D08F5C3}"};
  const struct {
    const char* what;
    ProductIdentity mine;
    std::optional<ProductIdentity> theirs;
    bool same;
  } cases[] = {
      {"packed before identities", hello, std::nullopt, true},
      {"same name", hello, ProductIdentity{u"zarvo hello", u""}, true},
      {"another name", hello, ProductIdentity{u"Billing", u""}, false},
      {"one of them without an upgrade code", helloMsi, hello, true},
      {"same upgrade code, renamed", helloMsi,
       ProductIdentity{u"Hello 2", u"{3e7c2b9a-58d1-4f60-9c2e-7a4b1d08f5c3}"}, true},
      {"same name, another upgrade code", helloMsi,
       ProductIdentity{u"Zarvo Hello", u"{00000000-58D1-4F60-9C2E-7A4B1D08F5C3}"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A product without a known identity counts as the same. Names match ignoring case. When both
    // have upgrade codes, the codes decide, ignoring case, and the names do not count; when one
    // lacks a code, the names decide.
    EXPECT_EQ(SameProduct(c.mine, c.theirs), c.same);
  }

  LauncherConfig config;
  // Without the product identity key, IdentityOf gives nothing.
  EXPECT_EQ(IdentityOf(config), std::nullopt);
  config.set(key::kProductIdentity, "Zarvo H\xC3\xA9llo");  // UTF-8
  config.set(key::kProductUpgradeCode, "{3E7C2B9A-58D1-4F60-9C2E-7A4B1D08F5C3}");
  const std::optional<ProductIdentity> read = IdentityOf(config);
  ASSERT_TRUE(read);
  // The UTF-8 bytes of the configured name come back decoded into UTF-16.
  EXPECT_EQ(read->name, u"Zarvo H\u00E9llo");
  EXPECT_EQ(read->upgradeCode, helloMsi.upgradeCode);
}

}  // namespace
}  // namespace zarvo
