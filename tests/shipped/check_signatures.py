#!/usr/bin/env python3
"""Checks the Authenticode signatures of the shipped programs with osslsigncode, without Wine.

  check_signatures.py <installer> <payload.bin> [<authority.pem>]

The installer and the uninstaller that its payload carries are both signed with SHA-256 by one
signer, whose chain verifies against the authority (the build's throw-away one, or the system's
when none is named).
"""

import bz2
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "packer"))
from payload_archive import bodies  # noqa: E402

UNINSTALLER = 2


def verify(path, authority):
    command = ["osslsigncode", "verify", "-in", path]
    if authority:
        command += ["-CAfile", authority]
    return subprocess.run(command, capture_output=True, text=True)


class Signatures(unittest.TestCase):
    installer = payload = authority = None

    def signed(self, path):
        """The signer's subject after checking that the file's one signature verifies."""
        result = verify(path, self.authority)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Signature verification: ok", result.stdout)
        self.assertRegex(result.stdout, r"Message digest algorithm\s*: SHA256")
        return re.search(r"Signer #0:\s*Subject: (.*)", result.stdout).group(1)

    def test_installer_and_packed_uninstaller_are_signed_by_one_signer(self):
        with open(self.payload, "rb") as packed:
            archive = bz2.decompress(packed.read())
        uninstallers = [body for record, body in bodies(archive) if record[2] == UNINSTALLER]
        self.assertEqual(len(uninstallers), 1)
        with tempfile.TemporaryDirectory() as folder:
            uninstaller = os.path.join(folder, "Uninstall.exe")
            with open(uninstaller, "wb") as out:
                out.write(uninstallers[0])
            self.assertEqual(self.signed(self.installer), self.signed(uninstaller))

    def test_a_changed_byte_breaks_the_signature(self):
        with open(self.installer, "rb") as signed:
            data = bytearray(signed.read())
        data[len(data) // 3] ^= 0xFF  # inside the payload
        with tempfile.TemporaryDirectory() as folder:
            changed = os.path.join(folder, "changed.exe")
            with open(changed, "wb") as out:
                out.write(data)
            self.assertNotEqual(verify(changed, self.authority).returncode, 0)


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        sys.exit(2)
    Signatures.installer, Signatures.payload = sys.argv[1:3]
    Signatures.authority = sys.argv[3] if len(sys.argv) == 4 else None
    result = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
