"""Authenticode signing of a packed executable, as a user signs it after packing: a throw-away
certificate and osslsigncode."""
from __future__ import annotations

import struct
import subprocess
from pathlib import Path


def certificate_table(image: bytes) -> tuple[int, int]:
    """Data directory 4 of the PE32+ optional header: (file offset, size)."""
    lfanew = struct.unpack_from("<i", image, 0x3C)[0]
    return struct.unpack_from("<II", image, lfanew + 24 + 112 + 4 * 8)


def sign(exe: Path, directory: Path) -> Path:
    """`exe` signed as App.exe beside it, with a new certificate in `directory`."""
    key, cert = directory / "key.pem", directory / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=Zarvo Test Signer", "-addext", "extendedKeyUsage=codeSigning",
                    "-keyout", str(key), "-out", str(cert)],
                   capture_output=True, check=True, timeout=60)
    signed = exe.with_name("App.exe")
    subprocess.run(["osslsigncode", "sign", "-certs", str(cert), "-key", str(key),
                    "-n", "Signed test", "-in", str(exe), "-out", str(signed)],
                   capture_output=True, check=True, timeout=60)
    return signed
