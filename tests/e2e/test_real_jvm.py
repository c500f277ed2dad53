"""What only a real JVM shows: the launcher's run of real bytecode on the JVM of third_party/avian
(a runtime image in .\\jre without java.exe), with test applications of tests/e2e/apps."""
import time
from pathlib import Path

import pytest

import services
from harness import pack, run, wait_until, windows_path
from realjvm import jvm_lines, real_runtime
from runtimes import FIXTURES
from signing import certificate_table, sign

BUNDLED = '[{ type = "bundled", path = ".\\\\jre" }]'


def app(tmp_path: Path, apps_jar: Path, main_class: str, more: str = "", java: str = "",
        search: str = BUNDLED, name: str = "App") -> Path:
    """An executable whose class path holds the test applications; with the default search, beside
    its real runtime."""
    tmp_path.mkdir(parents=True, exist_ok=True)
    (tmp_path / "apps.jar").write_bytes(apps_jar.read_bytes())
    if search == BUNDLED:
        real_runtime(tmp_path / "jre")
    return pack(tmp_path, f"""
        classpath = [{{ archive = "apps.jar", required = true }}]
        [application]
        main_class = "{main_class}"
        {more}
        [java]
        search = {search}
        {java}
        """, name=name)


def printed(result) -> list[str]:
    """The lines the application printed. This JVM writes UTF-8 whatever the console's code
    page."""
    return jvm_lines(result.stdout.encode("cp1252").decode("utf-8"))


def test_main_receives_the_configured_and_the_given_arguments_in_order(tmp_path, apps_jar):
    exe = app(tmp_path, apps_jar, "realjvm.Args",
              'arguments = ["--port", "8080", "two words", "ä"]')
    result = run(exe, "/run", "third", "", "last one")
    assert result.code == 0, result.stdout + result.stderr
    assert printed(result) == [
        "arg --port", "arg 8080", "arg two words", "arg ä", "arg third", "arg ", "arg last one"]


@pytest.mark.parametrize("log", ["", 'stderr = "err.log"'])
def test_an_uncaught_exception_ends_the_run_with_exit_code_1_and_its_report(tmp_path, apps_jar,
                                                                             log):
    """Also when the runtime writes the exception into the error log first, which asks this JVM
    for the trace before the launcher would have it described (that crashed inside jvm.dll)."""
    exe = app(tmp_path, apps_jar, "realjvm.Throws", f"[log]\n{log}")
    result = run(exe, "/run-redirect")
    assert result.code == 1, result.stdout + result.stderr
    # This JVM names classes with slashes in its traces: "java/lang/IllegalStateException".
    text = "java.lang.IllegalStateException: the configuration is broken"
    report = result.stderr.replace("/", ".")
    assert report.count(text) == 1 and "realjvm.Throws.main" in report, report
    if log:
        logged = (tmp_path / "err.log").read_text()
        assert logged.startswith('Exception in thread "main" ') and logged.count(text) == 1, logged


def test_system_exit_from_another_thread_gives_the_run_its_code(tmp_path, apps_jar):
    result = run(app(tmp_path, apps_jar, "realjvm.ExitsFromAThread"), "/run", "7")
    assert result.code == 7, result.stdout + result.stderr


def test_included_files_are_extracted_and_their_classes_loaded(tmp_path, apps_jar):
    """The application's jar travels inside the executable; nothing lies beside it."""
    (tmp_path / "build").mkdir()
    (tmp_path / "build" / "apps.jar").write_bytes(apps_jar.read_bytes())
    real_runtime(tmp_path / "jre")
    exe = pack(tmp_path, """
        [application]
        main_class = "realjvm.Args"
        arguments = ["from inside"]
        [java]
        search = [{ type = "bundled", path = ".\\\\jre" }]
        [files]
        include = ["build/apps.jar"]
        """)
    (tmp_path / "build" / "apps.jar").unlink()
    result = run(exe, "/run")
    assert (result.code, printed(result)) == (0, ["arg from inside"]), result.stderr


@pytest.mark.parametrize("vm_options, printed_lines", [
    ('["-Xss64m"]', ["depth 100000"]),
    ("[]", None),  # the default stack is too small for it: the test shows that -Xss counts
])
def test_xss_sizes_the_stack_of_the_thread_that_runs_main(tmp_path, apps_jar, vm_options,
                                                         printed_lines):
    exe = app(tmp_path, apps_jar, "realjvm.DeepRecursion", "",
              java=f"vm_options = {vm_options}")
    result = run(exe, "/run", "100000", timeout=120)
    if printed_lines:
        assert (result.code, printed(result)) == (0, printed_lines), result.stderr
    else:
        assert result.code == 1 and "StackOverflowError" in result.stderr, result.stderr


def test_an_option_file_reaches_the_vm(tmp_path, apps_jar):
    """The .vmoptions file beside the executable. (@argument files are the runtime's jli.dll's to
    expand, and this JVM has none: the stand-in tests keep them.)"""
    exe = app(tmp_path, apps_jar, "realjvm.PrintsProperties", "",
              java="read_vmoptions_file = true")
    (tmp_path / "App.vmoptions").write_text("-Dfrom.file=option file\n-Xmx64m\n")
    result = run(exe, "/run", "from.file")
    assert (result.code, printed(result)) == (0, ["from.file=option file"]), result.stderr


ENVIRONMENT = """
[environment]
GREETING = "hello from ${ZARVO_EXEDIR}"
SEARCHED = "%SYSTEMROOT%\\\\system32;${GREETING_FROM_OUTSIDE}"
INHERITED = ""
RUNTIME_HOME = "${ZARVO_EXEDIR}jre"
"""
ENVIRONMENT_NAMES = ["env:GREETING", "env:SEARCHED", "env:INHERITED"]


def expected_environment(directory: Path) -> list[str]:
    return [f"env:GREETING=hello from {windows_path(directory)}\\",
            "env:SEARCHED=C:\\windows\\system32;from outside", "env:INHERITED=null"]


def test_the_environment_reaches_the_search_and_the_application(tmp_path, apps_jar):
    """[environment] at /run and /find-java: expanded against the inherited environment (%NAME%
    and ${NAME}) and the launcher's variables, an empty value removing an inherited variable, and
    a search entry of type env finding the runtime through a variable the project sets."""
    exe = app(tmp_path, apps_jar, "realjvm.PrintsProperties", ENVIRONMENT,
              search='[{ type = "env", name = "RUNTIME_HOME" }]')
    real_runtime(tmp_path / "jre")
    inherited = {"GREETING_FROM_OUTSIDE": "from outside", "INHERITED": "to be removed"}
    result = run(exe, "/run", *ENVIRONMENT_NAMES, env=inherited)
    assert (result.code, printed(result)) == (0, expected_environment(tmp_path)), result.stderr
    found = run(exe, "/find-java", env=inherited)
    assert found.code == 0 and "RUNTIME_HOME" in found.stdout, found.stdout


# As a service: the launcher's runtime jar (added by zpack) listens for the stop line and ends the
# JVM through System.exit, so the application's shutdown hooks run.

def lines_of(path: Path) -> list[str]:
    """The lines of an output file the application wrote through the runtime's redirection."""
    if not path.exists():
        return []
    return jvm_lines(path.read_bytes().decode("utf-8", errors="replace"))


@pytest.fixture
def real_service(tmp_path, apps_jar):
    """Installs services of the test applications; removes them after the test."""
    made = []

    def make(main_class: str, more: str = "", service: str = "") -> tuple[str, Path]:
        name = f"ZarvoRealJvm{len(made)}"
        services.remove(name)
        exe = app(tmp_path / name, apps_jar, main_class, more=f"""
            [service]
            name = "{name}"
            {service}
            [log]
            stdout = "out.log"
            {more}""")
        made.append(name)
        assert run(exe, "/install").code == 0
        return name, exe

    yield make
    for name in made:
        services.remove(name)


def test_a_service_stop_runs_the_shutdown_hooks_and_reports_a_clean_stop(real_service):
    """main returned long ago; a non-daemon thread keeps the JVM, and so the service, running."""
    name, exe = real_service("realjvm.Serves")
    out = exe.parent / "out.log"
    assert services.start(exe, name, "a", "b c").code == 0
    assert wait_until(lambda: lines_of(out) == ["started a b c"], 60), lines_of(out)
    assert run(exe, "/status").stdout == "Running.\r\n"

    stopped = run(exe, "/stop")
    assert (stopped.code, stopped.stdout) == (
        0, f"Stopping service '{name}'.\r\nService stopped\r\n")
    assert lines_of(out) == ["started a b c", "hook ran"]
    status = services.query(name)
    assert (status.state, status.win32_exit_code) == (services.STOPPED, 0)
    assert wait_until(lambda: not services.processes_of(exe), 30)


def test_a_stop_while_the_main_class_initialises_ends_the_service_cleanly(real_service):
    name, exe = real_service("realjvm.SlowToInitialise")
    out = exe.parent / "out.log"
    assert services.start(exe).code == 0
    assert wait_until(lambda: lines_of(out) == ["initialising"], 60), lines_of(out)

    began = time.monotonic()
    stopped = run(exe, "/stop")
    assert (stopped.code, stopped.stdout) == (
        0, f"Stopping service '{name}'.\r\nService stopped\r\n")
    # Not ended by the stop's time limit: the initialiser never finished, main never ran.
    assert time.monotonic() - began < 15
    assert lines_of(out) == ["initialising", "hook ran"]
    status = services.query(name)
    assert (status.state, status.win32_exit_code) == (services.STOPPED, 0)


def test_an_exception_that_ends_a_service_goes_to_the_event_log(real_service, tmp_path):
    name, exe = real_service("realjvm.Throws")
    with services.session_messages(tmp_path / "session.err", "-all,err+eventlog") as messages:
        assert services.start(exe).code == 0
        assert wait_until(lambda: not services.processes_of(exe), 60)
        text = messages.read_bytes().decode("utf-8", errors="replace")
    [entry] = [line for line in text.splitlines() if ":err:eventlog:ReportEventW " in line]
    assert "The application ended with exit code 1." in entry, entry
    # The report as the launcher wrote it; this JVM names classes with slashes.
    report = entry.replace("/", ".")
    assert "java.lang.IllegalStateException: the configuration is broken" in report, entry
    assert "at realjvm.Throws.main" in report, entry


ENDED_AT_THE_TIMEOUT = (
    "Last exit: error 1066, service-specific code 5001: the application did not stop within its "
    "stop timeout and was ended, with every process it started.\r\n")


def test_a_stop_held_up_by_a_shutdown_hook_ends_at_the_stop_timeout(real_service, tmp_path):
    """The hook never returns: 4 s after the stop request the host ends the application, and 2 s
    before that the launcher's Java side wrote every thread's stack to the error log, the hook's
    among them. The event log entry says what happened and where the stacks are."""
    name, exe = real_service("realjvm.HangsOnStop", more='stderr = "err.log"',
                             service="stop_timeout = 4")
    out, err = exe.parent / "out.log", exe.parent / "err.log"
    with services.session_messages(tmp_path / "session.err", "-all,err+eventlog") as messages:
        assert services.start(exe).code == 0
        assert wait_until(lambda: lines_of(out) == ["started"], 60), lines_of(out)
        began = time.monotonic()
        stopped = run(exe, "/stop")
        took = time.monotonic() - began
        assert (stopped.code, stopped.stdout) == (
            0, f"Stopping service '{name}'.\r\nService stopped\r\n" + ENDED_AT_THE_TIMEOUT)
        assert 3.5 < took < 10, took
        assert wait_until(lambda: not services.processes_of(exe), 30)
        # Asked before the session ends: a new service manager has forgotten the last exit.
        status = run(exe, "/status")
        assert (status.code, status.stdout) == (3, "Not running.\r\n" + ENDED_AT_THE_TIMEOUT)
        text = messages.read_bytes().decode("utf-8", errors="replace")
    assert lines_of(out) == ["started", "hook began"]
    # This JVM names classes with slashes in its traces.
    stacks = "\n".join(lines_of(err)).replace("/", ".")
    assert ("zarvo: the application has not stopped 2000 ms after the stop request; the service "
            "ends it in 2000 ms. Its threads:") in stacks, stacks
    assert '"hanging hook"' in stacks and "realjvm.HangsOnStop.holdUpTheStop" in stacks, stacks
    [entry] = [line for line in text.splitlines() if ":err:eventlog:ReportEventW " in line]
    assert "The application did not stop within 4 seconds of the stop request." in entry, entry
    # Wine's message cuts the text after some 300 characters, in the file's name.
    assert "show where it was held up.\\n\\nIts standard error goes to Z:" in entry, entry


def test_the_application_ends_with_the_service_process(real_service):
    """The service process killed from outside (an administrator, a crash): the application, which
    would hang in its shutdown hook at the end of its input, ends with it."""
    name, exe = real_service("realjvm.HangsOnStop")
    out = exe.parent / "out.log"
    assert services.start(exe).code == 0
    assert wait_until(lambda: lines_of(out) == ["started"], 60), lines_of(out)
    probe = services.wine(str(FIXTURES / "process_probe.exe"), windows_path(exe))
    rows = [line.split() for line in probe.stdout.splitlines()]
    [host] = [row for row in rows if row[1] not in {r[0] for r in rows}]
    assert len(rows) == 2, probe.stdout
    assert services.wine("taskkill", "/f", "/pid", host[0]).code == 0
    assert wait_until(lambda: not services.processes_of(exe), 15), services.processes_of(exe)


def test_the_service_sees_the_environment_as_run_does(real_service):
    """The service's child sets the same variables; the service manager's environment has no
    GREETING_FROM_OUTSIDE, so that reference stays as written."""
    name, exe = real_service("realjvm.PrintsProperties", more=ENVIRONMENT)
    assert services.start(exe, name, *ENVIRONMENT_NAMES).code == 0
    out = exe.parent / "out.log"
    want = expected_environment(exe.parent)
    want[1] = "env:SEARCHED=C:\\windows\\system32;${GREETING_FROM_OUTSIDE}"
    assert wait_until(lambda: lines_of(out) == want, 60), lines_of(out)


# Found as an installed runtime: registered as an installer registers it, no java.exe beside.

@pytest.mark.parametrize("register, search, location", [
    (lambda reg, home: reg.msi_path("Eclipse Adoptium", "JRE", "8.0.392.8", "hotspot", home),
     '[{ type = "vendors" }]', "runtimes registered by vendors' installers"),
    (lambda reg, home: reg.javasoft("Java Runtime Environment", "1.8", home),
     '[{ type = "registry" }]', "registry (JavaSoft keys and located runtimes)"),
], ids=["vendor", "javasoft"])
def test_an_installed_real_runtime_is_found_explained_and_run(tmp_path, apps_jar, registry,
                                                             register, search, location):
    home = real_runtime(tmp_path / "installed" / "jre8")
    register(registry, home)
    registry.apply()
    exe = app(tmp_path / "app", apps_jar, "realjvm.Args", 'arguments = ["found"]',
              java='min_version = "1.8"\nmax_version = "1.8"', search=search)

    explained = run(exe, "/find-java")
    assert explained.code == 0, explained.stdout + explained.stderr
    # Without java.exe, the runtime is named by the release file its version came from.
    release = windows_path(home / "release").lower()
    assert explained.stdout.replace("\r\n", "\n").splitlines() == [
        "Java search: minimum version 1.8, maximum version 1.8",
        location,
        f"    {release}, version 1.8.0: acceptable",
        f"    {release}, version 1.8.0: taken: its JVM library loads",
        f"Runtime to load: {release} (version 1.8.0)",
    ]
    result = run(exe, "/run")
    assert (result.code, printed(result)) == (0, ["arg found"]), result.stderr


def test_a_signed_executable_runs_the_real_jvm(tmp_path, apps_jar):
    unsigned = app(tmp_path, apps_jar, "realjvm.Args", 'arguments = ["configured"]',
                   name="Unsigned")
    signed = sign(unsigned, tmp_path)
    assert certificate_table(signed.read_bytes())[1] > 0
    result = run(signed, "/run", "given")
    assert (result.code, printed(result)) == (0, ["arg configured", "arg given"]), result.stderr


def test_the_bundled_image_is_taken_in_the_second_look_whatever_its_version(tmp_path, apps_jar):
    """The application's own runtime, an image without java.exe, below the configured minimum."""
    exe = app(tmp_path, apps_jar, "realjvm.Args", 'arguments = ["own runtime"]',
              java='min_version = "11"')
    result = run(exe, "/run")
    assert (result.code, printed(result)) == (0, ["arg own runtime"]), result.stderr
