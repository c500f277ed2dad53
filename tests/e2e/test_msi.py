"""The Windows Installer package zpack builds with wixl, installed, upgraded and removed by Wine's
msiexec: files under Program Files, the service registered by the executable itself, one product
across an upgrade, nothing left after an uninstall or a failed install."""
from __future__ import annotations

import re
import shutil
import subprocess
from pathlib import Path

import pytest

import services
from harness import DIST, WINEPREFIX, pack, run, wine_temp_dir, windows_path
from realjvm import real_runtime
from signing import certificate_table, sign

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
UPGRADE_CODE = "{5B0E3C1A-2F4D-4E8B-9C7A-1D2E3F405162}"
PRODUCT = "Zarvo Package Test"
SERVICE = "ZarvoPackageTest"

PROJECT = """
classpath = [{{ archive = "apps.jar", required = true }}]
[product]
name = "{product}"
manufacturer = "Example Corp"
version = "{version}"
[service]
name = "{service}"
display_name = "Zarvo package test"
description = "Installed from a Windows Installer package."
auto_start = true
dependencies = ["RpcSs"]
restart_delay_seconds = 30
restart_limit = 3
failure_reset_seconds = 3600
preshutdown_timeout_seconds = 120
[application]
main_class = "realjvm.Serves"
[java]
search = [{{ type = "bundled", path = ".\\\\jre" }}]
[msi]
upgrade_code = "{upgrade_code}"
{msi}
"""


def project(version: str, msi: str = "") -> str:
    return PROJECT.format(version=version, msi=msi, product=PRODUCT, service=SERVICE,
                          upgrade_code=UPGRADE_CODE)


def beside(directory: Path, apps_jar: Path, runtime: bool = True) -> Path:
    """`directory` with the application's files as the package takes them: its jar, and its real
    runtime in .\\jre."""
    directory.mkdir(parents=True)
    (directory / "apps.jar").write_bytes(apps_jar.read_bytes())
    if runtime:
        real_runtime(directory / "jre")
    return directory


def package(directory: Path, apps_jar: Path, version: str, msi: str = "") -> Path:
    """The test application packed beside its files; returns the package."""
    exe = pack(beside(directory, apps_jar), project(version, msi), name="PackageTest")
    return exe.with_suffix(".msi")


def msiexec(*args: str):
    return services.wine("msiexec", *args, "/qn", timeout=300)


def install_dir() -> Path:
    return WINEPREFIX / "drive_c" / "Program Files" / PRODUCT


def products() -> list[tuple[str, str]]:
    """(product code, version) of every entry of this product in "Apps"."""
    listed = services.wine("reg", "query", UNINSTALL_KEY).stdout
    found = []
    for key in re.findall(r"^(HKEY_LOCAL_MACHINE\\.*\\Uninstall\\\{.*\})\r?$", listed, re.M):
        values = services.wine("reg", "query", key).stdout
        if re.search(rf"^ {{4}}DisplayName {{4}}REG_SZ {{4}}{PRODUCT}\r?$", values, re.M):
            version = re.search(r"^ {4}DisplayVersion {4}REG_SZ {4}(.*?)\r?$", values, re.M)
            found.append((key.rsplit("\\", 1)[1], version.group(1) if version else ""))
    return found


@pytest.fixture
def clean():
    """No service of the test's name and no product before and after the test."""
    def remove_all():
        for code, _ in products():
            msiexec("/x", code)
        services.remove(SERVICE)
        # What an uninstall keeps: the customer's configuration files.
        shutil.rmtree(install_dir(), ignore_errors=True)
    remove_all()
    yield
    remove_all()


def installed_files() -> set[str]:
    return {str(p.relative_to(install_dir())) for p in install_dir().rglob("*") if p.is_file()}


def test_install_upgrade_and_uninstall(tmp_path, apps_jar, clean):
    first = package(tmp_path / "1.0", apps_jar, "1.0.0")
    second = package(tmp_path / "1.1", apps_jar, "1.1.0")
    earlier = set(wine_temp_dir().glob("zvo*.tmp_dir*"))

    result = msiexec("/i", windows_path(first))
    assert result.code == 0, result.stdout + result.stderr
    assert installed_files() == {"PackageTest.exe", "apps.jar", "jre/release",
                                 "jre/bin/server/jvm.dll"}
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    image = services.config(SERVICE)["ImagePath"]
    assert image.lower() == f'"c:\\program files\\{PRODUCT}\\packagetest.exe"'.lower(), image
    status = run(install_dir() / "PackageTest.exe", "/status")
    assert (status.code, status.stdout) == (0, "Running.\r\nAuto-start.\r\n")
    [(first_code, first_version)] = products()
    assert first_version == "1.0.0"

    result = msiexec("/i", windows_path(second))
    assert result.code == 0, result.stdout + result.stderr
    # One entry in "Apps": the new version replaced the old one.
    [(second_code, second_version)] = products()
    assert (second_version, second_code != first_code) == ("1.1.0", True)
    # The service runs the new executable, and the copy of the earlier version is gone.
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    assert (install_dir() / "PackageTest.exe").read_bytes() == (
        second.with_suffix(".exe").read_bytes())
    assert installed_files() == {"PackageTest.exe", "apps.jar", "jre/release",
                                 "jre/bin/server/jvm.dll"}

    # An older version does not replace a newer one.
    result = msiexec("/i", windows_path(first))
    assert result.code != 0
    assert [version for _, version in products()] == ["1.1.0"]

    result = msiexec("/x", windows_path(second))
    assert result.code == 0, result.stdout + result.stderr
    assert services.query(SERVICE) is None
    assert not install_dir().exists()
    assert products() == []
    # Nor an extraction directory of the service: Wine runs msiexec's actions as the test's user,
    # whose temporary directory the service's account shares under Wine.
    assert set(wine_temp_dir().glob("zvo*.tmp_dir*")) - earlier == set()


def test_the_package_registers_the_service_as_install_does(tmp_path, apps_jar, clean):
    msi = package(tmp_path / "app", apps_jar, "1.0.0", msi="start_service = false")
    result = msiexec("/i", windows_path(msi))
    assert result.code == 0, result.stdout + result.stderr
    assert services.query(SERVICE).state == services.STOPPED  # as the project asked
    through_package = services.config(SERVICE)

    installed = install_dir() / "PackageTest.exe"
    assert run(installed, "/uninstall").code == 0
    assert run(installed, "/install").code == 0
    through_install = services.config(SERVICE)
    assert through_package == through_install, (through_package, through_install)
    # What Wine's manager keeps of them (it drops failure actions; see test_service_options.py).
    assert through_package == {
        "Type": "0x10", "Start": "0x2", "ErrorControl": "0x1", "ObjectName": "LocalSystem",
        "ImagePath": f'"C:\\Program Files\\{PRODUCT}\\PackageTest.exe"',
        "DisplayName": "Zarvo package test", "Description": "Installed from a Windows Installer package.",
        "DependOnService": "RpcSs", "PreshutdownTimeout": hex(120_000)}


def test_a_failed_install_is_rolled_back_and_leaves_nothing_behind(tmp_path, apps_jar, clean):
    """Another program's service holds the name: the executable refuses to replace it, the
    install fails, and the other service stays as it was."""
    (tmp_path / "other.exe").write_bytes(b"MZ another program")
    other = windows_path(tmp_path / "other.exe")
    result = services.wine("sc", "create", SERVICE, "binPath=", other)
    assert result.code == 0, result.stdout
    msi = package(tmp_path / "app", apps_jar, "1.0.0")

    result = msiexec("/i", windows_path(msi))
    # Windows ends such an install with 1603 (a fatal error during installation), Wine's msiexec
    # with 1627 (function failed); the exit status of a Linux process keeps their low byte.
    assert result.code in (1603 % 256, 1627 % 256), result.stdout + result.stderr
    assert not install_dir().exists()
    assert products() == []
    assert services.config(SERVICE)["ImagePath"] == other


def registration() -> dict[str, str] | None:
    """The service's registry values; an empty Group is no group, as none is (an /install over an
    entry clears the group, and writes it so)."""
    values = services.config(SERVICE)
    return values and {k: v for k, v in values.items() if (k, v) != ("Group", "")}


def msibuild(msi: Path, query: str) -> None:
    """A fault put into a built package: one of its steps then fails as it would on a machine."""
    subprocess.run(["msibuild", str(msi), "-q", query], check=True, timeout=60)


def failing_upgrade(tmp_path: Path, apps_jar: Path, failure: str) -> Path:
    """Version 1.1 of the test package, made to fail at one point of its upgrade."""
    if failure == "the new version's /install":
        # Wine's service manager refuses delayed automatic start (error 124).
        text = project("1.1.0").replace("auto_start = true",
                                        "auto_start = true\ndelayed_auto_start = true")
        exe = pack(beside(tmp_path / "1.1", apps_jar), text, name="PackageTest")
        return exe.with_suffix(".msi")
    msi = package(tmp_path / "1.1", apps_jar, "1.1.0")
    # A start that the service manager refuses (a service that does not exist).
    msibuild(msi, "UPDATE CustomAction SET Target = '/start ZarvoNoSuchService' "
                  "WHERE Action = 'StartService'")
    return msi


@pytest.mark.parametrize("failure", ["the new version's /install", "the new version's /start"])
def test_a_failed_upgrade_leaves_the_earlier_version_installed_and_running(tmp_path, apps_jar,
                                                                            clean, failure):
    first = package(tmp_path / "1.0", apps_jar, "1.0.0")
    second = failing_upgrade(tmp_path, apps_jar, failure)
    assert msiexec("/i", windows_path(first)).code == 0
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    before = (products(), installed_files(), registration())

    result = msiexec("/i", windows_path(second))
    assert result.code in (1603 % 256, 1627 % 256), result.stdout + result.stderr
    assert (products(), installed_files(), registration()) == before
    assert (install_dir() / "PackageTest.exe").read_bytes() == first.with_suffix(".exe").read_bytes()
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    # The earlier version is whole: it is removed as any installed version is.
    assert msiexec("/x", windows_path(first)).code == 0
    assert (products(), services.query(SERVICE)) == ([], None)
    assert not install_dir().exists()


def test_an_upgrade_goes_on_when_the_earlier_versions_uninstall_command_fails(tmp_path, apps_jar,
                                                                             clean):
    """The earlier version's removal runs its "/uninstall" (under Wine also during an upgrade:
    Wine's msiexec does not tell that removal from others). Its failure changes nothing: the new
    version is installed, alone, and its service runs."""
    first = package(tmp_path / "1.0", apps_jar, "1.0.0")
    msibuild(first, "UPDATE CustomAction SET Target = '/uninstall ZarvoNoSuchService' "
                    "WHERE Action = 'UninstallService'")
    second = package(tmp_path / "1.1", apps_jar, "1.1.0")
    assert msiexec("/i", windows_path(first)).code == 0

    result = msiexec("/i", windows_path(second))
    assert result.code == 0, result.stdout + result.stderr
    assert [version for _, version in products()] == ["1.1.0"]
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    assert (install_dir() / "PackageTest.exe").read_bytes() == (
        second.with_suffix(".exe").read_bytes())


def test_a_failed_uninstall_leaves_the_version_installed_and_running(tmp_path, apps_jar, clean):
    """A step that fails after the service was removed: the rollback brings back the service, as
    it was and running. (A failure after the files are removed cannot be shown: Wine's msiexec
    stops its rollback of an uninstall at its own restoring of the files, which fails; Windows
    restores them, and then runs the same action.)"""
    msi = package(tmp_path / "app", apps_jar, "1.0.0")
    msibuild(msi, "INSERT INTO CustomAction (Action, Type, Source, Target) VALUES ('FailRemoval', "
                  "3106, 'TARGETDIR', '[System64Folder]cmd.exe /c exit 3')")
    msibuild(msi, "INSERT INTO InstallExecuteSequence (Action, Condition, Sequence) VALUES "
                  "('FailRemoval', 'REMOVE=\"ALL\" AND NOT LET_IT_GO', 3400)")
    assert msiexec("/i", windows_path(msi)).code == 0
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    before = (products(), installed_files(), registration())

    result = msiexec("/x", windows_path(msi))
    assert result.code in (1603 % 256, 1627 % 256), result.stdout + result.stderr
    assert (products(), installed_files(), registration()) == before
    assert services.wait_for_state(SERVICE, services.RUNNING).state == services.RUNNING
    # Without the fault the same package removes it all.
    assert msiexec("/x", windows_path(msi), "LET_IT_GO=1").code == 0
    assert (products(), services.query(SERVICE), install_dir().exists()) == ([], None, False)


CONFIG = 'include = ["conf"]\nconfig_files = ["conf\\\\app.properties"]'


def configured(directory: Path, apps_jar: Path, version: str, properties: str) -> Path:
    """A package whose conf directory holds the customer's app.properties and a file of the
    product's own."""
    beside(directory, apps_jar)
    (directory / "conf").mkdir()
    (directory / "conf" / "app.properties").write_text(properties)
    (directory / "conf" / "defaults.txt").write_text(version)
    return pack(directory, project(version, CONFIG), name="PackageTest").with_suffix(".msi")


def test_an_edited_configuration_file_survives_an_upgrade_and_the_uninstall(tmp_path, apps_jar,
                                                                          clean):
    first = configured(tmp_path / "1.0", apps_jar, "1.0.0", "port=8080\n")
    second = configured(tmp_path / "1.1", apps_jar, "1.1.0", "port=9090\n")
    components = {row[0]: int(row[3]) for row in table(second, "Component")}
    files = {row[2].split("|")[-1]: row[1] for row in table(second, "File")}
    assert components[files["app.properties"]] == 0x100 | 0x10 | 0x80  # 64-bit, kept, not overwritten
    assert components[files["defaults.txt"]] == 0x100

    assert msiexec("/i", windows_path(first)).code == 0
    properties = install_dir() / "conf" / "app.properties"
    assert properties.read_text() == "port=8080\n"
    properties.write_text("port=7070  # the customer's\n")

    result = msiexec("/i", windows_path(second))
    assert result.code == 0, result.stdout + result.stderr
    assert [version for _, version in products()] == ["1.1.0"]
    assert properties.read_text() == "port=7070  # the customer's\n"
    assert (install_dir() / "conf" / "defaults.txt").read_text() == "1.1.0"

    assert msiexec("/x", windows_path(second)).code == 0
    assert products() == []
    assert properties.read_text() == "port=7070  # the customer's\n"
    assert not (install_dir() / "PackageTest.exe").exists()


@pytest.mark.parametrize("directory", ["C:\\Zarvo Outside\\",
                                       "C:\\Program Files\\..\\Zarvo Outside\\"])
def test_an_installation_directory_outside_program_files_is_refused(tmp_path, apps_jar, clean,
                                                                    directory):
    """The service runs with LocalSystem's rights: from a directory that ordinary users may write
    (at the root of C:, Authenticated Users may modify), any of them could run code as it."""
    msi = package(tmp_path / "app", apps_jar, "1.0.0")
    result = msiexec("/i", windows_path(msi), f"INSTALLDIR={directory}")
    assert result.code in (1603 % 256, 1627 % 256), result.stdout + result.stderr
    assert not (WINEPREFIX / "drive_c" / "Zarvo Outside").exists()
    assert products() == []
    assert services.query(SERVICE) is None


def test_a_missing_file_of_the_package_stops_zpack_before_it_writes_anything(tmp_path, apps_jar):
    directory = beside(tmp_path / "app", apps_jar, runtime=False)
    (directory / "App.toml").write_text(project("1.0", msi='include = ["conf"]'))
    done = subprocess.run([str(DIST / "zpack"), str(directory / "App.toml")], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 1
    assert done.stderr.startswith(f"{directory / 'App.toml'}:23: msi.include[0]: "
                                  f"{directory / 'conf'} does not exist;"), done.stderr
    assert sorted(p.name for p in directory.iterdir()) == ["App.toml", "apps.jar"]

    # A configuration file must be one of the package's files.
    (directory / "conf").mkdir()
    (directory / "App.toml").write_text(project(
        "1.0", msi='include = ["conf"]\nconfig_files = ["conf\\\\app.properties"]'))
    done = subprocess.run([str(DIST / "zpack"), str(directory / "App.toml")], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 1
    assert done.stderr.startswith(f"{directory / 'App.toml'}:24: msi.config_files[0]: "
                                  f"{directory / 'conf' / 'app.properties'} is not one of the "
                                  "package's files"), done.stderr



def table(msi: Path, name: str) -> list[list[str]]:
    """The rows of one table of the package, as msitools exports them."""
    done = subprocess.run(["msiinfo", "export", str(msi), name], capture_output=True, text=True,
                          timeout=60, check=True)
    return [line.split("\t") for line in done.stdout.splitlines()[3:]]


def test_the_undo_and_the_upgrade_order_are_what_windows_needs(tmp_path, apps_jar):
    """What Wine does not show, read from the package itself. An upgrade sets the earlier version
    aside (its service stopped: Windows cannot replace a running executable) before any file is
    replaced, with the action that brings it back armed before; the earlier version is removed
    only once the new one is in, and the new one registers as a product after that removal. The
    rollback actions run only in a rollback, in the elevated script (wixl writes a rollback action
    as one that runs at once)."""
    msi = package(tmp_path / "app", apps_jar, "1.0.0")
    sequence = {row[0]: int(row[2]) for row in table(msi, "InstallExecuteSequence")}
    order = ["InstallInitialize", "BringInstalledVersionBack", "SetInstalledVersionAside",
             "RemoveFiles", "InstallFiles", "InstallService", "UndoInstallService", "StartService",
             "InstallExecute", "RemoveExistingProducts", "RegisterProduct", "PublishProduct",
             "EndUpgrade", "InstallFinalize"]
    assert sorted(order, key=sequence.get) == order, sequence
    # The refusal of a directory outside Program Files, once the directories are resolved.
    assert sequence["CostFinalize"] < sequence["RefuseInstallDir"] < sequence["InstallValidate"]
    types = {row[0]: int(row[1]) for row in table(msi, "CustomAction")}
    assert types["RefuseInstallDir"] == 19  # an error that ends the install
    ignored, rollback, in_script, elevated = 0x40, 0x100, 0x400, 0x800
    exe_file, dll_binary = 18, 1
    kinds = {"UndoInstallService": ignored | rollback | in_script | elevated | exe_file,
             "InstallService": in_script | elevated | exe_file,
             "StartService": in_script | elevated | exe_file,
             "UninstallService": ignored | in_script | elevated | exe_file,
             "BringInstalledVersionBack": ignored | rollback | in_script | elevated | dll_binary,
             "SetInstalledVersionAside": in_script | elevated | dll_binary,
             "EndUpgrade": in_script | elevated | dll_binary}
    assert {action: types[action] & 0xFFF for action in kinds} == kinds


def test_a_signed_executable_is_packaged_as_signed(tmp_path, apps_jar):
    """Pack, sign, then "zpack msi": the package carries the signed executable."""
    msi = package(tmp_path / "app", apps_jar, "1.0.0")
    exe = msi.with_suffix(".exe")
    sign(exe, tmp_path).replace(exe)
    msi.unlink()
    done = subprocess.run([str(DIST / "zpack"), "msi", str(msi.with_suffix(".toml"))],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.startswith(f"zpack: wrote {msi} ({PRODUCT} 1.0.0, 4 files, product code {{")
    extracted = tmp_path / "extracted"
    subprocess.run(["msiextract", "-C", str(extracted), str(msi)], capture_output=True, check=True,
                   timeout=120)
    [packaged] = extracted.rglob("PackageTest.exe")
    assert packaged.read_bytes() == exe.read_bytes()
    assert certificate_table(packaged.read_bytes())[1] > 0


def test_zpack_on_windows_writes_the_source_and_says_how_to_build_it(tmp_path, apps_jar):
    """zpack.exe has no wixl to run: it writes App.wxs for the WiX Toolset, with the same content
    as the one zpack builds on Linux."""
    directory = beside(tmp_path / "app", apps_jar)
    (directory / "App.toml").write_text(project("1.0"))
    (directory / "launcher.exe").write_bytes((DIST / "launcher.exe").read_bytes())
    result = run(DIST / "zpack.exe", windows_path(directory / "App.toml"), "--stub",
                 windows_path(directory / "launcher.exe"), "--no-msi")
    assert result.code == 0, result.stdout + result.stderr
    result = run(DIST / "zpack.exe", "msi", windows_path(directory / "App.toml"))
    assert result.code == 0, result.stdout + result.stderr
    assert result.stdout.endswith(
        "(4 files); build the package with the WiX Toolset 3 in that directory: candle -arch x64 "
        "App.wxs && light -out App.msi App.wixobj (docs/msi.md)\r\n"), result.stdout
    source = (directory / "App.wxs").read_text()
    assert '<File Id="f3" Source="jre/bin/server/jvm.dll" KeyPath="yes" />' in source
    assert not (directory / "App.msi").exists()


def test_without_wixl_zpack_writes_the_source_and_says_what_to_install(tmp_path, apps_jar):
    directory = beside(tmp_path / "app", apps_jar)
    (directory / "App.toml").write_text(project("1.0"))
    done = subprocess.run([str(DIST / "zpack"), str(directory / "App.toml")], capture_output=True,
                          text=True, timeout=60, env={"PATH": str(tmp_path / "no-tools")})
    assert done.returncode == 1
    assert done.stderr == (
        "zpack: msi: wixl: No such file or directory\n"
        "zpack: (the package is built with wixl and msibuild of msitools: on Debian, apt-get "
        "install wixl msitools; App.wxs is written and the WiX Toolset builds it on Windows, see "
        "docs/msi.md)\n"), done.stderr
    assert sorted(p.name for p in directory.iterdir()) == [
        "App.exe", "App.toml", "App.wxs", "apps.jar", "jre"]
