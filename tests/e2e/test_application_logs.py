"""The application's log files ([log] stderr and stdout) with the real JVM of third_party/avian:
what a start keeps, rolling by size with no line lost or cut, both streams in one file, /run
against /run-redirect, a console copy beside the running service, and the service's own output
log. The file mechanics themselves (privacy, links, a reader that blocks a roll) are in
tests/win/rolling_log_shell_test.cpp."""
from __future__ import annotations

import re
from pathlib import Path

import pytest

import services
from harness import pack, run, wait_until, windows_path
from realjvm import jvm_lines, real_runtime

LINE = re.compile(r"(out|err) line (\d{6}) x*")


def app(directory: Path, apps_jar: Path, log: str, service: str = "") -> Path:
    """An executable of realjvm.Writes beside its real runtime, with `log` as its [log] table."""
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "apps.jar").write_bytes(apps_jar.read_bytes())
    real_runtime(directory / "jre")
    return pack(directory, f"""
        classpath = [{{ archive = "apps.jar", required = true }}]
        [service]
        name = "{service or 'ZarvoLogs'}"
        [application]
        main_class = "realjvm.Writes"
        [java]
        search = [{{ type = "bundled", path = ".\\\\jre" }}]
        [log]
        {log}
        """)


def lines(path: Path) -> list[str]:
    return jvm_lines(path.read_bytes().decode("utf-8")) if path.exists() else []


def numbers(found: list[str], stream: str = "out") -> list[int]:
    """The line numbers of `stream`, each line checked whole."""
    for line in found:
        assert LINE.fullmatch(line), line
    return [int(m.group(2)) for m in map(LINE.fullmatch, found) if m.group(1) == stream]


def test_a_start_keeps_the_previous_run_and_files_roll_by_size_at_line_ends(tmp_path, apps_jar):
    exe = app(tmp_path, apps_jar, 'stdout = "logs\\\\app.log"\nmax_size = "1 KB"\nkeep = 2')
    logs = tmp_path / "logs"
    first = run(exe, "/run-redirect", "40", "out", "60")
    assert (first.code, first.stdout) == (0, ""), first.stderr
    # 40 lines of 61 bytes, 16 to a file of 1 KB: the current file and two rolled ones hold the
    # newest, older ones are gone; every line whole, none missing between them.
    kept = [lines(logs / name) for name in ("app.log.2", "app.log.1", "app.log")]
    assert [len(found) for found in kept] == [16, 16, 8]
    assert sum(map(numbers, kept), []) == list(range(1, 41))[-40:]
    assert not (logs / "app.log.3").exists()

    second = run(exe, "/run-redirect", "3", "out", "60")
    assert second.code == 0, second.stderr
    # The start rolled the first run's last file away instead of emptying it.
    assert numbers(lines(logs / "app.log")) == [1, 2, 3]
    assert numbers(lines(logs / "app.log.1")) == list(range(33, 41))
    assert numbers(lines(logs / "app.log.2")) == list(range(17, 33))


def test_both_streams_in_one_file_keep_their_lines_whole(tmp_path, apps_jar):
    exe = app(tmp_path, apps_jar, 'stdout = "app.log"\nstderr = "app.log"')
    result = run(exe, "/run-redirect", "200", "both", "70")
    assert (result.code, result.stdout, result.stderr) == (0, "", "")
    found = lines(tmp_path / "app.log")
    assert numbers(found, "out") == list(range(1, 201))
    assert numbers(found, "err") == list(range(1, 201))


def test_run_stays_on_the_console_and_run_redirect_writes_the_file(tmp_path, apps_jar):
    exe = app(tmp_path, apps_jar, 'stdout = "app.log"')
    console = run(exe, "/run", "2", "out", "20")
    assert console.code == 0
    assert numbers(jvm_lines(console.stdout)) == [1, 2]
    assert not (tmp_path / "app.log").exists()
    redirected = run(exe, "/run-redirect", "2", "out", "20")
    assert (redirected.code, redirected.stdout) == (0, "")
    assert numbers(lines(tmp_path / "app.log")) == [1, 2]


def test_a_console_copy_beside_the_running_service_leaves_its_log_alone(tmp_path, apps_jar):
    name = "ZarvoLogsBeside"
    services.remove(name)
    exe = app(tmp_path, apps_jar, 'stdout = "app.log"', service=name)
    log = tmp_path / "app.log"
    try:
        assert run(exe, "/install").code == 0
        assert services.start(exe, name, "3", "out", "20", "wait").code == 0
        assert wait_until(lambda: numbers(lines(log)) == [1, 2, 3], 60), lines(log)

        beside = run(exe, "/run-redirect", "2", "out", "20")
        assert beside.code == 0
        assert (f"zarvo: System.out is not redirected to {windows_path(log)}: it is in use by "
                "another process") in beside.stderr, beside.stderr
        assert numbers(jvm_lines(beside.stdout)) == [1, 2]
        # Neither emptied, rolled nor written by the copy.
        assert numbers(lines(log)) == [1, 2, 3]
        assert not (tmp_path / "app.log.1").exists()
    finally:
        services.remove(name)


def test_the_service_keeps_its_own_output_beside_the_logs(tmp_path):
    """What the child writes outside Java's redirected streams (here the launcher's own error:
    no runtime to run) goes to <service name>-service.log beside the application's logs, not only
    into the event log's tail."""
    name = "ZarvoLogsNoJvm"
    services.remove(name)
    exe = pack(tmp_path, f"""
        [service]
        name = "{name}"
        [application]
        main_class = "x.Main"
        [java]
        search = [{{ type = "bundled", path = ".\\\\nowhere" }}]
        [log]
        stderr = "logs\\\\err.log"
        """)
    try:
        assert run(exe, "/install").code == 0
        assert services.start(exe).code == 0
        assert wait_until(lambda: not services.processes_of(exe), 60)
        text = (tmp_path / "logs" / f"{name}-service.log").read_bytes().decode("cp1252")
        assert "No JVM could be found" in text, text
    finally:
        services.remove(name)
