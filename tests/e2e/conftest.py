import re
import shutil
import sys
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).parent))
import harness  # noqa: E402
import services  # noqa: E402
from realjvm import APPS, compile_jar  # noqa: E402
from runtimes import FIXTURES, Registry  # noqa: E402


@pytest.fixture(scope="session", autouse=True)
def persistent_wineserver():
    """One wineserver for the whole session: every Wine start then skips the server start."""
    harness.start_wine_session()
    yield
    harness.end_wine_session()


@pytest.fixture
def registry(tmp_path):
    """Registry entries of the search's runtimes for one test, removed before and after it."""
    entries = Registry(tmp_path / "reg")
    entries.clean()
    yield entries
    entries.clean()


@pytest.fixture(scope="session")
def apps_jar(tmp_path_factory):
    """The real-JVM test applications of tests/e2e/apps/realjvm, compiled once per session."""
    return compile_jar(APPS, tmp_path_factory.mktemp("apps") / "apps.jar")


@pytest.fixture
def work(tmp_path):
    return tmp_path


@pytest.fixture
def logs():
    """Service processes log through the environment Wine's service manager gives them; the logs
    of this test's service processes and children are removed afterwards."""
    services.enable_service_logging(FIXTURES / "bare_service.exe")
    made = services.Logs()
    yield made
    made.remove()


ARTIFACTS = harness.ROOT / "build" / "e2e-artifacts"
PASSED_WHEN_RUN_AGAIN = ARTIFACTS / "passed-when-run-again.txt"


def pytest_sessionstart(session):
    shutil.rmtree(ARTIFACTS, ignore_errors=True)


@pytest.fixture(autouse=True)
def _remember_logs(request):
    """The diagnostic logs that exist before the test, to tell its own apart if it fails."""
    harness.journal.clear()
    try:
        request.node._logs_before = set(harness.wine_temp_dir().glob("ksx_nlog_*.log"))
    except FileNotFoundError:
        request.node._logs_before = set()
    yield


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """When a test fails, what it ran, the service states it saw, the diagnostic logs of its run
    and the stand-in JVM's transcripts go to build/e2e-artifacts/<test>/, and the failure
    report names that folder. This runs before the fixtures' teardown removes anything."""
    outcome = yield
    report = outcome.get_result()
    if report.passed or report.skipped or call.when == "teardown":
        return
    folder = ARTIFACTS / re.sub(r"[^\w.-]+", "_", item.nodeid.split("::", 1)[-1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "journal.txt").write_text("\n".join(harness.journal) + "\n", encoding="utf-8")
    kept = ["journal.txt"]
    try:
        logs = set(harness.wine_temp_dir().glob("ksx_nlog_*.log"))
    except FileNotFoundError:
        logs = set()
    new_logs = sorted(logs - getattr(item, "_logs_before", set()))
    for log in new_logs:
        shutil.copy2(log, folder / log.name)
        kept.append(log.name)
    tmp_path = item.funcargs.get("tmp_path")
    if tmp_path is not None:
        for transcript in sorted(Path(tmp_path).rglob("transcript*.log")):
            target = folder / "transcripts" / transcript.relative_to(tmp_path)
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(transcript, target)
            kept.append(str(target.relative_to(folder)))
    report.sections.append(
        ("e2e artifacts", f"kept in {folder}: {', '.join(kept)}"))
    # A machine that is gone after the run (a CI runner) keeps only what was printed.
    report.sections.append(("e2e journal, the last entries", _journal_tail(harness.journal)))
    for log in new_logs[-2:]:
        lines = log.read_bytes().decode("utf-8-sig", errors="replace").splitlines()
        report.sections.append((f"{log.name}, the last lines", "\n".join(lines[-15:])))


def _journal_tail(journal: list[str], entries: int = 25, width: int = 600) -> str:
    shown = [entry if len(entry) <= width else entry[:width] + " [...]"
             for entry in journal[-entries:]]
    skipped = len(journal) - len(shown)
    return (f"[{skipped} earlier entries in journal.txt]\n" if skipped else "") + "\n".join(shown)


def pytest_terminal_summary(terminalreporter):
    """The e2e layer runs a failed test once more (`--reruns 1`): Wine itself fails now and then
    on a busy machine in ways no test can tell from a fault (a process it could not create, a
    query of its service manager that answers nothing). A test that passed only the second time
    is still reported in full, its first failure with its journal, here and in
    build/e2e-artifacts/passed-when-run-again.txt, which scripts/test.sh prints: a fault of ours
    that shows only now and then is seen rather than hidden."""
    failed = {report.nodeid for outcome in ("failed", "error")
              for report in terminalreporter.stats.get(outcome, [])}
    passed_again = [report for report in terminalreporter.stats.get("rerun", [])
                    if report.nodeid not in failed]
    if not passed_again:
        return
    text = "\n".join(_first_failure(report) for report in passed_again)
    terminalreporter.write_line(text)
    ARTIFACTS.mkdir(parents=True, exist_ok=True)
    PASSED_WHEN_RUN_AGAIN.write_text(text + "\n", encoding="utf-8")


def _first_failure(report) -> str:
    parts = [f"===== failed, then passed when run again: {report.nodeid}", str(report.longrepr)]
    for title, text in report.sections:
        parts += [f"----- {title}", text]
    return "\n".join(parts)
