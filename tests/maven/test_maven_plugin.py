"""The Maven plugin as a team uses it: scripts/maven-example.sh builds the plugin and
examples/maven-hello offline, the executable it leaves in target/ runs the example under Wine, and
broken configurations fail `mvn package` with zpack's own message.

The other builds here are copies of the example's project with a changed pom, built with the
settings and the local repository the script made (build/maven)."""
from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from harness import run_until_printed  # noqa: E402  (the end-to-end tests' helpers)
EXAMPLE = ROOT / "examples" / "maven-hello"
TARGET = EXAMPLE / "target"
WINE_RUN = ROOT / "scripts" / "wine-run"
# The zpack the plugin runs: ZPACK's, else this checkout's dist/.
ZPACK = Path(os.environ.get("ZPACK") or ROOT / "dist" / "zpack")
NAME = "ZarvoMavenHello"
GREETING = "Hello from the zarvo Maven example. 2 arguments: --greeting hello"


@pytest.fixture(scope="module")
def example():
    done = subprocess.run(["bash", str(ROOT / "scripts" / "maven-example.sh")], cwd=ROOT,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    return done.stdout


def mvn_package(project: Path) -> subprocess.CompletedProcess:
    return subprocess.run(
        ["mvn", "-o", "-B", "-ntp", "-s", str(ROOT / "build" / "maven" / "settings.xml"),
         "-Daether.offline.protocols=file", "package"],
        cwd=project, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)


def example_copy(tmp_path: Path, edit) -> Path:
    """The example's project in tmp_path, its pom changed by edit(text)."""
    project = tmp_path / "maven-hello"
    shutil.copytree(EXAMPLE / "src", project / "src")
    pom = (EXAMPLE / "pom.xml").read_text(encoding="utf-8")
    changed = edit(pom)
    assert changed != pom, "the edit changed nothing"
    (project / "pom.xml").write_text(changed, encoding="utf-8")
    return project


def test_the_example_is_laid_out_to_run(example):
    assert f"zpack: wrote {TARGET / NAME}.exe" in example
    assert f"zpack: wrote {TARGET / NAME}.msi" in example
    for path in [f"{NAME}.exe", f"{NAME}.msi", f"{NAME}.toml", "lib/maven-hello-1.0.0.jar",
                 "lib/commons-lang3-3.12.0.jar", "jre/bin/server/jvm.dll"]:
        assert (TARGET / path).is_file(), path
    assert (TARGET / "jre" / "release").read_text() == 'JAVA_VERSION="1.8.0"\n'
    # The jars in lib\, the project's first, each required.
    project_file = (TARGET / f"{NAME}.toml").read_text(encoding="utf-8")
    assert (
        '\nclasspath = [{ archive = "lib\\\\maven-hello-1.0.0.jar", required = true }, '
        '{ archive = "lib\\\\commons-lang3-3.12.0.jar", required = true }]\n') in project_file
    # The MSI carries the jars and the runtime beside the executable.
    tables = subprocess.run(["msiinfo", "export", str(TARGET / f"{NAME}.msi"), "File"],
                            capture_output=True, text=True, check=True).stdout
    for name in ["maven-hello-1.0.0.jar", "commons-lang3-3.12.0.jar", "jvm.dll", f"{NAME}.exe"]:
        assert name in tables, tables


def test_the_executable_runs_the_example_under_wine(example, tmp_path):
    # The example runs until it is stopped.
    run_until_printed([str(WINE_RUN), str(TARGET / f"{NAME}.exe"), "/run"], GREETING,
                      tmp_path / "run.out", timeout=90,
                      stop=lambda: subprocess.run([str(WINE_RUN), "taskkill", "/f", "/im",
                                                   f"{NAME}.exe"], capture_output=True,
                                                  timeout=60))


def without(text: str):
    return lambda pom: pom.replace(text, "")


def inserted(after: str, text: str):
    return lambda pom: pom.replace(after, after + text, 1)


@pytest.mark.parametrize("edit, message", [
    (without("<main_class>com.example.mavenhello.Hello</main_class>"),
     "application.main_class: not set; the launcher needs the class to start"),
    (inserted("<service>", "<start_mode>auto</start_mode>"),
     "service.start_mode: unknown key"),
    # Maven would drop an element the plugin does not declare without a word: the plugin names it.
    (inserted("<configuration>", "<servce><name>X</name></servce>"),
     "pom.xml: <servce>: not a setting of the zarvo plugin"),
    # A list written as one text would otherwise become one entry or none.
    (lambda pom: pom.replace("<argument>--greeting</argument>\n              <argument>hello</argument>",
                             "--greeting hello"),
     "<application.arguments> is a list: write each entry as an element of its own"),
    # An empty table is a table: zpack says what it lacks (and offers a new upgrade code).
    (lambda pom: pom[:pom.index("<msi>")] + "<msi/>" + pom[pom.index("</msi>") + len("</msi>"):],
     "msi.upgrade_code: missing. Every version of the package must carry the same upgrade code"),
], ids=["missing main class", "unknown setting", "unknown table", "list as text", "empty msi"])
def test_a_broken_configuration_fails_the_build_with_the_message(example, tmp_path, edit, message):
    built = mvn_package(example_copy(tmp_path, edit))
    assert built.returncode != 0, built.stdout
    assert "BUILD FAILURE" in built.stdout
    assert message in built.stdout, built.stdout
    assert not (tmp_path / "maven-hello" / "target" / f"{NAME}.exe").exists()


def test_settings_of_every_kind_reach_the_project_file(example, tmp_path):
    """Flags, integers, text that looks like a number, free keys, lists of tables and of strings
    inside them, a configured class path entry after the plugin's own, and the executable's
    name; zpack accepts them all. Without <msi>, no package."""
    settings = """
        <executableName>Kinds</executableName>
        <classpath><entry><directory>conf</directory></entry></classpath>
        <environment><APP_HOME>${ZARVO_EXEDIR}</APP_HOME><PORT>8080</PORT></environment>
        <messages><message key="1010">No "main" class.</message></messages>
        <languages><de><message key="1010">Keine Hauptklasse.</message></de></languages>
        <keys><key key="10010">1</key></keys>
        """
    service = "<auto_start>true</auto_start><stop_timeout>120</stop_timeout>"
    java = ("<max_version>17</max_version><version_options><line><versions>9-</versions>"
            "<options><option>-Xss1m</option><option>-Dtitle=My App</option></options>"
            "</line></version_options>")

    def edit(pom: str) -> str:
        start, end = pom.index("<msi>"), pom.index("</msi>") + len("</msi>")
        pom = pom[:start] + pom[end:]
        for after, text in [("<configuration>", settings), ("<service>", service),
                            ("<java>", java), ("<arguments>", "<argument>true</argument>")]:
            pom = inserted(after, text)(pom)
        return pom

    project = example_copy(tmp_path, edit)
    # A package of an earlier build with <msi> is no package of this one.
    (project / "target").mkdir()
    (project / "target" / "Kinds.msi").write_text("an earlier build's")
    built = mvn_package(project)
    assert built.returncode == 0, built.stdout
    assert not (project / "target" / "Kinds.msi").exists()
    text = (project / "target" / "Kinds.toml").read_text(encoding="utf-8")
    for line in [
        'classpath = [{ archive = "lib\\\\maven-hello-1.0.0.jar", required = true }, '
        '{ archive = "lib\\\\commons-lang3-3.12.0.jar", required = true }, '
        '{ directory = "conf" }]',
        "auto_start = true",
        'arguments = ["true", "--greeting", "hello"]',
        "stop_timeout = 120",
        'max_version = "17"',
        'version_options = [{ versions = "9-", options = ["-Xss1m", "-Dtitle=My App"] }]',
        '[environment]\nAPP_HOME = "${ZARVO_EXEDIR}"\nPORT = "8080"',
        '[messages]\n1010 = "No \\"main\\" class."',
        '[languages.de]\n1010 = "Keine Hauptklasse."',
        '[keys]\n10010 = "1"',
    ]:
        assert line in text, text
    assert (project / "target" / "Kinds.exe").is_file()


def test_a_project_file_named_in_the_configuration_is_packed_as_it_stands(example, tmp_path):
    """Its class path scans the lib\\ the plugin filled; the executable takes the artifactId."""
    def edit(pom: str) -> str:
        start = pom.index("<configuration>") + len("<configuration>")
        return pom[:start] + "<projectFile>service.toml</projectFile>" + pom[
            pom.index("</configuration>"):]

    project = example_copy(tmp_path, edit)
    (project / "service.toml").write_text(
        'classpath = [{ scan = "lib" }]\n[application]\nmain_class = "com.example.mavenhello.Hello"\n',
        encoding="utf-8")
    built = mvn_package(project)
    assert built.returncode == 0, built.stdout
    dump = subprocess.run([str(ZPACK), "dump",
                           str(project / "target" / "maven-hello.exe")],
                          capture_output=True, text=True, check=True).stdout
    assert "com.example.mavenhello.Hello" in dump and "S0lib;" in dump, dump
    assert sorted(p.name for p in (project / "target" / "lib").iterdir()) == [
        "commons-lang3-3.12.0.jar", "maven-hello-1.0.0.jar"]
    assert not list((project / "target").glob("*.toml"))
